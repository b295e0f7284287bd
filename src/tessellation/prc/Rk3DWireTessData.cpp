/*
 * Supplies the basics of the wire tessellation: releasing its arrays, its type identity and PRC
 * number, and access to its run words.
 */
#include "tessellation/prc/Rk3DWireTessData.h"

#include "base/RkTypeIds.h"

Rk3DWireTessData::~Rk3DWireTessData() {
    wireColors.SetCapacity(0);
    wireIndices.SetCapacity(0);
}

RKG_DEFINE_KIND(Rk3DWireTessData, kRk3DWireTessDataType)

std::uint32_t Rk3DWireTessData::GetPRCType() const { return 175; }

std::uint32_t* Rk3DWireTessData::GetTessWireIndices() { return wireIndices.data; }

bool Rk3DWireTessData::IsWireClosed(std::int32_t i) const { return ((wireIndices[i] >> 28) & 1) != 0; }

#include "tessellation/prc/Rk3DWireTessData.h"

#include "base/RkTypeIds.h"

Rk3DWireTessData::~Rk3DWireTessData() {
    wireColors.SetCapacity(0);
    wireIndices.SetCapacity(0);
}

std::uint32_t Rk3DWireTessData::GetType() const { return kRk3DWireTessDataType; }

bool Rk3DWireTessData::IsOfType(std::uint32_t type) const {
    return type == kRk3DWireTessDataType || RkBaseTessData::IsOfType(type);
}

std::uint32_t Rk3DWireTessData::GetPRCType() const { return 175; }

std::uint32_t* Rk3DWireTessData::GetTessWireIndices() { return wireIndices.data; }

bool Rk3DWireTessData::IsWireClosed(std::int32_t i) const { return ((wireIndices[i] >> 28) & 1) != 0; }

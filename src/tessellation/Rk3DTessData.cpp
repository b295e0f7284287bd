/*
 * Answers type queries by comparing with its own id first, then asking the base class.
 */
#include "tessellation/Rk3DTessData.h"

#include "base/RkTypeIds.h"

Rk3DTessData::~Rk3DTessData() = default;

std::uint32_t Rk3DTessData::GetType() const { return kRk3DTessDataType; }

bool Rk3DTessData::IsOfType(std::uint32_t type) const {
    return type == kRk3DTessDataType || RkBaseTessData::IsOfType(type);
}

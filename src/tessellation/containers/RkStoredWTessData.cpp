/*
 * Answers type queries with the record's own id first and then the base class chain, and turns
 * down every fill with -1.
 */
#include "tessellation/containers/RkStoredWTessData.h"

#include "base/RkTypeIds.h"

RkStoredWTessData::~RkStoredWTessData() = default;

std::uint32_t RkStoredWTessData::GetType() const { return kRkStoredWTessDataType; }

bool RkStoredWTessData::IsOfType(std::uint32_t type) const {
    return type == kRkStoredWTessDataType || RkAnyTessData::IsOfType(type);
}

std::int32_t RkStoredWTessData::SetFromWireTessData(const Rk3DWireTessData& /*tessellation*/) { return -1; }

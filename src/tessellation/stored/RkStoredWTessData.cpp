#include "tessellation/stored/RkStoredWTessData.h"

#include "base/RkTypeIds.h"

namespace {

constexpr std::uint32_t kCalculatedWireType = 1000220;

}  // namespace

RkStoredWTessData::~RkStoredWTessData() = default;

std::uint32_t RkStoredWTessData::GetType() const { return kRkStoredWTessDataType; }

bool RkStoredWTessData::IsOfType(std::uint32_t type) const {
    return type == kRkStoredWTessDataType || RkStoredTessData::IsOfType(type);
}

std::uint32_t RkStoredWTessData::DataSize() const { return 4 * (coordinates.size + wireIndices.size); }

std::int32_t RkStoredWTessData::SetFromWireTessData(const Rk3DWireTessData& /*tessellation*/) { return -1; }

RkStoredWCalcTessData::~RkStoredWCalcTessData() = default;

std::uint32_t RkStoredWCalcTessData::GetType() const { return kCalculatedWireType; }

bool RkStoredWCalcTessData::IsOfType(std::uint32_t type) const {
    return type == kCalculatedWireType || RkStoredWTessData::IsOfType(type);
}

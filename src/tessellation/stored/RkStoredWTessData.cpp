#include "tessellation/stored/RkStoredWTessData.h"

#include "base/RkTypeIds.h"
#include "base/runtime/RkFileMapMgr.h"
#include "tessellation/stored/StoredArrayMoves.h"
#include "tessellation/stored/StoredSwapEntry.h"

namespace {

constexpr std::uint32_t kCalculatedWireType = 1000220;

}  // namespace

RkStoredWTessData::~RkStoredWTessData() {
    if (IsMapped()) {
        (void)wireIndices.Detach();
    }
}

std::int32_t RkStoredWTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    return palvex::detail::WriteSwapEntry(*this, file, total, coordinates, wireIndices);
}

std::int32_t RkStoredWTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    return palvex::detail::MapSwapEntry(*this, manager, value, coordinates, wireIndices);
}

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

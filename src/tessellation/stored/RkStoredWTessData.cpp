#include "tessellation/stored/RkStoredWTessData.h"

#include "base/RkTypeIds.h"
#include "base/runtime/RkFileMapMgr.h"
#include "tessellation/stored/StoredArrayMoves.h"

namespace {

constexpr std::uint32_t kCalculatedWireType = 1000220;

}  // namespace

RkStoredWTessData::~RkStoredWTessData() {
    if (IsMapped()) {
        (void)wireIndices.Detach();
    }
}

std::int32_t RkStoredWTessData::RecordFileOffset(std::FILE* file, std::uint32_t* total) {
    const std::int32_t status = RkAnyTessData::RecordFileOffset(file, total);
    if (status != 0) {
        return status;
    }
    if (GetFilePosition() + palvex::detail::SwapBytes(coordinates, wireIndices) > 0xFFFFFFFFu) {
        return -1;
    }
    return palvex::detail::WriteSwapArrays(file, total, coordinates, wireIndices) ? 0 : -1;
}

std::int32_t RkStoredWTessData::AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) {
    if (IsMapped() || (manager && manager->GetData() == nullptr)) {
        return -1;
    }
    const std::uint8_t* const view = manager ? manager->GetData() + GetFilePosition() : nullptr;
    const std::int32_t status = RkAnyTessData::AttachOwner(manager, value);
    if (status != 0) {
        return status;
    }
    const std::uint32_t bytes = palvex::detail::MapSwapArrays(view, coordinates, wireIndices);
    if (value != nullptr) {
        *value = bytes;
    }
    return 0;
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

#include "triangulation/stripes/RkEdgeTessellationRecord.h"

#include "base/util/RkMapPtrToPtr.h"

RkEdgeTessellationRecord::~RkEdgeTessellationRecord() {
    faceTessData = nullptr;
    stripes.Clear();
    points.Clear();
}

namespace palvex::detail {

std::uintptr_t EdgeRecordValue(RkEdgeTessellationRecord* record) noexcept {
    return reinterpret_cast<std::uintptr_t>(static_cast<RkMemoryManageableObject*>(record));
}

RkEdgeTessellationRecord* EdgeRecordOf(std::uintptr_t value) noexcept {
    return static_cast<RkEdgeTessellationRecord*>(reinterpret_cast<RkMemoryManageableObject*>(value));
}

}  // namespace palvex::detail

using palvex::detail::EdgeRecordOf;

void RkEdgeTessellationMap::DeleteMaps() {
    delete EdgeRecordMap;
    EdgeRecordMap = nullptr;
    delete KeyMap;
    KeyMap = nullptr;
}

std::int32_t RkEdgeTessellationMap::AssignIndex(const RkEdge* edge) {
    if (KeyMap == nullptr) {
        RaiseStrongAssert();
    }
    const std::uintptr_t index = KeyMap->GetCount();
    (*KeyMap)[reinterpret_cast<std::uintptr_t>(edge)] = index;
    return static_cast<std::int32_t>(index);
}

std::int32_t RkEdgeTessellationMap::GetIndex(const RkEdge* edge) const {
    std::uintptr_t index = 0;
    if (KeyMap == nullptr || !KeyMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), index)) {
        return -1;
    }
    return static_cast<std::int32_t>(index);
}

RkEdgeTessellationRecord* RkEdgeTessellationMap::FindEdge(const RkEdge* edge, std::uint8_t& found,
                                                          RkgArray<RkgCountedPtr<RkStripe>>** stripes,
                                                          const RkgSurface** surface, std::uint8_t* hasUVCurve,
                                                          RkSolidFaceTessData** faceTessData) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return nullptr;
    }
    RkEdgeTessellationRecord* const record = EdgeRecordOf(value);
    found = 1;
    if (hasUVCurve != nullptr) {
        *hasUVCurve = record->hasUVCurve;
    }
    if (stripes != nullptr) {
        *stripes = &record->stripes;
    }
    if (surface != nullptr) {
        *surface = record->surface;
    }
    if (faceTessData != nullptr) {
        *faceTessData = record->faceTessData.Get();
    }
    if (record->generation == UseCount) {
        return record;
    }
    found = 0;
    if (record->hasUVCurve == 0) {
        for (std::uint32_t i = 0; i < record->points.size; ++i) {
            record->points.data[i].poolIndex = RkTessSamplePoint::kNoPoolIndex;
        }
        return record;
    }
    // Its UVs belong to a UV curve that the new run samples again. The outputs
    // named the record: they must not outlive it.
    if (stripes != nullptr) {
        *stripes = nullptr;
    }
    if (faceTessData != nullptr) {
        *faceTessData = nullptr;
    }
    EdgeRecordMap->RemoveKey(reinterpret_cast<std::uintptr_t>(edge));
    delete record;
    return nullptr;
}

void RkEdgeTessellationMap::RemoveEdge(const RkEdge* edge) {
    std::uintptr_t value = 0;
    if (EdgeRecordMap == nullptr || !EdgeRecordMap->Lookup(reinterpret_cast<std::uintptr_t>(edge), value)) {
        return;
    }
    EdgeRecordMap->RemoveKey(reinterpret_cast<std::uintptr_t>(edge));
    delete EdgeRecordOf(value);
}

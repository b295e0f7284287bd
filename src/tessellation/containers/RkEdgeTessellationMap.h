#pragma once
// The edge points that neighbouring faces of a request share.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgDefs.h"

// The container only: its two maps are made, filled and read by the B-rep
// tessellation, which also defines the edge records.
class PALVEX_API RkEdgeTessellationMap : public RkMemoryManageableObject {
public:
    // Both maps null, use count 0.
    RkEdgeTessellationMap() noexcept = default;
    RkEdgeTessellationMap(const RkEdgeTessellationMap&) = delete;
    RkEdgeTessellationMap& operator=(const RkEdgeTessellationMap&) = delete;
    // Empties and deletes the maps that exist.
    ~RkEdgeTessellationMap() override;

    // Makes the two maps (ten associations per block), the record map first.
    // A map that exists already is kept: its records stay where they are.
    void CreateMaps();

    // Values not owned.
    RkMapPtrToPtr* KeyMap = nullptr;
    // Values are the edge records, owned by the map.
    RkMapPtrToPtr* EdgeRecordMap = nullptr;
    // One per body tessellated with the map.
    std::uint32_t UseCount = 0;
};

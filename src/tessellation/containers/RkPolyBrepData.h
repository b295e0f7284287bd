#pragma once
// The polyhedral data of a legacy faceted item: points in the shared pool and
// the entities (triangles, fans, strips, polygons) built on them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkTessData.h"

constexpr std::uint32_t kRkPolyBrepDataType = 1000084;

// Counted. The entity kinds and their normalisation come with the
// tessellation containers; this form holds the points, the used-entities
// flag and one index count per entity, which is what the faceted items count,
// box and copy.
class PALVEX_API RkPolyBrepData : public RkTessData {
public:
    RkPolyBrepData() noexcept = default;
    ~RkPolyBrepData() override;

    // 1000084, then 1000081 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Bit per entity kind in use.
    std::uint8_t GetUsedEntitiesFlag() const noexcept { return usedEntities; }
    void SetUsedEntitiesFlag(std::uint8_t flag) noexcept { usedEntities = flag; }
    // One index count per entity.
    RkgArray<std::uint32_t>& Entities() noexcept { return entities; }
    const RkgArray<std::uint32_t>& Entities() const noexcept { return entities; }
    std::uint32_t GetNumberOfEntities() const noexcept { return entities.size; }
    // A duplicate with its own pool (count 0, in out). 0.
    std::uint32_t CopyTopology(RkgCountedPtr<RkPolyBrepData>& out) const;
    // The box of the pool's points: 0; -1 without a point.
    std::int32_t ComputeBoundingBox(Box3& box) const;

private:
    std::uint8_t usedEntities = 0;
    RkgArray<std::uint32_t> entities;
};

#pragma once
// A set of points of a drawing, in order.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/drawing/RkDrwEntity.h"

class PALVEX_API RkDrwVertices : public RkDrwEntity {
public:
    RkDrwVertices() noexcept = default;
    RkDrwVertices(const RkDrwVertices&) = delete;
    RkDrwVertices& operator=(const RkDrwVertices&) = delete;
    ~RkDrwVertices() override;

    // 1000166, then the entity's chain.
    RKG_KIND(RkDrwEntity);

    bool IsPointSet() const override;
    // The points as (x, y, 0) under the matrix.
    std::uint32_t ComputeBoundingBox(Box3& box, const RkMatrix* matrix) const override;
    // One per point.
    std::uint32_t EstimatePointCount(const RkGraphicParameters& parameters, RkMapPtrToPtr* map) const override;

    // Native form: the topology item's data, UnsignedInteger count, the
    // points.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // Counts each point as one item: a counter at or past the point count
    // loses that count and no entity is given; a smaller one selects this
    // entity. Answers 0.
    std::uint32_t SelectPointByCounter(std::uint32_t& counter, RkDrwEntity*& entity);

    // A new empty set, count 0; 200 when allocation fails.
    static std::uint32_t Create(RkDrwVertices*& out);

    std::uint32_t AddPoint(const Point2& point);
    // 20 for an index not below the count.
    std::uint32_t GetPoint(std::uint32_t index, Point2& point) const;
    std::uint32_t GetPointCount() const noexcept { return points.size; }

private:
    RkgArray<Point2> points;
};

#pragma once
// Point pools: one flat f32 array of x, y, z per point that tessellation
// objects share; a point is addressed by the offset of its x value. This is
// the part of the pools the Delaunay engine needs: fields, kinds and appends.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

constexpr std::uint32_t kRkPoolOfPointsType = 1000085;
constexpr std::uint32_t kRkNormalizedPoolOfPointsType = 1000086;

class PALVEX_API RkPoolOfPoints : public RkMemoryManageableObject {
public:
    RkPoolOfPoints() noexcept = default;
    ~RkPoolOfPoints() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Offset of the new point's x value.
    std::uint32_t AddPoint(float x, float y, float z);
    std::uint32_t AddPoint3d(const Point3& p);

    std::int32_t FirstPassMark = -1;
    std::int32_t SecondPassMark = -1;
    std::uint32_t ExtraPointMark = 0;
    RkgArray<float> Coordinates;
};

class PALVEX_API RkNormalizedPoolOfPoints : public RkPoolOfPoints {
public:
    RkNormalizedPoolOfPoints() noexcept = default;
    ~RkNormalizedPoolOfPoints() override;

    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // Offset of the new normal's x value; stored as given, not normalised.
    std::uint32_t AddNormal(float x, float y, float z);
    std::uint32_t AddNormal3d(const Point3& n);
    // Negates normal floats i, i + 1 and i + 2; each index is bounds-checked.
    void FlipNormal(std::uint32_t i);

    RkgArray<float> NormalCoordinates;
};

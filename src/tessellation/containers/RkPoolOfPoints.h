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
    // No point any more; the storage is kept for the next fill. The pool.
    virtual RkPoolOfPoints* Clear();

    std::int32_t FirstPassMark = -1;
    std::int32_t SecondPassMark = -1;
    std::uint32_t ExtraPointMark = 0;
    RkgArray<float> Coordinates;
    // Not 0: the storage belongs to another pool that lent it, so the
    // destructor lets go of it without freeing it.
    std::uint8_t BorrowedStorage = 0;
};

class PALVEX_API RkNormalizedPoolOfPoints : public RkPoolOfPoints {
public:
    RkNormalizedPoolOfPoints() noexcept = default;
    ~RkNormalizedPoolOfPoints() override;

    // 1000086, then 1000085 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // No point and no normal any more; both storages are kept.
    RkPoolOfPoints* Clear() override;

    // Offset of the new normal's x value; stored as given, not normalised.
    std::uint32_t AddNormal(float x, float y, float z);
    std::uint32_t AddNormal3d(const Point3& n);
    // Negates normal floats i, i + 1 and i + 2; each index is bounds-checked.
    void FlipNormal(std::uint32_t i);

    RkgArray<float> NormalCoordinates;
};

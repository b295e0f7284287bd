#pragma once
// Pools and entities of poly B-rep data for the tessellation tests: point i
// at offset 3i, its normal (when the pool has normals) at the same offset.

#include <cstdint>
#include <vector>

#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"

namespace palvex::test {

// A normalized pool of the points, each with the normal (0, 0, 1).
inline RkgCountedPtr<RkPoolOfPoints> UpNormalPool(const std::vector<Point3>& points) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    for (const Point3& p : points) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        pool->AddNormal(0.0f, 0.0f, 1.0f);
    }
    return RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer());
}

// The triangle of points a, b, c, each corner with its point's normal.
inline TriangleIndices PairTriangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleIndices t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    t.SetNormals(3 * a, 3 * b, 3 * c);
    return t;
}

// A one-normal fan or strip whose stored normals are junk (9, 9, 9): a
// result that uses them shows it.
template <class Entity>
Entity JunkNormalRun(const std::vector<std::uint32_t>& points) {
    Entity e;
    for (const std::uint32_t p : points) {
        e.PointIndices.Append(3 * p);
        for (int c = 0; c < 3; ++c) {
            e.Normals.Append(9.0f);
        }
    }
    return e;
}

}  // namespace palvex::test

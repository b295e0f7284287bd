#pragma once
// Face tessellations for the fill and box tests: a fresh pool, stripes of
// new pool points and rectangle loops.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace filltest {

using FacePtr = RkgCountedPtr<RkSolidFaceTessData>;

inline FacePtr NewFace(bool closed = false) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    FacePtr face(closed ? new RkSolidFaceTessDataLClosed(pool.GetPointer(), 1, 0xFFFF, 0xFFFF)
                        : new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
    return face;
}

inline Point3 PoolPoint(const RkPoolOfPoints& pool, std::uint32_t index) {
    const float* xyz = pool.Coordinates.data + index;
    return Point3(xyz[0], xyz[1], xyz[2]);
}

// A stripe of new pool points, each at (u, v, 0) unless given.
inline RkgCountedPtr<RkStripe> StripeOf(RkPoolOfPoints& pool, const std::vector<Point2>& uvs,
                                        const std::vector<Point3>& points = {}) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        const Point3 p = i < points.size() ? points[i] : Point3(uvs[i].x, uvs[i].y, 0.0);
        stripe->pointIndices.Append(pool.AddPoint3d(p));
        stripe->uvs.Append(UVFloatPair{static_cast<float>(uvs[i].x), static_cast<float>(uvs[i].y)});
    }
    return stripe;
}

// A closed rectangle loop of one stripe whose last entry repeats the first.
inline RkArrayOfStripes RectangleLoop(RkPoolOfPoints& pool, double u0, double v0, double u1, double v1) {
    RkArrayOfStripes loop;
    loop.stripes.Append(StripeOf(pool, {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}}));
    return loop;
}

}  // namespace filltest

#pragma once
// A box along three orthonormal axes: each range holds dot(point, axis) of
// the points it bounds.

#include <cstdint>
#include <type_traits>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

struct PALVEX_API OrientedBox3 {
    Point3 xAxis;
    Point3 yAxis;
    Point3 zAxis;
    Interval xRange;
    Interval yRange;
    Interval zRange;

    // The world axes and three empty ranges.
    constexpr OrientedBox3() noexcept
        : xAxis(1, 0, 0), yAxis(0, 1, 0), zAxis(0, 0, 1), xRange(), yRange(), zRange() {}
};

static_assert(std::is_trivially_copyable_v<OrientedBox3>);

inline PALVEX_API OrientedBox3& OrientedBox3InitEmpty(OrientedBox3& box) { return box = OrientedBox3(); }

// The eight corners X (xmin + i dx) + Y (ymin + j dy) + Z (zmin + k dz) in the
// order of Box3Corners: (i, j, k) = (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1)
// (1,0,1) (1,1,1) (0,1,1). 0; 0xFFFFFFFF with nothing written when a range
// is empty.
PALVEX_API std::uint32_t OrientedBox3Corners(const OrientedBox3& box, Point3 corners[8]);

// Extends each range to hold the point's projection on its axis (an empty
// range becomes that single value). The flag is unused. 0.
PALVEX_API std::uint32_t OrientedBox3AddPoint(OrientedBox3& box, const Point3& point, std::uint8_t flag = 0);

#pragma once
// A box along three orthonormal axes: each range holds dot(point, axis) of
// the points it bounds.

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

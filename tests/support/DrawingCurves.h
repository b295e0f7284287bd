#pragma once
// Curves the drawing tests are built from.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"

namespace palvex::test {

// The degree-1 B-spline of that dimension through the points, uniform
// clamped knots.
inline RkgCountedPtr<RkgCurve> Spline(std::initializer_list<Point3> list, std::uint32_t dimension) {
    RkgArray<Point3> points;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    for (const Point3& p : list) {
        multiplicities.Append(points.size == 0 ? 2u : 1u);
        knots.Append(static_cast<double>(points.size));
        points.Append(p);
    }
    multiplicities.data[multiplicities.size - 1] = 2;
    RkgCountedPtr<RkgCurve> curve;
    EXPECT_EQ(MakeBSplineCurve(points, nullptr, knots, multiplicities, 1, dimension, 0, curve), 0);
    return curve;
}

inline RkgCountedPtr<RkgCurve> Spline2D(std::initializer_list<Point3> list) { return Spline(list, 2); }

}  // namespace palvex::test

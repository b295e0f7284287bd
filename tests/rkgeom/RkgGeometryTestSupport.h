#pragma once
// Shared helpers of the curve and surface tests: tolerant comparisons and the
// placements and scales the transform tables use.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "rkgeom/RkgAxis2Placement.h"
#include "rkgeom/RkgPoint.h"
#include "rkgeom/RkgVectorHelpers.h"

namespace rkgtest {

constexpr double kPi = std::numbers::pi;

inline double Size(const Point3& p) { return 1.0 + std::fabs(p.x) + std::fabs(p.y) + std::fabs(p.z); }

inline ::testing::AssertionResult Near(const Point3& actual, const Point3& expected, double tolerance) {
    const double d = Point3Distance(actual, expected);
    if (d <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") vs ("
                                         << expected.x << ", " << expected.y << ", " << expected.z
                                         << "), distance " << d << " > " << tolerance;
}

// Rotation of 30 degrees about (1, 1, 1), origin (1, -2, 3).
inline RkgAxis2Placement TiltedFrame() {
    const double angle = kPi / 6.0;
    Point3 axis(1, 1, 1);
    Vector3Normalize(axis);
    auto rotate = [&](const Point3& v) {
        // Rodrigues' formula.
        const Point3 k = axis;
        const Point3 cross = Vector3Cross(k, v);
        const double dot = Vector3Dot(k, v);
        return Vector3Add(Vector3Add(Vector3Scale(v, std::cos(angle)), Vector3Scale(cross, std::sin(angle))),
                          Vector3Scale(k, dot * (1.0 - std::cos(angle))));
    };
    RkgAxis2Placement frame;
    frame.SetFrame(Point3(1, -2, 3), rotate(Point3(1, 0, 0)), rotate(Point3(0, 1, 0)), rotate(Point3(0, 0, 1)));
    return frame;
}

// p -> frame(scale * p).
inline Point3 MapPoint(const RkgAxis2Placement& frame, const Point3& scale, const Point3& p) {
    return frame.ToGlobal(Point3(scale.x * p.x, scale.y * p.y, scale.z * p.z));
}

inline const Point3 kScales[3] = {Point3(2.5, 2.5, 2.5), Point3(1, 2, 3), Point3(1, 1, -1)};

}  // namespace rkgtest

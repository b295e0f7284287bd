/*
 * Builds matrices from one operation each and compares points and matrices number by number for
 * the geometry tests. The checks use EXPECT_NEAR, so a mismatch is reported and the calling test
 * goes on to its later checks.
 */
#pragma once
// Small builders and checks shared by the geometry tests.

#include <array>

#include <gtest/gtest.h>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgPoint.h"

namespace palvex::test {

// An absolute bound, meant for values around 1. Doubles near 1e4 lie about 1.8e-12 apart, so
// larger coordinates need a wider tolerance passed in.
constexpr double kTight = 1e-12;

inline RkMatrix Translation(double x, double y, double z) {
    RkMatrix m;
    m.SetTranslation(x, y, z);
    return m;
}

inline RkMatrix Diagonal(double sx, double sy, double sz) {
    RkMatrix m;
    m.Scale(sx, sy, sz);
    return m;
}

// Quarter turn about Z: X to Y.
inline RkMatrix QuarterTurnZ() {
    RkMatrix m;
    m.RotationFromAngles(0.0, 0.0, 90.0, true);
    return m;
}

inline std::array<double, 16> Values(const RkMatrix& m) {
    std::array<double, 16> values{};
    for (int i = 0; i < 16; ++i) {
        values[i] = m[i];
    }
    return values;
}

inline void ExpectPointNear(const Point3& actual, const Point3& expected, double tolerance = kTight) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

inline void ExpectMatrixNear(const RkMatrix& actual, const RkMatrix& expected, double tolerance = kTight) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "entry " << i;
    }
}

}  // namespace palvex::test

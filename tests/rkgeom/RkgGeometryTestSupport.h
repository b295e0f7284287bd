#pragma once
// Shared helpers of the curve and surface tests: tolerant comparisons and the
// placements and scales the transform tables use.

#include <cmath>
#include <cstdint>
#include <numbers>

#include <gtest/gtest.h>

#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/core/RkgVectorHelpers.h"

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

// The point of a curve at t (extend as given) or of a surface at (u, v).
inline Point3 At(const RkgCurve& curve, double t, std::uint8_t extend = 0) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, extend, &p), 0);
    return p;
}

// A 3D B-spline from plain lists; no weights: not rational.
inline RkgCountedPtr<RkgCurve> BSpline(std::vector<Point3> pts, std::vector<double> w, std::vector<double> knots,
                                       std::vector<std::uint32_t> mults, std::uint32_t degree) {
    RkgArray<Point3> p(static_cast<std::uint32_t>(pts.size()), pts.data());
    RkgArray<double> weights(static_cast<std::uint32_t>(w.size()), w.data());
    RkgArray<double> k(static_cast<std::uint32_t>(knots.size()), knots.data());
    RkgArray<std::uint32_t> m(static_cast<std::uint32_t>(mults.size()), mults.data());
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeBSplineCurve(p, w.empty() ? nullptr : &weights, k, m, degree, 3, 0, out), 0);
    return out;
}

inline Point3 At(const RkgSurface& surface, double u, double v) {
    Point3 p;
    EXPECT_EQ(surface.Evaluate(Point2(u, v), 0, nullptr, 0, &p), 0);
    return p;
}

// Checks the order 2 grid at uv against central differences of order 1 grids
// with steps (hu, hv): first derivatives, the three second ones (the mixed
// one both ways) and, with third, d3/du2dv and d3/dudv2.
inline void ExpectGridMatchesDifferences(const RkgSurface& surface, const Point2& uv, double hu, double hv,
                                         double tolerance, bool third, const char* name) {
    Point3 grid[9];
    ASSERT_EQ(surface.Evaluate(uv, 2, nullptr, 0, grid), 0) << name;
    Point3 u0[4];
    Point3 u1[4];
    Point3 v0[4];
    Point3 v1[4];
    ASSERT_EQ(surface.Evaluate(Point2(uv.x - hu, uv.y), 1, nullptr, 1, u0), 0);
    ASSERT_EQ(surface.Evaluate(Point2(uv.x + hu, uv.y), 1, nullptr, 1, u1), 0);
    ASSERT_EQ(surface.Evaluate(Point2(uv.x, uv.y - hv), 1, nullptr, 1, v0), 0);
    ASSERT_EQ(surface.Evaluate(Point2(uv.x, uv.y + hv), 1, nullptr, 1, v1), 0);
    auto du = [&](int k) { return Vector3Scale(Vector3Difference(u1[k], u0[k]), 0.5 / hu); };
    auto dv = [&](int k) { return Vector3Scale(Vector3Difference(v1[k], v0[k]), 0.5 / hv); };
    // Order 1 grid: [0] P, [1] Pv, [2] Pu, [3] Puv.
    EXPECT_TRUE(Near(grid[3], du(0), tolerance)) << name << " du";
    EXPECT_TRUE(Near(grid[1], dv(0), tolerance)) << name << " dv";
    EXPECT_TRUE(Near(grid[6], du(2), tolerance)) << name << " duu";
    EXPECT_TRUE(Near(grid[2], dv(1), tolerance)) << name << " dvv";
    EXPECT_TRUE(Near(grid[4], du(1), tolerance)) << name << " duv";
    EXPECT_TRUE(Near(grid[4], dv(2), tolerance)) << name << " dvu";
    if (third) {
        EXPECT_TRUE(Near(grid[7], du(3), 1e3 * tolerance)) << name << " duuv";
        EXPECT_TRUE(Near(grid[5], dv(3), 1e3 * tolerance)) << name << " duvv";
    }
}

inline RkgCountedPtr<RkgCurve> Segment(const Point3& p, const Point3& q, std::uint32_t dimension = 3) {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeLineSegment(p, q, dimension, out), 0);
    return out;
}

inline RkgCountedPtr<RkgCurve> Circle(const RkgAxis2Placement& frame, double radius) {
    RkgCountedPtr<RkgCurve> out;
    EXPECT_EQ(MakeCircle(frame, radius, out), 0);
    return out;
}

// Records of the equator of the sphere of radius 3 about the origin, where
// the plane z = 0 cuts it, at 0, 90 and 180 degrees; the first UV is on the
// plane, the second on the sphere.
inline RkgArray<RkgSpineRecord> SphereEquatorRecords() {
    RkgArray<RkgSpineRecord> records;
    for (double angle : {0.0, kPi / 2, kPi}) {
        RkgSpineRecord r;
        r.position = Point3(3 * std::cos(angle), 3 * std::sin(angle), 0);
        r.tangent = Point3(-std::sin(angle), std::cos(angle), 0);
        r.scale = 3.0;
        r.parameter = angle;
        r.uv[0] = Point2(r.position.x, r.position.y);
        r.uv[1] = Point2(angle * 180 / kPi, 0);
        records.Append(r);
    }
    return records;
}

// A fixed sequence of values in [0, 1) from its seed, so random cases repeat
// from run to run.
class UnitRandom {
public:
    explicit UnitRandom(std::uint32_t seed) : seed(seed) {}
    double operator()() {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) / static_cast<double>(1u << 24);
    }

private:
    std::uint32_t seed;
};

}  // namespace rkgtest

#pragma once
// RKGEOM surfaces the adapter tests run over, and the session's kit context
// they are converted in: a cylinder of radius 2 about Z (u in degrees), a
// torus (R 5, r 1), a plane and a bicubic B-spline surface.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "iw/core/IwValues.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace iwrkg {

inline RkgCountedPtr<RkgSurface> Cylinder() {
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, s), 0);
    return s;
}

inline RkgCountedPtr<RkgSurface> Torus() {
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, s), 0);
    return s;
}

// Tilted and moved, so that a lost placement shows.
inline RkgCountedPtr<RkgSurface> Plane() {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0.6, 0.8, 0), Point3(0, 0, 1), 0), 0);
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakePlane(frame, s), 0);
    return s;
}

// Bicubic, 5 × 5 poles; u over [0, 2] with a simple knot at 0.8; v over
// [vLow, 3] with a simple knot at vSecond.
inline RkgCountedPtr<RkgSurface> BSpline(double vLow = 0.0, double vSecond = 1.0) {
    RkgArray<Point3> points;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) points.Append(Point3(i * 0.5, j * 0.75, 0.3 * std::sin(i + 0.7 * j)));
    RkgArray<double> uKnots, vKnots;
    RkgArray<std::uint32_t> uMult, vMult;
    for (double k : {0.0, 0.8, 2.0}) uKnots.Append(k);
    for (std::uint32_t m : {4u, 1u, 4u}) uMult.Append(m);
    for (double k : {vLow, vSecond, 3.0}) vKnots.Append(k);
    for (std::uint32_t m : {4u, 1u, 4u}) vMult.Append(m);
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakeBSplineSurface(points, nullptr, uKnots, vKnots, uMult, vMult, 3, 3, 0, 0, s), 0);
    return s;
}

// n × n parameters strictly inside the box (or on its corners when edges).
inline std::vector<Point2> Grid(const Box2& box, int n, bool edges = true) {
    std::vector<Point2> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const double s = edges ? double(i) / (n - 1) : (i + 0.5) / n;
            const double t = edges ? double(j) / (n - 1) : (j + 0.5) / n;
            out.emplace_back(box.min.x + s * (box.max.x - box.min.x), box.min.y + t * (box.max.y - box.min.y));
        }
    return out;
}

inline double Distance(const Point3& a, const IwVector3d& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

// The session's kit context for the conversions, gone with the test.
struct KitSession : ::testing::Test {
    IwRkContext* kit = nullptr;
    void SetUp() override {
        kit = new IwRkContext(0, 0, 0, 0);
        ASSERT_NE(kit, nullptr);
        IwRkSetKitContext(kit);
    }
    void TearDown() override {
        IwRkSetKitContext(nullptr);
        delete kit;
    }
};

}  // namespace iwrkg

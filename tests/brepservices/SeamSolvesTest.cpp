// The face computations' seam solves, installed from here, on UV curves that
// are not straight: a parabola in UV across the cylinder's seam is split
// where it crosses the seam and rebuilt piece by piece.

#include <gtest/gtest.h>

#include <cmath>

#include "brepservices/BrepServicesFixtures.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkFace.h"

namespace {

using namespace rkeval;

using SeamSolves = KitSession;

TEST_F(SeamSolves, CurvedUVCurveAcrossTheSeam) {
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    // u from 340 through 360 (at t = 0.5, v = 1) to 380; v rises and falls.
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(340, 0.5, 0), Point3(360, 1.5, 0), Point3(380, 0.5, 0)}) poles.Append(p);
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    multiplicities.Append(3);
    multiplicities.Append(3);
    RkgCountedPtr<RkgCurve> uv;
    ASSERT_EQ(MakeBSplineCurve(poles, nullptr, knots, multiplicities, 2, 2, 0, uv), 0);

    RkgCountedPtr<RkgCurve> space;
    ASSERT_EQ(ComputeSpaceCurveAcrossSeams(*cylinder, true, false, *uv, 1e-7, space), 0);
    ASSERT_FALSE(space.IsNull());
    Point3 first, last;
    ASSERT_EQ(space->GetEndPoints(first, last), 0);
    const double rad = std::acos(-1.0) / 180.0;
    EXPECT_NEAR(first.x, 2 * std::cos(340 * rad), 1e-6);
    EXPECT_NEAR(first.y, 2 * std::sin(340 * rad), 1e-6);
    EXPECT_NEAR(first.z, 0.5, 1e-6);
    EXPECT_NEAR(last.x, 2 * std::cos(20 * rad), 1e-6);
    EXPECT_NEAR(last.y, 2 * std::sin(20 * rad), 1e-6);
    EXPECT_NEAR(last.z, 0.5, 1e-6);
    // The seam crossing is on the curve: (2, 0, 1), where v peaks.
    const Interval range = space->GetInterval();
    double nearest = HUGE_VAL, peak = -HUGE_VAL;
    for (int i = 0; i <= 400; ++i) {
        Point3 p;
        ASSERT_EQ(space->EvaluatePoint(range.min + (range.max - range.min) * i / 400, nullptr, 0, p), 0);
        nearest = std::fmin(nearest, std::hypot(p.x - 2, p.y, p.z - 1));
        peak = std::fmax(peak, p.z);
        EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-6);
    }
    EXPECT_LT(nearest, 1e-2);
    EXPECT_NEAR(peak, 1.0, 1e-4);
}

}  // namespace

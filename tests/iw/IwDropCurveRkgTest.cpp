// Projection onto RKGEOM surfaces converted as adapters (both exactness
// flags clear) of RKGEOM circles converted as curve adapters, and their way
// back to 3D: the known answers in degrees, the seam split, the degenerate
// start at a pole, the plane handing adapter curves to the general
// projection, and the iso-curve shortcut on an adapter.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "IwResultChecks.h"
#include "IwRkgFixtures.h"
#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/curves/RkgConic.h"

namespace {

using iwcheck::At;
using iwcheck::Gap;
using iwcheck::UVCurves;

using namespace iwrkg;

// Projects circles and B-splines onto surfaces converted from RKGEOM and compares the UV curves
// with answers known in advance. The fixture's helpers turn RKGEOM geometry into kit adapters,
// DropCurve fills a list of UV pieces, and At and Gap evaluate those pieces against the 3D curve.
// Two tests go the other way, from a UV curve to a 3D curve, and one fits a B-spline to a circle.
// Adapter angles are in degrees while the standard maths functions take radians, so this factor
// stands wherever an expected value is computed.
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// The tolerance is a 3D distance in the tests' own units; bounds on u and v are written out
// separately at each check.
struct IwDropCurveRkg : KitSession {
    const double tolerance = 1e-6;

    // Both flags false keep the RKGEOM surface behind an adapter; with both true the tests below
    // get a toolkit surface instead. A failure is recorded with EXPECT, as ASSERT cannot be used
    // in a function that returns a value, so callers check the pointer themselves.
    IwSurface* Adapter(const RkgCountedPtr<RkgSurface>& surface) {
        IwSurface* out = nullptr;
        EXPECT_EQ(ConvertRkgSurfaceToKit(surface, false, false, &out), 0);
        return out;
    }
    // A circle of the radius about the origin in the frame, as an adapter;
    // its parameter runs in degrees.
    IwCurve* CircleAdapter(const Point3& origin, const Point3& x, const Point3& y, double radius) {
        // The point at t degrees is origin + radius * (cos t * x + sin t * y): x is reached at 0
        // and y at 90, which fixes where each test's arc begins.
        RkgAxis2Placement frame;
        EXPECT_EQ(frame.Initialize(origin, x, y, 0), 0);
        RkgCountedPtr<RkgCurve> circle;
        EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
        IwCurve* out = nullptr;
        EXPECT_EQ(ConvertRkgCurveToKit(circle, false, &out), 0);
        return out;
    }
};

TEST_F(IwDropCurveRkg, CircleOntoTheCylinderAdapterInDegrees) {
    IwSurface* cylinder = Adapter(Cylinder());
    IwCurve* circle = CircleAdapter({0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 2.0);
    ASSERT_NE(cylinder, nullptr);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(cylinder->IsKindOf(IwTypeIds::RkSurface));
    EXPECT_TRUE(circle->IsKindOf(IwTypeIds::RkCurve));
    {
        UVCurves uv;
        double deviation = -1;
        ASSERT_EQ(cylinder->DropCurve(kit, cylinder->GetUVDomain(), circle, {10, 170}, tolerance, &deviation,
                                      nullptr, uv.list),
                  1000u);
        ASSERT_EQ(uv.list.GetSize(), 1u);
        // Starts below the first u of 10, so the strict increase is checked from the first sample
        // on.
        double previous = -1;
        for (int i = 0; i <= 200; ++i) {
            // A UV curve has the parameter of the 3D curve it came from, so both are evaluated at
            // the same t. On this cylinder u equals t, and v is the height 3 of the circle.
            const IwVector3d q = At(*uv.list[0], 10 + 160.0 * i / 200);
            EXPECT_NEAR(q.y, 3, 1e-6);
            EXPECT_GT(q.x, previous);
            previous = q.x;
        }
        // The ends are held to 3.6e-7 degrees, a billionth of a full turn.
        EXPECT_NEAR(At(*uv.list[0], 10).x, 10, 1e-9 * 360);
        EXPECT_NEAR(At(*uv.list[0], 170).x, 170, 1e-9 * 360);
        EXPECT_NEAR(At(*uv.list[0], 10).y, 3, 1e-9 * 360);
        EXPECT_NEAR(At(*uv.list[0], 170).y, 3, 1e-9 * 360);
        // The distance is measured here as well as reported by the call, so a wrong report cannot
        // hide a poor curve.
        EXPECT_LE(Gap(*cylinder, *circle, {10, 170}, uv.list), tolerance);
        EXPECT_LE(deviation, tolerance);
    }
    {
        // The full circle from 90°: [90, 360] then [0, 90] in u.
        UVCurves uv;
        // At t = 360 the angle would run past the end of u, so the result has to be cut at the
        // seam and go on from 0.
        ASSERT_EQ(cylinder->DropCurve(kit, cylinder->GetUVDomain(), circle, {90, 450}, tolerance, nullptr, nullptr,
                                      uv.list),
                  1000u)
            << "full circle";
        ASSERT_EQ(uv.list.GetSize(), 2u);
        const IwExtent1d a = uv.list[0]->GetInterval(), b = uv.list[1]->GetInterval();
        // The pieces keep the circle's own parameter: the second ends at t = 450, where u is 450 -
        // 360 = 90. The two ends on the seam are held to 1e-9, tighter than the free ends.
        EXPECT_NEAR(At(*uv.list[0], a.min).x, 90, 1e-6);
        EXPECT_NEAR(At(*uv.list[0], a.max).x, 360, 1e-9);
        EXPECT_NEAR(At(*uv.list[1], b.min).x, 0, 1e-9);
        EXPECT_NEAR(At(*uv.list[1], b.max).x, 90, 1e-6);
        EXPECT_LE(Gap(*cylinder, *circle, {90, 450}, uv.list), tolerance);
    }
    circle->Destroy(1);
    cylinder->Destroy(1);
}

TEST_F(IwDropCurveRkg, ParallelOfTheTorusAdapter) {
    IwSurface* torus = Adapter(Torus());
    ASSERT_NE(torus, nullptr);
    // The adapter's v is the minor angle in degrees.
    const double rho = 5 + std::cos(30 * kDeg), z = std::sin(30 * kDeg);
    const IwVector3d probe = At(*torus, 0, 30);
    // Confirms the torus and the meaning of v before the projection, so that a changed fixture
    // fails here and not in the comparison of angles.
    ASSERT_NEAR(probe.x, rho, 1e-12);
    ASSERT_NEAR(probe.z, z, 1e-12);
    IwCurve* circle = CircleAdapter({0, 0, z}, {1, 0, 0}, {0, 1, 0}, rho);
    UVCurves uv;
    ASSERT_EQ(torus->DropCurve(kit, torus->GetUVDomain(), circle, {10, 170}, tolerance, nullptr, nullptr, uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // Along a parallel v must stay at 30; u is covered by the distance check that follows.
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(At(*uv.list[0], 10 + 160.0 * i / 200).y, 30, 1e-6);
    EXPECT_LE(Gap(*torus, *circle, {10, 170}, uv.list), tolerance);
    circle->Destroy(1);
    torus->Destroy(1);
}

TEST_F(IwDropCurveRkg, MeridianFromThePoleOfTheSphereAdapter) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 2.0, sphere), 0);
    IwSurface* adapter = Adapter(sphere);
    ASSERT_NE(adapter, nullptr);
    // Kit parameters: longitude and latitude in degrees.
    const IwVector3d north = At(*adapter, 0, 90), east = At(*adapter, 220, 0);
    ASSERT_NEAR(north.z, 2, 1e-12);
    ASSERT_NEAR(east.x, 2 * std::cos(220 * kDeg), 1e-12);
    // The meridian at longitude 220 from the north pole (t = 90) down to the
    // equator (t = 180).
    const double l = 40 * kDeg;
    IwCurve* meridian = CircleAdapter({0, 0, 0}, {std::cos(l), std::sin(l), 0}, {0, 0, 1}, 2.0);
    UVCurves uv;
    ASSERT_EQ(adapter->DropCurve(kit, adapter->GetUVDomain(), meridian, {90, 180}, tolerance, nullptr, nullptr,
                                 uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // Sample 0 is the pole itself, where every longitude gives the same point. The value 220 has
    // to come from the direction in which the curve leaves the pole.
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(At(*uv.list[0], 90 + 90.0 * i / 200).x, 220, 1e-6) << i;
    EXPECT_LE(Gap(*adapter, *meridian, {90, 180}, uv.list), tolerance);
    meridian->Destroy(1);
    adapter->Destroy(1);
}

TEST_F(IwDropCurveRkg, AdapterAndToolkitTargetsBothProjectWithinTheTolerance) {
    // The same surface as two targets: behind an adapter here, and as a toolkit B-spline surface
    // below.
    IwSurface* adapter = Adapter(BSpline());
    IwSurface* exact = nullptr;
    ASSERT_EQ(ConvertRkgSurfaceToKit(BSpline(), true, true, &exact), 0);
    ASSERT_NE(adapter, nullptr);
    ASSERT_NE(exact, nullptr);
    EXPECT_TRUE(adapter->IsKindOf(IwTypeIds::RkgSurface));
    EXPECT_FALSE(exact->IsKindOf(IwTypeIds::RkSurface));
    EXPECT_TRUE(exact->IsKindOf(IwTypeIds::BSplineSurface));
    // A curve on the surface: the image of a UV circle, made a B-spline.
    IwCurve* uvCircle = nullptr;
    {
        // A full turn in four rational quadratic arcs, one for each knot span: nine poles need 9 +
        // 2 + 1 = 12 knots, and 3 + 2 + 2 + 2 + 3 gives them. Centred on (1, 1.5) with half axes
        // 0.6 and 0.9, it stays within u 0.4 to 1.6 and v 0.6 to 2.4.
        IwBSplineCurveDefinition d;
        d.degree = 2;
        d.knots = {0, 0.25, 0.5, 0.75, 1};
        d.multiplicities = {3, 2, 2, 2, 3};
        const double s = std::sqrt(0.5);
        const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
        for (int i = 0; i < 9; ++i) {
            d.poles.Add({1.0 + 0.6 * xs[i], 1.5 + 0.9 * ys[i], 0});
            // Odd poles are the corners of the surrounding box and take the weight cos 45°, which
            // makes each quarter an exact conic arc; even poles lie on the curve.
            d.weights.Add(i % 2 == 1 ? s : 1.0);
        }
        IwBSplineCurve* c = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(kit, 2, d, c), 1000u);
        uvCircle = c;
    }
    IwCurve* onSurface = nullptr;
    double error = -1;
    // Made to 1e-8, a hundred times finer than the projection's tolerance, so that its own error
    // takes up little of it. Stopping at 0.9 leaves the curve open.
    ASSERT_EQ(exact->CreateCurveFromUVCurve(kit, exact->GetUVDomain(), *uvCircle, {0, 0.9}, 1e-8, &error, onSurface),
              1000u);
    for (IwSurface* target : {adapter, exact}) {
        const std::string label = target == adapter ? "adapter" : "B-spline";
        UVCurves uv;
        double deviation = -1;
        ASSERT_EQ(target->DropCurve(kit, target->GetUVDomain(), onSurface, {0, 0.9}, tolerance, &deviation, nullptr,
                                    uv.list),
                  1000u)
            << label;
        ASSERT_GE(uv.list.GetSize(), 1u) << label;
        EXPECT_LE(Gap(*target, *onSurface, {0, 0.9}, uv.list), tolerance) << label;
        EXPECT_LE(deviation, tolerance) << label;
        // The UV curve follows the UV circle the curve was made from.
        for (int i = 0; i <= 20; ++i) {
            const double t = 0.9 * i / 20;
            const IwVector3d a = At(*uv.list[0], t), b = At(*uvCircle, t);
            // The bound is in u and v, not in 3D distance, and is looser than the tolerance, since
            // a small distance on the surface may be a larger step in its parameters.
            EXPECT_NEAR(a.x, b.x, 1e-4) << label << " " << t;
            EXPECT_NEAR(a.y, b.y, 1e-4) << label << " " << t;
        }
    }
    onSurface->Destroy(1);
    uvCircle->Destroy(1);
    exact->Destroy(1);
    adapter->Destroy(1);
}

TEST_F(IwDropCurveRkg, APlaneHandsAdapterCurvesToTheGeneralProjection) {
    IwSurface* plane = nullptr;
    ASSERT_EQ(ConvertRkgSurfaceToKit(Plane(), true, true, &plane), 0);
    ASSERT_NE(plane, nullptr);
    ASSERT_TRUE(plane->IsKindOf(IwTypeIds::Plane));
    // A circle in the plane, as an adapter curve.
    IwCurve* circle = CircleAdapter({1, 2, 3}, {0.6, 0.8, 0}, {0, 0, 1}, 1.5);
    // The plane's own answer and that of the base class for the same circle and interval.
    UVCurves own, general;
    double ownDeviation = -1, generalDeviation = -1;
    ASSERT_EQ(plane->DropCurve(kit, plane->GetUVDomain(), circle, {20, 250}, tolerance, &ownDeviation, nullptr,
                               own.list),
              1000u);
    // The qualified name bypasses virtual dispatch and runs the base class's projection even
    // though the object is a plane.
    ASSERT_EQ(plane->IwSurface::DropCurve(kit, plane->GetUVDomain(), circle, {20, 250}, tolerance, &generalDeviation,
                                          nullptr, general.list),
              1000u);
    ASSERT_EQ(own.list.GetSize(), general.list.GetSize());
    // Equality without a tolerance holds as long as the plane passes such a curve on unchanged; a
    // separate calculation of its own could differ in the last bits.
    EXPECT_EQ(ownDeviation, generalDeviation);
    for (std::uint32_t k = 0; k < own.list.GetSize(); ++k) {
        EXPECT_EQ(own.list[k]->GetInterval(), general.list[k]->GetInterval());
        const IwExtent1d over = own.list[k]->GetInterval();
        for (int i = 0; i <= 100; ++i) {
            const double t = over.min + over.GetLength() * i / 100;
            EXPECT_LE((At(*own.list[k], t) - At(*general.list[k], t)).Length(), 1e-12);
        }
    }
    EXPECT_LE(Gap(*plane, *circle, {20, 250}, own.list), tolerance);
    circle->Destroy(1);
    plane->Destroy(1);
}

TEST_F(IwDropCurveRkg, TheCircleAdapterApproximatesWithAKnotAtEachBreak) {
    IwCurve* circle = CircleAdapter({0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 2.0);
    ASSERT_NE(circle, nullptr);
    IwCurve* fit = nullptr;
    double achieved = -1;
    // The list gives the ends and one interior break. A circle is smooth at 90 degrees, so a knot
    // there has to come from the request and not from the shape.
    ASSERT_EQ(circle->ApproximateCurve(kit, 0, {0, 90, 180}, 1e-6, &achieved, fit), 1000u);
    EXPECT_TRUE(fit->IsKindOf(IwTypeIds::BSplineCurve));
    EXPECT_FALSE(fit->IsKindOf(IwTypeIds::RkCurve));
    EXPECT_LE(achieved, 1e-6);
    double worst = 0;
    // Samples every 0.18 degrees up to 180, checking the fit independently of the error it
    // reports.
    for (int i = 0; i <= 1000; ++i) {
        const double t = 0.18 * i;
        worst = std::fmax(worst, (At(*fit, t) - At(*circle, t)).Length());
    }
    EXPECT_LE(worst, 1e-6);
    IwTA<double> breaks;
    ASSERT_EQ(fit->GetBreakParameters(breaks), 1000u);
    bool at90 = false;
    // Break parameters are computed values, so 90 is looked for within 1e-9 and not by equality.
    for (std::uint32_t i = 0; i < breaks.GetSize(); ++i) at90 = at90 || std::fabs(breaks[i] - 90) < 1e-9;
    EXPECT_TRUE(at90);
    fit->Destroy(1);
    circle->Destroy(1);
}

TEST_F(IwDropCurveRkg, AConstantUSegmentOnTheCylinderAdapterIsItsIsoCurve) {
    IwSurface* cylinder = Adapter(Cylinder());
    ASSERT_NE(cylinder, nullptr);
    // The second pass runs v downwards, against the direction of the surface's own v, so the
    // resulting curve must be turned round as well.
    for (const bool falling : {false, true}) {
        IwBSplineCurveDefinition d;
        d.degree = 1;
        d.knots = {0, 1};
        d.multiplicities = {2, 2};
        // With u fixed at 60 the segment is a ruling of the cylinder, from height 2 to 7 or back.
        d.poles = {IwVector3d{60, falling ? 7.0 : 2.0, 0}, IwVector3d{60, falling ? 2.0 : 7.0, 0}};
        IwBSplineCurve* uv = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(kit, 2, d, uv), 1000u);
        IwCurve* curve = nullptr;
        double error = -1;
        ASSERT_EQ(cylinder->CreateCurveFromUVCurve(kit, cylinder->GetUVDomain(), *uv, {4, 6}, 1e-6, &error, curve),
                  1000u);
        // Exactly zero, since the curve is taken from the surface as it is and no fit is made.
        EXPECT_EQ(error, 0.0);
        EXPECT_EQ(curve->GetInterval(), (IwExtent1d{4, 6}));
        // The result runs over the [4, 6] asked for, and its ends are the ends of the segment: t =
        // 4 gives height 2, or 7 when falling.
        const IwVector3d start = At(*curve, 4), end = At(*curve, 6);
        EXPECT_NEAR(start.z, falling ? 7 : 2, 1e-9);
        EXPECT_NEAR(end.z, falling ? 2 : 7, 1e-9);
        for (int i = 0; i <= 20; ++i) {
            const IwVector3d p = At(*curve, 4 + 0.1 * i);
            // Each sample must lie at 60 degrees and at distance 2 from the axis, so the curve
            // stays on the ruling between its ends too.
            EXPECT_NEAR(std::atan2(p.y, p.x), 60 * kDeg, 1e-9);
            EXPECT_NEAR(std::hypot(p.x, p.y), 2, 1e-9);
        }
        curve->Destroy(1);
        uv->Destroy(1);
    }
    cylinder->Destroy(1);
}

}  // namespace

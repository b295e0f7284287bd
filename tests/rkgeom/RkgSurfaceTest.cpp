/*
 * Checks the surface kinds twice over: against hand-computed values for particular shapes, and
 * through properties that every kind must satisfy. The makers at the top build each kind, and
 * Kinds pairs them with a type id and a sample box that the shared loops walk over. Since a row
 * makes a new surface on demand, a test may transform, reverse or trim it freely. Later tests
 * compare pairs of solvers on seeded random input, often bit for bit, and count the branches taken
 * so that a run in which one of them goes unused fails.
 */
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFromCurvesSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgSurfaceFoot.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

using rkgtest::kPi;
using rkgtest::At;
using rkgtest::Near;

namespace {

// The status is checked here, so a normal that cannot be computed is reported even where the
// caller just compares the vector.
Point3 NormalAt(const RkgSurface& surface, double u, double v) {
    Point3 n;
    EXPECT_EQ(surface.EvaluateNormal(Point2(u, v), nullptr, 0, n), RkgStatusSuccess);
    return n;
}

RkgCountedPtr<RkgSurface> Cylinder(const RkgAxis2Placement& frame = RkgAxis2Placement(), double r = 2.0) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(frame, r, out), 0);
    return out;
}

// The half angle has tangent -0.5, so the radius 10 at v = 0 falls to 0 at v = 20. Samples of this
// cone have to stay below that height to avoid the apex.
RkgCountedPtr<RkgSurface> Cone(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCone(frame, 10.0, -26.56505117707799, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Sphere(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(frame, 3.0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Torus(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeTorus(frame, 5.0, 1.0, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Plane(const RkgAxis2Placement& frame = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePlane(frame, out), 0);
    return out;
}

// The same points as a quarter of the default cylinder: radius 2, u in degrees from 0 to 90 and v
// as height along z. The closed-form comparison uses this.
RkgCountedPtr<RkgSurface> QuarterCircleExtrusion() {
    RkgCountedPtr<RkgCurve> arc;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, arc), 0);
    EXPECT_EQ(arc->SetInterval(Interval(0, 90)), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSurfOfExtrusion(arc.Get(), Point3(0, 0, 1), out), 0);
    return out;
}

// The segment stands parallel to the axis at distance 2, so turning it gives the default cylinder
// over heights 0 to 4, built through the general class.
RkgCountedPtr<RkgSurface> SegmentRevolution() {
    RkgCountedPtr<RkgCurve> segment;
    EXPECT_EQ(MakeLineSegment(Point3(2, 0, 0), Point3(2, 0, 4), 3, segment), 0);
    return RkgCountedPtr<RkgSurface>(new RkgSurfOfRevolution(RkgAxis2Placement(), segment.Get()));
}

// A bicubic rational patch over [0, 1] x [0, 2] with an interior u knot.
RkgCountedPtr<RkgSurface> RationalPatch() {
    RkgArray<Point3> net;
    RkgArray<double> weights;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.Append(Point3(i, j, std::sin(i * 1.3 + j * 0.7)));
            // The weights cycle through 1, 1.25 and 1.5, so they are positive and unequal: the
            // patch is truly rational and its derivatives need the quotient rule.
            weights.Append(1.0 + 0.25 * ((i + 2 * j) % 3));
        }
    }
    // In u the multiplicities 4 + 1 + 4 = 9 match 5 control points of degree 3 (5 + 3 + 1); in v 4
    // + 4 = 8 match 4 control points. The single knot at 0.4 joins two u spans.
    const double uk[] = {0, 0.4, 1};
    const std::uint32_t um[] = {4, 1, 4};
    const double vk[] = {0, 2};
    const std::uint32_t vm[] = {4, 4};
    RkgArray<double> uKnots(3, uk);
    RkgArray<double> vKnots(2, vk);
    RkgArray<std::uint32_t> uMults(3, um);
    RkgArray<std::uint32_t> vMults(2, vm);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(net, &weights, uKnots, vKnots, uMults, vMults, 3, 3, 0, 0, out), 0);
    return out;
}

// A circular arc swept along a parabola through its start.
RkgCountedPtr<RkgSurface> ArcTimesParabola() {
    RkgCountedPtr<RkgCurve> arc;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, arc), 0);
    EXPECT_EQ(arc->SetInterval(Interval(0, 120)), 0);
    RkgAxis2Placement upright;
    // The parabola's placement has its origin at (2, 0, 0), where the arc starts at angle 0; the
    // same point is passed to the maker as the one both curves share.
    EXPECT_EQ(upright.Initialize(Point3(2, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgCurve> parabola(new RkgParabola(upright, 0.5));
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeFromCurvesSurface(Point3(2, 0, 0), arc.Get(), parabola.Get(), out), 0);
    return out;
}

// Radius 1 about the arc of radius 5 over [0, 120], angle 0 outwards: a
// part of the torus R 5, r 1.
RkgCountedPtr<RkgSurface> BentPipe() {
    RkgCountedPtr<RkgCurve> centre;
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 5.0, centre), 0);
    EXPECT_EQ(centre->SetInterval(Interval(0, 120)), 0);
    RkgCountedPtr<RkgCurve> outer;
    // This circle runs 1 outside the centre arc and is cut to the same angles, so it marks where
    // the pipe's angle 0 lies all along the bend.
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), 6.0, outer), 0);
    EXPECT_EQ(outer->SetInterval(Interval(0, 120)), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePipeSurface(centre.Get(), outer.Get(), 1.0, out), 0);
    return out;
}

// Radius 1 between the planes z = 0 and x = 0 about the spine x = z = 1.
RkgCountedPtr<RkgSurface> CornerBlend() {
    // The spine is 1 away from both planes, which is the radius asked for, so the rolling circle
    // touches the floor and the wall along their whole length.
    RkgCountedPtr<RkgCurve> spine;
    EXPECT_EQ(MakeLineSegment(Point3(1, 0, 1), Point3(1, 4, 1), 3, spine), 0);
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> floor = Plane();
    RkgCountedPtr<RkgSurface> wall = Plane(upright);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 1.0, 1.0, out), 0);
    return out;
}

// About the spine x = z = 1 from the floor to a wall drawn away as y grows.
RkgCountedPtr<RkgSurface> WideningBlend01() {
    RkgCountedPtr<RkgCurve> spine;
    RkgCountedPtr<RkgCurve> origin;
    RkgCountedPtr<RkgCurve> tangent;
    EXPECT_EQ(MakeLineSegment(Point3(1, 0, 1), Point3(1, 4, 1), 3, spine), 0);
    EXPECT_EQ(MakeLineSegment(Point3(1, 0, 0), Point3(1, 4, 0), 3, origin), 0);
    // The end curve starts 1 from the spine at y = 0 and is 2 from it at y = 4, while the origin
    // curve stays 1 below. The section therefore changes along the spine.
    EXPECT_EQ(MakeLineSegment(Point3(0, 0, 1), Point3(-1, 4, 1), 3, tangent), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBlend01Surface(spine.Get(), origin.Get(), tangent.Get(), out), 0);
    return out;
}

// One row of the shared table. The callable gives a new surface at every call, which is what lets
// the tests modify what they get.
struct SurfaceKind {
    const char* name;
    std::function<RkgCountedPtr<RkgSurface>()> make;
    std::uint32_t type;
    // The part of the parameter plane where samples are taken. It need not be the whole domain:
    // unbounded directions get a small range, and singular points are left out.
    Box2 samples;
};

std::vector<SurfaceKind> Kinds() {
    // The callables capture this frame by value because they are called after this function has
    // returned; a reference would dangle.
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    // The boxes keep clear of places where a derivative vanishes: the cone stops at v = 15 before
    // its apex at 20, and the sphere at 80 degrees before its poles. The pipe's box stays 10
    // degrees inside the ends of its arc.
    return {
        {"plane", [tilted] { return Plane(tilted); }, RkgTypePlane, Box2(Point2(-3, -2), Point2(4, 5))},
        {"cylinder", [tilted] { return Cylinder(tilted); }, RkgTypeCylinder, Box2(Point2(0, -3), Point2(360, 4))},
        {"cone", [tilted] { return Cone(tilted); }, RkgTypeCone, Box2(Point2(0, -3), Point2(360, 15))},
        {"sphere", [tilted] { return Sphere(tilted); }, RkgTypeSphere, Box2(Point2(0, -80), Point2(360, 80))},
        {"torus", [tilted] { return Torus(tilted); }, RkgTypeTorus, Box2(Point2(0, 0), Point2(360, 360))},
        {"extrusion", [] { return QuarterCircleExtrusion(); }, RkgTypeSurfOfExtrusion,
         Box2(Point2(0, -1), Point2(90, 3))},
        {"revolution", [] { return SegmentRevolution(); }, RkgTypeSurfOfRevolution,
         Box2(Point2(0, 0), Point2(360, 4))},
        {"nurbs", [] { return RationalPatch(); }, RkgTypeBSplineSurface, Box2(Point2(0, 0), Point2(1, 2))},
        {"from curves", [] { return ArcTimesParabola(); }, RkgTypeFromCurvesSurface,
         Box2(Point2(0, -1), Point2(120, 1.5))},
        {"pipe", [] { return BentPipe(); }, RkgTypePipeSurface, Box2(Point2(0, 10), Point2(360, 110))},
        {"blend", [] { return CornerBlend(); }, RkgTypeBlendSurface, Box2(Point2(0, 0), Point2(4, 1))},
        {"blend01", [] { return WideningBlend01(); }, RkgTypeBlend01Surface, Box2(Point2(0, 0), Point2(4, 1))},
    };
}

// Twenty-five points strictly inside the box, with v running against u. The uneven fractions also
// miss the rational patch's inner knot at u = 0.4, so differences taken about a sample do not
// straddle it.
std::vector<Point2> SampleParameters(const Box2& box) {
    std::vector<Point2> uvs;
    const double fractions[] = {0.013, 0.27, 0.51, 0.74, 0.93};
    for (double fu : fractions) {
        for (double fv : fractions) {
            uvs.push_back(Box2PointAt(box, fu, 1.0 - fv));
        }
    }
    return uvs;
}

}  // namespace

// ---------------------------------------------------------------------------
// Closed forms

TEST(RkgPlane, MakePlaneEvaluatesInItsPlacement) {
    RkgAxis2Placement frame;
    // The two directions given are the x and y axes here, so the normal follows as (0, 1, 0) x (0,
    // 0, 1) = (1, 0, 0), which is checked below.
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
    RkgCountedPtr<RkgSurface> plane = Plane(frame);
    EXPECT_EQ(plane->GetType(), RkgTypePlane);
    // Two steps along the x axis and five along the y axis from the origin (1, 2, 3): y becomes 2
    // + 2 = 4 and z becomes 3 + 5 = 8.
    EXPECT_TRUE(Near(At(*plane, 2, 5), Point3(1, 4, 8), 1e-15));
    const RkgAxis2Placement* placement = static_cast<RkgPlane*>(plane.Get())->GetPlacement();
    ASSERT_NE(placement, nullptr);
    EXPECT_TRUE(Near(placement->GetOrigin(), Point3(1, 2, 3), 0.0));
    EXPECT_TRUE(Near(placement->GetZDirection(), Point3(1, 0, 0), 1e-15));
    Point2 uv;
    // The point lies 6 off the plane along its normal, so the projection drops that part and gives
    // back the parameters (2, 5).
    ASSERT_EQ(plane->ProjectPoint(Point3(7, 4, 8), uv, 1), 0);
    EXPECT_NEAR(uv.x, 2.0, 1e-15);
    EXPECT_NEAR(uv.y, 5.0, 1e-15);
    const Box2 domain = plane->GetDomain();
    // An unbounded plane still reports finite numbers, -12345 and 12345, as the ends of its
    // domain.
    EXPECT_EQ(domain.min.x, -12345.0);
    EXPECT_EQ(domain.max.y, 12345.0);

    RkgCountedPtr<RkgSurface> world = Plane();
    EXPECT_TRUE(Near(At(*world, 3, -4), Point3(3, -4, 0), 0.0));
    ASSERT_NE(world->GetPlacement(), nullptr);
    // The overload with a raw pointer hands out an object whose reference count is 0, so no
    // counted pointer owns it and the test has to delete it itself.
    RkgSurface* raw = nullptr;
    ASSERT_EQ(MakePlane(frame, raw), 0);
    EXPECT_EQ(raw->GetReferenceCount(), 0u);
    delete raw;
}

TEST(RkgCylinder, EvaluatesAnglesInDegreesAndHeightsInLengths) {
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    Point3 grid[9];
    // An order of 2 fills nine vectors, at index 3 * (u order) + (v order): 0 is the point, 1 the
    // v derivative, 3 the u derivative, 4 the mixed one and 6 the second one in u.
    ASSERT_EQ(cylinder->Evaluate(Point2(90, 5), 2, nullptr, 0, grid), 0);
    EXPECT_TRUE(Near(grid[0], Point3(0, 2, 5), 1e-15));
    // Angles are in degrees, so a derivative in u carries a factor pi / 180: 2 * 0.0174533 =
    // 0.0349066. The second derivative carries it twice, 2 * 0.000304617 = 0.000609235, and points
    // to the axis.
    EXPECT_TRUE(Near(grid[3], Point3(-0.0349065850398866, 0, 0), 1e-16));
    EXPECT_TRUE(Near(grid[1], Point3(0, 0, 1), 0.0));
    EXPECT_TRUE(Near(grid[6], Point3(0, -6.092348395734171e-4, 0), 1e-18));
    EXPECT_TRUE(Near(grid[4], Point3(0, 0, 0), 0.0));
    EXPECT_TRUE(Near(NormalAt(*cylinder, 90, 5), Point3(0, 1, 0), 1e-15));
    // A cylinder also answers to the type of a surface of revolution, and the cast below relies on
    // that class relation to reach its profile line.
    EXPECT_TRUE(cylinder->IsOfType(RkgTypeSurfOfRevolution));
    const RkgCurve* profile = static_cast<RkgSurfOfRevolution*>(cylinder.Get())->GetProfileCurve();
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->GetType(), RkgTypeLine);
}

TEST(RkgCone, WidensWithItsSemiAngleAndKnowsItsApex) {
    RkgCountedPtr<RkgSurface> cone = Cone();
    // The radius at height 10 is 10 - 0.5 * 10 = 5, which shows that v measures height along the
    // axis and not length along the slanted side.
    EXPECT_TRUE(Near(At(*cone, 0, 10), Point3(5, 0, 10), 1e-13));
    double v = 0.0;
    std::uint8_t flag = 0;
    // The apex is where 10 - 0.5 * v reaches 0, at v = 20; the flag becomes 1.
    ASSERT_EQ(static_cast<RkgCone*>(cone.Get())->GetApexParameter(v, flag), 0);
    EXPECT_EQ(flag, 1);
    EXPECT_NEAR(v, 20.0, 1e-12);
    bool constantV = false;
    bool singular = false;
    // At the apex a whole line of constant v falls onto one point, which the first flag reports in
    // addition to the singularity itself. Away from it, at v = 5, the same query must say no.
    ASSERT_EQ(cone->TestSingularity(Point2(40, 20), nullptr, &constantV, &singular), 0);
    EXPECT_TRUE(constantV);
    EXPECT_TRUE(singular);
    ASSERT_EQ(cone->TestSingularity(Point2(40, 5), nullptr, &constantV, &singular), 0);
    EXPECT_FALSE(singular);
    double radius = 0.0;
    double angle = 0.0;
    ASSERT_EQ(static_cast<RkgCone*>(cone.Get())->GetDefinition(radius, angle), 0);
    // The angle is passed in degrees and answered in radians, so a caller who feeds it back to the
    // maker has to convert it.
    EXPECT_NEAR(angle, -26.56505117707799 * kPi / 180.0, 1e-15);
    RkgCountedPtr<RkgSurface> straight;
    ASSERT_EQ(MakeCone(RkgAxis2Placement(), 1.0, 0.0, straight), 0);
    // A half angle of 0 gives sides that do not meet, so there is no apex, and the status says so
    // rather than leaving it to the value of v.
    EXPECT_EQ(static_cast<RkgCone*>(straight.Get())->GetApexParameter(v, flag), RkgStatusUndefined);
}

TEST(RkgSphere, PolesAreSingularWithTheOutwardLimitNormal) {
    RkgCountedPtr<RkgSurface> sphere = Sphere();
    EXPECT_TRUE(Near(At(*sphere, 0, 0), Point3(3, 0, 0), 1e-15));
    EXPECT_TRUE(Near(At(*sphere, 90, 0), Point3(0, 3, 0), 1e-15));
    // At v = 90 the angle u no longer matters; 37 is an arbitrary value that must still give the
    // pole.
    EXPECT_TRUE(Near(At(*sphere, 37, 90), Point3(0, 0, 3), 1e-15));
    // The u derivative vanishes at a pole, so the cross product of the derivatives gives no
    // direction there; the normal has to come from the limit, which points outwards.
    EXPECT_TRUE(Near(NormalAt(*sphere, 37, 90), Point3(0, 0, 1), 1e-15));
    EXPECT_TRUE(Near(NormalAt(*sphere, 37, -90), Point3(0, 0, -1), 1e-15));
    bool constantV = false;
    bool singular = false;
    ASSERT_EQ(sphere->TestSingularity(Point2(37, 90), nullptr, &constantV, &singular), 0);
    EXPECT_TRUE(constantV);
    EXPECT_TRUE(singular);
    // A second name for the singularity query, asked at an ordinary point.
    ASSERT_EQ(sphere->IsPointDegenerate(Point2(37, 10), nullptr, &constantV, &singular), 0);
    EXPECT_FALSE(singular);
    // The argument selects the direction, 1 for u and 0 for v: the longitude repeats, the latitude
    // does not.
    EXPECT_TRUE(sphere->IsPeriodic(1));
    EXPECT_FALSE(sphere->IsPeriodic(0));
    EXPECT_TRUE(sphere->IsClosed(1));
}

TEST(RkgTorus, OuterAndInnerEquatorsAndTheTop) {
    RkgCountedPtr<RkgSurface> torus = Torus();
    // With radii 5 and 1 the equator lies at 5 + 1 = 6 outside and 5 - 1 = 4 inside. On the inner
    // one the outward normal of the tube points to the axis, hence (-1, 0, 0).
    const struct {
        double u, v;
        Point3 point, normal;
    } cases[] = {
        {0, 0, Point3(6, 0, 0), Point3(1, 0, 0)},
        {0, 180, Point3(4, 0, 0), Point3(-1, 0, 0)},
        {90, 90, Point3(0, 5, 1), Point3(0, 0, 1)},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Near(At(*torus, c.u, c.v), c.point, 1e-14)) << c.u << "," << c.v;
        EXPECT_TRUE(Near(NormalAt(*torus, c.u, c.v), c.normal, 1e-15)) << c.u << "," << c.v;
    }
    EXPECT_TRUE(static_cast<RkgTorus*>(torus.Get())->IsOnInnerPart(Point2(0, 180)));
    EXPECT_FALSE(static_cast<RkgTorus*>(torus.Get())->IsOnInnerPart(Point2(0, 10)));
}

TEST(RkgSweptSurfaces, MatchTheirClosedForms) {
    RkgCountedPtr<RkgSurface> extrusion = QuarterCircleExtrusion();
    RkgCountedPtr<RkgSurface> revolution = SegmentRevolution();
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    // Angles and heights stay inside the quarter arc and the 4-unit segment, where the three
    // surfaces all describe the radius-2 cylinder.
    for (double u : {0.0, 17.0, 45.0, 90.0}) {
        for (double v : {0.0, 1.5, 4.0}) {
            const double a = u * kPi / 180.0;
            EXPECT_TRUE(Near(At(*extrusion, u, v), Point3(2 * std::cos(a), 2 * std::sin(a), v), 1e-14));
            // The general revolution is measured against the cylinder class, so points and normals
            // must agree in parametrization and orientation as well as in shape.
            EXPECT_TRUE(Near(At(*revolution, u, v), At(*cylinder, u, v), 1e-14));
            EXPECT_TRUE(Near(NormalAt(*revolution, u, v), NormalAt(*cylinder, u, v), 1e-14));
        }
    }
    EXPECT_TRUE(revolution->IsOfType(RkgTypeSurfOfRevolution));
    EXPECT_TRUE(revolution->IsOfType(RkgTypeParamSurface));
}

// ---------------------------------------------------------------------------
// Every kind

TEST(RkgSurfaceKinds, DerivativeGridsMatchFiniteDifferences) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        // The step is a fixed part of the sample range, so degrees and lengths are treated alike:
        // 0.0036 for a range of 360 degrees, 0.00001 for a range of 1.
        const double hu = 1e-5 * (kind.samples.max.x - kind.samples.min.x);
        const double hv = 1e-5 * (kind.samples.max.y - kind.samples.min.y);
        for (const Point2& uv : SampleParameters(kind.samples)) {
            // An order of 1 fills four vectors: the point, the v derivative at 1, the u derivative
            // at 2 and the mixed one at 3.
            Point3 first[4];
            ASSERT_EQ(surface->Evaluate(uv, 1, nullptr, 0, first), 0) << kind.name;
            // The allowance grows with both first derivatives, since the error of a difference
            // quotient grows with the size of what it measures.
            const double scale =
                1.0 + std::sqrt(Vector3Dot(first[2], first[2])) + std::sqrt(Vector3Dot(first[1], first[1]));
            rkgtest::ExpectGridMatchesDifferences(*surface, uv, hu, hv, 1e-6 * scale, false, kind.name);
        }
    }
}

TEST(RkgSurfaceKinds, AnswerTheirIdsAndBases) {
    const std::uint32_t others[] = {RkgTypeCurve, RkgTypeBSplineCurve, RkgTypePlane, RkgTypeSphere, RkgTypeTorus,
                                    RkgTypeCone, RkgTypeCylinder, RkgTypeSurfOfExtrusion};
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        EXPECT_EQ(surface->GetType(), kind.type) << kind.name;
        EXPECT_TRUE(surface->IsOfType(RkgTypeSurface)) << kind.name;
        // Every kind in the table but the B-spline also answers to the parametric surface type, on
        // which the casts to that class in other tests rely.
        EXPECT_EQ(surface->IsOfType(RkgTypeParamSurface), kind.type != RkgTypeBSplineSurface) << kind.name;
        // The cylinder and the cone count as surfaces of revolution; the sphere and the torus do
        // not, although their shapes could be made that way.
        const bool revolution =
            kind.type == RkgTypeSurfOfRevolution || kind.type == RkgTypeCylinder || kind.type == RkgTypeCone;
        EXPECT_EQ(surface->IsOfType(RkgTypeSurfOfRevolution), revolution) << kind.name;
        for (std::uint32_t other : others) {
            // A kind's own id is skipped, as it was checked above; the remaining ids must be
            // refused, including those of curves.
            if (other != kind.type) {
                EXPECT_FALSE(surface->IsOfType(other)) << kind.name << " " << other;
            }
        }
    }
}

TEST(RkgSurfaceKinds, ProjectingAnEvaluatedPointGivesItsParametersBack) {
    rkgtest::UnitRandom next(777);
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        std::vector<Point2> uvs = SampleParameters(kind.samples);
        // Random points from a seeded generator join the fixed pattern, and Box2PointAt keeps them
        // in the same sample box.
        for (int i = 0; i < 50; ++i) {
            uvs.push_back(Box2PointAt(kind.samples, next(), next()));
        }
        if (surface->IsPeriodic(1)) {
            // A point just before the seam, whose foot may come back on either side of it; the
            // differences below are reduced by whole periods for this reason.
            uvs.push_back(Point2(359.9999, Box2PointAt(kind.samples, 0.3, 0.3).y));
        }
        if (kind.type == RkgTypeSphere) {
            // A thousandth of a degree from each pole, where circles of latitude are tiny and a
            // small error in the point means a large one in the angle.
            uvs.push_back(Point2(123.0, 89.999));
            uvs.push_back(Point2(10.0, -89.999));
        }
        for (const Point2& uv : uvs) {
            RkgArray<SurfaceProjectionResult> feet;
            ASSERT_EQ(surface->ProjectPoint(At(*surface, uv.x, uv.y), 0, nullptr, nullptr, 0, feet), 0) << kind.name;
            ASSERT_EQ(feet.size, 1u) << kind.name;
            const Point2 found = feet.data[0].uv;
            double du = found.x - uv.x;
            double dv = found.y - uv.y;
            if (surface->IsPeriodic(1)) {
                // Takes out whole turns: a foot at 0 for a sample at 360 differs by -360, which
                // rounds to -1 period and leaves 0. A difference that is no whole period stays and
                // fails.
                du -= surface->GetPeriod(1) * std::round(du / surface->GetPeriod(1));
            }
            if (surface->IsPeriodic(0)) {
                dv -= surface->GetPeriod(0) * std::round(dv / surface->GetPeriod(0));
            }
            // Allows a relative error beside the absolute one, since parameters run from below 1
            // on a patch to 360 on an angle.
            EXPECT_NEAR(du, 0.0, 1e-9 * (1.0 + std::fabs(uv.x))) << kind.name << " " << uv.x << "," << uv.y;
            EXPECT_NEAR(dv, 0.0, 1e-9 * (1.0 + std::fabs(uv.y))) << kind.name << " " << uv.x << "," << uv.y;
        }
    }
}

TEST(RkgSurfaceKinds, ProjectionOffTheSurfaceAnswersEveryFootInOrder) {
    RkgArray<SurfaceProjectionResult> feet;
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    // The point stands 5 from the axis of a radius-2 cylinder, so the nearest foot is 3 away at
    // its own height. The opposite side, 7 away, is not answered because 0 asks for the nearest
    // alone.
    ASSERT_EQ(cylinder->ProjectPoint(Point3(5, 0, 1), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].uv.x, 0.0, 1e-12);
    EXPECT_NEAR(feet.data[0].uv.y, 1.0, 1e-12);
    EXPECT_NEAR(feet.data[0].distance, 3.0, 1e-14);

    RkgCountedPtr<RkgSurface> torus = Torus();
    // From (10, 0, 0) the x axis meets the torus at 6, 4, -4 and -6, where its normal is along the
    // axis; these are the four feet, at distances 4, 6, 14 and 16.
    ASSERT_EQ(torus->ProjectPointAll(Point3(10, 0, 0), 1, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 4u);
    const struct {
        double u, v, distance;
    } expected[] = {{0, 0, 4}, {0, 180, 6}, {180, 180, 14}, {180, 0, 16}};
    // Compared place by place, so the feet must come in order of rising distance and not just be
    // present.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(feet.data[k].uv.x, expected[k].u, 1e-12) << k;
        EXPECT_NEAR(feet.data[k].uv.y, expected[k].v, 1e-12) << k;
        EXPECT_NEAR(feet.data[k].distance, expected[k].distance, 1e-13) << k;
    }
    // Shows the places of the record: 0 is the foot, 6 the unit normal there and 7 the vector from
    // the foot to the projected point, (10, 0, 0) - (6, 0, 0).
    EXPECT_TRUE(Near(feet.data[0].vectors[0], Point3(6, 0, 0), 1e-14));
    EXPECT_TRUE(Near(feet.data[0].vectors[6], Point3(1, 0, 0), 1e-15));
    EXPECT_TRUE(Near(feet.data[0].vectors[7], Point3(4, 0, 0), 1e-14));

    // The sphere's centre has every point as a foot: the smallest parameters come first.
    RkgCountedPtr<RkgSurface> sphere = Sphere();
    ASSERT_EQ(sphere->ProjectPoint(Point3(0, 0, 0), 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_EQ(feet.data[0].uv.x, 0.0);
    EXPECT_EQ(feet.data[0].uv.y, 0.0);
}

TEST(RkgBSplineSurface, PointOffThePatchProjectsAlongTheNormal) {
    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    const Point2 uv(0.37, 1.21);
    Point3 normal;
    ASSERT_EQ(patch->EvaluateNormal(uv, nullptr, 0, normal), 0);
    // Lifting a known point by 0.1 along its unit normal keeps it as the foot, so the search has a
    // known answer in both parameters and distance.
    const Point3 off = Vector3Add(At(*patch, uv.x, uv.y), Vector3Scale(normal, 0.1));
    RkgArray<SurfaceProjectionResult> feet;
    ASSERT_EQ(patch->ProjectPoint(off, 0, nullptr, nullptr, 0, feet), 0);
    ASSERT_EQ(feet.size, 1u);
    EXPECT_NEAR(feet.data[0].uv.x, uv.x, 1e-9);
    EXPECT_NEAR(feet.data[0].uv.y, uv.y, 1e-9);
    EXPECT_NEAR(feet.data[0].distance, 0.1, 1e-12);
    EXPECT_TRUE(Near(feet.data[0].vectors[7], Vector3Scale(normal, 0.1), 1e-12));

    // A distance value of 0 keeps only feet within the tolerance; none lifts the limit.
    const double tolerance = 1e-6;
    const double zero = 0.0;
    // The point is 0.1 away, more than 0 plus the 1e-6 of tolerance, so the list is empty while
    // the status still reports success.
    ASSERT_EQ(patch->InvertPoint(off, &tolerance, &zero, feet), 0);
    EXPECT_EQ(feet.size, 0u);
    ASSERT_EQ(patch->InvertPoint(off, &tolerance, nullptr, feet), 0);
    EXPECT_EQ(feet.size, 1u);
}

TEST(RkgSurfaceKinds, TransformsCommuteWithEvaluation) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    for (const SurfaceKind& kind : Kinds()) {
        // The scales are taken from the shared support list, and every kind goes through each of
        // them with a fresh surface and clone.
        for (const Point3& scale : rkgtest::kScales) {
            RkgCountedPtr<RkgSurface> surface = kind.make();
            RkgCountedPtr<RkgSurface> moved;
            ASSERT_EQ(surface->Clone(moved), 0);
            ASSERT_EQ(moved->Transform(frame, &scale), 0) << kind.name;
            // A scale can also stretch length parameters, so the copy is mapped back onto the old
            // domain first; without this, equal parameters would name different points.
            ASSERT_EQ(moved->SetParameterDomain(surface->GetDomain()), 0) << kind.name;
            for (const Point2& uv : SampleParameters(kind.samples)) {
                // The expected point is found by evaluating first and mapping afterwards, the
                // opposite order to the moved surface.
                const Point3 expected = rkgtest::MapPoint(frame, scale, At(*surface, uv.x, uv.y));
                EXPECT_TRUE(Near(At(*moved, uv.x, uv.y), expected, 1e-11 * rkgtest::Size(expected)))
                    << kind.name << " scale " << scale.x << "," << scale.y << "," << scale.z;
            }
        }
    }
}

TEST(RkgSurfaceKinds, UniformScaleFoldsIntoLengthParameters) {
    const Point3 scale(2.5, 2.5, 2.5);
    const struct {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        // Holds 1 for a direction whose parameter is a length and takes up the scale, and 0 for an
        // angle, which does not change with size.
        Point2 directions;
    } cases[] = {
        {"plane", Plane(), Point2(1, 1)}, {"cylinder", Cylinder(), Point2(0, 1)}, {"cone", Cone(), Point2(0, 1)},
        {"sphere", Sphere(), Point2(0, 0)}, {"torus", Torus(), Point2(0, 0)},
    };
    for (const auto& c : cases) {
        const Box2 before = c.surface->GetDomain();
        // Transforms the surface of the row itself, which is why its domain is read before; each
        // row is used once.
        ASSERT_EQ(c.surface->Transform(RkgAxis2Placement(), &scale), 0);
        const Point2 directions = static_cast<RkgParamSurface*>(c.surface.Get())->GetScaledDirections();
        EXPECT_DOUBLE_EQ(directions.x, c.directions.x) << c.name;
        EXPECT_DOUBLE_EQ(directions.y, c.directions.y) << c.name;
        const Box2 after = c.surface->GetDomain();
        // A direction marked as scaled must have its bound multiplied by 2.5, while an angle's
        // upper bound stays as it was.
        EXPECT_DOUBLE_EQ(after.max.y, c.directions.y != 0 ? before.max.y * 2.5 : before.max.y) << c.name;
    }
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    ASSERT_EQ(cylinder->Transform(RkgAxis2Placement(), &scale), 0);
    EXPECT_DOUBLE_EQ(static_cast<RkgCylinder*>(cylinder.Get())->GetRadius(), 5.0);
    // After scaling, v is a length in the enlarged model: v = 10 gives height 10 and not 25, while
    // the radius has become 2 * 2.5 = 5.
    EXPECT_TRUE(Near(At(*cylinder, 90, 10), Point3(0, 5, 10), 1e-14));
}

TEST(RkgSurfaceKinds, DirectionBytesAndBoundedDirectionsOfEveryKind) {
    // Scaling the model scales a length parameter's values, never an angle's
    // or a knot's; the loops of a face bound every direction but a periodic one.
    const struct {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        std::uint8_t scaledU, scaledV;
        bool boundedU, boundedV;
    } cases[] = {
        {"plane", Plane(), 1, 1, true, true},       {"cylinder", Cylinder(), 0, 1, false, true},
        {"cone", Cone(), 0, 1, false, true},        {"sphere", Sphere(), 0, 0, false, true},
        {"torus", Torus(), 0, 0, false, false},     {"nurbs", RationalPatch(), 0, 0, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Started at 7, which no kind answers, so a direction that is not written is noticed.
        std::uint8_t u = 7;
        std::uint8_t v = 7;
        c.surface->GetScaledDirections(u, v);
        EXPECT_EQ(u, c.scaledU);
        EXPECT_EQ(v, c.scaledV);
        // Started as the opposite of what is expected, because a boolean has no third value that
        // would reveal an output left unwritten.
        bool boundedU = !c.boundedU;
        bool boundedV = !c.boundedV;
        c.surface->GetDomainDirectionFlags(boundedU, boundedV);
        EXPECT_EQ(boundedU, c.boundedU);
        EXPECT_EQ(boundedV, c.boundedV);
    }
    // Swapped parameters swap the bytes.
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    // The cylinder's length direction is v; after the swap it is u, so the pair 0, 1 has to turn
    // into 1, 0.
    ASSERT_EQ(cylinder->SwapUV(), 0);
    std::uint8_t u = 0;
    std::uint8_t v = 0;
    cylinder->GetScaledDirections(u, v);
    EXPECT_EQ(u, 1u);
    EXPECT_EQ(v, 0u);
}

TEST(RkgSurfaceKinds, ReverseAndSwapFlipTheNormal) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const Box2 domain = surface->GetDomain();
        const Point2 uv = Box2PointAt(kind.samples, 0.31, 0.62);
        const Point3 p = At(*surface, uv.x, uv.y);
        const Point3 n = NormalAt(*surface, uv.x, uv.y);
        for (std::uint8_t direction : {std::uint8_t(1), std::uint8_t(0)}) {
            RkgCountedPtr<RkgSurface> reversed;
            ASSERT_EQ(surface->Clone(reversed), 0);
            ASSERT_EQ(reversed->Reverse(direction), 0);
            // Reversing keeps the domain and runs through it backwards, so a parameter moves to
            // min + max - u: on [0, 1] the value 0.31 is found again at 0.69.
            const Point2 back = direction != 0 ? Point2(domain.min.x + domain.max.x - uv.x, uv.y)
                                               : Point2(uv.x, domain.min.y + domain.max.y - uv.y);
            EXPECT_TRUE(Near(At(*reversed, back.x, back.y), p, 1e-11 * rkgtest::Size(p))) << kind.name;
            // One of the two tangents now points the other way, so their cross product, and with
            // it the normal, changes sign in whichever direction was reversed.
            EXPECT_TRUE(Near(NormalAt(*reversed, back.x, back.y), Vector3Negate(n), 1e-12)) << kind.name;
        }
        RkgCountedPtr<RkgSurface> swapped;
        ASSERT_EQ(surface->Clone(swapped), 0);
        ASSERT_EQ(swapped->SwapUV(), 0);
        EXPECT_TRUE(swapped->IsUVSwapped()) << kind.name;
        const Box2 swappedDomain = swapped->GetDomain();
        EXPECT_EQ(swappedDomain.min.x, domain.min.y) << kind.name;
        EXPECT_TRUE(Near(At(*swapped, uv.y, uv.x), p, 1e-13 * rkgtest::Size(p))) << kind.name;
        EXPECT_TRUE(Near(NormalAt(*swapped, uv.y, uv.x), Vector3Negate(n), 1e-12)) << kind.name;
        Point3 grid[4];
        Point3 original[4];
        // In the swapped grid the u derivative sits at index 2 and must equal the old v derivative
        // at index 1; a swap of the arguments without one of the derivatives fails here.
        ASSERT_EQ(swapped->Evaluate(Point2(uv.y, uv.x), 1, nullptr, 0, grid), 0);
        ASSERT_EQ(surface->Evaluate(uv, 1, nullptr, 0, original), 0);
        EXPECT_TRUE(Near(grid[2], original[1], 1e-12 * rkgtest::Size(original[1]))) << kind.name;
        // A second swap undoes the first, so the flag is a toggle and not a mark that a swap once
        // happened.
        ASSERT_EQ(swapped->SwapUV(), 0);
        EXPECT_FALSE(swapped->IsUVSwapped());
    }
}

TEST(RkgSurfaceKinds, ClonesAreIndependent) {
    RkgAxis2Placement shift;
    // A frame with the world's own axes and its origin at height 7, so the copy moves straight up
    // and nothing turns.
    shift.SetFrame(Point3(0, 0, 7), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const Point2 uv = Box2PointAt(kind.samples, 0.4, 0.6);
        const Point3 before = At(*surface, uv.x, uv.y);
        RkgCountedPtr<RkgSurface> copy;
        ASSERT_EQ(surface->Clone(copy), 0);
        ASSERT_EQ(copy->Transform(shift, nullptr), 0);
        // Exact equality for the source: had it shared a curve or placement with the copy, it
        // would have moved by 7 too.
        EXPECT_TRUE(Near(At(*surface, uv.x, uv.y), before, 0.0)) << kind.name;
        EXPECT_TRUE(Near(At(*copy, uv.x, uv.y), Vector3Add(before, Point3(0, 0, 7)), 1e-13)) << kind.name;
    }
}

TEST(RkgSurfOfExtrusion, TransformSparesABaseCurveOthersHold) {
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, arc), 0);
    RkgCountedPtr<RkgSurface> extrusion;
    // The test keeps its own pointer to the arc after passing it in, so the base curve has a
    // holder beside the extrusion.
    ASSERT_EQ(MakeSurfOfExtrusion(arc.Get(), Point3(0, 0, 1), extrusion), 0);
    const Point3 scale(2.5, 2.5, 2.5);
    ASSERT_EQ(extrusion->Transform(RkgAxis2Placement(), &scale), 0);
    // The arc must keep radius 2 although the extrusion built on it now has 5; scaling the shared
    // curve in place would change it for every other holder.
    EXPECT_DOUBLE_EQ(static_cast<RkgCircle*>(arc.Get())->GetRadius(), 2.0);
    EXPECT_TRUE(Near(At(*extrusion, 0, 2.5), Point3(5, 0, 2.5), 1e-14));
}

TEST(RkgSurfaceKinds, BoxesHoldTheSurface) {
    RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    Box3 box;
    // A quarter turn of the radius-2 cylinder over one unit of height fills exactly 2 x 2 x 1.
    // This case shows that the box is tight, which the loop below cannot.
    ASSERT_EQ(cylinder->ComputeBoundingBox(Box2(Point2(0, 0), Point2(90, 1)), box), 0);
    EXPECT_TRUE(Near(box.min, Point3(0, 0, 0), 1e-15));
    EXPECT_TRUE(Near(box.max, Point3(2, 2, 1), 1e-15));
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        ASSERT_EQ(surface->ComputeBoundingBox(kind.samples, box), 0) << kind.name;
        // 41 by 26 evenly spaced points including the borders must lie inside the box. Kinds with
        // curved sides may bulge between their corners, so corner points alone would say little.
        for (int i = 0; i <= 40; ++i) {
            for (int j = 0; j <= 25; ++j) {
                const Point3 p = At(*surface, kind.samples.min.x + (kind.samples.max.x - kind.samples.min.x) * i / 40.0,
                                    kind.samples.min.y + (kind.samples.max.y - kind.samples.min.y) * j / 25.0);
                // Leaves room for rounding in proportion to the size of the point and for no more;
                // a box that misses a bulge still fails.
                const double tol = 1e-12 * rkgtest::Size(p);
                EXPECT_TRUE(p.x >= box.min.x - tol && p.x <= box.max.x + tol && p.y >= box.min.y - tol &&
                            p.y <= box.max.y + tol && p.z >= box.min.z - tol && p.z <= box.max.z + tol)
                    << kind.name;
            }
        }
    }
}

TEST(RkgSurfaceKinds, DomainsRestrictAndMap) {
    RkgCountedPtr<RkgSurface> sphere = Sphere();
    const Point3 p = At(*sphere, 30, 20);
    // The new range starts at -90, below the original start at 0. That is accepted on the periodic
    // direction as long as it spans no more than one turn, here 270 degrees.
    ASSERT_EQ(sphere->SetDomain(Box2(Point2(-90, -45), Point2(180, 45))), 0);
    EXPECT_TRUE(Near(At(*sphere, 30, 20), p, 0.0));
    // Four hundred degrees is more than a full turn, and the next line has its ends exchanged;
    // both get the same status.
    EXPECT_EQ(sphere->SetDomain(Box2(Point2(0, 0), Point2(400, 10))), RkgStatusEmptyInterval);
    EXPECT_EQ(sphere->SetUVDomain(Box2(Point2(1, 0), Point2(-1, 10))), RkgStatusEmptyInterval);
    // The refused calls must leave the last good domain in place.
    EXPECT_EQ(sphere->GetDomain().min.x, -90.0);
    ASSERT_EQ(sphere->NormalizeDomain(), 0);
    // A quarter of the way from -90 to 180 is -90 + 67.5 = -22.5, the same angle as 337.5, and
    // half of -45 to 45 is 0. A fresh sphere gives the reference.
    EXPECT_TRUE(Near(At(*sphere, 0.25, 0.5), At(*Sphere(), 337.5, 0), 1e-14));

    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    const Point3 q = At(*patch, 0.5, 1.0);
    ASSERT_EQ(patch->SetDomain(Box2(Point2(0.2, 0.5), Point2(0.9, 1.5))), 0);
    EXPECT_TRUE(Near(At(*patch, 0.5, 1.0), q, 0.0));
    // Without a period the range must lie inside the knots: 1.9 is beyond the end at 1, so it is
    // refused.
    EXPECT_EQ(patch->SetDomain(Box2(Point2(0.2, 0.5), Point2(1.9, 1.5))), RkgStatusEmptyInterval);
    ASSERT_EQ(patch->SetParameterDomain(Box2(Point2(0, 0), Point2(7, 1))), 0);
    // The u range 0.2 to 0.9 now runs from 0 to 7, so 3 stands for 0.2 + 0.7 * 3 / 7 = 0.5; v =
    // 0.5 stands for 0.5 + 1.0 * 0.5 = 1.0. That is the point taken before.
    EXPECT_TRUE(Near(At(*patch, 3, 0.5), q, 1e-14));
}

TEST(RkgBSplineSurface, DefinitionAndCounts) {
    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    auto* spline = static_cast<RkgBSplineSurface*>(patch.Get());
    EXPECT_EQ(spline->GetControlPointCount(1), 5u);
    EXPECT_EQ(spline->GetControlPointCount(0), 4u);
    RkgArray<Point3> net;
    RkgArray<double> weights;
    RkgArray<double> uk;
    RkgArray<double> vk;
    RkgArray<std::uint32_t> um;
    RkgArray<std::uint32_t> vm;
    std::uint32_t ud = 0;
    std::uint32_t vd = 0;
    // The last two outputs are not wanted and passed as null, while the degrees are; knots come
    // back as distinct values with multiplicities, so u has 3 and not 9.
    ASSERT_EQ(spline->GetDefinition(net, weights, uk, vk, um, vm, &ud, &vd, nullptr, nullptr), 0);
    EXPECT_EQ(net.size, 20u);
    EXPECT_EQ(weights.size, 20u);
    EXPECT_EQ(uk.size, 3u);
    EXPECT_EQ(um.data[1], 1u);
    EXPECT_EQ(ud, 3u);
    EXPECT_EQ(vd, 3u);
    // A bilinear patch through its four corners.
    const Point3 corners[] = {Point3(0, 0, 0), Point3(0, 1, 1), Point3(1, 0, 2), Point3(1, 1, 4)};
    RkgArray<Point3> bilinear(4, corners);
    const double k[] = {0, 1};
    const std::uint32_t m[] = {2, 2};
    RkgArray<double> knots(2, k);
    RkgArray<std::uint32_t> mults(2, m);
    RkgCountedPtr<RkgSurface> flat;
    ASSERT_EQ(MakeBSplineSurface(bilinear, nullptr, knots, knots, mults, mults, 1, 1, 0, 0, flat), 0);
    // The centre of a bilinear patch is the mean of its corners, so the height is (0 + 1 + 2 + 4)
    // / 4 = 1.75.
    EXPECT_TRUE(Near(At(*flat, 0.5, 0.5), Point3(0.5, 0.5, 1.75), 1e-15));
    // At u = 1, v = 0 the third control point comes back, which shows that v runs fastest in the
    // net.
    EXPECT_TRUE(Near(At(*flat, 1, 0), Point3(1, 0, 2), 0.0));
}

TEST(RkgSurfaceMakers, RefuseBadInputWithItsStatusAndANullOut) {
    const RkgAxis2Placement frame;
    // The output is given a valid surface before a refused call, so an empty pointer afterwards
    // shows that the maker cleared it.
    RkgCountedPtr<RkgSurface> out = Plane();
    EXPECT_EQ(MakeCylinder(frame, 0.0, out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
    out = Plane();
    EXPECT_EQ(MakeSphere(frame, 0.0, out), RkgStatusBadArgument);
    EXPECT_FALSE(out);
    EXPECT_EQ(MakeTorus(frame, 5.0, 0.0, out), RkgStatusBadArgument);
    EXPECT_EQ(MakeCone(frame, -1.0, 10.0, out), RkgStatusBadArgument);
    EXPECT_EQ(MakeCone(frame, 1.0, 90.0, out), RkgStatusBadArgument);
    // A radius of 0 is accepted when the cone opens, since it puts the apex at v = 0; a negative
    // radius or a half angle of 90 degrees is refused.
    EXPECT_EQ(MakeCone(frame, 0.0, 30.0, out), RkgStatusSuccess);
    EXPECT_EQ(MakeSurfOfExtrusion(nullptr, Point3(0, 0, 1), out), RkgStatusBadArgument);

    const Point3 corners[] = {Point3(0, 0, 0), Point3(0, 1, 1), Point3(1, 0, 2), Point3(1, 1, 4)};
    RkgArray<Point3> net(4, corners);
    const double k[] = {0, 1};
    const std::uint32_t m[] = {2, 2};
    // Multiplicities 2 + 3 make 5 knots where two control points of degree 1 need 4, so the spline
    // is inconsistent.
    const std::uint32_t bad[] = {2, 3};
    RkgArray<double> knots(2, k);
    RkgArray<std::uint32_t> mults(2, m);
    RkgArray<std::uint32_t> badMults(2, bad);
    out = Plane();
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, badMults, mults, 1, 1, 0, 0, out), RkgStatusBadBSpline);
    EXPECT_FALSE(out);
    // One negative weight is enough for a refusal, with the status of a bad spline and not that of
    // a bad argument.
    const double w[] = {1, 1, -1, 1};
    RkgArray<double> weights(4, w);
    EXPECT_EQ(MakeBSplineSurface(net, &weights, knots, knots, mults, mults, 1, 1, 0, 0, out), RkgStatusBadBSpline);

    RkgCountedPtr<RkgSurface> sphere = Sphere();
    Point3 p;
    // Checks both ends of the call: a parameter that is no number and a missing place for the
    // result.
    EXPECT_EQ(sphere->Evaluate(Point2(std::nan(""), 0), 0, nullptr, 0, &p), RkgStatusBadArgument);
    EXPECT_EQ(sphere->Evaluate(Point2(0, 0), 0, nullptr, 0, nullptr), RkgStatusBadArgument);
    EXPECT_EQ(sphere->SetDomain(Box2(Point2(1, 1), Point2(-1, -1))), RkgStatusEmptyInterval);
    // A single factor of 0 would flatten the sphere, so the scale is refused although the other
    // two are fine.
    const Point3 zero(0, 1, 1);
    EXPECT_EQ(sphere->Transform(frame, &zero), RkgStatusBadArgument);
    // After the refused domain and transform the sphere must still be the original one.
    EXPECT_TRUE(Near(At(*sphere, 0, 0), Point3(3, 0, 0), 1e-15));
}

TEST(RkgSurfaceKinds, AliasesAnswerAsTheirCanonicalOperation) {
    RkgCountedPtr<RkgSurface> torus = Torus();
    Point3 a[9];
    Point3 b[9];
    Point3 c[9];
    // The three names are asked for the same second-order grid, and all nine vectors must be equal
    // exactly.
    ASSERT_EQ(torus->Evaluate(Point2(20, 70), 2, nullptr, 0, a), 0);
    ASSERT_EQ(torus->EvaluateDerivatives(Point2(20, 70), 2, nullptr, 0, b), 0);
    ASSERT_EQ(torus->EvaluateWithTolerance(Point2(20, 70), 2, nullptr, 0, c), 0);
    for (int k = 0; k < 9; ++k) {
        EXPECT_TRUE(Near(a[k], b[k], 0.0));
        EXPECT_TRUE(Near(a[k], c[k], 0.0));
    }
    Point3 p;
    ASSERT_EQ(torus->EvaluatePoint(Point2(20, 70), p), 0);
    EXPECT_TRUE(Near(a[0], p, 0.0));
    Point3 n1;
    Point3 n2;
    ASSERT_EQ(torus->EvaluateNormal(Point2(20, 70), nullptr, 0, n1), 0);
    ASSERT_EQ(torus->Normal(Point2(20, 70), nullptr, 0, n2), 0);
    EXPECT_TRUE(Near(n1, n2, 0.0));
    Box2 d1;
    Box2 d2;
    torus->GetDomain(d1);
    torus->GetUVDomain(d2);
    EXPECT_EQ(d1.max.x, d2.max.x);
    // The cuts follow one another, so the second box lies inside the first; the domain is then 0
    // to 90 by 0 to 180.
    ASSERT_EQ(torus->Trim(Box2(Point2(0, 0), Point2(180, 180))), 0);
    ASSERT_EQ(torus->RestrictToBox(Box2(Point2(0, 0), Point2(90, 180))), 0);
    EXPECT_EQ(torus->GetDomain().max.x, 90.0);
    ASSERT_EQ(torus->Reparametrize(Box2(Point2(0, 0), Point2(1, 1))), 0);
    // On the unit square the corner (1, 1) stands for the trimmed corner (90, 180), which a new,
    // untrimmed torus evaluates directly.
    EXPECT_TRUE(Near(At(*torus, 1, 1), At(*Torus(), 90, 180), 1e-14));
    ASSERT_EQ(torus->ResizeDomain(Box2(Point2(0, 0), Point2(2, 2))), 0);
    EXPECT_TRUE(Near(At(*torus, 2, 2), At(*Torus(), 90, 180), 1e-14));
    RkgCountedPtr<RkgSurface> copy;
    ASSERT_EQ(torus->Copy(copy), 0);
    EXPECT_TRUE(Near(At(*copy, 1, 1), At(*torus, 1, 1), 0.0));
    // Compares the pointers themselves: both names must answer the same placement object, not an
    // equal one.
    EXPECT_EQ(torus->GetTransformation(), torus->GetPlacement());
    const auto* param = static_cast<RkgParamSurface*>(torus.Get());
    EXPECT_EQ(param->GetUParametrization().GetType(), param->GetParametrization().GetUParam().GetType());
    EXPECT_TRUE(param->GetUParametrization().IsOfType(RkgTypePeriodicParam1d));
    EXPECT_TRUE(param->GetUParametrization().IsOfType(RkgTypeParam1d));
}

// ---------------------------------------------------------------------------
// Local inversion

TEST(RkgSurfaceKinds, NewtonFromANearbyGuessFindsTheFoot) {
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const Box2 domain = surface->GetDomain();
        for (const Point2& uv : SampleParameters(kind.samples)) {
            Point3 p;
            Point3 n;
            ASSERT_EQ(surface->Evaluate(uv, 0, nullptr, 0, &p), 0);
            ASSERT_EQ(surface->EvaluateNormal(uv, nullptr, 0, n), 0);
            // The point is lifted by 0.01 along the unit normal, so the foot and its distance are
            // known beforehand.
            const Point3 off = Vector3Add(p, Vector3Scale(n, 0.01));
            // The guess is off by half a percent of the range in each direction and with opposite
            // signs: 1.8 degrees on a full turn. This is close enough to end at the intended foot
            // and not at another one.
            const Point2 guess(uv.x + 0.005 * (kind.samples.max.x - kind.samples.min.x),
                               uv.y - 0.005 * (kind.samples.max.y - kind.samples.min.y));
            std::uint8_t found = 0;
            SurfaceProjectionResult foot;
            // Success of the call and finding a foot are separate answers; both are checked, since
            // the status stays 0 when the run is lost.
            ASSERT_EQ(surface->ProjectPointFrom(domain, off, guess, nullptr, 0, found, foot), 0) << kind.name;
            ASSERT_EQ(found, 1) << kind.name << " " << uv.x << "," << uv.y;
            EXPECT_NEAR(foot.uv.x, uv.x, 1e-9 * (1.0 + std::fabs(uv.x))) << kind.name;
            EXPECT_NEAR(foot.uv.y, uv.y, 1e-9 * (1.0 + std::fabs(uv.y))) << kind.name;
            EXPECT_NEAR(foot.distance, 0.01, 1e-9) << kind.name;
        }
    }
    RkgCountedPtr<RkgSurface> patch = RationalPatch();
    std::uint8_t found = 1;
    SurfaceProjectionResult foot;
    // The control points end at x = 4, far from a point at x = 40, and no foot is to be found in
    // the domain. The flag starts at 1, so the 0 must have been written.
    ASSERT_EQ(patch->ProjectPointNear(patch->GetDomain(), Point3(40, 1, 0), Point2(0.9, 1), nullptr, 0, found, foot),
              0);
    EXPECT_EQ(found, 0);
}

// The foot-only Newton answers the full record's parameters and distance
// bit for bit, its status and found flag with them: from near guesses and
// far ones, points on, off and far off the surface, feet inside the domain
// and runs that leave it.
TEST(RkgSurfaceKinds, FootOnlyNewtonAnswersTheRecordsFootBitForBit) {
    // The seed is fixed so that a failing trial number can be run again with the same input.
    std::mt19937_64 random(126);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int converged = 0, lost = 0;
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const Box2 box = kind.samples;
        const Box2 domain = surface->GetDomain();
        const auto within = [&](double a, double b) {
            return Point2(box.min.x + a * (box.max.x - box.min.x), box.min.y + b * (box.max.y - box.min.y));
        };
        for (int trial = 0; trial < 300; ++trial) {
            // The chosen foot is drawn from the sample box and not from the domain, since that may
            // be unbounded.
            Point2 at = within(unit(random), unit(random));
            // Every fifth foot on a finite edge of the domain, where Newton
            // settles a rounding either side of it.
            if (trial % 5 == 4) {
                const bool alongU = unit(random) < 0.5;
                const double lo = alongU ? domain.min.x : domain.min.y;
                const double hi = alongU ? domain.max.x : domain.max.y;
                const double edge = unit(random) < 0.5 ? lo : hi;
                // Replaces one coordinate and leaves the other inside, so the foot lies on an
                // edge, and an infinite end is passed over.
                if (std::isfinite(edge)) (alongU ? at.x : at.y) = edge;
            }
            Point3 grid[4];
            ASSERT_EQ(surface->Evaluate(at, 1, nullptr, 0, grid), 0) << kind.name;
            const Point3 lift(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
            // The lift has coordinates between -0.5 and 0.5, so the three distances used in turn
            // are on the surface, up to 0.025 off per coordinate and up to 10 off.
            const double reach = trial % 3 == 0 ? 0.0 : (trial % 3 == 1 ? 0.05 : 20.0);
            const Point3 point = Vector3Add(grid[0], Vector3Scale(lift, reach));
            // Even trials start within half a percent of the range and odd ones within 20 percent,
            // where the search may leave the domain.
            const double spread = trial % 2 == 0 ? 0.01 : 0.4;
            const Point2 guess(at.x + spread * (unit(random) - 0.5) * (box.max.x - box.min.x),
                               at.y + spread * (unit(random) - 0.5) * (box.max.y - box.min.y));
            const double tolerance = 1e-7;
            const double* tolerances[] = {nullptr, &tolerance};
            // Both solvers get the same tolerance, a null pointer on even trials and 1e-7 on odd
            // ones.
            const double* const tol = tolerances[trial % 2];
            std::uint8_t found = 7;
            SurfaceProjectionResult record;
            const std::int32_t status = surface->ProjectPointFrom(domain, point, guess, tol, 0, found, record);
            std::uint8_t footFound = 7;
            // Values that no foot has, so a result left unwritten cannot match the record by
            // chance.
            Point2 uv(-1e300, -1e300);
            double distance = -1.0;
            const std::int32_t footStatus =
                surface->ProjectPointFootFrom(domain, point, guess, tol, footFound, uv, distance);
            ASSERT_EQ(footStatus, status) << kind.name << " trial " << trial;
            ASSERT_EQ(footFound, found) << kind.name << " trial " << trial;
            // With no foot there are no parameters to compare; status and flag have already been
            // matched.
            if (found == 0) {
                ++lost;
                continue;
            }
            ++converged;
            EXPECT_EQ(std::memcmp(&uv, &record.uv, sizeof uv), 0) << kind.name << " trial " << trial;
            EXPECT_EQ(std::memcmp(&distance, &record.distance, sizeof distance), 0) << kind.name << " trial " << trial;
        }
    }
    // Both branches ran.
    EXPECT_GT(converged, 500);
    // Without lost runs the test would say nothing about agreement in failure, so a minimum number
    // is required as well.
    EXPECT_GT(lost, 10);
}

// Without a bound the search is ProjectPointFootFrom bit for bit. With one
// it may stop early, but only at a surface point of the domain whose
// distance it answers: either within the bound or the foot's distance to a
// 1e-6 part.
TEST(RkgSurfaceKinds, FootWithinABoundStopsOnlyAtSurfacePointsItMeasures) {
    std::mt19937_64 random(127);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int early = 0, settled = 0;
    for (const SurfaceKind& kind : Kinds()) {
        RkgCountedPtr<RkgSurface> surface = kind.make();
        const Box2 box = kind.samples;
        const Box2 domain = surface->GetDomain();
        for (int trial = 0; trial < 200; ++trial) {
            const Point2 at(box.min.x + unit(random) * (box.max.x - box.min.x),
                            box.min.y + unit(random) * (box.max.y - box.min.y));
            Point3 grid[4];
            ASSERT_EQ(surface->Evaluate(at, 1, nullptr, 0, grid), 0) << kind.name;
            const Point3 lift(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
            // Even trials lie up to 0.01 off per coordinate and odd ones up to 0.25, so the foot's
            // distance varies widely against the bounds derived from it.
            const Point3 point = Vector3Add(grid[0], Vector3Scale(lift, trial % 2 == 0 ? 0.02 : 0.5));
            const Point2 guess(at.x + 0.05 * (unit(random) - 0.5) * (box.max.x - box.min.x),
                               at.y + 0.05 * (unit(random) - 0.5) * (box.max.y - box.min.y));
            // The unbounded solver runs first and serves as the reference for both the exact
            // comparison and the bounds below.
            std::uint8_t footFound = 0;
            Point2 foot;
            double footDistance = 0.0;
            const std::int32_t footStatus =
                surface->ProjectPointFootFrom(domain, point, guess, nullptr, footFound, foot, footDistance);
            // No distance lies below either value, so neither bound can be met, and the search has
            // to run to its end with the same bits as the reference.
            for (const double enough : {0.0, -1.0}) {
                std::uint8_t found = 7;
                Point2 uv;
                double distance = -1.0;
                ASSERT_EQ(
                    RkgProjectPointFootWithin(*surface, domain, point, guess, nullptr, enough, found, uv, distance),
                    footStatus);
                ASSERT_EQ(found, footFound) << kind.name << " trial " << trial;
                if (found != 0) {
                    EXPECT_EQ(std::memcmp(&uv, &foot, sizeof uv), 0) << kind.name << " trial " << trial;
                    EXPECT_EQ(std::memcmp(&distance, &footDistance, sizeof distance), 0) << kind.name;
                }
            }
            if (footFound == 0) {
                continue;
            }
            // Half of the trials get a bound the search can meet and half one below the foot
            // itself. For a foot 0.1 away the bounds are 0.15 and 0.05; the first allows an early
            // stop, the second should not be reached.
            const double enough = footDistance * (trial % 4 < 2 ? 1.5 : 0.5);
            std::uint8_t found = 0;
            Point2 uv;
            double distance = -1.0;
            ASSERT_EQ(
                RkgProjectPointFootWithin(*surface, domain, point, guess, nullptr, enough, found, uv, distance), 0);
            ASSERT_EQ(found, 1) << kind.name << " trial " << trial;
            ASSERT_TRUE(uv.x >= domain.min.x && uv.x <= domain.max.x && uv.y >= domain.min.y && uv.y <= domain.max.y)
                << kind.name << " trial " << trial;
            Point3 s;
            ASSERT_EQ(surface->Evaluate(uv, 0, nullptr, 0, &s), 0);
            // Whatever point the search stopped at, the distance must be the measured one from the
            // surface at those parameters, not an estimate.
            EXPECT_NEAR(distance, Point3Distance(s, point), 1e-12 * (1.0 + distance)) << kind.name;
            // The answer itself tells how the run ended: below the bound it was free to stop
            // anywhere, otherwise it has to be close to the foot's distance.
            if (distance < enough) {
                ++early;
            } else {
                // Settled short of the last steps: the foot's distance to a
                // 1e-6 part, from above.
                ++settled;
                // The allowance for rounding grows with the distance of the point from the origin,
                // where coordinates lose absolute accuracy.
                const double rounding = 1e-13 * (1.0 + std::sqrt(Vector3Dot(point, point)));
                EXPECT_GE(distance, footDistance - rounding) << kind.name << " trial " << trial;
                EXPECT_LE(distance, footDistance * (1.0 + 2e-6) + rounding) << kind.name << " trial " << trial;
            }
        }
    }
    // Both ways of ending must occur often, or the checks of one branch would pass without having
    // run.
    EXPECT_GT(early, 100);
    EXPECT_GT(settled, 100);
}

// The sphere's closed-form distance is the projection's wherever it answers:
// whole spheres in any placement, a part of one where the radial foot lies
// in its domain; it declines the centre and a foot outside the part.
TEST(RkgSphereDistance, ClosedFormAnswersTheProjectionsDistanceOrDeclines) {
    std::mt19937_64 random(128);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const RkgAxis2Placement tilted = rkgtest::TiltedFrame();
    for (const RkgAxis2Placement& frame : {RkgAxis2Placement(), tilted}) {
        RkgCountedPtr<RkgSurface> whole = Sphere(frame);
        // The reference is to the object held by the counted pointer above, which outlives it in
        // this loop body.
        const auto& sphere = static_cast<const RkgSphere&>(*whole);
        int answered = 0;
        for (int trial = 0; trial < 200; ++trial) {
            const Point2 at(360.0 * unit(random), -90.0 + 180.0 * unit(random));
            Point3 s;
            ASSERT_EQ(whole->Evaluate(at, 0, nullptr, 0, &s), 0);
            const Point3 out = Vector3Difference(s, frame.GetOrigin());
            // Inside and outside, near and far.
            const double factor = 0.2 + 1.6 * unit(random);
            const Point3 point = Vector3Add(frame.GetOrigin(), Vector3Scale(out, factor));
            double distance = -1.0;
            ASSERT_TRUE(sphere.DistanceInClosedForm(point, distance)) << trial;
            ++answered;
            RkgArray<SurfaceProjectionResult> feet;
            ASSERT_EQ(whole->ProjectPointAll(point, 1, nullptr, nullptr, 0, feet), 0);
            ASSERT_GT(feet.size, 0u);
            // The sphere offers a foot on the near and on the far side, so the smallest distance
            // is picked here without relying on their order.
            double nearest = 1e300;
            for (std::uint32_t i = 0; i < feet.size; ++i) {
                nearest = std::fmin(nearest, feet.data[i].distance);
            }
            EXPECT_NEAR(distance, nearest, 1e-9) << trial;
            // The second check needs no projection: a point at factor 0.5 lies 1.5 from the centre
            // and therefore 3 * 0.5 = 1.5 from the surface.
            EXPECT_NEAR(distance, 3.0 * std::fabs(1.0 - factor), 1e-9) << trial;
        }
        EXPECT_EQ(answered, 200);
        double distance = -1.0;
        // From the centre no radial direction is singled out, so the closed form declines and the
        // caller has to use the projection.
        EXPECT_FALSE(sphere.DistanceInClosedForm(frame.GetOrigin(), distance));
    }
    // A quarter band: u in [0, 90], v in [-30, 30] degrees.
    RkgCountedPtr<RkgSurface> part = Sphere();
    ASSERT_EQ(part->SetDomain(Box2(Point2(0.0, -30.0), Point2(90.0, 30.0))), 0);
    const auto& band = static_cast<const RkgSphere&>(*part);
    // The unit vector for two angles in degrees, computed here by hand so that the test does not
    // depend on the surface's own evaluation.
    const auto direction = [](double uDegrees, double vDegrees) {
        const double u = uDegrees * kPi / 180.0;
        const double v = vDegrees * kPi / 180.0;
        return Point3(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
    };
    struct Case {
        double u;
        double v;
        bool answered;
    };
    // Answered rows have both angles inside the band. The declined ones leave it in u (135, -10
    // and 270) or in v (40 and -40), where the nearest point of the part is on its edge.
    const Case cases[] = {{45.0, 0.0, true},   {1.0, 29.0, true},    {89.0, -29.0, true}, {135.0, 0.0, false},
                          {-10.0, 0.0, false}, {45.0, 40.0, false},  {45.0, -40.0, false}, {270.0, 0.0, false}};
    for (const Case& c : cases) {
        // Points at 4.5 from the centre are 4.5 - 3 = 1.5 from the full sphere, which is also the
        // distance to the band when the radial foot lies in it.
        const Point3 point = Vector3Scale(direction(c.u, c.v), 4.5);
        double distance = -1.0;
        EXPECT_EQ(band.DistanceInClosedForm(point, distance), c.answered) << c.u << " " << c.v;
        if (c.answered) {
            EXPECT_NEAR(distance, 1.5, 1e-12);
        }
    }
}

TEST(RkgSurfaceKinds, InvertPointFiltersByTheDistanceValue) {
    RkgCountedPtr<RkgSurface> torus = Torus();
    RkgArray<SurfaceProjectionResult> feet;
    const double tolerance = 1e-9;
    const double distance = 5.0;
    // The four feet are 4, 6, 14 and 16 away, so a limit of 5 leaves the first one; a null limit
    // keeps all four.
    ASSERT_EQ(torus->InvertPoint(Point3(10, 0, 0), &tolerance, &distance, feet), 0);
    EXPECT_EQ(feet.size, 1u);
    ASSERT_EQ(torus->InvertPoint(Point3(10, 0, 0), &tolerance, nullptr, feet), 0);
    EXPECT_EQ(feet.size, 4u);
}

TEST(RkgSurfaceKinds, OrientedBoxesFollowThePlacement) {
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    RkgCountedPtr<RkgSurface> cylinder = Cylinder(frame);
    OrientedBox3 box;
    ASSERT_EQ(cylinder->ComputeOrientedBox(Box2(Point2(0, 0), Point2(90, 1)), box), 0);
    const Point3& o = frame.GetOrigin();
    // The box gives its ranges along its own axes but measured from the world origin, so the
    // frame's origin has to be projected onto each axis to get the offset.
    const double ox = Vector3Dot(o, frame.GetXDirection());
    const double oy = Vector3Dot(o, frame.GetYDirection());
    const double oz = Vector3Dot(o, frame.GetZDirection());
    EXPECT_TRUE(Near(box.yAxis, frame.GetYDirection(), 1e-15));
    EXPECT_NEAR(box.xRange.min, ox, 1e-13);
    // Over the quarter turn the local x runs from 0 at 90 degrees to the radius 2 at 0 degrees; y
    // does the same the other way, and z covers the one unit of height.
    EXPECT_NEAR(box.xRange.max, ox + 2.0, 1e-13);
    EXPECT_NEAR(box.yRange.max, oy + 2.0, 1e-13);
    EXPECT_NEAR(box.zRange.min, oz, 1e-13);
    EXPECT_NEAR(box.zRange.max, oz + 1.0, 1e-13);
}

// A run of foot solves, each from the last one's foot, answers the same bits
// with the surface's evaluation carry living as without it, for every kind,
// with and without a bound and with the tolerance changing along the run; a
// carry for another surface (a moved copy, its last grid at the very point
// the next run starts from) changes nothing, and the innermost of nested
// carries answers for its own surface.
TEST(RkgSurfaceKinds, TheFootEvaluationCarryKeepsEveryBit) {
    std::mt19937_64 random(2027);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const double tolerances[] = {1e-7, 1e-6};
    const Point3 unitScale(1, 1, 1);
    for (const SurfaceKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        RkgCountedPtr<RkgSurface> surface = kind.make();
        RkgCountedPtr<RkgSurface> other;
        ASSERT_EQ(surface->Clone(other), 0);
        // Factors of 1 move the copy without resizing it, and the domain is set to the source's
        // afterwards, so equal parameters mean corresponding points on two different surfaces.
        ASSERT_EQ(other->Transform(rkgtest::TiltedFrame(), &unitScale), 0);
        ASSERT_EQ(other->SetParameterDomain(surface->GetDomain()), 0);
        const Box2 box = kind.samples;
        const Box2 domain = surface->GetDomain();
        // What one solve answers, with its status and flag, so a whole run can be stored and
        // compared later.
        struct Foot {
            std::int32_t status;
            std::uint8_t found;
            Point2 uv;
            double distance;
        };
        const auto pointsOf = [&](const RkgSurface& on) {
            std::vector<Point3> points;
            for (int i = 0; i < 60; ++i) {
                const double f = (i + 0.5) / 60.0;
                // The points follow a smooth wave from 10 to 90 percent of the u range, so
                // neighbouring feet are close and the last foot is a good guess for the next
                // point.
                const Point2 at = Box2PointAt(box, 0.1 + 0.8 * f, 0.5 + 0.3 * std::sin(6.0 * f));
                Point3 grid[4];
                EXPECT_EQ(on.Evaluate(at, 1, nullptr, 0, grid), 0);
                // Each coordinate moves by at most 0.005, which keeps the points close to the
                // surface but not on it.
                const Point3 lift(unit(random) - 0.5, unit(random) - 0.5, unit(random) - 0.5);
                points.push_back(Vector3Add(grid[0], Vector3Scale(lift, 0.01)));
            }
            return points;
        };
        const std::vector<Point3> points = pointsOf(*surface);
        const std::vector<Point3> otherPoints = pointsOf(*other);
        const auto run = [&](const RkgSurface& on, const std::vector<Point3>& at, Point2 guess, double enough) {
            std::vector<Foot> feet;
            for (std::size_t i = 0; i < at.size(); ++i) {
                Foot foot{0, 0, Point2(), -1.0};
                // Every fifth solve has no tolerance, and the others switch between 1e-7 and 1e-6,
                // so anything carried from one solve to the next meets a changed tolerance.
                const double* tolerance = i % 5 == 4 ? nullptr : &tolerances[i % 3 == 0 ? 1 : 0];
                foot.status = RkgProjectPointFootWithin(on, domain, at[i], guess, tolerance, enough, foot.found,
                                                        foot.uv, foot.distance);
                feet.push_back(foot);
                // Only a found foot becomes the next guess; after a lost solve the previous guess
                // stays, so both runs being compared go on from the same place.
                if (foot.status == 0 && foot.found != 0) guess = foot.uv;
            }
            return feet;
        };
        const auto same = [](const std::vector<Foot>& a, const std::vector<Foot>& b) {
            // Fatal because both lists are indexed below; the lambda returns nothing, as the macro
            // requires.
            ASSERT_EQ(a.size(), b.size());
            for (std::size_t i = 0; i < a.size(); ++i) {
                EXPECT_EQ(a[i].status, b[i].status) << i;
                EXPECT_EQ(a[i].found, b[i].found) << i;
                EXPECT_EQ(std::memcmp(&a[i].uv, &b[i].uv, sizeof(Point2)), 0) << i;
                EXPECT_EQ(std::memcmp(&a[i].distance, &b[i].distance, sizeof(double)), 0) << i;
            }
        };
        const Point2 first = Box2PointAt(box, 0.1, 0.5);
        // A bound of 0 makes every solve run to its end. With lifts up to about 0.0087 long, 0.004
        // is met by some points and not by others, so early stops are mixed with full runs.
        for (const double enough : {0.0, 0.004}) {
            // The reference run comes first, with no carry alive.
            const std::vector<Foot> plain = run(*surface, points, first, enough);
            int found = 0;
            for (const Foot& foot : plain) found += foot.found;
            // At least 41 of the 60 solves must find a foot, so the comparison is not made up
            // mainly of lost runs.
            EXPECT_GT(found, 40);
            // The moved copy's run from where the surface's run ended.
            const Point2 last = plain.back().uv;
            const std::vector<Foot> otherPlain = run(*other, otherPoints, last, enough);
            {
                RkgFootEvaluationCarry carry(*surface);
                same(run(*surface, points, first, enough), plain);
                // The copy is searched while the carry belongs to the other surface, starting at
                // the parameters where that run ended. A carry that compared parameters but not
                // surfaces would answer with the wrong grid here.
                same(run(*other, otherPoints, last, enough), otherPlain);
                {
                    RkgFootEvaluationCarry inner(*other);
                    EXPECT_EQ(RkgFootEvaluationCarry::Active(), &inner);
                    same(run(*other, otherPoints, last, enough), otherPlain);
                    // With the inner carry active the outer surface is the foreign one, and it too
                    // must give the answers of the plain run.
                    same(run(*surface, points, first, enough), plain);
                }
                // Ending the inner scope makes the outer carry the active one again, and it must
                // still answer correctly after runs on both surfaces in between.
                EXPECT_EQ(RkgFootEvaluationCarry::Active(), &carry);
                same(run(*surface, points, first, enough), plain);
            }
            // Once the outer carry has ended as well, none is active, so the next bound starts its
            // reference run without one.
            EXPECT_EQ(RkgFootEvaluationCarry::Active(), nullptr);
        }
    }
}

// Plane sections, Hermite grid interpolation, blend approximations and the
// surface solves (parameter boxes of space boxes, projection through a lent
// solver, scale removal, the pole test), checked against closed forms.

#include <cmath>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgSolverOperations.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

using rkgtest::At;
using rkgtest::Near;

// EXPECT rather than ASSERT is used in these builders because ASSERT returns without a value and
// so compiles only in void functions. A failed build is therefore recorded, but the caller still
// receives whatever pointer came out, which may be empty.
RkgCountedPtr<RkgSurface> Plane(const Point3& origin, const Point3& normal) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.InitializeFromAxis(origin, normal), 0);
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlane(placement, plane), 0);
    return plane;
}

// The default placement puts the axis on z, which AxisDistance and the expected heights rely on.
// The first parameter is an angle in degrees and the second a height, so the point at (90, 1) on
// radius 2 is (0, 2, 1). No domain is set here; callers pass one to Cut or call SetDomain
// themselves.
RkgCountedPtr<RkgSurface> Cylinder(double radius, const RkgAxis2Placement& placement = RkgAxis2Placement()) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeCylinder(placement, radius, out), 0);
    return out;
}

RkgCountedPtr<RkgSurface> Sphere(double radius) {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), radius, out), 0);
    return out;
}

// Converts just the part of the surface inside the box. The parameters are kept so that callers
// can go on addressing the result in the source's own ranges, for instance 0 to 360 by 0 to 10 for
// the cylinder.
RkgCountedPtr<RkgSurface> AsBSpline(const RkgSurface& surface, const Box2& box) {
    RkgApproximationParameters parameters;
    parameters.keepParameters = 1;
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(surface.ConvertToBSpline(&box, parameters, nullptr, out), 0);
    return out;
}

// Sweeps a segment of length 4 on the x axis by (0, 0, 5), giving a flat strip in y = 0. The first
// parameter runs 0 to 4 and equals x, while the second runs 0 to 1 over the whole sweep, so v =
// 0.2 lies at z = 1.
RkgCountedPtr<RkgSurface> Extrusion() {
    RkgCountedPtr<RkgCurve> profile;
    EXPECT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(4, 0, 0), 3, profile), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeSurfOfExtrusion(profile.Get(), Point3(0, 0, 5), out), 0);
    return out;
}

// Works on a copy because Vector3Normalize changes its argument in place. It is needed where a
// plane normal is not of unit length and a dot product has to read as a distance.
Point3 Unit3(const Point3& v) {
    Point3 u = v;
    Vector3Normalize(u);
    return u;
}

// Measures from the z axis through the origin, so it equals a radius only for surfaces built in
// the default placement.
double AxisDistance(const Point3& p) {
    return std::hypot(p.x, p.y);
}

// ---------------------------------------------------------------------------
// Plane sections

struct Section {
    // Typed as geometry and not as curves because a surface lying in the cutting plane is answered
    // with a plane. The flags and values run parallel to this array, one entry for each result,
    // while points holds isolated touches separately.
    RkgArray<RkgCountedPtr<RkgGeometry>> results;
    RkgArray<Point3> points;
    RkgArray<std::uint8_t> flags;
    RkgArray<double> values;
    std::int32_t status = 0;
};

// Runs one section with the defaults most tests share. Passing exact as 0 asks for B-splines in
// place of lines and conics, and touches as 0 drops single tangent points. The status is stored
// and not checked, so tests of failures can use this helper too.
Section Cut(const RkgSurface& surface, const Box2& domain, const RkgSurface& plane, std::uint8_t exact = 1,
            std::uint8_t touches = 1, RkgCurveSurfaceCallback curveSolver = nullptr,
            RkgSurfaceSurfaceCallback surfaceSolver = nullptr, double tolerance = 1e-7) {
    Section s;
    s.status = IntersectSurfaceWithPlane(surface, domain, plane, exact, touches, curveSolver, surfaceSolver,
                                         tolerance, 1e-9, s.results, s.points, s.flags, &s.values);
    return s;
}

// The cast is unchecked, so k must be in range and the result must be a curve. A coincident
// section holds a plane, and must not be passed here or to ForEachSample or TotalLength, which
// both go through this function.
const RkgCurve& CurveAt(const Section& s, std::uint32_t k) {
    return static_cast<const RkgCurve&>(*s.results.data[k]);
}

// Samples of every result curve, with their parameters.
void ForEachSample(const Section& s, const std::function<void(const Point3&)>& check) {
    // With no results the check never runs and the test passes silently, so callers that expect
    // curves have to assert the count first.
    for (std::uint32_t k = 0; k < s.results.size; ++k) {
        const RkgCurve& curve = CurveAt(s, k);
        const Interval range = curve.GetInterval();
        // Takes 41 evenly spaced parameters including both ends, so a curve running past the
        // domain is caught at its end points.
        for (int i = 0; i <= 40; ++i) {
            check(At(curve, range.min + (range.max - range.min) * i / 40.0));
        }
    }
}

// Summing makes the test independent of how a section is split or ordered: two rulings of length
// 10 give 20, as would four of length 5. It also exposes a curve that is returned twice.
double TotalLength(const Section& s) {
    double total = 0.0;
    for (std::uint32_t k = 0; k < s.results.size; ++k) {
        double length = 0.0;
        const RkgCurve& curve = CurveAt(s, k);
        EXPECT_EQ(curve.GetLength(curve.GetInterval(), nullptr, length), 0);
        total += length;
    }
    return total;
}

// One row of the closed-form table. The surface is a factory so that it is built inside the loop,
// where a failure is reported under the case's name.
struct SectionCase {
    const char* name;
    std::function<RkgCountedPtr<RkgSurface>()> surface;
    Box2 domain;
    Point3 planePoint;
    Point3 planeNormal;
    std::uint32_t curves;
    std::uint32_t curveType;
    // Zero means the length is not checked, which serves the sections with no curves and the
    // ellipse, whose perimeter has no elementary formula.
    double length;
    // Whether a section point lies on the expected closed form.
    std::function<bool(const Point3&)> onForm;
    // Relative to the length: the quarter cylinder allows 1e-6 times pi, not 1e-6 itself.
    double tolerance;
};

TEST(IntersectSurfaceWithPlane, GivesTheClosedFormSectionsCutToTheDomain) {
    const double pi = rkgtest::kPi;
    // Already of unit length, since 0.36 + 0.64 = 1, so the plane residual below is a true
    // distance. On the radius 2 cylinder the plane through (0, 0, 1) gives z = 1 - 0.75 y, from
    // -0.5 to 2.5, well inside heights -50 to 50, so the ellipse stays whole.
    const Point3 tilt = [] {
        Point3 n(0, 0.6, 0.8);
        return n;
    }();
    // The expected values follow from the shapes. The plane x = 1 meets the radius 2 cylinder at y
    // = ±sqrt(3), giving two rulings of 10 and a length of 20. The plane z = 1 cuts the radius 3
    // sphere in a circle of radius sqrt(9 - 1). The plane z = -1 also meets that sphere, but
    // latitudes 0 to 90 exclude the circle, so the domain must leave no curve.
    const SectionCase cases[] = {
        {"plane by plane", [] { return Plane(Point3(), Point3(0, 0, 1)); }, Box2(Point2(-5, -5), Point2(5, 5)),
         Point3(1, 0, 0), Point3(1, 0, 0), 1, RkgTypeLine, 10.0,
         [](const Point3& p) { return std::fabs(p.z) < 1e-12 && std::fabs(p.y) <= 5 + 1e-9; }, 1e-9},
        {"cylinder across its axis", [] { return Cylinder(2); }, Box2(Point2(0, 0), Point2(360, 10)),
         Point3(0, 0, 3), Point3(0, 0, 1), 1, RkgTypeCircle, 4 * pi,
         [](const Point3& p) { return std::fabs(AxisDistance(p) - 2) < 1e-12; }, 1e-9},
        {"cylinder quarter", [] { return Cylinder(2); }, Box2(Point2(0, 0), Point2(90, 10)), Point3(0, 0, 3),
         Point3(0, 0, 1), 1, RkgTypeCircle, pi,
         [](const Point3& p) { return std::fabs(AxisDistance(p) - 2) < 1e-12 && p.x > -1e-9 && p.y > -1e-9; }, 1e-6},
        {"cylinder tilted", [] { return Cylinder(2); }, Box2(Point2(0, -50), Point2(360, 50)), Point3(0, 0, 1), tilt,
         1, RkgTypeEllipse, 0.0, [](const Point3& p) { return std::fabs(AxisDistance(p) - 2) < 1e-12; }, 1e-9},
        {"cylinder along its axis", [] { return Cylinder(2); }, Box2(Point2(0, 0), Point2(360, 10)), Point3(1, 0, 0),
         Point3(1, 0, 0), 2, RkgTypeLine, 20.0,
         [](const Point3& p) {
             // Tests the height as well as the radius, because an uncut ruling would still lie on
             // the cylinder while running beyond heights 0 to 10.
             return std::fabs(AxisDistance(p) - 2) < 1e-12 && p.z > -1e-9 && p.z < 10 + 1e-9;
         },
         1e-6},
        {"cylinder missed", [] { return Cylinder(2); }, Box2(Point2(0, 0), Point2(360, 10)), Point3(3, 0, 0),
         Point3(1, 0, 0), 0, 0, 0.0, [](const Point3&) { return false; }, 0.0},
        {"sphere", [] { return Sphere(3); }, Box2(Point2(0, -90), Point2(360, 90)), Point3(0, 0, 1),
         Point3(0, 0, 1), 1, RkgTypeCircle, 2 * pi * std::sqrt(8.0),
         [](const Point3& p) { return std::fabs(Point3Distance(p, Point3()) - 3) < 1e-12; }, 1e-9},
        {"sphere's northern half", [] { return Sphere(3); }, Box2(Point2(0, 0), Point2(360, 90)), Point3(0, 0, -1),
         Point3(0, 0, 1), 0, 0, 0.0, [](const Point3&) { return false; }, 0.0},
        {"extrusion rulings", Extrusion, Box2(Point2(0, 0), Point2(4, 1)), Point3(1, 0, 0), Point3(1, 0, 0), 1,
         RkgTypeLine, 5.0, [](const Point3& p) { return std::fabs(p.y) < 1e-12 && p.z > -1e-9 && p.z < 5 + 1e-9; },
         1e-6},
        {"B-spline cylinder", [] { return AsBSpline(*Cylinder(2), Box2(Point2(0, 0), Point2(360, 10))); },
         Box2(Point2(0, 0), Point2(360, 10)), Point3(0, 0, 3), Point3(0, 0, 1), 1, RkgTypeBSplineCurve, 4 * pi,
         [](const Point3& p) { return std::fabs(AxisDistance(p) - 2) < 1e-6; }, 1e-5},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgSurface> surface = c.surface();
        const RkgCountedPtr<RkgSurface> plane = Plane(c.planePoint, c.planeNormal);
        const Section s = Cut(*surface, c.domain, *plane);
        ASSERT_EQ(s.status, 0);
        // These sizes are asserted, not just expected, because the loop below indexes results and
        // values by the same k.
        ASSERT_EQ(s.results.size, c.curves);
        ASSERT_EQ(s.flags.size, c.curves);
        ASSERT_EQ(s.values.size, c.curves);
        for (std::uint32_t k = 0; k < s.results.size; ++k) {
            EXPECT_EQ(s.results.data[k]->GetType(), c.curveType);
            EXPECT_LE(s.values.data[k], 1e-6);
        }
        ForEachSample(s, [&](const Point3& p) {
            // The normal is used as it stands, which gives a distance because the normals in this
            // table have unit length. A new row with another normal would need Unit3 here.
            EXPECT_NEAR(Vector3Dot(Vector3Difference(p, c.planePoint), c.planeNormal), 0.0, 1e-9);
            EXPECT_TRUE(c.onForm(p)) << p.x << " " << p.y << " " << p.z;
        });
        if (c.length > 0.0) {
            EXPECT_NEAR(TotalLength(s), c.length, c.tolerance * c.length);
        }
    }
}

// The same plane gives a closed circle over 0 to 360 degrees and an open arc over 0 to 90. The
// flag has to follow the trimmed curve and not the circle it lies on.
TEST(IntersectSurfaceWithPlane, FlagsClosedCurvesAndKeepsTheQuarterArcEnds) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder(2);
    const RkgCountedPtr<RkgSurface> plane = Plane(Point3(0, 0, 3), Point3(0, 0, 1));
    const Section full = Cut(*cylinder, Box2(Point2(0, 0), Point2(360, 10)), *plane);
    ASSERT_EQ(full.results.size, 1u);
    EXPECT_EQ(full.flags.data[0], RkgSectionClosed);

    const Section quarter = Cut(*cylinder, Box2(Point2(0, 0), Point2(90, 10)), *plane);
    ASSERT_EQ(quarter.results.size, 1u);
    EXPECT_EQ(quarter.flags.data[0], RkgSectionOpen);
    Point3 a;
    Point3 b;
    ASSERT_EQ(CurveAt(quarter, 0).GetEndPoints(a, b), 0);
    // The direction of a section curve is not fixed, so either order of the two ends passes. They
    // are the cylinder's points at 0 and 90 degrees at height 3.
    const bool forward = Near(a, Point3(2, 0, 3), 1e-9) && Near(b, Point3(0, 2, 3), 1e-9);
    const bool backward = Near(b, Point3(2, 0, 3), 1e-9) && Near(a, Point3(0, 2, 3), 1e-9);
    EXPECT_TRUE(forward || backward);

    // A window across the seam stays one arc.
    RkgCountedPtr<RkgSurface> shifted = Cylinder(2);
    // The window from -45 to 45 contains the seam at 0. Cutting there would give two arcs and fail
    // the count below. The single arc spans 90 degrees on radius 2, so its length is pi, and its
    // smallest x is 2 cos 45° = sqrt(2).
    ASSERT_EQ(shifted->SetDomain(Box2(Point2(-45, 0), Point2(45, 10))), 0);
    const Section across = Cut(*shifted, Box2(Point2(-45, 0), Point2(45, 10)), *plane);
    ASSERT_EQ(across.results.size, 1u);
    EXPECT_NEAR(TotalLength(across), rkgtest::kPi, 1e-6);
    ForEachSample(across, [](const Point3& p) { EXPECT_GE(p.x, std::sqrt(2.0) - 1e-9); });
}

TEST(IntersectSurfaceWithPlane, AnswersTouchesCoincidenceAndBSplinesOnRequest) {
    const RkgCountedPtr<RkgSurface> sphere = Sphere(3);
    const Box2 whole(Point2(0, -90), Point2(360, 90));
    // Touches the radius 3 sphere at its north pole alone, so there is no curve to return. The
    // single point is reported when touches is 1 and dropped when it is 0.
    const RkgCountedPtr<RkgSurface> tangent = Plane(Point3(0, 0, 3), Point3(0, 0, 1));
    const Section kept = Cut(*sphere, whole, *tangent, 1, 1);
    EXPECT_EQ(kept.results.size, 0u);
    ASSERT_EQ(kept.points.size, 1u);
    EXPECT_TRUE(Near(kept.points.data[0], Point3(0, 0, 3), 1e-9));
    EXPECT_EQ(Cut(*sphere, whole, *tangent, 1, 0).points.size, 0u);

    const RkgCountedPtr<RkgSurface> floor = Plane(Point3(), Point3(0, 0, 1));
    // The second plane has another origin and the opposite normal but covers the same z = 0, so
    // coincidence must be decided by geometry and not by equal placements.
    const Section same = Cut(*floor, Box2(Point2(-1, -1), Point2(1, 1)), *Plane(Point3(3, 4, 0), Point3(0, 0, -1)));
    ASSERT_EQ(same.results.size, 1u);
    // The result is a plane and not a curve, so the curve helpers are not used on it.
    EXPECT_EQ(same.flags.data[0], RkgSectionInPlane);
    EXPECT_EQ(same.results.data[0]->GetType(), static_cast<std::uint32_t>(RkgTypePlane));

    // The same cut yields a circle with exact set to 1. With 0 it must come back as a B-spline,
    // still in the plane to 1e-9 and on the radius to 1e-6.
    const Section splines = Cut(*Cylinder(2), Box2(Point2(0, 0), Point2(360, 10)),
                                *Plane(Point3(0, 0, 3), Point3(0, 0, 1)), 0);
    ASSERT_EQ(splines.results.size, 1u);
    EXPECT_EQ(splines.results.data[0]->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
    ForEachSample(splines, [](const Point3& p) {
        EXPECT_NEAR(AxisDistance(p), 2.0, 1e-6);
        EXPECT_NEAR(p.z, 3.0, 1e-9);
    });
}

// A bicubic rational patch over a 6 x 6 net, knots 0..3.
RkgCountedPtr<RkgSurface> RationalPatch() {
    // The net is filled with j running fastest, and the weights follow the same order.
    RkgArray<Point3> net;
    RkgArray<double> weights;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 6; ++j) {
            net.Append(Point3(i, j, 0.4 * std::sin(0.9 * i) * std::cos(0.7 * j)));
            // The weight is 1.3 where i and j are both odd and 1.0 elsewhere, so the patch is
            // truly rational. Positive weights also keep the surface inside the hull of its net,
            // which is why the section test can bound x and y by 0 and 5.
            weights.Append(1.0 + 0.3 * ((i * j) % 2));
        }
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    for (int k = 0; k <= 3; ++k) {
        knots.Append(k);
        // Multiplicities 4, 1, 1, 4 add up to 10, which is the 6 control points plus degree 3 plus
        // 1 that a clamped cubic needs in each direction.
        mults.Append(k == 0 || k == 3 ? 4u : 1u);
    }
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(net, &weights, knots, knots, mults, mults, 3, 3, 0, 0, out), 0);
    return out;
}

TEST(IntersectSurfaceWithPlane, SectionsFreeformKindsThroughTheSolver) {
    // The cone has radius 2 at height 0 and opens by 20 degrees, so at height 3 its radius is 2 +
    // 3 tan 20°, about 3.092.
    const double coneRadius = 2 + 3 * std::tan(20 * rkgtest::kPi / 180);
    struct Case {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> surface;
        Point3 planePoint;
        Point3 planeNormal;
        // A lower bound, because a section found numerically may come back in several pieces.
        // Where a closed form is known, the total length then shows that nothing is missing or
        // doubled.
        std::uint32_t minimumCurves;
        double length;
        std::function<bool(const Point3&)> onForm;
    } cases[] = {
        // Through the torus's axis: the tube's two circles, each once though
        // one lies on the seam.
        {"torus",
         [] {
             RkgCountedPtr<RkgSurface> torus;
             EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5, 1, torus), 0);
             return torus;
         },
         Point3(), Point3(0, 1, 0), 2, 4 * rkgtest::kPi,
         [](const Point3& p) { return std::fabs(std::hypot(std::fabs(p.x) - 5.0, p.z) - 1.0) < 1e-5; }},
        {"cone",
         [] {
             RkgCountedPtr<RkgSurface> cone;
             EXPECT_EQ(MakeCone(RkgAxis2Placement(), 2, 20, cone), 0);
             // Limits the cone to heights 0 to 5. The test passes the surface's own domain to Cut,
             // and the plane at height 3 has to fall inside it.
             EXPECT_EQ(cone->SetDomain(Box2(Point2(0, 0), Point2(360, 5))), 0);
             return cone;
         },
         Point3(0, 0, 3), Point3(0, 0, 1), 1, 2 * rkgtest::kPi * coneRadius,
         [coneRadius](const Point3& p) { return std::fabs(AxisDistance(p) - coneRadius) < 1e-5; }},
        {"rational patch", RationalPatch, Point3(2.5, 2.5, 0), Point3(1, 1, 0.3), 1, 0.0,
         [](const Point3& p) { return p.x > -1e-6 && p.x < 5 + 1e-6 && p.y > -1e-6 && p.y < 5 + 1e-6; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkgSurface> surface = c.surface();
        const RkgCountedPtr<RkgSurface> plane = Plane(c.planePoint, c.planeNormal);
        // Here the domain comes from the surface itself, and the tolerance is looser than Cut's
        // default. The point checks below allow 1e-5 to match.
        const Section s = Cut(*surface, surface->GetDomain(), *plane, 1, 1, nullptr, nullptr, 1e-6);
        ASSERT_EQ(s.status, 0);
        ASSERT_GE(s.results.size, c.minimumCurves);
        for (std::uint32_t k = 0; k < s.results.size; ++k) {
            // These kinds come back as B-splines even though exact is 1, unlike the lines and
            // conics of the earlier table.
            EXPECT_EQ(s.results.data[k]->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
            EXPECT_LE(s.values.data[k], 1e-5);
        }
        ForEachSample(s, [&](const Point3& p) {
            // The rational patch is cut with the normal (1, 1, 0.3), whose length is about 1.446,
            // so it is normalized before the residual is read as a distance.
            EXPECT_NEAR(Vector3Dot(Vector3Difference(p, c.planePoint), Unit3(c.planeNormal)), 0.0, 1e-5);
            EXPECT_TRUE(c.onForm(p)) << p.x << " " << p.y << " " << p.z;
        });
        if (c.length > 0.0) {
            // An absolute bound, unlike the relative one in the closed-form table. For the torus
            // the length is 4 pi, two circles of radius 1; a seam circle counted twice would give
            // 6 pi.
            EXPECT_NEAR(TotalLength(s), c.length, 1e-4);
        }
    }
}

// The solver callbacks here take no context argument, so calls are counted in globals. Each test
// must set its counter to zero before the cut it measures.
int g_curveSolverCalls = 0;
int g_surfaceSolverCalls = 0;

// Lends the crossing of the extrusion's profile with x = 1 at its parameter.
std::int32_t CrossingAtOne(const RkgSurface&, const RkgCurve&, const Interval&, const double*,
                           RkgArray<CurveSurfaceIntersection>& out) {
    // The value is the parameter on the profile curve. The profile's parameter equals x, so 1.0
    // places the ruling exactly on the plane x = 1.
    ++g_curveSolverCalls;
    CurveSurfaceIntersection crossing;
    crossing.value = 1.0;
    crossing.kind = 1;
    out.Append(crossing);
    return 0;
}

// Returns a code of its own, so the test can tell that the caller reports RkgStatusSolverFailure
// and does not pass the -1 through.
std::int32_t FailingCurveSolver(const RkgSurface&, const RkgCurve&, const Interval&, const double*,
                                RkgArray<CurveSurfaceIntersection>&) {
    return -1;
}

// Answers one circle on the plane whatever it is asked.
std::int32_t OneCircle(const RkgSurface&, const Box2&, const RkgSurface&, const Box2&, std::uint8_t, std::uint8_t,
                        double, double, RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<double>*) {
    // Returns one circle where the built-in solver finds two, so a count of one in the test shows
    // that the lent answer was taken as it is.
    ++g_surfaceSolverCalls;
    // The tube's circle at u 0.
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(Point3(5, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(placement, 1, circle), 0);
    curves.Append(circle);
    return 0;
}

std::int32_t FailingSurfaceSolver(const RkgSurface&, const Box2&, const RkgSurface&, const Box2&, std::uint8_t,
                                  std::uint8_t, double, double, RkgArray<RkgCountedPtr<RkgCurve>>&,
                                  RkgArray<double>*) {
    return -1;
}

// Covers both kinds of lent solver: the extrusion asks the curve solver about its profile, and the
// torus asks the surface solver. Each is called exactly once per cut, and a failure becomes
// RkgStatusSolverFailure.
TEST(IntersectSurfaceWithPlane, UsesTheLentSolversAndReportsTheirFailures) {
    const RkgCountedPtr<RkgSurface> extrusion = Extrusion();
    const RkgCountedPtr<RkgSurface> wall = Plane(Point3(1, 0, 0), Point3(1, 0, 0));
    g_curveSolverCalls = 0;
    const Section ruled = Cut(*extrusion, extrusion->GetDomain(), *wall, 1, 1, CrossingAtOne);
    EXPECT_EQ(g_curveSolverCalls, 1);
    ASSERT_EQ(ruled.results.size, 1u);
    ForEachSample(ruled, [](const Point3& p) { EXPECT_NEAR(p.x, 1.0, 1e-12); });
    EXPECT_EQ(Cut(*extrusion, extrusion->GetDomain(), *wall, 1, 1, FailingCurveSolver).status,
              RkgStatusSolverFailure);

    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(RkgAxis2Placement(), 5, 1, torus), 0);
    const RkgCountedPtr<RkgSurface> axial = Plane(Point3(), Point3(0, 1, 0));
    g_surfaceSolverCalls = 0;
    const Section lent = Cut(*torus, torus->GetDomain(), *axial, 1, 1, nullptr, OneCircle);
    EXPECT_EQ(g_surfaceSolverCalls, 1);
    ASSERT_EQ(lent.status, 0);
    ASSERT_EQ(lent.results.size, 1u);
    const Section failed = Cut(*torus, torus->GetDomain(), *axial, 1, 1, nullptr, FailingSurfaceSolver);
    EXPECT_EQ(failed.status, RkgStatusSolverFailure);
    // A failing solver must leave no partial curves behind along with the error status.
    EXPECT_EQ(failed.results.size, 0u);
}

// Separates two kinds of refusal: a box that is empty or inverted gives RkgStatusEmptyInterval,
// while a NaN, or a surface that is not a plane in the plane's place, gives RkgStatusBadArgument.
TEST(IntersectSurfaceWithPlane, RefusesBadArguments) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder(2);
    const RkgCountedPtr<RkgSurface> plane = Plane(Point3(), Point3(0, 0, 1));
    const Box2 domain(Point2(0, 0), Point2(360, 10));
    struct Bad {
        const char* name;
        const RkgSurface* plane;
        Box2 domain;
        double tolerance;
        std::int32_t status;
    } cases[] = {
        {"not a plane", cylinder.Get(), domain, 1e-6, RkgStatusBadArgument},
        {"inverted domain", plane.Get(), Box2(Point2(10, 0), Point2(0, 10)), 1e-6, RkgStatusEmptyInterval},
        {"empty domain", plane.Get(), Box2(), 1e-6, RkgStatusEmptyInterval},
        {"NaN tolerance", plane.Get(), domain, std::nan(""), RkgStatusBadArgument},
        {"NaN domain", plane.Get(), Box2(Point2(std::nan(""), 0), Point2(1, 1)), 1e-6, RkgStatusBadArgument},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        Section s;
        // Starts with a stale entry, so the size of zero at the end proves that a refused call
        // clears its results and does not merely leave them alone.
        s.results.Append(RkgCountedPtr<RkgGeometry>(cylinder.Get()));
        // Called directly because Cut always starts from an empty Section and would lose the stale
        // entry. This call also passes no values array.
        s.status = IntersectSurfaceWithPlane(*cylinder, c.domain, *c.plane, 1, 1, nullptr, nullptr, c.tolerance, 0,
                                             s.results, s.points, s.flags, nullptr);
        EXPECT_EQ(s.status, c.status);
        EXPECT_EQ(s.results.size, 0u);
    }
}

// ---------------------------------------------------------------------------
// Interpolation

// A bicubic polynomial surface with its exact partial derivatives.
Point3 Poly(double u, double v) {
    // The degree is at most 3 in u and in v separately, so cubic Hermite patches can reproduce it
    // exactly and any error beyond rounding is a fault of the interpolation. For example, Poly(1,
    // 2) is (2, 1, 8).
    return Point3(u + 0.5 * v, v - u * u, u * u * u * v * v - 2 * u * v + v * v * v);
}
Point3 PolyU(double u, double v) {
    return Point3(1, -2 * u, 3 * u * u * v * v - 2 * v);
}
Point3 PolyV(double u, double v) {
    return Point3(0.5, 1, 2 * u * u * u * v - 2 * u + 3 * v * v);
}
Point3 PolyUV(double u, double v) {
    // The mixed derivative, obtained by differentiating PolyU by v. The x and y parts have no term
    // in both variables and vanish.
    return Point3(0, 0, 6 * u * u * v - 2);
}

// Hermite data on a grid of parameter nodes. The four point and vector arrays share one layout
// with u running fastest, so the node (i, j) sits at j * u.size + i.
struct Grid {
    RkgArray<double> u;
    RkgArray<double> v;
    RkgArray<Point3> points;
    RkgArray<Point3> uTangents;
    RkgArray<Point3> vTangents;
    RkgArray<Point3> twists;
};

Grid PolyGrid() {
    Grid g;
    // The nodes are unevenly spaced, with gaps of 0.3, 0.7 and 0.5, so a tangent scaled by the
    // wrong span length would show up in the result.
    for (double u : {0.0, 0.3, 1.0, 1.5}) {
        g.u.Append(u);
    }
    for (double v : {-1.0, 0.5, 2.0}) {
        g.v.Append(v);
    }
    // The v loop must stay outside. With four u nodes, the node i = 2, j = 1 becomes entry 6, and
    // the tests rely on that order.
    for (std::uint32_t j = 0; j < g.v.size; ++j) {
        for (std::uint32_t i = 0; i < g.u.size; ++i) {
            const double u = g.u.data[i];
            const double v = g.v.data[j];
            g.points.Append(Poly(u, v));
            g.uTangents.Append(PolyU(u, v));
            g.vTangents.Append(PolyV(u, v));
            g.twists.Append(PolyUV(u, v));
        }
    }
    return g;
}

// Compares the whole surface with the polynomial and not just its nodes: i = 10 gives u = 0.75,
// which lies between the nodes 0.3 and 1.0. The bound grows with the size of the expected point.
TEST(RkgInterpolateBSplineSurface, ReproducesABicubicFromItsHermiteData) {
    const Grid g = PolyGrid();
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(RkgInterpolateBSplineSurface(3, g.u, g.v, g.points, g.uTangents, g.vTangents, g.twists, surface), 0);
    ASSERT_EQ(surface->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    const Box2 domain = surface->GetDomain();
    EXPECT_DOUBLE_EQ(domain.min.x, 0.0);
    EXPECT_DOUBLE_EQ(domain.max.x, 1.5);
    EXPECT_DOUBLE_EQ(domain.min.y, -1.0);
    EXPECT_DOUBLE_EQ(domain.max.y, 2.0);
    for (int i = 0; i <= 20; ++i) {
        for (int j = 0; j <= 20; ++j) {
            const double u = 1.5 * i / 20.0;
            const double v = -1.0 + 3.0 * j / 20.0;
            const Point3 expected = Poly(u, v);
            EXPECT_TRUE(Near(At(*surface, u, v), expected, 1e-12 * rkgtest::Size(expected))) << u << " " << v;
        }
    }
}

TEST(RkgInterpolateBSplineSurface, PassesThroughItsNodesWithTheirTangents) {
    Grid g = PolyGrid();
    // Leaves the twists empty while the tangents stay, a combination the interpolation accepts.
    // The interior is then no longer determined by the polynomial, so the test checks the nodes
    // alone.
    g.twists.Clear();
    RkgCountedPtr<RkgSurface> withTangents;
    ASSERT_EQ(RkgInterpolateBSplineSurface(3, g.u, g.v, g.points, g.uTangents, g.vTangents, g.twists, withTangents),
              0);
    RkgCountedPtr<RkgSurface> pointsOnly;
    const RkgArray<Point3> none;
    ASSERT_EQ(RkgInterpolateBSplineSurface(3, g.u, g.v, g.points, none, none, none, pointsOnly), 0);
    for (std::uint32_t j = 0; j < g.v.size; ++j) {
        for (std::uint32_t i = 0; i < g.u.size; ++i) {
            const Point2 uv(g.u.data[i], g.v.data[j]);
            const std::uint32_t k = j * g.u.size + i;
            Point3 grid[4];
            // First derivatives arrive with v ahead of u: slot 1 is compared with the v tangents
            // and slot 2 with the u tangents. Swapping them would mix the directions.
            ASSERT_EQ(withTangents->Evaluate(uv, 1, nullptr, 0, grid), 0);
            EXPECT_TRUE(Near(grid[0], g.points.data[k], 1e-12 * rkgtest::Size(g.points.data[k])));
            EXPECT_TRUE(Near(grid[2], g.uTangents.data[k], 1e-11 * rkgtest::Size(g.uTangents.data[k])));
            EXPECT_TRUE(Near(grid[1], g.vTangents.data[k], 1e-11 * rkgtest::Size(g.vTangents.data[k])));
            // Without tangents just the positions are prescribed, so no derivative is compared for
            // this surface.
            EXPECT_TRUE(Near(At(*pointsOnly, uv.x, uv.y), g.points.data[k], 1e-12 * rkgtest::Size(g.points.data[k])));
        }
    }
}

TEST(RkgInterpolateBSplineSurface, RefusesBadGrids) {
    const Grid good = PolyGrid();
    struct Bad {
        const char* name;
        // Changes one aspect of a valid grid, so that the expected status can be traced to that
        // change alone.
        std::function<void(Grid&)> spoil;
        std::uint32_t degree;
        std::int32_t status;
    } cases[] = {
        {"degree 2", [](Grid&) {}, 2, RkgStatusNotOffered},
        {"one u", [](Grid& g) {
             // The other arrays shrink to 3, which is 1 u node by 3 v nodes. The sizes then agree,
             // and the single u node is the sole reason to refuse.
             g.u.size = 1;
             g.points.size = 3;
             g.uTangents.size = 3;
             g.vTangents.size = 3;
             g.twists.size = 3;
         },
         3, RkgStatusBadArgument},
        {"repeated u", [](Grid& g) { g.u.data[2] = g.u.data[1]; }, 3, RkgStatusBadArgument},
        {"decreasing v", [](Grid& g) { g.v.data[2] = -5.0; }, 3, RkgStatusBadArgument},
        {"a point short", [](Grid& g) { g.points.size -= 1; }, 3, RkgStatusBadArgument},
        {"tangents short", [](Grid& g) { g.vTangents.size -= 1; }, 3, RkgStatusBadArgument},
        {"NaN point", [](Grid& g) { g.points.data[4].y = std::nan(""); }, 3, RkgStatusBadArgument},
        {"NaN parameter", [](Grid& g) { g.u.data[0] = std::nan(""); }, 3, RkgStatusBadArgument},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        Grid g = good;
        c.spoil(g);
        // Starts out holding a cylinder, so the empty pointer at the end proves that a refusal
        // clears the output.
        RkgCountedPtr<RkgSurface> out = Cylinder(1);
        EXPECT_EQ(RkgInterpolateBSplineSurface(c.degree, g.u, g.v, g.points, g.uTangents, g.vTangents, g.twists, out),
                  c.status);
        EXPECT_FALSE(out);
    }
}

// ---------------------------------------------------------------------------
// Blend approximation

// Radius 1 between the planes z = 0 and x = 0 about the spine x = z = 1.
RkgCountedPtr<RkgSurface> CornerBlend() {
    RkgAxis2Placement upright;
    EXPECT_EQ(upright.Initialize(Point3(), Point3(0, 1, 0), Point3(1, 0, 0), 1), 0);
    RkgCountedPtr<RkgSurface> floor;
    RkgCountedPtr<RkgSurface> wall;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), floor), 0);
    EXPECT_EQ(MakePlane(upright, wall), 0);
    RkgCountedPtr<RkgCurve> spine;
    // The spine lies at distance 1 from both planes, equal to the blend radius. A ball centred at
    // (1, y, 1) therefore touches the floor at (1, y, 0) and the wall at (0, y, 1), and the blend
    // is a piece of the radius 1 cylinder around the spine.
    EXPECT_EQ(MakeLineSegment(Point3(1, 0, 1), Point3(1, 4, 1), 3, spine), 0);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBlendSurface(spine.Get(), floor.Get(), wall.Get(), 1, 1, out), 0);
    return out;
}

TEST(RkgApproximateBlendSurface, LeavesAnApproximationWithinTheToleranceOverTheRange) {
    const RkgCountedPtr<RkgSurface> blend = CornerBlend();
    // The approximation is stored inside the blend and not returned, so the test views the same
    // object as a blend surface to reach it.
    const RkgBlendSurface& held = static_cast<const RkgBlendSurface&>(*blend);
    const Box2 domain = blend->GetDomain();
    // The upper half of the blend's own range, used to check that an approximation can cover less
    // than the full surface.
    const Interval half((domain.min.x + domain.max.x) / 2.0, domain.max.x);
    struct Case {
        const Interval* range;
        double tolerance;
    } cases[] = {{nullptr, 1e-6}, {&half, 1e-4}};
    // Both cases run on the same blend, whole range first. The second call has to replace the
    // stored approximation, which the check of the lower bound shows: it moves from the start of
    // the domain to its middle.
    for (const Case& c : cases) {
        ASSERT_EQ(RkgApproximateBlendSurface(*blend, c.tolerance, c.range), 0);
        const RkgSurface* approximation = held.GetApproximation();
        ASSERT_NE(approximation, nullptr);
        EXPECT_EQ(approximation->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
        const Box2 box = approximation->GetDomain();
        const double lo = c.range != nullptr ? c.range->min : domain.min.x;
        EXPECT_NEAR(box.min.x, lo, 1e-12 * (1 + std::fabs(lo)));
        EXPECT_NEAR(box.max.x, domain.max.x, 1e-12 * (1 + std::fabs(domain.max.x)));
        for (int i = 0; i <= 10; ++i) {
            for (int j = 0; j <= 10; ++j) {
                const Point2 uv = Box2PointAt(box, i / 10.0, j / 10.0);
                const Point3 p = At(*approximation, uv.x, uv.y);
                // Compares at equal parameters, so the approximation must keep the blend's
                // parameterization and not merely its shape. The next check measures the distance
                // from the spine, which is independent of the blend's own evaluation.
                EXPECT_TRUE(Near(p, At(*blend, uv.x, uv.y), c.tolerance));
                EXPECT_NEAR(std::hypot(p.x - 1, p.z - 1), 1.0, c.tolerance);
            }
        }
    }
}

TEST(RkgApproximateBlendSurface, RefusesOtherKindsAndBadRangesAndClearsTheOldResult) {
    const RkgCountedPtr<RkgSurface> blend = CornerBlend();
    const RkgBlendSurface& held = static_cast<const RkgBlendSurface&>(*blend);
    RkgCountedPtr<RkgSurface> cylinder = Cylinder(1);
    EXPECT_EQ(RkgApproximateBlendSurface(*cylinder, 1e-6, nullptr), RkgStatusNotOffered);
    const Box2 domain = blend->GetDomain();
    // A default interval counts as empty, which is refused differently from a null range, since
    // null stands for the whole domain.
    const Interval empty;
    const Interval outside(domain.max.x + 1, domain.max.x + 2);
    struct Bad {
        const char* name;
        double tolerance;
        const Interval* range;
        std::int32_t status;
    } cases[] = {
        {"zero tolerance", 0.0, nullptr, RkgStatusBadArgument},
        {"NaN tolerance", std::nan(""), nullptr, RkgStatusBadArgument},
        {"empty range", 1e-6, &empty, RkgStatusEmptyInterval},
        {"range outside", 1e-6, &outside, RkgStatusEmptyInterval},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.name);
        // A good approximation is stored anew before each bad call. Without this, the null check
        // after the call could pass simply because nothing had been there.
        ASSERT_EQ(RkgApproximateBlendSurface(*blend, 1e-6, nullptr), 0);
        ASSERT_NE(held.GetApproximation(), nullptr);
        EXPECT_EQ(RkgApproximateBlendSurface(*blend, c.tolerance, c.range), c.status);
        EXPECT_EQ(held.GetApproximation(), nullptr);
    }
    ASSERT_EQ(RkgApproximateBlendSurface(*blend, 1e-6, nullptr), 0);
    // The placement is the default one and there is no scale, yet the stored approximation must
    // still be dropped: any call to Transform makes it stale as far as this test is concerned.
    ASSERT_EQ(blend->Transform(RkgAxis2Placement(), nullptr), 0);
    EXPECT_EQ(held.GetApproximation(), nullptr);
}

// ---------------------------------------------------------------------------
// Parameter boxes of space boxes

TEST(RkgSurface, SpaceBoxToParameterBoxHoldsEveryPointInsideTheBox) {
    // Each case is checked from two sides. Points inside the space box must fall inside the
    // answer, and the answer's share of the domain is capped so that returning the whole domain
    // does not pass. The cylinder's box needs 60 of 360 degrees and 1 of 10 in height, about 0.017
    // against a cap of 0.05. Across the seam, longitudes near both 0 and 360 are needed, so the
    // cap there is the full domain.
    struct Case {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>()> surface;
        Box3 space;
        // Most of the domain's area the answer may cover.
        double share;
    } cases[] = {
        {"extrusion", Extrusion, Box3(Point3(0.5, -1, 1), Point3(1.5, 1, 2)), 0.2},
        {"cylinder", [] { return Cylinder(2); }, Box3(Point3(-1, 1, 2), Point3(1, 3, 3)), 0.05},
        {"sphere cap", [] { return Sphere(3); }, Box3(Point3(-1, -1, 2.5), Point3(1, 1, 3.5)), 0.5},
        {"B-spline", [] { return AsBSpline(*Sphere(3), Box2(Point2(0, -90), Point2(360, 90))); },
         Box3(Point3(-1, 2, -1), Point3(1, 4, 1)), 0.2},
        {"across the seam", [] { return Sphere(3); }, Box3(Point3(2, -1, -1), Point3(4, 1, 1)), 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkgSurface> surface = c.surface();
        // The sampling grid and the area share are both measured over the domain, so it is first
        // fixed to heights 0 to 10.
        if (surface->GetType() == RkgTypeCylinder) {
            ASSERT_EQ(surface->SetDomain(Box2(Point2(0, 0), Point2(360, 10))), 0);
        }
        if (surface->GetType() == RkgTypeSurfOfExtrusion) {
            ASSERT_EQ(surface->SetDomain(Box2(Point2(0, 0), Point2(4, 1))), 0);
        }
        Box2 out;
        ASSERT_EQ(surface->SpaceBoxToParameterBox(c.space, out), 0);
        // An inverted box means that nothing was hit, so this rules out an empty answer before the
        // bounds are used.
        ASSERT_LE(out.min.x, out.max.x);
        const Box2 domain = surface->GetDomain();
        int inside = 0;
        for (int i = 0; i <= 120; ++i) {
            for (int j = 0; j <= 120; ++j) {
                const Point2 uv = Box2PointAt(domain, i / 120.0, j / 120.0);
                const Point3 p = At(*surface, uv.x, uv.y);
                // Points outside the space box put no demand on the answer, which may be larger
                // than strictly needed within the allowed share.
                if (p.x < c.space.min.x || p.x > c.space.max.x || p.y < c.space.min.y || p.y > c.space.max.y ||
                    p.z < c.space.min.z || p.z > c.space.max.z) {
                    continue;
                }
                ++inside;
                EXPECT_TRUE(uv.x >= out.min.x && uv.x <= out.max.x && uv.y >= out.min.y && uv.y <= out.max.y)
                    << uv.x << " " << uv.y;
            }
        }
        // Guards against a case where no sample falls inside the box, as the loop would then have
        // checked nothing.
        EXPECT_GT(inside, 0);
        const double area = (out.max.x - out.min.x) * (out.max.y - out.min.y);
        EXPECT_LE(area, c.share * (domain.max.x - domain.min.x) * (domain.max.y - domain.min.y));
    }
}

TEST(RkgSurface, SpaceBoxToParameterBoxAnswersEmptyWhenMissedAndRefusesEmptyBoxes) {
    const RkgCountedPtr<RkgSurface> sphere = Sphere(3);
    // Starts as a valid box, so finding it inverted afterwards shows that the call wrote the empty
    // answer.
    Box2 out(Point2(0, 0), Point2(1, 1));
    // The cube's corners are sqrt(3), about 1.73, from the centre and so inside the radius 3
    // sphere, and its surface is never reached. A miss is a success with an empty result, whereas
    // an empty or NaN space box is an error.
    ASSERT_EQ(sphere->SpaceBoxToParameterBox(Box3(Point3(-1, -1, -1), Point3(1, 1, 1)), out), 0);
    EXPECT_GT(out.min.x, out.max.x);
    EXPECT_EQ(sphere->SpaceBoxToParameterBox(Box3(), out), RkgStatusEmptyInterval);
    EXPECT_EQ(sphere->SpaceBoxToParameterBox(Box3(Point3(std::nan(""), 0, 0), Point3(1, 1, 1)), out),
              RkgStatusBadArgument);
}

// ---------------------------------------------------------------------------
// Projection through a lent solver

struct SolverAnswer {
    std::int32_t status;
    Point2 uv;
};

// Reads the prepared answer through the context pointer, which must not be null when this solver
// is lent. The uv is written even when the status is a failure, so the failing case offers a wrong
// (300, 4) that the caller has to ignore.
std::int32_t Lent(const RkgSurface&, const Point3&, void* context, Point2& out) {
    const SolverAnswer* answer = static_cast<const SolverAnswer*>(context);
    out = answer->uv;
    return answer->status;
}

TEST(RkgSurface, ProjectPointWithSolverPolishesTheSolversAnswerOrFallsBack) {
    RkgCountedPtr<RkgSurface> cylinder = Cylinder(2);
    ASSERT_EQ(cylinder->SetDomain(Box2(Point2(0, -5), Point2(360, 5))), 0);
    const Point3 point(0, 5, 1);  // foot (90, 1)
    // The answers range from exact to unusable, yet the same foot is expected each time. The guess
    // (80, 1.5) has to be refined, and (450, 1) is the same space point as (90, 1) but lies
    // outside 0 to 360, so it must not be returned as it is.
    struct Case {
        const char* name;
        bool lend;
        SolverAnswer answer;
    } cases[] = {
        {"near guess", true, {0, Point2(80, 1.5)}},
        {"exact guess", true, {0, Point2(90, 1)}},
        {"failing solver", true, {-1, Point2(300, 4)}},
        {"outside the domain", true, {0, Point2(450, 1)}},
        {"NaN answer", true, {0, Point2(std::nan(""), 1)}},
        {"no solver", false, {0, Point2()}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts away from the expected foot, so a call that returns 0 without writing its result
        // would fail.
        Point2 uv(-1, -1);
        ASSERT_EQ(cylinder->ProjectPointWithSolver(point, c.lend ? Lent : nullptr, &c.answer, uv), 0);
        EXPECT_NEAR(uv.x, 90.0, 1e-9);
        EXPECT_NEAR(uv.y, 1.0, 1e-9);
    }
    Point2 uv;
    EXPECT_EQ(cylinder->ProjectPointWithSolver(Point3(std::nan(""), 0, 0), nullptr, nullptr, uv),
              RkgStatusBadArgument);
}

// ---------------------------------------------------------------------------
// Scale removal

TEST(RkgSurface, RemoveScalingKeepsTheRigidPlacementInTheSameParameters) {
    // A rigid frame that is not aligned with the axes, so an error in the rotation cannot hide
    // behind an identity map.
    const RkgAxis2Placement frame = rkgtest::TiltedFrame();
    struct Case {
        const char* name;
        std::function<RkgCountedPtr<RkgSurface>(const RkgAxis2Placement&)> make;
    } cases[] = {
        {"cylinder", [](const RkgAxis2Placement& p) { return Cylinder(2, p); }},
        {"cone",
         [](const RkgAxis2Placement& p) {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeCone(p, 3, 20, out), 0);
             return out;
         }},
        {"torus",
         [](const RkgAxis2Placement& p) {
             RkgCountedPtr<RkgSurface> out;
             EXPECT_EQ(MakeTorus(p, 5, 1, out), 0);
             return out;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The reference is built directly in the frame. The scaled surface is built in the default
        // placement and then moved there with a scale, so removing the scale has to bring back the
        // reference point for point.
        const RkgCountedPtr<RkgSurface> reference = c.make(frame);
        RkgCountedPtr<RkgSurface> scaled = c.make(RkgAxis2Placement());
        // Stretches along the surface's own axis before the frame is applied, so a cylinder point
        // at height 0.7 moves to 1.4 along the axis. The axes stay perpendicular, which is what
        // allows the rigid frame to be recovered exactly.
        const Point3 scale(1, 1, 2);
        ASSERT_EQ(scaled->Transform(frame, &scale), 0);
        // The scaled surface really differs from the reference.
        EXPECT_GT(Point3Distance(At(*scaled, 30, 0.7), At(*reference, 30, 0.7)), 1e-3);
        RkgCountedPtr<RkgSurface> unscaled;
        ASSERT_EQ(scaled->RemoveScaling(unscaled), 0);
        ASSERT_TRUE(unscaled);
        EXPECT_EQ(unscaled->GetType(), reference->GetType());
        for (const Point2 uv : {Point2(0, 0), Point2(30, 0.7), Point2(200, -1.5), Point2(359, 2)}) {
            const Point3 expected = At(*reference, uv.x, uv.y);
            EXPECT_TRUE(Near(At(*unscaled, uv.x, uv.y), expected, 1e-12 * rkgtest::Size(expected)));
        }
        // The source keeps its scale.
        EXPECT_GT(Point3Distance(At(*scaled, 30, 0.7), At(*reference, 30, 0.7)), 1e-3);
    }
}

TEST(RkgSurface, RemoveScalingMakesARigidFrameOfASkewedMapAndCopiesUnscaledSurfaces) {
    // Scale after a rotation: the map is no longer a scaled frame.
    RkgCountedPtr<RkgSurface> skewed = Cylinder(2, rkgtest::TiltedFrame());
    // The three factors differ and act on an already tilted cylinder, so its axes end up no longer
    // perpendicular. There is no original frame to compare with, and the test checks that the
    // result is rigid and has the right radius.
    const Point3 scale(1, 2, 3);
    ASSERT_EQ(skewed->Transform(RkgAxis2Placement(), &scale), 0);
    RkgCountedPtr<RkgSurface> unscaled;
    ASSERT_EQ(skewed->RemoveScaling(unscaled), 0);
    const RkgTransformation* rigid = static_cast<const RkgParamSurface&>(*unscaled).GetTransformationData();
    ASSERT_NE(rigid, nullptr);
    EXPECT_TRUE(rigid->IsSimilarity());
    // A similarity alone would still allow a uniform scale, so the length factor is checked as
    // well.
    EXPECT_NEAR(rigid->GetLengthFactor(), 1.0, 1e-12);
    // The distance of points from the axis is the radius again.
    Point3 grid[4];
    for (const Point2 uv : {Point2(0, 0), Point2(90, 0), Point2(210, 0)}) {
        ASSERT_EQ(unscaled->Evaluate(uv, 1, nullptr, 0, grid), 0);
        // Slot 1 holds the derivative along the height, which for a cylinder points along its
        // axis. Dividing by its length gives the unit axis that the projection below needs.
        const Point3 axis = Vector3Divide(grid[1], std::sqrt(Vector3Dot(grid[1], grid[1])));
        const Point3 centre = At(*unscaled, 0, 0);
        const Point3 opposite = At(*unscaled, 180, 0);
        // The points at 0 and 180 degrees lie opposite each other, so their midpoint is on the
        // axis.
        const Point3 middle = Vector3Scale(Vector3Add(centre, opposite), 0.5);
        const Point3 r = Vector3Difference(grid[0], middle);
        // Subtracting the squared part along the axis leaves the squared distance from it, which
        // must be 2 * 2 = 4.
        EXPECT_NEAR(Vector3Dot(r, r) - Vector3Dot(r, axis) * Vector3Dot(r, axis), 4.0, 1e-10);
    }

    // Neither surface carries a scale, yet RemoveScaling must still give a separate object with
    // the same points and not hand back the source. The parameters (20, -30) lie inside both, as
    // the B-spline covers longitudes 0 to 90 and latitudes -90 to 0.
    for (const auto& plain : {Sphere(3), AsBSpline(*Sphere(3), Box2(Point2(0, -90), Point2(90, 0)))}) {
        RkgCountedPtr<RkgSurface> copy;
        ASSERT_EQ(plain->RemoveScaling(copy), 0);
        ASSERT_TRUE(copy);
        EXPECT_NE(copy.Get(), plain.Get());
        EXPECT_TRUE(Near(At(*copy, 20, -30), At(*plain, 20, -30), 1e-12));
    }
}

// ---------------------------------------------------------------------------
// The pole test

// A bicubic patch whose whole u = 1 row meets at one point.
RkgCountedPtr<RkgSurface> PinchedPatch() {
    RkgArray<Point3> points;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            // Narrows the rows from full width at i = 0 to nothing at i = 3, where the four
            // control points coincide at (3, 0, 0). That row is the edge u = 1, so its points
            // share one position whatever v is.
            const double shrink = i == 3 ? 0.0 : 1.0 - i / 3.0;
            points.Append(Point3(i, shrink * (j - 1.5), 0.2 * i * j * shrink));
        }
    }
    RkgArray<double> knots;
    // Two knots of multiplicity 4 make a single clamped cubic patch, so its corners are the corner
    // control points: (0, -1.5, 0) at (0, 0) and (3, 0, 0) at (1, 1).
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> mults;
    mults.Append(4);
    mults.Append(4);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(points, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, out), 0);
    return out;
}

TEST(RkgSurface, TestPointFindsPolesOnly) {
    RkgCountedPtr<RkgSurface> cone;
    // The tangent of the angle is -0.5, so the radius falls from 10 by half the height and reaches
    // zero at height 20, the apex used in the table.
    ASSERT_EQ(MakeCone(RkgAxis2Placement(), 10, -26.56505117707799, cone), 0);
    struct Case {
        const char* name;
        RkgCountedPtr<RkgSurface> surface;
        Point2 uv;
        bool pole;
        Point3 point;
    } cases[] = {
        {"sphere north pole", Sphere(3), Point2(37, 90), true, Point3(0, 0, 3)},
        {"sphere equator", Sphere(3), Point2(37, 0), false, Point3(3 * std::cos(37 * rkgtest::kPi / 180),
                                                                   3 * std::sin(37 * rkgtest::kPi / 180), 0)},
        {"cone apex", cone, Point2(0, 20), true, Point3(0, 0, 20)},
        {"plane corner", Plane(Point3(), Point3(0, 0, 1)), Point2(12345, 12345), false, Point3(12345, 12345, 0)},
        {"pinched corner", PinchedPatch(), Point2(1, 1), true, Point3(3, 0, 0)},
        {"open corner", PinchedPatch(), Point2(0, 0), false, Point3(0, -1.5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Point3 p;
        // The answer says whether the parameters sit on a pole, and the point is filled in either
        // way, as the next check shows for the cases that are not poles.
        EXPECT_EQ(c.surface->TestPoint(c.uv, p, 1e-6), c.pole);
        EXPECT_TRUE(Near(p, c.point, 1e-9 * rkgtest::Size(c.point)));
    }
    // Reversing both directions moves the pinched row to the start.
    RkgCountedPtr<RkgSurface> patch = PinchedPatch();
    // After both reversals the parameters (0, 0) name the old corner (1, 1), which is pinched, and
    // (1, 1) names the old open corner. The test has to follow the current parameters and not a
    // remembered edge.
    ASSERT_EQ(patch->Reverse(0), 0);
    ASSERT_EQ(patch->Reverse(1), 0);
    Point3 p;
    EXPECT_FALSE(patch->TestPoint(Point2(1, 1), p, 1e-6));
    EXPECT_TRUE(patch->TestPoint(Point2(0, 0), p, 1e-6));
    // The parameters are a real pole of the sphere, but a NaN tolerance must give false and not a
    // match.
    EXPECT_FALSE(Sphere(3)->TestPoint(Point2(0, 90), p, std::nan("")));
}

}  // namespace

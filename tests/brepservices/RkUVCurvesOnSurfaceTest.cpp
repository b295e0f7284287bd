// UV curves of 3D curves on RKGEOM surfaces through the kit, and the
// curve-surface solve: the known images on a cylinder (u in degrees) and a
// plane, the seam split, appending, the exact measure and the failures.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/RkCurveOnSurfaceApproximation.h"
#include "brepservices/RkUVCurvesOnSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

using namespace rkeval;

constexpr double kTol = 1e-6;

RkgCountedPtr<RkgSurface> Cylinder() {
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, s), 0);
    return s;
}

RkgCountedPtr<RkgSurface> Plane() {
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), s), 0);
    return s;
}

// Takes over the uncounted curves the services append.
struct Pieces {
    RkgArray<RkgCurve*> list;
    std::vector<RkgCountedPtr<RkgCurve>> Take() {
        std::vector<RkgCountedPtr<RkgCurve>> held;
        for (std::uint32_t i = 0; i < list.size; ++i) held.emplace_back(list.data[i]);
        list.size = 0;
        return held;
    }
    ~Pieces() { Take(); }
};

Point3 At(const RkgCurve& c, double t) {
    Point3 p;
    EXPECT_EQ(c.EvaluatePoint(t, nullptr, 1, p), 0);
    return p;
}

// The largest distance, at 200 samples of each piece, between the surface
// at the piece's UV point and the 3D curve at the same parameter.
double Gap(const RkgSurface& surface, const RkgCurve& curve, const std::vector<RkgCountedPtr<RkgCurve>>& pieces) {
    double worst = 0.0;
    for (const auto& piece : pieces) {
        const Interval over = piece->GetInterval();
        for (int i = 0; i < 200; ++i) {
            const double t = over.min + (over.max - over.min) * (i + 0.5) / 200;
            const Point3 uv = At(*piece, t);
            Point3 s;
            EXPECT_EQ(surface.EvaluatePoint(Point2(uv.x, uv.y), s), 0);
            const Point3 c = At(curve, t);
            worst = std::fmax(worst, std::sqrt((s.x - c.x) * (s.x - c.x) + (s.y - c.y) * (s.y - c.y) +
                                               (s.z - c.z) * (s.z - c.z)));
        }
    }
    return worst;
}

using UVCurves = KitSession;

TEST_F(UVCurves, CircleOnTheCylinderIsAStraightLineAtItsHeight) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 3), 2);
    Pieces pieces;
    double value = 0.0;
    ASSERT_EQ(ComputeUVCurvesOnSurface(*cylinder, *circle, Interval(10, 170), &kTol, value, pieces.list, 0), 0);
    ASSERT_EQ(pieces.list.size, 1u);
    // The same call with the same array appends a second curve.
    ASSERT_EQ(ComputeUVCurvesOnSurface(*cylinder, *circle, Interval(10, 170), &kTol, value, pieces.list, 0), 0);
    ASSERT_EQ(pieces.list.size, 2u);
    EXPECT_EQ(pieces.list.data[0]->GetReferenceCount(), 0u);
    const std::vector<RkgCountedPtr<RkgCurve>> held = pieces.Take();
    for (const auto& uv : held) {
        EXPECT_EQ(uv->GetDimension(), 2u);
        const Interval over = uv->GetInterval();
        EXPECT_NEAR(over.min, 10.0, 1e-9);
        EXPECT_NEAR(over.max, 170.0, 1e-9);
        for (int i = 0; i < 200; ++i) {
            const Point3 p = At(*uv, over.min + (over.max - over.min) * i / 199.0);
            EXPECT_NEAR(p.y, 3.0, 1e-6);
            EXPECT_GE(p.x, 10.0 - 1e-6);
            EXPECT_LE(p.x, 170.0 + 1e-6);
        }
    }
    EXPECT_LE(Gap(*cylinder, *circle, held), kTol);
}

TEST_F(UVCurves, SegmentOnAPlaneAndArcAcrossTheSeam) {
    const struct {
        RkgCountedPtr<RkgSurface> surface;
        RkgCountedPtr<RkgCurve> curve;
        Interval over;
        std::uint32_t pieces;
    } rows[] = {
        {Plane(), Segment(Point3(1, 1, 0), Point3(4, 5, 0)), Interval(0, 5), 1},
        // 300° to 420° of the circle: the seam at 360° splits it.
        {Cylinder(), Circle(Point3(0, 0, 1), 2), Interval(300, 420), 2},
    };
    for (const auto& row : rows) {
        for (const bool exact : {false, true}) {
            SCOPED_TRACE(exact);
            Pieces pieces;
            double value = -1.0;
            const std::int32_t status =
                exact ? ComputeUVCurvesOnSurfaceExact(*row.surface, *row.curve, row.over, &kTol, &value, pieces.list)
                      : ComputeUVCurvesOnSurface(*row.surface, *row.curve, row.over, &kTol, value, pieces.list, 0);
            ASSERT_EQ(status, 0);
            ASSERT_EQ(pieces.list.size, row.pieces);
            const std::vector<RkgCountedPtr<RkgCurve>> held = pieces.Take();
            EXPECT_LE(Gap(*row.surface, *row.curve, held), kTol);
            if (exact) {
                // Exact inputs: the measured deviation is tiny, and measured.
                EXPECT_GE(value, 0.0);
                EXPECT_LE(value, 1e-9);
            }
        }
    }
}

TEST_F(UVCurves, FailuresAnswerTheirStatus) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 3), 2);
    Pieces pieces;
    double value = 0.0;
    // An empty interval reaches the kit as its empty extent: nothing to
    // project.
    EXPECT_EQ(ComputeUVCurvesOnSurface(*cylinder, *circle, Interval(170, 10), &kTol, value, pieces.list, 0), -1);
    EXPECT_EQ(ComputeUVCurvesOnSurfaceExact(*cylinder, *circle, Interval(170, 10), &kTol, &value, pieces.list), -1);
    EXPECT_EQ(value, 0.0);
    // A 2D curve cannot be dropped.
    const RkgCountedPtr<RkgCurve> flat = Segment(Point3(0, 0, 0), Point3(1, 1, 0), 2);
    EXPECT_EQ(ComputeUVCurvesOnSurface(*cylinder, *flat, flat->GetInterval(), &kTol, value, pieces.list, 0), -1);
    EXPECT_EQ(pieces.list.size, 0u);
    // The caller's objects keep their counts.
    EXPECT_EQ(cylinder->GetReferenceCount(), 1u);
    EXPECT_EQ(circle->GetReferenceCount(), 1u);
}

TEST_F(UVCurves, IntersectCurveWithSurfaceGivesCurveAndSurfaceParameters) {
    // The line x = 1, y = 0 along z meets nothing; the line through the axis
    // along x meets the cylinder at 0° and 180°.
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkgCountedPtr<RkgCurve> across = Segment(Point3(-4, 0, 1.5), Point3(4, 0, 1.5));
    RkgArray<RkSolverSolution> out;
    ASSERT_EQ(IntersectCurveWithSurface(*cylinder, *across, Interval(0, 8), &kTol, out), 0);
    ASSERT_EQ(out.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkSolverSolution& s = out.data[i];
        EXPECT_EQ(s.kind, 1u);
        const bool near = s.value < 4;
        EXPECT_NEAR(s.value, near ? 2.0 : 6.0, 1e-6);
        EXPECT_NEAR(std::fmod(s.points[0].parameter + 360.0, 360.0), near ? 180.0 : 0.0, 1e-4);
        EXPECT_NEAR(s.points[0].value, 1.5, 1e-6);
    }
    const RkgCountedPtr<RkgCurve> inside = Segment(Point3(1, 0, 0), Point3(1, 0, 4));
    ASSERT_EQ(IntersectCurveWithSurface(*cylinder, *inside, Interval(0, 4), &kTol, out), 0);
    EXPECT_EQ(out.size, 0u);
}

}  // namespace

namespace {

using namespace rkeval;

RkgCountedPtr<RkgSurface> Torus() {
    RkgCountedPtr<RkgSurface> s;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 5.0, 1.0, s), 0);
    return s;
}

using KitProjection = KitSession;

// Surface points go back to their own (u, v); the domain's start and a
// point off the surface go to the nearest foot.
TEST_F(KitProjection, TorusPointsGoBackToTheirParameters) {
    const RkgCountedPtr<RkgSurface> torus = Torus();
    Box2 domain;
    torus->GetDomain(domain);
    const double du = domain.max.x - domain.min.x, dv = domain.max.y - domain.min.y;
    for (const double s : {0.1, 0.37, 0.5, 0.83})
        for (const double t : {0.2, 0.45, 0.7}) {
            const Point2 uv(domain.min.x + s * du, domain.min.y + t * dv);
            Point3 p;
            ASSERT_EQ(torus->EvaluatePoint(uv, p), 0);
            Point2 back;
            ASSERT_EQ(KitPointProjectionCallback(*torus, p, nullptr, back), 0);
            EXPECT_NEAR(back.x, uv.x, 1e-9 * (1 + std::fabs(uv.x)));
            EXPECT_NEAR(back.y, uv.y, 1e-9 * (1 + std::fabs(uv.y)));
        }
    EXPECT_EQ(torus->GetReferenceCount(), 1u);
}

using CurveOnSurface = KitSession;

// A UV segment at v = 2 on the cylinder traces the circle of radius 2 at
// height 2; the 3D curve keeps the UV curve's parameter.
TEST_F(CurveOnSurface, UVSegmentTracesItsCircle) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const RkgCountedPtr<RkgCurve> uv = Segment(Point3(20, 2, 0), Point3(200, 2, 0), 2);
    RkgCountedPtr<RkgCurve> traced;
    ASSERT_EQ(ApproximateCurveOnSurface(*cylinder, *uv, uv->GetInterval(), 1e-6, traced), 0);
    ASSERT_FALSE(traced.IsNull());
    EXPECT_EQ(traced->GetDimension(), 3u);
    const Interval over = uv->GetInterval();
    for (int i = 0; i <= 50; ++i) {
        const double t = over.min + (over.max - over.min) * i / 50;
        const Point3 q = At(*uv, t);
        Point3 expected;
        ASSERT_EQ(cylinder->EvaluatePoint(Point2(q.x, q.y), expected), 0);
        const Point3 p = At(*traced, t);
        EXPECT_NEAR(p.x, expected.x, 1e-6);
        EXPECT_NEAR(p.y, expected.y, 1e-6);
        EXPECT_NEAR(p.z, 2.0, 1e-6);
    }
    // A 3D curve is no UV curve: refused, and no curve.
    const RkgCountedPtr<RkgCurve> space = Segment(Point3(0, 0, 0), Point3(1, 1, 1));
    EXPECT_NE(ApproximateCurveOnSurface(*cylinder, *space, space->GetInterval(), 1e-6, traced), 0);
    EXPECT_TRUE(traced.IsNull());
}

}  // namespace

namespace {

using namespace rkeval;

TEST(UVCurveByGeometry, CircleOnTheCylinderAndAFailingProjection) {
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 3), 2);
    ASSERT_EQ(circle->SetInterval(Interval(10, 170)), 0);
    double tolerance = 1e-6, reached = -1.0;
    RkgCountedPtr<RkgCurve> uv;
    ASSERT_EQ(ComputeUVCurveOnSurface(cylinder, circle, 0, &tolerance, &reached, uv), 0);
    ASSERT_FALSE(uv.IsNull());
    EXPECT_EQ(reached, tolerance);
    EXPECT_GE(tolerance, 1e-6);
    for (int i = 0; i <= 50; ++i) {
        const Point3 p = At(*uv, 10 + 160.0 * i / 50);
        EXPECT_NEAR(p.y, 3.0, 1e-6);
        EXPECT_NEAR(p.x, 10 + 160.0 * i / 50, 1e-5);
    }
    // A 2D curve cannot be projected: its status, no curve, 0.0 reached.
    const RkgCountedPtr<RkgCurve> flat = Segment(Point3(0, 0, 0), Point3(1, 1, 0), 2);
    reached = -1.0;
    uv = circle;
    EXPECT_NE(ComputeUVCurveOnSurface(cylinder, flat, 0, &tolerance, &reached, uv), 0);
    EXPECT_TRUE(uv.IsNull());
    EXPECT_EQ(reached, 0.0);
}

}  // namespace

// The two solvers the adapter lends RKGEOM's plane section, and the plane
// section and iso-curves the adapter asks of RKGEOM.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "IwRkgAdapterSession.h"
#include "IwRkgFixtures.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgSolverOperations.h"

namespace {

using namespace iwrkg;

// Runs RKGEOM's intersections against shapes whose answers can be worked out by hand: the two
// solvers called directly, then handed to IntersectSurfaceWithPlane as callbacks, then plane
// sections and iso-curves asked of an adapter. The kit context that the base fixture sets before
// each test serves the conversions. Curves are checked as geometry, by sampling points along them,
// so little depends on how a curve is represented. CountingSolver and the torus test share the
// counters depth and deepest, which the test zeroes before each section.
struct IwRkgSurfaceServices : AdapterSession {
    // The caller ends the plane with Destroy(1). The checks inside are EXPECT because a fatal
    // gtest assertion cannot stand in a function that returns a value.
    IwPlane* KitPlane(const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y) {
        IwAxis2Placement frame;
        EXPECT_EQ(frame.Set(origin, x, y), 1000u);
        IwPlane* plane = nullptr;
        EXPECT_EQ(IwPlane::CreatePlane(&context, frame, plane), 1000u);
        return plane;
    }
};

// Distances from the Z axis of points along the curve, and their heights.
void Sample(const IwCurve& curve, std::vector<double>& radii, std::vector<double>& heights) {
    const IwExtent1d range = curve.GetInterval();
    // Seventeen points with both ends included. The lists are appended to, not cleared, and a
    // failed evaluation returns from Sample but not from the test that called it.
    for (int k = 0; k <= 16; ++k) {
        IwVector3d p{};
        ASSERT_EQ(curve.EvaluatePoint(range.min + k * (range.max - range.min) / 16, p), 1000u);
        radii.push_back(std::hypot(p.x, p.y));
        heights.push_back(p.z);
    }
}

TEST_F(IwRkgSurfaceServices, CurveSurfaceRecordsCarryTheKitParameters) {
    // The segment runs along x at y 0 and height 1 and crosses the cylinder of radius 2 at x -2
    // and x 2. The intervals further down fit a line parameter equal to x + 5, which puts the hits
    // at 3 and 7.
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(-5, 0, 1), Point3(5, 0, 1), 3, line), 0);
    Interval range;
    line.GetPointer()->GetInterval(range);
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder();
    const std::uint32_t counts[2] = {cylinder.GetPointer()->GetReferenceCount(), line.GetPointer()->GetReferenceCount()};
    RkgArray<CurveSurfaceIntersection> found;
    // A leftover entry shows whether the solver replaces the array's contents: were the results
    // appended, the size below would be 3 and not 2.
    found.Append(CurveSurfaceIntersection());
    const double tolerance = 1e-9;
    ASSERT_EQ(ComputeCurveSurfaceIntersections(*cylinder.GetPointer(), *line.GetPointer(), range, &tolerance, found),
              0);
    ASSERT_EQ(found.size, 2u);
    std::vector<CurveSurfaceIntersection> records(found.data, found.data + found.size);
    // The order of the hits is not part of the check. Sorted by curve parameter, the hit at x -2
    // comes first and matches the expected arrays index by index.
    std::sort(records.begin(), records.end(),
              [](const CurveSurfaceIntersection& a, const CurveSurfaceIntersection& b) { return a.value < b.value; });
    const double wantX[2] = {-2, 2};
    const double wantU[2] = {180, 0};
    for (int k = 0; k < 2; ++k) {
        const CurveSurfaceIntersection& r = records[k];
        EXPECT_EQ(r.kind, 1u);
        // The start parameters are laid out as curve parameter, surface u in degrees, surface v; v
        // is the height, 1 along the whole line.
        EXPECT_EQ(r.value, r.start.parameters[0]);
        Point3 p;
        ASSERT_EQ(line.GetPointer()->EvaluatePoint(r.value, nullptr, 1, p), 0);
        EXPECT_NEAR(p.x, wantX[k], 1e-7);
        // 0 and 360 are the same seam.
        EXPECT_NEAR(std::fmod(r.start.parameters[1] + 360, 360), wantU[k], 1e-6);
        EXPECT_NEAR(r.start.parameters[2], 1, 1e-7);
        EXPECT_EQ(r.end.parameters[0], 0.0);
    }
    // The interval bounds the curve; no tolerance takes the toolkit's; an
    // empty interval is a reported failure with nothing found.
    struct Row {
        Interval interval;
        const double* tolerance;
        std::int32_t code;
        std::uint32_t count;
    };
    // With hits at 3 and 7, [0, 10] holds both, [0, 5] just the first and [4, 6] neither, which is
    // a success with no records. The default Interval is the empty one, and it returns -1.
    const Row rows[] = {{Interval(0, 10), nullptr, 0, 2}, {Interval(0, 5), &tolerance, 0, 1},
                        {Interval(4, 6), &tolerance, 0, 0}, {Interval(), &tolerance, -1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.interval.min);
        // Added anew for each row, so that the rows that expect 0 also prove that the array is
        // emptied, on the failing call too.
        found.Append(CurveSurfaceIntersection());
        EXPECT_EQ(ComputeCurveSurfaceIntersections(*cylinder.GetPointer(), *line.GetPointer(), row.interval,
                                                   row.tolerance, found),
                  row.code);
        EXPECT_EQ(found.size, row.count);
    }
    // Inputs held uncounted survive the call.
    EXPECT_EQ(cylinder.GetPointer()->GetReferenceCount(), counts[0]);
    EXPECT_EQ(line.GetPointer()->GetReferenceCount(), counts[1]);
}

// RKGEOM may hand the solvers objects nobody counts: the adapters made on
// them hold and release a reference, which must not end them.
TEST_F(IwRkgSurfaceServices, UncountedInputsOutliveTheSolvers) {
    RkgSurface* surface = nullptr;
    RkgCurve* line = nullptr;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, surface), 0);
    ASSERT_EQ(MakeLineSegment(Point3(-5, 0, 1), Point3(5, 0, 1), 3, line), 0);
    ASSERT_EQ(surface->GetReferenceCount(), 0u);
    RkgArray<CurveSurfaceIntersection> found;
    EXPECT_EQ(ComputeCurveSurfaceIntersections(*surface, *line, Interval(0, 10), nullptr, found), 0);
    EXPECT_EQ(found.size, 2u);
    RkgSurface* plane = nullptr;
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(0, 0, 3), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    ASSERT_EQ(MakePlane(frame, plane), 0);
    // The cylinder's box covers the full turn and heights 0 to 10, so the plane at z 3 cuts it in
    // one whole circle, and values gets one entry for that curve.
    Box2 domain(Point2(0, 0), Point2(360, 10));
    Box2 planeDomain(Point2(-10, -10), Point2(10, 10));
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    RkgArray<double> values;
    EXPECT_EQ(ComputeSurfaceSurfaceIntersections(*surface, domain, *plane, planeDomain, 0, 0, 1e-7, 0, curves, &values),
              0);
    EXPECT_EQ(curves.size, 1u);
    EXPECT_EQ(values.size, curves.size);
    // Still alive and still uncounted (ASan would see a freed object).
    EXPECT_EQ(surface->GetReferenceCount(), 0u);
    EXPECT_EQ(line->GetReferenceCount(), 0u);
    EXPECT_EQ(plane->GetReferenceCount(), 0u);
    delete plane;
    delete line;
    delete surface;
}

// The surface-surface solver as RKGEOM calls it, with the depth of nested
// calls: a solver that took a plane partner back into the plane section
// would nest without end.
int depth = 0;
// The deepest nesting since the test last zeroed the counters: 0 if the solver was not called, 1
// if no call came from inside another.
int deepest = 0;
std::int32_t CountingSolver(const RkgSurface& a, const Box2& domainA, const RkgSurface& b, const Box2& domainB,
                            std::uint8_t f1, std::uint8_t f2, double v1, double v2,
                            RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<double>* values) {
    deepest = std::max(deepest, ++depth);
    // The ninth nested call returns -1 without solving, so endless nesting ends as a failed check
    // on deepest and not as a stack overflow.
    const std::int32_t status = depth > 8 ? -1 : ComputeSurfaceSurfaceIntersections(a, domainA, b, domainB, f1, f2, v1,
                                                                                     v2, curves, values);
    --depth;
    return status;
}

// A torus goes to the surface-surface solver; that solver takes the
// toolkit's general path, so it does not come back into the plane section.
TEST_F(IwRkgSurfaceServices, TorusSectionReturnsWithItsTwoCircles) {
    const RkgCountedPtr<RkgSurface> torus = Torus();
    Box2 domain;
    torus.GetPointer()->GetDomain(domain);
    // z = 0 runs along the torus's v seam (v 0 is the outer equator), where
    // the toolkit's general intersection gives up; z = 0.5 cuts it at v 30
    // and 150, in circles of radius 5 -+ cos 30.
    struct Row {
        double z;
        bool solved;
        double inner, outer;
    };
    // At z 0.5 the sine of v is 0.5, so its cosine is plus or minus the root of 0.75, about 0.866,
    // and the radii are about 4.134 and 5.866.
    const Row rows[] = {{0.0, false, 4, 6}, {0.5, true, 5 - std::sqrt(0.75), 5 + std::sqrt(0.75)}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.z);
        RkgAxis2Placement frame;
        ASSERT_EQ(frame.Initialize(Point3(0, 0, row.z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        RkgCountedPtr<RkgSurface> plane;
        ASSERT_EQ(MakePlane(frame, plane), 0);
        RkgArray<RkgCountedPtr<RkgGeometry>> results;
        RkgArray<Point3> points;
        RkgArray<std::uint8_t> flags;
        RkgArray<double> values;
        // Reset for each row; otherwise the nesting found in the first row would hide a missing
        // solver call in the second.
        depth = deepest = 0;
        const std::int32_t status =
            IntersectSurfaceWithPlane(*torus.GetPointer(), domain, *plane.GetPointer(), 1, 0,
                                      ComputeCurveSurfaceIntersections, CountingSolver, 1e-6, 0.0, results, points,
                                      flags, &values);
        EXPECT_EQ(deepest, 1);
        // A failure of the toolkit comes back as RKGEOM's solver failure, not as an empty success.
        ASSERT_EQ(status, row.solved ? 0 : 9008);
        if (!row.solved) {
            EXPECT_EQ(results.size, 0u);
            continue;
        }
        ASSERT_EQ(results.size, 2u);
        // The two circles may come in either order, so each curve sets the flag of the radius it
        // matches, and both flags have to be set at the end.
        bool inner = false, outer = false;
        for (std::uint32_t i = 0; i < results.size; ++i) {
            RkgGeometry* const g = results[static_cast<std::int32_t>(i)].GetPointer();
            ASSERT_TRUE(g != nullptr && g->IsOfType(RkgTypeCurve));
            const auto* const c = static_cast<const RkgCurve*>(g);
            Interval r;
            c->GetInterval(r);
            // Smallest and largest distance from the Z axis over 21 samples. When they agree
            // within 2e-5 the curve keeps to a circle about Z, and lo alone then tells which of
            // the two it is.
            double lo = 1e300, hi = -1e300;
            for (int k = 0; k <= 20; ++k) {
                Point3 p;
                ASSERT_EQ(c->EvaluatePoint(r.min + k * (r.max - r.min) / 20, nullptr, 1, p), 0);
                EXPECT_NEAR(p.z, row.z, 1e-5);
                lo = std::min(lo, std::hypot(p.x, p.y));
                hi = std::max(hi, std::hypot(p.x, p.y));
            }
            EXPECT_LT(hi - lo, 2e-5);
            inner = inner || std::fabs(lo - row.inner) < 1e-5;
            outer = outer || std::fabs(lo - row.outer) < 1e-5;
        }
        EXPECT_TRUE(inner);
        EXPECT_TRUE(outer);
    }
}

TEST_F(IwRkgSurfaceServices, PlaneSectionOfTheCylinderThroughTheAdapter) {
    IwRkgSurface* const a = Adapt(Cylinder());
    struct Row {
        IwVector3d origin, x, y;
        std::uint32_t curves;
    };
    const Row rows[] = {
        {{0, 0, 3}, {1, 0, 0}, {0, 1, 0}, 1},  // z = 3: one circle of radius 2
        {{5, 0, 0}, {0, 1, 0}, {0, 0, 1}, 0},  // x = 5: beside the cylinder
    };
    for (const Row& row : rows) {
        IwPlane* const plane = KitPlane(row.origin, row.x, row.y);
        // Both start true, so the false expected of fallback has to be written by the call.
        bool fallback = true, second = true;
        IwTA<IwCurve*> curves;
        IwTA<IwVector3d> seeds;
        IwTA<bool> closed;
        IwTA<double> tolerances;
        const double tolerance = 1e-7;
        ASSERT_EQ(a->IntersectPlaneNative(a->GetUVDomain(), *plane, &tolerance, nullptr, fallback, second, curves,
                                          seeds, closed, nullptr, &tolerances),
                  1000u);
        EXPECT_FALSE(fallback);
        ASSERT_EQ(curves.GetSize(), row.curves);
        EXPECT_EQ(closed.GetSize(), row.curves);
        // FindElement looks for a flag that is false; finding none means that every curve was
        // reported closed, which holds for the empty row as well.
        std::uint32_t open = 0;
        EXPECT_FALSE(closed.FindElement(false, open));
        for (std::uint32_t i = 0; i < curves.GetSize(); ++i) {
            ASSERT_NE(curves[i], nullptr);
            std::vector<double> radii, heights;
            Sample(*curves[i], radii, heights);
            for (double r : radii) EXPECT_NEAR(r, 2, 1e-7);
            for (double z : heights) EXPECT_NEAR(z, 3, 1e-7);
            curves[i]->Destroy(1);
        }
        plane->Destroy(1);
    }
    a->Destroy(1);
}

TEST_F(IwRkgSurfaceServices, IsoCurvesAreAlwaysAdapters) {
    const RkgCountedPtr<RkgSurface> net = BSpline();
    IwRkgSurface* const a = Adapt(net);
    for (std::uint32_t direction : {0u, 1u}) {
        IwCurve* iso = nullptr;
        // Direction 0 fixes u and lets the curve run along v, direction 1 the reverse. Both values
        // lie inside the domain and off the inner knots 0.8 and 1.
        const double at = direction == 0 ? 1.1 : 2.2;
        ASSERT_EQ(a->CreateIsoCurveNative(&context, direction, at, IwExtent1d{}, iso), 1000u);
        ASSERT_NE(iso, nullptr);
        EXPECT_EQ(iso->GetTypeId(), 14336u);
        EXPECT_FALSE(iso->IsKindOf(14033) && !iso->IsKindOf(14300));
        const IwExtent1d range = iso->GetInterval();
        for (int k = 0; k <= 4; ++k) {
            // The curve's parameter is the surface's own free parameter, without scaling: for
            // direction 0 and t 1.5 both sides give the point at (1.1, 1.5).
            const double t = range.min + k * (range.max - range.min) / 4;
            IwVector3d p{};
            ASSERT_EQ(iso->EvaluatePoint(t, p), 1000u);
            Point3 q;
            ASSERT_EQ(net.GetPointer()->EvaluatePoint(direction == 0 ? Point2(at, t) : Point2(t, at), q), 0);
            EXPECT_LT(Distance(q, p), 1e-12);
        }
        iso->Destroy(1);
    }
    a->Destroy(1);
    // Without a surface: 1006 from both, nothing made, nothing thrown.
    auto* const empty = new (&context) IwRkgSurface();
    IwCurve* iso = nullptr;
    EXPECT_EQ(empty->CreateIsoCurveNative(&context, 0, 1.0, IwExtent1d{}, iso), 1006u);
    EXPECT_EQ(iso, nullptr);
    IwPlane* const plane = KitPlane({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    bool fallback = false, second = false;
    IwTA<IwCurve*> curves;
    IwTA<IwVector3d> seeds;
    IwTA<bool> closed;
    EXPECT_EQ(empty->IntersectPlaneNative({{0, 1}, {0, 1}}, *plane, nullptr, nullptr, fallback, second, curves, seeds,
                                          closed, nullptr, nullptr),
              1006u);
    EXPECT_EQ(curves.GetSize(), 0u);
    plane->Destroy(1);
    empty->Destroy(1);
}

}  // namespace

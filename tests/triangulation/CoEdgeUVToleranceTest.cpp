// UV tolerances, projection with retry and the nearer-bound choice of the
// coedge UV sampler; the period normalisation of parametrisations.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/StubSurface.h"
#include "tessellation/TessSettings.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace {

// A plane-like surface with scripted first derivatives and domain; its global
// search succeeds only at or above a tolerance threshold, and counts calls.
class ScriptedSurface : public palvex::test::StubSurface {
public:
    Point3 du = Point3(1, 0, 0);
    Point3 dv = Point3(0, 1, 0);
    Box2 domain = Box2(Point2(0, 0), Point2(1, 1));
    // ProjectPoint answers 7 for a tolerance strictly below this, so a tolerance equal to it
    // succeeds and 0.0 lets every non-negative tolerance through.
    double succeedFrom = 0.0;
    // Written by const overrides, hence mutable. It gets one entry per search, failed ones
    // included, so a test that counts calls must clear it between cases.
    mutable std::vector<double> tolerances;
    mutable Point2 evaluatedAt;

    // The grid holds side * side points with the v derivative order running fastest. For order 1
    // that is position, dv, du and a zero mixed derivative at indices 0, 1, 2 and 3.
    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t, Point3* grid,
                          std::uint8_t, std::uint8_t) const override {
        evaluatedAt = uv;
        const std::uint32_t side = order + 1;
        for (std::uint32_t k = 0; k < side * side; ++k) grid[k] = Point3();
        grid[0] = Point3(uv.x, uv.y, 0);
        // At order 0 the grid is a single point, and writing the derivatives would run past its
        // end.
        if (order >= 1) {
            grid[1] = dv;
            grid[side] = du;
        }
        return 0;
    }
    void GetDomain(Box2& out) const override { out = domain; }
    std::int32_t ProjectPoint(const Point3& point, std::uint8_t, const Point2*, const double* tolerance, std::uint8_t,
                              RkgArray<SurfaceProjectionResult>& out) const override {
        // Logged before the threshold check, so that a failing attempt leaves a trace as well.
        tolerances.push_back(*tolerance);
        // Emptied ahead of the failure return: a caller that reuses its array finds no result from
        // an earlier search after a failure.
        out.size = 0;
        if (*tolerance < succeedFrom) return 7;
        SurfaceProjectionResult record;
        record.distance = 0.0;
        record.info = 0;
        record.uv = Point2(point.x, point.y);
        out.Append(record);
        return 0;
    }

protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

RkgAxis2Placement World() {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return placement;
}

TEST(NearerBound, PicksTheNearerAndLeavesTiesUndecided) {
    struct Row {
        double value, b, c, tolerance;
        bool answer;
        double result;
    };
    const Row rows[] = {
        {0.5, 0.0, 1.0, 0.1, false, -7.0},  // equally near within the tolerance: untouched
        {0.52, 0.0, 1.0, 0.1, false, -7.0}, // differ by 0.04 < 0.1
        {0.5, 0.0, 1.0, 0.0, true, 1.0},    // exact tie, tolerance 0: c
        {0.2, 0.0, 1.0, 0.1, true, 0.0},    // b clearly nearer
        {0.9, 0.0, 1.0, 0.1, true, 1.0},
    };
    for (const Row& row : rows) {
        // -7 lies outside the range of b and c, so finding it afterwards proves that an undecided
        // call wrote nothing.
        double result = -7.0;
        EXPECT_EQ(PickNearer(row.value, row.b, row.c, row.tolerance, &result), row.answer) << row.value;
        EXPECT_EQ(result, row.result) << row.value;
    }
    // Nearer has no tolerance and must always answer: the exact tie at 0.5 goes to c, as in the
    // row above with tolerance 0.
    EXPECT_EQ(Nearer(0.5, 0.0, 1.0), 1.0);
    EXPECT_EQ(Nearer(0.2, 0.0, 1.0), 0.0);
    EXPECT_EQ(Nearer(0.8, 0.0, 1.0), 1.0);
}

TEST(ProjectWithRetry, GuessRetryAndFailureStatuses) {
    ScriptedSurface surface;
    RkgArray<Point2> result;
    const Point2 guess(0.25, 0.75);
    surface.succeedFrom = 0.0;
    // The search would succeed here and give (0.5, 0.5). Getting (0.25, 0.75) with no tolerance
    // logged shows that the guess is taken as the answer without any search.
    ASSERT_EQ(ProjectWithRetry(surface, Point3(0.5, 0.5, 0), 0.01, 0, &guess, 1, result), 0);
    ASSERT_EQ(result.size, 1u);
    EXPECT_EQ(result.data[0].x, 0.25);
    EXPECT_EQ(result.data[0].y, 0.75);
    EXPECT_TRUE(surface.tolerances.empty());

    // Fails at t, succeeds at 10 t.
    surface.succeedFrom = 0.05;
    // 0.01 lies below the threshold 0.05 and fails; the retry at 0.1 passes. The log needs no
    // clearing first because the guess case left it empty.
    ASSERT_EQ(ProjectWithRetry(surface, Point3(0.5, 0.4, 0), 0.01, 0, nullptr, 0, result), 0);
    ASSERT_EQ(surface.tolerances.size(), 2u);
    EXPECT_DOUBLE_EQ(surface.tolerances[0], 0.01);
    EXPECT_DOUBLE_EQ(surface.tolerances[1], 0.1);
    ASSERT_EQ(result.size, 1u);
    EXPECT_EQ(result.data[0].y, 0.4);

    // Succeeds at once: one call.
    surface.tolerances.clear();
    ASSERT_EQ(ProjectWithRetry(surface, Point3(0.5, 0.4, 0), 0.1, 0, nullptr, 0, result), 0);
    EXPECT_EQ(surface.tolerances.size(), 1u);

    // Fails at both: the second attempt's status, two calls.
    surface.tolerances.clear();
    surface.succeedFrom = 1.0;
    // Both 0.01 and 0.1 lie below 1.0. The surface itself answers 7, yet -1 is expected, so the
    // surface's raw status does not reach the caller on this path.
    EXPECT_EQ(ProjectWithRetry(surface, Point3(0.5, 0.4, 0), 0.01, 0, nullptr, 0, result), -1);
    EXPECT_EQ(surface.tolerances.size(), 2u);
    EXPECT_EQ(result.size, 0u);
}

// A projection answering status 5, then 6: the retry's own status comes back.
int scriptedCalls = 0;
// Installed as a plain function pointer, which can carry no state of its own, so the call count
// lives at namespace scope.
std::int32_t FailingProjection(const RkgSurface&, const Point3&, double, const Point2*, RkgArray<Point2>& out,
                               std::uint8_t) {
    out.size = 0;
    return ++scriptedCalls == 1 ? 5 : 6;
}

TEST(ProjectWithRetry, AnswersTheSecondAttemptsStatus) {
    // Counted from this run on: a repeated run starts again.
    scriptedCalls = 0;
    // The installed access outlives this test, so the previous one is kept and put back. No ASSERT
    // may stand between the two installs: its early return would leave the failing projection in
    // place for later tests.
    const palvex::detail::SurfaceProjectionAccess saved = palvex::detail::SurfaceProjection();
    palvex::detail::InstallSurfaceProjectionAccess(palvex::detail::SurfaceProjectionAccess{&FailingProjection});
    ScriptedSurface surface;
    RkgArray<Point2> result;
    const std::int32_t status = ProjectWithRetry(surface, Point3(0.5, 0.5, 0), 0.01, 0, nullptr, 0, result);
    palvex::detail::InstallSurfaceProjectionAccess(saved);
    EXPECT_EQ(status, 6);
    EXPECT_EQ(scriptedCalls, 2);
}

class UVToleranceRegimes : public ::testing::Test {
protected:
    // The flag is shared state that picks the regime: 1 for A, 0 for B. Resetting it here also
    // covers a test that stops early on a failed assertion.
    void TearDown() override { SetTessContextFlag(0); }
};

TEST_F(UVToleranceRegimes, RegimeAFromTheDerivativesWithItsBounds) {
    SetTessContextFlag(1);
    struct Row {
        const char* name;
        Point3 du, dv;
        Box2 box;
        std::uint8_t closedU, closedV;
        double tolerance;
        double expected;
    };
    const Box2 unit(Point2(0, 0), Point2(1, 1));
    const Box2 wide(Point2(0, 0), Point2(4, 2));
    // In the first two rows the other derivative has length 9, so using the wrong one would show.
    // The wide box is 4 by 2, so m = 2: the cap is 0.01 * 2 = 0.02 and the replacement for tiny
    // values is 0.001 * 2 = 0.002. Closed in u alone, the cap takes the u extent instead, 0.01 * 4
    // = 0.04.
    const Row rows[] = {
        {"closed u: tolerance / |du|", Point3(2, 0, 0), Point3(0, 9, 0), unit, 1, 0, 0.001, 0.0005},
        {"closed v: tolerance / |dv|", Point3(9, 0, 0), Point3(0, 4, 0), unit, 0, 1, 0.001, 0.00025},
        {"neither: mean of both", Point3(2, 0, 0), Point3(0, 2, 0), unit, 0, 0, 0.001, 0.001 / std::sqrt(2.0)},
        {"capped at 0.01 m, m the smaller extent", Point3(1, 0, 0), Point3(0, 1, 0), wide, 1, 1, 1.0, 0.02},
        {"capped at 0.01 du when closed in u", Point3(1, 0, 0), Point3(0, 1, 0), wide, 1, 0, 1.0, 0.04},
        {"below 1e-6 becomes 0.001 m", Point3(1, 0, 0), Point3(0, 1, 0), wide, 0, 1, 1e-7, 0.002},
        {"zero derivative, closed u: 0.01 du", Point3(), Point3(), Box2(Point2(0, 0), Point2(0.5, 3)), 1, 0, 1e-4,
         0.005},
        {"zero derivative, closed v: 0.01 dv", Point3(), Point3(), Box2(Point2(0, 0), Point2(3, 0.3)), 0, 1, 1e-4,
         0.003},
        {"zero derivative, both: the 3D tolerance", Point3(), Point3(), wide, 1, 1, 1e-4, 1e-4},
        {"zero derivative, neither: the 3D tolerance", Point3(), Point3(), wide, 0, 0, 1e-4, 1e-4},
        {"zero derivative, fallback still capped", Point3(), Point3(), wide, 0, 0, 0.5, 0.02},
    };
    for (const Row& row : rows) {
        ScriptedSurface surface;
        surface.du = row.du;
        surface.dv = row.dv;
        EXPECT_NEAR(SurfaceUVTolerance(surface, row.tolerance, row.box, row.closedU, row.closedV), row.expected,
                    1e-15)
            << row.name;
    }
    // The evaluation point follows the closed direction.
    ScriptedSurface surface;
    // Only the recorded point matters here. Closed in u, it is the start of the u range and the
    // middle of v, (0, 1) in the 4 by 2 box; closed in v, the roles swap and it is (2, 0).
    SurfaceUVTolerance(surface, 0.001, wide, 1, 0);
    EXPECT_EQ(surface.evaluatedAt.x, 0.0);
    EXPECT_EQ(surface.evaluatedAt.y, 1.0);
    SurfaceUVTolerance(surface, 0.001, wide, 0, 1);
    EXPECT_EQ(surface.evaluatedAt.x, 2.0);
    EXPECT_EQ(surface.evaluatedAt.y, 0.0);
}

TEST_F(UVToleranceRegimes, RegimeBFromTheKindAndTheOwnDomain) {
    SetTessContextFlag(0);
    const double tolerance = 0.001;
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(World(), 2.0, cylinder), 0);
    const Box2 own = cylinder->GetDomain();
    const double du = own.max.x - own.min.x;
    const double dv = own.max.y - own.min.y;
    const Box2 face(Point2(0, 0), Point2(1, 1));
    // The closed cases take the extent from the cylinder's own domain, not from the unit face box,
    // and scale it by 1 / r with r = 2.
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(*cylinder, tolerance, face, 1, 0), du * tolerance / 2.0);
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(*cylinder, tolerance, face, 0, 1), dv * tolerance / 2.0);
    // Closed in neither: the face box's smaller extent times the tolerance, no 1 / r.
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(*cylinder, tolerance, Box2(Point2(0, 0), Point2(10, 1)), 0, 0),
                     1.0 * tolerance);

    struct TorusRow {
        double major, minor, k;
    };
    // k is 1 / (2 pi x), where x is the larger of the major radius a and R = minor + major / 2.
    // One row falls on each side of that choice: 4 against 3, then 2 against 2.5.
    const TorusRow tori[] = {
        {4.0, 1.0, 1.0 / (2.0 * std::numbers::pi * 4.0)},   // a = 4 > R = 1 + 2
        {2.0, 1.5, 1.0 / (2.0 * std::numbers::pi * 2.5)},   // a = 2 <= R = 1.5 + 1
    };
    for (const TorusRow& row : tori) {
        RkgCountedPtr<RkgSurface> torus;
        ASSERT_EQ(MakeTorus(World(), row.major, row.minor, torus), 0);
        const Box2 d = torus->GetDomain();
        const double smaller = std::min(d.max.x - d.min.x, d.max.y - d.min.y);
        // Closed in both directions, the smaller own extent counts; closed in u alone, the u
        // extent counts even if v is smaller.
        EXPECT_DOUBLE_EQ(SurfaceUVTolerance(*torus, tolerance, face, 1, 1), smaller * tolerance * row.k);
        EXPECT_DOUBLE_EQ(SurfaceUVTolerance(*torus, tolerance, face, 1, 0), (d.max.x - d.min.x) * tolerance * row.k);
    }

    // Any other kind: k 1. A face box larger than the own domain divides by it.
    ScriptedSurface other;
    other.domain = Box2(Point2(0, 0), Point2(2, 5));
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(other, tolerance, face, 1, 0), 2.0 * tolerance);
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(other, tolerance, face, 1, 1), 2.0 * tolerance);
    // The smaller extents are compared as wholes: 8 of the face over 2 of the domain gives 4.
    // Ratios taken per direction would give 8 / 2 = 4 and 16 / 5 = 3.2, and their minimum would
    // fail this check.
    EXPECT_DOUBLE_EQ(SurfaceUVTolerance(other, tolerance, Box2(Point2(0, 0), Point2(8, 16)), 0, 0),
                     4.0 * tolerance);
}

TEST_F(UVToleranceRegimes, RegimeBWithADegenerateOwnDomainStaysFinite) {
    SetTessContextFlag(0);
    ScriptedSurface flat;
    flat.domain = Box2(Point2(0, 0), Point2(0, 0));
    // The face's smaller extent, 2, exceeds the own extent of 0, so the division used for larger
    // face boxes would give infinity. The expected value is the undivided extent times the
    // tolerance.
    const double t = SurfaceUVTolerance(flat, 0.001, Box2(Point2(0, 0), Point2(2, 3)), 0, 0);
    EXPECT_TRUE(std::isfinite(t));
    EXPECT_DOUBLE_EQ(t, 2.0 * 0.001);
}

TEST(RkgParam2d, NormalizesAPointIntoTheBasePeriod) {
    const double period = 360.0;
    const RkgPeriodicParam1d u(Interval(-30.0, 330.0), 1.0, 0.0, period);
    const RkgParam1d v(Interval(0.0, 5.0));
    const RkgParam2d param(u, v);
    struct Row {
        double u, expected;
    };
    // The first two rows, 780 and -1380, both come down to 60, from above and from below; 150 is
    // already in range and stays. The last is a whole number of periods away and must land on the
    // start, -30, not on the equivalent end, 330.
    const Row rows[] = {
        {-30.0 + 2.25 * period, -30.0 + 0.25 * period},
        {-30.0 - 3.75 * period, -30.0 + 0.25 * period},
        {-30.0 + 0.5 * period, -30.0 + 0.5 * period},
        {-30.0 + 1e9 * period, -30.0},
    };
    for (const Row& row : rows) {
        const Point2 out = param.Normalize(Point2(row.u, 17.0), 1);
        EXPECT_NEAR(out.x, row.expected, 1e-6) << row.u;
        EXPECT_EQ(out.y, 17.0) << "a direction that is not periodic stays";
    }
    // Implicit pairs: the same point, read and answered through the map.
    const RkgParam2d swapped(v, RkgPeriodicParam1d(Interval(0.0, 1.0), 2.0, 0.5, 1.0), true);
    // The second direction has period 1, so 3.25 must come back as 0.25 while the non-periodic 1.0
    // stays. With 0 as its last argument Normalize works on the pair as Map gave it, so Unmap is
    // needed before comparing.
    const Point2 implicit = swapped.Map(Point2(1.0, 3.25));
    const Point2 back = swapped.Unmap(swapped.Normalize(implicit, 0));
    EXPECT_NEAR(back.x, 1.0, 1e-12);
    EXPECT_NEAR(back.y, 0.25, 1e-12);
    // NaN stays NaN, never a hang.
    EXPECT_TRUE(std::isnan(param.Normalize(Point2(std::nan(""), 0.0), 1).x));

    // The landed form still maps the domain onto the unit square.
    RkgParam2d unitMap(u, v);
    // Taken before Normalize() changes the map. (150, 2.5) is the centre of the domain -30..330 by
    // 0..5, so afterwards (0.5, 0.5) must reach the same image: the domain is rescaled, the mapped
    // points are not moved.
    const Point2 middle = unitMap.Map(Point2(150.0, 2.5));
    ASSERT_EQ(unitMap.Normalize(), 0);
    const Box2 square = unitMap.GetDomain();
    EXPECT_DOUBLE_EQ(square.min.x, 0.0);
    EXPECT_DOUBLE_EQ(square.max.x, 1.0);
    EXPECT_DOUBLE_EQ(square.max.y, 1.0);
    const Point2 same = unitMap.Map(Point2(0.5, 0.5));
    EXPECT_NEAR(same.x, middle.x, 1e-12);
    EXPECT_NEAR(same.y, middle.y, 1e-12);
}

}  // namespace

// Projection of 3D curves into UV curves: the march onto adapters and
// toolkit surfaces with its seam split and degenerate start, the next-point
// step called directly, the plane's own projection and the refusals.
// "Within the tolerance" is checked at 200 parameters of the 3D curve
// against the surface at the UV curve.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "IwProjectionFixtures.h"
#include "IwResultChecks.h"
#include "IwSurfaceFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwOffsetSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/solvers/IwDropCurve.h"

namespace {

using iwcheck::Gap;
using iwcheck::Own;
using iwcheck::UVCurves;

using iwfix::Circle;

// A failed evaluation is recorded as a non-fatal failure and the test goes on, so the caller then
// works with whatever q holds, starting from the zero initialisation.
IwVector3d UV(const IwCurve& uv, double t) {
    IwVector3d q{};
    EXPECT_EQ(uv.EvaluatePoint(t, q), 1000u);
    return q;
}

// The cylinder adapter that records the local solves it is asked for.
class SpyCylinder : public iwfix::NativeCylinder {
public:
    using NativeCylinder::NativeCylinder;
    // One entry per solve in the order asked, so a test can tell a first attempt from its fallback
    // by index.
    struct Call {
        std::uint32_t kind;
        double tolerance;
    };
    // Mutable, because the solve override that fills these records is const.
    mutable std::vector<Call> calls;
    mutable int extendedSolves = 0;
    // Starts at -1, which no real tolerance equals, so a test can tell that a solve has written
    // it.
    mutable double lastTolerance = -1;
    // Kind 5 finds nothing, as a failing native solve would.
    bool refuseKind5 = false;
    // The call is logged before the refusal is decided, so a refused solve still counts. A refusal
    // returns the success status 1000 with found = 0, which means the caller has to look at found
    // and not just at the status. Other calls go to IwSurface's own implementation by qualified
    // name, which bypasses virtual dispatch and so cannot come back here.
    std::uint32_t LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t kind, const IwVector3d& point,
                                          const IwVector2d* guess, double tolerance, bool outside,
                                          std::uint32_t& found, IwSolution& solution, bool seam) const override {
        ++extendedSolves;
        lastTolerance = tolerance;
        calls.push_back({kind, tolerance});
        if (refuseKind5 && kind == 5) {
            found = 0;
            return 1000;
        }
        return IwSurface::LocalPointSolveExtended(domain, kind, point, guess, tolerance, outside, found, solution,
                                                  seam);
    }
};

// The context is a fixture member, so it outlives the surfaces and curves that the test bodies
// create in it and hold in local owners.
struct DropCurveFixture : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    const double tolerance = 1e-6;

    // Returns the concrete type it was given, so a test can keep a SpyCylinder or GridLogCylinder
    // pointer for its records while an owner holds the same object as an IwSurface. The interval
    // passed is that of the second parameter; only the torus asks for it to be periodic.
    template <class T>
    T* Adapter(T* native, IwExtent1d second, bool periodicSecond = false) {
        return iwfix::Adapter(&context, native, second, periodicSecond);
    }
};

using IwDropCurveTest = DropCurveFixture;

// The circle's parameter and the cylinder's first parameter are both angles in degrees, so the
// expected UV curve is simply u = t, v = 3: t = 10 gives (10, 3) and t = 170 gives (170, 3).
TEST_F(IwDropCurveTest, ArcOnTheCylinderAdapterIsOneRisingUVCurveAtConstantHeight) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 10, 170));
    UVCurves uv;
    double deviation = -1, march = -1;
    ASSERT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), arc.p, {10, 170}, tolerance, &deviation, &march,
                                  uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    const IwCurve& c = *uv.list[0];
    EXPECT_EQ(c.GetDimension(), 2u);
    EXPECT_EQ(c.GetInterval(), (IwExtent1d{10, 170}));
    // Below the first u of 10, so the strict comparison also holds for the first sample.
    double previous = -1;
    for (int i = 0; i <= 200; ++i) {
        const IwVector3d q = UV(c, 10 + 160.0 * i / 200);
        EXPECT_NEAR(q.y, 3.0, 1e-6);
        EXPECT_GT(q.x, previous);
        previous = q.x;
    }
    const IwVector3d start = UV(c, 10), end = UV(c, 170);
    // 1e-9 of the 360 degree period, that is 3.6e-7, which is tighter than the 1e-6 allowed along
    // the curve.
    EXPECT_NEAR(start.x, 10, 1e-9 * 360);
    EXPECT_NEAR(start.y, 3, 1e-9 * 360);
    EXPECT_NEAR(end.x, 170, 1e-9 * 360);
    EXPECT_NEAR(end.y, 3, 1e-9 * 360);
    EXPECT_LE(Gap(*cylinder, *arc, {10, 170}, uv.list), tolerance);
    EXPECT_LE(deviation, tolerance);
    // The variable starts at -1, which would satisfy the upper bound by itself; this lower bound
    // shows that the call wrote a distance.
    EXPECT_GE(deviation, 0.0);
    EXPECT_LE(march, 1e-9);
}

TEST_F(IwDropCurveTest, ParallelOfTheTorusKeepsItsMinorAngle) {
    Own<IwSurface> torus(Adapter(new (&context) iwfix::NativeTorus(5.0, 1.0), {0, 360}, true));
    // The circle of the torus at minor angle 30 has radius 5 + cos 30° = 5.866 and height sin 30°
    // = 0.5, so v has to stay at 30 while u runs from 10 to 170.
    const double rho = 5.0 + std::cos(30 * iwfix::kDegree), z = std::sin(30 * iwfix::kDegree);
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, z}, rho, 10, 170));
    UVCurves uv;
    double deviation = -1;
    ASSERT_EQ(torus->DropCurve(&context, torus->GetUVDomain(), arc.p, {10, 170}, tolerance, &deviation, nullptr,
                               uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // Without a jump to another sheet of the periodic v direction, each sample reads 30 itself and
    // not 30 plus or minus 360.
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(UV(*uv.list[0], 10 + 160.0 * i / 200).y, 30.0, 1e-6);
    EXPECT_LE(Gap(*torus, *arc, {10, 170}, uv.list), tolerance);
    EXPECT_LE(deviation, tolerance);
}

TEST_F(IwDropCurveTest, FullCircleAcrossTheSeamGivesTwoUVCurves) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    // The circle starts away from the seam and passes it at t = 360. The expected pieces are
    // therefore t in [90, 360] with u from 90 to 360, and t in [360, 450] with u from 0 to 90.
    Own<IwCurve> circle(Circle::Make(&context, 3, {0, 0, 4}, 2.0, 90, 450));
    UVCurves uv;
    ASSERT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), circle.p, {90, 450}, tolerance, nullptr,
                                  nullptr, uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 2u);
    const IwExtent1d first = uv.list[0]->GetInterval(), second = uv.list[1]->GetInterval();
    EXPECT_NEAR(first.min, 90, 1e-9);
    // The pieces have to share their break parameter; a hole or an overlap in t would leave part
    // of the circle unprojected or projected twice.
    EXPECT_NEAR(first.max, second.min, 1e-9);
    EXPECT_NEAR(second.max, 450, 1e-9);
    EXPECT_NEAR(UV(*uv.list[0], first.min).x, 90, 1e-6);
    // The same 3D point is u = 360 for the piece that arrives and u = 0 for the piece that leaves.
    // Both seam ends are held to 1e-9, while the outer ends get 1e-6.
    EXPECT_NEAR(UV(*uv.list[0], first.max).x, 360, 1e-9);
    EXPECT_NEAR(UV(*uv.list[1], second.min).x, 0, 1e-9);
    EXPECT_NEAR(UV(*uv.list[1], second.max).x, 90, 1e-6);
    for (std::uint32_t k = 0; k < 2; ++k)
        for (int i = 0; i <= 50; ++i) {
            const IwExtent1d over = uv.list[k]->GetInterval();
            const IwVector3d q = UV(*uv.list[k], over.min + over.GetLength() * i / 50);
            // Each piece has to stay in its own strip of u, [90, 360] or [0, 90], because a single
            // sample on the wrong side of the seam would make the UV curve cross the whole domain.
            EXPECT_GE(q.x, k == 0 ? 90 - 1e-6 : -1e-9);
            EXPECT_LE(q.x, k == 0 ? 360 + 1e-9 : 90 + 1e-6);
        }
    EXPECT_LE(Gap(*cylinder, *circle, {90, 450}, uv.list), tolerance);
}

TEST_F(IwDropCurveTest, MeridianFromThePoleKeepsItsLongitude) {
    Own<IwSurface> sphere(Adapter(new (&context) iwfix::NativeSphere(2.0), {-90, 90}));
    // From the north pole (t = 90) down to the equator at longitude 220.
    const double longitude = 40 * iwfix::kDegree;
    // The circle is 2 (cos t X + sin t Z) with X at longitude 40. At t = 90 it is at the pole, and
    // by t = 180 it has reached -X, which is longitude 40 + 180 = 220.
    Own<IwCurve> meridian(Circle::Make(&context, 3, {0, 0, 0}, 2.0, 90, 180,
                                       {std::cos(longitude), std::sin(longitude), 0}, {0, 0, 1}));
    UVCurves uv;
    double deviation = -1;
    ASSERT_EQ(sphere->DropCurve(&context, sphere->GetUVDomain(), meridian.p, {90, 180}, tolerance, &deviation,
                                nullptr, uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // At i = 0 the point is the pole, where all longitudes give the same 3D point, so 220 cannot
    // be read from the position and has to come from the way the curve leaves it.
    for (int i = 0; i <= 200; ++i) EXPECT_NEAR(UV(*uv.list[0], 90 + 90.0 * i / 200).x, 220.0, 1e-6) << i;
    // Latitude here is 180 - t: 90 at the start and 0 at the end.
    EXPECT_NEAR(UV(*uv.list[0], 90).y, 90.0, 1e-9);
    EXPECT_NEAR(UV(*uv.list[0], 180).y, 0.0, 1e-6);
    EXPECT_LE(Gap(*sphere, *meridian, {90, 180}, uv.list), tolerance);
}

TEST_F(IwDropCurveTest, ASegmentAlongTheSeamStaysOnOneSideOfIt) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    IwLine* line = nullptr;
    // The line runs up the cylinder at (2, 0), the direction where u = 0 and u = 360 meet, with
    // height 1 + t for t in [0, 4].
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {2, 0, 1}, {0, 0, 1}, {0, 4}, line), 1000u);
    Own<IwCurve> segment(line);
    UVCurves uv;
    ASSERT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), segment.p, {0, 4}, tolerance, nullptr, nullptr,
                                  uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // Both seam values describe the same points, so either is accepted. What matters is that the
    // value chosen at t = 0 is kept for the other samples, otherwise the UV curve would flip
    // across the domain.
    const double side = UV(*uv.list[0], 0).x;
    EXPECT_TRUE(std::fabs(side) < 1e-9 || std::fabs(side - 360) < 1e-9) << side;
    for (int i = 0; i <= 40; ++i) {
        const IwVector3d q = UV(*uv.list[0], 0.1 * i);
        EXPECT_NEAR(q.x, side, 1e-9);
        EXPECT_NEAR(q.y, 1 + 0.1 * i, 1e-9);
    }
}

TEST_F(IwDropCurveTest, AdaptersSolveWithTheCallersToleranceOtherSurfacesTheirOwn) {
    SpyCylinder* spy = Adapter(new (&context) SpyCylinder(2.0), {0, 10});
    Own<IwSurface> adapter(spy);
    IwBSplineSurface* bspline = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::Cylinder(2.0, 10.0), bspline), 1000u);
    Own<IwSurface> toolkit(bspline);
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 10, 80));
    // Much wider than the fixture's 1e-6, so a solve that used some tolerance of its own would
    // show up in the spy's record.
    const double wide = 1e-4;
    {
        UVCurves uv;
        ASSERT_EQ(adapter->DropCurve(&context, adapter->GetUVDomain(), arc.p, {10, 80}, wide, nullptr, nullptr,
                                     uv.list),
                  1000u);
        // Makes sure a solve took place, so that the tolerance compared next is one that was
        // actually passed in.
        EXPECT_GT(spy->extendedSolves, 0);
        // Exact equality, since the caller's value has to arrive unscaled.
        EXPECT_EQ(spy->lastTolerance, wide);
        EXPECT_LE(Gap(*adapter, *arc, {10, 80}, uv.list), wide);
    }
    {
        UVCurves uv;
        double deviation = -1;
        ASSERT_EQ(toolkit->DropCurve(&context, toolkit->GetUVDomain(), arc.p, {10, 80}, wide, &deviation, nullptr,
                                     uv.list),
                  1000u);
        // Only the number of pieces and the distance are checked here. The u values of this
        // surface are not compared with degrees as they are for the adapter.
        ASSERT_GE(uv.list.GetSize(), 1u);
        EXPECT_LE(Gap(*toolkit, *arc, {10, 80}, uv.list), wide);
        EXPECT_LE(deviation, wide);
    }
}

TEST_F(IwDropCurveTest, CurvesOffTheSurfaceReportTheirDistance) {
    // A circle 0.5 outside the cylinder projects onto it; the deviation and
    // march distance report the gap, and a gap beyond 10 × the tolerance is
    // a failure with no UV curve.
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    // The gap of 5e-6 is five times the tolerance of 1e-6 used below, so it is under the limit of
    // 1e-5 and the projection succeeds although the curve is off the surface.
    Own<IwCurve> near(Circle::Make(&context, 3, {0, 0, 3}, 2.0 + 5e-6, 20, 120));
    // The gap is 0.5 against a limit of 10 × 1e-3 = 1e-2, so this one is refused even with the
    // wider tolerance.
    Own<IwCurve> far(Circle::Make(&context, 3, {0, 0, 3}, 2.5, 20, 120));
    UVCurves uv;
    double deviation = -1, march = -1;
    ASSERT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), near.p, {20, 120}, 1e-6, &deviation, &march,
                                  uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    // The reported distance is the real gap and is not cut off at the tolerance: 5e-6 comes back
    // from a call made with 1e-6.
    EXPECT_NEAR(deviation, 5e-6, 1e-8);
    EXPECT_NEAR(march, 5e-6, 1e-8);
    for (int i = 0; i <= 20; ++i) EXPECT_NEAR(UV(*uv.list[0], 20 + 5.0 * i).x, 20 + 5.0 * i, 1e-6);
    // Emptied so that the count after the second call belongs to that call alone.
    uv.Clear();
    EXPECT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), far.p, {20, 120}, 1e-3, &deviation, &march,
                                  uv.list),
              1001u);
    EXPECT_EQ(uv.list.GetSize(), 0u);
}

TEST_F(IwDropCurveTest, BadInputGivesAFailureAndNoUVCurve) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 10, 170));
    // The same circle with dimension 2, so the dimension is what the row using it gets wrong.
    Own<IwCurve> flat(Circle::Make(&context, 2, {0, 0, 0}, 2.0, 10, 170));
    struct Row {
        const char* what;
        const IwCurve* curve;
        IwExtent1d over;
        double tolerance;
        std::uint32_t status;
    };
    // Each row departs in one respect from a valid call with the arc, the interval [10, 170] and
    // tolerance 1e-6, so its status can be put down to that respect. A null curve has its own
    // status, 1006, and the remaining rows share 1007.
    const Row rows[] = {
        {"null curve", nullptr, {10, 170}, 1e-6, 1006},
        {"empty interval", arc.p, IwExtent1d{}, 1e-6, 1007},
        {"point interval", arc.p, {50, 50}, 1e-6, 1007},
        {"outside the curve", arc.p, {0, 200}, 1e-6, 1007},
        {"2D curve", flat.p, {10, 170}, 1e-6, 1007},
        {"zero tolerance", arc.p, {10, 170}, 0.0, 1007},
    };
    for (const Row& row : rows) {
        UVCurves uv;
        // Set to -1 so that the zeros expected below prove the call resets both distances even
        // when it refuses its input.
        double deviation = -1, march = -1;
        EXPECT_EQ(cylinder->DropCurve(&context, cylinder->GetUVDomain(), row.curve, row.over, row.tolerance,
                                      &deviation, &march, uv.list),
                  row.status)
            << row.what;
        EXPECT_EQ(uv.list.GetSize(), 0u) << row.what;
        EXPECT_EQ(deviation, 0.0) << row.what;
        EXPECT_EQ(march, 0.0) << row.what;
    }
}

// The next-point step, called directly.
struct StepFixture : DropCurveFixture {
    // Carries the reference normal from one step to the next. A step overwrites it, so tests that
    // loop over rows set it again before each call.
    IwMarchState state;
    Own<IwOffsetSurface> offset{nullptr};
    // Has to run before the first step, which takes the offset surface from the state. The
    // fixture's owner holds that surface and the state just points to it. With the default
    // distance of 0 the offset coincides with the surface. A failed assertion here returns from
    // this helper, not from the calling test.
    void Start(const IwSurface& surface, double distance = 0.0) {
        IwOffsetSurface* made = nullptr;
        ASSERT_EQ(IwOffsetSurface::CreateOffsetSurface(&context, &surface, distance, made), 1000u);
        offset.p = made;
        state.offset = made;
    }
};

using IwNextPointStep = StepFixture;

TEST_F(IwNextPointStep, AGuessBeyondAFoldFallsBackToThePreviousPoint) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 0, 360));
    Start(*cylinder);
    // Position and tangent at t = 40. Moving along the tangent to t = 50 gives the guess (40, 3) +
    // 10 · (1, 0) = (50, 3).
    const IwMarchPoint previous{{40, 3}, {1, 0}};
    struct Row {
        const char* what;
        IwVector3d reference;
        bool replaced;
    };
    IwVector3d n{};
    // The normal at the guess (50, 3), which the three rows use as it is, reversed, or not at all.
    ASSERT_EQ(cylinder->EvaluateNormal({50, 3}, true, true, n), 1000u);
    // The reversed normal stands for a fold between the two points and makes the step start from
    // (40, 3). A zero vector means there is no reference yet, so nothing is compared and the guess
    // stays.
    for (const Row& row : {Row{"agrees", n, false}, Row{"opposes", n * -1.0, true}, Row{"none", {0, 0, 0}, false}}) {
        state.referenceNormal = row.reference;
        IwMarchPoint next{};
        double d2 = -1;
        IwNextPointReport report;
        ASSERT_EQ(my_get_next_point(*cylinder, cylinder->GetUVDomain(), *arc, 40, previous, 50, tolerance, false,
                                    nullptr, state, next, d2, &report),
                  1000u)
            << row.what;
        const IwVector2d expected = row.replaced ? previous.uv : IwVector2d{50, 3};
        EXPECT_NEAR(report.guess.x, expected.x, 1e-12) << row.what;
        EXPECT_NEAR(report.guess.y, expected.y, 1e-12) << row.what;
        // Either way the step lands on the curve point and turns the
        // reference normal to the new point's.
        EXPECT_NEAR(next.uv.x, 50, 1e-9) << row.what;
        EXPECT_NEAR(next.tangent.x, 1, 1e-9) << row.what;
        // d2 is a squared distance, so 1e-18 corresponds to a distance of 1e-9.
        EXPECT_NEAR(d2, 0, 1e-18) << row.what;
        EXPECT_GT(state.referenceNormal.Dot(n), 0.99) << row.what;
    }
}

TEST_F(IwNextPointStep, ASeamJumpOnAClosedSurfaceIsRejected) {
    Own<IwSurface> cylinder(Adapter(new (&context) iwfix::NativeCylinder(2.0), {0, 10}));
    // Two turns, so that t = 370 is inside the curve's interval; it is the same 3D point as t =
    // 10.
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 0, 720));
    Start(*cylinder);
    struct Row {
        const char* what;
        double fromT, toT;
        IwMarchPoint previous;
        std::uint32_t status;
        int seam;
    };
    // A seam direction of -1 means that no seam jump was reported and 0 names the first parameter.
    // In the last row the extrapolation is 10 - 15 = -5, below the domain, while the foot lies at
    // u = 355, which is 345 away from the previous point.
    const Row rows[] = {
        // 350° to 370° = 10°: the foot at u = 10 is 340 away from both the
        // previous point and the guess (clamped at 360).
        {"across the seam", 350, 370, {{350, 3}, {1, 0}}, 1020, 0},
        // Staying below the seam is accepted.
        {"before the seam", 340, 355, {{340, 3}, {1, 0}}, 1000, -1},
        // Going backwards over u = 0.
        {"backwards across", 370, 355, {{10, 3}, {1, 0}}, 1020, 0},
    };
    for (const Row& row : rows) {
        IwMarchPoint next{};
        double d2 = 0;
        IwNextPointReport report;
        // Cleared for each row, so neither the fold check nor the normal left by the row before
        // can influence the guess.
        state.referenceNormal = {0, 0, 0};
        EXPECT_EQ(my_get_next_point(*cylinder, cylinder->GetUVDomain(), *arc, row.fromT, row.previous, row.toT,
                                    tolerance, false, nullptr, state, next, d2, &report),
                  row.status)
            << row.what;
        EXPECT_EQ(report.seamDirection, row.seam) << row.what;
    }
}

// A flat adapter z = 0 over [0, 10] × [0, 1], open in both directions,
// whose global solve can be told to answer twice.
class FlatAdapter : public iwfix::NativeSurface {
public:
    // Read at each global solve, so a test can switch it between steps on the same surface.
    bool twice = false;
    // The copy is allocated in the context passed in and takes the twice flag along, so it answers
    // like the original.
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override {
        copy = new (into) FlatAdapter(*this);
        return copy != nullptr ? 1000 : 1006;
    }
    std::uint32_t GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t kind, const IwVector3d& point,
                                           double tolerance, const void* extra, std::uint32_t mode, bool noClamp,
                                           IwSolutionArray& solutions) const override {
        const std::uint32_t status = IwSurface::GlobalPointSolveExtended(domain, kind, point, tolerance, extra, mode,
                                                                         noClamp, solutions);
        // A second answer is added just when the real solve found exactly one, which makes the
        // count the step sees exactly 2.
        if (status == 1000 && twice && solutions.GetSize() == 1) {
            IwSolution other = solutions[0];
            // Mirrors the second parameter within [0, 1], for example 0.4 to 0.6, so the extra
            // solution is still inside the domain. Its other fields are those of the real
            // solution.
            other.parameters[1] = 1.0 - other.parameters[1];
            solutions.Add(other);
        }
        return status;
    }

protected:
    // Values are stored with the derivative order in b running fastest and a stride of o2 + 1. For
    // o1 = o2 = 1 the entries are the point, the b derivative, the a derivative and the mixed
    // derivative. The surface is linear in both parameters, so the mixed and higher derivatives
    // are zero.
    void Partials(double a, double b, std::uint32_t o1, std::uint32_t o2, IwVector3d* values) const override {
        for (std::uint32_t j = 0; j <= o1; ++j)
            for (std::uint32_t i = 0; i <= o2; ++i)
                values[j * (o2 + 1) + i] = j == 0 && i == 0   ? IwVector3d{a, b, 0}
                                           : j == 1 && i == 0 ? IwVector3d{1, 0, 0}
                                           : j == 0 && i == 1 ? IwVector3d{0, 1, 0}
                                                              : IwVector3d{0, 0, 0};
    }
};

TEST_F(IwNextPointStep, AfterARejectedFirstPassSeveralGlobalSolutionsMakeAnyLongJumpASeamJump) {
    FlatAdapter* flat = new (&context) FlatAdapter();
    ASSERT_EQ(flat->SetMappers(IwRkParam1d({0, 10}, 1, 0), IwRkParam1d({0, 1}, 1, 0)), 1000u);
    Own<IwSurface> surface(flat);
    // The surface must not count as closed in its first direction, otherwise the seam result below
    // could come from that and not from the number of global solutions.
    ASSERT_FALSE(surface->IsClosedInDomain(surface->GetUVDomain(), 0, nullptr));
    // From (1, 0.4) the curve runs to (12, 0.4), beyond the domain: the
    // local solve stops on the edge u = 10, its refinement is refused there,
    // and the second pass asks the global solve.
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {1, 0.4, 0}, {1, 0, 0}, {0, 11}, line), 1000u);
    Own<IwCurve> curve(line);
    Start(*surface);
    struct Row {
        bool twice;
        int seam;
    };
    // Both rows are rejected with 1020 for the jump from u = 1 to the edge at u = 10. The
    // difference is in the report: one global solution leaves the seam direction at -1, two turn
    // it into 0.
    for (const Row& row : {Row{false, -1}, Row{true, 0}}) {
        flat->twice = row.twice;
        IwMarchPoint next{};
        double d2 = 0;
        IwNextPointReport report;
        state.referenceNormal = {0, 0, 1};
        // The previous tangent is zero, so extrapolating over 11 units of t leaves the guess at
        // (1, 0.4).
        EXPECT_EQ(my_get_next_point(*surface, surface->GetUVDomain(), *curve, 0, {{1, 0.4}, {0, 0}}, 11, tolerance,
                                    false, nullptr, state, next, d2, &report),
                  1020u)
            << row.twice;
        EXPECT_TRUE(report.usedGlobalSolve) << row.twice;
        EXPECT_EQ(report.globalSolutions, row.twice ? 2u : 1u);
        EXPECT_EQ(report.seamDirection, row.seam) << row.twice;
    }
}

TEST_F(IwNextPointStep, AnAdapterWhoseOwnSolveFailsIsSolvedLikeAnyOtherSurface) {
    SpyCylinder* spy = Adapter(new (&context) SpyCylinder(2.0), {0, 10});
    Own<IwSurface> cylinder(spy);
    Own<IwCurve> arc(Circle::Make(&context, 3, {0, 0, 3}, 2.0, 0, 360));
    Start(*cylinder);
    // Far from the default of 5e-9, so the tolerance recorded with each call shows which of the
    // two solves it was.
    const double wide = 1e-4;
    for (const bool refuse : {false, true}) {
        spy->refuseKind5 = refuse;
        // The log has to start empty in each pass, since the checks below address the first and
        // second call by index.
        spy->calls.clear();
        IwMarchPoint next{};
        double d2 = 0;
        state.referenceNormal = {0, 0, 0};
        ASSERT_EQ(my_get_next_point(*cylinder, cylinder->GetUVDomain(), *arc, 40, {{40, 3}, {1, 0}}, 50, wide, false,
                                    nullptr, state, next, d2),
                  1000u)
            << refuse;
        // The foot is the same whether the first solve answers or the fallback does.
        EXPECT_NEAR(next.uv.x, 50, 1e-9) << refuse;
        // First the adapter's kind-5 solve with the caller's tolerance; when
        // it finds nothing, the short kind-0 solve (5e-9) of every surface.
        ASSERT_EQ(spy->calls.size(), refuse ? 2u : 1u) << refuse;
        EXPECT_EQ(spy->calls[0].kind, 5u);
        EXPECT_EQ(spy->calls[0].tolerance, wide);
        if (refuse) {
            EXPECT_EQ(spy->calls[1].kind, 0u);
            EXPECT_EQ(spy->calls[1].tolerance, IwSurface::kDefaultTolerance);
        }
    }
}

TEST_F(IwNextPointStep, AStandingUVPointEndsTheMarch) {
    // A segment along the normal of a flat patch: every point has the same
    // foot.
    IwBSplineSurface* patch = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(&context, iwtest::FlatPatch(0, 10), patch), 1000u);
    Own<IwSurface> surface(patch);
    IwLine* line = nullptr;
    // At t = 1 the point is (4, 5, 1) and its foot is (4, 5), exactly the previous UV point, so
    // the march has nowhere to go.
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {4, 5, 0}, {0, 0, 1}, {0, 2}, line), 1000u);
    Own<IwCurve> up(line);
    Start(*surface);
    IwMarchPoint next{};
    double d2 = 0;
    state.referenceNormal = {0, 0, 1};
    EXPECT_EQ(my_get_next_point(*surface, surface->GetUVDomain(), *up, 0, {{4, 5}, {0, 0}}, 1, tolerance, false,
                                nullptr, state, next, d2),
              1022u);
    // And the projection of it fails with that status.
    UVCurves uv;
    // The patch is a B-spline surface and so goes through the march. The same kind of segment on
    // an IwPlane succeeds and becomes a point net, as the plane tests further down show.
    EXPECT_EQ(surface->DropCurve(&context, surface->GetUVDomain(), up.p, {0, 2}, tolerance, nullptr, nullptr,
                                 uv.list),
              1022u);
    EXPECT_EQ(uv.list.GetSize(), 0u);
}

// The cylinder adapter that records where its grids of first derivatives
// are asked for.
class GridLogCylinder : public iwfix::NativeCylinder {
public:
    using NativeCylinder::NativeCylinder;
    // Holds the parameters in the order of the requests, so neighbours in the list are consecutive
    // grids.
    mutable std::vector<IwVector2d> firstOrderAt;
    std::uint32_t EvaluateNative(const IwVector2d& uv, std::uint32_t o1, std::uint32_t o2, bool s1, bool s2,
                                 std::uint32_t extra, double tolerance, std::uint32_t flag,
                                 IwVector3d* values) const override {
        // Requests with first order in both directions are logged; other orders are passed on
        // without a trace.
        if (o1 == 1 && o2 == 1) firstOrderAt.push_back(uv);
        return NativeCylinder::EvaluateNative(uv, o1, o2, s1, s2, extra, tolerance, flag, values);
    }
};

// The refinement reaches the foot of a point off the cylinder (radius 2,
// kit u in degrees), never asks for the same grid twice in a row at the
// same parameters, and from its own foot, where the first step moves
// nothing, it answers the same bits after one grid.
TEST_F(IwNextPointStep, TheRefinementAsksNoGridTwiceAndSettlesOnItsOwnFoot) {
    GridLogCylinder* const made = Adapter(new (&context) GridLogCylinder(2.0), {-5, 5});
    ASSERT_NE(made, nullptr);
    Own<IwSurface> surface(made);
    Start(*surface);
    struct Row {
        double theta, z, radius;  // the point, in cylinder coordinates
        IwVector2d start;
    };
    // One point outside the cylinder, one inside and one on it just before the seam. Their squared
    // distances to the foot are 0.3² = 0.09, 0.09 and 0. The starts are 9 to 15 degrees off in
    // angle.
    const Row rows[] = {{40, 1.5, 2.3, {30, 1.0}}, {200, -2.0, 1.7, {215, -1.2}}, {359, 0.25, 2.0, {350, 0.5}}};
    // Counts the rows in which the restart returned bit for bit the foot it was given.
    int settled = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.theta);
        const double t = row.theta * iwfix::kDegree;
        const IwVector3d x{row.radius * std::cos(t), row.radius * std::sin(t), row.z};
        made->firstOrderAt.clear();
        IwVector2d uv{};
        bool within = false;
        std::uint32_t inner = 0;
        double d2 = -1;
        ASSERT_EQ(IwRefineFootPoint(*surface, *offset.p, surface->GetUVDomain(), row.start, x, {0, 0, 1}, tolerance,
                                    false, uv, within, inner, d2),
                  1000u);
        EXPECT_TRUE(within);
        EXPECT_EQ(inner, 1000u);
        EXPECT_NEAR(uv.x, row.theta, 1e-9);
        EXPECT_NEAR(uv.y, row.z, 1e-12);
        EXPECT_NEAR(d2, (row.radius - 2.0) * (row.radius - 2.0), 1e-12);
        // The loop over neighbours below passes trivially on an empty log, so at least one grid is
        // required first.
        ASSERT_FALSE(made->firstOrderAt.empty());
        for (std::size_t k = 1; k < made->firstOrderAt.size(); ++k)
            EXPECT_NE(std::memcmp(&made->firstOrderAt[k], &made->firstOrderAt[k - 1], sizeof(IwVector2d)), 0) << k;
        // From here on the log describes the restart from the found foot alone.
        made->firstOrderAt.clear();
        IwVector2d again{};
        bool withinAgain = false;
        std::uint32_t innerAgain = 0;
        double d2Again = -1;
        // Same call as before except for the start, which is now the foot just found.
        ASSERT_EQ(IwRefineFootPoint(*surface, *offset.p, surface->GetUVDomain(), uv, x, {0, 0, 1}, tolerance, false,
                                    again, withinAgain, innerAgain, d2Again),
                  1000u);
        EXPECT_TRUE(withinAgain);
        EXPECT_EQ(innerAgain, inner);
        EXPECT_NEAR(again.x, uv.x, 1e-12);
        EXPECT_NEAR(again.y, uv.y, 1e-12);
        // Where the foot is a fixed point to the bit, one grid answers.
        if (std::memcmp(&again, &uv, sizeof uv) == 0) {
            ++settled;
            EXPECT_EQ(std::memcmp(&d2Again, &d2, sizeof d2), 0);
            EXPECT_EQ(made->firstOrderAt.size(), 1u);
        }
        for (std::size_t k = 1; k < made->firstOrderAt.size(); ++k)
            EXPECT_NE(std::memcmp(&made->firstOrderAt[k], &made->firstOrderAt[k - 1], sizeof(IwVector2d)), 0) << k;
    }
    // The one-grid check sits behind a condition; this keeps the test from passing when no row
    // ever met it.
    EXPECT_GE(settled, 1);
}

// The refinement's verdict is the part of X - S(uv) in the tangent plane at
// the uv it returns, even where the iteration is still moving when its
// steps run out: a point near the axis of the cylinder (radius 2), far in
// angle from the start, with the tolerance just above and just below that
// part.
TEST_F(IwNextPointStep, TheVerdictIsTheTangentialResidualAtTheReturnedPoint) {
    GridLogCylinder* const made = Adapter(new (&context) GridLogCylinder(2.0), {-5, 5});
    ASSERT_NE(made, nullptr);
    Own<IwSurface> surface(made);
    Start(*surface);
    // Radius 0.3 at angle 100, with the start at angle 20. The foot is 80 degrees away, and so
    // close to the axis a small shift of the point means a large change of angle.
    const IwVector3d x{0.3 * std::cos(100 * iwfix::kDegree), 0.3 * std::sin(100 * iwfix::kDegree), 0.7};
    const IwVector2d start{20, 0.2};
    // The start is captured, so repeated runs differ in nothing but the tolerance. An assertion
    // failing inside the lambda returns from the lambda, not from the test.
    const auto refine = [&](double tol, IwVector2d& uv, bool& within) {
        std::uint32_t inner = 0;
        double d2 = 0;
        ASSERT_EQ(IwRefineFootPoint(*surface, *offset.p, surface->GetUVDomain(), start, x, {0, 0, 1}, tol, false, uv,
                                    within, inner, d2),
                  1000u);
    };
    IwVector2d uv{};
    // Starts as true so that the false expected after the call must have been written by it.
    bool within = true;
    refine(1e-9, uv, within);
    EXPECT_FALSE(within);
    // Along the circle's tangent and Z at the returned angle.
    const double a = uv.x * iwfix::kDegree;
    // The vector from the surface point at the returned parameters to x. Its part along the
    // cylinder's normal is the distance to the surface and does not count towards the verdict, so
    // the next line takes just the circle tangent and Z.
    const IwVector3d r = x - IwVector3d{2 * std::cos(a), 2 * std::sin(a), uv.y};
    const double tangential = std::hypot(r.Dot({-std::sin(a), std::cos(a), 0}), r.z);
    // Confirms that the iteration really stopped short of the foot; with a residual near zero
    // there would be nothing to bracket.
    ASSERT_GT(tangential, 1e-6);
    // Tolerances a millionth above and below the residual. The verdict has to change between them,
    // which ties it to this quantity.
    for (const double factor : {1 + 1e-6, 1 - 1e-6}) {
        IwVector2d at{};
        refine(tangential * factor, at, within);
        // The returned point must not depend on the tolerance, otherwise the residual computed
        // from the first run would not describe these runs.
        EXPECT_EQ(std::memcmp(&at, &uv, sizeof uv), 0);
        EXPECT_EQ(within, factor > 1) << factor;
    }
}

TEST_F(IwNextPointStep, AtAPoleTheFreeTangentIsTheParameterStep) {
    Own<IwSurface> sphere(Adapter(new (&context) iwfix::NativeSphere(2.0), {-90, 90}));
    const double longitude = 40 * iwfix::kDegree;
    // The meridian at 40° reaching the north pole at t = 90.
    Own<IwCurve> meridian(Circle::Make(&context, 3, {0, 0, 0}, 2.0, 0, 90,
                                       {std::cos(longitude), std::sin(longitude), 0}, {0, 0, 1}));
    Start(*sphere);
    state.referenceNormal = {0, 0, 1};
    // On the meridian at t = 80: longitude 40, latitude 80, with latitude rising one degree per
    // degree of t. The guess at t = 90 is therefore (40, 90), the pole itself.
    const IwMarchPoint previous{{40, 80}, {0, 1}};
    IwMarchPoint next{};
    double d2 = 0;
    IwNextPointReport report;
    ASSERT_EQ(my_get_next_point(*sphere, sphere->GetUVDomain(), *meridian, 80, previous, 90, tolerance, false,
                                nullptr, state, next, d2, &report),
              1000u);
    EXPECT_TRUE(report.degenerate);
    // The first parameter is the one that moves nothing at the pole.
    EXPECT_EQ(report.degenerateDirection, 0u);
    EXPECT_NEAR(next.uv.y, 90, 1e-9);
    // The free parameter is the guess's, and its tangent the step from the
    // previous point.
    EXPECT_NEAR(next.uv.x, 40, 1e-9);
    // With these numbers the step is 40 - 40 = 0, so the longitude does not drift.
    EXPECT_NEAR(next.tangent.x, next.uv.x - previous.uv.x, 1e-12);
    EXPECT_NEAR(next.tangent.y, 1, 1e-6);
}

// The plane's own projection.
struct PlaneFixture : DropCurveFixture {
    // The plane passes through (1, 2, 3) with u along Y and v along Z, so a point has u = y - 2, v
    // = z - 3 and height x - 1. The caller takes ownership. Without a domain the plane stays
    // untrimmed. The checks are non-fatal because a function that returns a value cannot use the
    // fatal ones, hence the null test before trimming.
    IwPlane* MakePlane(const IwExtent2d* domain = nullptr) {
        IwAxis2Placement placement;
        EXPECT_EQ(placement.Set({1, 2, 3}, {0, 1, 0}, {0, 0, 1}), 1000u);
        IwPlane* plane = nullptr;
        EXPECT_EQ(IwPlane::CreatePlane(&context, placement, plane), 1000u);
        if (plane != nullptr && domain != nullptr) {
            EXPECT_EQ(plane->TrimWithDomain(*domain), 1000u);
        }
        return plane;
    }
};

using IwPlaneDropCurve = PlaneFixture;

TEST_F(IwPlaneDropCurve, ALineBecomesAUVLineOverTheCurveInterval) {
    Own<IwPlane> plane(MakePlane());
    // The plane x = 1 with u along Y and v along Z.
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {1, 2, 3}, {0, 3, 4}, {0, 1}, line), 1000u);
    Own<IwCurve> segment(line);
    // The segment is (1, 2 + 3s, 3 + 4s) with s = (t - 10) / 10. At t = 12, s = 0.2 gives UV (0.6,
    // 0.8); at t = 17, s = 0.7 gives (2.1, 2.8).
    ASSERT_EQ(segment->ReparametrizeWithInterval({10, 20}), 1000u);
    UVCurves uv;
    double deviation = -1, march = -1;
    ASSERT_EQ(plane->DropCurve(&context, plane->GetUVDomain(), segment.p, {12, 17}, tolerance, &deviation, &march,
                               uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    EXPECT_TRUE(uv.list[0]->IsKindOf(14010));
    EXPECT_EQ(uv.list[0]->GetDimension(), 2u);
    // The UV line has to answer to the curve's own parameter, so it carries the requested part
    // [12, 17] and not a range of its own.
    EXPECT_EQ(uv.list[0]->GetInterval(), (IwExtent1d{12, 17}));
    // Exact zeros, in place of the initial -1: the line lies in the plane and nothing is fitted.
    EXPECT_EQ(deviation, 0.0);
    EXPECT_EQ(march, 0.0);
    EXPECT_LE(Gap(*plane, *segment, {12, 17}, uv.list), 1e-12);
    const IwVector3d a = UV(*uv.list[0], 12), b = UV(*uv.list[0], 17);
    EXPECT_NEAR(a.x, 0.6, 1e-12);
    EXPECT_NEAR(a.y, 0.8, 1e-12);
    EXPECT_NEAR(b.x, 2.1, 1e-12);
    EXPECT_NEAR(b.y, 2.8, 1e-12);
}

TEST_F(IwPlaneDropCurve, ASegmentAlongTheNormalBecomesAPointNet) {
    Own<IwPlane> plane(MakePlane());
    IwLine* line = nullptr;
    // The points run from (4, 5, 6) to (6, 5, 6). Their UV is (5 - 2, 6 - 3) = (3, 3) throughout,
    // and their height over the plane goes from 3 to 5.
    ASSERT_EQ(IwLine::CreateLine(&context, 3, {4, 5, 6}, {1, 0, 0}, {0, 2}, line), 1000u);
    Own<IwCurve> segment(line);
    UVCurves uv;
    double deviation = -1;
    // Succeeds although the segment is far more than 10 times the tolerance away from the plane, a
    // distance at which the cylinder march refuses. The plane reports it in the deviation.
    ASSERT_EQ(plane->DropCurve(&context, plane->GetUVDomain(), segment.p, {0, 2}, tolerance, &deviation, nullptr,
                               uv.list),
              1000u);
    ASSERT_EQ(uv.list.GetSize(), 1u);
    ASSERT_TRUE(uv.list[0]->IsKindOf(14033));
    EXPECT_EQ(uv.list[0]->GetDegree(), 1u);
    IwTA<IwVector3d> poles;
    // The cast relies on the kind check above, which ends the test if the curve is of another
    // kind.
    ASSERT_EQ(static_cast<IwBSplineCurve*>(uv.list[0])->GetControlPoints(poles), 1000u);
    ASSERT_EQ(poles.GetSize(), 2u);
    EXPECT_EQ(poles[0], poles[1]);
    EXPECT_NEAR(poles[0].x, 3, 1e-12);
    EXPECT_NEAR(poles[0].y, 3, 1e-12);
    // The far end stands 5 above the plane.
    EXPECT_NEAR(deviation, 5, 1e-12);
}

TEST_F(IwPlaneDropCurve, ControlNetsProjectExactlyInsideTheDomainAndMarchOtherwise) {
    const IwExtent2d domain{{0, 10}, {0, 10}};
    Own<IwPlane> plane(MakePlane(&domain));
    // A quadratic in the plane x = 1 (u = y - 2, v = z - 3), the middle pole
    // at v = 6 or, in the second row, outside the domain at v = 14 while the
    // curve stays at v <= 8.5.
    struct Row {
        const char* what;
        // Sets the peak of the curve as well: the poles have v = 1, middleV, 1, so at
        // mid-parameter v is 0.25 + middleV / 2 + 0.25, which is 3.5 for 6 and 7.5 for 14. Both
        // curves are therefore inside the domain, and only the second has a pole outside.
        double middleV;
        bool net;
    };
    for (const Row& row : {Row{"inside", 6, true}, Row{"pole outside", 14, false}}) {
        Own<IwCurve> curve(iwfix::BSpline(&context, 3, 2, {0, 1}, {3, 3},
                                          {{1, 3, 4}, {1, 6, 3 + row.middleV}, {1, 9, 4}}));
        ASSERT_NE(curve.p, nullptr);
        // Together with the uneven interval [0.2, 0.9], the reversal exposes a projection that
        // mixes up the direction: u runs steadily between 1 and 7, so the wrong end would show as
        // a gap.
        ASSERT_EQ(curve->ReverseParameter(), 1000u);
        UVCurves uv;
        double deviation = -1;
        ASSERT_EQ(plane->DropCurve(&context, domain, curve.p, {0.2, 0.9}, 1e-7, &deviation, nullptr, uv.list), 1000u)
            << row.what;
        ASSERT_EQ(uv.list.GetSize(), 1u) << row.what;
        EXPECT_LE(Gap(*plane, *curve, {0.2, 0.9}, uv.list), 1e-7) << row.what;
        EXPECT_EQ(uv.list[0]->GetInterval(), (IwExtent1d{0.2, 0.9})) << row.what;
        // The net keeps the curve's degree and is exact; the general
        // projection fits cubic pieces within the tolerance.
        EXPECT_EQ(uv.list[0]->GetDegree(), row.net ? 2u : 3u) << row.what;
        // Without extrapolation the UV curve stays in the domain.
        for (int i = 0; i <= 70; ++i) {
            const IwVector3d q = UV(*uv.list[0], 0.2 + 0.01 * i);
            EXPECT_TRUE(domain.Contains({q.x, q.y}, 1e-12)) << row.what << " " << q.x << " " << q.y;
        }
        // Exactness is asked of the net alone; the fitted curve is held to the tolerance of 1e-7
        // by the check above.
        if (row.net) {
            EXPECT_EQ(deviation, 0.0) << row.what;
            EXPECT_LE(Gap(*plane, *curve, {0.2, 0.9}, uv.list), 1e-12) << row.what;
        }
    }
}

}  // namespace

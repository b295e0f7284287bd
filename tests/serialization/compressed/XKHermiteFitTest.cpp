// The Hermite fit of curves: its starting chains (a segment, a closed curve
// from its middle), end tangents where the derivative vanishes, the middle
// test with the winding rule, the reverse order, the node limit, and fits
// coded, written, read back and rebuilt within the tolerance.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "serialization/compressed/XKProbeCurve.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/curves/RkXKHermiteFit.h"

using namespace xktest;

namespace {

class XKHermiteFit : public XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

struct Chain {
    std::int32_t status = 0;
    RkgArray<Point3> points;
    RkgArray<Point3> tangents;
};

Chain Fit(const RkgCurve& curve, double accept, std::uint8_t reverse = 0, const Interval* interval = nullptr) {
    Chain chain;
    const double evaluation = accept / 100.0;
    chain.status = FitHermitePoints(curve, reverse, &accept, &evaluation, chain.points, chain.tangents, interval);
    return chain;
}

Point3 Unit(Point3 v) {
    Vector3Normalize(v);
    return v;
}

CurvePtr Helix(double turns, double pitch = 1.0, double radius = 3.0) {
    CurvePtr helix;
    EXPECT_EQ(MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(radius, 0, 0), pitch, radius, 1, turns, helix),
              0);
    return helix;
}

TEST_F(XKHermiteFit, StraightCurvesTakeTwoNodesClosedOnesStartFromTheirMiddle) {
    const Chain line = Fit(*Segment3d(Point3(0, 0, 0), Point3(4, 3, 0)), 1e-3);
    ASSERT_EQ(line.status, 0);
    ASSERT_EQ(line.points.size, 2u);
    ExpectNear(line.points.data[0], Point3(0, 0, 0), 1e-12);
    ExpectNear(line.points.data[1], Point3(4, 3, 0), 1e-12);
    // Tangents along the line, scaled by the chord.
    ExpectNear(line.tangents.data[0], Point3(4, 3, 0), 1e-9);
    ExpectNear(line.tangents.data[1], Point3(4, 3, 0), 1e-9);

    const CurvePtr circle = Arc(1.0, 0.0, 360.0);
    const Chain closed = Fit(*circle, 1e-3);
    ASSERT_EQ(closed.status, 0);
    const std::uint32_t n = closed.points.size;
    ASSERT_GT(n, 3u);
    ExpectNear(closed.points.data[0], Point3(1, 0, 0), 1e-12);
    ExpectNear(closed.points.data[n - 1], Point3(1, 0, 0), 1e-12);
    // Both halves are refined alike about the middle node (-1, 0, 0).
    ASSERT_EQ(n % 2, 1u);
    ExpectNear(closed.points.data[n / 2], Point3(-1, 0, 0), 1e-12);
    {
        // Before 3098 the single segment of a closed curve has no tangents
        // to split with.
        const palvex::detail::XKWriteVersionScope old(3000);
        EXPECT_EQ(Fit(*circle, 1e-3).status, -1);
        EXPECT_EQ(Fit(*Arc(1.0, 0.0, 180.0), 1e-3).status, 0);
    }
}

TEST_F(XKHermiteFit, VanishingEndDerivativesMoveInwardThenGiveAZeroTangent) {
    // The unit segment along x, span 1: evaluations at 0, 0.001, 0.0011.
    struct Row {
        const char* what;
        std::vector<double> zero;
        double accept;
        std::int32_t status;
        std::uint32_t nodes;
        Point3 start;
        Point3 startTangent;
    };
    const std::vector<Row> rows = {
        {"zero at t0", {0.0}, 0.01, 0, 2, Point3(0.001, 0, 0), Point3(1, 0, 0)},
        {"zero at t0 and span / 1000", {0.0, 0.001}, 0.01, 0, 2, Point3(0.0011, 0, 0), Point3(1, 0, 0)},
        // A above the chord starts from the middle too; each half is
        // shorter than A, so the zero tangent stays.
        {"zero at all three", {0.0, 0.001, 0.0011}, 2.0, 0, 3, Point3(0.0011, 0, 0), Point3(0, 0, 0)},
        {"the point found lies farther than A", {0.0}, 5e-4, -1, 0, Point3(), Point3()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProbeCurve probe(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
        probe.zeroDerivative = row.zero;
        const Chain chain = Fit(probe, row.accept);
        ASSERT_EQ(chain.status, row.status);
        if (row.status != 0) {
            continue;
        }
        ASSERT_EQ(chain.points.size, row.nodes);
        ExpectNear(chain.points.data[0], row.start, 1e-12);
        ExpectNear(Unit(chain.tangents.data[0]), row.startTangent, 1e-12);
    }
}

TEST_F(XKHermiteFit, WindingCurvesMustFollowTheDirectionAtTheMiddle) {
    struct Row {
        const char* what;
        std::uint32_t claimed;
        double turn;
        std::uint32_t nodes;
    };
    const std::vector<Row> rows = {
        {"winding, turned 15 degrees", RkgTypeWindingCurve, 15.0, 3},
        {"winding, turned 5 degrees", RkgTypeWindingCurve, 5.0, 2},
        {"not winding, turned 15 degrees", 0, 15.0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProbeCurve probe(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
        probe.claimedType = row.claimed;
        probe.turnedDerivative = {0.5};
        probe.turnDegrees = row.turn;
        std::uint8_t winding = 0;
        IsWindingCurve(probe, winding);
        EXPECT_EQ(winding, row.claimed != 0 ? 1 : 0);
        // A lets the halves of one split pass; the direction alone splits.
        const Chain chain = Fit(probe, 0.05);
        ASSERT_EQ(chain.status, 0);
        EXPECT_EQ(chain.points.size, row.nodes);
    }
    // A control polygon that turns more than a full turn winds.
    std::uint8_t winding = 0;
    IsWindingCurve(*Spline({Point3(1, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, -1, 0), Point3(1, 0, 0),
                            Point3(0, 1, 0), Point3(-1, 0, 0)},
                           3),
                   winding);
    EXPECT_EQ(winding, 1);
    IsWindingCurve(*Spline({Point3(1, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, -1, 0)}, 3), winding);
    EXPECT_EQ(winding, 0);
}

TEST_F(XKHermiteFit, AGapIsSplitUntilItsMiddleLiesNearAnEnd) {
    // A gap of 0.5 at 1e5 + 0.3: the splits close in on it until the middle
    // of the segment across it lies within A of one of its ends, long before
    // the parameter's resolution there (about 1.5e-11) is reached.
    CurvePtr line;
    ASSERT_EQ(MakeLine(Point3(-1e5, 0, 0), Point3(1, 0, 0), line), 0);
    ASSERT_EQ(line->SetInterval(Interval(1e5, 1e5 + 1.0)), 0);
    ProbeCurve gap(line);
    gap.jumpAt = 1e5 + 0.3;
    gap.jumpBy = Point3(0, 0.5, 0);
    const Chain chain = Fit(gap, 1e-3);
    ASSERT_EQ(chain.status, 0);
    EXPECT_LT(chain.points.size, 200u);
}

TEST_F(XKHermiteFit, ReverseFlagRunsFromTheEndWithTurnedTangents) {
    const CurvePtr ellipse = EllipseArc(3.0, 1.0, 10.0, 250.0);
    const Chain forward = Fit(*ellipse, 1e-3);
    const Chain backward = Fit(*ellipse, 1e-3, 1);
    ASSERT_EQ(forward.status, 0);
    ASSERT_EQ(backward.status, 0);
    const std::uint32_t n = forward.points.size;
    ASSERT_GT(n, 2u);
    ASSERT_EQ(backward.points.size, n);
    for (std::uint32_t i = 0; i < n; ++i) {
        ExpectNear(backward.points.data[i], forward.points.data[n - 1 - i], 0.0);
        ExpectNear(backward.tangents.data[i], Vector3Negate(forward.tangents.data[n - 1 - i]), 0.0);
    }
    ExpectNear(backward.points.data[0], EndOf(*ellipse), 1e-12);
}

TEST_F(XKHermiteFit, RefiningOneSegmentInsertsBeforeItsEndPoint) {
    // The segment of nodes 1 and 2 refined alone gives the fit's chain after
    // the node ahead of it, which stays.
    const CurvePtr ellipse = EllipseArc(3.0, 1.0, 10.0, 250.0);
    const Chain fit = Fit(*ellipse, 1e-3);
    ASSERT_EQ(fit.status, 0);
    const Interval range = ellipse->GetInterval();
    Point3 d0[2], d1[2];
    ASSERT_EQ(ellipse->Evaluate(range.min, 1, nullptr, 0, d0), 0);
    ASSERT_EQ(ellipse->Evaluate(range.max, 1, nullptr, 0, d1), 0);
    const double chord = Point3Distance(d0[0], d1[0]);
    const Point3 t0 = Vector3Scale(Unit(d0[1]), chord);
    const Point3 t1 = Vector3Scale(Unit(d1[1]), chord);
    RkgArray<Point3> points, tangents;
    points.Append(Point3(-9, -9, -9));
    tangents.Append(Point3(7, 7, 7));
    points.Append(d0[0]);
    points.Append(d1[0]);
    tangents.Append(t0);
    tangents.Append(t1);
    ASSERT_EQ(RefineHermiteSegment(2, range.min, range.max, d0[0], d1[0], t0, t1, *ellipse, 1e-3, 1e-5, 0, points,
                                   tangents),
              0);
    ASSERT_EQ(points.size, fit.points.size + 1);
    ExpectNear(points.data[0], Point3(-9, -9, -9), 0.0);
    ExpectNear(tangents.data[0], Point3(7, 7, 7), 0.0);
    for (std::uint32_t i = 0; i < fit.points.size; ++i) {
        ExpectNear(points.data[i + 1], fit.points.data[i], 0.0);
        ExpectNear(tangents.data[i + 1], fit.tangents.data[i], 0.0);
    }
    // No segment ends at node 0.
    EXPECT_EQ(RefineHermiteSegment(0, range.min, range.max, d0[0], d1[0], t0, t1, *ellipse, 1e-3, 1e-5, 0, points,
                                   tangents),
              -1);
}

TEST_F(XKHermiteFit, ListedTangentsTakeTheChordAfterTheirPoint) {
    struct Row {
        std::uint8_t reverse;
        std::vector<Point3> points;
        std::vector<Point3> tangents;
    };
    const std::vector<Row> rows = {
        {0, {Point3(0, 0, 0), Point3(1, 0, 0), Point3(3, 0, 0)}, {Point3(1, 0, 0), Point3(2, 0, 0), Point3(2, 0, 0)}},
        // Reversed first, then scaled and turned.
        {1, {Point3(3, 0, 0), Point3(1, 0, 0), Point3(0, 0, 0)},
         {Point3(-2, 0, 0), Point3(-1, 0, 0), Point3(-1, 0, 0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reverse);
        RkgArray<Point3> points, tangents;
        for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(3, 0, 0)}) {
            points.Append(p);
            tangents.Append(Point3(1, 0, 0));
        }
        EXPECT_EQ(ScaleListedTangents(row.reverse, points, tangents), 0);
        for (std::uint32_t i = 0; i < 3; ++i) {
            ExpectNear(points.data[i], row.points[i], 0.0);
            ExpectNear(tangents.data[i], row.tangents[i], 0.0);
        }
    }
}

TEST_F(XKHermiteFit, StopsPastTheRecordsNodeLimit) {
    // 100 turns of radius 1: 8193 nodes at A = 1e-6, twice as many wanted
    // at 1e-7.
    const CurvePtr helix = Helix(100.0, 0.1, 1.0);
    const Chain tight = Fit(*helix, 1e-7);
    EXPECT_EQ(tight.status, -1);
    EXPECT_EQ(tight.points.size, kXKHermiteNodeLimit);
    const Chain loose = Fit(*helix, 1e-6);
    ASSERT_EQ(loose.status, 0);
    EXPECT_EQ(loose.points.size, 8193u);
}

// Fitted with A = t / 2, quantised, written, read back and rebuilt from the
// quantised ends.
TEST_F(XKHermiteFit, FittedCurvesReadBackWithinTheTolerance) {
    const double t = 1e-3;
    SetXKToleranceState(t);
    struct Row {
        const char* what;
        CurvePtr curve;
    };
    const std::vector<Row> rows = {
        {"a circle arc", Arc(2.0, 20.0, 300.0)},
        {"an ellipse arc", EllipseArc(5.0, 1.0, -60.0, 200.0)},
        {"a degree-5 B-spline",
         Spline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, -1), Point3(4, 0, 2),
                 Point3(5, 1, 0), Point3(6, -2, 1), Point3(7, 0, 0)},
                5)},
        {"a 3-turn helix", Helix(3.0)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(reverse);
            const Chain chain = Fit(*row.curve, t / 2.0, reverse);
            ASSERT_EQ(chain.status, 0);
            RkXKCurvePtr coded;
            const Point3 s = StartOf(*row.curve);
            const Point3 e = EndOf(*row.curve);
            ASSERT_TRUE(MakeXKHermiteCurve(s, e, reverse, chain.points, chain.tangents, coded));
            ASSERT_EQ(coded->GetType(), kRkXKBSplineHermiteCurveType);
            Point3 qs, qe;
            QuantizePoint3(qs, reverse != 0 ? e : s, *GetXKQuantizationStep());
            QuantizePoint3(qe, reverse != 0 ? s : e, *GetXKQuantizationStep());
            const CurvePtr back = ReadBack(*coded, qs, qe);
            ASSERT_TRUE(back);
            EXPECT_LT(Deviation(*row.curve, *back), t);
            ExpectNear(StartOf(*back), qs, 1e-12);
        }
    }
}

}  // namespace

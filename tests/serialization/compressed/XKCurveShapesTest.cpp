// The shape tests of general curves: lines (with their 10-degree rule and
// the keep-coded mode), circles fitted from curvature (failed evaluations
// and spikes), curves lying on curves, and the line fit of points.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "serialization/compressed/XKProbeCurve.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "serialization/compressed/curves/RkXKCurveShapes.h"

using namespace xktest;

namespace {


// The fixture adds nothing to the state guard. The tests give the shape functions curves whose
// answer is known from their geometry, or put two versions of one test side by side. Probe curves
// wrap a real curve and make chosen evaluations fail, jump or spike, which real curves do not do
// on demand.
class XKCurveShapes : public XKStateGuard {};

CurvePtr Polyline3d(const std::vector<Point3>& points) {
    RkgArray<Point3> array;
    for (const Point3& p : points) {
        array.Append(p);
    }
    CurvePtr polyline;
    EXPECT_EQ(MakePolyline(array, 3, polyline), 0);
    return polyline;
}

// The type check matters to the callers: the result must be a B-spline that only looks like the
// source curve, not the source kind itself.
CurvePtr AsBSpline(const RkgCurve& curve) {
    RkgApproximationParameters parameters;
    CurvePtr spline;
    EXPECT_EQ(curve.ConvertToBSpline(nullptr, parameters, nullptr, spline), 0);
    EXPECT_EQ(spline->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
    return spline;
}

TEST_F(XKCurveShapes, LineTestSamplesTheChordAndItsDirection) {
    struct Row {
        const char* what;
        CurvePtr curve;
        std::uint8_t line;
    };
    // The bow of an arc over its chord is r(1 - cos h) for half the angle h. For radius 1000 and h
    // = 0.01 degrees it is about 0.000015, below the tolerance of 0.001; for radius 10 and h = 10
    // degrees it is about 0.15. The closed circle starts and ends at the same point, so it has no
    // chord to give a direction.
    const std::vector<Row> rows = {
        {"a segment", Segment3d(Point3(0, 0, 0), Point3(3, 0, 0)), 1},
        // Every sample lies on the x axis, but some behind the origin.
        {"a zig-zag on one line", Polyline3d({Point3(0, 0, 0), Point3(2, 0, 0), Point3(-1, 0, 0), Point3(3, 0, 0)}), 0},
        {"a bow within the tolerance", Arc(1000.0, 89.99, 90.01), 1},
        {"a bow beyond it", Arc(10.0, 80.0, 100.0), 0},
        {"a closed circle", Arc(1.0, 0.0, 360.0), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::uint8_t line = 7;
        Point3 origin, direction;
        // The return value says whether the test could be carried out and the out parameter holds
        // the answer, so a curve that is no line still returns 1.
        ASSERT_EQ(IsCurveLine(*row.curve, 1e-3, 50, line, origin, direction), 1);
        EXPECT_EQ(line, row.line);
        if (row.line != 0) {
            ExpectNear(origin, StartOf(*row.curve), 1e-12);
            // The origin is the curve's start point and the direction the unit vector from start
            // to end, not a fitted line.
            Point3 chord = Vector3Difference(EndOf(*row.curve), StartOf(*row.curve));
            Vector3Normalize(chord);
            ExpectNear(direction, chord, 1e-12);
        }
    }
}

TEST_F(XKCurveShapes, LineTestReportsAFailedEvaluation) {
    // The untouched probe is kept for the last check. It evaluates properly, so the refusal there
    // comes from the sample count alone.
    const ProbeCurve probe(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
    ProbeCurve failing = probe;
    failing.failFrom = 0;
    // Starts at 1 so that the 0 expected after the failure must have been written by the test
    // function.
    std::uint8_t line = 1;
    Point3 origin, direction;
    EXPECT_EQ(IsCurveLine(failing, 1e-3, 10, line, origin, direction), 0);
    EXPECT_EQ(line, 0);
    // A single sample bounds no line either.
    EXPECT_EQ(IsCurveLine(probe, 1e-3, 1, line, origin, direction), 0);
}

TEST_F(XKCurveShapes, KeepCodedModeTakesOnlyTheKindsThemselves) {
    // The poles are evenly spaced on the x axis, so the curve is exactly straight while its type
    // is still a B-spline. That separates the test of the shape from the test of the kind.
    const CurvePtr straight = Spline({Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(3, 0, 0)}, 3);
    const CurvePtr round = AsBSpline(*Arc(2.0, 0.0, 120.0));
    for (const std::uint8_t keep : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(keep);
        // The mode is global state that both shape tests consult, not an argument of theirs.
        SetXKKeepCodedGeometry(keep);
        std::uint8_t line = 0;
        Point3 origin, direction;
        EXPECT_EQ(IsCurveLine(*straight, 1e-3, 50, line, origin, direction), 1);
        // In keep-coded mode the call still returns 1 and only the answer changes to 0. The circle
        // fit below has no separate answer, so there the return value itself turns to 0.
        EXPECT_EQ(line, keep == 0 ? 1 : 0);
        RkgAxis2Placement placement;
        double radius = 0.0;
        EXPECT_EQ(FitCircleToCurve(*round, 1e-3, 30, placement, radius, nullptr, 1), keep == 0 ? 1 : 0);
        // In keep-coded mode the fit is refused, so placement and radius are compared only in the
        // other mode.
        if (keep == 0) {
            EXPECT_NEAR(radius, 2.0, 1e-6);
            ExpectNear(placement.GetOrigin(), Point3(0, 0, 0), 1e-6);
        }
        // The kinds themselves pass in both modes.
        EXPECT_EQ(IsCurveLine(*Segment3d(Point3(0, 0, 0), Point3(1, 1, 0)), 1e-3, 50, line, origin, direction), 1);
        EXPECT_EQ(line, 1);
        EXPECT_EQ(FitCircleToCurve(*Arc(2.0, 0.0, 120.0), 1e-3, 30, placement, radius, nullptr, 1), 1);
    }
}

TEST_F(XKCurveShapes, CircleFitGivesCentreAxisRadiusAndXTowardsTheStart) {
    // The circle is moved off the origin and its axis turned to the x direction, so a fit that
    // assumes the xy plane or a centre at zero cannot pass.
    const RkgAxis2Placement frame = Frame(Point3(1, 2, 3), Point3(0, 1, 0), Point3(1, 0, 0));
    RkgAxis2Placement placement;
    double radius = 0.0;
    RkgArray<Point3> points;
    ASSERT_EQ(FitCircleToCurve(*Arc(5.0, 30.0, 200.0, frame), 1e-3, 30, placement, radius, &points, 1), 1);
    EXPECT_NEAR(radius, 5.0, 1e-9);
    ExpectNear(placement.GetOrigin(), Point3(1, 2, 3), 1e-9);
    ExpectNear(placement.GetZDirection(), Point3(1, 0, 0), 1e-9);
    const Point3 start = StartOf(*Arc(5.0, 30.0, 200.0, frame));
    // The frame's own x direction is (0, 1, 0), but the arc begins at 30 degrees. The expected x
    // direction points from the centre to that start and so differs from the frame's by 30
    // degrees.
    Point3 towardsStart = Vector3Difference(start, Point3(1, 2, 3));
    Vector3Normalize(towardsStart);
    ExpectNear(placement.GetXDirection(), towardsStart, 1e-9);
    // n + 1 samples, the ends included.
    ASSERT_EQ(points.size, 31u);
    ExpectNear(points.data[0], start, 1e-12);
    // An ellipse gets a circle that it does not follow.
    EXPECT_EQ(FitCircleToCurve(*EllipseArc(2.0, 1.0, 0.0, 90.0), 1e-3, 30, placement, radius, nullptr, 1), 0);
}

TEST_F(XKCurveShapes, CircleFitDropsFailedAndSpikedSamplesWhileFiveRemain) {
    // A unit quarter circle in degrees, sampled every 3.
    const double step = 90.0 / 30.0;
    struct Row {
        const char* what;
        std::vector<double> failed;
        std::vector<double> spiked;
        std::uint8_t removeOutliers;
        std::uint8_t fits;
    };
    std::vector<double> most;
    // This fails the samples at 0, 3, ..., 75 degrees. Of the 31 samples those at 78, 81, 84, 87
    // and 90 remain, which the table expects to be too few for a fit.
    for (int i = 0; i < 26; ++i) {
        most.push_back(i * step);
    }
    const std::vector<Row> rows = {
        {"one curvature evaluation fails at the start", {0.0}, {}, 1, 1},
        {"26 fail: 5 samples left, m = 4", most, {}, 1, 0},
        {"a spike of curvature removed", {}, {15 * step}, 1, 1},
        {"the same spike kept", {}, {15 * step}, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new probe for each row, so that failures and spikes of one row do not carry over to
        // the next.
        ProbeCurve arc(Arc(1.0, 0.0, 90.0));
        arc.secondDerivativeFails = row.failed;
        // A doubled second derivative doubles the curvature, so the sample at 45 degrees suggests
        // a radius of 0.5 where the others give 1. Dropped as an outlier it does no harm; kept,
        // this one sample is enough to make the fit fail.
        arc.secondDerivativeDoubled = row.spiked;
        RkgAxis2Placement placement;
        double radius = 0.0;
        EXPECT_EQ(FitCircleToCurve(arc, 1e-4, 30, placement, radius, nullptr, row.removeOutliers), row.fits);
        if (row.fits != 0) {
            EXPECT_NEAR(radius, 1.0, 1e-9);
            ExpectNear(placement.GetOrigin(), Point3(0, 0, 0), 1e-9);
        }
    }
}

TEST_F(XKCurveShapes, FollowingSamplesTheIntervalWithoutItsEnd) {
    // 30 samples over a length of 30 lie 1 apart, and the last is at 29. A B that ends at 28.99 is
    // therefore 0.01 away from it, far beyond the tolerance of 0.000001.
    const CurvePtr a = Segment3d(Point3(0, 0, 0), Point3(30, 0, 0));
    struct Row {
        const char* what;
        CurvePtr b;
        std::uint8_t firstDerivatives;
        std::uint8_t follows;
    };
    const std::vector<Row> rows = {
        // Samples at 0, 1, ..., 29: the end 30 is off this B.
        {"B ends at the last sample", Segment3d(Point3(0, 0, 0), Point3(29, 0, 0)), 0, 1},
        {"B ends short of it", Segment3d(Point3(0, 0, 0), Point3(28.99, 0, 0)), 0, 0},
        {"B runs the other way", Segment3d(Point3(30, 0, 0), Point3(0, 0, 0)), 0, 1},
        {"the other way, derivatives compared", Segment3d(Point3(30, 0, 0), Point3(0, 0, 0)), 1, 0},
        {"the same way, derivatives compared", Segment3d(Point3(-1, 0, 0), Point3(31, 0, 0)), 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The test is not symmetric: the samples come from the first curve and are looked up on
        // the second, which may be longer. Without derivatives only positions count, so the
        // direction of B makes no difference.
        EXPECT_EQ(CurveFollowsCurve(30, row.firstDerivatives, 0, 1e-6, *a, *row.b), row.follows);
    }
}

TEST_F(XKCurveShapes, FollowingComparesUnitDerivativesAtTheFeet) {
    // A quarter of the unit circle on the whole circle: same unit first and
    // second derivatives; on the circle run backwards the first ones differ;
    // on a circle of radius 2 through the same start the points already do.
    const CurvePtr quarter = Arc(1.0, 0.0, 90.0);
    const CurvePtr whole = Arc(1.0, 0.0, 360.0);
    // A circle of its own and not a second pointer to the whole one, because Reverse changes the
    // curve in place.
    const CurvePtr backwards = Arc(1.0, 0.0, 360.0);
    ASSERT_EQ(backwards->Reverse(), 0);
    // The quarter's samples in degrees: the derivatives are not unit, their
    // directions are compared.
    EXPECT_EQ(CurveFollowsCurve(30, 1, 1, 1e-6, *quarter, *whole), 1);
    // The same points pass when only positions are compared and fail on the next line, where the
    // first derivatives point the opposite way.
    EXPECT_EQ(CurveFollowsCurve(30, 0, 0, 1e-6, *quarter, *backwards), 1);
    EXPECT_EQ(CurveFollowsCurve(30, 1, 0, 1e-6, *quarter, *backwards), 0);
    // This circle has its centre at (-1, 0). The quarter's far end (0, 1) is about 1.414 from that
    // centre, so about 0.586 inside the circle.
    EXPECT_EQ(CurveFollowsCurve(30, 0, 0, 1e-6, *quarter, *Arc(2.0, 0.0, 360.0, Frame(Point3(-1, 0, 0)))), 0);
    // Along the x axis at a changing speed: the line's own second
    // derivative is zero, this one's is not.
    const CurvePtr slowing = Spline({Point3(0, 0, 0), Point3(0.9, 0, 0), Point3(1, 0, 0)}, 2);
    const CurvePtr axis = Segment3d(Point3(-1, 0, 0), Point3(2, 0, 0));
    EXPECT_EQ(CurveFollowsCurve(30, 1, 0, 1e-6, *slowing, *axis), 1);
    EXPECT_EQ(CurveFollowsCurve(30, 1, 1, 1e-6, *slowing, *axis), 0);
}

// A straight run of `count` poles of a degree 1 spline, sampled at its poles
// by a test of `count` samples, with pole k raised by `bump`.
CurvePtr BumpedRun(std::uint32_t count, std::uint32_t k, double bump) {
    // A degree 1 spline passes through its poles, and `count` poles give knots 0 to count - 1, so
    // even samples with both ends included fall on the poles. The run lies in the plane z = 0,
    // which makes a bump in z its full distance from the line.
    std::vector<Point3> poles;
    for (std::uint32_t i = 0; i < count; ++i) {
        poles.push_back(Point3(i, 0.5 * i, 0));
    }
    poles[k].z += bump;
    return Spline(poles, 1);
}

TEST_F(XKCurveShapes, EarlyLineTestFlagsAsTheFullOne) {
    constexpr double kTol = 1e-3;
    constexpr std::uint32_t kCount = 50;
    struct Row {
        std::string what;
        CurvePtr curve;
        std::uint32_t count;
        // -1: not checked against a known answer.
        int line;
    };
    std::vector<Row> rows;
    // The first and last pole are left out: raising an end would tilt the chord itself and leave
    // the run straight. Each place between, 1 to 48, gets one bump of half the tolerance and one
    // of twice the tolerance, so the early exit is tried at each position.
    for (std::uint32_t k = 1; k + 1 < kCount; ++k) {
        rows.push_back({"within at " + std::to_string(k), BumpedRun(kCount, k, 0.5 * kTol), kCount, 1});
        rows.push_back({"beyond at " + std::to_string(k), BumpedRun(kCount, k, 2.0 * kTol), kCount, 0});
    }
    rows.push_back({"a segment", Segment3d(Point3(0, 0, 0), Point3(3, 0, 0)), kCount, 1});
    rows.push_back({"a zig-zag on one line",
                    Polyline3d({Point3(0, 0, 0), Point3(2, 0, 0), Point3(-1, 0, 0), Point3(3, 0, 0)}), kCount, 0});
    rows.push_back({"a bow within", Arc(1000.0, 89.99, 90.01), kCount, 1});
    rows.push_back({"a bow beyond", Arc(10.0, 80.0, 100.0), kCount, 0});
    rows.push_back({"a closed circle", Arc(1.0, 0.0, 360.0), kCount, 0});
    // Two samples are just the two ends, which lie on their own chord, so even the arc refused
    // with 50 samples counts as a line. One sample is refused even for a true segment.
    rows.push_back({"two samples", Arc(10.0, 80.0, 100.0), 2, 1});
    rows.push_back({"one sample", Segment3d(Point3(0, 0, 0), Point3(3, 0, 0)), 1, 0});
    ProbeCurve failing(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)));
    failing.failFrom = 0;
    rows.push_back({"no evaluation", CurvePtr(new ProbeCurve(failing)), kCount, 0});
    // The known answers hold for the normal mode only. In keep-coded mode the two tests are merely
    // required to agree, since the bumped splines are then refused for their kind.
    for (const bool keepCoded : {false, true}) {
        SetXKKeepCodedGeometry(keepCoded ? 1 : 0);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what + (keepCoded ? ", keep-coded" : ""));
            std::uint8_t line = 7;
            Point3 origin(9, 9, 9), direction(9, 9, 9);
            // The return value is left aside, because the early test gives a single answer in
            // which a failed evaluation and a curve that is no line look the same.
            IsCurveLine(*row.curve, kTol, row.count, line, origin, direction);
            Point3 earlyOrigin(9, 9, 9), earlyDirection(9, 9, 9);
            const bool early = palvex::detail::CurveIsLine(*row.curve, kTol, row.count, earlyOrigin, earlyDirection);
            EXPECT_EQ(early, line != 0);
            if (!keepCoded && row.line >= 0) {
                EXPECT_EQ(early, row.line != 0);
            }
            if (early) {
                // A comparison of bytes, not within a tolerance: the early test must reach the
                // same origin and direction to the last bit, and even 0.0 against -0.0 would fail.
                EXPECT_EQ(std::memcmp(&origin, &earlyOrigin, sizeof(Point3)), 0);
                EXPECT_EQ(std::memcmp(&direction, &earlyDirection, sizeof(Point3)), 0);
            }
        }
    }
    // The loop ends in keep-coded mode, so the global switch is set back here.
    SetXKKeepCodedGeometry(0);
}

TEST_F(XKCurveShapes, FarFirstFollowingAnswersAsTheOrderedTest) {
    // The fixed seed gives the same engine output on each run, so a failing round can be repeated.
    // The standard leaves the exact results of the distribution open, so the rounds may differ
    // between libraries.
    std::mt19937 random(20270101u);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    // The cast gives 0 to n - 1 for draws below 1; the remainder keeps the index in range should a
    // draw round up to 1.
    const auto pick = [&](std::uint32_t n) { return static_cast<std::uint32_t>(unit(random) * n) % n; };
    // The poles are handed back through the parameter so that the cases below can rebuild or alter
    // the same curve. Ten poles of degree 3 make 7 spans, so the parameter runs from 0 to 7, and
    // pole k has its x between k and k + 1.
    const auto spline = [&](std::vector<Point3>& poles) {
        poles.clear();
        for (int k = 0; k < 10; ++k) {
            poles.push_back(Point3(k + unit(random), 3.0 * unit(random), 3.0 * unit(random)));
        }
        return Spline(poles, 3);
    };
    // The offsets are spread around the tolerances: 1e-7 is below the smallest of them and 0.5
    // above the largest, while the two in between pass or fail depending on the tolerance drawn.
    const double offsets[] = {1e-7, 1e-4, 0.01, 0.5};
    const std::uint32_t counts[] = {1, 2, 3, 7, 30};
    const double tolerances[] = {1e-6, 1e-3, 0.05};
    std::uint32_t follows = 0, refused = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<Point3> poles;
        const CurvePtr b = spline(poles);
        CurvePtr a;
        std::string what;
        switch (pick(5)) {
            case 0:
                what = "the same curve";
                // The same poles in a new curve object, so the answer has to come from the
                // geometry and not from equal pointers.
                a = Spline(poles, 3);
                break;
            case 1: {
                const std::uint32_t k = pick(10);
                const double by = offsets[pick(4)];
                what = "pole " + std::to_string(k) + " moved by " + std::to_string(by);
                // B was built from its own copy of the poles, so moving one here changes only A.
                poles[k].z += by;
                a = Spline(poles, 3);
                break;
            }
            case 2: {
                ProbeCurve probe(Spline(poles, 3));
                // The factor 7 matches the parameter range of the spline, so the gap can fall
                // anywhere along the curve.
                probe.jumpAt = 7.0 * unit(random);
                probe.jumpBy = Point3(0, 0, offsets[pick(4)]);
                what = "a gap after " + std::to_string(probe.jumpAt);
                a = CurvePtr(new ProbeCurve(probe));
                break;
            }
            case 3: {
                ProbeCurve probe(Spline(poles, 3));
                probe.failFrom = 0;
                what = "no evaluation";
                a = CurvePtr(new ProbeCurve(probe));
                break;
            }
            default: {
                what = "a stretch of B";
                const Interval over = b->GetInterval();
                ASSERT_EQ(b->Clone(a), 0);
                // The start moves by less than half of the range and the end stays, so A keeps
                // more than half of B and lies on it throughout.
                const double from = over.min + 0.5 * unit(random) * (over.max - over.min);
                ASSERT_EQ(a->SetInterval(Interval(from, over.max)), 0);
                break;
            }
        }
        const std::uint32_t count = counts[pick(5)];
        const double tolerance = tolerances[pick(3)];
        SCOPED_TRACE(what + ", " + std::to_string(count) + " samples within " + std::to_string(tolerance));
        // The ordered test is the reference, called with both derivative comparisons off because
        // the far-first test takes positions only. Taking the samples in another order may change
        // when a refusal is found, but not the answer.
        const std::uint8_t ordered = CurveFollowsCurve(count, 0, 0, tolerance, *a, *b);
        EXPECT_EQ(palvex::detail::CurveFollowsCurveFarFirst(count, tolerance, *a, *b), ordered);
        (ordered != 0 ? follows : refused) += 1;
    }
    // Both answers come up often enough to mean something.
    EXPECT_GT(follows, 60u);
    EXPECT_GT(refused, 60u);
}

TEST_F(XKCurveShapes, LineFitRunsFromTheFirstPointToTheLast) {
    // A direction of largest spread has no sense of its own. Running the points both ways shows
    // that the result is turned to point from the first to the last, since a fixed sign would fail
    // one of the two turns.
    for (const double sign : {1.0, -1.0}) {
        SCOPED_TRACE(sign);
        RkgArray<Point3> points;
        for (int i = 0; i <= 6; ++i) {
            // The points swing by 0.01 in y about a diagonal, which is only about 0.007 at right
            // angles to it. That is why the largest distance is expected to stay under 0.01.
            points.Append(Point3(sign * i, sign * i + (i % 2 == 0 ? 0.01 : -0.01), 0));
        }
        Point3 origin, direction;
        double largest = -1.0;
        FitLineToPoints(points, origin, direction, &largest);
        EXPECT_GT(Vector3Dot(direction, Vector3Difference(points.data[6], points.data[0])), 0.0);
        EXPECT_NEAR(Length(direction), 1.0, 1e-12);
        EXPECT_GT(largest, 0.0);
        EXPECT_LT(largest, 0.01);
    }
    // Four corners of a square have no line of largest spread: the chord
    // from the first to the last through their mean serves.
    RkgArray<Point3> square;
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}) {
        square.Append(p);
    }
    Point3 origin, direction;
    double largest = -1.0;
    FitLineToPoints(square, origin, direction, &largest);
    // The mean of the corners is (0.5, 0.5), and the chord from (0, 0) to (0, 1) points along y.
    // Each corner is then 0.5 away from the line x = 0.5, which is the largest distance expected
    // below.
    ExpectNear(origin, Point3(0.5, 0.5, 0), 1e-12);
    ExpectNear(direction, Point3(0, 1, 0), 1e-12);
    EXPECT_NEAR(largest, 0.5, 1e-12);
}

}  // namespace

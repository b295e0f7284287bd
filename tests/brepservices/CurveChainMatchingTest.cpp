// Which ends of the curves of a chain meet, with the open-face warning, and
// the same choice among segment ends.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <limits>
#include <string>
#include <vector>

#include "brepservices/RkCurveEndPoints.h"
#include "brepservices/healer/RkCurveChainMatching.h"
#include "base/output/RkOutputFunctions.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"
#include "win/WideFormat.h"

namespace {

using namespace palvex::test;

// NaN compares false with everything, itself included, so it serves both as a distance that can
// never be the smallest and as a coordinate from which no distance can be measured.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The callback below receives no context pointer, so its texts go to this one list. It lives as
// long as the program and is shared by the tests, which is why the guard class empties it on
// construction.
std::vector<std::u16string>& Warnings() {
    static std::vector<std::u16string> texts;
    return texts;
}

// The text is formatted during the call because the variable arguments are gone once it returns.
// The first parameter is ignored, so tests compare the finished message and nothing else.
int CaptureWarning(const RkWChar*, const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    Warnings().push_back(FormatWideV(format, args));
    va_end(args);
    return 0;
}

// The warnings of one test, the library's table back afterwards.
class CapturedWarnings {
public:
    // Only reportWarning is swapped in a copy of the current table, so the other output functions
    // keep working as before. The old table must be saved before the new one is set, or the
    // destructor would put the capturing one back.
    CapturedWarnings() : saved(GetOutputFunctions()) {
        RkOutputFunctions table = saved;
        table.reportWarning = &CaptureWarning;
        SetOutputFunctions(&table);
        Warnings().clear();
    }
    ~CapturedWarnings() { SetOutputFunctions(&saved); }
    // A copy would restore the saved table a second time when destroyed, possibly while another
    // guard is still capturing.
    CapturedWarnings(const CapturedWarnings&) = delete;
    CapturedWarnings& operator=(const CapturedWarnings&) = delete;
    // This is a reference to the shared list, not a snapshot, so warnings raised after the call
    // show up in it too.
    const std::vector<std::u16string>& Texts() const { return Warnings(); }

private:
    RkOutputFunctions saved;
};

// The limit is absolute, which suits coordinates that are handed over rather than computed. A NaN
// coordinate makes the comparison false.
bool Same(const Point3& a, const Point3& b) { return Point3Distance(a, b) <= 1e-12; }

// Here x is u and y is v, so the curve lives in the parameter plane of whatever surface it is
// passed with.
CurvePtr UV(const Point3& a, const Point3& b) { return Segment(a, b, 2); }

TEST(CurveChainMatching, IndexOfSmallestTakesTheFirstFiniteMinimum) {
    const double largest = std::numeric_limits<double>::max();
    struct Row {
        std::vector<double> values;
        std::int32_t index;
    };
    // The rows pin a search by strict less-than that starts from the largest double. Ties keep the
    // first index, NaN is skipped, and a value equal to the start never wins: {largest, infinity}
    // gives -1, while {largest, 5} gives 1.
    for (const Row& row : {Row{{3, 1, 2}, 1}, Row{{1, 1}, 0}, Row{{kNaN, 2, 2}, 1}, Row{{kNaN, kNaN}, -1},
                           Row{{}, -1}, Row{{largest, std::numeric_limits<double>::infinity()}, -1},
                           Row{{largest, 5}, 1}}) {
        EXPECT_EQ(IndexOfSmallest(static_cast<std::uint32_t>(row.values.size()), row.values.data()), row.index);
    }
}

TEST(CurveChainMatching, ExtendCurveChainTurnsTheCurveToMeetTheChainEnd) {
    const SurfacePtr plane = Plane();
    const CurvePtr curve = UV(Point3(1, 0, 0), Point3(3, 0, 0));
    struct Row {
        const char* what;
        Point3 end;
        std::int32_t answer;
        Point3 after;
    };
    // The answer is 1 when the chain continues at the curve's start and 0 when it continues at its
    // end; the point passed in then moves to the opposite end. For (2.9, 0.05) the gaps are about
    // 1.9 and 0.11, so the answer is 0 and the chain now ends at (1, 0, 0). Half-way both gaps are
    // 1, equal to the precision, which still gives no warning.
    for (const Row& row : {Row{"on its start", Point3(1, 0, 0), 1, Point3(3, 0, 0)},
                           Row{"on its end", Point3(3, 0, 0), 0, Point3(1, 0, 0)},
                           // Equally far: the start wins.
                           Row{"half-way", Point3(2, 0, 0), 1, Point3(3, 0, 0)},
                           Row{"near its end", Point3(2.9, 0.05, 0), 0, Point3(1, 0, 0)}}) {
        SCOPED_TRACE(row.what);
        const CapturedWarnings warnings;
        Point3 end = row.end;
        EXPECT_EQ(ExtendCurveChain(*curve, *plane, 1.0, 1.0, end), row.answer);
        EXPECT_TRUE(Same(end, row.after));
        EXPECT_TRUE(warnings.Texts().empty());
    }
}

TEST(CurveChainMatching, WideJointsAreJudgedInSpaceAndWarnedAbout) {
    // On a cylinder of radius 1 (u in degrees), u = 0 and u = 360 are one
    // line in space.
    SurfacePtr cylinder;
    ASSERT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    const CurvePtr curve = UV(Point3(360, 0, 0), Point3(360, 1, 0));
    {
        const CapturedWarnings warnings;
        Point3 end(0, 0, 0);
        // The UV gap is 360, the gap in space nothing: no warning.
        EXPECT_EQ(ExtendCurveChain(*curve, *cylinder, 1e-6, 1e-6, end), 1);
        EXPECT_TRUE(Same(end, Point3(360, 1, 0)));
        EXPECT_TRUE(warnings.Texts().empty());
    }
    {
        // A real gap: one warning with the precision and the gap in space.
        const CapturedWarnings warnings;
        // Half a turn away on a unit cylinder, the points are 2 apart across the axis. The curve's
        // start is also 0.5 away along the axis and its end 1.5, so the start is nearer and the
        // answer is 1.
        Point3 end(180, -0.5, 0);
        EXPECT_EQ(ExtendCurveChain(*curve, *cylinder, 1e-6, 0.1, end), 1);
        ASSERT_EQ(warnings.Texts().size(), 1u);
        const double gap = std::sqrt(4.0 + 0.25);
        // Both sides go through %g, which prints six significant digits, so a difference in the
        // last bits of the gap does not show.
        EXPECT_EQ(warnings.Texts()[0], FormatWide(u"Open face towards %g precision (mini %g)\n", 0.1, gap));
    }
    {
        // Within the UV precision the surface is never asked: a gap that
        // would be wide in space passes silently.
        const CapturedWarnings warnings;
        // The UV gap of 0.001 is below 0.01. In space it is 0.001 degrees on radius 1, about
        // 1.7e-5, far above the 1e-9 allowed there, so a check in space would have warned.
        const CurvePtr near = UV(Point3(0.001, 0, 0), Point3(10, 0, 0));
        Point3 end(0, 0, 0);
        EXPECT_EQ(ExtendCurveChain(*near, *cylinder, 0.01, 1e-9, end), 1);
        EXPECT_TRUE(warnings.Texts().empty());
    }
}

TEST(CurveChainMatching, StartCurveChainOrientsTheFirstTwoCurves) {
    const SurfacePtr plane = Plane();
    struct Row {
        const char* what;
        Point3 a0, a1, b0, b1;
        std::uint8_t first, second;
        double ratio;
    };
    // A first flag of 1 means that curve runs forward and is joined at its end; a second flag of 1
    // means that curve is joined at its start. The ratio is the smallest gap over the next
    // smallest, so 0 is a clear choice and 1 a tie. In the last row the gaps are 1, 2, 2 and 3,
    // hence 0.5.
    const std::vector<Row> rows = {
        {"end to start", Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), 1, 1, 0.0},
        {"end to end", Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(1, 0, 0), 1, 0, 0.0},
        {"start to start", Point3(1, 0, 0), Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), 0, 1, 0.0},
        {"start to end", Point3(1, 0, 0), Point3(0, 0, 0), Point3(1, 1, 0), Point3(1, 0, 0), 0, 0, 0.0},
        // Four equal gaps: the first pair, and no clear winner.
        {"equal gaps", Point3(-1, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, -1, 0), 1, 1, 1.0},
        // Two joints at once (a closed pair): the next smallest gap is 0.
        {"two zero gaps", Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 0, 0), Point3(0, 0, 0), 1, 1, 1.0},
        {"gap of 1 against 2", Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(3, 0, 0), 1, 1, 0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const CapturedWarnings warnings;
        const CurvePtr first = UV(row.a0, row.a1);
        const CurvePtr second = UV(row.b0, row.b1);
        // Neither 9 nor -1 is a possible result, so an output that was not written fails the
        // checks below.
        std::uint8_t flags[2] = {9, 9};
        Point3 start;
        Point3 end;
        double ratio = -1.0;
        // The second curve is passed before the first, yet flags[0] and the start point belong to
        // the first. The precision of 10 exceeds every gap in the table, so no row may warn.
        ASSERT_EQ(StartCurveChain(*second, *first, *plane, flags, 10.0, 10.0, start, end, &ratio), 0);
        EXPECT_EQ(flags[0], row.first);
        EXPECT_EQ(flags[1], row.second);
        EXPECT_DOUBLE_EQ(ratio, row.ratio);
        // The chain's free ends.
        EXPECT_TRUE(Same(start, row.first != 0 ? row.a0 : row.a1));
        EXPECT_TRUE(Same(end, row.second != 0 ? row.b1 : row.b0));
        EXPECT_TRUE(warnings.Texts().empty());
    }
    // Past the UV precision the choice and the ratio come from space; a gap
    // past the precision there is warned about once.
    const CapturedWarnings warnings;
    const CurvePtr first = UV(Point3(0, 0, 0), Point3(1, 0, 0));
    const CurvePtr second = UV(Point3(3, 0, 0), Point3(5, 0, 0));
    std::uint8_t flags[2] = {9, 9};
    Point3 start;
    Point3 end;
    double ratio = -1.0;
    ASSERT_EQ(StartCurveChain(*second, *first, *plane, flags, 0.5, 0.5, start, end, &ratio), 0);
    EXPECT_EQ(flags[0], 1);
    EXPECT_EQ(flags[1], 1);
    // End to start the gap is 2; the other pairs are 3, 4 and 5 apart. The ratio is therefore 2/3,
    // and the warning names the chosen gap of 2.
    EXPECT_DOUBLE_EQ(ratio, 2.0 / 3.0);
    ASSERT_EQ(warnings.Texts().size(), 1u);
    EXPECT_EQ(warnings.Texts()[0], FormatWide(u"Open face towards %g precision (mini %g)\n", 0.5, 2.0));
}

TEST(CurveChainMatching, SegmentEndsMatchStrictlyWithinTheTolerance) {
    const Point3 p(0, 0, 0);
    const Point3 q(10, 0, 0);
    struct Row {
        const char* what;
        Point3 a, b;
        double tolerance;
        std::int32_t answer;
        std::uint8_t usesQ, usesA;
    };
    // The two flags name the matching pair: usesQ picks Q over P and usesA picks A over B. The
    // last row shows that a gap equal to the tolerance is refused with -1, although the flags
    // still report the nearest pair.
    for (const Row& row : {Row{"P on A", Point3(0, 0.1, 0), Point3(5, 5, 0), 0.2, 0, 0, 1},
                           Row{"P on B", Point3(5, 5, 0), Point3(0, 0.1, 0), 0.2, 0, 0, 0},
                           Row{"Q on A", Point3(10, 0.1, 0), Point3(5, 5, 0), 0.2, 0, 1, 1},
                           Row{"Q on B", Point3(5, 5, 0), Point3(10.1, 0, 0), 0.2, 0, 1, 0},
                           Row{"exactly the tolerance", Point3(0, 0.5, 0), Point3(5, 5, 0), 0.5, -1, 0, 1}}) {
        SCOPED_TRACE(row.what);
        std::uint8_t usesQ = 9;
        std::uint8_t usesA = 9;
        EXPECT_EQ(MatchSegmentEnds(p, q, row.a, row.b, row.tolerance, &usesQ, &usesA), row.answer);
        EXPECT_EQ(usesQ, row.usesQ);
        EXPECT_EQ(usesA, row.usesA);
    }
    struct PointRow {
        Point3 a, b;
        double tolerance;
        std::int32_t answer;
        std::uint8_t nearerA;
    };
    // The distances 0.25, 0.5 and 0.75 are exact in binary, so the row at the tolerance tests the
    // strict comparison and not rounding. In the last row both ends are equally far and A wins,
    // with the flag written despite the -1.
    for (const PointRow& row : {PointRow{Point3(0, 0.25, 0), Point3(1, 0, 0), 0.5, 0, 1},
                                PointRow{Point3(1, 0, 0), Point3(0, 0.25, 0), 0.5, 0, 0},
                                PointRow{Point3(0, 0.5, 0), Point3(1, 0, 0), 0.5, -1, 1},
                                PointRow{Point3(0, 0.75, 0), Point3(0, 0.75, 0), 0.5, -1, 1}}) {
        std::uint8_t nearerA = 9;
        EXPECT_EQ(MatchPointToSegmentEnds(p, row.a, row.b, row.tolerance, &nearerA), row.answer);
        EXPECT_EQ(nearerA, row.nearerA);
    }
}

TEST(CurveChainMatching, NothingMeasurableLeavesTheOutputsAlone) {
    const SurfacePtr plane = Plane();
    const Point3 lost(kNaN, kNaN, kNaN);
    const CurvePtr curve = UV(Point3(1, 0, 0), Point3(3, 0, 0));
    Point3 end = lost;
    EXPECT_EQ(ExtendCurveChain(*curve, *plane, 1.0, 1.0, end), -1);
    EXPECT_TRUE(std::isnan(end.x));

    std::uint8_t usesQ = 9;
    std::uint8_t usesA = 9;
    // Unlike a gap that is merely too wide, which also gives -1, here there is no nearest pair to
    // report, so both flags must keep their 9.
    EXPECT_EQ(MatchSegmentEnds(lost, lost, Point3(0, 0, 0), Point3(1, 0, 0), 1.0, &usesQ, &usesA), -1);
    EXPECT_EQ(usesQ, 9);
    EXPECT_EQ(usesA, 9);
    std::uint8_t nearerA = 9;
    EXPECT_EQ(MatchPointToSegmentEnds(lost, Point3(0, 0, 0), Point3(1, 0, 0), 1.0, &nearerA), -1);
    EXPECT_EQ(nearerA, 9);
}

TEST(CurveChainMatching, EndPointsFollowTheOrientation) {
    const CurvePtr curve = Segment(Point3(0, 0, 0), Point3(4, 0, 0), 3);
    const Interval range = curve->GetInterval();
    // Taking fractions of the curve's own range keeps the test independent of how the segment is
    // parametrised in absolute terms. A quarter and three quarters of a length of 4 give x = 1 and
    // x = 3.
    const Interval inner(range.min + 0.25 * (range.max - range.min), range.min + 0.75 * (range.max - range.min));
    struct Row {
        std::uint8_t orientation;
        const Interval* interval;
        Point3 start, end;
    };
    // Only 1 counts as forward: the value 2 reverses the ends just as 0 does. A null interval
    // means the curve's whole range.
    for (const Row& row : {Row{1, nullptr, Point3(0, 0, 0), Point3(4, 0, 0)},
                           Row{0, nullptr, Point3(4, 0, 0), Point3(0, 0, 0)},
                           Row{2, nullptr, Point3(4, 0, 0), Point3(0, 0, 0)},
                           Row{1, &inner, Point3(1, 0, 0), Point3(3, 0, 0)}}) {
        SCOPED_TRACE(static_cast<int>(row.orientation));
        Point3 start;
        Point3 end;
        EXPECT_EQ(EvaluateStartPoint(*curve, row.orientation, start, row.interval), 0);
        EXPECT_EQ(EvaluateEndPoint(*curve, row.orientation, end, row.interval), 0);
        EXPECT_TRUE(Point3Distance(start, row.start) <= 1e-9);
        EXPECT_TRUE(Point3Distance(end, row.end) <= 1e-9);
    }
}

}  // namespace

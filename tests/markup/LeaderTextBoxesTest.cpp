// Leader text boxes: anchor points of one box, rows with their nearest end,
// nearest corner, inside test and extent, the crossings of a segment with
// the boxes and their filter, and the line-box slab test under them.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/RkMatrix.h"
#include "markup/representation/leaders/RkKQuad.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"

namespace {

// The box (x0, y0)-(x1, y1) with corners running 0 (x0, y0), 1 (x0, y1),
// 2 (x1, y1), 3 (x1, y0): corners 1 and 3 are opposite.
RkKQuad Box(double x0, double y0, double x1, double y1) {
    RkKQuad quad;
    quad.SetCorner(0, Point3(x0, y0, 0.0));
    quad.SetCorner(1, Point3(x0, y1, 0.0));
    quad.SetCorner(2, Point3(x1, y1, 0.0));
    quad.SetCorner(3, Point3(x1, y0, 0.0));
    return quad;
}

// Rows of boxes, each given by its (x0, y0, x1, y1).
RkKQuadRows Rows(const std::vector<std::vector<RkKQuad>>& boxes) {
    RkKQuadRows rows;
    // The order matters: rows first, then the boxes of a row, then their corners. Setting a box
    // count or a corner that lies outside the present sizes is silently ignored, so another order
    // would lose boxes without an error.
    rows.SetRowCount(static_cast<std::uint32_t>(boxes.size()));
    for (std::uint32_t r = 0; r < boxes.size(); ++r) {
        rows.SetQuadCount(r, static_cast<std::uint32_t>(boxes[r].size()));
        for (std::uint32_t b = 0; b < boxes[r].size(); ++b) {
            for (std::uint32_t c = 0; c < 4; ++c) {
                rows.SetCorner(r, b, c, boxes[r][b].corners[c]);
            }
        }
    }
    return rows;
}

// The tolerance is absolute, unlike the comparison in units of the last place that
// EXPECT_DOUBLE_EQ makes, so it suits the small coordinates used here but would be very strict for
// large ones.
void ExpectPoint(const Point3& actual, double x, double y, double z = 0.0, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, x, tolerance);
    EXPECT_NEAR(actual.y, y, tolerance);
    EXPECT_NEAR(actual.z, z, tolerance);
}

// Turns crossing points back into distances in the x-y plane; z is ignored. The order of the
// points is kept, so comparing with an ascending list checks their sorting as well.
std::vector<double> DistancesFrom(const Point3& from, const RkgArray<Point3>& points) {
    std::vector<double> out;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        const double dx = points.data[i].x - from.x;
        const double dy = points.data[i].y - from.y;
        out.push_back(std::sqrt(dx * dx + dy * dy));
    }
    return out;
}

TEST(LeaderTextBoxes, QuadAnchorCodesNameTheNinePoints) {
    // The Part's box: (0,0), (0,2), (4,2), (4,0).
    const RkKQuad quad = Box(0.0, 0.0, 4.0, 2.0);
    struct Row {
        std::int32_t code;
        double x;
        double y;
    };
    // The tens of a code choose the height and the units the place along x, both as start, middle
    // and end. Code 12 is the end in x and the middle in y: (4, 1) on this box.
    const Row rows[] = {{0, 0, 0},  {1, 2, 0},  {2, 4, 0},  {10, 0, 1}, {11, 2, 1},
                        {12, 4, 1}, {20, 0, 2}, {21, 2, 2}, {22, 4, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // The -7 values are a marker: they show whether a refused code has left the output alone.
        Point3 out(-7.0, -7.0, -7.0);
        ASSERT_TRUE(quad.GetAnchorPoint(row.code, out));
        ExpectPoint(out, row.x, row.y);
    }
    // 3, 13 and 23 have a units digit past the three places, so a single box refuses them.
    // FindNearestEnd on the rows does give 13 and 23 a meaning.
    for (const std::int32_t code : {3, 13, 23, -2, 100}) {
        SCOPED_TRACE(code);
        Point3 out(-7.0, -7.0, -7.0);
        EXPECT_FALSE(quad.GetAnchorPoint(code, out));
        ExpectPoint(out, -7.0, -7.0, -7.0);
    }
    Point3 untouched(5.0, 6.0, 7.0);
    // -1 is accepted but writes nothing, so true does not mean that the output was filled; the
    // caller's point stands as it was.
    EXPECT_TRUE(quad.GetAnchorPoint(-1, untouched));
    ExpectPoint(untouched, 5.0, 6.0, 7.0);
}

TEST(LeaderTextBoxes, CornerAccessChecksItsIndices) {
    RkKQuad quad = Box(0.0, 0.0, 4.0, 2.0);
    // A write to corner 4 is dropped without any sign to the caller. The loop below looks for the
    // 9 in the four real corners, where a wrapped index would have put it.
    quad.SetCorner(4, Point3(9.0, 9.0, 9.0));
    Point3 out(-1.0, -1.0, -1.0);
    EXPECT_FALSE(quad.GetCorner(4, out));
    ExpectPoint(out, -1.0, -1.0, -1.0);
    for (std::uint32_t c = 0; c < 4; ++c) {
        ASSERT_TRUE(quad.GetCorner(c, out));
        EXPECT_NE(out.x, 9.0);
    }

    RkKQuadRows rows = Rows({{Box(0, 0, 1, 1)}});
    // The row, the box and the corner are bounded separately: one box in one row makes row 1 and
    // box 1 the first indices that do not exist.
    rows.SetCorner(1, 0, 0, Point3(9.0, 9.0, 9.0));
    rows.SetCorner(0, 1, 0, Point3(9.0, 9.0, 9.0));
    EXPECT_FALSE(rows.GetCorner(1, 0, 0, out));
    EXPECT_FALSE(rows.GetCorner(0, 1, 0, out));
    EXPECT_FALSE(rows.GetCorner(0, 0, 4, out));
    ASSERT_TRUE(rows.GetCorner(0, 0, 2, out));
    ExpectPoint(out, 1.0, 1.0);
    EXPECT_EQ(rows.QuadCount(0), 1u);
    EXPECT_EQ(rows.QuadCount(1), 0u);
    // Setting a box count does not create the row; the row count has to be raised beforehand.
    rows.SetQuadCount(3, 2);
    EXPECT_EQ(rows.RowCount(), 1u);
}

TEST(LeaderTextBoxes, RowsGrowWithZeroBoxesAndClearKeepsStorage) {
    RkKQuadRows rows;
    rows.SetRowCount(2);
    EXPECT_EQ(rows.RowCount(), 2u);
    EXPECT_EQ(rows.QuadCount(0), 0u);
    rows.SetQuadCount(1, 3);
    Point3 out(-1.0, -1.0, -1.0);
    // Corners can be read as soon as the box count is set, and they are zero until written, so a
    // box that was never filled is a point at the origin rather than garbage.
    for (std::uint32_t b = 0; b < 3; ++b) {
        for (std::uint32_t c = 0; c < 4; ++c) {
            ASSERT_TRUE(rows.GetCorner(1, b, c, out));
            ExpectPoint(out, 0.0, 0.0, 0.0);
        }
    }
    rows.SetCorner(1, 2, 3, Point3(1.0, 2.0, 3.0));
    // Clear drops the counts and keeps the allocation. Row 1 had three boxes before it, so raising
    // the row count again must reset the box count, or the old boxes would come back.
    rows.Clear();
    EXPECT_EQ(rows.RowCount(), 0u);
    EXPECT_EQ(rows.QuadCount(1), 0u);
    EXPECT_NE(rows.rows.data, nullptr);
    // Rows brought back after a clear start empty.
    rows.SetRowCount(2);
    EXPECT_EQ(rows.QuadCount(1), 0u);
}

TEST(LeaderTextBoxes, FlatIndexRunsRowByRow) {
    // The empty middle row takes no index: 0 and 1 are the boxes of row 0, and 2 is the single box
    // of row 2, with its centre at (2, -1.5).
    const RkKQuadRows rows = Rows({{Box(0, 0, 1, 1), Box(1, 0, 2, 1)}, {}, {Box(0, -2, 4, -1)}});
    struct Row {
        std::int32_t index;
        bool found;
        double x;
        double y;
    };
    const Row table[] = {{0, true, 0.5, 0.5}, {1, true, 1.5, 0.5}, {2, true, 2.0, -1.5}, {3, false, 0, 0},
                         {-1, false, 0, 0}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.index);
        Point3 out(-9.0, -9.0, -9.0);
        EXPECT_EQ(rows.GetAnchorPoint(row.index, 11, out), row.found);
        if (row.found) {
            ExpectPoint(out, row.x, row.y);
        } else {
            ExpectPoint(out, -9.0, -9.0, -9.0);
        }
    }
    Point3 out;
    // The rows are stricter than a single box here: -1 is refused, although the box itself accepts
    // it and leaves the point alone.
    EXPECT_FALSE(rows.GetAnchorPoint(0, -1, out));
    EXPECT_FALSE(rows.GetAnchorPoint(0, 13, out));
}

TEST(LeaderTextBoxes, NearestEndOfTheMiddleAndLastRow) {
    // Four rows: code 13 takes row 2 (4 / 2), code 23 row 3.
    const RkKQuadRows rows = Rows({{Box(0, 30, 10, 40)},
                                   {Box(0, 20, 10, 30)},
                                   {Box(100, 10, 110, 20), Box(110, 10, 140, 20)},
                                   {Box(0, 0, 50, 10)}});
    struct Row {
        std::int32_t code;
        Point3 point;
        std::int32_t side;
        double x;
        double y;
    };
    // Row 2 runs from the left side of its first box, x = 100, to the right side of its last, x =
    // 140, at mid-height 15. From (120, 40) both ends lie 20 across and 25 down, which makes the
    // tie.
    const Row table[] = {
        {13, Point3(90, 15, 0), 0, 100, 15},   // nearer the left end of row 2
        {13, Point3(150, 15, 0), 1, 140, 15},  // nearer the right end
        {13, Point3(120, 40, 0), 1, 140, 15},  // a tie goes right
        {23, Point3(-5, 0, 0), 0, 0, 10},      // row 3, codes 20/22 (corners 1, 2)
        {23, Point3(60, 0, 0), 1, 50, 10},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.code);
        Point3 end;
        Point3 direction;
        std::int32_t side = -1;
        ASSERT_TRUE(rows.FindNearestEnd(row.code, row.point, end, side, direction));
        EXPECT_EQ(side, row.side);
        ExpectPoint(end, row.x, row.y);
        // The direction is (1, 0) for the left end as well as the right, so it follows the row and
        // does not point away from the box. A caller that needs the outward direction has to use
        // side.
        ExpectPoint(direction, 1.0, 0.0);
    }
    Point3 end;
    Point3 direction;
    std::int32_t side = -1;
    EXPECT_FALSE(rows.FindNearestEnd(12, Point3(), end, side, direction));
    EXPECT_FALSE(RkKQuadRows().FindNearestEnd(13, Point3(), end, side, direction));
    // Rows that exist but hold no boxes have no ends either: the middle one of two, 2 / 2 = 1, is
    // empty, and the search answers false.
    EXPECT_FALSE(Rows({{}, {}}).FindNearestEnd(13, Point3(), end, side, direction));
}

TEST(LeaderTextBoxes, NearestCornerTakesTheFirstOfEquals) {
    const RkKQuadRows rows = Rows({{Box(0, 0, 2, 2)}, {Box(2, 2, 4, 4)}});
    Point3 out(-1, -1, -1);
    ASSERT_TRUE(rows.FindNearestCorner(Point3(3.9, 3.8, 0), out));
    ExpectPoint(out, 4, 4);
    // (2, 2) is corner 2 of box 0 and corner 0 of box 1: box 0's wins.
    ASSERT_TRUE(rows.FindNearestCorner(Point3(2, 2, 0), out));
    ExpectPoint(out, 2, 2);
    Point3 kept(-1, -1, -1);
    // Without boxes the answer is still true and the output keeps its old value, unlike
    // FindNearestEnd, which answers false. The caller has to know beforehand that there are boxes.
    EXPECT_TRUE(RkKQuadRows().FindNearestCorner(Point3(), kept));
    ExpectPoint(kept, -1, -1, -1);
}

TEST(LeaderTextBoxes, ContainsPointIncludesTheBorder) {
    const RkKQuadRows rows = Rows({{Box(0, 0, 2, 1)}, {Box(10, 10, 12, 11)}});
    struct Row {
        Point3 point;
        bool inside;
    };
    // (5, 5) lies within the overall extent of the two boxes but in neither of them, so the boxes
    // must be tested one by one. The point at z = 0.1 shows that the boxes are flat and height
    // counts.
    const Row table[] = {{Point3(1, 0.5, 0), true},   {Point3(0, 0, 0), true},  {Point3(2, 1, 0), true},
                         {Point3(11, 10.5, 0), true}, {Point3(2.001, 0.5, 0), false},
                         {Point3(1, 0.5, 0.1), false}, {Point3(5, 5, 0), false}};
    for (const Row& row : table) {
        SCOPED_TRACE(row.point.x);
        EXPECT_EQ(rows.ContainsPoint(row.point), row.inside);
    }
    EXPECT_FALSE(RkKQuadRows().ContainsPoint(Point3()));
}

TEST(LeaderTextBoxes, ExtentMidPointsAndWidth) {
    // Corners given with 1 and 3 swapped in x to show the ordering.
    RkKQuad flipped;
    flipped.SetCorner(1, Point3(8, -1, 0));
    flipped.SetCorner(3, Point3(5, 3, 0));
    // Sorted per coordinate, the flipped box runs from (5, -1) to (8, 3). Joined with (0, 0) to
    // (4, 2) this gives (0, -1) to (8, 3), hence a mid-height of 1 and a width of 8.
    const RkKQuadRows rows = Rows({{Box(0, 0, 4, 2)}, {flipped}});
    Point3 min;
    Point3 max;
    ASSERT_TRUE(rows.GetExtent(min, max, nullptr));
    ExpectPoint(min, 0, -1);
    ExpectPoint(max, 8, 3);
    Point3 left;
    Point3 right;
    rows.GetLeftMidPoint(left, nullptr);
    rows.GetRightMidPoint(right, nullptr);
    ExpectPoint(left, 0, 1);
    ExpectPoint(right, 8, 1);
    EXPECT_FLOAT_EQ(rows.GetWidth(nullptr), 8.0f);

    // Only the linear part of a matrix applies: a scale by 2 with a
    // translation that must not show.
    RkMatrix m;
    m.Scale(2.0, 2.0, 2.0);
    m.SetTranslation(100.0, 100.0, 100.0);
    ASSERT_TRUE(rows.GetExtent(min, max, &m));
    // Doubling gives (0, -2) to (16, 6). Had the translation been applied, the lowest x would be
    // 100.
    ExpectPoint(min, 0, -2);
    ExpectPoint(max, 16, 6);
    EXPECT_FLOAT_EQ(rows.GetWidth(&m), 16.0f);

    const RkKQuadRows empty = Rows({{}, {}});
    // On failure the outputs do not keep their earlier values: they hold the inverted start values
    // of the search, with min above max. They must not be used without checking the result.
    EXPECT_FALSE(empty.GetExtent(min, max, nullptr));
    EXPECT_EQ(min.x, DBL_MAX);
    EXPECT_EQ(max.y, -DBL_MAX);
}

TEST(LeaderTextBoxes, SortMinMaxPerCoordinate) {
    Point3 a(3, -1, 5);
    Point3 b(1, 2, 5);
    // The coordinates are swapped one at a time: x changes sides, y stays, z is equal. The results
    // are the corners of the enclosing box and need not be either of the given points.
    Point3SortMinMax(a, b);
    ExpectPoint(a, 1, -1, 5);
    ExpectPoint(b, 3, 2, 5);
}

// The results are 0 for a hit, 1 for a miss and -1 for a direction that cannot be used. The test
// treats the line as endless, so a box behind the origin is a hit with negative values.
TEST(LeaderTextBoxes, SlabTestEntryAndExit) {
    const Box3 box(Point3(0, 0, 0), Point3(2, 1, 1));
    struct Row {
        Point3 origin;
        Point3 direction;
        std::int32_t result;
        double entry;
        double exit;
    };
    // The values are multiples of the direction as given, not lengths. From (-1, -1) along (1, 1),
    // x and y both enter at 1; y leaves at 2 and x at 3, so the exit is the smaller, 2, although
    // the direction is longer than 1.
    const Row table[] = {
        {Point3(-1, 0.5, 0.5), Point3(1, 0, 0), 0, 1.0, 3.0},    // through along x
        {Point3(3, 0.5, 0.5), Point3(1, 0, 0), 0, -3.0, -1.0},   // box behind
        {Point3(1, 0.5, 0.5), Point3(-1, 0, 0), 0, -1.0, 1.0},   // from inside
        {Point3(-1, 2, 0.5), Point3(1, 0, 0), 1, 0, 0},          // parallel, outside
        {Point3(-1, -1, 0.5), Point3(1, 1, 0), 0, 1.0, 2.0},     // grazing corner (0,0) to (1,1)
        {Point3(0, 0, 0), Point3(0, 0, 0), -1, 0, 0},            // zero direction
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.origin.x);
        double t1 = -99.0;
        double t2 = -99.0;
        EXPECT_EQ(Box3IntersectLine(box, row.origin, row.direction, t1, t2), row.result);
        if (row.result == 0) {
            EXPECT_NEAR(t1, row.entry, 1e-12);
            EXPECT_NEAR(t2, row.exit, 1e-12);
        } else {
            // After a miss or an unusable direction the outputs keep what the caller had in them.
            EXPECT_EQ(t1, -99.0);
            EXPECT_EQ(t2, -99.0);
        }
    }
    double t1 = 0.0;
    double t2 = 0.0;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A direction with a NaN in it must be caught on its own, since comparisons with NaN are false
    // and would let it slip past an ordinary range check.
    EXPECT_EQ(Box3IntersectLine(box, Point3(), Point3(nan, 0, 0), t1, t2), -1);
}

TEST(LeaderTextBoxes, OpenContainmentExcludesTheFaces) {
    const Box3 box(Point3(0, 0, 0), Point3(2, 2, 2));
    struct Row {
        Point3 point;
        double tolerance;
        bool open;
        bool inside;
    };
    // The tolerance widens the box before the faces are judged. With 0.1 the face at 2 moves to
    // 2.1: 2.05 is inside, and 2.1 itself lies on the widened face, which the open test leaves
    // out.
    const Row table[] = {
        {Point3(2, 1, 1), 0.0, false, true},   {Point3(2, 1, 1), 0.0, true, false},
        {Point3(1, 1, 1), 0.0, true, true},    {Point3(2.05, 1, 1), 0.1, false, true},
        {Point3(2.1, 1, 1), 0.1, true, false}, {Point3(-0.2, 1, 1), 0.1, false, false},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.point.x);
        EXPECT_EQ(Box3ContainsPoint(box, row.point, row.tolerance, row.open), row.inside);
    }
}

TEST(LeaderTextBoxes, SegmentEndingOnABorderGivesOneCrossingAtItsLength) {
    const RkKQuadRows rows = Rows({{Box(10, -1, 14, 1)}});
    const Point3 from(0, 0, 0);
    RkgArray<Point3> out;
    // The segment has length 10 and meets the box at exactly that distance. The crossing at the
    // very end is kept, and the far side at 14 lies beyond the segment.
    ASSERT_TRUE(rows.IntersectSegment(from, Point3(10, 0, 0), out, true));
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 10, 0);
    // Unfiltered, through the whole box: entry and exit, ascending.
    ASSERT_TRUE(rows.IntersectSegment(from, Point3(20, 0, 0), out, false));
    EXPECT_EQ(DistancesFrom(from, out), (std::vector<double>{10.0, 14.0}));
}

TEST(LeaderTextBoxes, SegmentMissingEveryBoxLeavesTheOutputAlone) {
    const RkKQuadRows rows = Rows({{Box(10, 5, 14, 6)}});
    RkgArray<Point3> out;
    // The marker point shows that a miss does not even empty the output, so a caller that reuses
    // the array has to go by the result.
    out.Append(Point3(7, 7, 7));
    EXPECT_FALSE(rows.IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, true));
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 7, 7, 7);
    EXPECT_FALSE(RkKQuadRows().IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, false));
}

TEST(LeaderTextBoxes, BoxBehindTheStartClearsTheStartOutsideFlag) {
    // The box behind records nothing but drops the lone crossing of the box
    // ahead from the filtered list; without it the crossing stays.
    const RkKQuadRows alone = Rows({{Box(10, -1, 30, 1)}});
    const RkKQuadRows withBehind = Rows({{Box(-20, -1, -10, 1), Box(10, -1, 30, 1)}});
    RkgArray<Point3> out;
    ASSERT_TRUE(alone.IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, true));
    ASSERT_EQ(out.size, 1u);
    ExpectPoint(out.data[0], 10, 0);
    // True with an empty output: the result says that a box was met, not that a crossing survived
    // the filter. Callers must look at the size before reading the first point.
    ASSERT_TRUE(withBehind.IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, true));
    EXPECT_EQ(out.size, 0u);
    // Unfiltered, the box behind adds no distance.
    ASSERT_TRUE(withBehind.IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, false));
    EXPECT_EQ(DistancesFrom(Point3(), out), (std::vector<double>{10.0}));
    // Only a box behind: no box is met, so no crossing at all.
    const RkKQuadRows behindOnly = Rows({{Box(-20, -1, -10, 1)}});
    EXPECT_FALSE(behindOnly.IntersectSegment(Point3(0, 0, 0), Point3(20, 0, 0), out, false));
}

TEST(LeaderTextBoxes, SharedEdgeCrossingsAreFilteredOut) {
    // Two boxes side by side share x = 10; the segment enters the first at
    // 5, crosses the shared edge (exit of one, entry of the other) and
    // leaves the second at 15, beyond which it ends at 18.
    const RkKQuadRows rows = Rows({{Box(5, -1, 10, 1), Box(10, -1, 15, 1)}});
    const Point3 from(0, 0, 0);
    RkgArray<Point3> out;
    ASSERT_TRUE(rows.IntersectSegment(from, Point3(18, 0, 0), out, false));
    // Exact comparison works because the segment runs along an axis from the origin, where the
    // square root of a squared whole number comes out exactly.
    EXPECT_EQ(DistancesFrom(from, out), (std::vector<double>{5.0, 10.0, 10.0, 15.0}));
    ASSERT_TRUE(rows.IntersectSegment(from, Point3(18, 0, 0), out, true));
    // The pair at 10 goes; the last distance (15, not the end) goes too.
    EXPECT_EQ(DistancesFrom(from, out), (std::vector<double>{5.0}));
}

TEST(LeaderTextBoxes, ZeroLengthSegmentMeetsNoBox) {
    const RkKQuadRows rows = Rows({{Box(0, 0, 4, 2)}});
    RkgArray<Point3> out;
    // The start inside the box, outside it and on its corner all give the same answer, in line
    // with the -1 that the slab test returns for a zero direction.
    for (const Point3& p : {Point3(1, 1, 0), Point3(9, 9, 0), Point3(0, 0, 0)}) {
        EXPECT_FALSE(rows.IntersectSegment(p, p, out, true));
        EXPECT_FALSE(rows.IntersectSegment(p, p, out, false));
        EXPECT_EQ(out.size, 0u);
    }
}

TEST(LeaderTextBoxes, StubClippingReducesAnInsideSegmentToItsStart) {
    const RkKQuadRows rows = Rows({{Box(0, 0, 4, 2), Box(4, 0, 8, 2)}});
    RkgArray<Point3> out;
    {
        // The mode lasts as long as this object, so the inner braces are what switch it off before
        // the second half of the test.
        palvex::detail::StubClippingScope scope;
        EXPECT_TRUE(palvex::detail::IsStubClippingOn());
        // The segment starts in the first box and ends in the second. In this mode the output is
        // the start point alone, even though the filter is asked for.
        ASSERT_TRUE(rows.IntersectSegment(Point3(1, 1, 0), Point3(7, 1, 0), out, true));
        ASSERT_EQ(out.size, 1u);
        ExpectPoint(out.data[0], 1, 1);
    }
    EXPECT_FALSE(palvex::detail::IsStubClippingOn());
    // Off again, the segment is clipped: it starts inside the first box, and
    // its one crossing (entering the second box at 3) goes with the start.
    out.SetCapacity(0);
    ASSERT_TRUE(rows.IntersectSegment(Point3(1, 1, 0), Point3(7, 1, 0), out, true));
    EXPECT_EQ(out.size, 0u);
}

TEST(LeaderTextBoxes, FilterRulesWithTheSegmentLength) {
    struct Row {
        const char* name;
        std::vector<double> in;
        bool startOutside;
        std::vector<double> out;
    };
    const double L = 8.0;
    // The rows agree with one reading. Equal neighbours go first: a pair inside the segment
    // vanishes, a pair at its end becomes one. Then, from outside, an odd count stays whole and an
    // even one loses its last; from inside, the odd counts here lose their last. So 1, 4, 4, 6
    // becomes 1, 6 and then 1.
    const Row table[] = {
        {"empty", {}, true, {}},
        {"lone kept from outside", {3.0}, true, {3.0}},
        {"lone dropped from inside", {3.0}, false, {}},
        {"two ends, outside", {L, L}, true, {L}},
        {"two ends, inside", {L, L}, false, {}},
        {"entry and exit", {2.0, 5.0}, true, {2.0}},
        {"entry, last at the end", {2.0, L}, true, {2.0}},
        {"exit, entry at the end", {2.0, 4.0, L}, true, {2.0, 4.0, L}},
        {"exit, entry at the end, inside", {2.0, 4.0, L}, false, {2.0, 4.0}},
        {"pair in the middle", {1.0, 4.0, 4.0, 6.0}, true, {1.0}},
        {"pair at the end", {1.0, 3.0, L, L}, true, {1.0, 3.0, L}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        RkgArray<double> distances;
        for (const double t : row.in) {
            distances.Append(t);
        }
        // The filter works in place on distances that are already in ascending order; the length
        // is passed in so that a value at the segment's end can be told from one inside it.
        FilterBoxCrossings(distances, row.startOutside, L);
        EXPECT_EQ(std::vector<double>(distances.data, distances.data + distances.size), row.out);
    }
}

}  // namespace

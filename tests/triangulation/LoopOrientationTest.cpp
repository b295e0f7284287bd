// Loop orientation from the signed area, the listed segments, and the point
// in loop polygon test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgListOfIntersect.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/loops/ComputeLoopOrientation.h"
#include "triangulation/loops/IsPointInLoopPolygon.h"

namespace {

// Checks ComputeLoopOrientation and IsPointInLoopPolygon on small hand-made polygons. The helpers
// turn lists of UVs into stripes, the stripes into loops, and the segments listed by the
// orientation code back into UVs that can be compared. The orientation tests read status,
// orientation, area and listed segments from one call; the polygon tests count edge crossings on
// the two vertical rays from a point. Two storage rules run through the data: in the orientation
// code the last pair of each stripe list is a repeat and is dropped, while in the polygon test
// each list forms its own edges.
struct UV {
    float u;
    float v;
};

// A stripe whose entries are pool points at their UVs (z = 0).
RkStripe* Stripe(RkPoolOfPoints& pool, const std::vector<UV>& entries) {
    auto* s = new RkStripe();
    for (const UV& e : entries) {
        s->pointIndices.Append(pool.AddPoint(e.u, e.v, 0.0f));
        s->uvs.Append(UVFloatPair{e.u, e.v});
    }
    return s;
}

// The closed polygon as one stripe per edge, each ending where the next starts.
RkArrayOfStripes Loop(RkPoolOfPoints& pool, const std::vector<UV>& corners) {
    RkArrayOfStripes loop;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The modulo closes the polygon: with four corners the last stripe runs from corner 3 to
        // corner 0. Each corner is therefore stored twice, as the end of one stripe and the start
        // of the next.
        loop.stripes.Append(RkgCountedPtr<RkStripe>(Stripe(pool, {corners[i], corners[(i + 1) % corners.size()]})));
    }
    return loop;
}

// Returns the end points of the listed segments when ends is true, otherwise their start points. A
// float widened to double narrows back to the same value, so the results can be compared exactly.
std::vector<UV> Points(const RkgListOfIntersect& list, bool ends) {
    std::vector<UV> out;
    for (std::uint32_t i = 0; i < list.segments.size; ++i) {
        const Point2& p = ends ? list.segments.data[i].end : list.segments.data[i].start;
        out.push_back(UV{static_cast<float>(p.x), static_cast<float>(p.y)});
    }
    return out;
}

// Compares exactly, without a tolerance, and in order; the same polygon started at another corner
// is not the same here.
bool Same(const std::vector<UV>& a, const std::vector<UV>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].u != b[i].u || a[i].v != b[i].v) {
            return false;
        }
    }
    return true;
}

const std::vector<UV> kSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

}  // namespace

TEST(ComputeLoopOrientation, TheSignOfTheAreaGivesTheOrientationAndZeroAreaFails) {
    const struct {
        const char* name;
        std::vector<UV> corners;
        // The expected value is minus twice the signed area: the triangle (10, 20), (13, 20), (13,
        // 22) has area 3 and runs counter-clockwise, which gives -6. A negative sum means
        // orientation 1, a positive one 0.
        double area;
        std::int32_t status;
        std::uint8_t orientation;
    } rows[] = {
        {"counter-clockwise unit square", kSquare, -2.0, 0, 1},
        {"clockwise unit square", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 2.0, 0, 0},
        {"counter-clockwise far from the origin", {{10, 20}, {13, 20}, {13, 22}}, -6.0, 0, 1},
        {"collinear points", {{0, 0}, {1, 1}, {3, 3}, {2, 2}}, 0.0, -1, 7},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkPoolOfPoints pool;
        const RkArrayOfStripes loop = Loop(pool, row.corners);
        // Neither start value is a possible result of these rows, so they show what was written.
        // The collinear row expects 7 and 0.0: a failing call leaves the orientation alone but
        // still reports the area.
        std::uint8_t orientation = 7;
        double area = 99.0;
        EXPECT_EQ(ComputeLoopOrientation(&loop, pool, &orientation, nullptr, &area), row.status);
        EXPECT_EQ(area, row.area);
        EXPECT_EQ(orientation, row.orientation);
    }
}

TEST(ComputeLoopOrientation, NoStripesOrNonFiniteUVsFailWithoutAnOrientation) {
    RkPoolOfPoints pool;
    std::uint8_t orientation = 7;
    const RkArrayOfStripes empty;
    // The segment list and the area are optional outputs, and null is passed for either one in
    // calls that succeed elsewhere in these tests.
    EXPECT_EQ(ComputeLoopOrientation(&empty, pool, &orientation, nullptr, nullptr), -1);
    EXPECT_EQ(ComputeLoopOrientation(nullptr, pool, &orientation, nullptr, nullptr), -1);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One NaN coordinate makes the whole sum NaN, which is neither above nor below zero, so no
    // orientation can be chosen from it.
    const RkArrayOfStripes broken = Loop(pool, {{0, 0}, {1, 0}, {nan, 1}});
    double area = 0.0;
    EXPECT_EQ(ComputeLoopOrientation(&broken, pool, &orientation, nullptr, &area), -1);
    EXPECT_TRUE(std::isnan(area));
    EXPECT_EQ(orientation, 7) << "a NaN area is no orientation";
    RkArrayOfStripes holed = Loop(pool, kSquare);
    // A missing stripe inside a loop raises, unlike a missing or empty loop, which only answers
    // -1.
    holed.stripes.data[1] = nullptr;
    EXPECT_THROW(ComputeLoopOrientation(&holed, pool, &orientation, nullptr, nullptr), RkStrongAssertFailed);
    RkArrayOfStripes shortUVs = Loop(pool, kSquare);
    // Only the UV count is cut; the two point indices stay, so the stripe's arrays no longer
    // match.
    shortUVs.stripes.data[2]->uvs.size = 0;
    EXPECT_THROW(ComputeLoopOrientation(&shortUVs, pool, &orientation, nullptr, nullptr), RkStrongAssertFailed);
}

TEST(ComputeLoopOrientation, SegmentsAreNumberedFromTheListsCountLessOneAndRunFromThePreviousPoint) {
    RkPoolOfPoints pool;
    const RkArrayOfStripes loop = Loop(pool, kSquare);
    std::uint8_t orientation = 7;
    RkgListOfIntersect list;
    // The square's four stripes hold eight entries, but only four segments are listed, because the
    // last entry of each stripe repeats the first of the next.
    ASSERT_EQ(ComputeLoopOrientation(&loop, pool, &orientation, &list, nullptr), 0);
    ASSERT_EQ(list.segments.size, 4u);
    // The number is the list size before the append, less one, in unsigned arithmetic: 0 - 1 wraps
    // to 0xFFFFFFFF, and the next three segments get 0, 1 and 2.
    EXPECT_EQ(list.segments.data[0].index, 0xFFFFFFFFu) << "the first of an empty list";
    EXPECT_EQ(list.segments.data[3].index, 2u);
    // The first segment starts at (0, 1), the last point of the loop, so the listed segments close
    // the polygon.
    EXPECT_TRUE(Same(Points(list, false), {{0, 1}, {0, 0}, {1, 0}, {1, 1}}));
    EXPECT_TRUE(Same(Points(list, true), kSquare));
    EXPECT_EQ(list.HasIntersections(), 0u) << "the listed square is a simple polygon";

    RkgListOfIntersect listed;
    // With three segments already listed, the new ones land at positions 3 to 6 and get the
    // numbers 2 to 5. Existing records are kept and counted.
    for (std::uint32_t k = 0; k < 3; ++k) {
        listed.segments.Append(CSegment(k, Point2(), Point2()));
    }
    ASSERT_EQ(ComputeLoopOrientation(&loop, pool, &orientation, &listed, nullptr), 0);
    ASSERT_EQ(listed.segments.size, 7u);
    for (std::uint32_t k = 3; k < 7; ++k) {
        EXPECT_EQ(listed.segments.data[k].index, k - 1) << k;
    }
}

TEST(ComputeLoopOrientation, BoundaryUVsStandAroundEachStripesEntriesWithoutTheirLastPair) {
    RkPoolOfPoints pool;
    RkArrayOfStripes loop;
    // Two stripes of the square, bottom-right and top-left, each with seam
    // UVs before and after its own entries.
    RkStripe* first = Stripe(pool, {{0.2f, 0}, {1, 0}, {1, 0.8f}});
    first->startUVs.Append(UVFloatPair{0, 0});
    first->startUVs.Append(UVFloatPair{0.1f, 0});
    // The pairs (9, 9), (8, 8) and (7, 7) are last in their lists and lie far outside the square,
    // so using one of them would spoil both the points and the area.
    first->startUVs.Append(UVFloatPair{9, 9});
    first->endUVs.Append(UVFloatPair{1, 0.9f});
    first->endUVs.Append(UVFloatPair{8, 8});
    RkStripe* second = Stripe(pool, {{1, 1}, {0, 1}, {0, 0.5f}});
    second->endUVs.Append(UVFloatPair{0, 0.4f});
    second->endUVs.Append(UVFloatPair{7, 7});
    loop.stripes.Append(RkgCountedPtr<RkStripe>(first));
    loop.stripes.Append(RkgCountedPtr<RkStripe>(second));
    RkgListOfIntersect list;
    std::uint8_t orientation = 7;
    double area = 0.0;
    ASSERT_EQ(ComputeLoopOrientation(&loop, pool, &orientation, &list, &area), 0);
    // The first stripe gives two start UVs, two entries and one end UV; the second gives two
    // entries and one end UV. The dropped entries are (1, 0.8) and (0, 0.5).
    const std::vector<UV> expected = {{0, 0}, {0.1f, 0}, {0.2f, 0}, {1, 0}, {1, 0.9f}, {1, 1}, {0, 1}, {0, 0.4f}};
    EXPECT_TRUE(Same(Points(list, true), expected));
    EXPECT_EQ(orientation, 1);
    EXPECT_NEAR(area, -2.0, 1e-6) << "the extra points lie on the square's sides";
}

namespace {

// A face whose loop polygons are given as stripes of UVs.
struct PolygonFace {
    RkSolidFaceTessData face;

    // Loops are numbered in the order they are added, which the rows rely on. No pool exists here,
    // so index 0 is a filler that keeps pointIndices as long as uvs.
    void AddLoop(const std::vector<std::vector<UV>>& stripes) {
        RkArrayOfStripes loop;
        for (const auto& entries : stripes) {
            auto* s = new RkStripe();
            for (const UV& e : entries) {
                s->uvs.Append(UVFloatPair{e.u, e.v});
                s->pointIndices.Append(0);
            }
            loop.stripes.Append(RkgCountedPtr<RkStripe>(s));
        }
        face.loopStripes.Append(loop);
    }
};

}  // namespace

TEST(IsPointInLoopPolygon, RaysCountCrossingsOnceAndSkipVerticalAndCollinearEdges) {
    PolygonFace f;
    f.AddLoop({{{0, 0}, {2, 0}, {2, 2}}, {{2, 2}, {0, 2}, {0, 0}}});  // 0: square
    f.AddLoop({{{0, 0}, {2, 0}}});                                     // 1: one edge, not closed
    f.AddLoop({{{0, 0}, {1, 1}, {2, 0}, {0, 0}}});                     // 2: triangle with apex (1, 1)
    f.AddLoop({{{0, 0}, {0, 2}}});                                     // 3: one vertical edge
    f.AddLoop({});                                                     // 4: no stripes
    f.AddLoop({{{0, 0}, {2, 0}, {2, 2}, {0, 2}, {0, 0}}, {}});         // 5: last stripe empty
    // A point is inside when the count above or the count below is odd. From (1, 2) the apex
    // counts once and the base once, which is even; counting the apex for both of its edges would
    // make 3 and put the point inside.
    const struct {
        const char* name;
        std::int32_t loop;
        Point2 point;
        std::uint8_t inside;
    } rows[] = {
        {"inside the square", 0, Point2(1, 1), 1},
        {"outside above", 0, Point2(1, 3), 0},
        {"outside the x range: no edge counts", 0, Point2(5, 1), 0},
        {"on the bottom edge's line, skipped: only the top edge counts", 0, Point2(1, 0), 1},
        {"beyond the bottom edge on its line: both counts stay even", 0, Point2(3, 0), 0},
        {"below the only edge: an odd count on one ray is enough", 1, Point2(1, -1), 1},
        {"on the one edge's line", 1, Point2(1, 0), 0},
        {"ray through the apex counts it once", 2, Point2(1, 0.5), 1},
        {"above the apex on the same ray", 2, Point2(1, 2), 0},
        {"a vertical edge never counts", 3, Point2(0, 1), 0},
        {"a loop without stripes", 4, Point2(1, 1), 0},
        {"a last stripe without entries", 5, Point2(1, 1), 0},
        {"a loop index equal to the loop count", 6, Point2(1, 1), 0},
        {"a negative loop index", -1, Point2(1, 1), 0},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(IsPointInLoopPolygon(f.face, row.loop, row.point), row.inside) << row.name;
    }
}

namespace {

// Fills the three UV lists separately, so a test can decide which list holds which edge. Only the
// entries get point indices.
RkStripe* ListStripe(const std::vector<UV>& start, const std::vector<UV>& entries, const std::vector<UV>& end) {
    auto* s = new RkStripe();
    for (const UV& e : start) {
        s->startUVs.Append(UVFloatPair{e.u, e.v});
    }
    for (const UV& e : entries) {
        s->uvs.Append(UVFloatPair{e.u, e.v});
        s->pointIndices.Append(0);
    }
    for (const UV& e : end) {
        s->endUVs.Append(UVFloatPair{e.u, e.v});
    }
    return s;
}

}  // namespace

TEST(IsPointInLoopPolygon, BoundaryListsAreEdgesOfTheirOwnAndTheClosedFaceUsesItsPolygons) {
    RkSolidFaceTessDataLClosed closed;
    // A: the square's left side only in the start UVs, its bottom only in
    // the end UVs.
    RkArrayOfStripes a;
    // The edges that count are the top, from the entries, and the bottom, from the end UVs.
    // Joining the start UVs to the entries would add a second bottom edge, and (1, 3) would then
    // see three crossings below instead of two.
    a.stripes.Append(RkgCountedPtr<RkStripe>(ListStripe({{0, 2}, {0, 0}}, {{2, 0}, {2, 2}, {0, 2}}, {{0, 0}, {2, 0}})));
    // B: one pair per list and per stripe; any edge joining two lists or two
    // stripes would cross a ray from (1, 1).
    RkArrayOfStripes b;
    // The only edge within a list is the vertical one at u = 2, which never counts, so this
    // polygon contains no point at all.
    b.stripes.Append(RkgCountedPtr<RkStripe>(ListStripe({{0, 2}}, {{2, 2}, {2, 0}}, {{0, 0}})));
    b.stripes.Append(RkgCountedPtr<RkStripe>(ListStripe({}, {{0, 0.5f}}, {})));
    // A null stripe adds no edge.
    a.stripes.InsertAt(0, RkgCountedPtr<RkStripe>());
    closed.closedLoopStripes.Append(a);
    closed.closedLoopStripes.Append(b);
    // The loop stripes get the two polygons in the opposite order. Index 0 is then a square in one
    // array and an edgeless polygon in the other, so the answer for (1, 1) tells which array was
    // read.
    closed.loopStripes.Append(b);
    closed.loopStripes.Append(a);
    EXPECT_EQ(IsPointInLoopPolygon(closed, 0, Point2(1, 1)), 1);
    EXPECT_EQ(IsPointInLoopPolygon(closed, 0, Point2(1, 3)), 0) << "the end UVs' bottom edge counts below";
    EXPECT_EQ(IsPointInLoopPolygon(closed, 0, Point2(1, -1)), 0) << "and above";
    EXPECT_EQ(IsPointInLoopPolygon(closed, 1, Point2(1, 1)), 0) << "no edge joins the lists or the stripes";
    RkSolidFaceTessData& asFace = closed;
    EXPECT_EQ(IsPointInLoopPolygon(asFace, 0, Point2(1, 1)), 1) << "the closed polygons, not the loop stripes";
}

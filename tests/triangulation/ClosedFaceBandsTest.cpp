// Faces closed in one direction: outer polygons and outer loop from the
// closed polygons, seam points paired along the boundary, boundary paths
// sampled on the surface, and loop polygons rebuilt into bands.

#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkFace.h"
#include "triangulation/ExactSurfaces.h"
#include "triangulation/closed/ClosedFacePolygons.h"
#include "triangulation/closed/SeamBands.h"
#include "triangulation/loops/ComputeLoopOrientation.h"

namespace {

struct UV {
    float u;
    float v;
};

constexpr double kTwoPi = exact::kTwoPi;
const float kUMax = static_cast<float>(kTwoPi);

RkGraphicParameters Parameters() {
    RkGraphicParameters p;
    p.ChordHeight = 0.01;
    p.Angle = 40.0;
    return p;
}

// Closed-face data whose pool points are the surface's (or (u, v, 0)
// without one); equal points share one pool index, as loop sampling gives.
struct ClosedData {
    const exact::ExactSurface* surface = nullptr;
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};
    RkSolidFaceTessDataLClosed data{pool.GetPointer(), 1, 0xFFFF, 0xFFFF};
    std::map<std::tuple<long, long, long>, std::uint32_t> known;

    std::uint32_t Index(const UV& uv) {
        const Point3 p = surface != nullptr ? surface->At(Point2(uv.u, uv.v)) : Point3(uv.u, uv.v, 0.0);
        const auto key = std::make_tuple(std::lround(p.x * 1e6), std::lround(p.y * 1e6), std::lround(p.z * 1e6));
        const auto found = known.find(key);
        if (found != known.end()) return found->second;
        return known[key] = pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    RkArrayOfStripes Polygon(const std::vector<std::vector<UV>>& stripes) {
        RkArrayOfStripes polygon;
        for (const auto& entries : stripes) {
            RkgCountedPtr<RkStripe> stripe(new RkStripe);
            for (const UV& e : entries) {
                stripe->pointIndices.Append(Index(e));
                stripe->uvs.Append({e.u, e.v});
            }
            polygon.stripes.Append(stripe);
        }
        return polygon;
    }
    void AddLoop(const std::vector<std::vector<UV>>& stripes, std::uint8_t flag = 1) {
        data.loopStripes.Append(Polygon(stripes));
        data.loopFlags.Append(flag);
    }
    void AddClosed(const std::vector<std::vector<UV>>& stripes) { data.closedLoopStripes.Append(Polygon(stripes)); }
};

std::vector<UV> Rect(float u0, float v0, float u1, float v1) { return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}, {u0, v0}}; }

std::vector<std::uint32_t> Values(const RkgArray<std::uint32_t>& a) { return {a.data, a.data + a.size}; }

std::vector<UV> UVs(const RkStripe& s) {
    std::vector<UV> out;
    for (std::uint32_t k = 0; k < s.uvs.size; ++k) out.push_back({s.uvs.data[k].u, s.uvs.data[k].v});
    return out;
}

// ----------------------------------------------------------------

TEST(ClosedFaceOuterPolygons, ListsTheClosedPolygonsNoOtherHolds) {
    const struct {
        const char* name;
        int loops;
        std::vector<std::vector<UV>> closed;
        std::int32_t result;
        std::vector<std::uint32_t> listed;
    } cases[] = {
        {"no loop polygon", 0, {Rect(0, 0, 1, 1)}, -1, {}},
        // One loop polygon: listed as 0 whatever the closed polygons are.
        {"one loop polygon", 1, {Rect(2, 2, 3, 3), Rect(0, 0, 5, 5)}, 0, {0}},
        {"enclosing first", 2, {Rect(0, 0, 5, 5), Rect(2, 2, 3, 3)}, 0, {0}},
        {"enclosing last", 2, {Rect(2, 2, 3, 3), Rect(1, 1, 1.5f, 1.5f), Rect(0, 0, 5, 5)}, 0, {2}},
        {"side by side", 2, {Rect(0, 0, 1, 1), Rect(2, 0, 3, 1)}, 0, {0, 1}},
    };
    for (const auto& c : cases) {
        ClosedData d;
        for (int l = 0; l < c.loops; ++l) d.AddLoop({Rect(0, 0, 1, 1)});
        for (const auto& polygon : c.closed) d.AddClosed({polygon});
        d.data.outerPolygonIndices.Append(9);
        EXPECT_EQ(d.data.ComputeOuterPolygons(), c.result) << c.name;
        EXPECT_EQ(Values(d.data.outerPolygonIndices), c.listed) << c.name;
    }
}

// Closed polygons i are copies of loop polygons (so every entry is a loop
// entry) unless their own entries are given apart.
TEST(ClosedFaceOuterLoop, TheLowestEntryOfTheOuterPolygonsNamesTheLoop) {
    const float tie = 1e-5f;  // 1e-6 of the v range 10
    const struct {
        const char* name;
        std::vector<std::vector<std::vector<UV>>> loops;
        std::vector<std::vector<std::vector<UV>>> closed;
        std::vector<std::uint32_t> preset;
        std::int32_t result;
        std::uint16_t index;
    } cases[] = {
        {"one loop polygon", {{Rect(0, 0, 1, 1)}}, {}, {}, 0, 0},
        {"no loop polygon", {}, {{Rect(0, 0, 1, 1)}}, {}, -1, 0xFFFF},
        {"the lower of two outer polygons",
         {{Rect(0, 1, 1, 10)}, {Rect(2, 0, 3, 1)}},
         {{Rect(0, 1, 1, 10)}, {Rect(2, 0, 3, 1)}},
         {},
         0,
         1},
        // Within 1e-5 of the v range the smaller u wins; beyond it the lower v.
        {"a tie goes to the smaller u",
         {{Rect(5, 0, 6, 10)}, {Rect(1, tie, 2, 5)}},
         {{Rect(5, 0, 6, 10)}, {Rect(1, tie, 2, 5)}},
         {},
         0,
         1},
        {"higher than the tie band",
         {{Rect(5, 0, 6, 10)}, {Rect(1, 2e-4f, 2, 5)}},
         {{Rect(5, 0, 6, 10)}, {Rect(1, 2e-4f, 2, 5)}},
         {},
         0,
         0},
        // The lowest entries were sampled on the boundary: the walk goes on
        // forward (not back to the entry before) to the first loop entry.
        {"boundary entries are walked past",
         {{{{9, 9}, {7, 7}}}, {{{1, 1}, {9, 9}}}},
         {{{{0, 0}, {1, 0}}, {{1, 1}, {0, 1}, {7, 7}}}},
         {},
         0,
         1},
        {"the walk wraps to stripe 0",
         {{{{9, 9}, {0.5f, 2}}}, {{{8, 8}}}},
         {{{{0.5f, 2}, {1, 1}}, {{0, 3}, {0, 0}}}},
         {},
         0,
         0},
        {"no entry is a loop entry: one turn, then failure",
         {{Rect(5, 5, 6, 6)}, {Rect(7, 7, 8, 8)}},
         {{Rect(0, 0, 1, 1)}},
         {},
         -1,
         0xFFFF},
        // A listed polygon is taken as listed, not recomputed.
        {"the outer list is read first",
         {{Rect(0, 0, 1, 1)}, {Rect(2, 3, 3, 4)}},
         {{Rect(0, 0, 1, 1)}, {Rect(2, 3, 3, 4)}},
         {1},
         0,
         1},
    };
    for (const auto& c : cases) {
        ClosedData d;
        for (const auto& l : c.loops) d.AddLoop(l);
        for (const auto& p : c.closed) d.AddClosed(p);
        for (std::uint32_t i : c.preset) d.data.outerPolygonIndices.Append(i);
        d.data.outerLoopIndex = 4;
        EXPECT_EQ(d.data.ComputeOuterLoop(), c.result) << c.name;
        EXPECT_EQ(d.data.outerLoopIndex, c.index) << c.name;
    }
}

TEST(ClosedFaceOuterLoop, FindsLoopsByExactUV) {
    ClosedData d;
    d.AddLoop({Rect(0, 0, 1, 1)});
    d.AddLoop({{{3, 3}}, {{0.25f, 0.5f}, {1, 1}}});
    const struct {
        Point2 uv;
        std::uint32_t found;
    } cases[] = {
        {{1, 1}, 0},  // both hold it: the first loop
        {{0.25, 0.5}, 1},
        {{3, 3}, 1},
        {{0.25 + 1e-9, 0.5}, 0xFFFFFFFF},
        {{2, 2}, 0xFFFFFFFF},
    };
    for (const auto& c : cases) {
        std::uint32_t found = 7;
        d.data.FindLoopOfUVPoint(c.uv, d.data.loopStripes, found, nullptr);
        EXPECT_EQ(found, c.found) << c.uv.x << " " << c.uv.y;
    }
}

// ----------------------------------------------------------------

SeamPoint Seam(float u, float v, std::uint8_t leaving, std::int32_t side = -1, std::uint32_t entry = 0) {
    return SeamPoint{u, v, 0, 0, entry, leaving, side};
}

TEST(PairSeamPoints, PairsEachLeavingPointWithTheNextEnteringOne) {
    // The whole cylinder: bottom circle leaving at (umax, vmin) into
    // (umin, vmin); top circle leaving at (umin, vmax) into (umax, vmax).
    RkgArray<SeamPoint> points;
    points.Append(Seam(kUMax, -1, 1, -1, 1));
    points.Append(Seam(0, -1, 0, -1, 2));
    points.Append(Seam(0, 1, 1, -1, 3));
    points.Append(Seam(kUMax, 1, 0, -1, 4));
    RkgArray<SeamPoint> paired;
    ASSERT_EQ(PairSeamPoints(points, 0, kUMax, -1, 1, paired), 0);
    ASSERT_EQ(paired.size, 4u);
    const std::vector<std::pair<std::uint32_t, std::int32_t>> expected = {{1, 0}, {4, 1}, {3, 2}, {2, 0}};
    for (std::uint32_t k = 0; k < 4; ++k) {
        EXPECT_EQ(paired.data[k].entry, expected[k].first) << k;
        EXPECT_EQ(paired.data[k].side, expected[k].second) << k;
    }

    // Sorted per side: bottom by increasing u, right by increasing v.
    RkgArray<SeamPoint> mixed;
    mixed.Append(Seam(kUMax, 0.5f, 1, -1, 1));
    mixed.Append(Seam(0, 0.25f, 0, -1, 2));
    mixed.Append(Seam(kUMax, -0.5f, 1, -1, 3));
    mixed.Append(Seam(0, -0.25f, 0, -1, 4));
    ASSERT_EQ(PairSeamPoints(mixed, 0, kUMax, -1, 1, paired), 0);
    // Leaving sorted: v -0.5 then 0.5 (right side); entering on the left
    // side by decreasing v: 0.25 then -0.25; the first at or after the
    // first leaving point is 0.25.
    ASSERT_EQ(paired.size, 4u);
    EXPECT_EQ(paired.data[0].entry, 3u);
    EXPECT_EQ(paired.data[1].entry, 2u);
    EXPECT_EQ(paired.data[2].entry, 1u);
    EXPECT_EQ(paired.data[3].entry, 4u);

    RkgArray<SeamPoint> odd;
    odd.Append(Seam(0, 0, 1));
    EXPECT_EQ(PairSeamPoints(odd, 0, kUMax, -1, 1, paired), -1);
    // A point inside the domain cannot be joined along the boundary.
    RkgArray<SeamPoint> inside;
    inside.Append(Seam(kUMax, 0, 1));
    inside.Append(Seam(1, 0, 0));
    EXPECT_EQ(PairSeamPoints(inside, 0, kUMax, -1, 1, paired), -1);
    EXPECT_EQ(paired.size, 0u);
}

TEST(PairSeamPoints, AtOrAfterFollowsTheBoundaryCounterClockwise) {
    const struct {
        SeamPoint a, b;
        bool after;
    } cases[] = {
        {Seam(1, 0, 1, 0), Seam(1, 0, 0, 0), false},  // equal u on the bottom is not after
        {Seam(1, 0, 1, 0), Seam(2, 0, 0, 0), true},
        {Seam(1, 0, 1, 0), Seam(0, 5, 0, 3), true},
        {Seam(6, 1, 1, 1), Seam(6, 1, 0, 1), true},  // equal v on the right is
        {Seam(6, 1, 1, 1), Seam(6, 0.5f, 0, 1), false},
        {Seam(6, 1, 1, 1), Seam(0, 0, 0, 0), false},
        {Seam(6, 1, 1, 1), Seam(3, 2, 0, 2), true},
        {Seam(3, 2, 1, 2), Seam(3, 2, 0, 2), true},
        {Seam(3, 2, 1, 2), Seam(4, 2, 0, 2), false},
        {Seam(3, 2, 1, 2), Seam(6, 1, 0, 1), false},
        {Seam(3, 2, 1, 2), Seam(0, 1, 0, 3), true},
        {Seam(0, 1, 1, 3), Seam(0, 0.5f, 0, 3), true},
        {Seam(0, 1, 1, 3), Seam(0, 1.5f, 0, 3), false},
        {Seam(0, 1, 1, 3), Seam(1, 0, 0, 0), false},
        {Seam(0, 1, 1, -1), Seam(0, 0, 0, 3), false},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(IsAtOrAfterOnBoundary(cases[k].a, cases[k].b), cases[k].after) << k;
    }
}

class SeamPathTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetTessBox();
        AddPointToTessBox(Point3(-1, -1, -1));
        AddPointToTessBox(Point3(1, 1, 1));
    }
    void TearDown() override { ResetTessBox(); }
    exact::UnitCylinder cylinder;
    RkGraphicParameters parameters = Parameters();
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints};

    Point3 PoolPoint(std::uint32_t i) const {
        const float* c = pool->Coordinates.data + i;
        return Point3(c[0], c[1], c[2]);
    }
};

bool Near(const UVFloatPair& a, float u, float v) { return std::fabs(a.u - u) < 1e-6f && std::fabs(a.v - v) < 1e-6f; }

TEST_F(SeamPathTest, WalkFromTheRightSideToTheBottomPassesThreeCorners) {
    RkStripe band;
    RkgArray<std::uint32_t> seamIndices;
    const SeamPoint from = Seam(kUMax, 0.25f, 1, 1);
    const SeamPoint to = Seam(2.0f, -1, 0, 0);
    ASSERT_EQ(AppendBoundaryWalk(cylinder, from, to, 0, kUMax, -1, 1, parameters, seamIndices, Box2(), band, *pool,
                                 0xFFFFFFFF),
              0);
    const std::vector<UV> uvs = UVs(band);
    ASSERT_GE(uvs.size(), 5u);
    EXPECT_TRUE(Near(band.uvs.data[0], kUMax, 0.25f));
    EXPECT_TRUE(Near(band.uvs.data[band.uvs.size - 1], 2.0f, -1));
    // The corners in order, every entry on the boundary.
    const std::vector<UV> corners = {{kUMax, 1}, {0, 1}, {0, -1}};
    std::size_t next = 0;
    for (const UV& e : uvs) {
        const bool onBoundary = e.u == 0 || e.u == kUMax || e.v == -1 || e.v == 1;
        EXPECT_TRUE(onBoundary) << e.u << " " << e.v;
        if (next < corners.size() && e.u == corners[next].u && e.v == corners[next].v) ++next;
    }
    EXPECT_EQ(next, corners.size());
    // Every point is the surface's at its UV, and the walk's index runs on:
    // the corner shared by two segments is one pool point.
    for (std::uint32_t k = 0; k < band.uvs.size; ++k) {
        const Point3 expected = cylinder.At(Point2(band.uvs.data[k].u, band.uvs.data[k].v));
        const Point3 got = PoolPoint(band.pointIndices.data[k]);
        EXPECT_NEAR(got.x, expected.x, 1e-6);
        EXPECT_NEAR(got.z, expected.z, 1e-6);
        if (k > 0 && band.uvs.data[k].u == band.uvs.data[k - 1].u && band.uvs.data[k].v == band.uvs.data[k - 1].v) {
            EXPECT_EQ(band.pointIndices.data[k], band.pointIndices.data[k - 1]);
        }
    }
    EXPECT_EQ(seamIndices.size, pool->Coordinates.size / 3);

    // Ends on one side: one segment, seeded with the start index.
    RkStripe single;
    const std::uint32_t seed = pool->AddPoint(1, 0, 0.25f);
    ASSERT_EQ(AppendBoundaryWalk(cylinder, from, Seam(kUMax, 0.75f, 0, 1), 0, kUMax, -1, 1, parameters, seamIndices,
                                 Box2(), single, *pool, seed),
              0);
    EXPECT_EQ(single.pointIndices.data[0], seed);
    for (const UV& e : UVs(single)) EXPECT_EQ(e.u, kUMax);

    RkStripe none;
    EXPECT_EQ(AppendBoundaryWalk(cylinder, Seam(kUMax, 0, 1, -1), to, 0, kUMax, -1, 1, parameters, seamIndices,
                                 Box2(), none, *pool, 0xFFFFFFFF),
              -1);
    EXPECT_EQ(AppendBoundaryWalk(cylinder, from, Seam(3, 3, 0, 4), 0, kUMax, -1, 1, parameters, seamIndices, Box2(),
                                 none, *pool, 0xFFFFFFFF),
              -1);
    EXPECT_EQ(none.pointIndices.size, 0u);
}

TEST_F(SeamPathTest, AnUnboundedDirectionWalksAtTheLoopBox) {
    RkStripe band;
    RkgArray<std::uint32_t> seamIndices;
    const Box2 loops(Point2(0, -0.5), Point2(kTwoPi, 0.75));
    ASSERT_EQ(AppendBoundaryWalk(cylinder, Seam(kUMax, 0, 1, 1), Seam(0, 0.25f, 0, 3), 0, kUMax, -12345.0, 12345.0,
                                 parameters, seamIndices, loops, band, *pool, 0xFFFFFFFF),
              0);
    bool sawTopCorner = false;
    for (const UV& e : UVs(band)) {
        EXPECT_LE(e.v, 0.75f + 1e-6f);
        sawTopCorner = sawTopCorner || (e.u == 0 && e.v == 0.75f);
    }
    EXPECT_TRUE(sawTopCorner);
}

TEST_F(SeamPathTest, SeamSamplesReuseThePointsFoundThere) {
    // Points already on the seam at v = -1 and v = 1.
    RkgArray<std::uint32_t> seamIndices;
    const std::uint32_t low = pool->AddPoint(1, 0, -1);
    const std::uint32_t high = pool->AddPoint(1, 0, 1);
    seamIndices.Append(low);
    seamIndices.Append(high);
    RkStripe right;
    std::uint32_t index = 0xFFFFFFFF;
    ASSERT_EQ(AppendSampledSegment(cylinder, {kUMax, -1}, {kUMax, 1}, parameters, seamIndices, right, *pool, index), 0);
    EXPECT_EQ(right.pointIndices.data[0], low);
    EXPECT_EQ(right.pointIndices.data[right.pointIndices.size - 1], high);
    EXPECT_EQ(index, high);
    // The other side of the seam samples the same points: the same indices.
    RkStripe left;
    index = 0xFFFFFFFF;
    const std::uint32_t before = pool->Coordinates.size;
    ASSERT_EQ(AppendSampledSegment(cylinder, {0, 1}, {0, -1}, parameters, seamIndices, left, *pool, index), 0);
    EXPECT_EQ(pool->Coordinates.size, before);
    ASSERT_EQ(left.pointIndices.size, right.pointIndices.size);
    for (std::uint32_t k = 0; k < left.pointIndices.size; ++k) {
        EXPECT_EQ(left.pointIndices.data[k], right.pointIndices.data[right.pointIndices.size - 1 - k]);
        EXPECT_EQ(left.uvs.data[k].u, 0.0f);
    }
}

// A cylinder whose every evaluation fails.
class BrokenCylinder : public exact::UnitCylinder {
public:
    std::int32_t Evaluate(const Point2&, std::uint32_t, const double*, std::uint8_t, Point3*, std::uint8_t,
                          std::uint8_t) const override {
        return 7;
    }
};

TEST_F(SeamPathTest, SegmentsThatCannotBeAppendedFail) {
    RkgArray<std::uint32_t> seamIndices;
    RkStripe band;
    std::uint32_t index = 0xFFFFFFFF;
    // No sample at all.
    BrokenCylinder broken;
    EXPECT_EQ(AppendSampledSegment(broken, {0, -1}, {0, 1}, parameters, seamIndices, band, *pool, index), -1);
    EXPECT_EQ(band.pointIndices.size, 0u);
    // Points far outside the tessellated box.
    ResetTessBox();
    AddPointToTessBox(Point3(100, 100, 100));
    AddPointToTessBox(Point3(100.0001, 100.0001, 100.0001));
    EXPECT_EQ(AppendSampledSegment(cylinder, {0, -1}, {0, 1}, parameters, seamIndices, band, *pool, index), -1);
    EXPECT_EQ(band.pointIndices.size, 0u);
    EXPECT_EQ(pool->Coordinates.size, 0u);
}

TEST_F(SeamPathTest, FindsPoolPointsWithin1e6) {
    RkgArray<std::uint32_t> list;
    const std::uint32_t a = pool->AddPoint(1, 2, 3);
    const std::uint32_t b = pool->AddPoint(1, 2, 3.5f);
    const struct {
        std::vector<std::uint32_t> list;
        Point3 point;
        bool found;
        std::uint32_t index;
    } cases[] = {
        {{}, Point3(1, 2, 3), false, 0},
        {{a, b}, Point3(1, 2, 3), true, a},
        {{b, a}, Point3(1, 2, 3 + 9e-7), true, a},
        {{a, b}, Point3(1, 2 - 2e-6, 3), false, 0},
        {{b}, Point3(1, 2, 3.5), true, b},
        {{b + 3, 999}, Point3(0, 0, 0), false, 0},  // indices past the pool
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        list.size = 0;
        for (std::uint32_t i : cases[k].list) list.Append(i);
        std::uint32_t found = 12345;
        EXPECT_EQ(FindPoolPointByPosition(list, *pool, cases[k].point, found), cases[k].found) << k;
        if (cases[k].found) {
            EXPECT_EQ(found, cases[k].index) << k;
        }
    }
}

// ----------------------------------------------------------------

TEST(CrossesSeam, OnlyExactBoundsOfAClosedDirection) {
    const float lo = 0, hi = kUMax, vlo = -1, vhi = 1;
    const struct {
        UVFloatPair a, b;
        std::uint8_t closedU, closedV;
        bool crosses;
    } cases[] = {
        {{hi, 0}, {lo, 0}, 1, 0, true},
        {{lo, 0.5f}, {hi, 0}, 1, 0, true},
        {{hi, 0}, {lo + 1e-7f, 0}, 1, 0, false},
        {{hi, 0}, {lo, 0}, 0, 1, false},
        {{0.5f, vlo}, {0.5f, vhi}, 0, 1, true},
        {{0.5f, vlo}, {0.5f, vhi}, 1, 0, false},
        {{hi, vhi}, {hi, vlo}, 1, 1, true},
        {{hi, 0}, {hi, 0}, 1, 1, false},
    };
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        EXPECT_EQ(CrossesSeam(cases[k].a, cases[k].b, cases[k].closedU, cases[k].closedV, lo, hi, vlo, vhi),
                  cases[k].crosses)
            << k;
    }
}

class ClosedFacePolygonsTest : public SeamPathTest {
protected:
    RkgCountedPtr<RkgSurface> surface{new exact::UnitCylinder};
    palvex::test::FacePtr face = palvex::test::Face(surface.GetPointer());
    const Box2 domain{Point2(0, -1), Point2(kTwoPi, 1)};

    const exact::ExactSurface* Exact() const { return static_cast<const exact::ExactSurface*>(surface.GetPointer()); }
    static std::vector<UV> Circle(float v, bool increasing) {
        std::vector<UV> out;
        for (int k = 0; k <= 8; ++k) {
            const int step = increasing ? k : 8 - k;
            out.push_back({static_cast<float>(kTwoPi * step / 8), v});
        }
        return out;
    }
    static RkgArray<std::uint8_t> Flags(std::vector<std::uint8_t> flags) {
        RkgArray<std::uint8_t> out;
        for (std::uint8_t f : flags) out.Append(f);
        return out;
    }
};

// Right side up, top circle, left side down, bottom circle, each point the
// surface's, closed on its first pool point, the two seam sides sharing
// points.
void ExpectCylinderBand(const RkSolidFaceTessDataLClosed& data, const RkPoolOfPoints& pool) {
    ASSERT_EQ(data.closedLoopStripes.size, 1u);
    EXPECT_EQ(Values(data.outerPolygonIndices), (std::vector<std::uint32_t>{0}));
    ASSERT_EQ(data.closedLoopStripes.data[0].stripes.size, 1u);
    const RkStripe& band = *data.closedLoopStripes.data[0].stripes.data[0];
    const std::vector<UV> uvs = UVs(band);
    ASSERT_GE(uvs.size(), 8u);
    EXPECT_EQ(uvs.front().u, kUMax);
    EXPECT_EQ(uvs.front().v, -1.0f);
    EXPECT_EQ(uvs.back().u, kUMax);
    EXPECT_EQ(uvs.back().v, -1.0f);
    EXPECT_EQ(band.pointIndices.data[0], band.pointIndices.data[band.pointIndices.size - 1]);
    int phase = 0;
    for (std::size_t k = 1; k < uvs.size(); ++k) {
        const UV& p = uvs[k - 1];
        const UV& e = uvs[k];
        const auto along = [&](int ph) {
            switch (ph) {
                case 0: return e.u == kUMax && p.u == kUMax && e.v >= p.v;
                case 1: return e.v == 1 && p.v == 1 && e.u <= p.u;
                case 2: return e.u == 0 && p.u == 0 && e.v <= p.v;
                default: return e.v == -1 && p.v == -1 && e.u >= p.u;
            }
        };
        if (!along(phase)) ++phase;
        ASSERT_LE(phase, 3) << k;
        EXPECT_TRUE(along(phase)) << k << " " << e.u << " " << e.v;
    }
    EXPECT_EQ(phase, 3);
    std::map<float, std::uint32_t> right;
    std::map<float, std::uint32_t> left;
    for (std::size_t k = 0; k < uvs.size(); ++k) {
        if (uvs[k].u == kUMax) right[uvs[k].v] = band.pointIndices.data[k];
        if (uvs[k].u == 0) left[uvs[k].v] = band.pointIndices.data[k];
    }
    EXPECT_EQ(right, left);
    RkArrayOfStripes copy = data.closedLoopStripes.data[0];
    std::uint8_t orientation = 2;
    ASSERT_EQ(ComputeLoopOrientation(&copy, pool, &orientation, nullptr, nullptr), 0);
    EXPECT_EQ(orientation, 1);
}

TEST_F(ClosedFacePolygonsTest, AWholeCylinderBecomesOneCounterClockwiseBand) {
    ClosedData d;
    d.surface = Exact();
    d.AddLoop({Circle(-1, true)});
    d.AddLoop({Circle(1, false)});
    ASSERT_EQ(BuildClosedFacePolygons(d.data, *face, domain, 1, 0, parameters, 1e-6, Flags({1, 1})), 0);
    ExpectCylinderBand(d.data, *d.pool);
    // The band holds the circles' own points.
    const RkStripe& band = *d.data.closedLoopStripes.data[0].stripes.data[0];
    const RkStripe& top = *d.data.loopStripes.data[1].stripes.data[0];
    for (std::uint32_t k = 0; k < top.pointIndices.size; ++k) {
        EXPECT_GE(d.data.closedLoopStripes.data[0].stripes.data[0]->pointIndices.Find(top.pointIndices.data[k]), 0);
    }
    EXPECT_GT(band.pointIndices.size, 18u);
}

TEST_F(ClosedFacePolygonsTest, ALoopAgainstTheSurfaceIsReversedInItsCopiesOnly) {
    ClosedData d;
    d.surface = Exact();
    d.AddLoop({Circle(-1, true)});
    d.AddLoop({Circle(1, true)}, 0);
    const std::vector<UV> stored = UVs(*d.data.loopStripes.data[1].stripes.data[0]);
    ASSERT_EQ(BuildClosedFacePolygons(d.data, *face, domain, 1, 0, parameters, 1e-6, Flags({1, 1})), 0);
    ExpectCylinderBand(d.data, *d.pool);
    const std::vector<UV> after = UVs(*d.data.loopStripes.data[1].stripes.data[0]);
    ASSERT_EQ(after.size(), stored.size());
    for (std::size_t k = 0; k < after.size(); ++k) EXPECT_EQ(after[k].u, stored[k].u);

    // Loops inside the domain are copied, the reversed one reversed.
    ClosedData inside;
    inside.surface = Exact();
    inside.AddLoop({Rect(1, -0.5f, 4, 0.5f)});
    std::vector<UV> hole = Rect(2, -0.25f, 3, 0.25f);
    inside.AddLoop({hole}, 0);
    ASSERT_EQ(BuildClosedFacePolygons(inside.data, *face, domain, 1, 0, parameters, 1e-6, Flags({0, 0})), 0);
    ASSERT_EQ(inside.data.closedLoopStripes.size, 2u);
    EXPECT_EQ(Values(inside.data.outerPolygonIndices), (std::vector<std::uint32_t>{0}));
    const std::vector<UV> copied = UVs(*inside.data.closedLoopStripes.data[1].stripes.data[0]);
    ASSERT_EQ(copied.size(), hole.size());
    for (std::size_t k = 0; k < hole.size(); ++k) {
        EXPECT_EQ(copied[k].u, hole[hole.size() - 1 - k].u) << k;
        EXPECT_EQ(copied[k].v, hole[hole.size() - 1 - k].v) << k;
    }
    EXPECT_EQ(UVs(*inside.data.loopStripes.data[1].stripes.data[0])[1].u, hole[1].u);
}

TEST_F(ClosedFacePolygonsTest, EntriesOffTheBoundsOrUnflaggedMakeNoCrossing) {
    // The circles stop 1e-7 short of the seam, or are not flagged: no band,
    // both copied, the outer one by containment.
    const float in = kUMax - 1e-6f;
    for (int unflagged = 0; unflagged < 2; ++unflagged) {
        ClosedData d;
    d.surface = Exact();
        std::vector<UV> bottom = Circle(-1, true);
        std::vector<UV> top = Circle(1, false);
        if (unflagged == 0) {
            bottom.back().u = in;
            top.front().u = in;
        }
        d.AddLoop({bottom});
        d.AddLoop({top});
        BuildClosedFacePolygons(d.data, *face, domain, 1, 0, parameters, 1e-6,
                                Flags({static_cast<std::uint8_t>(unflagged == 0), 0}));
        EXPECT_EQ(d.data.closedLoopStripes.size, 2u) << unflagged;
        for (std::uint32_t i = 0; i < d.data.closedLoopStripes.size; ++i) {
            EXPECT_EQ(UVs(*d.data.closedLoopStripes.data[i].stripes.data[0]).size(),
                      UVs(*d.data.loopStripes.data[i].stripes.data[0]).size());
        }
    }
}

TEST_F(ClosedFacePolygonsTest, ARunAlongTheSeamLosesItsTwoCrossings) {
    ClosedData d;
    d.surface = Exact();
    // An edge on the seam: umax, umin, umax on consecutive entries.
    d.AddLoop({{{5, -0.5f}, {kUMax, -0.5f}, {0, 0}, {kUMax, 0.5f}, {5, 0.5f}, {5, -0.5f}}});
    ASSERT_EQ(BuildClosedFacePolygons(d.data, *face, domain, 1, 0, parameters, 1e-6, Flags({1})), 0);
    const std::vector<UV> stored = UVs(*d.data.loopStripes.data[0].stripes.data[0]);
    EXPECT_EQ(stored[2].u, kUMax);
    EXPECT_EQ(stored[2].v, 0.5f);
    // No crossing left: the polygon is copied, not banded.
    ASSERT_EQ(d.data.closedLoopStripes.size, 1u);
    EXPECT_EQ(UVs(*d.data.closedLoopStripes.data[0].stripes.data[0])[2].v, 0.5f);
    EXPECT_EQ(Values(d.data.outerPolygonIndices), (std::vector<std::uint32_t>{0}));
}

TEST_F(ClosedFacePolygonsTest, ABandOfZeroAreaIsDropped) {
    // A lone circle on the bottom bound: the boundary path runs back along
    // the circle itself.
    ClosedData d;
    d.surface = Exact();
    d.AddLoop({Circle(-1, true)});
    EXPECT_EQ(BuildClosedFacePolygons(d.data, *face, domain, 1, 0, parameters, 1e-6, Flags({1})), 0);
    EXPECT_EQ(d.data.closedLoopStripes.size, 0u);
    EXPECT_EQ(d.data.outerPolygonIndices.size, 0u);
}

// The band builder itself, on hand-made polygons (one stripe each) and seam
// records naming their entries; a record's UV and pool index are its
// entry's.
struct BandInput {
    ClosedData d;
    RkgArray<SeamPoint> seams;
    RkgArray<std::uint32_t> seamIndices;

    explicit BandInput(const exact::ExactSurface* surface) { d.surface = surface; }
    void Seam(std::uint32_t loop, std::uint32_t entry, std::uint8_t leaving) {
        const RkStripe& s = *d.data.loopStripes.data[loop].stripes.data[0];
        SeamPoint p;
        p.u = s.uvs.data[entry].u;
        p.v = s.uvs.data[entry].v;
        p.loop = loop;
        p.entry = entry;
        p.leaving = leaving;
        seams.Append(p);
        seamIndices.Append(s.pointIndices.data[entry]);
    }
    std::int32_t Build(const RkGraphicParameters& parameters, const Box2& domain) {
        std::vector<const RkArrayOfStripes*> working;
        for (std::uint32_t i = 0; i < d.data.loopStripes.size; ++i) working.push_back(&d.data.loopStripes.data[i]);
        return palvex::detail::BuildSeamBands(d.data, working, seams, seamIndices, domain, 0.0f, kUMax, -1.0f, 1.0f,
                                              *d.surface, parameters, *d.pool);
    }
};

// The band runs up the right side from v0 to v1 (sampled), then through the
// polygon entries of tail, and closes on its first pool point.
void ExpectRightSideThen(const RkStripe& band, float v0, float v1, const std::vector<UV>& tail) {
    const std::vector<UV> uvs = UVs(band);
    ASSERT_GE(uvs.size(), tail.size() + 2);
    const std::size_t side = uvs.size() - tail.size();
    EXPECT_EQ(uvs.front().v, v0);
    EXPECT_EQ(uvs[side - 1].v, v1);
    for (std::size_t k = 0; k < side; ++k) {
        EXPECT_EQ(uvs[k].u, kUMax) << k;
        if (k > 0) {
            EXPECT_GT(uvs[k].v, uvs[k - 1].v) << k;
        }
    }
    for (std::size_t k = 0; k < tail.size(); ++k) {
        EXPECT_EQ(uvs[side + k].u, tail[k].u) << k;
        EXPECT_EQ(uvs[side + k].v, tail[k].v) << k;
    }
    EXPECT_EQ(band.pointIndices.data[band.pointIndices.size - 1], band.pointIndices.data[0]);
}

// One crossing on the right side: the boundary path runs from the leaving
// to the entering point, then the polygon back to the leaving one. Whether
// the band turns counter-clockwise decides; a clockwise one fails.
TEST_F(ClosedFacePolygonsTest, AClockwiseBandFailsACounterClockwiseOneIsListed) {
    const struct {
        const char* name;
        std::vector<UV> polygon;  // entering first, leaving last
        std::int32_t result;
        std::uint32_t bands;
    } cases[] = {
        {"clockwise", {{kUMax, 0.4f}, {1, 0.4f}, {1, 0.5f}, {kUMax, 0.5f}}, -1, 0},
        {"counter-clockwise", {{kUMax, 0.5f}, {1, 0.5f}, {1, 0.4f}, {kUMax, 0.4f}}, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        BandInput in(Exact());
        ClosedData& d = in.d;
        d.AddLoop({c.polygon});
        in.Seam(0, 3, 1);
        in.Seam(0, 0, 0);
        EXPECT_EQ(in.Build(parameters, domain), c.result);
        ASSERT_EQ(d.data.closedLoopStripes.size, c.bands);
        EXPECT_EQ(d.data.outerPolygonIndices.size, c.bands);
        if (c.bands == 1) {
            ExpectRightSideThen(*d.data.closedLoopStripes.data[0].stripes.data[0], 0.4f, 0.5f,
                                {{1, 0.5f}, {1, 0.4f}, {kUMax, 0.4f}});
        }
    }
}

// Around one polygon the entries run E2, E1, L1, L2 (E entering, L leaving;
// all on the right side), paired (L1, E1) and (L2, E2). The first band
// closes from E1 on L1; the second, from E2, meets L1 again and is dropped,
// leaving the first band alone and no failure.
TEST_F(ClosedFacePolygonsTest, ABandMeetingUsedSeamPointsIsAbandoned) {
    BandInput in(Exact());
    ClosedData& d = in.d;
    d.AddLoop({{{kUMax, 0.75f},
                {4, 0.75f},
                {4, 0},
                {kUMax, -0.25f},
                {5, -0.25f},
                {kUMax, -0.5f},
                {2, -0.5f},
                {kUMax, 0.5f},
                {1, 0.6f}}});
    in.Seam(0, 5, 1);  // L1
    in.Seam(0, 3, 0);  // E1
    in.Seam(0, 7, 1);  // L2
    in.Seam(0, 0, 0);  // E2
    ASSERT_EQ(in.Build(parameters, domain), 0);
    ASSERT_EQ(d.data.closedLoopStripes.size, 1u);
    EXPECT_EQ(Values(d.data.outerPolygonIndices), (std::vector<std::uint32_t>{0}));
    ExpectRightSideThen(*d.data.closedLoopStripes.data[0].stripes.data[0], -0.5f, -0.25f,
                        {{5, -0.25f}, {kUMax, -0.5f}});
}

// The leaving point is on one polygon, the entering point on another that
// has no leaving point: the walk comes back to where it started.
TEST_F(ClosedFacePolygonsTest, AWalkAllRoundWithoutLeavingFails) {
    BandInput in(Exact());
    ClosedData& d = in.d;
    d.AddLoop({{{0, 0.5f}, {2, 0.5f}, {4, 0.5f}}});
    d.AddLoop({{{4, -0.5f}, {2, -0.5f}, {kUMax, -0.5f}}});
    in.Seam(1, 2, 1);
    in.Seam(0, 0, 0);
    EXPECT_EQ(in.Build(parameters, domain), -1);
    EXPECT_EQ(d.data.closedLoopStripes.size, 0u);
    // A record naming an entry the polygons do not hold fails too.
    in.seams.data[1].entry = 3;
    EXPECT_EQ(in.Build(parameters, domain), -1);
}

TEST_F(ClosedFacePolygonsTest, TheLonePolygonOfAPoleGetsABoundaryPath) {
    ResetTessBox();
    AddPointToTessBox(Point3(-1, -1, -1));
    AddPointToTessBox(Point3(1, 1, 1));
    RkgCountedPtr<RkgSurface> sphere(new exact::UnitSphere);
    palvex::test::FacePtr poleFace = palvex::test::Face(sphere.GetPointer());
    poleFace->SetLoopCount(2);
    const float half = static_cast<float>(std::numbers::pi / 2);
    const Box2 sphereDomain(Point2(0, -half), Point2(kTwoPi, half));
    ClosedData d;
    d.surface = static_cast<const exact::ExactSurface*>(sphere.GetPointer());
    // A circle at v = 0.5 run in increasing u, ending on the seam twice.
    std::vector<UV> circle;
    for (int k = 0; k < 8; ++k) circle.push_back({static_cast<float>(kTwoPi * k / 8), 0.5f});
    circle.push_back({kUMax, 0.5f});
    circle.push_back({0, 0.5f});
    d.AddLoop({circle});
    const std::uint32_t entries = static_cast<std::uint32_t>(circle.size());
    ASSERT_EQ(BuildClosedFacePolygons(d.data, *poleFace, sphereDomain, 1, 0, parameters, 1e-6, Flags({1})), 0);
    const std::vector<UV> stored = UVs(*d.data.loopStripes.data[0].stripes.data[0]);
    ASSERT_GT(stored.size(), entries);
    // du > 0, the u rule: up to (umax, vmax), along the pole to
    // (umin, vmax), down to (umin, 0.5).
    EXPECT_EQ(stored[entries - 1].u, kUMax);  // entry n took entry n-1's UV
    bool sawCorner = false;
    for (std::size_t k = entries; k < stored.size(); ++k) {
        sawCorner = sawCorner || (stored[k].u == kUMax && stored[k].v == -half) ||
                    (stored[k].u == 0 && stored[k].v == half);
    }
    EXPECT_TRUE(sawCorner);
    EXPECT_EQ(stored.back().u, 0.0f);
    ASSERT_EQ(d.data.closedLoopStripes.size, 1u);
    EXPECT_EQ(UVs(*d.data.closedLoopStripes.data[0].stripes.data[0]).size(), stored.size());
}

}  // namespace

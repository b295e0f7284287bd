/*
 * Builds small faces on a plane and runs their loops through the input stages of the
 * triangulation: parameter scaling, vertex insertion, then segment insertion. The stages share no
 * return object; they communicate through the global delaunayEngine and through index lists, so
 * the tests read their results from there. The list that InsertLoopVertices fills is what
 * InsertLoopSegments later consumes, with BuildDelaunay run in between. Because the engine
 * outlives a test, the fixture starts and stops it around each one, and tests with several passes
 * restart it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "FaceBuilder.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/FaceLoopInput.h"
#include "tessellation/stored/RkSolidFaceTessData.h"

namespace {

using facetest::LoopFace;
using facetest::Rectangle;
using facetest::UVPoint;

class LoopInputTest : public ::testing::Test {
   protected:
    void SetUp() override {
        StartDelaunayEngine(false);
        // The scales are global and ScaleFaceParameterDomain overwrites them, so they go back to 1
        // here; otherwise a test would start with the scales of the one before.
        delaunayEngine.recentTriangle = nullptr;
        delaunayEngine.uScale = 1.0;
        delaunayEngine.vScale = 1.0;
        plane = new RkgPlane();
    }
    void TearDown() override {
        StopDelaunayEngine();
        // Some tests switch periodicity on and leave it on. Clearing it here keeps the next test
        // from measuring its boxes across a seam.
        delaunayEngine.uPeriodic = 0;
        delaunayEngine.vPeriodic = 0;
    }
    RkgCountedPtr<RkgSurface> plane;
};

TEST_F(LoopInputTest, ScalesFollowBandCountsAndLoopBoxes) {
    struct Case {
        std::uint16_t nU;
        std::uint16_t nV;
        std::vector<UVPoint> box;
        double uScale;
        double vScale;
    };
    // With 4 by 2 bands on the 2 by 8 box a band is 0.5 wide and 4 high, so u is stretched by 4 /
    // 0.5 = 8. The 1 by 400 box has ratio 400, which is split over both directions as 20 and 0.05.
    // A count of 0xFFFF in either direction leaves both scales at 1. The box 0.25 wide is enlarged
    // by 8 both ways, the unit box not at all.
    const Case cases[] = {
        {0xFFFF, 1, Rectangle(1, 1, 3, 9), 1.0, 1.0},    {1, 0xFFFF, Rectangle(1, 1, 3, 9), 1.0, 1.0},
        {4, 2, Rectangle(1, 1, 3, 9), 8.0, 1.0},         {0, 0, Rectangle(1, 1, 2, 401), 20.0, 0.05},
        {0, 0, Rectangle(1, 1, 401, 2), 0.05, 20.0},     {0, 0, Rectangle(-0.125, -0.125, 0.125, 0.125), 8.0, 8.0},
        {0, 0, Rectangle(0.6, 0.6, 1.6, 1.6), 1.0, 1.0},
    };
    for (const Case& c : cases) {
        LoopFace f;
        f.AddLoop(c.box, 1);
        ScaleFaceParameterDomain(*plane, *f.face, c.nU, c.nV);
        EXPECT_NEAR(delaunayEngine.uScale, c.uScale, 1e-9 * c.uScale) << c.nU << " " << c.nV;
        EXPECT_NEAR(delaunayEngine.vScale, c.vScale, 1e-9 * c.vScale) << c.nU << " " << c.nV;
    }
}

TEST_F(LoopInputTest, TinyWidthIsBlownUpAndRetryDisablesScaling) {
    LoopFace f;
    f.AddLoop(Rectangle(0.6, 0.6, 0.6 + 1e-7, 1.6), 1);
    ScaleFaceParameterDomain(*plane, *f.face, 0xFFFF, 1);
    // UVs are stored as float, so the real width is the distance between two floats and not 1e-7.
    // It is one float step, about 5.96e-8, and the scale that brings it to 1e-4 is about 1678.
    const float u0 = 0.6f;
    const float u1 = static_cast<float>(0.6 + 1e-7);
    EXPECT_NEAR((static_cast<double>(u1) - u0) * delaunayEngine.uScale, 1e-4, 1e-12);
    // NoScalingRetry returns a reference to shared state, so it is set back to 0 right after the
    // call; left at 1 it would turn scaling off for later tests.
    NoScalingRetry() = 1;
    ScaleFaceParameterDomain(*plane, *f.face, 0xFFFF, 1);
    NoScalingRetry() = 0;
    EXPECT_EQ(delaunayEngine.uScale, 1.0);
    EXPECT_EQ(delaunayEngine.vScale, 1.0);
}

TEST_F(LoopInputTest, PeriodicBoxIsTakenAcrossTheSeam) {
    DelaunayEngineState& e = delaunayEngine;
    e.uPeriodic = 1;
    e.uPeriod = 1.0;
    LoopFace f;
    f.AddLoop({{0.95, 0.0}, {0.05, 0.0}, {0.05, 1.0}, {0.95, 1.0}}, 1);
    ScaleFaceParameterDomain(*plane, *f.face, 0, 0);
    // du 0.1 across the seam, not 0.9 inside the period: ratio dv / du = 10.
    EXPECT_NEAR(e.uScale, 10.0, 1e-5);
    // Without the period the same loop is 0.9 wide and 1 high, which gives 1 / 0.9.
    e.uPeriodic = 0;
    ScaleFaceParameterDomain(*plane, *f.face, 0, 0);
    EXPECT_NEAR(e.uScale, 1.0 / 0.9, 1e-5);
}

TEST_F(LoopInputTest, PointAtThePeriodicMaximumIsStoredAtTheMinimum) {
    DelaunayEngineState& e = delaunayEngine;
    e.uPeriodic = 1;
    e.uPeriod = 1.0;
    e.periodicDomain = Box2(Point2(0, 0), Point2(1, 1));
    LoopFace f;
    f.AddLoop({{1.0, 0.2}, {0.5, 0.2}, {0.5, 0.8}, {1.0, 0.8}}, 1);
    RkgArray<std::int32_t> list;
    InsertLoopVertices(*f.face, true, list, nullptr);
    // flag, 4 corners + the joint repeated + the closing point, first again.
    ASSERT_EQ(list.size, 1u + 6u + 1u);
    EXPECT_EQ(list.data[0], 0);
    EXPECT_EQ(list.data[list.size - 1], list.data[1]);
    // Entry 1 is the corner given as (1.0, 0.2): u = 1 is the maximum of periodicDomain and comes
    // back as 0. The neighbour at 0.5 is inside and keeps its value.
    EXPECT_EQ(GetVertexByNumber(list.data[1])->u, 0.0);
    EXPECT_EQ(GetVertexByNumber(list.data[2])->u, 0.5);
}

TEST_F(LoopInputTest, CollapsedEdgeAddsTenVerticesAndNoLoopEntry) {
    LoopFace f;
    // Both ends of the stripe use this one pool point, so the edge has no length in space although
    // its UVs run from (0, 0) to (1, 2).
    const std::uint32_t index = f.Point({5, 5});
    RkArrayOfStripes loop;
    loop.stripes.Append(RkgCountedPtr<RkStripe>(LoopFace::Stripe({index, index}, {{0, 0}, {1, 2}})));
    f.face->loopStripes.Append(loop);
    f.face->loopFlags.Append(1);
    RkgArray<std::int32_t> loops;
    RkgArray<std::int32_t> collapsed;
    InsertLoopVertices(*f.face, true, loops, nullptr);
    InsertCollapsedEdgeVertices(*f.face, collapsed);
    EXPECT_EQ(loops.size, 0u);
    ASSERT_EQ(collapsed.size, 10u);
    // The vertices sit at tenths of the UV segment, starting at its first end: k = 3 gives (0.3,
    // 0.6). The far end (1, 2) is not among them. They all carry the same pool index and position.
    for (std::int32_t k = 0; k < 10; ++k) {
        const MeshVertex* v = GetVertexByNumber(collapsed.data[k]);
        EXPECT_NEAR(v->u, 0.1 * k, 1e-6);
        EXPECT_NEAR(v->v, 0.2 * k, 1e-6);
        EXPECT_EQ(v->pointIndex, static_cast<std::int32_t>(index));
        EXPECT_EQ(v->x, 5.0);
    }
}

// Loop order of the subsegments: +1 when every one runs along the stored
// order, -1 when every one runs against it, 0 when mixed.
int LoopDirection(const std::vector<std::uint32_t>& order) {
    int along = 0;
    int against = 0;
    BeginPoolWalk(delaunayEngine.subsegmentPool);
    for (void* item = NextPoolItem(delaunayEngine.subsegmentPool); item != nullptr;
         item = NextPoolItem(delaunayEngine.subsegmentPool)) {
        const auto* s = static_cast<MeshSubsegment*>(item);
        // Entries with a null first endpoint are passed over, since pointIndex is read through the
        // endpoints below.
        if (s->endpoint[0] == nullptr) {
            continue;
        }
        // Marker 1 means the loop runs from endpoint 0 to endpoint 1; with another marker the ends
        // are swapped.
        const MeshVertex* from = s->marker == 1 ? s->endpoint[0] : s->endpoint[1];
        const MeshVertex* to = s->marker == 1 ? s->endpoint[1] : s->endpoint[0];
        for (std::size_t i = 0; i < order.size(); ++i) {
            const std::uint32_t a = order[i];
            const std::uint32_t b = order[(i + 1) % order.size()];
            along +=
                (static_cast<std::uint32_t>(from->pointIndex) == a && static_cast<std::uint32_t>(to->pointIndex) == b);
            against +=
                (static_cast<std::uint32_t>(from->pointIndex) == b && static_cast<std::uint32_t>(to->pointIndex) == a);
        }
    }
    // Subsegments that join no neighbouring pair of the order add to neither count, so 0 is also
    // the answer when nothing matched.
    if (along > 0 && against == 0) {
        return 1;
    }
    return against > 0 && along == 0 ? -1 : 0;
}

TEST_F(LoopInputTest, LoopFlagZeroInsertsSegmentsBackwards) {
    for (const std::uint8_t flag : {std::uint8_t{1}, std::uint8_t{0}}) {
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        delaunayEngine.recentTriangle = nullptr;
        LoopFace f;
        f.AddLoop({{0, 0}, {1, 0}, {2, 0.5}, {1, 1}, {0, 1}}, flag);
        RkgArray<std::int32_t> loops;
        RkgArray<std::int32_t> collapsed;
        InsertLoopVertices(*f.face, true, loops, nullptr);
        ASSERT_EQ(BuildDelaunay(), 0);
        delaunayEngine.loopsCrossed = 0;
        InsertLoopSegments(f.pool.Get(), collapsed, loops);
        // Pool indices advance by 3 per point, so the five corners are 0, 3, 6, 9 and 12.
        EXPECT_EQ(LoopDirection({0, 3, 6, 9, 12}), flag == 1 ? 1 : -1);
        EXPECT_EQ(delaunayEngine.loopsCrossed, 0);
    }
}

TEST_F(LoopInputTest, LoopsTouchingWithoutAlternationCount_AsCrossed) {
    struct Case {
        std::uint8_t secondFlag;
        std::uint8_t crossed;
    };
    // Two squares meeting at (1, 1): running the same way they alternate in
    // and out around the contact, against each other they do not.
    for (const Case c : {Case{1, 0}, Case{0, 1}}) {
        StopDelaunayEngine();
        StartDelaunayEngine(false);
        delaunayEngine.recentTriangle = nullptr;
        LoopFace f;
        f.AddLoop(Rectangle(0, 0, 1, 1), 1);
        // The contact point exists twice in the pool, as index 6 from the first square and 12 from
        // the second, because AddLoop adds its own point for each corner.
        f.AddLoop(Rectangle(1, 1, 2, 2), c.secondFlag);
        RkgArray<std::int32_t> loops;
        RkgArray<std::int32_t> collapsed;
        InsertLoopVertices(*f.face, true, loops, nullptr);
        ASSERT_EQ(BuildDelaunay(), 0);
        delaunayEngine.loopsCrossed = 0;
        InsertLoopSegments(f.pool.Get(), collapsed, loops);
        EXPECT_EQ(delaunayEngine.loopsCrossed, c.crossed) << int(c.secondFlag);
    }
}

}  // namespace

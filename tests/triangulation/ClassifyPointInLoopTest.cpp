// Point classification against one loop of a face: the cache the caller
// keeps, the answer for points inside and outside, and failures.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

#include "support/FaceServiceBuilders.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "triangulation/stripes/ClassifyPointInLoop.h"

namespace {

using namespace palvex::test;

// The edge carries a 3D segment and the coedge no UV curve, so the loop's polygon in UV has to be
// found from the 3D curve and the face's surface.
CoEdgePtr Line3d(const Point3& a, const Point3& b) {
    const EdgePtr edge(new RkEdge(Segment(a, b, 3).GetPointer(), Interval()));
    return CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

// Each corner is joined to the next, and the modulo leads the last one back to the first: with
// four corners, k = 3 joins corner 3 to corner 0. The first corner must therefore not be repeated
// at the end. An empty list skips the loop, so there is no modulo by zero.
LoopPtr Polygon3d(const std::vector<Point3>& corners) {
    LoopPtr loop(new RkLoop(2));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        EXPECT_EQ(loop->AddCoEdge(Line3d(corners[k], corners[(k + 1) % corners.size()])), 0);
    }
    return loop;
}

// The holder's cache, deleted with the test.
struct Holder {
    // The classification allocates the cache through the address of this member and leaves it to
    // the caller to delete. A Holder must not be copied, since both copies would delete the same
    // object.
    ~Holder() { delete cache; }
    RkGraphicParameters* cache = nullptr;
};

class ClassifyPointInLoopTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Saved before the plate's context is given its parameters. The two values are shared by
        // the whole process, so TearDown has to put them back for the tests that follow.
        granularity = *GetTessGranularity();
        thickness = *GetTessSmallestThickness();
        // A plate [0, 4]^2 with a square hole [1, 2]^2 run clockwise.
        plate = FaceOn(Plane(), {Polygon3d({Point3(0, 0, 0), Point3(4, 0, 0), Point3(4, 4, 0), Point3(0, 4, 0)}),
                                 Polygon3d({Point3(1, 1, 0), Point3(1, 2, 0), Point3(2, 2, 0), Point3(2, 1, 0)})});
        // Set parameters, so that the process-wide values can be told apart.
        plate.context->SetContextParameters(2e-4, 1e-6, 0.05, 1.0);
        // Every point probed by the tests lies within this box, so an answer of 0 is due to the
        // loop's polygon and not to the box.
        box = Box2(Point2(-10, -10), Point2(10, 10));
    }
    void TearDown() override {
        SetTessGranularity(granularity);
        SetTessSmallestThickness(thickness);
        SessionTest::TearDown();
    }
    // The indices follow the order of the loops given to FaceOn in SetUp.
    RkLoop* Outer() { return plate.face->Loops().data[0].GetPointer(); }
    RkLoop* Hole() { return plate.face->Loops().data[1].GetPointer(); }
    std::int32_t Classify(RkLoop* loop, Holder& holder, const Point2& uv, std::uint8_t& inside) {
        // The address of the cache pointer is passed, so that the call can fill in a null one. The
        // chord height is fixed at 0.01, which the cache test looks for.
        return ClassifyPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), &box, loop, 0.01,
                                   &holder.cache, &uv, inside);
    }

    double granularity = 0.0;
    double thickness = 0.0;
    FaceFixture plate;
    Box2 box;
};

TEST_F(ClassifyPointInLoopTest, EachLoopAnswersForItsOwnPolygonAlone) {
    struct Case {
        const char* name;
        bool hole;
        Point2 uv;
        std::uint8_t inside;
    };
    // The hole spans 1 to 2 and the plate 0 to 4, so the point (3, 3) is outside the one and
    // inside the other. The hole runs clockwise and still gives 1 for (1.5, 1.5): the sense of a
    // loop doesn't turn the answer round.
    const Case cases[] = {
        {"in the hole, against the hole", true, Point2(1.5, 1.5), 1},
        {"in the plate's material, against the hole", true, Point2(3, 3), 0},
        {"left of the hole, against the hole", true, Point2(0.5, 1.5), 0},
        {"in the material, against the outer loop", false, Point2(3, 3), 1},
        // The test knows nothing of the face's other loops.
        {"in the hole, against the outer loop", false, Point2(1.5, 1.5), 1},
        {"beyond the plate", false, Point2(5, 1), 0},
        {"below the plate", false, Point2(2, -1), 0},
    };
    for (const Case& c : cases) {
        // Each case needs an empty holder, because a filled cache goes on answering for the loop
        // it was built from.
        Holder holder;
        // Neither 0 nor 1, so a match with the expected answer shows that the output was written.
        std::uint8_t inside = 7;
        ASSERT_EQ(Classify(c.hole ? Hole() : Outer(), holder, c.uv, inside), 0) << c.name;
        EXPECT_EQ(inside, c.inside) << c.name;
        // A second holder makes IsPointInLoop build a cache of its own instead of reading the one
        // just filled.
        Holder second;
        EXPECT_EQ(IsPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), &box,
                                c.hole ? Hole() : Outer(), 0.01, &second.cache, &c.uv),
                  c.inside)
            << c.name;
    }
}

TEST_F(ClassifyPointInLoopTest, TheFirstCallBuildsTheCacheThatLaterCallsUse) {
    // Both values differ from those of the plate's context, so the checks further down can tell
    // that the call replaced them.
    SetTessGranularity(1e-5);
    SetTessSmallestThickness(1e-5);
    ASSERT_EQ(Outer()->GetOrientationWithSurface(), 2);
    Holder holder;
    std::uint8_t inside = 0;
    ASSERT_EQ(Classify(Outer(), holder, Point2(3, 3), inside), 0);
    ASSERT_NE(holder.cache, nullptr);
    const RkGraphicParameters& cache = *holder.cache;
    EXPECT_EQ(cache.ChordHeight, 0.01);
    EXPECT_EQ(cache.Angle, 30.0);
    EXPECT_EQ(cache.ExtraBandsFirst, 0);
    EXPECT_EQ(cache.ExtraBandsSecond, 0);
    ASSERT_FALSE(cache.EdgeMap.IsNull());
    EXPECT_NE(cache.EdgeMap->KeyMap, nullptr);
    EXPECT_NE(cache.EdgeMap->EdgeRecordMap, nullptr);
    ASSERT_EQ(cache.Results->Items.size, 1u);
    RkTessData* const item = cache.Results->Items.data[0].GetPointer();
    ASSERT_NE(item, nullptr);
    // The cast below is unchecked, so the type has to be established first; ASSERT ends the test
    // if it is wrong.
    ASSERT_EQ(item->GetType(), kRkSolidFaceTessDataType);
    const auto& face = static_cast<const RkSolidFaceTessData&>(*item);
    EXPECT_EQ(face.outerLoopIndex, 0);
    EXPECT_EQ(face.styleIndex, 0xFFFF);
    EXPECT_EQ(face.orientation, 1);
    ASSERT_EQ(face.loopStripes.size, 1u);
    EXPECT_EQ(face.loopStripes.data[0].stripes.size, 4u) << "one stripe per coedge";
    ASSERT_EQ(face.loopFlags.size, 1u);
    EXPECT_EQ(face.loopFlags.data[0], 1);
    EXPECT_EQ(cache.Results->PoolOfPoints.GetPointer(), face.pool.GetPointer());
    // Four corners of three floats make 12. The four coedges have eight ends, so separate points
    // for each would give 24; the coedges share their joints, and straight segments add no points
    // between.
    EXPECT_EQ(face.pool->Coordinates.size, 12u) << "the four corners, once each";
    // The polygon's counter-clockwise winding is written to the loop.
    EXPECT_EQ(Outer()->GetOrientationWithSurface(), 1);
    // The context's tolerances stay set, capped as ever.
    EXPECT_EQ(*GetTessGranularity(), 2e-4);
    // The third value given to SetContextParameters in SetUp, in place of the 1e-5 set at the
    // start of this test.
    EXPECT_EQ(*GetTessSmallestThickness(), 0.05);

    // The same holder with the hole loop: still the outer loop's answers, and
    // the cache object itself is kept.
    const RkGraphicParameters* const built = holder.cache;
    // Sampling a loop adds floats to the pool, so an unchanged count after the next calls shows
    // that they only read the cache.
    const std::uint32_t floats = face.pool->Coordinates.size;
    // The point (3, 3) lies outside the hole and inside the plate, so an answer of 1 can't come
    // from the loop passed in.
    ASSERT_EQ(Classify(Hole(), holder, Point2(3, 3), inside), 0);
    EXPECT_EQ(inside, 1) << "answered for the outer loop";
    // Outside both loops. The variable still holds 1 from the call before, so the 0 must have been
    // written by this one.
    ASSERT_EQ(Classify(Hole(), holder, Point2(5, 5), inside), 0);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(holder.cache, built);
    EXPECT_EQ(face.pool->Coordinates.size, floats) << "nothing sampled again";
    EXPECT_EQ(Hole()->GetOrientationWithSurface(), 2) << "the hole was never looked at";
    // Nor are the other arguments read once the cache exists.
    const Point2 uv(1.5, 1.5);
    // Only the cache and the point are needed now. The point lies in the hole, which is inside the
    // outer loop that the cache stands for.
    EXPECT_EQ(ClassifyPointInLoop(nullptr, nullptr, nullptr, nullptr, 0.0, &holder.cache, &uv, inside), 0);
    EXPECT_EQ(inside, 1);
}

TEST_F(ClassifyPointInLoopTest, FailuresAnswerOutsideAndRebuildTheCacheEachTime) {
    // A coedge with neither a 3D nor a UV curve cannot be sampled.
    LoopPtr broken(new RkLoop(2));
    ASSERT_EQ(broken->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, EdgePtr(new RkEdge(nullptr, Interval()))))),
              0);
    // One holder serves all three rounds, so from the second round on the call meets a cache left
    // behind by a failure.
    Holder holder;
    const Point2 uv(0.5, 0.5);
    for (int call = 0; call < 3; ++call) {
        // Set to 1 so that the 0 expected after the failure has to be written.
        std::uint8_t inside = 1;
        EXPECT_EQ(Classify(broken.GetPointer(), holder, uv, inside), -1) << call;
        EXPECT_EQ(inside, 0) << call;
        // The cache stays, without result.
        ASSERT_NE(holder.cache, nullptr) << call;
        // An empty list of results is what tells a failed cache from a finished one; the pointer
        // is set in both cases.
        EXPECT_EQ(holder.cache->Results->Items.size, 0u) << call;
        // A mark on the cache that a rebuild wipes out.
        holder.cache->ChordHeight = 123.0;
        holder.cache->Angle = 1.0;
        // This function returns the answer itself, so a failure comes back as 0 and looks the same
        // as a point outside. Callers that must tell them apart need the status of
        // ClassifyPointInLoop.
        EXPECT_EQ(IsPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), &box,
                                broken.GetPointer(), 0.02, &holder.cache, &uv),
                  0)
            << call;
        // The chord height is 0.02 here and 0.01 in the call before, so neither the mark of 123
        // nor the earlier cache can pass.
        EXPECT_EQ(holder.cache->ChordHeight, 0.02) << "built again with this call's chord height";
        EXPECT_EQ(holder.cache->Angle, 30.0) << call;
    }
    // A failed cache gives way to a good loop's.
    std::uint8_t inside = 0;
    EXPECT_EQ(Classify(Outer(), holder, Point2(3, 3), inside), 0);
    EXPECT_EQ(inside, 1);

    // A cache whose result is no solid-face tessellation: failure, kept.
    Holder foreign;
    // Allocated with new because the Holder deletes it.
    foreign.cache = new RkGraphicParameters;
    foreign.cache->Results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData));
    inside = 1;
    // The loop is a good one, but the cache already has a result and so isn't built again; its
    // wrong type makes every use of it fail.
    EXPECT_EQ(Classify(Outer(), foreign, Point2(3, 3), inside), -1);
    EXPECT_EQ(inside, 0);
    EXPECT_EQ(foreign.cache->Results->Items.data[0]->GetType(), RkTessData().GetType());

    // Missing arguments are refused, never followed.
    Holder fresh;
    inside = 1;
    EXPECT_EQ(ClassifyPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), &box, Outer(), 0.01,
                                  nullptr, &uv, inside),
              -1);
    // The answer is cleared even when the call is refused for want of a cache address.
    EXPECT_EQ(inside, 0);
    // Fills the cache, so that the next call shows a null point being refused even when a finished
    // cache exists.
    EXPECT_EQ(Classify(Outer(), fresh, Point2(3, 3), inside), 0);
    EXPECT_EQ(ClassifyPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), &box, Outer(), 0.01,
                                  &fresh.cache, nullptr, inside),
              -1);
    // This holder stays empty, because a finished cache would answer without looking at the box or
    // surface.
    Holder none;
    EXPECT_EQ(ClassifyPointInLoop(plate.context.GetPointer(), plate.face->Surface().GetPointer(), nullptr, Outer(),
                                  0.01, &none.cache, &uv, inside),
              -1);
    EXPECT_EQ(ClassifyPointInLoop(plate.context.GetPointer(), nullptr, &box, Outer(), 0.01, &none.cache, &uv, inside),
              -1);
    // These refusals come before a cache is allocated, unlike the broken loop above, which leaves
    // one behind.
    EXPECT_EQ(none.cache, nullptr);
}

}  // namespace

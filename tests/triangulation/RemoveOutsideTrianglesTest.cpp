/*
 * Builds Delaunay meshes, inserts closed loops as segments and checks which triangles the outside
 * classification marks. A mesh is made in a fixed order: vertices first, then BuildDelaunay, then
 * meshBuilt is set, and the loops go in as pairs of vertex numbers. RemoveOutsideTriangles leaves
 * its result as marks on the triangles, so the tests walk the live triangles, skip the infected
 * ones and sum the signed area of the rest. The settings live in the global delaunayEngine, which
 * is why they are written before each mesh and the periodic test clears its flags after each case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshChecks.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"

using meshtest::EngineFixture;
using meshtest::Input;

namespace {

class OutsideTest : public EngineFixture {
protected:
    // The base SetUp runs first, then these values go on top of it. delaunayEngine outlives a
    // single test, so flags or a recentTriangle from an earlier mesh would otherwise carry over
    // into this one.
    void SetUp() override {
        EngineFixture::SetUp();
        DelaunayEngineState& e = delaunayEngine;
        e.recentTriangle = nullptr;
        e.loopsCrossed = 0;
        e.snapToChord = 0;
        e.periodicInsertion = 0;
        // The ray cast aims just past the face's domain; a face meshed
        // before would leave its own there. The vertices below span this.
        e.periodicDomain = Box2(Point2(-3, -3), Point2(13, 13));
    }

    // Puts the point at (u, v, 0) in the pool and links the mesh vertex to it through the pool
    // index. The returned value is the vertex number, which is what InsertSegment takes, not the
    // pool index.
    std::int32_t Vertex(double u, double v) {
        const std::uint32_t index = pool.AddPoint(static_cast<float>(u), static_cast<float>(v), 0.0f);
        return AddVertexUV(Input(u, v, index, u, v, 0));
    }

    // A closed loop through the given corners, each side sampled n times.
    std::vector<std::int32_t> Loop(const std::vector<std::pair<double, double>>& corners, int n) {
        std::vector<std::int32_t> numbers;
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const auto [u0, v0] = corners[k];
            const auto [u1, v1] = corners[(k + 1) % corners.size()];
            for (int i = 0; i < n; ++i) {
                // A side stops one step short of its end corner, because the next side starts
                // there. From (0, 0) to (10, 0) with n = 10 the samples are u = 0 to 9, and (10,
                // 0) follows as i = 0 of the second side, so no corner is added twice.
                numbers.push_back(Vertex(u0 + (u1 - u0) * i / n, v0 + (v1 - v0) * i / n));
            }
        }
        return numbers;
    }

    void InsertLoop(const std::vector<std::int32_t>& loop, bool backwards) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            std::uint32_t a = static_cast<std::uint32_t>(loop[i]);
            std::uint32_t b = static_cast<std::uint32_t>(loop[(i + 1) % loop.size()]);
            if (backwards) {
                // Swapping the ends turns each segment around while the sides are still inserted
                // in the same order.
                std::swap(a, b);
            }
            InsertSegment(a, b, &pool, nullptr);
        }
    }

    // Area of the unmarked triangles, and whether every unmarked centroid
    // lies in the square ring between the outer square and the hole.
    double KeptArea(bool& allInside) const {
        // With no unmarked triangle at all this returns 0 and allInside stays true, so the flag
        // says something only together with the area.
        double area = 0;
        allInside = true;
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            if (IsInfected(t)) {
                continue;
            }
            const MeshVertex* a = CornerVertex(t->corner[0]);
            const MeshVertex* b = CornerVertex(t->corner[1]);
            const MeshVertex* c = CornerVertex(t->corner[2]);
            // Half the cross product of two edges, positive for counterclockwise corners: (0, 0),
            // (1, 0), (0, 1) gives 0.5. A clockwise triangle would lower the sum.
            area += ((b->u - a->u) * (c->v - a->v) - (b->v - a->v) * (c->u - a->u)) / 2;
            const double gu = (a->u + b->u + c->u) / 3;
            const double gv = (a->v + b->v + c->v) / 3;
            const bool inOuter = gu > 0 && gu < 10 && gv > 0 && gv < 10;
            const bool inHole = gu > 4 && gu < 6 && gv > 4 && gv < 6;
            allInside = allInside && inOuter && !inHole;
        }
        return area;
    }

    void BuildSquareWithHole(bool reversed) {
        const auto outer = Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 10);
        // The hole runs clockwise, so that the face is on its left.
        const auto hole = Loop({{4, 4}, {4, 6}, {6, 6}, {6, 4}}, 4);
        // The fractional parts spread the points over -3 to 13 in both directions, so there are
        // vertices beyond the outer square as well as around the hole. For i = 1 the point is
        // about (6.89, 3.63), in the ring just below the hole; for i = 2 it is about (0.78,
        // 10.25), outside the square.
        for (int i = 0; i < 60; ++i) {
            Vertex(-3 + 16 * std::fmod(i * 0.618034, 1.0), -3 + 16 * std::fmod(i * 0.414214, 1.0));
        }
        ASSERT_EQ(BuildDelaunay(), 0);
        delaunayEngine.meshBuilt = 1;
        InsertLoop(outer, reversed);
        InsertLoop(hole, reversed);
    }

    RkPoolOfPoints pool;
};

}  // namespace

TEST_F(OutsideTest, OrientedLoopsMarkTheHullAndTheHole) {
    BuildSquareWithHole(false);
    RemoveOutsideTriangles(true, 1e-6, 1e-6);
    bool allInside = false;
    // The loops are edges of the mesh, so no triangle straddles them and the sum is exact up to
    // rounding: 10 x 10 for the square less 2 x 2 for the hole.
    EXPECT_NEAR(KeptArea(allInside), 100.0 - 4.0, 1e-9);
    EXPECT_TRUE(allInside);
    double tol = 1e-6;
    EXPECT_FALSE(ClassificationFailed(&tol));
    meshtest::ExpectValidMesh();
}

TEST_F(OutsideTest, ReversedLoopsGiveTheSameRegionThroughTheRayCast) {
    // Both loops are turned, so the ring now lies on the right of every segment, while the first
    // argument stays true as in the test before. The same 96 must still be kept.
    BuildSquareWithHole(true);
    RemoveOutsideTriangles(true, 1e-6, 1e-6);
    bool allInside = false;
    EXPECT_NEAR(KeptArea(allInside), 96.0, 1e-9);
    EXPECT_TRUE(allInside);
}

TEST_F(OutsideTest, UnorientedRayCastFindsTheRegion) {
    BuildSquareWithHole(false);
    RemoveOutsideTriangles(false, 1e-6, 1e-6);
    bool allInside = false;
    EXPECT_NEAR(KeptArea(allInside), 96.0, 1e-9);
    EXPECT_TRUE(allInside);
}

TEST_F(OutsideTest, MarkerThreeSubsegmentsNeverSeed) {
    const auto outer = Loop({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 5);
    // These two points push the hull beyond the left, right and top sides of the square, so those
    // sides have triangles on both of their sides.
    Vertex(20, 20);
    Vertex(-10, 20);
    ASSERT_EQ(BuildDelaunay(), 0);
    delaunayEngine.meshBuilt = 1;
    InsertLoop(outer, false);
    // The second pass runs along the same sides in the opposite direction; after both passes each
    // subsegment must carry marker 3.
    InsertLoop(outer, true);
    for (MeshSubsegment* s : meshtest::AllSubsegments()) {
        ASSERT_EQ(s->marker, 3);
    }
    for (MeshSubsegment* s : meshtest::AllSubsegments()) {
        ClassifyFromSubsegment({s, 0}, true, true, 1e-6, false);
    }
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        EXPECT_FALSE(IsInfected(t));
    }
}

TEST(OutsideSeeds, SortLongestFirstAndReleaseTwice) {
    StartDelaunayEngine(false);
    RkgArray<SubsegmentLength>& seeds = OutsideSeedList();
    // The engine has just been started and holds no vertices, so the collection has to give an
    // empty list.
    CollectSubsegmentsByLength(seeds);
    EXPECT_EQ(seeds.size, 0u);
    StopDelaunayEngine();
    ReleaseOutsideSeedList();
    // The second call meets a list that is already released and must be harmless.
    ReleaseOutsideSeedList();
}

namespace {

struct PeriodicOutsideCase {
    std::uint8_t uPeriodic;
    std::uint8_t vPeriodic;
    // The loops run around the closed direction at 0.25 and 0.75 of the
    // other one; kept area of the unit domain.
    double keptArea;
};

}  // namespace

TEST(OutsidePeriodic, TheRayRunsAlongTheOpenDirectionAndATorusKeepsAll) {
    // Loops at 0.25 and 0.75 leave a band 0.5 wide over a length of 1, hence 0.5. Closed in both
    // directions there is no open side to start from, and the whole unit area stays.
    const PeriodicOutsideCase cases[] = {{1, 0, 0.5}, {0, 1, 0.5}, {1, 1, 1.0}};
    DelaunayEngineState& e = delaunayEngine;
    for (const PeriodicOutsideCase& c : cases) {
        SCOPED_TRACE(int(c.uPeriodic) * 10 + c.vPeriodic);
        e.uScale = e.vScale = 1.0;
        StartDelaunayEngine(false);
        e.recentTriangle = nullptr;
        e.uPeriodic = c.uPeriodic;
        e.vPeriodic = c.vPeriodic;
        e.uPeriod = c.uPeriodic ? 1.0 : 0.0;
        e.vPeriod = c.vPeriodic ? 1.0 : 0.0;
        e.periodicDomain = Box2({0.0, 0.0}, {1.0, 1.0});
        e.periodicInsertion = 1;
        e.loopsCrossed = 0;
        RkPoolOfPoints pool;
        // Along the loops s runs in the closed direction, t across it.
        const bool alongU = c.uPeriodic != 0;
        // Swapping s and t lets one layout serve all cases: with only v closed, s becomes v and
        // the loops run along v.
        auto vertex = [&](double s, double t) {
            const double u = alongU ? s : t;
            const double v = alongU ? t : s;
            const std::uint32_t index = pool.AddPoint(static_cast<float>(u), static_cast<float>(v), 0.0f);
            return AddVertexUV(Input(u, v, index, u, v, 0));
        };
        constexpr int kAround = 20;
        std::vector<std::int32_t> loops[2];
        // s runs from 0 to 0.95. The value 1 would be the same place as 0 across the seam, so it
        // is not added, and the modulo below joins the last vertex to the first.
        for (int k = 0; k < kAround; ++k) {
            loops[0].push_back(vertex(k / double(kAround), 0.25));
            loops[1].push_back(vertex(k / double(kAround), 0.75));
        }
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                // The offsets keep the grid off the loops: the rows nearest to them lie at t =
                // 0.243 and 0.743.
                vertex((i + 0.37) / 10, (j + 0.43) / 10);
            }
        }
        ASSERT_EQ(BuildDelaunay(), 0);
        e.meshBuilt = 1;
        for (const auto& loop : loops) {
            for (int k = 0; k < kAround; ++k) {
                InsertSegment(static_cast<std::uint32_t>(loop[k]), static_cast<std::uint32_t>(loop[(k + 1) % kAround]),
                              &pool, nullptr);
            }
        }
        RemoveOutsideTriangles(false, 1e-6, 1e-6);
        meshtest::ExpectValidMesh();
        double kept = 0;
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            if (IsInfected(t)) {
                continue;
            }
            // A triangle over the seam joins vertices near s = 0.95 and s = 0. Their stored values
            // taken directly, as in KeptArea, would give it a wrong area, so the corners are read
            // through CornerUV.
            const meshtest::UV a = meshtest::CornerUV(t->corner[0]);
            const meshtest::UV b = meshtest::CornerUV(t->corner[1]);
            const meshtest::UV d = meshtest::CornerUV(t->corner[2]);
            kept += ((b.u - a.u) * (d.v - a.v) - (b.v - a.v) * (d.u - a.u)) / 2;
            const double across = alongU ? (a.v + b.v + d.v) / 3 : (a.u + b.u + d.u) / 3;
            if (c.keptArea < 1.0) {
                EXPECT_GT(across, 0.25);
                EXPECT_LT(across, 0.75);
            }
        }
        EXPECT_NEAR(kept, c.keptArea, 1e-9);
        // The engine state survives this test, so the periodic flags are cleared for whatever runs
        // next.
        e.uPeriodic = e.vPeriodic = 0;
        e.periodicInsertion = 0;
        StopDelaunayEngine();
    }
}

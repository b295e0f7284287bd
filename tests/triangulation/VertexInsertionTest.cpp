/*
 * Exercises point location and vertex insertion on Delaunay meshes built in the global engine.
 * Each test fills the mesh through AddPoints or Grid, gets a starting triangle, usually from
 * ChooseLocateStart, and passes the handle to LocatePoint or InsertVertex, which move it to the
 * result. Outcomes are judged by comparing raw mesh words, by validity and Delaunay checks, and by
 * triangle and hull counts.
 */
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "MeshChecks.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayPredicates.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/engine/VertexInsertion.h"

using meshtest::EngineFixture;
using meshtest::Input;

namespace {

class InsertTest : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        delaunayEngine.recentTriangle = nullptr;
        delaunayEngine.meshBuilt = 0;
    }

    // Vertices at (u, v) with 3D point (u, v, 0); pool index in step with them.
    void AddPoints(const std::vector<std::pair<double, double>>& points) {
        for (const auto& [u, v] : points) {
            const std::uint32_t index = pool.AddPoint(static_cast<float>(u), static_cast<float>(v), 0.0f);
            AddVertexUV(Input(u, v, index, u, v, 0));
        }
    }

    void Grid(int nu, int nv) {
        std::vector<std::pair<double, double>> points;
        for (int i = 0; i < nu; ++i) {
            for (int j = 0; j < nv; ++j) {
                // v runs fastest and segment ends count vertices from 1, so (i, j) is vertex i *
                // nv + j + 1: with nv = 5 the column u = 2 is 11 to 15.
                points.push_back({i, j});
            }
        }
        AddPoints(points);
        ASSERT_EQ(BuildDelaunay(), 0);
    }

    MeshVertex* Loose(double u, double v) {
        auto* m = static_cast<MeshVertex*>(AllocPoolItem(delaunayEngine.vertexPool));
        *m = MeshVertex{u, v, u, v, 0, 0, 0};
        return m;
    }

    std::int32_t Insert(double u, double v) {
        MeshVertex* m = Loose(u, v);
        TriangleHandle h;
        ChooseLocateStart(&m->u, h, nullptr);
        const std::int32_t r = InsertVertex(m, h, nullptr);
        if (r != SuccessfulVertex) {
            // On success the mesh keeps the vertex; after any other result it is still loose and
            // goes back to the pool.
            FreeVertex(m);
        }
        return r;
    }

    // Corners and links of every triangle, to show that nothing changed.
    static std::vector<std::uintptr_t> Snapshot() {
        // Links are compared as raw words, so two snapshots match only if the triangles also come
        // in the same order.
        std::vector<std::uintptr_t> words;
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            words.insert(words.end(), std::begin(t->neighbor), std::end(t->neighbor));
            words.insert(words.end(), std::begin(t->corner), std::end(t->corner));
            words.insert(words.end(), std::begin(t->subsegment), std::end(t->subsegment));
        }
        return words;
    }

    static TriangleHandle TriangleTouchingU(double u) {
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            if (CornerVertex(t->corner[0])->u == u || CornerVertex(t->corner[1])->u == u) {
                return {t, 0};
            }
        }
        return {};
    }

    RkPoolOfPoints pool;
};

}  // namespace

TEST_F(InsertTest, APointOnAStartCornerIsFoundWithoutAWalk) {
    Grid(4, 4);
    TriangleHandle h{meshtest::LiveTriangles().at(5), 0};
    const TriangleHandle start = h;
    const double org[2] = {Origin(h)->u, Origin(h)->v};
    const double dest[2] = {Destination(h)->u, Destination(h)->v};
    EXPECT_EQ(LocatePoint(org, h, nullptr, nullptr), OnVertex);
    EXPECT_TRUE(h == start);
    // h is still the start edge here. For the destination it moves one edge on, so in both cases
    // the vertex found is the origin of h.
    EXPECT_EQ(LocatePoint(dest, h, nullptr, nullptr), OnVertex);
    EXPECT_TRUE(h == NextEdge(start));
    EXPECT_EQ(delaunayEngine.recentTriangle, nullptr);
}

TEST_F(InsertTest, AWalkOutsideStopsWhereTheRulesSay) {
    Grid(5, 5);
    struct Case {
        double p[2];
        bool counted;
    };
    const Case cases[] = {{{6, 2.5}, false}, {{6, 2.5}, true}, {{-3, -1}, false}, {{2.2, 9}, true}};
    for (const Case& c : cases) {
        TriangleHandle h;
        const double centre[2] = {2.1, 2.2};
        ChooseLocateStart(centre, h, nullptr);
        ASSERT_EQ(LocatePoint(centre, h, nullptr, nullptr), InTriangle);
        // A non-zero start shows that LocatePoint resets the counter itself.
        std::int32_t count = 7;
        ChooseLocateStart(c.p, h, &h);
        EXPECT_EQ(LocatePoint(c.p, h, c.counted ? &count : nullptr, nullptr), Outside);
        EXPECT_TRUE(IsOuter(Opposite(h)));
        EXPECT_LT(OrientTest(&Origin(h)->u, &Destination(h)->u, c.p), 0.0);
        if (c.counted) {
            EXPECT_EQ(count, 0);
        } else {
            // Stopped only beyond both other edges of the boundary triangle.
            EXPECT_LT(OrientTest(&Origin(h)->u, &Apex(h)->u, c.p), 0.0);
            EXPECT_LT(OrientTest(&Apex(h)->u, &Destination(h)->u, c.p), 0.0);
        }
        EXPECT_EQ(delaunayEngine.recentTriangle, h.tri);
    }
}

TEST_F(InsertTest, TheCounterCountsOneWaySubsegmentsAndStopsOnClose3DPoints) {
    Grid(5, 5);
    delaunayEngine.meshBuilt = 1;
    InsertSegment(11, 15, &pool, nullptr);  // the column u = 2, v = 0..4
    // The path meets u = 2 at v = 2.2 + 0.1 * 1.3 / 2.7, about 2.25, so it crosses one subsegment
    // in its interior and touches no grid vertex.
    const double from[2] = {0.7, 2.2};
    const double to[2] = {3.4, 2.3};
    auto countCrossings = [&](const double* tolerance) {
        TriangleHandle h;
        ChooseLocateStart(from, h, nullptr);
        EXPECT_EQ(LocatePoint(from, h, nullptr, nullptr), InTriangle);
        std::int32_t count = 0;
        LocatePoint(to, h, &count, tolerance);
        return count;
    };
    EXPECT_EQ(countCrossings(nullptr), 1);
    InsertSegment(15, 11, &pool, nullptr);
    // With the column inserted in both directions, it no longer counts as one-way.
    EXPECT_EQ(countCrossings(nullptr), 0);
    // The whole grid is less than 6 units across, so the 3D distances within it are all below this
    // tolerance.
    const double tolerance = 10.0;
    EXPECT_EQ(countCrossings(&tolerance), -1);
}

TEST_F(InsertTest, DuplicateAndViolatingVerticesChangeNothing) {
    Grid(4, 4);
    delaunayEngine.meshBuilt = 1;
    InsertSegment(1, 2, &pool, nullptr);  // the grid edge (0, 0)-(0, 1)
    const std::vector<std::uintptr_t> before = Snapshot();
    EXPECT_EQ(Insert(2, 2), DuplicateVertex);
    EXPECT_EQ(Snapshot(), before);
    TriangleHandle h;
    // Insert is not used because the handle is needed afterwards: it must rest on the edge whose
    // subsegment blocked the vertex.
    MeshVertex* onSegment = Loose(0.0, 0.5);
    ChooseLocateStart(&onSegment->u, h, nullptr);
    const std::int32_t r = InsertVertex(onSegment, h, nullptr);
    EXPECT_EQ(r, ViolatingVertex);
    EXPECT_EQ(Snapshot(), before);
    EXPECT_FALSE(IsOuterSubsegment(SubsegmentAt(h)));
    FreeVertex(onSegment);
}

TEST_F(InsertTest, AHullEdgeInsertionAddsOneTriangle) {
    AddPoints({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.5, 0.6}});
    ASSERT_EQ(BuildDelaunay(), 0);
    const std::int32_t hull = delaunayEngine.hullSize;
    const std::size_t triangles = meshtest::LiveTriangles().size();
    EXPECT_EQ(Insert(0.5, 0.0), SuccessfulVertex);
    EXPECT_EQ(meshtest::LiveTriangles().size(), triangles + 1);
    // The hull edge is split in two and so is its one triangle. With 5 vertices and 4 hull edges
    // there are 2 * 5 - 4 - 2 = 4 triangles, then 2 * 6 - 5 - 2 = 5.
    EXPECT_EQ(delaunayEngine.hullSize, hull + 1);
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
}

TEST_F(InsertTest, RandomInsertionsKeepTheMeshDelaunay) {
    std::mt19937 rng(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 300; ++i) {
        points.push_back({unit(rng), unit(rng)});
    }
    // Four corners outside the unit square keep the points inserted later strictly inside the
    // hull.
    points.push_back({-0.1, -0.1});
    points.push_back({1.1, -0.1});
    points.push_back({1.1, 1.1});
    points.push_back({-0.1, 1.1});
    AddPoints(points);
    ASSERT_EQ(BuildDelaunay(), 0);
    int inserted = 0;
    for (int i = 0; i < 1500; ++i) {
        // Grid-aligned points make many on-edge and cocircular cases.
        const double u = (rng() % 64) / 64.0;
        const double v = i % 2 == 0 ? unit(rng) : (rng() % 64) / 64.0;
        inserted += Insert(u, v) == SuccessfulVertex;
    }
    // Repeated grid points are rejected as duplicates, so fewer than 1500 insertions succeed.
    EXPECT_GT(inserted, 1000);
    meshtest::ExpectValidMesh();
    EXPECT_EQ(meshtest::CountNonDelaunayEdges(), 0);
    const auto n = static_cast<std::int32_t>(meshtest::LiveVertices().size());
    EXPECT_EQ(static_cast<std::int32_t>(meshtest::LiveTriangles().size()), 2 * n - delaunayEngine.hullSize - 2);
}

TEST_F(InsertTest, ALongWalkPastTheFixedStepBoundLandsCorrectly) {
    // A strip one cell high has two triangles per unit of u, so a walk from u = 0 to the far end
    // passes nearly 100000 of them.
    Grid(50000, 2);
    TriangleHandle h = TriangleTouchingU(0.0);
    ASSERT_NE(h.tri, nullptr);
    MeshVertex* far = Loose(49998.5, 0.25);
    ChooseLocateStart(&far->u, h, &h);
    EXPECT_EQ(InsertVertex(far, h, nullptr), SuccessfulVertex);
    EXPECT_EQ(Origin(h), far);
    meshtest::ExpectValidMesh();
    EXPECT_GT(LocateStepLimit(), 20000);
}

// Splitting of boundary loop edges and the marking of outside triangles.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RefinementSupport.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/LoopEdgeRefinement.h"

using palvex::detail::PeriodicMidpoint;

namespace {

using refinetest::AddVertexAt;

// Loops in the plane z = 0 (UV = xy) over curveless coedges, so split points
// stay at the midpoints the refinement computes.
struct LoopMesh {
    LoopMesh(double tolerance = 1e-6) {
        face.record.tolerance = tolerance;
        edge = new RkEdge();
        coedge = new RkCoEdge(1, nullptr, nullptr, 1, edge);
        planeFace = new RkFace(new RkgPlane());
        // The record gets a plain pointer; the counted planeFace member keeps the face alive for
        // as long as the mesh.
        face.record.face = planeFace.GetPointer();
    }
    std::vector<MeshVertex*> Loop(const std::vector<Point2>& points, std::uint8_t loopSense) {
        std::vector<MeshVertex*> vs;
        for (const Point2& p : points) {
            vs.push_back(AddVertexAt(p.x, p.y, Point3(p.x, p.y, 0)));
        }
        for (std::size_t i = 0; i < vs.size(); ++i) {
            // The index wraps, so the last vertex leads back to the first: with four points,
            // vertex 3 is followed by vertex 0. The coedge stored at a vertex belongs to the edge
            // that starts there.
            SetLoopNext(vs[i], vs[(i + 1) % vs.size()]);
            SetLoopCoedge(vs[i], coedge.GetPointer());
        }
        // The node comes from the face's arena and is put at the head of the list, so the loop
        // added last stands first.
        auto* node = static_cast<BoundaryLoop*>(face.arena.Allocate(sizeof(BoundaryLoop)));
        node->next = face.record.loops;
        node->first = vs[0];
        node->loopSense = loopSense;
        face.record.loops = node;
        return vs;
    }
    // Call this after all loops and free points have been added: it triangulates the vertices
    // present and then gives the resulting triangles their quality records.
    void Build() {
        BuildDelaunay();
        AttachTriangleQuality(face.record);
    }
    std::int32_t Vertices() const { return delaunayEngine.vertexPool.liveItems; }

    // The engine scope is declared first, so it is constructed before the other members and
    // destroyed after them.
    refinetest::EngineScope scope;
    refinetest::FaceScope face;
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints()};
    RkgCountedPtr<RkEdge> edge;
    RkgCountedPtr<RkCoEdge> coedge;
    RkgCountedPtr<RkFace> planeFace;
};

const std::vector<Point2> kUnitSquare = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};

TEST(RefineLoopEdges, NeverSplitsAnEdgeShorterThanTheMinimalLengthEverywhere) {
    struct Row {
        double tolerance;
        std::int32_t added;
    };
    // An interior point encroaches the bottom edge; at a minimal length above
    // the edge's extent nothing is split.
    for (const Row& r : {Row{1.01, 0}, Row{0.5, 1}}) {
        LoopMesh m(r.tolerance);
        const std::vector<MeshVertex*> loop = m.Loop(kUnitSquare, 1);
        // The bottom edge's diametral circle has centre (0.5, 0) and radius 0.5, and this point is
        // 0.1 from the centre. With a minimal length of 0.5 the edge of length 1 is split once:
        // the halves' circles have radius 0.25, and the point is about 0.27 from their centres.
        // With 1.01 the edge is already too short to split.
        AddVertexAt(0.5, 0.1, Point3(0.5, 0.1, 0));
        m.Build();
        const std::int32_t before = m.Vertices();
        RefineLoopEdges(m.face.record, m.pool.GetPointer(), nullptr, nullptr, true);
        EXPECT_EQ(m.Vertices(), before + r.added) << r.tolerance;
        if (r.added == 1) {
            // The split point is linked in between the two old ends and takes over the coedge, so
            // both halves still belong to the same boundary edge.
            MeshVertex* w = LoopNext(loop[0]);
            ASSERT_NE(w, loop[1]);
            EXPECT_DOUBLE_EQ(w->x, 0.5);
            EXPECT_DOUBLE_EQ(w->y, 0.0);
            EXPECT_EQ(LoopNext(w), loop[1]);
            EXPECT_EQ(LoopCoedge(w), m.coedge.GetPointer());
            EXPECT_TRUE(refinetest::HasEdge(loop[0], w));
            EXPECT_TRUE(refinetest::HasEdge(w, loop[1]));
        }
        refinetest::ExpectValidRefinedMesh();
    }
}

TEST(SplitLoopEdge, LeavesAConformingEdgeAndCachesItsEnd) {
    LoopMesh m;
    const std::vector<MeshVertex*> loop = m.Loop(kUnitSquare, 1);
    m.Build();
    // One cache is passed through the calls in loop order. After an edge p -> q that needs no
    // split its handle starts at q, which is where the next edge begins.
    LoopEdgeCache cache;
    bool split = false;
    // The edge conforms: the two far corners are about 1.12 from its midpoint, beyond the radius
    // of 0.5. The last argument is the recursion depth.
    SplitLoopEdge(m.face.record, loop[0], loop[1], m.pool.GetPointer(), nullptr, split, true, cache, 1, 0);
    EXPECT_FALSE(split);
    ASSERT_TRUE(cache.valid);
    EXPECT_EQ(Origin(cache.handle), loop[1]);
    // The next edge starts from the cache and leaves it at its own end.
    SplitLoopEdge(m.face.record, loop[1], loop[2], m.pool.GetPointer(), nullptr, split, true, cache, 1, 0);
    EXPECT_FALSE(split);
    EXPECT_EQ(Origin(cache.handle), loop[2]);
    EXPECT_EQ(m.Vertices(), 4);
    // Depth 100 is allowed, 101 raises.
    EXPECT_NO_THROW(
        SplitLoopEdge(m.face.record, loop[2], loop[3], m.pool.GetPointer(), nullptr, split, true, cache, 1, 100));
    EXPECT_THROW(
        SplitLoopEdge(m.face.record, loop[2], loop[3], m.pool.GetPointer(), nullptr, split, true, cache, 1, 101),
        RkDelaunayException);
}

TEST(SplitLoopEdge, SplitsNextToTheLoopNeighbourThatEncroaches) {
    struct Row {
        const char* name;
        std::vector<Point2> loop;
        double splitX;
    };
    // In the first row (3, 1) is sqrt(2) from the middle (2, 0) of an edge of half length 2, so it
    // encroaches. It is also sqrt(2) from q = (4, 0), which puts the split at x = 4 - 1.414 =
    // 2.586 and not at the midpoint 2. The second row mirrors this at p and splits at 1.414.
    const Row rows[] = {
        // q's successor (3, 1) encroaches p-q: the split lies as far from q.
        {"after q", {{0, 0}, {4, 0}, {3, 1}, {0, 3}}, 4 - std::sqrt(2.0)},
        // p's predecessor (1, 1): as far from p.
        {"before p", {{0, 0}, {4, 0}, {4, 3}, {1, 1}}, std::sqrt(2.0)},
    };
    for (const Row& r : rows) {
        LoopMesh m;
        const std::vector<MeshVertex*> loop = m.Loop(r.loop, 1);
        // p -> q runs on the x axis: the split point goes to its curve.
        RkgCountedPtr<RkEdge> axis(new RkEdge(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0)), Interval(-10, 10)));
        RkgCountedPtr<RkCoEdge> onAxis(new RkCoEdge(1, nullptr, nullptr, 1, axis));
        // Only the edge leaving loop[0] gets the line; the other edges keep the curveless coedge.
        // The line's interval of -10 to 10 covers the edge's x from 0 to 4.
        SetLoopCoedge(loop[0], onAxis.GetPointer());
        m.Build();
        LoopEdgeCache cache;
        bool split = false;
        SplitLoopEdge(m.face.record, loop[0], loop[1], m.pool.GetPointer(), nullptr, split, false, cache, 1, 0);
        EXPECT_TRUE(split) << r.name;
        EXPECT_EQ(LoopCoedge(LoopNext(loop[0])), onAxis.GetPointer()) << r.name;
        MeshVertex* w = LoopNext(loop[0]);
        ASSERT_NE(w, loop[1]) << r.name;
        EXPECT_NEAR(w->x, r.splitX, 1e-12) << r.name;
        EXPECT_NEAR(w->y, 0.0, 1e-12) << r.name;
        EXPECT_NEAR(w->u, r.splitX, 1e-12) << r.name;
        EXPECT_EQ(m.Vertices(), 5) << r.name;
    }
}

TEST(PeriodicMidpoint, TakesTheShortWayAcrossTheSeamAndFolds) {
    refinetest::EngineScope scope;
    DelaunayEngineState& e = delaunayEngine;
    e.periodicDomain = Box2(Point2(0, 0), Point2(10, 10));
    e.uPeriod = 10.0;
    struct Row {
        bool periodic;
        double pu, qu, expected;
    };
    // From 9 to 1 the direct way is 8, more than half the period of 10, so 1 counts as 11; the
    // middle is 10, which folds to 0. Likewise 9.5 and 12.5 give 11, folded to 1. From 2 to 4 the
    // direct way is the short one. Without a period, 9 and 1 give the plain mean 5.
    const Row rows[] = {
        {true, 9.0, 1.0, 0.0}, {true, 1.0, 9.0, 0.0}, {true, 9.5, 2.5, 1.0}, {true, 2.0, 4.0, 3.0},
        {false, 9.0, 1.0, 5.0},
    };
    for (const Row& r : rows) {
        e.uPeriodic = r.periodic ? 1 : 0;
        MeshVertex p{};
        MeshVertex q{};
        p.u = r.pu;
        q.u = r.qu;
        p.v = 2.0;
        q.v = 4.0;
        const Point2 mid = PeriodicMidpoint(p, q);
        EXPECT_DOUBLE_EQ(mid.x, r.expected) << r.pu << " " << r.qu;
        // The engine is made periodic in u alone here, so v is the plain mean of 2 and 4.
        EXPECT_DOUBLE_EQ(mid.y, 3.0);
    }
}

TEST(SplitLoopEdge, AMidpointOnAFreeInteriorVertexAdoptsIt) {
    LoopMesh m;
    const std::vector<MeshVertex*> loop = m.Loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1);
    // This vertex sits exactly at the middle of the bottom edge but is in no loop. The split has
    // no new point to make there: it links this vertex into the loop, and the count stays at 5.
    MeshVertex* free = AddVertexAt(1, 0, Point3(1, 0, 0));
    m.Build();
    LoopEdgeCache cache;
    bool split = false;
    SplitLoopEdge(m.face.record, loop[0], loop[1], m.pool.GetPointer(), nullptr, split, true, cache, 1, 0);
    EXPECT_TRUE(split);
    EXPECT_EQ(LoopNext(loop[0]), free);
    EXPECT_EQ(LoopNext(free), loop[1]);
    EXPECT_EQ(m.Vertices(), 5);
}

TEST(RefineLoopEdges, ATargetInsideTheDiametralSphereSplitsOnce) {
    struct Row {
        Point3 target;
        std::int32_t added;
    };
    // Strictly inside; exactly on the sphere.
    for (const Row& r : {Row{Point3(1, 0.5, 0), 1}, Row{Point3(1, 1, 0), 0}}) {
        // The bottom edge's sphere has centre (1, 0) and radius 1. The first target is 0.5 from
        // the centre and about 1.12 or more from the other edges' centres, so one edge is split;
        // it is then about 0.71 from the halves' centres, outside their radius of 0.5. The second
        // target is exactly 1 from the centres of all four edges, and touching a sphere does not
        // count.
        LoopMesh m;
        const std::vector<MeshVertex*> loop = m.Loop({{0, 0}, {2, 0}, {2, 2}, {0, 2}}, 1);
        m.Build();
        bool changed = false;
        RefineLoopEdges(m.face.record, m.pool.GetPointer(), &r.target, &changed, false);
        EXPECT_EQ(m.Vertices(), 4 + r.added) << r.target.y;
        // The flag starts as false for each target and must turn true just when a vertex was
        // added.
        EXPECT_EQ(changed, r.added == 1) << r.target.y;
        if (r.added == 1) {
            EXPECT_DOUBLE_EQ(LoopNext(loop[0])->x, 1.0);
        }
    }
}

std::vector<MeshTriangle*> Flagged() {
    std::vector<MeshTriangle*> out;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        if (HasRefineFlag(t, kOutsideFlag)) {
            out.push_back(t);
        }
    }
    return out;
}

// The centroid of a triangle with area lies strictly inside it, so it tells which side of a loop
// edge the triangle is on, even when the triangle has corners on that edge.
Point2 Centroid(const MeshTriangle* t) {
    return Point2((CornerOf(t, 0)->x + CornerOf(t, 1)->x + CornerOf(t, 2)->x) / 3,
                  (CornerOf(t, 0)->y + CornerOf(t, 1)->y + CornerOf(t, 2)->y) / 3);
}

TEST(MarkOutsideTriangles, AFaceWhoseLoopIsTheHullMarksNothing) {
    LoopMesh m;
    m.Loop({{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 1);
    AddVertexAt(1, 1, Point3(1, 1, 0));
    AddVertexAt(3, 2, Point3(3, 2, 0));
    m.Build();
    // Both sides of the argument are covered by the hull: the loop runs counterclockwise with
    // sense 1, so the face is on its left, and beyond it there is no triangle to mark. The two
    // free points merely add inner edges, which are no border.
    MarkOutsideTriangles(m.face.record);
    EXPECT_TRUE(Flagged().empty());
}

TEST(MarkOutsideTriangles, AHoleMarksItsInsideOnlyAndTheFloodStopsAtLoopEdges) {
    LoopMesh m;
    m.Loop({{0, 0}, {8, 0}, {8, 8}, {0, 8}}, 1);
    // The hole runs counterclockwise, so the face lies to its right.
    m.Loop({{2, 2}, {4, 2}, {6, 2}, {6, 4}, {6, 6}, {4, 6}, {2, 6}, {2, 4}}, 0);
    // Points inside the hole that no loop edge touches, and face points.
    for (const double x : {3.0, 4.0, 5.0}) {
        for (const double y : {3.0, 4.0, 5.0}) {
            AddVertexAt(x, y, Point3(x, y, 0));
        }
    }
    for (const Point2 p : {Point2(1, 1), Point2(7, 1), Point2(7, 7), Point2(1, 7), Point2(4, 1), Point2(4, 7)}) {
        AddVertexAt(p.x, p.y, Point3(p.x, p.y, 0));
    }
    // The hole's loop edges are 2 long and no point lies strictly inside their diametral circles
    // (the nearest, such as (3, 3), are exactly 1 from a centre). They are therefore edges of the
    // triangulation without any split, and the flood has a closed border to stop at.
    m.Build();
    MarkOutsideTriangles(m.face.record);
    int inside = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        const Point2 c = Centroid(t);
        // Strict comparisons are enough, because the hole's sides are mesh edges and no centroid
        // lies on them.
        const bool inHole = c.x > 2 && c.x < 6 && c.y > 2 && c.y < 6;
        // The count guards against a mesh without triangles in the hole, for which the comparison
        // below would hold trivially. A triangulation of n points with b of them on its border has
        // 2n - b - 2 triangles: 34 - 8 - 2 = 24.
        inside += inHole ? 1 : 0;
        EXPECT_EQ(HasRefineFlag(t, kOutsideFlag), inHole) << c.x << " " << c.y;
    }
    // 17 points in the hole, 8 of them on its loop: 24 triangles, the inner
    // ones reached by the flood, not by a seed.
    EXPECT_EQ(inside, 24);
}

}  // namespace

// Point location on the surface mesh by 3D points, and the insertion of
// refinement vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RefinementSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/EdgeFlip3D.h"
#include "triangulation/refinement/SurfaceMeshInsertion.h"

namespace {

using refinetest::AddVertexAt;
using refinetest::EngineScope;
using refinetest::FaceScope;
using refinetest::FindEdge;

// The value initialisation leaves u and v at zero, so a probe carries nothing but its point in
// space. It is a local value and is not added to the engine, so locating it leaves the vertex
// count alone.
MeshVertex Probe(const Point3& p) {
    MeshVertex v{};
    v.x = p.x;
    v.y = p.y;
    v.z = p.z;
    return v;
}

// The three corners are named as seen from the directed edge O -> D: its origin, its destination
// and its apex. Tests look that edge up again with FindEdge(c.o, c.d).
struct Corner {
    MeshVertex* o;
    MeshVertex* d;
    MeshVertex* a;
};

// One triangle O (0, 0), D (1, 0), A (0, 1), the same in UV and in space
// (scaled by `size`).
Corner OneTriangle(FaceScope& f, double size = 1.0) {
    Corner c{AddVertexAt(0, 0, Point3(0, 0, 0)), AddVertexAt(size, 0, Point3(size, 0, 0)),
             AddVertexAt(0, size, Point3(0, size, 0))};
    // The order matters: the vertices must be in before the triangulation is built, and the
    // quality records are attached to the triangles the build has made.
    BuildDelaunay();
    AttachTriangleQuality(f.record);
    return c;
}

// This goes through the live triangles corner by corner and does not follow neighbour links, so a
// vertex that ended in no triangle gives an empty list. CornerOf is compared with plain vertex
// pointers, which also matches corners whose slot carries a seam tag.
std::vector<MeshTriangle*> TrianglesAround(const MeshVertex* v) {
    std::vector<MeshTriangle*> out;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            if (CornerOf(t, i) == v) {
                out.push_back(t);
            }
        }
    }
    return out;
}

TEST(LocatePointOnSurfaceMesh, ReportsVertexEdgeOrInsideByTheNearEdges) {
    struct Row {
        const char* name;
        Point3 p;
        double tolerance;
        double size;
        std::int32_t result;
        int vertex;  // 0 O, 1 D, 2 A: the handle's Origin
        int other;   // the handle's Destination for result 1, -1 otherwise
    };
    // The result is 2 for a vertex (two or more edges near), 1 for an edge, 0 for the inside. In
    // the first row x + y = 0.995, so the point is 0.005 / sqrt(2) = 0.0035 from D-A and 0.005
    // from O-D, both under 0.05; the corner they share is D. In "near D-A only" the distance to
    // D-A is 0.0071, while O-D is 0.49 away and A-O 0.5.
    const Row rows[] = {
        {"near D-A and O-D", Point3(0.99, 0.005, 0), 0.05, 1.0, 2, 1, -1},
        {"near O-D and A-O", Point3(0.004, 0.003, 0), 0.05, 1.0, 2, 0, -1},
        {"near D-A and A-O", Point3(0.003, 0.99, 0), 0.05, 1.0, 2, 2, -1},
        // All three edges near: D wins.
        {"tiny triangle", Point3(0.003, 0.003, 0), 0.05, 0.01, 2, 1, -1},
        {"near O-D only", Point3(0.5, 0.01, 0), 0.05, 1.0, 1, 0, 1},
        {"near D-A only", Point3(0.5, 0.49, 0), 0.05, 1.0, 1, 1, 2},
        {"inside", Point3(0.3, 0.3, 0), 0.05, 1.0, 0, -1, -1},
        // Far above the plane: only its foot is inside.
        {"above", Point3(0.3, 0.3, 5), 0.05, 1.0, 0, -1, -1},
    };
    for (const Row& r : rows) {
        EngineScope scope;
        FaceScope f;
        const Corner c = OneTriangle(f, r.size);
        const MeshVertex* named[3] = {c.o, c.d, c.a};
        // The handle is input and output: the search starts at O -> D and the call turns it to the
        // edge or corner it reports.
        TriangleHandle h = FindEdge(c.o, c.d);
        ASSERT_NE(h.tri, nullptr) << r.name;
        const MeshVertex probe = Probe(r.p);
        EXPECT_EQ(LocatePointOnSurfaceMesh(probe, h, r.tolerance), r.result) << r.name;
        if (r.vertex >= 0) {
            EXPECT_EQ(Origin(h), named[r.vertex]) << r.name;
        }
        if (r.other >= 0) {
            EXPECT_EQ(Destination(h), named[r.other]) << r.name;
        }
        // The location also leaves its triangle in the engine's recentTriangle, whichever of the
        // three results it gives.
        EXPECT_EQ(delaunayEngine.recentTriangle, h.tri) << r.name;
    }
}

TEST(LocatePointOnSurfaceMesh, BeyondTheBoundaryGivesTheNearestBoundaryEdge) {
    EngineScope scope;
    FaceScope f;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            AddVertexAt(i, j, Point3(i, j, 0.1 * i * j));
        }
    }
    BuildDelaunay();
    AttachTriangleQuality(f.record);
    // From the far corner's triangle, past the side x = 3 between y 1 and 2.
    for (const double y : {1.2, 1.8}) {
        TriangleHandle h{meshtest::LiveTriangles().front(), 0};
        // On the side x = 3 the grid's height is 0.1 * 3 * y, so this z puts the probe level with
        // the side and 1.5 beyond it. That is far more than the tolerance of 1e-3, yet the answer
        // is still 1, an edge.
        const MeshVertex probe = Probe(Point3(4.5, y, 0.3 * y));
        ASSERT_EQ(LocatePointOnSurfaceMesh(probe, h, 1e-3), 1) << y;
        EXPECT_TRUE(IsOuter(Opposite(h))) << y;
        EXPECT_DOUBLE_EQ(Origin(h)->x, 3.0) << y;
        EXPECT_DOUBLE_EQ(Destination(h)->x, 3.0) << y;
        // The test does not fix which way the reported edge runs, so its ends are compared as the
        // smaller and the larger y.
        EXPECT_DOUBLE_EQ(std::fmin(Origin(h)->y, Destination(h)->y), 1.0) << y;
        EXPECT_DOUBLE_EQ(std::fmax(Origin(h)->y, Destination(h)->y), 2.0) << y;
    }
}

// Members are constructed in this order and destroyed in reverse, so the engine scope is entered
// before the face scope and the pool exist and is left after both are gone.
struct Insertion {
    EngineScope scope;
    FaceScope f;
    RkgCountedPtr<RkPoolOfPoints> pool{new RkPoolOfPoints()};
};

TEST(InsertSurfaceVertex, SplitsATriangleWithoutTagsInThree) {
    Insertion s;
    const Corner c = OneTriangle(s.f);
    bool ok = false;
    MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(0.3, 0.3), Point3(0.3, 0.3, 0), ok, s.pool.GetPointer(),
                                        1e-6);
    ASSERT_TRUE(ok);
    // The pool was empty, so the new point starts at index 0. Its size counts coordinates, so one
    // point makes 3.
    EXPECT_EQ(w->pointIndex, 0);
    EXPECT_EQ(s.pool->Coordinates.size, 3u);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 3);
    EXPECT_EQ(TrianglesAround(w).size(), 3u);
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(CornerTag(t->corner[i]), 0u);
        }
        // The insertion runs the flip pass before it returns: the three pieces have all their
        // edges checked and have left the dirty list. Their deviation is -1, the value a flip also
        // leaves in place of a stored one.
        EXPECT_EQ(RefineFlags(t) & kEdgeCheckedAll, kEdgeCheckedAll);
        EXPECT_FALSE(HasRefineFlag(t, kInDirtyList));
        EXPECT_EQ(QualityOf(t)->squaredDeviation, -1.0);
    }
    // A vertex put inside the face belongs to no boundary loop, so it has no successor.
    EXPECT_EQ(LoopNext(w), nullptr);
    EXPECT_EQ(VertexAuxIndex(w), -1);
    refinetest::ExpectValidRefinedMesh();
    (void)c;
}

// A u-periodic engine of period 10 over [0, 10).
void MakePeriodicU() {
    // The u range is held twice, as uMin and uMax and as the box, and both must say [0, 10). The v
    // range is wide enough to hold the triangle's 0 to 1.
    DelaunayEngineState& e = delaunayEngine;
    e.uPeriodic = 1;
    e.uPeriod = 10.0;
    e.uMin = 0.0;
    e.uMax = 10.0;
    e.periodicDomain = Box2(Point2(0, -5), Point2(10, 5));
}

TEST(InsertSurfaceVertex, TagsTheNewVertexByTheSeamRule) {
    // The tags are those of the triangle O, D, w. With a tagged neighbour, w is tagged when its
    // folded u lies in the low half: 0.3 is below 5 and gets 1, 7.0 does not. If that would tag
    // all three corners, all three tags are cleared, as in the first row.
    struct Row {
        const char* name;
        double u;  // the new vertex's scaled u
        bool tagO, tagD;
        double storedU;
        std::uint32_t tagW;  // in the triangle that kept O -> D
        std::uint32_t tagO_after, tagD_after;
    };
    const Row rows[] = {
        // Low half: w is used one period up, like O and D; all three tags
        // of that triangle say nothing and go.
        {"low half, all three", 0.3, true, true, 0.3, 0, 0, 0},
        {"high half", 7.0, true, true, 7.0, 0, 1, 1},
        {"low half, one tagged", 0.3, true, false, 0.3, 1, 1, 0},
        // Folded first: 12 is 2 in the domain.
        {"folded", 12.0, true, false, 2.0, 1, 1, 0},
        // Within 1e-12 below the maximum: stored at the minimum.
        {"at the maximum", 10.0 - 1e-13, true, false, 0.0, 1, 1, 0},
        {"no tag", 0.3, false, false, 0.3, 0, 0, 0},
    };
    for (const Row& r : rows) {
        Insertion s;
        const Corner c = OneTriangle(s.f);
        // The period is switched on after the triangle has been built, so the triangulation itself
        // is made without a seam and the tags below are the only ones in it.
        MakePeriodicU();
        TriangleHandle h = FindEdge(c.o, c.d);
        // The u tag is bit 1 kept in the corner slot beside the vertex pointer, so it is set with
        // an or and the vertex stays the same. A is left untagged, so the triangle starts with at
        // most two tagged corners.
        OriginSlot(h) |= r.tagO ? 1u : 0u;
        DestinationSlot(h) |= r.tagD ? 1u : 0u;
        bool ok = false;
        // Located in space: the UV of the tagged corners plays no part.
        MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(r.u, 0.3), Point3(0.3, 0.3, 0), ok,
                                            s.pool.GetPointer(), 1e-6);
        ASSERT_TRUE(ok) << r.name;
        EXPECT_DOUBLE_EQ(w->u, r.storedU) << r.name;
        // The triangle of O, D and w, whichever edge the split kept.
        MeshTriangle* kept = nullptr;
        for (MeshTriangle* t : TrianglesAround(w)) {
            const TriangleHandle od = FindEdge(c.o, c.d);
            if (od.tri == t) {
                kept = t;
            }
        }
        ASSERT_NE(kept, nullptr) << r.name;
        // The expected tags are 0 or 1, so a 9 that survives shows a corner that was not found.
        std::uint32_t tags[3] = {9, 9, 9};
        for (int i = 0; i < 3; ++i) {
            const MeshVertex* v = CornerOf(kept, i);
            const std::uint32_t tag = CornerTag(kept->corner[i]);
            // The tags are sorted by vertex, since the split may leave the three corners in any
            // rotation.
            tags[v == w ? 0 : (v == c.o ? 1 : 2)] = tag;
            EXPECT_TRUE(v == w || v == c.o || v == c.d) << r.name;
        }
        EXPECT_EQ(tags[0], r.tagW) << r.name;
        EXPECT_EQ(tags[1], r.tagO_after) << r.name;
        EXPECT_EQ(tags[2], r.tagD_after) << r.name;
        // No triangle has one direction's tag on all three corners.
        for (MeshTriangle* t : meshtest::LiveTriangles()) {
            // The and keeps a bit only when all three corners have it: 1, 1, 0 gives 0, while 1,
            // 1, 1 would give 1.
            EXPECT_EQ(CornerTag(t->corner[0]) & CornerTag(t->corner[1]) & CornerTag(t->corner[2]), 0u) << r.name;
        }
    }
}

TEST(InsertSurfaceVertex, ABoundaryEdgeSplitMakesOneTriangle) {
    Insertion s;
    const Corner c = OneTriangle(s.f);
    bool ok = false;
    // The point lies on O-D and is 0.5 and about 0.35 from the other two sides, so it is located
    // on the edge. Nothing but the outer triangle is across that edge, so one triangle becomes
    // two.
    MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(0.5, 0.0), Point3(0.5, 0, 0), ok, s.pool.GetPointer(),
                                        1e-3);
    ASSERT_TRUE(ok);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 2);
    EXPECT_EQ(TrianglesAround(w).size(), 2u);
    EXPECT_NE(FindEdge(c.o, w).tri, nullptr);
    EXPECT_NE(FindEdge(w, c.d).tri, nullptr);
    EXPECT_TRUE(IsOuter(Opposite(FindEdge(c.o, w))));
    // Both were queued and checked by the flip pass.
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        EXPECT_EQ(RefineFlags(t), kEdgeCheckedAll);
    }
    refinetest::ExpectValidRefinedMesh();
}

TEST(InsertSurfaceVertex, AnInteriorEdgeSplitQueuesFourTriangles) {
    Insertion s;
    MeshVertex* a = AddVertexAt(0, 0, Point3(0, 0, 0));
    MeshVertex* b = AddVertexAt(2, 0, Point3(2, 0, 0));
    AddVertexAt(1, 1, Point3(1, 1, 0));
    AddVertexAt(1, -1, Point3(1, -1, 0));
    AddVertexAt(3, 3, Point3(3, 3, 0));
    BuildDelaunay();
    AttachTriangleQuality(s.f.record);
    const std::int32_t before = delaunayEngine.trianglePool.liveItems;
    // FindEdge looks for a directed edge, so both directions are tried.
    TriangleHandle ab = FindEdge(a, b);
    if (ab.tri == nullptr) {
        ab = FindEdge(b, a);
    }
    // The points a, b, (1, 1) and (1, -1) all lie at distance 1 from (1, 0), so either diagonal is
    // Delaunay there. The test needs a-b to be the one that was built.
    ASSERT_NE(ab.tri, nullptr);
    bool ok = false;
    MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(1, 0), Point3(1, 0, 0), ok, s.pool.GetPointer(), 1e-3);
    ASSERT_TRUE(ok);
    // The triangles on both sides of the edge are cut in two, which adds two and puts four around
    // w.
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, before + 2);
    EXPECT_EQ(TrianglesAround(w).size(), 4u);
    int checked = 0;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        checked += RefineFlags(t) == kEdgeCheckedAll ? 1 : 0;
    }
    // Four is a lower bound, because the flip pass may leave the same flags on triangles beyond
    // those around w.
    EXPECT_GE(checked, 4);
    refinetest::ExpectValidRefinedMesh();
}

TEST(InsertSurfaceVertex, ACoincidentPointGivesTheExistingVertex) {
    Insertion s;
    const Corner c = OneTriangle(s.f);
    const std::int32_t vertices = delaunayEngine.vertexPool.liveItems;
    bool ok = true;
    // The point is 0.0001 from A, within the tolerance of 0.001, so A itself is returned. The flag
    // ok starts as true to show that the call clears it.
    MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(0.0, 1.0), Point3(0.0001, 1.0, 0), ok,
                                        s.pool.GetPointer(), 1e-3);
    EXPECT_FALSE(ok);
    EXPECT_EQ(w, c.a);
    EXPECT_EQ(delaunayEngine.vertexPool.liveItems, vertices);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 1);
    // Its point was appended all the same.
    EXPECT_EQ(s.pool->Coordinates.size, 3u);
    // This point would split the triangle, so the missing pool alone raises the assertion.
    EXPECT_THROW(InsertSurfaceVertex(s.f.arena, Point2(0.2, 0.2), Point3(0.2, 0.2, 0), ok, nullptr, 1e-3),
                 RkStrongAssertFailed);
}

// A small triangle whose UV location finds the point outside the hull used to
// keep that answer: the vertex ended in no triangle.
TEST(InsertSurfaceVertex, ASmallTriangleOutsideTheHullIsLocatedInSpace) {
    Insertion s;
    const Corner c = OneTriangle(s.f);
    MeshTriangle* only = meshtest::LiveTriangles().front();
    // The flag marks the triangle as small by hand; its sides of length 1 would not make it so at
    // this tolerance.
    RefineFlags(only) |= kSmallFlag;
    bool ok = false;
    // The UV lies 1 below the hull while the point in space is the middle of O-D. The two
    // locations disagree, and the one in space gives the edge to split, hence two triangles as for
    // any boundary edge.
    MeshVertex* w = InsertSurfaceVertex(s.f.arena, Point2(0.5, -1.0), Point3(0.5, 0, 0), ok, s.pool.GetPointer(),
                                        1e-3);
    ASSERT_TRUE(ok);
    EXPECT_EQ(TrianglesAround(w).size(), 2u);
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, 2);
    EXPECT_NE(FindEdge(c.o, w).tri, nullptr);
}

}  // namespace

// Adjacency rows of the compression mesh and the collapse's re-linking.

#include <gtest/gtest.h>

#include <vector>

#include "tessellation/compression/PrcMeshAdjacency.h"
#include "tessellation/compression/PrcMeshRecords.h"

namespace {

// A mesh of n vertices over the given triangles, every edge listed at both
// ends with its sides, in a pool context of its own.
struct TestMesh {
    // Each triangle contributes its three sides. A side that an earlier triangle already made is
    // found again and gets its second side filled, so neighbours share one edge record. Triangles
    // without an entry in `faces` belong to face 0.
    TestMesh(std::uint32_t n, const std::vector<std::uint32_t>& triangles, std::vector<std::uint32_t> faces = {}) {
        pools = new PrcMeshRecordPool;
        EXPECT_EQ(pools->Initialise(), 0);
        // The calls that make edges and links below take no pool argument, so the context must be
        // set before the first of them runs.
        SetCurrentMeshPools(pools);
        for (std::uint32_t i : triangles) {
            indices.Append(i);
        }
        // The mesh points at this object's own index array, so a TestMesh must not be copied or
        // moved.
        mesh.indices = &indices;
        mesh.vertices = new PrcMeshVertex[n];
        mesh.vertexCount = n;
        for (std::uint32_t i = 0; i < n; ++i) {
            mesh.vertices[i].index = i;
        }
        for (std::uint32_t t = 0; 3 * t < triangles.size(); ++t) {
            const std::uint32_t face = t < faces.size() ? faces[t] : 0;
            const std::uint32_t c[3][2] = {{0, 1}, {0, 2}, {1, 2}};
            for (const auto& pair : c) {
                std::uint32_t i = triangles[3 * t + pair[0]];
                std::uint32_t j = triangles[3 * t + pair[1]];
                std::uint32_t ci = 3 * t + pair[0];
                std::uint32_t cj = 3 * t + pair[1];
                // An edge runs from its lower to its higher vertex. The corner positions are
                // swapped together with the vertices so that each still names its own vertex: in
                // triangle 1 = (1, 3, 2) the pair 3, 2 at corners 4, 5 becomes 2, 3 at corners 5,
                // 4.
                if (j < i) {
                    std::swap(i, j);
                    std::swap(ci, cj);
                }
                PrcMeshVertex* lo = V(i);
                PrcMeshVertex* hi = V(j);
                // The lookup uses the lower end's list, which works for either triangle of a
                // shared edge because the edge is linked at both ends below.
                PrcMeshEdge* e = FindOrCreateEdge(&lo->edges, lo, hi);
                e->lo = lo;
                e->hi = hi;
                EXPECT_EQ(SetEdgeSide(*e, t, face, ci, cj, nullptr, nullptr, 0, nullptr, nullptr), 0);
                // A fresh edge is in no list until it is added here. For an edge found again both
                // calls leave the lists as they are.
                AddEdgeToVertex(*lo, e);
                AddEdgeToVertex(*hi, e);
            }
        }
    }
    ~TestMesh() { ReleaseCompressionMesh(mesh); }
    PrcMeshVertex* V(std::uint32_t i) { return mesh.vertices + i; }
    PrcMeshEdge* E(std::uint32_t i, std::uint32_t j) { return FindEdge(&V(i)->edges, V(i), V(j)); }
    // The first link is part of the vertex and exists even when the list is empty, so the loop has
    // to stop on a link without an edge as well as on a null link.
    std::size_t Degree(std::uint32_t i) {
        std::size_t n = 0;
        for (PrcEdgeLink* l = &V(i)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
            ++n;
        }
        return n;
    }

    PrcMeshRecordPool* pools;
    RkgArray<std::uint32_t> indices;
    PrcMesh mesh;
};

TEST(MeshAdjacency, EdgeListsHoldEachEdgeOnceAndRemovalKeepsTheFirstLinkFilled) {
    TestMesh m(3, {});
    // These edges are locals that die before the mesh does, so both must be off the list by the
    // end of the test.
    PrcMeshEdge e1;
    PrcMeshEdge e2;
    ASSERT_EQ(AddEdgeToVertex(*m.V(0), &e1), 0);
    ASSERT_EQ(AddEdgeToVertex(*m.V(0), &e1), 0);
    EXPECT_EQ(m.Degree(0), 1u);
    ASSERT_EQ(AddEdgeToVertex(*m.V(0), &e2), 0);
    ASSERT_EQ(RemoveEdgeFromVertex(*m.V(0), &e1), 0);
    // The removed edge sat in the link inside the vertex. That link cannot be freed, so it must
    // take over what followed it.
    EXPECT_EQ(m.V(0)->edges.edge, &e2);
    EXPECT_EQ(m.Degree(0), 1u);
    EXPECT_EQ(RemoveEdgeFromVertex(*m.V(0), &e1), -1);
    ASSERT_EQ(RemoveEdgeFromVertex(*m.V(0), &e2), 0);
    EXPECT_EQ(m.V(0)->edges.edge, nullptr);
}

TEST(MeshAdjacency, EdgesAreFoundFromEitherEndAndFreshOnesAreUnlinked) {
    TestMesh m(4, {0, 1, 2});
    PrcMeshEdge* e = m.E(0, 1);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(FindEdge(&m.V(1)->edges, m.V(1), m.V(0)), e);
    EXPECT_EQ(FindEdge(&m.V(0)->edges, m.V(0), m.V(3)), nullptr);
    // Creating an edge does not link it: the same search still finds nothing afterwards, and
    // neither side names a triangle.
    PrcMeshEdge* fresh = FindOrCreateEdge(&m.V(0)->edges, m.V(0), m.V(3));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->triangle[0], kPrcNone);
    EXPECT_EQ(fresh->triangle[1], kPrcNone);
    EXPECT_EQ(FindEdge(&m.V(0)->edges, m.V(0), m.V(3)), nullptr);
    bool has = false;
    PrcMeshVertex* pair[2] = {m.V(1), m.V(2)};
    HasEdgeWithIndices(&m.V(1)->edges, pair, has);
    EXPECT_TRUE(has);
    PrcMeshVertex* third = nullptr;
    // Side 0 of edge 0-1 is triangle (0, 1, 2), which leaves vertex 2.
    ASSERT_EQ(ThirdVertexOfTriangle(m.mesh, *e, 0, third), 0);
    EXPECT_EQ(third, m.V(2));
}

TEST(MeshAdjacency, OppositeVertexNeedsTheFaceOnBothOtherEdges) {
    // Two triangles across edge 1-2, in faces 0 and 1.
    TestMesh m(4, {0, 1, 2, 1, 3, 2}, {0, 1});
    PrcMeshEdge* shared = m.E(1, 2);
    std::uint32_t face = 0;
    PrcMeshVertex* d = nullptr;
    // The far triangle is (1, 3, 2), so the vertex off the edge is 3 and the face is 1.
    ASSERT_EQ(OppositeVertexAndFace(m.mesh, *shared, 1, face, d), 0);
    EXPECT_EQ(d, m.V(3));
    EXPECT_EQ(face, 1u);
    // Faces that the triangle's other edges do not carry.
    shared->faceId[0] = 7;
    // Edges 1-3 and 2-3 carry face 1, which matches neither 7 nor 8, so the call fails although
    // the triangles themselves are unchanged.
    shared->faceId[1] = 8;
    EXPECT_EQ(OppositeVertexAndFace(m.mesh, *shared, 1, face, d), -1);
}

TEST(MeshAdjacency, ABorderNeighbourComesBackEmpty) {
    TestMesh m(4, {0, 1, 2, 1, 3, 2});
    RkgArray<PrcTessPt> points;
    for (const PrcPt& p : {PrcPt(0, 0, 0), PrcPt(1, 0, 0), PrcPt(0, 1, 0), PrcPt(1, 1, 0)}) {
        PrcTessPt tp;
        tp.Assign(p);
        points.Append(tp);
    }
    // Triangle 0 = (A=0, B=1, D=2) entered across 0-1: AD (0-2) is a border,
    // BD (1-2) leads to triangle 1.
    PrcTriangleNeighbours n;
    ASSERT_EQ(TriangleNeighbours(m.mesh, points, m.V(0), m.V(1), m.V(2), 0, PrcPt(0, 0, 1), n), 0);
    // Which slot holds A-D depends on the reference normal, so the test looks it up and reads the
    // other neighbour from 1 - ad.
    const int ad = n.edge[0] == m.E(0, 2) ? 0 : 1;
    EXPECT_EQ(n.edge[ad], m.E(0, 2));
    EXPECT_EQ(n.triangle[ad], kPrcNone);
    EXPECT_EQ(n.vertex[ad], nullptr);
    EXPECT_EQ(n.face[ad], kPrcNone);
    // Across 1-2 lies triangle 1 = (1, 3, 2), whose vertex off that edge is 3.
    EXPECT_EQ(n.triangle[1 - ad], 1u);
    EXPECT_EQ(n.vertex[1 - ad], m.V(3));
    // The reference normal's side decides the order.
    PrcTriangleNeighbours flipped;
    ASSERT_EQ(TriangleNeighbours(m.mesh, points, m.V(0), m.V(1), m.V(2), 0, PrcPt(0, 0, -1), flipped), 0);
    EXPECT_EQ(flipped.edge[0], n.edge[1]);
}

TEST(MeshAdjacency, CollapseRowsLeaveNoRecordNamingTheRemovedVertex) {
    // A fan around 0: triangles (0,1,2), (0,2,3); collapse 3 into 2.
    TestMesh m(4, {0, 1, 2, 0, 2, 3});
    // The collapsing edge itself is skipped by the re-linking. It may go on naming vertex 3, which
    // is why the loop below exempts it.
    PrcMeshEdge* skip[4] = {m.E(2, 3), nullptr, nullptr, nullptr};
    PrcCandidateList candidates;
    candidates.Append(m.E(0, 3));
    candidates.Append(m.E(0, 2));
    // Triangle 1 is beside two of 3's edges: the second visit finds no 3.
    ASSERT_EQ(ReplaceVertexInTriangles(&m.V(3)->edges, m.indices, 3, 2), 0);
    // Triangle 1 was (0, 2, 3) and is now (0, 2, 2). The triangles are found through 3's edge
    // list, so this step comes before that list's edges are re-linked.
    EXPECT_EQ(m.indices.data[5], 2u);
    ASSERT_EQ(RetargetVertexEdges(m.V(3), skip, m.V(2), &candidates), 0);
    m.V(3)->detached = 1;
    for (std::uint32_t v = 0; v < 3; ++v) {
        for (PrcEdgeLink* l = &m.V(v)->edges; l != nullptr && l->edge != nullptr; l = l->next) {
            if (l->edge != m.E(2, 3)) {
                EXPECT_NE(l->edge->lo, m.V(3));
                EXPECT_NE(l->edge->hi, m.V(3));
            }
        }
    }
    // Edge 0-3 became a second 0-2: dropped from 0's list; with 3 as its hi
    // end it stays a candidate.
    EXPECT_EQ(m.Degree(0), 2u);
    // Two candidates went in and both must still be there, although one of them has left vertex
    // 0's list.
    ASSERT_NE(candidates.first, nullptr);
    EXPECT_NE(candidates.first->next, nullptr);

    EXPECT_EQ(ReplaceVertexInTriangles(&m.V(2)->edges, m.indices, 2, 0x80000000u), -1);
    m.indices.data[3] = 2;  // (2, 2, 2): a second old entry in one triangle
    EXPECT_EQ(ReplaceVertexInTriangles(&m.V(2)->edges, m.indices, 2, 1), -1);
}

TEST(MeshAdjacency, MergeWingEdgesFindsAKeptEdgeThatSatSecond) {
    // W = 0; A = 1 survives, B = 2 goes. W's list: first the duplicate 0-2,
    // then the kept 0-1.
    TestMesh m(3, {});
    PrcMeshRecordPool& pools = *m.pools;
    PrcMeshEdge* dup = nullptr;
    PrcMeshEdge* keep = nullptr;
    // The edges come from the mesh's own pool, since `keep` is still linked when the mesh is
    // released.
    pools.AllocateEdge(dup);
    pools.AllocateEdge(keep);
    dup->lo = m.V(0);
    dup->hi = m.V(2);
    keep->lo = m.V(0);
    keep->hi = m.V(1);
    AddEdgeToVertex(*m.V(0), dup);
    // `keep` is linked at W alone, so the merge has to find it in W's list and cannot rely on the
    // list of A.
    AddEdgeToVertex(*m.V(0), keep);
    AddEdgeToVertex(*m.V(2), dup);
    PrcCandidateList candidates;
    candidates.Append(dup);
    PrcMeshEdge* kept = nullptr;
    ASSERT_EQ(MergeWingEdges(m.V(0), m.V(1), m.V(2), kept, &candidates), 0);
    EXPECT_EQ(kept, keep);
    // Dropping the duplicate from the link inside the vertex moves the kept edge forward into it.
    // The duplicate also leaves B's list and the candidates, so nothing here still leads to it.
    EXPECT_EQ(m.V(0)->edges.edge, keep);
    EXPECT_EQ(m.Degree(0), 1u);
    EXPECT_EQ(m.Degree(2), 0u);
    EXPECT_EQ(candidates.first, nullptr);
    // The surviving and the removed vertex must differ.
    EXPECT_EQ(MergeWingEdges(m.V(0), m.V(1), m.V(1), kept, &candidates), -1);
}

}  // namespace

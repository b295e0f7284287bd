#pragma once
// Adjacency of the compression mesh: each vertex's edge list, the edge
// between two vertices, a triangle's third vertex and neighbours, and the
// re-linking steps of the small-edge collapse. An edge is stored once with
// its smaller-index end in lo and is listed at both ends.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/compression/PrcMeshRecords.h"

PALVEX_API std::int32_t AddEdgeToVertex(PrcMeshVertex& vertex, PrcMeshEdge* edge);
// 0, or -1 when the edge is not listed.
PALVEX_API std::int32_t RemoveEdgeFromVertex(PrcMeshVertex& vertex, PrcMeshEdge* edge);
PALVEX_API PrcMeshEdge* FindEdge(PrcEdgeLink* list, PrcMeshVertex* p, PrcMeshVertex* q);
// The same walk for ends already ordered (lo before hi).
PALVEX_API PrcMeshEdge* FindOrderedEdge(PrcEdgeLink* list, PrcMeshVertex* lo, PrcMeshVertex* hi);
// FindEdge(&p->edges, p, q) for two corners of triangle t: the builder's
// edge of t when the mesh keeps its table, else the walk of p's list.
PALVEX_API PrcMeshEdge* TriangleEdge(const PrcMesh& mesh, std::uint32_t t, PrcMeshVertex* p, PrcMeshVertex* q);
// The edge, or a fresh unlinked one from the pool (null when memory runs out).
PALVEX_API PrcMeshEdge* FindOrCreateEdge(PrcEdgeLink* list, PrcMeshVertex* p, PrcMeshVertex* q);
PALVEX_API std::int32_t HasEdgeWithIndices(PrcEdgeLink* list, PrcMeshVertex* const pair[2], bool& out);
PALVEX_API std::int32_t ThirdVertexOfTriangle(const PrcMesh& mesh, const PrcMeshEdge& e, std::uint32_t t,
                                              PrcMeshVertex*& out);
PALVEX_API std::int32_t OppositeVertexAndFace(const PrcMesh& mesh, const PrcMeshEdge& e, std::uint32_t t,
                                              std::uint32_t& face, PrcMeshVertex*& out);

// Neighbours of triangle t = (A, B, D) entered across AB, ordered by the side
// of D against the reference normal.
struct PrcTriangleNeighbours {
    std::uint32_t triangle[2] = {kPrcNone, kPrcNone};
    PrcMeshVertex* vertex[2] = {nullptr, nullptr};
    PrcMeshEdge* edge[2] = {nullptr, nullptr};
    std::uint32_t face[2] = {kPrcNone, kPrcNone};
};
PALVEX_API std::int32_t TriangleNeighbours(const PrcMesh& mesh, const RkgArray<PrcTessPt>& points,
                                           PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshVertex* d, std::uint32_t t,
                                           const PrcPt& normal, PrcTriangleNeighbours& out);
PALVEX_API std::int32_t ReplaceVertexInTriangles(PrcEdgeLink* list, RkgArray<std::uint32_t>& indices,
                                                 std::uint32_t oldIndex, std::uint32_t newIndex);
PALVEX_API std::int32_t MergeWingEdges(PrcMeshVertex* w, PrcMeshVertex* a, PrcMeshVertex* b, PrcMeshEdge*& kept,
                                       PrcCandidateList* candidates);
PALVEX_API std::int32_t RetargetVertexEdges(PrcMeshVertex* x, PrcMeshEdge* const skip[4], PrcMeshVertex* y,
                                            PrcCandidateList* candidates);

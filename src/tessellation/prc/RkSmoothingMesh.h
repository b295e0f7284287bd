#pragma once
// Triangle adjacency of a 3D tessellation for normals by crease angle: which
// triangles meet at each edge and vertex, so that the corners of triangles of
// one face meeting across flat enough edges share one area-weighted normal
// and every other corner keeps its triangle's flat normal.
//
// Lifetime: Build, ComputeEdgeAngles, ComputeNormals, then FindNormalIndex
// per corner, then DestroySmoothingMesh; each step relies on the one before.

#include <cstddef>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class Rk3DTessData;
class RkPointerQueue;
struct RkSmoothingEdge;

// One entry of a vertex's edge list; every edge is in the lists of both its
// vertices.
struct PALVEX_API RkSmoothingEdgeLink {
    RkSmoothingEdgeLink();

    // Null only in the first link of a vertex without edges.
    RkSmoothingEdge* edge = nullptr;
    RkSmoothingEdgeLink* next = nullptr;
    // Per slot of the edge: the normal number the slot's triangle uses at
    // this link's vertex; 0xFFFFFFFF while unassigned.
    RkgArray<std::uint32_t> normalIndices;
};

struct PALVEX_API RkSmoothingVertex {
    // Appends the edge of every link, in list order, up to the first link
    // without edge.
    void CollectEdges(RkgArray<RkSmoothingEdge*>& out) const;
    // 0 and the normal number of triangle t at the vertex whose list starts
    // at `first` (the last matching slot wins), or -1 with `normal` untouched
    // when no slot of the list holds t.
    static std::int32_t FindNormalIndex(const RkSmoothingEdgeLink* first, std::uint32_t t, std::uint32_t* normal);

    // Coordinate index: 3 x the vertex number.
    std::uint32_t index = 0;
    RkSmoothingEdgeLink firstLink;
};

// Slot s of an edge is (triangles[s], opposites[s], faces[s], normals[s]),
// in the order the triangles were added: two slots inside a manifold mesh,
// one on a boundary, more on a non-manifold edge.
struct PALVEX_API RkSmoothingEdge {
    RkSmoothingEdge(RkSmoothingVertex* lowerEnd, RkSmoothingVertex* higherEnd);

    // Appends the slot unless t is there already: 0, 1 for a repeat, -1 when
    // the lists have come apart (nothing added).
    std::int32_t AddTriangle(std::uint32_t t, RkSmoothingVertex* opposite, std::uint32_t face, const Point3& normal);
    // One angle recorded, below the crease (strictly), and the first two
    // triangles in one face.
    bool IsSmooth(double creaseAngle) const noexcept;

    RkSmoothingVertex* lower;
    RkSmoothingVertex* higher;
    RkgArray<std::uint32_t> triangles;
    RkgArray<RkSmoothingVertex*> opposites;
    RkgArray<std::uint32_t> faces;
    // Unit normal of each slot's triangle ((0,0,0) for a degenerate one).
    RkgArray<Point3> normals;
    // After ComputeEdgeAngles: the angle in radians between the normals of
    // slots 0 and 1; empty with fewer than two triangles or when either
    // normal is too short to have an angle.
    RkgArray<double> angles;
};

// A plain record made by Build with operator new; DestroySmoothingMesh
// deletes it.
struct PALVEX_API RkSmoothingMesh {
    RkSmoothingMesh() noexcept = default;
    RkSmoothingMesh(const RkSmoothingMesh&) = delete;
    RkSmoothingMesh& operator=(const RkSmoothingMesh&) = delete;
    ~RkSmoothingMesh();

    // Stores a new mesh in *mesh before any work, so the caller deletes it on
    // every outcome, then adds every triangle of every face in iterator order.
    // 0, or -1 when an edge cannot be had. A corner whose vertex number is
    // not below pointCount, or whose point lies outside the coordinates,
    // raises RkStrongAssertFailed.
    static std::int32_t Build(Rk3DTessData* tessellation, std::uint32_t pointCount, RkSmoothingMesh** mesh);
    // Records the angle of every edge of two triangles or more. Always 0.
    std::int32_t ComputeEdgeAngles();
    // Appends the normals of every vertex, vertex by vertex, to `normals`
    // (normal number = position in the array) and labels every slot of every
    // link with its normal number. creaseAngle in radians. 0, or -1.
    std::int32_t ComputeNormals(const double* creaseAngle, RkgArray<Point3>& normals);

    // Internal steps of Build and ComputeNormals.
    RkSmoothingEdge* FindOrCreateEdge(RkSmoothingVertex* a, RkSmoothingVertex* b, RkSmoothingVertex* opposite,
                                      std::uint32_t t, std::uint32_t face, const Point3& normal);
    // Work arrays shared by the vertices of one ComputeNormals.
    struct VertexScratch;
    std::int32_t ComputeVertexNormals(RkSmoothingVertex& vertex, double creaseAngle, RkgArray<Point3>& normals,
                                      VertexScratch& scratch);

    // Not owned.
    Rk3DTessData* tessellation = nullptr;
    // Entry i is vertex number i; sized once by Build.
    RkgArray<RkSmoothingVertex> vertices;
    // Owned, in creation order.
    RkgArray<RkSmoothingEdge*> edges;
    // Owned: every link beyond a vertex's first.
    RkgArray<RkSmoothingEdgeLink*> extraLinks;
    // Entries 3t, 3t + 1, 3t + 2: the edges (a, b), (a, c), (b, c) of
    // triangle t with corners a, b, c in iterator order. Not owned.
    RkgArray<RkSmoothingEdge*> triangleEdges;

private:
    // Edges and extra links live in large blocks: millions of small records
    // each from the allocator cost more than the work on them. The records
    // are destroyed one by one as before; only their storage is pooled.
    void* TakeRecord(std::size_t bytes);
    RkSmoothingEdgeLink* NewLink();
    bool LinkEdge(RkSmoothingVertex* vertex, RkSmoothingEdge* edge);

    RkgArray<unsigned char*> recordBlocks;
    std::size_t recordBlockUsed = 0;
};

// Deletes *mesh when not null and clears the pointer.
PALVEX_API void DestroySmoothingMesh(RkSmoothingMesh** mesh);

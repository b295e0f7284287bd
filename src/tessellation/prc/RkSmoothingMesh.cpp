/*
 * Turns the triangles of a tessellation into a graph of vertices and shared edges, and derives
 * smoothed normals from it. Build numbers the triangles across all faces and records three edges
 * for each; ComputeEdgeAngles then measures the bend at each edge, and ComputeNormals walks round
 * each vertex over the smooth edges. Angles have to come before normals, since an edge without an
 * angle never counts as smooth. The results are normal numbers kept in the vertex's links, which
 * FindNormalIndex reads back per triangle. Edges and extra links live in memory blocks owned by
 * the mesh.
 */
#include "tessellation/prc/RkSmoothingMesh.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/prc/FaceTessLayout.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkPointerQueue.h"
#include "tessellation/prc/RkTessDataIterator.h"

namespace {

// Marks a normal slot that no smooth group has claimed; the last pass of ComputeVertexNormals
// replaces each one left.
constexpr std::uint32_t kUnassigned = 0xFFFFFFFFu;
// Room for some 6000 edges or 16000 links per block.
constexpr std::size_t kRecordBlockBytes = std::size_t{1} << 20;

// The point at coordinate index `at`, widened to doubles; a point not wholly
// inside the coordinates raises.
Point3 PointAt(const RkgArray<float>& coordinates, std::uint32_t at) {
    // The sum is taken in 64 bits so that an index near the 32-bit limit cannot wrap round and
    // pass. With 9 coordinates, index 6 is the last one accepted.
    if (std::uint64_t{at} + 3 > coordinates.size) {
        RaiseStrongAssert();
    }
    const float* p = coordinates.data + at;
    return Point3(p[0], p[1], p[2]);
}

// Coordinate index 12 belongs to vertex 4; Build gives that vertex the index 12 in return.
RkSmoothingVertex* VertexOf(RkgArray<RkSmoothingVertex>& vertices, std::uint32_t pointIndex) {
    return &vertices[static_cast<std::int32_t>(pointIndex / 3)];
}

}  // namespace

// Working storage shared by all vertices of one ComputeNormals run, so the arrays are not
// allocated anew for each vertex. Sizes are set back to 0 before use, and each walk pops the queue
// until it is empty.
struct RkSmoothingMesh::VertexScratch {
    RkgArray<RkSmoothingEdge*> edges;
    RkgArray<std::uint8_t> visited;
    RkgArray<std::uint32_t> group;
    RkPointerQueue queue;
};

// ---------------------------------------------------------------------------
// Links and vertices

RkSmoothingEdgeLink::RkSmoothingEdgeLink() { normalIndices.SetCapacity(2); }

// Adds to `out` without clearing it. A vertex that no triangle uses has an empty first link and
// adds nothing.
void RkSmoothingVertex::CollectEdges(RkgArray<RkSmoothingEdge*>& out) const {
    for (const RkSmoothingEdgeLink* link = &firstLink; link != nullptr && link->edge != nullptr; link = link->next) {
        out.Append(link->edge);
    }
}

// Slot s of a link's normal indices belongs to slot s of its edge's triangles, so finding the
// triangle finds the normal. The search runs on after a match and the last one wins; a triangle
// normally has two edges at a vertex and so matches twice.
std::int32_t RkSmoothingVertex::FindNormalIndex(const RkSmoothingEdgeLink* first, std::uint32_t t,
                                                std::uint32_t* normal) {
    bool found = false;
    std::uint32_t value = 0;
    for (const RkSmoothingEdgeLink* link = first; link != nullptr && link->edge != nullptr; link = link->next) {
        const RkgArray<std::uint32_t>& slots = link->edge->triangles;
        for (std::uint32_t s = 0; s < slots.size && s < link->normalIndices.size; ++s) {
            if (slots.data[s] == t) {
                value = link->normalIndices.data[s];
                found = true;
            }
        }
    }
    if (!found) {
        return -1;
    }
    // A null `normal` makes the call a plain test for whether the triangle is present.
    if (normal != nullptr) {
        *normal = value;
    }
    return 0;
}

// ---------------------------------------------------------------------------
// Edges

RkSmoothingEdge::RkSmoothingEdge(RkSmoothingVertex* lowerEnd, RkSmoothingVertex* higherEnd)
    : lower(lowerEnd), higher(higherEnd) {
    // Room for the usual case of two triangles meeting at an edge, with one angle between them.
    triangles.SetCapacity(2);
    opposites.SetCapacity(2);
    faces.SetCapacity(2);
    angles.SetCapacity(1);
}

// The four arrays run in parallel, one slot per triangle, and nothing is added if their lengths
// differ. A triangle with two equal corners reaches the same edge twice; the second time gives 1
// and leaves the edge as it was.
std::int32_t RkSmoothingEdge::AddTriangle(std::uint32_t t, RkSmoothingVertex* opposite, std::uint32_t face,
                                          const Point3& normal) {
    if (triangles.size != opposites.size || triangles.size != faces.size || triangles.size != normals.size) {
        return -1;
    }
    if (triangles.Find(t) >= 0) {
        return 1;
    }
    triangles.Append(t);
    opposites.Append(opposite);
    faces.Append(face);
    normals.Append(normal);
    return 0;
}

// Needs exactly one angle, strictly below the crease angle, and the first two triangles on the
// same face. With a crease angle of 0.5, an edge at 0.4 is smooth and one at 0.5 is not. Borders
// between faces therefore stay sharp however flat they are.
bool RkSmoothingEdge::IsSmooth(double creaseAngle) const noexcept {
    return angles.size == 1 && creaseAngle > angles.data[0] && faces.size >= 2 && faces.data[0] == faces.data[1];
}

// ---------------------------------------------------------------------------
// The mesh

RkSmoothingMesh::~RkSmoothingMesh() {
    // The records were constructed in place inside the blocks, so their destructors are called by
    // hand, and before the blocks go, or the arrays they hold would never be released.
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        edges.data[i]->~RkSmoothingEdge();
    }
    for (std::uint32_t i = 0; i < extraLinks.size; ++i) {
        extraLinks.data[i]->~RkSmoothingEdgeLink();
    }
    for (std::uint32_t i = 0; i < recordBlocks.size; ++i) {
        ::operator delete[](recordBlocks.data[i]);
    }
}

// Hands out the next piece of the current block and opens a new block when the rest is too short.
// Records are not given back singly. The size is rounded up to keep the following record aligned:
// with an alignment of 16, 40 bytes take 48. Null means that no block could be had.
void* RkSmoothingMesh::TakeRecord(std::size_t bytes) {
    constexpr std::size_t align = alignof(std::max_align_t);
    bytes = (bytes + align - 1) / align * align;
    if (recordBlocks.size == 0 || recordBlockUsed + bytes > kRecordBlockBytes) {
        unsigned char* block = static_cast<unsigned char*>(::operator new[](kRecordBlockBytes, std::nothrow));
        if (block == nullptr) {
            return nullptr;
        }
        recordBlocks.Append(block);
        recordBlockUsed = 0;
    }
    void* record = recordBlocks.data[recordBlocks.size - 1] + recordBlockUsed;
    recordBlockUsed += bytes;
    return record;
}

void DestroySmoothingMesh(RkSmoothingMesh** mesh) {
    if (mesh != nullptr && *mesh != nullptr) {
        delete *mesh;
        *mesh = nullptr;
    }
}

RkSmoothingEdgeLink* RkSmoothingMesh::NewLink() {
    void* storage = TakeRecord(sizeof(RkSmoothingEdgeLink));
    if (storage == nullptr) {
        return nullptr;
    }
    RkSmoothingEdgeLink* const link = new (storage) RkSmoothingEdgeLink;
    // Listed here for the destructor's sake; a vertex's first link is part of the vertex and is
    // not in this list.
    extraLinks.Append(link);
    return link;
}

// At the end of the vertex's list: into its first link while that has no
// edge, else into a new link after the last one.
bool RkSmoothingMesh::LinkEdge(RkSmoothingVertex* vertex, RkSmoothingEdge* edge) {
    RkSmoothingEdgeLink* last = &vertex->firstLink;
    if (last->edge == nullptr && last->next == nullptr) {
        last->edge = edge;
        return true;
    }
    while (last->next != nullptr) {
        last = last->next;
    }
    RkSmoothingEdgeLink* link = NewLink();
    if (link == nullptr) {
        return false;
    }
    link->edge = edge;
    last->next = link;
    return true;
}

// The ends are ordered by index, so two triangles that run along an edge in opposite directions
// find the same record. Searching the list of `a` is enough because a new edge is linked at both
// ends. Null means that memory ran out.
RkSmoothingEdge* RkSmoothingMesh::FindOrCreateEdge(RkSmoothingVertex* a, RkSmoothingVertex* b,
                                                   RkSmoothingVertex* opposite, std::uint32_t t, std::uint32_t face,
                                                   const Point3& normal) {
    RkSmoothingVertex* const lowerEnd = a->index < b->index ? a : b;
    RkSmoothingVertex* const higherEnd = lowerEnd == a ? b : a;
    for (RkSmoothingEdgeLink* link = &a->firstLink; link != nullptr; link = link->next) {
        RkSmoothingEdge* const edge = link->edge;
        if (edge != nullptr && edge->lower == lowerEnd && edge->higher == higherEnd) {
            edge->AddTriangle(t, opposite, face, normal);
            return edge;
        }
    }
    void* storage = TakeRecord(sizeof(RkSmoothingEdge));
    if (storage == nullptr) {
        return nullptr;
    }
    RkSmoothingEdge* const edge = new (storage) RkSmoothingEdge(lowerEnd, higherEnd);
    // Registered before linking, so the destructor reaches the edge even if a link cannot be made.
    edges.Append(edge);
    edge->AddTriangle(t, opposite, face, normal);
    if (!LinkEdge(a, edge) || !LinkEdge(b, edge)) {
        return nullptr;
    }
    return edge;
}

// `*mesh` is set before the later checks, so after most failures the caller still holds a partly
// built mesh to pass to DestroySmoothingMesh. The tessellation is kept by pointer and read again
// for the normals, so it has to outlive the mesh and keep its coordinates.
std::int32_t RkSmoothingMesh::Build(Rk3DTessData* tessellation, std::uint32_t pointCount, RkSmoothingMesh** mesh) {
    if (mesh == nullptr) {
        return -1;
    }
    RkSmoothingMesh* const built = new RkSmoothingMesh;
    *mesh = built;
    built->tessellation = tessellation;
    if (tessellation == nullptr) {
        return -1;
    }
    // The iterator trusts its face: a run past the end of the indices would
    // be read beyond the array.
    std::uint64_t triangles = 0;
    for (std::uint32_t f = 0; f < tessellation->faceRecords.size; ++f) {
        const RkFaceTessData& face = tessellation->faceRecords.data[f];
        const palvex::detail::FaceTessTotals totals = palvex::detail::CountFaceTessLayout(face);
        if (totals.triangles != 0 &&
            std::uint64_t{face.startTriangulated} + totals.entries > tessellation->triangulatedIndices.size) {
            return -1;
        }
        triangles += totals.triangles;
    }
    // Three edges per triangle, known in advance: no regrowth of a large array.
    if (3 * triangles <= 0xFFFFFFFFu) {
        built->triangleEdges.Reserve(static_cast<std::uint32_t>(3 * triangles));
    }
    {
        RkgArray<RkSmoothingVertex> sized(pointCount);
        // Sized in place: a copy would copy the links' arrays for nothing.
        std::swap(built->vertices.data, sized.data);
        std::swap(built->vertices.size, sized.size);
        std::swap(built->vertices.capacity, sized.capacity);
    }
    for (std::uint32_t i = 0; i < pointCount; ++i) {
        // The index is a position in the coordinates, not the vertex number, so PointAt can take
        // it directly.
        built->vertices.data[i].index = 3 * i;
    }
    const RkgArray<float>& coordinates = tessellation->Coordinates();
    // Runs on from face to face without a restart, which makes it the key into triangleEdges.
    std::uint32_t t = 0;
    for (std::uint32_t f = 0; f < tessellation->faceRecords.size; ++f) {
        if (palvex::detail::CountFaceTessLayout(tessellation->faceRecords.data[f]).triangles == 0) {
            continue;
        }
        RkTessDataIteratorTriangleNormal iterator(tessellation->faceRecords.data[f], *tessellation, 0xFFFF, 0);
        // Entries 0, 2 and 4 are the coordinate indices of the corners; the other three are not
        // used here.
        std::uint32_t corner[6];
        while (iterator.GetNext(corner) == 0) {
            const Point3 pa = PointAt(coordinates, corner[0]);
            Point3 normal = Vector3Cross(Vector3Difference(PointAt(coordinates, corner[2]), pa),
                                         Vector3Difference(PointAt(coordinates, corner[4]), pa));
            Vector3Normalize(normal);
            RkSmoothingVertex* const va = VertexOf(built->vertices, corner[0]);
            RkSmoothingVertex* const vb = VertexOf(built->vertices, corner[2]);
            RkSmoothingVertex* const vc = VertexOf(built->vertices, corner[4]);
            const struct {
                RkSmoothingVertex* from;
                RkSmoothingVertex* to;
                RkSmoothingVertex* opposite;
            } sides[3] = {{va, vb, vc}, {va, vc, vb}, {vb, vc, va}};
            for (const auto& side : sides) {
                RkSmoothingEdge* const edge = built->FindOrCreateEdge(side.from, side.to, side.opposite, t, f, normal);
                if (edge == nullptr) {
                    return -1;
                }
                // Three entries per triangle, also when an edge is shared: those of triangle 5 are
                // at 15, 16 and 17. ComputeVertexNormals relies on this spacing.
                built->triangleEdges.Append(edge);
            }
            ++t;
        }
    }
    return 0;
}

// To be run once, after Build: a second run would append a second angle to each measured edge, and
// IsSmooth accepts exactly one. Only the first two triangles of an edge count, and a border edge
// with a single triangle gets no angle.
std::int32_t RkSmoothingMesh::ComputeEdgeAngles() {
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        RkSmoothingEdge& edge = *edges.data[i];
        double angle = 0.0;
        // An angle that cannot be had (a degenerate triangle) is left out,
        // which keeps the edge from being smooth.
        if (edge.normals.size >= 2 && Vector3Angle(edge.normals.data[0], edge.normals.data[1], angle) == 0) {
            edge.angles.Append(angle);
        }
    }
    return 0;
}

// Appends to `normals`, so the numbers stored in the links count from what the array already held.
// After a failure the normals added so far remain.
std::int32_t RkSmoothingMesh::ComputeNormals(const double* creaseAngle, RkgArray<Point3>& normals) {
    if (creaseAngle == nullptr) {
        return -1;
    }
    // A fifth more than one normal per vertex, for vertices on creases that need several: 1000
    // vertices and an empty array reserve 1200. The sum is in 64 bits so that the check sees an
    // overflow.
    const std::uint64_t reserve = std::uint64_t{normals.size} + vertices.size + vertices.size / 5;
    if (reserve > 0xFFFFFFFFu) {
        RaiseStrongAssert();
    }
    normals.SetCapacity(static_cast<std::uint32_t>(reserve));
    VertexScratch scratch;
    for (std::uint32_t v = 0; v < vertices.size; ++v) {
        if (ComputeVertexNormals(vertices.data[v], *creaseAngle, normals, scratch) != 0) {
            return -1;
        }
    }
    return 0;
}

// Splits the triangles round the vertex into groups joined by smooth edges and gives each group
// one normal, weighted by area. Triangles in no group keep their own flat normal. The numbers go
// into the vertex's links, slot for slot with the triangles of each edge.
std::int32_t RkSmoothingMesh::ComputeVertexNormals(RkSmoothingVertex& vertex, double creaseAngle,
                                                   RkgArray<Point3>& normals, VertexScratch& scratch) {
    for (RkSmoothingEdgeLink* link = &vertex.firstLink; link != nullptr && link->edge != nullptr; link = link->next) {
        // Clearing the slots lets the normals be computed again, for instance with another crease
        // angle, without old numbers showing through.
        link->normalIndices.size = 0;
        for (std::uint32_t s = 0; s < link->edge->triangles.size; ++s) {
            link->normalIndices.Append(kUnassigned);
        }
    }
    RkgArray<RkSmoothingEdge*>& around = scratch.edges;
    around.size = 0;
    vertex.CollectEdges(around);
    RkgArray<std::uint8_t>& visited = scratch.visited;
    visited.size = 0;
    for (std::uint32_t i = 0; i < around.size; ++i) {
        visited.Append(0);
    }
    const RkgArray<float>& coordinates = tessellation->Coordinates();
    RkgArray<std::uint32_t>& group = scratch.group;
    for (std::uint32_t i = 0; i < around.size; ++i) {
        if (visited.data[i] != 0) {
            continue;
        }
        visited.data[i] = 1;
        group.size = 0;
        scratch.queue.Push(around.data[i]);
        void* popped = nullptr;
        while (scratch.queue.Pop(popped) == 0) {
            RkSmoothingEdge* const edge = static_cast<RkSmoothingEdge*>(popped);
            // A starting edge that is not smooth drops out here, leaving the group empty and
            // adding no normal.
            if (!edge->IsSmooth(creaseAngle)) {
                continue;
            }
            // Both slots exist, as a smooth edge has at least two faces and the arrays grow
            // together.
            group.Append(edge->triangles.data[0]);
            group.Append(edge->triangles.data[1]);
            for (std::uint32_t k = 0; k < edge->triangles.size; ++k) {
                const std::uint64_t first = 3 * std::uint64_t{edge->triangles.data[k]};
                if (first + 3 > triangleEdges.size) {
                    RaiseStrongAssert();
                }
                RkSmoothingEdge* other = nullptr;
                for (std::uint32_t j = 0; j < 3; ++j) {
                    RkSmoothingEdge* const candidate = triangleEdges.data[first + j];
                    // Looks for the triangle's other edge at this vertex. For triangle abc seen
                    // from a, arriving over ab leads to ac; bc does not touch a and is passed
                    // over.
                    if (candidate != edge && (candidate->lower == &vertex || candidate->higher == &vertex)) {
                        other = candidate;
                        break;
                    }
                }
                // The walk ends at creases and face borders, which is what separates one group
                // from the next.
                if (other == nullptr || !other->IsSmooth(creaseAngle)) {
                    continue;
                }
                for (std::uint32_t m = 0; m < around.size; ++m) {
                    if (around.data[m] == other && visited.data[m] == 0) {
                        // Marked when queued rather than when popped, so an edge reached from both
                        // sides enters the queue once.
                        visited.data[m] = 1;
                        scratch.queue.Push(other);
                        break;
                    }
                }
            }
        }
        if (group.size == 0) {
            continue;
        }
        // Neighbouring smooth edges share a triangle: edges with 4, 7 and 7, 9 give 4, 7, 7, 9,
        // reduced to 4, 7, 9. Without this, triangle 7 would weigh double, and the binary search
        // below needs the order.
        std::sort(group.data, group.data + group.size);
        group.size = static_cast<std::uint32_t>(std::unique(group.data, group.data + group.size) - group.data);

        Point3 sum(0.0, 0.0, 0.0);
        for (std::uint32_t g = 0; g < group.size; ++g) {
            const std::uint32_t triangle = group.data[g];
            const std::uint64_t at = 3 * std::uint64_t{triangle};
            if (at >= triangleEdges.size) {
                RaiseStrongAssert();
            }
            // Any of the triangle's edges would serve: its two ends and the opposite vertex in the
            // same slot are the three corners.
            const RkSmoothingEdge& first = *triangleEdges.data[at];
            const std::int32_t slot = first.triangles.Find(triangle);
            if (slot < 0) {
                return -1;
            }
            const Point3 low = PointAt(coordinates, first.lower->index);
            const Point3 across =
                Vector3Cross(Vector3Difference(PointAt(coordinates, first.higher->index), low),
                             Vector3Difference(PointAt(coordinates, first.opposites.data[slot]->index), low));
            // The length of the cross product is twice the area, and the common factor vanishes
            // when the sum is normalized: areas 3 and 1 weigh 6 and 2. Only the length is used,
            // because the direction depends on which end is lower; the stored normal supplies the
            // direction.
            const double weight = std::sqrt(Vector3Dot(across, across));
            Vector3AddInPlace(sum, Vector3Scale(first.normals.data[slot], weight));
        }
        Vector3Normalize(sum);
        const std::uint32_t number = normals.Append(sum);
        for (RkSmoothingEdgeLink* link = &vertex.firstLink; link != nullptr && link->edge != nullptr;
             link = link->next) {
            const RkgArray<std::uint32_t>& slots = link->edge->triangles;
            for (std::uint32_t s = 0; s < slots.size && s < link->normalIndices.size; ++s) {
                // Edges that are not smooth are filled too, on the group's side only. With group
                // 4, 7, 9, a crease between triangles 9 and 12 gets the number in the slot of 9,
                // and the slot of 12 is left for another group or the last pass.
                if (std::binary_search(group.data, group.data + group.size, slots.data[s])) {
                    link->normalIndices.data[s] = number;
                }
            }
        }
    }
    // Each slot still open gets an entry of its own, so a triangle outside the groups adds its
    // flat normal once for each of its edges at this vertex, under different numbers.
    for (RkSmoothingEdgeLink* link = &vertex.firstLink; link != nullptr && link->edge != nullptr; link = link->next) {
        for (std::uint32_t s = 0; s < link->normalIndices.size; ++s) {
            if (link->normalIndices.data[s] == kUnassigned) {
                link->normalIndices.data[s] = normals.Append(link->edge->normals.data[s]);
            }
        }
    }
    return 0;
}

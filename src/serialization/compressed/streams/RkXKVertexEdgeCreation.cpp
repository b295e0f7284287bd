/*
 * Gives the edges and vertices reached from a coedge or face their XK objects and consecutive
 * numbers. Both face functions walk loops and coedges in stored order, skip edges that already
 * carry an attachment, and leave the rest to the coedge function, which numbers vertices before
 * the edge. The attachment doubles as the "already numbered" mark, so numbers depend on the order
 * of calls. XK faces must be attached before these functions run, since the iso tests read them.
 * The writer overloads run the same code on counts copied from the body writer and stored back
 * afterwards.
 */
#include "serialization/compressed/streams/RkXKVertexEdgeCreation.h"

#include "base/RkXKTypeIds.h"
#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

bool HasXKAttachment(const RkgObjectWithAdditionalData* item) { return GetXKAttachment(item) != nullptr; }

// The type is tested before the cast because the attachment slot can hold another class; such a
// face counts as having no XK face.
RkXKFace* XKFaceOf(const RkFace* face) {
    auto* attached = static_cast<RkgCountedObjectWithType*>(GetXKAttachment(face));
    return attached != nullptr && attached->IsOfType(kRkXKFaceType) ? static_cast<RkXKFace*>(attached) : nullptr;
}

// A vertex met again keeps its first number and owner, and neither it nor a null vertex uses up a
// number.
void NumberVertex(RkXKNumbering& numbering, RkVertex* vertex, RkCoEdge* owner) {
    if (vertex == nullptr || HasXKAttachment(vertex)) {
        return;
    }
    const RkgCountedPtr<RkXKVertex> xk(new RkXKVertex(numbering.vertexCount));
    xk->SetOwner(owner);
    SetXKAttachment(vertex, xk.GetPointer());
    ++numbering.vertexCount;
}

// Whether another coedge of the edge lies, by the map, on a face coded as
// an iso face.
bool SharedWithIsoFace(const RkCoEdge& coedge, const RkMapPtrToPtr& coedgeFaces) {
    // The neighbours may form a ring or a chain ending in null; the walk stops at either, and the
    // coedge itself is not tested.
    for (const RkCoEdge* other = coedge.GetNeighbour(); other != nullptr && other != &coedge;
         other = other->GetNeighbour()) {
        std::uintptr_t face = 0;
        // A neighbour the map doesn't know, or maps to 0, says nothing about its face, so the
        // search goes on with the next one.
        if (!coedgeFaces.Lookup(reinterpret_cast<std::uintptr_t>(other), face) || face == 0) {
            continue;
        }
        const RkXKFace* xk = XKFaceOf(reinterpret_cast<const RkFace*>(face));
        if (xk != nullptr && xk->IsIsoFace()) {
            return true;
        }
    }
    return false;
}

// Runs a creation on the writer's counts; they advance also when the
// creation raises.
template <class Create>
std::int32_t OnWriterCounts(RkXKBrepDataWriter& writer, Create create) {
    // The destructor stores the counts, so numbers already given to attached objects are not
    // handed out again after a raise. The writer's own fields stay at their old values while the
    // creation runs.
    struct Sync {
        RkXKBrepDataWriter& writer;
        RkXKNumbering numbering;
        ~Sync() {
            writer.xkEdgeCount = numbering.edgeCount;
            writer.xkVertexCount = numbering.vertexCount;
        }
    } sync{writer, {writer.xkEdgeCount, writer.xkVertexCount}};
    return create(sync.numbering);
}

}  // namespace

std::int32_t CreateXKEdgeAndVertices(RkXKNumbering& numbering, const RkgCountedPtr<RkCoEdge>* coedge,
                                     std::uint8_t kind) {
    if (coedge == nullptr || coedge->IsNull() || (*coedge)->Edge().IsNull()) {
        RaiseStrongAssert();
    }
    RkCoEdge* owner = coedge->GetPointer();
    RkEdge& edge = *owner->Edge();
    // The vertex the coedge starts at comes first.
    const bool along = owner->GetOrientationWithLoop() == 1;
    // With vertexCount 4 and a coedge running against its loop, the end vertex gets 4 and the
    // start vertex 5. On a closed edge the second call finds the attachment and the count stops at
    // 5.
    NumberVertex(numbering, (along ? edge.StartVertex() : edge.EndVertex()).GetPointer(), owner);
    NumberVertex(numbering, (along ? edge.EndVertex() : edge.StartVertex()).GetPointer(), owner);
    const RkgCountedPtr<RkXKEdge> xk(new RkXKEdge(kind, numbering.edgeCount));
    xk->SetOwner(owner);
    SetXKAttachment(&edge, xk.GetPointer());
    ++numbering.edgeCount;
    return 0;
}

std::int32_t CreateXKEdgesOfIsoFace(RkXKNumbering& numbering, const RkgCountedPtr<RkFace>* face,
                                    const RkMapPtrToPtr&) {
    const RkXKFace* xk = face != nullptr ? XKFaceOf(face->GetPointer()) : nullptr;
    if (xk == nullptr) {
        return 0;
    }
    // The first two sides of an iso face are coded curves; an iso B-spline
    // face codes none of its sides that way.
    const std::uint32_t codedSides = xk->IsOfType(kRkXKIsoBSplineSurfaceType) ? 0 : 2;
    const auto& loops = (*face)->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        if (loops.data[l].IsNull()) {
            continue;
        }
        const auto& coedges = loops.data[l]->CoEdges();
        for (std::uint32_t p = 0; p < coedges.size; ++p) {
            const RkgCountedPtr<RkCoEdge>& coedge = coedges.data[p];
            // A missing coedge or edge raises in the creation.
            if (!coedge.IsNull() && HasXKAttachment(coedge->Edge().GetPointer())) {
                continue;
            }
            // The position p counts skipped coedges too and restarts in each loop. With four
            // coedges the kinds are 0, 0, 1, 1, and if the first is already numbered the others
            // still get 0, 1, 1.
            CreateXKEdgeAndVertices(numbering, &coedge, p < codedSides ? 0 : 1);
        }
    }
    return 0;
}

std::int32_t CreateXKEdgesOfOrdinaryFace(RkXKNumbering& numbering, const RkgCountedPtr<RkFace>* face,
                                         const RkMapPtrToPtr& coedgeFaces) {
    if (face == nullptr || face->IsNull()) {
        return 0;
    }
    const auto& loops = (*face)->Loops();
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        if (loops.data[l].IsNull()) {
            continue;
        }
        const auto& coedges = loops.data[l]->CoEdges();
        for (std::uint32_t p = 0; p < coedges.size; ++p) {
            const RkgCountedPtr<RkCoEdge>& coedge = coedges.data[p];
            // An edge shared with an iso face is left without a number here, because its kind
            // depends on its position in that face's loop. The attachment test comes first and
            // spares the neighbour walk.
            if (!coedge.IsNull() &&
                (HasXKAttachment(coedge->Edge().GetPointer()) || SharedWithIsoFace(*coedge, coedgeFaces))) {
                continue;
            }
            CreateXKEdgeAndVertices(numbering, &coedge, 0);
        }
    }
    return 0;
}

std::int32_t CreateXKEdgeAndVertices(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkCoEdge>* coedge,
                                     std::uint8_t kind) {
    return OnWriterCounts(writer, [&](RkXKNumbering& n) { return CreateXKEdgeAndVertices(n, coedge, kind); });
}

std::int32_t CreateXKEdgesOfIsoFace(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkFace>* face,
                                    const RkMapPtrToPtr& coedgeFaces) {
    return OnWriterCounts(writer, [&](RkXKNumbering& n) { return CreateXKEdgesOfIsoFace(n, face, coedgeFaces); });
}

std::int32_t CreateXKEdgesOfOrdinaryFace(RkXKBrepDataWriter& writer, const RkgCountedPtr<RkFace>* face,
                                         const RkMapPtrToPtr& coedgeFaces) {
    return OnWriterCounts(writer,
                          [&](RkXKNumbering& n) { return CreateXKEdgesOfOrdinaryFace(n, face, coedgeFaces); });
}

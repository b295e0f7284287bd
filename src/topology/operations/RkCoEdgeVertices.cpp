// The coedge side of vertex building: finding the vertex of a corner by
// walking around it through the loops and the neighbour rings, and the
// coedges' neighbours within one shell.

#include "base/util/RkMapPtrToPtr.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkCoEdge.h"
#include "topology/RkCoEdgeRing.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"

namespace {

constexpr std::uint8_t kStartSide = 1;
constexpr std::uint8_t kEndSide = 0;
constexpr std::uint32_t kCornerTableSize = 17;

std::uintptr_t Key(const void* item) { return reinterpret_cast<std::uintptr_t>(item); }

// A step around the corner at the start (fromStart) or end side of the edge
// of `at`.
std::int32_t StepAround(RkMapPtrToPtr& visited, const RkCoEdge& at, bool fromStart, RkCoEdge*& next,
                        std::uint8_t& side, RkVertex*& found) {
    found = nullptr;
    next = nullptr;
    const RkCoEdge* const across = fromStart ? at.GetLoopNeighbourAtEdgeStart() : at.GetLoopNeighbourAtEdgeEnd();
    if (across == nullptr) {
        return 0;
    }
    const std::uint8_t oc = at.GetOrientationWithLoop();
    const std::uint8_t oa = across->GetOrientationWithLoop();
    if (oc == 2 || oa == 2) {
        return -1;
    }
    // The corner is at this end of the neighbour's edge.
    const bool atEndOfAcross = (oa == oc) == fromStart;
    const RkgCountedPtr<RkVertex> corner = atEndOfAcross ? across->EndVertex() : across->StartVertex();
    if (!corner.IsNull()) {
        found = corner.GetPointer();
        return 0;
    }
    RkCoEdge* const crossed = across->GetNeighbour();
    if (crossed == nullptr) {
        return 0;
    }
    side = atEndOfAcross ? kEndSide : kStartSide;
    std::uintptr_t recorded = 0;
    if (visited.Lookup(Key(crossed), recorded)) {
        return recorded == side ? 0 : -1;
    }
    visited[Key(crossed)] = side;
    next = crossed;
    return 0;
}

// The corner vertex at one side of the coedge's edge, walking from each ring
// member in turn.
RkVertex* FindCornerVertex(const RkCoEdge& coedge, std::uint8_t startSide) {
    const RkgCountedPtr<RkVertex> own = startSide == kStartSide ? coedge.StartVertex() : coedge.EndVertex();
    if (!own.IsNull()) {
        return own.GetPointer();
    }
    // A corner holds a few coedges: a small table, made at the first entry,
    // spares each walk the zeroing of the default one (the walk only looks
    // keys up).
    RkMapPtrToPtr visited;
    visited.InitHashTable(kCornerTableSize, false);
    const RkCoEdge* member = &coedge;
    do {
        const RkCoEdge* at = member;
        std::uint8_t side = startSide;
        while (at != nullptr) {
            RkCoEdge* next = nullptr;
            RkVertex* found = nullptr;
            const std::int32_t status = side == kStartSide
                                            ? RkCoEdge::StepAroundStartVertex(visited, *at, next, side, found)
                                            : RkCoEdge::StepAroundEndVertex(visited, *at, next, side, found);
            if (status != 0) {
                return nullptr;
            }
            if (found != nullptr) {
                return found;
            }
            at = next;
        }
        member = member->GetNeighbour();
    } while (member != nullptr && member != &coedge);
    return nullptr;
}

// Appends the point to the vertex when its kind keeps points; a unique
// vertex takes none.
void AppendPoint(const RkgCountedPtr<RkVertex>& vertex, const Point3& point) {
    if (!vertex.IsNull() && vertex->IsOfType(kRkMultipleVertexType)) {
        static_cast<RkMultipleVertex&>(*vertex).ModifiablePoints().Append(point);
    }
}

// The vertex found around the corner, or a new multiple vertex.
RkgCountedPtr<RkVertex> CornerVertexOrNew(RkVertex* found) {
    return RkgCountedPtr<RkVertex>(found != nullptr ? found : new RkMultipleVertex);
}

}  // namespace

std::int32_t RkCoEdge::GetNeighboursInShell(RkShell& shell, const RkMapPtrToPtr* faceIndices,
                                            std::uint8_t stopAtFirst, RkgArray<RkgCountedPtr<RkCoEdge>>& out,
                                            RkgArray<RkgCountedPtr<RkFace>>* faces) const {
    out.Clear();
    std::int32_t status = 0;
    palvex::detail::ForEachRingMember(*this, [&](RkCoEdge& member) {
        RkFace* face = nullptr;
        if (faceIndices != nullptr) {
            std::uintptr_t index = 0;
            if (!faceIndices->Lookup(Key(&member), index)) {
                return true;
            }
            face = shell.Faces()[static_cast<std::int32_t>(index)].GetPointer();
        } else {
            RkTopoItem* found = nullptr;
            const std::int32_t searched = shell.FindTopoItem(kRkFaceType, &member, found, nullptr);
            if (searched != 0) {
                status = searched;
            }
            if (found == nullptr) {
                return true;
            }
            face = static_cast<RkFace*>(found);
        }
        out.Append(RkgCountedPtr<RkCoEdge>(&member));
        if (faces != nullptr) {
            faces->Append(RkgCountedPtr<RkFace>(face));
        }
        return stopAtFirst == 0;
    });
    return status;
}

RkCoEdge* RkCoEdge::GetLoopNeighbourAtEdgeStart() const {
    switch (orientationWithLoop) {
        case 1:
            return GetPreviousInLoop();
        case 0:
            return GetNextInLoop();
        default:
            return nullptr;
    }
}

RkCoEdge* RkCoEdge::GetLoopNeighbourAtEdgeEnd() const {
    switch (orientationWithLoop) {
        case 1:
            return GetNextInLoop();
        case 0:
            return GetPreviousInLoop();
        default:
            return nullptr;
    }
}

std::int32_t RkCoEdge::StepAroundStartVertex(RkMapPtrToPtr& visited, const RkCoEdge& at, RkCoEdge*& next,
                                             std::uint8_t& side, RkVertex*& found) {
    return StepAround(visited, at, true, next, side, found);
}

std::int32_t RkCoEdge::StepAroundEndVertex(RkMapPtrToPtr& visited, const RkCoEdge& at, RkCoEdge*& next,
                                           std::uint8_t& side, RkVertex*& found) {
    return StepAround(visited, at, false, next, side, found);
}

RkVertex* RkCoEdge::FindStartVertex() const { return FindCornerVertex(*this, kStartSide); }

RkVertex* RkCoEdge::FindEndVertex() const { return FindCornerVertex(*this, kEndSide); }

std::int32_t RkCoEdge::AddStartPoint(const Point3& point) {
    RkEdge& own = palvex::detail::NonNull(edge.GetPointer());
    if (own.StartVertex().IsNull()) {
        own.SetStartVertex(CornerVertexOrNew(FindStartVertex()));
    }
    AppendPoint(own.StartVertex(), point);
    return 0;
}

std::int32_t RkCoEdge::AddEndPoint(const Point3& point) {
    RkEdge& own = palvex::detail::NonNull(edge.GetPointer());
    if (own.EndVertex().IsNull()) {
        own.SetEndVertex(CornerVertexOrNew(FindEndVertex()));
    }
    AppendPoint(own.EndVertex(), point);
    return 0;
}

/*
 * Ties a coedge to its edge, its loop and the other coedges of that edge, and derives its sense
 * from geometry. Ring members are linked one way by raw pointers, and a walk ends when it is back
 * at its starting coedge or meets null. AddNeighbour and SetEdge spread one edge along the ring,
 * and the vertices, tolerance and 3D curve are read through that edge. SetOrientationFromSurface
 * maps both UV ends onto the surface and compares them with the edge's 3D ends, so the UV curve,
 * its orientation and the edge must be set first.
 */
#include "topology/RkCoEdge.h"

#include <cmath>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "topology/RkLoop.h"

RkCoEdge::RkCoEdge(std::uint8_t orientation, RkCoEdge* neighbourCoEdge, RkgCurve* curve, std::uint8_t orientationOfUV,
                   const RkgCountedPtr<RkEdge>& newEdge)
    : orientationWithLoop(orientation), orientationUV(orientationOfUV), edge(newEdge) {
    SetCurveUV(curve);
    // The initialiser list has already stored the edge here: a coedge built with an edge hands it
    // to the neighbour, one built without takes the neighbour's.
    AddNeighbour(neighbourCoEdge);
    // A null edge must not reach SetEdge, which would overwrite the edge just taken from the
    // neighbour.
    if (!newEdge.IsNull()) {
        (void)SetEdge(newEdge);
    }
}

RkCoEdge::~RkCoEdge() {
    // Ring links hold no reference, so the coedge has to leave first or its predecessor would go
    // on pointing at a destroyed object.
    if (neighbour != nullptr) {
        (void)ClearNeighbours();
    }
    edge.Release();
    curveUV.Release();
}

RKG_DEFINE_KIND(RkCoEdge, kRkCoEdgeType)

std::uint32_t RkCoEdge::GetPRCType() const { return 147; }

std::uint8_t RkCoEdge::SetCurveUVAndOrientation(RkgCurve* curve, std::uint8_t orientation) {
    SetCurveUV(curve);
    orientationUV = orientation;
    return orientation;
}

std::int32_t RkCoEdge::SetEdge(const RkgCountedPtr<RkEdge>& newEdge) {
    edge = newEdge;
    // The walk comes after the edge is stored here, so a conflict leaves the members before it
    // changed. In a ring A, B, C where only C holds another edge, A.SetEdge(e) gives e to A and B
    // and answers -1.
    for (RkCoEdge* member = neighbour; member != nullptr && member != this; member = member->neighbour) {
        if (!member->edge.IsNull()) {
            return member->edge.GetPointer() == newEdge.GetPointer() ? 0 : -1;
        }
        member->edge = newEdge;
    }
    return 0;
}

std::int32_t RkCoEdge::ClearEdge() {
    edge.Release();
    // A member without edge ends the walk, and edges beyond it stay: in a ring A, B, C with B
    // empty, A.ClearEdge() leaves C's edge in place.
    for (RkCoEdge* member = neighbour; member != nullptr && member != this && !member->edge.IsNull();
         member = member->neighbour) {
        member->edge.Release();
    }
    return 0;
}

// This is the edge's start whatever the coedge's sense: with orientation 0 the coedge itself
// begins at EndVertex.
RkgCountedPtr<RkVertex> RkCoEdge::StartVertex() const {
    return edge.IsNull() ? RkgCountedPtr<RkVertex>() : edge->StartVertex();
}

RkgCountedPtr<RkVertex> RkCoEdge::EndVertex() const {
    return edge.IsNull() ? RkgCountedPtr<RkVertex>() : edge->EndVertex();
}

void RkCoEdge::SetStartVertex(const RkgCountedPtr<RkVertex>& vertex) {
    if (!edge.IsNull()) {
        edge->SetStartVertex(vertex);
    }
}

void RkCoEdge::SetEndVertex(const RkgCountedPtr<RkVertex>& vertex) {
    if (!edge.IsNull()) {
        edge->SetEndVertex(vertex);
    }
}

RkgCountedPtr<RkgCurve> RkCoEdge::Curve3d() const { return edge.IsNull() ? RkgCountedPtr<RkgCurve>() : edge->Curve(); }

double RkCoEdge::GetTolerance() const noexcept { return edge.IsNull() ? 0.0 : edge->GetTolerance(); }

namespace {

// The coedge after (or before) `coedge` in its loop, wrapping around; null
// without loop or when the loop does not list it.
RkCoEdge* StepInLoop(const RkCoEdge& coedge, bool forward) {
    const RkLoop* const loop = coedge.GetLoop();
    if (loop == nullptr) {
        return nullptr;
    }
    const RkLoop::CoEdgeList& list = loop->CoEdges();
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].GetPointer() == &coedge) {
            // Wraps at both ends: in a list of 3, index 2 steps forward to 0 and index 0 steps
            // back to 2. In a list of one the coedge is its own next and previous.
            const std::uint32_t next = forward ? (i + 1 < list.size ? i + 1 : 0) : (i > 0 ? i - 1 : list.size - 1);
            return list.data[next].GetPointer();
        }
    }
    return nullptr;
}

}  // namespace

RkCoEdge* RkCoEdge::GetNextInLoop() const { return StepInLoop(*this, true); }

RkCoEdge* RkCoEdge::GetPreviousInLoop() const { return StepInLoop(*this, false); }

void RkCoEdge::AddNeighbour(RkCoEdge* other) {
    if (other == nullptr || other == this) {
        return;
    }
    bool linked = false;
    // Membership is tested first because splicing a ring into itself would split it into separate
    // cycles.
    for (RkCoEdge* member = neighbour; member != nullptr && member != this; member = member->neighbour) {
        if (member == other) {
            linked = true;
            break;
        }
    }
    if (!linked) {
        RkCoEdge* last = other;
        while (last->neighbour != nullptr && last->neighbour != other) {
            last = last->neighbour;
        }
        // The last member of the other ring takes over what followed this coedge. With rings A, B
        // and C, D, A.AddNeighbour(C) gives A, C, D, B and back to A; a coedge in no ring closes
        // the cycle on itself.
        last->neighbour = neighbour != nullptr ? neighbour : this;
        neighbour = other;
    }
    if (edge.GetPointer() == other->edge.GetPointer()) {
        return;
    }
    // Also reached for coedges that were already linked. An edge held here wins over a different
    // one on the other coedge.
    if (edge.IsNull()) {
        edge = other->edge;
    } else {
        (void)other->SetEdge(edge);
    }
}

std::int32_t RkCoEdge::ClearNeighbours() {
    if (neighbour == nullptr) {
        return 0;
    }
    // In a ring of two both links become null, so that the one left behind counts as being in no
    // ring instead of pointing at itself.
    if (neighbour->neighbour == this) {
        neighbour->neighbour = nullptr;
        neighbour = nullptr;
        return 0;
    }
    // The predecessor can only be found by going round. Taking A out of A, B, C stops at C, which
    // is then linked to B.
    RkCoEdge* previous = neighbour;
    while (previous->neighbour != nullptr && previous->neighbour != this) {
        previous = previous->neighbour;
    }
    if (previous->neighbour == nullptr) {
        return -1;
    }
    previous->neighbour = neighbour;
    neighbour = nullptr;
    return 0;
}

std::int32_t RkCoEdge::GetNeighbours(RkgArray<RkgCountedPtr<RkCoEdge>>& out) const {
    out.Clear();
    for (RkCoEdge* member = neighbour; member != nullptr && member != this; member = member->neighbour) {
        out.AppendUnique(RkgCountedPtr<RkCoEdge>(member));
    }
    return 0;
}

std::int32_t RkCoEdge::EvaluateEnd(bool start, Point2& out) const {
    if (curveUV.IsNull()) {
        return 200;
    }
    if (orientationUV == 2) {
        return -1;
    }
    Point3 point;
    const palvex::detail::BrepServiceAccess& services = palvex::detail::BrepServices();
    // The service answers a 3D point, of which x and y are the (u, v).
    const std::int32_t status = start ? services.startPoint(*curveUV, orientationUV, point, nullptr)
                                      : services.endPoint(*curveUV, orientationUV, point, nullptr);
    if (status == 0) {
        out = Point2(point.x, point.y);
    }
    return status;
}

std::int32_t RkCoEdge::EvaluateStartPoint(Point2& out) const { return EvaluateEnd(true, out); }

std::int32_t RkCoEdge::EvaluateEndPoint(Point2& out) const { return EvaluateEnd(false, out); }

std::int32_t RkCoEdge::EvaluateStartPointOnSurface(const RkgSurface& surface, Point3& out) const {
    Point2 uv;
    const std::int32_t status = EvaluateStartPoint(uv);
    return status != 0 ? status : surface.EvaluatePoint(uv, out);
}

std::int32_t RkCoEdge::EvaluateEndPointOnSurface(const RkgSurface& surface, Point3& out) const {
    Point2 uv;
    const std::int32_t status = EvaluateEndPoint(uv);
    return status != 0 ? status : surface.EvaluatePoint(uv, out);
}

std::int32_t RkCoEdge::GetEndPoints3d(Point3& start, Point3& end) const {
    if (edge.IsNull() || edge->Curve().IsNull()) {
        return 200;
    }
    Interval range;
    edge->GetInterval(range);
    const palvex::detail::BrepServiceAccess& services = palvex::detail::BrepServices();
    // Sense 1 is passed whatever the coedge's own orientation, so the two points follow the edge,
    // as ComputeOrientationWithEdge needs.
    const std::int32_t status = services.startPoint(*edge->Curve(), 1, start, &range);
    if (status != 0) {
        return status;
    }
    return services.endPoint(*edge->Curve(), 1, end, &range);
}

std::int32_t RkCoEdge::SetOrientationFromSurface(const RkgSurface& surface) {
    // Set to unknown before any test, so that an early return cannot leave an earlier sense
    // standing.
    orientationWithLoop = 2;
    if (curveUV.IsNull()) {
        return -1;
    }
    if (palvex::detail::NonNull(edge.GetPointer()).Curve().IsNull()) {
        return -1;
    }
    Point3 p0, p1;
    std::int32_t status = EvaluateStartPointOnSurface(surface, p0);
    if (status != 0) {
        return status;
    }
    status = EvaluateEndPointOnSurface(surface, p1);
    if (status != 0) {
        return status;
    }
    orientationWithLoop = ComputeOrientationWithEdge(p0, p1);
    return orientationWithLoop == 2 ? -1 : 0;
}

std::uint8_t RkCoEdge::ComputeOrientationWithEdge(const Point3& p0, const Point3& p1) const {
    Point3 e0, e1;
    if (GetEndPoints3d(e0, e1) != 0) {
        return 2;
    }
    const double d00 = Point3SquaredDistance(p0, e0), d01 = Point3SquaredDistance(p0, e1);
    const double d10 = Point3SquaredDistance(p1, e0), d11 = Point3SquaredDistance(p1, e1);
    // The end whose distances to the two edge ends differ more decides.
    const bool firstDecides = std::fabs(d00 - d01) > std::fabs(d10 - d11);
    // Take edge ends at 0 and 10 on a line, p0 at 1 and p1 at 9: both differences are 80, so p1
    // decides, d11 = 1 is not above d10 = 81, k and j are both 1 and the answer is 1. When the
    // edge ends coincide all differences are 0 and the answer is 1 too.
    const bool nearStart = firstDecides ? d01 > d00 : d11 > d10;
    const std::uint32_t k = firstDecides ? 0 : 1;
    const std::uint32_t j = nearStart ? 0 : 1;
    return k == j ? 1 : 0;
}

std::int32_t RkCoEdge::FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out) {
    out = nullptr;
    switch (kind) {
        case kRkVertexType:
        case kRkEdgeType:
            return edge.IsNull() ? 0 : edge->FindItem(kind, item, out);
        case kRkCoEdgeType:
        case kRkLoopType: {
            RkTopoItem* const answer = kind == kRkCoEdgeType ? static_cast<RkTopoItem*>(this)
                                                              : static_cast<RkTopoItem*>(loop);
            if (item == this) {
                out = answer;
                return 0;
            }
            if (edge.IsNull()) {
                return 0;
            }
            RkTopoItem* found = nullptr;
            // The edge search serves only as a membership test: what it finds is dropped, and this
            // coedge or its loop is answered.
            const std::int32_t status = edge->FindItem(kRkEdgeType, item, found);
            if (found != nullptr) {
                out = answer;
            }
            return status;
        }
        default:
            return 20;
    }
}

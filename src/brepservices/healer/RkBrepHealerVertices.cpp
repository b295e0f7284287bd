// Vertices, coedge rings and UV-curve intervals rebuilt after a reader or a
// repair changed the topology.

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "brepservices/healer/RkHealerSteps.h"
#include "base/RkTypeIds.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::ServesOthers;

}  // namespace

// Clears both end vertices on the edges reached through the face loops, so that a later build
// starts from edges without ends. The statuses are 0 when done and -1 when the context also serves
// other bodies, in which case nothing has been touched yet.
std::int32_t RkBrepHealer::ReleaseVertices(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    RkgArray<RkFace*> faces;
    (void)static_cast<const RkBrepData&>(data).GetFaces(faces, nullptr);
    const RkgCountedPtr<RkVertex> none;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace::LoopList& loops = faces.data[f]->Loops();
        for (std::uint32_t l = 0; l < loops.size; ++l) {
            const RkLoop* const loop = loops.data[l].GetPointer();
            // A singular loop is its vertex.
            if (loop == nullptr || loop->IsSingular()) {
                continue;
            }
            for (std::uint32_t c = 0; c < loop->CoEdges().size; ++c) {
                RkCoEdge* const coedge = loop->CoEdges().data[c].GetPointer();
                // The ends are set through the coedge, so one that has no edge is passed over. An
                // edge used by two coedges is cleared twice, which changes nothing the second
                // time.
                if (coedge != nullptr && coedge->Edge()) {
                    coedge->SetStartVertex(none);
                    coedge->SetEndVertex(none);
                }
            }
        }
    }
    return 0;
}

// Order matters here: the old ends are released first, then BuildVertices makes new ones, and only
// then can multiple vertices be replaced. The first step that returns a nonzero status ends the
// run with that status, so after a failed build the edges stay released.
std::int32_t RkBrepHealer::RebuildVertices(RkBrepData& data, std::uint8_t unique) {
    if (ServesOthers(data)) {
        return -1;
    }
    if (const std::int32_t status = ReleaseVertices(data); status != 0) {
        return status;
    }
    if (const std::int32_t status = data.BuildVertices(); status != 0) {
        return status;
    }
    return unique != 0 ? RemoveMultipleVertices(data) : 0;
}

// Swaps each multiple vertex at an edge end for one RkUniqueVertex at the same point. The map from
// old vertex to replacement keeps edges joined: two edges that shared a multiple vertex share its
// replacement too.
std::int32_t RkBrepHealer::RemoveMultipleVertices(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    (void)data.GetEdges(edges);
    // The tolerance of a replacement is fixed where its vertex is first met.
    std::unordered_map<const RkVertex*, RkgCountedPtr<RkVertex>> replacements;
    const auto replaced = [&](const RkgCountedPtr<RkVertex>& vertex, double edgeTolerance) {
        const auto found = replacements.find(vertex.GetPointer());
        if (found != replacements.end()) {
            return found->second;
        }
        // The larger of the vertex's and the edge's tolerance is taken: a vertex of 0.01 first met
        // on an edge of 0.05 becomes 0.05, and a later edge of 0.2 gets that same vertex, still at
        // 0.05.
        Point3 point;
        const RkgCountedPtr<RkVertex> made(
            new RkUniqueVertex(vertex->Point(point), std::max(vertex->Tolerance(), edgeTolerance)));
        replacements.emplace(vertex.GetPointer(), made);
        return made;
    };
    for (std::uint32_t e = 0; e < edges.size; ++e) {
        RkEdge* const edge = edges.data[e].GetPointer();
        if (edge == nullptr) {
            continue;
        }
        // The counted copy holds the old vertex while the edge lets go of it; its address is the
        // key of the map.
        const RkgCountedPtr<RkVertex> start = edge->StartVertex();
        if (start && start->IsOfType(kRkMultipleVertexType)) {
            edge->SetStartVertex(replaced(start, edge->GetTolerance()));
        }
        // On a closed edge that starts and ends at one multiple vertex, this lookup finds the
        // replacement made for the start, so the edge stays closed.
        const RkgCountedPtr<RkVertex> end = edge->EndVertex();
        if (end && end->IsOfType(kRkMultipleVertexType)) {
            edge->SetEndVertex(replaced(end, edge->GetTolerance()));
        }
    }
    return 0;
}

// Links the coedges that lie on the same edge. The first one met on an edge stands for it, and the
// later ones are added to its ring: for c1, c2 and c3 on one edge, c2 and c3 are both added to c1.
// An edge with a single coedge gets no link.
std::int32_t RkBrepHealer::ConnectAllCoEdges(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    (void)data.GetCoEdges(coedges);
    std::unordered_map<const RkEdge*, RkCoEdge*> firstOnEdge;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        if (coedge == nullptr || !coedge->Edge()) {
            continue;
        }
        // emplace leaves an existing entry alone and returns it, so a false second value means the
        // edge was met before and the entry holds its first coedge.
        const auto [at, first] = firstOnEdge.emplace(coedge->Edge().GetPointer(), coedge);
        if (!first) {
            // A coedge already in the ring leaves it as it is.
            at->second->AddNeighbour(coedge);
        }
    }
    return 0;
}

// Gives the UV curves of each coedge ring one common interval. The edge's own interval comes
// first, then its 3D curve's, then that of the first UV curve in the ring. This relies on the
// neighbour links, which ConnectAllCoEdges sets.
std::int32_t RkBrepHealer::UpdateUVCurveIntervals(RkBrepData& data) {
    if (ServesOthers(data)) {
        return -1;
    }
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    (void)data.GetCoEdges(coedges);
    std::unordered_set<const RkCoEdge*> handled;
    std::vector<RkCoEdge*> ring;
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        RkCoEdge* const coedge = coedges.data[i].GetPointer();
        if (coedge == nullptr || handled.count(coedge) != 0) {
            continue;
        }
        ring.clear();
        // Along the neighbour links until they end or come back; a ring that
        // leads into itself elsewhere stops at its first repeat.
        for (RkCoEdge* member = coedge; member != nullptr && handled.insert(member).second;
             member = member->GetNeighbour()) {
            ring.push_back(member);
        }
        // The edge of the coedge that opened the ring decides for all its members. Without an edge
        // the ring is left unchanged, though its members already count as handled.
        const RkEdge* const edge = coedge->Edge().GetPointer();
        if (edge == nullptr) {
            continue;
        }
        Interval range;
        edge->GetInterval(range);
        // A minimum above the maximum means that the edge gave no usable interval. If the edge has
        // no curve and no member has a UV curve, the range stays inverted, but then the loop below
        // finds nothing to set.
        if (range.min > range.max) {
            if (!edge->Curve()) {
                const auto withUV = std::find_if(ring.begin(), ring.end(),
                                                 [](const RkCoEdge* member) { return member->CurveUV(); });
                if (withUV != ring.end()) {
                    range = (*withUV)->CurveUV()->GetInterval();
                }
            } else {
                range = edge->Curve()->GetInterval();
            }
        }
        for (RkCoEdge* const member : ring) {
            if (member->CurveUV()) {
                (void)member->CurveUV()->SetInterval(range);
            }
        }
    }
    return 0;
}

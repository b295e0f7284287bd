// Sharing edges, curves and vertices while poly B-rep data becomes topology
// or wire curves: members of RkPolyBrepDataConversionParameter, defined on
// this floor because they build topology, and the conversion vertex map.

#include <cstdint>
#include <utility>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "meshgeometry/PolyBrepConversionVertices.h"
#include "tessellation/polybrep/PolyBrepEntityBoxes.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

// Head of a chain of scopes linked through their previous members, null when no scope is alive. It
// is a plain global without locking, so scopes have to nest on one thread.
palvex::detail::ConversionVertexScope* gCurrentVertices = nullptr;

// Called only once coordinates are needed: a side whose curve or coedge is already registered
// returns or links without looking at the pool, so a null pool raises only for a new side.
const RkPoolOfPoints& PoolOf(const RkPoolOfPoints* pool) {
    if (pool == nullptr) {
        RaiseStrongAssert();
    }
    return *pool;
}

}  // namespace

// ---------------------------------------------------------------------------
// The conversion vertex map

namespace palvex::detail {

ConversionVertexScope::ConversionVertexScope() : previous(gCurrentVertices) { gCurrentVertices = this; }

ConversionVertexScope::~ConversionVertexScope() {
    // Scopes must end in the reverse order of their creation for this to restore the right one.
    // The map is emptied before the references drop, so it never lists a released vertex.
    gCurrentVertices = previous;
    map.RemoveAll();
    held.Clear();
}

ConversionVertexScope* ConversionVertexScope::Current() noexcept { return gCurrentVertices; }

// The result is borrowed. A caller that needs the vertex beyond the scope takes its own reference,
// as ConversionVertexAt does.
RkUniqueVertex* ConversionVertexScope::Find(std::uint32_t offset) const {
    std::uintptr_t value = 0;
    if (!map.Lookup(offset, value)) {
        return nullptr;
    }
    return reinterpret_cast<RkUniqueVertex*>(value);
}

void ConversionVertexScope::Add(std::uint32_t offset, RkUniqueVertex* vertex) {
    // The first vertex stored for an offset stays. Null is refused because Find uses null to say
    // that the offset is absent.
    if (vertex == nullptr || Find(offset) != nullptr) {
        return;
    }
    // The map stores bare addresses as integers and owns nothing; this reference is what keeps the
    // vertex alive.
    held.Append(RkgCountedPtr<RkUniqueVertex>(vertex));
    map[offset] = reinterpret_cast<std::uintptr_t>(vertex);
}

}  // namespace palvex::detail

RkUniqueVertex* FindConversionVertex(std::uint32_t offset) {
    const palvex::detail::ConversionVertexScope* scope = gCurrentVertices;
    if (scope == nullptr) {
        return nullptr;
    }
    RkUniqueVertex* vertex = scope->Find(offset);
    if (vertex == nullptr || !vertex->IsOfType(kRkTopoItemType)) {
        return nullptr;
    }
    return vertex;
}

// ---------------------------------------------------------------------------
// Edge ids, coedges and curves

std::uint32_t RkPolyBrepDataConversionParameter::GetEdgeId(std::uint32_t a, std::uint32_t b) {
    // Offsets advance by three per point, so the division gives point numbers. Offsets 9 and 3
    // become points 3 and 1, ordered to lo = 1 and hi = 3; the call with 3 and 9 ends at the same
    // pair.
    std::uint32_t lo = a / 3;
    std::uint32_t hi = b / 3;
    if (hi < lo) {
        std::swap(lo, hi);
    }
    // Testing hi covers lo too, since lo <= hi. The rows come from AddPoints, which must have run
    // for all points before their edges are asked for.
    if (hi >= EdgeTable.size) {
        RaiseStrongAssert();
    }
    // A pair is listed only in the row of its lower point, so the scan covers just that point's
    // higher-numbered partners.
    RkgArray<PolyBrepEdgePair>& pairs = EdgeTable.data[lo];
    for (std::uint32_t i = 0; i < pairs.size; ++i) {
        if (pairs.data[i].otherPoint == hi) {
            return pairs.data[i].edgeId;
        }
    }
    const std::uint32_t id = NextEdgeId++;
    pairs.Append(PolyBrepEdgePair{hi, id});
    return id;
}

RkCoEdge* RkPolyBrepDataConversionParameter::GetEdgeCoEdge(std::uint32_t id) const {
    std::uintptr_t value = 0;
    return EdgeToCoEdge.Lookup(id, value) ? reinterpret_cast<RkCoEdge*>(value) : nullptr;
}

// Replaces an earlier entry for the id. No reference is taken, so a coedge about to be discarded
// has to leave the map through ReleaseCoEdge first.
void RkPolyBrepDataConversionParameter::SetEdgeCoEdge(std::uint32_t id, RkCoEdge* coedge) {
    EdgeToCoEdge[id] = reinterpret_cast<std::uintptr_t>(coedge);
}

RkgCurve* RkPolyBrepDataConversionParameter::GetEdgeCurve(std::uint32_t id) const {
    std::uintptr_t value = 0;
    return EdgeToCurve.Lookup(id, value) ? reinterpret_cast<RkgCurve*>(value) : nullptr;
}

// The curve is stored as a bare address; for AddEdgeSegment it is the caller's curves array that
// keeps it alive.
void RkPolyBrepDataConversionParameter::SetEdgeCurve(std::uint32_t id, RkgCurve* curve) {
    EdgeToCurve[id] = reinterpret_cast<std::uintptr_t>(curve);
}

// Adds empty rows behind the existing ones: calls with 4 and then 3 leave seven rows, for points 0
// to 6.
void RkPolyBrepDataConversionParameter::AddPoints(std::int32_t n) {
    if (n < 1) {
        return;
    }
    for (std::int32_t i = 0; i < n; ++i) {
        EdgeTable.Append(RkgArray<PolyBrepEdgePair>());
    }
}

std::int32_t RkPolyBrepDataConversionParameter::AddEdgeSegment(const RkPoolOfPoints* pool,
                                                               RkgArray<RkgCountedPtr<RkgCurve>>& curves,
                                                               std::uint32_t a, std::uint32_t b) {
    const std::uint32_t id = GetEdgeId(a, b);
    // A side met again, in either direction, has the same id and adds no second curve.
    if (GetEdgeCurve(id) != nullptr) {
        return 0;
    }
    const RkPoolOfPoints& points = PoolOf(pool);
    const std::uint32_t low = a < b ? a : b;
    const std::uint32_t high = a < b ? b : a;
    RkgCountedPtr<RkgCurve> curve;
    if (MakeLineSegment(palvex::detail::ReadPoolPoint(points, low), palvex::detail::ReadPoolPoint(points, high), 3,
                        curve) != 0 ||
        !curve) {
        // A side without a segment is skipped and still reported as 0. Its id stays without a
        // curve, so a later call for the same side tries again.
        return 0;
    }
    SetEdgeCurve(id, curve.GetPointer());
    curves.Append(curve);
    return 0;
}

namespace {

// The conversion's vertex for the offset, made at the pool point when the
// map has none. Outside a conversion each call makes its own vertex.
RkgCountedPtr<RkVertex> ConversionVertexAt(const RkPoolOfPoints& pool, std::uint32_t offset) {
    // Sharing goes by offset, not by position: two offsets with equal coordinates get separate
    // vertices.
    if (RkUniqueVertex* found = FindConversionVertex(offset)) {
        return RkgCountedPtr<RkVertex>(found);
    }
    RkgCountedPtr<RkUniqueVertex> made(new RkUniqueVertex(palvex::detail::ReadPoolPoint(pool, offset), 0.0));
    if (palvex::detail::ConversionVertexScope* scope = palvex::detail::ConversionVertexScope::Current()) {
        scope->Add(offset, made.GetPointer());
    }
    return RkgCountedPtr<RkVertex>(made.GetPointer());
}

}  // namespace

std::int32_t RkPolyBrepDataConversionParameter::SetCoEdgeEdge(const RkPoolOfPoints* pool, RkCoEdge* coedge,
                                                              std::uint32_t start, std::uint32_t end) {
    if (start == end) {
        return -1;
    }
    if (coedge == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t id = GetEdgeId(start, end);
    if (RkCoEdge* existing = GetEdgeCoEdge(id)) {
        // The edge already has its curve, so only the neighbour link is made. Because the map
        // entry is then replaced below, a third coedge on the same edge is linked to the second,
        // not to the first.
        existing->AddNeighbour(coedge);
    } else {
        const RkPoolOfPoints& points = PoolOf(pool);
        const RkgCountedPtr<RkEdge> edge(new RkEdge);
        coedge->SetEdge(edge);
        // Curve and vertices always run from the lower to the higher offset, whichever way the
        // loop passes; the loop's own direction is recorded only in the orientation flag.
        const std::uint32_t low = start < end ? start : end;
        const std::uint32_t high = start < end ? end : start;
        RkgCountedPtr<RkgCurve> curve;
        if (MakeLineSegment(palvex::detail::ReadPoolPoint(points, low), palvex::detail::ReadPoolPoint(points, high),
                            3, curve) != 0 ||
            !curve) {
            return -1;
        }
        edge->SetCurve(curve.GetPointer());
        coedge->SetStartVertex(ConversionVertexAt(points, low));
        coedge->SetEndVertex(ConversionVertexAt(points, high));
    }
    SetEdgeCoEdge(id, coedge);
    // 1 when the loop runs along the curve, 0 when against it: start 3 and end 9 give 1, start 9
    // and end 3 give 0.
    coedge->SetOrientationWithLoop(static_cast<std::int32_t>(start) < static_cast<std::int32_t>(end) ? 1 : 0);
    return 0;
}

void RkPolyBrepDataConversionParameter::ReleaseCoEdge(const RkCoEdge* coedge) {
    if (coedge == nullptr) {
        RaiseStrongAssert();
    }
    RkgArray<std::uintptr_t> keys;
    RkgArray<std::uintptr_t> values;
    EdgeToCoEdge.GetKeys(keys);
    EdgeToCoEdge.GetValues(values);
    // The map is keyed by edge id, so the coedge is searched by value, with keys and values read
    // as parallel arrays. At most one entry goes; a coedge already replaced by a neighbour is not
    // found and nothing changes.
    for (std::uint32_t i = values.size; i-- > 0;) {
        if (values.data[i] == reinterpret_cast<std::uintptr_t>(coedge)) {
            EdgeToCoEdge.RemoveKey(keys.data[i]);
            return;
        }
    }
}

void RkPolyBrepDataConversionParameter::ReleaseLoop(const RkLoop& loop) {
    const RkLoop::CoEdgeList& coedges = loop.CoEdges();
    for (std::uint32_t i = 0; i < coedges.size; ++i) {
        ReleaseCoEdge(coedges.data[i].GetPointer());
    }
}

// Meant for a face that is being dropped while the conversion goes on: otherwise a later face
// sharing an edge would be linked to a coedge that no longer exists.
void RkPolyBrepDataConversionParameter::ReleaseFace(const RkFace& face) {
    const RkFace::LoopList& loops = face.Loops();
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (const RkLoop* loop = loops.data[i].GetPointer()) {
            ReleaseLoop(*loop);
        }
    }
}

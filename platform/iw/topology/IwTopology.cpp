/*
 * Implements ownership, navigation and tolerance handling for the topology objects. Destruction
 * runs downwards: a face destroys its loops, face-uses and surface, a loop its two loop-uses, a
 * loop-use its ring of edge-uses, and an edge-use its trim curve and start use. Edges and vertices
 * are reached through the uses but not destroyed by them. Upward queries go from edge-use to
 * loop-use, face-use and face, and give null where a link is absent. Two mated edge-uses share one
 * trim curve held by either of them, so reading and replacing it must consider both. Tolerances
 * raised by a trim curve pass to the edge and from there to its vertices.
 */
#include "iw/topology/IwTopology.h"

#include <cmath>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/solvers/IwBSplineCurveRunData.h"
#include "iw/topology/IwBrep.h"

namespace {
// Takes null, so destructors can pass optional members without testing them first.
template <class T>
void DestroyObject(T* object) {
    if (object != nullptr) object->Destroy(1);
}
}  // namespace

// ---------------------------------------------------------------------------
// Kinds

#define IW_TOPOLOGY_KIND(Class, Base)                                                     \
    std::uint32_t Class::GetTypeId() const { return kTypeId; }                            \
    bool Class::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || Base::IsKindOf(typeId); }

// Each class answers for its own id and then asks its base, so an edge is also of every kind
// IwAObject accepts. The second argument must name the class's real base, or that chain skips a
// level.
IW_TOPOLOGY_KIND(IwVertex, IwAObject)
IW_TOPOLOGY_KIND(IwVertexuse, IwObject)
IW_TOPOLOGY_KIND(IwEdge, IwAObject)
IW_TOPOLOGY_KIND(IwEdgeuse, IwObject)
IW_TOPOLOGY_KIND(IwLoopuse, IwObject)
IW_TOPOLOGY_KIND(IwLoop, IwAObject)
IW_TOPOLOGY_KIND(IwFaceuse, IwObject)
IW_TOPOLOGY_KIND(IwFace, IwAObject)
IW_TOPOLOGY_KIND(IwShell, IwAObject)
IW_TOPOLOGY_KIND(IwRegion, IwAObject)
IW_TOPOLOGY_KIND(IwCFace, IwAObject)
IW_TOPOLOGY_KIND(IwCEdge, IwAObject)
#undef IW_TOPOLOGY_KIND

// ---------------------------------------------------------------------------
// Vertices

IwVertex::IwVertex(IwBrep* brep, const IwVector3d& point, double tolerance) noexcept
    : brep(brep), point(point), tolerance(tolerance) {}

IwVertex::~IwVertex() = default;

// NaN, infinite and negative values are ignored without notice, and the old tolerance stays. With
// onlyIncrease a smaller value is ignored too.
void IwVertex::SetTolerance(double value, bool onlyIncrease) noexcept {
    if (!std::isfinite(value) || value < 0.0) return;
    if (!onlyIncrease || value > tolerance) tolerance = value;
}

IwVertexuse::~IwVertexuse() = default;

// ---------------------------------------------------------------------------
// Edges

IwEdge::~IwEdge() { DestroyObject(curve); }

// Takes ownership of the new curve and destroys the old one. The early return matters: setting the
// held curve again would otherwise destroy it and keep a dangling pointer. A new curve resets the
// edge's interval to its own; null leaves the interval as it was.
void IwEdge::SetCurve(IwCurve* newCurve) {
    if (newCurve == curve) return;
    DestroyObject(curve);
    curve = newCurve;
    if (curve != nullptr) {
        curve->SetOwner(this);
        interval = curve->GetInterval();
    }
}

// The caller must destroy the returned curve. Its owner link is cleared only if it still names
// this edge, so a link set elsewhere survives.
IwCurve* IwEdge::ReleaseCurve() noexcept {
    IwCurve* const held = curve;
    curve = nullptr;
    if (held != nullptr && held->GetOwner() == this) held->SetOwner(nullptr);
    return held;
}

void IwEdge::SetTolerance(double value, bool onlyIncrease) noexcept {
    if (!std::isfinite(value) || value < 0.0) return;
    if (!onlyIncrease || value > tolerance) tolerance = value;
    // The vertices get the edge's resulting tolerance, not the argument: an edge at 0.01 asked for
    // 0.005 with onlyIncrease stays at 0.01 and hands on 0.01.
    if (start != nullptr) start->SetTolerance(tolerance);
    if (end != nullptr) end->SetTolerance(tolerance);
}

// ---------------------------------------------------------------------------
// Edge-uses

IwEdgeuse::~IwEdgeuse() {
    DestroyObject(trimCurve);
    DestroyObject(startUse);
}

IwLoopuse* IwEdgeuse::GetLoopuse() const noexcept {
    // The owner pointer may be cast only after the kind is checked. For another kind of owner the
    // result is null, and GetFaceuse and GetFace then give null as well.
    return ownerKind == kOwnedByLoopuse ? static_cast<IwLoopuse*>(owner) : nullptr;
}

IwFaceuse* IwEdgeuse::GetFaceuse() const noexcept {
    IwLoopuse* const lu = GetLoopuse();
    return lu != nullptr ? lu->GetFaceuse() : nullptr;
}

IwFace* IwEdgeuse::GetFace() const noexcept {
    IwFaceuse* const fu = GetFaceuse();
    return fu != nullptr ? fu->GetFace() : nullptr;
}

// A non-null curve becomes this use's property. Null only detaches, so the caller must already
// hold the old pointer or use ReleaseTrimCurve, which returns it.
void IwEdgeuse::SetTrimCurve(IwCurve* curve, double deviation) {
    if (curve != trimCurve) {
        // Detaching hands the old curve to the caller; a replacement
        // destroys it.
        if (curve != nullptr) DestroyObject(trimCurve);
        trimCurve = curve;
    }
    // The pair keeps a single curve: GetTrimCurveOfPair would otherwise give each mate a different
    // one.
    if (curve != nullptr && mate != nullptr && mate->trimCurve != nullptr && mate->trimCurve != curve) {
        DestroyObject(mate->trimCurve);
        mate->trimCurve = nullptr;
    }
    // The edge must cover twice the deviation: 0.004 on an edge of 0.005 raises it to 0.008, while
    // 0.002 changes nothing.
    if (curve != nullptr && edge != nullptr && std::isfinite(deviation) && 2.0 * deviation > edge->GetTolerance())
        edge->SetTolerance(2.0 * deviation);
}

IwCurve* IwEdgeuse::ReleaseTrimCurve() noexcept {
    IwCurve* const held = trimCurve;
    trimCurve = nullptr;
    return held;
}

IwCurve* IwEdgeuse::GetTrimCurveOfPair() const noexcept {
    if (trimCurve != nullptr) return trimCurve;
    return mate != nullptr ? mate->trimCurve : nullptr;
}

IwVertex* IwEdgeuse::GetStartVertex() const noexcept {
    if (edge == nullptr) return nullptr;
    return orientation == IW_OT_SAME ? edge->GetStartVertex() : edge->GetEndVertex();
}

IwVertex* IwEdgeuse::GetEndVertex() const noexcept {
    if (edge == nullptr) return nullptr;
    return orientation == IW_OT_SAME ? edge->GetEndVertex() : edge->GetStartVertex();
}

// In UV mode the point's x and y carry u and v, and the range is the trim curve's, possibly the
// mate's; otherwise it is the edge's interval. No curve gives 1001, an empty range 1007.
std::uint32_t IwEdgeuse::EvaluateEndPoint(bool uvMode, bool atEnd, IwVector3d& point) const {
    const IwCurve* const curve = uvMode ? GetTrimCurveOfPair() : (edge != nullptr ? edge->GetCurve() : nullptr);
    if (curve == nullptr) return 1001;
    const IwExtent1d range = uvMode ? curve->GetInterval() : edge->GetInterval();
    if (range.IsEmpty()) return 1007;
    // The use runs along the edge for orientation 1, so its end is the
    // interval's upper end then.
    const bool upper = atEnd == (orientation == IW_OT_SAME);
    // For an opposite use over [0, 2], atEnd true picks 0 and atEnd false picks 2.
    return curve->EvaluatePoint(upper ? range.max : range.min, point);
}

// Moves the start pole of this use's trim curve onto the UV end of the previous use. A null
// previous use or a gap of exactly 0 is already closed and returns 1000. Only B-spline trim curves
// can be changed, others give 1001; the curve may be the mate's, which then changes for both uses.
std::uint32_t IwEdgeuse::CloseUVGap(IwEdgeuse* previousUse, const IwVector3d&, double gap, const IwExtent2d&,
                                    bool anisotropic) {
    if (previousUse == nullptr || gap == 0.0) return 1000;
    IwCurve* const own = GetTrimCurveOfPair();
    if (own == nullptr || !own->IsKindOf(IwTypeIds::BSplineCurve)) return 1001;
    IwVector3d target{};
    const std::uint32_t status = previousUse->EvaluateEndPoint(true, true, target);
    if (status != 1000) return status;
    auto& bspline = static_cast<IwBSplineCurve&>(*own);
    IwBSplineCurveDefinition definition;
    // The data of the part the curve runs over: a trimmed curve (a piece of
    // a split edge) keeps all of its data, whose end poles are not its ends.
    if (IwGetBSplineCurveRunData(bspline, definition) != 1000 || definition.poles.GetSize() == 0) return 1001;
    // The pole at this use's start: the first one along the edge's
    // direction, the last against it; a reversed parameter swaps them.
    const bool atCurveStart = (orientation == IW_OT_SAME) != own->IsParameterReversed();
    // With six poles, an opposite use of an unreversed curve takes index 5; if the curve is
    // reversed as well, the two cancel and index 0 is taken.
    const std::uint32_t index = atCurveStart ? 0 : definition.poles.GetSize() - 1;
    IwVector3d& pole = definition.poles[index];
    if (!anisotropic) {
        pole.x = target.x;
        pole.y = target.y;
    } else {
        // Only the coordinate of the less stretched direction moves: the
        // smaller partial carries the smaller 3D displacement per UV step.
        const IwSurface* surface = GetFace() != nullptr ? GetFace()->GetSurface() : nullptr;
        if (surface == nullptr) return 1001;
        IwTA<IwVector3d> d;
        const std::uint32_t evaluated = surface->Evaluate({pole.x, pole.y}, 1, 1, false, false, d);
        if (evaluated != 1000) return evaluated;
        // Layout (nu + 1) · (nv + 1): entry 1 is Dv, entry 2 Du.
        const bool moveU = d[2].Length() <= d[1].Length();
        // With a Du of length 2 and a Dv of length 5, u moves and v keeps its gap; equal lengths
        // move u.
        if (moveU)
            pole.x = target.x;
        else
            pole.y = target.y;
    }
    // Interval and reversal must be read before SetDefinition, which replaces both.
    const IwExtent1d before = own->GetInterval();
    const bool reversed = own->IsParameterReversed();
    const std::uint32_t set = bspline.SetDefinition(definition);
    if (set != 1000) return set;
    // SetDefinition returns to the own parametrisation: bring back the one
    // the edge reads.
    if (reversed) own->ReverseParameter();
    // Comes after the reversal, so that the final interval is the old one whatever the reversal
    // did to it.
    return own->ReparametrizeWithInterval(before);
}

// ---------------------------------------------------------------------------
// Loops and loop-uses

IwLoopuse::~IwLoopuse() {
    if (first != nullptr) {
        IwEdgeuse* use = first;
        do {
            // The successor is read first, because the use is gone after Destroy. The walk ends at
            // null too, so an unclosed chain is also freed.
            IwEdgeuse* const following = use->GetNext();
            use->Destroy(1);
            use = following;
        } while (use != nullptr && use != first);
    }
    DestroyObject(vertexuse);
}

// Appends in ring order without clearing the array; callers such as IwFaceuse::GetEdgeuses rely on
// this to gather several loops in one array.
void IwLoopuse::GetEdgeuses(IwTA<IwEdgeuse*>& uses) const {
    if (first == nullptr) return;
    const IwEdgeuse* use = first;
    do {
        uses.Add(const_cast<IwEdgeuse*>(use));
        use = use->GetNext();
    } while (use != nullptr && use != first);
}

IwLoop::~IwLoop() {
    DestroyObject(uses[0]);
    DestroyObject(uses[1]);
}

// ---------------------------------------------------------------------------
// Faces and face-uses

IwFaceuse::~IwFaceuse() = default;

void IwFaceuse::GetLoopuses(IwTA<IwLoopuse*>& out) const {
    // Each loop has one loop-use per side: index 0 serves the face-use of the same orientation,
    // index 1 the opposite one. The face must be set.
    const std::uint32_t which = orientation == IW_OT_SAME ? 0 : 1;
    const IwTA<IwLoop*>& loops = face->GetLoops();
    for (std::uint32_t i = 0; i < loops.GetSize(); ++i)
        if (IwLoopuse* const lu = loops[i]->GetLoopuse(which); lu != nullptr) out.Add(lu);
}

void IwFaceuse::GetEdgeuses(IwTA<IwEdgeuse*>& out) const {
    IwTA<IwLoopuse*> lus;
    GetLoopuses(lus);
    for (std::uint32_t i = 0; i < lus.GetSize(); ++i) lus[i]->GetEdgeuses(out);
}

IwFace::~IwFace() {
    // Loops go first and take their loop-uses, edge-uses and trim curves along, while the
    // face-uses and the surface still exist.
    for (std::uint32_t i = 0; i < loops.GetSize(); ++i) loops[i]->Destroy(1);
    DestroyObject(uses[0]);
    DestroyObject(uses[1]);
    DestroyObject(surface);
}

// Unlike IwEdge::SetCurve this does not destroy the old surface: it is returned with its owner
// link cleared, and the caller has to dispose of it. Null means there was none or that it is the
// same surface.
IwSurface* IwFace::SetSurface(IwSurface* newSurface) noexcept {
    IwSurface* const old = surface;
    if (old == newSurface) return nullptr;
    surface = newSurface;
    if (surface != nullptr) surface->SetOwner(this);
    if (old != nullptr && old->GetOwner() == this) old->SetOwner(nullptr);
    return old;
}

void IwFace::GetEdges(IwTA<IwEdge*>& out) const {
    for (std::uint32_t i = 0; i < loops.GetSize(); ++i) {
        IwTA<IwEdgeuse*> ring;
        if (IwLoopuse* const lu = loops[i]->GetLoopuse(0); lu != nullptr) lu->GetEdgeuses(ring);
        for (std::uint32_t k = 0; k < ring.GetSize(); ++k) {
            std::uint32_t at = 0;
            // A seam edge appears twice in the ring but is added once. Edges already in the array
            // on entry count as duplicates too.
            if (!out.FindElement(ring[k]->GetEdge(), at)) out.Add(ring[k]->GetEdge());
        }
    }
}

void IwFace::GetVertices(IwTA<IwVertex*>& out) const {
    auto add = [&out](IwVertex* v) {
        std::uint32_t at = 0;
        if (v != nullptr && !out.FindElement(v, at)) out.Add(v);
    };
    for (std::uint32_t i = 0; i < loops.GetSize(); ++i) {
        IwLoopuse* const lu = loops[i]->GetLoopuse(0);
        if (lu == nullptr) continue;
        if (lu->GetVertexuse() != nullptr) add(lu->GetVertexuse()->GetVertex());
        IwTA<IwEdgeuse*> ring;
        lu->GetEdgeuses(ring);
        // Start vertices are enough, because in a closed ring each use ends where the next one
        // starts. A loop of a single vertex has no ring and is covered by its vertex-use above.
        for (std::uint32_t k = 0; k < ring.GetSize(); ++k) add(ring[k]->GetStartVertex());
    }
}

// ---------------------------------------------------------------------------
// Shells, regions, composites

IwShell::~IwShell() {
    // Wire edge-uses are the shell's; its face-uses are their faces'.
    for (std::uint32_t i = 0; i < wireUses.GetSize(); ++i) wireUses[i]->Destroy(1);
}

IwRegion::~IwRegion() = default;
IwCFace::~IwCFace() = default;
IwCEdge::~IwCEdge() = default;

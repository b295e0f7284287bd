/*
 * Builds, edits, copies and transforms a boundary model in which one IwBrep owns the regions,
 * shells, faces, edges, vertices and composites, while faces, loops and edges are joined through
 * paired uses. Construction runs downwards: a shell needs a region, a face needs a shell, a loop
 * needs a face, and AddEdgeusePair then threads each new pair of edge-uses into two circular
 * lists, the ring of its loop-use and the radial ring round its edge. CloseLoop comes after the
 * last edge and supplies the corner vertices still unset. Removal and splitting work on the same
 * links, with Unlink detaching a use from its edge before its owner goes. Failure is reported as a
 * null pointer or a status number, with 1000 for success.
 */
#include "iw/topology/IwBrep.h"

#include <algorithm>
#include <cmath>

#include "iw/core/IwAttribute.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"

namespace {
// The construction methods allocate several objects and test them together, so on failure some of
// the pointers handed here are null and are passed over.
template <class T>
void DestroyObject(T* object) {
    if (object != nullptr) object->Destroy(1);
}

// An item that is not in the list is no error. RemoveFace relies on that when it tries every
// composite without asking first whether it lists the face. The const_cast serves the lookup
// alone; the item itself is not changed.
template <class T>
void RemoveFrom(IwTA<T*>& list, const T* item) {
    std::uint32_t at = 0;
    if (list.FindElement(const_cast<T*>(item), at)) list.RemoveAt(at);
}

// A null key and a key that was never stored both give null. Copying can therefore map optional
// links directly, but a link to an object that was not copied also comes out as null, with no
// error.
template <class T>
T* Mapped(const IwMapPtrToPtr& map, const T* key) {
    if (key == nullptr) return nullptr;
    void* value = nullptr;
    return map.Lookup(key, value) ? static_cast<T*>(value) : nullptr;
}
}  // namespace

std::uint32_t IwBrep::GetTypeId() const { return kTypeId; }
bool IwBrep::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwAObject::IsKindOf(typeId); }

// A new model is not quite empty: it starts with one void region whose last constructor argument
// is 1, where MakeRegion passes 0. If that region cannot be allocated the half-made model is
// destroyed, so a caller gets a model with its exterior or null.
IwBrep* IwBrep::Create(IwContext* context, double tolerance) {
    IwBrep* const brep = new (context) IwBrep(tolerance);
    if (brep == nullptr) return nullptr;
    IwRegion* const exterior = new (context) IwRegion(brep, true, 1);
    if (exterior == nullptr) {
        brep->Destroy(1);
        return nullptr;
    }
    brep->regions.Add(exterior);
    return brep;
}

// The seven lists of the model own their members. The shell list inside a region and the use lists
// inside a shell refer to objects that are destroyed through these lists or through their faces,
// so nothing is destroyed by way of them here.
IwBrep::~IwBrep() {
    // Faces first: their uses reach edges and shells.
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) faces[i]->Destroy(1);
    for (std::uint32_t i = 0; i < shells.GetSize(); ++i) shells[i]->Destroy(1);
    for (std::uint32_t i = 0; i < regions.GetSize(); ++i) regions[i]->Destroy(1);
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) edges[i]->Destroy(1);
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) vertices[i]->Destroy(1);
    for (std::uint32_t i = 0; i < cfaces.GetSize(); ++i) cfaces[i]->Destroy(1);
    for (std::uint32_t i = 0; i < cedges.GetSize(); ++i) cedges[i]->Destroy(1);
}

// NaN, infinite and negative values are ignored without notice; zero is accepted. A face is only
// ever raised: with a value of 0.01, a face at 0.05 keeps 0.05 and one at 0.001 goes to 0.01.
// Edges and vertices are handed the value whatever they hold.
void IwBrep::SetTolerance(double value) noexcept {
    if (!std::isfinite(value) || value < 0.0) return;
    tolerance = value;
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i)
        if (faces[i]->GetTolerance() < value) faces[i]->SetTolerance(value);
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) edges[i]->SetTolerance(value);
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) vertices[i]->SetTolerance(value);
}

// ---------------------------------------------------------------------------
// Construction

IwRegion* IwBrep::MakeRegion(bool isVoid) {
    // The 0 sets this region apart from the exterior one made by Create. Copying a model carries
    // that mark over, so it must be right from the start.
    IwRegion* const region = new (GetContext()) IwRegion(this, isVoid, 0);
    if (region != nullptr) regions.Add(region);
    return region;
}

// The shell is entered twice, in the model's list that owns it and in the region's list that
// refers to it. A region of another model is refused, since the two lists would then belong to
// different owners.
IwShell* IwBrep::MakeShell(IwRegion* region) {
    if (region == nullptr || region->GetBrep() != this) return nullptr;
    IwShell* const shell = new (GetContext()) IwShell(this, region);
    if (shell == nullptr) return nullptr;
    shells.Add(shell);
    region->shells.Add(shell);
    return shell;
}

// Points are not compared with existing vertices: two calls with the same point give two separate
// vertices. Sharing a corner means passing the same vertex pointer on to the edges.
IwVertex* IwBrep::MakeVertex(const IwVector3d& point, double vertexTolerance) {
    IwVertex* const vertex = new (GetContext()) IwVertex(this, point, vertexTolerance);
    if (vertex != nullptr) vertices.Add(vertex);
    return vertex;
}

// A face always gets two uses, uses[0] with the SAME orientation and uses[1] with the OPPOSITE
// one, and toShellA says which of them shellA holds. The mate goes to shellB, or to shellA as well
// when shellB is null, which is how an open sheet is stored.
IwFace* IwBrep::MakeFace(IwShell* shellA, IwShell* shellB, IwOrientation toShellA) {
    if (shellA == nullptr || shellA->GetBrep() != this || (shellB != nullptr && shellB->GetBrep() != this) ||
        (toShellA != IW_OT_SAME && toShellA != IW_OT_OPPOSITE))
        return nullptr;
    IwFace* const face = new (GetContext()) IwFace(this, tolerance);
    if (face == nullptr) return nullptr;
    IwFaceuse* const same = new (GetContext()) IwFaceuse(face, IW_OT_SAME);
    IwFaceuse* const opposite = new (GetContext()) IwFaceuse(face, IW_OT_OPPOSITE);
    // The uses are not attached to the face yet, so destroying the face would not reach them and
    // each must be destroyed on its own.
    if (same == nullptr || opposite == nullptr) {
        DestroyObject(same);
        DestroyObject(opposite);
        face->Destroy(1);
        return nullptr;
    }
    same->mate = opposite;
    opposite->mate = same;
    face->uses[0] = same;
    face->uses[1] = opposite;
    // With toShellA OPPOSITE and two shells, uses[1] goes into shellA and uses[0] into shellB. The
    // positions in face->uses do not depend on that choice.
    IwFaceuse* const inA = toShellA == IW_OT_SAME ? same : opposite;
    IwFaceuse* const inB = inA->mate;
    IwShell* const other = shellB != nullptr ? shellB : shellA;
    inA->shell = shellA;
    inB->shell = other;
    shellA->faceuses.Add(inA);
    other->faceuses.Add(inB);
    faces.Add(face);
    return face;
}

// A loop mirrors its face: loop use 0 belongs to face use 0 and loop use 1 to face use 1, so an
// index means the same side on both levels. The loop starts with no edges.
IwLoop* IwBrep::MakeLoop(IwFace* face) {
    if (face == nullptr || face->GetBrep() != this) return nullptr;
    IwLoop* const loop = new (GetContext()) IwLoop(face);
    if (loop == nullptr) return nullptr;
    IwLoopuse* const a = new (GetContext()) IwLoopuse(loop, face->uses[0]);
    IwLoopuse* const b = new (GetContext()) IwLoopuse(loop, face->uses[1]);
    if (a == nullptr || b == nullptr) {
        DestroyObject(a);
        DestroyObject(b);
        loop->Destroy(1);
        return nullptr;
    }
    a->mate = b;
    b->mate = a;
    loop->uses[0] = a;
    loop->uses[1] = b;
    // The loop joins the face last, when it is complete, so the failure path above has no list to
    // repair.
    face->loops.Add(loop);
    return loop;
}

// The loop consists of a single vertex and has no ring of edges. Both loop-uses get their own
// vertex-use on the same vertex, and AddEdgeusePair later refuses a loop of this kind.
IwLoop* IwBrep::MakeVertexLoop(IwFace* face, IwVertex* vertex) {
    if (vertex == nullptr || vertex->GetBrep() != this) return nullptr;
    IwLoop* const loop = MakeLoop(face);
    if (loop == nullptr) return nullptr;
    for (IwLoopuse* lu : loop->uses) {
        lu->vertexuse = new (GetContext()) IwVertexuse(vertex);
        if (lu->vertexuse == nullptr) {
            // MakeLoop has already listed the loop in the face, so it must leave that list before
            // it is destroyed or the face would keep a dangling pointer.
            RemoveFrom(face->loops, loop);
            loop->Destroy(1);
            return nullptr;
        }
    }
    return loop;
}

namespace {
// The vertex-use of a use follows its edge's vertices.
void SyncVertexuses(IwEdge* edge) {
    // The start vertex of a use is worked out from its edge and orientation, while the vertex-use
    // holds its own pointer. Code that changes the ends of an edge with uses has to run this
    // afterwards, or the vertex-uses keep naming the former vertex, which may be about to be
    // destroyed.
    const IwTA<IwEdgeuse*>& uses = edge->GetEdgeuses();
    for (std::uint32_t i = 0; i < uses.GetSize(); ++i)
        if (IwVertexuse* const vu = uses[i]->GetStartVertexuse(); vu != nullptr) vu->SetVertex(uses[i]->GetStartVertex());
}
}  // namespace

// Adds one edge to the end of a loop. With a null edge a new one is made between the given
// vertices, either of which may be null until CloseLoop fills it. With an existing edge, as when a
// second face meets the first along it, from and to are checked for ownership but otherwise
// unused.
IwEdge* IwBrep::AddEdgeusePair(IwLoop* loop, IwOrientation orientation, IwEdge* edge, IwVertex* from, IwVertex* to,
                               IwEdgeuse** inLoop) {
    if (loop == nullptr || loop->GetFace()->GetBrep() != this || loop->IsVertexLoop() ||
        (orientation != IW_OT_SAME && orientation != IW_OT_OPPOSITE))
        return nullptr;
    if (edge != nullptr && edge->GetBrep() != this) return nullptr;
    for (const IwVertex* v : {from, to})
        if (v != nullptr && v->GetBrep() != this) return nullptr;
    const bool isNew = edge == nullptr;
    if (isNew) {
        edge = new (GetContext()) IwEdge(this, tolerance);
        if (edge == nullptr) return nullptr;
        // The use in the loop runs from `from` to `to`.
        if (orientation == IW_OT_SAME)
            edge->SetVertices(from, to);
        else
            edge->SetVertices(to, from);
    }
    const IwOrientation other = orientation == IW_OT_SAME ? IW_OT_OPPOSITE : IW_OT_SAME;
    IwEdgeuse* const use = new (GetContext()) IwEdgeuse(edge, orientation);
    IwEdgeuse* const mate = new (GetContext()) IwEdgeuse(edge, other);
    IwVertexuse* const vu0 = new (GetContext()) IwVertexuse(nullptr);
    IwVertexuse* const vu1 = new (GetContext()) IwVertexuse(nullptr);
    // Nothing has been linked or listed up to this point, so a failed allocation can be undone by
    // destroying the pieces. An edge that came from the caller is left alone.
    if (use == nullptr || mate == nullptr || vu0 == nullptr || vu1 == nullptr) {
        DestroyObject(use);
        DestroyObject(mate);
        DestroyObject(vu0);
        DestroyObject(vu1);
        if (isNew) edge->Destroy(1);
        return nullptr;
    }
    if (isNew) edges.Add(edge);
    use->startUse = vu0;
    mate->startUse = vu1;
    use->mate = mate;
    mate->mate = use;
    // Use goes into the ring of side 0 and mate into the ring of side 1. Adding edges 1, 2, 3
    // gives the order 1, 2, 3 on side 0 and 3, 2, 1 on side 1, so each side is walked in its own
    // direction.
    IwLoopuse* const lu0 = loop->uses[0];
    IwLoopuse* const lu1 = loop->uses[1];
    use->ownerKind = mate->ownerKind = IwEdgeuse::kOwnedByLoopuse;
    use->owner = lu0;
    mate->owner = lu1;
    // The use ends lu0's ring; the mate, running the other way round the
    // other side, starts lu1's.
    if (lu0->first == nullptr) {
        lu0->first = use;
        use->previous = use->next = use;
    } else {
        // The ring is circular, so the last use is the one before the first and no separate tail
        // pointer is needed.
        IwEdgeuse* const last = lu0->first->previous;
        last->next = use;
        use->previous = last;
        use->next = lu0->first;
        lu0->first->previous = use;
    }
    if (lu1->first == nullptr) {
        mate->previous = mate->next = mate;
    } else {
        IwEdgeuse* const head = lu1->first;
        IwEdgeuse* const last = head->previous;
        last->next = mate;
        mate->previous = last;
        mate->next = head;
        head->previous = mate;
    }
    // Moving first to the newcomer is what makes the mate start the ring. The links alone would be
    // the same for an insertion at the end.
    lu1->first = mate;
    // The radial ring: a lone pair rings on itself; a later pair goes after
    // the edge's first use, the member of other orientation first, so that
    // each use's link across the space between two faces is its link 1
    // when it agrees with the first use and its link 0 when it does not.
    if (edge->uses.GetSize() == 0) {
        use->radial[0] = use->radial[1] = mate;
        mate->radial[0] = mate->radial[1] = use;
    } else {
        // Example: the edge holds A and its mate A', and a pair B, B' arrives with B oriented like
        // A. Then x is B' and y is B, and following link 1 gives A, B', B, A', and back to A. A
        // now faces B' across one space, and A' faces B across the other. A third pair would again
        // go directly after A.
        IwEdgeuse* const head = edge->uses[0];
        IwEdgeuse* const x = use->orientation != head->orientation ? use : mate;
        IwEdgeuse* const y = x->mate;
        IwEdgeuse* const after = head->radial[1];
        head->radial[1] = x;
        x->radial[0] = head;
        x->radial[1] = y;
        y->radial[0] = x;
        y->radial[1] = after;
        after->radial[0] = y;
    }
    // The order in this list matters: uses[0] is the reference use for later insertions into the
    // radial ring.
    edge->uses.Add(use);
    edge->uses.Add(mate);
    // Both vertex-uses were created empty. They can be filled only now, because the new uses have
    // to be in the edge's list to be found.
    SyncVertexuses(edge);
    if (inLoop != nullptr) *inLoop = use;
    return edge;
}

// The edge has no uses and belongs to no loop or shell. AddEdgeusePair or SplitOffPair style uses
// come later; until then it is simply owned by the model.
IwEdge* IwBrep::MakeEdge(IwVertex* start, IwVertex* end) {
    for (const IwVertex* v : {start, end})
        if (v != nullptr && v->GetBrep() != this) return nullptr;
    IwEdge* const edge = new (GetContext()) IwEdge(this, tolerance);
    if (edge == nullptr) return nullptr;
    edge->SetVertices(start, end);
    edges.Add(edge);
    return edge;
}

// A wire edge bounds no face, so its pair of uses belongs to the shell directly and has no
// previous or next ring. The mate runs the other way, which is why its vertex-use starts at to.
IwEdge* IwBrep::MakeWireEdge(IwShell* shell, IwVertex* from, IwVertex* to) {
    if (shell == nullptr || shell->GetBrep() != this) return nullptr;
    IwEdge* const edge = new (GetContext()) IwEdge(this, tolerance);
    IwEdgeuse* const use = new (GetContext()) IwEdgeuse(edge, IW_OT_SAME);
    IwEdgeuse* const mate = new (GetContext()) IwEdgeuse(edge, IW_OT_OPPOSITE);
    IwVertexuse* const vu0 = new (GetContext()) IwVertexuse(from);
    IwVertexuse* const vu1 = new (GetContext()) IwVertexuse(to);
    if (edge == nullptr || use == nullptr || mate == nullptr || vu0 == nullptr || vu1 == nullptr) {
        DestroyObject(use);
        DestroyObject(mate);
        DestroyObject(vu0);
        DestroyObject(vu1);
        DestroyObject(edge);
        return nullptr;
    }
    edge->SetVertices(from, to);
    use->startUse = vu0;
    mate->startUse = vu1;
    use->mate = mate;
    mate->mate = use;
    for (IwEdgeuse* u : {use, mate}) {
        u->ownerKind = IwEdgeuse::kOwnedByShell;
        u->owner = shell;
        // Each use has the other on both radial sides, the same state AddEdgeusePair gives to the
        // first pair on an edge.
        u->radial[0] = u->radial[1] = u->mate;
        shell->wireUses.Add(u);
        edge->uses.Add(u);
    }
    edges.Add(edge);
    return edge;
}

IwCFace* IwBrep::MakeCFace() {
    IwCFace* const c = new (GetContext()) IwCFace();
    if (c != nullptr) cfaces.Add(c);
    return c;
}

IwCEdge* IwBrep::MakeCEdge() {
    IwCEdge* const c = new (GetContext()) IwCEdge();
    if (c != nullptr) cedges.Add(c);
    return c;
}

// Gives a vertex to each corner of a loop that lacks one. Returns 1000 if all corners meet, 1001
// if some do not, 1007 for a null loop or one of another model and 1006 if a vertex cannot be
// made. A loop with no edges returns 1000 unchanged.
std::uint32_t IwBrep::CloseLoop(IwLoop* loop) {
    if (loop == nullptr || loop->GetFace() == nullptr || loop->GetFace()->GetBrep() != this) return 1007;
    IwTA<IwEdgeuse*> ring;
    loop->uses[0]->GetEdgeuses(ring);
    std::uint32_t status = 1000;
    const std::uint32_t n = ring.GetSize();
    for (std::uint32_t i = 0; i < n; ++i) {
        IwEdgeuse* const use = ring[i];
        // The modulo joins the last use to the first: three uses give the corners 0-1, 1-2 and
        // 2-0. With a single use, following is the use itself, and the one corner is both ends of
        // its edge.
        IwEdgeuse* const following = ring[(i + 1) % n];
        IwVertex* const endOfUse = use->GetEndVertex();
        IwVertex* const startOfNext = following->GetStartVertex();
        IwVertex* corner = endOfUse != nullptr ? endOfUse : startOfNext;
        // Two different vertices at one corner are reported but not merged, and the walk goes on
        // so that the remaining corners are still filled.
        if (endOfUse != nullptr && startOfNext != nullptr && endOfUse != startOfNext) status = 1001;
        if (corner == nullptr) {
            // A corner no one named: at the end of the use's curve, else at
            // the start of the next one's. Curve ends that do not meet leave
            // the loop open.
            IwVector3d p{0, 0, 0}, q{0, 0, 0};
            const bool hasP = use->EvaluateEndPoint(false, true, p) == 1000;
            const bool hasQ = following->EvaluateEndPoint(false, false, q) == 1000;
            if (!hasP) p = q;
            // The larger of the two edge tolerances decides. With 0.01 and 0.02, a gap of 0.015
            // passes and a gap of 0.03 marks the loop open; either way the new vertex sits at the
            // end of the first use.
            const double allowed = std::max(use->GetEdge()->GetTolerance(), following->GetEdge()->GetTolerance());
            if (hasP && hasQ && (p - q).Length() > allowed) status = 1001;
            corner = MakeVertex(p, tolerance);
            if (corner == nullptr) return 1006;
        }
        IwEdge* const e = use->GetEdge();
        IwEdge* const f = following->GetEdge();
        // The end of a use is the end of its edge when the orientation is SAME and the start of
        // the edge otherwise. The other end is read back and passed on unchanged, since
        // SetVertices takes both.
        if (endOfUse == nullptr) {
            if (use->GetOrientation() == IW_OT_SAME)
                e->SetVertices(e->GetStartVertex(), corner);
            else
                e->SetVertices(corner, e->GetEndVertex());
        }
        // The ends are read afresh from the edge here. When use and following are the same, the
        // vertex just set above is kept and the edge closes on one corner.
        if (startOfNext == nullptr) {
            if (following->GetOrientation() == IW_OT_SAME)
                f->SetVertices(corner, f->GetEndVertex());
            else
                f->SetVertices(f->GetStartVertex(), corner);
        }
        SyncVertexuses(e);
        SyncVertexuses(f);
    }
    return status;
}

// ---------------------------------------------------------------------------
// Removal

void IwBrep::Unlink(IwEdgeuse* use) {
    // Takes a use out of its edge's list, out of the radial ring and away from its mate. The
    // previous and next links, the owner and the edge pointer stay as they are, and callers depend
    // on that to walk or repair the loop ring afterwards.
    IwEdge* const edge = use->GetEdge();
    if (edge != nullptr) RemoveFrom(edge->uses, use);
    IwEdgeuse* const before = use->radial[0];
    IwEdgeuse* const after = use->radial[1];
    // The neighbours are joined to each other. For a lone pair both neighbours are the mate, so
    // the mate ends up linked to itself; it is never left pointing at the removed use.
    if (before != nullptr && before != use) before->radial[1] = after != use ? after : before;
    if (after != nullptr && after != use) after->radial[0] = before != use ? before : after;
    use->radial[0] = use->radial[1] = nullptr;
    // The link back is cleared only if it still points here, so a mate that has since been paired
    // elsewhere is not disturbed.
    if (use->mate != nullptr && use->mate->mate == use) use->mate->mate = nullptr;
    use->mate = nullptr;
}

// Removes one use completely, repairing the list of whichever owner holds it, and then destroys
// it. The mate survives with a null mate pointer.
void IwBrep::DestroyUse(IwEdgeuse* use) {
    Unlink(use);
    if (IwLoopuse* const lu = use->GetLoopuse(); lu != nullptr) {
        // A use that is its own next is the last in the ring, so the loop-use becomes empty.
        // Otherwise first must move on if it named this use, or later walks would start from a
        // destroyed object.
        if (use->next == use) {
            lu->first = nullptr;
        } else {
            use->previous->next = use->next;
            use->next->previous = use->previous;
            if (lu->first == use) lu->first = use->next;
        }
    } else if (use->ownerKind == IwEdgeuse::kOwnedByShell) {
        RemoveFrom(static_cast<IwShell*>(use->owner)->wireUses, use);
    }
    use->Destroy(1);
}

// The edge-uses are detached from their edges but not taken out of their loop rings, because the
// loops disappear with the face. Edges and vertices remain in the model even if nothing uses them
// any more.
void IwBrep::RemoveFace(IwFace* face) {
    if (face == nullptr || face->GetBrep() != this) return;
    for (std::uint32_t i = 0; i < face->loops.GetSize(); ++i)
        for (IwLoopuse* lu : face->loops[i]->uses) {
            IwTA<IwEdgeuse*> ring;
            if (lu != nullptr) lu->GetEdgeuses(ring);
            for (std::uint32_t k = 0; k < ring.GetSize(); ++k) Unlink(ring[k]);
        }
    for (IwFaceuse* fu : face->uses)
        if (fu != nullptr && fu->shell != nullptr) RemoveFrom(fu->shell->faceuses, fu);
    // Composites hold plain pointers to faces, so the face has to be dropped from each of them
    // before it is destroyed.
    for (std::uint32_t i = 0; i < cfaces.GetSize(); ++i) RemoveFrom(cfaces[i]->GetFaces(), face);
    RemoveFrom(faces, face);
    face->Destroy(1);
}

// The loop ends because DestroyUse shortens edge->uses on every pass. The edge's loops stay, with
// the neighbouring uses joined across the gap, and so do its vertices.
void IwBrep::RemoveEdge(IwEdge* edge) {
    if (edge == nullptr || edge->GetBrep() != this) return;
    while (edge->uses.GetSize() != 0) DestroyUse(edge->uses[0]);
    for (std::uint32_t i = 0; i < cedges.GetSize(); ++i) RemoveFrom(cedges[i]->GetEdges(), edge);
    RemoveFrom(edges, edge);
    edge->Destroy(1);
}

// Edges that ended at the vertex stay in the model with that end null, a state CloseLoop can fill
// again. The vertex-uses of their edge-uses follow before the vertex is destroyed.
void IwBrep::RemoveVertex(IwVertex* vertex) {
    if (vertex == nullptr || vertex->GetBrep() != this) return;
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        IwEdge* const e = edges[i];
        if (e->GetStartVertex() == vertex || e->GetEndVertex() == vertex) {
            e->SetVertices(e->GetStartVertex() == vertex ? nullptr : e->GetStartVertex(),
                           e->GetEndVertex() == vertex ? nullptr : e->GetEndVertex());
            SyncVertexuses(e);
        }
    }
    RemoveFrom(vertices, vertex);
    vertex->Destroy(1);
}

// A composite is checked by looking it up in the list, so one from elsewhere is ignored. The faces
// it groups are not removed.
void IwBrep::RemoveCFace(IwCFace* cface) {
    std::uint32_t at = 0;
    if (cface == nullptr || !cfaces.FindElement(cface, at)) return;
    cfaces.RemoveAt(at);
    cface->Destroy(1);
}

void IwBrep::RemoveCEdge(IwCEdge* cedge) {
    std::uint32_t at = 0;
    if (cedge == nullptr || !cedges.FindElement(cedge, at)) return;
    cedges.RemoveAt(at);
    cedge->Destroy(1);
}

// ---------------------------------------------------------------------------
// Copy

IwBrep* IwBrep::Create(IwContext* context, const IwBrep& source) {
    // Copies in two stages: first all objects, recording each source and its copy in a map, then
    // the links between them through that map. Uses point at each other in circles, so no order of
    // creation would let the links be set as the objects are made.
    IwBrep* const copy = new (context) IwBrep(source.tolerance);
    if (copy == nullptr) return nullptr;
    bool ok = source.CopyAttributes(context, *copy) == 1000;
    copy->toleranceFlag = source.toleranceFlag;
    copy->userFlag = source.userFlag;
    copy->switches[0] = source.switches[0];
    copy->switches[1] = source.switches[1];
    IwMapPtrToPtr map;
    // A null object clears ok, which stops this and all later loops, since each one tests it. The
    // return value lets the caller skip work on the missing object.
    auto keep = [&map, &ok](const void* from, IwObject* to) {
        if (to == nullptr) ok = false;
        else map.SetAt(from, to);
        return to != nullptr;
    };
    for (std::uint32_t i = 0; ok && i < source.vertices.GetSize(); ++i) {
        const IwVertex* const v = source.vertices[i];
        IwVertex* const c = copy->MakeVertex(v->point, v->tolerance);
        if (keep(v, c)) ok = v->CopyAttributes(context, *c) == 1000;
    }
    for (std::uint32_t i = 0; ok && i < source.edges.GetSize(); ++i) {
        const IwEdge* const e = source.edges[i];
        // MakeEdge would give the edge the tolerance of the model; the constructor is called
        // directly so that the edge keeps its own.
        IwEdge* const c = new (context) IwEdge(copy, e->tolerance);
        if (!keep(e, c)) break;
        copy->edges.Add(c);
        // This works because the vertices were copied first. An end that was null in the source
        // stays null.
        c->SetVertices(Mapped<IwVertex>(map, e->start), Mapped<IwVertex>(map, e->end));
        if (e->curve != nullptr) {
            IwCurve* curve = nullptr;
            if (e->curve->Copy(context, curve) != 1000) {
                ok = false;
                break;
            }
            c->SetCurve(curve);
        }
        c->interval = e->interval;
        ok = e->CopyAttributes(context, *c) == 1000;
    }
    for (std::uint32_t i = 0; ok && i < source.regions.GetSize(); ++i) {
        const IwRegion* const r = source.regions[i];
        // Built directly rather than with MakeRegion, which would reset the outer mark to 0. The
        // exterior region comes over here like the others, which is why the copy was not started
        // through the other Create.
        IwRegion* const c = new (context) IwRegion(copy, r->isVoid, r->outerMark);
        if (!keep(r, c)) break;
        copy->regions.Add(c);
        ok = r->CopyAttributes(context, *c) == 1000;
    }
    for (std::uint32_t i = 0; ok && i < source.shells.GetSize(); ++i) {
        const IwShell* const s = source.shells[i];
        // MakeShell also enters the copy in its region's list, so regions have to be in the map by
        // now. A shell without a mapped region makes the whole copy fail.
        IwShell* const c = copy->MakeShell(Mapped<IwRegion>(map, s->region));
        if (keep(s, c)) ok = s->CopyAttributes(context, *c) == 1000;
    }
    // Every use first, then their links through the map.
    IwTA<const IwEdgeuse*> sourceUses;
    for (std::uint32_t i = 0; ok && i < source.faces.GetSize(); ++i) {
        const IwFace* const f = source.faces[i];
        // MakeFace is avoided because it would enter the uses into shells in its own order. The
        // shell lists are rebuilt further down in the order of the source.
        IwFace* const c = new (context) IwFace(copy, f->tolerance);
        if (!keep(f, c)) break;
        copy->faces.Add(c);
        c->domain = f->domain;
        c->noLoopMark = f->noLoopMark;
        if (f->surface != nullptr) {
            IwSurface* surface = nullptr;
            if (f->surface->Copy(context, surface) != 1000) {
                ok = false;
                break;
            }
            c->SetSurface(surface);
        }
        ok = f->CopyAttributes(context, *c) == 1000;
        for (std::uint32_t k = 0; ok && k < 2; ++k) {
            const IwFaceuse* const fu = f->uses[k];
            IwFaceuse* const cu = new (context) IwFaceuse(c, fu->orientation);
            if (!keep(fu, cu)) break;
            c->uses[k] = cu;
        }
        for (std::uint32_t k = 0; ok && k < f->loops.GetSize(); ++k) {
            const IwLoop* const l = f->loops[k];
            IwLoop* const cl = new (context) IwLoop(c);
            if (!keep(l, cl)) break;
            c->loops.Add(cl);
            ok = l->CopyAttributes(context, *cl) == 1000;
            for (std::uint32_t j = 0; ok && j < 2; ++j) {
                const IwLoopuse* const lu = l->uses[j];
                IwLoopuse* const cu = new (context) IwLoopuse(cl, Mapped<IwFaceuse>(map, lu->faceuse));
                if (!keep(lu, cu)) break;
                cl->uses[j] = cu;
                cu->userValue = lu->userValue;
                if (lu->vertexuse != nullptr) {
                    cu->vertexuse = new (context) IwVertexuse(Mapped<IwVertex>(map, lu->vertexuse->vertex));
                    if (cu->vertexuse == nullptr) ok = false;
                }
                // Edge-uses are only collected at this stage. They are created together with the
                // wire uses below, in one loop that treats both kinds alike.
                IwTA<IwEdgeuse*> ring;
                lu->GetEdgeuses(ring);
                for (std::uint32_t r = 0; ok && r < ring.GetSize(); ++r) sourceUses.Add(ring[r]);
            }
        }
    }
    for (std::uint32_t i = 0; ok && i < source.shells.GetSize(); ++i)
        for (std::uint32_t k = 0; k < source.shells[i]->wireUses.GetSize(); ++k)
            sourceUses.Add(source.shells[i]->wireUses[k]);
    for (std::uint32_t i = 0; ok && i < sourceUses.GetSize(); ++i) {
        const IwEdgeuse* const u = sourceUses[i];
        IwEdgeuse* const c = new (context) IwEdgeuse(Mapped<IwEdge>(map, u->edge), u->orientation);
        if (!keep(u, c)) break;
        c->ownerKind = u->ownerKind;
        c->startUse = new (context) IwVertexuse(u->startUse != nullptr ? Mapped<IwVertex>(map, u->startUse->vertex)
                                                                       : nullptr);
        if (c->startUse == nullptr) ok = false;
        if (ok && u->trimCurve != nullptr && u->trimCurve->Copy(context, c->trimCurve) != 1000) ok = false;
    }
    // From here on the objects the links refer to exist, so the lookups are expected to succeed
    // and the mapped pointers are used without a test.
    if (ok) {
        for (std::uint32_t i = 0; i < source.faces.GetSize(); ++i)
            for (std::uint32_t k = 0; k < 2; ++k) {
                const IwFaceuse* const fu = source.faces[i]->uses[k];
                IwFaceuse* const cu = Mapped<IwFaceuse>(map, fu);
                cu->mate = Mapped<IwFaceuse>(map, fu->mate);
                cu->shell = Mapped<IwShell>(map, fu->shell);
            }
        for (std::uint32_t i = 0; i < source.shells.GetSize(); ++i) {
            IwShell* const cs = Mapped<IwShell>(map, source.shells[i]);
            for (std::uint32_t k = 0; k < source.shells[i]->faceuses.GetSize(); ++k)
                cs->faceuses.Add(Mapped<IwFaceuse>(map, source.shells[i]->faceuses[k]));
            for (std::uint32_t k = 0; k < source.shells[i]->wireUses.GetSize(); ++k)
                cs->wireUses.Add(Mapped<IwEdgeuse>(map, source.shells[i]->wireUses[k]));
        }
        for (std::uint32_t i = 0; i < source.faces.GetSize(); ++i)
            for (std::uint32_t k = 0; k < source.faces[i]->loops.GetSize(); ++k)
                for (const IwLoopuse* lu : source.faces[i]->loops[k]->uses) {
                    IwLoopuse* const cu = Mapped<IwLoopuse>(map, lu);
                    cu->mate = Mapped<IwLoopuse>(map, lu->mate);
                    cu->first = Mapped<IwEdgeuse>(map, lu->first);
                }
        for (std::uint32_t i = 0; i < sourceUses.GetSize(); ++i) {
            const IwEdgeuse* const u = sourceUses[i];
            IwEdgeuse* const c = Mapped<IwEdgeuse>(map, u);
            // The owner is a loop-use or a shell depending on ownerKind, so it is looked up as the
            // common base type. A non-null owner also tells the failure path below that the use
            // has been linked.
            c->owner = Mapped<IwObject>(map, u->owner);
            c->mate = Mapped<IwEdgeuse>(map, u->mate);
            c->previous = Mapped<IwEdgeuse>(map, u->previous);
            c->next = Mapped<IwEdgeuse>(map, u->next);
            c->radial[0] = Mapped<IwEdgeuse>(map, u->radial[0]);
            c->radial[1] = Mapped<IwEdgeuse>(map, u->radial[1]);
        }
        for (std::uint32_t i = 0; i < source.edges.GetSize(); ++i) {
            IwEdge* const c = Mapped<IwEdge>(map, source.edges[i]);
            // The source order is kept, because uses[0] of an edge is the reference for the radial
            // ring.
            for (std::uint32_t k = 0; k < source.edges[i]->uses.GetSize(); ++k)
                c->uses.Add(Mapped<IwEdgeuse>(map, source.edges[i]->uses[k]));
        }
        for (std::uint32_t i = 0; ok && i < source.cfaces.GetSize(); ++i) {
            IwCFace* const c = copy->MakeCFace();
            if (c == nullptr) {
                ok = false;
                break;
            }
            for (std::uint32_t k = 0; k < source.cfaces[i]->faces.GetSize(); ++k)
                c->faces.Add(Mapped<IwFace>(map, source.cfaces[i]->faces[k]));
        }
        for (std::uint32_t i = 0; ok && i < source.cedges.GetSize(); ++i) {
            IwCEdge* const c = copy->MakeCEdge();
            if (c == nullptr) {
                ok = false;
                break;
            }
            for (std::uint32_t k = 0; k < source.cedges[i]->edges.GetSize(); ++k)
                c->edges.Add(Mapped<IwEdge>(map, source.cedges[i]->edges[k]));
        }
    }
    if (!ok) {
        // Uses made before the failure that no loop-use or shell reached yet
        // are destroyed here; the rest go with the copy.
        for (std::uint32_t i = 0; i < sourceUses.GetSize(); ++i) {
            // If a composite fails after linking, the owners are already set and this loop
            // destroys nothing. If a failure came earlier, no owner is set and each use made so
            // far is destroyed here.
            IwEdgeuse* const c = Mapped<IwEdgeuse>(map, sourceUses[i]);
            if (c != nullptr && c->owner == nullptr) c->Destroy(1);
        }
        copy->Destroy(1);
        return nullptr;
    }
    return copy;
}

// Any failure inside Create arrives here as null, so 1006 does not tell whether an allocation or
// the copying of a curve, surface or attribute went wrong.
std::uint32_t IwBrep::Copy(IwContext* into, IwBrep*& result) const {
    result = Create(into, *this);
    return result != nullptr ? 1000 : 1006;
}

// ---------------------------------------------------------------------------
// Transformation and tolerances

std::uint32_t IwBrep::Transform(const IwAxis2Placement& placement, const IwVector3d* scale) {
    // A scale with a zero or non-finite factor is refused before any geometry is touched, since
    // zero would flatten the model. A null scale means placement alone.
    if (scale != nullptr) {
        for (double s : {scale->x, scale->y, scale->z})
            if (!std::isfinite(s) || s == 0.0) return 1007;
    }
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i)
        if (IwCurve* const c = edges[i]->GetCurve(); c != nullptr) {
            if (const std::uint32_t s = c->Transform(placement, scale); s != 1000) return s;
        }
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i)
        if (IwSurface* const s = faces[i]->GetSurface(); s != nullptr) {
            if (const std::uint32_t status = s->Transform(placement, scale); status != 1000) return status;
        }
    for (std::uint32_t i = 0; i < vertices.GetSize(); ++i) {
        IwVector3d p = vertices[i]->GetPoint();
        // Points are scaled first and placed afterwards. Swapping the two steps would scale the
        // translation as well.
        if (scale != nullptr) p = {p.x * scale->x, p.y * scale->y, p.z * scale->z};
        vertices[i]->SetPoint(placement.TransformPoint(p));
    }
    // An odd number of negative factors mirrors: (-1, 1, 1) gives -1 and counts, while (-1, -1, 1)
    // gives 1 and is just a half turn.
    const bool mirror = scale != nullptr && scale->x * scale->y * scale->z < 0.0;
    if (mirror) {
        // A mirror turns every surface's normal round while each loop keeps
        // its sense in UV: the side a shell saw is now the other use's, so
        // the two uses of every face change shells (in place in the shells'
        // lists), and the use each shell holds has the other orientation.
        for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
            IwFaceuse* const a = faces[i]->uses[0];
            IwFaceuse* const b = faces[i]->uses[1];
            // A shell holding both (an open body) stays as it is.
            if (a->shell == b->shell) continue;
            // If shell S holds a and shell T holds b, S ends up with b and T with a, each in the
            // slot of the former use. The list entries are changed before the shell pointers,
            // because those pointers are still needed to reach the lists.
            std::uint32_t atA = 0, atB = 0;
            const bool hasA = a->shell != nullptr && a->shell->faceuses.FindElement(a, atA);
            const bool hasB = b->shell != nullptr && b->shell->faceuses.FindElement(b, atB);
            if (hasA) a->shell->faceuses[atA] = b;
            if (hasB) b->shell->faceuses[atB] = a;
            std::swap(a->shell, b->shell);
        }
    }
    return 1000;
}

// Shrinks an edge to one vertex, returned in kept. If both ends differ, the start vertex survives
// at the midpoint. If the edge is closed or has one vertex, the edge is removed and that vertex
// stays where it was; with no vertices kept is null.
std::uint32_t IwBrep::CollapseEdge(IwEdge* edge, IwVertex*& kept) {
    kept = nullptr;
    if (edge == nullptr || edge->GetBrep() != this) return 1007;
    IwVertex* const a = edge->GetStartVertex();
    IwVertex* const b = edge->GetEndVertex();
    kept = a != nullptr ? a : b;
    IwVertex* const gone = (a != nullptr && b != nullptr && a != b) ? b : nullptr;
    if (gone != nullptr) {
        const IwVector3d pa = a->GetPoint();
        const IwVector3d pb = b->GetPoint();
        const double half = 0.5 * (pa - pb).Length();
        // The tolerance grows to cover both former positions. Vertices at x = 0 and x = 0.02 with
        // tolerances 0.001 and 0.003 merge at 0.01 with 0.003 + 0.01 = 0.013.
        const double covering = std::max(a->GetTolerance(), b->GetTolerance()) + half;
        a->SetPoint((pa + pb) * 0.5);
        a->SetTolerance(covering);
    }
    // The edge goes before the redirection, so the loop below meets just the edges that remain.
    RemoveEdge(edge);
    if (gone != nullptr) {
        // Another edge that joined the same two vertices becomes closed on kept. No edge may still
        // name the other vertex when it is destroyed below.
        for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
            IwEdge* const e = edges[i];
            e->SetVertices(e->GetStartVertex() == gone ? kept : e->GetStartVertex(),
                           e->GetEndVertex() == gone ? kept : e->GetEndVertex());
            SyncVertexuses(e);
        }
        // Single-vertex loops hold their vertex directly and are not reached through any edge, so
        // they need a pass of their own.
        for (std::uint32_t i = 0; i < faces.GetSize(); ++i)
            for (std::uint32_t k = 0; k < faces[i]->loops.GetSize(); ++k)
                for (IwLoopuse* lu : faces[i]->loops[k]->uses)
                    if (lu->vertexuse != nullptr && lu->vertexuse->GetVertex() == gone) lu->vertexuse->SetVertex(kept);
        RemoveFrom(vertices, gone);
        gone->Destroy(1);
    }
    return 1000;
}

std::uint32_t IwBrep::UpdateVertexTolerances() {
    for (std::uint32_t i = 0; i < edges.GetSize(); ++i) {
        IwEdge* const e = edges[i];
        // An edge without a curve or with an empty interval has no end points to measure, and is
        // passed over without an error.
        if (e->GetCurve() == nullptr || e->GetInterval().IsEmpty()) continue;
        IwVector3d ends[2];
        for (int k = 0; k < 2; ++k) {
            // The minimum of the interval belongs to the start vertex and the maximum to the end
            // vertex. A curve end at (1, 0, 0) and a vertex at (1, 0, 0.002) hand a distance of
            // 0.002 to SetTolerance.
            const double t = k == 0 ? e->GetInterval().min : e->GetInterval().max;
            if (const std::uint32_t s = e->GetCurve()->EvaluatePoint(t, ends[k]); s != 1000) return s;
        }
        if (IwVertex* const v = e->GetStartVertex(); v != nullptr) v->SetTolerance((ends[0] - v->GetPoint()).Length());
        if (IwVertex* const v = e->GetEndVertex(); v != nullptr) v->SetTolerance((ends[1] - v->GetPoint()).Length());
    }
    return 1000;
}

// Trims each surface to the part its faces use. Faces may share a surface, so it is trimmed once
// to the union of their domains; trimming face by face could cut away what another face needs.
std::uint32_t IwBrep::UpdateSurfaceDomains() {
    IwTA<IwSurface*> done;
    for (std::uint32_t i = 0; i < faces.GetSize(); ++i) {
        IwSurface* const surface = faces[i]->GetSurface();
        std::uint32_t at = 0;
        if (surface == nullptr || done.FindElement(surface, at)) continue;
        done.Add(surface);
        IwExtent2d united;
        // Starting at i is enough: an earlier face with this surface would have put it in done.
        for (std::uint32_t k = i; k < faces.GetSize(); ++k) {
            if (faces[k]->GetSurface() != surface || faces[k]->GetUVDomain().IsEmpty()) continue;
            const IwExtent2d& d = faces[k]->GetUVDomain();
            united.Unite({d.u.min, d.v.min});
            united.Unite({d.u.max, d.v.max});
        }
        // None of the faces has a domain, so there is nothing to trim to and the surface keeps its
        // extent.
        if (united.IsEmpty()) continue;
        const IwExtent2d natural = surface->GetNaturalUVDomain();
        // The union is clipped to what the surface can offer: u from -0.1 to 0.8 on a natural
        // range of 0 to 1 becomes 0 to 0.8. A union of 1.2 to 1.5 would give a minimum of 1.2
        // above a maximum of 1, the case the next check turns into 1007.
        united.u.min = std::max(united.u.min, natural.u.min);
        united.u.max = std::min(united.u.max, natural.u.max);
        united.v.min = std::max(united.v.min, natural.v.min);
        united.v.max = std::min(united.v.max, natural.v.max);
        if (united.IsEmpty()) return 1007;
        if (const std::uint32_t s = surface->TrimWithDomain(united); s != 1000) return s;
    }
    return 1000;
}

// ---------------------------------------------------------------------------
// Face-uses of a shell

void IwShell::CollectFaceuses(IwFaceuse* start, IwTA<IwFaceuse*>& reached) {
    // Spreads from one face-use across shared edges and appends to reached the use of each
    // connected face on the same side. The start itself is not appended, so a caller that wants it
    // must add it.
    if (start == nullptr) return;
    // Reads the first integer of attribute 108, taken below as the orientation recorded for the
    // face. A face without the attribute, with another attribute type or with no integers counts
    // as unmarked.
    auto recorded = [](const IwFace* face, std::int32_t& value) {
        const IwAttribute* const a = face->FindAttribute(108);
        if (a == nullptr || !a->IsKindOf(IwTypeIds::GenericAttribute)) return false;
        const auto& ints = static_cast<const IwGenericAttribute*>(a)->GetIntegerElements();
        if (ints.GetSize() == 0) return false;
        value = ints[0];
        return true;
    };
    IwTA<IwFaceuse*> queue;
    IwTA<const IwFace*> seen;
    queue.Add(start);
    seen.Add(start->GetFace());
    // The queue grows while it is walked, so its size is read again on every pass. The search ends
    // because seen admits each face once.
    for (std::uint32_t q = 0; q < queue.GetSize(); ++q) {
        IwFaceuse* const from = queue[q];
        std::int32_t fromRecord = 0;
        const bool fromMarked = recorded(from->GetFace(), fromRecord);
        const bool fromMatches = fromMarked && static_cast<std::int32_t>(from->GetOrientation()) == fromRecord;
        IwTA<IwEdgeuse*> uses;
        from->GetEdgeuses(uses);
        for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
            // In the ring A, B', B, A' the link 0 of A is its mate A', so the use across is link
            // 1, B'. On an edge with a single pair both links are the mate, which lies on the same
            // face and is skipped below.
            const IwEdge* const edge = uses[i]->GetEdge();
            const IwTA<IwEdgeuse*>& around = edge->GetEdgeuses();
            // The use across the space next to this one: the radial link
            // that is not the mate.
            IwEdgeuse* const across =
                uses[i]->GetRadial(0) != uses[i]->GetMate() ? uses[i]->GetRadial(0) : uses[i]->GetRadial(1);
            for (std::uint32_t k = 0; k < around.GetSize(); ++k) {
                IwEdgeuse* const other = around[k];
                IwFace* const face = other->GetFace();
                std::uint32_t at = 0;
                // Wire uses have no face and are skipped. As seen holds faces, not uses, the first
                // side reached for a face is the one kept.
                if (face == nullptr || face == from->GetFace() || seen.FindElement(face, at)) continue;
                IwFaceuse* take = nullptr;
                std::int32_t record = 0;
                if (recorded(face, record) && fromMarked) {
                    // When both faces carry a record, the records choose the side and the radial
                    // order is not consulted, so faces that are not adjacent round the edge are
                    // reached too. Example: the neighbour records 2, giving its OPPOSITE use if
                    // from matches its own record, and the SAME use if it does not.
                    IwFaceuse* const matching =
                        face->GetFaceuseOfOrientation(record == 2 ? IW_OT_OPPOSITE : IW_OT_SAME);
                    take = fromMatches ? matching : matching->GetMate();
                } else if (other == across) {
                    take = other->GetFaceuse();
                } else {
                    continue;
                }
                seen.Add(face);
                queue.Add(take);
                reached.Add(take);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Edge splits for imprinting

std::uint32_t IwBrep::SplitEdge(IwEdge* edge, double t, IwVertex*& vertex, IwEdge*& added) {
    // Splits an edge at parameter t. The given edge keeps the first part and its identity, added
    // receives the second part, and every loop or shell that used the edge uses both afterwards.
    vertex = nullptr;
    added = nullptr;
    if (edge == nullptr || edge->GetBrep() != this || edge->GetCurve() == nullptr) return 1007;
    const IwExtent1d range = edge->GetInterval();
    // The parameter has to lie strictly inside, since at either end one piece would have no
    // length. Written as a negation, the test also turns away NaN.
    if (!(t > range.min && t < range.max)) return 1007;
    IwVector3d point{};
    if (const std::uint32_t s = edge->GetCurve()->EvaluatePoint(t, point); s != 1000) return s;
    IwCurve* curve = nullptr;
    if (const std::uint32_t s = edge->GetCurve()->Copy(GetContext(), curve); s != 1000) return s;
    IwEdge* const second = new (GetContext()) IwEdge(this, edge->tolerance);
    // The vertex is attempted only when the edge exists, so a failure at this point leaves no
    // stray vertex in the model.
    IwVertex* const middle = second != nullptr ? MakeVertex(point, edge->tolerance) : nullptr;
    if (second == nullptr || middle == nullptr) {
        curve->Destroy(1);
        DestroyObject(second);
        return 1006;
    }
    second->SetCurve(curve);
    // Both edges keep the complete curve and differ in their interval. An edge over 0 to 10 split
    // at 4 becomes 0 to 4 and 4 to 10, so parameters stay valid on either piece.
    second->interval = {t, range.max};
    // The old end vertex must be read before the first edge is given middle as its end.
    second->SetVertices(middle, edge->end);
    edge->interval = {range.min, t};
    edge->SetVertices(edge->start, middle);
    edge->CopyAttributes(GetContext(), *second);
    edges.Add(second);
    // One new use per use, in the same order, with the same links mapped.
    IwTA<IwEdgeuse*> olds;
    for (std::uint32_t i = 0; i < edge->uses.GetSize(); ++i) olds.Add(edge->uses[i]);
    // Mates and radial neighbours are uses of the same edge, so their counterparts are found by
    // this map. That takes two passes: all new uses first, then the links.
    IwMapPtrToPtr map;
    for (std::uint32_t i = 0; i < olds.GetSize(); ++i) {
        IwEdgeuse* const u = olds[i];
        IwEdgeuse* const n = new (GetContext()) IwEdgeuse(second, u->orientation);
        IwVertexuse* const vu = new (GetContext()) IwVertexuse(nullptr);
        if (n == nullptr || vu == nullptr) {
            DestroyObject(n);
            DestroyObject(vu);
            return 1006;
        }
        n->startUse = vu;
        n->ownerKind = u->ownerKind;
        n->owner = u->owner;
        map.SetAt(u, n);
        second->uses.Add(n);
    }
    for (std::uint32_t i = 0; i < olds.GetSize(); ++i) {
        IwEdgeuse* const u = olds[i];
        IwEdgeuse* const n = Mapped<IwEdgeuse>(map, u);
        n->mate = Mapped<IwEdgeuse>(map, u->mate);
        n->radial[0] = Mapped<IwEdgeuse>(map, u->radial[0]);
        n->radial[1] = Mapped<IwEdgeuse>(map, u->radial[1]);
        // In the ring the new piece follows a use along the edge and
        // precedes one against it.
        if (u->ownerKind == IwEdgeuse::kOwnedByLoopuse) {
            // A use along the edge now runs start to middle and then middle to end, so the new
            // piece comes second. One against the edge runs end to middle first, so the new piece
            // comes before. This also holds for a ring of one use, which becomes a ring of two.
            if (u->orientation == IW_OT_SAME) {
                n->previous = u;
                n->next = u->next;
                u->next->previous = n;
                u->next = n;
            } else {
                n->next = u;
                n->previous = u->previous;
                u->previous->next = n;
                u->previous = n;
            }
        } else if (u->ownerKind == IwEdgeuse::kOwnedByShell) {
            static_cast<IwShell*>(u->owner)->wireUses.Add(n);
        }
        if (u->trimCurve != nullptr) {
            IwCurve* piece = nullptr;
            if (const std::uint32_t s = u->trimCurve->Copy(GetContext(), piece); s != 1000) return s;
            // The split point is carried over in proportion. With an edge of 0 to 10 split at 4
            // and a trim curve of 0 to 2, the cut falls at 0.8, leaving 0 to 0.8 on the old use
            // and 0.8 to 2 on the new one.
            const IwExtent1d trimRange = u->trimCurve->GetInterval();
            // The trim curve runs over the edge's interval in its direction.
            const double at = trimRange.min + (t - range.min) / (range.max - range.min) * trimRange.GetLength();
            u->trimCurve->TrimWithInterval({trimRange.min, at});
            piece->TrimWithInterval({at, trimRange.max});
            n->trimCurve = piece;
        }
    }
    // The new vertex-uses are still empty, and old uses running against the edge now start at the
    // middle vertex, so both edges need this.
    SyncVertexuses(edge);
    SyncVertexuses(second);
    vertex = middle;
    added = second;
    return 1000;
}

// Moves a use and its mate from a shared edge to a new edge of their own, with a copied curve and
// the same vertices. The loop rings are not touched, so the faces keep their outline but are no
// longer joined to the others along this edge.
IwEdge* IwBrep::SplitOffPair(IwEdgeuse* use) {
    if (use == nullptr || use->edge == nullptr || use->edge->GetBrep() != this || use->edge->GetCurve() == nullptr)
        return nullptr;
    IwEdge* const old = use->edge;
    IwCurve* curve = nullptr;
    if (old->GetCurve()->Copy(GetContext(), curve) != 1000) return nullptr;
    IwEdge* const made = new (GetContext()) IwEdge(this, old->tolerance);
    if (made == nullptr) {
        curve->Destroy(1);
        return nullptr;
    }
    made->SetCurve(curve);
    made->interval = old->interval;
    made->SetVertices(old->start, old->end);
    old->CopyAttributes(GetContext(), *made);
    edges.Add(made);
    // Unlink clears the mate pointers on both sides, so the mate has to be remembered first.
    IwEdgeuse* const mate = use->mate;
    IwCurve* const trim = use->ReleaseTrimCurve();
    IwCurve* const mateTrim = mate != nullptr ? mate->ReleaseTrimCurve() : nullptr;
    // This must happen while use->edge still names the old edge, because Unlink takes the use out
    // of that edge's list.
    Unlink(use);
    if (mate != nullptr) Unlink(mate);
    use->mate = mate;
    use->edge = made;
    // The pair now forms a radial ring of its own, as if it had been the first on a new edge.
    use->radial[0] = use->radial[1] = mate;
    made->uses.Add(use);
    if (mate != nullptr) {
        mate->mate = use;
        mate->edge = made;
        mate->radial[0] = mate->radial[1] = use;
        made->uses.Add(mate);
    }
    // The trim curves were released before the move and are put back now that the uses belong to
    // the new edge.
    use->trimCurve = trim;
    if (mate != nullptr) mate->trimCurve = mateTrim;
    SyncVertexuses(made);
    return made;
}

// As with a face, the uses are detached from their edges and then go with the loop. The edges and
// vertices stay in the model, and the face keeps its other loops.
void IwBrep::RemoveLoop(IwLoop* loop) {
    if (loop == nullptr || loop->GetFace() == nullptr || loop->GetFace()->GetBrep() != this) return;
    for (IwLoopuse* lu : loop->uses) {
        IwTA<IwEdgeuse*> ring;
        if (lu != nullptr) lu->GetEdgeuses(ring);
        for (std::uint32_t k = 0; k < ring.GetSize(); ++k) Unlink(ring[k]);
    }
    RemoveFrom(loop->face->loops, loop);
    loop->Destroy(1);
}

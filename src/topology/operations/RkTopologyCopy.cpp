// Topology copies: whole B-rep data, one face, and the single items over a
// copy map. Every item the source reaches twice is copied once; the copies
// are held by counted references while they are built, so a failure midway
// releases all of them and hands nothing out.

#include "topology/operations/RkTopologyCopy.h"

#include <cstddef>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "base/util/PointerMap.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkWireBody.h"

// Builds detached duplicates of topology along two routes. The B-rep and face copies walk the
// hierarchy top down with a TopologyCopier that lives for one call, keys its tables by source
// address and owns the copies it makes. The wire bodies and the functions ending in WithContext go
// through an RkTopoCopyMap instead, which is given bare pointers, so there the objects under
// construction keep the copies alive. On both routes a nonzero status stops the walk at once, and
// the half-built result goes away with the local counted pointers. Finished bodies and faces leave
// through Detach, which passes the reference to the caller.
void palvex::detail::CopyBaseData(const RkStep& source, RkStep& target) {
    if (const RkSpecificBaseData* const data = source.GetSpecificBaseData()) {
        // The target gets an object of its own built from the source's, so a later change to one
        // does not show in the other. A source without such data leaves the target as it is.
        target.SetSpecificBaseData(new RkSpecificBaseData(*data));
    }
}

namespace {

using palvex::detail::CopyBaseData;
using palvex::detail::NonNull;
using palvex::detail::PointerTable;

// Works on a clone of the list, so source and target do not share it. Without a source list the
// target's is not touched.
void CopyAttributes(const RkgObjectWithAdditionalData& source, RkgObjectWithAdditionalData& target) {
    if (source.GetAdditionalDataList() != nullptr) {
        target.SetAdditionalDataList(source.CloneAdditionalDataList());
    }
}

// A null source is a success with a null copy, which lets edges without vertices pass through the
// callers unchanged.
std::int32_t CopyVertex(const RkVertex* source, RkgCountedPtr<RkVertex>& out) {
    out.Release();
    if (source == nullptr) {
        return 0;
    }
    RkVertex* copy = nullptr;
    const std::int32_t status = source->CopyTopology(copy);
    // The result is wrapped before the status is looked at, so a vertex handed back together with
    // an error is still released.
    out = RkgCountedPtr<RkVertex>(copy);
    if (status != 0) {
        out.Release();
    }
    return status;
}

// Source item to its copy, held until the operation ends.
template <typename T>
class CopyOf {
public:
    // The slot of the source's copy (which may be null); null when none was
    // entered.
    T** Find(const void* source) { return table.Find(source); }
    // Room for n copies without growing.
    void Reserve(std::size_t n) {
        // This affects speed alone: the curve table is never reserved and works the same.
        table.Reserve(n);
        held.reserve(n);
    }
    // Enters the copy of a source not entered yet.
    T* Enter(const void* source, const RkgCountedPtr<T>& copy) {
        // The table stores a bare pointer, and this reference is what keeps it valid. Without it,
        // a copy dropped by its last user during the walk would leave a dangling entry for the
        // next Find.
        held.push_back(copy);
        table[source] = copy.GetPointer();
        return copy.GetPointer();
    }

private:
    // Keys are the addresses of source items, so the source must stay in place until the copy is
    // done.
    PointerTable<T*> table;
    std::vector<RkgCountedPtr<T>> held;
};

// The copies shared by the B-rep and face copies. A curve is cloned once,
// whatever its uses; the kind test is made at each use.
struct TopologyCopier {
    CopyOf<RkVertex> vertices;
    CopyOf<RkgCurve> curves;
    CopyOf<RkEdge> edges;
    CopyOf<RkCoEdge> coedges;

    // Looks the curve up, clones it on first use, then tests the clone's type for this use. A
    // clone of the wrong type gives status 0 and a null result: one that is no B-spline is dropped
    // as a UV curve, yet its entry stays and can still serve as the 3D curve of an edge.
    std::int32_t Curve(const RkgCurve* source, bool uv, RkgCountedPtr<RkgCurve>& out) {
        out.Release();
        if (source == nullptr) {
            return 0;
        }
        RkgCurve* const* found = curves.Find(source);
        RkgCurve* clone = found != nullptr ? *found : nullptr;
        // The slot is tested, not the clone: a Clone that succeeded with null is entered as well,
        // and is not tried again for the next use.
        if (found == nullptr) {
            RkgCountedPtr<RkgCurve> made;
            const std::int32_t status = source->Clone(made);
            if (status != 0) {
                return status;
            }
            clone = curves.Enter(source, made);
        }
        if (clone != nullptr && clone->IsOfType(uv ? RkgTypeBSplineCurve : RkgTypeCurve)) {
            out = RkgCountedPtr<RkgCurve>(clone);
        }
        return 0;
    }

    // Edges that meet at a vertex get the same copy back from the table, which keeps the copied
    // edges connected. A vertex is entered after a successful copy only, so a failed one cannot be
    // found later.
    std::int32_t Vertex(const RkVertex* source, RkgCountedPtr<RkVertex>& out) {
        out.Release();
        if (source == nullptr) {
            return 0;
        }
        if (RkVertex* const* found = vertices.Find(source)) {
            out = RkgCountedPtr<RkVertex>(*found);
            return 0;
        }
        const std::int32_t status = CopyVertex(source, out);
        if (status == 0) {
            vertices.Enter(source, out);
        }
        return status;
    }

    // The edge with the source's effective interval and tolerance.
    std::int32_t Edge(const RkEdge& source, RkgCountedPtr<RkEdge>& out) {
        // The second coedge on an edge ends here with the edge made for the first, and that shared
        // pointer is what the B-rep copy uses to rebuild the coedge rings.
        if (RkEdge* const* found = edges.Find(&source)) {
            out = RkgCountedPtr<RkEdge>(*found);
            return 0;
        }
        RkgCountedPtr<RkVertex> start, end;
        RkgCountedPtr<RkgCurve> curve;
        // Each step runs only while the status is 0, so the first failure is the one returned. A
        // closed edge with one vertex at both ends finds the start's copy when it asks for the
        // end.
        std::int32_t status = Vertex(source.StartVertex().GetPointer(), start);
        if (status == 0) {
            status = Vertex(source.EndVertex().GetPointer(), end);
        }
        if (status == 0) {
            status = Curve(source.Curve().GetPointer(), false, curve);
        }
        if (status != 0) {
            return status;
        }
        Interval range;
        // The interval comes from GetInterval, whereas EdgeFrom below passes the stored one on.
        // The two routes can therefore differ for an edge whose interval is unset.
        source.GetInterval(range);
        out = RkgCountedPtr<RkEdge>(new RkEdge(start, end, curve.GetPointer(), range, source.GetTolerance()));
        CopyBaseData(source, *out);
        edges.Enter(&source, out);
        return 0;
    }

    // The coedge appended to the loop with its bytes and UV curve (a coedge
    // met again is appended once more).
    std::int32_t CoEdge(const RkCoEdge& source, RkLoop& loop, RkgCountedPtr<RkCoEdge>& out) {
        // The table decides between reuse and a new, empty coedge. The loop, orientations and UV
        // curve are then set in both cases, from the same source values. The edge is left to the
        // caller, since the B-rep and face copies link their rings differently.
        if (RkCoEdge* const* found = coedges.Find(&source)) {
            out = RkgCountedPtr<RkCoEdge>(*found);
        } else {
            out = RkgCountedPtr<RkCoEdge>(new RkCoEdge);
            CopyBaseData(source, *out);
            coedges.Enter(&source, out);
        }
        loop.AddCoEdge(out);
        // Set after the coedge has joined the loop, so the source's value is the last one written.
        out->SetOrientationWithLoop(source.GetOrientationWithLoop());
        RkgCountedPtr<RkgCurve> curveUV;
        // A UV curve that is not a B-spline arrives here as null with status 0: the coedge then
        // has no UV curve but still takes its UV orientation.
        std::int32_t status = Curve(source.CurveUV().GetPointer(), true, curveUV);
        if (status != 0) {
            return status;
        }
        out->SetCurveUVAndOrientation(curveUV.GetPointer(), source.GetOrientationUV());
        return 0;
    }
};

}  // namespace

// Creates a context modelled on the source's, an empty body in it, and then fills the body connex
// by connex. A body without a context raises. The out pointer is written on success only, so
// callers must look at the status first. The scale code calls this to give a body a context of its
// own before changing it.
std::int32_t RkBrepData::CopyTopology(RkBrepData*& out) const {
    const RkgCountedPtr<RkTopoContext>& sourceContext = TopoContext();
    if (sourceContext.IsNull()) {
        RaiseStrongAssert();
    }
    // Stays in force to the end of the function, so it spans every read of the source below.
    const palvex::detail::ReadingScope reading(sourceContext.GetPointer());
    RkgCountedPtr<RkTopoContext> context;
    std::int32_t status = RkTopoContext::CreateTopoContext(sourceContext, context);
    if (status != 0) {
        return status;
    }
    RkBrepData* made = nullptr;
    status = CreateEmpty(context.GetPointer(), context->Behaviour(), made);
    if (status != 0) {
        return status;
    }
    // From here each early return releases the body together with everything already attached to
    // it.
    RkgCountedPtr<RkBrepData> copy(made);
    if (IsBoundingBoxSet()) {
        // The six stored numbers are two corners, x, y, z of the minimum and then of the maximum.
        // The box state travels with them, so the copy reports the same kind of box.
        copy->SetBoundingBox(BoxState(), Box3(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5])));
    }
    TopologyCopier copier;
    CopyOf<RkLoop> loops;
    // The first new coedge on each new edge; later ones join its ring.
    PointerTable<RkCoEdge*> firstOnEdge;
    {
        // The tables sized once for the body (null entries are left to the
        // walk below, which raises on them).
        std::size_t loopCount = 0, coedgeCount = 0;
        for (std::uint32_t c = 0; c < connexes.size; ++c) {
            const RkConnex* connex = connexes.data[c].GetPointer();
            for (std::uint32_t s = 0; connex != nullptr && s < connex->Shells().size; ++s) {
                const RkShell* shell = connex->Shells().data[s].GetPointer();
                for (std::uint32_t f = 0; shell != nullptr && f < shell->Faces().size; ++f) {
                    const RkFace* face = shell->Faces().data[f].GetPointer();
                    for (std::uint32_t l = 0; face != nullptr && l < face->Loops().size; ++l) {
                        const RkLoop* loop = face->Loops().data[l].GetPointer();
                        // Null loops are counted too, and an item reached twice counts twice, so
                        // these are upper bounds on the distinct items.
                        loopCount += 1;
                        coedgeCount += loop != nullptr ? loop->CoEdges().size : 0;
                    }
                }
            }
        }
        loops.Reserve(loopCount);
        copier.coedges.Reserve(coedgeCount);
        // A manifold body has about one edge per two coedges and one vertex
        // per four.
        copier.edges.Reserve(coedgeCount / 2);
        firstOnEdge.Reserve(coedgeCount / 2);
        // A box has 6 loops of 4 coedges, 24 in all: 24 / 2 = 12 matches its 12 edges, while 24 /
        // 4 = 6 is below its 8 vertices, so this table may still have to grow.
        copier.vertices.Reserve(coedgeCount / 4);
    }
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex& sourceConnex = NonNull(connexes.data[c].GetPointer());
        const RkgCountedPtr<RkConnex> connex(new RkConnex);
        // Each level is attached to its parent before it is filled, so the body owns the partial
        // tree if a deeper step fails.
        copy->connexes.Append(connex);
        for (std::uint32_t s = 0; s < sourceConnex.Shells().size; ++s) {
            const RkShell& sourceShell = NonNull(sourceConnex.Shells().data[s].GetPointer());
            const RkgCountedPtr<RkShell> shell(new RkShell(sourceShell.IsClosed() ? 1 : 0));
            connex->AddShell(shell);
            // The face slots must exist before SetFace writes to them by index.
            shell->SetFaceCount(sourceShell.Faces().size);
            for (std::uint32_t f = 0; f < sourceShell.Faces().size; ++f) {
                const RkFace& sourceFace = NonNull(sourceShell.Faces().data[f].GetPointer());
                // The surface pointer is passed on without a Clone, so source and copy share the
                // surface, unlike in RkFace::CopyTopology. Code that changes a surface in place
                // has to make it private first, as the context scaling does through
                // MakeGeometriesUnique.
                const RkgCountedPtr<RkFace> face(new RkFace(sourceFace.Surface().GetPointer(),
                                                            sourceFace.GetSurfaceOrientation(),
                                                            sourceFace.GetOuterLoopIndex(),
                                                            sourceFace.StoredUVDomain(), sourceFace.GetTolerance()));
                CopyAttributes(sourceFace, *face);
                // The byte is the source's as it stands, even one AddFace
                // would refuse.
                shell->SetFace(static_cast<std::int32_t>(f), face, sourceShell.FaceOrientations().data[f]);
                CopyBaseData(sourceFace, *face);
                for (std::uint32_t l = 0; l < sourceFace.Loops().size; ++l) {
                    const RkLoop& sourceLoop = NonNull(sourceFace.Loops().data[l].GetPointer());
                    RkLoop* const* known = loops.Find(&sourceLoop);
                    // A loop not seen before gives a null pointer here, which the next test takes
                    // as the order to make one.
                    RkgCountedPtr<RkLoop> loop(known != nullptr ? *known : nullptr);
                    if (loop.IsNull()) {
                        // The outer loop type is kept here; the face copy and CopyLoopWithContext
                        // make plain loops.
                        loop = RkgCountedPtr<RkLoop>(sourceLoop.IsOfType(kRkOuterLoopType) ? new RkOuterLoop
                                                                                            : new RkLoop);
                        CopyBaseData(sourceLoop, *loop);
                        loops.Enter(&sourceLoop, loop);
                    }
                    face->AddLoop(loop);
                    loop->SetOrientationWithSurface(sourceLoop.GetOrientationWithSurface());
                    for (std::uint32_t k = 0; k < sourceLoop.CoEdges().size; ++k) {
                        const RkCoEdge& sourceCoEdge = NonNull(sourceLoop.CoEdges().data[k].GetPointer());
                        RkgCountedPtr<RkCoEdge> coedge;
                        status = copier.CoEdge(sourceCoEdge, *loop, coedge);
                        if (status != 0) {
                            return status;
                        }
                        // A coedge without an edge is valid: it stays in its loop and joins no
                        // ring.
                        if (sourceCoEdge.Edge().IsNull()) {
                            continue;
                        }
                        RkgCountedPtr<RkEdge> edge;
                        status = copier.Edge(*sourceCoEdge.Edge(), edge);
                        if (status != 0) {
                            return status;
                        }
                        // Keyed by the new edge. A fresh entry must read as null, which marks the
                        // first coedge on that edge. The reference is used up before the next
                        // lookup, so growth of the table cannot leave it stale.
                        RkCoEdge*& first = firstOnEdge[edge.GetPointer()];
                        if (first == nullptr) {
                            coedge->SetEdge(edge);
                            first = coedge.GetPointer();
                        } else if (first != coedge.GetPointer()) {
                            // Rings are rebuilt from shared edges, without reading the source's
                            // rings. With coedges A and B on one edge, A is met first and gets
                            // SetEdge, and B then joins A's ring. If A itself is met again,
                            // neither branch runs, so it is not linked to itself.
                            coedge->AddNeighbour(first);
                        }
                    }
                }
            }
        }
    }
    out = copy.Detach();
    return 0;
}

// Makes a face that stands apart from any body: the surface is cloned, and edges and vertices are
// shared within this face alone. Copying two adjacent faces by two calls therefore gives two
// separate copies of their common edge. The out pointer is written on success only.
std::int32_t RkFace::CopyTopology(RkFace*& out) const {
    RkgCountedPtr<RkgSurface> clone;
    if (!surface.IsNull()) {
        const std::int32_t status = surface->Clone(clone);
        if (status != 0) {
            return status;
        }
    }
    Box2 domain;
    // Takes the domain from GetUVDomain, where the B-rep copy passes the stored one.
    GetUVDomain(domain);
    RkgCountedPtr<RkFace> face(new RkFace(clone.GetPointer(), 1, outerLoopIndex, domain, tolerance));
    CopyBaseData(*this, *face);
    CopyAttributes(*this, *face);
    TopologyCopier copier;
    for (std::uint32_t l = 0; l < loops.size; ++l) {
        const RkLoop& sourceLoop = NonNull(loops.data[l].GetPointer());
        const RkgCountedPtr<RkLoop> loop(new RkLoop);
        face->AddLoop(loop);
        loop->SetOrientationWithSurface(sourceLoop.GetOrientationWithSurface());
        CopyBaseData(sourceLoop, *loop);
        for (std::uint32_t k = 0; k < sourceLoop.CoEdges().size; ++k) {
            const RkCoEdge& sourceCoEdge = NonNull(sourceLoop.CoEdges().data[k].GetPointer());
            RkgCountedPtr<RkCoEdge> coedge;
            std::int32_t status = copier.CoEdge(sourceCoEdge, *loop, coedge);
            if (status != 0) {
                return status;
            }
            if (!sourceCoEdge.Edge().IsNull()) {
                RkgCountedPtr<RkEdge> edge;
                status = copier.Edge(*sourceCoEdge.Edge(), edge);
                if (status != 0) {
                    return status;
                }
                coedge->SetEdge(edge);
            }
            // Into the ring of the first copied member of the source ring.
            for (const RkCoEdge* member = sourceCoEdge.GetNeighbour(); member != nullptr && member != &sourceCoEdge;
                 member = member->GetNeighbour()) {
                if (RkCoEdge* const* found = copier.coedges.Find(member);
                    found != nullptr && *found != coedge.GetPointer()) {
                    coedge->AddNeighbour(*found);
                    // One link is enough, because the member found has already joined those copied
                    // before it.
                    break;
                }
            }
        }
    }
    out = face.Detach();
    return 0;
}

namespace {

// The copy of the item recorded in the map, else made and recorded.
template <typename T, typename Make>
std::int32_t ThroughMap(const T* source, RkTopoCopyMap& map, RkgCountedPtr<T>& out, Make&& make) {
    // Shared by curves and vertices: the make callback runs only when the map has no copy yet. A
    // null source succeeds with a null result and leaves no record.
    out.Release();
    if (source == nullptr) {
        return 0;
    }
    void* recorded = nullptr;
    if (map.LookupCopy(source, recorded)) {
        // The map hands back an untyped pointer, so a source must be looked up as the same T under
        // which it was recorded.
        out = RkgCountedPtr<T>(static_cast<T*>(recorded));
        return 0;
    }
    const std::int32_t status = make(out);
    if (status == 0) {
        // Recorded after success only. The map gets a bare pointer, so the caller has to keep the
        // copy in something that lasts as long as the map is used.
        map.SetCopy(source, out.GetPointer());
    }
    return status;
}

// Any kind of curve is accepted here; there is no type test as in TopologyCopier::Curve.
std::int32_t CurveThroughMap(const RkgCurve* source, RkTopoCopyMap& map, RkgCountedPtr<RkgCurve>& out) {
    return ThroughMap(source, map, out, [&](RkgCountedPtr<RkgCurve>& made) { return source->Clone(made); });
}

std::int32_t VertexThroughMap(const RkVertex* source, RkTopoCopyMap& map, RkgCountedPtr<RkVertex>& out) {
    return ThroughMap(source, map, out, [&](RkgCountedPtr<RkVertex>& made) { return CopyVertex(source, made); });
}

// Takes the curve ready-made because its two callers obtain it differently, one through the map
// and one by a direct clone. The new edge is not recorded, so copying the same edge twice gives
// two edges that share their vertex copies.
std::int32_t EdgeFrom(const RkEdge& source, RkTopoCopyMap& map, const RkgCountedPtr<RkgCurve>& curve,
                      RkgCountedPtr<RkEdge>& out) {
    RkgCountedPtr<RkVertex> start, end;
    std::int32_t status = VertexThroughMap(source.StartVertex().GetPointer(), map, start);
    if (status == 0) {
        status = VertexThroughMap(source.EndVertex().GetPointer(), map, end);
    }
    if (status != 0) {
        return status;
    }
    out = RkgCountedPtr<RkEdge>(
        new RkEdge(start, end, curve.GetPointer(), source.StoredInterval(), source.GetTolerance()));
    CopyBaseData(source, *out);
    return 0;
}

}  // namespace

// The map covers the curve but not the wire edge, so each call makes a new wire edge, while those
// on one source curve share its clone.
std::int32_t CopyWireEdgeWithContext(const RkWireEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkWireEdge>& out) {
    RkgCountedPtr<RkgCurve> curve;
    const std::int32_t status = CurveThroughMap(source.Curve().GetPointer(), map, curve);
    if (status != 0) {
        return status;
    }
    out = RkgCountedPtr<RkWireEdge>(new RkWireEdge(curve.GetPointer(), source.StoredInterval()));
    CopyBaseData(source, *out);
    return 0;
}

std::int32_t RkWireEdge::CopyTopology(RkTopoCopyMap& map, RkgCountedPtr<RkWireEdge>& out) const {
    return CopyWireEdgeWithContext(*this, map, out);
}

std::int32_t CopyEdgeWithContext(const RkEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkEdge>& out) {
    RkgCountedPtr<RkgCurve> curve;
    const std::int32_t status = CurveThroughMap(source.Curve().GetPointer(), map, curve);
    return status != 0 ? status : EdgeFrom(source, map, curve, out);
}

// Two coedges on one source edge each end up with an edge and a curve of their own, joined only by
// the mapped vertices. Code that needs the edge itself shared has to use the B-rep or face copy.
std::int32_t CopyCoEdgeEdgeWithContext(const RkEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkEdge>& out) {
    RkgCountedPtr<RkgCurve> curve;
    if (!source.Curve().IsNull()) {
        const std::int32_t status = source.Curve()->Clone(curve);
        if (status != 0) {
            return status;
        }
    }
    return EdgeFrom(source, map, curve, out);
}

// Edge and UV curve are made first, so a failure in either returns before a coedge exists and
// leaves the out pointer alone. Neighbour rings are not rebuilt on this route.
std::int32_t CopyCoEdgeWithContext(const RkCoEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkCoEdge>& out) {
    RkgCountedPtr<RkEdge> edge;
    if (!source.Edge().IsNull()) {
        const std::int32_t status = CopyCoEdgeEdgeWithContext(*source.Edge(), map, edge);
        if (status != 0) {
            return status;
        }
    }
    RkgCountedPtr<RkgCurve> curveUV;
    if (!source.CurveUV().IsNull()) {
        const std::int32_t status = source.CurveUV()->Clone(curveUV);
        if (status != 0) {
            return status;
        }
        if (!curveUV.IsNull() && !curveUV->IsOfType(RkgTypeBSplineCurve)) {
            // A clone of another type is dropped without an error, the same outcome as
            // TopologyCopier::Curve gives for a UV use.
            curveUV.Release();
        }
    }
    out = RkgCountedPtr<RkCoEdge>(new RkCoEdge(source.GetOrientationWithLoop(), nullptr, curveUV.GetPointer(),
                                               source.GetOrientationUV(), edge));
    CopyBaseData(source, *out);
    return 0;
}

std::int32_t CopyLoopWithContext(const RkLoop& source, RkTopoCopyMap& map, RkgCountedPtr<RkLoop>& out) {
    RkgCountedPtr<RkLoop> loop(new RkLoop(source.GetOrientationWithSurface()));
    CopyBaseData(source, *loop);
    for (std::uint32_t k = 0; k < source.CoEdges().size; ++k) {
        RkgCountedPtr<RkCoEdge> coedge;
        const std::int32_t status =
            CopyCoEdgeWithContext(palvex::detail::NonNull(source.CoEdges().data[k].GetPointer()), map, coedge);
        if (status != 0) {
            return status;
        }
        loop->AddCoEdge(coedge);
    }
    // Handed out after the last coedge has been added, so a failure leaves the caller's pointer
    // unchanged and releases the partial loop.
    out = loop;
    return 0;
}

namespace {

// A new body of the source's kind in a new context of the source context's
// behaviour and four parameters (not its no-swap flag).
template <typename Body>
std::int32_t MakeWireBodyLike(const RkTopoContext& source, RkgCountedPtr<Body>& out) {
    Body* made = nullptr;
    const std::int32_t status = Body::Create(nullptr, source.Behaviour(), made);
    if (status != 0) {
        return status;
    }
    out = RkgCountedPtr<Body>(made);
    RkTopoContext& context = *out->TopoContext();
    context.SetContextParameters(source.StoredGranularity(), source.GetTolerance(),
                                 source.StoredSmallestFaceThickness(), source.GetScale());
    // Create was already given the behaviour; writing it last makes the source's value the one
    // that stands after the parameters are set.
    context.SetBehaviour(source.Behaviour());
    return 0;
}

// An edge held as a wire edge is copied as the edge it is, so its vertices
// and tolerance come along.
std::int32_t CopyHeldWireEdge(const RkWireEdge& source, RkTopoCopyMap& map, RkgCountedPtr<RkWireEdge>& out) {
    if (!source.IsOfType(kRkEdgeType)) {
        return CopyWireEdgeWithContext(source, map, out);
    }
    RkgCountedPtr<RkEdge> edge;
    const std::int32_t status = CopyEdgeWithContext(static_cast<const RkEdge&>(source), map, edge);
    // On failure the edge is still null, so the result is null too. On success this takes a second
    // reference, which keeps the edge alive when the local one ends.
    out = RkgCountedPtr<RkWireEdge>(edge.GetPointer());
    return status;
}

}  // namespace

// Unlike the other body copies, this one clears the out pointer first, so it is null after a
// failure status. A body without a wire edge copies to an empty one with status 0.
std::int32_t RkSingleWireBody::CopyTopology(RkSingleWireBody*& out) const {
    out = nullptr;
    const RkTopoContext& source = NonNull(TopoContext().GetPointer());
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    RkTopoCopyMap map;
    RkgCountedPtr<RkSingleWireBody> copy;
    std::int32_t status = MakeWireBodyLike(source, copy);
    if (status != 0) {
        return status;
    }
    if (const RkWireEdge* const edge = wireEdge.GetPointer()) {
        RkgCountedPtr<RkWireEdge> edgeCopy;
        status = CopyHeldWireEdge(*edge, map, edgeCopy);
        if (status != 0) {
            return status;
        }
        copy->wireEdge = edgeCopy;
    }
    out = copy.Detach();
    return 0;
}

std::int32_t RkWireBody::CopyTopology(RkWireBody*& out) const {
    const RkTopoContext& source = NonNull(TopoContext().GetPointer());
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    // One map serves all the edges, so neighbours stay connected: a chain of three edges over four
    // vertices gives four vertex copies, not six.
    RkTopoCopyMap map;
    RkgCountedPtr<RkWireBody> copy;
    std::int32_t status = MakeWireBodyLike(source, copy);
    if (status != 0) {
        return status;
    }
    copy->wireEdges.Reserve(wireEdges.size);
    for (std::uint32_t i = 0; i < wireEdges.size; ++i) {
        RkgCountedPtr<RkWireEdge> edgeCopy;
        if (const RkWireEdge* const edge = wireEdges.data[i].GetPointer()) {
            status = CopyHeldWireEdge(*edge, map, edgeCopy);
            if (status != 0) {
                return status;
            }
        }
        // A null entry is appended as null, so an index into the source's edges names the matching
        // edge in the copy.
        copy->wireEdges.Append(edgeCopy);
    }
    out = copy.Detach();
    return 0;
}

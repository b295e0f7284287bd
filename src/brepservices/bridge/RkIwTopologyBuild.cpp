/*
 * Rebuilds library topology from a kit B-rep: edges first, then faces with loops and coedges shell
 * by shell, and last the neighbour links between coedges. A BuildState shared by the helpers maps
 * kit addresses to library objects, so shared vertices, curves and surfaces stay shared. New
 * connexes are gathered apart and replace the data's own only after every step has succeeded.
 * CreateBrepDataFromIwBrep wraps this for a caller that has a context but no data yet.
 */
#include "brepservices/bridge/RkIwTopologyBuild.h"

#include <cmath>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwLinks.h"
#include "base/util/RkMapPtrToPtr.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

namespace {

using Key = std::uintptr_t;
// Addresses serve as plain integers for both the keys and the values of the maps, so a map entry
// holds no reference.
template <class T>
Key KeyOf(const T* item) {
    return reinterpret_cast<Key>(item);
}

// Tests whether range a lies within range b, with slack that grows with the size of a. For a =
// [-1e-12, 1] and b = [0, 1] the slack is about 2e-12, so a passes; a = [0, 1.1] fails. Calling it
// both ways round tests for equal ranges.
bool Contains(double aMin, double aMax, double bMin, double bMax) {
    const double t = 1e-12 * (1.0 + std::fabs(aMin) + std::fabs(aMax));
    return aMin + t >= bMin && bMax >= aMax - t;
}

// The library item gets its own copy of the record, as the source goes away with the kit item. An
// item without a source is left unchanged.
void CopySource(const IwAObject& kitItem, RkStep& item) {
    if (RkIwSourceForIw* source = GetKitObjectSource(&kitItem))
        item.SetSpecificBaseData(new RkSpecificBaseData(*source->GetSpecificBaseData()));
}

// Counted library objects made during one build, kept alive by the maps'
// owners below.
struct BuildState {
    // Tolerance of the whole kit B-rep. Items whose tolerance equals it exactly get none of their
    // own.
    double kitTolerance = 0.0;
    // The maps store bare addresses. The held arrays below own the objects, so each new map entry
    // needs a matching Append, or a later lookup could return a dead pointer.
    RkMapPtrToPtr curves{10};
    RkMapPtrToPtr vertices{10};
    RkMapPtrToPtr surfaces{10};
    RkMapPtrToPtr coedgeOfUse{10};
    RkgArray<RkgCountedPtr<RkgCurve>> heldCurves;
    RkgArray<RkgCountedPtr<RkgSurface>> heldSurfaces;
    RkgArray<RkgCountedPtr<RkVertex>> heldVertices;
    // Runs parallel to the kit's edge list: entry i is made from kit edge i, and BuildFace relies
    // on that when it indexes here.
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
};

// Converts a kit curve on first sight and returns the same library curve afterwards, so two edges
// on one kit curve share one object. A failed conversion is not recorded.
std::int32_t ConvertedCurve(BuildState& state, const IwCurve* kitCurve, RkgCountedPtr<RkgCurve>& out) {
    Key found = 0;
    if (state.curves.Lookup(KeyOf(kitCurve), found)) {
        out = reinterpret_cast<RkgCurve*>(found);
        return 0;
    }
    const std::int32_t status = ConvertIwCurveToCurve(kitCurve, out);
    if (status != 0) return status;
    state.heldCurves.Append(out);
    state.curves[KeyOf(kitCurve)] = KeyOf(out.GetPointer());
    return 0;
}

// Edges that meet at a kit vertex must receive the same library vertex, or they would no longer be
// joined; the map ensures this.
RkgCountedPtr<RkVertex> VertexOf(BuildState& state, const IwVertex* kitVertex) {
    Key found = 0;
    if (state.vertices.Lookup(KeyOf(kitVertex), found)) return RkgCountedPtr<RkVertex>(reinterpret_cast<RkVertex*>(found));
    Point3 point;
    IwVector3dToPoint(point, kitVertex->GetPoint());
    auto* const vertex = new RkUniqueVertex(point, 0.0);
    // The comparison is exact, so the slightest difference from the B-rep tolerance is stored on
    // the vertex.
    if (kitVertex->GetTolerance() != state.kitTolerance) vertex->SetTolerance(kitVertex->GetTolerance());
    RkgCountedPtr<RkVertex> held(vertex);
    state.heldVertices.Append(held);
    state.vertices[KeyOf(kitVertex)] = KeyOf(vertex);
    return held;
}

// Makes one library edge per kit edge, in the same order. An edge without a curve or without an
// end vertex is accepted and left without that part.
std::int32_t BuildEdges(BuildState& state, const IwBrep& brep) {
    const IwTA<IwEdge*>& kitEdges = brep.GetEdges();
    for (std::uint32_t i = 0; i < kitEdges.GetSize(); ++i) {
        const IwEdge* kitEdge = kitEdges[i];
        RkgCountedPtr<RkEdge> edge(new RkEdge);
        CopySource(*kitEdge, *edge);
        if (const IwCurve* kitCurve = kitEdge->GetCurve()) {
            RkgCountedPtr<RkgCurve> curve;
            const std::int32_t status = ConvertedCurve(state, kitCurve, curve);
            if (status != 0) return status;
            edge->SetCurve(curve.GetPointer());
            const IwExtent1d& own = kitEdge->GetInterval();
            const IwExtent1d natural = kitCurve->GetNaturalInterval();
            // The interval is stored only when it differs from the curve's natural one. An edge
            // over [0, 0.5] on a curve over [0, 1] fails the second test and gets its interval;
            // one over [0, 1] does not.
            if (!(Contains(own.min, own.max, natural.min, natural.max) &&
                  Contains(natural.min, natural.max, own.min, own.max))) {
                Interval interval;
                IwExtent1dToInterval(interval, own);
                edge->SetInterval(interval);
            }
        }
        if (kitEdge->GetStartVertex() != nullptr) edge->SetStartVertex(VertexOf(state, kitEdge->GetStartVertex()));
        if (kitEdge->GetEndVertex() != nullptr) edge->SetEndVertex(VertexOf(state, kitEdge->GetEndVertex()));
        if (kitEdge->GetTolerance() != state.kitTolerance) edge->SetTolerance(kitEdge->GetTolerance());
        state.edges.Append(edge);
    }
    return 0;
}

// A linear search, run once for each edge-use, so the cost grows with edges times edge-uses. The
// position found is also the index into the state's edges.
std::int32_t EdgeIndex(const IwBrep& brep, const IwEdge* edge) {
    const IwTA<IwEdge*>& kitEdges = brep.GetEdges();
    for (std::uint32_t i = 0; i < kitEdges.GetSize(); ++i)
        if (kitEdges[i] == edge) return static_cast<std::int32_t>(i);
    return -1;
}

// Builds one library face from a face-use and adds it to the shell. BuildEdges must have run
// first. An error leaves the shell partly filled, which does no harm to the data because the
// caller then drops the whole build.
std::int32_t BuildFace(BuildState& state, const IwBrep& brep, const IwFaceuse* use, RkShell& shell) {
    const IwFace* kitFace = use->GetFace();
    RkgCountedPtr<RkFace> face(new RkFace);
    CopyGenericDataFromKit(kitFace, face.GetPointer(), RkIwAttributeIds::FaceCorrespondence);
    CopyModellerAttributesFromKit(kitFace, face.GetPointer());
    if (kitFace->GetTolerance() != state.kitTolerance) face->SetTolerance(kitFace->GetTolerance());
    if (const IwSurface* kitSurface = kitFace->GetSurface()) {
        Key found = 0;
        RkgCountedPtr<RkgSurface> surface;
        // Faces on the same kit surface share one library surface, as with curves.
        if (state.surfaces.Lookup(KeyOf(kitSurface), found)) {
            surface = reinterpret_cast<RkgSurface*>(found);
        } else {
            const std::int32_t status = ConvertIwSurfaceToSurface(kitSurface, surface);
            if (status != 0) return status;
            state.heldSurfaces.Append(surface);
            state.surfaces[KeyOf(kitSurface)] = KeyOf(surface.GetPointer());
        }
        face->SetSurface(surface);
        const IwExtent2d& domain = kitFace->GetUVDomain();
        const IwExtent2d natural = kitSurface->GetNaturalUVDomain();
        const bool inside = Contains(domain.u.min, domain.u.max, natural.u.min, natural.u.max) &&
                            Contains(domain.v.min, domain.v.max, natural.v.min, natural.v.max);
        const bool naturalInside = Contains(domain.u.min, domain.u.max, natural.u.min, natural.u.max) &&
                                   Contains(natural.u.min, natural.u.max, domain.u.min, domain.u.max) &&
                                   Contains(domain.v.min, domain.v.max, natural.v.min, natural.v.max) &&
                                   Contains(natural.v.min, natural.v.max, domain.v.min, domain.v.max);
        // A domain is stored only if it is non-empty, lies inside the natural one and is smaller.
        // On a natural range of [0, 4] by [0, 1], a domain of [0, 1] by [0, 1] is stored; the full
        // range is not, nor is one reaching to u = 5.
        if (!domain.IsEmpty() && inside && !naturalInside) {
            Box2 box;
            IwExtent2dToBox2(box, domain);
            face->SetUVDomain(box);
        }
    } else {
        // A face without a surface ends the whole build.
        return 200;
    }
    IwTA<IwLoopuse*> loopuses;
    use->GetLoopuses(loopuses);
    for (std::uint32_t l = 0; l < loopuses.GetSize(); ++l) {
        const IwLoopuse* loopuse = loopuses[l];
        // All loops of the face take their orientation from the face-use: 1 when it is the same as
        // the face, else 0.
        RkgCountedPtr<RkLoop> loop(new RkLoop(use->GetOrientation() == IW_OT_SAME ? 1 : 0));
        IwTA<IwEdgeuse*> edgeuses;
        loopuse->GetEdgeuses(edgeuses);
        for (std::uint32_t u = 0; u < edgeuses.GetSize(); ++u) {
            const IwEdgeuse* edgeuse = edgeuses[u];
            const std::int32_t index = EdgeIndex(brep, edgeuse->GetEdge());
            if (index < 0) return 200;
            RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
            coedge->SetOrientationWithLoop(edgeuse->GetOrientation() == IW_OT_SAME ? 1 : 0);
            coedge->SetEdge(state.edges[index]);
            if (const IwCurve* kitUV = edgeuse->GetTrimCurveOfPair()) {
                RkgCountedPtr<RkgCurve> uv;
                const std::int32_t status = ConvertIwCurveToCurve(kitUV, uv);
                if (status != 0) return status;
                // Only a curve of type 14033 is kept as UV curve. For another type the coedge gets
                // null, though its orientation is still passed.
                coedge->SetCurveUVAndOrientation(uv.GetPointer() != nullptr && uv->IsOfType(14033) ? uv.GetPointer()
                                                                                                    : nullptr,
                                                 edgeuse->GetOrientation() == IW_OT_SAME ? 1 : 0);
            }
            // The neighbour pass finds coedges through this entry after all faces exist. The array
            // below holds the reference, since the map does not.
            state.coedgeOfUse[KeyOf(edgeuse)] = KeyOf(coedge.GetPointer());
            state.coedges.Append(coedge);
            loop->AddCoEdge(coedge);
        }
        CopySource(*loopuse->GetLoop(), *loop);
        // A loop that received no coedges is dropped.
        if (loop->CoEdges().size != 0) face->AddLoop(loop);
    }
    // Loop 0 is taken as the outer one, which matches ConvertFaceToIw moving the outer loop to the
    // front on the way to the kit.
    face->SetOuterLoopIndex(0);
    CopySource(*kitFace, *face);
    return shell.AddFace(face, use->GetOrientation() == IW_OT_SAME ? 1 : 0) == 0 ? 0 : -1;
}

// The two neighbours of an edge-use around its edge.
void Neighbours(const IwEdgeuse* use, const IwEdgeuse*& first, const IwEdgeuse*& second) {
    // A shell-owned edge-use has a single radial partner, reported as both neighbours.
    if (use->GetOwnerKind() == IwEdgeuse::kOwnedByShell) {
        first = second = use->GetRadial(0);
        return;
    }
    const IwEdgeuse* lead = use->GetEdge()->GetFirstEdgeuse();
    // The radial order is swapped when this use runs against the edge's first one. If the first is
    // the same way and this one opposite, the first neighbour is radial 0 and the second radial 1.
    const bool agrees = lead == nullptr || lead->GetOrientation() == use->GetOrientation();
    first = agrees ? use->GetRadial(1) : use->GetRadial(0);
    second = agrees ? use->GetRadial(0) : use->GetRadial(1);
}

// Null means the use has no coedge in this build, for example because its region was skipped.
RkCoEdge* CoEdgeOf(const BuildState& state, const IwEdgeuse* use) {
    Key found = 0;
    if (use == nullptr || !state.coedgeOfUse.Lookup(KeyOf(use), found)) return nullptr;
    return reinterpret_cast<RkCoEdge*>(found);
}

}  // namespace

// Replaces the topology of the data by one built from the kit B-rep. Null arguments give 200, and
// data without a context raises an assertion. Failures while building return before the data is
// touched.
std::int32_t BuildTopologyFromIwBrep(RkBrepData* data, const IwBrep* brep, std::uint8_t check) {
    if (data == nullptr || brep == nullptr) return 200;
    RkgCountedPtr<RkTopoContext> context = data->TopoContext();
    if (context.IsNull()) RaiseStrongAssert();
    BuildState state;
    state.kitTolerance = brep->GetTolerance();

    // Edges come first because BuildFace looks them up by index.
    std::int32_t status = BuildEdges(state, *brep);
    if (status != 0) return status;

    // Built apart: the data's own topology stays until the build is whole.
    RkBrepData::ConnexList built;
    bool flag = false;
    const bool hasFlag = GetIwOrientationFlag(brep, flag) == 0;
    const IwTA<IwRegion*>& regions = brep->GetRegions();
    // More than one region means that space is divided, so the shells are made closed; a single
    // region gives open shells.
    const bool closed = regions.GetSize() > 1;
    for (std::uint32_t r = 0; r < regions.GetSize(); ++r) {
        const IwRegion* region = regions[r];
        // The region marked as outer is skipped unless it is the only one. A block with an outer
        // and an inner region gives one connex, while a sheet in a single marked region is still
        // built.
        if (region->GetOuterRegionMark() == 1 && regions.GetSize() != 1) continue;
        RkgCountedPtr<RkConnex> connex(new RkConnex);
        for (std::uint32_t s = 0; s < region->GetShells().GetSize(); ++s) {
            const IwShell* kitShell = region->GetShells()[s];
            RkgCountedPtr<RkShell> shell(new RkShell(closed ? 1 : 0));
            IwFaceuse* start = kitShell->GetFirstFaceuse();
            if (start == nullptr) return 200;
            // With a stored flag, the walk starts on the side it asks for: a set flag replaces an
            // opposite use by its mate, a clear flag replaces a same-way use. Without a flag the
            // shell's first use stands.
            if (hasFlag && ((flag && start->GetOrientation() == IW_OT_OPPOSITE) ||
                            (!flag && start->GetOrientation() == IW_OT_SAME)))
                start = start->GetMate();
            IwTA<IwFaceuse*> uses;
            uses.Add(start);
            // Gathers the uses of the shell reachable from the start; each one becomes a face.
            IwShell::CollectFaceuses(start, uses);
            for (std::uint32_t f = 0; f < uses.GetSize(); ++f) {
                status = BuildFace(state, *brep, uses[f], *shell);
                if (status != 0) return status;
            }
            CopySource(*kitShell, *shell);
            connex->AddShell(shell);
        }
        CopySource(*region, *connex);
        built.Append(connex);
    }

    // Neighbour rings.
    bool solid = built.size > 0 && built[0]->IsSolid();
    RkgArray<Key> uses, coedges;
    // Keys and values are paired by position below, so both lists must come out in the same order,
    // with the map unchanged between the two calls.
    state.coedgeOfUse.GetKeys(uses);
    state.coedgeOfUse.GetValues(coedges);
    for (std::uint32_t i = 0; i < uses.size; ++i) {
        const auto* use = reinterpret_cast<const IwEdgeuse*>(uses[static_cast<std::int32_t>(i)]);
        auto* coedge = reinterpret_cast<RkCoEdge*>(coedges[static_cast<std::int32_t>(i)]);
        const IwEdgeuse* first = nullptr;
        const IwEdgeuse* second = nullptr;
        Neighbours(use, first, second);
        RkCoEdge* other = nullptr;
        // An open body links only to the first neighbour, and none is linked if that use has no
        // coedge. A solid tries further candidates.
        if (!solid) {
            other = CoEdgeOf(state, first);
        } else {
            other = CoEdgeOf(state, first);
            // If the first neighbour has no coedge, the search steps over it to that use's own
            // second neighbour, and then falls back on the second neighbour of the starting use.
            if (other == nullptr && first != nullptr) {
                const IwEdgeuse* a = nullptr;
                const IwEdgeuse* b = nullptr;
                Neighbours(first, a, b);
                other = CoEdgeOf(state, b);
            }
            if (other == nullptr) other = CoEdgeOf(state, second);
        }
        // A coedge is not made its own neighbour, which could come up when the search leads back
        // to its start.
        if (other != nullptr && other != coedge) coedge->AddNeighbour(other);
    }

    // The build is whole: the data takes it.
    if (context->Bodies().size != 1) {
        RkgCountedPtr<RkTopoContext> own(new RkTopoContext(context->Behaviour()));
        if (data->SetTopoContext(own) != 0) return -1;
        context = own;
    }
    context->SetTolerance(brep->GetTolerance());
    context->SetBehaviourBit0(true);
    RkBrepData::ConnexList& target = data->Connexes();
    // From here the old topology is gone, and a nonzero validity result below reports on the new
    // one without restoring it.
    target.Clear();
    for (std::uint32_t i = 0; i < built.size; ++i) data->AddConnex(built[static_cast<std::int32_t>(i)]);
    CopySource(*brep, *data);
    return check != 0 ? static_cast<std::int32_t>(data->CheckValidity(0, nullptr)) : 0;
}

// Makes empty data in the given context and fills it from the kit B-rep. Validity is checked too,
// so a nonzero check result also means no data is returned, and *out stays null on every failure
// after its own null test.
std::int32_t CreateBrepDataFromIwBrep(const IwBrep* brep, RkTopoContext* context, RkBrepData** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (context == nullptr) return 200;
    RkBrepData* made = nullptr;
    const std::int32_t created = RkBrepData::CreateEmpty(context, context->Behaviour(), made);
    if (created != 0) return created;
    // The counted pointer drops the new data on a failed build; on success Detach passes it to the
    // caller.
    RkgCountedPtr<RkBrepData> data(made);
    const std::int32_t status = BuildTopologyFromIwBrep(data.GetPointer(), brep, 1);
    if (status != 0) return status;
    *out = data.Detach();
    return 0;
}

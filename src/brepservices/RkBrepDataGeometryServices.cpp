// Services of B-rep data over its whole geometry: the kinds it holds, the
// geometry collection of the writer, 3D curves from UV curves, the tolerance
// checks and clean-ups, the un-sharing of geometry, and the entries to the
// B-rep services of its context. The outer loops, found by tessellating, are
// with the triangulation (triangulation/face/RkBrepDataOuterLoops.cpp).

#include <cmath>
#include <map>
#include <limits>
#include <type_traits>

#include "brepservices/RkTopoContextTools.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgGeometryRegistry.h"
#include "topology/RkBrepData.h"
#include "topology/RkEdge.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkShell.h"

namespace {

using palvex::detail::NonNull;

// The surface kinds that are not other kinds: B-splines and planes, by
// exact type, so that every analytic or derived surface counts as other.
bool IsTestedSurfaceKind(const RkgSurface& surface) {
    const std::uint32_t kind = surface.GetType();
    return kind == RkgTypeBSplineSurface || kind == RkgTypePlane;
}

// The data must stand in a topology context; the services below fetch it through here before they
// work.
RkTopoContext& ContextOf(const RkBrepData& data) { return NonNull(data.TopoContext().GetPointer()); }

// The tolerance statistics of VerifyTolerances.
struct ToleranceSpread {
    // The limits start inverted, so a spread to which nothing was added passes both comparisons in
    // VerifyTolerances.
    double minimum = std::numeric_limits<double>::max();
    double maximum = -std::numeric_limits<double>::max();
    double sum = 0.0;
    std::uint32_t count = 0;

    void Add(double value) {
        minimum = std::fmin(minimum, value);
        maximum = std::fmax(maximum, value);
        sum += value;
        ++count;
    }
};

}  // namespace

// Stops at the first surface, UV curve or edge curve of another kind. The surface is tested by
// exact type, a UV curve by being a B-spline, and an edge curve only by its special form. A
// missing surface, UV curve, edge or 3D curve does not count as another kind.
bool RkFace::HasOtherGeometryKinds() const {
    if (surface && !IsTestedSurfaceKind(*surface)) {
        return true;
    }
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        const RkLoop& loop = NonNull(loops.data[i].GetPointer());
        for (std::uint32_t j = 0; j < loop.CoEdges().size; ++j) {
            const RkCoEdge& coedge = NonNull(loop.CoEdges().data[j].GetPointer());
            if (coedge.CurveUV() && !coedge.CurveUV()->IsOfType(RkgTypeBSplineCurve)) {
                return true;
            }
            // The edge's curve as held: the test walks every coedge after a
            // read and takes no counts on the way.
            const RkgCurve* const curve = coedge.Edge() ? coedge.Edge()->Curve().GetPointer() : nullptr;
            if (curve != nullptr && curve->HasSpecialForm()) {
                return true;
            }
        }
    }
    return false;
}

// The reading scope lives until the return, so it covers the whole test of the faces.
bool RkBrepData::HasOtherGeometryKinds() {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    NonNull(TopoContext().GetPointer());
    return TestFacesForBehaviourBit3();
}

// Offers the geometry face by face: for each coedge its UV curve and then its 3D curve, and after
// all loops the surface. Pointers are handed to RegisterGeometry as they are, null ones included,
// and geometry shared by several coedges or faces is offered again for each of them.
std::int32_t RkBrepData::CollectGeometries(RkgArray<RkgGeometry*>& collector) {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    palvex::detail::ForEachShellFace(Connexes(), [&collector](RkShell&, RkFace& face, std::uint32_t, std::uint32_t) {
        for (std::uint32_t i = 0; i < face.Loops().size; ++i) {
            const RkLoop& loop = NonNull(face.Loops().data[i].GetPointer());
            for (std::uint32_t j = 0; j < loop.CoEdges().size; ++j) {
                const RkCoEdge& coedge = NonNull(loop.CoEdges().data[j].GetPointer());
                RegisterGeometry(coedge.CurveUV().GetPointer(), collector);
                RegisterGeometry(coedge.Curve3d().GetPointer(), collector);
            }
        }
        RegisterGeometry(face.Surface().GetPointer(), collector);
    });
    return 0;
}

// Fills in missing 3D curves from the UV curves on each face's surface. A face without surface, or
// with flag 0 a missing UV curve outside the exception below, ends the call with 200; curves set
// before that stay on their edges. A curve that cannot be made is only counted, and the walk goes
// on.
std::int32_t RkBrepData::ComputeCurves3d(std::uint8_t onlyWhereNeighbourLacksUV) {
    PrepareChange();
    RkTopoContext& context = ContextOf(*this);
    double tolerance = context.GetTolerance();
    FaceList faces;
    GetFaces(faces, nullptr);
    std::uint32_t failures = 0;
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        const RkFace& face = NonNull(faces.data[f].GetPointer());
        if (face.Surface().IsNull()) {
            return 200;
        }
        const RkgSurface& surface = *face.Surface();
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = NonNull(face.Loops().data[l].GetPointer());
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = NonNull(loop.CoEdges().data[c].GetPointer());
                // Existing 3D curves are kept; the walk only fills gaps.
                if (!coedge.Curve3d().IsNull()) {
                    continue;
                }
                const bool hasUV = !coedge.CurveUV().IsNull();
                // A lone coedge without UV curve, in a face that has further loops, is passed over
                // instead of ending the call with 200.
                if (!hasUV && loop.CoEdges().size == 1 && face.Loops().size > 1) {
                    continue;
                }
                if (onlyWhereNeighbourLacksUV != 0) {
                    // With the flag set, the work is limited to coedges that have a UV curve and
                    // whose neighbour exists but has none. Here a coedge without UV curve is
                    // skipped, not refused.
                    if (!hasUV || coedge.GetNeighbour() == nullptr || !coedge.GetNeighbour()->CurveUV().IsNull()) {
                        continue;
                    }
                } else if (!hasUV) {
                    return 200;
                }
                RkgCountedPtr<RkgCurve> made;
                std::int32_t status = 0;
                if (context.IsBehaviourBit1Set()) {
                    RkgCountedPtr<RkgCurve> across;
                    status = ComputeSpaceCurveAcrossSeams(surface, surface.IsPeriodic(1), surface.IsPeriodic(0),
                                                          *coedge.CurveUV(), tolerance, across);
                    // Only a B-spline is accepted from the try across the seams; with any other
                    // outcome made stays null and the plain way below is taken.
                    if (status == 0 && across && across->IsOfType(RkgTypeBSplineCurve)) {
                        made = across;
                    }
                }
                // status is overwritten here, so a failed try across the seams does not count as a
                // failure by itself.
                if (made.IsNull()) {
                    status = surface.MakeSpaceCurve(*coedge.CurveUV(), coedge.CurveUV()->GetInterval(), &tolerance,
                                                    made);
                }
                if (status != 0 || made.IsNull()) {
                    ++failures;
                    continue;
                }
                // The new curve runs as the UV curve does, while the edge's curve is read through
                // the orientation with the loop. When the two flags differ, as with UV 1 and loop
                // 0, the curve is reversed before the edge gets it; with 0 and 0 it stays.
                if (coedge.GetOrientationUV() != coedge.GetOrientationWithLoop()) {
                    status = made->Reverse();
                    if (status != 0) {
                        return status;
                    }
                }
                NonNull(coedge.Edge().GetPointer()).SetCurve(made.GetPointer());
            }
        }
    }
    if (failures == 0) {
        return 0;
    }
    // A counted failure is forgiven if the curves are complete after all, as when the other coedge
    // of the same edge supplied the curve later in the walk.
    return HasCurves3d() ? 0 : -1;
}

// Without adjust, the tolerances that deviate from the data's own are gathered and judged: 0 when
// they lie within the band, 6 when not. With adjust, the answer is that of ResetSmallTolerances,
// so 7 reports that something was changed.
std::int32_t RkBrepData::VerifyTolerances(std::uint8_t adjust) {
    RkTopoContext& context = ContextOf(*this);
    const palvex::detail::ReadingScope reading(&context);
    if (adjust != 0) {
        SetEntityModified(context, true);
    }
    const double tolerance = GetTolerance();
    ToleranceSpread spread;
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    std::int32_t status = GetEdges(edges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const RkEdge& edge = NonNull(edges.data[i].GetPointer());
        // Zero is left out because it would pull the minimum down to 0 and fail the lower limit;
        // the data's own tolerance is no deviation.
        if (edge.GetTolerance() != 0.0 && edge.GetTolerance() != tolerance) {
            spread.Add(edge.GetTolerance());
        }
        for (const RkVertex* vertex : {edge.StartVertex().GetPointer(), edge.EndVertex().GetPointer()}) {
            // Only vertices above the tolerance are taken, so a vertex can break the upper limit
            // but not the lower one. One shared by several edges is added again for each, which
            // leaves the minimum and maximum as they are.
            if (vertex != nullptr && vertex->Tolerance() > tolerance) {
                spread.Add(vertex->Tolerance());
            }
        }
    }
    FaceList faces;
    GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        const double faceTolerance = NonNull(faces.data[i].GetPointer()).GetTolerance();
        if (faceTolerance != 0.0 && faceTolerance != tolerance) {
            spread.Add(faceTolerance);
        }
    }
    if (adjust == 0) {
        // With a tolerance of 0.01 the gathered values must lie above 0.0099 and below 1.0, so a
        // face at 0.005 gives 6. If nothing was gathered, the answer is 0.
        return spread.minimum > 0.99 * tolerance && 100.0 * tolerance > spread.maximum ? 0 : 6;
    }
    // The reset keeps the context tolerance: a wider one would hide the
    // items it no longer resets.
    return ResetSmallTolerances();
}

// Sets the tolerances of edges, single-point vertices and faces to 0.0 where they are no wider
// than the context's. Answers 7 when something changed and 0 when nothing did; a failing GetEdges
// or GetFaces passes its own status on, and in the latter case the edges and vertices already
// reset stay so.
std::int32_t RkBrepData::ResetSmallTolerances() {
    PrepareChange();
    const double tolerance = ContextOf(*this).GetTolerance();
    bool changed = false;
    // A value equal to the tolerance counts as small. Zero does not, so items that are already
    // reset do not report a change, and a second call finds nothing to do.
    const auto small = [tolerance](double value) { return value <= tolerance && value != 0.0; };
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    std::int32_t status = GetEdges(edges);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        RkEdge* edge = edges.data[i].GetPointer();
        if (edge == nullptr) {
            continue;
        }
        if (small(edge->GetTolerance())) {
            edge->SetTolerance(0.0);
            changed = true;
        }
        for (RkVertex* vertex : {edge->StartVertex().GetPointer(), edge->EndVertex().GetPointer()}) {
            // The type test has to come before the cast, which holds only for RkUniqueVertex;
            // vertices of other types keep their tolerance.
            if (vertex != nullptr && vertex->IsOfType(kRkUniqueVertexType) && small(vertex->Tolerance())) {
                static_cast<RkUniqueVertex*>(vertex)->SetTolerance(0.0);
                changed = true;
            }
        }
    }
    FaceList faces;
    status = GetFaces(faces, nullptr);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* face = faces.data[i].GetPointer();
        if (face != nullptr && small(face->GetTolerance())) {
            face->SetTolerance(0.0);
            changed = true;
        }
    }
    return changed ? 7 : 0;
}

// Gives every user of a shared surface or curve its own object, each kind on request. A failed
// clone does not stop the walk: that user keeps the shared geometry, and the call answers -1 at
// the end whatever the clone's own status was.
std::int32_t RkBrepData::MakeGeometryUnique(std::uint8_t surfaces, std::uint8_t curves) {
    if (surfaces == 0 && curves == 0) {
        return 0;
    }
    PrepareChange();
    RkTopoCopyMap met;
    std::int32_t error = 0;
    // The first user keeps the geometry; later ones get a clone of it.
    const auto unshare = [&met, &error](auto* geometry, auto&& assign) {
        if (geometry == nullptr) {
            return;
        }
        void* seen = nullptr;
        // True from the second user on. With three faces on one surface, the first keeps it and
        // the other two get a clone each.
        if (met.LookupCopy(geometry, seen)) {
            RkgCountedPtr<std::remove_pointer_t<decltype(geometry)>> clone;
            const std::int32_t status = geometry->Clone(clone);
            if (status != 0 || clone.IsNull()) {
                error = status != 0 ? status : -1;
            } else {
                assign(clone);
            }
        }
        // Entered after the lookup, or the first user would already be taken for a repeat. The key
        // is the original, because that is what the later users still point to.
        met.SetCopy(geometry, geometry);
    };
    if (surfaces != 0) {
        FaceList faces;
        GetFaces(faces, nullptr);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            RkFace& face = NonNull(faces.data[i].GetPointer());
            unshare(face.Surface().GetPointer(),
                    [&face](const RkgCountedPtr<RkgSurface>& clone) { face.SetSurface(clone); });
        }
    }
    if (curves != 0) {
        RkgArray<RkgCountedPtr<RkEdge>> edges;
        GetEdges(edges);
        // The curves are walked by edge and not by coedge, so the coedges on one edge go on
        // sharing its curve.
        for (std::uint32_t i = 0; i < edges.size; ++i) {
            RkEdge& edge = NonNull(edges.data[i].GetPointer());
            unshare(edge.Curve().GetPointer(),
                    [&edge](const RkgCountedPtr<RkgCurve>& clone) { edge.SetCurve(clone.GetPointer()); });
        }
    }
    return error != 0 ? -1 : 0;
}

// These entries add the data's context and pass the data itself along, so the tools know both the
// context and the body meant.
std::int32_t RkBrepData::ClearCurves3d() { return RkTopoContextTools::ClearCurves3d(ContextOf(*this), this); }

std::int32_t RkBrepData::ClearUVCurves() { return RkTopoContextTools::ClearUVCurves(ContextOf(*this), this); }

std::int32_t RkBrepData::RepairPeriodicUVCurves() {
    return RkTopoContextTools::RepairPeriodicUVCurves(ContextOf(*this), this);
}

std::int32_t RkBrepData::UpdateUVDomains(std::uint8_t flag) {
    PrepareChange();
    // The context is looked up after PrepareChange, so the tools get the one the data has by then.
    return RkTopoContextTools::UpdateUVDomains(ContextOf(*this), this, flag);
}

namespace {

// The faces of the copy whose surface a face of another body of the old
// context uses get a clone of it, one clone per surface.
std::int32_t PrivatizeSurfacesOfCopy(RkTopoContext& context, const RkBrepData& data, RkBrepData& copy) {
    RkBrepData::FaceList others;
    context.MapTopoItems(others, &data, 0);
    RkTopoCopyMap used;
    for (std::uint32_t i = 0; i < others.size; ++i) {
        if (const RkgSurface* surface = NonNull(others.data[i].GetPointer()).Surface().GetPointer()) {
            // The map serves as a set here: only the key matters, and the stored copy stays null.
            used.SetCopy(surface, nullptr);
        }
    }
    std::map<const RkgSurface*, RkgCountedPtr<RkgSurface>> clones;
    RkBrepData::FaceList faces;
    copy.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace& face = NonNull(faces.data[i].GetPointer());
        const RkgSurface* surface = face.Surface().GetPointer();
        void* unused = nullptr;
        // A surface that no other body uses needs no clone, and a face without surface has nothing
        // to protect.
        if (surface == nullptr || !used.LookupCopy(surface, unused)) {
            continue;
        }
        // The first lookup creates a null entry, and Clone fills it through the reference. Two
        // faces of the copy that share a surface find the same entry and so still share one
        // surface afterwards.
        RkgCountedPtr<RkgSurface>& clone = clones[surface];
        if (clone.IsNull()) {
            const std::int32_t status = surface->Clone(clone);
            if (status != 0 || clone.IsNull()) {
                return status != 0 ? status : -1;
            }
        }
        face.SetSurface(clone);
    }
    return 0;
}

// The adjustment in place on a context of its own; on a shared one on a
// copy whose topology is then exchanged with the data's.
template <typename Adjust>
std::int32_t AdjustInOwnContext(RkBrepData& data, Adjust&& adjust) {
    RkTopoContext& context = ContextOf(data);
    // The adjustments below are handed a whole context, not one body. Working in place is
    // therefore limited to a context whose single body is this data; any other body in it would be
    // adjusted along.
    if (context.Bodies().size == 1 && context.Bodies().data[0] == &data) {
        return adjust(context, data);
    }
    (void)data.Connexes();  // the modifying discipline
    RkBrepData* raw = nullptr;
    std::int32_t status = data.CopyTopology(raw);
    if (status != 0) {
        return status;
    }
    // The counted pointer takes charge of the raw copy, so each return below lets it go.
    const RkgCountedPtr<RkBrepData> copy(raw);
    // The copy still stands on the surfaces of the old context, where other
    // bodies may use them too: it takes its own before they are changed.
    status = PrivatizeSurfacesOfCopy(context, data, *copy);
    if (status != 0) {
        return status;
    }
    status = adjust(ContextOf(*copy), *copy);
    // The data gets the adjusted topology only after success. When adjust fails, the copy is
    // dropped without the exchange.
    if (status == 0) {
        status = data.SwapContents(*copy);
    }
    return status;
}

}  // namespace

// The body argument is ignored: the tool runs over the whole context, which AdjustInOwnContext has
// chosen. The list is captured as a pointer and used before the call returns.
std::int32_t RkBrepData::AdjustUVDomains(const RkgArray<std::int32_t>* types) {
    return AdjustInOwnContext(*this, [types](RkTopoContext& context, RkBrepData&) {
        return RkTopoContextTools::AdjustUVDomains(context, types);
    });
}

// Takes the same route, in place or by way of a copy, with a tolerance in place of the list of
// types.
std::int32_t RkBrepData::AdjustUVDomainsByValue(double tolerance) {
    return AdjustInOwnContext(*this, [tolerance](RkTopoContext& context, RkBrepData&) {
        return RkTopoContextTools::AdjustUVDomainsByValue(context, tolerance);
    });
}

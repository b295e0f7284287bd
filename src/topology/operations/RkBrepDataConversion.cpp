// The conversion of B-rep data: converted surfaces and curves, loop and face
// orientations that follow a swap of surface parameters, UV curves kept,
// rebuilt or dropped, edge intervals found again on reparametrised curves.

#include <cmath>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "topology/operations/RkBrepConversion.h"
#include "topology/operations/RkBrepServiceAccess.h"
#include "topology/swap/RkInMemoryStateGuard.h"
#include "topology/RkShell.h"
#include "topology/operations/RkTopologyCopy.h"

namespace {

using palvex::detail::CopyBaseData;
using palvex::detail::NonNull;

constexpr std::uint32_t kSurfaceBase = 15001;
constexpr std::uint32_t kCurveBase = 14001;
constexpr std::uint32_t kIndexKey = 106;
constexpr std::uint32_t kReferenceKey = 107;
constexpr double kAccuracy = 5e-9;

// Looks a kind up in a byte list made by BuildTypeFlags with the same base. A null list lists
// nothing. The test against the base comes first because the unsigned subtraction would wrap for a
// smaller kind. Kind 15002 with base 15001 reads byte 1.
bool Listed(const RkgArray<std::uint8_t>* list, std::uint32_t kind, std::uint32_t base) {
    return list != nullptr && kind >= base && kind - base < list->size && list->data[kind - base] != 0;
}

void AttachWords(RkStep& item, std::uint32_t key, std::initializer_list<std::uint32_t> words) {
    RkgAdditionalDataBaseTypes* entry = new RkgAdditionalDataBaseTypes(key, 1, 0);
    for (const std::uint32_t word : words) {
        entry->words.Append(word);
    }
    item.AddAdditionalData(entry);
}

// The conversion tolerance: the larger of the item's and the context's,
// replaced by a larger parameter tolerance.
double ItemTolerance(const RkBrepConversionContext& context, double own) {
    double tolerance = std::fmax(own, context.sourceContext != nullptr ? context.sourceContext->GetTolerance() : 0.0);
    if (context.parameters->tolerance != 0.0 && context.parameters->tolerance > tolerance) {
        tolerance = context.parameters->tolerance;
    }
    return tolerance;
}

// The parameters are shared by the whole conversion, so a tolerance meant for one item goes into a
// copy.
RkgApproximationParameters WithTolerance(const RkgApproximationParameters& parameters, double tolerance) {
    RkgApproximationParameters copy(parameters);
    copy.tolerance = tolerance;
    return copy;
}

void CopyModellerAttributes(const RkFace& source, RkFace& target) {
    const RkArrayOfModellerAttributes* attributes = palvex::detail::ModellerAttributesOf(source);
    if (attributes == nullptr) {
        return;
    }
    RkgArray<RkModellerAttribute> list;
    attributes->CollectModellerAttributes(list, 1);
    for (std::uint32_t i = 0; i < list.size; ++i) {
        AddModellerAttribute(&target, list.data[i]);
    }
}

// The union of the (u, v) of every foot of the point on the surface.
bool FeetBox(const RkgSurface& surface, const Point3& point, double tolerance, Box2& out) {
    RkgArray<SurfaceProjectionResult> feet;
    const double onSurface = 0.0;
    if (surface.InvertPoint(point, &tolerance, &onSurface, feet) != 0 || feet.size == 0) {
        return false;
    }
    // The box starts at the first foot and grows over the others. A point on a seam can have feet
    // at both ends of the period, for example u = 0 and u = 1, and the box then spans 0 to 1.
    out = Box2(feet.data[0].uv, feet.data[0].uv);
    for (std::uint32_t i = 1; i < feet.size; ++i) {
        Box2AddPoint(out, feet.data[i].uv, true);
    }
    return true;
}

// The face's domain carried to a surface whose parameters changed: its
// corners found on the new surface, ends on the old domain's bounds kept on
// the new bounds in periodic directions.
void CarryDomain(const RkFace& source, const RkgSurface& from, const RkgSurface& to, double tolerance, RkFace& face) {
    // Works on the low and high corners of the face's domain. If either corner cannot be evaluated
    // or found on the new surface, the face keeps the domain it was constructed with.
    Box2 domain, fromDomain, toDomain;
    source.GetUVDomain(domain);
    from.GetDomain(fromDomain);
    to.GetDomain(toDomain);
    Point3 low, high;
    Box2 a, b;
    if (from.EvaluatePoint(domain.min, low) != 0 || !FeetBox(to, low, tolerance, a) ||
        from.EvaluatePoint(domain.max, high) != 0 || !FeetBox(to, high, tolerance, b)) {
        return;
    }
    // Direction 1 is u and 0 is v. In a periodic direction a corner on the seam may be found at
    // either end, so a source corner on an old bound is pinned to the matching new bound. With a
    // new u domain of 0 to 1, a low corner at the old minimum gets 0 and a high corner at the old
    // maximum gets 1.
    for (const std::uint8_t direction : {std::uint8_t{1}, std::uint8_t{0}}) {
        if (!to.IsPeriodic(direction)) {
            continue;
        }
        const bool u = direction == 1;
        if (AreDoublesEqual(u ? domain.min.x : domain.min.y, u ? fromDomain.min.x : fromDomain.min.y)) {
            (u ? a.min.x : a.min.y) = u ? toDomain.min.x : toDomain.min.y;
        }
        if (AreDoublesEqual(u ? domain.max.x : domain.max.y, u ? fromDomain.max.x : fromDomain.max.y)) {
            (u ? b.max.x : b.max.y) = u ? toDomain.max.x : toDomain.max.y;
        }
    }
    // The low corner's smallest foot and the high corner's largest foot are taken, which gives the
    // widest domain when a corner has several feet.
    face.SetUVDomain(Box2(a.min, b.max));
}

// The edge's interval on a reparametrised curve, from the source points at
// its start, middle and end. False when it cannot be found.
bool RefindInterval(const RkgCurve& source, const Interval& range, const RkgCurve& converted, double tolerance,
                    Interval& out) {
    const Interval own = converted.GetInterval();
    double p[3];
    for (int i = 0; i < 3; ++i) {
        Point3 point;
        const double accuracy = kAccuracy;
        // The three samples lie at the start, middle and end: a range of 2 to 6 is evaluated at 2,
        // 4 and 6. The middle one is needed because on a closed curve the two end points alone do
        // not tell which of the two arcs is meant.
        if (source.EvaluatePoint(range.min + 0.5 * i * (range.max - range.min), &accuracy, 0, point) != 0) {
            return false;
        }
        RkgArray<CurveProjectionResult> feet;
        if (converted.InvertPoint(own, point, &tolerance, feet) != 0 || feet.size == 0) {
            return false;
        }
        p[i] = feet.data[0].parameter;
    }
    // Sorting the ends lets the converted curve run against the source. Feet 0.8, 0.5, 0.2 give
    // the interval 0.2 to 0.8, the same as 0.2, 0.5, 0.8.
    const double lo = std::fmin(p[0], p[2]), hi = std::fmax(p[0], p[2]);
    if (lo <= p[1] && p[1] <= hi) {
        out = Interval(lo, hi);
        return true;
    }
    // A middle foot outside the ends means the other arc of a closed curve. That arc fits in one
    // interval only if an end lies on the seam, where the foot may have been reported at the
    // opposite bound.
    if (!converted.IsClosed()) {
        return false;
    }
    // On a curve over 0 to 1, feet 0.8, 0.9 and 0 describe an arc that ends at the seam. Here lo
    // is 0, equal to the curve's minimum, so the interval becomes 0.8 to 1.
    if (AreDoublesEqual(lo, own.min)) {
        out = Interval(hi, own.max);
        return true;
    }
    // The mirrored case: feet 1, 0.1 and 0.2 start at the seam, hi equals the curve's maximum, and
    // the interval becomes 0 to 0.2. An arc with the seam strictly inside it matches neither case
    // and gives false.
    if (AreDoublesEqual(hi, own.max)) {
        out = Interval(own.min, lo);
        return true;
    }
    return false;
}

// Turns a list of kind ids into bytes indexed by id minus base. With base 15001, the ids 15002 and
// 15004 give the four bytes 0, 1, 0, 1 and the result 2. A repeated id sets the same byte again
// but still counts in the result.
std::uint32_t BuildTypeFlags(const RkgArray<std::uint32_t>& ids, std::uint32_t base, RkgArray<std::uint8_t>& out) {
    out.Clear();
    if (ids.size == 0) {
        return 0;
    }
    std::uint32_t largest = base;
    for (std::uint32_t i = 0; i < ids.size; ++i) {
        // Checked for the whole list before any byte is written, since a smaller id would wrap in
        // the subtraction and index far outside the array. The output is already cleared when this
        // raises.
        if (ids.data[i] < base) {
            RaiseStrongAssert();
        }
        largest = ids.data[i] > largest ? ids.data[i] : largest;
    }
    for (std::uint32_t i = 0; i <= largest - base; ++i) {
        out.Append(0);
    }
    for (std::uint32_t i = 0; i < ids.size; ++i) {
        out.data[ids.data[i] - base] = 1;
    }
    return ids.size;
}

}  // namespace

// Both arguments are kept as plain pointers, so the source context and the parameters must outlive
// this object.
RkBrepConversionContext::RkBrepConversionContext(const RkTopoContext* source,
                                                 const RkgApproximationParameters& approximation)
    : sourceContext(source), parameters(&approximation) {}

RkBrepConversionContext::~RkBrepConversionContext() {
    // The maps hold bare addresses. They are emptied in the body, before the member arrays that
    // own the references are destroyed.
    itemMap.RemoveAll();
    geometryMap.RemoveAll();
    surfaceFlags.RemoveAll();
    firstCoEdges.RemoveAll();
    reparametrized.RemoveAll();
}

void RkBrepConversionContext::SetItemCopy(const void* source, RkTopoItem* copy) {
    // The map stores just an address, and this reference keeps the copy alive while the conversion
    // runs. Recording a second copy for the same source redirects the lookup, but the first copy
    // stays held.
    heldItems.Append(RkgCountedPtr<RkTopoItem>(copy));
    itemMap[reinterpret_cast<std::uintptr_t>(source)] = reinterpret_cast<std::uintptr_t>(copy);
}

// Null means that the source has no copy yet. The map does not know the concrete type; callers
// cast down according to the kind of source they used as key.
RkTopoItem* RkBrepConversionContext::GetItemCopy(const void* source) const {
    std::uintptr_t value = 0;
    return itemMap.Lookup(reinterpret_cast<std::uintptr_t>(source), value) ? reinterpret_cast<RkTopoItem*>(value)
                                                                            : nullptr;
}

void RkBrepConversionContext::SetGeometry(const void* source, RkgGeometry* converted) {
    // ConvertFace may record a second form of a surface. The entry is then replaced, while the
    // earlier form remains held here.
    heldGeometry.Append(RkgCountedPtr<RkgGeometry>(converted));
    geometryMap[reinterpret_cast<std::uintptr_t>(source)] = reinterpret_cast<std::uintptr_t>(converted);
}

RkgGeometry* RkBrepConversionContext::GetGeometry(const void* source) const {
    std::uintptr_t value = 0;
    return geometryMap.Lookup(reinterpret_cast<std::uintptr_t>(source), value) ? reinterpret_cast<RkgGeometry*>(value)
                                                                                : nullptr;
}

void BuildSurfaceTypeFlags(const RkgArray<std::uint32_t>& ids, RkgArray<std::uint8_t>& out) {
    BuildTypeFlags(ids, kSurfaceBase, out);
}

std::uint32_t BuildCurveTypeFlags(const RkgArray<std::uint32_t>& ids, RkgArray<std::uint8_t>& out) {
    return BuildTypeFlags(ids, kCurveBase, out);
}

// Builds the new edge with shared vertex copies and a shared converted curve. It does not record
// the edge: ConvertCoEdge calls it for an edge that has no first coedge on record and does the
// sharing itself.
std::int32_t ConvertEdge(RkBrepConversionContext& context, const RkEdge& source, RkgCountedPtr<RkEdge>& out) {
    out = nullptr;
    RkgCountedPtr<RkEdge> edge(new RkEdge(nullptr, source.StoredInterval()));
    edge->SetTolerance(source.GetTolerance());
    CopyBaseData(source, *edge);
    std::uintptr_t index = 0;
    if (context.edgeIndices != nullptr && context.edgeIndices->Lookup(reinterpret_cast<std::uintptr_t>(&source), index)) {
        AttachWords(*edge, kIndexKey, {static_cast<std::uint32_t>(index)});
    }
    if (context.referenceFlag != 0) {
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(&source);
        AttachWords(*edge, kReferenceKey,
                    {static_cast<std::uint32_t>(address), static_cast<std::uint32_t>(address >> 4)});
    }
    for (const bool start : {true, false}) {
        const RkVertex* vertex = (start ? source.StartVertex() : source.EndVertex()).GetPointer();
        if (vertex == nullptr) {
            continue;
        }
        // Edges that meet in a source vertex must meet in the same copy, so the context is asked
        // first. An edge whose start and end are the same vertex creates the copy in the first
        // pass of this loop and finds it in the second.
        RkVertex* copy = static_cast<RkVertex*>(context.GetItemCopy(vertex));
        if (copy == nullptr) {
            const std::int32_t status = vertex->CopyTopology(copy);
            if (status != 0) {
                return status;
            }
            context.SetItemCopy(vertex, copy);
        }
        if (start) {
            edge->SetStartVertex(RkgCountedPtr<RkVertex>(copy));
        } else {
            edge->SetEndVertex(RkgCountedPtr<RkVertex>(copy));
        }
    }
    const RkgCurve* curve = source.Curve().GetPointer();
    if (curve != nullptr) {
        // The requested approximation tolerance is left out here, because this value decides at
        // the end whether the edge's tolerance must grow. With 1e-3 for the edge, 1e-4 for the
        // context and 4e-3 requested, this is 1e-3 and the conversion tolerance is 2e-3.
        const double edgeTolerance =
            std::fmax(source.GetTolerance(), context.sourceContext != nullptr ? context.sourceContext->GetTolerance() : 0.0);
        const double conversionTolerance = ItemTolerance(context, edgeTolerance) / 2.0;
        RkgCurve* converted = static_cast<RkgCurve*>(context.GetGeometry(curve));
        const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(curve);
        // A curve shared by several edges is converted once, at the tolerance of the edge that
        // reaches it first; later edges skip to the record below.
        if (converted == nullptr) {
            RkgCountedPtr<RkgCurve> made;
            double deviation = 0.0;
            bool kept = false;
            // The first attempt uses the requested keepParameters setting and the second its
            // opposite, so a curve that cannot be converted with its parameters kept gets a try
            // without them, and the other way round.
            for (int attempt = 0; attempt < 2 && made.IsNull(); ++attempt) {
                RkgApproximationParameters tried = context.parameters[0];
                tried.keepParameters = static_cast<std::uint8_t>(
                    attempt == 0 ? context.parameters->keepParameters : (context.parameters->keepParameters == 0));
                deviation = 0.0;
                if (Listed(context.parameters->curveKinds, curve->GetType(), kCurveBase)) {
                    // In-place conversion changes the object it is given, so it works on a clone
                    // and the source curve stays as it was.
                    RkgCountedPtr<RkgCurve> clone;
                    if (curve->Clone(clone) != 0 || clone.IsNull()) {
                        continue;
                    }
                    // Halved once more for in-place conversion: an item tolerance of 4e-3 gives a
                    // conversion tolerance of 2e-3 and 1e-3 here.
                    tried.tolerance = conversionTolerance / 2.0;
                    if (RkgCurve::ConvertInPlace(clone, tried, &deviation) == 0) {
                        made = clone;
                    }
                } else {
                    tried.tolerance = conversionTolerance;
                    RkgCountedPtr<RkgCurve> spline;
                    if (curve->ConvertToBSpline(nullptr, tried, &deviation, spline) == 0 && !spline.IsNull()) {
                        made = spline;
                    }
                }
                // The loop ends with the first attempt that yields a curve, so this is the setting
                // under which the curve was made.
                kept = tried.keepParameters != 0;
            }
            if (made.IsNull()) {
                return 12;
            }
            converted = made.GetPointer();
            context.SetGeometry(curve, converted);
            // Appended before the record is written, because the record takes its index from the
            // new size.
            context.deviations.Append(deviation);
            // Bit 0: reparametrised, so every edge on it finds its interval
            // again; above it the index of the conversion's deviation.
            context.reparametrized[key] =
                (kept ? 0u : 1u) | (static_cast<std::uintptr_t>(context.deviations.size - 1) << 1);
        }
        // Read for new and reused curves alike, so each edge on the curve sees the same deviation.
        // A record of 5 is binary 101: bit 0 says reparametrised, and 5 >> 1 = 2 is the
        // deviation's index.
        const std::uintptr_t record = context.reparametrized.GetValue(key);
        const double deviation = context.deviations.data[record >> 1];
        edge->SetCurve(converted);
        // The source interval counts in the old parameters and has to be found again when those
        // were not kept. An unset interval needs no search. If the search fails, the edge keeps
        // the stored interval it was constructed with.
        if ((record & 1) != 0 && !source.IsIntervalUnset()) {
            Interval found;
            if (RefindInterval(*curve, source.StoredInterval(), *converted, conversionTolerance, found)) {
                edge->SetInterval(found);
            }
        }
        // The tolerance grows to cover the distance between old and new curve. With an edge
        // tolerance of 1e-3, a deviation of 3e-3 becomes the new tolerance, while 5e-4 changes
        // nothing.
        if (deviation != 0.0 && deviation > edgeTolerance) {
            edge->SetTolerance(deviation);
        }
    }
    out = edge;
    return 0;
}

// Converts the edge on its first use and joins later coedges to it, then settles the UV curve. The
// surface passed in is the source surface, and ConvertFace must have stored its flags and
// converted form under that key beforehand.
std::int32_t ConvertCoEdge(RkBrepConversionContext& context, const RkCoEdge& source, const RkgSurface& surface,
                           RkgCountedPtr<RkCoEdge>& out) {
    out = nullptr;
    const RkEdge* sourceEdge = source.Edge().GetPointer();
    if (sourceEdge == nullptr) {
        return 3;
    }
    RkgCountedPtr<RkCoEdge> coedge(static_cast<RkCoEdge*>(context.GetItemCopy(&source)));
    if (coedge.IsNull()) {
        coedge = new RkCoEdge;
        // The context's reference also keeps alive the coedge whose bare address goes into
        // firstCoEdges below.
        context.SetItemCopy(&source, coedge.GetPointer());
        CopyBaseData(source, *coedge);
    }
    coedge->SetOrientationWithLoop(source.GetOrientationWithLoop());
    // Sets the UV orientation with no curve for now; the curve, if one can be had, follows near
    // the end.
    coedge->SetCurveUVAndOrientation(nullptr, source.GetOrientationUV());
    std::uintptr_t first = 0;
    const std::uintptr_t edgeKey = reinterpret_cast<std::uintptr_t>(sourceEdge);
    const bool convertedHere = !context.firstCoEdges.Lookup(edgeKey, first);
    if (convertedHere) {
        RkgCountedPtr<RkEdge> edge;
        const std::int32_t status = ConvertEdge(context, *sourceEdge, edge);
        if (status != 0) {
            return status;
        }
        coedge->SetEdge(edge);
    } else {
        // The edge is not converted again. The coedge joins the first one as its neighbour, and
        // the code below relies on it having an edge after that.
        reinterpret_cast<RkCoEdge*>(first)->AddNeighbour(coedge.GetPointer());
    }
    const double tolerance = ItemTolerance(context, source.GetTolerance()) / 2.0;
    const RkgCurve* sourceUV = source.CurveUV().GetPointer();
    RkgCountedPtr<RkgCurve> built;
    if (sourceUV != nullptr) {
        const std::uintptr_t flags = context.surfaceFlags.GetValue(reinterpret_cast<std::uintptr_t>(&surface));
        RkgCountedPtr<RkgCurve> uv;
        RkEdge& newEdge = NonNull(coedge->Edge().GetPointer());
        // The converted surface has the source's parameters, apart from a possible swap, so the UV
        // curve can be taken over as a clone. A clone that is not a B-spline curve is not used.
        if ((flags & RkBrepConversionContext::kPreserved) != 0) {
            RkgCountedPtr<RkgCurve> clone;
            if (sourceUV->Clone(clone) == 0 && clone && clone->IsOfType(RkgTypeBSplineCurve)) {
                uv = clone;
            }
            // With neither a UV curve nor a 3D curve the edge would have no shape at all. If the
            // 3D curve exists, the coedge simply goes on without a UV curve.
            if (uv.IsNull() && newEdge.Curve().IsNull()) {
                return 11;
            }
            if (uv && (flags & RkBrepConversionContext::kSwapped) != 0) {
                // u and v exchanged: the mirror across the diagonal.
                RkgAxis2Placement swap;
                // The frame's x axis is (0, 1, 0) and its y axis (1, 0, 0), so the UV point (2, 5)
                // goes to (5, 2). The z axis points down because the cross product of those two
                // axes is (0, 0, -1).
                swap.SetFrame(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, -1));
                if (uv->Transform(swap, nullptr) != 0) {
                    return 11;
                }
            }
        } else if (newEdge.Curve().IsNull()) {
            // Rebuilt through a 3D curve on the source surface, projected onto the converted one.
            double made = tolerance;
            std::int32_t status = ComputeSpaceCurveAcrossSeams(surface, surface.IsPeriodic(1), surface.IsPeriodic(0),
                                                               *sourceUV, tolerance, built);
            // The seam-aware call can succeed without giving a curve; then the plain construction
            // over the UV curve's whole interval is used. An error from the first call is not
            // retried.
            if (status == 0 && built.IsNull()) {
                status = surface.MakeSpaceCurve(*sourceUV, sourceUV->GetInterval(), &made, built);
            }
            if (status != 0 || built.IsNull()) {
                return 11;
            }
            const RkgSurface* converted = static_cast<const RkgSurface*>(context.GetGeometry(&surface));
            if (converted != nullptr) {
                RkgArray<RkgCurve*> curves;
                double value = 0.0;
                const std::int32_t projected =
                    palvex::detail::BrepServices().uvCurvesOnSurface(*converted, *built, built->GetInterval(),
                                                                     &tolerance, value, curves, 0);
                // A coedge takes one UV curve, so a projection that comes back in several pieces
                // is not used. The edge still gets the 3D curve built above.
                if (projected == 0 && curves.size == 1) {
                    uv = curves.data[0];
                }
                for (std::uint32_t i = 0; i < curves.size; ++i) {
                    if (curves.data[i] != uv.GetPointer()) {
                        // The projection returns plain pointers. Wrapping each curve that was not
                        // taken in a counted pointer for a moment drops it; the one held by uv is
                        // left out.
                        RkgCountedPtr<RkgCurve> release(curves.data[i]);
                    }
                }
            }
        }
        // May store null. That happens when the surface lost its parameters but the edge has a 3D
        // curve: the old UV curve no longer fits the surface and the 3D curve carries the shape.
        coedge->SetCurveUV(uv.GetPointer());
    }
    if (built) {
        // The built curve runs along the UV curve. When the coedge's two orientations differ, the
        // edge runs the other way and the curve is reversed. This must come after the projection,
        // which needs the UV direction.
        if (coedge->GetOrientationWithLoop() != coedge->GetOrientationUV()) {
            const std::int32_t status = built->Reverse();
            if (status != 0) {
                return status;
            }
        }
        // A later coedge that finds this curve on the edge does not build one of its own.
        coedge->Edge()->SetCurve(built.GetPointer());
    }
    // Registered after the steps that can fail. If a return above cuts the coedge short, the edge
    // has no first coedge on record, and the next coedge that uses it converts the edge anew.
    if (convertedHere) {
        context.firstCoEdges[edgeKey] = reinterpret_cast<std::uintptr_t>(coedge.GetPointer());
    }
    out = coedge;
    return 0;
}

std::int32_t ConvertLoop(RkBrepConversionContext& context, const RkLoop& source, const RkgSurface& surface,
                         RkgCountedPtr<RkLoop>& out) {
    out = nullptr;
    RkgCountedPtr<RkLoop> loop(source.IsOfType(kRkOuterLoopType) ? new RkOuterLoop : new RkLoop);
    const std::uint8_t orientation = source.GetOrientationWithSurface();
    // An orientation of 2 is not passed on; the new loop keeps the one it is constructed with.
    if (orientation != 2) {
        const bool swapped = (context.surfaceFlags.GetValue(reinterpret_cast<std::uintptr_t>(&surface)) &
                              RkBrepConversionContext::kSwapped) != 0;
        // Exchanging u and v mirrors the parameter plane and turns the loop's sense around, so 1
        // becomes 0 and 0 becomes 1 on a swapped surface. Without a swap the value is copied.
        loop->SetOrientationWithSurface(swapped ? (orientation == 1 ? 0 : 1) : (orientation == 1 ? 1 : 0));
    }
    CopyBaseData(source, *loop);
    for (std::uint32_t i = 0; i < source.CoEdges().size; ++i) {
        RkgCountedPtr<RkCoEdge> coedge;
        // The first coedge that fails ends the loop, and the output stays null because it is set
        // after the last coedge.
        const std::int32_t status =
            ConvertCoEdge(context, NonNull(source.CoEdges().data[i].GetPointer()), surface, coedge);
        if (status != 0) {
            return status;
        }
        loop->AddCoEdge(coedge);
    }
    out = loop;
    return 0;
}

// Finds or makes the converted surface, stores what happened to its parameters, adjusts the face
// to that, and then converts the loops, which read the stored flags.
std::int32_t ConvertFace(RkBrepConversionContext& context, const RkFace& source, std::uint8_t orientation,
                         RkgCountedPtr<RkFace>& out, std::uint8_t& newOrientation) {
    out = nullptr;
    const RkgSurface* surface = source.Surface().GetPointer();
    if (surface == nullptr) {
        return 200;
    }
    // The face starts with the source's stored UV domain; the swap and CarryDomain below change it
    // where needed.
    RkgCountedPtr<RkFace> face(new RkFace(nullptr, 1, source.GetOuterLoopIndex(), source.StoredUVDomain(),
                                          source.GetTolerance()));
    newOrientation = orientation;
    const double tolerance = ItemTolerance(context, source.GetTolerance()) / 2.0;
    const RkgApproximationParameters& parameters = *context.parameters;
    const std::uintptr_t key = reinterpret_cast<std::uintptr_t>(surface);
    const bool faceHasUV = source.HasSomeUVCurve();
    std::uintptr_t flags = 0;
    bool preserved;
    bool hasUV;
    RkgSurface* converted = static_cast<RkgSurface*>(context.GetGeometry(surface));
    // The entry can come from an earlier face on the same surface or from CreateConverted, which
    // notes surfaces with UV curves in advance. In the second case no converted form exists yet.
    if (context.surfaceFlags.Lookup(key, flags)) {
        preserved = (flags & RkBrepConversionContext::kPreserved) != 0;
        hasUV = (flags & RkBrepConversionContext::kHasUV) != 0;
        // A form that lost its parameters cannot serve a face with UV curves, so the surface is
        // converted again for this face.
        if (!preserved && faceHasUV) {
            converted = nullptr;
        }
    } else {
        preserved = parameters.keepParameters != 0;
        hasUV = faceHasUV;
        // 3 is kPreserved plus kHasUV, 1 is kPreserved alone. Of these bits just kHasUV survives
        // to the stored flags; the other two are worked out anew below.
        flags = hasUV ? 3 : 1;
    }
    const std::uint32_t kind = surface->GetType();
    const bool listed = Listed(parameters.surfaceKinds, kind, kSurfaceBase);
    bool swapped = false;
    if (converted != nullptr) {
        // A shared surface keeps the swap it was given: one never swapped
        // (a B-spline or plane named in the lists) inverts nothing.
        swapped = (flags & RkBrepConversionContext::kSwapped) != 0;
    } else {
        RkgCountedPtr<RkgSurface> made;
        const RkgApproximationParameters halved = WithTolerance(parameters, tolerance);
        // Tested before the list, so B-spline surfaces and planes are cloned as they are even when
        // their kind is listed, and they are not swapped.
        if (kind == RkgTypeBSplineSurface || kind == RkgTypePlane) {
            if (surface->Clone(made) != 0) {
                made = nullptr;
            }
            preserved = true;
        } else if (listed) {
            if (surface->Clone(made) != 0 || made.IsNull() || RkgSurface::ConvertInPlace(made, halved, nullptr) != 0) {
                made = nullptr;
            }
            preserved = true;
            if (made && parameters.swapWanted != nullptr) {
                const bool wanted = Listed(parameters.swapWanted, kind, kSurfaceBase);
                // The swap is made when the clone's present state differs from the wanted one, in
                // either direction. If SwapUV fails, the surface is used unswapped and the face
                // and its loops keep their orientations.
                if (wanted != made->IsUVSwapped() && made->SwapUV() == 0) {
                    swapped = true;
                }
            }
        } else {
            for (int attempt = 0; attempt < 2 && made.IsNull(); ++attempt) {
                RkgApproximationParameters tried = halved;
                // UV curves on the surface ask for kept parameters even if the caller did not,
                // since they can then be cloned. The second attempt takes the opposite: with UV
                // curves present it tries 1 first, then 0.
                const bool keep = hasUV || parameters.keepParameters != 0;
                tried.keepParameters = static_cast<std::uint8_t>(attempt == 0 ? keep : !keep);
                if (surface->ConvertToBSpline(nullptr, tried, nullptr, made) != 0) {
                    made = nullptr;
                }
                preserved = tried.keepParameters != 0;
            }
        }
        if (made.IsNull()) {
            return 10;
        }
        converted = made.GetPointer();
        context.SetGeometry(surface, converted);
    }
    flags = (preserved ? RkBrepConversionContext::kPreserved : 0) | (flags & RkBrepConversionContext::kHasUV) |
            (swapped ? RkBrepConversionContext::kSwapped : 0);
    // Must be stored before the loops are converted: ConvertLoop reads the swap and ConvertCoEdge
    // reads all that happened to the parameters under the same source surface.
    context.surfaceFlags[key] = flags;
    // A swap reverses the surface normal, so the face's orientation in its shell is inverted to
    // keep the same side outward. The value 2 is left alone.
    if (swapped && newOrientation != 2) {
        newOrientation = newOrientation == 1 ? 0 : 1;
    }
    face->SetSurface(RkgCountedPtr<RkgSurface>(converted));
    const Box2& stored = face->StoredUVDomain();
    // An inverted stored domain is left as it is. Otherwise the ranges change places: u 0 to 2 and
    // v 5 to 9 become u 5 to 9 and v 0 to 2.
    if (swapped && stored.max.x >= stored.min.x && stored.max.y >= stored.min.y) {
        face->SetUVDomain(Box2(Point2(stored.min.y, stored.min.x), Point2(stored.max.y, stored.max.x)));
    }
    // Does not meet the swap above in one face, because a swapped surface is marked as preserved.
    // A default domain has nothing to carry over.
    if (!preserved && !source.IsUVDomainDefault()) {
        CarryDomain(source, *surface, *converted, tolerance, *face);
    }
    for (std::uint32_t i = 0; i < source.Loops().size; ++i) {
        RkgCountedPtr<RkLoop> loop;
        // The source surface is passed on, not the converted one, because the context's maps are
        // keyed by source objects.
        const std::int32_t status = ConvertLoop(context, NonNull(source.Loops().data[i].GetPointer()), *surface, loop);
        if (status != 0) {
            return status;
        }
        face->AddLoop(loop);
    }
    CopyBaseData(source, *face);
    out = face;
    return 0;
}

std::int32_t RkBrepData::CreateConverted(const RkgApproximationParameters& parameters, std::uint8_t continueOnError,
                                         RkBrepData*& out) const {
    out = nullptr;
    const RkTopoContext& sourceContext = NonNull(TopoContext().GetPointer());
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    // Holds the copies while the faces are converted and drops its references on return; after
    // that the new data must keep them alive through its own.
    RkBrepConversionContext context(&sourceContext, parameters);
    context.referenceFlag = static_cast<std::uint8_t>((parameters.referenceOption & 0x02) != 0);
    RkMapPtrToPtr edgeIndices(10);
    if ((parameters.indexOptions & 0x02) != 0) {
        RkgArray<RkgCountedPtr<RkEdge>> edges;
        const_cast<RkBrepData*>(this)->GetEdges(edges);
        for (std::uint32_t i = 0; i < edges.size; ++i) {
            // The index is the edge's position in the GetEdges list, so the third edge gets 2.
            // ConvertEdge attaches it to the new edge.
            edgeIndices[reinterpret_cast<std::uintptr_t>(edges.data[i].GetPointer())] = i;
        }
        context.edgeIndices = &edgeIndices;
    }
    RkgCountedPtr<RkTopoContext> newContext(new RkTopoContext(sourceContext.Behaviour()));
    newContext->SetContextParameters(sourceContext.StoredGranularity(), sourceContext.GetTolerance(),
                                     sourceContext.StoredSmallestFaceThickness(), sourceContext.GetScale());
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    data->SetTopoContext(newContext);
    if (IsBoundingBoxSet()) {
        for (int i = 0; i < 6; ++i) {
            data->box[i] = box[i];
        }
    }
    if (parameters.surfaceKinds == nullptr && parameters.curveKinds == nullptr) {
        newContext->SetBehaviourBit3(false);
    }
    CopyBaseData(*this, *data);
    // Faces can share a surface. Without this pass, a face without UV curves could have it
    // converted with new parameters before a face that has UV curves is reached, and a second form
    // would be needed. With keepParameters set, the first attempt keeps the parameters anyway.
    if (parameters.keepParameters == 0) {
        RkgArray<RkFace*> faces;
        GetFaces(faces, nullptr);
        for (std::uint32_t i = 0; i < faces.size; ++i) {
            if (faces.data[i] != nullptr && faces.data[i]->Surface() && faces.data[i]->HasSomeUVCurve()) {
                context.surfaceFlags[reinterpret_cast<std::uintptr_t>(faces.data[i]->Surface().GetPointer())] =
                    RkBrepConversionContext::kHasUV;
            }
        }
    }
    std::int32_t failed = 0;
    std::uint32_t faceNumber = 0;
    for (std::uint32_t c = 0; c < connexes.size; ++c) {
        const RkConnex& sourceConnex = NonNull(connexes.data[c].GetPointer());
        RkgCountedPtr<RkConnex> connex(new RkConnex);
        CopyBaseData(sourceConnex, *connex);
        for (std::uint32_t s = 0; s < sourceConnex.Shells().size; ++s) {
            const RkShell& sourceShell = NonNull(sourceConnex.Shells().data[s].GetPointer());
            RkgCountedPtr<RkShell> shell(new RkShell(sourceShell.IsClosed() ? 1 : 0));
            CopyBaseData(sourceShell, *shell);
            for (std::uint32_t f = 0; f < sourceShell.Faces().size; ++f) {
                const RkFace& sourceFace = NonNull(sourceShell.Faces().data[f].GetPointer());
                RkgCountedPtr<RkFace> face;
                std::uint8_t orientation = 2;
                const std::int32_t status =
                    ConvertFace(context, sourceFace, sourceShell.FaceOrientations().data[f], face, orientation);
                // An early return leaves the output null, and the counted pointers release what
                // was built so far. With continueOnError the face is left out and the loop goes
                // on; the caller then receives data together with a nonzero status, that of the
                // last face that failed.
                if (status != 0) {
                    if (continueOnError == 0) {
                        return status;
                    }
                    failed = status;
                    continue;
                }
                CopyModellerAttributes(sourceFace, *face);
                // The number advances for converted faces and runs on across shells and connexes.
                // If the second of three faces fails and is passed over, the other two get 0 and
                // 1.
                if ((parameters.indexOptions & 0x01) != 0) {
                    AttachWords(*face, kIndexKey, {faceNumber++});
                }
                // Adds the face with the orientation ConvertFace returned, which differs from the
                // source shell's when the surface was swapped.
                shell->AddFace(face, orientation);
            }
            connex->AddShell(shell);
        }
        data->AddConnex(connex);
    }
    // The caller takes over the reference held here and has to release the data.
    out = data.Detach();
    return failed;
}

/*
 * Converts surfaces both ways between RKGEOM and the kit, and lends RKGEOM two kit intersection
 * solvers. Towards the kit, planes and B-splines become kit geometry when the caller asks for it;
 * otherwise the surface is wrapped in an adapter that carries the hooks for converting and
 * solving. Back in RKGEOM, an adapter yields its own native surface or an adjusted clone, while
 * kit planes and nets are built anew. The solvers convert their inputs, solve in the kit and
 * destroy the kit objects before returning. Conversions report success as 0 where kit calls report
 * 1000, so kit statuses are translated on the way.
 */
#include "iw/rk/IwRkSurfaceConversions.h"

#include <cmath>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversionChecks.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkOwners.h"
#include "iw/rk/IwRkReport.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgNumericHelpers.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgTransformation.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

using iwrkconv::ConversionFailed;

// What every adapter these conversions make converts and solves with.
constexpr IwRkgSurfaceHooks kAdapterHooks{&ConvertRkgSurfaceToKit, &ComputeCurveSurfaceIntersections,
                                          &ComputeSurfaceSurfaceIntersections};

// A B-spline surface carries no parametrisation: its parameters are its
// knots', so each direction is the identity over the domain.
RkgParam1d ParametrisationOf(const RkgSurface& surface, bool first) {
    if (surface.IsOfType(RkgTypeParamSurface)) {
        const auto& param = static_cast<const RkgParamSurface&>(surface);
        return first ? param.GetUParametrization() : param.GetVParametrization();
    }
    // The domain is already in the caller's order, x for u and y for v, so the exchange flag need
    // not be looked at here.
    Box2 domain;
    surface.GetDomain(domain);
    return RkgParam1d(first ? Interval(domain.min.x, domain.max.x) : Interval(domain.min.y, domain.max.y));
}

// The range of one direction's distinct knots without a degenerate end span.
void TrimmedKnotRange(const RkgArray<double>& knots, double& start, double& end) noexcept {
    // The array must not be empty, since the first and last entries are read at once; the caller
    // returns on an empty one beforehand.
    const std::uint32_t n = knots.size;
    start = knots.data[0];
    end = knots.data[n - 1];
    // Two knots bound a single span, and trimming it would leave no range at all.
    if (n <= 2) return;
    // At most one span goes at each end. With knots 0, 5e-13, 1, 2 the first gap is below 1e-12 *
    // (0 + 1), so the range starts at 5e-13 instead of 0.
    if (std::fabs(knots.data[0] - knots.data[1]) < (std::fabs(knots.data[0]) + 1.0) * 1e-12) start = knots.data[1];
    if (std::fabs(knots.data[n - 2] - knots.data[n - 1]) < (std::fabs(knots.data[n - 2]) + 1.0) * 1e-12)
        end = knots.data[n - 2];
}

// The toolkit surface of the net as it stands, with the surface's u/v
// exchange and its domain: the net alone is neither.
std::int32_t MakeKitBSpline(const RkgBSplineSurface& surface, IwSurface** out) {
    palvex::detail::BSplineSurfaceDefinition definition;
    if (const std::int32_t status = definition.Read(surface); status != 0) return status;
    IwTA<IwVector3d> poles;
    for (std::uint32_t i = 0; i < definition.points.size; ++i) {
        IwVector3d pole{};
        poles.Add(KitVector3dFromPoint3(pole, definition.points.data[i]));
    }
    IwTA<double> weights, knotsU, knotsV;
    IwTA<std::uint32_t> multiplicitiesU, multiplicitiesV;
    for (std::uint32_t i = 0; i < definition.weights.size; ++i) weights.Add(definition.weights.data[i]);
    // Knots and multiplicities go over as parallel lists, entry by entry, so neither may be
    // filtered or reordered without the other.
    for (std::uint32_t i = 0; i < definition.uKnots.size; ++i) knotsU.Add(definition.uKnots.data[i]);
    for (std::uint32_t i = 0; i < definition.vKnots.size; ++i) knotsV.Add(definition.vKnots.data[i]);
    for (std::uint32_t i = 0; i < definition.uMultiplicities.size; ++i)
        multiplicitiesU.Add(definition.uMultiplicities.data[i]);
    for (std::uint32_t i = 0; i < definition.vMultiplicities.size; ++i)
        multiplicitiesV.Add(definition.vMultiplicities.data[i]);
    IwBSplineSurface* made = nullptr;
    if (const std::uint32_t status = IwBSplineSurface::CreateFromKnots(
            CurrentKitContext(), definition.uDegree, definition.vDegree, poles, 9, multiplicitiesU, multiplicitiesV,
            knotsU, knotsV, 1, &weights, made);
        status != 1000)
        return ConversionFailed(status, __LINE__);
    // The net was built in its own order. The exchange has to come before the domain is compared,
    // because the surface reports its domain in the caller's order.
    std::uint32_t status = surface.IsUVSwapped() ? made->SwapUV() : 1000;
    if (status == 1000) {
        Box2 domain;
        surface.GetDomain(domain);
        IwExtent2d wanted;
        KitExtent2dFromBox2(wanted, domain);
        // Exactly: a trimmed degenerate span is narrower than any tolerance.
        if (!(made->GetUVDomain() == wanted)) status = made->RestrictDomain(wanted);
    }
    // Until the end the new surface belongs to this function, so a failed exchange or restriction
    // must destroy it; the output is left as the caller set it.
    if (status != 1000) {
        made->Destroy(1);
        return ConversionFailed(status, __LINE__);
    }
    *out = made;
    return 0;
}

}  // namespace

IwContext* CurrentKitContext() noexcept { return IwRkGetKitContext(); }

bool KitExtentsAgree(const IwExtent2d& a, const IwExtent2d& b) noexcept {
    return iwrkconv::ExtentsAgree(a, b);
}

// Chooses between real kit geometry and an adapter. The flags ask for exact geometry by type; a
// plane or net whose flag is off is wrapped like the rest. The output is nulled first, so it stays
// null on failure, and on success the caller has to destroy the result.
std::int32_t ConvertRkgSurfaceToKit(const RkgCountedPtr<RkgSurface>& surface, bool exactBSpline, bool exactPlane,
                                    IwSurface** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    const RkgSurface* const s = surface.GetPointer();
    if (s == nullptr) return 200;
    if (exactPlane && s->IsOfType(RkgTypePlane)) return ConvertRkgPlaneToKit(s, out);
    if (exactBSpline && s->IsOfType(RkgTypeBSplineSurface)) return ConvertRkgBSplineSurfaceToKit(s, out);
    return MakeRkgSurfaceAdapter(surface, out);
}

// Rebuilds the plane from its frame and its two linear parametrisations. Offsets and signs are
// absorbed by the kit frame, magnitudes become the parameter scales, and the domain is set last.
std::int32_t ConvertRkgPlaneToKit(const RkgSurface* plane, IwSurface** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (plane == nullptr) return 200;
    if (!plane->IsOfType(RkgTypePlane)) return 20;
    const RkgAxis2Placement* const frame = plane->GetPlacement();
    if (frame == nullptr) return 20;
    // The cast rests on the type test above: a plane is one of the surfaces that carry a
    // parametrisation.
    const RkgParam2d& param = static_cast<const RkgParamSurface*>(plane)->GetParametrization();
    const bool swapped = param.IsUVSwapped();
    // The plane's own axes take the caller's directions: X the first implicit
    // parameter, which is the caller's v when swapped.
    const RkgParam1d& alongX = swapped ? param.GetVParametrization() : param.GetUParametrization();
    const RkgParam1d& alongY = swapped ? param.GetUParametrization() : param.GetVParametrization();
    IwAxis2Placement kitFrame;
    KitAxis2PlacementFromRkg(kitFrame, *frame);
    // implicit = a t + b: the offsets move the origin, a reversed direction
    // turns its axis, so that the kit plane's scales stay positive.
    const IwVector3d origin = kitFrame.GetOrigin() + kitFrame.GetXAxis() * alongX.GetOffset() +
                              kitFrame.GetYAxis() * alongY.GetOffset();
    // With a = -2 and b = 3 the origin moves 3 along X, X is turned and the scale is 2. The
    // parameter t = 1 then lies at 3 - 2 = 1 on the old axis, just as a t + b gives.
    const IwVector3d x = kitFrame.GetXAxis() * (alongX.GetCoefficient() < 0.0 ? -1.0 : 1.0);
    const IwVector3d y = kitFrame.GetYAxis() * (alongY.GetCoefficient() < 0.0 ? -1.0 : 1.0);
    if (kitFrame.Set(origin, x, y) != 1000) return -1;
    IwPlane* made = nullptr;
    if (IwPlane::CreatePlane(CurrentKitContext(), kitFrame, made) != 1000 || made == nullptr) return -1;
    std::uint32_t status = swapped ? made->SwapUV() : 1000;
    // The scales are given in axis order, X then Y, even when the parameters are exchanged; the
    // conversion back to RKGEOM reads them the same way.
    if (status == 1000)
        status = made->SetParameterScale(std::fabs(alongX.GetCoefficient()), std::fabs(alongY.GetCoefficient()));
    if (status == 1000) {
        // The domain is in the caller's parameters, so it means the right region only after the
        // exchange and the scales are in place.
        Box2 domain;
        plane->GetDomain(domain);
        IwExtent2d kitDomain;
        status = made->RestrictDomain(KitExtent2dFromBox2(kitDomain, domain));
    }
    if (status != 1000) {
        made->Destroy(1);
        return -1;
    }
    *out = made;
    return 0;
}

// Cuts off degenerate end spans before the net is rebuilt. The work is done on the original when
// there is nothing to cut, and on a trimmed clone otherwise.
std::int32_t ConvertRkgBSplineSurfaceToKit(const RkgSurface* surface, IwSurface** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (surface == nullptr) return 200;
    if (!surface->IsOfType(RkgTypeBSplineSurface)) return 20;
    const auto& bspline = static_cast<const RkgBSplineSurface&>(*surface);
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // Holds the net's own ranges as first start, second start, first end, second end; the two knot
    // queries below fill alternate entries.
    double own[4];
    bspline.GetKnots(1, knots, multiplicities);
    if (knots.size == 0) return RkgStatusBadBSpline;
    TrimmedKnotRange(knots, own[0], own[2]);
    bspline.GetKnots(0, knots, multiplicities);
    if (knots.size == 0) return RkgStatusBadBSpline;
    TrimmedKnotRange(knots, own[1], own[3]);
    // Knots are the net's own; the domain is in the caller's order.
    const bool swapped = bspline.IsUVSwapped();
    // With own ranges 0..1 and 10..20, an exchanged surface gets the box x 10..20, y 0..1, which
    // can then be compared with its domain.
    const Box2 trim = swapped ? Box2(Point2(own[1], own[0]), Point2(own[3], own[2]))
                              : Box2(Point2(own[0], own[1]), Point2(own[2], own[3]));
    Box2 domain;
    bspline.GetDomain(domain);
    // The intersection of the two boxes: a domain already narrower than the knots stays as it is,
    // and trimming never widens it.
    const Box2 kept(Point2(std::fmax(domain.min.x, trim.min.x), std::fmax(domain.min.y, trim.min.y)),
                    Point2(std::fmin(domain.max.x, trim.max.x), std::fmin(domain.max.y, trim.max.y)));
    // The comparison can be exact because fmax and fmin return one of their arguments unchanged;
    // any difference means that an end was really cut.
    if (kept.min.x == domain.min.x && kept.min.y == domain.min.y && kept.max.x == domain.max.x &&
        kept.max.y == domain.max.y)
        return MakeKitBSpline(bspline, out);
    // The trimmed clone is converted as it stands: its ends are no longer
    // tested, so the conversion cannot repeat.
    RkgCountedPtr<RkgSurface> clone;
    // The surface came in as const and may be shared, so the trimming is done on a clone.
    if (const std::int32_t status = surface->Clone(clone); status != 0) return status;
    if (const std::int32_t status = clone.GetPointer()->Trim(kept); status != 0) return status;
    return MakeKitBSpline(static_cast<const RkgBSplineSurface&>(*clone.GetPointer()), out);
}

// Wraps the surface whatever its type and turns the factory's kit status into a conversion status.
std::int32_t MakeRkgSurfaceAdapter(const RkgCountedPtr<RkgSurface>& surface, IwSurface** out) {
    if (out == nullptr) return 200;
    *out = nullptr;
    if (surface.GetPointer() == nullptr) return 200;
    IwSurface* made = nullptr;
    if (const std::uint32_t status = IwRkgSurface::Create(surface, &made); status != 1000)
        return ConversionFailed(status, __LINE__);
    *out = made;
    return 0;
}

// The adapter's factories: an adapter is made here, where its hooks are.
std::uint32_t IwRkgSurface::Create(IwContext* context, const RkgCountedPtr<RkgSurface>& surface, IwSurface** out) {
    if (out == nullptr) return 1006;
    *out = nullptr;
    if (surface.GetPointer() == nullptr) return 1006;
    auto* const adapter = new (context) IwRkgSurface();
    if (adapter == nullptr) return 1006;
    // The adapter refers to the same native surface through the counted pointer; no clone is made,
    // so a change to that surface shows through the adapter.
    adapter->m_surface = surface;
    adapter->m_hooks = &kAdapterHooks;
    IwRkParam1d* u = nullptr;
    IwRkParam1d* v = nullptr;
    const RkgParam1d uParam = ParametrisationOf(*surface.GetPointer(), true);
    const RkgParam1d vParam = ParametrisationOf(*surface.GetPointer(), false);
    std::uint32_t status = 1000;
    // If the first mapper fails the second is not attempted and stays null, which is why both are
    // tested before they are destroyed.
    if (MakeKitParam1d(&uParam, &u) != 0 || MakeKitParam1d(&vParam, &v) != 0)
        status = 1001;
    else
        status = adapter->SetMappers(*u, *v) == 1000 ? 1000 : 1001;
    // The mappers made here remain this function's to destroy, whether or not the adapter accepted
    // them.
    if (u != nullptr) u->Destroy(1);
    if (v != nullptr) v->Destroy(1);
    if (status != 1000) {
        // The output was nulled at the start and is assigned only after this point, so the caller
        // cannot receive a destroyed adapter.
        adapter->Destroy(1);
        return status;
    }
    *out = adapter;
    return 1000;
}

std::uint32_t IwRkgSurface::Create(const RkgCountedPtr<RkgSurface>& surface, IwSurface** out) {
    return Create(CurrentKitContext(), surface, out);
}

// Dispatches on the kit type. Planes take the B-spline branch, where they are told apart; a
// surface that is neither of that kind nor an adapter gives 20. The output is released first, so a
// failure leaves it empty.
std::int32_t ConvertKitSurfaceToRkg(const IwSurface* surface, RkgCountedPtr<RkgSurface>& out) {
    out.Release();
    if (surface == nullptr) return 200;
    if (surface->IsKindOf(IwTypeIds::BSplineSurface))
        return ConvertBSplineSurfaceToRkg(static_cast<const IwBSplineSurface*>(surface), out);
    if (surface->IsKindOf(IwTypeIds::RkgSurface))
        return ConvertRkgSurfaceAdapterToRkg(static_cast<const IwRkgSurface*>(surface), out);
    return 20;
}

// Builds a new RKGEOM surface, an analytic plane for a kit plane and a net for the others, and
// gives it the kit surface's domain.
std::int32_t ConvertBSplineSurfaceToRkg(const IwBSplineSurface* surface, RkgCountedPtr<RkgSurface>& out) {
    out.Release();
    if (surface == nullptr) return 200;
    const IwExtent2d kitDomain = surface->GetUVDomain();
    // Planes have to be caught before the definition is read, or they would come out as nets.
    if (surface->IsKindOf(IwTypeIds::Plane)) {
        const auto* const plane = static_cast<const IwPlane*>(surface);
        IwAxis2Placement frame;
        if (const std::uint32_t status = plane->GetPlacement(frame); status != 1000) return ConversionFailed(status, __LINE__);
        double alongX = 1.0, alongY = 1.0;
        plane->GetParameterScale(alongX, alongY);
        RkgAxis2Placement placement;
        RkgCountedPtr<RkgSurface> made;
        if (const std::int32_t status = MakePlane(RkgAxis2PlacementFromKit(placement, frame), made); status != 0)
            return status;
        // Swapped, the kit's u runs along Y.
        const bool swapped = plane->IsParametrisationSwapped();
        // The exchange comes first because the boxes set below are in the kit's u and v order.
        if (swapped)
            if (const std::int32_t status = made.GetPointer()->SwapUV(); status != 0) return status;
        // The scales come by axis, the domain by parameter, so an exchanged plane pairs u with the
        // Y scale.
        const double su = swapped ? alongY : alongX;
        const double sv = swapped ? alongX : alongY;
        // The new plane has not been given the kit's scales, so its domain is first set in scaled
        // units and then renamed. With scale 2 and kit u 1..3, the range is set to 2..6 and
        // renamed 1..3, which leaves a scale of 2 in the parametrisation.
        const Box2 scaled(Point2(su * kitDomain.u.min, sv * kitDomain.v.min),
                          Point2(su * kitDomain.u.max, sv * kitDomain.v.max));
        if (const std::int32_t status = made.GetPointer()->SetDomain(scaled); status != 0) return status;
        Box2 unscaled;
        if (const std::int32_t status = made.GetPointer()->Reparametrize(Box2FromKitExtent2d(unscaled, kitDomain));
            status != 0)
            return status;
        out = made;
        return 0;
    }
    IwBSplineSurfaceDefinition definition;
    if (const std::uint32_t status = surface->GetDefinition(definition); status != 1000)
        return ConversionFailed(status, __LINE__);
    RkgArray<Point3> points;
    RkgArray<double> weights, knotsU, knotsV;
    RkgArray<std::uint32_t> multiplicitiesU, multiplicitiesV;
    // The pole count is known, so the room is reserved once; the order of the poles is kept, since
    // the net is read by position.
    points.Reserve(definition.poles.GetSize());
    for (std::uint32_t i = 0; i < definition.poles.GetSize(); ++i) {
        Point3 p;
        points.Append(Point3FromKitVector3d(p, definition.poles[i]));
    }
    for (std::uint32_t i = 0; i < definition.weights.GetSize(); ++i) weights.Append(definition.weights[i]);
    for (std::uint32_t i = 0; i < definition.knotsU.GetSize(); ++i) knotsU.Append(definition.knotsU[i]);
    for (std::uint32_t i = 0; i < definition.knotsV.GetSize(); ++i) knotsV.Append(definition.knotsV[i]);
    for (std::uint32_t i = 0; i < definition.multiplicitiesU.GetSize(); ++i)
        multiplicitiesU.Append(definition.multiplicitiesU[i]);
    for (std::uint32_t i = 0; i < definition.multiplicitiesV.GetSize(); ++i)
        multiplicitiesV.Append(definition.multiplicitiesV[i]);
    RkgCountedPtr<RkgSurface> made;
    // An empty weight list is passed as null, so that a net without weights is not given an array
    // of the wrong length.
    if (const std::int32_t status =
            MakeBSplineSurface(points, weights.size != 0 ? &weights : nullptr, knotsU, knotsV, multiplicitiesU,
                               multiplicitiesV, definition.degreeU, definition.degreeV, 0, 0, made);
        status != 0)
        return status;
    // The definition is the whole net; a restricted kit domain restricts the result.
    Box2 natural;
    made.GetPointer()->GetDomain(natural);
    IwExtent2d naturalKit;
    // The domain is set only when it really differs from the net's natural one; an unrestricted
    // surface is left as it was built.
    if (!KitExtentsAgree(KitExtent2dFromBox2(naturalKit, natural), kitDomain)) {
        Box2 wanted;
        if (const std::int32_t status = made.GetPointer()->SetDomain(Box2FromKitExtent2d(wanted, kitDomain));
            status != 0)
            return status;
    }
    out = made;
    return 0;
}

// Brings the adapter's view into the native surface in a fixed order: placement, exchange of
// directions, scales and offsets, then domain. The output is assigned only when every step has
// succeeded.
std::int32_t ConvertRkgSurfaceAdapterToRkg(const IwRkgSurface* adapter, RkgCountedPtr<RkgSurface>& out) {
    out.Release();
    if (adapter == nullptr || adapter->GetRkgSurface() == nullptr) return 200;
    const bool placed = adapter->HasPlacement();
    // With nothing to apply, the adapter's own surface is handed out rather than a copy, so the
    // caller and the adapter then refer to one object.
    if (!placed && !adapter->NeedsConversion()) {
        out = adapter->GetRkgSurface();
        return 0;
    }
    // The steps below alter the surface, which the adapter still uses, so they work on a clone.
    RkgCountedPtr<RkgSurface> clone;
    if (const std::int32_t status = adapter->GetRkgSurface()->Clone(clone); status != 0) return status;
    RkgSurface& c = *clone.GetPointer();
    if (placed) {
        const IwRkScaledPlacement& p = adapter->GetPlacement();
        RkgAxis2Placement frame;
        RkgAxis2PlacementFromKit(frame, p.GetPlacement());
        Point3 scale;
        Point3FromKitVector3d(scale, p.GetScale());
        if (c.IsOfType(RkgTypeParamSurface)) {
            // The scaled frame goes after the clone's own placement; the
            // parameters stay as they are.
            RkgAxis2Placement scaled;
            if (const std::int32_t status = MakeScaledPlacement(scaled, frame, scale); status != 0) return status;
            // A surface may have no placement of its own, in which case the scaled frame is set
            // alone. Otherwise the composition is built in a separate copy, because the clone's
            // own placement is only lent as const.
            if (const RkgAxis2Placement* const own = c.GetPlacement(); own != nullptr) {
                RkgAxis2Placement composed;
                if (const std::int32_t status = CopyPlacement(composed, *own); status != 0) return status;
                if (const std::int32_t status = ComposePlacement(composed, scaled, nullptr); status != 0)
                    return status;
                if (const std::int32_t status = c.SetPlacement(&composed); status != 0) return status;
            } else if (const std::int32_t status = c.SetPlacement(&scaled); status != 0) {
                return status;
            }
        } else if (const std::int32_t status = c.Transform(frame, &scale); status != 0) {
            // A net moves with its points; its knots stay.
            return status;
        }
    }
    double scales[2] = {1.0, 1.0};
    double offsets[2] = {0.0, 0.0};
    if (adapter->GetScales(scales) != 1000 || adapter->GetOffsets(offsets) != 1000) return ConversionFailed(1001, __LINE__);
    // Kit-order scales and offsets apply to the clone once its directions are
    // those of the kit: a swapped pair exchanges them first.
    if (adapter->IsSwapped())
        if (const std::int32_t status = c.SwapUV(); status != 0) return status;
    // Scales of one and offsets below 1e-12 count as no change, which spares the clone a needless
    // reparametrisation.
    const double one = 1.0;
    const bool identity = AreDoublesEqual(&scales[0], &one) && AreDoublesEqual(&scales[1], &one) &&
                          std::fabs(offsets[0]) < 1e-12 && std::fabs(offsets[1]) < 1e-12;
    if (!identity) {
        Box2 d;
        c.GetDomain(d);
        // Inverts native = scale * kit + offset at both ends of the domain. With scale 2 and
        // offset 1, the native range 1..5 becomes 0..2 in the kit.
        double ua = (d.min.x - offsets[0]) / scales[0], ub = (d.max.x - offsets[0]) / scales[0];
        double va = (d.min.y - offsets[1]) / scales[1], vb = (d.max.y - offsets[1]) / scales[1];
        // A negative scale makes the ends come out in falling order. With scale -1 and offset 0,
        // the range 0..3 gives 0 and -3; the direction is reversed and the ends are exchanged to
        // -3..0. The argument 1 selects the first direction, 0 the second.
        if (scales[0] < 0.0) {
            if (const std::int32_t status = c.Reverse(1); status != 0) return status;
            IntervalSwapEnds(ua, ub);
        }
        if (scales[1] < 0.0) {
            if (const std::int32_t status = c.Reverse(0); status != 0) return status;
            IntervalSwapEnds(va, vb);
        }
        if (const std::int32_t status = c.Reparametrize(Box2(Point2(ua, va), Point2(ub, vb))); status != 0)
            return status;
    }
    // Renaming the parameters kept the clone's whole extent, so the adapter's own domain still has
    // to be compared and, if different, set.
    Box2 now;
    c.GetDomain(now);
    IwExtent2d nowKit;
    const IwExtent2d wanted = adapter->GetUVDomain();
    if (!KitExtentsAgree(KitExtent2dFromBox2(nowKit, now), wanted)) {
        Box2 box;
        if (const std::int32_t status = c.SetDomain(Box2FromKitExtent2d(box, wanted)); status != 0) return status;
    }
    out = clone;
    return 0;
}

// Gives null for a null surface or one that is not an adapter, so the result also serves as a test
// of the type.
RkgSurface* GetAdapterSurface(const IwSurface* surface) noexcept {
    if (surface == nullptr || !surface->IsKindOf(IwTypeIds::RkgSurface)) return nullptr;
    return static_cast<const IwRkgSurface*>(surface)->GetRkgSurface();
}

// --- the two solvers lent to RKGEOM's plane section ------------------------------------------

namespace {

constexpr const char* kServiceSource = "iwrkgsurface";

// Null entries are skipped, and the list is emptied afterwards so that no destroyed pointer stays
// in it.
void DestroyAll(IwTA<IwCurve*>& curves) {
    for (std::uint32_t i = 0; i < curves.GetSize(); ++i)
        if (curves[i] != nullptr) curves[i]->Destroy(1);
    curves.RemoveAll();
}

}  // namespace

// Solves a curve against a surface in the kit and copies each solution into an RKGEOM record.
// Anything the output held before is dropped, even if the call then fails.
std::int32_t ComputeCurveSurfaceIntersections(const RkgSurface& surface, const RkgCurve& curve,
                                              const Interval& interval, const double* tolerance,
                                              RkgArray<CurveSurfaceIntersection>& out) {
    out.size = 0;
    // The caller lends plain references, while the conversions take counted pointers. The holds
    // last until the function ends, longer than the kit objects built on them.
    const IwRkCallHold<RkgSurface> heldSurface(surface);
    const IwRkCallHold<RkgCurve> heldCurve(curve);
    IwSurface* kitSurface = nullptr;
    IwCurve* kitCurve = nullptr;
    // Both exact flags are set, so planes and nets are solved as kit geometry; only other surfaces
    // go in as adapters.
    std::int32_t result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldSurface.Get()), true, true, &kitSurface);
    if (result == 0) result = ConvertRkgCurveToKit(RkgCountedPtr<RkgCurve>(heldCurve.Get()), true, &kitCurve);
    if (result == 0) {
        IwExtent1d range;
        IwSolutionArray solutions;
        // The surface is searched over its whole domain and the curve only over the given
        // interval. A null tolerance selects the kit's default.
        const std::uint32_t status =
            kitSurface->GlobalCurveIntersect(kitSurface->GetUVDomain(), *kitCurve, KitExtent1dFromInterval(range, interval),
                                             tolerance != nullptr ? *tolerance : IwSurface::kDefaultTolerance, solutions);
        if (status != 1000) {
            ReportKitStatus(status, kServiceSource, __LINE__, nullptr);
            result = -1;
        } else {
            for (std::uint32_t k = 0; k < solutions.GetSize(); ++k) {
                const IwSolution& solution = solutions[k];
                CurveSurfaceIntersection record;
                record.value = solution.parameters[0];
                record.kind = 1;
                for (int p = 0; p < 3; ++p) record.start.parameters[p] = solution.parameters[p];
                // A point solution fills only the start and keeps kind 1. A range, where curve and
                // surface coincide over a stretch, becomes kind 2 and has its end parameters
                // copied as well.
                if (solution.kind == IW_SK_RANGE) {
                    record.kind = 2;
                    for (int p = 0; p < 3; ++p) record.end.parameters[p] = solution.endParameters[p];
                }
                out.Append(record);
            }
        }
    }
    // Reached on success and failure alike. Either pointer is still null if its conversion failed
    // or was not attempted.
    if (kitCurve != nullptr) kitCurve->Destroy(1);
    if (kitSurface != nullptr) kitSurface->Destroy(1);
    return result;
}

// Intersects two surfaces in the kit and hands back the sections as RKGEOM curves. Unlike the
// curve solver it appends to the caller's arrays without clearing them, and the tolerances are
// copied only if an array is given for them.
std::int32_t ComputeSurfaceSurfaceIntersections(const RkgSurface& a, const Box2& domainA, const RkgSurface& b,
                                                const Box2& domainB, std::uint8_t firstFlag, std::uint8_t,
                                                double firstValue, double secondValue,
                                                RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<double>* values) {
    const IwRkCallHold<RkgSurface> heldA(a);
    const IwRkCallHold<RkgSurface> heldB(b);
    IwSurface* kitA = nullptr;
    IwSurface* kitB = nullptr;
    std::int32_t result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldA.Get()), true, true, &kitA);
    if (result == 0) result = ConvertRkgSurfaceToKit(RkgCountedPtr<RkgSurface>(heldB.Get()), true, true, &kitB);
    IwTA<IwCurve*> sections, uvOnA, uvOnB;
    if (result == 0) {
        IwExtent2d kitDomainA, kitDomainB;
        IwTA<IwTsectCurveType> types;
        IwTA<double> tolerances;
        // The general intersection by name: an adapter's own override would
        // take a plane partner back into RKGEOM's plane section, which
        // called this.
        const std::uint32_t status = kitA->IwSurface::IntersectSurface(
            kitA->GetContext(), KitExtent2dFromBox2(kitDomainA, domainA), *kitB,
            KitExtent2dFromBox2(kitDomainB, domainB), firstFlag, firstValue, secondValue, sections, uvOnA, uvOnB,
            types, tolerances);
        if (status != 1000) {
            ReportKitStatus(status, kServiceSource, __LINE__, nullptr);
            result = -1;
        } else {
            for (std::uint32_t k = 0; k < sections.GetSize(); ++k) {
                RkgCountedPtr<RkgCurve> converted;
                const std::int32_t code = ConvertKitCurveToRkg(sections[k], converted);
                if (code != 0) {
                    // The first failing code is the one returned, but the loop goes on, so a
                    // failed call may still have appended the sections that could be converted.
                    if (result == 0) result = code;
                    continue;
                }
                curves.Append(converted);
            }
            if (values != nullptr)
                for (std::uint32_t k = 0; k < tolerances.GetSize(); ++k) values->Append(tolerances[k]);
        }
    }
    // The kit curves are this function's to destroy once converted, including the two
    // parameter-space sets, which are not passed on. If the solver was not reached the lists are
    // empty and nothing happens.
    DestroyAll(sections);
    DestroyAll(uvOnA);
    DestroyAll(uvOnB);
    if (kitB != nullptr) kitB->Destroy(1);
    if (kitA != nullptr) kitA->Destroy(1);
    return result;
}

/*
 * Drives the curve and surface bridges through OpenCASCADE's own calls and brings the results back
 * as plain numbers. An entry resets its simple outputs, rejects unusable arguments with 1007, and
 * does the rest in a lambda under IwOcctBoundary. There it builds an adaptor or asks for a Geom
 * handle, passes on a status other than 1000, and then evaluates, edits or searches. EvaluateAll
 * and EvaluateSurface fix the row layout of the output buffers, which the caller has to size to
 * match. Nothing is kept between calls, and results written before a failure stay where they are.
 */
#include "iw/geometry/IwBridgeProbe.h"

#include <algorithm>
#include <type_traits>

#include <Extrema_ExtPC.hxx>
#include <Extrema_ExtPS.hxx>
#include <Extrema_POnSurf.hxx>
#include <Extrema_POnCurv.hxx>
#include <GeomAPI_IntCS.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Trsf.hxx>
#include <gp_Trsf2d.hxx>

#include "iw/occt/detail/IwOcctBridges.hxx"

namespace palvex::detail {

namespace {

// Writes order + 1 vectors per parameter, the point first and then the derivatives by rising
// order, so out needs count * (order + 1) entries. With order 2 the stride is 3, and the second
// derivative at parameters[1] lands in out[3 + 2] = out[5].
template <class Bridge>
void EvaluateAll(const Bridge& bridge, const double* parameters, std::size_t count, std::uint32_t order,
                 IwVector3d* out) {
    const std::size_t stride = order + 1;
    for (std::size_t i = 0; i < count; ++i) {
        const double t = parameters[i];
        IwVector3d* row = out + stride * i;
        // The choice is made at compile time because the 3D and 2D calls take different point and
        // vector types. A bridge derived from neither base is taken as 2D.
        if constexpr (std::is_base_of_v<Adaptor3d_Curve, Bridge> || std::is_base_of_v<Geom_Curve, Bridge>) {
            gp_Pnt p;
            gp_Vec d1, d2, d3;
            switch (order) {
                case 0: bridge.D0(t, p); break;
                case 1: bridge.D1(t, p, d1); break;
                case 2: bridge.D2(t, p, d1, d2); break;
                // Orders above 3 also come here: D3 supplies the first three derivatives and the
                // loop below asks DN for the rest. Order 5 thus means one D3 call, then DN for 4
                // and for 5.
                default: bridge.D3(t, p, d1, d2, d3); break;
            }
            row[0] = IwFromXYZ(p.XYZ());
            const gp_Vec ds[] = {d1, d2, d3};
            // Vectors the switch did not fill are never read, because k stops at order.
            for (std::uint32_t k = 1; k <= order; ++k)
                row[k] = k <= 3 ? IwFromXYZ(ds[k - 1].XYZ()) : IwFromXYZ(bridge.DN(t, static_cast<int>(k)).XYZ());
        } else {
            gp_Pnt2d p;
            gp_Vec2d d1, d2, d3;
            switch (order) {
                case 0: bridge.D0(t, p); break;
                case 1: bridge.D1(t, p, d1); break;
                case 2: bridge.D2(t, p, d1, d2); break;
                default: bridge.D3(t, p, d1, d2, d3); break;
            }
            // 2D results share the 3D output type, with z held at zero.
            row[0] = {p.X(), p.Y(), 0.0};
            const gp_Vec2d ds[] = {d1, d2, d3};
            for (std::uint32_t k = 1; k <= order; ++k) {
                // The same split as in 3D: up to the third derivative the values of D1 to D3 are
                // used, so DN is exercised from order 4 on.
                const gp_Vec2d v = k <= 3 ? ds[k - 1] : bridge.DN(t, static_cast<int>(k));
                row[k] = {v.X(), v.Y(), 0.0};
            }
        }
    }
}

// Curve kinds other than a B-spline, lines and circles included, are reported as Other.
IwBridgeType TypeOf(GeomAbs_CurveType type) {
    return type == GeomAbs_BSplineCurve ? IwBridgeType::BSplineCurve : IwBridgeType::Other;
}

// A native handle is OpenCASCADE's B-spline, trimmed to the curve's
// interval or not; anything else is one of our handles.
IwBridgeType TypeOfHandle(const Handle(Geom_Curve)& h) {
    // Looks through one trim, since a trimmed curve is a type of its own and would hide the
    // B-spline below it. DownCast gives a null handle for another type, which leaves basis at h.
    // The handle passed in must not be null.
    Handle(Geom_Curve) basis = h;
    if (const auto trimmed = Handle(Geom_TrimmedCurve)::DownCast(h); !trimmed.IsNull()) basis = trimmed->BasisCurve();
    return basis->IsKind(STANDARD_TYPE(Geom_BSplineCurve)) ? IwBridgeType::BSplineCurve : IwBridgeType::Other;
}

// The 2D twin of the overload above; the Geom2d classes share no curve base with the Geom ones, so
// the test has to be written again.
IwBridgeType TypeOfHandle(const Handle(Geom2d_Curve)& h) {
    Handle(Geom2d_Curve) basis = h;
    if (const auto trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(h); !trimmed.IsNull())
        basis = trimmed->BasisCurve();
    return basis->IsKind(STANDARD_TYPE(Geom2d_BSplineCurve)) ? IwBridgeType::BSplineCurve : IwBridgeType::Other;
}

}  // namespace

// The type is set before the evaluation, so a caller may pass a count of 0 with null pointers just
// to learn what the bridge reports. If building the bridge fails, type stays Other.
std::uint32_t ProbeCurveBridge(const IwCurve& curve, IwCurveBridgeKind bridge, const double* parameters,
                               std::size_t count, std::uint32_t order, IwVector3d* out, IwBridgeType& type) {
    type = IwBridgeType::Other;
    // Null buffers are refused only when there is something to read or write. At the highest
    // order, 16, a row is 17 vectors long.
    if ((count != 0 && (parameters == nullptr || out == nullptr)) || order > 16) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        switch (bridge) {
            case IwCurveBridgeKind::Adaptor3d: {
                const IwCurveAdaptor3d adaptor(curve);
                // As OpenCASCADE's algorithms call it: through the base.
                const Adaptor3d_Curve& base = adaptor;
                type = TypeOf(base.GetType());
                EvaluateAll(base, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::Adaptor2d: {
                const IwCurveAdaptor2d adaptor(curve);
                const Adaptor2d_Curve2d& base = adaptor;
                type = TypeOf(base.GetType());
                EvaluateAll(base, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::GeomCurve: {
                Handle(Geom_Curve) handle;
                // The handle may be dereferenced only after a status of 1000, so the check comes
                // before TypeOfHandle.
                const std::uint32_t status = IwMakeGeomCurve(curve, handle);
                if (status != 1000) return status;
                type = TypeOfHandle(handle);
                // Evaluates the handle itself and not the basis curve TypeOfHandle looked at, so a
                // trim takes part in the evaluation.
                EvaluateAll(*handle, parameters, count, order, out);
                return 1000;
            }
            case IwCurveBridgeKind::Geom2dCurve: {
                Handle(Geom2d_Curve) handle;
                const std::uint32_t status = IwMakeGeom2dCurve(curve, handle);
                if (status != 1000) return status;
                type = TypeOfHandle(handle);
                EvaluateAll(*handle, parameters, count, order, out);
                return 1000;
            }
        }
        // Reached when the bridge value matches none of the enumerators above.
        return 1007;
    });
}

// Reverses first, transforms second, then evaluates a copy. images receives the parameter at which
// the edited curve is evaluated for each input, points the place found there, and range the copy's
// parameter interval. On failure range keeps its default value.
std::uint32_t ProbeGeomCurveEdits(const IwCurve& curve, bool reverse, const IwProbeTransformation* transformation,
                                  const double* parameters, std::size_t count, double* images, IwVector3d* points,
                                  IwExtent1d& range) {
    range = IwExtent1d{};
    if (count != 0 && (parameters == nullptr || images == nullptr || points == nullptr)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        // Dimension 3 goes through Geom_Curve; any other dimension takes the Geom2d path below,
        // which follows the same steps.
        if (curve.GetDimension() == 3) {
            Handle(Geom_Curve) handle;
            const std::uint32_t status = IwMakeGeomCurve(curve, handle);
            if (status != 1000) return status;
            // The mapping is asked for while the handle still has its first direction, because
            // ReversedParameter tells where a parameter will lie after Reverse. On a B-spline over
            // [0, 4], parameter 1 becomes 0 + 4 - 1 = 3.
            for (std::size_t i = 0; i < count; ++i)
                images[i] = reverse ? handle->ReversedParameter(parameters[i]) : parameters[i];
            if (reverse) handle->Reverse();
            if (transformation != nullptr) {
                const auto& r = transformation->rows;
                gp_Trsf trsf;
                // The rows are a 3 by 4 matrix with the translation in the last column. SetValues
                // raises an exception on a singular matrix, and the boundary has to turn that into
                // a status.
                trsf.SetValues(r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3], r[2][0],
                               r[2][1], r[2][2], r[2][3]);
                handle->Transform(trsf);
            }
            // Reading the range and the points from a copy shows that Copy carries the reversal
            // and the transformation along.
            const Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(handle->Copy());
            range = {copy->FirstParameter(), copy->LastParameter()};
            EvaluateAll(*copy, images, count, 0, points);
            return 1000;
        }
        Handle(Geom2d_Curve) handle;
        const std::uint32_t status = IwMakeGeom2dCurve(curve, handle);
        if (status != 1000) return status;
        for (std::size_t i = 0; i < count; ++i)
            images[i] = reverse ? handle->ReversedParameter(parameters[i]) : parameters[i];
        if (reverse) handle->Reverse();
        if (transformation != nullptr) {
            const auto& r = transformation->rows;
            gp_Trsf2d trsf;
            // Skips column 2, which belongs to z, and takes the translation from column 3; the
            // third row is not used. Rows {0, -1, 0, 5} and {1, 0, 0, 2} send (1, 0) to (5, 3).
            trsf.SetValues(r[0][0], r[0][1], r[0][3], r[1][0], r[1][1], r[1][3]);
            handle->Transform(trsf);
        }
        const Handle(Geom2d_Curve) copy = Handle(Geom2d_Curve)::DownCast(handle->Copy());
        range = {copy->FirstParameter(), copy->LastParameter()};
        EvaluateAll(*copy, images, count, 0, points);
        return 1000;
    });
}

// Lists the stationary points of the distance over the adaptor's whole range, so farthest points
// can appear beside nearest ones. They keep the order in which Extrema_ExtPC numbers them, without
// sorting by distance.
std::uint32_t ProbeCurveExtrema(const IwCurve& curve, const IwVector3d& point, IwTA<double>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwCurveAdaptor3d adaptor(curve);
        Extrema_ExtPC extrema(IwToPnt(point), adaptor, adaptor.FirstParameter(), adaptor.LastParameter(), 1e-10);
        if (!extrema.IsDone()) return 1001;
        // OpenCASCADE counts its results from 1, so the loop includes NbExt itself.
        for (int i = 1; i <= extrema.NbExt(); ++i) parameters.Add(extrema.Point(i).Parameter());
        return 1000;
    });
}

// Reports where the curve must be split to have the asked continuity, and its overall continuity
// as a number from 0 to 4. A null range means the whole curve.
std::uint32_t ProbeCurveIntervals(const IwCurve& curve, const IwExtent1d* range, std::uint32_t order,
                                  IwTA<double>& ends, std::uint32_t& continuity) {
    ends.RemoveAll();
    continuity = 0;
    static const GeomAbs_Shape shapes[] = {GeomAbs_C0, GeomAbs_C1, GeomAbs_C2, GeomAbs_C3, GeomAbs_CN};
    // Orders of 4 and more are read as CN, which also keeps the index inside the table: order 7
    // gives shapes[4].
    const GeomAbs_Shape shape = shapes[std::min<std::uint32_t>(order, 4)];
    return IwOcctBoundary([&]() -> std::uint32_t {
        // This adaptor lives on the stack, so no handle may own it. Both Trim and ShallowCopy
        // return a separate object that a handle can hold.
        const IwCurveAdaptor3d whole(curve);
        // Through Trim, as OpenCASCADE's algorithms narrow an adaptor.
        const Handle(Adaptor3d_Curve) adaptor =
            range != nullptr ? whole.Trim(range->min, range->max, 1e-12) : whole.ShallowCopy();
        const int count = adaptor->NbIntervals(shape);
        // n intervals have n + 1 ends, and Intervals expects an array of that size. A curve over
        // [0, 2] with one break at 1 has 2 intervals and the ends 0, 1, 2.
        TColStd_Array1OfReal out(1, count + 1);
        adaptor->Intervals(out, shape);
        for (int i = 1; i <= count + 1; ++i) ends.Add(out(i));
        // Geometric continuity is counted with the parametric one of the same order, so G1 gives 1
        // and G2 gives 2.
        switch (adaptor->Continuity()) {
            case GeomAbs_C0: continuity = 0; break;
            case GeomAbs_G1:
            case GeomAbs_C1: continuity = 1; break;
            case GeomAbs_G2:
            case GeomAbs_C2: continuity = 2; break;
            case GeomAbs_C3: continuity = 3; break;
            case GeomAbs_CN: continuity = 4; break;
        }
        return 1000;
    });
}

// Direction 0 splits along u and any other value along v. A null box stands for the surface's full
// domain; first and last narrow the chosen direction only.
std::uint32_t ProbeSurfaceIntervals(const IwSurface& surface, const IwExtent2d* box, std::uint32_t direction,
                                    double first, double last, std::uint32_t order, IwTA<double>& ends) {
    ends.RemoveAll();
    static const GeomAbs_Shape shapes[] = {GeomAbs_C0, GeomAbs_C1, GeomAbs_C2, GeomAbs_C3, GeomAbs_CN};
    const GeomAbs_Shape shape = shapes[std::min<std::uint32_t>(order, 4)];
    return IwOcctBoundary([&]() -> std::uint32_t {
        // Narrowed twice, the second time from the first narrowing, and read
        // after the adaptor it came from is gone: a narrowed adaptor holds
        // the surface's breaks itself.
        Handle(Adaptor3d_Surface) adaptor;
        {
            const IwSurfaceAdaptor whole(surface, box != nullptr ? *box : surface.GetUVDomain());
            adaptor = direction == 0 ? whole.UTrim(first, last, 1e-12) : whole.VTrim(first, last, 1e-12);
        }
        // The right side is evaluated before the assignment lets go of the first narrowing, so
        // that one stays alive for the length of the call.
        adaptor = direction == 0 ? adaptor->UTrim(first, last, 1e-12) : adaptor->VTrim(first, last, 1e-12);
        const int count = direction == 0 ? adaptor->NbUIntervals(shape) : adaptor->NbVIntervals(shape);
        TColStd_Array1OfReal out(1, count + 1);
        if (direction == 0)
            adaptor->UIntervals(out, shape);
        else
            adaptor->VIntervals(out, shape);
        for (int i = 1; i <= count + 1; ++i) ends.Add(out(i));
        return 1000;
    });
}

// Gives the parameter step the adaptor relates to a distance of r3d in space. It stays 0 when the
// adaptor cannot be built or the call throws.
std::uint32_t ProbeCurveResolution(const IwCurve& curve, double r3d, double& step) {
    step = 0.0;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwCurveAdaptor3d adaptor(curve);
        step = adaptor.Resolution(r3d);
        return 1000;
    });
}

// The steps are found separately because the surface may stretch differently along u and v. They
// are assigned one after the other, so a failure in the second leaves stepU set.
std::uint32_t ProbeSurfaceResolution(const IwSurface& surface, double r3d, double& stepU, double& stepV) {
    stepU = stepV = 0.0;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwSurfaceAdaptor adaptor(surface);
        stepU = adaptor.UResolution(r3d);
        stepV = adaptor.VResolution(r3d);
        return 1000;
    });
}

namespace {

// P, Su, Sv, Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv as (i along u, j along v).
constexpr int kPartials[10][2] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}, {2, 1}, {1, 2}, {0, 3}};
// Vectors per row for orders 0 to 3, the point included: order 2 has 1 + 2 + 3 = 6. It serves as
// both stride and loop limit, so it must stay in step with kPartials.
constexpr std::size_t kPartialCount[4] = {1, 3, 6, 10};

// Fills one row in the order of kPartials. The point comes from the D0 to D3 call in either mode;
// throughDN changes the source of the derivatives only.
template <class Bridge>
void EvaluateSurface(const Bridge& bridge, double u, double v, std::uint32_t order, bool throughDN, IwVector3d* row) {
    gp_Pnt p;
    // g[k - 1] holds the partial described by kPartials[k]. OpenCASCADE returns Svv before Suv,
    // and Svvv before the mixed third partials, hence the swapped arguments below: Suv is
    // kPartials[4], so it must land in g[3].
    gp_Vec g[9];
    switch (order) {
        case 0: bridge.D0(u, v, p); break;
        case 1: bridge.D1(u, v, p, g[0], g[1]); break;
        case 2: bridge.D2(u, v, p, g[0], g[1], g[2], g[4], g[3]); break;
        default: bridge.D3(u, v, p, g[0], g[1], g[2], g[4], g[3], g[5], g[8], g[6], g[7]); break;
    }
    row[0] = IwFromXYZ(p.XYZ());
    for (std::size_t k = 1; k < kPartialCount[order]; ++k)
        row[k] = throughDN ? IwFromXYZ(bridge.DN(u, v, kPartials[k][0], kPartials[k][1]).XYZ()) : IwFromXYZ(g[k - 1].XYZ());
}

}  // namespace

// Writes kPartialCount[order] vectors per (u, v) pair. With order 1 the stride is 3, and the pair
// at index 2 fills out[6] to out[8].
std::uint32_t ProbeSurfaceBridge(const IwSurface& surface, IwSurfaceBridgeKind bridge, const IwVector2d* uv,
                                 std::size_t count, std::uint32_t order, bool throughDN, IwVector3d* out,
                                 IwBridgeType& type) {
    type = IwBridgeType::Other;
    // The limit on order has to be tested before the next line, which uses it as an index into a
    // table of four.
    if ((count != 0 && (uv == nullptr || out == nullptr)) || order > 3) return 1007;
    const std::size_t stride = kPartialCount[order];
    return IwOcctBoundary([&]() -> std::uint32_t {
        if (bridge == IwSurfaceBridgeKind::Adaptor) {
            const IwSurfaceAdaptor adaptor(surface);
            const Adaptor3d_Surface& base = adaptor;
            type = base.GetType() == GeomAbs_BSplineSurface ? IwBridgeType::BSplineSurface
                   : base.GetType() == GeomAbs_Plane        ? IwBridgeType::Plane
                                                            : IwBridgeType::Other;
            for (std::size_t i = 0; i < count; ++i) EvaluateSurface(base, uv[i].x, uv[i].y, order, throughDN, out + stride * i);
            return 1000;
        }
        // Any kind other than Adaptor is handled as the Geom surface.
        Handle(Geom_Surface) handle;
        const std::uint32_t status = IwMakeGeomSurface(surface, handle);
        if (status != 1000) return status;
        // The type is read below a rectangular trim, while the evaluation further down uses the
        // handle as it was made.
        Handle(Geom_Surface) basis = handle;
        if (const auto trimmed = Handle(Geom_RectangularTrimmedSurface)::DownCast(handle); !trimmed.IsNull())
            basis = trimmed->BasisSurface();
        type = basis->IsKind(STANDARD_TYPE(Geom_BSplineSurface)) ? IwBridgeType::BSplineSurface
               : basis->IsKind(STANDARD_TYPE(Geom_Plane))        ? IwBridgeType::Plane
                                                                 : IwBridgeType::Other;
        for (std::size_t i = 0; i < count; ++i) EvaluateSurface(*handle, uv[i].x, uv[i].y, order, throughDN, out + stride * i);
        return 1000;
    });
}

// Writes three points per pair, the same place reached by the surface, by its u iso and by its v
// iso, so points needs 3 * count entries. Comparing them shows whether the iso curves followed the
// edits.
std::uint32_t ProbeGeomSurfaceEdits(const IwSurface& surface, bool reverseU, bool reverseV,
                                    const IwProbeTransformation* transformation, const IwVector2d* uv,
                                    std::size_t count, IwVector2d* images, IwVector3d* points) {
    if (count != 0 && (uv == nullptr || images == nullptr || points == nullptr)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Surface) handle;
        const std::uint32_t status = IwMakeGeomSurface(surface, handle);
        if (status != 1000) return status;
        // As with curves, the new parameters are worked out before UReverse and VReverse change
        // the surface.
        for (std::size_t i = 0; i < count; ++i)
            images[i] = {reverseU ? handle->UReversedParameter(uv[i].x) : uv[i].x,
                         reverseV ? handle->VReversedParameter(uv[i].y) : uv[i].y};
        if (reverseU) handle->UReverse();
        if (reverseV) handle->VReverse();
        if (transformation != nullptr) {
            const auto& r = transformation->rows;
            gp_Trsf trsf;
            trsf.SetValues(r[0][0], r[0][1], r[0][2], r[0][3], r[1][0], r[1][1], r[1][2], r[1][3], r[2][0], r[2][1],
                           r[2][2], r[2][3]);
            handle->Transform(trsf);
        }
        const Handle(Geom_Surface) copy = Handle(Geom_Surface)::DownCast(handle->Copy());
        for (std::size_t i = 0; i < count; ++i) {
            const double u = images[i].x, v = images[i].y;
            points[3 * i] = IwFromXYZ(copy->Value(u, v).XYZ());
            // The iso at fixed u runs along v, and the one at fixed v along u, so each is
            // evaluated at the other parameter.
            points[3 * i + 1] = IwFromXYZ(copy->UIso(u)->Value(v).XYZ());
            points[3 * i + 2] = IwFromXYZ(copy->VIso(v)->Value(u).XYZ());
        }
        return 1000;
    });
}

// Direction 0 holds u fixed and lets the curve run along v; any other value does the opposite. As
// order is at most 3, EvaluateAll does not reach its DN branch here.
std::uint32_t ProbeGeomSurfaceIso(const IwSurface& surface, std::uint32_t direction, double fixed, bool reverse,
                                  const double* parameters, std::size_t count, std::uint32_t order, IwVector3d* out) {
    if ((count != 0 && (parameters == nullptr || out == nullptr)) || order > 3) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Surface) handle;
        const std::uint32_t status = IwMakeGeomSurface(surface, handle);
        if (status != 1000) return status;
        const Handle(Geom_Curve) iso = direction == 0 ? handle->UIso(fixed) : handle->VIso(fixed);
        // The parameters are those of the reversed curve and are not mapped, unlike in
        // ProbeGeomCurveEdits. On a B-spline iso over [0, 1], 0.25 then gives the point that lay
        // at 0.75, and odd derivatives change sign.
        if (reverse) iso->Reverse();
        EvaluateAll(*iso, parameters, count, order, out);
        return 1000;
    });
}

// The surface counterpart of ProbeCurveExtrema: stationary points over the adaptor's whole domain,
// in the order Extrema_ExtPS numbers them. The list is empty when there are none, and the status
// is still 1000.
std::uint32_t ProbeSurfaceExtrema(const IwSurface& surface, const IwVector3d& point, IwTA<IwVector2d>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        const IwSurfaceAdaptor adaptor(surface);
        Extrema_ExtPS extrema(IwToPnt(point), adaptor, 1e-10, 1e-10);
        if (!extrema.IsDone()) return 1001;
        for (int i = 1; i <= extrema.NbExt(); ++i) {
            double u = 0, v = 0;
            extrema.Point(i).Parameter(u, v);
            parameters.Add({u, v});
        }
        return 1000;
    });
}

// Projects within the handle's own parameter range. A point with no perpendicular foot there, such
// as one beyond the end of a straight segment, gives an empty list and status 1000.
std::uint32_t ProbeGeomCurveProjection(const IwCurve& curve, const IwVector3d& point, IwTA<double>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Curve) c;
        const std::uint32_t status = IwMakeGeomCurve(curve, c);
        if (status != 1000) return status;
        GeomAPI_ProjectPointOnCurve projection(IwToPnt(point), c, c->FirstParameter(), c->LastParameter());
        for (int i = 1; i <= projection.NbPoints(); ++i) parameters.Add(projection.Parameter(i));
        return 1000;
    });
}

std::uint32_t ProbeGeomCurveSurfaceIntersection(const IwCurve& curve, const IwSurface& surface,
                                               IwTA<IwVector3d>& parameters) {
    parameters.RemoveAll();
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_Curve) c;
        Handle(Geom_Surface) s;
        std::uint32_t status = IwMakeGeomCurve(curve, c);
        // The surface is built only once the curve has succeeded, so the status returned is that
        // of the first failure.
        if (status == 1000) status = IwMakeGeomSurface(surface, s);
        if (status != 1000) return status;
        GeomAPI_IntCS intersection(c, s);
        if (!intersection.IsDone()) return 1001;
        for (int i = 1; i <= intersection.NbPoints(); ++i) {
            double u = 0, v = 0, t = 0;
            // OpenCASCADE gives the surface parameters first and the curve's last; the result puts
            // the curve parameter t in front.
            intersection.Parameters(i, u, v, t);
            parameters.Add({t, u, v});
        }
        return 1000;
    });
}

}  // namespace palvex::detail

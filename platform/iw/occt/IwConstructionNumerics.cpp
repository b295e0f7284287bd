/*
 * Entries check that intervals, boxes and tolerances are finite and ordered, and return 1007
 * otherwise, before any OpenCASCADE work starts. Under IwOcctBoundary they then wrap the toolkit
 * geometry in an adaptor, or fetch its native B-spline, and run the operation. CurveFromNative or
 * SurfaceFromNative turns the result into a toolkit object created in the given context. out is
 * cleared at the start, so an early return leaves it null, and achieved is written only once an
 * approximation has a result.
 */
#include "iw/occt/detail/IwOcctBridges.hxx"

// The approximations of the toolkit's construction on OpenCASCADE:
// GeomConvert's approximations over the bridges of our own evaluation, and
// the exact segment of a native B-spline surface. Results come back as
// toolkit B-splines at the toolkit's parameters.

#include <algorithm>
#include <cmath>
#include <utility>

#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "iw/solvers/IwConstructionNumerics.h"

namespace {
// Keeps distinct knots and their multiplicities as parallel lists, so both arrays must have the
// same bounds. A cubic over [0, 1] without inner knots gives {0, 1} and {4, 4}.
void Knots(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults, IwTA<double>& k,
           IwTA<std::uint32_t>& m) {
    for (int i = knots.Lower(); i <= knots.Upper(); ++i) {
        k.Add(knots(i));
        m.Add(static_cast<std::uint32_t>(mults(i)));
    }
}

// A Geom B-spline curve (3D, or a 2D one lifted to z = 0 by the caller) as
// a toolkit B-spline of the dimension.
std::uint32_t CurveFromNative(IwContext* context, std::uint32_t dimension, const Handle(Geom_BSplineCurve)& native,
                              IwBSplineCurve*& out) {
    // This copies the handle, not the curve. SetNotPeriodic changes the curve in place, so a
    // periodic one is duplicated first and the caller's stays periodic.
    Handle(Geom_BSplineCurve) b = native;
    if (b->IsPeriodic()) {
        b = Handle(Geom_BSplineCurve)::DownCast(b->Copy());
        b->SetNotPeriodic();
    }
    IwBSplineCurveDefinition d;
    d.degree = static_cast<std::uint32_t>(b->Degree());
    for (int i = 1; i <= b->NbPoles(); ++i) {
        const gp_Pnt p = b->Pole(i);
        d.poles.Add({p.X(), p.Y(), dimension == 2 ? 0.0 : p.Z()});
        // Weights stay empty for a curve that is not rational; otherwise there is one per pole, in
        // the same order.
        if (b->IsRational()) d.weights.Add(b->Weight(i));
    }
    Knots(b->Knots(), b->Multiplicities(), d.knots, d.multiplicities);
    return IwBSplineCurve::CreateFromKnots(context, dimension, d, out);
}

std::uint32_t SurfaceFromNative(IwContext* context, const Handle(Geom_BSplineSurface)& native,
                                IwBSplineSurface*& out) {
    Handle(Geom_BSplineSurface) b = native;
    if (b->IsUPeriodic() || b->IsVPeriodic()) {
        b = Handle(Geom_BSplineSurface)::DownCast(b->Copy());
        if (b->IsUPeriodic()) b->SetUNotPeriodic();
        if (b->IsVPeriodic()) b->SetVNotPeriodic();
    }
    IwBSplineSurfaceDefinition d;
    d.degreeU = static_cast<std::uint32_t>(b->UDegree());
    d.degreeV = static_cast<std::uint32_t>(b->VDegree());
    // One rational direction is enough to need a weight for each pole of the net.
    const bool rational = b->IsURational() || b->IsVRational();
    // Poles are listed with v running fastest. With 3 poles along v, Pole(2, 1) is entry 1 * 3 + 0
    // = 3 of the list, and the weights follow the same order.
    for (int i = 1; i <= b->NbUPoles(); ++i)
        for (int j = 1; j <= b->NbVPoles(); ++j) {
            d.poles.Add(IwFromXYZ(b->Pole(i, j).XYZ()));
            if (rational) d.weights.Add(b->Weight(i, j));
        }
    Knots(b->UKnots(), b->UMultiplicities(), d.knotsU, d.multiplicitiesU);
    Knots(b->VKnots(), b->VMultiplicities(), d.knotsV, d.multiplicitiesV);
    return IwBSplineSurface::CreateFromKnots(context, d, out);
}

// The finite tests are needed beside the comparisons, which an infinite bound could pass. A box
// without width in u or v is refused.
bool UsableBox(const IwExtent2d& box) {
    return std::isfinite(box.u.min) && std::isfinite(box.u.max) && std::isfinite(box.v.min) &&
           std::isfinite(box.v.max) && box.u.min < box.u.max && box.v.min < box.v.max;
}

// The cap comes before the cast, since a large unsigned value could turn negative as an int. With
// limits 1 and 1000, 4000000000 becomes 100000 and then 1000, while 0 becomes 1.
int Limit(std::uint32_t value, int low, int high) {
    return std::clamp(static_cast<int>(std::min<std::uint32_t>(value, 100000)), low, high);
}
}  // namespace

std::uint32_t IwApproximateCurveNumerics(IwContext* context, const IwCurve& curve, const IwExtent1d& interval,
                                         double tolerance, std::uint32_t maxDegree, std::uint32_t maxSegments,
                                         IwBSplineCurve*& out, double& achieved) {
    out = nullptr;
    if (!std::isfinite(interval.min) || !std::isfinite(interval.max) || !(interval.min < interval.max) ||
        !std::isfinite(tolerance) || !(tolerance > 0.0))
        return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(Adaptor3d_Curve) bridge = new IwCurveAdaptor3d(curve, interval.min, interval.max);
        // Asks for no more continuity than the curve has, and at most C2. std::min works here
        // because GeomAbs_Shape is declared in rising order: CN becomes C2, C1 stays C1.
        const GeomAbs_Shape shape = std::min(bridge->Continuity(), GeomAbs_C2);
        GeomConvert_ApproxCurve approx(bridge, tolerance, shape, Limit(maxSegments, 1, 1000), Limit(maxDegree, 1, 14));
        // HasResult can be true although the tolerance was not reached within the degree and
        // segment limits. The caller has to compare achieved with its tolerance.
        if (!approx.HasResult()) return 1001;
        achieved = approx.MaxError();
        return CurveFromNative(context, curve.GetDimension(), approx.Curve(), out);
    });
}

std::uint32_t IwApproximateSurfaceNumerics(IwContext* context, const IwSurface& surface, const IwExtent2d& box,
                                           const IwSurfaceApproximationSettings& settings, IwBSplineSurface*& out,
                                           double& achieved) {
    out = nullptr;
    if (!UsableBox(box) || !std::isfinite(settings.tolerance) || !(settings.tolerance > 0.0)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        const Handle(Adaptor3d_Surface) bridge = new IwSurfaceAdaptor(surface, box);
        // Each direction gets its own continuity, so a crease across u does not lower what is
        // asked along v. The degree limit is shared.
        const GeomAbs_Shape u = std::min(bridge->UContinuity(), GeomAbs_C2);
        const GeomAbs_Shape v = std::min(bridge->VContinuity(), GeomAbs_C2);
        const int degree = Limit(settings.maxDegree, 1, 14);
        GeomConvert_ApproxSurface approx(bridge, settings.tolerance, u, v, degree, degree,
                                         Limit(settings.maxSegments, 1, 1000), 0);
        if (!approx.HasResult()) return 1001;
        achieved = approx.MaxError();
        return SurfaceFromNative(context, approx.Surface(), out);
    });
}

// Cuts the native surface to the box without approximating, so there is no error to report.
std::uint32_t IwSegmentBSplineSurface(IwContext* context, const IwBSplineSurface& surface, const IwExtent2d& box,
                                      IwBSplineSurface*& out) {
    out = nullptr;
    if (!UsableBox(box)) return 1007;
    return IwOcctBoundary([&]() -> std::uint32_t {
        Handle(Geom_BSplineSurface) native;
        const std::uint32_t status = IwNativeBSplineSurface(surface, native);
        if (status != 1000) return status;
        // A status of 1000 may still come with a null handle, which must not reach Bounds.
        if (native.IsNull()) return 1007;
        double u1 = 0, u2 = 0, v1 = 0, v2 = 0;
        native->Bounds(u1, u2, v1, v2);
        // The allowance grows with the size of the bounds, to absorb rounding in the box. For a
        // domain of [0, 1] by [0, 1] it is 1e-12 * 3 = 3e-12.
        const double slack = 1e-12 * (1.0 + std::fabs(u1) + std::fabs(u2) + std::fabs(v1) + std::fabs(v2));
        if (box.u.min < u1 - slack || box.u.max > u2 + slack || box.v.min < v1 - slack || box.v.max > v2 + slack)
            return 1007;
        // Segment changes the surface in place, so it works on a copy and leaves the native
        // surface whole.
        Handle(Geom_BSplineSurface) piece = Handle(Geom_BSplineSurface)::DownCast(native->Copy());
        // Clamping takes back what the slack let through, so Segment is not given a limit outside
        // the surface's bounds.
        piece->Segment(std::max(box.u.min, u1), std::min(box.u.max, u2), std::max(box.v.min, v1),
                       std::min(box.v.max, v2));
        return SurfaceFromNative(context, piece, out);
    });
}

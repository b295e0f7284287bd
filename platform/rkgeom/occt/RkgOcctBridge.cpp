#include "rkgeom/occt/RkgOcctBridge.h"
#include "rkgeom/occt/RkgOcctAdaptors.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <Approx_Curve3d.hxx>
#include <Extrema_ExtPC.hxx>
#include <Extrema_GenExtPS.hxx>
#include <Extrema_POnCurv.hxx>
#include <Extrema_POnSurf.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "rkgeom/RkgBSplineCurve.h"
#include "rkgeom/RkgBSplineSurface.h"
#include "rkgeom/RkgVectorHelpers.h"

namespace {

// Samples per direction of the surface search grid.
constexpr Standard_Integer kSurfaceGrid = 16;

std::vector<double> BreaksOf(const RkgCurve& curve, const Interval& range) {
    RkgArray<double> found;
    palvex::detail::CollectCurveBreaks(curve, range, found);
    return std::vector<double>(found.data, found.data + found.size);
}

palvex::detail::CurveEvaluator EvaluatorOf(const RkgCurve& curve) {
    return [&curve](double t, std::uint32_t order, Point3* out) { return curve.Evaluate(t, order, nullptr, 1, out); };
}

// Distinct knots and multiplicities of an OpenCASCADE knot sequence.
void CopyKnots(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults, RkgArray<double>& distinct,
               RkgArray<std::uint32_t>& multiplicities) {
    distinct.size = 0;
    multiplicities.size = 0;
    for (Standard_Integer k = knots.Lower(); k <= knots.Upper(); ++k) {
        distinct.Append(knots(k));
        multiplicities.Append(static_cast<std::uint32_t>(mults(k)));
    }
}

}  // namespace

namespace palvex::detail {

std::int32_t FromOcctCurve(const Geom_BSplineCurve& bspline, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    for (Standard_Integer i = 1; i <= bspline.NbPoles(); ++i) {
        points.Append(FromXYZ(bspline.Pole(i).XYZ()));
        if (bspline.IsRational()) {
            weights.Append(bspline.Weight(i));
        }
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    CopyKnots(bspline.Knots(), bspline.Multiplicities(), knots, mults);
    return MakeBSplineCurve(points, bspline.IsRational() ? &weights : nullptr, knots, mults,
                            static_cast<std::uint32_t>(bspline.Degree()), dimension, 0, out);
}

Handle(Geom_BSplineCurve) ToOcctCurve(const RkgBSplineCurve& curve) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    std::uint32_t degree = 0;
    curve.GetDefinition(points, weights, knots, mults, &degree, nullptr, nullptr);
    TColgp_Array1OfPnt poles(1, static_cast<Standard_Integer>(points.size));
    TColStd_Array1OfReal weightArray(1, static_cast<Standard_Integer>(points.size));
    for (std::uint32_t i = 0; i < points.size; ++i) {
        poles(static_cast<Standard_Integer>(i) + 1) = ToPnt(points.data[i]);
        weightArray(static_cast<Standard_Integer>(i) + 1) = weights.size != 0 ? weights.data[i] : 1.0;
    }
    TColStd_Array1OfReal knotArray(1, static_cast<Standard_Integer>(knots.size));
    TColStd_Array1OfInteger multArray(1, static_cast<Standard_Integer>(knots.size));
    for (std::uint32_t k = 0; k < knots.size; ++k) {
        knotArray(static_cast<Standard_Integer>(k) + 1) = knots.data[k];
        multArray(static_cast<Standard_Integer>(k) + 1) = static_cast<Standard_Integer>(mults.data[k]);
    }
    if (weights.size != 0) {
        return new Geom_BSplineCurve(poles, weightArray, knotArray, multArray, static_cast<Standard_Integer>(degree));
    }
    return new Geom_BSplineCurve(poles, knotArray, multArray, static_cast<Standard_Integer>(degree));
}

std::int32_t FromOcctSurface(const Geom_BSplineSurface& bspline, RkgCountedPtr<RkgSurface>& out) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    const bool rational = bspline.IsURational() || bspline.IsVRational();
    for (Standard_Integer i = 1; i <= bspline.NbUPoles(); ++i) {
        for (Standard_Integer j = 1; j <= bspline.NbVPoles(); ++j) {
            points.Append(FromXYZ(bspline.Pole(i, j).XYZ()));
            if (rational) {
                weights.Append(bspline.Weight(i, j));
            }
        }
    }
    TColStd_Array1OfReal uKnots(1, bspline.NbUKnots());
    TColStd_Array1OfInteger uMults(1, bspline.NbUKnots());
    TColStd_Array1OfReal vKnots(1, bspline.NbVKnots());
    TColStd_Array1OfInteger vMults(1, bspline.NbVKnots());
    bspline.UKnots(uKnots);
    bspline.UMultiplicities(uMults);
    bspline.VKnots(vKnots);
    bspline.VMultiplicities(vMults);
    RkgArray<double> uk;
    RkgArray<double> vk;
    RkgArray<std::uint32_t> um;
    RkgArray<std::uint32_t> vm;
    CopyKnots(uKnots, uMults, uk, um);
    CopyKnots(vKnots, vMults, vk, vm);
    return MakeBSplineSurface(points, rational ? &weights : nullptr, uk, vk, um, vm,
                              static_cast<std::uint32_t>(bspline.UDegree()),
                              static_cast<std::uint32_t>(bspline.VDegree()), 0, 0, out);
}

}  // namespace palvex::detail

namespace {


Standard_Integer Limit(std::uint32_t value, Standard_Integer fallback) {
    return value != 0 ? static_cast<Standard_Integer>(value) : fallback;
}

}  // namespace

namespace palvex::detail {

std::int32_t OcctCurveFeet(const RkgCurve& curve, const Interval& range, const Point3& point,
                           RkgArray<double>& parameters) {
    parameters.size = 0;
    return Guarded([&]() -> std::int32_t {
        const CurveAdaptor adaptor(EvaluatorOf(curve), range.min, range.max, BreaksOf(curve, range));
        Extrema_ExtPC extrema(ToPnt(point), adaptor, range.min, range.max, 1e-12);
        if (!extrema.IsDone()) {
            return RkgStatusNoConvergence;
        }
        for (Standard_Integer i = 1; i <= extrema.NbExt(); ++i) {
            if (extrema.IsMin(i)) {
                parameters.Append(extrema.Point(i).Parameter());
            }
        }
        return RkgStatusSuccess;
    });
}

std::int32_t OcctSurfaceFeet(const RkgSurface& surface, const Box2& domain, const Point3& point,
                             RkgArray<Point2>& parameters) {
    parameters.size = 0;
    return Guarded([&]() -> std::int32_t {
        const SurfaceAdaptor adaptor(surface, domain);
        const double tolU = 1e-12 * (1.0 + std::fabs(domain.min.x) + std::fabs(domain.max.x));
        const double tolV = 1e-12 * (1.0 + std::fabs(domain.min.y) + std::fabs(domain.max.y));
        // The grid that seeds the search: our Newton polishes every foot it
        // finds, so a coarse one serves.
        Extrema_GenExtPS extrema(ToPnt(point), adaptor, kSurfaceGrid, kSurfaceGrid, domain.min.x, domain.max.x,
                                 domain.min.y, domain.max.y, tolU, tolV, Extrema_ExtFlag_MIN);
        if (!extrema.IsDone()) {
            return RkgStatusNoConvergence;
        }
        for (Standard_Integer i = 1; i <= extrema.NbExt(); ++i) {
            Standard_Real u = 0.0;
            Standard_Real v = 0.0;
            extrema.Point(i).Parameter(u, v);
            parameters.Append(Point2(u, v));
        }
        return RkgStatusSuccess;
    });
}

std::int32_t OcctCurveLength(const RkgCurve& curve, const Interval& range, double tolerance, double& length) {
    length = 0.0;
    return Guarded([&]() -> std::int32_t {
        const CurveAdaptor adaptor(EvaluatorOf(curve), range.min, range.max, BreaksOf(curve, range));
        length = GCPnts_AbscissaPoint::Length(adaptor, range.min, range.max, tolerance);
        return std::isfinite(length) ? RkgStatusSuccess : RkgStatusNoConvergence;
    });
}

std::int32_t OcctApproximateCurve(const RkgCurve& curve, const Interval& range, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation) {
    RkgArray<double> breaks;
    CollectCurveBreaks(curve, range, breaks);
    return OcctApproximateCurve(EvaluatorOf(curve), range, breaks, curve.GetDimension(), limits, out, deviation);
}

std::int32_t OcctApproximateCurve(const CurveEvaluator& curve, const Interval& range, const RkgArray<double>& breaks,
                                  std::uint32_t dimension, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation) {
    out = nullptr;
    deviation = 0.0;
    return Guarded([&]() -> std::int32_t {
        const Handle(CurveAdaptor) adaptor =
            new CurveAdaptor(curve, range.min, range.max, std::vector<double>(breaks.data, breaks.data + breaks.size));
        Approx_Curve3d approx(adaptor, limits.tolerance, GeomAbs_C2, Limit(limits.maxSegments, 1000),
                              Limit(limits.maxDegree, 14));
        if (!approx.HasResult()) {
            return RkgStatusNoConvergence;
        }
        deviation = approx.MaxError();
        return FromOcctCurve(*approx.Curve(), dimension, out);
    });
}

std::int32_t OcctApproximateSurface(const RkgSurface& surface, const Box2& box, const ApproximationLimits& limits,
                                    RkgCountedPtr<RkgSurface>& out, double& deviation) {
    out = nullptr;
    deviation = 0.0;
    return Guarded([&]() -> std::int32_t {
        const Handle(SurfaceAdaptor) adaptor = new SurfaceAdaptor(surface, box);
        const Standard_Integer degree = Limit(limits.maxDegree, 11);
        // C2 asks third derivatives, which kinds built on other geometry do
        // not offer.
        Point3 grid[16];
        const GeomAbs_Shape continuity =
            surface.Evaluate(box.min, 3, nullptr, 1, grid) == RkgStatusSuccess ? GeomAbs_C2 : GeomAbs_C1;
        GeomConvert_ApproxSurface approx(adaptor, limits.tolerance, continuity, continuity, degree, degree,
                                         Limit(limits.maxSegments, 100), 1);
        if (!approx.HasResult()) {
            return RkgStatusNoConvergence;
        }
        deviation = approx.MaxError();
        return FromOcctSurface(*approx.Surface(), out);
    });
}

std::int32_t OcctRaiseDegree(const RkgCurve& bspline, std::uint32_t degree, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    if (bspline.GetType() != RkgTypeBSplineCurve) {
        return RkgStatusNotOffered;
    }
    return Guarded([&]() -> std::int32_t {
        const Handle(Geom_BSplineCurve) raised = ToOcctCurve(static_cast<const RkgBSplineCurve&>(bspline));
        raised->IncreaseDegree(static_cast<Standard_Integer>(degree));
        return FromOcctCurve(*raised, bspline.GetDimension(), out);
    });
}

}  // namespace palvex::detail

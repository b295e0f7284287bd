/*
 * Answers RKGEOM's harder numeric questions with OpenCASCADE: feet of points, lengths,
 * approximations, degree raising and plane sections. An entry point resets its outputs, then works
 * inside Guarded, either handing OpenCASCADE an adaptor that calls back into our evaluation or
 * converting a B-spline outright. Curves and surfaces that come back are rebuilt as our own
 * B-splines by FromOcctCurve and FromOcctSurface. Surface foot searches can reuse their seeding
 * grid while a SurfaceSearchScope naming the surface is alive on the same thread; without one, a
 * search is set up per point.
 */
#include "rkgeom/occt/RkgOcctBridge.h"
#include "rkgeom/occt/RkgOcctSolvers.h"
#include "rkgeom/surfaces/RkgSurfaceSearchScope.h"

// The bridge to OpenCASCADE: the only file that sees its types. Adaptors
// over our own Evaluate in the caller's parameters, point and vector
// conversions, the guard that turns OpenCASCADE's failures into statuses,
// B-spline conversions both ways, and the projections, approximations,
// lengths, degree raising and plane sections the rest of RKGEOM asks for.

#include <algorithm>
#include <cmath>
#include <cstdint>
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
#include <GeomConvert.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgVectorHelpers.h"

namespace palvex::detail {

inline gp_Pnt ToPnt(const Point3& p) {
    return gp_Pnt(p.x, p.y, p.z);
}
inline gp_Vec ToVec(const Point3& p) {
    return gp_Vec(p.x, p.y, p.z);
}
inline Point3 FromXYZ(const gp_XYZ& p) {
    return Point3(p.X(), p.Y(), p.Z());
}

// Our evaluation failed under OpenCASCADE: unwinds through it as its own
// failure, caught at the bridge's edge.
inline void CheckEvaluation(std::int32_t status) {
    // The throw is how a failed evaluation stops an algorithm in mid-run; Guarded then reports it
    // as a solver failure, so the original status code is not kept.
    if (status != RkgStatusSuccess) {
        throw Standard_Failure("RKGEOM evaluation failed");
    }
}

// Sampled largest speed of a parametrisation, for resolutions.
template <class Speed>
inline double LargestSpeed(Speed speed) {
    // Sixteen steps make 17 samples, with f = 0 and f = 1 among them.
    constexpr int kSamples = 16;
    double largest = 0.0;
    for (int k = 0; k <= kSamples; ++k) {
        largest = std::max(largest, speed(static_cast<double>(k) / kSamples));
    }
    // Never returns 0, because Resolution, UResolution and VResolution divide by it.
    return largest > 0.0 ? largest : 1.0;
}

// Our curve over [first, last] in its caller's parameter; breaks split it
// into the intervals of continuity above C0.
class CurveAdaptor : public Adaptor3d_Curve {
public:
    CurveAdaptor(const CurveEvaluator& source, double lo, double hi, const std::vector<double>& cuts)
        : curve(source), first(lo), last(hi), breaks(cuts), speed(1.0) {
        // Runs in the constructor, so building an adaptor costs 17 evaluations and can throw. On a
        // circle of radius 5 in radians the result is 5.
        speed = LargestSpeed([&](double f) {
            Point3 d[2];
            CheckEvaluation(curve(first + (last - first) * f, 1, d));
            return std::sqrt(Vector3Dot(d[1], d[1]));
        });
    }

    // Copies the measured speed along with the rest, so unlike Trim it evaluates nothing.
    Handle(Adaptor3d_Curve) ShallowCopy() const override { return new CurveAdaptor(*this); }
    Standard_Real FirstParameter() const override { return first; }
    Standard_Real LastParameter() const override { return last; }
    GeomAbs_Shape Continuity() const override { return breaks.empty() ? GeomAbs_C2 : GeomAbs_C0; }
    Standard_Integer NbIntervals(const GeomAbs_Shape shape) const override {
        // Two breaks make three intervals for any shape above C0; for C0 the range stays whole.
        return shape == GeomAbs_C0 ? 1 : static_cast<Standard_Integer>(breaks.size()) + 1;
    }
    // Must agree with NbIntervals, by whose count the caller sizes out: one entry more than the
    // intervals. The last write uses k without stepping it, as it lands on the final entry.
    void Intervals(TColStd_Array1OfReal& out, const GeomAbs_Shape shape) const override {
        Standard_Integer k = out.Lower();
        out(k++) = first;
        if (shape != GeomAbs_C0) {
            for (double b : breaks) {
                out(k++) = b;
            }
        }
        out(k) = last;
    }
    Handle(Adaptor3d_Curve) Trim(const Standard_Real lo, const Standard_Real hi, const Standard_Real) const override {
        std::vector<double> inside;
        for (double b : breaks) {
            if (b > lo && b < hi) {
                inside.push_back(b);
            }
        }
        // The breaks go along already filtered, so the trimmed curve is split only where a break
        // lies strictly within it, and its speed is measured afresh.
        return new CurveAdaptor(curve, lo, hi, inside);
    }
    // Answering no for a full circle as well keeps searches within [first, last], with no wrapping
    // round a seam.
    Standard_Boolean IsClosed() const override { return Standard_False; }
    Standard_Boolean IsPeriodic() const override { return Standard_False; }
    Standard_Real Period() const override { return 0.0; }
    gp_Pnt Value(const Standard_Real t) const override {
        gp_Pnt p;
        D0(t, p);
        return p;
    }
    void D0(const Standard_Real t, gp_Pnt& p) const override {
        Point3 d[1];
        CheckEvaluation(curve(t, 0, d));
        p = ToPnt(d[0]);
    }
    void D1(const Standard_Real t, gp_Pnt& p, gp_Vec& v1) const override {
        Point3 d[2];
        CheckEvaluation(curve(t, 1, d));
        p = ToPnt(d[0]);
        v1 = ToVec(d[1]);
    }
    void D2(const Standard_Real t, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2) const override {
        Point3 d[3];
        CheckEvaluation(curve(t, 2, d));
        p = ToPnt(d[0]);
        v1 = ToVec(d[1]);
        v2 = ToVec(d[2]);
    }
    void D3(const Standard_Real t, gp_Pnt& p, gp_Vec& v1, gp_Vec& v2, gp_Vec& v3) const override {
        Point3 d[4];
        CheckEvaluation(curve(t, 3, d));
        p = ToPnt(d[0]);
        v1 = ToVec(d[1]);
        v2 = ToVec(d[2]);
        v3 = ToVec(d[3]);
    }
    gp_Vec DN(const Standard_Real t, const Standard_Integer n) const override {
        // Order n needs room for the point and its n derivatives, so n = 4 takes five entries.
        std::vector<Point3> d(static_cast<std::size_t>(n) + 1);
        CheckEvaluation(curve(t, static_cast<std::uint32_t>(n), d.data()));
        return ToVec(d.back());
    }
    // With the largest sampled speed as divisor, the step is small enough for the fastest sampled
    // stretch and finer than needed on slower ones.
    Standard_Real Resolution(const Standard_Real r3d) const override { return r3d / speed; }
    GeomAbs_CurveType GetType() const override { return GeomAbs_OtherCurve; }

private:
    CurveEvaluator curve;
    double first;
    double last;
    std::vector<double> breaks;
    double speed;
};

// Our surface over a parameter box.
class SurfaceAdaptor : public Adaptor3d_Surface {
public:
    SurfaceAdaptor(const RkgSurface& source, const Box2& box) : surface(source), domain(box), uSpeed(1.0), vSpeed(1.0) {
        // The entry numbers follow the order 1 grid, where du stands at 2 and dv at 1. Both
        // lambdas need surface and domain, which the initialiser list has set.
        uSpeed = LargestSpeed([&](double f) { return PartialSpeed(f, 2); });
        vSpeed = LargestSpeed([&](double f) { return PartialSpeed(f, 1); });
    }

    Handle(Adaptor3d_Surface) ShallowCopy() const override { return new SurfaceAdaptor(*this); }
    Standard_Real FirstUParameter() const override { return domain.min.x; }
    Standard_Real LastUParameter() const override { return domain.max.x; }
    Standard_Real FirstVParameter() const override { return domain.min.y; }
    Standard_Real LastVParameter() const override { return domain.max.y; }
    GeomAbs_Shape UContinuity() const override { return GeomAbs_C2; }
    GeomAbs_Shape VContinuity() const override { return GeomAbs_C2; }
    Standard_Integer NbUIntervals(const GeomAbs_Shape) const override { return 1; }
    Standard_Integer NbVIntervals(const GeomAbs_Shape) const override { return 1; }
    // Two values, matching the single interval NbUIntervals reports.
    void UIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape) const override {
        out(out.Lower()) = domain.min.x;
        out(out.Lower() + 1) = domain.max.x;
    }
    void VIntervals(TColStd_Array1OfReal& out, const GeomAbs_Shape) const override {
        out(out.Lower()) = domain.min.y;
        out(out.Lower() + 1) = domain.max.y;
    }
    Handle(Adaptor3d_Surface)
        UTrim(const Standard_Real lo, const Standard_Real hi, const Standard_Real) const override {
        // Keeps the v bounds and replaces u; the surface itself is not copied.
        return new SurfaceAdaptor(surface, Box2(Point2(lo, domain.min.y), Point2(hi, domain.max.y)));
    }
    Handle(Adaptor3d_Surface)
        VTrim(const Standard_Real lo, const Standard_Real hi, const Standard_Real) const override {
        return new SurfaceAdaptor(surface, Box2(Point2(domain.min.x, lo), Point2(domain.max.x, hi)));
    }
    Standard_Boolean IsUClosed() const override { return Standard_False; }
    Standard_Boolean IsVClosed() const override { return Standard_False; }
    Standard_Boolean IsUPeriodic() const override { return Standard_False; }
    Standard_Boolean IsVPeriodic() const override { return Standard_False; }
    Standard_Real UPeriod() const override { return 0.0; }
    Standard_Real VPeriod() const override { return 0.0; }
    gp_Pnt Value(const Standard_Real u, const Standard_Real v) const override {
        gp_Pnt p;
        D0(u, v, p);
        return p;
    }
    void D0(const Standard_Real u, const Standard_Real v, gp_Pnt& p) const override {
        Point3 g[1];
        CheckEvaluation(surface.Evaluate(Point2(u, v), 0, nullptr, 1, g));
        p = ToPnt(g[0]);
    }
    void D1(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv) const override {
        Point3 g[4];
        CheckEvaluation(surface.Evaluate(Point2(u, v), 1, nullptr, 1, g));
        p = ToPnt(g[0]);
        // The grid stores the v order fastest, in rows of order + 1 entries, one row per u order.
        // At order 1 the rows are (point, dv) and (du, duv), so du is entry 2 and not 1.
        du = ToVec(g[2]);
        dv = ToVec(g[1]);
    }
    void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv) const override {
        Point3 g[9];
        CheckEvaluation(surface.Evaluate(Point2(u, v), 2, nullptr, 1, g));
        p = ToPnt(g[0]);
        // Rows are three long at order 2: du starts the second row at 3 and duu the third at 6,
        // while duv is 1 * 3 + 1 = 4.
        du = ToVec(g[3]);
        dv = ToVec(g[1]);
        duu = ToVec(g[6]);
        dvv = ToVec(g[2]);
        duv = ToVec(g[4]);
    }
    void D3(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv, gp_Vec& duuu, gp_Vec& dvvv, gp_Vec& duuv, gp_Vec& duvv) const override {
        Point3 g[16];
        CheckEvaluation(surface.Evaluate(Point2(u, v), 3, nullptr, 1, g));
        p = ToPnt(g[0]);
        // Rows are four long at order 3, so duuv is 2 * 4 + 1 = 9 and duvv is 1 * 4 + 2 = 6.
        du = ToVec(g[4]);
        dv = ToVec(g[1]);
        duu = ToVec(g[8]);
        dvv = ToVec(g[2]);
        duv = ToVec(g[5]);
        duuu = ToVec(g[12]);
        dvvv = ToVec(g[3]);
        duuv = ToVec(g[9]);
        duvv = ToVec(g[6]);
    }
    gp_Vec DN(const Standard_Real u, const Standard_Real v, const Standard_Integer nu,
              const Standard_Integer nv) const override {
        // The square grid up to the larger order holds every mix asked for. With nu = 3 and nv = 1
        // it has 16 entries and the answer is entry 3 * 4 + 1 = 13.
        const std::uint32_t order = static_cast<std::uint32_t>(std::max(nu, nv));
        std::vector<Point3> g(static_cast<std::size_t>(order + 1) * (order + 1));
        CheckEvaluation(surface.Evaluate(Point2(u, v), order, nullptr, 1, g.data()));
        return ToVec(g[static_cast<std::size_t>(nu) * (order + 1) + static_cast<std::size_t>(nv)]);
    }
    Standard_Real UResolution(const Standard_Real r3d) const override { return r3d / uSpeed; }
    Standard_Real VResolution(const Standard_Real r3d) const override { return r3d / vSpeed; }
    GeomAbs_SurfaceType GetType() const override { return GeomAbs_OtherSurface; }

private:
    // |du| (entry 2) or |dv| (entry 1) along the box's diagonal.
    double PartialSpeed(double f, int entry) const {
        Point3 g[4];
        // f moves u and v together from the min corner to the max corner: in the box [0, 2] x [0,
        // 4], f = 0.25 gives (0.5, 1).
        const Point2 uv(domain.min.x + (domain.max.x - domain.min.x) * f,
                        domain.min.y + (domain.max.y - domain.min.y) * f);
        CheckEvaluation(surface.Evaluate(uv, 1, nullptr, 1, g));
        return std::sqrt(Vector3Dot(g[entry], g[entry]));
    }

    // Not owned. A kept search holds an adaptor, so the surface must also outlive any search kept
    // on it.
    const RkgSurface& surface;
    Box2 domain;
    double uSpeed;
    double vSpeed;
};

// Runs an OpenCASCADE call: its failures become 9008, memory 9007.
template <class Call>
inline std::int32_t Guarded(Call call) {
    // The status call returns is passed on as it is; only a throw is translated.
    try {
        return call();
    } catch (const Standard_Failure&) {
        return RkgStatusSolverFailure;
    } catch (const std::bad_alloc&) {
        return RkgStatusOutOfMemory;
    }
}

// Our B-spline curve of the given dimension from OpenCASCADE's.
std::int32_t FromOcctCurve(const Geom_BSplineCurve& bspline, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out);
// OpenCASCADE's copy of our B-spline curve.
Handle(Geom_BSplineCurve) ToOcctCurve(const RkgBSplineCurve& curve);
// Our B-spline surface from OpenCASCADE's.
std::int32_t FromOcctSurface(const Geom_BSplineSurface& bspline, RkgCountedPtr<RkgSurface>& out);

}  // namespace palvex::detail

namespace {

// Samples per direction of the surface search grid.
constexpr Standard_Integer kSurfaceGrid = 16;

// Copies the breaks into a std::vector, the form CurveAdaptor takes, because the array that
// collects them dies with this function. No breaks gives an empty vector and so a curve offered as
// C2.
std::vector<double> BreaksOf(const RkgCurve& curve, const Interval& range) {
    RkgArray<double> found;
    palvex::detail::CollectCurveBreaks(curve, range, found);
    return std::vector<double>(found.data, found.data + found.size);
}

palvex::detail::CurveEvaluator EvaluatorOf(const RkgCurve& curve) {
    // Captures the curve by reference: the evaluator is valid only while the curve lives. out must
    // have room for order + 1 points.
    return [&curve](double t, std::uint32_t order, Point3* out) { return curve.Evaluate(t, order, nullptr, 1, out); };
}

// Distinct knots and multiplicities of an OpenCASCADE knot sequence.
void CopyKnots(const TColStd_Array1OfReal& knots, const TColStd_Array1OfInteger& mults, RkgArray<double>& distinct,
               RkgArray<std::uint32_t>& multiplicities) {
    // The outputs are emptied first, so arrays used before can be passed again.
    distinct.size = 0;
    multiplicities.size = 0;
    // Knots and multiplicities are read with the same index and need equal bounds. They stay in
    // pairs and are not expanded: a clamped cubic over [0, 1] gives knots 0, 1 and multiplicities
    // 4, 4.
    for (Standard_Integer k = knots.Lower(); k <= knots.Upper(); ++k) {
        distinct.Append(knots(k));
        multiplicities.Append(static_cast<std::uint32_t>(mults(k)));
    }
}


TColStd_Array1OfReal KnotArray(const RkgArray<double>& knots) {
    TColStd_Array1OfReal out(1, static_cast<Standard_Integer>(knots.size));
    for (std::uint32_t k = 0; k < knots.size; ++k) {
        // Our arrays count from 0 and these are built to count from 1, hence the shift.
        out(static_cast<Standard_Integer>(k) + 1) = knots.data[k];
    }
    return out;
}

TColStd_Array1OfInteger MultiplicityArray(const RkgArray<std::uint32_t>& multiplicities) {
    TColStd_Array1OfInteger out(1, static_cast<Standard_Integer>(multiplicities.size));
    for (std::uint32_t k = 0; k < multiplicities.size; ++k) {
        out(static_cast<Standard_Integer>(k) + 1) = static_cast<Standard_Integer>(multiplicities.data[k]);
    }
    return out;
}

}  // namespace

namespace palvex::detail {

// Poles, knots and multiplicities are copied out, so the result shares nothing with the
// OpenCASCADE curve, which may go away afterwards.
std::int32_t FromOcctCurve(const Geom_BSplineCurve& bspline, std::uint32_t dimension, RkgCountedPtr<RkgCurve>& out) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    for (Standard_Integer i = 1; i <= bspline.NbPoles(); ++i) {
        points.Append(FromXYZ(bspline.Pole(i).XYZ()));
        // Weights are gathered only for a rational curve and then run parallel to the points;
        // otherwise the maker gets null in their place.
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

// Builds an independent copy that can be changed freely. OpenCASCADE's constructor throws when the
// counts of poles, knots and multiplicities do not fit the degree, so call it under Guarded.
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
    const TColStd_Array1OfReal knotArray = KnotArray(knots);
    const TColStd_Array1OfInteger multArray = MultiplicityArray(mults);
    // An empty weights array is how our definition says the curve is not rational, and it selects
    // the constructor without weights.
    if (weights.size != 0) {
        return new Geom_BSplineCurve(poles, weightArray, knotArray, multArray, static_cast<Standard_Integer>(degree));
    }
    return new Geom_BSplineCurve(poles, knotArray, multArray, static_cast<Standard_Integer>(degree));
}

std::int32_t FromOcctSurface(const Geom_BSplineSurface& bspline, RkgCountedPtr<RkgSurface>& out) {
    RkgArray<Point3> points;
    RkgArray<double> weights;
    // Rational in one direction is enough to need a weight for every pole, since our surface takes
    // either a full set or none.
    const bool rational = bspline.IsURational() || bspline.IsVRational();
    for (Standard_Integer i = 1; i <= bspline.NbUPoles(); ++i) {
        // v runs fastest, the order ToOcctSurface reads back. With 4 by 3 poles, pole (2, 1) is
        // appended as entry 3.
        for (Standard_Integer j = 1; j <= bspline.NbVPoles(); ++j) {
            points.Append(FromXYZ(bspline.Pole(i, j).XYZ()));
            if (rational) {
                weights.Append(bspline.Weight(i, j));
            }
        }
    }
    // These must have exactly the size of the distinct knot counts, as OpenCASCADE fills arrays
    // given by the caller and checks their length.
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


// Zero in the limits means no limit was given. Limit(0, 14) is 14 and Limit(8, 14) is 8.
Standard_Integer Limit(std::uint32_t value, Standard_Integer fallback) {
    return value != 0 ? static_cast<Standard_Integer>(value) : fallback;
}

}  // namespace

namespace palvex::detail {

// Finds the parameters in the range where the distance to the point has a local minimum. Success
// with an empty list is possible, so callers must look at the size as well as the status.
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
            // Extrema also include the points of greatest distance, which are no use as feet; on a
            // circle the far side would otherwise be returned with the near one.
            if (extrema.IsMin(i)) {
                parameters.Append(extrema.Point(i).Parameter());
            }
        }
        return RkgStatusSuccess;
    });
}

// A search over one surface and domain, its grid kept between points.
struct SurfaceSearchScope::Search {
    // Sets up everything that does not depend on the point, leaving only Perform to be run for
    // each one. The tolerances grow with the size of the parameters: over u in [0, 100] it is
    // 1e-12 * 101, about 1e-10, since a fixed 1e-12 would sink below rounding for large
    // parameters.
    Search(const RkgSurface& surface, const Box2& box) : domain(box), adaptor(surface, box) {
        extrema.SetFlag(Extrema_ExtFlag_MIN);
        extrema.SetAlgo(Extrema_ExtAlgo_Grad);
        extrema.Initialize(adaptor, kSurfaceGrid, kSurfaceGrid, box.min.x, box.max.x, box.min.y, box.max.y,
                           1e-12 * (1.0 + std::fabs(box.min.x) + std::fabs(box.max.x)),
                           1e-12 * (1.0 + std::fabs(box.min.y) + std::fabs(box.max.y)));
    }
    Box2 domain;
    // Declared before extrema, which keeps referring to it: members are destroyed in reverse
    // order, so the adaptor outlives its user. For the same reason a Search stays at one address
    // on the heap.
    SurfaceAdaptor adaptor;
    Extrema_GenExtPS extrema;
};

namespace {

// Head of a chain of live scopes linked through outer. Each thread has its own, so a kept search
// is not shared between threads, and a scope is not seen by work handed to another thread.
thread_local SurfaceSearchScope* innermostSearchScope = nullptr;

// Compares exactly on purpose: the kept grid was laid over one particular box, and even a slightly
// different one needs its own.
bool SameBox(const Box2& a, const Box2& b) {
    return a.min.x == b.min.x && a.min.y == b.min.y && a.max.x == b.max.x && a.max.y == b.max.y;
}

// Appends without clearing, so the caller empties parameters first. No filter for minima is
// needed, because both ways of setting up the search ask for minima only.
std::int32_t CollectFeet(Extrema_GenExtPS& extrema, RkgArray<Point2>& parameters) {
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
}

}  // namespace

// Pushes this scope on the thread's chain. Nothing is searched or built yet; the first
// OcctSurfaceFeet call on the surface does that.
SurfaceSearchScope::SurfaceSearchScope(const RkgSurface* surface) noexcept
    : outer(innermostSearchScope), surface(surface) {
    innermostSearchScope = this;
}

SurfaceSearchScope::~SurfaceSearchScope() {
    // Restores the scope that was innermost before, which is right only if scopes end in the
    // reverse order of their start, as local variables do.
    innermostSearchScope = outer;
    delete search;
}

// Walks from the innermost scope outwards and compares addresses, so an equal copy of the surface
// does not match. Returns null when no live scope names it. With nested scopes on the same surface
// the inner one wins.
SurfaceSearchScope* SurfaceSearchScope::Naming(const RkgSurface& surface) noexcept {
    SurfaceSearchScope* scope = innermostSearchScope;
    while (scope != nullptr && scope->surface != &surface) {
        scope = scope->outer;
    }
    return scope;
}

// Finds the (u, v) of locally nearest points within the domain. Under a scope the grid samples are
// reused from point to point, so the surface must not change while that scope is alive.
std::int32_t OcctSurfaceFeet(const RkgSurface& surface, const Box2& domain, const Point3& point,
                             RkgArray<Point2>& parameters) {
    parameters.size = 0;
    if (SurfaceSearchScope* scope = SurfaceSearchScope::Naming(surface)) {
        // A reference to the pointer the scope holds, so assigning kept below changes what the
        // scope owns.
        SurfaceSearchScope::Search*& kept = scope->KeptSearch();
        const std::int32_t status = Guarded([&]() -> std::int32_t {
            // Only one search is kept per scope: alternating between two domains rebuilds it each
            // time.
            if (kept == nullptr || !SameBox(kept->domain, domain)) {
                delete kept;
                // Cleared before the new search is built, because that constructor can throw; the
                // scope would otherwise keep a pointer to freed memory and delete it again.
                kept = nullptr;
                kept = new SurfaceSearchScope::Search(surface, domain);
            }
            kept->extrema.Perform(ToPnt(point));
            return CollectFeet(kept->extrema, parameters);
        });
        // Only a raised failure drops the search. One that merely did not converge is kept, and
        // the next point runs on the same grid.
        if (status == RkgStatusSolverFailure) {
            // A search that raised may leave its state half done.
            delete kept;
            kept = nullptr;
        }
        return status;
    }
    return Guarded([&]() -> std::int32_t {
        // With no scope to hold it, the whole search lives for this one call, and the constructor
        // of extrema both samples the grid and searches for the point.
        const SurfaceAdaptor adaptor(surface, domain);
        const double tolU = 1e-12 * (1.0 + std::fabs(domain.min.x) + std::fabs(domain.max.x));
        const double tolV = 1e-12 * (1.0 + std::fabs(domain.min.y) + std::fabs(domain.max.y));
        // The grid that seeds the search: our Newton polishes every foot it
        // finds, so a coarse one serves.
        Extrema_GenExtPS extrema(ToPnt(point), adaptor, kSurfaceGrid, kSurfaceGrid, domain.min.x, domain.max.x,
                                 domain.min.y, domain.max.y, tolU, tolV, Extrema_ExtFlag_MIN);
        return CollectFeet(extrema, parameters);
    });
}

// Integrates the speed over the range, piece by piece between the breaks the adaptor reports. If
// anything throws, length stays at the 0 set first.
std::int32_t OcctCurveLength(const RkgCurve& curve, const Interval& range, double tolerance, double& length) {
    length = 0.0;
    return Guarded([&]() -> std::int32_t {
        const CurveAdaptor adaptor(EvaluatorOf(curve), range.min, range.max, BreaksOf(curve, range));
        length = GCPnts_AbscissaPoint::Length(adaptor, range.min, range.max, tolerance);
        // A NaN or infinite sum would pass as a result without this test; it is reported as no
        // convergence.
        return std::isfinite(length) ? RkgStatusSuccess : RkgStatusNoConvergence;
    });
}

// Gathers the breaks and the dimension from the curve and hands over to the version below, which
// does the guarding.
std::int32_t OcctApproximateCurve(const RkgCurve& curve, const Interval& range, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation) {
    RkgArray<double> breaks;
    CollectCurveBreaks(curve, range, breaks);
    return OcctApproximateCurve(EvaluatorOf(curve), range, breaks, curve.GetDimension(), limits, out, deviation);
}

// Needs only a callable, so something that is not an RkgCurve can be approximated too. The caller
// supplies the breaks, ascending and inside the range, as the adaptor passes them on untouched.
std::int32_t OcctApproximateCurve(const CurveEvaluator& curve, const Interval& range, const RkgArray<double>& breaks,
                                  std::uint32_t dimension, const ApproximationLimits& limits,
                                  RkgCountedPtr<RkgCurve>& out, double& deviation) {
    out = nullptr;
    deviation = 0.0;
    return Guarded([&]() -> std::int32_t {
        // Made on the heap because the approximation takes a handle and shares ownership of the
        // adaptor.
        const Handle(CurveAdaptor) adaptor =
            new CurveAdaptor(curve, range.min, range.max, std::vector<double>(breaks.data, breaks.data + breaks.size));
        Approx_Curve3d approx(adaptor, limits.tolerance, GeomAbs_C2, Limit(limits.maxSegments, 1000),
                              Limit(limits.maxDegree, 14));
        // A result may exist without meeting the tolerance, and it is returned all the same.
        // Callers who need the tolerance kept must compare deviation with it.
        if (!approx.HasResult()) {
            return RkgStatusNoConvergence;
        }
        deviation = approx.MaxError();
        return FromOcctCurve(*approx.Curve(), dimension, out);
    });
}

// Fits one B-spline surface over the box. As for curves, success means a surface was produced,
// while deviation tells how close it came to limits.tolerance.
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
        // One trial evaluation at the min corner settles the continuity for the whole box. The 16
        // entries of grid are the 4 by 4 derivatives of order 3; their values are not used, only
        // the status.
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

// Works on a converted copy, so the given curve keeps its degree; the result has the same shape
// and dimension.
std::int32_t OcctRaiseDegree(const RkgCurve& bspline, std::uint32_t degree, RkgCountedPtr<RkgCurve>& out) {
    out = nullptr;
    // Tested before the cast below, which relies on the type being right.
    if (bspline.GetType() != RkgTypeBSplineCurve) {
        return RkgStatusNotOffered;
    }
    return Guarded([&]() -> std::int32_t {
        const Handle(Geom_BSplineCurve) raised = ToOcctCurve(static_cast<const RkgBSplineCurve&>(bspline));
        // OpenCASCADE throws for a degree below the present one or above its own maximum; Guarded
        // turns that into a solver failure.
        raised->IncreaseDegree(static_cast<Standard_Integer>(degree));
        return FromOcctCurve(*raised, bspline.GetDimension(), out);
    });
}

}  // namespace palvex::detail

namespace {

using palvex::detail::FromOcctCurve;
using palvex::detail::FromXYZ;
using palvex::detail::Guarded;
using palvex::detail::ToPnt;

// OpenCASCADE's copy of our B-spline surface, cut down to its domain.
Handle(Geom_BSplineSurface) ToOcctSurface(const RkgBSplineSurface& surface) {
    palvex::detail::BSplineSurfaceDefinition definition;
    if (definition.Read(surface) != RkgStatusSuccess) {
        // Thrown rather than returned because the function yields a handle, so callers must run it
        // under Guarded.
        throw Standard_Failure("B-spline definition unavailable");
    }
    const RkgArray<Point3>& points = definition.points;
    const RkgArray<double>& weights = definition.weights;
    const std::uint32_t uCount = definition.uCount;
    const std::uint32_t vCount = definition.vCount;
    const Standard_Integer nu = static_cast<Standard_Integer>(uCount);
    const Standard_Integer nv = static_cast<Standard_Integer>(vCount);
    TColgp_Array2OfPnt poles(1, nu, 1, nv);
    TColStd_Array2OfReal weightGrid(1, nu, 1, nv);
    for (Standard_Integer i = 0; i < nu; ++i) {
        for (Standard_Integer j = 0; j < nv; ++j) {
            // The definition lists poles with v fastest. With nv = 3, i = 1 and j = 0 give k = 3,
            // stored as pole (2, 1).
            const std::uint32_t k = static_cast<std::uint32_t>(i * nv + j);
            poles(i + 1, j + 1) = ToPnt(points.data[k]);
            // The surface constructor used here takes weights in any case, so a surface without
            // them gets 1 throughout, which leaves its shape unchanged.
            weightGrid(i + 1, j + 1) = weights.size != 0 ? weights.data[k] : 1.0;
        }
    }
    Handle(Geom_BSplineSurface) result =
        new Geom_BSplineSurface(poles, weightGrid, KnotArray(definition.uKnots), KnotArray(definition.vKnots),
                                MultiplicityArray(definition.uMultiplicities),
                                MultiplicityArray(definition.vMultiplicities),
                                static_cast<Standard_Integer>(definition.uDegree),
                                static_cast<Standard_Integer>(definition.vDegree));
    const Box2 domain = surface.GetDomain();
    // The definition can reach beyond the domain, and a section of the uncut patch could then
    // return curves the caller's surface does not have.
    result->CheckAndSegment(domain.min.x, domain.max.x, domain.min.y, domain.max.y);
    return result;
}

}  // namespace

namespace palvex::detail {

// Cuts a B-spline surface with an unbounded plane. Curves come back as 3D B-splines, and isolated
// contacts as points. A plane that does not meet the surface gives success with both lists empty.
std::int32_t OcctPlaneSection(const RkgSurface& bspline, const Point3& planePoint, const Point3& planeNormal,
                              double tolerance, RkgArray<RkgCountedPtr<RkgCurve>>& curves, RkgArray<Point3>& points) {
    curves.Clear();
    points.Clear();
    if (bspline.GetType() != RkgTypeBSplineSurface) {
        return RkgStatusNotOffered;
    }
    return Guarded([&]() -> std::int32_t {
        const Handle(Geom_BSplineSurface) surface = ToOcctSurface(static_cast<const RkgBSplineSurface&>(bspline));
        // gp_Dir scales the normal to unit length, so any length will do, but a zero normal throws
        // and ends as a solver failure.
        const Handle(Geom_Plane) plane = new Geom_Plane(ToPnt(planePoint), gp_Dir(planeNormal.x, planeNormal.y,
                                                                                   planeNormal.z));
        // The first flag asks for approximated curves in space; the other two decline the matching
        // curves in the parameters of surface and plane, which nobody reads here.
        GeomInt_IntSS section(surface, plane, tolerance, Standard_True, Standard_False, Standard_False);
        if (!section.IsDone()) {
            return RkgStatusNoConvergence;
        }
        for (Standard_Integer i = 1; i <= section.NbLines(); ++i) {
            // A section line may be of another kind, such as a straight line, and FromOcctCurve
            // takes B-splines only.
            const Handle(Geom_BSplineCurve) line = GeomConvert::CurveToBSplineCurve(section.Line(i));
            RkgCountedPtr<RkgCurve> curve;
            const std::int32_t status = FromOcctCurve(*line, 3, curve);
            if (status != RkgStatusSuccess) {
                // One curve that cannot be converted fails the whole section, so the caller does
                // not take the part gathered so far for the full answer.
                curves.Clear();
                points.Clear();
                return status;
            }
            curves.Append(curve);
        }
        for (Standard_Integer i = 1; i <= section.NbPoints(); ++i) {
            points.Append(FromXYZ(section.Point(i).XYZ()));
        }
        return RkgStatusSuccess;
    });
}

}  // namespace palvex::detail

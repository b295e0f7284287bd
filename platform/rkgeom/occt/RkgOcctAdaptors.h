/*
 * Lets OpenCASCADE's algorithms run on RKGEOM geometry without converting it first. An adaptor
 * answers a request for a value or derivative by calling our evaluation and copying the points
 * into gp types. A failed status is thrown by CheckEvaluation as Standard_Failure, unwinds through
 * OpenCASCADE and becomes a status again in Guarded. The adaptor constructors already evaluate, to
 * measure speeds, so they too belong inside a guarded call. Adaptors do not own the geometry
 * behind them: it must outlive them and their copies.
 */
#pragma once
// OpenCASCADE's views of our geometry, shared by the files of this folder
// (never included from outside it): adaptors over our own Evaluate in the
// caller's parameters, point and vector conversions, the guard that turns
// OpenCASCADE's failures into statuses, and B-spline conversions both ways.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <vector>

#include <Adaptor3d_Curve.hxx>
#include <Adaptor3d_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include "rkgeom/RkgBSplineCurve.h"
#include "rkgeom/RkgGeometry.h"
#include "rkgeom/RkgVectorHelpers.h"
#include "rkgeom/occt/RkgOcctBridge.h"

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
    // Methods such as D0 return void and have no status to hand back. Without the throw
    // OpenCASCADE would go on computing with points the evaluation may not have filled.
    if (status != RkgStatusSuccess) {
        throw Standard_Failure("RKGEOM evaluation failed");
    }
}

// Sampled largest speed of a parametrisation, for resolutions.
template <class Speed>
inline double LargestSpeed(Speed speed) {
    // k runs from 0 to 16, so 17 samples are taken and both ends count. speed receives the
    // fraction f in [0, 1], not a parameter, and the result is an estimate rather than a bound.
    constexpr int kSamples = 16;
    double largest = 0.0;
    for (int k = 0; k <= kSamples; ++k) {
        largest = std::max(largest, speed(static_cast<double>(k) / kSamples));
    }
    // A curve shrunk to a point has speed 0 at every sample; 1 is returned instead because the
    // resolutions divide by this value.
    return largest > 0.0 ? largest : 1.0;
}

// Our curve over [first, last] in its caller's parameter; breaks split it
// into the intervals of continuity above C0.
class CurveAdaptor : public Adaptor3d_Curve {
public:
    CurveAdaptor(const CurveEvaluator& source, double lo, double hi, const std::vector<double>& cuts)
        : curve(source), first(lo), last(hi), breaks(cuts), speed(1.0) {
        // The lambda reads curve, first and last, which are set by now because members initialise
        // before the constructor body. Over [2, 10] the fraction 0.25 asks for the derivative at
        // 4.
        speed = LargestSpeed([&](double f) {
            Point3 d[2];
            CheckEvaluation(curve(first + (last - first) * f, 1, d));
            return std::sqrt(Vector3Dot(d[1], d[1]));
        });
    }

    Handle(Adaptor3d_Curve) ShallowCopy() const override { return new CurveAdaptor(*this); }
    Standard_Real FirstParameter() const override { return first; }
    Standard_Real LastParameter() const override { return last; }
    // One break is enough to drop the whole curve to C0, which tells an algorithm needing more to
    // work interval by interval.
    GeomAbs_Shape Continuity() const override { return breaks.empty() ? GeomAbs_C2 : GeomAbs_C0; }
    Standard_Integer NbIntervals(const GeomAbs_Shape shape) const override {
        return shape == GeomAbs_C0 ? 1 : static_cast<Standard_Integer>(breaks.size()) + 1;
    }
    // out needs NbIntervals + 1 entries. Over [0, 10] with breaks 3 and 7, C1 gives three
    // intervals and writes 0, 3, 7, 10, while C0 gives one and writes 0, 10. Breaks are written in
    // the order held, so they must come in ascending.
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
            // Strict on both sides: a break equal to a new end would make an interval of zero
            // length.
            if (b > lo && b < hi) {
                inside.push_back(b);
            }
        }
        return new CurveAdaptor(curve, lo, hi, inside);
    }
    // Closed and periodic curves are reported as open too, so parameters are never treated as
    // wrapping past the ends of the range.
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
        // Evaluation fills all orders from 0 to n, hence n + 1 entries, and the wanted one is the
        // last.
        std::vector<Point3> d(static_cast<std::size_t>(n) + 1);
        CheckEvaluation(curve(t, static_cast<std::uint32_t>(n), d.data()));
        return ToVec(d.back());
    }
    // Turns a distance in space into a parameter step: at speed 5 a distance of 0.01 becomes
    // 0.002.
    Standard_Real Resolution(const Standard_Real r3d) const override { return r3d / speed; }
    // Naming no special kind keeps OpenCASCADE on its general numeric path through D0 to DN; the
    // accessors for lines, circles and the like are not overridden here.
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
        // Both speeds come from order 1 evaluations along the diagonal, so a surface that cannot
        // give first derivatives there makes the constructor throw.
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
    // The box counts as a single interval whatever continuity is asked, so out takes exactly two
    // values.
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
        // Only the u bounds change. The new adaptor refers to the same surface and measures its
        // speeds again over the smaller box.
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
        // Derivatives lie in a square grid with the v order running fastest: entry i * (order + 1)
        // + j is the i-th in u and j-th in v. At order 1 that puts dv at 1 and du at 2.
        du = ToVec(g[2]);
        dv = ToVec(g[1]);
    }
    void D2(const Standard_Real u, const Standard_Real v, gp_Pnt& p, gp_Vec& du, gp_Vec& dv, gp_Vec& duu, gp_Vec& dvv,
            gp_Vec& duv) const override {
        Point3 g[9];
        CheckEvaluation(surface.Evaluate(Point2(u, v), 2, nullptr, 1, g));
        p = ToPnt(g[0]);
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
        // The evaluation takes one order for both directions, so the larger is asked for. For nu =
        // 1 and nv = 2 the grid has 9 entries and the answer is entry 1 * 3 + 2 = 5.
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
        const Point2 uv(domain.min.x + (domain.max.x - domain.min.x) * f,
                        domain.min.y + (domain.max.y - domain.min.y) * f);
        CheckEvaluation(surface.Evaluate(uv, 1, nullptr, 1, g));
        return std::sqrt(Vector3Dot(g[entry], g[entry]));
    }

    // Held by reference and shared by copies and trims, so the surface must stay alive as long as
    // any of them.
    const RkgSurface& surface;
    Box2 domain;
    double uSpeed;
    double vSpeed;
};

// Runs an OpenCASCADE call: its failures become 9008, memory 9007.
template <class Call>
inline std::int32_t Guarded(Call call) {
    // call must return a status, which passes through unchanged. Both the building of adaptors and
    // the OpenCASCADE work belong inside it, since either can throw.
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

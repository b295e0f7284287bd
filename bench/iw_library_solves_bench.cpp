// The library's UV-curve services beside OpenCASCADE on the same geometry:
// - ComputeUVCurvesOnSurface (the kit's drop on adapters) and
//   ComputeUVCurveOnSurface (RKGEOM's projection and approximation) for a
//   segment on a plane, a circle on a cylinder (radius 2, u in degrees), an
//   arc across the cylinder's seam and a parallel on a torus (R 5, r 1);
//   beside GeomProjLib::Curve2d and ProjLib_CompProjectedCurve with
//   Approx_CurveOnSurface on the same curves and surfaces as Geom objects
//   (their parameters in radians);
// - RkCurveSolver::IntersectCurves of two crossing circles and
//   SolveCurveDistance of a circle and a segment.
// Counters: "calls/s"; "deviation", the largest distance between the 3D
// curve and the surface at the UV curve(s) at 200 samples of each piece.

#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include <Approx_CurveOnSurface.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomProjLib.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <gp_Ax2.hxx>
#include <ProjLib_CompProjectedCurve.hxx>
#include <gp_Ax3.hxx>

#include "RkEvaluators/RkCurveSolver.h"
#include "RkEvaluators/RkUVCurvesOnSurface.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kTolerance = 1e-6;
constexpr double kRad = M_PI / 180.0;

void KitContext() {
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    (void)context;
}

RkgCountedPtr<RkgCurve> Circle(const Point3& centre, double radius, const Interval& arc) {
    RkgAxis2Placement frame;
    frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgCurve> c;
    MakeCircle(frame, radius, c);
    c->SetInterval(arc);
    return c;
}

struct Case {
    RkgCountedPtr<RkgSurface> surface;
    RkgCountedPtr<RkgCurve> curve;
    Handle(Geom_Surface) geomSurface;
    Handle(Geom_Curve) geomCurve;
    // Our parameter per Geom parameter (degrees per radian for circles).
    double scale = 1.0;
};

Case MakeCase(int which) {
    Case c;
    switch (which) {
        case 0: {
            MakePlane(RkgAxis2Placement(), c.surface);
            MakeLineSegment(Point3(1, 1, 0), Point3(4, 5, 0), 3, c.curve);
            c.geomSurface = new Geom_Plane(gp_Ax3());
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(1, 1, 0), gp_Dir(3, 4, 0)), 0, 5);
            break;
        }
        case 1:
        case 2: {
            const Interval arc = which == 1 ? Interval(10, 170) : Interval(300, 420);
            MakeCylinder(RkgAxis2Placement(), 2.0, c.surface);
            c.curve = Circle(Point3(0, 0, 3), 2, arc);
            c.geomSurface = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), 2.0),
                                                arc.min * kRad, arc.max * kRad);
            c.scale = 1.0 / kRad;
            break;
        }
        default: {
            MakeTorus(RkgAxis2Placement(), 5.0, 1.0, c.surface);
            c.curve = Circle(Point3(0, 0, 1), 5, Interval(0, 200));
            c.geomSurface = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 5.0), 0,
                                                200 * kRad);
            c.scale = 1.0 / kRad;
        }
    }
    return c;
}

const char* kNames[] = {"segment/plane", "circle/cylinder", "seam arc/cylinder", "parallel/torus"};

double Gap(const RkgSurface& surface, const RkgCurve& curve, const RkgCurve& uv) {
    const Interval over = uv.GetInterval();
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double t = over.min + (over.max - over.min) * (i + 0.5) / 200;
        Point3 q, s, p;
        uv.EvaluatePoint(t, nullptr, 1, q);
        surface.EvaluatePoint(Point2(q.x, q.y), s);
        curve.EvaluatePoint(t, nullptr, 1, p);
        worst = std::fmax(worst, std::sqrt((s.x - p.x) * (s.x - p.x) + (s.y - p.y) * (s.y - p.y) +
                                           (s.z - p.z) * (s.z - p.z)));
    }
    return worst;
}

void BM_ComputeUVCurvesOnSurface(benchmark::State& state) {
    KitContext();
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    double deviation = 0.0, pieces = 0.0;
    for (auto _ : state) {
        RkgArray<RkgCurve*> out;
        double value = 0.0;
        const std::int32_t status =
            ComputeUVCurvesOnSurface(*c.surface, *c.curve, c.curve->GetInterval(), &kTolerance, value, out, 0);
        benchmark::DoNotOptimize(status);
        state.PauseTiming();
        pieces = out.size;
        deviation = status == 0 ? 0.0 : HUGE_VAL;
        for (std::uint32_t i = 0; i < out.size; ++i) {
            const RkgCountedPtr<RkgCurve> held(out.data[i]);
            deviation = std::fmax(deviation, Gap(*c.surface, *c.curve, *held));
        }
        state.ResumeTiming();
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_ComputeUVCurvesOnSurface)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_ComputeUVCurveOnSurface(benchmark::State& state) {
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    double deviation = 0.0;
    for (auto _ : state) {
        double tolerance = kTolerance, reached = 0.0;
        RkgCountedPtr<RkgCurve> uv;
        const std::int32_t status = ComputeUVCurveOnSurface(c.surface, c.curve, 0, &tolerance, &reached, uv);
        benchmark::DoNotOptimize(status);
        state.PauseTiming();
        deviation = status == 0 ? Gap(*c.surface, *c.curve, *uv) : HUGE_VAL;
        state.ResumeTiming();
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
}
BENCHMARK(BM_ComputeUVCurveOnSurface)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_OcctCurve2d(benchmark::State& state) {
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const double first = c.geomCurve->FirstParameter(), last = c.geomCurve->LastParameter();
    double deviation = 0.0;
    for (auto _ : state) {
        Standard_Real reached = kTolerance;
        Handle(Geom2d_Curve) uv;
        try {
            uv = GeomProjLib::Curve2d(c.geomCurve, first, last, c.geomSurface, reached);
        } catch (...) {
            uv.Nullify();
        }
        benchmark::DoNotOptimize(uv.get());
        state.PauseTiming();
        deviation = uv.IsNull() ? HUGE_VAL : 0.0;
        for (int i = 0; !uv.IsNull() && i < 200; ++i) {
            const double t = first + (last - first) * (i + 0.5) / 200;
            const gp_Pnt2d q = uv->Value(t);
            deviation = std::fmax(deviation, c.geomSurface->Value(q.X(), q.Y()).Distance(c.geomCurve->Value(t)));
        }
        state.ResumeTiming();
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
}
BENCHMARK(BM_OcctCurve2d)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

// The largest distance between the Geom curve and the surface at the UV
// curve over [a, b], at 200 samples.
double TheirGap(const Case& c, const Handle(Geom2d_Curve)& uv, double a, double b) {
    if (uv.IsNull()) return HUGE_VAL;
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        const double t = a + (b - a) * (i + 0.5) / 200;
        const gp_Pnt2d q = uv->Value(t);
        worst = std::fmax(worst, c.geomSurface->Value(q.X(), q.Y()).Distance(c.geomCurve->Value(t)));
    }
    return worst;
}

void BM_OcctCompProjected(benchmark::State& state) {
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const double first = c.geomCurve->FirstParameter(), last = c.geomCurve->LastParameter();
    double deviation = 0.0, pieces = 0.0;
    for (auto _ : state) {
        Handle(Geom2d_Curve) uv;
        double a = first, b = last;
        try {
            Handle(GeomAdaptor_Surface) surface = new GeomAdaptor_Surface(c.geomSurface);
            Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(c.geomCurve, first, last);
            Handle(ProjLib_CompProjectedCurve) projected =
                new ProjLib_CompProjectedCurve(surface, curve, kTolerance, kTolerance);
            pieces = projected->NbCurves();
            if (projected->NbCurves() >= 1) {
                projected->Bounds(1, a, b);
                Approx_CurveOnSurface approx(projected, surface, a, b, kTolerance, GeomAbs_C1, 14, 30, Standard_False,
                                             Standard_True);
                if (approx.HasResult()) uv = approx.Curve2d();
            }
        } catch (...) {
            uv.Nullify();
        }
        benchmark::DoNotOptimize(uv.get());
        state.PauseTiming();
        deviation = TheirGap(c, uv, a, b);
        state.ResumeTiming();
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
    state.counters["pieces"] = pieces;
}
BENCHMARK(BM_OcctCompProjected)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_IntersectCurves(benchmark::State& state) {
    KitContext();
    const RkgCountedPtr<RkgCurve> a = Circle(Point3(0, 0, 0), 2, Interval(0, 360));
    const RkgCountedPtr<RkgCurve> b = Circle(Point3(2, 0, 0), 2, Interval(0, 360));
    const double tolerance = 1e-7;
    std::uint32_t found = 0;
    for (auto _ : state) {
        RkgArray<RkSolverSolution> out;
        benchmark::DoNotOptimize(RkCurveSolver::IntersectCurves(a, Interval(0, 360), b, Interval(0, 360), &tolerance, out));
        found = out.size;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["solutions"] = found;
}
BENCHMARK(BM_IntersectCurves)->Unit(benchmark::kMicrosecond);

void BM_SolveCurveDistance(benchmark::State& state) {
    KitContext();
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(0, 0, 0), 2, Interval(0, 360));
    RkgCountedPtr<RkgCurve> segment;
    MakeLineSegment(Point3(-2, 3, 0), Point3(2, 3, 0), 3, segment);
    const double tolerance = 1e-7;
    double distance = 0.0;
    for (auto _ : state) {
        RkgArray<RkSolverSolution> out;
        benchmark::DoNotOptimize(RkCurveSolver::SolveCurveDistance(circle, Interval(0, 180), segment, Interval(0, 4),
                                                                   &tolerance, false, out, nullptr));
        distance = out.size != 0 ? out.data[0].value : HUGE_VAL;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["distance"] = distance;
}
BENCHMARK(BM_SolveCurveDistance)->Unit(benchmark::kMicrosecond);

}  // namespace

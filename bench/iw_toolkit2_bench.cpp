// The toolkit's construction operations and its marching intersector, ours
// beside OpenCASCADE's on the same geometry:
// - iso-curves of a bicubic 20 × 20 B-spline (exact, ours from the pole rows
//   beside Geom_BSplineSurface::UIso) and of a torus adapter (R 5, r 1,
//   approximated within 1e-6; beside GeomConvert_ApproxCurve on the iso of
//   Geom_ToroidalSurface through an adaptor, the same approximation without
//   the toolkit around it);
// - the torus adapter over a quarter as a B-spline within 1e-6
//   (ConvertToBSpline beside GeomConvert_ApproxSurface on
//   Geom_ToroidalSurface);
// - the meeting of a cylinder adapter (radius 2, u in degrees) with the
//   plane z = x tan 30°: our intersector from one seed, traced both ways and
//   extracted, beside GeomInt_IntSS on Geom_CylindricalSurface and Geom_Plane
//   (which takes its analytic path there: the time it needs is the floor).
// Counters: operations per second ("ops/s"), "deviation" the largest
// distance of the result from the exact geometry at 200 samples per curve
// (for surfaces a 40 × 40 grid), and for the march the walked "points".

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include <Adaptor3d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomConvert_ApproxCurve.hxx>
#include <GeomConvert_ApproxSurface.hxx>
#include <GeomInt_IntSS.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Plane.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include "iw/IwNativeRevolutionFixture.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/solvers/IwAdvSurfaceIntersector.h"

namespace {

using iwtest::kDegree;

constexpr int kPoles = 20;
constexpr double kTolerance = 1e-6;

IwContext& Context() {
    static IwContext context(0, 0, 0, 0);
    return context;
}

struct Bicubic {
    IwBSplineSurface* ours = nullptr;
    Handle(Geom_BSplineSurface) theirs;
};

const Bicubic& Cubic() {
    static const Bicubic made = [] {
        Bicubic b;
        IwBSplineSurfaceDefinition d;
        d.degreeU = d.degreeV = 3;
        TColStd_Array1OfReal knots(1, kPoles - 2);
        TColStd_Array1OfInteger mults(1, kPoles - 2);
        for (int i = 0; i <= kPoles - 3; ++i) {
            d.knotsU.Add(i);
            d.knotsV.Add(i);
            const std::uint32_t m = i == 0 || i == kPoles - 3 ? 4u : 1u;
            d.multiplicitiesU.Add(m);
            d.multiplicitiesV.Add(m);
            knots(i + 1) = i;
            mults(i + 1) = static_cast<int>(m);
        }
        TColgp_Array2OfPnt poles(1, kPoles, 1, kPoles);
        for (int i = 0; i < kPoles; ++i)
            for (int j = 0; j < kPoles; ++j) {
                const IwVector3d p{i * 1.0, j * 1.0, std::sin(0.7 * i) * std::cos(0.5 * j)};
                d.poles.Add(p);
                poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
            }
        IwBSplineSurface::CreateFromKnots(&Context(), d, b.ours);
        b.theirs = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
        return b;
    }();
    return made;
}

IwSurface* Torus() {
    static IwSurface* const torus = iwtest::MakeRevolution(Context(), 5.0, 1.0, {0, 360});
    return torus;
}

Handle(Geom_ToroidalSurface) NativeTorus() {
    static const Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
    return torus;
}

IwVector3d TorusPoint(double thetaDegrees, double phiDegrees) {
    const double t = thetaDegrees * kDegree, p = phiDegrees * kDegree;
    return {(5 + std::cos(p)) * std::cos(t), (5 + std::cos(p)) * std::sin(t), std::sin(p)};
}

double Distance(const gp_Pnt& p, const IwVector3d& q) { return std::hypot(p.X() - q.x, p.Y() - q.y, p.Z() - q.z); }

void BM_IsoCurveBicubicOurs(benchmark::State& state) {
    const Bicubic& b = Cubic();
    double worst = 0;
    int k = 0;
    for (auto _ : state) {
        IwCurve* iso = nullptr;
        const double u = 0.37 + (k++ % 13);
        b.ours->CreateIsoCurve(&Context(), IW_SP_U, u, kTolerance, iso);
        if (k == 1 && iso != nullptr)
            for (int i = 0; i <= 200; ++i) {
                const double v = (kPoles - 3) * i / 200.0;
                IwVector3d p{};
                iso->EvaluatePoint(v, p);
                worst = std::max(worst, Distance(b.theirs->Value(u, v), p));
            }
        if (iso != nullptr) iso->Destroy(1);
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IsoCurveBicubicOurs);

void BM_IsoCurveBicubicOcct(benchmark::State& state) {
    const Bicubic& b = Cubic();
    int k = 0;
    for (auto _ : state) {
        const Handle(Geom_Curve) iso = b.theirs->UIso(0.37 + (k++ % 13));
        benchmark::DoNotOptimize(iso.get());
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = 0;
}
BENCHMARK(BM_IsoCurveBicubicOcct);

void BM_IsoCurveTorusAdapterOurs(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        IwCurve* iso = nullptr;
        Torus()->CreateIsoCurve(&Context(), IW_SP_V, 30.0, kTolerance, iso);
        if (worst == 0 && iso != nullptr)
            for (int i = 0; i <= 200; ++i) {
                IwVector3d p{};
                iso->EvaluatePoint(360.0 * i / 200, p);
                worst = std::max(worst, (p - TorusPoint(360.0 * i / 200, 30.0)).Length());
            }
        if (iso != nullptr) iso->Destroy(1);
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IsoCurveTorusAdapterOurs);

void BM_IsoCurveTorusOcct(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        const Handle(Adaptor3d_Curve) iso = new GeomAdaptor_Curve(NativeTorus()->VIso(30.0 * kDegree));
        GeomConvert_ApproxCurve approx(iso, kTolerance, GeomAbs_C2, 1000, 8);
        if (worst == 0 && approx.HasResult())
            for (int i = 0; i <= 200; ++i) {
                const double t = 2 * iwtest::kPi * i / 200;
                worst = std::max(worst, Distance(approx.Curve()->Value(t), TorusPoint(t / kDegree, 30.0)));
            }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IsoCurveTorusOcct);

template <class Point>
double GridDeviation(const Point& at) {
    double worst = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) worst = std::max(worst, at(90.0 * i / 40, 90.0 * j / 40));
    return worst;
}

void BM_ConvertToBSplineTorusAdapterOurs(benchmark::State& state) {
    IwSurfaceApproximationSettings settings;
    settings.tolerance = kTolerance;
    double worst = 0;
    for (auto _ : state) {
        IwBSplineSurface* form = nullptr;
        Torus()->ConvertToBSpline(&Context(), {{0, 90}, {0, 90}}, settings, form);
        if (worst == 0 && form != nullptr)
            worst = GridDeviation([&](double u, double v) {
                IwVector3d p{};
                form->EvaluatePoint({u, v}, p);
                return (p - TorusPoint(u, v)).Length();
            });
        if (form != nullptr) form->Destroy(1);
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_ConvertToBSplineTorusAdapterOurs)->Unit(benchmark::kMillisecond);

void BM_ApproxSurfaceTorusOcct(benchmark::State& state) {
    double worst = 0;
    const double quarter = iwtest::kPi / 2;
    for (auto _ : state) {
        const Handle(Adaptor3d_Surface) piece = new GeomAdaptor_Surface(NativeTorus(), 0, quarter, 0, quarter);
        GeomConvert_ApproxSurface approx(piece, kTolerance, GeomAbs_C2, GeomAbs_C2, 8, 8, 1000, 0);
        if (worst == 0 && approx.HasResult())
            worst = GridDeviation([&](double u, double v) {
                return Distance(approx.Surface()->Value(u * kDegree, v * kDegree), TorusPoint(u, v));
            });
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_ApproxSurfaceTorusOcct)->Unit(benchmark::kMillisecond);

// The ellipse's deviation from the cylinder of radius 2 and the plane.
double EllipseDeviation(const gp_Pnt& p) {
    const double a = 30 * kDegree;
    return std::max(std::fabs(std::hypot(p.X(), p.Y()) - 2.0), std::fabs(p.Z() * std::cos(a) - p.X() * std::sin(a)));
}

void BM_MarchCylinderPlaneOurs(benchmark::State& state) {
    IwContext& context = Context();
    static IwSurface* const cylinder = iwtest::MakeRevolution(context, 2.0, 0.0, {-5, 5});
    static IwPlane* const plane = [] {
        IwAxis2Placement placement;
        placement.Set({0, 0, 0}, {std::cos(30 * kDegree), 0, std::sin(30 * kDegree)}, {0, 1, 0});
        IwPlane* p = nullptr;
        IwPlane::CreatePlane(&Context(), placement, p);
        p->RestrictDomain({{-4, 4}, {-4, 4}});
        return p;
    }();
    double worst = 0, points = 0;
    for (auto _ : state) {
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
        x.SetTolerances(&kTolerance, nullptr);
        x.SetContext(&context);
        IwTsectPnt* seed = x.NewStartPoint();
        const IwVector3d at{2 * std::cos(30 * kDegree), 2 * std::sin(30 * kDegree),
                            2 * std::cos(30 * kDegree) * std::tan(30 * kDegree)};
        IwVector2d onPlane{};
        plane->PointToUV(at, onPlane);
        x.SetStartPoint(*seed, {30, at.z}, onPlane);
        x.Trace(*seed);
        x.ReverseBranch();
        x.SetMarchingDirection(-1);
        x.Trace(*seed);
        x.SetMarchingDirection(1);
        x.ReverseBranch();
        points = static_cast<double>(x.GetBranchPoints(0).size());
        IwTA<IwCurve*> curves;
        x.ExtractCurves(curves, nullptr, nullptr, nullptr, nullptr);
        for (std::uint32_t c = 0; c < curves.GetSize(); ++c) {
            if (worst == 0) {
                const IwExtent1d range = curves[c]->GetInterval();
                for (int i = 0; i <= 200; ++i) {
                    IwVector3d p{};
                    curves[c]->EvaluatePoint(range.min + range.GetLength() * i / 200, p);
                    worst = std::max(worst, EllipseDeviation(gp_Pnt(p.x, p.y, p.z)));
                }
            }
            curves[c]->Destroy(1);
        }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
    state.counters["points"] = points;
}
BENCHMARK(BM_MarchCylinderPlaneOurs)->Unit(benchmark::kMillisecond);

void BM_IntSSCylinderPlaneOcct(benchmark::State& state) {
    const Handle(Geom_Surface) cylinder = new Geom_RectangularTrimmedSurface(
        new Geom_CylindricalSurface(gp_Ax3(), 2.0), 0.0, 2 * iwtest::kPi, -5.0, 5.0);
    const Handle(Geom_Surface) plane = new Geom_RectangularTrimmedSurface(
        new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(-std::sin(30 * kDegree), 0, std::cos(30 * kDegree)),
                              gp_Dir(std::cos(30 * kDegree), 0, std::sin(30 * kDegree)))),
        -4.0, 4.0, -4.0, 4.0);
    double worst = 0;
    for (auto _ : state) {
        GeomInt_IntSS intersection(cylinder, plane, kTolerance, true, true, true);
        if (worst == 0 && intersection.IsDone())
            for (int c = 1; c <= intersection.NbLines(); ++c) {
                const Handle(Geom_Curve) line = intersection.Line(c);
                for (int i = 0; i <= 200; ++i) {
                    const double t = line->FirstParameter() + (line->LastParameter() - line->FirstParameter()) * i / 200;
                    worst = std::max(worst, EllipseDeviation(line->Value(t)));
                }
            }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IntSSCylinderPlaneOcct)->Unit(benchmark::kMillisecond);

}  // namespace

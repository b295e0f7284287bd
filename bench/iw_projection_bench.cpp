// Curve projection onto surfaces and 3D curves from UV curves, ours beside
// OpenCASCADE's on the same geometry:
// - IwSurface::DropCurve of a circle, an ellipse and a degree-5 B-spline
//   onto a cylinder adapter (radius 2, u in degrees), of a parallel, a
//   meridian and a degree-5 B-spline onto a torus adapter (R 5, r 1, both
//   parameters in degrees), and of a curve on a bicubic 20 × 20 B-spline
//   onto it; beside ProjLib_CompProjectedCurve with Approx_CurveOnSurface,
//   and GeomProjLib::Curve2d, on the same curves and surfaces as Geom objects
//   (their parameters in radians);
// - IwSurface::CreateCurveFromUVCurve of a UV circle on the bicubic beside
//   GeomLib::BuildCurve3d on the same curve on surface.
// Counters: "curves/s"; "deviation", the largest distance between the 3D
// curve and the surface at the UV curve(s) at 200 samples (for the way back
// between the result and the curve on surface); for ours "steps", the march
// points of the result (its Hermite pieces), and "pieces", the UV curves.

#include <algorithm>
#include <cmath>
#include <vector>

#include <benchmark/benchmark.h>

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Approx_CurveOnSurface.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <Geom2d_Curve.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <GeomLib.hxx>
#include <GeomProjLib.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_Circle.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Ellipse.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <Geom_TrimmedCurve.hxx>
#include <ProjLib_CompProjectedCurve.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax2d.hxx>
#include <gp_Ax3.hxx>

#include "iw/IwProjectionFixtures.h"
#include "IwBicubicTwins.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"

namespace {

using iwfix::kDegree;

// Every projection and way-back call gets this tolerance. The curves that are themselves
// approximated, the two quintics and the bicubic curve, are made at 1e-9, a thousandth of it, so
// their own error hardly shows in the deviation counter.
constexpr double kTolerance = 1e-6;
constexpr int kPoles = 20;

// Everything on our side is made through this one context. It is constructed on first use, while
// the first object is being made, and so also outlives the static case table and bicubic that are
// built with it.
IwContext& Context() {
    static IwContext context(0, 0, 0, 0);
    return context;
}

// One projection case: the surface and the curve over an interval on our
// side, their Geom twins over the twin interval on OpenCASCADE's.
struct Case {
    // Plain pointers to shared objects. Copying a Case copies only the addresses, and nothing here
    // destroys what they point to.
    const IwSurface* surface = nullptr;
    IwCurve* curve = nullptr;
    IwExtent1d interval;
    Handle(Geom_Surface) geomSurface;
    Handle(Geom_Curve) geomCurve;
    // The interval as the Geom curve counts it. A circle case has 10 to 170 on our side and about
    // 0.1745 to 2.967 here; a B-spline case has the same numbers on both sides.
    double first = 0, last = 0;
};

// Copies poles, distinct knots and multiplicities unchanged, so the Geom curve has the same shape
// and the same parameter: a value t names the same point on both, with no conversion.
Handle(Geom_BSplineCurve) Twin(const IwBSplineCurve& c) {
    IwBSplineCurveDefinition d;
    c.GetDefinition(d);
    // OpenCASCADE arrays are declared here with bounds 1 to n, while the definition's arrays count
    // from 0, hence the i + 1 in each copy.
    TColgp_Array1OfPnt poles(1, static_cast<int>(d.poles.GetSize()));
    for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i)
        poles(static_cast<int>(i) + 1) = gp_Pnt(d.poles[i].x, d.poles[i].y, d.poles[i].z);
    // Geom_BSplineCurve takes each knot once with its multiplicity. For a non-periodic curve the
    // multiplicities must add up to poles + degree + 1: a single quintic span with 6 poles has two
    // knots of multiplicity 6, and 6 + 6 = 6 + 5 + 1.
    TColStd_Array1OfReal knots(1, static_cast<int>(d.knots.GetSize()));
    TColStd_Array1OfInteger mults(1, static_cast<int>(d.knots.GetSize()));
    for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i) {
        knots(static_cast<int>(i) + 1) = d.knots[i];
        mults(static_cast<int>(i) + 1) = static_cast<int>(d.multiplicities[i]);
    }
    // Only one weight for each pole makes the twin rational; with any other count, such as none,
    // the polynomial constructor below is used.
    if (d.weights.GetSize() == d.poles.GetSize()) {
        TColStd_Array1OfReal w(1, static_cast<int>(d.weights.GetSize()));
        for (std::uint32_t i = 0; i < d.weights.GetSize(); ++i) w(static_cast<int>(i) + 1) = d.weights[i];
        return new Geom_BSplineCurve(poles, w, knots, mults, static_cast<int>(d.degree));
    }
    return new Geom_BSplineCurve(poles, knots, mults, static_cast<int>(d.degree));
}

// The degree-5 B-spline form of a curve over the interval, within 1e-9.
IwBSplineCurve* Quintic(const IwCurve& curve, const IwExtent1d& over) {
    IwApproximationSettings settings;
    settings.tolerance = 1e-9;
    settings.maxDegree = 5;
    IwCurve* out = nullptr;
    curve.ApproximateWithSettings(&Context(), &over, settings, nullptr, out);
    return static_cast<IwBSplineCurve*>(out);
}

const IwSurface* Cylinder() {
    static IwSurface* const s = iwfix::Adapter(&Context(), new (&Context()) iwfix::NativeCylinder(2.0), {0, 10});
    return s;
}
const IwSurface* Torus() {
    static IwSurface* const s =
        iwfix::Adapter(&Context(), new (&Context()) iwfix::NativeTorus(5.0, 1.0), {0, 360}, true);
    return s;
}

using iwbench::Bicubic;

const Bicubic& Cubic() {
    static const Bicubic made = iwbench::MakeBicubic(&Context(), kPoles);
    return made;
}

// The UV circle of radius 4 about (8.5, 8.5) on the bicubic, over [0, 300]
// degrees.
IwCurve* UVCircle() {
    // The circle reaches from 4.5 to 12.5 in both u and v. It serves both as the source of the
    // bicubic projection case and as the input of the way back.
    static IwCurve* const c = iwfix::Circle::Make(&Context(), 2, {8.5, 8.5, 0}, 4.0, 0, 300);
    return c;
}

// The values index the table in Get and are also the benchmark arguments. A new case goes before
// kCaseCount and needs an entry in Get, because Cases registers every id below the count and an
// unfilled one would hold null pointers.
enum CaseId {
    kCylinderCircle,
    kCylinderEllipse,
    kCylinderQuintic,
    kTorusParallel,
    kTorusMeridian,
    kTorusQuintic,
    kBicubicCurve,
    kCaseCount
};

// The lambda runs once, on the first call. The benchmarks call Get ahead of their loops, so
// building the table is not timed. The vector is never resized afterwards, so the returned
// references stay valid.
const Case& Get(int id) {
    static std::vector<Case> cases = [] {
        std::vector<Case> all(kCaseCount);
        const Handle(Geom_Surface) cylinder = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
        const Handle(Geom_Surface) torus = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
        // Both ends stay 10 degrees clear of the half turn's limits, so the cylinder curves and
        // the torus parallel do not touch the seam of the Geom surfaces at angle 0.
        const IwExtent1d arc{10, 170};
        const double slope = std::tan(30 * kDegree);
        // Ours over [10, 170] degrees, theirs over the same arc in radians; the
        // quintics keep their own parameter on both sides.
        const auto onArc = [&](const IwSurface* surface, IwCurve* curve, const Handle(Geom_Surface)& geomSurface,
                               const Handle(Geom_Curve)& geomCurve) {
            // Only the Geom side is converted to radians. This relies on each pair of conics
            // starting in the same direction and turning the same way, so that t degrees on ours
            // is the point at t * kDegree on theirs.
            return Case{surface, curve, arc, geomSurface, geomCurve, arc.min * kDegree, arc.max * kDegree};
        };
        const auto quintic = [&](const IwSurface* surface, const IwCurve& of, const Handle(Geom_Surface)& geomSurface) {
            IwBSplineCurve* const q = Quintic(of, arc);
            // No kDegree here: Twin keeps the knots, so the Geom curve also runs from 10 to 170.
            return Case{surface, q, arc, geomSurface, Handle(Geom_Curve)(Twin(*q)), arc.min, arc.max};
        };
        all[kCylinderCircle] = onArc(Cylinder(), iwfix::Circle::Make(&Context(), 3, {0, 0, 3}, 2.0, 0, 360), cylinder,
                                     new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 3), gp::DZ(), gp::DX()), 2.0));
        {
            // The section by the plane z = 3 + x tan 30°.
            const gp_Dir x(1, 0, slope), y(0, 1, 0);
            // The axis vectors carry the semi-axes, so the radius is 1. At 60 degrees the point is
            // (1, 1.732, 3.577): 1 + 3 = 4 puts it on the cylinder, and 3 + 1 * 0.577 on the
            // plane. The major semi-axis is 2 / cos 30° = 2.309, the length of (2, 0, 2 * slope).
            all[kCylinderEllipse] =
                onArc(Cylinder(),
                      iwfix::Circle::Make(&Context(), 3, {0, 0, 3}, 1.0, 0, 360, {2, 0, 2 * slope}, {0, 2, 0}),
                      cylinder,
                      new Geom_Ellipse(gp_Ax2(gp_Pnt(0, 0, 3), x.Crossed(y), x), 2.0 / std::cos(30 * kDegree), 2.0));
        }
        // Reads the ellipse stored just above, so that entry has to be filled first; the torus
        // quintic depends on the parallel in the same way.
        all[kCylinderQuintic] = quintic(Cylinder(), *all[kCylinderEllipse].curve, cylinder);
        // The parallel at 30 degrees around the tube: rho = 5.866 and z = 0.5, and 0.866² + 0.5² =
        // 1 is the tube radius squared.
        const double rho = 5 + std::cos(30 * kDegree), z = std::sin(30 * kDegree);
        all[kTorusParallel] = onArc(Torus(), iwfix::Circle::Make(&Context(), 3, {0, 0, z}, rho, 0, 360), torus,
                                    new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, z), gp::DZ(), gp::DX()), rho));
        {
            // The meridian at u = 40 degrees: a unit circle centred on the tube's centre line at
            // (3.830, 3.214, 0), starting radially outwards and turning towards +z.
            const double a = 40 * kDegree;
            const gp_Dir x(std::cos(a), std::sin(a), 0), y(0, 0, 1);
            all[kTorusMeridian] =
                onArc(Torus(),
                      iwfix::Circle::Make(&Context(), 3, {5 * std::cos(a), 5 * std::sin(a), 0}, 1.0, 0, 360,
                                          {std::cos(a), std::sin(a), 0}, {0, 0, 1}),
                      torus, new Geom_Circle(gp_Ax2(gp_Pnt(5 * std::cos(a), 5 * std::sin(a), 0), x.Crossed(y), x), 1.0));
        }
        all[kTorusQuintic] = quintic(Torus(), *all[kTorusParallel].curve, torus);
        {
            const Bicubic& b = Cubic();
            IwCurve* on = nullptr;
            // Lifting the UV circle gives a 3D curve that lies on the surface within 1e-9, so the
            // later projection has a known answer. The curve keeps the circle's parameter in
            // degrees, and its twin therefore also runs from 0 to 300.
            b.ours->CreateCurveFromUVCurve(&Context(), b.ours->GetUVDomain(), *UVCircle(), {0, 300}, 1e-9, nullptr, on);
            all[kBicubicCurve] = Case{b.ours, on, {0, 300}, Handle(Geom_Surface)(b.theirs),
                                      Handle(Geom_Curve)(Twin(*static_cast<IwBSplineCurve*>(on))), 0, 300};
        }
        return all;
    }();
    return cases[static_cast<std::size_t>(id)];
}

// Ours: the largest distance at 200 samples, with the march points.
double OurDeviation(const Case& c, const IwTA<IwCurve*>& uv, int& steps) {
    // Compares curve and surface at equal t, which works because the UV curves share the 3D
    // curve's parameter. The steps are the break parameters summed over all pieces.
    double worst = 0;
    steps = 0;
    for (std::uint32_t k = 0; k < uv.GetSize(); ++k) {
        IwTA<double> breaks;
        uv[k]->GetBreakParameters(breaks);
        steps += static_cast<int>(breaks.GetSize());
    }
    for (int i = 0; i < 200; ++i) {
        // Samples sit in the middle of 200 equal cells: over [10, 170] the first is 10.4 and the
        // last 169.6, so the ends themselves are not sampled.
        const double t = c.interval.min + c.interval.GetLength() * (i + 0.5) / 200;
        for (std::uint32_t k = 0; k < uv.GetSize(); ++k) {
            if (!uv[k]->GetInterval().Contains(t)) continue;
            IwVector3d p{}, q{}, s{};
            c.curve->EvaluatePoint(t, p);
            uv[k]->EvaluatePoint(t, q);
            c.surface->EvaluatePoint({q.x, q.y}, s);
            worst = std::max(worst, (p - s).Length());
            // The first piece that contains t answers for it, so a parameter shared by two
            // neighbouring pieces is measured once. A t outside all pieces adds nothing to the
            // result.
            break;
        }
    }
    return worst;
}

double TheirDeviation(const Case& c, const Handle(Geom2d_Curve)& uv) {
    // A missing result shows up as an infinite deviation instead of a perfect zero.
    if (uv.IsNull()) return HUGE_VAL;
    double worst = 0;
    // The UV curve may cover less than the case's interval, so only the common range is sampled
    // and neither curve is evaluated outside its bounds.
    const double a = std::max(c.first, uv->FirstParameter()), b = std::min(c.last, uv->LastParameter());
    for (int i = 0; i < 200; ++i) {
        const double t = a + (b - a) * (i + 0.5) / 200;
        const gp_Pnt2d q = uv->Value(t);
        worst = std::max(worst, c.geomCurve->Value(t).Distance(c.geomSurface->Value(q.X(), q.Y())));
    }
    return worst;
}

void BM_DropCurveOurs(benchmark::State& state) {
    const Case& c = Get(static_cast<int>(state.range(0)));
    double worst = 0;
    int steps = 0, pieces = 0;
    for (auto _ : state) {
        IwTA<IwCurve*> uv;
        const std::uint32_t status = c.surface->DropCurve(&Context(), c.surface->GetUVDomain(), c.curve, c.interval,
                                                          kTolerance, nullptr, nullptr, uv);
        // Only status 1000 counts as success. After SkipWithError the loop has to be left at once,
        // as Google Benchmark requires.
        if (status != 1000) {
            state.SkipWithError("DropCurve failed");
            break;
        }
        // Zero means not yet measured. The first nonzero deviation ends the sampling, so later
        // passes time the projection and its cleanup alone.
        if (worst == 0) {
            worst = OurDeviation(c, uv, steps);
            pieces = static_cast<int>(uv.GetSize());
        }
        // Each pass receives new curves and releases them here, after OurDeviation has read them,
        // so they do not pile up in the shared context.
        for (std::uint32_t k = 0; k < uv.GetSize(); ++k) uv[k]->Destroy(1);
    }
    // kIsRate divides the iteration count by the elapsed time: 200 passes in 0.1 s report 2000
    // curves/s.
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
    state.counters["steps"] = steps;
    state.counters["pieces"] = pieces;
}

void BM_DropCurveProjLib(benchmark::State& state) {
    const Case& c = Get(static_cast<int>(state.range(0)));
    double worst = 0;
    for (auto _ : state) {
        // The adaptors are rebuilt on every pass, so their construction is part of the measured
        // time, as is the approximation that turns the projection into a 2D curve.
        Handle(GeomAdaptor_Surface) surface = new GeomAdaptor_Surface(c.geomSurface);
        Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(c.geomCurve, c.first, c.last);
        Handle(ProjLib_CompProjectedCurve) projected =
            new ProjLib_CompProjectedCurve(surface, curve, kTolerance, kTolerance);
        Handle(Geom2d_Curve) uv;
        if (projected->NbCurves() >= 1) {
            double a = 0, b = 0;
            // Projected curves are numbered from 1. Only the first is approximated, over its own
            // bounds, which need not be the whole interval.
            projected->Bounds(1, a, b);
            Approx_CurveOnSurface approx(projected, surface, a, b, kTolerance);
            // At most 30 segments of degree up to 14 with C1 continuity; the last two flags ask
            // for the 2D curve alone, without a 3D one. Without a result uv stays null and
            // TheirDeviation returns infinity.
            approx.Perform(30, 14, GeomAbs_C1, Standard_False, Standard_True);
            if (approx.HasResult()) uv = approx.Curve2d();
        }
        if (worst == 0) worst = TheirDeviation(c, uv);
        benchmark::DoNotOptimize(uv);
    }
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

void BM_DropCurveGeomProjLib(benchmark::State& state) {
    const Case& c = Get(static_cast<int>(state.range(0)));
    double worst = 0;
    for (auto _ : state) {
        // Curve2d takes the tolerance by reference and may overwrite it, so each pass starts from
        // a fresh copy.
        double tolerance = kTolerance;
        const Handle(Geom2d_Curve) uv = GeomProjLib::Curve2d(c.geomCurve, c.first, c.last, c.geomSurface, tolerance);
        if (worst == 0) worst = TheirDeviation(c, uv);
        benchmark::DoNotOptimize(uv);
    }
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

// The way back: a UV circle on the bicubic.
void BM_CurveFromUVOurs(benchmark::State& state) {
    const Bicubic& b = Cubic();
    double worst = 0;
    for (auto _ : state) {
        IwCurve* out = nullptr;
        double error = 0;
        if (b.ours->CreateCurveFromUVCurve(&Context(), b.ours->GetUVDomain(), *UVCircle(), {0, 300}, kTolerance, &error,
                                           out) != 1000) {
            state.SkipWithError("CreateCurveFromUVCurve failed");
            break;
        }
        if (worst == 0)
            for (int i = 0; i <= 200; ++i) {
                // Here both ends are included: 201 samples, 1.5 degrees apart. The new curve keeps
                // the UV circle's parameter, so the same t goes to both.
                const double t = 300.0 * i / 200;
                IwVector3d q{}, p{}, s{};
                UVCircle()->EvaluatePoint(t, q);
                out->EvaluatePoint(t, p);
                b.ours->EvaluatePoint({q.x, q.y}, s);
                worst = std::max(worst, (p - s).Length());
            }
        out->Destroy(1);
    }
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

void BM_CurveFromUVBuildCurve3d(benchmark::State& state) {
    const Bicubic& b = Cubic();
    // The same circle as UVCircle, with its end at 300 * kDegree = 5.236 radians. It is built
    // once, outside the timed loop.
    const Handle(Geom2d_Curve) uv = new Geom2d_TrimmedCurve(
        new Geom2d_Circle(gp_Ax2d(gp_Pnt2d(8.5, 8.5), gp_Dir2d(1, 0)), 4.0), 0, 300 * kDegree);
    double worst = 0;
    for (auto _ : state) {
        Adaptor3d_CurveOnSurface onSurface(new Geom2dAdaptor_Curve(uv), new GeomAdaptor_Surface(b.theirs));
        Handle(Geom_Curve) out;
        double maxDeviation = 0, average = 0;
        GeomLib::BuildCurve3d(kTolerance, onSurface, 0, 300 * kDegree, out, maxDeviation, average);
        if (worst == 0 && !out.IsNull())
            for (int i = 0; i <= 200; ++i) {
                const double t = 300 * kDegree * i / 200;
                // The reference is the curve on surface itself, evaluated at the same radian
                // parameter, so the figure corresponds to the one measured for ours.
                worst = std::max(worst, out->Value(t).Distance(onSurface.Value(t)));
            }
        benchmark::DoNotOptimize(out);
    }
    state.counters["curves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

// Gives one run for each case, with the id as its argument; BM_DropCurveOurs/2, for example,
// projects the cylinder quintic.
void Cases(benchmark::internal::Benchmark* b) {
    for (int id = 0; id < kCaseCount; ++id) b->Arg(id);
}

}  // namespace

BENCHMARK(BM_DropCurveOurs)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropCurveProjLib)->Apply(Cases)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DropCurveGeomProjLib)->Apply(Cases)->Unit(benchmark::kMicrosecond);
// The two way-back benchmarks have a single fixed input and never read state.range, so they are
// registered without Cases.
BENCHMARK(BM_CurveFromUVOurs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CurveFromUVBuildCurve3d)->Unit(benchmark::kMicrosecond);

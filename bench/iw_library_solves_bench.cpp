// The library's UV-curve services beside OpenCASCADE on the same geometry:
// - ComputeUVCurvesOnSurface (the kit's drop on adapters) and
//   ComputeUVCurveOnSurface (RKGEOM's projection and approximation) for a
//   segment on a plane, a circle on a cylinder (radius 2, u in degrees), an
//   arc across the cylinder's seam and a parallel on a torus (R 5, r 1);
//   beside GeomProjLib::Curve2d and ProjLib_CompProjectedCurve with
//   Approx_CurveOnSurface on the same curves and surfaces as Geom objects
//   (their parameters in radians);
//   and an iso-curve of a bicubic B-spline surface (its exact B-spline);
// - RkCurveSolver::IntersectCurves of two crossing circles and
//   SolveCurveDistance of a circle and a segment;
// - 10^5 local and global point solves on the cylinder and bicubic
//   adapters beside GeomAPI_ProjectPointOnSurf (points at 0.3 off the
//   surface along its normal; "deviation" the largest error of the distance);
// - the adapter cache's Build and ComputeLength of a circle and a degree-5
//   B-spline adapter beside GCPnts_AbscissaPoint::Length ("deviation" the
//   error of the length against the exact or a 1e-14 reference).
// Counters: "calls/s"; "deviation", for the UV curves the largest distance
// between the 3D curve and the surface at the UV curve(s) at 200 samples of
// each piece.

#include <cmath>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <Approx_CurveOnSurface.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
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

#include "brepservices/RkCurveSolver.h"
#include "brepservices/RkUVCurvesOnSurface.h"
#include "iw/core/IwSolution.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkCurveCache.h"
#include "iw/rk/IwRkgCurve.h"
#include "iw/rk/IwRkgSurface.h"
#include "iw/solvers/IwCurveCache.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "iw/rk/IwRkKitContext.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// Sets up the same geometry as our objects and as OpenCASCADE's, times one service per benchmark
// and reports its accuracy beside its speed. The first benchmark argument, where there is one,
// picks the geometry and also indexes the label table, so the order of both must agree. The
// UV-curve rows build their case anew at each entry and measure the deviation with the clock
// paused, while the point-solve and length rows share static cases built on first use. Angles are
// degrees on our side and radians on the other, and each case stores its ranges in both where both
// are needed.
constexpr double kTolerance = 1e-6;
// Multiplying by it turns degrees into radians; 1 / kRad, about 57.3, goes the other way.
constexpr double kRad = M_PI / 180.0;

IwRkContext* KitContext() {
    // The context is made and installed as the kit's at the first call, and later calls return the
    // same one. Several bodies ignore the result and call this for the installation, which has to
    // happen before the service they time.
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    return context;
}

// The bicubic of the adapter tests, 5 × 5 poles (i/2, 3j/4, 0.3 sin(i + 0.7 j)),
// u over [0, 2] with a knot at 0.8, v over [0, 3] with a knot at 1, on both sides.
constexpr double kBicubicKnotsU[] = {0.0, 0.8, 2.0};
constexpr double kBicubicKnotsV[] = {0.0, 1.0, 3.0};
// Both directions use these multiplicities: 4 + 1 + 4 = 9, which is 5 poles + degree 3 + 1.
constexpr std::uint32_t kBicubicMults[] = {4, 1, 4};

// Both surfaces take their poles from this one formula, so they cannot drift apart. Pole (1, 2),
// for instance, is (0.5, 1.5, 0.3 sin 2.4).
Point3 BicubicPole(int i, int j) { return Point3(i * 0.5, j * 0.75, 0.3 * std::sin(i + 0.7 * j)); }

RkgCountedPtr<RkgSurface> OurBicubic() {
    RkgArray<Point3> points;
    // The list runs fastest in v, with pole (i, j) at 5i + j; the other surface gets the same pole
    // at row i + 1, column j + 1 of its net.
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) points.Append(BicubicPole(i, j));
    RkgArray<double> uKnots, vKnots;
    RkgArray<std::uint32_t> mults;
    for (int k = 0; k < 3; ++k) {
        uKnots.Append(kBicubicKnotsU[k]);
        vKnots.Append(kBicubicKnotsV[k]);
        mults.Append(kBicubicMults[k]);
    }
    RkgCountedPtr<RkgSurface> s;
    // The null in second place stands where weights would go: the surface is not rational.
    MakeBSplineSurface(points, nullptr, uKnots, vKnots, mults, mults, 3, 3, 0, 0, s);
    return s;
}

Handle(Geom_BSplineSurface) TheirBicubic() {
    TColgp_Array2OfPnt net(1, 5, 1, 5);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const Point3 p = BicubicPole(i, j);
            net(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
        }
    TColStd_Array1OfReal uKnots(1, 3), vKnots(1, 3);
    TColStd_Array1OfInteger mults(1, 3);
    for (int k = 0; k < 3; ++k) {
        uKnots(k + 1) = kBicubicKnotsU[k];
        vKnots(k + 1) = kBicubicKnotsV[k];
        mults(k + 1) = static_cast<int>(kBicubicMults[k]);
    }
    return new Geom_BSplineSurface(net, uKnots, vKnots, mults, mults, 3, 3);
}

// Our B-spline curve with the poles, knots and degree of OpenCASCADE's.
RkgCountedPtr<RkgCurve> OurBSplineCurve(const Handle(Geom_BSplineCurve)& theirs) {
    RkgArray<Point3> points;
    // OpenCASCADE numbers poles and knots from 1, so these loops run up to and including the
    // count.
    for (int i = 1; i <= theirs->NbPoles(); ++i) {
        const gp_Pnt p = theirs->Pole(i);
        points.Append(Point3(p.X(), p.Y(), p.Z()));
    }
    RkgArray<double> knots, weights;
    RkgArray<std::uint32_t> mults;
    for (int i = 1; i <= theirs->NbKnots(); ++i) {
        knots.Append(theirs->Knot(i));
        mults.Append(static_cast<std::uint32_t>(theirs->Multiplicity(i)));
    }
    // The rational test is in the loop condition, so a curve without weights makes no turn and the
    // null below is passed instead of an empty array.
    for (int i = 1; theirs->IsRational() && i <= theirs->NbPoles(); ++i) weights.Append(theirs->Weight(i));
    RkgCountedPtr<RkgCurve> c;
    MakeBSplineCurve(points, theirs->IsRational() ? &weights : nullptr, knots, mults,
                     static_cast<std::uint32_t>(theirs->Degree()), 3, 0, c);
    return c;
}

RkgCountedPtr<RkgCurve> Circle(const Point3& centre, double radius, const Interval& arc) {
    RkgAxis2Placement frame;
    // The axes are the world's X and Y, so angle 0 lies on +X, as on the Geom circles used beside
    // this one.
    frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgCurve> c;
    MakeCircle(frame, radius, c);
    // The interval is in degrees and may run past 360, as the arc from 300 to 420 does.
    c->SetInterval(arc);
    return c;
}

// One curve lying on one surface, held twice. Since the curve is on the surface by construction, a
// gap found later comes from the UV curve and not from the input.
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
            // gp_Dir normalises (3, 4, 0) to (0.6, 0.8, 0), so the line's parameter is a length.
            // From 0 to 5 it runs from (1, 1, 0) to (4, 5, 0), the ends of our segment.
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Line(gp_Pnt(1, 1, 0), gp_Dir(3, 4, 0)), 0, 5);
            break;
        }
        case 1:
        case 2: {
            // Both arcs share this branch. The first stays within one turn of the cylinder; the
            // second passes 360 and ends at 60 degrees of the next turn, so it crosses the seam.
            const Interval arc = which == 1 ? Interval(10, 170) : Interval(300, 420);
            MakeCylinder(RkgAxis2Placement(), 2.0, c.surface);
            c.curve = Circle(Point3(0, 0, 3), 2, arc);
            c.geomSurface = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), 2.0),
                                                arc.min * kRad, arc.max * kRad);
            c.scale = 1.0 / kRad;
            break;
        }
        case 3: {
            MakeTorus(RkgAxis2Placement(), 5.0, 1.0, c.surface);
            // A circle of the major radius 5 at height 1, the minor radius, runs along the top of
            // the tube and so lies on the torus.
            c.curve = Circle(Point3(0, 0, 1), 5, Interval(0, 200));
            c.geomSurface = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
            c.geomCurve = new Geom_TrimmedCurve(new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 1), gp_Dir(0, 0, 1)), 5.0), 0,
                                                200 * kRad);
            c.scale = 1.0 / kRad;
            break;
        }
        case 4: {
            // The iso-curve v = 1.3: a cubic B-spline lying on the surface.
            c.surface = OurBicubic();
            const Handle(Geom_BSplineSurface) surface = TheirBicubic();
            // VIso returns a general curve; the cast gives access to the poles and knots that
            // OurBSplineCurve copies. The value 1.3 lies inside the second v span, between the
            // knots 1 and 3.
            const Handle(Geom_BSplineCurve) iso = Handle(Geom_BSplineCurve)::DownCast(surface->VIso(1.3));
            c.geomSurface = surface;
            c.geomCurve = iso;
            c.curve = OurBSplineCurve(iso);
            break;
        }
    }
    return c;
}

// In the order of the cases in MakeCase; a new case needs its name here and a wider range at the
// registrations.
const char* kNames[] = {"segment/plane", "circle/cylinder", "seam arc/cylinder", "parallel/torus",
                        "B-spline/bicubic"};

double Gap(const RkgSurface& surface, const RkgCurve& curve, const RkgCurve& uv) {
    // The samples cover the UV curve's own interval, so a piece of a split result is measured on
    // its part of the 3D curve alone.
    const Interval over = uv.GetInterval();
    double worst = 0.0;
    for (int i = 0; i < 200; ++i) {
        // Samples lie at the middle of 200 equal steps: over [0, 5] the first is 0.0125 and the
        // last 4.9875. The ends themselves are not sampled.
        const double t = over.min + (over.max - over.min) * (i + 0.5) / 200;
        Point3 q, s, p;
        // Both curves are evaluated at the same t, so the figure is small only if the UV curve
        // keeps the 3D curve's parametrisation as well as its shape. The UV curve delivers u and v
        // as x and y.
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
        // Made anew for each call, so that results do not pile up; its making and its destruction
        // fall in the timed part.
        RkgArray<RkgCurve*> out;
        double value = 0.0;
        const std::int32_t status =
            ComputeUVCurvesOnSurface(*c.surface, *c.curve, c.curve->GetInterval(), &kTolerance, value, out, 0);
        benchmark::DoNotOptimize(status);
        // The 200 samples per piece would otherwise be counted as part of the service.
        state.PauseTiming();
        pieces = out.size;
        // A failed call starts from infinity, which the fmax below keeps. The value is set anew in
        // each iteration, so the last call is the one reported.
        deviation = status == 0 ? 0.0 : HUGE_VAL;
        for (std::uint32_t i = 0; i < out.size; ++i) {
            // Each returned curve is put under a counted pointer for the length of its
            // measurement.
            const RkgCountedPtr<RkgCurve> held(out.data[i]);
            deviation = std::fmax(deviation, Gap(*c.surface, *c.curve, *held));
        }
        state.ResumeTiming();
    }
    // kIsRate makes the library divide the count by the measured time, which leaves out the paused
    // stretches.
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
    state.counters["pieces"] = pieces;
}
// DenseRange includes both ends, so this gives one row for each of the five names.
BENCHMARK(BM_ComputeUVCurvesOnSurface)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_ComputeUVCurveOnSurface(benchmark::State& state) {
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    double deviation = 0.0;
    for (auto _ : state) {
        // The call gets both by address, so they start afresh in each iteration and no value is
        // carried over.
        double tolerance = kTolerance, reached = 0.0;
        RkgCountedPtr<RkgCurve> uv;
        const std::int32_t status = ComputeUVCurveOnSurface(c.surface, c.curve, 0, &tolerance, &reached, uv);
        benchmark::DoNotOptimize(status);
        state.PauseTiming();
        // The curve is touched only after status 0; otherwise the row shows an infinite deviation.
        deviation = status == 0 ? Gap(*c.surface, *c.curve, *uv) : HUGE_VAL;
        state.ResumeTiming();
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
}
BENCHMARK(BM_ComputeUVCurveOnSurface)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_OcctCurve2d(benchmark::State& state) {
    const Case c = MakeCase(static_cast<int>(state.range(0)));
    state.SetLabel(kNames[state.range(0)]);
    const double first = c.geomCurve->FirstParameter(), last = c.geomCurve->LastParameter();
    double deviation = 0.0;
    for (auto _ : state) {
        // Passed by reference and overwritten with the tolerance reached, so it is reset for each
        // call.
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
        // The null test in the loop condition leaves the infinite value standing when there is no
        // curve.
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
BENCHMARK(BM_OcctCurve2d)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The largest distance between the Geom curve and the surface at the UV
// curve over [a, b], at 200 samples.
double TheirGap(const Case& c, const Handle(Geom2d_Curve)& uv, double a, double b) {
    // A missing curve gives infinity, as a failed call does on our side.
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
        // The whole range stands until a projected piece narrows it; TheirGap later samples just
        // this range.
        double a = first, b = last;
        try {
            // The adaptors are built inside the loop, so their cost is part of the row, as is that
            // of the projection and the approximation.
            Handle(GeomAdaptor_Surface) surface = new GeomAdaptor_Surface(c.geomSurface);
            Handle(GeomAdaptor_Curve) curve = new GeomAdaptor_Curve(c.geomCurve, first, last);
            Handle(ProjLib_CompProjectedCurve) projected =
                new ProjLib_CompProjectedCurve(surface, curve, kTolerance, kTolerance);
            // The count covers all the pieces found, but only the first one is approximated and
            // measured below. With more than one piece the deviation says nothing about the
            // others, and with none the curve stays null.
            pieces = projected->NbCurves();
            if (projected->NbCurves() >= 1) {
                projected->Bounds(1, a, b);
                Approx_CurveOnSurface approx(projected, surface, a, b, kTolerance);
                // At most 30 segments of degree up to 14 with C1 joints; the last two arguments
                // skip the 3D-only mode and ask for the 2D curve alone.
                approx.Perform(30, 14, GeomAbs_C1, Standard_False, Standard_True);
                // HasResult can be true although the tolerance was missed, so the measured
                // deviation tells how good the curve really is.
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
BENCHMARK(BM_OcctCompProjected)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void BM_IntersectCurves(benchmark::State& state) {
    KitContext();
    // Two circles of radius 2 with centres 2 apart cross at (1, ±√3). That is 60 and 300 degrees
    // on the first and 120 and 240 on the second, so no crossing falls on the joint at 0 and 360.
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
    // The segment runs 4 long at y = 3. On the upper half circle the nearest point is (0, 2),
    // opposite the segment's middle (0, 3), so the distance is 1.
    MakeLineSegment(Point3(-2, 3, 0), Point3(2, 3, 0), 3, segment);
    const double tolerance = 1e-7;
    double distance = 0.0;
    for (auto _ : state) {
        RkgArray<RkSolverSolution> out;
        benchmark::DoNotOptimize(RkCurveSolver::SolveCurveDistance(circle, Interval(0, 180), segment, Interval(0, 4),
                                                                   &tolerance, false, out, nullptr));
        // An empty result shows as infinity instead of reading a first element that does not
        // exist.
        distance = out.size != 0 ? out.data[0].value : HUGE_VAL;
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["distance"] = distance;
}
BENCHMARK(BM_SolveCurveDistance)->Unit(benchmark::kMicrosecond);

// --- point solves on the surface adapters ---------------------------------------------

constexpr int kSolveCount = 100000;

struct SolveCase {
    RkgCountedPtr<RkgSurface> ours;
    Handle(Geom_Surface) theirs;
    IwSurface* adapter = nullptr;
    // Our u per their u (degrees per radian on the cylinder).
    double scale = 1.0;
    // The distance of the points from the surface, and so the exact answer the solves are measured
    // against. It is set per case: 0.3 for the cylinder, 0.1 for the bicubic.
    double offset = 0.0;
    std::vector<IwVector3d> points;
    // Our (u, v) a little away from each point's foot.
    std::vector<IwVector2d> guesses;
    // Our parameter domain as the adapter reports it; the four limits below are in the Geom
    // surface's units, radians for the cylinder's u.
    IwExtent2d domain;
    double uMin = 0, uMax = 0, vMin = 0, vMax = 0;
};

const char* kSolveNames[] = {"cylinder", "bicubic"};

const SolveCase& GetSolveCase(int which) {
    static SolveCase cases[2];
    SolveCase& c = cases[which];
    // The adapter serves as the mark of a finished case: null means not built yet. The points are
    // thus made once, before any timed loop that uses them.
    if (c.adapter != nullptr) return c;
    IwRkContext* const context = KitContext();
    double guessStep[2];
    if (which == 0) {
        MakeCylinder(RkgAxis2Placement(), 2.0, c.ours);
        c.theirs = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
        c.scale = 1.0 / kRad;
        c.offset = 0.3;
        c.uMin = 0;
        c.uMax = 2 * M_PI;
        c.vMin = 0;
        c.vMax = 5;
        // The steps are in our units. Two degrees at radius 2 are about 0.07 along the surface,
        // comparable to the 0.05 in v.
        guessStep[0] = 2.0;
        guessStep[1] = 0.05;
    } else {
        c.ours = OurBicubic();
        c.theirs = TheirBicubic();
        c.offset = 0.1;
        c.uMin = 0;
        c.uMax = 2;
        c.vMin = 0;
        c.vMax = 3;
        guessStep[0] = guessStep[1] = 0.03;
    }
    IwRkgSurface::Create(context, c.ours, &c.adapter);
    c.domain = c.adapter->GetUVDomain();
    // Feet inside the inner 80 % of the range, the points off them along
    // the normal.
    std::uint64_t seed = 12345;
    // A linear congruential generator whose product wraps modulo 2^64, as unsigned arithmetic
    // does. The upper 53 bits divided by 2^53 give an exact double in [0, 1), and the fixed seed
    // gives the same sequence on each run.
    auto next = [&] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(seed >> 11) / 9007199254740992.0;
    };
    for (int k = 0; k < kSolveCount; ++k) {
        // For the cylinder this keeps u between about 0.63 and 5.65 radians, away from the seam;
        // on the bicubic it gives 0.2 to 1.8. Points off the rim keep their foot within the
        // domain.
        const double u = c.uMin + (0.1 + 0.8 * next()) * (c.uMax - c.uMin);
        const double v = c.vMin + (0.1 + 0.8 * next()) * (c.vMax - c.vMin);
        gp_Pnt p;
        gp_Vec du, dv;
        c.theirs->D1(u, v, p, du, dv);
        // On the cylinder the cross product points outwards, so the points lie at radius 2.3.
        const gp_Vec n = du.Crossed(dv).Normalized() * c.offset;
        c.points.push_back({p.X() + n.X(), p.Y() + n.Y(), p.Z() + n.Z()});
        // The foot is converted to our units before the step is added: u = 1 radian becomes 57.3
        // and the guess 59.3 degrees.
        c.guesses.push_back({u * c.scale + guessStep[0], v + guessStep[1]});
    }
    return c;
}

// mode 0 local from the guess, 1 global over the domain.
void BM_AdapterPointSolves(benchmark::State& state) {
    const SolveCase& c = GetSolveCase(static_cast<int>(state.range(0)));
    const bool global = state.range(1) != 0;
    state.SetLabel(std::string(kSolveNames[state.range(0)]) + (global ? ", global" : ", local"));
    double deviation = 0.0;
    std::uint32_t missed = 0;
    for (auto _ : state) {
        // Reset for each pass, so the counters describe the last one and misses do not add up over
        // passes.
        deviation = 0.0;
        missed = 0;
        for (int k = 0; k < kSolveCount; ++k) {
            // Infinity marks a miss until a solve overwrites it.
            double distance = HUGE_VAL;
            if (global) {
                // Made for each solve, so the array's own cost is in the global rows; the local
                // branch needs none.
                IwSolutionArray solutions;
                if (c.adapter->GlobalPointSolve(c.domain, 3, c.points[k], 1e-9, nullptr, 0, solutions) == 1000 &&
                    solutions.GetSize() > 0)
                    distance = solutions[0].distance;
            } else {
                std::uint32_t found = 0;
                IwSolution solution{};
                if (c.adapter->LocalPointSolve(c.domain, 3, c.points[k], &c.guesses[k], found, solution) == 1000 &&
                    found != 0)
                    distance = solution.distance;
            }
            // Misses are counted apart and do not enter the deviation, so a small deviation means
            // little unless "missed" is 0.
            if (distance == HUGE_VAL) ++missed;
            else deviation = std::fmax(deviation, std::fabs(distance - c.offset));
        }
    }
    state.counters["solves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSolveCount, benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
    state.counters["missed"] = missed;
}
// The product of the two lists gives four rows, both surfaces with local and global solves. One
// iteration is enough, as it already holds 10^5 solves.
BENCHMARK(BM_AdapterPointSolves)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

void BM_OcctProjectPointOnSurf(benchmark::State& state) {
    const SolveCase& c = GetSolveCase(static_cast<int>(state.range(0)));
    state.SetLabel(kSolveNames[state.range(0)]);
    GeomAPI_ProjectPointOnSurf projector;
    // The limits are in the Geom surface's own units, not those of c.domain. They are set once,
    // outside the timed loop.
    projector.Init(c.theirs, c.uMin, c.uMax, c.vMin, c.vMax, 1e-9);
    double deviation = 0.0;
    std::uint32_t missed = 0;
    for (auto _ : state) {
        deviation = 0.0;
        missed = 0;
        for (int k = 0; k < kSolveCount; ++k) {
            const IwVector3d& p = c.points[k];
            projector.Perform(gp_Pnt(p.x, p.y, p.z));
            if (projector.NbPoints() == 0) ++missed;
            else deviation = std::fmax(deviation, std::fabs(projector.LowerDistance() - c.offset));
        }
    }
    state.counters["solves/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kSolveCount, benchmark::Counter::kIsRate);
    state.counters["deviation"] = deviation;
    state.counters["missed"] = missed;
}
BENCHMARK(BM_OcctProjectPointOnSurf)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- the adapter curve cache and lengths ------------------------------------------------

struct LengthCase {
    RkgCountedPtr<RkgCurve> ours;
    Handle(Geom_Curve) theirs;
    IwCurve* adapter = nullptr;
    IwExtent1d interval;
    double first = 0, last = 0;
    double reference = 0;
};

const char* kLengthNames[] = {"circle r 2", "degree-5 B-spline"};

// Five-point Gauss-Legendre over 4000 pieces of OpenCASCADE's derivative.
double ReferenceLength(const Handle(Geom_Curve)& curve, double a, double b) {
    // The weights add up to 2, the length of the rule's interval [-1, 1]; the factor h / 2 below
    // brings each piece to its true width, and (x + 1) / 2 maps a node into it.
    const double x[] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
    const double w[] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                        0.2369268850561891};
    // For the spline over [0, 1] a piece is 0.00025 wide, so the knot at 0.4 falls between pieces
    // 1600 and 1601 and no piece spans it. Inside a piece the integrand is smooth, which the rule
    // relies on.
    const int pieces = 4000;
    const double h = (b - a) / pieces;
    double sum = 0.0;
    for (int i = 0; i < pieces; ++i)
        for (int k = 0; k < 5; ++k) sum += w[k] * h / 2 * curve->DN(a + h * i + h * (x[k] + 1) / 2, 1).Magnitude();
    return sum;
}

const LengthCase& GetLengthCase(int which) {
    static LengthCase cases[2];
    LengthCase& c = cases[which];
    // As in GetSolveCase, a non-null adapter means the case is complete and can be handed out
    // again.
    if (c.adapter != nullptr) return c;
    if (which == 0) {
        c.ours = Circle(Point3(0, 0, 0), 2, Interval(0, 360));
        c.theirs = new Geom_Circle(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2.0);
        c.interval = {0, 360};
        c.first = 0;
        c.last = 2 * M_PI;
        // The circumference 2πr for r = 2, so this case needs no numeric reference.
        c.reference = 4 * M_PI;
    } else {
        const double poles[7][3] = {{0, 0, 0}, {1, 2, 0}, {2, -1, 1}, {3, 3, 0}, {4, 0, -1}, {5, 2, 2}, {6, 0, 0}};
        TColgp_Array1OfPnt net(1, 7);
        for (int i = 0; i < 7; ++i) net(i + 1) = gp_Pnt(poles[i][0], poles[i][1], poles[i][2]);
        TColStd_Array1OfReal knots(1, 3);
        TColStd_Array1OfInteger mults(1, 3);
        knots(1) = 0.0;
        knots(2) = 0.4;
        knots(3) = 1.0;
        // 6 + 1 + 6 = 13 is 7 poles + degree 5 + 1, with the ends clamped.
        mults(1) = 6;
        mults(2) = 1;
        mults(3) = 6;
        const Handle(Geom_BSplineCurve) spline = new Geom_BSplineCurve(net, knots, mults, 5);
        c.theirs = spline;
        // Copied from the Geom spline, so the reference length computed from that one holds for
        // ours too.
        c.ours = OurBSplineCurve(spline);
        c.interval = {0, 1};
        c.first = 0;
        c.last = 1;
        c.reference = ReferenceLength(spline, 0, 1);
    }
    IwRkgCurve::Create(KitContext(), c.ours, c.adapter);
    return c;
}

// The cache the manager builds for the adapter: its records per build.
void BM_AdapterCurveCacheBuild(benchmark::State& state) {
    const LengthCase& c = GetLengthCase(static_cast<int>(state.range(0)));
    state.SetLabel(kLengthNames[state.range(0)]);
    double estimate = 0.0;
    // Computed before the loop and therefore not timed; a 250th of it is handed to Create below.
    c.adapter->ChordLength(c.interval, 5, estimate);
    std::uint32_t records = 0;
    for (auto _ : state) {
        IwCurveCache* const cache =
            IwCurveCache::Create(*c.adapter, c.interval, 1, estimate / 250.0, 15.0, 0.0, 0, 1, 0.0, 0.0001);
        benchmark::DoNotOptimize(cache->Build());
        records = cache->GetRecordCount();
        // Creating and destroying the cache are inside the loop, so the row covers the cache's
        // whole life and not Build alone.
        cache->Destroy(1);
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["records"] = records;
}
BENCHMARK(BM_AdapterCurveCacheBuild)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void BM_AdapterComputeLength(benchmark::State& state) {
    const LengthCase& c = GetLengthCase(static_cast<int>(state.range(0)));
    state.SetLabel(kLengthNames[state.range(0)]);
    double length = 0.0;
    // The adapter is the shared one, not a new one per iteration, so this times repeated calls on
    // a single object.
    for (auto _ : state) benchmark::DoNotOptimize(c.adapter->ComputeLength(c.interval, 1e-10, length));
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // The length comes from the last call. An error near 1e-10, the tolerance asked for, is what
    // the call was set to reach.
    state.counters["deviation"] = std::fabs(length - c.reference);
}
BENCHMARK(BM_AdapterComputeLength)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

// The same B-spline as a toolkit curve: its length over the toolkit's own
// cache (a record per span).
void BM_ToolkitComputeLength(benchmark::State& state) {
    // Always the spline case, which is why this row takes no argument; its reference length is
    // reused below.
    const LengthCase& c = GetLengthCase(1);
    state.SetLabel("degree-5 B-spline, toolkit curve");
    // The case stores a general curve, so the cast is needed to read poles, knots and
    // multiplicities.
    const Handle(Geom_BSplineCurve) spline = Handle(Geom_BSplineCurve)::DownCast(c.theirs);
    IwBSplineCurveDefinition definition;
    definition.degree = static_cast<std::uint32_t>(spline->Degree());
    for (int i = 1; i <= spline->NbPoles(); ++i)
        definition.poles.Add({spline->Pole(i).X(), spline->Pole(i).Y(), spline->Pole(i).Z()});
    for (int i = 1; i <= spline->NbKnots(); ++i) {
        definition.knots.Add(spline->Knot(i));
        definition.multiplicities.Add(static_cast<std::uint32_t>(spline->Multiplicity(i)));
    }
    IwBSplineCurve* curve = nullptr;
    IwBSplineCurve::CreateFromKnots(KitContext(), 3, definition, curve);
    double length = 0.0;
    for (auto _ : state) benchmark::DoNotOptimize(curve->ComputeLength({0, 1}, 1e-10, length));
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = std::fabs(length - c.reference);
    // This curve belongs to the body and not to a shared case, so it is destroyed here, after the
    // last use of it.
    curve->Destroy(1);
}
BENCHMARK(BM_ToolkitComputeLength)->Unit(benchmark::kMicrosecond);

void BM_OcctAbscissaLength(benchmark::State& state) {
    const LengthCase& c = GetLengthCase(static_cast<int>(state.range(0)));
    state.SetLabel(kLengthNames[state.range(0)]);
    // Built once outside the loop and limited to the Geom range, in radians for the circle. The
    // loop uses the same 1e-10 tolerance as our rows.
    GeomAdaptor_Curve curve(c.theirs, c.first, c.last);
    double length = 0.0;
    for (auto _ : state) {
        length = GCPnts_AbscissaPoint::Length(curve, c.first, c.last, 1e-10);
        benchmark::DoNotOptimize(length);
    }
    state.counters["calls/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = std::fabs(length - c.reference);
}
BENCHMARK(BM_OcctAbscissaLength)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

}  // namespace

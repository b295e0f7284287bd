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
// - projection: IwSurface::DropCurve of RKGEOM curves and degree-5
//   B-splines lying on RKGEOM surfaces converted as adapters (the cylinder
//   of radius 2, the torus R 5 r 1, a bicubic), tolerance 1e-6, beside
//   GeomProjLib::Curve2d and ProjLib_CompProjectedCurve approximated by
//   Approx_Curve2d on the same geometry as Geom objects; "steps" counts the
//   march's points (the spans of our UV curves);
// - 3D curves from UV curves: CreateCurveFromUVCurve of a diagonal UV
//   segment on the torus adapter beside GeomLib::BuildCurve3d on the torus.
// Counters: operations per second ("ops/s"), "deviation" the largest
// distance of the result from the exact geometry at 200 samples per curve
// (for surfaces a 40 × 40 grid), and for the march the walked "points".

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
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
#include <Geom_TrimmedCurve.hxx>
#include <Geom_RectangularTrimmedSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pln.hxx>

#include <Adaptor3d_CurveOnSurface.hxx>
#include <Approx_Curve2d.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_BSplineCurve.hxx>
#include <Geom2d_Line.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomLib.hxx>
#include <GeomProjLib.hxx>
#include <Geom_Circle.hxx>
#include <Geom_Ellipse.hxx>
#include <ProjLib_CompProjectedCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "iw/IwNativeRevolutionFixture.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkConversions.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "IwBicubicTwins.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwPlane.h"
#include "iw/solvers/IwAdvSurfaceIntersector.h"

namespace {

using iwtest::kDegree;

// A cubic with 20 poles has 20 - 3 = 17 spans, which is where the parameter range 0 to 17 in the
// iso-curve check comes from. Changing the count moves that range with it, but the u values cut
// there run up to 12.37 and must stay inside.
constexpr int kPoles = 20;
// The same tolerance goes to both sides, so that times are compared at equal demands.
// SetTolerances takes its address, which stays valid because the constant has static storage.
constexpr double kTolerance = 1e-6;

// Built on the first call and not at program start, so it does not depend on the order in which
// static objects are initialised.
IwContext& Context() {
    static IwContext context(0, 0, 0, 0);
    return context;
}

using iwbench::Bicubic;

// Both twins are built once, outside the timed work after the first call, and shared by the two
// iso-curve benchmarks. They come from the same call, so one can serve as the reference for the
// other.
const Bicubic& Cubic() {
    static const Bicubic made = iwbench::MakeBicubic(&Context(), kPoles);
    return made;
}

// Both parameters of this adapter are in degrees, as the 0 to 360 and 0 to 90 ranges used below
// show. The pointer is kept for the whole run, so benchmarks must not destroy it.
IwSurface* Torus() {
    static IwSurface* const torus = iwtest::MakeRevolution(Context(), 5.0, 1.0, {0, 360});
    return torus;
}

// OpenCASCADE's torus takes radians, so callers multiply degrees by kDegree before they evaluate
// it. gp_Ax3() is the world frame at the origin, which TorusPoint relies on.
Handle(Geom_ToroidalSurface) NativeTorus() {
    static const Handle(Geom_ToroidalSurface) torus = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
    return torus;
}

// The exact reference for both sides, in closed form and in degrees. For example (0, 0) gives (6,
// 0, 0) on the outer equator, and (90, 90) gives (0, 5, 1) on top of the tube.
IwVector3d TorusPoint(double thetaDegrees, double phiDegrees) {
    const double t = thetaDegrees * kDegree, p = phiDegrees * kDegree;
    return {(5 + std::cos(p)) * std::cos(t), (5 + std::cos(p)) * std::sin(t), std::sin(p)};
}

double Distance(const gp_Pnt& p, const IwVector3d& q) { return std::hypot(p.X() - q.x, p.Y() - q.y, p.Z() - q.z); }

// Times the cut and the release of the curve together. The accuracy check sits inside the loop but
// runs in one pass only, so its cost is spread over all iterations.
void BM_IsoCurveBicubicOurs(benchmark::State& state) {
    const Bicubic& b = Cubic();
    double worst = 0;
    int k = 0;
    for (auto _ : state) {
        IwCurve* iso = nullptr;
        // Cycles through 13 cuts, 0.37, 1.37 up to 12.37, so the timing does not rest on one
        // position. The OpenCASCADE twin must use the same sequence.
        const double u = 0.37 + (k++ % 13);
        b.ours->CreateIsoCurve(&Context(), IW_SP_U, u, kTolerance, iso);
        // k was already incremented above, so k == 1 means the first pass, with u = 0.37. The
        // counter is local and starts again at each call of the function.
        if (k == 1 && iso != nullptr)
            for (int i = 0; i <= 200; ++i) {
                // The iso-curve keeps the surface's v as its own parameter, so the same v is put
                // into both sides. i = 100 gives v = 8.5, the middle of the 17 spans.
                const double v = (kPoles - 3) * i / 200.0;
                IwVector3d p{};
                iso->EvaluatePoint(v, p);
                worst = std::max(worst, Distance(b.theirs->Value(u, v), p));
            }
        // The caller owns the curve it got through the out parameter. It must be released in every
        // pass, or curves would pile up over the iterations.
        if (iso != nullptr) iso->Destroy(1);
    }
    // kIsRate makes the library divide the iteration count by the measured time, which turns it
    // into operations per second.
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IsoCurveBicubicOurs);

void BM_IsoCurveBicubicOcct(benchmark::State& state) {
    const Bicubic& b = Cubic();
    int k = 0;
    for (auto _ : state) {
        const Handle(Geom_Curve) iso = b.theirs->UIso(0.37 + (k++ % 13));
        // Without this the result is unused and the optimiser would be free to drop work whose
        // effect it can see through.
        benchmark::DoNotOptimize(iso.get());
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A fixed value, not a measurement: the OpenCASCADE surface is itself the reference that our
    // iso-curve is compared with.
    state.counters["deviation"] = 0;
}
BENCHMARK(BM_IsoCurveBicubicOcct);

// The cut at φ = 30° is a circle of radius 5 + cos 30° ≈ 5.866 at height 0.5. Points are compared
// at equal θ and not at the nearest place, so an error in the parametrisation counts as well as
// one in shape.
void BM_IsoCurveTorusAdapterOurs(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        IwCurve* iso = nullptr;
        Torus()->CreateIsoCurve(&Context(), IW_SP_V, 30.0, kTolerance, iso);
        // worst starts at 0 and so serves as the mark for "not measured yet". Once a pass has
        // found a deviation above 0, later passes skip the sampling.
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

// Takes the exact circle from VIso and approximates it as a B-spline through the general adaptor
// interface. The adaptor is made anew in each pass and is part of the time.
void BM_IsoCurveTorusOcct(benchmark::State& state) {
    double worst = 0;
    for (auto _ : state) {
        const Handle(Adaptor3d_Curve) iso = new GeomAdaptor_Curve(NativeTorus()->VIso(30.0 * kDegree));
        // The last two arguments are the largest number of segments and then the largest degree.
        // Approx_Curve2d further down takes them in the opposite order.
        GeomConvert_ApproxCurve approx(iso, kTolerance, GeomAbs_C2, 1000, 8);
        if (worst == 0 && approx.HasResult())
            for (int i = 0; i <= 200; ++i) {
                // The approximation keeps the circle's radians, while TorusPoint wants degrees. At
                // i = 50, t = π/2 and t / kDegree = 90.
                const double t = 2 * iwtest::kPi * i / 200;
                worst = std::max(worst, Distance(approx.Curve()->Value(t), TorusPoint(t / kDegree, 30.0)));
            }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(BM_IsoCurveTorusOcct);

// Samples 41 × 41 = 1681 points, edges included, at steps of 2.25°. The callback gets degrees and
// returns a distance; converting to other units is its own task.
template <class Point>
double GridDeviation(const Point& at) {
    double worst = 0;
    for (int i = 0; i <= 40; ++i)
        for (int j = 0; j <= 40; ++j) worst = std::max(worst, at(90.0 * i / 40, 90.0 * j / 40));
    return worst;
}

// The B-spline is evaluated at the same degree values as the adapter, so the check relies on the
// conversion keeping the parametrisation over the 90° × 90° patch.
void BM_ConvertToBSplineTorusAdapterOurs(benchmark::State& state) {
    IwSurfaceApproximationSettings settings;
    // Only the tolerance is set; the other settings keep their defaults.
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
        // The adaptor is limited to the quarter [0, π/2] × [0, π/2], the same patch as the {0, 90}
        // ranges of our conversion.
        const Handle(Adaptor3d_Surface) piece = new GeomAdaptor_Surface(NativeTorus(), 0, quarter, 0, quarter);
        // After the tolerance come the continuity in u and v, the largest degrees in u and v, the
        // largest number of segments and a precision code.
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
    // The plane passes through the origin with unit normal (-sin 30°, 0, cos 30°), so the second
    // term is a true distance. For the point (2, 0, 1.1547) the radius is 2 and both products are
    // 1, so the result is 0. The larger of the two distances is returned, not their sum.
    const double a = 30 * kDegree;
    return std::max(std::fabs(std::hypot(p.X(), p.Y()) - 2.0), std::fabs(p.Z() * std::cos(a) - p.X() * std::sin(a)));
}

// Each pass builds a new intersector, so it starts with no branch left from the pass before. The
// surfaces are static and are built outside the loop.
void BM_MarchCylinderPlaneOurs(benchmark::State& state) {
    IwContext& context = Context();
    // Here v is the height along the axis, -5 to 5. The ellipse only reaches 2 tan 30° ≈ 1.155 up
    // and down, so the ends of the cylinder do not cut it.
    static IwSurface* const cylinder = iwtest::MakeRevolution(context, 2.0, 0.0, {-5, 5});
    static IwPlane* const plane = [] {
        IwAxis2Placement placement;
        // The x axis runs up the slope and the y axis lies across it. Their cross product is (-sin
        // 30°, 0, cos 30°), the normal that the OpenCASCADE plane is given directly.
        placement.Set({0, 0, 0}, {std::cos(30 * kDegree), 0, std::sin(30 * kDegree)}, {0, 1, 0});
        IwPlane* p = nullptr;
        IwPlane::CreatePlane(&Context(), placement, p);
        // The ellipse reaches 2 / cos 30° ≈ 2.309 along the slope and 2 across, so it lies wholly
        // inside ±4 and is not clipped. The intersector reads this domain through GetUVDomain, so
        // it has to be set first.
        p->RestrictDomain({{-4, 4}, {-4, 4}});
        return p;
    }();
    double worst = 0, points = 0;
    for (auto _ : state) {
        IwAdvSurfaceIntersector x(*cylinder, cylinder->GetUVDomain(), *plane, plane->GetUVDomain());
        x.SetTolerances(&kTolerance, nullptr);
        x.SetContext(&context);
        IwTsectPnt* seed = x.NewStartPoint();
        // The seed is an exact common point, about (1.732, 1, 1): at 30° on the cylinder, with z =
        // x tan 30° for the plane. If the radius or the slope changes, these formulas must change
        // with them.
        const IwVector3d at{2 * std::cos(30 * kDegree), 2 * std::sin(30 * kDegree),
                            2 * std::cos(30 * kDegree) * std::tan(30 * kDegree)};
        IwVector2d onPlane{};
        plane->PointToUV(at, onPlane);
        // Gives the seed's place on each surface: on the cylinder u = 30° and v = z = 1, on the
        // plane the UV found by PointToUV. Both must describe the same space point.
        x.SetStartPoint(*seed, {30, at.z}, onPlane);
        x.Trace(*seed);
        // The branch and the marching direction are both turned round for the second trace and
        // both turned back after it. The four calls belong together; without the second pair the
        // branch would be counted and extracted in the opposite sense.
        x.ReverseBranch();
        x.SetMarchingDirection(-1);
        x.Trace(*seed);
        x.SetMarchingDirection(1);
        x.ReverseBranch();
        // Overwritten in each pass, so the counter reports the points of the last march and not a
        // sum. It is read before the curves are extracted.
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
            // The array holds plain pointers, so each extracted curve is released by hand, after
            // it has been sampled.
            curves[c]->Destroy(1);
        }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
    state.counters["points"] = points;
}
BENCHMARK(BM_MarchCylinderPlaneOurs)->Unit(benchmark::kMillisecond);

void BM_IntSSCylinderPlaneOcct(benchmark::State& state) {
    // Trimmed to the same height ±5 and the same ±4 square as our surfaces, so both sides
    // intersect the same pieces. The angle is in radians here.
    const Handle(Geom_Surface) cylinder = new Geom_RectangularTrimmedSurface(
        new Geom_CylindricalSurface(gp_Ax3(), 2.0), 0.0, 2 * iwtest::kPi, -5.0, 5.0);
    const Handle(Geom_Surface) plane = new Geom_RectangularTrimmedSurface(
        new Geom_Plane(gp_Ax3(gp_Pnt(0, 0, 0), gp_Dir(-std::sin(30 * kDegree), 0, std::cos(30 * kDegree)),
                              gp_Dir(std::cos(30 * kDegree), 0, std::sin(30 * kDegree)))),
        -4.0, 4.0, -4.0, 4.0);
    double worst = 0;
    for (auto _ : state) {
        // The three flags ask for the approximation of the 3D curve and of its 2D curves on both
        // surfaces.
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

// ---------------------------------------------------------------------------
// Projection and 3D curves from UV curves on RKGEOM adapters.

IwRkContext& Kit() {
    // Made once and kept to the end of the run, since the adapters built under it live in static
    // shapes. It is also registered as the kit context before anyone can receive it.
    static IwRkContext* const kit = [] {
        auto* k = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(k);
        return k;
    }();
    return *kit;
}

IwSurface* AdapterOf(const RkgCountedPtr<RkgSurface>& surface) {
    // Called for its side effect alone: the conversion takes no context argument, so the kit
    // context must be registered before it runs.
    Kit();
    IwSurface* out = nullptr;
    ConvertRkgSurfaceToKit(surface, false, false, &out);
    return out;
}

IwCurve* AdapterOf(const RkgCountedPtr<RkgCurve>& curve) {
    // Same need as for surfaces. The returned pointer is null if the conversion writes nothing.
    Kit();
    IwCurve* out = nullptr;
    ConvertRkgCurveToKit(curve, false, &out);
    return out;
}

// Only the origin and the x and y directions are given; z follows from them. Callers pass unit
// vectors at right angles.
RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement frame;
    frame.Initialize(origin, x, y, 0);
    return frame;
}

// One surface in two forms, which must describe the same geometry with matching parameters apart
// from units. The instances are static, so pointers to them stay valid for the whole run.
struct Shape {
    IwSurface* ours = nullptr;
    Handle(Geom_Surface) theirs;
    // Our kit parameters per native parameter of theirs (degrees or 1).
    double scale = 1.0;
};

// Later calls return the same object, and Make relies on that when it compares addresses.
const Shape& CylinderShape() {
    static const Shape s = [] {
        Shape made;
        RkgCountedPtr<RkgSurface> c;
        MakeCylinder(RkgAxis2Placement(), 2.0, c);
        made.ours = AdapterOf(c);
        made.theirs = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
        made.scale = 1.0 / kDegree;
        return made;
    }();
    return s;
}

const Shape& TorusShape() {
    static const Shape s = [] {
        Shape made;
        RkgCountedPtr<RkgSurface> t;
        MakeTorus(RkgAxis2Placement(), 5.0, 1.0, t);
        made.ours = AdapterOf(t);
        // Shares the handle of the earlier torus benchmarks, so both groups work on one native
        // surface.
        made.theirs = NativeTorus();
        made.scale = 1.0 / kDegree;
        return made;
    }();
    return s;
}

// A bicubic of 6 × 6 poles over [0, 3]², simple interior knots.
const Shape& BicubicShape() {
    static const Shape s = [] {
        Shape made;
        RkgArray<Point3> points;
        TColgp_Array2OfPnt poles(1, 6, 1, 6);
        for (int i = 0; i < 6; ++i)
            for (int j = 0; j < 6; ++j) {
                // Poles stand 0.6 apart from 0 to 3 in x and y, with a wave of height 0.3 in z.
                // The surface is therefore curved in both directions and has no closed form for a
                // projection.
                const Point3 p(i * 0.6, j * 0.6, 0.3 * std::sin(i + 0.7 * j));
                // The flat list is filled with j running fastest, while OpenCASCADE gets the same
                // pole at (i + 1, j + 1). Swapping the two loops would transpose one surface
                // against the other.
                points.Append(p);
                poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
            }
        RkgArray<double> knots;
        RkgArray<std::uint32_t> mults;
        TColStd_Array1OfReal k(1, 4);
        TColStd_Array1OfInteger m(1, 4);
        const double values[] = {0.0, 1.0, 2.0, 3.0};
        // The multiplicities sum to 4 + 1 + 1 + 4 = 10, which equals 6 poles + degree 3 + 1. The
        // fourfold ends clamp the surface to its border poles.
        const std::uint32_t counts[] = {4, 1, 1, 4};
        for (int i = 0; i < 4; ++i) {
            knots.Append(values[i]);
            mults.Append(counts[i]);
            k(i + 1) = values[i];
            m(i + 1) = static_cast<int>(counts[i]);
        }
        RkgCountedPtr<RkgSurface> b;
        MakeBSplineSurface(points, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, b);
        made.ours = AdapterOf(b);
        made.theirs = new Geom_BSplineSurface(poles, k, k, m, m, 3, 3);
        return made;
    }();
    return s;
}

// A degree-5 B-spline through 41 points of the surface along the UV segment
// (native parameters), within 1e-9 of them.
Handle(Geom_BSplineCurve) OnSurface(const Handle(Geom_Surface)& surface, const gp_Pnt2d& from, const gp_Pnt2d& to) {
    // The curve meets the surface at the sampled points and may leave it slightly between them.
    // The deviation reported for the "bspline" cases includes that gap, so it need not come from
    // the projection.
    TColgp_Array1OfPnt points(1, 41);
    for (int i = 0; i < 41; ++i) {
        // Runs from 0 to 1 in steps of 1/40, both ends included. From (0.3, -1) to (2.8, 2) the
        // middle point is at UV (1.55, 0.5).
        const double s = i / 40.0;
        points(i + 1) = surface->Value(from.X() + (to.X() - from.X()) * s, from.Y() + (to.Y() - from.Y()) * s);
    }
    // Lowest and highest degree are both 5, which fixes the degree at 5.
    return GeomAPI_PointsToBSpline(points, 5, 5, GeomAbs_C2, 1e-9).Curve();
}

// Copies poles, distinct knots and multiplicities one for one, so the curve keeps its
// parametrisation and one interval fits both forms. No weights are carried over, so the input has
// to be non-rational. OpenCASCADE counts from 1.
IwCurve* ToolkitCurve(const Handle(Geom_BSplineCurve)& b) {
    IwBSplineCurveDefinition d;
    d.degree = static_cast<std::uint32_t>(b->Degree());
    for (int i = 1; i <= b->NbPoles(); ++i) d.poles.Add({b->Pole(i).X(), b->Pole(i).Y(), b->Pole(i).Z()});
    for (int i = 1; i <= b->NbKnots(); ++i) {
        d.knots.Add(b->Knot(i));
        d.multiplicities.Add(static_cast<std::uint32_t>(b->Multiplicity(i)));
    }
    IwBSplineCurve* c = nullptr;
    IwBSplineCurve::CreateFromKnots(&Kit(), 3, d, c);
    return c;
}

// The same curve in both forms. kitInterval belongs to ours, first and last to theirs: for circles
// and ellipses that is degrees against radians, for B-splines the numbers are equal. Mixing them
// up would compare different pieces of the curve.
struct Projection {
    const Shape* shape;
    IwCurve* ours;
    IwExtent1d kitInterval;
    Handle(Geom_Curve) theirs;
    double first, last;
};

// Builds the curve named by the key and pairs it with its surface. A key that matches no
// comparison ends in the bicubic case, so a misspelt name gives a valid but different benchmark.
Projection Make(const char* which) {
    const std::string name = which;
    if (name == "circle/cylinder") {
        RkgCountedPtr<RkgCurve> c;
        MakeCircle(Frame(Point3(0, 0, 3), Point3(1, 0, 0), Point3(0, 1, 0)), 2.0, c);
        // The arc from 10° to 170° stays clear of the seam at 0°, where u would jump by a full
        // turn.
        return {&CylinderShape(), AdapterOf(c), {10, 170}, new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 3), gp_Dir(0, 0, 1)), 2.0)),
                10 * kDegree, 170 * kDegree};
    }
    if (name == "ellipse/cylinder") {
        // The section by z = x tan 30°: radii 2 / cos 30° along the slope, 2 across.
        const double a = 30 * kDegree;
        RkgCountedPtr<RkgCurve> e;
        MakeEllipse(Frame(Point3(0, 0, 0), Point3(std::cos(a), 0, std::sin(a)), Point3(0, 1, 0)), 2.0 / std::cos(a), 2.0, e);
        // The second argument is the normal and the third the major axis. The minor axis follows
        // as (0, 1, 0), the same as in our frame, so both ellipses run the same way round.
        const gp_Ax2 axes(gp_Pnt(0, 0, 0), gp_Dir(-std::sin(a), 0, std::cos(a)), gp_Dir(std::cos(a), 0, std::sin(a)));
        return {&CylinderShape(), AdapterOf(e), {20, 160}, new Geom_Ellipse(gp_Elips(axes, 2.0 / std::cos(a), 2.0)),
                20 * kDegree, 160 * kDegree};
    }
    if (name == "circle/torus") {
        // The circle of the torus at φ = 30°, with radius about 5.866 and height 0.5. It lies
        // exactly on the surface, so its projection is the straight line v = 30°.
        const double r = 5 + std::cos(30 * kDegree), z = std::sin(30 * kDegree);
        RkgCountedPtr<RkgCurve> c;
        MakeCircle(Frame(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0)), r, c);
        return {&TorusShape(), AdapterOf(c), {10, 170}, new Geom_Circle(gp_Circ(gp_Ax2(gp_Pnt(0, 0, z), gp_Dir(0, 0, 1)), r)),
                10 * kDegree, 170 * kDegree};
    }
    const Shape* shape = name == "bspline/cylinder" ? &CylinderShape()
                         : name == "bspline/torus"  ? &TorusShape()
                                                    : &BicubicShape();
    // The shape is told by its address, as each function returns its one static object. The UV
    // ends are in native units: 0.3 to 2.6 on the torus is about 17° to 149°, again away from the
    // seam.
    const Handle(Geom_BSplineCurve) b =
        shape == &BicubicShape()   ? OnSurface(shape->theirs, gp_Pnt2d(0.2, 0.3), gp_Pnt2d(2.7, 2.4))
        : shape == &TorusShape()   ? OnSurface(shape->theirs, gp_Pnt2d(0.3, 0.2), gp_Pnt2d(2.6, 1.3))
                                   : OnSurface(shape->theirs, gp_Pnt2d(0.3, -1.0), gp_Pnt2d(2.8, 2.0));
    return {shape, ToolkitCurve(b), {b->FirstParameter(), b->LastParameter()}, Handle(Geom_Curve)(b), b->FirstParameter(),
            b->LastParameter()};
}

// The largest distance between the curve and the surface at the UV curves,
// at 200 parameters of the curve's interval.
template <class UvAt>
double Gap(const std::function<IwVector3d(double)>& curve, const std::function<IwVector3d(double, double)>& surface,
           double first, double last, const UvAt& uvAt) {
    // Curve and surface are compared at the same parameter, not at the nearest point. A UV curve
    // of the right shape but with a shifted parametrisation therefore shows as a deviation.
    double worst = 0;
    for (int i = 0; i <= 200; ++i) {
        const double t = first + (last - first) * i / 200;
        double u = 0, v = 0;
        // A parameter that no UV curve covers makes the whole result infinite, so a hole in the
        // projection cannot pass as a small deviation.
        if (!uvAt(t, u, v)) return HUGE_VAL;
        worst = std::max(worst, (curve(t) - surface(u, v)).Length());
    }
    return worst;
}

IwVector3d V(const gp_Pnt& p) { return {p.X(), p.Y(), p.Z()}; }

void DropOurs(benchmark::State& state, const char* which) {
    // Built before the loop, so the making of the curve and the surface is not timed.
    const Projection c = Make(which);
    IwSurface& s = *c.shape->ours;
    double worst = 0, steps = 0;
    for (auto _ : state) {
        IwTA<IwCurve*> uv;
        double deviation = 0;
        const std::uint32_t status =
            s.DropCurve(&Kit(), s.GetUVDomain(), c.ours, c.kitInterval, kTolerance, &deviation, nullptr, uv);
        // 1000 is the status compared with as success, here and for CreateCurveFromUVCurve.
        if (status != 1000) state.SkipWithError("DropCurve failed");
        // steps starts at 0 and marks the first measured pass. The counter adds up the break
        // parameters of all UV curves, because one curve may be dropped as several pieces.
        if (steps == 0) {
            for (std::uint32_t k = 0; k < uv.GetSize(); ++k) {
                IwTA<double> breaks;
                uv[k]->GetBreakParameters(breaks);
                steps += breaks.GetSize();
            }
            worst = Gap(
                [&](double t) {
                    IwVector3d p{};
                    c.ours->EvaluatePoint(t, p);
                    return p;
                },
                [&](double u, double v) {
                    IwVector3d p{};
                    s.EvaluatePoint({u, v}, p);
                    return p;
                },
                c.kitInterval.min, c.kitInterval.max, [&](double t, double& u, double& v) {
                    // Takes the first piece whose interval holds t. The slack of 1e-9 admits a
                    // parameter that rounding has put just outside an end; where two pieces meet,
                    // the earlier one is used.
                    for (std::uint32_t k = 0; k < uv.GetSize(); ++k)
                        if (uv[k]->GetInterval().Contains(t, 1e-9)) {
                            // A UV curve is evaluated into a 3D vector too, with u in x and v in
                            // y.
                            IwVector3d q{};
                            uv[k]->EvaluatePoint(t, q);
                            u = q.x;
                            v = q.y;
                            return true;
                        }
                    return false;
                });
        }
        // Released only after the check, whose callbacks still read these curves.
        for (std::uint32_t k = 0; k < uv.GetSize(); ++k) uv[k]->Destroy(1);
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
    state.counters["steps"] = steps;
}

double OcctGap(const Projection& c, const Handle(Geom2d_Curve)& uv) {
    return Gap([&](double t) { return V(c.theirs->Value(t)); },
               [&](double u, double v) { return V(c.shape->theirs->Value(u, v)); }, c.first, c.last,
               [&](double t, double& u, double& v) {
                   // Keeps rounding at the ends from asking for a value outside the curve. A curve
                   // that is too short is held at its end point and shows as a finite gap, unlike
                   // the infinite value a missing piece gives in DropOurs.
                   const double tt = std::clamp(t, uv->FirstParameter(), uv->LastParameter());
                   const gp_Pnt2d q = uv->Value(tt);
                   u = q.X();
                   v = q.Y();
                   return true;
               });
}

void DropGeomProjLib(benchmark::State& state, const char* which) {
    const Projection c = Make(which);
    double worst = 0;
    for (auto _ : state) {
        const Handle(Geom_Curve) piece = new Geom_TrimmedCurve(c.theirs, c.first, c.last);
        // This overload takes no tolerance, so kTolerance has no influence on the result here.
        // That matters when its time and deviation are set beside the others.
        const Handle(Geom2d_Curve) uv = GeomProjLib::Curve2d(piece, c.first, c.last, c.shape->theirs);
        if (uv.IsNull()) state.SkipWithError("GeomProjLib::Curve2d gave nothing");
        else if (worst == 0) worst = OcctGap(c, uv);
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

// Works in two stages that are timed together: a projected curve that can be evaluated point by
// point, then its approximation as a 2D B-spline.
void DropCompProjected(benchmark::State& state, const char* which) {
    const Projection c = Make(which);
    double worst = 0;
    for (auto _ : state) {
        const Handle(Adaptor3d_Surface) surface = new GeomAdaptor_Surface(c.shape->theirs);
        const Handle(Adaptor3d_Curve) curve = new GeomAdaptor_Curve(c.theirs, c.first, c.last);
        const Handle(ProjLib_CompProjectedCurve) projected =
            new ProjLib_CompProjectedCurve(surface, curve, kTolerance, kTolerance);
        // The tolerances hold in UV and not in space. An error of 1e-6 rad in u is 2e-6 in length
        // on the cylinder of radius 2. The last two arguments are the largest degree, then the
        // largest number of segments.
        Approx_Curve2d approx(projected, projected->FirstParameter(), projected->LastParameter(), kTolerance,
                              kTolerance, GeomAbs_C2, 8, 1000);
        if (!approx.IsDone() || !approx.HasResult()) state.SkipWithError("Approx_Curve2d gave nothing");
        else if (worst == 0) worst = OcctGap(c, approx.Curve());
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}

// The keys must match the comparisons in Make letter for letter. Their pointers are kept until the
// benchmarks run, which works because string literals live as long as the program.
const char* const kProjections[] = {"circle/cylinder", "ellipse/cylinder", "bspline/cylinder",
                                    "circle/torus",    "bspline/torus",    "bspline/bicubic"};

// A diagonal UV segment on the torus: θ 20° → 160°, φ 10° → 80°.
void FromUVOurs(benchmark::State& state) {
    IwSurface& s = *TorusShape().ours;
    IwLine* uv = nullptr;
    // The third and fourth arguments are start and direction, with t from 0 to 1: t = 0.5 gives
    // (90°, 45°) and t = 1 gives (160°, 80°).
    IwLine::CreateLine(&Kit(), 2, {20, 10, 0}, {140, 70, 0}, {0, 1}, uv);
    double worst = 0;
    for (auto _ : state) {
        IwCurve* curve = nullptr;
        double error = 0;
        if (s.CreateCurveFromUVCurve(&Kit(), s.GetUVDomain(), *uv, {0, 1}, kTolerance, &error, curve) != 1000)
            state.SkipWithError("CreateCurveFromUVCurve failed");
        if (worst == 0 && curve != nullptr)
            for (int i = 0; i <= 200; ++i) {
                const double t = i / 200.0;
                IwVector3d p{};
                curve->EvaluatePoint(t, p);
                // Repeats the segment's formula, so it must be changed together with the line
                // above. It also expects the 3D curve to keep the parameter of the UV curve.
                worst = std::max(worst, (p - TorusPoint(20 + 140 * t, 10 + 70 * t)).Length());
            }
        if (curve != nullptr) curve->Destroy(1);
    }
    // Only here, after the loop, since every pass reads the same UV line.
    uv->Destroy(1);
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
// The name replaces the function's own in the report, so that it lines up with the other BM_
// entries.
BENCHMARK(FromUVOurs)->Name("BM_CurveFromUVTorusAdapterOurs");

void FromUVOcct(benchmark::State& state) {
    // gp_Dir2d scales its vector to length 1, so the line's parameter is the distance travelled in
    // UV, in radians, and not 0 to 1 as on our side.
    const Handle(Geom2d_Curve) uv =
        new Geom2d_Line(gp_Pnt2d(20 * kDegree, 10 * kDegree), gp_Dir2d(140 * kDegree, 70 * kDegree));
    // About 2.732, the parameter at which the unit-speed line reaches (160°, 80°). Sampling
    // therefore uses t * length for the curve and plain t for the reference.
    const double length = std::hypot(140 * kDegree, 70 * kDegree);
    double worst = 0;
    for (auto _ : state) {
        const Handle(Adaptor2d_Curve2d) line = new Geom2dAdaptor_Curve(uv, 0, length);
        const Handle(Adaptor3d_Surface) torus = new GeomAdaptor_Surface(NativeTorus());
        const Handle(Adaptor3d_CurveOnSurface) on = new Adaptor3d_CurveOnSurface(line, torus);
        Handle(Geom_Curve) curve;
        double maxDeviation = 0, averageDeviation = 0;
        // The two deviations it returns are not reported; the counter comes from the samples
        // against the exact torus, as on our side. The continuity asked for is C1, while the other
        // approximations here ask for C2.
        GeomLib::BuildCurve3d(kTolerance, *on, 0, length, curve, maxDeviation, averageDeviation, GeomAbs_C1);
        if (curve.IsNull()) state.SkipWithError("BuildCurve3d gave nothing");
        else if (worst == 0)
            for (int i = 0; i <= 200; ++i) {
                const double t = i / 200.0;
                worst = std::max(worst, Distance(curve->Value(t * length), TorusPoint(20 + 140 * t, 10 + 70 * t)));
            }
    }
    state.counters["ops/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["deviation"] = worst;
}
BENCHMARK(FromUVOcct)->Name("BM_CurveFromUVTorusOcct");

// The initialiser runs before main and registers 6 × 3 = 18 benchmarks; the stored 0 has no use of
// its own. No geometry is built here, as Make runs only when a benchmark does. The three methods
// for one curve stand together in the report.
const int kRegistered = [] {
    for (const char* which : kProjections) {
        benchmark::RegisterBenchmark((std::string("BM_DropCurveOurs/") + which).c_str(), DropOurs, which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_DropCurveGeomProjLib/") + which).c_str(), DropGeomProjLib,
                                     which)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((std::string("BM_DropCurveCompProjected/") + which).c_str(), DropCompProjected,
                                     which)
            ->Unit(benchmark::kMillisecond);
    }
    return 0;
}();

}  // namespace

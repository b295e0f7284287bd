// What the adapters cost: the point and the first derivative through
// IwRkgCurve (circle, cubic B-spline of 100 poles) and the point and the
// first partials through IwRkgSurface (cylinder, torus, bicubic B-spline) against the same RKGEOM
// surface asked directly, and against OpenCASCADE's GeomAdaptor_Surface over
// the equivalent Geom_CylindricalSurface, Geom_ToroidalSurface and
// Geom_BSplineSurface (GeomAdaptor_Curve over Geom_Circle and
// Geom_BSplineCurve for the curves), at the same 4096 parameters per iteration (degrees
// for RKGEOM's angles, their radians for OpenCASCADE). Then conversions per
// second of a bicubic 20 × 20 B-spline surface, exact and as an adapter.
// Each family's rows are named kind/adapter, kind/direct and kind/occt; the
// overhead ratio is adapter time over direct time. The "allocations"
// counter gives operator new calls per evaluation in the timed loops (none
// is the aim once the caller's array has its capacity). Every case checks once
// that the three sides agree and says so when they do not.

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>

#include "IwBicubicTwins.h"
#include "support/CountingNew.h"

#include <GeomAdaptor_Curve.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Circle.hxx>
#include <Geom_BSplineSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Ax2.hxx>
#include <gp_Ax3.hxx>

#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/rk/IwRkgCurve.h"
#include "iw/rk/IwRkgSurface.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
// Radians per degree: RKGEOM's 90 becomes OpenCASCADE's pi / 2.
constexpr double kDegree = kPi / 180.0;
// Evaluations in one benchmark iteration. The allocation and item counters multiply by it, so the
// parameter lists have to be filled to exactly this length.
constexpr std::size_t kParameters = 4096;
constexpr int kNetPoles = 20;
constexpr int kCurvePoles = 100;

// The session's kit context for the whole program.
struct KitSession {
    KitSession() : context(new IwRkContext(0, 0, 0, 0)) { IwRkSetKitContext(context); }
    ~KitSession() {
        // The registration is cleared before the delete, so the kit is not left with a pointer to
        // a deleted context.
        IwRkSetKitContext(nullptr);
        delete context;
    }
    IwRkContext* context;
};
// The context is created and registered on the first call; later calls return the same session.
// Code that makes kit objects calls this first.
KitSession& Session() {
    static KitSession session;
    return session;
}

// Builds a clamped bicubic surface on a poles × poles net, with j running fastest in the pole
// list. Both directions use the same knots 0, 1, ..., poles - 3, with multiplicity 4 at the ends
// and 1 between. For 20 poles that is 18 distinct knots whose multiplicities sum to 4 + 16 + 4 =
// 24, which is 20 poles + degree 3 + 1. The parameter range is therefore [0, 17] each way, and Get
// relies on it.
RkgCountedPtr<RkgSurface> RkgNet(int poles) {
    RkgArray<Point3> points;
    for (int i = 0; i < poles; ++i)
        for (int j = 0; j < poles; ++j) points.Append(Point3(i, j, std::sin(0.7 * i) * std::cos(0.4 * j)));
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    for (int k = 0; k <= poles - 3; ++k) {
        knots.Append(k);
        mults.Append(k == 0 || k == poles - 3 ? 4u : 1u);
    }
    RkgCountedPtr<RkgSurface> s;
    MakeBSplineSurface(points, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, s);
    return s;
}

// This net has to describe the same surface as RkgNet, since Get compares points of the two. The
// 0.4 is the factor RkgNet uses in cos(0.4 * j), so a change there must be made here too.
Handle(Geom_BSplineSurface) OcctNet(int poles) { return iwbench::OcctBicubicNet(poles, 0.4); }

// --- curves ------------------------------------------------------------------------

struct CurveCase {
    ~CurveCase() {
        // A case that no benchmark asked for still has a null adapter, so there is nothing to
        // destroy.
        if (adapter != nullptr) adapter->Destroy(1);
    }
    RkgCountedPtr<RkgCurve> rkg;
    // Released through Destroy, not delete. A non-null value also tells GetCurve that the case is
    // already built.
    IwCurve* adapter = nullptr;
    Handle(Geom_Curve) occt;
    std::vector<double> t;
    // Parallel to t: occtT[i] names the same curve point as t[i], in radians for the circle and
    // unchanged for the B-spline.
    std::vector<double> occtT;
};

// The values serve both as benchmark arguments and as indexes into the array in GetCurve, so a new
// kind needs a larger array there and an entry in CurveKinds.
enum CurveKind { kCircle, kBSplineCurve };

// Builds the case for a kind on first use and keeps it for the rest of the run. The adapter,
// direct and OpenCASCADE rows thus measure the same curve at the same parameters, and the
// comparison of the three sides runs once per kind.
CurveCase& GetCurve(CurveKind kind) {
    static CurveCase cases[2];
    CurveCase& c = cases[kind];
    if (c.adapter != nullptr) return c;
    Session();
    // These are the circle's values: a full turn in degrees, converted to radians. The B-spline
    // branch replaces the upper bound and the factor.
    double lo = 0, hi = 360, toOcct = kDegree;
    if (kind == kCircle) {
        MakeCircle(RkgAxis2Placement(), 2.0, c.rkg);
        c.occt = new Geom_Circle(gp_Ax2(), 2.0);
    } else {
        RkgArray<Point3> points;
        TColgp_Array1OfPnt poles(1, kCurvePoles);
        for (int i = 0; i < kCurvePoles; ++i) {
            const Point3 p(i, std::sin(0.3 * i), std::cos(0.2 * i));
            points.Append(p);
            poles.SetValue(i + 1, gp_Pnt(p.x, p.y, p.z));
        }
        // A clamped cubic has two fewer distinct knots than poles: 100 poles give 98, and the
        // multiplicities sum to 4 + 96 + 4 = 104, which is 100 + 3 + 1.
        const int distinct = kCurvePoles - 2;
        RkgArray<double> knots;
        RkgArray<std::uint32_t> mults;
        TColStd_Array1OfReal occtKnots(1, distinct);
        TColStd_Array1OfInteger occtMults(1, distinct);
        for (int k = 0; k < distinct; ++k) {
            const std::uint32_t m = k == 0 || k == distinct - 1 ? 4u : 1u;
            knots.Append(k);
            mults.Append(m);
            // OpenCASCADE's arrays are declared from 1 here, so knot k goes into slot k + 1 while
            // its value stays k.
            occtKnots.SetValue(k + 1, k);
            occtMults.SetValue(k + 1, static_cast<int>(m));
        }
        MakeBSplineCurve(points, nullptr, knots, mults, 3, 3, 0, c.rkg);
        c.occt = new Geom_BSplineCurve(poles, occtKnots, occtMults, 3);
        // The last knot value, 97 for 98 distinct knots. Both libraries get the same knots, so the
        // parameters need no conversion.
        hi = distinct - 1;
        toOcct = 1.0;
    }
    IwRkgCurve::Create(Session().context, c.rkg, c.adapter);
    // The seed is fixed and differs by kind, so a given build draws the same parameters on every
    // run and results can be compared between runs.
    std::mt19937 random(11 + kind);
    std::uniform_real_distribution<double> s(lo, hi);
    for (std::size_t i = 0; i < kParameters; ++i) {
        c.t.push_back(s(random));
        c.occtT.push_back(c.t.back() * toOcct);
    }
    double worst = 0.0;
    GeomAdaptor_Curve adaptor(c.occt);
    // Checks a sample of the parameters: a step of 97 through 4096 visits indexes 0, 97, ...,
    // 4074, which is 43 points.
    for (std::size_t i = 0; i < kParameters; i += 97) {
        Point3 direct;
        c.rkg.GetPointer()->EvaluatePoint(c.t[i], nullptr, 1, direct);
        IwVector3d ours{};
        c.adapter->EvaluatePoint(c.t[i], ours);
        const gp_Pnt peer = adaptor.Value(c.occtT[i]);
        // The gap is the sum of the absolute coordinate differences, not the distance. The direct
        // RKGEOM point is the reference for both the adapter and OpenCASCADE, and worst keeps the
        // largest gap of either.
        worst = std::fmax(worst, std::fabs(direct.x - ours.x) + std::fabs(direct.y - ours.y) + std::fabs(direct.z - ours.z));
        worst = std::fmax(worst, std::fabs(direct.x - peer.X()) + std::fabs(direct.y - peer.Y()) + std::fabs(direct.z - peer.Z()));
    }
    // A mismatch is only reported on stderr; the case is still returned and its benchmarks run.
    if (worst > 1e-9) std::fprintf(stderr, "curve case %d: the sides differ by %g\n", kind, worst);
    return c;
}

void CurvePointAdapter(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    IwVector3d p{};
    // Read after GetCurve has built the case, so the allocations of the setup are not charged to
    // the evaluations.
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.t) {
            c.adapter->EvaluatePoint(t, p);
            benchmark::DoNotOptimize(p);
        }
    // Operator new calls divided by evaluations: one allocation in every call shows as 1, and a
    // single one in a run of 1000 iterations as 1 / 4,096,000.
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

// The baseline for the adapter's overhead: the same parameters go straight to the RKGEOM curve
// that the adapter was created from.
void CurvePointDirect(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    Point3 p;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.t) {
            c.rkg.GetPointer()->EvaluatePoint(t, nullptr, 1, p);
            benchmark::DoNotOptimize(p);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void CurvePointOcct(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    // The adaptor is set up once, ahead of the allocation count and the timed loop, so the row
    // measures evaluation alone. It takes occtT, as the circle's angle is in radians on this side.
    GeomAdaptor_Curve adaptor(c.occt);
    gp_Pnt p;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.occtT) {
            adaptor.D0(t, p);
            benchmark::DoNotOptimize(p);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void CurveFirstAdapter(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    // Declared outside the loop so that one array serves all the calls. Any growth in the first
    // call is counted, but is spread over all the evaluations of the run.
    IwTA<IwVector3d> d;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.t) {
            c.adapter->Evaluate(t, 1, false, d);
            // Results are indexed by derivative order, so entry 1 is the first derivative.
            benchmark::DoNotOptimize(d[1]);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void CurveFirstDirect(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    // Room for orders 0 and 1, the point and the first derivative, which is what the requested
    // order 1 needs. A higher order would need a longer array.
    Point3 d[2];
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.t) {
            c.rkg.GetPointer()->Evaluate(t, 1, nullptr, 1, d);
            benchmark::DoNotOptimize(d[1]);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void CurveFirstOcct(benchmark::State& state) {
    const CurveCase& c = GetCurve(static_cast<CurveKind>(state.range(0)));
    GeomAdaptor_Curve adaptor(c.occt);
    gp_Pnt p;
    gp_Vec d;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (double t : c.occtT) {
            // D1 returns the point along with the derivative, so this row, like the other two,
            // covers both in one call.
            adaptor.D1(t, p, d);
            benchmark::DoNotOptimize(d);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

// Passed to Apply when a benchmark is registered. Each argument comes back as state.range(0) and
// is cast to CurveKind, so the rows end in kind:0 for the circle and kind:1 for the B-spline.
void CurveKinds(benchmark::internal::Benchmark* b) {
    b->ArgName("kind");
    for (int k : {kCircle, kBSplineCurve}) b->Arg(k);
}

// --- surfaces ----------------------------------------------------------------------

struct Case {
    ~Case() {
        if (adapter != nullptr) adapter->Destroy(1);
    }
    RkgCountedPtr<RkgSurface> rkg;
    // Null until Get has built the case, and the mark by which Get recognises a finished one.
    IwSurface* adapter = nullptr;
    Handle(Geom_Surface) occt;
    // RKGEOM's parameters and OpenCASCADE's for the same points.
    std::vector<Point2> uv;
    // Parallel to uv, with each coordinate multiplied by its own factor.
    std::vector<gp_Pnt2d> occtUv;
};

// Used as benchmark arguments and as indexes into the array of three in Get, so the enum, that
// array and the list in Kinds must be extended together.
enum Kind { kCylinder, kTorus, kBSpline };

// The surface counterpart of GetCurve: it builds a kind on first use, creates the adapter on the
// same RKGEOM surface that is asked directly, draws the shared parameters and compares the sides
// once.
Case& Get(Kind kind) {
    static Case cases[3];
    Case& c = cases[kind];
    if (c.adapter != nullptr) return c;
    Session();
    Box2 box;
    // One factor per direction, since u and v need not be in the same unit. The default treats
    // both as angles, which holds for the torus only; the other kinds override it.
    double toOcct[2] = {kDegree, kDegree};
    switch (kind) {
        case kCylinder:
            MakeCylinder(RkgAxis2Placement(), 2.0, c.rkg);
            c.occt = new Geom_CylindricalSurface(gp_Ax3(), 2.0);
            box = Box2(Point2(0, -5), Point2(360, 5));
            // On the cylinder v is a length along the axis, so only u is converted.
            toOcct[1] = 1.0;
            break;
        case kTorus:
            MakeTorus(RkgAxis2Placement(), 5.0, 1.0, c.rkg);
            c.occt = new Geom_ToroidalSurface(gp_Ax3(), 5.0, 1.0);
            box = Box2(Point2(0, 0), Point2(360, 360));
            break;
        case kBSpline:
            c.rkg = RkgNet(kNetPoles);
            c.occt = OcctNet(kNetPoles);
            // The knot range of the net, [0, 17] in both directions for 20 poles.
            box = Box2(Point2(0, 0), Point2(kNetPoles - 3, kNetPoles - 3));
            toOcct[0] = toOcct[1] = 1.0;
            break;
    }
    IwRkgSurface::Create(c.rkg, &c.adapter);
    std::mt19937 random(7 + kind);
    std::uniform_real_distribution<double> s(0.0, 1.0);
    for (std::size_t i = 0; i < kParameters; ++i) {
        // Draws from [0, 1) are stretched over the box. On the cylinder, draws of 0.25 for both
        // coordinates give u = 90 and v = -2.5, and the OpenCASCADE pair is then (pi / 2, -2.5).
        const Point2 p(box.min.x + s(random) * (box.max.x - box.min.x), box.min.y + s(random) * (box.max.y - box.min.y));
        c.uv.push_back(p);
        c.occtUv.emplace_back(p.x * toOcct[0], p.y * toOcct[1]);
    }
    // The three sides answer the same points.
    double worst = 0.0;
    GeomAdaptor_Surface adaptor(c.occt);
    // The same sampling as for the curves: 43 of the 4096 points, with the direct RKGEOM point as
    // the reference.
    for (std::size_t i = 0; i < kParameters; i += 97) {
        Point3 direct;
        c.rkg.GetPointer()->EvaluatePoint(c.uv[i], direct);
        IwVector3d ours{};
        c.adapter->EvaluatePoint({c.uv[i].x, c.uv[i].y}, ours);
        const gp_Pnt peer = adaptor.Value(c.occtUv[i].X(), c.occtUv[i].Y());
        worst = std::fmax(worst, std::fabs(direct.x - ours.x) + std::fabs(direct.y - ours.y) + std::fabs(direct.z - ours.z));
        worst = std::fmax(worst, std::fabs(direct.x - peer.X()) + std::fabs(direct.y - peer.Y()) + std::fabs(direct.z - peer.Z()));
    }
    if (worst > 1e-9) std::fprintf(stderr, "case %d: the sides differ by %g\n", kind, worst);
    return c;
}

void PointAdapter(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    IwVector3d p{};
    // The case is complete by now, so the count covers the evaluation loop and not the
    // construction of surfaces and parameter lists.
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const Point2& uv : c.uv) {
            c.adapter->EvaluatePoint({uv.x, uv.y}, p);
            benchmark::DoNotOptimize(p);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

// Asks the RKGEOM surface without the adapter. Dividing PointAdapter's time by this one's gives
// the overhead, which is meaningful because both walk the same uv list.
void PointDirect(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    Point3 p;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const Point2& uv : c.uv) {
            c.rkg.GetPointer()->EvaluatePoint(uv, p);
            benchmark::DoNotOptimize(p);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void PointOcct(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    // Made once before the loop, so its setup enters neither the time nor the allocation count.
    GeomAdaptor_Surface adaptor(c.occt);
    gp_Pnt p;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const gp_Pnt2d& uv : c.occtUv) {
            adaptor.D0(uv.X(), uv.Y(), p);
            benchmark::DoNotOptimize(p);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void FirstAdapter(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    // Kept across all the calls, as in CurveFirstAdapter, so storage gained in one evaluation can
    // serve the next.
    IwTA<IwVector3d> d;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const Point2& uv : c.uv) {
            c.adapter->Evaluate({uv.x, uv.y}, 1, 1, false, false, d);
            benchmark::DoNotOptimize(d[1]);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void FirstDirect(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    Point3 grid[4];
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const Point2& uv : c.uv) {
            c.rkg.GetPointer()->Evaluate(uv, 1, nullptr, 0, grid);
            benchmark::DoNotOptimize(grid[1]);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

void FirstOcct(benchmark::State& state) {
    const Case& c = Get(static_cast<Kind>(state.range(0)));
    GeomAdaptor_Surface adaptor(c.occt);
    gp_Pnt p;
    gp_Vec du, dv;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state)
        for (const gp_Pnt2d& uv : c.occtUv) {
            // One D1 call yields the point and both first partials, though only du is handed to
            // DoNotOptimize.
            adaptor.D1(uv.X(), uv.Y(), p, du, dv);
            benchmark::DoNotOptimize(du);
        }
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(state.iterations() * kParameters);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kParameters));
}

// Conversions of the 20 × 20 net, the kit surface destroyed each time.
void Convert(benchmark::State& state) {
    // This benchmark does not go through Get, so it has to make sure itself that the kit context
    // is registered.
    Session();
    const RkgCountedPtr<RkgSurface> net = RkgNet(kNetPoles);
    // The argument selects the conversion: 1 for exact, 0 for the adapter. The same flag is passed
    // for both boolean parameters of the call.
    const bool exact = state.range(0) != 0;
    for (auto _ : state) {
        IwSurface* kit = nullptr;
        // Zero means success; any other result marks the row as failed.
        if (ConvertRkgSurfaceToKit(net, exact, exact, &kit) != 0) state.SkipWithError("conversion failed");
        benchmark::DoNotOptimize(kit);
        // The destruction lies within the timed loop, so the reported rate is for making and
        // destroying a surface, not for the conversion alone.
        if (kit != nullptr) kit->Destroy(1);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

// The surface version of CurveKinds: kind:0 is the cylinder, kind:1 the torus and kind:2 the
// B-spline.
void Kinds(benchmark::internal::Benchmark* b) {
    b->ArgName("kind");
    for (int k : {kCylinder, kTorus, kBSpline}) b->Arg(k);
}

}  // namespace

// The registrations for one measurement stand in the order adapter, direct, OpenCASCADE, with the
// same arguments, so the rows to compare carry the same kind number.
BENCHMARK(CurvePointAdapter)->Apply(CurveKinds);
BENCHMARK(CurvePointDirect)->Apply(CurveKinds);
BENCHMARK(CurvePointOcct)->Apply(CurveKinds);
BENCHMARK(CurveFirstAdapter)->Apply(CurveKinds);
BENCHMARK(CurveFirstDirect)->Apply(CurveKinds);
BENCHMARK(CurveFirstOcct)->Apply(CurveKinds);
BENCHMARK(PointAdapter)->Apply(Kinds);
BENCHMARK(PointDirect)->Apply(Kinds);
BENCHMARK(PointOcct)->Apply(Kinds);
BENCHMARK(FirstAdapter)->Apply(Kinds);
BENCHMARK(FirstDirect)->Apply(Kinds);
BENCHMARK(FirstOcct)->Apply(Kinds);
// Gives two rows, exact:1 and then exact:0, over equal nets.
BENCHMARK(Convert)->ArgName("exact")->Arg(1)->Arg(0);

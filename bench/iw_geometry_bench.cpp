// Evaluation speed of the NURBS toolkit's B-splines against OpenCASCADE's on
// the same data: a cubic IwBSplineCurve of 100 poles beside
// Geom_BSplineCurve and a bicubic 20 × 20 IwBSplineSurface beside
// Geom_BSplineSurface, point, D1 and D2 at the same 10^4 random parameters
// per iteration. The bridge row times IwCurveAdaptor3d::D1, as OpenCASCADE's
// algorithms call it (through Adaptor3d_Curve), against GeomAdaptor_Curve::D1
// on the same B-spline; its "direct" row is our own evaluation without the
// adaptor, so bridge / direct is the adaptor's own cost; a second bridge row
// makes the adaptor for a single D1, as a solver making one per query does. The point-solve row
// runs IwSurface::GlobalPointSolve of kind 3 on 10^4 points within 0.1 of the
// surface beside GeomAPI_ProjectPointOnSurf initialised once on it. After the runs a
// table gives each pair's rates and the ratio ours / peer (above 1: ours is
// faster). The "allocations" counter reports operator new calls per
// evaluation in the timed loops. Each case checks once that both sides
// answer the same values; a mismatch is reported, never fatal.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#include <Adaptor3d_Curve.hxx>
#include <GeomAPI_ProjectPointOnSurf.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwBridgeProbe.h"
#include "iw/geometry/IwSurface.h"

namespace {

// Builds one curve and one surface in two libraries from the same numbers, checks that both sides
// agree and times them. Curve(), Surface() and NearPoints() make their data on first call and hand
// out the same objects afterwards, so the rows of a pair work on identical input. A benchmark body
// is told its side by a number, fetches its data and does any checks ahead of the allocation
// snapshot and the timed loop. RegisterAll gives the bodies names, and RatioReporter finds the
// pairs by those names alone, so the name endings matter.
constexpr int kCurvePoles = 100;
constexpr int kSurfacePoles = 20;
// The agreement checks read the first 200 parameters without testing the size, so this must not
// drop below 200.
constexpr std::size_t kParameters = 10000;

// Uniform clamped knots: distinct values 0..spans with end multiplicities 4.
void UniformKnots(int poles, IwTA<double>& knots, IwTA<std::uint32_t>& mults) {
    // For a cubic the multiplicities must add up to poles + 4. With 100 poles there are 97 spans
    // and 98 distinct knots, and 4 + 96 · 1 + 4 = 104.
    const int spans = poles - 3;
    for (int i = 0; i <= spans; ++i) {
        knots.Add(static_cast<double>(i));
        mults.Add(i == 0 || i == spans ? 4U : 1U);
    }
}

// The parameters are drawn once and stored, so that both sides visit the same values in the same
// order.
struct CurveCase {
    IwBSplineCurve* ours = nullptr;
    Handle(Geom_BSplineCurve) theirs;
    std::vector<double> ts;
};

struct SurfaceCase {
    IwBSplineSurface* ours = nullptr;
    Handle(Geom_BSplineSurface) theirs;
    std::vector<IwVector2d> uvs;
};

const CurveCase& Curve() {
    // The lambda runs once, at the first call, and later calls return the same object. The bodies
    // call this before their timed loop, so the construction is not measured.
    static const CurveCase c = [] {
        CurveCase made;
        IwBSplineCurveDefinition d;
        d.degree = 3;
        UniformKnots(kCurvePoles, d.knots, d.multiplicities);
        for (int i = 0; i < kCurvePoles; ++i)
            d.poles.Add({i * 0.5, std::sin(i * 0.37) * 4.0, std::cos(i * 0.23) * 2.0 + 0.01 * i});
        // Any status but 1000 counts as a refusal here.
        if (IwBSplineCurve::CreateFromKnots(nullptr, 3, d, made.ours) != 1000) std::fprintf(stderr, "curve refused\n");
        // OpenCASCADE's arrays start at 1, hence the i + 1 below. The poles are copied from d
        // instead of being computed again, which gives both curves the same doubles to the last
        // bit.
        TColgp_Array1OfPnt poles(1, kCurvePoles);
        for (int i = 0; i < kCurvePoles; ++i) poles(i + 1) = gp_Pnt(d.poles[i].x, d.poles[i].y, d.poles[i].z);
        const int k = static_cast<int>(d.knots.GetSize());
        TColStd_Array1OfReal knots(1, k);
        TColStd_Array1OfInteger mults(1, k);
        for (int i = 0; i < k; ++i) {
            knots(i + 1) = d.knots[i];
            mults(i + 1) = static_cast<int>(d.multiplicities[i]);
        }
        made.theirs = new Geom_BSplineCurve(poles, knots, mults, 3);
        // The fixed seed repeats the sequence on each run. The mapping done by
        // uniform_real_distribution is left to the standard library, so another one may give other
        // parameters.
        std::mt19937_64 random(7);
        // The upper bound, 97 for 100 poles, is the last knot; the interval is half open, so the
        // draws stay inside the curve's domain.
        std::uniform_real_distribution<double> t(0.0, kCurvePoles - 3.0);
        for (std::size_t i = 0; i < kParameters; ++i) made.ts.push_back(t(random));
        return made;
    }();
    return c;
}

const SurfaceCase& Surface() {
    static const SurfaceCase c = [] {
        SurfaceCase made;
        IwBSplineSurfaceDefinition d;
        d.degreeU = d.degreeV = 3;
        UniformKnots(kSurfacePoles, d.knotsU, d.multiplicitiesU);
        UniformKnots(kSurfacePoles, d.knotsV, d.multiplicitiesV);
        TColgp_Array2OfPnt poles(1, kSurfacePoles, 1, kSurfacePoles);
        // The u index is the outer one, so the flat list runs fastest in v: pole (i, j) sits at i
        // · 20 + j, for example (2, 3) at 43. Swapping the loops would transpose our surface
        // against the peer's.
        for (int i = 0; i < kSurfacePoles; ++i)
            for (int j = 0; j < kSurfacePoles; ++j) {
                const IwVector3d p{i * 1.0, j * 1.0, std::sin(i * 0.5) * std::cos(j * 0.4) * 3.0};
                d.poles.Add(p);
                poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
            }
        if (IwBSplineSurface::CreateFromKnots(nullptr, d, made.ours) != 1000) std::fprintf(stderr, "surface refused\n");
        // Both directions have the same pole count and degree, so U's knots and multiplicities
        // serve for V as well. A different count or degree in V would need arrays of its own.
        const int k = static_cast<int>(d.knotsU.GetSize());
        TColStd_Array1OfReal knots(1, k);
        TColStd_Array1OfInteger mults(1, k);
        for (int i = 0; i < k; ++i) {
            knots(i + 1) = d.knotsU[i];
            mults(i + 1) = static_cast<int>(d.multiplicitiesU[i]);
        }
        made.theirs = new Geom_BSplineSurface(poles, knots, knots, mults, mults, 3, 3);
        std::mt19937_64 random(11);
        std::uniform_real_distribution<double> t(0.0, kSurfacePoles - 3.0);
        // Within braces the two draws are evaluated from left to right, so u is always drawn
        // before v.
        for (std::size_t i = 0; i < kParameters; ++i) made.uvs.push_back({t(random), t(random)});
        return made;
    }();
    return c;
}

// kDirect has a branch of its own in BridgeD1 only; the other bodies take any side but kOurs as
// the peer.
enum Side { kOurs = 0, kOcct = 1, kDirect = 2 };

double Largest(double worst, const IwVector3d& a, const gp_XYZ& b) {
    // The error is relative to the peer's vector where that is longer than 1 and absolute where it
    // is shorter, so derivatives near zero do not inflate it. A distance of 1e-9 at a modulus of
    // 50 counts as 2e-11.
    const double d = std::sqrt((a.x - b.X()) * (a.x - b.X()) + (a.y - b.Y()) * (a.y - b.Y()) +
                               (a.z - b.Z()) * (a.z - b.Z()));
    return std::max(worst, d / std::max(1.0, b.Modulus()));
}

// Once per order: both sides give the same point and derivatives.
void CheckCurve(int order) {
    // The library enters a benchmark body several times while it looks for an iteration count; the
    // flag limits the check, and its message, to the first entry for each order.
    static bool checked[3] = {false, false, false};
    if (checked[order]) return;
    checked[order] = true;
    const CurveCase& c = Curve();
    double worst = 0.0;
    for (std::size_t i = 0; i < 200; ++i) {
        IwTA<IwVector3d> v;
        // Entry k of v is the k-th derivative, with the point itself at 0.
        c.ours->EvaluateExtended(c.ts[i], static_cast<std::uint32_t>(order), false, 5e-9, 0, v);
        gp_Pnt p;
        gp_Vec d1, d2;
        // The peer is asked for everything up to D2 whatever the order; the loop below compares
        // just the first order + 1 vectors.
        c.theirs->D2(c.ts[i], p, d1, d2);
        const gp_XYZ theirs[] = {p.XYZ(), d1.XYZ(), d2.XYZ()};
        for (int k = 0; k <= order; ++k) worst = Largest(worst, v[static_cast<std::uint32_t>(k)], theirs[k]);
    }
    if (worst > 1e-10) std::fprintf(stderr, "curve order %d: sides differ by %g\n", order, worst);
}

void CheckSurface(int order) {
    static bool checked[3] = {false, false, false};
    if (checked[order]) return;
    checked[order] = true;
    const SurfaceCase& c = Surface();
    double worst = 0.0;
    const std::uint32_t o = static_cast<std::uint32_t>(order);
    for (std::size_t i = 0; i < 200; ++i) {
        // The result is a flat grid of order + 1 entries per row: the derivative taken a times in
        // u and b times in v stands at a · (o + 1) + b.
        IwTA<IwVector3d> g;
        c.ours->EvaluateExtended(c.uvs[i], o, o, false, false, 0, 5e-9, 0, g);
        gp_Pnt p;
        gp_Vec du, dv, duu, dvv, duv;
        c.theirs->D2(c.uvs[i].x, c.uvs[i].y, p, du, dv, duu, dvv, duv);
        worst = Largest(worst, g[0], p.XYZ());
        if (order >= 1) {
            // Here the row length matters: du is at index 2 for order 1 and at index 3 for order
            // 2, while dv is at 1 in both.
            worst = Largest(worst, g[1 * (o + 1)], du.XYZ());
            worst = Largest(worst, g[1], dv.XYZ());
        }
        if (order >= 2) {
            // The row length is written as 3 because this branch runs for order 2 alone: duu is at
            // 6, dvv at 2 and the mixed derivative at 4.
            worst = Largest(worst, g[2 * 3], duu.XYZ());
            worst = Largest(worst, g[2], dvv.XYZ());
            worst = Largest(worst, g[1 * 3 + 1], duv.XYZ());
        }
    }
    if (worst > 1e-10) std::fprintf(stderr, "surface order %d: sides differ by %g\n", order, worst);
}

void CurveEvaluation(benchmark::State& state, int order, int side) {
    const CurveCase& c = Curve();
    CheckCurve(order);
    // Taken after the data and the check, so that their allocations are not charged to the timed
    // loop.
    const long before = palvex::bench::AllocationCount();
    // Declared outside the loop, so that making the array is not part of each evaluation.
    IwTA<IwVector3d> values;
    gp_Pnt p;
    gp_Vec d1, d2;
    for (auto _ : state) {
        double sum = 0.0;
        for (double t : c.ts) {
            if (side == kOurs) {
                // The plain point goes through its own call, which writes into a single vector
                // instead of an array.
                if (order == 0) {
                    IwVector3d point{};
                    c.ours->EvaluatePointExtended(t, 5e-9, 0, point);
                    sum += point.x;
                } else {
                    c.ours->EvaluateExtended(t, static_cast<std::uint32_t>(order), false, 5e-9, 0, values);
                    // The highest derivative is the one summed, here and in the peer's branch, so
                    // both sides do the same addition per parameter.
                    sum += values[static_cast<std::uint32_t>(order)].x;
                }
            } else {
                order == 0 ? c.theirs->D0(t, p) : order == 1 ? c.theirs->D1(t, p, d1) : c.theirs->D2(t, p, d1, d2);
                sum += order == 0 ? p.X() : order == 1 ? d1.X() : d2.X();
            }
        }
        // Without a visible use of the sum the compiler could drop the evaluations.
        benchmark::DoNotOptimize(sum);
    }
    const auto evaluations = state.iterations() * static_cast<std::int64_t>(c.ts.size());
    // This call makes the library report items_per_second, the counter that RatioReporter reads
    // for the table.
    state.SetItemsProcessed(evaluations);
    // Allocations per evaluation: 50 iterations over 10^4 parameters are 500000 evaluations, so as
    // many allocations give 1.0. The lower bound of 1 keeps the division defined when nothing ran.
    state.counters["allocations"] =
        static_cast<double>(palvex::bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(evaluations, 1));
}

void SurfaceEvaluation(benchmark::State& state, int order, int side) {
    const SurfaceCase& c = Surface();
    CheckSurface(order);
    const long before = palvex::bench::AllocationCount();
    IwTA<IwVector3d> values;
    gp_Pnt p;
    gp_Vec du, dv, duu, dvv, duv;
    const std::uint32_t o = static_cast<std::uint32_t>(order);
    for (auto _ : state) {
        double sum = 0.0;
        for (const IwVector2d& uv : c.uvs) {
            if (side == kOurs) {
                if (order == 0) {
                    IwVector3d point{};
                    c.ours->EvaluatePointExtended(uv, 5e-9, 0, point);
                    sum += point.z;
                } else {
                    c.ours->EvaluateExtended(uv, o, o, false, false, 0, 5e-9, 0, values);
                    // Index o lies in the first row of the grid, so this is the pure v derivative
                    // of that order, the same quantity as dv and dvv in the peer's branch.
                    sum += values[o].z;
                }
            } else {
                if (order == 0) {
                    c.theirs->D0(uv.x, uv.y, p);
                    sum += p.Z();
                } else if (order == 1) {
                    c.theirs->D1(uv.x, uv.y, p, du, dv);
                    sum += dv.Z();
                } else {
                    c.theirs->D2(uv.x, uv.y, p, du, dv, duu, dvv, duv);
                    sum += dvv.Z();
                }
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    const auto evaluations = state.iterations() * static_cast<std::int64_t>(c.uvs.size());
    state.SetItemsProcessed(evaluations);
    state.counters["allocations"] =
        static_cast<double>(palvex::bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(evaluations, 1));
}

// D1 through the bridge (the adaptor is made once per batch of 10^4 inside
// the probe), through OpenCASCADE's own adaptor, or our evaluation direct.
void BridgeD1(benchmark::State& state, int side) {
    const CurveCase& c = Curve();
    // Point and derivative alternate: parameter i has its point at 2i and its first derivative at
    // 2i + 1.
    std::vector<IwVector3d> out(2 * c.ts.size(), IwVector3d{0, 0, 0});
    const GeomAdaptor_Curve geomAdaptor(c.theirs);
    // The peer is called through the base class, as code that takes any Adaptor3d_Curve calls it.
    const Adaptor3d_Curve& base = geomAdaptor;
    {
        // This check compares the bridge with OpenCASCADE's adaptor whichever side is about to be
        // timed. It has no flag, so it repeats at each entry of the body, outside the timed part.
        palvex::detail::IwBridgeType type{};
        if (palvex::detail::ProbeCurveBridge(*c.ours, palvex::detail::IwCurveBridgeKind::Adaptor3d, c.ts.data(), 200,
                                             1, out.data(), type) != 1000)
            std::fprintf(stderr, "bridge refused the curve\n");
        double worst = 0.0;
        for (std::size_t i = 0; i < 200; ++i) {
            gp_Pnt p;
            gp_Vec d1;
            base.D1(c.ts[i], p, d1);
            worst = Largest(Largest(worst, out[2 * i], p.XYZ()), out[2 * i + 1], d1.XYZ());
        }
        if (worst > 1e-10) std::fprintf(stderr, "bridge D1: sides differ by %g\n", worst);
    }
    const long before = palvex::bench::AllocationCount();
    IwTA<IwVector3d> values;
    gp_Pnt p;
    gp_Vec d1;
    for (auto _ : state) {
        if (side == kOurs) {
            palvex::detail::IwBridgeType type{};
            // The whole batch goes through one call, which spreads the cost of making the adaptor
            // over all its parameters.
            palvex::detail::ProbeCurveBridge(*c.ours, palvex::detail::IwCurveBridgeKind::Adaptor3d, c.ts.data(),
                                             c.ts.size(), 1, out.data(), type);
        } else {
            for (std::size_t i = 0; i < c.ts.size(); ++i) {
                if (side == kOcct) {
                    base.D1(c.ts[i], p, d1);
                    // The peer and the direct row store into the same buffer as the bridge, so
                    // that the three rows differ in the evaluation and not in what they write.
                    out[2 * i] = {p.X(), p.Y(), p.Z()};
                    out[2 * i + 1] = {d1.X(), d1.Y(), d1.Z()};
                } else {
                    c.ours->EvaluateExtended(c.ts[i], 1, false, 5e-9, 0, values);
                    out[2 * i] = values[0];
                    out[2 * i + 1] = values[1];
                }
            }
        }
        // The first call lets the buffer's address escape and the second treats memory as read, so
        // the stores above cannot be removed.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const auto evaluations = state.iterations() * static_cast<std::int64_t>(c.ts.size());
    state.SetItemsProcessed(evaluations);
    state.counters["allocations"] =
        static_cast<double>(palvex::bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(evaluations, 1));
}

// An adaptor made for a single D1, as a solver making one per query pays
// it: ours (the native handover included) against GeomAdaptor_Curve's.
void BridgeConstruction(benchmark::State& state, int side) {
    const CurveCase& c = Curve();
    IwVector3d out[2];
    std::size_t i = 0;
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        // The index wraps round, so any number of iterations walks the stored parameters in a
        // cycle.
        const double t = c.ts[i++ % c.ts.size()];
        if (side == kOurs) {
            palvex::detail::IwBridgeType type{};
            palvex::detail::ProbeCurveBridge(*c.ours, palvex::detail::IwCurveBridgeKind::Adaptor3d, &t, 1, 1, out,
                                             type);
        } else {
            // Made inside the loop on purpose: its construction is part of what this row measures.
            const GeomAdaptor_Curve adaptor(c.theirs);
            gp_Pnt p;
            gp_Vec d1;
            adaptor.D1(t, p, d1);
            out[0] = {p.X(), p.Y(), p.Z()};
            out[1] = {d1.X(), d1.Y(), d1.Z()};
        }
        benchmark::DoNotOptimize(out);
    }
    // One iteration is one adaptor and one D1, so the iteration count is already the item count.
    state.SetItemsProcessed(state.iterations());
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - before) /
                                    static_cast<double>(std::max<std::int64_t>(state.iterations(), 1));
}

// Points within 0.1 of the surface: S(u, v) + d · N(u, v), |d| ≤ 0.1.
const std::vector<IwVector3d>& NearPoints() {
    static const std::vector<IwVector3d> points = [] {
        const SurfaceCase& c = Surface();
        std::vector<IwVector3d> made;
        std::mt19937_64 random(13);
        std::uniform_real_distribution<double> d(-0.1, 0.1);
        for (const IwVector2d& uv : c.uvs) {
            IwVector3d p{}, n{};
            // A parameter without a point or a normal is left out, so the list can be shorter than
            // uvs. PointSolve therefore counts its solves by points.size().
            if (c.ours->EvaluatePoint(uv, p) != 1000 || c.ours->EvaluateNormal(uv, false, false, n) != 1000) continue;
            // The offset bounds the distance from above; another part of the surface may be
            // nearer. That is why PointSolve compares the two sides with each other and not with
            // the offset.
            made.push_back(p + n * d(random));
        }
        return made;
    }();
    return points;
}

void PointSolve(benchmark::State& state, int side) {
    const SurfaceCase& c = Surface();
    const std::vector<IwVector3d>& points = NearPoints();
    const IwExtent2d domain = c.ours->GetUVDomain();
    GeomAPI_ProjectPointOnSurf projector;
    // Initialised once, ahead of the loop; each Perform then passes nothing but a new point.
    projector.Init(c.theirs, domain.u.min, domain.u.max, domain.v.min, domain.v.max, 1e-9);
    IwSolutionArray solutions;
    {
        // Once: both sides find the same nearest distance.
        double worst = 0.0;
        std::size_t unanswered = 0;
        for (std::size_t i = 0; i < 200; ++i) {
            c.ours->GlobalPointSolve(domain, 3, points[i], 1e-9, nullptr, 0, solutions);
            projector.Perform(gp_Pnt(points[i].x, points[i].y, points[i].z));
            if (solutions.GetSize() == 0 || projector.NbPoints() == 0) {
                ++unanswered;
                continue;
            }
            // Our first solution is set against the peer's smallest distance, so the check also
            // fails if the first solution is not the nearest.
            worst = std::max(worst, std::fabs(solutions[0].distance - projector.LowerDistance()));
        }
        if (worst > 1e-7 || unanswered != 0)
            std::fprintf(stderr, "point solve: distances differ by %g, %zu points unanswered\n", worst, unanswered);
    }
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        double sum = 0.0;
        for (const IwVector3d& p : points) {
            if (side == kOurs) {
                c.ours->GlobalPointSolve(domain, 3, p, 1e-9, nullptr, 0, solutions);
                // An empty result adds 0, which avoids reading an element that is not there.
                sum += solutions.GetSize() != 0 ? solutions[0].distance : 0.0;
            } else {
                projector.Perform(gp_Pnt(p.x, p.y, p.z));
                sum += projector.NbPoints() != 0 ? projector.LowerDistance() : 0.0;
            }
        }
        benchmark::DoNotOptimize(sum);
    }
    const auto solves = state.iterations() * static_cast<std::int64_t>(points.size());
    state.SetItemsProcessed(solves);
    state.counters["allocations"] =
        static_cast<double>(palvex::bench::AllocationCount() - before) / static_cast<double>(std::max<std::int64_t>(solves, 1));
}

void RegisterAll() {
    const char* orders[] = {"D0", "D1", "D2"};
    for (int order = 0; order < 3; ++order) {
        for (int side : {kOurs, kOcct}) {
            const std::string suffix = side == kOurs ? "/ours" : "/occt";
            // Names end in the side, as in "Curve/bspline_cubic_100/D1/ours". The lambda must
            // capture by value, because it runs after this function has returned.
            benchmark::RegisterBenchmark(("Curve/bspline_cubic_100/" + std::string(orders[order]) + suffix).c_str(),
                                         [order, side](benchmark::State& s) { CurveEvaluation(s, order, side); });
            benchmark::RegisterBenchmark(("Surface/bspline_bicubic_20x20/" + std::string(orders[order]) + suffix).c_str(),
                                         [order, side](benchmark::State& s) { SurfaceEvaluation(s, order, side); });
        }
    }
    benchmark::RegisterBenchmark("Bridge/adaptor_D1/ours", [](benchmark::State& s) { BridgeD1(s, kOurs); });
    benchmark::RegisterBenchmark("Bridge/adaptor_D1/occt", [](benchmark::State& s) { BridgeD1(s, kOcct); });
    // It shares its stem with the two rows above, so "ours" appears twice in the table, once
    // against occt and once against direct.
    benchmark::RegisterBenchmark("Bridge/adaptor_D1/direct", [](benchmark::State& s) { BridgeD1(s, kDirect); });
    benchmark::RegisterBenchmark("Bridge/adaptor_made_for_one_D1/ours",
                                 [](benchmark::State& s) { BridgeConstruction(s, kOurs); });
    benchmark::RegisterBenchmark("Bridge/adaptor_made_for_one_D1/occt",
                                 [](benchmark::State& s) { BridgeConstruction(s, kOcct); });
    benchmark::RegisterBenchmark("PointSolve/bspline_bicubic_20x20/kind3/ours",
                                 [](benchmark::State& s) { PointSolve(s, kOurs); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("PointSolve/bspline_bicubic_20x20/kind3/occt",
                                 [](benchmark::State& s) { PointSolve(s, kOcct); })
        ->Unit(benchmark::kMillisecond);
}

// Prints as the console does and keeps each run's rate (the median when
// repeated) for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Colour is left out when the output is not a terminal, so that a file or pipe gets no escape
    // sequences.
    RatioReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the single runs are passed over and the median aggregate is kept;
            // without them the one run is taken. Means and deviations never reach the table.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            const auto rate = run.counters.find("items_per_second");
            // The key is the registered name without the suffixes the library appends for settings
            // such as repetitions, so it still ends in the side.
            if ((median || single) && rate != run.counters.end()) rates[run.run_name.function_name] = rate->second.value;
        }
    }

    void PrintTable() const {
        std::printf("\n%-44s %14s %14s %8s\n", "case", "ours /s", "peer /s", "ratio");
        // The pairs against occt are printed first, then those against direct, each group in the
        // map's alphabetical order.
        for (const char* peerSide : {"/occt", "/direct"}) {
            for (const auto& [name, value] : rates) {
                const std::string mine = "/ours";
                const std::size_t cut = name.rfind(mine);
                // The ending must be the last thing in the name: "Bridge/adaptor_D1/ours" is cut
                // at 17, and 17 + 5 is its length of 22.
                if (cut == std::string::npos || cut + mine.size() != name.size()) continue;
                const std::string stem = name.substr(0, cut);
                const auto peer = rates.find(stem + peerSide);
                // A peer can be absent when a filter chose only one side; a zero rate would make
                // the ratio meaningless.
                if (peer == rates.end() || peer->second <= 0.0) continue;
                // peerSide + 1 skips the leading slash. Rates of 3e6 for ours and 2e6 for the peer
                // print as 1.50.
                std::printf("%-44s %14.4g %14.4g %8.2f\n", (stem + "/ours vs " + (peerSide + 1)).c_str(), value,
                            peer->second, value / peer->second);
            }
        }
    }

private:
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    // Must come before the run, which knows just the benchmarks registered by then.
    RegisterAll();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}

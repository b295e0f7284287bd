// B-rep data to the kit's B-rep and back on a planar grid of 10^4 faces and
// on 10^3 faces of closed cylinders (faces per second, peak resident size),
// then the UV curves of a 3D-only grid of 10^3 faces made through the kit
// beside ShapeFix_Edge::FixAddPCurve on the same grid built as OpenCASCADE
// topology without pcurves. max_deviation is the largest distance between
// a UV curve's image on the surface and its edge, over 5 samples per curve.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom2d_Curve.hxx>
#include <Geom_Plane.hxx>
#include <ShapeFix_Edge.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Pln.hxx>

#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/bridge/RkIwRecreation.h"
#include "brepservices/bridge/RkIwTopologyBuild.h"
#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"
#include "iw/topology/IwBrep.h"
#include "support/KitBridgeBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

using namespace palvex::test;

// The lambda runs on the first call only, however many benchmarks ask for the context. The context
// is not deleted, so it stays valid for kit objects destroyed late in the run.
void KitContext() {
    static IwRkContext* context = [] {
        IwRkContext* made = new IwRkContext(0, 0, 0, 0);
        IwRkSetKitContext(made);
        return made;
    }();
    (void)context;
}

// On Linux ru_maxrss is in kilobytes, so dividing by 1024 gives megabytes. It is the peak of the
// whole process and does not go down, so a row also reflects what ran before it.
double PeakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// To the kit and back into the same data; 0 or the first failing status.
std::int32_t RoundTrip(RkBrepData& data) {
    IwBrep* brep = nullptr;
    // The two calls report success differently: the conversion returns 0, while the way back
    // returns 6, which is turned into 0 here. The kit's brep is destroyed before the second status
    // is returned, whether or not that step succeeded.
    if (const std::int32_t s = ConvertBrepDataToIwBrep(&data, false, &brep, false, nullptr); s != 0) return s;
    const std::int32_t s = BuildTopologyFromIwBrep(&data, brep, 1);
    DestroyIwObject(brep);
    return s == 6 ? 0 : s;
}

void BM_RoundTripPlanarGrid(benchmark::State& state) {
    KitContext();
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // A new grid for every iteration, made with the clock stopped, because the round trip
        // writes its result into the data it read. The outer loops are marked before the
        // conversion.
        SolidFixture grid = SquareGrid(n);
        MarkFirstLoopsOuter(*grid.data);
        state.ResumeTiming();
        if (RoundTrip(*grid.data) != 0) {
            state.SkipWithError("round trip failed");
            break;
        }
        faces += n * n;
    }
    // A rate counter is divided by the measured time, so it takes the face total over all
    // iterations: n * n, or 10000 for n = 100, per pass.
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_RoundTripPlanarGrid)->Arg(100)->Unit(benchmark::kMillisecond);

// 334 closed cylinders of three faces each, one data each.
void BM_RoundTripCylinders(benchmark::State& state) {
    KitContext();
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::uint64_t faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<SolidFixture> cylinders;
        // All cylinders are built before the clock starts, and the reservation keeps the vector
        // from moving fixtures while it grows. With 334 cylinders one pass covers 334 * 3 = 1002
        // faces.
        cylinders.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            cylinders.push_back(ClosedCylinder());
            MarkFirstLoopsOuter(*cylinders.back().data);
        }
        state.ResumeTiming();
        for (SolidFixture& cylinder : cylinders) {
            if (RoundTrip(*cylinder.data) != 0) {
                state.SkipWithError("round trip failed");
                return;
            }
            faces += 3;
        }
    }
    state.counters["faces_per_s"] = benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsRate);
    state.counters["peak_rss_mb"] = PeakResidentMegabytes();
}
BENCHMARK(BM_RoundTripCylinders)->Arg(334)->Unit(benchmark::kMillisecond);

// Projects p on the line through a and b and clamps the parameter to the segment. For a = (0, 0,
// 0), b = (1, 0, 0) and p = (2, 0, 0) the parameter 2 becomes 1 and the distance is 1. When a and
// b coincide the parameter is 0 and the result is the distance to a.
double DistanceToSegment(const gp_Pnt& p, const gp_Pnt& a, const gp_Pnt& b) {
    const gp_Vec ab(a, b), ap(a, p);
    const double length2 = ab.SquareMagnitude();
    const double t = length2 > 0 ? std::clamp(ap.Dot(ab) / length2, 0.0, 1.0) : 0.0;
    return p.Distance(a.Translated(ab * t));
}

// Compares each UV curve's image on the face's surface with the chord between its edge's end
// points, so it fits straight edges such as the grid's. It returns -1, which no distance can be,
// when a UV curve is missing or a call fails.
double KitDeviation(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    if (data.GetFaces(faces, nullptr) != 0) return -1.0;
    double worst = 0.0;
    for (std::uint32_t f = 0; f < faces.size; ++f)
        for (std::uint32_t l = 0; l < faces.data[f]->Loops().size; ++l) {
            const RkLoop& loop = *faces.data[f]->Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = *loop.CoEdges().data[c];
                if (coedge.CurveUV().GetPointer() == nullptr) return -1.0;
                Point3 a, b;
                if (coedge.GetEdgeCurveEndPoints(a, b) != 0) return -1.0;
                const Interval range = coedge.CurveUV()->GetInterval();
                // Samples lie at 0, 1/4, 1/2, 3/4 and 1 of the curve's interval, both ends
                // included. The product is a double before the division by 4, so nothing is
                // truncated.
                for (int k = 0; k < 5; ++k) {
                    Point3 uv, p;
                    if (coedge.CurveUV()->EvaluatePoint(range.min + (range.max - range.min) * k / 4, nullptr, 0, uv) != 0 ||
                        faces.data[f]->Surface()->Evaluate(Point2(uv.x, uv.y), 0, nullptr, 0, &p) != 0)
                        return -1.0;
                    worst = std::max(worst, DistanceToSegment(gp_Pnt(p.x, p.y, p.z), gp_Pnt(a.x, a.y, a.z),
                                                              gp_Pnt(b.x, b.y, b.z)));
                }
            }
        }
    return worst;
}

void BM_KitUVCurvesOnGrid(benchmark::State& state) {
    KitContext();
    const auto n = static_cast<std::uint32_t>(state.range(0));
    double deviation = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        // Computing the UV curves changes the grid, so each iteration needs one that still has
        // none. Both the building and the deviation check are kept out of the timing.
        SolidFixture grid = SquareGrid(n);
        MarkFirstLoopsOuter(*grid.data);
        state.ResumeTiming();
        if (ComputeUVTrimCurves(grid.data.GetPointer(), 0) != 0) {
            state.SkipWithError("ComputeUVTrimCurves failed");
            break;
        }
        state.PauseTiming();
        deviation = std::max(deviation, KitDeviation(*grid.data));
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(n * n);
    state.counters["max_deviation"] = deviation;
}
BENCHMARK(BM_KitUVCurvesOnGrid)->Arg(32)->Unit(benchmark::kMillisecond);

// The same grid as OpenCASCADE faces on one plane, edges shared, no pcurves.
std::vector<TopoDS_Face> OcctGrid(std::uint32_t n) {
    const Handle(Geom_Plane) plane = new Geom_Plane(gp_Pln());
    // There are n + 1 lines of n unit edges in each direction. Entry j * n + i of across runs from
    // (i, j) to (i + 1, j), and the same entry of along from (j, i) to (j, i + 1), so in both
    // arrays the line is the outer index.
    std::vector<TopoDS_Edge> across((n + 1) * n), along((n + 1) * n);
    for (std::uint32_t j = 0; j <= n; ++j)
        for (std::uint32_t i = 0; i < n; ++i) {
            across[j * n + i] = BRepBuilderAPI_MakeEdge(gp_Pnt(i, j, 0), gp_Pnt(i + 1, j, 0));
            along[j * n + i] = BRepBuilderAPI_MakeEdge(gp_Pnt(j, i, 0), gp_Pnt(j, i + 1, 0));
        }
    BRep_Builder builder;
    std::vector<TopoDS_Face> faces;
    for (std::uint32_t j = 0; j < n; ++j)
        for (std::uint32_t i = 0; i < n; ++i) {
            TopoDS_Wire wire;
            builder.MakeWire(wire);
            // Bottom, right, then top and left reversed, which gives a counterclockwise loop. For
            // n = 2 and the cell i = 1, j = 0 these are across[1], along[4], across[3] and
            // along[2]. Neighbouring cells take the same edge objects, so an inner edge belongs to
            // two faces.
            builder.Add(wire, across[j * n + i]);
            builder.Add(wire, along[(i + 1) * n + j]);
            builder.Add(wire, across[(j + 1) * n + i].Reversed());
            builder.Add(wire, along[i * n + j].Reversed());
            TopoDS_Face face;
            builder.MakeFace(face, plane, 1e-7);
            builder.Add(face, wire);
            faces.push_back(face);
        }
    return faces;
}

void BM_ShapeFixPCurvesOnGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    double deviation = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<TopoDS_Face> faces = OcctGrid(n);
        state.ResumeTiming();
        ShapeFix_Edge fix;
        // The walk goes face by face, so an inner edge is visited twice, once for each face that
        // uses it.
        for (const TopoDS_Face& face : faces)
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next())
                fix.FixAddPCurve(TopoDS::Edge(e.Current()), face, false, 1e-7);
        state.PauseTiming();
        for (const TopoDS_Face& face : faces) {
            const Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
            for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
                const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
                double f = 0, l = 0;
                const Handle(Geom2d_Curve) pcurve = BRep_Tool::CurveOnSurface(edge, face, f, l);
                double a = 0, b = 0;
                const Handle(Geom_Curve) curve = BRep_Tool::Curve(edge, a, b);
                // An edge without a pcurve or a 3D curve adds nothing to the deviation. The others
                // are compared with the chord of their 3D curve, as KitDeviation does, so both
                // counters mean the same thing.
                if (pcurve.IsNull() || curve.IsNull()) continue;
                for (int k = 0; k < 5; ++k) {
                    const gp_Pnt2d uv = pcurve->Value(f + (l - f) * k / 4);
                    deviation = std::max(deviation, DistanceToSegment(surface->Value(uv.X(), uv.Y()),
                                                                      curve->Value(a), curve->Value(b)));
                }
            }
        }
        state.ResumeTiming();
    }
    state.counters["faces"] = static_cast<double>(n * n);
    state.counters["max_deviation"] = deviation;
}
// 32 * 32 = 1024 faces, the same size as the kit's row above.
BENCHMARK(BM_ShapeFixPCurvesOnGrid)->Arg(32)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

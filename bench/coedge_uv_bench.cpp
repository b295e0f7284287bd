// Coedge UV sampling: SampleCoEdgeUV on a coedge whose edge samples the
// neighbour face left in the edge map (so every sample gets its UV point by
// projection, with the seam and pole handling of closed faces), beside
// OpenCASCADE's seam-aware ShapeAnalysis_Surface::NextValueOfUV on the same
// 3D points of a surface built from the same definition. Two faces:
// - torus (R 2, r 0.5), a full circle at v = 0.7 that crosses the u seam;
// - sphere (radius 1), a meridian from the south pole to the north pole.
// 10^2, 10^3 and 10^4 samples per coedge. Counters: "projections" per sample
// (at most two plus the seam midpoints), "allocations" operator new calls per
// sample after the first coedge, "deviation" the largest distance between a
// sample's point and the surface at its UV (checked once per case, on both
// sides). After the runs a table gives us per sample for both and the ratio
// OpenCASCADE / ours (above 1: ours is faster).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <numbers>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include <Geom_SphericalSurface.hxx>
#include <Geom_ToroidalSurface.hxx>
#include <ShapeAnalysis_Surface.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "support/CountingNew.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "triangulation/face/RkTessAlloc.h"
#include "triangulation/uv/SampleCoEdgeUV.h"
#include "triangulation/uv/SurfaceUVTolerance.h"

namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kMajor = 2.0;
constexpr double kMinor = 0.5;
constexpr double kTorusV = 0.7;
constexpr double kMeridianU = 1.0;
// OpenCASCADE's precision of a UV found from its neighbour.
constexpr double kOcctPrecision = 1e-6;

enum Shape { kTorus = 0, kSphere = 1 };

// Projections made through the sampler's slot, counted around the
// library's own.
long projections = 0;
palvex::detail::SurfaceProjectionAccess library;

std::int32_t CountingProjection(const RkgSurface& surface, const Point3& point, double tolerance, const Point2* guess,
                                RkgArray<Point2>& out, std::uint8_t option) {
    ++projections;
    return library.project(surface, point, tolerance, guess, out, option);
}

void InstallCounter() {
    if (library.project == nullptr) {
        library = palvex::detail::SurfaceProjection();
        palvex::detail::InstallSurfaceProjectionAccess(palvex::detail::SurfaceProjectionAccess{&CountingProjection});
    }
}

RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement frame;
    frame.Initialize(origin, x, y, 0);
    return frame;
}

// The N points of the coedge's edge, ends included.
std::vector<Point3> EdgePoints(Shape shape, int n) {
    std::vector<Point3> out;
    for (int i = 0; i < n; ++i) {
        const double f = static_cast<double>(i) / (n - 1);
        if (shape == kTorus) {
            const double u = 0.3 + 2.0 * kPi * f;
            const double rho = kMajor + kMinor * std::cos(kTorusV);
            out.emplace_back(rho * std::cos(u), rho * std::sin(u), kMinor * std::sin(kTorusV));
        } else {
            const double v = -kPi / 2 + kPi * f;
            out.emplace_back(std::cos(v) * std::cos(kMeridianU), std::cos(v) * std::sin(kMeridianU), std::sin(v));
        }
    }
    if (shape == kTorus) {
        out.back() = out.front();
    } else {
        out.front() = Point3(0, 0, -1);
        out.back() = Point3(0, 0, 1);
    }
    return out;
}

// One face of the shape with one coedge, whose edge's samples the edge map
// holds as the neighbour face made them.
struct Setup {
    RkgCountedPtr<RkgSurface> surface;
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkLoop> loop;
    RkgCountedPtr<RkEdge> edge;
    RkgCountedPtr<RkCoEdge> coedge;
    RkGraphicParameters parameters;
    Box2 domain;
    std::uint8_t closedU = 0;
    std::uint8_t closedV = 0;
    std::vector<Point3> points;
    bool ok = false;

    Setup(Shape shape, int n) : points(EdgePoints(shape, n)) {
        const RkgAxis2Placement world = Frame(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
        RkgCountedPtr<RkgCurve> curve;
        if (shape == kTorus) {
            if (MakeTorus(world, kMajor, kMinor, surface) != 0) return;
            const RkgAxis2Placement at =
                Frame(Point3(0, 0, kMinor * std::sin(kTorusV)), Point3(1, 0, 0), Point3(0, 1, 0));
            if (MakeCircle(at, kMajor + kMinor * std::cos(kTorusV), curve) != 0) return;
        } else {
            if (MakeSphere(world, 1.0, surface) != 0) return;
            const RkgAxis2Placement at =
                Frame(Point3(0, 0, 0), Point3(std::cos(kMeridianU), std::sin(kMeridianU), 0), Point3(0, 0, 1));
            if (MakeCircle(at, 1.0, curve) != 0) return;
        }
        surface->GetDomain(domain);
        closedU = surface->IsPeriodic(1) ? 1 : 0;
        closedV = surface->IsPeriodic(0) ? 1 : 0;
        face = RkgCountedPtr<RkFace>(new RkFace(surface.GetPointer()));
        loop = RkgCountedPtr<RkLoop>(new RkLoop(1));
        loop->AttachToFace(*face);
        edge = RkgCountedPtr<RkEdge>(new RkEdge(RkgCountedPtr<RkVertex>(new RkUniqueVertex(points.front(), 1e-7)),
                                                RkgCountedPtr<RkVertex>(new RkUniqueVertex(points.back(), 1e-7)),
                                                curve.Get(), Interval(0, 1), 1e-7));
        coedge = RkgCountedPtr<RkCoEdge>(new RkCoEdge(1, nullptr, nullptr, 1, edge));
        loop->AddCoEdge(coedge);
        RkgArray<RkTessSamplePoint> stored;
        for (std::size_t i = 0; i < points.size(); ++i) {
            RkTessSamplePoint s;
            s.parameter = static_cast<double>(i);
            s.point = points[i];
            s.poolIndex = static_cast<std::uint32_t>(i);
            stored.Append(s);
        }
        parameters.EdgeMap = RkgCountedPtr<RkEdgeTessellationMap>(new RkEdgeTessellationMap);
        parameters.EdgeMap->CreateMaps();
        ok = parameters.EdgeMap->RecordEdge(edge.Get(), stored, nullptr, nullptr, 0) == 0;
    }

    std::int32_t Run(RkgArray<RkTessSamplePoint>& samples, RkgArray<UVFloatPair>& floats) {
        std::uint8_t registered = 0;
        std::uint8_t reversed = 0;
        std::uint8_t fresh = 0;
        std::uint8_t offSeam = 0;
        RkgArray<UVFloatPair>* floatOut = nullptr;
        return SampleCoEdgeUV(loop.Get(), coedge.Get(), &parameters, &domain, closedU, closedV, 1, nullptr, samples,
                              &registered, &reversed, &fresh, 1, 1e-5, &offSeam, floats, &floatOut);
    }
};

void Ours(benchmark::State& state, Shape shape) {
    InstallCounter();
    SetTessContextFlag(0);
    const int n = static_cast<int>(state.range(0));
    Setup setup(shape, n);
    if (!setup.ok) {
        state.SkipWithError("setup failed");
        return;
    }
    RkgArray<RkTessSamplePoint> samples;
    RkgArray<UVFloatPair> floats;
    // The first coedge sizes the arrays.
    if (setup.Run(samples, floats) != 0) {
        state.SkipWithError("SampleCoEdgeUV failed");
        return;
    }
    // Once: how far the surface at each UV lies from its sample's point.
    double deviation = 0.0;
    for (std::uint32_t i = 0; i < samples.size; ++i) {
        Point3 at;
        if (setup.surface->EvaluatePoint(samples.data[i].uv, at) != 0) {
            state.SkipWithError("evaluation failed");
            return;
        }
        const Point3& p = samples.data[i].point;
        deviation = std::max(deviation, std::sqrt((at.x - p.x) * (at.x - p.x) + (at.y - p.y) * (at.y - p.y) +
                                                  (at.z - p.z) * (at.z - p.z)));
    }
    state.counters["deviation"] = deviation;
    projections = 0;
    const long allocationsBefore = palvex::bench::AllocationCount();
    std::int64_t calls = 0;
    for (auto _ : state) {
        if (setup.Run(samples, floats) != 0) {
            state.SkipWithError("SampleCoEdgeUV failed");
            return;
        }
        benchmark::DoNotOptimize(samples.data);
        ++calls;
    }
    const double perSample = static_cast<double>(calls) * n;
    state.counters["projections"] = static_cast<double>(projections) / perSample;
    state.counters["allocations"] = static_cast<double>(palvex::bench::AllocationCount() - allocationsBefore) /
                                    perSample;
    state.SetItemsProcessed(calls * n);
}

void Occt(benchmark::State& state, Shape shape) {
    const int n = static_cast<int>(state.range(0));
    const std::vector<Point3> points = EdgePoints(shape, n);
    Handle(Geom_Surface) surface;
    if (shape == kTorus) {
        surface = new Geom_ToroidalSurface(gp_Ax3(), kMajor, kMinor);
    } else {
        surface = new Geom_SphericalSurface(gp_Ax3(), 1.0);
    }
    ShapeAnalysis_Surface analysis(surface);
    {
        double deviation = 0.0;
        gp_Pnt2d uv;
        for (int i = 0; i < n; ++i) {
            const gp_Pnt p(points[i].x, points[i].y, points[i].z);
            uv = i == 0 ? analysis.ValueOfUV(p, kOcctPrecision) : analysis.NextValueOfUV(uv, p, kOcctPrecision);
            deviation = std::max(deviation, surface->Value(uv.X(), uv.Y()).Distance(p));
        }
        state.counters["deviation"] = deviation;
    }
    std::int64_t calls = 0;
    for (auto _ : state) {
        gp_Pnt2d uv = analysis.ValueOfUV(gp_Pnt(points[0].x, points[0].y, points[0].z), kOcctPrecision);
        double sum = uv.X();
        for (int i = 1; i < n; ++i) {
            uv = analysis.NextValueOfUV(uv, gp_Pnt(points[i].x, points[i].y, points[i].z), kOcctPrecision);
            sum += uv.X();
        }
        benchmark::DoNotOptimize(sum);
        ++calls;
    }
    state.SetItemsProcessed(calls * n);
}

// Prints as the console does and keeps each run's samples per second for the
// closing table.
class PerSampleReporter : public benchmark::ConsoleReporter {
public:
    PerSampleReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto rate = run.counters.find("items_per_second");
            if (run.run_type == Run::RT_Iteration && rate != run.counters.end() && rate->second.value > 0.0) {
                rates[run.run_name.function_name + "/" + run.run_name.args] = rate->second.value;
            }
        }
    }

    void PrintTable() const {
        std::printf("\n%-28s %14s %14s %8s\n", "case", "ours us/sample", "occt us/sample", "occt/ours");
        for (const auto& [name, value] : rates) {
            const std::size_t cut = name.find("/ours/");
            if (cut == std::string::npos) {
                continue;
            }
            const std::string peerName = name.substr(0, cut) + "/occt/" + name.substr(cut + 6);
            const auto peer = rates.find(peerName);
            if (peer == rates.end()) {
                continue;
            }
            const double ours = 1e6 / value;
            const double occt = 1e6 / peer->second;
            std::printf("%-28s %14.3f %14.3f %8.2f\n", name.c_str(), ours, occt, occt / ours);
        }
    }

private:
    std::map<std::string, double> rates;
};

}  // namespace

int main(int argc, char** argv) {
    for (const auto& [name, shape] : {std::pair<const char*, Shape>{"torus", kTorus}, {"sphere", kSphere}}) {
        const Shape s = shape;
        benchmark::RegisterBenchmark((std::string("CoEdgeUV/") + name + "/ours").c_str(),
                                     [s](benchmark::State& state) { Ours(state, s); })
            ->Arg(100)
            ->Arg(1000)
            ->Arg(10000);
        benchmark::RegisterBenchmark((std::string("CoEdgeUV/") + name + "/occt").c_str(),
                                     [s](benchmark::State& state) { Occt(state, s); })
            ->Arg(100)
            ->Arg(1000)
            ->Arg(10000);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    PerSampleReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintTable();
    benchmark::Shutdown();
    return 0;
}

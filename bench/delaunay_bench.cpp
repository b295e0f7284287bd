// Delaunay engine throughput: output triangles per second on one core, each
// case timed from engine start to engine stop with its input made beforehand.
// With CGAL present (scripts/install-bench-deps), its Delaunay_triangulation_2
// and Constrained_Delaunay_triangulation_2 on the exact-predicates kernel run
// the same inputs as the Cgal* rows, and a closing table sets each case
// beside its CGAL row.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

#ifdef PALVEX_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#endif

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"

namespace {

struct Input {
    std::vector<DelaunayInputPoint> points;
    // Pairs of indices into points, inserted as constraints.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
};

// The point numbered ordinal; its pool index is its offset in the pool's
// coordinates (three per point), as the pool's AddPoint answers it.
DelaunayInputPoint Point(double u, double v, std::uint32_t ordinal) {
    return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(u), static_cast<float>(v), 0.0f,
            3 * ordinal};
}

Input Uniform(std::int64_t n) {
    std::mt19937 rng(1);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    Input in;
    for (std::int64_t i = 0; i < n; ++i) {
        in.points.push_back(Point(unit(rng), unit(rng), static_cast<std::uint32_t>(i)));
    }
    return in;
}

Input Grid(std::int64_t side) {
    Input in;
    for (std::int64_t i = 0; i < side; ++i) {
        for (std::int64_t j = 0; j < side; ++j) {
            in.points.push_back(Point(static_cast<double>(i) / side, static_cast<double>(j) / side,
                                      static_cast<std::uint32_t>(i * side + j)));
        }
    }
    return in;
}

Input CircleWithInterior(std::int64_t boundary, std::int64_t interior) {
    std::mt19937 rng(2);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    Input in;
    for (std::int64_t i = 0; i < boundary; ++i) {
        const double a = 2 * M_PI * static_cast<double>(i) / static_cast<double>(boundary);
        in.points.push_back(Point(std::cos(a), std::sin(a), static_cast<std::uint32_t>(i)));
        in.segments.push_back({static_cast<std::uint32_t>(i), static_cast<std::uint32_t>((i + 1) % boundary)});
    }
    while (static_cast<std::int64_t>(in.points.size()) < boundary + interior) {
        const double u = 0.98 * unit(rng);
        const double v = 0.98 * unit(rng);
        if (u * u + v * v < 0.98 * 0.98) {
            in.points.push_back(Point(u, v, static_cast<std::uint32_t>(in.points.size())));
        }
    }
    return in;
}

// One face: start, vertices, construction, constraints, stop. Answers the
// triangle count.
std::int64_t Triangulate(const Input& in, RkPoolOfPoints& pool) {
    DelaunayEngineState& e = delaunayEngine;
    e.uScale = e.vScale = 1.0;
    e.uPeriodic = e.vPeriodic = 0;
    e.recentTriangle = nullptr;
    StartDelaunayEngine(false);
    std::vector<std::int32_t> numbers;
    numbers.reserve(in.points.size());
    for (const DelaunayInputPoint& p : in.points) {
        numbers.push_back(AddVertexUV(p));
    }
    std::int64_t triangles = 0;
    if (BuildDelaunay() == 0) {
        e.meshBuilt = 1;
        for (const auto& [a, b] : in.segments) {
            InsertSegment(static_cast<std::uint32_t>(numbers[a]), static_cast<std::uint32_t>(numbers[b]), &pool,
                          nullptr);
        }
        triangles = e.trianglePool.liveItems;
        if (!in.segments.empty()) {
            RemoveOutsideTriangles(true, 1e-6, 1e-6);
            triangles = 0;
            BeginPoolWalk(e.trianglePool);
            for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
                triangles += IsInfected(t) ? 0 : 1;
            }
        }
    }
    StopDelaunayEngine();
    return triangles;
}

// Every row carries the same counters (the CSV reporter stops at a row
// whose set differs); faces and strips are 0 where a case has none.
void Report(benchmark::State& state, std::int64_t trianglesPerIteration, std::size_t facesPerIteration = 0,
            std::size_t strips = 0) {
    state.counters["triangles"] = static_cast<double>(trianglesPerIteration);
    state.counters["tri_per_s"] = benchmark::Counter(
        static_cast<double>(trianglesPerIteration) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
    // Seconds per face (the report prints it with a unit prefix).
    state.counters["s_per_face"] =
        facesPerIteration == 0
            ? benchmark::Counter(0.0)
            : benchmark::Counter(static_cast<double>(facesPerIteration) * static_cast<double>(state.iterations()),
                                 benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["strips"] = static_cast<double>(strips);
}

void BM_UniformUnconstrained(benchmark::State& state) {
    const Input in = Uniform(state.range(0));
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = Triangulate(in, pool);
    }
    Report(state, triangles);
}
BENCHMARK(BM_UniformUnconstrained)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State& state) {
    const Input in = Grid(state.range(0));
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = Triangulate(in, pool);
    }
    Report(state, triangles);
}
BENCHMARK(BM_Grid)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

// The circle as a counterclockwise loop of segments, then outside removal.
void BM_CircleWithSegments(benchmark::State& state) {
    const Input in = CircleWithInterior(state.range(0), state.range(1));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkPoolOfPoints pool;
        for (std::size_t i = 0; i < in.points.size(); ++i) {
            pool.AddPoint(in.points[i].x, in.points[i].y, in.points[i].z);
        }
        state.ResumeTiming();
        triangles = Triangulate(in, pool);
    }
    Report(state, triangles);
}
BENCHMARK(BM_CircleWithSegments)->Args({1000, 20000})->Args({10000, 200000})->Unit(benchmark::kMillisecond);

void BM_ManySmallFaces(benchmark::State& state) {
    std::mt19937 rng(3);
    std::vector<Input> faces;
    for (int i = 0; i < 10000; ++i) {
        faces.push_back(Uniform(20 + static_cast<std::int64_t>(rng() % 181)));
    }
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (const Input& face : faces) {
            triangles += Triangulate(face, pool);
        }
    }
    Report(state, triangles, faces.size());
}
BENCHMARK(BM_ManySmallFaces)->Unit(benchmark::kMillisecond);

#ifdef PALVEX_BENCH_CGAL
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<CgalKernel>;
using CgalConstrained = CGAL::Constrained_Delaunay_triangulation_2<CgalKernel, CGAL::Default, CGAL::Exact_predicates_tag>;

// The same parameters as ours read them (floats widened).
std::vector<CgalKernel::Point_2> CgalPoints(const Input& in) {
    std::vector<CgalKernel::Point_2> out;
    out.reserve(in.points.size());
    for (const DelaunayInputPoint& p : in.points) {
        out.emplace_back(static_cast<double>(p.u), static_cast<double>(p.v));
    }
    return out;
}

std::int64_t CgalTriangulate(const std::vector<CgalKernel::Point_2>& points) {
    CgalDelaunay dt;
    dt.insert(points.begin(), points.end());
    return static_cast<std::int64_t>(dt.number_of_faces());
}

void BM_CgalUniformUnconstrained(benchmark::State& state) {
    const std::vector<CgalKernel::Point_2> points = CgalPoints(Uniform(state.range(0)));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = CgalTriangulate(points);
    }
    Report(state, triangles);
}
BENCHMARK(BM_CgalUniformUnconstrained)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_CgalGrid(benchmark::State& state) {
    const std::vector<CgalKernel::Point_2> points = CgalPoints(Grid(state.range(0)));
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = CgalTriangulate(points);
    }
    Report(state, triangles);
}
BENCHMARK(BM_CgalGrid)->Arg(316)->Arg(1000)->Unit(benchmark::kMillisecond);

// The circle's polygon is convex: every face of the constrained
// triangulation lies inside, as ours keeps after outside removal.
void BM_CgalCircleWithSegments(benchmark::State& state) {
    const Input in = CircleWithInterior(state.range(0), state.range(1));
    const std::vector<CgalKernel::Point_2> points = CgalPoints(in);
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    for (const auto& [a, b] : in.segments) {
        segments.emplace_back(a, b);
    }
    std::int64_t triangles = 0;
    for (auto _ : state) {
        CgalConstrained cdt;
        cdt.insert_constraints(points.begin(), points.end(), segments.begin(), segments.end());
        cdt.insert(points.begin() + static_cast<std::ptrdiff_t>(state.range(0)), points.end());
        triangles = static_cast<std::int64_t>(cdt.number_of_faces());
    }
    Report(state, triangles);
}
BENCHMARK(BM_CgalCircleWithSegments)->Args({1000, 20000})->Args({10000, 200000})->Unit(benchmark::kMillisecond);

void BM_CgalManySmallFaces(benchmark::State& state) {
    std::mt19937 rng(3);
    std::vector<std::vector<CgalKernel::Point_2>> faces;
    for (int i = 0; i < 10000; ++i) {
        faces.push_back(CgalPoints(Uniform(20 + static_cast<std::int64_t>(rng() % 181))));
    }
    std::int64_t triangles = 0;
    for (auto _ : state) {
        triangles = 0;
        for (const auto& face : faces) {
            triangles += CgalTriangulate(face);
        }
    }
    Report(state, triangles);
}
BENCHMARK(BM_CgalManySmallFaces)->Unit(benchmark::kMillisecond);
#endif

void BM_StartAndStop(benchmark::State& state) {
    for (auto _ : state) {
        StartDelaunayEngine(false);
        StopDelaunayEngine();
    }
}
BENCHMARK(BM_StartAndStop)->Unit(benchmark::kMicrosecond);

// A face on the plane z = 0: the unit square as its loop, sampled `perSide`
// times per side, and `interior` random points inside as a fill stripe.
struct PlaneFace {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool;
    RkgCountedPtr<RkSolidFaceTessData> face;
};

RkStripe* MakeStripe(RkPoolOfPoints& pool, const std::vector<std::pair<double, double>>& uv) {
    auto* s = new RkStripe();
    for (const auto& [u, v] : uv) {
        s->pointIndices.Append(pool.AddPoint(static_cast<float>(u), static_cast<float>(v), 0.0f));
        s->uvs.Append({static_cast<float>(u), static_cast<float>(v)});
    }
    return s;
}

PlaneFace MakePlaneFace(std::int64_t perSide, std::int64_t interior, std::uint8_t outputKind, std::mt19937& rng) {
    PlaneFace f{RkgCountedPtr<RkNormalizedPoolOfPoints>(new RkNormalizedPoolOfPoints()), {}};
    f.face = new RkSolidFaceTessData(f.pool.Get(), 1, 0xFFFF, 0xFFFF);
    const double corners[5][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}};
    std::vector<std::pair<double, double>> loop;
    for (int k = 0; k < 4; ++k) {
        for (std::int64_t i = 0; i < perSide; ++i) {
            const double t = static_cast<double>(i) / static_cast<double>(perSide);
            loop.emplace_back(corners[k][0] + (corners[k + 1][0] - corners[k][0]) * t,
                              corners[k][1] + (corners[k + 1][1] - corners[k][1]) * t);
        }
    }
    RkStripe* boundary = MakeStripe(*f.pool.Get(), loop);
    boundary->pointIndices.Append(boundary->pointIndices.data[0]);
    boundary->uvs.Append(boundary->uvs.data[0]);
    RkArrayOfStripes loopStripes;
    loopStripes.stripes.Append(RkgCountedPtr<RkStripe>(boundary));
    f.face->loopStripes.Append(loopStripes);
    f.face->loopFlags.Append(1);
    std::uniform_real_distribution<double> inside(0.001, 0.999);
    std::vector<std::pair<double, double>> fill;
    for (std::int64_t i = 0; i < interior; ++i) {
        fill.emplace_back(inside(rng), inside(rng));
    }
    RkArrayOfStripes fillStripes;
    fillStripes.stripes.Append(RkgCountedPtr<RkStripe>(MakeStripe(*f.pool.Get(), fill)));
    f.face->fillStripes.Append(fillStripes);
    f.face->hasOrientedLoop = 1;
    f.face->outputKind = outputKind;
    return f;
}

// Triangles written; in strips, the ones with three distinct points.
std::int64_t WrittenTriangles(const RkSolidFaceTessData& face) {
    std::int64_t n = face.triangles.size;
    for (std::uint32_t i = 0; i < face.triangleStrips.size; ++i) {
        const RkgArray<PointNormalIndex>& e = face.triangleStrips.data[i].Indices;
        for (std::uint32_t k = 0; k + 2 < e.size; ++k) {
            const std::uint32_t a = e.data[k].point;
            const std::uint32_t b = e.data[k + 1].point;
            const std::uint32_t c = e.data[k + 2].point;
            n += a != b && b != c && a != c ? 1 : 0;
        }
    }
    return n;
}

// 10,000 faces of 20 to 200 points (a square loop of 4 to 40 points and
// the rest inside) through the face driver, triangles with normals.
void BM_ManySmallFacesThroughTheDriver(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    std::int64_t triangles = 0;
    constexpr int kFaces = 10000;
    for (auto _ : state) {
        state.PauseTiming();
        std::mt19937 rng(3);
        std::vector<PlaneFace> faces;
        faces.reserve(kFaces);
        for (int i = 0; i < kFaces; ++i) {
            const std::int64_t points = 20 + static_cast<std::int64_t>(rng() % 181);
            const std::int64_t perSide = 1 + points / 20;
            faces.push_back(MakePlaneFace(perSide, points - 4 * perSide, 2, rng));
        }
        state.ResumeTiming();
        for (PlaneFace& f : faces) {
            TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        }
        state.PauseTiming();
        triangles = 0;
        for (const PlaneFace& f : faces) {
            triangles += WrittenTriangles(*f.face.Get());
        }
        faces.clear();
        state.ResumeTiming();
    }
    Report(state, triangles, kFaces);
}
BENCHMARK(BM_ManySmallFacesThroughTheDriver)->Unit(benchmark::kMillisecond);

// One square face holding 100k points, written as triangles with normals
// (kind 2) or as strips without normals (0x80).
void BM_SquareFaceOutput(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    const auto kind = static_cast<std::uint8_t>(state.range(1));
    std::int64_t triangles = 0;
    std::size_t strips = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::mt19937 rng(5);
        PlaneFace f = MakePlaneFace(100, state.range(0), kind, rng);
        state.ResumeTiming();
        TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        state.PauseTiming();
        triangles = WrittenTriangles(*f.face.Get());
        strips = f.face->triangleStrips.size;
        f = PlaneFace{};
        state.ResumeTiming();
    }
    Report(state, triangles, 0, strips);
}
BENCHMARK(BM_SquareFaceOutput)
    ->Args({10000, 2})
    ->Args({10000, 0x80})
    ->Args({100000, 2})
    ->Args({100000, 0x80})
    ->Unit(benchmark::kMillisecond);

// Prints as the console does, then each case beside its CGAL row: CPU
// milliseconds per build (the median when repeated) and CGAL's time over ours.
class PeerTableReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal: logs and pipes get plain rows.
    PeerTableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (median || (run.run_type == Run::RT_Iteration && run.repetitions <= 1)) {
                const double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
                cpuMs[run.run_name.str()] = 1e3 * seconds;
            }
        }
    }

    void PrintPeerTable() const {
        std::printf("\n%-40s %12s %12s %14s\n", "case", "ours ms", "CGAL ms", "CGAL / ours");
        for (const auto& [name, ours] : cpuMs) {
            if (name.rfind("BM_", 0) != 0 || name.rfind("BM_Cgal", 0) == 0) {
                continue;
            }
            const auto peer = cpuMs.find("BM_Cgal" + name.substr(3));
            if (peer != cpuMs.end() && ours > 0.0) {
                std::printf("%-40s %12.2f %12.2f %14.2f\n", name.c_str(), ours, peer->second, peer->second / ours);
            }
        }
    }

private:
    std::map<std::string, double> cpuMs;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    PeerTableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintPeerTable();
    benchmark::Shutdown();
    return 0;
}

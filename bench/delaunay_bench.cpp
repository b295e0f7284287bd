// Delaunay engine throughput: output triangles per second on one core, each
// case timed from engine start to engine stop with its input made beforehand.
// With CGAL present (scripts/install-bench-deps), its Delaunay_triangulation_2
// and Constrained_Delaunay_triangulation_2 on the exact-predicates kernel run
// the same inputs as the Cgal* rows, as a careful user calls them: points
// spatially sorted and inserted with the last face as hint, then the
// constraints between the inserted vertices, then the domain marked by a walk
// from the infinite face. A closing table sets each case beside its CGAL row.
//
// Every case runs twice: "warm", builds back to back after an untimed one
// of the same case, each finding what the one before kept, and "cold", the
// engine's kept blocks and working arrays released and the heap handed back
// to the system (malloc_trim) before each build, as after other work.
// "minor_faults" counts the page faults of one build. The PeakRss rows build once at 10^6 uniform points and report the
// process's peak resident size with the input included, and its bytes per
// input point; the RepeatedBuildsPeakRss rows the peak after 1 to 10 builds,
// each count in a child process of its own. With Triangle present (Debian's
// libtriangle-dev, non-free), the Triangle* rows run the same inputs as its
// user would: the default divide-and-conquer build, zero-based indices, no
// node, boundary-marker or segment output ("zQNBP", with "p" for the
// circle's segments, whose outside Triangle removes itself).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifdef PALVEX_BENCH_CGAL
#include <CGAL/Constrained_Delaunay_triangulation_2.h>
#include <CGAL/Delaunay_triangulation_2.h>
#include <CGAL/Exact_predicates_inexact_constructions_kernel.h>
#include <CGAL/Spatial_sort_traits_adapter_2.h>
#include <CGAL/Triangulation_face_base_with_info_2.h>
#include <CGAL/property_map.h>
#include <CGAL/spatial_sort.h>
#endif

#include "triangulation/DelaunayBenchInputs.h"

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/face/TriangulateFace.h"

// Last: Triangle's header defines REAL and VOID.
#ifdef PALVEX_BENCH_TRIANGLE
extern "C" {
#include <triangle.h>
}
#endif

namespace {

using delaunayinputs::CircleWithInterior;
using delaunayinputs::Grid;
using delaunayinputs::Input;
using delaunayinputs::Triangulate;
using delaunayinputs::Uniform;

// What a cold build starts from: nothing kept by the engine or the heap.
void HandBackMemory() {
    palvex::detail::ReleaseKeptDelaunayBlocks();
    malloc_trim(0);
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// range(last): 1 for a cold heap. Runs build() once per iteration, the heap
// trimmed beforehand when cold; counts the page faults of the builds alone.
// A warm case builds once untimed first: a row of one iteration (the large
// cases) would otherwise time the first build at its size, after a smaller
// row, as its warm one. `reset` puts back, untimed, what a build changes in
// its input (points the segments added to the pool), so that every build
// starts from the same input.
template <class Build, class Reset>
void Timed(benchmark::State& state, bool cold, Build&& build, Reset&& reset) {
    if (!cold) {
        build();
        reset();
    }
    long faults = 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            HandBackMemory();
            state.ResumeTiming();
        }
        const long before = MinorFaults();
        build();
        faults += MinorFaults() - before;
        state.PauseTiming();
        reset();
        state.ResumeTiming();
    }
    state.counters["minor_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
}

template <class Build>
void Timed(benchmark::State& state, bool cold, Build&& build) {
    Timed(state, cold, build, [] {});
}

bool Cold(const benchmark::State& state, int index) { return state.range(index) != 0; }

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
    if (state.counters.find("minor_faults") == state.counters.end()) {
        state.counters["minor_faults"] = 0.0;
    }
}

// A peer's row: its input made once, then each build timed and reported.
template <class Make, class Build>
void PeerRow(benchmark::State& state, int coldIndex, Make&& make, Build&& build) {
    auto input = make();
    std::int64_t triangles = 0;
    Timed(state, Cold(state, coldIndex), [&] { triangles = build(input); });
    Report(state, triangles);
}

void BM_UniformUnconstrained(benchmark::State& state) {
    const Input in = Uniform(state.range(0));
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 1), [&] { triangles = Triangulate(in, pool); });
    Report(state, triangles);
}
BENCHMARK(BM_UniformUnconstrained)
    ->ArgNames({"n", "cold"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State& state) {
    const Input in = Grid(state.range(0));
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 1), [&] { triangles = Triangulate(in, pool); });
    Report(state, triangles);
}
BENCHMARK(BM_Grid)->ArgNames({"side", "cold"})->ArgsProduct({{316, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

// The circle as a counterclockwise loop of segments, then outside removal.
void BM_CircleWithSegments(benchmark::State& state) {
    const Input in = CircleWithInterior(state.range(0), state.range(1));
    RkPoolOfPoints pool;
    delaunayinputs::FillPool(in, pool);
    const std::uint32_t filled = pool.Coordinates.size;
    std::int64_t triangles = 0;
    Timed(
        state, Cold(state, 2), [&] { triangles = Triangulate(in, pool); },
        [&] { pool.Coordinates.size = filled; });
    Report(state, triangles);
}
BENCHMARK(BM_CircleWithSegments)
    ->ArgNames({"boundary", "interior", "cold"})
    ->Args({1000, 20000, 0})
    ->Args({1000, 20000, 1})
    ->Args({10000, 200000, 0})
    ->Args({10000, 200000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_ManySmallFaces(benchmark::State& state) {
    const std::vector<Input> faces = delaunayinputs::SmallFaces(10000);
    RkPoolOfPoints pool;
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 0), [&] {
        triangles = 0;
        for (const Input& face : faces) {
            triangles += Triangulate(face, pool);
        }
    });
    Report(state, triangles, faces.size());
}
BENCHMARK(BM_ManySmallFaces)->ArgNames({"cold"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The process's resident sizes from /proc/self/status, in bytes.
long StatusBytes(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    const std::size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f) != nullptr) {
        if (std::strncmp(line, field, length) == 0) {
            kb = std::atol(line + length + 1);
        }
    }
    std::fclose(f);
    return kb < 0 ? -1 : kb * 1024;
}

// Resets the peak resident size to the current one (Linux 4.0 on).
void ResetPeakRss() {
    malloc_trim(0);
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// One build at n uniform points, input made inside the measured span:
// peak_rss_MB is the process's whole peak, bytes_per_point what the input and
// the build added to the resident size before them.
template <class MakeAndBuild>
void PeakRss(benchmark::State& state, MakeAndBuild&& makeAndBuild) {
    const std::int64_t n = state.range(0);
    long peak = 0;
    long added = 0;
    // A small build first, its blocks handed back: the code and the
    // allocator's first pages are not the build's memory, for any system.
    makeAndBuild(1000);
    palvex::detail::ReleaseKeptDelaunayBlocks();
    for (auto _ : state) {
        ResetPeakRss();
        const long before = StatusBytes("VmRSS:");
        makeAndBuild(n);
        peak = StatusBytes("VmHWM:");
        added = peak - before;
    }
    state.counters["peak_rss_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["bytes_per_point"] = static_cast<double>(added) / static_cast<double>(n);
}

// Run alone (--benchmark_filter=PeakRss$) for the whole process's figure:
// earlier rows leave their own memory behind.
void BM_PeakRss(benchmark::State& state) {
    // Blocks kept from earlier rows would count as resident before the build.
    palvex::detail::ReleaseKeptDelaunayBlocks();
    PeakRss(state, [](std::int64_t n) {
        const Input in = Uniform(n);
        RkPoolOfPoints pool;
        benchmark::DoNotOptimize(Triangulate(in, pool));
    });
}
BENCHMARK(BM_PeakRss)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

// The same after builds back to back, each configuration in a child process
// of its own (nothing earlier rows left counts): peak_rss_MB is the child's
// peak over all its builds, last_build_MB its peak during the last build
// alone, input included in both. `make` makes the input once, `build` builds
// from it.
template <class Make, class Build>
void RepeatedBuildsPeakRss(benchmark::State& state, Make&& make, Build&& build) {
    const std::int64_t builds = state.range(0);
    double figures[2] = {0.0, 0.0};
    for (auto _ : state) {
        int channel[2];
        if (pipe(channel) != 0) {
            state.SkipWithError("no pipe");
            return;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(channel[0]);
            palvex::detail::ReleaseKeptDelaunayBlocks();
            ResetPeakRss();
            auto input = make();
            double out[2] = {0.0, 0.0};
            for (std::int64_t b = 0; b < builds; ++b) {
                if (b + 1 == builds) {
                    out[0] = static_cast<double>(StatusBytes("VmHWM:"));
                    ResetPeakRss();
                }
                build(input);
            }
            out[1] = static_cast<double>(StatusBytes("VmHWM:"));
            out[0] = std::max(out[0], out[1]);
            const bool sent = write(channel[1], out, sizeof out) == static_cast<ssize_t>(sizeof out);
            _exit(sent ? 0 : 1);
        }
        close(channel[1]);
        const bool received =
            child > 0 && read(channel[0], figures, sizeof figures) == static_cast<ssize_t>(sizeof figures);
        close(channel[0]);
        int status = 0;
        if (child > 0) {
            waitpid(child, &status, 0);
        }
        if (!received) {
            state.SkipWithError("the child reported nothing");
            return;
        }
    }
    state.counters["peak_rss_MB"] = figures[0] / 1e6;
    state.counters["last_build_MB"] = figures[1] / 1e6;
}

void BM_RepeatedBuildsPeakRss(benchmark::State& state) {
    struct Held {
        Input in;
        RkPoolOfPoints pool;
    };
    RepeatedBuildsPeakRss(
        state, [] { return std::make_unique<Held>(Held{Uniform(1000000), RkPoolOfPoints()}); },
        [](std::unique_ptr<Held>& held) { benchmark::DoNotOptimize(Triangulate(held->in, held->pool)); });
}
BENCHMARK(BM_RepeatedBuildsPeakRss)->Arg(1)->Arg(2)->Arg(4)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

#ifdef PALVEX_BENCH_CGAL
using CgalKernel = CGAL::Exact_predicates_inexact_constructions_kernel;
using CgalDelaunay = CGAL::Delaunay_triangulation_2<CgalKernel>;
// Faces carry whether they lie inside the constrained domain.
using CgalFace = CGAL::Constrained_triangulation_face_base_2<
    CgalKernel, CGAL::Triangulation_face_base_with_info_2<int, CgalKernel>>;
using CgalTds = CGAL::Triangulation_data_structure_2<CGAL::Triangulation_vertex_base_2<CgalKernel>, CgalFace>;
using CgalConstrained = CGAL::Constrained_Delaunay_triangulation_2<CgalKernel, CgalTds, CGAL::Exact_predicates_tag>;

// The same parameters as ours read them (floats widened).
std::vector<CgalKernel::Point_2> CgalPoints(const Input& in) {
    std::vector<CgalKernel::Point_2> out;
    out.reserve(in.points.size());
    for (const DelaunayInputPoint& p : in.points) {
        out.emplace_back(static_cast<double>(p.u), static_cast<double>(p.v));
    }
    return out;
}

// Spatial sort, then each point with the last one's face as hint.
std::int64_t CgalTriangulate(std::vector<CgalKernel::Point_2> points) {
    CGAL::spatial_sort(points.begin(), points.end());
    CgalDelaunay dt;
    CgalDelaunay::Face_handle hint;
    for (const CgalKernel::Point_2& p : points) {
        hint = dt.insert(p, hint)->face();
    }
    return static_cast<std::int64_t>(dt.number_of_faces());
}

// Points (spatially sorted, with hints), then the constraints between their
// vertices, then the faces inside marked by a walk from the infinite face
// that crosses a constraint only to change side; answers the inside count.
std::int64_t CgalConstrainedTriangulate(const std::vector<CgalKernel::Point_2>& points,
                                        const std::vector<std::pair<std::size_t, std::size_t>>& segments) {
    std::vector<std::size_t> order(points.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = i;
    }
    using Map = CGAL::Pointer_property_map<CgalKernel::Point_2>::const_type;
    CGAL::spatial_sort(order.begin(), order.end(),
                       CGAL::Spatial_sort_traits_adapter_2<CgalKernel, Map>(CGAL::make_property_map(points)));
    CgalConstrained cdt;
    std::vector<CgalConstrained::Vertex_handle> vertices(points.size());
    CgalConstrained::Face_handle hint;
    for (std::size_t i : order) {
        vertices[i] = cdt.insert(points[i], hint);
        hint = vertices[i]->face();
    }
    for (const auto& [a, b] : segments) {
        cdt.insert_constraint(vertices[a], vertices[b]);
    }
    // Nesting depth per face (-1: not reached), level by level from the
    // infinite face: odd depths are inside.
    for (auto f = cdt.all_faces_begin(); f != cdt.all_faces_end(); ++f) {
        f->info() = -1;
    }
    std::int64_t inside = 0;
    std::vector<CgalConstrained::Face_handle> border{cdt.infinite_face()};
    std::vector<CgalConstrained::Face_handle> queue;
    for (int level = 0; !border.empty(); ++level) {
        queue.swap(border);
        border.clear();
        while (!queue.empty()) {
            const CgalConstrained::Face_handle f = queue.back();
            queue.pop_back();
            if (f->info() != -1) {
                continue;
            }
            f->info() = level;
            inside += level % 2;
            for (int i = 0; i < 3; ++i) {
                const CgalConstrained::Face_handle n = f->neighbor(i);
                if (n->info() == -1) {
                    (cdt.is_constrained(CgalConstrained::Edge(f, i)) ? border : queue).push_back(n);
                }
            }
        }
    }
    return inside;
}

void BM_CgalUniformUnconstrained(benchmark::State& state) {
    PeerRow(state, 1, [&] { return CgalPoints(Uniform(state.range(0))); }, CgalTriangulate);
}
BENCHMARK(BM_CgalUniformUnconstrained)
    ->ArgNames({"n", "cold"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_CgalGrid(benchmark::State& state) {
    PeerRow(state, 1, [&] { return CgalPoints(Grid(state.range(0))); }, CgalTriangulate);
}
BENCHMARK(BM_CgalGrid)->ArgNames({"side", "cold"})->ArgsProduct({{316, 1000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_CgalCircleWithSegments(benchmark::State& state) {
    const Input in = CircleWithInterior(state.range(0), state.range(1));
    const std::vector<CgalKernel::Point_2> points = CgalPoints(in);
    std::vector<std::pair<std::size_t, std::size_t>> segments;
    for (const auto& [a, b] : in.segments) {
        segments.emplace_back(a, b);
    }
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 2), [&] { triangles = CgalConstrainedTriangulate(points, segments); });
    Report(state, triangles);
}
BENCHMARK(BM_CgalCircleWithSegments)
    ->ArgNames({"boundary", "interior", "cold"})
    ->Args({1000, 20000, 0})
    ->Args({1000, 20000, 1})
    ->Args({10000, 200000, 0})
    ->Args({10000, 200000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_CgalManySmallFaces(benchmark::State& state) {
    std::vector<std::vector<CgalKernel::Point_2>> faces;
    for (const Input& face : delaunayinputs::SmallFaces(10000)) {
        faces.push_back(CgalPoints(face));
    }
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 0), [&] {
        triangles = 0;
        for (const auto& face : faces) {
            triangles += CgalTriangulate(face);
        }
    });
    Report(state, triangles);
}
BENCHMARK(BM_CgalManySmallFaces)->ArgNames({"cold"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_CgalPeakRss(benchmark::State& state) {
    PeakRss(state, [](std::int64_t n) { benchmark::DoNotOptimize(CgalTriangulate(CgalPoints(Uniform(n)))); });
}
BENCHMARK(BM_CgalPeakRss)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
#endif

#ifdef PALVEX_BENCH_TRIANGLE
// Triangle's input: the same parameters as ours read them (floats widened),
// and the segments as index pairs.
struct TriangleInput {
    std::vector<double> xy;
    std::vector<int> segments;
};

TriangleInput TrianglePoints(const Input& in) {
    TriangleInput out;
    out.xy.reserve(2 * in.points.size());
    for (const DelaunayInputPoint& p : in.points) {
        out.xy.push_back(static_cast<double>(p.u));
        out.xy.push_back(static_cast<double>(p.v));
    }
    for (const auto& [a, b] : in.segments) {
        out.segments.push_back(static_cast<int>(a));
        out.segments.push_back(static_cast<int>(b));
    }
    return out;
}

// One build; answers the triangles Triangle kept and frees its output.
std::int64_t TriangleTriangulate(TriangleInput& in) {
    triangulateio input{};
    triangulateio output{};
    input.pointlist = in.xy.data();
    input.numberofpoints = static_cast<int>(in.xy.size() / 2);
    char unconstrained[] = "zQNBP";
    char constrained[] = "pzQNBP";
    if (!in.segments.empty()) {
        input.segmentlist = in.segments.data();
        input.numberofsegments = static_cast<int>(in.segments.size() / 2);
    }
    triangulate(in.segments.empty() ? unconstrained : constrained, &input, &output, nullptr);
    const std::int64_t triangles = output.numberoftriangles;
    trifree(output.trianglelist);
    trifree(output.segmentlist);
    trifree(output.segmentmarkerlist);
    trifree(output.pointmarkerlist);
    trifree(output.pointlist);
    return triangles;
}

void BM_TriangleUniformUnconstrained(benchmark::State& state) {
    PeerRow(state, 1, [&] { return TrianglePoints(Uniform(state.range(0))); }, TriangleTriangulate);
}
BENCHMARK(BM_TriangleUniformUnconstrained)
    ->ArgNames({"n", "cold"})
    ->ArgsProduct({{100000, 1000000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_TriangleGrid(benchmark::State& state) {
    PeerRow(state, 1, [&] { return TrianglePoints(Grid(state.range(0))); }, TriangleTriangulate);
}
BENCHMARK(BM_TriangleGrid)
    ->ArgNames({"side", "cold"})
    ->ArgsProduct({{316, 1000}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

void BM_TriangleCircleWithSegments(benchmark::State& state) {
    PeerRow(state, 2, [&] { return TrianglePoints(CircleWithInterior(state.range(0), state.range(1))); },
            TriangleTriangulate);
}
BENCHMARK(BM_TriangleCircleWithSegments)
    ->ArgNames({"boundary", "interior", "cold"})
    ->Args({1000, 20000, 0})
    ->Args({1000, 20000, 1})
    ->Args({10000, 200000, 0})
    ->Args({10000, 200000, 1})
    ->Unit(benchmark::kMillisecond);

void BM_TriangleManySmallFaces(benchmark::State& state) {
    std::vector<TriangleInput> faces;
    for (const Input& face : delaunayinputs::SmallFaces(10000)) {
        faces.push_back(TrianglePoints(face));
    }
    std::int64_t triangles = 0;
    Timed(state, Cold(state, 0), [&] {
        triangles = 0;
        for (TriangleInput& face : faces) {
            triangles += TriangleTriangulate(face);
        }
    });
    Report(state, triangles);
}
BENCHMARK(BM_TriangleManySmallFaces)->ArgNames({"cold"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TrianglePeakRss(benchmark::State& state) {
    PeakRss(state, [](std::int64_t n) {
        TriangleInput in = TrianglePoints(Uniform(n));
        benchmark::DoNotOptimize(TriangleTriangulate(in));
    });
}
BENCHMARK(BM_TrianglePeakRss)->Arg(100000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TriangleRepeatedBuildsPeakRss(benchmark::State& state) {
    RepeatedBuildsPeakRss(
        state, [] { return TrianglePoints(Uniform(1000000)); },
        [](TriangleInput& in) { benchmark::DoNotOptimize(TriangleTriangulate(in)); });
}
BENCHMARK(BM_TriangleRepeatedBuildsPeakRss)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(10)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
#endif

void BM_StartAndStop(benchmark::State& state) {
    Timed(state, Cold(state, 0), [] {
        StartDelaunayEngine(false);
        StopDelaunayEngine();
    });
    Report(state, 0);
}
BENCHMARK(BM_StartAndStop)->ArgNames({"cold"})->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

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
    const bool cold = Cold(state, 0);
    long faults = 0;
    std::int64_t triangles = 0;
    constexpr int kFaces = 10000;
    const auto makeFaces = [] {
        std::mt19937 rng(3);
        std::vector<PlaneFace> faces;
        faces.reserve(kFaces);
        for (int i = 0; i < kFaces; ++i) {
            const std::int64_t points = 20 + static_cast<std::int64_t>(rng() % 181);
            const std::int64_t perSide = 1 + points / 20;
            faces.push_back(MakePlaneFace(perSide, points - 4 * perSide, 2, rng));
        }
        return faces;
    };
    // Warm: one untimed round first, as in Timed.
    if (!cold) {
        for (PlaneFace& f : makeFaces()) {
            TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        }
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<PlaneFace> faces = makeFaces();
        if (cold) {
            HandBackMemory();
        }
        state.ResumeTiming();
        const long before = MinorFaults();
        for (PlaneFace& f : faces) {
            TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        }
        faults += MinorFaults() - before;
        state.PauseTiming();
        triangles = 0;
        for (const PlaneFace& f : faces) {
            triangles += WrittenTriangles(*f.face.Get());
        }
        faces.clear();
        state.ResumeTiming();
    }
    state.counters["minor_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    Report(state, triangles, kFaces);
}
BENCHMARK(BM_ManySmallFacesThroughTheDriver)->ArgNames({"cold"})->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One square face holding 100k points, written as triangles with normals
// (kind 2) or as strips without normals (0x80).
void BM_SquareFaceOutput(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> plane(new RkgPlane());
    const auto kind = static_cast<std::uint8_t>(state.range(1));
    const bool cold = Cold(state, 2);
    long faults = 0;
    std::int64_t triangles = 0;
    std::size_t strips = 0;
    const auto makeFace = [&] {
        std::mt19937 rng(5);
        return MakePlaneFace(100, state.range(0), kind, rng);
    };
    // Warm: one untimed build first, as in Timed.
    if (!cold) {
        PlaneFace f = makeFace();
        TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
    }
    for (auto _ : state) {
        state.PauseTiming();
        PlaneFace f = makeFace();
        if (cold) {
            HandBackMemory();
        }
        state.ResumeTiming();
        const long before = MinorFaults();
        TriangulateFace(f.face.Get(), *plane, 0, 0, nullptr, nullptr, nullptr);
        faults += MinorFaults() - before;
        state.PauseTiming();
        triangles = WrittenTriangles(*f.face.Get());
        strips = f.face->triangleStrips.size;
        f = PlaneFace{};
        state.ResumeTiming();
    }
    state.counters["minor_faults"] = static_cast<double>(faults) / static_cast<double>(state.iterations());
    Report(state, triangles, 0, strips);
}
BENCHMARK(BM_SquareFaceOutput)
    ->ArgNames({"points", "kind", "cold"})
    ->ArgsProduct({{10000, 100000}, {2, 0x80}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// Prints as the console does, then each case beside its CGAL and Triangle
// rows: CPU milliseconds per build (the median when repeated) and each peer's
// time over ours (0 where a peer has no row).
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
                for (const char* counter : {"minor_faults", "peak_rss_MB", "bytes_per_point", "last_build_MB"}) {
                    const auto found = run.counters.find(counter);
                    if (found != run.counters.end()) {
                        counters[run.run_name.str()][counter] = found->second.value;
                    }
                }
            }
        }
    }

    double Counter(const std::string& name, const char* counter) const {
        const auto run = counters.find(name);
        if (run == counters.end()) {
            return 0.0;
        }
        const auto found = run->second.find(counter);
        return found == run->second.end() ? 0.0 : found->second;
    }

    void PrintPeerTable() const {
        std::printf("\n%-48s %10s %10s %10s %8s %8s %12s %12s %12s\n", "case", "ours ms", "CGAL ms", "Triangle ms",
                    "CGAL/us", "Tri/us", "ours faults", "CGAL faults", "Tri faults");
        for (const auto& [name, ours] : cpuMs) {
            if (name.rfind("BM_", 0) != 0 || name.rfind("BM_Cgal", 0) == 0 || name.rfind("BM_Triangle", 0) == 0) {
                continue;
            }
            const std::string cgalName = "BM_Cgal" + name.substr(3);
            const std::string triangleName = "BM_Triangle" + name.substr(3);
            const auto cgal = cpuMs.find(cgalName);
            const auto triangle = cpuMs.find(triangleName);
            const double cgalMs = cgal != cpuMs.end() ? cgal->second : 0.0;
            const double triangleMs = triangle != cpuMs.end() ? triangle->second : 0.0;
            const bool memoryRow = name.find("PeakRss") != std::string::npos;
            if (!memoryRow && (cgalMs > 0.0 || triangleMs > 0.0) && ours > 0.0) {
                std::printf("%-48s %10.2f %10.2f %10.2f %8.2f %8.2f %12.0f %12.0f %12.0f\n", name.c_str(), ours,
                            cgalMs, triangleMs, cgalMs / ours, triangleMs / ours, Counter(name, "minor_faults"),
                            Counter(cgalName, "minor_faults"), Counter(triangleName, "minor_faults"));
            }
            if (name.rfind("BM_PeakRss", 0) == 0) {
                std::printf("%-48s peak RSS ours %.1f MB (%.0f B/point), CGAL %.1f MB (%.0f B/point), "
                            "Triangle %.1f MB (%.0f B/point)\n",
                            name.c_str(), Counter(name, "peak_rss_MB"), Counter(name, "bytes_per_point"),
                            Counter(cgalName, "peak_rss_MB"), Counter(cgalName, "bytes_per_point"),
                            Counter(triangleName, "peak_rss_MB"), Counter(triangleName, "bytes_per_point"));
            }
            if (name.rfind("BM_RepeatedBuildsPeakRss", 0) == 0) {
                std::printf("%-48s peak RSS ours %.1f MB (last build %.1f), Triangle %.1f MB (last build %.1f)\n",
                            name.c_str(), Counter(name, "peak_rss_MB"), Counter(name, "last_build_MB"),
                            Counter(triangleName, "peak_rss_MB"), Counter(triangleName, "last_build_MB"));
            }
        }
    }

private:
    std::map<std::string, double> cpuMs;
    std::map<std::string, std::map<std::string, double>> counters;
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

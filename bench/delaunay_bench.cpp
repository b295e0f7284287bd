// Delaunay engine throughput: output triangles per second on one core, each
// case timed from engine start to engine stop with its input made beforehand.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/engine/BuildDelaunay.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/engine/SegmentInsertion.h"
#include "triangulation/face/RemoveOutsideTriangles.h"

namespace {

struct Input {
    std::vector<DelaunayInputPoint> points;
    // Pairs of indices into points, inserted as constraints.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> segments;
};

DelaunayInputPoint Point(double u, double v, std::uint32_t index) {
    return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(u), static_cast<float>(v), 0.0f, index};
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

void Report(benchmark::State& state, std::int64_t trianglesPerIteration) {
    state.counters["triangles"] = static_cast<double>(trianglesPerIteration);
    state.counters["tri_per_s"] = benchmark::Counter(
        static_cast<double>(trianglesPerIteration) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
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
    Report(state, triangles);
    // Seconds per face (the report prints it with a unit prefix).
    state.counters["s_per_face"] = benchmark::Counter(
        static_cast<double>(faces.size()) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ManySmallFaces)->Unit(benchmark::kMillisecond);

void BM_StartAndStop(benchmark::State& state) {
    for (auto _ : state) {
        StartDelaunayEngine(false);
        StopDelaunayEngine();
    }
}
BENCHMARK(BM_StartAndStop)->Unit(benchmark::kMicrosecond);

}  // namespace

// B-rep topology walks on a grid of n x n unit squares sharing their edges:
// building the faces, loops, coedges and rings, vertex building, the closure
// and manifold tests, the distinct-item collections and the faces by number.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "GridFixtures.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;
using palvex::bench::OnlyShell;
using palvex::bench::PreparedGrid;

void BM_BuildGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        SolidFixture grid = SquareGrid(n);
        benchmark::DoNotOptimize(grid.data.GetPointer());
    }
}

void BM_BuildVertices(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        SolidFixture grid = SquareGrid(n);
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.data->BuildVertices());
        state.PauseTiming();
        grid = SolidFixture();
        state.ResumeTiming();
    }
}

void BM_ConnectCoEdges(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(OnlyShell(grid).ConnectCoEdges());
    }
}

void BM_GetEdges(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        RkgArray<EdgePtr> edges;
        benchmark::DoNotOptimize(grid.data->GetEdges(edges));
    }
}

void BM_GetVertices(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        benchmark::DoNotOptimize(grid.data->GetVertices(vertices));
    }
}

void BM_GetCoEdges(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        RkgArray<CoEdgePtr> coedges;
        benchmark::DoNotOptimize(grid.data->GetCoEdges(coedges));
    }
}

void BM_IsManifold(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.data->IsManifold());
    }
}

void BM_GetFaceByNumber(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    const std::uint32_t count = grid.data->FaceCount();
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < count; ++i) {
            benchmark::DoNotOptimize(grid.data->GetFace(i));
        }
    }
}

}  // namespace

BENCHMARK(BM_BuildGrid)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsManifold)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFaceByNumber)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

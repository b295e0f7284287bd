// B-rep topology walks on a grid of n x n unit squares sharing their edges:
// building the faces, loops, coedges and rings, vertex building, the closure
// and manifold tests, the distinct-item collections and the faces by number;
// and one loop of n coedges built coedge by coedge.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <vector>

#include "GridFixtures.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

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

// One loop receiving n fresh coedges: the cost per coedge stays flat when
// the duplicate test is constant time.
void BM_LoopAddCoEdge(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::vector<RkgCountedPtr<RkCoEdge>> coedges;
    coedges.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        coedges.emplace_back(new RkCoEdge());
    }
    for (auto _ : state) {
        RkgCountedPtr<RkLoop> loop(new RkLoop());
        for (const RkgCountedPtr<RkCoEdge>& coedge : coedges) {
            benchmark::DoNotOptimize(loop->AddCoEdge(coedge));
        }
        state.PauseTiming();
        loop = nullptr;
        state.ResumeTiming();
    }
    state.counters["s/coedge"] =
        benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_LoopAddCoEdge)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildGrid)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsManifold)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFaceByNumber)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

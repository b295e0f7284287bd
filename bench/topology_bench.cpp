// B-rep topology walks on a grid of n x n unit squares sharing their edges:
// building the faces, loops, coedges and rings, vertex building, the closure
// and manifold tests, the distinct-item collections and the faces by number;
// and one loop of n coedges built coedge by coedge.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "GridFixtures.h"
#include "PerItemTiming.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkLoop.h"

namespace {

using namespace palvex::test;
using palvex::bench::OnlyShell;
using palvex::bench::PerItemClock;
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
// One loop of n coedges built coedge by coedge: only the calls are timed,
// the coedges made before and the loop let go after.
void BM_LoopAddCoEdge(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::vector<RkgCountedPtr<RkCoEdge>> coedges;
    coedges.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        coedges.emplace_back(new RkCoEdge());
    }
    PerItemClock clock(n);
    for (auto _ : state) {
        clock.Start();
        RkgCountedPtr<RkLoop> loop(new RkLoop());
        for (const RkgCountedPtr<RkCoEdge>& coedge : coedges) {
            benchmark::DoNotOptimize(loop->AddCoEdge(coedge));
        }
        clock.Stop(state);
        loop = nullptr;
    }
    clock.Report(state, "s/coedge");
}

// The plain twin of the row above: items of a coedge's size made one after
// another, each appended to a vector of pointers, written into a flat table
// of the listing's bytes (grown by doubling) and touched twice, as the call
// counts its reference and sets its loop.
struct PlainCoEdge {
    std::uint64_t references = 0;
    const void* owner = nullptr;
    unsigned char rest[sizeof(RkCoEdge) - 16] = {};
};

void BM_PlainLoopTwin(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::unique_ptr<PlainCoEdge>> items;
    items.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        items.emplace_back(new PlainCoEdge());
    }
    PerItemClock clock(n);
    for (auto _ : state) {
        clock.Start();
        auto list = std::make_unique<std::vector<PlainCoEdge*>>();
        auto table = std::make_unique<std::vector<const void*>>(64, nullptr);
        for (std::uint32_t i = 0; i < n; ++i) {
            PlainCoEdge* const item = items[i].get();
            palvex::bench::PlaceHalfFull<const void*>(*table, i, item);
            list->push_back(item);
            ++item->references;
            item->owner = list.get();
        }
        benchmark::DoNotOptimize(list->data());
        benchmark::DoNotOptimize(table->data());
        clock.Stop(state);
    }
    clock.Report(state, "s/item");
}

}  // namespace

BENCHMARK(BM_LoopAddCoEdge)->Apply([](benchmark::internal::Benchmark* row) { palvex::bench::PerItemSizes(row); });
BENCHMARK(BM_PlainLoopTwin)->Apply([](benchmark::internal::Benchmark* row) { palvex::bench::PerItemSizes(row); });
BENCHMARK(BM_BuildGrid)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ConnectCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetVertices)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetCoEdges)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IsManifold)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetFaceByNumber)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

// Topology services on grids of n x n unit squares sharing their edges,
// after vertex building: the whole copy, the copy of every face, the scale
// and move of the context, the check without repair and the orientation
// propagation over unknown face bytes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "GridFixtures.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "support/TopologyBuilders.h"

namespace {

using namespace palvex::test;
using palvex::bench::OnlyShell;
using palvex::bench::PreparedGrid;

// Reports the grid's face count and the time per face. Call it after the timed loop, when
// state.iterations() is the number of rounds run.
void CountFaces(benchmark::State& state, std::uint32_t n) {
    state.counters["faces"] = static_cast<double>(n) * n;
    // kIsRate divides the faces handled by the elapsed time and kInvert turns that into time per
    // face. The product is formed in double, since rounds times 99856 faces would soon pass 32
    // bits.
    state.counters["us_per_face"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * n * n, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}

void BM_CopyTopology(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const SolidFixture& grid = PreparedGrid(n);
    for (auto _ : state) {
        // CopyTopology returns its result through this raw pointer, which starts out null in every
        // round.
        RkBrepData* copy = nullptr;
        benchmark::DoNotOptimize(grid.data->CopyTopology(copy));
        state.PauseTiming();
        const BrepPtr held(copy);
        state.ResumeTiming();
    }
    CountFaces(state, n);
}

void BM_CopyEveryFace(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const SolidFixture& grid = PreparedGrid(n);
    // Sized before the loop, so that storing a copy never makes the vector grow while the clock
    // runs.
    std::vector<FacePtr> copies(grid.faces.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < grid.faces.size(); ++i) {
            RkFace* copy = nullptr;
            benchmark::DoNotOptimize(grid.faces[i]->CopyTopology(copy));
            copies[i] = FacePtr(copy);
        }
        state.PauseTiming();
        // Release is called on every slot with the timer paused, so the timed part is the copying
        // and the storing of the pointers.
        for (FacePtr& copy : copies) {
            copy.Release();
        }
        state.ResumeTiming();
    }
    CountFaces(state, n);
}

// Each measured change is undone untimed, so every round starts alike.
void BM_ContextScale(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkTopoContext& context = *PreparedGrid(n).context;
    for (auto _ : state) {
        // Doubling and halving are exact in binary floating point short of overflow or underflow,
        // so repeated rounds add no rounding drift.
        benchmark::DoNotOptimize(context.Scale(2.0));
        state.PauseTiming();
        context.Scale(0.5);
        state.ResumeTiming();
    }
    CountFaces(state, n);
}

// A placement with its origin at (x, 0, 0) and its directions along the x and y axes, so it moves
// without turning.
RkgAxis2Placement Shift(double x) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return placement;
}

void BM_ContextTransform(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkTopoContext& context = *PreparedGrid(n).context;
    // Both placements are made once, outside the timing. Adding 3 and then -3 restores small
    // whole-number coordinates exactly.
    const RkgAxis2Placement forward = Shift(3.0), back = Shift(-3.0);
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.Transform(forward, 1.0));
        state.PauseTiming();
        context.Transform(back, 1.0);
        state.ResumeTiming();
    }
    CountFaces(state, n);
}

// Needs no reset between rounds, as the check runs without repair.
void BM_CheckValidity(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const SolidFixture& grid = PreparedGrid(n);
    for (auto _ : state) {
        benchmark::DoNotOptimize(grid.data->CheckValidity(0, nullptr));
    }
    CountFaces(state, n);
}

void BM_ComputeCoEdgeOrientations(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const SolidFixture& grid = PreparedGrid(n);
    RkShell& shell = OnlyShell(grid);
    for (auto _ : state) {
        state.PauseTiming();
        // Starts at 1 so that face 0 keeps its known orientation, from which the others can be
        // worked out. The rest are set back to 2 before each round; otherwise later rounds would
        // find the results of the first. Each face is put back in its own place, with only the
        // byte replaced.
        for (std::uint32_t i = 1; i < shell.Faces().size; ++i) {
            shell.SetFace(static_cast<std::int32_t>(i), shell.Faces().data[i], 2);
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(grid.data->ComputeCoEdgeOrientations());
    }
    CountFaces(state, n);
}

}  // namespace

// The sizes give 10000 and 99856 faces, about a factor of ten, so a time per face that stays level
// between them shows linear cost.
BENCHMARK(BM_CopyTopology)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyEveryFace)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextScale)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ContextTransform)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckValidity)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ComputeCoEdgeOrientations)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

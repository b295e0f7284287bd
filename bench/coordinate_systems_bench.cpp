// Coordinate-system sharing and chains: the cost of entering placements into
// the session's table, of composing a chain's effective transformation, and of
// a matrix inversion.

#include <benchmark/benchmark.h>

#include <vector>

#include "session/RkStepSession.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "support/BenchSession.h"

namespace {

// One session for the whole program, ended at exit.
RkStepSession& Session() {
    palvex::bench::EnsureSession();
    return palvex::detail::RequireSession();
}

RkCartesianTransformation3d* Shift(double x, double y, double z) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(x, y, z), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// A plain item: the coordinate-system slots are the base class's.
class BenchItem : public RkRepresentationItem {
public:
    RkRepresentationItem* Clone() const override { return new BenchItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new BenchItem(*this); }
};

// N distinct translations assigned on an emptied table: the table is
// searched linearly, so the cost per assignment grows with N.
void BM_AssignCoordinateSystem(benchmark::State& state) {
    RkStepSession& session = Session();
    const auto count = static_cast<int>(state.range(0));
    std::vector<RkgCountedPtr<RkCoordinateSystem>> systems;
    for (int i = 0; i < count; ++i) {
        systems.emplace_back(new RkCoordinateSystem(Shift(i + 1.0, 0.5 * i, 0.0)));
    }
    BenchItem item;
    for (auto _ : state) {
        state.PauseTiming();
        session.ResetTables();
        state.ResumeTiming();
        for (const auto& system : systems) {
            benchmark::DoNotOptimize(item.AssignCoordinateSystem(system.GetPointer()));
        }
    }
    session.ResetTables();
    state.counters["us_per_assignment"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * count * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AssignCoordinateSystem)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The effective transformation of the deepest system of a chain, each level
// turning and shifting.
void BM_GetTransformation(benchmark::State& state) {
    Session();
    const auto depth = static_cast<int>(state.range(0));
    std::vector<RkgCountedPtr<RkCoordinateSystem>> chain;
    for (int level = 0; level < depth; ++level) {
        RkMatrix m;
        m.RotationFromAngles(10.0 * level, 5.0, 20.0, true);
        m.SetTranslation(level, 1.0, -level);
        chain.emplace_back(new RkCoordinateSystem(RkTransformation3d::CreateFromMatrix(m)));
        if (level > 0) {
            chain.back()->SetCoordinateSystem(chain[level - 1].GetPointer());
        }
    }
    const RkCoordinateSystem& deepest = *chain.back();
    for (auto _ : state) {
        const RkgCountedPtr<RkTransformation3d> effective(deepest.GetTransformation());
        benchmark::DoNotOptimize(effective.GetPointer());
    }
}
BENCHMARK(BM_GetTransformation)->Arg(1)->Arg(4)->Arg(16);

void BM_MatrixInvert(benchmark::State& state) {
    RkMatrix source;
    source.RotationFromAngles(30.0, 45.0, 60.0, true);
    source.Scale(2.0, 3.0, 4.0);
    source.SetTranslation(1.0, 2.0, 3.0);
    for (auto _ : state) {
        RkMatrix m = source;
        benchmark::DoNotOptimize(m.Invert());
        benchmark::DoNotOptimize(m);
    }
}
BENCHMARK(BM_MatrixInvert);

}  // namespace

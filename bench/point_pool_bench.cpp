// Point pool costs: merging coincident points on the tolerance grid (beside a
// plain std::unordered_map keyed by cell, as a reference), quantising
// coordinates to 16 bits, and transforming a normalized pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "geometry/RkMatrix.h"
#include "tessellation/containers/RkPoolOfPoints.h"

namespace {

// A grid of n points where every point appears twice, a little apart: half
// of them merge at tolerance 0.01.
void FillDoubled(RkgArray<float>& values, std::uint32_t n) {
    values.size = 0;
    values.Reserve(3 * n);
    const auto side = static_cast<std::uint32_t>(std::cbrt(static_cast<double>(n / 2))) + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t k = i / 2;
        const float jitter = (i % 2) * 0.001f;
        values.Append(static_cast<float>(k % side) + 0.0001f + jitter);
        values.Append(static_cast<float>((k / side) % side) + 0.0001f);
        values.Append(static_cast<float>(k / (side * side)) + 0.0001f);
    }
}

void SetPerItem(benchmark::State& state, std::int64_t perIteration) {
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations() * perIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MergePoints(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    FillDoubled(source, n);
    std::uint32_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        pool->Coordinates = source;
        state.ResumeTiming();
        RkgArray<std::uint32_t> remap;
        RkgCountedPtr<RkPoolOfPoints> merged;
        pool->MergePoints(0.01f, remap, merged);
        kept = merged->Coordinates.size / 3;
        benchmark::DoNotOptimize(remap.data);
    }
    state.counters["kept"] = kept;
    SetPerItem(state, n);
}

// The same cells through a standard hash map: what a straightforward merge costs.
void BM_MergeReferenceUnorderedMap(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    FillDoubled(source, n);
    struct CellHash {
        std::size_t operator()(const std::uint64_t& key) const noexcept { return key * 0x9E3779B97F4A7C15ull; }
    };
    for (auto _ : state) {
        std::unordered_map<std::uint64_t, std::uint32_t, CellHash> cells;
        cells.reserve(n);
        std::vector<std::uint32_t> mapping(n);
        const float s = 1.0f / 0.01f;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float* p = source.data + 3 * i;
            const auto cx = static_cast<std::int64_t>(std::floor(p[0] * s));
            const auto cy = static_cast<std::int64_t>(std::floor(p[1] * s));
            const auto cz = static_cast<std::int64_t>(std::floor(p[2] * s));
            const std::uint64_t key = (static_cast<std::uint64_t>(cx) & 0x1FFFFF) |
                                      ((static_cast<std::uint64_t>(cy) & 0x1FFFFF) << 21) |
                                      ((static_cast<std::uint64_t>(cz) & 0x1FFFFF) << 42);
            mapping[i] = cells.try_emplace(key, i).first->second;
        }
        benchmark::DoNotOptimize(mapping.data());
    }
    SetPerItem(state, n);
}

void BM_QuantizeCoordinates(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    FillDoubled(source, n);
    const double box[6] = {0, 0, 0, 100, 100, 100};
    std::vector<std::uint32_t> out(source.size);
    for (auto _ : state) {
        QuantizeCoordinates(source.data, source.size, box, 16, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetPerItem(state, n);
}

void BM_TransformNormalizedPool(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkNormalizedPoolOfPoints pool;
    FillDoubled(pool.Coordinates, n);
    pool.NormalCoordinates = pool.Coordinates;
    RkMatrix matrix;
    matrix.RotationFromAngles(0.1, 0.2, 0.3, false);
    if (state.range(1) != 0) {
        matrix.Scale(1.0, 2.0, 1.0);  // non-uniform: normals through the inverse transpose
    }
    RkMatrix back(matrix);
    back.Invert();
    // There and back, so the values stay bounded however long it runs.
    for (auto _ : state) {
        pool.Transform(matrix);
        pool.Transform(back);
        benchmark::DoNotOptimize(pool.Coordinates.data);
    }
    SetPerItem(state, 2 * static_cast<std::int64_t>(n));
}

}  // namespace

BENCHMARK(BM_MergePoints)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MergeReferenceUnorderedMap)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuantizeCoordinates)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TransformNormalizedPool)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);

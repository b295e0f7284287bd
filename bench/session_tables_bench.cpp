// The session tables' lookups: StoreColor scans every stored colour, so
// filling a table of n distinct colours costs in proportion to n per call;
// FindOrInsertBaseData binary-searches, then shifts the records after the
// insertion point.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "base/RkPRCBaseDataList.h"
#include "visual/RkRgbColors.h"

namespace {

// Distinct colours: channels three 8-bit steps apart (85 values each), so no
// two colours fall within one step of each other.
std::vector<float> DistinctColours(std::uint32_t n) {
    std::vector<float> colours;
    colours.reserve(std::size_t{n} * 3);
    for (std::uint32_t i = 0; i < n; ++i) {
        colours.push_back(static_cast<float>((i % 85) * 3) / 255.0f);
        colours.push_back(static_cast<float>((i / 85 % 85) * 3) / 255.0f);
        colours.push_back(static_cast<float>((i / 7225) * 3) / 255.0f);
    }
    return colours;
}

void BM_StoreColorDistinct(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::vector<float> colours = DistinctColours(n);
    for (auto _ : state) {
        RkRgbColors table;
        for (std::uint32_t i = 0; i < n; ++i) {
            benchmark::DoNotOptimize(table.StoreColor(colours[3 * i], colours[3 * i + 1], colours[3 * i + 2]));
        }
        if (table.ColorCount() != n) {
            state.SkipWithError("colours were not distinct");
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_FindOrInsertBaseDataRandom(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    std::mt19937 random(42);
    std::vector<RkPRCBaseWithFileStructure> records(n);
    for (RkPRCBaseWithFileStructure& record : records) {
        record.SetFileStructureUuid(RkUuid(static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()),
                                           static_cast<std::uint32_t>(random()), static_cast<std::uint32_t>(random()) | 1));
    }
    for (auto _ : state) {
        RkPRCBaseDataList list;
        for (const RkPRCBaseWithFileStructure& record : records) {
            benchmark::DoNotOptimize(FindOrInsertBaseData(list, record));
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_StoreColorDistinct)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOrInsertBaseDataRandom)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

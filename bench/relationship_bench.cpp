// Sorted insertion into a relationship's item list: each AddItem bisects for
// the place and shifts the entries after it, so 10^4 calls in random address
// order stay well below a linear scan per call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/references/RkLinkedItem.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

constexpr std::size_t kItemCount = 10000;

void BM_AddItemInRandomOrder(benchmark::State& state) {
  std::vector<RkgCountedPtr<RkProductRelationshipItem>> items;
  items.reserve(kItemCount);
  for (std::size_t i = 0; i < kItemCount; ++i) {
    items.emplace_back(new RkProductRelationshipItem());
  }
  std::shuffle(items.begin(), items.end(), std::mt19937(2026));
  for (auto _ : state) {
    RkProductRelationship relationship;
    for (const auto& item : items) {
      relationship.AddItem(item);
    }
    benchmark::DoNotOptimize(relationship.Items().data);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kItemCount));
  state.counters["us_per_call"] = benchmark::Counter(
      static_cast<double>(state.iterations() * kItemCount),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}
BENCHMARK(BM_AddItemInRandomOrder)->Unit(benchmark::kMillisecond);

}  // namespace

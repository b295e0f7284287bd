// Container costs: RkgArray growth by appends, and RkMapPtrToPtr insert and lookup.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"

namespace {

// Gives the counted-pointer benchmark a concrete type to allocate; it adds nothing to the base.
class Counted : public RkgCountedObjectWithType {};

// Call it after the timing loop, when state.iterations() holds the final count.
void SetPerItem(benchmark::State& state, std::int64_t perIteration) {
  state.SetItemsProcessed(state.iterations() * perIteration);
  // kIsRate divides the item total by the elapsed time and kInvert flips the result into seconds
  // per item: 1,000,000 items in 0.002 s give 2e-9, which the console prints with a nano prefix.
  state.counters["ns_per_item"] = benchmark::Counter(
      static_cast<double>(state.iterations() * perIteration),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ArrayAppendU32(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    // Built anew in each iteration, so the timing covers growth from an empty array and the
    // array's destruction too.
    RkgArray<std::uint32_t> a;
    for (std::uint32_t i = 0; i < n; ++i) a.Append(i);
    benchmark::DoNotOptimize(a.data);
  }
  SetPerItem(state, n);
}

void BM_ArrayAppendPoint3(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  for (auto _ : state) {
    RkgArray<Point3> a;
    for (std::uint32_t i = 0; i < n; ++i) a.Append(Point3(i, i + 1.0, i + 2.0));
    benchmark::DoNotOptimize(a.data);
  }
  SetPerItem(state, n);
}

void BM_ArrayAppendCountedPtr(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  // One shared object: the figure is the array's cost, not the allocator's.
  RkgCountedPtr<Counted> keep(new Counted);
  for (auto _ : state) {
    // keep outlives each of these arrays, so tearing one down does not end the shared object
    // inside the timed loop.
    RkgArray<RkgCountedPtr<Counted>> a;
    for (std::uint32_t i = 0; i < n; ++i) a.Append(keep);
    benchmark::DoNotOptimize(a.data);
  }
  SetPerItem(state, n);
}

// Heap objects as keys, the way the library's old-to-new maps use them.
std::vector<std::uintptr_t> HeapKeys(std::size_t n, std::vector<std::unique_ptr<double>>& owners) {
  owners.clear();
  std::vector<std::uintptr_t> keys;
  keys.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    // All the doubles stay alive together, so the n addresses are distinct. When owners grows it
    // moves the pointers, not the doubles, and the keys already taken stay valid.
    owners.push_back(std::make_unique<double>(static_cast<double>(i)));
    keys.push_back(reinterpret_cast<std::uintptr_t>(owners.back().get()));
  }
  return keys;
}

void BM_MapInsert(benchmark::State& state) {
  std::vector<std::unique_ptr<double>> owners;
  const auto keys = HeapKeys(static_cast<std::size_t>(state.range(0)), owners);
  for (auto _ : state) {
    // A fresh map per pass makes each assignment below insert a new key rather than overwrite one.
    RkMapPtrToPtr map;
    for (std::uintptr_t k : keys) map[k] = k;
    benchmark::DoNotOptimize(map.GetCount());
  }
  SetPerItem(state, static_cast<std::int64_t>(keys.size()));
}

void BM_MapLookup(benchmark::State& state) {
  std::vector<std::unique_ptr<double>> owners;
  const auto keys = HeapKeys(static_cast<std::size_t>(state.range(0)), owners);
  RkMapPtrToPtr map;
  // Filled before the timed loop, so only lookups are measured, and each key looked up has been
  // inserted.
  for (std::uintptr_t k : keys) map[k] = k;
  for (auto _ : state) {
    std::uintptr_t sum = 0;
    for (std::uintptr_t k : keys) {
      std::uintptr_t v = 0;
      map.Lookup(k, v);
      // Summing the values gives the loop a result that depends on each lookup, which
      // DoNotOptimize then keeps alive.
      sum += v;
    }
    benchmark::DoNotOptimize(sum);
  }
  SetPerItem(state, static_cast<std::int64_t>(keys.size()));
}

}  // namespace

BENCHMARK(BM_ArrayAppendU32)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayAppendPoint3)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArrayAppendCountedPtr)->Arg(100000)->Unit(benchmark::kMillisecond);
// Two sizes, 100 times apart, show whether the cost per item holds as the map grows.
BENCHMARK(BM_MapInsert)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapLookup)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

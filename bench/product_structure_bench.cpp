// The product structure at assembly scale: building and tearing down a model
// of 100 prototypes with 100 instances each, the occurrence walk with part
// indices over it, and sorted insertion into a relationship's item list.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "geometry/references/RkLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

constexpr int kPrototypes = 100;
constexpr int kInstances = 100;

// Each prototype has a part; each root instance points at one prototype,
// the way readers lay out assemblies of repeated parts.
RkgCountedPtr<RkModelFile> BuildModel() {
    RkgCountedPtr<RkModelFile> model(new RkModelFile);
    // Each pass makes one part, a prototype built from it and an assembly that takes 100 instances
    // of that prototype. Only the assembly is added to the model directly; the prototype is
    // reached through its instances.
    for (int p = 0; p < kPrototypes; ++p) {
        const RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
        const RkgCountedPtr<RkProductOccurence> prototype(new RkProductOccurence(nullptr, part, nullptr, nullptr));
        const RkgCountedPtr<RkProductOccurence> assembly(new RkProductOccurence);
        for (int i = 0; i < kInstances; ++i) {
            const RkgCountedPtr<RkProductOccurence> instance(new RkProductOccurence);
            instance->SetPrototype(prototype);
            assembly->AddProductOccurence(instance);
        }
        model->AddProductOccurence(assembly.GetPointer(), false);
    }
    return model;
}

void BuildAndDestroyModel(benchmark::State& state) {
    for (auto _ : state) {
        RkgCountedPtr<RkModelFile> model = BuildModel();
        benchmark::DoNotOptimize(model.GetPointer());
        // Dropping the handle inside the loop body counts the teardown in the same measured time
        // as the build.
        model = nullptr;
    }
    // Per prototype there are 100 instances plus the prototype and its assembly: 100 * 102 =
    // 10,200.
    state.counters["occurrences"] = kPrototypes * (kInstances + 2);
}
BENCHMARK(BuildAndDestroyModel)->Unit(benchmark::kMillisecond);

void CollectOccurrencesWithIndices(benchmark::State& state) {
    const RkgCountedPtr<RkModelFile> model = BuildModel();
    // The model is built once, outside the timing. The list and the indices start empty on each
    // pass, so their growth and release are timed with the walk.
    for (auto _ : state) {
        RkProductOccurenceList list;
        RkgArray<std::uint32_t> indices;
        model->CollectProductOccurences(list, &indices, false);
        benchmark::DoNotOptimize(list.data);
    }
}
BENCHMARK(CollectOccurrencesWithIndices)->Unit(benchmark::kMillisecond);

void AddItemInRandomOrder(benchmark::State& state) {
    constexpr int kItems = 10000;
    std::vector<RkgCountedPtr<RkProductRelationshipItem>> items;
    for (int i = 0; i < kItems; ++i) {
        items.emplace_back(new RkProductRelationshipItem);
    }
    // The fixed seed repeats the same permutation in each run with the same standard library.
    std::mt19937 shuffle(2026);
    std::shuffle(items.begin(), items.end(), shuffle);
    for (auto _ : state) {
        // A new relationship per pass makes every insertion sequence start from an empty list;
        // reusing one would offer it items it already holds.
        RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship);
        for (const auto& item : items) {
            relationship->AddItem(item);
        }
        benchmark::DoNotOptimize(relationship->Items().data);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
    // An inverted rate is measured time divided by calls, in seconds: 10 iterations taking 0.5 s
    // are 100,000 calls, so 5e-6.
    state.counters["us_per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kItems),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(AddItemInRandomOrder)->Unit(benchmark::kMillisecond);

}  // namespace

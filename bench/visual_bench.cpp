// The session's material, picture and texture-definition tables scan their
// entries with a full comparison per store, so a store into a table of n
// distinct entries costs in proportion to n; pictures compare their bytes.
// ComputeForEntity scans the father's entity references once per node.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "model/RkPartDefinition.h"
#include "geometry/references/RkStepEntityReference.h"
#include "session/RkStepSession.h"
#include "visual/RkCascadedAttributes.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/materials/RkMaterials.h"
#include "visual/materials/RkPictures.h"
#include "visual/materials/RkTextureDefinitions.h"

namespace {

// One session for the program, started on first use.
RkStepSession& Session() {
    // The static's initialiser runs once, so later calls skip StartSession. All benchmarks here
    // then work on the same session, which is why those that fill a table clear it before each
    // round and once more at the end.
    static const bool started = StartSession(0, nullptr) == 0;
    benchmark::DoNotOptimize(started);
    return palvex::detail::RequireSession();
}

// Takes the number of calls made in one iteration. With 100 calls and 50 iterations, 5000 items
// are counted and the elapsed time is divided by 5000.
void PerCall(benchmark::State& state, std::int64_t calls) {
    state.SetItemsProcessed(state.iterations() * calls);
    state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * calls),
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_StoreMaterialDistinct(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkMaterials& table = Session().Materials();
    std::vector<RkgCountedPtr<RkMaterial>> materials;
    for (std::uint32_t i = 0; i < n; ++i) {
        // Only the second argument varies, and it alone has to make the materials distinct.
        materials.emplace_back(new RkMaterialGeneric(0, 3 * i, 0, 0, 0.5f, 1, 1, 1, 1));
    }
    for (auto _ : state) {
        // Emptying the table is part of the timed round. Without it, later rounds would store
        // materials that are already there. From empty, the stores meet 0, 1, up to n - 1 entries,
        // together 4950 comparisons for n = 100 and 499500 for n = 1000.
        table.Clear();
        for (const RkgCountedPtr<RkMaterial>& material : materials) {
            benchmark::DoNotOptimize(table.StoreMaterial(material, false, nullptr));
        }
    }
    // Has to come before the final Clear. Had two materials been taken as equal, the table would
    // hold fewer than n and the row would measure a different case.
    if (table.Count() != n) {
        state.SkipWithError("materials were not distinct");
    }
    table.Clear();
    PerCall(state, n);
}
BENCHMARK(BM_StoreMaterialDistinct)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// n distinct 1024 x 1024 RGB bitmaps that differ in their last byte only, then
// each of them again.
void BM_StorePictureBitmaps(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkPictures& table = Session().Pictures();
    std::vector<RkgCountedPtr<RkPicture>> pictures;
    RkgArray<std::uint8_t> bytes(1024 * 1024 * 3);
    for (std::uint32_t i = 0; i < n; ++i) {
        // One buffer serves all the pictures. The first 3145727 bytes are the same in each, so a
        // comparison from the front finds no difference before the last byte. The index has to fit
        // in that byte: with more than 256 pictures, values would repeat and the count check would
        // fail.
        bytes.data[bytes.size - 1] = static_cast<std::uint8_t>(i);
        RkgCountedPtr<RkPicture> picture;
        RkPicture::Create(4, bytes, 1024, 1024, picture);
        pictures.push_back(picture);
    }
    for (auto _ : state) {
        table.Clear();
        // The first pass adds each picture to the table and the second finds each one present, so
        // the count remains n after 2n calls.
        for (int pass = 0; pass < 2; ++pass) {
            for (const RkgCountedPtr<RkPicture>& picture : pictures) {
                benchmark::DoNotOptimize(table.StorePicture(picture, nullptr));
            }
        }
    }
    if (table.Count() != n) {
        state.SkipWithError("pictures were not distinct");
    }
    table.Clear();
    // Widened before it is passed, and doubled for the two passes.
    PerCall(state, 2 * std::int64_t{n});
}
BENCHMARK(BM_StorePictureBitmaps)->Arg(16)->Arg(32)->Arg(64)->Unit(benchmark::kMillisecond);

void BM_StoreTextureDefinitionDistinct(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkTextureDefinitions& table = Session().TextureDefinitions();
    std::vector<RkgCountedPtr<RkTextureDefinition>> definitions;
    const RkgArray<double> intensities;
    const RkgArray<std::uint8_t> components;
    for (std::uint32_t i = 0; i < n; ++i) {
        RkTextureDefinition* made = nullptr;
        // The running number i is the only argument that differs between definitions. The new
        // object comes back through made and is handed to a counted pointer at once.
        RkTextureDefinition::Create(i, 2, 0, 0, nullptr, 1, intensities, components, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                    0, 1, 1, nullptr, made);
        definitions.emplace_back(made);
    }
    for (auto _ : state) {
        table.Clear();
        for (const RkgCountedPtr<RkTextureDefinition>& definition : definitions) {
            benchmark::DoNotOptimize(table.StoreTextureDefinition(definition, nullptr));
        }
    }
    if (table.Count() != n) {
        state.SkipWithError("definitions were not distinct");
    }
    table.Clear();
    PerCall(state, n);
}
BENCHMARK(BM_StoreTextureDefinitionDistinct)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 10^5 nodes, each computed from the root's attributes, with k references to
// other entities to scan at every node.
void BM_ComputeForEntity(benchmark::State& state) {
    constexpr std::uint32_t kNodes = 100000;
    const auto k = static_cast<std::uint32_t>(state.range(0));
    // Called only for its effect, so that the session is running before any parts or attributes
    // are made.
    Session();
    std::vector<RkgCountedPtr<RkPartDefinition>> nodes;
    for (std::uint32_t i = 0; i < kNodes; ++i) {
        nodes.emplace_back(new RkPartDefinition);
    }
    RkCascadedAttributes::ReferenceList references;
    // All references point to this one part, which is not among the nodes. No scan finds a match
    // and stops early, so k = 1000 means 10^8 references looked at per round.
    const RkgCountedPtr<RkPartDefinition> elsewhere(new RkPartDefinition);
    for (std::uint32_t i = 0; i < k; ++i) {
        references.Append(new RkStepEntityReference(elsewhere.GetPointer()));
    }
    RkCascadedAttributes root;
    // The root only points to the local list, so the list has to outlive it; being declared first,
    // it is destroyed last. With k = 0 there is no list at all, which gives the cost of the call
    // without a scan.
    root.entityReferences = k != 0 ? &references : nullptr;
    for (auto _ : state) {
        for (const RkgCountedPtr<RkPartDefinition>& node : nodes) {
            // A fresh object for each node, so nothing carries over from the one before; making
            // and destroying it is part of the measured time.
            RkCascadedAttributes son;
            son.ComputeForEntity(*node, root, true, false);
            benchmark::DoNotOptimize(son.show);
        }
    }
    PerCall(state, kNodes);
}
BENCHMARK(BM_ComputeForEntity)->Arg(0)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

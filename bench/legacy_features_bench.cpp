// Feature trees in memory: the deep and the shallow copy of a tree of 10^3
// and 10^4 features (depth 4, one in ten shared by a second parent, each
// with a result and an item reference among 10^3 items), outside and inside
// an entity's copy context, and the pruning of one item. Counters: features
// per second. The same tree in a feature-based entity (its 10^3 items as
// results): native write and read at 8227 (bits per feature), Clone,
// ShallowCopy and the removal of one item.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/RkCurve.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/BenchSession.h"

namespace {

// Also the modulus that picks the items for the references, so trees with more features than this
// reuse items.
constexpr std::uint32_t kItems = 1000;
// Build divides the requested count by this, so a count that is not a multiple of it yields fewer
// features than asked for.
constexpr std::uint32_t kDepth = 4;

using FeaturePtr = RkgCountedPtr<RkFeature>;
using ItemList = RkFeature::ItemList;

void Session() { palvex::bench::EnsureSession(); }

// Keeps the items beside the root, because the benchmarks need the very objects the references
// point to, for removal and for the copy context. The feature count leaves out the root.
struct Tree {
    ItemList items;
    FeaturePtr root;
    std::uint32_t features = 0;
};

// A root with `count` features below it in kDepth levels; every tenth
// feature of a level below the first is also held by a second parent.
Tree Build(std::uint32_t count) {
    Tree tree;
    for (std::uint32_t i = 0; i < kItems; ++i) {
        // Empty curves are enough, since the references only need distinct objects to point to.
        tree.items.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve()));
    }
    tree.root = new RkFeatureGroup();
    std::vector<FeaturePtr> level{tree.root};
    std::uint32_t made = 0;
    // 250 features per level for a count of 1000, and 2500 for 10000.
    const std::uint32_t perLevel = count / kDepth;
    for (std::uint32_t depth = 0; depth < kDepth; ++depth) {
        std::vector<FeaturePtr> next;
        // One child list per parent of the current level, filled first and attached afterwards.
        auto* lists = new RkFeatureParameterArray*[level.size()];
        for (std::size_t p = 0; p < level.size(); ++p) {
            lists[p] = new RkFeatureParameterArray();
        }
        for (std::uint32_t i = 0; i < perLevel; ++i, ++made) {
            const FeaturePtr feature(new RkFeature());
            feature->AddResultReference(new RkFeatureReferenceGeometry(tree.items.data[made % kItems]));
            // 7 has no factor in common with 1000, so any 1000 consecutive features name each item
            // once. The two references of a feature never meet, as 6 * made + 3 is odd and so no
            // multiple of 1000. Example: feature 200 has result item 200 and item reference 1403
            // mod 1000 = 403.
            feature->AddItemReference(new RkFeatureReferenceGeometry(tree.items.data[(made * 7 + 3) % kItems]));
            // The first level hangs entirely on the root. Later levels are as large as their
            // parent level, so each parent gets one child of its own, plus the shared ones.
            const std::size_t parent = i % level.size();
            lists[parent]->Features.Append(feature);
            // With a single parent the next one would be the same again and hold the feature
            // twice, hence the size test. Example: feature i = 10 of the second level is held by
            // parents 10 and 11. A count of 1000 gives 25 shared features on each of three levels,
            // 75 in all.
            if (depth > 0 && i % 10 == 0 && level.size() > 1) {
                lists[(parent + 1) % level.size()]->Features.Append(feature);
            }
            next.push_back(feature);
        }
        for (std::size_t p = 0; p < level.size(); ++p) {
            level[p]->AddParameter(lists[p]);
        }
        // Frees only the array of pointers; the lists themselves were handed to the parents just
        // before.
        delete[] lists;
        level = std::move(next);
    }
    tree.features = made;
    return tree;
}

void BM_FeatureTreeClone(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        // The copy dies at the end of each iteration, so the time includes its release.
        const FeaturePtr copy(tree.root->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    // This flag multiplies the value by the iterations before dividing by the time, so the
    // features of one pass are given here.
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_FeatureTreeShallowCopy(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        const FeaturePtr copy(tree.root->ShallowCopy());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

// As inside an entity's copy: every reference re-pointed to the copy's items.
void BM_FeatureTreeCloneInEntityCopy(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    ItemList copies;
    // The copies stand in the order of the items, so that equal indices pair an item with its
    // copy.
    for (std::uint32_t i = 0; i < kItems; ++i) {
        copies.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve()));
    }
    const ItemList none;
    for (auto _ : state) {
        // Must be alive while Clone runs. It is declared before the copy and so outlives it, and
        // setting it up and taking it down are timed too.
        const FeatureCopyContextScope scope(&tree.items, &none, &copies, &none);
        const FeaturePtr copy(tree.root->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

// A removal changes the tree, so each iteration needs a new one. Building and releasing it happen
// with the clock stopped, which leaves only the removal in the result.
void BM_FeatureTreeRemoveItem(benchmark::State& state) {
    Session();
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
        state.ResumeTiming();
        // Item 5 is the result of feature 5 and the item reference of feature 286 (286 * 7 + 3 =
        // 2005), so two features of the smaller tree name it. The larger one repeats this every
        // 1000 features, which makes 20.
        benchmark::DoNotOptimize(tree.root->RemoveRepresentationItem(tree.items.data[5], 0));
        state.PauseTiming();
        tree = Tree();
        state.ResumeTiming();
    }
}

// The tree's root in one single parameter of an entity whose results are
// the tree's items.
RkgCountedPtr<RkOldFeatureBasedEntity> EntityOf(const Tree& tree) {
    RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    for (std::uint32_t i = 0; i < tree.items.size; ++i) {
        entity->AddResultItem(tree.items.data[i], nullptr);
    }
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = tree.root;
    entity->AddFeature(parameter);
    return entity;
}

// Writing and reading must use the same version, so both contexts take it from here.
constexpr std::uint32_t kNativeVersion = 8227;

// The entity's record at kNativeVersion; false when the write fails.
bool WriteEntity(RkOldFeatureBasedEntity& entity, std::vector<std::uint8_t>& bytes) {
    RkSerializationWriteContext context(kNativeVersion);
    // Runs on the same context before any data is written.
    entity.PrepareSerialize(context);
    RkSerialization stream;
    RkgArray<std::uint8_t> out;
    RkgMemoryOutputSink sink{out};
    RkgOutputBuffer buffer(&sink, 0, 0);
    stream.SetOutput(&buffer);
    stream.SetWriteContext(&context);
    entity.SerializeData(stream);
    // Taken before the section is ended, so the result speaks for the entity's data alone.
    const bool fine = stream.GetStatus() == 0;
    // The section is ended while the output is still attached, and the bytes are copied out only
    // after both steps.
    stream.EndSection();
    stream.SetOutput(nullptr);
    bytes.assign(out.data, out.data + out.size);
    return fine;
}

bool ReadEntity(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(kNativeVersion);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    const RkgCountedPtr<RkOldFeatureBasedEntity> entity(new RkOldFeatureBasedEntity);
    // The new entity is released on return, so a timed read includes its destruction.
    return entity->Deserialize(stream) == 1;
}

constexpr const char* kNoFeatureRecord = "the features' native record fails its write here";

void BM_EntityNativeWrite(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    const auto entity = EntityOf(tree);
    std::vector<std::uint8_t> bytes;
    // A trial write before the clock starts: a failure skips the benchmark, and a success leaves
    // the bytes from which the size counter is taken.
    if (!WriteEntity(*entity, bytes)) {
        state.SkipWithError(kNoFeatureRecord);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(WriteEntity(*entity, bytes));
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
    // The record holds the entity's 1000 items too, so their share per feature is ten times larger
    // at 1000 features than at 10000.
    state.counters["bits/feature"] = 8.0 * static_cast<double>(bytes.size()) / tree.features;
}

void BM_EntityNativeRead(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    const auto entity = EntityOf(tree);
    std::vector<std::uint8_t> bytes;
    // The read is tried only when the write succeeded. Both run once untimed, so the loop repeats
    // a read that is known to work on these bytes.
    if (!WriteEntity(*entity, bytes) || !ReadEntity(bytes)) {
        state.SkipWithError(kNoFeatureRecord);
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadEntity(bytes));
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EntityClone(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    const auto entity = EntityOf(tree);
    for (auto _ : state) {
        const RkgCountedPtr<RkRepresentationItem> copy(entity->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EntityShallowCopy(benchmark::State& state) {
    Session();
    const Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
    const auto entity = EntityOf(tree);
    for (auto _ : state) {
        const RkgCountedPtr<RkRepresentationItem> copy(entity->ShallowCopy());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.counters["features/s"] =
        benchmark::Counter(static_cast<double>(tree.features), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_EntityRemoveItem(benchmark::State& state) {
    Session();
    for (auto _ : state) {
        state.PauseTiming();
        Tree tree = Build(static_cast<std::uint32_t>(state.range(0)));
        auto entity = EntityOf(tree);
        state.ResumeTiming();
        // Takes the same item as BM_FeatureTreeRemoveItem, but starts from the entity, which also
        // lists it among its 1000 results.
        benchmark::DoNotOptimize(entity->RemoveResultItem(tree.items.data[5], 0));
        state.PauseTiming();
        // Entity and tree are both let go while the clock is stopped, so their destruction stays
        // out of the result.
        entity = nullptr;
        tree = Tree();
        state.ResumeTiming();
    }
}

}  // namespace

// The argument is the count passed to Build, and the time shown is for one operation on the whole
// tree.
BENCHMARK(BM_FeatureTreeClone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatureTreeShallowCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatureTreeCloneInEntityCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatureTreeRemoveItem)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_EntityNativeWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityNativeRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityClone)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityShallowCopy)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EntityRemoveItem)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Defines main, so only one source of a linked program may hold it; the other two benches have
// none.
BENCHMARK_MAIN();

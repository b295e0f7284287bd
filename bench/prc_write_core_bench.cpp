#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "PerItemTiming.h"
#include "base/RkPRCBase.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "streaming/RkSerialization.h"
#include "streaming/SubFileSplit.h"
#include "streaming/WriteEntityTable.h"

namespace {

constexpr int kNameCount = 1000000;

// Names of 8 to 40 characters, mostly ASCII with some accented letters.
std::vector<std::u16string> MakeNames() {
    std::mt19937 random(21);
    std::uniform_int_distribution<int> length(8, 40);
    std::uniform_int_distribution<int> letter(0, 27);
    std::vector<std::u16string> names(kNameCount);
    for (std::u16string& name : names) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const int c = letter(random);
            name.push_back(c < 26 ? static_cast<char16_t>(u'a' + c) : (c == 26 ? u'\u00e9' : u'_'));
        }
    }
    return names;
}

void WriteWideStringOfAMillionNames(benchmark::State& state) {
    const std::vector<std::u16string> names = MakeNames();
    std::size_t units = 0;
    for (const std::u16string& name : names) {
        units += name.size();
    }
    for (auto _ : state) {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer out(&sink, 65536, 0);
        RkSerializationWriteContext context;
        RkSerialization stream;
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
        for (const std::u16string& name : names) {
            stream.WriteWideString(name.c_str());
        }
        stream.EndSection();
        stream.SetOutput(nullptr);
        benchmark::DoNotOptimize(bytes.size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * sizeof(char16_t)));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNameCount);
}
BENCHMARK(WriteWideStringOfAMillionNames)->Unit(benchmark::kMillisecond);

// Identifiers for 10^5 occurrences registered in allocation order (argument
// 0) or shuffled (argument 1): the insertion scans from the end, so a
// shuffled order makes it quadratic.
void GetOrAssignUniqueIdOfAHundredThousandEntities(benchmark::State& state) {
    constexpr int kCount = 100000;
    std::vector<RkgCountedPtr<RkProductOccurence>> entities;
    entities.reserve(kCount);
    for (int i = 0; i < kCount; ++i) {
        entities.emplace_back(new RkProductOccurence());
    }
    std::vector<RkPRCAllBase*> order;
    for (const auto& entity : entities) {
        order.push_back(entity.GetPointer());
    }
    std::sort(order.begin(), order.end());
    if (state.range(0) != 0) {
        std::shuffle(order.begin(), order.end(), std::mt19937(21));
    }
    for (auto _ : state) {
        RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
        RkUniqueIdTables tables;
        for (RkPRCAllBase* entity : order) {
            benchmark::DoNotOptimize(tables.GetOrAssignUniqueId(entity, false, *structure));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kCount);
}
BENCHMARK(GetOrAssignUniqueIdOfAHundredThousandEntities)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// n entities made one after another, as a read or a build makes them.
std::vector<RkgCountedPtr<RkPRCBase>> MakeEntities(std::uint32_t n) {
    std::vector<RkgCountedPtr<RkPRCBase>> entities;
    entities.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        entities.emplace_back(new RkPRCBase());
    }
    return entities;
}

// n entities listed as referenced (each twice: the second is refused), their
// write positions set and every one looked up, as a write of a file with n
// filtered entities does: the cost per entity stays flat with n. Only the
// calls are timed: the entities are made before, the table let go after.
void WriteEntityTableReferences(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::vector<RkgCountedPtr<RkPRCBase>> entities = MakeEntities(n);
    palvex::bench::PerItemClock clock(n);
    for (auto _ : state) {
        clock.Start();
        auto table = std::make_unique<WriteEntityTable>();
        for (const auto& entity : entities) {
            benchmark::DoNotOptimize(table->AddReferencedObject(entity.GetPointer()));
        }
        for (const auto& entity : entities) {
            benchmark::DoNotOptimize(table->AddReferencedObject(entity.GetPointer()));
        }
        table->PrepareIndices();
        for (std::uint32_t i = 0; i < n; ++i) {
            table->EntityCounter = i;
            benchmark::DoNotOptimize(table->SetWriteIndex(i));
        }
        for (const auto& entity : entities) {
            benchmark::DoNotOptimize(table->FindWriteIndex(entity.GetPointer()));
        }
        clock.Stop(state);
    }
    clock.Report(state, "s/entity");
}
BENCHMARK(WriteEntityTableReferences)->Apply([](benchmark::internal::Benchmark* row) { palvex::bench::PerItemSizes(row); });

// The plain twin of the row above, the same bytes a entity: a vector of
// the pointers, a flat table of 4-byte positions at most half full (grown by
// doubling), the write positions, each written and read back as the row
// does, without hashing.
void PlainEntityTableTwin(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::vector<RkgCountedPtr<RkPRCBase>> entities = MakeEntities(n);
    palvex::bench::PerItemClock clock(n);
    for (auto _ : state) {
        clock.Start();
        auto objects = std::make_unique<std::vector<const void*>>();
        auto slots = std::make_unique<std::vector<std::uint32_t>>(64, 0u);
        for (std::uint32_t i = 0; i < n; ++i) {
            palvex::bench::PlaceHalfFull(*slots, i, i + 1);
            objects->push_back(entities[i].GetPointer());
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            benchmark::DoNotOptimize((*objects)[(*slots)[2 * std::size_t{i}] - 1] == entities[i].GetPointer());
        }
        auto written = std::make_unique<std::vector<std::uint32_t>>(n, 0xFFFFFFFFu);
        for (std::uint32_t i = 0; i < n; ++i) {
            (*written)[i] = i;
        }
        for (std::uint32_t i = 0; i < n; ++i) {
            benchmark::DoNotOptimize((*written)[(*slots)[2 * std::size_t{i}] - 1]);
        }
        benchmark::DoNotOptimize(objects->data());
        clock.Stop(state);
    }
    clock.Report(state, "s/entity");
}
BENCHMARK(PlainEntityTableTwin)->Apply([](benchmark::internal::Benchmark* row) { palvex::bench::PerItemSizes(row); });

// The split of a model of 100 prototypes, each instantiated 100 times under
// one root.
void WriteProductSubFilesOfTenThousandInstances(benchmark::State& state) {
    constexpr int kPrototypes = 100;
    constexpr int kInstances = 100;
    RkModelFile model;
    auto* root = new RkProductOccurence();
    model.AddProductOccurence(root, true);
    for (int p = 0; p < kPrototypes; ++p) {
        RkgCountedPtr<RkProductOccurence> prototype(new RkProductOccurence());
        for (int i = 0; i < kInstances; ++i) {
            RkgCountedPtr<RkProductOccurence> instance(new RkProductOccurence());
            instance->SetPrototype(prototype);
            root->AddProductOccurence(instance);
        }
    }
    for (auto _ : state) {
        RkSerializationWriteContext context;
        benchmark::DoNotOptimize(WriteProductSubFiles(context, nullptr, model, nullptr));
        model.FileStructures().Clear();
    }
}
BENCHMARK(WriteProductSubFilesOfTenThousandInstances)->Unit(benchmark::kMillisecond);

}  // namespace

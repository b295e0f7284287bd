// PRC representation items, entity references and reference keys: write and
// read through a root write context with one file structure and its linked
// context, and a read context in the linked mode (the library's own files).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "geometry/RkSet.h"
#include "model/RkFileStructure.h"
#include "geometry/references/RkStepEntityReference.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkPrcItems.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

// Times writing and reading of representation items, entity references and key strings, and
// reports rates and encoded sizes. The write side builds its entities, calls PrepareWritePRC on
// the top-level ones against one long-lived write context, then serializes them through Write,
// which returns the bytes. The read side makes those bytes once, untimed, and decodes them in the
// loop through a new ReadSetup per pass, so no read state carries over. Preparation has to come
// before the first write with the same context and is kept out of the timed loops. A failed read
// skips the row before any counters are set.
constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;
constexpr std::uint32_t kModels = 10000;
constexpr std::uint32_t kReferences = 100000;
constexpr std::uint32_t kKeys = 100000;
// Both factors set the size of the set of sets, 100 * 100 = 10^4 point sets, while
// kPointSetsPerSet also sets the width of a level in the chains.
constexpr std::uint32_t kSetsPerSet = 100;
constexpr std::uint32_t kPointSetsPerSet = 100;

// The structure is declared before the context, so it is built first and destroyed last, and the
// raw pointer in the record stays valid for the context's whole life. The linked context is
// created once the record has its structure.
struct WriteSetup {
    WriteSetup() {
        context.FileStructureRecord().SetFileStructure(structure.GetPointer(), 0);
        CreateLinkedContext(context);
    }
    RkgCountedPtr<RkFileStructure> structure{new RkFileStructure()};
    RkSerializationWriteContext context;
};

// Runs the callback on a stream bound to an in-memory sink and returns a copy of what arrived
// there. The copy is taken after EndSection and after the output is detached, so it covers the
// finished section. The write context belongs to the caller and outlives the call, which lets
// repeated passes share one preparation.
std::vector<std::uint8_t> Write(RkSerializationWriteContext& context, const std::function<void(RkSerialization&)>& write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    write(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

// The stream is given a pointer into the caller's vector, so the vector must stay alive and
// unresized while this object is in use. The context is declared first because the stream holds
// its address, and members are destroyed in reverse order.
struct ReadSetup {
    explicit ReadSetup(std::vector<std::uint8_t>& bytes)
        : context(kVersion), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        context.FileStructureRecord().SetFileStructure(new RkFileStructure());
        context.UserDataOpaque = 0;
        context.CreateLinkedContext();
        stream.SetReadContext(&context);
    }
    RkDeserializationContext context;
    RkDeserialization stream;
};

// The byte count is that of one pass, not of the whole run: 10000 entities in 50000 bytes give
// 50000 * 8 / 10000 = 40 bits per entity. The rate is scaled by the iteration count through the
// counter's flag.
void Report(benchmark::State& state, std::uint32_t entities, std::size_t bytes) {
    state.counters["entities/s"] =
        benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/entity"] = static_cast<double>(bytes) * 8.0 / entities;
}

// 10^4 B-rep models; every name distinct, or one name for all (written as
// the one-bit shortcut after the first).
std::vector<RkgCountedPtr<RkRepresentationItem>> Models(bool distinctNames) {
    std::vector<RkgCountedPtr<RkRepresentationItem>> models;
    for (std::uint32_t i = 0; i < kModels; ++i) {
        RkgCountedPtr<RkRepresentationItem> model(new RkBrepModel());
        // The temporary std::string lives to the end of this full expression, so its c_str() is
        // still valid while the RkString is built from it.
        model->SetName(RkString(distinctNames ? ("model " + std::to_string(i)).c_str() : "bolt"));
        models.push_back(model);
    }
    return models;
}

// Writes the items back to back with neither a count nor an end mark, so a reader has to know how
// many to expect; ReadBrepModels loops kModels times for that reason.
std::vector<std::uint8_t> WriteItems(WriteSetup& setup, const std::vector<RkgCountedPtr<RkRepresentationItem>>& items) {
    return Write(setup.context, [&](RkSerialization& s) {
        for (const auto& item : items) {
            WritePrcRepresentationItem(s, item.GetPointer());
        }
    });
}

void PrepareItems(WriteSetup& setup, const std::vector<RkgCountedPtr<RkRepresentationItem>>& items) {
    for (const auto& item : items) {
        item->PrepareWritePRC(setup.context);
    }
}

void WriteBrepModels(benchmark::State& state) {
    const auto models = Models(state.range(0) != 0);
    WriteSetup setup;
    PrepareItems(setup, models);
    std::size_t size = 0;
    for (auto _ : state) {
        size = WriteItems(setup, models).size();
    }
    Report(state, kModels, size);
}
BENCHMARK(WriteBrepModels)->ArgName("distinct names")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void ReadBrepModels(benchmark::State& state) {
    const auto models = Models(state.range(0) != 0);
    WriteSetup setup;
    PrepareItems(setup, models);
    std::vector<std::uint8_t> bytes = WriteItems(setup, models);
    for (auto _ : state) {
        // Set-up of the context and stream is timed with the reads, but spread over 10^4 models.
        ReadSetup read(bytes);
        for (std::uint32_t i = 0; i < kModels; ++i) {
            RkgCountedPtr<RkRepresentationItem> out;
            if (ReadPrcRepresentationItem(read.stream, out) == 0) {
                state.SkipWithError("read failed");
                return;
            }
        }
    }
    Report(state, kModels, bytes.size());
}
BENCHMARK(ReadBrepModels)->ArgName("distinct names")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

RkgCountedPtr<RkPointSet> ThreePoints() {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(0, 1, 0));
    return RkgCountedPtr<RkPointSet>(new RkPointSet(points));
}

// A chain of `depth` sets, each holding 100 point sets and the next set;
// depth 1 with 100 sets of 100 below gives the set of sets.
RkgCountedPtr<RkRepresentationItem> SetOfSets() {
    RkgCountedPtr<RkSet> root(new RkSet());
    for (std::uint32_t i = 0; i < kSetsPerSet; ++i) {
        auto* set = new RkSet();
        for (std::uint32_t j = 0; j < kPointSetsPerSet; ++j) {
            // The temporary counted pointer lasts only to the end of this statement, so the point
            // set's survival rests on the reference the parent set holds.
            set->AddItem(ThreePoints().GetPointer());
        }
        root->AddItem(set);
    }
    return RkgCountedPtr<RkRepresentationItem>(root.GetPointer());
}

RkgCountedPtr<RkRepresentationItem> ChainOfSets(std::uint32_t depth) {
    RkgCountedPtr<RkSet> root(new RkSet());
    // A plain pointer is enough to walk down, since each new set is attached to its parent before
    // it becomes the current level and the root keeps the chain alive.
    RkSet* level = root.GetPointer();
    for (std::uint32_t d = 0; d < depth; ++d) {
        for (std::uint32_t j = 0; j < kPointSetsPerSet; ++j) {
            level->AddItem(ThreePoints().GetPointer());
        }
        // The last level gets no child, so the chain has exactly depth sets. Depth 3 gives three
        // sets and 300 point sets, 303 entities, which matches depth * (1 + 100) in the callers.
        if (d + 1 < depth) {
            auto* next = new RkSet();
            level->AddItem(next);
            level = next;
        }
    }
    return RkgCountedPtr<RkRepresentationItem>(root.GetPointer());
}

// Shared by the write and read rows. Only the root is prepared here, and one untimed write
// supplies both the bytes to decode and the size reported in either mode. The entity count comes
// from the caller and must match the shape of the set, or both counters are wrong.
void WriteAndReadSet(benchmark::State& state, const RkgCountedPtr<RkRepresentationItem>& set, std::uint32_t entities,
                     bool write) {
    WriteSetup setup;
    set->PrepareWritePRC(setup.context);
    std::vector<std::uint8_t> bytes = WriteItems(setup, {set});
    for (auto _ : state) {
        if (write) {
            benchmark::DoNotOptimize(WriteItems(setup, {set}).size());
            continue;
        }
        ReadSetup read(bytes);
        RkgCountedPtr<RkRepresentationItem> out;
        if (ReadPrcRepresentationItem(read.stream, out) == 0) {
            state.SkipWithError("read failed");
            return;
        }
    }
    Report(state, entities, bytes.size());
}

// 1 + 100 sets and 10^4 point sets.
void WriteSetOfSets(benchmark::State& state) {
    // The count is 1 + 100 * 101 = 10101: the root, 100 sets and 10000 point sets.
    WriteAndReadSet(state, SetOfSets(), 1 + kSetsPerSet * (1 + kPointSetsPerSet), true);
}
BENCHMARK(WriteSetOfSets)->Unit(benchmark::kMillisecond);

void ReadSetOfSets(benchmark::State& state) {
    WriteAndReadSet(state, SetOfSets(), 1 + kSetsPerSet * (1 + kPointSetsPerSet), false);
}
BENCHMARK(ReadSetOfSets)->Unit(benchmark::kMillisecond);

// The cost per entity must not grow with the nesting of the user-data blocks.
void WriteNestedSets(benchmark::State& state) {
    const auto depth = static_cast<std::uint32_t>(state.range(0));
    WriteAndReadSet(state, ChainOfSets(depth), depth * (1 + kPointSetsPerSet), true);
}
BENCHMARK(WriteNestedSets)->ArgName("depth")->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

void ReadNestedSets(benchmark::State& state) {
    const auto depth = static_cast<std::uint32_t>(state.range(0));
    WriteAndReadSet(state, ChainOfSets(depth), depth * (1 + kPointSetsPerSet), false);
}
BENCHMARK(ReadNestedSets)->ArgName("depth")->Arg(1)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

// 10^5 references 203 to one entity written before them.
struct References {
    // The target is prepared ahead of the references that point at it, the same order in which
    // Written emits them. All of this happens in the constructor, outside the timed loops.
    References() {
        target->PrepareWritePRC(setup.context);
        for (std::uint32_t i = 0; i < kReferences; ++i) {
            references.emplace_back(new RkStepEntityReference(target.GetPointer()));
            references.back()->PrepareWritePRC(setup.context);
        }
    }
    std::vector<std::uint8_t> Written() {
        return Write(setup.context, [&](RkSerialization& s) {
            target->WritePRC(s);
            for (const auto& reference : references) {
                reference->WritePRC(s);
            }
        });
    }
    WriteSetup setup;
    RkgCountedPtr<RkStepEntityReference> target{new RkStepEntityReference()};
    std::vector<RkgCountedPtr<RkStepEntityReference>> references;
};

void WriteEntityReferences(benchmark::State& state) {
    References references;
    std::size_t size = 0;
    for (auto _ : state) {
        size = references.Written().size();
    }
    Report(state, kReferences, size);
}
BENCHMARK(WriteEntityReferences)->Unit(benchmark::kMillisecond);

// One read: the code and the entity, into a new reference each.
bool ReadReference(RkDeserialization& stream) {
    std::uint32_t code = 0;
    const RkgCountedPtr<RkStepEntityReference> read(new RkStepEntityReference());
    return stream.ReadUnsignedInteger(code) != 0 && read->ReadPRC(stream) != 0;
}

void ReadEntityReferences(benchmark::State& state) {
    References references;
    std::vector<std::uint8_t> bytes = references.Written();
    for (auto _ : state) {
        ReadSetup read(bytes);
        // The bound is inclusive because the target precedes the references in the stream, making
        // 100001 reads. The report still divides by 100000, so the target's share is spread over
        // the references.
        for (std::uint32_t i = 0; i <= kReferences; ++i) {
            if (!ReadReference(read.stream)) {
                state.SkipWithError("read failed");
                return;
            }
        }
    }
    Report(state, kReferences, bytes.size());
}
BENCHMARK(ReadEntityReferences)->Unit(benchmark::kMillisecond);

// 10^5 key strings made and parsed back.
void MakeAndParseKeyStrings(benchmark::State& state) {
    // Only the index changes from key to key, so the strings differ in that part alone. The key
    // and the parsed result are new objects each time, which puts their construction and
    // destruction inside the measured cost.
    RkReferenceUniqueIdentifier reference;
    reference.Uuid = RkUuid(0x33595341, 0x6955B900, 0x00000001, 0xA5A55A5A);
    reference.Type = 310;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kKeys; ++i) {
            reference.Index = static_cast<std::int32_t>(i);
            RkString key;
            MakeUuidKeyString(key, reference);
            RkReferenceUniqueIdentifier parsed;
            benchmark::DoNotOptimize(ParseUuidKeyString(parsed, key));
        }
    }
    state.counters["keys/s"] = benchmark::Counter(kKeys, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(MakeAndParseKeyStrings)->Unit(benchmark::kMillisecond);

}  // namespace

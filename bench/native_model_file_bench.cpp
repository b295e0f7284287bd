// The model file in the library's own layout: a write and read of 10^4
// product definitions as a chain and as a flat list, the definition order
// with scales, the occurrence records of a tree sharing its parts, and the
// entity keys of 10^4 items.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeOccurrenceRecord.h"
#include "serialization/product/RkNativeTreeWalks.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/RkEntityKeyMatching.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "support/BenchSession.h"

namespace {

// Both the write context and the read context are made with this value, so the reader expects the
// layout that the writer produced. The key benchmarks pass a version of their own.
constexpr std::uint32_t kVersion = 5000;
// Also the number of occurrences in the tree benchmark and of items in the key benchmarks, so
// changing it rescales all of them.
constexpr int kDefinitions = 10000;

using DefinitionPtr = RkgCountedPtr<RkProductDefinition>;
using OccurrencePtr = RkgCountedPtr<RkProductOccurence>;

RkCartesianTransformation3d* Scaled(double scale) {
    RkgAxis2Placement axes;
    axes.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return new RkCartesianTransformation3d(axes, false, scale);
}

// A scale of 0.0 stands for no transformation: the relationship then gets a null one, while any
// other value gets a transformation at the origin with that scale.
void Use(RkProductDefinition& father, RkProductDefinition& son, double scale) {
    // The son is already held by other counted pointers and is wrapped again here from its bare
    // address. That works only because the count lives in the object itself, so a son passed in
    // must be a heap object under such counting.
    father.AddSon(RkgCountedPtr<RkProductRelationship>(
        new RkProductRelationship(RkgCountedPtr<RkStep>(&son), scale != 0.0 ? Scaled(scale) : nullptr, nullptr)));
}

// 10^4 definitions, each using the next (a chain) or none (a flat list).
RkgCountedPtr<RkModelFile> DefinitionModel(bool chain) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->AdoptModellerInformation(new RkModellerInformation(1, u"bench"));
    for (int i = 0; i < kDefinitions; ++i) {
        model->ProductDefinitions().Append(DefinitionPtr(new RkProductDefinition()));
    }
    if (chain) {
        RkModelFile::DefinitionList& list = model->ProductDefinitions();
        // Links definition 0 to 1, 1 to 2 and so on up to 9998 to 9999: 9999 relationships, with
        // the last definition left without a son. The nesting is thus as deep as the list is long,
        // which is the hard case for any walk that follows sons.
        for (int i = 0; i + 1 < kDefinitions; ++i) {
            Use(*list.data[i], *list.data[i + 1], 0.0);
        }
    }
    return model;
}

std::vector<std::uint8_t> Write(RkModelFile& model) {
    RkSerializationWriteContext context(kVersion);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkSerialization stream(&model);
    RkgLegacyOutput legacy(stream, &sink);
    stream.SetWriteContext(&context);
    model.Serialize(stream);
    // Closing the section and flushing the legacy output come before the copy below, since output
    // still held back by either would be absent from it. The copy is needed because the array
    // behind the sink ends with this function.
    stream.EndSection();
    legacy.Flush();
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

void WriteAndReadDefinitions(benchmark::State& state, bool chain) {
    // The session is started before the first library object is made, and the other benchmarks
    // here keep the same order.
    palvex::bench::EnsureSession();
    const RkgCountedPtr<RkModelFile> model = DefinitionModel(chain);
    std::size_t size = 0;
    for (auto _ : state) {
        // Each pass writes with a new context and reads into a new, empty model, so no pass
        // profits from the one before. The time covers write, copy and read together, but not the
        // building of the source model.
        const std::vector<std::uint8_t> bytes = Write(*model);
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        const RkgCountedPtr<RkModelFile> back(new RkModelFile());
        stream.SetOwner(back.GetPointer());
        stream.NoStructureBuild = 1;
        // A result of 1 means success. After SkipWithError the loop has to be left by hand, since
        // the library does not end the current pass itself.
        if (back->Deserialize(stream) != 1) {
            state.SkipWithError("the model did not read back");
            break;
        }
        size = bytes.size();
    }
    state.counters["bytes"] = static_cast<double>(size);
}

void SerializeAndDeserializeChainOfDefinitions(benchmark::State& state) { WriteAndReadDefinitions(state, true); }
BENCHMARK(SerializeAndDeserializeChainOfDefinitions)->Unit(benchmark::kMillisecond);

void SerializeAndDeserializeFlatListOfDefinitions(benchmark::State& state) { WriteAndReadDefinitions(state, false); }
BENCHMARK(SerializeAndDeserializeFlatListOfDefinitions)->Unit(benchmark::kMillisecond);

// 100 assemblies under one root, each placing 99 parts with a scale; with
// `imported`, 10 of each assembly's parts (10^3 in all) come in through an
// imported solid of a legacy CSG solid of the assembly instead of a son.
RkProductDefinitionList ScaledAssemblies(bool imported) {
    constexpr int kAssemblies = 100;
    constexpr int kImportedPerAssembly = 10;
    RkProductDefinitionList list;
    const DefinitionPtr root(new RkProductDefinition());
    list.Append(root);
    for (int a = 0; a < kAssemblies; ++a) {
        const DefinitionPtr assembly(new RkProductDefinition());
        list.Append(assembly);
        Use(*root, *assembly, 2.0);
        // The bound is 10000 / 100 = 100, so p runs from 1 to 99. With the root and the 100
        // assemblies the list holds 1 + 100 + 9900 = 10001 definitions, with or without imported
        // parts.
        for (int p = 1; p < kDefinitions / kAssemblies; ++p) {
            const DefinitionPtr part(new RkProductDefinition());
            list.Append(part);
            // With imported set, p from 1 to 10 takes the path below and p from 11 to 99 stays a
            // plain son, which leaves 89 sons in each assembly.
            if (!imported || p > kImportedPerAssembly) {
                Use(*assembly, *part, 0.5);
                continue;
            }
            // No son relationship is made for this part. It is tied to the assembly only through
            // the assembly's representation item: the CSG solid holds a boolean result, whose
            // second operand is the imported solid, and that solid's linked item is the
            // relationship naming the part. The solid is also entered as a father of the part, so
            // the link can be followed from either end.
            auto* solid = new RkImportedSolid;
            const RkgCountedPtr<RkProductRelationship> relationship(
                new RkProductRelationship(RkgCountedPtr<RkStep>(part.GetPointer()), Scaled(3.0), nullptr));
            SetOldMarkupLinkedItems(*solid, relationship.GetPointer());
            part->AddFather(RkgCountedPtr<RkStep>(solid));
            auto* block = new RkBlock;
            block->XLength = block->YLength = block->ZLength = 10;
            assembly->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(
                new RkOldPureCsgSolid(new RkBooleanResult(block, solid, 2))));
        }
    }
    return list;
}

void OrderWithScales(benchmark::State& state, bool imported) {
    palvex::bench::EnsureSession();
    const RkProductDefinitionList list = ScaledAssemblies(imported);
    for (auto _ : state) {
        // Both arrays start empty in each pass, so their growth and release are part of the
        // measured time.
        RkgArray<std::uint32_t> order;
        RkgArray<double> scales;
        // Zero is the success value here, unlike the 1 that Deserialize returns.
        if (ComputeProductDefinitionOrder(list, order, &scales) != 0) {
            state.SkipWithError("the definitions could not be ordered");
            break;
        }
    }
    state.counters["definitions"] = static_cast<double>(list.size);
}

void DefinitionOrderWithScales(benchmark::State& state) { OrderWithScales(state, false); }
BENCHMARK(DefinitionOrderWithScales)->Unit(benchmark::kMillisecond);

void DefinitionOrderWithScalesAndImportedSolids(benchmark::State& state) { OrderWithScales(state, true); }
BENCHMARK(DefinitionOrderWithScalesAndImportedSolids)->Unit(benchmark::kMillisecond);

// A root over 10^4 occurrences sharing 10^3 part definitions.
void TreeRecordsOfSharedParts(benchmark::State& state) {
    palvex::bench::EnsureSession();
    constexpr int kParts = 1000;
    std::vector<RkgCountedPtr<RkPartDefinition>> parts;
    for (int i = 0; i < kParts; ++i) {
        parts.emplace_back(new RkPartDefinition());
    }
    const RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const OccurrencePtr root(new RkProductOccurence());
    for (int i = 0; i < kDefinitions; ++i) {
        // The modulo hands each part to 10 occurrences: part 7, for example, goes to occurrences
        // 7, 1007, 2007 and so on up to 9007.
        root->AddProductOccurence(OccurrencePtr(new RkProductOccurence(nullptr, parts[i % kParts], nullptr, nullptr)));
    }
    model->AddProductOccurence(root.GetPointer(), true);
    // Kept outside the loop, so later passes work on the same tables and the counter below reports
    // what the last pass left in them.
    RkNativeProductTreeTables tree;
    for (auto _ : state) {
        benchmark::DoNotOptimize(BuildNativeTreeRecords(tree, *model, false));
    }
    state.counters["records"] = static_cast<double>(tree.Records.size);
}
BENCHMARK(TreeRecordsOfSharedParts)->Unit(benchmark::kMillisecond);

// 10^4 items of a definition, each with an identifier of its own.
DefinitionPtr DefinitionOfItems(std::vector<RkRepresentationItem*>& items) {
    const DefinitionPtr definition(new RkProductDefinition());
    for (int i = 0; i < kDefinitions; ++i) {
        const RkgCountedPtr<RkRepresentationItem> item(new RkCoordinateSystem());
        item->SetName(u"item");
        // Every item has the same name, so this identifier is what sets them apart. It runs from 1
        // to 10000 and is never 0.
        item->GetSpecificBaseData()->Identifiers().CadPersistentIdentifier = static_cast<std::uint32_t>(i + 1);
        definition->AddRepresentationItem(item);
        // These are bare pointers that own nothing: the definition keeps the items alive, so the
        // caller must hold the returned pointer for as long as it uses the vector.
        items.push_back(item.GetPointer());
    }
    return definition;
}

// The key of each of 10^4 items of a definition, at 6000 (keys/s).
void EntityKeysOfTenThousandItems(benchmark::State& state) {
    palvex::bench::EnsureSession();
    std::vector<RkRepresentationItem*> items;
    // Not read again below, but it must stay in scope because it owns the items that the loop
    // visits.
    const DefinitionPtr definition = DefinitionOfItems(items);
    for (auto _ : state) {
        for (RkRepresentationItem* item : items) {
            RkKeyBytes bytes;
            benchmark::DoNotOptimize(WriteEntityKey(item, 6000, bytes));
        }
    }
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}
BENCHMARK(EntityKeysOfTenThousandItems)->Unit(benchmark::kMillisecond);

// The search for the last of 10^4 items by its key, at 6000: every earlier
// item is compared and refused.
void FindLastOfTenThousandItemsByKey(benchmark::State& state) {
    palvex::bench::EnsureSession();
    std::vector<RkRepresentationItem*> items;
    const DefinitionPtr definition = DefinitionOfItems(items);
    RkKeyBytes key;
    // The key is written once, outside the timing, and at the same version that the search is
    // given.
    WriteEntityKey(items.back(), 6000, key);
    for (auto _ : state) {
        RkPRCAllBase* const found = FindEntityByKey(definition.GetPointer(), 6000, key);
        if (found != items.back()) {
            state.SkipWithError("the key did not find its item");
            break;
        }
        benchmark::DoNotOptimize(found);
    }
    // One search counts as 10000 items, so the reported rate is items passed over per second and
    // not searches per second.
    state.SetItemsProcessed(state.iterations() * kDefinitions);
}
BENCHMARK(FindLastOfTenThousandItemsByKey)->Unit(benchmark::kMillisecond);

}  // namespace

// Defines main for the whole program and runs the benchmarks registered by every source linked
// into it, so a second one in the same program would clash at link time.
BENCHMARK_MAIN();

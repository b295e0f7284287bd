// Feature trees in the native format: the write and the read of a
// feature-based entity holding 10^3 and 10^4 features (depth 4, one in ten
// shared by a second parent, each with a result and an item reference among
// the entity's 10^3 items), in the table layout of the current version.
// Counters: features per second, bits per feature (the record of the
// entity, its 10^3 items included, over the features).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/RkPoint.h"
#include "geometry/features/RkFeature.h"
#include "geometry/features/RkFeatureParameter.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/BenchSession.h"

namespace {

constexpr std::uint32_t kItems = 1000;
constexpr std::uint32_t kDepth = 4;
constexpr std::uint32_t kVersion = 8227;

using FeaturePtr = RkgCountedPtr<RkFeature>;
using EntityPtr = RkgCountedPtr<RkOldFeatureBasedEntity>;

void Session() { palvex::bench::EnsureSession(); }

// An entity with kItems result points and one tree of `count` features in
// kDepth levels below a group root; every tenth feature of a level below the
// first is also held by a second parent.
EntityPtr Build(std::uint32_t count, std::uint32_t& made) {
    EntityPtr entity(new RkOldFeatureBasedEntity());
    for (std::uint32_t i = 0; i < kItems; ++i) {
        entity->AddResultItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3{double(i), 0, 0})), nullptr);
    }
    const auto& items = entity->ResultItems();
    const FeaturePtr root(new RkFeatureGroup());
    std::vector<FeaturePtr> level{root};
    made = 0;
    const std::uint32_t perLevel = count / kDepth;
    for (std::uint32_t depth = 0; depth < kDepth; ++depth) {
        std::vector<FeaturePtr> next;
        std::vector<RkFeatureParameterArray*> lists(level.size());
        for (auto& list : lists) {
            list = new RkFeatureParameterArray();
        }
        for (std::uint32_t i = 0; i < perLevel; ++i, ++made) {
            const FeaturePtr feature(new RkFeature());
            feature->AdoptGeometry(nullptr);
            feature->AddResultReference(new RkFeatureReferenceGeometry(items.data[made % kItems]));
            feature->AddItemReference(new RkFeatureReferenceGeometry(items.data[(made * 7 + 3) % kItems]));
            const std::size_t parent = i % level.size();
            lists[parent]->Features.Append(feature);
            if (depth > 0 && i % 10 == 0 && level.size() > 1) {
                lists[(parent + 1) % level.size()]->Features.Append(feature);
            }
            next.push_back(feature);
        }
        for (std::size_t p = 0; p < level.size(); ++p) {
            level[p]->AddParameter(lists[p]);
        }
        level = std::move(next);
    }
    auto* parameter = new RkFeatureParameterSingle();
    parameter->Feature = root;
    entity->AddFeature(parameter);
    return entity;
}

std::vector<std::uint8_t> Write(RkOldFeatureBasedEntity& entity) {
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream;
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    entity.Serialize(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

void BM_FeatureTreeWrite(benchmark::State& state) {
    Session();
    std::uint32_t features = 0;
    const EntityPtr entity = Build(static_cast<std::uint32_t>(state.range(0)), features);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::vector<std::uint8_t> bits = Write(*entity);
        size = bits.size();
        benchmark::DoNotOptimize(bits.data());
    }
    state.counters["features/s"] =
        benchmark::Counter(double(features) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["bits/feature"] = double(size) * 8.0 / double(features);
}

void BM_FeatureTreeRead(benchmark::State& state) {
    Session();
    std::uint32_t features = 0;
    const EntityPtr entity = Build(static_cast<std::uint32_t>(state.range(0)), features);
    const std::vector<std::uint8_t> bits = Write(*entity);
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
        stream.SetReadContext(&context);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        if (CreateObjectFromTypeId(stream, read) != 1) {
            state.SkipWithError("read failed");
            break;
        }
        benchmark::DoNotOptimize(read.GetPointer());
    }
    state.counters["features/s"] =
        benchmark::Counter(double(features) * double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_FeatureTreeWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FeatureTreeRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

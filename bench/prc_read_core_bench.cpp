// The read core's hot paths: the schema step every entity takes, a schema
// reading Doubles (19 16 1 21: a counted repeat of Doubles) against reading
// them directly, and the unique-identifier tables across their switch to map
// form.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "base/RkPRCBase.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkUniqueIdTables.h"

namespace {

// Large enough that one pass is dominated by the values, so the fixed cost of building a stream or
// a context hardly shows in the per-item rate.
constexpr std::uint32_t kDoubles = 1000000;
constexpr std::uint32_t kEntities = 100000;

// Built on the first call and kept for the whole run, so the schema benchmark and the direct one
// decode the very same bytes. The layout is a type code, a count, then that many Doubles.
const std::vector<std::uint8_t>& DoubleStream() {
    static const std::vector<std::uint8_t> bytes = [] {
        RkgArray<std::uint8_t> out;
        RkgMemoryOutputSink sink(out);
        RkgOutputBuffer buffer(&sink, 0, 0);
        RkgSerialization stream;
        stream.SetOutput(&buffer);
        // The entity's type code, which its reader reads before its description runs.
        stream.WriteUnsignedInteger(999);
        stream.WriteUnsignedInteger(kDoubles);
        for (std::uint32_t i = 0; i < kDoubles; ++i) {
            // The values cycle every 2000 entries: i = 0 gives -1.0, i = 1000 gives 0.0, i = 1999
            // gives about 0.999, then -1.0 again.
            stream.WriteDouble(static_cast<double>(i % 2000) * 0.001 - 1.0);
        }
        stream.EndSection();
        return std::vector<std::uint8_t>(out.data, out.data + out.size);
    }();
    return bytes;
}

// No schema is added to this context, so the loop times the step for a type that has no
// description registered. Context and stream are built once, outside the timing.
void BM_SchemaStepWithoutDescription(benchmark::State& state) {
    const std::uint8_t byte = 0;
    RkDeserializationContext context(8137);
    RkDeserialization stream(&byte, 1, 1);
    stream.SetReadContext(&context);
    for (auto _ : state) {
        benchmark::DoNotOptimize(stream.ReadSchemaForType(310));
    }
}
BENCHMARK(BM_SchemaStepWithoutDescription);

void BM_DoublesThroughSchema(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = DoubleStream();
    for (auto _ : state) {
        RkDeserializationContext context(8137);
        // A repeat needs a scope: the count and the Doubles inside a block.
        auto* schema = new RkgSchema();
        for (std::uint32_t t : {19u, 16u, 1u, 21u}) {
            schema->tokens.Append(t);
        }
        // The key must equal the type code at the head of the stream, because the lookup below
        // uses the code just read.
        context.SchemaRegistry().AddSchema(999, schema);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        std::uint32_t type = 0;
        stream.ReadUnsignedInteger(type);
        if (stream.ReadSchemaForType(type) != 1) {
            state.SkipWithError("the description did not read the Doubles");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * kDoubles);
}
BENCHMARK(BM_DoublesThroughSchema)->Unit(benchmark::kMillisecond);

// The baseline for the schema run: it reads the type code and the count by hand, then loops over
// the values without a context.
void BM_DoublesDirect(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = DoubleStream();
    for (auto _ : state) {
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        std::uint32_t type = 0;
        std::uint32_t count = 0;
        stream.ReadUnsignedInteger(type);
        stream.ReadUnsignedInteger(count);
        double d = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            stream.ReadDouble(d);
        }
        // Only the last value is kept, which is enough to give the reading loop an observable
        // result.
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * kDoubles);
}
BENCHMARK(BM_DoublesDirect)->Unit(benchmark::kMillisecond);

class Entity : public RkPRCBase {
public:
    explicit Entity(std::uint32_t id) { SetEntityUniqueId(*this, id); }
    std::uint32_t GetPRCType() const override { return 310; }
};

// The tables are handed raw pointers, so the entities live in a static vector that outlasts every
// table built from them.
const std::vector<std::unique_ptr<Entity>>& Entities() {
    static const std::vector<std::unique_ptr<Entity>> entities = [] {
        std::vector<std::unique_ptr<Entity>> v;
        // Ids run from 1 to kEntities without gaps. The lookup benchmark walks the same range, so
        // each id it asks for was added.
        for (std::uint32_t i = 1; i <= kEntities; ++i) {
            v.push_back(std::make_unique<Entity>(i));
        }
        return v;
    }();
    return entities;
}

void BM_AddReadEntity(benchmark::State& state) {
    const auto& entities = Entities();
    for (auto _ : state) {
        // Fresh tables on each pass, so that every pass pays for growing from empty; reusing them
        // would add the same ids again.
        RkUniqueIdTables tables;
        for (const auto& e : entities) {
            tables.AddReadEntity(e.get(), 0);
        }
        benchmark::DoNotOptimize(tables.GetTypeTable(310));
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_AddReadEntity)->Unit(benchmark::kMillisecond);

void BM_FindByUniqueId(benchmark::State& state) {
    // Filled before the loop, so only lookups are timed.
    RkUniqueIdTables tables;
    for (const auto& e : Entities()) {
        tables.AddReadEntity(e.get(), 0);
    }
    for (auto _ : state) {
        for (std::uint32_t id = 1; id <= kEntities; ++id) {
            benchmark::DoNotOptimize(tables.FindByUniqueId(310, id));
        }
    }
    state.SetItemsProcessed(state.iterations() * kEntities);
}
BENCHMARK(BM_FindByUniqueId)->Unit(benchmark::kMillisecond);

}  // namespace

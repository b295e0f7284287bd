// PRC topology records on a grid of n x n unit squares sharing their edges:
// the preparation pass, the write of the context with its body, and the read
// of the body record, with the uncompressed bytes and faces per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "GridFixtures.h"
#include "serialization/RkDeserialization.h"
#include "serialization/RkDeserializationContext.h"
#include "serialization/RkPrcTopology.h"
#include "serialization/RkSerializationWriteContext.h"
#include "serialization/RkTopoContextRecord.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"

namespace {

using palvex::bench::PreparedGrid;
using palvex::test::SolidFixture;

// The body's context and the body, as the geometry section writes them.
std::vector<std::uint8_t> WriteSection(RkSerializationWriteContext& context) {
    return palvex::test::SerializedBits(context,
                                        [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); });
}

// The body record read back as the section reader reads each body: with
// the context's record current. Its face count as a check.
std::uint32_t ReadBody(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, topo.GetPointer());
    context.GeometryReferences().SetCurrentRecord(&record);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    std::uint32_t code = 0;
    const bool read = stream.ReadUnsignedInteger(code) == 1 && code == 154 && body->ReadPRC(stream) == 1;
    context.GeometryReferences().SetCurrentRecord(nullptr);
    RkgArray<RkFace*> faces;
    if (read) {
        body->GetFaces(faces, nullptr);
    }
    return faces.size;
}

void SetCounters(benchmark::State& state, const SolidFixture& grid, std::size_t bytes) {
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(grid.faces.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["section_bytes"] = static_cast<double>(bytes);
}

void BM_PrepareWritePRC(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        RkSerializationWriteContext context(8137);
        benchmark::DoNotOptimize(grid.data->PrepareWritePRC(context));
    }
    SetCounters(state, grid, 0);
}

void BM_WritePRC(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each write numbers the items afresh.
        auto* context = new RkSerializationWriteContext(8137);
        grid.data->PrepareWritePRC(*context);
        state.ResumeTiming();
        size = WriteSection(*context).size();
        state.PauseTiming();
        delete context;
        state.ResumeTiming();
    }
    SetCounters(state, grid, size);
}

void BM_ReadPRC(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    RkSerializationWriteContext context(8137);
    grid.data->PrepareWritePRC(context);
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBits(context, [&](RkSerialization& s) { grid.data->WritePRC(s); });
    for (auto _ : state) {
        if (ReadBody(bytes) != grid.faces.size()) {
            state.SkipWithError("the section did not read back");
            break;
        }
    }
    SetCounters(state, grid, bytes.size());
}

}  // namespace

BENCHMARK(BM_PrepareWritePRC)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePRC)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPRC)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

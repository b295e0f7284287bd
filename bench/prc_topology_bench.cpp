// PRC topology records on a grid of n x n unit squares sharing their edges:
// the preparation pass, the write of the context with its body and the read
// back, with the uncompressed section bytes and faces per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "GridFixtures.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoContextRecord.h"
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

// The section read back; its body's face count as a check.
std::uint32_t ReadSection(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    RkContextSerializationHelper& helper = context.GeometryReferences();
    if (helper.ReadTopoContexts(stream) == 0 || helper.Records().size != 1) {
        return 0;
    }
    RkBody* const body = helper.Records().data[0]->GetBody(1);
    if (body == nullptr || !body->IsOfType(kRkBrepDataType)) {
        return 0;
    }
    RkgArray<RkFace*> faces;
    static_cast<RkBrepData*>(body)->GetFaces(faces, nullptr);
    return faces.size;
}

void SetCounters(benchmark::State& state, const SolidFixture& grid, std::size_t bytes) {
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(grid.faces.size()),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    if (bytes != 0) {
        state.counters["section_bytes"] = static_cast<double>(bytes);
    }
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
    const std::vector<std::uint8_t> bytes = WriteSection(context);
    for (auto _ : state) {
        if (ReadSection(bytes) != grid.faces.size()) {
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

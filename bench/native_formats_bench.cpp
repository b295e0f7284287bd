// The native format of B-rep data on a grid of n x n unit squares sharing
// their edges: the write of the body (type id and record, a local item
// table) and the read back through the native topology factory, with the
// bytes per face and faces per second of each phase.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "GridFixtures.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTopoItemTable.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"

namespace {

using palvex::bench::PreparedGrid;
using palvex::test::SolidFixture;

constexpr std::uint32_t kVersion = 8227;

std::vector<std::uint8_t> WriteNative(const SolidFixture& grid) {
    RkSerializationWriteContext context(kVersion);
    grid.data->PrepareSerialize(context);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) { grid.data->Serialize(s); });
}

// The body read back; its face count as a check.
std::uint32_t ReadNative(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    RkgCountedPtr<RkTopoItem> item;
    if (ReadTopoItem(stream, item) == 0 || !item || !item->IsOfType(kRkBrepDataType)) {
        return 0;
    }
    return static_cast<RkBrepData&>(*item).FaceCount();
}

void SetCounters(benchmark::State& state, const SolidFixture& grid, std::size_t bytes) {
    const auto faces = static_cast<double>(grid.faces.size());
    state.counters["faces/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/face"] = static_cast<double>(bytes) / faces;
}

void BM_NativeWrite(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    std::size_t size = 0;
    for (auto _ : state) {
        size = WriteNative(grid).size();
    }
    SetCounters(state, grid, size);
}

void BM_NativeRead(benchmark::State& state) {
    const SolidFixture& grid = PreparedGrid(static_cast<std::uint32_t>(state.range(0)));
    const std::vector<std::uint8_t> bytes = WriteNative(grid);
    for (auto _ : state) {
        if (ReadNative(bytes) != grid.faces.size()) {
            state.SkipWithError("the record did not read back");
            break;
        }
    }
    SetCounters(state, grid, bytes.size());
}

}  // namespace

BENCHMARK(BM_NativeWrite)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NativeRead)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

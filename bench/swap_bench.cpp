// Entity swapping on the 100 x 100 grid (10,000 faces in one context) with
// memory always low: swap out, swap in, the round trip, reading accessors on
// a swapped-out context (1,000 face counts, then 1,000 of each other count),
// and 1,000 tessellation entries of 64 KiB moved into one mapped file. The
// rates are of swap-file bytes: the grid's items are plain, so its file is
// the uncompressed record form (about ten times the bytes of the compressed
// stream form that items with base content still take).

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tessellation/RkProductTessellation.h"
#include "session/RkStepSession.h"
#include "support/SwapFixtures.h"
#include "base/runtime/RkFileMapMgr.h"
#include "topology/swap/RkSwapState.h"
#include "topology/swap/SwapOutEntity.h"
#include "base/runtime/SwapSettings.h"

namespace {

// A session whose cache folder lives in a private temporary folder, swapping
// on with memory always low.
struct SwapBenchSession {
    SwapBenchSession() {
        std::string pattern = "/tmp/palvex-swap-bench-XXXXXX";
        if (::mkdtemp(pattern.data()) != nullptr) {
            folder = pattern;
            ::setenv("TMPDIR", folder.c_str(), 1);
        }
        StartSession(0, nullptr);
        SetSwapThreshold(0);
    }
    ~SwapBenchSession() {
        EndSession();
        std::error_code ignored;
        if (!folder.empty()) {
            std::filesystem::remove_all(folder, ignored);
        }
    }
    std::string folder;
};

SwapBenchSession& Session() {
    static SwapBenchSession session;
    return session;
}

// The grid without the builder's own references, so that swapping out
// really drops its items.
palvex::test::SolidFixture& Grid() {
    Session();
    static palvex::test::SolidFixture grid = [] {
        palvex::test::SolidFixture made = palvex::test::SquareGrid(100);
        made.faces.clear();
        made.edges.clear();
        return made;
    }();
    return grid;
}

std::int64_t FileBytes(const RkTopoContext& context) { return GetSwapFileSize(context.SwapState().FileName().GetText()); }

void SwapOutGrid(benchmark::State& state) {
    RkTopoContext& context = *Grid().context;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (SwapInEntity(context) != 0) {
            state.SkipWithError("the swap file does not read back");
            break;
        }
        SetEntityModified(context, true);
        state.ResumeTiming();
        if (SwapOutEntity(context) != 0 || IsEntityInMemory(context)) {
            state.SkipWithError("the grid did not go out");
            break;
        }
        bytes += FileBytes(context);
    }
    state.SetBytesProcessed(bytes);
    state.counters["file_bytes"] = static_cast<double>(FileBytes(context));
}
BENCHMARK(SwapOutGrid)->Unit(benchmark::kMillisecond);

void SwapInGrid(benchmark::State& state) {
    RkTopoContext& context = *Grid().context;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (SwapOutEntity(context) != 0 || IsEntityInMemory(context)) {
            state.SkipWithError("the grid did not go out");
            break;
        }
        state.ResumeTiming();
        if (SwapInEntity(context) != 0) {
            state.SkipWithError("the swap file does not read back");
            break;
        }
        bytes += FileBytes(context);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(SwapInGrid)->Unit(benchmark::kMillisecond);

void SwapRoundTripGrid(benchmark::State& state) {
    RkTopoContext& context = *Grid().context;
    std::int64_t bytes = 0;
    for (auto _ : state) {
        SetEntityModified(context, true);
        if (SwapOutEntity(context) != 0 || SwapInEntity(context) != 0) {
            state.SkipWithError("the round trip failed");
            break;
        }
        bytes += 2 * FileBytes(context);
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(SwapRoundTripGrid)->Unit(benchmark::kMillisecond);

// The grid put out afresh; null (and the row skipped) when it stays in.
const palvex::test::SolidFixture* GridSwappedOut(benchmark::State& state) {
    palvex::test::SolidFixture& grid = Grid();
    SwapInEntity(*grid.context);
    SetEntityModified(*grid.context, true);
    if (SwapOutEntity(*grid.context) != 0 || IsEntityInMemory(*grid.context)) {
        state.SkipWithError("the grid did not go out");
        return nullptr;
    }
    return &grid;
}

// Counts come from what the swap state keeps: no file is read and the grid
// stays out.
void ReadingAccessorsOnSwappedOutGrid(benchmark::State& state) {
    const palvex::test::SolidFixture* const out = GridSwappedOut(state);
    if (out == nullptr) {
        return;
    }
    const palvex::test::SolidFixture& grid = *out;
    const RkBrepData& data = *grid.data;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(data.FaceCount());
        }
    }
    if (data.FaceCount() != 10000) {
        state.SkipWithError("the grid does not read back");
    }
    if (IsEntityInMemory(*grid.context)) {
        state.SkipWithError("a count brought the grid in");
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(ReadingAccessorsOnSwappedOutGrid)->Unit(benchmark::kMillisecond);

// The other counts, 1,000 of each kind, on the swapped-out grid.
void OtherCountsOnSwappedOutGrid(benchmark::State& state) {
    const palvex::test::SolidFixture* const out = GridSwappedOut(state);
    if (out == nullptr) {
        return;
    }
    const palvex::test::SolidFixture& grid = *out;
    const RkBrepData& data = *grid.data;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i) {
            benchmark::DoNotOptimize(data.NumberOfConnexes());
            benchmark::DoNotOptimize(data.HasSingleConnex());
            benchmark::DoNotOptimize(data.EntityCount());
        }
    }
    if (data.NumberOfConnexes() != 1 || !data.HasSingleConnex() || data.EntityCount() != 10000 ||
        IsEntityInMemory(*grid.context)) {
        state.SkipWithError("wrong counts, or the grid came in");
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(OtherCountsOnSwappedOutGrid)->Unit(benchmark::kMillisecond);

void SwapOutEntityListOfThousandEntries(benchmark::State& state) {
    Session();
    constexpr std::size_t kEntryBytes = 64 * 1024;
    std::int64_t bytes = 0;
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkProductTessellation> tessellation(new RkProductTessellation());
        for (int i = 0; i < 1000; ++i) {
            tessellation->Results().Append(RkgCountedPtr<RkAnyTessData>(new palvex::test::ByteEntry(kEntryBytes, 'x')));
        }
        RkString path;
        MakeSwapFileName(&round, u"pmt", path);
        ++round;
        state.ResumeTiming();
        if (SwapOutEntityList(tessellation.GetPointer(), path) != 0) {
            state.SkipWithError("the list did not go out");
            break;
        }
        bytes += static_cast<std::int64_t>(1000 * kEntryBytes);
        state.PauseTiming();
        tessellation.Release();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(SwapOutEntityListOfThousandEntries)->Unit(benchmark::kMillisecond);

}  // namespace

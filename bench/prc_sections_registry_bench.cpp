/*
 * Measures registering a million faces with a write context and then looking up the index of each
 * one, with the item map either left at its initial size or reserved beforehand. The faces are
 * created once and shared by all passes, while every pass gets a new context, so registration
 * starts from an empty map. Setup and teardown are kept out of the timing by pausing around them.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

constexpr int kItemCount = 1000000;

// Registers a million faces of one context, then finds each; with `sized`
// the context's item map gets room for the count first.
void RegisterAndFindAMillionItems(benchmark::State& state, bool sized) {
    std::vector<RkgCountedPtr<RkFace>> faces;
    faces.reserve(kItemCount);
    for (int i = 0; i < kItemCount; ++i) {
        faces.emplace_back(new RkFace());
    }
    for (auto _ : state) {
        state.PauseTiming();
        {
            RkSerializationWriteContext context(8137);
            RkgCountedPtr<RkTopoContext> topo(new RkTopoContext());
            RkgCountedPtr<RkBrepData> body(new RkBrepData());
            body->SetTopoContext(topo);
            RkContextSerializationHelper& helper = context.ContextHelper();
            // The body must already have its topological context set. Registering it comes before
            // the use of the current record below and before any face is registered.
            helper.RegisterBody(context, body.GetPointer(), 1.0, 1.0);
            if (sized) {
                helper.GetCurrentRecord()->ItemMap.Reserve(kItemCount);
            }
            RkSerialization stream;
            stream.SetWriteContext(&context);
            state.ResumeTiming();
            std::uint8_t isNew = 0;
            // Summing the returned indices gives both loops a result that is used.
            std::uint64_t sum = 0;
            for (const auto& face : faces) {
                sum += stream.RegisterTopoItem(face.GetPointer(), &isNew);
            }
            for (const auto& face : faces) {
                sum += stream.FindTopoItemIndex(face.GetPointer());
            }
            benchmark::DoNotOptimize(sum);
            // Paused before the scope closes, so that destroying the context and its filled map is
            // not timed.
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    // A face counts once although it is both registered and found, so the rate is for pairs of
    // calls.
    state.SetItemsProcessed(state.iterations() * kItemCount);
}

void RegisterTopoItemsWithTheFixedTable(benchmark::State& state) { RegisterAndFindAMillionItems(state, false); }
BENCHMARK(RegisterTopoItemsWithTheFixedTable)->Unit(benchmark::kMillisecond)->Iterations(2);

void RegisterTopoItemsWithASizedTable(benchmark::State& state) { RegisterAndFindAMillionItems(state, true); }
BENCHMARK(RegisterTopoItemsWithASizedTable)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

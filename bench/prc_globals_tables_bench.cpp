// The globals tables of a file structure being written. Build registers every
// session line style through FindOrAddLineStyle, which scans the local styles
// linearly, so n distinct styles cost about n^2/2 matches; materials are
// collected by a linear search too. The topology item table numbers items
// through the landed pointer map (fixed bucket count, no rehashing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "session/RkStepSession.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/materials/RkMaterialGeneric.h"

namespace {

// A session holding n distinct line styles (by width) and m distinct generic
// materials (by shininess), each style on its own colour-less field.
class SessionTables {
public:
    SessionTables(std::uint32_t styles, std::uint32_t materialCount) {
        StartSession(0, nullptr);
        RkStepSession& session = palvex::detail::RequireSession();
        for (std::uint32_t i = 0; i < styles; ++i) {
            RkCategory1LineStyle style;
            style.SetWidth(0.25f + static_cast<float>(i) * 0.125f);
            session.LineStyles().FindOrAdd(style, nullptr);
        }
        for (std::uint32_t i = 0; i < materialCount; ++i) {
            session.Materials().StoreMaterial(
                RkgCountedPtr<RkMaterial>(new RkMaterialGeneric(RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                                RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                                static_cast<float>(i), 1, 1, 1, 1)),
                false, nullptr);
        }
    }
    SessionTables(const SessionTables&) = delete;
    SessionTables& operator=(const SessionTables&) = delete;
    ~SessionTables() { EndSession(); }
};

void BM_BuildGraphicsTables(benchmark::State& state) {
    const auto styles = static_cast<std::uint32_t>(state.range(0));
    const auto materials = static_cast<std::uint32_t>(state.range(1));
    const SessionTables session(styles, materials);
    for (auto _ : state) {
        RkSerializationWriteContext context;
        for (std::uint32_t i = 0; i < styles; ++i) {
            context.PrepareWriteLineStyle(static_cast<std::uint16_t>(i));
        }
        for (std::uint32_t i = 0; i < materials; ++i) {
            context.PrepareWriteMaterial(static_cast<std::int32_t>(i));
        }
        benchmark::DoNotOptimize(context.GraphicsTables().Build(nullptr));
        if (context.GraphicsTables().LineStyles().Count() != styles ||
            context.GraphicsTables().Materials().Count() != materials) {
            state.SkipWithError("styles or materials were merged");
        }
    }
}

void BM_FindOrAddLineStyle(benchmark::State& state) {
    // One call against a local table already holding n styles.
    const auto styles = static_cast<std::uint32_t>(state.range(0));
    const SessionTables session(styles + 1, 0);
    RkSerializationWriteContext context;
    for (std::uint32_t i = 0; i < styles; ++i) {
        context.PrepareWriteLineStyle(static_cast<std::uint16_t>(i));
    }
    WriteGraphicsTables& tables = context.GraphicsTables();
    // The last session style is distinct from all local ones: a full scan.
    // Its first call appends it; later calls find it at the end.
    for (auto _ : state) {
        benchmark::DoNotOptimize(tables.FindOrAddLineStyle(static_cast<std::uint16_t>(styles), context));
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_RegisterAndFindWrittenItems(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    std::vector<std::uint64_t> items(count);
    for (auto _ : state) {
        RkTopoItemTable table(1, nullptr, nullptr, nullptr, 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            table.RegisterWrittenItem(static_cast<std::uint8_t>(i % RkTopoItemTable::kKindCount), &items[i]);
        }
        std::int64_t sum = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            sum += table.FindWrittenIndex(&items[i]);
        }
        benchmark::DoNotOptimize(sum);
    }
    // Items per second: one registration and one lookup each.
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_BuildGraphicsTables)->Args({1000, 1000})->Args({10000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindOrAddLineStyle)->Arg(1000)->Arg(10000);
BENCHMARK(BM_RegisterAndFindWrittenItems)->Arg(1000000)->Unit(benchmark::kMillisecond);

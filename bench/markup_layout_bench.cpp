// Markup layout through the tessellation entries and the drawing of graphics
// blocks. Rates are points or triangles per second. No peer library lays out
// these markups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "markup/representation/graphics/DrawingBlockDrawing.h"
#include "markup/representation/graphics/FilledAreas.h"
#include "rkgeom/core/RkgArray.h"
#include "session/RkStepSession.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

namespace {

void EnsureSession() {
    static const bool started = StartSession(0, nullptr) == 0;
    (void)started;
}

// ---- Drawing blocks ----

// A stored 2D tessellation of `points` points in runs of 100.
RkgCountedPtr<RkStoredW2DTessData> Runs(std::uint32_t points) {
    RkgCountedPtr<RkStoredW2DTessData> tessellation(new RkStoredW2DTessData());
    tessellation->coordinates.Reserve(2 * points);
    for (std::uint32_t i = 0; i < points; ++i) {
        tessellation->coordinates.Append(static_cast<float>(i % 100));
        tessellation->coordinates.Append(static_cast<float>(i / 100));
    }
    for (std::uint32_t run = 0; run < points / 100; ++run) {
        tessellation->mainIndexArray.AppendEntry(100);
    }
    return tessellation;
}

// Plain walk (no style records) or styled walk: one record per run, shown,
// widths alternating and the masks cycling over four stipples.
void BlockWalk(benchmark::State& state, bool styled) {
    EnsureSession();
    const auto points = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkStoredW2DTessData> tessellation = Runs(points);
    RkgArray<GraphicsEntityStyle> styles;
    if (styled) {
        const std::uint16_t masks[4] = {0xFFFF, 0x00FF, 0xF18F, 0x4040};
        for (std::uint32_t r = 0; r <= points / 100; ++r) {
            GraphicsEntityStyle style;
            style.mask = masks[r % 4];
            style.width = r % 2 == 0 ? 0.1f : 0.35f;
            style.red = static_cast<std::uint8_t>(r % 3 * 100);
            styles.Append(style);
        }
    }
    for (auto _ : state) {
        RkKGraphicState graphicState;
        RkMarkupTessData out;
        DrawW2DTessellation(graphicState, styles, *tessellation, out);
        benchmark::DoNotOptimize(out.Codes().data);
    }
    state.SetItemsProcessed(state.iterations() * points);
}
void BM_BlockWalkPlain(benchmark::State& state) { BlockWalk(state, false); }
void BM_BlockWalkStyled(benchmark::State& state) { BlockWalk(state, true); }
BENCHMARK(BM_BlockWalkPlain)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BlockWalkStyled)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A filled area of about `triangles` triangles: a square grid, two per
// cell, every inner corner shared by six triangles.
struct GridArea {
    RkgArray<float> coordinates;
    RkAnyTessIndexArray array;
    std::uint32_t triangles = 0;

    explicit GridArea(std::uint32_t wanted) {
        std::uint32_t n = 1;
        while (2 * n * n < wanted) {
            ++n;
        }
        for (std::uint32_t j = 0; j <= n; ++j) {
            for (std::uint32_t i = 0; i <= n; ++i) {
                coordinates.Append(static_cast<float>(i));
                coordinates.Append(static_cast<float>(j));
            }
        }
        triangles = 2 * n * n;
        array.AppendEntry(triangles);
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint32_t a = j * (n + 1) + i;
                for (std::uint32_t p : {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1}) {
                    array.AppendEntry(2 * p);
                }
            }
        }
    }
    // The loops, merging points by hash or by the linear search.
    void Loops(bool linear, RkgArray<BoundaryChain>& loops) const {
        Point2List points;
        RkgArray<IndexTriangle> found;
        std::uint32_t word = 0;
        GatherFilledAreaTriangles(1, coordinates.data, coordinates.size, array, word, points, found, linear);
        ComputeBoundaryLoops(found, loops);
    }
};

bool SameLoops(const RkgArray<BoundaryChain>& a, const RkgArray<BoundaryChain>& b) {
    if (a.size != b.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < a.size; ++i) {
        const RkgArray<std::uint32_t>& x = a.data[i].points;
        const RkgArray<std::uint32_t>& y = b.data[i].points;
        if (x.size != y.size) {
            return false;
        }
        for (std::uint32_t k = 0; k < x.size; ++k) {
            if (x.data[k] != y.data[k]) {
                return false;
            }
        }
    }
    return true;
}

// Triangles merged and their boundary chained; `linear` is the point search
// the hash replaced. Both forms must give the same loops.
void FilledArea(benchmark::State& state, bool linear) {
    const GridArea area(static_cast<std::uint32_t>(state.range(0)));
    RkgArray<BoundaryChain> hashed;
    RkgArray<BoundaryChain> searched;
    area.Loops(false, hashed);
    area.Loops(true, searched);
    if (!SameLoops(hashed, searched)) {
        state.SkipWithError("the two point searches gave different loops");
        return;
    }
    for (auto _ : state) {
        RkgArray<BoundaryChain> loops;
        area.Loops(linear, loops);
        benchmark::DoNotOptimize(loops.data);
    }
    state.SetItemsProcessed(state.iterations() * area.triangles);
    state.counters["triangles"] = area.triangles;
}
void BM_FilledAreaHashed(benchmark::State& state) { FilledArea(state, false); }
void BM_FilledAreaLinearSearch(benchmark::State& state) { FilledArea(state, true); }
BENCHMARK(BM_FilledAreaHashed)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledAreaLinearSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledAreaLinearSearch)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

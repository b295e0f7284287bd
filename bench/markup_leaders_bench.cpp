// Leaders and notes of the markup representation engine. Rates are calls,
// notes or leaders per second. No peer library lays out these leaders.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "markup/representation/leaders/RkKQuad.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"

namespace {

// Rows of text boxes as a symbol layout fills them: `rows` rows of `perRow`
// boxes 10 wide and 4 high, side by side, the rows stacked downwards.
RkKQuadRows BoxRows(std::uint32_t rows, std::uint32_t perRow) {
    RkKQuadRows boxes;
    boxes.SetRowCount(rows);
    for (std::uint32_t r = 0; r < rows; ++r) {
        boxes.SetQuadCount(r, perRow);
        const double y0 = -4.0 * (r + 1);
        for (std::uint32_t b = 0; b < perRow; ++b) {
            const double x0 = 10.0 * b;
            boxes.SetCorner(r, b, 0, Point3(x0, y0, 0));
            boxes.SetCorner(r, b, 1, Point3(x0, y0 + 4.0, 0));
            boxes.SetCorner(r, b, 2, Point3(x0 + 10.0, y0 + 4.0, 0));
            boxes.SetCorner(r, b, 3, Point3(x0 + 10.0, y0, 0));
        }
    }
    return boxes;
}

// A leader's joining segment from outside across the 50 boxes (10 rows of
// 5) to the middle of the block, filtered as the clipped drawing asks.
void BM_QuadRowsIntersectSegment50(benchmark::State& state) {
    const RkKQuadRows boxes = BoxRows(10, 5);
    const Point3 from(80.0, 10.0, 0.0);
    const Point3 to(25.0, -20.0, 0.0);
    RkgArray<Point3> crossings;
    for (auto _ : state) {
        const bool met = boxes.IntersectSegment(from, to, crossings, true);
        benchmark::DoNotOptimize(met);
        benchmark::DoNotOptimize(crossings.data);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_QuadRowsIntersectSegment50);

}  // namespace

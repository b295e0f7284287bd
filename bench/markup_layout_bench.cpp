// Markup layout through the tessellation entries and the drawing of graphics
// blocks. Rates are markups, points or triangles per second. No peer library
// lays out these markups.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/notes/RkKRiNoa.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "support/CountingAllocator.h"
#include "support/FakeFontManager.h"
#include "support/MarkupFixtures.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "markup/representation/graphics/DrawingBlockDrawing.h"
#include "markup/representation/graphics/FilledAreas.h"
#include "rkgeom/core/RkgArray.h"
#include "session/RkStepSession.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

namespace {

// The start sits in a static's initializer, so it happens on the first call and further calls
// leave the running session alone.
void EnsureSession() {
    static const bool started = StartSession(0, nullptr) == 0;
    (void)started;
}

// ---- Markups through the entry ----

// A framed note at (x, y) with two leaders, over the fake font manager.
RkgCountedPtr<RkMarkup> FramedNote(double x, double y) {
    // Both leaders are placed relative to (x, y), so notes at different grid places have the same
    // shape. One leader has a single point and the other has two.
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    text->lines.Append(RkString(u"ABCD"));
    (void)text->SetPosition(palvex::test::Position2d(x, y));
    text->frameAttachCode = 11;
    text->frameType = 1;
    (void)text->AddLeader(palvex::test::Leader({{x - 10, y - 10}}).GetPointer());
    (void)text->AddLeader(palvex::test::Leader({{x + 30, y - 10}, {x + 20, y - 5}}).GetPointer());
    return RkgCountedPtr<RkMarkup>(text.GetPointer());
}

// The session is started before the fake manager is installed, and each step happens only once
// however many benchmarks call this.
void EnsureFakeFonts() {
    EnsureSession();
    // The comma expression runs the installation for its effect and then yields true, which lets a
    // static initializer guard it.
    static const bool installed = (palvex::test::InstallFakeFontManager(), true);
    (void)installed;
}

// 10^4 notes through the short form, each into its own (reused) buffer.
void BM_NotesShortForm(benchmark::State& state) {
    EnsureFakeFonts();
    constexpr std::uint32_t kNotes = 10000;
    std::vector<RkgCountedPtr<RkMarkup>> notes;
    // The handles start empty and live across the passes: the first pass creates the buffers,
    // later ones pass them in again.
    std::vector<RkgCountedPtr<RkMarkupTessData>> buffers(kNotes);
    for (std::uint32_t i = 0; i < kNotes; ++i) {
        // The integer operations come before the multiplication, giving 100 columns spaced 50
        // apart. Note 250 lands in column 50 of row 2, at x = 2500 and y = 100.
        notes.push_back(FramedNote(i % 100 * 50.0, i / 100 * 50.0));
    }
    RkMarkupTessParam parameters;
    RkMarkupTessScope scope;
    long long blocks = 0;
    for (auto _ : state) {
        // The counter is created anew in each pass and read once the notes are done, so blocks
        // sums the allocations of the timed work only.
        const palvex::test::BlockCount count;
        for (std::uint32_t i = 0; i < kNotes; ++i) {
            if (scope.ComputeMarkupTessellation(notes[i].GetPointer(), parameters, buffers[i], false) != 0) {
                // After SkipWithError the function has to leave the loop itself. Returning here
                // also avoids computing counters from buffers that may not have been filled.
                state.SkipWithError("a note failed");
                return;
            }
        }
        blocks += count.Blocks();
    }
    double codes = 0;
    double floats = 0;
    // The sizes are read once, as the last pass left them, so they are divided by the number of
    // notes only. The allocations were summed over the passes and are divided by the iterations as
    // well.
    for (const auto& buffer : buffers) {
        codes += buffer->Codes().size;
        floats += buffer->Floats().size;
    }
    state.SetItemsProcessed(state.iterations() * kNotes);
    state.counters["code_words_per_markup"] = codes / kNotes;
    state.counters["bytes_per_markup"] = 4.0 * (codes + floats) / kNotes;
    state.counters["allocations_per_markup"] =
        static_cast<double>(blocks) / (static_cast<double>(state.iterations()) * kNotes);
}
BENCHMARK(BM_NotesShortForm)->Unit(benchmark::kMillisecond);

// A block of one polyline and the markups.
RkgCountedPtr<RkDrawingBlock> BlockWith(const std::vector<RkgCountedPtr<RkMarkup>>& markups,
                                        std::uint16_t style = 0xFFFF) {
    RkDrawingBlock* raw = nullptr;
    (void)RkDrawingBlock::Create(raw);
    RkgCountedPtr<RkDrawingBlock> block(raw);
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(40, 0, 0));
    RkgCountedPtr<RkgCurve> curve;
    RkDrwCurve* entity = nullptr;
    // The second call runs only if the polyline was made. If either fails, no curve is added and
    // the block holds just the markups.
    if (MakePolyline(points, 2, curve) == 0 && RkDrwCurve::Create(curve.GetPointer(), entity) == 0) {
        // 0xFFFF stands for no style here, and the curve then gets no record of its own. Any other
        // value is used as an index into the session's line-style table.
        if (style != 0xFFFF) {
            auto* record = new RkSpecificBaseData();
            record->SetLineStyleIndex(style);
            // The record sets the show bit along with the line style, so the curve is marked as
            // shown.
            record->SetBehaviour(RkGraphics::kShowBit);
            entity->SetSpecificBaseData(record);
        }
        block->AddEntity(RkgCountedPtr<RkDrwEntity>(entity));
    }
    for (const auto& markup : markups) {
        (void)block->AddMarkup(markup);
    }
    return block;
}

// A rich-text note whose block embeds 100 notes; a new buffer per request.
void BM_NoaWith100Embedded(benchmark::State& state) {
    EnsureFakeFonts();
    std::vector<RkgCountedPtr<RkMarkup>> embedded;
    for (std::uint32_t i = 0; i < 100; ++i) {
        // A 10 by 10 grid with the same spacing as above: note 37 goes to x = 350, y = 150.
        embedded.push_back(FramedNote(i % 10 * 50.0, i / 10 * 50.0));
    }
    RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
    noa->alternativeTexts.Append(RkString(u"ABCD"));
    (void)noa->SetPosition(palvex::test::Position2d(0, 0));
    // The pointer comes from a temporary handle that ends with this statement, so afterwards the
    // block depends on the hold kept by the note.
    noa->graphics = BlockWith(embedded).GetPointer();
    RkMarkupTessScope scope;
    double own = 0;
    double out = 0;
    for (auto _ : state) {
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkMarkupTessData> buffer;
        RkgCountedPtr<RkKRi> representation;
        // This overload also hands back the representation, which is needed below to reach the
        // note's own buffer besides the final output.
        if (scope.ComputeMarkupTessellation(noa.GetPointer(), parameters, buffer, representation, false) != 0) {
            state.SkipWithError("the note failed");
            return;
        }
        // The cast is unchecked and relies on the markup being an RkMarkupNoa. The reference
        // points into the representation, so it may be used only within this pass.
        const auto& block = static_cast<RkKRiNoa&>(*representation).GetMarkupTessData();
        // The sizes are overwritten and not summed, so the counters show one request, the last.
        own = 4.0 * (block.Codes().size + block.Floats().size);
        out = 4.0 * (buffer->Codes().size + buffer->Floats().size);
    }
    // The embedded drawings are copied into the note's own buffer, once more
    // by its wrapping matrix and once more into the output.
    state.counters["own_buffer_bytes"] = own;
    state.counters["output_bytes"] = out;
    // This figure is computed from the buffer size and not measured. An own buffer of 1,000,000
    // bytes is reported as 3,000,000 bytes copied. If the number of copies changes, the factor
    // must be changed by hand.
    state.counters["bytes_copied"] = 3.0 * own;
}
BENCHMARK(BM_NoaWith100Embedded)->Unit(benchmark::kMillisecond);

// The session's line-style table after two passes over 10^3 graphics
// markups with dashed curves: the second pass must not grow it.
void BM_DashedMarkupsLineStyleTable(benchmark::State& state) {
    EnsureFakeFonts();
    RkStepSession& session = *palvex::detail::CurrentSession();
    RkCategory1LineStyle dashed;
    dashed.SetLinePatternIndex(2);
    dashed.SetExactWidth(0.5);
    // The style is entered before the table is counted, so the dashed style itself is already part
    // of styles_before and can't be mistaken for growth caused by drawing.
    const std::uint16_t style = session.LineStyles().FindOrAdd(dashed, nullptr);
    std::vector<RkgCountedPtr<RkMarkup>> markups;
    for (std::uint32_t i = 0; i < 1000; ++i) {
        RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
        (void)graphics->SetPosition(palvex::test::Position2d(i, 0));
        // The list of markups is empty, so each block holds just its curve, drawn with the shared
        // dashed style.
        graphics->SetGraphics(BlockWith({}, style).GetPointer());
        markups.push_back(RkgCountedPtr<RkMarkup>(graphics.GetPointer()));
    }
    RkMarkupTessScope scope;
    std::uint32_t afterFirst = 0;
    std::uint32_t afterSecond = 0;
    const std::uint32_t before = session.LineStyles().Count();
    for (auto _ : state) {
        for (int pass = 0; pass < 2; ++pass) {
            for (const auto& markup : markups) {
                RkMarkupTessParam parameters;
                RkgCountedPtr<RkMarkupTessData> buffer;
                (void)scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, false);
            }
            (pass == 0 ? afterFirst : afterSecond) = session.LineStyles().Count();
        }
        // The counts of the two passes are compared within one iteration. Growth in the first pass
        // is accepted and reported; growth in the second means that a repeated request added
        // styles again, and the run stops with an error.
        if (afterSecond != afterFirst) {
            state.SkipWithError("the second pass grew the line-style table");
            return;
        }
    }
    // Two passes over 1000 markups make 2000 items per iteration.
    state.SetItemsProcessed(state.iterations() * 2000);
    state.counters["styles_before"] = before;
    state.counters["styles_after_first_pass"] = afterFirst;
    state.counters["styles_after_second_pass"] = afterSecond;
}
BENCHMARK(BM_DashedMarkupsLineStyleTable)->Unit(benchmark::kMillisecond);

// ---- Drawing blocks ----

// A stored 2D tessellation of `points` points in runs of 100.
RkgCountedPtr<RkStoredW2DTessData> Runs(std::uint32_t points) {
    RkgCountedPtr<RkStoredW2DTessData> tessellation(new RkStoredW2DTessData());
    // Two floats are stored per point, so the array is sized once and needn't grow while it is
    // filled.
    tessellation->coordinates.Reserve(2 * points);
    for (std::uint32_t i = 0; i < points; ++i) {
        // The points form horizontal rows, one per run: point 250 lies at (50, 2).
        tessellation->coordinates.Append(static_cast<float>(i % 100));
        tessellation->coordinates.Append(static_cast<float>(i / 100));
    }
    // Only full runs get an entry. With 250 points there would be two runs and the last 50 points
    // would belong to none, so the arguments should be multiples of 100, as those registered below
    // are.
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
    // Left empty for the plain walk; the empty list is the only difference between the two
    // variants.
    RkgArray<GraphicsEntityStyle> styles;
    if (styled) {
        const std::uint16_t masks[4] = {0xFFFF, 0x00FF, 0xF18F, 0x4040};
        // The bound is inclusive, which gives one record more than there are runs: 100000 points
        // make 1000 runs and 1001 records.
        for (std::uint32_t r = 0; r <= points / 100; ++r) {
            GraphicsEntityStyle style;
            // Mask, width and red cycle with periods 4, 2 and 3, so the combination repeats after
            // 12 records. Record 5 gets the second mask, width 0.35 and red 200. Neighbouring
            // records always differ in width, so no two runs in a row share a style.
            style.mask = masks[r % 4];
            style.width = r % 2 == 0 ? 0.1f : 0.35f;
            style.red = static_cast<std::uint8_t>(r % 3 * 100);
            styles.Append(style);
        }
    }
    for (auto _ : state) {
        // State and output are new in each pass, so the output starts empty and its growth is part
        // of the timing.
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
        // Finds the smallest grid that holds at least the wanted number. For 100, n = 7 gives 98
        // and is too small, so n = 8 is taken with 128 triangles.
        while (2 * n * n < wanted) {
            ++n;
        }
        // Points are laid down row by row, n + 1 to a row. The index formula below depends on this
        // order.
        for (std::uint32_t j = 0; j <= n; ++j) {
            for (std::uint32_t i = 0; i <= n; ++i) {
                coordinates.Append(static_cast<float>(i));
                coordinates.Append(static_cast<float>(j));
            }
        }
        triangles = 2 * n * n;
        // The count goes in first, followed by three indices for each triangle.
        array.AppendEntry(triangles);
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                // The lower left corner of the cell. With n = 8, cell i = 1, j = 2 gives a = 2 * 9
                // + 1 = 19, and its triangles are (19, 20, 29) and (19, 29, 28). They share the
                // diagonal and turn the same way, so the diagonal is an inner edge.
                const std::uint32_t a = j * (n + 1) + i;
                for (std::uint32_t p : {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1}) {
                    // Indices refer to floats, not to points: point 29 has its x at position 58
                    // and its y right after it.
                    array.AppendEntry(2 * p);
                }
            }
        }
    }
    // The loops, merging points by hash or by the linear search.
    void Loops(bool linear, RkgArray<BoundaryChain>& loops) const {
        // The point and triangle lists are local, so each call merges from scratch and repeated
        // calls do the same work. Gathering has to come first, because the boundary is chained
        // from the triangles it finds.
        Point2List points;
        RkgArray<IndexTriangle> found;
        std::uint32_t word = 0;
        GatherFilledAreaTriangles(1, coordinates.data, coordinates.size, array, word, points, found, linear);
        ComputeBoundaryLoops(found, loops);
    }
};

// Compares strictly by position: the same loops in another order, or a loop started at another
// point, count as different. Two empty lists are equal.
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
    // Both searches run once before the timing, whichever of them is measured. The hashed row with
    // 100000 triangles therefore also waits for one linear search, though this doesn't enter its
    // result.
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
    // Uses the actual size of the grid and not the argument: an argument of 1000 gives n = 23 and
    // 1058 triangles.
    state.SetItemsProcessed(state.iterations() * area.triangles);
    state.counters["triangles"] = area.triangles;
}
void BM_FilledAreaHashed(benchmark::State& state) { FilledArea(state, false); }
void BM_FilledAreaLinearSearch(benchmark::State& state) { FilledArea(state, true); }
BENCHMARK(BM_FilledAreaHashed)->Arg(100)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilledAreaLinearSearch)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
// The largest size runs only once, because the linear search grows with triangles times points. An
// argument of 100000 gives n = 224, with 50625 points and 301056 triangle corners to look up.
BENCHMARK(BM_FilledAreaLinearSearch)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

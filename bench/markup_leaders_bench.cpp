// Leaders and notes of the markup representation engine. Rates are calls,
// notes or leaders per second. No peer library lays out these leaders.
#include <benchmark/benchmark.h>

#include <cstdint>

#include <vector>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/leaders/RkKQuad.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "session/RkStepSession.h"
#include "support/FakeFontManager.h"
#include "support/MarkupFixtures.h"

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

// A session with the tests' fake font manager (0.5 em advance, ascent
// 0.8, descent -0.2), made once.
void FakeFontSession() {
    static const bool ready = [] {
        const bool started = StartSession(0, nullptr) == 0;
        palvex::test::InstallFakeFontManager();
        return started;
    }();
    benchmark::DoNotOptimize(ready);
}

constexpr std::uint32_t kNoteCount = 10000;

// 10^4 framed notes of 20 characters, each with two leaders of three
// points, spread over the plane.
std::vector<RkgCountedPtr<RkMarkup>> FramedNotes() {
    std::vector<RkgCountedPtr<RkMarkup>> markups;
    markups.reserve(kNoteCount);
    for (std::uint32_t i = 0; i < kNoteCount; ++i) {
        const double x = 100.0 * (i % 100);
        const double y = 50.0 * (i / 100);
        RkgCountedPtr<RkMarkupText> markup(new RkMarkupText());
        markup->lines.Append(RkString(u"Note text of 20 ch."));
        markup->frameType = 1;
        markup->frameAttachCode = 11;
        (void)markup->SetPosition(palvex::test::Position2d(x, y));
        (void)markup->AddLeader(
            palvex::test::Leader({{x - 30, y - 5}, {x - 40, y - 20}, {x - 60, y - 25}}, 17, nullptr, 10)
                .GetPointer());
        (void)markup->AddLeader(
            palvex::test::Leader({{x + 30, y + 5}, {x + 40, y + 20}, {x + 60, y + 25}}, 17, nullptr, 12)
                .GetPointer());
        markups.push_back(RkgCountedPtr<RkMarkup>(markup.GetPointer()));
    }
    return markups;
}

// Each note read, laid out and drawn with its frame and leaders; notes per
// second, with the buffer's entries and bytes per note.
void BM_NotesReadLaidOutDrawn(benchmark::State& state) {
    FakeFontSession();
    const std::vector<RkgCountedPtr<RkMarkup>> markups = FramedNotes();
    RkMarkupTessParam parameters = palvex::test::FixedHeightParameter(10.0f);
    const auto draw = [&](const RkgCountedPtr<RkMarkup>& markup, RkMarkupTessData& buffer) {
        RkKRiNote note;
        (void)note.BuildFromMarkup(markup, parameters);
        note.ApplyPositionPoint();
        RkKGraphicState graphics;
        note.GenerateGraphics(buffer, parameters, graphics);
    };
    for (auto _ : state) {
        for (const RkgCountedPtr<RkMarkup>& markup : markups) {
            RkMarkupTessData buffer;
            draw(markup, buffer);
            benchmark::DoNotOptimize(buffer.Codes().data);
        }
    }
    state.SetItemsProcessed(state.iterations() * kNoteCount);
    // Entries and bytes (code words and floats) of the buffers, untimed.
    double entries = 0.0;
    double bytes = 0.0;
    for (const RkgCountedPtr<RkMarkup>& markup : markups) {
        RkMarkupTessData buffer;
        draw(markup, buffer);
        palvex::detail::WalkMarkupTess(buffer.Codes(), [&](const palvex::detail::MarkupTessCursor&) {
            entries += 1.0;
            return true;
        });
        bytes += 4.0 * (buffer.Codes().size + buffer.Floats().size);
    }
    state.counters["entries_per_note"] = entries / kNoteCount;
    state.counters["bytes_per_note"] = bytes / kNoteCount;
}
BENCHMARK(BM_NotesReadLaidOutDrawn)->Unit(benchmark::kMillisecond);

// Landing leaders (three points, the landing flag) attached in boxes mode
// to 10 rows of 5 boxes, drawn through the link part; leaders per second.
void BM_LandingLeadersInBoxesMode(benchmark::State& state) {
    FakeFontSession();
    constexpr std::int32_t kLeaders = 100;
    RkKRiLink link;
    RkKLinkRiGi& part = link.LinkPart();
    part.BoxesMode = 1;
    part.PrimaryBoxes = BoxRows(10, 5);
    for (std::int32_t i = 0; i < kLeaders; ++i) {
        const double y = -40.0 + 0.4 * i;
        const bool left = (i % 2) == 0;
        const double side = left ? -1.0 : 1.0;
        const std::int32_t index = link.AddLeader(Point3(25.0 + side * 90.0, y + 30.0, 0.0), 0, -1);
        part.AddLeaderPoint(index, Point3(25.0 + side * 60.0, y + 10.0, 0.0));
        part.AddLeaderPoint(index, Point3(25.0 + side * 40.0, y, 0.0));
        part.SetLeaderAnchorCodes(index, i % 50, left ? 10 : 12);
        (void)part.SetLeaderDataFlag(index, 1);
    }
    RkMarkupTessParam parameters = palvex::test::FixedHeightParameter(10.0f);
    const std::uint8_t lineColor[3] = {0, 0, 0};
    const Point3 anchor(0.0, 0.0, 0.0);
    const Point3 normal(0.0, 0.0, 1.0);
    for (auto _ : state) {
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        const bool drawn = part.DrawLeaders(buffer, parameters, graphics, anchor, lineColor, nullptr, 1.0f, 1,
                                            normal, nullptr, nullptr, 1, nullptr);
        benchmark::DoNotOptimize(drawn);
        benchmark::DoNotOptimize(buffer.Codes().data);
    }
    state.SetItemsProcessed(state.iterations() * kLeaders);
}
BENCHMARK(BM_LandingLeadersInBoxesMode);

}  // namespace

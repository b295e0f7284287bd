// GD&T frames, datum targets and split balloons read, laid out and drawn
// through the tessellation entry's short form, with the tests' fake font
// manager and with FreeType over the installed DejaVu Sans and Symbola.
// Rates are markups per second; counters give buffer entries and bytes and
// heap allocations per markup. The text rows build only the rich texts of
// the same markups, so their time over the markup row's is the share of
// text measuring. No peer library lays these markups out.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkRow.h"
#include "markup/SymbolFontName.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/representation/symbols/gdt/RkKToleranceLine.h"
#include "markup/richtext/RichTextBuilder.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"
#include "support/CountingNew.h"
#include "support/FakeFontManager.h"

namespace {

// The choice decides two things in StartFonts: the first argument of StartSession, and whether the
// fake manager and the symbol font name are set up afterwards.
enum class Fonts { Fake, FreeType };

// One session per row: the fake manager at the layout metrics, or the
// session's own manager over the installed fonts.
void StartFonts(Fonts fonts) {
    // Ends whatever session an earlier row may have left, so that no fonts or other session state
    // carry over between the fake and FreeType rows.
    EndSession();
    (void)StartSession(fonts == Fonts::Fake ? 0 : 1, nullptr);
    // This follows StartSession, so the fake manager is put in place with the new session already
    // running. The FreeType rows skip the block and keep what the session set up itself.
    if (fonts == Fonts::Fake) {
        (void)palvex::test::InstallFakeFontManager();
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
    }
}

// Builds a new plane through the origin on each call, so the markups do not share one.
RkgCountedPtr<RkgPlane> Plane() {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return RkgCountedPtr<RkgPlane>(new RkgPlane(placement));
}

RkgCountedPtr<RkMarkupTextProperties> Height(double h) {
    RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties());
    (void)properties->SetCharacterMetrics(h, 0.0, h, 0);
    return properties;
}

RkgCountedPtr<RkRow> Row(std::uint32_t characteristic, const char16_t* value, std::uint32_t zone,
                         std::uint32_t modifier, std::vector<const char16_t*> datums) {
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow());
    row->rowKind = characteristic;
    row->valueText = RkString(value);
    row->zonePrefix = zone;
    row->valueModifier = modifier;
    // The position in the list becomes the reference index, and the first datum alone gets 1 as
    // its last argument. For A, B, C the calls are (0, A, 1), (1, B, 0) and (2, C, 0); an empty
    // list sets no reference.
    for (std::uint32_t i = 0; i < datums.size(); ++i) {
        row->SetReference(i, RkString(datums[i]), i == 0 ? 1 : 0);
    }
    // The base-type handle is built from the raw pointer, so both handles refer to one object. The
    // result takes its hold before the local handle is released, which keeps the row alive for the
    // caller.
    return RkgCountedPtr<RkRow>(row.GetPointer());
}

// Three rows (two sharing their symbol) and the four around-texts.
RkgCountedPtr<RkMarkup> GdtFrame() {
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    // The values, datums and around-texts given here are listed again by hand in FrameTexts. A
    // change to one of them must be made there too, or the two timings no longer describe the same
    // markup.
    frame->rows.Append(Row(10, u"0.05", 1, 1, {u"A", u"B", u"C"}));
    frame->rows.Append(Row(10, u"0.02", 1, 0, {u"A"}));
    frame->rows.Append(Row(8, u"0.01", 0, 2, {u"B"}));
    RkgCountedPtr<RkMarkupGdt> markup(new RkMarkupGdt());
    markup->tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
    markup->SetAdditionalText(0, u"{\\rtf1 2X}");
    markup->SetAdditionalText(1, u"{\\rtf1 ALL AROUND}");
    markup->SetAdditionalText(2, u"{\\rtf1 L}");
    markup->SetAdditionalText(3, u"{\\rtf1 R}");
    markup->frameAttachCode = 11;
    markup->textProperties = Height(2.5);
    (void)markup->SetPosition(new RkMarkupPosition2d(Point2(10.0, 20.0), Plane(), 0.0));
    return RkgCountedPtr<RkMarkup>(markup.GetPointer());
}

// Position, plane and text height are the same as for the frame and the balloon, so the rows
// differ by the kind of markup and its content.
RkgCountedPtr<RkMarkup> DatumTarget() {
    RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
    datum->firstText = RkString(u"A1");
    datum->secondText = RkString(u"B");
    datum->SetTarget(1);
    datum->targetSize = 2.25;
    datum->precision = 0.01;
    datum->targetFlag = 1;
    datum->textProperties = Height(2.5);
    (void)datum->SetPosition(new RkMarkupPosition2d(Point2(10.0, 20.0), Plane(), 0.0));
    return RkgCountedPtr<RkMarkup>(datum.GetPointer());
}

RkgCountedPtr<RkMarkup> SplitBalloon() {
    RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon());
    balloon->kind = 3;
    // The texts are wrapped without a font being set on them, unlike the RTF texts in FrameTexts.
    balloon->firstText = RkStringWithFont(RkString(u"12"));
    balloon->secondText = RkStringWithFont(RkString(u"4X"));
    balloon->textProperties = Height(2.5);
    (void)balloon->SetPosition(new RkMarkupPosition2d(Point2(10.0, 20.0), Plane(), 0.0));
    return RkgCountedPtr<RkMarkup>(balloon.GetPointer());
}

// Shared body of the markup rows. The maker is passed as a function and not as a finished markup,
// because the markup is to be built after StartFonts has set up the session.
void Markups(benchmark::State& state, RkgCountedPtr<RkMarkup> (*make)(), Fonts fonts) {
    StartFonts(fonts);
    const RkgCountedPtr<RkMarkup> markup = make();
    RkMarkupTessParam parameters;
    parameters.DefaultFontName = RkString(u"DejaVu Sans");
    std::uint64_t entries = 0;
    std::uint64_t bytes = 0;
    std::int32_t failures = 0;
    // Taken after the setup, so building the markup and the parameters doesn't count towards the
    // allocations per markup.
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        // The buffer handle starts out empty and the scope is new in each pass, so the figures
        // include creating the output. BM_NotesShortForm, by contrast, passes the same buffers
        // again.
        RkgCountedPtr<RkMarkupTessData> buffer;
        RkMarkupTessScope scope;
        // A non-zero result counts as a failure but does not stop the run. The total shows up in
        // the failures counter, which should be read before the timings are believed.
        failures += scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, false) != 0 ? 1 : 0;
        // A request that leaves no buffer adds nothing to the sums, yet still counts as an
        // iteration in the averages.
        if (buffer) {
            entries += buffer->Codes().size;
            // Code words and floats are taken as 4 bytes each: 100 codes and 300 floats make 1600
            // bytes.
            bytes += 4ull * (buffer->Codes().size + buffer->Floats().size);
        }
        benchmark::DoNotOptimize(buffer.GetPointer());
    }
    const double n = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations());
    state.counters["code_words_per_markup"] = static_cast<double>(entries) / n;
    state.counters["bytes_per_markup"] = static_cast<double>(bytes) / n;
    state.counters["allocations_per_markup"] = static_cast<double>(palvex::bench::AllocationCount() - before) / n;
    // This is a total over all passes, while the three counters above are averages per markup.
    state.counters["failures"] = failures;
    EndSession();
}

// The rich texts the frame builds: its cells, symbols and around-texts.
void FrameTexts(benchmark::State& state, Fonts fonts) {
    StartFonts(fonts);
    RkMarkupTessParam parameters;
    parameters.DefaultFontName = RkString(u"DejaVu Sans");
    std::vector<RkStringWithFont> texts;
    const auto plain = [&](const RkString& text) { texts.emplace_back(text); };
    // One symbol per row of the frame. The first two rows share theirs, so 32 is listed twice.
    for (std::uint32_t code : {32u, 32u, 7u}) {
        plain(SymbolEscape(code));
    }
    RkString value = SymbolEscape(25);
    // The 4 is the number of characters in 0.05 and has to change along with the text.
    value.Append(4, u"0.05");
    plain(value);
    plain(RkString(u"0.02"));
    plain(RkString(u"0.01"));
    // The datums of the three rows in sequence: A, B, C, then A, then B. Repeated letters stay in
    // the list, so that the texts match the frame's cells one for one.
    for (const char16_t* datum : {u"A", u"B", u"C", u"A", u"B"}) {
        plain(RkString(datum));
    }
    for (const char16_t* around : {u"{\\rtf1 2X}", u"{\\rtf1 ALL AROUND}", u"{\\rtf1 L}", u"{\\rtf1 R}"}) {
        RkStringWithFont rtf{RkString(around)};
        // The around-texts hold RTF source, and this font name is set on them alone; the plain
        // texts above go without one.
        rtf.SetFont(RkString(u"QRV_RTF_CODE"));
        texts.push_back(rtf);
    }
    for (auto _ : state) {
        for (const RkStringWithFont& text : texts) {
            auto rich = CreateRichText(text, parameters, 1.0f, 2.5f);
            benchmark::DoNotOptimize(rich.GetPointer());
        }
    }
    // One item is the full set of 3 symbols, 3 values, 5 datums and 4 around-texts, 15 in all.
    // That makes the rate comparable with the markups per second of the frame rows.
    state.SetItemsProcessed(state.iterations());
    EndSession();
}

// These wrappers bind a maker and a font choice, since BENCHMARK registers a function that takes
// the state alone.
void BM_GdtFrame_Fake(benchmark::State& state) { Markups(state, GdtFrame, Fonts::Fake); }
void BM_GdtFrame_FreeType(benchmark::State& state) { Markups(state, GdtFrame, Fonts::FreeType); }
void BM_GdtFrameTexts_Fake(benchmark::State& state) { FrameTexts(state, Fonts::Fake); }
void BM_GdtFrameTexts_FreeType(benchmark::State& state) { FrameTexts(state, Fonts::FreeType); }
void BM_DatumTarget_Fake(benchmark::State& state) { Markups(state, DatumTarget, Fonts::Fake); }
void BM_DatumTarget_FreeType(benchmark::State& state) { Markups(state, DatumTarget, Fonts::FreeType); }
void BM_SplitBalloon_Fake(benchmark::State& state) { Markups(state, SplitBalloon, Fonts::Fake); }
void BM_SplitBalloon_FreeType(benchmark::State& state) { Markups(state, SplitBalloon, Fonts::FreeType); }

BENCHMARK(BM_GdtFrame_Fake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdtFrame_FreeType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdtFrameTexts_Fake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GdtFrameTexts_FreeType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatumTarget_Fake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DatumTarget_FreeType)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitBalloon_Fake)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SplitBalloon_FreeType)->Unit(benchmark::kMicrosecond);

}  // namespace

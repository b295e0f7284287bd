// Rich text over the pinned DejaVu Sans: the RTF reader on a long note
// (bytes per second), rich text built and laid out from RTF and from a plain
// string (characters per second), and a laid-out block drawn into a markup
// buffer. No peer library reads this RTF subset or draws into this stream.
#include <benchmark/benchmark.h>

#include <string>

#include "base/RkString.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RichTextFromRtf.h"
#include "markup/richtext/RtfReader.h"
#include "session/RkStepSession.h"

namespace {

void StartOnce() {
    static const bool started = [] {
        StartSession(0, nullptr);
        RkFontMgrInitializationData data;
        const std::string path = PALVEX_FONT_DEJAVUSANS;
        data.fontNames.push_back(std::u16string(path.begin(), path.end()));
        data.defaultFontName = u"DejaVu Sans";
        FontLibCreateFontMgr(data);
        return true;
    }();
    benchmark::DoNotOptimize(started);
}

// A note of `paragraphs` paragraphs with colours, fonts, styles, a fraction
// and a small table every tenth paragraph.
std::u16string Note(int paragraphs) {
    std::u16string text =
        u"{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\colortbl;\\red200\\green0\\blue0;\\red0\\green0\\blue200;}";
    for (int p = 0; p < paragraphs; ++p) {
        text += u"{\\f0\\fs3500\\cf1 Paragraph }{\\b\\cf2 bold words} and {\\i italic ones}, caf\\'e9 \\u8364? 42";
        if (p % 10 == 0) {
            text += u"{\\fractionnumerator2 1}{\\fractiondenominator 4}{\\fractionend  }";
        }
        text += u"\\par\n";
    }
    text += u"}";
    return text;
}

std::u16string Plain(int lines) {
    std::u16string text;
    for (int l = 0; l < lines; ++l) {
        text += u"Line of plain markup text with a symbol <!n!> and digits 0123456789\r\n";
    }
    return text;
}

void BM_RtfReaderParse(benchmark::State& state) {
    StartOnce();
    const std::u16string text = Note(static_cast<int>(state.range(0)));
    const RkString source(text.c_str());
    std::int64_t runs = 0;
    for (auto _ : state) {
        RtfReader reader;
        benchmark::DoNotOptimize(reader.Parse(source));
        runs += reader.RunCount();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
    state.counters["runs"] = benchmark::Counter(static_cast<double>(runs), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RtfReaderParse)->Arg(10)->Arg(1000);

void BM_BuildFromRtf(benchmark::State& state) {
    StartOnce();
    const std::u16string text = Note(static_cast<int>(state.range(0)));
    const RkString source(text.c_str());
    for (auto _ : state) {
        RkMarkupTessParam param;
        benchmark::DoNotOptimize(BuildRichTextFromRtf(source, param, false));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BuildFromRtf)->Arg(10)->Arg(200);

void BM_BuildFromString(benchmark::State& state) {
    StartOnce();
    const std::u16string text = Plain(static_cast<int>(state.range(0)));
    const RkString source(text.c_str());
    RkFontKey key;
    FontLibFindFontKey(u"DejaVu Sans", 10, 1, key, PRCCharSetDefault);
    for (auto _ : state) {
        RkMarkupTessParam param;
        benchmark::DoNotOptimize(BuildRichTextFromString(source, key, param, 1.0f, 0.0f));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_BuildFromString)->Arg(10)->Arg(500);

void BM_DrawRichText(benchmark::State& state) {
    StartOnce();
    RkMarkupTessParam param;
    const RkgCountedPtr<RkLinesRichText> root =
        BuildRichTextFromRtf(RkString(Note(static_cast<int>(state.range(0))).c_str()), param, false);
    std::int64_t words = 0;
    for (auto _ : state) {
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        DrawRichText(*root, buffer, param, graphics, true, false, 0);
        words += buffer.Codes().size;
    }
    state.counters["words"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DrawRichText)->Arg(10)->Arg(200);

}  // namespace

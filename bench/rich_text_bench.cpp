// Rich text over the pinned DejaVu Sans: the RTF reader on a long note
// (bytes per second), rich text built and laid out from RTF and from a plain
// string (characters per second), and a laid-out block drawn into a markup
// buffer. A whole note (10,000 characters with character spacing, so drawn
// character by character, and a 20 x 20 table) is parsed, built, laid out and
// drawn over the fake manager and over FreeType. The peer is HarfBuzz shaping
// the same text with the same face, against the manager's measuring path.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#if PALVEX_BENCH_HARFBUZZ
#include <hb.h>
#endif

#include "support/FakeFontManager.h"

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

void UseFreeType() {
    FontLibDeleteFontMgr();
    RkFontMgrInitializationData data;
    const std::string path = PALVEX_FONT_DEJAVUSANS;
    data.fontNames.push_back(std::u16string(path.begin(), path.end()));
    data.defaultFontName = u"DejaVu Sans";
    FontLibCreateFontMgr(data);
}

// Each benchmark names its manager; the FreeType one unless it asks for the fake.
void StartOnce(bool fake = false) {
    static const bool started = [] {
        StartSession(0, nullptr);
        return true;
    }();
    benchmark::DoNotOptimize(started);
    static int current = -1;
    if (current != (fake ? 1 : 0)) {
        if (fake) {
            FontLibDeleteFontMgr();
            palvex::test::InstallFakeFontManager();
        } else {
            UseFreeType();
        }
        current = fake ? 1 : 0;
    }
}

// Plain words, 10,000 characters of them.
std::u16string Words() {
    std::u16string text;
    const std::u16string word = u"Tolerance zone 0.05 A B C datum ";
    while (text.size() < 10000) {
        text += word;
    }
    text.resize(10000);
    return text;
}

// The words as an RTF note in paragraphs of 100 characters, then a 20 x 20 table.
std::u16string LongNote() {
    const std::u16string words = Words();
    std::u16string text = u"{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Sans;}}{\\f0\\fs3500 ";
    for (std::size_t i = 0; i < words.size(); i += 100) {
        text += words.substr(i, 100) + u"\\par ";
    }
    for (int r = 0; r < 20; ++r) {
        text += u"\\trowd";
        for (int c = 1; c <= 20; ++c) {
            text += u"\\cellx" + std::u16string(1, u'0' + static_cast<char16_t>(c / 10)) +
                    std::u16string(1, u'0' + static_cast<char16_t>(c % 10)) + u"00";
        }
        for (int c = 0; c < 20; ++c) {
            text += u" c\\cell";
        }
        text += u"\\row";
    }
    text += u"}}";
    return text;
}

// The entries of a buffer, a block's opening and closing counted as entries
// of their own: a polyline or block word is followed by its float count only,
// any other entry by its integers.
std::int64_t EntryCount(const RkMarkupTessData& buffer) {
    const RkgArray<std::uint32_t>& codes = buffer.Codes();
    std::int64_t count = 0;
    for (std::uint32_t i = 0; i + 1 < codes.size; ++count) {
        const std::uint32_t word = codes[static_cast<std::int32_t>(i)];
        const bool bare = RkMarkupTessData::Classify(word) == RkMarkupTessData::EntryClass::PolyLine ||
                          RkMarkupTessData::IsBlockCode(word);
        i += 2 + (bare ? 0 : RkMarkupTessData::CountOf(word));
    }
    return count;
}

// Parse, build, lay out and draw the whole note; per character of its text.
void BM_RichTextNote(benchmark::State& state) {
    const bool fake = state.range(0) != 0;
    StartOnce(fake);
    const std::u16string text = LongNote();
    const RkString source(text.c_str());
    RkMarkupTessParam param;
    param.DefaultFontName = RkString(fake ? u"Fake Sans" : u"DejaVu Sans");
    param.CharSpacing = 0.1f;
    std::int64_t entries = 0;
    std::int64_t texts = 0;
    for (auto _ : state) {
        RkMarkupTessParam call = param;
        const RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromRtf(source, call, false);
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        DrawRichText(*root, buffer, call, graphics, false, false, 0);
        entries += EntryCount(buffer);
        texts += buffer.Texts().size;
    }
    // The words and one character per table cell.
    const double characters = 10000.0 + 400.0;
    state.SetLabel(fake ? "fake manager" : "FreeType, DejaVu Sans");
    state.counters["time_per_char"] = benchmark::Counter(
        characters, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["entries_per_char"] =
        benchmark::Counter(static_cast<double>(entries) / static_cast<double>(state.iterations()) / characters);
    state.counters["texts_per_char"] =
        benchmark::Counter(static_cast<double>(texts) / static_cast<double>(state.iterations()) / characters);
}
BENCHMARK(BM_RichTextNote)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_RtfReaderParseNote(benchmark::State& state) {
    StartOnce();
    const std::u16string text = LongNote();
    const RkString source(text.c_str());
    for (auto _ : state) {
        RtfReader reader;
        benchmark::DoNotOptimize(reader.Parse(source));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size() * sizeof(char16_t)));
}
BENCHMARK(BM_RtfReaderParseNote);

// The manager's measuring path on the 10,000 words: their vector width.
void BM_MeasureWords(benchmark::State& state) {
    StartOnce();
    const std::u16string words = Words();
    RkFontKey key;
    FontLibFindFontKey(u"DejaVu Sans", 10, 1, key, PRCCharSetDefault);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FontLibCreateTextByVector(key, words.c_str(), nullptr));
    }
    state.counters["time_per_char"] = benchmark::Counter(static_cast<double>(words.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_MeasureWords);

#if PALVEX_BENCH_HARFBUZZ
// The peer: HarfBuzz shapes the same words with the same face and sums the advances.
void BM_HarfBuzzShapeWords(benchmark::State& state) {
    std::ifstream file(PALVEX_FONT_DEJAVUSANS, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()), HB_MEMORY_MODE_READONLY,
                                     nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const std::u16string words = Words();
    // One buffer for every run, emptied before each, as HarfBuzz's users
    // keep theirs: a buffer made per run times its allocation too.
    hb_buffer_t* buffer = hb_buffer_create();
    for (auto _ : state) {
        hb_buffer_clear_contents(buffer);
        hb_buffer_add_utf16(buffer, reinterpret_cast<const std::uint16_t*>(words.data()),
                            static_cast<int>(words.size()), 0, static_cast<int>(words.size()));
        hb_buffer_guess_segment_properties(buffer);
        hb_shape(font, buffer, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
        std::int64_t advance = 0;
        for (unsigned i = 0; i < count; ++i) {
            advance += positions[i].x_advance;
        }
        benchmark::DoNotOptimize(advance);
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    state.counters["time_per_char"] = benchmark::Counter(static_cast<double>(words.size()),
                                                       benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
}
BENCHMARK(BM_HarfBuzzShapeWords);
#endif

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

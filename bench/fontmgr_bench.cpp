// Font lookup and text measuring over the pinned DejaVu Sans file.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "fontmgr/RkFontMgr.h"

namespace {

// The path macro must be defined by the build. Its bytes are widened one by one into char16_t,
// which gives the right text for an ASCII path; nothing is decoded.
RkFontMgrInitializationData PinnedSans() {
    RkFontMgrInitializationData data;
    const std::string path = PALVEX_FONT_DEJAVUSANS;
    data.fontNames.push_back(std::u16string(path.begin(), path.end()));
    return data;
}

// 64 characters plus the terminator. MeasureLatinTextWarm counts them with length(), which leaves
// the terminator out.
const char16_t kLatin64[] = u"The quick brown fox jumps over the lazy dog, then naps: 01234567";

void FindCachedName(benchmark::State& state) {
    FontLibCreateFontMgr(PinnedSans());
    RkFontKey key;
    // This untimed lookup makes the name known to the manager, so that the loop repeats a request
    // already answered once.
    FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault));
    }
    FontLibDeleteFontMgr();
}
BENCHMARK(FindCachedName);

// Each name is new to the manager: one fontconfig match per name.
void FindDistinctNamesOnAFreshManager(benchmark::State& state) {
    // The names are made ahead of the loop so that string building stays out of the timing.
    std::vector<std::u16string> names;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "Family " + std::to_string(i);
        names.emplace_back(name.begin(), name.end());
    }
    RkFontKey key;
    for (auto _ : state) {
        state.PauseTiming();
        // A new manager per iteration is what keeps the names unknown: with one manager for the
        // whole run, only the first pass would meet them for the first time.
        FontLibCreateFontMgr(PinnedSans());
        state.ResumeTiming();
        for (const std::u16string& name : names) {
            benchmark::DoNotOptimize(FontLibFindFontKey(name.c_str(), 12, 1, key, PRCCharSetDefault));
        }
        state.PauseTiming();
        FontLibDeleteFontMgr();
        state.ResumeTiming();
    }
    // One item is one lookup, and the 100 must match the number of names built above.
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(FindDistinctNamesOnAFreshManager)->Unit(benchmark::kMicrosecond);

void MeasureLatinTextWarm(benchmark::State& state) {
    FontLibCreateFontMgr(PinnedSans());
    RkFontKey key;
    FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault);
    // The first call does the loading that MeasureLatinTextFirstCall times, so it is made here
    // once before the loop.
    FontLibCreateTextByVector(key, kLatin64, nullptr);
    for (auto _ : state) {
        benchmark::DoNotOptimize(FontLibCreateTextByVector(key, kLatin64, nullptr));
    }
    state.SetItemsProcessed(state.iterations() * (std::char_traits<char16_t>::length(kLatin64)));
    FontLibDeleteFontMgr();
}
BENCHMARK(MeasureLatinTextWarm);

// The face is read and opened, and every glyph loaded, within the call.
void MeasureLatinTextFirstCall(benchmark::State& state) {
    RkFontKey key;
    for (auto _ : state) {
        state.PauseTiming();
        FontLibCreateFontMgr(PinnedSans());
        // The key is looked up again because each iteration has a new manager. The lookup is
        // untimed, which leaves the text call alone in the measurement.
        FontLibFindFontKey(u"DejaVu Sans", 12, 1, key, PRCCharSetDefault);
        state.ResumeTiming();
        benchmark::DoNotOptimize(FontLibCreateTextByVector(key, kLatin64, nullptr));
        state.PauseTiming();
        FontLibDeleteFontMgr();
        state.ResumeTiming();
    }
}
BENCHMARK(MeasureLatinTextFirstCall)->Unit(benchmark::kMicrosecond);

}  // namespace

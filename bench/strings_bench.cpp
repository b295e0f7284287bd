// Text conversions, formatting and message lookups.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/output/MessageFileScrambler.h"
#include "base/output/RkMessageText.h"
#include "base/RkString.h"

namespace {

constexpr std::size_t kMiB = 1 << 20;

// Mixed text: ASCII, two-byte, three-byte and four-byte characters.
std::u16string MixedText(std::size_t units) {
    // The space behind each hex escape also ends it; a letter such as "a" there would be read as
    // another hex digit. One pattern is 22 UTF-16 units and 27 UTF-8 bytes.
    const std::u16string pattern = u"Palvex text caf\x00E9 \x20AC \xD83D\xDE00 ";
    std::u16string text;
    // Only whole patterns are added, so a surrogate pair is never cut. The result may be a little
    // shorter than asked: 524,288 units give 23,831 patterns, or 524,282 units.
    while (text.size() + pattern.size() <= units) {
        text += pattern;
    }
    return text;
}

void BM_WideToUtf8(benchmark::State& state) {
    const std::u16string text = MixedText(kMiB / 2);
    for (auto _ : state) {
        char* utf8 = WideToUtf8(text.c_str());
        benchmark::DoNotOptimize(utf8);
        // The caller owns the converted text and returns it with free; that is part of the timed
        // work.
        std::free(utf8);
    }
    // Counts input bytes, two per UTF-16 unit, whereas BM_Utf8ToWide counts UTF-8 bytes, so the
    // two rates have different bases.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size() * 2));
}
BENCHMARK(BM_WideToUtf8);

void BM_Utf8ToWide(benchmark::State& state) {
    const std::u16string text = MixedText(kMiB / 2);
    char* source = WideToUtf8(text.c_str());
    std::string utf8(source);
    std::free(source);
    utf8.resize(std::min(utf8.size(), kMiB));
    while (!utf8.empty() && (static_cast<unsigned char>(utf8.back()) & 0xC0) == 0x80) utf8.pop_back();
    // With the trailing continuation bytes gone, a lead byte at the end has lost its character and
    // goes too. An ending E2 82 AC is removed whole, so the input never stops inside a character.
    if (!utf8.empty() && static_cast<unsigned char>(utf8.back()) >= 0xC0) utf8.pop_back();
    for (auto _ : state) {
        RkWChar* wide = Utf8ToWide(utf8.c_str());
        benchmark::DoNotOptimize(wide);
        std::free(wide);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(utf8.size()));
}
BENCHMARK(BM_Utf8ToWide);

void BM_FormatStringAndInteger(benchmark::State& state) {
    // One string serves all iterations, so constructing it is not timed.
    RkString s;
    for (auto _ : state) {
        s.Format(u"%s %d", u"Attribute", 255);
        benchmark::DoNotOptimize(s.GetText());
    }
}
BENCHMARK(BM_FormatStringAndInteger);

// A 2000-line catalogue in a fresh folder named by KOPAMSGS.
class Catalogue {
public:
    Catalogue() {
        char pattern[] = "/tmp/palvex-bench-XXXXXX";
        folder = mkdtemp(pattern);
        std::uint8_t key[256];
        palvex::detail::MessageFileKeySequence(key);
        std::uint8_t* square = NewEncodeSquare(key, 256);
        // The first 256 bytes are the header block, zero behind the header text; the messages
        // start at offset 256.
        std::vector<std::uint8_t> bytes(256, 0);
        const std::string header = "FICHIER de MESSAGES:BENCH:en\n";
        std::copy(header.begin(), header.end(), bytes.begin());
        for (int i = 1; i <= 2000; ++i) {
            const std::string line = std::to_string(i) + ":Message text number " + std::to_string(i) + "\n";
            for (const char c : line) {
                // Low byte first, then a zero: UTF-16 little-endian, which holds here because the
                // lines are plain ASCII.
                bytes.push_back(static_cast<std::uint8_t>(c));
                bytes.push_back(0);
            }
        }
        for (std::size_t at = 0; at < bytes.size(); at += 256) {
            // Blocks are scrambled in place, and the last may be shorter than 256 bytes.
            const int length = static_cast<int>(std::min<std::size_t>(256, bytes.size() - at));
            ScrambleBlock(bytes.data() + at, length, square, 256, bytes.data() + at);
        }
        std::free(square);
        std::FILE* out = std::fopen((folder + "/BENCH.en").c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        setenv("KOPAMSGS", folder.c_str(), 1);
        setenv("KOPALNG", "en", 1);
    }
    ~Catalogue() {
        // Called before the file is deleted. The file must go before the folder, as std::remove
        // takes only an empty folder.
        FreeMessageFiles();
        std::remove((folder + "/BENCH.en").c_str());
        std::remove(folder.c_str());
    }

private:
    std::string folder;
};

void LookUp(benchmark::State& state, const RkWChar* key) {
    // Built before the timed loop and alive until after it, so the file stays in place for all
    // lookups.
    const Catalogue catalogue;
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetMsgText(key, u"default"));
    }
}

void BM_GetMsgTextFirstKey(benchmark::State& state) { LookUp(state, u"BENCH:1"); }
BENCHMARK(BM_GetMsgTextFirstKey);

void BM_GetMsgTextLastKey(benchmark::State& state) { LookUp(state, u"BENCH:2000"); }
BENCHMARK(BM_GetMsgTextLastKey);

}  // namespace

#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "serialization/RkSerialization.h"

namespace {

constexpr int kNameCount = 1000000;

// Names of 8 to 40 characters, mostly ASCII with some accented letters.
std::vector<std::u16string> MakeNames() {
    std::mt19937 random(21);
    std::uniform_int_distribution<int> length(8, 40);
    std::uniform_int_distribution<int> letter(0, 27);
    std::vector<std::u16string> names(kNameCount);
    for (std::u16string& name : names) {
        const int n = length(random);
        for (int i = 0; i < n; ++i) {
            const int c = letter(random);
            name.push_back(c < 26 ? static_cast<char16_t>(u'a' + c) : (c == 26 ? u'\u00e9' : u'_'));
        }
    }
    return names;
}

void WriteWideStringOfAMillionNames(benchmark::State& state) {
    const std::vector<std::u16string> names = MakeNames();
    std::size_t units = 0;
    for (const std::u16string& name : names) {
        units += name.size();
    }
    for (auto _ : state) {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer out(&sink, 65536, 0);
        RkSerializationWriteContext context;
        RkSerialization stream;
        stream.SetOutput(&out);
        stream.SetWriteContext(&context);
        for (const std::u16string& name : names) {
            stream.WriteWideString(name.c_str());
        }
        stream.EndSection();
        stream.SetOutput(nullptr);
        benchmark::DoNotOptimize(bytes.size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * units * sizeof(char16_t)));
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kNameCount);
}
BENCHMARK(WriteWideStringOfAMillionNames)->Unit(benchmark::kMillisecond);

}  // namespace

// Writes then reads 10 million mixed values through the PRC bit stream in
// memory, plain and zlib: 45 % UnsignedInteger below 2^16, 15 % Integer, 25 %
// Double (three-decimal coordinates and frequent values), 10 % Boolean, 5 %
// Character; and reads a million names.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

constexpr std::uint32_t kPatternSize = 1000000;
// The pattern is replayed this often per pass, giving 10 million values while only one million are
// kept in memory.
constexpr std::uint32_t kRepeats = 10;

// One value to write and later read back. The real member carries the payload of kind 2 alone; the
// other kinds use word, where a signed integer is kept as its unsigned bit pattern.
struct Value {
    std::uint8_t kind;  // 0 UnsignedInteger, 1 Integer, 2 Double, 3 Boolean, 4 Character
    std::uint32_t word;
    double real;
};

// Built on the first call and shared by writer and reader, which must see the same sequence. All
// draws come from one seeded engine, so adding or removing a draw changes every value after it.
const std::vector<Value>& Pattern() {
    static const std::vector<Value> values = [] {
        std::vector<Value> v(kPatternSize);
        std::mt19937 engine(42);
        const auto random = [&engine] { return static_cast<std::uint32_t>(engine()); };
        const double frequent[] = {0.0, 1.0, -1.0, 0.5, 0.001, 1000.0};
        for (Value& value : v) {
            // The limits are cumulative percentages: 45, 60, 85 and 95 leave shares of 45, 15, 25,
            // 10 and 5.
            const std::uint32_t pick = random() % 100;
            if (pick < 45) {
                value = {0, random() & 0xFFFFu, 0};
            } else if (pick < 60) {
                // Gives -100000 to 100000. The subtraction is done signed, then stored unsigned:
                // -1 becomes 0xFFFFFFFF, and WriteAll casts it back.
                value = {1, static_cast<std::uint32_t>(static_cast<std::int32_t>(random() % 200001) - 100000), 0};
            } else if (pick < 85) {
                const bool common = random() % 4 == 0;
                // Ranges from -1000.000 to 1000.000 in steps of 0.001; a remainder of 1234567
                // gives 234.567. It is drawn even when a frequent value is then chosen.
                const double coordinate = static_cast<double>(static_cast<std::int32_t>(random() % 2000001) - 1000000) / 1000.0;
                value = {2, 0, common ? frequent[random() % 6] : coordinate};
            } else if (pick < 95) {
                value = {3, random() & 1u, 0};
            } else {
                value = {4, random() & 0xFFu, 0};
            }
        }
        return v;
    }();
    return values;
}

void WriteAll(RkgSerialization& s) {
    const std::vector<Value>& values = Pattern();
    for (std::uint32_t r = 0; r < kRepeats; ++r) {
        for (const Value& v : values) {
            switch (v.kind) {
                case 0: s.WriteUnsignedInteger(v.word); break;
                case 1: s.WriteInteger(static_cast<std::int32_t>(v.word)); break;
                case 2: s.WriteDouble(v.real); break;
                case 3: s.WriteBoolean(v.word); break;
                default: s.WriteCharacter(static_cast<std::uint8_t>(v.word)); break;
            }
        }
    }
    // The section is ended once, after all repeats; callers flush the output buffer afterwards.
    s.EndSection();
}

// Mirrors WriteAll: the kind of each read comes from the pattern, not from the stream. The two
// switches must stay in step, since a read of another kind would take the wrong bits and displace
// all reads after it. The sum is not compared with anything; it only gives the decoded values a
// use.
std::uint64_t ReadAll(RkgDeserialization& d) {
    const std::vector<Value>& values = Pattern();
    std::uint64_t sum = 0;
    for (std::uint32_t r = 0; r < kRepeats; ++r) {
        for (const Value& v : values) {
            std::uint32_t u = 0;
            std::int32_t i = 0;
            double x = 0;
            std::uint8_t c = 0;
            switch (v.kind) {
                case 0: d.ReadUnsignedInteger(u); break;
                case 1: d.ReadInteger(i); break;
                case 2: d.ReadDouble(x); break;
                case 3: d.ReadBoolean(u); break;
                default: d.ReadCharacter(c); break;
            }
            sum += u + static_cast<std::uint32_t>(i) + c + static_cast<std::uint64_t>(x);
        }
    }
    return sum;
}

// Both rates are per-iteration amounts that the library multiplies by the iterations and divides
// by the time: 10 Mvalues over 10 iterations in 2 s reads 50. MB counts coded bytes, so with zlib
// it is the rate of compressed data. A ratio below 1 means the coded form is smaller; a plain size
// of zero gives 1.0.
void Report(benchmark::State& state, std::uint64_t codedBytes, std::uint64_t plainBytes) {
    const double values = static_cast<double>(kPatternSize) * kRepeats;
    state.counters["Mvalues"] = benchmark::Counter(values / 1e6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["MB"] = benchmark::Counter(static_cast<double>(codedBytes) / 1e6,
                                                benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes"] = static_cast<double>(codedBytes);
    state.counters["ratio"] = plainBytes != 0 ? static_cast<double>(codedBytes) / plainBytes : 1.0;
}

// Does a full extra write of the pattern with framing 0, so call it outside the timed loop.
std::uint64_t PlainSize() {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkgOutputBuffer out(&sink, 1 << 20, 0);
    RkgSerialization s;
    s.SetOutput(&out);
    WriteAll(s);
    out.Flush();
    return bytes.size;
}

// The bytes `write` puts through an output of the framing.
void WriteInto(RkgArray<std::uint8_t>& bytes, std::uint8_t framing, void (*write)(RkgSerialization&)) {
    // Each object here points to the one before it, so this order of declaration also destroys
    // them in a valid order, the stream first and the sink last.
    RkgMemoryOutputSink sink(bytes);
    RkgOutputBuffer out(&sink, 1 << 20, framing);
    RkgSerialization s;
    s.SetOutput(&out);
    write(s);
    // The callers use the byte array as soon as this returns, so what the buffer still holds has
    // to reach the sink first.
    out.Flush();
}

void BM_Write(benchmark::State& state) {
    const std::uint8_t framing = static_cast<std::uint8_t>(state.range(0));
    // Fills the static pattern now, so that the first timed pass doesn't pay for generating it.
    Pattern();
    std::uint64_t size = 0;
    for (auto _ : state) {
        // A new array per pass puts its growth into the timing. The size is the same each time, so
        // the last one serves for the report.
        RkgArray<std::uint8_t> bytes;
        WriteInto(bytes, framing, WriteAll);
        size = bytes.size;
        benchmark::DoNotOptimize(bytes.data);
    }
    Report(state, size, framing != 0 ? PlainSize() : size);
}

void BM_Read(benchmark::State& state) {
    const std::uint8_t framing = static_cast<std::uint8_t>(state.range(0));
    RkgArray<std::uint8_t> bytes;
    WriteInto(bytes, framing, WriteAll);
    for (auto _ : state) {
        // Source, buffer and reader are made anew so that each pass starts at the first byte; the
        // coded bytes were written once before the loop.
        RkgMemoryInputSource source(bytes.data, bytes.size);
        RkgInputBuffer input(&source, 0, framing);
        RkgDeserialization d(&input);
        benchmark::DoNotOptimize(ReadAll(d));
        // Checked once per pass, not after each value.
        if (input.GetStatus() != 0) {
            state.SkipWithError("read failed");
        }
    }
    Report(state, bytes.size, framing != 0 ? PlainSize() : bytes.size);
}

// One million names of 4 to 40 units, one in eight with a non-ASCII letter
// and one in 64 with a character beyond the BMP.
const std::vector<std::u16string>& Names() {
    static const std::vector<std::u16string> names = [] {
        std::vector<std::u16string> v(1000000);
        std::mt19937 engine(7);
        for (std::u16string& name : v) {
            // 4 to 40 letters. The two tails below are drawn independently and add two units each,
            // so a name with both can reach 44.
            const std::uint32_t length = 4 + engine() % 37;
            for (std::uint32_t k = 0; k < length; ++k) {
                name += static_cast<char16_t>(u'a' + engine() % 26);
            }
            if (engine() % 8 == 0) {
                name += u"\x00E9\x20AC";
            }
            if (engine() % 64 == 0) {
                // A surrogate pair: two UTF-16 units that form one character.
                name += u"\xD83D\xDE00";
            }
        }
        return v;
    }();
    return names;
}

void BM_ReadStrings(benchmark::State& state) {
    const std::uint8_t framing = static_cast<std::uint8_t>(state.range(0));
    RkgArray<std::uint8_t> bytes;
    // The lambda has to stay without captures, as WriteInto takes a plain function pointer. This
    // call also builds the names before timing starts.
    WriteInto(bytes, framing, [](RkgSerialization& s) {
        for (const std::u16string& name : Names()) {
            s.WriteString(name.c_str());
        }
        s.EndSection();
    });
    for (auto _ : state) {
        RkgMemoryInputSource source(bytes.data, bytes.size);
        RkgInputBuffer input(&source, 0, framing);
        RkgDeserialization d(&input);
        std::uint64_t units = 0;
        for (std::size_t i = 0; i < Names().size(); ++i) {
            // Owned per name, so the release of each string is timed along with its reading.
            std::unique_ptr<char16_t[]> text;
            d.ReadString(text);
            // Adds the first unit of each string, not its length: 97 for a name starting with 'a',
            // 0 for a null result.
            units += text != nullptr ? text[0] : 0;
        }
        benchmark::DoNotOptimize(units);
        if (input.GetStatus() != 0) {
            state.SkipWithError("read failed");
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes.size);
}

}  // namespace

// The argument is passed on as the framing: 0 for plain, 1 for zlib.
BENCHMARK(BM_Write)->Arg(0)->Arg(1)->ArgName("zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Read)->Arg(0)->Arg(1)->ArgName("zlib")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadStrings)->Arg(0)->Arg(1)->ArgName("zlib")->Unit(benchmark::kMillisecond);

// The word bit stream and the Huffman coders of the compressed 3D
// tessellation: exact bit layouts, round trips and damaged streams.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "tessellation/CodecStreamSupport.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"

namespace {

using palvex::test::SectionReader;
using palvex::test::WriteSection;

// The bits of a buffer in write order, as '0'/'1'.
std::string BitsOf(const PrcWordBitStream& buffer) {
    PrcWordBitStream copy = buffer;
    std::string out;
    std::uint32_t bit = 0;
    while (copy.ReadBit(bit) == 0) {
        out += bit != 0 ? '1' : '0';
    }
    return out;
}

// n bits of v, least significant first.
std::string Field(std::uint32_t v, std::uint32_t n) {
    std::string out;
    for (std::uint32_t i = 0; i < n; ++i) {
        out += ((v >> i) & 1u) != 0 ? '1' : '0';
    }
    return out;
}

template <class T>
RkgArray<T> ArrayOf(const std::vector<T>& values) {
    RkgArray<T> out;
    for (T v : values) {
        out.Append(v);
    }
    return out;
}

template <class T>
std::vector<T> VectorOf(const RkgArray<T>& values) {
    return std::vector<T>(values.data, values.data + values.size);
}

template <class T>
bool RoundTrips(std::uint8_t b, std::uint8_t isUnsigned, const std::vector<T>& values, std::vector<T>& back) {
    THuffman<T> encoder(b, isUnsigned, ArrayOf(values));
    if (!encoder.Encode()) {
        return false;
    }
    THuffman<T> decoder(b, isUnsigned, encoder.bits);
    if (!decoder.Decode()) {
        return false;
    }
    back = VectorOf(decoder.values);
    return true;
}

TEST(PrcWordBitStream, FillsWordsFromBitZeroAndFlushesTheLastWord) {
    PrcWordBitStream s;
    s.WriteBits(0x5, 3);
    s.WriteBits(0xFFFFFFFFu, 32);
    s.FlushBits();
    ASSERT_EQ(s.words.size, 2u);
    EXPECT_EQ(s.words.data[0], 0xFFFFFFF8u | 0x5u);
    EXPECT_EQ(s.words.data[1], 0x7u);
    EXPECT_EQ(s.lastWordBits, 3u);
    EXPECT_EQ(s.BitsHeld(), 35u);

    std::uint32_t v = 0;
    ASSERT_EQ(s.ReadBits(3, v), 0);
    EXPECT_EQ(v, 5u);
    ASSERT_EQ(s.ReadBits(32, v), 0);
    EXPECT_EQ(v, 0xFFFFFFFFu);
    std::uint32_t bit = 9;
    EXPECT_NE(s.ReadBit(bit), 0);
    EXPECT_EQ(bit, 9u);
}

// A field goes in whole: the words are those its bits written one by one
// give, at every width 0..32 from every position in a word, with the bits
// above the width ignored.
TEST(PrcWordBitStream, AFieldWrittenWholeIsItsBitsWrittenOneByOne) {
    std::mt19937 random(11);
    PrcWordBitStream whole;
    PrcWordBitStream single;
    for (std::uint32_t lead = 0; lead < 32; ++lead) {
        for (std::uint32_t n = 0; n <= 32; ++n) {
            for (const std::uint32_t value : {static_cast<std::uint32_t>(random()), 0xFFFFFFFFu, 0u}) {
                for (const auto& [v, width] : {std::pair{0x2AAAAAAAu, lead}, std::pair{value, n}}) {
                    ASSERT_EQ(whole.WriteBits(v, width), 0);
                    for (std::uint32_t i = 0; i < width; ++i) {
                        single.WriteBit((v >> i) & 1u);
                    }
                }
            }
        }
    }
    EXPECT_EQ(whole.WriteBits(1, 33), -1);
    whole.FlushBits();
    single.FlushBits();
    EXPECT_GT(whole.words.size, 1000u);
    EXPECT_EQ(VectorOf(whole.words), VectorOf(single.words));
    EXPECT_EQ(whole.lastWordBits, single.lastWordBits);
}

TEST(PrcWordBitStream, AFlushAtAWordBoundaryAddsAnEmptyWordThatTravelsToo) {
    PrcWordBitStream empty;
    empty.FlushBits();
    EXPECT_EQ(empty.words.size, 1u);
    EXPECT_EQ(empty.lastWordBits, 0u);

    PrcWordBitStream s;
    s.WriteBits(0xDEADBEEFu, 32);
    s.FlushBits();
    ASSERT_EQ(s.words.size, 2u);
    EXPECT_EQ(s.lastWordBits, 0u);

    const auto bytes = WriteSection([&](RkgSerialization& out) { WriteWordBitStream(s, out); });
    SectionReader r(bytes);
    PrcWordBitStream back;
    ASSERT_EQ(ReadWordBitStream(back, r.in), 0);
    ASSERT_EQ(back.words.size, 2u);
    EXPECT_EQ(back.words.data[0], 0xDEADBEEFu);
    EXPECT_EQ(back.words.data[1], 0u);
    EXPECT_EQ(back.lastWordBits, 0u);
    EXPECT_EQ(back.readIndex, 0u);
    EXPECT_EQ(BitsOf(back), BitsOf(s));
}

TEST(PrcWordBitStream, ReadsBackEveryWordAndTheLastWordCount) {
    std::mt19937 random(61);
    for (std::uint32_t bitsWritten : {1u, 31u, 33u, 64u, 1000u}) {
        PrcWordBitStream s;
        for (std::uint32_t i = 0; i < bitsWritten; ++i) {
            s.WriteBit(random() & 1u);
        }
        s.FlushBits();
        const auto bytes = WriteSection([&](RkgSerialization& out) {
            WriteWordBitStream(s, out);
            out.WriteUnsignedInteger(77);
        });
        SectionReader r(bytes);
        PrcWordBitStream back;
        ASSERT_EQ(ReadWordBitStream(back, r.in), 0);
        EXPECT_EQ(VectorOf(back.words), VectorOf(s.words));
        EXPECT_EQ(back.lastWordBits, s.lastWordBits);
        EXPECT_EQ(back.BitsHeld(), bitsWritten);
        std::uint32_t tail = 0;
        ASSERT_EQ(r.in.ReadUnsignedInteger(tail), 1u);
        EXPECT_EQ(tail, 77u);
    }
}

TEST(PrcWordBitStream, DamagedStreamsFailWithAStatus) {
    struct Case {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    };
    const std::vector<Case> cases = {
        {"a word count of 2^31 in a short stream",
         [](RkgSerialization& s) { s.WriteUnsignedInteger(0x80000000u); s.WriteBits(1, 8); }},
        {"words cut short", [](RkgSerialization& s) { s.WriteUnsignedInteger(2); s.WriteBits(0xAB, 8); }},
        {"the second word cut", [](RkgSerialization& s) {
             s.WriteUnsignedInteger(2);
             for (int i = 0; i < 5; ++i) s.WriteBits(0xFF, 8);
         }},
        {"a last word of 40 bits", [](RkgSerialization& s) {
             s.WriteUnsignedInteger(1);
             for (int i = 0; i < 4; ++i) s.WriteBits(0, 8);
             s.WriteUnsignedInteger(40);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SectionReader r(WriteSection(c.write));
        PrcWordBitStream back;
        EXPECT_EQ(ReadWordBitStream(back, r.in), -1);
        EXPECT_NE(r.in.GetStatus(), 0u);
        EXPECT_EQ(back.words.size, 0u);
    }
}

TEST(THuffman, AllEqualValuesCodeAsOneSymbolWithOneBitPerValue) {
    for (const char value : {char{5}, char{-3}}) {
        THuffman<char> h(6, 0, ArrayOf(std::vector<char>(4, value)));
        ASSERT_TRUE(h.Encode());
        const std::uint32_t symbol = value < 0 ? static_cast<std::uint32_t>(value + 64) : value;
        const std::string expected =
            Field(1, 7) + Field(1, 8) + Field(symbol, 6) + Field(1, 1) + Field(1, 1) + Field(4, 32) + "1111";
        EXPECT_EQ(BitsOf(h.bits), expected);
        std::vector<char> back;
        ASSERT_TRUE(RoundTrips<char>(6, 0, std::vector<char>(4, value), back));
        EXPECT_EQ(back, std::vector<char>(4, value));
    }
}

TEST(THuffman, SignednessDecidesHowTheUpperHalfOfTheSymbolsDecodes) {
    THuffman<char> encoder(6, 0, ArrayOf(std::vector<char>{-2}));
    ASSERT_TRUE(encoder.Encode());
    EXPECT_EQ(encoder.SymbolOf(-2), 62u);
    THuffman<char> asSigned(6, 0, encoder.bits);
    ASSERT_TRUE(asSigned.Decode());
    EXPECT_EQ(VectorOf(asSigned.values), std::vector<char>{-2});
    THuffman<char> asUnsigned(6, 1, encoder.bits);
    ASSERT_TRUE(asUnsigned.Decode());
    EXPECT_EQ(VectorOf(asUnsigned.values), std::vector<char>{62});
    // -2 and 62 share the symbol.
    EXPECT_EQ(encoder.SymbolOf(62), 62u);
    EXPECT_EQ(encoder.SymbolOf(64), 64u);  // not codable in 6 bits
}

TEST(THuffman, EqualFrequenciesPopTheSmallerSignedSymbolFirst) {
    // 8-bit index 200 is negative as a signed byte, so it precedes 0 and
    // takes path bit 0: code 10; symbol 0 gets 11.
    THuffman<char> h(8, 1, ArrayOf(std::vector<char>{0, static_cast<char>(200)}));
    ASSERT_TRUE(h.Encode());
    EXPECT_EQ(h.table[200].code, 2u);
    EXPECT_EQ(h.table[200].length, 2u);
    EXPECT_EQ(h.table[0].code, 3u);
    EXPECT_EQ(h.symbolCount, 2u);
    const std::string expected = Field(2, 9) + Field(2, 8) + Field(0, 8) + Field(2, 2) + Field(3, 2) +
                                 Field(200, 8) + Field(2, 2) + Field(2, 2) + Field(2, 32) + "11" + "10";
    EXPECT_EQ(BitsOf(h.bits), expected);
}

TEST(THuffman, RandomArraysRoundTripAtEveryWidth) {
    std::mt19937 random(613);
    for (const std::uint32_t count : {1u, 2u, 17u, 1000u, 100000u}) {
        for (const std::uint8_t b : {2, 6, 8}) {
            SCOPED_TRACE("char b=" + std::to_string(b) + " n=" + std::to_string(count));
            std::vector<char> values(count);
            // Skewed: deep codes as well as short ones.
            for (char& v : values) {
                const std::uint32_t r = random();
                const std::int32_t span = 1 << b;
                const std::int32_t raw = (r % 4 != 0) ? static_cast<std::int32_t>(r % 3) : static_cast<std::int32_t>(r % span);
                v = static_cast<char>(raw - span / 2);
            }
            std::vector<char> back;
            ASSERT_TRUE(RoundTrips<char>(b, 0, values, back));
            EXPECT_EQ(back, values);
        }
        SCOPED_TRACE("short b=16 n=" + std::to_string(count));
        std::vector<short> shorts(count);
        for (short& v : shorts) {
            v = static_cast<short>(random() % 5000) - 2500;
        }
        std::vector<short> back;
        ASSERT_TRUE(RoundTrips<short>(16, 0, shorts, back));
        EXPECT_EQ(back, shorts);
    }
}

// The encoder's frequencies are the values' symbol counts, and its bits are
// the code table, the count, then each value's code written most significant
// bit first one bit at a time: over random arrays of every width and both
// signednesses, with values outside the symbols refused, and a stream that
// already holds bits (as the texture widths') continued.
template <class T>
void ExpectEncodedAsItsCodesOneBitAtATime(std::mt19937& random, std::uint8_t b, std::uint8_t isUnsigned,
                                          std::uint32_t count, bool outside, std::uint32_t heldBits) {
    const std::int64_t tableSize = std::int64_t{1} << b;
    std::vector<T> values(count);
    for (T& v : values) {
        const std::uint32_t r = random();
        const std::int64_t raw = r % 3 != 0 ? r % 4 : r % tableSize;
        v = static_cast<T>(isUnsigned != 0 || raw < tableSize / 2 ? raw : raw - tableSize);
    }
    if (outside && count != 0) {
        values[random() % count] = static_cast<T>(tableSize);
    }
    THuffman<T> encoder(b, isUnsigned, ArrayOf(values));
    encoder.bits.WriteBits(0x2A5u, heldBits);
    const bool codable = std::all_of(values.begin(), values.end(),
                                     [&](T v) { return encoder.SymbolOf(v) < encoder.tableSize; });
    const bool encoded = encoder.Encode();
    ASSERT_EQ(encoded, codable && count != 0);
    if (!encoded) {
        return;
    }
    std::unordered_map<std::uint32_t, std::uint32_t> counts;
    for (T v : values) {
        ++counts[encoder.SymbolOf(v)];
    }
    THuffman<T> reference(b, isUnsigned, ArrayOf(values));
    reference.bits.WriteBits(0x2A5u, heldBits);
    ASSERT_TRUE(reference.CountFrequencies());
    for (std::uint32_t s = 0; s < encoder.tableSize; ++s) {
        ASSERT_EQ(encoder.table[s].frequency, counts.count(s) != 0 ? counts[s] : 0u) << "symbol " << s;
    }
    ASSERT_TRUE(reference.BuildCodeTree());
    ASSERT_TRUE(reference.WriteCodeTable());
    reference.bits.WriteBits(count, 32);
    for (T v : values) {
        const HuffmanCode& code = reference.table[reference.SymbolOf(v)];
        for (std::uint32_t k = code.length; k-- > 0;) {
            reference.bits.WriteBit((code.code >> k) & 1u);
        }
    }
    reference.bits.FlushBits();
    EXPECT_EQ(BitsOf(encoder.bits), BitsOf(reference.bits));
    EXPECT_EQ(VectorOf(encoder.bits.words), VectorOf(reference.bits.words));
    EXPECT_EQ(encoder.bits.lastWordBits, reference.bits.lastWordBits);
}

TEST(THuffman, EncodedBitsAreEachValuesCodeWrittenBitByBit) {
    std::mt19937 random(20270102);
    for (int round = 0; round < 300; ++round) {
        const std::uint32_t count = random() % 4 == 0 ? random() % 4 : random() % 3000;
        const bool outside = random() % 5 == 0;
        const std::uint32_t held = random() % 33;
        const std::uint8_t isUnsigned = random() % 2;
        SCOPED_TRACE("round " + std::to_string(round));
        ExpectEncodedAsItsCodesOneBitAtATime<char>(random, static_cast<std::uint8_t>(1 + random() % 8), isUnsigned,
                                                   count, outside, held);
        ExpectEncodedAsItsCodesOneBitAtATime<short>(random, static_cast<std::uint8_t>(1 + random() % 16),
                                                    isUnsigned, count, outside, held);
    }
}

// Codes past half a word, from Fibonacci frequencies (code lengths up to
// the symbol count), the longest side by side or shuffled among short ones,
// for longest codes either side of 16 bits: every value's code as written
// bit by bit, whatever pairing of short codes the encoder takes.
TEST(THuffman, LongAndShortCodesMixedAreEachValuesCodeWrittenBitByBit) {
    std::mt19937 random(20270103);
    for (const std::uint32_t symbols : {3u, 15u, 16u, 17u, 18u, 22u}) {
        // Rarest first, the longest codes side by side, or shuffled.
        for (const auto& [held, shuffled] : {std::pair{0u, false}, std::pair{7u, false}, std::pair{31u, false},
                                             std::pair{0u, true}, std::pair{13u, true}}) {
            SCOPED_TRACE("symbols " + std::to_string(symbols) + " held " + std::to_string(held) +
                         (shuffled ? " shuffled" : ""));
            std::vector<char> values;
            std::uint32_t a = 1;
            std::uint32_t b = 1;
            for (std::uint32_t s = 0; s < symbols; ++s) {
                values.insert(values.end(), a, static_cast<char>(s));
                const std::uint32_t next = a + b;
                a = b;
                b = next;
            }
            if (shuffled) {
                std::shuffle(values.begin(), values.end(), random);
            }
            THuffman<char> encoder(8, 1, ArrayOf(values));
            encoder.bits.WriteBits(0x2A5u, held);
            ASSERT_TRUE(encoder.Encode());
            THuffman<char> reference(8, 1, ArrayOf(values));
            reference.bits.WriteBits(0x2A5u, held);
            ASSERT_TRUE(reference.CountFrequencies());
            ASSERT_TRUE(reference.BuildCodeTree());
            // The rows must reach past 16 bits to mean anything.
            if (symbols >= 18) {
                EXPECT_GT(reference.maxCodeLength, 17u);
            }
            ASSERT_TRUE(reference.WriteCodeTable());
            reference.bits.WriteBits(static_cast<std::uint32_t>(values.size()), 32);
            for (const char v : values) {
                const HuffmanCode& code = reference.table[reference.SymbolOf(v)];
                for (std::uint32_t k = code.length; k-- > 0;) {
                    reference.bits.WriteBit((code.code >> k) & 1u);
                }
            }
            reference.bits.FlushBits();
            EXPECT_EQ(VectorOf(encoder.bits.words), VectorOf(reference.bits.words));
            EXPECT_EQ(encoder.bits.lastWordBits, reference.bits.lastWordBits);
        }
    }
}

TEST(THuffman, TheEncoderRefusesWhatTheFormatCannotCarry) {
    EXPECT_FALSE(THuffman<char>(6, 0, RkgArray<char>()).Encode());                 // no value
    EXPECT_FALSE(THuffman<char>(6, 0, ArrayOf(std::vector<char>{1, 64})).Encode());  // outside 6 bits
    EXPECT_FALSE(THuffman<char>(9, 0, ArrayOf(std::vector<char>{1})).Encode());      // wider than the type
    std::vector<short> all(65536);
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = static_cast<short>(i);
    }
    EXPECT_FALSE(THuffman<short>(16, 1, ArrayOf(all)).Encode());
    all.pop_back();
    std::vector<short> back;
    ASSERT_TRUE(RoundTrips<short>(16, 1, all, back));
    EXPECT_EQ(back, all);
}

TEST(THuffman, DamagedStreamsDecodeToFalseWithoutReadingPastTheBits) {
    THuffman<char> encoder(6, 0, ArrayOf(std::vector<char>{1, 2, 2, 3, 3, 3, -4, -4, -4, -4}));
    ASSERT_TRUE(encoder.Encode());
    const std::uint64_t total = encoder.bits.BitsHeld();
    const std::uint64_t tableBits = 7 + 8;
    // Every cut, inside the table and inside the codes.
    for (std::uint64_t keep = 0; keep < total; ++keep) {
        PrcWordBitStream cut;
        PrcWordBitStream source = encoder.bits;
        std::uint32_t bit = 0;
        for (std::uint64_t i = 0; i < keep; ++i) {
            source.ReadBit(bit);
            cut.WriteBit(bit);
        }
        cut.FlushBits();
        THuffman<char> decoder(6, 0, cut);
        EXPECT_FALSE(decoder.Decode()) << "cut at " << keep << " of " << total;
    }
    EXPECT_GT(total, tableBits);

    struct Case {
        const char* what;
        std::function<void(PrcWordBitStream&)> write;
    };
    const std::vector<Case> cases = {
        {"an empty table with values", [](PrcWordBitStream& s) {
             s.WriteBits(0, 7); s.WriteBits(1, 8); s.WriteBits(3, 32); s.WriteBits(7, 3);
         }},
        {"a code longer than 32 bits", [](PrcWordBitStream& s) {
             s.WriteBits(1, 7); s.WriteBits(6, 8); s.WriteBits(1, 6); s.WriteBits(33, 6);
             s.WriteBits(0xFFFFFFFFu, 32); s.WriteBits(1, 1); s.WriteBits(0, 32);
         }},
        {"a missing marker", [](PrcWordBitStream& s) {
             s.WriteBits(1, 7); s.WriteBits(1, 8); s.WriteBits(1, 6); s.WriteBits(1, 1); s.WriteBits(1, 1);
             s.WriteBits(1, 32); s.WriteBits(0, 1);
         }},
        {"a path into a missing branch", [](PrcWordBitStream& s) {
             // Two symbols both on path 0: branch 1 is absent.
             s.WriteBits(2, 7); s.WriteBits(2, 8);
             s.WriteBits(1, 6); s.WriteBits(2, 2); s.WriteBits(2, 2);
             s.WriteBits(2, 6); s.WriteBits(2, 2); s.WriteBits(2, 2);
             s.WriteBits(1, 32); s.WriteBits(1, 1); s.WriteBits(1, 1);
         }},
        {"a value count beyond the bits", [](PrcWordBitStream& s) {
             s.WriteBits(1, 7); s.WriteBits(1, 8); s.WriteBits(1, 6); s.WriteBits(1, 1); s.WriteBits(1, 1);
             s.WriteBits(0xFFFFFFFFu, 32); s.WriteBits(1, 1);
         }},
        {"a symbol count beyond the bits", [](PrcWordBitStream& s) { s.WriteBits(127, 7); s.WriteBits(8, 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrcWordBitStream s;
        c.write(s);
        s.FlushBits();
        THuffman<char> decoder(6, 0, s);
        EXPECT_FALSE(decoder.Decode());
    }
}

}  // namespace

namespace {

// The first `count` bits of a buffer into a fresh one, bit `flip` inverted.
PrcWordBitStream CopyBits(PrcWordBitStream source, std::uint64_t count, std::uint64_t flip) {
    PrcWordBitStream out;
    std::uint32_t bit = 0;
    for (std::uint64_t i = 0; i < count && source.ReadBit(bit) == 0; ++i) {
        out.WriteBit(i == flip ? bit ^ 1u : bit);
    }
    out.FlushBits();
    return out;
}

// Many values decode through whole codes at a time where they fit in a few
// bits and bit by bit where they do not (long codes, the last bits): the
// same values, and the same refusals, either way.
TEST(THuffman, LongRunsOfValuesDecodeAsTheirCodesSayWhateverTheirLengths) {
    // Frequencies halving from symbol to symbol: codes of 1 to 16 bits.
    std::mt19937 random(23);
    std::vector<short> skewed;
    for (int i = 0; i < 20000; ++i) {
        short v = 0;
        while (v < 17 && (random() & 1u) != 0) {
            ++v;
        }
        skewed.push_back(static_cast<short>(v * 97 - 800));
    }
    std::vector<short> back;
    ASSERT_TRUE(RoundTrips<short>(16, 0, skewed, back));
    EXPECT_EQ(back, skewed);

    // The rarest value last, six times: the bits end in codes longer than
    // the table looks at, and every cut inside them refuses the array.
    std::vector<short> rareLast = skewed;
    rareLast.insert(rareLast.end(), 6, static_cast<short>(17 * 97 - 800));
    THuffman<short> longCodes(16, 0, ArrayOf(rareLast));
    ASSERT_TRUE(longCodes.Encode());
    const std::uint32_t longest = longCodes.table[longCodes.SymbolOf(rareLast.back())].length;
    ASSERT_GT(longest, 10u);
    const std::uint64_t end = longCodes.bits.BitsHeld();
    {
        THuffman<short> whole(16, 0, CopyBits(longCodes.bits, end, end));
        ASSERT_TRUE(whole.Decode());
        EXPECT_EQ(VectorOf(whole.values), rareLast);
    }
    for (std::uint64_t keep = end - 6 * longest; keep < end; ++keep) {
        THuffman<short> cut(16, 0, CopyBits(longCodes.bits, keep, end));
        EXPECT_FALSE(cut.Decode()) << "cut at " << keep << " of " << end;
    }

    // Two symbols: a marker and a one-bit code per value, the values last.
    std::vector<char> two;
    for (int i = 0; i < 3000; ++i) {
        two.push_back(static_cast<char>((random() % 3) == 0 ? 5 : -7));
    }
    THuffman<char> encoder(6, 0, ArrayOf(two));
    ASSERT_TRUE(encoder.Encode());
    const std::uint64_t total = encoder.bits.BitsHeld();
    const std::uint64_t start = total - 2 * two.size();
    {
        THuffman<char> whole(6, 0, CopyBits(encoder.bits, total, total));
        ASSERT_TRUE(whole.Decode());
        ASSERT_EQ(VectorOf(whole.values), two);
    }
    for (const std::uint64_t k : {0u, 1u, 700u, 1499u, 2990u, 2999u}) {
        SCOPED_TRACE(k);
        // A code bit inverted changes that value alone.
        THuffman<char> flipped(6, 0, CopyBits(encoder.bits, total, start + 2 * k + 1));
        ASSERT_TRUE(flipped.Decode());
        std::vector<char> expected = two;
        expected[k] = static_cast<char>(expected[k] == 5 ? -7 : 5);
        EXPECT_EQ(VectorOf(flipped.values), expected);
        // A marker cleared refuses the whole array.
        THuffman<char> unmarked(6, 0, CopyBits(encoder.bits, total, start + 2 * k));
        EXPECT_FALSE(unmarked.Decode());
        // Cut inside value k.
        THuffman<char> cut(6, 0, CopyBits(encoder.bits, start + 2 * k + 1, total));
        EXPECT_FALSE(cut.Decode());
    }
}


// The values of the coded bits from `start`, read a bit at a time against
// the encoder's code table (a prefix code, marker first, then the code's
// bits from its top): false where a marker is 0 or the bits run out first.
template <class T>
using CodeMap = std::unordered_map<std::uint64_t, T>;

// Codes by their length above their bits, marker included.
template <class T>
CodeMap<T> CodesOf(const THuffman<T>& encoder) {
    CodeMap<T> symbols;
    for (std::uint32_t s = 0; s < encoder.tableSize; ++s) {
        if (encoder.table[s].length != 0) {
            symbols[std::uint64_t{encoder.table[s].length} << 32 | encoder.table[s].code] = encoder.ValueOf(s);
        }
    }
    return symbols;
}

template <class T>
bool ReferenceDecode(const CodeMap<T>& symbols, PrcWordBitStream bits, std::uint64_t start, std::uint32_t n,
                     std::vector<T>& out) {
    std::uint32_t bit = 0;
    for (std::uint64_t i = 0; i < start; ++i) {
        if (bits.ReadBit(bit) != 0) {
            return false;
        }
    }
    out.clear();
    for (std::uint32_t i = 0; i < n; ++i) {
        if (bits.ReadBit(bit) != 0 || bit != 1) {
            return false;
        }
        std::uint32_t code = 1;
        std::uint32_t length = 1;
        bool found = false;
        while (!found) {
            if (length >= kHuffmanLongestCode || bits.ReadBit(bit) != 0) {
                return false;
            }
            code = code << 1 | bit;
            ++length;
            const auto symbol = symbols.find(std::uint64_t{length} << 32 | code);
            if (symbol != symbols.end()) {
                out.push_back(symbol->second);
                found = true;
            }
        }
    }
    return true;
}

struct TableCase {
    const char* name;
    std::uint32_t count;
    std::uint32_t spread;  // values drawn from [0, spread), skewed
    bool skewed;
    int damaged;  // variants with a bit inverted or cut short
};

// Each case's values coded at width b, decoded whole and damaged against a
// bit-by-bit reading of the same bits; `scale` and `offset` spread the drawn
// values over the symbols.
template <class T>
void ExpectTableDecodingAsBitByBit(std::uint8_t b, const TableCase* cases, std::size_t caseCount, int scale,
                                   int offset, std::uint32_t seed) {
    std::mt19937 random(seed);
    for (std::size_t i = 0; i < caseCount; ++i) {
        const TableCase& c = cases[i];
        SCOPED_TRACE(c.name);
        std::vector<T> values(c.count);
        for (T& v : values) {
            std::uint32_t r = random() % c.spread;
            if (c.skewed) {
                r = 0;
                while (r + 1 < c.spread && (random() & 1u) != 0) {
                    ++r;
                }
            }
            v = static_cast<T>(static_cast<std::int32_t>(r) * scale + offset);
        }
        THuffman<T> encoder(b, 0, ArrayOf(values));
        ASSERT_TRUE(encoder.Encode());
        const std::uint64_t total = encoder.bits.BitsHeld();
        std::uint64_t coded = 0;
        for (const T v : values) {
            coded += encoder.table[encoder.SymbolOf(v)].length;
        }
        const std::uint64_t start = total - coded;
        const CodeMap<T> codes = CodesOf(encoder);
        std::vector<T> expected;
        ASSERT_TRUE(ReferenceDecode(codes, CopyBits(encoder.bits, total, total), start, c.count, expected));
        ASSERT_EQ(expected, values);
        {
            THuffman<T> whole(b, 0, CopyBits(encoder.bits, total, total));
            ASSERT_TRUE(whole.Decode());
            ASSERT_EQ(VectorOf(whole.values), values);
        }
        // The last three variants cut the last code short, where a table
        // looking past the bits held would find a value.
        for (int k = 0; k < c.damaged + 3; ++k) {
            const bool last = k >= c.damaged;
            const std::uint64_t at = last ? total - 1 - (k - c.damaged) : start + random() % coded;
            // Inverted, then cut just after, at or a little before that bit.
            const bool cut = last || k % 3 == 2;
            const std::uint64_t keep = last ? at : cut ? at + 1 - random() % 3 : total;
            const std::uint64_t flip = cut ? total : at;
            SCOPED_TRACE(std::string(cut ? "cut at " : "inverted at ") + std::to_string(at - start));
            const PrcWordBitStream bits = CopyBits(encoder.bits, keep, flip);
            const bool expectedOk = ReferenceDecode(codes, bits, start, c.count, expected);
            THuffman<T> damaged(b, 0, bits);
            const bool ok = damaged.Decode();
            ASSERT_EQ(ok, expectedOk);
            if (ok) {
                ASSERT_EQ(VectorOf(damaged.values), expected);
            }
        }
    }
}

// Long arrays decode through a table of whole codes, one wider than ten bits
// where long codes are common, and two short codes at a time where a pattern
// holds both: every value and every refusal as a bit-by-bit reading of the
// same bits, clean, with a bit of the values inverted, or cut short.
TEST(THuffman, TableDecodingAgreesWithABitByBitReadingOfTheSameBits) {
    // Two or four symbols pair in every pattern (an odd count leaves one
    // value for the last look-up); a few thousand even symbols give codes of
    // twelve bits and more, so the table widens; a halving skew mixes both.
    const TableCase cases[] = {{"two symbols, odd count", 20001, 2, false, 24},
                               {"four symbols", 30000, 4, false, 24},
                               {"halving skew", 50000, 40, true, 24},
                               {"wide even spread", 20000, 6000, false, 24},
                               {"widest table", 140000, 6000, false, 6},
                               {"wide spread, few values", 3000, 6000, false, 24}};
    ExpectTableDecodingAsBitByBit<short>(16, cases, std::size(cases), 5, -3000, 4711);
}

// A character's pattern holds up to five short codes: two symbols (two bits
// a code) give five a look-up and fewer in the patterns that end in a longer
// code of a skew. Counts of every remainder by eight (the values one store
// writes) leave one to seven values for the look-ups of one value at the end.
TEST(THuffman, CharacterPatternsOfUpToFiveCodesDecodeAsBitByBit) {
    const TableCase cases[] = {{"two symbols", 20000, 2, false, 24},
                               {"two symbols, one over", 20001, 2, false, 24},
                               {"two symbols, two over", 20002, 2, false, 24},
                               {"two symbols, three over", 20003, 2, false, 24},
                               {"two symbols, five over", 20005, 2, false, 24},
                               {"two symbols, seven over", 20007, 2, false, 24},
                               {"three symbols", 30001, 3, false, 24},
                               {"halving skew", 50002, 12, true, 24},
                               {"all of six bits", 40003, 64, false, 24},
                               {"skew, few values", 515, 8, true, 24}};
    ExpectTableDecodingAsBitByBit<char>(6, cases, std::size(cases), 1, -32, 815);
}

}  // namespace

// The codings of single values: the golden streams, exact bits and the table.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>
#include <string>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgDoubleCodeTable.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgValueCoding.h"

using palvex::detail::BitWriter;

namespace {

std::uint64_t Pattern(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

}  // namespace

TEST(RkgGoldenVectors, IntegersReadBackAndReencodeToTheSameBytes) {
    const std::vector<std::uint8_t> golden = LoadFixture("read_ints.bin");
    ASSERT_EQ(golden.size(), 808992u);
    RkgDeserialization in(golden.data(), static_cast<std::uint32_t>(golden.size()), 1);
    for (std::uint32_t i = 0; i < 66002; ++i) {
        std::uint32_t u = 0, raw = 0;
        std::int32_t plus = 0, minus = 0;
        ASSERT_EQ(in.ReadUnsignedInteger(u), 1u) << i;
        ASSERT_EQ(in.ReadInteger(plus), 1u) << i;
        ASSERT_EQ(in.ReadInteger(minus), 1u) << i;
        ASSERT_EQ(in.ReadUncompressedUnsignedInteger(raw), 1u) << i;
        ASSERT_EQ(u, i);
        ASSERT_EQ(plus, static_cast<std::int32_t>(i));
        ASSERT_EQ(minus, -static_cast<std::int32_t>(i));
        ASSERT_EQ(raw, i);
    }
    EXPECT_LT(palvex::detail::BitsLeftInSection(*in.GetInput()), 8u);
    EXPECT_EQ(in.GetStatus(), 0u);

    MemorySerialization s(65536, 0);
    for (std::uint32_t i = 0; i < 66002; ++i) {
        s.WriteUnsignedInteger(i);
        s.WriteInteger(static_cast<std::int32_t>(i));
        s.WriteInteger(-static_cast<std::int32_t>(i));
        s.WriteUncompressedUnsignedInteger(i);
    }
    EXPECT_EQ(s.EndSection(), 0u);
    ASSERT_TRUE(s.out.Flush());
    EXPECT_TRUE(ToVector(s.bytes) == golden);
}

TEST(RkgGoldenVectors, DoublesReadBackBitEqualAndReencodeToTheSameBytes) {
    const std::vector<std::uint8_t> golden = LoadFixture("read_doubles.bin");
    ASSERT_EQ(golden.size(), 95340u);
    RkgDeserialization in(golden.data(), static_cast<std::uint32_t>(golden.size()), 1);
    for (std::uint32_t i = 0; i < 6002; ++i) {
        std::uint32_t u = 0;
        double x = -7.0, y = -7.0;
        ASSERT_EQ(in.ReadUnsignedInteger(u), 1u);
        ASSERT_EQ(in.ReadDouble(x), 1u);
        ASSERT_EQ(in.ReadDouble(y), 1u);
        ASSERT_EQ(u, i);
        ASSERT_EQ(Pattern(x), Pattern(i * 1.15)) << i;
        // -0.0 is written as +0.0.
        ASSERT_EQ(Pattern(y), i == 0 ? 0u : Pattern(i * -1.11)) << i;
    }
    EXPECT_LT(palvex::detail::BitsLeftInSection(*in.GetInput()), 8u);

    MemorySerialization s(65536, 0);
    for (std::uint32_t i = 0; i < 6002; ++i) {
        s.WriteUnsignedInteger(i);
        s.WriteDouble(i * 1.15);
        s.WriteDouble(i * -1.11);
    }
    EXPECT_EQ(s.EndSection(), 0u);
    ASSERT_TRUE(s.out.Flush());
    EXPECT_TRUE(ToVector(s.bytes) == golden);
}

TEST(RkgDoubleCodeTable, HoldsOneCodePerExponentAndIsPrefixFree) {
    std::set<std::uint64_t> exponents;
    std::set<std::string> codes;
    std::uint32_t values = 0;
    for (const auto& row : palvex::detail::kDoubleCodeRows) {
        ASSERT_GE(row.length, 2);
        ASSERT_LE(row.length, 22);
        if (row.kind == 0) {
            ++values;
        } else {
            EXPECT_TRUE(exponents.insert(row.value).second);
        }
        std::string code;
        for (int b = row.length - 1; b >= 0; --b) {
            code += ((row.code >> b) & 1) != 0 ? '1' : '0';
        }
        codes.insert(code);
    }
    EXPECT_EQ(values, 29u);
    EXPECT_EQ(exponents.size(), 2048u);
    EXPECT_EQ(*exponents.rbegin(), 2047u);
    ASSERT_EQ(codes.size(), 2077u);
    for (auto it = codes.begin(); std::next(it) != codes.end(); ++it) {
        EXPECT_NE(std::next(it)->rfind(*it, 0), 0u) << *it << " prefixes " << *std::next(it);
    }
}

TEST(RkgValueCoding, IntegersTakeTheirPublishedBits) {
    struct Case {
        std::int64_t value;
        bool isSigned;
        const char* bits;  // or empty with a bit count
        std::size_t count;
    };
    const Case cases[] = {
        {0, false, "0", 1},
        {300, false, "1 00101100 1 00000001 0", 19},
        {0xFFFFFFFFll, false, "", 37},
        {-1, true, "1 11111111 0", 10},
        {127, true, "", 10},
        {-128, true, "1 10000000 0", 10},
        {128, true, "1 10000000 1 00000000 0", 19},
        {-129, true, "1 01111111 1 11111111 0", 19},
        {2147483647, true, "", 37},
        {-2147483648ll, true, "1 00000000 1 00000000 1 00000000 1 10000000 0", 37},
    };
    for (const Case& c : cases) {
        BitWriter w;
        if (c.isSigned) {
            palvex::detail::PutInteger(w, static_cast<std::int32_t>(c.value));
        } else {
            palvex::detail::PutUnsignedInteger(w, static_cast<std::uint32_t>(c.value));
        }
        const std::string bits = WriterBits(w);
        EXPECT_EQ(bits.size(), c.count) << c.value;
        if (c.bits[0] != 0) {
            EXPECT_EQ(bits, Strip(c.bits)) << c.value;
        }
    }
}

TEST(RkgValueCoding, DoublesTakeTheirPublishedBits) {
    struct Case {
        double value;
        const char* bits;
    };
    const Case cases[] = {
        {0.0, "01"},
        {-0.0, "01"},
        {1.0, "0000 0"},
        {-1.0, "0000 1"},
        {0.5, "11101110111 0"},
        {2.0, "11011 0 0"},    // a power of two that is no frequent value
        {3.0, "11011 0 1 1000 1 00000000 0 000"},
        {2000.0, "00010110 0 1 1111 1 01000000 1 00000000 0 000"},
        {0.1, "000100 0 1 1001 1 10011001 0 110 10011010"},
        {1.0 / 7.0, "001100 0 1 0010 1 01001001 1 00100100 1 10010010 0 011 0 011 0 011"},
        {32.501960784313724, "11010 0 1 0000 0 000"},
        {5e-324, "0011010001110100110010 0 1 0000 0 110 00000001"},
        {INFINITY, "001101000111010011000 0 0"},
    };
    for (const Case& c : cases) {
        BitWriter w;
        palvex::detail::PutDouble(w, c.value);
        EXPECT_EQ(WriterBits(w), Strip(c.bits)) << c.value;
    }
    // 2^-2: the exponent row of 1021, a 0 sign bit and a 0 mantissa bit.
    BitWriter w;
    palvex::detail::PutDouble(w, 0.25);
    EXPECT_EQ(WriterBits(w), Strip("00011 0 0"));
}

namespace {

// The bits of `spaced` (0s and 1s, spaces ignored), padded to a byte.
std::vector<std::uint8_t> BitsOf(const std::string& spaced) {
    const std::string bits = Strip(spaced);
    return WrittenBits([&](BitWriter& w) {
        for (const char c : bits) {
            w.Put(c == '1' ? 1u : 0u, 1);
        }
    });
}

// A value's bits after a leading unsigned integer (whose read fills the
// reader's buffer), alone or followed by that integer again and a hundred set
// bits: a value that ends where the buffered bits end and one read with plenty
// of bits behind it must decode alike and leave the reader at its end.
constexpr std::uint32_t kMarker = 0x01234567;

template <class Write>
std::vector<std::uint8_t> Stream(Write write, bool tail) {
    return WrittenBits([&](BitWriter& w) {
        palvex::detail::PutUnsignedInteger(w, kMarker);
        write(w);
        if (tail) {
            palvex::detail::PutUnsignedInteger(w, kMarker);
            for (int i = 0; i < 100; ++i) {
                w.Put(1, 1);
            }
        }
    });
}

}  // namespace

// The published coding sends -0.0 to the zero row, which has no sign bit:
// "01" is +0.0 whoever wrote it. The exponent route's spelling of zero does
// carry a sign, and a reader keeps it.
TEST(RkgValueCoding, TheZeroRowIsPlusZeroAndTheSignedZeroSpellingKeepsItsSign) {
    struct Row {
        const char* bits;
        std::uint64_t pattern;
    };
    const Row rows[] = {
        {"01", 0x0000000000000000ull},
        {"0011010001110100110010 1 0", 0x8000000000000000ull},
        {"0011010001110100110010 0 0", 0x0000000000000000ull},
    };
    for (const Row& row : rows) {
        for (const bool tail : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.bits << (tail ? " with bits behind" : " alone"));
            const std::vector<std::uint8_t> bytes = Stream(
                [&](BitWriter& w) {
                    for (const char c : Strip(row.bits)) {
                        w.Put(c == '1' ? 1u : 0u, 1);
                    }
                },
                tail);
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t lead = 0;
            ASSERT_EQ(in.ReadUnsignedInteger(lead), 1u);
            double read = 7.0;
            ASSERT_EQ(in.ReadDouble(read), 1u);
            EXPECT_EQ(Pattern(read), row.pattern);
            EXPECT_EQ(in.GetStatus(), 0u);
        }
    }
}

TEST(RkgValueCoding, ValuesReadAlikeAtTheEndOfTheBitsAndWithBitsBehindThem) {
    std::vector<double> doubles = {0.0,  1.0,      -1.0,    0.5,       2.0,     3.0,     2000.0,
                                   0.1,  1.0 / 7,  -1e300,  5e-324,    INFINITY, -INFINITY, 32.501960784313724,
                                   1.15, 1234.5678, 1e-310, DBL_MAX, -DBL_MIN};
    std::mt19937_64 random(52);
    for (int i = 0; i < 300; ++i) {
        const double v = std::bit_cast<double>(random());
        if (!std::isnan(v)) {
            doubles.push_back(v);
        }
        // Repeated mantissa bytes: the back-references, and runs to the last
        // byte with and without a last byte of their own.
        const std::uint64_t head = random() & 0xFFF0000000000000ull;
        doubles.push_back(std::bit_cast<double>(head | 0x0000ABABABABAB00ull | (random() & 0xFFull)));
        doubles.push_back(std::bit_cast<double>(head | 0x0003121212121212ull));
        doubles.push_back(std::bit_cast<double>(head | 0x000C4D4D4D4D4D7Eull));
    }
    for (const double value : doubles) {
        for (const bool tail : {false, true}) {
            SCOPED_TRACE(std::to_string(value) + (tail ? " with bits behind" : " alone"));
            const std::vector<std::uint8_t> bytes =
                Stream([&](BitWriter& w) { palvex::detail::PutDouble(w, value); }, tail);
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t lead = 0;
            ASSERT_EQ(in.ReadUnsignedInteger(lead), 1u);
            ASSERT_EQ(lead, kMarker);
            double read = 7.0;
            ASSERT_EQ(in.ReadDouble(read), 1u);
            // -0.0 is written as +0.0.
            EXPECT_EQ(Pattern(read), value == 0.0 ? 0u : Pattern(value));
            if (tail) {
                std::uint32_t marker = 0;
                ASSERT_EQ(in.ReadUnsignedInteger(marker), 1u);
                EXPECT_EQ(marker, kMarker);
            } else {
                EXPECT_LT(palvex::detail::BitsLeftInSection(*in.GetInput()), 8u);
            }
            EXPECT_EQ(in.GetStatus(), 0u);
        }
    }
    const std::int32_t integers[] = {0, 1, -1, 127, -128, 128, 255, 256, -32769, 65535, 1 << 24, -(1 << 24),
                                     0x7FFFFFFF, static_cast<std::int32_t>(0x80000000u)};
    for (const std::int32_t value : integers) {
        for (const bool tail : {false, true}) {
            SCOPED_TRACE(std::to_string(value) + (tail ? " with bits behind" : " alone"));
            const std::vector<std::uint8_t> bytes = Stream(
                [&](BitWriter& w) {
                    palvex::detail::PutInteger(w, value);
                    palvex::detail::PutUnsignedInteger(w, static_cast<std::uint32_t>(value));
                },
                tail);
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t lead = 0;
            ASSERT_EQ(in.ReadUnsignedInteger(lead), 1u);
            ASSERT_EQ(lead, kMarker);
            std::int32_t signedRead = 7;
            std::uint32_t unsignedRead = 7;
            ASSERT_EQ(in.ReadInteger(signedRead), 1u);
            ASSERT_EQ(in.ReadUnsignedInteger(unsignedRead), 1u);
            EXPECT_EQ(signedRead, value);
            EXPECT_EQ(unsignedRead, static_cast<std::uint32_t>(value));
            if (tail) {
                std::uint32_t marker = 0;
                ASSERT_EQ(in.ReadUnsignedInteger(marker), 1u);
                EXPECT_EQ(marker, kMarker);
            }
            EXPECT_EQ(in.GetStatus(), 0u);
        }
    }
}

TEST(RkgValueCoding, ValuesBackToBackReadAlikeFromEveryBitOffset) {
    // Doubles of every coding shape and integers of every length, one after
    // another behind 0 to 7 lead bits: each value starts at every place in a
    // byte and a window word, and its bits may run across buffered words.
    std::vector<double> doubles = {0.0, 1.0, -1.0, 0.5, 2.0, 3.0, 2000.0, 0.1, 1.0 / 7, -1e300, 5e-324, INFINITY,
                                   1234.5678, 1e-310, DBL_MAX, -DBL_MIN, 0.25, 32.501960784313724};
    std::mt19937_64 random(5252);
    for (int i = 0; i < 200; ++i) {
        const double v = std::bit_cast<double>(random());
        if (!std::isnan(v)) {
            doubles.push_back(v);
        }
        const std::uint64_t head = random() & 0xFFF0000000000000ull;
        doubles.push_back(std::bit_cast<double>(head | 0x0000ABABABABAB00ull | (random() & 0xFFull)));
        doubles.push_back(std::bit_cast<double>(head | 0x0003121212121212ull));
        doubles.push_back(std::bit_cast<double>(head | 0x000C4D4D4D4D4D7Eull));
        doubles.push_back(std::bit_cast<double>(head | 0x0005A1B2A1B2C3A1ull));
    }
    const std::uint32_t integers[] = {0, 1, 255, 256, 65535, 1u << 24, 0xFFFFFFFFu, 0x80000000u};
    for (unsigned lead = 0; lead < 8; ++lead) {
        SCOPED_TRACE("lead bits " + std::to_string(lead));
        const std::vector<std::uint8_t> bytes = WrittenBits([&](BitWriter& w) {
            if (lead != 0) {
                w.Put(0, lead);
            }
            for (std::size_t i = 0; i < doubles.size(); ++i) {
                palvex::detail::PutDouble(w, doubles[i]);
                palvex::detail::PutUnsignedInteger(w, integers[i % 8]);
            }
        });
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        std::uint32_t skipped = 0;
        ASSERT_EQ(in.GetInput()->ReadBits(lead, skipped), 1u);
        for (std::size_t i = 0; i < doubles.size(); ++i) {
            double read = 7.0;
            std::uint32_t integer = 7;
            ASSERT_EQ(in.ReadDouble(read), 1u) << i;
            ASSERT_EQ(in.ReadUnsignedInteger(integer), 1u) << i;
            EXPECT_EQ(Pattern(read), doubles[i] == 0.0 ? 0u : Pattern(doubles[i])) << i;
            EXPECT_EQ(integer, integers[i % 8]) << i;
        }
        EXPECT_LT(palvex::detail::BitsLeftInSection(*in.GetInput()), 8u);
        EXPECT_EQ(in.GetStatus(), 0u);
    }
}

TEST(RkgValueCoding, DamagedCodesFailAlikeAtTheEndOfTheBitsAndWithBitsBehindThem) {
    // 3.0 with its closing back-reference made 7 (no byte is 7 back), and an
    // integer of five groups (at most four).
    const std::string damagedDouble = "11011 0 1 1000 1 00000000 0 111";
    const std::string damagedInteger = "1 00000001 1 00000010 1 00000011 1 00000100 1 00000101 0";
    const std::string ones(120, '1');
    // A leading 0 (an unsigned integer) whose read fills the buffer.
    for (const std::string& tail : {std::string(), ones}) {
        SCOPED_TRACE(tail.empty() ? "alone" : "with bits behind");
        {
            const std::vector<std::uint8_t> bytes = BitsOf("0" + damagedDouble + tail);
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t lead = 7;
            ASSERT_EQ(in.ReadUnsignedInteger(lead), 1u);
            ASSERT_EQ(lead, 0u);
            double read = 7.0;
            EXPECT_EQ(in.ReadDouble(read), 0u);
            EXPECT_EQ(read, 7.0);
            EXPECT_EQ(in.GetStatus(), kRkgInputDamaged);
        }
        {
            const std::vector<std::uint8_t> bytes = BitsOf("0" + damagedInteger + tail);
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t lead = 7;
            ASSERT_EQ(in.ReadUnsignedInteger(lead), 1u);
            ASSERT_EQ(lead, 0u);
            std::uint32_t read = 7;
            EXPECT_EQ(in.ReadUnsignedInteger(read), 0u);
            EXPECT_EQ(read, 7u);
            EXPECT_EQ(in.GetStatus(), kRkgInputDamaged);
        }
    }
}

TEST(RkgValueCoding, ArbitraryBitsDecodeAsDoublesAlikeWithAndWithoutBitsBehind) {
    // A Double's code needs at most 85 bits. Behind a one-bit integer that
    // fills the buffer, 88 bits alone are decoded field by field; with 64
    // more bits behind them, through the buffered window. Random bits reach
    // the damaged distances and closing runs that no writer produces; both
    // decodes must agree on the verdict, the value and the bits consumed.
    std::mt19937_64 random(8585);
    int decoded = 0;
    int damaged = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string bits;
        for (int k = 0; k < 88; ++k) {
            bits += (random() & 1) != 0 ? '1' : '0';
        }
        // Half the cases start with a frequent exponent's code and a
        // mantissa, so that the mantissa decode is reached often.
        if ((i & 1) != 0) {
            bits.replace(0, 7, "1101101");
        }
        std::string behindBits;
        for (int k = 0; k < 64; ++k) {
            behindBits += (random() & 1) != 0 ? '1' : '0';
        }
        const std::vector<std::uint8_t> bytes = BitsOf("0" + bits);
        const std::vector<std::uint8_t> padded = BitsOf("0" + bits + behindBits);
        RkgDeserialization alone(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        RkgDeserialization behind(padded.data(), static_cast<std::uint32_t>(padded.size()), 1);
        std::uint32_t lead = 7;
        ASSERT_EQ(alone.ReadUnsignedInteger(lead), 1u);
        ASSERT_EQ(behind.ReadUnsignedInteger(lead), 1u);
        double a = 7.0;
        double b = 7.0;
        const std::uint32_t gotAlone = alone.ReadDouble(a);
        const std::uint32_t gotBehind = behind.ReadDouble(b);
        ASSERT_EQ(gotAlone, gotBehind) << i << " " << bits;
        ASSERT_EQ(alone.GetStatus(), behind.GetStatus()) << i;
        if (gotAlone == 1) {
            ++decoded;
            ASSERT_EQ(Pattern(a), Pattern(b)) << i << " " << bits;
            ASSERT_EQ(palvex::detail::BitsLeftInSection(*alone.GetInput()) + 64,
                      palvex::detail::BitsLeftInSection(*behind.GetInput()))
                << i << " " << bits;
        } else {
            ++damaged;
        }
    }
    // Both verdicts occur, so neither branch of the comparison is idle.
    EXPECT_GT(decoded, 1000);
    EXPECT_GT(damaged, 100);
}

TEST(RkgValueCoding, EveryTableCodeDecodesAlikeThroughTheWindowAndFieldByField) {
    // Each row's code starts a Double (an exponent's with a mantissa of
    // literals), decoded once with bits behind it (the buffered window, short
    // codes by one lookup, long ones by length) and once alone (field by
    // field): the same value, the same bits consumed, for codes of every
    // length.
    std::set<unsigned> lengths;
    for (const auto& row : palvex::detail::kDoubleCodeRows) {
        std::string bits;
        for (int b = row.length - 1; b >= 0; --b) {
            bits += ((row.code >> b) & 1u) != 0 ? '1' : '0';
        }
        std::uint64_t expected = row.value;
        if (row.kind == 0) {
            if (row.value != 0) {
                bits += "1";  // negative
                expected |= 0x8000000000000000ull;
            }
        } else {
            // Positive, a mantissa: B6's low half 0101, then B5..B0 as literals.
            bits += "0" "1" "0101";
            expected = (row.value << 52) | (std::uint64_t{0x5} << 48);
            for (int i = 5; i >= 0; --i) {
                const unsigned byte = 0x11u * static_cast<unsigned>(i + 1) + 3u;
                bits += "1";
                for (int b = 7; b >= 0; --b) {
                    bits += ((byte >> b) & 1u) != 0 ? '1' : '0';
                }
                expected |= std::uint64_t{byte} << (8 * i);
            }
        }
        lengths.insert(row.length);
        SCOPED_TRACE(bits);
        const std::vector<std::uint8_t> bytes = BitsOf("0" + bits);
        const std::vector<std::uint8_t> padded = BitsOf("0" + bits + std::string(128, '1'));
        RkgDeserialization alone(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        RkgDeserialization behind(padded.data(), static_cast<std::uint32_t>(padded.size()), 1);
        std::uint32_t lead = 7;
        ASSERT_EQ(alone.ReadUnsignedInteger(lead), 1u);
        ASSERT_EQ(behind.ReadUnsignedInteger(lead), 1u);
        double a = 7.0;
        double b = 7.0;
        ASSERT_EQ(alone.ReadDouble(a), 1u);
        ASSERT_EQ(behind.ReadDouble(b), 1u);
        EXPECT_EQ(Pattern(a), expected);
        EXPECT_EQ(Pattern(b), expected);
        EXPECT_EQ(palvex::detail::BitsLeftInSection(*alone.GetInput()) + 128,
                  palvex::detail::BitsLeftInSection(*behind.GetInput()));
    }
    EXPECT_GT(lengths.size(), 15u);
}

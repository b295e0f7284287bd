// The codings of single values: the golden streams, exact bits and the table.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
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

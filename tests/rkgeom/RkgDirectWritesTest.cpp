// The value writes of the common case go straight into the section's bits;
// the rest (a mirror, a user-data block, no section yet, a failed output) go
// through the checked writes. Both must put the same bits, and a write must
// still answer 0 once the output fails under it.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgDoubleCodeTable.h"
#include "rkgeom/stream/RkgValueCoding.h"

namespace {

using palvex::detail::BitWriter;

// The integer coding as published, one 9-bit group at a time.
void GroupByGroup(BitWriter& w, std::uint32_t v) {
    while (v != 0) {
        w.Put(0x100u | (v & 0xFFu), 9);
        v >>= 8;
    }
    w.Put(0, 1);
}

// Values at every group boundary, then random ones of every width.
std::vector<std::uint32_t> IntegerSamples() {
    std::vector<std::uint32_t> values = {0u,       1u,          0x7Fu,       0x80u,       0xFFu,      0x100u,
                                         0x101u,   0xFFFFu,     0x10000u,    0x10001u,    0xFFFFFFu,  0x1000000u,
                                         0x1000001u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFEu, 0xFFFFFFFFu};
    std::mt19937 random(20261231);
    for (int i = 0; i < 4000; ++i) {
        const unsigned width = 1 + random() % 32;
        values.push_back(static_cast<std::uint32_t>(random()) >> (32 - width));
    }
    return values;
}

// The Double coding field by field, as first written: the frequent values
// found by a search of the whole table, then every field put on its own.
void FieldByField(BitWriter& w, double v) {
    using palvex::detail::kDoubleCodeRowCount;
    using palvex::detail::kDoubleCodeRows;
    const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
    const std::uint64_t magnitude = bits & ~(std::uint64_t{1} << 63);
    const std::uint32_t sign = static_cast<std::uint32_t>(bits >> 63);
    const std::uint64_t exponent = magnitude >> 52;
    // The table's frequent values, and its exponent rows by exponent.
    static const auto rows = [] {
        std::pair<std::vector<std::uint32_t>, std::vector<std::uint32_t>> found{{}, std::vector<std::uint32_t>(2048)};
        for (std::uint32_t i = 0; i < kDoubleCodeRowCount; ++i) {
            if (kDoubleCodeRows[i].kind == 0) {
                found.first.push_back(i);
            } else {
                found.second.at(kDoubleCodeRows[i].value) = i;
            }
        }
        return found;
    }();
    for (const std::uint32_t i : rows.first) {
        if (kDoubleCodeRows[i].value == magnitude) {
            w.Put(kDoubleCodeRows[i].code, kDoubleCodeRows[i].length);
            if (magnitude != 0) {
                w.Put(sign, 1);
            }
            return;
        }
    }
    const std::uint32_t row = rows.second[exponent];
    w.Put(kDoubleCodeRows[row].code, kDoubleCodeRows[row].length);
    w.Put(sign, 1);
    if ((bits & 0x000FFFFFFFFFFFFFull) == 0) {
        w.Put(0, 1);
        return;
    }
    std::uint8_t b[8];
    for (int i = 0; i < 8; ++i) {
        b[i] = static_cast<std::uint8_t>(bits >> (8 * i));
    }
    const auto byte = [&](int i) {
        for (int j = i + 1; j <= 5; ++j) {
            if (b[j] == b[i]) {
                w.Put(static_cast<std::uint32_t>(j - i), 4);
                return;
            }
        }
        w.Put(0x100u | b[i], 9);
    };
    w.Put(1, 1);
    w.Put(b[6] & 0x0Fu, 4);
    int run = 1;
    while (run < 7 && b[run + 1] == b[1]) {
        ++run;
    }
    for (int i = 5; i >= (run == 1 ? 0 : run); --i) {
        byte(i);
    }
    if (run == 1) {
        return;
    }
    if (b[0] == b[1]) {
        w.Put(0, 4);
    } else {
        w.Put(6, 4);
        w.Put(b[0], 8);
    }
}

// Every frequent value and every exponent (of either sign) with mantissas
// of each shape the coding tells apart: none, random, runs of equal bytes
// from each byte down, repeated bytes at each distance; then random bits.
std::vector<double> DoubleSamples() {
    std::vector<std::uint64_t> patterns;
    std::mt19937_64 random(4242);
    for (std::uint32_t i = 0; i < palvex::detail::kDoubleCodeRowCount; ++i) {
        const palvex::detail::DoubleCodeRow& row = palvex::detail::kDoubleCodeRows[i];
        if (row.kind == 0) {
            patterns.push_back(row.value);
            continue;
        }
        const std::uint64_t head = row.value << 52;
        patterns.push_back(head);
        patterns.push_back(head | (random() & 0x000FFFFFFFFFFFFFull));
        const auto byteAt = [](std::uint64_t x, int k) { return (x & 0xFFu) << (8 * k); };
        for (int top = 0; top < 7; ++top) {
            const std::uint64_t r = random();
            std::uint64_t mantissa = r & 0x000F000000000000ull;
            for (int k = 0; k < 6; ++k) {
                mantissa |= byteAt(k <= top ? 0x5Au : r >> (8 * k), k);
            }
            patterns.push_back(head | mantissa);
            patterns.push_back(head | (mantissa ^ 0x1));
        }
        for (int d = 1; d <= 5; ++d) {
            std::uint64_t mantissa = random() & 0x000FFFFFFFFFFFFFull;
            const int k = static_cast<int>(random() % (6 - d));
            mantissa = (mantissa & ~byteAt(0xFF, k)) | byteAt(mantissa >> (8 * (k + d)), k);
            patterns.push_back(head | mantissa);
        }
    }
    for (int i = 0; i < 20000; ++i) {
        patterns.push_back(random());
    }
    std::vector<double> values;
    for (const std::uint64_t p : patterns) {
        values.push_back(std::bit_cast<double>(p & ~(std::uint64_t{1} << 63)));
        values.push_back(std::bit_cast<double>(p | (std::uint64_t{1} << 63)));
    }
    return values;
}

TEST(RkgDirectWrites, DoublesPutFromTheExponentTablesMatchTheFieldByFieldCoding) {
    const std::vector<double> values = DoubleSamples();
    ASSERT_GT(values.size(), 2 * 2048u * 20u);
    for (unsigned lead = 0; lead < 32; lead += 5) {
        BitWriter gathered;
        BitWriter fields;
        for (std::size_t i = 0; i < values.size(); ++i) {
            gathered.Put(0, lead);
            fields.Put(0, lead);
            const std::uint64_t before = gathered.BitCount();
            palvex::detail::PutDouble(gathered, values[i]);
            FieldByField(fields, values[i]);
            ASSERT_EQ(gathered.BitCount(), fields.BitCount())
                << std::hex << std::bit_cast<std::uint64_t>(values[i]) << " after " << std::dec << before;
        }
        ASSERT_EQ(WriterBits(gathered), WriterBits(fields)) << lead;
    }
}

TEST(RkgDirectWrites, UnsignedIntegersPutWholeMatchTheGroupCoding) {
    const std::vector<std::uint32_t> values = IntegerSamples();
    // Each value after 0 to 31 leading bits, so that the writer's word
    // boundary falls at every place inside the groups.
    for (unsigned lead = 0; lead < 32; ++lead) {
        BitWriter whole;
        BitWriter groups;
        for (const std::uint32_t v : values) {
            whole.Put(1, 1);
            groups.Put(1, 1);
            if (lead > 1) {
                whole.Put(0, lead - 1);
                groups.Put(0, lead - 1);
            }
            palvex::detail::PutUnsignedInteger(whole, v);
            GroupByGroup(groups, v);
        }
        ASSERT_EQ(whole.BitCount(), groups.BitCount()) << lead;
        ASSERT_EQ(WriterBits(whole), WriterBits(groups)) << lead;
    }
}

// Every kind of value through one serialization's writes.
void WriteMixedValues(RkgSerialization& s) {
    std::mt19937_64 random(77);
    const double notable[] = {0.0,  -0.0, 1.0,   -1.0, 0.5, 2.0, 3.0, 1e-300, 1e300, 0.1,
                               -0.1, 1e-310, 123456.789, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::denorm_min()};
    for (const double d : notable) {
        s.WriteDouble(d);
    }
    for (const std::uint32_t v : IntegerSamples()) {
        s.WriteUnsignedInteger(v);
        s.WriteInteger(static_cast<std::int32_t>(v));
        s.WriteBoolean(v & 3u);
        s.WriteCharacter(static_cast<std::uint8_t>(v >> 3));
        s.WriteDouble(std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 80) - 60));
        s.WriteBits(v, v % 33);
    }
}

TEST(RkgDirectWrites, TheDirectAndTheCheckedWritesPutTheSameBits) {
    // The first serialization writes through its checked path, since it has
    // a mirror; the mirror, which has none, takes each value straight.
    MemorySerialization checked;
    MemorySerialization direct;
    checked.mirror = &direct;
    WriteMixedValues(checked);
    const std::uint64_t bits = direct.GetWrittenBitCount();
    ASSERT_EQ(checked.GetWrittenBitCount(), bits);
    ASSERT_EQ(checked.EndSection(), 0u);
    ASSERT_EQ(direct.EndSection(), 0u);
    ASSERT_GT(checked.bytes.size, 10000u);
    EXPECT_EQ(ToVector(checked.bytes), ToVector(direct.bytes));

    // Inside a user-data block the values are held apart, then put behind
    // the block's bit count: the same values follow that count.
    MemorySerialization blocked;
    {
        const RkgUserDataScope scope(blocked);
        WriteMixedValues(blocked);
    }
    ASSERT_EQ(blocked.EndSection(), 0u);
    MemorySerialization expected;
    expected.WriteUnsignedInteger(static_cast<std::uint32_t>(bits));
    ASSERT_EQ(expected.AppendBits(direct.bytes.data, bits), 1u);
    ASSERT_EQ(expected.EndSection(), 0u);
    EXPECT_EQ(ToVector(blocked.bytes), ToVector(expected.bytes));
}

// Takes `room` bytes, then fails every write.
class ShortSink : public RkgOutputSink {
public:
    explicit ShortSink(std::uint64_t bytes) : room(bytes) {}
    bool Write(const std::uint8_t*, std::uint32_t count) override {
        if (count > room) {
            room = 0;
            return false;
        }
        room -= count;
        at += count;
        return true;
    }
    std::uint64_t Tell() const override { return at; }
    std::uint64_t GetSize() const override { return at; }
    bool SeekTo(std::uint64_t) override { return false; }
    bool Flush() override { return true; }

private:
    std::uint64_t room;
    std::uint64_t at = 0;
};

TEST(RkgDirectWrites, AWriteAnswersZeroOnceTheOutputFailsUnderIt) {
    struct Case {
        const char* name;
        std::uint32_t (*write)(RkgSerialization&, std::uint32_t);
    };
    const Case cases[] = {
        {"boolean", [](RkgSerialization& s, std::uint32_t i) { return s.WriteBoolean(i & 1u); }},
        {"character", [](RkgSerialization& s, std::uint32_t i) { return s.WriteCharacter(static_cast<std::uint8_t>(i)); }},
        {"unsigned", [](RkgSerialization& s, std::uint32_t i) { return s.WriteUnsignedInteger(i * 2654435761u); }},
        {"integer",
         [](RkgSerialization& s, std::uint32_t i) { return s.WriteInteger(static_cast<std::int32_t>(i * 40503u)); }},
        {"double", [](RkgSerialization& s, std::uint32_t i) { return s.WriteDouble(1.0 / (i + 3)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShortSink sink(100);
        RkgOutputBuffer output(&sink, 0, 0);
        RkgSerialization s;
        s.SetOutput(&output);
        // The section's bits reach the sink in chunks of kilobytes: the first
        // one does not fit, and the write that hands it over fails.
        std::uint32_t i = 0;
        while (i < 1000000 && c.write(s, i) == 1) {
            ++i;
        }
        ASSERT_LT(i, 1000000u) << "no write failed";
        EXPECT_GT(i, 100u);
        EXPECT_NE(s.GetStatus(), 0u);
        for (std::uint32_t k = 0; k < 100; ++k) {
            EXPECT_EQ(c.write(s, i + k), 0u) << k;
        }
        s.SetOutput(nullptr);
    }
}

}  // namespace

// The exact bit length a serialization has written, and the append of those
// bits onto another serialization.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {

// The bits a plain memory serialization holds once its section is closed.
std::string HeldBits(MemorySerialization& s, std::uint64_t count) {
    s.EndSection();
    return BitString(s.bytes.data, static_cast<std::size_t>(count));
}

// A pattern of `n` bits that starts and ends with 1, so that a lost or
// added bit at either end shows.
std::string Pattern(std::uint32_t n, std::uint32_t seed) {
    std::string bits;
    std::uint32_t x = seed * 2654435761u + 1;
    for (std::uint32_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        bits += (i == 0 || i + 1 == n || ((x >> 16) & 1) != 0) ? '1' : '0';
    }
    return bits;
}

void WriteBitString(RkgSerialization& s, const std::string& bits) {
    for (char c : bits) {
        s.WriteBoolean(c == '1' ? 1 : 0);
    }
}

}  // namespace

TEST(RkgWrittenBits, CountEveryBitOfValuesRawBytesAndDeflatedSections) {
    struct Case {
        const char* what;
        std::function<void(RkgSerialization&)> write;
        std::uint64_t bits;
    };
    const Case cases[] = {
        {"a Boolean", [](RkgSerialization& s) { s.WriteBoolean(1); }, 1},
        {"13 bits", [](RkgSerialization& s) { s.WriteBits(0x1ABC, 13); }, 13},
        {"a Character", [](RkgSerialization& s) { s.WriteCharacter(0x5A); }, 8},
        // UnsignedInteger 0 is one continuation bit; 300 two 9-bit groups and the stop bit.
        {"UnsignedInteger 0", [](RkgSerialization& s) { s.WriteUnsignedInteger(0); }, 1},
        {"UnsignedInteger 300", [](RkgSerialization& s) { s.WriteUnsignedInteger(300); }, 19},
    };
    for (std::uint8_t framing : {std::uint8_t{0}, std::uint8_t{1}}) {
        MemorySerialization s(0, framing);
        // Raw bytes before the first section count 8 each.
        s.WriteUncompressedUnsignedInteger(7);
        std::uint64_t expected = 32;
        EXPECT_EQ(s.GetWrittenBitCount(), expected);
        for (const Case& c : cases) {
            c.write(s);
            expected += c.bits;
            EXPECT_EQ(s.GetWrittenBitCount(), expected) << c.what << ", framing " << int(framing);
        }
    }
}

TEST(RkgWrittenBits, AppendCopiesExactlyTheWrittenBitsAfterAnyLeadingBitsAndReachesTheMirror) {
    for (std::uint32_t lead = 0; lead < 9; ++lead) {
        for (std::uint32_t n : {0u, 1u, 7u, 8u, 9u, 31u, 32u, 33u, 64u, 71u}) {
            const std::string leading = Pattern(lead, 100 + lead);
            const std::string body = Pattern(n, n);
            MemorySerialization source;
            WriteBitString(source, body);
            MemorySerialization target;
            MemorySerialization mirror;
            WriteBitString(target, leading);
            target.mirror = &mirror;
            ASSERT_EQ(source.AppendWrittenBits(target), 1u) << lead << "+" << n;
            target.mirror = nullptr;
            EXPECT_EQ(target.GetWrittenBitCount(), std::uint64_t{lead} + n);
            EXPECT_EQ(mirror.GetWrittenBitCount(), std::uint64_t{n});
            // A bit after the append lands right behind it.
            target.WriteBoolean(1);
            EXPECT_EQ(HeldBits(target, lead + n + 1), leading + body + "1") << lead << "+" << n;
            EXPECT_EQ(HeldBits(mirror, n), body);
        }
    }
}

TEST(RkgWrittenBits, AppendRefusesDeflatedOutputsOpenUserDataAndMissingBytes) {
    MemorySerialization target;
    target.WriteBits(5, 3);

    MemorySerialization deflated(0, 1);
    deflated.WriteBits(0x3F, 6);
    EXPECT_EQ(deflated.AppendWrittenBits(target), 0u);

    MemorySerialization open;
    {
        RkgUserDataScope block(open);
        open.WriteBoolean(1);
        EXPECT_EQ(open.AppendWrittenBits(target), 0u);
    }
    EXPECT_EQ(target.GetWrittenBitCount(), 3u);
    EXPECT_EQ(target.GetStatus(), 0u);

    // Whole bytes of caller data, and none at all with a count.
    const std::uint8_t bytes[] = {0xA5, 0xF0};
    ASSERT_EQ(target.AppendBits(bytes, 12), 1u);
    EXPECT_EQ(HeldBits(target, 15), "101" "10100101" "1111");
    MemorySerialization failing;
    EXPECT_EQ(failing.AppendBits(nullptr, 0), 1u);
    EXPECT_EQ(failing.AppendBits(nullptr, 3), 0u);
    EXPECT_NE(failing.GetStatus(), 0u);
}

// Without a mirror or a user-data block the words go straight into the
// section: the bits must be those of writing each bit, behind any number of
// leading bits and before what follows.
TEST(RkgWrittenBits, AppendStraightIntoTheSectionPutsTheBitsOfWritingThemOneByOne) {
    for (std::uint32_t lead = 0; lead < 40; lead += 3) {
        for (std::uint32_t n : {1u, 31u, 32u, 33u, 63u, 64u, 65u, 96u, 200u, 1000u}) {
            const std::string leading = Pattern(lead, 7 + lead);
            const std::string body = Pattern(n, 3 * n + lead);
            MemorySerialization source;
            WriteBitString(source, body);
            MemorySerialization target;
            WriteBitString(target, leading);
            ASSERT_EQ(source.AppendWrittenBits(target), 1u) << lead << "+" << n;
            target.WriteBits(0x5, 3);
            EXPECT_EQ(target.GetWrittenBitCount(), std::uint64_t{lead} + n + 3);
            EXPECT_EQ(HeldBits(target, lead + n + 3), leading + body + "101") << lead << "+" << n;
        }
    }
}

namespace {

// Keeps every byte a writer drains, in order.
struct KeptDrain : palvex::detail::BitDrain {
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> chunks;
    void Drain(const std::uint8_t* data, std::size_t count) override {
        bytes.insert(bytes.end(), data, data + count);
        chunks.push_back(count);
    }
};

}  // namespace

// Words put in a run must be the bits, the drained chunks and the count of a
// Put per word, behind any leading bits, across the store's growth and the
// drains of a small chunk, and must leave the writer where those Puts would.
TEST(RkgWrittenBits, WordsPutInARunAreTheBitsAndChunksOfOnePutEach) {
    std::uint32_t x = 12345;
    const auto next = [&] {
        x = x * 1103515245u + 12345u;
        return x >> 8;
    };
    for (const bool drained : {false, true}) {
        for (std::uint32_t lead = 0; lead < 40; lead += 3) {
            for (std::size_t words : {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16},
                                      std::size_t{17}, std::size_t{100}, std::size_t{1000}}) {
                SCOPED_TRACE(std::to_string(lead) + " leading bits, " + std::to_string(words) + " words" +
                             (drained ? ", drained" : ""));
                std::vector<std::uint8_t> source(4 * words);
                for (std::uint8_t& b : source) {
                    b = static_cast<std::uint8_t>(next());
                }
                const std::uint32_t leading = next() & ((1u << (lead % 32)) - 1);
                KeptDrain runDrain;
                KeptDrain oneDrain;
                palvex::detail::BitWriter run(drained ? &runDrain : nullptr, 64);
                palvex::detail::BitWriter one(drained ? &oneDrain : nullptr, 64);
                for (palvex::detail::BitWriter* w : {&run, &one}) {
                    w->Put(leading, lead % 32);
                    if (lead >= 32) {
                        w->Put(0xFFFFFFFFu, 32);
                    }
                }
                run.PutWords(source.data(), words);
                for (std::size_t i = 0; i < words; ++i) {
                    const std::uint8_t* p = source.data() + 4 * i;
                    one.Put((std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) |
                                p[3],
                            32);
                }
                ASSERT_EQ(run.BitCount(), one.BitCount());
                // What follows lands behind the words in both.
                run.Put(5, 3);
                one.Put(5, 3);
                EXPECT_EQ(runDrain.chunks, oneDrain.chunks);
                run.PadAndDrain();
                one.PadAndDrain();
                if (drained) {
                    EXPECT_EQ(runDrain.bytes, oneDrain.bytes);
                } else {
                    ASSERT_EQ(run.ByteCount(), one.ByteCount());
                    EXPECT_EQ(std::vector<std::uint8_t>(run.Bytes(), run.Bytes() + run.ByteCount()),
                              std::vector<std::uint8_t>(one.Bytes(), one.Bytes() + one.ByteCount()));
                }
            }
        }
    }
}

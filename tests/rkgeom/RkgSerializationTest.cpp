// Writing and reading back through serializations, outputs and inputs.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <zlib.h>

#include "RkgBitStreamTestSupport.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgStreamVersion.h"

namespace {

// Writes values through a serialization and reads them back through a deserialization, or compares
// the bytes with bit strings given as text. A table of write and read pairs goes through both
// framings at each bit offset, while the exact-bit tests pin the coding itself, which a round trip
// cannot do. The framing tests follow positions, flushes, seeks and statuses through output and
// input buffers, where raw bytes and zlib sections alternate. EndSection has to come before Flush
// there, since a flush is refused while a section is open.
std::uint64_t Pattern(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

// One kind of value: how it is written and how it is read and compared.
struct Step {
    // write and readEqual must cover the same values in the same order: all steps share one
    // section, so a mismatch shifts the steps after it as well.
    std::function<void(RkgSerialization&)> write;
    std::function<bool(RkgDeserialization&)> readEqual;
};

std::vector<Step> RoundTripTable() {
    std::vector<Step> steps;
    // Each byte in use costs a 1 bit and its eight bits, lowest byte first, and a 0 bit ends the
    // number. The values sit on both sides of a change in byte count: 255 takes 10 bits, 256 takes
    // 19, and 0 takes one.
    for (std::uint32_t u : {0u, 1u, 255u, 256u, 0xFFFFFFu, 0x1000000u, 0xFFFFFFFFu}) {
        steps.push_back({[u](RkgSerialization& s) { s.WriteUnsignedInteger(u); },
                         [u](RkgDeserialization& d) {
                             std::uint32_t v = 0;
                             return d.ReadUnsignedInteger(v) == 1 && v == u;
                         }});
    }
    // Values on either side of the limits of one signed byte, then the ends of the range. The
    // lowest is spelled as a subtraction because 2147483648 does not fit a 32-bit int.
    for (std::int32_t i : {0, -1, 127, 128, -128, -129, 2147483647, -2147483647 - 1}) {
        steps.push_back({[i](RkgSerialization& s) { s.WriteInteger(i); },
                         [i](RkgDeserialization& d) {
                             std::int32_t v = 0;
                             return d.ReadInteger(v) == 1 && v == i;
                         }});
    }
    // A NaN with its sign and some payload bits set. A NaN never equals itself, so the read side
    // compares bit patterns, which checks the payload as well.
    const double nan = std::bit_cast<double>(0xFFF0000000000000ull | 0x123456789abull);
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : std::initializer_list<double>{0.0, -0.0, 1.0, 0.5, 1e-300, 4.9e-324, 2.2250738585072009e-308,
                                                  DBL_MAX, inf, -inf, nan, 1.15, -1.11, 0.1 + 0.2}) {
        // -0.0 == 0.0 holds, so both zeros expect the pattern 0: a negative zero comes back as
        // positive zero.
        const std::uint64_t expected = x == 0.0 ? 0 : Pattern(x);
        steps.push_back({[x](RkgSerialization& s) { s.WriteDouble(x); },
                         [expected](RkgDeserialization& d) {
                             double v = 7.0;
                             return d.ReadDouble(v) == 1 && Pattern(v) == expected;
                         }});
    }
    for (std::uint8_t c : {0x00, 0x7F, 0x80, 0xFF}) {
        steps.push_back({[c](RkgSerialization& s) { s.WriteCharacter(c); },
                         [c](RkgDeserialization& d) {
                             std::uint8_t v = 1;
                             return d.ReadCharacter(v) == 1 && v == c;
                         }});
    }
    // Every Boolean form writes one bit that every Boolean read reads.
    steps.push_back({[](RkgSerialization& s) { s.WriteBool(1); s.WriteBoolean(2); s.WriteBit(0); },
                     [](RkgDeserialization& d) {
                         // The bit from WriteBool is read by ReadBit, the one from WriteBoolean(2)
                         // by ReadBool and the one from WriteBit by ReadBoolean. The 2 has to
                         // arrive as 1, and each start value differs from the expected one, so an
                         // untouched variable fails.
                         std::uint8_t a = 0;
                         std::uint32_t b = 0, c = 1;
                         return d.ReadBit(b) == 1 && b == 1 && d.ReadBool(a) == 1 && a == 1 && d.ReadBoolean(c) == 1 &&
                                c == 0;
                     }});
    for (std::uint32_t n : {0u, 1u, 8u, 31u, 32u}) {
        // Takes the top n bits of the constant; n = 8 gives 0xDE. Zero is handled apart because
        // shifting a 32-bit value by 32 is undefined.
        const std::uint32_t v = n == 0 ? 0 : (0xDEADBEEFu >> (32 - n));
        steps.push_back({[v, n](RkgSerialization& s) { s.WriteBits(v, n); },
                         [v, n](RkgDeserialization& d) {
                             std::uint32_t got = 0;
                             return d.GetInput()->ReadBits(n, got) == 1 && got == v;
                         }});
    }
    for (std::uint32_t length : {0u, 300u}) {
        steps.push_back({[length](RkgSerialization& s) {
                             std::vector<std::uint8_t> b(length);
                             for (std::uint32_t i = 0; i < length; ++i) {
                                 b[i] = static_cast<std::uint8_t>(i * 7);
                             }
                             s.WriteBytes(length, b.data());
                         },
                         [length](RkgDeserialization& d) {
                             // One byte more than is read, so that a length of 0 still has a real
                             // buffer. The pattern i * 7 is cut to a byte: i = 37 gives 259,
                             // stored as 3.
                             std::vector<std::uint8_t> b(length + 1);
                             if (d.ReadBytes(length, b.data()) != 1) {
                                 return false;
                             }
                             for (std::uint32_t i = 0; i < length; ++i) {
                                 if (b[i] != static_cast<std::uint8_t>(i * 7)) {
                                     return false;
                                 }
                             }
                             return true;
                         }});
    }
    steps.push_back({[](RkgSerialization& s) { s.WriteUncompressedUnsignedInteger(0x01020304u); },
                     [](RkgDeserialization& d) {
                         std::uint32_t v = 0;
                         return d.ReadUncompressedUnsignedInteger(v) == 1 && v == 0x01020304u;
                     }});
    steps.push_back({[](RkgSerialization& s) {
                         Point2(1.5, -2).Serialize(s);
                         Point3(1, 2, 3).Serialize(s);
                         Interval(-1, 4).Serialize(s);
                         Box2(Point2(0, 1), Point2(2, 3)).Serialize(s);
                         Box3(Point3(0, 1, 2), Point3(3, 4, 5)).Serialize(s);
                     },
                     [](RkgDeserialization& d) {
                         Point2 p2;
                         Point3 p3;
                         Interval in;
                         Box2 b2;
                         Box3 b3;
                         return p2.Deserialize(d) == 1 && p2.x == 1.5 && p2.y == -2 && p3.Deserialize(d) == 1 &&
                                p3.z == 3 && in.Deserialize(d) == 1 && in.min == -1 && in.max == 4 &&
                                b2.Deserialize(d) == 1 && b2.min.y == 1 && b2.max.x == 2 && b3.Deserialize(d) == 1 &&
                                b3.min.z == 2 && b3.max.x == 3 && b3.max.z == 5;
                     }});
    // Three nested blocks and an empty one.
    steps.push_back({[](RkgSerialization& s) {
                         {
                             // A scope's destructor closes its block, so the braces decide what
                             // each block encloses. The length in bits stands ahead of the
                             // content, as the read side shows.
                             RkgUserDataScope outer(s);
                             s.WriteUnsignedInteger(11);
                             {
                                 RkgUserDataScope middle(s);
                                 s.WriteDouble(0.1);
                                 {
                                     RkgUserDataScope inner(s);
                                     s.WriteCharacter(0x5A);
                                 }
                                 s.WriteBoolean(1);
                             }
                         }
                         RkgUserDataScope empty(s);
                     },
                     [](RkgDeserialization& d) {
                         std::uint32_t outerBits = 0, middleBits = 0, innerBits = 0, eleven = 0, flag = 0, none = 1;
                         std::uint8_t c = 0;
                         double x = 0;
                         // The inner block holds 8 bits. The middle one holds 33 for 0.1, 10 for
                         // the length 8, those 8 and 1 for the flag, 52 in all. The outer one
                         // holds 10 for the 11, 10 for the length 52 and those 52, so 72.
                         const bool read = d.ReadUnsignedInteger(outerBits) && d.ReadUnsignedInteger(eleven) &&
                                           d.ReadUnsignedInteger(middleBits) && d.ReadDouble(x) &&
                                           d.ReadUnsignedInteger(innerBits) && d.ReadCharacter(c) &&
                                           d.ReadBoolean(flag) && d.ReadUnsignedInteger(none);
                         // 0.1 takes 33 bits; the inner block 10 + 8; 11 takes 10 bits.
                         return read && innerBits == 8 && middleBits == 33 + 10 + 8 + 1 &&
                                outerBits == 10 + 10 + middleBits && eleven == 11 && x == 0.1 && c == 0x5A &&
                                flag == 1 && none == 0;
                     }});
    return steps;
}

}  // namespace

TEST(RkgRoundTrip, EveryValueReadsBackBitIdenticalInBothFramingsAfterAnyLeadingBits) {
    const std::vector<Step> steps = RoundTripTable();
    for (std::uint8_t framing : {0, 1}) {
        // The eight lead lengths, 0 to 7, put each value at each offset within a byte. The reader
        // has to skip the same number of bits before its first step.
        for (std::uint32_t lead = 0; lead < 8; ++lead) {
            MemorySerialization s(1024, framing);
            s.WriteBits(0x55, lead);
            for (const Step& step : steps) {
                step.write(s);
            }
            s.WriteUnsignedInteger(0xC0DE);  // end marker
            ASSERT_EQ(s.EndSection(), 0u);
            ASSERT_TRUE(s.out.Flush());

            RkgMemoryInputSource source(s.bytes.data, s.bytes.size);
            RkgInputBuffer input(&source, 0, framing);
            RkgDeserialization d(&input);
            std::uint32_t skipped = 0;
            ASSERT_EQ(input.ReadBits(lead, skipped), 1u);
            for (std::size_t i = 0; i < steps.size(); ++i) {
                EXPECT_TRUE(steps[i].readEqual(d)) << "step " << i << " framing " << int(framing) << " lead " << lead;
            }
            std::uint32_t marker = 0;
            EXPECT_EQ(d.ReadUnsignedInteger(marker), 1u);
            EXPECT_EQ(marker, 0xC0DEu);
            // Less than a byte may remain, the padding of the last one. More would mean that
            // something was written that no step read.
            EXPECT_LT(palvex::detail::BitsLeftInSection(input), 8u);
            EXPECT_EQ(input.GetStatus(), 0u);
        }
    }
}

namespace {

// Bits of one plain section written by `fn`.
std::string PlainBits(const std::function<void(RkgSerialization&)>& fn, std::size_t count) {
    MemorySerialization s;
    fn(s);
    s.EndSection();
    // Returning the length as text makes the caller's comparison fail with a readable message. A
    // count of 27 bits needs (27 + 7) / 8 = 4 bytes.
    if (s.bytes.size != (count + 7) / 8) {
        return "length " + std::to_string(s.bytes.size);
    }
    return BitString(s.bytes.data, count);
}

}  // namespace

TEST(RkgSerialization, WritesTheExactBitsOfCharactersBitsBooleansAndStrings) {
    struct Case {
        const char* name;
        std::function<void(RkgSerialization&)> write;
        const char* bits;
    };
    // A string starts with a 1 bit, or is a single 0 when null; then comes its length in UTF-8
    // bytes, then the bytes. So the one character U+00E9 has length 2, the surrogate pair of
    // U+1F600 has length 4, and an empty string is the 1 followed by the single 0 bit of length 0.
    const Case cases[] = {
        {"character", [](RkgSerialization& s) { s.WriteCharacter(0xA5); }, "10100101"},
        {"3 bits", [](RkgSerialization& s) { s.WriteBits(5, 3); }, "101"},
        {"8 bits", [](RkgSerialization& s) { s.WriteBits(0xA5, 8); }, "10100101"},
        {"booleans", [](RkgSerialization& s) { s.WriteBoolean(2); s.WriteBoolean(0xFFFFFFFF); }, "11"},
        {"PRC", [](RkgSerialization& s) { s.WriteAnsiString(u"PRC"); },
         "1 1 00000011 0 01010000 01010010 01000011"},
        {"null", [](RkgSerialization& s) { s.WriteString(nullptr); }, "0"},
        {"empty", [](RkgSerialization& s) { s.WriteWideString(u""); }, "1 0"},
        {"e acute", [](RkgSerialization& s) { s.WriteWideString(u"\u00E9"); }, "1 1 00000010 0 11000011 10101001"},
        {"beyond the BMP", [](RkgSerialization& s) { s.WriteWideString(u"\U0001F600"); },
         "1 1 00000100 0 11110000 10011111 10011000 10000000"},
    };
    for (const Case& c : cases) {
        const std::string expected = Strip(c.bits);
        EXPECT_EQ(PlainBits(c.write, expected.size()), expected) << c.name;
    }
}

TEST(RkgSerialization, RawWordsOutsideASectionAreLittleEndianBytes) {
    // No section is opened here, so the word goes out uncoded. With 0 as the first argument
    // nothing is held back: the bytes are compared below without a flush.
    MemorySerialization s(0, 1);
    EXPECT_EQ(s.WriteUncompressedUnsignedInteger(0x01020304u), 1u);
    EXPECT_EQ(s.out.Tell(), 4u);
    const std::vector<std::uint8_t> expected = {4, 3, 2, 1};
    EXPECT_TRUE(ToVector(s.bytes) == expected);
}

TEST(RkgDeserialization, ReadsStringsInUtf8AndSurrogatesCodedApart) {
    struct Case {
        std::vector<std::uint8_t> utf8;
        std::u16string text;
    };
    // The third entry codes each surrogate apart, ED A0 BD for D83D and ED B8 80 for DE00; the
    // reader must join them to the same text as the four-byte form gives.
    const Case cases[] = {
        {{0xC3, 0xA9}, u"\u00E9"},
        {{0xF0, 0x9F, 0x98, 0x80}, u"\U0001F600"},
        {{0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}, u"\U0001F600"},
        {{}, u""},
    };
    for (const Case& c : cases) {
        MemorySerialization s;
        // Written by hand because WriteWideString gives the four-byte form and could not produce
        // the third entry.
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(c.utf8.size()));
        for (std::uint8_t b : c.utf8) {
            s.WriteCharacter(b);
        }
        s.WriteBoolean(0);
        s.EndSection();
        RkgDeserialization d(s.bytes.data, s.bytes.size, 1);
        // absent starts non-null, so the null string, the lone 0 bit written last, must be seen to
        // clear it.
        std::unique_ptr<char16_t[]> text, absent(new char16_t[1]);
        ASSERT_EQ(d.ReadString(text), 1u);
        ASSERT_TRUE(text);
        EXPECT_EQ(std::u16string(text.get()), c.text);
        ASSERT_EQ(d.ReadString(absent), 1u);
        EXPECT_FALSE(absent);
    }
}

TEST(RkgFraming, SectionsAreZlibStreamsBetweenRawBytesAndPositionsHold) {
    MemorySerialization s(64, 1);
    RkgOutputBuffer& out = s.out;
    const RkgArray<std::uint8_t>& bytes = s.bytes;
    std::uint8_t block[43];
    for (int i = 0; i < 43; ++i) {
        block[i] = static_cast<std::uint8_t>(i);
    }
    s.WriteBytes(43, block);
    s.WriteUncompressedUnsignedInteger(7);
    s.WriteUncompressedUnsignedInteger(8);
    const std::uint32_t first = out.Tell();
    // The 43 block bytes and two words of 4 bytes each.
    EXPECT_EQ(first, 51u);
    s.WriteUnsignedInteger(303);
    s.WriteDouble(2000.0);
    // With a section open the flush is refused and the position stays at the section's start; the
    // compressed size is not settled until EndSection.
    EXPECT_FALSE(out.Flush());
    EXPECT_EQ(out.Tell(), first);
    ASSERT_EQ(s.EndSection(), 0u);
    const std::uint32_t second = out.Tell();
    s.WriteUnsignedInteger(304);
    s.WriteCharacter('x');
    ASSERT_EQ(s.EndSection(), 0u);
    ASSERT_TRUE(out.Flush());
    const std::uint32_t end = out.Tell();
    ASSERT_EQ(end, bytes.size);

    // Each section inflates to the plain coding of its values.
    const std::string plainFirst = Strip("1 00101111 1 00000001 0 00010110 0 1 1111 1 01000000 1 00000000 0 000");
    std::uint8_t inflated[64];
    // Goes in and out: uncompress takes the capacity and leaves the real size, so it is set again
    // before the second call.
    uLongf inflatedSize = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &inflatedSize, bytes.data + first, second - first), Z_OK);
    EXPECT_EQ(inflatedSize, (plainFirst.size() + 7) / 8);
    EXPECT_EQ(BitString(inflated, plainFirst.size()), plainFirst);
    inflatedSize = sizeof inflated;
    ASSERT_EQ(uncompress(inflated, &inflatedSize, bytes.data + second, end - second), Z_OK);
    EXPECT_EQ(BitString(inflated, 27), Strip("1 00110000 1 00000001 0 01111000"));

    // Patch the raw block in place: the length stays.
    EXPECT_EQ(out.Seek(0, 2), 0u);
    block[0] = 0xEE;
    s.WriteBytes(43, block);
    // In these output seeks 2 counts from the start, as in the rewind above, and 1 from the end;
    // the input below uses 0 for the current position.
    EXPECT_EQ(out.Seek(0, 1), end);
    ASSERT_TRUE(out.Flush());
    EXPECT_EQ(bytes.size, end);
    EXPECT_EQ(bytes.data[0], 0xEE);

    RkgMemoryInputSource source(bytes.data, bytes.size);
    RkgInputBuffer input(&source, 0, 1);
    RkgDeserialization d(&input);
    std::uint8_t header[43];
    std::uint32_t w1 = 0, w2 = 0, t = 0, t2 = 0;
    ASSERT_EQ(d.ReadBytes(43, header), 1u);
    ASSERT_EQ(d.ReadUncompressedUnsignedInteger(w1), 1u);
    ASSERT_EQ(d.ReadUncompressedUnsignedInteger(w2), 1u);
    EXPECT_EQ(w1 + w2, 15u);
    const std::uint32_t sizes[] = {second - first, end - second};
    // The sizes are differences of the writer's positions. The call also puts the input at first,
    // which the second use of it below relies on.
    input.SetSections(first, sizes, 2);
    double x = 0;
    ASSERT_EQ(d.ReadUnsignedInteger(t), 1u);
    ASSERT_EQ(d.ReadDouble(x), 1u);
    EXPECT_EQ(t, 303u);
    EXPECT_EQ(x, 2000.0);
    EXPECT_EQ(d.EndSection(), 0u);
    EXPECT_EQ(input.Tell(), second);
    ASSERT_EQ(d.ReadUnsignedInteger(t2), 1u);
    EXPECT_EQ(t2, 304u);

    // Skip the first section without opening it.
    input.SetSections(first, sizes, 2);
    // No value has been read since SetSections, so no section is open; ending one then returns 0
    // and does not move, and the relative seek lands on second.
    EXPECT_EQ(d.EndSection(), 0u);
    EXPECT_EQ(input.Seek(sizes[0], 0), second);
    ASSERT_EQ(d.ReadUnsignedInteger(t2), 1u);
    EXPECT_EQ(t2, 304u);
    // One past the end: the seek gives 0xFFFFFFFF but leaves the status at 0, so a failed seek has
    // to be noticed by its result.
    EXPECT_EQ(input.Seek(1, 1), 0xFFFFFFFFu);
    EXPECT_EQ(input.GetStatus(), 0u);
}

TEST(RkgFraming, AnOutputOverAnOutputGivesTheSameBytesAndPassesItsStatusDown) {
    const auto writeAll = [](RkgOutputBuffer& out) {
        // The serialization ends with the lambda, while the buffer lives on in the caller, which
        // flushes it.
        RkgSerialization s;
        s.SetOutput(&out);
        s.WriteUncompressedUnsignedInteger(5);
        const std::uint32_t at = out.Tell();
        s.WriteUnsignedInteger(301);
        s.WriteDouble(1.15);
        s.EndSection();
        return std::make_pair(at, out.Tell());
    };
    RkgArray<std::uint8_t> direct;
    RkgMemoryOutputSink directSink(direct);
    RkgOutputBuffer directOut(&directSink, 16, 1);
    const auto directPositions = writeAll(directOut);
    ASSERT_TRUE(directOut.Flush());

    RkgArray<std::uint8_t> layered;
    RkgMemoryOutputSink layeredSink(layered);
    RkgOutputBuffer lower(&layeredSink, 16, 1);
    {
        // An output buffer can be the sink of another one. The upper buffer's finished zlib
        // sections have to pass through the lower one unchanged, or the layered bytes would not
        // equal the direct ones.
        RkgOutputBuffer upper(&lower, 16, 1);
        const auto upperPositions = writeAll(upper);
        EXPECT_EQ(upperPositions, directPositions);
        ASSERT_TRUE(upper.Flush());
        EXPECT_EQ(lower.GetStatus(), 0u);
        // Set after the flush, so it is left to the destruction of upper at the closing brace to
        // carry the status down.
        upper.SetStatus(kRkgOutputCompression);
    }
    EXPECT_EQ(lower.GetStatus(), kRkgOutputCompression);
    EXPECT_TRUE(ToVector(layered) == ToVector(direct));
}

namespace {

// Answers a chosen version, which decides how the serialization frames its own memory output.
class VersionedSerialization : public RkgSerialization {
public:
    explicit VersionedSerialization(std::uint32_t v) : version(v) {}
    std::uint32_t GetVersion() const override { return version; }

private:
    std::uint32_t version;
};

}  // namespace

TEST(RkgFraming, TheOwnMemoryOutputIsZlibFrom6300AndAMirrorSeesTheSameValues) {
    for (std::uint32_t version : {6300u, 6299u}) {
        VersionedSerialization s(version);
        MemorySerialization mirror;
        s.mirror = &mirror;
        s.WriteUnsignedInteger(9121966);
        s.WriteDouble(-1.11);
        s.WriteAnsiString(u"abc");
        ASSERT_EQ(s.EndSection(), 0u);
        // The mirror receives the values, but its own section is ended here by the test.
        mirror.EndSection();
        ASSERT_NE(s.GetBuffer(), nullptr);
        const bool zlib = s.GetBufferSize() >= 2 && s.GetBuffer()[0] == 0x78;
        EXPECT_EQ(zlib, version >= 6300);

        const RkgArray<std::uint8_t>* sources[] = {nullptr, &mirror.bytes};
        for (const RkgArray<std::uint8_t>* bytes : sources) {
            const std::uint8_t* data = bytes != nullptr ? bytes->data : s.GetBuffer();
            const std::uint32_t size = bytes != nullptr ? bytes->size : s.GetBufferSize();
            // The condition groups as (mirror or below 6300) ? 1 : 0. The mirror holds plain bits
            // at either version, as it has a framing of its own.
            RkgDeserialization d(data, size, bytes != nullptr || version < 6300 ? 1 : 0);
            std::uint32_t magic = 0;
            double x = 0;
            std::unique_ptr<char16_t[]> text;
            ASSERT_EQ(d.ReadUnsignedInteger(magic), 1u);
            ASSERT_EQ(d.ReadDouble(x), 1u);
            ASSERT_EQ(d.ReadString(text), 1u);
            EXPECT_EQ(magic, 9121966u);
            EXPECT_EQ(x, -1.11);
            EXPECT_EQ(std::u16string(text.get()), u"abc");
        }
    }
}

TEST(RkgFraming, TheLegacyFormIsOnePlainStreamWithinTheFastCheckSize) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink(bytes);
    RkgSerialization s;
    RkgLegacyOutput legacy(s, &sink);
    EXPECT_EQ(s.GetOutput(), &legacy);
    EXPECT_FALSE(legacy.IsCurrentFormat());
    s.WriteUnsignedInteger(9121966);
    s.WriteUnsignedInteger(0xFFFFFFFF);
    s.WriteUnsignedInteger(310006100);
    s.WriteBoolean(1);
    s.WriteUnsignedInteger(0xFFFFFFFF);
    s.WriteCharacter(7);
    ASSERT_EQ(s.EndSection(), 0u);
    ASSERT_TRUE(legacy.Flush());
    // At 9 bits for each byte in use and 1 to end, the four integers take 28, 37, 37 and 37 bits.
    // With the flag and the character that makes 148 bits, or 19 bytes.
    EXPECT_LE(bytes.size, 21u);

    RkgMemoryInputSource source(bytes.data, bytes.size);
    RkgDeserialization d(&source, 0, 1);
    std::uint32_t a = 0, b = 0, c = 0, flag = 0, e = 0;
    std::uint8_t ch = 0;
    ASSERT_TRUE(d.ReadUnsignedInteger(a) && d.ReadUnsignedInteger(b) && d.ReadUnsignedInteger(c) &&
                d.ReadBoolean(flag) && d.ReadUnsignedInteger(e) && d.ReadCharacter(ch));
    EXPECT_EQ(a, 9121966u);
    EXPECT_EQ(b, 0xFFFFFFFFu);
    EXPECT_EQ(c, 310006100u);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(e, 0xFFFFFFFFu);
    EXPECT_EQ(ch, 7);

    EXPECT_FALSE(s.StreamQuery());
    // Opened over the same bytes and not read from: the format an input reports comes from how it
    // was opened, not from what it holds. The last argument 1 means raw bits for a deserialization
    // but zlib sections for an input buffer.
    RkgInputBuffer current(&source, 0, 1);
    EXPECT_EQ(d.GetInput()->LegacySwitch(), 1u);
    EXPECT_FALSE(d.GetInput()->LegacyCheck());
    EXPECT_FALSE(d.GetInput()->IsCurrentFormat());
    EXPECT_TRUE(current.IsCurrentFormat());
}

TEST(RkgVersions, AllAnswerTheOneLibraryVersion) {
    RkgSerialization s;
    RkgDeserialization d;
    // The default serialization answers 8227, above 6300, so its own output is zlib unless a class
    // overrides GetVersion as those above do.
    for (std::uint32_t v : {GetPRCVersion(), GetPRCSecondVersion(), GetStreamVersion(), s.GetVersion(),
                            d.GetVersion()}) {
        EXPECT_EQ(v, 8227u);
    }
    EXPECT_EQ(kRkgMinimalReadVersion, 7094u);
}

// Strings in their three stream forms, and narrow optional texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/output/MessageFileScrambler.h"
#include "streaming/RkPrcHeader.h"
#include "support/CountingAllocator.h"

namespace {

// Builds a string as current streams hold it: Boolean 1, the byte count, then one character per
// byte. The trailing 77 lets a test see that the reader stopped exactly after the last byte.
std::vector<std::uint8_t> CountedBytes(const std::vector<std::uint8_t>& bytes) {
    return PlainBits([&](RkgSerialization& out) {
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
        for (std::uint8_t b : bytes) {
            out.WriteCharacter(b);
        }
        out.WriteUnsignedInteger(77);
    });
}

TEST(RkDeserializationStringTest, CurrentStringsDecodeAsUtf8) {
    struct Case {
        std::vector<std::uint8_t> stream;
        std::u16string text;
    };
    // An absent string and one with a count of 0 both read as empty. The last row holds a
    // surrogate pair with each half encoded in three bytes: ED A0 BD is D83D and ED B8 80 is DE00,
    // which together are U+1F600, the same text as the four-byte form above it.
    const Case cases[] = {
        {PlainBits([](RkgSerialization& out) {
             out.WriteBoolean(0);
             out.WriteUnsignedInteger(77);
         }),
         u""},
        {CountedBytes({}), u""},
        {CountedBytes({0xC3, 0xA9}), u"\u00E9"},
        {CountedBytes({0xF0, 0x9F, 0x98, 0x80}), u"\U0001F600"},
        {CountedBytes({0xED, 0xA0, 0xBD, 0xED, 0xB8, 0x80}), u"\U0001F600"},
    };
    for (const Case& c : cases) {
        PlainReader reader(c.stream, 8137);
        // The old text is there to show that reading an absent or empty string replaces it.
        RkString text(u"old");
        ASSERT_EQ(reader.stream.ReadString(text), 1u);
        EXPECT_EQ(std::u16string(text.GetText() != nullptr ? text.GetText() : u""), c.text);
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, 77u);
    }
}

TEST(RkDeserializationStringTest, AHugeByteCountFailsWithoutAllocating) {
    // One version for each string form: UTF-8, scrambled bytes and UTF-16 bytes.
    for (std::uint32_t version : {8137u, 5000u, 4000u}) {
        PlainReader reader(PlainBits([](RkgSerialization& out) {
                               out.WriteBoolean(1);
                               // The count promises almost 4 GB, but a single character follows.
                               // The reader has to run out of data before it reserves memory for
                               // the whole count.
                               out.WriteUnsignedInteger(0xFFFFFFF0);
                               out.WriteCharacter(1);
                           }),
                           version);
        reader.stream.HeaderRecord().Seed = 1;
        RkString text;
        // Starts after the reader and its stream are built, so only blocks allocated by ReadString
        // are measured.
        palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(reader.stream.ReadString(text), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

TEST(RkDeserializationStringTest, OlderFormsReadUtf16BytesAndUnscramble) {
    // Below 4190: the UTF-16 units as bytes, each an UnsignedInteger.
    PlainReader utf16(PlainBits([](RkgSerialization& out) {
                          out.WriteBoolean(1);
                          out.WriteUnsignedInteger(4);
                          // The count of 4 is in bytes, not in characters. Each unit has its low
                          // byte first, so 0xE9, 0x00 gives U+00E9.
                          for (std::uint32_t b : {0x41u, 0x00u, 0xE9u, 0x00u}) {
                              out.WriteUnsignedInteger(b);
                          }
                      }),
                      4189);
    RkString text;
    ASSERT_EQ(utf16.stream.ReadString(text), 1u);
    EXPECT_EQ(std::u16string(text.GetText()), u"A\u00E9");

    // From 4190 in an old-form stream: UTF-8 bytes through the seed's scrambler.
    std::uint8_t table[256];
    BuildScrambleTable(table, 77);
    std::uint8_t* square = NewEncodeSquare(table, 256);
    ASSERT_NE(square, nullptr);
    const std::uint8_t plain[] = {'P', 'a', 'r', 't', 0xC3, 0xA9};
    std::uint8_t scrambled[sizeof plain];
    ScrambleBlock(plain, sizeof plain, square, 256, scrambled);
    FreeGlobalSquare(square);
    PlainReader old(CountedBytes(std::vector<std::uint8_t>(scrambled, scrambled + sizeof plain)), 5000);
    // The table has to be in the header record before MakeDecodingScrambler is called, as the
    // scrambler is built from it. It is the same table that scrambled the bytes above; with
    // another one the text would come out wrong.
    std::copy(table, table + 256, old.stream.HeaderRecord().Table);
    old.stream.HeaderRecord().MakeDecodingScrambler();
    ASSERT_EQ(old.stream.ReadString(text), 1u);
    EXPECT_EQ(std::u16string(text.GetText()), u"Part\u00E9");
}

TEST(RkDeserializationStringTest, NarrowTextsAreOptionalAndCounted) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteBoolean(0);
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(3);
        for (char c : std::string("abc")) {
            out.WriteCharacter(static_cast<std::uint8_t>(c));
        }
        out.WriteBoolean(1);
        // For this count, one more byte for a terminator would wrap to 0 in 32 bits. The read has
        // to fail and leave the pointer null.
        out.WriteUnsignedInteger(0xFFFFFFFF);
    }));
    // A pointer that is not null at the start shows that an absent text sets it to null and does
    // not just leave it alone.
    char* text = reinterpret_cast<char*>(1);
    ASSERT_EQ(reader.stream.ReadOptionalText(text), 1u);
    EXPECT_EQ(text, nullptr);
    ASSERT_EQ(reader.stream.ReadAnsiString(text), 1u);
    // The caller owns the characters returned and frees them as an array.
    const std::unique_ptr<char[]> owned(text);
    EXPECT_STREQ(text, "abc");
    char* huge = nullptr;
    EXPECT_EQ(reader.stream.ReadAnsiString(huge), 0u);
    EXPECT_EQ(huge, nullptr);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

}  // namespace

namespace {

TEST(RkStringCodingBlockTest, KeyTextsUpTo255CharactersAreKeptAndCopiesHaveNoScrambler) {
    RkStringCodingBlock block;
    EXPECT_EQ(block.SetKeyText(RkString()), -1);
    EXPECT_EQ(block.SetKeyText(RkString(std::string(255, 'k').c_str())), 0);
    EXPECT_EQ(std::string(block.KeyText), std::string(255, 'k'));
    // A text that is too long is refused whole, not cut. The key of 255 characters set before
    // stays in place.
    EXPECT_EQ(block.SetKeyText(RkString(std::string(256, 'z').c_str())), -1);
    EXPECT_EQ(std::string(block.KeyText), std::string(255, 'k'));
    BuildScrambleTable(block.Table, 5);
    block.MakeDecodingScrambler();
    block.Names.Append(RkString(u"n"));
    std::memset(block.GetBuffer1(8), 7, 8);
    // The copy takes over the table, the key text and the names but not the scrambler, so a copy
    // that is to decode has to call MakeDecodingScrambler itself.
    const RkStringCodingBlock copy(block);
    EXPECT_FALSE(copy.HasScrambler());
    EXPECT_TRUE(block.HasScrambler());
    EXPECT_EQ(std::string(copy.KeyText), std::string(255, 'k'));
    EXPECT_EQ(copy.Names.size, 1u);
    EXPECT_EQ(copy.Table[0], block.Table[0]);
}

}  // namespace

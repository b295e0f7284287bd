// The serializer's string forms, bit arrays and additional-data entries, each
// read back through the deserializer.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkPointerAttribute.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"
#include "streaming/RkPrcHeader.h"
#include "streaming/RkSerialization.h"
#include "support/SerializedBits.h"

namespace {

// The write and read halves of the bit array test both look entries up under this key, so they
// have to share it.
constexpr std::uint32_t kBitArrayKey = 10152;

// The plain bits `write` puts through a serialization bound to a context of
// `version`, whose coding block `prepare` may set up first.
std::vector<std::uint8_t> Written(std::uint32_t version, const std::function<void(RkSerialization&)>& write,
                                  const std::function<void(RkStringCodingBlock&)>& prepare = {}) {
    // The context lives on this frame until the write is done, and the bits leave by value, so
    // nothing returned depends on it.
    RkSerializationWriteContext context(version);
    return palvex::test::SerializedBits(context, write, prepare);
}

// The seed 1234 is repeated in ReadBack. Both sides must build the table from the same seed, table
// first and scrambler second, or the scrambled cases no longer read back.
void ScramblingBlock(RkStringCodingBlock& block) {
    BuildScrambleTable(block.Table, 1234);
    block.MakeEncodingScrambler();
}

// Reads one string from `bytes` as a stream of `version`. With `unscramble` the reader's own
// header record gets the decoding counterpart of ScramblingBlock, and this has to happen before
// ReadString because the bytes are decoded there.
RkString ReadBack(const std::vector<std::uint8_t>& bytes, std::uint32_t version, bool unscramble) {
    PlainReader reader(bytes, version);
    if (unscramble) {
        BuildScrambleTable(reader.stream.HeaderRecord().Table, 1234);
        reader.stream.HeaderRecord().MakeDecodingScrambler();
    }
    RkString text;
    // EXPECT and not ASSERT, because ASSERT needs a function that returns void. After a failed
    // read the caller still gets whatever `text` holds.
    EXPECT_EQ(reader.stream.ReadString(text), 1u);
    return text;
}

}  // namespace

// Each case is checked from two sides: the bits of WriteWideString must equal bits put together by
// hand from the base stream's primitives, and those bits must read back as the text. An error made
// alike in writer and reader would pass the second check but not the first.
TEST(RkSerializationStringTest, WideStringsHaveTheBitsOfTheirVersionForm) {
    struct Case {
        const char* name;
        std::uint32_t version;
        const char16_t* text;
        bool scramble;
        std::function<void(RkgSerialization&)> expected;
    };
    // The form below 4190: a presence bit, the count in bytes, then each byte as an unsigned
    // integer. The count is of bytes and not of characters, so u"ab" has a count of 4.
    const auto bytesAsIntegers = [](std::vector<std::uint8_t> bytes, bool scramble) {
        return [bytes, scramble](RkgSerialization& out) mutable {
            // Scrambling changes the captured bytes in place, hence the mutable lambda. Calling
            // the same closure twice would scramble them twice, so an expectation is good for one
            // call.
            if (scramble) {
                RkStringCodingBlock block;
                ScramblingBlock(block);
                block.Scramble(bytes.data(), static_cast<std::uint32_t>(bytes.size()), bytes.data());
            }
            // A set bit says that a text follows, even one with a count of 0. That keeps an empty
            // text apart from a null one in the stream, since null is a single 0 bit with no
            // count.
            out.WriteBits(1, 1);
            out.WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
            for (const std::uint8_t b : bytes) {
                out.WriteUnsignedInteger(b);
            }
        };
    };
    // The newer form has the same presence bit and byte count, but the bytes are UTF-8 and go out
    // through WriteCharacter instead of as integers.
    const auto utf8 = [](std::vector<std::uint8_t> bytes) {
        return [bytes](RkgSerialization& out) {
            out.WriteBits(1, 1);
            out.WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
            for (const std::uint8_t b : bytes) {
                out.WriteCharacter(b);
            }
        };
    };
    // The versions sit at the edges of the forms: 4189 is the last with UTF-16 bytes, low byte
    // first, so 'a' gives 0x61, 0x00. U+00E9 becomes the two bytes C3 A9, and U+1F600, two UTF-16
    // units in memory, becomes one four-byte sequence with a count of 4. The last case prepares a
    // scrambler at 6300 and still expects the plain bytes 0x61, 0x62.
    const Case cases[] = {
        {"null", 8227, nullptr, false, [](RkgSerialization& out) { out.WriteBits(0, 1); }},
        {"null below 4190", 4189, nullptr, false, [](RkgSerialization& out) { out.WriteBits(0, 1); }},
        {"empty", 8227, u"", false, utf8({})},
        {"empty below 4190", 4189, u"", false, bytesAsIntegers({}, false)},
        {"e acute", 8227, u"\u00e9", false, utf8({0xC3, 0xA9})},
        {"beyond the BMP", 8227, u"\U0001F600", false, utf8({0xF0, 0x9F, 0x98, 0x80})},
        {"UTF-16 below 4190", 4189, u"ab", false, bytesAsIntegers({0x61, 0x00, 0x62, 0x00}, false)},
        {"UTF-16 scrambled", 4189, u"ab", true, bytesAsIntegers({0x61, 0x00, 0x62, 0x00}, true)},
        {"no scrambling from 6300", 6300, u"ab", true, utf8({0x61, 0x62})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // For a case without scrambling the conditional gives an empty function, the same as
        // leaving `prepare` out.
        const std::vector<std::uint8_t> bytes = Written(
            c.version, [&](RkSerialization& s) { s.WriteWideString(c.text); },
            c.scramble ? std::function<void(RkStringCodingBlock&)>(ScramblingBlock) : nullptr);
        EXPECT_EQ(bytes, PlainBits(c.expected));
        // The 6300 case sets up the reader's scrambler too, so the reader must also leave it
        // unused from that version on.
        const RkString back = ReadBack(bytes, c.version, c.scramble);
        if (c.text == nullptr) {
            EXPECT_EQ(back.GetText(), nullptr);
        } else {
            // A null pointer counts as an empty text here, because the older forms read a count of
            // 0 as absent. The check also keeps null out of the std::u16string constructor, where
            // it is undefined behaviour.
            EXPECT_EQ(std::u16string(back.GetText() != nullptr ? back.GetText() : u""), std::u16string(c.text));
        }
    }
}

// Version 5000 lies between the two limits, 4190 and 6300, so the text is UTF-8 and still goes
// through the scrambler. The accented letter adds bytes above 0x7F to the scrambled data.
TEST(RkSerializationStringTest, ScrambledTextsReadBackOnlyThroughTheMatchingBlock) {
    const RkString text(u"Bracket \u00e9");
    const std::vector<std::uint8_t> scrambled =
        Written(5000, [&](RkSerialization& s) { s.WriteString(text); }, ScramblingBlock);
    const std::vector<std::uint8_t> plain = Written(5000, [&](RkSerialization& s) { s.WriteString(text); });
    EXPECT_NE(scrambled, plain);
    EXPECT_EQ(ReadBack(scrambled, 5000, true), text);
    // Without the matching block the read itself still succeeds, as ReadBack expects a result of
    // 1; just the text is wrong. A missing scrambler therefore does not show up as a read error.
    EXPECT_NE(ReadBack(scrambled, 5000, false), text);
    EXPECT_EQ(ReadBack(plain, 5000, false), text);
}

// In the older forms a text whose bytes end before its first character
// (a 0 unit first, or a 0 byte first in scrambled UTF-8) reads as the count of
// 0 an empty text is written with: absent, so it writes back the same bits.
TEST(RkSerializationStringTest, TextsThatDecodeToNothingReadAsAnEmptyCount) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool scramble;
        std::vector<std::uint8_t> bytes;
    };
    // In both cases a 0x41 follows the leading zero, so a reader that skipped the zero instead of
    // stopping at it would return "A".
    const Case cases[] = {
        {"a 0 unit below 4190", 4189, false, {0x00, 0x00, 0x41, 0x00}},
        {"a 0 byte in scrambled UTF-8", 5000, true, {0x00, 0x41}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes = c.bytes;
        // The zero must be first after decoding, so the bytes are scrambled here before they go
        // into the stream.
        if (c.scramble) {
            RkStringCodingBlock block;
            ScramblingBlock(block);
            block.Scramble(bytes.data(), static_cast<std::uint32_t>(bytes.size()), bytes.data());
        }
        const auto stream = PlainBits([&](RkgSerialization& out) {
            out.WriteBits(1, 1);
            out.WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
            for (const std::uint8_t b : bytes) {
                // The stream is built by hand because the string writer is given texts, not raw
                // bytes; the encoding of each byte has to follow the version as the writer's does.
                if (c.version < 4190) {
                    out.WriteUnsignedInteger(b);
                } else {
                    out.WriteCharacter(b);
                }
            }
        });
        const RkString back = ReadBack(stream, c.version, c.scramble);
        EXPECT_EQ(back.GetText(), nullptr);
        // One read and write may change the bits, since the bytes after the zero are dropped. From
        // then on they must be stable: `written` reads back as null, and writing that null again
        // gives the same bits.
        const auto written = Written(
            c.version, [&](RkSerialization& out) { out.WriteString(back); },
            c.scramble ? std::function<void(RkStringCodingBlock&)>(ScramblingBlock) : nullptr);
        EXPECT_EQ(ReadBack(written, c.version, c.scramble).GetText(), nullptr);
        EXPECT_EQ(Written(
                      c.version, [&](RkSerialization& out) { out.WriteString(ReadBack(written, c.version, c.scramble)); },
                      c.scramble ? std::function<void(RkStringCodingBlock&)>(ScramblingBlock) : nullptr),
                  written);
    }
}

// The narrow form is a presence flag, a count and one character per byte, so "PRC" is 1, 3, 'P',
// 'R', 'C'. The count leaves out the terminator.
TEST(RkSerializationStringTest, AnsiStringsAreCountedBytes) {
    const std::vector<std::uint8_t> prc = Written(8227, [](RkSerialization& s) { s.WriteAnsiString("PRC"); });
    EXPECT_EQ(prc, PlainBits([](RkgSerialization& out) {
                  out.WriteBoolean(1);
                  out.WriteUnsignedInteger(3);
                  out.WriteCharacter('P');
                  out.WriteCharacter('R');
                  out.WriteCharacter('C');
              }));
    // The wide slot writes the same narrow form.
    EXPECT_EQ(Written(8227, [](RkSerialization& s) { s.WriteAnsiString(u"PRC"); }), prc);
    // The cast names the narrow overload. Null is again one cleared flag with no count after it.
    EXPECT_EQ(Written(8227, [](RkSerialization& s) { s.WriteAnsiString(static_cast<const char*>(nullptr)); }),
              PlainBits([](RkgSerialization& out) { out.WriteBoolean(0); }));

    PlainReader reader(prc);
    char* text = nullptr;
    ASSERT_EQ(reader.stream.ReadAnsiString(text), 1u);
    EXPECT_STREQ(text, "PRC");
    // ReadAnsiString hands over an array that the caller owns and frees with delete[].
    delete[] text;
}

// SetOutputKey answers 0 when it takes a key and -1 when it refuses one. The limit is tested on
// both sides, with 255 and 256 characters.
TEST(RkSerializationStringTest, KeyTextTakesAtMost255Characters) {
    RkSerialization stream;
    const std::u16string longest(255, u'k');
    const std::u16string tooLong(256, u'k');
    ASSERT_EQ(stream.SetOutputKey(RkString(longest.c_str())), 0);
    EXPECT_EQ(std::string(stream.GetOutputKeyText()), std::string(255, 'k'));
    EXPECT_EQ(stream.SetOutputKey(RkString(tooLong.c_str())), -1);
    // A refused key leaves the earlier one in place and is not cut to fit, so the text is still
    // the 255 characters set before.
    EXPECT_EQ(std::string(stream.GetOutputKeyText()), std::string(255, 'k'));
    EXPECT_EQ(stream.SetOutputKey(RkString()), -1);
    // A short key after the longest one shows that nothing of the old text is left behind its end.
    ASSERT_EQ(stream.SetOutputKey(RkString(u"key")), 0);
    EXPECT_STREQ(stream.GetOutputKeyText(), "key");
}

// The entry's first word is the count of bits and the words after it hold the bits. WriteBitArray
// refuses anything that does not fit this layout, and it must do so before the first bit is
// written, or the stream would hold half a value.
TEST(RkSerializationStringTest, BitArraysReadBackWordForWord) {
    RkgObjectWithAdditionalData none;
    EXPECT_FALSE(WriteBitArray(*std::make_unique<RkSerialization>(), kBitArrayKey, nullptr));
    std::vector<std::uint8_t> bytes = Written(8227, [&](RkSerialization& s) {
        EXPECT_FALSE(WriteBitArray(s, kBitArrayKey, &none));
        RkgObjectWithAdditionalData other;
        // An entry under the right key but of another class: it has to be refused by its type and
        // not be read as a list of words.
        other.AddAdditionalData(new RkPointerAttribute(kBitArrayKey, nullptr, 1, 0));
        EXPECT_FALSE(WriteBitArray(s, kBitArrayKey, &other));
        RkgObjectWithAdditionalData empty;
        // The key and class are right, but there is not even a count word to read.
        empty.AddAdditionalData(new RkgAdditionalDataBaseTypes(kBitArrayKey, 1, 0));
        EXPECT_FALSE(WriteBitArray(s, kBitArrayKey, &empty));
        RkgObjectWithAdditionalData shortOfWords;
        auto* cut = new RkgAdditionalDataBaseTypes(kBitArrayKey, 1, 0);
        // A count of 65 needs (65 + 31) / 32 = 3 words, and one is given. Trusting the count would
        // read past the end of the list.
        cut->words.Append(65);
        cut->words.Append(1);
        shortOfWords.AddAdditionalData(cut);
        EXPECT_FALSE(WriteBitArray(s, kBitArrayKey, &shortOfWords));
    });
    // The four refusals above share one stream, so empty output proves that none of them wrote
    // anything.
    EXPECT_TRUE(bytes.empty());

    // No bits, exactly two full words, and two full words plus a single bit in a third.
    for (const std::uint32_t bits : {0u, 64u, 65u}) {
        SCOPED_TRACE(bits);
        std::vector<std::uint32_t> words = {bits};
        for (std::uint32_t i = 0; i < (bits + 31) / 32; ++i) {
            words.push_back(0x9E3779B9u * (i + 1));
        }
        // Clears what lies above the count in the last word, since those bits are not part of the
        // value. For 65 bits the mask is (1 << 1) - 1 = 1. Multiples of 32 must be left out, as
        // their mask would be 0 and wipe a full word.
        if (bits % 32 != 0) {
            words.back() &= (1u << (bits % 32)) - 1;
        }
        RkgObjectWithAdditionalData kept;
        auto* entry = new RkgAdditionalDataBaseTypes(kBitArrayKey, 1, 0);
        for (const std::uint32_t w : words) {
            entry->words.Append(w);
        }
        kept.AddAdditionalData(entry);
        bytes = Written(8227, [&](RkSerialization& s) {
            EXPECT_TRUE(WriteBitArray(s, kBitArrayKey, &kept));
            // A marker right behind the array: it reads back as 77 only if the reader took exactly
            // the bits the writer put out.
            s.WriteUnsignedInteger(77);
        });
        PlainReader reader(bytes);
        RkgObjectWithAdditionalData read;
        ASSERT_EQ(ReadBitArray(reader.stream, kBitArrayKey, &read), 1u);
        std::uint32_t after = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
        EXPECT_EQ(after, 77u);
        const RkgCountedPtr<RkgAdditionalData> back = read.GetAdditionalData(kBitArrayKey);
        // A count of 0 is written and read with success, yet the reader adds no entry. Absent and
        // empty arrays are thus the same after reading.
        if (bits == 0) {
            EXPECT_EQ(back.GetPointer(), nullptr);
            continue;
        }
        ASSERT_NE(back.GetPointer(), nullptr);
        const RkgArray<std::uint32_t>& got = static_cast<const RkgAdditionalDataBaseTypes*>(back.GetPointer())->words;
        // The comparison covers the count in the first word as well as the bit words.
        EXPECT_EQ(std::vector<std::uint32_t>(got.data, got.data + got.size), words);
    }
}

// ReadAdditionalData reads a type id and makes the entry that belongs to it. Each case gives the
// id, the body after it, and the expected result, stream status and type of the entry.
TEST(RkSerializationStringTest, AdditionalDataIsMadeFromItsTypeId) {
    struct Case {
        std::uint32_t typeId;
        std::function<void(RkgSerialization&)> body;
        std::uint32_t result;
        std::uint32_t status;
        std::uint32_t madeType;  // 0: no entry
    };
    RkgAdditionalDataBaseTypes lists(7, 1, 1);
    lists.words.Append(3);
    RkPointerAttribute pointer(9, nullptr, 1, 0);
    RkArrayOfModellerAttributes attributes;
    // Id 0 is a valid "no entry" and succeeds with a null pointer. Ids 12071, 12072 and 12074 have
    // bodies of their own but all end up as an entry of type 12073. The two failures differ in
    // status: 2 for 12070 and 1 for the unknown 4711.
    const Case cases[] = {
        {0, {}, 1, 0, 0},
        {12070, {}, 0, 2, 0},
        {12071, [](RkgSerialization& out) { out.WriteUnsignedInteger(5); }, 1, 0, 12073},
        {12072, [](RkgSerialization& out) { out.WriteDouble(2.5); }, 1, 0, 12073},
        {12073, [&](RkgSerialization& out) { lists.Serialize(out); }, 1, 0, 12073},
        {12074, [](RkgSerialization& out) {
             out.WriteUnsignedInteger(1);
             out.WriteCharacter(4);
         }, 1, 0, 12073},
        {1000042, [&](RkgSerialization& out) { pointer.Serialize(out); }, 1, 0, 1000042},
        {1001002, [&](RkgSerialization& out) { attributes.Serialize(out); }, 1, 0, 1001002},
        {4711, {}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeId);
        PlainReader reader(PlainBits([&](RkgSerialization& out) {
            // The entry classes write their own type id.
            if (c.typeId != 12073 && c.typeId != 1000042 && c.typeId != 1001002) {
                out.WriteTypeId(c.typeId);
            }
            if (c.body) {
                c.body(out);
            }
        }));
        RkgCountedPtr<RkgAdditionalData> entry;
        EXPECT_EQ(reader.stream.ReadAdditionalData(entry), c.result);
        EXPECT_EQ(reader.stream.GetStatus(), c.status);
        if (c.madeType == 0) {
            EXPECT_EQ(entry.GetPointer(), nullptr);
        } else {
            ASSERT_NE(entry.GetPointer(), nullptr);
            EXPECT_EQ(entry.GetPointer()->GetType(), c.madeType);
        }
    }

    // A value cut short hands out nothing.
    RkgAdditionalDataBaseTypes longer(7, 1, 1);
    for (std::uint32_t i = 0; i < 64; ++i) {
        longer.words.Append(0xFFFFFFFFu - i);
    }
    std::vector<std::uint8_t> bytes = PlainBits([&](RkgSerialization& out) { longer.Serialize(out); });
    // Half the bytes cannot hold all 64 words, so the stream ends inside the entry. The partly
    // read entry must not reach the caller, and the status is the same 1 as for an unknown id.
    bytes.resize(bytes.size() / 2);
    PlainReader cut(bytes);
    RkgCountedPtr<RkgAdditionalData> entry;
    EXPECT_EQ(cut.stream.ReadAdditionalData(entry), 0u);
    EXPECT_EQ(entry.GetPointer(), nullptr);
    EXPECT_EQ(cut.stream.GetStatus(), 1u);
}

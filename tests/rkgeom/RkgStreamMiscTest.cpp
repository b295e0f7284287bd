// Schemas, compression, additional data, and damaged input or bad use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "RkgCoreTestObjects.h"
#include "support/CountingAllocator.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/stream/RkgValueCoding.h"

namespace {

// Plain bits written by `fn`, as bytes.
std::vector<std::uint8_t> PlainBytes(void (*fn)(RkgSerialization&)) {
    // EndSection has to come before the bytes are taken: it brings out the last bits, padded to a
    // whole byte.
    MemorySerialization s;
    fn(s);
    s.EndSection();
    return ToVector(s.bytes);
}

// Bits fill each byte from the top and the last byte is padded with zeros. "1 00000101 0", the
// unsigned integer 5, is ten bits and becomes 0x82 0x80. Any character left by Strip other than
// '1' counts as 0.
std::vector<std::uint8_t> FromBits(const std::string& spaced) {
    const std::string bits = Strip(spaced);
    std::vector<std::uint8_t> bytes((bits.size() + 7) / 8);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            bytes[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        }
    }
    return bytes;
}

// The caller gets a raw pointer and hands it to AddSchema, which takes over the deletion. The flag
// is what IsOverridable later answers.
RkgSchema* MakeSchema(std::initializer_list<std::uint32_t> tokens, std::uint8_t flag = 1) {
    RkgSchema* schema = new RkgSchema(flag);
    for (std::uint32_t t : tokens) {
        schema->tokens.Append(t);
    }
    return schema;
}

// Stands in for the stream interpreter: it notes the call, copies the tokens so that they can be
// compared after the call, and answers success without reading a bit. The stream position
// therefore stays where the caller left it.
class RecordingDeserialization : public RkgDeserialization {
public:
    using RkgDeserialization::RkgDeserialization;
    std::uint32_t ExecuteSchema(const RkgArray<std::uint32_t>& tokens) override {
        ++calls;
        seen.assign(tokens.data, tokens.data + tokens.size);
        return 1;
    }
    int calls = 0;
    std::vector<std::uint32_t> seen;
};

}  // namespace

TEST(RkgSchemaRegistry, SavesInTypeOrderAndLoadsBack) {
    // A count of 0 is a single 0 bit, so an empty registry comes out as one zero byte after
    // padding.
    EXPECT_EQ(PlainBytes([](RkgSerialization& s) { RkgSchemaRegistry().Save(s); }), FromBits("0"));

    RkgSchemaRegistry registry;
    EXPECT_EQ(registry.GetSchemaVersion(), 7094u);
    registry.SetSchemaVersion(7095);
    EXPECT_EQ(registry.GetSchemaVersion(), 7095u);
    // 741 goes in before 733, so finding 733 first in the list and in the saved bits shows that
    // the order is by type and not by insertion.
    registry.AddSchema(741, MakeSchema({19, 39, 1, 20, 8137, 0, 21, 21}));
    registry.AddSchema(733, MakeSchema({19, 39, 1, 20, 8030, 1, 21, 21}, 0));
    EXPECT_TRUE(registry.HasSchema(741));
    EXPECT_FALSE(registry.HasSchema(742));
    EXPECT_TRUE(registry.GetSchema(741)->IsOverridable());
    EXPECT_FALSE(registry.GetSchema(733)->IsOverridable());
    RkgArray<std::uint32_t> types;
    RkgArray<const RkgSchema*> list;
    registry.GetAllSchemas(types, list);
    ASSERT_EQ(types.size, 2u);
    EXPECT_EQ(types.data[0], 733u);
    EXPECT_EQ(list.data[1], registry.GetSchema(741));

    MemorySerialization s;
    ASSERT_EQ(registry.Save(s), 1u);
    s.EndSection();
    RkgDeserialization d(s.bytes.data, s.bytes.size, 1);
    std::uint32_t count = 0, first = 0;
    // Reads the count and the first type by hand. This uses up part of the stream, which is why
    // the full load below starts with a reader of its own.
    ASSERT_EQ(d.ReadUnsignedInteger(count), 1u);
    ASSERT_EQ(d.ReadUnsignedInteger(first), 1u);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(first, 733u);

    RkgDeserialization again(s.bytes.data, s.bytes.size, 1);
    RkgSchemaRegistry loaded;
    ASSERT_EQ(loaded.Load(again), 1u);
    for (std::uint32_t type : {733u, 741u}) {
        const RkgSchema* a = registry.GetSchema(type);
        const RkgSchema* b = loaded.GetSchema(type);
        ASSERT_NE(b, nullptr);
        // The flag is not carried by the stream: 741 was saved from an overridable schema and
        // still loads as not overridable.
        EXPECT_FALSE(b->IsOverridable());
        ASSERT_EQ(a->tokens.size, b->tokens.size);
        for (std::uint32_t i = 0; i < a->tokens.size; ++i) {
            EXPECT_EQ(a->tokens.data[i], b->tokens.data[i]);
        }
    }

    // A replacement deletes the old schema (the leak check sees it); a copy is deep.
    loaded.AddSchema(741, MakeSchema({5}));
    EXPECT_EQ(loaded.GetSchema(741)->tokens.size, 1u);
    RkgSchema original(1);
    original.tokens.Append(3);
    const char text[] = "describes 741";
    // The schema deletes its descriptions, so the text must be a heap array of its own and not the
    // literal. sizeof counts the closing zero, which the copy needs too.
    char* owned = new char[sizeof text];
    std::copy(text, text + sizeof text, owned);
    original.descriptions.Append(owned);
    RkgSchema copy(original);
    EXPECT_NE(copy.descriptions.data[0], original.descriptions.data[0]);
    EXPECT_EQ(std::string(copy.descriptions.data[0]), text);
    EXPECT_TRUE(copy.IsOverridable());
}

TEST(RkgSchemaRegistry, AppliesASchemaThroughTheStreamInterpreter) {
    const std::vector<std::uint8_t> bytes = FromBits("1 00000101 0");
    RecordingDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    RkgSchemaRegistry registry;
    // A type without a schema is no error: the call succeeds and the interpreter is not reached.
    EXPECT_EQ(registry.ApplySchema(741, d), 1u);
    EXPECT_EQ(d.calls, 0);
    registry.AddSchema(741, MakeSchema({19, 39, 1, 20, 8137, 0, 21, 21}));
    EXPECT_EQ(registry.ReadExtension(741, d), 1u);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(d.seen == std::vector<std::uint32_t>({19, 39, 1, 20, 8137, 0, 21, 21}));
    std::uint32_t v = 0;
    ASSERT_EQ(d.ReadUnsignedInteger(v), 1u);  // nothing was consumed
    EXPECT_EQ(v, 5u);

    // The plain base class does not carry out this schema, so the same call now answers 0 and
    // leaves status 1. The result of ExecuteSchema thus reaches the caller of ApplySchema.
    RkgDeserialization base(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    EXPECT_EQ(registry.ApplySchema(741, base), 0u);
    EXPECT_EQ(base.GetStatus(), 1u);
}

TEST(RkgCompressor, RoundTripsBlocksAndRefusesAnythingButOneWholeStream) {
    // The fixed seed gives the same noise on each run. Noise does not compress and comes out
    // slightly larger than it went in, while zeros shrink to about a thousandth, so the output
    // buffer is tried in both directions.
    std::mt19937 random(7);
    std::vector<std::uint8_t> noise(1 << 20), zeros(1 << 20, 0), one(1, 0x42);
    for (auto& b : noise) {
        b = static_cast<std::uint8_t>(random());
    }
    const std::vector<std::uint8_t>* blocks[] = {&one, &noise, &zeros};
    for (const std::vector<std::uint8_t>* block : blocks) {
        RkgArray<std::uint8_t> packed, unpacked;
        ASSERT_TRUE(RkgCompressor().Deflate(block->data(), static_cast<std::uint32_t>(block->size()), packed));
        ASSERT_TRUE(RkgDecompressor().Inflate(packed.data, packed.size, unpacked));
        EXPECT_TRUE(ToVector(unpacked) == *block);
    }
    RkgArray<std::uint8_t> packed, unpacked;
    // Empty input still makes a complete zlib stream with header and checksum, so inflating it
    // succeeds with no bytes. That is different from the failures below, which also leave size 0.
    ASSERT_TRUE(RkgCompressor().Deflate(nullptr, 0, packed));
    EXPECT_TRUE(RkgDecompressor().Inflate(packed.data, packed.size, unpacked));
    EXPECT_EQ(unpacked.size, 0u);

    EXPECT_FALSE(RkgDecompressor().Inflate(noise.data(), 4096, unpacked));
    EXPECT_EQ(unpacked.size, 0u);
    ASSERT_TRUE(RkgCompressor().Deflate(zeros.data(), static_cast<std::uint32_t>(zeros.size()), packed));
    // A zlib stream ends in a four-byte Adler-32 checksum. Without three of those bytes all the
    // data can still be decoded, yet the stream is not whole, and the decoded bytes must not be
    // handed out.
    EXPECT_FALSE(RkgDecompressor().Inflate(packed.data, packed.size - 3, unpacked));
    EXPECT_EQ(unpacked.size, 0u);
    // The stream is complete this time; it is refused because the 1048576 bytes it inflates to are
    // far beyond the limit of 1000.
    EXPECT_FALSE(RkgDecompressor(1000).Inflate(packed.data, packed.size, unpacked));
    EXPECT_EQ(unpacked.size, 0u);
}

TEST(RkgAdditionalData, WritesItsKeyAndFlagsAndReadsThemBack) {
    MemorySerialization s;
    rkgtest::KeyedNote written(300, 0);
    written.SetFlag1(2);
    written.SetFlag2(1);
    ASSERT_EQ(written.Serialize(s), 1u);
    s.EndSection();
    // The key 300 is 0x12C and goes out in groups of eight bits, low group first, with a 1 before
    // each group and a 0 at the end: 00101100, then 00000001. The two flags follow as plain bytes,
    // which makes 19 + 16 = 35 bits.
    EXPECT_EQ(BitString(s.bytes.data, 35), Strip("1 00101100 1 00000001 0 00000010 00000001"));
    RkgDeserialization d(s.bytes.data, s.bytes.size, 1);
    rkgtest::KeyedNote read(0, 0);
    ASSERT_EQ(read.Deserialize(d), 1u);
    EXPECT_EQ(read.GetKey(), 300u);
    EXPECT_EQ(read.GetFlag1(), 2);
    EXPECT_EQ(read.GetFlag2(), 1);
}

TEST(RkgAdditionalDataBaseTypes, WritesItsTypeAndThreeCountedListsAndReadsThemBack) {
    MemorySerialization s;
    RkgAdditionalDataBaseTypes written(10152, 1, 1);
    written.words.Append(7);
    // The largest word needs all four groups of the variable-length code, so it checks the upper
    // end of the range.
    written.words.Append(0xFFFFFFFFu);
    written.doubles.Append(-1.11);
    written.bytes.Append(0xA5);
    ASSERT_EQ(written.Serialize(s), 1u);
    // The single-value forms: a word, a double, two bytes.
    s.WriteUnsignedInteger(99);
    s.WriteDouble(0.5);
    s.WriteUnsignedInteger(2);
    s.WriteCharacter('o');
    s.WriteCharacter('k');
    s.EndSection();

    RkgDeserialization d(s.bytes.data, s.bytes.size, 1);
    std::uint32_t type = 0;
    // Serialize puts the type in front of the entry but Deserialize starts at the key. The type
    // must be taken off the stream first, or it would be read as the key.
    ASSERT_EQ(d.ReadTypeId(type), 1u);
    EXPECT_EQ(type, 12073u);
    RkgAdditionalDataBaseTypes read(0, 0, 0);
    ASSERT_EQ(read.Deserialize(d), 1u);
    EXPECT_EQ(read.GetKey(), 10152u);
    EXPECT_EQ(read.GetFlag2(), 1);
    ASSERT_EQ(read.words.size, 2u);
    EXPECT_EQ(read.words.data[1], 0xFFFFFFFFu);
    ASSERT_EQ(read.doubles.size, 1u);
    EXPECT_EQ(read.doubles.data[0], -1.11);
    ASSERT_EQ(read.bytes.size, 1u);
    EXPECT_EQ(read.bytes.data[0], 0xA5);
    EXPECT_TRUE(read.IsOfType(12073) && read.IsOfType(12070) && !read.IsOfType(12071));

    // The three calls must follow the order in which the values were written. Each adds to its own
    // list, and the byte form takes its count of 2 from the stream before the characters.
    RkgAdditionalDataBaseTypes values(0, 1, 0);
    ASSERT_EQ(d.ReadBaseTypeValue1(values), 1u);
    ASSERT_EQ(d.ReadBaseTypeValue2(values), 1u);
    ASSERT_EQ(d.ReadBaseTypeValue3(values), 1u);
    ASSERT_EQ(values.words.size, 1u);
    EXPECT_EQ(values.words.data[0], 99u);
    ASSERT_EQ(values.doubles.size, 1u);
    EXPECT_EQ(values.doubles.data[0], 0.5);
    ASSERT_EQ(values.bytes.size, 2u);
    EXPECT_EQ(values.bytes.data[1], 'k');
}

// The cases hold one value each. A 32-bit number has at most four groups of eight bits, so a fifth
// is malformed (status 1). "1 00000001 1 0000" is 14 bits padded to 16, which leaves 6 bits for a
// group of 8, so it runs off the end (status 4).
TEST(RkgDamagedInput, MalformedValuesSetTheirStatusAndStick) {
    struct Case {
        const char* name;
        const char* bits;
        int kind;  // 0 UnsignedInteger, 1 Integer, 2 Double
        std::uint32_t status;
    };
    const Case cases[] = {
        {"fifth unsigned group", "1 00000001 1 00000000 1 00000000 1 00000000 1 00000001 0", 0, 1},
        {"fifth integer group", "1 00000001 1 00000000 1 00000000 1 00000000 1 00000001 0", 1, 1},
        // 3.0 with B5 as a back-reference: nothing is written before it.
        {"reference to an unread byte", "11011 0 1 1000 0 011", 2, 1},
        {"offset 7", "11011 0 1 1000 1 00000000 0 111", 2, 1},
        {"past the end", "1 00000001 1 0000", 0, 4},
        {"double past the end", "11011 0 1", 2, 4},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = FromBits(c.bits);
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        // 77 is a marker: a failed read must leave its target alone, and the two targets not used
        // by the case stay at 77 anyway.
        std::uint32_t u = 77;
        std::int32_t i = 77;
        double x = 77.0;
        const std::uint32_t ok = c.kind == 0 ? d.ReadUnsignedInteger(u) : c.kind == 1 ? d.ReadInteger(i) : d.ReadDouble(x);
        EXPECT_EQ(ok, 0u) << c.name;
        EXPECT_EQ(d.GetStatus(), c.status) << c.name;
        EXPECT_TRUE(u == 77 && i == 77 && x == 77.0) << c.name;
        std::uint32_t bit = 5;
        // The first case has 46 bits in 6 bytes, so at least three bits are left behind the bad
        // group. A Boolean could be read from them; it is refused because the earlier status
        // sticks.
        EXPECT_EQ(d.ReadBoolean(bit), 0u) << c.name;
        EXPECT_EQ(bit, 5u);
        EXPECT_EQ(d.GetStatus(), c.status) << c.name;
    }
}

TEST(RkgDamagedInput, ZlibAndExtentFaultsSetTheirStatus) {
    MemorySerialization s(0, 1);
    for (std::uint32_t i = 0; i < 100; ++i) {
        s.WriteUnsignedInteger(i);
    }
    s.EndSection();
    const RkgArray<std::uint8_t>& bytes = s.bytes;
    std::vector<std::uint8_t> badSum = ToVector(bytes);
    badSum.back() ^= 1;
    // The last argument is 0 for zlib sections and 1 for plain bits. RkgInputBuffer, used further
    // down, takes its last argument the other way round: there 1 means zlib.
    RkgDeserialization d(badSum.data(), static_cast<std::uint32_t>(badSum.size()), 0);
    // The changed byte belongs to the checksum, so the numbers would all decode correctly. The
    // section has to be inflated to its end before the fault can show.
    palvex::detail::BitsLeftInSection(*d.GetInput());
    EXPECT_EQ(d.GetStatus(), 5u);

    RkgMemoryInputSource source(bytes.data, bytes.size);
    RkgInputBuffer input(&source, 0, 1);
    // An extent one byte longer than the source. The fault is reported by the first read, even
    // though that read asks for a single bit that is there.
    const std::uint32_t tooLong = bytes.size + 1;
    input.SetSections(0, &tooLong, 1);
    std::uint32_t v = 0;
    EXPECT_EQ(input.ReadBits(1, v), 0u);
    EXPECT_EQ(input.GetStatus(), 1u);

    RkgInputBuffer seeking(&source, 0, 1);
    EXPECT_EQ(seeking.Seek(bytes.size + 1, 2), 0xFFFFFFFFu);
    // The end itself is a valid position and one byte beyond it is not.
    EXPECT_EQ(seeking.Seek(bytes.size, 2), bytes.size);
    // A read delivers at most 32 bits. Status 1 shows that the width is refused as such, not
    // reported as missing data.
    EXPECT_EQ(seeking.ReadBits(33, v), 0u);
    EXPECT_EQ(seeking.GetStatus(), 1u);
}

TEST(RkgDamagedInput, HugeCountsFailBeforeAnyLargeAllocation) {
    // Four groups of ones and the closing 0 spell 0xFFFFFFFF, and the four bits after them are
    // filler. The whole input is 41 bits, or 6 bytes.
    const char* const hugeCount = "1 11111111 1 11111111 1 11111111 1 11111111 0 1 0 1 0";
    const auto loadSchemas = [](RkgDeserialization& d) { return RkgSchemaRegistry().Load(d); };
    // The count is far beyond the four-byte target, so the read must be refused before the first
    // byte is stored; storing what is available and then failing would already change target[0].
    const auto readBytes = [](RkgDeserialization& d) {
        std::uint8_t target[4] = {9, 9, 9, 9};
        const std::uint32_t read = d.ReadBytes(0xFFFFFFFFu, target);
        EXPECT_EQ(target[0], 9);
        return read;
    };
    const auto readEntry = [](RkgDeserialization& d) {
        RkgAdditionalDataBaseTypes entry(0, 1, 1);
        return entry.Deserialize(d);
    };
    struct Case {
        const char* name;
        const char* bits;
        bool inSection;  // a Boolean is read first, so that a section is open
        std::function<std::uint32_t(RkgDeserialization&)> read;
        std::uint32_t status;
    };
    // The statuses differ by what is wrong. A count that the remaining bits cannot hold is
    // malformed data, status 1; a raw read of more bytes than exist has met the end of the data,
    // status 4.
    const Case cases[] = {
        {"schema count", hugeCount, false, loadSchemas, 1},
        // A schema count of 1 with a token count of 0xFFFFFFFF.
        {"token count", "1 00000001 0 1 00000101 0 1 11111111 1 11111111 1 11111111 1 11111111 0 1 0", false,
         loadSchemas, 1},
        {"block bit count", hugeCount, false,
         [](RkgDeserialization& d) {
             return d.GetInput()->CopyBlockToFile(nullptr,
                                                  [](std::FILE*, const std::uint8_t*, std::uint32_t n) { return n; });
         },
         1},
        // A byte read far beyond the data, outside a section and inside.
        {"raw bytes", hugeCount, false, readBytes, 4},
        {"section bytes", hugeCount, true, readBytes, 4},
        // Base-type lists of 0xFFFFFFFF words, doubles or bytes.
        {"words", "0 00000000 00000000 1 11111111 1 11111111 1 11111111 1 11111111 0 0000", false, readEntry, 1},
        {"doubles", "0 00000000 00000000 0 1 11111111 1 11111111 1 11111111 1 11111111 0 0000", false, readEntry, 1},
        {"bytes", "0 00000000 00000000 0 0 1 11111111 1 11111111 1 11111111 1 11111111 0 0000", false, readEntry, 1},
        {"single-value bytes", "1 11111111 1 11111111 1 11111111 1 11111111 0 0000", false,
         [](RkgDeserialization& d) {
             RkgAdditionalDataBaseTypes single(0, 1, 0);
             return d.ReadBaseTypeValue3(single);
         },
         1},
    };
    std::size_t largest = 0;
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = FromBits(c.bits);
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        std::uint32_t bit = 0;
        if (c.inSection) {
            ASSERT_EQ(d.ReadBoolean(bit), 1u) << c.name;
        }
        std::uint32_t read = 0;
        {
            // The inner scope limits the watch to the read itself, so the blocks made while
            // setting up the case and its reader are not counted.
            const palvex::test::LargestBlockWatch watch;
            read = c.read(d);
            largest = std::max(largest, watch.Largest());
        }
        EXPECT_EQ(read, 0u) << c.name;
        EXPECT_EQ(d.GetStatus(), c.status) << c.name;
    }
    EXPECT_LE(largest, 64u * 1024u);
}

TEST(RkgDamagedInput, TheCountTestIsExactAtTheBitsLeft) {
    const std::vector<std::uint8_t> bytes(10, 0xAB);
    // Framing 0 reads the ten bytes as they are and framing 1 reads them out of a zlib stream. The
    // packed length is not ten bytes, so the right answer there depends on counting inflated bits.
    for (std::uint8_t framing : {0, 1}) {
        std::vector<std::uint8_t> data = bytes;
        if (framing == 1) {
            RkgArray<std::uint8_t> packed;
            RkgCompressor().Deflate(bytes.data(), 10, packed);
            data = ToVector(packed);
        }
        RkgMemoryInputSource source(data.data(), static_cast<std::uint32_t>(data.size()));
        RkgInputBuffer input(&source, 0, framing);
        std::uint32_t v = 0;
        ASSERT_EQ(input.ReadBits(3, v), 1u);
        EXPECT_TRUE(palvex::detail::CountFits(input, 11, 7));   // 77 bits = 80 - 3
        // 78 values of one bit are one more than the 77 bits left. The test merely answers no: the
        // status stays 0, and turning the answer into a failure is left to the caller.
        EXPECT_FALSE(palvex::detail::CountFits(input, 78, 1));
        EXPECT_EQ(input.GetStatus(), 0u);
    }
}

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

// A present String of a length, or a count, then nothing.
std::vector<std::uint8_t> CountBits(std::initializer_list<std::uint32_t> values, bool presentBit = false) {
    return WrittenBits([&](palvex::detail::BitWriter& w) {
        if (presentBit) {
            w.Put(1, 1);
        }
        for (std::uint32_t v : values) {
            palvex::detail::PutUnsignedInteger(w, v);
        }
    });
}

}  // namespace

// The inputs are short or highly compressed but announce huge lengths. Two things must hold
// together: the read fails with status 1, and neither the largest block nor the buffered bytes
// grow with the announced number or with the inflated size.
TEST(RkgHostileInput, CountsFromTheFileBuyNoMemoryAheadOfTheData) {
    const auto readString = [](RkgDeserialization& d) {
        std::unique_ptr<char16_t[]> text;
        const std::uint32_t read = d.ReadString(text);
        EXPECT_EQ(text, nullptr);
        return read;
    };
    const auto loadSchemas = [](RkgDeserialization& d) {
        RkgSchemaRegistry registry;
        const std::uint32_t read = registry.Load(d);
        // A failed load must not leave behind the schema it was in the middle of reading; 5 is the
        // type used by the cases that spell out their values.
        EXPECT_FALSE(registry.HasSchema(5));
        return read;
    };
    const auto readDoubles = [](RkgDeserialization& d) {
        RkgArray<double> list;
        // The 2 is the least number of bits one value can take. Doubles have two-bit codes such as
        // 01 for 0.0, so 2^26 of them need at least 2^27 bits, or 16 MiB, and cannot fit in 1 MiB.
        const bool read = palvex::detail::ReadCountedList(d, 2, &RkgDeserialization::ReadDouble, list);
        EXPECT_EQ(list.size, 0u);
        return read ? 1u : 0u;
    };
    const auto readWords = [](RkgDeserialization& d) {
        RkgArray<std::uint32_t> list;
        // A word can be as short as one bit, the lone 0 that stands for zero, so the least width
        // is 1 here.
        return palvex::detail::ReadCountedList(d, 1, &RkgDeserialization::ReadUnsignedInteger, list) ? 1u : 0u;
    };
    const auto readEntry = [](RkgDeserialization& d) {
        // The entry starts with key 3 and one double. The stream gives key 0 and valid flags
        // before the bad count, so finding 3 and the old list afterwards shows that nothing is
        // taken over until the whole entry has been read.
        RkgAdditionalDataBaseTypes entry(3, 1, 1);
        entry.doubles.Append(2.5);
        const std::uint32_t read = entry.Deserialize(d);
        EXPECT_TRUE(entry.doubles.size == 1 && entry.GetKey() == 3u);
        return read;
    };
    // Key 0, flags 0 and 0, no words, then a double count.
    const auto entryPrefix = [](std::uint32_t doubles) {
        return WrittenBits([&](palvex::detail::BitWriter& w) {
            // The 18 zero bits are the key 0 in one bit, two flag bytes and an empty word list in
            // one bit.
            w.Put(0, 1 + 8 + 8 + 1);
            palvex::detail::PutUnsignedInteger(w, doubles);
        });
    };
    std::vector<std::uint8_t> plainList = CountBits({1u << 30});
    // The 100 bytes added offer 800 bits, far too few for 2^30 values even at one bit each.
    plainList.resize(plainList.size() + 100, 0xAA);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::uint8_t legacy;  // 1: a plain stream, 0: zlib sections
        std::function<std::uint32_t(RkgDeserialization&)> read;
    };
    // Some counts sit where a 32-bit byte size would wrap: 0x40000000 tokens of four bytes and
    // 0x20000000 doubles of eight bytes both come to exactly 2^32, which would be cut to 0. The
    // limit cases go one past the limit, where the count alone must decide.
    const Case cases[] = {
        {"string of 0xFFFFFFFF bytes", DeflatePrefixAndZeros(CountBits({0xFFFFFFFFu}, true), 64 * kMiB), 0,
         readString},
        {"string one past the limit", DeflatePrefixAndZeros(CountBits({kRkgStringByteLimit + 1}, true), kMiB), 0,
         readString},
        {"string at the limit, its bytes cut",
         DeflatePrefixAndZeros(CountBits({kRkgStringByteLimit}, true), kMiB), 0, readString},
        {"schema of 0x3FFFFFFF tokens",
         DeflatePrefixAndZeros({0x80, 0xA0, 0xAF, 0xFF, 0xFF, 0xFF, 0x3F, 0x00}, kMiB), 0, loadSchemas},
        {"schema of 0x40000000 tokens", DeflatePrefixAndZeros(CountBits({1, 5, 0x40000000u}), kMiB), 0,
         loadSchemas},
        {"schema one token past the limit", DeflatePrefixAndZeros(CountBits({1, 5, kRkgSchemaTokenLimit + 1}), kMiB),
         0, loadSchemas},
        {"2^26 doubles over 1 MiB", DeflatePrefixAndZeros(CountBits({1u << 26}), kMiB), 0, readDoubles},
        {"base-type doubles of 0x20000000", DeflatePrefixAndZeros(entryPrefix(0x20000000u), kMiB), 0, readEntry},
        {"base-type doubles of 0xFFFFFFFF", DeflatePrefixAndZeros(entryPrefix(0xFFFFFFFFu), kMiB), 0, readEntry},
        {"plain list of 2^30 over 100 bytes", plainList, 1, readWords},
    };
    for (const Case& c : cases) {
        RkgDeserialization d(c.bytes.data(), static_cast<std::uint32_t>(c.bytes.size()), c.legacy);
        std::uint32_t read = 0;
        std::size_t largest = 0;
        {
            const palvex::test::LargestBlockWatch watch;
            read = c.read(d);
            largest = watch.Largest();
        }
        EXPECT_EQ(read, 0u) << c.name;
        EXPECT_EQ(d.GetStatus(), 1u) << c.name;
        // The reader holds its chunk and the count look-ahead, never the section.
        EXPECT_LE(d.GetInput()->BufferedHighWater(), kRkgCountLookAheadBytes + 32 * 1024) << c.name;
        // The first case inflates to 64 MiB, so this bound also fails a reader that unpacks the
        // whole section before it looks at the length.
        EXPECT_LE(largest, 16 * kMiB) << c.name;
    }
}

TEST(RkgDamagedInput, AReadAnswersZeroOnceItsInputFailed) {
    // One 0x00 byte (the Double 1.0), the last Adler-32 byte cut.
    const std::vector<std::uint8_t> cut = {0x78, 0x9C, 0x63, 0x00, 0x00, 0x00, 0x01, 0x00};
    {
        RkgDeserialization d(cut.data(), static_cast<std::uint32_t>(cut.size()), 0);
        double x = 7.0;
        // The value itself could be decoded from the byte that is there. The read still answers 0
        // and leaves x alone, because inflating that byte also reaches the incomplete checksum.
        EXPECT_EQ(d.ReadDouble(x), 0u);
        EXPECT_EQ(d.GetStatus(), 5u);
        EXPECT_EQ(x, 7.0);
    }
    {
        RkgDeserialization d(cut.data(), static_cast<std::uint32_t>(cut.size()), 0);
        std::uint32_t v = 7;
        EXPECT_EQ(d.ReadUnsignedInteger(v), 0u);
        EXPECT_NE(d.GetStatus(), 0u);
        EXPECT_EQ(v, 7u);
    }
    // A double whose code bits are buffered when the look-ahead of the code
    // table reaches the cut end: the bits decode, the read still fails.
    std::vector<std::uint8_t> inflated(16384, 0);
    inflated.back() = 0x55;  // 01 01 01 01: four 0.0
    std::vector<std::uint8_t> packed = DeflatePrefixAndZeros(inflated, 0);
    packed.pop_back();
    RkgMemoryInputSource source(packed.data(), static_cast<std::uint32_t>(packed.size()));
    RkgInputBuffer input(&source, 0, 1);
    // The reader works on the input made above, so the bits taken directly from the input below
    // move the reader as well, and both report the same status.
    RkgDeserialization d(&input);
    for (std::size_t i = 0; i + 1 < inflated.size(); ++i) {
        std::uint32_t byte = 0;
        ASSERT_EQ(input.ReadBits(8, byte), 1u);
    }
    double x = 7.0;
    // The code 01 needs two of the eight bits left. Looking ahead for a longer code asks for more
    // than that and runs into the missing checksum byte, so a correct decoding alone is not enough
    // for success.
    EXPECT_EQ(d.ReadDouble(x), 0u);
    EXPECT_EQ(d.GetStatus(), 5u);
    EXPECT_EQ(x, 7.0);
}

TEST(RkgDamagedInput, EveryTypedReadFailsWhenItsSectionEndsInsideTheValue) {
    // Each kind written twice; the section is cut inside the second value.
    struct Kind {
        const char* name;
        std::function<void(RkgSerialization&)> write;
        // Reads one value into a fresh target: 1 and the written value, or 0
        // with the target untouched.
        std::function<std::uint32_t(RkgDeserialization&, bool& intact)> read;
        // The status of a cut value: 4, or 1 for a length that promises more
        // than the section holds.
        std::uint32_t cutStatus = 4;
    };
    // Each read callback sets intact in both outcomes: after success it means that the value
    // equals the one written, after failure that the marker is still in the target. The loop below
    // can then demand intact for either result.
    const Kind kinds[] = {
        {"UnsignedInteger", [](RkgSerialization& s) { s.WriteUnsignedInteger(0x12345678u); },
         [](RkgDeserialization& d, bool& intact) {
             std::uint32_t v = 9;
             const std::uint32_t ok = d.ReadUnsignedInteger(v);
             intact = ok ? v == 0x12345678u : v == 9;
             return ok;
         }},
        {"Integer", [](RkgSerialization& s) { s.WriteInteger(-1234567); },
         [](RkgDeserialization& d, bool& intact) {
             std::int32_t v = 9;
             const std::uint32_t ok = d.ReadInteger(v);
             intact = ok ? v == -1234567 : v == 9;
             return ok;
         }},
        {"Double", [](RkgSerialization& s) { s.WriteDouble(3.14159265358979); },
         [](RkgDeserialization& d, bool& intact) {
             double v = 9;
             const std::uint32_t ok = d.ReadDouble(v);
             intact = ok ? v == 3.14159265358979 : v == 9;
             return ok;
         }},
        {"Character", [](RkgSerialization& s) { s.WriteCharacter('x'); },
         [](RkgDeserialization& d, bool& intact) {
             std::uint8_t v = 9;
             const std::uint32_t ok = d.ReadCharacter(v);
             intact = ok ? v == 'x' : v == 9;
             return ok;
         }},
        {"String", [](RkgSerialization& s) { s.WriteString(u"name"); },
         [](RkgDeserialization& d, bool& intact) {
             // The target starts as a real one-character string, so a failed read that released it
             // or put null in its place would be noticed, not just one that changed its text.
             auto v = std::make_unique<char16_t[]>(1);
             v[0] = u'?';
             const std::uint32_t ok = d.ReadString(v);
             intact = ok ? std::u16string(v.get()) == u"name" : v != nullptr && v[0] == u'?';
             return ok;
         },
         1},
    };
    for (const Kind& k : kinds) {
        MemorySerialization s;
        k.write(s);
        k.write(s);
        s.EndSection();
        std::vector<std::uint8_t> plain = ToVector(s.bytes);
        // Two characters are 16 bits, and dropping a byte leaves the first whole and the second
        // gone. Two numbers 0x12345678 are 37 bits each, 74 in all; the 72 left hold the first and
        // 35 bits of the second.
        plain.pop_back();  // padding is under a byte: the last byte holds value bits
        std::vector<std::uint8_t> whole = DeflatePrefixAndZeros(ToVector(s.bytes), 0);
        whole.pop_back();
        struct Form {
            const char* name;
            std::vector<std::uint8_t> bytes;
            std::uint8_t legacy;
            bool firstReads;
            std::uint32_t status;
        };
        // The second form is a valid zlib stream of shortened data, so it must fail just as the
        // plain bits do. The third has all the data and lacks one checksum byte, so status 5 comes
        // up even on the first value.
        const Form forms[] = {
            {"plain", plain, 1, true, k.cutStatus},
            {"zlib", DeflatePrefixAndZeros(plain, 0), 0, true, k.cutStatus},
            {"zlib without its checksum end", whole, 0, false, 5},
        };
        for (const Form& f : forms) {
            RkgDeserialization d(f.bytes.data(), static_cast<std::uint32_t>(f.bytes.size()), f.legacy);
            bool intact = false;
            EXPECT_EQ(k.read(d, intact), f.firstReads ? 1u : 0u) << k.name << " " << f.name;
            EXPECT_TRUE(intact) << k.name << " " << f.name;
            EXPECT_EQ(k.read(d, intact), 0u) << k.name << " " << f.name;
            EXPECT_TRUE(intact) << k.name << " " << f.name;
            EXPECT_EQ(d.GetStatus(), f.status) << k.name << " " << f.name;
        }
    }
}

// The reads need one block above 100 KiB each: 40000 words or tokens take 160000 bytes, and 100000
// characters of char16_t take 200000. The data is well formed, so the refused block is the only
// cause of the failure.
TEST(RkgDamagedInput, AFailedAllocationInsideAReadSetsStatusTwoAndKeepsTheOutput) {
    MemorySerialization s;
    // A list of 40000 words, a schema of 40000 tokens, a string of 100000 bytes.
    s.WriteUnsignedInteger(40000);
    for (std::uint32_t i = 0; i < 40000; ++i) {
        s.WriteUnsignedInteger(i);
    }
    s.WriteUnsignedInteger(1);
    s.WriteUnsignedInteger(7);
    s.WriteUnsignedInteger(40000);
    for (std::uint32_t i = 0; i < 40000; ++i) {
        s.WriteUnsignedInteger(i);
    }
    const std::string longText(100000, 'a');
    std::u16string wide(longText.begin(), longText.end());
    s.WriteString(wide.c_str());
    s.EndSection();
    const auto listRead = [](RkgDeserialization& d) {
        RkgArray<std::uint32_t> list;
        // The list already holds a value, which shows that a failed read gives back the old
        // contents and not an empty or half-filled list.
        list.Append(42);
        bool read = false;
        {
            // The inner scope ends the refusal of blocks from 100 KiB up before the checks run, so
            // the test's own work is not affected.
            const palvex::test::FailingBlocksFrom failing(100 * 1024);
            read = palvex::detail::ReadCountedList(d, 1, &RkgDeserialization::ReadUnsignedInteger, list);
        }
        EXPECT_TRUE(list.size == 1 && list.data[0] == 42u);
        return read;
    };
    const auto schemaRead = [](RkgDeserialization& d) {
        RkgSchemaRegistry registry;
        // The schema in the stream has the same type 7. If the old one were removed before the new
        // one was complete, the failure would lose it.
        registry.AddSchema(7, MakeSchema({1, 2}));
        bool read = false;
        {
            const palvex::test::FailingBlocksFrom failing(100 * 1024);
            read = registry.Load(d) != 0;
        }
        EXPECT_TRUE(registry.GetSchema(7) != nullptr && registry.GetSchema(7)->tokens.size == 2);
        return read;
    };
    const auto stringRead = [](RkgDeserialization& d) {
        std::unique_ptr<char16_t[]> text;
        bool read = false;
        {
            const palvex::test::FailingBlocksFrom failing(100 * 1024);
            read = d.ReadString(text) != 0;
        }
        EXPECT_EQ(text, nullptr);
        return read;
    };
    const std::function<bool(RkgDeserialization&)> reads[] = {listRead, schemaRead, stringRead};
    // skip is the number of items to pass over first. The stream holds list, schema and string in
    // this order, so testing the string (skip 2) means reading the list and the schema
    // successfully before it.
    for (std::size_t skip = 0; skip < 3; ++skip) {
        RkgDeserialization d(s.bytes.data, s.bytes.size, 1);
        // Reach the read under test with allocations allowed.
        if (skip >= 1) {
            RkgArray<std::uint32_t> list;
            ASSERT_TRUE(palvex::detail::ReadCountedList(d, 1, &RkgDeserialization::ReadUnsignedInteger, list));
        }
        if (skip >= 2) {
            ASSERT_EQ(RkgSchemaRegistry().Load(d), 1u);
        }
        EXPECT_FALSE(reads[skip](d)) << skip;
        EXPECT_EQ(d.GetStatus(), 2u) << skip;
    }
}

TEST(RkgInput, CopiesABlockAsOneZlibStreamOfItsCountAndBits) {
    // The block is a count of 12 followed by its 12 bits, 1010 1100 0011, which is 0xAC3.
    const std::vector<std::uint8_t> bytes = FromBits("1 00001100 0 1010 1100 0011");
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    // Being static, the vector can be used by a lambda without captures. It is cleared because a
    // static keeps its contents if the test runs again in the same process.
    static std::vector<std::uint8_t> received;
    received.clear();
    ASSERT_EQ(d.GetInput()->CopyBlockToFile(nullptr, [](std::FILE*, const std::uint8_t* b, std::uint32_t n) {
        received.assign(b, b + n);
        return n;
    }),
              1u);
    // The callback received zlib data, so the reader is opened with 0. Count and bits come out of
    // one section, which shows that the count was packed along with the bits.
    RkgDeserialization block(received.data(), static_cast<std::uint32_t>(received.size()), 0);
    std::uint32_t count = 0, bits = 0;
    ASSERT_EQ(block.ReadUnsignedInteger(count), 1u);
    ASSERT_EQ(block.GetInput()->ReadBits(12, bits), 1u);
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(bits, 0xAC3u);

    // The callback reports one byte fewer than it was given, as a full disk would, and the copy
    // has to answer 0.
    RkgDeserialization shortWriter(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    EXPECT_EQ(shortWriter.GetInput()->CopyBlockToFile(
                  nullptr, [](std::FILE*, const std::uint8_t*, std::uint32_t n) { return n - 1; }),
              0u);
}

namespace {
// Flush answers true, so a failing flush of the buffer above it can only be due to the earlier
// write.
class FailingSink : public RkgOutputSink {
public:
    bool Write(const std::uint8_t*, std::uint32_t) override { return false; }
    std::uint64_t Tell() const override { return 0; }
    std::uint64_t GetSize() const override { return 0; }
    bool SeekTo(std::uint64_t) override { return false; }
    bool Flush() override { return true; }
};
}  // namespace

TEST(RkgBadUse, OutputFaultsSetTheirStatusAndDropLaterWrites) {
    FailingSink failing;
    RkgOutputBuffer out(&failing, 0, 1);
    RkgSerialization s;
    s.SetOutput(&out);
    // The raw word goes to the sink, which refuses it. Status 3 then sticks: the bit write is
    // dropped and the buffer's Flush answers false although the sink's own would succeed.
    s.WriteUncompressedUnsignedInteger(1);
    EXPECT_EQ(out.GetStatus(), 3u);
    EXPECT_EQ(s.WriteUnsignedInteger(5), 0u);
    EXPECT_FALSE(out.Flush());
    EXPECT_FALSE(s.IsReady());

    MemorySerialization t;
    RkgOutputBuffer& fine = t.out;
    t.WriteUncompressedUnsignedInteger(1);
    // Four bytes have been written, so 5 lies beyond them and -1 before them. Both are refused
    // with 0xFFFFFFFF, and the buffer can still be moved to 0 afterwards.
    EXPECT_EQ(fine.Seek(5, 2), 0xFFFFFFFFu);
    EXPECT_EQ(fine.Seek(-1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(fine.Seek(0, 2), 0u);
    EXPECT_EQ(t.WriteUnsignedInteger(1), 0u);  // no section behind the end
    EXPECT_EQ(fine.GetStatus(), 1u);

    RkgSerialization u;
    // 32 bits are the most that one call can write, so 33 is refused whatever the value, even with
    // no output set.
    EXPECT_EQ(u.WriteBits(1, 33), 0u);
    EXPECT_EQ(u.GetStatus(), 1u);

    RkgSerialization v;
    {
        // With user data still open the section cannot be ended, and EndSection answers 1. Its
        // success value is 0, unlike the reads and writes, where 1 is success.
        RkgUserDataScope open(v);
        EXPECT_EQ(v.EndSection(), 1u);
    }
    RkgSerialization w;
    EXPECT_EQ(w.WriteBits(1, 40), 0u);
    EXPECT_EQ(w.GetStatus(), 1u);
    EXPECT_EQ(w.SerializeCurve(nullptr), 0u);
    EXPECT_EQ(w.GetOutput()->SetKeyText(u""), -1);
    EXPECT_EQ(w.GetOutput()->SetKeyText(u"key"), 0);
}

TEST(RkgBadUse, TraceReadErrorKeepsTheLastPlaceAndACount) {
    // The count is shared by the whole process and other tests may have raised it, so only the
    // difference can be checked.
    const std::uint64_t before = palvex::detail::LastReadError().count;
    const std::vector<std::uint8_t> bytes = FromBits("1");
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t v = 0;
    // The single 1 bit promises a group of eight, but after padding the byte has seven bits left.
    // The read therefore fails with status 4, which is the code expected in the trace.
    if (d.ReadUnsignedInteger(v) == 0) {
        EXPECT_EQ(TraceReadError(d.GetStatus(), __FILE__, 42), 0u);
    }
    const palvex::detail::ReadErrorTrace& trace = palvex::detail::LastReadError();
    EXPECT_EQ(trace.count, before + 1);
    EXPECT_EQ(trace.line, 42u);
    EXPECT_EQ(std::string(trace.file), __FILE__);
    EXPECT_EQ(trace.code, 4u);
}

TEST(RkgFileStreams, AFileSinkAndSourceCarryRawBytesAndSections) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        RkgFileOutputSink sink(file);
        RkgOutputBuffer out(&sink, 8, 1);
        RkgSerialization s;
        s.SetOutput(&out);
        s.WriteUncompressedUnsignedInteger(0xCAFE);
        s.WriteUnsignedInteger(306);
        s.WriteDouble(0.1);
        ASSERT_EQ(s.EndSection(), 0u);
        // The bytes went to the file, so there is no memory buffer to hand out and its size is 0.
        EXPECT_EQ(s.GetBuffer(), nullptr);
        EXPECT_EQ(s.GetBufferSize(), 0u);
        // Raw words may be written over earlier ones: 0xBEEF replaces the four bytes of 0xCAFE and
        // leaves the section behind them as it was. This is how a position known only later can be
        // put into a header.
        EXPECT_EQ(out.Seek(0, 2), 0u);
        s.WriteUncompressedUnsignedInteger(0xBEEF);
        // Reading starts on the same FILE below, and C requires a flush or a repositioning between
        // writing and reading.
        EXPECT_TRUE(out.Flush());
    }
    RkgFileInputSource source(file);
    EXPECT_GT(source.GetSize(), 4u);
    RkgDeserialization d(&source, 0, 0);
    std::uint32_t word = 0, code = 0;
    double x = 0;
    ASSERT_EQ(d.ReadUncompressedUnsignedInteger(word), 1u);
    // No extent is given for the section: the first bit read after the raw word opens it at the
    // current position, byte 4.
    ASSERT_EQ(d.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(d.ReadDouble(x), 1u);
    EXPECT_EQ(word, 0xBEEFu);
    EXPECT_EQ(code, 306u);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(d.EndSection(), 0u);
    // The reader may have fetched more than it used, so ending the section must put the position
    // right behind the zlib stream, which is also the end of the file.
    EXPECT_EQ(d.GetInput()->Tell(), source.GetSize());
    // Neither the sink nor the source closes the file. It had to stay open after the sink was
    // gone, and the test that opened it closes it.
    std::fclose(file);
}

namespace {
// Raw bytes, a plain-bit section of several drained chunks and raw bytes
// again; a reserve of `early` bytes first and of `late` bytes once the first
// raw bytes are in (0: none).
std::vector<std::uint8_t> WrittenThrough(RkgMemoryBuffer& out, std::uint32_t early, std::uint32_t late) {
    if (early != 0) {
        out.Reserve(early);
    }
    const std::uint8_t head[5] = {1, 2, 3, 4, 5};
    // Five raw bytes put the start of the bit section at an odd position.
    out.WriteRaw(head, 5);
    if (late != 0) {
        out.Reserve(late);
    }
    RkgSerialization s;
    s.SetOutput(&out);
    std::mt19937 random(7);
    // 12000 values of 19 bits are 228000 bits, or 28500 bytes. The generator is seeded anew on
    // each call, so each output receives the same values.
    for (int i = 0; i < 12000; ++i) {
        s.WriteBits(random() & 0x7FFFFu, 19);
    }
    // The section must be ended before raw bytes follow, so that its last bits are in the buffer
    // ahead of them.
    s.EndSection();
    s.SetOutput(nullptr);
    out.WriteRaw(head, 3);
    return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetSize());
}
}  // namespace

// A reserve only sets room aside: whether below, at or beyond what is written,
// before or after bytes are in, the bytes and their count stay those of an
// output that grew by steps, and room for everything keeps the bytes in place.
TEST(RkgMemoryOutput, AReserveKeepsTheBytesAndRoomForAllKeepsThemInPlace) {
    RkgMemoryBuffer grown(0);
    const std::vector<std::uint8_t> expected = WrittenThrough(grown, 0, 0);
    const auto total = static_cast<std::uint32_t>(expected.size());
    // Works out as 5 + 28500 + 3 = 28508, which fixes the length on its own, before it serves as
    // the measure for the cases.
    ASSERT_EQ(total, 5u + (12000u * 19 + 7) / 8 + 3);
    struct Case {
        const char* name;
        std::uint32_t early;
        std::uint32_t late;
    };
    const Case cases[] = {
        {"one byte first", 1, 0},          {"all but one first", total - 1, 0}, {"exactly all first", total, 0},
        {"far beyond first", total * 4, 0}, {"below what is in", 0, 2},          {"all once bytes are in", 0, total},
        {"beyond, then below", total, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgMemoryBuffer out(0);
        // With room for everything the reserve is made here and not in WrittenThrough, because the
        // address must be taken after the reserve and before the first byte. The helper then gets
        // 0 for its early reserve.
        if (c.early >= total) {
            out.Reserve(c.early);
            const std::uint8_t* before = out.GetData();
            EXPECT_EQ(WrittenThrough(out, 0, c.late), expected);
            // An equal address means that the storage was not moved during the writing. In the
            // last case a later reserve of 3 bytes, below the 5 already in, must not shrink or
            // move it either.
            EXPECT_EQ(out.GetData(), before);
        } else {
            EXPECT_EQ(WrittenThrough(out, c.early, c.late), expected);
        }
        // The size counts the bytes written and not the room: with 114032 bytes reserved in the
        // "far beyond first" case it is still 28508.
        EXPECT_EQ(out.GetSize(), total);
    }
}

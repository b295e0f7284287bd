// Schemas, compression, additional data, and damaged input or bad use.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "RkgBitStreamTestSupport.h"
#include "RkgCoreTestObjects.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/stream/RkgSerialization.h"

namespace {
bool gCounting = false;
std::size_t gLargest = 0;

void NoteBlock(std::size_t bytes) noexcept {
    if (gCounting && bytes > gLargest) {
        gLargest = bytes;
    }
}

// Array storage comes from AllocAligned, which the global operators below do not see.
const bool gAlignedObserved = (palvex::detail::SetAllocAlignedObserver(&NoteBlock), true);
}  // namespace

// Counts the largest block asked for while a test watches. The replacements pair
// malloc with free; GCC's new/delete pairing check cannot see through that.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t bytes) {
    NoteBlock(bytes);
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}
void* operator new[](std::size_t bytes) {
    return operator new(bytes);
}
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept {
    NoteBlock(bytes);
    return std::malloc(bytes == 0 ? 1 : bytes);
}
void* operator new[](std::size_t bytes, const std::nothrow_t& tag) noexcept {
    return operator new(bytes, tag);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    std::free(block);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, std::size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, std::size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

// Plain bits written by `fn`, as bytes.
std::vector<std::uint8_t> PlainBytes(void (*fn)(RkgSerialization&)) {
    MemorySerialization s;
    fn(s);
    s.EndSection();
    return ToVector(s.bytes);
}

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

RkgSchema* MakeSchema(std::initializer_list<std::uint32_t> tokens, std::uint8_t flag = 1) {
    RkgSchema* schema = new RkgSchema(flag);
    for (std::uint32_t t : tokens) {
        schema->tokens.Append(t);
    }
    return schema;
}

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
    EXPECT_EQ(PlainBytes([](RkgSerialization& s) { RkgSchemaRegistry().Save(s); }), FromBits("0"));

    RkgSchemaRegistry registry;
    EXPECT_EQ(registry.GetSchemaVersion(), 7094u);
    registry.SetSchemaVersion(7095);
    EXPECT_EQ(registry.GetSchemaVersion(), 7095u);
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
    EXPECT_EQ(registry.ApplySchema(741, d), 1u);
    EXPECT_EQ(d.calls, 0);
    registry.AddSchema(741, MakeSchema({19, 39, 1, 20, 8137, 0, 21, 21}));
    EXPECT_EQ(registry.ReadExtension(741, d), 1u);
    EXPECT_EQ(d.calls, 1);
    EXPECT_TRUE(d.seen == std::vector<std::uint32_t>({19, 39, 1, 20, 8137, 0, 21, 21}));
    std::uint32_t v = 0;
    ASSERT_EQ(d.ReadUnsignedInteger(v), 1u);  // nothing was consumed
    EXPECT_EQ(v, 5u);

    RkgDeserialization base(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    EXPECT_EQ(registry.ApplySchema(741, base), 0u);
    EXPECT_EQ(base.GetStatus(), 1u);
}

TEST(RkgCompressor, RoundTripsBlocksAndRefusesAnythingButOneWholeStream) {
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
    ASSERT_TRUE(RkgCompressor().Deflate(nullptr, 0, packed));
    EXPECT_TRUE(RkgDecompressor().Inflate(packed.data, packed.size, unpacked));
    EXPECT_EQ(unpacked.size, 0u);

    EXPECT_FALSE(RkgDecompressor().Inflate(noise.data(), 4096, unpacked));
    EXPECT_EQ(unpacked.size, 0u);
    ASSERT_TRUE(RkgCompressor().Deflate(zeros.data(), static_cast<std::uint32_t>(zeros.size()), packed));
    EXPECT_FALSE(RkgDecompressor().Inflate(packed.data, packed.size - 3, unpacked));
    EXPECT_EQ(unpacked.size, 0u);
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
        std::uint32_t u = 77;
        std::int32_t i = 77;
        double x = 77.0;
        const std::uint32_t ok = c.kind == 0 ? d.ReadUnsignedInteger(u) : c.kind == 1 ? d.ReadInteger(i) : d.ReadDouble(x);
        EXPECT_EQ(ok, 0u) << c.name;
        EXPECT_EQ(d.GetStatus(), c.status) << c.name;
        EXPECT_TRUE(u == 77 && i == 77 && x == 77.0) << c.name;
        std::uint32_t bit = 5;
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
    RkgDeserialization d(badSum.data(), static_cast<std::uint32_t>(badSum.size()), 0);
    palvex::detail::BitsLeftInSection(*d.GetInput());
    EXPECT_EQ(d.GetStatus(), 5u);

    RkgMemoryInputSource source(bytes.data, bytes.size);
    RkgInputBuffer input(&source, 0, 1);
    const std::uint32_t tooLong = bytes.size + 1;
    input.SetSections(0, &tooLong, 1);
    std::uint32_t v = 0;
    EXPECT_EQ(input.ReadBits(1, v), 0u);
    EXPECT_EQ(input.GetStatus(), 1u);

    RkgInputBuffer seeking(&source, 0, 1);
    EXPECT_EQ(seeking.Seek(bytes.size + 1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(seeking.Seek(bytes.size, 2), bytes.size);
    EXPECT_EQ(seeking.ReadBits(33, v), 0u);
    EXPECT_EQ(seeking.GetStatus(), 1u);
}

TEST(RkgDamagedInput, HugeCountsFailBeforeAnyLargeAllocation) {
    const char* const hugeCount = "1 11111111 1 11111111 1 11111111 1 11111111 0 1 0 1 0";
    const auto loadSchemas = [](RkgDeserialization& d) { return RkgSchemaRegistry().Load(d); };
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
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = FromBits(c.bits);
        RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        std::uint32_t bit = 0;
        if (c.inSection) {
            ASSERT_EQ(d.ReadBoolean(bit), 1u) << c.name;
        }
        gCounting = true;
        const std::uint32_t read = c.read(d);
        gCounting = false;
        EXPECT_EQ(read, 0u) << c.name;
        EXPECT_EQ(d.GetStatus(), c.status) << c.name;
    }
    EXPECT_LE(gLargest, 64u * 1024u);
}

TEST(RkgDamagedInput, TheCountTestIsExactAtTheBitsLeft) {
    const std::vector<std::uint8_t> bytes(10, 0xAB);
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
        EXPECT_FALSE(palvex::detail::CountFits(input, 78, 1));
        EXPECT_EQ(input.GetStatus(), 0u);
    }
}

TEST(RkgInput, CopiesABlockAsOneZlibStreamOfItsCountAndBits) {
    const std::vector<std::uint8_t> bytes = FromBits("1 00001100 0 1010 1100 0011");
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    static std::vector<std::uint8_t> received;
    received.clear();
    ASSERT_EQ(d.GetInput()->CopyBlockToFile(nullptr, [](std::FILE*, const std::uint8_t* b, std::uint32_t n) {
        received.assign(b, b + n);
        return n;
    }),
              1u);
    RkgDeserialization block(received.data(), static_cast<std::uint32_t>(received.size()), 0);
    std::uint32_t count = 0, bits = 0;
    ASSERT_EQ(block.ReadUnsignedInteger(count), 1u);
    ASSERT_EQ(block.GetInput()->ReadBits(12, bits), 1u);
    EXPECT_EQ(count, 12u);
    EXPECT_EQ(bits, 0xAC3u);

    RkgDeserialization shortWriter(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    EXPECT_EQ(shortWriter.GetInput()->CopyBlockToFile(
                  nullptr, [](std::FILE*, const std::uint8_t*, std::uint32_t n) { return n - 1; }),
              0u);
}

namespace {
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
    s.WriteUncompressedUnsignedInteger(1);
    EXPECT_EQ(out.GetStatus(), 3u);
    EXPECT_EQ(s.WriteUnsignedInteger(5), 0u);
    EXPECT_FALSE(out.Flush());
    EXPECT_FALSE(s.IsReady());

    MemorySerialization t;
    RkgOutputBuffer& fine = t.out;
    t.WriteUncompressedUnsignedInteger(1);
    EXPECT_EQ(fine.Seek(5, 2), 0xFFFFFFFFu);
    EXPECT_EQ(fine.Seek(-1, 2), 0xFFFFFFFFu);
    EXPECT_EQ(fine.Seek(0, 2), 0u);
    EXPECT_EQ(t.WriteUnsignedInteger(1), 0u);  // no section behind the end
    EXPECT_EQ(fine.GetStatus(), 1u);

    RkgSerialization u;
    EXPECT_EQ(u.WriteBits(1, 33), 0u);
    EXPECT_EQ(u.GetStatus(), 1u);

    RkgSerialization v;
    {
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
    const std::uint64_t before = palvex::detail::LastReadError().count;
    const std::vector<std::uint8_t> bytes = FromBits("1");
    RkgDeserialization d(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t v = 0;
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
        EXPECT_EQ(s.GetBuffer(), nullptr);
        EXPECT_EQ(s.GetBufferSize(), 0u);
        EXPECT_EQ(out.Seek(0, 2), 0u);
        s.WriteUncompressedUnsignedInteger(0xBEEF);
        EXPECT_TRUE(out.Flush());
    }
    RkgFileInputSource source(file);
    EXPECT_GT(source.GetSize(), 4u);
    RkgDeserialization d(&source, 0, 0);
    std::uint32_t word = 0, code = 0;
    double x = 0;
    ASSERT_EQ(d.ReadUncompressedUnsignedInteger(word), 1u);
    ASSERT_EQ(d.ReadUnsignedInteger(code), 1u);
    ASSERT_EQ(d.ReadDouble(x), 1u);
    EXPECT_EQ(word, 0xBEEFu);
    EXPECT_EQ(code, 306u);
    EXPECT_EQ(x, 0.1);
    EXPECT_EQ(d.EndSection(), 0u);
    EXPECT_EQ(d.GetInput()->Tell(), source.GetSize());
    std::fclose(file);
}

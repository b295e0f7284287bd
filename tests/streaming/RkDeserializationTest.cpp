// The deserialization object: read errors, opaque user data, byte order and
// the version queries.
#include <gtest/gtest.h>

#include <cstdarg>
#include <string>

#include "serialization/SerializationTestSupport.h"
#include "base/output/RkOutputFunctions.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"
#include "support/CountingAllocator.h"
#include "support/PrintedText.h"

namespace {

// CaptureError is installed as a bare function pointer and has no fixture to write into, so the
// captured text and the number of calls are kept at namespace scope. Both outlive a test and have
// to be cleared before each measurement.
std::u16string gPrinted;
int gPrintCount = 0;

// The text under test is the first variadic argument, not the format: the handler ignores the
// format's content and reads one wide string with va_arg. It therefore relies on the reporter
// passing the message as an argument of its own; a call without one would be undefined behaviour.
int CaptureError(const RkWChar*, const RkWChar* format, ...) {
    va_list args;
    va_start(args, format);
    const RkWChar* text = va_arg(args, const RkWChar*);
    va_end(args);
    gPrinted = text;
    ++gPrintCount;
    return 0;
}

class ReadErrorTest : public ::testing::Test {
protected:
    // The table starts from the defaults, so just the error hook and the context pointer differ
    // from normal output. The context points at `cancel`, which lets a test interrupt the stream
    // later by changing that member, without installing the table again.
    void SetUp() override {
        table = DefaultOutputFunctions();
        table.reportError = &CaptureError;
        table.context = &cancel;
        gPrinted.clear();
        gPrintCount = 0;
    }
    // Later tests must not print through CaptureError or reach the `cancel` member of a fixture
    // that no longer exists, so the defaults are set again after each test.
    void TearDown() override {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }

    RkOutputFunctions table{};
    std::uint32_t cancel = 0;
};

TEST_F(ReadErrorTest, EachInputStatusGivesOneCodeAndOneText) {
    struct Case {
        std::uint32_t status;
        std::int32_t code;
        const char16_t* text;
    };
    // Statuses 1, 4 and 6 share the code -1006 and differ only in their text, which is why both
    // columns are checked. Status 0 is the case without an error: code 0, and a null text meaning
    // that nothing may be printed.
    const Case cases[] = {
        {1, -1006, u"PRC file is corrupted\n"},
        {2, -1004, u"Not enough memory to read PRC file\n"},
        {3, -1002, u"System error when reading file\n"},
        {4, -1006, u"Unexpected end of file\n"},
        {5, -1011, u"File decompression failed\n"},
        {6, -1006, u"Invalid password\n"},
        {9, -1099, u"Undocumented PRC read error\n"},
        {0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // One byte is enough because the test reads nothing from the stream; the status is set by
        // hand below.
        const std::uint8_t byte = 0;
        RkDeserialization stream(&byte, 1, 1);
        stream.SetOutputCallbacks(&table);
        RkInfoLoadFile record;
        stream.GetStatusRecordSlot()->Record = &record;
        stream.GetStatusRecordSlot()->Attached = 1;
        stream.GetInput()->SetStatus(c.status);
        // Cleared as the last step before the report, so that the count of 1 belongs to
        // ReportPrcReadError alone and not to an earlier case.
        gPrintCount = 0;
        gPrinted.clear();
        ReportPrcReadError(stream);
        // The code has to arrive in two places, the caller's record and the stream's own query,
        // and the two must agree.
        EXPECT_EQ(record.Status, c.code);
        EXPECT_EQ(stream.GetReadStatusCode(), c.code);
        if (c.text == nullptr) {
            EXPECT_EQ(gPrintCount, 0);
        } else {
            EXPECT_EQ(gPrintCount, 1);
            EXPECT_EQ(gPrinted, c.text);
        }
    }
}

// Two separate reasons for silence. First the stream has an error status but no record to report
// into; then it has a record, but the cancel value is set. In the second half the record must
// still hold kNotRead, so a cancelled read is not turned into the corrupted-file code -1006 that
// status 1 would otherwise give.
TEST_F(ReadErrorTest, NoRecordOrACancelPrintsNothingAndKeepsTheCode) {
    const std::uint8_t byte = 0;
    RkDeserialization stream(&byte, 1, 1);
    stream.SetOutputCallbacks(&table);
    stream.GetInput()->SetStatus(1);
    ReportPrcReadError(stream);
    EXPECT_EQ(gPrintCount, 0);

    RkInfoLoadFile record;
    stream.GetStatusRecordSlot()->Record = &record;
    cancel = 1;
    // Shows that the value reaches the stream through the table's context pointer. Without this
    // check the silence below could not be put down to the cancel.
    EXPECT_TRUE(stream.IsInterrupted());
    ReportPrcReadError(stream);
    EXPECT_EQ(gPrintCount, 0);
    EXPECT_EQ(record.Status, RkInfoLoadFile::kNotRead);
}

// Walks one stream through the conditions in order: a record that is set but not attached gives no
// log, attaching it gives the header with the file name, an end with status 0 gives the summary,
// and an end with status 4 gives nothing. Take has to empty the captured text each time, or the
// last comparison would still see the earlier output.
TEST(RkDeserializationLogTest, TheLogIsWrittenOnlyForAnAttachedRecordAndAFineEnd) {
    palvex::test::PrintedText printed;
    const std::uint8_t byte = 0;
    RkDeserialization stream(&byte, 1, 1);
    RkInfoLoadFile record(RkString(u"a.prc"));
    stream.GetStatusRecordSlot()->Record = &record;
    stream.BeginReadLog();
    EXPECT_EQ(printed.Take(), "");
    stream.GetStatusRecordSlot()->Attached = 1;
    stream.BeginReadLog();
    const std::string header = printed.Take();
    EXPECT_NE(header.find("PRC file reader."), std::string::npos) << header;
    EXPECT_NE(header.find("Reading data from file  : a.prc"), std::string::npos) << header;
    EXPECT_NE(header.find("Reading phase"), std::string::npos) << header;
    stream.EndReadLog();
    EXPECT_NE(printed.Take().find("Summary"), std::string::npos);
    stream.GetInput()->SetStatus(4);
    stream.EndReadLog();
    EXPECT_EQ(printed.Take(), "");
}

class Holder : public RkgObjectWithAdditionalData {};

// Lays out a bit array as the reader expects it: the bit count, one 32-bit word for each full 32
// bits, then the n % 32 bits left over, and the sentinel 77. For n = 65 that is w1, w2 and one bit
// of `last`; for n = 64 there is no tail, and for n = 5 only the tail. With two word parameters it
// can describe counts up to 95.
std::vector<std::uint8_t> BitArrayStream(std::uint32_t n, std::uint32_t w1, std::uint32_t w2, std::uint32_t last) {
    return PlainBits([&](RkgSerialization& out) {
        out.WriteUnsignedInteger(n);
        if (n >= 32) {
            out.WriteBits(w1, 32);
        }
        if (n >= 64) {
            out.WriteBits(w2, 32);
        }
        if (n % 32 != 0) {
            out.WriteBits(last, n % 32);
        }
        out.WriteUnsignedInteger(77);
    });
}

// Gives back a copy of the kept words, or an empty vector when nothing is stored under the key.
// The static_cast is unchecked, so the entry must be of the type that ReadBitArray stores. The
// counted pointer `entry` holds a reference while the words are copied.
std::vector<std::uint32_t> KeptWords(const Holder& holder) {
    const RkgCountedPtr<RkgAdditionalData> entry = holder.GetAdditionalData(kPrcUserDataKey);
    if (entry.GetPointer() == nullptr) {
        return {};
    }
    const auto* words = &static_cast<const RkgAdditionalDataBaseTypes*>(entry.GetPointer())->words;
    return std::vector<std::uint32_t>(words->data, words->data + words->size);
}

TEST(ReadBitArrayTest, KeepsTheCountAndTheWordsAndReadsToTheEnd) {
    struct Case {
        std::uint32_t n;
        std::vector<std::uint32_t> words;
    };
    // The kept form starts with the bit count, followed by the words. 65 bits thus become four
    // words: 65, the two full words, and the single left-over bit as 1. A count of 0 must leave no
    // words at all, not even the count.
    const Case cases[] = {
        {0, {}},
        {64, {64, 0xDEADBEEF, 0x01234567}},
        {65, {65, 0xDEADBEEF, 0x01234567, 1}},
        {5, {5, 0x15}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        PlainReader reader(BitArrayStream(c.n, 0xDEADBEEF, 0x01234567, c.n == 5 ? 0x15 : 1));
        Holder holder;
        ASSERT_EQ(ReadBitArray(reader.stream, kPrcUserDataKey, &holder), 1u);
        EXPECT_EQ(KeptWords(holder), c.words);
        // The sentinel proves that the right number of bits was consumed: one bit too many or too
        // few would shift it, and 77 would not come out.
        std::uint32_t sentinel = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
        EXPECT_EQ(sentinel, 77u);
    }
}

// Three arrays follow each other. The first, 3 bits of value 5, is kept as {3, 5}; the second uses
// the same key and must not replace it; the third has no object to go to. Each call still returns
// 1 and consumes its bits, which the sentinel behind them confirms.
TEST(ReadBitArrayTest, AFirstEntryStaysAndANullObjectStillConsumes) {
    const std::vector<std::uint8_t> bits = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(3);
        out.WriteBits(5, 3);
        out.WriteUnsignedInteger(4);
        out.WriteBits(9, 4);
        out.WriteUnsignedInteger(2);
        out.WriteBits(1, 2);
        out.WriteUnsignedInteger(77);
    });
    PlainReader reader(bits);
    Holder holder;
    ASSERT_EQ(ReadBitArray(reader.stream, kPrcUserDataKey, &holder), 1u);
    ASSERT_EQ(ReadBitArray(reader.stream, kPrcUserDataKey, &holder), 1u);
    EXPECT_EQ(KeptWords(holder), (std::vector<std::uint32_t>{3, 5}));
    ASSERT_EQ(ReadBitArray(reader.stream, kPrcUserDataKey, nullptr), 1u);
    std::uint32_t sentinel = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, 77u);
}

// A count of 0xFFFFFFFF bits would need about 134 million words, some 512 MB, while the stream has
// only 32 bits behind the count. The read must compare the count with what is left before it
// reserves memory; the limit of 65536 leaves room for small allocations on the way.
TEST(ReadBitArrayTest, AHugeCountFailsBeforeAnythingIsAllocated) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(0xFFFFFFFF);
        out.WriteBits(0, 32);
    }));
    Holder holder;
    // Created after the reader and the holder, so that building them is not part of what is
    // measured.
    palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(ReadBitArray(reader.stream, kPrcUserDataKey, &holder), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    EXPECT_LE(watch.Largest(), 65536u);
    EXPECT_TRUE(KeptWords(holder).empty());
}

TEST(RkDeserializationTest, BigEndianWordsRoundTrip) {
    std::uint8_t bytes[4] = {};
    // Success is 0 here, the reverse of the stream reads in these tests, which return 1. Checking
    // the single bytes as well as the round trip matters, because a writer and a reader that both
    // used the wrong order would still agree with each other.
    EXPECT_EQ(WriteBigEndianUInt32(0x01020304, bytes), 0u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 3);
    EXPECT_EQ(bytes[3], 4);
    EXPECT_EQ(ReadBigEndianUInt32(bytes), 0x01020304u);
}

TEST(RkDeserializationTest, VersionQueriesFollowTheContext) {
    // Without a context the queries must still answer: the versions are 0, the legacy option is
    // off, and user data is treated as a plain bit array.
    RkDeserialization bare;
    EXPECT_EQ(bare.GetVersion(), 0u);
    EXPECT_EQ(bare.GetSecondVersion(), 0u);
    EXPECT_EQ(bare.GetThirdVersion(), 0u);
    EXPECT_EQ(bare.GetReadVersion(), 0u);
    EXPECT_TRUE(bare.IsBitArrayOnly());
    EXPECT_FALSE(bare.IsLegacyOptionSet());
    EXPECT_EQ(bare.XKDeserialization().GetBitStream(), &bare);

    RkDeserializationContext context(6299);
    // Each field gets a different number so that a mix-up shows. The names do not line up:
    // GetSecondVersion returns MinimalVersionForRead (6001), and GetThirdVersion returns the field
    // called SecondVersion (6002).
    context.FileInfo().MinimalVersionForRead = 6001;
    context.FileInfo().SecondVersion = 6002;
    context.FileInfo().CompressionVersion = 4000;
    context.FileInfo().Flags = 1;
    bare.SetReadContext(&context);
    EXPECT_EQ(bare.GetVersion(), 6299u);
    EXPECT_EQ(bare.GetSecondVersion(), 6001u);
    EXPECT_EQ(bare.GetThirdVersion(), 6002u);
    EXPECT_EQ(bare.GetReadVersion(), 4000u);
    EXPECT_TRUE(bare.IsLegacyOptionSet());
    // 6300 is the boundary. At 6299 the read version is the compression version, 4000; at 6300 it
    // is the file version itself. The legacy option also turns off there, although Flags still
    // holds 1.
    context.FileInfo().Version = 6300;
    EXPECT_EQ(bare.GetReadVersion(), 6300u);
    EXPECT_FALSE(bare.IsLegacyOptionSet());
    context.UserDataOpaque = 0;
    EXPECT_FALSE(bare.IsBitArrayOnly());
}

TEST(RkDeserializationTest, EndSectionForgetsTheCurrentNameAndGraphics) {
    PlainReader reader(PlainBits([](RkgSerialization& out) { out.WriteUnsignedInteger(1); }));
    // Both values are moved away from their defaults first; otherwise the checks below would hold
    // even if EndSection did nothing.
    reader.stream.CurrentName() = RkString(u"n");
    reader.stream.CurrentGraphics().SetLayerIndex(3);
    reader.stream.EndSection();
    EXPECT_TRUE(reader.stream.CurrentName().IsEmpty());
    EXPECT_TRUE(reader.stream.CurrentGraphics() == RkGraphics());
}

TEST(RkDeserializationTest, FlaggedReadParametersAskForTessellation) {
    RkDeserialization stream;
    RkReadParameters parameters;
    RkInfoLoadFile record(RkString(), &parameters);
    // Called before a record is set, so there are no parameters to change and the call just has to
    // be harmless. With the record in place, 0 leaves ReadMode at 0, and only a nonzero flag
    // raises it to 2.
    stream.FlagReadParameters(1);
    stream.GetStatusRecordSlot()->Record = &record;
    stream.FlagReadParameters(0);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 0u);
    stream.FlagReadParameters(1);
    EXPECT_EQ(parameters.Tessellation.ReadMode, 2u);
}

}  // namespace

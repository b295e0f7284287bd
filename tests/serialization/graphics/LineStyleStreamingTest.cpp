// Colours, line patterns, line styles and the style table: the fields each
// form writes at the versions that change them, what reads back, and damaged
// input.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkPRCBase.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Writes colours, line patterns, line styles and the style table into memory at a chosen stream
// version, then checks the raw fields and the objects that read back. WriteAt turns a write
// callback into bytes; the two probes walk those bytes field by field, while ReadPrcBack and
// ReadNativeBack run the style's own readers over them. Both views matter, since a writer and
// reader sharing a wrong layout would still round-trip. The PRC form opens with an entity code
// that the caller consumes before ReadPRC; a native style starts straight with its width.
class LineStyleStreamingTest : public palvex::test::SessionTest {};

// The version given here decides which fields are written, so the same number must go to the
// PrcEntityReader that takes the bytes back.
std::vector<std::uint8_t> WriteAt(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(version);
    return writer.Write(write);
}

// Reads a style's PRC form up to its colour field: the pattern and colour
// values as stored.
struct StoredStyleFields {
    // Both start at a value the tests do not expect, so a field that was not read cannot pass for
    // a stored 0 or 1.
    std::uint32_t pattern = 0xDEAD;
    std::uint32_t color = 0xDEAD;
};
// The reads must keep the writer's order: code, base content, width, a flag, pattern, a flag,
// colour. The checks are EXPECT and not ASSERT because gtest's fatal assertions need a function
// returning void.
StoredStyleFields ProbePrcStyle(RkDeserialization& stream) {
    StoredStyleFields fields;
    std::uint32_t code = 0;
    RkCategory1LineStyle base;  // the base content of a 701
    double width = 0.0;
    std::uint8_t flag = 0;
    EXPECT_EQ(stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 701u);
    // The qualified call bypasses the style's own ReadPRC and takes just the base content, which
    // leaves the stream at the width.
    EXPECT_EQ(base.RkPRCBase::ReadPRC(stream), 1u);
    EXPECT_EQ(stream.ReadDouble(width), 1u);
    EXPECT_EQ(stream.ReadBool(flag), 1u);
    EXPECT_EQ(stream.ReadUnsignedInteger(fields.pattern), 1u);
    EXPECT_EQ(stream.ReadBool(flag), 1u);
    EXPECT_EQ(stream.ReadUnsignedInteger(fields.color), 1u);
    return fields;
}

// The native colour value of a style written at a version of 5286 or later.
std::int32_t ProbeNativeColor(RkDeserialization& stream, std::uint32_t version) {
    double width = 0.0;
    EXPECT_EQ(stream.ReadDouble(width), 1u);
    // Below 5286 the dashes are stored inline as a count and that many lengths; from 5286 on a
    // single signed pattern index stands there. Taking the wrong branch would read the colour from
    // the wrong place.
    if (version < 5286) {
        std::uint32_t n = 0;
        EXPECT_EQ(stream.ReadUnsignedInteger(n), 1u);
        for (std::uint32_t i = 0; i < n; ++i) {
            double length = 0.0;
            EXPECT_EQ(stream.ReadDouble(length), 1u);
        }
    } else {
        std::int32_t pattern = 0;
        EXPECT_EQ(stream.ReadInteger(pattern), 1u);
    }
    std::int32_t color = 0;
    EXPECT_EQ(stream.ReadInteger(color), 1u);
    return color;
}

// Expects the stream to start at the entity code and takes it off first, because ReadPRC begins
// with the base content behind it.
RkCategory1LineStyle ReadPrcBack(const std::vector<std::uint8_t>& bytes, std::uint32_t version) {
    PrcEntityReader reader(bytes, version);
    std::uint32_t code = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    RkCategory1LineStyle style;
    // A colour set beforehand shows whether the reader really stores the field: if it left "no
    // colour" unhandled, 12345 would survive and the comparison would fail.
    style.SetLineColorIndex(12345);
    EXPECT_EQ(style.ReadPRC(reader.stream), 1u);
    return style;
}

// Counterpart of ReadPrcBack for the native form. Deserialize gets the stream from its first byte,
// and the colour is preset for the same reason.
RkCategory1LineStyle ReadNativeBack(const std::vector<std::uint8_t>& bytes, std::uint32_t version) {
    PrcEntityReader reader(bytes, version);
    RkCategory1LineStyle style;
    style.SetLineColorIndex(12345);
    EXPECT_EQ(style.Deserialize(reader.stream), 1u);
    return style;
}

// Index 0 is stored as 1, so a stored 0 is free to mean that no index was given. Both end up as
// index 0 after reading, and index 3 shows that the shift is undone for other values too.
TEST_F(LineStyleStreamingTest, PatternIndexIsBiasedAndAStoredZeroMeansTheSolidPattern) {
    RkCategory1LineStyle style;
    style.SetLinePatternIndex(0);
    const std::vector<std::uint8_t> bytes = WriteAt(8137, [&](RkSerialization& s) { style.WritePRC(s); });
    PrcEntityReader probe(bytes, 8137);
    EXPECT_EQ(ProbePrcStyle(probe.stream).pattern, 1u);
    EXPECT_EQ(ReadPrcBack(bytes, 8137).GetLinePatternIndex(), 0u);

    RkCategory1LineStyle dashed;
    dashed.SetLinePatternIndex(3);
    EXPECT_EQ(ReadPrcBack(WriteAt(8137, [&](RkSerialization& s) { dashed.WritePRC(s); }), 8137).GetLinePatternIndex(),
              3u);

    // A stored 0, as another producer may write it: the first pattern, never a vector picture.
    const std::vector<std::uint8_t> stored = WriteAt(8137, [&](RkSerialization& s) {
        // Written by hand because the style's own writer stores 1 for index 0 and so does not
        // produce this input. The order matches the one ProbePrcStyle walks, followed by four
        // cleared flags.
        s.WriteUnsignedInteger(701);
        style.WriteBaseContent(s);
        s.WriteDouble(0.5);
        s.WriteBool(1);  // vector picture flag without an index
        s.WriteUnsignedInteger(0);
        s.WriteBool(0);
        s.WriteUnsignedInteger(0);
        s.WriteBool(0);
        for (int k = 0; k < 3; ++k) {
            s.WriteBool(0);
        }
    });
    const RkCategory1LineStyle read = ReadPrcBack(stored, 8137);
    EXPECT_EQ(read.GetLinePatternIndex(), 0u);
    // The stream had this flag set, so the reader must drop it when the index beside it is 0.
    EXPECT_FALSE(read.IsVPicture());
    EXPECT_FLOAT_EQ(read.Width(), 0.5f);
}

// The two forms mark a missing colour differently: PRC stores 0, the native form stores -1. Both
// must come back as kNoColor, which replaces the 12345 that the read helpers put in first.
TEST_F(LineStyleStreamingTest, NoColourTravelsAsNoneInBothFormsAtEveryVersion) {
    RkCategory1LineStyle style;
    ASSERT_EQ(style.ColorField(), RkCategory1LineStyle::kNoColor);
    const std::vector<std::uint8_t> prc = WriteAt(8227, [&](RkSerialization& s) { style.WritePRC(s); });
    PrcEntityReader probe(prc, 8227);
    EXPECT_EQ(ProbePrcStyle(probe.stream).color, 0u);
    EXPECT_EQ(ReadPrcBack(prc, 8227).ColorField(), RkCategory1LineStyle::kNoColor);

    // One version below the 5286 layout change, the change itself and one above it.
    for (const std::uint32_t version : {5200u, 5286u, 8227u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> native = WriteAt(version, [&](RkSerialization& s) { style.Serialize(s); });
        PrcEntityReader nativeProbe(native, version);
        EXPECT_EQ(ProbeNativeColor(nativeProbe.stream, version), -1);
        EXPECT_EQ(ReadNativeBack(native, version).ColorField(), RkCategory1LineStyle::kNoColor);
    }
}

// A colour index of 6 is stored below 5286 as colour number 2, that is 6 / 3, and from 5286 on as
// 6 itself. Reading has to multiply back, so the colour field is compared as well as the raw
// value. A material index is stored unchanged on both sides of the switch.
TEST_F(LineStyleStreamingTest, NativeColourAndMaterialIndicesFollowTheVersion) {
    struct Case {
        const char* name;
        std::uint32_t version;
        std::uint32_t index;
        bool material;
        std::int32_t written;
    };
    // The material index 4 is no multiple of 3, so dividing it like a colour index would lose
    // information and show up in the result.
    const Case cases[] = {
        {"colour number below 5286", 5200, 6, false, 2},
        {"colour index from 5286", 5286, 6, false, 6},
        {"material below 5286", 5200, 4, true, 4},
        {"material from 5286", 8227, 4, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkCategory1LineStyle style;
        if (c.material) {
            style.SetLineMaterialIndex(c.index);
        } else {
            style.SetLineColorIndex(c.index);
        }
        const std::vector<std::uint8_t> bytes = WriteAt(c.version, [&](RkSerialization& s) { style.Serialize(s); });
        PrcEntityReader probe(bytes, c.version);
        EXPECT_EQ(ProbeNativeColor(probe.stream, c.version), c.written);
        const RkCategory1LineStyle read = ReadNativeBack(bytes, c.version);
        EXPECT_EQ(read.ColorField(), style.ColorField());
    }
}

// Width, material index and transparency travel at both versions; the additional bytes are dropped
// at 7000 and kept at 7031. Reading the older form must leave them at 0 and not fail.
TEST_F(LineStyleStreamingTest, PrcFieldsRoundTripAndAdditionalBytesWaitFor7031) {
    struct Case {
        std::uint32_t version;
        bool bytesTravel;
    };
    for (const Case c : {Case{7000, false}, Case{7031, true}}) {
        SCOPED_TRACE(c.version);
        RkCategory1LineStyle style;
        style.SetWidth(2.5f);
        style.SetLineMaterialIndex(7);
        style.SetTransparency(100);
        // Bytes 0 and 2 get different values and byte 1 stays 0, so a shifted or swapped byte is
        // noticed.
        style.SetAdditionalByte(0, 1);
        style.SetAdditionalByte(2, 9);
        const RkCategory1LineStyle read =
            ReadPrcBack(WriteAt(c.version, [&](RkSerialization& s) { style.WritePRC(s); }), c.version);
        EXPECT_FLOAT_EQ(read.Width(), 2.5f);
        EXPECT_TRUE(read.IsLineMaterial());
        EXPECT_EQ(read.GetLineMaterialIndex(), 7u);
        EXPECT_TRUE(read.TransparencyDefined());
        EXPECT_EQ(read.Transparency(), 100);
        EXPECT_EQ(read.AdditionalByte(0), c.bytesTravel ? 1 : 0);
        EXPECT_EQ(read.AdditionalByte(1), 0);
        EXPECT_EQ(read.AdditionalByte(2), c.bytesTravel ? 9 : 0);
    }
}

// Below 5286 the lengths themselves are in the stream, so the reader has to find or make a pattern
// holding them and point the style at it. The lengths are then looked up through the style's
// index.
TEST_F(LineStyleStreamingTest, NativeDashesBelow5286GoToASessionLinePattern) {
    RkgArray<float> lengths;
    lengths.Append(3.25f);
    lengths.Append(0.75f);
    RkCategory1LineStyle style(RkCategory1LineStyle::kNoColor, false, lengths, 1.0f, 255, false);
    // The stream holds no index at this version: the one read comes from the
    // session table.
    const std::vector<std::uint8_t> bytes = WriteAt(5200, [&](RkSerialization& s) { style.Serialize(s); });
    const RkCategory1LineStyle read = ReadNativeBack(bytes, 5200);
    const RkgArray<float>& readLengths = read.GetLinePattern().Lengths();
    // Has to be fatal, since the two element checks below would otherwise index past a shorter
    // array.
    ASSERT_EQ(readLengths.size, 2u);
    EXPECT_FLOAT_EQ(readLengths[0], 3.25f);
    EXPECT_FLOAT_EQ(readLengths[1], 0.75f);
    // A lower bound rather than an exact index: the test does not fix the position the pattern
    // gets.
    EXPECT_GE(read.GetLinePatternIndex(), 10u);
}

// The stored count of 3 covers the foreign line pattern too, while the table ends up with 2
// styles. A count of entries read is therefore not a count of styles kept, and positions after a
// foreign entry move down by one.
TEST_F(LineStyleStreamingTest, StyleTableSkipsForeignEntriesAndReadsTheRest) {
    RkCategory1LineStyle first;
    first.SetWidth(1.0f);
    RkCategory1LineStyle second;
    second.SetWidth(2.0f);
    RkgArray<float> dashes;
    dashes.Append(1.0f);
    RkLinePattern pattern(dashes, 0.0f, false);
    const std::vector<std::uint8_t> bytes = WriteAt(8137, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(3);
        first.WritePRC(s);
        pattern.WritePRC(s);
        second.WritePRC(s);
        // A marker behind the table. It reads back as 77 only if the skipped pattern was consumed
        // to its exact end.
        s.WriteUnsignedInteger(77);
    });
    PrcEntityReader reader(bytes, 8137);
    RkCategory1LineStyles table;
    ASSERT_EQ(table.ReadPRC(reader.stream), 1u);
    ASSERT_EQ(table.Count(), 2u);
    EXPECT_FLOAT_EQ(table.Styles()[0].Width(), 1.0f);
    EXPECT_FLOAT_EQ(table.Styles()[1].Width(), 2.0f);
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, 77u);
}

// The same object is added twice with a different width in between, so the second call finds no
// equal entry and makes a new one. After reading, the base data lists must again match the styles
// in number, 2 and 2.
TEST_F(LineStyleStreamingTest, NativeStyleTableRoundTrips) {
    RkCategory1LineStyles table;
    RkCategory1LineStyle style;
    style.SetLineColorIndex(3);
    table.FindOrAdd(style, nullptr);
    style.SetWidth(4.0f);
    table.FindOrAdd(style, nullptr);
    const std::vector<std::uint8_t> bytes = WriteAt(5286, [&](RkSerialization& s) { table.Serialize(s); });
    PrcEntityReader reader(bytes, 5286);
    RkCategory1LineStyles read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    ASSERT_EQ(read.Count(), 2u);
    EXPECT_EQ(read.BaseDataLists().size, 2u);
    EXPECT_TRUE(read.Styles()[1].HasSameData(table.Styles()[1]));
}

TEST_F(LineStyleStreamingTest, StandardColourCodeTravelsOnlyBelow5286) {
    struct Case {
        RkRgbColor color;
        std::uint32_t version;
        std::int32_t code;  // 0: none written
    };
    const Case cases[] = {
        {RkRgbColor(1.0f, 1.0f, 0.0f), 5000, 5},
        {RkRgbColor(1.0f, 1.0f, 0.0001f), 5000, 1000},
        {RkRgbColor(1.0f, 1.0f, 0.0f), 5286, 0},
    };
    for (const Case& c : cases) {
        const std::vector<std::uint8_t> bytes = WriteAt(c.version, [&](RkSerialization& s) {
            c.color.Serialize(s);
            // The marker stands right after the colour. The integer behind the channels is
            // therefore the code if one was written, and otherwise this -77.
            s.WriteInteger(-77);
        });
        PrcEntityReader probe(bytes, c.version);
        double channel = 0.0;
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(probe.stream.ReadDouble(channel), 1u);
        }
        std::int32_t next = 0;
        ASSERT_EQ(probe.stream.ReadInteger(next), 1u);
        EXPECT_EQ(next, c.code != 0 ? c.code : -77);

        PrcEntityReader reader(bytes, c.version);
        RkRgbColor read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        // Blue is the channel that separates the cases. The near-yellow colour must keep its
        // 0.0001 and not be rounded to the standard colour.
        EXPECT_FLOAT_EQ(read.blue, c.color.blue);
        ASSERT_EQ(reader.stream.ReadInteger(next), 1u);
        // Reaching the marker shows that the reader took the code when there was one and did not
        // look for it at 5286.
        EXPECT_EQ(next, -77);
    }
}

// The code 721 is read here, before ReadPRC, which starts behind it. The real-length flag gets a
// check of its own beside HasSameData.
TEST_F(LineStyleStreamingTest, LinePatternRoundTrips) {
    RkgArray<float> lengths;
    lengths.Append(1.5f);
    lengths.Append(0.5f);
    RkLinePattern pattern(lengths, 0.25f, true);
    const std::vector<std::uint8_t> bytes = WriteAt(8137, [&](RkSerialization& s) { pattern.WritePRC(s); });
    PrcEntityReader reader(bytes, 8137);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 721u);
    RkLinePattern read;
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    EXPECT_TRUE(read.HasSameData(pattern));
    EXPECT_TRUE(read.IsRealLength());
}

// Truncated entities and counts with no data behind them must end in a return of 0 and a non-zero
// stream status, for both forms. The second check matters to callers that look at the stream after
// a batch of reads.
TEST_F(LineStyleStreamingTest, DamagedInputFailsWithAStatus) {
    RkgArray<float> lengths;
    lengths.Append(1.5f);
    RkLinePattern pattern(lengths, 0.25f, true);
    RkCategory1LineStyle style;
    style.SetTransparency(3);
    struct Case {
        const char* name;
        std::uint32_t version;
        std::vector<std::uint8_t> bytes;
        std::function<std::uint32_t(RkDeserialization&)> read;
    };
    std::vector<std::uint8_t> patternBytes = WriteAt(8137, [&](RkSerialization& s) { pattern.WritePRC(s); });
    std::vector<std::uint8_t> styleBytes = WriteAt(8137, [&](RkSerialization& s) { style.WritePRC(s); });
    std::vector<std::uint8_t> nativeBytes = WriteAt(5200, [&](RkSerialization& s) { style.Serialize(s); });
    // Steps over the entity code for the PRC cases. Its result is not checked there, because a cut
    // inside the code has to surface in the ReadPRC that follows.
    const auto skipCode = [](RkDeserialization& s) {
        std::uint32_t code = 0;
        return s.ReadUnsignedInteger(code);
    };
    const Case cases[] = {
        {"cut line pattern", 8137, {patternBytes.begin(), patternBytes.begin() + 3},
         [&](RkDeserialization& s) { RkLinePattern p; skipCode(s); return p.ReadPRC(s); }},
        {"cut style", 8137, {styleBytes.begin(), styleBytes.begin() + 4},
         [&](RkDeserialization& s) { RkCategory1LineStyle p; skipCode(s); return p.ReadPRC(s); }},
        {"cut native style", 5200, {nativeBytes.begin(), nativeBytes.begin() + 2},
         [](RkDeserialization& s) { RkCategory1LineStyle p; return p.Deserialize(s); }},
        {"dash count past the data", 5200, WriteAt(5200, [](RkSerialization& s) {
             s.WriteDouble(1.0);
             // A count of 2147483647 lengths with none behind it: the reader must fail on the
             // missing data instead of trusting the number.
             s.WriteUnsignedInteger(0x7FFFFFFF);
         }),
         [](RkDeserialization& s) { RkCategory1LineStyle p; return p.Deserialize(s); }},
        {"style table count past the data", 8137, WriteAt(8137, [](RkSerialization& s) { s.WriteUnsignedInteger(60000); }),
         [](RkDeserialization& s) { RkCategory1LineStyles t; return t.ReadPRC(s); }},
        {"native table count past the data", 8137, WriteAt(8137, [](RkSerialization& s) { s.WriteUnsignedInteger(60000); }),
         [](RkDeserialization& s) { RkCategory1LineStyles t; return t.Deserialize(s); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityReader reader(c.bytes, c.version);
        EXPECT_EQ(c.read(reader.stream), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
}

}  // namespace

// The own-format bodies of the text markups (note, coordinate, rich text,
// rich-text note) and of the graphics markups (graphics, graphics with
// texts, rich text with graphics, symbol, arrow, table): what each version
// carries, how shared parts travel, and how damaged bodies fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkStep.h"
#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupTextPosition.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SerializedBits.h"

namespace {

using Writer = palvex::test::RecordWriter;
using Reader = palvex::test::RecordReader;
using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::SamePoint;

// A string that was never set may hand out a null pointer, and building a std::u16string from null
// is undefined. Mapping null to u"" also lets a test expect u"" for a missing font name without
// asking how the emptiness is stored.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

RkgArray<RkString> Strings(std::initializer_list<const char16_t*> texts) {
    RkgArray<RkString> out;
    for (const char16_t* text : texts) {
        out.Append(RkString(text));
    }
    return out;
}

// Copies into standard containers so that a whole list is compared in one EXPECT_EQ, count and
// order included; an extra or swapped line then fails as surely as a wrong one.
std::vector<std::u16string> Texts(const RkgArray<RkString>& strings) {
    std::vector<std::u16string> out;
    for (std::uint32_t i = 0; i < strings.size; ++i) {
        out.push_back(Text(strings.data[i]));
    }
    return out;
}

// A null font skips SetFont altogether, so the tests can tell a text that had no font from one
// whose font was lost on the way.
RkStringWithFont WithFont(const char16_t* text, const char16_t* font) {
    RkStringWithFont out{RkString(text)};
    if (font != nullptr) {
        out.SetFont(RkString(font));
    }
    return out;
}

// Text markups.

RkgCountedPtr<RkMarkupTextProperties> Properties(const char16_t* font, double slant, std::uint8_t weight) {
    // A null font leaves the name unset, which matters for versions 3101 to 6207, whose properties
    // record does not carry it. SlantFlag 1 and FlagB 0 are the opposite of what a bare note reads
    // back at 3100 (0 and 1), so a reader that merely fell back to defaults would be noticed.
    RkgCountedPtr<RkMarkupTextProperties> p(new RkMarkupTextProperties);
    if (font != nullptr) {
        p->SetFontName(RkString(font));
    }
    p->SlantAngle = slant;
    p->SlantFlag = 1;
    p->Weight = weight;
    p->FlagB = 0;
    return p;
}

// Returns a raw new object that the callers assign straight to a textPosition member. Both
// directions differ from the default placement, (1,0,0) and (0,0,1), so a lost placement cannot
// pass for a carried one.
RkMarkupTextPosition3d* Placement() {
    return new RkMarkupTextPosition3d(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, -1));
}

void FillNote(RkMarkupText& note) {
    note.frameType = 4;
    note.lines = Strings({u"first line", u"second"});
    note.textPosition = Placement();
    note.textProperties = Properties(u"Arial", 0.5, 3);
    note.alternativeTexts = Strings({u"alternative"});
    note.width = 12.5;
    note.alignmentMode = 2;
}

class TextNoteVersions : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(TextNoteVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    FillNote(*note);
    const auto read = NativeRoundTrip(*note, v);
    const auto* back = As<RkMarkupText>(read);
    ASSERT_NE(back, nullptr);
    // A version that lacks a field must still read to the end and leave the field at its initial
    // value. So at 3278 the frame type comes back 0, at 3279 it comes back 4; the version
    // conditions below work in the same way.
    EXPECT_EQ(back->frameType, v >= 3279 ? 4u : 0u);
    EXPECT_EQ(Texts(back->lines), (std::vector<std::u16string>{u"first line", u"second"}));
    ASSERT_NE(back->textPosition.Get(), nullptr);
    ASSERT_TRUE(back->textPosition->Is3d());
    // The cast is unchecked; it relies on the two assertions above, which stop the test when the
    // position is missing or is not the 3D kind.
    const auto& position = static_cast<const RkMarkupTextPosition3d&>(*back->textPosition);
    EXPECT_TRUE(SamePoint(position.origin, Point3(1, 2, 3)));
    EXPECT_TRUE(SamePoint(position.firstDirection, Point3(0, 1, 0)));
    EXPECT_TRUE(SamePoint(position.secondDirection, Point3(0, 0, -1)));
    ASSERT_NE(back->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(back->textProperties->SlantAngle, 0.5);
    EXPECT_EQ(back->textProperties->Weight, 3);
    EXPECT_EQ(back->textProperties->FlagB, 0);
    // Below 3101 the font name travels with the oldest placement; from
    // 3101 inside the properties' record, which carries it from 6208.
    EXPECT_EQ(Text(back->textProperties->FontName), v < 3101 || v >= 6208 ? u"Arial" : u"");
    EXPECT_EQ(Texts(back->alternativeTexts),
              v >= 4071 ? std::vector<std::u16string>{u"alternative"} : std::vector<std::u16string>{});
    EXPECT_EQ(back->width, v >= 5350 ? 12.5 : 0.0);
    EXPECT_EQ(back->alignmentMode, v >= 6185 ? 2u : 0u);
}

// Mostly neighbours on the two sides of a format change: 3100/3101 placement, 3278/3279 frame
// type, 4027/4028 properties by index, 4070/4071 alternative texts, 5093/5094 second frame type,
// 5349/5350 width, 6184/6185 alignment, 6207/6208 font name in the properties. A new version
// condition in the text body needs its own pair here, otherwise an off-by-one in the comparison
// goes unnoticed.
INSTANTIATE_TEST_SUITE_P(Versions, TextNoteVersions,
                         ::testing::Values(3100u, 3101u, 3278u, 3279u, 4027u, 4028u, 4070u, 4071u, 5093u, 5094u,
                                           5349u, 5350u, 6184u, 6185u, 6207u, 6208u, 6300u, 8227u));

TEST(TextNote, TheFrameTypeTravelsTwiceFrom5094AndTheSecondWins) {
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    note->frameType = 6;
    Writer writer(5094);
    // SerializeTextData writes the body without the type id. The expected bits are built by a
    // second writer that takes the base part from SerializeMarkupData, so this test pins the
    // fields the text markup adds and does not depend on the layout of the base.
    const auto written = writer.Bits([&](RkSerialization& s) { note->SerializeTextData(s); });
    Writer byHand(5094);
    const auto expected = byHand.Bits([&](RkSerialization& s) {
        note->SerializeMarkupData(s);
        s.WriteUnsignedInteger(6);
        s.WriteUnsignedInteger(0);  // no lines
        s.WriteBoolean(0);          // no position
        s.WriteBoolean(0);          // no properties
        s.WriteUnsignedInteger(0);  // no alternative texts
        // The second copy of the frame type closes the record at 5094: the width joins from 5350
        // and the alignment mode from 6185, so nothing follows it here.
        s.WriteUnsignedInteger(6);
    });
    EXPECT_EQ(written, expected);

    // Two different values: the reader keeps the one after the texts.
    Writer differing(5094);
    Reader reader(differing.Bits([&](RkSerialization& s) {
                      note->SerializeMarkupData(s);
                      s.WriteUnsignedInteger(1);
                      s.WriteUnsignedInteger(0);
                      s.WriteBoolean(0);
                      s.WriteBoolean(0);
                      s.WriteUnsignedInteger(0);
                      s.WriteUnsignedInteger(9);
                  }),
                  5094);
    // Deserialize is called on a ready object because the stream holds a body without a type id.
    // Records written with Serialize are read through CreateMarkupFromTypeId instead; mixing the
    // two would shift the read by the type id.
    RkgCountedPtr<RkMarkupText> back(new RkMarkupText);
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(back->frameType, 9u);
}

TEST(TextNote, BelowThePlacementRecordsABareNoteReadsTheDefaultPlacementAndProperties) {
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    note->lines = Strings({u"x"});
    // At 3100 the note has neither position nor properties, yet both come back as objects. The
    // oldest layout therefore cannot express their absence, unlike the later one, which puts a
    // presence boolean in front of each.
    const auto read = NativeRoundTrip(*note, 3100);
    const auto* back = As<RkMarkupText>(read);
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->textPosition.Get(), nullptr);
    ASSERT_TRUE(back->textPosition->Is3d());
    const auto& position = static_cast<const RkMarkupTextPosition3d&>(*back->textPosition);
    EXPECT_TRUE(SamePoint(position.origin, Point3(0, 0, 0)));
    EXPECT_TRUE(SamePoint(position.firstDirection, Point3(1, 0, 0)));
    EXPECT_TRUE(SamePoint(position.secondDirection, Point3(0, 0, 1)));
    const RkMarkupTextProperties* properties = back->textProperties.GetPointer();
    ASSERT_NE(properties, nullptr);
    EXPECT_EQ(Text(properties->FontName), u"");
    EXPECT_EQ(properties->SlantAngle, 0.0);
    EXPECT_EQ(properties->SlantFlag, 0);
    EXPECT_EQ(properties->Weight, 1);
    EXPECT_EQ(properties->HeightCode, 1);
    EXPECT_EQ(properties->FlagB, 1);

    // Equal properties of the read table take their place.
    const RkgCountedPtr<RkMarkupTextProperties> shared(new RkMarkupTextProperties);
    // The last argument fills the read context before the record is read. The properties built
    // from the record equal a default-constructed object, so the table's entry is taken instead of
    // a new one, and the pointer comparison below proves it.
    const auto again = NativeRoundTrip(*note, 3100, {}, [&](RkDeserializationContext& context) {
        context.MarkupGlobals().TextPropertiesTable.FindOrAdd(shared);
    });
    ASSERT_NE(As<RkMarkupText>(again), nullptr);
    EXPECT_EQ(As<RkMarkupText>(again)->textProperties.GetPointer(), shared.GetPointer());
}

TEST(TextNote, PropertiesTravelInlineBelow4028AndByTableIndexFrom4028) {
    // No font name: what these versions' records carry is the whole of it.
    const auto properties = Properties(nullptr, 0.25, 5);
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    note->textProperties = properties;
    for (const std::uint32_t v : {4027u, 4028u}) {
        // Registered by the prepare pass.
        Writer writer(v);
        // PrepareSerialize has to run on the same writer before the body is written, because it
        // enters the properties in the table that the write looks them up in. Without it a 4028
        // stream gets -1 and the inline record, as the last part of this test shows.
        note->PrepareSerialize(writer.context);
        EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u) << v;
        const auto written = writer.Bits([&](RkSerialization& s) { note->SerializeTextData(s); });
        Writer byHand(v);
        const auto expected = byHand.Bits([&](RkSerialization& s) {
            note->SerializeMarkupData(s);
            // Frame type 0 and a line count of 0, then no position, then properties present. The
            // record ends after the properties, since alternative texts start at 4071 and the
            // second frame type at 5094.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteBoolean(0);
            s.WriteBoolean(1);
            if (v >= 4028) {
                // Index 0 is the first and sole entry of the table, as the count checked above
                // guarantees.
                s.WriteInteger(0);
            } else {
                properties->Serialize(s);
            }
        });
        EXPECT_EQ(written, expected) << v;

        // By index the read table's entry itself comes back.
        Reader reader(written, v);
        // The same check serves both versions by two routes: at 4028 index 0 picks this entry
        // directly, at 4027 the inline record is read and then replaced by the equal entry found
        // in the table.
        reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(properties);
        RkgCountedPtr<RkMarkupText> back(new RkMarkupText);
        ASSERT_EQ(back->Deserialize(reader.stream), 1u) << v;
        EXPECT_TRUE(reader.AtSentinel()) << v;
        EXPECT_EQ(back->textProperties.GetPointer(), properties.GetPointer()) << v;
    }

    // Not registered: -1 and the record, and an equal entry of the read
    // table is shared; without one the record stands on its own.
    Writer unregistered(4028);
    // PrepareSerialize is left out on purpose, so the write finds no entry for these properties
    // and takes the inline route.
    const auto inlined = unregistered.Bits([&](RkSerialization& s) { note->SerializeTextData(s); });
    Writer byHand(4028);
    EXPECT_EQ(inlined, byHand.Bits([&](RkSerialization& s) {
        note->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        s.WriteInteger(-1);
        properties->Serialize(s);
    }));
    // A separate object with the same values. If the writer's own properties were used, the test
    // could not show that it is equality, and not identity, that decides the sharing.
    const auto equal = Properties(nullptr, 0.25, 5);
    for (const bool withEqual : {true, false}) {
        Reader reader(inlined, 4028);
        if (withEqual) {
            reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(equal);
        }
        RkgCountedPtr<RkMarkupText> back(new RkMarkupText);
        ASSERT_EQ(back->Deserialize(reader.stream), 1u);
        ASSERT_NE(back->textProperties.GetPointer(), nullptr);
        // Compares two booleans: with an equal entry in the table the pointers must match, without
        // one they must differ, and the weight of 5 is there either way.
        EXPECT_EQ(back->textProperties.GetPointer() == equal.GetPointer(), withEqual);
        EXPECT_EQ(back->textProperties->Weight, 5);
    }
}

TEST(TextNote, AnIndexWithoutTableEntryFails) {
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    note->textProperties = Properties(u"Arial", 0.0, 1);
    Writer writer(8227);
    // Registering the properties makes the writer store index 0, while the reader's table stays
    // empty, so the index points at nothing. A failure shows twice, as result 0 and as stream
    // status 1, and callers may look at either.
    note->PrepareSerialize(writer.context);
    Reader reader(writer.Bits([&](RkSerialization& s) { note->Serialize(s); }), 8227);
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

TEST(TextNote, APositionOfTheBaseKindTravelsAsNone) {
    // Its record is empty and its reader takes the 3D kind only: written as
    // present it would leave the fields after it unreadable.
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    // The alternative text set below lies behind the position in the record, so reading it back
    // intact shows that the reader stayed aligned after the missing position.
    note->textPosition = new RkMarkupTextPosition;
    note->alternativeTexts = Strings({u"after"});
    const auto read = NativeRoundTrip(*note, 8227);
    ASSERT_NE(As<RkMarkupText>(read), nullptr);
    EXPECT_EQ(As<RkMarkupText>(read)->textPosition.Get(), nullptr);
    EXPECT_EQ(Texts(As<RkMarkupText>(read)->alternativeTexts), std::vector<std::u16string>{u"after"});
}

TEST(Coordinate, ZTravelsOnlyWithItsFlag) {
    RkgCountedPtr<RkMarkupCoordinate> coordinate(new RkMarkupCoordinate);
    coordinate->lines = Strings({u"P1"});
    coordinate->SetCoordinates(1.5, -2.0, 7.0);
    coordinate->SetCoordinates(1.5, -2.0);  // 2D: z stays 7 on the writer
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { coordinate->SerializeCoordinateData(s); });
    Writer byHand(8227);
    // The body stops at the flag. Had the stale z of 7 been written too, the reader, which looks
    // for z only when the flag is set, would have been left eight bytes short of the end.
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        coordinate->SerializeTextData(s);
        s.WriteDouble(1.5);
        s.WriteDouble(-2.0);
        s.WriteBool(0);
    }));
    const auto read = NativeRoundTrip(*coordinate, 8227);
    const auto* back = As<RkMarkupCoordinate>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(Texts(back->lines), std::vector<std::u16string>{u"P1"});
    EXPECT_EQ(back->x, 1.5);
    EXPECT_EQ(back->y, -2.0);
    EXPECT_EQ(back->hasZ, 0);
    // 0.0 is the initial value of the newly read object, not the writer's 7, which never entered
    // the stream.
    EXPECT_EQ(back->z, 0.0);

    coordinate->SetCoordinates(1.5, -2.0, 7.0);
    const auto with = NativeRoundTrip(*coordinate, 8227);
    ASSERT_NE(As<RkMarkupCoordinate>(with), nullptr);
    EXPECT_EQ(As<RkMarkupCoordinate>(with)->hasZ, 1);
    EXPECT_EQ(As<RkMarkupCoordinate>(with)->z, 7.0);
}

// Rich text.

void FillRichText(RkMarkupRichText& note) {
    note.frameType = 2;
    // The 10 counts the characters of the literal without its terminating zero. SetRtfText keeps
    // the zero as well, which is why the tests expect an rtfLength of 11.
    note.SetRtfText("{\\rtf1 ab}", 10);
    note.textPosition = Placement();
    note.alternativeTexts = Strings({u"plain"});
    note.wrappingWidth = 40.0;
    note.alignmentMode = 3;
}

class RichTextVersions : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(RichTextVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    RkgCountedPtr<RkMarkupRichText> note(new RkMarkupRichText);
    FillRichText(*note);
    const auto read = NativeRoundTrip(*note, v);
    const auto* back = As<RkMarkupRichText>(read);
    ASSERT_NE(back, nullptr);
    // Expected without a version condition, unlike in the plain text note: the rich-text body
    // carries its frame type at 3100 already.
    EXPECT_EQ(back->frameType, 2u);
    ASSERT_EQ(back->rtfLength, 11);
    // Building a std::string from the bare pointer reads up to the first zero byte, so this relies
    // on the terminator being part of the data.
    EXPECT_EQ(std::string(back->rtfData), "{\\rtf1 ab}");
    ASSERT_NE(back->textPosition.Get(), nullptr);
    EXPECT_TRUE(SamePoint(static_cast<const RkMarkupTextPosition3d&>(*back->textPosition).origin, Point3(1, 2, 3)));
    EXPECT_EQ(Texts(back->alternativeTexts),
              v >= 4071 ? std::vector<std::u16string>{u"plain"} : std::vector<std::u16string>{});
    // The rich text's wrapping width starts at 6073, not at 5350 like the width of the plain note.
    // The alignment mode starts at 6185 in both.
    EXPECT_EQ(back->wrappingWidth, v >= 6073 ? 40.0 : 0.0);
    EXPECT_EQ(back->alignmentMode, v >= 6185 ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Versions, RichTextVersions,
                         ::testing::Values(3100u, 3101u, 4070u, 4071u, 6072u, 6073u, 6184u, 6185u, 8227u));

TEST(RichText, TheRtfBytesTravelWithTheirZeroByte) {
    RkgCountedPtr<RkMarkupRichText> note(new RkMarkupRichText);
    note->SetRtfText("ab", 2);
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { note->SerializeRichTextData(s); });
    Writer byHand(8227);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        note->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        // The count includes the zero byte: two characters give 3, followed by three characters in
        // the stream. After them come no position, no alternative texts, the wrapping width and
        // the alignment mode. There is no slot for text properties and no second frame type, so
        // this layout cannot share a reader with the plain note.
        s.WriteInteger(3);
        s.WriteCharacter('a');
        s.WriteCharacter('b');
        s.WriteCharacter(0);
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteDouble(0.0);
        s.WriteUnsignedInteger(0);
    }));

    // Without RTF data: length 0 and nothing else; it reads back without.
    RkgCountedPtr<RkMarkupRichText> empty(new RkMarkupRichText);
    const auto read = NativeRoundTrip(*empty, 8227);
    ASSERT_NE(As<RkMarkupRichText>(read), nullptr);
    // An empty text must come back as a null pointer and not as a buffer holding a lone zero byte,
    // so the reader may not add a terminator when the count is 0.
    EXPECT_EQ(As<RkMarkupRichText>(read)->rtfData, nullptr);
    EXPECT_EQ(As<RkMarkupRichText>(read)->rtfLength, 0);
}

// A rich-text body after the base with the given RTF count and bytes.
std::vector<std::uint8_t> RichTextWithRtf(RkMarkup& base, std::int32_t count, const std::vector<std::uint8_t>& bytes) {
    // Count and bytes are separate arguments and are not checked against each other, which lets
    // the callers build records whose count lies. The base argument merely lends the markup base
    // body, and the fields after the bytes complete a record of version 8227.
    Writer writer(8227);
    return writer.Bits([&](RkSerialization& s) {
        base.SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        s.WriteInteger(count);
        for (const std::uint8_t b : bytes) {
            s.WriteCharacter(b);
        }
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteDouble(0.0);
        s.WriteUnsignedInteger(0);
    });
}

TEST(RichText, RtfDataWithoutItsZeroByteGetsOne) {
    RkgCountedPtr<RkMarkupRichText> base(new RkMarkupRichText);
    // Count 2 with exactly two bytes and no terminator. The reader has to consume just those two
    // and then append a zero, so the length becomes 3; code that treats rtfData as a C string
    // depends on this.
    Reader reader(RichTextWithRtf(*base, 2, {'a', 'b'}), 8227);
    RkgCountedPtr<RkMarkupRichText> back(new RkMarkupRichText);
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_EQ(back->rtfLength, 3);
    EXPECT_EQ(back->rtfData[0], 'a');
    EXPECT_EQ(back->rtfData[1], 'b');
    EXPECT_EQ(back->rtfData[2], 0);
}

TEST(RichText, ANegativeOrOversizedRtfCountFails) {
    RkgCountedPtr<RkMarkupRichText> base(new RkMarkupRichText);
    // A count past the bytes the stream holds, and a negative one.
    for (const std::int32_t count : {-1, -100000, 1 << 30, 200}) {
        // The stream really holds three RTF bytes and a few closing fields, so 200 and 2^30 are
        // both more than is left, by a little and by a lot.
        Reader reader(RichTextWithRtf(*base, count, {'a', 'b', 0}), 8227);
        RkgCountedPtr<RkMarkupRichText> back(new RkMarkupRichText);
        // Created after the reader and the target object and right before the read, so that the
        // read is what gets measured. Believing the count of 2^30 would ask for a block of 1 GiB,
        // far above the limit of 65536 checked below.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(back->Deserialize(reader.stream), 0u) << count;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << count;
        EXPECT_LE(watch.Largest(), 65536u) << count;
        // A failed read must leave no half-filled buffer behind: the pointer is still null as in a
        // new object.
        EXPECT_EQ(back->rtfData, nullptr) << count;
    }
}

TEST(RichTextNote, ExtraTextsKeepTheirFontNamesFrom6262) {
    for (const std::uint32_t v : {6261u, 6262u, 8227u}) {
        RkgCountedPtr<RkMarkupNoa> note(new RkMarkupNoa);
        FillRichText(*note);
        note->ownFlagWord = 0x8001;
        // One text with a font and one without, so the test separates losing the name (first text
        // at 6261) from inventing one (second text at any of the three versions).
        note->firstExtraText = WithFont(u"first", u"Arial");
        note->secondExtraText = WithFont(u"second", nullptr);
        const auto read = NativeRoundTrip(*note, v);
        const auto* back = As<RkMarkupNoa>(read);
        ASSERT_NE(back, nullptr) << v;
        EXPECT_EQ(back->rtfLength, 11) << v;
        EXPECT_EQ(back->ownFlagWord, 0x8001) << v;
        EXPECT_EQ(back->graphics.GetPointer(), nullptr) << v;
        EXPECT_EQ(Text(back->firstExtraText), u"first") << v;
        EXPECT_EQ(Text(back->firstExtraText.GetFont()), v >= 6262 ? u"Arial" : u"") << v;
        EXPECT_EQ(Text(back->secondExtraText), u"second") << v;
        EXPECT_TRUE(back->secondExtraText.GetFont().IsEmpty()) << v;
    }
}

TEST(RichTextNote, ARegisteredFontNameTravelsAsItsIndex) {
    RkgCountedPtr<RkMarkupNoa> note(new RkMarkupNoa);
    note->firstExtraText = WithFont(u"first", u"Symbol");
    note->secondExtraText = WithFont(u"second", u"Symbol");
    Writer writer(8227);
    note->PrepareSerialize(writer.context);
    // Both texts use the same name, so the table holds one entry and both must refer to index 0. A
    // table that did not merge equal names would count 2 here and give the second text index 1.
    EXPECT_EQ(writer.context.MarkupGlobals().FontNames().size, 1u);
    const auto written = writer.Bits([&](RkSerialization& s) { note->SerializeNoaData(s); });
    Writer byHand(8227);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        note->SerializeRichTextData(s);
        // What follows the rich-text body: no graphics entity, the own flag word 0, and then for
        // both extra texts the string, a boolean and the font index.
        s.WriteBoolean(0);
        s.WriteUnsignedInteger(0);
        s.WriteString(RkString(u"first"));
        s.WriteBoolean(0);
        s.WriteInteger(0);
        s.WriteString(RkString(u"second"));
        s.WriteBoolean(0);
        s.WriteInteger(0);
    }));
}

TEST(RichTextNote, TheGraphicsEntityTravelsWithItsRecord) {
    RkgCountedPtr<RkMarkupNoa> note(new RkMarkupNoa);
    note->graphics = new RkPoint(Point3(4, 5, 6));
    const auto read = NativeRoundTrip(*note, 8227);
    const auto* back = As<RkMarkupNoa>(read);
    ASSERT_NE(back, nullptr);
    // The entity comes back as a base pointer, so the cast checks that the record recreated the
    // right class and not merely some entity.
    const auto* point = dynamic_cast<const RkPoint*>(back->graphics.GetPointer());
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetPoint(), nullptr);
    EXPECT_TRUE(SamePoint(*point->GetPoint(), Point3(4, 5, 6)));
}

TEST(RichTextNote, AGraphicsEntityWithoutOwnFormatRecordFailsTheWrite) {
    // Its record would be one the reader cannot take: the save reports it.
    for (const bool graphicsMarkup : {false, true}) {
        // Both holders are built in each round and the loop flag picks the one that is written, so
        // the check covers the note's graphics and the graphics markup's entity. An RkStep has no
        // own-format record, and the context must end with status 1 although no read has taken
        // place.
        RkgCountedPtr<RkMarkupNoa> note(new RkMarkupNoa);
        note->graphics = new RkStep;
        RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics);
        graphics->SetGraphics(new RkStep);
        RkSerializationWriteContext context(8227);
        EXPECT_EQ(palvex::test::StatusAfterWrite(context,
                                                 [&](RkSerialization& s) {
                                                     if (graphicsMarkup) {
                                                         graphics->Serialize(s);
                                                     } else {
                                                         note->Serialize(s);
                                                     }
                                                 }),
                  1u)
            << graphicsMarkup;
    }
}

// Graphics markups.

// The legacy pair a graphics markup writes below 6300, read after its base
// body and graphics flag.
struct LegacyPair {
    std::uint8_t dimension = 0;
    std::int32_t subType = -1;
    // Remains -1 when the version is below 5343, where no type code is in the stream. One of the
    // tests below uses this to tell "not written" from a written 0.
    std::int32_t type = -1;
};

// Writes a graphics body and takes it apart field by field instead of reading it with the graphics
// reader, so an error made alike by writer and reader cannot cancel out. The checks are EXPECT
// rather than ASSERT because gtest's ASSERT macros need a function returning void.
LegacyPair WrittenLegacyPair(std::uint32_t type, std::uint32_t subType, std::uint32_t version) {
    RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics);
    graphics->SetMarkupType(type, subType);
    Writer writer(version);
    Reader reader(writer.Bits([&](RkSerialization& s) { graphics->SerializeGraphicsData(s); }), version);
    // A plain markup reads the base part and leaves the stream right at the graphics flag, where
    // the raw reads below take over.
    RkgCountedPtr<RkMarkup> base(new RkMarkup);
    // Starts at 1 so that the 0 expected below has to come from the stream.
    std::uint32_t present = 1;
    LegacyPair pair;
    EXPECT_EQ(base->Deserialize(reader.stream), 1u);
    EXPECT_EQ(reader.stream.ReadBoolean(present), 1u);
    EXPECT_EQ(present, 0u);
    // The order in the stream is dimension flag, sub-type, type; the type comes last because it
    // was added at 5343, and older streams end before it.
    EXPECT_EQ(reader.stream.ReadBool(pair.dimension), 1u);
    EXPECT_EQ(reader.stream.ReadInteger(pair.subType), 1u);
    if (version >= 5343) {
        EXPECT_EQ(reader.stream.ReadInteger(pair.type), 1u);
    }
    EXPECT_TRUE(reader.AtSentinel());
    return pair;
}

std::pair<std::uint32_t, std::uint32_t> ReadBackPair(std::uint32_t type, std::uint32_t subType,
                                                     std::uint32_t version) {
    RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics);
    graphics->SetMarkupType(type, subType);
    const auto read = NativeRoundTrip(*graphics, version);
    // 0xFFFF is used in none of the expected pairs. If the round trip does not give a graphics
    // markup, the function returns this value twice and the caller's comparison fails, instead of
    // a null pointer being followed.
    std::uint32_t t = 0xFFFF;
    std::uint32_t s = 0xFFFF;
    if (As<RkMarkupGraphics>(read) != nullptr) {
        read->GetMarkupType(t, s);
    }
    return {t, s};
}

TEST(GraphicsPair, FromTheCurrentLayoutThePairTravelsAsItIs) {
    for (const auto& [type, subType] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {2, 11}, {9, 1}, {16, 0}, {2, 20}, {7, 2}}) {
        // From 6300 even pairs that the legacy layout cannot express survive: (9,1) comes back as
        // (9,1) here, while at 6200 it is read as (0,0).
        EXPECT_EQ(ReadBackPair(type, subType, 6300), std::make_pair(type, subType)) << type << ' ' << subType;
    }
}

TEST(GraphicsPair, BelowTheCurrentLayoutTheLegacyPairIsWritten) {
    // (type, sub-type) -> (dimension flag, S, T).
    struct Row {
        std::uint32_t type, subType;
        std::uint8_t dimension;
        std::int32_t s, t;
    };
    // For example (2,11) goes out as dimension flag 1, S 9, T 2, and (7,1) as flag 0, S 0, T 6,
    // its sub-type being dropped. For type 15 the sub-type decides: 4 gives T 11, but 1 has no
    // code and gives T 0. An unknown dimension sub-type such as 20 falls back to S 0.
    const Row rows[] = {
        {2, 11, 1, 9, 2}, {1, 0, 0, 0, 1},  {5, 0, 0, 0, 3},  {7, 1, 0, 0, 6},  {8, 0, 0, 0, 8},
        {10, 0, 0, 0, 5}, {11, 0, 0, 0, 4}, {12, 0, 0, 0, 9}, {13, 2, 0, 0, 7}, {15, 4, 0, 0, 11},
        {15, 1, 0, 0, 0}, {9, 1, 0, 0, 0},  {3, 0, 0, 0, 0},  {0, 0, 0, 0, 0},  {2, 20, 1, 0, 2},
    };
    for (const Row& row : rows) {
        const LegacyPair pair = WrittenLegacyPair(row.type, row.subType, 6200);
        EXPECT_EQ(pair.dimension, row.dimension) << row.type << ' ' << row.subType;
        EXPECT_EQ(pair.subType, row.s) << row.type << ' ' << row.subType;
        EXPECT_EQ(pair.type, row.t) << row.type << ' ' << row.subType;
    }
    // Every dimension sub-type by the table of legacy codes.
    const std::int32_t legacyOfSubType[20] = {0, 0, 1, 18, 14, 15, 16, 5, 6, 7, 8, 9, 10, 11, 12, 13, 2, 3, 17, 4};
    // Starts at 1 because sub-types 0 and 1 share the code 0, and 0 is read back as 1, so sub-type
    // 0 could not pass the round trip below. Sub-type 3, for instance, is written as 18 and read
    // back as 3. Version 6299 is the last one with the legacy layout.
    for (std::uint32_t subType = 1; subType < 20; ++subType) {
        EXPECT_EQ(WrittenLegacyPair(2, subType, 6299).subType, legacyOfSubType[subType]) << subType;
        EXPECT_EQ(ReadBackPair(2, subType, 6299), std::make_pair(2u, subType)) << subType;
    }
    // Pairs without a legacy code come back as none; those with one, as
    // their type with its sub-type.
    EXPECT_EQ(ReadBackPair(9, 1, 6200), std::make_pair(0u, 0u));
    EXPECT_EQ(ReadBackPair(15, 4, 6200), std::make_pair(15u, 4u));
    // Outside dimensions the legacy layout keeps the type alone: (13,2) is written as T 7 with S
    // 0, and T 7 is read as (13,0).
    EXPECT_EQ(ReadBackPair(13, 2, 6200), std::make_pair(13u, 0u));
}

TEST(GraphicsPair, TheLegacyTypeCodeIsReadByItsTable) {
    // (T, S) -> (type, sub-type), for streams written by others too.
    struct Row {
        std::int32_t t, s;
        std::uint32_t type, subType;
    };
    // The reader accepts more than the writer produces. T 10 is read as (9,1), though (9,1) itself
    // is written as T 0. T values without a code, here 12 and -3, give (0,0), and dimension codes
    // outside the table, here 19 and -1, give sub-type 0. None of these makes the read fail.
    const Row rows[] = {
        {1, 0, 1, 0},   {3, 0, 5, 0},   {4, 0, 11, 0},  {5, 0, 10, 0},  {6, 0, 7, 0},   {7, 0, 13, 0},
        {8, 0, 8, 0},   {9, 0, 12, 0},  {10, 0, 9, 1},  {11, 0, 15, 4}, {12, 0, 0, 0},  {-3, 0, 0, 0},
        {2, 0, 2, 1},   {2, 1, 2, 2},   {2, 2, 2, 16},  {2, 3, 2, 17},  {2, 4, 2, 19},  {2, 5, 2, 7},
        {2, 13, 2, 15}, {2, 14, 2, 4},  {2, 15, 2, 5},  {2, 16, 2, 6},  {2, 17, 2, 18}, {2, 18, 2, 3},
        {2, 19, 2, 0},  {2, -1, 2, 0},
    };
    RkgCountedPtr<RkMarkupGraphics> blank(new RkMarkupGraphics);
    for (const Row& row : rows) {
        Writer writer(6200);
        Reader reader(writer.Bits([&](RkSerialization& s) {
                          blank->SerializeMarkupData(s);
                          s.WriteBoolean(0);
                          // The dimension flag is set to agree with the type code, as the writer
                          // does it. Sub-type and type follow in that order, the reverse of the
                          // order in the Row fields' names t, s.
                          s.WriteBool(row.t == 2 ? 1 : 0);
                          s.WriteInteger(row.s);
                          s.WriteInteger(row.t);
                      }),
                      6200);
        RkgCountedPtr<RkMarkupGraphics> back(new RkMarkupGraphics);
        ASSERT_EQ(back->Deserialize(reader.stream), 1u);
        EXPECT_TRUE(reader.AtSentinel());
        std::uint32_t type = 0;
        std::uint32_t subType = 0;
        back->GetMarkupType(type, subType);
        EXPECT_EQ(type, row.type) << row.t << ' ' << row.s;
        EXPECT_EQ(subType, row.subType) << row.t << ' ' << row.s;
    }
}

TEST(GraphicsPair, BeforeTheLegacyTypeCodeOnlyDimensionsSurvive) {
    EXPECT_EQ(WrittenLegacyPair(2, 11, 5342).type, -1);  // no T written
    // Without a type code the dimension flag is all that identifies the type, so dimensions keep
    // their pair, including the translated sub-type. For other types, such as (1,0) and (15,4),
    // the flag is 0 and the reader can say no more than (0,0).
    EXPECT_EQ(ReadBackPair(2, 11, 5342), std::make_pair(2u, 11u));
    EXPECT_EQ(ReadBackPair(2, 3, 5342), std::make_pair(2u, 3u));
    EXPECT_EQ(ReadBackPair(1, 0, 5342), std::make_pair(0u, 0u));
    EXPECT_EQ(ReadBackPair(15, 4, 5342), std::make_pair(0u, 0u));
    // One version later the type code is present and the same pair survives.
    EXPECT_EQ(ReadBackPair(15, 4, 5343), std::make_pair(15u, 4u));
}

TEST(Graphics, TheGraphicsEntityTravelsBehindItsFlag) {
    RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics);
    graphics->SetMarkupType(2, 11);
    graphics->SetGraphics(new RkPoint(Point3(1, 2, 3)));
    // One version on each side of 6300, where the layout of the type pair changes. The pair (2,11)
    // is expressible in both, so the same expectations hold: flag 1, S 9, T 2 at 6200 and the
    // plain pair at 8227.
    for (const std::uint32_t v : {6200u, 8227u}) {
        const auto read = NativeRoundTrip(*graphics, v);
        const auto* back = As<RkMarkupGraphics>(read);
        ASSERT_NE(back, nullptr) << v;
        const auto* point = dynamic_cast<const RkPoint*>(back->GetGraphics());
        ASSERT_NE(point, nullptr) << v;
        EXPECT_TRUE(SamePoint(*point->GetPoint(), Point3(1, 2, 3))) << v;
        std::uint32_t type = 0;
        std::uint32_t subType = 0;
        back->GetMarkupType(type, subType);
        EXPECT_EQ(type, 2u) << v;
        EXPECT_EQ(subType, 11u) << v;
    }
}

TEST(GraphicsWithTexts, TextsKeepTheirPointsAndFromTheFontVersionTheirFonts) {
    for (const std::uint32_t v : {4348u, 4349u, 6300u, 8227u}) {
        RkgCountedPtr<RkMarkupGraphicsWithTexts> markup(new RkMarkupGraphicsWithTexts);
        markup->SetMarkupType(1, 0);
        const RkStringWithFont first = WithFont(u"A", u"Arial");
        const RkStringWithFont second = WithFont(u"B", nullptr);
        const Point2 at1(1.0, 2.0);
        const Point2 at2(-3.0, 0.5);
        // AddText takes its text and point by address, so both are named locals here instead of
        // temporaries.
        markup->AddText(&first, &at1);
        markup->AddText(&second, &at2);
        const auto read = NativeRoundTrip(*markup, v);
        const auto* back = As<RkMarkupGraphicsWithTexts>(read);
        ASSERT_NE(back, nullptr) << v;
        // Texts and positions are parallel lists matched by index. Both sizes are asserted first
        // because the lines below index into the raw data without a bounds check.
        ASSERT_EQ(back->Texts().size, 2u) << v;
        ASSERT_EQ(back->TextPositions().size, 2u) << v;
        EXPECT_EQ(Text(back->Texts().data[0]), u"A") << v;
        // The font of these texts travels from 4349, much earlier than that of the rich-text
        // note's extra texts, which keep theirs from 6262. The two conditions are independent and
        // must not be merged.
        EXPECT_EQ(Text(back->Texts().data[0].GetFont()), v >= 4349 ? u"Arial" : u"") << v;
        EXPECT_EQ(Text(back->Texts().data[1]), u"B") << v;
        EXPECT_EQ(back->TextPositions().data[0].x, 1.0) << v;
        EXPECT_EQ(back->TextPositions().data[1].x, -3.0) << v;
        EXPECT_EQ(back->TextPositions().data[1].y, 0.5) << v;
        std::uint32_t type = 0;
        std::uint32_t subType = 0;
        back->GetMarkupType(type, subType);
        // Below 5343 only a dimension keeps its pair.
        EXPECT_EQ(type, v >= 5343 ? 1u : 0u) << v;
    }
}

TEST(GraphicsWithTexts, ARegisteredFontNameTravelsAsItsIndex) {
    RkgCountedPtr<RkMarkupGraphicsWithTexts> markup(new RkMarkupGraphicsWithTexts);
    const RkStringWithFont text = WithFont(u"A", u"Arial");
    const Point2 at(1.0, 2.0);
    markup->AddText(&text, &at);
    Writer writer(8227);
    markup->PrepareSerialize(writer.context);
    ASSERT_EQ(writer.context.MarkupGlobals().FontNames().size, 1u);
    Reader reader(writer.Bits([&](RkSerialization& s) { markup->Serialize(s); }), 8227);
    // Stands in for reading the globals: the name gets index 0 in the read table, the same index
    // the prepare pass gave it in the writer's table. The record itself carries just the index.
    reader.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    RkgCountedPtr<RkMarkup> back;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(As<RkMarkupGraphicsWithTexts>(back), nullptr);
    EXPECT_EQ(Text(As<RkMarkupGraphicsWithTexts>(back)->Texts().data[0].GetFont()), u"Arial");
    // Without the name in the read table the index names no font.
    Reader bare(writer.Bits([&](RkSerialization& s) { markup->Serialize(s); }), 8227);
    ASSERT_EQ(CreateMarkupFromTypeId(bare.stream, back), 1u);
    // A font index without an entry is tolerated: the read succeeds and the text has no font. That
    // differs from text properties and leader symbols, where an index without an entry fails the
    // read.
    EXPECT_TRUE(As<RkMarkupGraphicsWithTexts>(back)->Texts().data[0].GetFont().IsEmpty());
}

TEST(RichTextGraphics, TheRichTextBodyThenTheGraphicsEntity) {
    RkgCountedPtr<RkMarkupRichTextGraphics> markup(new RkMarkupRichTextGraphics);
    FillRichText(*markup);
    markup->SetGraphics(new RkPoint(Point3(7, 8, 9)));
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { markup->SerializeRichTextGraphicsData(s); });
    Writer byHand(8227);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        markup->SerializeRichTextData(s);
        // The presence flag and the entity's record come after the complete rich-text body, so
        // this class can reuse the rich-text reader unchanged for the first part.
        s.WriteBoolean(1);
        markup->GetGraphics()->Serialize(s);
    }));
    const auto read = NativeRoundTrip(*markup, 8227);
    const auto* back = As<RkMarkupRichTextGraphics>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(std::string(back->rtfData), "{\\rtf1 ab}");
    EXPECT_EQ(back->wrappingWidth, 40.0);
    ASSERT_NE(dynamic_cast<const RkPoint*>(back->GetGraphics()), nullptr);
}

TEST(Symbol, ItsBodyIsTheMarkupBaseBody) {
    RkgCountedPtr<RkMarkupSymbol> symbol(new RkMarkupSymbol);
    symbol->flagWord = 0x0403;
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { symbol->SerializeSymbolData(s); });
    Writer base(8227);
    // Both sides are written from the same symbol, so a field added to the symbol's own body would
    // show up here as a difference.
    EXPECT_EQ(written, base.Bits([&](RkSerialization& s) { symbol->SerializeMarkupData(s); }));
    const auto read = NativeRoundTrip(*symbol, 8227);
    // Since the body is the same as a plain markup's, the cast is what checks that the class
    // itself survived the round trip.
    ASSERT_NE(As<RkMarkupSymbol>(read), nullptr);
}

TEST(Arrow, BelowTheSecondSymbolVersionOnlyTheFirstSymbolTravels) {
    for (const std::uint32_t v : {6001u, 6002u, 8227u}) {
        RkgCountedPtr<RkMarkupArrow> arrow(new RkMarkupArrow);
        // The two symbols differ in their values, so a reader that swapped them or used the first
        // for both would fail the comparisons.
        arrow->SetFirstSymbol(new RkLeaderSymbol(3, 2.5, 45.0));
        arrow->SetSecondSymbol(new RkLeaderSymbol(5, 1.0, 15.0));
        arrow->SetFirstFlag(1);
        arrow->SetSecondFlag(1);
        const auto read = NativeRoundTrip(*arrow, v);
        const auto* back = As<RkMarkupArrow>(read);
        ASSERT_NE(back, nullptr) << v;
        ASSERT_NE(back->GetFirstSymbol().GetPointer(), nullptr) << v;
        EXPECT_EQ(*back->GetFirstSymbol(), RkLeaderSymbol(3, 2.5, 45.0)) << v;
        if (v < 6002) {
            EXPECT_EQ(back->GetSecondSymbol().GetPointer(), nullptr) << v;
        } else {
            ASSERT_NE(back->GetSecondSymbol().GetPointer(), nullptr) << v;
            EXPECT_EQ(*back->GetSecondSymbol(), RkLeaderSymbol(5, 1.0, 15.0)) << v;
        }
        // The two flags arrive together with the second symbol: 6001 writes neither, and the new
        // object's 0 remains although the writer had 1.
        EXPECT_EQ(back->GetFirstFlag(), v >= 6002 ? 1 : 0) << v;
        EXPECT_EQ(back->GetSecondFlag(), v >= 6002 ? 1 : 0) << v;
    }
}

TEST(Arrow, SymbolsAreSharedPartsOfTheLeaderSymbolTable) {
    const RkgCountedPtr<RkLeaderSymbol> symbol(new RkLeaderSymbol(3, 2.5, 45.0));
    RkgCountedPtr<RkMarkupArrow> arrow(new RkMarkupArrow);
    arrow->SetFirstSymbol(symbol.GetPointer());
    arrow->SetSecondSymbol(symbol.GetPointer());

    // Registered (both symbols, whatever the version): by index.
    Writer registered(6001);
    arrow->PrepareSerialize(registered.context);
    // Both slots hold the same symbol, so the table gains one entry, at index 0.
    EXPECT_EQ(registered.context.MarkupGlobals().LeaderSymbolTable.Count(), 1u);
    RkgCountedPtr<RkMarkupArrow> twoSymbols(new RkMarkupArrow);
    // Two further symbols bring the count to 3 even though a 6001 record writes just the first of
    // them; registering does not look at the version. They are prepared after the first arrow so
    // that its symbol keeps index 0, which the bits below expect.
    twoSymbols->SetFirstSymbol(new RkLeaderSymbol(1, 1.0, 1.0));
    twoSymbols->SetSecondSymbol(new RkLeaderSymbol(2, 1.0, 1.0));
    twoSymbols->PrepareSerialize(registered.context);
    EXPECT_EQ(registered.context.MarkupGlobals().LeaderSymbolTable.Count(), 3u);
    const auto indexed = registered.Bits([&](RkSerialization& s) { arrow->SerializeArrowData(s); });
    Writer byHand(6001);
    EXPECT_EQ(indexed, byHand.Bits([&](RkSerialization& s) {
        arrow->SerializeMarkupData(s);
        // Present, index flag, index 0. The record ends here because 6001 has no second symbol and
        // no flags.
        s.WriteBoolean(1);
        s.WriteBoolean(1);
        s.WriteInteger(0);
    }));

    // Not registered: -1 and the symbol inline; both come back as the read
    // table's equal symbol.
    Writer unregistered(8227);
    const auto inlined = unregistered.Bits([&](RkSerialization& s) { arrow->SerializeArrowData(s); });
    Writer inlineByHand(8227);
    EXPECT_EQ(inlined, inlineByHand.Bits([&](RkSerialization& s) {
        arrow->SerializeMarkupData(s);
        // Both slots repeat the whole symbol: present, index flag, -1 for "not in the table", then
        // the three values. The writer does not notice that the slots share one object. The two
        // flags follow after both symbols.
        for (int i = 0; i < 2; ++i) {
            s.WriteBoolean(1);
            s.WriteBoolean(1);
            s.WriteInteger(-1);
            s.WriteUnsignedInteger(3);
            s.WriteDouble(2.5);
            s.WriteDouble(45.0);
        }
        s.WriteBool(0);
        s.WriteBool(0);
    }));
    const RkgCountedPtr<RkLeaderSymbol> equal(new RkLeaderSymbol(3, 2.5, 45.0));
    Reader reader(inlined, 8227);
    reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(equal);
    RkgCountedPtr<RkMarkupArrow> back(new RkMarkupArrow);
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(back->GetFirstSymbol().GetPointer(), equal.GetPointer());
    EXPECT_EQ(back->GetSecondSymbol().GetPointer(), equal.GetPointer());

    // Read without an equal entry, the two stay apart but equal.
    Reader alone(inlined, 8227);
    RkgCountedPtr<RkMarkupArrow> apart(new RkMarkupArrow);
    ASSERT_EQ(apart->Deserialize(alone.stream), 1u);
    // Sharing exists through the table alone. The writer had a single symbol in both slots, but
    // two inline copies read with an empty table become two objects.
    EXPECT_NE(apart->GetFirstSymbol().GetPointer(), apart->GetSecondSymbol().GetPointer());
    EXPECT_EQ(*apart->GetFirstSymbol(), *apart->GetSecondSymbol());
}

// The shared parts an older stream carries no table of travel inline: the
// globals go as the version writes them, the record reads with what they gave.
TEST(OlderStreams, SymbolsAndFontNamesWithoutTheirTableTravelInline) {
    struct Row {
        const char* what;
        std::uint32_t version;
    };
    // The version pairs lie around the points where a table enters the stream: 4190/4191 for
    // symbols and 4342/4343 for font names. The expectations are the same in all rows, because the
    // choice between inline and index must not change what is read.
    const Row rows[] = {{"arrow symbols, no symbol table", 4190}, {"arrow symbols, the table", 4191},
                        {"font names, no name table", 4342},      {"font names, the table", 4343},
                        {"font names, the early table", 6208}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.what << " at " << row.version);
        RkgCountedPtr<RkMarkupArrow> arrow(new RkMarkupArrow);
        arrow->SetFirstSymbol(new RkLeaderSymbol(3, 2.5, 45.0));
        const RkStringWithFont text = palvex::test::TextWithFont(u"note", u"Courier");
        Writer writer(row.version);
        // Both parts are registered at every version, even those whose globals have no place for
        // them. The write must therefore look at the version too and not trust the table alone, or
        // it would store an index the reader cannot resolve.
        arrow->PrepareSerialize(writer.context);
        text.PrepareSerialize(writer.context);
        const auto globals = writer.Bits([&](RkSerialization& s) { writer.context.MarkupGlobals().WriteLegacy(s); });
        const auto bits = writer.Bits([&](RkSerialization& s) {
            arrow->SerializeArrowData(s);
            text.Serialize(s);
        });
        Reader reader(bits, row.version);
        Reader tables(globals, row.version);
        // The globals are in a stream of their own, but they are read into the record reader's
        // context. Without this call the tables would be filled in a different context, and the
        // indices in the record would find nothing.
        tables.stream.SetReadContext(&reader.context);
        // Has to come before the record is read, since indices are looked up while the record is
        // being read.
        ASSERT_EQ(reader.context.MarkupGlobals().ReadLegacy(tables.stream), 1u);
        RkgCountedPtr<RkMarkupArrow> back(new RkMarkupArrow);
        ASSERT_EQ(back->Deserialize(reader.stream), 1u);
        RkStringWithFont textBack;
        ASSERT_EQ(textBack.Deserialize(reader.stream), 1u);
        EXPECT_TRUE(reader.AtSentinel());
        ASSERT_NE(back->GetFirstSymbol().GetPointer(), nullptr);
        EXPECT_EQ(*back->GetFirstSymbol(), RkLeaderSymbol(3, 2.5, 45.0));
        EXPECT_EQ(palvex::test::Utf16(textBack.GetFont()), u"Courier");
    }
}

TEST(Arrow, AnUnindexedSymbolIsNoneAndAnIndexWithoutSymbolFails) {
    RkgCountedPtr<RkMarkupArrow> blank(new RkMarkupArrow);
    // Present, but its index flag false: no symbol, and the read goes on.
    Writer writer(8227);
    Reader none(writer.Bits([&](RkSerialization& s) {
                    blank->SerializeMarkupData(s);
                    // First symbol present, its index flag false, second symbol absent, then the
                    // flags 1 and 0. The first flag reading back as 1 shows that nothing more was
                    // consumed for the first symbol, neither an index nor values.
                    s.WriteBoolean(1);
                    s.WriteBoolean(0);
                    s.WriteBoolean(0);
                    s.WriteBool(1);
                    s.WriteBool(0);
                }),
                8227);
    RkgCountedPtr<RkMarkupArrow> back(new RkMarkupArrow);
    ASSERT_EQ(back->Deserialize(none.stream), 1u);
    EXPECT_TRUE(none.AtSentinel());
    EXPECT_EQ(back->GetFirstSymbol().GetPointer(), nullptr);
    EXPECT_EQ(back->GetFirstFlag(), 1);

    // The read table has one entry, so 0 is its one valid index. 1 lies just past the end, and -2
    // checks that -1 alone stands for an inline symbol and other negative numbers are refused.
    for (const std::int32_t index : {1, -2}) {
        Writer bad(8227);
        Reader reader(bad.Bits([&](RkSerialization& s) {
                          blank->SerializeMarkupData(s);
                          s.WriteBoolean(1);
                          s.WriteBoolean(1);
                          s.WriteInteger(index);
                      }),
                      8227);
        reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(
            RkgCountedPtr<RkLeaderSymbol>(new RkLeaderSymbol(1, 1.0, 1.0)));
        RkgCountedPtr<RkMarkupArrow> failed(new RkMarkupArrow);
        EXPECT_EQ(failed->Deserialize(reader.stream), 0u) << index;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << index;
    }
}

TEST(Table, TheTextKeepsItsRtfFontName) {
    RkgCountedPtr<RkMarkupTable> table(new RkMarkupTable);
    table->text = WithFont(u"{\\rtf1 table}", u"QRV_RTF_CODE");
    for (const std::uint32_t v : {4000u, 8227u}) {
        const auto read = NativeRoundTrip(*table, v);
        const auto* back = As<RkMarkupTable>(read);
        ASSERT_NE(back, nullptr) << v;
        EXPECT_EQ(Text(back->text), u"{\\rtf1 table}") << v;
        EXPECT_TRUE(back->text.IsRtf()) << v;
    }
    Writer writer(8227);
    table->PrepareSerialize(writer.context);
    // The prepare pass treats the font name of a table's text like any other name; 0 is its index
    // as the first entry.
    EXPECT_EQ(writer.context.MarkupGlobals().FindFontName(RkString(u"QRV_RTF_CODE")), 0);
}

// Damage.

// One markup of each class with every optional part set.
std::vector<RkgCountedPtr<RkMarkup>> FullMarkups() {
    // The objects are filled through typed pointers and then stored under their base class. The
    // entry in the vector shares the object with the local pointer and keeps it alive after the
    // function returns.
    std::vector<RkgCountedPtr<RkMarkup>> out;
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    FillNote(*note);
    out.emplace_back(note.GetPointer());
    RkgCountedPtr<RkMarkupCoordinate> coordinate(new RkMarkupCoordinate);
    FillNote(*coordinate);
    coordinate->SetCoordinates(1, 2, 3);
    out.emplace_back(coordinate.GetPointer());
    RkgCountedPtr<RkMarkupRichText> rich(new RkMarkupRichText);
    FillRichText(*rich);
    out.emplace_back(rich.GetPointer());
    RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa);
    FillRichText(*noa);
    noa->graphics = new RkPoint(Point3(1, 1, 1));
    noa->firstExtraText = WithFont(u"x", u"Arial");
    out.emplace_back(noa.GetPointer());
    RkgCountedPtr<RkMarkupGraphicsWithTexts> withTexts(new RkMarkupGraphicsWithTexts);
    const RkStringWithFont text = WithFont(u"A", u"Arial");
    const Point2 at(1.0, 2.0);
    withTexts->AddText(&text, &at);
    withTexts->SetGraphics(new RkPoint(Point3(2, 2, 2)));
    withTexts->SetMarkupType(2, 11);
    out.emplace_back(withTexts.GetPointer());
    RkgCountedPtr<RkMarkupRichTextGraphics> richGraphics(new RkMarkupRichTextGraphics);
    FillRichText(*richGraphics);
    out.emplace_back(richGraphics.GetPointer());
    RkgCountedPtr<RkMarkupArrow> arrow(new RkMarkupArrow);
    arrow->SetFirstSymbol(new RkLeaderSymbol(3, 2.5, 45.0));
    arrow->SetSecondSymbol(new RkLeaderSymbol(4, 2.5, 45.0));
    out.emplace_back(arrow.GetPointer());
    RkgCountedPtr<RkMarkupTable> table(new RkMarkupTable);
    table->text = WithFont(u"{\\rtf1 t}", u"QRV_RTF_CODE");
    out.emplace_back(table.GetPointer());
    return out;
}

TEST(MarkupFamilyDamage, ARecordCutAnywhereFailsWithAStatus) {
    // The three versions cover different layouts: 4100 precedes the legacy type code, 6200 has the
    // legacy pair with it, and 8227 has the current layout.
    for (const std::uint32_t v : {4100u, 6200u, 8227u}) {
        for (const auto& markup : FullMarkups()) {
            // There is no prepare pass, so text properties and symbols are written inline. With
            // indices the reader's empty tables would make the read fail even on an uncut record,
            // and the test would say nothing about the cut.
            RkSerializationWriteContext context(v);
            const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) { markup->Serialize(s); });
            // Every 7th bit short of the whole record.
            std::uint32_t failures = 0;
            // Stops at least one byte before the end, as the last byte may be partly padding. A
            // record of 20 bytes has 160 bits, so the last cut is at 147. A step of 7 reaches all
            // eight bit positions within a byte.
            for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 7) {
                std::vector<std::uint8_t> part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut / 8));
                if (cut % 8 != 0) {
                    // Keeps the leading bits of the byte in which the cut falls and clears the
                    // rest. For a cut at bit 21, two whole bytes are copied, and 0xFF00 >> 5 is
                    // 0x7F8, whose low byte 0xF8 keeps the top five bits.
                    part.push_back(static_cast<std::uint8_t>(bits[cut / 8] & (0xFF00u >> (cut % 8))));
                }
                Reader reader(part, v);
                RkgCountedPtr<RkMarkup> back;
                const std::uint32_t result = CreateMarkupFromTypeId(reader.stream, back);
                // Zero bits left at the end may read as a complete record;
                // whatever the answer, the status agrees with it.
                EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << markup->GetType() << ' ' << v << ' ' << cut;
                failures += result == 0 ? 1 : 0;
            }
            // The check above would also hold if every cut were read successfully, so at least one
            // cut must actually fail.
            EXPECT_GT(failures, 0u) << markup->GetType() << ' ' << v;
        }
    }
}

TEST(MarkupFamilyDamage, HugeCountsFailBeforeAnythingIsAllocated) {
    // Lines, alternative texts and graphics texts: 2^30 in a short stream.
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    RkgCountedPtr<RkMarkupGraphicsWithTexts> withTexts(new RkMarkupGraphicsWithTexts);
    // Puts some data behind the huge count, so the stream does not simply end there and a reader
    // that trusted the count would start on its elements.
    const auto tail = [](RkSerialization& s) {
        for (int i = 0; i < 16; ++i) {
            s.WriteUnsignedInteger(0xFFFFFFFF);
        }
    };
    // Paired by position with the writes below. The first two are the same reader, because lines
    // and alternative texts are both counts inside a text note.
    const std::vector<std::function<std::uint32_t(Reader&)>> reads = {
        [&](Reader& r) { return RkgCountedPtr<RkMarkupText>(new RkMarkupText)->Deserialize(r.stream); },
        [&](Reader& r) { return RkgCountedPtr<RkMarkupText>(new RkMarkupText)->Deserialize(r.stream); },
        [&](Reader& r) {
            return RkgCountedPtr<RkMarkupGraphicsWithTexts>(new RkMarkupGraphicsWithTexts)->Deserialize(r.stream);
        },
    };
    const std::vector<std::function<void(RkSerialization&)>> writes = {
        [&](RkSerialization& s) {
            note->SerializeMarkupData(s);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(1u << 30);
            tail(s);
        },
        [&](RkSerialization& s) {
            note->SerializeMarkupData(s);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteBoolean(0);
            s.WriteBoolean(0);
            // Reaching this count takes a valid start: frame type, no lines, no position, no
            // properties. It checks a different count from the first case, which already fails at
            // the lines.
            s.WriteUnsignedInteger(1u << 30);
            tail(s);
        },
        [&](RkSerialization& s) {
            // The graphics body is written in full, so the next value is the number of texts.
            withTexts->SerializeGraphicsData(s);
            s.WriteUnsignedInteger(1u << 30);
            tail(s);
        },
    };
    for (std::size_t i = 0; i < writes.size(); ++i) {
        Writer writer(8227);
        const auto bits = writer.Bits(writes[i]);
        // Confirms that the stream is short: at even one bit per element, 2^30 elements would need
        // 128 MiB, against at most 160 bytes here.
        EXPECT_LE(bits.size(), 160u) << i;
        Reader reader(bits, 8227);
        // Begins after the bits are written, so the writer's own buffers do not count towards the
        // limit.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(reads[i](reader), 0u) << i;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << i;
        EXPECT_LE(watch.Largest(), 65536u) << i;
    }
}

}  // namespace

// The own-format bodies of the spot and line weldings: what each version
// carries, the exact field order, the line styles behind their flags, the
// shared text properties and font names, the semantic block of the PRC
// markup entity and of a whole PRC file, and how cut records fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "model/RkAnnotationEntity.h"
#include "session/RkStepSession.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::PreparedRoundTrip;
using palvex::test::RecordReader;
using palvex::test::RecordWriter;
using palvex::test::TextsAndFonts;
using palvex::test::TextsWithFont;
using palvex::test::TextWithFont;
using palvex::test::Utf16;
using Pairs = std::vector<std::pair<std::u16string, std::u16string>>;

// Line styles belong to the session, and SessionLineStyle requires one. Tests that create such
// styles therefore use this fixture; the others can do with a plain TEST.
class WeldingMarkupsTest : public palvex::test::SessionTest {};

// A session line style of its own colour.
std::uint16_t SessionLineStyle(float red) {
    // Only the first component varies, so calls with different values ask for different styles,
    // while a repeated value can find the style already there.
    const float rgb[3] = {red, 0.5f, 0.25f};
    return palvex::detail::RequireSession().FindOrAddLineStyle(rgb, 1.0f, nullptr);
}

// Gives the fields values that differ from a new welding and mostly from one another, so a field
// that is lost or lands in its neighbour shows. The first entry of the text array has a font and
// the second has none, which covers both forms in one record. The version test repeats these
// values literally.
void FillSpot(RkMarkupSpotWelding& spot) {
    spot.unsignedValue = 7;
    spot.spotKind = 2;
    spot.stackCount = 3;
    spot.spotFlag = 1;
    spot.value = 2.5;
    spot.firstText = RkString(u"one");
    spot.secondText = RkString(u"two");
    spot.thirdText = RkString(u"three");
    spot.texts = TextsWithFont({TextWithFont(u"a", u"Arial"), TextWithFont(u"b")});
    spot.firstPoint = Point3(1, 2, 3);
    spot.secondPoint = Point3(4, 5, 6);
    spot.thirdPoint = Point3(-1, -2, -3);
    spot.textProperties = palvex::test::TextProperties(0.5, 3);
}

// Derives the three numbers from kind, so that the two sides differ in all of them: kind 4 gives
// contour 5 and finish 6, kind 12 gives 13 and 14. The third value text stays without a font,
// which puts texts with and without one next to each other on each side.
void FillSide(RkWeldSide& side, std::uint32_t kind, const char16_t* font) {
    side.weldKind = kind;
    side.contour = kind + 1;
    side.firstValueText = TextWithFont(u"v1", font);
    side.secondValueText = TextWithFont(u"v2", font);
    side.thirdValueText = TextWithFont(u"v3", nullptr);
    side.finish = kind + 2;
    for (int i = 0; i < 4; ++i) {
        // Index 0 is the only f0 and index 1 the only entry with a font. The version test looks at
        // 0, 1 and 3 and can so tell a shifted array from a correct one.
        side.furtherTexts[i] = TextWithFont(i == 0 ? u"f0" : u"fx", i == 1 ? font : nullptr);
    }
}

// Leaves the four line style holders empty, since they need styles from the session; tests that
// want them set them afterwards. The sides get different kinds and fonts, so that swapped sides
// are noticed.
void FillLine(RkMarkupLineWelding& line) {
    line.unsignedValue = 9;
    line.optionWord = 0x1F900;  // bits 8, 11, 12 and 13 to 16
    FillSide(line.sides[0], 4, u"Arial");
    FillSide(line.sides[1], 12, u"Symbol");
    line.commonText = RkString(u"common");
    line.tailTexts = TextsWithFont({TextWithFont(u"tail", u"Arial")});
    line.furtherTexts = TextsWithFont({TextWithFont(u"x"), TextWithFont(u"y", u"Courier")});
    line.textProperties = palvex::test::TextProperties(0.25, 2);
}

// Spot welding.

class SpotWeldingVersions : public ::testing::TestWithParam<std::uint32_t> {};

// The fields of a spot welding are the same at each version tested here; what changes is the font
// names of the text array, which are empty below 4349.
TEST_P(SpotWeldingVersions, EveryFieldTravelsAndFontNamesFrom4349) {
    const std::uint32_t v = GetParam();
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    FillSpot(*spot);
    const auto read = NativeRoundTrip(*spot, v);
    const auto* back = As<RkMarkupSpotWelding>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->unsignedValue, 7u);
    EXPECT_EQ(back->spotKind, 2u);
    EXPECT_EQ(back->stackCount, 3u);
    EXPECT_EQ(back->spotFlag, 1);
    EXPECT_EQ(back->value, 2.5);
    EXPECT_EQ(Utf16(back->firstText), u"one");
    EXPECT_EQ(Utf16(back->secondText), u"two");
    EXPECT_EQ(Utf16(back->thirdText), u"three");
    EXPECT_EQ(TextsAndFonts(back->texts), (Pairs{{u"a", v >= 4349 ? u"Arial" : u""}, {u"b", u""}}));
    EXPECT_TRUE(palvex::test::SamePoint(back->firstPoint, Point3(1, 2, 3)));
    EXPECT_TRUE(palvex::test::SamePoint(back->secondPoint, Point3(4, 5, 6)));
    EXPECT_TRUE(palvex::test::SamePoint(back->thirdPoint, Point3(-1, -2, -3)));
    ASSERT_NE(back->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(back->textProperties->SlantAngle, 0.5);
    EXPECT_EQ(back->textProperties->Weight, 3);
}

// 4348 and 4349 stand on the two sides of the font gate. The others check that nothing else
// changes below or above it.
INSTANTIATE_TEST_SUITE_P(Versions, SpotWeldingVersions, ::testing::Values(4100u, 4348u, 4349u, 6300u, 8227u));

// Only the stack count and the second text are set, so the 1 must be the third integer and the
// word the middle one of three strings. One hand-written record serves both versions, because with
// no entries in the text array there is no font that could differ.
TEST(SpotWelding, TheLayoutIsFieldForFieldAndEmptyTextsStillTravelAsStrings) {
    for (const std::uint32_t v : {4348u, 8227u}) {
        RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
        spot->stackCount = 1;
        spot->secondText = RkString(u"only");
        RecordWriter writer(v);
        const auto written = writer.Bits([&](RkSerialization& s) { spot->SerializeSpotWeldingData(s); });
        RecordWriter byHand(v);
        EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
            spot->SerializeMarkupData(s);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(1);
            s.WriteBool(0);
            s.WriteDouble(0.0);
            s.WriteString(RkString());
            s.WriteString(RkString(u"only"));
            s.WriteString(RkString());
            s.WriteUnsignedInteger(0);  // no texts
            for (int i = 0; i < 3; ++i) {
                Point3(0, 0, 0).Serialize(s);
            }
            s.WriteBoolean(0);  // no text properties
        })) << v;

        // An empty text array reads back empty, the three texts as they were.
        const auto read = NativeRoundTrip(*spot, v);
        const auto* back = As<RkMarkupSpotWelding>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->texts.size, 0u);
        EXPECT_EQ(Utf16(back->firstText), u"");
        EXPECT_EQ(Utf16(back->secondText), u"only");
        EXPECT_EQ(back->textProperties.GetPointer(), nullptr);
    }
}

// Checks both ends of the tables: that the body holds indices instead of records, and that a
// reader given the same tables turns them back into one shared object.
TEST(SpotWelding, RegisteredPartsTravelByIndexAndAreSharedAfterReading) {
    // Two weldings share one properties object; the text's font name is
    // registered by the prepare pass.
    RkgCountedPtr<RkMarkupSpotWelding> first(new RkMarkupSpotWelding);
    FillSpot(*first);
    RkgCountedPtr<RkMarkupSpotWelding> second(new RkMarkupSpotWelding);
    // The same object and not an equal copy, so both weldings must end up with the same table
    // entry.
    second->textProperties = first->textProperties;
    second->texts = TextsWithFont({TextWithFont(u"c", u"Arial")});

    RecordWriter writer(8227);
    first->PrepareSerialize(writer.context);
    second->PrepareSerialize(writer.context);
    // Two weldings but one entry, because they hold the same properties object. The font count
    // below is also 1: Arial occurs in both weldings, and the text b has no font to add.
    EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    ASSERT_EQ(writer.context.MarkupGlobals().FontNames().size, 1u);
    // The second welding: its text's font as index 0, its properties as 0.
    RecordWriter byHand(8227);
    // The body is written against the name table of its context, so the hand-written side needs
    // Arial at index 0 as well.
    byHand.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    EXPECT_EQ(writer.Bits([&](RkSerialization& s) { second->SerializeSpotWeldingData(s); }),
              byHand.Bits([&](RkSerialization& s) {
                  second->SerializeMarkupData(s);
                  s.WriteUnsignedInteger(0);
                  s.WriteUnsignedInteger(0);
                  s.WriteUnsignedInteger(0);
                  s.WriteBool(0);
                  s.WriteDouble(0.0);
                  for (int i = 0; i < 3; ++i) {
                      s.WriteString(RkString());
                  }
                  s.WriteUnsignedInteger(1);
                  // A text whose font is registered: its characters, then a zero flag and the
                  // index of the name. The name itself is not in the body.
                  s.WriteString(RkString(u"c"));
                  s.WriteBoolean(0);
                  s.WriteInteger(0);
                  for (int i = 0; i < 3; ++i) {
                      Point3(0, 0, 0).Serialize(s);
                  }
                  // The properties are present and have index 0. No record follows, unlike after
                  // the -1 that marks inline properties.
                  s.WriteBoolean(1);
                  s.WriteInteger(0);
              }));

    // The body alone cannot be read back, since its indices mean nothing without the tables. They
    // are written as a section of their own from the context that both prepare passes filled.
    const auto tables = writer.Bits([&](RkSerialization& s) { writer.context.MarkupGlobals().WriteV6300(s); });
    const auto bits = writer.Bits([&](RkSerialization& s) {
        first->Serialize(s);
        second->Serialize(s);
    });
    RecordReader reader(bits, 8227);
    {
        std::vector<std::uint8_t> section = tables;
        RkDeserialization read(section.data(), static_cast<std::uint32_t>(section.size()), 1);
        // The tables are read into the context that the body reader uses. This has to happen
        // before the first welding is read, or its indices would point into empty tables.
        read.SetReadContext(&reader.context);
        ASSERT_EQ(reader.context.MarkupGlobals().ReadV6300(read), 1u);
    }
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(As<RkMarkupSpotWelding>(a), nullptr);
    ASSERT_NE(As<RkMarkupSpotWelding>(b), nullptr);
    // Checked first because two null pointers would also compare equal in the next line.
    EXPECT_NE(As<RkMarkupSpotWelding>(a)->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(As<RkMarkupSpotWelding>(a)->textProperties.GetPointer(),
              As<RkMarkupSpotWelding>(b)->textProperties.GetPointer());
    // The body of the second welding holds only the index 0, so the name Arial here comes from the
    // table.
    EXPECT_EQ(TextsAndFonts(As<RkMarkupSpotWelding>(b)->texts), (Pairs{{u"c", u"Arial"}}));
}

TEST(SpotWelding, TextsReadWithoutFontsKeepTheFontsOfTheEntriesTheyAreReadInto) {
    // Written at 4348 the texts carry no font: an entry already there keeps
    // its font name, an entry the read adds has none, and entries past the
    // count go.
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    // The written texts do have fonts. Their name appears in none of the expected results, which
    // shows that 4348 does not carry it.
    spot->texts = TextsWithFont({TextWithFont(u"new a", u"Dropped"), TextWithFont(u"new b", u"Dropped")});
    RecordWriter writer(4348);
    const auto bits = writer.Bits([&](RkSerialization& s) { spot->SerializeSpotWeldingData(s); });
    struct Case {
        const char* name;
        // The texts in the welding before the read. With one entry, old becomes new a and keeps
        // the font Kept, while new b is added with no font. With three, the entry with K3 goes,
        // because the record counts two.
        RkgArray<RkStringWithFont> before;
        Pairs after;
    };
    const Case cases[] = {
        {"none before", {}, {{u"new a", u""}, {u"new b", u""}}},
        {"one before", TextsWithFont({TextWithFont(u"old", u"Kept")}), {{u"new a", u"Kept"}, {u"new b", u""}}},
        {"three before",
         TextsWithFont({TextWithFont(u"x", u"K1"), TextWithFont(u"y", u"K2"), TextWithFont(u"z", u"K3")}),
         {{u"new a", u"K1"}, {u"new b", u"K2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordReader reader(bits, 4348);
        RkgCountedPtr<RkMarkupSpotWelding> back(new RkMarkupSpotWelding);
        back->texts = c.before;
        // Deserialize works on an existing welding, which is what makes the earlier entries
        // matter. CreateMarkupFromTypeId hands out the markup itself and gives no chance to fill
        // it first.
        ASSERT_EQ(back->Deserialize(reader.stream), 1u);
        EXPECT_TRUE(reader.AtSentinel());
        EXPECT_EQ(TextsAndFonts(back->texts), c.after);
    }
}

TEST(SpotWelding, InlinePropertiesEqualToATableEntryBecomeThatEntry) {
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    spot->textProperties = palvex::test::TextProperties(0.75, 4);
    const auto equal = palvex::test::TextProperties(0.75, 4);
    const auto other = palvex::test::TextProperties(0.1, 1);
    const auto read = NativeRoundTrip(*spot, 8227, {}, [&](RkDeserializationContext& context) {
        // The entry with other values goes in first. A reader that took the first entry instead of
        // comparing values would return the wrong object.
        context.MarkupGlobals().TextPropertiesTable.FindOrAdd(other);
        context.MarkupGlobals().TextPropertiesTable.FindOrAdd(equal);
    });
    ASSERT_NE(As<RkMarkupSpotWelding>(read), nullptr);
    EXPECT_EQ(As<RkMarkupSpotWelding>(read)->textProperties.GetPointer(), equal.GetPointer());
}

// Line welding.

struct LineExpectation {
    // From 5048 the option word travels whole; before that only its bits 8 to 10 do, as three
    // flags.
    bool wholeOptionWord;
    bool fonts;
    bool finishes;
    bool lineStyles;
};

// SessionTest already brings the test base class, and a fixture may have just one. The parameter
// therefore comes from WithParamInterface and not from TestWithParam, which would bring a second.
class LineWeldingVersions : public palvex::test::SessionTest,
                            public ::testing::WithParamInterface<std::uint32_t> {};

TEST_P(LineWeldingVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    // Filled by position, and the thresholds are not in ascending order: the fonts at 4349 stand
    // after the option word at 5048. At 5048, for example, the whole word and the fonts travel,
    // but neither finishes nor line styles.
    const LineExpectation expect{v >= 5048, v >= 4349, v >= 5054, v >= 5325};
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    FillLine(*line);
    const std::uint16_t style = SessionLineStyle(0.125f);
    // Only holder 1 is filled, so a style that lands in the wrong holder shows up in the null
    // checks below.
    line->lineStyles[1] = std::make_unique<std::uint16_t>(style);
    const auto read = PreparedRoundTrip(
        *line, v, [&](RkDeserializationContext& context) { context.GraphicsRemap().LineStyles.Append(style); });
    const auto* back = As<RkMarkupLineWelding>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->unsignedValue, 9u);
    // Below 5048 bit 8 of 8-10 travels; bits 11-16 read as a new markup's.
    EXPECT_EQ(back->optionWord, expect.wholeOptionWord ? 0x1F900u : 0x100u);
    const char16_t* const sideFonts[2] = {u"Arial", u"Symbol"};
    for (int s = 0; s < 2; ++s) {
        SCOPED_TRACE(s);
        const RkWeldSide& side = back->sides[s];
        // The kinds that FillLine gives to the two sides; contour and finish are checked against
        // the same sums that FillSide uses.
        const std::uint32_t kind = s == 0 ? 4 : 12;
        EXPECT_EQ(side.weldKind, kind);
        EXPECT_EQ(side.contour, kind + 1);
        EXPECT_EQ(Utf16(side.firstValueText), u"v1");
        EXPECT_EQ(Utf16(side.firstValueText.GetFont()), expect.fonts ? sideFonts[s] : u"");
        EXPECT_EQ(Utf16(side.secondValueText.GetFont()), expect.fonts ? sideFonts[s] : u"");
        EXPECT_EQ(Utf16(side.thirdValueText), u"v3");
        // The finishes and the further texts start together at 5054. Before that the side keeps
        // what a new one has, 0 and empty texts.
        EXPECT_EQ(side.finish, expect.finishes ? kind + 2 : 0u);
        EXPECT_EQ(Utf16(side.furtherTexts[0]), expect.finishes ? u"f0" : u"");
        EXPECT_EQ(Utf16(side.furtherTexts[1].GetFont()), expect.finishes ? sideFonts[s] : u"");
        EXPECT_EQ(Utf16(side.furtherTexts[3]), expect.finishes ? u"fx" : u"");
    }
    EXPECT_EQ(Utf16(back->commonText), u"common");
    EXPECT_EQ(TextsAndFonts(back->tailTexts), (Pairs{{u"tail", expect.fonts ? u"Arial" : u""}}));
    EXPECT_EQ(TextsAndFonts(back->furtherTexts), (Pairs{{u"x", u""}, {u"y", expect.fonts ? u"Courier" : u""}}));
    ASSERT_NE(back->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(back->textProperties->SlantAngle, 0.25);
    // An absent style is an empty holder and not a style number of 0, so the pointer itself is
    // checked.
    EXPECT_EQ(back->lineStyles[0], nullptr);
    EXPECT_EQ(back->lineStyles[2], nullptr);
    EXPECT_EQ(back->lineStyles[3], nullptr);
    if (expect.lineStyles) {
        ASSERT_NE(back->lineStyles[1], nullptr);
        EXPECT_EQ(*back->lineStyles[1], style);
    } else {
        EXPECT_EQ(back->lineStyles[1], nullptr);
    }
}

// Both sides of each gate, 4349, 5048, 5054 and 5325, with 4100 below them all and 8227 above.
INSTANTIATE_TEST_SUITE_P(Versions, LineWeldingVersions,
                         ::testing::Values(4100u, 4348u, 4349u, 5047u, 5048u, 5053u, 5054u, 5324u, 5325u, 8227u));

// A new line welding's sides as written from 4349.
void WriteBlankSides(RkSerialization& s) {
    for (int side = 0; side < 2; ++side) {
        // The weld kind and the contour of a new side are both 0xFFFFFFFF and not 0. The finish
        // and the further texts are not written here: from 5054 they follow near the end of the
        // record, after the text properties.
        s.WriteUnsignedInteger(0xFFFFFFFF);
        s.WriteUnsignedInteger(0xFFFFFFFF);
        for (int i = 0; i < 3; ++i) {
            RkStringWithFont().Serialize(s);
        }
    }
}

TEST(LineWelding, BelowTheWholeWordOnlyBitsEightToTenMoveAndTheOthersStay) {
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    // The word is 0x1D00. Bits 8 and 10 are inside the range that travels at 5047, bits 11 and 12
    // are outside it.
    line->optionWord = 0x0500 | 0x1800;  // bits 8 and 10, then 11 and 12
    RecordWriter writer(5047);
    const auto written = writer.Bits([&](RkSerialization& s) { line->SerializeLineWeldingData(s); });
    RecordWriter byHand(5047);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        line->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        // Bits 8, 9 and 10 in this order, one flag each. Nothing in the record tells that bits 11
        // and 12 were set.
        s.WriteBool(1);
        s.WriteBool(0);
        s.WriteBool(1);
        WriteBlankSides(s);
        s.WriteString(RkString());
        // The counts of the tail texts and the further texts, then the flag for no text
        // properties. 5047 is below 5054 and 5325, so the record ends there.
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
    }));

    // Read into a welding whose word already holds bits 9 and 14: bits 8-10
    // take the stream's values, 14 stays, 11 and 12 do not come.
    RecordReader reader(written, 5047);
    RkgCountedPtr<RkMarkupLineWelding> back(new RkMarkupLineWelding);
    back->optionWord = 0x0200 | 0x4000;
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    // The word starts as 0x4200. Clearing bits 8 to 10 leaves 0x4000, and the stream's 0x0500
    // makes it 0x4500. Bit 9 has to go, because the stream holds a 0 for it; a reader that only
    // set bits would keep it.
    EXPECT_EQ(back->optionWord, 0x0500u | 0x4000u);
}

// Each of the four holders is written as a flag, followed by a style number only where the flag is
// 1.
TEST_F(WeldingMarkupsTest, OnlyThePresentLineStylesTravelAndArePrepared) {
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    // This style exists in the session but in no holder. It must not enter the file's table, which
    // the count of 1 below confirms.
    const std::uint16_t unused = SessionLineStyle(0.75f);
    const std::uint16_t third = SessionLineStyle(0.375f);
    ASSERT_NE(unused, third);
    line->lineStyles[2] = std::make_unique<std::uint16_t>(third);
    // 5325 is the first version that carries line styles.
    RecordWriter writer(5325);
    line->PrepareSerialize(writer.context);
    EXPECT_EQ(writer.context.GraphicsTables().LineStyles().Count(), 1u);
    const auto written = writer.Bits([&](RkSerialization& s) { line->SerializeLineWeldingData(s); });

    RecordWriter byHand(5325);
    byHand.context.PrepareWriteLineStyle(third);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        line->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        // The whole option word as one integer, in place of the three flags used below 5048.
        s.WriteInteger(0);
        WriteBlankSides(s);
        s.WriteString(RkString());
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBoolean(0);
        // The finishes of both sides come first, one after the other, and then their eight further
        // texts, four for each side. They are not grouped side by side with the rest of a side's
        // fields.
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        for (int i = 0; i < 8; ++i) {
            RkStringWithFont().Serialize(s);
        }
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(1);  // the file's first line style, plus one
        s.WriteBoolean(0);
    }));

    // Read back through the file's map: the third holder only.
    RecordReader reader(written, 5325);
    // The number 1 in the record means entry 0 of this map, so it leads back to the session's own
    // number for the style.
    reader.context.GraphicsRemap().LineStyles.Append(third);
    RkgCountedPtr<RkMarkupLineWelding> back(new RkMarkupLineWelding);
    ASSERT_EQ(back->Deserialize(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    EXPECT_EQ(back->lineStyles[0], nullptr);
    EXPECT_EQ(back->lineStyles[1], nullptr);
    ASSERT_NE(back->lineStyles[2], nullptr);
    EXPECT_EQ(*back->lineStyles[2], third);
    EXPECT_EQ(back->lineStyles[3], nullptr);
}

// Five texts name four fonts, as TailFont occurs in two lists and counts once. The names sit in a
// side's value text, in a side's further texts and in both lists, so a pass that missed one of
// these places would come up short. At 4100 the body carries no fonts, yet the names are
// registered all the same.
TEST(LineWelding, ThePreparePassRegistersEveryFontNameWhateverTheVersion) {
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    line->sides[1].thirdValueText = TextWithFont(u"t", u"SideFont");
    line->sides[0].furtherTexts[3] = TextWithFont(u"t", u"FurtherFont");
    line->tailTexts = TextsWithFont({TextWithFont(u"t", u"TailFont")});
    line->furtherTexts = TextsWithFont({TextWithFont(u"t", u"ListFont"), TextWithFont(u"t", u"TailFont")});
    for (const std::uint32_t v : {4100u, 8227u}) {
        RecordWriter writer(v);
        line->PrepareSerialize(writer.context);
        const MarkupGlobalsTables& tables = writer.context.MarkupGlobals();
        EXPECT_EQ(tables.FontNames().size, 4u) << v;
        for (const char16_t* font : {u"SideFont", u"FurtherFont", u"TailFont", u"ListFont"}) {
            EXPECT_GE(tables.FindFontName(RkString(font)), 0) << v;
        }
    }
}

// Both weldings in the semantic block of a PRC markup entity.

TEST_F(WeldingMarkupsTest, BothWeldingsComeBackFromTheirPrcEntities) {
    // The checks include parts that older layouts lack: the bits above 10 of the option word need
    // 5048, the finish and the further texts of a side 5054. They come back only if the block is
    // written in a layout at least that new.
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    FillSpot(*spot);
    const auto spotRead = palvex::test::PrcRoundTrip(*spot);
    const auto* spotBack = As<RkMarkupSpotWelding>(spotRead);
    ASSERT_NE(spotBack, nullptr);
    EXPECT_EQ(spotBack->stackCount, 3u);
    EXPECT_EQ(Utf16(spotBack->thirdText), u"three");
    EXPECT_EQ(TextsAndFonts(spotBack->texts), (Pairs{{u"a", u"Arial"}, {u"b", u""}}));
    ASSERT_NE(spotBack->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(spotBack->textProperties->Weight, 3);
    std::uint32_t type = 0;
    std::uint32_t subType = 0;
    spotBack->GetMarkupType(type, subType);
    EXPECT_EQ(type, 13u);
    EXPECT_EQ(subType, 2u);

    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    FillLine(*line);
    const auto lineRead = palvex::test::PrcRoundTrip(*line);
    const auto* lineBack = As<RkMarkupLineWelding>(lineRead);
    ASSERT_NE(lineBack, nullptr);
    EXPECT_EQ(lineBack->optionWord, 0x1F900u);
    // Side 1 was filled with kind 12, so its finish is 12 + 2.
    EXPECT_EQ(lineBack->sides[1].finish, 14u);
    EXPECT_EQ(Utf16(lineBack->sides[1].furtherTexts[1].GetFont()), u"Symbol");
    EXPECT_EQ(TextsAndFonts(lineBack->furtherTexts), (Pairs{{u"x", u""}, {u"y", u"Courier"}}));
    ASSERT_NE(lineBack->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(lineBack->textProperties->Weight, 2);
}

// Damage.

TEST(WeldingDamage, ACutTextFailsWithStatusOne) {
    // The spot welding's three texts and the line welding's common text
    // cut short: the read fails and says why.
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    // The texts are long enough for a cut 20 bits in to fall among their characters.
    spot->firstText = RkString(u"first text");
    spot->secondText = RkString(u"second text");
    spot->thirdText = RkString(u"third text");
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    line->commonText = RkString(u"a long common text");
    struct Case {
        const char* name;
        // Not an owner: the counted pointers above keep both weldings alive for the whole test.
        RkMarkup* markup;
        // Writes the fields in front of the text to be cut. Its length tells where that text
        // starts, so it has to follow the layout of 8227 exactly.
        std::function<void(RkSerialization&)> upToText;
    };
    const Case cases[] = {
        {"spot first text", spot.GetPointer(),
         [&](RkSerialization& s) {
             spot->SerializeMarkupData(s);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteBool(0);
             s.WriteDouble(0.0);
         }},
        {"spot third text", spot.GetPointer(),
         [&](RkSerialization& s) {
             spot->SerializeMarkupData(s);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteUnsignedInteger(0);
             s.WriteBool(0);
             s.WriteDouble(0.0);
             // The two texts before the third are written whole, so the cut falls into the third
             // alone.
             s.WriteString(spot->firstText);
             s.WriteString(spot->secondText);
         }},
        {"line common text", line.GetPointer(),
         [&](RkSerialization& s) {
             line->SerializeMarkupData(s);
             s.WriteUnsignedInteger(0);
             s.WriteInteger(0);
             WriteBlankSides(s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext headContext(8227);
        const auto head = palvex::test::SerializedBits(headContext, c.upToText);
        // A fresh context for each record. Neither has names or properties registered, so the
        // shorter record is a true beginning of the whole one.
        RkSerializationWriteContext wholeContext(8227);
        const auto whole = palvex::test::SerializedBits(wholeContext, [&](RkSerialization& s) {
            // The type picks the cast, and any type but the spot welding counts as a line welding,
            // so a third kind in the table would need its own branch. Both branches are cast to
            // void so that they have one type.
            c.markup->GetType() == kRkMarkupSpotWeldingType
                ? static_cast<void>(static_cast<RkMarkupSpotWelding*>(c.markup)->SerializeSpotWeldingData(s))
                : static_cast<void>(static_cast<RkMarkupLineWelding*>(c.markup)->SerializeLineWeldingData(s));
        });
        // Cut 20 bits into the text: past the head's last byte, inside the
        // text's characters.
        const std::size_t cut = head.size() * 8 + 20;
        // If the cut lay at or past the end, nothing would be missing and the read would prove
        // nothing.
        ASSERT_LT(cut, whole.size() * 8);
        RecordReader reader(palvex::test::FirstBits(whole, cut), 8227);
        RkgCountedPtr<RkMarkup> back;
        // The new welding is a temporary that lives until the end of this statement, long enough
        // for Deserialize. Only the result and the status of the stream remain to be checked.
        const std::uint32_t result = c.markup->GetType() == kRkMarkupSpotWeldingType
                                         ? RkgCountedPtr<RkMarkupSpotWelding>(new RkMarkupSpotWelding)
                                               ->Deserialize(reader.stream)
                                         : RkgCountedPtr<RkMarkupLineWelding>(new RkMarkupLineWelding)
                                               ->Deserialize(reader.stream);
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
    }
}

TEST_F(WeldingMarkupsTest, ARecordCutAtEverySeventhBitFailsWithAStatusAndLeavesNothing) {
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    FillSpot(*spot);
    RkgCountedPtr<RkMarkupLineWelding> line(new RkMarkupLineWelding);
    FillLine(*line);
    // With a style in one holder, the cuts from 5325 on also fall into a record that holds a style
    // number. Making the style is why this test needs the session.
    line->lineStyles[0] = std::make_unique<std::uint16_t>(SessionLineStyle(0.5f));
    // One version for each shape of the line welding: 4100 without fonts, 5047 with fonts but the
    // option bits as flags, 5325 as the first with line styles, and 8227.
    for (const std::uint32_t v : {4100u, 5047u, 5325u, 8227u}) {
        palvex::test::ExpectEveryCutFailsCleanly(*spot, v);
        palvex::test::ExpectEveryCutFailsCleanly(*line, v);
    }
}

TEST(WeldingDamage, HugeTextCountsFailBeforeAnythingIsAllocated) {
    RkgCountedPtr<RkMarkupSpotWelding> spot(new RkMarkupSpotWelding);
    RecordWriter writer(8227);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        spot->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteBool(0);
        s.WriteDouble(0.0);
        for (int i = 0; i < 3; ++i) {
            s.WriteString(RkString());
        }
        // The count claims 1073741824 texts. Everything before it is a valid empty welding, so the
        // read gets this far without an error.
        s.WriteUnsignedInteger(1u << 30);
        // Some data after the count, but far too little for that many texts. The read must fail on
        // the count and not merely because the stream ends right behind it.
        for (int i = 0; i < 16; ++i) {
            s.WriteUnsignedInteger(0xFFFFFFFF);
        }
    });
    RecordReader reader(bits, 8227);
    RkgCountedPtr<RkMarkupSpotWelding> back(new RkMarkupSpotWelding);
    // Starts after the reader and the welding are made, so the limit applies to what Deserialize
    // asks for. An array for the claimed count would take at least a gigabyte, while 65536 bytes
    // leaves room for small blocks.
    const palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(back->Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    EXPECT_LE(watch.Largest(), 65536u);
}

// Through a whole PRC file.

class WeldingModelFileTest : public palvex::test::SessionTest {
protected:
    // A member of the fixture, so the path it hands out stays usable for both the save and the
    // load.
    palvex::test::TempTree tree;
};

// Saves a model with one annotated part and loads it into a second model in the same session. The
// holders must come back with the session's own numbers, although the file counts its styles in a
// table of its own.
TEST_F(WeldingModelFileTest, ALineWeldingInAPrcFileKeepsItsLineStylesThroughTheFilesOwnTable) {
    // Session styles the file does not use come first, so that the file's
    // own indices differ from the session's.
    for (int i = 0; i < 3; ++i) {
        palvex::test::SessionStyle(0.05f * static_cast<float>(i), 0.9f, 0.9f, false);
    }
    const std::uint16_t first = palvex::test::SessionStyle(0.1f, 0.2f, 0.3f, false);
    const std::uint16_t fourth = palvex::test::SessionStyle(0.6f, 0.2f, 0.3f, true);
    // Confirms that the loop had its effect: the session number is at least 3, while the file's
    // own table begins at its start. A writer that stored session numbers unchanged would refer to
    // the wrong entry.
    ASSERT_GE(first, 3u);
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    auto* line = new RkMarkupLineWelding();
    FillLine(*line);
    // Holders 0 and 3 are filled and the two between stay empty, so both the order and the gaps
    // are checked after loading.
    line->lineStyles[0] = std::make_unique<std::uint16_t>(first);
    line->lineStyles[3] = std::make_unique<std::uint16_t>(fourth);
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
    // Passes the plain pointer from new to a counted one, which owns the welding from here on. It
    // must not be deleted by hand.
    item->GetMarkup() = RkgCountedPtr<RkMarkup>(line);
    // A second counted pointer on the same item, made from its plain pointer. This works because
    // the count is kept in the object itself.
    part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));

    const std::string path = tree.Path("welding.prc");
    // The two calls report success differently: SavePrc returns 0, while LoadPrc gives the result
    // 1 along with the status 0.
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    const RkPartDefinition* readPart = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(readPart, nullptr);
    ASSERT_EQ(readPart->AnnotationEntities().size, 1u);
    auto* readItem = dynamic_cast<RkAnnotationItem*>(readPart->AnnotationEntities().data[0].GetPointer());
    ASSERT_NE(readItem, nullptr);
    const auto* welding = dynamic_cast<const RkMarkupLineWelding*>(readItem->GetMarkup().GetPointer());
    ASSERT_NE(welding, nullptr);
    ASSERT_NE(welding->lineStyles[0], nullptr);
    // The load translates the file's table back to the session, where both styles still exist, so
    // the numbers equal those from before the save.
    EXPECT_EQ(*welding->lineStyles[0], first);
    EXPECT_EQ(welding->lineStyles[1], nullptr);
    EXPECT_EQ(welding->lineStyles[2], nullptr);
    ASSERT_NE(welding->lineStyles[3], nullptr);
    EXPECT_EQ(*welding->lineStyles[3], fourth);
    EXPECT_EQ(welding->optionWord, 0x1F900u);
    EXPECT_EQ(welding->sides[1].finish, 14u);
    EXPECT_EQ(TextsAndFonts(welding->tailTexts), (Pairs{{u"tail", u"Arial"}}));
    back->ClearProductOccurences();
    model->ClearProductOccurences();
}

}  // namespace

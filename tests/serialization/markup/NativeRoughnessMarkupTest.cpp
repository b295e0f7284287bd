// The own-format body of the roughness markup and of its value set: what
// each version carries and in which order, the fonts of the ten texts, the
// value set behind its flag, shared text properties, the semantic block of
// the PRC markup entity, and how cut records fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "markup/kinds/RkMarkupRoughness.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::PreparedRoundTrip;
using palvex::test::RecordReader;
using palvex::test::RecordWriter;
using palvex::test::TextWithFont;
using palvex::test::Utf16;

// The nine values run from 1 to 9, so slot i holds i + 1 and a swapped or lost value shows up at
// its own index. Unit 4 and precision 0.01 differ from the 0xFFFFFFFF and 1.0 of a new set, so a
// reader that left those two alone would be noticed as well.
RkgCountedPtr<RkRoughnessValues> Values() {
    RkgCountedPtr<RkRoughnessValues> values(new RkRoughnessValues(1, 2, 3, 4, 5, 6, 7, 8, 9));
    values->SetUnitAndPrecision(4, 0.01);
    return values;
}

// Every field away from its default.
void Fill(RkMarkupRoughness& markup) {
    const char16_t* const texts[] = {u"t1", u"t2", u"t3", u"t4", u"t5", u"t6", u"t7", u"t8"};
    for (std::uint32_t i = 1; i <= 8; ++i) {
        // Field numbers start at 1 and the array at 0, hence texts[i - 1]. Odd fields get the font
        // Odd and even ones Even, so field 8 becomes t8 in Even. EachVersionCarriesItsFields
        // rebuilds texts and fonts from the same rule, so the two have to change together.
        markup.SetField(i, TextWithFont(texts[i - 1], i % 2 == 0 ? u"Even" : u"Odd"));
    }
    markup.extraTextA = TextWithFont(u"A", u"FontA");
    markup.extraTextB = TextWithFont(u"B", u"FontB");
    // A new markup holds 1 here and 0 in secondFlag. Each flag is set to the opposite, so that a
    // version which does not carry it can be told from one that does.
    markup.firstFlag = 0;
    markup.secondFlag = 1;
    markup.values = Values();
    markup.code1 = 11;
    markup.code2 = 0x12;
    markup.code3 = 13;
    markup.code4 = 14;
    markup.textProperties = palvex::test::TextProperties(0.5, 3);
    markup.point = Point3(1.5, -2, 3);
    // Set so that the round trip can show it does not travel: the markup read back must hold 0
    // here.
    markup.workValue = 77;
}

// One switch for each group of fields that starts at the same version. The test fills this struct
// by position, so a new member needs its threshold at the same place in that list.
struct Gates {
    bool properties;
    bool point;
    bool extraFont;
    bool flagAndValues;
    bool firstFonts;
    bool lastTexts;
    bool lastFonts;
    bool secondFlag;
};

class RoughnessVersions : public ::testing::TestWithParam<std::uint32_t> {};

// Writes a filled markup at one version and reads it back. A field the version carries must hold
// the written value and any other the value of a new markup, so both sides of each gate are
// checked.
TEST_P(RoughnessVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    // The thresholds follow the members, not the version order: 4343 stands after 4349. At 4343
    // the properties, the point and the value set travel, but extra text A still comes without its
    // font, because 4343 is below 4349.
    const Gates gate{v >= 4071, v >= 4324, v >= 4349, v >= 4343, v >= 5094, v >= 5094, v >= 5319, v >= 6014};
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    Fill(*markup);
    const auto read = PreparedRoundTrip(*markup, v);
    const auto* back = As<RkMarkupRoughness>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->code2, 0x12u);
    EXPECT_EQ(back->code3, 13u);
    EXPECT_EQ(back->code4, 14u);
    for (std::uint32_t i = 1; i <= 8; ++i) {
        SCOPED_TRACE(i);
        // Fields 1 to 6 travel in every version and get their fonts at 5094; fields 7 and 8 start
        // at 5094 and get theirs at 5319. At 5200, for example, field 6 reads t6 in Even, while
        // field 8 reads t8 with an empty font name.
        const bool travels = i <= 6 || gate.lastTexts;
        const bool font = i <= 6 ? gate.firstFonts : gate.lastFonts;
        const RkStringWithFont& field = back->GetField(i);
        // Adding i to the character 0 gives the right digit only up to 9, which is enough for
        // eight fields.
        const std::u16string text = std::u16string(u"t") + static_cast<char16_t>(u'0' + i);
        EXPECT_EQ(Utf16(field), travels ? text : u"");
        EXPECT_EQ(Utf16(field.GetFont()), font ? (i % 2 == 0 ? u"Even" : u"Odd") : u"");
    }
    EXPECT_EQ(back->textProperties.GetPointer() != nullptr, gate.properties);
    if (gate.properties) {
        EXPECT_EQ(back->textProperties->SlantAngle, 0.5);
        EXPECT_EQ(back->textProperties->Weight, 3);
    }
    // Code 1 and the characters of extra text A start together with the point at 4324, so one gate
    // covers the three. The font of that text has a gate of its own.
    EXPECT_EQ(back->code1, gate.point ? 11u : 0u);
    EXPECT_EQ(Utf16(back->extraTextA), gate.point ? u"A" : u"");
    EXPECT_EQ(Utf16(back->extraTextA.GetFont()), gate.extraFont ? u"FontA" : u"");
    EXPECT_TRUE(palvex::test::SamePoint(back->point, gate.point ? Point3(1.5, -2, 3) : Point3(0, 0, 0)));
    EXPECT_EQ(back->firstFlag, gate.flagAndValues ? 0 : 1);
    // An assertion and not an expectation, because the block below dereferences the pointer on the
    // strength of the gate alone.
    ASSERT_EQ(back->values.GetPointer() != nullptr, gate.flagAndValues);
    if (gate.flagAndValues) {
        // A value set of its own, equal to the written one.
        EXPECT_NE(back->values.GetPointer(), markup->values.GetPointer());
        std::uint32_t unit = 0;
        double precision = 0.0;
        back->values->GetUnitAndPrecision(unit, precision);
        EXPECT_EQ(unit, 4u);
        EXPECT_EQ(precision, 0.01);
        for (std::uint32_t i = 0; i < RkRoughnessValues::kValueCount; ++i) {
            EXPECT_EQ(back->values->values[i], i + 1.0);
        }
    }
    EXPECT_EQ(Utf16(back->extraTextB), gate.lastTexts ? u"B" : u"");
    EXPECT_EQ(Utf16(back->extraTextB.GetFont()), gate.lastFonts ? u"FontB" : u"");
    EXPECT_EQ(back->secondFlag, gate.secondFlag ? 1 : 0);
    // Not part of the layout.
    EXPECT_EQ(back->workValue, 0u);
}

// The versions come mostly in pairs, the last one before a gate and the first one at it, such as
// 4070 and 4071 or 6013 and 6014. 5200 lies between the gates 5094 and 5319, and 8227 lies above
// them all. A new gate should bring its own pair.
INSTANTIATE_TEST_SUITE_P(Versions, RoughnessVersions,
                         ::testing::Values(4070u, 4071u, 4323u, 4324u, 4342u, 4343u, 4348u, 4349u, 5093u, 5094u, 5200u,
                                           5318u, 5319u, 6013u, 6014u, 8227u));

// The fields every version starts with: codes 2-4 and the six texts (their
// fonts from 5094), written by hand.
void WriteCommonStart(RkSerialization& s, RkMarkupRoughness& markup) {
    // The base part comes from the markup's own method, so the comparisons built on this helper
    // pin the order from code 2 onwards and not the layout of the base.
    markup.SerializeMarkupData(s);
    // Code 1 is left out on purpose: it starts at 4324 and comes after the text properties, so
    // each caller writes it where its version wants it.
    s.WriteUnsignedInteger(markup.code2);
    s.WriteUnsignedInteger(markup.code3);
    s.WriteUnsignedInteger(markup.code4);
    for (const RkStringWithFont& field : markup.textFields1To6) {
        if (s.GetVersion() >= 5094) {
            field.Serialize(s);
        } else {
            // The cast selects the plain string inside the text, so that only its characters go
            // out and no font follows.
            s.WriteString(static_cast<const RkString&>(field));
        }
    }
}

// Compares the bits of SerializeRoughnessData with a record put together by hand. A round trip
// cannot notice two fields swapped in both the writer and the reader; this comparison does.
TEST(Roughness, TheLayoutOfEachVersionIsFieldForField) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    Fill(*markup);
    // The properties unregistered: -1 and their record.
    const auto properties = [&](RkSerialization& s) {
        // Presence flags go through WriteBoolean and the markup's own flags through WriteBool.
        // Keep that split when a field is added, so that the hand-written record makes the same
        // calls throughout.
        s.WriteBoolean(1);
        s.WriteInteger(-1);
        markup->textProperties->Serialize(s);
    };
    // A presence flag, the unit as an integer, the precision and the nine values. Unlike the text
    // properties, the set has no index in front: it is written in full in each markup.
    const auto valueSet = [&](RkSerialization& s) {
        s.WriteBoolean(1);
        s.WriteInteger(4);
        s.WriteDouble(0.01);
        for (int i = 1; i <= 9; ++i) {
            s.WriteDouble(i);
        }
    };
    // Each rest function writes what follows WriteCommonStart at its version. The functions refer
    // to the locals of this test, so they must not outlive it.
    struct Case {
        std::uint32_t version;
        std::function<void(RkSerialization&)> rest;
    };
    const Case cases[] = {
        // The base, the codes and six plain texts only.
        {4070, [](RkSerialization&) {}},
        {4323, properties},
        // Code 1, extra text A's text and the point, after the properties.
        {4342,
         [&](RkSerialization& s) {
             properties(s);
             s.WriteUnsignedInteger(11);
             s.WriteString(RkString(u"A"));
             Point3(1.5, -2, 3).Serialize(s);
         }},
        // The point before code 1, extra text A without its font yet, the
        // flag and the value set.
        {4343,
         [&](RkSerialization& s) {
             properties(s);
             Point3(1.5, -2, 3).Serialize(s);
             s.WriteUnsignedInteger(11);
             s.WriteString(RkString(u"A"));
             s.WriteBool(0);
             valueSet(s);
         }},
        // Text fields 7, 8 and extra text B, their fonts not yet.
        {5200,
         [&](RkSerialization& s) {
             properties(s);
             Point3(1.5, -2, 3).Serialize(s);
             s.WriteUnsignedInteger(11);
             // 5200 is past 4349, so extra text A now goes out together with its font, where the
             // 4343 case writes the bare string.
             markup->extraTextA.Serialize(s);
             s.WriteBool(0);
             valueSet(s);
             s.WriteString(RkString(u"t7"));
             s.WriteString(RkString(u"t8"));
             s.WriteString(RkString(u"B"));
         }},
        {6014,
         [&](RkSerialization& s) {
             properties(s);
             Point3(1.5, -2, 3).Serialize(s);
             s.WriteUnsignedInteger(11);
             markup->extraTextA.Serialize(s);
             s.WriteBool(0);
             valueSet(s);
             // From 5319 these three texts carry their fonts too, so each writes itself instead of
             // going through WriteString.
             markup->textFields7To8[0].Serialize(s);
             markup->textFields7To8[1].Serialize(s);
             markup->extraTextB.Serialize(s);
             // The second flag, which Fill sets to 1. It starts at 6014 and closes the record.
             s.WriteBool(1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        RecordWriter writer(c.version);
        // Each side has a writer and a context of its own, and no prepare pass has run on either.
        // The properties are therefore unknown to both and go inline.
        RecordWriter byHand(c.version);
        EXPECT_EQ(writer.Bits([&](RkSerialization& s) { markup->SerializeRoughnessData(s); }),
                  byHand.Bits([&](RkSerialization& s) {
                      WriteCommonStart(s, *markup);
                      c.rest(s);
                  }));
    }
}

// A new markup at 8227 still writes every field, empty or zero; only the optional parts shrink to
// a false flag.
TEST(Roughness, WithoutValueSetAFalseFlagAndTheUnitOfTheDocumentAsMinusOne) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    RecordWriter writer(8227);
    RecordWriter byHand(8227);
    EXPECT_EQ(writer.Bits([&](RkSerialization& s) { markup->SerializeRoughnessData(s); }),
              byHand.Bits([&](RkSerialization& s) {
                  WriteCommonStart(s, *markup);
                  s.WriteBoolean(0);  // no text properties
                  Point3(0, 0, 0).Serialize(s);
                  s.WriteUnsignedInteger(0);
                  RkStringWithFont().Serialize(s);
                  // The first flag with its default of 1. It is a field of its own and stands
                  // right before the presence flag of the value set, so the two are easy to mix
                  // up.
                  s.WriteBool(1);
                  s.WriteBoolean(0);  // no value set
                  // Text fields 7 and 8 and extra text B, each empty but still written as a text
                  // with a font.
                  for (int i = 0; i < 3; ++i) {
                      RkStringWithFont().Serialize(s);
                  }
                  s.WriteBool(0);
              }));
    const auto none = NativeRoundTrip(*markup, 8227);
    ASSERT_NE(As<RkMarkupRoughness>(none), nullptr);
    EXPECT_EQ(As<RkMarkupRoughness>(none)->values.GetPointer(), nullptr);

    // A new value set: the document's unit goes as the integer -1.
    const RkgCountedPtr<RkRoughnessValues> values(new RkRoughnessValues);
    // Serialize on the set itself writes no presence flag; the markup puts that in front. The
    // hand-written side therefore starts with the unit.
    RecordWriter setWriter(8227);
    RecordWriter setByHand(8227);
    EXPECT_EQ(setWriter.Bits([&](RkSerialization& s) { values->Serialize(s); }),
              setByHand.Bits([&](RkSerialization& s) {
                  s.WriteInteger(-1);
                  s.WriteDouble(1.0);
                  for (int i = 0; i < 9; ++i) {
                      s.WriteDouble(0.0);
                  }
              }));
    markup->values = values;
    const auto read = NativeRoundTrip(*markup, 8227);
    ASSERT_NE(As<RkMarkupRoughness>(read), nullptr);
    const RkRoughnessValues* const back = As<RkMarkupRoughness>(read)->RoughnessValues();
    ASSERT_NE(back, nullptr);
    // The -1 in the stream and 0xFFFFFFFF in the unsigned field are the same 32 bits.
    EXPECT_EQ(back->unitCode, 0xFFFFFFFFu);
    EXPECT_EQ(back->precision, 1.0);
}

TEST(Roughness, EqualInlinePropertiesOfTwoMarkupsShareTheReadTablesEntry) {
    // Neither markup's properties are registered: both travel inline.
    RkgCountedPtr<RkMarkupRoughness> first(new RkMarkupRoughness);
    // Three separate objects carry the same slant and weight here. The pointers can match at the
    // end only if the reader looks its inline record up in the table by value and takes the entry
    // it finds there.
    first->textProperties = palvex::test::TextProperties(0.75, 2);
    RkgCountedPtr<RkMarkupRoughness> second(new RkMarkupRoughness);
    second->textProperties = palvex::test::TextProperties(0.75, 2);
    const auto entry = palvex::test::TextProperties(0.75, 2);
    RecordWriter writer(8227);
    RecordReader reader(writer.Bits([&](RkSerialization& s) {
                            // Serialize puts the type in front of the body, which
                            // CreateMarkupFromTypeId needs to choose the class. Records made by
                            // SerializeRoughnessData lack it and are read with Deserialize on an
                            // existing markup.
                            first->Serialize(s);
                            second->Serialize(s);
                        }),
                        8227);
    // The entry must be in the table before the first record is read, since the lookup happens
    // during the read.
    reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(entry);
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(As<RkMarkupRoughness>(a), nullptr);
    ASSERT_NE(As<RkMarkupRoughness>(b), nullptr);
    EXPECT_EQ(As<RkMarkupRoughness>(a)->textProperties.GetPointer(), entry.GetPointer());
    EXPECT_EQ(As<RkMarkupRoughness>(b)->textProperties.GetPointer(), entry.GetPointer());
}

// The pass does not depend on the version: at 4070 no font travels in the body, yet all names are
// registered. Ten texts give five names, because Odd and Even are each shared by several fields
// and count once. Field 3 gets a font used nowhere else, so a pass that skipped it would leave
// four names.
TEST(Roughness, ThePreparePassRegistersTheTenTextsFontsAndTheProperties) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    Fill(*markup);
    markup->SetField(3, TextWithFont(u"t3", u"Third"));
    for (const std::uint32_t v : {4070u, 8227u}) {
        RecordWriter writer(v);
        markup->PrepareSerialize(writer.context);
        const MarkupGlobalsTables& tables = writer.context.MarkupGlobals();
        EXPECT_EQ(tables.TextPropertiesTable.IndexOf(markup->textProperties), 0) << v;
        EXPECT_EQ(tables.FontNames().size, 5u) << v;
        for (const char16_t* font : {u"Odd", u"Even", u"Third", u"FontA", u"FontB"}) {
            EXPECT_GE(tables.FindFontName(RkString(font)), 0) << v;
        }
    }
}

TEST(Roughness, AValueSetThatCannotBeMadeIsStatusTwo) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    markup->values = Values();
    RecordWriter writer(8227);
    const auto bits = writer.Bits([&](RkSerialization& s) { markup->SerializeRoughnessData(s); });
    {
        // The read-error trace keeps its first record for good.
        RecordReader warmUp({}, 8227);
        RkgCountedPtr<RkRoughnessValues> none;
        ReadRoughnessValues(warmUp.stream, none);
    }
    // Counting starts after the warm-up, so the block that the trace keeps does not upset the
    // balance. The scope below ends before Net is asked, which releases the reader and the markup
    // first.
    const palvex::test::BlockBalance balance;
    {
        RecordReader reader(bits, 8227);
        RkgCountedPtr<RkMarkupRoughness> back(new RkMarkupRoughness);
        {
            // Large blocks fail only while Deserialize runs. The reader and the markup are made
            // before that and so are not affected.
            const palvex::test::FailingBlocksFrom failing(sizeof(RkRoughnessValues));
            EXPECT_EQ(back->Deserialize(reader.stream), 0u);
        }
        // Status 2 sets a failed allocation apart from damaged data, which the damage tests below
        // expect as status 1.
        EXPECT_EQ(reader.stream.GetStatus(), 2u);
        EXPECT_EQ(back->values.GetPointer(), nullptr);
    }
    EXPECT_EQ(balance.Net(), 0);

    // The creating reader hands out what it made before it reads: a cut set
    // stays with the caller.
    RkSerializationWriteContext headContext(8227);
    // The unit alone, serialized to learn how many bytes it takes. That length tells where to cut
    // the longer record.
    const auto head = palvex::test::SerializedBits(headContext, [](RkSerialization& s) { s.WriteInteger(3); });
    RecordWriter cutWriter(8227);
    const auto whole = cutWriter.Bits([&](RkSerialization& s) {
        s.WriteInteger(3);
        s.WriteDouble(0.5);
    });
    // 20 bits into the precision.
    RecordReader reader(palvex::test::FirstBits(whole, head.size() * 8 + 20), 8227);
    RkgCountedPtr<RkRoughnessValues> out;
    // The call fails, yet the caller holds a set with unit 3, read before the cut. Callers must go
    // by the result and not by whether the pointer is set.
    EXPECT_EQ(ReadRoughnessValues(reader.stream, out), 0u);
    EXPECT_NE(reader.stream.GetStatus(), 0u);
    ASSERT_NE(out.GetPointer(), nullptr);
    EXPECT_EQ(out->unitCode, 3u);
}

// In the semantic block of a PRC markup entity.

class RoughnessPrcTest : public palvex::test::SessionTest {};

// Samples fields from the oldest to the newest gate. The second flag starts at 6014 and the font
// of extra text B at 5319, so both come back only if the block is written in a layout at least
// that new. The value at index 8 is the last of the nine.
TEST_F(RoughnessPrcTest, TheMarkupComesBackFromItsPrcEntity) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    Fill(*markup);
    const auto read = palvex::test::PrcRoundTrip(*markup);
    const auto* back = As<RkMarkupRoughness>(read);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->IsRoughnessMarkup());
    EXPECT_EQ(back->code1, 11u);
    EXPECT_EQ(back->code2, 0x12u);
    EXPECT_EQ(Utf16(back->GetField(8)), u"t8");
    EXPECT_EQ(Utf16(back->GetField(8).GetFont()), u"Even");
    EXPECT_EQ(Utf16(back->extraTextB.GetFont()), u"FontB");
    EXPECT_EQ(back->secondFlag, 1);
    ASSERT_NE(back->values.GetPointer(), nullptr);
    EXPECT_EQ(back->values->values[8], 9.0);
    ASSERT_NE(back->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(back->textProperties->Weight, 3);
    EXPECT_TRUE(palvex::test::SamePoint(back->point, Point3(1.5, -2, 3)));
}

// Damage.

TEST(RoughnessDamage, ARecordCutAtEverySeventhBitFailsWithAStatusAndLeavesNothing) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    Fill(*markup);
    // One version for each shape of the record: the bare start at 4070, properties and point at
    // 4330, the reordered point and the value set at 4343, the late texts without fonts at 5200,
    // and the full layout at 8227.
    for (const std::uint32_t v : {4070u, 4330u, 4343u, 5200u, 8227u}) {
        palvex::test::ExpectEveryCutFailsCleanly(*markup, v);
    }
}

TEST(RoughnessDamage, APropertiesIndexOutsideTheReadTableFailsWithStatusOne) {
    // Registered by the prepare pass, but the read side has no table.
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness);
    markup->textProperties = palvex::test::TextProperties(0.0, 1);
    RecordWriter writer(8227);
    // After this pass the body carries index 0 instead of the inline record. The reader below has
    // a context of its own with an empty table, so even index 0 lies outside it.
    markup->PrepareSerialize(writer.context);
    RecordReader reader(writer.Bits([&](RkSerialization& s) { markup->Serialize(s); }), 8227);
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);

    // Indices past a table of three, and below -1; index 2 reads its entry.
    RkgCountedPtr<RkMarkupRoughness> plain(new RkMarkupRoughness);
    // With three entries, 3 is the first index past the end and -2 the first below the inline mark
    // -1; 7 and INT32_MIN lie further out. Index 2 is the last valid one and shows that the limit
    // is not too tight.
    for (const std::int32_t index : {3, 7, -2, INT32_MIN, 2}) {
        SCOPED_TRACE(index);
        // 4100 lies between the gates 4071 and 4324, so the properties are the last part of the
        // record. The hand-written bytes can stop right after the index.
        RecordWriter byHand(4100);
        RecordReader damaged(byHand.Bits([&](RkSerialization& s) {
                                 WriteCommonStart(s, *plain);
                                 s.WriteBoolean(1);
                                 s.WriteInteger(index);
                             }),
                             4100);
        RkgCountedPtr<RkMarkupTextProperties> entries[3];
        for (auto& entry : entries) {
            entry = palvex::test::TextProperties(0.0, 1);
            damaged.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(entry);
        }
        RkgCountedPtr<RkMarkupRoughness> read(new RkMarkupRoughness);
        const bool inside = index == 2;
        EXPECT_EQ(read->Deserialize(damaged.stream), inside ? 1u : 0u);
        EXPECT_EQ(damaged.stream.GetStatus(), inside ? 0u : 1u);
        // Comparing pointers tells the third entry from the other two, which hold the same values.
        // For a bad index the markup must be left without properties.
        EXPECT_EQ(read->textProperties.GetPointer(), inside ? entries[2].GetPointer() : nullptr);
    }
}

}  // namespace

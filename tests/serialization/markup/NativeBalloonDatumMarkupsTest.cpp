// The own-format bodies of the balloon and the datum markups: what each
// version carries, the text properties and font names as shared parts, what
// reading older datum streams does to their leaders, and damaged bodies.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/MarkupBlockRoundTrip.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/DatumLeaderUpdate.h"
#include "support/CountingAllocator.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using Writer = palvex::test::RecordWriter;
using Reader = palvex::test::RecordReader;
using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::TextProperties;
using palvex::test::TextWithFont;
using palvex::test::Utf16;

// Each field gets a value that differs from what a read balloon holds when its version leaves the
// field out (no font, no properties, 0.0, no texts), so a lost field can't pass for a carried one.
// The empty second additional text checks that an empty entry still counts.
RkgCountedPtr<RkMarkupBalloon> FullBalloon() {
    RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon(3));
    balloon->firstText = TextWithFont(u"12", u"Arial");
    balloon->secondText = TextWithFont(u"B", u"Courier");
    balloon->diameter = 8.5;
    balloon->textProperties = TextProperties(0.25, 4);
    balloon->additionalTexts.Append(RkString(u"extra"));
    balloon->additionalTexts.Append(RkString(u""));
    return balloon;
}

// The values differ from what a read datum holds for fields its version lacks: code -1, precision
// 1.0 and 0.0 for both sizes. Tests that write by hand or compare tables replace textProperties
// afterwards.
RkgCountedPtr<RkMarkupDatum> FullDatum(bool target) {
    RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum);
    datum->firstText = RkString(u"A");
    datum->secondText = RkString(u"A1");
    if (target) {
        // The one call has to leave both target and targetFlag at 1, since the round trips below
        // expect the two to read back alike.
        datum->SetTarget(1);
    }
    datum->individually = 1;
    datum->textProperties = TextProperties(0.5, 2);
    datum->targetCode = 3;
    datum->precision = 0.01;
    datum->targetSize = 6.0;
    datum->frameDiameter = 9.0;
    return datum;
}

// The balloon.

TEST(BalloonBody, EachVersionCarriesItsFields) {
    struct Row {
        std::uint32_t version;
        bool firstFont, secondFont, properties, texts;
    };
    // Rows stand on both sides of each step: properties and diameter from 4191, additional texts
    // from 4324, the first font from 4349, the second font from 5270. A field moved to another
    // version fails at the row next to its step.
    const Row rows[] = {
        {4070, false, false, false, false}, {4190, false, false, false, false}, {4191, false, false, true, false},
        {4323, false, false, true, false},  {4324, false, false, true, true},   {4348, false, false, true, true},
        {4349, true, false, true, true},    {5269, true, false, true, true},    {5270, true, true, true, true},
        {6300, true, true, true, true},     {8227, true, true, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const auto balloon = FullBalloon();
        // The result stays in a named variable because As hands out a plain pointer into it, which
        // is used until the end of the loop body.
        const auto read = NativeRoundTrip(*balloon, row.version);
        const auto* back = As<RkMarkupBalloon>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->kind, 3u);
        EXPECT_EQ(Utf16(back->firstText), u"12");
        EXPECT_EQ(Utf16(back->firstText.GetFont()), row.firstFont ? u"Arial" : u"");
        EXPECT_EQ(Utf16(back->secondText), u"B");
        EXPECT_EQ(Utf16(back->secondText.GetFont()), row.secondFont ? u"Courier" : u"");
        // The diameter has no column of its own: it starts at the same version as the text
        // properties. At 4190 it reads back as 0.0, at 4191 as 8.5.
        EXPECT_EQ(back->diameter, row.properties ? 8.5 : 0.0);
        if (row.properties) {
            ASSERT_NE(back->textProperties.GetPointer(), nullptr);
            EXPECT_EQ(back->textProperties->SlantAngle, 0.25);
            EXPECT_EQ(back->textProperties->Weight, 4);
        } else {
            EXPECT_EQ(back->textProperties.GetPointer(), nullptr);
        }
        // The size is asserted, not just expected, because the entries are indexed right after it.
        ASSERT_EQ(back->additionalTexts.size, row.texts ? 2u : 0u);
        if (row.texts) {
            EXPECT_EQ(Utf16(back->additionalTexts.data[0]), u"extra");
            EXPECT_EQ(Utf16(back->additionalTexts.data[1]), u"");
        }
    }
}

TEST(BalloonBody, TheFieldsFollowTheBaseInTheirOrder) {
    const auto balloon = FullBalloon();
    // A text without a font name makes the record show both forms of the font flag, one for each
    // text.
    balloon->secondText = TextWithFont(u"B", nullptr);
    Writer writer(8227);
    // Registration has to come before writing: an entry found in the globals tables is written as
    // its index, and without this call the font name and the properties would go inline and the
    // bits would differ from those below.
    balloon->PrepareSerialize(writer.context);
    // Both registered, whatever the fields' versions.
    EXPECT_EQ(writer.context.MarkupGlobals().FindFontName(RkString(u"Arial")), 0);
    EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    const auto written = writer.Bits([&](RkSerialization& s) { balloon->SerializeBalloonData(s); });
    Writer byHand(8227);
    byHand.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        balloon->SerializeMarkupData(s);
        s.WriteUnsignedInteger(3);
        s.WriteString(RkString(u"12"));
        // The font flag runs opposite to the properties flag further down: here 0 means that a
        // name follows and 1 that there is none, while for the properties 1 means that they
        // follow.
        s.WriteBoolean(0);  // a font name
        s.WriteInteger(0);  // by its index
        s.WriteString(RkString(u"B"));
        s.WriteBoolean(1);  // none
        s.WriteBoolean(1);  // properties
        s.WriteInteger(0);  // by their index
        // The diameter comes after the properties, although both start at version 4191, and the
        // count of additional texts comes before the texts themselves.
        s.WriteDouble(8.5);
        s.WriteUnsignedInteger(2);
        s.WriteString(RkString(u"extra"));
        s.WriteString(RkString(u""));
    }));
}

TEST(BalloonBody, SharedPropertiesAndFontNamesComeBackAsTheReadTablesEntries) {
    const auto balloon = FullBalloon();
    const auto tableProperties = TextProperties(0.25, 4);
    // Registered: by index, the read table's entries themselves.
    const auto indexed = NativeRoundTrip(
        *balloon, 8227, [&](RkSerializationWriteContext& context) { balloon->PrepareSerialize(context); },
        [&](RkDeserializationContext& context) {
            // The read tables have to be filled in the order in which the writer registered the
            // names, since the stream holds nothing but indexes: Arial is 0 and Courier is 1.
            // Swapped, the second text would come back with the wrong font.
            context.MarkupGlobals().AddFontName(RkString(u"Arial"));
            context.MarkupGlobals().AddFontName(RkString(u"Courier"));
            context.MarkupGlobals().TextPropertiesTable.FindOrAdd(tableProperties);
        });
    ASSERT_NE(As<RkMarkupBalloon>(indexed), nullptr);
    // Pointers are compared, not values: the markup has to hold the table's own object, which is
    // what lets several markups share it after reading.
    EXPECT_EQ(As<RkMarkupBalloon>(indexed)->textProperties.GetPointer(), tableProperties.GetPointer());
    EXPECT_EQ(Utf16(As<RkMarkupBalloon>(indexed)->secondText.GetFont()), u"Courier");

    // Inline: an equal entry of the read table takes their place, none
    // leaves the record's own.
    for (const bool withEqual : {true, false}) {
        SCOPED_TRACE(withEqual);
        // The empty second argument leaves out the registration step, so properties and font names
        // travel inline. The read side then looks for an equal entry in its table, which is there
        // in the first round and missing in the second.
        const auto inlined = NativeRoundTrip(*balloon, 8227, {}, [&](RkDeserializationContext& context) {
            if (withEqual) {
                context.MarkupGlobals().TextPropertiesTable.FindOrAdd(tableProperties);
            }
        });
        const auto* back = As<RkMarkupBalloon>(inlined);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->textProperties.GetPointer(), nullptr);
        // Without an equal entry the pointer has to differ, yet it is not null: the markup keeps
        // the properties object made from the inline data.
        EXPECT_EQ(back->textProperties.GetPointer() == tableProperties.GetPointer(), withEqual);
        EXPECT_EQ(Utf16(back->firstText.GetFont()), u"Arial");
    }
}

TEST(BalloonBody, AnIndexNamingNoTableEntryFailsWithStatusOne) {
    const auto balloon = FullBalloon();
    // At 4191 the body has no font names, so the properties index is the first to name nothing. At
    // 8227 the index of the first font comes earlier in the body and has no entry either, which
    // covers both kinds of index.
    for (const std::uint32_t version : {4191u, 8227u}) {
        SCOPED_TRACE(version);
        Writer writer(version);
        balloon->PrepareSerialize(writer.context);
        // A second entry registered: the balloon's index 0 is written, and
        // the read table holds one entry fewer.
        const auto other = TextProperties(1.0, 1);
        writer.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(other);
        const auto bits = writer.Bits([&](RkSerialization& s) { balloon->Serialize(s); });
        // Nothing is put into this reader's tables, so index 0 has no entry to name.
        Reader reader(bits, version);
        RkgCountedPtr<RkMarkup> back;
        // A failed read answers 0 but still hands out the markup it had begun, so callers have to
        // go by the result or the status and not by whether the pointer is set.
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        // What was read before stays on the markup.
        ASSERT_NE(As<RkMarkupBalloon>(back), nullptr);
        EXPECT_EQ(Utf16(As<RkMarkupBalloon>(back)->firstText), u"12");
    }
}

// The datum.

TEST(DatumBody, EachVersionCarriesItsFields) {
    struct Row {
        std::uint32_t version;
        bool properties, targetValues, frameDiameter;
    };
    // The steps are 4071 for the text properties, 4343 for target code, precision and target size
    // together, and 6300 for the frame diameter. Each has a row just below it and one at it.
    const Row rows[] = {
        {4070, false, false, false}, {4071, true, false, false}, {4342, true, false, false},
        {4343, true, true, false},   {6299, true, true, false},  {6300, true, true, true},
        {8227, true, true, true},
    };
    for (const Row& row : rows) {
        // Both forms run at each version because the fields carried depend on the version alone:
        // an identifier also brings back the target code and the target size.
        for (const bool target : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.version << (target ? " target" : " identifier"));
            const auto datum = FullDatum(target);
            const auto read = NativeRoundTrip(*datum, row.version);
            const auto* back = As<RkMarkupDatum>(read);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(Utf16(back->firstText), u"A");
            EXPECT_EQ(Utf16(back->secondText), u"A1");
            EXPECT_EQ(back->target, target ? 1 : 0);
            EXPECT_EQ(back->targetFlag, target ? 1 : 0);
            EXPECT_EQ(back->individually, 1);
            EXPECT_EQ(back->textProperties.GetPointer() != nullptr, row.properties);
            if (row.properties) {
                EXPECT_EQ(back->textProperties->Weight, 2);
            }
            // For a version without the target values, the code reads back as -1 and the precision
            // as 1.0, not as zero. Code that tests for "not set" has to compare with these.
            EXPECT_EQ(back->targetCode, row.targetValues ? 3 : -1);
            EXPECT_EQ(back->precision, row.targetValues ? 0.01 : 1.0);
            EXPECT_EQ(back->targetSize, row.targetValues ? 6.0 : 0.0);
            EXPECT_EQ(back->frameDiameter, row.frameDiameter ? 9.0 : 0.0);
        }
    }
}

TEST(DatumBody, TargetCodePrecisionAndSizeTravelInThatOrder) {
    const auto datum = FullDatum(false);
    // Without properties the record holds a single 0 flag in their place, so no table has to be
    // prepared and the bytes can be written out by hand.
    datum->textProperties = nullptr;
    // 6300 is the first version that carries the frame diameter, so the whole list of datum fields
    // is in the record.
    Writer writer(6300);
    const auto written = writer.Bits([&](RkSerialization& s) { datum->SerializeDatumData(s); });
    Writer byHand(6300);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        datum->SerializeMarkupData(s);
        s.WriteString(RkString(u"A"));
        s.WriteString(RkString(u"A1"));
        // An identifier has both target flags at 0; the 1 that follows is individually. These go
        // through WriteBool, whereas the presence flag of the properties after them goes through
        // WriteBoolean.
        s.WriteBool(0);
        s.WriteBool(0);
        s.WriteBool(1);
        s.WriteBoolean(0);
        // Code 3, precision 0.01 and target size 6.0 have distinct values, so two doubles that
        // changed places would show up. The frame diameter 9.0 comes last, as the newest field.
        s.WriteInteger(3);
        s.WriteDouble(0.01);
        s.WriteDouble(6.0);
        s.WriteDouble(9.0);
    }));
}

TEST(DatumBody, TwoDatumsSharingRegisteredPropertiesReadBackSharingOneObject) {
    const auto shared = TextProperties(0.5, 2);
    const auto first = FullDatum(false);
    const auto second = FullDatum(true);
    // FullDatum makes a properties object for each datum; replacing both with one object sets up
    // the sharing under test, and the table count of 1 confirms that it was registered once.
    first->textProperties = shared;
    second->textProperties = shared;
    Writer writer(8227);
    first->PrepareSerialize(writer.context);
    second->PrepareSerialize(writer.context);
    ASSERT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    // The two records follow each other without a gap, so the second can be read only if the first
    // consumed exactly its own bits. The sentinel check after reading says the same of the second.
    const auto bits = writer.Bits([&](RkSerialization& s) {
        first->Serialize(s);
        second->Serialize(s);
    });
    Reader reader(bits, 8227);
    // This is a new object with equal values, not the one that was written, so finding its pointer
    // in both markups proves that they took it from the read table at index 0.
    const auto table = TextProperties(0.5, 2);
    reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(table);
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_TRUE(As<RkMarkupDatum>(a) != nullptr && As<RkMarkupDatum>(b) != nullptr);
    EXPECT_EQ(As<RkMarkupDatum>(a)->textProperties.GetPointer(), table.GetPointer());
    EXPECT_EQ(As<RkMarkupDatum>(b)->textProperties.GetPointer(), table.GetPointer());
}

// The leaders of older datum streams.

struct LeaderCase {
    const char* name;
    std::uint32_t version;
    bool target;
    // The leader's end symbol before writing; kind 0: none.
    std::uint32_t kind;
    double size, angle;
    // What it reads back as.
    std::uint32_t readKind;
    double readSize, readAngle;
};

RkgCountedPtr<RkMarkupDatum> DatumWithLeader(bool target, std::uint32_t kind, double size, double angle) {
    auto datum = FullDatum(target);
    // The leader comes from a temporary counted pointer that ends with this statement, so the
    // datum has to hold its own reference for the leader to live on in the returned datum.
    datum->AddLeader(palvex::test::Leader({{1.0, 2.0}, {3.0, 4.0}}, 2,
                                          kind != 0 ? new RkLeaderSymbol(kind, size, angle) : nullptr)
                         .GetPointer());
    return datum;
}

TEST(DatumLeaders, OldIdentifiersGetDatumTriangleSymbolsAndOthersAreLeftAlone) {
    // Identifiers from 4071 to 6278 come back with kind 25. An existing symbol keeps its size and
    // angle, so 14, 2.5, 45.0 written at 5000 becomes 25, 2.5, 45.0; a missing one becomes 25,
    // 0.0, 30.0. At 6279 the 14 stays, and targets are left as they were written.
    const LeaderCase cases[] = {
        // Below 4191 a leader's symbol travels as its kind alone.
        {"identifier at 4071", 4071, false, 14, 2.5, 45.0, 25, 0.0, 30.0},
        {"no symbol at 4071", 4071, false, 0, 0.0, 0.0, 25, 0.0, 30.0},
        {"identifier at 5000", 5000, false, 14, 2.5, 45.0, 25, 2.5, 45.0},
        {"identifier at 6278", 6278, false, 3, 1.5, 60.0, 25, 1.5, 60.0},
        {"no symbol at 5000", 5000, false, 0, 0.0, 0.0, 25, 0.0, 30.0},
        {"no symbol at 6278", 6278, false, 0, 0.0, 0.0, 25, 0.0, 30.0},
        {"triangle kept", 5000, false, 25, 2.0, 10.0, 25, 2.0, 10.0},
        {"identifier at 6279", 6279, false, 14, 2.5, 45.0, 14, 2.5, 45.0},
        {"identifier at 6299", 6299, false, 14, 2.5, 45.0, 14, 2.5, 45.0},
        {"target at 5000", 5000, true, 14, 2.5, 45.0, 14, 2.5, 45.0},
        // Below 4071 a leader carries no symbol record.
        {"identifier at 4070", 4070, false, 14, 2.5, 45.0, 0, 0.0, 0.0},
        {"target without symbol", 5000, true, 0, 0.0, 0.0, 0, 0.0, 0.0},
    };
    for (const LeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto datum = DatumWithLeader(c.target, c.kind, c.size, c.angle);
        const auto read = NativeRoundTrip(*datum, c.version);
        const auto* back = As<RkMarkupDatum>(read);
        ASSERT_NE(back, nullptr);
        ASSERT_EQ(back->Leaders().size, 1u);
        const RkMarkupLeader* leader = back->Leaders().data[0].GetPointer();
        ASSERT_NE(leader, nullptr);
        // Both positions have to survive in the versions that change the symbol as well as in
        // those that don't.
        ASSERT_EQ(leader->Positions().size, 2u);
        if (c.readKind == 0) {
            EXPECT_EQ(leader->GetEndSymbol().GetPointer(), nullptr);
            continue;
        }
        ASSERT_NE(leader->GetEndSymbol().GetPointer(), nullptr);
        // Symbols are compared by value, so kind, size and angle are checked in one go.
        EXPECT_EQ(*leader->GetEndSymbol(), RkLeaderSymbol(c.readKind, c.readSize, c.readAngle));
    }
}

TEST(DatumLeaders, ASymbolSharedWithAnotherMarkupKeepsItsKind) {
    // One table symbol, by index in a note's leader and in the datum's: the
    // datum's leader gets a triangle of its own and the note's arrow stays.
    const RkgCountedPtr<RkLeaderSymbol> arrow(new RkLeaderSymbol(14, 2.5, 45.0));
    RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
    // The note and both datum leaders hold the same symbol object, so registering them below gives
    // one table entry and three uses of it.
    note->AddLeader(palvex::test::Leader({{0.0, 0.0}}, 1, arrow.GetPointer()).GetPointer());
    auto datum = FullDatum(false);
    // Properties would be registered too and written as an index, and the reader below is given a
    // symbol table entry but no properties entry.
    datum->textProperties = nullptr;
    datum->AddLeader(palvex::test::Leader({{1.0, 1.0}}, 1, arrow.GetPointer()).GetPointer());
    datum->AddLeader(palvex::test::Leader({{2.0, 2.0}}, 1, arrow.GetPointer()).GetPointer());
    // 5000 lies within the versions whose identifiers get their leader symbols changed on reading.
    Writer writer(5000);
    note->PrepareSerialize(writer.context);
    datum->PrepareSerialize(writer.context);
    ASSERT_EQ(writer.context.MarkupGlobals().LeaderSymbolTable.Count(), 1u);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        note->Serialize(s);
        datum->Serialize(s);
    });
    Reader reader(bits, 5000);
    const RkgCountedPtr<RkLeaderSymbol> table(new RkLeaderSymbol(14, 2.5, 45.0));
    // This equal symbol takes index 0 in the read table, the index that all three leaders carry in
    // the stream.
    reader.context.MarkupGlobals().LeaderSymbolTable.FindOrAdd(table);
    RkgCountedPtr<RkMarkup> readNote;
    RkgCountedPtr<RkMarkup> readDatum;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, readNote), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, readDatum), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_EQ(readNote->Leaders().size, 1u);
    EXPECT_EQ(readNote->Leaders().data[0]->GetEndSymbol().GetPointer(), table.GetPointer());
    // The table entry itself has to be unchanged after the datum was read. Setting kind 25
    // directly on the shared symbol would turn the note's arrow into a triangle as well.
    EXPECT_EQ(*table, RkLeaderSymbol(14, 2.5, 45.0));
    ASSERT_EQ(readDatum->Leaders().size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const RkLeaderSymbol* symbol = readDatum->Leaders().data[i]->GetEndSymbol().GetPointer();
        ASSERT_NE(symbol, nullptr);
        // The datum's leaders must have left the table's object for one with the same size and
        // angle and kind 25.
        EXPECT_NE(symbol, table.GetPointer());
        EXPECT_EQ(*symbol, RkLeaderSymbol(25, 2.5, 45.0));
    }
}

TEST(DatumLeaders, OldStreamsDropTheLeadersKey10202DataAndNewerOnesKeepIt) {
    struct Row {
        std::uint32_t version;
        bool target;
        bool kept;
    };
    // 4070 and 6300 and above: the reader does not look at the leaders.
    const Row rows[] = {{4070, false, true}, {4071, false, false}, {6278, true, false},
                        {6299, false, false}, {6300, false, true}, {8227, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        // The update is called directly and needs nothing but the version from the stream, so a
        // reader without any bytes will do; status 0 below confirms that it did not try to read.
        Reader reader({}, row.version);
        auto datum = DatumWithLeader(row.target, 0, 0.0, 0.0);
        RkMarkupLeader* leader = datum->Leaders().data[0].GetPointer();
        leader->AddAdditionalData(new RkgAdditionalDataBaseTypes(kRkLeaderTranslateMarkKey, 0, 0));
        ASSERT_TRUE(leader->HasTranslateMark());
        // The answer is 1 as well for versions where there is nothing to change, such as 4070 and
        // 8227.
        ASSERT_EQ(palvex::detail::UpdateOldDatumLeaders(reader.stream, *datum), 1u);
        EXPECT_EQ(leader->HasTranslateMark(), row.kept);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        // The symbol is left to identifiers up to 6278.
        const bool triangle = !row.target && row.version >= 4071 && row.version <= 6278;
        EXPECT_EQ(leader->GetEndSymbol().GetPointer() != nullptr, triangle);
    }
}

TEST(DatumLeaders, ATriangleThatCannotBeMadeFailsWithStatusTwoAndLeaksNothing) {
    {
        // The read-error trace keeps its first record for good.
        Reader warmUp({}, 1);
        RkgCountedPtr<RkMarkup> markup;
        CreateMarkupFromTypeId(warmUp.stream, markup);
    }
    // Counting starts after the warm-up, because the trace record that stays allocated would
    // otherwise show up as a leak.
    const palvex::test::BlockBalance balance;
    {
        Reader reader({}, 5000);
        // A leader without symbol: the new symbol is the one block made.
        auto datum = DatumWithLeader(false, 0, 0.0, 0.0);
        std::uint32_t result = 1;
        {
            // Blocks of the symbol's size and larger fail while this object lives. Its scope holds
            // the update call alone, so that the checks after it, and the datum built before it,
            // can allocate as usual.
            const palvex::test::FailingBlocksFrom failing(sizeof(RkLeaderSymbol));
            result = palvex::detail::UpdateOldDatumLeaders(reader.stream, *datum);
        }
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 2u);
        // After the failure the leader is as it was, without a symbol, which is why the same datum
        // can be used for the second attempt.
        EXPECT_EQ(datum->Leaders().data[0]->GetEndSymbol().GetPointer(), nullptr);
        // Without the failure the same datum gets its triangle.
        Reader again({}, 5000);
        ASSERT_EQ(palvex::detail::UpdateOldDatumLeaders(again.stream, *datum), 1u);
        ASSERT_NE(datum->Leaders().data[0]->GetEndSymbol().GetPointer(), nullptr);
    }
    // Reader and datum are gone by this point, as their scope has closed, so a block still counted
    // here would be one that nobody released.
    EXPECT_EQ(balance.Net(), 0);
}

// Damage.

// Every 7th bit short of the whole record: each cut answers 0 with a status
// (zero bits left at the end may still read as a whole record, then without
// one), some cut fails, and what the failed reads made is gone.
void ExpectEveryCutFails(RkMarkup& markup, std::uint32_t version) {
    Writer writer(version);
    const auto bits = writer.Bits([&](RkSerialization& s) { markup.Serialize(s); });
    std::uint32_t failures = 0;
    const palvex::test::BlockBalance balance;
    // The cut stays more than eight bits short of the end. For a record of 20 bytes, 160 bits, the
    // cuts run 0, 7, 14 and so on up to 147. As 7 and 8 share no factor, the cuts pass through all
    // bit positions within a byte.
    for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 7) {
        std::vector<std::uint8_t> part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut / 8));
        if (cut % 8 != 0) {
            // Keeps the leading bits of the byte that is cut and clears the rest. For cut 14, byte
            // 0 is kept whole and 14 % 8 = 6 gives a mask whose low byte is 0xFC, the top six bits
            // of byte 1.
            part.push_back(static_cast<std::uint8_t>(bits[cut / 8] & (0xFF00u >> (cut % 8))));
        }
        Reader reader(part, version);
        RkgCountedPtr<RkMarkup> back;
        const std::uint32_t result = CreateMarkupFromTypeId(reader.stream, back);
        // Result and status have to agree both ways: a 0 with no status would hide the error from
        // a caller that looks at the stream, and a 1 with a status would report a broken record as
        // read.
        EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << markup.GetType() << ' ' << version << ' ' << cut;
        failures += result == 0 ? 1 : 0;
    }
    // Guards the loop against passing with nothing tested, as it would if all cuts read as whole
    // records.
    EXPECT_GT(failures, 0u) << markup.GetType() << ' ' << version;
    EXPECT_EQ(balance.Net(), 0) << markup.GetType() << ' ' << version;
}

TEST(BalloonDatumDamage, ABodyCutAtEverySeventhBitFailsWithAStatus) {
    {
        // The read-error trace keeps its first record for good.
        Reader warmUp({}, 1);
        RkgCountedPtr<RkMarkup> markup;
        CreateMarkupFromTypeId(warmUp.stream, markup);
    }
    // The versions fall into different spans of the fields: 4100 has datum properties but no
    // balloon properties yet, and the later ones add fonts, texts, target values and the frame
    // diameter. Those from 4100 to 6200 also send the identifier's leader through the symbol
    // update.
    for (const std::uint32_t version : {4100u, 4191u, 4349u, 5270u, 6200u, 6300u, 8227u}) {
        // ExpectEveryCutFails writes without registering anything, so fonts and properties lie
        // inline and the cuts also fall inside them.
        ExpectEveryCutFails(*FullBalloon(), version);
        ExpectEveryCutFails(*DatumWithLeader(false, 14, 2.5, 45.0), version);
        ExpectEveryCutFails(*FullDatum(true), version);
    }
}

TEST(BalloonDatumDamage, AHugeAdditionalTextCountFailsBeforeAnythingIsAllocated) {
    RkgCountedPtr<RkMarkupBalloon> balloon(new RkMarkupBalloon);
    Writer writer(8227);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        // The body is written field by field, without the type id that Serialize puts in front,
        // and so it is read below with Deserialize on a balloon made here.
        balloon->SerializeMarkupData(s);
        s.WriteUnsignedInteger(0);
        s.WriteString(RkString(u"1"));
        s.WriteBoolean(1);
        s.WriteString(RkString(u""));
        s.WriteBoolean(1);
        s.WriteBoolean(0);
        s.WriteDouble(1.0);
        // The count claims 1,073,741,824 texts in a stream of at most 160 bytes. Trusting it would
        // mean asking for an array of at least 1 GiB before the first text is read.
        s.WriteUnsignedInteger(1u << 30);
        // These words keep bits in the stream behind the count, so that the read does not fail
        // merely because the stream ends there.
        for (int i = 0; i < 16; ++i) {
            s.WriteUnsignedInteger(0xFFFFFFFF);
        }
    });
    EXPECT_LE(bits.size(), 160u);
    Reader reader(bits, 8227);
    const palvex::test::LargestBlockWatch watch;
    RkgCountedPtr<RkMarkupBalloon> back(new RkMarkupBalloon);
    EXPECT_EQ(back->Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    // Small blocks, such as those for the balloon and its first strings, are allowed; the limit of
    // 64 KiB is far below what an array sized by the count would take.
    EXPECT_LE(watch.Largest(), 65536u);
    EXPECT_EQ(Utf16(back->firstText), u"1");
}

// The PRC semantic block.

class BalloonDatumBlocks : public palvex::test::SessionTest {};

TEST_F(BalloonDatumBlocks, BalloonsAndDatumsComeBackFromTheirEntitiesWithTheirFieldsAndSharedParts) {
    const auto shared = TextProperties(0.75, 3);
    const auto balloon = FullBalloon();
    balloon->textProperties = shared;
    // The value has a bit set in each of its two bytes, so a flag word cut to one byte would not
    // compare equal.
    balloon->flagWord = 0x0401;
    const auto identifier = FullDatum(false);
    identifier->textProperties = shared;
    const auto target = FullDatum(true);
    // The third markup has no properties, to check that it does not pick up the shared object of
    // the two before it.
    target->textProperties = nullptr;
    const auto read = palvex::test::PrcBlockRoundTrip({balloon.GetPointer(), identifier.GetPointer(),
                                                       target.GetPointer()});
    // The entries are indexed next, so a wrong count has to stop the test here.
    ASSERT_EQ(read.size(), 3u);
    const auto* readBalloon = As<RkMarkupBalloon>(read[0]);
    const auto* readIdentifier = As<RkMarkupDatum>(read[1]);
    const auto* readTarget = As<RkMarkupDatum>(read[2]);
    ASSERT_TRUE(readBalloon != nullptr && readIdentifier != nullptr && readTarget != nullptr);
    EXPECT_EQ(readBalloon->kind, 3u);
    EXPECT_EQ(readBalloon->flagWord, 0x0401);
    EXPECT_EQ(Utf16(readBalloon->firstText.GetFont()), u"Arial");
    EXPECT_EQ(Utf16(readBalloon->secondText.GetFont()), u"Courier");
    EXPECT_EQ(readBalloon->diameter, 8.5);
    ASSERT_EQ(readBalloon->additionalTexts.size, 2u);
    ASSERT_NE(readBalloon->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(readBalloon->textProperties->SlantAngle, 0.75);
    // One object for the two markups that shared it.
    EXPECT_EQ(readIdentifier->textProperties.GetPointer(), readBalloon->textProperties.GetPointer());
    EXPECT_EQ(Utf16(readIdentifier->firstText), u"A");
    EXPECT_EQ(readIdentifier->target, 0);
    EXPECT_EQ(readIdentifier->targetCode, 3);
    EXPECT_EQ(readIdentifier->precision, 0.01);
    EXPECT_EQ(readIdentifier->frameDiameter, 9.0);
    EXPECT_EQ(readTarget->target, 1);
    EXPECT_EQ(readTarget->targetFlag, 1);
    EXPECT_EQ(readTarget->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(readTarget->targetSize, 6.0);
}

}  // namespace

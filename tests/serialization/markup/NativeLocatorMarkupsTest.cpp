// The own-format bodies of the locator and the measurement point markups:
// what each version carries, texts with their font names, the text
// properties as a shared part, and damaged bodies.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "serialization/MarkupBlockRoundTrip.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

using Writer = palvex::test::RecordWriter;
using Reader = palvex::test::RecordReader;
using palvex::test::As;
using palvex::test::NativeRoundTrip;
using palvex::test::SamePoint;
using palvex::test::TextProperties;
using palvex::test::TextWithFont;
using palvex::test::Utf16;

// A locator whose fields differ from the defaults where a default could hide a loss. The texts
// cover a text with a font, an empty one without, and a further list that mixes both. The expected
// values in the tests below repeat these literals.
RkgCountedPtr<RkMarkupLocator> FullLocator() {
    RkgCountedPtr<RkMarkupLocator> locator(new RkMarkupLocator);
    locator->locatorKind = 2;
    // One kind is left at none, so that the marker value travels next to ordinary numbers.
    locator->locatorSubKind = RkMarkupLocator::kNone;
    locator->frameKind = 3;
    locator->axes = 6;
    locator->unsignedValue = 17;
    locator->signedValue = -5;
    // Bits 0, 2 and 4 are set. The field goes out through WriteCharacter, not as an integer.
    locator->optionLetters = 0x15;
    locator->firstText = TextWithFont(u"P1", u"Arial");
    locator->secondText = TextWithFont(u"", nullptr);
    locator->furtherTexts.Append(TextWithFont(u"F1", u"Courier"));
    locator->furtherTexts.Append(TextWithFont(u"F2", nullptr));
    locator->position = Point3(1, 2, 3);
    locator->secondPoint = Point3(4, 5, 6);
    locator->thirdPoint = Point3(-1, -2, -3);
    locator->fourthPoint = Point3(0.5, 0.25, 0.125);
    // This value and the precision below are carried from 4343 on. Both differ from what a new
    // locator holds, kNone and 1.0, so a reader that skipped them would be noticed.
    locator->secondUnsignedValue = 42;
    locator->coordinatePrecision = 0.001;
    locator->textProperties = TextProperties(0.25, 4);
    return locator;
}

RkgCountedPtr<RkMarkupMeasurementPoint> FullPoint() {
    RkgCountedPtr<RkMarkupMeasurementPoint> point(new RkMarkupMeasurementPoint);
    point->unsignedValue = 9;
    // The number is a text: its leading zeros have to survive, which they would not in a numeric
    // field.
    point->number = RkString(u"0042");
    point->texts.Append(TextWithFont(u"T", u"Arial"));
    point->firstPoint = Point3(1, 1, 1);
    point->secondPoint = Point3(2, 2, 2);
    point->thirdPoint = Point3(3, 3, 3);
    point->fourthPoint = Point3(4, 4, 4);
    point->textProperties = TextProperties(0.5, 2);
    return point;
}

// The locator.

TEST(LocatorBody, EachVersionCarriesItsFields) {
    struct Row {
        std::uint32_t version;
        bool fonts, precision;
    };
    // The rows come in pairs around the two changes: 4342 and 4343 for the second unsigned value
    // and the precision, 4348 and 4349 for the font names. So 4343 and 4348 have the precision but
    // no fonts.
    const Row rows[] = {{4100, false, false}, {4342, false, false}, {4343, false, true}, {4348, false, true},
                        {4349, true, true},   {6300, true, true},   {8227, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.version);
        const auto locator = FullLocator();
        const auto read = NativeRoundTrip(*locator, row.version);
        const auto* back = As<RkMarkupLocator>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->locatorKind, 2u);
        EXPECT_EQ(back->locatorSubKind, RkMarkupLocator::kNone);
        EXPECT_EQ(back->frameKind, 3u);
        EXPECT_EQ(back->axes, 6u);
        EXPECT_EQ(back->unsignedValue, 17u);
        EXPECT_EQ(back->signedValue, -5);
        EXPECT_EQ(back->optionLetters, 0x15);
        EXPECT_EQ(Utf16(back->firstText), u"P1");
        EXPECT_EQ(Utf16(back->firstText.GetFont()), row.fonts ? u"Arial" : u"");
        EXPECT_EQ(Utf16(back->secondText), u"");
        // The size has to be right before the elements are looked at, hence an assertion that ends
        // the test.
        ASSERT_EQ(back->furtherTexts.size, 2u);
        EXPECT_EQ(Utf16(back->furtherTexts.data[0]), u"F1");
        EXPECT_EQ(Utf16(back->furtherTexts.data[0].GetFont()), row.fonts ? u"Courier" : u"");
        EXPECT_EQ(Utf16(back->furtherTexts.data[1]), u"F2");
        EXPECT_TRUE(SamePoint(back->position, Point3(1, 2, 3)));
        EXPECT_TRUE(SamePoint(back->secondPoint, Point3(4, 5, 6)));
        EXPECT_TRUE(SamePoint(back->thirdPoint, Point3(-1, -2, -3)));
        EXPECT_TRUE(SamePoint(back->fourthPoint, Point3(0.5, 0.25, 0.125)));
        ASSERT_NE(back->textProperties.GetPointer(), nullptr);
        EXPECT_EQ(back->textProperties->Weight, 4);
        // Below 4343 these two are not in the record, and the copy keeps what its constructor gave
        // it: at 4342 that is kNone and 1.0, though the source held 42 and 0.001.
        EXPECT_EQ(back->secondUnsignedValue, row.precision ? 42u : RkMarkupLocator::kNone);
        EXPECT_EQ(back->coordinatePrecision, row.precision ? 0.001 : 1.0);
    }
    // None travels as -1 and comes back as none.
    const auto none = FullLocator();
    // Two fields are tried because they are written differently: the kind as an unsigned integer
    // holding kNone, the second unsigned value as a signed -1.
    none->secondUnsignedValue = RkMarkupLocator::kNone;
    none->locatorKind = RkMarkupLocator::kNone;
    const auto read = NativeRoundTrip(*none, 8227);
    ASSERT_NE(As<RkMarkupLocator>(read), nullptr);
    EXPECT_EQ(As<RkMarkupLocator>(read)->secondUnsignedValue, RkMarkupLocator::kNone);
    EXPECT_EQ(As<RkMarkupLocator>(read)->locatorKind, RkMarkupLocator::kNone);
}

TEST(LocatorBody, TheFieldsFollowTheBaseInTheirOrder) {
    RkgCountedPtr<RkMarkupLocator> locator(new RkMarkupLocator);
    locator->firstText = TextWithFont(u"P", u"Arial");
    locator->secondText = TextWithFont(u"Q", u"Mono");
    locator->signedValue = -1;
    locator->optionLetters = 3;
    locator->position = Point3(1, 2, 3);
    // At 4349 the record has both the font names and the two closing fields, so a single
    // comparison covers the complete body.
    Writer writer(4349);
    // Only the first text's font name is registered: the second travels
    // inline.
    writer.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    // PrepareSerialize is left out on purpose. It would register "Mono" as well, and the inline
    // form of a font name would not be seen.
    const auto written = writer.Bits([&](RkSerialization& s) { locator->SerializeLocatorData(s); });
    Writer byHand(4349);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        locator->SerializeMarkupData(s);
        // The five unsigned fields at the front start as kNone in a new locator, not as zero.
        for (int i = 0; i < 5; ++i) {
            s.WriteUnsignedInteger(RkMarkupLocator::kNone);
        }
        s.WriteInteger(-1);
        s.WriteCharacter(3);
        s.WriteString(RkString(u"P"));
        // After a text comes a flag, and 0 means that a font follows. The font is an index into
        // the table of names: "Arial" is its first entry, so 0.
        s.WriteBoolean(0);
        s.WriteInteger(0);
        s.WriteString(RkString(u"Q"));
        s.WriteBoolean(0);
        // Index -1 says that the name is not in the table and is spelled out right behind it.
        s.WriteInteger(-1);
        s.WriteString(RkString(u"Mono"));
        s.WriteUnsignedInteger(0);  // no further texts
        Point3(1, 2, 3).Serialize(s);
        for (int i = 0; i < 3; ++i) {
            Point3().Serialize(s);
        }
        s.WriteBoolean(0);  // no text properties
        // The second unsigned value, still none and therefore a signed -1, followed by the default
        // precision. Below 4343 the body would end with the flag before this line.
        s.WriteInteger(-1);
        s.WriteDouble(1.0);
    }));
}

TEST(LocatorBody, ThePrepareRegistersPropertiesAndEveryFontName) {
    const auto locator = FullLocator();
    const auto point = FullPoint();
    // Below 4349 too: the names are registered, though not referred to.
    for (const std::uint32_t version : {4100u, 8227u}) {
        SCOPED_TRACE(version);
        Writer writer(version);
        locator->PrepareSerialize(writer.context);
        point->PrepareSerialize(writer.context);
        const MarkupGlobalsTables& tables = writer.context.MarkupGlobals();
        // The two markups hold different properties, 0.25 with 4 and 0.5 with 2, so they get two
        // entries. Equal or shared ones would give one, as the next test shows.
        EXPECT_EQ(tables.TextPropertiesTable.Count(), 2u);
        // "Arial" is used by the locator and by the point but is entered once; texts without a
        // font add nothing.
        EXPECT_EQ(tables.FontNames().size, 2u);
        // Indexes follow the order in which names are first met: the locator's first text comes
        // before its further texts, and the point is prepared last.
        EXPECT_EQ(tables.FindFontName(RkString(u"Arial")), 0);
        EXPECT_EQ(tables.FindFontName(RkString(u"Courier")), 1);
    }
}

TEST(LocatorBody, TwoMarkupsSharingRegisteredPropertiesReadBackSharingOneObject) {
    const auto shared = TextProperties(0.25, 4);
    const auto locator = FullLocator();
    const auto point = FullPoint();
    locator->textProperties = shared;
    point->textProperties = shared;
    Writer writer(8227);
    // Both markups are prepared before either is written, because the records hold indexes into
    // the finished tables.
    locator->PrepareSerialize(writer.context);
    point->PrepareSerialize(writer.context);
    ASSERT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        locator->Serialize(s);
        point->Serialize(s);
    });
    Reader reader(bits, 8227);
    // A second object with equal contents, not the shared one itself. Finding its address in the
    // markups proves that they took it from the reader's table.
    const auto table = TextProperties(0.25, 4);
    reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(table);
    // The tables are filled by hand in the order in which the prepare filled the writer's. With
    // the two names swapped, the indexes in the records would give the further text "Arial"
    // instead of "Courier".
    reader.context.MarkupGlobals().AddFontName(RkString(u"Arial"));
    reader.context.MarkupGlobals().AddFontName(RkString(u"Courier"));
    RkgCountedPtr<RkMarkup> a;
    RkgCountedPtr<RkMarkup> b;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, a), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, b), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_TRUE(As<RkMarkupLocator>(a) != nullptr && As<RkMarkupMeasurementPoint>(b) != nullptr);
    EXPECT_EQ(As<RkMarkupLocator>(a)->textProperties.GetPointer(), table.GetPointer());
    EXPECT_EQ(As<RkMarkupMeasurementPoint>(b)->textProperties.GetPointer(), table.GetPointer());
    EXPECT_EQ(Utf16(As<RkMarkupLocator>(a)->furtherTexts.data[0].GetFont()), u"Courier");

    // Inline, an equal entry of the read table takes their place.
    const auto inlined = NativeRoundTrip(*point, 8227, {}, [&](RkDeserializationContext& context) {
        // The entry has to be in the context before the record is read. The record holds the
        // properties in full, and the reader then uses the equal entry it finds instead of keeping
        // a new object.
        context.MarkupGlobals().TextPropertiesTable.FindOrAdd(table);
    });
    ASSERT_NE(As<RkMarkupMeasurementPoint>(inlined), nullptr);
    EXPECT_EQ(As<RkMarkupMeasurementPoint>(inlined)->textProperties.GetPointer(), table.GetPointer());
}

TEST(LocatorBody, AStreamEndingInsideThePointsFailsWithAStatusAndKeepsWhatWasRead) {
    const auto locator = FullLocator();
    Writer writer(8227);
    // The whole body up to the second point, then a third of the third.
    const auto bits = palvex::test::SerializedBits(writer.context, [&](RkSerialization& s) {
        locator->SerializeMarkupData(s);
        // The first of the five unsigned fields, the locator kind. Its value 7 is looked for after
        // the failure.
        s.WriteUnsignedInteger(7);
        for (int i = 0; i < 4; ++i) {
            s.WriteUnsignedInteger(1);
        }
        s.WriteInteger(0);
        s.WriteCharacter(0);
        s.WriteString(RkString(u"x"));
        // Flag 1 after a text means that it has no font, so the next text follows at once.
        s.WriteBoolean(1);
        s.WriteString(RkString(u"y"));
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(0);
        Point3(9, 9, 9).Serialize(s);
        Point3(8, 8, 8).Serialize(s);
        // One of the three coordinates of the third point. The input ends where the second would
        // start.
        s.WriteDouble(1.0);
    });
    Reader reader(bits, 8227);
    RkgCountedPtr<RkMarkupLocator> back(new RkMarkupLocator);
    EXPECT_EQ(back->Deserialize(reader.stream), 0u);
    // The input marks where it ran out; the reader keeps that first status.
    EXPECT_EQ(reader.stream.GetStatus(), kRkgInputEnd);
    // A failed read does not reset the object: fields read before the end keep their new values,
    // and later ones stay as they were. Callers therefore have to go by the result, not by the
    // contents.
    EXPECT_EQ(back->locatorKind, 7u);
    EXPECT_EQ(Utf16(back->secondText), u"y");
    EXPECT_TRUE(SamePoint(back->secondPoint, Point3(8, 8, 8)));
    EXPECT_EQ(back->textProperties.GetPointer(), nullptr);
}

// The measurement point.

TEST(MeasurementPointBody, EachVersionCarriesItsFields) {
    // 4343 is not among the versions because this markup has no precision fields. The fonts from
    // 4349 are the one difference tested here.
    for (const std::uint32_t version : {4100u, 4348u, 4349u, 6300u, 8227u}) {
        SCOPED_TRACE(version);
        const auto point = FullPoint();
        const auto read = NativeRoundTrip(*point, version);
        const auto* back = As<RkMarkupMeasurementPoint>(read);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->unsignedValue, 9u);
        EXPECT_EQ(Utf16(back->number), u"0042");
        ASSERT_EQ(back->texts.size, 1u);
        EXPECT_EQ(Utf16(back->texts.data[0]), u"T");
        EXPECT_EQ(Utf16(back->texts.data[0].GetFont()), version >= 4349 ? u"Arial" : u"");
        EXPECT_TRUE(SamePoint(back->firstPoint, Point3(1, 1, 1)));
        EXPECT_TRUE(SamePoint(back->fourthPoint, Point3(4, 4, 4)));
        ASSERT_NE(back->textProperties.GetPointer(), nullptr);
        EXPECT_EQ(back->textProperties->Weight, 2);
    }
}

TEST(MeasurementPointBody, NoTextsAndNoPropertiesWriteACountAndAFlag) {
    RkgCountedPtr<RkMarkupMeasurementPoint> point(new RkMarkupMeasurementPoint);
    point->number = RkString(u"7");
    Writer writer(8227);
    const auto written = writer.Bits([&](RkSerialization& s) { point->SerializeMeasurementPointData(s); });
    Writer byHand(8227);
    EXPECT_EQ(written, byHand.Bits([&](RkSerialization& s) {
        point->SerializeMarkupData(s);
        // The unsigned value starts at 0 here, unlike the unsigned fields of the locator, which
        // start as kNone.
        s.WriteUnsignedInteger(0);
        s.WriteString(RkString(u"7"));
        s.WriteUnsignedInteger(0);
        for (int i = 0; i < 4; ++i) {
            Point3().Serialize(s);
        }
        // The record ends with this flag; the two fields that close a locator have no counterpart
        // here.
        s.WriteBoolean(0);
    }));
    const auto read = NativeRoundTrip(*point, 8227);
    ASSERT_NE(As<RkMarkupMeasurementPoint>(read), nullptr);
    EXPECT_EQ(As<RkMarkupMeasurementPoint>(read)->texts.size, 0u);
    EXPECT_EQ(As<RkMarkupMeasurementPoint>(read)->textProperties.GetPointer(), nullptr);
}

TEST(MeasurementPointBody, ANumberCutShortFailsWithStatusOne) {
    RkgCountedPtr<RkMarkupMeasurementPoint> point(new RkMarkupMeasurementPoint);
    Writer writer(8227);
    const auto bits = palvex::test::SerializedBits(writer.context, [&](RkSerialization& s) {
        point->SerializeMarkupData(s);
        s.WriteUnsignedInteger(5);
        // The text has 30 characters, so that taking 12 bytes off the end leaves the beginning of
        // the string and all that stands before it.
        s.WriteString(RkString(u"a number long enough to be cut"));
    });
    // Cut inside the number's characters.
    Reader reader(std::vector<std::uint8_t>(bits.begin(), bits.end() - 12), 8227);
    RkgCountedPtr<RkMarkupMeasurementPoint> back(new RkMarkupMeasurementPoint);
    EXPECT_EQ(back->Deserialize(reader.stream), 0u);
    // A string that breaks off counts as damage, status 1, whereas doubles that run out in the
    // locator test above report the end of the input.
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    EXPECT_EQ(back->unsignedValue, 5u);
}

TEST(MeasurementPointBody, APropertiesIndexOtherThanMinusOneOutsideTheTableFailsWithStatusOne) {
    RkgCountedPtr<RkMarkupMeasurementPoint> point(new RkMarkupMeasurementPoint);
    const auto table = TextProperties(0.5, 2);
    // A read table of one entry: index 0 names it, any other but -1 nothing.
    struct Case {
        std::int32_t index;
        std::uint32_t result;
    };
    // With one entry, 1 is the first index past the end and 7 lies well beyond it. The negative
    // ones would pass a check made against the upper bound alone. The test leaves out -1, since it
    // is not an error but the mark for properties that are not in the table.
    const Case cases[] = {{0, 1}, {1, 0}, {7, 0}, {-2, 0}, {INT32_MIN, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Writer writer(8227);
        Reader reader(writer.Bits([&](RkSerialization& s) {
                          point->SerializeMarkupData(s);
                          s.WriteUnsignedInteger(0);
                          s.WriteString(RkString(u"1"));
                          s.WriteUnsignedInteger(0);
                          for (int i = 0; i < 4; ++i) {
                              Point3().Serialize(s);
                          }
                          // Here 1 means that properties follow, the opposite of the flag behind a
                          // text, where 1 means that there is no font.
                          s.WriteBoolean(1);
                          s.WriteInteger(c.index);
                      }),
                      8227);
        // Filled before Deserialize, as the index is looked up during the read. With an empty
        // table, index 0 would fail as well.
        reader.context.MarkupGlobals().TextPropertiesTable.FindOrAdd(table);
        RkgCountedPtr<RkMarkupMeasurementPoint> back(new RkMarkupMeasurementPoint);
        EXPECT_EQ(back->Deserialize(reader.stream), c.result);
        EXPECT_EQ(reader.stream.GetStatus(), c.result == 1 ? 0u : 1u);
        // Both sides are true or false: the table's object is found in the markup exactly when the
        // read succeeded.
        EXPECT_EQ(back->textProperties.GetPointer() == table.GetPointer(), c.result == 1);
        // A failed read stops somewhere inside the record, so its position is checked after a
        // success alone.
        if (c.result == 1) {
            EXPECT_TRUE(reader.AtSentinel());
        }
    }
}

// Damage.

void ExpectEveryCutFails(RkMarkup& markup, std::uint32_t version) {
    // The markup is written without being prepared, so font names and properties stand inline and
    // the cuts fall into them too.
    Writer writer(version);
    const auto bits = writer.Bits([&](RkSerialization& s) { markup.Serialize(s); });
    std::uint32_t failures = 0;
    // Started once the full record exists, so that its storage is not counted. What the loop
    // allocates belongs to objects that end with each round, and the net count has to return to
    // zero.
    const palvex::test::BlockBalance balance;
    // As 7 and 8 share no divisor, the cuts reach every position within a byte: 0, 7, 14, 21 leave
    // 0, 7, 6 and 5 bits in the last one. The last 8 bits are not cut.
    for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 7) {
        std::vector<std::uint8_t> part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut / 8));
        if (cut % 8 != 0) {
            // Keeps the leading bits of the broken byte and clears the rest. For a cut at bit 21,
            // two whole bytes are copied, and 0xFF00 shifted right by 5 ends in 0xF8, which keeps
            // the top five bits of the third.
            part.push_back(static_cast<std::uint8_t>(bits[cut / 8] & (0xFF00u >> (cut % 8))));
        }
        // A new reader for each cut, because a stream keeps its first status and would carry a
        // failure into the next round.
        Reader reader(part, version);
        RkgCountedPtr<RkMarkup> back;
        const std::uint32_t result = CreateMarkupFromTypeId(reader.stream, back);
        // Zero bits left at the end may read as a whole record; whatever the
        // answer, the status agrees with it.
        EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << markup.GetType() << ' ' << version << ' ' << cut;
        failures += result == 0 ? 1 : 0;
    }
    // Single cuts may still read as a whole record, so they are not required to fail. If none did,
    // though, the loop would have shown nothing.
    EXPECT_GT(failures, 0u) << markup.GetType() << ' ' << version;
    EXPECT_EQ(balance.Net(), 0) << markup.GetType() << ' ' << version;
}

TEST(LocatorDamage, ABodyCutAtEverySeventhBitFailsWithAStatus) {
    {
        // The read-error trace keeps its first record for good.
        Reader warmUp({}, 1);
        RkgCountedPtr<RkMarkup> markup;
        // Reading from an empty input provokes the first error before any balance is taken.
        // Otherwise the record that the trace keeps would look like a leak in the first damaged
        // read.
        CreateMarkupFromTypeId(warmUp.stream, markup);
    }
    for (const std::uint32_t version : {4100u, 4343u, 4349u, 6200u, 8227u}) {
        // The temporary counted pointer lives until the call has returned, so the reference handed
        // over stays valid throughout.
        ExpectEveryCutFails(*FullLocator(), version);
        ExpectEveryCutFails(*FullPoint(), version);
    }
}

TEST(LocatorDamage, HugeTextCountsFailBeforeAnythingIsAllocated) {
    // Puts input behind the huge count, so that the read does not fail merely because the stream
    // stops there.
    const auto tail = [](RkSerialization& s) {
        for (int i = 0; i < 16; ++i) {
            s.WriteUnsignedInteger(0xFFFFFFFF);
        }
    };
    RkgCountedPtr<RkMarkupLocator> locator(new RkMarkupLocator);
    RkgCountedPtr<RkMarkupMeasurementPoint> point(new RkMarkupMeasurementPoint);
    // The two markups are different classes, so each case brings its own way to write the body and
    // to read it into a new object. The writing lambdas refer to the locator and the point above,
    // which must outlive the cases.
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
        std::function<std::uint32_t(Reader&)> read;
    };
    const Case cases[] = {
        {"further texts",
         [&](RkSerialization& s) {
             locator->SerializeMarkupData(s);
             for (int i = 0; i < 5; ++i) {
                 s.WriteUnsignedInteger(0);
             }
             s.WriteInteger(0);
             s.WriteCharacter(0);
             s.WriteString(RkString(u""));
             s.WriteBoolean(1);
             s.WriteString(RkString(u""));
             s.WriteBoolean(1);
             // The count of the further texts. All before it is valid, so that the read gets this
             // far: two empty texts, each with flag 1 for no font.
             s.WriteUnsignedInteger(1u << 30);
             tail(s);
         },
         [](Reader& r) { return RkgCountedPtr<RkMarkupLocator>(new RkMarkupLocator)->Deserialize(r.stream); }},
        {"measurement texts",
         [&](RkSerialization& s) {
             point->SerializeMarkupData(s);
             s.WriteUnsignedInteger(0);
             s.WriteString(RkString(u"1"));
             s.WriteUnsignedInteger(1u << 30);
             tail(s);
         },
         [](Reader& r) {
             return RkgCountedPtr<RkMarkupMeasurementPoint>(new RkMarkupMeasurementPoint)->Deserialize(r.stream);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Writer writer(8227);
        const auto bits = writer.Bits(c.write);
        // The input is tiny, which makes the claim of 1073741824 texts plainly impossible to meet.
        EXPECT_LE(bits.size(), 160u);
        Reader reader(bits, 8227);
        // The reader is already built, so the watch sees the blocks requested during the read,
        // including the new markup itself.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(c.read(reader), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        EXPECT_LE(watch.Largest(), 65536u);
    }
}

// The PRC semantic block.

class LocatorBlocks : public palvex::test::SessionTest {};

TEST_F(LocatorBlocks, LocatorsAndMeasurementPointsComeBackFromTheirEntitiesWithTheirFieldsAndSharedParts) {
    const auto shared = TextProperties(0.75, 3);
    const auto locator = FullLocator();
    locator->textProperties = shared;
    const auto point = FullPoint();
    point->textProperties = shared;
    // Not one of the fields that the layout above lists after SerializeMarkupData, so it checks
    // that more than the markup's own body comes back.
    point->frameAttachCode = 4;
    const auto read = palvex::test::PrcBlockRoundTrip({locator.GetPointer(), point.GetPointer()});
    // Both entities are indexed below in the order they were handed in, so the count has to be
    // right first.
    ASSERT_EQ(read.size(), 2u);
    const auto* readLocator = As<RkMarkupLocator>(read[0]);
    const auto* readPoint = As<RkMarkupMeasurementPoint>(read[1]);
    ASSERT_TRUE(readLocator != nullptr && readPoint != nullptr);
    EXPECT_EQ(readLocator->locatorSubKind, RkMarkupLocator::kNone);
    EXPECT_EQ(readLocator->optionLetters, 0x15);
    EXPECT_EQ(Utf16(readLocator->firstText.GetFont()), u"Arial");
    ASSERT_EQ(readLocator->furtherTexts.size, 2u);
    EXPECT_EQ(Utf16(readLocator->furtherTexts.data[0].GetFont()), u"Courier");
    EXPECT_TRUE(SamePoint(readLocator->fourthPoint, Point3(0.5, 0.25, 0.125)));
    EXPECT_EQ(readLocator->secondUnsignedValue, 42u);
    EXPECT_EQ(readLocator->coordinatePrecision, 0.001);
    ASSERT_NE(readLocator->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(readLocator->textProperties->SlantAngle, 0.75);
    // The two read markups are compared with each other and not with the original object, because
    // reading makes a new one. What has to survive is that both point to the same.
    EXPECT_EQ(readPoint->textProperties.GetPointer(), readLocator->textProperties.GetPointer());
    EXPECT_EQ(Utf16(readPoint->number), u"0042");
    EXPECT_EQ(readPoint->frameAttachCode, 4u);
    ASSERT_EQ(readPoint->texts.size, 1u);
    EXPECT_EQ(Utf16(readPoint->texts.data[0].GetFont()), u"Arial");
}

}  // namespace

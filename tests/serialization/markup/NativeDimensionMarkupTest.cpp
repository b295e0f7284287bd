// The own-format body of the dimension markup: what each version carries,
// the coded flag bits of old streams, shared lines and text properties by
// table index, values always inline, damaged bodies, and dimension markups
// through a whole PRC file and back with the interpretation option.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "model/RkAnnotationEntity.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

using Writer = palvex::test::RecordWriter;
using Reader = palvex::test::RecordReader;

// A null text pointer becomes an empty string, so a comparison through this helper can't tell a
// string that was never set from an empty one.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

// The type id is checked before the static cast, so both a null markup and one of another kind
// give null. The result borrows from the counted pointer passed in and is valid only while
// something still holds the markup.
const RkMarkupDimension* AsDimension(const RkgCountedPtr<RkMarkup>& markup) {
    return markup.GetPointer() != nullptr && markup->GetType() == kRkMarkupDimensionType
               ? static_cast<const RkMarkupDimension*>(markup.GetPointer())
               : nullptr;
}

// The whole record through the factory, the stream checked to end right
// after it.
RkgCountedPtr<RkMarkup> RoundTrip(RkMarkupDimension& markup, std::uint32_t version) {
    // The same version goes to the writer and the reader. The checks here are EXPECT, not ASSERT,
    // because ASSERT returns without a value and can't be used in a function that returns one.
    // After a failure the caller may therefore get an empty pointer and has to test it.
    Writer writer(version);
    std::uint32_t status = 0;
    const auto bits = writer.Bits([&](RkSerialization& s) {
        markup.Serialize(s);
        // The stream is reachable only inside the callback, so its status is copied out here for
        // the check below.
        status = s.GetStatus();
    });
    EXPECT_EQ(status, 0u) << version;
    // The reader starts with a context of its own and no tables are read into it, so whatever the
    // markup needs has to stand in the record itself.
    Reader reader(bits, version);
    RkgCountedPtr<RkMarkup> back;
    EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u) << version;
    EXPECT_EQ(reader.stream.GetStatus(), 0u) << version;
    EXPECT_TRUE(reader.AtSentinel()) << version;
    return back;
}

// A markup with every scalar field set and no parts.
void FillFields(RkMarkupDimension& markup) {
    // The numbers differ from field to field where the type leaves room, so two fields swapped on
    // the stream show up in the comparisons. The flag bits aren't set here; the version test sets
    // them for each case.
    markup.dimensionKind = 7;
    markup.measuredValue = 42.5;
    markup.valueSymbol = 1003;
    markup.firstText = RkString(u"first");
    markup.prefixText = RkString(u"R");
    markup.dualDisplay = 1;
    markup.SetPlacement(4, 1.5, -2.0);
    markup.SetEndSettingA(1, 3, 2);
    markup.SetEndSettingB(1, 5, 1);
    markup.lineOption = 0x0102;
    markup.optionWord = 0xABCDEF;
    markup.secondSymbol = 9;
    markup.endSettingAOverride = RkMarkupDimension::kEndSettingAOn;
}

// The body of a markup without parts, written field by field with the flag
// bits as they stand on the stream.
std::vector<std::uint8_t> BodyByHand(RkMarkupDimension& markup, std::uint32_t version, std::uint32_t flagBits) {
    // The order of these writes is the format under test: a field added to or moved in the
    // markup's own writer has to be changed here too. The shared markup data is written by the
    // markup's own method, so only what follows it is checked independently.
    return Writer(version).Bits([&](RkSerialization& s) {
        s.WriteTypeId(kRkMarkupDimensionType);
        markup.SerializeMarkupData(s);
        // The three zeros, like the two for the values further down, say that a part is absent. A
        // markup that has any of these parts would not match this body.
        s.WriteBoolean(0);  // text properties
        s.WriteBoolean(0);  // extension line
        s.WriteBoolean(0);  // dimension line
        s.WriteUnsignedInteger(markup.dimensionKind);
        s.WriteDouble(markup.measuredValue);
        s.WriteUnsignedInteger(markup.valueSymbol);
        s.WriteString(markup.firstText);
        s.WriteString(markup.prefixText);
        s.WriteUnsignedInteger(markup.dualDisplay);
        s.WriteUnsignedInteger(markup.placementCode);
        // Below 5349 the stream has room for only one coordinate of the offset, the y. The x is
        // lost, and the version test expects it back as 0.0 instead of 1.5.
        if (version < 5349) {
            s.WriteDouble(markup.placementOffset.y);
        } else {
            s.WriteDouble(markup.placementOffset.x);
            s.WriteDouble(markup.placementOffset.y);
        }
        // A goes before B, and within a setting the order is enabled, value, ends, so FillFields
        // gives 1, 3, 2 and then 1, 5, 1.
        for (const RkDimEndSetting* setting : {&markup.endSettingA, &markup.endSettingB}) {
            s.WriteUnsignedInteger(setting->enabled);
            s.WriteUnsignedInteger(setting->value);
            s.WriteUnsignedInteger(setting->ends);
        }
        s.WriteUnsignedInteger(markup.lineOption);
        // The caller passes the coded number, not the markup's own value, because the two differ
        // in old streams: a markup holding 1 has 3 here at version 4071.
        s.WriteUnsignedInteger(flagBits);
        s.WriteUnsignedInteger(markup.optionWord);
        s.WriteBoolean(0);  // value
        s.WriteBoolean(0);  // second value
        // These two fields end the record from 4324 on. Below that the record stops after the two
        // value flags, and both fields read back as 0.
        if (version >= 4324) {
            s.WriteUnsignedInteger(markup.secondSymbol);
            s.WriteUnsignedInteger(markup.endSettingAOverride);
        }
    });
}

// Below 4071 there is no dimension record: the markup travels as no markup,
// so that the list counting it stays readable.
TEST(DimensionMarkupRecord, Before4071ItIsWrittenAsNoMarkup) {
    RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension);
    FillFields(*markup);
    // 4070 is the last version without the record; the first case of the next test, 4071, is the
    // other side of that limit.
    for (const std::uint32_t v : {3100u, 4070u}) {
        Writer writer(v);
        const auto bits = writer.Bits([&](RkSerialization& s) { markup->Serialize(s); });
        // The whole output is a type id of 0, so none of the filled fields may leave a trace in
        // the stream.
        EXPECT_EQ(bits, Writer(v).Bits([](RkSerialization& s) { s.WriteTypeId(0); })) << v;
        Reader reader(bits, v);
        RkgCountedPtr<RkMarkup> back;
        // The factory reports success here although it hands back no markup: a null result alone
        // is not a read error, and callers have to look at the return value to tell the two apart.
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, back), 1u);
        EXPECT_EQ(back.GetPointer(), nullptr);
        EXPECT_TRUE(reader.AtSentinel());
    }
}

// One row of the version test. The same flag value is seen three ways: set on the markup, coded on
// the stream, and read back.
struct FieldCase {
    std::uint32_t version;
    // The value given to SetFlagBits5To6 before writing, from 0 to 3.
    std::uint32_t flagBits;
    // On the stream, and read back.
    std::uint32_t written;
    // Differs from the value set only for 3 below 6185: that is written as 0 and so comes back as
    // 0.
    std::uint32_t read;
};

TEST(DimensionMarkupRecord, EachVersionCarriesItsFieldsAndCodesTheFlagBits) {
    // The versions sit on both sides of each change: 4323 and 4324 for the trailing fields, 5348
    // and 5349 for the x offset, 6184 and 6185 for the flag coding. Below 6185 the values 1 and 2
    // travel as 3 and 4, while 3 has no code and becomes 0. From 6185 on the value is written as
    // it is.
    const FieldCase cases[] = {
        {4071, 1, 3, 1}, {4071, 2, 4, 2}, {4323, 3, 0, 0}, {4324, 0, 0, 0}, {5348, 1, 3, 1},
        {5349, 2, 4, 2}, {6184, 3, 0, 0}, {6185, 0, 0, 0}, {6185, 1, 1, 1}, {6185, 2, 2, 2},
        {6185, 3, 3, 3}, {8227, 3, 3, 3},
    };
    for (const FieldCase& c : cases) {
        RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension);
        FillFields(*markup);
        markup->SetFlagBits5To6(c.flagBits);
        Writer writer(c.version);
        const auto bits = writer.Bits([&](RkSerialization& s) { markup->Serialize(s); });
        // Comparing with the body written by hand catches an error made alike in writing and
        // reading, which the round trip below would not notice.
        EXPECT_EQ(bits, BodyByHand(*markup, c.version, c.written)) << c.version << ' ' << c.flagBits;
        // This counted pointer has to stay in scope for the rest of the loop body, since back only
        // borrows from it.
        const auto read = RoundTrip(*markup, c.version);
        const RkMarkupDimension* back = AsDimension(read);
        ASSERT_NE(back, nullptr) << c.version;
        EXPECT_EQ(back->GetFlagBits5To6(), c.read) << c.version << ' ' << c.flagBits;
        EXPECT_EQ(back->dimensionKind, 7u);
        EXPECT_EQ(back->measuredValue, 42.5);
        EXPECT_EQ(back->valueSymbol, 1003u);
        EXPECT_EQ(Text(back->firstText), u"first");
        EXPECT_EQ(Text(back->prefixText), u"R");
        EXPECT_EQ(back->dualDisplay, 1u);
        // Starting from 9.0, a value neither written nor expected, shows that GetPlacement sets
        // both outputs, also for old versions where x has to come out as 0.0.
        double x = 9.0;
        double y = 9.0;
        EXPECT_EQ(back->GetPlacement(x, y), 4u);
        EXPECT_EQ(x, c.version >= 5349 ? 1.5 : 0.0) << c.version;
        EXPECT_EQ(y, -2.0);
        std::uint32_t enabled = 0;
        std::uint16_t value = 0;
        std::uint16_t ends = 0;
        back->GetEndSettingA(enabled, value, ends);
        EXPECT_EQ(enabled, 1u);
        EXPECT_EQ(value, 3);
        EXPECT_EQ(ends, 2);
        back->GetEndSettingB(enabled, value, ends);
        EXPECT_EQ(value, 5);
        EXPECT_EQ(ends, 1);
        EXPECT_EQ(back->lineOption, 0x0102);
        EXPECT_EQ(back->optionWord, 0xABCDEFu);
        EXPECT_EQ(back->secondSymbol, c.version >= 4324 ? 9u : 0u) << c.version;
        EXPECT_EQ(back->endSettingAOverride, c.version >= 4324 ? RkMarkupDimension::kEndSettingAOn : 0u);
        EXPECT_EQ(back->textProperties.GetPointer(), nullptr);
        EXPECT_EQ(back->extentionLine.GetPointer(), nullptr);
        EXPECT_EQ(back->dimensionLine.GetPointer(), nullptr);
        EXPECT_EQ(back->value.Get(), nullptr);
        EXPECT_EQ(back->secondValue.Get(), nullptr);
    }
}

// Returns a raw new object, so the caller has to give it to an owner. SharedPair assigns it
// straight to a markup's value members.
RkDimValue* Value(const char16_t* text, double parameter) {
    auto* const value = new RkDimValue;
    value->valueText = RkStringWithFont(RkString(text));
    value->firstValueParameter = parameter;
    return value;
}

// Two markups that share an extension line, a dimension line and their text
// properties, each with its two values.
struct SharedPair {
    // The default initializers of the members below run before this body, so all five objects
    // exist by the time they are filled and linked.
    SharedPair() {
        properties->SlantAngle = 0.25;
        extension->SetExtentionLine1(true, 3.0, 4.0);
        extension->funnel = new RkDimFunnel(3, true, 1.0, 2.0, 3.0);
        line->firstSymbol = new RkDimLineSymbol(2, 0, 1.0f, 2.0f, 30.0f);
        line->SetSecondDirection(1, 45.0, 2.0);
        for (RkMarkupDimension* markup : {first.GetPointer(), second.GetPointer()}) {
            markup->textProperties = properties;
            markup->extentionLine = extension;
            markup->dimensionLine = line;
            // Value is called anew for each markup, so the two hold equal but separate objects.
            // That lets the tests tell values that were kept apart from values that were merged.
            markup->value = Value(u"10", 1.0);
            markup->secondValue = Value(u"0.39", 2.0);
            markup->dualDisplay = 1;
        }
    }
    RkgCountedPtr<RkMarkupTextProperties> properties{new RkMarkupTextProperties};
    RkgCountedPtr<RkDimExtentionLine> extension{new RkDimExtentionLine};
    RkgCountedPtr<RkDimLine> line{new RkDimLine};
    RkgCountedPtr<RkMarkupDimension> first{new RkMarkupDimension};
    RkgCountedPtr<RkMarkupDimension> second{new RkMarkupDimension};
};

TEST(DimensionMarkupRecord, SharedPartsAreWrittenOnceAndValuesAlwaysInline) {
    SharedPair pair;
    Writer writer(8227);
    // Preparing fills the tables of the writer's context and has to come before anything is
    // written. Both markups are prepared, so a count of 1 means the second found the entry made by
    // the first.
    pair.first->PrepareSerialize(writer.context);
    pair.second->PrepareSerialize(writer.context);
    const DimensionPartTables& written = writer.context.DimensionParts();
    EXPECT_EQ(written.ExtentionLineTable.Count(), 1u);
    EXPECT_EQ(written.DimLineTable.Count(), 1u);
    // Nobody registers the symbol directly; it gets into its table by way of the dimension line
    // that holds it.
    EXPECT_EQ(written.LineSymbolTable.Count(), 1u);
    EXPECT_EQ(writer.context.MarkupGlobals().TextPropertiesTable.Count(), 1u);
    // Values are no shared parts: no table holds them.
    EXPECT_EQ(written.ValueFormatTable.Count(), 0u);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        // The tables go ahead of the markups because a markup refers to its parts by index, and
        // the reader needs the entries before it can resolve one. The reads below have to keep
        // this order: text properties, dimension parts, then the two markups.
        writer.context.MarkupGlobals().TextPropertiesTable.Write(s);
        writer.context.DimensionParts().Write(s);
        pair.first->Serialize(s);
        pair.second->Serialize(s);
    });
    Reader reader(bits, 8227);
    ASSERT_EQ(reader.context.MarkupGlobals().TextPropertiesTable.Read(reader.stream), 1u);
    ASSERT_EQ(reader.context.DimensionParts().Read(reader.stream), 1u);
    RkgCountedPtr<RkMarkup> first;
    RkgCountedPtr<RkMarkup> second;
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, first), 1u);
    ASSERT_EQ(CreateMarkupFromTypeId(reader.stream, second), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    const RkMarkupDimension* a = AsDimension(first);
    const RkMarkupDimension* b = AsDimension(second);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    RkgCountedPtr<RkDimExtentionLine> entry;
    // Both markups must point at the very object held at index 0, not at an equal copy, which is
    // why pointers are compared before contents.
    reader.context.DimensionParts().ExtentionLineTable.GetAt(entry, 0);
    ASSERT_NE(a->extentionLine.GetPointer(), nullptr);
    EXPECT_EQ(a->extentionLine.GetPointer(), entry.GetPointer());
    EXPECT_EQ(b->extentionLine.GetPointer(), entry.GetPointer());
    EXPECT_TRUE(*a->extentionLine == *pair.extension);
    ASSERT_NE(a->dimensionLine.GetPointer(), nullptr);
    EXPECT_EQ(a->dimensionLine.GetPointer(), b->dimensionLine.GetPointer());
    ASSERT_NE(a->dimensionLine->firstSymbol.GetPointer(), nullptr);
    EXPECT_TRUE(*a->dimensionLine->firstSymbol == *pair.line->firstSymbol);
    ASSERT_NE(a->textProperties.GetPointer(), nullptr);
    EXPECT_EQ(a->textProperties.GetPointer(), b->textProperties.GetPointer());
    EXPECT_EQ(a->textProperties->SlantAngle, 0.25);
    ASSERT_TRUE(a->value && b->value && a->secondValue && b->secondValue);
    // The two values have the same contents in both markups, so different pointers show that
    // equality alone doesn't merge them.
    EXPECT_NE(a->value.Get(), b->value.Get());
    EXPECT_NE(a->secondValue.Get(), b->secondValue.Get());
    EXPECT_EQ(Text(a->value->valueText), u"10");
    EXPECT_EQ(Text(b->secondValue->valueText), u"0.39");
    EXPECT_EQ(b->secondValue->firstValueParameter, 2.0);
}

TEST(DimensionMarkupRecord, UnregisteredEqualLinesShareTheReadTablesEntry) {
    SharedPair pair;
    // Not prepared: every part inline.
    Writer writer(8227);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        pair.first->Serialize(s);
        pair.second->Serialize(s);
    });
    // Used with two readers over the same bits, one whose table was filled beforehand and one left
    // empty, so any difference in sharing comes from the table.
    const auto readBoth = [&](Reader& reader) {
        std::vector<RkgCountedPtr<RkMarkup>> out(2);
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, out[0]), 1u);
        EXPECT_EQ(CreateMarkupFromTypeId(reader.stream, out[1]), 1u);
        EXPECT_TRUE(reader.AtSentinel());
        return out;
    };
    {
        Reader reader(bits, 8227);
        // A clone equals the extension line but is another object. If the markups come back
        // pointing at it, they can only have got it from the reader's table.
        const RkgCountedPtr<RkDimExtentionLine> equal(pair.extension->Clone());
        reader.context.DimensionParts().ExtentionLineTable.FindOrAdd(equal);
        const auto read = readBoth(reader);
        EXPECT_EQ(AsDimension(read[0])->extentionLine.GetPointer(), equal.GetPointer());
        EXPECT_EQ(AsDimension(read[1])->extentionLine.GetPointer(), equal.GetPointer());
    }
    // With nothing in the table, each inline line becomes an object of its own: reading one
    // doesn't register it for the next.
    Reader reader(bits, 8227);
    const auto read = readBoth(reader);
    const RkMarkupDimension* a = AsDimension(read[0]);
    const RkMarkupDimension* b = AsDimension(read[1]);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_NE(a->extentionLine.GetPointer(), b->extentionLine.GetPointer());
    EXPECT_TRUE(*a->extentionLine == *b->extentionLine);
    // Inline symbols of the inline lines, equal but not shared.
    EXPECT_NE(a->dimensionLine.GetPointer(), b->dimensionLine.GetPointer());
}

TEST(DimensionMarkupRecord, ABodyCutAtEvery7thBitFailsWithAStatusAndLeaksNothing) {
    {
        // The read-error trace keeps its first record for good.
        Reader warmUp(std::vector<std::uint8_t>{}, 8227);
        RkgCountedPtr<RkMarkup> none;
        // Reading from an empty stream forces a first read error before any balance is taken.
        // Otherwise the record that stays allocated would be counted as a leak of the first cut
        // that fails.
        CreateMarkupFromTypeId(warmUp.stream, none);
    }
    // One version for each stretch of the format: without the trailing fields, with them but
    // without the x offset, and two with the x offset and the uncoded flag bits.
    for (const std::uint32_t v : {4071u, 5000u, 6200u, 8227u}) {
        SharedPair pair;
        FillFields(*pair.first);
        // The markup isn't prepared with this context, so its lines, symbol, funnel and text
        // properties are written inline and the cuts fall inside them as well.
        RkSerializationWriteContext context(v);
        const auto bits =
            palvex::test::SerializedBits(context, [&](RkSerialization& s) { pair.first->Serialize(s); });
        std::uint32_t failures = 0;
        // Since 7 and 8 have no common factor, the cuts pass through all eight bit positions
        // within a byte: 0, 7, 14, 21 and so on leave 0, 7, 6 and 5 bits over. The condition keeps
        // the longest cut more than eight bits short of the full data.
        for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 7) {
            std::vector<std::uint8_t> part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut / 8));
            if (cut % 8 != 0) {
                // Keeps the leading bits of the byte that is cut and clears the others. For a cut
                // at 14, one whole byte is copied and 6 bits remain: 0xFF00 shifted right by 6 is
                // 0x3FC, whose low byte 0xFC keeps the top six bits.
                part.push_back(static_cast<std::uint8_t>(bits[cut / 8] & (0xFF00u >> (cut % 8))));
            }
            // Taken after the shortened data is built, so that buffer isn't counted. The inner
            // block then destroys the reader and the markup before Net is asked, and only memory
            // that outlives them would show.
            const palvex::test::BlockBalance balance;
            std::uint32_t result = 0;
            {
                Reader reader(part, v);
                RkgCountedPtr<RkMarkup> back;
                result = CreateMarkupFromTypeId(reader.stream, back);
                // A cut body need not fail at every length. What is required is that result and
                // status agree, so that a caller may rely on either one.
                EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << v << ' ' << cut;
            }
            EXPECT_EQ(balance.Net(), 0) << v << ' ' << cut;
            failures += result == 0 ? 1 : 0;
        }
        // Guards against a loop that proves nothing: if no cut failed, the checks above would
        // never have seen the error path.
        EXPECT_GT(failures, 0u) << v;
    }
}

// Through a whole PRC file: the markup's block in its user data refers to the
// tables of the globals, which carry the shared parts once.
class PrcDimensionMarkups : public palvex::test::SessionTest {
protected:
    palvex::test::TempTree tree;
};

// The markup may already be held elsewhere, as SharedPair does, and is wrapped in a new counted
// pointer here. This relies on the count travelling with the object, so that the holders share one
// count.
void Annotate(RkPartDefinition& part, RkMarkup* markup) {
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
    item->GetMarkup() = RkgCountedPtr<RkMarkup>(markup);
    part.AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
}

// Looks only at the first product occurrence and gives an empty list when there is none or it has
// no part. An item without a markup still adds a null entry, so callers check each pointer. The
// pointers are borrowed from the model.
std::vector<RkMarkup*> MarkupsOf(RkModelFile& model) {
    std::vector<RkMarkup*> out;
    if (model.ProductOccurences().size == 0 || model.ProductOccurences().data[0]->GetPartDefinition() == nullptr) {
        return out;
    }
    const RkAnnotationEntityList& items = model.ProductOccurences().data[0]->GetPartDefinition()->AnnotationEntities();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkAnnotationEntity* entity = items.data[i].GetPointer();
        // The type test has to come before the cast, since the list can hold annotation entities
        // of other kinds.
        if (entity != nullptr && entity->IsOfType(kRkAnnotationItemType)) {
            out.push_back(static_cast<RkAnnotationItem*>(entity)->GetMarkup().GetPointer());
        }
    }
    return out;
}

TEST_F(PrcDimensionMarkups, ComeBackAsDimensionsSharingTheirPartsWithTheInterpretationOption) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    SharedPair pair;
    FillFields(*pair.first);
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat);
    // The functions that set named formats, like SavePrc, report success as 0, whereas the
    // factory, the table reads and LoadPrc's result use 1.
    ASSERT_EQ(SetNamedDimValueFormat(*format, RkString(u"NUM.DIMM")), 0u);
    // One format object is put into both values. The values themselves travel separately, but
    // their format is expected back as a single shared object.
    pair.first->value->valueFormat = format;
    pair.second->value->valueFormat = format;
    RkgCountedPtr<RkSimpleToleranceFormat> tolerance(new RkSimpleToleranceFormat);
    ASSERT_EQ(SetNamedToleranceFormat(*tolerance, RkString(u"TOL_NUM2")), 0u);
    // Only the first value gets a tolerance, so the second one has to come back without any; a
    // tolerance carried over from one value to the next would show.
    pair.first->value->toleranceFormat = tolerance.GetPointer();
    // Line styles go to the file's own table and come back as the session's.
    const std::uint16_t style = palvex::test::SessionStyle(1.0f, 0.5f, 0.0f, false);
    // The pair's markups hold these same two objects, so setting the style once here reaches both
    // of them.
    pair.extension->lineStyle = style;
    pair.line->lineStyle = style;
    Annotate(*part, pair.first.GetPointer());
    Annotate(*part, pair.second.GetPointer());
    const std::string path = tree.Path("dimensions.prc");
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);

    // A fresh model is loaded, so what is compared below can only have come from the file.
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    const std::vector<RkMarkup*> markups = MarkupsOf(*back);
    ASSERT_EQ(markups.size(), 2u);
    // The types are confirmed for both markups before the unchecked casts below.
    for (RkMarkup* markup : markups) {
        ASSERT_TRUE(markup != nullptr && markup->GetType() == kRkMarkupDimensionType);
    }
    const auto& a = static_cast<const RkMarkupDimension&>(*markups[0]);
    const auto& b = static_cast<const RkMarkupDimension&>(*markups[1]);
    EXPECT_EQ(a.measuredValue, 42.5);
    EXPECT_EQ(Text(a.firstText), u"first");
    EXPECT_EQ(a.optionWord, 0xABCDEFu);
    double x = 0.0;
    double y = 0.0;
    a.GetPlacement(x, y);
    // The x offset survives only in versions from 5349 on; a file saved in an older form would
    // give 0.0 here.
    EXPECT_EQ(x, 1.5);
    ASSERT_TRUE(a.extentionLine && a.dimensionLine && a.textProperties);
    EXPECT_EQ(a.extentionLine.GetPointer(), b.extentionLine.GetPointer());
    EXPECT_EQ(a.dimensionLine.GetPointer(), b.dimensionLine.GetPointer());
    EXPECT_EQ(a.textProperties.GetPointer(), b.textProperties.GetPointer());
    EXPECT_TRUE(*a.extentionLine == *pair.extension);
    EXPECT_EQ(a.extentionLine->lineStyle, style);
    EXPECT_EQ(a.dimensionLine->lineStyle, style);
    ASSERT_TRUE(a.dimensionLine->firstSymbol);
    EXPECT_TRUE(*a.dimensionLine->firstSymbol == *pair.line->firstSymbol);
    ASSERT_TRUE(a.value && b.value);
    ASSERT_TRUE(a.value->valueFormat && b.value->valueFormat);
    EXPECT_EQ(a.value->valueFormat.GetPointer(), b.value->valueFormat.GetPointer());
    EXPECT_EQ(Text(a.value->valueFormat->name), u"NUM.DIMM");
    EXPECT_EQ(a.value->valueFormat->levelCount, format->levelCount);
    ASSERT_TRUE(a.value->toleranceFormat);
    EXPECT_EQ(Text(a.value->toleranceFormat->name), u"TOL_NUM2");
    EXPECT_EQ(b.value->toleranceFormat.GetPointer(), nullptr);
    // The references a and b and the list of markups point into this model, so its occurrences are
    // cleared only after the last check.
    back->ClearProductOccurences();
    model->ClearProductOccurences();
}

}  // namespace

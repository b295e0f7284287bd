// The markup parts and fonts that a file structure lists once: identity and
// equality in the shared-part tables, the order of the globals tables by
// stream version, font names and font families.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fontmgr/RkFontMgr.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/MarkupGlobalsTables.h"
#include "streaming/RkMarkupReaders.h"
#include "serialization/SerializationTestSupport.h"
#include "support/CountingAllocator.h"
#include "support/FakeFontManager.h"
#include "support/SerializedBits.h"

namespace {

// Puts a new object under a counted pointer at once, with the pointer type deduced from the
// argument. Naming the type explicitly, as in Made<RkToleranceFormat>(...), gives a pointer to the
// base class, which the tolerance table takes.
template <class Part>
RkgCountedPtr<Part> Made(Part* part) {
    return RkgCountedPtr<Part>(part);
}

// A string without text gives a null pointer, from which a std::u16string must not be constructed,
// so it is compared as empty text.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }

// `count` text properties, leader symbols and leader stubs of their own.
void Fill(MarkupGlobalsTables& tables, std::uint32_t properties, std::uint32_t symbols, std::uint32_t stubs) {
    // The default-made parts have equal content, yet each adds an entry because FindOrAdd goes by
    // identity. Fill(tables, 1, 2, 3) therefore gives counts of 1, 2 and 3.
    for (std::uint32_t i = 0; i < properties; ++i) {
        tables.TextPropertiesTable.FindOrAdd(Made(new RkMarkupTextProperties));
    }
    for (std::uint32_t i = 0; i < symbols; ++i) {
        tables.LeaderSymbolTable.FindOrAdd(Made(new RkLeaderSymbol));
    }
    for (std::uint32_t i = 0; i < stubs; ++i) {
        tables.LeaderStubTable.FindOrAdd(Made(new RkMarkupLeaderStub));
    }
}

// Filing goes by object and FindEqual by content. Readers of the table have to keep the two apart,
// since equal content may sit under several indices.
TEST(MarkupReferenceTable, IdentityDecidesMembership) {
    MarkupGlobalsTables tables;
    const auto symbol = Made(new RkLeaderSymbol(3, 1.5, 30.0));
    EXPECT_EQ(tables.LeaderSymbolTable.FindOrAdd(symbol), 0);
    EXPECT_EQ(tables.LeaderSymbolTable.FindOrAdd(symbol), 0);
    // Same fields as the first symbol but another object: IndexOf does not find it, and FindOrAdd
    // gives it the new index 1.
    const auto equal = Made(new RkLeaderSymbol(3, 1.5, 30.0));
    EXPECT_EQ(tables.LeaderSymbolTable.IndexOf(equal), -1);
    EXPECT_EQ(tables.LeaderSymbolTable.FindOrAdd(equal), 1);
    // The search by content stops at the first match, so it answers 0 although this very object
    // sits at index 1.
    EXPECT_EQ(tables.LeaderSymbolTable.FindEqual(*equal), 0);
    // A null pointer is not filed. The table still has two entries afterwards, which is why index
    // 2 is out of range further down.
    EXPECT_EQ(tables.LeaderSymbolTable.FindOrAdd(RkgCountedPtr<RkLeaderSymbol>()), -1);
    EXPECT_EQ(tables.LeaderSymbolTable.IndexOf(RkgCountedPtr<RkLeaderSymbol>()), -1);

    // The output pointer starts out holding a symbol, so the null results below show that an index
    // out of range clears it and does not leave the old value.
    RkgCountedPtr<RkLeaderSymbol> out = symbol;
    EXPECT_EQ(tables.LeaderSymbolTable.GetAt(out, 1).GetPointer(), equal.GetPointer());
    EXPECT_EQ(tables.LeaderSymbolTable.GetAt(out, -1).GetPointer(), nullptr);
    // Filled again so that index 2, one past the end, has something to clear just as -1 had.
    out = symbol;
    EXPECT_EQ(tables.LeaderSymbolTable.GetAt(out, 2).GetPointer(), nullptr);
    // The table and `equal` hold it.
    EXPECT_EQ(equal->GetReferenceCount(), 2u);
}

// A format of the kind with that name; null leaves it unnamed.
template <class Format>
Format* Named(const char16_t* name) {
    // The result has no owner yet, so callers pass it straight to Made.
    auto* const format = new Format;
    format->name = RkString(name);
    return format;
}

TEST(MarkupReferenceTable, FormatsMergeByNameAndUnnamedOnesNever) {
    DimensionPartTables parts;
    const auto first = Made(Named<RkDimValueFormat>(u"D1"));
    // The unnamed format takes index 0 and the two named D1 take 1 and 2. A lookup that wrongly
    // matched the unnamed entry would answer 0, and one that took the last match would answer 2.
    parts.ValueFormatTable.FindOrAdd(Made(new RkDimValueFormat));
    parts.ValueFormatTable.FindOrAdd(first);
    parts.ValueFormatTable.FindOrAdd(Made(Named<RkDimValueFormat>(u"D1")));
    // Two formats read in place with that name both find the first one,
    // whatever their other fields.
    const auto other = Made(Named<RkDimValueFormat>(u"D1"));
    // Makes the content differ from the filed D1, so the match at index 1 can only rest on the
    // name.
    other->levelCount = 3;
    EXPECT_EQ(parts.ValueFormatTable.FindEqual(*other), 1);
    EXPECT_EQ(parts.ValueFormatTable.FindEqual(*Made(Named<RkDimValueFormat>(u"D1"))), 1);
    EXPECT_EQ(parts.ValueFormatTable.FindEqual(*Made(Named<RkDimValueFormat>(u"D2"))), -1);
    // Unnamed formats keep their own content: they match nothing, not even
    // the unnamed entry.
    EXPECT_EQ(parts.ValueFormatTable.FindEqual(RkDimValueFormat()), -1);
    // An empty name counts as no name: it does not find the unnamed entry at index 0 either.
    EXPECT_EQ(parts.ValueFormatTable.FindEqual(*Made(Named<RkDimValueFormat>(u""))), -1);

    // Tolerance formats are looked up among tolerance formats only.
    EXPECT_EQ(parts.ToleranceFormatTable.FindEqual(*Made(Named<RkSimpleToleranceFormat>(u"D1"))), -1);
    // Filed as a combined format and looked up as a simple one below: among tolerance formats the
    // name alone decides, not the kind.
    parts.ToleranceFormatTable.FindOrAdd(Made<RkToleranceFormat>(Named<RkCombinateToleranceFormat>(u"D1")));
    EXPECT_EQ(parts.ToleranceFormatTable.FindEqual(*Made(Named<RkSimpleToleranceFormat>(u"D1"))), 0);
    EXPECT_EQ(parts.ToleranceFormatTable.FindEqual(RkSimpleToleranceFormat()), -1);

    // Line symbols have no name to go by and are compared field by field; 5.0 against 5.5 in the
    // last field is enough to tell two apart.
    parts.LineSymbolTable.FindOrAdd(Made(new RkDimLineSymbol(1, 2, 3.0f, 4.0f, 5.0f)));
    EXPECT_EQ(parts.LineSymbolTable.FindEqual(RkDimLineSymbol(1, 2, 3.0f, 4.0f, 5.0f)), 0);
    EXPECT_EQ(parts.LineSymbolTable.FindEqual(RkDimLineSymbol(1, 2, 3.0f, 4.0f, 5.5f)), -1);
    // Clear has to empty all the tables together; the two checked here held three entries and one.
    parts.Clear();
    EXPECT_EQ(parts.ValueFormatTable.Count(), 0u);
    EXPECT_EQ(parts.LineSymbolTable.Count(), 0u);
}

// Lines and extension lines are found by their own equality: the same
// symbol objects, equal fields, equal records.
TEST(MarkupReferenceTable, DimensionLinesMergeByTheirEquality) {
    DimensionPartTables parts;
    const RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol(2, -1, 1.0f, 3.0f, 30.0f));
    const auto line = Made(new RkDimLine);
    line->firstSymbol = symbol;
    line->SetSecondDirection(1, 45.0, 2.0);
    parts.DimLineTable.FindOrAdd(line);
    // FindEqual takes a plain reference, so a local object can serve as the pattern without being
    // filed or counted.
    RkDimLine same;
    same.firstSymbol = symbol;
    same.SetSecondDirection(1, 45.0, 2.0);
    EXPECT_EQ(parts.DimLineTable.FindEqual(same), 0);
    RkDimLine equalSymbol;
    // The symbol has the same numbers but is another object. A line compares its symbols by
    // pointer, so this line is not found.
    equalSymbol.firstSymbol = new RkDimLineSymbol(2, -1, 1.0f, 3.0f, 30.0f);
    equalSymbol.SetSecondDirection(1, 45.0, 2.0);
    EXPECT_EQ(parts.DimLineTable.FindEqual(equalSymbol), -1);

    const auto extension = Made(new RkDimExtentionLine);
    extension->funnel = new RkDimFunnel;
    parts.ExtentionLineTable.FindOrAdd(extension);
    // The funnel is likewise another object, but an extension line compares it by content: equal
    // funnels match, and a line without a funnel does not match one that has it.
    RkDimExtentionLine withFunnel;
    withFunnel.funnel = new RkDimFunnel;
    EXPECT_EQ(parts.ExtentionLineTable.FindEqual(withFunnel), 0);
    EXPECT_EQ(parts.ExtentionLineTable.FindEqual(RkDimExtentionLine()), -1);
}

// Both lists of a stub take part in the comparison, in their lengths as well as in their entries.
TEST(MarkupReferenceTable, LeaderStubsMatchEntryByEntry) {
    MarkupGlobalsTables tables;
    const auto stub = Made(new RkMarkupLeaderStub);
    stub->Values().Append(1.5);
    stub->Codes().Append(11);
    tables.LeaderStubTable.FindOrAdd(stub);
    RkMarkupLeaderStub same;
    same.Values().Append(1.5);
    same.Codes().Append(11);
    EXPECT_EQ(tables.LeaderStubTable.FindEqual(same), 0);
    // The codes are now 11, 12 against the filed 11. A comparison that stopped at the end of the
    // shorter list would still call them equal.
    same.Codes().Append(12);
    EXPECT_EQ(tables.LeaderStubTable.FindEqual(same), -1);
    // Here the codes agree and only the value differs, 2.5 against 1.5, so the values must be
    // compared too.
    RkMarkupLeaderStub other;
    other.Values().Append(2.5);
    other.Codes().Append(11);
    EXPECT_EQ(tables.LeaderStubTable.FindEqual(other), -1);
}

TEST(MarkupGlobalsTables, TextPropertiesCompareEveryField) {
    // Gives every comparison the same starting point, so a check can change one field and blame
    // the result on that field alone.
    const auto base = [] {
        RkMarkupTextProperties p;
        p.Weight = 2;
        p.FontName = u"Arial";
        p.SlantAngle = 3.5;
        p.LineStyle = 4;
        p.FirstValue = 9;
        return p;
    };
    const RkMarkupTextProperties a = base();
    EXPECT_TRUE(MarkupGlobalsTables::TextPropertiesEqual(a, a));
    RkMarkupTextProperties b = base();
    // Angles are compared with a tolerance that lies between the two steps tried here: 1e-13 still
    // counts as equal and 1e-11 does not.
    b.SlantAngle = 3.5 + 1e-13;
    EXPECT_TRUE(MarkupGlobalsTables::TextPropertiesEqual(a, b));
    b.SlantAngle = 3.5 + 1e-11;
    EXPECT_FALSE(MarkupGlobalsTables::TextPropertiesEqual(a, b));

    // Applies one change to a fresh copy of the base and tells whether equality noticed it. The
    // new value must differ from what base() leaves in the field, or the check would prove
    // nothing.
    const auto differs = [&](auto change) {
        RkMarkupTextProperties c = base();
        change(c);
        return !MarkupGlobalsTables::TextPropertiesEqual(a, c);
    };
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.SlantFlag = 1; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.Weight = 3; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.HeightCode = 7; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.FlagB = 0; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.FontName = u"Times"; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.LineStyle = 5; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.FirstValue = 1; }));
    EXPECT_TRUE(differs([](RkMarkupTextProperties& c) { c.CharacterHeight = 0.0; }));
    // The second and third values, and unset metrics' other values, do not
    // count.
    EXPECT_FALSE(differs([](RkMarkupTextProperties& c) { c.SecondValue = 4; }));
    EXPECT_FALSE(differs([](RkMarkupTextProperties& c) { c.ThirdValue = 0; }));
    // The metrics are unset in both objects here, so this one is ignored; once they are set, the
    // checks below show that the width and the metric value count.
    EXPECT_FALSE(differs([](RkMarkupTextProperties& c) { c.SecondMetric = 7.0; }));

    RkMarkupTextProperties withMetrics = base();
    withMetrics.SetCharacterMetrics(1.0, 2.0, 3.0, 100);
    RkMarkupTextProperties otherMetrics = base();
    otherMetrics.SetCharacterMetrics(1.0, 2.0, 3.0, 100);
    EXPECT_TRUE(MarkupGlobalsTables::TextPropertiesEqual(withMetrics, otherMetrics));
    otherMetrics.MetricValue = 3;
    EXPECT_FALSE(MarkupGlobalsTables::TextPropertiesEqual(withMetrics, otherMetrics));
    // Puts the metric value back first, so that the width is the only difference left for the last
    // check.
    otherMetrics.MetricValue = 100;
    otherMetrics.CharacterWidth = 3.5;
    EXPECT_FALSE(MarkupGlobalsTables::TextPropertiesEqual(withMetrics, otherMetrics));
}

// One version and the layout expected for it. The test walks the letters as the order of the
// tables in the stream, and a letter that is absent means the table must come back empty.
struct LegacyOrder {
    std::uint32_t version;
    // What follows, in order: 'F' font names, 'P' text properties,
    // 'S' leader symbols, 'T' leader stubs.
    const char* tables;
};

// GoogleTest finds this overload through the type's namespace and uses it to show the parameter in
// messages; without it the struct would be printed as raw bytes.
void PrintTo(const LegacyOrder& order, std::ostream* out) { *out << order.version << ' ' << order.tables; }

// Empty on purpose: it only ties the parameter type to the tests below.
class MarkupGlobalsLegacyOrder : public ::testing::TestWithParam<LegacyOrder> {};

// The bits are read twice, first record by record in the order the letters give, then by
// ReadLegacy. The first pass checks the written layout independently of the reader, the second
// that the reader follows the same layout.
TEST_P(MarkupGlobalsLegacyOrder, TheVersionDecidesWhichTablesFollowAndWhere) {
    const LegacyOrder order = GetParam();
    MarkupGlobalsTables tables;
    // The part tables get different counts, so a table in the wrong place shows up by its count.
    // The two font names share their count with the symbols and are told apart by their text.
    Fill(tables, 1, 2, 3);
    tables.AddFontName(RkString(u"Times"));
    tables.AddFontName(RkString(u"Arial"));
    RkSerializationWriteContext context(order.version);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
        tables.WriteLegacy(stream);
        // A marker after the last table: a reader that takes too few or too many bits does not
        // arrive at 0xBEEF.
        stream.WriteUnsignedInteger(0xBEEF);
    });

    // Read back field by field: each table is its count and its records, the
    // font names their count and names.
    PlainReader raw(bits, order.version);
    // Each letter consumes exactly one table, its count first, so a wrong order fails at the first
    // table that is out of place.
    for (const char* table = order.tables; *table != 0; ++table) {
        std::uint32_t count = 0;
        ASSERT_NE(raw.stream.ReadUnsignedInteger(count), 0u);
        switch (*table) {
        case 'F': {
            ASSERT_EQ(count, 2u);
            RkString name;
            raw.stream.ReadString(name);
            // Arial was added second but is written first, because the names are kept sorted.
            EXPECT_EQ(Text(name), u"Arial");
            raw.stream.ReadString(name);
            EXPECT_EQ(Text(name), u"Times");
            break;
        }
        case 'P':
            EXPECT_EQ(count, 1u) << *table;
            for (std::uint32_t i = 0; i < count; ++i) {
                RkgCountedPtr<RkMarkupTextProperties> part;
                ASSERT_EQ(ReadMarkupTextProperties(raw.stream, part), 1u);
            }
            break;
        case 'S':
            EXPECT_EQ(count, 2u) << *table;
            for (std::uint32_t i = 0; i < count; ++i) {
                RkgCountedPtr<RkLeaderSymbol> part;
                ASSERT_EQ(ReadLeaderSymbol(raw.stream, part), 1u);
            }
            break;
        // Only 'T' gets here, since the other letters used by the instances have cases of their
        // own.
        default:
            EXPECT_EQ(count, 3u) << *table;
            for (std::uint32_t i = 0; i < count; ++i) {
                RkgCountedPtr<RkMarkupLeaderStub> part;
                ASSERT_EQ(ReadLeaderStub(raw.stream, part), 1u);
            }
        }
    }
    std::uint32_t sentinel = 0;
    raw.stream.ReadUnsignedInteger(sentinel);
    EXPECT_EQ(sentinel, 0xBEEFu);

    PlainReader reader(bits, order.version);
    MarkupGlobalsTables read;
    ASSERT_EQ(read.ReadLegacy(reader.stream), 1u);
    // The assignment yields the variable itself, so it is reset to 0 and then passed for reading.
    // The marker left over from the first pass cannot satisfy the check.
    reader.stream.ReadUnsignedInteger(sentinel = 0);
    EXPECT_EQ(sentinel, 0xBEEFu);
    const std::string expected(order.tables);
    // Needs no look at the letters, because all the orders listed below contain 'P'.
    EXPECT_EQ(read.TextPropertiesTable.Count(), 1u);
    EXPECT_EQ(read.LeaderSymbolTable.Count(), expected.find('S') != std::string::npos ? 2u : 0u);
    EXPECT_EQ(read.LeaderStubTable.Count(), expected.find('T') != std::string::npos ? 3u : 0u);
    EXPECT_EQ(read.FontNames().size, expected.find('F') != std::string::npos ? 2u : 0u);
}

// From case to case one thing changes: 4200 adds the symbols, 4343 the font names at the end, 6200
// the stubs, and 6250 keeps the same four tables but moves the font names to the front.
INSTANTIATE_TEST_SUITE_P(Versions, MarkupGlobalsLegacyOrder,
                         ::testing::Values(LegacyOrder{4000, "P"}, LegacyOrder{4200, "PS"},
                                           LegacyOrder{4343, "PSF"}, LegacyOrder{6200, "PSFT"},
                                           LegacyOrder{6250, "FPST"}),
                         [](const ::testing::TestParamInfo<LegacyOrder>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the version alone is used, as in Version4343.
                             return "Version" + std::to_string(info.param.version);
                         });

// The write and read pair used from version 6300 on, checked by the counts, the font name and the
// marker behind the last table.
TEST(MarkupGlobalsTables, TheCurrentLayoutRoundTrips) {
    MarkupGlobalsTables tables;
    Fill(tables, 2, 1, 1);
    tables.AddFontName(RkString(u"Courier"));
    RkSerializationWriteContext context(8227);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
        tables.WriteV6300(stream);
        stream.WriteUnsignedInteger(0xBEEF);
    });
    PlainReader reader(bits, 8227);
    MarkupGlobalsTables read;
    ASSERT_EQ(read.ReadV6300(reader.stream), 1u);
    std::uint32_t sentinel = 0;
    reader.stream.ReadUnsignedInteger(sentinel);
    EXPECT_EQ(sentinel, 0xBEEFu);
    EXPECT_EQ(read.TextPropertiesTable.Count(), 2u);
    EXPECT_EQ(read.LeaderSymbolTable.Count(), 1u);
    EXPECT_EQ(read.LeaderStubTable.Count(), 1u);
    ASSERT_EQ(read.FontNames().size, 1u);
    EXPECT_EQ(Text(read.FontNames()[0]), u"Courier");
}

TEST(MarkupGlobalsTables, ANextFileStructureKeepsNoIndexOfThePrevious) {
    // Makes the section of one file structure with tables of its own, so nothing but the reading
    // side carries over from one section to the next.
    const auto written = [](const std::vector<const char16_t*>& names, std::uint32_t stubs) {
        MarkupGlobalsTables tables;
        Fill(tables, 0, 0, stubs);
        for (const char16_t* name : names) {
            tables.AddFontName(RkString(name));
        }
        RkSerializationWriteContext context(8227);
        return palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
            tables.WriteV6300(stream);
            stream.WriteUnsignedInteger(1);
        });
    };
    MarkupGlobalsTables read;
    PlainReader first(written({u"A1", u"A2"}, 2), 8227);
    ASSERT_EQ(read.ReadV6300(first.stream), 1u);
    // The same tables object takes in the next section. After Clear, indices must start at 0
    // again, so index 0 has to give B1 and not A1.
    read.Clear();
    PlainReader second(written({u"B1"}, 1), 8227);
    ASSERT_EQ(read.ReadV6300(second.stream), 1u);
    ASSERT_EQ(read.FontNames().size, 1u);
    RkString name;
    EXPECT_EQ(Text(read.GetFontName(name, 0)), u"B1");
    EXPECT_EQ(read.LeaderStubTable.Count(), 1u);

    // The same through the old layout.
    RkSerializationWriteContext context(6250);
    MarkupGlobalsTables legacy;
    Fill(legacy, 0, 0, 1);
    legacy.AddFontName(RkString(u"C1"));
    PlainReader third(palvex::test::SerializedBits(context,
                                                   [&](RkSerialization& stream) {
                                                       legacy.WriteLegacy(stream);
                                                       stream.WriteUnsignedInteger(1);
                                                   }),
                      6250);
    // Cleared once more before the old layout is read into the same object; what the newer layout
    // left behind must not show in the counts or at index 0.
    read.Clear();
    ASSERT_EQ(read.ReadLegacy(third.stream), 1u);
    ASSERT_EQ(read.FontNames().size, 1u);
    EXPECT_EQ(Text(read.GetFontName(name, 0)), u"C1");
    EXPECT_EQ(read.LeaderStubTable.Count(), 1u);
}

TEST(MarkupGlobalsTables, HugeCountsFailBeforeAnythingIsAllocated) {
    // A count of 4294967295 followed by just 32 zero bits: the stream cannot hold that many
    // records, and the readers have to notice it without reserving room for them.
    const auto huge = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(0xFFFFFFFF);
        out.WriteBits(0, 32);
    });
    // Puts three entry points with different signatures behind one shape, so that all go through
    // the same checks for result, status and block size.
    const std::function<std::uint32_t(MarkupGlobalsTables&, RkDeserialization&)> reads[] = {
        [](MarkupGlobalsTables& t, RkDeserialization& s) { return t.ReadV6300(s); },
        [](MarkupGlobalsTables& t, RkDeserialization& s) { return t.TextPropertiesTable.Read(s); },
        [](MarkupGlobalsTables& t, RkDeserialization& s) { return t.ReadFontFamilies(s); },
    };
    for (const auto& read : reads) {
        PlainReader reader(huge, 8227);
        MarkupGlobalsTables tables;
        palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(read(tables, reader.stream), 0u);
        EXPECT_EQ(reader.stream.GetStatus(), 1u);
        // Even at one byte per record the claimed count would need a block far above 65536, so a
        // reader that allocated by the count would exceed this bound.
        EXPECT_LE(watch.Largest(), 65536u);
    }
    // Read outside the loop because the functions there take the markup tables, not these.
    PlainReader reader(huge, 8227);
    DimensionPartTables parts;
    EXPECT_EQ(parts.Read(reader.stream), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);

    // A family whose key count is huge.
    RkSerializationWriteContext context(8227);
    PlainReader keys(palvex::test::SerializedBits(context,
                                                  [](RkSerialization& stream) {
                                                      stream.WriteString(RkString(u"Arial"));
                                                      stream.WriteUnsignedInteger(0);
                                                      stream.WriteUnsignedInteger(0xFFFFFFFF);
                                                  }),
                     8227);
    // The stream holds a valid name and character set and then a huge key count with no keys
    // behind it, so the failure has to come from the key list and not from an earlier field.
    FontFamilyRecord record;
    palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(record.Read(keys.stream), 0u);
    EXPECT_EQ(keys.stream.GetStatus(), 1u);
    EXPECT_LE(watch.Largest(), 65536u);
}

// The tables get 1, 2, 3, 4 and 5 entries in the order they are written, so a count also tells
// which table it belongs to.
TEST(MarkupGlobalsTables, DimensionPartsTravelInTheirOrder) {
    DimensionPartTables parts;
    parts.ValueFormatTable.FindOrAdd(Made(new RkDimValueFormat));
    for (int i = 0; i < 2; ++i) {
        parts.ToleranceFormatTable.FindOrAdd(Made<RkToleranceFormat>(new RkSimpleToleranceFormat));
    }
    for (int i = 0; i < 3; ++i) {
        parts.LineSymbolTable.FindOrAdd(Made(new RkDimLineSymbol));
    }
    for (int i = 0; i < 4; ++i) {
        parts.DimLineTable.FindOrAdd(Made(new RkDimLine));
    }
    for (int i = 0; i < 5; ++i) {
        parts.ExtentionLineTable.FindOrAdd(Made(new RkDimExtentionLine));
    }
    RkSerializationWriteContext context(8227);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
        EXPECT_EQ(parts.Write(stream), 1u);
        stream.WriteUnsignedInteger(0xBEEF);
    });
    // Each table is its count and records, in the order value formats,
    // tolerance formats, line symbols, dimension lines, extension lines.
    PlainReader raw(bits, 8227);
    // Indexed by the count less one, so the order here must be the order in the stream: a count of
    // 3 picks entry 2, the line symbols.
    const std::function<std::uint32_t(RkDeserialization&)> records[] = {
        [](RkDeserialization& s) { RkgCountedPtr<RkDimValueFormat> p; return ReadDimValueFormat(s, p); },
        [](RkDeserialization& s) { RkgCountedPtr<RkToleranceFormat> p; return ReadToleranceFormat(s, p); },
        [](RkDeserialization& s) { RkgCountedPtr<RkDimLineSymbol> p; return ReadDimLineSymbol(s, p); },
        [](RkDeserialization& s) { RkgCountedPtr<RkDimLine> p; return ReadDimLine(s, p); },
        [](RkDeserialization& s) { RkgCountedPtr<RkDimExtentionLine> p; return ReadDimExtentionLine(s, p); },
    };
    // A record reader that consumed the wrong number of bits would spoil the next count, so every
    // table also checks the one before it.
    for (std::uint32_t expected = 1; expected <= 5; ++expected) {
        std::uint32_t count = 0;
        raw.stream.ReadUnsignedInteger(count);
        EXPECT_EQ(count, expected);
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(records[expected - 1](raw.stream), 1u) << expected;
        }
    }
    std::uint32_t sentinel = 0;
    EXPECT_EQ(raw.stream.ReadUnsignedInteger(sentinel), 1u);
    EXPECT_EQ(sentinel, 0xBEEFu);
    // Starts again from the first bit, now with the table reader itself; the counts must come out
    // as they were filed.
    PlainReader reader(bits, 8227);
    DimensionPartTables read;
    ASSERT_EQ(read.Read(reader.stream), 1u);
    EXPECT_EQ(read.ExtentionLineTable.Count(), 5u);
    EXPECT_EQ(read.DimLineTable.Count(), 4u);
    EXPECT_EQ(read.ToleranceFormatTable.Count(), 2u);
}

TEST(MarkupFontNames, AreSortedAndFoundByScan) {
    MarkupGlobalsTables tables;
    // Arial is offered twice and kept once, which leaves three names, and the order of adding is
    // not the order of the list.
    for (const char16_t* name : {u"Times", u"Arial", u"Courier", u"Arial"}) {
        tables.AddFontName(RkString(name));
    }
    ASSERT_EQ(tables.FontNames().size, 3u);
    EXPECT_EQ(Text(tables.FontNames()[0]), u"Arial");
    EXPECT_EQ(Text(tables.FontNames()[1]), u"Courier");
    EXPECT_EQ(Text(tables.FontNames()[2]), u"Times");
    EXPECT_EQ(tables.FindFontName(RkString(u"Courier")), 1);
    // Two ways of being absent: Bodoni would sort between Arial and Courier, Zapf after the last
    // name. Both give -1.
    EXPECT_EQ(tables.FindFontName(RkString(u"Bodoni")), -1);
    EXPECT_EQ(tables.FindFontName(RkString(u"Zapf")), -1);
    // Starts with text in it, so the empty results show that an index out of range, above or
    // below, overwrites the caller's string.
    RkString name(u"kept");
    EXPECT_EQ(Text(tables.GetFontName(name, 7)), u"");
    EXPECT_EQ(Text(tables.GetFontName(name, -1)), u"");
    EXPECT_EQ(Text(tables.GetFontName(name, 2)), u"Times");
}

// Font keys are looked up through the font manager, so a fake one has to be in place before a test
// makes its first key; it is deleted again after each test.
class MarkupFontKeys : public ::testing::Test {
protected:
    void SetUp() override { palvex::test::InstallFakeFontManager(); }
    void TearDown() override { FontLibDeleteFontMgr(); }

    static RkFontKey Key(const char16_t* family, std::uint16_t size, char attributes = 1) {
        RkFontKey key;
        // A fatal assertion cannot be used in a function that returns a value, so a failed lookup
        // is recorded and the key is returned all the same.
        EXPECT_TRUE(FontLibFindFontKey(family, size, attributes, key, PRCCharSetDefault));
        return key;
    }
};

TEST_F(MarkupFontKeys, KeysSortWithinTheirFamily) {
    MarkupGlobalsTables tables;
    tables.AddFontKey(Key(u"Arial", 10), 0);
    // The same key a second time changes nothing: the family still has one key.
    tables.AddFontKey(Key(u"Arial", 10), 0);
    ASSERT_EQ(tables.FontFamilies().size, 1u);
    EXPECT_EQ(tables.FontFamilies()[0].Keys.size, 1u);
    tables.AddFontKey(Key(u"Arial", 12), 0);
    // Where char is signed, 0x80 is -128, and this key is expected ahead of the one of the same
    // size with attributes 1. As unsigned 128 it would come after it.
    tables.AddFontKey(Key(u"Arial", 10, static_cast<char>(0x80)), 0);
    // Refers to the array inside the family, and is not used again once the next key is added.
    const RkgArray<RkFontKey>& keys = tables.FontFamilies()[0].Keys;
    ASSERT_EQ(keys.size, 3u);
    // Converted to unsigned first, because a negative char would be promoted to -128 and not equal
    // 0x80.
    EXPECT_EQ(static_cast<std::uint8_t>(keys[0].GetAttributes()), 0x80);
    EXPECT_EQ(keys[1].GetFontSize(), 10);
    EXPECT_EQ(keys[2].GetFontSize(), 12);
    EXPECT_EQ(CompareFontKeys(keys[0], keys[1]), -1);
    EXPECT_EQ(CompareFontKeys(keys[2], keys[1]), 1);

    // By name the key's family joins the font names instead.
    tables.AddFontKey(Key(u"Times", 10), 1);
    // With 1 as the second argument the key adds no family. Times is the only font name here, so
    // its index is 0.
    EXPECT_EQ(tables.FontFamilies().size, 1u);
    EXPECT_EQ(tables.IndexOfFontKey(Key(u"Times", 10), 1), 0);
}

// A flat index counts the keys of all families in sorted order: Arial 10 and 12 are 0 and 1, Times
// 10, 12 and 14 are 2, 3 and 4.
TEST_F(MarkupFontKeys, FlatIndicesRunOverTheFamilies) {
    MarkupGlobalsTables tables;
    for (std::uint16_t size : {10, 12, 14}) {
        tables.AddFontKey(Key(u"Times", size), 0);
    }
    // Arial sorts ahead of Times, so adding it moves Times 12 from index 1 to 3. An index is
    // therefore good only once all the keys have been added.
    for (std::uint16_t size : {10, 12}) {
        tables.AddFontKey(Key(u"Arial", size), 0);
    }
    ASSERT_EQ(tables.FontFamilies().size, 2u);
    EXPECT_EQ(Text(tables.FontFamilies()[0].Name), u"Arial");
    RkFontKey key;
    EXPECT_EQ(tables.GetFontKey(key, 3), Key(u"Times", 12));
    // There are five keys, so 5 is one past the end and gives an invalid key.
    EXPECT_FALSE(tables.GetFontKey(key, 5).IsValid());
    EXPECT_EQ(tables.IndexOfFontKey(Key(u"Times", 12), 0), 3);
    EXPECT_EQ(tables.IndexOfFontKey(Key(u"Arial", 12), 0), 1);
    // A size missing from a known family and a family that is missing altogether both give -1.
    EXPECT_EQ(tables.IndexOfFontKey(Key(u"Times", 16), 0), -1);
    EXPECT_EQ(tables.IndexOfFontKey(Key(u"Bodoni", 10), 0), -1);
}

TEST_F(MarkupFontKeys, SizesTravelPlusOneAndAreLookedUpOnRead) {
    MarkupGlobalsTables tables;
    tables.DefaultFontFamilyName = u"Arial";
    tables.AddFontKey(Key(u"Arial", 12), 0);
    // The largest size 16 bits can hold; stored plus one it becomes 65536, so the stored number
    // needs more than 16 bits.
    tables.AddFontKey(Key(u"Arial", 65535), 0);
    RkSerializationWriteContext context(8227);
    const std::vector<std::uint8_t> bits = palvex::test::SerializedBits(context, [&](RkSerialization& stream) {
        tables.WriteFontFamilies(stream);
        stream.WriteUnsignedInteger(0xBEEF);
    });

    // Reads the layout by hand: the default family name, the number of families, then for the
    // family its name, character set and key count, and for each key its size plus one and its
    // attributes.
    PlainReader raw(bits, 8227);
    RkString name;
    std::uint32_t value = 0;
    std::uint8_t attributes = 0;
    raw.stream.ReadString(name);
    EXPECT_EQ(Text(name), u"Arial");
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 1u);
    raw.stream.ReadString(name);
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, static_cast<std::uint32_t>(PRCCharSetDefault));
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 2u);
    raw.stream.ReadUnsignedInteger(value);
    // Size 12 is stored as 13.
    EXPECT_EQ(value, 13u);
    raw.stream.ReadCharacter(attributes);
    EXPECT_EQ(attributes, 1u);
    raw.stream.ReadUnsignedInteger(value);
    EXPECT_EQ(value, 65536u);

    PlainReader reader(bits, 8227);
    MarkupGlobalsTables read;
    ASSERT_EQ(read.ReadFontFamilies(reader.stream), 1u);
    reader.stream.ReadUnsignedInteger(value = 0);
    EXPECT_EQ(value, 0xBEEFu);
    EXPECT_EQ(Text(read.DefaultFontFamilyName), u"Arial");
    ASSERT_EQ(read.FontFamilies().size, 1u);
    const RkgArray<RkFontKey>& keys = read.FontFamilies()[0].Keys;
    ASSERT_EQ(keys.size, 2u);
    EXPECT_EQ(keys[0], Key(u"Arial", 12));
    // The reader takes the one off again before the size becomes 16 bits wide: 65536 comes back as
    // 65535, not as 0.
    EXPECT_EQ(keys[1].GetFontSize(), 65535);
}

// One family with one key per case. A stored character set of 40 is read as the default while 31
// is kept, and a stored size of 0 stands for no valid key.
TEST_F(MarkupFontKeys, StoredKeysAndCharacterSetsAsTheFileGivesThem) {
    struct Case {
        std::uint32_t charSet;
        std::uint32_t size;
        std::uint32_t readCharSet;
        bool valid;
    };
    for (const Case c : {Case{40, 11, PRCCharSetDefault, true}, Case{31, 11, 31, true}, Case{0, 0, 0, false}}) {
        RkSerializationWriteContext context(8227);
        PlainReader reader(palvex::test::SerializedBits(context,
                                                        [&](RkSerialization& stream) {
                                                            stream.WriteString(RkString(u"Times"));
                                                            stream.WriteUnsignedInteger(c.charSet);
                                                            stream.WriteUnsignedInteger(1);
                                                            stream.WriteUnsignedInteger(c.size);
                                                            stream.WriteCharacter(1);
                                                        }),
                           8227);
        FontFamilyRecord record;
        ASSERT_EQ(record.Read(reader.stream), 1u);
        EXPECT_EQ(record.CharSet, c.readCharSet);
        // The invalid key still takes its place in the list, so the positions of keys after it
        // would not shift.
        ASSERT_EQ(record.Keys.size, 1u);
        EXPECT_EQ(record.Keys[0].IsValid(), c.valid) << c.size;
        if (c.valid) {
            // Both valid cases store 11, which is size 10 plus one.
            EXPECT_EQ(record.Keys[0].GetFontSize(), 10);
        }
    }
}

TEST_F(MarkupFontKeys, AKeyOfAnotherFamilyIsMarked) {
    // SetUp drops the reference it gets, so the fake is installed again here to have one on which
    // the substitution can be set.
    palvex::test::FakeFontManager& fake = palvex::test::InstallFakeFontManager();
    fake.substitutions[u"Helvetica"] = u"Fake Sans";
    RkSerializationWriteContext context(8227);
    PlainReader reader(palvex::test::SerializedBits(context,
                                                    [](RkSerialization& stream) {
                                                        stream.WriteString(RkString(u"Helvetica"));
                                                        stream.WriteUnsignedInteger(0);
                                                        stream.WriteUnsignedInteger(1);
                                                        // Size 10 plus one, followed by attributes 1, in
                                                        // which bit 64 is clear.
                                                        stream.WriteUnsignedInteger(11);
                                                        stream.WriteCharacter(1);
                                                    }),
                       8227);
    FontFamilyRecord record;
    ASSERT_EQ(record.Read(reader.stream), 1u);
    ASSERT_EQ(record.Keys.size, 1u);
    // The key carries the family the font manager answered with, not the name stored in the
    // stream.
    EXPECT_EQ(std::u16string(record.Keys[0].GetFontFamilyName()), u"Fake Sans");
    // The stored attributes were 1, and 1 & 64 is 0, so the bit was set during the read because
    // the family found differs from the one asked for.
    EXPECT_EQ(static_cast<std::uint8_t>(record.Keys[0].GetAttributes()) & 64, 64);
}

}  // namespace

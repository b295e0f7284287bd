// The own-format records of value and tolerance formats and of the
// dimension parts (line symbols, extension lines, dimension lines, values):
// what each version carries, how shared parts are written once and found
// again by index or by equality, and how damaged records fail.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "serialization/SerializationTestSupport.h"
#include "serialization/markup/DimensionPartReaders.h"
#include "streaming/DimensionPartTables.h"
#include "streaming/RkGraphicsIndex.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/CountingAllocator.h"
#include "support/MarkupRecordRoundTrip.h"
#include "support/SerializedBits.h"

namespace {

using Writer = palvex::test::RecordWriter;

// Each call builds a new Writer with a context of its own, so nothing is registered in its tables
// and parts travel inline. Tests that need references by index keep one Writer and run the prepare
// pass on its context.
std::vector<std::uint8_t> Bits(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    return Writer(version).Bits(write);
}

// Adds access to the part tables of the reader's own context. `Parts().Read` fills them from a
// section, and a test can also put entries in by hand before it reads a part that refers to them.
struct Reader : palvex::test::RecordReader {
    using RecordReader::RecordReader;
    DimensionPartTables& Parts() { return context.DimensionParts(); }
};

// Null becomes the empty string, so a missing text and an empty one compare equal. Going through
// u16string also makes EXPECT_EQ compare the characters and not the addresses.
std::u16string Text(const RkString& text) { return text.GetText() != nullptr ? text.GetText() : u""; }
std::u16string Text(const RkWChar* text) { return text != nullptr ? text : u""; }

// Deduces the part type, so a new part can go straight into `FindOrAdd`. Naming the type, as in
// `Made<RkToleranceFormat>`, gives a pointer to the base class that the tolerance table holds.
template <class Part>
RkgCountedPtr<Part> Made(Part* part) {
    return RkgCountedPtr<Part>(part);
}

// Reads one part with `read` at the version, expecting success and the
// sentinel right after it.
template <class Holder, class Read>
Holder ReadBack(const std::vector<std::uint8_t>& bits, std::uint32_t version, Read read) {
    Reader reader(bits, version);
    Holder out;
    // These checks are EXPECT because an ASSERT cannot be used in a function that returns a value.
    // After a failed read the caller still gets `out`, possibly null, so callers assert on the
    // pointer before they use it.
    EXPECT_EQ(read(reader.stream, out), 1u) << version;
    EXPECT_EQ(reader.stream.GetStatus(), 0u) << version;
    EXPECT_TRUE(reader.AtSentinel()) << version;
    return out;
}

// Value formats.

RkgCountedPtr<RkDimValueFormat> FullValueFormat(const char16_t* name, const RkWChar* symbol1,
                                                const RkWChar* symbol3) {
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat);
    // The twelve level numbers (1.0 to 36.0, 0.5 to 0.125, 1.5 to 3.5, 0.1 to 0.3) all differ, so
    // two of them changing places in a record fails the comparison. The second symbol is null in
    // every format built here, which keeps a gap between the first and the third.
    format->SetValues(RkString(name), 1, 2, 25.4, 2, 1, 2, 6, 1.0, 12.0, 36.0, 0.5, 0.25, 0.125, symbol1, nullptr,
                      symbol3, 1.5, 2.5, 3.5, 0.1, 0.2, 0.3, 9.75, 1, 11, 2, 28, 29.5, 2, 31.5, 3, 33.5);
    return format;
}

// Compares field by field with EXPECT, so one run reports every field that differs. Floating-point
// fields must match exactly, with no tolerance. Both references must be valid, so callers assert
// on the read pointer first.
void ExpectSameValueFormat(const RkDimValueFormat& back, const RkDimValueFormat& format) {
    EXPECT_EQ(Text(back.name), Text(format.name));
    EXPECT_EQ(back.valueKind, format.valueKind);
    EXPECT_EQ(back.unitCode, format.unitCode);
    EXPECT_EQ(back.valueFactor, format.valueFactor);
    EXPECT_EQ(back.zeroLevelMode, format.zeroLevelMode);
    EXPECT_EQ(back.leadingZeroMode, format.leadingZeroMode);
    EXPECT_EQ(back.digitGrouping, format.digitGrouping);
    EXPECT_EQ(back.groupSeparator, format.groupSeparator);
    for (std::uint32_t i = 0; i < RkDimValueFormat::kLevelCount; ++i) {
        EXPECT_EQ(back.levelFactors[i], format.levelFactors[i]) << i;
        EXPECT_EQ(back.furtherFactors[i], format.furtherFactors[i]) << i;
        EXPECT_EQ(back.levelValuesA[i], format.levelValuesA[i]) << i;
        EXPECT_EQ(back.levelValuesB[i], format.levelValuesB[i]) << i;
        // No symbol stays none; an empty one may read back as none, as
        // empty texts do from the UTF-8 form on.
        if (format.levelSymbols[i] == nullptr) {
            EXPECT_EQ(back.levelSymbols[i], nullptr) << i;
        } else if (format.levelSymbols[i][0] != 0) {
            EXPECT_NE(back.levelSymbols[i], nullptr) << i;
        }
        // Covers the case both branches above leave open. For an original symbol u"" the read
        // pointer may be null or point to an empty text, and both turn into an empty string here.
        EXPECT_EQ(Text(back.levelSymbols[i]), Text(format.levelSymbols[i])) << i;
        // Symbols are the format's own blocks.
        EXPECT_TRUE(back.levelSymbols[i] == nullptr || back.levelSymbols[i] != format.levelSymbols[i]) << i;
    }
    EXPECT_EQ(back.furtherValue, format.furtherValue);
    EXPECT_EQ(back.trailingZeroMode, format.trailingZeroMode);
    EXPECT_EQ(back.decimalSeparator, format.decimalSeparator);
    EXPECT_EQ(back.fractionStyle, format.fractionStyle);
    EXPECT_EQ(back.option28, format.option28);
    EXPECT_EQ(back.option29, format.option29);
    EXPECT_EQ(back.zeroValueDecimals, format.zeroValueDecimals);
    EXPECT_EQ(back.option31, format.option31);
    EXPECT_EQ(back.levelCount, format.levelCount);
    EXPECT_EQ(back.option33, format.option33);
}

TEST(DimValueFormatRecord, EveryFieldAndSymbolTravelsAtEveryVersion) {
    // The three formats cover a name with two symbols, no name and no symbols, and an empty symbol
    // next to a filled one. The last is the one that may come back as null.
    const RkgCountedPtr<RkDimValueFormat> formats[] = {
        FullValueFormat(u"NUM.DIMP", u"\"", u"\u00B0"),
        FullValueFormat(u"", nullptr, nullptr),
        FullValueFormat(u"E", u"", u"mm"),
    };
    // The expectation is the same at all five versions: no field of a value format may be dropped
    // or defaulted at an older one.
    for (const std::uint32_t v : {3100u, 4189u, 4190u, 5357u, 8227u}) {
        for (const auto& format : formats) {
            const auto bits = Bits(v, [&](RkSerialization& s) { EXPECT_EQ(format->Serialize(s), 1u); });
            const auto back = ReadBack<RkgCountedPtr<RkDimValueFormat>>(bits, v, ReadDimValueFormat);
            ASSERT_NE(back.GetPointer(), nullptr);
            ExpectSameValueFormat(*back, *format);
        }
    }
}

// Registered parts are written once in the section and named by index: an
// unnamed format, which no name search merges, still comes back as one
// object in both values.
TEST(DimValueFormatRecord, OneFormatSharedByTwoValuesIsWrittenOnce) {
    const auto format = FullValueFormat(u"", u"x", nullptr);
    RkDimValue first;
    RkDimValue second;
    first.valueFormat = format;
    second.valueFormat = format;
    // One Writer is kept for the whole test, because the prepare calls register the format in its
    // context and the values look up their index there while they are written. The `Bits` helper
    // would start with empty tables.
    Writer writer(8227);
    first.PrepareSerialize(writer.context);
    second.PrepareSerialize(writer.context);
    // The second prepare call finds the object the first one registered. The name is empty, so the
    // match cannot come from the name.
    ASSERT_EQ(writer.context.DimensionParts().ValueFormatTable.Count(), 1u);
    const auto bits = writer.Bits([&](RkSerialization& s) {
        // The section goes ahead of the values, since the reader resolves an index against tables
        // that must be filled by then. The reads below keep the same order.
        writer.context.DimensionParts().Write(s);
        first.Serialize(s);
        second.Serialize(s);
    });
    Reader reader(bits, 8227);
    ASSERT_EQ(reader.Parts().Read(reader.stream), 1u);
    EXPECT_EQ(reader.Parts().ValueFormatTable.Count(), 1u);
    RkgOwnedPtr<RkDimValue> backFirst;
    RkgOwnedPtr<RkDimValue> backSecond;
    ASSERT_EQ(ReadDimValue(reader.stream, backFirst), 1u);
    ASSERT_EQ(ReadDimValue(reader.stream, backSecond), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(backFirst->valueFormat.GetPointer(), nullptr);
    // Comparing addresses is the point here: two equal copies would pass a comparison by fields
    // but would no longer be one shared format.
    EXPECT_EQ(backFirst->valueFormat.GetPointer(), backSecond->valueFormat.GetPointer());
    RkgCountedPtr<RkDimValueFormat> entry;
    // `GetAt` fills the pointer passed to it and also returns it, so the entry can be used in the
    // same expression.
    EXPECT_EQ(reader.Parts().ValueFormatTable.GetAt(entry, 0).GetPointer(), backFirst->valueFormat.GetPointer());
    ExpectSameValueFormat(*backFirst->valueFormat, *format);
}

// Tolerance formats.

RkgCountedPtr<RkSimpleToleranceFormat> Simple(const char16_t* name, std::int32_t kind) {
    RkgCountedPtr<RkSimpleToleranceFormat> format(new RkSimpleToleranceFormat);
    format->SetValues(RkString(name), kind, 3, 4, 0.7, 5, 6, 7, 2, 8, 9, 10, 0.1, -0.2, 0.3, -0.4, 1, 16, 0.75);
    return format;
}

void ExpectSameSimple(const RkToleranceFormat* read, const RkSimpleToleranceFormat& format) {
    // The ASSERTs leave only this helper, not the test that called it. They stand first because
    // the code below dereferences the pointer and casts it.
    ASSERT_NE(read, nullptr);
    // The static_cast below is valid only for an object that really is a simple format. The type
    // id is checked first, so a combined format ends here with a failure and is not read through
    // the wrong type.
    ASSERT_EQ(read->GetType(), 1000638u);
    const auto& back = static_cast<const RkSimpleToleranceFormat&>(*read);
    EXPECT_EQ(Text(back.name), Text(format.name));
    EXPECT_EQ(back.kind, format.kind);
    EXPECT_EQ(back.openingCharacter, format.openingCharacter);
    EXPECT_EQ(back.closingCharacter, format.closingCharacter);
    EXPECT_EQ(back.toleranceFactor, format.toleranceFactor);
    EXPECT_EQ(back.firstPartOpening, format.firstPartOpening);
    EXPECT_EQ(back.partSeparator, format.partSeparator);
    EXPECT_EQ(back.secondPartClosing, format.secondPartClosing);
    EXPECT_EQ(back.valueMode, format.valueMode);
    EXPECT_EQ(back.option8, format.option8);
    EXPECT_EQ(back.option9, format.option9);
    EXPECT_EQ(back.option10, format.option10);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(back.toleranceValues[i], format.toleranceValues[i]) << i;
    }
    EXPECT_EQ(back.zeroSumMode, format.zeroSumMode);
    EXPECT_EQ(back.option16, format.option16);
    EXPECT_EQ(back.sizeRatio, format.sizeRatio);
}

TEST(ToleranceFormatRecord, TheSimpleFormatGainsOnlyItsTypeIdAt5357) {
    const auto format = Simple(u"TOL_NUM2", 2);
    const auto withId = Bits(5357, [&](RkSerialization& s) { format->Serialize(s); });
    // The same record is written at 5356 with the type id put in front by hand. If this equals the
    // record at 5357, the id is the whole difference between the two versions, and no field was
    // added or moved with it.
    const auto byHand = Bits(5356, [&](RkSerialization& s) {
        s.WriteTypeId(1000638);
        format->Serialize(s);
    });
    EXPECT_EQ(withId, byHand);
    for (const std::uint32_t v : {4000u, 5356u, 5357u, 8227u}) {
        const auto bits = Bits(v, [&](RkSerialization& s) { format->Serialize(s); });
        ExpectSameSimple(ReadBack<RkgCountedPtr<RkToleranceFormat>>(bits, v, ReadToleranceFormat).GetPointer(),
                         *format);
    }
}

// One combination of version and present components. A null `readAs` means the format comes back
// as a combined one. Otherwise the expected simple format is picked from the two flags below.
struct CombinedCase {
    std::uint32_t version;
    bool first;
    bool second;
    // Below 5357: the name of the simple format it reads back as.
    const char16_t* readAs;
};

TEST(ToleranceFormatRecord, CombinedFormatsByVersionAndComponents) {
    const auto first = Simple(u"A", 1);
    const auto second = Simple(u"B", 4);
    // Below 5357 the first component wins when both are there: at 5356 with A and B the reader
    // gets A. With only B it gets B, and with neither an empty simple format.
    const CombinedCase cases[] = {
        {5357, true, true, nullptr},  {5357, false, true, nullptr}, {5357, true, false, nullptr},
        {5357, false, false, nullptr}, {8227, true, true, nullptr},  {5356, true, true, u"A"},
        {5356, false, true, u"B"},    {4000, true, false, u"A"},    {5356, false, false, u""},
    };
    for (const CombinedCase& c : cases) {
        RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat);
        combined->name = RkString(u"C");
        combined->kind = 5;
        if (c.first) {
            combined->firstComponent = first.GetPointer();
        }
        if (c.second) {
            combined->secondComponent = second.GetPointer();
        }
        // One element is set in each of the four arrays, at positions 1, 2, 0 and 1 and with
        // different numbers. An array written in the wrong place or shifted by one element would
        // not give these values back.
        combined->firstValues[1] = 1.25;
        combined->firstCodes[2] = -3;
        combined->secondValues[0] = 2.5;
        combined->secondCodes[1] = 7;
        const auto bits = Bits(c.version, [&](RkSerialization& s) { EXPECT_EQ(combined->Serialize(s), 1u); });
        const auto back = ReadBack<RkgCountedPtr<RkToleranceFormat>>(bits, c.version, ReadToleranceFormat);
        ASSERT_NE(back.GetPointer(), nullptr) << c.version;
        if (c.readAs != nullptr) {
            // No combined record below 5357: a component in its place, or
            // an empty simple format so that a table keeps its order.
            const RkgCountedPtr<RkSimpleToleranceFormat> empty(new RkSimpleToleranceFormat);
            // The combined format's own name C and kind 5 do not survive below 5357. With both
            // components present the result carries name A and kind 1, just as the component does.
            ExpectSameSimple(back.GetPointer(),
                             c.first ? *first : c.second ? *second : *empty);
            continue;
        }
        ASSERT_EQ(back->GetType(), 1000639u) << c.version;
        const auto& read = static_cast<const RkCombinateToleranceFormat&>(*back);
        EXPECT_EQ(Text(read.name), u"C");
        EXPECT_EQ(read.kind, 5);
        EXPECT_EQ(read.firstComponent.GetPointer() != nullptr, c.first);
        EXPECT_EQ(read.secondComponent.GetPointer() != nullptr, c.second);
        if (c.first) {
            ExpectSameSimple(read.firstComponent.GetPointer(), *first);
        }
        if (c.second) {
            ExpectSameSimple(read.secondComponent.GetPointer(), *second);
        }
        EXPECT_EQ(read.firstValues[1], 1.25);
        EXPECT_EQ(read.firstCodes[2], -3);
        EXPECT_EQ(read.secondValues[0], 2.5);
        EXPECT_EQ(read.secondCodes[1], 7);
    }
}

// The abstract format has no record: it travels as a simple format of its
// name and kind, so that the records after it stay in place.
TEST(ToleranceFormatRecord, ThePlainFormatTravelsAsASimpleFormatOfItsNameAndKind) {
    // The base class itself is created here, not one of its two derived formats. Its type is
    // therefore neither of the two the reader can make.
    RkgCountedPtr<RkToleranceFormat> plain(new RkToleranceFormat);
    plain->name = RkString(u"P");
    plain->kind = 3;
    for (const std::uint32_t v : {5000u, 8227u}) {
        // The tables are filled directly, without a prepare pass. The second entry shows that the
        // first left exactly one record behind: had it written none, the count of 2 would not
        // match the records and the entry S would be lost.
        DimensionPartTables parts;
        parts.ToleranceFormatTable.FindOrAdd(plain);
        parts.ToleranceFormatTable.FindOrAdd(Made<RkToleranceFormat>(Simple(u"S", 2).GetPointer()));
        const auto bits = Bits(v, [&](RkSerialization& s) { parts.Write(s); });
        Reader reader(bits, v);
        ASSERT_EQ(reader.Parts().Read(reader.stream), 1u) << v;
        EXPECT_TRUE(reader.AtSentinel()) << v;
        ASSERT_EQ(reader.Parts().ToleranceFormatTable.Count(), 2u);
        RkgCountedPtr<RkToleranceFormat> entry;
        reader.Parts().ToleranceFormatTable.GetAt(entry, 0);
        // This object lives on the stack, so it is only passed by reference and never put into a
        // counted pointer. Apart from name and kind it keeps the defaults, which are what the read
        // format must show.
        RkSimpleToleranceFormat expected;
        expected.name = RkString(u"P");
        expected.kind = 3;
        ExpectSameSimple(entry.GetPointer(), expected);
        ExpectSameSimple(reader.Parts().ToleranceFormatTable.GetAt(entry, 1).GetPointer(), *Simple(u"S", 2));
    }
}

TEST(ToleranceFormatRecord, AnIdOfNoReadableFormatFailsWithStatusOne) {
    // The ids lie directly below and above the two readable ones, 1000638 and 1000639, with zero
    // as a third case.
    for (const std::uint32_t id : {1000637u, 1000640u, 0u}) {
        const auto bits = Bits(8227, [&](RkSerialization& s) {
            s.WriteUnsignedInteger(0);  // no value formats
            s.WriteUnsignedInteger(1);
            s.WriteTypeId(id);
            // Writes the fields of a simple format without its id. A complete set of fields
            // follows the bad id, so the failure has to come from the id and not from the end of
            // the data.
            Simple(u"X", 1)->SerializeFormatData(s);
        });
        Reader reader(bits, 8227);
        EXPECT_EQ(reader.Parts().Read(reader.stream), 0u) << id;
        EXPECT_EQ(reader.stream.GetStatus(), 1u) << id;
        RkgCountedPtr<RkToleranceFormat> out;
        // The same id is read once more without a table around it, to show that the single-format
        // reader refuses it too and leaves the output pointer null.
        Reader direct(Bits(8227, [&](RkSerialization& s) { s.WriteTypeId(id); }), 8227);
        EXPECT_EQ(ReadToleranceFormat(direct.stream, out), 0u) << id;
        EXPECT_EQ(out.GetPointer(), nullptr) << id;
        EXPECT_EQ(direct.stream.GetStatus(), 1u) << id;
    }
}

// Each combined level is a recursion of the reader: a stream cannot nest
// them without bound.
TEST(ToleranceFormatRecord, CombinedFormatsNestOnlyToTheBound) {
    // Wraps a simple format in the given number of combined formats, each holding the previous one
    // as its second component. Zero levels would be the leaf alone, so `levels` counts only the
    // combined formats.
    const auto chain = [](std::uint32_t levels) {
        RkgCountedPtr<RkToleranceFormat> inner(Simple(u"leaf", 1).GetPointer());
        for (std::uint32_t i = 0; i < levels; ++i) {
            RkgCountedPtr<RkCombinateToleranceFormat> outer(new RkCombinateToleranceFormat);
            outer->secondComponent = inner;
            // `inner` must take its share of the new format before `outer` goes out of scope at
            // the end of the pass. The previous inner format stays alive through
            // `secondComponent`.
            inner = outer.GetPointer();
        }
        return inner;
    };
    const std::uint32_t bound = palvex::detail::kMaxToleranceFormatNesting;
    // The first case is the deepest nesting that still reads, the second is one level too many,
    // and the third lies far beyond. Changing the comparison in the reader from "at most" to "less
    // than" would break the first.
    for (const std::uint32_t levels : {bound, bound + 1, 4 * bound}) {
        const auto format = chain(levels);
        const auto bits = Bits(8227, [&](RkSerialization& s) { format->Serialize(s); });
        Reader reader(bits, 8227);
        RkgCountedPtr<RkToleranceFormat> out;
        EXPECT_EQ(ReadToleranceFormat(reader.stream, out), levels <= bound ? 1u : 0u) << levels;
        EXPECT_EQ(reader.stream.GetStatus(), levels <= bound ? 0u : 1u) << levels;
    }
}

TEST(ToleranceFormatRecord, TheCombinedFormatIsRegisteredBeforeItsComponents) {
    const auto first = Simple(u"A", 1);
    const auto second = Simple(u"B", 4);
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat);
    combined->firstComponent = first.GetPointer();
    combined->secondComponent = second.GetPointer();
    RkSerializationWriteContext context(8227);
    combined->PrepareSerialize(context);
    const auto& table = context.DimensionParts().ToleranceFormatTable;
    // The indexes follow the order of registration: the combined format takes 0, then its first
    // component 1 and its second 2. Registering the components first would change each of these
    // numbers.
    EXPECT_EQ(table.IndexOf(combined.GetPointer()), 0);
    EXPECT_EQ(table.IndexOf(first.GetPointer()), 1);
    EXPECT_EQ(table.IndexOf(second.GetPointer()), 2);
    // A component registered before keeps its place.
    RkSerializationWriteContext earlier(8227);
    // With the second component registered ahead, the combined format gets 1 and only the first
    // component is still to be added, at 2. The count of 3 shows that the second was not added
    // again.
    second->PrepareSerialize(earlier);
    combined->PrepareSerialize(earlier);
    const auto& again = earlier.DimensionParts().ToleranceFormatTable;
    EXPECT_EQ(again.IndexOf(second.GetPointer()), 0);
    EXPECT_EQ(again.IndexOf(combined.GetPointer()), 1);
    EXPECT_EQ(again.IndexOf(first.GetPointer()), 2);
    EXPECT_EQ(again.Count(), 3u);
}

// Line symbols.

TEST(DimLineSymbolRecord, SizeAndAngleTravelFrom5319) {
    // The constructor takes the kind before the colour, while the record below has the colour 6
    // first and the kind 4 after it. The float factor 1.5 is stored as a double.
    const RkDimLineSymbol symbol(4, 6, 1.5f, 2.5f, 45.0f);
    const auto at5318 = Bits(5318, [&](RkSerialization& s) { symbol.Serialize(s); });
    EXPECT_EQ(at5318, Bits(5318, [](RkSerialization& s) {
                  s.WriteInteger(6);
                  s.WriteUnsignedInteger(4);
                  s.WriteDouble(1.5);
              }));
    // The size and angle expected after reading. Below 5319 neither is in the record, so the
    // reader leaves 0 and 30 in place of the written 2.5 and 45.
    struct Case {
        std::uint32_t version;
        float size;
        float angle;
    };
    for (const Case c : {Case{4000, 0.0f, 30.0f}, Case{5318, 0.0f, 30.0f}, Case{5319, 2.5f, 45.0f},
                         Case{8227, 2.5f, 45.0f}}) {
        const auto bits = Bits(c.version, [&](RkSerialization& s) { symbol.Serialize(s); });
        const auto back = ReadBack<RkgCountedPtr<RkDimLineSymbol>>(bits, c.version, ReadDimLineSymbol);
        ASSERT_NE(back.GetPointer(), nullptr);
        EXPECT_EQ(back->symbolKind, 4u);
        EXPECT_EQ(back->colorIndex, 6);
        EXPECT_EQ(back->symbolFactor, 1.5f);
        EXPECT_EQ(back->symbolSize, c.size) << c.version;
        EXPECT_EQ(back->symbolAngle, c.angle) << c.version;
    }
}

// Extension lines.

TEST(DimExtentionLineRecord, NineFieldsThenTheFunnelBehindItsFlag) {
    RkDimExtentionLine line;
    // The lengths are passed as 3.0 and 4.0 but lie in the record as 4.0 and 3.0. Different
    // numbers for the two lines and for both lengths make any exchange visible in the bits.
    line.SetExtentionLine1(true, 3.0, 4.0);
    line.SetExtentionLine2(false, 1.5, 0.5);
    line.lineValue = 7.25;
    line.lineFactor = 0.5f;
    const auto bits = Bits(8227, [&](RkSerialization& s) { line.Serialize(s); });
    EXPECT_EQ(bits, Bits(8227, [](RkSerialization& s) {
                  s.WriteDouble(7.25);
                  s.WriteDouble(0.5);
                  s.WriteUnsignedInteger(0);  // no line style
                  s.WriteBool(1);
                  s.WriteDouble(4.0);  // the second length before the first
                  s.WriteDouble(3.0);
                  s.WriteBool(0);
                  s.WriteDouble(0.5);
                  s.WriteDouble(1.5);
                  s.WriteBoolean(0);
              }));
    auto back = ReadBack<RkgCountedPtr<RkDimExtentionLine>>(bits, 8227, ReadDimExtentionLine);
    ASSERT_NE(back.GetPointer(), nullptr);
    EXPECT_TRUE(*back == line);
    EXPECT_EQ(back->funnel.Get(), nullptr);

    // The line had no funnel so far, and its record ended in a 0 mark. Now the mark is followed by
    // the funnel's own fields, and the read line must hold a separate funnel with equal values.
    line.funnel = new RkDimFunnel(3, true, 60.0, 12.0, 6.0);
    const auto withFunnel = Bits(8227, [&](RkSerialization& s) { line.Serialize(s); });
    back = ReadBack<RkgCountedPtr<RkDimExtentionLine>>(withFunnel, 8227, ReadDimExtentionLine);
    ASSERT_NE(back->funnel.Get(), nullptr);
    EXPECT_NE(back->funnel.Get(), line.funnel.Get());
    EXPECT_TRUE(*back->funnel == *line.funnel);
    EXPECT_TRUE(*back == line);
}

// Dimension lines.

// The layout of a line without symbols at the version, written field by
// field: the direction value is in the stream from 4324.
std::vector<std::uint8_t> LineByHand(std::uint32_t version) {
    return Bits(version, [&](RkSerialization& s) {
        WriteGraphicsIndex(s, 65535);
        s.WriteDouble(2.0);
        s.WriteUnsignedInteger(9);
        s.WriteUnsignedInteger(4);
        s.WriteDouble(15.0);
        s.WriteUnsignedInteger(3);
        // A 1 marks the foreshortening as present, and its two flags, two numbers and the 11
        // follow. The next such mark opens the second direction in the same way.
        s.WriteBoolean(1);
        s.WriteBool(1);
        s.WriteBool(0);
        s.WriteDouble(0.5);
        s.WriteDouble(0.25);
        s.WriteUnsignedInteger(11);
        s.WriteBoolean(1);
        s.WriteUnsignedInteger(2);
        s.WriteDouble(30.0);
        // At 4323 the three symbol marks follow the angle 30.0 directly. From 4324 the 5.0 stands
        // between them, and a reader that skipped this difference would take its bits for symbol
        // marks.
        if (version >= 4324) {
            s.WriteDouble(5.0);
        }
        // One mark for each of the three symbols, all absent.
        for (int i = 0; i < 3; ++i) {
            s.WriteBoolean(0);
        }
    });
}

TEST(DimLineRecord, TheDirectionValueIsWrittenFrom4324AndKeptFrom6055) {
    RkDimLine line;
    line.SetLineParameters(65535, 2.0f, 9, 4, 3, 15.0);
    line.SetSecondDirection(2, 30.0, 5.0);
    auto* const shortening = new RkDimLineForeshortening;
    shortening->firstFlag = 1;
    shortening->value = 0.5;
    shortening->floatValue = 0.25f;
    shortening->shortValue = 11;
    // Zero is the answer for success here, unlike `Serialize` and the readers in these tests,
    // which answer 1.
    ASSERT_EQ(line.SetForeshortening(shortening), 0u);
    // Set only to show that it leaves no trace: the hand-written layout has no place for it, and
    // the bits must still match.
    line.extraReference = new RkDimLineSymbol;
    struct Case {
        std::uint32_t version;
        double value;
    };
    // From 4324 to 6054 the stream carries 5.0 but the line read from it has 0.0. The reader must
    // still consume the value, or the symbol marks after it would be misread and the sentinel
    // missed.
    for (const Case c : {Case{4000, 0.0}, Case{4323, 0.0}, Case{4324, 0.0}, Case{6054, 0.0}, Case{6055, 5.0},
                         Case{8227, 5.0}}) {
        const auto bits = Bits(c.version, [&](RkSerialization& s) { line.Serialize(s); });
        EXPECT_EQ(bits, LineByHand(c.version)) << c.version;
        const auto back = ReadBack<RkgCountedPtr<RkDimLine>>(bits, c.version, ReadDimLine);
        ASSERT_NE(back.GetPointer(), nullptr);
        ASSERT_NE(back->secondDirection, nullptr);
        EXPECT_EQ(back->secondDirection->directionKind, 2u);
        EXPECT_EQ(back->secondDirection->directionAngle, 30.0);
        EXPECT_EQ(back->secondDirection->directionValue, c.value) << c.version;
        ASSERT_NE(back->foreshortening, nullptr);
        EXPECT_EQ(back->foreshortening->firstFlag, 1);
        EXPECT_EQ(back->foreshortening->secondFlag, 0);
        EXPECT_EQ(back->foreshortening->value, 0.5);
        EXPECT_EQ(back->foreshortening->floatValue, 0.25f);
        EXPECT_EQ(back->foreshortening->shortValue, 11);
        EXPECT_EQ(back->lineFactor, 2.0f);
        EXPECT_EQ(back->lineOption, 9);
        EXPECT_EQ(back->lineCountValue, 4u);
        EXPECT_EQ(back->lineMode, 3u);
        EXPECT_EQ(back->lineAngle, 15.0);
        // Written by no layout.
        EXPECT_EQ(back->extraReference.GetPointer(), nullptr);
    }
}

TEST(DimLineRecord, InlineSymbolsGiveWayToTheReadTablesEqualSymbol) {
    RkDimLine line;
    // The first two symbols are separate objects with equal values, and the third differs in its
    // kind, 5 instead of 3. One table entry can therefore replace the first two but not the third.
    line.firstSymbol = new RkDimLineSymbol(3, 0, 1.0f, 2.0f, 30.0f);
    line.secondSymbol = new RkDimLineSymbol(3, 0, 1.0f, 2.0f, 30.0f);
    line.thirdSymbol = new RkDimLineSymbol(5, 0, 1.0f, 2.0f, 30.0f);
    // Nothing registered: every symbol inline.
    const auto bits = Bits(8227, [&](RkSerialization& s) { line.Serialize(s); });
    {
        Reader reader(bits, 8227);
        const RkgCountedPtr<RkDimLineSymbol> equal(new RkDimLineSymbol(3, 0, 1.0f, 2.0f, 30.0f));
        // The entry has to be in the table before the line is read, because the inline symbols are
        // matched while the line is being read.
        reader.Parts().LineSymbolTable.FindOrAdd(equal);
        RkgCountedPtr<RkDimLine> back;
        ASSERT_EQ(ReadDimLine(reader.stream, back), 1u);
        EXPECT_EQ(back->firstSymbol.GetPointer(), equal.GetPointer());
        EXPECT_EQ(back->secondSymbol.GetPointer(), equal.GetPointer());
        ASSERT_NE(back->thirdSymbol.GetPointer(), nullptr);
        EXPECT_NE(back->thirdSymbol.GetPointer(), equal.GetPointer());
        EXPECT_EQ(back->thirdSymbol->symbolKind, 5u);
    }
    // Without an equal entry each keeps the symbol it read.
    const auto back = ReadBack<RkgCountedPtr<RkDimLine>>(bits, 8227, ReadDimLine);
    // Two equal symbols of one line are not merged with each other. Only an entry in the table
    // brings them together, so here they stay two objects.
    EXPECT_NE(back->firstSymbol.GetPointer(), back->secondSymbol.GetPointer());
    EXPECT_TRUE(*back->firstSymbol == *line.firstSymbol);
}

// A registered symbol is named by index, and the prepare pass registers the
// symbols ahead of their line.
TEST(DimLineRecord, RegisteredSymbolsTravelByIndexAheadOfTheirLine) {
    const RkgCountedPtr<RkDimLine> line(new RkDimLine);
    line->secondSymbol = new RkDimLineSymbol(7, 3, 1.0f, 2.0f, 30.0f);
    Writer writer(8227);
    line->PrepareSerialize(writer.context);
    // Each table counts on its own, so the symbol and the line both have index 0, in different
    // tables.
    EXPECT_EQ(writer.context.DimensionParts().LineSymbolTable.IndexOf(line->secondSymbol), 0);
    EXPECT_EQ(writer.context.DimensionParts().DimLineTable.IndexOf(line), 0);
    const auto bits = writer.Bits([&](RkSerialization& s) { writer.context.DimensionParts().Write(s); });
    Reader reader(bits, 8227);
    ASSERT_EQ(reader.Parts().Read(reader.stream), 1u);
    EXPECT_TRUE(reader.AtSentinel());
    RkgCountedPtr<RkDimLine> back;
    RkgCountedPtr<RkDimLineSymbol> symbol;
    reader.Parts().DimLineTable.GetAt(back, 0);
    reader.Parts().LineSymbolTable.GetAt(symbol, 0);
    ASSERT_NE(back.GetPointer(), nullptr);
    ASSERT_NE(symbol.GetPointer(), nullptr);
    // The line must point to the very object in the symbol table, not to an equal copy. The absent
    // first symbol stays null and is not taken for index 0.
    EXPECT_EQ(back->secondSymbol.GetPointer(), symbol.GetPointer());
    EXPECT_EQ(back->firstSymbol.GetPointer(), nullptr);
    EXPECT_EQ(symbol->symbolKind, 7u);
}

// A default line whose first symbol reference is present and names
// `index`; without an index the first symbol is absent.
std::vector<std::uint8_t> LineNaming(const std::int32_t* index) {
    return Bits(8227, [&](RkSerialization& s) {
        s.WriteUnsignedInteger(0);
        s.WriteDouble(1.0);
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(0);
        s.WriteDouble(0.0);
        s.WriteUnsignedInteger(0);
        // These two marks say that there is no foreshortening and no second direction. The next
        // one belongs to the first symbol, and the last two to the second and third.
        s.WriteBoolean(0);
        s.WriteBoolean(0);
        s.WriteBoolean(index != nullptr ? 1 : 0);
        if (index != nullptr) {
            s.WriteInteger(*index);
        }
        s.WriteBoolean(0);
        s.WriteBoolean(0);
    });
}

TEST(DimensionPartReference, AnIndexWithNoEntryFailsWithStatusOne) {
    // Checks the hand-written layout against a default line first. If the two drifted apart, the
    // failing cases below could fail because of the layout and not because of the index.
    ASSERT_EQ(LineNaming(nullptr), Bits(8227, [](RkSerialization& s) { RkDimLine().Serialize(s); }));
    struct Case {
        std::int32_t index;
        bool reads;
    };
    // With three entries the valid indexes are 0 to 2. The cases take both ends, the first index
    // past the end, one further out and a negative one.
    for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{7, false}, Case{-2, false}}) {
        Reader reader(LineNaming(&c.index), 8227);
        for (std::uint32_t i = 0; i < 3; ++i) {
            // The kind differs in each symbol, so the three are unequal and `FindOrAdd` keeps
            // three entries.
            reader.Parts().LineSymbolTable.FindOrAdd(Made(new RkDimLineSymbol(i, 0, 1.0f, 0.0f, 30.0f)));
        }
        RkgCountedPtr<RkDimLine> back;
        EXPECT_EQ(ReadDimLine(reader.stream, back), c.reads ? 1u : 0u) << c.index;
        EXPECT_EQ(reader.stream.GetStatus(), c.reads ? 0u : 1u) << c.index;
        if (c.reads) {
            RkgCountedPtr<RkDimLineSymbol> entry;
            EXPECT_EQ(back->firstSymbol.GetPointer(),
                      reader.Parts().LineSymbolTable.GetAt(entry, c.index).GetPointer());
            EXPECT_TRUE(reader.AtSentinel());
        }
    }
}

// Values.

RkStringWithFont WithFont(const char16_t* text, const char16_t* font) {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString(font));
    return out;
}

// Returns a bare pointer that the caller must take over, as the tests do with `RkgOwnedPtr`. The
// two format pointers are left unset, and tests that need them add their own.
RkDimValue* FullValue() {
    auto* const value = new RkDimValue;
    value->valueKind = 2;
    value->precisionGiven = 0;
    value->precision = 0.01;
    value->valueText = WithFont(u"12.5", u"Arial");
    value->valueCount = 2;
    value->firstValueParameter = 1.5;
    value->secondValueParameter = -2.5;
    value->firstValueString = RkString(u"first");
    value->secondValueString = RkString(u"second");
    for (int i = 0; i < 4; ++i) {
        // The four texts come out as up/Times, down/Times, up/Courier and down/Courier. Each pair
        // occurs once, so a text or font read into the wrong slot is noticed.
        value->additionalTexts[i] = WithFont(i % 2 == 0 ? u"up" : u"down", i < 2 ? u"Times" : u"Courier");
    }
    // The tolerance precision is optional and held by pointer. It is set here so that a null after
    // reading can only mean that the version does not carry it.
    value->SetTolerancePrecision(0.001);
    value->valueFlags = 0x1234;
    return value;
}

class DimValueVersions : public ::testing::TestWithParam<std::uint32_t> {};

// Four fields depend on the version: the fonts of the additional texts come from 4349, the
// tolerance precision from 5292, the font of the value text from 5319 and the flags from 5354. At
// 5318, for example, the additional fonts and the tolerance precision are there, but the Arial
// font and the flags are not.
TEST_P(DimValueVersions, EachVersionCarriesItsFields) {
    const std::uint32_t v = GetParam();
    const RkgOwnedPtr<RkDimValue> value(FullValue());
    const auto bits = Bits(v, [&](RkSerialization& s) { value->Serialize(s); });
    Reader reader(bits, v);
    RkgOwnedPtr<RkDimValue> back;
    EXPECT_EQ(ReadDimValue(reader.stream, back), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    EXPECT_TRUE(reader.AtSentinel());
    ASSERT_NE(back.Get(), nullptr);
    EXPECT_EQ(back->valueKind, 2);
    EXPECT_EQ(back->precisionGiven, 0);
    EXPECT_EQ(back->precision, 0.01);
    EXPECT_EQ(Text(back->valueText), u"12.5");
    EXPECT_EQ(Text(back->valueText.GetFont()), v >= 5319 ? u"Arial" : u"");
    EXPECT_EQ(back->valueCount, 2);
    EXPECT_EQ(back->firstValueParameter, 1.5);
    EXPECT_EQ(back->secondValueParameter, -2.5);
    EXPECT_EQ(Text(back->firstValueString), u"first");
    EXPECT_EQ(Text(back->secondValueString), u"second");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Text(back->additionalTexts[i]), i % 2 == 0 ? u"up" : u"down");
        // No prepare pass ran for these bits, so the fonts must come through without having been
        // registered.
        EXPECT_EQ(Text(back->additionalTexts[i].GetFont()), v < 4349 ? u"" : i < 2 ? u"Times" : u"Courier") << i;
    }
    EXPECT_EQ(back->tolerancePrecision != nullptr, v >= 5292);
    if (back->tolerancePrecision) {
        EXPECT_EQ(*back->tolerancePrecision, 0.001);
    }
    EXPECT_EQ(back->valueFlags, v >= 5354 ? 0x1234 : 0);
    EXPECT_EQ(back->valueFormat.GetPointer(), nullptr);
    EXPECT_EQ(back->toleranceFormat.GetPointer(), nullptr);
}

// Each step is tested on both sides: 4348 and 4349, 5291 and 5292, 5318 and 5319, 5353 and 5354. A
// field that starts at a new version needs such a pair here.
INSTANTIATE_TEST_SUITE_P(Versions, DimValueVersions,
                         ::testing::Values(4000u, 4348u, 4349u, 5291u, 5292u, 5318u, 5319u, 5353u, 5354u, 8227u));

// An inline format gives way to the read table's format of the same name,
// whatever its other fields (formats are merged by name).
TEST(DimValueRecord, AnInlineFormatTakesTheTablesFormatOfItsName) {
    const RkgOwnedPtr<RkDimValue> value(FullValue());
    value->valueFormat = FullValueFormat(u"NUM.DIMM", nullptr, nullptr);
    // The written format has level count 1 and the table's has 3, just as the tolerance kinds are
    // 2 and 7. The number found after reading tells which of the two objects the value holds.
    value->valueFormat->levelCount = 1;
    value->toleranceFormat = Simple(u"TOL_NUM2", 2).GetPointer();
    const auto bits = Bits(8227, [&](RkSerialization& s) { value->Serialize(s); });
    {
        Reader reader(bits, 8227);
        const auto tableFormat = FullValueFormat(u"NUM.DIMM", nullptr, nullptr);
        tableFormat->levelCount = 3;
        reader.Parts().ValueFormatTable.FindOrAdd(tableFormat);
        const RkgCountedPtr<RkToleranceFormat> tableTolerance(Simple(u"TOL_NUM2", 7).GetPointer());
        reader.Parts().ToleranceFormatTable.FindOrAdd(tableTolerance);
        RkgOwnedPtr<RkDimValue> back;
        ASSERT_EQ(ReadDimValue(reader.stream, back), 1u);
        EXPECT_EQ(back->valueFormat.GetPointer(), tableFormat.GetPointer());
        // The count is still 3, so the table's format was taken as it was and not overwritten with
        // the fields just read.
        EXPECT_EQ(back->valueFormat->levelCount, 3);
        EXPECT_EQ(back->toleranceFormat.GetPointer(), tableTolerance.GetPointer());
        EXPECT_TRUE(reader.AtSentinel());
    }
    // With no entry of that name the value keeps the one it read.
    Reader reader(bits, 8227);
    // The table is not empty but holds only another name, NUM.DIMP. This shows that the name
    // decides and that the reader does not simply take any entry present.
    reader.Parts().ValueFormatTable.FindOrAdd(FullValueFormat(u"NUM.DIMP", nullptr, nullptr));
    RkgOwnedPtr<RkDimValue> back;
    ASSERT_EQ(ReadDimValue(reader.stream, back), 1u);
    ASSERT_NE(back->valueFormat.GetPointer(), nullptr);
    EXPECT_EQ(back->valueFormat->levelCount, 1);
    ExpectSameSimple(back->toleranceFormat.GetPointer(), *Simple(u"TOL_NUM2", 2));
}

TEST(DimValueRecord, PrepareRegistersTheAdditionalFontsAndTheFormats) {
    const RkgOwnedPtr<RkDimValue> value(FullValue());
    value->valueFormat = FullValueFormat(u"F", nullptr, nullptr);
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat);
    combined->firstComponent = Simple(u"A", 1).GetPointer();
    value->toleranceFormat = combined.GetPointer();
    RkSerializationWriteContext context(8227);
    value->PrepareSerialize(context);
    EXPECT_EQ(context.DimensionParts().ValueFormatTable.IndexOf(value->valueFormat), 0);
    // The two entries are the combined format and its first component A. The value registers its
    // tolerance format, and that in turn registers its own component.
    EXPECT_EQ(context.DimensionParts().ToleranceFormatTable.Count(), 2u);
    // Any index from 0 up counts as registered, since the order of the fonts does not matter here.
    // An unregistered name gives -1.
    EXPECT_GE(context.MarkupGlobals().FindFontName(RkString(u"Times")), 0);
    EXPECT_GE(context.MarkupGlobals().FindFontName(RkString(u"Courier")), 0);
    // The value text's font is written inline, not registered.
    EXPECT_EQ(context.MarkupGlobals().FindFontName(RkString(u"Arial")), -1);
}

// Damage.

// A section with every table filled, each part with its optional records.
void FillSection(DimensionPartTables& parts) {
    parts.ValueFormatTable.FindOrAdd(FullValueFormat(u"V", u"a", u"b"));
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat);
    combined->name = RkString(u"C");
    // The temporary pointer from `Simple` is gone after this statement. The component pointer has
    // taken its own share by then and keeps the format alive.
    combined->firstComponent = Simple(u"A", 1).GetPointer();
    combined->secondComponent = Simple(u"B", 2).GetPointer();
    parts.ToleranceFormatTable.FindOrAdd(Made<RkToleranceFormat>(combined.GetPointer()));
    const RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol(2, 3, 1.0f, 2.0f, 30.0f));
    parts.LineSymbolTable.FindOrAdd(symbol);
    const RkgCountedPtr<RkDimLine> line(new RkDimLine);
    line->firstSymbol = symbol;
    // This symbol is not put into the symbol table and so has to travel inline, while the first
    // symbol is also an entry of that table.
    line->thirdSymbol = new RkDimLineSymbol(9, 0, 1.0f, 2.0f, 30.0f);
    line->SetSecondDirection(1, 45.0, 2.0);
    line->SetForeshortening(new RkDimLineForeshortening);
    parts.DimLineTable.FindOrAdd(line);
    const RkgCountedPtr<RkDimExtentionLine> extension(new RkDimExtentionLine);
    extension->funnel = new RkDimFunnel;
    parts.ExtentionLineTable.FindOrAdd(extension);
}

// The read-error trace keeps its first record for good: a failed read before
// a block balance starts keeps it out of the count.
void WarmUpReadTrace() {
    // An empty buffer makes the read fail at once. Its answer is not checked, since only the trace
    // record it leaves matters.
    Reader reader(std::vector<std::uint8_t>{}, 8227);
    RkgCountedPtr<RkDimLineSymbol> symbol;
    ReadDimLineSymbol(reader.stream, symbol);
}

TEST(DimensionPartDamage, ASectionCutAtEvery5thBitFailsWithAStatusAndLeaksNothing) {
    DimensionPartTables parts;
    FillSection(parts);
    WarmUpReadTrace();
    for (const std::uint32_t v : {4000u, 5356u, 8227u}) {
        RkSerializationWriteContext context(v);
        const auto bits = palvex::test::SerializedBits(context, [&](RkSerialization& s) { parts.Write(s); });
        {
            // The uncut section must read well first. Otherwise failures of the cut ones would say
            // nothing about the cuts.
            PlainReader whole(bits, v);
            ASSERT_EQ(whole.context.DimensionParts().Read(whole.stream), 1u) << v;
        }
        std::uint32_t failures = 0;
        // The cut is counted in bits. Steps of 5 reach all eight positions within a byte, because
        // 5 and 8 share no factor. The condition adds 8 on the left, so nothing is subtracted from
        // an unsigned size, and every cut removes more than the last byte.
        for (std::size_t cut = 0; cut + 8 < bits.size() * 8; cut += 5) {
            std::vector<std::uint8_t> part(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(cut / 8));
            if (cut % 8 != 0) {
                // Keeps the leading bits of the byte that is cut and clears the rest. For cut 13
                // the byte index is 1 and 5 bits remain: 0xFF00 >> 5 is 0x07F8, whose low byte
                // 0xF8 keeps the upper five bits.
                part.push_back(static_cast<std::uint8_t>(bits[cut / 8] & (0xFF00u >> (cut % 8))));
            }
            // Starts after `part` is allocated and is checked after the inner block has destroyed
            // the reader. Only blocks taken by the reading itself and not given back are left in
            // the balance.
            const palvex::test::BlockBalance balance;
            std::uint32_t result = 0;
            {
                PlainReader reader(part, v);
                result = reader.context.DimensionParts().Read(reader.stream);
                // Zero bits at the end may complete the section; the status
                // agrees with the answer either way.
                EXPECT_EQ(result == 1, reader.stream.GetStatus() == 0) << v << ' ' << cut;
            }
            EXPECT_EQ(balance.Net(), 0) << v << ' ' << cut;
            failures += result == 0 ? 1 : 0;
        }
        // A single cut may still read well, so no fixed number is expected. With no failure at
        // all, however, the loop would not have tested the error paths.
        EXPECT_GT(failures, 0u) << v;
    }
}

TEST(DimensionPartDamage, AHugeToleranceCountFailsBeforeAnythingIsAllocated) {
    const auto bits = Bits(8227, [](RkSerialization& s) {
        s.WriteUnsignedInteger(0);
        // The section claims 1073741824 tolerance formats but only eight type ids follow. The
        // reader has to refuse the count before it makes room for it: at 8 bytes a pointer, the
        // table alone would take 8 GiB.
        s.WriteUnsignedInteger(1u << 30);
        for (int i = 0; i < 8; ++i) {
            s.WriteUnsignedInteger(1000638);
        }
    });
    Reader reader(bits, 8227);
    // Starts only after the reader exists, so the blocks taken for its buffer and context are not
    // measured.
    const palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(reader.Parts().Read(reader.stream), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
    EXPECT_LE(watch.Largest(), 65536u);
}

TEST(DimensionPartDamage, AFunnelThatCannotBeMadeFailsWithStatusTwo) {
    RkDimExtentionLine line;
    line.funnel = new RkDimFunnel(3, true, 1.0, 2.0, 3.0);
    const auto bits = Bits(8227, [&](RkSerialization& s) { line.Serialize(s); });
    // Has to run before the balance starts. The failed read below would otherwise leave the first
    // trace record as a block never given back, and the balance would not be zero.
    WarmUpReadTrace();
    const palvex::test::BlockBalance balance;
    {
        Reader reader(bits, 8227);
        // The line is made here, before allocations begin to fail, and read through its own
        // `Deserialize`. `ReadDimExtentionLine` would have to create the line as well and could
        // fail there, before it reached the funnel.
        const RkgCountedPtr<RkDimExtentionLine> made(new RkDimExtentionLine);
        std::uint32_t result = 1;
        {
            // The failing allocations are confined to this block. The checks below run after it
            // has ended, so the test framework can allocate again when it reports.
            const palvex::test::FailingBlocksFrom failing(sizeof(RkDimFunnel));
            result = made->Deserialize(reader.stream);
        }
        EXPECT_EQ(result, 0u);
        // Status 2 tells a failed allocation apart from damaged data, which gives status 1 in the
        // tests above. The bits themselves are intact here.
        EXPECT_EQ(reader.stream.GetStatus(), 2u);
        EXPECT_EQ(made->funnel.Get(), nullptr);
    }
    EXPECT_EQ(balance.Net(), 0);
}

}  // namespace

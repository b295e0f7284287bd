/*
 * Pins down the numbers that markups exchange with stored PRC data: type ids, type and subtype
 * pairs, kind codes, text metrics and font characters. A markup answers its pair through
 * GetMarkupType, while free functions convert between pairs and kinds and check pairs that were
 * read. The font name tests write bits through a write context and read them back through a
 * separate read context whose font table they fill themselves. The symbol font name is state
 * shared beyond a single test, so the test that changes it restores the default on exit. Output
 * variables often start at values such as 99 or 77, so an output left unwritten shows up.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkMarkupTypes.h"
#include "markup/SymbolFontName.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"

namespace {

class MarkupKinds : public palvex::test::SessionTest {};

// A markup that answers a family's type id, to read the base table.
class FamilyId : public RkMarkup {
public:
    explicit FamilyId(std::uint32_t id) : id(id) {}
    std::uint32_t GetType() const override { return id; }

private:
    std::uint32_t id;
};

// A null text pointer becomes an empty string, because building a std::u16string from null is
// undefined. A null text and an empty one therefore compare equal in these tests.
std::u16string TextOf(const RkString& s) { return s.GetText() != nullptr ? std::u16string(s.GetText()) : u""; }

// The default symbol font again, for the tests that change it.
struct SymbolFontGuard {
    // Restoring in the destructor covers each way out of the scope, including the early return of
    // a failed ASSERT.
    ~SymbolFontGuard() { SetSymbolFontName(new RkString(kDefaultSymbolFontName)); }
};

}  // namespace

TEST_F(MarkupKinds, BaseTableGivesEachFamilyItsPair) {
    struct Row {
        std::uint32_t id;
        std::uint32_t type;
        std::uint32_t subType;
    };
    // Different ids may share a pair: 1000611, 1000612 and 1000625 all give 1/0, while 1000621 and
    // 1000622 differ only in the subtype. The last four ids expect 0/0.
    const Row rows[] = {{1000611, 1, 0},  {1000612, 1, 0},  {1000625, 1, 0}, {1000613, 4, 0},  {1000616, 12, 0},
                        {1000619, 10, 0}, {1000620, 11, 0}, {1000621, 13, 2}, {1000622, 13, 1}, {1000623, 8, 0},
                        {1000626, 6, 0},  {1000629, 3, 0},  {1000660, 14, 0}, {1000628, 0, 0},  {1000640, 0, 0},
                        {1000601, 0, 0},  {1000614, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const FamilyId markup(row.id);
        // Starting at 99, a value no row expects, proves that the 0/0 rows are really written and
        // not just left alone.
        std::uint32_t type = 99;
        std::uint32_t subType = 99;
        EXPECT_EQ(markup.GetMarkupType(type, subType), 0u);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(subType, row.subType);
    }
}

TEST_F(MarkupKinds, GraphicKindsAnswerTheirIdsAndPairs) {
    struct Row {
        // Borrowed pointer: the handles in keep own the markups and must outlive the rows.
        RkMarkup* markup;
        std::uint32_t id;
        std::uint32_t base;
        std::uint32_t type;
        bool text;
    };
    // The order matters, since the rows below and the arrow cast at the end pick their objects by
    // index.
    const RkgCountedPtr<RkMarkup> keep[] = {new RkMarkupSymbol(), new RkMarkupArrow(), new RkMarkupGraphics(),
                                            new RkMarkupGraphicsWithTexts(), new RkMarkupRichTextGraphics()};
    // The arrow is of type 1000628 as well, yet answers 3 where the symbol answers 0, so a pair is
    // not simply taken over from the base. The rich text graphics is the one row that counts as
    // text markup.
    const Row rows[] = {{keep[0].GetPointer(), 1000628, 1000601, 0, false},
                        {keep[1].GetPointer(), 1000629, 1000628, 3, false},
                        {keep[2].GetPointer(), 1000624, 1000601, 0, false},
                        {keep[3].GetPointer(), 1000627, 1000624, 0, false},
                        {keep[4].GetPointer(), 1000625, 1000612, 1, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.markup->GetType(), row.id);
        EXPECT_TRUE(row.markup->IsOfType(row.base));
        EXPECT_TRUE(row.markup->IsOfType(1000601));
        EXPECT_TRUE(row.markup->IsOfType(1000041));
        EXPECT_EQ(row.markup->GetPRCType(), 502u);
        EXPECT_EQ(row.markup->IsTextMarkup(), row.text);
        std::uint32_t type = 99;
        std::uint32_t subType = 99;
        row.markup->GetMarkupType(type, subType);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(subType, 0u);
        // Clone returns a raw pointer that the handle takes hold of. Comparing the id catches a
        // class that falls back on its base's Clone and comes back as the base type.
        const RkgCountedPtr<RkMarkup> clone(row.markup->Clone());
        ASSERT_TRUE(clone);
        EXPECT_EQ(clone->GetType(), row.id);
    }
    const auto& arrow = static_cast<const RkMarkupArrow&>(*keep[1]);
    EXPECT_EQ(arrow.GetFirstFlag(), 0u);
    EXPECT_EQ(arrow.GetSecondFlag(), 0u);
}

// A stored pair, a markup kind and a dimension kind are three views of the same state, so each
// setter changes what the other getters answer.
TEST_F(MarkupKinds, GraphicsStoreTheirPairThroughKinds) {
    RkMarkupGraphics graphics;
    const std::uint32_t nine = 9;
    EXPECT_EQ(graphics.SetMarkupType(nine, 1), 0u);
    std::uint32_t type = 0;
    std::uint32_t subType = 0;
    graphics.GetMarkupType(type, subType);
    EXPECT_EQ(type, 9u);
    EXPECT_EQ(subType, 1u);
    EXPECT_FALSE(graphics.IsDimension());
    // Dimension kind 0 is also a real kind, the one with subtype 1. The 0 means "no dimension"
    // only together with IsDimension being false.
    EXPECT_EQ(graphics.GetDimensionKind(), 0u);

    // Setting a dimension kind replaces the whole pair, not just the subtype: the earlier 9/1
    // becomes 2/19, as kind 4 has subtype 19.
    graphics.SetDimensionKind(4);
    graphics.GetMarkupType(type, subType);
    EXPECT_EQ(type, 2u);
    EXPECT_EQ(subType, 19u);
    EXPECT_TRUE(graphics.IsDimension());
    EXPECT_EQ(graphics.GetDimensionKind(), 4u);
    EXPECT_EQ(graphics.GetMarkupKind(), 2u);

    // Kind 10 is stored as 9/1, but that pair reads back as kind 0. The loop below therefore
    // leaves 10 out and covers the kinds that survive the round trip.
    graphics.SetMarkupKind(10);
    graphics.GetMarkupType(type, subType);
    EXPECT_EQ(type, 9u);
    EXPECT_EQ(subType, 1u);
    EXPECT_EQ(graphics.GetMarkupKind(), 0u);
    for (const std::uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 11u}) {
        graphics.SetMarkupKind(kind);
        EXPECT_EQ(graphics.GetMarkupKind(), kind) << kind;
    }
}

TEST_F(MarkupKinds, DimensionKindsRoundTripThroughTheirSubTypes) {
    // The index is the dimension kind and the entry its subtype. The entries are the numbers 1 to
    // 19, each used once, so every subtype leads back to one kind: kind 4 gives 19, and 19 gives 4
    // again.
    const std::uint32_t subTypes[] = {1, 2, 16, 17, 19, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4, 5, 6, 18, 3};
    for (std::uint32_t kind = 0; kind < 19; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(DimensionKindToPRCSubType(kind), subTypes[kind]);
        const std::uint32_t two = 2;
        std::uint32_t type = 0;
        std::uint32_t subType = 0;
        MarkupKindToPRCType(two, kind, type, subType);
        EXPECT_EQ(type, 2u);
        EXPECT_EQ(subType, subTypes[kind]);
        std::uint32_t markupKind = 0;
        std::uint32_t dimensionKind = 99;
        PRCTypeToMarkupKind(type, subType, markupKind, dimensionKind);
        EXPECT_EQ(markupKind, 2u);
        EXPECT_EQ(dimensionKind, kind);
    }
    // Kind 19 is the first one past the table. Its result 0 is no entry of the table, so it cannot
    // be mistaken for a real subtype.
    EXPECT_EQ(DimensionKindToPRCSubType(19), 0u);
    const std::uint32_t two = 2;
    const std::uint32_t outside = 20;
    std::uint32_t markupKind = 0;
    std::uint32_t dimensionKind = 99;
    PRCTypeToMarkupKind(two, outside, markupKind, dimensionKind);
    // The way back is less clear: subtype 20 reads as dimension kind 0, the same answer as subtype
    // 1. A caller who must tell them apart has to check the pair first.
    EXPECT_EQ(dimensionKind, 0u);
}

TEST_F(MarkupKinds, PRCTypesMapToKindsAndOnlyDimensionsWriteTheDimensionKind) {
    struct Row {
        std::uint32_t type;
        std::uint32_t subType;
        std::uint32_t kind;
    };
    // Type 2 is missing because it is the one that writes the dimension kind. Several pairs fall
    // to kind 0, and for type 15 the subtype decides: 15/3 gives 0 and 15/4 gives 11.
    const Row rows[] = {{0, 0, 0}, {1, 0, 1},  {3, 0, 0},  {4, 0, 0},  {5, 0, 3},  {6, 0, 0},  {7, 1, 6},
                        {8, 0, 8}, {9, 1, 0},  {10, 0, 5}, {11, 0, 4}, {12, 0, 9}, {13, 2, 7}, {14, 0, 0},
                        {15, 3, 0}, {15, 4, 11}, {16, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.subType);
        std::uint32_t kind = 99;
        std::uint32_t dimensionKind = 77;
        PRCTypeToMarkupKind(row.type, row.subType, kind, dimensionKind);
        EXPECT_EQ(kind, row.kind);
        // The 77 must survive, so a caller has to initialise the dimension kind before the call if
        // it reads it afterwards.
        EXPECT_EQ(dimensionKind, 77u);
    }
    const std::uint32_t none = 0;
    const std::uint32_t twelve = 12;
    const std::uint32_t dimension = 3;
    std::uint32_t type = 7;
    std::uint32_t subType = 7;
    // Kind 12 lies past the last known kind. Both outputs are overwritten with 0 and the dimension
    // kind 3 is ignored, as it is for kind 0 below.
    MarkupKindToPRCType(twelve, dimension, type, subType);
    EXPECT_EQ(type, 0u);
    EXPECT_EQ(subType, 0u);
    MarkupKindToPRCType(none, dimension, type, subType);
    EXPECT_EQ(type, 0u);
}

// The result is 1 for a pair that is valid or was repaired, and 0 for one that is refused. Without
// repair the pair is left as it was read, even when refused.
TEST_F(MarkupKinds, ReadPairsAreCheckedAndRepaired) {
    struct Row {
        std::uint32_t type;
        std::uint32_t subType;
        bool repair;
        std::uint32_t result;
        std::uint32_t typeAfter;
        std::uint32_t subTypeAfter;
    };
    // Repair keeps as much as it can. For 7/3 the type is known, so only the subtype is cleared
    // and 7/0 remains; for 16/5 the type itself is unknown and both become 0. The valid rows next
    // to refused ones mark the highest subtypes: 19 for type 2, 2 for type 7, 1 for type 9 and 4
    // for type 15.
    const Row rows[] = {
        {2, 19, false, 1, 2, 19}, {2, 20, false, 0, 2, 20}, {7, 2, false, 1, 7, 2},   {7, 3, false, 0, 7, 3},
        {7, 3, true, 1, 7, 0},    {13, 2, false, 1, 13, 2}, {9, 1, false, 1, 9, 1},   {9, 2, false, 0, 9, 2},
        {15, 4, false, 1, 15, 4}, {15, 5, false, 0, 15, 5}, {1, 1, false, 0, 1, 1},   {16, 0, false, 0, 16, 0},
        {16, 5, true, 1, 0, 0},   {16, 0, true, 1, 0, 0},   {0xFFFFFFFF, 0, true, 1, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.type << "/" << row.subType << " repair " << row.repair);
        // The function repairs its arguments in place, so it gets copies and the row keeps the
        // input.
        std::uint32_t type = row.type;
        std::uint32_t subType = row.subType;
        EXPECT_EQ(ValidatePRCMarkupType(type, subType, row.repair), row.result);
        EXPECT_EQ(type, row.typeAfter);
        EXPECT_EQ(subType, row.subTypeAfter);
    }
}

TEST_F(MarkupKinds, GraphicsWithTextsCloneHoldsTheSameTextsAndPositions) {
    RkMarkupGraphicsWithTexts graphics;
    RkStringWithFont first(RkString(u"Ø 12"));
    first.SetFont(RkString(u"Arial"));
    RkStringWithFont rtf(RkString(u"{\\rtf1 x}"));
    rtf.SetFont(RkString(u"QRV_RTF_CODE"));
    const Point2 a(1, 2);
    const Point2 b(3, 4);
    // AddText answers the index of the new text, and the position lands at the same index in its
    // own array. Both arrays must keep the same order in a clone.
    EXPECT_EQ(graphics.AddText(&first, &a), 0u);
    EXPECT_EQ(graphics.AddText(&rtf, &b), 1u);
    const std::uint32_t type = 7;
    graphics.SetMarkupType(type, 2);
    const RkgCountedPtr<RkMarkup> clone(graphics.Clone());
    ASSERT_TRUE(clone);
    const auto& copy = static_cast<const RkMarkupGraphicsWithTexts&>(*clone);
    // The sizes are asserted, not just expected, because the lines after them index into the
    // arrays.
    ASSERT_EQ(copy.Texts().size, 2u);
    EXPECT_EQ(TextOf(copy.Texts().data[0]), u"Ø 12");
    EXPECT_EQ(TextOf(copy.Texts().data[0].GetFont()), u"Arial");
    EXPECT_FALSE(copy.Texts().data[0].IsRtf());
    EXPECT_TRUE(copy.Texts().data[1].IsRtf());
    ASSERT_EQ(copy.TextPositions().size, 2u);
    EXPECT_EQ(copy.TextPositions().data[1].x, 3.0);
    EXPECT_EQ(copy.TextPositions().data[1].y, 4.0);
    std::uint32_t storedType = 0;
    std::uint32_t storedSubType = 0;
    copy.GetMarkupType(storedType, storedSubType);
    EXPECT_EQ(storedType, 7u);
    EXPECT_EQ(storedSubType, 2u);

    // Assignment shares both handles; self-assignment keeps them.
    RkStringWithFont assigned;
    assigned = rtf;
    // These compare addresses, not characters: both strings must point to the same buffer.
    EXPECT_EQ(assigned.GetText(), rtf.GetText());
    EXPECT_EQ(assigned.GetFont().GetText(), rtf.GetFont().GetText());
    RkStringWithFont& self = assigned;
    // An assignment that let go of its old text before taking the new one would lose the text
    // here.
    assigned = self;
    EXPECT_TRUE(assigned.IsRtf());
}

// Mended: the quotient of the height code goes through a checked
// conversion; the low-byte rule of stored files stays.
TEST_F(MarkupKinds, HeightCodeIsTheLowByteOfTheTruncatedQuotient) {
    struct Row {
        double height;
        std::uint8_t code;
    };
    // The rows fit a step of 0.27 per code: 2.7 / 0.27 is 10, and 0.2 truncates to 0. 69.12 / 0.27
    // is 256, whose low byte is 0. -1.0 / 0.27 is about -3.7, truncates to -3 and wraps to 253.
    // Converting a double that the integer type cannot hold is undefined in C++, so the huge,
    // infinite and NaN heights must be caught before the conversion; they give 0.
    const Row rows[] = {{2.7, 10},
                        {0.2, 0},
                        {0.27, 1},
                        {69.12, 0},
                        {-1.0, 253},
                        {1e300, 0},
                        {-1e300, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 0},
                        {std::numeric_limits<double>::infinity(), 0},
                        // The quotient lies beyond 2^63: no 64-bit integer holds it.
                        {2.5e18, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.height);
        // Each row gets a fresh object whose code starts at 1, so the rows expecting 0 prove that
        // the setter wrote it.
        RkMarkupTextProperties properties;
        EXPECT_EQ(properties.SetCharacterMetrics(row.height, 2.0, 3.0, 42), 42u);
        EXPECT_EQ(properties.HeightCode, row.code);
    }
    RkMarkupTextProperties properties;
    double height = 0;
    double second = 0;
    double width = 0;
    std::uint32_t value = 0;
    EXPECT_FALSE(properties.GetCharacterMetrics(height, second, width, value));
    // The default code is not computed from the default height: -1.0 would give 253, not 1.
    EXPECT_EQ(properties.HeightCode, 1u);
    properties.SetCharacterMetrics(5.4, 1.5, 2.5, 7);
    ASSERT_TRUE(properties.GetCharacterMetrics(height, second, width, value));
    EXPECT_EQ(height, 5.4);
    EXPECT_EQ(second, 1.5);
    EXPECT_EQ(width, 2.5);
    EXPECT_EQ(value, 7u);
    EXPECT_EQ(properties.HeightCode, 20u);
}

// The three metrics of -1.0 belong to an object on which no metrics were set, the state in which
// GetCharacterMetrics answers false.
TEST_F(MarkupKinds, TextPropertiesDefaults) {
    const RkMarkupTextProperties p;
    EXPECT_EQ(p.SlantAngle, 0.0);
    EXPECT_EQ(p.SlantFlag, 0u);
    EXPECT_EQ(p.Weight, 1u);
    EXPECT_EQ(p.HeightCode, 1u);
    EXPECT_EQ(p.FlagB, 1u);
    EXPECT_EQ(p.LineStyle, 65535u);
    EXPECT_EQ(p.CharacterHeight, -1.0);
    EXPECT_EQ(p.SecondMetric, -1.0);
    EXPECT_EQ(p.CharacterWidth, -1.0);
    EXPECT_EQ(p.MetricValue, 100u);
    EXPECT_EQ(p.FirstValue, 0u);
    EXPECT_EQ(p.SecondValue, 0u);
    EXPECT_EQ(p.ThirdValue, 1u);
}

TEST_F(MarkupKinds, FontNameTravelsByTableIndexOrInline) {
    struct Row {
        const char16_t* name;
        bool inTable;
    };
    // One row for each stored form: a name in the table travels as index 0, a name outside it as
    // index -1 followed by the text, and an empty name as the Boolean alone.
    const Row rows[] = {{u"Arial", true}, {u"Comic", false}, {u"", false}};
    for (const Row& row : rows) {
        // Narrowing each char16_t to char is enough for the trace, since these names are plain
        // ASCII.
        SCOPED_TRACE(std::string(row.name, row.name + std::u16string(row.name).size()));
        RkSerializationWriteContext context(8227);
        RkMarkupTextProperties written;
        written.SetFontName(RkString(row.name));
        if (row.inTable) {
            // The name has to enter the context's table before the write. Without this step the
            // index would be -1 and the name would go inline, as it does for "Comic".
            written.PrepareFontName(context);
            EXPECT_EQ(context.MarkupGlobals().FindFontName(written.FontName), 0);
        }
        const std::vector<std::uint8_t> bytes =
            palvex::test::SerializedBits(context, [&](RkSerialization& s) { EXPECT_NE(written.WriteFontName(s), 0u); });

        // What was written: the Boolean, then the index, then the name.
        {
            // A second reader over the same bytes looks at the leading fields, so the position of
            // the stream read below is not disturbed.
            RkDeserialization raw(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            std::uint32_t empty = 9;
            ASSERT_NE(raw.ReadBoolean(empty), 0u);
            EXPECT_EQ(empty, row.name[0] == 0 ? 1u : 0u);
            if (empty == 0) {
                std::int32_t index = 9;
                ASSERT_NE(raw.ReadInteger(index), 0u);
                EXPECT_EQ(index, row.inTable ? 0 : -1);
            }
        }
        RkDeserializationContext readContext(8227);
        // Only the index is stored for "Arial", so the reading table must hold the same name at
        // the same place as the writing one.
        readContext.MarkupGlobals().AddFontName(RkString(u"Arial"));
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&readContext);
        RkMarkupTextProperties read;
        ASSERT_EQ(read.ReadFontName(stream), 1u);
        EXPECT_EQ(TextOf(read.FontName), std::u16string(row.name));
        EXPECT_EQ(stream.GetStatus(), 0u);
    }
}

TEST_F(MarkupKinds, FontNameIndexOutsideTheReadTableReadsEmpty) {
    // The table has one entry: 5 lies past its end, and -7 is negative without being the -1 that
    // announces an inline name.
    for (const std::int32_t index : {5, -7}) {
        SCOPED_TRACE(index);
        RkSerializationWriteContext context(8227);
        const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            s.WriteBoolean(0);
            s.WriteInteger(index);
        });
        RkDeserializationContext readContext(8227);
        readContext.MarkupGlobals().AddFontName(RkString(u"Arial"));
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&readContext);
        RkMarkupTextProperties read;
        // The earlier name shows that a bad index clears the field instead of leaving it as it
        // was, while the read still counts as successful.
        read.SetFontName(RkString(u"Before"));
        ASSERT_EQ(read.ReadFontName(stream), 1u);
        EXPECT_EQ(TextOf(read.FontName), u"");
    }
    // A stream that ends early fails.
    const std::vector<std::uint8_t> none;
    // With no bytes at all, even the leading Boolean cannot be read.
    RkDeserialization cut(none.data(), 0, 1);
    RkMarkupTextProperties read;
    EXPECT_EQ(read.ReadFontName(cut), 0u);
    EXPECT_NE(cut.GetStatus(), 0u);
}

TEST_F(MarkupKinds, SymbolCodesGiveOwnOrUnicodeCharacters) {
    const SymbolFontGuard restore;
    std::uint8_t isDefault = 0;
    EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), u"QRV SYMBOLS");
    EXPECT_EQ(isDefault, 1u);
    // The same symbol code has two answers: with the default font it is the font's own character,
    // 0x6E for code 25, and with another font a Unicode one, 0x2300. Code 74 is still known; 75
    // falls back to a space here and to a question mark (63) under the other font.
    EXPECT_EQ(GetSymbolFontCharacter(25), 0x6Eu);
    EXPECT_EQ(GetSymbolFontCharacter(74), 0xACu);
    EXPECT_EQ(GetSymbolFontCharacter(75), 32u);
    RkString rtf;
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 43)), u"\\u141?");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 38)), u"\\{");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 40)), u"\\}");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 0)), u"a");

    SetSymbolFontName(new RkString(u"DejaVu Sans"));
    GetSymbolFontName(&isDefault);
    EXPECT_EQ(isDefault, 0u);
    EXPECT_EQ(GetSymbolFontCharacter(25), 0x2300u);
    EXPECT_EQ(GetSymbolFontCharacter(75), 63u);
    // One symbol may need two characters outside the default font. Codes 43 and 44 use the same
    // two in opposite order.
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 43)), u"\\u58369?\\u58370?");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 44)), u"\\u58370?\\u58369?");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 38)), u"\\u9402?");
    EXPECT_EQ(TextOf(GetSymbolFontCharacterRtf(rtf, 75)), u"?");

    // The own-font lookup does not follow the current font.
    EXPECT_EQ(GetSymbolFontCharUnicode(0x3F), 0xE400u);
    // Takes the default font's character, not the symbol code: 0x6E belongs to code 25 and leads
    // to the same 0x2300 as above. A character without a mapping, such as 0x41, gives 63.
    EXPECT_EQ(GetSymbolFontCharUnicode(0x6E), 0x2300u);
    EXPECT_EQ(GetSymbolFontCharUnicode(0x41), 63u);
}

TEST(SymbolFontName, SetBeforeUseAndHarmlessAfterTheSessionEnds) {
    ASSERT_EQ(StartSession(0, nullptr), 0u);
    // A null name counts as a request for the default: the name stays readable and the flag is 1.
    SetSymbolFontName(nullptr);
    std::uint8_t isDefault = 0;
    EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), u"QRV SYMBOLS");
    EXPECT_EQ(isDefault, 1u);
    EndSession();
    EXPECT_EQ(std::u16string(GetSymbolFontName(&isDefault)), u"QRV SYMBOLS");
    // The character lookup depends on the current font name, so it too must still find the default
    // once the session is gone.
    EXPECT_EQ(GetSymbolFontCharacter(25), 0x6Eu);
}

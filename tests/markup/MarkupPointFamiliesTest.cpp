// Locators, measurement points, weldings, roughness and fasteners, and the
// number conversions their layouts share.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

#include "markup/kinds/MarkupNumberText.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

// Returns the type and hands the sub-type back through the reference. Both start at 99, so a
// GetMarkupType that reported success without writing them would fail the callers' comparisons
// instead of passing on a leftover value. The check is an EXPECT because an ASSERT needs a
// function returning void.
std::uint32_t TypeOf(const RkMarkup& markup, std::uint32_t& subType) {
    std::uint32_t type = 99;
    subType = 99;
    EXPECT_EQ(markup.GetMarkupType(type, subType), 0u);
    return type;
}

}  // namespace

// Pins how many decimals a precision stands for, given how many decimals it is printed with.
// Non-finite precisions and those of 1.0 or more must give 0.
TEST(MarkupNumberText, PrecisionDecimals) {
    using palvex::detail::PrecisionDecimals;
    // `printed` is the number of decimals available to the conversion, and `decimals` is the count
    // expected back.
    struct Row {
        double precision;
        int printed;
        std::int32_t decimals;
    };
    // The count follows the place of a digit 1 after the point, not the number of significant
    // decimals: 0.01 gives 2 and 0.15 gives 1, but 0.5 and 0.25 give 0. The printed length matters
    // too: 1e-7 at 6 decimals reads 0.000000 and gives 0, while at 10 decimals it reads
    // 0.0000001000 and gives 7.
    const Row rows[] = {{0.1, 6, 1},     {0.001, 10, 3},  {1.0, 6, 0},      {0.5, 6, 0},
                        {0.5, 10, 0},    {0.01, 6, 2},    {0.1, 10, 1},     {0.0001, 6, 4},
                        {1e-7, 6, 0},    {1e-7, 10, 7},   {10.0, 6, 0},     {0.25, 6, 0},
                        {0.15, 6, 1},    {-0.01, 6, 3},   {0.0, 6, 0},      {1e300, 10, 0},
                        {std::numeric_limits<double>::quiet_NaN(), 6, 0},
                        {std::numeric_limits<double>::infinity(), 10, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.precision << " with " << row.printed);
        EXPECT_EQ(PrecisionDecimals(row.precision, row.printed), row.decimals);
    }
}

// The conversions take the longest numeric start of a text and ignore the rest; a text without
// such a start gives 0 and not an error, so callers cannot tell "abc" from "0".
TEST(MarkupNumberText, DecimalTextConversions) {
    using palvex::detail::TextToDouble;
    using palvex::detail::TextToInteger;
    using palvex::detail::ValueTextNumber;
    struct IntegerRow {
        const char16_t* text;
        std::int32_t value;
    };
    // Leading blanks, a sign and leading zeros are accepted, and parsing stops at the first other
    // character, so "12.9" gives 12 without rounding. Values beyond 32 bits saturate at the
    // nearest limit and do not wrap. The lower limit is spelled as a subtraction because
    // 2147483648 does not fit an int before it is negated.
    const IntegerRow integers[] = {{u"0042", 42},  {u"", 0},           {u"x1", 0},
                                   {u"  -7z", -7}, {u"+13", 13},       {u"99999999999", 2147483647},
                                   {u"-99999999999", -2147483647 - 1}, {u"12.9", 12}};
    for (const IntegerRow& row : integers) {
        SCOPED_TRACE(Utf8(RkString(row.text)));
        EXPECT_EQ(TextToInteger(RkString(row.text)), row.value);
    }
    EXPECT_EQ(TextToInteger(RkString()), 0);

    // One text with two expected results: `value` is for TextToDouble, `valueText` for
    // ValueTextNumber. They differ just where a comma serves as the decimal separator.
    struct DoubleRow {
        const char16_t* text;
        double value;
        double valueText;
    };
    // TextToDouble stops at a comma, so "1,5" gives 1.0, while ValueTextNumber reads it as a point
    // and gives 1.5. A second separator ends the number in either case: "1,5,7" gives 1.5. An
    // exponent without digits is dropped, so "2e" is 2.0.
    const DoubleRow doubles[] = {{u"1,5", 1.0, 1.5},     {u"1.5", 1.5, 1.5},      {u" -2.25mm", -2.25, -2.25},
                                 {u"", 0.0, 0.0},        {u"abc", 0.0, 0.0},      {u",5", 0.0, 0.5},
                                 {u"1,5,7", 1.0, 1.5},   {u"1.5,7", 1.5, 1.5},    {u"3e2", 300.0, 300.0},
                                 {u"2e", 2.0, 2.0},      {u".", 0.0, 0.0},        {u"+.5", 0.5, 0.5}};
    for (const DoubleRow& row : doubles) {
        SCOPED_TRACE(Utf8(RkString(row.text)));
        EXPECT_EQ(TextToDouble(RkString(row.text)), row.value);
        EXPECT_EQ(ValueTextNumber(RkString(row.text)), row.valueText);
    }
    EXPECT_EQ(ValueTextNumber(RkString()), 0.0);
    // Out of range, the double conversion differs from the integer one: overflow gives infinity,
    // and underflow gives a zero. The comparison with 0.0 holds for a negative zero as well.
    EXPECT_TRUE(std::isinf(TextToDouble(RkString(u"1e999"))));
    EXPECT_EQ(TextToDouble(RkString(u"-1e-999")), 0.0);
}

// Checks the unset state of a locator, then each cell of the letter table and the lookups just
// outside it.
TEST(RkMarkupLocator, DefaultsAndSymbolTexts) {
    const RkMarkupLocator locator;
    // All bits set marks these six fields as unset. Zero could not do so for the kinds, since kind
    // 0 with sub-kind 0 is a real entry, "E".
    for (const std::uint32_t value : {locator.locatorKind, locator.locatorSubKind, locator.frameKind, locator.axes,
                                      locator.unsignedValue, locator.secondUnsignedValue}) {
        EXPECT_EQ(value, 0xFFFFFFFFu);
    }
    EXPECT_EQ(locator.coordinatePrecision, 1.0);
    EXPECT_EQ(locator.optionLetters, 0u);
    EXPECT_EQ(locator.signedValue, 0);
    EXPECT_TRUE(locator.SymbolText().IsEmpty());
    EXPECT_EQ(locator.TextProperties(), nullptr);

    // Kinds 0 to 5 by sub-kinds 0 to 9; "" where the table has no letters.
    const char* const table[6][10] = {
        {"E", "e", "EK", "CO", "CE", "", "", "", "", ""},
        {"H", "h", "HK", "hk", "CH", "ch", "AC", "DL", "BL", ""},
        {"S", "s", "SK", "sk", "CK", "CO", "J", "CS", "SL", ""},
        {"H", "h", "HK", "hk", "CH", "AC", "DL", "BL", "", ""},
        {"H", "h", "HK", "hk", "CH", "AC", "DL", "BL", "", ""},
        {"H", "h", "HK", "hk", "CH", "AC", "DL", "BL", "", ""},
    };
    // One object serves all 60 combinations, so the text has to follow the current fields; a text
    // remembered from an earlier call would fail at the next cell.
    RkMarkupLocator coded;
    for (std::uint32_t kind = 0; kind < 6; ++kind) {
        // Sub-kinds have no common meaning across kinds: "AC" is sub-kind 6 of kind 1 but 5 of
        // kinds 3 to 5, because only kind 1 has "ch" at 5. The last sub-kind, 9, is empty for each
        // kind.
        for (std::uint32_t subKind = 0; subKind < 10; ++subKind) {
            SCOPED_TRACE(testing::Message() << kind << "/" << subKind);
            coded.locatorKind = kind;
            coded.locatorSubKind = subKind;
            EXPECT_EQ(Utf8(coded.SymbolText()), table[kind][subKind]);
        }
    }
    // Each index has its own bound: first a kind past the table with a valid sub-kind, then a
    // valid kind with the unset sub-kind. Both must give an empty text and not read beyond the
    // table.
    coded.locatorKind = 6;
    coded.locatorSubKind = 0;
    EXPECT_TRUE(coded.SymbolText().IsEmpty());
    coded.locatorKind = 1;
    coded.locatorSubKind = 0xFFFFFFFF;
    EXPECT_TRUE(coded.SymbolText().IsEmpty());
}

// Copies share the counted text properties but get array storage of their own, so a change to a
// copy's texts must not reach the source.
TEST(RkMarkupLocator, ClonesShareTextPropertiesAndOwnTheirArrays) {
    const RkgCountedPtr<RkMarkupTextProperties> properties(new RkMarkupTextProperties);
    RkMarkupLocator locator;
    locator.textProperties = properties;
    locator.furtherTexts.Append(RkStringWithFont(RkString(u"t")));
    locator.position = Point3(1.0, 2.0, 3.0);
    locator.optionLetters = 0x11;
    RkMarkupMeasurementPoint point;
    point.textProperties = properties;
    point.texts.Append(RkStringWithFont(RkString(u"m")));
    point.number = RkString(u"0042");
    point.fourthPoint = Point3(0.0, 0.0, 4.0);

    const RkgCountedPtr<RkMarkup> locatorCopy(locator.Clone());
    const RkgCountedPtr<RkMarkup> pointCopy(point.ShallowCopy());
    ASSERT_TRUE(locatorCopy);
    ASSERT_TRUE(pointCopy);
    // Five holders: the local pointer, the locator, the point and the two copies. A copy that
    // cloned the properties would leave the count lower.
    EXPECT_EQ(properties->GetReferenceCount(), 5u);
    EXPECT_EQ(locatorCopy->TextProperties(), properties.GetPointer());
    EXPECT_EQ(pointCopy->TextProperties(), properties.GetPointer());
    // The casts are unchecked; they rely on Clone and ShallowCopy returning the source's own
    // class.
    auto& l = static_cast<RkMarkupLocator&>(*locatorCopy);
    auto& m = static_cast<RkMarkupMeasurementPoint&>(*pointCopy);
    // Distinct addresses prove separate storage, and the write that follows proves that the
    // elements are separate too: the source still reads "t" after the copy's text is changed.
    EXPECT_NE(l.furtherTexts.data, locator.furtherTexts.data);
    EXPECT_NE(m.texts.data, point.texts.data);
    l.furtherTexts[0] = RkStringWithFont(RkString(u"changed"));
    EXPECT_EQ(Utf8(locator.furtherTexts[0]), "t");
    EXPECT_EQ(l.position.z, 3.0);
    EXPECT_EQ(l.optionLetters, 0x11u);
    EXPECT_EQ(palvex::detail::TextToInteger(m.number), 42);
    EXPECT_EQ(m.fourthPoint.z, 4.0);

    // The 0 set here is overwritten with 99 inside TypeOf, so the sub-type 0 expected below has to
    // come from the markup itself.
    std::uint32_t subType = 0;
    EXPECT_EQ(TypeOf(locator, subType), 10u);
    EXPECT_EQ(subType, 0u);
    EXPECT_EQ(TypeOf(point, subType), 11u);
    EXPECT_EQ(subType, 0u);
    EXPECT_EQ(locator.GetType(), 1000619u);
    EXPECT_EQ(point.GetType(), 1000620u);
    EXPECT_FALSE(point.IsOfType(1000619));
    EXPECT_EQ(RkMarkupMeasurementPoint().unsignedValue, 0u);
}

// Checks that a new line welding is empty, then that each option setter touches its own bit of the
// shared option word and no other.
TEST(RkMarkupLineWelding, DefaultsAndOptionBits) {
    RkMarkupLineWelding welding;
    EXPECT_EQ(welding.optionWord, 0u);
    for (const RkWeldSide& side : welding.sides) {
        EXPECT_EQ(side.weldKind, 0xFFFFFFFFu);
        EXPECT_EQ(side.contour, 0xFFFFFFFFu);
        EXPECT_EQ(side.finish, 0u);
        EXPECT_TRUE(side.firstValueText.IsEmpty());
    }
    EXPECT_EQ(welding.tailTexts.size, 0u);
    EXPECT_EQ(welding.TextProperties(), nullptr);
    for (const auto& style : welding.lineStyles) {
        EXPECT_EQ(style, nullptr);
    }

    // Setting twice must not toggle the bit back, and clearing a bit that is not set must leave
    // the others alone.
    welding.SetAllAround(true);
    welding.SetAllAround(true);
    EXPECT_EQ(welding.optionWord, 0x100u);
    welding.SetTail(false);
    EXPECT_EQ(welding.optionWord, 0x100u);

    using Setter = void (RkMarkupLineWelding::*)(bool) noexcept;
    // Pairs a setter with the bit it owns. The member pointer type includes noexcept, so a setter
    // that loses it no longer compiles here.
    struct Row {
        Setter setter;
        std::uint32_t bit;
    };
    const Row rows[] = {{&RkMarkupLineWelding::SetAllAround, 0x100},
                        {&RkMarkupLineWelding::SetFlagBit9, 0x200},
                        {&RkMarkupLineWelding::SetFlagBit10, 0x400},
                        {&RkMarkupLineWelding::SetTail, 0x800},
                        {&RkMarkupLineWelding::SetIdentificationLine, 0x1000},
                        {&RkMarkupLineWelding::SetIdentificationLineSide, 0x2000},
                        {&RkMarkupLineWelding::SetSidesSwapped, 0x4000},
                        {&RkMarkupLineWelding::SetFlagBit15, 0x8000},
                        {&RkMarkupLineWelding::SetFlagBit16, 0x10000}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bit);
        // The start words cover all bits clear, all set and a mixture. From 0x5A5A5A5A, setting
        // 0x100 gives 0x5A5A5B5A and clearing it returns the start; 0x200 is already set there, so
        // only clearing changes the word, to 0x5A5A585A.
        for (const std::uint32_t start : {0u, 0xFFFFFFFFu, 0x5A5A5A5Au}) {
            welding.optionWord = start;
            (welding.*row.setter)(true);
            EXPECT_EQ(welding.optionWord, start | row.bit);
            (welding.*row.setter)(false);
            // The word is not reset between the two calls, which is harmless to the expectation:
            // setting a bit and then clearing it equals clearing it in the start word.
            EXPECT_EQ(welding.optionWord, start & ~row.bit);
        }
    }
}

// Line styles are held by unique_ptr, so a clone has to allocate new holders with the same values
// and keep empty slots empty.
TEST(RkMarkupLineWelding, CloneOwnsItsLineStyleHolders) {
    auto welding = RkgCountedPtr<RkMarkupLineWelding>(new RkMarkupLineWelding());
    welding->lineStyles[0] = std::make_unique<std::uint16_t>(7);
    welding->sides[1].weldKind = 12;
    welding->sides[0].furtherTexts[3] = RkStringWithFont(RkString(u"f"));
    welding->tailTexts.Append(RkStringWithFont(RkString(u"tail")));
    welding->commonText = RkString(u"common");
    welding->SetSidesSwapped(true);
    {
        // The clone lives only in this inner block, so it is destroyed before the source is read
        // again below. A holder shared by both would be freed with it.
        const RkgCountedPtr<RkMarkup> clone(welding->Clone());
        ASSERT_TRUE(clone);
        const auto& copy = static_cast<const RkMarkupLineWelding&>(*clone);
        ASSERT_NE(copy.lineStyles[0], nullptr);
        EXPECT_NE(copy.lineStyles[0].get(), welding->lineStyles[0].get());
        EXPECT_EQ(*copy.lineStyles[0], 7u);
        for (std::uint32_t i = 1; i < RkMarkupLineWelding::kLineStyleCount; ++i) {
            EXPECT_EQ(copy.lineStyles[i], nullptr);
        }
        EXPECT_EQ(copy.sides[1].weldKind, 12u);
        EXPECT_EQ(Utf8(copy.sides[0].furtherTexts[3]), "f");
        EXPECT_EQ(Utf8(copy.tailTexts[0]), "tail");
        EXPECT_EQ(Utf8(copy.commonText), "common");
        EXPECT_EQ(copy.optionWord, 0x4000u);
    }
    // The clone is gone; the source's holder stays.
    ASSERT_NE(welding->lineStyles[0], nullptr);
    EXPECT_EQ(*welding->lineStyles[0], 7u);

    std::uint32_t subType = 0;
    EXPECT_EQ(TypeOf(*welding, subType), 13u);
    EXPECT_EQ(subType, 1u);
}

// Spot and line weldings report the same type, 13; only the sub-type, 2 here and 1 there, tells
// them apart.
TEST(RkMarkupSpotWelding, DefaultsAndCopy) {
    RkMarkupSpotWelding spot;
    EXPECT_EQ(spot.unsignedValue, 0u);
    EXPECT_EQ(spot.spotKind, 0u);
    EXPECT_EQ(spot.stackCount, 0u);
    EXPECT_EQ(spot.spotFlag, 0u);
    EXPECT_EQ(spot.value, 0.0);
    EXPECT_TRUE(spot.firstText.IsEmpty());
    EXPECT_EQ(spot.texts.size, 0u);
    EXPECT_EQ(spot.TextProperties(), nullptr);
    std::uint32_t subType = 0;
    EXPECT_EQ(TypeOf(spot, subType), 13u);
    EXPECT_EQ(subType, 2u);

    spot.stackCount = 3;
    spot.thirdPoint = Point3(1.0, 1.0, 1.0);
    spot.thirdText = RkString(u"3");
    const RkgCountedPtr<RkMarkup> clone(spot.Clone());
    ASSERT_TRUE(clone);
    const auto& copy = static_cast<const RkMarkupSpotWelding&>(*clone);
    EXPECT_EQ(copy.stackCount, 3u);
    EXPECT_EQ(copy.thirdPoint.y, 1.0);
    EXPECT_EQ(Utf8(copy.thirdText), "3");
}

// Covers the non-zero defaults, the numbered text fields with their out-of-range rules, and the
// one part a clone shares with its source besides the text properties: the roughness values.
TEST(RkMarkupRoughness, DefaultsFieldsAndSharedValues) {
    RkMarkupRoughness roughness;
    EXPECT_EQ(roughness.code1, 0u);
    EXPECT_EQ(roughness.code2, 1u);
    EXPECT_EQ(roughness.code3, 0u);
    EXPECT_EQ(roughness.code4, 3u);
    EXPECT_EQ(roughness.firstFlag, 1u);
    EXPECT_EQ(roughness.secondFlag, 0u);
    EXPECT_EQ(roughness.RoughnessValues(), nullptr);
    EXPECT_EQ(roughness.TextProperties(), nullptr);
    EXPECT_TRUE(roughness.IsRoughnessMarkup());
    EXPECT_FALSE(roughness.IsTextMarkup());
    std::uint32_t subType = 0;
    EXPECT_EQ(TypeOf(roughness, subType), 12u);
    EXPECT_EQ(subType, 0u);

    // Field numbers start at 1. Each field gets its own number as text, so a setter and getter
    // that disagree on a slot show up as a wrong digit; the font shows that the whole text with
    // its font is stored.
    for (std::uint32_t index = 1; index <= 8; ++index) {
        RkStringWithFont text(RkString(std::u16string(1, static_cast<char16_t>(u'0' + index)).c_str()));
        text.SetFont(RkString(u"F"));
        roughness.SetField(index, text);
    }
    for (std::uint32_t index = 1; index <= 8; ++index) {
        EXPECT_EQ(Utf8(roughness.GetField(index)), std::string(1, static_cast<char>('0' + index)));
        EXPECT_EQ(Utf8(roughness.GetField(index).GetFont()), "F");
    }
    // Fields 7 and 8 lie in an array of their own, so field 8 is its element 1.
    EXPECT_EQ(Utf8(roughness.textFields7To8[1]), "8");
    // Reading and writing treat a bad number differently. A read of 0 or 9 returns a reference to
    // field 1 itself, hence the compared addresses, while a write to 0 or 9 is dropped and must
    // not land in field 1.
    EXPECT_EQ(&roughness.GetField(0), &roughness.GetField(1));
    EXPECT_EQ(&roughness.GetField(9), &roughness.GetField(1));
    roughness.SetField(9, RkStringWithFont(RkString(u"no")));
    roughness.SetField(0, RkStringWithFont(RkString(u"no")));
    for (std::uint32_t index = 1; index <= 8; ++index) {
        EXPECT_NE(Utf8(roughness.GetField(index)), "no");
    }
    // The dropped writes must not spill into the two extra texts either.
    EXPECT_TRUE(roughness.extraTextA.IsEmpty());
    EXPECT_TRUE(roughness.extraTextB.IsEmpty());

    roughness.values = new RkRoughnessValues();
    roughness.workValue = 5;
    roughness.point = Point3(1.0, 2.0, 3.0);
    const RkgCountedPtr<RkMarkup> clone(roughness.Clone());
    ASSERT_TRUE(clone);
    auto& copy = static_cast<RkMarkupRoughness&>(*clone);
    ASSERT_EQ(copy.RoughnessValues(), roughness.RoughnessValues());
    // The values are shared, not copied: 6.3 written through the clone is read back from the
    // source. Whoever needs independent values must replace the pointer.
    copy.RoughnessValues()->values[4] = 6.3;
    EXPECT_EQ(roughness.values->values[4], 6.3);
    EXPECT_EQ(copy.workValue, 5u);
    EXPECT_EQ(copy.point.y, 2.0);
    EXPECT_EQ(Utf8(copy.GetField(7)), "7");
}

TEST(RkRoughnessValues, DefaultsAndOrder) {
    const RkRoughnessValues values;
    std::uint32_t unit = 0;
    double precision = 0;
    values.GetUnitAndPrecision(unit, precision);
    EXPECT_EQ(unit, 0xFFFFFFFFu);
    EXPECT_EQ(precision, 1.0);
    for (const double value : values.values) {
        EXPECT_EQ(value, 0.0);
    }
    // Argument n lands in element n - 1, so the distinct numbers 1 to 9 expose any swapped pair.
    // This constructor leaves the unit unset and the precision at 1.0, as the default one does.
    RkRoughnessValues nine(1, 2, 3, 4, 5, 6, 7, 8, 9);
    for (std::uint32_t i = 0; i < RkRoughnessValues::kValueCount; ++i) {
        EXPECT_EQ(nine.values[i], i + 1.0);
    }
    nine.GetUnitAndPrecision(unit, precision);
    EXPECT_EQ(unit, 0xFFFFFFFFu);
    EXPECT_EQ(precision, 1.0);
    nine.SetUnitAndPrecision(2, 0.01);
    nine.GetUnitAndPrecision(unit, precision);
    EXPECT_EQ(unit, 2u);
    // Exact comparison is valid because the precision is stored and returned without arithmetic.
    EXPECT_EQ(precision, 0.01);
    EXPECT_EQ(nine.GetType(), 1000040u);
}

TEST(RkMarkupFastener, DefaultsPairsAndKinds) {
    RkMarkupFastener fastener;
    EXPECT_EQ(Utf8(fastener.normName), "ISO");
    EXPECT_TRUE(fastener.typeName.IsEmpty());
    EXPECT_EQ(fastener.textListA.size, 0u);
    EXPECT_EQ(fastener.textListB.size, 0u);
    EXPECT_EQ(fastener.integerValue, 0);
    EXPECT_EQ(fastener.points[2].z, 0.0);
    EXPECT_EQ(fastener.TextProperties(), nullptr);

    fastener.SetValuePair3(1.25, -4.5);
    // The 9s differ from all expected results, so a getter that wrote nothing would be caught.
    double first = 9;
    double second = 9;
    fastener.GetValuePair3(first, second);
    EXPECT_EQ(first, 1.25);
    EXPECT_EQ(second, -4.5);
    using Getter = void (RkMarkupFastener::*)(double&, double&) const noexcept;
    // Only pair 3 has been set so far; the other three must still read zero, which shows that the
    // pairs do not overlap.
    for (const Getter getter : {&RkMarkupFastener::GetValuePair1, &RkMarkupFastener::GetValuePair2,
                                &RkMarkupFastener::GetValuePair4}) {
        (fastener.*getter)(first, second);
        EXPECT_EQ(first, 0.0);
        EXPECT_EQ(second, 0.0);
    }
    // Pair 3 is left out on purpose: its -4.5 must outlast these writes and is read again from the
    // clone at the end.
    fastener.SetValuePair1(1, 2);
    fastener.SetValuePair2(3, 4);
    fastener.SetValuePair4(7, 8);
    fastener.GetValuePair4(first, second);
    EXPECT_EQ(first, 7.0);
    EXPECT_EQ(second, 8.0);
    fastener.GetValuePair2(first, second);
    EXPECT_EQ(first, 3.0);

    fastener.textProperties = new RkMarkupTextProperties;
    fastener.typeName = RkString(u"capscr");
    fastener.textListB.Append(RkStringWithFont(RkString(u"b")));
    fastener.workValue = 3;
    const RkgCountedPtr<RkMarkup> clone(fastener.Clone());
    ASSERT_TRUE(clone);
    // The same pointer is expected, since a clone shares the text properties and does not
    // duplicate them.
    EXPECT_EQ(clone->TextProperties(), fastener.TextProperties());
    const auto& copy = static_cast<const RkMarkupFastener&>(*clone);
    EXPECT_EQ(Utf8(copy.typeName), "capscr");
    EXPECT_EQ(Utf8(copy.normName), "ISO");
    EXPECT_EQ(Utf8(copy.textListB[0]), "b");
    EXPECT_EQ(copy.workValue, 3u);
    copy.GetValuePair3(first, second);
    EXPECT_EQ(second, -4.5);

    EXPECT_TRUE(fastener.IsOfType(1000601));
    EXPECT_TRUE(fastener.IsOfType(1000623));
    EXPECT_FALSE(fastener.IsOfType(1000611));
    std::uint32_t subType = 0;
    EXPECT_EQ(TypeOf(fastener, subType), 8u);
}

// Reading a dimension markup: the value symbol character, the frame and line
// options of the two values, and the layout record's colour packing.

#include <gtest/gtest.h>

#include <cstdint>

#include <string>

#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/DimensionReading.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "markup/representation/dimensions/RkKRiDimValue.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "support/MarkupFixtures.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"

namespace {

using DimensionReading = palvex::test::SessionTest;
using palvex::test::Position2d;
using palvex::test::Position3d;
using palvex::test::Utf8;

// Expected characters are named by their symbol font code and looked up with the same function the
// library offers. The rows therefore check which code is chosen, not which character the font
// assigns to it.
std::uint16_t S(std::uint32_t code) { return static_cast<std::uint16_t>(GetSymbolFontCharacter(code)); }

TEST_F(DimensionReading, SymbolCodesPickTheirCharacterAndTheAfterFlag) {
    struct Row {
        std::uint32_t code;
        std::uint16_t expected;
        std::uint8_t flag;
    };
    // From 1000 up, a code sets the flag and then reads as the code less 1000: 1005 gives the
    // character of 5, and 1034 the 77 of 34. Codes without a character, such as 45 and 999, give
    // 32. The largest 32-bit code is above 1000 as well, so it sets the flag and still ends at 32.
    const Row rows[] = {
        {0, 32, 0},          {1, S(29), 0},    {4, S(26), 0},     {5, S(19), 0},   {21, S(3), 0},
        {22, S(0), 0},       {27, S(25), 0},   {33, S(22), 0},    {34, 77, 0},     {35, S(23), 0},
        {39, S(31), 0},      {40, 3, 0},       {41, 82, 0},       {42, 1, 0},      {43, 2, 0},
        {44, S(39), 0},      {45, 32, 0},      {999, 32, 0},      {1005, S(19), 1}, {1000, 32, 1},
        {1034, 77, 1},       {0xFFFFFFFFu, 32, 1},
    };
    for (const Row& row : rows) {
        // Starting at 7 shows that the flag is written for codes below 1000 too, where it must
        // become 0.
        std::uint8_t flag = 7;
        EXPECT_EQ(DimensionSymbolCharacter(row.code, flag), row.expected) << "code " << row.code;
        EXPECT_EQ(flag, row.flag) << "code " << row.code;
    }
}

TEST_F(DimensionReading, FrameAndLineTargetsSpreadOverTheValues) {
    struct Row {
        const char* name;
        RkDimEndSetting frame;
        std::uint32_t override;
        RkDimEndSetting line;
        bool framed;
        std::uint32_t kind;
        std::uint8_t mainFrame, secondFrame, mainLine, secondLine;
    };
    // Frame outputs start at 255, so a row can tell a frame that was left alone from one that was
    // set. Line outputs start at 0, which is also what the rows expect when no line option
    // applies.
    constexpr std::uint8_t kUnset = 255;
    // Each setting reads as (kind or enable, value, target). Frame {4, 1, 1} gives kind 4 and puts
    // the value 1 on the second value alone. Targets 2 and 3 both frame the two values, but for
    // lines target 2 sets both and target 3 sets neither, so the two settings cannot share one
    // target rule.
    const Row rows[] = {
        {"kind 0 keeps the frame off whatever the target", {0, 2, 2}, 0, {0, 1, 0}, false, 0, kUnset, kUnset, 0, 0},
        {"main target", {1, 2, 0}, 0, {0, 0, 0}, true, 1, 2, kUnset, 0, 0},
        {"second target", {4, 1, 1}, 0, {0, 0, 0}, true, 4, kUnset, 1, 0, 0},
        {"target 2 frames both", {3, 2, 2}, 0, {0, 0, 0}, true, 3, 2, 2, 0, 0},
        {"target 3 frames both", {3, 1, 3}, 0, {0, 0, 0}, true, 3, 1, 1, 0, 0},
        {"override 6 makes kind 5", {0, 1, 0}, 6, {0, 0, 0}, true, 5, 1, kUnset, 0, 0},
        {"override other than 6 does nothing", {0, 1, 0}, 5, {0, 0, 0}, false, 0, kUnset, kUnset, 0, 0},
        {"line target 0", {0, 0, 0}, 0, {1, 2, 0}, false, 0, kUnset, kUnset, 2, 0},
        {"line target 1", {0, 0, 0}, 0, {1, 2, 1}, false, 0, kUnset, kUnset, 0, 2},
        {"line target 2 sets both", {0, 0, 0}, 0, {1, 1, 2}, false, 0, kUnset, kUnset, 1, 1},
        {"line target 3 sets neither", {0, 0, 0}, 0, {1, 1, 3}, false, 0, kUnset, kUnset, 0, 0},
        {"line disabled", {0, 0, 0}, 0, {0, 1, 2}, false, 0, kUnset, kUnset, 0, 0},
    };
    for (const Row& row : rows) {
        RkMarkupDimension markup;
        markup.SetEndSettingA(row.frame.enabled, row.frame.value, row.frame.ends);
        markup.SetEndSettingB(row.line.enabled, row.line.value, row.line.ends);
        // An override of 6 turns the frame on even though the setting's own kind is 0: the result
        // is true with kind 5, and the setting's value and target still apply. With 5 the setting
        // is read as it stands.
        markup.endSettingAOverride = row.override;
        std::uint8_t mainFrame = kUnset;
        std::uint8_t secondFrame = kUnset;
        std::uint8_t mainLine = 0;
        std::uint8_t secondLine = 0;
        std::uint32_t kind = 99;
        EXPECT_EQ(ReadValueFrameAndLineOptions(markup, mainFrame, mainLine, secondFrame, secondLine, kind), row.framed)
            << row.name;
        EXPECT_EQ(kind, row.kind) << row.name;
        EXPECT_EQ(mainFrame, row.mainFrame) << row.name;
        EXPECT_EQ(secondFrame, row.secondFrame) << row.name;
        EXPECT_EQ(mainLine, row.mainLine) << row.name;
        EXPECT_EQ(secondLine, row.secondLine) << row.name;
    }
}

TEST(DimensionLayoutRecord, ColoursPackTruncatedAndClamped) {
    struct Row {
        double r, g, b;
        std::uint32_t packed;
    };
    // Red goes into the low byte and blue into the third. Fractions are cut, not rounded: 0.5 *
    // 255 is 127.5 and gives 0x7F, and 0.999 * 255 is about 254.7 and gives 0xFE. Values outside 0
    // to 1 are clamped first, so 2.0 becomes 0xFF and -1.0 becomes 0, which makes the last row
    // 0xFE00FF.
    const Row rows[] = {
        {1.0, 0.0, 0.0, 0x0000FFu}, {0.0, 1.0, 0.0, 0x00FF00u}, {0.0, 0.0, 1.0, 0xFF0000u},
        {0.5, 0.5, 0.5, 0x7F7F7Fu}, {2.0, -1.0, 0.999, 0xFE00FFu},
    };
    for (const Row& row : rows) {
        DimensionLayoutColor color;
        color.red = row.r;
        color.green = row.g;
        color.blue = row.b;
        EXPECT_EQ(color.Packed(), row.packed);
    }
}

// ---- Reading a dimension markup ---------------------------------------------

RkgCountedPtr<RkMarkupLeader> Leader(std::initializer_list<Point2> symbolEndFirst) {
    // Positions keep the order of the list, so the first point is the end that carries the symbol.
    // An empty list gives a leader with no positions, which the failure test below relies on.
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    for (const Point2& p : symbolEndFirst) {
        (void)leader->AddPosition(Position2d(p.x, p.y));
    }
    return leader;
}

// A distance dimension of value 10 between extension lines ending at (0, 0)
// and (10, 0), its value anchor computed.
RkgCountedPtr<RkMarkupDimension> Distance() {
    RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension());
    markup->dimensionKind = 0;
    // The measured value agrees with the gap between the two leaders' first points, 10 along x. A
    // test that changes it alters the shown number but leaves the geometry as it is.
    markup->measuredValue = 10.0;
    (void)markup->SetPosition(Position2d(5.0, 3.0));
    (void)markup->AddLeader(Leader({{0.0, 0.0}, {0.0, -5.0}}).GetPointer());
    (void)markup->AddLeader(Leader({{10.0, 0.0}, {10.0, -5.0}}).GetPointer());
    markup->dimensionLine = new RkDimLine();
    markup->extentionLine = new RkDimExtentionLine();
    markup->SetFlagBit1(true);
    return markup;
}

// One field in millimetres, trailing zeros kept, slash or stacked fractions.
RkgCountedPtr<RkDimValueFormat> MillimetreFormat(std::int32_t fractionStyle = 1, std::int32_t unit = 1) {
    // The two arguments cover what the tests vary: fraction style 2 gives stacked fractions, and
    // unit 2 gives inches.
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    format->valueKind = 1;
    format->unitCode = unit;
    format->valueFactor = 1.0;
    format->zeroLevelMode = 1;
    format->leadingZeroMode = 2;
    format->levelFactors[0] = 1.0;
    format->trailingZeroMode = 2;
    format->decimalSeparator = 11;
    format->fractionStyle = fractionStyle;
    format->levelCount = 1;
    return format;
}

RkDimValue* Value(const RkgCountedPtr<RkDimValueFormat>& format, double precision = 0.01) {
    auto* value = new RkDimValue();
    // Kind 0 makes the reader show the markup's measured value, so the text can stay empty. The
    // default precision of 0.01 gives two decimals, and 10 reads as "10.00". The new object is
    // returned bare, for a markup to adopt on assignment.
    value->valueKind = 0;
    value->valueText = RkStringWithFont(RkString(u""));
    value->precision = precision;
    value->valueFormat = format;
    return value;
}

std::string Text(const RkgCountedPtr<RkKRiDimValue>& block) { return Utf8(block.GetPointer()->valueText); }

std::int32_t Read(RkKRiCADDimension& dimension, const RkgCountedPtr<RkMarkupDimension>& markup,
                  RkMarkupTessParam& parameters) {
    double angle = 0.0;
    // The reference count lives in the object itself, so a second counted pointer made from the
    // raw pointer joins the same count and does not free the markup early.
    return dimension.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), parameters, angle);
}

TEST_F(DimensionReading, ValuesAreFormattedWithTheirLeadingAndTrailingTexts) {
    RkgCountedPtr<RkMarkupDimension> markup = Distance();
    markup->prefixText = RkString(u"L");
    markup->firstText = RkString(u"T");
    // 1000 and more marks the symbol as standing after the value, so this is the character of code
    // 5 with the flag set, as the two expectations on the symbol below show.
    markup->valueSymbol = 1005;
    markup->SetFlagBits5To6(1);
    RkDimValue* value = Value(MillimetreFormat());
    value->additionalTexts[0] = RkStringWithFont(RkString(u"P"));
    value->additionalTexts[1] = RkStringWithFont(RkString(u"S"));
    value->additionalTexts[2] = RkStringWithFont(RkString(u"A"));
    value->valueFlags = 0x0002;
    markup->value = value;
    RkKRiCADDimensionLinearDistance dimension;
    RkMarkupTessParam parameters;
    ASSERT_EQ(Read(dimension, markup, parameters), 0);
    EXPECT_EQ(dimension.dimensionType, 0u);
    EXPECT_EQ(dimension.fromDatum, 0);
    EXPECT_EQ(dimension.valueSymbolChar, S(19));
    EXPECT_EQ(dimension.valueSymbolFlag, 1);
    EXPECT_EQ(dimension.textDisplayMode, 1);
    ASSERT_FALSE(dimension.mainValue.IsNull());
    const RkKRiDimValue& block = *dimension.mainValue.GetPointer();
    // The markup's prefix becomes part of the value text itself, in front of the formatted number,
    // and the label repeats that text. The prefix kept with the value, "P", stays in a field of
    // its own.
    EXPECT_EQ(Text(dimension.mainValue), "L10.00");
    EXPECT_EQ(Utf8(*dimension.Label()), "L10.00");
    EXPECT_EQ(Utf8(block.prefixText), "P");
    // The suffix is joined from two sources in a fixed order: the markup's first text "T", then
    // the value's own trailing text "S".
    EXPECT_EQ(Utf8(block.suffixText), "TS");
    EXPECT_EQ(Utf8(block.aboveText), "A");
    EXPECT_EQ(block.alignWithPrefixAndSuffix, 1);
    EXPECT_EQ(block.frameMode, RkKRiDimValue::kNoFrame);
    EXPECT_EQ(dimension.GetFrameFlag(), 0);
    EXPECT_TRUE(dimension.secondValue.IsNull());
    // The layout ran: the value sits at the middle of the line.
    EXPECT_DOUBLE_EQ(dimension.anchor2d.x, 5.0);
}

TEST_F(DimensionReading, ValueTextNumbersUnitsAndFrames) {
    struct Row {
        const char* name;
        std::int32_t kind;
        const char16_t* text;
        std::int32_t unit;
        double scale;
        std::uint32_t frameKind;
        const char* shown;
        double unitFactor;
        std::uint32_t frameType;
    };
    // Kind 1 parses the stored text, so "12,5" becomes 12.5 and prints as "12.50", while kind 0
    // ignores "99" and prints the measured 10. In inches 10 / 25.4 is about 0.394, shown as "0.39"
    // at two decimals. Frame kinds are translated on the way: 2 becomes frame type 54 and 9
    // becomes 1.
    const Row rows[] = {
        {"a comma reads as the decimal point", 1, u"12,5", 1, 1.0, 0, "12.50", 1.0, 0},
        {"kind 0 shows the stored value", 0, u"99", 1, 1.0, 0, "10.00", 1.0, 0},
        {"inches: the factor over the scale", 0, u"", 2, 2.0, 0, "0.39", 12.7, 0},
        {"frame kind 2", 0, u"", 1, 1.0, 2, "10.00", 1.0, 54},
        {"frame kind 9", 0, u"", 1, 1.0, 9, "10.00", 1.0, 1},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupDimension> markup = Distance();
        RkDimValue* value = Value(MillimetreFormat(1, row.unit));
        value->valueKind = row.kind;
        value->valueText = RkStringWithFont(RkString(row.text));
        markup->value = value;
        // The value 1 with target 0 frames the main value, and that 1 comes back as its frame
        // mode. With kind 0 the same call leaves the value unframed.
        markup->SetEndSettingA(row.frameKind, 1, 0);
        RkKRiCADDimensionLinearDistance dimension;
        RkMarkupTessParam parameters;
        // The divisor changes the unit factor and not the printed number: in the inch row 25.4 /
        // 2.0 gives 12.7 while the text still reads "0.39".
        parameters.TextSizeDivisor = row.scale;
        ASSERT_EQ(Read(dimension, markup, parameters), 0) << row.name;
        EXPECT_EQ(Text(dimension.mainValue), row.shown) << row.name;
        EXPECT_NEAR(dimension.unitFactor, row.unitFactor, 1e-12) << row.name;
        EXPECT_EQ(dimension.GetFrameFlag(), row.frameKind != 0 ? 1 : 0) << row.name;
        EXPECT_EQ(dimension.GetFrameType(), row.frameType) << row.name;
        EXPECT_EQ(dimension.mainValue.GetPointer()->frameType, row.frameType) << row.name;
        EXPECT_EQ(dimension.mainValue.GetPointer()->frameMode, row.frameKind != 0 ? 1 : RkKRiDimValue::kNoFrame)
            << row.name;
    }
}

TEST_F(DimensionReading, LimitsLeaveTheValueTextEmptyAndTheTextUnset) {
    RkgCountedPtr<RkMarkupDimension> markup = Distance();
    RkDimValue* value = Value(MillimetreFormat());
    auto* limits = new RkSimpleToleranceFormat();
    limits->kind = 3;
    limits->sizeRatio = 0.5;
    limits->valueMode = 2;
    // The counted pointer takes over the new format here, so the raw pointer must not be deleted.
    value->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(limits);
    value->firstValueParameter = 0.1;
    value->secondValueParameter = -0.1;
    markup->value = value;
    RkKRiCADDimensionLinearDistance dimension;
    RkMarkupTessParam parameters;
    ASSERT_EQ(Read(dimension, markup, parameters), 0);
    // For this tolerance format the numbers are not placed in the value text. The label is empty
    // with it, and the lower tolerance text is filled, so an empty value text does not mean that
    // there is nothing to draw.
    EXPECT_EQ(Text(dimension.mainValue), "");
    EXPECT_TRUE(dimension.Label()->IsEmpty());
    EXPECT_FALSE(dimension.mainValue.GetPointer()->lowerToleranceText.IsEmpty());
}

TEST_F(DimensionReading, StackedValueKeepsTheLeadingTextInItsBody) {
    RkgCountedPtr<RkMarkupDimension> markup = Distance();
    markup->measuredValue = 2.5;
    // A brace opens a group in RTF, so the prefix has to be escaped when the value turns into an
    // RTF body. Unescaped, it would unbalance the groups of the text around it.
    markup->prefixText = RkString(u"2x{");
    // Style 2 asks for a stacked fraction, and the precision of 2.0 works as the denominator here:
    // 2.5 splits into the whole number 2 and the numerator 1.
    RkDimValue* value = Value(MillimetreFormat(2), 2.0);
    value->valueKind = 0;
    value->precisionGiven = 0;
    markup->value = value;
    RkKRiCADDimensionLinearDistance dimension;
    RkMarkupTessParam parameters;
    ASSERT_EQ(Read(dimension, markup, parameters), 0);
    const RkStringWithFont& text = dimension.mainValue.GetPointer()->valueText;
    ASSERT_TRUE(text.IsRtf());
    const std::string body = Utf8(text);
    // The prefix, the whole number and the fraction share one paragraph of the body, in that
    // order. The brace appears escaped, right before the whole number 2.
    EXPECT_NE(body.find("\\pard\\f0 2x\\{2 \\fractionnumerator2 1"), std::string::npos) << body;
    EXPECT_EQ(Utf8(*dimension.Label()), body);
}

TEST_F(DimensionReading, SecondValueNeedsItsMode) {
    struct Row {
        std::uint32_t mode;
        bool second;
    };
    // The markup carries a second value in each row, yet mode 0 must ignore it. The mode is copied
    // to the dimension in either case, so it can be read even when the second value is missing.
    const Row rows[] = {{0, false}, {1, true}, {3, true}};
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupDimension> markup = Distance();
        markup->prefixText = RkString(u"L");
        markup->value = Value(MillimetreFormat());
        // The second value differs from the first in both unit and precision: 10 / 25.4 is 0.3937,
        // which rounds to "0.394" at a precision of 0.001.
        RkDimValue* second = Value(MillimetreFormat(1, 2), 0.001);
        second->additionalTexts[1] = RkStringWithFont(RkString(u"in"));
        markup->secondValue = second;
        markup->dualDisplay = row.mode;
        markup->firstText = RkString(u"T");
        RkKRiCADDimensionLinearDistance dimension;
        RkMarkupTessParam parameters;
        ASSERT_EQ(Read(dimension, markup, parameters), 0);
        EXPECT_EQ(dimension.secondValueMode, row.mode);
        ASSERT_EQ(!dimension.secondValue.IsNull(), row.second) << row.mode;
        if (row.second) {
            // No leading text and the part's own suffix on the second value.
            EXPECT_EQ(Text(dimension.secondValue), "0.394");
            EXPECT_EQ(Utf8(dimension.secondValue.GetPointer()->suffixText), "in");
            // The main value keeps its leading text and stays the
            // representation's text.
            EXPECT_EQ(Utf8(*dimension.Label()), "L10.00");
            // There is one unit factor for the whole dimension, and after a second value has been
            // read it is the inch factor of that value, although the main value is in millimetres.
            EXPECT_NEAR(dimension.unitFactor, 25.4, 1e-12);
        }
    }
}

TEST_F(DimensionReading, BuildFromMarkupFailsForOtherMarkupsAndFailedLayouts) {
    RkKRiCADDimensionLinearDistance dimension;
    RkMarkupTessParam parameters;
    double angle = 0.0;
    // A null markup and a markup of another kind both return -1. BuildLayoutFromDatum differs
    // here: it returns 1 for the wrong kind and -1 for null.
    EXPECT_EQ(dimension.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), parameters, angle), -1);
    RkgCountedPtr<RkMarkup> datum(new RkMarkupDatum());
    EXPECT_EQ(dimension.BuildFromMarkup(datum, parameters, angle), -1);
    RkgCountedPtr<RkMarkupDimension> leaderless(new RkMarkupDimension());
    (void)leaderless->SetPosition(Position2d(0.0, 0.0));
    // This markup has a position and a dimension line but no leader. That makes the layout fail,
    // and the failure comes back as -1. A datum without leaders, in contrast, is accepted and
    // merely placed.
    leaderless->dimensionLine = new RkDimLine();
    RkKRiCADDimensionLinearDistance other;
    EXPECT_EQ(Read(other, leaderless, parameters), -1);
}

// ---- A datum read as a dimension -------------------------------------------

RkgCountedPtr<RkMarkupDatum> Datum(std::initializer_list<RkgCountedPtr<RkMarkupLeader>> leaders,
                                   Point2 text = Point2(5.0, 8.0)) {
    RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
    datum->firstText = RkString(u"A");
    (void)datum->SetPosition(Position2d(text.x, text.y));
    for (const RkgCountedPtr<RkMarkupLeader>& leader : leaders) {
        (void)datum->AddLeader(leader.GetPointer());
    }
    return datum;
}

// The type argument stands for the dimension kind, which a datum does not hold itself: 0, 4 and 5
// are read below as a distance, an angle and a radius.
std::int32_t ReadDatum(RkKRiCADDimension& dimension, const RkgCountedPtr<RkMarkupDatum>& datum, std::uint32_t type) {
    RkMarkupTessParam parameters;
    return dimension.BuildLayoutFromDatum(RkgCountedPtr<RkMarkup>(datum.GetPointer()), parameters, type);
}

std::vector<Point2> Points(const AlignedPoint2Array& list) {
    // Copies the aligned array into a plain vector, so the comparison below has one type to deal
    // with.
    return std::vector<Point2>(list.Data(), list.Data() + list.Size());
}

void ExpectPoints(const std::vector<Point2>& actual, std::initializer_list<Point2> expected, const char* what) {
    // The sizes are compared first because the loop indexes the actual points by the expected
    // count. A fatal failure leaves just this helper, and the calling test goes on with its next
    // line.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    std::size_t k = 0;
    for (const Point2& p : expected) {
        EXPECT_DOUBLE_EQ(actual[k].x, p.x) << what << " " << k;
        EXPECT_DOUBLE_EQ(actual[k].y, p.y) << what << " " << k;
        ++k;
    }
}

TEST_F(DimensionReading, DatumLeadersBecomeExtensionLinesAndTheLine) {
    RkgCountedPtr<RkMarkupDatum> datum =
        Datum({Leader({{0.0, 0.0}, {0.0, -5.0}}), Leader({{10.0, 0.0}, {10.0, -5.0}})});
    RkKRiCADDimension dimension;
    // No RkMarkupDimension is involved: the datum's leaders supply the geometry and its first text
    // becomes the value.
    ASSERT_EQ(ReadDatum(dimension, datum, 0), 0);
    EXPECT_EQ(dimension.fromDatum, 1);
    EXPECT_EQ(dimension.GetFrameType(), 1u);
    EXPECT_EQ(Utf8(*dimension.Label()), "A");
    ASSERT_FALSE(dimension.mainValue.IsNull());
    EXPECT_EQ(Text(dimension.mainValue), "A");
    EXPECT_EQ(dimension.mainValue.GetPointer()->frameType, 1u);
    // Leader 0 feeds the second extension line, leader 1 the first.
    ExpectPoints(Points(dimension.secondExtensionLine.GetPointer()->points), {{0.0, -5.0}, {0.0, 0.0}}, "second");
    // Positions are visited from the last to the first. The leader was built as (10, 0), (10, -5),
    // so its extension line starts at (10, -5) and ends at the symbol end.
    ExpectPoints(Points(dimension.firstExtensionLine.GetPointer()->points), {{10.0, -5.0}, {10.0, 0.0}}, "first");
    // The dimension line joins the symbol ends of the two leaders, from leader 0 to leader 1.
    // Swapping the leaders would turn the line round and also exchange the extension lines.
    ExpectPoints(Points(dimension.linePoints), {{0.0, 0.0}, {10.0, 0.0}}, "line");
    // Leaders without end symbol give arrow kind 1 at both ends.
    EXPECT_EQ(dimension.endArrow.GetPointer()->kind, 1);
    EXPECT_EQ(dimension.startArrow.GetPointer()->kind, 1);
    EXPECT_DOUBLE_EQ(dimension.anchor2d.x, 5.0);
    // The anchor is the datum's own position (5, 8), not a point on the line, which runs along y =
    // 0.
    EXPECT_DOUBLE_EQ(dimension.anchor2d.y, 8.0);
    EXPECT_FALSE(dimension.GetMainPlacement().IsNull());
}

TEST_F(DimensionReading, RadiusDatumLeaderBecomesTheLineAndTheValueLeader) {
    // For a radius a single leader is enough, and its three positions become the dimension line
    // itself instead of an extension line.
    RkgCountedPtr<RkMarkupLeader> leader = Leader({{10.0, 0.0}, {5.0, 0.0}, {0.0, 0.0}});
    leader->SetEndSymbol(new RkLeaderSymbol());
    RkgCountedPtr<RkMarkupDatum> datum = Datum({leader});
    RkKRiCADDimension dimension;
    ASSERT_EQ(ReadDatum(dimension, datum, 5), 0);
    // Visited from the last position: the end arrow at the first point.
    ExpectPoints(Points(dimension.linePoints), {{0.0, 0.0}, {5.0, 0.0}, {10.0, 0.0}}, "line");
    ASSERT_FALSE(dimension.endArrow.IsNull());
    ASSERT_FALSE(dimension.startArrow.IsNull());
    // End symbol kind 14 is arrow kind 0.
    EXPECT_EQ(dimension.endArrow.GetPointer()->kind, 0);
    // The value leader is made up from two points: the leader's symbol end (10, 0), which is also
    // the last point of the line, and the text position (5, 8).
    ExpectPoints(Points(dimension.leaderPoints), {{10.0, 0.0}, {5.0, 8.0}}, "value leader");
    EXPECT_TRUE(dimension.leaderArrow.IsNull());
    EXPECT_TRUE(dimension.firstExtensionLine.IsNull());
}

TEST_F(DimensionReading, AngleDatumTurnsAboutTheCrossingOfItsLines) {
    RkgCountedPtr<RkMarkupDatum> datum =
        Datum({Leader({{10.0, 5.0}, {20.0, 5.0}}), Leader({{3.0, 10.0}, {3.0, 20.0}})});
    RkKRiCADDimensionAngle dimension;
    ASSERT_EQ(ReadDatum(dimension, datum, 4), 0);
    // The first leader lies on y = 5 and the second on x = 3, so they meet at (3, 5). Neither
    // leader reaches that point, as they start at x = 10 and y = 10: the crossing is that of the
    // extended lines.
    EXPECT_DOUBLE_EQ(dimension.arcCenter.x, 3.0);
    EXPECT_DOUBLE_EQ(dimension.arcCenter.y, 5.0);
    // Parallel lines keep no crossing (the drawing then draws a straight line).
    RkgCountedPtr<RkMarkupDatum> parallel =
        Datum({Leader({{10.0, 5.0}, {20.0, 5.0}}), Leader({{10.0, 9.0}, {20.0, 9.0}})});
    RkKRiCADDimensionAngle straight;
    // Parallel leaders are not a failure. The call still returns 0 and the centre stays at the
    // origin.
    ASSERT_EQ(ReadDatum(straight, parallel, 4), 0);
    EXPECT_DOUBLE_EQ(straight.arcCenter.x, 0.0);
    EXPECT_DOUBLE_EQ(straight.arcCenter.y, 0.0);
}

TEST_F(DimensionReading, DatumFailures) {
    RkKRiCADDimension a;
    // A markup of the wrong kind gives 1, while null and a datum that cannot be laid out give -1.
    // A caller that tests for negative results alone would take the wrong kind for success.
    RkgCountedPtr<RkMarkup> notADatum(new RkMarkupDimension());
    RkMarkupTessParam parameters;
    EXPECT_EQ(a.BuildLayoutFromDatum(notADatum, parameters, 0), 1);
    EXPECT_EQ(a.BuildLayoutFromDatum(RkgCountedPtr<RkMarkup>(), parameters, 0), -1);

    RkgCountedPtr<RkMarkupDatum> noPosition(new RkMarkupDatum());
    RkKRiCADDimension b;
    EXPECT_EQ(ReadDatum(b, noPosition, 0), -1);

    RkgCountedPtr<RkMarkupDatum> noPlane = Datum({});
    (void)noPlane->SetPosition(Position3d(1.0, 2.0, 3.0));
    RkKRiCADDimension c;
    // The 3D position set above replaces the 2D one from the helper, and without a plane the datum
    // cannot be laid out.
    EXPECT_EQ(ReadDatum(c, noPlane, 0), -1);

    // One leader has a single position and the other has none, and with such leaders the whole
    // read fails instead of skipping them.
    RkgCountedPtr<RkMarkupDatum> emptyLeader = Datum({Leader({{0.0, 0.0}}), Leader({})});
    RkKRiCADDimension d;
    EXPECT_EQ(ReadDatum(d, emptyLeader, 0), -1);

    // Without leaders the datum is only placed.
    RkgCountedPtr<RkMarkupDatum> placed = Datum({});
    RkKRiCADDimension e;
    EXPECT_EQ(ReadDatum(e, placed, 0), 0);
    EXPECT_FALSE(e.GetMainPlacement().IsNull());
    EXPECT_EQ(e.linePoints.Size(), 0u);
}

// ---- The factory's dimension rows -------------------------------------------

TEST_F(DimensionReading, FactoryMakesTheVariantOfEachDimension) {
    struct Row {
        std::uint32_t type;
        bool jog;
        // Lambdas without captures convert to this plain function pointer, so each row carries its
        // own test of the object's real class.
        bool (*is)(const RkKRi*);
    };
    const Row rows[] = {
        {0, false, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionLinearDistance*>(r) != nullptr; }},
        {2, false, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionLinearLength*>(r) != nullptr; }},
        {3, false,
         [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionLinearCurvilinear*>(r) != nullptr; }},
        {4, true, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionAngle*>(r) != nullptr; }},
        {5, false, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionLinearRadius*>(r) != nullptr; }},
        {11, false,
         [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionLinearDiameter*>(r) != nullptr; }},
        {16, false, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionOrdinate*>(r) != nullptr; }},
        {1, true, [](const RkKRi* r) { return dynamic_cast<const RkKRiCADDimensionForeshortened*>(r) != nullptr; }},
        {15, false, [](const RkKRi* r) {
             // A dynamic_cast also succeeds for classes derived from the one named, so being
             // linear is not enough for kind 15: the row also rules out the distance variant.
             return dynamic_cast<const RkKRiCADDimensionLinear*>(r) != nullptr &&
                    dynamic_cast<const RkKRiCADDimensionLinearDistance*>(r) == nullptr;
         }},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupDimension> markup = Distance();
        markup->dimensionKind = row.type;
        // A foreshortening record turns kind 1 into the foreshortened variant, but kind 4 stays an
        // angle even with the record. The kind of the angle therefore takes precedence over the
        // record.
        if (row.jog) {
            // The markup and its line are new on each pass, so no record is present yet and the
            // line adopts this one. On a line that already had a record the new object would be
            // refused and left to the caller.
            auto* jog = new RkDimLineForeshortening();
            jog->value = 45.0;
            jog->floatValue = 1.0f;
            (void)markup->dimensionLine->SetForeshortening(jog);
        }
        if (row.type == 4) {
            // An angle: vertex, then the two arms.
            RkgCountedPtr<RkMarkupDimension> angle(new RkMarkupDimension());
            angle->dimensionKind = 4;
            (void)angle->SetPosition(Position2d(5.0, 5.0));
            (void)angle->AddLeader(Leader({{0.0, 0.0}}).GetPointer());
            (void)angle->AddLeader(Leader({{2.0, 0.0}, {10.0, 0.0}}).GetPointer());
            (void)angle->AddLeader(Leader({{0.0, 2.0}, {0.0, 10.0}}).GetPointer());
            // The angle shares the line, with its foreshortening record, before it replaces the
            // distance markup. That reference keeps the line alive when the assignment below
            // releases the old markup.
            angle->dimensionLine = markup->dimensionLine;
            markup = angle;
        }
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkKRi> representation;
        ASSERT_EQ(RkMarkupTessScope::CreateMarkupRepresentation(markup.GetPointer(), parameters, representation), 0)
            << row.type;
        ASSERT_FALSE(representation.IsNull()) << row.type;
        EXPECT_TRUE(row.is(representation.GetPointer())) << row.type;
        const auto* dimension = dynamic_cast<const RkKRiCADDimension*>(representation.GetPointer());
        ASSERT_NE(dimension, nullptr);
        EXPECT_EQ(dimension->dimensionType, row.type);
        EXPECT_EQ(dimension->fromDatum, 0);
        // Laid out: a dimension line, or the ordinate's single extension line.
        if (row.type == 16) {
            EXPECT_FALSE(dimension->firstExtensionLine.IsNull());
        } else {
            // A dimension line needs two ends, so fewer than two points would mean that the
            // factory returned the variant without laying it out.
            EXPECT_GE(dimension->linePoints.Size(), 2u) << row.type;
        }
    }
}

TEST_F(DimensionReading, FactoryReadsDatumsWithADimensionCodeAsDimensions) {
    struct Row {
        std::uint32_t code;
        std::uint32_t type;
        bool angle;
    };
    // The code is not the dimension type but is translated into one: 5 gives 0, 6 gives 5, 7 gives
    // 9 and 8 gives 4. Among these rows, 8 alone leads to the angle class.
    const Row rows[] = {{5, 0, false}, {6, 5, false}, {7, 9, false}, {8, 4, true}};
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupLeader> first = Leader({{0.0, 0.0}, {0.0, -5.0}});
        // The code travels as the first word of an additional data record of type 10201 attached
        // to the first leader. This is what makes the factory read the datum as a dimension.
        RkgCountedPtr<RkgAdditionalDataBaseTypes> data(new RkgAdditionalDataBaseTypes(10201));
        data->words.Append(row.code);
        first->AddAdditionalData(data.GetPointer());
        // The same two parallel leaders serve each code, the angle included. Its lines have no
        // crossing, and the factory still succeeds, in line with the parallel case tested above.
        RkgCountedPtr<RkMarkupDatum> datum = Datum({first, Leader({{10.0, 0.0}, {10.0, -5.0}})});
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkKRi> representation;
        ASSERT_EQ(RkMarkupTessScope::CreateMarkupRepresentation(datum.GetPointer(), parameters, representation), 0)
            << row.code;
        const auto* dimension = dynamic_cast<const RkKRiCADDimension*>(representation.GetPointer());
        ASSERT_NE(dimension, nullptr) << row.code;
        EXPECT_EQ(dimension->dimensionType, row.type);
        // The flag is what tells such a representation from one read from a dimension markup,
        // where the previous test expects 0.
        EXPECT_EQ(dimension->fromDatum, 1);
        EXPECT_EQ(dynamic_cast<const RkKRiCADDimensionAngle*>(dimension) != nullptr, row.angle) << row.code;
        ASSERT_FALSE(dimension->mainValue.IsNull());
        EXPECT_EQ(Text(dimension->mainValue), "A");
    }
}

}  // namespace

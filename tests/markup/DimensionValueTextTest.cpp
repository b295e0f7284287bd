// Dimension value and tolerance texts: separator codes, decimals of a
// precision step, fraction reduction, halves to even, number styles,
// zero-deviation signs, joins, RTF documents, then whole values through
// their formats (units, fields, fractions, zeros, fixed texts, suffixes) and
// the tolerance texts of every tolerance kind.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MarkupTessSupport.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/representation/dimensions/DimensionValueText.h"
#include "markup/richtext/RtfReader.h"
#include "support/RkStringText.h"

namespace {

// Each char16_t is cut to one char, so Narrow is lossless only for codes that fit in a char. Texts
// with a degree sign or a plus-minus sign are compared through Utf8 below instead.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(DimensionValueText, SeparatorCodes) {
    // The index in this string is the separator code, so the order of the characters matters. The
    // tests below lean on 1 for '/', 3 and 4 for the parentheses, 6 for ',', 11 for '.', 14 and 15
    // for the square brackets, 16 for '-' and 18 for the space. Code 0 is the NUL character and
    // means no separator.
    const char16_t table[] = u"\0/:()\",<>X*.;+[]-_ ";
    // An added or lost character changes the array size and stops the build, so the loop bound
    // below cannot drift away from the table.
    static_assert(sizeof table / sizeof table[0] == 20, "19 codes and the terminator");
    for (std::uint32_t code = 0; code < 19; ++code) {
        EXPECT_EQ(SeparatorCharacter(code), table[code]) << "code " << code;
    }
    // 19 is the first code past the table and 0xFFFFFFFF is what -1 becomes as an unsigned code.
    // Both give 0, the same answer as code 0, so a caller treats an unknown code as no separator.
    for (const std::uint32_t code : {19u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(SeparatorCharacter(code), 0) << "code " << code;
    }
}

// The count of decimals comes from where a digit 1 stands in the step, not from its size. That is
// why a value of 2.25 with precision 0.25 prints as 2 in the table of whole values further down.
TEST(DimensionValueText, DecimalsOfPrecisionSteps) {
    struct Row {
        double step;
        std::int32_t decimals;
    };
    // 0.5, 0.25 and 0.05 have no digit 1 and give 0; 1e-7 counts 7 at ten
    // decimals where six would give 0.
    const std::vector<Row> rows = {{0.1, 1}, {0.01, 2}, {0.001, 3}, {1.0, 0},  {10.0, 0},
                                   {0.5, 0}, {0.25, 0}, {0.05, 0},  {1e-7, 7}, {0.0, 0}};
    for (const Row& row : rows) {
        EXPECT_EQ(DecimalsFromPrecisionStep(row.step), row.decimals) << row.step;
    }
}

TEST(DimensionValueText, ReduceFraction) {
    struct Row {
        double numerator, denominator, reducedNumerator, reducedDenominator;
    };
    // Both numbers are rounded to whole numbers before they are reduced: 7.6/16.2 becomes 8/16 and
    // then 1/2. Numerators of 0 or below come back as they went in, so 0/16 stays 0/16 and -8/16
    // is not shortened. 97/97 shows that a large prime divisor is found too.
    const std::vector<Row> rows = {
        {8, 16, 1, 2}, {12, 16, 3, 4}, {3, 16, 3, 16}, {7.6, 16.2, 1, 2}, {1, 16, 1, 16},
        {36, 48, 3, 4}, {0, 16, 0, 16}, {-8, 16, -8, 16}, {97, 97, 1, 1},
    };
    for (const Row& row : rows) {
        // ReduceFraction writes its result into its arguments, so it works on copies and the row
        // stays whole for the failure message.
        double n = row.numerator;
        double d = row.denominator;
        ReduceFraction(n, d);
        EXPECT_EQ(n, row.reducedNumerator) << row.numerator << "/" << row.denominator;
        EXPECT_EQ(d, row.reducedDenominator) << row.numerator << "/" << row.denominator;
    }
}

TEST(DimensionValueText, HalvesRoundToEven) {
    struct Row {
        double number;
        bool formatted;
        const char* text;
    };
    // The function answers true just for halves, where it writes the even neighbour: 2.5 gives 2,
    // 3.5 gives 4. A near half such as 2.500004 still counts as one. For 2.6, 2.0 and 1e300 it
    // returns false and leaves the rounding to its caller.
    const std::vector<Row> rows = {
        {2.5, true, "2"},  {3.5, true, "4"},     {0.5, true, "0"},        {-2.5, true, "-2"},
        {2.500004, true, "2"}, {2.6, false, "kept"}, {2.0, false, "kept"}, {1e300, false, "kept"},
    };
    for (const Row& row : rows) {
        // The preset text shows that a refusal does not touch the output: rows with false must
        // still read "kept".
        std::u16string text = u"kept";
        EXPECT_EQ(FormatRoundedHalfEven(row.number, text), row.formatted) << row.number;
        EXPECT_EQ(Narrow(text), row.text) << row.number;
    }
}

TEST(DimensionValueText, NumberStyles) {
    struct Row {
        const char* in;
        bool trim;
        std::uint32_t decimalCode, groupingCode;
        bool dropLeadingZero;
        const char* out;
    };
    // Trimming takes the decimal point along with the last zero, so 12.000 becomes 12, but 100 has
    // no point and keeps its zeros. Dropping the leading zero never empties the text: 0.000 ends
    // as 0. Digits are grouped from the decimal point leftwards and the minus is no digit, so
    // -123456 gives -123,456 and not -,123,456. In 1.234.567,5 point and comma trade places, so
    // the new group points must not be taken for the decimal point. Codes 0 and 99 change nothing.
    const std::vector<Row> rows = {
        {"", true, 6, 18, true, ""},
        {"12.500", true, 11, 0, false, "12.5"},
        {"12.000", true, 11, 0, false, "12"},
        {"0.000", true, 11, 0, false, "0"},
        {"0.000", true, 11, 0, true, "0"},
        {"0.250", false, 11, 0, true, ".250"},
        {"-0.250", true, 11, 0, true, "-.25"},
        {"100", true, 11, 0, false, "100"},
        {"12.50", false, 6, 0, false, "12,50"},
        {"12.50", false, 0, 0, false, "12.50"},
        {"1234567.5", false, 11, 18, false, "1 234 567.5"},
        {"1234567.5", false, 6, 11, false, "1.234.567,5"},
        {"-123456", false, 11, 6, false, "-123,456"},
        {"-1234", false, 11, 6, false, "-1,234"},
        {"123", false, 11, 18, false, "123"},
        {"1234", false, 11, 99, false, "1234"},
    };
    for (const Row& row : rows) {
        std::u16string text = Wide(row.in);
        ApplyNumberStyle(row.trim, row.decimalCode, row.groupingCode, row.dropLeadingZero, text);
        EXPECT_EQ(Narrow(text), row.out) << "\"" << row.in << "\" trim " << row.trim << " decimal " << row.decimalCode
                                         << " grouping " << row.groupingCode;
    }
}

TEST(DimensionValueText, ZeroDeviationSignsAndJoins) {
    struct Row {
        char16_t sign;
        std::uint32_t mode;
        const char* in;
        const char* out;
    };
    // Mode 1 replaces any sign by the given one or adds it, mode 2 removes the sign, and mode 3
    // leaves the text as it is. An empty text in mode 1 becomes the bare sign, so a caller that
    // wants no text has to skip the call.
    const std::vector<Row> rows = {
        {u'+', 1, "-0", "+0"}, {u'+', 1, "0", "+0"}, {u'-', 1, "+0.0", "-0.0"}, {u'+', 2, "+0", "0"},
        {u'+', 2, "-0", "0"},  {u'+', 2, "0", "0"},  {u'+', 3, "+0", "+0"},     {u'-', 1, "", "-"},
    };
    for (const Row& row : rows) {
        std::u16string text = Wide(row.in);
        ApplyZeroDeviationSign(row.sign, row.mode, text);
        EXPECT_EQ(Narrow(text), row.out) << "mode " << row.mode << " on \"" << row.in << "\"";
    }

    // Codes 3, 1 and 4 are the opening parenthesis, the slash and the closing parenthesis.
    EXPECT_EQ(Narrow(JoinWithSeparators(3, u"+0.1", 1, u"-0.2", 4)), "(+0.1/-0.2)");
    EXPECT_EQ(Narrow(JoinWithSeparators(3, u"", 1, u"-0.2", 4)), "(-0.2)") << "middle only between two texts";
    // Code 0 gives no opening character and the unknown code 99 no closing one, which leaves just
    // the space of code 18 between the texts.
    EXPECT_EQ(Narrow(JoinWithSeparators(0, u"H7", 18, u"g6", 99)), "H7 g6");
}

TEST(DimensionValueText, RtfBody) {
    const std::u16string document =
        u"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        u"\\viewkind4\\uc1\\pard\\f0 2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend}";
    // Stripping removes everything up to and including "\f0 " as well as the closing brace of the
    // document. The fraction control words belong to the body and stay.
    EXPECT_EQ(Narrow(StripRtfDocument(document)), "2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend");
    // A text without the document header gives an empty body, not the text itself, so the call is
    // no use on plain texts.
    EXPECT_EQ(Narrow(StripRtfDocument(u"plain")), "");
    // Without a closing brace the body runs to the end of the text.
    EXPECT_EQ(Narrow(StripRtfDocument(u"\\pard\\f0 open")), "open");
}


// ---------------------------------------------------------------------------
// Whole values.

constexpr double kPi = 3.14159265358979323846;

std::string Utf8(const RkString& text) { return palvex::test::Utf8(text); }

RkgCountedPtr<RkDimValueFormat> NamedFormat(const char16_t* name) {
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    // An EXPECT is used because ASSERT returns without a value and so does not compile in a
    // function that returns one. After an unknown name the test goes on with the format as it is.
    EXPECT_EQ(SetNamedDimValueFormat(*format, RkString(name)), 0u) << Narrow(name);
    return format;
}

// One field in millimetres without symbol: trailing zeros kept, leading zero kept.
RkgCountedPtr<RkDimValueFormat> DecimalFormat() {
    // This is the base format of most tables below. The rows change single fields of it, so a new
    // value here shifts many expected texts at once. With unit code 1 the value is printed as
    // stored and the returned factor is 1.0.
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    format->valueKind = 1;
    format->unitCode = 1;
    format->valueFactor = 1.0;
    format->zeroLevelMode = 1;
    format->leadingZeroMode = 2;
    format->levelFactors[0] = 1.0;
    format->trailingZeroMode = 2;
    format->decimalSeparator = 11;
    // Style 1 by itself prints decimals. A fraction appears once the part also has precisionGiven
    // set to 0, as the fraction rows do.
    format->fractionStyle = 1;
    format->levelCount = 1;
    return format;
}

RkgCountedPtr<RkDimValue> Part(const RkgCountedPtr<RkDimValueFormat>& format, std::int32_t kind = 1,
                               double precision = 0.1) {
    // precisionGiven stays at its default here, which makes precision a decimal step: 0.1 gives
    // one decimal. When a test sets it to 0, the same number is the denominator of a fraction, so
    // 16.0 means sixteenths.
    RkgCountedPtr<RkDimValue> part(new RkDimValue());
    // The kind of the part is separate from the valueKind of its format. In the tables kind 0 is
    // an angle stored in radians, 2 a fixed text and 3 a number whose halves round to even.
    part->valueKind = kind;
    part->precision = precision;
    part->valueFormat = format;
    return part;
}

RkSimpleToleranceFormat* SimpleTolerance(std::int32_t kind) {
    // Returned as a raw pointer so that a test can still change the format after handing it over.
    // Each caller puts it into a counted pointer, which then owns it.
    auto* format = new RkSimpleToleranceFormat();
    format->kind = kind;
    // 0.5 differs from the ratio of 1.0 reported when there is no usable tolerance format, so a
    // test can tell whether this field was read.
    format->sizeRatio = 0.5;
    format->valueMode = 2;
    return format;
}

// A combined format: the value shows the upper tolerance text as its suffix.
void CombineWithSuffix(RkDimValue& part, const char16_t* suffix) {
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat());
    // Kind 7 stacks two texts and takes its upper one from firstValueString, which is set below to
    // the suffix.
    combined->secondComponent = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(7));
    // A second counted pointer is made from the raw pointer, so the count must live in the object.
    // The local one ends with this function and the part alone keeps the format alive.
    part.toleranceFormat = RkgCountedPtr<RkToleranceFormat>(combined.GetPointer());
    part.firstValueString = RkString(suffix);
}

class DimensionValueFormatting : public palvex::test::MarkupTessTest {
protected:
    // googletest builds a new fixture for every test, so changes to the parameters do not leak
    // from one test to the next. Inside a table the loop has to reset them itself.
    RkMarkupTessParam param;
};

struct ValueRow {
    const char* name;
    // The maker gets the parameters because some rows depend on them, for example on the model
    // unit or the default precision. It runs just before the call, so every row gets a part and a
    // format of its own.
    std::function<RkgCountedPtr<RkDimValue>(RkMarkupTessParam&)> make;
    double value;
    // 1 says that the number is itself a tolerance. It then gets a plus sign when it is not
    // negative, and no suffix is added.
    std::uint8_t tolerance;
    // For a tolerance of 0.1 with two decimals, mode 0 prints +0.10 even over a trimming format,
    // mode 1 prints +0.1, and mode 2 follows trailingZeroMode. A tolerance of exactly 0 is the
    // exception: in mode 0 it follows a trimming format and prints +0.
    std::uint32_t mode;
    std::u16string text;
    // 0 means the text was made through the format, 1 that the fixed text is empty, and -1 that
    // the number was printed with the default width and precision because the part, its format or
    // a valid kind was lacking.
    std::int32_t result;
    // The stored value divided by this factor is the number in the printed unit: 50.8 / 25.4 gives
    // 2 inches and 90 / 0.9 gives 100 grads. The scale in valueFactor is not part of it; the row
    // that doubles 1.25 still reports 1.0.
    double factor;
};

TEST_F(DimensionValueFormatting, ValuesThroughTheirFormats) {
    const std::u16string deg = u"\u00B0";
    const auto decimal = [](double precision, std::int32_t kind = 1) {
        return [precision, kind](RkMarkupTessParam&) { return Part(DecimalFormat(), kind, precision); };
    };
    // The change is applied to a fresh base format inside the maker, so a row names just the
    // fields in which it differs.
    const auto styled = [](auto change, double precision = 0.1) {
        return [change, precision](RkMarkupTessParam&) {
            RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
            change(*format);
            return Part(format, 1, precision);
        };
    };
    const auto fraction = [](std::int32_t style, std::int32_t symbolBefore, const RkWChar* symbol) {
        // Captures by value, since the maker runs long after this call has returned. The symbol
        // pointer is copied as a pointer, which holds because the rows pass string literals.
        return [=](RkMarkupTessParam&) {
            RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
            format->fractionStyle = style;
            // With 1 the symbol stands between the whole number and the fraction and takes the
            // place of the space, so 2.5 gives 2"1/2. With 0 it follows the fraction.
            format->option28 = symbolBefore;
            if (symbol != nullptr) {
                // Copies just the first character and a terminator, so the symbols in the rows
                // must be one character long. The array is left to the format.
                format->levelSymbols[0] = new RkWChar[2]{symbol[0], 0};
            }
            RkgCountedPtr<RkDimValue> part = Part(format, 1, 16.0);
            // Turns 16.0 into a denominator: 2.5 splits into 2 and 8/16, which reduces to 1/2.
            // With 15.99/16 the numerator rounds to 16, which carries into the whole number, so 3
            // and 15.99/16 print as 4.
            part->precisionGiven = 0;
            return part;
        };
    };
    const auto dms = [](std::int32_t kind, std::uint16_t lastField = 1, double precision = 0.1,
                        std::int32_t zeroMode = 2) {
        return [=](RkMarkupTessParam&) {
            RkgCountedPtr<RkDimValueFormat> format = NamedFormat(u"ANGLEDMS");
            // Mode 2 shows a field that is zero and mode 1 leaves it out: half a degree prints as
            // 0 degrees 30 minutes or as 30 minutes alone.
            format->zeroLevelMode = zeroMode;
            RkgCountedPtr<RkDimValue> part = Part(format, kind, precision);
            part->valueCount = lastField;
            return part;
        };
    };
    // Two results are easy to misread. Angle fields do not carry: 59.99 minutes rounded to whole
    // minutes print as 60 beside an unchanged 30 degrees, although a fraction that rounds up does
    // carry into its whole number. And -0.0000005 prints as 0.00, since a minus before nothing but
    // zeros would mislead. For feet and inches, 762 mm / 25.4 gives 30 inches, which split into 2
    // feet and 6 inches.
    const std::vector<ValueRow> rows = {
        {"DMS of 30.5 degrees", dms(1), 30.5, 0, 0, u"30" + deg + u"30'", 0, 1.0},
        {"DMS of 30.5 degrees stored in radians", dms(0), 30.5 * kPi / 180.0, 0, 0, u"30" + deg + u"30'", 0,
         kPi / 180.0},
        {"DMS with zero fields shown", dms(1), 0.5, 0, 0, u"0" + deg + u"30'", 0, 1.0},
        {"DMS without zero fields", dms(1, 1, 0.1, 1), 0.5, 0, 0, u"30'", 0, 1.0},
        {"59.99 minutes at whole minutes print 60", dms(1, 2, 1.0), 30.0 + 59.99 / 60.0, 0, 0,
         u"30" + deg + u"60'", 0, 1.0},
        {"feet and inches of 30 inches",
         [](RkMarkupTessParam&) { return Part(NamedFormat(u"FEET-INC")); }, 30.0 * 25.4, 0, 0, u"2'6\"", 0, 25.4},
        {"a tiny negative is no negative", decimal(0.01), -0.0000005, 0, 0, u"0.00", 0, 1.0},
        {"a negative value", decimal(0.1), -12.34, 0, 0, u"-12.3", 0, 1.0},
        {"precision 0.1 gives one decimal", decimal(0.1), 12.34, 0, 0, u"12.3", 0, 1.0},
        {"precision 0.5 gives none", decimal(0.5), 12.34, 0, 0, u"12", 0, 1.0},
        {"precision 0.25: 2.25 prints 2", decimal(0.25), 2.25, 0, 0, u"2", 0, 1.0},
        {"slash fraction of 2.5 in sixteenths", fraction(1, 0, nullptr), 2.5, 0, 0, u"2 1/2", 0, 1.0},
        {"a fraction that rounds to the denominator", fraction(1, 0, nullptr), 15.99 / 16.0 + 3.0, 0, 0, u"4", 0,
         1.0},
        {"15 and 15.99 sixteenths", fraction(1, 0, nullptr), 15.0 + 15.99 / 16.0, 0, 0, u"16", 0, 1.0},
        {"15.99 sixteenths alone", fraction(1, 0, nullptr), 15.99 / 16.0, 0, 0, u"1", 0, 1.0},
        {"a fraction without whole number", fraction(1, 0, nullptr), 0.75, 0, 0, u"3/4", 0, 1.0},
        {"the symbol follows the fraction", fraction(1, 0, u"\""), 2.5, 0, 0, u"2 1/2\"", 0, 1.0},
        {"the symbol before the fraction, once", fraction(1, 1, u"\""), 2.5, 0, 0, u"2\"1/2", 0, 1.0},
        {"value kind 3 rounds 2.5 to even", decimal(1.0, 3), 2.5, 0, 0, u"2", 0, 1.0},
        {"value kind 3 rounds 3.5 to even", decimal(1.0, 3), 3.5, 0, 0, u"4", 0, 1.0},
        {"value kind 3 takes a near half as a half", decimal(1.0, 3), 2.500001, 0, 0, u"2", 0, 1.0},
        {"other kinds round as the formatter: near half", decimal(1.0, 1), 2.500001, 0, 0, u"3", 0, 1.0},
        {"other kinds round as the formatter: exact tie", decimal(0.01, 1), 0.125, 0, 0, u"0.12", 0, 1.0},
        {"a radian value near 45 degrees snaps",
         [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
             // With unit code 4 and kind 0 the radians are turned into degrees. Seven decimals
             // would show 44.9999996 for this value, so the expected 45.0000000 proves the snap to
             // the round angle.
             format->unitCode = 4;
             return Part(format, 0, 1e-7);
         },
         (45.0 - 4e-7) * kPi / 180.0, 0, 0, u"45.0000000", 0, kPi / 180.0},
        {"no value format", [](RkMarkupTessParam&) { return Part(RkgCountedPtr<RkDimValueFormat>()); }, 10.0, 0, 0,
         u"10.00", -1, 1.0},
        {"a negative quantity kind",
         [](RkMarkupTessParam& p) {
             // The fallback uses these two settings: width 7 with one decimal pads 2.2 with four
             // spaces. 2.25 is an exact tie in binary and goes to the even digit.
             p.DefaultFieldWidth = 7;
             p.DefaultPrecision = 1;
             RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
             // A kind below 0 makes the whole format unusable, so neither its separator nor its
             // zero modes count and the result is -1.
             format->valueKind = -1;
             return Part(format);
         },
         2.25, 0, 0, u"    2.2", -1, 1.0},
        {"no value part at all", [](RkMarkupTessParam&) { return RkgCountedPtr<RkDimValue>(); }, 1.0, 0, 0,
         u"1.00", -1, 1.0},
        {"an empty fixed text",
         [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValue> part = Part(DecimalFormat(), 2);
             // For kind 2 the number is ignored and valueText is shown. An empty one is no failure
             // but has a result of its own, 1, so a caller can tell it from a formatted text.
             part->valueText = RkStringWithFont();
             return part;
         },
         1.0, 0, 0, u"", 1, 1.0},
        {"a fixed text",
         [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValue> part = Part(DecimalFormat(), 2);
             part->valueText = RkStringWithFont(RkString(u"MAX"));
             return part;
         },
         1.0, 0, 0, u"MAX", 0, 1.0},
        {"a plain fixed text with suffix",
         [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValue> part = Part(DecimalFormat(), 2);
             part->valueText = RkStringWithFont(RkString(u"MAX"));
             // The suffix is joined with one space, for fixed texts as well as for numbers.
             CombineWithSuffix(*part, u"H7");
             return part;
         },
         1.0, 0, 0, u"MAX H7", 0, 1.0},
        {"a number with suffix", [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValue> part = Part(DecimalFormat());
             CombineWithSuffix(*part, u"H7");
             return part;
         },
         12.0, 0, 0, u"12.0 H7", 0, 1.0},
        {"a tolerance number takes no suffix", [](RkMarkupTessParam&) {
             RkgCountedPtr<RkDimValue> part = Part(DecimalFormat());
             // The suffix is present here on purpose: a text of +0.5 shows that the tolerance
             // flag, not a lack of suffix, keeps it away.
             CombineWithSuffix(*part, u"H7");
             return part;
         },
         0.5, 1, 2, u"+0.5", 0, 1.0},
        {"grouping by spaces", styled([](RkDimValueFormat& f) {
             // 2 switches grouping on and code 18 makes the mark a space. The next row sets the
             // code alone and the digits stay together.
             f.digitGrouping = 2;
             f.groupSeparator = 18;
         }),
         1234567.5, 0, 0, u"1 234 567.5", 0, 1.0},
        {"grouping code without the grouping switch", styled([](RkDimValueFormat& f) { f.groupSeparator = 18; }),
         1234567.5, 0, 0, u"1234567.5", 0, 1.0},
        {"decimal comma", styled([](RkDimValueFormat& f) { f.decimalSeparator = 6; }), 12.5, 0, 0, u"12,5", 0, 1.0},
        {"trailing zeros trimmed", styled([](RkDimValueFormat& f) { f.trailingZeroMode = 1; }, 0.01), 12.5, 0, 0,
         u"12.5", 0, 1.0},
        {"zero with one decimal", styled([](RkDimValueFormat& f) {
             // Trimming alone would reduce 0.00 to 0. zeroValueDecimals takes over for a value of
             // zero, and its setting of 2 keeps one decimal.
             f.trailingZeroMode = 1;
             f.zeroValueDecimals = 2;
         }, 0.01),
         0.0, 0, 0, u"0.0", 0, 1.0},
        {"leading zero dropped", styled([](RkDimValueFormat& f) { f.leadingZeroMode = 1; }, 0.01), 0.25, 0, 0,
         u".25", 0, 1.0},
        {"scale first", styled([](RkDimValueFormat& f) { f.valueFactor = 2.0; }), 1.25, 0, 0, u"2.5", 0, 1.0},
        {"inches", styled([](RkDimValueFormat& f) { f.unitCode = 2; }), 50.8, 0, 0, u"2.0", 0, 25.4},
        {"model unit with AUTO symbol",
         [](RkMarkupTessParam& p) {
             // Unit code -1 takes the factor from here instead of from a unit of the format: 50.8
             // / 25.4 is 2.
             p.ModelUnitFactor = 25.4;
             p.ModelUnitText = RkString(u"in");
             RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
             format->unitCode = -1;
             format->trailingZeroMode = 1;
             // The symbol AUTO stands for the text of the model unit and is replaced by "in". Five
             // elements are needed, four letters and the terminator.
             format->levelSymbols[0] = new RkWChar[5]{u'A', u'U', u'T', u'O', 0};
             return Part(format);
         },
         50.8, 0, 0, u"2in", 0, 25.4},
        {"model unit factor 0 counts as 1",
         [](RkMarkupTessParam& p) {
             // Dividing by 0 would give an infinite value, so 1 is used instead and is also the
             // factor reported back.
             p.ModelUnitFactor = 0.0;
             RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
             format->unitCode = -1;
             return Part(format);
         },
         5.0, 0, 0, u"5.0", 0, 1.0},
        {"a symbol starting with a space is dropped in the last field",
         [](RkMarkupTessParam&) { return Part(NamedFormat(u"DISTMM")); }, 12.0, 0, 0, u"12", 0, 1.0},
        {"radians of a degree value", styled([](RkDimValueFormat& f) { f.unitCode = 3; }, 0.001), 180.0, 0, 0,
         u"3.142", 0, 180.0 / kPi},
        {"grads of a degree value", styled([](RkDimValueFormat& f) { f.unitCode = 5; }), 90.0, 0, 0, u"100.0", 0,
         0.9},
        {"a positive tolerance gets its sign", decimal(0.1), 0.1, 1, 2, u"+0.1", 0, 1.0},
        {"a negative tolerance", decimal(0.1), -0.2, 1, 2, u"-0.2", 0, 1.0},
        {"tolerance mode 1 trims", decimal(0.01), 0.1, 1, 1, u"+0.1", 0, 1.0},
        {"tolerance mode 0 keeps zeros over a trimming format",
         styled([](RkDimValueFormat& f) { f.trailingZeroMode = 1; }, 0.01), 0.1, 1, 0, u"+0.10", 0, 1.0},
        {"tolerance mode 2 follows the format", styled([](RkDimValueFormat& f) { f.trailingZeroMode = 1; }, 0.01),
         0.1, 1, 2, u"+0.1", 0, 1.0},
        {"a zero tolerance without leading zero", styled([](RkDimValueFormat& f) { f.leadingZeroMode = 1; }, 0.01),
         0.0, 1, 0, u"+.00", 0, 1.0},
        {"a zero tolerance in mode 0 follows a trimming format",
         styled([](RkDimValueFormat& f) { f.trailingZeroMode = 1; }, 0.01), 0.0, 1, 0, u"+0", 0, 1.0},
    };
    for (const ValueRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Some makers write to the parameters. Without this reset the model unit of one row would
        // reach the rows after it.
        param = RkMarkupTessParam();
        const RkgCountedPtr<RkDimValue> part = row.make(param);
        // The old text and the odd factor below show that both outputs are written in every row,
        // also when the result is 1 or -1.
        RkStringWithFont out(RkString(u"old"));
        double factor = -5.0;
        EXPECT_EQ(FormatDimensionValue(row.value, part, row.mode, row.tolerance, out, factor, param), row.result);
        EXPECT_EQ(Utf8(out), Utf8(RkString(row.text.c_str())));
        // Slash fractions are plain text too; it takes the stacked style to make a document.
        EXPECT_FALSE(out.IsRtf());
        EXPECT_NEAR(factor, row.factor, 1e-12);
    }
}

TEST_F(DimensionValueFormatting, StackedFractionsMakeAnRtfDocument) {
    param.SourceFontName = RkString(u"Fake Sans");
    RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
    // Style 2 writes the fraction with control words, which plain text cannot hold, so the whole
    // value becomes an RTF document.
    format->fractionStyle = 2;
    RkgCountedPtr<RkDimValue> part = Part(format, 1, 16.0);
    part->precisionGiven = 0;
    RkStringWithFont out;
    double factor = 0.0;
    ASSERT_EQ(FormatDimensionValue(-2.5, part, 0, 0, out, factor, param), 0);
    EXPECT_TRUE(out.IsRtf());
    // The font name of the string is not a font here but the marker for RTF. A later test sets the
    // same name to pass in a document of its own.
    EXPECT_EQ(Utf8(out.GetFont()), "QRV_RTF_CODE");
    // In "\fractionnumerator2 1" the 2 is the parameter of the control word and the 1 is the
    // numerator, while "\fractiondenominator 2" has no parameter and 2 is the denominator. The
    // sign stands once, before the whole number.
    EXPECT_EQ(Utf8(out),
              "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Fake Sans;}}"
              "\\viewkind4\\uc1\\pard\\f0 -2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend}");
    // The header just written must be recognised again, since joining a suffix or a leading text
    // depends on stripping it.
    EXPECT_TRUE(IsOwnRtfDocument(Wide(Utf8(out))));
    // The default font stands in when forced or when the markup names none.
    for (const bool force : {true, false}) {
        param.DefaultFontName = RkString(u"Default Font");
        param.ForceDefaultFont = force ? 1 : 0;
        // When forced, the markup does name a font, so the flag has to win over it. When not
        // forced, the name is empty and the default is the fallback.
        param.SourceFontName = force ? RkString(u"Fake Sans") : RkString();
        ASSERT_EQ(FormatDimensionValue(2.5, part, 0, 0, out, factor, param), 0);
        EXPECT_NE(Utf8(out).find("\\fcharset0 Default Font;}}"), std::string::npos) << force;
    }
}

TEST_F(DimensionValueFormatting, SuffixesJoinRtfTextsWithoutBreakingThem) {
    struct Row {
        const char* name;
        const char16_t* fixed;  // null: a stacked fraction
        const char16_t* suffix;
        std::string expected;
        // Text that must come back when the result is read as RTF. Empty skips that check.
        std::string runs;
    };
    // The font name between "\fcharset0 " and the semicolon is empty because this test sets
    // neither a source font nor a default font.
    const std::string head =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 ;}}\\viewkind4\\uc1\\pard\\f0 ";
    const std::vector<Row> rows = {
        {"another writer's document keeps its groups",
         u"{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 {\\b 12}\\par}", u"H7",
         "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0 {\\b 12}\\par H7}", ""},
        {"an own document is stripped and made again", nullptr, u"H7",
         head + "2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend H7}", ""},
        {"braces and backslashes of a suffix are escaped", nullptr, u"a}b\\c{",
         head + "2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend a\\}b\\\\c\\{}", "a}b\\c{"},
        {"characters beyond ASCII", nullptr, u"\u00B1\u20AC",
         head + "2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend \\u177?\\u8364?}", "\u00B1\u20AC"},
        {"a suffix for another writer's document is escaped too", u"{\\rtf1\\pard\\f0 X}", u"}",
         "{\\rtf1\\pard\\f0 X \\}}", "X }"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
        format->fractionStyle = 2;
        RkgCountedPtr<RkDimValue> part = Part(format, row.fixed != nullptr ? 2 : 1, 16.0);
        part->precisionGiven = 0;
        if (row.fixed != nullptr) {
            part->valueText = RkStringWithFont(RkString(row.fixed));
            // The marker makes the fixed text count as RTF. Without it the braces and control
            // words would be ordinary characters.
            part->valueText.SetFont(RkString(u"QRV_RTF_CODE"));
        }
        CombineWithSuffix(*part, row.suffix);
        RkStringWithFont out;
        double factor = 0.0;
        ASSERT_EQ(FormatDimensionValue(2.5, part, 0, 0, out, factor, param), 0);
        EXPECT_TRUE(out.IsRtf());
        EXPECT_EQ(Utf8(out), row.expected);
        if (!row.runs.empty()) {
            // The reader gives the stored characters back.
            RkString runs;
            // Ends the test on a failed parse, because the check below is worth something only for
            // runs that were really read.
            ASSERT_TRUE(ParseRtfString(out, runs));
            // Searches instead of comparing, as the runs also hold the rest of the body.
            EXPECT_NE(Utf8(runs).find(row.runs), std::string::npos) << Utf8(runs);
        }
    }
}

TEST_F(DimensionValueFormatting, LeadingTextGoesAtTheStartOfTheBody) {
    RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
    format->fractionStyle = 2;
    // With halves, 0.5 is 1/2 without a whole number, so the body starts directly with a control
    // word and the leading text must go in front of that.
    RkgCountedPtr<RkDimValue> part = Part(format, 1, 2.0);
    part->precisionGiven = 0;
    RkStringWithFont out;
    double factor = 0.0;
    ASSERT_EQ(FormatDimensionValue(0.5, part, 0, 0, out, factor, param), 0);
    // The brace is escaped on its way into a document. In the plain text further down the leading
    // text is simply put in front.
    PrependToValueText(u"2x{", out, param);
    EXPECT_TRUE(out.IsRtf());
    EXPECT_EQ(Narrow(StripRtfDocument(Wide(Utf8(out)))),
              "2x\\{\\fractionnumerator2 1\\fractiondenominator 2\\fractionend");
    RkStringWithFont plain(RkString(u"10.00"));
    PrependToValueText(u"2x", plain, param);
    EXPECT_EQ(Utf8(plain), "2x10.00");
    EXPECT_FALSE(plain.IsRtf());
}

struct ToleranceRow {
    const char* name;
    std::int32_t kind;
    double upperDeviation;
    double lowerDeviation;
    std::function<void(RkSimpleToleranceFormat&)> change;
    // Stacked kinds fill both texts. One-line and single texts arrive in the lower one and leave
    // this one empty.
    std::string upper;
    std::string lower;
    // 1 marks the limit kinds 3 and 4, whose texts are full sizes instead of deviations.
    std::int32_t result;
    // A question mark means the call left the preset character alone, as the one-line and
    // single-text kinds do. 0 means it was written, but without a bracket.
    char16_t opening;
    char16_t closing;
};

TEST_F(DimensionValueFormatting, ToleranceTextsOfEveryKind) {
    const auto none = [](RkSimpleToleranceFormat&) {};
    const auto brackets = [](RkSimpleToleranceFormat& f) {
        f.openingCharacter = 3;
        f.closingCharacter = 4;
    };
    const auto plusMinus = [](RkSimpleToleranceFormat& f) {
        f.zeroSumMode = 1;
        f.openingCharacter = 3;
        f.closingCharacter = 4;
    };
    // Codes 14, 1 and 15 give the square brackets and the slash of the one-line kinds.
    const auto joins = [](RkSimpleToleranceFormat& f) {
        f.firstPartOpening = 14;
        f.partSeparator = 1;
        f.secondPartClosing = 15;
    };
    // Mode 1 signs a zero deviation, plus above and minus below, and mode 2 takes the sign away.
    // Mode 3 empties the text here, although ApplyZeroDeviationSign by itself leaves it unchanged
    // in that mode.
    const auto zero = [](std::int32_t mode) { return [mode](RkSimpleToleranceFormat& f) { f.option16 = mode; }; };
    // Limits are the nominal 10.0 plus each deviation: 10 + 0.1 gives 10.1 and 10 - 0.2 gives 9.8,
    // both without a plus sign. Equal and opposite deviations merge into one plus-minus text just
    // when zeroSumMode is 1; without it they stay two signed texts.
    const std::vector<ToleranceRow> rows = {
        {"deviations stacked", 2, 0.1, -0.2, none, "+0.1", "-0.2", 0, 0, 0},
        {"deviations stacked with brackets", 2, 0.1, -0.2, brackets, "+0.1", "-0.2", 0, u'(', u')'},
        {"deviations on one line", 1, 0.1, -0.2, joins, "", "[+0.1/-0.2]", 0, u'?', u'?'},
        {"a symmetric tolerance", 1, 0.1, -0.1, [](RkSimpleToleranceFormat& f) { f.zeroSumMode = 1; }, "",
         "\u00B10.1", 0, u'?', u'?'},
        {"a symmetric tolerance in its brackets", 2, 0.1, -0.1, plusMinus, "", "(\u00B10.1)", 0, 0, 0},
        {"a symmetric pair without the flag", 2, 0.1, -0.1, none, "+0.1", "-0.1", 0, 0, 0},
        {"zero upper omitted", 2, 0.0, -0.2, zero(3), "", "-0.2", 0, 0, 0},
        {"zero upper signed", 2, 0.0, -0.2, zero(1), "+0.0", "-0.2", 0, 0, 0},
        {"zero upper unsigned", 2, 0.0, -0.2, zero(2), "0.0", "-0.2", 0, 0, 0},
        {"zero lower signed", 2, 0.2, 0.0, zero(1), "+0.2", "-0.0", 0, 0, 0},
        {"zero lower unsigned", 2, 0.2, 0.0, zero(2), "+0.2", "0.0", 0, 0, 0},
        {"limits on one line", 3, 0.1, -0.2, joins, "", "[10.1/9.8]", 1, u'?', u'?'},
        {"limits stacked", 4, 0.1, -0.2, brackets, "10.1", "9.8", 1, u'(', u')'},
        {"a single text", 5, 0.0, 0.0, none, "", "H7", 0, u'?', u'?'},
        {"texts on one line", 6, 0.0, 0.0, joins, "", "[H7/g6]", 0, u'?', u'?'},
        {"texts stacked", 7, 0.0, 0.0, brackets, "H7", "g6", 0, u'(', u')'},
    };
    for (const ToleranceRow& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkDimValue> part = Part(DecimalFormat());
        // The part takes ownership two lines on, yet the tolerance must be changed through this
        // pointer first, since the part holds it as the base type.
        RkSimpleToleranceFormat* format = SimpleTolerance(row.kind);
        row.change(*format);
        part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(format);
        part->firstValueParameter = row.upperDeviation;
        part->secondValueParameter = row.lowerDeviation;
        // Both strings are set in every row, so the rows for deviations and limits also show that
        // those kinds do not print them.
        part->firstValueString = RkString(u"H7");
        part->secondValueString = RkString(u"g6");
        RkStringWithFont upper(RkString(u"old"));
        RkStringWithFont lower(RkString(u"old"));
        // Preset to a character that no row uses as a bracket, which tells "not written" from
        // "written as 0".
        std::uint16_t opening = u'?';
        std::uint16_t closing = u'?';
        double upperDeviation = 9.0;
        double lowerDeviation = 9.0;
        double ratio = 0.0;
        EXPECT_EQ(FormatDimensionTolerance(param, 10.0, part, upper, lower, opening, closing, upperDeviation,
                                           lowerDeviation, ratio),
                  row.result);
        EXPECT_EQ(Utf8(upper), row.upper);
        EXPECT_EQ(Utf8(lower), row.lower);
        EXPECT_EQ(opening, row.opening);
        EXPECT_EQ(closing, row.closing);
        // Lengths in millimetres come back exactly as stored, so a strict comparison holds. Angles
        // are converted, as a later test shows.
        EXPECT_EQ(upperDeviation, row.upperDeviation);
        EXPECT_EQ(lowerDeviation, row.lowerDeviation);
        EXPECT_EQ(ratio, 0.5);
    }
}

TEST_F(DimensionValueFormatting, ToleranceFormatsThatGiveNoText) {
    struct Row {
        const char* name;
        std::function<void(RkDimValue&)> change;
        // 1.0 is reported when no usable tolerance format is found. The last row still gets 0.5:
        // its tolerance format is fine and its ratio is read before the lack of a value format
        // ends the call.
        double ratio;
    };
    const std::vector<Row> rows = {
        {"no tolerance format", [](RkDimValue&) {}, 1.0},
        {"a kind below 0", [](RkDimValue& p) { p.toleranceFormat = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(-1)); },
         1.0},
        {"an abstract format",
         [](RkDimValue& p) { p.toleranceFormat = RkgCountedPtr<RkToleranceFormat>(new RkToleranceFormat()); }, 1.0},
        {"no value format",
         [](RkDimValue& p) {
             p.toleranceFormat = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(2));
             p.valueFormat = RkgCountedPtr<RkDimValueFormat>();
         },
         0.5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkDimValue> part = Part(DecimalFormat());
        // The part does have a deviation, so the expected 0.0 shows that a failed call clears the
        // outputs and does not pass the stored numbers on.
        part->firstValueParameter = 0.1;
        row.change(*part);
        RkStringWithFont upper(RkString(u"old"));
        RkStringWithFont lower(RkString(u"old"));
        std::uint16_t opening = u'?';
        std::uint16_t closing = u'?';
        double upperDeviation = 9.0;
        double lowerDeviation = 9.0;
        double ratio = 0.0;
        EXPECT_EQ(FormatDimensionTolerance(param, 10.0, part, upper, lower, opening, closing, upperDeviation,
                                           lowerDeviation, ratio),
                  -1);
        EXPECT_EQ(Utf8(upper), "");
        EXPECT_EQ(Utf8(lower), "");
        // The bracket characters are the exception among the outputs: a failed call leaves them as
        // the caller set them, so a caller should preset them.
        EXPECT_EQ(opening, u'?');
        EXPECT_EQ(upperDeviation, 0.0);
        EXPECT_EQ(ratio, row.ratio);
    }
}

TEST_F(DimensionValueFormatting, CombinedFormatsPreferTheirSecondComponent) {
    RkgCountedPtr<RkDimValue> part = Part(DecimalFormat());
    RkgCountedPtr<RkCombinateToleranceFormat> combined(new RkCombinateToleranceFormat());
    // Kind 5 puts its single text into the lower output. As long as the second component is empty,
    // this one is used.
    combined->firstComponent = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(5));
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(combined.GetPointer());
    part->firstValueString = RkString(u"H7");
    part->secondValueString = RkString(u"g6");
    part->firstValueParameter = 0.1;
    part->secondValueParameter = -0.2;
    // Captures by reference, so the second run sees the component added in between.
    const auto run = [&](std::string& upperText, std::string& lowerText) {
        RkStringWithFont upper, lower;
        std::uint16_t opening = 0, closing = 0;
        double u = 0.0, l = 0.0, ratio = 0.0;
        const std::int32_t result =
            FormatDimensionTolerance(param, 10.0, part, upper, lower, opening, closing, u, l, ratio);
        upperText = Utf8(upper);
        lowerText = Utf8(lower);
        return result;
    };
    std::string upper, lower;
    EXPECT_EQ(run(upper, lower), 0);
    EXPECT_EQ(lower, "H7");
    // The part shares this object, so setting the component here changes the tolerance format of
    // the part as well. The first component stays in place and has to lose.
    combined->secondComponent = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(2));
    EXPECT_EQ(run(upper, lower), 0);
    EXPECT_EQ(upper, "+0.1");
    EXPECT_EQ(lower, "-0.2");
}

TEST_F(DimensionValueFormatting, AngleDeviationsComeBackInRadians) {
    RkgCountedPtr<RkDimValueFormat> format = NamedFormat(u"ANGLEDEC");
    // Kind 0 stores the value in radians, but its deviations are given in degrees: 1.5 prints as
    // +1.5 degrees and comes back as about 0.02618 radians, the unit of the stored value.
    RkgCountedPtr<RkDimValue> part = Part(format, 0, 0.1);
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(SimpleTolerance(2));
    part->firstValueParameter = 1.5;
    part->secondValueParameter = -0.5;
    RkStringWithFont upper, lower;
    std::uint16_t opening = 0, closing = 0;
    double u = 0.0, l = 0.0, ratio = 0.0;
    ASSERT_EQ(FormatDimensionTolerance(param, 0.0, part, upper, lower, opening, closing, u, l, ratio), 0);
    EXPECT_DOUBLE_EQ(u, 1.5 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(l, -0.5 * kPi / 180.0);
    EXPECT_EQ(Utf8(upper), "+1.5\u00B0");
    EXPECT_EQ(Utf8(lower), "-0.5\u00B0");
}

TEST_F(DimensionValueFormatting, StackedFractionTolerancesStayDocuments) {
    RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
    format->fractionStyle = 2;
    RkgCountedPtr<RkDimValue> part = Part(format, 1, 4.0);
    part->precisionGiven = 0;
    RkSimpleToleranceFormat* tolerance = SimpleTolerance(1);
    // Code 16 is a minus sign as separator. The expected body therefore has two in a row, the
    // separator and the sign of the lower deviation.
    tolerance->partSeparator = 16;
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance);
    part->firstValueParameter = 0.25;
    // In quarters 0.25 is 1/4, and -0.5 is 2/4, which reduces to 1/2. Each text is a document of
    // its own at first; the two bodies must end up under one header.
    part->secondValueParameter = -0.5;
    RkStringWithFont upper, lower;
    std::uint16_t opening = 0, closing = 0;
    double u = 0.0, l = 0.0, ratio = 0.0;
    ASSERT_EQ(FormatDimensionTolerance(param, 0.0, part, upper, lower, opening, closing, u, l, ratio), 0);
    EXPECT_EQ(Utf8(upper), "");
    ASSERT_TRUE(lower.IsRtf());
    EXPECT_EQ(Narrow(StripRtfDocument(Wide(Utf8(lower)))),
              "+\\fractionnumerator2 1\\fractiondenominator 4\\fractionend-"
              "-\\fractionnumerator2 1\\fractiondenominator 2\\fractionend");
    // The symmetric form puts its sign at the start of the body.
    tolerance->zeroSumMode = 1;
    part->firstValueParameter = 0.5;
    ASSERT_EQ(FormatDimensionTolerance(param, 0.0, part, upper, lower, opening, closing, u, l, ratio), 0);
    EXPECT_EQ(Narrow(StripRtfDocument(Wide(Utf8(lower)))),
              "\\u177?\\fractionnumerator2 1\\fractiondenominator 2\\fractionend");
}

TEST_F(DimensionValueFormatting, HostileFormatsGiveBoundedTextsAndNoFault) {
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    // Covers both zeros, the smallest positive double, numbers far beyond any integer type, and
    // the values that are not finite.
    const double values[] = {0.0, -0.0, 12.5, -12.5, 1e300, -1e300, 5e-324, nan, inf, -inf};
    struct Variant {
        const char* name;
        std::function<void(RkDimValueFormat&, RkDimValue&)> change;
    };
    const std::vector<Variant> variants = {
        {"no fields", [](RkDimValueFormat& f, RkDimValue&) { f.levelCount = 0; }},
        {"more fields than exist", [](RkDimValueFormat& f, RkDimValue&) { f.levelCount = 1000; }},
        {"a last field of 0", [](RkDimValueFormat&, RkDimValue& p) { p.valueCount = 0; }},
        {"a last field beyond the fields", [](RkDimValueFormat& f, RkDimValue& p) {
             // Three fields are valid and the last field asked for is 9, so the index has to be
             // held within the fields.
             f.levelCount = 3;
             f.levelFactors[1] = 12.0;
             f.levelFactors[2] = 36.0;
             p.valueCount = 9;
         }},
        {"factors 0, negative and NaN", [nan](RkDimValueFormat& f, RkDimValue&) {
             // These factors split the value into fields, so 0 would divide by zero, while a
             // negative or NaN factor makes comparisons and remainders meaningless.
             f.levelCount = 3;
             f.levelFactors[0] = 0.0;
             f.levelFactors[1] = -12.0;
             f.levelFactors[2] = nan;
         }},
        {"a scale of NaN", [nan](RkDimValueFormat& f, RkDimValue&) { f.valueFactor = nan; }},
        {"a precision of NaN", [nan](RkDimValueFormat&, RkDimValue& p) { p.precision = nan; }},
        {"a negative precision", [](RkDimValueFormat&, RkDimValue& p) { p.precision = -0.1; }},
        {"a denominator of 0", [](RkDimValueFormat&, RkDimValue& p) {
             // precisionGiven of 0 makes the precision a denominator, here 0. The same switch is
             // needed in the other denominator rows, or the number would be read as a decimal
             // step.
             p.precisionGiven = 0;
             p.precision = 0.0;
         }},
        {"a huge denominator", [](RkDimValueFormat&, RkDimValue& p) {
             p.precisionGiven = 0;
             p.precision = 1e300;
         }},
        {"a negative denominator", [](RkDimValueFormat& f, RkDimValue& p) {
             // The stacked style sends this denominator through the making of an RTF document as
             // well.
             f.fractionStyle = 2;
             p.precisionGiven = 0;
             p.precision = -16.0;
         }},
        {"a NaN denominator", [nan](RkDimValueFormat&, RkDimValue& p) {
             p.precisionGiven = 0;
             p.precision = nan;
         }},
        {"unknown codes", [](RkDimValueFormat& f, RkDimValue&) {
             // None of these codes is in its table; as an unsigned code, -5 is 4294967291.
             // Grouping has to be switched on, or the unknown group separator would not be looked
             // at.
             f.unitCode = 99;
             f.decimalSeparator = -5;
             f.digitGrouping = 2;
             f.groupSeparator = 1000;
         }},
        {"a model unit of NaN", [](RkDimValueFormat& f, RkDimValue&) { f.unitCode = -1; }},
    };
    for (const Variant& variant : variants) {
        for (const double value : values) {
            for (const std::uint8_t tolerance : {std::uint8_t{0}, std::uint8_t{1}}) {
                // std::to_string prints six decimals, so 5e-324 shows as 0.000000 and looks like
                // 0.0 in a failure message.
                SCOPED_TRACE(std::string(variant.name) + " of " + std::to_string(value));
                param = RkMarkupTessParam();
                // Set for every variant but of effect once unitCode is -1, which is all that the
                // last variant changes.
                param.ModelUnitFactor = nan;
                RkgCountedPtr<RkDimValueFormat> format = DecimalFormat();
                RkgCountedPtr<RkDimValue> part = Part(format);
                // Runs after the part is built, since variants change either object. The part
                // points to the same format, so changes to the format reach it.
                variant.change(*format, *part);
                RkStringWithFont out;
                double factor = 0.0;
                const std::int32_t result = FormatDimensionValue(value, part, 0, tolerance, out, factor, param);
                // Both results are accepted because the point is that the call returns with a text
                // of limited length, not which text it picks for such input.
                EXPECT_TRUE(result == 0 || result == -1) << result;
                // A number prints at most its 309 integer digits, ten decimals and marks.
                EXPECT_LT(out.GetLength(), 700);
            }
        }
    }
}

}  // namespace

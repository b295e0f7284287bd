// Number styling of dimension value and tolerance texts: separator codes,
// decimals of a precision step, fraction reduction, halves to even, number
// styles, zero-deviation signs, joins and the body of an RTF document.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "markup/representation/dimensions/DimensionValueText.h"

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }
std::u16string Wide(const std::string& text) { return std::u16string(text.begin(), text.end()); }

TEST(DimensionValueText, SeparatorCodes) {
    const char16_t table[] = u"\0/:()\",<>X*.;+[]-_ ";
    static_assert(sizeof table / sizeof table[0] == 20, "19 codes and the terminator");
    for (std::uint32_t code = 0; code < 19; ++code) {
        EXPECT_EQ(SeparatorCharacter(code), table[code]) << "code " << code;
    }
    for (const std::uint32_t code : {19u, 100u, 0xFFFFFFFFu}) {
        EXPECT_EQ(SeparatorCharacter(code), 0) << "code " << code;
    }
}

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
    const std::vector<Row> rows = {
        {8, 16, 1, 2}, {12, 16, 3, 4}, {3, 16, 3, 16}, {7.6, 16.2, 1, 2}, {1, 16, 1, 16},
        {36, 48, 3, 4}, {0, 16, 0, 16}, {-8, 16, -8, 16}, {97, 97, 1, 1},
    };
    for (const Row& row : rows) {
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
    const std::vector<Row> rows = {
        {2.5, true, "2"},  {3.5, true, "4"},     {0.5, true, "0"},        {-2.5, true, "-2"},
        {2.500004, true, "2"}, {2.6, false, "kept"}, {2.0, false, "kept"}, {1e300, false, "kept"},
    };
    for (const Row& row : rows) {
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
    const std::vector<Row> rows = {
        {u'+', 1, "-0", "+0"}, {u'+', 1, "0", "+0"}, {u'-', 1, "+0.0", "-0.0"}, {u'+', 2, "+0", "0"},
        {u'+', 2, "-0", "0"},  {u'+', 2, "0", "0"},  {u'+', 3, "+0", "+0"},     {u'-', 1, "", "-"},
    };
    for (const Row& row : rows) {
        std::u16string text = Wide(row.in);
        ApplyZeroDeviationSign(row.sign, row.mode, text);
        EXPECT_EQ(Narrow(text), row.out) << "mode " << row.mode << " on \"" << row.in << "\"";
    }

    EXPECT_EQ(Narrow(JoinWithSeparators(3, u"+0.1", 1, u"-0.2", 4)), "(+0.1/-0.2)");
    EXPECT_EQ(Narrow(JoinWithSeparators(3, u"", 1, u"-0.2", 4)), "(-0.2)") << "middle only between two texts";
    EXPECT_EQ(Narrow(JoinWithSeparators(0, u"H7", 18, u"g6", 99)), "H7 g6");
}

TEST(DimensionValueText, RtfBody) {
    const std::u16string document =
        u"{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial;}}"
        u"\\viewkind4\\uc1\\pard\\f0 2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend}";
    EXPECT_EQ(Narrow(StripRtfDocument(document)), "2 \\fractionnumerator2 1\\fractiondenominator 2\\fractionend");
    EXPECT_EQ(Narrow(StripRtfDocument(u"plain")), "");
    EXPECT_EQ(Narrow(StripRtfDocument(u"\\pard\\f0 open")), "open");
}

}  // namespace

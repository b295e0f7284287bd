// Value and tolerance formats: both catalogues field by field, named
// lookups, the displayed tolerance format and the copies.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "markup/dimension/RkDimensionFormats.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

// The catalogues as their tables read: "|"-separated columns, lists
// separated by ",".
const char* const kValueFormatRows = R"(
| "NUM.ADMS" | 2 | 4 | 2 | 2 | 1/3600, 1/60, 1.0 | dq, ap, deg | 1, 1, 1 | 0.2, 0.2, 0.2 | 1 | 11 | 2 | 1 | 3 |
| "NUM.DIMM" | 1 | 1 | 1 | 2 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 11 | 2 | 1 | 1 |
| "NUM,DIMM" | 1 | 1 | 1 | 2 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 6 | 2 | 1 | 1 |
| "NUM.DINC" | 1 | 2 | 1 | 1 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 2 | 11 | 2 | 2 | 1 |
| "NUM.DIMP" | 1 | 2 | 1 | 2 | 1.0, 12.0, 0 | dq, ap, sp | 1, 1, 0 | 0.2, 0.2, 0 | 1 | 11 | 2 | 2 | 2 |
| "ANS.DIMM" | 1 | 1 | 1 | 2 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 2 | 11 | 2 | 2 | 1 |
| "DISTMM" | 1 | 1 | 2 | 2 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 11 | 2 | 1 | 1 |
| "DISTINC" | 1 | 2 | 1 | 2 | 1.0, 0, 0 | dq, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 11 | 2 | 1 | 1 |
| "FEET-INC" | 1 | 2 | 1 | 1 | 1.0, 12.0, 0 | dq, ap, sp | 1, 1, 0 | 0, 0, 0 | 1 | 11 | 1 | 1 | 2 |
| "NUM,ADMS" | 2 | 4 | 1 | 2 | 1/3600, 1/60, 1.0 | dq, ap, deg | 1, 1, 1 | 0.2, 0.2, 0.2 | 1 | 6 | 2 | 1 | 3 |
| "INC.ADMS" | 2 | 4 | 1 | 1 | 1/3600, 1/60, 1.0 | dq, ap, deg | 1, 1, 1 | 0.2, 0.2, 0.2 | 2 | 11 | 2 | 2 | 3 |
| "NUM.ARAD" | 2 | 3 | 2 | 2 | 1.0, 0, 0 | sp, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 11 | 2 | 1 | 1 |
| "ANGLEDEC" | 2 | 4 | 2 | 2 | 1.0, 0, 0 | deg, sp, sp | 1, 0, 0 | 0, 0, 0 | 1 | 11 | 2 | 1 | 1 |
| "ANGLEDMS" | 2 | 4 | 2 | 2 | 1/3600, 1/60, 1.0 | dq, ap, deg | 1, 1, 1 | 0, 0, 0 | 1 | 11 | 2 | 1 | 3 |
)";

// Columns in the order the tolerance test reads them: name, kind, opening and closing character,
// tolerance factor, the three two-part characters, value mode, options 8 to 10, four tolerance
// values, zero-sum mode, option 16 and size ratio. That makes 11 cells between bars. Lists inside
// a cell use commas, so a bar may not appear within a cell.
const char* const kToleranceFormatRows = R"(
| "TOL_NUM2" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 1 | 2 | 0.7 |
| "ANS_NUM2" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 1 | 2 | 1.0 |
| "DIN_NUM2" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 1 | 3 | 0.7 |
| "SGL_NUM2" | 2 | 3, 4 | 2.0 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 1 | 2 | 0.7 |
| "INC_NUM2" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 1 | 1 | 1.0 |
| "TOL_RES2" | 4 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 9, 3 | 0, 0.6, 0, 0 | 1 | 2 | 1.0 |
| "TOL_ALP1" | 5 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 0, 9, 3 | 0, 0, 0.6, 0 | 0 | 0 | 1.0 |
| "TOL_ALP2" | 6 | 0, 0 | 1.0 | 0, 1, 0 | 0 | 0, 9, 3 | 0.6, 0, 0.6, 0 | 0 | 0 | 1.0 |
| "TOL_ALP3" | 7 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.6, 0.6, 0 | 0 | 0 | 0.7 |
| "TOL_0.7" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 9, 3 | 0, 0.25, 0.5, 0 | 1 | 3 | 0.715 |
| "TOL_1.0" | 2 | 0, 0 | 1.0 | 0, 0, 0 | 2 | 1, 9, 3 | 0, 0.5, 0.5, 0 | 1 | 2 | 1.0 |
| "ISONUM" | 2 | 3, 4 | 2.5 | 0, 0, 0 | 0 | 1, 9, 3 | 0, 0.5, -0.5, 0 | 2 | 2 | 1.0 |
| "ISOALPH1" | 5 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 0, 9, 3 | 0, 0.5, 0.5, 0 | 0 | 0 | 1.0 |
| "ISOALPH2" | 7 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 1, 9, 3 | 0, 0.25, 0.5, 0 | 0 | 0 | 0.715 |
| "CPL_FLA1" | 5 | 0, 0 | 25.4 | 0, 0, 0 | 0 | 0, 9, 3 | 0, 0, 0.285714, 0 | 0 | 0 | 1.0 |
| "CPL_FLA3" | 7 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.5, 0.285714, 0 | 0 | 0 | 1.0 |
| "CPL_50A1" | 5 | 0, 0 | 25.4 | 0, 0, 0 | 0 | 0, 9, 3 | 0, 0, 0.214286, 0.25 | 0 | 0 | 0.5 |
| "CPL_50A3" | 7 | 0, 0 | 1.0 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.25, 0.214286, 0 | 0 | 0 | 0.5 |
| "CPL_75A1" | 5 | 0, 0 | 25.4 | 0, 0, 0 | 0 | 0, 9, 3 | 0, 0, 0.25, 0.125 | 0 | 0 | 0.75 |
| "CPL_75A3" | 7 | 0, 0 | 25.4 | 0, 0, 0 | 0 | 1, 8, 2 | 0, 0.375, 0.25, 0 | 0 | 0 | 0.75 |
)";

// Strips spaces and quote marks from both ends and leaves inner characters alone, so the cell
// holding "NUM,DIMM" in quotes becomes the bare name with its comma. Text made of nothing but
// those characters has no first kept position and gives an empty string; without that check substr
// would be asked to start at npos and throw.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \"");
    const auto last = s.find_last_not_of(" \"");
    return first == std::string::npos ? std::string() : s.substr(first, last - first + 1);
}

// Cuts at the separator and trims the pieces. Because getline stops at the end of the stream,
// empty text gives no pieces and a trailing separator adds no empty one, while two separators in a
// row do give an empty piece. Names with a comma stay whole since rows are cut at bars first.
std::vector<std::string> Split(const std::string& s, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(s);
    std::string part;
    while (std::getline(stream, part, separator)) {
        parts.push_back(Trim(part));
    }
    return parts;
}

// The rows of a table, each as its columns.
std::vector<std::vector<std::string>> Rows(const char* table) {
    std::vector<std::vector<std::string>> rows;
    std::stringstream stream(table);
    std::string line;
    while (std::getline(stream, line)) {
        // The raw string opens with a line break, so its first line is empty; this check drops it
        // along with anything that does not start with a bar.
        if (line.size() < 2 || line[0] != '|') {
            continue;
        }
        // The bar at the front has to go before splitting, otherwise an empty column would come
        // first and shift the indices used by the tests. The length of size - 2 leaves out the
        // closing bar as well.
        std::vector<std::string> columns = Split(line.substr(1, line.size() - 2), '|');
        rows.push_back(columns);
    }
    return rows;
}

// The two fractions are spelled out because stod stops at the slash and would quietly return 1 for
// both. Dividing here in double gives values that can be compared exactly with the catalogue's.
// Other text goes to stod, which throws when it finds no number.
double Number(const std::string& text) {
    if (text == "1/3600") {
        return 1.0 / 3600.0;
    }
    if (text == "1/60") {
        return 1.0 / 60.0;
    }
    return std::stod(text);
}

// Gives one number for each comma-separated item, in order. The tests index the result at fixed
// positions without looking at its size, so a table cell must hold the full three, four or two
// items, with zeros written out for unused levels.
std::vector<double> Numbers(const std::string& list) {
    std::vector<double> values;
    for (const std::string& item : Split(list, ',')) {
        values.push_back(Number(item));
    }
    return values;
}

std::int32_t Integer(const std::string& text) { return static_cast<std::int32_t>(std::stol(text)); }

// Turns a table code into the expected UTF-16 text. Codes are needed because Trim would strip a
// literal quote mark or space from the cell. A code other than dq, ap or deg falls through to a
// space, so "sp" needs no branch of its own, and a mistyped code would also read as a space.
std::u16string Symbol(const std::string& code) {
    if (code == "dq") {
        return u"\"";
    }
    if (code == "ap") {
        return u"'";
    }
    if (code == "deg") {
        return u"\u00B0";
    }
    return u" ";
}

// Constructing a string from a null pointer is undefined, so null is mapped to a marker text that
// matches none of the expected symbols. A missing symbol then shows up as a readable mismatch
// instead of a crash.
std::u16string Wide(const RkWChar* text) { return text != nullptr ? std::u16string(text) : u"<null>"; }

RkString Name(const std::string& text) { return RkString(text.c_str()); }

// Everything a catalogue entry sets differs from this.
void Scramble(RkDimValueFormat& format) {
    // No cell of the value table and none of the fixed expectations is 9 or "x", so a field that
    // the lookup leaves untouched fails its comparison. The array is local to this function, while
    // NamedLookupsAndTheirDifferences reads "x" back afterwards; the format must therefore hold
    // its own copy of the symbols.
    const RkWChar x[] = u"x";
    format.SetValues(RkString(u"old"), 9, 9, 9.0, 9, 9, 9, 9, 9.0, 9.0, 9.0, 9.0, 9.0, 9.0, x, x, x, 9.0, 9.0, 9.0, 9.0,
                     9.0, 9.0, 9.0, 9, 9, 9, 9, 9.0, 9, 9.0, 9, 9.0);
}

}  // namespace

TEST(DimensionFormats, ValueCatalogueSetsEveryField) {
    const auto rows = Rows(kValueFormatRows);
    ASSERT_EQ(rows.size(), 14u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        // Checked with ASSERT because the comparisons below index up to row[13]; a short row must
        // stop the test before it is read out of bounds.
        ASSERT_EQ(row.size(), 14u);
        RkDimValueFormat format;
        // Starting from scrambled fields proves that the lookup writes them, rather than that the
        // constructor's defaults happen to agree.
        Scramble(format);
        ASSERT_EQ(SetNamedDimValueFormat(format, Name(row[0])), 0u);
        EXPECT_EQ(Utf8(format.name), row[0]);
        EXPECT_EQ(format.valueKind, Integer(row[1]));
        EXPECT_EQ(format.unitCode, Integer(row[2]));
        EXPECT_EQ(format.zeroLevelMode, Integer(row[3]));
        EXPECT_EQ(format.leadingZeroMode, Integer(row[4]));
        const auto factors = Numbers(row[5]);
        const auto symbols = Split(row[6], ',');
        const auto valuesA = Numbers(row[7]);
        const auto valuesB = Numbers(row[8]);
        // The four per-level lists run in step: for "NUM.ADMS" level 0 pairs the factor 1/3600
        // with the quote mark, level 1 pairs 1/60 with the apostrophe and level 2 pairs 1.0 with
        // the degree sign. Levels beyond levelCount are compared too, so unused ones must hold a
        // factor of 0 and a space, not null.
        for (std::uint32_t level = 0; level < 3; ++level) {
            SCOPED_TRACE(level);
            EXPECT_EQ(format.levelFactors[level], factors[level]);
            EXPECT_EQ(Wide(format.levelSymbols[level]), Symbol(symbols[level]));
            EXPECT_EQ(format.levelValuesA[level], valuesA[level]);
            EXPECT_EQ(format.levelValuesB[level], valuesB[level]);
            EXPECT_EQ(format.furtherFactors[level], 0.0);
        }
        EXPECT_EQ(format.trailingZeroMode, Integer(row[9]));
        EXPECT_EQ(format.decimalSeparator, Integer(row[10]));
        EXPECT_EQ(format.fractionStyle, Integer(row[11]));
        EXPECT_EQ(format.zeroValueDecimals, Integer(row[12]));
        EXPECT_EQ(format.levelCount, Integer(row[13]));
        // The same in every entry.
        EXPECT_EQ(format.valueFactor, 1.0);
        EXPECT_EQ(format.digitGrouping, 1);
        EXPECT_EQ(format.groupSeparator, 0);
        EXPECT_EQ(format.furtherValue, 0.0);
        EXPECT_EQ(format.option28, 2);
        EXPECT_EQ(format.option29, 0.5);
        EXPECT_EQ(format.option31, 1.0);
        EXPECT_EQ(format.option33, 0.5);
    }
}

TEST(DimensionFormats, ToleranceCatalogueSetsEveryField) {
    const auto rows = Rows(kToleranceFormatRows);
    ASSERT_EQ(rows.size(), 20u);
    for (const auto& row : rows) {
        SCOPED_TRACE(row[0]);
        ASSERT_EQ(row.size(), 11u);
        RkSimpleToleranceFormat format;
        // Same idea as Scramble, with one catch: 9 is also the expected option9 in rows such as
        // "TOL_RES2". The rows that expect 8, for instance "TOL_NUM2", are the ones that show this
        // field being written.
        format.SetValues(RkString(u"old"), 9, 9, 9, 9.0, 9, 9, 9, 9, 9, 9, 9, 9.0, 9.0, 9.0, 9.0, 9, 9, 9.0);
        ASSERT_EQ(SetNamedToleranceFormat(format, Name(row[0])), 0u);
        EXPECT_EQ(Utf8(format.name), row[0]);
        EXPECT_EQ(format.kind, Integer(row[1]));
        // The lists are parsed as doubles and compared with character codes; small whole numbers
        // such as 3 and 4 convert exactly, so equality is reliable.
        const auto enclosing = Numbers(row[2]);
        EXPECT_EQ(format.openingCharacter, enclosing[0]);
        EXPECT_EQ(format.closingCharacter, enclosing[1]);
        EXPECT_EQ(format.toleranceFactor, Number(row[3]));
        const auto twoPart = Numbers(row[4]);
        EXPECT_EQ(format.firstPartOpening, twoPart[0]);
        EXPECT_EQ(format.partSeparator, twoPart[1]);
        EXPECT_EQ(format.secondPartClosing, twoPart[2]);
        EXPECT_EQ(format.valueMode, Integer(row[5]));
        const auto options = Numbers(row[6]);
        EXPECT_EQ(format.option8, options[0]);
        EXPECT_EQ(format.option9, options[1]);
        EXPECT_EQ(format.option10, options[2]);
        const auto values = Numbers(row[7]);
        // Equality is exact here. The catalogue has to hold 0.285714 with just these digits; a
        // value computed as 2.0 / 7.0 would differ and fail.
        for (std::uint32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(format.toleranceValues[i], values[i]) << i;
        }
        EXPECT_EQ(format.zeroSumMode, Integer(row[8]));
        EXPECT_EQ(format.option16, Integer(row[9]));
        EXPECT_EQ(format.sizeRatio, Number(row[10]));
    }
}

TEST(DimensionFormats, NamedLookupsAndTheirDifferences) {
    // Returns the filled format by value so that a single field can be checked in one expression.
    // It uses EXPECT because the ASSERT macros return without a value and so cannot stand in a
    // function that returns something.
    const auto named = [](const char16_t* name) {
        RkDimValueFormat format;
        EXPECT_EQ(SetNamedDimValueFormat(format, RkString(name)), 0u);
        return format;
    };
    // These two names differ in one punctuation mark, and so does the result: 6 for the comma and
    // 11 for the point. The lookup must not treat the marks as equal.
    EXPECT_EQ(named(u"NUM,DIMM").decimalSeparator, 6);
    EXPECT_EQ(named(u"NUM.DIMM").decimalSeparator, 11);

    // Not catalogue names: 1 and nothing changes.
    for (const RkString& name : {RkString(u"num.dimm"), RkString(), RkString(u""), RkString(u"NUM.DIMM ")}) {
        // The lookup matches the whole name with its case, so lower case and a trailing space are
        // misses. The scrambled values must survive, which means the name is checked before any
        // field is written.
        RkDimValueFormat format;
        Scramble(format);
        EXPECT_EQ(SetNamedDimValueFormat(format, name), 1u);
        EXPECT_EQ(Utf8(format.name), "old");
        EXPECT_EQ(format.levelCount, 9);
        EXPECT_EQ(Wide(format.levelSymbols[0]), u"x");
        RkSimpleToleranceFormat tolerance;
        // No catalogue row has the kind -4, so finding it afterwards shows that the failed lookup
        // wrote nothing.
        tolerance.kind = -4;
        EXPECT_EQ(SetNamedToleranceFormat(tolerance, name), 1u);
        EXPECT_EQ(tolerance.kind, -4);
    }

    // Pins down near twins among the angle entries. "ANGLEDMS" and "NUM.ADMS" share factors and
    // symbols but have 0 and 0.2 as their second level values; "INC.ADMS" departs from "NUM.ADMS"
    // in four mode fields while keeping the separator 11.
    const RkDimValueFormat dms = named(u"ANGLEDMS");
    const RkDimValueFormat adms = named(u"NUM.ADMS");
    const RkDimValueFormat inc = named(u"INC.ADMS");
    for (std::uint32_t level = 0; level < 3; ++level) {
        EXPECT_EQ(dms.levelValuesB[level], 0.0);
        EXPECT_EQ(adms.levelValuesB[level], 0.2);
        EXPECT_EQ(dms.levelFactors[level], adms.levelFactors[level]);
        EXPECT_EQ(Wide(dms.levelSymbols[level]), Wide(adms.levelSymbols[level]));
    }
    EXPECT_EQ(dms.zeroLevelMode, adms.zeroLevelMode);
    EXPECT_EQ(dms.trailingZeroMode, adms.trailingZeroMode);
    EXPECT_NE(inc.zeroLevelMode, adms.zeroLevelMode);
    EXPECT_NE(inc.leadingZeroMode, adms.leadingZeroMode);
    EXPECT_NE(inc.trailingZeroMode, adms.trailingZeroMode);
    EXPECT_NE(inc.zeroValueDecimals, adms.zeroValueDecimals);
    EXPECT_EQ(inc.decimalSeparator, adms.decimalSeparator);

    // The inline fraction style belongs to one entry only.
    for (const auto& row : Rows(kValueFormatRows)) {
        // Both sides are booleans, so the line demands style 1 for "FEET-INC" and a different
        // style for the other 13 rows. The temporary string lives until the end of the full
        // expression, which keeps the text pointer valid during the call.
        EXPECT_EQ(named(Name(row[0]).GetText()).fractionStyle == 1, row[0] == "FEET-INC") << row[0];
    }
    RkSimpleToleranceFormat iso;
    ASSERT_EQ(SetNamedToleranceFormat(iso, RkString(u"ISONUM")), 0u);
    EXPECT_EQ(iso.openingCharacter, 3);
    EXPECT_EQ(iso.closingCharacter, 4);
}

// Checks the choice of the one simple format to display. A shown second component wins over the
// first, a hidden or absent one falls back to the first, and the result is null when neither is
// usable.
TEST(DimensionFormats, DisplayedToleranceFormat) {
    using palvex::detail::DisplayedToleranceFormat;
    const RkgCountedPtr<RkSimpleToleranceFormat> shown(new RkSimpleToleranceFormat());
    const RkgCountedPtr<RkSimpleToleranceFormat> hidden(new RkSimpleToleranceFormat());
    // Kind -1 marks a simple format as hidden; the untouched default kind of the other one counts
    // as shown.
    hidden->kind = -1;
    const RkgCountedPtr<RkCombinateToleranceFormat> inner(new RkCombinateToleranceFormat());
    // The nested combination contains a format that could be shown, so a search that went down
    // more than one level would find it. The row "components combined" expects null and so rules
    // that out.
    inner->firstComponent = shown;
    const auto combined = [](RkToleranceFormat* first, RkToleranceFormat* second) {
        RkgCountedPtr<RkCombinateToleranceFormat> format(new RkCombinateToleranceFormat());
        format->firstComponent = first;
        format->secondComponent = second;
        return format;
    };
    const RkgCountedPtr<RkSimpleToleranceFormat> second(new RkSimpleToleranceFormat());
    second->kind = 5;
    struct Row {
        const char* name;
        RkgCountedPtr<RkToleranceFormat> format;
        const RkSimpleToleranceFormat* expected;
    };
    const Row rows[] = {
        {"none", nullptr, nullptr},
        {"simple", shown, shown.GetPointer()},
        {"simple hidden", hidden, nullptr},
        {"second shown", combined(shown.GetPointer(), second.GetPointer()), second.GetPointer()},
        {"second hidden", combined(shown.GetPointer(), hidden.GetPointer()), shown.GetPointer()},
        {"second absent", combined(shown.GetPointer(), nullptr), shown.GetPointer()},
        {"both hidden", combined(hidden.GetPointer(), hidden.GetPointer()), nullptr},
        {"components combined", combined(inner.GetPointer(), inner.GetPointer()), nullptr},
        {"no components", combined(nullptr, nullptr), nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compares addresses, not contents: the function has to return the very object held by the
        // markup rather than an equal one.
        EXPECT_EQ(DisplayedToleranceFormat(row.format.GetPointer()), row.expected);
    }
}

TEST(DimensionFormats, CopiesShareTheNameAndOwnTheirSymbols) {
    RkDimValueFormat format;
    ASSERT_EQ(SetNamedDimValueFormat(format, RkString(u"NUM.DIMP")), 0u);
    // The third symbol left null by hand: it stays null.
    format.SetValues(format.name, 1, 2, 1.0, 1, 2, 1, 0, 1.0, 12.0, 0.0, 0.0, 0.0, 0.0, u"\"", u"'", nullptr, 1.0, 1.0,
                     0.0, 0.2, 0.2, 0.0, 0.0, 1, 11, 2, 2, 0.5, 2, 1.0, 2, 0.5);
    const RkDimValueFormat copy(format);
    // Compares the text pointers, so the name is shared and not duplicated. The count of 2 stands
    // for the format and its copy; passing format.name back into SetValues above must leave no
    // extra reference behind.
    EXPECT_EQ(copy.name.GetText(), format.name.GetText());
    EXPECT_EQ(format.name.GetReferenceCount(), 2u);
    // Symbols are copied deeply: the pointers differ while the text is equal, so the two formats
    // can be destroyed or changed independently.
    for (std::uint32_t level = 0; level < 2; ++level) {
        ASSERT_NE(copy.levelSymbols[level], nullptr);
        EXPECT_NE(copy.levelSymbols[level], format.levelSymbols[level]);
        EXPECT_EQ(Wide(copy.levelSymbols[level]), Wide(format.levelSymbols[level]));
    }
    EXPECT_EQ(copy.levelSymbols[2], nullptr);
    EXPECT_EQ(copy.levelFactors[1], 12.0);
    EXPECT_EQ(copy.levelCount, 2);
    EXPECT_EQ(copy.option33, 0.5);
    // A copy of a format without symbols has none.
    const RkDimValueFormat empty;
    const RkDimValueFormat emptyCopy(empty);
    for (const RkWChar* symbol : emptyCopy.levelSymbols) {
        EXPECT_EQ(symbol, nullptr);
    }

    // Kinds of the formats.
    EXPECT_EQ(format.GetType(), 1000040u);
    // The base tolerance format has type 1000637. Both derived formats answer to it as well as to
    // their own number, but not to each other's, which is what lets code tell simple and combined
    // formats apart.
    const RkSimpleToleranceFormat simple;
    const RkCombinateToleranceFormat combined;
    EXPECT_EQ(RkToleranceFormat().GetType(), 1000637u);
    EXPECT_EQ(simple.GetType(), 1000638u);
    EXPECT_TRUE(simple.IsOfType(1000637));
    EXPECT_FALSE(simple.IsOfType(1000639));
    EXPECT_EQ(combined.GetType(), 1000639u);
    EXPECT_TRUE(combined.IsOfType(1000637));
    EXPECT_FALSE(combined.IsOfType(1000638));
    EXPECT_EQ(simple.GetPRCType(), 0u);
}

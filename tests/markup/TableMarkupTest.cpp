// The table markup and the RTF code its maker writes.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <vector>

#include "markup/kinds/RkMarkupTable.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Utf8;

// One table cell as the tests write it: a null-terminated UTF-16 literal and the cell's flag word.
struct CellSpec {
    const char16_t* text;
    std::uint16_t flags;
};

// Cells are appended in list order, so the index of a spec is the column it falls in. An empty
// list gives a row without cells, and the cell fields not set here keep their constructed values.
RkTableRow Row(std::initializer_list<CellSpec> cells) {
    RkTableRow row;
    for (const CellSpec& spec : cells) {
        RkTableCell cell;
        cell.text = RkString(spec.text);
        cell.flags = spec.flags;
        row.cells.Append(cell);
    }
    return row;
}

// The values are right-hand cell boundaries measured from the start of the row, not widths. Each
// is multiplied by 50 for the RTF: 40 and 80 come out as \cellx2000 and \cellx4000.
RkgArray<float> Columns(std::initializer_list<float> values) {
    RkgArray<float> columns;
    for (const float value : values) {
        columns.Append(value);
    }
    return columns;
}

RkgArray<RkString> Texts(std::initializer_list<RkString> texts) {
    RkgArray<RkString> array;
    for (const RkString& text : texts) {
        array.Append(text);
    }
    return array;
}

// The status is checked with EXPECT, so a failing call still returns its text and the caller's
// comparison shows what was written.
std::string Definition(const RkTableRow& row, const RkgArray<float>& columns) {
    RkString rtf;
    EXPECT_EQ(row.WriteRtfDefinition(columns, rtf), 0u);
    return Utf8(rtf);
}

// The second argument of WriteRtf is true for cell 0 alone. It holds back the \cell separator,
// which is written before a cell and not after it, so the last text is followed directly by \row.
std::string Cells(const RkTableRow& row) {
    RkString rtf;
    for (std::uint32_t i = 0; i < row.cells.size; ++i) {
        EXPECT_EQ(row.cells.data[i].WriteRtf(rtf, i == 0), 0u);
    }
    EXPECT_EQ(row.WriteRtfEnd(rtf), 0u);
    return Utf8(rtf);
}

}  // namespace

TEST(RkTableMaker, WorkedExample) {
    RkTableMaker maker;
    maker.columnValues = Columns({40.0f, 80.0f});
    maker.rows.Append(Row({{u"T1", 0}, {u"T2", 0}}));
    maker.rows.Append(Row({{u"T3", 0}, {u"T4", 0}}));
    EXPECT_EQ(maker.ComputeRtfCode(), 0u);
    // Both rows use the same columnValues and repeat the full definition. The closing brace comes
    // once per call, after the last row.
    EXPECT_EQ(Utf8(maker.code),
              "\\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT1\\cell\\plainT2\\row"
              "\\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT3\\cell\\plainT4\\row}");
    EXPECT_EQ(Utf8(maker.code.GetFont()), "QRV_RTF_CODE");
    EXPECT_TRUE(maker.code.IsRtf());

    // Calling it again appends the rows again.
    EXPECT_EQ(maker.ComputeRtfCode(), 0u);
    const std::string once =
        "\\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT1\\cell\\plainT2\\row"
        "\\trowd\\tscfirstrow\\cellx2000\\tsclastrow\\cellx4000\\plainT3\\cell\\plainT4\\row}";
    EXPECT_EQ(Utf8(maker.code), once + once);
}

TEST(RkTableMaker, RowDefinitionsAndCells) {
    struct Case {
        const char* name;
        RkTableRow row;
        RkgArray<float> columns;
        std::string definition;
        std::string cells;
    };
    // The top left cell of a merged block carries both bits, one for each direction.
    const std::uint16_t groupDown = RkTableCell::kMergeRight | RkTableCell::kMergeDown;
    // A row defines no more cells than the smaller of its cell and column counts, while all texts
    // are written: three cells over two columns give two \cellx and three texts. A group merged to
    // the right yields one definition at the boundary of its last column, so T1 and T2 over 40 and
    // 80 give only \cellx4000. Continuation cells add their text without a separator. Truncation
    // works on the product: 12.345 * 50 = 617.25 gives 617, and -0.03 * 50 = -1.5 gives -1.
    Case cases[] = {
        {"merged first row", Row({{u"T1", groupDown}, {u"T2", RkTableCell::kMergedFromLeft}}), Columns({40.0f, 80.0f}),
         "\\trowd\\tscfirstrow\\tsclastrow\\clvmgf\\cellx4000", "\\plainT1T2\\row"},
        {"one cell", Row({{u"A", 0}}), Columns({10.0f}), "\\trowd\\tscfirstrow\\cellx500", "\\plainA\\row"},
        {"more cells than columns", Row({{u"A", 0}, {u"B", 0}, {u"C", 0}}), Columns({10.0f, 20.0f}),
         "\\trowd\\tscfirstrow\\cellx500\\tsclastrow\\cellx1000", "\\plainA\\cell\\plainB\\cell\\plainC\\row"},
        {"vertical continuation", Row({{u"A", 0}, {u"B", RkTableCell::kMergedFromAbove}, {u"C", 0}}),
         Columns({1.0f, 2.0f, 3.0f}), "\\trowd\\tscfirstrow\\cellx50\\clvmrg\\cellx100\\tsclastrow\\cellx150",
         "\\plainAB\\cell\\plainC\\row"},
        {"group in the middle",
         Row({{u"A", 0}, {u"B", RkTableCell::kMergeRight | RkTableCell::kMergedFromAbove},
              {u"C", RkTableCell::kMergedFromLeft}, {u"D", 0}}),
         Columns({1.0f, 2.0f, 3.0f, 4.0f}), "\\trowd\\tscfirstrow\\cellx50\\clvmrg\\cellx150\\tsclastrow\\cellx200",
         // B continues the range above: no separator before it.
         "\\plainABC\\cell\\plainD\\row"},
        {"horizontal group",
         Row({{u"A", 0}, {u"B", RkTableCell::kMergeRight}, {u"C", RkTableCell::kMergedFromLeft}, {u"D", 0}}),
         Columns({1.0f, 2.0f, 3.0f, 4.0f}), "\\trowd\\tscfirstrow\\cellx50\\cellx150\\tsclastrow\\cellx200",
         "\\plainA\\cell\\plainBC\\cell\\plainD\\row"},
        {"vertical start", Row({{u"A", RkTableCell::kMergeDown}, {u"", 0}}), Columns({1.0f, 2.0f}),
         "\\trowd\\tscfirstrow\\clvmgf\\cellx50\\tsclastrow\\cellx100", "\\plainA\\cell\\plain\\row"},
        {"no columns", Row({{u"A", 0}}), Columns({}), "\\trowd", "\\plainA\\row"},
        {"no cells", Row({}), Columns({1.0f}), "\\trowd", "\\row"},
        {"boundaries truncate toward zero", Row({{u"", 0}, {u"", 0}, {u"", 0}}), Columns({12.345f, 0.01f, -0.03f}),
         "\\trowd\\tscfirstrow\\cellx617\\cellx0\\tsclastrow\\cellx-1", "\\plain\\cell\\plain\\cell\\plain\\row"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Definition(c.row, c.columns), c.definition);
        EXPECT_EQ(Cells(c.row), c.cells);
        RkString whole;
        // The one-call form must equal the definition followed by the cells, with nothing between
        // them.
        EXPECT_EQ(c.row.WriteRtf(c.columns, whole), 0u);
        EXPECT_EQ(Utf8(whole), c.definition + c.cells);
    }
}

// Mended: a boundary beyond the i32 range is clamped to it, NaN gives 0.
TEST(RkTableMaker, BoundariesOutsideTheIntegerRangeAreClamped) {
    // Inside this test the name hides the helper function Row, which is why the helper is called
    // as ::Row further down.
    struct Row {
        float value;
        std::int32_t boundary;
    };
    // 42949672 * 50 = 2147483600 still fits, but a float product would round it to 2147483648 and
    // be clamped, so this row needs the wider calculation. -0.019 * 50 = -0.95 truncates to 0. The
    // lowest value is spelled as a subtraction because 2147483648 does not fit a 32-bit int.
    const Row rows[] = {{1e12f, 2147483647},
                        {-1e12f, -2147483647 - 1},
                        {std::numeric_limits<float>::infinity(), 2147483647},
                        {-std::numeric_limits<float>::infinity(), -2147483647 - 1},
                        {std::numeric_limits<float>::quiet_NaN(), 0},
                        {42949672.0f, 2147483600},
                        {-0.019f, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.value);
        EXPECT_EQ(palvex::detail::RtfCellBoundary(row.value), row.boundary);
    }
    const RkTableRow row = ::Row({{u"A", 0}});
    // The clamped value must also reach the row definition, not just the helper function.
    EXPECT_EQ(Definition(row, Columns({1e12f})), "\\trowd\\tscfirstrow\\cellx2147483647");
}

// Mended: font names are written whole and their braces and backslashes
// escaped, so that the table stays readable RTF.
TEST(RkTableMaker, FontAndColourTables) {
    RkTableMaker maker;
    // Empty lists write nothing at all, not even an empty group, so the code stays empty.
    maker.AddRtfFontTable(Texts({}));
    maker.AddRtfColorTable(Texts({}));
    EXPECT_TRUE(maker.code.IsEmpty());

    // Font numbers are the list index plus one, so the first name becomes \f1.
    EXPECT_EQ(maker.AddRtfFontTable(Texts({RkString(u"DejaVu Sans"), RkString(u"A{B}")})), 0u);
    EXPECT_EQ(Utf8(maker.code), "{\\fonttbl{\\f1 DejaVu Sans;}{\\f2 A\\{B\\};}}");

    RkTableMaker escaped;
    // An empty name still gets its entry, here \f2, because dropping it would shift the numbers of
    // the fonts after it. Letters outside ASCII stay as they are in the code string.
    escaped.AddRtfFontTable(Texts({RkString(u"C:\\fonts"), RkString(), RkString(u"Ünïcødé")}));
    EXPECT_EQ(Utf8(escaped.code), "{\\fonttbl{\\f1 C:\\\\fonts;}{\\f2 ;}{\\f3 Ünïcødé;}}");

    const std::u16string longName(300, u'n');
    RkTableMaker whole;
    whole.AddRtfFontTable(Texts({RkString(longName.c_str())}));
    EXPECT_EQ(Utf8(whole.code), "{\\fonttbl{\\f1 " + std::string(300, 'n') + ";}}");

    RkTableMaker colours;
    // Colour entries are taken as ready RTF and are not escaped, unlike font names: the braces of
    // {raw} arrive unchanged.
    EXPECT_EQ(colours.AddRtfColorTable(Texts({RkString(u"\\red255\\green0\\blue0"), RkString(u"{raw}")})), 0u);
    EXPECT_EQ(Utf8(colours.code), "{\\colortbl{\\red255\\green0\\blue0;}{{raw};}}");

    // The rows follow whatever the code already holds.
    colours.columnValues = Columns({2.0f});
    colours.rows.Append(Row({{u"x", 0}}));
    // ComputeRtfCode appends to the code, so the font and colour tables have to be added before it
    // is called.
    colours.ComputeRtfCode();
    EXPECT_EQ(Utf8(colours.code),
              "{\\colortbl{\\red255\\green0\\blue0;}{{raw};}}\\trowd\\tscfirstrow\\cellx100\\plainx\\row}");
}

TEST(RkMarkupTable, CopiesShareTheirTextAndTheModelCopiesValues) {
    RkMarkupTable table;
    table.text = RkStringWithFont(RkString(u"\\trowd}"));
    table.text.SetFont(RkString(u"QRV_RTF_CODE"));
    const RkgCountedPtr<RkMarkup> clone(table.Clone());
    ASSERT_TRUE(clone);
    const auto& copy = static_cast<const RkMarkupTable&>(*clone);
    EXPECT_EQ(copy.text.GetText(), table.text.GetText());
    EXPECT_EQ(copy.text.GetFont().GetText(), table.text.GetFont().GetText());
    EXPECT_TRUE(copy.text.IsRtf());
    EXPECT_EQ(table.GetType(), 1000660u);
    EXPECT_TRUE(table.IsOfType(1000601));
    EXPECT_EQ(table.TextProperties(), nullptr);
    std::uint32_t type = 0;
    // Starts at a value other than the expected 0, so the check proves that GetMarkupType writes
    // it.
    std::uint32_t subType = 9;
    table.GetMarkupType(type, subType);
    EXPECT_EQ(type, 14u);
    EXPECT_EQ(subType, 0u);

    RkTableCell cell;
    cell.value = 7;
    cell.text = RkString(u"t");
    cell.flags = 0x900;
    const RkgCountedPtr<RkTableCell> cellCopy(cell.Clone());
    ASSERT_TRUE(cellCopy);
    EXPECT_EQ(cellCopy->value, 7u);
    EXPECT_EQ(cellCopy->text.GetText(), cell.text.GetText());
    EXPECT_EQ(cellCopy->flags, 0x900u);
    EXPECT_EQ(cell.GetType(), 1000661u);
    RkTableCell& self = cell;
    // Assigning a cell to itself must keep its text. An assignment that let go of its own string
    // before taking the source's would lose it.
    cell = self;
    EXPECT_EQ(Utf8(cell.text), "t");

    RkTableRow row = Row({{u"a", 0}, {u"b", 0x200}});
    // Sets the capacity apart from the size of 2, so the check below shows that a clone takes over
    // the capacity as well as the elements.
    row.cells.Reserve(8);
    const RkgCountedPtr<RkTableRow> rowCopy(row.Clone());
    ASSERT_TRUE(rowCopy);
    EXPECT_EQ(rowCopy->cells.size, 2u);
    EXPECT_EQ(rowCopy->cells.capacity, row.cells.capacity);
    EXPECT_EQ(Utf8(rowCopy->cells.data[1].text), "b");
    EXPECT_EQ(rowCopy->cells.data[1].flags, 0x200u);
    EXPECT_EQ(row.GetType(), 1000662u);
    EXPECT_TRUE(row.IsOfType(1000040));
}

// Feature control frame rows: cell widths against the row height, the
// symbol cell, datum cells, row copies and the frame lines with their
// attach boxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RkBaseRichText.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::test::GdtTest;
using palvex::test::Utf8;

// Glyphs of chosen widths at T = 2.5: 'w' 3.0, 'W' 6.0, 'n' 1.0.
void WideGlyphs(palvex::test::FakeFontManager& fonts) {
    // An advance is the width per unit of text height: 1.2 times 2.5 gives 3.0, and five "n" at
    // 0.4 give 5.0, exactly the row height.
    fonts.advances[U'w'] = 1.2f;
    fonts.advances[U'W'] = 2.4f;
    fonts.advances[U'n'] = 0.4f;
}

// Each row has the tested text in cell 0 and a narrow one in cell 1, so the start of cell 1 is the
// width given to cell 0. For "W" the measured 6.0 exceeds 5, so the cell is 6.0 + 0.5 = 6.5 wide.
TEST_F(GdtTest, CellsAreNeverNarrowerThanTheRowHeight) {
    WideGlyphs(*fonts);
    // T = 2.5 fixes H = 5: narrow texts take H, wider ones their width and 0.2 T.
    const struct {
        const char16_t* text;
        float measured;
        float cell;
    } cases[] = {
        {u"w", 3.0f, 5.0f},
        {u"W", 6.0f, 6.5f},
        // As wide as the row: not narrower, so the margin is added.
        {u"nnnnn", 5.0f, 5.5f},
        {u"WW", 12.0f, 12.5f},
    };
    for (const auto& c : cases) {
        // Characteristic 0 has no symbol column, so the first cell starts at 0 and no offset has
        // to be taken off the positions.
        RkKToleranceLine row(0);
        row.AddTextCell(RkString(c.text), false, false);
        row.AddTextCell(RkString(u"n"), false, false);
        // The text height goes in as 2.5, while descent and row height start at 0 and are filled
        // in by Layout: 1.25 and 5.
        float t = 2.5f;
        float d = 0.0f;
        float h = 0.0f;
        row.Layout(param, t, d, h, false);
        // An empty cell has no rich text, so the pointer is tested before its width is read.
        ASSERT_TRUE(row.cellRichTexts[0]) << Utf8(RkString(c.text));
        const float measured = row.cellRichTexts[0]->Width();
        EXPECT_FLOAT_EQ(measured, c.measured) << Utf8(RkString(c.text));
        // The rule from what was measured, and the figure it must give.
        const double rule = 5.0 > measured ? 5.0 : measured + 0.2 * 2.5;
        EXPECT_FLOAT_EQ(row.GetCellPosition(1), static_cast<float>(rule)) << Utf8(RkString(c.text));
        EXPECT_FLOAT_EQ(row.GetCellPosition(1), c.cell) << Utf8(RkString(c.text));
        // The second cell holds "n", 1.0 wide, and is widened to the row height, which adds the 5.
        EXPECT_FLOAT_EQ(row.width, c.cell + 5.0f);
        EXPECT_FLOAT_EQ(h, 5.0f);
        EXPECT_FLOAT_EQ(d, 1.25f);
    }
}

// An empty cell stays in the list and takes an index, but no rich text is made for it and the
// minimum width does not apply. Cells 1 and 2 therefore both start at 5, and the row is 10 wide
// instead of 15.
TEST_F(GdtTest, EmptyCellHasAPositionAndNoWidth) {
    RkKToleranceLine row(0);
    row.AddTextCell(RkString(u"A"), false, false);
    row.AddTextCell(RkString(u""), false, false);
    row.AddTextCell(RkString(u"B"), false, false);
    float t = 2.5f;
    float d = 0.0f;
    float h = 0.0f;
    row.Layout(param, t, d, h, false);
    EXPECT_FALSE(row.cellRichTexts[1]);
    EXPECT_FLOAT_EQ(row.GetCellPosition(1), 5.0f);
    EXPECT_FLOAT_EQ(row.GetCellPosition(2), 5.0f);
    EXPECT_FLOAT_EQ(row.width, 10.0f);
    // Both separators are drawn, at the same place.
    RkMarkupTessData buffer;
    RkKGraphicState state;
    // The box list may be null; the lines are then drawn without recording any attach boxes.
    row.DrawFrame(buffer, state, false, false, h, nullptr, 0);
    std::vector<double> verticals;
    for (const auto& s : Lines(buffer)) {
        if (s.x0 == s.x1) {
            verticals.push_back(s.x0);
        }
    }
    // The first 0 is the left edge and the second the start of cell 0, which coincide because
    // there is no symbol column. The two 5s are the starts of cells 1 and 2, and 10 is the right
    // edge.
    EXPECT_EQ(verticals, (std::vector<double>{0.0, 0.0, 5.0, 5.0, 10.0}));
}

// Characteristics 1 to 14 each get a symbol, while 0 and 15 leave the character a space and create
// no symbol text. Both the width and the number of attach boxes follow from this choice.
TEST_F(GdtTest, SymbolCellByCharacteristic) {
    const struct {
        std::uint32_t characteristic;
        std::uint32_t symbolCode;  // 99: none
    } cases[] = {
        {0, 99}, {1, 10}, {2, 11}, {3, 3},  {4, 5},  {5, 12}, {6, 13}, {7, 0},
        {8, 7},  {9, 6},  {10, 32}, {11, 4}, {12, 8}, {13, 14}, {14, 9}, {15, 99},
    };
    for (const auto& c : cases) {
        RkKToleranceLine row(c.characteristic);
        row.AddTextCell(RkString(u"A"), false, false);
        float t = 2.5f;
        float d = 0.0f;
        float h = 0.0f;
        row.Layout(param, t, d, h, false);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        RkKQuadRows boxes;
        // The list gets its row before DrawFrame is told to put the boxes into row 0.
        boxes.SetRowCount(1);
        row.DrawFrame(buffer, state, false, false, h, &boxes, 0);
        if (c.symbolCode == 99) {
            EXPECT_EQ(row.symbolChar, u' ') << c.characteristic;
            EXPECT_FALSE(row.symbolText) << c.characteristic;
            // Only the cell "A" counts towards the width. Characteristic 15 also gives 5, although
            // it still records a box for the symbol.
            EXPECT_FLOAT_EQ(row.width, 5.0f) << c.characteristic;
        } else {
            EXPECT_EQ(row.symbolChar, GetSymbolFontCharacter(c.symbolCode)) << c.characteristic;
            ASSERT_TRUE(row.symbolText) << c.characteristic;
            // The symbol column and the cell "A" are both narrower than the row height, so each
            // takes 5.
            EXPECT_FLOAT_EQ(row.width, 10.0f) << c.characteristic;
        }
        // A symbol box unless the characteristic is 0 (15 keeps its empty box).
        EXPECT_EQ(boxes.QuadCount(0), c.characteristic == 0 ? 1u : 2u) << c.characteristic;
    }
}

// With no cells the symbol column is the whole row, 5 wide. The symbol measures 1.25, so it starts
// at (5 - 1.25) / 2 = 1.875.
TEST_F(GdtTest, RowWithoutCellsCentresItsSymbol) {
    RkKToleranceLine row(10);
    float t = 2.5f;
    float d = 0.0f;
    float h = 0.0f;
    row.Layout(param, t, d, h, false);
    ASSERT_TRUE(row.symbolText);
    EXPECT_FLOAT_EQ(row.width, 5.0f);
    RkMarkupTessData buffer;
    RkKGraphicState state;
    // The fourth argument asks for the symbol; with false, as further down, a row without cells
    // has nothing left to draw.
    row.DrawTexts(buffer, param, state, true, 0.0f, d, false);
    const auto texts = PlacedTexts(buffer);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_DOUBLE_EQ(texts[0].x, (5.0 - row.symbolText->Width()) / 2.0);
    EXPECT_DOUBLE_EQ(texts[0].x, 1.875);
    // Not asked to draw its symbol: nothing.
    RkMarkupTessData none;
    row.DrawTexts(none, param, state, false, 0.0f, d, false);
    EXPECT_TRUE(PlacedTexts(none).empty());
}

TEST_F(GdtTest, OnlyTheFirstDatumCellIsRecorded) {
    RkKToleranceLine row(10);
    row.AddTextCell(RkString(u"0.1"), false, false);
    // A cell added without the datum flag leaves the index at its "none" value.
    EXPECT_EQ(row.firstDatumCell, kNoToleranceIndex);
    row.AddTextCell(RkString(u"A"), true, false);
    row.AddTextCell(RkString(u"B"), true, false);
    // B is a datum as well, but the index was already set by A and is not moved to 2.
    EXPECT_EQ(row.firstDatumCell, 1u);

    // Past 255 cells the index still names its cell (a byte would wrap it
    // to 44, and at 255 collide with "none").
    RkKToleranceLine wide(10);
    for (int i = 0; i < 300; ++i) {
        wide.AddTextCell(RkString(u"x"), false, false);
    }
    wide.AddTextCell(RkString(u"A"), true, false);
    EXPECT_EQ(wide.firstDatumCell, 300u);
    RkKToleranceLine edge(10);
    for (int i = 0; i < 255; ++i) {
        edge.AddTextCell(RkString(u"x"), false, false);
    }
    edge.AddTextCell(RkString(u"A"), true, false);
    // If index 255 were taken for "none", this second datum would overwrite it with 256.
    edge.AddTextCell(RkString(u"B"), true, false);
    EXPECT_EQ(edge.firstDatumCell, 255u);
    RkString text;
    float position = 0.0f;
    // GetTextCell takes a signed index, hence the cast; reading the cell back proves that the
    // stored index really leads to A.
    ASSERT_TRUE(edge.GetTextCell(static_cast<std::int32_t>(edge.firstDatumCell), text, position));
    EXPECT_EQ(Utf8(text), "A");
}

// An index past the end is an ordinary answer, false or 0, while a negative one throws. A position
// of 0 is therefore no proof that the cell exists, since the first cell of a row without a symbol
// starts there too.
TEST_F(GdtTest, CellQueriesAndTheirBounds) {
    RkKToleranceLine row(0);
    row.AddTextCell(RkString(u"A"), false, false);
    RkString text;
    float position = -1.0f;
    EXPECT_TRUE(row.GetTextCell(0, text, position));
    EXPECT_EQ(Utf8(text), "A");
    EXPECT_FALSE(row.GetTextCell(1, text, position));
    EXPECT_EQ(row.GetCellPosition(5), 0.0f);
    EXPECT_THROW(row.GetTextCell(-1, text, position), RkStrongAssertFailed);
    EXPECT_THROW(row.GetCellPosition(-1), RkStrongAssertFailed);
}

TEST_F(GdtTest, RowCopyIsLaidOutAgainAndAssignmentReplaces) {
    RkKToleranceLine row(10);
    row.AddTextCell(RkString(u"0.05"), false, false);
    row.AddTextCell(RkString(u"A"), true, false);
    float t = 2.5f;
    float d = 0.0f;
    float h = 0.0f;
    row.Layout(param, t, d, h, false);
    ASSERT_TRUE(row.symbolText);

    // The copy takes over texts, positions and width but none of the rich texts, so it can report
    // its size at once and needs a new Layout before its texts can be drawn.
    RkKToleranceLine copy(row);
    EXPECT_EQ(copy.characteristic, 10u);
    EXPECT_EQ(CellTexts(copy), CellTexts(row));
    EXPECT_EQ(copy.firstDatumCell, 1u);
    EXPECT_FLOAT_EQ(copy.width, row.width);
    EXPECT_FLOAT_EQ(copy.GetCellPosition(1), row.GetCellPosition(1));
    EXPECT_FALSE(copy.symbolText);
    EXPECT_EQ(copy.cellRichTexts.size, 0u);

    // Assignment replaces the cells (not appends) and keeps the target's rich texts.
    RkKToleranceLine target(3);
    target.AddTextCell(RkString(u"x"), false, false);
    target.AddTextCell(RkString(u"y"), false, false);
    target.AddTextCell(RkString(u"z"), false, false);
    float t2 = 2.5f;
    float d2 = 0.0f;
    float h2 = 0.0f;
    // The target is laid out first so that it owns a symbol text and three cell rich texts, whose
    // fate the assignment can then show.
    target.Layout(param, t2, d2, h2, false);
    const RkBaseRichText* kept = target.symbolText.GetPointer();
    target = row;
    EXPECT_EQ(CellTexts(target), (std::vector<std::string>{"0.05", "A"}));
    EXPECT_EQ(target.cellRtfFlags.size, 2u);
    EXPECT_EQ(target.characteristic, 10u);
    EXPECT_EQ(target.symbolChar, row.symbolChar);
    // The symbol character is already that of characteristic 10, but the symbol text is still the
    // object made for characteristic 3.
    EXPECT_EQ(target.symbolText.GetPointer(), kept);
    // Two cells now stand beside three rich texts, so the two lists need not be equally long
    // between an assignment and the next Layout.
    EXPECT_EQ(target.cellRichTexts.size, 3u);
}

// The row is 15 wide: symbol column, A and B at 5 each. With the flag for above or below set, the
// top or bottom line starts at 5 instead of 0 and leaves the symbol column open on that side. The
// verticals and the boxes are the same in all four cases.
TEST_F(GdtTest, FrameLinesAndAttachBoxes) {
    RkKToleranceLine row(10);
    row.AddTextCell(RkString(u"A"), false, false);
    row.AddTextCell(RkString(u"B"), true, false);
    float t = 2.5f;
    float d = 0.0f;
    float h = 0.0f;
    row.Layout(param, t, d, h, false);
    ASSERT_FLOAT_EQ(row.width, 15.0f);
    const struct {
        bool above, below;
        double topStart, bottomStart;
    } cases[] = {
        {false, false, 0.0, 0.0},
        {true, false, 5.0, 0.0},
        {false, true, 0.0, 5.0},
        {true, true, 5.0, 5.0},
    };
    for (const auto& c : cases) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        // The shift by (1, 2) shows that lines and boxes come out in transformed coordinates: the
        // row spans x from 1 to 16 and y from 2 to 7.
        state.Translate(1.0, 2.0, 0.0);
        RkKQuadRows boxes;
        boxes.SetRowCount(2);
        row.DrawFrame(buffer, state, c.above, c.below, h, &boxes, 1);
        const auto lines = Lines(buffer);
        ASSERT_EQ(lines.size(), 6u);
        // The order is part of the check: top line, bottom line, left edge, the start of each
        // cell, right edge.
        const double expected[6][4] = {
            {1.0 + c.topStart, 7.0, 16.0, 7.0}, {1.0 + c.bottomStart, 2.0, 16.0, 2.0}, {1.0, 2.0, 1.0, 7.0},
            {6.0, 2.0, 6.0, 7.0},                {11.0, 2.0, 11.0, 7.0},               {16.0, 2.0, 16.0, 7.0},
        };
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_DOUBLE_EQ(lines[i].x0, expected[i][0]) << i;
            EXPECT_DOUBLE_EQ(lines[i].y0, expected[i][1]) << i;
            EXPECT_DOUBLE_EQ(lines[i].x1, expected[i][2]) << i;
            EXPECT_DOUBLE_EQ(lines[i].y1, expected[i][3]) << i;
        }
        // Three boxes in row 1 of the list: the symbol column, then the cells.
        EXPECT_EQ(boxes.QuadCount(0), 0u);
        ASSERT_EQ(boxes.QuadCount(1), 3u);
        const double edges[4] = {1.0, 6.0, 11.0, 16.0};
        // Corners run top left, bottom left, bottom right, top right. Box b spans edges[b] to
        // edges[b + 1], so neighbouring boxes share an edge without a gap.
        for (std::uint32_t b = 0; b < 3; ++b) {
            Point3 p;
            ASSERT_TRUE(boxes.GetCorner(1, b, 0, p));
            EXPECT_DOUBLE_EQ(p.x, edges[b]);
            EXPECT_DOUBLE_EQ(p.y, 7.0);
            ASSERT_TRUE(boxes.GetCorner(1, b, 1, p));
            EXPECT_DOUBLE_EQ(p.x, edges[b]);
            EXPECT_DOUBLE_EQ(p.y, 2.0);
            ASSERT_TRUE(boxes.GetCorner(1, b, 2, p));
            EXPECT_DOUBLE_EQ(p.x, edges[b + 1]);
            EXPECT_DOUBLE_EQ(p.y, 2.0);
            ASSERT_TRUE(boxes.GetCorner(1, b, 3, p));
            EXPECT_DOUBLE_EQ(p.x, edges[b + 1]);
            EXPECT_DOUBLE_EQ(p.y, 7.0);
        }
    }
}

// The option holds when bit 0x10 is set and bit 0x20 is not: 0x30 has both and fails. Bit 0x08 has
// no influence, as 0x18 shows.
TEST_F(GdtTest, BaselineAnchoredOption) {
    const struct {
        std::uint8_t options;
        bool anchored;
    } cases[] = {{0x00, false}, {0x10, true}, {0x30, false}, {0x20, false}, {0x18, true}};
    for (const auto& c : cases) {
        param.Options = c.options;
        // Without the cast the 8-bit value would be printed as a character instead of a number.
        EXPECT_EQ(IsBaselineAnchored(param), c.anchored) << int(c.options);
    }
}

}  // namespace

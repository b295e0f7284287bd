// Drawing a feature control frame: frame lines and cell texts, groups that
// share a symbol, the upright rule, the modes without a placement or on the
// baseline, around-texts and their boxes, leaders and the extent written
// back into the markup.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "GdtSupport.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/SymbolFontName.h"
#include "markup/richtext/RkBaseRichText.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::GdtTest;

// The fixture's frames have a symbol cell, a value cell and datum cells. Most tests draw such a
// frame into a buffer and read the lines and texts back in the order they were written.
class GdtDrawTest : public GdtTest {
protected:
    // The first row has characteristic 10 and each further row `characteristic2`. With the default
    // the rows agree and share one symbol; another value gives each of two rows its own.
    RkgCountedPtr<RkMarkupGdt> MilestoneMarkup(std::uint32_t rows = 1, std::uint32_t characteristic2 = 10) {
        std::vector<RkgCountedPtr<RkRow>> list;
        for (std::uint32_t i = 0; i < rows; ++i) {
            list.push_back(DrwRow(i == 0 ? 10 : characteristic2, u"0.05", 1, 1, {u"A", u"B"}));
        }
        return OnPlane(Markup({AsTolerance(Frame(list))}));
    }

    // Compares line by line in drawing order, so a changed order fails even if the picture is the
    // same. The small tolerance covers the rounding of rotated frames. A wrong count ends only
    // this helper, and the calling test goes on.
    static void ExpectLines(const std::vector<Segment>& actual, const std::vector<Segment>& expected,
                            const char* name) {
        ASSERT_EQ(actual.size(), expected.size()) << name;
        for (std::size_t i = 0; i < actual.size(); ++i) {
            EXPECT_NEAR(actual[i].x0, expected[i].x0, 1e-9) << name << " line " << i;
            EXPECT_NEAR(actual[i].y0, expected[i].y0, 1e-9) << name << " line " << i;
            EXPECT_NEAR(actual[i].x1, expected[i].x1, 1e-9) << name << " line " << i;
            EXPECT_NEAR(actual[i].y1, expected[i].y1, 1e-9) << name << " line " << i;
        }
    }
};

TEST_F(GdtDrawTest, OneRowFrameLinesTextsAndExtent) {
    // The frame's bottom-left corner at the markup's point for code 20; at
    // (10, 20) everything moves with it.
    for (const Point2 at : {Point2(0.0, 0.0), Point2(10.0, 20.0)}) {
        // Drawing at a second point shows that lines and texts are offset from the anchor and not
        // fixed at the origin.
        auto markup = OnPlane(Markup({AsTolerance(Frame({DrwRow(10, u"0.05", 1, 1, {u"A", u"B"})}))}), at.x, at.y);
        RkMarkupTessData buffer;
        auto tolerance = Drawn(markup, buffer);
        const double x = at.x;
        const double y = at.y;
        // The order is top line, bottom line, then the verticals from left to right. The cells are
        // 5, 8, 5 and 5 wide, which puts the verticals at 0, 5, 13, 18 and 23. Four cells need
        // five verticals, so a row has seven lines.
        ExpectLines(Lines(buffer),
                    {{x, y + 5, x + 23, y + 5},
                     {x, y, x + 23, y},
                     {x, y, x, y + 5},
                     {x + 5, y, x + 5, y + 5},
                     {x + 13, y, x + 13, y + 5},
                     {x + 18, y, x + 18, y + 5},
                     {x + 23, y, x + 23, y + 5}},
                    "one row");
        const auto texts = PlacedTexts(buffer);
        // The symbol comes first, then the value cell as three runs (a symbol, the number, a
        // symbol), then the datums.
        const std::vector<std::string> expectedTexts = {Char(GetSymbolFontCharacter(32)), Char(GetSymbolFontCharacter(25)),
                                                        "0.05", Char(GetSymbolFontCharacter(28)), "A", "B"};
        ASSERT_EQ(texts.size(), expectedTexts.size());
        // The value cell's three runs start at its centred origin 5.25.
        const double origins[] = {1.875, 5.25, 14.875, 19.875};
        // Texts are centred in their cells. A single character is 1.25 wide, so in a cell of 5 it
        // starts at (5 - 1.25) / 2 = 1.875. The value cell holds six characters, 7.5 wide, and
        // leaves 0.25 on each side of its 8.
        EXPECT_DOUBLE_EQ(texts[0].x, x + origins[0]);
        EXPECT_DOUBLE_EQ(texts[1].x, x + origins[1]);
        // Texts 1 to 3 belong to the value cell, so datum A is number 4. Its cell begins at 13,
        // and 13 + 1.875 gives 14.875.
        EXPECT_DOUBLE_EQ(texts[4].x, x + origins[2]);
        EXPECT_DOUBLE_EQ(texts[5].x, x + origins[3]);
        for (std::size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].text, expectedTexts[i]) << i;
            // Every text on the baseline, descent 1.25 above the bottom line.
            EXPECT_DOUBLE_EQ(texts[i].y, y + 1.25) << i;
        }
        // Drawing writes the extent back into the markup: 5 + 8 + 5 + 5 wide and one row high.
        EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0);
        EXPECT_DOUBLE_EQ(markup->frameHeight, 5.0);
    }
}

TEST_F(GdtDrawTest, GroupOfTwoRowsSharesOneSymbol) {
    const struct {
        const char* name;
        std::uint32_t second;
        // How often a characteristic symbol is drawn, counted over both rows.
        std::size_t symbols;
        // Baseline of the first symbol. In row 0 alone it is 5 + 1.25 = 6.25; centred over two
        // rows it sinks by half a row height to 3.75.
        double symbolY;
        // The x at which the line between the rows starts: 5 when the symbol column is shared, so
        // that no line crosses the symbol, and 0 otherwise.
        double row0Bottom;
        double row1Top;
    } cases[] = {
        // One group: the symbol once, half a row lower; no lines inside the symbol column.
        {"same characteristic", 10, 1, 5.0 + 1.25 - 2.5, 5.0, 5.0},
        {"other characteristic", 8, 2, 5.0 + 1.25, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        auto markup = MilestoneMarkup(2, c.second);
        RkMarkupTessData buffer;
        auto tolerance = Drawn(markup, buffer);
        // Counts texts equal to either row's symbol. When both rows have the same symbol the two
        // strings are equal, and a text still counts only once.
        std::size_t symbols = 0;
        double firstSymbolY = 0.0;
        const std::string first = Char(tolerance->rows[0]->symbolChar);
        const std::string second = Char(tolerance->rows[1]->symbolChar);
        for (const auto& t : PlacedTexts(buffer)) {
            if (t.text == first || t.text == second) {
                if (symbols == 0) {
                    firstSymbolY = t.y;
                }
                ++symbols;
            }
        }
        EXPECT_EQ(symbols, c.symbols) << c.name;
        EXPECT_DOUBLE_EQ(firstSymbolY, c.symbolY) << c.name;
        // Code 20 puts the bottom-left corner on the point: row 0 spans y 5
        // to 10, row 1 y 0 to 5; each row writes 7 lines.
        const auto lines = Lines(buffer);
        ASSERT_EQ(lines.size(), 14u) << c.name;
        EXPECT_EQ(lines[0].x0, 0.0) << c.name;           // row 0 top: the frame's top
        EXPECT_EQ(lines[1].x0, c.row0Bottom) << c.name;  // row 0 bottom
        EXPECT_EQ(lines[7].x0, c.row1Top) << c.name;     // row 1 top
        EXPECT_EQ(lines[8].x0, 0.0) << c.name;           // row 1 bottom: the frame's bottom
        EXPECT_EQ(lines[8].y0, 0.0) << c.name;
        // The extent: both rows, and the frame as wide as its widest row.
        EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0) << c.name;
        EXPECT_DOUBLE_EQ(markup->frameHeight, 10.0) << c.name;
    }
}

TEST_F(GdtDrawTest, FramesWithoutRowsStartNoGroup) {
    // An empty frame leaves equal breaks; each symbol still sits in its own
    // group, centred over that group's rows.
    const auto row = [](std::uint32_t c) { return DrwRow(c, u"0.05", 1, 1, {u"A", u"B"}); };
    const auto empty = [] { return AsTolerance(Frame({})); };
    const struct {
        const char* name;
        std::vector<RkgCountedPtr<RkTolerance>> tolerances;
        // Running row counts, beginning with 0 and continued after each tolerance. Two equal
        // neighbours stand for a frame without rows: 0, 1, 1, 2 means one row, none, one row.
        std::vector<std::uint32_t> breaks;
        // Expected symbol baselines from top to bottom, one per group that has rows. With three
        // rows, row 0 spans 10 to 15 and gives 11.25; the two rows below it share a symbol at 5 +
        // 1.25 - 2.5 = 3.75.
        std::vector<double> symbolYs;
    } cases[] = {
        {"leading empty frame", {empty(), AsTolerance(Frame({row(10), row(10)}))}, {0, 0, 2}, {5.0 + 1.25 - 2.5}},
        {"empty frame between", {AsTolerance(Frame({row(10)})), empty(), AsTolerance(Frame({row(8)}))},
         {0, 1, 1, 2},
         {5.0 + 1.25, 1.25}},
        {"two empty frames, three rows",
         {AsTolerance(Frame({row(10)})), empty(), empty(), AsTolerance(Frame({row(8), row(8)}))},
         {0, 1, 1, 1, 3},
         {10.0 + 1.25, 5.0 + 1.25 - 2.5}},
    };
    for (const auto& c : cases) {
        auto markup = OnPlane(Markup(c.tolerances));
        RkMarkupTessData buffer;
        auto tolerance = Drawn(markup, buffer);
        EXPECT_EQ(Breaks(*tolerance), c.breaks) << c.name;
        // Characteristic 10 is drawn with font character 32 and characteristic 8 with character 7.
        // The symbols are recognised by these texts.
        const std::string position = Char(GetSymbolFontCharacter(32));
        const std::string perpendicular = Char(GetSymbolFontCharacter(7));
        std::vector<double> ys;
        for (const auto& t : PlacedTexts(buffer)) {
            if (t.text == position || t.text == perpendicular) {
                ys.push_back(t.y);
            }
        }
        // An empty frame must not add a symbol of its own, so the count is checked before the
        // positions.
        ASSERT_EQ(ys.size(), c.symbolYs.size()) << c.name;
        for (std::size_t i = 0; i < ys.size(); ++i) {
            EXPECT_NEAR(ys[i], c.symbolYs[i], 1e-9) << c.name << " " << i;
        }
    }
}

TEST_F(GdtDrawTest, UpsideDownAnglesAreTurnedUpright) {
    // Builds a new markup for each angle, so no drawing can influence the next through the extent
    // or the anchor.
    const auto draw = [&](float angle) {
        RkMarkupTessData buffer;
        (void)Drawn(MilestoneMarkup(), buffer, angle);
        return Lines(buffer);
    };
    // Each angle is paired with the one 180 degrees less. 200 shows that the rule is not limited
    // to right angles.
    const struct {
        float angle;
        float same;
    } cases[] = {{180.0f, 0.0f}, {270.0f, 90.0f}, {200.0f, 20.0f}};
    for (const auto& c : cases) {
        ExpectLines(draw(c.angle), draw(c.same), "upright");
    }
    // 90 is not upside-down: turned by 90.
    const auto turned = draw(90.0f);
    ASSERT_EQ(turned.size(), 7u);
    // The top line from (0, 5) to (23, 5), turned by 90 degrees about the origin, runs from (-5,
    // 0) to (-5, 23).
    EXPECT_NEAR(turned[0].x0, -5.0, 1e-9);
    EXPECT_NEAR(turned[0].y0, 0.0, 1e-9);
    EXPECT_NEAR(turned[0].x1, -5.0, 1e-9);
    EXPECT_NEAR(turned[0].y1, 23.0, 1e-9);
}

TEST_F(GdtDrawTest, NothingVisibleDrawsNothing) {
    auto markup = MilestoneMarkup();
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 0.0), PlaneZ0(), 0.0));
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(-10.0, -10.0), PlaneZ0(), 0.0));
    (void)markup->AddLeader(leader.GetPointer());
    // Negative values that a drawing would not produce. If they are unchanged afterwards, no
    // extent was written.
    markup->frameWidth = -7.0;
    markup->frameHeight = -9.0;
    // Built step by step here, because the leader can only be hidden between building the
    // tolerance and drawing it.
    RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
    ASSERT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    ASSERT_EQ(tolerance->LinkPart().GetLeaderCount(), 1);
    (void)tolerance->LinkPart().SetLeaderHideFlag1(0, true);
    tolerance->ApplyPositionPoint();
    RkMarkupTessData buffer;
    RkKGraphicState state;
    tolerance->GenerateGraphics(buffer, param, state);
    // With its only leader hidden, the frame itself is not drawn either, although it has rows.
    EXPECT_EQ(buffer.Codes().size, 0u);
    EXPECT_EQ(markup->frameWidth, -7.0);
    EXPECT_EQ(markup->frameHeight, -9.0);
    // The same frame with its leader shown draws the frame and the leader.
    (void)tolerance->LinkPart().SetLeaderHideFlag1(0, false);
    // The same tolerance and buffer are used again. The buffer is still empty, so the lines found
    // next come from this call.
    tolerance->GenerateGraphics(buffer, param, state);
    // Seven lines are the frame's own. The bound is open upwards because the leader adds lines to
    // the buffer too.
    EXPECT_GE(Lines(buffer).size(), 7u);
    EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0);
}

TEST_F(GdtDrawTest, BaselineAnchoredModeLowersTheLinesNotTheTexts) {
    RkMarkupTessData normal;
    (void)Drawn(MilestoneMarkup(), normal);
    // Set only after the normal drawing, since both drawings take their options from the same
    // fixture member.
    param.Options = 0x10;
    RkMarkupTessData anchored;
    auto tolerance = Drawn(MilestoneMarkup(), anchored);
    // Option 0x10 gives the row height 2 x 2.5 and the descent (5 - 2.5) / 2.
    ASSERT_FLOAT_EQ(tolerance->descent, 1.25f);
    const auto a = Lines(anchored);
    const auto n = Lines(normal);
    ASSERT_EQ(a.size(), n.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The lines move down by exactly one descent, so the bottom line goes from 0 to -1.25. The
        // x values below must stay the same.
        EXPECT_DOUBLE_EQ(a[i].y0, n[i].y0 - 1.25) << i;
        EXPECT_DOUBLE_EQ(a[i].y1, n[i].y1 - 1.25) << i;
        EXPECT_DOUBLE_EQ(a[i].x0, n[i].x0) << i;
    }
    // The texts stand on the row's bottom line: no descent lift.
    const auto ta = PlacedTexts(anchored);
    const auto tn = PlacedTexts(normal);
    ASSERT_EQ(ta.size(), tn.size());
    for (std::size_t i = 0; i < ta.size(); ++i) {
        EXPECT_DOUBLE_EQ(ta[i].y, 0.0) << i;
        EXPECT_DOUBLE_EQ(ta[i].x, tn[i].x) << i;
    }
}

TEST_F(GdtDrawTest, FrameDrawModeRelativeToAnotherMarkup) {
    // Without a plane the frame is drawn screen-aligned at its 3D point.
    auto plain = Markup({AsTolerance(Frame({DrwRow(10, u"0.05", 1, 1, {u"A", u"B"})}))});
    RkMarkupTessData unplaced;
    auto tolerance = Drawn(plain, unplaced);
    EXPECT_TRUE(tolerance->GetMainPlacement().IsNull());
    const auto entries = DecodeBuffer(unplaced);
    ASSERT_FALSE(entries.empty());
    // One begin and one end are expected, so the mode is entered once for the whole frame and left
    // again.
    std::size_t begins = 0;
    std::size_t ends = 0;
    for (const BufferEntry& e : entries) {
        begins += e.kind == EntryKind::FrameDrawBegin ? 1 : 0;
        ends += e.kind == EntryKind::FrameDrawEnd ? 1 : 0;
    }
    EXPECT_EQ(begins, 1u);
    EXPECT_EQ(ends, 1u);
    // No placement: no extent written.
    EXPECT_EQ(plain->frameWidth, 0.0);
    // These lines are the reference for the shifted frames below, which are compared with them one
    // by one.
    const auto base = Lines(unplaced);

    // Positioned on a markup of anchor code 11, 20 wide and 8 high, with a
    // 3D position: the frame moves by (-10, -4), then up by 8 when the
    // position's own code is in the top or middle row.
    const struct {
        // Codes 0 and 11 take the upward shift, 20 and 22 do not. For 0 the y shift is -4 + 8 = 4,
        // for 20 it stays -4. The x shift is the same in each case, so the column of the own code
        // has no effect here.
        std::uint32_t own;
        double dx, dy;
    } cases[] = {{0, -10.0, 4.0}, {11, -10.0, 4.0}, {20, -10.0, -4.0}, {22, -10.0, -4.0}};
    for (const auto& c : cases) {
        // The other markup is empty and is not drawn, so its extent is set by hand. Its anchor
        // code 11 is the centre, from which the shift by half of 20 and half of 8 follows.
        RkgCountedPtr<RkMarkupGdt> other = Markup({}, 11);
        other->frameWidth = 20.0;
        other->frameHeight = 8.0;
        auto markup = Markup({AsTolerance(Frame({DrwRow(10, u"0.05", 1, 1, {u"A", u"B"})}))});
        RkgCountedPtr<RkMarkupPositionReference> reference(new RkMarkupPositionReference());
        reference->SetLinkedItem(new RkMarkupLinkedItem(RkgCountedPtr<RkPRCAllBase>(other.GetPointer())));
        reference->SetAttachCode(c.own);
        (void)markup->SetPosition(reference->Clone());
        RkMarkupTessData buffer;
        (void)Drawn(markup, buffer);
        const auto lines = Lines(buffer);
        ASSERT_EQ(lines.size(), base.size()) << c.own;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_DOUBLE_EQ(lines[i].x0, base[i].x0 + c.dx) << c.own << " " << i;
            EXPECT_DOUBLE_EQ(lines[i].y0, base[i].y0 + c.dy) << c.own << " " << i;
        }
        // Takes out the first link until none is left, because the array shrinks with each removal
        // and a running index would skip entries.
        while (markup->LinkedItems().size != 0) {
            markup->RemoveLinkedItem(markup->LinkedItems().data[0].GetPointer());
        }
    }
}

TEST_F(GdtDrawTest, AroundTextsAndTheirBoxes) {
    auto markup = MilestoneMarkup();
    // The numbers of SetAdditionalText differ from the around-text order: 2 fills the left text
    // and 0 the one above, while the left box comes first in the box list.
    markup->SetAdditionalText(2, u"{\\rtf1 LL}");
    markup->SetAdditionalText(0, u"{\\rtf1 top}");
    RkMarkupTessData buffer;
    auto tolerance = Drawn(markup, buffer);
    ASSERT_TRUE(tolerance->aroundRichTexts[RkKRiTolerance::kAroundLeft]);
    ASSERT_TRUE(tolerance->aroundRichTexts[RkKRiTolerance::kAroundAbove]);
    std::vector<std::string> texts;
    for (const auto& t : PlacedTexts(buffer)) {
        texts.push_back(t.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "LL"), texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "top"), texts.end());
    // One box per drawn around-text, in index order: left, then above.
    const RkKQuadRows& boxes = tolerance->LinkPart().SecondaryBoxes;
    ASSERT_EQ(boxes.RowCount(), 1u);
    ASSERT_EQ(boxes.QuadCount(0), 2u);
    float w = 0.0f;
    float h = 0.0f;
    // The box is compared with the size the rich text itself reports, so the test does not depend
    // on the widths of the letters.
    ASSERT_TRUE(tolerance->aroundRichTexts[RkKRiTolerance::kAroundLeft]->GetSize(w, h));
    Point3 lowLeft;
    Point3 topRight;
    // Corner 1 is the lower left and corner 3 the upper right.
    ASSERT_TRUE(boxes.GetCorner(0, 0, 1, lowLeft));
    ASSERT_TRUE(boxes.GetCorner(0, 0, 3, topRight));
    // The left text ends where the frame begins: its box runs from -w to 0 and stands on the
    // frame's bottom line.
    EXPECT_DOUBLE_EQ(lowLeft.x, -w);
    EXPECT_DOUBLE_EQ(lowLeft.y, 0.0);
    EXPECT_NEAR(topRight.x, 0.0, 1e-6);
    EXPECT_DOUBLE_EQ(topRight.y, h);
    ASSERT_TRUE(boxes.GetCorner(0, 1, 1, lowLeft));
    EXPECT_DOUBLE_EQ(lowLeft.x, 0.0);
    // The text above starts at 5.5, a gap of one tenth of the frame height of 5.
    EXPECT_DOUBLE_EQ(lowLeft.y, 1.1 * 5.0);
    // The row boxes: the symbol column and three cells.
    EXPECT_EQ(tolerance->LinkPart().PrimaryBoxes.QuadCount(0), 4u);
}

TEST_F(GdtDrawTest, SidewaysLeaderAttachesToTheTextBeside) {
    const struct {
        const char* name;
        // In these codes the last digit tells the side: 0 left, 1 middle, 2 right.
        std::int32_t side;
        bool left, above, right;
        // Code 22 shows that a text on the opposite side is not used, and code 11 that a leader in
        // the middle keeps the cell even with texts all around. With both a left and an above
        // text, code 0 takes the box above.
        std::int32_t source;  // the around-text whose box the leader takes, -1 none
    } cases[] = {
        {"left side, left text only", 10, true, false, false, RkKRiTolerance::kAroundLeft},
        {"left side, left and above", 0, true, true, false, RkKRiTolerance::kAroundAbove},
        {"right side, right text", 12, false, false, true, RkKRiTolerance::kAroundRight},
        {"right side, left text only", 22, true, false, false, -1},
        {"middle", 11, true, true, true, -1},
    };
    for (const auto& c : cases) {
        auto markup = MilestoneMarkup();
        if (c.left) markup->SetAdditionalText(2, u"{\\rtf1 LL}");
        if (c.above) markup->SetAdditionalText(0, u"{\\rtf1 top}");
        if (c.right) markup->SetAdditionalText(3, u"{\\rtf1 RR}");
        markup->SetFlagBit10(true);
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 2.5), PlaneZ0(), 0.0));
        (void)leader->AddPosition(new RkMarkupPosition2d(Point2(-20.0, 2.5), PlaneZ0(), 0.0));
        // Box 1 (the value cell) and the side code.
        leader->SetStubSelector(static_cast<std::uint32_t>(1 << 5 | c.side));
        (void)markup->AddLeader(leader.GetPointer());
        RkMarkupTessData buffer;
        auto tolerance = Drawn(markup, buffer);
        const RkKQuadRows& rowBoxes = tolerance->LinkPart().PrimaryBoxes;
        const RkKQuadRows& textBoxes = tolerance->LinkPart().SecondaryBoxes;
        Point3 corner;
        // Row 0, box 1 is the value cell the leader points at. When a text is used, its box is
        // written over this entry, so the corner read here is already the replaced one.
        ASSERT_TRUE(rowBoxes.GetCorner(0, 1, 1, corner)) << c.name;
        if (c.source < 0) {
            // The value cell keeps its own box.
            EXPECT_DOUBLE_EQ(corner.x, 5.0) << c.name;
            EXPECT_DOUBLE_EQ(corner.y, 0.0) << c.name;
            continue;
        }
        // The text boxes hold only texts that were drawn, so an around-text number is not a box
        // number. Its place is the count of existing texts before it: with left and above present,
        // the one above is box 1; a right text alone is box 0.
        std::uint32_t rank = 0;
        for (std::int32_t i = 0; i < c.source; ++i) {
            rank += tolerance->aroundRichTexts[i] ? 1 : 0;
        }
        for (std::uint32_t k = 0; k < 4; ++k) {
            Point3 expected;
            ASSERT_TRUE(textBoxes.GetCorner(0, rank, k, expected)) << c.name;
            ASSERT_TRUE(rowBoxes.GetCorner(0, 1, k, corner)) << c.name;
            EXPECT_DOUBLE_EQ(corner.x, expected.x) << c.name << " corner " << k;
            EXPECT_DOUBLE_EQ(corner.y, expected.y) << c.name << " corner " << k;
        }
        // The frame's extent was taken before the box was replaced.
        EXPECT_DOUBLE_EQ(markup->frameWidth, 23.0) << c.name;
    }
}

TEST_F(GdtDrawTest, OwnColourAndDrawingTwice) {
    auto markup = MilestoneMarkup();
    RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
    ASSERT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    // Red is in the lowest byte, then green, then blue, so this value is read back as 1, 2, 3.
    tolerance->SetOwnColor(0x00030201);
    tolerance->ApplyPositionPoint();
    RkMarkupTessData first;
    RkMarkupTessData second;
    // Each drawing gets its own state. With a shared one the second could leave out a colour that
    // is already current, and the buffers would differ for that reason alone.
    RkKGraphicState state1;
    RkKGraphicState state2;
    tolerance->GenerateGraphics(first, param, state1);
    tolerance->GenerateGraphics(second, param, state2);
    // The frame lines are drawn in the own colour.
    const std::vector<BufferEntry> entries = DecodeBuffer(first);
    const BufferEntry* colour = nullptr;
    // Stops at the first polyline and keeps the last colour seen before it, which is the colour in
    // force for the frame lines.
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Color) {
            colour = &e;
        }
        if (e.kind == EntryKind::PolyLine) {
            break;
        }
    }
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->rgb[0], 1u);
    EXPECT_EQ(colour->rgb[1], 2u);
    EXPECT_EQ(colour->rgb[2], 3u);
    // The anchor is restored before each drawing: both are the same.
    EXPECT_EQ(palvex::test::CodesOf(first), palvex::test::CodesOf(second));
    // The codes alone would not show a moved frame, so the floats with the coordinates are
    // compared as well.
    EXPECT_EQ(palvex::test::FloatsOf(first), palvex::test::FloatsOf(second));
    // An offset moves the whole frame.
    param.UseOffset = 1;
    // The offset is added to the anchor. The top line starts at (0, 5) without it and at (1, 7)
    // with it.
    param.OffsetVector = Point3(1.0, 2.0, 0.0);
    RkMarkupTessData moved;
    RkKGraphicState state3;
    tolerance->GenerateGraphics(moved, param, state3);
    const auto lines = Lines(moved);
    // The tolerance is drawn for the third time here, so the offset must also act on an anchor
    // that has been restored.
    ASSERT_FALSE(lines.empty());
    EXPECT_DOUBLE_EQ(lines[0].x0, 1.0);
    EXPECT_DOUBLE_EQ(lines[0].y0, 7.0);
}

}  // namespace

namespace {

TEST_F(GdtTest, AnchorThroughTheLeaderEntryAndLeaderFlags) {
    auto markup = OnPlane(Markup({AsTolerance(Frame({DrwRow(10, u"0.05")}))}), 3.0, 4.0);
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(3.0, 4.0), PlaneZ0(), 0.0));
    (void)leader->AddPosition(new RkMarkupPosition2d(Point2(0.0, 0.0), PlaneZ0(), 0.0));
    (void)markup->AddLeader(leader.GetPointer());
    RkKRiTolerance tolerance;
    ASSERT_EQ(tolerance.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    // Moves by 10 in x only, so an anchor at (3, 4) shows at once whether the matrix was used.
    entry->Matrix.SetTranslation(10.0, 0.0, 0.0);
    // The list and the local variable share one entry through the counted pointer, so the changes
    // made to it in the loop below reach the drawing parameters.
    param.LeaderEntries.Append(entry);
    // The matrix acts only when the entry asks for it and the parameters do not suppress it: 3 +
    // 10 = 13 in the first case, 3 in the others. The third case shows that ignoring wins.
    const struct {
        std::uint8_t apply;
        std::uint8_t ignore;
        double x;
    } cases[] = {{1, 0, 13.0}, {0, 0, 3.0}, {1, 1, 3.0}};
    for (const auto& c : cases) {
        entry->ApplyMatrix = c.apply;
        param.IgnoreEntryMatrix = c.ignore;
        Point3 out;
        RkKGraphicState state;
        EXPECT_TRUE(tolerance.GetAnchor3d(out, param, state));
        EXPECT_DOUBLE_EQ(out.x, c.x) << int(c.apply) << int(c.ignore);
        EXPECT_DOUBLE_EQ(out.y, 4.0);
    }
    // Bit 2 of the flag word and of every leader, set and cleared.
    ASSERT_EQ(tolerance.LinkPart().GetLeaderCount(), 1);
    // Set first and cleared afterwards, so the second round starts from a set bit and really tests
    // the clearing.
    for (const std::uint8_t on : {std::uint8_t{1}, std::uint8_t{0}}) {
        tolerance.SetFlagBit2(on);
        EXPECT_EQ((tolerance.GetFlags() & RkKRi::kFlagBit2) != 0, on != 0);
        // The tolerance passes the bit on to its leader, which has to follow in both directions.
        EXPECT_EQ(tolerance.LinkPart().IsLeaderFlagBit2(0), on != 0);
    }
    // The note flag is still set after the changes to bit 2, so that setter leaves it alone.
    EXPECT_NE(tolerance.GetFlags() & RkKRi::kFlagNote, 0u);
}

}  // namespace

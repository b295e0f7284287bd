// Laying out a feature control frame: the row height and baseline, the
// extent, the around-text offsets and the anchor shift of the attachment
// code.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "GdtSupport.h"
#include "markup/richtext/RkBaseRichText.h"
#include "markup/richtext/RkLinesRichText.h"

namespace {

using palvex::test::GdtTest;

class GdtLayoutTest : public GdtTest {
protected:
    // The milestone frame: position, diameter 0.05 with Ⓜ, datums A and B
    // (23 wide, 5 high at T = 2.5).
    RkgCountedPtr<RkKRiTolerance> MilestoneFrame(std::uint32_t rowCount = 1) {
        std::vector<RkgCountedPtr<RkRow>> rows;
        for (std::uint32_t i = 0; i < rowCount; ++i) {
            rows.push_back(DrwRow(10, u"0.05", 1, 1, {u"A", u"B"}));
        }
        RkgCountedPtr<RkKRiTolerance> tolerance(new RkKRiTolerance());
        EXPECT_EQ(tolerance->BuildFromMarkup(RkgCountedPtr<RkMarkup>(Markup({AsTolerance(Frame(rows))}).GetPointer()),
                                             param),
                  0);
        return tolerance;
    }
};

TEST_F(GdtLayoutTest, RowHeightAndDescentFromTheTextHeightOrTheGivenHeight) {
    const struct {
        float given;
        float rowHeight;
        float descent;
    } cases[] = {{0.0f, 5.0f, 1.25f}, {6.0f, 6.0f, 1.75f}, {8.0f, 8.0f, 2.75f}};
    for (const auto& c : cases) {
        auto tolerance = MilestoneFrame(2);
        tolerance->CreateTexts(param, c.given);
        EXPECT_FLOAT_EQ(tolerance->GetRowHeight(), c.rowHeight) << c.given;
        EXPECT_FLOAT_EQ(tolerance->descent, c.descent) << c.given;
        EXPECT_DOUBLE_EQ(tolerance->frameHeight, 2.0 * c.rowHeight) << c.given;
        EXPECT_FLOAT_EQ(tolerance->GetTextScale(), 2.5f);
        EXPECT_EQ(tolerance->GetTextsDue(), 0u);
    }
    // The widest row is the frame's width: 5 + 8 + 5 + 5.
    auto tolerance = MilestoneFrame(1);
    tolerance->CreateTexts(param, 0.0f);
    EXPECT_DOUBLE_EQ(tolerance->frameWidth, 23.0);
    // Cell by cell from the measured widths: symbol max(w, H), then w + 0.2 T or H.
    const RkKToleranceLine& row = *tolerance->rows[0];
    ASSERT_TRUE(row.symbolText);
    ASSERT_TRUE(row.cellRichTexts[0]);
    const float value = row.cellRichTexts[0]->Width();
    EXPECT_FLOAT_EQ(value, 7.5f);
    EXPECT_FLOAT_EQ(row.GetCellPosition(0), 5.0f);
    EXPECT_FLOAT_EQ(row.GetCellPosition(1), 5.0f + value + 0.5f);
    EXPECT_FLOAT_EQ(row.GetCellPosition(2), 18.0f);
}

TEST_F(GdtLayoutTest, LaterCellsRaiseTheDescent) {
    // Rich rows: the first cell fixes H = 2 T and D = T / 2; a tall cell
    // later raises D to its last-line descent.
    // Runs take their own heights under option 0x08.
    param.Options = 0x08;
    RkKRiTolerance tolerance;
    tolerance.SetRichTextMode(1);
    ASSERT_EQ(tolerance.AddRichRow(Run(u"s", sans, 2.5f)), 0);
    ASSERT_TRUE(tolerance.AddRichCell(0, Run(u"a", sans, 2.5f)));
    ASSERT_EQ(tolerance.AddRichRow(Run(u"s", sans, 2.5f)), 1);
    auto tall = Run(u"b", sans, 20.0f);
    ASSERT_TRUE(tolerance.AddRichCell(1, tall));
    tolerance.CreateTexts(param, 0.0f);
    EXPECT_FLOAT_EQ(tolerance.GetRowHeight(), 5.0f);
    const float tallDescent = tall->LastLineDescent();
    ASSERT_GT(tallDescent, 1.25f);
    EXPECT_FLOAT_EQ(tolerance.descent, tallDescent);
    // Without the tall cell the descent stays T / 2.
    RkKRiTolerance plain;
    plain.SetRichTextMode(1);
    plain.AddRichRow(Run(u"s", sans, 2.5f));
    plain.AddRichCell(0, Run(u"a", sans, 2.5f));
    plain.CreateTexts(param, 0.0f);
    EXPECT_FLOAT_EQ(plain.descent, 1.25f);
}

TEST_F(GdtLayoutTest, FrameWithoutRows) {
    RkKRiTolerance tolerance;
    tolerance.attachmentCode = 11;
    tolerance.CreateTexts(param, 0.0f);
    EXPECT_EQ(tolerance.frameWidth, 0.0);
    EXPECT_EQ(tolerance.frameHeight, 0.0);
    EXPECT_EQ(tolerance.GetRowHeight(), 0.0f);
    Point3 p(3.0, 4.0, 5.0);
    tolerance.ComputeAttachmentOffset(p);
    EXPECT_EQ(p.x, 3.0);
    EXPECT_EQ(p.y, 4.0);
    EXPECT_EQ(p.z, 5.0);
}

TEST_F(GdtLayoutTest, AttachmentCodeMovesTheGridPointOntoTheAnchor) {
    // Two rows: W = 23, B = 10, H = 5; the frame's origin is the top row's
    // bottom-left corner, so the bottom-left corner sits at p.y - 5.
    const struct {
        std::int32_t code;
        double gx, gy;  // the grid point of the frame box relative to its bottom-left corner
    } cases[] = {
        {0, 0.0, 10.0},   {1, 11.5, 10.0}, {2, 23.0, 10.0}, {10, 0.0, 5.0}, {11, 11.5, 5.0},
        {12, 23.0, 5.0},  {20, 0.0, 0.0},  {21, 11.5, 0.0}, {22, 23.0, 0.0}, {-1, 0.0, 0.0},
        {30, 0.0, 0.0},
    };
    auto tolerance = MilestoneFrame(2);
    tolerance->CreateTexts(param, 0.0f);
    for (const auto& c : cases) {
        tolerance->attachmentCode = c.code;
        Point3 p(100.0, 50.0, 0.0);
        tolerance->ComputeAttachmentOffset(p);
        // Drawn with its origin at p, the named point lands on (100, 50).
        const double bottomLeftX = p.x;
        const double bottomLeftY = p.y - 5.0;
        EXPECT_DOUBLE_EQ(bottomLeftX + c.gx, 100.0) << c.code;
        EXPECT_DOUBLE_EQ(bottomLeftY + c.gy, 50.0) << c.code;
    }
}

TEST_F(GdtLayoutTest, AroundTextOffsets) {
    auto tolerance = MilestoneFrame(1);
    tolerance->SetRtfText(RkKRiTolerance::kAroundLeft, RkStringWithFont(RkString(u"{\\rtf1 LL}")));
    tolerance->SetRtfText(RkKRiTolerance::kAroundAbove, RkStringWithFont(RkString(u"{\\rtf1 up}")));
    tolerance->SetRtfText(RkKRiTolerance::kAroundBelow, RkStringWithFont(RkString(u"{\\rtf1 down}")));
    tolerance->CreateTexts(param, 0.0f);
    const float h = tolerance->GetRowHeight();
    for (std::uint32_t i : {0u, 2u, 3u}) {
        ASSERT_TRUE(tolerance->aroundRichTexts[i]) << i;
    }
    double x = 1.0;
    double y = 1.0;
    tolerance->ComputeTextOffset(RkKRiTolerance::kAroundLeft, h, x, y);
    EXPECT_DOUBLE_EQ(x, -tolerance->aroundRichTexts[0]->Width());
    EXPECT_LT(x, 0.0);
    EXPECT_EQ(y, 0.0);
    // Right: the frame's width even without a right text.
    tolerance->ComputeTextOffset(RkKRiTolerance::kAroundRight, h, x, y);
    EXPECT_DOUBLE_EQ(x, 23.0);
    EXPECT_EQ(y, 0.0);
    tolerance->ComputeTextOffset(RkKRiTolerance::kAroundAbove, h, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, 1.1 * h);
    const RkBaseRichText& below = *tolerance->aroundRichTexts[3];
    const float h3 = below.Height() + below.LineSpacing();
    tolerance->ComputeTextOffset(RkKRiTolerance::kAroundBelow, h, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_DOUBLE_EQ(y, -5.0 - h3 + 0.9 * h);
    tolerance->ComputeTextOffset(7, h, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
}

TEST_F(GdtLayoutTest, TallRightTextPushesOnlyAWideBelowText) {
    // The right text is taller than the frame (three lines); the below-text
    // clears it only when it is wider than the frame.
    const struct {
        const char16_t* below;
        bool pushed;
    } cases[] = {
        {u"{\\rtf1 d}", false},
        {u"{\\rtf1 dddddddddddddddddddddddddddddddddddddddd}", true},
    };
    for (const auto& c : cases) {
        auto tolerance = MilestoneFrame(1);
        tolerance->SetRtfText(RkKRiTolerance::kAroundRight,
                              RkStringWithFont(RkString(u"{\\rtf1 r\\par r\\par r\\par r\\par r\\par r}")));
        tolerance->SetRtfText(RkKRiTolerance::kAroundBelow, RkStringWithFont(RkString(c.below)));
        tolerance->CreateTexts(param, 0.0f);
        ASSERT_TRUE(tolerance->aroundRichTexts[1]);
        ASSERT_TRUE(tolerance->aroundRichTexts[3]);
        const double r = tolerance->aroundRichTexts[1]->Height();
        ASSERT_GT(r, tolerance->frameHeight);
        const RkBaseRichText& below = *tolerance->aroundRichTexts[3];
        EXPECT_EQ(below.Width() > tolerance->frameWidth, c.pushed);
        const float h3 = below.Height() + below.LineSpacing();
        const double depth = c.pushed ? r : tolerance->frameHeight;
        double x = 0.0;
        double y = 0.0;
        tolerance->ComputeTextOffset(RkKRiTolerance::kAroundBelow, 5.0f, x, y);
        EXPECT_DOUBLE_EQ(y, -depth - h3 + 0.9 * 5.0) << c.pushed;
    }
}

}  // namespace

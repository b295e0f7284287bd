// Line styles of drawing blocks: stipple masks from line patterns and back,
// and the block-wide or per-item style a block resolves to.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "base/RkGraphics.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "visual/drawing/MarkupBlockLineStyles.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "visual/RkCascadedAttributes.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwFilledArea.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

using Block = RkgCountedPtr<RkDrawingBlock>;

// The helpers build on one another: Style registers a line style in the session's table and
// returns its index, Graphics wraps such an index in a record, and Entity hangs that record on a
// curve or filled area for a test to add to a block. The indexes mean something only for the
// tables of the session that the base fixture provides, so a style has to be created inside the
// test that uses it.
class BlockStylesTest : public palvex::test::SessionTest {
protected:
    static RkStepSession& Session() { return *palvex::detail::CurrentSession(); }

    // Copies into a vector so that gtest can compare by value and print the lengths when they
    // differ.
    static std::vector<float> Dashes(const RkgArray<float>& array) {
        return std::vector<float>(array.data, array.data + array.size);
    }
    // An empty list yields an array of size 0, which the dash layout test needs for its no-lengths
    // row.
    static RkgArray<float> Lengths(std::initializer_list<float> list) {
        RkgArray<float> lengths;
        for (const float f : list) {
            lengths.Append(f);
        }
        return lengths;
    }
    // A session line style: colour index (0xFFFFFFFF none), standard pattern
    // index, width.
    static std::uint16_t Style(std::uint32_t color, std::uint32_t pattern, double width) {
        RkCategory1LineStyle style;
        style.SetLineColorIndex(color);
        style.SetLinePatternIndex(pattern);
        style.SetExactWidth(width);
        return Session().LineStyles().FindOrAdd(style, nullptr);
    }
    // The record is returned without an owner, and both callers hand it straight to
    // SetSpecificBaseData. The show bit is set here because a record without it marks its item as
    // hidden, as PerEntityRecordsFollowTheCollectionOrder does on purpose.
    static RkSpecificBaseData* Graphics(std::uint16_t style) {
        auto* record = new RkSpecificBaseData();
        record->SetLineStyleIndex(style);
        record->SetBehaviour(RkGraphics::kShowBit);
        return record;
    }
    // Create reports success as 0. The check is an EXPECT because gtest's ASSERT macros cannot be
    // used in a function that returns a value.
    static Block NewBlock() {
        RkDrawingBlock* raw = nullptr;
        EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
        return Block(raw);
    }
    // An entity of the kind, with a graphics record of the style unless 0xFFFF
    // is given for none.
    static RkgCountedPtr<RkDrwEntity> Entity(bool filledArea, std::uint32_t style) {
        // Both branches are cast to the base because the conditional operator finds no common type
        // for pointers to two sibling classes.
        RkgCountedPtr<RkDrwEntity> entity(filledArea ? static_cast<RkDrwEntity*>(new RkDrwFilledArea())
                                                     : static_cast<RkDrwEntity*>(new RkDrwCurve()));
        // The parameter is 32 bits wide, but 0xFFFF is taken as "no record", so a table index of
        // that value could not be passed through here. An entity without a record takes its style
        // from what encloses it.
        if (style != 0xFFFF) {
            entity->SetSpecificBaseData(Graphics(static_cast<std::uint16_t>(style)));
        }
        return entity;
    }
};

TEST_F(BlockStylesTest, StandardPatternsMapToFixedMasks) {
    // Several patterns share a mask: 1 and 5 give 0x4040, 2 and 6 give 0x00FF, 0 and 9 give
    // 0xFFFF. A mask therefore does not tell which pattern index it came from.
    const std::uint16_t masks[10] = {0xFFFF, 0x4040, 0x00FF, 0xF18F, 0xFCCC, 0x4040, 0x00FF, 0xF99F, 0x0000, 0xFFFF};
    for (std::uint32_t k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        RkCategory1LineStyle style;
        style.SetLinePatternIndex(k);
        EXPECT_EQ(LinePatternToStipple(style), masks[k]);
    }
}

TEST_F(BlockStylesTest, CustomDashesAreLaidOutOnSixteenUnits) {
    // An initializer_list does not own its elements. The rows below are a plain array initialised
    // in place, which keeps the lists alive as long as the array; copied into a std::vector of
    // rows they would dangle.
    struct Row {
        std::initializer_list<float> dashes;
        std::uint16_t mask;
    };
    // The lengths are scaled so that their sum fills 16 bits, and dashes set bits from bit 0
    // upward. For {1, 3, 2, 2} the sum is 8, so one unit is two bits: bits 0-1 set, 2-7 clear,
    // 8-11 set, 12-15 clear, which is 0x0F03.
    const Row rows[] = {
        {{1.0f, 1.0f}, 0x00FF},
        {{3.0f, 1.0f}, 0x0FFF},
        {{1.0f, 1.0f, 1.0f, 1.0f}, 0x0F0F},
        {{1.0f, 3.0f, 2.0f, 2.0f}, 0x0F03},
        // No length to lay out: solid rather than a division by zero.
        {{0.0f, 0.0f}, 0xFFFF},
        {{}, 0xFFFF},
        // A dash of 40 units (a negative gap read from a file): positions past
        // 15 set nothing and shift nothing out of range.
        {{1.0f, -0.6f}, 0xFFFF},
        {{1.0f, -0.6f, 1.0f}, 0xFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::vector<float>(row.dashes)));
        EXPECT_EQ(DashLengthsToStipple(Lengths(row.dashes)), row.mask);
    }
    // The index-10 rule reaches the pattern the session's table holds.
    const RkCategory1LineStyle custom(RkCategory1LineStyle::kNoColor, false, Lengths({3.0f, 1.0f}), 0.1f, 255,
                                      false);
    // Indexes below 10 take the fixed masks, so the expectation after this one would say nothing
    // about the dash layout if the custom pattern received such an index.
    ASSERT_GE(custom.GetLinePatternIndex(), 10u);
    EXPECT_EQ(LinePatternToStipple(custom), 0x0FFF);
}

// The way back is a choice among a few shared arrays and no inverse of the layout. {3, 1} lays out
// as 0x0FFF, yet 0x0FFF comes back as {1, 1}, the same answer that 0x4040 and 0x0000 get. The
// solid mask 0xFFFF becomes one dash of a million units with no gap.
TEST_F(BlockStylesTest, MasksMapBackToSharedDashArrays) {
    struct Row {
        std::uint16_t mask;
        std::vector<float> dashes;
    };
    const std::vector<Row> rows = {
        {0x00FF, {4.0f, 1.5f}},       {0xF18F, {3.0f, 1.5f, 0.5f, 1.5f}}, {0xF99F, {7.0f, 1.0f, 1.0f, 1.0f}},
        {0xFCCC, {7.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f}}, {0xFFFF, {1000000.0f, 0.0f}},
        {0x4040, {1.0f, 1.0f}},       {0x0000, {1.0f, 1.0f}},              {0x0FFF, {1.0f, 1.0f}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mask);
        EXPECT_EQ(Dashes(StippleToDashPattern(row.mask)), row.dashes);
    }
    // The shared arrays themselves, not copies.
    EXPECT_EQ(&StippleToDashPattern(0x00FF), &RkLinePattern::GetLongDash());
}

TEST_F(BlockStylesTest, StippleStyleIsFoundOnceInTheSessionTable) {
    // Counts are compared with this starting value, since the session's table may already hold
    // styles.
    const std::uint32_t before = Session().LineStyles().Count();
    const std::uint16_t first = FindOrAddStippleLineStyle(0xF18F);
    EXPECT_EQ(Session().LineStyles().Count(), before + 1);
    EXPECT_EQ(FindOrAddStippleLineStyle(0xF18F), first);
    EXPECT_EQ(Session().LineStyles().Count(), before + 1);
    // The returned number indexes the table's array directly. The reference is taken after the
    // last addition, so no later growth of the array can invalidate it.
    const RkCategory1LineStyle& style = Session().LineStyles().Styles().data[first];
    EXPECT_EQ(style.ColorField(), RkCategory1LineStyle::kNoColor);
    EXPECT_FLOAT_EQ(style.Width(), 0.1f);
    EXPECT_EQ(Dashes(style.GetLinePattern().Lengths()), Dashes(RkLinePattern::GetDashDot()));
}

TEST_F(BlockStylesTest, ColourComponentsRoundAndClamp) {
    struct Row {
        double component;
        std::uint8_t byte;
    };
    // 0.5 rounds to 128 (filled areas truncate to 127); out-of-range
    // components from files are clamped, never wrapped.
    const Row rows[] = {{0.5, 128}, {0.0, 0}, {1.0, 255}, {1.01, 255}, {-0.2, 0}, {1e30, 255}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.component);
        GraphicsEntityStyle entity;
        entity.SetColor(RkRgbColor(row.component, 0.25, row.component));
        EXPECT_EQ(entity.red, row.byte);
        // 0.25 x 255 is 63.75, which rounds to 64, where truncation would give 63.
        EXPECT_EQ(entity.green, 64);
        EXPECT_EQ(entity.blue, row.byte);
        GraphicsBlockStyle block;
        // A record is put in first so that the size check at the end proves something: giving the
        // block one colour drops the per-entity records.
        block.EntityStyles.Append(entity);
        block.SetColor(RkRgbColor(row.component, 0.0, 0.0));
        ASSERT_TRUE(block.HasColor());
        EXPECT_EQ(block.GetColor()[0], row.byte);
        EXPECT_EQ(block.EntityStyles.size, 0u);
    }
}

TEST_F(BlockStylesTest, UniformBlockTakesOneColourAndMask) {
    const std::uint32_t red = Session().Colors().StoreColor(1.0f, 0.0f, 0.0f);
    // Pattern 5 is one of the fixed patterns, with mask 0x4040, which the block is expected to end
    // up with.
    const std::uint16_t dotted = Style(red, 5, 0.5);
    Block block = NewBlock();
    block->SetSpecificBaseData(Graphics(dotted));
    block->AddEntity(Entity(false, dotted));
    block->AddEntity(Entity(false, 0xFFFF));  // inherits, takes no part
    RkMarkupTessParam parameters;
    GraphicsBlockStyle style;
    ComputeGraphicsBlockStyle(block, style, parameters);
    EXPECT_EQ(style.EntityStyles.size, 0u);
    // HasColor has to hold before GetColor is read, hence the ASSERT.
    ASSERT_TRUE(style.HasColor());
    EXPECT_EQ(style.GetColor()[0], 255);
    EXPECT_EQ(style.GetColor()[1], 0);
    EXPECT_EQ(style.Mask, 0x4040);

    // Without any graphics: uniform, no colour, no mask.
    Block bare = NewBlock();
    bare->AddEntity(Entity(false, 0xFFFF));
    GraphicsBlockStyle plain;
    ComputeGraphicsBlockStyle(bare, plain, parameters);
    EXPECT_FALSE(plain.HasColor());
    EXPECT_EQ(plain.Mask, 0xFFFF);
    EXPECT_EQ(plain.EntityStyles.size, 0u);

    // A colour index past the session's colours gives no colour.
    Block stray = NewBlock();
    stray->AddEntity(Entity(false, Style(300, 0, 0.1)));
    GraphicsBlockStyle strayStyle;
    ComputeGraphicsBlockStyle(stray, strayStyle, parameters);
    EXPECT_FALSE(strayStyle.HasColor());
    EXPECT_EQ(strayStyle.EntityStyles.size, 0u);
}

// The blocks here carry no graphics of their own, so the first entity with a record becomes the
// reference for those that follow. That is why a filled area counts against uniformity after that
// point but not before it.
TEST_F(BlockStylesTest, WhatMakesABlockNonUniform) {
    const std::uint32_t red = Session().Colors().StoreColor(1.0f, 0.0f, 0.0f);
    const std::uint32_t blue = Session().Colors().StoreColor(0.0f, 0.0f, 1.0f);
    const std::uint16_t base = Style(red, 0, 1.0);
    struct Row {
        const char* name;
        // Entities: filled area flag and style (0xFFFF no graphics).
        std::vector<std::pair<bool, std::uint32_t>> entities;
        bool perEntity;
    };
    // Style takes the width as a double. 1.0 + 1e-13 becomes exactly 1 once held as a float,
    // whereas 1.0 + 2e-7 stays above 1 by far more than the comparison tolerance of about 2e-12.
    const std::vector<Row> rows = {
        {"same style", {{false, base}, {false, base}}, false},
        {"a filled area of the same style", {{false, base}, {true, base}}, true},
        {"a filled area before the first graphics", {{true, 0xFFFF}, {false, base}}, false},
        {"a filled area after the first graphics", {{false, base}, {true, 0xFFFF}}, true},
        {"width within the tolerance", {{false, base}, {false, Style(red, 0, 1.0 + 1e-13)}}, false},
        // The cascade carries widths as floats: the next float differs.
        {"width one float step apart", {{false, base}, {false, Style(red, 0, 1.0 + 2e-7)}}, true},
        {"another colour", {{false, base}, {false, Style(blue, 0, 1.0)}}, true},
        {"another pattern", {{false, base}, {false, Style(red, 2, 1.0)}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Block block = NewBlock();
        for (const auto& [filled, style] : row.entities) {
            block->AddEntity(Entity(filled, style));
        }
        RkMarkupTessParam parameters;
        GraphicsBlockStyle style;
        ComputeGraphicsBlockStyle(block, style, parameters);
        // One record for the block itself, then one per entity.
        EXPECT_EQ(style.EntityStyles.size, row.perEntity ? row.entities.size() + 1 : 0u);
    }
}

// RecordItemStyle is called directly because differences this small would vanish in the floats of
// a block's cascade. 1.5e-12 lies under the limit of 2e-12 and passes, 1e-11 lies over it.
TEST_F(BlockStylesTest, RecordedWidthsCompareWithinTheRelativeTolerance) {
    struct Row {
        double width;
        bool varies;
    };
    // 1e-12 x (1 + the larger): 2e-12 about 1.0.
    const Row rows[] = {{1.0, false}, {1.0 + 1e-13, false}, {1.0 + 1.5e-12, false}, {1.0 + 1e-11, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        RkCascadedAttributes first;
        first.lineStyle.SetExactWidth(1.0);
        RkCascadedAttributes second;
        second.lineStyle.SetExactWidth(row.width);
        // In and out: the first item with graphics fills the reference and clears this flag, and
        // later items are compared with that reference. The flag, the reference and the marks must
        // therefore be carried from call to call.
        bool isFirst = true;
        ItemLineStyle reference;
        BlockStyleMarks marks;
        RkgArray<ItemLineStyle> items;
        RecordItemStyle(isFirst, true, &items, first, reference, marks);
        EXPECT_FALSE(isFirst);
        RecordItemStyle(isFirst, true, &items, second, reference, marks);
        EXPECT_EQ(items.size, 2u);
        // A differing width is reported through the pattern mark; there is no separate check for
        // widths.
        EXPECT_EQ(marks.PatternVaries, row.varies);
        EXPECT_FALSE(marks.ColorVaries);
        EXPECT_FALSE(marks.ShownVaries);
        // An item without graphics is recorded but compares with nothing.
        RkCascadedAttributes hidden;
        // The show value differs from the reference here, so ShownVaries would be set if the item
        // were compared. Passing false as the second argument is what prevents that.
        hidden.show = 0;
        RecordItemStyle(isFirst, false, &items, hidden, reference, marks);
        EXPECT_EQ(items.size, 3u);
        EXPECT_FALSE(marks.ShownVaries);
    }
}

TEST_F(BlockStylesTest, PerEntityRecordsFollowTheCollectionOrder) {
    const std::uint32_t red = Session().Colors().StoreColor(1.0f, 0.0f, 0.0f);
    const std::uint32_t green = Session().Colors().StoreColor(0.0f, 1.0f, 0.0f);
    const std::uint16_t redSolid = Style(red, 0, 2.0);
    const std::uint16_t uncolouredDash = Style(RkCategory1LineStyle::kNoColor, 3, 0.25);
    Block nested = NewBlock();
    nested->AddEntity(Entity(false, uncolouredDash));
    Block block = NewBlock();
    block->AddBlock(nested);
    block->AddEntity(Entity(false, redSolid));
    RkgCountedPtr<RkDrwEntity> hidden = Entity(false, redSolid);
    // Clearing the behaviour hides the entity, but it still gets a record, with flags 0, so the
    // positions of the records stay in step with the items.
    hidden->GetSpecificBaseData()->SetBehaviour(0);
    block->AddEntity(hidden);

    RkMarkupTessParam parameters;
    // The green set here is where the cascade starts, and it reaches the items whose styles name
    // no colour: the two blocks and the nested entity.
    parameters.CascadedAttributes->lineStyle.SetLineColorIndex(green);
    GraphicsBlockStyle style;
    ComputeGraphicsBlockStyle(block, style, parameters);
    // An ASSERT, because the loop below reads five records without checking the size again.
    ASSERT_EQ(style.EntityStyles.size, 5u);
    EXPECT_FALSE(style.HasColor());  // the colours vary
    EXPECT_EQ(style.Mask, 0xFFFF);   // so do the patterns
    // The blocks have no record of their own and are expected with the solid mask and width 0.1.
    // The nested entity brings pattern 3, hence mask 0xF18F, and its own width of 0.25.
    struct Expected {
        std::uint8_t rgb[3];
        std::uint16_t mask;
        std::uint8_t flags;
        float width;
    };
    // Block, nested block, its entity, then the two entities; items without
    // a colour take the parameter's cascaded colour.
    const Expected expected[] = {{{0, 255, 0}, 0xFFFF, 1, 0.1f},
                                 {{0, 255, 0}, 0xFFFF, 1, 0.1f},
                                 {{0, 255, 0}, 0xF18F, 1, 0.25f},
                                 {{255, 0, 0}, 0xFFFF, 1, 2.0f},
                                 {{255, 0, 0}, 0xFFFF, 0, 2.0f}};
    for (std::uint32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const GraphicsEntityStyle& record = style.EntityStyles.data[i];
        EXPECT_EQ(record.red, expected[i].rgb[0]);
        EXPECT_EQ(record.green, expected[i].rgb[1]);
        EXPECT_EQ(record.blue, expected[i].rgb[2]);
        EXPECT_EQ(record.mask, expected[i].mask);
        EXPECT_EQ(record.flags, expected[i].flags);
        EXPECT_FLOAT_EQ(record.width, expected[i].width);
    }
}

TEST_F(BlockStylesTest, NestingPastTheWalkBoundRaisesInsteadOfOverflowing) {
    // A tree read from a file may nest without end; the bound stops it.
    Block top = NewBlock();
    Block inner = top;
    // The loop hangs kMaxWalkDepth blocks below the top one, so the chain is one level longer than
    // the walk accepts.
    for (std::uint32_t depth = 0; depth < palvex::detail::kMaxWalkDepth; ++depth) {
        Block next = NewBlock();
        inner->AddBlock(next);
        inner = next;
    }
    RkMarkupTessParam parameters;
    GraphicsBlockStyle style;
    EXPECT_THROW(ComputeGraphicsBlockStyle(top, style, parameters), RkStrongAssertFailed);
    // One level less is walked.
    GraphicsBlockStyle shallow;
    // Starting at the first child leaves exactly kMaxWalkDepth levels, the longest chain that is
    // still walked.
    Block second(top->GetBlock(0));
    EXPECT_NO_THROW(ComputeGraphicsBlockStyle(second, shallow, parameters));
}

}  // namespace

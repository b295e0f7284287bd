// The dimension value block: the texts it builds from its symbol, where the
// value line, the tolerance stack, the brackets and the texts above and below
// are drawn, the signs aligned, the outline, frame, line and arc, and the
// extent it reports. Expected positions are formed from what the block
// measured, by the rules of the block.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/dimensions/DimensionValueText.h"
#include "markup/representation/dimensions/RkKRiDimValue.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "support/MarkupBufferEntries.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::CountKind;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// A null pointer gives a default-constructed string with font, not one built from an empty string,
// so a part left null in BlockTexts reaches the block as a text that was not set.
RkStringWithFont Text(const char16_t* text) {
    return text != nullptr ? RkStringWithFont(RkString(text)) : RkStringWithFont();
}

// The defaults describe a bare value with no tolerance, brackets, frame or line. A test changes
// just the fields it is about, so changing a default here shifts the expectations of many tests at
// once.
struct BlockTexts {
    const char16_t* value = u"10.00";
    const char16_t* upper = nullptr;
    const char16_t* lower = nullptr;
    const char16_t* prefix = nullptr;
    const char16_t* suffix = nullptr;
    const char16_t* above = nullptr;
    const char16_t* below = nullptr;
    // Bracket characters as UTF-16 codes; 0 stands for no bracket.
    std::uint16_t opening = 0;
    std::uint16_t closing = 0;
    // Scale of the tolerance texts against the value text: at 0.5 two tolerances still fit in the
    // height of the value line, at 1.0 they rise above it.
    double scale = 1.0;
    std::uint8_t frameMode = RkKRiDimValue::kNoFrame;
    std::uint8_t lineMode = 0;
};

// Returns a raw pointer that the caller owns; the tests put it in a unique_ptr at once. The
// numbers 0.1 and -0.2 go in whatever the texts are, and no expectation reads them: what is
// compared comes from the strings. The block has no measurements until Layout has run.
RkKRiDimValue* MakeBlock(const BlockTexts& t) {
    return new RkKRiDimValue(t.scale, Text(t.value), t.frameMode, t.lineMode, 0.1, -0.2, t.opening, t.closing,
                             Text(t.upper), Text(t.lower), Text(t.prefix), Text(t.suffix), Text(t.above),
                             Text(t.below));
}

// What one Draw call leaves.
struct Drawn {
    std::vector<BufferEntry> entries;
    RkKRiFrame frame;
    // Negative until a call fills it in, since no test expects a negative width from Draw.
    float width = -1.0f;
    std::uint32_t depth = 0;

    // Keeps the order of the buffer, so comparing the result with a list checks the drawing order
    // as well as the strings.
    std::vector<std::string> TextsDrawn() const {
        std::vector<std::string> out;
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::Text) {
                out.push_back(e.text);
            }
        }
        return out;
    }
    // The translation a text is drawn at (its baseline), by its string.
    Point3 At(const std::string& text) const {
        // The first match wins, so a test that asks for positions must give its texts different
        // strings; two equal ones would both report the position of the first.
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::Text && e.text == text) {
                return e.matrix.GetTranslation();
            }
        }
        // Records the failure without ending the test and returns a default point, so the
        // comparisons that follow may fail as well; this message is the one to read first.
        ADD_FAILURE() << "no text " << text;
        return Point3();
    }
    // The pointers lead into entries, so they hold just as long as this Drawn lives and its
    // entries are left alone. Callers keep the Drawn in a named variable for that reason.
    std::vector<const BufferEntry*> PolyLines() const {
        std::vector<const BufferEntry*> out;
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::PolyLine) {
                out.push_back(&e);
            }
        }
        return out;
    }
};

// The arguments of Draw that the tests vary. The defaults are a first value at placement 0 with no
// offset, no line position and the texts drawn rather than the outline.
struct DrawCall {
    std::uint8_t placement = 0;
    std::uint8_t above = 0;
    std::uint8_t first = 1;
    std::uint8_t symbolAfter = 0;
    float offset = 0.0f;
    // Height of the value's line in the expectations: 0 and 1 put it at zero, 2 at half the
    // ascent, 3 at the full ascent.
    std::uint32_t linePosition = 0;
    std::uint8_t outlineOnly = 0;
};

// Carries the ascent from Layout to Draw: Layout writes it and Draw passes it on, so Layout has to
// run first. In a test that loops over rows the fixture lives through all of them, and Draw sees
// the ascent of the latest Layout.
class DimValueBlockTest : public palvex::test::RichTextTest {
protected:
    float Layout(RkKRiDimValue& block, std::uint16_t symbol = RkKRiDimValue::kNoSymbol, std::uint8_t after = 0) {
        // Reset on each call, so a height that Layout failed to write shows up as -1 and not as
        // the result of an earlier row.
        valueHeight = -1.0f;
        return block.Layout(param, symbol, after, ascent, valueHeight);
    }

    // Buffer and graphic state are new for each call, so the entries and the matrix depth in the
    // result come from this drawing alone.
    Drawn Draw(RkKRiDimValue& block, const DrawCall& call = DrawCall()) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        Drawn out;
        // A marker no test expects back. Where a test finds 0 afterwards, Draw must have written
        // the width itself.
        out.width = 7.0f;
        block.Draw(buffer, param, state, call.placement, call.above, call.first, 1, call.symbolAfter, ascent,
                   call.offset, out.width, out.frame, call.linePosition, call.outlineOnly);
        // Taken after the call: a matrix pushed and not popped by Draw would give something other
        // than the depth of 1 that the tests expect.
        out.depth = state.MatrixDepth();
        out.entries = DecodeBuffer(buffer);
        return out;
    }

    // The lower edge of a text: its baseline minus the descent of its last line. With a baseline
    // at 2.5 and a descent of 2.5 the text stands on 0. The rich text passed must be the one that
    // produced the string, or the descent belongs to another text.
    static float Bottom(const Drawn& drawn, const std::string& text, const RkgCountedPtr<RkLinesRichText>& rich) {
        return static_cast<float>(drawn.At(text).y) - rich->LastLineDescent();
    }

    float ascent = -1.0f;
    float valueHeight = -1.0f;
};

// Makes a string from a single UTF-16 unit, so it works for codes up to 0xFFFF; the cast would cut
// off the upper bits of a larger one.
std::string Utf8Char(std::uint32_t c) {
    const char16_t units[2] = {static_cast<char16_t>(c), 0};
    return palvex::test::Utf8(RkString(units));
}

// A symbol before a plain value is merged into the value's rich text: symbolWidth stays 0 and
// valueWidth grows. A symbol after it gets a rich text and a width of its own. The row's ownSymbol
// tells the two apart.
TEST_F(DimValueBlockTest, SymbolCharactersBecomeTextsBeforeOrAfterTheValue) {
    // Looked up through the same function rather than written as a literal, so the expectation
    // follows the symbol font's table.
    const std::string s25 = Utf8Char(GetSymbolFontCharacter(25));
    struct Row {
        std::uint16_t symbol;
        std::uint8_t after;
        std::vector<std::string> texts;
        bool ownSymbol;
    };
    // Merged does not mean one drawn text. Symbol 1 joins the digits as "SR10.00", while symbol 3
    // yields "S", a symbol character and the value as three texts, although all three lie in
    // valueRichText. 0x6E is the character code of "n".
    const Row rows[] = {
        {RkKRiDimValue::kNoSymbol, 0, {"10.00"}, false},
        {RkKRiDimValue::kNoSymbol, 1, {"10.00"}, false},
        {3, 0, {"S", s25, "10.00"}, false},
        {3, 1, {"10.00", "S", s25}, true},
        {1, 0, {"SR10.00"}, false},
        {2, 1, {"10.00", "CR"}, true},
        {0x6E, 0, {"n", "10.00"}, false},
    };
    for (const Row& row : rows) {
        // Puts the row into one number: symbol 3 with after 1 is reported as 31.
        SCOPED_TRACE(row.symbol * 10 + row.after);
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(BlockTexts()));
        const float total = Layout(*block, row.symbol, row.after);
        EXPECT_EQ(!block->symbolRichText.IsNull(), row.ownSymbol);
        EXPECT_EQ(total, block->totalWidth);
        // Holds without further terms because this block has no prefix, suffix or tolerance.
        EXPECT_EQ(total, block->symbolWidth + block->valueWidth);
        if (row.symbol == RkKRiDimValue::kNoSymbol) {
            EXPECT_EQ(block->symbolWidth, 0.0f);
            EXPECT_EQ(block->valueWidth, 25.0f);  // five characters of half an em at 10
        } else if (row.ownSymbol) {
            EXPECT_GT(block->symbolWidth, 0.0f);
            EXPECT_EQ(block->valueWidth, 25.0f);
        } else {
            // The symbol's width is inside valueWidth here, hence more than the 25 of the digits
            // alone.
            EXPECT_EQ(block->symbolWidth, 0.0f);
            EXPECT_GT(block->valueWidth, 25.0f);
        }
        DrawCall call;
        // Draw is told the side again, separately from Layout; the same value goes to both, so
        // that the symbol is drawn on the side it was laid out for.
        call.symbolAfter = row.after;
        const Drawn drawn = Draw(*block, call);
        EXPECT_EQ(drawn.TextsDrawn(), row.texts);
        EXPECT_EQ(drawn.width, 0.0f);
        EXPECT_EQ(drawn.depth, 1u);
    }
}

// An RTF value is a finished document, and the symbol is not merged into it: it gets its own rich
// text on both sides, unlike a plain value, where that happens just for a symbol after it. The
// side then decides nothing but the order.
TEST_F(DimValueBlockTest, AnRtfValueKeepsItsSymbolApart) {
    for (const std::uint8_t after : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(after);
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(BlockTexts()));
        // Replaces the plain text given to the constructor. It has to happen before Layout, which
        // builds the rich texts from valueText.
        MakeRtfDocument(u"10.00", block->valueText, param);
        ASSERT_TRUE(block->valueText.IsRtf());
        (void)Layout(*block, 1, after);
        ASSERT_FALSE(block->symbolRichText.IsNull());
        EXPECT_GT(block->symbolWidth, 0.0f);
        DrawCall call;
        call.symbolAfter = after;
        const Drawn drawn = Draw(*block, call);
        EXPECT_EQ(drawn.TextsDrawn(), after != 0 ? (std::vector<std::string>{"10.00", "SR"})
                                                 : (std::vector<std::string>{"SR", "10.00"}));
    }
}

// Checks the x position, which the order of the drawn texts alone would not prove: the symbol
// begins at valueWidth with no gap, and the value stays at 0.
TEST_F(DimValueBlockTest, SymbolAfterTheValueStartsWhereTheValueEnds) {
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(BlockTexts()));
    (void)Layout(*block, 1, 1);
    DrawCall call;
    call.symbolAfter = 1;
    const Drawn drawn = Draw(*block, call);
    EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("SR").x), block->valueWidth);
    EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("10.00").x), 0.0f);
}

// The block is as high as the larger of the value line and the stacked tolerances. One tolerance
// at scale 0.5 takes about half a line, two take about one line and do not exceed it, two at scale
// 1.0 take about two lines and do.
TEST_F(DimValueBlockTest, HeightsOfTheLineAndTheStack) {
    struct Row {
        BlockTexts texts;
        bool stackHigher;
    };
    BlockTexts single;
    single.upper = u"+0.1";
    single.scale = 0.5;
    // Each variant copies the one before and changes one field, so an edit to an earlier one
    // carries through to those after it.
    BlockTexts pairHalf = single;
    pairHalf.lower = u"-0.1";
    BlockTexts pairFull = pairHalf;
    pairFull.scale = 1.0;
    const Row rows[] = {{BlockTexts(), false}, {single, false}, {pairHalf, false}, {pairFull, true}};
    for (const Row& row : rows) {
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(row.texts));
        (void)Layout(*block);
        SCOPED_TRACE(block->blockHeight);
        float w = 0.0f;
        float h = 0.0f;
        ASSERT_TRUE(block->valueRichText->GetSize(w, h));
        // The value's height must be compared before the loop below, which reuses w and h for the
        // tolerances.
        EXPECT_EQ(valueHeight, h);
        EXPECT_EQ(block->lineHeight, h);
        EXPECT_EQ(ascent, block->valueRichText->FirstLineAscent());
        float stack = 0.0f;
        // An absent tolerance leaves its pointer null and adds nothing, so the stack of a bare
        // value is 0 and the line height wins.
        for (const auto* rich : {&block->upperToleranceRichText, &block->lowerToleranceRichText}) {
            if (!rich->IsNull()) {
                ASSERT_TRUE((*rich)->GetSize(w, h));
                stack += h;
            }
        }
        EXPECT_EQ(block->blockHeight, std::max(block->lineHeight, stack));
        EXPECT_EQ(block->blockHeight > block->lineHeight, row.stackHigher);
    }
}

// A lone tolerance at reduced scale stands on the value's descent. At full scale, or with two
// tolerances, the stack starts at zero, the bottom of the value line. The lower tolerance lies at
// the bottom and the upper one directly on top of it.
TEST_F(DimValueBlockTest, ToleranceStackSitsOnTheValueDescentOrOnZero) {
    struct Row {
        const char16_t* upper;
        const char16_t* lower;
        double scale;
        bool onDescent;
    };
    const Row rows[] = {
        {u"+0.1", nullptr, 0.5, true},
        {nullptr, u"-0.1", 0.5, true},
        {u"+0.1", nullptr, 1.0, false},
        {u"+0.1", u"-0.2", 0.5, false},
        {u"+0.1", u"-0.2", 1.0, false},
    };
    for (const Row& row : rows) {
        // Tells the rows apart in a failure message: both tolerances at scale 0.5 give 0.5 + 10 +
        // 100 = 110.5.
        SCOPED_TRACE(row.scale + (row.upper != nullptr ? 10 : 0) + (row.lower != nullptr ? 100 : 0));
        BlockTexts texts;
        texts.upper = row.upper;
        texts.lower = row.lower;
        texts.scale = row.scale;
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        (void)Layout(*block);
        const Drawn drawn = Draw(*block);
        const float base = row.onDescent ? block->valueRichText->LastLineDescent() : 0.0f;
        // With a descent of 0 both bases would be equal and the rows could not tell the two rules
        // apart.
        ASSERT_GT(block->valueRichText->LastLineDescent(), 0.0f);
        const float stackX = block->valueWidth;
        // Stays 0 without a lower tolerance, so the upper one is then expected right on the base.
        float lowerHeight = 0.0f;
        if (row.lower != nullptr) {
            float w = 0.0f;
            ASSERT_TRUE(block->lowerToleranceRichText->GetSize(w, lowerHeight));
            EXPECT_FLOAT_EQ(Bottom(drawn, palvex::test::Utf8(RkString(row.lower)), block->lowerToleranceRichText),
                            base);
        }
        if (row.upper != nullptr) {
            EXPECT_FLOAT_EQ(Bottom(drawn, "+0.1", block->upperToleranceRichText), lowerHeight + base);
            EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("+0.1").x), stackX);
        }
        if (row.upper != nullptr && row.lower != nullptr) {
            // Makes sure the stacking was really exercised: with a height of 0 the upper text
            // would pass even if it were drawn over the lower one.
            EXPECT_GT(lowerHeight, 0.0f);
        }
    }
}

// The text whose sign is narrower, or that has no sign, moves right until the digits of both
// tolerances start at the same x.
TEST_F(DimValueBlockTest, SignsOfDifferentAdvanceAlignTheDigits) {
    // Set before Layout, so that the texts are measured with them. The advances are in ems, and
    // they differ from each other so that every pairing of signs gives its own shift.
    fonts->advances[U'+'] = 0.75f;
    fonts->advances[U'-'] = 0.25f;
    struct Row {
        const char16_t* upper;
        const char16_t* lower;
        // Which text moves right and by how many ems of its font.
        float upperEms;
        float lowerEms;
    };
    // Plus over minus shifts the lower text by 0.75 - 0.25 = 0.5. Against a text without a sign
    // the whole advance of the other sign counts: "+0.1" over "0.2" shifts the lower by 0.75, and
    // "0.1" over "-0.2" shifts the upper by 0.25. At most one of the two texts moves.
    const Row rows[] = {
        {u"+0.1", u"-0.2", 0.0f, 0.5f},
        {u"-0.1", u"+0.2", 0.5f, 0.0f},
        {u"+0.1", u"0.2", 0.0f, 0.75f},
        {u"0.1", u"-0.2", 0.25f, 0.0f},
        {u"+0.1", u"+0.2", 0.0f, 0.0f},  // same first character: no shift
        {u"0.1", u"0.2", 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(palvex::test::Utf8(RkString(row.upper)) + " / " + palvex::test::Utf8(RkString(row.lower)));
        BlockTexts texts;
        texts.upper = row.upper;
        texts.lower = row.lower;
        texts.scale = 0.5;
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        (void)Layout(*block);
        const Drawn drawn = Draw(*block);
        const float stackX = block->valueWidth;
        // Each text's shift in ems is turned into a length with that text's own scale.
        const float upperScale = block->upperToleranceRichText->GetScale();
        const float lowerScale = block->lowerToleranceRichText->GetScale();
        // A scale of 0 would make the expected shift vanish, and the rows would pass without any
        // alignment.
        ASSERT_GT(lowerScale, 0.0f);
        const std::string upper = palvex::test::Utf8(RkString(row.upper));
        const std::string lower = palvex::test::Utf8(RkString(row.lower));
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At(upper).x), stackX + row.upperEms * upperScale);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At(lower).x), stackX + row.lowerEms * lowerScale);
    }
}

// The same rule as for the drawn block, here asked of the static function directly with single
// characters and a font key, so no layout or drawing can hide a wrong result.
TEST_F(DimValueBlockTest, SignAlignmentOffsetsGiveTheDifferenceToTheNarrowerSign) {
    fonts->advances[U'+'] = 0.75f;
    fonts->advances[U'-'] = 0.25f;
    const RkFontKey key = Key(u"Fake Sans", 10, 1);
    struct Row {
        char16_t upper;
        char16_t lower;
        float upperShift;
        float lowerShift;
    };
    // The characters are the first ones of the two texts. A digit counts as having no sign: '1'
    // over '2' and two equal signs both give no shift.
    const Row rows[] = {
        {u'+', u'-', 0.0f, 0.5f}, {u'-', u'+', 0.5f, 0.0f}, {u'+', u'1', 0.0f, 0.75f},
        {u'1', u'-', 0.25f, 0.0f}, {u'1', u'2', 0.0f, 0.0f}, {u'-', u'-', 0.0f, 0.0f},
    };
    for (const Row& row : rows) {
        // Both characters in one number: '+' (43) over '-' (45) is reported as 43045.
        SCOPED_TRACE(static_cast<int>(row.upper) * 1000 + row.lower);
        // Start negative, so an expected 0 proves that the function wrote the output.
        float upper = -1.0f;
        float lower = -1.0f;
        RkKRiDimValue::SignAlignmentOffsets(key, row.upper, row.lower, upper, lower);
        EXPECT_EQ(upper, row.upperShift * key.GetFontScale());
        EXPECT_EQ(lower, row.lowerShift * key.GetFontScale());
    }
}

// The brackets grow with the number of tolerance texts: as high as one tolerance text for one,
// twice as high for two. Along the line come value, opening bracket, tolerance and closing
// bracket, each starting where the one before ends.
TEST_F(DimValueBlockTest, BracketsSpanTheStackAtOneToleranceScalePerText) {
    struct Row {
        const char16_t* lower;
        float factor;
    };
    const Row rows[] = {{nullptr, 1.0f}, {u"-0.2", 2.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.factor);
        BlockTexts texts;
        texts.upper = u"+0.1";
        texts.lower = row.lower;
        texts.scale = 0.5;
        texts.opening = u'(';
        texts.closing = u')';
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        const float total = Layout(*block);
        float w = 0.0f;
        float toleranceHeight = 0.0f;
        float bracketHeight = 0.0f;
        ASSERT_TRUE(block->upperToleranceRichText->GetSize(w, toleranceHeight));
        // Comes last of the two, because w must hold the bracket's width for the comparison with
        // openingWidth below.
        ASSERT_TRUE(block->openingRichText->GetSize(w, bracketHeight));
        EXPECT_FLOAT_EQ(bracketHeight, row.factor * toleranceHeight);
        EXPECT_EQ(block->openingWidth, w);
        EXPECT_EQ(total, block->valueWidth + block->openingWidth + block->toleranceWidth + block->closingWidth);
        const Drawn drawn = Draw(*block);
        EXPECT_EQ(drawn.TextsDrawn().front(), "10.00");
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("(").x), block->valueWidth);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("+0.1").x), block->valueWidth + block->openingWidth);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At(")").x),
                        block->valueWidth + block->openingWidth + block->toleranceWidth);
    }
}

// Bracket characters alone draw nothing: they belong to the tolerance, and this block has none.
TEST_F(DimValueBlockTest, BracketsWithoutToleranceAreNotDrawn) {
    BlockTexts texts;
    texts.opening = u'(';
    texts.closing = u')';
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
    (void)Layout(*block);
    EXPECT_EQ(Draw(*block).TextsDrawn(), std::vector<std::string>{"10.00"});
}

// A first value starts at the offset. A second value ignores the offset and goes down by its block
// height, and by one more line height if it has a text below.
TEST_F(DimValueBlockTest, VerticalPositionOfFirstAndSecondValues) {
    struct Row {
        std::uint8_t first;
        std::uint8_t aboveFlag;
        const char16_t* above;
        const char16_t* below;
        std::uint8_t options;
        // y = offset? (else 0) - blockHeight? - lineHeight? + ascent? - descent?
        bool useOffset, minusBlock, minusLine, plusAscent, minusDescent;
    };
    // The ascent is added only when a first value has both the above flag and an above text;
    // either one alone changes nothing. The descent is subtracted for options 0x30, for first and
    // second values alike, but not for 0x10 alone.
    const Row rows[] = {
        {1, 0, nullptr, nullptr, 0, true, false, false, false, false},
        {1, 1, nullptr, nullptr, 0, true, false, false, false, false},
        {1, 1, u"A", nullptr, 0, true, false, false, true, false},
        {1, 0, u"A", nullptr, 0, true, false, false, false, false},
        {1, 0, nullptr, nullptr, 0x30, true, false, false, false, true},
        {1, 0, nullptr, nullptr, 0x10, true, false, false, false, false},
        {0, 0, nullptr, nullptr, 0, false, true, false, false, false},
        {0, 0, nullptr, u"B", 0, false, true, true, false, false},
        {0, 1, u"A", nullptr, 0x30, false, true, false, false, true},
    };
    int index = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(index++);
        BlockTexts texts;
        texts.above = row.above;
        texts.below = row.below;
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        // Option bits steer the text builders too: they are set for the drawing only.
        param.Options = 0;
        (void)Layout(*block);
        // param belongs to the fixture and lives through all rows, which is why the bits are
        // cleared again before the next Layout.
        param.Options = row.options;
        DrawCall call;
        call.first = row.first;
        call.above = row.aboveFlag;
        // Nonzero, so that a second value which wrongly took the offset in would be seen.
        call.offset = 3.0f;
        const Drawn drawn = Draw(*block, call);
        // For a second value with a text below and no tolerance, blockHeight equals lineHeight, so
        // y becomes 0 - line - line: two lines down.
        float y = row.useOffset ? 3.0f : 0.0f;
        if (row.minusBlock) {
            y -= block->blockHeight;
        }
        if (row.minusLine) {
            y -= block->lineHeight;
        }
        if (row.plusAscent) {
            y += ascent;
        }
        if (row.minusDescent) {
            y -= block->valueRichText->LastLineDescent();
        }
        // The value is the only text of its line here, so its lower edge is also the bottom of the
        // line.
        EXPECT_FLOAT_EQ(Bottom(drawn, "10.00", block->valueRichText), y);
        float belowHeight = 0.0f;
        if (row.below != nullptr) {
            float w = 0.0f;
            ASSERT_TRUE(block->belowRichText->GetSize(w, belowHeight));
            EXPECT_FLOAT_EQ(Bottom(drawn, "B", block->belowRichText), y - belowHeight);
        }
        // The reported extent starts below the text underneath; without one belowHeight stays 0
        // and the box starts at the line itself.
        EXPECT_FLOAT_EQ(drawn.frame.BoxY, y - belowHeight);
    }
}

// Placement 1 centres on the origin, 2 ends there, 0 and 3 start there. What is aligned is the
// whole line or, with alignWithPrefixAndSuffix at 0, the value alone, with prefix and suffix
// hanging over on either side.
TEST_F(DimValueBlockTest, PlacementAlignsTheWholeLineOrItsCore) {
    struct Row {
        std::uint8_t placement;
        std::uint8_t alignAll;
        float factor;  // x0 = -factor x alignment width, then the prefix when aligned by the core
    };
    const Row rows[] = {{0, 1, 0.0f}, {1, 1, 0.5f}, {2, 1, 1.0f}, {3, 1, 0.0f},
                        {0, 0, 0.0f}, {1, 0, 0.5f}, {2, 0, 1.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.placement * 10 + row.alignAll);
        BlockTexts texts;
        texts.prefix = u"2x";
        texts.suffix = u"TYP";
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        block->alignWithPrefixAndSuffix = row.alignAll;
        (void)Layout(*block);
        // Without real widths for prefix and suffix both kinds of alignment would give the same
        // positions.
        ASSERT_GT(block->prefixWidth, 0.0f);
        ASSERT_GT(block->suffixWidth, 0.0f);
        EXPECT_EQ(block->totalWidth, block->prefixWidth + block->valueWidth + block->suffixWidth);
        DrawCall call;
        call.placement = row.placement;
        const Drawn drawn = Draw(*block, call);
        const float w = row.alignAll != 0 ? block->totalWidth : block->valueWidth;
        // Worked through for a prefix of 10, a value of 25 and placement 1 aligned by the value:
        // x0 = -12.5 - 10 = -22.5, so the value starts at -12.5 and is centred on 0 whatever the
        // prefix measures.
        const float x0 = -row.factor * w - (row.alignAll != 0 ? 0.0f : block->prefixWidth);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("2x").x), x0);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("10.00").x), x0 + block->prefixWidth);
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("TYP").x), x0 + block->prefixWidth + block->valueWidth);
        EXPECT_EQ(drawn.TextsDrawn(), (std::vector<std::string>{"2x", "10.00", "TYP"}));
    }
}

TEST_F(DimValueBlockTest, TextsOfTheLineShareOneBaseline) {
    // Every text of the value line is drawn with its baseline at the largest last-line descent.
    BlockTexts texts;
    texts.prefix = u"P";
    texts.suffix = u"S";
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
    (void)Layout(*block);
    const Drawn drawn = Draw(*block);
    // A text with a smaller descent is raised to the common baseline, not placed with its own
    // lower edge at zero.
    const float d = std::max({block->prefixRichText->LastLineDescent(), block->suffixRichText->LastLineDescent(),
                              block->valueRichText->LastLineDescent()});
    for (const char* text : {"P", "10.00", "S"}) {
        EXPECT_FLOAT_EQ(static_cast<float>(drawn.At(text).y), d) << text;
    }
}

// The centre is that of the value, not of the whole line, so the prefix shifts both texts to the
// right. The text above stands on the block height, and the text below hangs with its upper edge
// at zero.
TEST_F(DimValueBlockTest, AboveAndBelowTextsAreCentredOverTheValue) {
    BlockTexts texts;
    texts.prefix = u"2x";
    texts.above = u"A";
    texts.below = u"BELOW TEXT WIDE";
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
    (void)Layout(*block);
    const Drawn drawn = Draw(*block);
    float aboveW = 0.0f, aboveH = 0.0f, belowW = 0.0f, belowH = 0.0f;
    ASSERT_TRUE(block->aboveRichText->GetSize(aboveW, aboveH));
    ASSERT_TRUE(block->belowRichText->GetSize(belowW, belowH));
    // Needed for the width expected at the end: the box takes the width of the lower text just
    // because that text is wider than the line.
    ASSERT_GT(belowW, block->totalWidth);
    EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("A").x), block->prefixWidth + (block->valueWidth - aboveW) / 2.0f);
    EXPECT_FLOAT_EQ(Bottom(drawn, "A", block->aboveRichText), block->blockHeight);
    // A text wider than the value gets a negative offset: with a prefix of 10, a value of 25 and a
    // text of 75 it starts at 10 + (25 - 75) / 2 = -15.
    EXPECT_FLOAT_EQ(static_cast<float>(drawn.At("BELOW TEXT WIDE").x),
                    block->prefixWidth + (block->valueWidth - belowW) / 2.0f);
    EXPECT_FLOAT_EQ(Bottom(drawn, "BELOW TEXT WIDE", block->belowRichText), -belowH);
    // Without a frame the extent is the running total, widened by the wider text.
    EXPECT_EQ(drawn.frame.BoxWidth, belowW);
    EXPECT_EQ(drawn.frame.BoxHeight, block->blockHeight + aboveH + belowH);
    EXPECT_EQ(drawn.frame.GetFrameType(), 1u);
}

// With outlineOnly the block is reduced to one closed rectangle over its total width. Its height
// is counted in whole value lines, one for the value and one for each text above or below, not
// measured from those texts.
TEST_F(DimValueBlockTest, OutlineOnlyDrawsOneRectangleAndNoText) {
    struct Row {
        const char16_t* above;
        const char16_t* below;
        float bottomLines;  // b = -bottomLines x lineHeight
        float heightLines;  // h = heightLines x lineHeight
    };
    const Row rows[] = {{nullptr, nullptr, 0.0f, 1.0f}, {nullptr, u"B", 1.0f, 2.0f}, {u"A", u"B", 1.0f, 3.0f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.heightLines);
        BlockTexts texts;
        texts.above = row.above;
        texts.below = row.below;
        texts.upper = u"+0.1";
        // A frame is asked for on purpose: a single polyline in the buffer shows that the outline
        // takes its place.
        texts.frameMode = 0;
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        (void)Layout(*block);
        DrawCall call;
        call.placement = 1;
        call.outlineOnly = 1;
        const Drawn drawn = Draw(*block, call);
        EXPECT_EQ(CountKind(drawn.entries, EntryKind::Text), 0u);
        const std::vector<const BufferEntry*> lines = drawn.PolyLines();
        ASSERT_EQ(lines.size(), 1u);
        const float x0 = -block->totalWidth / 2.0f;
        const float b = -row.bottomLines * block->lineHeight;
        // With texts above and below, b is -1 line and t is -1 + 3 = 2 lines: one line below the
        // value, the value itself, one line above.
        const float t = b + row.heightLines * block->lineHeight;
        // Five points from the lower left corner counterclockwise, with the first repeated to
        // close the rectangle.
        const float xs[] = {x0, x0 + block->totalWidth, x0 + block->totalWidth, x0, x0};
        const float ys[] = {b, b, t, t, b};
        // Must stop the test if it fails, because the loop reads five points by index.
        ASSERT_EQ(lines[0]->placed.size(), 5u);
        for (int i = 0; i < 5; ++i) {
            EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[i].x), xs[i]) << i;
            EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[i].y), ys[i]) << i;
        }
        EXPECT_EQ(drawn.width, 0.0f);
        EXPECT_EQ(drawn.depth, 1u);
    }
}

// Mode 0 frames the value alone, mode 1 the value with its tolerance and brackets, mode 2 the
// whole line with prefix and suffix. The box extends past its content by a quarter of the ascent
// on each side.
TEST_F(DimValueBlockTest, FrameModesCountTheirParts) {
    struct Row {
        std::uint8_t mode;
        bool prefixAndSuffix;
        bool tolerance;
        bool brackets;
    };
    // A frame that takes the tolerance in takes its brackets too.
    const Row rows[] = {{0, false, false, false}, {1, false, true, false}, {2, true, true, false},
                        {0, false, false, true},  {1, false, true, true},  {2, true, true, true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode * 10 + (row.brackets ? 1 : 0));
        BlockTexts texts;
        texts.prefix = u"2x";
        texts.suffix = u"H";
        texts.upper = u"+0.1";
        texts.lower = u"-0.1";
        texts.scale = 0.5;
        texts.frameMode = row.mode;
        if (row.brackets) {
            texts.opening = u'(';
            texts.closing = u')';
        }
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        block->frameType = 1;
        (void)Layout(*block);
        // Both widths are copied before Draw, which changes valueWidth in modes 1 and 2; reading
        // the members afterwards would count the tolerance twice.
        const float value = block->valueWidth;
        const float tolerance = block->toleranceWidth;
        const Drawn drawn = Draw(*block);
        const float margin = ascent / 4.0f;
        // Modes 0 and 1 leave the prefix outside, so their frame starts where the value starts.
        const float start = row.prefixAndSuffix ? 0.0f : block->prefixWidth;
        const float brackets = row.brackets ? block->openingWidth + block->closingWidth : 0.0f;
        // Guards the expected width: brackets that measured 0 would make their rows the same as
        // those without brackets.
        ASSERT_EQ(brackets > 0.0f, row.brackets);
        // In mode 1 with a value of 25, a tolerance of 10 and brackets of 5 together this is 40,
        // before the margin on both sides.
        const float width = value + (row.tolerance ? tolerance + brackets : 0.0f) +
                            (row.prefixAndSuffix ? block->prefixWidth + block->suffixWidth : 0.0f);
        EXPECT_FLOAT_EQ(drawn.frame.BoxX, start - margin);
        EXPECT_FLOAT_EQ(drawn.frame.BoxWidth, width + 2.0f * margin);
        EXPECT_FLOAT_EQ(drawn.frame.BoxY, -margin);
        EXPECT_FLOAT_EQ(drawn.frame.BoxHeight, block->blockHeight + 2.0f * margin);
        EXPECT_EQ(drawn.frame.GetFrameType(), 1u);
        // The drawn frame covers the same box.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        // Takes the extremes over all polylines, so the check does not depend on how many strokes
        // the frame is drawn with.
        for (const BufferEntry* line : drawn.PolyLines()) {
            for (const Point3& p : line->placed) {
                minX = std::min(minX, static_cast<float>(p.x));
                maxX = std::max(maxX, static_cast<float>(p.x));
                minY = std::min(minY, static_cast<float>(p.y));
                maxY = std::max(maxY, static_cast<float>(p.y));
            }
        }
        EXPECT_FLOAT_EQ(minX, drawn.frame.BoxX);
        EXPECT_FLOAT_EQ(maxX, drawn.frame.BoxX + drawn.frame.BoxWidth);
        EXPECT_FLOAT_EQ(minY, drawn.frame.BoxY);
        EXPECT_FLOAT_EQ(maxY, drawn.frame.BoxY + drawn.frame.BoxHeight);
        if (row.brackets && row.tolerance) {
            EXPECT_GE(maxX, drawn.At(")").x + block->closingWidth);
        }
        // Modes 1 and 2 widen the value by the tolerance until the next layout.
        EXPECT_EQ(block->valueWidth, value + (row.tolerance ? tolerance : 0.0f));
        (void)Layout(*block);
        EXPECT_EQ(block->valueWidth, value);
    }
}

// A frame type alone draws nothing: with the frame mode at none the extent is the plain total
// width without a margin, and it reports type 1 although the block holds 54.
TEST_F(DimValueBlockTest, WithoutFrameTheExtentIsTheRunningTotalOfTypeOne) {
    BlockTexts texts;
    texts.prefix = u"2x";
    texts.suffix = u"H";
    texts.upper = u"+0.1";
    texts.opening = u'(';
    texts.closing = u')';
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
    block->frameType = 54;
    (void)Layout(*block);
    DrawCall call;
    call.placement = 2;
    const Drawn drawn = Draw(*block, call);
    EXPECT_EQ(drawn.PolyLines().size(), 0u);
    // Placement 2 ends the line at the origin, so the box lies wholly to its left.
    EXPECT_FLOAT_EQ(drawn.frame.BoxX, -block->totalWidth);
    EXPECT_FLOAT_EQ(drawn.frame.BoxWidth, block->totalWidth);
    EXPECT_EQ(drawn.frame.GetFrameType(), 1u);
    EXPECT_EQ(drawn.width, 0.0f);
}

// Mode 1 runs along the value and its symbol, starting after the prefix. Mode 2 runs from the
// start of the line to its end. The line position sets nothing but the height.
TEST_F(DimValueBlockTest, LinesRunAlongTheirParts) {
    struct Row {
        std::uint8_t mode;
        std::uint32_t position;
        bool withSymbol;
        float yAscents;
        std::uint32_t type;
    };
    // Arc-length types (3, 17) run the line along the suffix too.
    const Row rows[] = {{1, 0, false, 0.0f, 0}, {1, 2, true, 0.5f, 0}, {1, 3, false, 1.0f, 0},
                        {2, 1, false, 0.0f, 0}, {2, 2, true, 0.5f, 0},  {1, 0, false, 0.0f, 17}};
    // Line mode 2 runs under the brackets of the tolerance too.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode * 10 + row.position);
        BlockTexts texts;
        texts.prefix = u"2x";
        texts.suffix = u"H";
        texts.upper = u"+0.1";
        texts.opening = u'[';
        texts.closing = u']';
        texts.lineMode = row.mode;
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        // Type 17 makes the mode 1 line take in the suffix and adds a second polyline, the arc;
        // type 0 does neither.
        block->dimensionType = row.type;
        (void)Layout(*block, row.withSymbol ? 1 : RkKRiDimValue::kNoSymbol, row.withSymbol ? 1 : 0);
        DrawCall call;
        call.linePosition = row.position;
        const Drawn drawn = Draw(*block, call);
        const std::vector<const BufferEntry*> all = drawn.PolyLines();
        // The arc of the arc-length types comes after the line.
        ASSERT_EQ(all.size(), row.type == 17 ? 2u : 1u);
        // The line is drawn before the arc, so the first polyline is the line in both cases.
        const std::vector<const BufferEntry*> lines(all.begin(), all.begin() + 1);
        ASSERT_EQ(lines[0]->placed.size(), 2u);
        float start = 0.0f;
        // symbolWidth is 0 in the rows without a symbol, so one formula serves all rows.
        float width = block->symbolWidth + block->valueWidth;
        if (row.mode == 1) {
            start = block->prefixWidth;
            width += row.type == 17 ? block->suffixWidth : 0.0f;
        } else {
            width += block->prefixWidth + block->openingWidth + block->toleranceWidth + block->closingWidth +
                     block->suffixWidth;
        }
        EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[0].x), start);
        EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[1].x), start + width);
        EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[0].y), row.yAscents * ascent);
        EXPECT_FLOAT_EQ(static_cast<float>(lines[0]->placed[1].y), row.yAscents * ascent);
    }
}

// The arc is drawn for type 3 on first and second values, for type 17 on a first value only, and
// not for type 1. It spans the value alone; the suffix is there to show that its width does not
// move the arc.
TEST_F(DimValueBlockTest, ArcOverTheValueForArcLengthTypes) {
    struct Row {
        std::uint32_t type;
        std::uint8_t first;
        bool arc;
    };
    const Row rows[] = {{3, 1, true}, {3, 0, true}, {17, 1, true}, {17, 0, false}, {1, 1, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type * 10 + row.first);
        BlockTexts texts;
        texts.suffix = u"H";
        std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
        block->dimensionType = row.type;
        (void)Layout(*block);
        DrawCall call;
        call.first = row.first;
        const Drawn drawn = Draw(*block, call);
        const std::vector<const BufferEntry*> lines = drawn.PolyLines();
        ASSERT_EQ(lines.size(), row.arc ? 1u : 0u);
        if (!row.arc) {
            continue;
        }
        // Relative to the block's origin, which a second value moves down.
        const double y0 = Bottom(drawn, "10.00", block->valueRichText);
        const double r = ascent;
        // The ends of the arc are 2r apart and centred over the value: with a value of 25 and an
        // ascent of 8, x1 = (25 - 16) / 2 = 4.5 and the arc ends at 4.5 and 20.5.
        const double x1 = (block->valueWidth - 2.0 * r) / 2.0;
        const std::vector<Point3>& p = lines[0]->placed;
        ASSERT_GE(p.size(), 3u);
        // The points run from right to left, so the first one is the right end.
        EXPECT_NEAR(p.front().x, x1 + 2.0 * r, 1e-4);
        EXPECT_NEAR(p.front().y - y0, r, 1e-4);
        EXPECT_NEAR(p.back().x, x1, 1e-4);
        EXPECT_NEAR(p.back().y - y0, r, 1e-4);
        // About (x1 + r, -r): every point at the same distance, in 2 degree steps.
        const double radius = std::sqrt(5.0) * r;
        for (const Point3& q : p) {
            EXPECT_NEAR(std::hypot(q.x - (x1 + r), q.y - y0 + r), radius, 1e-3);
        }
        // Twice atan(1/2), about 53.13 degrees whatever r is. In 2 degree steps this makes 53.13 /
        // 2 + 2, about 28.6, so 28 or 29 points pass; the tolerance of 1 leaves room for how the
        // last, shorter step is counted.
        const double sweep = 2.0 * std::atan2(r, 2.0 * r) * 180.0 / M_PI;
        EXPECT_NEAR(static_cast<double>(p.size()), sweep / 2.0 + 2.0, 1.0);
    }
}

// A default block has no texts at all, yet Layout and Draw must run through: widths and height
// come out as 0, no rich text is made, and the matrix depth is as after any other drawing.
TEST_F(DimValueBlockTest, EmptyBlockAndTextAngle) {
    RkKRiDimValue block;
    EXPECT_EQ(block.frameMode, RkKRiDimValue::kNoFrame);
    EXPECT_EQ(block.toleranceTextScale, 1.0);
    EXPECT_EQ(block.alignWithPrefixAndSuffix, 1);
    // A height from before, to show that Layout sets it to 0 even when there is no value to
    // measure.
    valueHeight = 5.0f;
    EXPECT_EQ(block.Layout(param, RkKRiDimValue::kNoSymbol, 0, ascent, valueHeight), 0.0f);
    EXPECT_EQ(valueHeight, 0.0f);
    EXPECT_TRUE(block.valueRichText.IsNull());
    EXPECT_EQ(block.MaxTextAngle(), 0.0f);
    const Drawn drawn = Draw(block);
    EXPECT_EQ(drawn.TextsDrawn().size(), 0u);
    EXPECT_EQ(drawn.frame.BoxWidth, 0.0f);
    EXPECT_EQ(drawn.depth, 1u);
}

// Clearing a text and laying out again must drop its rich text and its width, or the total would
// still count a tolerance that is no longer there.
TEST_F(DimValueBlockTest, LayoutAgainReplacesTheRichTexts) {
    BlockTexts texts;
    texts.upper = u"+0.1";
    std::unique_ptr<RkKRiDimValue> block(MakeBlock(texts));
    (void)Layout(*block);
    // Kept only to show that the first layout did build a rich text. The second layout may release
    // the object, so the pointer is compared with null and not followed.
    const RkLinesRichText* first = block->upperToleranceRichText.GetPointer();
    block->upperToleranceText = RkStringWithFont();
    (void)Layout(*block);
    EXPECT_TRUE(block->upperToleranceRichText.IsNull());
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(block->toleranceWidth, 0.0f);
    EXPECT_EQ(block->totalWidth, block->valueWidth);
}

// Gives one rich text at a time the largest angle, so a slot that MaxTextAngle left out would fail
// under its own index.
TEST_F(DimValueBlockTest, MaxTextAngleReadsAllTenRichTexts) {
    // Builds a rich text of one line with a single run at the given angle and lays it out. Each
    // call makes a new object, so changing one slot does not touch the others.
    const auto angled = [this](float angle) {
        RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText());
        RkgCountedPtr<RkRichText> run(new RkRichText(RkString(u"x"), sans, false, 0.0f, 1.0f, kRichTextNoColor, 0,
                                                     angle, 1.0f, 0.0f, 0));
        lines->AddLine(RkgCountedPtr<RkBaseRichText>(run.GetPointer()));
        RichTextLayoutState state;
        (void)lines->Layout(param, state);
        return lines;
    };
    RkKRiDimValue block;
    // Points at the members of the block itself, so assigning through a slot changes what
    // MaxTextAngle reads. A further rich text in the block needs an entry here and a higher loop
    // bound.
    RkgCountedPtr<RkLinesRichText>* const slots[] = {
        &block.symbolRichText,         &block.valueRichText,          &block.prefixRichText,
        &block.suffixRichText,         &block.aboveRichText,          &block.belowRichText,
        &block.upperToleranceRichText, &block.lowerToleranceRichText, &block.openingRichText,
        &block.closingRichText,
    };
    // Checks the helper first: if the angle did not reach the rich text, the failures below would
    // say nothing about the block.
    ASSERT_EQ(angled(30.0f)->TextAngle(), 30.0f);
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Refills every slot, because the round before left its own one null.
        for (RkgCountedPtr<RkLinesRichText>* slot : slots) {
            *slot = angled(10.0f);
        }
        *slots[i] = angled(30.0f);
        EXPECT_EQ(block.MaxTextAngle(), 30.0f);
        *slots[i] = nullptr;
        // With one slot null the other nine decide, which also shows that a null rich text is
        // skipped wherever it stands.
        EXPECT_EQ(block.MaxTextAngle(), 10.0f);
    }
    for (RkgCountedPtr<RkLinesRichText>* slot : slots) {
        *slot = angled(-20.0f);
    }
    // The maximum starts from 0, so angles that are all negative give 0 and not -20.
    EXPECT_EQ(block.MaxTextAngle(), 0.0f);
}

}  // namespace

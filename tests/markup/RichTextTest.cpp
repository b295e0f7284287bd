// Rich-text elements, runs, lines, the plain-string builder and the drawing
// of a block, over the fake font manager: every code point advances 0.5 em,
// ascent 0.8, descent -0.2, font scale 1, 96 dots per inch.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/SymbolFontName.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/DrawRichText.h"
#include "markup/richtext/RichTextBuilder.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RkRichText.h"
#include "RichTextSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using palvex::test::RichTextTest;
using palvex::test::Utf8;

// --- Element base -------------------------------------------------------

TEST_F(RichTextTest, FontNamesKeysAndChains) {
    fonts->types[u"Stroke Font"] = FontType5;
    RkRichText run;
    run.SetFontName(RkString(u"Stroke Font"));
    EXPECT_EQ(Utf8(run.GetFontName()), "Stroke Font");
    EXPECT_EQ(run.GetFontType(), FontType5);
    run.SetFontName(RkString(u"QRV UNKNOWN"));
    run.SetFontName(RkString(u""));
    run.SetFontName(RkString());
    EXPECT_EQ(Utf8(run.GetFontName()), "Stroke Font");
    EXPECT_EQ(run.GetFontType(), FontType5);

    // A valid key without a font name stands for nothing; a given key stands
    // whatever the name; otherwise the key's family must be the name.
    RkFontKey key;
    RkRichText unnamed(RkString(u"a"), sans, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f, 1.0f, 0.0f, 0);
    EXPECT_FALSE(unnamed.CurrentFontKey(param, key));
    EXPECT_TRUE(key == sans);
    unnamed.SetFontName(RkString(u"Other"));
    EXPECT_FALSE(unnamed.CurrentFontKey(param, key));
    unnamed.SetFontName(RkString(u"Fake Sans"));
    EXPECT_TRUE(unnamed.CurrentFontKey(param, key));
    RkRichText given(RkString(u"a"), sans, true, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f, 1.0f, 0.0f, 0);
    given.SetFontName(RkString(u"Other"));
    EXPECT_TRUE(given.CurrentFontKey(param, key));

    // Width of a chain is the sum of its elements' widths; SplitAfterBlanks
    // skips the blanks after the element and hands out the rest.
    RkgCountedPtr<RkRichText> a = Run(u"aa", sans);
    RkgCountedPtr<RkRichText> blank1 = Run(u" ", sans);
    RkgCountedPtr<RkRichText> blank2 = Run(u"", sans);
    RkgCountedPtr<RkRichText> b = Run(u"bbbb", sans);
    a->SetNext(blank1);
    a->AppendToChain(blank2);
    a->AppendToChain(b);
    a->SetNext(a);  // never its own next
    EXPECT_TRUE(a->GetNext() == blank1.GetPointer());
    RichTextLayoutState state;
    EXPECT_EQ(a->Layout(param, state), 35.0f);  // (2 + 1 + 0 + 4) x 0.5 em at the key's size 10
    EXPECT_EQ(a->Width(), a->ElementWidth() + blank1->ElementWidth() + blank2->ElementWidth() + b->ElementWidth());
    EXPECT_EQ(a->Width(), 35.0f);
    RkgCountedPtr<RkBaseRichText> rest;
    a->SplitAfterBlanks(rest);
    EXPECT_TRUE(rest == b.GetPointer());
    EXPECT_TRUE(a->GetNext() == blank1.GetPointer());
    EXPECT_FALSE(blank2->GetNext());
    b->SplitAfterBlanks(rest);
    EXPECT_FALSE(rest);
}

TEST_F(RichTextTest, TextSizeRules) {
    RkRichText run(RkString(u"a"), sans, false, 0.0f, 1.5f, kRichTextNoColor, 0, 0.0f, 1.0f, 0.0f, 0);
    param.Options = 0x08;
    param.TextSizeDivisor = 2.0;
    param.UseTextScale = 0;
    param.TextScale = 3.0;
    // 10 / 2 x size factor, and a default size is never converted to pixels.
    EXPECT_EQ(run.TextSize(0.0f, param, sans), 7.5f);
    param.Options = 0x08 | 0x04;
    EXPECT_EQ(run.TextSize(0.0f, param, sans), 7.5f);
    param.UseTextScale = 1;
    EXPECT_EQ(run.TextSize(0.0f, param, sans), 22.5f);
    EXPECT_FLOAT_EQ(run.TextSize(1.0f, param, sans), static_cast<float>(96.0 / 25.4 * 1.5));
    param.Options = 0x08 | 0x04 | 0x02;
    EXPECT_EQ(run.TextSize(1.0f, param, sans), 1.5f);
    param.FixedTextHeight = 4.0f;
    param.Options = 0x08;
    EXPECT_EQ(run.TextSize(0.0f, param, sans), 6.0f);
    EXPECT_EQ(run.TextSize(2.0f, param, sans), 3.0f);
    // Without 0x08: the fixed height, else the key's size, else 10.
    param.Options = 0;
    EXPECT_EQ(run.TextSize(2.0f, param, sans), 6.0f);
    param.FixedTextHeight = 0.0f;
    EXPECT_EQ(run.TextSize(2.0f, param, Key(u"Fake Sans", 12, 1)), 18.0f);
    EXPECT_EQ(run.TextSize(2.0f, param, RkFontKey()), 15.0f);
}

TEST_F(RichTextTest, ColoursOfElements) {
    RkRichText own(RkString(u"a"), sans, false, 0.0f, 1.0f, 0x00FF00, 0, 0.0f, 1.0f, 0.0f, 0);
    RkRichText none(RkString(u"a"), sans, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f, 1.0f, 0.0f, 0);
    param.BaseTextColor[0] = 1;
    param.BaseTextColor[1] = 2;
    param.BaseTextColor[2] = 3;
    EXPECT_EQ(own.ApplyColor(param), 0x00FF00u);
    EXPECT_EQ(none.ApplyColor(param), 0x030201u);
    param.DefaultTextColor = 0x0000AA;
    EXPECT_EQ(none.ApplyColor(param), 0x0000AAu);
    EXPECT_EQ(own.ApplyColor(param), 0x00FF00u);
    param.ForcedTextColor = 0x123456;
    EXPECT_EQ(own.ApplyColor(param), 0x123456u);
    EXPECT_EQ(none.ApplyColor(param), 0x123456u);

    // A colour already current writes no entry, but the stack is pushed so
    // that the pop stays balanced and restores what was on top.
    RkMarkupTessData data;
    RkKGraphicState graphics;
    EXPECT_FALSE(none.PushElementColor(data, graphics));
    EXPECT_TRUE(CodesOf(data).empty());
    graphics.SetColor(0, 255, 0);
    ASSERT_TRUE(own.PushElementColor(data, graphics));
    EXPECT_TRUE(CodesOf(data).empty());
    graphics.SetColor(9, 9, 9);
    own.PopElementColor(data, graphics);
    RkMarkupTessData expected;
    expected.SetColor(0, 255, 0);
    EXPECT_EQ(CodesOf(data), CodesOf(expected));
    ASSERT_NE(graphics.GetCurrentColor(), nullptr);
    EXPECT_EQ(graphics.GetCurrentColor()[0], 0);
    EXPECT_EQ(graphics.GetCurrentColor()[1], 255);
}

// --- Runs --------------------------------------------------------------

TEST_F(RichTextTest, RunLayoutMeasuresWithTheFontHeight) {
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkRichText> run = Run(u"Ax", sans);
    RichTextLayoutState state;
    EXPECT_EQ(run->Layout(param, state), 2.0f);
    EXPECT_EQ(run->ElementWidth(), 2.0f);
    EXPECT_EQ(run->Ascent(), 1.6f);
    EXPECT_EQ(run->Descent(), 0.4f);
    EXPECT_EQ(run->Height(), 2.0f);
    EXPECT_EQ(state.ascent, 1.6f);
    EXPECT_EQ(state.height, 2.0f);
    EXPECT_EQ(state.width, 2.0f);
    EXPECT_EQ(state.scale, 2.0f);
    EXPECT_EQ(run->GetScale(), 2.0f);

    // Character spacing widens a resolved run by (n - 1) x spacing before the
    // height applies; a superscript keeps the ascent of the full height.
    RkgCountedPtr<RkRichText> spaced(new RkRichText(RkString(u"abc"), sans, false, 0.0f, 1.0f, kRichTextNoColor, 2,
                                                    0.0f, 1.0f, 0.25f, 0));
    spaced->SetFontName(RkString(u"Fake Sans"));
    RichTextLayoutState second;
    EXPECT_EQ(spaced->Layout(param, second), (1.5f + 0.5f) * 2.0f);
    EXPECT_EQ(spaced->Ascent(), 1.6f);
    EXPECT_EQ(second.scale, 2.0f);
}

TEST_F(RichTextTest, RunsOverflowTheMaximumWidthButNeverTheFirst) {
    param.FixedTextHeight = 10.0f;
    param.MaxTextWidth = 100.0f;
    RkgCountedPtr<RkRichText> first = Run(u"aaaaaaaaaaaaaa", sans);  // 70
    RkgCountedPtr<RkRichText> blank = Run(u" ", sans);
    RkgCountedPtr<RkRichText> second = Run(u"bbbbbbbb", sans);  // 40
    RichTextLayoutState state;
    EXPECT_EQ(second->Layout(param, state), 40.0f);
    state.Reset();
    state.width = 70.0f;
    EXPECT_EQ(second->Layout(param, state), 0.0f);
    EXPECT_EQ(state.overflow, 1);
    // A line of them splits after the blanks.
    first->SetNext(blank);
    blank->SetNext(second);
    RkLinesRichText lines;
    lines.AddLine(first);
    RichTextLayoutState unused;
    EXPECT_EQ(lines.Layout(param, unused), 75.0f);
    ASSERT_EQ(lines.LineCount(), 2u);
    EXPECT_TRUE(lines.Line(1) == second.GetPointer());
    EXPECT_EQ(lines.LineHeightAt(1), 10.0f);
    EXPECT_EQ(lines.Height(), 20.0f);
    EXPECT_EQ(lines.FirstElementWidth(0), 70.0f);
    EXPECT_EQ(lines.FirstElementWidth(1), 40.0f);
    EXPECT_EQ(lines.FirstElementWidth(2), 0.0f);
    EXPECT_THROW(lines.LineHeightAt(2), RkStrongAssertFailed);
    // The width limit counts the text scale when it is used.
    param.TextScale = 2.0;
    RkLinesRichText wide;
    RkgCountedPtr<RkRichText> a = Run(u"aaaaaaaaaaaaaa", sans);
    a->SetNext(Run(u"bbbbbbbb", sans));
    wide.AddLine(a);
    wide.Layout(param, unused);
    EXPECT_EQ(wide.LineCount(), 1u);
}

TEST_F(RichTextTest, LengthEstimateSteersTheRun) {
    rkfontmgr::detail::LengthEstimate estimate;
    estimate.length = 3.0f;
    estimate.characterWidth = 0.25f;
    estimate.descentRatio = 0.25f;
    estimate.ascent = 0.75f;
    estimate.descent = 0.125f;
    estimate.heightFactor = 1.5f;
    fonts->estimate = estimate;
    fonts->types[u"Stroke Font"] = FontType5;
    // The name is not the key's family: the font is not resolved and the
    // estimate stands.
    auto run = [this](float spacing) {
        RkgCountedPtr<RkRichText> element(new RkRichText(RkString(u"abcd"), sans, false, 0.0f, 1.0f,
                                                         kRichTextNoColor, 0, 0.0f, 1.0f, spacing, 0));
        element->SetFontName(RkString(u"Stroke Font"));
        return element;
    };
    param.Options = 0x10;
    RkgCountedPtr<RkRichText> ratio = run(0.5f);
    RichTextLayoutState state;
    // d = 3 x (1 - 0.5) x 0.25; E - d = 2.625 against 4 x 0.5 measured, size 10.
    EXPECT_EQ(ratio->Layout(param, state), 26.25f);
    EXPECT_EQ(ratio->GetWidthFactor(), 1.3125f);
    EXPECT_EQ(ratio->GetEstimatedCharacterWidth(), 0.25f);
    EXPECT_EQ(ratio->GetHeightFactor(), 1.5f);
    EXPECT_EQ(ratio->Ascent(), 10.0f);
    EXPECT_EQ(ratio->Descent(), 2.5f);
    RkFontKey key;
    ratio->CurrentFontKey(param, key);
    EXPECT_EQ(static_cast<unsigned>(static_cast<unsigned char>(key.GetAttributes())) & 128u, 0u)
        << "the attribute goes to the layout's key, not the run's";

    // Without ratio spacing the estimate's ascent and descent scale with the height.
    param.Options = 0;
    RkgCountedPtr<RkRichText> plain = run(0.0f);
    state.Reset();
    EXPECT_EQ(plain->Layout(param, state), 30.0f);
    EXPECT_EQ(plain->GetWidthFactor(), 1.5f);
    EXPECT_EQ(plain->Ascent(), 7.5f);
    EXPECT_EQ(plain->Descent(), 1.25f);

    // A declined estimate resolves the font: the measured width stands.
    fonts->estimate.reset();
    RkgCountedPtr<RkRichText> measured = run(0.0f);
    state.Reset();
    EXPECT_EQ(measured->Layout(param, state), 20.0f);
    EXPECT_EQ(measured->GetWidthFactor(), 1.0f);
    EXPECT_EQ(measured->Ascent(), 8.0f);
}

TEST_F(RichTextTest, ColouredRunEmitsColourFontMatrixTextAndRestores) {
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkRichText> run(new RkRichText(RkString(u"Ax"), sans, false, 0.0f, 1.0f, 0x0000FF, 0, 0.0f, 1.0f,
                                                 0.0f, 0));
    run->SetFontName(RkString(u"Fake Sans"));
    RichTextLayoutState state;
    run->Layout(param, state);
    RkMarkupTessData data;
    RkKGraphicState graphics;
    graphics.SetColor(0, 255, 0);
    RichTextDrawState pen;
    pen.penX = 3.0f;
    pen.penY = 4.0f;
    run->Draw(data, param, graphics, pen);
    EXPECT_EQ(pen.penX, 5.0f);
    EXPECT_EQ(graphics.MatrixDepth(), 1u);

    RkMarkupTessData expected;
    expected.SetColor(255, 0, 0);
    expected.BeginFont(sans);
    float matrix[16];
    Matrix(matrix, 2.0, 2.0, 3.0, 4.0);
    expected.BeginMatrix(matrix);
    const float values[2] = {1.0f, 1.0f};
    expected.BeginText(RkString(u"Ax"), values, 2);
    expected.EndMatrix();
    expected.SetColor(0, 255, 0);
    ExpectSameEntries(data, expected);
}

TEST_F(RichTextTest, SpacedRunDrawsCharacterByCharacter) {
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkRichText> run(new RkRichText(RkString(u"ab"), sans, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f,
                                                 1.0f, 0.5f, 0));
    run->SetFontName(RkString(u"Fake Sans"));
    RichTextLayoutState state;
    run->Layout(param, state);
    RkMarkupTessData data;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    run->Draw(data, param, graphics, pen);

    // Each character in its own block; the state moves by its advance plus
    // the gap (0.5 / scale) / width factor, in the run's scaled units.
    RkMarkupTessData expected;
    expected.SetColor(0, 0, 0);
    expected.BeginFont(sans);
    float matrix[16];
    const float values[2] = {0.5f, 1.0f};
    Matrix(matrix, 2.0, 2.0, 0.0, 0.0);
    expected.BeginMatrix(matrix);
    expected.BeginText(RkString(u"a"), values, 2);
    expected.EndMatrix();
    Matrix(matrix, 2.0, 2.0, 2.0, 0.0);
    expected.BeginMatrix(matrix);
    expected.BeginText(RkString(u"b"), values, 2);
    expected.EndMatrix();
    // The state's own colour (white) comes back.
    expected.SetColor(255, 255, 255);
    ExpectSameEntries(data, expected);
    EXPECT_EQ(pen.penX, 3.0f);
}

TEST_F(RichTextTest, ScriptPositionsAndEmptyRuns) {
    param.FixedTextHeight = 2.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    const struct {
        std::uint32_t script;
        const char16_t* text;
        double scale;
        double raise;
    } cases[] = {{0, u"a", 2.0, 0.0}, {1, u"a", 1.0, 0.0}, {2, u"a", 1.0, 1.0}, {0, u"", 2.0, 0.0}};
    for (const auto& c : cases) {
        RkgCountedPtr<RkRichText> run(new RkRichText(RkString(c.text), sans, false, 0.0f, 1.0f, kRichTextNoColor,
                                                     c.script, 0.0f, 1.0f, 0.0f, 0));
        run->SetFontName(RkString(u"Fake Sans"));
        RichTextLayoutState state;
        run->Layout(param, state);
        RkMarkupTessData data;
        RkKGraphicState graphics;
        RichTextDrawState pen;
        pen.penY = 5.0f;
        run->Draw(data, param, graphics, pen);
        RkMarkupTessData expected;
        expected.SetColor(0, 0, 0);
        expected.BeginFont(sans);
        float matrix[16];
        Matrix(matrix, c.scale, c.scale, 0.0, 5.0 + c.raise);
        expected.BeginMatrix(matrix);
        const float values[2] = {std::char_traits<char16_t>::length(c.text) * 0.5f, 1.0f};
        expected.BeginText(RkString(c.text), values, 2);
        expected.EndMatrix();
        expected.SetColor(255, 255, 255);
        ExpectSameEntries(data, expected);
    }
}

// --- Lines -------------------------------------------------------------

TEST_F(RichTextTest, LinesBeforeAndWithoutLayout) {
    RkLinesRichText lines;
    float w = 9.0f;
    float h = 9.0f;
    EXPECT_FALSE(lines.GetSize(w, h));
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(lines.FirstLineAscent(), 0.0f);
    EXPECT_EQ(lines.LastLineAscent(), 0.0f);
    RichTextLayoutState state;
    EXPECT_EQ(lines.Layout(param, state), 0.0f);
    EXPECT_TRUE(lines.GetSize(w, h));
    EXPECT_EQ(w, 0.0f);
    EXPECT_EQ(h, 0.0f);
    EXPECT_EQ(lines.TextAngle(), 0.0f);
    EXPECT_EQ(lines.FirstElementWidth(0), 0.0f);
    // Kept as the engine relies on it: these need a line.
    EXPECT_THROW(lines.AddToLastLineHeight(1.0f), RkStrongAssertFailed);
    param.Options = 0x10;
    EXPECT_THROW(lines.AppendLines(RkStringWithFont(RkString(u"a")), param, 1.0f), RkStrongAssertFailed);
}

TEST_F(RichTextTest, LineSpacingAndTrailingDescent) {
    param.FixedTextHeight = 10.0f;
    auto build = [this](float addend, float factor) {
        RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
        lines->AddLine(Run(u"a", sans));
        lines->AddLine(Run(u"b", sans));
        lines->AddLine(Run(u"c", sans));
        lines->SetLineSpacing(addend, factor);
        RichTextLayoutState state;
        lines->Layout(param, state);
        return lines;
    };
    float addend = 0.0f;
    float factor = 0.0f;
    RkgCountedPtr<RkLinesRichText> plain = build(0.0f, 1.0f);
    EXPECT_FALSE(plain->GetLineSpacing(addend, factor));
    EXPECT_EQ(plain->Height(), 30.0f);
    // Factor 1.5: every line but the last grows by half its descent (2).
    RkgCountedPtr<RkLinesRichText> factored = build(0.0f, 1.5f);
    EXPECT_EQ(factored->LineHeightAt(0), 11.0f);
    EXPECT_EQ(factored->LineHeightAt(1), 11.0f);
    EXPECT_EQ(factored->LineHeightAt(2), 10.0f);
    EXPECT_EQ(factored->Height(), 32.0f);
    // An addend wins over the factor.
    RkgCountedPtr<RkLinesRichText> added = build(2.0f, 1.5f);
    EXPECT_EQ(added->LineHeightAt(0), 12.0f);
    EXPECT_EQ(added->LineHeightAt(2), 10.0f);
    EXPECT_EQ(added->Height(), 34.0f);
    EXPECT_TRUE(added->GetLineSpacing(addend, factor));
    EXPECT_EQ(addend, 2.0f);

    // Option 0x10 takes the last line's descent out of the height, unless 0x20
    // keeps it. It also selects ratio spacing: a run is as high as its size
    // (10) over a descent of 0.1 of it.
    param.Options = 0x10;
    RkgCountedPtr<RkLinesRichText> trimmed = build(0.0f, 1.0f);
    EXPECT_EQ(trimmed->LineHeightAt(1), 11.0f);
    EXPECT_EQ(trimmed->LineHeightAt(2), 10.0f);
    EXPECT_EQ(trimmed->Height(), 32.0f);
    EXPECT_EQ(trimmed->LineSpacing(), 1.0f);
    param.Options = 0x10 | 0x20;
    EXPECT_EQ(build(0.0f, 1.0f)->Height(), 33.0f);

    // Appending lines below: the last line before grows by the new block's
    // last descent x factor, the block by the new height.
    param.Options = 0x10;
    trimmed->AppendLines(RkStringWithFont(RkString(u"d\r\ne")), param, 1.0f);
    ASSERT_EQ(trimmed->LineCount(), 5u);
    EXPECT_EQ(trimmed->LineHeightAt(2), 11.0f);
    EXPECT_EQ(trimmed->Height(), 32.0f + 1.0f + 21.0f);
    trimmed->AddToLastLineHeight(1.5f);
    EXPECT_EQ(trimmed->LineHeightAt(4), 11.5f);
    EXPECT_EQ(trimmed->Height(), 54.0f);
}

TEST_F(RichTextTest, LinesDrawBottomUpWithAlignment) {
    param.FixedTextHeight = 2.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
    lines->AddLine(Run(u"aaaa", sans));
    lines->AddLine(Run(u"bb", sans));
    lines->SetAlignment(2);
    RichTextLayoutState state;
    lines->Layout(param, state);
    RkMarkupTessData data;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    lines->Draw(data, param, graphics, pen);
    EXPECT_EQ(pen.penY, 0.0f);
    ASSERT_EQ(Texts(data), (std::vector<std::string>{"bb", "aaaa"}));
    // Second line first, right-aligned: x = 4 - 2, y = height - ascent = 0.4;
    // then the first line at y = 0.4 + 1.6 + 0.4.
    const std::vector<float> floats = FloatsOf(data);
    ASSERT_EQ(floats.size(), 36u);
    EXPECT_EQ(floats[12], 2.0f);
    EXPECT_FLOAT_EQ(floats[13], 0.4f);
    EXPECT_EQ(floats[18 + 12], 0.0f);
    EXPECT_FLOAT_EQ(floats[18 + 13], 0.4f + 1.6f + 0.4f);

    // Mode 2 draws rules only; a skip flag draws no text.
    RkMarkupTessData rulesOnly;
    pen = RichTextDrawState{};
    pen.drawMode = 2;
    lines->Draw(rulesOnly, param, graphics, pen);
    EXPECT_TRUE(CodesOf(rulesOnly).empty());
    RkMarkupTessData skipped;
    pen = RichTextDrawState{};
    pen.skipElements = 1;
    lines->Draw(skipped, param, graphics, pen);
    EXPECT_TRUE(CodesOf(skipped).empty());
}

TEST_F(RichTextTest, SeparatorDrawsAStrokeAndKeepsThePen) {
    RkgCountedPtr<RkSeparatorRichText> separator(new RkSeparatorRichText(0x0000FF, 3.0f));
    EXPECT_TRUE(separator->IsSeparator());
    RkMarkupTessData data;
    RkKGraphicState graphics;
    graphics.Translate(10.0, 0.0, 0.0);
    RichTextDrawState pen;
    pen.penX = 1.0f;
    pen.penY = 2.0f;
    separator->Draw(data, param, graphics, pen);
    EXPECT_EQ(pen.penX, 1.0f);
    RkMarkupTessData expected;
    expected.SetColor(255, 0, 0);
    expected.BeginPolyLine();
    expected.AddPolyLinePoint(11.0f, 2.0f, 0.0f);
    expected.AddPolyLinePoint(11.0f, 5.0f, 0.0f);
    expected.EndPolyLine();
    expected.SetColor(255, 255, 255);
    ExpectSameEntries(data, expected);
}

// --- Plain strings -----------------------------------------------------

TEST_F(RichTextTest, SplitLinesAndSymbolTokens) {
    std::vector<RkString> lines;
    EXPECT_FALSE(SplitRichTextLines(RkString(u"A\r\n\r\nB"), lines));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(Utf8(lines[1]), "");
    EXPECT_TRUE(SplitRichTextLines(RkString(u"A\r\n"), lines));
    EXPECT_EQ(lines.size(), 1u);
    EXPECT_FALSE(SplitRichTextLines(RkString(u""), lines));
    EXPECT_TRUE(lines.empty());
    EXPECT_FALSE(SplitRichTextLines(RkString(u"A\nB\r"), lines));
    EXPECT_EQ(lines.size(), 1u);

    const struct {
        const char16_t* text;
        std::vector<std::pair<std::string, bool>> tokens;
    } cases[] = {
        {u"x<!c!>y", {{"x", false}, {"c", true}, {"y", false}}},
        {u"<!a!><!b!>", {{"a", true}, {"b", true}}},
        {u"ab<!c!", {{"ab<!c!", false}}},
        {u"<!c!>", {{"c", true}}},
        {u"<!!!>", {{"!", true}}},
    };
    for (const auto& c : cases) {
        RkString rest(c.text);
        RkString token;
        bool isSymbol = false;
        std::vector<std::pair<std::string, bool>> tokens;
        while (NextSymbolToken(isSymbol, token, rest)) {
            tokens.emplace_back(Utf8(token), isSymbol);
        }
        EXPECT_EQ(tokens, c.tokens) << Utf8(RkString(c.text));
    }

    RkString shared(u"abc");
    RkString copy = shared;
    SetStringChar(copy, 1, u'X');
    EXPECT_EQ(Utf8(copy), "aXc");
    EXPECT_EQ(Utf8(shared), "abc");
    EXPECT_EQ(GetStringChar(copy, 2), u'c');
    EXPECT_THROW(GetStringChar(copy, 3), RkStrongAssertFailed);
    EXPECT_THROW(SetStringChar(copy, -1, u'a'), RkStrongAssertFailed);
}

TEST_F(RichTextTest, PlainStringBuilderMakesLinesOfRuns) {
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"x<!c!>yy\r\n\r\nB"), sans, param, 1.0f, 0.0f);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->LineCount(), 2u);
    const RkRichText& x = static_cast<const RkRichText&>(*root->Line(0));
    ASSERT_TRUE(x.GetNext());
    const RkRichText& symbol = static_cast<const RkRichText&>(*x.GetNext());
    ASSERT_TRUE(symbol.GetNext());
    const RkRichText& y = static_cast<const RkRichText&>(*symbol.GetNext());
    EXPECT_EQ(Utf8(x.GetText()), "x");
    EXPECT_EQ(Utf8(symbol.GetText()), "c");
    EXPECT_EQ(Utf8(y.GetText()), "yy");
    EXPECT_EQ(symbol.IsKeyGiven(), 1);
    EXPECT_TRUE(symbol.GetFontKey() == FontLibGetSymbolFontKey());
    EXPECT_EQ(x.IsKeyGiven(), 0);
    EXPECT_TRUE(x.GetFontKey() == sans);
    // x, the symbol and yy at 0.5 em each, size 2.
    EXPECT_EQ(root->Width(), 4.0f);
    RkFontKey rootKey;
    root->GetFontKey(rootKey);
    EXPECT_TRUE(rootKey == sans);

    // The first four characters of a symbol at a line end stay text.
    RkgCountedPtr<RkLinesRichText> cut = BuildRichTextFromString(RkString(u"x<!c!\r\n<!c!>"), sans, param, 1.0f, 0.0f);
    ASSERT_EQ(cut->LineCount(), 2u);
    const RkRichText& cutRun = static_cast<const RkRichText&>(*cut->Line(0));
    EXPECT_EQ(Utf8(cutRun.GetText()), "x<!c!");
    EXPECT_EQ(cutRun.IsKeyGiven(), 0);
    EXPECT_FALSE(cutRun.GetNext());
    EXPECT_EQ(static_cast<const RkRichText&>(*cut->Line(1)).IsKeyGiven(), 1);

    // A trailing CR LF adds no line; an empty text gives a root without lines.
    EXPECT_EQ(BuildRichTextFromString(RkString(u"a\r\n"), sans, param, 1.0f, 0.0f)->LineCount(), 1u);
    RkgCountedPtr<RkLinesRichText> empty = BuildRichTextFromString(RkString(u""), sans, param, 1.0f, 0.0f);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->LineCount(), 0u);
    EXPECT_EQ(empty->Height(), 0.0f);

    // CreateRichText: null for a null text; plain text through the string builder.
    EXPECT_FALSE(CreateRichText(RkStringWithFont(), param, 1.0f, 0.0f));
    RkgCountedPtr<RkLinesRichText> created = CreateRichText(RkStringWithFont(RkString(u"ab")), sans, param, 1.0f, 0.0f);
    ASSERT_TRUE(created);
    EXPECT_EQ(created->LineCount(), 1u);
}

TEST_F(RichTextTest, BuilderResolvesFontsFromTheParameter) {
    param.FixedTextHeight = 2.0f;
    param.DefaultFontName = RkString(u"Fake Sans");
    param.SourceFontName = RkString(u"Fake Sans");
    param.CharSpacing = 0.25f;
    param.CharScaleX = 0.5f;
    param.Options = 0x08;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"ab"), RkFontKey(), param, 1.0f, 3.0f);
    ASSERT_EQ(root->LineCount(), 1u);
    const RkRichText& run = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(std::u16string(run.GetFontKey().GetFontFamilyName()), u"Fake Sans");
    EXPECT_EQ(run.GetFontKey().GetFontSize(), 10);
    EXPECT_EQ(run.GetSpacing(), 0.25f);
    EXPECT_EQ(run.GetWidthFactor(), 0.5f);
    EXPECT_EQ(Utf8(run.GetFontName()), "Fake Sans");
    EXPECT_EQ(root->GetScale(), 3.0f);
    // Option 0x08 with text height 3: (2 x 0.5 x 0.5 + 0.25) x 3.
    EXPECT_EQ(root->Width(), 2.25f);

    RkFontKey textFont;
    RkFontKey symbolFont;
    param.FontSizeOverride = 14;
    param.Options = 0x01;
    ASSERT_TRUE(ResolveRichTextFonts(RkString(u"Other Face"), 2, param, textFont, symbolFont));
    EXPECT_EQ(std::u16string(textFont.GetFontFamilyName()), u"Other Face");
    EXPECT_EQ(textFont.GetFontSize(), 14);
    EXPECT_TRUE(textFont.IsBold());
    EXPECT_TRUE(symbolFont == FontLibGetSymbolFontKey());
    param.ForceDefaultFont = 1;
    ASSERT_TRUE(ResolveRichTextFonts(RkString(u"Other Face"), 2, param, textFont, symbolFont));
    EXPECT_EQ(std::u16string(textFont.GetFontFamilyName()), u"Fake Sans");
}

TEST_F(RichTextTest, SymbolCharacterConversions) {
    // Type-5 codes; a backslash word up to the next blank stays.
    const RkWChar symbol10 = static_cast<RkWChar>(GetSymbolFontCharacter(10));
    const RkWChar symbol26 = static_cast<RkWChar>(GetSymbolFontCharacter(26));
    const RkWChar text[] = {symbol10, u'\\', u'<', symbol10, u' ', u'<', u'@', symbol26, 0x4E00, 0};
    RkString token(text);
    MapSymbolCharsToFontCodes(token);
    const RkWChar mapped[] = {0xEA62, u'\\', u'<', symbol10, u' ', 0xEA3C, 0xEA49, 0xEA49, 0x4E00, 0};
    EXPECT_EQ(Utf8(token), Utf8(RkString(mapped)));

    RkString ps(u"a\u2300");
    EXPECT_TRUE(ConvertCatiaSymbolChars(ps, true));
    const RkWChar psExpected[] = {u'a', static_cast<RkWChar>(GetSymbolFontCharacter(25)), 0};
    EXPECT_EQ(Utf8(ps), Utf8(RkString(psExpected)));
    RkString privateUse(u"\uF0B4\uF0B3");
    EXPECT_TRUE(ConvertCatiaSymbolChars(privateUse, false));
    EXPECT_EQ(GetStringChar(privateUse, 0), static_cast<RkWChar>(GetSymbolFontCharacter(25)));
    EXPECT_EQ(GetStringChar(privateUse, 1), 0xF0B3) << "not listed: unchanged";
    RkString plain(u"abc");
    EXPECT_FALSE(ConvertCatiaSymbolChars(plain, true));

    // The builder converts the foreign symbol font's characters and draws them
    // in the symbol font; another source font converts nothing.
    param.SourceFontName = RkString(u"CATIA Symbols (ps)");
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"\u2300"), sans, param, 1.0f, 0.0f);
    const RkRichText& run = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(GetStringChar(run.GetText(), 0), static_cast<RkWChar>(GetSymbolFontCharacter(25)));
    EXPECT_EQ(run.IsKeyGiven(), 1);
    param.SourceFontName = RkString(u"Other Symbols");
    root = BuildRichTextFromString(RkString(u"\u2300"), sans, param, 1.0f, 0.0f);
    EXPECT_EQ(GetStringChar(static_cast<const RkRichText&>(*root->Line(0)).GetText(), 0), 0x2300);

    // A symbol font of type 5 maps the builder's symbols.
    param.SourceFontName = RkString();
    fonts->types[u"Type Five Symbols"] = FontType5;
    SetSymbolFontName(new RkString(u"Type Five Symbols"));
    const RkWChar marked[] = {u'<', u'!', static_cast<RkWChar>(GetSymbolFontCharacter(10)), u'!', u'>', 0};
    root = BuildRichTextFromString(RkString(marked), RkFontKey(), param, 1.0f, 0.0f);
    ASSERT_EQ(root->LineCount(), 1u);
    EXPECT_EQ(GetStringChar(static_cast<const RkRichText&>(*root->Line(0)).GetText(), 0), 0xEA62);
}

TEST_F(RichTextTest, ResolveFontsByIndexSymbolOptionAndFailure) {
    fonts->families = {u"Fake Sans", u"Indexed Face"};
    param.DefaultFontName = RkString(u"Fake Sans");
    RkFontKey textFont;
    RkFontKey symbolFont;
    // A font index names the manager's font of that index, in the indexed style.
    param.TextFontIndex = 1;
    param.IndexedFontStyle = 2;
    ASSERT_TRUE(ResolveRichTextFonts(RkString(u"Named Face"), 1, param, textFont, symbolFont));
    EXPECT_EQ(std::u16string(textFont.GetFontFamilyName()), u"Indexed Face");
    EXPECT_TRUE(textFont.IsBold());
    EXPECT_EQ(textFont.GetFontSize(), param.DefaultFontSize);
    param.TextFontIndex = -1;

    // Option 0x01: the manager's symbol key and size 10 whatever the default size.
    param.Options = 0x01;
    param.DefaultFontSize = 24;
    ASSERT_TRUE(ResolveRichTextFonts(RkString(u"Named Face"), 1, param, textFont, symbolFont));
    EXPECT_EQ(textFont.GetFontSize(), 10);
    EXPECT_FALSE(textFont.IsBold());
    EXPECT_TRUE(symbolFont == FontLibGetSymbolFontKey());
    // Without it the symbol font is looked up at the text's size.
    param.Options = 0;
    ASSERT_TRUE(ResolveRichTextFonts(RkString(u"Named Face"), 1, param, textFont, symbolFont));
    EXPECT_EQ(textFont.GetFontSize(), 24);
    EXPECT_EQ(symbolFont.GetFontSize(), 24);
    EXPECT_EQ(std::u16string(symbolFont.GetFontFamilyName()), std::u16string(GetSymbolFontName()));

    // A failed lookup (no name anywhere and no fallback family) answers false
    // and leaves the symbol font as it was.
    fonts->families.clear();
    param.DefaultFontName = RkString();
    const RkFontKey before = symbolFont;
    EXPECT_FALSE(ResolveRichTextFonts(RkString(), 0, param, textFont, symbolFont));
    EXPECT_TRUE(symbolFont == before);
    EXPECT_EQ(symbolFont.GetFontSize(), 24);
}

TEST_F(RichTextTest, ForeignSymbolFontWithoutPsMapsItsPrivateUseCharacters) {
    // Without "(ps)" in the source font name the private-use table applies:
    // U+F0B4 is the symbol of code 25, U+2300 stays.
    param.SourceFontName = RkString(u"CATIA Symbols");
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"\uF0B4"), sans, param, 1.0f, 0.0f);
    ASSERT_EQ(root->LineCount(), 1u);
    const RkRichText& run = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(GetStringChar(run.GetText(), 0), static_cast<RkWChar>(GetSymbolFontCharacter(25)));
    EXPECT_EQ(run.IsKeyGiven(), 1);
    EXPECT_TRUE(run.GetFontKey() == FontLibGetSymbolFontKey());
    root = BuildRichTextFromString(RkString(u"\u2300"), sans, param, 1.0f, 0.0f);
    const RkRichText& kept = static_cast<const RkRichText&>(*root->Line(0));
    EXPECT_EQ(GetStringChar(kept.GetText(), 0), 0x2300);
    EXPECT_EQ(kept.IsKeyGiven(), 0);
}

TEST_F(RichTextTest, DrawRichTextHandsTheDrawModeOn) {
    param.FixedTextHeight = 10.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"ab"), sans, param, 1.0f, 0.0f);
    const_cast<RkBaseRichText&>(*root->Line(0)).SetFontName(RkString(u"Fake Sans"));
    RichTextLayoutState state;
    root->Layout(param, state);
    RkKGraphicState graphics;
    graphics.SetColor(0, 0, 0);
    RkMarkupTessData text;
    DrawRichText(*root, text, param, graphics, false, false, 0);
    EXPECT_EQ(Texts(text), (std::vector<std::string>{"ab"}));
    // Mode 2 draws the rules only: a block without a rule writes nothing.
    RkMarkupTessData rules;
    DrawRichText(*root, rules, param, graphics, false, false, 2);
    EXPECT_TRUE(CodesOf(rules).empty());
    EXPECT_EQ(graphics.MatrixDepth(), 1u);
}

// --- Drawing a block ----------------------------------------------------

TEST_F(RichTextTest, AnchorPointsTranslateTheBlock) {
    const struct {
        std::uint32_t type;
        double x;
        double y;
    } cases[] = {{0, 0, -10},   {1, -20, -10}, {2, -40, -10}, {10, 0, -5},      {11, -20, -5},
                 {12, -40, -5}, {20, 0, 0},    {21, -20, 0},  {22, -40, 0},     {0xFFFFFFFF, 0, 0}};
    for (const auto& c : cases) {
        RkKGraphicState graphics;
        ApplyAnchorPoint(c.type, 40.0, 10.0, graphics);
        const double* p = graphics.TransformPoint(0.0, 0.0, 0.0);
        EXPECT_EQ(p[0], c.x) << c.type;
        EXPECT_EQ(p[1], c.y) << c.type;
    }
}

TEST_F(RichTextTest, DrawRichTextPlacesMirrorsAndLeavesTheStateAsItWas) {
    param.FixedTextHeight = 10.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    RkgCountedPtr<RkLinesRichText> root = BuildRichTextFromString(RkString(u"aaaaaaaa"), sans, param, 1.0f, 0.0f);
    // The runs need a name to measure with.
    const_cast<RkBaseRichText&>(*root->Line(0)).SetFontName(RkString(u"Fake Sans"));
    RichTextLayoutState state;
    root->Layout(param, state);
    float w = 0.0f;
    float h = 0.0f;
    ASSERT_TRUE(root->GetSize(w, h));
    ASSERT_EQ(w, 40.0f);
    ASSERT_EQ(h, 10.0f);
    root->SetAnchorPointType(11);

    RkKGraphicState graphics;
    graphics.SetColor(0, 0, 0);
    RkMarkupTessData once;
    DrawRichText(*root, once, param, graphics, false, false, 0);
    EXPECT_EQ(graphics.MatrixDepth(), 1u);
    const std::vector<float> floats = FloatsOf(once);
    ASSERT_EQ(floats.size(), 18u);
    EXPECT_EQ(floats[12], -20.0f);
    EXPECT_EQ(floats[13], 2.0f - 5.0f);
    // Drawn again (another draw mode, say) it lands at the same place.
    RkMarkupTessData twice;
    DrawRichText(*root, twice, param, graphics, false, false, 0);
    ExpectSameEntries(twice, once);
    // Rotating by an angle of 0 changes nothing.
    RkMarkupTessData rotated;
    DrawRichText(*root, rotated, param, graphics, true, false, 0);
    ExpectSameEntries(rotated, once);
    // The skip flag reaches the lines.
    RkMarkupTessData skipped;
    DrawRichText(*root, skipped, param, graphics, false, true, 0);
    EXPECT_TRUE(CodesOf(skipped).empty());

    // Mirror mode 7 places like a half turn about Z after a move by (w, h).
    root->SetAnchorPointType(20);
    param.MirrorMode = 7;
    RkMarkupTessData mirrored;
    DrawRichText(*root, mirrored, param, graphics, false, false, 0);
    const std::vector<float> m = FloatsOf(mirrored);
    ASSERT_EQ(m.size(), 18u);
    // Column-major: x' = -x + 40, y' = -y + 10.
    EXPECT_EQ(m[0], -10.0f);
    EXPECT_EQ(m[5], -10.0f);
    EXPECT_EQ(m[12], 40.0f);
    EXPECT_EQ(m[13], 10.0f - 2.0f);
    EXPECT_EQ(graphics.MatrixDepth(), 1u);
}

}  // namespace

namespace {

// Over the real manager and the pinned DejaVu Sans: the manager declines every
// length estimate, so a named run counts as resolved and is measured by its
// vector width, spacing included.
class RichTextFreeTypeTest : public ::testing::Test {
protected:
    void SetUp() override {
        EndSession();
        ASSERT_EQ(StartSession(0, nullptr), 0u);
        RkFontMgrInitializationData data;
        for (const std::string path : {PALVEX_FONT_DEJAVUSANS, PALVEX_FONT_DEJAVUSANSMONO}) {
            data.fontNames.push_back(std::u16string(path.begin(), path.end()));
        }
        FontLibCreateFontMgr(data);
        ASSERT_TRUE(FontLibFindFontKey(u"DejaVu Sans", 10, 1, key, PRCCharSetDefault));
    }
    void TearDown() override {
        FontLibDeleteFontMgr();
        EndSession();
    }
    static constexpr std::size_t kPinnedSize = 759720;
    static constexpr std::uint64_t kPinnedHash = 0xadadfef763426946ull;
    RkFontKey key;
    RkMarkupTessParam param;
};

TEST_F(RichTextFreeTypeTest, PinnedFaceWidthAndGlyphFallback) {
    // The pinned face: DejaVu Sans 2.37 as Debian ships it, by size and FNV-1a.
    std::ifstream file(PALVEX_FONT_DEJAVUSANS, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    ASSERT_EQ(bytes.size(), kPinnedSize) << "not the pinned DejaVu Sans";
    ASSERT_EQ(hash, kPinnedHash) << "not the pinned DejaVu Sans";

    // "Ax" advances 2613 units of 2048 per em, at a fixed height of 2.
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkRichText> run(new RkRichText(RkString(u"Ax"), key, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f,
                                                 1.0f, 0.0f, 0));
    run->SetFontName(RkString(u"DejaVu Sans"));
    RichTextLayoutState state;
    EXPECT_EQ(run->Layout(param, state), 2.5517578125f);
    EXPECT_EQ(run->IsFontExact(), 1);

    // A private-use symbol character (the first of those code 43 stands for)
    // the face has no glyph for: the default font replaces the key when one
    // is set, and the run is no longer in its exact font.
    const RkWChar symbol[] = {0xE401, 0};
    bool missing = false;
    FontLibCreateTextByVector(key, symbol, &missing);
    ASSERT_TRUE(missing) << "the pinned face has a glyph for the symbol";
    auto symbolRun = [&] {
        RkgCountedPtr<RkRichText> r(
            new RkRichText(RkString(symbol), key, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f, 1.0f, 0.0f, 0));
        r->SetFontName(RkString(u"DejaVu Sans"));
        RichTextLayoutState s;
        r->Layout(param, s);
        return r;
    };
    RkgCountedPtr<RkRichText> kept = symbolRun();
    EXPECT_EQ(std::u16string(kept->GetFontKey().GetFontFamilyName()), u"DejaVu Sans");
    EXPECT_EQ(kept->IsFontExact(), 1);
    param.DefaultFontName = RkString(u"DejaVu Sans Mono");
    RkgCountedPtr<RkRichText> replaced = symbolRun();
    EXPECT_EQ(std::u16string(replaced->GetFontKey().GetFontFamilyName()), u"DejaVu Sans Mono");
    EXPECT_EQ(replaced->IsFontExact(), 0);
}

TEST_F(RichTextFreeTypeTest, RunsAreMeasuredByTheirVectorWidth) {
    param.FixedTextHeight = 1.0f;
    RkgCountedPtr<RkRichText> run(new RkRichText(RkString(u"Ax"), key, false, 0.0f, 1.0f, kRichTextNoColor, 0, 0.0f,
                                                 1.0f, 0.5f, 0));
    run->SetFontName(RkString(u"DejaVu Sans"));
    RichTextLayoutState state;
    // The pinned advance of "Ax" plus one gap of 0.5.
    EXPECT_EQ(run->Layout(param, state), 1.27587890625f + 0.5f);
    EXPECT_EQ(run->GetWidthFactor(), 1.0f);
    EXPECT_EQ(run->Ascent(), std::fabs(key.GetFontAscent(true)));
    EXPECT_EQ(run->Descent(), std::fabs(key.GetFontDescent(true)));

    // Drawn character by character, each with its own advance.
    RkMarkupTessData data;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    run->Draw(data, param, graphics, pen);
    ASSERT_EQ(data.Texts().size, 2u);
    EXPECT_EQ(Utf8(data.Texts()[0]), "A");
    EXPECT_EQ(Utf8(data.Texts()[1]), "x");
    const std::vector<float> floats = FloatsOf(data);
    ASSERT_EQ(floats.size(), 36u);
    EXPECT_EQ(floats[16], key.GetFontAdvance(u"A", true));
    EXPECT_EQ(floats[18 + 12], key.GetFontAdvance(u"A", true) + 0.5f);
    EXPECT_EQ(pen.penX, 1.27587890625f + 0.5f);
}

}  // namespace

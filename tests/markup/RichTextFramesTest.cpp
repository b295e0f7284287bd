// The frames rich text draws through the engine's text frame: a framed run,
// the frame around a lines block and the rule line under a line.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/richtext/RkLinesRichText.h"
#include "markup/richtext/RkRichText.h"

namespace {

using palvex::test::CodesOf;
using palvex::test::FloatsOf;
using palvex::test::RichTextTest;

// What a frame of that box and type draws.
RkMarkupTessData FrameDrawing(const RkMarkupTessParam& param, float x, float y, float w, float h, std::uint32_t type,
                              float grow = 0.0f) {
    RkgCountedPtr<RkKRiFrame> frame(new RkKRiFrame);
    frame->BoxX = x;
    frame->BoxY = y;
    frame->BoxWidth = w;
    frame->BoxHeight = h;
    frame->SetType(type);
    if (grow != 0.0f) {
        frame->Grow(grow);
    }
    RkMarkupTessData data;
    RkKGraphicState graphics;
    frame->Draw(data, graphics, param);
    return data;
}

TEST_F(RichTextTest, FramedRunDrawsItsFrameAroundTheText) {
    param.FixedTextHeight = 2.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    for (const std::uint32_t kind : {1u, 2u}) {
        RkgCountedPtr<RkRichText> run = Run(u"ab", sans, 10.0f);
        run->SetBorder(kind);
        RichTextLayoutState state;
        run->Layout(param, state);
        const float w = run->ElementWidth();
        RkMarkupTessData data;
        RkKGraphicState graphics;
        graphics.SetColor(0, 0, 0);
        RichTextDrawState pen;
        pen.penX = 5.0f;
        pen.penY = 3.0f;
        run->Draw(data, param, graphics, pen);

        RkMarkupTessData text;
        text.BeginFont(sans);
        float matrix[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 5, 3, 0, 1};
        text.BeginMatrix(matrix);
        const float values[2] = {1.0f, 1.0f};
        text.BeginText(RkString(u"ab"), values, 2);
        text.EndMatrix();
        // Origin 1 left of and 2 below the pen, size (w + 2, 10 + 4), type 1 or 7.
        const RkMarkupTessData frame = FrameDrawing(param, 4.0f, 1.0f, w + 2.0f, 14.0f, kind == 1 ? 1u : 7u);
        std::vector<std::uint32_t> expected = CodesOf(text);
        const std::vector<std::uint32_t> frameCodes = CodesOf(frame);
        ASSERT_FALSE(frameCodes.empty());
        expected.insert(expected.end(), frameCodes.begin(), frameCodes.end());
        EXPECT_EQ(CodesOf(data), expected) << kind;
        std::vector<float> floats = FloatsOf(text);
        const std::vector<float> frameFloats = FloatsOf(frame);
        floats.insert(floats.end(), frameFloats.begin(), frameFloats.end());
        EXPECT_EQ(FloatsOf(data), floats) << kind;
    }
}

TEST_F(RichTextTest, LinesFramesAndRules) {
    param.FixedTextHeight = 2.0f;
    param.ForcedTextColor = RkMarkupTessParam::kNoColor;
    param.DefaultTextColor = RkMarkupTessParam::kNoColor;
    RkgCountedPtr<RkKRiFrame> ruleFrame(new RkKRiFrame);
    ruleFrame->BoxX = 1.0f;
    ruleFrame->BoxY = 0.5f;
    RkgCountedPtr<RkLinesRichText> lines(new RkLinesRichText);
    lines->AddLine(Run(u"aaaa", sans));
    lines->AddLine(Run(u"bb", sans));
    lines->SetRulePlacement(2);
    lines->SetFrame(ruleFrame.GetPointer());
    RichTextLayoutState state;
    lines->Layout(param, state);

    // Mode 2: the rule under the last line only, as long as its first element.
    RkMarkupTessData rules;
    RkKGraphicState graphics;
    RichTextDrawState pen;
    pen.drawMode = 2;
    lines->Draw(rules, param, graphics, pen);
    RkMarkupTessData expected;
    expected.BeginPolyLine();
    expected.AddPolyLinePoint(1.0f, 0.5f, 0.0f);
    expected.AddPolyLinePoint(3.0f, 0.5f, 0.0f);
    expected.EndPolyLine();
    EXPECT_EQ(CodesOf(rules), CodesOf(expected));
    EXPECT_EQ(FloatsOf(rules), FloatsOf(expected));

    // Full width; redirected to the first leader buffer when asked.
    lines->SetRuleFullWidth(true);
    RkgCountedPtr<RkMarkupTessData> leader(new RkMarkupTessData);
    param.SeparateBuffers = 1;
    param.LeaderBuffers.Append(leader);
    RkMarkupTessData own;
    pen = RichTextDrawState{};
    pen.drawMode = 2;
    lines->Draw(own, param, graphics, pen);
    EXPECT_TRUE(CodesOf(own).empty());
    ASSERT_EQ(FloatsOf(*leader).size(), 6u);
    EXPECT_EQ(FloatsOf(*leader)[3], 5.0f);
    param.SeparateBuffers = 0;

    // A rule frame of a visible type draws no rule.
    ruleFrame->SetType(1);
    RkMarkupTessData none;
    pen = RichTextDrawState{};
    pen.drawMode = 2;
    lines->Draw(none, param, graphics, pen);
    EXPECT_TRUE(CodesOf(none).empty());
    ruleFrame->SetType(0);

    // Mode 0 with the skip flag: the rule and the block's frame (line width 0
    // drawn as type 1, grown by scale x offset), no text.
    lines->SetFramed(true);
    lines->SetFrameOffset(0.25f);
    RkMarkupTessData framed;
    pen = RichTextDrawState{};
    pen.skipElements = 1;
    lines->Draw(framed, param, graphics, pen);
    EXPECT_EQ(framed.Texts().size, 0u);
    float w = 0.0f;
    float h = 0.0f;
    lines->GetSize(w, h);
    const RkMarkupTessData box = FrameDrawing(param, 0.0f, 0.0f, w, h, 1u, lines->GetScale() * 0.25f);
    std::vector<float> floats = FloatsOf(framed);
    const std::vector<float> boxFloats = FloatsOf(box);
    ASSERT_GE(floats.size(), boxFloats.size());
    EXPECT_EQ(std::vector<float>(floats.end() - static_cast<std::ptrdiff_t>(boxFloats.size()), floats.end()),
              boxFloats);

    // A copy gets a frame of its own.
    RkLinesRichText copy;
    copy = *lines;
    ASSERT_NE(copy.GetFrame(), nullptr);
    EXPECT_NE(copy.GetFrame(), lines->GetFrame());
    EXPECT_TRUE(copy.OwnsFrame());
    EXPECT_EQ(copy.GetFrame()->BoxX, 1.0f);
    EXPECT_EQ(copy.LineCount(), 2u);
    RkLinesRichText again;
    again = copy;
    EXPECT_NE(again.GetFrame(), copy.GetFrame());
}

}  // namespace

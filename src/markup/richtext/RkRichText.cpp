/*
 * Measures one run of text and draws it, as one link in a chain of elements sharing a line. Layout
 * finds the font, reconciles the measured width with the font manager's estimate, tests the line
 * limit, then records its metrics in the run and in the state passed along the chain. Draw reads
 * what Layout left in the run (its width, width and height factors and estimated character width),
 * so the layout has to come first. Both finish by calling the base class for the rest of the
 * chain.
 */
#include "markup/richtext/RkRichText.h"

#include <cmath>

#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/richtext/RichTextFrames.h"

namespace {

constexpr double kZero = 1e-12;

bool IsZero(double value) { return std::fabs(value) < kZero; }

// The larger of two metrics, compared as doubles; the second on a tie.
float Larger(float first, float second) {
    return static_cast<double>(first) > static_cast<double>(second) ? first : second;
}

// Bit 0x10 decides what the spacing value means: with it, a factor on the character width, neutral
// at 1; without it, a distance, neutral at 0.
bool RatioSpacing(const RkMarkupTessParam& param) { return (param.Options & 0x10) != 0; }

// Spacing that applies character by character.
bool SpacingApplies(const RkMarkupTessParam& param, float widthFactor, float spacing) {
    if (RatioSpacing(param)) {
        return !(widthFactor == 1.0f && spacing == 1.0f);
    }
    return !IsZero(spacing);
}

}  // namespace

RkRichText::RkRichText(const RkString& runText, const RkFontKey& key, bool given, float height, float factor,
                       std::uint32_t colorWord, std::uint32_t script, float angle, float horizontalScale,
                       float spacingValue, std::uint32_t alignmentValue)
    : RkBaseRichText(key, given ? 1 : 0, factor, colorWord, angle, alignmentValue, spacingValue),
      text(runText),
      scriptPosition(script),
      widthFactor(horizontalScale) {
    // textHeight is a member of the base class, so the initializer list cannot set it.
    textHeight = height;
}

RkRichText::RkRichText() : RkBaseRichText(kRichTextNoColor, 0.0f) {}

RkRichText::~RkRichText() = default;

// The largest ascent and the largest descent of the chain may come from different elements: runs
// of 8 + 2 and 6 + 3 give 11, more than either run alone.
float RkRichText::Height() const { return Ascent() + Descent(); }

float RkRichText::Ascent() const { return next ? Larger(ascent, next->Ascent()) : ascent; }

float RkRichText::Descent() const { return next ? Larger(descent, next->Descent()) : descent; }

float RkRichText::TextAngle() const { return next ? Larger(textAngle, next->TextAngle()) : textAngle; }

float RkRichText::ElementWidth() const { return laidOutWidth; }

float RkRichText::FirstLineAscent() const { return Ascent(); }

float RkRichText::LastLineDescent() const { return Descent(); }

void RkRichText::Prepare() {}

// Only U+0020 counts; a tab or a no-break space makes the run non-blank.
bool RkRichText::IsBlank() const {
    const RkWChar* units = text.GetText();
    for (int i = 0; i < text.GetLength(); ++i) {
        if (units[i] != u' ') {
            return false;
        }
    }
    return true;
}

float RkRichText::FontHeight(const RkMarkupTessParam& param, const RkFontKey& key) const {
    return TextSize(textHeight, param, key);
}

// The outputs get neutral values first, so the early return for an empty font name leaves them
// defined. The key receives its attributes and character set even when the result is 0, and Layout
// goes on using that key.
float RkRichText::EstimateLength(const RkMarkupTessParam&, bool& resolved, RkFontKey& key, float& descentRatio,
                                 float& characterWidth, float& estimateDescent, float& estimateAscent,
                                 float& estimateHeightFactor) {
    descentRatio = 0.1f;
    characterWidth = 0.0f;
    estimateDescent = 0.0f;
    estimateAscent = 0.0f;
    estimateHeightFactor = 1.0f;
    if (fontName.IsEmpty()) {
        return 0.0f;
    }
    bool attributeFlag = false;
    EPRCCharSet charSet = PRCCharSetDefault;
    bool ok = false;
    const float estimate = FontLibEstimateLength(resolved, text.GetText(), fontName.GetText(), fontType, descentRatio,
                                                 characterWidth, estimateDescent, estimateAscent, estimateHeightFactor,
                                                 attributeFlag, charSet, ok);
    // With no estimate the measured glyph width has to serve, and Layout applies the spacing to
    // that width only when this flag is set.
    if (!ok) {
        resolved = true;
    }
    if (fontType == FontType2 || fontType == FontType4 || fontType == FontType5) {
        key.AddAttributes(FontAttribute128);
    }
    if (attributeFlag) {
        key.AddAttributes(FontAttribute256);
    }
    key.SetCharSet(charSet);
    // In ratio mode Layout multiplies the size by this ratio, so there a run with a follower gets
    // descent 0.
    if (next) {
        descentRatio = 0.0f;
    }
    // The 0 tells Layout to keep the measured width and leave the width factor alone.
    if (text.GetLength() == 0 || resolved || keyGiven != 0) {
        return 0.0f;
    }
    return estimate * widthFactor;
}

float RkRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    RkFontKey key;
    bool resolved = CurrentFontKey(param, key);
    std::uint8_t fallback = 0;
    laidOutWidth = CreateTextGlyphs(param, text, key, fallback) * widthFactor;
    const int n = text.GetLength();

    estimatedCharacterWidth = 0.0f;
    float descentRatio = 0.0f;
    float estimateDescent = 0.0f;
    float estimateAscent = 0.0f;
    float estimateHeightFactor = 1.0f;
    float estimate = EstimateLength(param, resolved, key, descentRatio, estimatedCharacterWidth, estimateDescent,
                                    estimateAscent, estimateHeightFactor);
    if (n != 0) {
        if (RatioSpacing(param)) {
            if (!(widthFactor == 1.0f && spacing == 1.0f)) {
                // There is one gap fewer than characters. With 5 characters of width 10, width
                // factor 1 and spacing 0.8, d is 4 * 0.2 * 10 = 8 and the run gets narrower; a
                // spacing above the width factor makes d negative and widens it.
                const float d =
                    static_cast<float>(n - 1) * ((widthFactor - spacing) * estimatedCharacterWidth);
                if (resolved) {
                    laidOutWidth -= d;
                }
                if (estimate != 0.0f) {
                    estimate -= d;
                }
            }
        } else if (!IsZero(spacing)) {
            const float extra = static_cast<float>(n - 1) * spacing;
            // A nonzero estimate comes only with an unresolved font, so the extra goes to one of
            // the two widths at most.
            if (resolved) {
                laidOutWidth += extra;
            }
            if (estimate != 0.0f) {
                estimate += extra;
            }
        }
    }
    // Stretches the glyphs to fill the estimated width: measured 40 against an estimate of 50
    // turns a width factor of 1 into 1.25, which Draw then puts into its matrix. The zero tests
    // also guard the division.
    if (!IsZero(estimate) && !IsZero(laidOutWidth)) {
        widthFactor = widthFactor * (estimate / laidOutWidth);
        laidOutWidth = estimate;
    }
    if (fallback != 0) {
        SetFontKey(key);
        fontExact = 0;
    }
    // Up to here widths are in font units. With a height of 5 and a font scale of 1000, a width of
    // 2400 becomes 12.
    const float h = FontHeight(param, key);
    float s = h / key.GetFontScale();
    laidOutWidth = laidOutWidth * s;

    const float widthScale = param.UseTextScale != 0 ? static_cast<float>(param.TextScale) : 1.0f;
    const float limit = param.MaxTextWidth * widthScale;
    // A limit of 0 means no limit, and the first run on a line is accepted however long it is, or
    // it would fit on no line. With limit 100 and 80 used, a run of 25 overflows and one of 20
    // still fits. The return comes before the state's metrics change, so a rejected run leaves
    // only the overflow flag there.
    if (!IsZero(limit) && !IsZero(state.width) && laidOutWidth + state.width > limit) {
        state.overflow = 1;
        return 0.0f;
    }
    // Stored before the halving below, so the state carries the full scale even for a subscript or
    // superscript.
    state.scale = s;
    if (scriptPosition == 1 || scriptPosition == 2) {
        s = s / 2.0f;
    }
    if (RatioSpacing(param)) {
        if (!resolved) {
            heightFactor = estimateHeightFactor;
        }
        ascent = s;
        descent = s * descentRatio;
    } else {
        if (fontType == FontType2) {
            heightFactor = estimateHeightFactor;
        }
        // The estimates are in font units and take s, while the key's own metrics take the height
        // h. fabs keeps the descent positive whichever sign the font reports.
        if ((!resolved || fontType == FontType2) && !IsZero(estimateAscent) && !IsZero(estimateDescent)) {
            ascent = estimateAscent * s;
            descent = estimateDescent * s;
        } else {
            ascent = std::fabs(key.GetFontAscent(true) * h);
            descent = std::fabs(key.GetFontDescent(true) * h);
        }
    }
    state.descent = Larger(state.descent, descent);
    state.ascent = Larger(state.ascent, ascent);
    // This is the tallest single run, which can be less than the largest ascent plus the largest
    // descent.
    state.height = Larger(state.height, ascent + descent);
    // Must precede the base call, because the next run tests its own width against this sum.
    state.width += laidOutWidth;
    return laidOutWidth + RkBaseRichText::Layout(param, state);
}

void RkRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                      RichTextDrawState& pen) {
    RkFontKey key;
    const bool resolved = CurrentFontKey(param, key);
    float h = FontHeight(param, key);
    float raise = 0.0f;
    if (scriptPosition == 1 || scriptPosition == 2) {
        h = h / 2.0f;
        if (scriptPosition == 2) {
            raise = h;
        }
    }
    const std::uint32_t drawColor = ApplyColor(param);
    if (drawColor != kRichTextNoColor) {
        palvex::detail::PushRichTextColor(drawColor, data, graphics);
    }
    const float w = laidOutWidth;
    // The scale maps glyph coordinates to the run's height, with the stretch from Layout included.
    // The matching PopMatrix also undoes the per-character moves below.
    graphics.PushMatrix();
    graphics.Translate(pen.penX, static_cast<double>(pen.penY + raise), 0.0);
    graphics.Scale(static_cast<double>(h * widthFactor), static_cast<double>(h * heightFactor), 0.0);
    data.BeginFont(key);
    const float inverseScale = static_cast<float>(1.0 / static_cast<double>(key.GetFontScale()));
    // For an unresolved run with an estimate, the spacing is already inside the width factor, so
    // the text goes out in one piece.
    if (resolved && SpacingApplies(param, widthFactor, spacing)) {
        const float gap = RatioSpacing(param)
                              ? (estimatedCharacterWidth / key.GetFontScale()) * (spacing / widthFactor)
                              : (spacing / key.GetFontScale()) / widthFactor;
        const RkWChar* units = text.GetText();
        for (int i = 0; i < text.GetLength(); ++i) {
            const RkWChar single[2] = {units[i], 0};
            const RkString character(single);
            const float values[2] = {key.GetFontAdvance(single, true), inverseScale};
            data.BeginMatrix(graphics.GetMatrix());
            data.BeginText(character, values, 2);
            data.EndText();
            data.EndMatrix();
            graphics.Translate(static_cast<double>(values[0] + gap), 0.0, 0.0);
        }
    } else {
        const float values[2] = {key.GetFontAdvance(text.GetText(), true), inverseScale};
        data.BeginMatrix(graphics.GetMatrix());
        data.BeginText(text.GetText() != nullptr ? text : RkString(u""), values, 2);
        data.EndText();
        data.EndMatrix();
    }
    data.EndFont();
    graphics.PopMatrix();
    if (border != 0) {
        // The box extends past the run by a tenth of the text height at each side and a fifth
        // above and below: height 10 and width 30 give a box of 32 by 14.
        const float mx = static_cast<float>(static_cast<double>(textHeight) * 0.1);
        const float my = static_cast<float>(static_cast<double>(textHeight) * 0.2);
        std::int32_t frameType = -1;
        if (border == 1) {
            frameType = 1;
        } else if (border == 2) {
            frameType = 7;
        }
        palvex::detail::DrawRichTextBox(data, graphics, param, pen.penX - mx, pen.penY + raise - my, w + 2.0f * mx,
                                        textHeight + 2.0f * my, frameType, 0.0f);
    }
    if (drawColor != kRichTextNoColor) {
        palvex::detail::PopRichTextColor(data, graphics);
    }
    // Moved only now, since the border above is placed from the run's starting position.
    pen.penX = pen.penX + w;
    RkBaseRichText::Draw(data, param, graphics, pen);
}

void DrawRichTextFrame(std::uint32_t color, RkMarkupTessData& data, const RkMarkupTessParam& param,
                       RkKGraphicState& graphics, float left, float right, float bottom, float height,
                       std::uint32_t frameType, float scale, float marginFactor) {
    if (color != kRichTextNoColor) {
        palvex::detail::PushRichTextColor(color, data, graphics);
    }
    // The box takes a width, not a right edge: left 10 and right 40 pass 30.
    palvex::detail::DrawRichTextBox(data, graphics, param, left, bottom, right - left, height,
                                    static_cast<std::int32_t>(frameType), scale * marginFactor);
    if (color != kRichTextNoColor) {
        palvex::detail::PopRichTextColor(data, graphics);
    }
}

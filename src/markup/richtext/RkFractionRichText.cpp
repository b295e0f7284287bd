/*
 * Lays out and draws two structures that sit inside a line of rich text: a fraction built from two
 * element chains, and a tolerance frame delegated to an owned RkKRiTolerance. Layout must run
 * before Draw, because it stores the sizes that Draw reads back, in the fraction or in the frame,
 * and it raises the line's ascent, descent and height in the shared layout state. Draw places the
 * content at the pen, moves the pen past it and then hands over to the base class. A fraction
 * missing either part leaves both steps to the base.
 */
#include "markup/richtext/RkFractionRichText.h"

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/gdt/RkKRiTolerance.h"

namespace {

// Ascent and descent are these multiples of h x f, h being the height
// already reduced by f.
struct FractionFactors {
    // Scale of both parts, applied to the text size and to the laid-out widths alike.
    float f;
    // With f it sets how far a part's baseline moves off the line's: f x g of the unreduced
    // height, so 0.49 for kind 1 and 0.28 for kind 3.
    float g;
    float ascent;
    float descent;
};

// Factors by kind; kinds outside 1 to 4 are drawn as 2.
FractionFactors FactorsOf(std::uint32_t kind) {
    switch (kind) {
    // For an unreduced height of 10, Layout gets h = 7, hence an ascent of 2 x 7 x 0.7 = 9.8 and a
    // descent of 4.9.
    case 1: return {0.7f, 0.7f, 2.0f, 1.0f};
    case 3: return {0.7f, 0.4f, 1.5f, 0.5f};
    default: return {1.0f, 1.0f, 2.0f, 1.0f};
    }
}

float Larger(float first, float second) { return second > first ? second : first; }

void Line(RkMarkupTessData& data, RkKGraphicState& graphics, double x0, double y0, double x1, double y1) {
    data.BeginPolyLine();
    // The coordinates are copied out before the next TransformPoint call, so the returned pointer
    // need not stay valid beyond it.
    const double* a = graphics.TransformPoint(x0, y0, 0.0);
    data.AddPolyLinePoint(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
    const double* b = graphics.TransformPoint(x1, y1, 0.0);
    data.AddPolyLinePoint(static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2]));
    data.EndPolyLine();
}

}  // namespace

// The base gets alignment 0; Alignment() answers from the parts and does not read that field.
RkFractionRichText::RkFractionRichText(const RkFontKey& key, std::uint8_t given, float factor, std::uint32_t colorWord,
                                       std::uint32_t fractionKind, float angle, float spacingValue)
    : RkBaseRichText(key, given, factor, colorWord, angle, 0, spacingValue), kind(fractionKind) {}

RkFractionRichText::RkFractionRichText() : RkBaseRichText(kRichTextNoColor, 0.0f) {}

RkFractionRichText::~RkFractionRichText() {
    denominator = nullptr;
    numerator = nullptr;
}

void RkFractionRichText::AddPart(const RkgCountedPtr<RkBaseRichText>& chain, std::uint8_t isNumerator) {
    RkgCountedPtr<RkBaseRichText>& part = isNumerator != 0 ? numerator : denominator;
    // The first chain becomes the head of the part and later ones are linked behind its last
    // element. The elements are shared with the caller, not cloned.
    if (!part) {
        part = chain;
    } else {
        part->AppendToChain(chain);
    }
}

float RkFractionRichText::TextAngle() const {
    // The result starts from the parts and takes in the following elements through next; the
    // fraction's own textAngle field is not consulted.
    float angle = 0.0f;
    if (numerator && denominator) {
        angle = Larger(numerator->TextAngle(), denominator->TextAngle());
    } else if (numerator) {
        angle = numerator->TextAngle();
    } else if (denominator) {
        angle = denominator->TextAngle();
    }
    return next ? Larger(angle, next->TextAngle()) : angle;
}

float RkFractionRichText::ElementWidth() const {
    if (numerator && denominator) {
        return Larger(numerator->Width(), denominator->Width());
    }
    if (numerator) {
        return numerator->Width();
    }
    return denominator ? denominator->Width() : 0.0f;
}

std::uint32_t RkFractionRichText::Alignment() const {
    if (numerator) {
        return numerator->Alignment();
    }
    return denominator ? denominator->Alignment() : 0;
}

void RkFractionRichText::Prepare() {}

float RkFractionRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    if (!numerator || !denominator) {
        return RkBaseRichText::Layout(param, state);
    }
    RkFontKey key;
    CurrentFontKey(param, key);
    // The parts get a layout state of their own, so their unreduced ascent and descent do not leak
    // into the line. The line is raised further down with reduced values.
    RichTextLayoutState parts;
    parts.firstLine = 1;
    parts.lastLine = 0;
    numeratorWidth = numerator->Layout(param, parts);
    denominatorWidth = denominator->Layout(param, parts);
    numeratorHeight = numerator->MaxTextHeight();
    denominatorHeight = denominator->MaxTextHeight();
    // The numerator's height alone sets the size of the whole fraction here; the denominator's
    // height is kept for its offset in Draw.
    float size = TextSize(numeratorHeight, param, key);
    const float unreducedScale = size / key.GetFontScale();
    // The line gets the scale before the reduction by f, so a reduced fraction reports the same
    // scale as full-size text of its height.
    state.scale = unreducedScale;
    const FractionFactors factors = FactorsOf(kind);
    size = size * factors.f;
    const float h = size / key.GetFontScale();
    // The chains were measured at full size, while Draw shows them under Scale(f, f), so the
    // stored widths must shrink by the same factor.
    numeratorWidth *= factors.f;
    denominatorWidth *= factors.f;
    const float ascent = factors.ascent * h * factors.f;
    const float descent = factors.descent * h * factors.f;
    state.descent = Larger(state.descent, descent);
    state.ascent = Larger(state.ascent, ascent);
    state.height = Larger(state.height, ascent + descent);
    // The diagonal form sets the parts side by side with a gap for the slash. Chain widths of 10
    // and 10 with a scale of 4 give 7 + 7 + 3 = 17. Draw uses the same 0.75 gap, so the two must
    // change together.
    totalWidth = kind == 3 ? numeratorWidth + denominatorWidth + 0.75f * unreducedScale
                           : Larger(numeratorWidth, denominatorWidth);
    return totalWidth + RkBaseRichText::Layout(param, state);
}

void RkFractionRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                              RichTextDrawState& pen) {
    if (!numerator || !denominator) {
        RkBaseRichText::Draw(data, param, graphics, pen);
        return;
    }
    RkFontKey key;
    CurrentFontKey(param, key);
    const std::uint32_t drawColor = ApplyColor(param);
    if (drawColor != kRichTextNoColor) {
        palvex::detail::PushRichTextColor(drawColor, data, graphics);
    }
    const FractionFactors factors = FactorsOf(kind);
    const float f = factors.f;
    const float g = factors.g;
    // These heights are unreduced; f is applied at each use below.
    const float hn = TextSize(numeratorHeight, param, key) / key.GetFontScale();
    const float hd = TextSize(denominatorHeight, param, key) / key.GetFontScale();
    float numeratorOffset = 0.0f;
    float denominatorOffset = 0.0f;
    if (kind != 3) {
        // The narrower stacked part is centred over the wider one. Widths 10 and 6 give offsets 0
        // and 2.
        numeratorOffset = Larger(0.0f, (denominatorWidth - numeratorWidth) / 2.0f);
        denominatorOffset = Larger(0.0f, (numeratorWidth - denominatorWidth) / 2.0f);
    }
    const float x0 = pen.penX;
    const float y0 = pen.penY;
    graphics.PushMatrix();
    graphics.Translate(x0, y0, 0.0);
    // The translation already carries the pen position, so the parts must start from a local pen
    // of zero or the offset would count twice.
    pen.penX = 0.0f;
    pen.penY = 0.0f;
    graphics.PushMatrix();
    graphics.Translate(numeratorOffset, static_cast<double>(hn * f * g), 0.0);
    graphics.Scale(f, f, 0.0);
    numerator->Draw(data, param, graphics, pen);
    graphics.PopMatrix();
    // The numerator's elements have advanced x, and the denominator has to start again at its own
    // origin.
    pen.penX = 0.0f;
    graphics.PushMatrix();
    if (kind == 3) {
        graphics.Translate(static_cast<double>(numeratorWidth + 0.75f * hn), static_cast<double>(-hd * f * g), 0.0);
    } else {
        graphics.Translate(denominatorOffset, static_cast<double>(-hd * f * g), 0.0);
    }
    graphics.Scale(f, f, 0.0);
    denominator->Draw(data, param, graphics, pen);
    graphics.PopMatrix();
    graphics.PopMatrix();
    // Both matrices are popped, so the line below is given in the coordinates of the original pen,
    // without the reduction.
    pen.penX = x0;
    pen.penY = y0;
    if (kind == 3) {
        // The slash spans the gap between the parts. With hn = hd = 10 it rises from 2.8 below the
        // baseline to 7.8 above it.
        Line(data, graphics, x0 + numeratorWidth, y0 - hd * f * g, x0 + numeratorWidth + 0.75f * hn,
             y0 + hn * f * g + 0.5f * hn);
    } else if (kind != 4) {
        const double y = y0 + 0.5f * hn * f;
        Line(data, graphics, x0, y, x0 + totalWidth, y);
    }
    // Tests the same local as the push above, which keeps the colour stack balanced.
    if (drawColor != kRichTextNoColor) {
        palvex::detail::PopRichTextColor(data, graphics);
    }
    pen.penX += totalWidth;
    RkBaseRichText::Draw(data, param, graphics, pen);
}

RkGDTRichText::RkGDTRichText(std::uint32_t colorWord)
    : RkBaseRichText(colorWord, 0.0f), frame(std::make_unique<RkKRiTolerance>()) {
    // Layout depends on this mode: it casts away the parameter's const on the ground that the
    // frame then builds no text of its own.
    frame->SetRichTextMode(1);
}

// Defined here, where RkKRiTolerance is a complete type; the header only declares it, which is not
// enough to delete the frame.
RkGDTRichText::~RkGDTRichText() { frame.reset(); }

bool RkGDTRichText::IsRichContent() const { return true; }

std::int32_t RkGDTRichText::AddLine(const RkgCountedPtr<RkBaseRichText>& chain) { return frame->AddRichRow(chain); }

bool RkGDTRichText::AddBox(std::int32_t line, const RkgCountedPtr<RkBaseRichText>& chain) {
    // Valid indexes run from 0 to LineCount() - 1, so the -1 of a failed AddLine is refused here
    // too.
    if (line < 0 || line >= LineCount()) {
        return false;
    }
    return frame->AddRichCell(line, chain);
}

void RkGDTRichText::NewRow() { frame->AddGroupBreak(); }

std::int32_t RkGDTRichText::LineCount() const { return frame->RowCount(); }

float RkGDTRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    // In rich-text mode the frame builds no text of its own, so nothing
    // writes to the parameter.
    frame->CreateTexts(const_cast<RkMarkupTessParam&>(param), frameFactor);
    float height = static_cast<float>(frame->frameHeight);
    const float frameDescent = frame->descent;
    const float lineHeight = frame->GetRowHeight();
    // Ascent and descent describe a single row, while height is that of the frame. A row height of
    // 10 with descent 3 gives ascent 7, however tall the frame is.
    const float ascent = lineHeight - frameDescent;
    // A line that is not the last gets a tenth of a row height as a gap below the frame.
    if (state.lastLine == 0) {
        height += 0.1f * lineHeight;
    }
    state.height = Larger(state.height, height);
    state.descent = Larger(state.descent, frameDescent);
    state.ascent = Larger(state.ascent, ascent);
    return static_cast<float>(frame->frameWidth) + RkBaseRichText::Layout(param, state);
}

void RkGDTRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                         RichTextDrawState& pen) {
    graphics.PushMatrix();
    graphics.Translate(pen.penX, pen.penY, 0.0);
    // The texts are drawn before the element colour is pushed, so that colour applies to the frame
    // lines only.
    frame->DrawRowTexts(data, param, graphics);
    graphics.PopMatrix();
    const bool colored = PushElementColor(data, graphics);
    graphics.PushMatrix();
    // The texts stand on the baseline, whereas the frame lines start lower by the descent.
    graphics.Translate(pen.penX, static_cast<double>(pen.penY - frame->descent), 0.0);
    frame->DrawRowFrames(data, param, graphics, nullptr);
    graphics.PopMatrix();
    if (colored) {
        PopElementColor(data, graphics);
    }
    pen.penX += static_cast<float>(frame->frameWidth) + 0.1f * frame->GetRowHeight();
    RkBaseRichText::Draw(data, param, graphics, pen);
}

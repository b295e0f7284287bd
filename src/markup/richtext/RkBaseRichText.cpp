/*
 * Common behavior of the rich text elements, which form a line as a chain linked through `next`.
 * Layout and Draw pass along the chain with a shared state, and an overflow reported from behind
 * makes an element cut the chain and leave the rest in that state. Measures of a single element
 * answer 0 here, while Width and MaxTextHeight walk the links. The remaining functions choose
 * color, font and text size from the element and the parameters.
 */
#include "markup/richtext/RkBaseRichText.h"

#include <cmath>

#include "fontmgr/RkFontMgr.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"

namespace {

constexpr double kZero = 1e-12;

// A missing current color equals nothing, so the caller then sets the color.
bool SameColor(const std::uint8_t* current, std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return current != nullptr && current[0] == red && current[1] == green && current[2] == blue;
}

}  // namespace

namespace palvex::detail {

// Saves the color, then sets the new one in both the tessellation data and the graphics state, but
// only if it differs. Each call needs a matching PopRichTextColor.
void PushRichTextColor(std::uint32_t color, RkMarkupTessData& data, RkKGraphicState& graphics) {
    graphics.PushColor();
    const std::uint8_t red = RichTextRed(color);
    const std::uint8_t green = RichTextGreen(color);
    const std::uint8_t blue = RichTextBlue(color);
    if (!SameColor(graphics.GetCurrentColor(), red, green, blue)) {
        data.SetColor(red, green, blue);
        graphics.SetColor(red, green, blue);
    }
}

void PopRichTextColor(RkMarkupTessData& data, RkKGraphicState& graphics) {
    graphics.PopColor();
    const std::uint8_t* top = graphics.GetColor();
    if (top == nullptr) {
        return;
    }
    // The components are copied out before SetColor is called, so the comparison and both calls
    // use the same values.
    const std::uint8_t red = top[0];
    const std::uint8_t green = top[1];
    const std::uint8_t blue = top[2];
    if (!SameColor(graphics.GetCurrentColor(), red, green, blue)) {
        data.SetColor(red, green, blue);
        graphics.SetColor(red, green, blue);
    }
}

}  // namespace palvex::detail

RkBaseRichText::RkBaseRichText(const RkFontKey& key, std::uint8_t keyGivenFlag, float sizeFactorValue,
                               std::uint32_t colorWord, float angle, std::uint32_t alignmentValue, float spacingValue)
    : fontKey(key),
      keyGiven(keyGivenFlag),
      color(colorWord),
      sizeFactor(sizeFactorValue),
      alignment(alignmentValue),
      textAngle(angle),
      spacing(spacingValue) {}

RkBaseRichText::RkBaseRichText(std::uint32_t colorWord, float height) : textHeight(height), color(colorWord) {}

// `next` is not copied: the target keeps its own place in its own chain and takes over only the
// properties.
RkBaseRichText& RkBaseRichText::operator=(const RkBaseRichText& other) {
    if (&other == this) {
        return *this;
    }
    fontKey = other.fontKey;
    fontName = other.fontName;
    fontType = other.fontType;
    keyGiven = other.keyGiven;
    laidOutWidth = other.laidOutWidth;
    textHeight = other.textHeight;
    color = other.color;
    sizeFactor = other.sizeFactor;
    alignment = other.alignment;
    textAngle = other.textAngle;
    spacing = other.spacing;
    scale = other.scale;
    border = other.border;
    anchorPointType = other.anchorPointType;
    fontExact = other.fontExact;
    return *this;
}

RkBaseRichText::~RkBaseRichText() {
    // A long chain is released link by link, not by recursion, so that a line
    // of many elements cannot exhaust the stack.
    RkgCountedPtr<RkBaseRichText> rest;
    rest.TakeFrom(next);
    // A count of 1 means that `rest` alone holds the element, so its tail is detached before it
    // goes. The loop stops at an element someone else references, which keeps its tail.
    while (rest && rest->GetReferenceCount() == 1) {
        RkgCountedPtr<RkBaseRichText> after;
        after.TakeFrom(rest->next);
        rest = after;
    }
}

bool RkBaseRichText::GetSize(float&, float&) const { return false; }
float RkBaseRichText::Height() const { return 0.0f; }
float RkBaseRichText::Ascent() const { return 0.0f; }
float RkBaseRichText::Descent() const { return 0.0f; }
float RkBaseRichText::TextAngle() const { return textAngle; }
float RkBaseRichText::ElementWidth() const { return 0.0f; }

// Sums from this element to the end: widths 3, 4 and 5 give 12 from the first and 9 from the
// second.
float RkBaseRichText::Width() const {
    float width = 0.0f;
    for (const RkBaseRichText* element = this; element != nullptr; element = element->next.GetPointer()) {
        width += element->ElementWidth();
    }
    return width;
}

float RkBaseRichText::FirstLineAscent() const { return 0.0f; }
float RkBaseRichText::LastLineDescent() const { return 0.0f; }
float RkBaseRichText::LineSpacing() const { return 0.0f; }
float RkBaseRichText::GetScale() const { return scale; }

RkBaseRichText* RkBaseRichText::SetScale(float value) {
    scale = value;
    return this;
}

// Passes the question on, so the chain answers false only when the end is reached.
bool RkBaseRichText::IsRichContent() const { return next ? next->IsRichContent() : false; }
std::uint32_t RkBaseRichText::Alignment() const { return alignment; }

float RkBaseRichText::Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) {
    // A scale of 0 means not set and is taken from the state.
    if (scale == 0.0f) {
        scale = state.scale;
    }
    if (!next) {
        return 0.0f;
    }
    const float width = next->Layout(param, state);
    if (state.overflow != 0) {
        // The rest has to be saved in the state before `next` is cleared, or it would be released.
        // With a blank between this element and a word, the word is saved and the blank is
        // dropped. The flag is reset so that elements further ahead do not cut again.
        SplitAfterBlanks(state.overflowElement);
        next = nullptr;
        state.overflow = 0;
    }
    return width;
}

void RkBaseRichText::Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                          RichTextDrawState& pen) {
    if (next) {
        next->Draw(data, param, graphics, pen);
    }
}

void RkBaseRichText::DrawDefault(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics) {
    RichTextDrawState pen;
    Draw(data, param, graphics, pen);
}

bool RkBaseRichText::IsSeparator() const { return false; }

void RkBaseRichText::SetFontName(const RkString& name) {
    // These names leave the earlier name and type in place, so the two always change together.
    if (name.IsEmpty() || name.Compare(u"QRV UNKNOWN") == 0) {
        return;
    }
    fontName = name;
    fontType = FontLibGetTypeFontFromName(name.GetText());
}

void RkBaseRichText::Prepare() {}

// The forced color wins, then the element's own, then the default. The base color is packed with
// its first component in the lowest byte: 255, 128, 0 gives 0x0080FF.
std::uint32_t RkBaseRichText::ApplyColor(const RkMarkupTessParam& param) const {
    const std::uint32_t forced = static_cast<std::uint32_t>(param.ForcedTextColor);
    if (forced != kRichTextNoColor) {
        return forced;
    }
    if (color != kRichTextNoColor) {
        return color;
    }
    const std::uint32_t fallback = static_cast<std::uint32_t>(param.DefaultTextColor);
    if (fallback != kRichTextNoColor) {
        return fallback;
    }
    return static_cast<std::uint32_t>(param.BaseTextColor[0]) | static_cast<std::uint32_t>(param.BaseTextColor[1]) << 8 |
           static_cast<std::uint32_t>(param.BaseTextColor[2]) << 16;
}

bool RkBaseRichText::IsBlank() const { return false; }

void RkBaseRichText::SetNext(const RkgCountedPtr<RkBaseRichText>& element) {
    // An element linked to itself would make every walk along the chain endless.
    if (element.GetPointer() != this) {
        next = element;
    }
}

void RkBaseRichText::AppendToChain(const RkgCountedPtr<RkBaseRichText>& element) {
    RkBaseRichText* last = this;
    while (last->next) {
        last = last->next.GetPointer();
    }
    last->SetNext(element);
}

// Blanks right behind this element stay with it and `rest` starts at the first element that is not
// blank. It is null when nothing but blanks follows.
void RkBaseRichText::SplitAfterBlanks(RkgCountedPtr<RkBaseRichText>& rest) {
    RkBaseRichText* element = this;
    while (element->next && element->next->IsBlank()) {
        element = element->next.GetPointer();
    }
    rest = element->next;
    element->next = nullptr;
}

// `key` is filled even when the answer is false, so the caller has a starting point. True needs a
// font name and either a given key or a key whose family has that name.
bool RkBaseRichText::CurrentFontKey(const RkMarkupTessParam&, RkFontKey& key) const {
    key = fontKey;
    if (fontName.IsEmpty()) {
        return false;
    }
    if (keyGiven != 0) {
        return true;
    }
    const char16_t* family = key.GetFontFamilyName();
    return family != nullptr && fontName.Compare(family) == 0;
}

float RkBaseRichText::CreateTextGlyphs(const RkMarkupTessParam& param, const RkString& text, RkFontKey& key,
                                       std::uint8_t& fallback) const {
    fallback = 0;
    bool missing = false;
    float result = FontLibCreateTextByVector(key, text.GetText(), &missing);
    if (missing && !param.DefaultFontName.IsEmpty()) {
        // Size and attributes are read first because the lookup overwrites `key`. The caller
        // therefore gets the default font back in `key`, with `fallback` set to 1. The second try
        // no longer asks for missing characters, so there is no further fallback.
        const std::uint16_t size = key.GetFontSize();
        const char attributes = key.GetAttributes();
        FontLibFindFontKey(param.DefaultFontName.GetText(), size, attributes, key, static_cast<EPRCCharSet>(0x40000000));
        fallback = 1;
        result = FontLibCreateTextByVector(key, text.GetText(), nullptr);
    }
    return result;
}

// Compares the textHeight fields, not Height(), and includes this element.
float RkBaseRichText::MaxTextHeight() const {
    float largest = textHeight;
    for (const RkBaseRichText* element = next.GetPointer(); element != nullptr; element = element->next.GetPointer()) {
        if (element->textHeight > largest) {
            largest = element->textHeight;
        }
    }
    return largest;
}

float RkBaseRichText::TextSize(float height, const RkMarkupTessParam& param, const RkFontKey& key) const {
    double size = 0.0;
    // Only with bit 0x08 does `height` count; a height of zero falls back to the fixed height,
    // then to a default of 10 by divisor and scale. Without the bit the order is fixed height,
    // size of the key, 10.
    if ((param.Options & 0x08) != 0) {
        bool defaultSize = false;
        if (std::fabs(static_cast<double>(height)) < kZero) {
            if (param.FixedTextHeight > 0.0f) {
                size = param.FixedTextHeight;
            } else {
                size = 10.0 / param.TextSizeDivisor * (param.UseTextScale != 0 ? param.TextScale : 1.0);
                defaultSize = true;
            }
        } else {
            size = height;
        }
        // Converts millimeters to device units: at a resolution of 254 a size of 3 becomes 30
        // before the font's pixel scale. The default size is left unconverted.
        if ((param.Options & 0x04) != 0 && (param.Options & 0x02) == 0 && !defaultSize) {
            size = size * (FontLibGetResolution() / 25.4) * key.GetFontScalePixel();
        }
    } else if (param.FixedTextHeight > 0.0f) {
        size = param.FixedTextHeight;
    } else if (key.GetFontSize() != 0) {
        size = key.GetFontSize();
    } else {
        size = 10.0;
    }
    return static_cast<float>(size * sizeFactor * key.GetFontScale());
}

// Answers whether a color was pushed. PopElementColor belongs only after true, or the color stack
// loses an entry that is not this element's.
bool RkBaseRichText::PushElementColor(RkMarkupTessData& data, RkKGraphicState& graphics) const {
    if (color == kRichTextNoColor) {
        return false;
    }
    palvex::detail::PushRichTextColor(color, data, graphics);
    return true;
}

void RkBaseRichText::PopElementColor(RkMarkupTessData& data, RkKGraphicState& graphics) const {
    palvex::detail::PopRichTextColor(data, graphics);
}

// Clearing overflowElement releases the cut-off rest, so it has to be taken over before this call.
// The scale returns to 0 as well and has to be set again for elements without their own.
void RichTextLayoutState::Reset() {
    ascent = 0.0f;
    descent = 0.0f;
    height = 0.0f;
    scale = 0.0f;
    width = 0.0f;
    overflow = 0;
    overflowElement = nullptr;
}

#pragma once
// Base of the rich-text elements: what every element carries (font, colour,
// size factor, alignment, angle, spacing, scale, border, anchor point), the
// chain of the elements of one line, the rule that turns a text height into
// model units, and the colour handling of drawing.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "fontmgr/RkFontKey.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;
struct RichTextLayoutState;
struct RichTextDrawState;

// No colour in a colour word (red | green << 8 | blue << 16).
inline constexpr std::uint32_t kRichTextNoColor = 0xFFFFFFFFu;

class PALVEX_API RkBaseRichText : public RkMemoryManageableObject {
public:
    RkBaseRichText(const RkFontKey& key, std::uint8_t keyGiven, float sizeFactor, std::uint32_t color, float textAngle,
                   std::uint32_t alignment, float spacing);
    explicit RkBaseRichText(std::uint32_t color = kRichTextNoColor, float textHeight = 0.0f);
    RkBaseRichText(const RkBaseRichText&) = delete;
    // Every field but the next element.
    RkBaseRichText& operator=(const RkBaseRichText& other);
    ~RkBaseRichText() override;

    // Slots 5 to 26.
    virtual bool GetSize(float& width, float& height) const;
    virtual float Height() const;
    virtual float Ascent() const;
    virtual float Descent() const;
    virtual float TextAngle() const;
    // Width of this element alone.
    virtual float ElementWidth() const;
    // Width of the chain from this element.
    virtual float Width() const;
    virtual float FirstLineAscent() const;
    virtual float LastLineDescent() const;
    virtual float LineSpacing() const;
    virtual float GetScale() const;
    virtual RkBaseRichText* SetScale(float value);
    virtual bool IsRichContent() const;
    virtual std::uint32_t Alignment() const;
    virtual float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state);
    virtual void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
                      RichTextDrawState& pen);
    virtual void DrawDefault(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics);
    virtual bool IsSeparator() const;
    virtual void SetFontName(const RkString& name);
    virtual void Prepare();
    virtual std::uint32_t ApplyColor(const RkMarkupTessParam& param) const;
    virtual bool IsBlank() const;

    // Chain.
    const RkgCountedPtr<RkBaseRichText>& GetNext() const noexcept { return next; }
    // Not to the element itself.
    void SetNext(const RkgCountedPtr<RkBaseRichText>& element);
    // Sets the next of the chain's last element.
    void AppendToChain(const RkgCountedPtr<RkBaseRichText>& element);
    // Cuts the chain before the first element after the blanks that follow
    // this one and hands that element out (null at the end of the chain).
    void SplitAfterBlanks(RkgCountedPtr<RkBaseRichText>& rest);

    void SetFontKey(const RkFontKey& key) noexcept { fontKey = key; }
    const RkFontKey& GetFontKey() const noexcept { return fontKey; }
    void SetAlignment(std::uint32_t value) noexcept { alignment = value; }
    void SetBorder(std::uint32_t value) noexcept { border = value; }
    std::uint32_t GetBorder() const noexcept { return border; }
    void SetSpacing(float value) noexcept { spacing = value; }
    float GetSpacing() const noexcept { return spacing; }
    void SetAnchorPointType(std::int32_t value) noexcept { anchorPointType = value; }
    std::int32_t GetAnchorPointType() const noexcept { return anchorPointType; }
    void SetTextHeight(float value) noexcept { textHeight = value; }
    float GetTextHeight() const noexcept { return textHeight; }
    std::uint32_t GetColor() const noexcept { return color; }
    void SetColor(std::uint32_t value) noexcept { color = value; }
    const RkString& GetFontName() const noexcept { return fontName; }
    EFontType GetFontType() const noexcept { return fontType; }
    float GetSizeFactor() const noexcept { return sizeFactor; }
    std::uint8_t IsKeyGiven() const noexcept { return keyGiven; }
    std::uint8_t IsFontExact() const noexcept { return fontExact; }

    // The element's key; whether it stands for the element's font name.
    bool CurrentFontKey(const RkMarkupTessParam& param, RkFontKey& key) const;
    // The text's extent in font units; missing glyphs switch `key` to the
    // parameter's default font when it names one.
    float CreateTextGlyphs(const RkMarkupTessParam& param, const RkString& text, RkFontKey& key,
                           std::uint8_t& fallback) const;
    // The largest text height of the chain from here.
    float MaxTextHeight() const;
    // A text height in model units for the font of `key`.
    float TextSize(float height, const RkMarkupTessParam& param, const RkFontKey& key) const;
    // Pushes the colour stack and makes the element colour current; false,
    // with nothing done, for an element without colour.
    bool PushElementColor(RkMarkupTessData& data, RkKGraphicState& graphics) const;
    void PopElementColor(RkMarkupTessData& data, RkKGraphicState& graphics) const;

protected:
    RkgCountedPtr<RkBaseRichText> next;
    RkFontKey fontKey;
    RkString fontName;
    EFontType fontType = FontTypeNone;
    std::uint8_t keyGiven = 0;
    float laidOutWidth = 0.0f;
    float textHeight = 0.0f;
    std::uint32_t color = kRichTextNoColor;
    float sizeFactor = 1.0f;
    std::uint32_t alignment = 0;
    float textAngle = 0.0f;
    float spacing = 0.0f;
    float scale = 0.0f;
    std::uint32_t border = 0;
    std::int32_t anchorPointType = -1;
    // Cleared when a fallback font replaced the key.
    std::uint8_t fontExact = 1;
};

// What the elements of one line leave while they lay themselves out.
struct PALVEX_API RichTextLayoutState {
    float ascent = 0.0f;
    float descent = 0.0f;
    float height = 0.0f;
    float scale = 0.0f;
    // Width of the line so far.
    float width = 0.0f;
    // Set by a run that does not fit the line width.
    std::uint8_t overflow = 0;
    // The part of the line moved to the next line.
    RkgCountedPtr<RkBaseRichText> overflowElement;
    std::uint8_t firstLine = 0;
    std::uint8_t lastLine = 0;

    // The values and the overflow; the line flags stay.
    void Reset();
};

// The pen of drawing: each element draws at it and advances x by its width.
struct PALVEX_API RichTextDrawState {
    float penX = 0.0f;
    float penY = 0.0f;
    float lineDescent = 0.0f;
    std::uint8_t skipElements = 0;
    // 0 text and rules, 1 text only, 2 rules only.
    std::uint32_t drawMode = 0;
};

// The colour word's bytes.
inline std::uint8_t RichTextRed(std::uint32_t color) { return static_cast<std::uint8_t>(color & 0xFF); }
inline std::uint8_t RichTextGreen(std::uint32_t color) { return static_cast<std::uint8_t>((color >> 8) & 0xFF); }
inline std::uint8_t RichTextBlue(std::uint32_t color) { return static_cast<std::uint8_t>((color >> 16) & 0xFF); }

namespace palvex::detail {
// Pushes the colour stack and makes `color` current, writing an entry only
// when it is not current already.
void PushRichTextColor(std::uint32_t color, RkMarkupTessData& data, RkKGraphicState& graphics);
// Pops the colour stack and makes the colour on top current again.
void PopRichTextColor(RkMarkupTessData& data, RkKGraphicState& graphics);
}  // namespace palvex::detail

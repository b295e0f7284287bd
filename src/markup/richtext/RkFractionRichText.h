#pragma once
// Structures inside a line of rich text: a fraction whose numerator and
// denominator are element chains of their own, drawn stacked or diagonal,
// and a GD&T feature control frame whose boxes hold element chains.

#include <cstdint>
#include <memory>

#include "markup/richtext/RkBaseRichText.h"
#include "rkgeom/core/RkgDefs.h"

class RkKRiTolerance;

class PALVEX_API RkFractionRichText : public RkBaseRichText {
public:
    // `kind` 1 stacked and reduced, 2 stacked, 3 diagonal and reduced, 4
    // stacked without a bar; any other kind lays out and draws as 2.
    RkFractionRichText(const RkFontKey& key, std::uint8_t keyGiven, float sizeFactor, std::uint32_t color,
                       std::uint32_t kind, float textAngle, float spacing);
    RkFractionRichText();
    ~RkFractionRichText() override;

    float TextAngle() const override;
    // The wider part's chain width, unreduced.
    float ElementWidth() const override;
    std::uint32_t Alignment() const override;
    float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) override;
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;
    void Prepare() override;

    // The chain becomes the part, or is appended to it.
    void AddPart(const RkgCountedPtr<RkBaseRichText>& chain, std::uint8_t numerator);
    const RkgCountedPtr<RkBaseRichText>& Numerator() const noexcept { return numerator; }
    const RkgCountedPtr<RkBaseRichText>& Denominator() const noexcept { return denominator; }
    std::uint32_t Kind() const noexcept { return kind; }
    float TotalWidth() const noexcept { return totalWidth; }
    float NumeratorWidth() const noexcept { return numeratorWidth; }
    float DenominatorWidth() const noexcept { return denominatorWidth; }

private:
    RkgCountedPtr<RkBaseRichText> numerator;
    RkgCountedPtr<RkBaseRichText> denominator;
    float numeratorWidth = 0.0f;
    float numeratorHeight = 0.0f;
    float denominatorWidth = 0.0f;
    float denominatorHeight = 0.0f;
    std::uint32_t kind = 0;
    float totalWidth = 0.0f;
};

class PALVEX_API RkGDTRichText : public RkBaseRichText {
public:
    explicit RkGDTRichText(std::uint32_t color);
    ~RkGDTRichText() override;

    bool IsRichContent() const override;
    float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) override;
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;

    // A new tolerance line led by the chain: its index, -1 when none was made.
    std::int32_t AddLine(const RkgCountedPtr<RkBaseRichText>& chain);
    // False for a line outside the frame.
    bool AddBox(std::int32_t line, const RkgCountedPtr<RkBaseRichText>& chain);
    void NewRow();
    std::int32_t LineCount() const;
    void SetFrameFactor(float factor) noexcept { frameFactor = factor; }
    float GetFrameFactor() const noexcept { return frameFactor; }
    const RkKRiTolerance& Frame() const noexcept { return *frame; }

private:
    std::unique_ptr<RkKRiTolerance> frame;
    float frameFactor = 0.0f;
};

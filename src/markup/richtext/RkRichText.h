#pragma once
// A run of text in one font: its colour, size factor, script position, width
// factor and character spacing; measured with the font manager and drawn as
// Text entries of markup tessellation.

#include <cstdint>

#include "base/RkString.h"
#include "markup/richtext/RkBaseRichText.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkRichText : public RkBaseRichText {
public:
    // `textHeight` is the run's height in model units (0 = the parameter's
    // rule), `textAngle` its angle in degrees, `widthFactor` the horizontal
    // scale of its glyphs; `scriptPosition` 0 normal, 1 sub, 2 super.
    RkRichText(const RkString& text, const RkFontKey& key, bool keyGiven, float textHeight, float sizeFactor,
               std::uint32_t color, std::uint32_t scriptPosition, float textAngle, float widthFactor, float spacing,
               std::uint32_t alignment);
    RkRichText();
    ~RkRichText() override;

    float Height() const override;
    float Ascent() const override;
    float Descent() const override;
    // The largest angle of the chain from here.
    float TextAngle() const override;
    // The width written by the layout.
    float ElementWidth() const override;
    float FirstLineAscent() const override;
    float LastLineDescent() const override;
    // Width of the run plus the rest of its chain, or 0 with the state's
    // overflow flag set when the run does not fit the line.
    float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) override;
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;
    void Prepare() override;
    // Only blanks, or empty.
    bool IsBlank() const override;

    // The font manager's length estimate of the run (0 when it makes none);
    // the five outputs are descent ratio, character width, descent, ascent
    // and height factor. A declined estimate marks the font resolved.
    float EstimateLength(const RkMarkupTessParam& param, bool& resolved, RkFontKey& key, float& descentRatio,
                         float& characterWidth, float& descent, float& ascent, float& heightFactor);
    // The run's height for the font of `key`.
    float FontHeight(const RkMarkupTessParam& param, const RkFontKey& key) const;

    const RkString& GetText() const noexcept { return text; }
    std::uint32_t GetScriptPosition() const noexcept { return scriptPosition; }
    float GetWidthFactor() const noexcept { return widthFactor; }
    float GetHeightFactor() const noexcept { return heightFactor; }
    float GetEstimatedCharacterWidth() const noexcept { return estimatedCharacterWidth; }

private:
    RkString text;
    std::uint32_t scriptPosition = 0;
    float widthFactor = 1.0f;
    float heightFactor = 1.0f;
    float descent = 0.0f;
    float ascent = 0.0f;
    float estimatedCharacterWidth = 0.0f;
};

// The frame of a text block: its colour pushed around it, the box from
// (left, bottom) to (right, bottom + height) of `frameType`, grown by
// scale x margin factor.
PALVEX_API void DrawRichTextFrame(std::uint32_t color, RkMarkupTessData& data, const RkMarkupTessParam& param,
                                  RkKGraphicState& graphics, float left, float right, float bottom, float height,
                                  std::uint32_t frameType, float scale, float marginFactor);

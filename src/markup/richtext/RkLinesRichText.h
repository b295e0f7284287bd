#pragma once
// The root of a rich-text tree: an ordered list of lines, each the first
// element of a chain, with the per-line metrics, the block size and the
// spacing between lines that its layout computes. And the separator element
// that follows a cell ending with a frame separator.

#include <cstdint>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/richtext/RkBaseRichText.h"
#include "rkgeom/core/RkgDefs.h"

class RkKRiFrame;

class PALVEX_API RkLinesRichText : public RkBaseRichText {
public:
    // The flag and the value are not used; builders pass (any, 0.0, no colour).
    RkLinesRichText(bool unused = false, float unusedValue = 0.0f, std::uint32_t color = kRichTextNoColor);
    ~RkLinesRichText() override;
    // A copy of the source's lines (shared elements), values and settings,
    // with a frame of its own.
    RkLinesRichText& operator=(const RkLinesRichText& other);

    // The laid-out size, a fixed width or height standing in where its flag
    // is set; false (zeros) before the layout.
    bool GetSize(float& width, float& height) const override;
    float Height() const override;
    float Descent() const override;
    float TextAngle() const override;
    float Width() const override;
    float FirstLineAscent() const override;
    float LastLineDescent() const override;
    float LineSpacing() const override;
    float Layout(const RkMarkupTessParam& param, RichTextLayoutState& state) override;
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;
    void Prepare() override;

    void GetFontKey(RkFontKey& key) const { key = linesFontKey; }
    void SetFontKey(const RkFontKey& key) { linesFontKey = key; }
    float LastLineAscent() const;
    float FirstElementWidth(std::uint32_t line) const;
    // The alignment of the first element of every line.
    void SetAlignment(std::uint32_t alignment);
    // False, outputs untouched, for no extra spacing (addend 0, factor 1).
    bool GetLineSpacing(float& addend, float& factor) const;
    void SetLineSpacing(float addend, float factor);
    // Raises RkStrongAssertFailed without lines.
    void AddToLastLineHeight(float value);
    // The lines of the text built with `param` at `scale`, appended below.
    void AppendLines(const RkStringWithFont& text, RkMarkupTessParam& param, float scale);
    // The rule line under line `line` when the rule placement asks for it.
    void DrawRule(std::uint32_t line, RkMarkupTessData& data, const RkMarkupTessParam& param,
                  RkKGraphicState& graphics) const;

    // Lines: first elements, top line first.
    void AddLine(const RkgCountedPtr<RkBaseRichText>& first);
    std::uint32_t LineCount() const noexcept { return static_cast<std::uint32_t>(lines.size()); }
    // Raises RkStrongAssertFailed outside the list.
    const RkgCountedPtr<RkBaseRichText>& Line(std::uint32_t i) const;
    float LineAscentAt(std::uint32_t i) const;
    float LineDescentAt(std::uint32_t i) const;
    float LineHeightAt(std::uint32_t i) const;
    bool IsLaidOut() const noexcept { return laidOut != 0; }

    // Frame and rule settings, carried to the drawing.
    void SetFramed(bool framed) noexcept { frameFlag = framed ? 1 : 0; }
    void SetFrameLineWidth(std::uint32_t width) noexcept { frameLineWidth = width; }
    void SetFrameOffset(float offset) noexcept { frameOffset = offset; }
    void SetRulePlacement(std::uint32_t placement) noexcept { rulePlacement = placement; }
    void SetRuleFullWidth(bool fullWidth) noexcept { ruleFullWidth = fullWidth ? 1 : 0; }
    // Takes a frame the caller made (the lines object does not own it); a
    // frame the lines own from a copy is deleted first.
    void SetFrame(RkKRiFrame* value) noexcept;
    const RkKRiFrame* GetFrame() const noexcept { return frame; }
    bool OwnsFrame() const noexcept { return frameOwned != 0; }

    // Values the engine writes and the drawing does not read.
    void SetFixedWidth(float width, bool use) noexcept {
        fixedWidth = width;
        useFixedWidth = use ? 1 : 0;
    }
    void SetFixedHeight(float height, bool use) noexcept {
        fixedHeight = height;
        useFixedHeight = use ? 1 : 0;
    }
    float GetFixedWidth() const noexcept { return fixedWidth; }
    bool UsesFixedWidth() const noexcept { return useFixedWidth != 0; }
    float GetFixedHeight() const noexcept { return fixedHeight; }
    bool UsesFixedHeight() const noexcept { return useFixedHeight != 0; }
    void SetAlignmentMode(std::uint32_t mode) noexcept { alignmentMode = mode; }
    std::uint32_t GetAlignmentMode() const noexcept { return alignmentMode; }
    // The frame type of a note's frame around the text (a frame type code).
    void SetFrameType(std::uint32_t type) noexcept { frameType = type; }
    std::uint32_t GetFrameType() const noexcept { return frameType; }
    bool IsFramed() const noexcept { return frameFlag != 0; }
    float GetFrameOffset() const noexcept { return frameOffset; }

private:
    RkFontKey linesFontKey;
    std::uint8_t frameFlag = 0;
    std::uint8_t laidOut = 0;
    std::vector<RkgCountedPtr<RkBaseRichText>> lines;
    std::vector<float> ascents;
    std::vector<float> descents;
    std::vector<float> heights;
    float width = 0.0f;
    float height = 0.0f;
    float lastDescent = 0.0f;
    std::uint8_t ruleFullWidth = 0;
    float spacingAddend = 0.0f;
    float spacingFactor = 1.0f;
    float trailingDescent = 0.0f;
    float frameOffset = 0.0f;
    std::uint32_t frameLineWidth = 0;
    float largestAngle = 0.0f;
    std::uint32_t rulePlacement = 0;
    RkKRiFrame* frame = nullptr;
    std::uint8_t frameOwned = 0;
    float fixedWidth = 0.0f;
    float fixedHeight = 0.0f;
    std::uint8_t useFixedWidth = 0;
    std::uint8_t useFixedHeight = 0;
    std::uint32_t alignmentMode = 0;
    std::uint32_t frameType = 0;
};

class PALVEX_API RkSeparatorRichText : public RkBaseRichText {
public:
    RkSeparatorRichText(std::uint32_t color, float textHeight);
    ~RkSeparatorRichText() override;

    // A vertical stroke as high as the text at the pen; the pen stays.
    void Draw(RkMarkupTessData& data, const RkMarkupTessParam& param, RkKGraphicState& graphics,
              RichTextDrawState& pen) override;
    bool IsSeparator() const override;
    void Prepare() override;
};

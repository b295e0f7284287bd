#pragma once
// One side of a line welding symbol: the weld figure drawn on that side of
// the reference line, its surface contour mark and five value texts (the
// side's three texts, the box text "M" or "MR" and the finish letter).
// Shared by the representation and its copies through counted pointers.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/richtext/RkLinesRichText.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

class PALVEX_API RkKRiWeldingValue : public RkMemoryManageableObject {
public:
    static constexpr std::uint32_t kTextCount = 5;
    // Text slots.
    static constexpr std::uint32_t kBoxSlot = 3;
    static constexpr std::uint32_t kFinishSlot = 4;

    RkKRiWeldingValue();
    RkKRiWeldingValue(const RkKRiWeldingValue&) = delete;
    RkKRiWeldingValue& operator=(const RkKRiWeldingValue&) = delete;
    ~RkKRiWeldingValue() override;

    // False for slot 5 or more. A text of blanks only is stored empty with
    // no font; any other as given.
    bool SetText(std::uint32_t slot, const RkStringWithFont& text);
    // The slot's text is neither null nor empty; false outside 0-4.
    bool HasText(std::int32_t slot) const noexcept;
    // Builds and measures the rich texts. `textHeight` becomes the height of
    // the last one built; `widths` each slot's width plus a tenth of the
    // height (slot 0 at least the height when a figure is drawn); `boxWidth`,
    // when still 0, the width of "MR" at this value's scale.
    void CreateTexts(float& textHeight, float widths[kTextCount], float& boxWidth, RkMarkupTessParam& parameters);
    // The figure, contour and texts of this side in the reference-line frame.
    void DrawSymbol(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state, float size,
                    bool fieldWeld, bool above, bool zigzag, double sideOffset, const float widths[kTextCount],
                    float boxWidth) const;

    // The finish letter of a finish code; null for codes outside 1-13.
    static const char16_t* FinishLetter(std::uint32_t code) noexcept;

    const RkStringWithFont& GetText(std::uint32_t slot) const { return texts[slot]; }
    RkLinesRichText* GetRichText(std::uint32_t slot) const { return richTexts[slot].GetPointer(); }

    std::uint32_t kind = 0;
    std::uint8_t centred = 0;
    std::uint32_t contour = 0;
    RkString extraText;

private:
    RkStringWithFont texts[kTextCount];
    RkgCountedPtr<RkLinesRichText> richTexts[kTextCount];
};

// The kinds whose figure is as wide as the box: 11, 15, 21 and 22.
PALVEX_API bool IsBoxWeldKind(std::uint32_t kind) noexcept;

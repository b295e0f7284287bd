#pragma once
// One row of a feature control frame: the symbol cell of the geometric
// characteristic, then text cells (the tolerance value with its modifiers,
// then one per datum; or free RTF cells). A row measures itself against the
// row height its frame shares, draws its texts centred in their cells and
// its frame lines, and records one attach box per cell for the leaders.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "markup/representation/leaders/RkKQuad.h"

class RkBaseRichText;
class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

// "No datum cell": what the byte value 255 meant, now out of the range of
// every index, so a row of 255 cells or more keeps its datum cell apart
// from "none" (indices are 32-bit).
inline constexpr std::uint32_t kNoToleranceIndex = 0xFFFFFFFFu;

// Option bit 0x10 set and 0x20 clear: texts stand on the frame's baseline.
PALVEX_API bool IsBaselineAnchored(const RkMarkupTessParam& parameters) noexcept;

// The character of a symbol-font code written as a symbol escape "<!c!>".
PALVEX_API RkString SymbolEscape(std::uint32_t symbolCode);

class PALVEX_API RkKToleranceLine : public RkMemoryManageableObject {
public:
    explicit RkKToleranceLine(std::uint32_t characteristic);
    // Cells, flags, positions, width and datum index; no rich texts, so the
    // copy is laid out before it draws.
    RkKToleranceLine(const RkKToleranceLine& other);
    // The same members replaced; the target's rich texts stay.
    RkKToleranceLine& operator=(const RkKToleranceLine& other);
    ~RkKToleranceLine() override;

    // The code and its symbol character (a space for 0 and codes above 14).
    void SetCharacteristic(std::uint32_t code);
    void SetSymbolRichText(const RkgCountedPtr<RkBaseRichText>& text);
    void AddTextCell(const RkString& text, bool datum, bool rtf);
    void AddRichCell(const RkgCountedPtr<RkBaseRichText>& text);
    // False past the text cells; a negative index raises.
    bool GetTextCell(std::int32_t index, RkString& text, float& position) const;
    // 0.0 past the text cells; a negative index raises.
    float GetCellPosition(std::int32_t index) const;
    std::uint32_t CellCount() const noexcept { return cellPositions.size; }

    // Measures the row. T, D and H are the frame's text height, descent and
    // row height: the first measured row fixes H (and T), later rows only
    // raise D. Rows built from strings rebuild their rich texts.
    void Layout(const RkMarkupTessParam& parameters, float& textHeight, float& descent, float& rowHeight,
                bool richTextMode);
    // Texts centred in their cells, lifted to the baseline D.
    void DrawTexts(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                   bool drawSymbol, float symbolOffset, float descent, bool richTextMode) const;
    // Top, bottom, left, cell edges, right; with `boxes`, row `group` of it
    // gets one box per cell (and first one for the symbol column).
    void DrawFrame(RkMarkupTessData& buffer, RkKGraphicState& state, bool continuesAbove, bool continuesBelow,
                   float rowHeight, RkKQuadRows* boxes, std::uint32_t group) const;

    std::uint32_t characteristic = 0;
    std::uint16_t symbolChar = u' ';
    RkgCountedPtr<RkBaseRichText> symbolText;
    RkgArray<RkgCountedPtr<RkBaseRichText>> cellRichTexts;
    RkgArray<RkString> cellTexts;
    RkgArray<float> cellPositions;
    RkgArray<std::uint8_t> cellRtfFlags;
    float width = 0.0f;
    std::uint32_t firstDatumCell = kNoToleranceIndex;
};

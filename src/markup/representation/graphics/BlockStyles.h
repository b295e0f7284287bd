#pragma once
// The line styles of a drawing block's items before the block is drawn. Each
// item's graphics record is cascaded down the block tree; when every item
// agrees the block is drawn in one colour and stipple, otherwise each item
// gets a style record of its own, counted in the order of the block's stored
// 2D tessellation (the block, its nested blocks depth first, its entities).
// The collection over the block tree is on the drawings' floor
// (visual/drawing/MarkupBlockLineStyles.h); its definitions too.
// Members on other floors (see docs/layout.md): GraphicsBlockStyle in visual/drawing; GraphicsEntityStyle in
//   visual/drawing.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDrawingBlock;
class RkMarkupTessParam;
class RkRgbColor;

// One item's resolved style, as the styled walk reads it.
struct PALVEX_API GraphicsEntityStyle {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    std::uint16_t mask = 0xFFFF;
    // Bit 0: shown.
    std::uint8_t flags = 1;
    float width = 0.1f;

    // Each component rounded from [0, 1] to a byte; components outside that
    // range are clamped first.
    void SetColor(const RkRgbColor& color);
    bool IsShown() const noexcept { return (flags & 1) != 0; }
};

// The block-wide result: a colour or none, a stipple mask (0xFFFF none), and
// the per-item records when the items differ (empty for a uniform block).
class PALVEX_API GraphicsBlockStyle {
public:
    GraphicsBlockStyle() = default;
    GraphicsBlockStyle(const GraphicsBlockStyle&) = default;
    GraphicsBlockStyle& operator=(const GraphicsBlockStyle&) = default;
    ~GraphicsBlockStyle() = default;

    // The block colour; the entity styles are emptied.
    void SetColor(const RkRgbColor& color);
    void DropColor() noexcept { hasColor = false; }
    bool HasColor() const noexcept { return hasColor; }
    // Null when the block has no colour.
    const std::uint8_t* GetColor() const noexcept { return hasColor ? color : nullptr; }

    RkgArray<GraphicsEntityStyle> EntityStyles;
    std::uint16_t Mask = 0xFFFF;

private:
    bool hasColor = false;
    std::uint8_t color[3] = {0, 0, 0};
};

// Whether the items with graphics differ from the first of them.
struct PALVEX_API BlockStyleMarks {
    bool ColorVaries = false;
    bool ShownVaries = false;
    bool PatternVaries = false;
};

// Fills `style` (expected fresh: no colour, no records, mask 0xFFFF) for the
// block; a null block leaves it so.
PALVEX_API void ComputeGraphicsBlockStyle(const RkgCountedPtr<RkDrawingBlock>& block, GraphicsBlockStyle& style,
                                          const RkMarkupTessParam& parameters);

// The stipple of dash lengths laid out on 16 units (a line style's rule for
// pattern indices of 10 and more). A total that is not positive, or not
// finite, is drawn solid (0xFFFF).
PALVEX_API std::uint16_t DashLengthsToStipple(const RkgArray<float>& lengths);

// The shared dash array a stipple mask stands for.
PALVEX_API const RkgArray<float>& StippleToDashPattern(std::uint16_t mask);

// The index (low 16 bits) of the session line style that draws a stipple:
// no colour, the mask's dash array, width 0.1, transparency 255 not defined;
// appended to the session's table when absent.
PALVEX_API std::uint16_t FindOrAddStippleLineStyle(std::uint16_t mask);

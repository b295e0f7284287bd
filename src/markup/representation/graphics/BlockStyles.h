#pragma once
// The line styles of a drawing block's items before the block is drawn. Each
// item's graphics record is cascaded down the block tree; when every item
// agrees the block is drawn in one colour and stipple, otherwise each item
// gets a style record of its own, counted in the order of the block's stored
// 2D tessellation (the block, its nested blocks depth first, its entities).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkCategory1LineStyle.h"

class RkCascadedAttributes;
class RkDrawingBlock;
class RkGraphics;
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

// What the collection keeps of one item.
struct PALVEX_API ItemLineStyle {
    RkCategory1LineStyle LineStyle;
    std::uint8_t Shown = 1;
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

// The block (unless skipOwn), its nested blocks depth first, then its
// entities, each cascaded from `parent`; a filled area marks the colour as
// varying. Nesting deeper than the block walks allow raises
// RkStrongAssertFailed (a block tree read from a file may hold a cycle).
PALVEX_API void CollectBlockStyles(const RkDrawingBlock& block, bool skipOwn, const RkCascadedAttributes& parent,
                                   RkgArray<ItemLineStyle>* items, bool& first, ItemLineStyle& reference,
                                   BlockStyleMarks& marks);
PALVEX_API void CollectEntityStyle(const RkGraphics* graphics, const RkCascadedAttributes& parent,
                                   RkgArray<ItemLineStyle>* items, bool& first, ItemLineStyle& reference,
                                   BlockStyleMarks& marks);
// `cascaded` = parent with the record applied (null: the parent's). True.
PALVEX_API bool CascadeGraphics(const RkGraphics* graphics, const RkCascadedAttributes& parent,
                                RkCascadedAttributes& cascaded);
// Appends the item when `items` is given; an item with graphics becomes the
// reference when it is the first, else sets the marks where it differs.
PALVEX_API void RecordItemStyle(bool& first, bool hasGraphics, RkgArray<ItemLineStyle>* items,
                                const RkCascadedAttributes& cascaded, ItemLineStyle& reference,
                                BlockStyleMarks& marks);

// The 16-bit stipple of a line style: a fixed mask for the standard patterns
// (index below 10), else one built from the dash lengths on 16 units. A
// pattern whose total is not positive, or not finite, is drawn solid (0xFFFF).
PALVEX_API std::uint16_t LinePatternToStipple(const RkCategory1LineStyle& style);
// The same from dash lengths directly (the index-10 rule).
PALVEX_API std::uint16_t DashLengthsToStipple(const RkgArray<float>& lengths);

// The shared dash array a stipple mask stands for.
PALVEX_API const RkgArray<float>& StippleToDashPattern(std::uint16_t mask);

// The index (low 16 bits) of the session line style that draws a stipple:
// no colour, the mask's dash array, width 0.1, transparency 255 not defined;
// appended to the session's table when absent.
PALVEX_API std::uint16_t FindOrAddStippleLineStyle(std::uint16_t mask);

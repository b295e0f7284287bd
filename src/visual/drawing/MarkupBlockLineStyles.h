#pragma once
// The per-item line styles of a drawing block, collected for the markup
// representation engine (markup/representation/graphics/BlockStyles.h): each
// item's graphics record cascaded down the block tree, the first item with
// graphics as the reference the others are compared with.

#include <cstdint>

#include "markup/representation/graphics/BlockStyles.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/styles/RkCategory1LineStyle.h"

class RkCascadedAttributes;
class RkDrawingBlock;
class RkGraphics;

// What the collection keeps of one item.
struct PALVEX_API ItemLineStyle {
    RkCategory1LineStyle LineStyle;
    std::uint8_t Shown = 1;
};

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

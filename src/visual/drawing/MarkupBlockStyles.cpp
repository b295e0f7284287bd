// The line styles of drawing blocks for the markup representation engine.
#include "visual/drawing/MarkupBlockLineStyles.h"

#include <cmath>

#include "base/RkGraphics.h"
#include "base/util/RkNumericHelpers.h"
#include "base/util/RkWalkDepth.h"
#include "base/util/RoundToInt.h"
#include "markup/RkMarkupTessParam.h"
#include "visual/RkCascadedAttributes.h"
#include "visual/RkRgbColors.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwEntity.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"

namespace {

// Reduces the cascaded line styles of a drawing block to one block style or to one record per
// item, and converts line patterns to 16-bit stipples and back. ComputeGraphicsBlockStyle sends
// CollectBlockStyles down the block tree, where CascadeGraphics works out each item's attributes
// and RecordItemStyle appends them and compares them with the first item that has graphics. The
// marks and the reference, shared by the whole collection, then decide which form is used. The
// order of the items must hold, because the tessellation walk finds its style records by counting.
constexpr std::uint32_t kFilledAreaType = 1000168;

// A colour component as a byte: clamped to [0, 1] (NaN as 0), then rounded.
std::uint8_t ComponentByte(double component) {
    if (!(component > 0.0)) {
        return 0;
    }
    if (component > 1.0) {
        return 255;
    }
    // For example 0.2 becomes 51 and 1.0 becomes 255.
    return static_cast<std::uint8_t>(RoundToInt(static_cast<float>(component) * 255.0f));
}

void ColorBytes(const RkRgbColor& color, std::uint8_t rgb[3]) {
    rgb[0] = ComponentByte(color.red);
    rgb[1] = ComponentByte(color.green);
    rgb[2] = ComponentByte(color.blue);
}

// The style's colour when it has one the session's table holds: an index
// past the table gives no colour rather than a read past it.
bool DefinedColor(const RkCategory1LineStyle& style, RkRgbColor& color) {
    const std::uint32_t index = style.GetLineColorIndex();
    double rgb[3];
    // On false the caller's colour is left as it was.
    if (index == RkCategory1LineStyle::kNoColor || !palvex::detail::ReadSessionColor(index, rgb)) {
        return false;
    }
    color = RkRgbColor(rgb[0], rgb[1], rgb[2]);
    return true;
}

void CollectBlock(const RkDrawingBlock& block, bool skipOwn, const RkCascadedAttributes& parent,
                  RkgArray<ItemLineStyle>* items, bool& first, ItemLineStyle& reference, BlockStyleMarks& marks,
                  std::uint32_t depth) {
    palvex::detail::CheckWalkDepth(depth);
    RkCascadedAttributes cascaded(parent);
    if (!skipOwn) {
        const RkGraphics* own = block.GetSpecificBaseData();
        CascadeGraphics(own, parent, cascaded);
        // The block gets an item even without graphics of its own, since the walk counts a record
        // for it.
        RecordItemStyle(first, own != nullptr, items, cascaded, reference, marks);
    }
    for (std::uint32_t i = 0; i < block.GetBlockCount(); ++i) {
        // A null nested block adds no item and so takes up no place in the count.
        if (const RkDrawingBlock* nested = block.GetBlock(i); nested != nullptr) {
            CollectBlock(*nested, false, cascaded, items, first, reference, marks, depth + 1);
        }
    }
    for (std::uint32_t i = 0; i < block.GetEntityCount(); ++i) {
        // An entity without graphics still adds an item, carrying the style inherited from this
        // block.
        CollectEntityStyle(block.GetEntityGraphics(i), cascaded, items, first, reference, marks);
        const RkDrwEntity* entity = block.GetEntity(i);
        if (entity != nullptr && entity->IsOfType(kFilledAreaType)) {
            marks.ColorVaries = true;
        }
    }
}

}  // namespace

void GraphicsEntityStyle::SetColor(const RkRgbColor& color) {
    std::uint8_t rgb[3];
    ColorBytes(color, rgb);
    red = rgb[0];
    green = rgb[1];
    blue = rgb[2];
}

void GraphicsBlockStyle::SetColor(const RkRgbColor& rgb) {
    ColorBytes(rgb, color);
    hasColor = true;
    // A single colour replaces the records of the entities, so records have to be appended after
    // this call, not before it.
    EntityStyles.Clear();
}

bool CascadeGraphics(const RkGraphics* graphics, const RkCascadedAttributes& parent, RkCascadedAttributes& cascaded) {
    cascaded.ApplyGraphics(graphics, parent, false, false);
    return true;
}

void RecordItemStyle(bool& first, bool hasGraphics, RkgArray<ItemLineStyle>* items,
                     const RkCascadedAttributes& cascaded, ItemLineStyle& reference, BlockStyleMarks& marks) {
    // The item is appended before the test for graphics, so that positions in the list match the
    // walk's count whether or not an item has graphics.
    if (items != nullptr) {
        ItemLineStyle item;
        item.LineStyle = cascaded.lineStyle;
        item.Shown = cascaded.show;
        items->Append(item);
    }
    // An item without graphics only repeats what it inherits, so it neither becomes the reference
    // nor sets a mark.
    if (!hasGraphics) {
        return;
    }
    const RkCategory1LineStyle& style = cascaded.lineStyle;
    if (first) {
        reference.LineStyle = style;
        reference.Shown = cascaded.show;
        marks.ColorVaries = false;
        marks.ShownVaries = false;
        first = false;
        return;
    }
    if (style.ColorField() != reference.LineStyle.ColorField()) {
        marks.ColorVaries = true;
    }
    if (style.GetLinePatternIndex() != reference.LineStyle.GetLinePatternIndex()) {
        marks.PatternVaries = true;
    } else {
        // Widths are compared only when the patterns agree, and a different width sets the pattern
        // mark, as there is no mark of its own for it.
        const double a = style.ExactWidth();
        const double b = reference.LineStyle.ExactWidth();
        if (!AreDoublesEqual(a, b)) {
            marks.PatternVaries = true;
        }
    }
    if (cascaded.show != reference.Shown) {
        marks.ShownVaries = true;
    }
}

void CollectEntityStyle(const RkGraphics* graphics, const RkCascadedAttributes& parent,
                        RkgArray<ItemLineStyle>* items, bool& first, ItemLineStyle& reference,
                        BlockStyleMarks& marks) {
    RkCascadedAttributes cascaded(parent);
    CascadeGraphics(graphics, parent, cascaded);
    RecordItemStyle(first, graphics != nullptr, items, cascaded, reference, marks);
}

void CollectBlockStyles(const RkDrawingBlock& block, bool skipOwn, const RkCascadedAttributes& parent,
                        RkgArray<ItemLineStyle>* items, bool& first, ItemLineStyle& reference,
                        BlockStyleMarks& marks) {
    CollectBlock(block, skipOwn, parent, items, first, reference, marks, 0);
}

// Lays the lengths out on 16 bits from the lowest up, dashes at even places and gaps at odd ones.
// Lengths 3 and 1 have the total 4 and give 12 and 4 units, so bits 0 to 11 are set: 0x0FFF. A
// dash that rounds to 0 units leaves no bit.
std::uint16_t DashLengthsToStipple(const RkgArray<float>& lengths) {
    double total = 0.0;
    for (std::uint32_t i = 0; i < lengths.size; ++i) {
        total += static_cast<double>(lengths.data[i]);
    }
    // A pattern of no length (or of negative or unbounded lengths) has no
    // units to lay out: drawn solid.
    if (!(total > 0.0) || !std::isfinite(total)) {
        return 0xFFFF;
    }
    std::uint32_t mask = 0;
    std::int64_t position = 0;
    for (std::uint32_t i = 0; i < lengths.size && position < 16; ++i) {
        const std::int32_t units = RoundToInt(static_cast<double>(lengths.data[i] * 16.0f) / total);
        if (i % 2 == 0) {
            // Rounded units may add up to more than 16, so the position is checked for each bit as
            // well, which keeps the shift inside the mask.
            for (std::int32_t u = 0; u < units && position < 16; ++u, ++position) {
                mask |= 1u << position;
            }
        } else if (units > 0) {
            position += units;
        }
    }
    return static_cast<std::uint16_t>(mask);
}

std::uint16_t LinePatternToStipple(const RkCategory1LineStyle& style) {
    static constexpr std::uint16_t kStandardMasks[10] = {0xFFFF, 0x4040, 0x00FF, 0xF18F, 0xFCCC,
                                                         0x4040, 0x00FF, 0xF99F, 0x0000, 0xFFFF};
    const std::uint32_t k = style.GetStandardPatternIndex();
    if (k < 10) {
        return kStandardMasks[k];
    }
    return DashLengthsToStipple(style.GetLinePattern().Lengths());
}

// Matches five exact masks. Others, such as 0x4040 or a mask built from dash lengths like 0x0FFF,
// are answered with the dotted pattern, so the way from pattern to mask and back can change the
// pattern.
const RkgArray<float>& StippleToDashPattern(std::uint16_t mask) {
    switch (mask) {
    case 0x00FF:
        return RkLinePattern::GetLongDash();
    case 0xF18F:
        return RkLinePattern::GetDashDot();
    case 0xF99F:
        return RkLinePattern::GetLongDashDot();
    case 0xFCCC:
        return RkLinePattern::GetDashDotDot();
    case 0xFFFF:
        return RkLinePattern::Solid();
    default:
        return RkLinePattern::GetDotted();
    }
}

// The style has no colour and depends only on the dash pattern, so masks that share a pattern ask
// for equal styles. Without the session's table there is no index to answer, hence the raise.
std::uint16_t FindOrAddStippleLineStyle(std::uint16_t mask) {
    const RkCategory1LineStyle style(RkCategory1LineStyle::kNoColor, false, StippleToDashPattern(mask), 0.1f, 255,
                                     false);
    RkCategory1LineStyles* styles = palvex::detail::SessionLineStylesForUpdate();
    if (styles == nullptr) {
        RaiseStrongAssert();
    }
    return styles->FindOrAdd(style, nullptr);
}

void ComputeGraphicsBlockStyle(const RkgCountedPtr<RkDrawingBlock>& block, GraphicsBlockStyle& style,
                               const RkMarkupTessParam& parameters) {
    // A null block leaves the style as the caller passed it.
    if (block.IsNull()) {
        return;
    }
    const RkCascadedAttributes defaults;
    RkgArray<ItemLineStyle> items;
    bool first = true;
    ItemLineStyle reference;
    BlockStyleMarks marks;
    CollectBlockStyles(*block, false, defaults, &items, first, reference, marks);

    RkRgbColor color;
    const bool referenceColored = DefinedColor(reference.LineStyle, color);
    // Nothing differs, so the block style alone is enough. The record list stays empty, which
    // makes DrawW2DTessellation take the walk without styles.
    if (!marks.ColorVaries && !marks.ShownVaries && !marks.PatternVaries) {
        style.EntityStyles.Clear();
        if (referenceColored) {
            style.SetColor(color);
        }
        // Pattern index 0 leaves the mask at the value it already has.
        if (reference.LineStyle.GetLinePatternIndex() != 0) {
            style.Mask = LinePatternToStipple(reference.LineStyle);
        }
        return;
    }
    // Some property varies, yet a colour or pattern common to the items is still kept at block
    // level beside the records.
    if (!marks.ColorVaries && referenceColored) {
        style.SetColor(color);
    } else {
        style.DropColor();
    }
    if (!marks.PatternVaries && reference.LineStyle.GetLinePatternIndex() != 0) {
        style.Mask = LinePatternToStipple(reference.LineStyle);
    }
    RkRgbColor cascadedColor;
    // Items without a usable colour take the one cascaded in from the parameters, or a default
    // RkRgbColor when that one is not defined either.
    if (!DefinedColor(parameters.CascadedAttributes->lineStyle, cascadedColor)) {
        cascadedColor = RkRgbColor();
    }
    style.EntityStyles.Clear();
    // One record for each item, in the order of collection. Hidden items get theirs too, as
    // leaving one out would shift the records behind it.
    for (std::uint32_t i = 0; i < items.size; ++i) {
        const ItemLineStyle& item = items.data[i];
        GraphicsEntityStyle record;
        RkRgbColor itemColor;
        record.SetColor(DefinedColor(item.LineStyle, itemColor) ? itemColor : cascadedColor);
        record.mask = LinePatternToStipple(item.LineStyle);
        record.flags = item.Shown != 0 ? 1 : 0;
        record.width = item.LineStyle.Width();
        style.EntityStyles.Append(record);
    }
}

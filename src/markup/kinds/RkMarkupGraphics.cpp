/*
 * Keeps the graphics entity of three markup kinds and translates the plain kind's stored type
 * pair. Only that pair is kept: the markup and dimension kinds are worked out from it on each
 * query and turned into it on each set, so the setters overwrite one another. The texts variant
 * adds two arrays matched by index, and every copy goes through CopyMarkupKind.
 */
#include "markup/kinds/RkMarkupGraphics.h"

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "markup/kinds/RkMarkupKindCopies.h"
#include "markup/RkMarkupTypes.h"

namespace {

// The type test guards the static_cast: a null entity or one of another type is left alone. Copied
// markups share the entity, so clearing through one of them shows in its clones too.
void ClearAttachedItem(RkStep* graphics) {
    if (graphics != nullptr && graphics->IsOfType(kRkRepresentationItemType)) {
        static_cast<RkRepresentationItem*>(graphics)->SetStoredTessellation(nullptr);
    }
}

}  // namespace

// Graphics.

RkMarkupGraphics::~RkMarkupGraphics() = default;

RKG_DEFINE_KIND(RkMarkupGraphics, kRkMarkupGraphicsType)

RkMarkup* RkMarkupGraphics::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupGraphics::ShallowCopy() const { return Clone(); }

std::uint32_t RkMarkupGraphics::GetMarkupType(std::uint32_t& type, std::uint32_t& subType) const {
    type = prcType;
    subType = prcSubType;
    return 0;
}

void RkMarkupGraphics::ClearGraphicsAttachment() { ClearAttachedItem(graphics.GetPointer()); }

// Stores the pair without checking it; GetMarkupType hands back the same two numbers.
std::uint32_t RkMarkupGraphics::SetMarkupType(const std::uint32_t& type, std::uint32_t subType) {
    prcType = type;
    prcSubType = subType;
    return 0;
}

void RkMarkupGraphics::SetMarkupKind(std::uint32_t markupKind) {
    const std::uint32_t dimensionKind = 0;
    MarkupKindToPRCType(markupKind, dimensionKind, prcType, prcSubType);
}

// Passes markup kind 2 with the given dimension kind, so whatever kind the markup had before is
// replaced.
void RkMarkupGraphics::SetDimensionKind(std::uint32_t dimensionKind) {
    const std::uint32_t markupKind = 2;
    MarkupKindToPRCType(markupKind, dimensionKind, prcType, prcSubType);
}

std::uint32_t RkMarkupGraphics::GetMarkupKind() const {
    std::uint32_t markupKind = 0;
    std::uint32_t dimensionKind = 0;
    PRCTypeToMarkupKind(prcType, prcSubType, markupKind, dimensionKind);
    return markupKind;
}

// A stored type other than 2 answers 0 without consulting the mapping. SetMarkupKind also passes 0
// as its dimension kind, so use IsDimension to tell the cases apart.
std::uint32_t RkMarkupGraphics::GetDimensionKind() const {
    if (!IsDimension()) {
        return 0;
    }
    std::uint32_t markupKind = 0;
    std::uint32_t dimensionKind = 0;
    PRCTypeToMarkupKind(prcType, prcSubType, markupKind, dimensionKind);
    return dimensionKind;
}

// Graphics with texts.

RkMarkupGraphicsWithTexts::~RkMarkupGraphicsWithTexts() = default;

RKG_DEFINE_KIND(RkMarkupGraphicsWithTexts, kRkMarkupGraphicsWithTextsType)

RkMarkup* RkMarkupGraphicsWithTexts::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupGraphicsWithTexts::ShallowCopy() const { return Clone(); }

// Both arrays grow by one even when an argument is null, which keeps a text and its point at the
// same index. With two texts present, a call with a null point answers 2 and stores a default
// Point2 there.
std::uint32_t RkMarkupGraphicsWithTexts::AddText(const RkStringWithFont* text, const Point2* point) {
    const std::uint32_t index = texts.size;
    texts.Append(text != nullptr ? *text : RkStringWithFont());
    textPositions.Append(point != nullptr ? *point : Point2());
    return index;
}

// Rich text with graphics.

RkMarkupRichTextGraphics::~RkMarkupRichTextGraphics() = default;

RKG_DEFINE_KIND(RkMarkupRichTextGraphics, kRkMarkupRichTextGraphicsType)

RkMarkup* RkMarkupRichTextGraphics::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupRichTextGraphics::ShallowCopy() const { return Clone(); }

// This class derives from the rich text and holds its own graphics pointer, hence the helper
// shared with RkMarkupGraphics.
void RkMarkupRichTextGraphics::ClearGraphicsAttachment() { ClearAttachedItem(graphics.GetPointer()); }

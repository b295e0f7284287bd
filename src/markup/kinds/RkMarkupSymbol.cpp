#include "markup/kinds/RkMarkupSymbol.h"

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupSymbol::~RkMarkupSymbol() = default;

std::uint32_t RkMarkupSymbol::GetType() const { return kRkMarkupSymbolType; }

bool RkMarkupSymbol::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupSymbolType || RkMarkup::IsOfType(type);
}

RkMarkup* RkMarkupSymbol::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupSymbol::ShallowCopy() const { return Clone(); }

RkMarkupArrow::~RkMarkupArrow() = default;

std::uint32_t RkMarkupArrow::GetType() const { return kRkMarkupArrowType; }

bool RkMarkupArrow::IsOfType(std::uint32_t type) const {
    return type == kRkMarkupArrowType || RkMarkupSymbol::IsOfType(type);
}

RkMarkup* RkMarkupArrow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupArrow::ShallowCopy() const { return Clone(); }

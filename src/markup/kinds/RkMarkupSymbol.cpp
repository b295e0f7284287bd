/*
 * Copies a symbol or arrow markup as its own exact kind. ShallowCopy forwards to the virtual
 * Clone, so both calls give the same copy and a subclass overriding Clone changes both.
 */
#include "markup/kinds/RkMarkupSymbol.h"

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupKindCopies.h"

RkMarkupSymbol::~RkMarkupSymbol() = default;

RKG_DEFINE_KIND(RkMarkupSymbol, kRkMarkupSymbolType)

RkMarkup* RkMarkupSymbol::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupSymbol::ShallowCopy() const { return Clone(); }

RkMarkupArrow::~RkMarkupArrow() = default;

RKG_DEFINE_KIND(RkMarkupArrow, kRkMarkupArrowType)

RkMarkup* RkMarkupArrow::Clone() const { return palvex::detail::CopyMarkupKind(*this); }

RkMarkup* RkMarkupArrow::ShallowCopy() const { return Clone(); }

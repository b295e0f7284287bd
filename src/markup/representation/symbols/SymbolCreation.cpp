// The factory's creation functions of the GD&T frame and the reference
// representation.

#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/symbols/gdt/RkKRiTolerance.h"
#include "markup/representation/symbols/references/RkKRiReference.h"

namespace palvex::detail {

RkKRiLink* NewRkKRiTolerance() { return new RkKRiTolerance(); }

RkKRiLink* NewRkKRiReference() { return new RkKRiReference(); }

std::int32_t BuildReferenceFromMarkup(RkKRiLink& reference, const RkgCountedPtr<RkMarkup>& markup,
                                      RkMarkupTessParam& parameters, std::uint8_t balloon) {
    return static_cast<RkKRiReference&>(reference).BuildFromMarkup(markup, parameters, balloon != 0);
}

}  // namespace palvex::detail

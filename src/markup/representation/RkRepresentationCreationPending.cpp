// Classes of the factory's table that are not built yet. Each block belongs
// to one class: whoever builds the class moves its functions next to its code
// and deletes its block here.

#include "markup/representation/RkRepresentationCreation.h"

namespace palvex::detail {

// --- RkKRiTolerance ----------------------------------------------------------
RkKRiLink* NewRkKRiTolerance() { return nullptr; }

// --- RkKRiReference ----------------------------------------------------------
RkKRiLink* NewRkKRiReference() { return nullptr; }
std::int32_t BuildReferenceFromMarkup(RkKRiLink& /*reference*/, const RkgCountedPtr<RkMarkup>& /*markup*/,
                                      RkMarkupTessParam& /*parameters*/, std::uint8_t /*balloon*/) {
    return -1;
}

// --- RkKRiRoughness ----------------------------------------------------------
RkKRiLink* NewRkKRiRoughness() { return nullptr; }

// --- RkKRiLocator ------------------------------------------------------------
RkKRiLink* NewRkKRiLocator() { return nullptr; }

// --- RkKRiLineWelding --------------------------------------------------------
RkKRiLink* NewRkKRiLineWelding() { return nullptr; }

// --- RkKRiSpotWelding --------------------------------------------------------
RkKRiLink* NewRkKRiSpotWelding() { return nullptr; }

// --- RkKRiFastener -----------------------------------------------------------
RkKRiLink* NewRkKRiFastener() { return nullptr; }

// --- RkKRiMeasurementPoint ---------------------------------------------------
RkKRiLink* NewRkKRiMeasurementPoint() { return nullptr; }

}  // namespace palvex::detail

// Classes of the factory's table that are not built yet. Each block belongs
// to one class: whoever builds the class moves its functions next to its code
// and deletes its block here.

#include "markup/representation/RkRepresentationCreation.h"

namespace palvex::detail {

// --- RkKRiCADDimension -------------------------------------------------------
RkKRiLink* NewRkKRiCADDimension() { return nullptr; }
std::int32_t BuildDimensionFromMarkup(RkKRiLink& /*dimension*/, const RkgCountedPtr<RkMarkup>& /*markup*/,
                                      RkMarkupTessParam& /*parameters*/, double& /*angle*/) {
    return -1;
}
std::int32_t BuildDimensionFromDatum(RkKRiLink& /*dimension*/, const RkgCountedPtr<RkMarkup>& /*markup*/,
                                     RkMarkupTessParam& /*parameters*/, std::int32_t /*dimensionType*/) {
    return -1;
}

// --- RkKRiCADDimensionAngle --------------------------------------------------
RkKRiLink* NewRkKRiCADDimensionAngle() { return nullptr; }

// --- RkKRiCADDimensionForeshortened ------------------------------------------
RkKRiLink* NewRkKRiCADDimensionForeshortened() { return nullptr; }

// --- RkKRiCADDimensionOrdinate -----------------------------------------------
RkKRiLink* NewRkKRiCADDimensionOrdinate() { return nullptr; }

// --- RkKRiCADDimensionLinear -------------------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinear() { return nullptr; }

// --- RkKRiCADDimensionLinearDistance -----------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinearDistance() { return nullptr; }

// --- RkKRiCADDimensionLinearLength -------------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinearLength() { return nullptr; }

// --- RkKRiCADDimensionLinearCurvilinear --------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinearCurvilinear() { return nullptr; }

// --- RkKRiCADDimensionLinearRadius -------------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinearRadius() { return nullptr; }

// --- RkKRiCADDimensionLinearDiameter -----------------------------------------
RkKRiLink* NewRkKRiCADDimensionLinearDiameter() { return nullptr; }

// --- RkKRiTolerance ----------------------------------------------------------

}  // namespace palvex::detail

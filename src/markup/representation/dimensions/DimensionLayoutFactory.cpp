// The dimension classes as the representation factory creates and reads
// them: one creation function per class, and the two readings every variant
// inherits.

#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/dimensions/RkKRiCADDimension.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"

namespace palvex::detail {

// Creates default-constructed dimension objects and hands them out as raw base pointers, and
// forwards two build calls from the base type to the dimension class. Nothing here keeps or frees
// what it creates, so the receiver of the pointer takes over the object. The forwarding functions
// hold no state and pass the inner result code back unchanged.
RkKRiLink* NewRkKRiCADDimension() { return new RkKRiCADDimension(); }
RkKRiLink* NewRkKRiCADDimensionAngle() { return new RkKRiCADDimensionAngle(); }
RkKRiLink* NewRkKRiCADDimensionForeshortened() { return new RkKRiCADDimensionForeshortened(); }
RkKRiLink* NewRkKRiCADDimensionOrdinate() { return new RkKRiCADDimensionOrdinate(); }
RkKRiLink* NewRkKRiCADDimensionLinear() { return new RkKRiCADDimensionLinear(); }
RkKRiLink* NewRkKRiCADDimensionLinearDistance() { return new RkKRiCADDimensionLinearDistance(); }
RkKRiLink* NewRkKRiCADDimensionLinearLength() { return new RkKRiCADDimensionLinearLength(); }
RkKRiLink* NewRkKRiCADDimensionLinearCurvilinear() { return new RkKRiCADDimensionLinearCurvilinear(); }
RkKRiLink* NewRkKRiCADDimensionLinearRadius() { return new RkKRiCADDimensionLinearRadius(); }
RkKRiLink* NewRkKRiCADDimensionLinearDiameter() { return new RkKRiCADDimensionLinearDiameter(); }

// The downcast is unchecked: the link must really be a RkKRiCADDimension or a class derived from
// it, otherwise the call is undefined.
std::int32_t BuildDimensionFromMarkup(RkKRiLink& dimension, const RkgCountedPtr<RkMarkup>& markup,
                                      RkMarkupTessParam& parameters, double& angle) {
    return static_cast<RkKRiCADDimension&>(dimension).BuildFromMarkup(markup, parameters, angle);
}

std::int32_t BuildDimensionFromDatum(RkKRiLink& dimension, const RkgCountedPtr<RkMarkup>& markup,
                                     RkMarkupTessParam& parameters, std::int32_t dimensionType) {
    // The type arrives signed and is used unsigned, so a negative value would turn into a very
    // large type number.
    return static_cast<RkKRiCADDimension&>(dimension)
        .BuildLayoutFromDatum(markup, parameters, static_cast<std::uint32_t>(dimensionType));
}

}  // namespace palvex::detail

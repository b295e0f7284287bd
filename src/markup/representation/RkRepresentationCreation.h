#pragma once
// The representation classes of dimensions and symbols as the factory sees
// them: one creation function per class, and the builders whose arguments go
// beyond the markup and the parameter. Each class defines its own functions
// beside its code, so the factory needs none of the class headers.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDimLine;
class RkKRiLink;
class RkMarkup;
class RkMarkupTessParam;

namespace palvex::detail {

// A new representation (reference count 0) made with the class's default
// constructor.
RkKRiLink* NewRkKRiCADDimension();
RkKRiLink* NewRkKRiCADDimensionAngle();
RkKRiLink* NewRkKRiCADDimensionForeshortened();
RkKRiLink* NewRkKRiCADDimensionOrdinate();
RkKRiLink* NewRkKRiCADDimensionLinear();
RkKRiLink* NewRkKRiCADDimensionLinearDistance();
RkKRiLink* NewRkKRiCADDimensionLinearLength();
RkKRiLink* NewRkKRiCADDimensionLinearCurvilinear();
RkKRiLink* NewRkKRiCADDimensionLinearRadius();
RkKRiLink* NewRkKRiCADDimensionLinearDiameter();
RkKRiLink* NewRkKRiTolerance();
RkKRiLink* NewRkKRiReference();
RkKRiLink* NewRkKRiRoughness();
RkKRiLink* NewRkKRiLocator();
RkKRiLink* NewRkKRiLineWelding();
RkKRiLink* NewRkKRiSpotWelding();
RkKRiLink* NewRkKRiFastener();
RkKRiLink* NewRkKRiMeasurementPoint();

// The builders of the generic dimension, which every variant inherits; the
// representation is one that a dimension creation function made. The angle
// (degrees, negative ones already taken plus 360) goes in and may come back
// changed. 0 when the markup was read, any other value on failure.
std::int32_t BuildDimensionFromMarkup(RkKRiLink& dimension, const RkgCountedPtr<RkMarkup>& markup,
                                      RkMarkupTessParam& parameters, double& angle);
std::int32_t BuildDimensionFromDatum(RkKRiLink& dimension, const RkgCountedPtr<RkMarkup>& markup,
                                     RkMarkupTessParam& parameters, std::int32_t dimensionType);
// The reference's builder with the balloon flag (1 for balloons, 0 for
// datums); the representation is one NewRkKRiReference made.
std::int32_t BuildReferenceFromMarkup(RkKRiLink& reference, const RkgCountedPtr<RkMarkup>& markup,
                                      RkMarkupTessParam& parameters, std::uint8_t balloon);

// The dimension classes: the generic one (datums) and its nine variants.
enum class DimensionVariant {
    Generic,
    Angle,
    Foreshortened,
    Ordinate,
    LinearDistance,
    LinearLength,
    LinearCurvilinear,
    LinearRadius,
    LinearDiameter,
    Linear,
};

// The variant of a dimension markup from its dimension type and line.
PALVEX_API DimensionVariant ChooseDimensionVariant(std::int32_t dimensionType, const RkDimLine& line);
// The variant's creation function.
RkKRiLink* NewDimensionVariant(DimensionVariant variant);
// The dimension type a datum's code asks for (5, 6, 7, 8 -> 0, 5, 9, 4);
// -1 for every other code: the datum is then drawn as a reference.
PALVEX_API std::int32_t DatumDimensionType(std::int32_t code) noexcept;

}  // namespace palvex::detail

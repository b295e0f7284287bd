/*
 * Gives each form of dimension its own class, so that a virtual call to BuildLayout picks the
 * arrangement while storage, filling operations and drawing stay in RkKRiCADDimension. An override
 * puts its result into the inherited members, and the inherited GenerateGraphics draws from them.
 * Four classes derive directly from the base, and five more derive from the linear variant, whose
 * layout they can call by qualified name. No class here adds a data member or a new virtual, so
 * the slot numbers of the base hold for all of them.
 */
#pragma once
// The nine dimension variants. They add no data and differ only in their
// layout. BuildLayout is each class's only out-of-line virtual, so its
// virtual table lives with the layout's definition.

#include <cstdint>

#include "markup/representation/dimensions/RkKRiCADDimension.h"
#include "rkgeom/core/RkgDefs.h"

class RkMarkupDimension;
class RkMarkupTessParam;

// Angular dimension (type 4, and a datum read as one): the dimension arc
// about the vertex of the two extension lines.
class PALVEX_API RkKRiCADDimensionAngle : public RkKRiCADDimension {
public:
    // Has to be declared because the two-argument constructor suppresses the implicit one. The
    // object then carries the default dimensionType 0, not 4, until that field is set.
    RkKRiCADDimensionAngle() noexcept = default;
    // The type goes to the base without being checked against the class, so the caller must pair
    // them. With 16 passed here, a virtual call would still run the angular layout, since the
    // class and not dimensionType selects BuildLayout.
    RkKRiCADDimensionAngle(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimension(type, builtFromDatum) {}
    // Declaring the copy operations and the destructor keeps implicit moves from being generated,
    // so std::move on a variant copies too. The result has no points or value blocks and needs a
    // layout before it can be drawn.
    RkKRiCADDimensionAngle(const RkKRiCADDimensionAngle& other) = default;
    RkKRiCADDimensionAngle& operator=(const RkKRiCADDimensionAngle& other) = default;
    // Defined in the class so that it stays inline. Moved out of line, it would precede
    // BuildLayout as the first such virtual and, under the Itanium ABI, take the virtual table
    // with it.
    ~RkKRiCADDimensionAngle() override = default;

    // The parameter hides the inherited field of the same name. Inside the body, textAngle is the
    // caller's double in degrees, while this->textAngle is a float in radians: 90 in one is about
    // 1.5708 in the other.
    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// A dimension line with a jog: any type but 4 whose dimension line
// carries a foreshortening.
class PALVEX_API RkKRiCADDimensionForeshortened : public RkKRiCADDimension {
public:
    RkKRiCADDimensionForeshortened() noexcept = default;
    RkKRiCADDimensionForeshortened(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimension(type, builtFromDatum) {}
    RkKRiCADDimensionForeshortened(const RkKRiCADDimensionForeshortened& other) = default;
    RkKRiCADDimensionForeshortened& operator=(const RkKRiCADDimensionForeshortened& other) = default;
    ~RkKRiCADDimensionForeshortened() override = default;

    // Without this override the base version would run and answer 0, which reads as success
    // although no geometry was placed.
    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Ordinate dimension (type 16).
class PALVEX_API RkKRiCADDimensionOrdinate : public RkKRiCADDimension {
public:
    RkKRiCADDimensionOrdinate() noexcept = default;
    RkKRiCADDimensionOrdinate(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimension(type, builtFromDatum) {}
    RkKRiCADDimensionOrdinate(const RkKRiCADDimensionOrdinate& other) = default;
    RkKRiCADDimensionOrdinate& operator=(const RkKRiCADDimensionOrdinate& other) = default;
    ~RkKRiCADDimensionOrdinate() override = default;

    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Straight dimension between two extension lines (types 14, 15 and above
// 18); the base of the last five.
class PALVEX_API RkKRiCADDimensionLinear : public RkKRiCADDimension {
public:
    RkKRiCADDimensionLinear() noexcept = default;
    RkKRiCADDimensionLinear(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimension(type, builtFromDatum) {}
    // Also accepts any class derived from this one, but the copy is then a plain linear dimension:
    // its BuildLayout is the linear one, whatever dimensionType it took over.
    RkKRiCADDimensionLinear(const RkKRiCADDimensionLinear& other) = default;
    RkKRiCADDimensionLinear& operator=(const RkKRiCADDimensionLinear& other) = default;
    ~RkKRiCADDimensionLinear() override = default;

    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Types 0, 1 and 18: the linear layout.
class PALVEX_API RkKRiCADDimensionLinearDistance : public RkKRiCADDimensionLinear {
public:
    RkKRiCADDimensionLinearDistance() noexcept = default;
    RkKRiCADDimensionLinearDistance(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimensionLinear(type, builtFromDatum) {}
    RkKRiCADDimensionLinearDistance(const RkKRiCADDimensionLinearDistance& other) = default;
    RkKRiCADDimensionLinearDistance& operator=(const RkKRiCADDimensionLinearDistance& other) = default;
    ~RkKRiCADDimensionLinearDistance() override = default;

    // Replaces the inherited layout, so the linear steps run only if the definition names
    // RkKRiCADDimensionLinear::BuildLayout. An unqualified call would dispatch back here and
    // recurse.
    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Type 2: the linear layout.
class PALVEX_API RkKRiCADDimensionLinearLength : public RkKRiCADDimensionLinear {
public:
    RkKRiCADDimensionLinearLength() noexcept = default;
    RkKRiCADDimensionLinearLength(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimensionLinear(type, builtFromDatum) {}
    RkKRiCADDimensionLinearLength(const RkKRiCADDimensionLinearLength& other) = default;
    RkKRiCADDimensionLinearLength& operator=(const RkKRiCADDimensionLinearLength& other) = default;
    ~RkKRiCADDimensionLinearLength() override = default;

    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Types 3 and 17: the dimension line follows the stored curve; linear
// without one.
class PALVEX_API RkKRiCADDimensionLinearCurvilinear : public RkKRiCADDimensionLinear {
public:
    RkKRiCADDimensionLinearCurvilinear() noexcept = default;
    RkKRiCADDimensionLinearCurvilinear(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimensionLinear(type, builtFromDatum) {}
    RkKRiCADDimensionLinearCurvilinear(const RkKRiCADDimensionLinearCurvilinear& other) = default;
    RkKRiCADDimensionLinearCurvilinear& operator=(const RkKRiCADDimensionLinearCurvilinear& other) = default;
    ~RkKRiCADDimensionLinearCurvilinear() override = default;

    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Types 5 to 8.
class PALVEX_API RkKRiCADDimensionLinearRadius : public RkKRiCADDimensionLinear {
public:
    RkKRiCADDimensionLinearRadius() noexcept = default;
    RkKRiCADDimensionLinearRadius(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimensionLinear(type, builtFromDatum) {}
    RkKRiCADDimensionLinearRadius(const RkKRiCADDimensionLinearRadius& other) = default;
    RkKRiCADDimensionLinearRadius& operator=(const RkKRiCADDimensionLinearRadius& other) = default;
    ~RkKRiCADDimensionLinearRadius() override = default;

    // Within this range the type still matters: AddExtensionLinePoint creates the arc form for 5,
    // but not for 6 to 8.
    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

// Types 9 to 13.
class PALVEX_API RkKRiCADDimensionLinearDiameter : public RkKRiCADDimensionLinear {
public:
    RkKRiCADDimensionLinearDiameter() noexcept = default;
    RkKRiCADDimensionLinearDiameter(std::uint32_t type, std::uint8_t builtFromDatum) noexcept
        : RkKRiCADDimensionLinear(type, builtFromDatum) {}
    RkKRiCADDimensionLinearDiameter(const RkKRiCADDimensionLinearDiameter& other) = default;
    RkKRiCADDimensionLinearDiameter& operator=(const RkKRiCADDimensionLinearDiameter& other) = default;
    ~RkKRiCADDimensionLinearDiameter() override = default;

    // As with the radius types, only the first of the range, 9, gets the arc form from
    // AddExtensionLinePoint; 10 to 13 do not.
    std::int32_t BuildLayout(const RkMarkupDimension& markup, RkMarkupTessParam& parameters,
                             double& textAngle) override;
};

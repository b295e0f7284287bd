#pragma once
// The basic solids of a CSG tree: block, sphere, hollow sphere, right
// circular cylinder, hollow cylinder and cone. Their values are stored as
// the reader gives them (no unit or sign checks); nothing here evaluates
// the solids.
// Members on other floors (see docs/layout.md): RkBlock in serialization/legacy; RkHollowCylinder in
//   serialization/legacy; RkHollowSphere in serialization/legacy; RkRightCircularCone in serialization/legacy;
//   RkRightCircularCylinder in serialization/legacy; RkSphere in serialization/legacy.

#include <cstdint>

#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// A box spanned from the placement's origin along its X, Y and Z directions.
class PALVEX_API RkBlock : public RkCsgPrimitive {
public:
    // The default frame, zero lengths.
    RkBlock() noexcept;
    RkBlock(const RkBlock& other) = default;

    // 1000112, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkBlock, RkCsgPrimitive);
    // Slot 40: the base rectangle as one closed contour, then the height edge
    // at the origin (extraction, legacy/extraction).
    PALVEX_CSG_EXTRACT();

    // The primitive content, the placement, then the three lengths.
    PALVEX_CSG_STREAM();

    RkgAxis2Placement Placement;
    double XLength = 0.0;
    double YLength = 0.0;
    double ZLength = 0.0;
};

class PALVEX_API RkSphere : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkSphere);

    // 1000106, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSphere, RkCsgPrimitive);
    // Slot 40: the circles of Radius about Centre parallel to XY, then XZ.
    PALVEX_CSG_EXTRACT();

    // The primitive content, Radius, then Centre.
    PALVEX_CSG_STREAM();

    double Radius = 0.0;
    Point3 Centre;
};

// A sphere with a spherical cavity of InnerRadius.
class PALVEX_API RkHollowSphere : public RkSphere {
public:
    PALVEX_CSG_COPYABLE(RkHollowSphere);

    // 1000107, then the sphere's ids.
    PALVEX_CSG_WRITTEN_OPERAND(RkHollowSphere, RkSphere);
    // Slot 40: the sphere's two circles, then the cavity's two.
    PALVEX_CSG_EXTRACT();

    // The sphere content, then InnerRadius.
    PALVEX_CSG_STREAM();

    double InnerRadius = 0.0;
};

// Base centre Origin, top centre Origin + Axis x Height (Axis is not
// normalised), radius Radius.
class PALVEX_API RkRightCircularCylinder : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkRightCircularCylinder);

    // 1000109, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkRightCircularCylinder, RkCsgPrimitive);
    // Slot 40: the axis segment Origin to Origin + Axis x Height, then the
    // circle of Radius at Origin.
    PALVEX_CSG_EXTRACT();
    // Origin as a point, Axis as a direction.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    const Point3* AxisDirection() const override;

    // The primitive content, Height, Radius, Origin, then Axis.
    PALVEX_CSG_STREAM();

    Point3 Origin;
    Point3 Axis;
    double Height = 0.0;
    double Radius = 0.0;
};

// A cylinder with a coaxial bore of InnerRadius. It does not answer the
// plain cylinder's id: readers that handle plain cylinders must not take it
// for one.
class PALVEX_API RkHollowCylinder : public RkRightCircularCylinder {
public:
    PALVEX_CSG_COPYABLE(RkHollowCylinder);

    // 1000110, then the primitive chain (not 1000109).
    PALVEX_CSG_WRITTEN_OPERAND(RkHollowCylinder, RkCsgPrimitive);
    // Slot 40: the cylinder's items, then the bore's circle at Origin.
    PALVEX_CSG_EXTRACT();

    // The cylinder content, then InnerRadius.
    PALVEX_CSG_STREAM();

    double InnerRadius = 0.0;
};

// The circle of Radius around Origin; the other end at Origin - Axis x
// Height, of radius Radius + tan(SemiAngle) x Height (SemiAngle in degrees).
class PALVEX_API RkRightCircularCone : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkRightCircularCone);

    // 1000108, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkRightCircularCone, RkCsgPrimitive);
    // Slot 40: the axis segment, the circle at Origin, then the one at the
    // far end.
    PALVEX_CSG_EXTRACT();
    const Point3* AxisDirection() const override;

    // The primitive content, Height, Radius, SemiAngle, Origin, then Axis.
    PALVEX_CSG_STREAM();

    Point3 Origin;
    Point3 Axis;
    double Radius = 0.0;
    double Height = 0.0;
    double SemiAngle = 0.0;
};

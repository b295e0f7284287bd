#pragma once
// The swept-area solids of a legacy CSG tree: contours swept as an area,
// pushed along a direction (with or without two limiting planes) or turned
// about an axis. The library stores, copies, moves and streams them; it never
// computes the swept volume.
// Members on other floors (see docs/layout.md): RkSolidOfLinearExtrusion in serialization/legacy; RkSolidOfRevolution
//   in serialization/legacy; RkSweptAreaSolid in serialization/legacy; RkTruncatedPrism in serialization/legacy.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkSweptAreaSolid : public RkCsgPrimitive {
public:
    // Copy: the primitive part; the contours shared.
    PALVEX_CSG_COPYABLE(RkSweptAreaSolid);

    // 1000114, then the primitive chain.
    PALVEX_CSG_OPERAND(RkSweptAreaSolid, RkCsgPrimitive);
    // Own format: the primitive preparation, then every present contour's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive part, then the contours: a count, then per entry a
    // presence flag and a curve. The read answers 1, or 0 with the input
    // status set.
    PALVEX_CSG_STREAM();
    // Slot 40: a copy of every present contour, placed by the Transformation
    // and named "Contour i" (i its 1-based index) unless it has a name.
    PALVEX_CSG_EXTRACT();
    // Every contour gets a coordinate system holding a copy of t; nothing
    // else moves. Null contours are skipped.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;

    // The contours of the swept area, in order; an entry may be null.
    RkgArray<RkgCountedPtr<RkCurve>> Profiles;
};

class PALVEX_API RkSolidOfLinearExtrusion : public RkSweptAreaSolid {
public:
    PALVEX_CSG_COPYABLE(RkSolidOfLinearExtrusion);

    // 1000115, 1000114, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSolidOfLinearExtrusion, RkSweptAreaSolid);
    // The swept-area content, Depth, then Direction.
    PALVEX_CSG_STREAM();
    // Slot 40: the contours, then the "Extrusion vector" from the first
    // contour's start along Direction x Depth.
    PALVEX_CSG_EXTRACT();
    // The address of Direction.
    const Point3* AxisDirection() const override;

    // Not normalised: the extrusion length is Depth along it.
    Point3 Direction;
    double Depth = 0.0;
};

class PALVEX_API RkTruncatedPrism : public RkSolidOfLinearExtrusion {
public:
    // Copy: the extrusion part, the planes shared, the transient value copied.
    PALVEX_CSG_COPYABLE(RkTruncatedPrism);

    // 1000120, then the extrusion chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkTruncatedPrism, RkSolidOfLinearExtrusion);
    // The extrusion preparation, then the present planes'.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The extrusion content, the two flag bytes, the auxiliary vector and
    // the two planes, each after a presence flag. TransientValue is not
    // streamed.
    PALVEX_CSG_STREAM();
    // Slot 40: the contours, then the "Extrusion vector" between the planes
    // (Depth, or the planes' distance when Depth is not positive; 200 with the
    // contours when that distance has no plane to come from).
    PALVEX_CSG_EXTRACT();
    // As the swept area: the contours only.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;

    // Stored and streamed, not interpreted.
    Point3 AuxiliaryVector;
    // The planes limiting the start and the end of the extrusion; may be null.
    RkgCountedPtr<RkPlane> FirstPlane;
    RkgCountedPtr<RkPlane> SecondPlane;
    // Copied with the object, never streamed.
    std::uint64_t TransientValue = 0;
    // Stored and streamed, not interpreted.
    std::uint8_t PrismFlags[2] = {1, 1};
};

class PALVEX_API RkSolidOfRevolution : public RkSweptAreaSolid {
public:
    PALVEX_CSG_COPYABLE(RkSolidOfRevolution);

    // 1000116, 1000114, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSolidOfRevolution, RkSweptAreaSolid);
    // The swept-area content, Parameter2 before Parameter1, then the axis
    // origin and direction.
    PALVEX_CSG_STREAM();
    // Slot 40: the contours, then the "Revolution axis": the first contour's
    // ends (its box corners when it closes within 100 x tolerance) projected
    // on the axis.
    PALVEX_CSG_EXTRACT();
    // The address of the axis direction.
    const Point3* AxisDirection() const override;

    // A point of the revolution axis and its direction (the axis direction
    // of the record; AxisDirection is the accessor that answers its address).
    Point3 AxisOrigin;
    Point3 RevolutionAxis;
    // Stored and streamed, not interpreted.
    double Parameter1 = 0.0;
    double Parameter2 = 0.0;
};

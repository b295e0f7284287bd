#pragma once
// The half-space solids of a legacy CSG tree: everything on one side of a
// bounding item, with the side given by a flag or by a point inside.
// Members on other floors (see docs/layout.md): RkHalfSpaceSolid in serialization/legacy; RkHalfSpaceSolidAgreed in
//   serialization/legacy; RkHalfSpaceSolidWithPoint in serialization/legacy.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkHalfSpaceSolid : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkHalfSpaceSolid);

    // 1000122, then the primitive chain.
    PALVEX_CSG_OPERAND(RkHalfSpaceSolid, RkCsgPrimitive);
    // The primitive preparation, then the bounding item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then the bounding item after a presence flag
    // (any object; one that reads as none is kept as none).
    PALVEX_CSG_STREAM();
    // Slot 40: a placed copy of the bounding item when it is a representation
    // item, in every Mode.
    PALVEX_CSG_EXTRACT();

    // Slot 41: true here and with a point; the agreed variant's flag.
    virtual bool Agreed() const;
    // Slot 42: nothing here and with a point; the agreed variant stores it.
    virtual std::uint8_t SetAgreed(std::uint8_t value);

    // A plane, a surface or a B-rep model bounding the half-space.
    RkgCountedPtr<RkRepresentationItem> BaseSurface;
};

class PALVEX_API RkHalfSpaceSolidAgreed : public RkHalfSpaceSolid {
public:
    PALVEX_CSG_COPYABLE(RkHalfSpaceSolidAgreed);

    // 1000142, 1000122, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkHalfSpaceSolidAgreed, RkHalfSpaceSolid);
    // The half-space content, then AgreedFlag.
    PALVEX_CSG_STREAM();
    // When the bounding item holds exactly one B-rep model, that model gets a
    // coordinate system holding a copy of t; otherwise nothing moves.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    bool Agreed() const override;
    // Stores the byte and answers it.
    std::uint8_t SetAgreed(std::uint8_t value) override;

    std::uint8_t AgreedFlag = 1;
};

class PALVEX_API RkHalfSpaceSolidWithPoint : public RkHalfSpaceSolid {
public:
    PALVEX_CSG_COPYABLE(RkHalfSpaceSolidWithPoint);

    // 1000143, 1000122, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkHalfSpaceSolidWithPoint, RkHalfSpaceSolid);
    // The half-space content, then the inside point.
    PALVEX_CSG_STREAM();
    // Slot 40: the half-space's copy, then the placed inside point.
    PALVEX_CSG_EXTRACT();

    // A point of the solid side.
    Point3 InsidePoint;
};

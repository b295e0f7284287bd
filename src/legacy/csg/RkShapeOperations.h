#pragma once
// The shape operations of a legacy CSG tree: chamfers, drafts, fillets,
// hollows, thickenings, extrusions from one face until another, closings,
// offsets and projections. Each keeps the operation's values and the faces
// involved; none computes the changed solid.
// Members on other floors (see docs/layout.md): RkClosePrimitive in serialization/legacy; RkFromUntil in
//   serialization/legacy; RkOffsetPrimitive in serialization/legacy; RkProjectionPrimitive in serialization/legacy.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkElements.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// The operations over elements (chamfers, drafts, fillets, hollows and
// thickenings). A copy takes the primitive part and shares the elements; the
// preparation is the primitive's, then every present element's; the record
// is the primitive content, then a count and per element a presence flag and
// its record, and a read refuses an element of another class.
#define PALVEX_CSG_ELEMENT_OPERATION(Class)                               \
    PALVEX_CSG_COPYABLE(Class);                                           \
    PALVEX_CSG_WRITTEN_OPERAND(Class, RkCsgPrimitive);                    \
    void PrepareSerialize(RkSerializationWriteContext& context) override; \
    PALVEX_CSG_STREAM();                                                  \
    PALVEX_CSG_EXTRACT()

class PALVEX_API RkChamfer : public RkCsgPrimitive {
public:
    // 1000130, then the primitive chain.
    // Slot 40: a copy of each context item, where its source is, named by the
    // element's type and values; nothing in Mode 2.
    PALVEX_CSG_ELEMENT_OPERATION(RkChamfer);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkChamferElement>> Elements;
};

class PALVEX_API RkDraft : public RkCsgPrimitive {
public:
    // 1000127, then the primitive chain.
    // Slot 40: per element the placed copies of its draft-surface faces, then its
    // neutral and parting copies once; nothing in Mode 2.
    PALVEX_CSG_ELEMENT_OPERATION(RkDraft);
    // Each present element moves by t (RkDraftElement::ApplyTransformation).
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkDraftElement>> Elements;
};

class PALVEX_API RkFillet : public RkCsgPrimitive {
public:
    // 1000129, then the primitive chain.
    // Slot 40: a copy of each context item, where its source is; nothing in Mode 2.
    PALVEX_CSG_ELEMENT_OPERATION(RkFillet);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkFilletElement>> Elements;
};

class PALVEX_API RkHollow : public RkCsgPrimitive {
public:
    // 1000135, then the primitive chain.
    // Slot 40: a placed copy of each context item named with the element's
    // offsets; nothing in Mode 2.
    PALVEX_CSG_ELEMENT_OPERATION(RkHollow);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkHollowElement>> Elements;
};

class PALVEX_API RkThickness : public RkCsgPrimitive {
public:
    // 1000134, then the primitive chain.
    // Slot 40: a placed copy of each context item named with the element's
    // thickness; nothing in Mode 2.
    PALVEX_CSG_ELEMENT_OPERATION(RkThickness);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkThicknessElement>> Elements;
};

#undef PALVEX_CSG_ELEMENT_OPERATION

class PALVEX_API RkFromUntil : public RkCsgPrimitive {
public:
    // Copy: the primitive part; surfaces and select nodes shared.
    PALVEX_CSG_COPYABLE(RkFromUntil);

    // 1000128, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkFromUntil, RkCsgPrimitive);
    // The primitive preparation, then the present surfaces' and selects'.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then FromSurface, UntilSurface, Select1 and
    // Select2, each after a presence flag.
    PALVEX_CSG_STREAM();
    // Each present surface gets a coordinate system holding a copy of t
    // (replacing its own); each present select's placement becomes its own
    // followed by t (a copy of t when it has none).
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: placed copies of the present surfaces, in every Mode.
    PALVEX_CSG_EXTRACT();

    RkgCountedPtr<RkRepresentationItem> FromSurface;
    RkgCountedPtr<RkRepresentationItem> UntilSurface;
    RkgCountedPtr<RkCsgSelect> Select1;
    RkgCountedPtr<RkCsgSelect> Select2;
};

class PALVEX_API RkClosePrimitive : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkClosePrimitive);

    // 1000137, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkClosePrimitive, RkCsgPrimitive);
    // The primitive preparation, then the item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Below 3279 the operand content, from 3279 the primitive content; then
    // the item after a presence flag.
    PALVEX_CSG_STREAM();
    // Slot 40: a placed copy of the item, in every Mode; 200 without one.
    PALVEX_CSG_EXTRACT();

    RkgCountedPtr<RkRepresentationItem> Item;
};

class PALVEX_API RkOffsetPrimitive : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkOffsetPrimitive);

    // 1000119, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkOffsetPrimitive, RkCsgPrimitive);
    // The primitive preparation, then the item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, Offset1, Offset2, then the item after a
    // presence flag.
    PALVEX_CSG_STREAM();
    // Slot 40: a placed copy of the item, in every Mode; 200 without one.
    PALVEX_CSG_EXTRACT();

    RkgCountedPtr<RkRepresentationItem> Item;
    // Stored and streamed, not interpreted.
    double Offset1 = 0.0;
    double Offset2 = 0.0;
};

class PALVEX_API RkProjectionPrimitive : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkProjectionPrimitive);

    // 1000136, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkProjectionPrimitive, RkCsgPrimitive);
    // The primitive preparation, then the base surface's and the plane's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Below 3279 the operand content, from 3279 the primitive content; then
    // Direction, the base surface and the reference plane, each item after
    // a presence flag.
    PALVEX_CSG_STREAM();
    // The base surface (when there is one) gets a coordinate system holding
    // a copy of t; the plane and the direction stay.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: placed copies of the base surface and the reference plane, in
    // every Mode; 200 when either is missing (a base copy made stays).
    PALVEX_CSG_EXTRACT();

    RkgCountedPtr<RkRepresentationItem> BaseSurface;
    RkgCountedPtr<RkPlane> ReferencePlane;
    // Stored and streamed, not interpreted.
    Point3 Direction;
};

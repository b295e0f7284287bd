#pragma once
// The legacy CSG solids made by moving a section along a path: sweeps of a
// profile along a spine (and swept volumes), pipes of one or two radii, and
// general sweeps with further section definitions.
// Members on other floors (see docs/layout.md): RkPipe in serialization/legacy; RkSgen in serialization/legacy;
//   RkSgenDefinition in serialization/legacy; RkSweep in serialization/legacy; RkVvol in serialization/legacy.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkCurve.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkSweep : public RkCsgPrimitive {
public:
    // Copy: the primitive part, the placement copied, the curves and the
    // model shared.
    PALVEX_CSG_COPYABLE(RkSweep);

    // 1000117, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSweep, RkCsgPrimitive);
    // The primitive preparation, then the present spine, profile and model.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, the placement, the pulling direction, then the
    // spine, the profile and the associated model, each after a presence
    // flag. The read hands the associated item to the B-rep model creation
    // and keeps the model made from it (none when it cannot be made).
    PALVEX_CSG_STREAM();
    // The spine, the profile and the associated model get a coordinate
    // system holding a copy of t; the placement's origin moves as a point,
    // its X and Y directions as directions. The pulling direction stays.
    // Missing members are skipped.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: the profile and spine copies (placed), then the pulling-direction
    // line from the profile's start; nothing in Mode 2. 200 when a pulling
    // direction has no profile to start from.
    PALVEX_CSG_EXTRACT();

    RkgCountedPtr<RkCurve> Spine;
    RkgCountedPtr<RkCurve> Profile;
    // The default frame by default.
    RkgAxis2Placement Placement;
    // After a read, the B-rep model made from the item that was read.
    RkgCountedPtr<RkRepresentationItem> AssociatedModel;
    // Not normalised.
    Point3 PullingDirection;
};

class PALVEX_API RkVvol : public RkSweep {
public:
    PALVEX_CSG_COPYABLE(RkVvol);

    // 1000140, 1000117, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkVvol, RkSweep);
    // The sweep content, then Option.
    PALVEX_CSG_STREAM();
    // Slot 40: as the sweep.
    PALVEX_CSG_EXTRACT();

    // Stored and streamed, not interpreted.
    std::int32_t Option = 0;
};

class PALVEX_API RkPipe : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkPipe);

    // 1000113, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkPipe, RkCsgPrimitive);
    // The primitive preparation, then the spine's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, InnerRadius, Radius, then the spine after a
    // presence flag.
    PALVEX_CSG_STREAM();
    // The spine (when there is one) gets a coordinate system holding a copy
    // of t; the radii stay.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: the spine copy (placed), then the section circles of Radius and,
    // when set, InnerRadius at the spine's start; nothing in Mode 2. 200
    // without spine.
    PALVEX_CSG_EXTRACT();

    // The centre line.
    RkgCountedPtr<RkCurve> Spine;
    // 0.0 for a solid pipe.
    double InnerRadius = 0.0;
    double Radius = 0.0;
};

// One further section of a general sweep; not a CSG operand.
class PALVEX_API RkSgenDefinition : public RkStep {
public:
    PALVEX_CSG_COPYABLE(RkSgenDefinition);

    // 1000145, 1000041, 1000040.
    PALVEX_CSG_KIND(RkSgenDefinition, RkStep);
    // The step preparation, then every present contour's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, then a count and per contour a presence flag and
    // the curve.
    PALVEX_CSG_STREAM();

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkCurve>> Contours;
};

class PALVEX_API RkSgen : public RkSweptAreaSolid {
public:
    PALVEX_CSG_COPYABLE(RkSgen);

    // 1000141, 1000114, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSgen, RkSweptAreaSolid);
    // The swept-area preparation, then every present definition's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The swept-area content, the two flag bytes, then a count and per
    // definition a presence flag and its record.
    PALVEX_CSG_STREAM();
    // Slot 40: the main contours, then a clone of every definition contour in the
    // first contour's system; nothing in Mode 2.
    PALVEX_CSG_EXTRACT();

    // Appends a new definition holding the contours (each gaining a
    // reference).
    void AddDefinition(const RkgArray<RkgCountedPtr<RkCurve>>& contours);

    // Further sections, in order; an entry may be null. Only the main
    // Profiles move with the sweep.
    RkgArray<RkgCountedPtr<RkSgenDefinition>> Definitions;
    // Stored and streamed, not interpreted.
    std::uint8_t SgenFlags[2] = {0, 0};
};

#pragma once
// The legacy CSG solids made by moving a section along a path: sweeps of a
// profile along a spine (and swept volumes), pipes of one or two radii, and
// general sweeps with further section definitions.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkCurve.h"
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
    RkSweep() noexcept = default;
    // The primitive part, the placement copied, the curves and the model
    // shared.
    RkSweep(const RkSweep& other) = default;
    ~RkSweep() override;
    // Forwards to the Sweep writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000117, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the present spine, profile and model.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, the placement, the pulling direction, then the
    // spine, the profile and the associated model, each after a presence
    // flag. The read hands the associated item to the B-rep model creation
    // and keeps the model made from it (none when it cannot be made).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // The spine, the profile and the associated model get a coordinate
    // system holding a copy of t; the placement's origin moves as a point,
    // its X and Y directions as directions. The pulling direction stays.
    // Missing members are skipped.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: the profile and spine copies (placed), then the pulling-direction
    // line from the profile's start; nothing in Mode 2. 200 when a pulling
    // direction has no profile to start from.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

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
    RkVvol() noexcept = default;
    RkVvol(const RkVvol& other) = default;
    ~RkVvol() override;
    // Forwards to the Vvol writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000140, 1000117, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The sweep content, then Option.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: as the sweep.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // Stored and streamed, not interpreted.
    std::int32_t Option = 0;
};

class PALVEX_API RkPipe : public RkCsgPrimitive {
public:
    RkPipe() noexcept = default;
    RkPipe(const RkPipe& other) = default;
    ~RkPipe() override;
    // Forwards to the Pipe writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000113, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the spine's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, InnerRadius, Radius, then the spine after a
    // presence flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // The spine (when there is one) gets a coordinate system holding a copy
    // of t; the radii stay.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: the spine copy (placed), then the section circles of Radius and,
    // when set, InnerRadius at the spine's start; nothing in Mode 2. 200
    // without spine.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // The centre line.
    RkgCountedPtr<RkCurve> Spine;
    // 0.0 for a solid pipe.
    double InnerRadius = 0.0;
    double Radius = 0.0;
};

// One further section of a general sweep; not a CSG operand.
class PALVEX_API RkSgenDefinition : public RkStep {
public:
    RkSgenDefinition() noexcept = default;
    RkSgenDefinition(const RkSgenDefinition& other) = default;
    ~RkSgenDefinition() override;

    // 1000145, 1000041, 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The step preparation, then every present contour's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The step content, then a count and per contour a presence flag and
    // the curve.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkCurve>> Contours;
};

class PALVEX_API RkSgen : public RkSweptAreaSolid {
public:
    RkSgen() noexcept = default;
    RkSgen(const RkSgen& other) = default;
    ~RkSgen() override;
    // Forwards to the Sgen writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000141, 1000114, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The swept-area preparation, then every present definition's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The swept-area content, the two flag bytes, then a count and per
    // definition a presence flag and its record.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the main contours, then a clone of every definition contour in the
    // first contour's system; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // Appends a new definition holding the contours (each gaining a
    // reference).
    void AddDefinition(const RkgArray<RkgCountedPtr<RkCurve>>& contours);

    // Further sections, in order; an entry may be null. Only the main
    // Profiles move with the sweep.
    RkgArray<RkgCountedPtr<RkSgenDefinition>> Definitions;
    // Stored and streamed, not interpreted.
    std::uint8_t SgenFlags[2] = {0, 0};
};

#pragma once
// The shape operations of a legacy CSG tree: chamfers, drafts, fillets,
// hollows, thickenings, extrusions from one face until another, closings,
// offsets and projections. Each keeps the operation's values and the faces
// involved; none computes the changed solid.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkElements.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkChamfer : public RkCsgPrimitive {
public:
    RkChamfer() noexcept = default;
    // The primitive part; the elements shared.
    RkChamfer(const RkChamfer& other) = default;
    ~RkChamfer() override;
    // Forwards to the Chamfer writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000130, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then every present element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then a count and per element a presence flag
    // and its record; a read refuses an element of another class.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a copy of each context item, where its source is, named by the
    // element's type and values; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkChamferElement>> Elements;
};

class PALVEX_API RkDraft : public RkCsgPrimitive {
public:
    RkDraft() noexcept = default;
    // The primitive part; the elements shared.
    RkDraft(const RkDraft& other) = default;
    ~RkDraft() override;
    // Forwards to the Draft writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000127, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then every present element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then a count and per element a presence flag
    // and its record; a read refuses an element of another class.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Each present element moves by t (RkDraftElement::ApplyTransformation).
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: per element the placed copies of its draft-surface faces, then its
    // neutral and parting copies once; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkDraftElement>> Elements;
};

class PALVEX_API RkFillet : public RkCsgPrimitive {
public:
    RkFillet() noexcept = default;
    // The primitive part; the elements shared.
    RkFillet(const RkFillet& other) = default;
    ~RkFillet() override;
    // Forwards to the Fillet writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000129, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then every present element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then a count and per element a presence flag
    // and its record; a read refuses an element of another class.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a copy of each context item, where its source is; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkFilletElement>> Elements;
};

class PALVEX_API RkHollow : public RkCsgPrimitive {
public:
    RkHollow() noexcept = default;
    // The primitive part; the elements shared.
    RkHollow(const RkHollow& other) = default;
    ~RkHollow() override;
    // Forwards to the Hollow writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000135, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then every present element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then a count and per element a presence flag
    // and its record; a read refuses an element of another class.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a placed copy of each context item named with the element's
    // offsets; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkHollowElement>> Elements;
};

class PALVEX_API RkThickness : public RkCsgPrimitive {
public:
    RkThickness() noexcept = default;
    // The primitive part; the elements shared.
    RkThickness(const RkThickness& other) = default;
    ~RkThickness() override;
    // Forwards to the Thickness writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000134, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then every present element's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then a count and per element a presence flag
    // and its record; a read refuses an element of another class.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a placed copy of each context item named with the element's
    // thickness; nothing in Mode 2.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // In order; an entry may be null.
    RkgArray<RkgCountedPtr<RkThicknessElement>> Elements;
};

class PALVEX_API RkFromUntil : public RkCsgPrimitive {
public:
    RkFromUntil() noexcept = default;
    // The primitive part; surfaces and select nodes shared.
    RkFromUntil(const RkFromUntil& other) = default;
    ~RkFromUntil() override;
    // Forwards to the FromUntil writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000128, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the present surfaces' and selects'.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then FromSurface, UntilSurface, Select1 and
    // Select2, each after a presence flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Each present surface gets a coordinate system holding a copy of t
    // (replacing its own); each present select's placement becomes its own
    // followed by t (a copy of t when it has none).
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: placed copies of the present surfaces, in every Mode.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    RkgCountedPtr<RkRepresentationItem> FromSurface;
    RkgCountedPtr<RkRepresentationItem> UntilSurface;
    RkgCountedPtr<RkCsgSelect> Select1;
    RkgCountedPtr<RkCsgSelect> Select2;
};

class PALVEX_API RkClosePrimitive : public RkCsgPrimitive {
public:
    RkClosePrimitive() noexcept = default;
    RkClosePrimitive(const RkClosePrimitive& other) = default;
    ~RkClosePrimitive() override;
    // Forwards to the ClosePrimitive writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000137, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Below 3279 the operand content, from 3279 the primitive content; then
    // the item after a presence flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a placed copy of the item, in every Mode; 200 without one.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    RkgCountedPtr<RkRepresentationItem> Item;
};

class PALVEX_API RkOffsetPrimitive : public RkCsgPrimitive {
public:
    RkOffsetPrimitive() noexcept = default;
    RkOffsetPrimitive(const RkOffsetPrimitive& other) = default;
    ~RkOffsetPrimitive() override;
    // Forwards to the OffsetPrimitive writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000119, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, Offset1, Offset2, then the item after a
    // presence flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a placed copy of the item, in every Mode; 200 without one.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    RkgCountedPtr<RkRepresentationItem> Item;
    // Stored and streamed, not interpreted.
    double Offset1 = 0.0;
    double Offset2 = 0.0;
};

class PALVEX_API RkProjectionPrimitive : public RkCsgPrimitive {
public:
    RkProjectionPrimitive() noexcept = default;
    RkProjectionPrimitive(const RkProjectionPrimitive& other) = default;
    ~RkProjectionPrimitive() override;
    // Forwards to the ProjectionPrimitive writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000136, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the base surface's and the plane's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // Below 3279 the operand content, from 3279 the primitive content; then
    // Direction, the base surface and the reference plane, each item after
    // a presence flag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // The base surface (when there is one) gets a coordinate system holding
    // a copy of t; the plane and the direction stay.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    // Slot 40: placed copies of the base surface and the reference plane, in
    // every Mode; 200 when either is missing (a base copy made stays).
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    RkgCountedPtr<RkRepresentationItem> BaseSurface;
    RkgCountedPtr<RkPlane> ReferencePlane;
    // Stored and streamed, not interpreted.
    Point3 Direction;
};

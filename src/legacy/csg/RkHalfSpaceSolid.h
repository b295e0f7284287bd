#pragma once
// The half-space solids of a legacy CSG tree: everything on one side of a
// bounding item, with the side given by a flag or by a point inside.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkHalfSpaceSolid : public RkCsgPrimitive {
public:
    RkHalfSpaceSolid() noexcept = default;
    RkHalfSpaceSolid(const RkHalfSpaceSolid& other) = default;
    ~RkHalfSpaceSolid() override;

    // 1000122, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The primitive preparation, then the bounding item's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The primitive content, then the bounding item after a presence flag
    // (any object; one that reads as none is kept as none).
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: a placed copy of the bounding item when it is a representation
    // item, in every Mode.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    // Slot 41: true here and with a point; the agreed variant's flag.
    virtual bool Agreed() const;
    // Slot 42: nothing here and with a point; the agreed variant stores it.
    virtual std::uint8_t SetAgreed(std::uint8_t value);

    std::uint32_t SerializeData(RkSerialization& stream);

    // A plane, a surface or a B-rep model bounding the half-space.
    RkgCountedPtr<RkRepresentationItem> BaseSurface;
};

class PALVEX_API RkHalfSpaceSolidAgreed : public RkHalfSpaceSolid {
public:
    RkHalfSpaceSolidAgreed() noexcept = default;
    RkHalfSpaceSolidAgreed(const RkHalfSpaceSolidAgreed& other) = default;
    ~RkHalfSpaceSolidAgreed() override;
    // Forwards to the HalfSpaceSolidAgreed writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000142, 1000122, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The half-space content, then AgreedFlag.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // When the bounding item holds exactly one B-rep model, that model gets a
    // coordinate system holding a copy of t; otherwise nothing moves.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;
    bool Agreed() const override;
    // Stores the byte and answers it.
    std::uint8_t SetAgreed(std::uint8_t value) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    std::uint8_t AgreedFlag = 1;
};

class PALVEX_API RkHalfSpaceSolidWithPoint : public RkHalfSpaceSolid {
public:
    RkHalfSpaceSolidWithPoint() noexcept = default;
    RkHalfSpaceSolidWithPoint(const RkHalfSpaceSolidWithPoint& other) = default;
    ~RkHalfSpaceSolidWithPoint() override;
    // Forwards to the HalfSpaceSolidWithPoint writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000143, 1000122, then the primitive chain.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The half-space content, then the inside point.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    RkCsgBooleanOperand* Clone() const override;
    // Slot 40: the half-space's copy, then the placed inside point.
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;

    std::uint32_t SerializeData(RkSerialization& stream);

    // A point of the solid side.
    Point3 InsidePoint;
};

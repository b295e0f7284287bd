#pragma once
// The trunk of a legacy CSG tree: the operand root shared with features, the
// CSG operand with its placement, flags and identifiers, and the select node.
// Items hold CSG operands as their source entity, so the trunk sits on the
// items' floor; primitives and boolean results live with the legacy model.
// Booleans are recorded, never evaluated.
// Members on other floors (see docs/layout.md): RkBooleanOperand in serialization/legacy; RkCsgBooleanOperand in
//   serialization/legacy; RkCsgSelect in serialization/legacy.

#include <cstdint>
#include <memory>

#include "base/RkStep.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkRepresentationItem;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkBooleanOperand : public RkStep {
public:
    RkBooleanOperand() noexcept = default;
    RkBooleanOperand(const RkBooleanOperand& other) = default;
    RkBooleanOperand& operator=(const RkBooleanOperand&) = delete;
    ~RkBooleanOperand() override;

    // 1000101.
    RKG_KIND(RkStep);
    // The step part: the native content of an operand begins with it.
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    // Slot 28: false; features answer true.
    virtual bool IsFeature() const;
    // Slot 29: 1 in every class.
    virtual std::uint32_t IsOperand() const;
};

class PALVEX_API RkCsgBooleanOperand : public RkBooleanOperand {
public:
    // Flags 1, no placement, no identifiers.
    RkCsgBooleanOperand() noexcept = default;
    // The step part, the flags and identifiers; a placement is copied into a
    // new transformation owned by the copy.
    RkCsgBooleanOperand(const RkCsgBooleanOperand& other);
    ~RkCsgBooleanOperand() override;
    // Forwards to the CsgBooleanOperand writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000204.
    RKG_KIND(RkBooleanOperand);

    // Slots 22 to 25: bits 0 and 1 of Flags; the setters answer the new byte
    // and leave the other bits as they are.
    virtual bool IsFlag0Set() const;
    virtual bool IsFlag1Set() const;
    virtual std::uint8_t SetFlag0(bool value);
    virtual std::uint8_t SetFlag1(bool value);
    // Slots 26 and 27: a new node of the object's own class (count 0), made
    // by its copy constructor. Operands with no instances of their own leave
    // it open.
    virtual RkCsgBooleanOperand* Clone() const = 0;

    // Slot 30: moves the node's own geometry by t; nodes without geometry of
    // their own do nothing.
    virtual void ApplyTransformation(const RkCartesianTransformation3d& transformation);
    // Slot 31: false; primitives answer true.
    virtual bool IsPrimitive() const;
    // Slot 32: the boolean operation code; -1 for every other node.
    virtual std::uint32_t BooleanOperation() const;
    // Slots 33 to 36: the operands of a boolean result (not counted); null
    // for every other node.
    virtual RkCsgBooleanOperand* FirstOperand() const;
    virtual RkCsgBooleanOperand* SecondOperand() const;
    // Slots 37 and 38.
    virtual RkgArray<std::uint32_t>* GetIdentifiers();
    // Slot 39: the axis vector of the nodes that have one; null here.
    virtual const Point3* AxisDirection() const;
    // Slot 40: items showing the node's defining geometry (construction
    // curves, points, copies of its contours), each appended with one
    // reference; overrides empty the output first. Here 0xFFFFFFFF with the
    // output untouched: nothing descends a tree, a caller that wants a
    // boolean's geometry asks its operands.
    virtual std::uint32_t Extract(RkExtractParameters parameters, double tolerance,
                                  RkgArray<RkgCountedPtr<RkRepresentationItem>>& output);

    // The native content after the step part: Flags, the identifiers and the
    // placement, below 3101 an empty old second placement. 1.
    std::uint32_t SerializeData(RkSerialization& stream);
    // The same read; 1, or 0 with the input status set (what was read stays).
    // An old second placement is kept for the factory, which applies it once
    // the whole object is read (the fields it moves are read after it).
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The old second placement a read kept; the caller owns it.
    std::unique_ptr<RkCartesianTransformation3d> TakeOldPlacement() noexcept { return std::move(oldPlacement); }

    // Values the library stores, copies and writes unchanged.
    std::uint8_t Flags = 1;
    // Owned: count 0xFFFFFFFF, deleted with the operand.
    RkgOwnedPtr<RkCartesianTransformation3d> Transformation;
    RkgArray<std::uint32_t> Identifiers;

private:
    // Belongs to the read that found it, never to copies.
    std::unique_ptr<RkCartesianTransformation3d> oldPlacement;
};

class PALVEX_API RkCsgSelect : public RkCsgBooleanOperand {
public:
    RkCsgSelect() noexcept = default;
    RkCsgSelect(const RkCsgSelect& other) = default;
    ~RkCsgSelect() override;

    // 1000102.
    RKG_KIND(RkCsgBooleanOperand);
    RkCsgBooleanOperand* Clone() const override;
    // Type id, then the operand content.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;
};

namespace palvex::detail {

// An operand's Clone for the owners of additional data (an item's source
// entity held elsewhere is recorded as a copy of its tree).
PALVEX_API RkgCountedObjectWithType* CloneCsgOperand(const RkgCountedObjectWithType& operand);

}  // namespace palvex::detail

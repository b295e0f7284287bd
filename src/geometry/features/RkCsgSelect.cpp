/*
 * Default behaviour for nodes of a CSG tree, plus the flag byte and placement they carry. The root
 * operand answers what kind of step it is; the CSG operand adds answers meaning "no operation, no
 * operands, no axis", which nodes that do have them override. Copying runs through the virtual
 * Clone, which reaches the copy constructor of the node's own class.
 */
#include "geometry/features/RkCsgSelect.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint8_t kFlag0 = 0x01;
constexpr std::uint8_t kFlag1 = 0x02;

std::uint8_t WithBit(std::uint8_t flags, std::uint8_t bit, bool value) noexcept {
    // The other bits survive: flags 0x03 with bit 0x01 and false gives 0x02. The cast is needed
    // because the operators work in int.
    return static_cast<std::uint8_t>(value ? (flags | bit) : (flags & ~bit));
}

}  // namespace

RkBooleanOperand::~RkBooleanOperand() = default;

RKG_DEFINE_KIND(RkBooleanOperand, kRkBooleanOperandType)

bool RkBooleanOperand::IsFeature() const { return false; }

std::uint32_t RkBooleanOperand::IsOperand() const { return 1; }

RkCsgBooleanOperand::RkCsgBooleanOperand(const RkCsgBooleanOperand& other)
    : RkBooleanOperand(other),
      Flags(other.Flags),
      // Always a new object: the copy's placement must move independently.
      Transformation(other.Transformation ? new RkCartesianTransformation3d(*other.Transformation) : nullptr),
      Identifiers(other.Identifiers) {}

RkCsgBooleanOperand::~RkCsgBooleanOperand() = default;

RKG_DEFINE_KIND(RkCsgBooleanOperand, kRkCsgBooleanOperandType)

bool RkCsgBooleanOperand::IsFlag0Set() const { return (Flags & kFlag0) != 0; }

bool RkCsgBooleanOperand::IsFlag1Set() const { return (Flags & kFlag1) != 0; }

std::uint8_t RkCsgBooleanOperand::SetFlag0(bool value) {
    Flags = WithBit(Flags, kFlag0, value);
    return Flags;
}

std::uint8_t RkCsgBooleanOperand::SetFlag1(bool value) {
    Flags = WithBit(Flags, kFlag1, value);
    return Flags;
}

void RkCsgBooleanOperand::ApplyTransformation(const RkCartesianTransformation3d& /*transformation*/) {}

bool RkCsgBooleanOperand::IsPrimitive() const { return false; }

std::uint32_t RkCsgBooleanOperand::BooleanOperation() const { return 0xFFFFFFFF; }

RkCsgBooleanOperand* RkCsgBooleanOperand::FirstOperand() const { return nullptr; }

RkCsgBooleanOperand* RkCsgBooleanOperand::SecondOperand() const { return nullptr; }

// Points into this node, so it is valid only while the node lives, and writes through it change
// the node.
RkgArray<std::uint32_t>* RkCsgBooleanOperand::GetIdentifiers() { return &Identifiers; }

const Point3* RkCsgBooleanOperand::AxisDirection() const { return nullptr; }

std::uint32_t RkCsgBooleanOperand::Write(void* argument) { return CallWriterEntry(kRkCsgBooleanOperandWriter, this, argument); }

RkCsgSelect::~RkCsgSelect() = default;

RKG_DEFINE_KIND(RkCsgSelect, kRkCsgSelectType)

RKG_DEFINE_CLONE(RkCsgSelect, RkCsgBooleanOperand)

RkgCountedObjectWithType* palvex::detail::CloneCsgOperand(const RkgCountedObjectWithType& operand) {
    // The cast is unchecked: the caller must pass a CSG operand, since any other type is undefined
    // behaviour.
    return static_cast<const RkCsgBooleanOperand&>(operand).Clone();
}

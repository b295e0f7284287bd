#include "geometry/features/RkCsgSelect.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

constexpr std::uint8_t kFlag0 = 0x01;
constexpr std::uint8_t kFlag1 = 0x02;

std::uint8_t WithBit(std::uint8_t flags, std::uint8_t bit, bool value) noexcept {
    return static_cast<std::uint8_t>(value ? (flags | bit) : (flags & ~bit));
}

}  // namespace

RkBooleanOperand::~RkBooleanOperand() = default;

std::uint32_t RkBooleanOperand::GetType() const { return kRkBooleanOperandType; }

bool RkBooleanOperand::IsOfType(std::uint32_t type) const {
    return type == kRkBooleanOperandType || RkStep::IsOfType(type);
}

bool RkBooleanOperand::IsFeature() const { return false; }

std::uint32_t RkBooleanOperand::IsOperand() const { return 1; }

RkCsgBooleanOperand::RkCsgBooleanOperand(const RkCsgBooleanOperand& other)
    : RkBooleanOperand(other),
      Flags(other.Flags),
      // Always a new object: the copy's placement must move independently.
      Transformation(other.Transformation ? new RkCartesianTransformation3d(*other.Transformation) : nullptr),
      Identifiers(other.Identifiers) {}

RkCsgBooleanOperand::~RkCsgBooleanOperand() = default;

std::uint32_t RkCsgBooleanOperand::GetType() const { return kRkCsgBooleanOperandType; }

bool RkCsgBooleanOperand::IsOfType(std::uint32_t type) const {
    return type == kRkCsgBooleanOperandType || RkBooleanOperand::IsOfType(type);
}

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

RkgArray<std::uint32_t>* RkCsgBooleanOperand::GetIdentifiers() { return &Identifiers; }

const Point3* RkCsgBooleanOperand::AxisDirection() const { return nullptr; }

std::uint32_t RkCsgBooleanOperand::Write(void* argument) { return CallWriterEntry(kRkCsgBooleanOperandWriter, this, argument); }

RkCsgSelect::~RkCsgSelect() = default;

std::uint32_t RkCsgSelect::GetType() const { return kRkCsgSelectType; }

bool RkCsgSelect::IsOfType(std::uint32_t type) const {
    return type == kRkCsgSelectType || RkCsgBooleanOperand::IsOfType(type);
}

RkCsgBooleanOperand* RkCsgSelect::Clone() const { return new RkCsgSelect(*this); }

RkgCountedObjectWithType* palvex::detail::CloneCsgOperand(const RkgCountedObjectWithType& operand) {
    return static_cast<const RkCsgBooleanOperand&>(operand).Clone();
}

#include "geometry/features/RkCsgSelect.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkBooleanOperand::~RkBooleanOperand() = default;

std::uint32_t RkBooleanOperand::GetType() const { return kRkBooleanOperandType; }

bool RkBooleanOperand::IsOfType(std::uint32_t type) const {
    return type == kRkBooleanOperandType || RkStep::IsOfType(type);
}

RkCsgBooleanOperand::~RkCsgBooleanOperand() = default;

std::uint32_t RkCsgBooleanOperand::GetType() const { return kRkCsgBooleanOperandType; }

bool RkCsgBooleanOperand::IsOfType(std::uint32_t type) const {
    return type == kRkCsgBooleanOperandType || RkBooleanOperand::IsOfType(type);
}

RkCsgBooleanOperand* RkCsgBooleanOperand::GetFirstOperand() const { return nullptr; }

RkCsgBooleanOperand* RkCsgBooleanOperand::GetSecondOperand() const { return nullptr; }

RkCsgSelect::~RkCsgSelect() = default;

std::uint32_t RkCsgSelect::GetType() const { return kRkCsgSelectType; }

bool RkCsgSelect::IsOfType(std::uint32_t type) const {
    return type == kRkCsgSelectType || RkCsgBooleanOperand::IsOfType(type);
}

std::uint32_t RkCsgBooleanOperand::Write(void* argument) { return CallWriterEntry(kRkCsgBooleanOperandWriter, this, argument); }

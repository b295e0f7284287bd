#include "legacy/csg/RkBooleanResult.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkBooleanResult::RkBooleanResult(RkCsgBooleanOperand* first, RkCsgBooleanOperand* second, std::uint32_t operation)
    : Operation(operation), First(first), Second(second) {}

RkBooleanResult::~RkBooleanResult() {
    Second.Release();
    First.Release();
}

std::uint32_t RkBooleanResult::Write(void* argument) { return CallWriterEntry(kRkBooleanResultWriter, this, argument); }

std::uint32_t RkBooleanResult::GetType() const { return kRkBooleanResultType; }

bool RkBooleanResult::IsOfType(std::uint32_t type) const {
    return type == kRkBooleanResultType || RkCsgSelect::IsOfType(type);
}

RkCsgBooleanOperand* RkBooleanResult::Clone() const { return new RkBooleanResult(*this); }

bool RkBooleanResult::IsFlag0Set() const { return true; }

std::uint32_t RkBooleanResult::BooleanOperation() const { return Operation; }

RkCsgBooleanOperand* RkBooleanResult::FirstOperand() const { return First.GetPointer(); }

RkCsgBooleanOperand* RkBooleanResult::SecondOperand() const { return Second.GetPointer(); }

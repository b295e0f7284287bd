/*
 * Stores an operation code and two counted operands, and hands them back unchanged; Write passes
 * the node to its writer entry. Operands can be null, so callers of the two operand getters must
 * expect null.
 */
#include "legacy/csg/RkBooleanResult.h"

#include "base/RkTypeIds.h"
#include "base/hooks/RkWriterEntries.h"

RkBooleanResult::RkBooleanResult(RkCsgBooleanOperand* first, RkCsgBooleanOperand* second, std::uint32_t operation)
    : Operation(operation), First(first), Second(second) {}

// Gives up this node's references only; an operand shared with a copy of the node lives on.
RkBooleanResult::~RkBooleanResult() {
    Second.Release();
    First.Release();
}

std::uint32_t RkBooleanResult::Write(void* argument) { return CallWriterEntry(kRkBooleanResultWriter, this, argument); }

RKG_DEFINE_KIND(RkBooleanResult, kRkBooleanResultType)

RKG_DEFINE_CLONE(RkBooleanResult, RkCsgBooleanOperand)

bool RkBooleanResult::IsFlag0Set() const { return true; }

std::uint32_t RkBooleanResult::BooleanOperation() const { return Operation; }

RkCsgBooleanOperand* RkBooleanResult::FirstOperand() const { return First.GetPointer(); }

RkCsgBooleanOperand* RkBooleanResult::SecondOperand() const { return Second.GetPointer(); }

#include "legacy/RkBooleanResult.h"

#include "base/RkTypeIds.h"

RkBooleanResult::RkBooleanResult(RkCsgBooleanOperand* first, RkCsgBooleanOperand* second, std::uint32_t operation)
    : Operation(operation), First(first), Second(second) {}

RkBooleanResult::~RkBooleanResult() = default;

std::uint32_t RkBooleanResult::GetType() const { return kRkBooleanResultType; }

bool RkBooleanResult::IsOfType(std::uint32_t type) const {
    return type == kRkBooleanResultType || RkCsgSelect::IsOfType(type);
}

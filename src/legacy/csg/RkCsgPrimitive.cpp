#include "legacy/csg/RkCsgPrimitive.h"

#include "legacy/csg/RkCsgTypeIds.h"

RkCsgPrimitive::RkCsgPrimitive(const RkCsgPrimitive& other)
    : RkCsgSelect(other), RepresentationItem(other.RepresentationItem ? other.RepresentationItem->Clone() : nullptr) {}

RkCsgPrimitive::~RkCsgPrimitive() = default;

std::uint32_t RkCsgPrimitive::GetType() const { return kRkCsgPrimitiveType; }

bool RkCsgPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkCsgPrimitiveType || RkCsgSelect::IsOfType(type);
}

RkCsgBooleanOperand* RkCsgPrimitive::Clone() const { return new RkCsgPrimitive(*this); }

bool RkCsgPrimitive::IsPrimitive() const { return true; }

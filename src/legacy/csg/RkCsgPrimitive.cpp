#include "legacy/csg/RkCsgPrimitive.h"

#include "legacy/csg/RkCsgTypeIds.h"

RkCsgPrimitive::RkCsgPrimitive(const RkCsgPrimitive& other)
    : RkCsgSelect(other), RepresentationItem(other.RepresentationItem ? other.RepresentationItem->Clone() : nullptr) {}

PALVEX_CSG_DEFINE_OPERAND(RkCsgPrimitive, kRkCsgPrimitiveType)

bool RkCsgPrimitive::IsPrimitive() const { return true; }

#include "legacy/csg/RkTorus.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/RkCsgTypeIds.h"

RkTorus::~RkTorus() = default;

std::uint32_t RkTorus::Write(void* argument) { return CallWriterEntry(kRkTorusWriter, this, argument); }

std::uint32_t RkTorus::GetType() const { return kRkTorusType; }

bool RkTorus::IsOfType(std::uint32_t type) const { return type == kRkTorusType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkTorus::Clone() const { return new RkTorus(*this); }

const Point3* RkTorus::AxisDirection() const { return &Axis; }

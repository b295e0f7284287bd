/*
 * Defines the torus's type hooks and exposes its stored axis by address, valid while the torus
 * lives.
 */
#include "legacy/csg/RkTorus.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/RkCsgTypeIds.h"

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkTorus, kRkTorusType, kRkTorusWriter)

const Point3* RkTorus::AxisDirection() const { return &Axis; }

#include "legacy/csg/RkCsgPrimitives.h"

#include "base/hooks/RkWriterEntries.h"
#include "base/util/RkNumericHelpers.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

void MoveInPlace(const RkCartesianTransformation3d& transformation, Point3& value, bool isPoint) {
    double coordinates[3] = {value.x, value.y, value.z};
    transformation.TransformPoint(coordinates, isPoint);
    value = Point3{coordinates[0], coordinates[1], coordinates[2]};
}

}  // namespace

// Block.

RkBlock::RkBlock() noexcept { Frame3InitDefault(Placement); }

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkBlock, kRkBlockType, kRkBlockWriter)

// Sphere.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSphere, kRkSphereType, kRkSphereWriter)

// Hollow sphere.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkHollowSphere, kRkHollowSphereType, kRkHollowSphereWriter)

// Cylinder.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkRightCircularCylinder, kRkRightCircularCylinderType, kRkRightCircularCylinderWriter)

void RkRightCircularCylinder::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    MoveInPlace(transformation, Origin, true);
    MoveInPlace(transformation, Axis, false);
}

const Point3* RkRightCircularCylinder::AxisDirection() const { return &Axis; }

// Hollow cylinder.

// The kind skips the plain cylinder's id on purpose: its header names
// RkCsgPrimitive as the kind base.
PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkHollowCylinder, kRkHollowCylinderType, kRkHollowCylinderWriter)

// Cone.

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkRightCircularCone, kRkRightCircularConeType, kRkRightCircularConeWriter)

const Point3* RkRightCircularCone::AxisDirection() const { return &Axis; }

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

RkBlock::~RkBlock() = default;

std::uint32_t RkBlock::Write(void* argument) { return CallWriterEntry(kRkBlockWriter, this, argument); }

std::uint32_t RkBlock::GetType() const { return kRkBlockType; }

bool RkBlock::IsOfType(std::uint32_t type) const { return type == kRkBlockType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkBlock::Clone() const { return new RkBlock(*this); }

// Sphere.

RkSphere::~RkSphere() = default;

std::uint32_t RkSphere::Write(void* argument) { return CallWriterEntry(kRkSphereWriter, this, argument); }

std::uint32_t RkSphere::GetType() const { return kRkSphereType; }

bool RkSphere::IsOfType(std::uint32_t type) const { return type == kRkSphereType || RkCsgPrimitive::IsOfType(type); }

RkCsgBooleanOperand* RkSphere::Clone() const { return new RkSphere(*this); }

// Hollow sphere.

RkHollowSphere::~RkHollowSphere() = default;

std::uint32_t RkHollowSphere::Write(void* argument) { return CallWriterEntry(kRkHollowSphereWriter, this, argument); }

std::uint32_t RkHollowSphere::GetType() const { return kRkHollowSphereType; }

bool RkHollowSphere::IsOfType(std::uint32_t type) const {
    return type == kRkHollowSphereType || RkSphere::IsOfType(type);
}

RkCsgBooleanOperand* RkHollowSphere::Clone() const { return new RkHollowSphere(*this); }

// Cylinder.

RkRightCircularCylinder::~RkRightCircularCylinder() = default;

std::uint32_t RkRightCircularCylinder::Write(void* argument) {
    return CallWriterEntry(kRkRightCircularCylinderWriter, this, argument);
}

std::uint32_t RkRightCircularCylinder::GetType() const { return kRkRightCircularCylinderType; }

bool RkRightCircularCylinder::IsOfType(std::uint32_t type) const {
    return type == kRkRightCircularCylinderType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkRightCircularCylinder::Clone() const { return new RkRightCircularCylinder(*this); }

void RkRightCircularCylinder::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    MoveInPlace(transformation, Origin, true);
    MoveInPlace(transformation, Axis, false);
}

const Point3* RkRightCircularCylinder::AxisDirection() const { return &Axis; }

// Hollow cylinder.

RkHollowCylinder::~RkHollowCylinder() = default;

std::uint32_t RkHollowCylinder::Write(void* argument) { return CallWriterEntry(kRkHollowCylinderWriter, this, argument); }

std::uint32_t RkHollowCylinder::GetType() const { return kRkHollowCylinderType; }

bool RkHollowCylinder::IsOfType(std::uint32_t type) const {
    // Skips the plain cylinder's id on purpose.
    return type == kRkHollowCylinderType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkHollowCylinder::Clone() const { return new RkHollowCylinder(*this); }

// Cone.

RkRightCircularCone::~RkRightCircularCone() = default;

std::uint32_t RkRightCircularCone::Write(void* argument) {
    return CallWriterEntry(kRkRightCircularConeWriter, this, argument);
}

std::uint32_t RkRightCircularCone::GetType() const { return kRkRightCircularConeType; }

bool RkRightCircularCone::IsOfType(std::uint32_t type) const {
    return type == kRkRightCircularConeType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkRightCircularCone::Clone() const { return new RkRightCircularCone(*this); }

const Point3* RkRightCircularCone::AxisDirection() const { return &Axis; }

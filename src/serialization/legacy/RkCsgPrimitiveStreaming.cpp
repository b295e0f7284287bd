// The native form of the basic CSG primitives: after the primitive content,
// each class's own values in a fixed order.

#include <cstdint>

#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTypedRecord.h"
#include "serialization/legacy/RkCsgStreaming.h"

using palvex::detail::ReadDoubles;
using palvex::detail::ReadPoint3;
using palvex::detail::WriteDoubles;
using palvex::detail::WritePoint3;

// Block.

RK_DEFINE_TYPED_SERIALIZE(RkBlock, kRkBlockType)

std::uint32_t RkBlock::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // The placement is written by its own method ahead of the three lengths, so its size in the
    // stream is its own concern, but its place before the lengths is fixed.
    Placement.Serialize(stream);
    WriteDoubles(stream, {XLength, YLength, ZLength});
    return 1;
}

std::uint32_t RkBlock::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    if (Placement.Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The addresses must be listed in the order of the values in SerializeData. Exchanging two
    // lengths would still read cleanly and give a wrong block.
    return ReadDoubles(stream, {&XLength, &YLength, &ZLength});
}

// Sphere.

RK_DEFINE_TYPED_SERIALIZE(RkSphere, kRkSphereType)

std::uint32_t RkSphere::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    stream.WriteDouble(Radius);
    WritePoint3(stream, Centre);
    return 1;
}

std::uint32_t RkSphere::Deserialize(RkDeserialization& stream) {
    // The radius is read only after the primitive part succeeds, and the centre only after the
    // radius.
    if (RkCsgPrimitive::Deserialize(stream) == 0 || ReadDoubles(stream, {&Radius}) == 0) {
        return 0;
    }
    return ReadPoint3(stream, Centre);
}

// Hollow sphere.

RK_DEFINE_TYPED_SERIALIZE(RkHollowSphere, kRkHollowSphereType)

std::uint32_t RkHollowSphere::SerializeData(RkSerialization& stream) {
    // The full sphere form comes first and the inner radius is added at its end. Any change to the
    // sphere's layout therefore changes this one too.
    RkSphere::SerializeData(stream);
    stream.WriteDouble(InnerRadius);
    return 1;
}

std::uint32_t RkHollowSphere::Deserialize(RkDeserialization& stream) {
    if (RkSphere::Deserialize(stream) == 0) {
        return 0;
    }
    return ReadDoubles(stream, {&InnerRadius});
}

// Cylinder.

RK_DEFINE_TYPED_SERIALIZE(RkRightCircularCylinder, kRkRightCircularCylinderType)

std::uint32_t RkRightCircularCylinder::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // Height comes before radius, then origin before axis, and nothing in the stream tells one
    // value from the next.
    WriteDoubles(stream, {Height, Radius});
    WritePoint3(stream, Origin);
    WritePoint3(stream, Axis);
    return 1;
}

std::uint32_t RkRightCircularCylinder::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0 || ReadDoubles(stream, {&Height, &Radius}) == 0 ||
        ReadPoint3(stream, Origin) == 0) {
        return 0;
    }
    return ReadPoint3(stream, Axis);
}

// Hollow cylinder.

RK_DEFINE_TYPED_SERIALIZE(RkHollowCylinder, kRkHollowCylinderType)

std::uint32_t RkHollowCylinder::SerializeData(RkSerialization& stream) {
    RkRightCircularCylinder::SerializeData(stream);
    stream.WriteDouble(InnerRadius);
    return 1;
}

std::uint32_t RkHollowCylinder::Deserialize(RkDeserialization& stream) {
    // The outer cylinder is read whole first; if it fails, InnerRadius is left untouched.
    if (RkRightCircularCylinder::Deserialize(stream) == 0) {
        return 0;
    }
    return ReadDoubles(stream, {&InnerRadius});
}

// Cone.

RK_DEFINE_TYPED_SERIALIZE(RkRightCircularCone, kRkRightCircularConeType)

std::uint32_t RkRightCircularCone::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // The cone has the cylinder's layout with SemiAngle inserted after the radius, three doubles
    // instead of two, so the readers of the two classes are not interchangeable.
    WriteDoubles(stream, {Height, Radius, SemiAngle});
    WritePoint3(stream, Origin);
    WritePoint3(stream, Axis);
    return 1;
}

std::uint32_t RkRightCircularCone::Deserialize(RkDeserialization& stream) {
    // Each part is read only if the one before it succeeded. A failure at the origin leaves the
    // three doubles already replaced and the axis unchanged.
    if (RkCsgPrimitive::Deserialize(stream) == 0 || ReadDoubles(stream, {&Height, &Radius, &SemiAngle}) == 0 ||
        ReadPoint3(stream, Origin) == 0) {
        return 0;
    }
    return ReadPoint3(stream, Axis);
}

#include "legacy/csg/RkTransformationPrimitive.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

RkCartesianTransformation3d* CopyOf(const RkgOwnedPtr<RkCartesianTransformation3d>& source) {
    return source ? new RkCartesianTransformation3d(*source) : nullptr;
}

}  // namespace

RkTransformationPrimitive::~RkTransformationPrimitive() = default;

std::uint32_t RkTransformationPrimitive::Write(void* argument) {
    return CallWriterEntry(kRkTransformationPrimitiveWriter, this, argument);
}

std::uint32_t RkTransformationPrimitive::GetType() const { return kRkTransformationPrimitiveType; }

bool RkTransformationPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkTransformationPrimitiveType || RkCsgPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkTransformationPrimitive::Clone() const { return new RkTransformationPrimitive(*this); }

std::uint8_t RkTransformationPrimitive::GetTransformationFlag() const { return TransformationFlag; }

std::uint32_t RkTransformationPrimitive::GetTransformationType() const { return TransformationType; }

RkDirectTransformationPrimitive::RkDirectTransformationPrimitive(const RkDirectTransformationPrimitive& other)
    : RkTransformationPrimitive(other), DirectValue(other.DirectValue),
      DirectTransformation(CopyOf(other.DirectTransformation)) {}

RkDirectTransformationPrimitive::~RkDirectTransformationPrimitive() = default;

std::uint32_t RkDirectTransformationPrimitive::Write(void* argument) {
    return CallWriterEntry(kRkDirectTransformationPrimitiveWriter, this, argument);
}

std::uint32_t RkDirectTransformationPrimitive::GetType() const { return kRkDirectTransformationPrimitiveType; }

bool RkDirectTransformationPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkDirectTransformationPrimitiveType || RkTransformationPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkDirectTransformationPrimitive::Clone() const {
    return new RkDirectTransformationPrimitive(*this);
}

std::int32_t RkDirectTransformationPrimitive::GetDirectValue() const { return DirectValue; }

RkMirrorTransformationPrimitive::~RkMirrorTransformationPrimitive() = default;

std::uint32_t RkMirrorTransformationPrimitive::Write(void* argument) {
    return CallWriterEntry(kRkMirrorTransformationPrimitiveWriter, this, argument);
}

std::uint32_t RkMirrorTransformationPrimitive::GetType() const { return kRkMirrorTransformationPrimitiveType; }

bool RkMirrorTransformationPrimitive::IsOfType(std::uint32_t type) const {
    return type == kRkMirrorTransformationPrimitiveType || RkTransformationPrimitive::IsOfType(type);
}

RkCsgBooleanOperand* RkMirrorTransformationPrimitive::Clone() const {
    return new RkMirrorTransformationPrimitive(*this);
}

void RkMirrorTransformationPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    palvex::detail::PlaceItemBy(MirrorPlane.GetPointer(), transformation);
}

RkSolidReplica::RkSolidReplica(const RkSolidReplica& other)
    : RkCsgBooleanOperand(other), ReplicatedSolid(other.ReplicatedSolid),
      ReplicaTransformation(CopyOf(other.ReplicaTransformation)) {}

RkSolidReplica::~RkSolidReplica() = default;

std::uint32_t RkSolidReplica::Write(void* argument) {
    return CallWriterEntry(kRkSolidReplicaWriter, this, argument);
}

std::uint32_t RkSolidReplica::GetType() const { return kRkSolidReplicaType; }

bool RkSolidReplica::IsOfType(std::uint32_t type) const {
    return type == kRkSolidReplicaType || RkCsgBooleanOperand::IsOfType(type);
}

RkCsgBooleanOperand* RkSolidReplica::Clone() const { return new RkSolidReplica(*this); }

bool RkSolidReplica::IsReplica() const { return true; }

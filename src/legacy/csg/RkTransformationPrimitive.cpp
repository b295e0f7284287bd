/*
 * Copies, moves and identifies the transformation operations and the solid replica. Direct
 * operations and replicas own their transformation, so their copy constructors duplicate it
 * through CopyOf, while the replicated solid is shared by reference count. A mirror owns no
 * transformation and moves by placing its plane.
 */
#include "legacy/csg/RkTransformationPrimitive.h"

#include "base/hooks/RkWriterEntries.h"
#include "legacy/csg/CsgPlacement.h"
#include "legacy/csg/RkCsgTypeIds.h"

namespace {

// Null stays null, so a copy of an operation without a transformation has none either. The caller
// must take ownership of the new object.
RkCartesianTransformation3d* CopyOf(const RkgOwnedPtr<RkCartesianTransformation3d>& source) {
    return source ? new RkCartesianTransformation3d(*source) : nullptr;
}

}  // namespace

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkTransformationPrimitive, kRkTransformationPrimitiveType,
                                  kRkTransformationPrimitiveWriter)

std::uint8_t RkTransformationPrimitive::GetTransformationFlag() const { return TransformationFlag; }

std::uint32_t RkTransformationPrimitive::GetTransformationType() const { return TransformationType; }

// Written out because the transformation has a single owner: two operations holding the same
// pointer would both delete it.
RkDirectTransformationPrimitive::RkDirectTransformationPrimitive(const RkDirectTransformationPrimitive& other)
    : RkTransformationPrimitive(other), DirectValue(other.DirectValue),
      DirectTransformation(CopyOf(other.DirectTransformation)) {}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkDirectTransformationPrimitive, kRkDirectTransformationPrimitiveType,
                                  kRkDirectTransformationPrimitiveWriter)

std::int32_t RkDirectTransformationPrimitive::GetDirectValue() const { return DirectValue; }

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkMirrorTransformationPrimitive, kRkMirrorTransformationPrimitiveType,
                                  kRkMirrorTransformationPrimitiveWriter)

void RkMirrorTransformationPrimitive::ApplyTransformation(const RkCartesianTransformation3d& transformation) {
    // The plane is a counted object, so a copied mirror sharing it moves as well.
    palvex::detail::PlaceItemBy(MirrorPlane.GetPointer(), transformation);
}

// Moving or replacing the copy's transformation leaves the source's alone, but a change to the
// solid shows in both replicas.
RkSolidReplica::RkSolidReplica(const RkSolidReplica& other)
    : RkCsgBooleanOperand(other), ReplicatedSolid(other.ReplicatedSolid),
      ReplicaTransformation(CopyOf(other.ReplicaTransformation)) {}

PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkSolidReplica, kRkSolidReplicaType, kRkSolidReplicaWriter)

bool RkSolidReplica::IsReplica() const { return true; }

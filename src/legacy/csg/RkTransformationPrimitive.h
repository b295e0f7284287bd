#pragma once
// The transformation operations of a legacy CSG tree (a direct one carrying
// its own transformation, a mirror carrying its plane) and the replica of
// another legacy solid model.
// Members on other floors (see docs/layout.md): RkDirectTransformationPrimitive in serialization/legacy;
//   RkMirrorTransformationPrimitive in serialization/legacy; RkSolidReplica in serialization/legacy;
//   RkTransformationPrimitive in serialization/legacy.

#include <cstdint>

#include "geometry/RkBrepModel.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/csg/CsgMembers.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkTransformationPrimitive : public RkCsgPrimitive {
public:
    PALVEX_CSG_COPYABLE(RkTransformationPrimitive);

    // 1000125, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkTransformationPrimitive, RkCsgPrimitive);
    // The primitive content, then TransformationFlag. TransformationType is
    // not streamed: a read keeps the class's default.
    PALVEX_CSG_STREAM();

    // Slots 41 and 42.
    virtual std::uint8_t GetTransformationFlag() const;
    virtual std::uint32_t GetTransformationType() const;

    // Stored, copied and streamed, not interpreted.
    std::uint8_t TransformationFlag = 0;
    // Stored and copied, not streamed; 7 here, 0 for a mirror.
    std::uint32_t TransformationType = 7;

protected:
    explicit RkTransformationPrimitive(std::uint32_t transformationType) noexcept
        : TransformationType(transformationType) {}
};

class PALVEX_API RkDirectTransformationPrimitive : public RkTransformationPrimitive {
public:
    RkDirectTransformationPrimitive() noexcept = default;
    // The operation part and a copy of the transformation owned by the copy.
    RkDirectTransformationPrimitive(const RkDirectTransformationPrimitive& other);

    // 1000144, 1000125, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkDirectTransformationPrimitive, RkTransformationPrimitive);
    // The primitive preparation, then the transformation's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The operation content, DirectValue, then the transformation after a
    // presence flag.
    PALVEX_CSG_STREAM();

    // Slot 43.
    virtual std::int32_t GetDirectValue() const;

    // Stored, copied and streamed, not interpreted.
    std::int32_t DirectValue = 1;
    // Owned: count 0xFFFFFFFF, deleted with the operation.
    RkgOwnedPtr<RkCartesianTransformation3d> DirectTransformation;
};

class PALVEX_API RkMirrorTransformationPrimitive : public RkTransformationPrimitive {
public:
    RkMirrorTransformationPrimitive() noexcept : RkTransformationPrimitive(0) {}
    RkMirrorTransformationPrimitive(const RkMirrorTransformationPrimitive& other) = default;

    // 1000126, 1000125, then the primitive chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkMirrorTransformationPrimitive, RkTransformationPrimitive);
    // The primitive preparation, then the plane's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The operation content, then the plane after a presence flag.
    PALVEX_CSG_STREAM();
    // The plane (when there is one) gets a coordinate system holding a copy
    // of t.
    void ApplyTransformation(const RkCartesianTransformation3d& transformation) override;

    RkgCountedPtr<RkPlane> MirrorPlane;
};

// A transformed instance of another legacy solid model: an operand, not a
// select, so it may stand as a tree's root.
class PALVEX_API RkSolidReplica : public RkCsgBooleanOperand {
public:
    RkSolidReplica() noexcept = default;
    // The operand part, the solid shared and a copy of the transformation
    // owned by the copy.
    RkSolidReplica(const RkSolidReplica& other);

    // 1000123, then the operand chain.
    PALVEX_CSG_WRITTEN_OPERAND(RkSolidReplica, RkCsgBooleanOperand);
    // The operand preparation, then the solid's and the transformation's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    // The operand content, then the solid and the transformation, each after
    // a presence flag.
    PALVEX_CSG_STREAM();

    // Slot 41: true.
    virtual bool IsReplica() const;

    RkgCountedPtr<RkOldSolidModel> ReplicatedSolid;
    // Owned: count 0xFFFFFFFF, deleted with the replica.
    RkgOwnedPtr<RkCartesianTransformation3d> ReplicaTransformation;
};

// The native forms of the legacy transformation operations, replicas,
// half-spaces, tori and shape operations.

#include <memory>

#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "serialization/legacy/CsgMemberStreaming.h"
#include "streaming/RkTypedRecord.h"

using palvex::detail::CsgMemberFactory;
using palvex::detail::PrepareOptionalItem;
using palvex::detail::PrepareOptionalStep;
using palvex::detail::PrepareStepList;
using palvex::detail::ReadMemberList;
using palvex::detail::ReadOptionalMember;
using palvex::detail::WriteOptionalItem;
using palvex::detail::WriteOptionalStep;
using palvex::detail::WriteStepList;

namespace {

// From this version the close and projection operations carry the whole
// primitive part; before it the operand part alone.
constexpr std::uint32_t kPrimitivePartVersion = 3279;

// The zero or nonzero result of the point's own reader becomes 1 or a reported failure, so callers
// can chain these helpers with && and hand the result straight back.
std::uint32_t ReadPoint(RkDeserialization& stream, Point3& point) {
    return point.Deserialize(stream) != 0 ? 1 : ReportReadFailure(stream);
}

std::uint32_t ReadDouble(RkDeserialization& stream, double& value) {
    return stream.ReadDouble(value) != 0 ? 1 : ReportReadFailure(stream);
}

// ReadBool is the counterpart of the WriteBool calls that store TransformationFlag and AgreedFlag.
// Presence flags use the separate WriteBoolean and ReadBoolean pair with a 32-bit value, so the
// two pairs must not be mixed.
std::uint32_t ReadByte(RkDeserialization& stream, std::uint8_t& value) {
    return stream.ReadBool(value) != 0 ? 1 : ReportReadFailure(stream);
}

// Presence flag, then the transformation's own record (our writers open it
// with its type id).
void WriteOptionalTransformation(RkSerialization& stream, const RkgOwnedPtr<RkCartesianTransformation3d>& held) {
    // The flag is written even for a null pointer, because the reader takes one before it decides
    // whether a record follows. An empty member is thus a lone 0.
    stream.WriteBoolean(held ? 1 : 0);
    if (held) {
        held->Serialize(stream);
    }
}

// The same read (the opening the operand placement takes: the type id, or
// from 6300 the PRC code).
std::uint32_t ReadOptionalTransformation(RkDeserialization& stream, RkgOwnedPtr<RkCartesianTransformation3d>& held) {
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    // The old transformation is dropped only once the flag has been read. A failure on the flag
    // leaves the member as it was, while an absent or unreadable record leaves it null.
    held = nullptr;
    if (present == 0) {
        return 1;
    }
    // The unique_ptr owns whatever the reader creates, so the early return below frees it without
    // touching the member.
    std::unique_ptr<RkCartesianTransformation3d> read;
    if (palvex::detail::ReadOperandTransformation(stream, read) == 0) {
        return 0;
    }
    // Ownership passes to the member here. Using release rather than get leaves the local pointer
    // empty, so the object is not deleted a second time when the function returns.
    held = read.release();
    return 1;
}

}  // namespace

// Transformation operations.

RK_DEFINE_TYPED_SERIALIZE(RkTransformationPrimitive, kRkTransformationPrimitiveType)

std::uint32_t RkTransformationPrimitive::SerializeData(RkSerialization& stream) {
    // The primitive part comes first and the flag last. The direct and mirror forms call this
    // method for their own leading part, so a value added here would move everything they write
    // after it.
    RkCsgPrimitive::SerializeData(stream);
    stream.WriteBool(TransformationFlag);
    return 1;
}

std::uint32_t RkTransformationPrimitive::Deserialize(RkDeserialization& stream) {
    // Both failure paths of this method report, which is why the derived readers simply pass its
    // zero on.
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    return ReadByte(stream, TransformationFlag);
}

void RkDirectTransformationPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkTransformationPrimitive::PrepareSerialize(context);
    // The transformation is prepared under the same condition that makes
    // WriteOptionalTransformation write its record, so a null member is skipped in both passes.
    if (DirectTransformation) {
        DirectTransformation->PrepareSerialize(context);
    }
}

RK_DEFINE_TYPED_SERIALIZE(RkDirectTransformationPrimitive, kRkDirectTransformationPrimitiveType)

std::uint32_t RkDirectTransformationPrimitive::SerializeData(RkSerialization& stream) {
    RkTransformationPrimitive::SerializeData(stream);
    // The integer sits between the flag of the base part and the presence flag of the
    // transformation, and Deserialize takes the three in this order.
    stream.WriteInteger(DirectValue);
    WriteOptionalTransformation(stream, DirectTransformation);
    return 1;
}

std::uint32_t RkDirectTransformationPrimitive::Deserialize(RkDeserialization& stream) {
    // The base reader has already reported its failure, so a second report is not made here.
    if (RkTransformationPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    if (stream.ReadInteger(DirectValue) == 0) {
        return ReportReadFailure(stream);
    }
    return ReadOptionalTransformation(stream, DirectTransformation);
}

void RkMirrorTransformationPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkTransformationPrimitive::PrepareSerialize(context);
    // The plane is handed to the prepare pass with the item helper, matching the item helper that
    // writes it in SerializeData.
    PrepareOptionalItem(context, MirrorPlane.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkMirrorTransformationPrimitive, kRkMirrorTransformationPrimitiveType)

std::uint32_t RkMirrorTransformationPrimitive::SerializeData(RkSerialization& stream) {
    RkTransformationPrimitive::SerializeData(stream);
    WriteOptionalItem(stream, MirrorPlane.GetPointer());
    return 1;
}

std::uint32_t RkMirrorTransformationPrimitive::Deserialize(RkDeserialization& stream) {
    if (RkTransformationPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    // The member is asked for as a kRkPlaneType through the item factory, a narrower request than
    // the kRkRepresentationItemType used for the surfaces of the from-until operation.
    return ReadOptionalMember(stream, CsgMemberFactory::kItem, kRkPlaneType, MirrorPlane);
}

// Replica.

void RkSolidReplica::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    // The solid goes before the transformation here, in the order SerializeData writes them.
    PrepareOptionalItem(context, ReplicatedSolid.GetPointer());
    if (ReplicaTransformation) {
        ReplicaTransformation->PrepareSerialize(context);
    }
}

RK_DEFINE_TYPED_SERIALIZE(RkSolidReplica, kRkSolidReplicaType)

std::uint32_t RkSolidReplica::SerializeData(RkSerialization& stream) {
    // A replica opens with the operand part, not the primitive part that most classes here use.
    // Deserialize starts from the same base, and changing one side alone would shift every later
    // read.
    RkCsgBooleanOperand::SerializeData(stream);
    WriteOptionalItem(stream, ReplicatedSolid.GetPointer());
    WriteOptionalTransformation(stream, ReplicaTransformation);
    return 1;
}

std::uint32_t RkSolidReplica::Deserialize(RkDeserialization& stream) {
    if (RkCsgBooleanOperand::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The solid is read through the legacy object factory, unlike the plane and surface members.
    // If it fails, the transformation behind it is not attempted, since the stream position is no
    // longer known.
    if (ReadOptionalMember(stream, CsgMemberFactory::kLegacyObject, kRkOldSolidModelType, ReplicatedSolid) == 0) {
        return 0;
    }
    return ReadOptionalTransformation(stream, ReplicaTransformation);
}

// Half-spaces.

void RkHalfSpaceSolid::PrepareSerialize(RkSerializationWriteContext& context) {
    // The agreed and with-point forms add only a flag and a point to what this class holds, so the
    // surface is the one member object of the family that needs preparing.
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, BaseSurface.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkHalfSpaceSolid, kRkHalfSpaceSolidType)

std::uint32_t RkHalfSpaceSolid::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    WriteOptionalItem(stream, BaseSurface.GetPointer());
    return 1;
}

std::uint32_t RkHalfSpaceSolid::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The surface is cleared before the flag is read, so from here on a failure or an absent
    // surface leaves it null. Only a failure in the base part keeps the old one.
    BaseSurface = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    if (present == 0) {
        return 1;
    }
    // The object is held by its general type until its real type has been checked. The counted
    // pointer releases it if the check turns it away.
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (palvex::detail::ReadCsgMemberObject(stream, CsgMemberFactory::kObject, object) == 0) {
        return 0;
    }
    // Any bounding item; an object that is none is not one to hold.
    if (object && !object->IsOfType(kRkRepresentationItemType)) {
        return ReportReadFailure(stream);
    }
    // The cast has no check of its own and relies on the IsOfType test above. A null object passes
    // that test too, and ends as a null surface with a successful read.
    BaseSurface = static_cast<RkRepresentationItem*>(object.GetPointer());
    return 1;
}

RK_DEFINE_TYPED_SERIALIZE(RkHalfSpaceSolidAgreed, kRkHalfSpaceSolidAgreedType)

std::uint32_t RkHalfSpaceSolidAgreed::SerializeData(RkSerialization& stream) {
    RkHalfSpaceSolid::SerializeData(stream);
    // The flag follows the whole half-space part, so a half-space without a surface puts it
    // directly after the 0 presence flag.
    stream.WriteBool(AgreedFlag);
    return 1;
}

std::uint32_t RkHalfSpaceSolidAgreed::Deserialize(RkDeserialization& stream) {
    // The flag is read only after the base part succeeds; otherwise AgreedFlag keeps its value and
    // the zero is passed on.
    return RkHalfSpaceSolid::Deserialize(stream) != 0 ? ReadByte(stream, AgreedFlag) : 0;
}

RK_DEFINE_TYPED_SERIALIZE(RkHalfSpaceSolidWithPoint, kRkHalfSpaceSolidWithPointType)

std::uint32_t RkHalfSpaceSolidWithPoint::SerializeData(RkSerialization& stream) {
    RkHalfSpaceSolid::SerializeData(stream);
    InsidePoint.Serialize(stream);
    return 1;
}

std::uint32_t RkHalfSpaceSolidWithPoint::Deserialize(RkDeserialization& stream) {
    // The point is the last value, read only when the surface part before it was consumed in full.
    return RkHalfSpaceSolid::Deserialize(stream) != 0 ? ReadPoint(stream, InsidePoint) : 0;
}

// Torus.

RK_DEFINE_TYPED_SERIALIZE(RkTorus, kRkTorusType)

std::uint32_t RkTorus::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // Both radii precede the two points, major before minor. All four are untagged values, so
    // swapping two of the same kind would still read without an error but land in the wrong
    // members.
    stream.WriteDouble(MajorRadius);
    stream.WriteDouble(MinorRadius);
    Centre.Serialize(stream);
    Axis.Serialize(stream);
    return 1;
}

std::uint32_t RkTorus::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The chain stops at the first failure and does not roll back. If MinorRadius cannot be read,
    // MajorRadius already holds its new value while Centre and Axis are untouched.
    return ReadDouble(stream, MajorRadius) != 0 && ReadDouble(stream, MinorRadius) != 0 &&
                   ReadPoint(stream, Centre) != 0 && ReadPoint(stream, Axis) != 0
               ? 1
               : 0;
}

// Shape operations over elements.

#define PALVEX_ELEMENT_OPERATION_STREAMING(Class, ElementType)                                   \
    void Class::PrepareSerialize(RkSerializationWriteContext& context) {                         \
        RkCsgPrimitive::PrepareSerialize(context);                                                \
        PrepareStepList(context, Elements);                                                       \
    }                                                                                             \
    void Class::Serialize(RkSerialization& stream) {                                              \
        stream.WriteTypeId(k##Class##Type);                                                       \
        SerializeData(stream);                                                                    \
    }                                                                                             \
    std::uint32_t Class::SerializeData(RkSerialization& stream) {                                 \
        RkCsgPrimitive::SerializeData(stream);                                                    \
        WriteStepList(stream, Elements);                                                          \
        return 1;                                                                                 \
    }                                                                                             \
    std::uint32_t Class::Deserialize(RkDeserialization& stream) {                                 \
        if (RkCsgPrimitive::Deserialize(stream) == 0) {                                           \
            return ReportReadFailure(stream);                                                         \
        }                                                                                         \
        return ReadMemberList(stream, CsgMemberFactory::kCsgElement, ElementType, Elements);      \
    }

// Each line defines PrepareSerialize, Serialize, SerializeData and Deserialize for one class. The
// type id name is pasted from the class name, so RkChamfer writes kRkChamferType and a constant of
// that exact spelling must exist. The second argument is used only when reading, as the type asked
// of each list member. The class must also have a list named Elements.
PALVEX_ELEMENT_OPERATION_STREAMING(RkChamfer, kRkChamferElementType)
PALVEX_ELEMENT_OPERATION_STREAMING(RkDraft, kRkDraftElementType)
PALVEX_ELEMENT_OPERATION_STREAMING(RkFillet, kRkFilletElementType)
PALVEX_ELEMENT_OPERATION_STREAMING(RkHollow, kRkHollowElementType)
PALVEX_ELEMENT_OPERATION_STREAMING(RkThickness, kRkThicknessElementType)

#undef PALVEX_ELEMENT_OPERATION_STREAMING

// From-until.

void RkFromUntil::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    // The surfaces are prepared as items and the selections as steps, the same split and order as
    // in SerializeData.
    PrepareOptionalItem(context, FromSurface.GetPointer());
    PrepareOptionalItem(context, UntilSurface.GetPointer());
    PrepareOptionalStep(context, Select1.GetPointer());
    PrepareOptionalStep(context, Select2.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkFromUntil, kRkFromUntilType)

std::uint32_t RkFromUntil::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // Four optional members follow one another with nothing to name them. Each must write its own
    // presence, even when null, or the reader would take the next member in its place.
    WriteOptionalItem(stream, FromSurface.GetPointer());
    WriteOptionalItem(stream, UntilSurface.GetPointer());
    WriteOptionalStep(stream, Select1.GetPointer());
    WriteOptionalStep(stream, Select2.GetPointer());
    return 1;
}

std::uint32_t RkFromUntil::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // Surfaces are asked for as representation items and selections as kRkCsgSelectType, each
    // through its own factory. The && chain keeps the stream order and leaves the later members
    // unread after a failure.
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, FromSurface) != 0 &&
                   ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType,
                                      UntilSurface) != 0 &&
                   ReadOptionalMember(stream, CsgMemberFactory::kCsgObject, kRkCsgSelectType, Select1) != 0 &&
                   ReadOptionalMember(stream, CsgMemberFactory::kCsgObject, kRkCsgSelectType, Select2) != 0
               ? 1
               : 0;
}

// Close and projection: the base part follows the version.

namespace {

void WriteVersionedBase(RkSerialization& stream, RkCsgPrimitive& primitive) {
    // The base class is named in each call so that its own code runs. An unqualified virtual call
    // would come back to the SerializeData that called this helper. Version 3278 writes the
    // operand part and 3279 the primitive part.
    if (stream.GetVersion() < kPrimitivePartVersion) {
        primitive.RkCsgBooleanOperand::SerializeData(stream);
    } else {
        primitive.RkCsgPrimitive::SerializeData(stream);
    }
}

std::uint32_t ReadVersionedBase(RkDeserialization& stream, RkCsgPrimitive& primitive) {
    // The comparison must stay the same as in WriteVersionedBase, since the stream holds no mark
    // that tells which base part was written. A failure is reported here, so callers only pass the
    // zero on.
    const std::uint32_t read = stream.GetVersion() < kPrimitivePartVersion
                                   ? primitive.RkCsgBooleanOperand::Deserialize(stream)
                                   : primitive.RkCsgPrimitive::Deserialize(stream);
    return read != 0 ? 1 : ReportReadFailure(stream);
}

}  // namespace

void RkClosePrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    // Preparation covers the whole primitive part whatever the version; only the writing and
    // reading of the base part depend on it.
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, Item.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkClosePrimitive, kRkClosePrimitiveType)

std::uint32_t RkClosePrimitive::SerializeData(RkSerialization& stream) {
    // The version changes the base part alone. The item follows in the same form on both sides of
    // the threshold.
    WriteVersionedBase(stream, *this);
    WriteOptionalItem(stream, Item.GetPointer());
    return 1;
}

std::uint32_t RkClosePrimitive::Deserialize(RkDeserialization& stream) {
    if (ReadVersionedBase(stream, *this) == 0) {
        return 0;
    }
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, Item);
}

void RkOffsetPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, Item.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkOffsetPrimitive, kRkOffsetPrimitiveType)

std::uint32_t RkOffsetPrimitive::SerializeData(RkSerialization& stream) {
    // Unlike the close and projection operations, this one writes the whole primitive part at
    // every version, so the versioned helpers do not belong here.
    RkCsgPrimitive::SerializeData(stream);
    stream.WriteDouble(Offset1);
    stream.WriteDouble(Offset2);
    WriteOptionalItem(stream, Item.GetPointer());
    return 1;
}

std::uint32_t RkOffsetPrimitive::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The two offsets come before the item, and the second is read only if the first was.
    // ReadDouble has reported by the time zero is returned.
    if (ReadDouble(stream, Offset1) == 0 || ReadDouble(stream, Offset2) == 0) {
        return 0;
    }
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, Item);
}

void RkProjectionPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, BaseSurface.GetPointer());
    PrepareOptionalItem(context, ReferencePlane.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkProjectionPrimitive, kRkProjectionPrimitiveType)

std::uint32_t RkProjectionPrimitive::SerializeData(RkSerialization& stream) {
    WriteVersionedBase(stream, *this);
    // The direction is written plainly, with no presence flag, between the versioned base and the
    // two optional items.
    Direction.Serialize(stream);
    WriteOptionalItem(stream, BaseSurface.GetPointer());
    WriteOptionalItem(stream, ReferencePlane.GetPointer());
    return 1;
}

std::uint32_t RkProjectionPrimitive::Deserialize(RkDeserialization& stream) {
    // The || stops at the first failure, so the direction is never read from a stream whose base
    // part failed. Both helpers report for themselves.
    if (ReadVersionedBase(stream, *this) == 0 || ReadPoint(stream, Direction) == 0) {
        return 0;
    }
    // The base surface may be any representation item, whereas the reference plane is asked for as
    // kRkPlaneType. The plane is reached only when the surface was read or found absent.
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, BaseSurface) != 0
               ? ReadOptionalMember(stream, CsgMemberFactory::kItem, kRkPlaneType, ReferencePlane)
               : 0;
}

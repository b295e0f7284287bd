// The native forms of the swept legacy CSG solids: swept areas, linear
// extrusions, truncated prisms, revolutions, sweeps, swept volumes, pipes,
// general sweeps and their section definitions.

#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTypedRecord.h"
#include "serialization/legacy/CsgMemberStreaming.h"

using palvex::detail::CsgMemberFactory;
using palvex::detail::PrepareItemList;
using palvex::detail::PrepareOptionalItem;
using palvex::detail::PrepareStepList;
using palvex::detail::ReadMemberList;
using palvex::detail::ReadOptionalMember;
using palvex::detail::WriteItemList;
using palvex::detail::WriteOptionalItem;
using palvex::detail::WriteStepList;

namespace {

// This helper and the two below report a failed read themselves, so callers such as
// RkTruncatedPrism::Deserialize answer a plain 0 without reporting again.
std::uint32_t ReadPoint(RkDeserialization& stream, Point3& point) {
    return point.Deserialize(stream) != 0 ? 1 : ReportReadFailure(stream);
}

std::uint32_t ReadDouble(RkDeserialization& stream, double& value) {
    return stream.ReadDouble(value) != 0 ? 1 : ReportReadFailure(stream);
}

// The parameter is a reference to an array of exactly two, so an array of another size does not
// compile. The second flag is not read once the first has failed.
std::uint32_t ReadFlagBytes(RkDeserialization& stream, std::uint8_t (&flags)[2]) {
    return stream.ReadBool(flags[0]) != 0 && stream.ReadBool(flags[1]) != 0 ? 1 : ReportReadFailure(stream);
}

// The item read for a sweep's associated model becomes the B-rep model it
// stands for: the factory has already turned a legacy item into one, which
// is kept as it is (so that a model written back reads back); any other
// item is handed to the creation. One that does not convert leaves none.
std::uint32_t ReadAssociatedModel(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    RkgCountedPtr<RkRepresentationItem> item;
    // Asks for the general item type, not a B-rep model, since the stream may hold another kind of
    // item that still has to be converted.
    if (ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, item) == 0) {
        return 0;
    }
    // An absent member is a valid stream: success, with `out` untouched.
    if (!item) {
        return 1;
    }
    if (item->IsOfType(kRkBrepModelType)) {
        out = item;
        return 1;
    }
    RkBrepModel* created = nullptr;
    RkSpecificBaseData* record = nullptr;
    if (RkBrepModel::CreateFromOldModel(item.GetPointer(), created, record) != 0) {
        // Takes hold of whatever the refused creation left in `created`, so that it is released
        // here. The answer is still 1 because the item was read in full and the stream stands at
        // the next field, such as the Option of an RkVvol.
        const RkgCountedPtr<RkBrepModel> refused(created);
        return 1;
    }
    // Held before the context is called, so the new model has an owner from here on.
    const RkgCountedPtr<RkBrepModel> model(created);
    // A stream may have no read context. With one, the item read is entered together with the
    // model that takes its place; a model used as read needs no such pair.
    if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
        context->AddReadEntity(item.GetPointer(), model.GetPointer());
    }
    out = model.GetPointer();
    return 1;
}

}  // namespace

// Swept area.

void RkSweptAreaSolid::PrepareSerialize(RkSerializationWriteContext& context) {
    // The base prepares first, then the members this class adds. The items prepared in these
    // methods are the ones SerializeData writes, so a new item member has to be added to both.
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareItemList(context, Profiles);
}

RK_DEFINE_TYPED_SERIALIZE(RkSweptAreaSolid, kRkSweptAreaSolidType)

std::uint32_t RkSweptAreaSolid::SerializeData(RkSerialization& stream) {
    // The base's content leads in every SerializeData here, and the fields follow with no marks of
    // their own. Their order is the format: Deserialize has to read in the same order.
    RkCsgPrimitive::SerializeData(stream);
    WriteItemList(stream, Profiles);
    return 1;
}

std::uint32_t RkSweptAreaSolid::Deserialize(RkDeserialization& stream) {
    // The failure of a direct base outside this group is reported here. Classes built on
    // RkSweptAreaSolid or RkSweep pass its 0 on, as the report has been made.
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    return ReadMemberList(stream, CsgMemberFactory::kObject, kRkCurveType, Profiles);
}

// Linear extrusion.

RK_DEFINE_TYPED_SERIALIZE(RkSolidOfLinearExtrusion, kRkSolidOfLinearExtrusionType)

std::uint32_t RkSolidOfLinearExtrusion::SerializeData(RkSerialization& stream) {
    RkSweptAreaSolid::SerializeData(stream);
    stream.WriteDouble(Depth);
    Direction.Serialize(stream);
    return 1;
}

std::uint32_t RkSolidOfLinearExtrusion::Deserialize(RkDeserialization& stream) {
    if (RkSweptAreaSolid::Deserialize(stream) == 0) {
        return 0;
    }
    // Direction is read only once Depth has succeeded. After a failure the object stays partly
    // filled, so a caller must not use it on 0.
    return ReadDouble(stream, Depth) != 0 ? ReadPoint(stream, Direction) : 0;
}

// Truncated prism.

void RkTruncatedPrism::PrepareSerialize(RkSerializationWriteContext& context) {
    RkSolidOfLinearExtrusion::PrepareSerialize(context);
    // Either plane may be missing; it is then prepared and written as an optional item, and the
    // reader accepts its absence.
    PrepareOptionalItem(context, FirstPlane.GetPointer());
    PrepareOptionalItem(context, SecondPlane.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkTruncatedPrism, kRkTruncatedPrismType)

std::uint32_t RkTruncatedPrism::SerializeData(RkSerialization& stream) {
    RkSolidOfLinearExtrusion::SerializeData(stream);
    stream.WriteBool(PrismFlags[0]);
    stream.WriteBool(PrismFlags[1]);
    AuxiliaryVector.Serialize(stream);
    WriteOptionalItem(stream, FirstPlane.GetPointer());
    WriteOptionalItem(stream, SecondPlane.GetPointer());
    return 1;
}

std::uint32_t RkTruncatedPrism::Deserialize(RkDeserialization& stream) {
    // The tests run left to right and stop at the first failure, so the fields are taken in stream
    // order: extrusion, two flags, vector.
    if (RkSolidOfLinearExtrusion::Deserialize(stream) == 0 || ReadFlagBytes(stream, PrismFlags) == 0 ||
        ReadPoint(stream, AuxiliaryVector) == 0) {
        return 0;
    }
    // Planes are read through the kItem factory, while the curves of the other solids go through
    // kObject.
    return ReadOptionalMember(stream, CsgMemberFactory::kItem, kRkPlaneType, FirstPlane) != 0
               ? ReadOptionalMember(stream, CsgMemberFactory::kItem, kRkPlaneType, SecondPlane)
               : 0;
}

// Revolution.

RK_DEFINE_TYPED_SERIALIZE(RkSolidOfRevolution, kRkSolidOfRevolutionType)

std::uint32_t RkSolidOfRevolution::SerializeData(RkSerialization& stream) {
    RkSweptAreaSolid::SerializeData(stream);
    // Parameter2 goes before Parameter1. Both are doubles, so swapping them on one side would
    // raise no error: 2.0 and 0.5 would simply come back exchanged.
    stream.WriteDouble(Parameter2);
    stream.WriteDouble(Parameter1);
    AxisOrigin.Serialize(stream);
    RevolutionAxis.Serialize(stream);
    return 1;
}

std::uint32_t RkSolidOfRevolution::Deserialize(RkDeserialization& stream) {
    if (RkSweptAreaSolid::Deserialize(stream) == 0) {
        return 0;
    }
    // `&&` fixes the order of the reads, which separate function arguments would not.
    return ReadDouble(stream, Parameter2) != 0 && ReadDouble(stream, Parameter1) != 0 &&
                   ReadPoint(stream, AxisOrigin) != 0 && ReadPoint(stream, RevolutionAxis) != 0
               ? 1
               : 0;
}

// Sweep.

void RkSweep::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, Spine.GetPointer());
    PrepareOptionalItem(context, Profile.GetPointer());
    PrepareOptionalItem(context, AssociatedModel.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkSweep, kRkSweepType)

std::uint32_t RkSweep::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    (void)Placement.Serialize(stream);
    PullingDirection.Serialize(stream);
    WriteOptionalItem(stream, Spine.GetPointer());
    WriteOptionalItem(stream, Profile.GetPointer());
    // Last of the sweep's own fields; RkVvol appends its option right after it.
    WriteOptionalItem(stream, AssociatedModel.GetPointer());
    return 1;
}

std::uint32_t RkSweep::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // Placement is read directly and not through a helper, so its failure is reported here.
    if (Placement.Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    if (ReadPoint(stream, PullingDirection) == 0 ||
        ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkCurveType, Spine) == 0 ||
        ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkCurveType, Profile) == 0) {
        return 0;
    }
    // Not a plain optional read: the item may first have to be converted into a B-rep model.
    return ReadAssociatedModel(stream, AssociatedModel);
}

// Swept volume.

RK_DEFINE_TYPED_SERIALIZE(RkVvol, kRkVvolType)

std::uint32_t RkVvol::SerializeData(RkSerialization& stream) {
    RkSweep::SerializeData(stream);
    // The option follows the complete sweep content, so the sweep's reader can be used unchanged
    // for the front part.
    stream.WriteInteger(Option);
    return 1;
}

std::uint32_t RkVvol::Deserialize(RkDeserialization& stream) {
    if (RkSweep::Deserialize(stream) == 0) {
        return 0;
    }
    return stream.ReadInteger(Option) != 0 ? 1 : ReportReadFailure(stream);
}

// Pipe.

void RkPipe::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    PrepareOptionalItem(context, Spine.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkPipe, kRkPipeType)

std::uint32_t RkPipe::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // The inner radius comes first, and Deserialize matches it; as with the revolution's
    // parameters, a swap would go unnoticed by the reads.
    stream.WriteDouble(InnerRadius);
    stream.WriteDouble(Radius);
    WriteOptionalItem(stream, Spine.GetPointer());
    return 1;
}

std::uint32_t RkPipe::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    if (ReadDouble(stream, InnerRadius) == 0 || ReadDouble(stream, Radius) == 0) {
        return 0;
    }
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkCurveType, Spine);
}

// Section definition.

void RkSgenDefinition::PrepareSerialize(RkSerializationWriteContext& context) {
    // A section definition is built directly on RkStep and not on RkCsgPrimitive, so its base
    // calls differ from those of the solids.
    RkStep::PrepareSerialize(context);
    PrepareItemList(context, Contours);
}

RK_DEFINE_TYPED_SERIALIZE(RkSgenDefinition, kRkSgenDefinitionType)

std::uint32_t RkSgenDefinition::SerializeData(RkSerialization& stream) {
    // Writes the step part that RkStep::Deserialize reads back, ahead of the contours.
    SerializeStepData(stream);
    WriteItemList(stream, Contours);
    return 1;
}

std::uint32_t RkSgenDefinition::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    return ReadMemberList(stream, CsgMemberFactory::kObject, kRkCurveType, Contours);
}

// General sweep.

void RkSgen::PrepareSerialize(RkSerializationWriteContext& context) {
    RkSweptAreaSolid::PrepareSerialize(context);
    // The definitions are steps and not representation items, hence the step list helpers here and
    // in SerializeData.
    PrepareStepList(context, Definitions);
}

RK_DEFINE_TYPED_SERIALIZE(RkSgen, kRkSgenType)

std::uint32_t RkSgen::SerializeData(RkSerialization& stream) {
    RkSweptAreaSolid::SerializeData(stream);
    // The flags stand between the inherited profiles and the definitions, where ReadFlagBytes
    // expects them.
    stream.WriteBool(SgenFlags[0]);
    stream.WriteBool(SgenFlags[1]);
    WriteStepList(stream, Definitions);
    return 1;
}

std::uint32_t RkSgen::Deserialize(RkDeserialization& stream) {
    if (RkSweptAreaSolid::Deserialize(stream) == 0 || ReadFlagBytes(stream, SgenFlags) == 0) {
        return 0;
    }
    // The definitions come from the kCsgElement factory, unlike the profile curves of the base;
    // the result of this last read is the result of the whole.
    return ReadMemberList(stream, CsgMemberFactory::kCsgElement, kRkSgenDefinitionType, Definitions);
}

// The native forms of the elements of the legacy shape operations.

#include "base/output/RkOutputFunctions.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkElements.h"
#include "serialization/legacy/CsgMemberStreaming.h"
#include "streaming/RkTypedRecord.h"

using palvex::detail::CsgMemberFactory;
using palvex::detail::PrepareItemList;
using palvex::detail::PrepareOptionalItem;
using palvex::detail::PrepareOptionalStep;
using palvex::detail::PrepareStepList;
using palvex::detail::ReadList;
using palvex::detail::ReadMemberList;
using palvex::detail::ReadOptionalMember;
using palvex::detail::WriteItemList;
using palvex::detail::WriteOptionalItem;
using palvex::detail::WriteOptionalStep;
using palvex::detail::WriteStepList;

namespace {

// Writes and reads the records of context elements, shape operation elements and draft surfaces.
// PrepareSerialize first walks the objects a record refers to, SerializeData then writes the base
// part followed by the class's own fields, and Deserialize takes them back in the same order. The
// type id is consumed by the factory before Deserialize runs. Members are null when their presence
// flag is clear, and a failed read marks the stream and returns 0, keeping the fields read so far.
std::uint32_t ReadDouble(RkDeserialization& stream, double& value) {
    return stream.ReadDouble(value) != 0 ? 1 : ReportReadFailure(stream);
}

// Marks the stream itself on failure, so callers can simply pass the 0 on.
std::uint32_t ReadUnsigned(RkDeserialization& stream, std::uint32_t& value) {
    return stream.ReadUnsignedInteger(value) != 0 ? 1 : ReportReadFailure(stream);
}

// One face entry of a draft surface: a B-rep model must be a surface model;
// an object of any other kind leaves the entry null and the list goes on.
std::uint32_t ReadDraftFace(RkDeserialization& stream, RkgCountedPtr<RkBrepModel>& out) {
    out = nullptr;
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    if (present == 0) {
        return 1;
    }
    // The kObject factory hands over the B-rep model made from a legacy surface, so such a face
    // can pass the kind test below.
    RkgCountedPtr<RkgCountedObjectWithType> object;
    if (palvex::detail::ReadCsgMemberObject(stream, CsgMemberFactory::kObject, object) == 0) {
        return 0;
    }
    // The object's record has been read to its end by now, so dropping it leaves the stream at the
    // next entry. ReadMember would fail here instead.
    if (!object || !object->IsOfType(kRkBrepModelType)) {
        return 1;
    }
    auto* const model = static_cast<RkBrepModel*>(object.GetPointer());
    // A solid model fails the whole list. Because out is set only after this test, the entry
    // appended for it is null.
    if (!model->IsSurface()) {
        return ReportReadFailure(stream);
    }
    out = model;
    return 1;
}

}  // namespace

// Context elements.

std::uint32_t RkCtxElement::SerializeData(RkSerialization& stream) { return SerializeStepData(stream); }

void RkCtxElementEdge::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    // Visits the curve under its own scale, as the write does.
    PrepareOptionalItem(context, Curve.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkCtxElementEdge, kRkCtxElementEdgeType)

std::uint32_t RkCtxElementEdge::SerializeData(RkSerialization& stream) {
    RkCtxElement::SerializeData(stream);
    WriteOptionalItem(stream, Curve.GetPointer());
    return 1;
}

std::uint32_t RkCtxElementEdge::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // A clear flag succeeds with a null Curve, while an object that is no curve fails the read.
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkCurveType, Curve);
}

void RkCtxElementFace::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    PrepareOptionalItem(context, Face.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkCtxElementFace, kRkCtxElementFaceType)

std::uint32_t RkCtxElementFace::SerializeData(RkSerialization& stream) {
    RkCtxElement::SerializeData(stream);
    // The flag precedes the face, and Deserialize depends on that order.
    stream.WriteBool(Flag);
    WriteOptionalItem(stream, Face.GetPointer());
    return 1;
}

std::uint32_t RkCtxElementFace::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0 || stream.ReadBool(Flag) == 0) {
        return ReportReadFailure(stream);
    }
    return ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkBrepModelType, Face);
}

RK_DEFINE_TYPED_SERIALIZE(RkCtxElementVariable, kRkCtxElementVariableType)

std::uint32_t RkCtxElementVariable::SerializeData(RkSerialization& stream) {
    RkCtxElement::SerializeData(stream);
    // No count is written. The reader fills exactly the entries its own Values holds, so changing
    // their number changes the record's format.
    for (const double value : Values) {
        stream.WriteDouble(value);
    }
    return 1;
}

std::uint32_t RkCtxElementVariable::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    for (double& value : Values) {
        if (ReadDouble(stream, value) == 0) {
            return 0;
        }
    }
    return 1;
}

// Elements with context lists.

void RkElement::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    PrepareStepList(context, ContextElements);
}

RK_DEFINE_TYPED_SERIALIZE(RkElement, kRkElementType)

std::uint32_t RkElement::SerializeData(RkSerialization& stream) {
    SerializeStepData(stream);
    // Null entries keep their place: a list of three with the middle one absent is written as 3,
    // then 1 and a record, 0, 1 and a record, and reads back with size 3.
    WriteStepList(stream, ContextElements);
    return 1;
}

std::uint32_t RkElement::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // Each entry goes through the element factory, which bounds the nesting depth, so elements
    // inside elements cannot exhaust the stack.
    return ReadMemberList(stream, CsgMemberFactory::kCsgElement, kRkCtxElementType, ContextElements);
}

RK_DEFINE_TYPED_SERIALIZE(RkFilletElement, kRkFilletElementType)

std::uint32_t RkFilletElement::SerializeData(RkSerialization& stream) {
    // The base part, context list included, must come first, because Deserialize starts with
    // RkElement::Deserialize.
    RkElement::SerializeData(stream);
    stream.WriteUnsignedInteger(FilletMode);
    stream.WriteDouble(Value);
    stream.WriteUnsignedInteger(Option);
    return 1;
}

std::uint32_t RkFilletElement::Deserialize(RkDeserialization& stream) {
    // The chain stops at the first failure, leaving the later fields unread. Each step has marked
    // the stream already, so a plain 0 is enough.
    return RkElement::Deserialize(stream) != 0 && ReadUnsigned(stream, FilletMode) != 0 &&
                   ReadDouble(stream, Value) != 0 && ReadUnsigned(stream, Option) != 0
               ? 1
               : 0;
}

RK_DEFINE_TYPED_SERIALIZE(RkChamferElement, kRkChamferElementType)

std::uint32_t RkChamferElement::SerializeData(RkSerialization& stream) {
    RkElement::SerializeData(stream);
    stream.WriteUnsignedInteger(ChamferType);
    // Option stands before the two values here, whereas the fillet record puts it after its value.
    stream.WriteUnsignedInteger(Option);
    stream.WriteDouble(Value1);
    stream.WriteDouble(Value2);
    return 1;
}

std::uint32_t RkChamferElement::Deserialize(RkDeserialization& stream) {
    return RkElement::Deserialize(stream) != 0 && ReadUnsigned(stream, ChamferType) != 0 &&
                   ReadUnsigned(stream, Option) != 0 && ReadDouble(stream, Value1) != 0 &&
                   ReadDouble(stream, Value2) != 0
               ? 1
               : 0;
}

RK_DEFINE_TYPED_SERIALIZE(RkThicknessElement, kRkThicknessElementType)

std::uint32_t RkThicknessElement::SerializeData(RkSerialization& stream) {
    RkElement::SerializeData(stream);
    stream.WriteDouble(Thickness);
    return 1;
}

std::uint32_t RkThicknessElement::Deserialize(RkDeserialization& stream) {
    return RkElement::Deserialize(stream) != 0 ? ReadDouble(stream, Thickness) : 0;
}

RK_DEFINE_TYPED_SERIALIZE(RkHollowElement, kRkHollowElementType)

std::uint32_t RkHollowElement::SerializeData(RkSerialization& stream) {
    RkElement::SerializeData(stream);
    stream.WriteDouble(Offset1);
    stream.WriteDouble(Offset2);
    return 1;
}

std::uint32_t RkHollowElement::Deserialize(RkDeserialization& stream) {
    // The && binds tighter than the conditional, so Offset2 is read only once the base part and
    // Offset1 have both succeeded.
    return RkElement::Deserialize(stream) != 0 && ReadDouble(stream, Offset1) != 0 ? ReadDouble(stream, Offset2) : 0;
}

// Draft surfaces and draft elements.

void RkDraftSurface::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    PrepareItemList(context, Faces);
    // Select is handled as a plain step, without the scale guard that the faces get.
    PrepareOptionalStep(context, Select.GetPointer());
}

RK_DEFINE_TYPED_SERIALIZE(RkDraftSurface, kRkDraftSurfaceType)

std::uint32_t RkDraftSurface::SerializeData(RkSerialization& stream) {
    SerializeStepData(stream);
    WriteItemList(stream, Faces);
    WriteOptionalStep(stream, Select.GetPointer());
    return 1;
}

std::uint32_t RkDraftSurface::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // ReadDraftFace replaces the usual member read so that foreign objects are tolerated. A
    // surface model, a curve and another surface model give three entries with a null in the
    // middle, which is written back as a clear flag.
    if (ReadList(stream, Faces, [&](RkgCountedPtr<RkBrepModel>& face) { return ReadDraftFace(stream, face); }) ==
        0) {
        return 0;
    }
    // Select is recreated by the CSG object factory, not by the element factory that makes the
    // draft surface itself.
    return ReadOptionalMember(stream, CsgMemberFactory::kCsgObject, kRkCsgSelectType, Select);
}

void RkDraftElement::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    PrepareItemList(context, NeutralElements);
    PrepareOptionalItem(context, PartingElement.GetPointer());
    PrepareStepList(context, DraftSurfaces);
}

RK_DEFINE_TYPED_SERIALIZE(RkDraftElement, kRkDraftElementType)

std::uint32_t RkDraftElement::SerializeData(RkSerialization& stream) {
    SerializeStepData(stream);
    // Both flags, the angle and the direction come before the lists, in the order Deserialize
    // expects.
    stream.WriteBool(TransformNeutral);
    stream.WriteBool(TransformParting);
    stream.WriteDouble(Angle);
    Direction.Serialize(stream);
    WriteItemList(stream, NeutralElements);
    WriteOptionalItem(stream, PartingElement.GetPointer());
    if (DraftSurfaces.size == 0) {
        // A notice of the source system's writer, kept as it printed it.
        (void)GetOutputFunctions().print(u"DRAFT_SURF ARRAY SIZE = %d\n", static_cast<int>(DraftSurfaces.size));
    }
    // An empty list still writes its count of 0, since the reader always expects a count here.
    WriteStepList(stream, DraftSurfaces);
    return 1;
}

std::uint32_t RkDraftElement::Deserialize(RkDeserialization& stream) {
    if (RkStep::Deserialize(stream) == 0 || stream.ReadBool(TransformNeutral) == 0 ||
        stream.ReadBool(TransformParting) == 0) {
        return ReportReadFailure(stream);
    }
    // Direction is read by its own Deserialize, so the failure is reported here for both; after a
    // failed angle this merely marks the stream again.
    if (ReadDouble(stream, Angle) == 0 || Direction.Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // Neutral and parting elements may be any kind of representation item, while the draft
    // surfaces must come from the element factory. A failure in one of the three leaves the ones
    // after it unread.
    return ReadMemberList(stream, CsgMemberFactory::kObject, kRkRepresentationItemType, NeutralElements) != 0 &&
                   ReadOptionalMember(stream, CsgMemberFactory::kObject, kRkRepresentationItemType,
                                      PartingElement) != 0 &&
                   ReadMemberList(stream, CsgMemberFactory::kCsgElement, kRkDraftSurfaceType, DraftSurfaces) != 0
               ? 1
               : 0;
}

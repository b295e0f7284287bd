// The native form of the B-rep, imported, unsupported and feature-typed
// primitives. The imported solid refers to its occurrence by position in the
// occurrences of the file structure being written; streams below 6131 carry
// a product relationship instead.

#include <cstdint>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTypedRecord.h"
#include "serialization/legacy/RkCsgStreaming.h"

namespace {

// From this version an imported solid names its occurrence by position.
constexpr std::uint32_t kOccurrencePositionVersion = 6131;

// The product relationship an imported solid keeps under key 10151, or null.
RkgCountedPtr<RkProductRelationship> KeptRelationship(const RkImportedSolid& solid) {
    // The cast is checked at run time because the linked item may be of another type. Such an item
    // gives null, just as no item does, and callers then act as if no relationship were kept.
    const RkgCountedPtr<RkgCountedObject> kept = OldMarkupLinkedItems(solid);
    return RkgCountedPtr<RkProductRelationship>(dynamic_cast<RkProductRelationship*>(kept.GetPointer()));
}

}  // namespace

// B-rep primitive.

RK_DEFINE_TYPED_SERIALIZE(RkBrepPrimitive, kRkBrepPrimitiveType)

std::uint32_t RkBrepPrimitive::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    palvex::detail::WritePresentRecord(stream, BrepModel.Get());
    return 1;
}

std::uint32_t RkBrepPrimitive::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t present = 0;
    if (stream.ReadBoolean(present) == 0) {
        return ReportReadFailure(stream);
    }
    // The old model is dropped once the flag is known, so an absent model or a failed record
    // leaves null, not a stale model.
    BrepModel = nullptr;
    if (present == 0) {
        return 1;
    }
    RkgCountedPtr<RkgCountedObjectWithType> object;
    // The record names its own type, so the factory may create something other than a B-rep model.
    // The check that follows must come before the static_cast, and it also turns a null object
    // away.
    if (CreateObjectFromTypeId(stream, object) == 0) {
        return ReportReadFailure(stream);
    }
    if (!object || !object->IsOfType(kRkBrepModelType)) {
        return ReportReadFailure(stream);
    }
    auto* const model = static_cast<RkBrepModel*>(object.GetPointer());
    // Read for this primitive alone: adopted; held elsewhere too: copied.
    if (model->GetReferenceCount() == 1) {
        // Detaching keeps the local pointer from releasing the only reference on return, which
        // would destroy the model just handed to BrepModel.
        object.Detach();
    }
    BrepModel = model;
    return 1;
}

void RkBrepPrimitive::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    if (BrepModel) {
        BrepModel->PrepareSerialize(context);
    }
}

// Imported solid.

void RkImportedSolid::Serialize(RkSerialization& stream) {
    // Without a model file not even the type id is written. The output is marked corrupted only if
    // its status is still 0, so an earlier error is kept.
    if (stream.GetModelFile() == nullptr) {
        // Its occurrence can only be named inside a file structure.
        if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
            output->SetStatus(kRkgOutputCorrupted);
        }
        return;
    }
    stream.WriteTypeId(kRkImportedSolidType);
    SerializeData(stream);
}

std::uint32_t RkImportedSolid::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // -1 stands for no position. It stays when the context flag is set, when there is no write
    // context or occurrence, and when no record matches; the stream then gets a 0 flag and no
    // integer.
    std::int32_t position = -1;
    RkSerializationWriteContext* const context = stream.GetWriteContext();
    if (!stream.GetContextFlag() && context != nullptr && importedOccurrence) {
        const RkgArray<RkProductOccurenceRecord>& records = context->OccurrenceRecords();
        for (std::uint32_t i = 0; i < records.size; ++i) {
            // Records are matched by object identity, not by content, and the first match wins. An
            // occurrence held by the third record is written as flag 1 and position 2.
            if (records.data[i].Occurrence.GetPointer() == importedOccurrence.GetPointer()) {
                position = static_cast<std::int32_t>(i);
                break;
            }
        }
    }
    stream.WriteBoolean(position >= 0 ? 1 : 0);
    if (position >= 0) {
        stream.WriteInteger(position);
    }
    // The position part above is written at every version. Older streams get the relationship in
    // addition to it, not in its place.
    if (stream.GetVersion() < kOccurrencePositionVersion) {
        // The older layout its reader takes: the kept relationship follows,
        // so that a solid read from such a stream writes it again.
        const RkgCountedPtr<RkProductRelationship> relationship = KeptRelationship(*this);
        stream.WriteBoolean(relationship ? 1 : 0);
        if (relationship) {
            relationship->Serialize(stream);
        }
    }
    return 1;
}

void RkImportedSolid::PrepareSerialize(RkSerializationWriteContext& context) {
    RkCsgPrimitive::PrepareSerialize(context);
    // The version test mirrors the one in SerializeData, so the relationship is prepared exactly
    // when it will be written.
    if (context.GetVersion() < kOccurrencePositionVersion) {
        if (const RkgCountedPtr<RkProductRelationship> relationship = KeptRelationship(*this)) {
            relationship->PrepareSerialize(context);
        }
    }
}

std::uint32_t RkImportedSolid::Deserialize(RkDeserialization& stream) {
    if (stream.GetModelFile() == nullptr) {
        return ReportReadFailure(stream);
    }
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    std::uint32_t found = 0;
    std::int32_t position = 0;
    // The integer is read only after a nonzero flag, because the writer leaves it out otherwise.
    if (stream.ReadBoolean(found) == 0 || (found != 0 && stream.ReadInteger(position) == 0)) {
        return ReportReadFailure(stream);
    }
    if (stream.GetVersion() >= kOccurrencePositionVersion) {
        const RkDeserializationContext* const context = stream.GetReadContext();
        // Negative positions are refused before the cast to unsigned. With three records, 0 to 2
        // are taken; any other position leaves importedOccurrence unchanged and the read still
        // succeeds.
        if (found != 0 && context != nullptr && position >= 0 &&
            static_cast<std::uint32_t>(position) < context->OccurrenceRecords.size) {
            importedOccurrence = context->OccurrenceRecords.data[position].Occurrence.GetPointer();
        }
        return 1;
    }
    // The old layout: the position is dropped; a relationship may follow.
    std::uint32_t related = 0;
    if (stream.ReadBoolean(related) == 0) {
        return ReportReadFailure(stream);
    }
    if (related == 0) {
        return 1;
    }
    std::uint32_t type = 0;
    // The type id is consumed here because the relationship's Deserialize is called directly, with
    // no factory to take it. Any other type is a failure.
    if (stream.ReadTypeId(type) == 0 || type != kRkProductRelationshipType) {
        return ReportReadFailure(stream);
    }
    // The counted pointer frees the new relationship if its read fails.
    const RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship());
    if (relationship->Deserialize(stream) == 0) {
        return ReportReadFailure(stream);
    }
    // The relationship is kept on the solid, where KeptRelationship finds it when the solid is
    // written to an older version again.
    SetOldMarkupLinkedItems(*this, relationship.GetPointer());
    if (RkStep* const definition = relationship->GetRelatedDefinition();
        definition != nullptr && definition->IsOfType(kRkProductDefinitionType)) {
        // The type test above makes this cast valid. The solid is registered as a father of the
        // definition; a missing or differently typed definition is passed over without failing the
        // read.
        static_cast<RkProductDefinition*>(definition)->AddFather(RkgCountedPtr<RkStep>(this));
    }
    return 1;
}

// Unsupported primitive.

RK_DEFINE_TYPED_SERIALIZE(RkNotSupportedPrimitive, kRkNotSupportedPrimitiveType)

std::uint32_t RkNotSupportedPrimitive::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    stream.WriteString(Text);
    return 1;
}

std::uint32_t RkNotSupportedPrimitive::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    if (stream.ReadString(Text) == 0) {
        return ReportReadFailure(stream);
    }
    return 1;
}

// Feature-typed primitive.

RK_DEFINE_TYPED_SERIALIZE(RkPrimitiveWithFeatureType, kRkPrimitiveWithFeatureTypeType)

std::uint32_t RkPrimitiveWithFeatureType::SerializeData(RkSerialization& stream) {
    RkCsgPrimitive::SerializeData(stream);
    // The unsigned value travels as a signed integer and is cast back on reading with the same
    // bits, so 4294967295 is stored as -1 and returns unchanged.
    stream.WriteInteger(static_cast<std::int32_t>(FeatureType));
    return 1;
}

std::uint32_t RkPrimitiveWithFeatureType::Deserialize(RkDeserialization& stream) {
    if (RkCsgPrimitive::Deserialize(stream) == 0) {
        return 0;
    }
    std::int32_t type = 0;
    if (stream.ReadInteger(type) == 0) {
        return ReportReadFailure(stream);
    }
    FeatureType = static_cast<std::uint32_t>(type);
    return 1;
}

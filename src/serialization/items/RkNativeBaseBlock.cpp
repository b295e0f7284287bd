// The block that opens the native record of every RkStep: the optional
// specific base data, then the persistent additional data. From 6300 a
// referencable entity carries its PRC base content there instead.

#include <memory>

#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/items/RkNativeBaseBlock.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"

namespace {

constexpr std::uint32_t kPrcFormVersion = RkSerializationFileInfo::kCurrentFormVersion;
// From this version the block carries the additional data.
constexpr std::uint32_t kAdditionalDataVersion = 2302;
// Smallest coded size of one entry: a type id of 0 (or a back-reference).
constexpr std::uint32_t kEntryBits = 1;

std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

std::uint32_t PersistentCount(const RkgAdditionalDataList& list) {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < list.size; ++i) {
        const RkgAdditionalData* entry = list.data[i].GetPointer();
        if (entry == nullptr) {
            RaiseStrongAssert();
        }
        count += entry->GetFlag2() != 0 ? 1 : 0;
    }
    return count;
}

void WriteAdditionalData(const RkgAdditionalDataList* list, RkSerialization& stream) {
    if (list == nullptr) {
        stream.WriteUnsignedInteger(0);
        return;
    }
    stream.WriteUnsignedInteger(PersistentCount(*list));
    const bool shared = stream.GetVersion() < kPrcFormVersion;
    for (std::uint32_t i = 0; i < list->size; ++i) {
        RkgAdditionalData* entry = list->data[i].GetPointer();
        if (entry->GetFlag2() == 0) {
            continue;
        }
        if (shared) {
            // A back-reference of 0 announces an entry written in full; this
            // writer never shares one.
            stream.WriteUnsignedInteger(0);
        }
        entry->Serialize(stream);
        if (shared) {
            stream.AddSharedAdditionalData(entry);
        }
    }
}

// One entry of an old stream: a back-reference, 0 for an entry in full
// (entered in the stream's table) or k for a clone of table entry k - 1.
std::uint32_t ReadSharedEntry(RkDeserialization& stream, RkgCountedPtr<RkgAdditionalData>& out) {
    std::uint32_t reference = 0;
    if (stream.ReadUnsignedInteger(reference) == 0) {
        return Damaged(stream);
    }
    if (reference == 0) {
        if (stream.ReadAdditionalData(out) == 0) {
            return 0;
        }
        // A null entry keeps its place, so later back-references count as
        // the producer counted.
        const bool kept = palvex::detail::GuardAllocation(stream, [&] {
            stream.AddSharedAdditionalData(out.GetPointer());
            return true;
        });
        return kept ? 1 : 0;
    }
    const RkgAdditionalData* source = stream.GetSharedAdditionalData(reference - 1);
    if (source == nullptr) {
        return Damaged(stream);
    }
    out = source->Clone();
    if (out.GetPointer() == nullptr) {
        palvex::detail::AllocationFailed(stream);
        return 0;
    }
    return 1;
}

std::uint32_t ReadAdditionalDataEntries(RkDeserialization& stream, RkStep& entity) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    if (count == 0) {
        return 1;
    }
    const bool shared = stream.GetVersion() < kPrcFormVersion;
    auto list = std::make_unique<RkgAdditionalDataList>();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgAdditionalData> entry;
        const std::uint32_t read = shared ? ReadSharedEntry(stream, entry) : stream.ReadAdditionalData(entry);
        if (read == 0) {
            palvex::detail::ListElementFailed(stream);
            return Damaged(stream);
        }
        // The list never holds a null entry: an entry of type 0 is skipped.
        if (entry.GetPointer() != nullptr &&
            !palvex::detail::GuardAllocation(stream, [&] {
                list->Append(entry);
                return true;
            })) {
            return 0;
        }
    }
    entity.SetAdditionalDataList(list.release());
    return 1;
}

}  // namespace

void palvex::detail::PrepareStepDataAs(RkStep& entity, RkSerializationWriteContext& context,
                                       std::uint32_t recordPrcType) {
    if (context.GetVersion() >= kPrcFormVersion && IsReferencablePrcType(recordPrcType)) {
        entity.RkStep::PrepareWritePRC(context);
        return;
    }
    if (const RkSpecificBaseData* record = entity.GetSpecificBaseData(); record != nullptr) {
        record->PrepareSerialize(context);
    }
}

std::uint32_t palvex::detail::SerializeStepDataAs(RkStep& entity, RkSerialization& stream,
                                                  std::uint32_t recordPrcType) {
    const std::uint32_t version = stream.GetVersion();
    if (version >= kPrcFormVersion && IsReferencablePrcType(recordPrcType)) {
        entity.WriteBaseContent(stream);
        return 1;
    }
    const RkSpecificBaseData* record = entity.GetSpecificBaseData();
    stream.WriteBoolean(record != nullptr ? 1 : 0);
    if (record != nullptr) {
        record->Serialize(stream);
    }
    if (version >= kAdditionalDataVersion) {
        WriteAdditionalData(entity.AdditionalDataList(), stream);
    }
    // Old streams number the written entities for the references that
    // linked items and relationships make later.
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context != nullptr && context->GetVersion() < kPrcFormVersion && context->EntityTable().HasReferences()) {
        context->AssignWriteIndex(&entity, nullptr);
    }
    return 1;
}

std::uint32_t palvex::detail::DeserializeStepDataAs(RkStep& entity, RkDeserialization& stream,
                                                    std::uint32_t recordPrcType) {
    const std::uint32_t version = stream.GetVersion();
    // The base content alone: a class's own PRC reader reads more.
    if (version >= kPrcFormVersion && IsReferencablePrcType(recordPrcType)) {
        return entity.RkStep::ReadPRC(stream);
    }
    std::uint32_t hasRecord = 0;
    if (stream.ReadBoolean(hasRecord) == 0) {
        return Damaged(stream);
    }
    if (hasRecord != 0) {
        auto record = std::make_unique<RkSpecificBaseData>();
        if (record->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
        entity.SetSpecificBaseData(record.release());
    }
    if (version >= kAdditionalDataVersion && ReadAdditionalDataEntries(stream, entity) == 0) {
        return 0;
    }
    RkDeserializationContext* context = stream.GetReadContext();
    if (context != nullptr && context->GetVersion() < kPrcFormVersion && context->EntityTable().KeepEntities != 0) {
        context->RecordReferencableEntity(&entity);
    }
    return 1;
}

void RkStep::PrepareSerialize(RkSerializationWriteContext& context) {
    palvex::detail::PrepareStepDataAs(*this, context, GetPRCType());
}

std::uint32_t RkStep::SerializeStepData(RkSerialization& stream) {
    return palvex::detail::SerializeStepDataAs(*this, stream, GetPRCType());
}

std::uint32_t RkStep::Deserialize(RkDeserialization& stream) {
    return palvex::detail::DeserializeStepDataAs(*this, stream, GetPRCType());
}

std::uint32_t RkPRCBase::DeserializeStepData(RkDeserialization& stream) {
    if (stream.GetVersion() >= kPrcFormVersion) {
        return Damaged(stream);
    }
    RkStep step;
    if (step.Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    CopyFromStep(step);
    return 1;
}

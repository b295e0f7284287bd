// The PRC form of a product occurrence (310): base content, structure
// positions, flags and unit, location, references, markups, views, filters,
// scene display parameters, then the user data whose extension block carries
// the own-format product information and the standard.

#include "serialization/product/RkPrcProductOccurrence.h"

#include "model/options/RkProductInformationGeneric.h"
#include "model/RkProductOccurence.h"
#include "model/structure/RkProductStatus.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/PrcEntityLists.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/product/RkEntityKeyRecords.h"
#include "serialization/product/RkNativeOccurrences.h"
#include "serialization/product/RkOccurrenceReferences.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkProductInformationRecords.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/graphics/RkLightStreaming.h"
#include "serialization/graphics/RkStandardStreaming.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kOccurrenceCode = 310;
constexpr std::uint32_t kCartesianCode = 202;
constexpr std::uint32_t kGeneralCode = 207;
constexpr std::uint32_t kEntityReferenceCode = 203;
constexpr std::uint32_t kViewCode = 501;
constexpr std::uint32_t kFilterCode = 320;
constexpr std::uint32_t kSceneCode = 741;
// From this version the behaviour travels as a Character before the unit,
// and the flags and load status replace the single internal bool.
constexpr std::uint32_t kFlagsVersion = 7043;
// Below this version an occurrence carries lights and cameras instead of
// scene display parameters.
constexpr std::uint32_t kSceneVersion = 7031;
// The product-information flags among the product flags.
constexpr std::uint32_t kInformationFlags = 31;
// The behaviour flag lives in the same status word as the product-information flags but has a
// stream field of its own, so the code below reads, writes and restores it apart from them.
constexpr std::uint32_t kBehaviourFlag = RkProductOccurence::kBehaviourFlag;

// Changes only the bits of flag and keeps the rest: with flags 5 and flag 4, clearing gives 1 and
// setting leaves 5.
void SetFlag(std::uint32_t& flags, std::uint32_t flag, bool set) noexcept {
    flags = set ? (flags | flag) : (flags & ~flag);
}

// Boolean has, then for 202 or 207 the transformation, which becomes the
// location; another code is read past and sets none.
std::uint32_t ReadLocation(RkDeserialization& stream, RkgOwnedPtr<RkTransformation3d>& location) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return FailPrcRead(stream);
    }
    // With no transformation in the stream, this is a success and location keeps whatever it held
    // before the call.
    if (has == 0) {
        return 1;
    }
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return FailPrcRead(stream);
    }
    RkTransformation3d* made = nullptr;
    if (code == kCartesianCode) {
        made = new RkCartesianTransformation3d();
    } else if (code == kGeneralCode) {
        made = new RkGeneralTransformation3d();
    } else {
        // Skipping moves the stream past the unknown entity, so the fields after it are still read
        // from the right place. Only a failed skip fails the read.
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : FailPrcRead(stream);
    }
    // The owner takes the object before it is read, so a failed read needs no delete here. It also
    // means that location may hold a partly read transformation after a failure.
    location = made;
    return made->ReadPRC(stream) != 0 ? 1 : FailPrcRead(stream);
}

// From 7031 a count of 741 entries, each appended as a copy; below, lights
// and cameras, which are read and dropped.
std::uint32_t ReadScenes(RkDeserialization& stream, RkProductOccurence& occurrence) {
    std::uint32_t count = 0;
    if (stream.GetVersion() < kSceneVersion) {
        if (!palvex::detail::ReadCount(stream, 1, count)) {
            return FailPrcRead(stream);
        }
        // The lights have to be read in full although nothing keeps them: the camera list starts
        // where the last light ends.
        for (std::uint32_t i = 0; i < count; ++i) {
            RkgCountedPtr<RkLight> light;
            if (ReadPRCLight(stream, light) == 0) {
                return FailPrcRead(stream);
            }
        }
        RkgArray<RkgCountedPtr<RkCamera>> cameras;
        return palvex::detail::ReadPrcEntityList(stream, kSceneCode, cameras) ? 1 : FailPrcRead(stream);
    }
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return FailPrcRead(stream);
        }
        // An entry with another code is skipped but still uses up one of the count, so the
        // occurrence can end with fewer scenes than the stream announced.
        if (code != kSceneCode) {
            if (palvex::detail::SkipPrcEntity(stream, code) == 0) {
                return FailPrcRead(stream);
            }
            continue;
        }
        // A fresh object for each entry keeps values of one scene out of the next. It is added
        // only after a full read, so a failure drops the entry at hand while the earlier ones stay
        // on the occurrence.
        RkSceneDisplayParameters read;
        if (read.ReadPRC(stream) == 0) {
            return FailPrcRead(stream);
        }
        occurrence.AddSceneDisplayParameters(read);
    }
    return 1;
}

}  // namespace

// Marks the output as corrupted unless a status is already set, so the first failure is the one
// that remains. The trace line is issued even when the stream has no output.
void palvex::detail::FailUnboundTreeWrite(RkSerialization& stream, const char* file, std::uint32_t line) {
    RkgOutputBuffer* const output = stream.GetOutput();
    if (output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, file, line, "tree entity written outside a model file");
}

// Flags and unit information.

void WriteUnitInformation(RkSerialization& stream, const RkProductInformation* information) {
    // Without product information the values of a default object are written. The two fields can't
    // be left out, because ReadUnitInformation reads a bool and a double unconditionally.
    const RkProductInformationGeneric fallback;
    const RkProductInformation& used = information != nullptr ? *information : fallback;
    stream.WriteBool(used.HasValue(RkProductValueCode::kUnit) ? 1 : 0);
    stream.WriteDouble(used.Unit());
}

// Writes the unit first, then the flags in the form the stream version calls for. ReadProductFlags
// branches on the same version, so the two must change together.
void WriteProductFlags(RkSerialization& stream, const RkProductStatus& flags, const RkProductInformation* information) {
    WriteUnitInformation(stream, information);
    if (stream.GetVersion() < kFlagsVersion) {
        stream.WriteBool((flags.flags & RkProductStatus::kInternalFlag) != 0 ? 1 : 0);
        return;
    }
    // The mask keeps the low five bits, so the cast to one byte loses nothing: flags of 37 are
    // written as 37 & 31 = 5. The behaviour flag is written separately by WritePRC.
    stream.WriteCharacter(static_cast<std::uint8_t>(flags.flags & kInformationFlags));
    stream.WriteInteger(flags.GetPRCLoadStatus());
}

// Both fields are read before either is stored, so a failed read leaves information as it was.
std::uint32_t ReadUnitInformation(RkDeserialization& stream, RkProductInformationGeneric& information) {
    std::uint8_t known = 0;
    double unit = 0.0;
    if (stream.ReadBool(known) == 0 || stream.ReadDouble(unit) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    information.SetValueFlag(RkProductValueCode::kUnit, known != 0);
    information.SetUnitValue(unit);
    return 1;
}

// Builds a new information object from the unit fields and hands it over only at the end. On
// failure neither flags nor information has changed, since each is set after the reads it depends
// on.
std::uint32_t ReadProductFlags(RkDeserialization& stream, RkProductStatus& flags,
                               RkgOwnedPtr<RkProductInformation>& information) {
    // The typed pointer is kept for ReadUnitInformation, which needs the generic class, while the
    // owning pointer frees the object on the early returns.
    auto* const generic = new RkProductInformationGeneric();
    RkgOwnedPtr<RkProductInformation> read(generic);
    if (ReadUnitInformation(stream, *generic) == 0) {
        return 0;
    }
    if (stream.GetVersion() < kFlagsVersion) {
        std::uint8_t internal = 0;
        if (stream.ReadBool(internal) == 0) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
        SetFlag(flags.flags, RkProductStatus::kInternalFlag, internal != 0);
    } else {
        std::uint8_t character = 0;
        std::int32_t code = 0;
        if (stream.ReadCharacter(character) == 0 || stream.ReadInteger(code) == 0) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
        // ReadPRC has already set the behaviour flag from its own character by this point. It is
        // saved and put back around SetFromPRC, so that the value from the stream survives
        // whatever that call does to the flags word.
        const bool behaviour = (flags.flags & kBehaviourFlag) != 0;
        flags.SetFromPRC(character, static_cast<std::uint32_t>(code));
        SetFlag(flags.flags, kBehaviourFlag, behaviour);
    }
    // Detach gives up ownership; otherwise the local owner would delete the object that
    // information now holds.
    information = read.Detach();
    return 1;
}

// The occurrence.

void RkProductOccurence::WritePRC(RkSerialization& stream) {
    // The fields follow one another without names or offsets, so their order is the format.
    // ReadPRC takes them in the same order with the same version limits, and a change here needs
    // its counterpart there.
    if (stream.GetModelFile() == nullptr) {
        palvex::detail::FailUnboundTreeWrite(stream);
        return;
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(kOccurrenceCode, "PRC_TYPE_ASM_ProductOccurence");
    {
        // The inner block ends this scope object right after the base content, before the
        // references are written.
        const palvex::detail::EntityKeyListScope keys(*this, stream);
        WriteBaseContent(stream);
    }
    // The references come from the context's current record and not from this object, so the
    // caller has to set that record before the call. ReadPRC expects them at this place in the
    // stream.
    if (RkSerializationWriteContext* context = stream.GetWriteContext();
        context != nullptr && context->CurrentProductRecord != nullptr) {
        WriteOccurrenceReferences(*context->CurrentProductRecord, stream);
    }
    // Older versions have no room for this character here; for them the flag goes into the user
    // data block further down.
    if (version >= kFlagsVersion) {
        stream.WriteCharacter((status.flags & kBehaviourFlag) != 0 ? 1 : 0);
    }
    WriteProductFlags(stream, status, productInformation.Get());
    // After a true Boolean, ReadLocation expects a type code, 202 or 207, so the location's own
    // output has to start with it.
    stream.WriteBoolean(location ? 1 : 0);
    if (location) {
        location->WritePRC(stream);
    }
    palvex::detail::WritePrcEntityList(stream, entityReferences);
    RkProductOccurenceMarkupSerializationHelper markups(this);
    markups.WritePRC(stream);
    palvex::detail::WritePrcEntityList(stream, views);
    stream.WriteBoolean(entityFilter ? 1 : 0);
    if (entityFilter) {
        entityFilter->WritePRC(stream);
    }
    palvex::detail::WritePrcEntityList(stream, displayFilters);
    if (version < kSceneVersion) {
        // No light nor camera list of the old form holds a scene.
        stream.WriteUnsignedInteger(0);
        // The first zero is the light count and this one the camera count, both of which
        // ReadScenes reads below 7031. Scenes the occurrence holds are not written for such a
        // version.
        stream.WriteUnsignedInteger(0);
    } else {
        stream.WriteUnsignedInteger(sceneDisplayParameters.size);
        for (std::uint32_t i = 0; i < sceneDisplayParameters.size; ++i) {
            sceneDisplayParameters.data[i].WritePRC(stream);
        }
    }
    palvex::detail::WritePrcUserData(stream, *this, [this, version](RkSerialization& block) {
        // The full product information goes here, since the fields above carry just the unit and
        // the flags. On reading, this copy replaces the one made from those fields.
        block.WriteBoolean(productInformation ? 1 : 0);
        if (productInformation) {
            productInformation->Serialize(block, palvex::detail::StatusRecordOf(status));
        }
        // The reader takes this Boolean as structureOnly. Writing 1 would make it stop here and
        // leave the behaviour flag and the standard unread.
        block.WriteBoolean(0);
        if (version < kFlagsVersion) {
            block.WriteCharacter((status.flags & kBehaviourFlag) != 0 ? 1 : 0);
        }
        block.WriteBoolean(standard ? 1 : 0);
        if (standard) {
            standard->Serialize(block);
        }
    });
}

// Walks the members that WritePRC later writes and lets each prepare itself in the context. A new
// member written there that refers to other entities needs its step here too.
std::uint32_t RkProductOccurence::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    context.RegisterEntity(this);
    if (RkProductInformation* information = GetEffectiveProductInformation().Get(); information != nullptr) {
        information->PrepareSerialize();
    }
    if (location) {
        location->PrepareWritePRC(context);
    }
    for (std::uint32_t i = 0; i < entityReferences.size; ++i) {
        // The lists may hold null entries, which are passed over; the scene parameters further
        // down are stored by value and need no such test.
        if (RkStepEntityReference* reference = entityReferences.data[i].GetPointer()) {
            reference->PrepareWritePRC(context);
        }
    }
    RkProductOccurenceMarkupSerializationHelper markups(this);
    markups.PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < views.size; ++i) {
        if (RkView* view = views.data[i].GetPointer()) {
            view->PrepareWritePRC(context);
        }
    }
    if (entityFilter) {
        entityFilter->PrepareWritePRC(context);
    }
    for (std::uint32_t i = 0; i < displayFilters.size; ++i) {
        if (RkFilter* filter = displayFilters.data[i].GetPointer()) {
            filter->PrepareWritePRC(context);
        }
    }
    for (std::uint32_t i = 0; i < sceneDisplayParameters.size; ++i) {
        sceneDisplayParameters.data[i].PrepareWritePRC(context);
    }
    // The standard travels in the extension block, through the linked context.
    if (standard) {
        // Without a linked context the standard is prepared in the main one.
        RkSerializationWriteContext* const linked = context.GetLinkedContext();
        standard->PrepareSerialize(linked != nullptr ? *linked : context);
    }
    return 1;
}

// Both forms need the same preparation. The result can be dropped because PrepareWritePRC returns
// 1 on every path.
void RkProductOccurence::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

std::uint32_t RkProductOccurence::ReadPRC(RkDeserialization& stream) {
    if (stream.GetModelFile() == nullptr) {
        return FailPrcRead(stream);
    }
    if (RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // The current record must be in place before the read, because the references that follow the
    // base content are stored in it and not in the occurrence.
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context == nullptr || context->CurrentRecord == nullptr) {
        return FailPrcRead(stream);
    }
    context->FinishEntityRead(this);
    if (ReadOccurrenceReferences(*context->CurrentRecord, stream) == 0) {
        return FailPrcRead(stream);
    }
    const std::uint32_t version = stream.GetVersion();
    if (version >= kFlagsVersion) {
        std::uint8_t behaviour = 0;
        if (stream.ReadCharacter(behaviour) == 0) {
            return FailPrcRead(stream);
        }
        // Only the lowest bit counts: a character of 3 sets the flag and one of 2 clears it.
        SetFlag(status.flags, kBehaviourFlag, (behaviour & 1) != 0);
    }
    // The operands run from left to right and stop at the first failure, so their order is the
    // order of the stream. Swapping two of them would read one field as another.
    if (ReadProductFlags(stream, status, productInformation) == 0 || ReadLocation(stream, location) == 0 ||
        !palvex::detail::ReadPrcEntityList(stream, kEntityReferenceCode, entityReferences)) {
        return FailPrcRead(stream);
    }
    RkProductOccurenceMarkupSerializationHelper markups(this);
    if (markups.ReadPRC(stream) == 0 || !palvex::detail::ReadPrcEntityList(stream, kViewCode, views) ||
        palvex::detail::ReadOptionalEntity(stream, kFilterCode, entityFilter) == 0 ||
        !palvex::detail::ReadPrcEntityList(stream, kFilterCode, displayFilters) ||
        ReadScenes(stream, *this) == 0) {
        return FailPrcRead(stream);
    }
    return palvex::detail::ReadPrcEntityEnd(
        stream, *this, kOccurrenceCode, [this, version](RkDeserialization& block, std::uint32_t) -> std::uint32_t {
            std::uint32_t has = 0;
            if (block.ReadBoolean(has) == 0) {
                return 0;
            }
            // Drops the object ReadProductFlags made. An occurrence written without information
            // still carries default unit fields, which produce an object on reading; has is then 0
            // and the pointer is null again, as it was when written.
            productInformation = nullptr;
            if (has != 0) {
                // The status that comes with the information goes into this local record and is
                // discarded, so the flags already read from the entity's own fields stay in force.
                ProductStatusRecord scratch;
                scratch.Word2 = RkProductStatus::kUnknown;
                scratch.Word3 = 3;
                if (ReadProductInformation(block, productInformation, scratch) == 0) {
                    return 0;
                }
            }
            std::uint32_t structureOnly = 0;
            if (block.ReadBoolean(structureOnly) == 0) {
                return 0;
            }
            // A structure-only block ends here with success; the standard and the behaviour flag
            // keep the values they had.
            if (structureOnly != 0) {
                return 1;
            }
            if (version < kFlagsVersion) {
                std::uint8_t behaviour = 0;
                if (block.ReadCharacter(behaviour) == 0) {
                    return 0;
                }
                SetFlag(status.flags, kBehaviourFlag, (behaviour & 1) != 0);
            }
            std::uint32_t hasStandard = 0;
            if (block.ReadBoolean(hasStandard) == 0) {
                return 0;
            }
            if (hasStandard != 0) {
                // Read into a local pointer first, so a failure leaves the present standard
                // untouched.
                RkgCountedPtr<RkNorme> read;
                if (CreateStandardFromTypeId(block, read) == 0) {
                    return 0;
                }
                standard = read;
            }
            return 1;
        });
}

// The PRC markup entity (502) of every markup class: its content, its
// preparation, its reader and the semantic block the library writes in its
// user data.

#include <functional>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTypes.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/markup/PrcMarkupUserData.h"
#include "serialization/markup/PrcSemanticMarkups.h"
#include "serialization/views/AnnotationStreamingSupport.h"

namespace {

using palvex::detail::FailPrcRead;

// WritePRC starts the entity with this code, ReadPrcMarkup recognizes it by the same code, and the
// schema lookup at the end of the content uses it too.
constexpr std::uint32_t kPrcMarkupCode = 502;
// Smallest coded size of one reference in a count: its code alone.
constexpr std::uint32_t kReferenceBits = 1;

// Entities are located first and written second, because the count stands before the references
// and must cover only those that were located. With five entries of which two cannot be located,
// the count is 3 and three references follow.
template <class T>
void WriteReferences(RkSerialization& stream, const RkgArray<RkgCountedPtr<T>>& entities) {
    RkgArray<RkReferenceUniqueIdentifier> located;
    palvex::detail::LocateEntities(stream, entities, located);
    stream.WriteUnsignedInteger(located.size);
    for (std::uint32_t i = 0; i < located.size; ++i) {
        located.data[i].Write(stream);
    }
}

// A counted list of references that must each resolve to an entity of
// `kind`; each is handed to `use`. 0 with status 1 otherwise.
std::uint32_t ReadReferencesOfKind(RkDeserialization& stream, std::uint32_t kind,
                                   const std::function<void(RkPRCAllBase&)>& use) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kReferenceBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkPRCAllBase* target = nullptr;
        if (ReadPrcReference(stream, nullptr, target) == 0) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
        // A topology reference the read made is held by no one yet: one of
        // the wrong kind must not outlive the refusal.
        const RkgCountedPtr<RkPRCAllBase> fresh(
            target != nullptr && target->IsOfType(kRkReferenceOnTopoItemType) ? target : nullptr);
        if (target == nullptr || !target->IsOfType(kind)) {
            stream.Fail(kRkgInputDamaged);
            return 0;
        }
        // `fresh` lets go at the end of this pass, so `use` has to take its own hold on an entity
        // that is meant to stay.
        use(*target);
    }
    // A count of 0 is valid and never calls `use`. After a refusal, entities from earlier passes
    // have already been handed over, and the caller is left to discard them with the markup.
    return 1;
}

// Where the shared parts of a block are registered and looked up.
RkSerializationWriteContext& BlockContext(RkSerializationWriteContext& context) {
    // A linked context takes precedence over the one passed in; without one, the parts go to the
    // given context.
    RkSerializationWriteContext* const linked = context.GetLinkedContext();
    return linked != nullptr ? *linked : context;
}

// Kept user data means the bits of a block from an earlier read are still attached to the entity
// under the user data key.
bool HasKeptUserData(const RkPRCAllBase& entity) {
    const RkgCountedPtr<RkgAdditionalData> kept = entity.GetAdditionalData(kPrcUserDataKey);
    return kept.GetPointer() != nullptr;
}

}  // namespace

// The entity.

void RkMarkup::WritePRC(RkSerialization& stream) {
    // The order is fixed: code, markup content, user data. ReadPrcMarkup consumes them in the same
    // sequence.
    stream.WriteUnsignedInteger(kPrcMarkupCode, "PRC_TYPE_MKP_Markup");
    WritePRCMarkupData(stream);
    if (GetType() == kRkMarkupType) {
        // A plain markup has no class to name: its user data is empty.
        palvex::detail::WritePrcUserData(stream, *this);
        return;
    }
    // The block opens with the type id because the reader needs it to choose the class before it
    // can read anything else. The markup base comes next and the body of the class last, matching
    // the `parse` step of ReadPrcMarkup.
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& block) {
        block.WriteTypeId(GetType());
        WriteSemanticMarkupData(block);
        palvex::detail::WriteSemanticMarkupBody(block, *this);
    });
}

// Writes the part of the entity that is the same for every markup class. ReadPRCMarkupData is its
// counterpart, so a field added to one needs its place in the other.
std::uint32_t RkMarkup::WritePRCMarkupData(RkSerialization& stream) {
    WriteBaseContent(stream);
    CountEntityForStatistics(stream, this);
    std::uint32_t type = 0;
    std::uint32_t subType = 0;
    GetMarkupType(type, subType);
    stream.WriteUnsignedInteger(type);
    stream.WriteUnsignedInteger(subType);
    // Suppressed items still leave a count of 0, since the reader expects a count here in any
    // case.
    if (stream.AreLinkedItemsSuppressed()) {
        stream.WriteUnsignedInteger(0);
    } else {
        WriteReferences(stream, linkedItems);
    }
    // Null entries locate nowhere and are left out with the others that
    // cannot be referenced.
    WriteReferences(stream, leaders);
    // The index is stored plus one so that 0 can mean no tessellation: index 0 is written as 1,
    // index 4 as 5. A markup without a tessellation, or a stream without a write context, gives -1
    // and so 0.
    const RkSerializationWriteContext* const context = stream.GetWriteContext();
    const std::int32_t index =
        context != nullptr && tessellation ? context->Tessellations().IndexOf(tessellation.GetPointer()) : -1;
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index + 1));
    return 1;
}

// Registers what WritePRC will later refer to: the markup, its linked items, its leaders and its
// tessellation. It has to run before the writing, because references and the tessellation index
// are looked up rather than created there.
std::uint32_t RkMarkup::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    context.RegisterEntity(this);
    // Linked items are left out here under suppression just as WritePRCMarkupData then writes none
    // of them.
    if (context.SuppressLinkedItems == 0) {
        for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
            if (RkMarkupLinkedItem* const item = linkedItems.data[i].GetPointer()) {
                item->PrepareWritePRC(context);
            }
        }
    }
    for (std::uint32_t i = 0; i < leaders.size; ++i) {
        if (RkMarkupLeader* const leader = leaders.data[i].GetPointer()) {
            leader->PrepareWritePRC(context);
        }
    }
    // Adding the tessellation to the context is what gives IndexOf a position to find during the
    // write.
    if (tessellation) {
        context.Tessellations().Add(tessellation.GetPointer(), context);
        tessellation->PrepareWritePRC(context);
    }
    // A block is written only by a markup class without kept bits; its
    // shared parts go to the tables that are current while it is written.
    if (GetType() != kRkMarkupType && !HasKeptUserData(*this)) {
        PrepareSerialize(BlockContext(context));
    }
    return 1;
}

// Only a plain markup reads itself this way; any other class gets 0 without a bit being consumed.
// ReadPrcMarkup avoids this test by calling ReadPRCMarkupData directly on its provisional markup.
std::uint32_t RkMarkup::ReadPRC(RkDeserialization& stream) {
    return GetType() == kRkMarkupType ? ReadPRCMarkupData(stream) : 0;
}

std::uint32_t RkMarkup::ReadPRCMarkupData(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    // A read context is optional. Without one the content is still read in full, but the entity is
    // not reported as read and its tessellation is not looked up.
    RkDeserializationContext* const context = stream.GetReadContext();
    if (context != nullptr) {
        context->FinishEntityRead(this);
    }
    std::uint32_t type = 0;
    std::uint32_t subType = 0;
    if (stream.ReadUnsignedInteger(type) == 0 || stream.ReadUnsignedInteger(subType) == 0) {
        return FailPrcRead(stream);
    }
    ValidatePRCMarkupType(type, subType, true);
    CountReadEntityForStatistics(stream, this, 0);
    // Only the graphics class takes over the type and subtype read. ReadPrcMarkup reads into that
    // class first, so a markup that stays provisional keeps both numbers.
    if (IsOfType(kRkMarkupGraphicsType)) {
        static_cast<RkMarkupGraphics*>(this)->SetMarkupType(type, subType);
    }
    // The helper has checked each entity's kind before calling back, which is what makes the
    // static casts in both callbacks valid.
    if (ReadReferencesOfKind(stream, kRkMarkupLinkedItemType, [this](RkPRCAllBase& item) {
            AddLinkedItem(static_cast<RkMarkupLinkedItem*>(&item));
        }) == 0) {
        return 0;
    }
    if (ReadReferencesOfKind(stream, kRkMarkupLeaderType, [this](RkPRCAllBase& leader) {
            leaders.Append(RkgCountedPtr<RkMarkupLeader>(static_cast<RkMarkupLeader*>(&leader)));
        }) == 0) {
        return 0;
    }
    std::uint32_t biasedTessellation = 0;
    if (stream.ReadUnsignedInteger(biasedTessellation) == 0) {
        return FailPrcRead(stream);
    }
    // The value is passed on with its bias, so 0 means none and 1 the first tessellation. The
    // markup goes along as the object the tessellation is for, which is why ReadPrcMarkup must
    // redirect pending references when it replaces the markup.
    if (biasedTessellation != 0 && context != nullptr) {
        context->GetTessellation(biasedTessellation, this, &stream);
    }
    // Comes after the last field of the content and before the user data, which the caller reads
    // next.
    if (stream.ReadSchemaForType(kPrcMarkupCode) == 0) {
        return FailPrcRead(stream);
    }
    return 1;
}

// The markup base of the semantic block.

std::uint32_t RkMarkup::WriteSemanticMarkupData(RkSerialization& stream) {
    // The flag tells the reader whether a position record follows. The position writes its own
    // leading type id or kind flag, which ReadMarkupPosition uses to pick the class.
    stream.WriteBoolean(position ? 1 : 0);
    if (position) {
        position->Serialize(stream);
    }
    stream.WriteBool(linkedToEntity);
    stream.WriteUnsignedInteger(secondFlagWord);
    stream.WriteUnsignedInteger(frameAttachCode);
    stream.WriteUnsignedInteger(flagWord);
    stream.WriteDouble(angle);
    return 1;
}

// Failures are only traced and returned here, without marking the stream as damaged; ReadPrcMarkup
// can then fall back to the provisional markup.
std::uint32_t RkMarkup::ReadSemanticMarkupData(RkDeserialization& stream) {
    std::uint32_t hasPosition = 0;
    if (stream.ReadBoolean(hasPosition) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (hasPosition != 0) {
        RkgCountedPtr<RkMarkupPosition> read;
        if (ReadMarkupPosition(stream, read) == 0) {
            return PALVEX_TRACE_READ();
        }
        // A successful read can still yield no position, since a type id of 0 stands for none.
        position = read.Detach();
    }
    // The remaining fields are read into locals and assigned together, so a failure among them
    // leaves those members as they were. The position has been replaced by then.
    std::uint8_t flag = 0;
    std::uint32_t option = 0;
    std::uint32_t value = 0;
    std::uint32_t word = 0;
    double number = 0.0;
    if (stream.ReadBool(flag) == 0 || stream.ReadUnsignedInteger(option) == 0 ||
        stream.ReadUnsignedInteger(value) == 0 || stream.ReadUnsignedInteger(word) == 0 ||
        stream.ReadDouble(number) == 0) {
        return PALVEX_TRACE_READ();
    }
    linkedToEntity = flag;
    // The stream carries full unsigned integers but these two members take 16 bits, hence the
    // casts here and for the flag word.
    secondFlagWord = static_cast<std::uint16_t>(option);
    frameAttachCode = value;
    flagWord = static_cast<std::uint16_t>(word);
    angle = number;
    return 1;
}

// The reader.

namespace {

// Moves the entity's linked items and leaders back to the provisional
// markup after a block failed on the markup it named.
void GiveBackEntityContent(RkMarkup& provisional, RkMarkup& named) {
    // The provisional markup takes each item before the caller empties the named one, so no item
    // is without a holder in between.
    for (std::uint32_t i = 0; i < named.LinkedItems().size; ++i) {
        provisional.AddLinkedItem(named.LinkedItems().data[i].GetPointer());
    }
    for (std::uint32_t i = 0; i < named.Leaders().size; ++i) {
        provisional.AddLeader(named.Leaders().data[i].GetPointer());
    }
}

}  // namespace

// The content is read into a provisional graphics markup, because the real class is named only in
// the user data that follows. If that block reads well, the named markup takes over the content
// and is returned; if not, the provisional one is. Success with a null `out` means a null entity
// or one of another code that was skipped.
std::uint32_t ReadPrcMarkup(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    out = nullptr;
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (code == 0) {
        return 1;
    }
    if (code != kPrcMarkupCode) {
        // Passed over as the file's schema and the factory know it.
        return palvex::detail::SkipPrcEntity(stream, code) != 0 ? 1 : FailPrcRead(stream);
    }
    RkgCountedPtr<RkMarkup> provisional(new RkMarkupGraphics());
    // A markup that is not kept leaves the fathers of its items' targets,
    // which would otherwise hold it.
    const auto drop = [&provisional]() {
        // Returns 0 so that a failing path can release the links and return in one statement.
        provisional->SetLinkedItemCount(0);
        return 0u;
    };
    if (provisional->ReadPRCMarkupData(stream) == 0) {
        PALVEX_TRACE_READ();
        return drop();
    }
    // In this mode the user data is kept as bits on the markup instead of being parsed, so the
    // result stays a graphics markup whatever class the block names.
    if (stream.IsBitArrayOnly()) {
        if (ReadBitArray(stream, kPrcUserDataKey, provisional.GetPointer()) == 0) {
            FailPrcRead(stream);
            return drop();
        }
        out = provisional;
        return 1;
    }
    RkgCountedPtr<RkMarkup> named;
    palvex::detail::UserDataOutcome outcome = palvex::detail::UserDataOutcome::kEmpty;
    // Content moves over before the rest of the block is read, so `named` already owns the items
    // and leaders if a later read fails. The fallback below relies on that when it gives them
    // back.
    const auto parse = [&](RkDeserialization& block) {
        if (CreateSemanticMarkupFromTypeId(block, named) == 0) {
            return false;
        }
        named->TakeContentFrom(*provisional);
        return named->ReadSemanticMarkupData(block) != 0 && named->Deserialize(block) != 0;
    };
    const std::uint32_t result = palvex::detail::ReadUserDataBlock(stream, *provisional, parse, outcome);
    // Reached for an empty block as well as for one that could not be parsed. `named` is set only
    // if the type id was recognized, and only then is there content to return. The result, not the
    // outcome, decides whether the provisional markup is kept or the read fails.
    if (outcome != palvex::detail::UserDataOutcome::kRead) {
        if (named) {
            GiveBackEntityContent(*provisional, *named);
            named->SetLinkedItemCount(0);
        }
        if (result == 0) {
            return drop();
        }
        out = provisional;
        return 1;
    }
    // Tessellation references and the read context still know the provisional markup. Both are
    // pointed at the named one before the provisional is released at the end of this function.
    if (RkDeserializationContext* const context = stream.GetReadContext()) {
        context->TessellationReferences().ReplacePendingObject(provisional.GetPointer(), named.GetPointer());
        context->AddReadEntity(provisional.GetPointer(), named.GetPointer());
    }
    out = named;
    return 1;
}

// Creates the object only; its fields are read by the caller. A type id without a maker is refused
// with `out` left null, which sends ReadPrcMarkup to its provisional markup.
std::uint32_t CreateSemanticMarkupFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkMarkup>& out) {
    out = nullptr;
    std::uint32_t typeId = 0;
    if (stream.ReadTypeId(typeId) == 0) {
        return PALVEX_TRACE_READ();
    }
    // The lookup returns a plain function pointer, null for a type id it has no maker for.
    RkMarkup* (*const make)() = palvex::detail::SemanticMarkupMaker(typeId);
    if (make == nullptr) {
        return PALVEX_TRACE_READ();
    }
    RkMarkup* const markup = make();
    if (markup == nullptr) {
        return PALVEX_TRACE_READ();
    }
    out = markup;
    return 1;
}

// Only the native form can be read here. With `native` at 0 the stream is marked damaged and `out`
// is cleared, so no markup from an earlier call remains in it.
std::uint32_t DeserializeMarkup(RkDeserialization& stream, std::uint8_t native, RkgCountedPtr<RkMarkup>& out) {
    if (native != 0) {
        return CreateMarkupFromTypeId(stream, out);
    }
    out = nullptr;
    return PALVEX_READ_DAMAGED(stream);
}

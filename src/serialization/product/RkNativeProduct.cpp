// Native records of product relationships and of the links they hold:
// relationship items, old-style markup links and the data of a link.

#include "serialization/product/RkNativeProduct.h"

#include <cstdint>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "serialization/markup/LegacyMarkupLinks.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkModelFile.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/ReadEntityTable.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/SubFileContextGuard.h"

namespace {

// Version gates of the link and relationship records.
constexpr std::uint32_t kTypedLinksVersion = 3336;
// From 4154 a relationship's record carries one flags character, placed between its items and the
// count of its linked markup links.
constexpr std::uint32_t kFlagsVersion = 4154;
// From 4275 the record ends with a second counted list, the markup links. Below it the record
// stops after the flags, or earlier.
constexpr std::uint32_t kLinkedCountVersion = 4275;
// From 4350 the CAD identifier may follow the base data of a relationship, depending on the
// persistent identifier in that data.
constexpr std::uint32_t kCadIdentifierVersion = 4350;
// From 5343 link data leads the content of a link. Below it the data trails the content, and just
// for relationship items. The same number decides which type id stands for a markup link in a
// list.
constexpr std::uint32_t kLinkDataVersion = 5343;
// From 6003 the index of a target is followed by the number of its file structure, shifted up by
// one so that 0 can mean the file being read.
constexpr std::uint32_t kFileStructureIndexVersion = 6003;
// From this version a link's reference read by index is the link itself;
// below it a nested link would follow, a form no writer of ours produces.
constexpr std::uint32_t kReferenceByIndexVersion = 4195;
// From this version records carry PRC base content and number nothing.
constexpr std::uint32_t kPrcFormVersion = 6300;

// The pending target index: a base-types entry holding one word.
constexpr std::uint32_t kBaseTypesEntryType = 12073;
// Smallest coded size of one list entry: a type id of 0.
constexpr std::uint32_t kEntryBits = 1;

// Returns 0 so that a reader can mark the stream and leave in one statement. The readers here
// return 0 after a mark, which lets their callers pass the 0 on without marking again.
std::uint32_t Damaged(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// Reads type id 1000078 and a new link data into the item.
std::uint32_t ReadLinkData(RkDeserialization& stream, RkLinkedItem& item) {
    std::uint32_t typeId = 0;
    // RkLinkedItemData::Serialize writes this id itself while its Deserialize starts behind it, so
    // the id has to be consumed here.
    if (stream.ReadTypeId(typeId) == 0 || typeId != kRkLinkedItemDataType) {
        return Damaged(stream);
    }
    RkgCountedPtr<RkLinkedItemData> data(new RkLinkedItemData());
    if (data->Deserialize(stream) == 0) {
        return Damaged(stream);
    }
    // Attached after the whole content was read, so a failed read leaves the item's data as it
    // was.
    item.SetData(data.GetPointer());
    return 1;
}

// A flag of 0 is a success that leaves the item without data read from the stream; 0 comes back
// just for a failed read.
std::uint32_t ReadOptionalLinkData(RkDeserialization& stream, RkLinkedItem& item) {
    std::uint32_t hasData = 0;
    if (stream.ReadBoolean(hasData) == 0) {
        return Damaged(stream);
    }
    return hasData != 0 ? ReadLinkData(stream, item) : 1;
}

// Counterpart of ReadOptionalLinkData: one Boolean, then the data with its type id in front, or
// nothing after a 0.
void WriteOptionalLinkData(RkLinkedItem& item, RkSerialization& stream) {
    RkLinkedItemData* data = item.GetData();
    stream.WriteBoolean(data != nullptr ? 1 : 0);
    if (data != nullptr) {
        data->Serialize(stream);
    }
}

// The cast gives null both for a null pointer and for an object of another class, so callers need
// a single test.
RkPRCAllBase* AsEntity(RkMemoryManageableObject* object) { return dynamic_cast<RkPRCAllBase*>(object); }

// Looks up an entity read earlier by its number. The table takes signed indexes, so anything above
// 0x7FFFFFFF is answered with null before the cast could make it negative; 0xFFFFFFFF, for one,
// would become -1.
RkPRCAllBase* RecordedEntity(RkDeserialization& stream, std::uint32_t index) {
    RkDeserializationContext* context = stream.GetReadContext();
    if (context == nullptr || index > 0x7FFFFFFFu) {
        return nullptr;
    }
    return context->EntityTable().GetEntityAtIndex(static_cast<std::int32_t>(index));
}

// Looks the target up in the legacy sub-file context when one is set, otherwise in the stream's
// own context with position -1. From 6003 a target with index 17 in sub-file 2 goes out as 1, 17,
// 3 and its entity key; in the own file as 1, 17, 0 and no key.
void WriteTarget(RkLinkedItem& item, RkSerialization& stream, RkSerializationWriteContext* context) {
    RkPRCAllBase* target = AsEntity(item.GetTarget());
    RkSerializationWriteContext* subFile = nullptr;
    std::int32_t position = -1;
    if (context != nullptr) {
        subFile = context->GetLegacySubFileContext();
        position = context->GetLegacySubFileIndex();
        if (subFile == nullptr) {
            subFile = context;
            position = -1;
        }
    }
    // -1 covers three cases alike: no target, no write context, and a target the chosen context
    // has not numbered. All of them are written as an absent target.
    const std::int32_t index = target != nullptr && subFile != nullptr ? subFile->FindWriteIndex(target) : -1;
    const bool keyed = stream.GetVersion() >= kFileStructureIndexVersion;
    // Below 6003 the reader takes an index in its own file structure: a
    // target kept in another one is written as absent.
    if (index < 0 || (position != -1 && !keyed)) {
        stream.WriteBoolean(0);
        return;
    }
    stream.WriteBoolean(1);
    stream.WriteUnsignedInteger(static_cast<std::uint32_t>(index));
    if (keyed) {
        stream.WriteInteger(position + 1);
        if (position != -1) {
            stream.WriteEntityKey(target);
        }
    }
}

// Reverses WriteTarget. An absent target is a success and leaves the item's target untouched,
// while an index that leads nowhere damages the stream.
std::uint32_t ReadTarget(RkDeserialization& stream, RkLinkedItem& item) {
    std::uint32_t hasTarget = 0;
    if (stream.ReadBoolean(hasTarget) == 0) {
        return Damaged(stream);
    }
    if (hasTarget == 0) {
        return 1;
    }
    std::uint32_t index = 0;
    if (stream.ReadUnsignedInteger(index) == 0) {
        return Damaged(stream);
    }
    std::int32_t fileStructure = -1;
    if (stream.GetVersion() >= kFileStructureIndexVersion) {
        std::int32_t written = 0;
        if (stream.ReadInteger(written) == 0) {
            return Damaged(stream);
        }
        // Undoes the shift of the writer: 0 becomes -1, the own file, and 3 becomes file structure
        // 2. Below 6003 nothing is read and the initial -1 stands.
        fileStructure = written - 1;
    }
    if (fileStructure != -1) {
        RkgCountedPtr<RkPRCAllBase> found;
        if (stream.ReadEntityKey(fileStructure, index, found) == 0 || found.GetPointer() == nullptr) {
            return Damaged(stream);
        }
        item.SetTarget(found.GetPointer());
        return 1;
    }
    // An index in the own file can name just what was recorded before this link, and the type test
    // keeps an entity that is no step from becoming a target.
    RkPRCAllBase* target = RecordedEntity(stream, index);
    if (target == nullptr || !target->IsOfType(kRkStepType)) {
        return Damaged(stream);
    }
    item.SetTarget(target);
    return 1;
}

// Content of the streams below 3336: the reference flag, the target's index
// and, for a reference, the nested link; kept on the read side only.
std::uint32_t ReadOldContent(RkDeserialization& stream, RkLinkedItem& item, int depth);

// The stream decides how deep old links nest, and each level is a recursion, so the depth is
// bounded. The outermost link has depth 0: 64 links may nest below it, and the one at depth 64
// fails if it asks for another.
constexpr int kMaxNesting = 64;

// Reads the nested content into a temporary plain link, then rebuilds it as a markup link that is
// added to the relationship and becomes the item's linked entity. The recursion ends before the
// conversion, so in a chain A to B to C the link C is converted and added first, then B.
std::uint32_t ReadNestedLink(RkDeserialization& stream, RkLinkedItem& item, RkPRCAllBase& relationship,
                             int depth) {
    // With the reference flag set, the entity the outer link names must be a relationship, because
    // it receives the converted link.
    auto* owner = dynamic_cast<RkProductRelationship*>(&relationship);
    if (owner == nullptr || depth >= kMaxNesting) {
        return Damaged(stream);
    }
    RkgCountedPtr<RkLinkedItem> nested(new RkLinkedItem());
    if (ReadOldContent(stream, *nested, depth + 1) == 0) {
        return 0;
    }
    // The last link of a chain has no reference. For the others the recursive call has already
    // stored a converted markup link, so a different type here is damage.
    RkMemoryManageableObject* reference = nested->GetLinkedEntity();
    if (reference != nullptr && !reference->IsOfType(kRkOldMarkupLinkedItemType)) {
        return Damaged(stream);
    }
    RkgCountedPtr<RkOldMarkupLinkedItem> converted(new RkOldMarkupLinkedItem());
    converted->SetTarget(nested->GetTarget());
    converted->SetLinkedEntity(reference);
    RkgCountedPtr<RkLinkedItemData> data(new RkLinkedItemData());
    // The converted link gets its own copy of the final target's base data, not a shared record.
    // Without a step or without such data, the link data is still attached but carries no record.
    if (const auto* finalTarget = dynamic_cast<const RkStep*>(nested->GetFinalTarget());
        finalTarget != nullptr && finalTarget->GetSpecificBaseData() != nullptr) {
        data->SetSpecificBaseData(new RkSpecificBaseData(*finalTarget->GetSpecificBaseData()));
    }
    converted->SetData(data.GetPointer());
    owner->AddLinkedItem(RkgCountedPtr<RkLinkedItem>(converted.GetPointer()));
    item.SetLinkedEntity(converted.GetPointer());
    return 1;
}

// The index is present whether or not a reference follows: with the flag set it names the
// relationship that owns the nested link, otherwise the entity the link finally points at.
std::uint32_t ReadOldContent(RkDeserialization& stream, RkLinkedItem& item, int depth) {
    std::uint32_t hasReference = 0;
    std::uint32_t index = 0;
    if (stream.ReadBoolean(hasReference) == 0 || stream.ReadUnsignedInteger(index) == 0) {
        return Damaged(stream);
    }
    // Resolved before any nested link is read, since ReadNestedLink needs the entity as the owner.
    RkPRCAllBase* entity = RecordedEntity(stream, index);
    if (entity == nullptr || !entity->IsOfType(kRkStepType)) {
        return Damaged(stream);
    }
    item.SetTarget(entity);
    if (hasReference != 0) {
        return ReadNestedLink(stream, item, *entity, depth);
    }
    // A link that ends the chain must point at an entity that can hold cyclic reference fathers;
    // any other step is refused.
    return IsCyclicReferenceFatherHolder(entity) ? 1 : Damaged(stream);
}

// Finds the additional data entry that carries a pending target index. Null stands for no data, no
// entry under the key, or an entry of another type.
const RkgAdditionalDataBaseTypes* PendingEntry(const RkLinkedItem& item) {
    const RkLinkedItemData* data = item.GetData();
    if (data == nullptr) {
        return nullptr;
    }
    const std::int32_t at = data->FindAdditionalData(kRkTreeRecordMarkKey);
    if (at < 0) {
        return nullptr;
    }
    // The type is compared before the cast below, because other kinds of entries could be stored
    // under the same key and a static cast checks nothing.
    const RkgAdditionalData* entry = data->AdditionalDataList()->data[at].GetPointer();
    if (entry == nullptr || entry->GetType() != kBaseTypesEntryType) {
        return nullptr;
    }
    return static_cast<const RkgAdditionalDataBaseTypes*>(entry);
}

// A relationship's related definition as the bound model file numbers it;
// -1 when the stream has no model file or the file lacks the definition.
std::int32_t DefinitionIndex(const RkProductRelationship& relationship, const RkSerialization& stream) {
    const auto* file = dynamic_cast<const RkModelFile*>(stream.GetModelFile());
    const auto* definition = dynamic_cast<const RkProductDefinition*>(relationship.GetRelatedDefinition());
    if (file == nullptr || definition == nullptr) {
        return -1;
    }
    const std::uint32_t index = file->GetProductDefinitionIndex(definition);
    // An index that does not fit a signed integer is treated like a definition that was not found.
    return index > 0x7FFFFFFFu ? -1 : static_cast<std::int32_t>(index);
}

// A counted list of links, each through the link factory and handed to
// `take`, which answers false for a link the list may not hold.
template <class Take>
std::uint32_t ReadLinkList(RkDeserialization& stream, Take&& take) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Damaged(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        // A fresh pointer for each entry. Type id 0 gives a successful read with a null link, so
        // `take` has to cope with null; both callers answer false for it, which makes such an
        // entry damage.
        RkgCountedPtr<RkLinkedItem> item;
        if (ReadLinkedItemByType(stream, item) == 0) {
            return 0;
        }
        if (!take(item)) {
            return Damaged(stream);
        }
    }
    return 1;
}

}  // namespace

// ---- link data ----

void RkLinkedItemData::PrepareSerialize(RkSerializationWriteContext& context) { RkStep::PrepareSerialize(context); }

// The id is written here, ahead of the step data, so whoever reads the record must take it off
// before calling Deserialize.
void RkLinkedItemData::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkLinkedItemDataType);
    SerializeStepData(stream);
}

std::uint32_t RkLinkedItemData::Deserialize(RkDeserialization& stream) { return RkStep::Deserialize(stream); }

// ---- links ----

std::uint32_t RkLinkedItem::SerializeContent(RkLinkedItem& item, RkSerialization& stream) {
    RkSerializationWriteContext* context = stream.GetWriteContext();
    const std::uint32_t version = stream.GetVersion();
    // Old streams number the links too, so that a later link names this one.
    if (context != nullptr && context->GetVersion() < kPrcFormVersion && context->EntityTable().HasReferences()) {
        // Deserialize adds the link to its table at the same point, ahead of link data and
        // reference. The two places must stay in step, or the indexes of later links would no
        // longer agree.
        context->AssignWriteIndex(&item, nullptr);
    }
    // Below 5343 nothing is written at this place. A relationship item then appends its data after
    // the content, and the other links go out without theirs.
    if (version >= kLinkDataVersion) {
        WriteOptionalLinkData(item, stream);
    }
    RkMemoryManageableObject* reference = item.GetLinkedEntity();
    // A reference that has no write index yet, or a stream below 4195, yields -1 and is written as
    // no reference. The reader thus meets an index just for a link that precedes this one.
    const std::int32_t referenceIndex = reference != nullptr && context != nullptr && version >= kReferenceByIndexVersion
                                            ? context->FindWriteIndex(reference)
                                            : -1;
    stream.WriteBoolean(referenceIndex >= 0 ? 1 : 0);
    if (referenceIndex >= 0) {
        stream.WriteUnsignedInteger(static_cast<std::uint32_t>(referenceIndex));
    }
    WriteTarget(item, stream, context);
    return 1;
}

void RkLinkedItem::Serialize(RkSerialization& stream) {
    if (stream.GetVersion() >= kTypedLinksVersion) {
        stream.WriteTypeId(kRkLinkedItemType);
    }
    SerializeContent(*this, stream);
}

// The type id is already consumed by the caller. Below 3336 the older layout applies; from there
// on the order is link data, reference, target, as SerializeContent writes it.
std::uint32_t RkLinkedItem::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kTypedLinksVersion) {
        return ReadOldContent(stream, *this, 0);
    }
    if (RkDeserializationContext* context = stream.GetReadContext();
        context != nullptr && context->GetVersion() < kPrcFormVersion && context->EntityTable().KeepEntities != 0 &&
        palvex::detail::IsRecordedForReferences(*this, context->GetVersion())) {
        // Entered before the content is read, to match the writer's numbering. The link can
        // therefore find itself under an index read below, which is why the reference is compared
        // with `this`.
        context->EntityTable().AddObject(RkgCountedPtr<RkMemoryManageableObject>(this));
    }
    if (version >= kLinkDataVersion && ReadOptionalLinkData(stream, *this) == 0) {
        return 0;
    }
    std::uint32_t hasReference = 0;
    if (stream.ReadBoolean(hasReference) == 0) {
        return Damaged(stream);
    }
    if (hasReference != 0) {
        std::uint32_t index = 0;
        if (stream.ReadUnsignedInteger(index) == 0) {
            return Damaged(stream);
        }
        // Only a link read before may be named; below 4195 a nested link
        // would follow the index.
        RkDeserializationContext* context = stream.GetReadContext();
        RkMemoryManageableObject* reference =
            context != nullptr && index <= 0x7FFFFFFFu
                ? context->EntityTable().GetObjectAtIndex(static_cast<std::int32_t>(index))
                : nullptr;
        // The table also holds objects that are no links, so the type is tested along with null. A
        // link naming itself would make a chain without end.
        if (reference == nullptr || !reference->IsOfType(kRkLinkedItemType) || reference == this ||
            version < kReferenceByIndexVersion) {
            return Damaged(stream);
        }
        SetLinkedEntity(reference);
    }
    return ReadTarget(stream, *this);
}

// Prepares the link data, then the referenced link, and registers this link and its target after
// that. Following the reference is recursive, so a whole chain of links is prepared from its far
// end.
void RkLinkedItem::PrepareSerialize(RkSerializationWriteContext& context) {
    if (RkLinkedItemData* data = GetData(); data != nullptr) {
        data->PrepareSerialize(context);
    }
    if (auto* reference = dynamic_cast<RkLinkedItem*>(GetLinkedEntity()); reference != nullptr) {
        // The guard covers the referenced link alone. Its block ends before this link's target is
        // registered, so that target goes to the context the caller had set, not to the one of the
        // related definition.
        SubFileContextGuard guard(context);
        if (auto* relationship = dynamic_cast<RkProductRelationship*>(GetTarget()); relationship != nullptr) {
            guard.Activate(RkgCountedPtr<RkPRCAllBase>(relationship->GetRelatedDefinition()));
        }
        reference->PrepareSerialize(context);
    }
    context.AddReferencedObject(this);
    if (RkPRCAllBase* target = AsEntity(GetTarget()); target != nullptr) {
        // Makes the same choice of context as WriteTarget, which later looks for the index there.
        // If the two differed, the target would be written as absent.
        RkSerializationWriteContext* subFile = context.GetLegacySubFileContext();
        (subFile != nullptr ? *subFile : context).AddReferencedObject(target);
    }
}

// Keeps a target index in the link data, where it travels with the additional data. Link data is
// created when the item has none.
void RkLinkedItem::SetPendingTargetIndex(RkLinkedItem& item, std::uint32_t index) {
    if (item.GetData() == nullptr) {
        item.SetData(RkgCountedPtr<RkLinkedItemData>(new RkLinkedItemData()).GetPointer());
    }
    // Removing the former entry first keeps a second call from leaving two entries under the key.
    ClearPendingTargetIndex(item);
    RkgCountedPtr<RkgAdditionalDataBaseTypes> entry(new RkgAdditionalDataBaseTypes(kRkTreeRecordMarkKey, 1, 1));
    entry->words.Append(index);
    item.GetData()->AddAdditionalData(entry.GetPointer());
}

// `out` may be null when the caller just wants to know whether an index is pending. An entry with
// any other number of words than one does not count.
bool RkLinkedItem::GetPendingTargetIndex(const RkLinkedItem& item, std::uint32_t* out) {
    const RkgAdditionalDataBaseTypes* entry = PendingEntry(item);
    if (entry == nullptr || entry->words.size != 1) {
        return false;
    }
    if (out != nullptr) {
        *out = entry->words.data[0];
    }
    return true;
}

// Takes away the entry but not the link data, which stays attached even if it was created for the
// mark alone.
void RkLinkedItem::ClearPendingTargetIndex(RkLinkedItem& item) {
    if (RkLinkedItemData* data = item.GetData(); data != nullptr) {
        data->RemoveAdditionalData(kRkTreeRecordMarkKey);
    }
}

// Below 3336 there is no form for a relationship item and nothing is written;
// RkProductRelationship::Serialize leaves out the whole list there as well.
void RkProductRelationshipItem::Serialize(RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kTypedLinksVersion) {
        return;
    }
    stream.WriteTypeId(kRkProductRelationshipItemType);
    SerializeContent(*this, stream);
    // Up to 5342 the data follows the content. From 5343 SerializeContent has already written it,
    // and a second copy would shift everything behind it.
    if (version < kLinkDataVersion) {
        WriteOptionalLinkData(*this, stream);
    }
}

std::uint32_t RkProductRelationshipItem::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kTypedLinksVersion) {
        return Damaged(stream);
    }
    if (RkLinkedItem::Deserialize(stream) == 0) {
        return 0;
    }
    // From 5343 the base read has taken the data along and the record is complete. Below it the
    // data follows here and may carry a pending index.
    if (version >= kLinkDataVersion) {
        return 1;
    }
    if (ReadOptionalLinkData(stream, *this) == 0) {
        return 0;
    }
    // A pending index stands for a second link, which is rebuilt here. With 17 pending, a new item
    // takes a copy of this data, gets recorded entity 17 as target and becomes this item's linked
    // entity.
    std::uint32_t pending = 0;
    if (!GetPendingTargetIndex(*this, &pending)) {
        return 1;
    }
    RkgCountedPtr<RkProductRelationshipItem> next(new RkProductRelationshipItem());
    if (const RkLinkedItemData* data = GetData(); data != nullptr) {
        // A copy, so that the mark can be removed from the new link without touching this item's
        // data, which is cleared separately at the end.
        next->SetData(RkgCountedPtr<RkLinkedItemData>(new RkLinkedItemData(*data)).GetPointer());
        ClearPendingTargetIndex(*next);
    }
    // An index that finds no suitable entity is no failure: the new link is still attached, just
    // without a target.
    RkPRCAllBase* target = RecordedEntity(stream, pending);
    if (target != nullptr && target->IsOfType(kRkStepType) && IsCyclicReferenceFatherHolder(target)) {
        next->SetTarget(target);
    }
    SetLinkedEntity(next.GetPointer());
    ClearPendingTargetIndex(*this);
    return 1;
}

void RkProductRelationshipItem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkLinkedItem::PrepareSerialize(context);
}

void RkOldMarkupLinkedItem::Serialize(RkSerialization& stream) {
    // The factory reads no type id below 3336.
    if (stream.GetVersion() >= kTypedLinksVersion) {
        stream.WriteTypeId(kRkOldMarkupLinkedItemType);
    }
    SerializeContent(*this, stream);
}

std::uint32_t RkOldMarkupLinkedItem::Deserialize(RkDeserialization& stream) { return RkLinkedItem::Deserialize(stream); }

void RkOldMarkupLinkedItem::PrepareSerialize(RkSerializationWriteContext& context) {
    RkLinkedItem::PrepareSerialize(context);
}

// Creates the link class the type id asks for and reads its content. Type id 0 is a success with
// `out` null, and `out` is filled after a complete read, so a failure also leaves it null.
std::uint32_t ReadLinkedItemByType(RkDeserialization& stream, RkgCountedPtr<RkLinkedItem>& out) {
    out = nullptr;
    const std::uint32_t version = stream.GetVersion();
    RkgCountedPtr<RkLinkedItem> item;
    // Without type ids each entry can have but one class, the markup link.
    if (version < kTypedLinksVersion) {
        item = new RkOldMarkupLinkedItem();
    } else {
        std::uint32_t typeId = 0;
        if (stream.ReadTypeId(typeId) == 0) {
            return Damaged(stream);
        }
        if (typeId == 0) {
            return 1;
        }
        // One id is accepted for a markup link on each side of 5343: the plain link's id up to
        // 5342, the markup link's own id from there on. The other one is refused as damage.
        const std::uint32_t oldMarkupId = version < kLinkDataVersion ? kRkLinkedItemType : kRkOldMarkupLinkedItemType;
        if (typeId == kRkProductRelationshipItemType) {
            item = new RkProductRelationshipItem();
        } else if (typeId == oldMarkupId) {
            item = new RkOldMarkupLinkedItem();
        } else {
            return Damaged(stream);
        }
    }
    if (item->Deserialize(stream) == 0) {
        return 0;
    }
    out = item;
    return 1;
}

// ---- relationships ----

void RkProductRelationship::PrepareSerialize(RkSerializationWriteContext& context) {
    // The base data is prepared first, then placement, filter and items, the order in which
    // Serialize writes them.
    RkStep::PrepareSerialize(context);
    if (RkCartesianTransformation3d* const placement = GetPlacement()) {
        placement->PrepareSerialize(context);
    }
    if (RkFilter* const filter = GetFilter()) {
        filter->PrepareSerialize(context);
    }
    for (std::uint32_t i = 0; i < Items().size; ++i) {
        Items().data[i]->PrepareSerialize(context);
    }
}

// The fields have no tags or lengths, so their order and version gates must match Deserialize
// exactly. A field added on one side alone would make the reader misread everything after it.
void RkProductRelationship::Serialize(RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    stream.WriteTypeId(kRkProductRelationshipType);
    SerializeStepData(stream);
    if (const RkSpecificBaseData* record = GetSpecificBaseData();
        version >= kCadIdentifierVersion && record != nullptr && record->Identifiers().CadPersistentIdentifier == 0) {
        // No flag announces this word. The reader repeats the test on the base data it has just
        // read: with a persistent identifier of 0 the word follows, with 5 it does not.
        stream.WriteUnsignedInteger(record->Identifiers().CadIdentifier);
    }
    stream.WriteInteger(DefinitionIndex(*this, stream));
    RkSerializationWriteContext* context = stream.GetWriteContext();
    // Runs a write with the related definition activated in the guard, so that links look for
    // their targets in its sub-file context. Without a write context there is nothing to switch
    // and the write runs directly.
    auto guarded = [&](auto&& write) {
        if (context == nullptr) {
            write();
            return;
        }
        SubFileContextGuard guard(*context);
        guard.Activate(RkgCountedPtr<RkPRCAllBase>(GetRelatedDefinition()));
        write();
    };
    RkCartesianTransformation3d* const placement = GetPlacement();
    stream.WriteBoolean(placement != nullptr ? 1 : 0);
    if (placement != nullptr) {
        placement->SerializeContent(stream);
    }
    RkFilter* const filter = GetFilter();
    stream.WriteBoolean(filter != nullptr ? 1 : 0);
    if (filter != nullptr) {
        filter->Serialize(stream);
    }
    if (version >= kTypedLinksVersion) {
        stream.WriteUnsignedInteger(Items().size);
        guarded([&] {
            for (std::uint32_t i = 0; i < Items().size; ++i) {
                Items().data[i]->Serialize(stream);
            }
        });
    }
    if (version >= kFlagsVersion) {
        stream.WriteCharacter(GetFlags());
    }
    if (version >= kLinkedCountVersion) {
        // From 4275 the reader expects a count, so one must be written even where the links are
        // left out. Three links give 0 at version 5000, and 3 followed by the links at 5343.
        const bool withItems = version >= kLinkDataVersion;
        stream.WriteUnsignedInteger(withItems ? LinkedItems().size : 0);
        if (withItems) {
            guarded([&] {
                for (std::uint32_t i = 0; i < LinkedItems().size; ++i) {
                    LinkedItems().data[i]->Serialize(stream);
                }
            });
        }
    }
}

std::uint32_t RkProductRelationship::Deserialize(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (RkStep::Deserialize(stream) == 0) {
        return 0;
    }
    // The read stands last in the chain of conditions, so the word is consumed just when the
    // version and the base data say it was written.
    if (RkSpecificBaseData* record = GetSpecificBaseData();
        version >= kCadIdentifierVersion && record != nullptr && record->Identifiers().CadPersistentIdentifier == 0 &&
        stream.ReadUnsignedInteger(record->Identifiers().CadIdentifier) == 0) {
        return Damaged(stream);
    }
    std::int32_t index = 0;
    if (stream.ReadInteger(index) == 0) {
        return Damaged(stream);
    }
    auto* file = dynamic_cast<RkModelFile*>(stream.GetModelFile());
    // The index points into the definitions of the model file, which must therefore be in place
    // before a relationship is read. A negative index, as written for a definition without a
    // number, is damage.
    if (file == nullptr || index < 0 || static_cast<std::uint32_t>(index) >= file->ProductDefinitions().size) {
        return Damaged(stream);
    }
    SetRelatedDefinition(file->ProductDefinitions().data[index].GetPointer());
    std::uint32_t flag = 0;
    if (stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    if (flag != 0) {
        auto* const placement = new RkCartesianTransformation3d();
        // Handed over before its content is read, so after a failure the partly read placement
        // stays with the relationship. The filter below is treated the same way.
        SetPlacement(placement);
        if (placement->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
    }
    if (stream.ReadBoolean(flag) == 0) {
        return Damaged(stream);
    }
    if (flag != 0) {
        auto* const filter = new RkFilter();
        SetFilter(filter);
        if (filter->Deserialize(stream) == 0) {
            return Damaged(stream);
        }
    }
    // This list takes relationship items alone. The cast gives null for a null entry and for a
    // markup link, and both end the read as damage.
    if (version >= kTypedLinksVersion && ReadLinkList(stream, [&](const RkgCountedPtr<RkLinkedItem>& item) {
            auto* relationshipItem = dynamic_cast<RkProductRelationshipItem*>(item.GetPointer());
            if (relationshipItem != nullptr) {
                AddItem(RkgCountedPtr<RkProductRelationshipItem>(relationshipItem));
            }
            return relationshipItem != nullptr;
        }) == 0) {
        return 0;
    }
    if (version >= kFlagsVersion && stream.ReadCharacter(flags) == 0) {
        return Damaged(stream);
    }
    if (version < kLinkedCountVersion) {
        return 1;
    }
    // The link is taken by value because an older item is replaced by its converted form before it
    // is added.
    return ReadLinkList(stream, [&](RkgCountedPtr<RkLinkedItem> item) {
        if (item.GetPointer() == nullptr) {
            return false;
        }
        if (!item->IsOfType(kRkOldMarkupLinkedItemType)) {
            // Streams below 5343 keep relationship items here; they stand
            // for old markup links.
            if (version >= kLinkDataVersion || !item->IsOfType(kRkProductRelationshipItemType)) {
                return false;
            }
            // A null result means the item could not be turned into a markup link, and the whole
            // record is then refused.
            const RkgCountedPtr<RkOldMarkupLinkedItem> converted = ConvertProductRelationshipItem(*item);
            if (converted.IsNull()) {
                return false;
            }
            item = converted.GetPointer();
        }
        AddLinkedItem(item);
        return true;
    });
}

// Marks markup links of the definition's sons with the index of the entity behind their second
// link. If link L targets its relationship and leads to N, and N targets an entity numbered 17, L
// gets 17 pending; a relationship item read with such a mark rebuilds the second link.
std::uint32_t PrepareLegacyMarkupLinks(const RkgCountedPtr<RkProductDefinition>& definition,
                                       RkSerializationWriteContext& context) {
    if (definition.GetPointer() == nullptr) {
        return 0;
    }
    const RkProductDefinition::SonList& sons = definition->Sons();
    for (std::uint32_t s = 0; s < sons.size; ++s) {
        RkProductRelationship* relationship = sons.data[s].GetPointer();
        if (relationship == nullptr) {
            continue;
        }
        for (std::uint32_t i = 0; i < relationship->LinkedItems().size; ++i) {
            RkLinkedItem* item = relationship->LinkedItems().data[i].GetPointer();
            auto* next = dynamic_cast<RkLinkedItem*>(item->GetLinkedEntity());
            // A single index can stand for exactly one further link, so the mark is set just where
            // the next link ends the chain and this link targets its own relationship.
            if (item->GetTarget() != relationship || next == nullptr || next->GetLinkedEntity() != nullptr) {
                continue;
            }
            // Stands for a second link without an entity as target. RecordedEntity refuses so
            // large an index, so the rebuilt link has no target either.
            std::uint32_t index = 0xFFFFFFFF;
            if (RkPRCAllBase* target = AsEntity(next->GetTarget()); target != nullptr) {
                const std::int32_t written = context.FindWriteIndex(target);
                // An entity that already has a number keeps it; otherwise it is registered now and
                // the result of that call becomes the index.
                index = written >= 0 ? static_cast<std::uint32_t>(written) : context.AddReferencedObject(target);
            }
            RkLinkedItem::SetPendingTargetIndex(*item, index);
        }
    }
    return 0;
}

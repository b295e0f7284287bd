/*
 * Writes and reads the markups block of one owner in two layouts, chosen by the stream version.
 * The PRC layout first gathers linked items and leaders without repeats, then puts out four
 * counted lists; reading keeps the linked items as pending records, gives them their markups as
 * these arrive, and resolves them last. The legacy layout stores each markup behind its list
 * index, walking from markups that link to no other towards those that refer to them. Both layouts
 * end with the owner's annotation entities, reached through virtual slots. After a read, markups
 * that no entity names are handed to the owner.
 */
#include "serialization/markup/RkProductMarkupSerializationHelper.h"

#include <unordered_set>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"
#include "streaming/RkMarkupReaders.h"
#include "model/annotations/RkAnnotationEntityReaders.h"
#include "model/annotations/RkMarkupCollection.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "streaming/PrcEntityLists.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerialization.h"

namespace {

// Write and Read both test against this limit: 6299 takes the legacy layout, 6300 the PRC one.
// Were the two tests to differ, a block would be read in a layout it was not written in.
constexpr std::uint32_t kCurrentFormVersion = 6300;
// From this version an empty legacy block still counts its annotation entities.
constexpr std::uint32_t kCountedEmptyBlockVersion = 4353;
constexpr std::uint32_t kPrcLinkedItemType = 204;
constexpr std::uint32_t kPrcLeaderType = 503;
// As a signed index this is -1, for which GetMarkup gives null.
constexpr std::uint32_t kNotFound = 0xFFFFFFFF;
// Smallest coded size of one entry of a counted list: its code alone.
constexpr std::uint32_t kEntryBits = 1;

// A list in the order of first meeting, with a set beside it so that a
// block of many entities is not searched once per entity.
template <class T>
struct OnceList {
    // The output order comes from this list, since the set has no stable order. Both hold raw
    // pointers and own nothing, so the entities must outlive the OnceList.
    RkgArray<T*> list;
    std::unordered_set<const T*> seen;
};

template <class T>
void AppendOnce(OnceList<T>& once, T* item) {
    // Null is dropped, and insert reports true just for a pointer not met before: A, B, A gives
    // the list A, B.
    if (item != nullptr && once.seen.insert(item).second) {
        once.list.Append(item);
    }
}

void AppendLinkedItems(OnceList<RkMarkupLinkedItem>& list, RkPRCAllBase& holder) {
    std::uint32_t count = 0;
    RkgCountedPtr<RkMarkupLinkedItem>* items = holder.GetLinkedItems(count);
    for (std::uint32_t i = 0; i < count && items != nullptr; ++i) {
        AppendOnce(list, items[i].GetPointer());
    }
}

// The deepest leader of the chain first; a chain that runs back on itself
// ends where it does.
void AppendLeaderChain(OnceList<RkMarkupLeader>& list, RkMarkupLeader* leader) {
    // For L1 -> L2 -> L3 the list receives L3, L2, L1, so a leader follows the one it points to. A
    // later chain L4 -> L2 -> L3 then adds L4 alone. A loop L1 -> L2 -> L1 stops at the second L1
    // and gives L2, L1.
    RkgArray<RkMarkupLeader*> chain;
    for (RkMarkupLeader* at = leader; at != nullptr && chain.Find(at) < 0; at = at->GetNextLeader().GetPointer()) {
        chain.Append(at);
    }
    // The index is unsigned, so it counts from size down to 1 and is reduced at the access;
    // testing for i >= 0 would never end.
    for (std::uint32_t i = chain.size; i > 0; --i) {
        AppendOnce(list, chain.data[i - 1]);
    }
}

// Sets are walked through their members, each set once, so a set that
// holds itself ends the walk there.
void AppendEntityLinkedItems(OnceList<RkMarkupLinkedItem>& list, RkAnnotationEntity* entity,
                             RkgArray<RkAnnotationEntity*>& walked) {
    if (entity == nullptr) {
        return;
    }
    if (entity->IsOfType(kRkAnnotationSetType)) {
        // The caller passes one `walked` list for all top-level entities, so a set reached from
        // two places is opened once. Tree elements need no such mark, because AppendOnce drops
        // their repeated items.
        if (walked.Find(entity) >= 0) {
            return;
        }
        walked.Append(entity);
        const RkAnnotationEntityList& members = static_cast<RkAnnotationSet*>(entity)->Entities();
        for (std::uint32_t i = 0; i < members.size; ++i) {
            AppendEntityLinkedItems(list, members.data[i].GetPointer(), walked);
        }
    } else if (entity->IsOfType(kRkAnnotationTreeElementType)) {
        const auto& items = static_cast<RkAnnotationTreeElement*>(entity)->LinkedItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            AppendOnce(list, items.data[i].GetPointer());
        }
    }
}

void FailOutput(RkSerialization& stream) {
    // An error already recorded in the stream is kept; the corrupted status is set just when there
    // was none.
    if (stream.GetStatus() == 0 && stream.GetOutput() != nullptr) {
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
}

int Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return static_cast<int>(PALVEX_TRACE_READ());
}

// A counted list of entities of one PRC type; other codes are read past.
template <class T>
int ReadEntities(RkDeserialization& stream, std::uint32_t type, RkgArray<RkgCountedPtr<T>>& out) {
    return palvex::detail::ReadPrcEntityList(stream, type, out) ? 1 : Failed(stream);
}

}  // namespace

// What the markups, entities and views share is collected here before anything is written, so that
// an item used by two markups goes out once.
struct RkProductMarkupSerializationHelper::Gathered {
    OnceList<RkMarkupLinkedItem> linkedItems;
    OnceList<RkMarkupLeader> leaders;
};

// Pending records are not copied: a copy made during a read starts with none and resolves nothing
// for the original.
RkProductMarkupSerializationHelper::RkProductMarkupSerializationHelper(const RkProductMarkupSerializationHelper& other)
    : markups(other.markups), markupCount(other.markupCount), writtenCount(other.writtenCount) {}

RkProductMarkupSerializationHelper::~RkProductMarkupSerializationHelper() = default;

// Linked items are listed in the order markups, annotation entities, views; leaders come from the
// markups alone. `writing` selects the non-const owner slots, otherwise the const ones are used.
// Both must give the same entities, or the preparation would cover other items than the write.
void RkProductMarkupSerializationHelper::Gather(Gathered& out, bool writing) {
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        RkMarkup* markup = markups.data[i].GetPointer();
        if (markup == nullptr) {
            continue;
        }
        AppendLinkedItems(out.linkedItems, *markup);
        for (std::uint32_t j = 0; j < markup->Leaders().size; ++j) {
            AppendLeaderChain(out.leaders, markup->Leaders().data[j].GetPointer());
        }
    }
    const RkAnnotationEntityList& entities = writing ? AnnotationEntities() : GetAnnotationEntities();
    RkgArray<RkAnnotationEntity*> walked;
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        AppendEntityLinkedItems(out.linkedItems, entities.data[i].GetPointer(), walked);
    }
    const RkViewList& views = writing ? Views() : GetViews();
    for (std::uint32_t i = 0; i < views.size; ++i) {
        if (RkView* view = views.data[i].GetPointer()) {
            AppendLinkedItems(out.linkedItems, *view);
        }
    }
}

int RkProductMarkupSerializationHelper::Write(RkSerialization& stream) {
    return stream.GetVersion() < kCurrentFormVersion ? WriteLegacy(stream) : WritePrc(stream);
}

int RkProductMarkupSerializationHelper::WritePrc(RkSerialization& stream) {
    Gathered gathered;
    Gather(gathered, true);
    // The order of the four lists is fixed by ReadPrc. Linked items must come before the markups,
    // because reading a markup looks for its items among the records made from this first list.
    stream.WriteUnsignedInteger(gathered.linkedItems.list.size);
    for (std::uint32_t i = 0; i < gathered.linkedItems.list.size; ++i) {
        gathered.linkedItems.list.data[i]->WritePRC(stream);
    }
    stream.WriteUnsignedInteger(gathered.leaders.list.size);
    for (std::uint32_t i = 0; i < gathered.leaders.list.size; ++i) {
        gathered.leaders.list.data[i]->WritePRC(stream);
    }
    stream.WriteUnsignedInteger(markups.size);
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        if (RkMarkup* markup = markups.data[i].GetPointer()) {
            markup->WritePRC(stream);
        }
    }
    const RkAnnotationEntityList& entities = AnnotationEntities();
    stream.WriteUnsignedInteger(entities.size);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* entity = entities.data[i].GetPointer()) {
            entity->WritePRC(stream);
        }
    }
    return 1;
}

// Gathers anew instead of sharing a result with WritePrc, so the markups, entities and views must
// not change between the two calls; an item added in between would be written unprepared.
void RkProductMarkupSerializationHelper::PrepareWritePrc(RkSerializationWriteContext& context) {
    Gathered gathered;
    Gather(gathered, false);
    for (std::uint32_t i = 0; i < gathered.linkedItems.list.size; ++i) {
        gathered.linkedItems.list.data[i]->PrepareWritePRC(context);
    }
    for (std::uint32_t i = 0; i < gathered.leaders.list.size; ++i) {
        gathered.leaders.list.data[i]->PrepareWritePRC(context);
    }
    for (std::uint32_t i = 0; i < markups.size; ++i) {
        if (RkMarkup* markup = markups.data[i].GetPointer()) {
            markup->PrepareWritePRC(context);
        }
    }
    const RkAnnotationEntityList& entities = GetAnnotationEntities();
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* entity = entities.data[i].GetPointer()) {
            entity->PrepareWritePRC(context);
        }
    }
}

// Goes depth first from a markup to the markups that refer to it. The index before the first
// markup is written by the caller, the later ones here, so the stream is a flat run of index and
// markup pairs. With the list A, B where B refers to A, it holds 0, A, 1, B. The entry at `index`
// must not be null.
bool RkProductMarkupSerializationHelper::WriteLegacyMarkup(RkSerialization& stream, std::uint32_t index,
                                                           RkgArray<std::uint8_t>& visited) {
    // A markup met twice is a cycle or a markup that refers to two others:
    // the block cannot place it once, so the write fails.
    if (visited.data[index] != 0) {
        return false;
    }
    visited.data[index] = 1;
    RkMarkup* markup = markups.data[index].GetPointer();
    markup->Serialize(stream);
    ++writtenCount;
    const RkArrayOfCyclicReferenceFathers* fathers = CyclicReferenceFathers(markup);
    bool placed = true;
    for (std::uint32_t i = 0; fathers != nullptr && i < fathers->GetCount(); ++i) {
        RkPRCAllBase* father = fathers->GetFather(i);
        // Fathers of other kinds can refer to a markup too; they have no place in this list and
        // are passed over.
        if (father == nullptr || !father->IsOfType(kRkMarkupType)) {
            continue;
        }
        const std::uint32_t at = GetMarkupIndex(RkgCountedPtr<RkMarkup>(static_cast<RkMarkup*>(father)));
        if (at == kNotFound) {
            break;
        }
        stream.WriteUnsignedInteger(at);
        // The call stands left of the && so that it runs even after an earlier father has failed;
        // the failure is still kept in `placed`.
        placed = WriteLegacyMarkup(stream, at, visited) && placed;
    }
    return placed;
}

int RkProductMarkupSerializationHelper::WriteLegacy(RkSerialization& stream) {
    // Both counters are set afresh, so the same helper can write more than once and GetMarkup
    // works on the current list.
    markupCount = markups.size;
    writtenCount = 0;
    stream.WriteUnsignedInteger(markupCount);
    // Here the block is the zero count alone. ReadLegacy makes the same test; the two must agree,
    // or the reader would take what follows for an entity count.
    if (markupCount == 0 && stream.GetVersion() < kCountedEmptyBlockVersion) {
        return 1;
    }
    RkgArray<std::uint8_t> visited;
    visited.Reserve(markupCount);
    for (std::uint32_t i = 0; i < markupCount; ++i) {
        // A null entry starts as visited and is never written, so writtenCount stays below
        // markupCount and the write fails at the check below.
        visited.Append(markups.data[i] ? 0 : 1);
    }
    bool placed = true;
    for (std::uint32_t i = 0; i < markupCount; ++i) {
        const RkMarkup* markup = markups.data[i].GetPointer();
        // The walk starts at markups that link to no other markup. If A and B refer to each other,
        // neither is a start: nothing is written, and 0 against a count of 2 is reported as a
        // failure.
        if (markup != nullptr && !markup->IsLinkedToMarkup()) {
            stream.WriteUnsignedInteger(i);
            placed = WriteLegacyMarkup(stream, i, visited) && placed;
        }
    }
    if (!placed || writtenCount != markupCount || stream.GetWriteContext() == nullptr) {
        FailOutput(stream);
        return 0;
    }
    // Opened once the markups are out, so that the helper is the context's current one just while
    // the annotation entities are written; the previous helper returns at the end of the scope.
    const palvex::detail::MarkupHelperScope scope(stream.GetWriteContext(), this);
    const RkAnnotationEntityList& entities = AnnotationEntities();
    stream.WriteUnsignedInteger(entities.size);
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (RkAnnotationEntity* entity = entities.data[i].GetPointer()) {
            entity->Serialize(stream);
        }
    }
    return 1;
}

int RkProductMarkupSerializationHelper::Read(RkDeserialization& stream) {
    return stream.GetVersion() < kCurrentFormVersion ? ReadLegacy(stream) : ReadPrc(stream);
}

int RkProductMarkupSerializationHelper::ReadPrc(RkDeserialization& stream) {
    // The scope spans the whole read and puts the previous helper back on every return, failures
    // included.
    const palvex::detail::MarkupHelperScope scope(stream.GetReadContext(), this);
    RkgArray<RkgCountedPtr<RkMarkupLinkedItem>> linkedItems;
    if (ReadEntities(stream, kPrcLinkedItemType, linkedItems) == 0) {
        return 0;
    }
    // Each record starts without a markup. Items that belong to trees or views keep it so, since
    // just the markups read below claim records.
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        AddPendingLinkedItem({RkgCountedPtr<RkMarkup>(), linkedItems.data[i], RkReferenceUniqueIdentifier()});
    }
    RkgArray<RkgCountedPtr<RkMarkupLeader>> leaders;
    if (ReadEntities(stream, kPrcLeaderType, leaders) == 0) {
        return 0;
    }
    if (!palvex::detail::ReadCount(stream, kEntryBits, markupCount)) {
        return Failed(stream);
    }
    // Markups collected before the read stay in the list ahead of the new ones; this index lets
    // HoldUnnamedMarkups look at the new ones alone.
    const std::uint32_t first = markups.size;
    // The markups of a block that fails leave the fathers of their items'
    // targets: read before the block, those would hold them.
    const auto drop = [this]() {
        for (std::uint32_t i = 0; i < markups.size; ++i) {
            if (RkMarkup* const markup = markups.data[i].GetPointer()) {
                markup->SetLinkedItemCount(0);
            }
        }
        return 0;
    };
    for (std::uint32_t i = 0; i < markupCount; ++i) {
        RkgCountedPtr<RkMarkup> markup;
        if (ReadPrcMarkup(stream, markup) == 0) {
            Failed(stream);
            return drop();
        }
        // A read may succeed without giving a markup. Nothing is appended then, so the list can
        // end up shorter than markupCount.
        if (markup) {
            markups.Append(markup);
            AttachMarkupToPendingLinkedItems(markup);
        }
    }
    if (ReadAnnotationEntities(stream, ReadPrcAnnotationEntity) == 0) {
        return drop();
    }
    // Resolving waits until markups and entities are read, so that a reference may name a markup
    // that comes later in the block.
    ResolvePendingLinkedItems(stream.GetReadContext());
    HoldUnnamedMarkups(first);
    return 1;
}

int RkProductMarkupSerializationHelper::ReadLegacy(RkDeserialization& stream) {
    // An index and a type id at least per markup.
    if (!palvex::detail::ReadCount(stream, 2 * kEntryBits, markupCount)) {
        return Failed(stream);
    }
    markups.Clear();
    markups.Reserve(markupCount);
    // All slots exist as null before the first markup is read, because the indices arrive in the
    // order of the writer's walk, not in list order: 1, 0, 2 is as good as 0, 1, 2.
    for (std::uint32_t i = 0; i < markupCount; ++i) {
        markups.Append(RkgCountedPtr<RkMarkup>());
    }
    if (markupCount == 0 && stream.GetVersion() < kCountedEmptyBlockVersion) {
        return 1;
    }
    for (std::uint32_t i = 0; i < markupCount; ++i) {
        std::uint32_t index = 0;
        RkgCountedPtr<RkMarkup> markup;
        // The index is checked before the markup is created, so a value outside the list ends the
        // read without touching a slot.
        if (stream.ReadUnsignedInteger(index) == 0 || index >= markupCount ||
            CreateMarkupFromTypeId(stream, markup) == 0) {
            return Failed(stream);
        }
        markups.data[index] = markup;
    }
    const palvex::detail::MarkupHelperScope scope(stream.GetReadContext(), this);
    if (ReadAnnotationEntities(stream, CreateAnnotationEntityFromTypeId) == 0) {
        return 0;
    }
    HoldUnnamedMarkups(0);
    return 1;
}

// Names are collected from the owner's entities, so those of the block must have been added by
// now; called earlier, it would hand over markups that an entity does name.
void RkProductMarkupSerializationHelper::HoldUnnamedMarkups(std::uint32_t first) {
    RkMarkupList named;
    {
        palvex::detail::MarkupCollection collection(named, nullptr);
        const RkAnnotationEntityList& entities = GetAnnotationEntities();
        for (std::uint32_t i = 0; i < entities.size; ++i) {
            if (RkAnnotationEntity* const entity = entities.data[i].GetPointer()) {
                collection.Add(*entity);
            }
        }
    }
    std::unordered_set<const RkMarkup*> seen;
    for (std::uint32_t i = 0; i < named.size; ++i) {
        seen.insert(named.data[i].GetPointer());
    }
    for (std::uint32_t i = first; i < markups.size; ++i) {
        // Starting from the named markups, the set filters both these and repeats: with A named
        // and A, B, B read, B is handed over once. Slots left null are skipped.
        if (markups.data[i] && seen.insert(markups.data[i].GetPointer()).second) {
            HoldUnnamedMarkup(markups.data[i]);
        }
    }
}

void RkProductMarkupSerializationHelper::HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& /*markup*/) {}

// `read` fits the layout: one function for PRC, another for legacy. Entities added before a
// failure stay with the owner.
int RkProductMarkupSerializationHelper::ReadAnnotationEntities(RkDeserialization& stream, EntityReader read) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return Failed(stream);
    }
    ReserveAnnotationEntities(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkAnnotationEntity> entity;
        if (read(stream, entity) == 0) {
            return Failed(stream);
        }
        if (entity) {
            AddAnnotationEntity(entity);
        }
    }
    return 1;
}

std::uint32_t RkProductMarkupSerializationHelper::GetMarkupIndex(const RkgCountedPtr<RkMarkup>& markup) const {
    const std::int32_t at = markups.Find(markup);
    return at < 0 ? kNotFound : static_cast<std::uint32_t>(at);
}

// Both limits are needed: markupCount is set before a PRC read has filled the list, and is 0 in a
// new helper until a read or a legacy write sets it.
RkMarkup* RkProductMarkupSerializationHelper::GetMarkup(std::int32_t index) const {
    if (index < 0 || static_cast<std::uint32_t>(index) >= markupCount ||
        static_cast<std::uint32_t>(index) >= markups.size) {
        return nullptr;
    }
    return markups.data[index].GetPointer();
}

std::uint32_t RkProductMarkupSerializationHelper::AddPendingLinkedItem(const RkPendingLinkedItem& record) {
    return pending.Append(record);
}

void RkProductMarkupSerializationHelper::AttachMarkupToPendingLinkedItems(const RkgCountedPtr<RkMarkup>& markup) {
    if (!markup) {
        return;
    }
    const auto& items = markup->LinkedItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        // Records without a markup must stand before those with one, as the scan stops at the
        // first that has one. From X, Y, Z a markup with item Y makes X, Z, Y, and the next scan
        // sees X and Z.
        for (std::uint32_t j = 0; j < pending.size && !pending.data[j].Markup; ++j) {
            if (pending.data[j].LinkedItem.GetPointer() != items.data[i].GetPointer()) {
                continue;
            }
            // Copied before the removal, which ends the life of the slot in the list.
            RkPendingLinkedItem record = pending.data[j];
            pending.RemoveAt(j);
            record.Markup = markup;
            pending.Append(record);
            break;
        }
    }
}

std::uint32_t RkProductMarkupSerializationHelper::ResolvePendingLinkedItems(RkDeserializationContext* context) {
    if (context == nullptr) {
        return 0;
    }
    for (std::uint32_t i = 0; i < pending.size; ++i) {
        RkPendingLinkedItem& record = pending.data[i];
        RkMarkupLinkedItem* item = record.LinkedItem.GetPointer();
        // Passed over are records without an item or with a negative reference index, and items
        // that already have a target, which is kept.
        if (item == nullptr || record.Reference.Index < 0 || item->GetMainTarget() != nullptr ||
            !item->IsOfType(kRkMarkupLinkedItemType)) {
            continue;
        }
        RkPRCAllBase* target = context->ResolveReference(record.Reference);
        // A reference that leads nowhere or to something other than a markup leaves the item
        // without target; the read does not fail for it.
        if (target == nullptr || !target->IsOfType(kRkMarkupType)) {
            continue;
        }
        item->SetReferencedEntity(target);
        // An item that no markup of the block claimed still gets its target, but no referring
        // father.
        if (record.Markup) {
            item->AddReferenceFather(record.Markup.GetPointer(), true);
        }
    }
    return 0;
}

void RkProductMarkupSerializationHelper::SetFather(RkPRCAllBase* /*father*/) {}

RkPRCAllBase* RkProductMarkupSerializationHelper::GetFather() const { return nullptr; }

RkProductDefinitionMarkupSerializationHelper::RkProductDefinitionMarkupSerializationHelper(RkProductDefinition* owner)
    : OwnerMarkupSerializationHelper(owner) {
    // Collected once, at construction: markups the owner gains later are not in this helper's
    // list.
    if (owner != nullptr) {
        owner->CollectMarkups(Markups());
    }
}

RkProductOccurenceMarkupSerializationHelper::RkProductOccurenceMarkupSerializationHelper(RkProductOccurence* owner)
    : OwnerMarkupSerializationHelper(owner) {
    if (owner != nullptr && (owner->AnnotationEntities().size != 0 || owner->Markups().size != 0)) {
        owner->CollectMarkups(Markups(), nullptr);
    }
}

void RkProductOccurenceMarkupSerializationHelper::HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    if (owner != nullptr) {
        owner->AddMarkup(markup);
    }
}

RkPartDefinitionMarkupSerializationHelper::RkPartDefinitionMarkupSerializationHelper(RkPartDefinition* owner)
    : OwnerMarkupSerializationHelper(owner) {
    if (owner != nullptr) {
        owner->CollectMarkups(Markups(), nullptr);
    }
}

void RkPartDefinitionMarkupSerializationHelper::HoldUnnamedMarkup(const RkgCountedPtr<RkMarkup>& markup) {
    // Without an owner the markup stays in this helper's list alone.
    if (owner != nullptr) {
        owner->AddMarkup(markup);
    }
}

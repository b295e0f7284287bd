/*
 * Builds the byte keys that name entities across sub-files and keeps lists of them on product
 * definitions and occurrences. A key opens with a type id and identifiers; relationships,
 * occurrences and definitions can add product information, and items add the headers of their
 * members. The writers only append, so an attach function gathers many keys in one byte array
 * while a word array beside it records depths and sizes. GetKeys cuts that array apart again and
 * needs the version the list was built at, since the form changes at 5123. EntityKeyListScope ties
 * a list's life to one short-mode write.
 */
#include "serialization/product/RkEntityKeyRecords.h"

#include "base/RkPRCBase.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/util/RkWalkDepth.h"
#include "geometry/RkRepresentationItem.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "model/RkGeometricSet.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductInformation.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "streaming/ProductStatusRecord.h"
#include "streaming/RkMemorySections.h"
#include "streaming/RkSerialization.h"
#include "serialization/product/RkNativeOccurrences.h"
#include "serialization/items/RkItemBlockRecord.h"

namespace {

// Key lists carry depths from this version on.
constexpr std::uint32_t kKeyDepthsVersion = 5123;

// A step answers through its specific base data alone: without that record the result is null and
// the base class test is not tried. The pointer leads into the entity's own data, so it must not
// outlive it.
const RkIdentifierTriple* IdentifiersOf(const RkPRCAllBase& entity) {
    if (entity.IsOfType(kRkStepType)) {
        const RkSpecificBaseData* record = static_cast<const RkStep&>(entity).GetSpecificBaseData();
        return record != nullptr ? &record->Identifiers() : nullptr;
    }
    if (entity.IsOfType(kRkPRCBaseType)) {
        return &static_cast<const RkPRCBase&>(entity).Identifiers();
    }
    return nullptr;
}

// The first value decides whether a second follows. Persistent identifier 7 writes just 7;
// persistent 0 with CAD identifier 12 writes 0, 12; a null triple writes 0, 0. Whoever reads the
// key has to branch the same way or loses its place in the stream.
void WriteIdentifiers(RkSerialization& stream, const RkIdentifierTriple* identifiers) {
    const std::uint32_t persistent = identifiers != nullptr ? identifiers->CadPersistentIdentifier : 0;
    stream.WriteUnsignedInteger(persistent);
    if (persistent == 0) {
        stream.WriteUnsignedInteger(identifiers != nullptr ? identifiers->CadIdentifier : 0);
    }
}

std::uint32_t HeaderSection(const RkPRCAllBase& entity, std::uint32_t version, RkKeyBytes& bytes) {
    return palvex::detail::WriteMemorySection(
        version, nullptr,
        [&](RkSerialization& stream, RkSerializationWriteContext&) { WriteEntityKeyHeader(stream, entity); }, bytes);
}

// The parent's section and its word pair go out before those of its members. A set at depth 0 with
// two points yields the words 0, s0, 1, s1, 1, s2, where each s is the size of that one section,
// not of the subtree.
void WriteItemTree(const RkRepresentationItem& item, std::uint32_t version, std::uint32_t depth, RkKeyBytes& bytes,
                   RkgArray<std::uint32_t>& words) {
    // Sets can hold sets, so each level is checked before it writes or recurses further.
    palvex::detail::CheckWalkDepth(depth);
    const std::uint32_t size = HeaderSection(item, version, bytes);
    words.Append(depth);
    words.Append(size);
    if (version < kKeyDepthsVersion) {
        return;
    }
    const auto members = [&](const RkgArray<RkgCountedPtr<RkRepresentationItem>>& list) {
        for (std::uint32_t i = 0; i < list.size; ++i) {
            // A null member leaves neither a section nor a word pair, so a key's place in the list
            // is not the member's index.
            if (list.data[i]) {
                WriteItemTree(*list.data[i], version, depth + 1, bytes, words);
            }
        }
    };
    if (item.IsOfType(kRkGeometricSetType)) {
        // The cast only opens the set's list accessors; the lists are read and not changed. Their
        // order here fixes the order of the bytes, and keys are compared byte for byte on reading,
        // so reordering these calls would break the match with stored keys.
        auto& set = const_cast<RkGeometricSet&>(static_cast<const RkGeometricSet&>(item));
        members(set.Points());
        members(set.Curves());
        members(set.Surfaces());
        members(set.Entities());
    } else if (item.IsOfType(kRkOldFeatureBasedEntityType)) {
        members(static_cast<const RkOldFeatureBasedEntity&>(item).ResultItems());
    }
}

RkgAdditionalDataBaseTypes* NewKeyList() { return new RkgAdditionalDataBaseTypes(kRkItemBlockRecordKey, 1, 1); }

// Each attach removes the entry first.
void Attach(RkgObjectWithAdditionalData& owner, RkgAdditionalDataBaseTypes* list) {
    // Holds a reference while the old entry is removed and the new one added, and drops it on
    // return, so the list then lives by the owner's entry.
    const RkgCountedPtr<RkgAdditionalDataBaseTypes> held(list);
    RemoveItemBlockRecord(owner);
    owner.AddAdditionalData(list);
}

// A missing entry or one of another type returns -1 with the caller's arrays untouched. Failures
// after the two clears leave both arrays empty, so no partial result gets out.
std::int32_t GetKeys(const RkgObjectWithAdditionalData& entity, std::uint32_t version,
                     RkgArray<std::uint32_t>& depths, RkgArray<RkKeyBytes>& keys) {
    const std::int32_t at = entity.FindAdditionalData(kRkItemBlockRecordKey);
    if (at < 0) {
        return -1;
    }
    const RkgAdditionalData* entry = entity.GetAdditionalDataList()->data[at].GetPointer();
    if (entry == nullptr || !entry->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return -1;
    }
    depths.Clear();
    keys.Clear();
    if (version < kKeyDepthsVersion) {
        // One size per key: the item-block record's own form.
        const std::uint32_t count = palvex::detail::ItemBlockCount(*entry);
        const auto& record = static_cast<const RkgAdditionalDataBaseTypes&>(*entry);
        if (count != record.words.size) {
            return -1;
        }
        for (std::uint32_t i = 0; i < count; ++i) {
            RkKeyBytes key;
            palvex::detail::ItemBlockAt(*entry, i, key);
            depths.Append(0);
            keys.Append(key);
        }
        return 0;
    }
    const auto& list = static_cast<const RkgAdditionalDataBaseTypes&>(*entry);
    // Each key takes a depth and a size, so an odd number of words cannot be a valid list.
    if (list.words.size % 2 != 0) {
        return -1;
    }
    // 64 bits keep the bound check from wrapping: at start 10 a size of 0xFFFFFFFF sums to
    // 4294967305 and is refused, where 32 bits would give 9 and pass.
    std::uint64_t start = 0;
    for (std::uint32_t i = 0; i + 1 < list.words.size; i += 2) {
        const std::uint32_t size = list.words.data[i + 1];
        if (start + size > list.bytes.size) {
            depths.Clear();
            keys.Clear();
            return -1;
        }
        // The words 0, 12, 1, 8 over 20 bytes give a key of bytes 0 to 11 at depth 0 and one of
        // bytes 12 to 19 at depth 1. Bytes beyond the last size are not reported.
        depths.Append(list.words.data[i]);
        keys.Append(RkKeyBytes(size, list.bytes.data + start));
        start += size;
    }
    return 0;
}

}  // namespace

void WriteEntityKeyHeader(RkSerialization& stream, const RkPRCAllBase& entity) {
    // The type id stands first so that a key's class can be read before the rest is interpreted.
    stream.WriteTypeId(entity.GetType());
    WriteIdentifiers(stream, IdentifiersOf(entity));
}

// Appends to `bytes` without clearing them. Null adds nothing and gives -1; a reference on a
// topological item also adds nothing but gives 0. An occurrence or a product definition gets only
// the header here; their fuller keys come from their own writers below.
std::int32_t WriteEntityKey(const RkPRCAllBase* entity, std::uint32_t version, RkKeyBytes& bytes) {
    if (entity == nullptr) {
        return -1;
    }
    if (entity->IsOfType(kRkProductRelationshipType)) {
        WriteProductRelationshipKey(static_cast<const RkProductRelationship&>(*entity), version, bytes);
    } else if (entity->IsOfType(kRkRepresentationItemType)) {
        // The depths and sizes are dropped, so a single item's key is its sections end to end,
        // with no word list beside them.
        RkgArray<std::uint32_t> scratch;
        WriteRepresentationItemKeys(static_cast<const RkRepresentationItem&>(*entity), version, 0, bytes, scratch);
    } else if (!entity->IsOfType(kRkReferenceOnTopoItemType)) {
        HeaderSection(*entity, version, bytes);
    }
    return 0;
}

std::uint32_t WriteProductRelationshipKey(const RkProductRelationship& relationship, std::uint32_t version,
                                          RkKeyBytes& bytes) {
    const RkProductDefinition* son = RkProductDefinition::SonDefinition(relationship);
    return palvex::detail::WriteMemorySection(
        version, nullptr,
        [&](RkSerialization& stream, RkSerializationWriteContext&) {
            WriteEntityKeyHeader(stream, relationship);
            const RkSpecificBaseData* record = son != nullptr ? son->GetSpecificBaseData() : nullptr;
            // The flag tells whether the son's identifiers follow; a missing son and a son without
            // a record both write 0. The product information after it has no flag of its own.
            stream.WriteBoolean(record != nullptr ? 1 : 0);
            if (record != nullptr) {
                WriteIdentifiers(stream, &record->Identifiers());
            }
            if (son != nullptr && son->GetProductInformation() != nullptr) {
                son->GetProductInformation()->Serialize(stream, palvex::detail::StatusRecordOf(son->Status()));
            }
        },
        bytes);
}

std::uint32_t WriteProductOccurrenceKey(RkProductOccurence& occurrence, std::uint32_t version, bool withFathers,
                                        RkKeyBytes& bytes) {
    return palvex::detail::WriteMemorySection(
        version, nullptr,
        [&](RkSerialization& stream, RkSerializationWriteContext&) {
            WriteEntityKeyHeader(stream, occurrence);
            if (withFathers) {
                std::uint32_t level = 0;
                // Headers run from the nearest father upwards and stop at the first one that is
                // null or not an occurrence. Neither a count nor an end mark is written.
                for (RkStep* father = occurrence.GetFather();
                     father != nullptr && father->IsOfType(kRkProductOccurenceType);
                     father = static_cast<RkProductOccurence*>(father)->GetFather()) {
                    palvex::detail::CheckWalkDepth(++level);
                    WriteEntityKeyHeader(stream, *father);
                }
            }
            const RkgOwnedPtr<RkProductInformation>& information = occurrence.GetEffectiveProductInformation();
            if (!information.IsNull()) {
                // The effective information can come from another occurrence, so the status flags
                // are taken from the defining occurrence and not from this one.
                information->Serialize(stream,
                                       palvex::detail::StatusRecordOf(occurrence.GetDefiningOccurrence()->Status()));
            }
        },
        bytes);
}

std::uint32_t WriteProductDefinitionKey(const RkProductDefinition& definition, std::uint32_t version,
                                        RkKeyBytes& bytes) {
    // The section size is dropped: unlike the relationship and occurrence writers, this one
    // returns 0, and a caller that needs the length must compare `bytes.size` before and after.
    palvex::detail::WriteMemorySection(
        version, nullptr,
        [&](RkSerialization& stream, RkSerializationWriteContext&) {
            WriteEntityKeyHeader(stream, definition);
            if (const RkProductInformation* information = definition.GetProductInformation()) {
                information->Serialize(stream, palvex::detail::StatusRecordOf(definition.Status()));
            }
        },
        bytes);
    return 0;
}

std::uint32_t WriteRepresentationItemKeys(const RkRepresentationItem& item, std::uint32_t version, std::uint32_t depth,
                                          RkKeyBytes& bytes, RkgArray<std::uint32_t>& words) {
    // `words` may already hold the pairs of earlier items. With 6 words present, this item's depth
    // lands at index 6 and its own size at 7, ahead of any member's pair, which is why first + 1
    // is the size to return.
    const std::uint32_t first = words.size;
    WriteItemTree(item, version, depth, bytes, words);
    return words.data[first + 1];
}

std::uint32_t AttachProductDefinitionKeys(RkProductDefinition& definition, std::uint32_t version) {
    RkgAdditionalDataBaseTypes* list = NewKeyList();
    const RkProductDefinition::ItemList& items = definition.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (items.data[i]) {
            WriteRepresentationItemKeys(*items.data[i], version, 0, list->bytes, list->words);
        }
    }
    const RkProductDefinition::SonList& sons = definition.Sons();
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (sons.data[i]) {
            // Relationships have no tree and take depth 0 like top-level items, so a depth of 0
            // marks the start of each new item or son.
            list->words.Append(0);
            list->words.Append(WriteProductRelationshipKey(*sons.data[i], version, list->bytes));
        }
    }
    // The old list is replaced only after all keys are written; an exception before this point
    // leaves the definition's previous list in place.
    Attach(definition, list);
    return 0;
}

std::uint32_t AttachProductOccurrenceKeys(RkProductOccurence& occurrence, std::uint32_t version) {
    RkgAdditionalDataBaseTypes* list = NewKeyList();
    if (const RkgCountedPtr<RkPartDefinition>& part = occurrence.GetEffectivePartDefinition()) {
        const RkPartDefinition::ItemList& items = part->RepresentationItems();
        for (std::uint32_t i = 0; i < items.size; ++i) {
            if (items.data[i]) {
                WriteRepresentationItemKeys(*items.data[i], version, 0, list->bytes, list->words);
            }
        }
    }
    RkProductOccurenceList sons;
    occurrence.CollectSons(sons);
    for (std::uint32_t i = 0; i < sons.size; ++i) {
        if (sons.data[i]) {
            list->words.Append(0);
            // The sons' keys leave out the father headers.
            list->words.Append(WriteProductOccurrenceKey(*sons.data[i], version, false, list->bytes));
        }
    }
    Attach(occurrence, list);
    return 0;
}

std::uint32_t ClearProductDefinitionKeys(RkProductDefinition& definition) {
    RemoveItemBlockRecord(definition);
    return 0;
}

std::uint32_t ClearProductOccurrenceKeys(RkProductOccurence& occurrence) {
    RemoveItemBlockRecord(occurrence);
    return 0;
}

std::int32_t GetProductDefinitionKeys(const RkgObjectWithAdditionalData& entity, std::uint32_t version,
                                      RkgArray<std::uint32_t>& depths, RkgArray<RkKeyBytes>& keys) {
    return GetKeys(entity, version, depths, keys);
}

std::int32_t GetProductOccurrenceKeys(const RkgObjectWithAdditionalData& entity, std::uint32_t version,
                                      RkgArray<std::uint32_t>& depths, RkgArray<RkKeyBytes>& keys) {
    return GetKeys(entity, version, depths, keys);
}

// The entity's key at the stream's version: its byte count, then the bytes.
std::uint32_t RkSerialization::WriteEntityKey(const RkPRCAllBase* entity) {
    RkgArray<std::uint8_t> bytes;
    // The key is built in memory first because its byte count must precede it. A null entity
    // leaves the array empty and goes out as a count of 0.
    ComputeEntityKey(entity, GetVersion(), bytes);
    std::uint32_t written = WriteUnsignedInteger(bytes.size);
    for (std::uint32_t i = 0; i < bytes.size; ++i) {
        written = WriteCharacter(bytes.data[i]);
    }
    return written;
}

namespace palvex::detail {

EntityKeyListScope::EntityKeyListScope(RkProductDefinition& definition, RkSerialization& stream) {
    if (stream.IsShortMode()) {
        AttachProductDefinitionKeys(definition, stream.GetVersion());
        // Set only once the list is attached, so outside short mode the destructor leaves the
        // entity's records alone. The pointer does not keep the entity alive: it must outlive the
        // scope.
        owner = &definition;
    }
}

EntityKeyListScope::EntityKeyListScope(RkProductOccurence& occurrence, RkSerialization& stream) {
    if (stream.IsShortMode()) {
        AttachProductOccurrenceKeys(occurrence, stream.GetVersion());
        owner = &occurrence;
    }
}

// Removes the list without bringing back one that hung on the entity before the scope, since
// attaching had already replaced it.
EntityKeyListScope::~EntityKeyListScope() {
    if (owner != nullptr) {
        RemoveItemBlockRecord(*owner);
    }
}

}  // namespace palvex::detail

/*
 * Entities are filed and found in two steps: a sorted list of type tables is searched for the PRC
 * type, then that table is searched for the identifier. A type table starts as an array sorted by
 * identifier and moves to a hash map once it is full, so at most one of the two forms exists and
 * lookups test the map first. AddReadEntity and ReplaceReadEntity take both keys from the entity
 * through GetEntityUniqueId, so an identifier changed after filing no longer leads to the entry.
 * The tables hold plain entity pointers and do not delete the entities.
 */
#include "streaming/RkUniqueIdTables.h"

#include <algorithm>

#include "base/RkPRCBase.h"
#include "base/RkStep.h"

namespace {

constexpr std::uint32_t kStepKind = 1000041;
constexpr std::uint32_t kPrcBaseKind = 1000044;
constexpr std::uint32_t kNotStored = 0xFFFFFFFF;
// Buckets of the map form; a fixed table, so sized for large files.
constexpr std::uint32_t kMapBuckets = 65521;

}  // namespace

// The members start empty and the assignment fills them, so the copy logic exists once.
RkUniqueIdTypeTable::RkUniqueIdTypeTable(const RkUniqueIdTypeTable& other) : type(other.type) { *this = other; }

RkUniqueIdTypeTable& RkUniqueIdTypeTable::operator=(const RkUniqueIdTypeTable& other) {
    // Without this test a self-assignment would reset the array or map below before copying from
    // it.
    if (this == &other) {
        return *this;
    }
    type = other.type;
    byEntity = other.byEntity;
    writtenFlags = other.writtenFlags;
    entityPlace = other.entityPlace;
    assigned = other.assigned;
    byIdentifier.reset();
    byIdentifierMap.reset();
    if (other.byIdentifier) {
        byIdentifier = std::make_unique<RkgArray<RkUniqueIdEntry>>(*other.byIdentifier);
    }
    // The map is rebuilt pair by pair into a table of its own, and the number of pairs ends the
    // walk. The entity pointers are copied as they are, so both tables name the same entities.
    if (other.byIdentifierMap) {
        byIdentifierMap = std::make_unique<RkMapPtrToPtr>(10);
        byIdentifierMap->InitHashTable(kMapBuckets);
        RkMapPtrToPtr::Position position = RkMapPtrToPtr::StartPosition();
        for (std::uintptr_t i = 0; i < other.byIdentifierMap->GetCount(); ++i) {
            std::uintptr_t key = 0;
            std::uintptr_t value = 0;
            other.byIdentifierMap->GetNextAssoc(position, key, value);
            (*byIdentifierMap)[key] = value;
        }
    }
    return *this;
}

RkUniqueIdTypeTable::~RkUniqueIdTypeTable() = default;

// Needs the array form: byIdentifier is read without a test. Dropping the array at the end keeps a
// single form in use, as later calls choose by which pointer is set.
void RkUniqueIdTypeTable::MoveToMap() {
    byIdentifierMap = std::make_unique<RkMapPtrToPtr>(10);
    byIdentifierMap->InitHashTable(kMapBuckets);
    for (std::uint32_t i = 0; i < byIdentifier->size; ++i) {
        const RkUniqueIdEntry& entry = byIdentifier->data[i];
        (*byIdentifierMap)[entry.Identifier] = reinterpret_cast<std::uintptr_t>(entry.Entity);
    }
    byIdentifier.reset();
}

// The result depends on the form: the position in the array, which a later insertion of a smaller
// identifier can shift, or the identifier itself once the map is in use.
std::uint32_t RkUniqueIdTypeTable::AddByUniqueId(RkPRCAllBase* entity, std::uint32_t identifier) {
    if (!byIdentifier && !byIdentifierMap) {
        byIdentifier = std::make_unique<RkgArray<RkUniqueIdEntry>>();
    }
    // The test runs before the search for a duplicate, so with 4096 entries filed the next call
    // moves to the map even if it only replaces an entity.
    if (byIdentifier && byIdentifier->size == kMapThreshold) {
        MoveToMap();
    }
    if (byIdentifierMap) {
        (*byIdentifierMap)[identifier] = reinterpret_cast<std::uintptr_t>(entity);
        return identifier;
    }
    RkgArray<RkUniqueIdEntry>& list = *byIdentifier;
    // Entities mostly arrive in increasing order: scan from the end.
    std::uint32_t at = list.size;
    while (at > 0 && identifier <= list.data[at - 1].Identifier) {
        if (identifier == list.data[at - 1].Identifier) {
            list.data[at - 1].Entity = entity;
            return at - 1;
        }
        --at;
    }
    // The blank entry makes room for the shift. With 3, 7, 9 filed and 5 arriving, the scan stops
    // at 1, 7 and 9 move up to places 2 and 3, and 5 goes in at 1. The data pointer is read again
    // after Append, which may move the storage.
    list.Append(RkUniqueIdEntry{});
    std::move_backward(list.data + at, list.data + list.size - 1, list.data + list.size);
    list.data[at] = RkUniqueIdEntry{entity, identifier};
    return at;
}

RkPRCAllBase* RkUniqueIdTypeTable::FindByUniqueId(std::uint32_t identifier) const {
    if (byIdentifierMap) {
        std::uintptr_t value = 0;
        return byIdentifierMap->Lookup(identifier, value) ? reinterpret_cast<RkPRCAllBase*>(value) : nullptr;
    }
    if (!byIdentifier) {
        return nullptr;
    }
    const RkUniqueIdEntry* begin = byIdentifier->data;
    const RkUniqueIdEntry* end = begin + byIdentifier->size;
    const RkUniqueIdEntry* found = std::lower_bound(
        begin, end, identifier, [](const RkUniqueIdEntry& e, std::uint32_t id) { return e.Identifier < id; });
    // The search stops at the first identifier not below the wanted one, so looking for 5 among 3,
    // 7, 9 lands on 7 and the equality test turns that into null.
    return found != end && found->Identifier == identifier ? found->Entity : nullptr;
}

std::int32_t RkUniqueIdTypeTable::ReplaceByUniqueId(std::uint32_t identifier, RkPRCAllBase* entity) {
    if (byIdentifierMap) {
        (*byIdentifierMap)[identifier] = reinterpret_cast<std::uintptr_t>(entity);
        return 0;
    }
    if (!byIdentifier) {
        return -1;
    }
    RkUniqueIdEntry* begin = byIdentifier->data;
    RkUniqueIdEntry* end = begin + byIdentifier->size;
    RkUniqueIdEntry* found = std::lower_bound(
        begin, end, identifier, [](const RkUniqueIdEntry& e, std::uint32_t id) { return e.Identifier < id; });
    if (found == end || found->Identifier != identifier) {
        return -1;
    }
    found->Entity = entity;
    return 0;
}

// The list owns its type tables through plain pointers; the class cannot be copied, so each is
// deleted once.
RkUniqueIdTables::~RkUniqueIdTables() {
    for (std::uint32_t i = 0; i < tables.size; ++i) {
        delete tables.data[i];
    }
}

RkUniqueIdTypeTable* RkUniqueIdTables::TableFor(std::uint32_t prcType, bool create) {
    RkUniqueIdTypeTable** begin = tables.data;
    RkUniqueIdTypeTable** end = begin + tables.size;
    RkUniqueIdTypeTable** found = std::lower_bound(
        begin, end, prcType, [](const RkUniqueIdTypeTable* t, std::uint32_t key) { return t->GetPrcType() < key; });
    if (found != end && (*found)->GetPrcType() == prcType) {
        return *found;
    }
    if (!create) {
        return nullptr;
    }
    // The place is kept as an index because Append may move the array, leaving begin and found
    // pointing at old storage.
    const std::uint32_t at = static_cast<std::uint32_t>(found - begin);
    auto* table = new RkUniqueIdTypeTable(prcType);
    tables.Append(nullptr);
    std::move_backward(tables.data + at, tables.data + tables.size - 1, tables.data + tables.size);
    tables.data[at] = table;
    return table;
}

const RkUniqueIdTypeTable* RkUniqueIdTables::GetTypeTable(std::uint32_t prcType) const {
    // The cast is harmless because with create false TableFor changes nothing.
    return const_cast<RkUniqueIdTables*>(this)->TableFor(prcType, false);
}

std::uint32_t RkUniqueIdTables::AddReadEntity(RkPRCAllBase* entity, std::uint32_t noIdentifier) {
    if (entity == nullptr) {
        return kNotStored;
    }
    const std::uint32_t identifier = GetEntityUniqueId(*entity, noIdentifier);
    // Entities of one type without an identifier all share the entry at noIdentifier, where the
    // last one filed replaces the one before.
    return TableFor(entity->GetPRCType(), true)->AddByUniqueId(entity, identifier);
}

RkPRCAllBase* RkUniqueIdTables::FindByUniqueId(std::uint32_t prcType, std::uint32_t identifier) const {
    const RkUniqueIdTypeTable* table = GetTypeTable(prcType);
    return table != nullptr ? table->FindByUniqueId(identifier) : nullptr;
}

std::int32_t RkUniqueIdTables::ReplaceReadEntity(RkPRCAllBase* entity, RkPRCAllBase* old, std::uint32_t noIdentifier) {
    if (entity == nullptr || old == nullptr) {
        return -1;
    }
    // The place is the one the old entity was filed in: what the stand-in
    // stores itself (another type, an identifier its own record cleared)
    // does not move it. Left there, the old entry would name an entity its
    // reader is about to free.
    const std::uint32_t identifier = GetEntityUniqueId(*old, noIdentifier);
    // The entry at noIdentifier is shared, so it cannot stand for one particular entity.
    if (identifier == noIdentifier) {
        return -1;
    }
    RkUniqueIdTypeTable* table = TableFor(old->GetPRCType(), false);
    // A newer entity may have taken over the identifier since old was filed; comparing the pointer
    // keeps that one from being overwritten.
    if (table == nullptr || table->FindByUniqueId(identifier) != old) {
        return -1;
    }
    return table->ReplaceByUniqueId(identifier, entity);
}

std::uint32_t GetEntityUniqueId(const RkPRCAllBase& entity, std::uint32_t fallback) {
    if (entity.IsOfType(kStepKind)) {
        const RkSpecificBaseData* record = static_cast<const RkStep&>(entity).GetSpecificBaseData();
        // A step without a record is treated like an entity that stores no identifier.
        return record != nullptr ? record->Identifiers().PrcUniqueIdentifier : fallback;
    }
    if (entity.IsOfType(kPrcBaseKind)) {
        return static_cast<const RkPRCBase&>(entity).Identifiers().PrcUniqueIdentifier;
    }
    return fallback;
}

void SetEntityUniqueId(RkPRCAllBase& entity, std::uint32_t identifier) {
    if (entity.IsOfType(kStepKind)) {
        auto& step = static_cast<RkStep&>(entity);
        // The identifier lives in the record, so a step without one needs it created before the
        // write below.
        if (step.GetSpecificBaseData() == nullptr) {
            step.SetSpecificBaseData(new RkSpecificBaseData());
        }
        step.GetSpecificBaseData()->Identifiers().PrcUniqueIdentifier = identifier;
    } else if (entity.IsOfType(kPrcBaseKind)) {
        static_cast<RkPRCBase&>(entity).Identifiers().PrcUniqueIdentifier = identifier;
    }
}

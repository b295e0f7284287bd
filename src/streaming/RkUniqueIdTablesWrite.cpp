// The write side of the entity tables: identifiers handed out per file
// structure, the written marks, and the digest behind a file structure's UUID.
#include <algorithm>

#include "base/RkPRCAllBase.h"
#include "base/RkTypeIds.h"
#include "model/RkFileStructure.h"
#include "streaming/RkReferencableTypes.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkUniqueIdTables.h"

namespace {

// Also the entry value of registered entities that cannot be referenced, so several entries of one
// table may carry it; it is not recorded as assigned.
constexpr std::uint32_t kNoIdentifier = 0xFFFFFFFF;
// Counted in entries over all tables together: after a table of 70 entries, one of 50 adds its
// first 30.
constexpr std::uint32_t kDigestBudget = 100;

// Written without tracking: their items are tracked instead.
bool IsUntrackedType(std::uint32_t prcType) { return prcType == 232 || prcType == 237 || prcType == 239; }

}  // namespace

// The answer indexes byEntity and writtenFlags alike; -1 means the entity is not registered.
std::int32_t RkUniqueIdTypeTable::FindEntity(const RkPRCAllBase* entity) const {
    const auto found = entityPlace.find(entity);
    return found != entityPlace.end() ? static_cast<std::int32_t>(found->second) : -1;
}

bool RkUniqueIdTypeTable::IsAssigned(std::uint32_t identifier) const { return assigned.count(identifier) != 0; }

void RkUniqueIdTypeTable::RecordAssigned(std::uint32_t identifier) { assigned.insert(identifier); }

// Registers the entity on its first call; later calls answer the same identifier, whatever
// keepExisting says. With next at 10, a stored 7 is kept if this table has not given it out; a
// stored 0, 12 or repeated 7 is replaced by 10, and next becomes 11.
std::uint32_t RkUniqueIdTypeTable::GetOrAssignUniqueId(RkPRCAllBase* entity, bool keepExisting, std::uint32_t& next) {
    const std::int32_t registered = FindEntity(entity);
    if (registered >= 0) {
        return byEntity.data[registered].Identifier;
    }
    std::uint32_t identifier = kNoIdentifier;
    if (IsReferencableEntity(entity)) {
        const std::uint32_t stored = GetEntityUniqueId(*entity, 0);
        // A stored identifier at or above next is refused because the counter would reach it later
        // and hand it out twice.
        if (keepExisting && stored != 0 && stored < next && !IsAssigned(stored)) {
            identifier = stored;
        } else {
            identifier = next++;
            SetEntityUniqueId(*entity, identifier);
        }
        RecordAssigned(identifier);
    }
    // The place is the size before the append, and both arrays grow together, so one index serves
    // the entry and its flag.
    entityPlace.emplace(entity, byEntity.size);
    byEntity.Append(RkUniqueIdEntry{entity, identifier});
    writtenFlags.Append(std::uint8_t{0});
    return identifier;
}

// With mark false this only tests registration: 0 then says nothing about whether the entity was
// written.
std::int32_t RkUniqueIdTypeTable::MarkWritten(const RkPRCAllBase* entity, bool mark) {
    const std::int32_t registered = FindEntity(entity);
    if (registered < 0) {
        return -1;
    }
    if (mark) {
        writtenFlags.data[registered] = 1;
    }
    return 0;
}

bool RkUniqueIdTypeTable::IsComplete() const {
    if (IsUntrackedType(type) || !IsReferencablePrcType(type)) {
        return true;
    }
    // An entry without a flag counts as unwritten. An empty table passes, as all_of is true for no
    // elements.
    if (writtenFlags.size != byEntity.size) {
        return false;
    }
    return std::all_of(writtenFlags.data, writtenFlags.data + writtenFlags.size,
                       [](std::uint8_t flag) { return flag != 0; });
}

void RkUniqueIdTypeTable::WriteDigest(RkSerialization& stream, std::uint32_t& budget) {
    if (budget == 0) {
        return;
    }
    // The type goes out even for an empty table and costs no budget; entries alone are counted.
    stream.WriteUnsignedInteger(type);
    // The sorted copy is kept and rebuilt when the entry count has changed. byEntity itself must
    // stay in registration order, since entityPlace holds indices into it.
    if (byEntity.size != 0 && (!byIdentifier || byIdentifier->size != byEntity.size)) {
        byIdentifier = std::make_unique<RkgArray<RkUniqueIdEntry>>(byEntity);
        // Entities that cannot be referenced share one identifier: they go by
        // address among themselves.
        std::sort(byIdentifier->data, byIdentifier->data + byIdentifier->size,
                  [](const RkUniqueIdEntry& a, const RkUniqueIdEntry& b) {
                      return a.Identifier != b.Identifier ? a.Identifier < b.Identifier
                                                          : std::less<const RkPRCAllBase*>()(a.Entity, b.Entity);
                  });
    }
    // The budget is the caller's variable, so the next table starts with what is left here.
    for (std::uint32_t i = 0; byIdentifier && i < byIdentifier->size && budget != 0; ++i, --budget) {
        const RkUniqueIdEntry& entry = byIdentifier->data[i];
        stream.WriteWideString(entry.Entity->GetName());
        stream.WriteUnsignedInteger(entry.Identifier);
    }
}

std::uint32_t RkUniqueIdTables::GetOrAssignUniqueId(RkPRCAllBase* entity, bool keepExisting,
                                                   const RkFileStructure& structure) {
    if (entity == nullptr) {
        return kNoIdentifier;
    }
    if (nextIdentifier == 0) {
        // 0 is no identifier: a structure read with 0 counts from 1.
        nextIdentifier = std::max<std::uint32_t>(structure.GetNextUniqueIdentifier(), 1);
    }
    // One counter goes by reference to the tables of all types, so newly given numbers do not
    // repeat across types.
    return TableFor(entity->GetPRCType(), true)->GetOrAssignUniqueId(entity, keepExisting, nextIdentifier);
}

std::uint32_t RkUniqueIdTables::GetNextUniqueIdentifier(const RkFileStructure& structure) const {
    return nextIdentifier != 0 ? nextIdentifier : structure.GetNextUniqueIdentifier();
}

std::int32_t RkUniqueIdTables::MarkWritten(const RkPRCAllBase* entity, bool mark) {
    if (entity == nullptr) {
        return -1;
    }
    const std::uint32_t prcType = entity->GetPRCType();
    // Marking an untracked type or a body succeeds without a lookup. With mark false they are
    // looked up like the rest, so an unregistered one answers -1.
    if (mark && (IsUntrackedType(prcType) || entity->IsOfType(kRkBodyType))) {
        return 0;
    }
    RkUniqueIdTypeTable* table = TableFor(prcType, false);
    return table != nullptr ? table->MarkWritten(entity, mark) : -1;
}

bool RkUniqueIdTables::AllWritten() const {
    return std::all_of(tables.data, tables.data + tables.size,
                       [](const RkUniqueIdTypeTable* table) { return table->IsComplete(); });
}

void RkUniqueIdTables::WriteDigest(RkSerialization& stream) {
    std::uint32_t budget = kDigestBudget;
    // Once the budget is spent, later tables add nothing, not even their type.
    for (std::uint32_t i = 0; i < tables.size && budget != 0; ++i) {
        tables.data[i]->WriteDigest(stream, budget);
    }
}

/*
 * Keeps the entities met during a read by position and later connects filter references to them.
 * Entities and holders are collected first; ResolveReferences then reads each holder's references
 * from the stream and looks their indexes up in the table. Since an index is a position, entries
 * are appended or replaced in place, and only Clear removes them.
 */
#include "streaming/ReadEntityTable.h"

#include "base/RkTypeIds.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "streaming/RkDeserialization.h"

namespace {

// Up to this version a reference is a bare index, with two reserved values:
// 0xFFFFFFFF for an entity never written, 0xFFFFFFFE for one of another file
// structure.
constexpr std::uint32_t kIndexFormVersion = 6008;
constexpr std::uint32_t kCrossFileIndex = 0xFFFFFFFE;
constexpr std::uint32_t kLinkedItemVersion = 3336;
constexpr std::uint32_t kMarkupVersion = 4191;
constexpr std::uint32_t kOccurrenceVersion = 6131;

}  // namespace

namespace palvex::detail {

// Tells whether an entity kind counts as a reference target at version v. The kinds vary: at 4000
// linked items count but markups do not, and from 6131 product occurrences replace definitions and
// relationships, while linked items drop out.
bool IsRecordedForReferences(const RkgCountedObjectWithType& entity, std::uint32_t v) {
    if (entity.IsOfType(kRkRepresentationItemType)) {
        return true;
    }
    if (v >= kOccurrenceVersion) {
        return entity.IsOfType(kRkReferenceOnTopoItemType) || entity.IsOfType(kRkMarkupType) ||
               entity.IsOfType(kRkMarkupLeaderType) || entity.IsOfType(kRkProductOccurenceType);
    }
    if (entity.IsOfType(kRkProductDefinitionType) || entity.IsOfType(kRkProductRelationshipType)) {
        return true;
    }
    if (v >= kLinkedItemVersion && (entity.IsOfType(kRkLinkedItemType) || entity.IsOfType(kRkReferenceOnTopoItemType))) {
        return true;
    }
    return v >= kMarkupVersion && (entity.IsOfType(kRkMarkupType) || entity.IsOfType(kRkMarkupLeaderType));
}

}  // namespace palvex::detail

void ReadEntityTable::Clear() {
    holders.Clear();
    entities.Clear();
    KeepEntities = 0;
}

std::uint32_t ReadEntityTable::AddEntity(const RkgCountedPtr<RkPRCAllBase>& entity) {
    return entities.Append(RkgCountedPtr<RkMemoryManageableObject>(entity));
}

std::uint32_t ReadEntityTable::AddObject(const RkgCountedPtr<RkMemoryManageableObject>& object) {
    return entities.Append(object);
}

std::uint32_t ReadEntityTable::RecordEntity(const RkgCountedPtr<RkPRCAllBase>& entity,
                                            const RkgCountedPtr<RkPRCAllBase>& key) {
    // If key already has a slot, the entity takes it over, so an index given out earlier now leads
    // to the entity; otherwise the entity goes to the end.
    for (std::uint32_t i = 0; i < entities.size; ++i) {
        if (entities.data[i].GetPointer() == key.GetPointer()) {
            entities.data[i] = entity.GetPointer();
            return i;
        }
    }
    return entities.Append(RkgCountedPtr<RkMemoryManageableObject>(entity));
}

std::uint32_t ReadEntityTable::AddHolder(RkEntityFilterItem* holder) {
    // A holder is listed once, because ResolveReferences reads stream data per listed holder and a
    // duplicate would consume the data of the next one.
    for (std::uint32_t i = 0; i < holders.size; ++i) {
        if (holders.data[i] == holder) {
            return 0xFFFFFFFF;
        }
    }
    return holders.Append(holder);
}

RkMemoryManageableObject* ReadEntityTable::GetObjectAtIndex(std::int32_t index) const {
    return index >= 0 && static_cast<std::uint32_t>(index) < entities.size ? entities.data[index].GetPointer()
                                                                           : nullptr;
}

RkPRCAllBase* ReadEntityTable::GetEntityAtIndex(std::int32_t index) const {
    // AddObject can store objects that are not PRC entities; the cast answers null for those, as
    // for an index outside the table.
    return dynamic_cast<RkPRCAllBase*>(GetObjectAtIndex(index));
}

// Holders and their records are visited in stored order, which must match the order of the
// references in the stream. A failure returns at once, and references set before it stay set.
std::uint32_t ReadEntityTable::ResolveReferences(RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    const auto fail = [&stream]() -> std::uint32_t {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    };
    // Only entities of the product structure can be named.
    const auto local = [this](std::uint32_t index) -> RkPRCAllBase* {
        RkPRCAllBase* entity = GetEntityAtIndex(static_cast<std::int32_t>(index));
        return entity != nullptr && index <= 0x7FFFFFFF && entity->IsOfType(kRkStepType) ? entity : nullptr;
    };
    for (std::uint32_t h = 0; h < holders.size; ++h) {
        RkEntityFilterItem* holder = holders.data[h];
        if (holder == nullptr) {
            RaiseStrongAssert();
        }
        bool dropped = false;
        for (std::uint32_t r = 0; r < holder->entities.size; ++r) {
            RkStepEntityReference* record = holder->entities.data[r].GetPointer();
            if (record == nullptr) {
                RaiseStrongAssert();
            }
            RkgCountedPtr<RkPRCAllBase> target;
            std::uint32_t index = 0;
            std::int32_t file = 0;
            if (version > kIndexFormVersion) {
                std::uint32_t present = 0;
                if (stream.ReadBoolean(present) == 0) {
                    return fail();
                }
                if (present != 0) {
                    if (stream.ReadUnsignedInteger(index) == 0 || stream.ReadInteger(file) == 0) {
                        return fail();
                    }
                    // File numbers are one-based here: 0 means this table, while 3 asks
                    // ReadEntityKey for file 2.
                    if (file - 1 != -1) {
                        if (stream.ReadEntityKey(file - 1, index, target) == 0) {
                            return fail();
                        }
                    } else {
                        target = local(index);
                    }
                }
            } else if (stream.ReadUnsignedInteger(index) == 0) {
                return fail();
            } else if (index == kCrossFileIndex) {
                if (stream.ReadInteger(file) == 0 || stream.ReadEntityKey(file - 1, index, target) == 0) {
                    return fail();
                }
            } else if (index < entities.size) {
                target = local(index);
            }
            // Set even when null, since the removal below finds unresolved records by their null
            // entity.
            record->SetReferencedEntity(target.GetPointer());
            dropped = dropped || target.GetPointer() == nullptr;
        }
        // Removal waits until all of the holder's records are read, as each still has data in the
        // stream. In the older form, unresolved records stay in the list.
        if (dropped && version > kIndexFormVersion) {
            // Runs backwards so that a removal shifts only entries already checked: with 1 and 2
            // unresolved, 2 goes first and 1 keeps its place.
            for (std::uint32_t r = holder->entities.size; r-- > 0;) {
                if (holder->entities.data[r]->GetReferencedEntity() == nullptr) {
                    holder->entities.RemoveAt(r);
                }
            }
        }
    }
    return 1;
}

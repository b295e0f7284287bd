#pragma once
// The referable entities of a file structure in the order they were read (a
// reference's index is a position here), and the filter items whose
// references wait for them. Linked items, which are no entities, are
// recorded among them too.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkPRCAllBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkEntityFilterItem;

class PALVEX_API ReadEntityTable {
public:
    ReadEntityTable() = default;
    ReadEntityTable(const ReadEntityTable&) = delete;
    ReadEntityTable& operator=(const ReadEntityTable&) = delete;

    void Clear();
    std::uint32_t AddEntity(const RkgCountedPtr<RkPRCAllBase>& entity);
    // Any object the reader records, a linked item among them.
    std::uint32_t AddObject(const RkgCountedPtr<RkMemoryManageableObject>& object);
    // The key's slot gets the entity; appended when the key is absent.
    std::uint32_t RecordEntity(const RkgCountedPtr<RkPRCAllBase>& entity, const RkgCountedPtr<RkPRCAllBase>& key);
    // 0xFFFFFFFF when the holder is already listed.
    std::uint32_t AddHolder(RkEntityFilterItem* holder);
    // Null outside the entities and for an object that is no entity.
    RkPRCAllBase* GetEntityAtIndex(std::int32_t index) const;
    // Null outside the objects.
    RkMemoryManageableObject* GetObjectAtIndex(std::int32_t index) const;
    // Fills the holders' reference records from the stream, in holder order:
    // 1, or 0 with status 1 on a failed read. From 6009 a reference that
    // names no entity leaves its holder; up to 6008 it stays, with no target.
    std::uint32_t ResolveReferences(RkDeserialization& stream);

    std::uint32_t GetEntityCount() const noexcept { return entities.size; }
    std::uint32_t GetHolderCount() const noexcept { return holders.size; }

    std::uint8_t KeepEntities = 0;

private:
    RkgArray<RkEntityFilterItem*> holders;
    RkgArray<RkgCountedPtr<RkMemoryManageableObject>> entities;
};

// The entity at `index` of a read entity table.
inline RkPRCAllBase* GetEntityAtIndex(const ReadEntityTable& table, std::int32_t index) {
    return table.GetEntityAtIndex(index);
}

namespace palvex::detail {

// Whether the reader records the object for references at that version; the
// writer's entity counter follows the same rule.
PALVEX_API bool IsRecordedForReferences(const RkgCountedObjectWithType& object, std::uint32_t version);

}  // namespace palvex::detail

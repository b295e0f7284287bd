#pragma once
// Entities by PRC type and PRC unique identifier: one table per type met,
// kept sorted by type. The read context files every entity it reads here so
// that references resolve and entities can be replaced.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkFileStructure;
class RkPRCAllBase;
class RkSerialization;

struct PALVEX_API RkUniqueIdEntry {
    RkPRCAllBase* Entity = nullptr;
    std::uint32_t Identifier = 0;
};

class PALVEX_API RkUniqueIdTypeTable {
public:
    // A type moves from the sorted array to a map past this many entities.
    static constexpr std::uint32_t kMapThreshold = 4096;

    explicit RkUniqueIdTypeTable(std::uint32_t prcType = 0) noexcept : type(prcType) {}
    RkUniqueIdTypeTable(const RkUniqueIdTypeTable& other);
    RkUniqueIdTypeTable& operator=(const RkUniqueIdTypeTable& other);
    ~RkUniqueIdTypeTable();

    std::uint32_t GetPrcType() const noexcept { return type; }
    // A filed identifier gets the newer entity. 0xFFFFFFFF when nothing was stored.
    std::uint32_t AddByUniqueId(RkPRCAllBase* entity, std::uint32_t identifier);
    RkPRCAllBase* FindByUniqueId(std::uint32_t identifier) const;
    // -1 when the identifier is not filed.
    std::int32_t ReplaceByUniqueId(std::uint32_t identifier, RkPRCAllBase* entity);
    bool IsMapForm() const noexcept { return byIdentifierMap != nullptr; }

    // Write side. The entity's identifier for writing, given on its first
    // registration from the write's counter `next`; a stored identifier is
    // kept (with `keepExisting`) when it lies below the counter and no other
    // entity of the type has it. 0xFFFFFFFF for an entity that cannot be
    // referenced.
    std::uint32_t GetOrAssignUniqueId(RkPRCAllBase* entity, bool keepExisting, std::uint32_t& next);
    // With `mark` the registered entity is recorded as written. 0 when
    // registered, -1 otherwise.
    std::int32_t MarkWritten(const RkPRCAllBase* entity, bool mark);
    // Every registered entity written; types that are never tracked always are.
    bool IsComplete() const;
    // Name and identifier of each registered entity in identifier order while
    // `budget` lasts, which each pair takes one from.
    void WriteDigest(RkSerialization& stream, std::uint32_t& budget);
    std::uint32_t GetRegisteredCount() const noexcept { return byEntity.size; }

private:
    void MoveToMap();
    std::int32_t FindEntity(const RkPRCAllBase* entity) const;
    bool IsAssigned(std::uint32_t identifier) const;
    void RecordAssigned(std::uint32_t identifier);

    std::uint32_t type;
    std::unique_ptr<RkgArray<RkUniqueIdEntry>> byIdentifier;
    std::unique_ptr<RkMapPtrToPtr> byIdentifierMap;
    // Registered entities in registration order, their written marks beside
    // them, and each one's place: a registration costs the same however many
    // came before.
    RkgArray<RkUniqueIdEntry> byEntity;
    RkgArray<std::uint8_t> writtenFlags;
    std::unordered_map<const RkPRCAllBase*, std::uint32_t> entityPlace;
    // Every identifier given out: no two entities share one.
    std::unordered_set<std::uint32_t> assigned;
};

class PALVEX_API RkUniqueIdTables {
public:
    RkUniqueIdTables() = default;
    RkUniqueIdTables(const RkUniqueIdTables&) = delete;
    RkUniqueIdTables& operator=(const RkUniqueIdTables&) = delete;
    ~RkUniqueIdTables();

    // Files an entity under its stored identifier (`noIdentifier` when it has
    // none); 0xFFFFFFFF when nothing could be stored.
    std::uint32_t AddReadEntity(RkPRCAllBase* entity, std::uint32_t noIdentifier);
    std::uint32_t Register(RkPRCAllBase* entity, std::uint32_t noIdentifier) {
        return AddReadEntity(entity, noIdentifier);
    }
    RkPRCAllBase* FindByUniqueId(std::uint32_t prcType, std::uint32_t identifier) const;
    RkPRCAllBase* Find(std::uint32_t prcType, std::uint32_t identifier) const {
        return FindByUniqueId(prcType, identifier);
    }
    // `entity` in the place `old` is filed in, under old's type and
    // identifier whatever entity's own are, so that a reference to the old
    // one finds its stand-in; -1 when old has no identifier or is not the
    // entity filed there; else 0.
    std::int32_t ReplaceReadEntity(RkPRCAllBase* entity, RkPRCAllBase* old, std::uint32_t noIdentifier);
    std::int32_t Replace(RkPRCAllBase* old, RkPRCAllBase* entity, std::uint32_t noIdentifier) {
        return ReplaceReadEntity(entity, old, noIdentifier);
    }
    const RkUniqueIdTypeTable* GetTypeTable(std::uint32_t prcType) const;

    // Write side, by the entity's PRC type (a table made when a type is met).
    // Fresh identifiers count on from the file structure's next available
    // one, on a counter of this write's: the structure's own stays as it
    // was, so that the same model saved again gets the same identifiers.
    std::uint32_t GetOrAssignUniqueId(RkPRCAllBase* entity, bool keepExisting, const RkFileStructure& structure);
    // The next available identifier a write records for `structure`: the one
    // after the last it gave, else the structure's own.
    std::uint32_t GetNextUniqueIdentifier(const RkFileStructure& structure) const;
    // B-rep models, poly B-rep models, sets and topological bodies are
    // accepted untracked with `mark`; else 0 for a registered entity, -1
    // otherwise.
    std::int32_t MarkWritten(const RkPRCAllBase* entity, bool mark);
    bool AllWritten() const;
    // At most 100 names and identifiers of registered entities, each table
    // opened by its PRC type, for the file structure's UUID.
    void WriteDigest(RkSerialization& stream);

private:
    RkUniqueIdTypeTable* TableFor(std::uint32_t prcType, bool create);

    RkgArray<RkUniqueIdTypeTable*> tables;
    // 0 until the first identifier is handed out.
    std::uint32_t nextIdentifier = 0;
};

// The PRC unique identifier an entity stores: an RkStep's in its specific
// base data, an RkPRCBase's among its identifiers; `fallback` otherwise.
PALVEX_API std::uint32_t GetEntityUniqueId(const RkPRCAllBase& entity, std::uint32_t fallback);
// Creates an RkStep's specific base data first; nothing for other entities.
PALVEX_API void SetEntityUniqueId(RkPRCAllBase& entity, std::uint32_t identifier);

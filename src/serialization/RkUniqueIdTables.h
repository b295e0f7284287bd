#pragma once
// Entities by PRC type and PRC unique identifier: one table per type met,
// kept sorted by type. The read context files every entity it reads here so
// that references resolve and entities can be replaced.

#include <cstdint>
#include <memory>

#include "base/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class RkPRCAllBase;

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

private:
    void MoveToMap();

    std::uint32_t type;
    std::unique_ptr<RkgArray<RkUniqueIdEntry>> byIdentifier;
    std::unique_ptr<RkMapPtrToPtr> byIdentifierMap;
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
    // `entity` in the place of `old`: -1 when the types or identifiers differ,
    // the old one has none, or it is not filed; else 0.
    std::int32_t ReplaceReadEntity(RkPRCAllBase* entity, RkPRCAllBase* old, std::uint32_t noIdentifier);
    std::int32_t Replace(RkPRCAllBase* old, RkPRCAllBase* entity, std::uint32_t noIdentifier) {
        return ReplaceReadEntity(entity, old, noIdentifier);
    }
    const RkUniqueIdTypeTable* GetTypeTable(std::uint32_t prcType) const;

private:
    RkUniqueIdTypeTable* TableFor(std::uint32_t prcType, bool create);

    RkgArray<RkUniqueIdTypeTable*> tables;
};

// The PRC unique identifier an entity stores: an RkStep's in its specific
// base data, an RkPRCBase's among its identifiers; `fallback` otherwise.
PALVEX_API std::uint32_t GetEntityUniqueId(const RkPRCAllBase& entity, std::uint32_t fallback);
// Creates an RkStep's specific base data first; nothing for other entities.
PALVEX_API void SetEntityUniqueId(RkPRCAllBase& entity, std::uint32_t identifier);

#pragma once
// The topology item tables of a read or write context, one per topological
// context met, in the order met; one of them is current while it is written
// or read, and the native topology writers and readers number their items in
// that one.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkTopoItemTable.h"

class RkDeserialization;
class RkSerialization;
class RkShell;
class RkTopoContext;
class RkgCountedObjectWithType;

// Tables are owned; a slot may be null after DeleteTables. Only topological
// bodies have a context, so only they are registered.
class PALVEX_API TopoContextTables {
public:
    TopoContextTables() = default;
    TopoContextTables(const TopoContextTables&) = delete;
    TopoContextTables& operator=(const TopoContextTables&) = delete;
    ~TopoContextTables();

    // The entity goes into the table of its context, made on first use,
    // which becomes current; the value and the pointers are the table's.
    // 1, or 0 for a null entity or one without a context.
    std::uint32_t Register(RkgCountedObjectWithType* entity, std::uint64_t value, void* out, double* scale);
    // Both 0xFFFFFFFF unless the entity's context has a table: then its
    // index and the entity's index in it.
    void FindItem(const RkgCountedObjectWithType* entity, std::uint32_t& tableIndex, std::uint32_t& itemIndex) const;
    // The item counts of all tables added up (wrapping).
    std::uint32_t CountItems() const noexcept;
    // Each listed table destroyed, its slot left null; the count stays. An
    // index outside the list raises RkStrongAssertFailed.
    void DeleteTables(const RkgArray<std::uint32_t>& tableIndices);
    // Every table destroyed and every slot null, the context map emptied.
    void Clear() noexcept;

    std::uint32_t GetTableCount() const noexcept { return tables.size; }
    // Null outside the list or for an emptied slot.
    RkTopoItemTable* GetTable(std::int32_t index) const noexcept;
    // Takes the table; its position.
    std::uint32_t AppendTable(RkTopoItemTable* table);

    RkTopoItemTable* GetCurrentTopoItemTable() const noexcept { return current; }
    RkTopoItemTable* GetCurrentTable() const noexcept { return current; }
    // Null clears the current table.
    void SetCurrentTopoContext(RkTopoItemTable* table) noexcept { current = table; }
    // The table at the index becomes current; outside the list nothing
    // changes.
    void SelectCurrentTopoContext(std::int32_t index) noexcept;

    // The current table's operations; with none, registering and appending
    // do nothing and the lookups give -1, null or orientation 0.
    void RegisterWrittenItem(std::uint8_t kind, const void* item);
    std::int32_t FindWrittenIndex(const void* item) const;
    void AddReadItem(std::uint8_t kind, void* item);
    void* GetReadItem(std::uint8_t kind, std::uint32_t index) const;
    RkTopoContext* GetTopoContext() const noexcept;
    RkShell* GetCurrentShell() const noexcept;
    RkMapPtrToPtr* GetCurrentCoEdgeToFaceMap() const noexcept;
    std::uint8_t GetCurrentFaceOrientation() const noexcept;

private:
    friend PALVEX_API std::int32_t ReadTopoItemTableList(TopoContextTables& list, RkDeserialization& stream);

    RkMapPtrToPtr contextMap;
    RkgArray<RkTopoItemTable*> tables;
    RkTopoItemTable* current = nullptr;
};

// The entity at the item index of the table at the table index, into `out`
// and answered; null for a table index outside the list or an emptied slot.
PALVEX_API RkgCountedObject* GetTopoItemByIndex(const TopoContextTables& list, RkgCountedObject*& out,
                                                std::int32_t tableIndex, std::uint32_t itemIndex);

// The list in the layout of streams below 6300: UnsignedInteger table count,
// the tables, each current while it is written, then from 5272 the swap data
// of every context left on disk. A null slot is not written.
PALVEX_API void WriteTopoItemTableList(TopoContextTables& list, RkSerialization& stream);
// Replaces the list's tables by those read; 1, or 0 with status 1 (the
// tables read so far stay).
PALVEX_API std::int32_t ReadTopoItemTableList(TopoContextTables& list, RkDeserialization& stream);

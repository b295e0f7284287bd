/*
 * Keeps one item table per topological context and finds it again through a map from the context's
 * address to the table's position. Register picks or makes the table for a body and leaves it
 * current; the forwarding methods then work on that current table and fall back to a neutral
 * answer when there is none. Positions are handed out as indices, so deleting a table empties its
 * slot and does not shift the others. The map, the slots and the current pointer have to be kept
 * in step by each method that removes tables.
 */
#include "streaming/TopoContextTables.h"

#include "topology/RkBody.h"

namespace {

constexpr std::uint32_t kBodyType = 1000020;
constexpr std::uint32_t kNotFound = 0xFFFFFFFF;

// A topological body's context; null for any other entity.
RkTopoContext* ContextOf(const RkgCountedObjectWithType* entity) {
    // The type test must come before the cast below, which is valid for bodies only.
    if (entity == nullptr || !entity->IsOfType(kBodyType)) {
        return nullptr;
    }
    return static_cast<const RkBody*>(entity)->TopoContext().GetPointer();
}

}  // namespace

TopoContextTables::~TopoContextTables() { Clear(); }

std::uint32_t TopoContextTables::Register(RkgCountedObjectWithType* entity, std::uint64_t value, void* out,
                                          double* scale) {
    RkTopoContext* const context = ContextOf(entity);
    if (context == nullptr) {
        return 0;
    }
    // The address is the key, so two contexts with equal content still get separate tables.
    const auto key = reinterpret_cast<std::uintptr_t>(context);
    std::uintptr_t index = 0;
    bool newTable = false;
    if (contextMap.Lookup(key, index)) {
        // The slot may have been emptied by DeleteTables, which leaves the map entry in place;
        // current is then null and the test below skips the item.
        current = tables[static_cast<std::int32_t>(index)];
    } else {
        auto* const table = new RkTopoItemTable(1, context, nullptr, nullptr, 2);
        // The size before the append is the position the table will take: with three tables
        // listed, the key maps to 3 and the table lands in slot 3.
        contextMap[key] = tables.size;
        AppendTable(table);
        current = table;
        newTable = true;
    }
    if (current != nullptr) {
        current->RegisterItem(entity, newTable, value, out, scale);
    }
    return 1;
}

void TopoContextTables::FindItem(const RkgCountedObjectWithType* entity, std::uint32_t& tableIndex,
                                 std::uint32_t& itemIndex) const {
    // Both outputs are set before any test, so the early return needs no further work.
    tableIndex = kNotFound;
    itemIndex = kNotFound;
    RkTopoContext* const context = ContextOf(entity);
    std::uintptr_t index = 0;
    if (context == nullptr || !contextMap.Lookup(reinterpret_cast<std::uintptr_t>(context), index)) {
        return;
    }
    // The table index is reported even if its slot has been emptied; in that case only the item
    // index stays 0xFFFFFFFF.
    tableIndex = static_cast<std::uint32_t>(index);
    if (const RkTopoItemTable* const table = GetTable(static_cast<std::int32_t>(index))) {
        itemIndex = table->IndexOf(entity);
    }
}

std::uint32_t TopoContextTables::CountItems() const noexcept {
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < tables.size; ++i) {
        if (tables.data[i] != nullptr) {
            count += tables.data[i]->CountItems();
        }
    }
    return count;
}

void TopoContextTables::DeleteTables(const RkgArray<std::uint32_t>& tableIndices) {
    for (std::uint32_t i = 0; i < tableIndices.size; ++i) {
        // A reference to the slot, so that the null written below reaches the list. An index
        // listed twice does no harm: the second pass deletes null.
        RkTopoItemTable*& slot = tables[static_cast<std::int32_t>(tableIndices.data[i])];
        // Compared before the delete, so current does not go on pointing at a destroyed table.
        if (slot == current) {
            current = nullptr;
        }
        delete slot;
        slot = nullptr;
    }
}

// The slots stay in the list as nulls, so GetTableCount does not drop. ReadTopoItemTableList
// empties the array itself afterwards to start again from position 0.
void TopoContextTables::Clear() noexcept {
    for (std::uint32_t i = 0; i < tables.size; ++i) {
        delete tables.data[i];
        tables.data[i] = nullptr;
    }
    current = nullptr;
    // Without this, a context met again would be looked up in an emptied slot and not given a new
    // table.
    contextMap.RemoveAll();
}

RkTopoItemTable* TopoContextTables::GetTable(std::int32_t index) const noexcept {
    // The sign is tested first, because a negative index turns into a large unsigned value in the
    // cast.
    if (index < 0 || static_cast<std::uint32_t>(index) >= tables.size) {
        return nullptr;
    }
    return tables.data[index];
}

// Ownership passes at the call, even when the append throws: the table is deleted before the
// exception goes on. The context map is not touched, so FindItem does not see a table appended
// this way unless its key is entered separately, as Register does.
std::uint32_t TopoContextTables::AppendTable(RkTopoItemTable* table) {
    try {
        return tables.Append(table);
    } catch (...) {
        delete table;
        throw;
    }
}

void TopoContextTables::SelectCurrentTopoContext(std::int32_t index) noexcept {
    if (index >= 0 && static_cast<std::uint32_t>(index) < tables.size) {
        // Choosing an emptied slot makes current null, which has the same effect as having no
        // table.
        current = tables.data[index];
    }
}

void TopoContextTables::RegisterWrittenItem(std::uint8_t kind, const void* item) {
    if (current != nullptr) {
        current->RegisterWrittenItem(kind, item);
    }
}

std::int32_t TopoContextTables::FindWrittenIndex(const void* item) const {
    return current != nullptr ? current->FindWrittenIndex(item) : -1;
}

void TopoContextTables::AddReadItem(std::uint8_t kind, void* item) {
    if (current != nullptr) {
        current->AddReadItem(kind, item);
    }
}

void* TopoContextTables::GetReadItem(std::uint8_t kind, std::uint32_t index) const {
    return current != nullptr ? current->GetReadItem(kind, index) : nullptr;
}

RkTopoContext* TopoContextTables::GetTopoContext() const noexcept {
    return current != nullptr ? current->GetTopoContext() : nullptr;
}

RkShell* TopoContextTables::GetCurrentShell() const noexcept {
    return current != nullptr ? current->GetCurrentShell() : nullptr;
}

RkMapPtrToPtr* TopoContextTables::GetCurrentCoEdgeToFaceMap() const noexcept {
    return current != nullptr ? current->GetCurrentCoEdgeToFaceMap() : nullptr;
}

std::uint8_t TopoContextTables::GetCurrentFaceOrientation() const noexcept {
    return current != nullptr ? current->GetCurrentFaceOrientation() : 0;
}

RkgCountedObject* GetTopoItemByIndex(const TopoContextTables& list, RkgCountedObject*& out, std::int32_t tableIndex,
                                     std::uint32_t itemIndex) {
    const RkTopoItemTable* const table = list.GetTable(tableIndex);
    // GetTable answers null for a bad table index; the item index is passed on to the table's
    // ItemAt unchecked.
    out = table != nullptr ? table->ItemAt(itemIndex) : nullptr;
    return out;
}

#pragma once
// The item table of one topological context: the context's bodies in the
// order registered, and the per-kind numbering of the topology items that the
// native topology writers and readers give and look up while the table is
// current.

#include <cstdint>

#include "base/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkSerialization;
class RkShell;
class RkTopoContext;

// Kinds, in the order of the counters and read arrays: vertex, edge, coedge,
// 3D curve, surface, loop, face, shell, connex. Written indices count from 0
// per kind; the written-items map keeps them plus one so that 0 is absent.
// The context is not counted: the table list and the bodies keep it alive.
class PALVEX_API RkTopoItemTable {
public:
    static constexpr std::uint32_t kKindCount = 9;
    static constexpr std::uint8_t kVertex = 0;
    static constexpr std::uint8_t kEdge = 1;
    static constexpr std::uint8_t kCoEdge = 2;
    static constexpr std::uint8_t kCurve = 3;
    static constexpr std::uint8_t kSurface = 4;
    static constexpr std::uint8_t kLoop = 5;
    static constexpr std::uint8_t kFace = 6;
    static constexpr std::uint8_t kShell = 7;
    static constexpr std::uint8_t kConnex = 8;

    // Mode 1 while writing, 0 while reading.
    RkTopoItemTable(std::uint8_t mode, RkTopoContext* context, RkShell* currentShell,
                    RkMapPtrToPtr* currentCoEdgeToFaceMap, std::uint8_t currentFaceOrientation);
    RkTopoItemTable(const RkTopoItemTable&) = delete;
    RkTopoItemTable& operator=(const RkTopoItemTable&) = delete;
    ~RkTopoItemTable();

    // Kind counter `kind` grows by one and the item is entered under it. A
    // kind past the last does nothing.
    void RegisterWrittenItem(std::uint8_t kind, const void* item);
    // The item's index within its kind, -1 when never registered.
    std::int32_t FindWrittenIndex(const void* item) const;
    // The kind is not needed: an item is registered under one kind only.
    std::int32_t FindWrittenIndex(std::uint8_t kind, const void* item) const;
    void AddReadItem(std::uint8_t kind, void* item);
    // Null at or past the array's end (a negative index read unsigned too).
    void* GetReadItem(std::uint8_t kind, std::uint32_t index) const;

    RkTopoContext* GetTopoContext() const noexcept { return context; }
    RkShell* GetCurrentShell() const noexcept { return currentShell; }
    void SetCurrentShell(RkShell* shell) noexcept { currentShell = shell; }
    RkMapPtrToPtr* GetCurrentCoEdgeToFaceMap() const noexcept { return currentCoEdgeToFaceMap; }
    void SetCurrentCoEdgeToFaceMap(RkMapPtrToPtr* map) noexcept { currentCoEdgeToFaceMap = map; }
    std::uint8_t GetCurrentFaceOrientation() const noexcept { return currentFaceOrientation; }
    void SetCurrentFaceOrientation(std::uint8_t orientation) noexcept { currentFaceOrientation = orientation; }
    std::uint8_t GetMode() const noexcept { return mode; }

    // Enters a body of the context while writing; its position in the table
    // is its item index. `newTable`, the value and the two pointers are for
    // the full table's map sizing and scales. An entity already held stays.
    void RegisterItem(RkgCountedObject* entity, bool newTable, std::uint64_t value, void* out, double* scale);
    // The entity's item index, 0xFFFFFFFF when the table does not hold it.
    std::uint32_t IndexOf(const RkgCountedObject* entity) const;
    // The entity at the index, null past the end.
    RkgCountedObject* ItemAt(std::uint32_t index) const;
    std::uint32_t CountItems() const noexcept { return items.size; }

    // The table's record in the stream is not built: status 1 and a trace.
    std::uint32_t Write(RkSerialization& stream);
    std::uint32_t Read(RkDeserialization& stream);
    // Contexts are never swapped out yet: true.
    bool IsContextInMemory() const noexcept { return true; }

private:
    std::uint8_t mode;
    RkTopoContext* context;
    RkMapPtrToPtr writtenItems;
    std::uint32_t kindCounters[kKindCount] = {};
    RkgArray<void*> readItems[kKindCount];
    // The registered entities, each holding one reference.
    RkgArray<RkgCountedPtr<RkgCountedObject>> items;
    RkShell* currentShell;
    RkMapPtrToPtr* currentCoEdgeToFaceMap;
    std::uint8_t currentFaceOrientation;
};

#include "tessellation/containers/RkEdgeTessellationMap.h"

#include <algorithm>

#include "rkgeom/core/RkgMemory.h"

RkEdgeTessellationMap::~RkEdgeTessellationMap() {
    DeleteRecords();
    DeleteMaps();
    palvex::detail::ReleaseObjectArena(recordArena);
}

void RkEdgeTessellationMap::DeleteRecords() {
    // Records are stored as their RkMemoryManageableObject base, so that this
    // floor deletes them without knowing their class.
    if (EdgeRecordMap != nullptr && EdgeRecordMap->GetCount() == liveMadeRecords) {
        // Every record of the map is one RecordEdge made: their list gives
        // them in the order they lie in, with no walk of the table.
        EdgeRecordMap->RemoveAll();
        for (RkMemoryManageableObject* const record : madeRecords) {
            delete record;
        }
    } else if (EdgeRecordMap != nullptr) {
        RkgArray<std::uintptr_t> records;
        EdgeRecordMap->GetValues(records);
        EdgeRecordMap->RemoveAll();
        // In address order, which is about the order they were made: the
        // heap then merges each freed block with a neighbour just freed,
        // where the table's order sends every free to a cold corner of a
        // large heap.
        std::sort(records.data, records.data + records.size);
        for (std::uint32_t i = 0; i < records.size; ++i) {
            delete reinterpret_cast<RkMemoryManageableObject*>(records.data[i]);
        }
    }
    madeRecords.clear();
    liveMadeRecords = 0;
    if (KeyMap != nullptr) {
        KeyMap->RemoveAll();
    }
}

void RkEdgeTessellationMap::CreateMaps() {
    if (EdgeRecordMap == nullptr) {
        EdgeRecordMap = new RkMapPtrToPtr(10);
    }
    if (KeyMap == nullptr) {
        KeyMap = new RkMapPtrToPtr(10);
    }
}

#include "tessellation/containers/RkEdgeTessellationMap.h"

RkEdgeTessellationMap::~RkEdgeTessellationMap() {
    // Edge records come with the B-rep tessellation, which makes the maps;
    // until then no map can hold one.
    if (EdgeRecordMap != nullptr) {
        EdgeRecordMap->RemoveAll();
    }
    if (KeyMap != nullptr) {
        KeyMap->RemoveAll();
    }
    delete EdgeRecordMap;
    delete KeyMap;
    EdgeRecordMap = nullptr;
    KeyMap = nullptr;
}

void RkEdgeTessellationMap::CreateMaps() {
    if (EdgeRecordMap == nullptr) {
        EdgeRecordMap = new RkMapPtrToPtr(10);
    }
    if (KeyMap == nullptr) {
        KeyMap = new RkMapPtrToPtr(10);
    }
}

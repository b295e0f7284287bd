#pragma once
// Marks on topological items for the passes that must treat a shared item
// once: an object-to-object map and an object-to-integer map, both built in
// blocks of ten entries.

#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"

class RkTopoItemIndexMap {
public:
    RkTopoItemIndexMap() : objects(kBlockSize), indices(kBlockSize) {}
    RkTopoItemIndexMap(const RkTopoItemIndexMap&) = delete;
    RkTopoItemIndexMap& operator=(const RkTopoItemIndexMap&) = delete;
    ~RkTopoItemIndexMap() {
        objects.RemoveAll();
        indices.RemoveAll();
    }

    void Set(const void* key, void* value) { objects[Key(key)] = reinterpret_cast<std::uintptr_t>(value); }
    // Null when absent.
    void* Get(const void* key) const { return reinterpret_cast<void*>(objects.GetValue(Key(key))); }
    bool Lookup(const void* key, void*& value) const {
        std::uintptr_t found = 0;
        if (!objects.Lookup(Key(key), found)) {
            return false;
        }
        value = reinterpret_cast<void*>(found);
        return true;
    }

    // Records the integer for the object. 0.
    std::int32_t Add(const void* key, std::int32_t index) {
        indices[Key(key)] = static_cast<std::uintptr_t>(static_cast<std::uint32_t>(index));
        return 0;
    }
    // 0 and the integer, or -1 (out untouched) when the object is not recorded.
    std::int32_t GetIndex(const void* key, std::int32_t& out) const {
        std::uintptr_t found = 0;
        if (!indices.Lookup(Key(key), found)) {
            return -1;
        }
        out = static_cast<std::int32_t>(static_cast<std::uint32_t>(found));
        return 0;
    }
    bool Contains(const void* key) const {
        std::uintptr_t found = 0;
        return indices.Lookup(Key(key), found);
    }

private:
    static constexpr std::intptr_t kBlockSize = 10;
    static std::uintptr_t Key(const void* key) { return reinterpret_cast<std::uintptr_t>(key); }

    RkMapPtrToPtr objects;
    RkMapPtrToPtr indices;
};

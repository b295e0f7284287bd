#pragma once
// Removal from arrays of counted pointers that releases the removed entry.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// RkgArray::RemoveAt leaves the vacated last slot holding its element, so a
// removed counted pointer would keep a reference alive: that slot is released
// too. An index past the end does nothing.
template <class T>
void RemoveCountedPtrAt(RkgArray<RkgCountedPtr<T>>& array, std::uint32_t index) {
    if (index >= array.size) {
        return;
    }
    array.RemoveAt(index);
    array.data[array.size].Release();
}

}  // namespace palvex::detail

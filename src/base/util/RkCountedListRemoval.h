#pragma once
// Removal by element from arrays of counted pointers, releasing the removed
// reference at once (see RemoveCountedPtrAt).

#include <cstdint>

#include "base/util/RkCountedArrayRemoval.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// The index the first entry holding the object had, or 0xFFFFFFFF. Compares
// addresses, so no counted temporary can delete an object nobody holds.
template <class T>
std::uint32_t RemoveCountedPtr(RkgArray<RkgCountedPtr<T>>& array, const void* object) {
    for (std::uint32_t i = 0; i < array.size; ++i) {
        if (static_cast<const void*>(array.data[i].GetPointer()) == object) {
            RemoveCountedPtrAt(array, i);
            return i;
        }
    }
    return 0xFFFFFFFF;
}

}  // namespace palvex::detail

#pragma once
// Removal from arrays of counted pointers that releases the removed entry.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// RkgArray::RemoveAt, which releases the vacated last slot as well. An index
// past the end does nothing.
template <class T>
void RemoveCountedPtrAt(RkgArray<RkgCountedPtr<T>>& array, std::uint32_t index) {
    if (index >= array.size) {
        return;
    }
    array.RemoveAt(index);
}

}  // namespace palvex::detail

#pragma once

// Appending into an array reserved for every value it will take: the
// capacity test stays in line and the growth path out of it.

#include <type_traits>

#include "rkgeom/core/RkgArray.h"

namespace palvex::detail {

template <class T>
void Push(RkgArray<T>& array, const std::type_identity_t<T>& value) {
    if (array.size < array.capacity) {
        array.data[array.size++] = value;
    } else {
        array.Append(value);
    }
}

}  // namespace palvex::detail

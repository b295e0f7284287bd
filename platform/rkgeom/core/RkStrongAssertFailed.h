#pragma once
// The exception of every failed index or invariant check of the three libraries.

#include "rkgeom/core/RkgDefs.h"

// Empty on purpose: the type alone says that a check failed. It has default
// visibility so that every library and its callers catch the same type.
class PALVEX_API RkStrongAssertFailed {};

// Throws an RkStrongAssertFailed by value; callers use it as a statement that
// ends the operation.
[[noreturn]] PALVEX_API void RaiseStrongAssert();
// The zero-vector error of the vector operations that divide by a length:
// the same exception, so callers that guard a geometry call catch both.
[[noreturn]] PALVEX_API void RaiseZeroVector();

namespace palvex::detail {

// The object behind a pointer an operation requires; a null pointer raises.
template <typename T>
T& NonNull(T* pointer) {
    if (pointer == nullptr) {
        RaiseStrongAssert();
    }
    return *pointer;
}

}  // namespace palvex::detail

#pragma once
// Handing an entity read through a counted pointer out as a plain pointer.

#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

// The caller adopts the entity (count 0) unless someone else holds it too;
// `held` is empty afterwards.
template <class T>
RkgCountedObjectWithType* HandOut(RkgCountedPtr<T>& held) {
    if (!held) {
        return nullptr;
    }
    if (held.GetPointer()->GetReferenceCount() > 1) {
        T* const object = held.GetPointer();
        held = nullptr;
        return object;
    }
    return held.Detach();
}

}  // namespace palvex::detail

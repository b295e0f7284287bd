#pragma once
// Owned arrays of feature parameters and of reference geometries: a copied
// array holds clones of the elements (at the depth of their Clone); growth
// moves the objects, so addresses held elsewhere (a copy parameter's source)
// stay good.

#include "rkgeom/core/RkgArrayStorage.h"
#include "rkgeom/core/RkgOwnedPtr.h"

namespace palvex::detail {

template <class T>
struct OwnedCloneStorage {
    static constexpr RkgArrayStorageKind kind = RkgArrayStorageKind::ElementOrdinary;
    static constexpr bool countsInsertedElement = false;
    static void Copy(RkgOwnedPtr<T>& target, const RkgOwnedPtr<T>& source) {
        if (&target == &source) {
            return;
        }
        target = source.IsNull() ? nullptr : RkgOwnedCopy<T>::Copy(*source);
    }
    static void Relocate(RkgOwnedPtr<T>& target, RkgOwnedPtr<T>& source) { target = source.Detach(); }
};

}  // namespace palvex::detail

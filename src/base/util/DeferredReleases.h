#pragma once
// Releasing a holder's counted children from its destructor nests one
// destruction per level of the tree it holds. Holders move their children to
// a per-thread work list instead, and the outermost destruction drains it, so
// trees of any depth are released in one loop.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::detail {

template <class T>
class DeferredReleases {
public:
    static DeferredReleases& OfThisThread() {
        thread_local DeferredReleases pending;
        return pending;
    }

    // Moves the holder's reference to the list, the count untouched.
    void Defer(RkgCountedPtr<T>& held) {
        if (held.IsNull()) {
            return;
        }
        const std::uint32_t at = list.Append(RkgCountedPtr<T>());
        list.data[at].TakeFrom(held);
    }

    // Releases what was deferred, unless an outer destruction is already
    // draining the list (it then releases this holder's children too).
    void DrainUnlessNested() {
        if (draining) {
            return;
        }
        draining = true;
        while (list.size != 0) {
            RkgCountedPtr<T> next;
            next.TakeFrom(list.data[--list.size]);
            next.Release();
        }
        draining = false;
    }

private:
    RkgArray<RkgCountedPtr<T>> list;
    bool draining = false;
};

}  // namespace palvex::detail

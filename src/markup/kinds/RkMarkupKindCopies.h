#pragma once
// The clone of every markup kind and of the parts they own: a copy of the
// exact class, null when an allocation fails anywhere in the copy.

#include <new>

#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

template <class Kind>
Kind* CopyMarkupKind(const Kind& source) {
    try {
        return new Kind(source);
    } catch (const RkStrongAssertFailed&) {
        return nullptr;
    } catch (const std::bad_alloc&) {
        // A record or holder of the copy made with plain new.
        return nullptr;
    }
}

}  // namespace palvex::detail

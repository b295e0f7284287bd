#pragma once
// The clone of every markup kind: a copy of the exact class, null when an
// allocation fails anywhere in the copy.

#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

template <class Kind>
Kind* CopyMarkupKind(const Kind& source) {
    try {
        return new Kind(source);
    } catch (const RkStrongAssertFailed&) {
        return nullptr;
    }
}

}  // namespace palvex::detail

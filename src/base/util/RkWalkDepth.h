#pragma once
// The one bound on the depth of walks over father/son graphs, prototype and
// external-data chains, linked-entity chains and nested sets: damaged input
// raises RkStrongAssertFailed instead of overflowing the stack.

#include <cstdint>

#include "rkgeom/core/RkStrongAssertFailed.h"

namespace palvex::detail {

constexpr std::uint32_t kMaxWalkDepth = 1000;

// Raises once `depth` reaches the bound.
inline void CheckWalkDepth(std::uint32_t depth) {
    if (depth >= kMaxWalkDepth) {
        RaiseStrongAssert();
    }
}

}  // namespace palvex::detail

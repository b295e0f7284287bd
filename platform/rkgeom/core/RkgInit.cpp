/*
 * Keeps one process-wide nesting count; the zero test stops the unsigned value wrapping.
 */
#include "rkgeom/core/RkgInit.h"

namespace {
constinit std::uint32_t sessionLevel = 0;
}  // namespace

void RkgInit() { ++sessionLevel; }

void RkgExit() {
    if (sessionLevel != 0) {
        --sessionLevel;
    }
}

std::uint32_t RkgSessionLevel() { return sessionLevel; }

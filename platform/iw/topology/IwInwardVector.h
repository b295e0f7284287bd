#pragma once
// The process-wide state of IwEdgeuse::ComputeInwardVector's retries after a
// surface normal that cannot be evaluated: how many moves of the parameter
// the current chain has made and to which side. Both are 0 outside a call:
// the outermost call clears them on every exit, so that an exhausted chain
// leaves nothing behind for the next one.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

PALVEX_API extern constinit std::int32_t s_inwardRetryCount;
PALVEX_API extern constinit std::int32_t s_inwardRetryDirection;

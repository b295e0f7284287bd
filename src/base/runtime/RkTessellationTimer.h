#pragma once
// The process-wide start time of the tessellation in progress, so that long
// tessellations can tell how long they have run. Not thread-safe: one
// tessellation runs at a time.

#include "rkgeom/core/RkgDefs.h"

// Records the monotonic tick count as the start time.
PALVEX_API void StartTessellationTimer();
// Seconds since the last start.
PALVEX_API double TessellationSecondsElapsed();

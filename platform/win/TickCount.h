#pragma once
// GetTickCount over the monotonic clock.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Milliseconds of CLOCK_MONOTONIC, truncated to 32 bits: it wraps about every
// 49.7 days, so callers take differences as unsigned 32-bit values.
PALVEX_API std::uint32_t GetTickCount();

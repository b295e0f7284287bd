#pragma once
// Elapsed-time measures over the tick count, in seconds.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// Stores the current tick count as the one process-wide start.
PALVEX_API void StartTimer();

// Seconds since StartTimer; the tick difference is taken as an unsigned
// 32-bit value, so it never goes negative.
PALVEX_API float ElapsedSeconds();

// Seconds since the tick count `start`, the same way, rounded to hundredths.
PALVEX_API float ElapsedSecondsSince(std::uint32_t start);

// To two decimals, halves away from zero.
PALVEX_API float RoundToHundredths(float x);

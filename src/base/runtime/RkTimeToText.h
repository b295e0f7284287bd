#pragma once
// The text form of a time value.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

// Seconds since 1970-01-01 00:00:00 UTC as "Thu Jan 01 00:00:00 1970"
// (English names, two-digit day, no line feed). False, `out` unchanged, for a
// negative time or one after 3000-12-31 23:59:59.
PALVEX_API bool TimeToText(std::int64_t time, RkString& out);

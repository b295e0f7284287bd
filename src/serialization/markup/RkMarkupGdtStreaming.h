#pragma once
// The creating reader of GD&T tolerances.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkTolerance;

// A type id, then a new tolerance of that class stored in `out` before it
// reads itself: 1000631 a feature control frame, 1000630 a plain tolerance
// (which reads nothing). 1, or 0 with the input's status set: 1 for any
// other id or a failed read, 2 when the tolerance cannot be made.
PALVEX_API std::uint32_t ReadTolerance(RkDeserialization& stream, RkgCountedPtr<RkTolerance>& out);

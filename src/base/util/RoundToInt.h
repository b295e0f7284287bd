#pragma once
// Rounding to the nearest integer as the dimension texts and colour matching
// need it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

// The nearer of floor(x) and ceil(x); an exact half goes up (towards plus
// infinity), so -1.5 gives -1 and 1.5 gives 2. Beyond the 32-bit range the
// result saturates; NaN gives 0.
PALVEX_API std::int32_t RoundToInt(double x) noexcept;

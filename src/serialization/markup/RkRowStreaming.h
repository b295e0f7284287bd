#pragma once
// The creating readers of GD&T rows: the row header picks the class, which
// then reads its own part.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkDeserialization;
class RkRow;

// The header (Bool drawing row, Bool free row, UnsignedInteger kind), then a
// new row of that class and kind stored in `out` before it reads itself: the
// drawing row when its flag is set, else the free row when its flag is set,
// else a plain row (a plain row's own record has both flags false). 1, or 0
// with the input's status set (2 when the row cannot be made).
PALVEX_API std::uint32_t ReadRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out);
// The name the reference frames' readers call.
PALVEX_API std::uint32_t ReadGdtRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out);

#pragma once
// The transparency byte of an entity's line style, for the face output.

#include <cstdint>

#include "base/RkGraphics.h"
#include "rkgeom/core/RkgDefs.h"

// The transparency of the session's line style at the graphics record's
// line-style index; 0xFF (opaque) when the index is outside the table or no
// session is running.
PALVEX_API std::uint8_t LineStyleTransparency(const RkGraphics& graphics);

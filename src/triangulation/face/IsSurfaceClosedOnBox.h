#pragma once
// Closedness of a surface over a face's parameter box.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkgSurface;

// Direction 1 tests u, 0 tests v: 1 when the box spans the surface's domain
// in that direction (within 1e-12 at both ends) and the surface is closed
// there.
PALVEX_API std::uint8_t IsSurfaceClosedOnBox(const RkgSurface& surface, const Box2& box, std::uint8_t direction,
                                             double tolerance);

#pragma once
// The exact boundary curves of a B-spline surface.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgBSplineSurface;
class RkgCurve;

// The boundary of the surface's domain on side 0 (v = vmin), 1 (u = umax),
// 2 (v = vmax) or 3 (u = umin) as a B-spline curve (14033) over the other
// parameter: the net's boundary row with its weights and knots, where the
// knot vector is clamped at that end and the domain reaches it. Else 9006
// (the caller takes the iso-curve); 9001 for a side above 3.
PALVEX_API std::int32_t MakeBSplineBoundaryCurve(const RkgBSplineSurface& surface, std::uint32_t side,
                                                 RkgCountedPtr<RkgCurve>& out);

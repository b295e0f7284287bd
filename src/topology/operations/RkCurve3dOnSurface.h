#pragma once
// The 3D curve of a UV curve that leaves a closed surface's domain.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgCurve;
class RkgSurface;

// When the UV curve's box leaves the surface's domain only in directions in
// which the surface is closed (closedU, closedV), a copy of the curve moved
// by whole periods into the domain and its 3D curve made on the surface
// within the tolerance: 0 with out set and shifted (when given) the moved
// copy. Otherwise 0 with out empty: the caller makes the curve as it is.
// Else the status of the 3D curve's making.
PALVEX_API std::int32_t ComputeCurve3dOnSurface(const RkgSurface& surface, bool closedU, bool closedV,
                                                const RkgCurve& uvCurve, double tolerance,
                                                RkgCountedPtr<RkgCurve>* shifted, RkgCountedPtr<RkgCurve>& out);

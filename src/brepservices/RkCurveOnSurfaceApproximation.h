#pragma once
// The 3D curve of a UV curve on a surface within a tolerance, for the face
// services that rebuild missing edge curves, traced by the NURBS kit on an
// adapter of the surface.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgParam.h"

class RkgCurve;
class RkgSurface;

// A 3D B-spline over the range whose point at t lies within the tolerance of
// S(C(t)); out empty first. 0, -1 when the kit cannot trace it (reported),
// or a conversion's code.
PALVEX_API std::int32_t ApproximateCurveOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve,
                                                  const Interval& range, double tolerance,
                                                  RkgCountedPtr<RkgCurve>& out);

#pragma once
// The 3D curve of a UV curve on a surface within a tolerance, for the face
// services that rebuild missing edge curves. Until the toolkit's projection
// is wired in, this is the geometry library's space curve.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgParam.h"

class RkgCurve;
class RkgSurface;

// A 3D B-spline over the range whose point at t lies within the tolerance of
// S(C(t)); out empty first. The status of the construction.
PALVEX_API std::int32_t ApproximateCurveOnSurface(const RkgSurface& surface, const RkgCurve& uvCurve,
                                                  const Interval& range, double tolerance,
                                                  RkgCountedPtr<RkgCurve>& out);

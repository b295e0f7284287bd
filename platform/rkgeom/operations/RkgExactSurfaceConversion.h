#pragma once
// Exact B-splines of surfaces built on other geometry: ruled surfaces
// between curves whose B-splines match point for point, and offsets of
// planes, cylinders, cones, spheres and tori (again such a kind).

#include <cstdint>

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::detail {

// The exact B-spline surface over the box. Any other answer (9006 when the
// surface is not one of the kinds above, or its curves or basis allow no
// exact form) leaves the work to the approximation. With keep-parameters
// the result runs in
// the surface's own parameters. estimate receives the error expected from
// the construction (0 for these exact forms).
std::int32_t ExactBuiltSurfaceBSpline(const RkgSurface& surface, const Box2& box,
                                      const RkgApproximationParameters& parameters, RkgCountedPtr<RkgSurface>& out,
                                      double& estimate);

// The exact B-spline of a curve over the range (lines, polylines, conics,
// composites of those, B-splines); 9006 for other kinds, or for forms whose
// parameter differs when keepParameters is set.
PALVEX_API std::int32_t ExactCurveBSpline(const RkgCurve& curve, const Interval& range, bool keepParameters,
                                          RkgCountedPtr<RkgCurve>& out);

}  // namespace palvex::detail

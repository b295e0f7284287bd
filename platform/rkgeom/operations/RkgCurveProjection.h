#pragma once
// A 3D curve's image in a surface's parameters, and a curve approximated by
// a B-spline within a tolerance.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

// The 2D curve t -> (u, v) of the nearest surface point of the 3D curve at t,
// over the curve's interval and in its parameter. Across a periodic seam the
// parameters run on past the domain rather than jump back. reserved must be
// 0. 9001 for a missing object, a 2D curve or reserved set; 9002 for an empty
// or unbounded interval; 9004 where the surface is singular under the curve.
PALVEX_API std::int32_t ProjectCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface,
                                              const RkgCountedPtr<RkgCurve>& curve, RkgCountedPtr<RkgCurve>& out,
                                              std::uint32_t reserved);

// A B-spline within *tolerance of the curve over its interval, in the same
// parameter and dimension. *tolerance becomes the deviation reached when
// that is larger (it is measured, not estimated). limits is not read (null).
// 9001 for a missing curve or tolerance, or a negative tolerance; 9002 for
// an empty or unbounded interval.
PALVEX_API std::int32_t ApproximateCurveWithTolerance(const RkgCountedPtr<RkgCurve>& curve, const void* limits,
                                                      double* tolerance, RkgCountedPtr<RkgCurve>& out);

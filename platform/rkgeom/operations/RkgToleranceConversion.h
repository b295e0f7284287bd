#pragma once
// Small adjustments of RKGEOM geometry that tessellators, extraction and
// plug-in modules share: curve conversion within a tolerance and uniform
// scaling about the world origin.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgParam.h"

class RkgCurve;
class RkgSurface;

// The curve converted within the tolerance over the interval (its own when
// null) into result, which is null first. 20 for a tolerance that is not
// positive; 0 with no result for a curve of another kind than a B-spline;
// else the conversion's status.
PALVEX_API std::int32_t ConvertWithTolerance(const RkgCurve& curve, double tolerance, const Interval* interval,
                                             RkgCountedPtr<RkgCurve>& result);

// Uniform scaling about the world origin, in place: -1 for null, 0 for a
// factor of exactly 1 (nothing asked of RKGEOM), else the transformation's
// status. Other factors, 0 and negative ones too, go to RKGEOM as given.
PALVEX_API std::int32_t ScaleCurveGeometry(RkgCurve* curve, double factor);
PALVEX_API std::int32_t ScaleSurfaceGeometry(RkgSurface* surface, double factor);

#pragma once
// Point projection on RKGEOM surfaces and the small adjustments of RKGEOM
// geometry that tessellators, extraction and plug-in modules share: curve
// conversion within a tolerance and uniform scaling about the world origin.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/core/RkgPoint.h"

class RkgCurve;
class RkgSurface;

// The (u, v) of the point on the surface into out, whose earlier content is
// dropped. Without a guess every solution of the global search that lies as
// near the point as the nearest one (within the tolerance), in RKGEOM's
// order. With one the local solution next to it (a retry at ten times the
// tolerance, the global search as fall-back when the local one is far off or
// sits on a singular point); the option byte goes to the local search. 0 with
// at least one point, -1 with none.
PALVEX_API std::int32_t ProjectPointOnSurface(const RkgSurface& surface, const Point3& point, double tolerance,
                                              const Point2* guess, RkgArray<Point2>& out, std::uint8_t option);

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

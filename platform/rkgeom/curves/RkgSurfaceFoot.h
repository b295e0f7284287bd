#pragma once
// The foot search of a surface for callers that test a distance bound.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgSurface;
struct Box2;

// RkgSurface::ProjectPointFootFrom that may stop short of the foot (enough
// <= 0: never, and then bit for bit the same), at an iterate inside the
// domain answered as the foot: the first whose surface point lies nearer
// than enough, or one whose distance exceeds the foot's by less than a 1e-6
// part. The distance answered is that surface point's, so never below the
// surface's least distance from the point.
PALVEX_API std::int32_t RkgProjectPointFootWithin(const RkgSurface& surface, const Box2& domain, const Point3& point,
                                                  const Point2& guess, const double* tolerance, double enough,
                                                  std::uint8_t& found, Point2& uv, double& distance);

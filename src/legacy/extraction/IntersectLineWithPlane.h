#pragma once
// The meeting point of a line with the plane of a plane surface.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgSurface;

// Writes where the line through point along direction meets the plane of
// the surface: 0. -1 with out unchanged when the surface is null or not a
// plane, or the line does not meet it.
PALVEX_API std::int32_t IntersectLineWithPlane(const RkgSurface* plane, const Point3& point, const Point3& direction,
                                               Point3& out);

#pragma once
// Coordinates of a point in the X/Y plane of a placement.

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// (projection on X, projection on Y) of point - origin.
PALVEX_API Point2 RkgProjectPointTo2D(const RkgAxis2Placement& frame, const Point3& point);

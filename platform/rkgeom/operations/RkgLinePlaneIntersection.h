#pragma once
// Where a line meets a plane.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// The parameter t of the meeting point point + t * unit(direction), so a line
// built through point along direction (parameter = distance) reaches it at t
// whatever the direction's length. -1 with t unchanged when the line runs
// parallel to the plane (within a relative 1e-12), the direction or the
// normal is zero, or a value is not finite.
PALVEX_API std::int32_t LinePlaneIntersection(const Point3& point, const Point3& direction,
                                              const Point3& planeOrigin, const Point3& planeNormal, double& t);

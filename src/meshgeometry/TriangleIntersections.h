#pragma once
// Where a line meets a plane or a triangle, the segment in which a triangle
// crosses a plane, and the segment two triangles share. Pure functions of
// their arguments.

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// The point of the whole infinite line on the plane; false, out untouched,
// when the absolute cosine between the line and the normal is not above the
// parallel tolerance (so an exactly parallel line is always refused).
PALVEX_API bool IntersectLinePlane(const Point3& linePoint, const Point3& lineDirection, const Point3& planePoint,
                                   const Point3& planeNormal, double parallelTolerance, Point3& out);
// Whether the line meets the triangle; out holds the plane hit whenever the
// line is not parallel, also when the answer is false.
PALVEX_API bool IntersectLineTriangle(const Point3& linePoint, const Point3& lineDirection, const Point3& v0,
                                      const Point3& v1, const Point3& v2, double parallelTolerance, Point3& out);
// The same with a triangle of stored floats, widened first; a hit on an edge
// or a vertex counts as inside.
PALVEX_API bool IntersectLineFloatTriangle(const float v0[3], const float v1[3], const float v2[3],
                                           const Point3& linePoint, const Point3& lineDirection,
                                           double parallelTolerance, Point3& out);
// The segment of the triangle on the plane (both ends equal when it only
// touches); false when no edge reaches the plane. The distance tolerance
// tells one vertex hit from two.
PALVEX_API bool IntersectTrianglePlane(const Point3& p0, const Point3& p1, const Point3& p2, const Point3& planePoint,
                                       const Point3& planeNormal, double parallelTolerance, double distanceTolerance,
                                       Point3& first, Point3& second);
// The segment both triangles hold; false for coplanar triangles and for
// plane segments that do not overlap.
PALVEX_API bool IntersectTriangles(const Point3& a0, const Point3& a1, const Point3& a2, const Point3& b0,
                                   const Point3& b1, const Point3& b2, double parallelTolerance,
                                   double distanceTolerance, Point3& first, Point3& second);

namespace palvex::detail {

// Whether P, taken to lie in the triangle's plane, is inside or on it. A point
// within an angle of about 1e-3 of an edge's line is judged on that line, so
// the answer does not change with the triangle's size.
PALVEX_API bool IsPointInTriangle(const Point3& v0, const Point3& v1, const Point3& v2, const Point3& p);
// Whether a and b lie within the tolerance of each other on every axis.
PALVEX_API bool ArePointsEqualWithin(double tolerance, const Point3& a, const Point3& b);

}  // namespace palvex::detail

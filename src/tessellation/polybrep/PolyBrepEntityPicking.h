#pragma once
// Picking on one triangle-based entity of poly B-rep data: whether a point
// lies in a triangle, where a line meets an entity, and which triangle of a
// fan or strip holds a point. Points are read from the pool's coordinates
// and widened to double; an offset outside the pool raises
// RkStrongAssertFailed.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

// Whether the point, taken to lie in the triangle's plane, is inside or on
// it. A point within an angle of about 1e-3 of an edge's line is judged on
// that line (inside when between the edge's ends), so the answer does not
// depend on the triangle's size. A degenerate triangle holds only the points
// of its edges.
PALVEX_API bool ContainsPoint(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& point);
PALVEX_API bool ContainsPoint(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& point);

// The whole infinite line through linePoint along lineDirection. A triangle:
// the plane hit through corner 0 with the unit normal of (P1 - P0) x
// (P2 - P0) (a stored normal is not used) is written to hit whenever the
// line is not parallel, and the answer is whether it lies in the triangle.
// Parallel means an absolute cosine between the unit line direction and the
// normal below the tolerance, or exactly 0 whatever the tolerance, so a
// degenerate triangle or a zero direction is never hit.
PALVEX_API bool IntersectLine(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(const TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
// A fan, strip or poly face: its triangles tested in order, the hit nearest
// to the line point kept (the first of equally near ones), on either side of
// it. hit is written only on true; false also when the entity has no
// triangles or a poly face cannot be triangulated. A poly face not
// triangulated yet is triangulated then and keeps it.
PALVEX_API bool IntersectLine(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);
PALVEX_API bool IntersectLine(const RkTriangleStripeNoNormal& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                              const Point3& linePoint, const Point3& lineDirection, double tolerance, Point3& hit);

// The first triangle of the fan (P0, Pk, Pk+1 for k = 1 .. n - 2) or strip
// (Pk, Pk+1, Pk+2, reversed for odd k) that holds the point: 0 with its
// corners in triangle, -1 when none does (triangle then holds the last
// candidate; untouched for fewer than three vertices).
PALVEX_API std::int32_t FindTriangleAtPoint(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                            const Point3& point, TriangleIndices& triangle);
PALVEX_API std::int32_t FindTriangleAtPoint(const RkTriangleStripe& strip,
                                            const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                                            TriangleIndices& triangle);
// The same over point offsets; on success a (0, 0, 0) normal of the record
// is completed from the three points, another one kept.
PALVEX_API std::int32_t FindTriangleAtPoint(const RkTriangleFanNoNormal& fan,
                                            const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                                            TriangleOneNormal& triangle);
PALVEX_API std::int32_t FindTriangleAtPoint(const RkTriangleStripeNoNormal& strip,
                                            const RkgCountedPtr<RkPoolOfPoints>& points, const Point3& point,
                                            TriangleOneNormal& triangle);

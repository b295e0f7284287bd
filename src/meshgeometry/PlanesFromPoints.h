#pragma once
// Planes and planar faces rebuilt from points: the least-squares normal of a
// point set, its centroid, an RKGEOM plane through it, and a one-face B-rep
// model bounded by the sides of a triangle.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBrepModel;
class RkCoordinateSystem;
class RkgSurface;

// The normal of the best of the fits z(x, y), y(x, z) and x(y, z): with the
// fit's coefficients a and b and m = a^2 + b^2 + 1, (a, b, -1) / m in the
// fit's axis order, so a direction of length 1 / sqrt(m), not a unit vector.
// False for fewer than three points or points that span no plane.
PALVEX_API bool FitPlaneNormal(const RkgArray<Point3>& points, Point3& normal);
// The same over x, y, z triples of floats; a trailing incomplete triple is
// ignored.
PALVEX_API bool FitPlaneNormalFloat(const RkgArray<float>& coordinates, Point3& normal);

// A plane through the centroid along the fitted normal: 0, or -1 with plane
// null when the set is empty, spans no plane, or gives no placement.
PALVEX_API std::int32_t MakePlaneFromPoints(const RkgArray<Point3>& points, RkgCountedPtr<RkgSurface>& plane);
// The same over float triples, the normal also written out. Exactly three
// points whose sides at the first point make an acute angle take the unit
// normal of their cross product; every other set the fitted normal. Fewer
// than two points give -1.
PALVEX_API std::int32_t MakePlaneFromFloatPoints(const RkgArray<float>& coordinates, RkgCountedPtr<RkgSurface>& plane,
                                                 Point3& normal);

// A one-face model on the plane of the triangle, bounded by one closed curve
// of its three sides, in the coordinate system (may be null). out is null
// first and receives the model with count 0. 0; 301 for coincident or
// collinear points; the status of the first failing RKGEOM step; -1 when no
// model is made. Nothing built on the way is kept on failure.
PALVEX_API std::int32_t MakeTriangleFace(const Point3& p0, const Point3& p1, const Point3& p2,
                                         RkCoordinateSystem* system, RkBrepModel*& out);

namespace palvex::detail {

// The mean of the points: 0, or -1 for an empty set.
PALVEX_API std::int32_t ComputeCentroid(const RkgArray<Point3>& points, Point3& centroid);
// The mean of the float triples: 0, or -1 for fewer than three floats.
PALVEX_API std::int32_t ComputeCentroidFloat(const RkgArray<float>& coordinates, Point3& centroid);
// The tie-break of the fit: p > q and p > q / 1e-12, on signed values.
PALVEX_API bool IsDominantDeterminant(double p, double q);

}  // namespace palvex::detail

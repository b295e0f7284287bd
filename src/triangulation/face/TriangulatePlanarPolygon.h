#pragma once
// Triangulation of a planar region given in 3D: a closed polygon, extra
// constraint segments and two chains of the polygon whose joining triangles
// are wanted, as triangle records over a caller's pool of points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"

// 0 done (also with no segment points: nothing done), 1 no triangle or a
// failed segment, -1 a zero first polygon edge. chainBounds holds r0, r1, r2.
PALVEX_API std::int32_t TriangulatePlanarPolygon(const RkgCountedPtr<RkPoolOfPoints>& pool, const Point3& normal,
                                                 const void* unused, const std::int32_t* chainBounds,
                                                 const double* tolerance, const RkgArray<Point3>& polygon,
                                                 const RkgArray<Point3>& segmentPoints,
                                                 RkgArray<TriangleIndices>& output);

// Highest vertex number over the live triangles, and the count of those
// neither marked outside nor flat in 3D.
PALVEX_API std::uint32_t CountOutputTriangles(std::uint32_t* highest, std::uint32_t* count,
                                              const RkPoolOfPoints* pool);

// True when a / b cannot be formed: b zero, or the quotient past the range
// of doubles (overflow or underflow).
PALVEX_API bool IsQuotientOutOfRange(double a, double b);

#pragma once
// One edge of one triangle-based entity of poly B-rep data as an RKGEOM
// curve (dimension 3), for extracting a single edge. Points are read from
// the pool and widened to double; normals are never read. Each overload
// answers 0 with the curve in out, or non-zero (-1, or the chaining's own
// status) with out untouched.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

class RkgCurve;

// Whether every coordinate of b lies in [a - tolerance, a + tolerance].
PALVEX_API bool PointsCoincide(double tolerance, const Point3& a, const Point3& b);

// Poly faces: loop A, side B of a loop of m >= 3 entries, from entry B to
// B + 1; the closing side m - 1 runs to entry 0 from entry m - 1, or from
// m - 2 when the loop stores its first point again at its end (within 1e-5).
PALVEX_API std::int32_t CreateEdgeCurve(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t CreateEdgeCurve(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
// Triangles: side B (0, 1, 2) from corner B to corner (B + 1) mod 3.
PALVEX_API std::int32_t CreateEdgeCurve(const TriangleIndices& triangle, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t CreateEdgeCurve(const TriangleOneNormal& triangle,
                                        const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t indexB,
                                        RkgCountedPtr<RkgCurve>& out);
// Fans of n >= 2 vertices (index A unused): B = 0 the centre to vertex 1,
// B = 1 the rim 1 .. n - 1 chained into one curve, B = 2 vertex n - 1 (or
// n - 2 when n - 1 lies on the centre) back to the centre. A rim without a
// segment answers 0 with out null. A rim segment that cannot be made fails
// the whole edge.
PALVEX_API std::int32_t CreateEdgeCurve(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t CreateEdgeCurve(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
// Strips of n >= 3 vertices (index A unused), the boundary in four edges:
// B = 0 vertex 0 to 1, B = 1 the side of vertices with the parity of n - 2
// ending there, B = 2 vertex n - 2 to n - 1, B = 3 the side ending at
// n - 1; the sides chained (for 6 vertices: 0-1, 0-2-4, 4-5, 1-3-5).
PALVEX_API std::int32_t CreateEdgeCurve(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t indexA, std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t CreateEdgeCurve(const RkTriangleStripeNoNormal& strip,
                                        const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t indexA,
                                        std::uint32_t indexB, RkgCountedPtr<RkgCurve>& out);

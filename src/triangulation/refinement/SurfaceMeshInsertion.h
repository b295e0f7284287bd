#pragma once
// Point location on the surface mesh by its 3D points, and the insertion of
// a refinement vertex with its periodic corner tags, quality records and the
// flip pass over the triangles it changed.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"

class RefinementArena;
class RkPoolOfPoints;

// 0 inside the handle's triangle, 1 on its edge Origin -> Destination, 2 on
// its Origin. `handle` starts at the UV location of the point; only the
// point's x, y, z are read. RkDelaunayException when the walk cannot end.
PALVEX_API std::int32_t LocatePointOnSurfaceMesh(const MeshVertex& point, TriangleHandle& handle, double tolerance);

// The new vertex at scaled `uv` and `point` (its point appended to the pool),
// with ok; or the vertex it coincides with and ok false. `handle` with
// `location` (both or neither) is a location the caller already made.
PALVEX_API MeshVertex* InsertSurfaceVertex(RefinementArena& arena, const Point2& uv, const Point3& point, bool& ok,
                                           RkPoolOfPoints* pool, double minimalLength,
                                           TriangleHandle* handle = nullptr, std::int32_t location = -1);

namespace palvex::detail {
// Steps a walk, a fan search or a boundary turn may take: the stated bound,
// or one more than the live triangles where that is more.
PALVEX_API std::int64_t SurfaceWalkLimit(std::int64_t statedBound);
}  // namespace palvex::detail

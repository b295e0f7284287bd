#pragma once
// The steps of poly-face triangulation: the plane fitted through a face's
// usable loops, and the loops projected on it as the face record that the
// Delaunay face driver reads. Triangulate itself (both forms) is declared
// with the entity normals, where the poly B-rep data calls it, and defined
// here, on the floor that may reach both the plane fit and the driver.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/TriangleIndices.h"

class RkgSurface;
class RkSolidFaceTessData;

// Fewer than three vertices, or three with two equal point offsets; a loop
// of four or more is never degenerate (its coordinates are not read).
PALVEX_API bool IsDegenerateLoop(const RkgArray<PointNormalIndex>& loop);
PALVEX_API bool IsDegenerateLoop(const RkgArray<std::uint32_t>& loop);

// The least-squares plane through the points of the usable loops, turned to
// the face's stored normal when it faces away from it. 0, or -1 with plane
// null: no usable loop, or no plane through the points. A point offset
// outside the pool raises RkStrongAssertFailed.
PALVEX_API std::int32_t MakePolyFacePlane(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                          RkgCountedPtr<RkgSurface>& plane);
PALVEX_API std::int32_t MakePolyFacePlane(const RkPolyFaceNoNormal& face,
                                          const RkgCountedPtr<RkPoolOfPoints>& points,
                                          RkgCountedPtr<RkgSurface>& plane);

// The plane, and a face record on the pool with one closed stripe of
// (point offset, plane UV) per usable loop, flagged 1 for the face's own
// first loop and 0 for the others; outer-loop index 0 when the face has
// loops. Vertices that do not project are left out, and a loop whose first
// vertex does not project is left out whole. 0, or -1 with both outs null
// (no pool, or no plane).
PALVEX_API std::int32_t MakeFaceTessData(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                         RkgCountedPtr<RkSolidFaceTessData>& faceTess,
                                         RkgCountedPtr<RkgSurface>& plane);
PALVEX_API std::int32_t MakeFaceTessData(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                         RkgCountedPtr<RkSolidFaceTessData>& faceTess,
                                         RkgCountedPtr<RkgSurface>& plane);

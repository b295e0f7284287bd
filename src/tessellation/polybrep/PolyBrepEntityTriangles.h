#pragma once
// The triangles of one triangle-based entity of poly B-rep data. For
// vertices P0 ... Pn-1 a fan's triangle k is (P0, Pk+1, Pk+2) and a strip's
// (Pk, Pk+1, Pk+2) for even k, (Pk+2, Pk+1, Pk) for odd k; fewer than three
// vertices give no triangle.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/RkTriangleStripe.h"
#include "tessellation/containers/TriangleIndices.h"

// A poly face: the triangles of its triangulation (its triangles, then its
// strips', then its fans'), appended to out. A face not triangulated yet is
// triangulated now and keeps it (Triangulate with the append flag), so a
// second call reads the same triangles and adds no point to the pool; its
// status is the result then (-1 when the face cannot be triangulated).
PALVEX_API std::int32_t GetTriangles(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleIndices>& out);
PALVEX_API std::int32_t GetTriangles(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleOneNormal>& out);
// Fans and strips replace out's content. Each corner with its point and
// normal offsets. No vertex: -1, out untouched; one or two vertices: no
// triangle, 0.
PALVEX_API std::int32_t GetTriangles(const RkTriangleFan& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleIndices>& out);
PALVEX_API std::int32_t GetTriangles(const RkTriangleStripe& strip, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleIndices>& out);
// The point offsets of each triangle with the normal computed from its three
// points ((0, 0, 0) for a degenerate one), not the entity's stored normals.
// A point offset outside the pool raises RkStrongAssertFailed.
PALVEX_API std::int32_t GetTriangles(const RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleOneNormal>& out);
PALVEX_API std::int32_t GetTriangles(const RkTriangleStripeNoNormal& strip,
                                     const RkgCountedPtr<RkPoolOfPoints>& points, RkgArray<TriangleOneNormal>& out);

// The unit normal of (P1 - P0) x (P2 - P0) as three floats in one
// process-wide buffer that normal is pointed at, in both cases: 0; -1 for a
// degenerate triangle, the buffer then (0, 0, 0). The next call overwrites
// the buffer, so read it at once (one thread at a time, as the library).
PALVEX_API std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle,
                                              const RkgCountedPtr<RkPoolOfPoints>& points, const float*& normal);
// The same normal copied out as doubles, for callers that keep it.
PALVEX_API std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle,
                                              const RkgCountedPtr<RkPoolOfPoints>& points, double normal[3]);

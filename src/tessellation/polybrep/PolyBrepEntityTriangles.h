#pragma once
// The triangles of one triangle-based entity of poly B-rep data. For
// vertices P0 ... Pn-1 a fan's triangle k is (P0, Pk+1, Pk+2) and a strip's
// (Pk, Pk+1, Pk+2) for even k, (Pk+2, Pk+1, Pk) for odd k; fewer than three
// vertices give no triangle. The output is emptied first.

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
// strips', then its fans'), or, without one, of a triangulation made for the
// call on a copy, so the face itself stays as it is. 0; -1 when the face
// cannot be triangulated.
PALVEX_API std::int32_t GetTriangles(const RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleIndices>& out);
PALVEX_API std::int32_t GetTriangles(const RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                     RkgArray<TriangleOneNormal>& out);
// Each corner with its point and normal offsets. The fan form answers -1 for
// a fan without vertices, else 0; the strip form always 0.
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

// The unit normal of (P1 - P0) x (P2 - P0) into normal: 0; -1, normal
// untouched, when its length is below 1e-6. Written into the caller's
// storage rather than a shared buffer, so results never alias.
PALVEX_API std::int32_t ComputeTriangleNormal(const TriangleIndices& triangle,
                                              const RkgCountedPtr<RkPoolOfPoints>& points, double normal[3]);

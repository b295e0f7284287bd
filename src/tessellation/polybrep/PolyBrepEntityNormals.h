#pragma once
// The normals that the one-normal entities keep inside themselves, computed
// from the pool's points, and the triangulation of one poly face.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkPolyFace.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkTriangleBasedEntity.h"
#include "tessellation/containers/TriangleIndices.h"

// Every read of a point is checked: an offset outside the pool raises
// RkStrongAssertFailed, as does a missing pool.

// A stored normal that is not (0, 0, 0) is kept: 0. Otherwise the unit
// normal of (P1 - P0) x (P2 - P0) is stored ((0, 0, 0) for a degenerate
// triangle): -1 when its length is below 1e-6, else 0.
PALVEX_API std::int32_t ComputeNormal(TriangleOneNormal& triangle, const RkgCountedPtr<RkPoolOfPoints>& points);
// The face normal from its first loop: two edges of a three-point loop,
// Newell's sums over a longer one, normalised. -1, the normal unchanged, when
// it cannot be normalised. A face without loops raises.
PALVEX_API std::int32_t ComputeNormal(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points);
// The unit normal of triangle k (fan: P0, Pk+1, Pk+2; strip: Pk, Pk+1, Pk+2,
// reversed for odd k) into normal slot k; (0, 0, 0) for a degenerate
// triangle. -1, nothing changed, when slot k lies beyond Normals.
PALVEX_API std::int32_t ComputeNormalAt(RkTriangleFanNoNormal& fan, const RkgCountedPtr<RkPoolOfPoints>& points,
                                        std::uint32_t k);
PALVEX_API std::int32_t ComputeNormalAt(RkTriangleStripeNoNormal& strip,
                                        const RkgCountedPtr<RkPoolOfPoints>& points, std::uint32_t k);

// The triangulation of one poly face, made once by the Delaunay face driver
// over the plane of its loops (meshgeometry/PolyFaceTriangulation,
// which defines them); with the append flag set the new triangles are also
// appended to out. 0, or -1 with no triangulation made and out unchanged: a
// face triangulated already, no usable loop or plane, no pool, a driver
// failure, or a per-vertex-normal face on a pool that keeps no normals. The
// mode byte is not read.
PALVEX_API std::int32_t Triangulate(RkPolyFace& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                    std::uint8_t mode, std::uint8_t append, RkgArray<TriangleIndices>& out);
PALVEX_API std::int32_t Triangulate(RkPolyFaceNoNormal& face, const RkgCountedPtr<RkPoolOfPoints>& points,
                                    std::uint8_t mode, std::uint8_t append, RkgArray<TriangleOneNormal>& out);

namespace palvex::detail {

// Triangulations of single poly faces (both forms) asked for in this
// process, made or not: lets a caller see that a conversion reached its
// faces.
PALVEX_API std::uint64_t PolyFaceTriangulationRequests() noexcept;

}  // namespace palvex::detail

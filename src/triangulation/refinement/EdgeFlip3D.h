#pragma once
// The improvement of a UV Delaunay mesh: collapsed triangles go, every
// triangle gets its refinement record, and edges flip while a flip raises
// the smallest angle of the pair, measured in the scaled parameter plane
// (in space, in the pair's mean plane, where the plane cannot tell). Flips
// keep the periodic corner tags.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkPoolOfPoints;
struct RefinementFaceRecord;

PALVEX_API void RemoveCollapsedTriangles();
// Every live triangle gets a new quality record {null, -1, -1} from the
// face's arena; its flags become 0.
PALVEX_API void AttachTriangleQuality(RefinementFaceRecord& face);
// Every live triangle goes into a new dirty list (flags exactly inDirtyList,
// small set as its corners say), then the flip pass runs.
PALVEX_API void ImproveByEdgeFlips(void* userData, RkPoolOfPoints* pool, double tolerance);
PALVEX_API void UpdateSmallFlag(const TriangleHandle& h, double tolerance);
// Flips until the list is empty; RkDelaunayException when the visits pass
// what a valid mesh can need (FlipVisitLimit).
PALVEX_API void RunFlipPass(MeshTriangle*& head, void* userData, RkPoolOfPoints* pool, double tolerance);
PALVEX_API bool IsFlipBetter3D(const TriangleHandle& h, double tolerance, bool& smallMode);
// The flip pass's test: the smallest angle in the scaled parameter plane
// (the face's chord metric), where the refinement measures its triangles;
// IsFlipBetter3D's in space for a pair with a small triangle, a singular
// corner or corners that do not unwrap into one plane.
PALVEX_API bool IsFlipBetterInPlane(const TriangleHandle& h, double tolerance, bool& smallMode);
PALVEX_API void FlipEdge3D(const TriangleHandle& h, MeshTriangle*& head, double tolerance, bool smallMode);
PALVEX_API double SmallestAngleCosine(const Point3& p1, const Point3& p2, const Point3& p3);
PALVEX_API void ProjectOntoPlane(const Point3& p, const Point3& q, const Point3& n, Point3& out);
PALVEX_API bool IsCounterClockwiseAround(const Point3& p1, const Point3& p2, const Point3& p3, const Point3& n);

namespace palvex::detail {
// Head visits one flip pass may make: 10000, or more where a valid mesh
// needs more. A triangle leaves the list after three visits and each flip
// costs one visit and queues four triangles; flips are bounded by T^2 for T
// live triangles.
PALVEX_API std::int64_t FlipVisitLimit(std::int64_t queued, std::int64_t liveTriangles);

// While on, the flip pass does not test again an edge whose test said no
// while neither of its two triangles has changed since (QualityStamp) and
// neither is small: the test reads nothing but those two triangles' corners
// and flags, and mesh vertices never move. For a stretch in which the
// engine is not restarted and no triangle is freed (the quality loop);
// switching it either way forgets every answer.
PALVEX_API void RememberFlipTests(bool on);
}  // namespace palvex::detail

// The 3D point of a vertex.
inline Point3 SpacePoint(const MeshVertex* v) noexcept { return Point3(v->x, v->y, v->z); }

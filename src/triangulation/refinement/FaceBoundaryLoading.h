#pragma once
// The set-up of one face's refinement before the Delaunay construction: the
// UV scales of the surface, the boundary loops from the shared edge samples
// (pole corrections and seeds included), the choice of the periodic axes the
// face really wraps around, and the interior grid of a second attempt.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"
#include "triangulation/refinement/RefinementWords.h"

class RkgSurface;
class RkCoEdge;
class RkLoop;
class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
struct RefinementFaceRecord;

// One boundary loop of a face under refinement; taken from the face's arena.
struct PALVEX_API BoundaryLoop {
    BoundaryLoop* next;
    MeshVertex* first;
    // 1 when the loop runs with its surface: the face lies left of its edges.
    std::uint8_t loopSense;
};

// uScale, vScale so that equal scaled steps have about equal lengths in space;
// RkDelaunayException for a zero first derivative at (0.47, 0.53).
PALVEX_API void ComputeUVAnisotropy(const RkgSurface& surface, double tolerance);
// uScale, vScale from the face's need of samples in each parameter direction
// for the chord height (in surface units): a direction's step is the sag
// step at its largest normal second derivative over the face's parameter
// box (the surface's domain for a face without loops), at most the box's
// extent, and the scales make both steps equal. A face flat both ways keeps
// ComputeUVAnisotropy's scales. True when the scales came from the face's
// curvature.
PALVEX_API bool ComputeChordMetric(const RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap, double chordHeight);
// The vertex number of a vertex at (uv, point), an existing one at the same
// place when there is one. `sameSurfacePoint` is FindVertex's flag, set to
// false when a vertex is made.
PALVEX_API std::int32_t AddRefinementVertex(const Point2& uv, const Point3& point, std::uint32_t poolIndex,
                                            bool* sameSurfacePoint, MeshVertex** out, const double* tolerance3d);
// 0, or -1 (before any vertex) when an edge of the face has no sample list.
PALVEX_API std::int32_t LoadFaceBoundary(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                                         RkgCountedPtr<RkNormalizedPoolOfPoints>& pool,
                                         RkgArray<std::int32_t>& loopVertexList);
PALVEX_API Point2 IntersectUVLines(const Point2& a, const Point2& b, const Point2& c, const Point2& d);
PALVEX_API double PeriodicGapU(double a, double b);
PALVEX_API double PeriodicGapV(double a, double b);
PALVEX_API void ResolvePeriodicAxes(RefinementFaceRecord& face);
// Seams that the last LoadFaceBoundary left out of the boundary (both sides
// of the edge on the face, folded onto one UV by a periodic axis), and loops
// made of nothing else. The edge update passes over the same coedges.
PALVEX_API bool IsFoldedSeamCoEdge(const RkCoEdge* coedge);
PALVEX_API bool IsFoldedSeamLoop(const RkLoop& loop);
PALVEX_API void ClearFoldedSeams();
PALVEX_API bool IsNearBoundary(RefinementFaceRecord& face, const Point3& point, double distance);
PALVEX_API std::int32_t SeedDomainGrid(RefinementFaceRecord& face, RkgCountedPtr<RkNormalizedPoolOfPoints>& pool,
                                       double maxDeviationSquared);

// Walks a boundary loop from its first vertex; stops at a null successor (a
// loop that collapsed to one vertex) and after `limit` steps.
template <class F>
void ForEachLoopSegment(const BoundaryLoop& loop, F&& f) {
    MeshVertex* p = loop.first;
    std::int64_t steps = 0;
    const std::int64_t limit = static_cast<std::int64_t>(delaunayEngine.vertexPool.liveItems) + 1;
    while (p != nullptr && steps++ <= limit) {
        MeshVertex* q = LoopNext(p);
        if (q == nullptr) {
            return;
        }
        f(p, q);
        p = q;
        if (p == loop.first) {
            return;
        }
    }
}

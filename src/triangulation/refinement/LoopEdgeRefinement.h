#pragma once
// Keeping a refined face's boundary sound: every boundary loop edge must be
// a mesh edge whose face-side apex lies outside its diametral sphere; an edge
// that fails is split on its edge curve, recursively after the first mesh,
// once per planned interior point during the quality loop. Then the
// triangles outside the face's loops are marked.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkPoolOfPoints;
struct RefinementFaceRecord;

// A handle whose Origin is the end of the last edge found conforming, so
// that the next edge of the loop needs no location.
struct PALVEX_API LoopEdgeCache {
    TriangleHandle handle;
    bool valid = false;
};

PALVEX_API void RefineLoopEdges(RefinementFaceRecord& face, RkPoolOfPoints* pool, const Point3* target,
                                bool* changed, bool recurse);
// RefineLoopEdges for a planned point with its scaled UV, encroachment
// measured in the scaled parameter plane.
PALVEX_API void RefineLoopEdgesInPlane(RefinementFaceRecord& face, RkPoolOfPoints* pool, const Point2& targetUV,
                                       const Point3& target, bool* changed);
PALVEX_API void SplitLoopEdge(RefinementFaceRecord& face, MeshVertex* p, MeshVertex* q, RkPoolOfPoints* pool,
                              const Point3* target, bool& splitFlag, bool recurse, LoopEdgeCache& cache,
                              std::uint8_t loopSense, std::uint32_t depth);
// True with the edge start -> q (or q -> start when the other side is the
// outer triangle); false with the fan triangle whose directions come
// closest to q. The handle's Origin is the start vertex.
PALVEX_API bool FindEdgeToVertex(MeshVertex* q, TriangleHandle& handle);

// Flags with `outside` every triangle across the loops from the face and
// floods the flag, never across a loop edge.
PALVEX_API void MarkOutsideTriangles(RefinementFaceRecord& face);

namespace palvex::detail {
// The UV midpoint of p and q, across a periodic seam the shorter way and
// folded into the periodic domain.
PALVEX_API Point2 PeriodicMidpoint(const MeshVertex& p, const MeshVertex& q);
}  // namespace palvex::detail

#pragma once
// Boundary points of the refinement on the edge curves: where a boundary
// segment splits, and, after a fallback triangulation of a refinement face,
// the vertices the triangulation added along each loop edge, moved onto the
// edge's curve and recorded as new sample lists, so that the neighbouring
// face can be sewn to them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkCoEdge;
class RkPoolOfPoints;
struct RefinementFaceRecord;

// The point that splits the boundary segment p -> q of coedge c: on its
// edge's curve at the parameter midway between p and q, or at the projection
// of target (mesh units) when one is given. uvOut (surface parameters) is
// also the guess on entry; pointOut is in mesh units. RkDelaunayException
// when a projection finds nothing.
PALVEX_API void ComputeLoopEdgeSplitPoint(const RkCoEdge& c, const MeshVertex& p, const MeshVertex& q,
                                          RefinementFaceRecord& face, Point2& uvOut, Point3& pointOut,
                                          const Point3* target);

// After TriangulateFace under the refinement face context: maps every
// boundary vertex onto the shared samples and records the edges that gained
// vertices. 0, -1, or a nonzero code of RKGEOM.
PALVEX_API std::int32_t UpdateEdgeTessFromTriangulation(RkPoolOfPoints& facePool,
                                                        const RkgArray<std::int32_t>& loopVertexList,
                                                        RefinementFaceRecord& face);

// The list walks of the update. The cursor never leaves the loop it stands
// in: a separator entry ends the walk with -1.
PALVEX_API std::int32_t FindLoopVertexMatch(const Point3& point, const RkgArray<std::int32_t>& list, double distance,
                                            std::uint32_t& cursor, RkgArray<std::uint32_t>& visited);
PALVEX_API std::int32_t SkipLoopVertexMatches(const Point3& point, const RkgArray<std::int32_t>& list,
                                              double distance, std::uint32_t& cursor);
// The mesh vertices on the straight UV segment from -> to, in order from
// `from`; none for adjacent vertices.
PALVEX_API void CollectCollinearVertices(MeshVertex* from, MeshVertex* to, RkgArray<MeshVertex*>& out);
PALVEX_API std::int32_t WalkCollinearVertices(TriangleHandle& h, MeshVertex* to, RkgArray<MeshVertex*>& out);

namespace palvex::detail {
// The curve parameter midway between t1 and t2 on a curve over `range`; for
// a coedge alone in its loop, across the closed curve's seam when the two lie
// more than half the interval apart.
PALVEX_API double LoopEdgeParameterMidpoint(const Interval& range, double t1, double t2, bool loneCoedge);

// While one lives, ComputeLoopEdgeSplitPoint keeps the curve parameters of
// the loop vertices it has placed or projected, so that the split of p - q
// and then of its halves projects no end twice: a global foot on a long
// curve costs hundreds of evaluations. The feet are keyed by the curve and
// the point's exact bits; they are forgotten when the scope ends (the
// curves may go with the face).
class PALVEX_API LoopEdgeFeetScope {
public:
    LoopEdgeFeetScope();
    LoopEdgeFeetScope(const LoopEdgeFeetScope&) = delete;
    LoopEdgeFeetScope& operator=(const LoopEdgeFeetScope&) = delete;
    ~LoopEdgeFeetScope();
};
}  // namespace palvex::detail

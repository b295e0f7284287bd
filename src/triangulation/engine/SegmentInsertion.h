#pragma once
// Constraint segments: scouting along the mesh, splitting at crossings and
// conforming by midpoints, so that every segment ends as a chain of
// subsegments without flipping edges out of its way.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "triangulation/engine/DelaunayEngine.h"

class RkPoolOfPoints;

// Collinear answers of FindDirection.
constexpr std::int32_t Within = 0;
constexpr std::int32_t LeftCollinear = 1;
constexpr std::int32_t RightCollinear = 2;

// -1 when either number is 0; 0 otherwise (nothing done for equal numbers).
PALVEX_API std::int32_t InsertSegment(std::uint32_t first, std::uint32_t second, RkPoolOfPoints* pool,
                                      const std::uint32_t* mark);
// The vertex in the 1-based slot `number` of the vertex pool; 0 or a slot
// not yet handed out raises RkStrongAssertFailed.
PALVEX_API MeshVertex* GetVertexByNumber(std::int32_t number);
PALVEX_API void InsertSegmentBetweenVertices(MeshVertex* a, MeshVertex* b, std::uint32_t mark, RkPoolOfPoints* pool);
PALVEX_API bool ScoutSegment(TriangleHandle& h, MeshVertex* end, std::uint32_t mark, RkPoolOfPoints* pool,
                             bool along);
PALVEX_API std::int32_t FindDirection(TriangleHandle& h, const double* target);
PALVEX_API void InsertSubsegment(const TriangleHandle& h, std::uint32_t mark, bool forward);
PALVEX_API void MakeSubsegment(SubsegmentHandle& out);
PALVEX_API void SplitCrossingSegment(TriangleHandle& h, SubsegmentHandle crossing, MeshVertex* end,
                                     RkPoolOfPoints* pool);
PALVEX_API void SnapVertexToChord(MeshVertex* v, RkPoolOfPoints* pool);
PALVEX_API void ConformSegment(MeshVertex* a, MeshVertex* b, std::uint32_t mark, std::uint32_t depth,
                               RkPoolOfPoints* pool);

// Splits the subsegment `split` (its destination the old end R) at v, after
// v was inserted on its edge: the old piece keeps L..v, a new piece is bonded
// to nb's edge R..v.
PALVEX_API void SplitSubsegmentAtVertex(const SubsegmentHandle& split, MeshVertex* v, const TriangleHandle& nb);

// Bounds that valid input cannot pass, and the collinearity tolerance of the
// count-th direction search.
PALVEX_API std::int64_t ScoutStepLimit();
PALVEX_API std::int64_t DirectionTurnLimit();
PALVEX_API double DirectionTolerance(std::int32_t count);

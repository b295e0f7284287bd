#pragma once
// The hand-over of a refined face: its inside triangles as a face
// tessellation on the shared pool with one normal per corner, and the
// boundary vertices the refinement put between two samples of an edge added
// to that edge's sample list, marked new, for the neighbour to be sewn to.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkMapPtrToPtr;
struct RefinementFaceRecord;

// RkStrongAssertFailed, before anything is written, for null results or a
// results pool that is not normalized. The record's result is set when a
// triangle was written.
PALVEX_API void WriteRefinedFaceTriangles(RkgCountedPtr<RkArrayOfTessData> results, RefinementFaceRecord& face);
// 0, -1, or the nonzero code of a global surface projection.
PALVEX_API std::int32_t UpdateEdgeTessFromRefinement(RefinementFaceRecord& face, RkMapPtrToPtr& edgeMap,
                                                     const RkgArray<std::int32_t>& loopVertexList);

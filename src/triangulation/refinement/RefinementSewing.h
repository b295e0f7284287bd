#pragma once
// Sewing a face to the boundary points a neighbour's refinement added on
// their shared edges, and writing each face's loops as stripes.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkArrayOfTessData;
class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
class RkgSurface;
struct RefinementFaceRecord;

// For every record with a result and every shared edge another record
// refined: the triangle over each run of inserted samples (snapped onto the
// run's ends within the record's tolerance when needed) becomes a fan around
// its apex, in its winding. Runs found in no triangle stay as they are.
PALVEX_API void SewRefinedEdges(RefinementFaceRecord* records, const RkMapPtrToPtr& edgeMap,
                                const RkgCountedPtr<RkArrayOfTessData>& results);
// The surface normal at uv, negated for a face against its surface, appended
// to the pool's normals: its index. 0xFFFFFFFF, nothing appended, when the
// surface gives no normal there; the sewing then takes the facet normal.
PALVEX_API std::uint32_t AddSurfaceNormal(const Point2& uv, const RkgSurface& surface, RkNormalizedPoolOfPoints& pool,
                                          std::uint8_t sameSense);
// One stripe array per loop, one stripe per coedge in its direction, flag 1.
// -1 without result or for an edge without samples (loops written stay).
PALVEX_API std::int32_t WriteFaceLoopStripes(RefinementFaceRecord& record, const RkMapPtrToPtr& edgeMap);

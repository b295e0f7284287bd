#pragma once
// The fallback of a face whose refinement failed: the stripe road and the
// face triangulation under the refinement face context, merged onto the
// shared pool. Process-wide context: one face at a time.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkArrayOfTessData;
class RkGraphicParameters;
class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
class RefinementMeshState;
struct RefinementFaceRecord;

// Two attempts, the first with the shared edge samples prescribed to the
// loop sampling. 0 with the record's result set (its points on the results'
// pool, its boundary on the shared samples), -1 when both fail.
PALVEX_API std::int32_t MeshFaceFallback(RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap,
                                         RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RefinementMeshState& state,
                                         const RkGraphicParameters& parameters,
                                         RkgCountedPtr<RkArrayOfTessData> results);
// Coedge -> new RkgArray<RkTessSamplePoint> of its shared samples in its
// direction (B-rep coordinates, curve parameters, this face's UVs; no pool
// index). The map's earlier arrays are freed first. -1 at an edge without
// samples, the arrays made so far kept.
PALVEX_API std::int32_t BuildCoEdgeSamples(RefinementFaceRecord& record, RkMapPtrToPtr& edgeMap,
                                           RkgCountedPtr<RkNormalizedPoolOfPoints>& pool, RkMapPtrToPtr& coedgeMap);

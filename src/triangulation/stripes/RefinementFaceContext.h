#pragma once
// What the refinement mesh lends the loop sampling and the face triangulation
// while its fallback meshes one face: its shared edge samples, pool and the
// remaps it collects. Outside that window every field is null and both work
// as without a refinement mesh. One set of process-wide values: face meshing
// with the refinement mesh runs on one thread at a time.

#include "rkgeom/core/RkgDefs.h"

class RkMapPtrToPtr;
class RkNormalizedPoolOfPoints;
// Defined with the refinement mesh's records.
struct RefinementFaceRecord;

namespace palvex::detail {

struct RefinementFaceContext {
    // Coedge -> RkgArray<RkTessSamplePoint> of its samples (first attempt only).
    RkMapPtrToPtr* coEdgeSamples = nullptr;
    RefinementFaceRecord* faceRecord = nullptr;
    RkNormalizedPoolOfPoints* pool = nullptr;
    // Edge -> the refinement mesh's sample list of it.
    RkMapPtrToPtr* edgeSampleLists = nullptr;
    // Edge -> the sample list the triangulation made for it.
    RkMapPtrToPtr* edgeRemap = nullptr;
    // Point index of the face mesh -> shared pool index.
    RkMapPtrToPtr* pointRemap = nullptr;
};

// The one context; the refinement mesh's fallback sets and clears it.
PALVEX_API RefinementFaceContext& CurrentRefinementFaceContext() noexcept;

}  // namespace palvex::detail

PALVEX_API RkMapPtrToPtr* CurrentCoEdgeSamples() noexcept;
PALVEX_API RefinementFaceRecord* CurrentFaceRecord() noexcept;
PALVEX_API RkNormalizedPoolOfPoints* CurrentPool() noexcept;
PALVEX_API RkMapPtrToPtr* CurrentEdgeSampleLists() noexcept;
PALVEX_API RkMapPtrToPtr* CurrentEdgeRemap() noexcept;
PALVEX_API RkMapPtrToPtr* CurrentPointRemap() noexcept;

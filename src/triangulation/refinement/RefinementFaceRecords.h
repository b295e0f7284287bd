#pragma once
// Per-record steps of the refinement mesh's run: seeds at the singular
// corners of a face's surface, and whether a neighbour's refinement changed
// one of its shared edges so that it is meshed again.

#include "rkgeom/core/RkgDefs.h"

class RkMapPtrToPtr;
struct RefinementFaceRecord;

// The pole corner and two points along its collapsed side, for each of the
// surface's two domain corners that is singular: at most six seeds.
PALVEX_API void SeedSingularCorners(RefinementFaceRecord& record);
// A coedge with a neighbour whose edge's sample list another face modified.
PALVEX_API bool FaceNeedsRemesh(const RefinementFaceRecord& record, const RkMapPtrToPtr& edgeMap);

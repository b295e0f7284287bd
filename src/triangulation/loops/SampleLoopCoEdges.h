#pragma once
// The first step of a loop's UV polygon by sampling: every coedge's samples
// in loop order, from the refinement mesh's coedge sample map, from the face
// across the edge (the run's edge map), from the coedge's UV curve or from
// the edge's 3D curve, with the flags that tell the later steps what is left
// to do with them.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "triangulation/face/RkTessAlloc.h"

class LoopSamplingContext;

// Fills context.coEdgeSamples and context.hasCurve3d, one entry per coedge.
// partnerUVs (may be null) becomes the partner-UV table: n headers (count,
// offset), then the float pairs (as bits) of the samples' UVs on the face
// across the edges whose 3D curve that face shares. 3D-curve samples keep
// their UV unknown (uvKnown clear) unless the curve gave it or the curve is
// a side of the face's own blend, whose UVs follow from the side's
// parameter (a sample without one is placed on the side first). 0; -1 without
// coedges, for a coedge with neither UV nor 3D curve, or a coedge missing
// from the refinement map; a failing sampler's status.
PALVEX_API std::int32_t SampleLoopCoEdges(LoopSamplingContext& context, RkgArray<RkTessEntryPair>* partnerUVs);

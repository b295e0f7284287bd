#pragma once
// Pole loops of a face: a singular loop that sits at a pole of the surface
// gets a polygon of its own, a degenerate stripe at the pole's point along
// the whole degenerate side of the domain, so that the stripes filling the
// face can end on it.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkFace;
class RkSolidFaceTessData;

// For each singular loop of the face whose vertex projects onto a singular
// point of the face's surface: the point goes into the face data's pool and
// a stripe of two entries at it, from the low to the high bound of the
// degenerate direction, becomes a new loop polygon with flag 1. A loop that
// does not project, or not onto a pole, is skipped; nothing is done without
// a surface or a pool. unused is not read. A singular loop without its start
// vertex raises RkStrongAssertFailed.
PALVEX_API void AddSingularLoopStripes(RkSolidFaceTessData& tessData, const RkFace& face, const void* unused);

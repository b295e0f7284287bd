#pragma once
// Face orientations that a reader may leave unknown (byte 2 in the shell),
// settled across the shells' shared edges before a tessellator reads them.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;

// Whether a face of some shell has an unknown orientation.
PALVEX_API bool HasUnknownFaceOrientation(const RkBrepData& data);

// Settles every unknown face orientation, and the coedge senses with them,
// building the vertices first when the data has none. 0 when nothing was
// unknown or everything is settled, else the status of the settling or,
// failing that, of the vertex building.
PALVEX_API std::int32_t SettleFaceOrientations(RkBrepData& data);

// What the refinement mesh reads, settled: the vertices built when the data
// has none (edge ends share their pool points through them), then the
// unknown face orientations. 0, else the first failing step's status.
PALVEX_API std::int32_t SettleRefinementTopology(RkBrepData& data);

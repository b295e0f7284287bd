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

// The unknown senses of coedges whose edges have no 3D curve, which the
// refinement mesh samples along their UV curves: a UV curve runs the way
// its coedge's UV chain meets the next coedge, and a coedge runs with its
// edge when its ends on its surface lie at the edge's ends (its vertices',
// or those of a settled coedge of its ring), or when nothing else fixes the
// edge's direction. Coedges with 3D edges are left as they are.
PALVEX_API void SettleUVCurveOnlyCoEdges(RkBrepData& data);

// What the refinement mesh reads, settled: the coedges of edges without a
// 3D curve (above), the vertices built when the data
// has none (edge ends share their pool points through them), then the
// unknown face orientations. 0, else the first failing step's status.
PALVEX_API std::int32_t SettleRefinementTopology(RkBrepData& data);

#pragma once
// Closing a loop polygon made coedge by coedge: consecutive stripes may end
// and start at different UVs (and pool points). The triangulation needs one
// continuous boundary, so every joint is made to share one pool index and
// every UV gap is bridged by UVs sampled on the surface.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkArrayOfStripes;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;

// Two UVs are joined when |du| and |dv|, rounded to f32, are both below this
// (as f32): a gap of exactly 1e-6 is bridged.
inline constexpr float kLoopPolygonGapThreshold = 1e-6f;

// Walks the stripes in order. Each stripe's first entry takes the previous
// stripe's last pool index; its first UV becomes the previous last UV when the
// two are joined, else it stays and the bridge between them (the samples of
// the UV segment on the face's surface over the face's UV domain, both ends
// included) goes to its startUVs. The last stripe's last entry takes the
// first stripe's first pool index the same way, a closing bridge going to
// its endUVs. An empty polygon is left unchanged.
//   tolerance  not read.
//   pool       holds the stripes' points.
// 0 when closed; the status of a failed bridge sampling (the polygon is still
// closed, that bridge holding at least its two ends); -1 with the polygon
// unchanged when a stripe is null or has no entries or arrays of different
// counts, an end entry's pool index lies outside the pool or its UV is not
// finite, or a gap needs
// bridging on a face without surface.
PALVEX_API std::int32_t CloseLoopPolygonGaps(RkArrayOfStripes& polygon, const RkFace& face,
                                             const RkGraphicParameters& parameters, double tolerance,
                                             RkPoolOfPoints& pool);

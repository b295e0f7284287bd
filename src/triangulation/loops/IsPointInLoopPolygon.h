#pragma once
// Whether a UV point lies inside one loop polygon of a face tessellation.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkSolidFaceTessData;

// The loop is loop polygon i of the face data's GetLoopStripes (the closed
// polygons for a face closed in one direction). Its edges are the consecutive
// pairs of each stripe's startUVs, uvs and endUVs, each list on its own.
// Edges crossed by the vertical rays up and down from the point are counted:
// an edge counts only for min(x) <= px < max(x), so a vertex on a ray counts
// once and a vertical edge never; a point on an edge's line skips that edge.
// 1 when either count is odd, else 0; 0 for an index outside the loops, a
// loop without stripes or a last stripe without entries. Null stripes
// contribute no edges.
PALVEX_API std::uint8_t IsPointInLoopPolygon(RkSolidFaceTessData& face, std::int32_t loopIndex,
                                             const Point2& point);

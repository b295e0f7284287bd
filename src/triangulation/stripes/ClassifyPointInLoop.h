#pragma once
// Whether a UV point lies inside the parameter-space polygon of one loop of a
// face, the loop tessellated once into a cache the caller keeps.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkGraphicParameters;
class RkLoop;
class RkTopoContext;
class RkgSurface;

// *holder is the cache (null before the first call), owned by the caller, who
// deletes it once done with that loop. The first call, or one whose cache
// holds no result, builds it: the loop's UV polygon at the chord height
// (angle 30, no extra bands), a new pool and edge map, the context's
// thickness and granularity set process-wide (they stay set). A cache that
// exists answers for the loop it was built for: the context, surface, box,
// loop and chord height are then not read. inside is set to 0 first, then 1
// when the point lies inside. 0; -1 when the polygon cannot be made (the
// cache is left without result, and the next call builds it again), when the
// cache's first result is no solid-face tessellation, or on a null holder,
// uv, or (while the cache is built) context, surface, box or loop.
PALVEX_API std::int32_t ClassifyPointInLoop(RkTopoContext* context, const RkgSurface* surface, const Box2* uvBox,
                                            RkLoop* loop, double chordHeight, RkGraphicParameters** holder,
                                            const Point2* uv, std::uint8_t& inside);

// ClassifyPointInLoop's answer: 1 inside; 0 outside or on failure.
PALVEX_API std::uint8_t IsPointInLoop(RkTopoContext* context, const RkgSurface* surface, const Box2* uvBox,
                                      RkLoop* loop, double chordHeight, RkGraphicParameters** holder,
                                      const Point2* uv);

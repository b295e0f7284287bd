#pragma once
// A loop's UV polygon by sampling, for faces closed in neither direction over
// their box: the loop's coedges sampled on their curves, given UVs on the
// face's surface and written as one stripe per coedge. RkLoop::GetUVPolygon
// is defined here, over the drivers below.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "topology/RkLoop.h"

class LoopSamplingContext;
class RkArrayOfStripes;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkgSurface;

// The loop's stripes appended to out: by the one-pass path while every
// coedge has a UV curve, else (or when that path fails, out emptied first)
// by the four sampling steps. reserved is passed 0. 0, or the failing step's
// status.
PALVEX_API std::int32_t BuildLoopStripes(RkLoop* loop, const RkgSurface* surface, std::uint32_t faceIndex,
                                         const Box2& uvBox, std::uint8_t closedU, std::uint8_t closedV,
                                         const RkLoop::CoEdgeList* coEdges, RkGraphicParameters* parameters,
                                         RkPoolOfPoints* pool, std::uint8_t curveSamplerFlag, std::uint8_t reserved,
                                         double tolerance, RkArrayOfStripes& out);

// Samples the coedges, chooses the walk's start, projects what lacks a UV
// and writes the stripes (out emptied first). The first non-zero status of
// those steps, else 0.
PALVEX_API std::int32_t BuildLoopStripesBySampling(LoopSamplingContext& context, RkArrayOfStripes& out);

// 1 when every coedge of the context has a UV curve (also for none); a null
// coedge raises RkStrongAssertFailed.
PALVEX_API std::uint8_t AllCoEdgesHaveUVCurves(const LoopSamplingContext& context);

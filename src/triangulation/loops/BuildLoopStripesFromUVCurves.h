#pragma once
// The fast path of a loop's UV polygon when every coedge carries a UV curve:
// each coedge is sampled straight in the parameter domain and its stripe
// written at once, by the rules of WriteLoopStripes with a coarser junction
// test (five times the granularity) and duplicate points always dropped.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkLoop.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkgSurface;

// Per coedge the samples come from the refinement mesh's coedge sample map
// while it is set (a coedge missing from it fails), else from SampleCoEdgeUV
// (curve-sampler flag 0, periodic handling 0, the previous coedge's end UV). The loop starts at the first coedge that has samples; a coedge
// without samples gets no stripe and no edge index. 0; -1 without coedges,
// when no coedge or the loop's last coedge has no samples (the loop could
// not close), when the sampler fails; a failed UV
// bridge's status. Stripes written before a failure stay in out.
PALVEX_API std::int32_t BuildLoopStripesFromUVCurves(RkLoop* loop, const RkgSurface* surface,
                                                     std::uint32_t faceIndex, const Box2& uvBox,
                                                     std::uint8_t closedU, std::uint8_t closedV,
                                                     const RkLoop::CoEdgeList* coEdges,
                                                     RkGraphicParameters* parameters, double tolerance,
                                                     RkPoolOfPoints* pool, RkArrayOfStripes& out);

namespace palvex::detail {

// A coedge sampler of the loop paths, with the arguments of SampleCoEdgeUV
// (which the entry above calls): loop, coedge, parameters, the face's UV
// box, closedU, closedV, the curve-sampler flag, the previous coedge's end UV
// (null for the first), the samples (out), record (out: new samples to
// record in the edge map), againstEdge (out), computedHere (in 1, out),
// periodic handling, the tolerance, resolved-off-seam (out), the scratch
// float pairs, and the partner UVs (out: the scratch pairs when they hold the
// samples' UVs on the face across, else null). 0 on success.
using LoopCoEdgeSampler = std::int32_t (*)(const RkLoop* loop, const RkCoEdge* coedge,
                                           const RkGraphicParameters* parameters, const Box2* uvBox,
                                           std::uint8_t closedU, std::uint8_t closedV,
                                           std::uint8_t curveSamplerFlag, const Point2* previousEnd,
                                           RkgArray<RkTessSamplePoint>& samples, std::uint8_t* record,
                                           std::uint8_t* againstEdge, std::uint8_t* computedHere,
                                           std::uint8_t periodicHandling, double tolerance,
                                           std::uint8_t* resolvedOffSeam, RkgArray<UVFloatPair>& floatUVs,
                                           RkgArray<UVFloatPair>** partnerUVs);

// The path over the given sampler (null fails every coedge).
PALVEX_API std::int32_t BuildLoopStripesFromUVCurvesWith(LoopCoEdgeSampler sampler, RkLoop* loop,
                                                         const RkgSurface* surface, const Box2& uvBox,
                                                         std::uint8_t closedU, std::uint8_t closedV,
                                                         const RkLoop::CoEdgeList* coEdges,
                                                         RkGraphicParameters* parameters, double tolerance,
                                                         RkPoolOfPoints* pool, RkArrayOfStripes& out);

}  // namespace palvex::detail

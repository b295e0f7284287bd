#pragma once
// The samples of one coedge of a loop in the UV space of the loop's surface,
// in the coedge's direction within the loop: from its UV curve, from its
// edge's 3D curve with UV points found for them, or, for an edge that
// collapses to a point on a face closed in one direction, three samples along
// the domain boundary. Samples another face already made for the edge (the
// request's edge map) are copied, so both faces share their 3D points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class RkCoEdge;
class RkgCurve;
class RkgSurface;
class RkGraphicParameters;
class RkLoop;

// 0 on success, -1 on failure (the samples are then not to be used).
//   loop, coEdge, parameters, domain   required; the loop gives the surface.
//   closedU, closedV                   the face is closed in u, in v.
//   uvCurveOption                      the wrap argument of the UV-curve sampler.
//   previousEnd                        the previous coedge's last UV, or null.
//   samples                            replaced by the coedge's samples; every
//                                      UV is stored through single precision.
//   registered                         1 when new samples were made for an edge
//                                      without stored samples (the caller
//                                      records them), else 0.
//   reversed                           the samples run against the edge (or
//                                      its UV curve).
//   fresh                              1 when made here, 0 when copied from the
//                                      edge map.
//   periodicHandling                   seam and pole handling on closed faces.
//   tolerance                          the request's 3D tolerance.
//   resolvedOffSeam                    see ComputeCoEdgeUVPoints.
//   floatUVs                           emptied; receives the neighbour face's UVs
//                                      when the edge lies on an intersection
//                                      curve the face shares.
//   floatUVOut                         floatUVs when it was used, else null.
// Output pointers may be null. Uses the tessellator's scratch arrays through
// the samplers: one call at a time in the process.
PALVEX_API std::int32_t SampleCoEdgeUV(const RkLoop* loop, const RkCoEdge* coEdge,
                                       const RkGraphicParameters* parameters, const Box2* domain,
                                       std::uint8_t closedU, std::uint8_t closedV, std::uint8_t uvCurveOption,
                                       const Point2* previousEnd, RkgArray<RkTessSamplePoint>& samples,
                                       std::uint8_t* registered, std::uint8_t* reversed, std::uint8_t* fresh,
                                       std::uint8_t periodicHandling, double tolerance,
                                       std::uint8_t* resolvedOffSeam, RkgArray<UVFloatPair>& floatUVs,
                                       RkgArray<UVFloatPair>** floatUVOut);

namespace palvex::detail {

// After a blend side's samples were taken with the neighbour's UVs (side code
// of ClassifyIntersectionCurveSide): the blend's own UVs, on whichever face
// it lies, go into its caller parameters; the spine surfaces' are so already.
// Nothing for other curves. -1 for a non-finite result.
PALVEX_API std::int32_t MapBlendSideUVs(const RkgCurve& curve, std::uint8_t code, const RkgSurface& surface,
                                        const RkgSurface* neighbour, RkgArray<RkTessSamplePoint>& samples,
                                        RkgArray<UVFloatPair>& partners);

}  // namespace palvex::detail

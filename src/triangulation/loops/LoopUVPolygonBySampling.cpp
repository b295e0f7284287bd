/*
 * Builds a loop's UV stripes and, where the loop's orientation is still open, works it out from
 * them. GetUVPolygon tests the surface for closure and calls BuildLoopStripes, which tries the
 * one-pass UV-curve path and falls back to sampling. The sampling steps share one
 * LoopSamplingContext and must run in their given order. Orientation is computed last, because it
 * reads the finished stripes and their pool points.
 */
#include "triangulation/loops/LoopUVPolygonBySampling.h"

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/operations/RkgListOfIntersect.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkStripe.h"
#include "topology/RkCoEdge.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/IsSurfaceClosedOnBox.h"
#include "triangulation/loops/BuildLoopStripesFromUVCurves.h"
#include "triangulation/loops/ComputeLoopOrientation.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/loops/ProjectLoopSamples.h"
#include "triangulation/loops/SampleLoopCoEdges.h"
#include "triangulation/loops/WriteLoopStripes.h"
#include "triangulation/stripes/PolylineSamplers.h"

std::uint8_t AllCoEdgesHaveUVCurves(const LoopSamplingContext& context) {
    if (context.coEdges == nullptr) {
        return 1;
    }
    // One coedge without a UV curve is enough to send the whole loop to sampling; the two paths
    // are not mixed within a loop.
    for (std::uint32_t i = 0; i < context.coEdges->size; ++i) {
        const RkCoEdge* const coedge = context.coEdges->data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        if (coedge->CurveUV().IsNull()) {
            return 0;
        }
    }
    return 1;
}

std::int32_t BuildLoopStripesBySampling(LoopSamplingContext& context, RkArrayOfStripes& out) {
    out.stripes.size = 0;
    // The partner-UV table lives in the session's scratch pairs: no curve
    // sampler works in them.
    RkgArray<RkTessEntryPair>& table = palvex::detail::SamplerScratch().pairs1;
    // Only the size is reset, because the table is session storage that may still hold pairs from
    // an earlier loop.
    table.size = 0;
    // Each later step runs only while the status is 0, so the first failure is returned unchanged
    // and the stripes are written only after sampling, start choice and projection have succeeded.
    std::int32_t status = SampleLoopCoEdges(context, &table);
    if (status == 0) {
        status = ChooseStartCoEdge(context);
    }
    if (status == 0) {
        status = ProjectLoopSamples(context);
    }
    if (status == 0) {
        status = WriteLoopStripes(context, out, &table);
    }
    return status;
}

std::int32_t BuildLoopStripes(RkLoop* loop, const RkgSurface* surface, std::uint32_t faceIndex, const Box2& uvBox,
                              std::uint8_t closedU, std::uint8_t closedV, const RkLoop::CoEdgeList* coEdges,
                              RkGraphicParameters* parameters, RkPoolOfPoints* pool, std::uint8_t curveSamplerFlag,
                              std::uint8_t /*reserved*/, double tolerance, RkArrayOfStripes& out) {
    // A null coedge list is refused here, although AllCoEdgesHaveUVCurves would accept it. An
    // empty list passes and takes the one-pass path.
    if (surface == nullptr || parameters == nullptr || pool == nullptr || coEdges == nullptr) {
        return -1;
    }
    LoopSamplingContext context(surface, faceIndex, closedU, closedV, uvBox, coEdges, parameters, pool,
                                curveSamplerFlag, tolerance);
    if (AllCoEdgesHaveUVCurves(context) != 0) {
        if (BuildLoopStripesFromUVCurves(loop, surface, faceIndex, uvBox, closedU, closedV, coEdges, parameters,
                                         tolerance, pool, out) == 0) {
            return 0;
        }
        // Stripes the failed path may have left are dropped so they can't mix with the sampled
        // ones, and the context records the failure for the sampling steps.
        out.stripes.size = 0;
        context.uvCurvePathFailed = 1;
    }
    return BuildLoopStripesBySampling(context, out);
}

std::int32_t RkLoop::GetUVPolygon(RkTopoContext* context, const RkgSurface* surface, std::uint32_t faceIndex,
                                  const Box2& domain, RkPoolOfPoints* pointPool, RkGraphicParameters* parameters,
                                  bool outer, RkArrayOfStripes* stripes, std::int8_t& orientation,
                                  const std::uint8_t* intersectionRequest, double* doubledArea) {
    // 2 stands for undecided and remains on every early return, including those that return 0. A
    // caller must therefore check orientation as well as the status.
    orientation = 2;
    if (context == nullptr || surface == nullptr || pointPool == nullptr || parameters == nullptr ||
        stripes == nullptr) {
        return -1;
    }
    const double closedTolerance = GetTessContextFlag() != 0 ? context->GetTolerance() : *GetTessGranularity();
    // The surface's own domain: whether the surface itself is closed, not the
    // face's part of it.
    const Box2 own = surface->GetDomain();
    const std::uint8_t closedU = IsSurfaceClosedOnBox(*surface, own, 1, closedTolerance);
    const std::uint8_t closedV = IsSurfaceClosedOnBox(*surface, own, 0, closedTolerance);
    const std::uint8_t curveSamplerFlag = context->IsBehaviourBit0Set() ? 0 : 1;
    if (BuildLoopStripes(this, surface, faceIndex, domain, closedU, closedV, &coedges, parameters, pointPool,
                         curveSamplerFlag, 0, context->GetTolerance(), *stripes) != 0) {
        // The failing step's own status is not passed on.
        return -1;
    }
    // A loop that already knows its orientation skips the computation: orientation stays 2 and
    // doubledArea is not written.
    if (GetOrientationWithSurface() != 2) {
        return 0;
    }
    RkgListOfIntersect intersections;
    const bool collect = intersectionRequest != nullptr && *intersectionRequest == 1;
    std::uint8_t winding = 2;
    // A failure here is not an error for the caller, since the stripes are already built; only the
    // orientation stays undecided.
    if (ComputeLoopOrientation(stripes, *pointPool, &winding, collect ? &intersections : nullptr, doubledArea) !=
        0) {
        return 0;
    }
    // Where intersections were asked for and found, the computed winding is discarded.
    if (collect && intersections.HasIntersections() != 0) {
        return 0;
    }
    // The result is 1 when the winding fits the loop's role: winding 1 gives 1 for an outer loop
    // and 0 for an inner one, while winding 0 gives 0 and 1.
    orientation = (winding == 1) == outer ? 1 : 0;
    return 0;
}

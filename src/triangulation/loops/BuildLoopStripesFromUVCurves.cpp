/*
 * Builds a loop's stripes in one pass over its coedges. Each coedge's samples are fetched, from
 * the refinement map or from the sampler, and handed at once to a single writer that appends to
 * the output. The writer also remembers where the last written coedge ended, and that UV goes back
 * into the sampler for the next one, so the coedges must be walked in loop order.
 */
#include "triangulation/loops/BuildLoopStripesFromUVCurves.h"

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "triangulation/loops/WriteLoopStripes.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/uv/SampleCoEdgeUV.h"

namespace {

// Junctions within this many granularities are one point on this path: the
// UV curves of neighbouring coedges meet only as closely as they were made.
constexpr double kJunctionGranularities = 5.0;

}  // namespace

namespace palvex::detail {

std::int32_t BuildLoopStripesFromUVCurvesWith(LoopCoEdgeSampler sampler, RkLoop* loop, const RkgSurface* surface,
                                              const Box2& uvBox, std::uint8_t closedU, std::uint8_t closedV,
                                              const RkLoop::CoEdgeList* coEdges, RkGraphicParameters* parameters,
                                              double tolerance, RkPoolOfPoints* pool, RkArrayOfStripes& out) {
    const std::uint32_t n = coEdges != nullptr ? coEdges->size : 0;
    if (n == 0 || surface == nullptr || parameters == nullptr || pool == nullptr) {
        return -1;
    }
    // The map takes precedence, and while it is set the sampler is never called and may be null.
    RkMapPtrToPtr* const refinementSamples = CurrentCoEdgeSamples();
    if (refinementSamples == nullptr && sampler == nullptr) {
        return -1;
    }
    // One writer serves the whole loop because it carries the previous end from coedge to coedge.
    // With a granularity of 0.001 its junction tolerance is 0.005.
    LoopStripeWriter writer(*surface, *parameters, *pool, kJunctionGranularities * *GetTessGranularity(), false,
                            false);
    // Arrays of this call, not the session's scratch: the curve samplers
    // under the coedge sampler work in those.
    RkgArray<RkTessSamplePoint> samples;
    RkgArray<UVFloatPair> floatUVs;
    for (std::uint32_t i = 0; i < n; ++i) {
        RkCoEdge* const coedge = coEdges->data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        CoEdgeStripeInput input;
        input.coedge = coedge;
        if (refinementSamples != nullptr) {
            // A coedge stored with the value 0 counts as missing.
            std::uintptr_t value = 0;
            if (!refinementSamples->Lookup(reinterpret_cast<std::uintptr_t>(coedge), value) || value == 0) {
                return -1;
            }
            samples = *reinterpret_cast<const RkgArray<RkTessSamplePoint>*>(value);
        } else {
            // Declared per coedge, so that no flag or partner from the previous coedge reaches
            // this one's input.
            std::uint8_t record = 0;
            std::uint8_t againstEdge = 0;
            std::uint8_t computedHere = 1;
            std::uint8_t resolvedOffSeam = 0;
            RkgArray<UVFloatPair>* partner = nullptr;
            samples.size = 0;
            floatUVs.size = 0;
            // Until a coedge has samples there is no previous end.
            Point2 previousEnd;
            if (writer.Started()) {
                previousEnd = Point2(writer.PreviousEnd().u, writer.PreviousEnd().v);
            }
            if (sampler(loop, coedge, parameters, &uvBox, closedU, closedV, 0,
                        writer.Started() ? &previousEnd : nullptr, samples, &record, &againstEdge, &computedHere, 0,
                        tolerance, &resolvedOffSeam, floatUVs, &partner) != 0) {
                return -1;
            }
            input.record = record;
            input.againstEdge = againstEdge;
            input.computedHere = computedHere;
            // The input only borrows these UVs. They can lie in floatUVs, which the next round
            // empties, so they have to be used by the Write call of this round.
            if (partner != nullptr && partner->size != 0) {
                input.partnerUVs = partner->data;
                input.partnerCount = partner->size;
            }
        }
        const bool last = i + 1 == n;
        // An empty coedge in the middle leaves the writer untouched: with samples on coedges 0 and
        // 2 only, coedge 2 is sampled against the end of coedge 0. An empty last coedge fails,
        // since the closing Write with last set would never happen.
        if (samples.size == 0) {
            // Nothing to join the loop's end to its start with.
            if (last) {
                return -1;
            }
            continue;
        }
        const std::int32_t status = writer.Write(samples, input, last, out);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

}  // namespace palvex::detail

// Binds the path to SampleCoEdgeUV; faceIndex is not read.
std::int32_t BuildLoopStripesFromUVCurves(RkLoop* loop, const RkgSurface* surface, std::uint32_t /*faceIndex*/,
                                          const Box2& uvBox, std::uint8_t closedU, std::uint8_t closedV,
                                          const RkLoop::CoEdgeList* coEdges, RkGraphicParameters* parameters,
                                          double tolerance, RkPoolOfPoints* pool, RkArrayOfStripes& out) {
    return palvex::detail::BuildLoopStripesFromUVCurvesWith(&SampleCoEdgeUV, loop,
                                                            surface, uvBox, closedU, closedV, coEdges, parameters,
                                                            tolerance, pool, out);
}

/*
 * Turns the samples of a loop's coedges into one stripe per coedge, closed into a ring.
 * WriteLoopStripes walks the coedges in loop order and hands each one's samples, neighbours and
 * partner UVs to a LoopStripeWriter. The writer carries the loop's first point and the latest end
 * point from call to call, so that adjoining stripes share pool indices and the last stripe ends
 * on the first point. UV gaps at the junctions are filled with sampled boundary UVs, and samples
 * marked for it are recorded in the edge map with the partner face's UVs.
 */
#include "triangulation/loops/WriteLoopStripes.h"

#include <bit>
#include <cmath>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "triangulation/loops/LoopSamplingContext.h"
#include "triangulation/stripes/PolylineSamplers.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/stripes/RkEdgeTessellationRecord.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

// Points closer than this (squared) to their predecessor add no entry.
constexpr double kDuplicateSquaredDistance = 1e-12;
// Coedge ends closer than this in u and in v are one point in UV.
constexpr double kJunctionGap = 1e-6;

UVFloatPair FloatUV(const RkTessSamplePoint& sample) {
    UVFloatPair uv;
    Point2ToFloatPair(uv, sample.uv);
    return uv;
}

// A junction point sampled here and one the neighbouring coedge took from
// the edge map are one vertex: the recorded pool point serves both.
void TakeRecordedPoint(RkTessSamplePoint& own, const RkTessSamplePoint* neighbour) {
    // An index the sample already has takes precedence, and a null neighbour changes nothing.
    if (neighbour != nullptr && own.poolIndex == RkTessSamplePoint::kNoPoolIndex &&
        neighbour->poolIndex != RkTessSamplePoint::kNoPoolIndex) {
        own.poolIndex = neighbour->poolIndex;
    }
}

}  // namespace

void SetSampleUV(RkTessSamplePoint& sample, double u, double v) { sample.uv = Point2(u, v); }

void SetSampleUVFromFloats(RkTessSamplePoint& sample, const UVFloatPair& uv) {
    sample.uv = Point2(static_cast<double>(uv.u), static_cast<double>(uv.v));
}

namespace palvex::detail {

// One writer serves one loop, and Write has to be called in loop order, because each call
// continues from the end point the last one left.
LoopStripeWriter::LoopStripeWriter(const RkgSurface& faceSurface, RkGraphicParameters& graphicParameters,
                                   RkPoolOfPoints& pointPool, double gap, bool strict, bool keep)
    : surface(faceSurface),
      parameters(graphicParameters),
      pool(pointPool),
      gapTolerance(gap),
      strictGap(strict),
      keepDuplicates(keep) {}

// Both u and v must be within the tolerance. At 1e-6, a gap of 5e-7 in each joins, while 2e-6 in v
// alone needs a bridge. Ends one period apart do not join either.
bool LoopStripeWriter::Joined(const UVFloatPair& a, const UVFloatPair& b) const {
    const float du = std::fabs(a.u - b.u);
    const float dv = std::fabs(a.v - b.v);
    if (strictGap) {
        // The strict form rounds the tolerance to float and excludes equality; the other one
        // compares in double and includes it.
        const float limit = static_cast<float>(gapTolerance);
        return du < limit && dv < limit;
    }
    return du <= gapTolerance && dv <= gapTolerance;
}

bool LoopStripeWriter::Distinct(const RkTessSamplePoint& a, const RkTessSamplePoint& b) const {
    const double dx = a.point.x - b.point.x;
    const double dy = a.point.y - b.point.y;
    const double dz = a.point.z - b.point.z;
    // The limit is squared: points 5e-7 apart give 2.5e-13 and count as one, unless duplicates are
    // kept.
    return keepDuplicates || dx * dx + dy * dy + dz * dz > kDuplicateSquaredDistance;
}

// Fills a junction gap with boundary UVs alone; the bridge points get no entry in the point pool
// from here. A sampler failure is returned before anything is appended.
std::int32_t LoopStripeWriter::Bridge(const UVFloatPair& from, const UVFloatPair& to, RkStripe& stripe,
                                      std::uint8_t atStart) {
    RkgArray<RkTessSamplePoint> bridge;
    const std::int32_t status = SampleUVSegment(surface, nullptr, from, to, parameters, bridge);
    if (status != 0) {
        return status;
    }
    for (std::uint32_t k = 0; k < bridge.size; ++k) {
        stripe.AppendBoundaryUV(bridge.data[k].GetUVFloats(), atStart);
    }
    return 0;
}

// May reverse the samples in place, so it has to run after the stripe has been built from them in
// loop order.
void LoopStripeWriter::Record(RkgArray<RkTessSamplePoint>& samples, const CoEdgeStripeInput& input,
                              RkStripe& stripe) {
    RkEdgeTessellationMap* const map = parameters.EdgeMap.GetPointer();
    const RkEdge* const edge = input.coedge != nullptr ? input.coedge->Edge().GetPointer() : nullptr;
    if (input.record == 0 || map == nullptr || edge == nullptr) {
        return;
    }
    // The record runs along the edge.
    if (input.againstEdge != 0) {
        samples.Reverse(0, samples.size);
    }
    const bool partner = input.partnerUVs != nullptr && input.partnerCount > 0;
    // Without a successful recording there is no fresh record to put partner UVs into.
    if (map->RecordEdge(edge, samples, &stripe, &surface, partner ? 1 : 0) != 0 || !partner) {
        return;
    }
    // The face across looks the samples up on its own surface.
    std::uint8_t found = 0;
    RkEdgeTessellationRecord* const record = map->FindEdge(edge, found);
    if (record == nullptr) {
        return;
    }
    const std::uint32_t count = input.partnerCount;
    for (std::uint32_t k = 0; k < record->points.size && k < count; ++k) {
        // The partner UVs are still in loop order while the record follows the edge. For a coedge
        // against its edge with 4 pairs, record point 0 takes pair 3.
        const std::uint32_t from = input.againstEdge != 0 ? count - 1 - k : k;
        SetSampleUVFromFloats(record->points.data[k], input.partnerUVs[from]);
    }
}

// Handles the head, the inner samples and the tail separately, since the two ends may belong to
// neighbouring stripes as well. Needs at least one sample.
std::int32_t LoopStripeWriter::Write(RkgArray<RkTessSamplePoint>& samples, const CoEdgeStripeInput& input,
                                     bool lastCoEdge, RkArrayOfStripes& out) {
    const std::uint32_t n = samples.size;
    if (n == 0) {
        RaiseStrongAssert();
    }
    RkgCountedPtr<RkStripe> stripe(new RkStripe);
    stripe->Reserve(n);

    RkTessSamplePoint& head = samples.data[0];
    std::uint32_t current = 0;
    if (!started) {
        // Comes before the point is added, so that the loop's start goes in with the index the
        // last coedge's end already has, if any.
        TakeRecordedPoint(head, input.loopEnd);
        AddPointToTessBox(head.point);
        firstIndex = AddSamplePointToStripe(head, *stripe, pool);
        // Kept for the last coedge, which has to end on this UV and index.
        firstUV = FloatUV(head);
        current = firstIndex;
    } else {
        const UVFloatPair uv = FloatUV(head);
        if (Joined(previousEnd, uv)) {
            // Small gaps are closed by copying the UV, so both stripes carry identical values at
            // the junction.
            SetSampleUVFromFloats(head, previousEnd);
        } else {
            const std::int32_t status = Bridge(previousEnd, uv, *stripe, 1);
            if (status != 0) {
                return status;
            }
        }
        // The junction is the previous coedge's last point.
        current = AddIndexedPointToStripe(head, *stripe, lastIndex);
    }
    started = true;

    // Inner samples only: with n = 5 it covers 1 to 3, with n of 1 or 2 none. The condition avoids
    // subtracting from an unsigned count.
    for (std::uint32_t j = 1; j + 1 < n; ++j) {
        if (Distinct(samples.data[j], samples.data[j - 1])) {
            AddPointToTessBox(samples.data[j].point);
            current = AddSamplePointToStripe(samples.data[j], *stripe, pool);
        }
    }

    RkTessSamplePoint& tail = samples.data[n - 1];
    if (lastCoEdge) {
        const UVFloatPair uv = FloatUV(tail);
        if (Joined(uv, firstUV)) {
            SetSampleUVFromFloats(tail, firstUV);
        } else {
            const std::int32_t status = Bridge(uv, firstUV, *stripe, 0);
            if (status != 0) {
                return status;
            }
        }
        // The first point's index is used whatever index the tail carries; this is what closes the
        // ring.
        AddIndexedPointToStripe(tail, *stripe, firstIndex);
    } else {
        if (n > 1 && Distinct(tail, samples.data[n - 2])) {
            TakeRecordedPoint(tail, input.nextStart);
            AddPointToTessBox(tail.point);
            lastIndex = AddSamplePointToStripe(tail, *stripe, pool);
        } else {
            // A tail on top of its predecessor, or a lone sample that is head and tail at once,
            // reuses the index written last instead of adding a pool point.
            lastIndex = AddIndexedPointToStripe(tail, *stripe, current);
        }
        previousEnd = FloatUV(tail);
    }

    // The reversal in here does not disturb later calls: nextStart and loopEnd point into coedges
    // not yet written, and previousEnd is a copy.
    Record(samples, input, *stripe);
    stripe->SetKind(input.computedHere != 0 ? 1 : 2);
    out.stripes.Append(stripe);

    RkEdgeTessellationMap* const map = parameters.EdgeMap.GetPointer();
    const RkEdge* const edge = input.coedge != nullptr ? input.coedge->Edge().GetPointer() : nullptr;
    if (map != nullptr && map->KeyMap != nullptr && edge != nullptr) {
        stripe->edgeIndex = palvex::detail::EdgeIndexOf(*map, edge);
    }
    return 0;
}

}  // namespace palvex::detail

// Stops at the first failing coedge and returns its status; stripes appended before that stay in
// out.
std::int32_t WriteLoopStripes(LoopSamplingContext& context, RkArrayOfStripes& out,
                              const RkgArray<RkTessEntryPair>* partnerUVs) {
    if (context.coEdges == nullptr || context.surface == nullptr || context.graphicParameters == nullptr ||
        context.pointPool == nullptr || context.coEdgeSamples.size < context.coEdges->size) {
        RaiseStrongAssert();
    }
    const std::uint32_t n = context.coEdges->size;
    // Duplicate points are kept whenever CurrentCoEdgeSamples() returns something.
    palvex::detail::LoopStripeWriter writer(*context.surface, *context.graphicParameters, *context.pointPool,
                                            kJunctionGap, true, CurrentCoEdgeSamples() != nullptr);
    // Declared outside the loop body because the input points into it; the data holds until the
    // next coedge clears it.
    std::vector<UVFloatPair> partner;
    for (std::uint32_t i = 0; i < n; ++i) {
        const RkCoEdge* const coedge = context.coEdges->data[i].GetPointer();
        if (coedge == nullptr) {
            RaiseStrongAssert();
        }
        CoEdgeSamples& own = context.coEdgeSamples.data[i];
        palvex::detail::CoEdgeStripeInput input;
        input.coedge = coedge;
        input.record = own.recordInEdgeMap;
        input.againstEdge = own.againstEdge;
        input.computedHere = own.computedHere;
        // Stays unset for the last coedge, whose tail closes on the loop's first point, and for a
        // neighbour without samples.
        if (i + 1 < n && context.coEdgeSamples.data[i + 1].samples.size != 0) {
            input.nextStart = &context.coEdgeSamples.data[i + 1].samples.data[0];
        }
        // A loop of one coedge has no other coedge to take a recorded point from.
        if (i == 0 && n > 1) {
            const RkgArray<RkTessSamplePoint>& last = context.coEdgeSamples.data[n - 1].samples;
            input.loopEnd = last.size != 0 ? &last.data[last.size - 1] : nullptr;
        }
        partner.clear();
        if (partnerUVs != nullptr && i < partnerUVs->size) {
            // The first n entries are headers. With n = 4, a header of (3, 4) stands for the pairs
            // in entries 4 to 6; an offset below 4 would point into the headers and is rejected.
            const std::uint64_t count = partnerUVs->data[i].first;
            const std::uint64_t offset = partnerUVs->data[i].second;
            // Pairs outside the table are not the coedge's: no partner UVs.
            if (count > 0 && offset >= n && offset + count <= partnerUVs->size) {
                partner.resize(count);
                for (std::uint64_t k = 0; k < count; ++k) {
                    // The pairs are two f32 by their bits.
                    const RkTessEntryPair& entry = partnerUVs->data[offset + k];
                    partner[k] = {std::bit_cast<float>(entry.first), std::bit_cast<float>(entry.second)};
                }
                input.partnerUVs = partner.data();
                input.partnerCount = static_cast<std::uint32_t>(count);
            }
        }
        const std::int32_t status = writer.Write(own.samples, input, i + 1 == n, out);
        if (status != 0) {
            return status;
        }
    }
    return 0;
}

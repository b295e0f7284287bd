/*
 * Turns the samples of one coedge into stripes on a face closed in u or v. WalkLoopSeams compares
 * each sample's UV with its predecessor's and has steps that jump a seam split; EmitLoopStripes
 * then writes the samples, so it has to follow the walk of the same coedge. LoopPolygonState
 * carries the loop from one coedge to the next (previous UV, last pool index, seam data), so the
 * coedges must be handled in loop order on one state. The loop's first sample is kept aside, and
 * the step back to it is walked when the last coedge is written.
 */
#include "triangulation/loops/LoopSeamWalk.h"

#include <cmath>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "triangulation/loops/LoopPolygonState.h"
#include "triangulation/loops/SeamCrossing.h"
#include "triangulation/stripes/RefinementFaceContext.h"
#include "triangulation/stripes/StripePoints.h"

namespace {

constexpr double kOnTopEdge = 1e-12;
// The junction rule's step must be this close to half a period, relative
// to the period.
constexpr double kJunctionPeriodShare = 0.01;
// Compared with a squared distance, so points less than 1e-6 apart count as repeats.
constexpr double kRepeatedPoint = 1e-12;

UVFloatPair UVOf(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t k) {
    return samples[static_cast<std::int32_t>(k)].GetUVFloats();
}

}  // namespace

// previousUV outlives the call, which lets the next coedge's walk test the step from this coedge's
// last sample to its own first one. The result is 0 even where no crossing point is found;
// seamCrossed is then set although the step stays whole.
std::int32_t WalkLoopSeams(LoopPolygonState& state, std::uint8_t first, std::uint8_t suppressSplits, float uMin,
                           float uMax, float vMin, float vMax, float uPeriod, float vPeriod, std::uint8_t closedU,
                           std::uint8_t closedV, const RkgCurve* uSeamLine, const RkgCurve* vSeamLine,
                           RkgArray<UVFloatPair>* partnerUVs, const RkgSurface* partnerSurface,
                           const double* chordHeight) {
    if (first != 0) {
        // Stored for the end of the loop: EmitLoopStripes repeats the walk with these values for
        // the closing step, when the caller has already freed the seam lines it made for a single
        // coedge.
        state.seamInfo.Set(uMin, uMax, vMin, vMax, closedU, closedV, uSeamLine, vSeamLine);
        // Sample 0 of the loop has no predecessor yet; the step into it is tested last, as the
        // closing step.
        state.previousUV = UVOf(*state.points, 0);
        state.index = 1;
    } else {
        state.index = 0;
    }

    // The size is read on each pass because a split adds samples to the array being walked.
    while (state.index < state.points->size) {
        state.currentUV = UVOf(*state.points, state.index);
        if (closedU != 0) {
            state.wrappedAboveMax = 0;
            state.wrappedBelowMin = 0;
            const UVFloatPair& prev = state.previousUV;
            const UVFloatPair& cur = state.currentUV;
            // With period 1, a step from u 0.05 to 0.95 gives d0 = 0.9 and d1 = |0.95 - 1.05| =
            // 0.1, so it really went down through the minimum. From 0.95 to 0.05, d2 is the small
            // one and the step went up through the maximum.
            const float d0 = std::fabs(cur.u - prev.u);
            const float d1 = std::fabs(cur.u - (prev.u + uPeriod));
            const float d2 = std::fabs(cur.u - (prev.u - uPeriod));
            // The comparison is strict, so a step of exactly half a period sets neither flag; only
            // the junction rule below can then decide.
            state.wrappedBelowMin = d0 > d1 ? 1 : 0;
            state.wrappedAboveMax = d0 > d2 ? 1 : 0;
            if (state.index == 0 && state.wrappedBelowMin == 0 && state.wrappedAboveMax == 0) {
                // A step of half a period along the top edge between two
                // coedges: the loop's orientation says which way it went.
                const bool onTop = std::fabs(static_cast<double>(prev.v) - vMax) < kOnTopEdge &&
                                   std::fabs(static_cast<double>(cur.v) - vMax) < kOnTopEdge;
                const double share = kJunctionPeriodShare * (static_cast<double>(uMax) - uMin);
                // The difference e is twice the step's distance from half a period. With period 1,
                // a step of 0.496 gives d0 = 0.496, d1 = 0.504 and e = 0.008, within the share of
                // 0.01; the squared tolerance has to admit it too.
                const auto halfPeriod = [&](float other) {
                    const double e = std::fabs(static_cast<double>(d0) - static_cast<double>(other));
                    return e * e < state.squaredTolerance && e < share && onTop;
                };
                // An orientation other than 0 or 1 leaves the half-period step uncrossed.
                if (halfPeriod(d1) && state.loopWithSurface == 1) {
                    state.wrappedBelowMin = 1;
                }
                if (halfPeriod(d2) && state.loopWithSurface == 0) {
                    state.wrappedAboveMax = 1;
                }
            }
            if ((state.wrappedBelowMin != 0 || state.wrappedAboveMax != 0) && suppressSplits == 0) {
                state.seamCrossed = 1;
                const float pair[4] = {prev.u, prev.v, cur.u, cur.v};
                double t = 0.0;
                if (FindSeamCrossing(1, state.uvDomain, uSeamLine, pair, state.seamPointHigh, state.surface, t,
                                     chordHeight) == 0) {
                    InsertSeamCrossingU(state, t, partnerUVs, partnerSurface);
                }
            }
        }
        // The two flags serve both directions, so the u result is cleared before v is tested.
        // There is no half-period rule for v.
        if (closedV != 0) {
            state.wrappedAboveMax = 0;
            state.wrappedBelowMin = 0;
            const UVFloatPair& prev = state.previousUV;
            const UVFloatPair& cur = state.currentUV;
            const float d0 = std::fabs(cur.v - prev.v);
            state.wrappedBelowMin = d0 > std::fabs(cur.v - (prev.v + vPeriod)) ? 1 : 0;
            state.wrappedAboveMax = d0 > std::fabs(cur.v - (prev.v - vPeriod)) ? 1 : 0;
            if ((state.wrappedBelowMin != 0 || state.wrappedAboveMax != 0) && suppressSplits == 0) {
                state.seamCrossed = 1;
                const float pair[4] = {prev.u, prev.v, cur.u, cur.v};
                double t = 0.0;
                if (FindSeamCrossing(0, state.uvDomain, vSeamLine, pair, state.seamPointHigh, state.surface, t,
                                     chordHeight) == 0) {
                    InsertSeamCrossingV(state, t, partnerUVs, partnerSurface);
                }
            }
        }
        // Read back from the array, not taken from currentUV, because the insertion calls above
        // receive the whole state and can change the samples.
        state.previousUV = UVOf(*state.points, state.index);
        state.index += 1;
    }

    if (first != 0) {
        RkTessSamplePoint& head = (*state.points)[0];
        // The pool point must exist before the copy is taken: the closing step then ends on the
        // same pool index the loop started with, not on a second point at the same place.
        if (head.poolIndex == RkTessSamplePoint::kNoPoolIndex) {
            head.poolIndex = state.pool->AddPoint3d(head.point);
        }
        state.seamInfo.closingSamples.size = 0;
        state.seamInfo.closingSamples.Append(head);
    }
    return 0;
}

std::int32_t EmitLoopStripes(LoopPolygonState& state, std::uint8_t lastCoedge, std::uint32_t,
                             std::uint8_t computedHere, std::uint8_t suppressSplits, RkArrayOfStripes& allStripes,
                             RkArrayOfStripes& distinctStripes, std::uint8_t* mergedOut,
                             std::uint8_t* seamCrossedOut, RkgArray<UVFloatPair>* partnerUVs) {
    RkgArray<RkTessSamplePoint>& samples = *state.points;
    RkPoolOfPoints& pool = *state.pool;
    const std::uint32_t n = samples.size;
    // The refinement mesh's samples are shared with its own mesh: every one
    // keeps its point.
    const bool keepAll = CurrentCoEdgeSamples() != nullptr;
    const auto repeats = [keepAll](const RkTessSamplePoint& a, const RkTessSamplePoint& b) {
        return !keepAll && Point3SquaredDistance(a.point, b.point) < kRepeatedPoint;
    };

    RkgCountedPtr<RkStripe> all(new RkStripe);
    RkgCountedPtr<RkStripe> distinct(new RkStripe);
    all->Reserve(n);
    distinct->Reserve(n);
    std::uint32_t merged = 0;

    RkTessSamplePoint& head = samples[0];
    AddPointToTessBox(head.point);
    std::uint32_t idx = 0;
    // -1 means no coedge has been written yet. Otherwise the head reuses the previous coedge's
    // last index, so both stripes meet in one pool point.
    if (state.lastPoolIndex != -1) {
        idx = AddIndexedPointToStripe(head, *all, static_cast<std::uint32_t>(state.lastPoolIndex));
    } else {
        idx = AddSamplePointToStripe(head, *all, pool);
    }
    AddIndexedPointToStripe(head, *distinct, idx);
    const std::uint32_t headIndex = idx;

    for (std::uint32_t k = 1; k < n; ++k) {
        RkTessSamplePoint& sample = samples.data[k];
        if (repeats(sample, samples.data[k - 1])) {
            // The index is written twice in a row in the full stripe. ShareSplitPoints looks for
            // such a pair to recognise a seam split.
            AddIndexedPointToStripe(sample, *all, idx);
            ++merged;
        } else {
            // A closed edge (a full circle on a face closed along it) ends on
            // its own first point, which the face across closes on too; only
            // its UV differs, on the other side of the seam.
            if (k + 1 == n && n > 2 && sample.poolIndex == RkTessSamplePoint::kNoPoolIndex &&
                repeats(sample, head)) {
                sample.poolIndex = headIndex;
            }
            AddPointToTessBox(sample.point);
            idx = AddSamplePointToStripe(sample, *all, pool);
            AddIndexedPointToStripe(sample, *distinct, idx);
        }
    }
    state.lastPoolIndex = static_cast<std::int32_t>(idx);

    if (lastCoedge != 0) {
        LoopSeamInfo& info = state.seamInfo;
        RkgArray<RkTessSamplePoint>& closing = info.closingSamples;
        // state.points is left on the closing samples at return; the caller has to point it back
        // at its own array before the next use.
        state.points = &closing;
        WalkLoopSeams(state, 0, suppressSplits, info.uMin, info.uMax, info.vMin, info.vMax, info.uPeriod,
                      info.vPeriod, info.closedU, info.closedV, info.uSeamLine, info.vSeamLine, nullptr, nullptr,
                      nullptr);
        // The array held only the loop's first sample before the walk, so a size above 1 means the
        // closing step was split. With a size of 1 nothing is appended.
        const std::uint32_t c = closing.size;
        if (c > 1) {
            for (std::uint32_t j = 0; j < c; ++j) {
                RkTessSamplePoint& entry = closing.data[j];
                // The closing walk got no partner array, so one pair per appended sample is added
                // here. The final sample repeats the pair before it.
                if (partnerUVs != nullptr) {
                    if (j + 1 < c) {
                        partnerUVs->Append(entry.GetUVFloats());
                    } else {
                        partnerUVs->Append((*partnerUVs)[static_cast<std::int32_t>(partnerUVs->size) - 1]);
                    }
                }
                // Kept as an index, since later appends may move the array's storage.
                const std::uint32_t copy = samples.Append(entry);
                if (j == 0) {
                    // The seam sample on the last sample's side stays out of
                    // the distinct stripe.
                    idx = AddSamplePointToStripe(entry, *all, pool);
                    ++merged;
                } else if (repeats(entry, closing.data[j - 1])) {
                    idx = AddIndexedPointToStripe(entry, *all, idx);
                    ++merged;
                } else {
                    AddPointToTessBox(entry.point);
                    idx = AddSamplePointToStripe(entry, *all, pool);
                    AddIndexedPointToStripe(samples.data[copy], *distinct, idx);
                }
                // The copy was taken before the stripe calls, so the pool index that entry holds
                // now is carried over to it.
                samples.data[copy].poolIndex = entry.poolIndex;
            }
        }
    }

    allStripes.stripes.Append(all);
    const std::uint8_t kind = computedHere != 0 ? 1 : 2;
    // With nothing left out, both arrays hold the same stripe object, and a later change through
    // one shows in the other. Otherwise only the distinct stripe is given a kind here.
    if (merged == 0) {
        all->SetKind(kind);
        distinctStripes.stripes.Append(all);
    } else {
        distinct->SetKind(kind);
        // Set to 1 but never cleared, so the caller starts it at 0 and can gather the answer over
        // all coedges.
        if (mergedOut != nullptr) {
            *mergedOut = 1;
        }
        distinctStripes.stripes.Append(distinct);
    }
    if (seamCrossedOut != nullptr) {
        *seamCrossedOut = state.seamCrossed;
    }
    return 0;
}

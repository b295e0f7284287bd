#pragma once
// One coedge's samples of a loop on a closed face, walked in loop order and
// split wherever a step jumps across a seam, then written as the loop's
// stripes: one keeping every sample, one without samples that repeat their
// predecessor's point. The last coedge also walks the step back to the
// loop's first sample.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkStripe.h"

class RkgCurve;
class RkgSurface;
struct LoopPolygonState;

// Walks state.points from its second sample (first set: the loop's first
// coedge, which also stores the box, periods, closed bytes and seam-line
// copies in seamInfo) or from its first (the junction with the previous
// coedge's last sample). A step closer to a neighbour one period off than to
// its own neighbour crosses the seam in that direction, u first; a crossing
// sets seamCrossed and splits the step unless suppressSplits is set. At the
// junction a step of half a period along the top edge counts as a crossing
// by the loop's orientation. partnerUVs (one pair per sample, or null) stays
// in step with the samples. On the first coedge sample 0 gets a pool point
// and closingSamples a copy of it. 0.
PALVEX_API std::int32_t WalkLoopSeams(LoopPolygonState& state, std::uint8_t first, std::uint8_t suppressSplits,
                                      float uMin, float uMax, float vMin, float vMax, float uPeriod, float vPeriod,
                                      std::uint8_t closedU, std::uint8_t closedV, const RkgCurve* uSeamLine,
                                      const RkgCurve* vSeamLine, RkgArray<UVFloatPair>* partnerUVs,
                                      const RkgSurface* partnerSurface, const double* chordHeight);

// The coedge's samples as two stripes: every sample in the one appended to
// allStripes; in the other, samples whose point repeats their predecessor's
// (squared distance below 1e-12) left out, unless the refinement mesh lends
// the samples. The first sample takes the previous coedge's last pool index.
// On the last coedge the closing step to the loop's first sample is walked
// and appended (to the samples too); a last sample on the closing step's
// first point (the loop's first sample, or the seam sample holding its
// point) takes that pool point. When nothing was left out one stripe,
// of kind 1 (computedHere) or 2, goes to both arrays; otherwise the distinct
// one gets the kind, goes to distinctStripes and *mergedOut is set to 1.
// *seamCrossedOut receives seamCrossed. faceIndex is not read. 0; empty
// samples raise RkStrongAssertFailed.
PALVEX_API std::int32_t EmitLoopStripes(LoopPolygonState& state, std::uint8_t lastCoedge, std::uint32_t faceIndex,
                                        std::uint8_t computedHere, std::uint8_t suppressSplits,
                                        RkArrayOfStripes& allStripes, RkArrayOfStripes& distinctStripes,
                                        std::uint8_t* mergedOut, std::uint8_t* seamCrossedOut,
                                        RkgArray<UVFloatPair>* partnerUVs);

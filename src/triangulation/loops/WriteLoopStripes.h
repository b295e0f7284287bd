#pragma once
// The sampled coedges of a loop written as its UV polygon: one stripe per
// coedge in loop order, consecutive stripes sharing their junction point, UV
// gaps between coedges bridged by samples of the surface, the loop closed on
// its very first point. Fresh edge samplings are recorded in the run's edge
// map, so that the face across the edge reuses the same pool points.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class LoopSamplingContext;
class RkCoEdge;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkgSurface;

// Every coedge of the context, with its samples and flags, becomes a stripe
// appended to out. partnerUVs is the partner-UV table of the coedge sampling
// (n headers of (count, offset), then float pairs) or null. 0, or the status
// of a failed UV bridge (the stripes written so far stay in out). A coedge
// without samples raises RkStrongAssertFailed. Without an edge map (or its
// key map) stripes keep edgeIndex -1 and nothing is recorded.
PALVEX_API std::int32_t WriteLoopStripes(LoopSamplingContext& context, RkArrayOfStripes& out,
                                         const RkgArray<RkTessEntryPair>* partnerUVs);

PALVEX_API void SetSampleUV(RkTessSamplePoint& sample, double u, double v);
PALVEX_API void SetSampleUVFromFloats(RkTessSamplePoint& sample, const UVFloatPair& uv);

namespace palvex::detail {

// What one coedge hands the writer besides its samples.
struct CoEdgeStripeInput {
    const RkCoEdge* coedge = nullptr;
    // Record the samples in the edge map (reversed first when againstEdge).
    std::uint8_t record = 0;
    std::uint8_t againstEdge = 0;
    // Kind 1 when set, else 2 (the samples came from the edge map).
    std::uint8_t computedHere = 1;
    // The samples' UVs on the face across the edge, in loop order, or null.
    const UVFloatPair* partnerUVs = nullptr;
    std::uint32_t partnerCount = 0;
    // The neighbouring coedges' samples at this coedge's ends (the next
    // coedge's first, and for the loop's first coedge the last coedge's
    // last), or null. An end sampled here takes the pool point such a
    // sample brings from the edge map, so that the face across meets this
    // face on it.
    const RkTessSamplePoint* nextStart = nullptr;
    const RkTessSamplePoint* loopEnd = nullptr;
};

// The rules both loop paths share, and the state carried from coedge to
// coedge: the loop's first point, the previous coedge's end.
class LoopStripeWriter {
public:
    // gapTolerance: two UVs are joined while |du| and |dv| stay within it,
    // strictly below when strictGap is set. keepDuplicates keeps samples that
    // repeat their predecessor's point.
    LoopStripeWriter(const RkgSurface& surface, RkGraphicParameters& parameters, RkPoolOfPoints& pool,
                     double gapTolerance, bool strictGap, bool keepDuplicates);

    // Writes the coedge's stripe and appends it to out. lastCoEdge closes the
    // loop on its first point. 0, or a failed bridge's status (nothing
    // appended). The samples must not be empty.
    std::int32_t Write(RkgArray<RkTessSamplePoint>& samples, const CoEdgeStripeInput& input, bool lastCoEdge,
                       RkArrayOfStripes& out);
    // A first stripe has been written.
    bool Started() const noexcept { return started; }
    // The previous coedge's end UV ((0, 0) before the first).
    const UVFloatPair& PreviousEnd() const noexcept { return previousEnd; }

private:
    bool Joined(const UVFloatPair& a, const UVFloatPair& b) const;
    bool Distinct(const RkTessSamplePoint& a, const RkTessSamplePoint& b) const;
    std::int32_t Bridge(const UVFloatPair& from, const UVFloatPair& to, RkStripe& stripe, std::uint8_t atStart);
    void Record(RkgArray<RkTessSamplePoint>& samples, const CoEdgeStripeInput& input, RkStripe& stripe);

    const RkgSurface& surface;
    RkGraphicParameters& parameters;
    RkPoolOfPoints& pool;
    double gapTolerance;
    bool strictGap;
    bool keepDuplicates;
    bool started = false;
    std::uint32_t firstIndex = 0;
    UVFloatPair firstUV;
    UVFloatPair previousEnd;
    std::uint32_t lastIndex = 0;
};

}  // namespace palvex::detail

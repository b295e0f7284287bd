#pragma once
// Splitting a loop's UV polygon where a step jumps across a seam of a closed
// face: the crossing point and fraction of the step, the pair of seam samples
// (one 3D point, one pool index, UVs one period apart) put into the sample
// array, and the matching pairs of the partner face's UV polygon.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"
#include "triangulation/face/RkTessAlloc.h"

class RkPoolOfPoints;
class RkgCurve;
class RkgSurface;
struct LoopPolygonState;

// Where the step from the previous to the current sample (samplePair: prev u,
// prev v, cur u, cur v) crosses the u seam (direction 1) or the v seam
// (direction 0) lying on seamLine. The sample of larger seam coordinate is
// lifted past the seam by the domain's f32 period and the chord cut with the
// seam line; fractionOut is the crossing's place from the previous sample in
// [0, 1]. Samples exactly one period apart cross at the seam end of the
// higher one, fraction 0. On a sphere whose chord strays more than
// *chordHeight from the surface, the crossing moves to where the 3D chord
// meets the seam circle's plane. 0, or -1 (nothing written) without seam
// line, when the chord misses it or the line cannot be made.
PALVEX_API std::int32_t FindSeamCrossing(std::uint8_t direction, const Box2& uvDomain, const RkgCurve* seamLine,
                                         const float samplePair[4], UVFloatPair& crossingOut,
                                         const RkgSurface* surface, double& fractionOut, const double* chordHeight);

// Inserts at i (where the seam sample at point is about to go) the pair of
// the partner UV polygon: pair 0 again at i = 0, else the chord interpolation
// of pairs i-1 and i, kept on the near side of a periodic partner seam and
// refined by a projection of point near it. Neighbours that coincide in 3D
// insert pair i-1, so that the array keeps one pair per sample. 0, or -1
// when the partner's domain or projection gives unusable values (the guess
// is inserted then).
PALVEX_API std::int32_t InsertPartnerUV(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t i,
                                        const Point3& point, RkgArray<UVFloatPair>& partnerUVs,
                                        const RkgSurface* partnerSurface, double squaredTolerance);

// Puts the seam into the samples at the state's index: the seam sample on the
// previous sample's side, then the one on the current sample's side; a
// neighbour that coincides in 3D with its seam sample takes its place (never
// the previous one at index 0). Both share one pool index; at index 0 a
// previous sample on the seam gives it, when sample 0 has none there, the
// state's lastPoolIndex (the previous coedge's last point). t is the crossing
// fraction of the step; the state's index, previousUV and currentUV follow
// the current sample.
PALVEX_API void InsertSeamCrossingU(LoopPolygonState& state, double t, RkgArray<UVFloatPair>* partnerUVs,
                                    const RkgSurface* partnerSurface);
PALVEX_API void InsertSeamCrossingV(LoopPolygonState& state, double t, RkgArray<UVFloatPair>* partnerUVs,
                                    const RkgSurface* partnerSurface);

// When *indexInOut is -1: sample j's pool index when reuse is set, and when
// that is -1 too, point added to the pool. Any other value stays.
PALVEX_API void ResolveSeamPointIndex(const RkgArray<RkTessSamplePoint>& samples, std::uint32_t j,
                                      const Point3& point, std::uint32_t& indexInOut, RkPoolOfPoints& pool,
                                      std::uint8_t reuse);

namespace palvex::detail {

// value moved by whole periods to within half a period of reference (a value
// exactly half a period away stays). -1, value untouched, for a period that
// is not positive and finite or a value or reference that is not finite.
inline std::int32_t UnwrapTowards(double& value, double reference, double period) {
    if (!(period > 0.0) || !std::isfinite(period) || !std::isfinite(value) || !std::isfinite(reference)) {
        return -1;
    }
    const double turns = (reference - value) / period;
    // Towards zero at exactly half a turn, as a step-by-step unwrap would stop.
    const double k = turns > 0.0 ? std::ceil(turns - 0.5) : std::floor(turns + 0.5);
    double shifted = value + k * period;
    // Rounding of the product may leave it a hair outside.
    if (reference - shifted > 0.5 * period) {
        shifted += period;
    } else if (reference - shifted < -0.5 * period) {
        shifted -= period;
    }
    value = shifted;
    return 0;
}

}  // namespace palvex::detail

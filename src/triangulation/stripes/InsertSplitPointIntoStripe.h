#pragma once
// Split points on shared edges: when a later face splits an edge at a seam,
// the point it adds must appear in the stripes the other faces made along
// that edge too, or the mesh has a T-junction there.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkStripe.h"

class RkPoolOfPoints;
class RkgSurface;

// Inserts pool point a into the stripe between the entries of the edge
// segment b-c that a split: the pair (b, c) or (c, b) itself, else an end or
// inner entry whose point lies within the tolerance of one end next to the
// other end (an inner entry that is a already is not taken). Its UV is
// interpolated from b's entry towards c's by a's parameter on the line b-c,
// then refined by projecting a onto the surface (when given) near that guess,
// brought to the guess's side of a periodic seam. The stripe is left
// unchanged when no position is found, a's parameter cannot be found or is
// not finite, a pool index lies outside the pool, or the stripe's arrays
// disagree; a projection that fails keeps the interpolated UV.
PALVEX_API void InsertSplitPointIntoStripe(std::uint32_t a, std::uint32_t b, std::uint32_t c, RkStripe& stripe,
                                           const RkPoolOfPoints& pool, double squaredTolerance,
                                           const RkgSurface* surface);

namespace palvex::detail {
// The value x moved by whole periods to within half a period of reference:
// the result of adding the period while reference - x > period / 2, then
// subtracting it while reference - x < -period / 2, in one step. x is kept
// when the period is not positive and finite or a value is not finite.
PALVEX_API double UnwrapTowards(double x, double reference, double period) noexcept;
}  // namespace palvex::detail

#pragma once
// Iso-parameter lines across a face's UV box, sampled on its surface. Where
// the lines go comes from the surface itself: three probe segments per
// direction are sampled against the chord height and angle, and the
// parameters of the densest probe place the lines, so they crowd where the
// surface bends. The line builder also serves the trimmed iso-curves.
//
// The samplers' scratch arrays carry the samples: one call at a time in the
// process.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"

class RkGraphicParameters;
class RkPoolOfPoints;
class RkSolidFaceTessData;
class RkgSurface;

// Probes three segments of constant v (at 5, 50 and 95 percent of the box's
// v range) and three of constant u. countU and countV hold the best sample
// counts so far on entry and the largest over the probes on return; listU
// and listV get the sample parameters of the densest probe of each kind (the
// first among equal counts). 0, or the first failing sampler status, the
// lists and counts then as the earlier probes left them.
PALVEX_API std::int32_t ChooseIsoParameters(const RkgSurface& surface, const Box2& box,
                                            const RkGraphicParameters& parameters, std::uint32_t& countU,
                                            std::uint32_t& countV, RkgArray<double>& listU, RkgArray<double>& listV);

// Samples start -> end within the box; count gets the number of samples and,
// when best is smaller, list becomes their parameters in order. 0 or the
// sampler's status, nothing changed then.
PALVEX_API std::int32_t ProbeIsoSegment(const RkgSurface& surface, const Box2& box, const UVFloatPair& start,
                                        const UVFloatPair& end, const RkGraphicParameters& parameters,
                                        std::uint32_t best, RkgArray<double>& list, std::uint32_t& count);

// The line start -> end, ends put in increasing order first, sampled into a
// new stripe in the face's pool (without its two end samples when
// interiorOnly is set), appended to stripes unless it has no entries. 0 or
// the sampler's status; -1 when the face has no pool.
PALVEX_API std::int32_t AppendIsoLineStripe(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                            const Point2& start, const Point2& end,
                                            const RkGraphicParameters& parameters, RkArrayOfStripes& stripes,
                                            bool interiorOnly);

// stripeOut is emptied, then given a new stripe of the segment's samples
// (only samples 1 .. n - 2 with interiorOnly), each point added to the pool
// on first use and to the box of evaluated points. box null samples within
// the surface's own domain. 0 or the sampler's status, without a stripe.
PALVEX_API std::int32_t BuildStripeOnSegment(const RkgSurface& surface, const Box2* box, const UVFloatPair& start,
                                             const UVFloatPair& end, const RkGraphicParameters& parameters,
                                             RkPoolOfPoints& pool, RkgCountedPtr<RkStripe>& stripeOut,
                                             bool interiorOnly);

// |a.u - b.u| < 1e-12.
PALVEX_API bool IsSameU(const Point2& a, const Point2& b) noexcept;
// Ordered by u, and by v along a line of constant u; equal points (within
// 1e-12) count as ordered.
PALVEX_API bool IsUVOrdered(const Point2& a, const Point2& b) noexcept;
PALVEX_API void SwapUV(Point2& a, Point2& b) noexcept;

#pragma once
// Which ends of curves in a chain meet: the boundary curves of a face in its
// parameter plane, joined one after the other, with a warning where the best
// joint is wider in space than the precision asked for; and the same choice
// among the ends of bare segments.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgCurve;
class RkgSurface;

// The index of the first smallest value below the largest double; -1 when
// there is none (no value, or only NaN and infinite ones).
PALVEX_API std::int32_t IndexOfSmallest(std::uint32_t count, const double* values);

// The UV curve joined to the chain end: 1 when its start meets the end (the
// chain end becomes its end point), 0 when its end does (the end becomes its
// start point). A joint wider than the UV precision is chosen in space, and
// warned about when it is wider than the precision there. -1 with the end
// unchanged when no joint can be measured (NaN points).
PALVEX_API std::int32_t ExtendCurveChain(const RkgCurve& curve, const RkgSurface& surface, double uvPrecision,
                                         double precision, Point3& chainEnd);

// The joint between the first two UV curves of a chain (the second passed
// first): flags[0] is 1 when the first runs forward, flags[1] when the second
// does; the chain's free ends; the ratio of the chosen gap to the next
// smallest one (1.0 when that is 0). 0, or -1 with the outputs unchanged when
// no joint can be measured.
PALVEX_API std::int32_t StartCurveChain(const RkgCurve& second, const RkgCurve& first, const RkgSurface& surface,
                                        std::uint8_t* flags, double uvPrecision, double precision, Point3& chainStart,
                                        Point3& chainEnd, double* ratio);

// Which end of PQ meets which end of AB: 0 when the nearest pair is closer
// than the tolerance, else -1; the flags are written in both cases, and left
// alone when no pair can be measured.
PALVEX_API std::int32_t MatchSegmentEnds(const Point3& p, const Point3& q, const Point3& a, const Point3& b,
                                         double tolerance, std::uint8_t* usesQ, std::uint8_t* usesA);
PALVEX_API std::int32_t MatchPointToSegmentEnds(const Point3& p, const Point3& a, const Point3& b, double tolerance,
                                                std::uint8_t* nearerA);

#pragma once
// The orientation of a loop's closed UV polygon from its signed area, with
// the polygon's edges listed for the intersection test on request.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkArrayOfStripes;
class RkPoolOfPoints;
class RkgListOfIntersect;

// The stripes follow one another around the loop, each ending where the next
// starts. The polygon is, per stripe, its start boundary UVs but the last,
// its entries but the last, its end boundary UVs but the last; it closes
// from its last point back to its first.
// - segmentList: when given, one CSegment per polygon point i is appended,
//   from point i-1 (the last for i = 0) to point i, numbered by the list's
//   count before the append minus 1.
// - doubledAreaOut: when given, S = minus twice the signed area
//   (counter-clockwise positive, u right and v up).
// - orientationOut: 1 for S < 0 (counter-clockwise), 0 for S > 0.
// 0; -1 with the orientation untouched when there is no stripe or S is 0 or
// not finite. A null stripe, or an entry missing from its index or UV array
// or from the pool, raises RkStrongAssertFailed.
PALVEX_API std::int32_t ComputeLoopOrientation(const RkArrayOfStripes* stripes, const RkPoolOfPoints& pool,
                                               std::uint8_t* orientationOut, RkgListOfIntersect* segmentList,
                                               double* doubledAreaOut);

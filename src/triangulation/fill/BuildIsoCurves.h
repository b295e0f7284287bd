#pragma once
// The trimmed iso-parameter curves of a face: a fixed number of lines of
// constant u and of constant v across the face's UV box, cut where they
// cross the face's loops and sampled on the surface where they lie inside
// the face. Lines of constant u go to auxStripes1, those of constant v to
// auxStripes2, one stripe array per line that has an inside stretch. The line
// counts are the process-wide iso-line counts (SetIsoLineCounts).

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"

class RkGraphicParameters;
class RkSolidFaceTessData;
class RkgSurface;

// On a direction open over the box the G lines split it into G + 1 equal
// bands and miss both sides; on a direction the surface closes over the
// whole box they sit at the middles of G equal bands, none on the seam.
// 0, or the first failing status (the face boxes', a loop UV that is not
// finite, or the sampler's), the lines appended before it kept.
PALVEX_API std::int32_t BuildIsoCurves(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                       const RkGraphicParameters& parameters);

// Appends the stretches of the line start -> end that lie inside the face to
// stripes. The line is first clipped to the box of the loops; with needHit
// set a line that misses it (or runs along its side) makes nothing, without
// it such a line is cut whole.
// 0 or the sampler's status; -1 when the face has no pool.
PALVEX_API std::int32_t AppendTrimmedIsoCurve(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                              const Point2& start, const Point2& end,
                                              const RkGraphicParameters& parameters, RkArrayOfStripes& stripes,
                                              bool needHit);

// The box of every loop-stripe entry of the face but the last of each
// stripe (it repeats the next stripe's first). 0.
PALVEX_API std::int32_t ComputeLoopUVBox(RkSolidFaceTessData& tessData, Box2& box);

// The stretch of start -> end inside the box. hit is false when the segment
// misses the box, touches it in a single point, or runs along one of its
// sides (its clipped middle within 1e-12 of a side). 0.
PALVEX_API std::int32_t ClipSegmentToBox(const Box2& box, const Point2& start, const Point2& end, bool& hit,
                                         Point2& clippedStart, Point2& clippedEnd);

// Whether the point is within tolerance of one of the box's four sides.
PALVEX_API bool IsOnBoxBorder(const Box2& box, const Point2& point, double tolerance) noexcept;

// True when the point lies in exactly one loop polygon of the face (in two,
// it is in a hole or outside the outer loop), or when the face has no loop
// stripes. The first time a point lies in exactly one loop while
// outerLoopIndex is unset (0xFFFF), that loop becomes the outer loop.
PALVEX_API bool IsInsideFaceLoops(RkSolidFaceTessData& tessData, const Point2& point);

// The crossings (at most two) of the loop edge edgeStart -> edgeEnd with the
// iso-line through linePoint. Edge ends within 1e-12 of the line are
// crossings as they are; an edge crossed between its ends gives the point
// on the line, its coordinate along the line rounded to float precision
// like the loop UVs it lies between. Its coordinate across the line is the
// line's own, so that ordering along a constant-u line is not upset by a
// rounded u. 0.
PALVEX_API std::int32_t IntersectIsoLineWithEdge(const Point2& linePoint, bool alongConstantU,
                                                 const UVFloatPair& edgeStart, const UVFloatPair& edgeEnd,
                                                 std::uint32_t& count, Point2 crossings[2]);

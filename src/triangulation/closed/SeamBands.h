#pragma once
// Bands across the seam of a closed face: the stretches of the loop polygons
// between their seam crossings, joined by paths sampled counter-clockwise
// along the UV domain's boundary, so that every band is one closed polygon
// inside the domain rectangle and both sides of the seam share pool points.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "tessellation/containers/RkStripe.h"

class RkGraphicParameters;
class RkPoolOfPoints;
class RkSolidFaceTessDataLClosed;
class RkgSurface;

// A polygon entry beside a seam crossing. Sides of the domain rectangle run
// counter-clockwise: 0 bottom (v = vmin), 1 right (u = umax), 2 top
// (v = vmax), 3 left (u = umin); -1 until pairing places the point.
struct PALVEX_API SeamPoint {
    float u = 0.0f;
    float v = 0.0f;
    std::uint32_t loop = 0;
    std::uint32_t stripe = 0;
    std::uint32_t entry = 0;
    // 1 for the entry before the jump, 0 for the one after it.
    std::uint8_t leaving = 0;
    std::int32_t side = -1;
};

// Sorts the leaving records (0, 2, 4, ...) and the entering ones (1, 3, ...)
// each into boundary order and pairs them: every leaving point, in order,
// with the next entering point, starting at the first one at or after the
// first leaving point (wrapping). paired is cleared and gets leaving,
// entering, leaving, entering ... with their sides set. 0; -1 for an odd
// count, or when a record lies on no side of the domain (paired then holds
// nothing), since its crossing could not be joined along the boundary.
PALVEX_API std::int32_t PairSeamPoints(const RkgArray<SeamPoint>& points, double umin, double umax, double vmin,
                                       double vmax, RkgArray<SeamPoint>& paired);

// Whether b lies at or after a going counter-clockwise around the boundary
// from (umin, vmin), by their sides: on the bottom strictly after in u, on
// the right at or above, on the top at or left of, on the left at or below.
PALVEX_API bool IsAtOrAfterOnBoundary(const SeamPoint& a, const SeamPoint& b);

// Samples the counter-clockwise path along the boundary from from to to into
// band: one segment when both lie on one side, else through one to three
// corners. Bounds of magnitude 12345 (unbounded) are replaced by the loop
// box's. One pool index runs through the segments, the first seeded with
// startIndex (0xFFFFFFFF: found among seamIndices or created). 0, or -1 for
// a side outside 0..3 (either end) or a failing segment.
PALVEX_API std::int32_t AppendBoundaryWalk(const RkgSurface& surface, const SeamPoint& from, const SeamPoint& to,
                                           double umin, double umax, double vmin, double vmax,
                                           const RkGraphicParameters& parameters, RkgArray<std::uint32_t>& seamIndices,
                                           const Box2& loopBox, RkStripe& band, RkPoolOfPoints& pool,
                                           std::uint32_t startIndex);

// Appends the samples of the UV segment a -> b on the surface to band. The
// first takes index when it is given; any other sample the previous one's
// index when it is the same point exactly, else the index of a point of
// seamIndices within 1e-6, else a new pool point whose index joins
// seamIndices. index returns the last sample's. 0; -1 when no sample was
// made, or a sample lies outside the tessellated box inflated 10000 times
// (nothing appended for the first, the earlier ones kept otherwise).
PALVEX_API std::int32_t AppendSampledSegment(const RkgSurface& surface, const UVFloatPair& a, const UVFloatPair& b,
                                             const RkGraphicParameters& parameters,
                                             RkgArray<std::uint32_t>& seamIndices, RkStripe& band,
                                             RkPoolOfPoints& pool, std::uint32_t& index);

// The first index of the list whose pool point lies within 1e-6 of point in
// x, y and z; false for none (or an index outside the pool).
PALVEX_API bool FindPoolPointByPosition(const RkgArray<std::uint32_t>& indices, const RkPoolOfPoints& pool,
                                        const Point3& point, std::uint32_t& found);

namespace palvex::detail {

// Builds the bands from the working polygons (one per loop polygon, null for
// a loop that does not reach the seam, each running with the surface), the
// seam points in order of discovery and their pool indices. Every
// counter-clockwise band is appended to data.closedLoopStripes and listed in
// data.outerPolygonIndices; a band of zero area, or one meeting seam points
// an earlier band used, is dropped. 0; -1 when pairing fails, a walk goes
// around a polygon without leaving it, a boundary walk fails, a band runs
// clockwise, or a seam point names an entry the polygons do not hold.
PALVEX_API std::int32_t BuildSeamBands(RkSolidFaceTessDataLClosed& data,
                                       const std::vector<const RkArrayOfStripes*>& working,
                                       const RkgArray<SeamPoint>& seamPoints, RkgArray<std::uint32_t>& seamIndices,
                                       const Box2& loopBox, float umin, float umax, float vmin, float vmax,
                                       const RkgSurface& surface, const RkGraphicParameters& parameters,
                                       RkPoolOfPoints& pool);

}  // namespace palvex::detail

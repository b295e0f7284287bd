#pragma once
// The loop polygons of a face closed in one parameter direction jump from
// one side of the UV domain to the other where their loop crosses the seam.
// They are rebuilt into closed polygons inside the domain rectangle: bands
// joined along the boundary where crossings remain, the polygons themselves
// otherwise.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkStripe.h"

class RkFace;
class RkGraphicParameters;
class RkSolidFaceTessDataLClosed;

// Whether the step a -> b jumps across a seam: in u (tested first, when
// closedU is set) from one u bound to the other, or in v likewise. Exact
// float equality with the bounds.
PALVEX_API bool CrossesSeam(const UVFloatPair& a, const UVFloatPair& b, std::uint8_t closedU, std::uint8_t closedV,
                            float umin, float umax, float vmin, float vmax);

// Fills data.closedLoopStripes and data.outerPolygonIndices (left empty by
// the caller) from data.loopStripes. Loops flagged in seamLoopFlags are
// searched for crossings (polygons running against the surface, loopFlags
// 0, in a reversed copy); runs along the seam are collapsed; a lone polygon
// of a face with more loops whose last two entries are one point on opposite
// bounds (a pole) gets a path along the boundary instead; otherwise the
// remaining crossings become bands, listed as the outer polygons. The other
// loop polygons are copied in the surface's sense with their gaps closed;
// without bands the outer ones are found by containment. 0; -1 when the
// data has no pool, bands are needed on a face without surface, band
// building fails, a copy cannot be made, or no copied polygon is outer.
PALVEX_API std::int32_t BuildClosedFacePolygons(RkSolidFaceTessDataLClosed& data, const RkFace& face,
                                                const Box2& uvDomain, std::uint8_t closedU, std::uint8_t closedV,
                                                const RkGraphicParameters& parameters, double tolerance,
                                                const RkgArray<std::uint8_t>& seamLoopFlags);

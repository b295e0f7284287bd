#pragma once
// The stripe tessellation of one face with loops, through its loop polygons:
// a face closed in u or v has its polygons split at the seam and rebuilt as
// bands, or, when every loop is a hole in a closed sphere, torus, surface of
// revolution or B-spline surface, the whole domain rectangle as its outer
// polygon; other faces keep their loop polygons with the gaps closed.

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkStripe.h"

class RkBrepData;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkShell;
class RkSolidFaceTessData;
class RkSolidFaceTessDataLClosed;
class RkTopoContext;

// out receives the face data once every loop polygon was made (the caller
// owns it from then on, also when a later step fails); a face closed in
// neither direction goes through BuildFaceLoopStripes, which sets it first.
// data (may be null) is asked for its connexes before the face or a loop is
// changed, so that swapped-out topology is in memory. The face's outer loop
// index and the data's outerLoopIndex end up equal (-1 is 0xFFFF). shell is
// handed on. 0; -1 for a face without surface, when a face with its domain
// outer loop has a loop reaching the seam, when no outer loop is found for a
// face closed in neither direction, or when a boundary side cannot be
// sampled; the failing loop polygon's or band building's status.
PALVEX_API std::int32_t TessellateClosedFace(RkFace& face, RkTopoContext& context, RkShell* shell,
                                             std::int32_t faceIndex, RkPoolOfPoints& pool,
                                             RkGraphicParameters& parameters,
                                             RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData* data);

// Appends the boundary of the face's whole UV domain (bottom, right, top,
// left, sampled on the surface, pole sides collapsing to one point) to
// data.closedLoopStripes, lists it in data.outerPolygonIndices, then appends
// the loop polygons. 0; -1 without pool or surface, or when a side yields no
// sample.
PALVEX_API std::int32_t AddDomainBoundaryPolygon(RkSolidFaceTessDataLClosed& data,
                                                 const std::vector<RkArrayOfStripes>& loopPolygons,
                                                 const RkFace& face, const RkGraphicParameters& parameters);

// Whether the polygon winds as a hole: clockwise for a loop running with the
// surface, counter-clockwise (a zero area counts so) for one running against
// it. Stripes without entries are passed over.
PALVEX_API bool LoopPolygonRunsAsHole(const RkArrayOfStripes& polygon, std::uint8_t runsWithSurface);

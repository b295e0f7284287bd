#pragma once
// The tessellation data of a face closed in neither direction, holding one
// UV polygon per loop; the fill comes later.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkFace;
class RkGraphicParameters;
class RkPoolOfPoints;
class RkShell;
class RkSolidFaceTessData;
class RkTopoContext;

// out receives new face data on the pool (orientation 1, no outer loop, no
// style) before any loop is tried, and keeps it, with the loops done so far,
// when one fails. Each loop's polygon (RkLoop::GetUVPolygon on a copy of the
// parameters, the first loop as the outer one) lands in loopStripes with its
// loopFlags byte (1 when the loop runs with the surface), unless it comes out
// empty; an orientation the polygon reveals is stored in the loop. The
// face's outer-loop index, when known, is copied. shell is not read. 0, or
// the failing loop's status.
PALVEX_API std::int32_t BuildFaceLoopStripes(RkFace& face, RkTopoContext& context, RkShell* shell,
                                             std::uint32_t faceIndex, RkPoolOfPoints& pool,
                                             const RkGraphicParameters& parameters,
                                             RkgCountedPtr<RkSolidFaceTessData>& out, RkBrepData& data);

#pragma once
// The entry tests have to OpenCASCADE's point projection on a surface's Geom
// handle, as its algorithms project on toolkit surfaces through the
// bridges. Runs inside the bridges' boundary: no exception leaves it.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class IwSurface;

namespace palvex::detail {

// The (u, v) of every projection GeomAPI_ProjectPointOnSurf finds for the
// point on the surface's Geom handle over the surface's domain, nearest
// first. The statuses of the boundary (1001 a failure of OpenCASCADE).
PALVEX_API std::uint32_t ProbeGeomSurfaceProjection(const IwSurface& surface, const IwVector3d& point,
                                                    IwTA<IwVector2d>& parameters);

}  // namespace palvex::detail

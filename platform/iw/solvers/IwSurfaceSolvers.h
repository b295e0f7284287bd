#pragma once
// The toolkit's local point solver on any surface.

#include <cstdint>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

// Iterates from the start (toolkit parameters) to the foot of the model
// point on the surface nearest the start. found is 1 with the parameters and
// the surface point when the iteration converged. Without the outside flag
// the answer stays in the surface's domain, with it the iteration may leave
// it within the natural domain. On a periodic direction the answer is
// brought into the domain's period unless the seam flag is set. Where the
// foot lies beyond the edge of the allowed box, the iteration stops on the
// edge at the point nearest the model point. 1007 for non-finite input.
PALVEX_API std::uint32_t IwSurfaceLocalPointSolve(const IwSurface& surface, const IwVector3d& point,
                                                  const IwVector2d& start, std::uint32_t& found,
                                                  IwVector2d& uv, IwVector3d& surfacePoint, bool outside, bool seam);

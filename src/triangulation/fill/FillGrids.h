#pragma once
// Regular grids of interior points for cylinder, sphere and torus faces: one
// stripe per grid line, all in one stripe array appended to the face's
// fillStripes. The steps follow the angle and the chord height of the
// request and the surface's radii, in the caller's parameter units (the
// span of each direction's map is a full turn: 360 for degree maps, 2 pi for
// radians).
//
// Grid lines are capped at 1000 per direction and the step is the range over
// the lines actually used, so a grid always reaches the box's high side; a
// capped grid sets the face's coarser flag.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkSolidFaceTessData;
class RkgSurface;

// The interior grid of the box U x V (the border left out), lines of
// constant v when u has more steps than v, else of constant u. A face short
// along the axis against its arc gets the counts (1000, 1) ((1, 1000) with
// swapped parameters); a longer one its axial count in the non-turning
// direction. 0; -1 for a radius of 0, an angle that is not positive, a
// count no grid can reach, or a face without pool; else the status of the
// first failing evaluation.
PALVEX_API std::int32_t FillCylinderGrid(const RkgSurface& surface, const Interval& U, const Interval& V,
                                         const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData);
// The pole line at the middle of the u range first, then the full grid of
// the box, border included, each direction cut into the whole count of the
// steps it needs, its lines through the samples of loops that run along the
// box's sides (a seam meridian, a parallel); counts (1, 1). A border line the surface
// collapses (a pole) is one pool point, the face's loop point there when it
// has one. 0, -1 as for the cylinder (a chord height of 0 included), or an
// evaluation's status.
PALVEX_API std::int32_t FillSphereGrid(const RkgSurface& surface, const Box2& box,
                                       const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData);
// The full grid of the box, each direction cut into the whole count of the
// steps it needs, its lines through the samples of loops that run along the
// box's sides, as for the sphere. Each direction's count is that whole
// count; the count of the direction *addToU names (u when set, else v) is
// added to the face's count, the other replaces it. 0, -1 as for the sphere, or an
// evaluation's status.
PALVEX_API std::int32_t FillTorusGrid(const RkgSurface& surface, const Box2& box, const std::uint8_t* addToU,
                                      const RkGraphicParameters& parameters, RkSolidFaceTessData& tessData);

#pragma once
// The fill pass of the stripe tessellator: once a face has its loop stripes,
// interior points by surface kind go into its fillStripes, and the two grid
// counts the face triangulation scales its UV domain by are set. Planes get
// nothing, cones counts only, cylinders, spheres and tori grids, blends
// along a sampled spine cross sections, B-spline and NURBS patches the
// adaptive grid, every other surface iso-lines placed by probing the
// surface.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkGraphicParameters;
class RkSolidFaceTessData;
class RkgSurface;

// Fills the face. 0, or the first failing step's status (fill stripes of
// earlier boxes stay); -1 for a missing face data on any surface but a
// plane, or a loop UV that is not finite. Option bit 0x10 picks the
// adaptive blend sections.
PALVEX_API std::int32_t BuildFillStripes(const RkgSurface& surface, const RkGraphicParameters& parameters,
                                         RkSolidFaceTessData* tessData);
// BuildFillStripes in the argument order of the face drivers.
PALVEX_API std::int32_t BuildFillStripesForFace(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                                const RkGraphicParameters& parameters);
// The UV boxes to fill, boxes emptied first: one box of every loop entry
// (each stripe's last entry repeats the next one's first and is left out),
// or for a face closed in one direction one box per outer polygon, each side
// beyond the surface's domain by more than 1e-6 moved onto it. 0; -1 for an
// outer polygon index with no polygon or an entry UV that is not finite.
PALVEX_API std::int32_t ComputeStripeUVBoxes(RkSolidFaceTessData& tessData, const RkgSurface& surface,
                                             RkgArray<Box2>& boxes);

#pragma once
// The canonical kinds found in B-spline surfaces.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgSurface;

// The plane, cylinder, cone, sphere or torus a B-spline surface is within
// the tolerance, tried in that order: one is taken when every point of a
// check grid (9 x 9 over the domain, plus 9 points along each interior knot
// line) lies within the tolerance of it. The plane is the least-squares one;
// the others come from the iso-curves at the start, middle and end of each
// direction that the curve conversion recognises as circles: parallel
// circles with their centres on their common normal (a cylinder when the
// radii are equal, a cone when they change along the axis, a sphere), circles
// about one centre (a sphere), circles of one radius whose centres lie on a
// circle (a torus). Frame: Z along the circles' normal from the first
// iso-curve's centre towards the last one's, X towards the surface's point
// at (umin, vmin); a cylinder or cone stands on the first circle's centre,
// with the radius there. Answers 0 with out set, or 0 with out untouched when
// the surface is no B-spline or no kind fits.
PALVEX_API std::int32_t ConvertSurfaceWithTolerance(const RkgSurface& surface, double tolerance,
                                                    RkgCountedPtr<RkgSurface>& out);

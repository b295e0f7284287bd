#pragma once
// The B-spline stand-in for a face surface that no XK face kind codes.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFace;
class RkTopoContext;
class RkgBSplineSurface;
class RkgSurface;

// Inserts x into the ascending list unless it lies within t of the entry
// before or after it. Always 0.
PALVEX_API std::int32_t InsertSortedWithTolerance(double x, RkgArray<double>& list, double t);

// A B-spline surface within the compressed tolerance of `surface` over its
// domain, in its parameters (the caller has restricted it to the face's UV
// box): the surface's own conversion when its net is small against a
// tessellation of the surface, else a bicubic interpolation through a grid
// on the tessellation's parameter values. The face is taken over and
// released; its edges get the 3D curves they lack, then every coedge on an
// edge with a 3D curve loses its UV curve. 0 when the work ran to its end, ok
// then telling whether `out` holds a new surface (owned by the caller); -1
// when the one-face model, its box or its tessellation fails, when the
// tessellation holds no face data, or without a positive compressed
// tolerance; else the status of a failed evaluation or interpolation. out is
// null unless ok.
PALVEX_API std::int32_t ApproximateFaceSurfaceByBSpline(RkTopoContext& context, RkgCountedPtr<RkFace> face,
                                                        RkgSurface& surface, std::uint8_t& ok,
                                                        RkgBSplineSurface*& out);

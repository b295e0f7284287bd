#pragma once
// The B-spline stand-in for a face surface that no XK face kind codes.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// Inserts x into the ascending list unless it lies within t of the entry
// before or after it. Always 0.
PALVEX_API std::int32_t InsertSortedWithTolerance(double x, RkgArray<double>& list, double t);

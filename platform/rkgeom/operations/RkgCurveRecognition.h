#pragma once
// Which curves the extraction takes as they are.

#include "rkgeom/core/RkgDefs.h"

class RkgCurve;

// True for lines, conics, composites and polylines, whose construction
// elements are read straight off the curve; false for B-splines and every
// other kind, curves on surfaces among them.
PALVEX_API bool NeedsNoConversion(const RkgCurve& curve);

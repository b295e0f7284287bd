#pragma once
// The canonical kinds found in B-splines.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkgCurve;

// The simplest exact kind a B-spline is over the range within the
// tolerance: a line from its start to its end when every sample lies within
// the tolerance of that segment and they advance along it; else a circle arc
// through its start, middle and end (the full circle when it closes) when
// every sample lies within the tolerance of that circle and the curve turns
// one way round it. Samples: eight per non-empty knot span and the range's
// end. 0 with out set, -1 with out untouched when neither fits or the curve
// is no B-spline.
PALVEX_API std::int32_t RecogniseCanonicalCurve(const RkgCurve& curve, const Interval& range, double tolerance,
                                                RkgCountedPtr<RkgCurve>& out);

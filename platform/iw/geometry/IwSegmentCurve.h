#pragma once
// Degree-1 B-splines between two points: the exact form of a line piece or
// of a UV iso line, which every toolkit consumer (imprint, conversion back
// to library curves) takes where it may refuse a line.

#include <cstdint>

#include "iw/geometry/IwBSplineCurve.h"
#include "rkgeom/core/RkgDefs.h"

// The segment from `from` to `to` over `interval`; the construction's status
// (1007 for an empty or reversed interval).
PALVEX_API std::uint32_t CreateIwSegmentCurve(IwContext* context, std::uint32_t dimension, const IwVector3d& from,
                                              const IwVector3d& to, const IwExtent1d& interval, IwBSplineCurve*& out);

// The UV iso line at `at` along `direction` (0: u = at, running in v) over
// `across`, parametrised by the running parameter.
PALVEX_API std::uint32_t CreateIwUVIsoLine(IwContext* context, std::uint32_t direction, double at,
                                           const IwExtent1d& across, IwBSplineCurve*& out);

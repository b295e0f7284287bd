#pragma once
// B-rep data split where its geometry stops being smooth: faces along the
// iso-lines at their surface's breaks (through the toolkit), then edges where
// the UV curves of their coedges break.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkEdge;
class RkTopoContext;
class RkgCurve;
class RkgSurface;

// Splits the edge where the UV curves of its one or two coedges break, each
// break carried over to the other coedge's curve by proportion of
// parameters; each piece gets its own edge and, per side, its own coedge
// placed in the loop next to the earlier pieces. 0 when done or when nothing
// breaks. -1, the edge unchanged, for an edge with no coedge or more than
// two, a coedge without UV curve or with a UV curve that is no B-spline
// when there is something to cut, a break that cannot be carried over (a
// failing evaluation, a coedge without surface), cut lists of unequal
// lengths, or a piece that cannot be made.
PALVEX_API std::int32_t SplitEdgeAtUVBreaks(RkTopoContext* context, RkEdge* edge);

// Appends the interior break parameters of a B-spline curve (the ends of its
// smooth pieces, GetCurveBreakParameters within 0.01, its two ends left out)
// in ascending order; other curves, or null, add nothing. The interval is
// not read.
PALVEX_API void AppendCurveBreakParameters(const RkgCurve* curve, RkgArray<double>& parameters,
                                           const Interval& interval);

// The first count values (count is cut to the array's size) in ascending
// order; equal values keep their order.
PALVEX_API void SortParameters(RkgArray<double>& parameters, std::uint32_t count);

// The parameter on B at the same proportion of its interval as t on A's.
// A is evaluated at t and its surface at that point first: a break where
// either fails is not carried over. 0 with out; the failing evaluation's
// status, or -1 without surface A or for an interval of A that is empty or
// a single value, and out untouched.
PALVEX_API std::int32_t MapParameterToPartnerCurve(double t, const RkgCurve& curveA, const RkgCurve& curveB,
                                                   const RkgSurface* surfaceA, const RkgSurface* surfaceB,
                                                   double tolerance, double& out);

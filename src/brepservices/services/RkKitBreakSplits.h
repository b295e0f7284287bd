#pragma once
// B-rep data split where its geometry stops being smooth: faces along the
// iso-lines at their surface's breaks (through the toolkit), then edges where
// the UV curves of their coedges break.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class IwCurve;
class IwFace;
class IwSurface;
class RkBrepData;
class RkEdge;
struct IwExtent2d;
class RkTopoContext;
class RkgCurve;
class RkgSurface;

// Splits the edge where the UV curves of its one or two coedges break, each
// break carried over to the other coedge's curve by proportion of
// parameters along the edge; each piece gets its own edge and, per side, its
// own coedge placed in the loop next to the earlier pieces. Consecutive
// pieces meet at a new vertex where the UV curve breaks; the edge keeps its
// start vertex and the first piece, the last piece takes its end vertex, and
// pieces that lie on the edge's 3D curve share it. 0 when done or when nothing
// breaks. -1, the edge unchanged, for an edge with no coedge or more than
// two, a coedge without UV curve, with a UV curve that is no B-spline or
// with an unknown orientation when there is something to cut, a break that cannot be carried over (a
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

// New B-rep data (count 0, the caller's) in which no face spans a break line
// of its surface and no edge a break of its UV curves: the faces are cut
// along iso-lines at the breaks and edges that became degenerate collapsed on
// the data's kit B-rep, which is then brought back as library topology (a
// topology copy when nothing changed); edges are then split at their UV
// breaks and degenerate edges removed. The input is repaired by the
// conversion to the kit on the way. out is null first; 0 with the result;
// -1 when the conversion or a kit operation fails; the status of the empty
// data's creation, of the rebuild (the new data then deleted) or of the
// topology copy.
PALVEX_API std::int32_t SplitAtSurfaceBreaks(RkBrepData* data, RkBrepData*& out);

// Cuts the kit face along the iso-lines at its surface's breaks inside its
// domain, u before v, and each piece again in v when there are both; sets
// the flag when it cuts. A kit status: 1000 also for a face without surface
// or without breaks.
PALVEX_API std::uint32_t SplitKitFaceAtBreaks(IwBrep* brep, IwFace* face, std::uint8_t* changed);

// Appends the surface's break parameters strictly inside the domain, per
// kit direction: the interior knots of a kit B-spline whose multiplicity
// reaches the degree; for an adapter of a library surface of extrusion or
// revolution, the breaks of its generating B-spline curve, in the kit
// direction along which that curve runs. Other surfaces add nothing.
PALVEX_API void GetSurfaceBreakParameters(const IwSurface* surface, RkgArray<double>& u, RkgArray<double>& v,
                                          const IwExtent2d& domain);

// After a cut: the face's UV domain shrunk to the breaks at its border (each
// break within a hundredth of the domain's size outside it moves the nearer
// bound onto it, later breaks winning), within the surface's natural domain,
// and the trim curves of its loops clamped into it.
PALVEX_API void ClampFaceDomainToBreaks(IwFace* face, const RkgArray<double>& u, const RkgArray<double>& v);

// A new kit B-spline curve (the caller's) of the same degree, knots and
// parameters whose control points are those of the curve clamped into the
// domain; null when none lay outside, or for a curve without B-spline data.
PALVEX_API void ClampUVCurveInDomain(const IwCurve* curve, const IwExtent2d& domain, IwCurve*& out);

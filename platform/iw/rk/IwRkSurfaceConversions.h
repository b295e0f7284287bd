#pragma once
// Conversions of surfaces between RKGEOM and the toolkit. Program to
// toolkit: a plane becomes an IwPlane and a B-spline an IwBSplineSurface
// when the caller asks for that exactness; every other surface is handed
// over as an IwRkgSurface. Toolkit to program: planes and B-splines are
// rebuilt, an adapter gives back its RKGEOM surface (itself, or a clone
// that matches what the toolkit made of the adapter). Results: 0; 200 for no
// input; 20 for a kind without conversion; -1 after a reported toolkit
// failure; RKGEOM's own nonzero statuses as they come.

#include <cstdint>

#include "iw/core/IwValues.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/operations/RkgSolverOperations.h"

class IwContext;
class IwRkgSurface;

// The context the conversions and the adapters' factories make their
// toolkit objects in: the session's kit context.
PALVEX_API IwContext* CurrentKitContext() noexcept;

// Whether two toolkit boxes contain each other within 1e-12 · (1 + |min| +
// |max|) per direction of the first; two empty boxes agree.
PALVEX_API bool KitExtentsAgree(const IwExtent2d& a, const IwExtent2d& b) noexcept;

// *out is null on every failure.
PALVEX_API std::int32_t ConvertRkgSurfaceToKit(const RkgCountedPtr<RkgSurface>& surface, bool exactBSpline,
                                               bool exactPlane, IwSurface** out);
// The placement, the exchange of u and v, the parameter scales and the
// domain of the plane; the offsets of its parametrisation move the origin.
PALVEX_API std::int32_t ConvertRkgPlaneToKit(const RkgSurface* plane, IwSurface** out);
// Degenerate end spans (an end knot within (|k| + 1) · 1e-12 of its
// neighbour, with more than two distinct knots in that direction) are
// trimmed away; the result has the surface's domain and its u/v exchange.
PALVEX_API std::int32_t ConvertRkgBSplineSurfaceToKit(const RkgSurface* surface, IwSurface** out);
PALVEX_API std::int32_t MakeRkgSurfaceAdapter(const RkgCountedPtr<RkgSurface>& surface, IwSurface** out);

// out is released first and stays empty on every failure.
PALVEX_API std::int32_t ConvertKitSurfaceToRkg(const IwSurface* surface, RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t ConvertBSplineSurfaceToRkg(const IwBSplineSurface* surface, RkgCountedPtr<RkgSurface>& out);
// The adapter's own surface (one more reference) when it needs no
// conversion; otherwise a clone with the adapter's placement, exchange,
// mappers and domain applied.
PALVEX_API std::int32_t ConvertRkgSurfaceAdapterToRkg(const IwRkgSurface* adapter, RkgCountedPtr<RkgSurface>& out);

// The names the B-rep services use.
inline std::int32_t ConvertSurfaceToIw(const RkgCountedPtr<RkgSurface>& surface, bool exactBSpline, bool exactPlane,
                                       IwSurface** out) {
    return ConvertRkgSurfaceToKit(surface, exactBSpline, exactPlane, out);
}
inline std::int32_t ConvertIwSurfaceToSurface(const IwSurface* surface, RkgCountedPtr<RkgSurface>& out) {
    return ConvertKitSurfaceToRkg(surface, out);
}
// The RKGEOM surface an IwRkgSurface wraps (no reference added); null for
// any other toolkit surface.
PALVEX_API RkgSurface* GetAdapterSurface(const IwSurface* surface) noexcept;

// The two solvers every adapter lends RKGEOM's plane section: the toolkit's
// solves over both sides converted.
//
// The curve-surface solve RKGEOM's plane section lends itself: the points
// where the curve over the interval meets the surface over its domain, by
// the toolkit's general solve, one record per solution with (t, u, v) in
// that order (kind 2 for an overlap, with its end). 0, -1 after a toolkit
// failure, or the conversion's code. Exported for plug-ins.
PALVEX_API std::int32_t ComputeCurveSurfaceIntersections(const RkgSurface& surface, const RkgCurve& curve,
                                                         const Interval& interval, const double* tolerance,
                                                         RkgArray<CurveSurfaceIntersection>& out);

// The surface-surface solve lent to the same section: the toolkit's general
// surface intersection, never an adapter's plane path (that path would hand
// the work back to RKGEOM's plane section, which calls this again). The
// curves come back as RKGEOM curves; values, when given, receive each
// curve's tolerance. Same codes.
PALVEX_API std::int32_t ComputeSurfaceSurfaceIntersections(const RkgSurface& a, const Box2& domainA,
                                                           const RkgSurface& b, const Box2& domainB,
                                                           std::uint8_t firstFlag, std::uint8_t secondFlag,
                                                           double firstValue, double secondValue,
                                                           RkgArray<RkgCountedPtr<RkgCurve>>& curves,
                                                           RkgArray<double>* values);

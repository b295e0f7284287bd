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
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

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

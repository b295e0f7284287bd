#pragma once
// The entry tests and benchmarks have to the toolkit's OpenCASCADE bridges,
// whose classes stay private to platform/iw/occt: what OpenCASCADE sees of a
// toolkit curve, what its Geom handles do, and an algorithm run over one.
// Every entry runs inside the bridges' boundary: no exception leaves it.

#include <cstddef>
#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class IwCurve;
class IwSurface;

namespace palvex::detail {

enum class IwCurveBridgeKind : std::uint32_t { Adaptor3d, Adaptor2d, GeomCurve, Geom2dCurve };

// What a bridge answers OpenCASCADE for its type.
enum class IwBridgeType : std::uint32_t { Other, BSplineCurve, BSplineSurface, Plane };

// The point and derivatives 1..order at each parameter through the bridge
// (D0..D3 up to order 3, DN above), into out[(order + 1) · i + k]; the 2D
// bridges give z = 0. The Geom handles answer their type as the native
// B-spline or not. The statuses of the boundary (1007 construction, 1001
// any other failure).
PALVEX_API std::uint32_t ProbeCurveBridge(const IwCurve& curve, IwCurveBridgeKind bridge, const double* parameters,
                                          std::size_t count, std::uint32_t order, IwVector3d* out,
                                          IwBridgeType& type);

// p -> rows · (x, y, z, 1); a 2D curve takes rows 0 and 1 without their z
// column.
struct IwProbeTransformation {
    double rows[3][4];
};

// The curve's Geom handle (Geom2d for a 2D curve), reversed when asked,
// then transformed when a transformation is given, then copied: the copy's
// range, and its points at the images of the parameters (ReversedParameter
// of each when reversed) into images and points.
PALVEX_API std::uint32_t ProbeGeomCurveEdits(const IwCurve& curve, bool reverse,
                                             const IwProbeTransformation* transformation, const double* parameters,
                                             std::size_t count, double* images, IwVector3d* points,
                                             IwExtent1d& range);

// The parameters of the distance extrema of the point on the curve over its
// interval, by OpenCASCADE's Extrema_ExtPC on the 3D adaptor.
PALVEX_API std::uint32_t ProbeCurveExtrema(const IwCurve& curve, const IwVector3d& point, IwTA<double>& parameters);

// The 3D adaptor's intervals of continuity of the order asked for (0 C0,
// 1 C1, 2 C2, 3 C3, above CN) over the range (the curve's interval when null),
// ends included, and the continuity it answers, as the same order.
PALVEX_API std::uint32_t ProbeCurveIntervals(const IwCurve& curve, const IwExtent1d* range, std::uint32_t order,
                                             IwTA<double>& ends, std::uint32_t& continuity);

// The surface adaptor's intervals of continuity of the order asked for (as
// ProbeCurveIntervals) along the direction (0 u, 1 v), ends included: of the
// adaptor over the box (the surface's domain when null) narrowed to
// [first, last] through UTrim or VTrim, as OpenCASCADE's algorithms narrow
// an adaptor, and narrowed again from there after the first adaptor is gone.
PALVEX_API std::uint32_t ProbeSurfaceIntervals(const IwSurface& surface, const IwExtent2d* box,
                                               std::uint32_t direction, double first, double last,
                                               std::uint32_t order, IwTA<double>& ends);
// The parameter steps the adaptors answer for a 3D distance: the curve
// adaptor's Resolution, the surface adaptor's UResolution and VResolution.
PALVEX_API std::uint32_t ProbeCurveResolution(const IwCurve& curve, double r3d, double& step);
PALVEX_API std::uint32_t ProbeSurfaceResolution(const IwSurface& surface, double r3d, double& stepU, double& stepV);

enum class IwSurfaceBridgeKind : std::uint32_t { Adaptor, GeomSurface };

// The point and partials up to `order` (at most 3) through the bridge, in
// the order P, Su, Sv, Suu, Suv, Svv, Suuu, Suuv, Suvv, Svvv (the first 1,
// 3, 6 or 10), at each parameter pair; through D0..D3, or through DN for
// every partial when throughDN is set.
PALVEX_API std::uint32_t ProbeSurfaceBridge(const IwSurface& surface, IwSurfaceBridgeKind bridge, const IwVector2d* uv,
                                            std::size_t count, std::uint32_t order, bool throughDN, IwVector3d* out,
                                            IwBridgeType& type);

// The surface's Geom handle reversed along u and v when asked, then
// transformed when a transformation is given, then copied: at the image of
// each parameter pair (the reversed parameters), the copy's point and the
// points of its u- and v-iso-curves there, into points[3 · i + 0..2].
PALVEX_API std::uint32_t ProbeGeomSurfaceEdits(const IwSurface& surface, bool reverseU, bool reverseV,
                                               const IwProbeTransformation* transformation, const IwVector2d* uv,
                                               std::size_t count, IwVector2d* images, IwVector3d* points);

// The iso-curve of the surface's Geom handle at u = fixed (direction 0) or
// v = fixed (direction 1), reversed when asked: its point and derivatives
// 1..order (at most 3) at each parameter into out[(order + 1) · i + k].
PALVEX_API std::uint32_t ProbeGeomSurfaceIso(const IwSurface& surface, std::uint32_t direction, double fixed,
                                             bool reverse, const double* parameters, std::size_t count,
                                             std::uint32_t order, IwVector3d* out);

// The parameters of the distance extrema of the point on the surface over
// its domain, by OpenCASCADE's Extrema_ExtPS on the adaptor.
PALVEX_API std::uint32_t ProbeSurfaceExtrema(const IwSurface& surface, const IwVector3d& point,
                                             IwTA<IwVector2d>& parameters);

// The parameters of the feet of the point on the curve, by OpenCASCADE's
// GeomAPI_ProjectPointOnCurve on the curve's Geom handle over its interval.
PALVEX_API std::uint32_t ProbeGeomCurveProjection(const IwCurve& curve, const IwVector3d& point,
                                                  IwTA<double>& parameters);

// The points where the curve meets the surface, by OpenCASCADE's
// GeomAPI_IntCS on their Geom handles: (t, u, v) per point.
PALVEX_API std::uint32_t ProbeGeomCurveSurfaceIntersection(const IwCurve& curve, const IwSurface& surface,
                                                           IwTA<IwVector3d>& parameters);

}  // namespace palvex::detail

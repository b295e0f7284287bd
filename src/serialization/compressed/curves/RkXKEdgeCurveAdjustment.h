#pragma once
// Edge curves adjusted to coded corner points on cone and torus faces: the
// writer fits a copy of a model edge's curve to its quantised vertices, and
// the iso face reader builds an implied side from the opposite side's
// curve. Each operation changes the curve in place or replaces it in the
// caller's slot; 1 on success, 0 on failure (a circle required and none
// given, or a geometry step failing).
//
// Second names: BuildConeSideCurve  AdjustConeEdgeCurve,
//               BuildTorusSideCircle  AdjustTorusEdgeCurve (bool answers)

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"

// On a cone: a circle goes through `second` on its own axis; any other curve
// becomes the segment from `first` to `second`.
PALVEX_API std::uint32_t AdjustConeEdgeCurve(const Point3& first, const Point3& second,
                                             RkgCountedPtr<RkgCurve>& curve);
// The circle moved along its axis to the plane of `point` and resized to
// pass through it. 0 when the curve is not a circle.
PALVEX_API std::uint32_t FitCircleThroughPointOnAxis(const Point3& point, RkgCountedPtr<RkgCurve>& curve);
// The curve replaced by the line from `first` along the unit direction to
// `second` ((1, 0, 0) when they coincide), bounded to [0, distance].
PALVEX_API std::uint32_t ReplaceByStraightCurve(const Point3& first, const Point3& second,
                                                RkgCountedPtr<RkgCurve>& curve);
// On a torus: a circle whose axis lies within about 45 degrees of the
// torus axis is a parallel, fitted through `second` and `third`; any other
// circle is a meridian, turned about the torus axis from `first` to
// `third`. 0 when the surface is no torus or the curve no circle.
PALVEX_API std::uint32_t AdjustTorusEdgeCurve(const RkgSurface& torus, const Point3& first, const Point3& second,
                                              const Point3& third, RkgCountedPtr<RkgCurve>& curve);
// The parallel re-centred on the torus axis midway between the feet of A
// and B and given their mean distance from that centre as radius.
PALVEX_API std::uint32_t FitTorusParallelCircle(const RkgSurface& torus, const Point3& a, const Point3& b,
                                                RkgCountedPtr<RkgCurve>& curve);
// The meridian turned about the torus axis by the angle that takes A's
// direction from the axis onto B's.
PALVEX_API std::uint32_t RotateTorusMeridianCircle(const RkgSurface& torus, const Point3& a, const Point3& b,
                                                   RkgCountedPtr<RkgCurve>& curve);

PALVEX_API bool BuildConeSideCurve(const Point3& first, const Point3& second, RkgCountedPtr<RkgCurve>& curve);
PALVEX_API bool BuildTorusSideCircle(const RkgSurface& torus, const Point3& first, const Point3& second,
                                     const Point3& third, RkgCountedPtr<RkgCurve>& curve);

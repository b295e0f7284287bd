#pragma once
// The simple shapes the representations draw: arcs, polylines, circles and
// cones. Points are given in the markup plane (z = 0) or the shape's local
// frame and written through the drawing state's top matrix.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupTessData;

// Counter-clockwise arc about the centre from start to end (a full turn
// when they coincide), in steps of `step` degrees (0, negative or not
// finite: 10). Outline: a polyline, else a filled polygon; through the
// centre: the centre first and last (a sector).
PALVEX_API void DrawArc2d(RkMarkupTessData& buffer, RkKGraphicState& state, const Point2& centre,
                          const Point2& start, const Point2& end, bool outline, bool throughCentre, double step);
// One polyline of the points; fewer than two write nothing.
PALVEX_API void DrawPolyline(RkMarkupTessData& buffer, RkKGraphicState& state, const RkgArray<Point2>& points);
// A circle about the local origin: n + 3 points (the first segment traced
// twice); dashed inside a stipple block of the long-dash style. Fewer than
// one segment writes nothing.
PALVEX_API void DrawCircle(RkMarkupTessData& buffer, RkKGraphicState& state, double radius,
                           std::int32_t segments, bool outline, bool dashed);
PALVEX_API void DrawCircle12(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, bool outline);
PALVEX_API void DrawCircle30(RkMarkupTessData& buffer, RkKGraphicState& state, double radius, bool outline);
PALVEX_API void DrawDashedCircle30(RkMarkupTessData& buffer, RkKGraphicState& state, double radius);
// A truncated cone about local Z (base at z = 0): mode 0 its surface as
// triangles (answering their count), mode 1 its rings and generator lines,
// mode 2 its end circles and generator lines (answering the polylines).
// Any other mode, or fewer than one segment or ring, writes nothing: 0.
PALVEX_API std::int32_t DrawCone(RkMarkupTessData& buffer, RkKGraphicState& state, double baseRadius,
                                 double topRadius, double height, std::int32_t segments, std::int32_t rings,
                                 std::int32_t mode);

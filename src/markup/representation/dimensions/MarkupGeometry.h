#pragma once
// Plane geometry shared by the dimension layouts, the value text and the
// symbol representations: small operations on Point2 values in the markup
// plane, side tests of polylines, a bent polyline end, and the reading of an
// entity's graphics record. All stateless; 1e-12 is an absolute tolerance.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkSpecificBaseData;

// target = source; answers the target.
inline PALVEX_API Point2& Point2CopyConstruct(Point2& target, const Point2& source) {
    target.x = source.x;
    target.y = source.y;
    return target;
}
// a += b; answers a.
inline PALVEX_API Point2& Vector2AddInPlace(Point2& a, const Point2& b) {
    a.x += b.x;
    a.y += b.y;
    return a;
}
// out = a * s (out may be a).
inline PALVEX_API void Vector2ScaleInto(const Point2& a, double s, Point2& out) {
    const double x = a.x * s;
    const double y = a.y * s;
    out.x = x;
    out.y = y;
}
// out = a / s (out may be a); a zero s gives the IEEE result.
inline PALVEX_API void Vector2DivideInto(const Point2& a, double s, Point2& out) {
    const double x = a.x / s;
    const double y = a.y / s;
    out.x = x;
    out.y = y;
}

// The angle in radians (0 to pi) between b - a and the X axis: false, angle
// untouched, when a and b coincide.
PALVEX_API bool DirectionAngleToXAxis(const Point3& a, const Point3& b, double& angle);

// The turn p0 -> p1 -> p2 is clockwise (z of (p1 - p0) x (p2 - p0) below 0).
PALVEX_API bool IsClockwise2d(const Point2& p0, const Point2& p1, const Point2& p2);

// Whether the last segment of a turns clockwise towards the last point of b;
// false when either list has fewer than two points.
PALVEX_API bool PolylineEndsTurnClockwise(const RkgArray<Point2>& a, const RkgArray<Point2>& b);

// Whether the segment c-d (taken in the direction of a-b) lies within a-b at
// one end and around it at the other: (c - a).(d - b) below 0.
PALVEX_API bool AreSegmentsNested(const Point2& a, const Point2& b, const Point2& c, const Point2& d);

// Whether c lies on the segment from a to b (a itself included).
PALVEX_API bool IsPointOnSegment2d(const Point2& a, const Point2& b, const Point2& c);

// Moves `point` by `arcLength` along the circle of `radius` about `centre`,
// turning the way `direction` points from it; a zero radius keeps the point.
PALVEX_API void MovePointAlongArc(const Point2& centre, const Point2& point, double radius, const Point2& direction,
                                  Point2& out, double arcLength);

// Bends the last segment of a polyline into a jog: the end moves by
// direction (negated with `reverse`) x height, and two points are inserted
// so the list ends q, q - u s, the stepped point, the moved end (u the unit
// vector from the end towards q, s = d - height tan(angle) - step). Answers
// the point count; lists of fewer than two points or with a last segment
// shorter than 1e-12 are left alone.
PALVEX_API std::uint32_t BendPolylineEnd(const Point2& direction, bool reverse, double angleDegrees,
                                         double stepLength, double height, RkgArray<Point2>& points);

// Reads an entity's graphics record: the text becomes the record's name (empty
// without), the layer its layer index (65535 without) and hidden its cleared
// show bit (0 without). The packed RGB (red in bits 0-7) is the colour of the
// record's line style when it has one; without a record or line style it is
// left as it was.
PALVEX_API void GetGraphicsAttributes(const RkSpecificBaseData* record, std::uint32_t& packedRgb,
                                      std::uint32_t& hidden, RkString& text, std::uint32_t& layer);

// The text frame type of a stored dimension frame kind.
PALVEX_API std::int32_t DimensionFrameType(std::int32_t frameKind);

// The value kinds whose stored values are radians (angles).
PALVEX_API bool IsRadianValueKind(std::int32_t valueKind);

#pragma once
// Free operations on points and vectors. The small arithmetic is inline: it
// runs in the inner loops of geometry and tessellation.

#include <cmath>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Constructors and copies. Point2Copy/Point3Copy take (source, target), the
// reverse of the assignments.

inline PALVEX_API Point2& Point2Zero(Point2& point) {
    point.x = 0.0;
    point.y = 0.0;
    return point;
}

inline PALVEX_API Point3& Point3Zero(Point3& point) {
    point.x = 0.0;
    point.y = 0.0;
    point.z = 0.0;
    return point;
}

inline PALVEX_API Point2& Point2Set(Point2& point, double x, double y) {
    point.x = x;
    point.y = y;
    return point;
}

inline PALVEX_API Point3& Point3Set(Point3& point, double x, double y, double z) {
    point.x = x;
    point.y = y;
    point.z = z;
    return point;
}

inline PALVEX_API Point3 Point3FromPoint2(const Point2& point) { return Point3(point.x, point.y, 0.0); }

inline PALVEX_API Point2& Point2Assign(Point2& target, const Point2& source) { return target = source; }
inline PALVEX_API Point3& Point3Assign(Point3& target, const Point3& source) { return target = source; }
inline PALVEX_API void Point2Copy(const Point2& source, Point2& target) { target = source; }
inline PALVEX_API void Point3Copy(const Point3& source, Point3& target) { target = source; }

// Arithmetic by value.

inline PALVEX_API Point3 Vector3Difference(const Point3& a, const Point3& b) {
    return Point3(a.x - b.x, a.y - b.y, a.z - b.z);
}
inline PALVEX_API Point2 Vector2Difference(const Point2& a, const Point2& b) { return Point2(a.x - b.x, a.y - b.y); }

inline PALVEX_API Point3 Vector3Add(const Point3& a, const Point3& b) { return Point3(a.x + b.x, a.y + b.y, a.z + b.z); }
inline PALVEX_API Point2 Vector2Add(const Point2& a, const Point2& b) { return Point2(a.x + b.x, a.y + b.y); }

inline PALVEX_API Point3 Vector3Scale(const Point3& a, double s) { return Point3(a.x * s, a.y * s, a.z * s); }
inline PALVEX_API Point2 Vector2Scale(const Point2& a, double s) { return Point2(a.x * s, a.y * s); }

// Division by zero is not checked: the IEEE result stands.
inline PALVEX_API Point3 Vector3Divide(const Point3& a, double s) { return Point3(a.x / s, a.y / s, a.z / s); }
inline PALVEX_API Point2 Vector2Divide(const Point2& a, double s) { return Point2(a.x / s, a.y / s); }

inline PALVEX_API Point3 Vector3Negate(const Point3& a) { return Point3(-a.x, -a.y, -a.z); }

inline PALVEX_API double Vector3Dot(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline PALVEX_API Point3 Vector3Cross(const Point3& a, const Point3& b) {
    return Point3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Arithmetic into an output (which may alias an input).

inline PALVEX_API Point3& Vector3SubtractInto(const Point3& a, const Point3& b, Point3& out) {
    return out = Vector3Difference(a, b);
}
inline PALVEX_API Point2& Vector2SubtractInto(const Point2& a, const Point2& b, Point2& out) {
    return out = Vector2Difference(a, b);
}
inline PALVEX_API Point3& Vector3AddInto(const Point3& a, const Point3& b, Point3& out) { return out = Vector3Add(a, b); }
inline PALVEX_API Point2& Vector2AddInto(const Point2& a, const Point2& b, Point2& out) { return out = Vector2Add(a, b); }
inline PALVEX_API Point3& Vector3ScaleInto(const Point3& a, double s, Point3& out) { return out = Vector3Scale(a, s); }
inline PALVEX_API Point3& Vector3DivideInto(const Point3& a, double s, Point3& out) { return out = Vector3Divide(a, s); }
inline PALVEX_API Point3& Vector3AddInPlace(Point3& a, const Point3& b) { return a = Vector3Add(a, b); }
inline PALVEX_API Point3& Vector3SetOpposite(const Point3& a, Point3& out) { return out = Vector3Negate(a); }

// Distances.

inline PALVEX_API double Point3SquaredDistance(const Point3& p, const Point3& q) {
    const Point3 d = Vector3Difference(p, q);
    return Vector3Dot(d, d);
}
inline PALVEX_API double Point2SquaredDistance(const Point2& p, const Point2& q) {
    const Point2 d = Vector2Difference(p, q);
    return d.x * d.x + d.y * d.y;
}
inline PALVEX_API double Point3Distance(const Point3& p, const Point3& q) { return std::sqrt(Point3SquaredDistance(p, q)); }
inline PALVEX_API double Point2Distance(const Point2& p, const Point2& q) { return std::sqrt(Point2SquaredDistance(p, q)); }

// Normalisation. When the squared length of v is above `tolerance`, output is
// v made unit length and the answer is true; otherwise output becomes the
// fallback (v itself when fallback is null) and the answer is false. output
// may be v.
PALVEX_API bool Vector3NormalizeOrFallback(const Point3& v, Point3& output, const Point3* fallback, double tolerance);
PALVEX_API bool Vector2NormalizeOrFallback(const Point2& v, Point2& output, const Point2* fallback, double tolerance);

// In place; a vector whose squared length is not above 1e-24 becomes zero and
// the answer is -1, otherwise 0.
PALVEX_API std::int32_t Vector3Normalize(Point3& v);
PALVEX_API std::int32_t Vector2Normalize(Point2& v);

// acos of the value clamped to [-1, 1], so rounding just past 1 gives 0 or pi
// instead of NaN.
PALVEX_API double ClampedAcos(double value);

// The direction of a 2D vector in degrees, in [0, 360); components below
// 1e-12 in magnitude count as zero and the zero vector gives 0.
PALVEX_API double Vector2AngleDegrees(const Point2& v);
// target = (x, y); answers the target.
inline PALVEX_API Point2& Point2FromXY(Point2& target, double x, double y) {
    target.x = x;
    target.y = y;
    return target;
}
// Both coordinates exactly equal (0.0 and -0.0 are equal).
inline PALVEX_API bool Point2Equal(const Point2& a, const Point2& b) { return a.x == b.x && a.y == b.y; }
// Divides the vector by its length and answers true; false, the vector
// unchanged, when the length is exactly 0.
PALVEX_API bool Vector2NormalizeIfNonZero(Point2& v);

// Angle between a and b in radians (0 to pi). A vector shorter than 1e-12
// answers -1 and leaves angle untouched; otherwise 0. Cosines within 1e-12 of
// +-1 snap to it, so nearly parallel vectors give exactly 0 or pi.
PALVEX_API std::int32_t Vector3Angle(const Point3& a, const Point3& b, double& angle);

#pragma once
// Operations on intervals and boxes: the empty form, growth, union and
// containment with a tolerance scaled to the interval, and the placement from
// one axis.

#include <cstdint>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// The empty boxes (1, 0)/(-1, 0) and (1, 0, 0)/(-1, 0, 0), as the default
// constructors build them.
inline PALVEX_API Box2& Box2InitEmpty(Box2& box) { return box = Box2(); }
inline PALVEX_API Box3& Box3InitEmpty(Box3& box) { return box = Box3(); }

// Copies source into target unless they are the same box.
inline PALVEX_API Box2& Box2Copy(Box2& target, const Box2& source) {
    if (&target != &source) {
        target.min = source.min;
        target.max = source.max;
    }
    return target;
}
inline PALVEX_API Box3& Box3Copy(Box3& target, const Box3& source) {
    if (&target != &source) {
        target.min = source.min;
        target.max = source.max;
    }
    return target;
}

// Sets both corners as passed, without ordering them. Answers 0.
inline PALVEX_API std::int32_t Box3Set(Box3& box, const Point3& min, const Point3& max) {
    box.min = min;
    box.max = max;
    return 0;
}

// Whether max >= min on every axis (the empty form is not; NaN bounds are
// not).
inline PALVEX_API bool Box3IsValid(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

// With extend set on a valid box, widens it to hold the point; otherwise the
// box becomes the point. Answers 0.
PALVEX_API std::int32_t Box3AddPoint(Box3& box, const Point3& point, bool extend);
PALVEX_API std::int32_t Box2AddPoint(Box2& box, const Point2& point, bool extend);

// The eight corners of a valid box, x varying fastest around the bottom face
// then the top: (0,0,0) (1,0,0) (1,1,0) (0,1,0) (0,0,1) (1,0,1) (1,1,1)
// (0,1,1), 1 taking the maximum. 0; 0xFFFFFFFF with nothing written for an
// invalid box.
PALVEX_API std::uint32_t Box3Corners(const Box3& box, Point3 corners[8]);
// Per axis the maximum for a selector above 0, else the minimum.
PALVEX_API Point3& Box3Corner(const Box3& box, Point3& out, std::int32_t sx, std::int32_t sy, std::int32_t sz);

// a becomes the union of a and b (an empty a takes b, or the empty form when
// b is empty too). Answers 0 when a is valid afterwards, else -1.
PALVEX_API std::int32_t Box3Union(Box3& a, const Box3& b);
PALVEX_API std::int32_t Box2Union(Box2& a, const Box2& b);

// max - min.
inline PALVEX_API Point3 Box3Diagonal(const Box3& box) {
    return Point3(box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z);
}
inline PALVEX_API Point2 Box2Diagonal(const Box2& box) { return Point2(box.max.x - box.min.x, box.max.y - box.min.y); }

// The point at fractions s along u and t along v.
inline PALVEX_API Point2 Box2PointAt(const Box2& box, double s, double t) {
    return Point2((1.0 - s) * box.min.x + s * box.max.x, (1.0 - t) * box.min.y + t * box.max.y);
}

// The point with each coordinate brought into the box. Inline: foot solves
// clamp once a foot, where a call costs more than the clamp.
inline PALVEX_API Point2 Box2ClampPoint(const Box2& box, const Point2& point) {
    Point2 clamped = point;
    if (clamped.x < box.min.x) {
        clamped.x = box.min.x;
    } else if (clamped.x > box.max.x) {
        clamped.x = box.max.x;
    }
    if (clamped.y < box.min.y) {
        clamped.y = box.min.y;
    } else if (clamped.y > box.max.y) {
        clamped.y = box.max.y;
    }
    return clamped;
}

// False for an invalid interval (max below min). Otherwise
// min - tolerance <= value <= max + tolerance, with < in place of <= when
// strict.
PALVEX_API bool IntervalContainsValue(const Interval& interval, double value, bool strict, double tolerance = 0.0);

// Whether a contains both ends of b within t = 1e-12 (1 + |a.min| + |a.max|).
// Strict also needs one end of b strictly inside a within t.
PALVEX_API bool IntervalContainsInterval(const Interval& a, const Interval& b, bool strict);

// Whether a contains b on both axes (within the interval tolerance). Strict
// also needs a to reach beyond b somewhere, compared exactly.
PALVEX_API bool Box2Contains(const Box2& a, const Box2& b, bool strict);

// Whether min - tolerance <= p <= max + tolerance on all three axes; with
// open, strictly inside those bounds.
PALVEX_API bool Box3ContainsPoint(const Box3& box, const Point3& point, double tolerance, bool open);

// The slab test of the line origin + t direction against the box: 0 when the
// line meets the box, with the parameters at which it enters and leaves it
// (negative behind the origin; distances when the direction is unit); 1 when
// it misses the box; -1 for a zero or non-finite direction. tEntry and
// tExit are written only for 0.
PALVEX_API std::int32_t Box3IntersectLine(const Box3& box, const Point3& origin, const Point3& direction,
                                          double& tEntry, double& tExit);

// Replaces the placement by the frame at origin whose Z is the direction.
// Answers 0, or 301 with the placement unchanged when the direction has no
// length (not above the smallest normal double) or the frame cannot be built.
PALVEX_API std::int32_t Axis2PlacementFromAxis(RkgAxis2Placement& placement, const Point3& origin,
                                               const Point3& direction);

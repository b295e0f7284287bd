#include "rkgeom/core/RkgBoxHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "rkgeom/core/RkgVectorHelpers.h"

namespace {

constexpr double ContainmentTolerance = 1e-12;
constexpr std::int32_t PlacementFailed = 301;

bool IsValid(const Box3& box) {
    return box.max.x >= box.min.x && box.max.y >= box.min.y && box.max.z >= box.min.z;
}

bool IsValid(const Box2& box) { return box.max.x >= box.min.x && box.max.y >= box.min.y; }

// Lowers min or raises max on one axis; a coordinate cannot do both on a
// valid box.
void ExtendAxis(double& min, double& max, double value) {
    if (min > value) {
        min = value;
    } else if (value > max) {
        max = value;
    }
}

void UniteAxis(double& min, double& max, double otherMin, double otherMax) {
    min = std::min(min, otherMin);
    max = std::max(max, otherMax);
}

void UniteAxes(Box2& a, const Box2& b) {
    UniteAxis(a.min.x, a.max.x, b.min.x, b.max.x);
    UniteAxis(a.min.y, a.max.y, b.min.y, b.max.y);
}

void UniteAxes(Box3& a, const Box3& b) {
    UniteAxis(a.min.x, a.max.x, b.min.x, b.max.x);
    UniteAxis(a.min.y, a.max.y, b.min.y, b.max.y);
    UniteAxis(a.min.z, a.max.z, b.min.z, b.max.z);
}

// a becomes the union; an empty b leaves a valid a as it is, and an empty a
// takes b (or stays the canonical empty box).
template <class Box>
std::int32_t UniteBoxes(Box& a, const Box& b) {
    if (IsValid(a)) {
        if (IsValid(b)) {
            UniteAxes(a, b);
        }
        return 0;
    }
    if (!IsValid(b)) {
        a = Box();
        return -1;
    }
    a = b;
    return 0;
}

}  // namespace

std::int32_t Box3AddPoint(Box3& box, const Point3& point, bool extend) {
    if (!extend || !IsValid(box)) {
        box.min = point;
        box.max = point;
        return 0;
    }
    ExtendAxis(box.min.x, box.max.x, point.x);
    ExtendAxis(box.min.y, box.max.y, point.y);
    ExtendAxis(box.min.z, box.max.z, point.z);
    return 0;
}

std::int32_t Box2AddPoint(Box2& box, const Point2& point, bool extend) {
    if (!extend || !IsValid(box)) {
        box.min = point;
        box.max = point;
        return 0;
    }
    ExtendAxis(box.min.x, box.max.x, point.x);
    ExtendAxis(box.min.y, box.max.y, point.y);
    return 0;
}

std::int32_t Box3Union(Box3& a, const Box3& b) { return UniteBoxes(a, b); }

std::int32_t Box2Union(Box2& a, const Box2& b) { return UniteBoxes(a, b); }

bool IntervalContainsValue(const Interval& interval, double value, bool strict, double tolerance) {
    if (!(interval.max >= interval.min)) {
        return false;
    }
    const double low = interval.min - tolerance;
    const double high = interval.max + tolerance;
    return strict ? low < value && value < high : low <= value && value <= high;
}

bool IntervalContainsInterval(const Interval& a, const Interval& b, bool strict) {
    const double tolerance = ContainmentTolerance * (1.0 + std::fabs(a.min) + std::fabs(a.max));
    if (!IntervalContainsValue(a, b.min, false, tolerance) || !IntervalContainsValue(a, b.max, false, tolerance)) {
        return false;
    }
    if (!strict) {
        return true;
    }
    return IntervalContainsValue(a, b.min, true, tolerance) || IntervalContainsValue(a, b.max, true, tolerance);
}

bool Box2Contains(const Box2& a, const Box2& b, bool strict) {
    if (!IntervalContainsInterval(Interval(a.min.x, a.max.x), Interval(b.min.x, b.max.x), false) ||
        !IntervalContainsInterval(Interval(a.min.y, a.max.y), Interval(b.min.y, b.max.y), false)) {
        return false;
    }
    if (!strict) {
        return true;
    }
    return b.min.x > a.min.x || a.max.x > b.max.x || b.min.y > a.min.y || a.max.y > b.max.y;
}

std::int32_t Axis2PlacementFromAxis(RkgAxis2Placement& placement, const Point3& origin, const Point3& direction) {
    try {
        const double length = std::hypot(direction.x, direction.y, direction.z);
        if (!(length > DBL_MIN)) {
            return PlacementFailed;
        }
        RkgAxis2Placement frame;
        if (frame.InitializeFromAxis(origin, Vector3Divide(direction, length)) != 0) {
            return PlacementFailed;
        }
        placement = frame;
        return 0;
    } catch (...) {
        return PlacementFailed;
    }
}

Point3& Box3Corner(const Box3& box, Point3& out, std::int32_t sx, std::int32_t sy, std::int32_t sz) {
    out.x = sx > 0 ? box.max.x : box.min.x;
    out.y = sy > 0 ? box.max.y : box.min.y;
    out.z = sz > 0 ? box.max.z : box.min.z;
    return out;
}

std::uint32_t Box3Corners(const Box3& box, Point3 corners[8]) {
    if (box.max.x < box.min.x || box.max.y < box.min.y || box.max.z < box.min.z) {
        return 0xFFFFFFFF;
    }
    static constexpr std::int32_t kEnds[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                                 {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        Box3Corner(box, corners[i], kEnds[i][0], kEnds[i][1], kEnds[i][2]);
    }
    return 0;
}

bool Box3ContainsPoint(const Box3& box, const Point3& point, double tolerance, bool open) {
    const double low[3] = {box.min.x - tolerance, box.min.y - tolerance, box.min.z - tolerance};
    const double high[3] = {box.max.x + tolerance, box.max.y + tolerance, box.max.z + tolerance};
    const double value[3] = {point.x, point.y, point.z};
    for (int axis = 0; axis < 3; ++axis) {
        const bool inside = open ? (value[axis] > low[axis] && value[axis] < high[axis])
                                 : (value[axis] >= low[axis] && value[axis] <= high[axis]);
        if (!inside) {
            return false;
        }
    }
    return true;
}

std::int32_t Box3IntersectLine(const Box3& box, const Point3& origin, const Point3& direction, double& tEntry,
                               double& tExit) {
    const double o[3] = {origin.x, origin.y, origin.z};
    const double d[3] = {direction.x, direction.y, direction.z};
    const double low[3] = {box.min.x, box.min.y, box.min.z};
    const double high[3] = {box.max.x, box.max.y, box.max.z};
    if (!std::isfinite(d[0]) || !std::isfinite(d[1]) || !std::isfinite(d[2]) ||
        (d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0)) {
        return -1;
    }
    double enter = -DBL_MAX;
    double leave = DBL_MAX;
    for (int axis = 0; axis < 3; ++axis) {
        if (d[axis] == 0.0) {
            // Parallel to this slab: inside it or never.
            if (o[axis] < low[axis] || o[axis] > high[axis]) {
                return 1;
            }
            continue;
        }
        double t1 = (low[axis] - o[axis]) / d[axis];
        double t2 = (high[axis] - o[axis]) / d[axis];
        if (t1 > t2) {
            std::swap(t1, t2);
        }
        enter = std::max(enter, t1);
        leave = std::min(leave, t2);
        if (enter > leave) {
            return 1;
        }
    }
    tEntry = enter;
    tExit = leave;
    return 0;
}

/*
 * Bounds tests on 2D and 3D boxes and a linear search, sharing no state; box edges count as
 * inside.
 */
#include "base/util/RkBoxOperations.h"

#include <algorithm>

namespace {

bool IsValid(const Box2& box) { return box.max.x >= box.min.x && box.max.y >= box.min.y; }

}  // namespace

std::int32_t Box2Intersect(Box2& a, const Box2& b) {
    if (!IsValid(a) || !IsValid(b)) {
        a = Box2();
        return -1;
    }
    // Disjoint inputs leave crossed bounds in a: x ranges 0 to 1 and 2 to 3 give min 2, max 1,
    // hence -1. Ranges that only touch give zero width and 0.
    a.min.x = std::max(a.min.x, b.min.x);
    a.min.y = std::max(a.min.y, b.min.y);
    a.max.x = std::min(a.max.x, b.max.x);
    a.max.y = std::min(a.max.y, b.max.y);
    return IsValid(a) ? 0 : -1;
}

bool Box3ContainsBox3(const Box3& a, const Box3& b, bool strict) {
    const double aMin[3] = {a.min.x, a.min.y, a.min.z};
    const double aMax[3] = {a.max.x, a.max.y, a.max.z};
    const double bMin[3] = {b.min.x, b.min.y, b.min.z};
    const double bMax[3] = {b.max.x, b.max.y, b.max.z};
    bool inside = false;
    for (int axis = 0; axis < 3; ++axis) {
        // The last two tests catch a b whose ends are swapped: min 12, max 5 against 0 to 10 fails
        // on 12 > 10.
        if (aMax[axis] < aMin[axis] || bMin[axis] < aMin[axis] || bMax[axis] > aMax[axis] ||
            bMin[axis] > aMax[axis] || bMax[axis] < aMin[axis]) {
            return false;
        }
        inside = inside || bMin[axis] > aMin[axis] || bMax[axis] < aMax[axis];
    }
    return !strict || inside;
}

std::int32_t FindDoubleInArray(const RkgArray<double>& values, double value) {
    for (std::uint32_t i = 0; i < values.size; ++i) {
        // Exact comparison: 0.0 matches -0.0, and a NaN is never found.
        if (values.data[i] == value) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

/*
 * Converts between an oriented box and points: corners are sums of each axis times a range end,
 * and points are taken in by their dot product with each axis. The two directions agree only while
 * the axes are orthonormal.
 */
#include "rkgeom/core/RkgOrientedBox.h"

std::uint32_t OrientedBox3Corners(const OrientedBox3& box, Point3 corners[8]) {
    const Interval* const ranges[3] = {&box.xRange, &box.yRange, &box.zRange};
    // All three ranges are tested before the first corner is written. Equal ends pass: a flat box
    // yields coinciding corners.
    for (const Interval* range : ranges) {
        if (range->max < range->min) {
            return 0xFFFFFFFF;
        }
    }
    static constexpr int kEnds[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                        {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    const Point3* const axes[3] = {&box.xAxis, &box.yAxis, &box.zAxis};
    for (int i = 0; i < 8; ++i) {
        Point3 corner(0, 0, 0);
        for (int a = 0; a < 3; ++a) {
            const double t = kEnds[i][a] != 0 ? ranges[a]->max : ranges[a]->min;
            corner.x += axes[a]->x * t;
            corner.y += axes[a]->y * t;
            corner.z += axes[a]->z * t;
        }
        corners[i] = corner;
    }
    return 0;
}

std::uint32_t OrientedBox3AddPoint(OrientedBox3& box, const Point3& point, std::uint8_t /*flag*/) {
    const Point3* const axes[3] = {&box.xAxis, &box.yAxis, &box.zAxis};
    Interval* const ranges[3] = {&box.xRange, &box.yRange, &box.zRange};
    for (int a = 0; a < 3; ++a) {
        const double t = axes[a]->x * point.x + axes[a]->y * point.y + axes[a]->z * point.z;
        Interval& range = *ranges[a];
        // An empty range has no end to compare with, so both take the value: projections 5 then 3
        // give [5, 5], then [3, 5].
        if (range.max < range.min) {
            range.min = range.max = t;
        } else if (t < range.min) {
            range.min = t;
        } else if (t > range.max) {
            range.max = t;
        }
    }
    return 0;
}

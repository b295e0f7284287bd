/*
 * Reverses part of a parameter point array in place and forms 2D dot products; empty or
 * out-of-bounds ranges change nothing.
 */
#include "triangulation/face/FaceVectorOps.h"

#include <algorithm>

void ReversePoint2Range(RkgArray<Point2>& points, std::uint32_t from, std::uint32_t to) {
    if (from >= points.size || to > points.size || from >= to) {
        return;
    }
    std::reverse(points.data + from, points.data + to);
}

double Dot2(const Point2& a, const Point2& b) { return a.x * b.x + a.y * b.y; }

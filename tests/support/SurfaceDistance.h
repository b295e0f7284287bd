#pragma once
// The distance of a point from a surface, as the chord-height checks measure
// it: Newton from a guess first, the surface's global search when Newton
// finds no foot; 1e300 when neither answers.

#include <algorithm>
#include <cmath>

#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace palvex::test {

inline double SurfaceDistance(const RkgSurface& surface, const Box2& domain, const Point3& p, const Point2* guess) {
    const auto distance = [](const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); };
    if (guess != nullptr) {
        std::uint8_t found = 0;
        SurfaceProjectionResult foot;
        if (surface.ProjectPointFrom(domain, p, *guess, nullptr, 0, found, foot) == 0 && found != 0) {
            Point3 q;
            if (surface.EvaluatePoint(foot.uv, q) == 0) {
                return distance(p, q);
            }
        }
    }
    Point2 uv;
    Point3 q;
    if (surface.ProjectPoint(p, uv, 0) != 0 || surface.EvaluatePoint(uv, q) != 0) {
        return 1e300;
    }
    return distance(p, q);
}

// A triangle's largest distance from the surface over its centroid, edge
// midpoints and corners (in that order), each measured from each corner's
// foot guess (null: none) and taken at the smallest; `worst` gets the index
// of the point where it is largest.
inline double TriangleSurfaceDeviation(const RkgSurface& surface, const Box2& domain, const Point3 (&p)[3],
                                       const Point2* const (&guesses)[3], int* worst = nullptr) {
    Point3 tests[7] = {
        Point3((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3, (p[0].z + p[1].z + p[2].z) / 3)};
    for (int k = 0; k < 3; ++k) {
        const Point3& e0 = p[k];
        const Point3& e1 = p[(k + 1) % 3];
        tests[k + 1] = Point3((e0.x + e1.x) / 2, (e0.y + e1.y) / 2, (e0.z + e1.z) / 2);
        tests[k + 4] = e0;
    }
    double largest = -1.0;
    for (int k = 0; k < 7; ++k) {
        double d = 1e300;
        for (const Point2* guess : guesses) {
            d = std::min(d, SurfaceDistance(surface, domain, tests[k], guess));
        }
        if (d > largest) {
            largest = d;
            if (worst != nullptr) {
                *worst = k;
            }
        }
    }
    return largest;
}

}  // namespace palvex::test

#pragma once
// Surfaces with known shapes for the surface tests.

#include <cmath>
#include <cstdint>

#include "iw/geometry/IwBSplineSurface.h"

namespace iwtest {

// A bicubic with an interior double knot in u (a break where the second
// u-derivative jumps), 7 × 5 poles.
inline IwBSplineSurfaceDefinition Bicubic(bool rational) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 3;
    d.knotsU = {0.0, 1.0, 1.6, 3.0};
    d.multiplicitiesU = {4, 1, 2, 4};
    d.knotsV = {-1.0, 0.5, 2.0};
    d.multiplicitiesV = {4, 1, 4};
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 5; ++j) {
            d.poles.Add({i * 1.5 + 0.2 * j, j * 1.2 - 0.1 * i, std::sin(i * 0.8 + j * 1.1) * 2.0});
            if (rational) d.weights.Add(0.5 + 0.3 * ((i + 2 * j) % 4) + 0.05 * i);
        }
    return d;
}

// The cylinder of the radius about Z over z in [0, height]: u runs once
// around in [0, 1] (an exact rational circle), v along Z.
inline IwBSplineSurfaceDefinition Cylinder(double radius, double height) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = 2;
    d.degreeV = 1;
    d.knotsU = {0.0, 0.25, 0.5, 0.75, 1.0};
    d.multiplicitiesU = {3, 2, 2, 2, 3};
    d.knotsV = {0.0, height};
    d.multiplicitiesV = {2, 2};
    const double s = std::sqrt(0.5);
    const double xs[] = {1, 1, 0, -1, -1, -1, 0, 1, 1}, ys[] = {0, 1, 1, 1, 0, -1, -1, -1, 0};
    for (int i = 0; i < 9; ++i)
        for (double z : {0.0, height}) {
            d.poles.Add({xs[i] * radius, ys[i] * radius, z});
            d.weights.Add(i % 2 == 1 ? s : 1.0);
        }
    return d;
}

// The octant x, y, z >= 0 of the sphere of the radius about the origin: u
// turns about Z from X to Y over [0, 1], v climbs from the equator (0) to
// the pole (1), where the surface collapses to a point.
inline IwBSplineSurfaceDefinition SphereOctant(double radius) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 2;
    d.knotsU = {0.0, 1.0};
    d.multiplicitiesU = {3, 3};
    d.knotsV = {0.0, 1.0};
    d.multiplicitiesV = {3, 3};
    const double s = std::sqrt(0.5);
    const double ax[] = {1, 1, 0}, ay[] = {0, 1, 1}, aw[] = {1, s, 1};
    const double pr[] = {1, 1, 0}, pz[] = {0, 1, 1}, pw[] = {1, s, 1};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            d.poles.Add({ax[i] * pr[j] * radius, ay[i] * pr[j] * radius, pz[j] * radius});
            d.weights.Add(aw[i] * pw[j]);
        }
    return d;
}

// The bilinear patch of the plane z = height over [lo, hi]² with
// parameters equal to x and y.
inline IwBSplineSurfaceDefinition FlatPatch(double lo, double hi, double height = 0.0) {
    IwBSplineSurfaceDefinition d;
    d.degreeU = d.degreeV = 1;
    d.knotsU = {lo, hi};
    d.knotsV = {lo, hi};
    d.multiplicitiesU = {2, 2};
    d.multiplicitiesV = {2, 2};
    for (double x : {lo, hi})
        for (double y : {lo, hi}) d.poles.Add({x, y, height});
    return d;
}

}  // namespace iwtest

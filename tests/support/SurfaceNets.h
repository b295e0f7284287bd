#pragma once
// Free-form surfaces given as plain pole nets, so that a test and a
// benchmark can build the same one (ours, or a peer's from the same poles,
// weights and knots): a rational biquadratic patch, a rational tube closed
// in u, and a bicubic plate with two round holes in its parameter square.

#include <cmath>
#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::test {

struct SurfaceNet {
    std::uint32_t degreeU = 0;
    std::uint32_t degreeV = 0;
    // Whole knot vectors, clamped.
    std::vector<double> knotsU;
    std::vector<double> knotsV;
    // u-major: pole (i, j) at i * (count along v) + j.
    std::vector<Point3> poles;
    // Empty for a polynomial net.
    std::vector<double> weights;

    std::uint32_t PolesU() const { return static_cast<std::uint32_t>(knotsU.size()) - degreeU - 1; }
    std::uint32_t PolesV() const { return static_cast<std::uint32_t>(knotsV.size()) - degreeV - 1; }
};

inline std::vector<double> ClampedKnotVector(std::uint32_t degree, std::initializer_list<double> inner) {
    std::vector<double> knots(degree + 1, 0.0);
    knots.insert(knots.end(), inner.begin(), inner.end());
    knots.insert(knots.end(), degree + 1, 1.0);
    return knots;
}

// The rational quadratic full circle of radius r at height z: nine poles,
// the corner ones weighted sqrt(2) / 2, all scaled by `weightScale`.
inline void AppendCirclePoles(double r, double z, std::vector<Point3>& poles, std::vector<double>& weights,
                              double weightScale = 1.0) {
    const double corner[9][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}};
    for (int i = 0; i < 9; ++i) {
        poles.push_back(Point3(r * corner[i][0], r * corner[i][1], z));
        weights.push_back(weightScale * (i % 2 == 1 ? std::sqrt(0.5) : 1.0));
    }
}

// The knots of that circle.
inline std::vector<double> CircleKnotVector() { return ClampedKnotVector(2, {0.25, 0.25, 0.5, 0.5, 0.75, 0.75}); }

// A biquadratic rational patch over [0, 1]^2: quarter circles across, a
// bulging rational row along.
inline SurfaceNet RationalPatchNet() {
    SurfaceNet net;
    net.degreeU = net.degreeV = 2;
    net.knotsU = net.knotsV = ClampedKnotVector(2, {});
    const double across[3][2] = {{1, 0}, {1, 1}, {0, 1}};
    const double acrossWeights[3] = {1.0, std::sqrt(0.5), 1.0};
    const double alongWeights[3] = {1.0, 0.7, 1.0};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double bulge = j == 1 ? 0.5 : 0.0;
            net.poles.push_back(Point3(across[i][0] + bulge * across[i][0], 2.0 * j / 2.0, across[i][1] + bulge));
            net.weights.push_back(acrossWeights[i] * alongWeights[j]);
        }
    }
    return net;
}

// A rational tube closed in u (full circles) whose radius swells and
// shrinks along v, 2 high.
inline SurfaceNet TubeNet() {
    std::vector<Point3> circles[4];
    std::vector<double> circleWeights[4];
    const double radii[4] = {1.0, 1.4, 0.7, 1.0};
    for (int j = 0; j < 4; ++j) {
        AppendCirclePoles(radii[j], 2.0 * j / 3.0, circles[j], circleWeights[j]);
    }
    SurfaceNet net;
    net.degreeU = 2;
    net.degreeV = 3;
    net.knotsU = CircleKnotVector();
    net.knotsV = ClampedKnotVector(3, {});
    for (int i = 0; i < 9; ++i) {
        for (int j = 0; j < 4; ++j) {
            net.poles.push_back(circles[j][i]);
            net.weights.push_back(circleWeights[j][i]);
        }
    }
    return net;
}

// A bicubic plate over [0, 3]^2 (parameters [0, 1]^2), its inner poles
// lifted unevenly.
inline SurfaceNet PlateNet() {
    SurfaceNet net;
    net.degreeU = net.degreeV = 3;
    net.knotsU = net.knotsV = ClampedKnotVector(3, {0.33, 0.66});
    for (int a = 0; a < 6; ++a) {
        for (int b = 0; b < 6; ++b) {
            const bool inner = a > 0 && a < 5 && b > 0 && b < 5;
            net.poles.push_back(Point3(3.0 * a / 5.0, 3.0 * b / 5.0, inner ? 0.15 * ((a * 3 + b * 5) % 7) : 0.0));
        }
    }
    return net;
}

// The plate's two holes: circles of this radius about these parameter
// points.
constexpr double kPlateHoleRadius = 0.12;
constexpr double kPlateHoleCentres[2][2] = {{0.3, 0.35}, {0.7, 0.6}};

// The UV circle of one of the plate's holes (0 or 1), run clockwise so that
// the face stays on its left; 0 on success.
inline std::int32_t MakePlateHoleCircle(std::size_t hole, RkgCountedPtr<RkgCurve>& circle) {
    std::vector<Point3> poles;
    std::vector<double> weights;
    AppendCirclePoles(kPlateHoleRadius, 0.0, poles, weights);
    const double* c = kPlateHoleCentres[hole];
    RkgArray<Point3> reversed;
    RkgArray<double> reversedWeights;
    for (std::size_t i = poles.size(); i-- > 0;) {
        reversed.Append(Point3(c[0] + poles[i].x, c[1] + poles[i].y, 0.0));
        reversedWeights.Append(weights[i]);
    }
    RkgArray<double> knots;
    for (const double k : CircleKnotVector()) {
        knots.Append(k);
    }
    return MakeBSplineCurveFromKnots(reversed, &reversedWeights, knots, 2, 2, circle);
}

// Our surface of the net; 0 on success.
inline std::int32_t MakeNetSurface(const SurfaceNet& net, RkgCountedPtr<RkgSurface>& surface) {
    RkgArray<Point3> poles;
    for (const Point3& p : net.poles) {
        poles.Append(p);
    }
    RkgArray<double> weights;
    for (const double w : net.weights) {
        weights.Append(w);
    }
    RkgArray<double> knotsU;
    for (const double k : net.knotsU) {
        knotsU.Append(k);
    }
    RkgArray<double> knotsV;
    for (const double k : net.knotsV) {
        knotsV.Append(k);
    }
    return MakeBSplineSurfaceFromKnots(poles, net.weights.empty() ? nullptr : &weights, knotsU, knotsV, net.degreeU,
                                       net.degreeV, surface);
}

}  // namespace palvex::test

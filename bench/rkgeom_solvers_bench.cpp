// Speed of RKGEOM's solves: plane sections (closed form on a cylinder, the
// solver on a bicubic rational NURBS patch), Hermite interpolation of a
// 20 x 20 grid, parameter boxes of space boxes and projection through a lent
// solver.

#include <cmath>

#include <benchmark/benchmark.h>

#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/operations/RkgSolverOperations.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// A bicubic rational saddle over a 10 x 10 net, knots 0..7.
RkgCountedPtr<RkgSurface> RationalSaddle() {
    constexpr int kNet = 10;
    RkgArray<Point3> net;
    RkgArray<double> weights;
    for (int i = 0; i < kNet; ++i) {
        for (int j = 0; j < kNet; ++j) {
            // Subtracting 4.5 centres the net on the origin, so x and y run from -4.5 to 4.5 and
            // the corner heights are 0.1 * (20.25 - 20.25) = 0.
            const double x = i - 4.5;
            const double y = j - 4.5;
            net.Append(Point3(x, y, 0.1 * (x * x - y * y)));
            // Weights differ along j only; were they all equal, the patch would reduce to a plain
            // polynomial spline.
            weights.Append(j % 2 == 0 ? 1.0 : 1.25);
        }
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    // With kNet = 10 the last knot is 7, and the multiplicities add up to 4 + 6 + 4 = 14 = kNet +
    // 3 + 1, as a cubic requires.
    for (int k = 0; k <= kNet - 3; ++k) {
        knots.Append(k);
        mults.Append(k == 0 || k == kNet - 3 ? 4u : 1u);
    }
    RkgCountedPtr<RkgSurface> out;
    MakeBSplineSurface(net, &weights, knots, knots, mults, mults, 3, 3, 0, 0, out);
    return out;
}

RkgCountedPtr<RkgSurface> Plane(const Point3& origin, const Point3& normal) {
    RkgAxis2Placement placement;
    placement.InitializeFromAxis(origin, normal);
    RkgCountedPtr<RkgSurface> plane;
    MakePlane(placement, plane);
    return plane;
}

// The arrays live outside the loop so that the counter can read the size left by the last call.
// The status is only kept from being optimised away, so the curve count is where the outcome
// shows.
void Section(benchmark::State& state, const RkgSurface& surface, const Box2& domain, const RkgSurface& plane) {
    RkgArray<RkgCountedPtr<RkgGeometry>> results;
    RkgArray<Point3> points;
    RkgArray<std::uint8_t> flags;
    for (auto _ : state) {
        const std::int32_t status = IntersectSurfaceWithPlane(surface, domain, plane, 1, 1, nullptr, nullptr, 1e-6,
                                                              1e-9, results, points, flags, nullptr);
        benchmark::DoNotOptimize(status);
    }
    state.counters["curves"] = static_cast<double>(results.size);
}

void SectionCylinder(benchmark::State& state) {
    RkgCountedPtr<RkgSurface> cylinder;
    MakeCylinder(RkgAxis2Placement(), 2.0, cylinder);
    // For a cylinder of radius 2 about the z axis, this plane gives z = 1 - 0.75y, from -0.5 to
    // 2.5. That stays well inside heights of -10 to 10, so the section is a whole ellipse.
    const RkgCountedPtr<RkgSurface> plane = Plane(Point3(0, 0, 1), Point3(0, 0.6, 0.8));
    Section(state, *cylinder, Box2(Point2(0, -10), Point2(360, 10)), *plane);
}
BENCHMARK(SectionCylinder)->Unit(benchmark::kMicrosecond);

void SectionNurbs(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = RationalSaddle();
    // The plane crosses the saddle near its diagonal x + y = 0, where the height is about 0: x + y
    // + 0.3 * (0 - 0.2) = 0 gives x + y = 0.06.
    const RkgCountedPtr<RkgSurface> plane = Plane(Point3(0, 0, 0.2), Point3(1, 1, 0.3));
    Section(state, *patch, patch->GetDomain(), *plane);
}
BENCHMARK(SectionNurbs)->Unit(benchmark::kMillisecond);

void InterpolateGrid(benchmark::State& state) {
    RkgArray<double> u;
    RkgArray<double> v;
    for (int k = 0; k < 20; ++k) {
        // The quadratic term makes the u spacing uneven, growing from 0.102 to 0.174, while v
        // stays uniform.
        u.Append(k * 0.1 + 0.002 * k * k);
        v.Append(k * 0.15);
    }
    RkgArray<Point3> points;
    RkgArray<Point3> du;
    RkgArray<Point3> dv;
    // u varies fastest, so sample (i, j) sits at index j * 20 + i in all three arrays; they must
    // be filled in the same order.
    for (std::uint32_t j = 0; j < v.size; ++j) {
        for (std::uint32_t i = 0; i < u.size; ++i) {
            const double a = u.data[i];
            const double b = v.data[j];
            points.Append(Point3(a, b, std::sin(a) * std::cos(b)));
            // du and dv are the exact partial derivatives of (a, b, sin a cos b), so the tangents
            // agree with the points.
            du.Append(Point3(1, 0, std::cos(a) * std::cos(b)));
            dv.Append(Point3(0, 1, -std::sin(a) * std::sin(b)));
        }
    }
    const RkgArray<Point3> none;
    RkgCountedPtr<RkgSurface> out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(RkgInterpolateBSplineSurface(3, u, v, points, du, dv, none, out));
    }
}
BENCHMARK(InterpolateGrid)->Unit(benchmark::kMicrosecond);

void SpaceBoxOnNurbs(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = RationalSaddle();
    // In x and y the box covers only part of the net. The saddle there has heights from about -0.4
    // to 0.1, so the z limits do not cut it further.
    const Box3 space(Point3(-1, -1, -1), Point3(0.5, 2, 1));
    Box2 out;
    for (auto _ : state) {
        benchmark::DoNotOptimize(patch->SpaceBoxToParameterBox(space, out));
    }
}
BENCHMARK(SpaceBoxOnNurbs)->Unit(benchmark::kMicrosecond);

// Ignores the surface, the point and the context, which is why the caller can pass nullptr, and
// gives the same start each time, 0.1 away in u and v from where the target was evaluated.
std::int32_t NearGuess(const RkgSurface&, const Point3&, void*, Point2& out) {
    out = Point2(3.4, 2.6);
    return 0;
}

void ProjectWithSolver(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = RationalSaddle();
    Point3 target;
    patch->EvaluatePoint(Point2(3.5, 2.5), target);
    // Lifting the target takes it off the surface. The nearest point is then not exactly at (3.5,
    // 2.5) unless the normal there is along z.
    target.z += 0.05;
    Point2 uv;
    for (auto _ : state) {
        benchmark::DoNotOptimize(patch->ProjectPointWithSolver(target, NearGuess, nullptr, uv));
    }
}
BENCHMARK(ProjectWithSolver)->Unit(benchmark::kMicrosecond);

}  // namespace

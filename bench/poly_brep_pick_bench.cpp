// Poly B-rep picking, placement and wire costs: the edge curves of a grid of
// triangles (curves/s), a line picked on one long strip with and without a
// transformation (triangles tested/s), the frame at a point found in the
// last triangle of a fan and of a long strip (the worst case of the triangle
// search), and one chained side of a long strip as a single edge curve.
// Each program first checks that its call succeeds, so no figure times a
// failure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/polybrep/PolyBrepEntityEdgeCurves.h"

namespace {

// An n x n grid of unit squares, two triangles each, over (n + 1)^2 points.
RkgCountedPtr<RkPolyBrepData> Grid(std::uint32_t n) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            pool->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.0f);
        }
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    data->Triangles.Reserve(2 * n * n);
    const auto at = [n](std::uint32_t i, std::uint32_t j) { return 3 * (j * (n + 1) + i); };
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            TriangleIndices lower;
            lower.SetPoints(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            TriangleIndices upper;
            upper.SetPoints(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            data->Triangles.Append(lower);
            data->Triangles.Append(upper);
        }
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

// A strip of the given triangle count zigzagging along x in z = 0.
RkgCountedPtr<RkPolyBrepData> LongStrip(std::uint32_t triangles) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkTriangleStripe strip;
    for (std::uint32_t v = 0; v < triangles + 2; ++v) {
        pool->AddPoint(static_cast<float>(v / 2), static_cast<float>(v % 2), 0.0f);
        strip.Indices.Append(PointNormalIndex{3 * v, 3 * v});
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    data->Strips.Append(strip);
    data->ComputeUsedEntitiesFlag();
    return data;
}

// A fan around the origin whose rim is a circle of the given triangle count.
RkgCountedPtr<RkPolyBrepData> LongFan(std::uint32_t triangles) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    RkTriangleFan fan;
    pool->AddPoint(0.0f, 0.0f, 0.0f);
    fan.Indices.Append(PointNormalIndex{0, 0});
    const double step = 2.0 * 3.14159265358979323846 / triangles;
    for (std::uint32_t v = 0; v <= triangles; ++v) {
        const std::uint32_t offset = pool->AddPoint(static_cast<float>(std::cos(v * step)),
                                                    static_cast<float>(std::sin(v * step)), 0.0f);
        fan.Indices.Append(PointNormalIndex{offset, offset});
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(pool, 0.001));
    data->Fans.Append(fan);
    data->ComputeUsedEntitiesFlag();
    return data;
}

void BM_CreateEdgeCurves(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(std::sqrt(static_cast<double>(state.range(0)) / 2.0));
    const RkgCountedPtr<RkPolyBrepData> data = Grid(n);
    std::uint32_t curves = 0;
    for (auto _ : state) {
        const RkgCountedPtr<RkGeometricSet> set(data->CreateEdgeCurves());
        if (!set) {
            state.SkipWithError("no edge curves");
            return;
        }
        curves = set->Curves().size;
        benchmark::DoNotOptimize(curves);
    }
    state.counters["triangles"] = static_cast<double>(data->Triangles.size);
    state.counters["curves"] = curves;
    state.counters["curves/s"] =
        benchmark::Counter(static_cast<double>(curves), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CreateEdgeCurves)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The line crosses the strip's middle triangle; every triangle is tested.
void PickStrip(benchmark::State& state, bool transformed) {
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkPolyBrepData> data = LongStrip(triangles);
    RkMatrix matrix;
    matrix.SetTranslation(10.0, 0.0, 0.0);
    RkgCountedPtr<RkTransformation3d> placement(new RkGeneralTransformation3d(matrix));
    const double x = triangles / 4.0 + 0.3 + (transformed ? 10.0 : 0.0);
    Point3 first;
    if (!data->IntersectLine(0, Point3(x, 0.4, 5.0), Point3(0.0, 0.0, -1.0),
                             transformed ? placement.GetPointer() : nullptr, first, nullptr)) {
        state.SkipWithError("the line misses the strip");
        return;
    }
    for (auto _ : state) {
        Point3 hit;
        Point3 normal;
        const bool found = data->IntersectLine(0, Point3(x, 0.4, 5.0), Point3(0.0, 0.0, -1.0),
                                               transformed ? placement.GetPointer() : nullptr, hit, &normal);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_IntersectLineStrip(benchmark::State& state) { PickStrip(state, false); }
void BM_IntersectLineStripTransformed(benchmark::State& state) { PickStrip(state, true); }
BENCHMARK(BM_IntersectLineStrip)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IntersectLineStripTransformed)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The placement at the point, timed over data of that many triangles.
void TimePlacement(benchmark::State& state, RkPolyBrepData& data, const Point3& point, std::uint32_t triangles) {
    for (auto _ : state) {
        RkgAxis2Placement placement;
        const std::int32_t status = data.GetPlacementAtPoint(point, 0, placement);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(placement);
    }
    state.counters["triangles/s"] =
        benchmark::Counter(static_cast<double>(triangles), benchmark::Counter::kIsIterationInvariantRate);
}

// Inside the fan's last triangle, just below the x axis. Kept to triangles
// wider than the 1e-3 rad within which a point counts as on an edge's line,
// so the search does not stop at the first one.
void BM_GetPlacementAtPointFan(benchmark::State& state) {
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkPolyBrepData> data = LongFan(triangles);
    const Point3 point(0.5, -0.5 * std::sin(3.14159265358979323846 / triangles), 0.0);
    RkgAxis2Placement check;
    if (data->GetPlacementAtPoint(point, 0, check) != 0 || check.GetXDirection().y > 0.0) {
        state.SkipWithError("the point is not in the fan's last triangle");
        return;
    }
    TimePlacement(state, *data, point, triangles);
}
BENCHMARK(BM_GetPlacementAtPointFan)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Inside the strip's last triangle (even count): every triangle is tried.
void BM_GetPlacementAtPointStrip(benchmark::State& state) {
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkPolyBrepData> data = LongStrip(triangles);
    const Point3 point(triangles / 2 - 0.1, 0.8, 0.0);
    RkgAxis2Placement check;
    if (data->GetPlacementAtPoint(point, 0, check) != 0 || check.GetXDirection().y > -0.5) {
        state.SkipWithError("the point is not in the strip's last triangle");
        return;
    }
    TimePlacement(state, *data, point, triangles);
}
BENCHMARK(BM_GetPlacementAtPointStrip)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Side 3 of the strip: half its vertices, chained into one curve.
void BM_CreateEdgeCurveStripSide(benchmark::State& state) {
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    const RkgCountedPtr<RkPolyBrepData> data = LongStrip(triangles);
    RkgCountedPtr<RkgCurve> check;
    if (CreateEdgeCurve(data->Strips.data[0], data->pool, 0, 3, check) != 0 || !check) {
        state.SkipWithError("no side curve");
        return;
    }
    for (auto _ : state) {
        RkgCountedPtr<RkgCurve> curve;
        const std::int32_t status = CreateEdgeCurve(data->Strips.data[0], data->pool, 0, 3, curve);
        benchmark::DoNotOptimize(status);
        benchmark::DoNotOptimize(curve.GetPointer());
    }
    state.counters["segments/s"] =
        benchmark::Counter(static_cast<double>(triangles / 2), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_CreateEdgeCurveStripSide)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

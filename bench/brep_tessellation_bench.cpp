// B-rep stripe tessellation speed. The samplers' rows: polylines of a
// circle, a cubic B-spline and a torus iso-line at chord height 0.01 and
// 40 degrees, counted in samples per second (one call per iteration, the
// scratch arrays warm).

#include <cmath>
#include <cstdint>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "triangulation/stripes/PolylineSamplers.h"

namespace {

RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    return frame;
}

RkGraphicParameters Parameters(double chordHeight) {
    RkGraphicParameters p;
    p.ChordHeight = chordHeight;
    p.Angle = 40.0;
    return p;
}

void Report(benchmark::State& state, const RkgArray<RkTessSamplePoint>& samples, std::int32_t status) {
    if (status != 0) {
        state.SkipWithError("sampler failed");
        return;
    }
    state.counters["samples"] = samples.size;
    state.counters["samples/s"] =
        benchmark::Counter(static_cast<double>(samples.size), benchmark::Counter::kIsIterationInvariantRate);
}

void SampleCircle(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgCountedPtr<RkgCurve> circle;
    MakeCircle(Frame(), 1.0, circle);
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = TessellateCurve(circle.Get(), nullptr, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

void SampleCubicBSpline(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgArray<Point3> points;
    RkgArray<double> knots;
    const std::uint32_t poles = 12;
    for (std::uint32_t i = 0; i < poles; ++i) {
        points.Append(Point3(i, (i % 2 == 0 ? 1.0 : -1.0) * 0.8, 0.3 * std::sin(i)));
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        knots.Append(0.0);
    }
    for (std::uint32_t i = 1; i + 3 < poles; ++i) {
        knots.Append(i);
    }
    for (std::uint32_t i = 0; i < 4; ++i) {
        knots.Append(poles - 3.0);
    }
    RkgCountedPtr<RkgCurve> cubic;
    MakeBSplineCurveFromKnots(points, nullptr, knots, 3, 3, cubic);
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = TessellateCurve(cubic.Get(), nullptr, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

void SampleTorusIsoLine(benchmark::State& state) {
    SetTessGranularity(0.0);
    RkgCountedPtr<RkgSurface> torus;
    MakeTorus(Frame(), 2.0, 0.5, torus);
    const Box2 domain = torus->GetDomain();
    const float v = static_cast<float>(0.5 * (domain.min.y + domain.max.y));
    const UVFloatPair from{static_cast<float>(domain.min.x), v};
    const UVFloatPair to{static_cast<float>(domain.max.x), v};
    const RkGraphicParameters p = Parameters(1.0 / static_cast<double>(state.range(0)));
    RkgArray<RkTessSamplePoint> samples;
    std::int32_t status = 0;
    for (auto _ : state) {
        status = SampleUVSegment(*torus, nullptr, from, to, p, samples);
        benchmark::DoNotOptimize(samples.data);
    }
    Report(state, samples, status);
}

// Chord heights 0.01, 0.001 and 0.0001.
BENCHMARK(SampleCircle)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleCubicBSpline)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleTorusIsoLine)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

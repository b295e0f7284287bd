// The compressed body writer's codings.
//
// Hermite fits (FitHermitePoints at A = t / 2, E = t / 200, t = 0.01) of a
// 100-turn helix (radius 10, pitch 1), a degree-7 B-spline with a near-cusp
// (two poles 1e-3 apart where the polygon doubles back) and a long ellipse
// arc (radii 1000 and 1 over 170 degrees): time per fit, nodes, and the
// depth of the bisection (log2 of the curve's span over the smallest node
// gap in parameter), then the coding of the same curves into a quantised
// Hermite record (MakeXKCurve) with its bits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/RkXKSerialization.h"
#include "serialization/prc/compressed/curves/RkXKCurveCoding.h"
#include "serialization/prc/compressed/curves/RkXKHermiteFit.h"

namespace {

using CurvePtr = RkgCountedPtr<RkgCurve>;

constexpr double kTolerance = 0.01;

CurvePtr Helix() {
    CurvePtr helix;
    MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(10, 0, 0), 1.0, 10.0, 1, 100.0, helix);
    return helix;
}

CurvePtr NearCusp() {
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 1.5, 0), Point3(3, 2, 0),
                            Point3(3.001, 2, 0), Point3(2, 2.5, 0), Point3(1, 3, 1), Point3(0, 4, 1), Point3(-1, 4, 2),
                            Point3(-2, 3, 2)}) {
        poles.Append(p);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    const std::uint32_t degree = 7;
    const std::uint32_t spans = poles.size - degree;
    for (std::uint32_t i = 0; i <= spans; ++i) {
        knots.Append(static_cast<double>(i));
        multiplicities.Append(i == 0 || i == spans ? degree + 1 : 1);
    }
    CurvePtr spline;
    MakeBSplineCurve(poles, nullptr, knots, multiplicities, degree, 3, 0, spline);
    return spline;
}

CurvePtr LongEllipse() {
    RkgAxis2Placement frame;
    frame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 1);
    CurvePtr ellipse;
    MakeEllipse(frame, 1000.0, 1.0, ellipse);
    ellipse->SetInterval(Interval(0.0, 170.0));
    return ellipse;
}

// log2 of the span over the smallest parameter gap between nodes.
double Depth(const RkgCurve& curve, const RkgArray<Point3>& points) {
    const Interval range = curve.GetInterval();
    std::vector<double> parameters;
    RkgArray<CurveProjectionResult> feet;
    const double tolerance = 1e-9;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        if (curve.ProjectPoint(range, points.data[i], 0, nullptr, &tolerance, 1, feet) == 0 && feet.size > 0) {
            parameters.push_back(feet.data[0].parameter);
        }
    }
    std::sort(parameters.begin(), parameters.end());
    double gap = range.max - range.min;
    for (std::size_t i = 1; i < parameters.size(); ++i) {
        if (parameters[i] > parameters[i - 1]) {
            gap = std::min(gap, parameters[i] - parameters[i - 1]);
        }
    }
    // Nodes sit on the dyadic grid of the span: the rounded log is the depth.
    return std::round(std::log2((range.max - range.min) / gap));
}

void FitRow(benchmark::State& state, const CurvePtr& curve) {
    SetXKToleranceState(kTolerance);
    const double accept = kTolerance / 2.0;
    const double evaluation = kTolerance / 200.0;
    RkgArray<Point3> points;
    RkgArray<Point3> tangents;
    for (auto _ : state) {
        points.Clear();
        tangents.Clear();
        if (FitHermitePoints(*curve, 0, &accept, &evaluation, points, tangents, nullptr) != 0) {
            state.SkipWithError("fit failed");
            return;
        }
        benchmark::DoNotOptimize(points.data);
    }
    state.counters["nodes"] = points.size;
    state.counters["depth"] = Depth(*curve, points);
}

void BM_FitHermiteHelix100Turns(benchmark::State& state) { FitRow(state, Helix()); }
void BM_FitHermiteDegree7NearCusp(benchmark::State& state) { FitRow(state, NearCusp()); }
void BM_FitHermiteLongEllipseArc(benchmark::State& state) { FitRow(state, LongEllipse()); }
BENCHMARK(BM_FitHermiteHelix100Turns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitHermiteDegree7NearCusp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FitHermiteLongEllipseArc)->Unit(benchmark::kMicrosecond);

// The whole general coding: fit, quantisation and the record's bits.
void CodeRow(benchmark::State& state, const CurvePtr& curve) {
    SetXKToleranceState(kTolerance);
    Point3 start, end;
    curve->GetEndPoints(start, end);
    RkXKCurvePtr coded;
    for (auto _ : state) {
        if (!MakeXKCurve(nullptr, nullptr, 0, 0, curve.GetPointer(), start, end, coded)) {
            state.SkipWithError("coding failed");
            return;
        }
        benchmark::DoNotOptimize(coded.GetPointer());
    }
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext context;
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    coded->Write(stream.XKSerialization(), nullptr, start, end);
    stream.EndSection();
    stream.SetOutput(nullptr);
    const auto* hermite = dynamic_cast<const RkXKBSplineHermiteCurve*>(coded.GetPointer());
    state.counters["nodes"] = hermite != nullptr ? hermite->tangents.size : 0;
    state.counters["bits"] = static_cast<double>(bytes.size) * 8;
}

void BM_CodeHermiteHelix100Turns(benchmark::State& state) { CodeRow(state, Helix()); }
void BM_CodeHermiteDegree7NearCusp(benchmark::State& state) { CodeRow(state, NearCusp()); }
void BM_CodeHermiteLongEllipseArc(benchmark::State& state) { CodeRow(state, LongEllipse()); }
BENCHMARK(BM_CodeHermiteHelix100Turns)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodeHermiteDegree7NearCusp)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CodeHermiteLongEllipseArc)->Unit(benchmark::kMicrosecond);

}  // namespace


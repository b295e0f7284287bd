// Surface extraction from B-rep models. ConvertSurfaceWithTolerance per kind
// on the exact B-spline forms of a plane, a quarter cylinder, a half cone, a
// sphere band and a torus patch, and on a saddle that is none of them, at
// tolerance 1e-6, beside OpenCASCADE's ShapeCustom_Surface::ConvertToAnalytical
// on the same B-splines in this program: time per call, and whether each
// recognised the surface ("recognised" 1 or 0; "kind" our answer's type id).

#include <benchmark/benchmark.h>

#include <cstdint>

#include <Geom_BSplineSurface.hxx>
#include <ShapeCustom_Surface.hxx>
#include <Standard_Failure.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array2OfPnt.hxx>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/operations/RkgSurfaceRecognition.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

constexpr double kTolerance = 1e-6;

RkgAxis2Placement Frame() {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 0, 1), 1);
    return placement;
}

// z = x^2 - y^2 over [-1, 1]^2 as one biquadratic patch.
RkgCountedPtr<RkgSurface> Saddle() {
    const double xs[3] = {-1, 0, 1};
    const double zs[3] = {1, -1, 1};
    RkgArray<Point3> poles;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            poles.Append(Point3(xs[i], xs[j], zs[i] - zs[j]));
        }
    }
    RkgArray<double> knots;
    for (double t : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(t);
    }
    RkgCountedPtr<RkgSurface> out;
    MakeBSplineSurfaceFromKnots(poles, nullptr, knots, knots, 2, 2, out);
    return out;
}

// The B-spline of row `kind`: our exact rational form of the surface over
// its box, or the saddle.
RkgCountedPtr<RkgSurface> Patch(int kind) {
    RkgCountedPtr<RkgSurface> exact;
    Box2 box;
    switch (kind) {
        case 0:
            MakePlane(Frame(), exact);
            box = Box2(Point2(-3, -1), Point2(4, 5));
            break;
        case 1:
            MakeCylinder(Frame(), 2.0, exact);
            box = Box2(Point2(0, 0), Point2(90, 5));
            break;
        case 2:
            MakeCone(Frame(), 2.0, 30.0, exact);
            box = Box2(Point2(0, 0), Point2(180, 3));
            break;
        case 3:
            MakeSphere(Frame(), 3.0, exact);
            box = Box2(Point2(0, -30), Point2(120, 45));
            break;
        case 4:
            MakeTorus(Frame(), 10.0, 2.0, exact);
            box = Box2(Point2(0, 0), Point2(90, 90));
            break;
        default:
            return Saddle();
    }
    RkgApproximationParameters parameters;
    parameters.tolerance = 1e-10;
    RkgCountedPtr<RkgSurface> out;
    if (!exact || exact->ConvertToBSpline(&box, parameters, nullptr, out) != 0) {
        return nullptr;
    }
    return out;
}

// The same net, weights and knots as an OpenCASCADE surface.
Handle(Geom_BSplineSurface) Theirs(const RkgSurface& ours) {
    palvex::detail::BSplineSurfaceDefinition d;
    if (ours.GetType() != RkgTypeBSplineSurface || d.Read(static_cast<const RkgBSplineSurface&>(ours)) != 0) {
        return nullptr;
    }
    TColgp_Array2OfPnt poles(1, static_cast<int>(d.uCount), 1, static_cast<int>(d.vCount));
    TColStd_Array2OfReal weights(1, static_cast<int>(d.uCount), 1, static_cast<int>(d.vCount));
    for (std::uint32_t i = 0; i < d.uCount; ++i) {
        for (std::uint32_t j = 0; j < d.vCount; ++j) {
            const Point3& p = d.points.data[i * d.vCount + j];
            poles.SetValue(static_cast<int>(i) + 1, static_cast<int>(j) + 1, gp_Pnt(p.x, p.y, p.z));
            weights.SetValue(static_cast<int>(i) + 1, static_cast<int>(j) + 1,
                             d.weights.size != 0 ? d.weights.data[i * d.vCount + j] : 1.0);
        }
    }
    const auto knots = [](const RkgArray<double>& values) {
        TColStd_Array1OfReal out(1, static_cast<int>(values.size));
        for (std::uint32_t i = 0; i < values.size; ++i) {
            out.SetValue(static_cast<int>(i) + 1, values.data[i]);
        }
        return out;
    };
    const auto multiplicities = [](const RkgArray<std::uint32_t>& values) {
        TColStd_Array1OfInteger out(1, static_cast<int>(values.size));
        for (std::uint32_t i = 0; i < values.size; ++i) {
            out.SetValue(static_cast<int>(i) + 1, static_cast<int>(values.data[i]));
        }
        return out;
    };
    try {
        return new Geom_BSplineSurface(poles, weights, knots(d.uKnots), knots(d.vKnots),
                                       multiplicities(d.uMultiplicities), multiplicities(d.vMultiplicities),
                                       static_cast<int>(d.uDegree), static_cast<int>(d.vDegree));
    } catch (const Standard_Failure&) {
        return nullptr;
    }
}

void BM_ConvertSurfaceWithTolerance(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = Patch(static_cast<int>(state.range(0)));
    if (!patch) {
        state.SkipWithError("no B-spline form");
        return;
    }
    RkgCountedPtr<RkgSurface> answer;
    for (auto _ : state) {
        answer = nullptr;
        ConvertSurfaceWithTolerance(*patch, kTolerance, answer);
        benchmark::DoNotOptimize(answer.GetPointer());
    }
    state.counters["recognised"] = answer ? 1.0 : 0.0;
    state.counters["kind"] = answer ? static_cast<double>(answer->GetType()) : 0.0;
}

void BM_OcctConvertToAnalytical(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> patch = Patch(static_cast<int>(state.range(0)));
    const Handle(Geom_BSplineSurface) theirs = patch ? Theirs(*patch) : nullptr;
    if (theirs.IsNull()) {
        state.SkipWithError("no B-spline form");
        return;
    }
    Handle(Geom_Surface) answer;
    for (auto _ : state) {
        try {
            ShapeCustom_Surface converter(theirs);
            answer = converter.ConvertToAnalytical(kTolerance, Standard_False);
        } catch (const Standard_Failure&) {
            answer.Nullify();
        }
        benchmark::DoNotOptimize(answer.get());
    }
    state.counters["recognised"] = answer.IsNull() ? 0.0 : 1.0;
}

// 0 plane, 1 quarter cylinder, 2 half cone, 3 sphere band, 4 torus patch,
// 5 saddle.
BENCHMARK(BM_ConvertSurfaceWithTolerance)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OcctConvertToAnalytical)->DenseRange(0, 5)->Unit(benchmark::kMicrosecond);

}  // namespace

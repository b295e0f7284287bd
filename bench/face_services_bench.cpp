// Face services: the UV domain of the cube's and the cylinder's faces, the
// 3D curves of a strip of cylinder faces from their UV curves, and the
// conversion of a grid of n x n unit squares.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rkgeom/operations/RkgApproximationParameters.h"
#include "support/FaceServiceBuilders.h"
#include "topology/RkShell.h"

namespace {

using namespace palvex::test;

void PerFace(benchmark::State& state, std::size_t faces) {
    state.counters["us_per_face"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * static_cast<double>(faces),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::OneK::kIs1000);
}

// The caller builds the solid before the loop starts, so its construction is not timed. Each call
// gets a new box, so no result carries over from one face to the next.
void RunUVDomains(benchmark::State& state, const SolidFixture& solid) {
    for (auto _ : state) {
        for (const FacePtr& face : solid.faces) {
            Box2 box;
            benchmark::DoNotOptimize(face->ComputeUVDomain(*solid.context, false, box));
        }
    }
    PerFace(state, solid.faces.size());
}

void BM_ComputeUVDomainCube(benchmark::State& state) { RunUVDomains(state, UnitCube(true)); }
BENCHMARK(BM_ComputeUVDomainCube)->Unit(benchmark::kMicrosecond);

void BM_ComputeUVDomainCylinder(benchmark::State& state) { RunUVDomains(state, ClosedCylinder()); }
BENCHMARK(BM_ComputeUVDomainCylinder)->Unit(benchmark::kMicrosecond);

// 100 faces side by side around the unit cylinder, each bounded by UV
// segments only.
void BM_ComputeUVCurvesCylinderStrip(benchmark::State& state) {
    constexpr int kFaces = 100;
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 domain = cylinder->GetDomain();
    // All the faces lie on one surface and split its u range evenly. If that range is 360 wide,
    // each face is 3.6 wide and face 2 starts 7.2 past the lower bound.
    const double width = (domain.max.x - domain.min.x) / kFaces;
    std::vector<FaceFixture> strip;
    for (int i = 0; i < kFaces; ++i) {
        const double u0 = domain.min.x + i * width, u1 = u0 + width;
        strip.push_back(FaceOn(cylinder, {UVPolygon({Point2(u0, 0), Point2(u1, 0), Point2(u1, 1), Point2(u0, 1)})}));
    }
    for (auto _ : state) {
        for (FaceFixture& face : strip) {
            benchmark::DoNotOptimize(face.face->ComputeUVCurves(*face.context));
        }
        state.PauseTiming();
        for (FaceFixture& face : strip) {
            // Without this step only the first iteration would start from faces that have UV
            // curves alone. It runs with the timer paused, so the clearing is not measured.
            face.data->ClearCurves3d();
        }
        state.ResumeTiming();
    }
    PerFace(state, kFaces);
}
BENCHMARK(BM_ComputeUVCurvesCylinderStrip)->Unit(benchmark::kMillisecond);

void BM_CreateConvertedGrid(benchmark::State& state) {
    // The argument is the side of the grid, so 100 gives 10,000 squares. Grid and parameters are
    // built once and shared by all iterations.
    const SolidFixture grid = SquareGrid(static_cast<std::uint32_t>(state.range(0)));
    const RkgApproximationParameters parameters;
    for (auto _ : state) {
        RkBrepData* converted = nullptr;
        benchmark::DoNotOptimize(grid.data->CreateConverted(parameters, 0, converted));
        state.PauseTiming();
        const BrepPtr held(converted);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CreateConvertedGrid)->Arg(100)->Unit(benchmark::kMillisecond);

}  // namespace

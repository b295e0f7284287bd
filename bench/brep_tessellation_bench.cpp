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

// The refinement-mesh rows.
#include <algorithm>
#include <numbers>

#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "session/RkStepSession.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkFace.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "triangulation/refinement/RefineSurfaceMesh.h"
#include "triangulation/refinement/RefinementFaceRecords.h"
#include "triangulation/refinement/RefinementMeshRecords.h"
#include "triangulation/refinement/RkRefinementMesh.h"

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
// The refinement mesh (option 0x40's road) on single loopless faces that
// close on themselves (sphere r 1, torus 2 / 0.5: refined) and on one that
// asks for a rebuild not built yet (cylinder r 0.5 over v in [0, 2]: the
// fallback meshes it), at distance bounds 0.01 and 0.001 and 40 degrees.
// Counters: triangles, points, the largest centroid distance from the exact
// surface, the smallest angle of triangles without a collapsed (pole) edge,
// and the share of faces that fell back.
namespace refinementrows {

struct Session {
    Session() { (void)StartSession(0, nullptr); }
    ~Session() { EndSession(); }
};

RkgCountedPtr<RkgSurface> MakeShape(std::int64_t kind) {
    RkgCountedPtr<RkgSurface> surface;
    const RkgAxis2Placement frame = Frame();
    if (kind == 0) {
        (void)MakeSphere(frame, 1.0, surface);
    } else if (kind == 1) {
        (void)MakeTorus(frame, 2.0, 0.5, surface);
    } else {
        (void)MakeCylinder(frame, 0.5, surface);
        Box2 domain = surface->GetDomain();
        domain.min.y = 0.0;
        domain.max.y = 2.0;
        (void)surface->SetDomain(domain);
    }
    return surface;
}

RkgCountedPtr<RkBrepData> OneFace(RkgSurface* surface) {
    RkgCountedPtr<RkFace> face(new RkFace(surface));
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    (void)shell->AddFace(face, 1);
    RkgCountedPtr<RkConnex> connex(new RkConnex);
    connex->AddShell(shell);
    RkgCountedPtr<RkBrepData> data(new RkBrepData);
    data->AddConnex(connex);
    (void)data->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext));
    return data;
}

double Distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z); }

void Measure(const RkArrayOfTessData& results, const RkgSurface& surface, double& deviation, double& angle,
             double& triangles) {
    deviation = 0.0;
    angle = 180.0;
    triangles = 0.0;
    const RkPoolOfPoints& pool = *results.PoolOfPoints;
    for (std::uint32_t i = 0; i < results.Items.size; ++i) {
        const auto* face = static_cast<const RkSolidFaceTessData*>(results.Items.data[i].GetPointer());
        if (face == nullptr) {
            continue;
        }
        triangles += face->triangles.size;
        for (std::uint32_t t = 0; t < face->triangles.size; ++t) {
            Point3 p[3];
            for (int k = 0; k < 3; ++k) {
                const float* c = pool.Coordinates.data + face->triangles.data[t].corners[k].point;
                p[k] = Point3(c[0], c[1], c[2]);
            }
            const Point3 m((p[0].x + p[1].x + p[2].x) / 3, (p[0].y + p[1].y + p[2].y) / 3,
                           (p[0].z + p[1].z + p[2].z) / 3);
            Point2 uv;
            Point3 q;
            if (surface.ProjectPoint(m, uv, 0) == 0 && surface.EvaluatePoint(uv, q) == 0) {
                deviation = std::max(deviation, Distance(m, q));
            }
            double shortest = 1e300, smallest = 180.0;
            for (int k = 0; k < 3; ++k) {
                const Point3 a = p[k], b = p[(k + 1) % 3], d = p[(k + 2) % 3];
                const double lu = Distance(a, b), lv = Distance(a, d);
                shortest = std::min(shortest, lu);
                const double cosine = ((b.x - a.x) * (d.x - a.x) + (b.y - a.y) * (d.y - a.y) + (b.z - a.z) * (d.z - a.z)) /
                                      (lu * lv);
                smallest = std::min(smallest, std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi);
            }
            if (shortest > 1e-6) {
                angle = std::min(angle, smallest);
            }
        }
    }
}

const double kBounds[2] = {0.01, 0.001};

void RefinementMeshShape(benchmark::State& state) {
    const Session session;
    const RkgCountedPtr<RkgSurface> surface = MakeShape(state.range(0));
    const RkgCountedPtr<RkBrepData> data = OneFace(surface.GetPointer());
    const double bound = kBounds[state.range(1)];
    RkGraphicParameters parameters;
    RkgCountedPtr<RkArrayOfTessData> results;
    std::int32_t status = 0;
    double fellBack = 0.0;
    for (auto _ : state) {
        RkRefinementMesh mesh(0x100000);
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        results = RkgCountedPtr<RkArrayOfTessData>(new RkArrayOfTessData);
        results->SetPoolOfPoints(pool.GetPointer());
        mesh.Initialize(data, pool, bound, 40.0 * std::numbers::pi / 180.0, 10.0, parameters);
        (void)mesh.SampleEdges();
        (void)mesh.BuildFaceRecords();
        status = mesh.Run(results, 0);
        fellBack = mesh.GetState()->fallbackFaces;
        benchmark::DoNotOptimize(results.GetPointer());
    }
    if (status != 0) {
        state.SkipWithError("a face was left without tessellation");
        return;
    }
    double deviation = 0.0, angle = 0.0, triangles = 0.0;
    Measure(*results, *surface, deviation, angle, triangles);
    state.counters["triangles"] = triangles;
    state.counters["points"] = results->PoolOfPoints->Coordinates.size / 3.0;
    state.counters["max_deviation"] = deviation;
    state.counters["smallest_angle"] = angle;
    state.counters["fallback_share"] = fellBack / static_cast<double>(results->Items.size);
}

// The face refinement alone, on the sphere's face record (no fallback).
void RefineSurfaceMeshSphereFace(benchmark::State& state) {
    const RkgCountedPtr<RkgSurface> surface = MakeShape(0);
    const RkgCountedPtr<RkBrepData> data = OneFace(surface.GetPointer());
    const double bound = kBounds[state.range(0)];
    RefinementMeshState mesh(0x100000);
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    results->SetPoolOfPoints(pool.GetPointer());
    RkGraphicParameters parameters;
    mesh.Initialize(data, pool, bound, 40.0 * std::numbers::pi / 180.0, 10.0, parameters);
    (void)mesh.SampleEdges();
    (void)mesh.BuildFaceRecords();
    RefinementFaceRecord* record = mesh.faceRecords;
    if (record == nullptr) {
        state.SkipWithError("no face record");
        return;
    }
    SeedSingularCorners(*record);
    std::int32_t status = 0;
    std::uint32_t triangles = 0;
    for (auto _ : state) {
        pool->Clear();
        status = RefineSurfaceMesh(*record, mesh.edgeSampleLists, pool, bound * bound, 10.0, results);
        triangles = record->result != nullptr ? record->result->triangles.size : 0;
        record->loops = nullptr;
    }
    if (status != 0) {
        state.SkipWithError("refinement failed");
        return;
    }
    state.counters["triangles"] = triangles;
}

}  // namespace refinementrows

BENCHMARK(refinementrows::RefinementMeshShape)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->ArgNames({"shape", "bound"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(refinementrows::RefineSurfaceMeshSphereFace)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK(SampleCircle)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleCubicBSpline)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(SampleTorusIsoLine)->Arg(100)->Arg(1000)->Arg(10000);

}  // namespace

// Normals by crease angle over 10^6 triangles: a smooth sphere band in one
// face, and a creased shape (a zigzag sheet folded at right angles every ten
// columns, in ten faces of row bands). Each row reports the time, the
// allocations per run (operator new and RKGEOM's aligned blocks) and the
// normals produced, beside OpenCASCADE's Poly_Triangulation::ComputeNormals
// (one smooth normal per node, no crease) on the same nodes and triangles,
// and Poly_MergeNodesTool with the crease as its smooth angle, each where
// its header builds (Debian's 7.6 headers need a file they do not ship,
// which scripts/install-bench-deps adds). The iterator delivery rows come from
// tessellation_iterators_rows.cpp when it is compiled in.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/CountingNew.h"

#ifdef PALVEX_BENCH_OCCT_TRIANGULATION
#include <Poly_Triangulation.hxx>
#endif
#ifdef PALVEX_BENCH_OCCT_MERGE
#include <Poly_MergeNodesTool.hxx>
#endif

#include "rkgeom/core/RkgMemory.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

void CountAligned(std::size_t /*bytes*/) { palvex::bench::CountAllocation(); }

constexpr double kPi = 3.14159265358979323846;
constexpr double kCreaseDegrees = 40.0;

enum class Shape { SmoothSphere, CreasedSheet };

struct Mesh {
    Rk3DTessData tess;
    std::uint32_t points = 0;
    std::vector<std::uint32_t> triangles;  // vertex numbers, three per triangle
};

void AddPoint(Mesh& mesh, double x, double y, double z) {
    mesh.tess.Coordinates().Append(static_cast<float>(x));
    mesh.tess.Coordinates().Append(static_cast<float>(y));
    mesh.tess.Coordinates().Append(static_cast<float>(z));
    ++mesh.points;
}

// Quads of a (columns x rows) grid of points numbered row by row, split in
// two triangles each, in `faces` bands of rows; `wrap` joins the last column
// to the first.
void AddGridFaces(Mesh& mesh, std::uint32_t columns, std::uint32_t rows, std::uint32_t pointsPerRow, bool wrap,
                  std::uint32_t faces) {
    const std::uint32_t quadsPerRow = wrap ? columns : columns - 1;
    const std::uint32_t rowsPerFace = (rows - 1) / faces;
    for (std::uint32_t f = 0; f < faces; ++f) {
        RkFaceTessData face;
        face.usedEntities = 0x0002;
        face.startTriangulated = mesh.tess.triangulatedIndices.size;
        std::uint32_t count = 0;
        for (std::uint32_t j = f * rowsPerFace; j < (f + 1) * rowsPerFace; ++j) {
            for (std::uint32_t i = 0; i < quadsPerRow; ++i) {
                const std::uint32_t next = (i + 1) % columns;
                const std::uint32_t a = j * pointsPerRow + i;
                const std::uint32_t b = j * pointsPerRow + next;
                const std::uint32_t c = (j + 1) * pointsPerRow + i;
                const std::uint32_t d = (j + 1) * pointsPerRow + next;
                for (const std::uint32_t v : {a, b, d, a, d, c}) {
                    mesh.tess.triangulatedIndices.Append(0);
                    mesh.tess.triangulatedIndices.Append(3 * v);
                    mesh.triangles.push_back(v);
                }
                count += 2;
            }
        }
        face.triangulatedSizes.Append(count);
        mesh.tess.faceRecords.Append(face);
    }
}

std::unique_ptr<Mesh> BuildMesh(Shape shape) {
    auto mesh = std::make_unique<Mesh>();
    if (shape == Shape::SmoothSphere) {
        // 1000 around x 500 bands, open at the poles: 10^6 triangles.
        const std::uint32_t around = 1000;
        const std::uint32_t rings = 501;
        for (std::uint32_t j = 0; j < rings; ++j) {
            const double v = kPi * (0.05 + 0.9 * j / (rings - 1));
            for (std::uint32_t i = 0; i < around; ++i) {
                const double u = 2 * kPi * i / around;
                AddPoint(*mesh, std::sin(v) * std::cos(u), std::sin(v) * std::sin(u), std::cos(v));
            }
        }
        AddGridFaces(*mesh, around, rings, around, true, 1);
    } else {
        // 1001 x 501 points; z zigzags along x with folds every ten columns
        // (slopes of +-1: 90 degrees between the sides) and a gentle wave
        // along y; ten faces of 50 rows.
        const std::uint32_t columns = 1001;
        const std::uint32_t rows = 501;
        for (std::uint32_t j = 0; j < rows; ++j) {
            for (std::uint32_t i = 0; i < columns; ++i) {
                const double zig = std::fabs(static_cast<double>(i % 20) - 10.0);
                AddPoint(*mesh, i, j, zig + 2.0 * std::sin(j * 0.01));
            }
        }
        AddGridFaces(*mesh, columns, rows, columns, false, 10);
    }
    return mesh;
}

Mesh& MeshOf(Shape shape) {
    static std::map<Shape, std::unique_ptr<Mesh>> meshes;
    std::unique_ptr<Mesh>& mesh = meshes[shape];
    if (!mesh) {
        mesh = BuildMesh(shape);
    }
    return *mesh;
}

#ifdef PALVEX_BENCH_OCCT_TRIANGULATION
Handle(Poly_Triangulation) OcctTriangulation(const Mesh& mesh) {
    const std::uint32_t triangles = static_cast<std::uint32_t>(mesh.triangles.size() / 3);
    Handle(Poly_Triangulation) result = new Poly_Triangulation(static_cast<int>(mesh.points),
                                                               static_cast<int>(triangles), Standard_False);
    const float* p = mesh.tess.Coordinates().data;
    for (std::uint32_t i = 0; i < mesh.points; ++i) {
        result->SetNode(static_cast<int>(i + 1), gp_Pnt(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    }
    for (std::uint32_t t = 0; t < triangles; ++t) {
        result->SetTriangle(static_cast<int>(t + 1),
                            Poly_Triangle(static_cast<int>(mesh.triangles[3 * t] + 1),
                                          static_cast<int>(mesh.triangles[3 * t + 1] + 1),
                                          static_cast<int>(mesh.triangles[3 * t + 2] + 1)));
    }
    return result;
}
#endif

void Report(benchmark::State& state, long allocated, double normals, std::size_t triangles) {
    const double runs = static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(allocated) / runs;
    state.counters["normals"] = normals;
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(triangles));
}

void RecomputeNormals(benchmark::State& state, Shape shape) {
    Mesh& mesh = MeshOf(shape);
    const std::size_t triangles = mesh.triangles.size() / 3;
    palvex::detail::SetAllocAlignedObserver(CountAligned);
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        // The old normal entries are never read: every run does the same work.
        if (mesh.tess.RecomputeNormals(mesh.points, kCreaseDegrees * kPi / 180.0) != 0) {
            state.SkipWithError("RecomputeNormals failed");
            break;
        }
        benchmark::DoNotOptimize(mesh.tess.normals.data);
    }
    const long allocated = palvex::bench::AllocationCount() - before;
    palvex::detail::SetAllocAlignedObserver(nullptr);
    Report(state, allocated, mesh.tess.normals.size / 3.0, triangles);
}

#ifdef PALVEX_BENCH_OCCT_TRIANGULATION
void OcctComputeNormals(benchmark::State& state, Shape shape) {
    const Mesh& mesh = MeshOf(shape);
    Handle(Poly_Triangulation) triangulation = OcctTriangulation(mesh);
    const long before = palvex::bench::AllocationCount();
    for (auto _ : state) {
        triangulation->ComputeNormals();
        benchmark::DoNotOptimize(triangulation.get());
    }
    const long allocated = palvex::bench::AllocationCount() - before;
    Report(state, allocated, triangulation->NbNodes(), mesh.triangles.size() / 3);
}
BENCHMARK_CAPTURE(OcctComputeNormals, SmoothSphere, Shape::SmoothSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OcctComputeNormals, CreasedSheet, Shape::CreasedSheet)->Unit(benchmark::kMillisecond);
#endif

#ifdef PALVEX_BENCH_OCCT_MERGE
// Nodes split where adjacent triangles turn more than the smooth angle: its
// node count is the normal count.
void OcctMergeNodes(benchmark::State& state, Shape shape) {
    const Mesh& mesh = MeshOf(shape);
    Handle(Poly_Triangulation) triangulation = OcctTriangulation(mesh);
    const long before = palvex::bench::AllocationCount();
    int nodes = 0;
    for (auto _ : state) {
        Poly_MergeNodesTool tool(kCreaseDegrees * kPi / 180.0, 0.0, triangulation->NbTriangles());
        tool.AddTriangulation(triangulation);
        Handle(Poly_Triangulation) merged = tool.Result();
        nodes = merged.IsNull() ? 0 : merged->NbNodes();
        benchmark::DoNotOptimize(nodes);
    }
    const long allocated = palvex::bench::AllocationCount() - before;
    Report(state, allocated, nodes, mesh.triangles.size() / 3);
}
BENCHMARK_CAPTURE(OcctMergeNodes, SmoothSphere, Shape::SmoothSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OcctMergeNodes, CreasedSheet, Shape::CreasedSheet)->Unit(benchmark::kMillisecond);
#endif

BENCHMARK_CAPTURE(RecomputeNormals, SmoothSphere, Shape::SmoothSphere)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(RecomputeNormals, CreasedSheet, Shape::CreasedSheet)->Unit(benchmark::kMillisecond);

}  // namespace

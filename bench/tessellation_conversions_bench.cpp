// The 3D tessellation's measuring and text rows: MeshDeviation of two meshes
// of 10^5 triangles (identical, and one moved within the tolerance so that
// both passes run), the box tree alone, and CreateFromFile's throughput over
// a text file of 10^5 points and 2 x 10^5 triangles (MB/s of text read). No
// peer library measures the same things, so the rows stand alone.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/prc/MeshDeviation.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

struct Mesh {
    RkgArray<Point3> points;
    RkgArray<std::uint32_t> triangles;
};

// A wavy sheet of n x n quads, two triangles each, lifted by `lift`.
Mesh Sheet(std::uint32_t n, double lift) {
    Mesh mesh;
    mesh.points.Reserve((n + 1) * (n + 1));
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i <= n; ++i) {
            const double x = i * 0.1;
            const double y = j * 0.1;
            mesh.points.Append(Point3(x, y, std::sin(x) * std::cos(y) + lift));
        }
    }
    mesh.triangles.Reserve(6 * n * n);
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t a = j * (n + 1) + i;
            for (const std::uint32_t v : {a, a + 1, a + n + 2, a, a + n + 2, a + n + 1}) {
                mesh.triangles.Append(v);
            }
        }
    }
    return mesh;
}

constexpr std::uint32_t kSide = 224;  // 2 x 224^2 = 100352 triangles

void BM_MeshDeviation(benchmark::State& state) {
    const Mesh a = Sheet(kSide, 0.0);
    const Mesh b = Sheet(kSide, state.range(0) == 0 ? 0.0 : 0.01);
    bool within = false;
    double largest = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(MeshDeviation(a.points, a.triangles, b.points, b.triangles, 0.05, within, &largest));
    }
    state.counters["triangles"] = static_cast<double>(a.triangles.size / 3);
    state.counters["within"] = within ? 1 : 0;
    state.counters["largest"] = largest;
}
BENCHMARK(BM_MeshDeviation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_TriangleBoxTree(benchmark::State& state) {
    const Mesh a = Sheet(kSide, 0.0);
    std::uint32_t leaves = 0;
    for (auto _ : state) {
        const TriangleBoxTree tree(a.points, a.triangles);
        leaves = tree.LeafCount();
        benchmark::DoNotOptimize(leaves);
    }
    state.counters["leaves"] = leaves;
}
BENCHMARK(BM_TriangleBoxTree)->Unit(benchmark::kMillisecond);

std::string TextTessellation(const Mesh& mesh) {
    std::string text;
    char line[128];
    text += std::to_string(3 * mesh.points.size) + "\n";
    for (std::uint32_t i = 0; i < mesh.points.size; ++i) {
        const Point3& p = mesh.points.data[i];
        std::snprintf(line, sizeof(line), "%f %f %f\n", p.x, p.y, p.z);
        text += line;
    }
    text += "1\n3\n0 0 1\n0\n0\n";
    text += std::to_string(2 * mesh.triangles.size) + "\n";
    for (std::uint32_t i = 0; i < mesh.triangles.size; ++i) {
        text += "0 " + std::to_string(3 * mesh.triangles.data[i]) + "\n";
    }
    text += "30 10 10 0\n1\n0\n0\n-1\n";
    return text;
}

void BM_CreateFromFile(benchmark::State& state) {
    std::string text = TextTessellation(Sheet(kSide, 0.0));
    std::uint32_t status = 0;
    for (auto _ : state) {
        std::FILE* const file = fmemopen(text.data(), text.size(), "r");
        Rk3DTessData* out = nullptr;
        status = Rk3DTessData::CreateFromFile(file, out);
        const RkgCountedPtr<Rk3DTessData> held(out);
        std::fclose(file);
        benchmark::DoNotOptimize(held->triangulatedIndices.size);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["status"] = status;
}
BENCHMARK(BM_CreateFromFile)->Unit(benchmark::kMillisecond);

}  // namespace

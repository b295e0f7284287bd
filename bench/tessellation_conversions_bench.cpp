// The 3D tessellation's measuring and text rows: MeshDeviation of two meshes
// of 10^5 triangles (identical, and one moved within the tolerance so that
// both passes run), the box tree alone, and CreateFromFile's throughput over
// a text file of 10^5 points and 2 x 10^5 triangles (MB/s of text read);
// the gathering of 10^4 B-rep face tessellations (10^6 triangles) into one 3D
// tessellation (ms, MB of points copied) and the neighbour wires over the
// same faces. No peer library measures the same things, so the rows stand
// alone.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "support/GridQuads.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"
#include "tessellation/prc/MeshDeviation.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

// Measures mesh comparison, text reading and the gathering of face tessellations on generated
// meshes. Sheet makes an indexed triangle mesh that feeds the deviation and box tree rows directly
// and, through TextTessellation, the text reading row. TiledFaces makes an array of small faces
// over one shared point pool for the gathering and neighbour wire rows. Those two rows use up
// their input, so they rebuild it on each pass with the timer paused, while the others prepare
// theirs once before the loop. Results are kept from the last pass and reported as counters.
struct Mesh {
    RkgArray<Point3> points;
    RkgArray<std::uint32_t> triangles;
};

// A wavy sheet of n x n quads, two triangles each, lifted by `lift`.
Mesh Sheet(std::uint32_t n, double lift) {
    Mesh mesh;
    // There is one more point than quads in each direction: n = 224 gives 225 x 225 = 50,625
    // points.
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
            // Number of the quad's first corner; a + 1 is the next along the row, and a + n + 1
            // and a + n + 2 lie one row on. With n = 224, i = 2, j = 1, a is 227 and the triangles
            // are 227, 228, 453 and 227, 453, 452. These are point numbers, not float offsets.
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
    // Argument 0 gives an identical mesh. Argument 1 lifts it by 0.01, which stays below the
    // tolerance of 0.05 passed to MeshDeviation.
    const Mesh b = Sheet(kSide, state.range(0) == 0 ? 0.0 : 0.01);
    bool within = false;
    double largest = 0.0;
    for (auto _ : state) {
        // The verdict and the largest deviation come back through the last two arguments and are
        // shown as counters, so a change in the result is visible beside the time.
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
        // The tree is built and destroyed within the pass, so both are timed.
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
    // The leading count is in floats, three to a point: 151,875 for the sheet of 50,625 points.
    text += std::to_string(3 * mesh.points.size) + "\n";
    for (std::uint32_t i = 0; i < mesh.points.size; ++i) {
        const Point3& p = mesh.points.data[i];
        std::snprintf(line, sizeof(line), "%f %f %f\n", p.x, p.y, p.z);
        text += line;
    }
    text += "1\n3\n0 0 1\n0\n0\n";
    // Each triangle corner writes two entries, so the count is twice the number of corners:
    // 602,112 for 301,056 corners.
    text += std::to_string(2 * mesh.triangles.size) + "\n";
    for (std::uint32_t i = 0; i < mesh.triangles.size; ++i) {
        // The first entry is 0 for every corner. The second is a float offset, so point 5 is
        // written as 15.
        text += "0 " + std::to_string(3 * mesh.triangles.data[i]) + "\n";
    }
    text += "30 10 10 0\n1\n0\n0\n-1\n";
    return text;
}

void BM_CreateFromFile(benchmark::State& state) {
    std::string text = TextTessellation(Sheet(kSide, 0.0));
    std::uint32_t status = 0;
    for (auto _ : state) {
        // fmemopen presents the string as a file, so no disk access is timed. A new handle on each
        // pass starts again at the first byte.
        std::FILE* const file = fmemopen(text.data(), text.size(), "r");
        Rk3DTessData* out = nullptr;
        status = Rk3DTessData::CreateFromFile(file, out);
        // The counted pointer takes the object that CreateFromFile hands out, and releases it at
        // the end of the pass.
        const RkgCountedPtr<Rk3DTessData> held(out);
        std::fclose(file);
        benchmark::DoNotOptimize(held->triangulatedIndices.size);
    }
    // The library divides this total by the elapsed time to give the bytes per second.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
    state.counters["MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["status"] = status;
}
BENCHMARK(BM_CreateFromFile)->Unit(benchmark::kMillisecond);

// 100 x 100 face tiles of 5 x 10 quads over one shared grid of points, so
// neighbouring faces share their border points: 10^4 faces, 10^6 triangles.
constexpr std::uint32_t kTiles = 100;
// A tile has 5 x 10 = 50 quads, so 100 triangles.
constexpr std::uint32_t kTileU = 5;
constexpr std::uint32_t kTileV = 10;

RkgCountedPtr<RkArrayOfTessData> TiledFaces() {
    // The extra one closes the last border: 501 x 1001 points for 500 x 1000 quads.
    constexpr std::uint32_t nu = kTiles * kTileU + 1;
    constexpr std::uint32_t nv = kTiles * kTileV + 1;
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    pool->Coordinates.Reserve(3 * nu * nv);
    pool->NormalCoordinates.Reserve(3 * nu * nv);
    for (std::uint32_t j = 0; j < nv; ++j) {
        for (std::uint32_t i = 0; i < nu; ++i) {
            // Points and normals are added in step, so a point and its normal have the same offset
            // in their arrays.
            pool->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.0f);
            pool->AddNormal(0.0f, 0.0f, 1.0f);
        }
    }
    RkgCountedPtr<RkArrayOfTessData> results(new RkArrayOfTessData);
    // The local pointer to the pool ends with this function, while callers still reach the pool
    // through the array.
    results->SetPoolOfPoints(pool.GetPointer());
    results->Items.Reserve(kTiles * kTiles);
    for (std::uint32_t tv = 0; tv < kTiles; ++tv) {
        for (std::uint32_t tu = 0; tu < kTiles; ++tu) {
            RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData);
            face->triangles.Reserve(2 * kTileU * kTileV);
            // The ranges are quads of the whole grid, so the last column of points of one tile is
            // the first of the next. Tiles are appended row by row, which makes the face number tv
            // * kTiles + tu.
            for (std::uint32_t j = tv * kTileV; j < (tv + 1) * kTileV; ++j) {
                for (std::uint32_t i = tu * kTileU; i < (tu + 1) * kTileU; ++i) {
                    // The offset is in floats: the quad at i = 5, j = 20 starts at 3 * (20 * 501 +
                    // 5) = 30,075.
                    palvex::bench::AppendGridQuad(*face, 3 * (j * nu + i), nu);
                }
            }
            results->Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
        }
    }
    return results;
}

void BM_SetFromArrayOfTessData(benchmark::State& state) {
    double copiedMB = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkArrayOfTessData> results = TiledFaces();
        // The address is noted before gathering, to tell afterwards whether the pool's storage was
        // taken over or copied.
        const float* const poolPoints = results->PoolOfPoints->Coordinates.data;
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        state.ResumeTiming();
        if (tess->SetFromArrayOfTessData(*results) != 0) {
            state.SkipWithError("gathering failed");
            return;
        }
        state.PauseTiming();
        // Points taken whole keep the pool's storage; anything else was copied.
        copiedMB = tess->Coordinates().data == poolPoints
                       ? 0.0
                       : static_cast<double>(tess->Coordinates().size) * sizeof(float) / (1024.0 * 1024.0);
        // Both are released while the timer is paused, which keeps their destruction out of the
        // result. The timer then has to run again, because the next pass opens with PauseTiming.
        results = RkgCountedPtr<RkArrayOfTessData>();
        tess = RkgCountedPtr<Rk3DTessData>();
        state.ResumeTiming();
    }
    state.counters["MB_points_copied"] = copiedMB;
}
BENCHMARK(BM_SetFromArrayOfTessData)->Unit(benchmark::kMillisecond);

// Border edges of every face into one table, then every face's wires.
void BM_NeighbourWires(benchmark::State& state) {
    std::uint64_t wireIndices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkArrayOfTessData> results = TiledFaces();
        RkgCountedPtr<Rk3DTessData> tess(new Rk3DTessData);
        if (tess->SetFromArrayOfTessData(*results) != 0) {
            state.SkipWithError("gathering failed");
            return;
        }
        results = RkgCountedPtr<RkArrayOfTessData>();
        RkTessConversionBuffer table;
        state.ResumeTiming();
        // This loop has to finish for all faces before the next begins, since a face can border
        // one with a higher number: face 0 touches faces 1 and 100. Both loops work on the same
        // table.
        for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
            (void)tess->faceRecords.data[f].CollectBorderEdges(*tess, f, table);
        }
        for (std::uint32_t f = 0; f < tess->faceRecords.size; ++f) {
            (void)tess->faceRecords.data[f].BuildNeighbourWires(*tess, f, table);
        }
        state.PauseTiming();
        // The size is read before the tessellation is released on the next line.
        wireIndices = tess->wireIndices.size;
        tess = RkgCountedPtr<Rk3DTessData>();
        state.ResumeTiming();
    }
    state.counters["wire_indices"] = static_cast<double>(wireIndices);
}
// The pass count is fixed because the library counts only timed work towards its minimum time, and
// each pass here also carries a large untimed setup.
BENCHMARK(BM_NeighbourWires)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

// Poly B-rep data: building it from a tessellation's result array (10^6
// triangles over a pool three times larger than they use) and from a stored
// tessellation (10^6 triangles as strips, fans and loose triangles), its
// conversion to B-rep topology on a grid of about 10^5 triangles with 0 % and
// 1 % degenerate triangles beside CGAL's polygon soup to Surface_mesh on the
// same soup, the extraction of one entity, and the face-organised stored
// forms (one record per entity, and the deferred form built and converted).
// Rows report entities or faces per second, operator new calls per entity,
// and for the B-rep conversion the bytes the result holds per face.

#include <malloc.h>

#include <array>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/RkRepresentationItem.h"
#include "legacy/RkBrepExtractParameters.h"
#include "support/CountingNew.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"

#ifdef PALVEX_BENCH_CGAL
#include <CGAL/Polygon_mesh_processing/polygon_soup_to_polygon_mesh.h>
#include <CGAL/Simple_cartesian.h>
#include <CGAL/Surface_mesh.h>
#endif

namespace {

// Divides evenly into ResultArray's 1000 faces of 1000 triangles; StoredMesh rounds down at two
// steps and so ends up with fewer triangles than this.
constexpr std::uint32_t kMillion = 1000000;

// Bytes in allocated heap blocks, read through a glibc call. Only the difference between two
// readings is used, so what the process already holds cancels out.
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// ---- 10^6 triangles in 1000 face tessellations over one pool of 3 x the
// points they use ----

struct ResultArray {
    RkArrayOfTessData array;
    // Fills the pool completely first, then makes the faces, whose triangles refer to points
    // purely by offset.
    ResultArray() {
        constexpr std::uint32_t kFaces = 1000;
        constexpr std::uint32_t kPerFace = kMillion / kFaces;
        // Each face uses 2 * kPerFace + 2 consecutive points of its own block,
        // every block three times that long.
        constexpr std::uint32_t kUsed = kPerFace + 2;
        // Holds 1000 blocks of 3 * 1002 points, 3 006 000 in all, and each face refers to only the
        // first 1002 points of its block.
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            for (std::uint32_t k = 0; k < 3 * kUsed; ++k) {
                // k / 2 and k % 2 make a zigzag: (0, f), (0, f + 1), (1, f), (1, f + 1) and so on.
                // Any three consecutive points therefore span a triangle with area.
                pool->AddPoint(static_cast<float>(k / 2), static_cast<float>(f + (k % 2)), 0.0f);
                // One normal is added for each point, so a point and its normal sit at the same
                // offset. The SetNormals call below relies on this.
                pool->AddNormal(0.0f, 0.0f, 1.0f);
            }
        }
        array.PoolOfPoints = pool.GetPointer();
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData(pool.GetPointer(), 1, 0xFFFF, 0xFFFF));
            // Index of the block's first point, not yet an offset: face 1 starts at point 3006.
            const std::uint32_t base = f * 3 * kUsed;
            for (std::uint32_t t = 0; t < kPerFace; ++t) {
                TriangleIndices tri;
                // Indices are offsets into the flat coordinate array, three floats a point. For
                // face 1 and t = 0 they are 9018, 9021 and 9024. Neighbouring triangles share two
                // points, so 1000 triangles need 1002 points.
                const std::uint32_t a = 3 * (base + t), b = 3 * (base + t + 1), c = 3 * (base + t + 2);
                tri.SetPoints(a, b, c);
                tri.SetNormals(a, b, c);
                face->triangles.Append(tri);
            }
            array.Items.Append(RkgCountedPtr<RkTessData>(face.GetPointer()));
        }
    }
};

void BM_ResultArrayToPolyBrep(benchmark::State& state) {
    // Static because the library may call this function several times while it settles the
    // iteration count; the large source is then built only once.
    static ResultArray source;
    long allocations = 0;
    for (auto _ : state) {
        // Declared inside the loop so each iteration starts with an empty result. Releasing it at
        // the end of the body falls within the timed span.
        RkgCountedPtr<RkPolyBrepData> result;
        const long before = palvex::bench::AllocationCount();
        benchmark::DoNotOptimize(source.array.CreatePolyBrepData(result));
        // Overwritten on each pass, so the counter reports the last iteration's call, without the
        // release of its result.
        allocations = palvex::bench::AllocationCount() - before;
        benchmark::DoNotOptimize(result.GetPointer());
    }
    state.counters["triangles/s"] = benchmark::Counter(kMillion, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocations/entity"] = static_cast<double>(allocations) / kMillion;
}
BENCHMARK(BM_ResultArrayToPolyBrep)->Unit(benchmark::kMillisecond);

// ---- 10^6 triangles of a stored tessellation: a third loose, a third in
// fans of 10, a third in strips of 10 ----

struct StoredMesh {
    RkStoredSCalcTessData tess;
    std::uint32_t entities = 0;
    // Each face gets 333 loose triangles and two sets of 41 runs. A run of 10 vertices makes 8
    // triangles, so a face has 333 + 2 * 328 = 989 and the mesh 989 000.
    StoredMesh() {
        constexpr std::uint32_t kPoints = 65536;
        for (std::uint32_t p = 0; p < kPoints; ++p) {
            // The points form a 256 x 256 grid: p = 257 lies at (1, 1).
            tess.coordinates.Append(static_cast<float>(p % 256));
            tess.coordinates.Append(static_cast<float>(p / 256));
            tess.coordinates.Append(0.0f);
            tess.normals.Append(0.0f);
            tess.normals.Append(0.0f);
            tess.normals.Append(1.0f);
        }
        constexpr std::uint32_t kFaces = 1000;
        const std::uint32_t third = kMillion / 3 / kFaces;  // triangles of each kind per face
        const std::uint32_t runs = third / 8;                // runs of 10 vertices
        std::uint32_t vertex = 0;
        // Hands out the points in order and starts again after 65536, so all faces draw on the
        // same points. The result is a float offset, hence the factor 3.
        const auto point = [&] { return 3 * (vertex++ % kPoints); };
        RkgArray<std::uint32_t>& e = tess.triangulatedIndices;
        for (std::uint32_t f = 0; f < kFaces; ++f) {
            RkAnySolidFaceTessData face;
            face.usedEntities = 2 | 4 | 8;
            // Must be read before this face appends anything, as all faces share one index array.
            // A face adds 2 * (999 + 820) = 3638 indices, so face 1 starts at 3638.
            face.startTriangulated = e.size;
            // The sizes list is read in sequence: the loose triangle count, then for each kind of
            // run the number of runs followed by the length of each. Here that is 333, 41, 41
            // tens, 41, 41 tens.
            face.triangulatedSizes.Append(third);
            for (std::uint32_t t = 0; t < 3 * third; ++t) {
                const std::uint32_t p = point();
                // Each vertex takes two indices, one for the normal and one for the point. They
                // are equal because both arrays were filled in step.
                e.Append(p);
                e.Append(p);
            }
            // Two passes with the same layout, one for each kind of run; only their position in
            // the sizes list tells them apart.
            for (int kind = 0; kind < 2; ++kind) {
                face.triangulatedSizes.Append(runs);
                for (std::uint32_t r = 0; r < runs; ++r) {
                    face.triangulatedSizes.Append(10);
                    for (int v = 0; v < 10; ++v) {
                        const std::uint32_t p = point();
                        e.Append(p);
                        e.Append(p);
                    }
                }
            }
            // A loose triangle counts as one entity and so does a whole run: 333 + 82 = 415 a
            // face, 415 000 in total.
            entities += third + 2 * runs;
            tess.faces.Append(face);
        }
    }
};

void BM_StoredToPolyBrep(benchmark::State& state) {
    static StoredMesh source;
    long allocations = 0;
    for (auto _ : state) {
        RkPolyBrepData* made = nullptr;
        const long before = palvex::bench::AllocationCount();
        benchmark::DoNotOptimize(source.tess.CreatePolyBrepData(0.001, made));
        allocations = palvex::bench::AllocationCount() - before;
        // Takes hold of the raw pointer so the result is released at the end of each iteration
        // instead of piling up.
        const RkgCountedPtr<RkPolyBrepData> held(made);
    }
    // Asks the mesh for its count rather than using kMillion, since the rounding in StoredMesh
    // leaves fewer triangles.
    state.counters["triangles/s"] =
        benchmark::Counter(source.tess.GetNumberOfTriangles(), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocations/entity"] = static_cast<double>(allocations) / source.entities;
}
BENCHMARK(BM_StoredToPolyBrep)->Unit(benchmark::kMillisecond);

// ---- A grid of 225 x 225 points, 2 triangles per cell (100 352) ----

constexpr std::uint32_t kGrid = 225;

// Float offset of grid point (i, j), with i along the row: (1, 1) gives 3 * 226 = 678. Both
// arguments must be below kGrid; nothing checks them.
std::uint32_t GridPoint(std::uint32_t i, std::uint32_t j) { return 3 * (j * kGrid + i); }

// Every `degenerateEvery`-th triangle (0: none) repeats a corner.
RkgCountedPtr<RkPolyBrepData> Grid(std::uint32_t degenerateEvery) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
    // j must stay the outer loop, because GridPoint assumes the points are stored row by row.
    for (std::uint32_t j = 0; j < kGrid; ++j) {
        for (std::uint32_t i = 0; i < kGrid; ++i) {
            pool->AddPoint(static_cast<float>(i), static_cast<float>(j), 0.0f);
            pool->AddNormal(0.0f, 0.0f, 1.0f);
        }
    }
    RkgCountedPtr<RkPolyBrepData> data(new RkPolyBrepData(RkgCountedPtr<RkPoolOfPoints>(pool.GetPointer()), 0.001));
    std::uint32_t n = 0;
    for (std::uint32_t j = 0; j + 1 < kGrid; ++j) {
        for (std::uint32_t i = 0; i + 1 < kGrid; ++i) {
            // The corners run anticlockwise seen from +z, and both triangles share the diagonal
            // from a to c, so they agree with the stored normals.
            const std::uint32_t a = GridPoint(i, j), b = GridPoint(i + 1, j), c = GridPoint(i + 1, j + 1),
                                d = GridPoint(i, j + 1);
            for (const auto& corners : {std::vector<std::uint32_t>{a, b, c}, std::vector<std::uint32_t>{a, c, d}}) {
                TriangleIndices t;
                // The test for 0 comes first and so avoids a modulo by zero. With 100, the 100th,
                // 200th and later hundredth triangles are hit, 1003 of the 100 352.
                const bool degenerate = degenerateEvery != 0 && ++n % degenerateEvery == 0;
                // Repeating the second corner leaves a triangle without area but keeps it in the
                // list, so the triangle count is the same for every argument.
                t.SetPoints(corners[0], corners[1], degenerate ? corners[1] : corners[2]);
                t.SetNormals(corners[0], corners[1], corners[2]);
                data->Triangles.Append(t);
            }
        }
    }
    data->ComputeUsedEntitiesFlag();
    return data;
}

void BM_ConvertToBrepData(benchmark::State& state) {
    const RkgCountedPtr<RkPolyBrepData> data = Grid(static_cast<std::uint32_t>(state.range(0)));
    double bytesPerFace = 0;
    for (auto _ : state) {
        // mallinfo2 walks the heap's free lists, which differ between the
        // two libraries: untimed on both sides.
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        RkBrepData* made = nullptr;
        benchmark::DoNotOptimize(data->ConvertToBrepData(made));
        // Must outlive the second heap reading: the result has to be still allocated there to be
        // counted, and the unsigned difference would wrap if the heap had shrunk.
        const RkgCountedPtr<RkBrepData> held(made);
        state.PauseTiming();
        // Divides by all input triangles, the degenerate ones included.
        bytesPerFace = static_cast<double>(HeapInUse() - before) / data->Triangles.size;
        state.ResumeTiming();
    }
    state.counters["faces/s"] =
        benchmark::Counter(data->Triangles.size, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/face"] = bytesPerFace;
}
BENCHMARK(BM_ConvertToBrepData)->Arg(0)->Arg(100)->ArgName("degenerate_every")->Unit(benchmark::kMillisecond);

#ifdef PALVEX_BENCH_CGAL
// The same soup (degenerate triangles left out, which CGAL's soup cannot
// hold) into a Surface_mesh; triangles as fixed-size arrays, the soup form
// CGAL's documentation gives for triangle soups (no block per polygon).
void BM_CgalSoupToSurfaceMesh(benchmark::State& state) {
    using Kernel = CGAL::Simple_cartesian<double>;
    const RkgCountedPtr<RkPolyBrepData> data = Grid(static_cast<std::uint32_t>(state.range(0)));
    std::vector<Kernel::Point_3> points;
    const RkgArray<float>& xyz = data->pool->Coordinates;
    // Copies every pool point in order, so a point's index here is its float offset divided by 3,
    // which the polygon loop uses.
    for (std::uint32_t k = 0; k + 2 < xyz.size; k += 3) {
        points.emplace_back(xyz.data[k], xyz.data[k + 1], xyz.data[k + 2]);
    }
    std::vector<std::array<std::size_t, 3>> polygons;
    for (std::uint32_t t = 0; t < data->Triangles.size; ++t) {
        const TriangleIndices& tri = data->Triangles.data[t];
        const std::size_t a = tri.corners[0].point / 3, b = tri.corners[1].point / 3, c = tri.corners[2].point / 3;
        // Drops triangles with a repeated corner; with the argument 100 this leaves 99 349
        // polygons, and both counters below use that number.
        if (a != b && b != c && a != c) {
            polygons.push_back({a, b, c});
        }
    }
    double bytesPerFace = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t before = HeapInUse();
        state.ResumeTiming();
        CGAL::Surface_mesh<Kernel::Point_3> mesh;
        CGAL::Polygon_mesh_processing::polygon_soup_to_polygon_mesh(points, polygons, mesh);
        benchmark::DoNotOptimize(mesh.number_of_faces());
        state.PauseTiming();
        bytesPerFace = static_cast<double>(HeapInUse() - before) / polygons.size();
        state.ResumeTiming();
    }
    state.counters["faces/s"] =
        benchmark::Counter(static_cast<double>(polygons.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/face"] = bytesPerFace;
}
BENCHMARK(BM_CgalSoupToSurfaceMesh)->Arg(0)->Arg(100)->ArgName("degenerate_every")->Unit(benchmark::kMillisecond);
#endif

// ---- One entity of the grid as items ----

void BM_ExtractEntity(benchmark::State& state) {
    // Shared by both argument values, so the grid is built once.
    static const RkgCountedPtr<RkPolyBrepData> data = Grid(0);
    RkBrepExtractParameters parameters;
    parameters.FaceIndex = 5000;
    parameters.WholeFaces = static_cast<std::uint8_t>(state.range(0));
    for (auto _ : state) {
        // A fresh array for each iteration, so items do not accumulate from one extraction to the
        // next.
        RkgArray<RkgCountedPtr<RkRepresentationItem>> items;
        benchmark::DoNotOptimize(data->ExtractEntity(parameters, nullptr, items));
    }
    state.SetLabel(state.range(0) != 0 ? "poly B-rep model (the pool's 50 625 points copied)" : "planar B-rep");
}
BENCHMARK(BM_ExtractEntity)->Arg(0)->Arg(1)->ArgName("as_poly")->Unit(benchmark::kMicrosecond);

// ---- Face-organised stored forms over the grid ----

void BM_StoredArrayFromPolyBrep(benchmark::State& state) {
    long allocations = 0;
    // Kept outside the loop because the grid exists only within an iteration, while the counters
    // are computed afterwards.
    std::uint32_t entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Source and target are made anew with the timer paused, so each timed call fills an empty
        // container.
        const RkgCountedPtr<RkPolyBrepData> data = Grid(0);
        entities = data->GetNumberOfEntities();
        const RkgCountedPtr<RkStoredArrayOfSolidFaceTessData> stored(new RkStoredArrayOfSolidFaceTessData);
        (void)stored->SetFlags(0x10);
        state.ResumeTiming();
        // Read after the grid and the container exist, so their own allocations stay out of the
        // count.
        const long before = palvex::bench::AllocationCount();
        benchmark::DoNotOptimize(stored->SetFromPolyBrepData(data));
        allocations = palvex::bench::AllocationCount() - before;
    }
    state.counters["entities/s"] = benchmark::Counter(entities, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["allocations/entity"] = static_cast<double>(allocations) / entities;
}
BENCHMARK(BM_StoredArrayFromPolyBrep)->Unit(benchmark::kMillisecond);

void BM_DeferredBuildAndConvert(benchmark::State& state) {
    std::uint32_t entities = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const RkgCountedPtr<RkPolyBrepData> data = Grid(0);
        entities = data->GetNumberOfEntities();
        const RkgCountedPtr<RkStoredArrayOfSolidFaceTessDataPolyFace> stored(
            new RkStoredArrayOfSolidFaceTessDataPolyFace);
        (void)stored->SetFlags(0x10);
        state.ResumeTiming();
        benchmark::DoNotOptimize(stored->SetFromPolyBrepData(data));
        // Works on what the preceding call stored, so the order matters; the reported time covers
        // both steps together.
        benchmark::DoNotOptimize(stored->MakePolyFaces());
    }
    state.counters["entities/s"] = benchmark::Counter(entities, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_DeferredBuildAndConvert)->Unit(benchmark::kMillisecond);

}  // namespace

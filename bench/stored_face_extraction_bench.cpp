// Lifting entities and faces out of a stored tessellation of 10^6 points:
// a 1000 x 1000 grid, one face of 999 strips (one per grid row, 2000
// vertices each) and 100 faces of 9 990 loose triangles each over the same
// points. Rows:
// - EntityExtraction: 1000 single-entity extractions (MakeEntityTessData)
//   per iteration, entity i of the strip face, the container released;
// - EntityPolyBrepModel: the same wrapped in poly B-rep models;
// - FaceExtraction: one 9 990-triangle face copied (MakeCalcTessData);
// - WholeSourceMapsAlone: what one extraction costs when its two maps span
//   the whole source (a table of 10^6 entries each, filled): the floor a
//   whole-source map would put under every single-entity extraction.

#include <cstdint>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "geometry/RkPolyBrepModel.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

constexpr std::uint32_t kSide = 1000;
constexpr std::uint32_t kPoints = kSide * kSide;
constexpr std::uint32_t kStrips = kSide - 1;
constexpr std::uint32_t kTriangleFaces = 100;
constexpr std::uint32_t kTrianglesPerFace = 9990;
constexpr std::uint32_t kExtractions = 1000;

struct Grid {
    RkgCountedPtr<RkStoredSCalcTessData> tess{new RkStoredSCalcTessData};

    Grid() {
        RkStoredSCalcTessData& t = *tess;
        t.coordinates.Reserve(3 * kPoints);
        for (std::uint32_t p = 0; p < kPoints; ++p) {
            t.coordinates.Append(static_cast<float>(p % kSide));
            t.coordinates.Append(static_cast<float>(p / kSide));
            t.coordinates.Append(0.0f);
        }
        t.normals.Append(0.0f);
        t.normals.Append(0.0f);
        t.normals.Append(1.0f);
        RkgArray<std::uint32_t>& e = t.triangulatedIndices;
        // The strip face: row r runs along points of rows r and r + 1.
        RkAnySolidFaceTessData strips;
        strips.usedEntities = 0x0008;
        strips.startTriangulated = e.size;
        strips.triangulatedSizes.Append(kStrips);
        for (std::uint32_t r = 0; r < kStrips; ++r) {
            strips.triangulatedSizes.Append(2 * kSide);
            for (std::uint32_t c = 0; c < kSide; ++c) {
                e.Append(0);
                e.Append(3 * (r * kSide + c));
                e.Append(0);
                e.Append(3 * ((r + 1) * kSide + c));
            }
        }
        t.faces.Append(strips);
        // The triangle faces, each over its own band of the grid.
        for (std::uint32_t f = 0; f < kTriangleFaces; ++f) {
            RkAnySolidFaceTessData face;
            face.usedEntities = 0x0002;
            face.startTriangulated = e.size;
            face.triangulatedSizes.Append(kTrianglesPerFace);
            const std::uint32_t base = f * (kPoints / kTriangleFaces);
            for (std::uint32_t i = 0; i < kTrianglesPerFace; ++i) {
                const std::uint32_t p = base + i / 2 + (i / 2) / (kSide - 1);
                const std::uint32_t q[3] = {p, p + 1, p + kSide};
                for (const std::uint32_t v : q) {
                    e.Append(0);
                    e.Append(3 * v);
                }
            }
            t.faces.Append(face);
        }
    }
};

const Grid& TheGrid() {
    static const Grid grid;
    return grid;
}

void EntityExtraction(benchmark::State& state) {
    const Grid& grid = TheGrid();
    const RkAnySolidFaceTessData& face = grid.tess->faces.data[0];
    std::uint64_t points = 0;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kExtractions; ++i) {
            RkStoredSRawTessData* made = nullptr;
            if (face.MakeEntityTessData(*grid.tess, static_cast<std::int32_t>(i % kStrips), made) != 0) {
                state.SkipWithError("extraction failed");
                return;
            }
            const RkgCountedPtr<RkStoredSRawTessData> held(made);
            points += held->coordinates.size / 3;
        }
    }
    state.counters["extractions"] = benchmark::Counter(static_cast<double>(state.iterations()) * kExtractions,
                                                       benchmark::Counter::kIsRate);
    state.counters["points/extraction"] =
        static_cast<double>(points) / (static_cast<double>(state.iterations()) * kExtractions);
}
BENCHMARK(EntityExtraction)->Unit(benchmark::kMillisecond);

void EntityPolyBrepModel(benchmark::State& state) {
    const Grid& grid = TheGrid();
    const RkAnySolidFaceTessData& face = grid.tess->faces.data[0];
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < kExtractions; ++i) {
            RkPolyBrepModel* made = face.MakeEntityPolyBrepModel(*grid.tess, static_cast<std::int32_t>(i % kStrips));
            if (made == nullptr) {
                state.SkipWithError("model failed");
                return;
            }
            const RkgCountedPtr<RkPolyBrepModel> held(made);
            benchmark::DoNotOptimize(held.GetPointer());
        }
    }
    state.counters["models"] = benchmark::Counter(static_cast<double>(state.iterations()) * kExtractions,
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(EntityPolyBrepModel)->Unit(benchmark::kMillisecond);

void FaceExtraction(benchmark::State& state) {
    const Grid& grid = TheGrid();
    std::uint32_t f = 1;
    for (auto _ : state) {
        RkStoredSCalcTessData* made = nullptr;
        if (grid.tess->faces.data[f].MakeCalcTessData(*grid.tess, made) != 0) {
            state.SkipWithError("extraction failed");
            return;
        }
        const RkgCountedPtr<RkStoredSCalcTessData> held(made);
        benchmark::DoNotOptimize(held->coordinates.data);
        f = f % kTriangleFaces + 1;
    }
    state.counters["triangles"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTrianglesPerFace,
                                                     benchmark::Counter::kIsRate);
}
BENCHMARK(FaceExtraction)->Unit(benchmark::kMicrosecond);

void WholeSourceMapsAlone(benchmark::State& state) {
    for (auto _ : state) {
        for (int m = 0; m < 2; ++m) {
            std::unique_ptr<std::uint32_t[]> map(new std::uint32_t[kPoints]);
            for (std::uint32_t e = 0; e < kPoints; ++e) {
                map[e] = 0xFFFFFFFFu;
            }
            benchmark::DoNotOptimize(map.get());
            benchmark::ClobberMemory();
        }
    }
}
BENCHMARK(WholeSourceMapsAlone)->Unit(benchmark::kMicrosecond);

}  // namespace

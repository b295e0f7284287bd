// Point pool costs: merging coincident points on the tolerance grid with the
// three-step bucket table and with the table sized to the point count (the
// longest chain of each beside its time), OpenCASCADE's distance merge of the
// same points where its headers compile (else a distance merge of our own
// gives the count to set against the cell merge's), a plain std::unordered_map keyed
// by cell as a reference, quantising and dequantising, and transforming a
// normalized pool.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

#include "geometry/RkMatrix.h"
#include "tessellation/containers/PointMergeTable.h"
#include "tessellation/containers/RkPoolOfPoints.h"

#ifdef PALVEX_BENCH_OCCT
#include <Poly_MergeNodesTool.hxx>
#include <gp_XYZ.hxx>
#endif

namespace {

using palvex::detail::MergeTableSizing;

constexpr float kTolerance = 0.01f;

enum Input : std::int64_t { kRandom = 0, kGrid = 1 };

// Random points in a cube of 10 per side where every tenth point repeats an
// earlier one exactly: about 90 % distinct cells at tolerance 0.01.
void FillRandom(RkgArray<float>& values, std::uint32_t n) {
    std::mt19937 random(53);
    std::uniform_real_distribution<float> coordinate(0.0f, 10.0f);
    values.size = 0;
    values.Reserve(3 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        if (i % 10 == 9) {
            const std::uint32_t earlier = std::uniform_int_distribution<std::uint32_t>(0, i - 1)(random);
            const float* p = values.data + 3 * earlier;
            const float x = p[0], y = p[1], z = p[2];
            values.Append(x);
            values.Append(y);
            values.Append(z);
            continue;
        }
        values.Append(coordinate(random));
        values.Append(coordinate(random));
        values.Append(coordinate(random));
    }
}

// A regular grid of spacing 2.5 tolerances, each point a little inside its
// cell, in x-fastest order: nothing merges, every point is its own cell.
void FillGrid(RkgArray<float>& values, std::uint32_t n) {
    values.size = 0;
    values.Reserve(3 * n);
    const auto side = static_cast<std::uint32_t>(std::ceil(std::cbrt(static_cast<double>(n))));
    const float step = 2.5f * kTolerance;
    for (std::uint32_t i = 0; i < n; ++i) {
        values.Append(static_cast<float>(i % side) * step + 0.1f * kTolerance);
        values.Append(static_cast<float>((i / side) % side) * step + 0.1f * kTolerance);
        values.Append(static_cast<float>(i / (side * side)) * step + 0.1f * kTolerance);
    }
}

void Fill(RkgArray<float>& values, std::int64_t input, std::uint32_t n) {
    if (input == kGrid) {
        FillGrid(values, n);
    } else {
        FillRandom(values, n);
    }
}

void SetPerPoint(benchmark::State& state, std::int64_t perIteration) {
    state.SetItemsProcessed(state.iterations() * perIteration);
    state.counters["ns_per_point"] =
        benchmark::Counter(static_cast<double>(state.iterations() * perIteration),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Points the pool's cell merge keeps of `source`, for the count rows.
double CellMergeKept(const RkgArray<float>& source) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    pool->Coordinates = source;
    RkgArray<std::uint32_t> remap;
    RkgCountedPtr<RkPoolOfPoints> merged;
    pool->MergePoints(kTolerance, remap, merged);
    return merged->Coordinates.size / 3;
}

// Restores the library's own choice whatever a run set.
class SizingScope {
public:
    explicit SizingScope(MergeTableSizing sizing) { palvex::detail::SetMergeTableSizing(sizing); }
    ~SizingScope() { palvex::detail::SetMergeTableSizing(MergeTableSizing::Automatic); }
};

// Arguments: point count, input, table (1 three-step, 2 sized).
void BM_MergePoints(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const auto sizing = static_cast<MergeTableSizing>(state.range(2));
    RkgArray<float> source;
    Fill(source, state.range(1), n);
    const SizingScope scope(sizing);
    std::uint32_t kept = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
        pool->Coordinates = source;
        state.ResumeTiming();
        RkgArray<std::uint32_t> remap;
        RkgCountedPtr<RkPoolOfPoints> merged;
        pool->MergePoints(kTolerance, remap, merged);
        kept = merged->Coordinates.size / 3;
        benchmark::DoNotOptimize(remap.data);
    }
    state.counters["kept"] = kept;
    state.counters["longest_chain"] = palvex::detail::LongestMergeChain(source, kTolerance, sizing);
    SetPerPoint(state, n);
}

// Normals are the points' directions from the cube's centre, merged at 0.05.
void BM_MergePointsAndNormals(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const auto sizing = static_cast<MergeTableSizing>(state.range(2));
    RkgArray<float> points;
    Fill(points, state.range(1), n);
    RkgArray<float> normals;
    normals.Reserve(points.size);
    for (std::uint32_t i = 0; i < points.size; i += 3) {
        const float x = points.data[i] - 5.0f, y = points.data[i + 1] - 5.0f, z = points.data[i + 2] - 5.0f;
        const float length = std::sqrt(x * x + y * y + z * z) + 1e-6f;
        normals.Append(x / length);
        normals.Append(y / length);
        normals.Append(z / length);
    }
    const float normalTolerance = 0.05f;
    const SizingScope scope(sizing);
    std::uint32_t keptPoints = 0;
    std::uint32_t keptNormals = 0;
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints);
        pool->Coordinates = points;
        pool->NormalCoordinates = normals;
        state.ResumeTiming();
        RkgArray<std::uint32_t> pointRemap;
        RkgArray<std::uint32_t> normalRemap;
        RkgCountedPtr<RkNormalizedPoolOfPoints> merged;
        pool->MergePointsAndNormals(kTolerance, normalTolerance, pointRemap, normalRemap, merged);
        keptPoints = merged->Coordinates.size / 3;
        keptNormals = merged->NormalCoordinates.size / 3;
        benchmark::DoNotOptimize(pointRemap.data);
        benchmark::DoNotOptimize(normalRemap.data);
    }
    state.counters["kept"] = keptPoints;
    state.counters["kept_normals"] = keptNormals;
    state.counters["longest_chain"] = palvex::detail::LongestMergeChain(points, kTolerance, sizing);
    state.counters["longest_chain_normals"] = palvex::detail::LongestMergeChain(normals, normalTolerance, sizing);
    SetPerPoint(state, n);
}

#ifdef PALVEX_BENCH_OCCT
// OpenCASCADE's node merge at the same tolerance, used as a plain merge map:
// no output mesh, positions only (a right smooth angle with opposite normals
// merged skips the normal test), degenerate triangles kept so that every
// point is bound. It merges points closer than the tolerance, where ours
// merges points of one cell, so both counts are shown.
void BM_MergeOpenCascade(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    Fill(source, state.range(1), n);
    std::vector<gp_XYZ> nodes(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        nodes[i] = gp_XYZ(source.data[3 * i], source.data[3 * i + 1], source.data[3 * i + 2]);
    }
    // Triples of consecutive points; the last is padded with its own last
    // point, which merges with itself at any tolerance.
    while (nodes.size() % 3 != 0) {
        nodes.push_back(nodes.back());
    }
    int occtKept = 0;
    for (auto _ : state) {
        Poly_MergeNodesTool tool(M_PI / 2.0, kTolerance, static_cast<int>(nodes.size() / 3));
        tool.SetMergeOpposite(true);
        tool.SetDropDegenerative(false);
        tool.ChangeOutput().Nullify();
        for (std::size_t i = 0; i < nodes.size(); i += 3) {
            tool.AddTriangle(&nodes[i]);
        }
        occtKept = tool.NbNodes();
        benchmark::DoNotOptimize(occtKept);
    }
    state.counters["kept"] = occtKept;
    state.counters["cell_kept"] = CellMergeKept(source);
    SetPerPoint(state, n);
}
#endif

// A distance merge of our own, for the count beside the cell merge's where
// OpenCASCADE's is not there: in index order a point joins the first earlier
// representative within the tolerance (Euclidean, searched over the 27 cells
// around it), or becomes one.
std::uint32_t DistanceMergeCount(const RkgArray<float>& source, float tolerance) {
    const std::uint32_t n = source.size / 3;
    const float s = 1.0f / tolerance;
    auto key = [](std::int64_t x, std::int64_t y, std::int64_t z) {
        return (static_cast<std::uint64_t>(x) & 0x1FFFFF) | ((static_cast<std::uint64_t>(y) & 0x1FFFFF) << 21) |
               ((static_cast<std::uint64_t>(z) & 0x1FFFFF) << 42);
    };
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> cells;
    cells.reserve(n);
    std::uint32_t kept = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float* p = source.data + 3 * i;
        const auto cx = static_cast<std::int64_t>(std::floor(p[0] * s));
        const auto cy = static_cast<std::int64_t>(std::floor(p[1] * s));
        const auto cz = static_cast<std::int64_t>(std::floor(p[2] * s));
        std::uint32_t found = 0xFFFFFFFF;
        for (std::int64_t dz = -1; dz <= 1; ++dz) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                for (std::int64_t dx = -1; dx <= 1; ++dx) {
                    const auto at = cells.find(key(cx + dx, cy + dy, cz + dz));
                    if (at == cells.end()) {
                        continue;
                    }
                    for (const std::uint32_t r : at->second) {
                        const float* q = source.data + 3 * r;
                        const double ex = p[0] - q[0], ey = p[1] - q[1], ez = p[2] - q[2];
                        if (r < found && ex * ex + ey * ey + ez * ez <= double(tolerance) * tolerance) {
                            found = r;
                        }
                    }
                }
            }
        }
        if (found == 0xFFFFFFFF) {
            cells[key(cx, cy, cz)].push_back(i);
            ++kept;
        }
    }
    return kept;
}

void BM_MergeDistanceReference(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    Fill(source, state.range(1), n);
    std::uint32_t kept = 0;
    for (auto _ : state) {
        kept = DistanceMergeCount(source, kTolerance);
        benchmark::DoNotOptimize(kept);
    }
    state.counters["kept"] = kept;
    state.counters["cell_kept"] = CellMergeKept(source);
    SetPerPoint(state, n);
}

// The same cells through a standard hash map: what a straightforward merge costs.
void BM_MergeReferenceUnorderedMap(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    Fill(source, state.range(1), n);
    struct CellHash {
        std::size_t operator()(const std::uint64_t& key) const noexcept { return key * 0x9E3779B97F4A7C15ull; }
    };
    for (auto _ : state) {
        std::unordered_map<std::uint64_t, std::uint32_t, CellHash> cells;
        cells.reserve(n);
        std::vector<std::uint32_t> mapping(n);
        const float s = 1.0f / kTolerance;
        for (std::uint32_t i = 0; i < n; ++i) {
            const float* p = source.data + 3 * i;
            const auto cx = static_cast<std::int64_t>(std::floor(p[0] * s));
            const auto cy = static_cast<std::int64_t>(std::floor(p[1] * s));
            const auto cz = static_cast<std::int64_t>(std::floor(p[2] * s));
            const std::uint64_t key = (static_cast<std::uint64_t>(cx) & 0x1FFFFF) |
                                      ((static_cast<std::uint64_t>(cy) & 0x1FFFFF) << 21) |
                                      ((static_cast<std::uint64_t>(cz) & 0x1FFFFF) << 42);
            mapping[i] = cells.try_emplace(key, i).first->second;
        }
        benchmark::DoNotOptimize(mapping.data());
    }
    SetPerPoint(state, n);
}

// Bytes moved per float: four read and four written either way.
void SetBytes(benchmark::State& state, std::uint32_t floats) {
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(floats) * 8);
}

void BM_QuantizeCoordinates(benchmark::State& state) {
    const auto floats = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    FillRandom(source, floats / 3);
    const double box[6] = {0, 0, 0, 10, 10, 10};
    std::vector<std::uint32_t> out(source.size);
    for (auto _ : state) {
        QuantizeCoordinates(source.data, source.size, box, 16, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, source.size);
}

void BM_DequantizeCoordinates(benchmark::State& state) {
    const auto floats = static_cast<std::uint32_t>(state.range(0));
    RkgArray<float> source;
    FillRandom(source, floats / 3);
    const double box[6] = {0, 0, 0, 10, 10, 10};
    std::vector<std::uint32_t> codes(source.size);
    QuantizeCoordinates(source.data, source.size, box, 16, codes.data());
    std::vector<float> out(source.size);
    for (auto _ : state) {
        DequantizeCoordinates(codes.data(), source.size, box, 16, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    SetBytes(state, source.size);
}

void BM_TransformNormalizedPool(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    RkNormalizedPoolOfPoints pool;
    FillGrid(pool.Coordinates, n);
    pool.NormalCoordinates = pool.Coordinates;
    RkMatrix matrix;
    matrix.RotationFromAngles(0.1, 0.2, 0.3, false);
    if (state.range(1) != 0) {
        matrix.Scale(1.0, 2.0, 1.0);  // non-uniform: normals through the inverse transpose
    }
    RkMatrix back(matrix);
    back.Invert();
    // There and back, so the values stay bounded however long it runs.
    for (auto _ : state) {
        pool.Transform(matrix);
        pool.Transform(back);
        benchmark::DoNotOptimize(pool.Coordinates.data);
    }
    SetPerPoint(state, 2 * static_cast<std::int64_t>(n));
}

void MergeArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"points", "grid", "table"});
    for (const std::int64_t n : {100000, 1000000}) {
        for (const std::int64_t input : {kRandom, kGrid}) {
            for (const auto sizing : {MergeTableSizing::ThreeStep, MergeTableSizing::SizedToCount}) {
                b->Args({n, input, static_cast<std::int64_t>(sizing)});
            }
        }
    }
}

void PeerArguments(benchmark::internal::Benchmark* b) {
    b->ArgNames({"points", "grid"});
    for (const std::int64_t n : {100000, 1000000}) {
        for (const std::int64_t input : {kRandom, kGrid}) {
            b->Args({n, input});
        }
    }
}

}  // namespace

BENCHMARK(BM_MergePoints)->Apply(MergeArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergePointsAndNormals)->Apply(MergeArguments)->Unit(benchmark::kMillisecond);
#ifdef PALVEX_BENCH_OCCT
BENCHMARK(BM_MergeOpenCascade)->Apply(PeerArguments)->Unit(benchmark::kMillisecond);
#endif
BENCHMARK(BM_MergeDistanceReference)->Apply(PeerArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MergeReferenceUnorderedMap)->Apply(PeerArguments)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QuantizeCoordinates)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DequantizeCoordinates)->Arg(10000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TransformNormalizedPool)->Args({100000, 0})->Args({100000, 1})->Unit(benchmark::kMicrosecond);

// Wires and line queries of stored faces at a B-rep model's size: 10^4 faces
// of 100 triangles each (10^6 triangles) tiling one grid, so every face
// borders its neighbours. Neighbour wires through the edge table that merges
// every face's border edges once (and, on 10^3 faces, a table sorted whole
// after every face, which gives the same records), corner wires of every
// face, and line hits on one face of 10^5 triangles.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/FaceBorderWires.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"
#include "tessellation/stored/iterators/RkAnyIteratorEntitiesBounds.h"

namespace {

// Faces of quadsU x quadsV quads in a facesU x facesV grid over shared
// points; each quad two loose triangles (normal 0).
void BuildGrid(RkStoredSCalcTessData& tess, std::uint32_t facesU, std::uint32_t facesV, std::uint32_t quadsU,
               std::uint32_t quadsV) {
    // Points on a line between two faces are stored once, so a row has one point more than its
    // quads. With 100 x 100 faces of 10 x 5 quads, nu is 1001 and nv is 501, which makes 501,501
    // points.
    const std::uint32_t nu = facesU * quadsU + 1;
    const std::uint32_t nv = facesV * quadsV + 1;
    tess.coordinates.Reserve(3 * nu * nv);
    for (std::uint32_t v = 0; v < nv; ++v) {
        for (std::uint32_t u = 0; u < nu; ++u) {
            tess.coordinates.Append(static_cast<float>(u));
            tess.coordinates.Append(static_cast<float>(v));
            tess.coordinates.Append(0.0f);
        }
    }
    tess.normals.Append(0.0f);
    tess.normals.Append(0.0f);
    tess.normals.Append(1.0f);
    // Gives the place of a point's x in the coordinate array, not the point's number. In a grid
    // with nu = 1001, point (1, 1) is 3 * (1001 + 1) = 3006.
    const auto point = [&](std::uint32_t u, std::uint32_t v) { return 3 * (v * nu + u); };
    tess.faces.Reserve(facesU * facesV);
    // Twelve indices per quad: two triangles of three corners, each corner a normal index and a
    // point index.
    tess.triangulatedIndices.Reserve(facesU * facesV * quadsU * quadsV * 12);
    for (std::uint32_t fv = 0; fv < facesV; ++fv) {
        for (std::uint32_t fu = 0; fu < facesU; ++fu) {
            RkAnySolidFaceTessData face;
            face.usedEntities = FaceTessTriangle;
            // Must be read before this face's corners are appended. With 50 quads a face, face f
            // starts at 600 * f.
            face.startTriangulated = tess.triangulatedIndices.size;
            // A count of triangles, not of indices: 100 for 10 x 5 quads, while 600 indices
            // follow.
            face.triangulatedSizes.Append(2 * quadsU * quadsV);
            // The normal index goes first, then the point. Every corner uses offset 0, the single
            // +z normal appended above.
            const auto put = [&](std::uint32_t p) {
                tess.triangulatedIndices.Append(0u);
                tess.triangulatedIndices.Append(p);
            };
            for (std::uint32_t q = 0; q < quadsV; ++q) {
                for (std::uint32_t r = 0; r < quadsU; ++r) {
                    const std::uint32_t u = fu * quadsU + r;
                    const std::uint32_t v = fv * quadsV + q;
                    // Both triangles turn counterclockwise seen from +z and run along the shared
                    // diagonal in opposite directions. A flipped corner order would make that
                    // diagonal look like two edges of the same direction.
                    put(point(u, v));
                    put(point(u + 1, v));
                    put(point(u + 1, v + 1));
                    put(point(u, v));
                    put(point(u + 1, v + 1));
                    put(point(u, v + 1));
                }
            }
            tess.faces.Append(face);
        }
    }
}

// Empties the wires of the whole tessellation while points and triangles stay. The shared index
// array and the records of each face have to be reset together, or a face would keep sizes that
// describe indices no longer there.
void ClearWires(RkStoredSCalcTessData& tess) {
    tess.wireIndices.size = 0;
    for (std::uint32_t f = 0; f < tess.faces.size; ++f) {
        tess.faces.data[f].wireSizes.size = 0;
        tess.faces.data[f].wireEdgeNumbers.size = 0;
        tess.faces.data[f].startWire = 0;
    }
}

// Built once, on the first call, and kept until the process ends. BM_NeighbourWires and
// BM_ComputeWireEdges both write their wires into this one object, so each clears them at the
// start of an iteration.
RkStoredSCalcTessData& ModelGrid() {
    static RkStoredSCalcTessData* grid = [] {
        auto* tess = new RkStoredSCalcTessData;
        BuildGrid(*tess, 100, 100, 10, 5);
        return tess;
    }();
    return *grid;
}

void BM_NeighbourWires(benchmark::State& state) {
    RkStoredSCalcTessData& tess = ModelGrid();
    std::uint64_t records = 0;
    for (auto _ : state) {
        ClearWires(tess);
        RkTessConversionBuffer table;
        // Two passes are needed: the face across an edge may have a higher number, so its border
        // has to be in the table before any wires are built. Face 0, for instance, borders faces 1
        // and 100 in this grid.
        for (std::uint32_t f = 0; f < tess.faces.size; ++f) {
            tess.faces.data[f].CollectBorderEdges(tess, f, table);
        }
        for (std::uint32_t f = 0; f < tess.faces.size; ++f) {
            tess.faces.data[f].BuildNeighbourWires(tess, f, table);
        }
        // The table lives for one iteration only, so its size is taken here. The counters below
        // therefore show the last iteration, not a sum.
        records = table.Edges().size;
        benchmark::DoNotOptimize(tess.wireIndices.data);
    }
    state.counters["faces"] = tess.faces.size;
    state.counters["edge_records"] = static_cast<double>(records);
    state.counters["wire_indices"] = tess.wireIndices.size;
}
BENCHMARK(BM_NeighbourWires)->Unit(benchmark::kMillisecond)->Iterations(3);

// The edge table as a face-by-face entry builds it: each face's border
// edges looked up among the records before it, then the whole table sorted.
std::vector<RkTessEdge> TableSortedPerFace(const RkStoredSCalcTessData& tess, std::uint32_t faces) {
    // Reference for the table that RkTessConversionBuffer builds. The table is in sorted order
    // whenever a new face starts, which the binary search relies on; sorting it again after each
    // face is the cost this version shows.
    std::vector<RkTessEdge> table;
    RkgArray<RkTessEdge> found;
    RkgArray<std::uint32_t> ring;
    for (std::uint32_t f = 0; f < faces; ++f) {
        found.size = 0;
        RkAnyIteratorEntitiesBounds outlines(&tess.faces.data[f], &tess);
        while (outlines.GetNext(ring) == 0) {
            palvex::detail::AppendRingSteps(ring, found);
        }
        // Only the first `border` entries of `found` are read after this call; whatever stands
        // behind them is ignored.
        const std::uint32_t border = palvex::detail::KeepBorderEdges(found);
        // The search covers only the records of earlier faces. Those appended for the current face
        // lie behind this mark, still unsorted, and would break the binary search.
        const std::size_t before = table.size();
        for (std::uint32_t i = 0; i < border; ++i) {
            const RkTessEdge& e = found.data[i];
            // Taken anew for each edge, because push_back below may move the table and leave older
            // iterators invalid.
            const auto end = table.begin() + static_cast<std::ptrdiff_t>(before);
            const auto at = std::lower_bound(table.begin(), end, e, palvex::detail::TessEdgeLess);
            if (at != end && CompareTessEdges(*at, e) == 0) {
                // The edge is already there from an earlier face, so this face becomes its other
                // side. A line between faces 0 and 1 enters as (0, 0xFFFFFFFF) and becomes (0, 1)
                // when face 1 is handled; an edge on the rim of the grid keeps 0xFFFFFFFF.
                at->secondFace = f;
            } else {
                table.push_back(RkTessEdge{e.first, e.second, f, 0xFFFFFFFF});
            }
        }
        std::sort(table.begin(), table.end(), palvex::detail::TessEdgeLess);
    }
    return table;
}

// 40 x 25 faces of 100 triangles, 10^5 triangles in all. The two border edge benchmarks share it
// and build no wires in it, so nothing is cleared between iterations.
RkStoredSCalcTessData& SmallGrid() {
    static RkStoredSCalcTessData* grid = [] {
        auto* tess = new RkStoredSCalcTessData;
        BuildGrid(*tess, 40, 25, 10, 5);
        return tess;
    }();
    return *grid;
}

void BM_BorderEdgesSortedPerFace(benchmark::State& state) {
    RkStoredSCalcTessData& tess = SmallGrid();
    std::size_t records = 0;
    for (auto _ : state) {
        const std::vector<RkTessEdge> table = TableSortedPerFace(tess, tess.faces.size);
        records = table.size();
        benchmark::DoNotOptimize(table.data());
    }
    state.counters["faces"] = tess.faces.size;
    state.counters["edge_records"] = static_cast<double>(records);
}
BENCHMARK(BM_BorderEdgesSortedPerFace)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_BorderEdgesMergedOnce(benchmark::State& state) {
    RkStoredSCalcTessData& tess = SmallGrid();
    double same = 0;
    for (auto _ : state) {
        RkTessConversionBuffer table;
        for (std::uint32_t f = 0; f < tess.faces.size; ++f) {
            tess.faces.data[f].CollectBorderEdges(tess, f, table);
        }
        // Edges() is called before the timer stops, so work done inside that call counts towards
        // the figure.
        benchmark::DoNotOptimize(table.Edges().data);
        state.PauseTiming();
        const std::vector<RkTessEdge> reference = TableSortedPerFace(tess, tess.faces.size);
        const RkgArray<RkTessEdge>& edges = table.Edges();
        // The sizes are compared first, which keeps reference[i] in range. The loop ends at the
        // first difference, so same_table is 1 only if the records agree in order, points and both
        // faces.
        same = reference.size() == edges.size ? 1 : 0;
        for (std::uint32_t i = 0; same != 0 && i < edges.size; ++i) {
            const RkTessEdge& a = edges.data[i];
            const RkTessEdge& b = reference[i];
            same = a.first == b.first && a.second == b.second && a.firstFace == b.firstFace &&
                           a.secondFace == b.secondFace
                       ? 1
                       : 0;
        }
        state.ResumeTiming();
    }
    state.counters["faces"] = tess.faces.size;
    state.counters["same_table"] = same;
}
BENCHMARK(BM_BorderEdgesMergedOnce)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ComputeWireEdges(benchmark::State& state) {
    RkStoredSCalcTessData& tess = ModelGrid();
    for (auto _ : state) {
        // Drops the wires of the previous iteration, or those BM_NeighbourWires left in the shared
        // grid.
        ClearWires(tess);
        RkgArray<RkFaceEdgePair> pairs;
        for (std::uint32_t f = 0; f < tess.faces.size; ++f) {
            tess.faces.data[f].ComputeWireEdges(tess, tess.coordinates.data, 30.0, 0, pairs);
        }
        benchmark::DoNotOptimize(tess.wireIndices.data);
    }
    state.counters["faces"] = tess.faces.size;
    state.counters["wire_indices"] = tess.wireIndices.size;
}
BENCHMARK(BM_ComputeWireEdges)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_IntersectLine(benchmark::State& state) {
    // One face of 250 x 200 quads: 10^5 triangles.
    static RkStoredSCalcTessData* face = [] {
        auto* tess = new RkStoredSCalcTessData;
        BuildGrid(*tess, 1, 1, 250, 200);
        return tess;
    }();
    // A fixed seed, so each call of the benchmark starts the same sequence of lines again.
    std::mt19937 rng(56);
    // The ranges match the face, which spans 0 to 250 in x and 0 to 200 in y at z = 0. A line
    // starting at z = 1 and pointing down thus aims at the face whatever is drawn.
    std::uniform_real_distribution<double> u(0.0, 250.0);
    std::uniform_real_distribution<double> v(0.0, 200.0);
    const RkAnySolidFaceTessData& record = face->faces.data[0];
    std::uint64_t hits = 0;
    for (auto _ : state) {
        Point3 hit;
        hits += record.IntersectLine(face->coordinates.data, face->triangulatedIndices.data, Point3(u(rng), v(rng), 1),
                                     Point3(0, 0, -1), nullptr, 1e-9, hit, nullptr);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["triangles"] = record.GetNumberOfTriangles();
    state.counters["queries_per_s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
    // The returned values are summed, so the share is 1 when each query returns 1.
    state.counters["hit_share"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IntersectLine)->Unit(benchmark::kMillisecond);

}  // namespace

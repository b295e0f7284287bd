// Queries on stored faces.
//
// NextEdgeChain: the chains round one face of an n-gon whose edges border
// one other face (one closed chain) or a new neighbour every 8 edges (n / 8
// open chains), at n = 10 000 and 100 000; each iteration selects the face's
// edges and takes every chain. Beside it the same walk by a scan of the
// selection per step (the rule read plainly), which grows with n squared:
// the growth from 10 k to 100 k is the figure to read (about 10 for a walk
// linear in n).

#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

constexpr std::uint32_t kNone = 0xFFFFFFFFu;

// Vertex k to k + 1 round an n-gon around face 1; the other side is face 2,
// or face 2 + k / 8 when `neighbours` is set.
void FillRing(RkTessConversionBuffer& set, std::uint32_t n, bool neighbours) {
    RkgArray<RkTessEdge>& edges = set.EditEdges();
    edges.Reserve(n);
    for (std::uint32_t k = 0; k < n; ++k) {
        RkTessEdge e;
        const std::uint32_t a = k;
        const std::uint32_t b = (k + 1) % n;
        e.first = a < b ? a : b;
        e.second = a < b ? b : a;
        e.firstFace = 1;
        e.secondFace = neighbours ? 2 + k / 8 : 2;
        edges.Append(e);
    }
}

void BM_NextEdgeChain(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const bool neighbours = state.range(1) != 0;
    RkTessConversionBuffer set;
    FillRing(set, n, neighbours);
    RkgArray<std::uint32_t> points;
    points.Reserve(2 * n);
    std::uint64_t chains = 0;
    for (auto _ : state) {
        (void)set.SelectFaceEdges(n, 1);
        points.size = 0;
        std::uint32_t cursor = kNone;
        for (;;) {
            std::uint32_t added = 0;
            bool closed = false;
            if (NextEdgeChain(set, points, added, cursor, closed) != 0) {
                break;
            }
            ++chains;
        }
        benchmark::DoNotOptimize(points.data);
    }
    state.counters["edges"] = n;
    state.counters["chains"] = static_cast<double>(chains) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_NextEdgeChain)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"edges", "neighbours"})
    ->Unit(benchmark::kMillisecond);

// The chain rule as a scan of the whole selection for each step.
std::uint64_t ScanChains(const std::vector<RkTessEdge>& selected, std::vector<std::uint32_t>& out) {
    std::vector<char> used(selected.size(), 0);
    std::size_t remaining = selected.size();
    std::uint32_t cursor = kNone;
    std::uint64_t chains = 0;
    while (remaining > 0) {
        std::size_t start = selected.size();
        bool reversed = false;
        for (std::size_t s = 0; cursor != kNone && s < selected.size() && start == selected.size(); ++s) {
            if (used[s] == 0 && (selected[s].first == cursor || selected[s].second == cursor)) {
                start = s;
                reversed = selected[s].first != cursor;
            }
        }
        for (std::size_t s = 0; s < selected.size() && start == selected.size(); ++s) {
            if (used[s] == 0) {
                start = s;
            }
        }
        const RkTessEdge e0 = selected[start];
        const std::uint32_t s0 = reversed ? e0.second : e0.first;
        std::uint32_t x = reversed ? e0.first : e0.second;
        out.push_back(s0);
        out.push_back(x);
        used[start] = 1;
        --remaining;
        ++chains;
        cursor = x;
        for (;;) {
            std::size_t next = selected.size();
            for (std::size_t s = 0; s < selected.size() && next == selected.size(); ++s) {
                const RkTessEdge& e = selected[s];
                if (used[s] == 0 && e.firstFace == e0.firstFace && e.secondFace == e0.secondFace &&
                    (e.first == x || e.second == x)) {
                    next = s;
                }
            }
            if (next == selected.size()) {
                break;
            }
            x = selected[next].first == x ? selected[next].second : selected[next].first;
            used[next] = 1;
            --remaining;
            out.push_back(x);
            cursor = x;
            if (x == s0) {
                cursor = kNone;
                break;
            }
        }
    }
    return chains;
}

void BM_NextEdgeChainScanBaseline(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const bool neighbours = state.range(1) != 0;
    RkTessConversionBuffer set;
    FillRing(set, n, neighbours);
    const RkgArray<RkTessEdge>& edges = set.Edges();
    const std::vector<RkTessEdge> selected(edges.data, edges.data + edges.size);
    std::vector<std::uint32_t> out;
    out.reserve(2 * n);
    std::uint64_t chains = 0;
    for (auto _ : state) {
        out.clear();
        chains += ScanChains(selected, out);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["edges"] = n;
    state.counters["chains"] = static_cast<double>(chains) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
BENCHMARK(BM_NextEdgeChainScanBaseline)
    ->ArgsProduct({{10000, 100000}, {0, 1}})
    ->ArgNames({"edges", "neighbours"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

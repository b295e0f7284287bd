// A block tree's estimate and placed box visit every entity once, each at
// the cost of its kind (a 3D circle projects its eight box corners on the
// plane). The pattern table compares a new pattern with every entry, line
// by line for hatchings; given-picture patterns compare float by float.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkupTessData.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"
#include "tessellation/RkGraphicParameters.h"
#include "visual/styles/RkPatterns.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwVertices.h"
#include "visual/drawing/RkHatchingPattern.h"
#include "visual/drawing/RkVPicturePattern.h"

namespace {

constexpr std::uint32_t kBlocks = 100;
constexpr std::uint32_t kEntitiesPerBlock = 100;

// StartSession runs once, on the first call, because its result initialises a function-local
// static; later calls only fetch the running session.
RkStepSession& Session() {
    static const bool started = StartSession(0, nullptr) == 0;
    benchmark::DoNotOptimize(started);
    return palvex::detail::RequireSession();
}

// Call this after the timing loop, when state.iterations() holds the full count. The counter
// divides iterations times items by the elapsed time and kInvert flips the result, so it reads as
// seconds per item rather than items per second.
void PerItem(benchmark::State& state, std::int64_t items, const char* name) {
    state.SetItemsProcessed(state.iterations() * items);
    state.counters[name] = benchmark::Counter(static_cast<double>(state.iterations() * items),
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

struct Tree {
    RkgCountedPtr<RkDrawingBlock> root;
    // Each block is given its system as a raw pointer, so the references held here keep the
    // systems alive as long as the Tree.
    std::vector<RkgCountedPtr<RkCoordinateSystem>> systems;
};

// 100 blocks, each placed by a shift and nested in the previous one, each
// with a third each of 2D B-spline segments, 3D circles over a plane and
// 10-point vertex sets.
Tree BuildTree() {
    Tree tree;
    RkgCountedPtr<RkgSurface> plane;
    MakePlane(RkgAxis2Placement(), plane);
    // Points at the block made in the previous pass, so the blocks form a single chain 100 levels
    // deep rather than 100 siblings under the root.
    RkDrawingBlock* parent = nullptr;
    for (std::uint32_t b = 0; b < kBlocks; ++b) {
        RkDrawingBlock* raw = nullptr;
        RkDrawingBlock::Create(raw);
        RkgCountedPtr<RkDrawingBlock> block(raw);
        RkgAxis2Placement placement;
        placement.Initialize(Point3(1, 0.5, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
        tree.systems.emplace_back(new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
        block->SetCoordinateSystem(tree.systems.back().GetPointer());
        for (std::uint32_t e = 0; e < kEntitiesPerBlock; ++e) {
            // The kinds alternate by e % 3. With e running from 0 to 99 that gives 34 segments, 33
            // circles and 33 vertex sets per block.
            if (e % 3 == 0) {
                RkgCountedPtr<RkgCurve> segment;
                MakeLineSegment(Point3(e, 0, 0), Point3(e + 1.0, 2, 0), 2, segment);
                RkDrwCurve* curve = nullptr;
                RkDrwCurve::Create(segment.GetPointer(), curve);
                block->AddEntity(RkgCountedPtr<RkDrwEntity>(curve));
            } else if (e % 3 == 1) {
                RkgAxis2Placement centre;
                centre.Initialize(Point3(e, 1, 2), Point3(1, 0, 0), Point3(0, 1, 0), 0);
                RkgCountedPtr<RkgCurve> circle;
                // Radii cycle with e: 1.5 for e = 1, 4.5 for e = 4, 0.5 for e = 7.
                MakeCircle(centre, 0.5 + e % 7, circle);
                RkDrwCurve3D* curve = nullptr;
                RkDrwCurve3D::Create(circle.GetPointer(), plane.GetPointer(), curve);
                block->AddEntity(RkgCountedPtr<RkDrwEntity>(curve));
            } else {
                RkDrwVertices* vertices = nullptr;
                RkDrwVertices::Create(vertices);
                for (int p = 0; p < 10; ++p) {
                    // For e = 2 the points run from (2, 0) to (2.9, 9).
                    vertices->AddPoint(Point2(e + p * 0.1, p));
                }
                block->AddEntity(RkgCountedPtr<RkDrwEntity>(vertices));
            }
        }
        if (parent == nullptr) {
            tree.root = block;
        } else {
            parent->AddBlock(block);
        }
        parent = block.GetPointer();
    }
    return tree;
}

void BM_EstimatePointCount(benchmark::State& state) {
    Session();
    // Built before the loop, so the time covers only the traversal of the 10,000 entities.
    const Tree tree = BuildTree();
    const RkGraphicParameters parameters;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->EstimatePointCount(parameters));
    }
    PerItem(state, kBlocks * kEntitiesPerBlock, "time_per_entity");
}
BENCHMARK(BM_EstimatePointCount);

void BM_ComputePlacedBoundingBox(benchmark::State& state) {
    Session();
    const Tree tree = BuildTree();
    Box3 box;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tree.root->ComputePlacedBoundingBox(nullptr, box));
    }
    PerItem(state, kBlocks * kEntitiesPerBlock, "time_per_entity");
}
BENCHMARK(BM_ComputePlacedBoundingBox);

RkgCountedPtr<RkPattern> Hatching(std::uint32_t seed) {
    RkHatchingPattern* raw = nullptr;
    RkHatchingPattern::Create(raw);
    for (std::uint32_t i = 0; i < 8; ++i) {
        auto* line = new RkHatchingPatternLine();
        line->offset = Point2(0, 1 + i);
        line->start = Point2(seed, i);
        line->angle = 0.1f * static_cast<float>(i);
        raw->AddLine(line);
    }
    return RkgCountedPtr<RkPattern>(raw);
}

// Each iteration stores n distinct patterns into an emptied table, then each
// once more (found again): 2n stores.
void BM_PatternsFindOrAdd(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    // This is the session's own table, not a local one, so its content outlasts the benchmark
    // unless cleared.
    RkPatterns& table = Session().Patterns();
    std::vector<RkgCountedPtr<RkPattern>> patterns;
    for (std::uint32_t i = 0; i < n; ++i) {
        patterns.push_back(Hatching(i));
    }
    for (auto _ : state) {
        table.Clear();
        // Pattern i meets i entries already stored, which makes n(n - 1)/2 pattern comparisons for
        // this pass: 4,950 for n = 100 and 499,500 for n = 1000.
        for (const auto& pattern : patterns) {
            benchmark::DoNotOptimize(table.FindOrAdd(pattern, nullptr));
        }
        for (const auto& pattern : patterns) {
            // A fresh hatching with the same seed forces a match by content, not by pointer. The
            // address difference recovers the index, which works only because the loop variable is
            // a reference into the contiguous vector. Building the hatching is part of the
            // measured time.
            benchmark::DoNotOptimize(table.FindOrAdd(Hatching(static_cast<std::uint32_t>(&pattern - &patterns[0])),
                                                     nullptr));
        }
    }
    table.Clear();
    PerItem(state, 2 * static_cast<std::int64_t>(n), "time_per_store");
}
BENCHMARK(BM_PatternsFindOrAdd)->Arg(100)->Arg(1000);

void BM_VPicturePatternIsSame(benchmark::State& state) {
    // Each call builds a new picture of 33,334 points, 33,333 from the loop and one closing the
    // line, or 100,002 coordinates.
    auto picture = [] {
        RkgCountedPtr<RkMarkupTessData> data(new RkMarkupTessData());
        data->BeginPolyLine();
        for (int i = 0; i < 100000 / 3; ++i) {
            data->AddPolyLinePoint(Point3(i, i * 0.5, 0));
        }
        data->AddPolyLinePoint(Point3(1, 1, 0));
        data->EndPolyLine();
        return data;
    };
    RkVPicturePattern* a = nullptr;
    RkVPicturePattern* b = nullptr;
    RkVPicturePattern::CreateFromPicture(picture(), Point2(1, 1), a);
    // A second, separately built picture with equal values means no early difference can end the
    // comparison.
    RkVPicturePattern::CreateFromPicture(picture(), Point2(1, 1), b);
    const RkgCountedPtr<RkVPicturePattern> first(a);
    const RkgCountedPtr<RkVPicturePattern> second(b);
    for (auto _ : state) {
        benchmark::DoNotOptimize(first->IsSame(*second));
    }
    PerItem(state, 1, "time_per_call");
}
BENCHMARK(BM_VPicturePatternIsSame);

}  // namespace

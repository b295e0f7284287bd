// The markup representation engine's drawing core: points placed through
// the drawing state, frame contours of every type, frame drawing into a
// buffer, anchors with segment crossings, the twenty terminators, circles
// and cones, and the parameter assignment a request copies. Rates are
// points (or calls) per second. No peer library draws these shapes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/DrawingPrimitives.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/RkKRiMarkup.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"

namespace {

// The static's initializer runs on the first call only, so the benchmarks that call this share one
// session and later calls cost a mere check.
void Session() {
    static const bool started = StartSession(0, nullptr) == 0;
    benchmark::DoNotOptimize(started);
}

// All types get the same box, centre and radius, so rows differ by contour and not by size. The
// centre (5, 2) is half of the 10 by 4 box, and the radius 5 is half its width. SetType comes
// last, after the dimensions are in place.
RkKRiFrame Frame(std::uint32_t type) {
    RkKRiFrame frame;
    frame.BoxWidth = 10.0f;
    frame.BoxHeight = 4.0f;
    frame.Centre = Point2(5, 2);
    frame.Radius = 5.0f;
    frame.SetType(type);
    return frame;
}

// The matrix is composed before the loop, so the timing covers TransformPoint alone.
// BM_TransformPointFourDeep feeds the same points through a deeper stack, which lets the two rates
// be compared.
void BM_StateTransformPoint(benchmark::State& state) {
    RkKGraphicState graphics;
    graphics.Translate(1, 2, 3);
    graphics.RotateZ(30);
    graphics.Scale(2, 2, 2);
    double x = 0.0;
    for (auto _ : state) {
        const double* p = graphics.TransformPoint(x, 1.0, 0.0);
        benchmark::DoNotOptimize(p[0]);
        // Moving x gives a new argument in each pass, so the result can't be computed once and
        // reused. After 1000 passes x has moved by about 1.
        x += 1e-3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StateTransformPoint);

// Push and pop are balanced within a pass. Without the pop the stack would grow with the iteration
// count and the products would pile up, so later passes would measure something else.
void BM_StatePushMultiplyPop(benchmark::State& state) {
    RkKGraphicState graphics;
    RkMatrix m;
    m.RotationFromAngles(0, 0, 15, true);
    for (auto _ : state) {
        graphics.PushMatrix();
        graphics.MultMatrix(m);
        graphics.Translate(1, 0, 0);
        // The element is read before PopMatrix, while the product of this pass is still the
        // current matrix. After the pop it would show the saved matrix, and the work in between
        // would not be observed.
        benchmark::DoNotOptimize(graphics.GetMatrix()[12]);
        graphics.PopMatrix();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StatePushMultiplyPop);

// Contours of the 77 types, one after the other; points per second.
void BM_FrameContoursAllTypes(benchmark::State& state) {
    const RkMarkupTessParam parameters;
    // The 77 frames are prepared outside the loop; only contour building is timed. The bound must
    // match the DenseRange of BM_ContourAndCrossingPerType, which covers the same types one by
    // one.
    RkKRiFrame frames[77];
    for (std::uint32_t t = 0; t < 77; ++t) {
        frames[t] = Frame(t);
    }
    std::uint64_t points = 0;
    for (auto _ : state) {
        for (const RkKRiFrame& frame : frames) {
            // The lists and the state are new for each frame, so contour.size counts this frame's
            // points only. The allocations made while the lists grow are part of the measured
            // time.
            RkKRiFrame::PointList contour;
            RkKRiFrame::BreakList breaks;
            RkKGraphicState graphics;
            frame.BuildContour(contour, breaks, graphics, parameters, true);
            points += contour.size;
            benchmark::DoNotOptimize(contour.data);
        }
    }
    // The sum already runs over all passes, so it isn't multiplied by the iteration count as in
    // the benchmarks that count calls.
    state.SetItemsProcessed(static_cast<std::int64_t>(points));
}
BENCHMARK(BM_FrameContoursAllTypes);

// A rounded box and a double dashed circle drawn into one buffer.
void BM_FrameDraw(benchmark::State& state) {
    // Called ahead of the loop, which keeps the session start out of the timing.
    Session();
    const RkMarkupTessParam parameters;
    const RkKRiFrame rounded = Frame(10);
    const RkKRiFrame dashed = Frame(19);
    std::uint64_t floats = 0;
    for (auto _ : state) {
        // A new buffer per pass keeps the output from growing across iterations; its growth from
        // empty is part of the cost.
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        rounded.Draw(buffer, graphics, parameters);
        dashed.Draw(buffer, graphics, parameters);
        floats += buffer.Floats().size;
    }
    // Three floats count as one point, so 300 floats in the buffer add 100 to the rate.
    state.SetItemsProcessed(static_cast<std::int64_t>(floats / 3));
}
BENCHMARK(BM_FrameDraw);

// One item is a whole round: nine anchor lookups and one segment query. The rate is therefore
// rounds per second, not lookups per second.
void BM_FrameAnchorsAndCrossings(benchmark::State& state) {
    const RkMarkupTessParam parameters;
    const RkKRiFrame frame = Frame(16);
    static constexpr std::int32_t kCodes[9] = {0, 1, 2, 10, 11, 12, 20, 21, 22};
    for (auto _ : state) {
        RkKGraphicState graphics;
        Point3 point;
        for (const std::int32_t code : kCodes) {
            // Each lookup is given the same point, so the value observed after the loop is what
            // the last code, 22, left there.
            frame.GetAnchorPoint(code, point, graphics, parameters);
        }
        RkKRiFrame::PointList crossings;
        // The segment starts at the frame's centre and ends far outside. It climbs 7 over a run of
        // 25, so on a plain box from (0, 0) to (10, 4) it would leave through the right side, at x
        // = 10 and y = 2 + 5 * 7 / 25 = 3.4.
        const bool found = frame.IntersectSegment(Point3(5, 2, 0), Point3(30, 9, 0), crossings, graphics,
                                                  parameters, true, true, false, true);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(point.x);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameAnchorsAndCrossings);

void BM_ArrowsAllKinds(benchmark::State& state) {
    RkKRiArrow arrows[20];
    for (std::uint8_t k = 0; k < 20; ++k) {
        arrows[k].kind = k;
    }
    for (auto _ : state) {
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        // Summing the returned values and observing the sum once keeps all twenty results in use.
        double covered = 0.0;
        for (const RkKRiArrow& arrow : arrows) {
            covered += arrow.Draw(buffer, graphics, 3.0f);
        }
        benchmark::DoNotOptimize(covered);
    }
    // Twenty arrows are drawn per pass, so the rate is arrows per second, unlike the rounds
    // counted by BM_CirclesAndCones.
    state.SetItemsProcessed(state.iterations() * 20);
}
BENCHMARK(BM_ArrowsAllKinds);

// A pass draws a plain circle, a dashed one and a cone into one buffer and counts as a single
// item.
void BM_CirclesAndCones(benchmark::State& state) {
    Session();
    for (auto _ : state) {
        RkMarkupTessData buffer;
        RkKGraphicState graphics;
        DrawCircle30(buffer, graphics, 2.0, true);
        DrawDashedCircle30(buffer, graphics, 2.0);
        const std::int32_t triangles = DrawCone(buffer, graphics, 1.0, 0.5, 2.0, 24, 4, 0);
        benchmark::DoNotOptimize(triangles);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CirclesAndCones);

void BM_ParameterAssignment(benchmark::State& state) {
    RkMarkupTessParam source;
    for (int i = 0; i < 8; ++i) {
        source.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>(new RkMarkupTessLeaderEntry()));
    }
    // The target outlives the loop. The first pass assigns to an object without these entries, and
    // later passes replace the eight it already holds, so a long run measures mostly the second
    // case.
    RkMarkupTessParam target;
    for (auto _ : state) {
        target = source;
        benchmark::DoNotOptimize(target.LeaderEntries.size);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParameterAssignment);

// A point placed through a stack four matrices deep: the state composes
// them as it goes, so the cost is one product per point.
void BM_TransformPointFourDeep(benchmark::State& state) {
    RkKGraphicState graphics;
    graphics.Translate(1, 2, 3);
    // The three pushes are never popped, as the state lives just for this benchmark. The
    // transforms between them build the nested matrix before timing starts.
    graphics.PushMatrix();
    graphics.RotateZ(30);
    graphics.PushMatrix();
    graphics.Scale(2, 2, 2);
    graphics.PushMatrix();
    graphics.ShearX(0.25);
    double x = 0.0;
    for (auto _ : state) {
        const double* p = graphics.TransformPoint(x, 1.0, 0.0);
        benchmark::DoNotOptimize(p[0]);
        x += 1e-3;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformPointFourDeep);

// Points per second of the 30-segment circle (33 points per outline).
void BM_DrawCircle30(benchmark::State& state) {
    // The state is shared by all passes and only the buffer is renewed. With 33 points per outline
    // a pass adds 99 floats, which the division by 3 turns back into 33 items.
    RkKGraphicState graphics;
    std::uint64_t floats = 0;
    for (auto _ : state) {
        RkMarkupTessData buffer;
        DrawCircle30(buffer, graphics, 2.0, true);
        floats += buffer.Floats().size;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(floats / 3));
}
BENCHMARK(BM_DrawCircle30);

// A full turn at 5 degrees: 75 points per arc.
void BM_DrawArc2dAt5Degrees(benchmark::State& state) {
    RkKGraphicState graphics;
    std::uint64_t floats = 0;
    for (auto _ : state) {
        RkMarkupTessData buffer;
        // Start and end are the same point (2, 0), which with the centre at the origin asks for a
        // full circle of radius 2. The step of 5 degrees divides it into 360 / 5 = 72 parts.
        DrawArc2d(buffer, graphics, Point2(0, 0), Point2(2, 0), Point2(2, 0), true, false, 5.0);
        floats += buffer.Floats().size;
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(floats / 3));
}
BENCHMARK(BM_DrawArc2dAt5Degrees);

// The twenty terminators drawn 10^5 times each into one buffer per round;
// the counter is nanoseconds per arrow.
void BM_Terminators100k(benchmark::State& state) {
    RkKRiArrow arrows[20];
    for (std::uint8_t k = 0; k < 20; ++k) {
        arrows[k].kind = k;
    }
    RkKGraphicState graphics;
    std::int64_t drawn = 0;
    for (auto _ : state) {
        RkMarkupTessData buffer;
        double covered = 0.0;
        for (const RkKRiArrow& arrow : arrows) {
            covered += arrow.Draw(buffer, graphics, 3.0f);
        }
        // Counts arrows and not passes, because the counter below divides time by this number.
        drawn += 20;
        benchmark::DoNotOptimize(covered);
    }
    // kIsRate divides the count by the elapsed time and kInvert turns that into time per arrow.
    // With 2,000,000 arrows in 0.1 s the rate is 2e7 per second, and its inverse is 5e-8 s, or 50
    // ns.
    state.counters["ns_per_arrow"] =
        benchmark::Counter(static_cast<double>(drawn), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// The fixed iteration count replaces the library's own choice: 100000 passes over twenty kinds
// draw 2,000,000 arrows.
BENCHMARK(BM_Terminators100k)->Iterations(100000);

// One query per frame type: the contour built and a segment from inside
// the box to far outside crossed with it (crossings filtered as pairs).
void BM_ContourAndCrossingPerType(benchmark::State& state) {
    const RkMarkupTessParam parameters;
    // The argument registered below is the frame type, so each type gets its own row in the
    // results.
    const RkKRiFrame frame = Frame(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        RkKGraphicState graphics;
        RkKRiFrame::PointList contour;
        RkKRiFrame::BreakList breaks;
        frame.BuildContour(contour, breaks, graphics, parameters, true);
        RkKRiFrame::PointList crossings;
        const bool found = frame.IntersectSegment(Point3(5, 2, 0), Point3(30, 9, 0), crossings, graphics,
                                                  parameters, true, true, false, true);
        benchmark::DoNotOptimize(found);
        benchmark::DoNotOptimize(contour.data);
    }
    state.SetItemsProcessed(state.iterations());
}
// DenseRange includes both ends, giving 77 rows for the types 0 to 76.
BENCHMARK(BM_ContourAndCrossingPerType)->DenseRange(0, 76);

// Placement of a markup on its position's plane, then the drawing matrix
// with an applied leader entry after it.
void BM_PlacementAndMatrix(benchmark::State& state) {
    Session();
    RkgAxis2Placement axes;
    axes.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    const RkMarkupPosition2d position(Point2(3, 4), RkgCountedPtr<RkgPlane>(new RkgPlane(axes)), 2.5);
    const RkMarkup markup;
    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupTessLeaderEntry> entry(new RkMarkupTessLeaderEntry());
    // The flag goes with the matrix set next, a shift of 1 along z, so that GetMatrix has an entry
    // matrix to take into account.
    entry->ApplyMatrix = 1;
    entry->Matrix.SetTranslation(0.0, 0.0, 1.0);
    parameters.LeaderEntries.Append(entry);
    for (auto _ : state) {
        // The representation is new in each pass, so no placement carries over.
        // ComputeMarkupPlacement has to come before GetMainPlacement, which reads from the
        // representation just handed to it.
        RkKRiMarkup representation;
        RkMatrix out;
        const std::int32_t placed = ComputeMarkupPlacement(representation, markup, &position, parameters, &out);
        RkMatrix drawn;
        representation.GetMainPlacement()->GetMatrix(drawn, parameters);
        benchmark::DoNotOptimize(placed);
        benchmark::DoNotOptimize(drawn[14]);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlacementAndMatrix);

}  // namespace

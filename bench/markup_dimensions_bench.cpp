// Dimension markups: the value texts (calls of FormatDimensionValue per
// second for a decimal value, degrees-minutes-seconds, a stacked fraction and
// a symmetric tolerance), and whole dimensions laid out and drawn through the
// markup entry (a linear dimension with tolerance, a diameter, an angle, an
// ordinate) with the tests' fake font manager: entries, bytes and heap
// allocations per markup. No peer library formats or lays out these texts.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <initializer_list>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/representation/dimensions/DimensionValueText.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupPosition.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/FakeFontManager.h"
#include "support/MarkupFixtures.h"

namespace {

// The function-local static runs StartSession on the first call only. Each benchmark here calls
// this before its loop, directly or through EnsureFonts, so the session start is never part of the
// measured time and a benchmark can run alone or after others.
void EnsureSession() {
    static const bool started = StartSession(0, nullptr) == 0;
    (void)started;
}

RkgCountedPtr<RkDimValue> Part(const char16_t* formatName, std::int32_t kind, double precision) {
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    (void)SetNamedDimValueFormat(*format, RkString(formatName));
    RkgCountedPtr<RkDimValue> part(new RkDimValue());
    part->valueKind = kind;
    part->precision = precision;
    part->valueFormat = format;
    return part;
}

// Shared timing loop for the value texts. The parameters, output string and factor are built once
// before the loop, so an iteration measures the formatting call and not their construction.
void Format(benchmark::State& state, const RkgCountedPtr<RkDimValue>& part, double value, std::uint8_t tolerance) {
    RkMarkupTessParam param;
    RkStringWithFont out;
    double factor = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDimensionValue(value, part, 2, tolerance, out, factor, param));
        // Consuming the text as well as the return value keeps the compiler from discarding the
        // work that produced it.
        benchmark::DoNotOptimize(out.GetText());
    }
    // One value is formatted per iteration, so the items rate reads as calls per second.
    state.SetItemsProcessed(state.iterations());
}

void BM_FormatDecimalValue(benchmark::State& state) {
    EnsureSession();
    Format(state, Part(u"DISTMM", 1, 0.01), 1234.5678, 0);
}
BENCHMARK(BM_FormatDecimalValue);

// The argument works out to 30 + 0.5 + 0.0041667 = 30.5041667 degrees, about 0.532398 radians.
void BM_FormatDegreesMinutesSeconds(benchmark::State& state) {
    EnsureSession();
    // 30 degrees 30 minutes 15 seconds, stored in radians.
    Format(state, Part(u"ANGLEDMS", 0, 1.0), (30.0 + 30.0 / 60.0 + 15.0 / 3600.0) * 3.14159265358979323846 / 180.0,
           0);
}
BENCHMARK(BM_FormatDegreesMinutesSeconds);

// The length goes in as millimetres: 2.1875 x 25.4 = 55.5625, which is exactly 35 sixteenths of an
// inch.
void BM_FormatStackedFraction(benchmark::State& state) {
    EnsureSession();
    RkgCountedPtr<RkDimValue> part = Part(u"NUM.DINC", 1, 16.0);
    part->precisionGiven = 0;
    // 2 3/16 inches: an RTF document with a stacked fraction.
    Format(state, part, (2.0 + 3.0 / 16.0) * 25.4, 0);
}
BENCHMARK(BM_FormatStackedFraction);

// Runs its own loop instead of Format, because FormatDimensionTolerance fills two texts, two
// characters and three numbers.
void BM_FormatSymmetricTolerance(benchmark::State& state) {
    EnsureSession();
    RkgCountedPtr<RkDimValue> part = Part(u"DISTMM", 1, 0.01);
    RkgCountedPtr<RkSimpleToleranceFormat> tolerance(new RkSimpleToleranceFormat());
    tolerance->kind = 2;
    tolerance->zeroSumMode = 1;
    tolerance->openingCharacter = 3;
    tolerance->closingCharacter = 4;
    tolerance->sizeRatio = 0.7;
    // A second counted pointer, of the base type, is made from the raw pointer while `tolerance`
    // still holds the object. This relies on the reference count living in the object itself.
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance.GetPointer());
    // Equal size and opposite sign make the tolerance symmetric: 25.0 with +0.05 and -0.05 spans
    // 24.95 to 25.05.
    part->firstValueParameter = 0.05;
    part->secondValueParameter = -0.05;
    RkMarkupTessParam param;
    RkStringWithFont upper;
    RkStringWithFont lower;
    for (auto _ : state) {
        // The numeric outputs start from zero in each iteration, while the two strings above are
        // reused.
        std::uint16_t opening = 0;
        std::uint16_t closing = 0;
        double upperDeviation = 0.0;
        double lowerDeviation = 0.0;
        double ratio = 0.0;
        benchmark::DoNotOptimize(FormatDimensionTolerance(param, 25.0, part, upper, lower, opening, closing,
                                                          upperDeviation, lowerDeviation, ratio));
        benchmark::DoNotOptimize(lower.GetText());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatSymmetricTolerance);

// ---- Whole dimensions through the markup entry --------------------------------

void EnsureFonts() {
    EnsureSession();
    // The comma expression yields true whatever the install call returns, which lets a static
    // initializer run it exactly once, after the session has been started.
    static const bool installed = (palvex::test::InstallFakeFontManager(), true);
    (void)installed;
}

// Positions are added in list order, so the point at the symbol end must come first: {0, 0}, {0,
// -5} starts at the symbol and runs 5 units down.
RkgCountedPtr<RkMarkupLeader> Leader(std::initializer_list<Point2> symbolEndFirst) {
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    for (const Point2& p : symbolEndFirst) {
        (void)leader->AddPosition(palvex::test::Position2d(p.x, p.y));
    }
    return leader;
}

// Assembles a markup with the parts common to all four layouts. Callers must keep `value`, the
// leader points and the text position consistent, since nothing here derives one from another.
RkgCountedPtr<RkMarkupDimension> Dimension(std::uint32_t type, double value,
                                           std::initializer_list<RkgCountedPtr<RkMarkupLeader>> leaders,
                                           Point2 text) {
    RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension());
    markup->dimensionKind = type;
    markup->measuredValue = value;
    (void)markup->SetPosition(palvex::test::Position2d(text.x, text.y));
    for (const RkgCountedPtr<RkMarkupLeader>& leader : leaders) {
        (void)markup->AddLeader(leader.GetPointer());
    }
    auto* line = new RkDimLine();
    line->firstSymbol = new RkDimLineSymbol(2, -1, 1.0f, 0.0f, 30.0f);
    line->secondSymbol = new RkDimLineSymbol(2, -1, 1.0f, 0.0f, 30.0f);
    markup->dimensionLine = line;
    markup->extentionLine = new RkDimExtentionLine();
    auto* part = new RkDimValue();
    // Type 4 is the angle; the other types get kind 1, which the linear benchmark replaces
    // afterwards.
    part->valueKind = type == 4 ? 0 : 1;
    part->valueText = RkStringWithFont(RkString(u""));
    part->precision = 0.01;
    markup->value = part;
    markup->SetFlagBit1(true);
    return markup;
}

void LayOut(benchmark::State& state, const RkgCountedPtr<RkMarkupDimension>& markup) {
    RkMarkupTessParam parameters;
    parameters.TextSizeDivisor = 4.0;
    RkgCountedPtr<RkMarkupTessData> buffer;
    RkMarkupTessScope scope;
    // An untimed first layout reports a failure before the loop starts, and it also leaves the
    // buffer already filled for the first timed run.
    if (scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, false) != 0) {
        state.SkipWithError("the dimension was not laid out");
        return;
    }
    long long blocks = 0;
    for (auto _ : state) {
        // A fresh count for each iteration, read right after the call, limits the tally to that
        // one layout.
        const palvex::test::BlockCount count;
        benchmark::DoNotOptimize(scope.ComputeMarkupTessellation(markup.GetPointer(), parameters, buffer, false));
        blocks += count.Blocks();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["allocations"] = static_cast<double>(blocks) / runs;
    double entries = 0.0;
    // Walks the codes left by the last layout, outside the timing. Returning true keeps the walk
    // going, so each entry is counted.
    palvex::detail::WalkMarkupTess(buffer->Codes(), [&entries](const palvex::detail::MarkupTessCursor&) {
        entries += 1.0;
        return true;
    });
    state.counters["entries"] = entries;
    // Codes and floats are both 4 bytes wide, so 100 codes and 50 floats would report 600 bytes.
    state.counters["bytes"] =
        static_cast<double>(buffer->Codes().size * sizeof(std::uint32_t) + buffer->Floats().size * sizeof(float));
    state.SetItemsProcessed(state.iterations());
}

// The leaders stand at x = 0 and x = 25 to match the value 25.0, with the text midway at 12.5. The
// deviations +0.1 and -0.05 differ in size, unlike those of the symmetric benchmark.
void BM_LinearDimensionWithTolerance(benchmark::State& state) {
    EnsureFonts();
    RkgCountedPtr<RkMarkupDimension> markup = Dimension(
        0, 25.0, {Leader({{0.0, 0.0}, {0.0, -5.0}}), Leader({{25.0, 0.0}, {25.0, -5.0}})}, Point2(12.5, 3.0));
    // Borrowed pointer: the markup keeps holding the value, and the edits below change it in place
    // before the layout.
    RkDimValue* part = markup->value.Get();
    RkgCountedPtr<RkSimpleToleranceFormat> tolerance(new RkSimpleToleranceFormat());
    tolerance->kind = 2;
    tolerance->sizeRatio = 0.7;
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance.GetPointer());
    part->firstValueParameter = 0.1;
    part->secondValueParameter = -0.05;
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    (void)SetNamedDimValueFormat(*format, RkString(u"DISTMM"));
    part->valueFormat = format;
    part->valueKind = 0;
    LayOut(state, markup);
}
BENCHMARK(BM_LinearDimensionWithTolerance);

// Leaders at x = -10 and x = 10 are 20 apart, the diameter passed as the value.
void BM_DiameterDimension(benchmark::State& state) {
    EnsureFonts();
    LayOut(state, Dimension(9, 20.0, {Leader({{-10.0, 0.0}, {-10.0, -5.0}}), Leader({{10.0, 0.0}, {10.0, -5.0}})},
                            Point2(0.0, 3.0)));
}
BENCHMARK(BM_DiameterDimension);

// The single-point leader gives the vertex at the origin. The other two run from 2 to 20 along the
// x and y axes, so they enclose the pi / 2 passed as the value.
void BM_AngleDimension(benchmark::State& state) {
    EnsureFonts();
    LayOut(state, Dimension(4, 3.14159265358979323846 / 2.0,
                            {Leader({{0.0, 0.0}}), Leader({{2.0, 0.0}, {20.0, 0.0}}), Leader({{0.0, 2.0}, {0.0, 20.0}})},
                            Point2(10.0, 10.0)));
}
BENCHMARK(BM_AngleDimension);

// One leader is enough here: its x of 40 equals the value, and the text sits at the same x.
void BM_OrdinateDimension(benchmark::State& state) {
    EnsureFonts();
    LayOut(state, Dimension(16, 40.0, {Leader({{40.0, 0.0}, {40.0, -5.0}})}, Point2(40.0, 15.0)));
}
BENCHMARK(BM_OrdinateDimension);

}  // namespace

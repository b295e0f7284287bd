// Dimension markups: the value texts (calls of FormatDimensionValue per
// second for a decimal value, degrees-minutes-seconds, a stacked fraction and
// a symmetric tolerance). No peer library formats these texts.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/representation/dimensions/DimensionValueText.h"
#include "session/RkStepSession.h"

namespace {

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

void Format(benchmark::State& state, const RkgCountedPtr<RkDimValue>& part, double value, std::uint8_t tolerance) {
    RkMarkupTessParam param;
    RkStringWithFont out;
    double factor = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FormatDimensionValue(value, part, 2, tolerance, out, factor, param));
        benchmark::DoNotOptimize(out.GetText());
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_FormatDecimalValue(benchmark::State& state) {
    EnsureSession();
    Format(state, Part(u"DISTMM", 1, 0.01), 1234.5678, 0);
}
BENCHMARK(BM_FormatDecimalValue);

void BM_FormatDegreesMinutesSeconds(benchmark::State& state) {
    EnsureSession();
    // 30 degrees 30 minutes 15 seconds, stored in radians.
    Format(state, Part(u"ANGLEDMS", 0, 1.0), (30.0 + 30.0 / 60.0 + 15.0 / 3600.0) * 3.14159265358979323846 / 180.0,
           0);
}
BENCHMARK(BM_FormatDegreesMinutesSeconds);

void BM_FormatStackedFraction(benchmark::State& state) {
    EnsureSession();
    RkgCountedPtr<RkDimValue> part = Part(u"NUM.DINC", 1, 16.0);
    part->precisionGiven = 0;
    // 2 3/16 inches: an RTF document with a stacked fraction.
    Format(state, part, (2.0 + 3.0 / 16.0) * 25.4, 0);
}
BENCHMARK(BM_FormatStackedFraction);

void BM_FormatSymmetricTolerance(benchmark::State& state) {
    EnsureSession();
    RkgCountedPtr<RkDimValue> part = Part(u"DISTMM", 1, 0.01);
    RkgCountedPtr<RkSimpleToleranceFormat> tolerance(new RkSimpleToleranceFormat());
    tolerance->kind = 2;
    tolerance->zeroSumMode = 1;
    tolerance->openingCharacter = 3;
    tolerance->closingCharacter = 4;
    tolerance->sizeRatio = 0.7;
    part->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance.GetPointer());
    part->firstValueParameter = 0.05;
    part->secondValueParameter = -0.05;
    RkMarkupTessParam param;
    RkStringWithFont upper;
    RkStringWithFont lower;
    for (auto _ : state) {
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

}  // namespace

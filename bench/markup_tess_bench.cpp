// The markup tessellation buffer: building a stream of about 10^6 code words,
// validating it and taking its box (words per second each), symbols through
// the session's pattern table (each kind's pattern found again, the table
// staying at four entries), and the flattened copy of a stream with nested
// matrices and cylinders. No peer library writes this code stream.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "session/RkStepSession.h"
#include "visual/styles/RkPatterns.h"

namespace {

constexpr std::uint32_t kWords = 1000000;

RkStepSession& Session() {
    static const bool started = StartSession(0, nullptr) == 0;
    benchmark::DoNotOptimize(started);
    return *GetStepSession();
}

RkMatrix Shift(double x) {
    RkMatrix m;
    m.SetTranslation(x, 1.0, 0.0);
    return m;
}

// Matrix blocks holding a colour, three polylines, a triangle pair and a
// cylinder each, appended until the stream holds about `words` words.
void Build(RkMarkupTessData& buffer, std::uint32_t words) {
    std::uint32_t block = 0;
    while (buffer.Codes().size < words) {
        RkMarkupTessData part;
        part.BeginMatrix(Shift(block % 97));
        part.SetColor(static_cast<std::uint8_t>(block % 7), 10, 20);
        for (int l = 0; l < 3; ++l) {
            part.BeginPolyLine();
            part.AddPolyLinePoint(Point3(l, 0, 0));
            part.AddPolyLinePoint(Point3(l, 1, 0));
            part.AddPolyLinePoint(Point3(l, 1, 1));
            part.EndPolyLine();
        }
        part.BeginTriangles();
        part.AddTriangle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
        part.AddTriangle(Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0));
        part.EndTriangles();
        part.AddCylinder(0.5f, 0.25f, 2.0f);
        part.EndMatrix();
        buffer.Concatenate(part);
        ++block;
    }
}

void BM_BuildStream(benchmark::State& state) {
    Session();
    std::uint64_t words = 0;
    for (auto _ : state) {
        RkMarkupTessData buffer;
        Build(buffer, kWords);
        words += buffer.Codes().size;
        benchmark::DoNotOptimize(buffer.Codes().data);
    }
    state.counters["words_per_second"] = benchmark::Counter(static_cast<double>(words), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_BuildStream)->Unit(benchmark::kMillisecond);

void BM_Validate(benchmark::State& state) {
    Session();
    RkMarkupTessData buffer;
    Build(buffer, kWords);
    for (auto _ : state) {
        benchmark::DoNotOptimize(buffer.Validate());
    }
    state.counters["words_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * buffer.Codes().size, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_Validate)->Unit(benchmark::kMillisecond);

void BM_ComputeBoundingBox(benchmark::State& state) {
    Session();
    RkMarkupTessData buffer;
    Build(buffer, kWords);
    for (auto _ : state) {
        Box3 box;
        benchmark::DoNotOptimize(buffer.ComputeBoundingBox(box));
    }
    state.counters["words_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * buffer.Codes().size, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ComputeBoundingBox)->Unit(benchmark::kMillisecond);

void BM_SetSymbol(benchmark::State& state) {
    constexpr int kCalls = 10000;
    RkPatterns& patterns = Session().Patterns();
    for (auto _ : state) {
        RkMarkupTessData buffer;
        for (int i = 0; i < kCalls; ++i) {
            buffer.SetSymbol(static_cast<float>(i), 0.0f, 0.0f, static_cast<std::uint32_t>(i % 4));
        }
        benchmark::DoNotOptimize(buffer.Codes().data);
    }
    state.counters["us_per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * kCalls,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                       benchmark::Counter::kIs1000);
    state.counters["pattern_table"] = static_cast<double>(patterns.Count());
}
BENCHMARK(BM_SetSymbol)->Unit(benchmark::kMillisecond);

void BM_FlattenedCopy(benchmark::State& state) {
    Session();
    // Each part's matrix nests inside an outer one.
    RkMarkupTessData buffer;
    while (buffer.Codes().size < kWords) {
        RkMarkupTessData inner;
        Build(inner, 4000);
        buffer.BeginMatrix(Shift(3.0));
        buffer.Concatenate(inner);
        buffer.EndMatrix();
    }
    RkMatrix turn;
    turn.RotationFromAngles(0.0, 0.0, 30.0, true);
    for (auto _ : state) {
        RkgCountedPtr<RkMarkupTessData> flat(buffer.CreateFlattenedCopy(turn));
        benchmark::DoNotOptimize(flat->Codes().data);
    }
    state.counters["words"] = static_cast<double>(buffer.Codes().size);
}
BENCHMARK(BM_FlattenedCopy)->Unit(benchmark::kMillisecond);

}  // namespace

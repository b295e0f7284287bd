// The value decoders of the compressed B-rep streams on a plain bit section:
// fixed-width fields (ReadBits), compressed points (ReadCompressedPoint), and
// RKGEOM's PRC unsigned integers of the same values for comparison.
// Reported: bits decoded per second (Mbit/s in the "bits" rate). Then the
// analytic B-spline face record of a bicubic patch (the compressed fixture's
// (i/3, j/3, h) net at tolerance 1e-4) read and rebuilt k times: faces per
// second and bits per face.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/RkXKDeserialization.h"
#include "serialization/core/RkXKSerialization.h"
#include "serialization/prc/compressed/faces/RkXKFaces.h"
#include "topology/RkFace.h"

namespace {

constexpr std::uint32_t kFields = 1u << 16;
constexpr std::uint32_t kWidth = 13;

template <class Write>
std::vector<std::uint8_t> Section(Write write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext context;
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    write(stream.XKSerialization());
    stream.EndSection();
    stream.SetOutput(nullptr);
    return std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size);
}

const std::vector<std::uint8_t>& Fields() {
    static const std::vector<std::uint8_t> bytes = Section([](RkXKSerialization& xk) {
        for (std::uint32_t i = 0; i < kFields; ++i) {
            WriteFixedWidthUnsignedInteger(xk, (i * 2654435761u) >> 19, kWidth);
        }
    });
    return bytes;
}

const std::vector<std::uint8_t>& Points() {
    static const std::vector<std::uint8_t> bytes = Section([](RkXKSerialization& xk) {
        SetXKToleranceState(0.01);
        for (std::uint32_t i = 0; i < kFields; ++i) {
            const double t = static_cast<double>(i % 1000);
            WriteXKPoint(xk, Point3(t * 0.013, -t * 0.007, 5.0 - t * 0.011));
        }
    });
    return bytes;
}

struct Reader {
    explicit Reader(const std::vector<std::uint8_t>& bytes)
        : context(8137), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }
    RkDeserializationContext context;
    RkDeserialization stream;
};

void BM_ReadBits(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Fields();
    for (auto _ : state) {
        Reader r(bytes);
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < kFields; ++i) {
            std::uint32_t v = 0;
            ReadBits(r.stream.XKDeserialization(), kWidth, v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bits"] = benchmark::Counter(static_cast<double>(kFields) * kWidth * state.iterations(),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
    state.counters["values"] = benchmark::Counter(static_cast<double>(kFields) * state.iterations(),
                                                  benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ReadBits)->Unit(benchmark::kMicrosecond);

void BM_ReadCompressedPoint(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Points();
    SetXKToleranceState(0.01);
    for (auto _ : state) {
        Reader r(bytes);
        double sum = 0;
        for (std::uint32_t i = 0; i < kFields; ++i) {
            Point3 p;
            ReadCompressedPoint(r.stream.XKDeserialization(), p);
            sum += p.x;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bits"] = benchmark::Counter(static_cast<double>(bytes.size()) * 8 * state.iterations(),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_ReadCompressedPoint)->Unit(benchmark::kMicrosecond);

// RKGEOM's PRC unsigned integers: the same values, in their own coding
// (arbitrary bits do not decode as PRC integers).
const std::vector<std::uint8_t>& Integers() {
    static const std::vector<std::uint8_t> bytes = Section([](RkXKSerialization& xk) {
        for (std::uint32_t i = 0; i < kFields; ++i) {
            xk.WriteUnsignedInteger((i * 2654435761u) >> 19);
        }
    });
    return bytes;
}

void BM_RkgUnsignedIntegerReads(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = Integers();
    for (auto _ : state) {
        Reader r(bytes);
        std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < kFields; ++i) {
            std::uint32_t v = 0;
            r.stream.ReadUnsignedInteger(v);
            sum += v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.counters["bits"] = benchmark::Counter(static_cast<double>(bytes.size()) * 8 * state.iterations(),
                                                benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
    state.counters["values"] = benchmark::Counter(static_cast<double>(kFields) * state.iterations(),
                                                  benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_RkgUnsignedIntegerReads)->Unit(benchmark::kMicrosecond);

// One analytic B-spline face record without loops: sense, has-loops 0, the
// degrees and multiplicities, 16-bit magnitudes, the corner as doubles, the
// boundary differences and free interior residuals on the step t / 5,
// uniform knots, no weights.
void WriteBicubicFace(RkXKSerialization& xk) {
    const double step = 1e-4 / 5.0;
    xk.WriteBit(1);
    xk.WriteBit(0);
    WriteFixedWidthUnsignedInteger(xk, 3, 5);
    WriteFixedWidthUnsignedInteger(xk, 3, 5);
    for (int direction = 0; direction < 2; ++direction) {
        WriteFixedWidthUnsignedInteger(xk, 2, 16);
        xk.WriteBit(0);
        WriteFixedWidthUnsignedInteger(xk, 4, 3);
        xk.WriteBit(1);
    }
    xk.WriteBit(0);
    xk.WriteBit(0);
    WriteFixedWidthUnsignedInteger(xk, 15, 20);
    WriteFixedWidthUnsignedInteger(xk, 15, 20);
    for (int k = 0; k < 3; ++k) {
        xk.WriteDouble(0.0);
    }
    for (int k = 0; k < 6; ++k) {
        WriteQuantizedPoint(xk, k < 3 ? Point3(0, 1.0 / 3, 0) : Point3(1.0 / 3, 0, 0), step, 16);
    }
    // The inner four rise by h = 0.1875 over the parallelogram prediction.
    const double residuals[9] = {0.1875, 0, -0.1875, 0, 0, 0, -0.1875, 0, 0.1875};
    for (const double z : residuals) {
        WriteFixedWidthUnsignedInteger(xk, 3, 2);
        WriteQuantizedPoint(xk, Point3(0, 0, z), step, 16);
    }
    xk.WriteBit(1);
    xk.WriteBit(1);
    xk.WriteBit(0);
}

void BM_ReadBSplineFaces(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    SetXKToleranceState(1e-4);
    const std::vector<std::uint8_t> bytes = Section([&](RkXKSerialization& xk) {
        for (std::uint32_t i = 0; i < count; ++i) {
            WriteBicubicFace(xk);
        }
    });
    for (auto _ : state) {
        Reader r(bytes);
        for (std::uint32_t i = 0; i < count; ++i) {
            RkXKAnaBSplineSurface object;
            RkFace face;
            std::uint8_t sense = 2;
            if (object.Read(r.stream.XKDeserialization(), nullptr, &face, &sense) == 0 ||
                !object.RebuildSurface(face)) {
                state.SkipWithError("a face record failed");
                return;
            }
            benchmark::DoNotOptimize(face.Surface().GetPointer());
        }
    }
    state.counters["faces"] = benchmark::Counter(static_cast<double>(count) * state.iterations(),
                                                 benchmark::Counter::kIsRate, benchmark::Counter::kIs1000);
    state.counters["bits_per_face"] = static_cast<double>(bytes.size()) * 8 / count;
}
BENCHMARK(BM_ReadBSplineFaces)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

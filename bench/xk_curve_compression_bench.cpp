// A 3-turn helix as a single wire body: its compressed entity (PRC 155,
// through the wire body entry: the curve record written, decoded in a
// scratch, then committed) against its plain entity (PRC 153 with its wire
// edge and the helix in its PRC form), at the compressed tolerances 0.1 and
// 0.01 (argument: tolerance in micrometres). Reported: the write time, the
// read time of the 155 body, and both entities' bytes and bits.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/prc/compressed/RkCompressedBodyReads.h"
#include "serialization/prc/compressed/RkCompressedBodyWrites.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

namespace {

constexpr std::uint32_t kVersion = 8227;

RkgCountedPtr<RkSingleWireBody> HelixWire() {
    RkgCountedPtr<RkgCurve> helix;
    MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(3, 0, 0), 1.0, 3.0, 1, 3.0, helix);
    RkSingleWireBody* made = nullptr;
    RkSingleWireBody::Create(nullptr, 0, made);
    RkgCountedPtr<RkSingleWireBody> body(made);
    body->SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge(helix.GetPointer(), Interval())));
    body->SetTolerance(0.001);
    return body;
}

struct Written {
    std::vector<std::uint8_t> bytes;
    std::uint64_t bits = 0;
};

// One entity into a plain bit section at 8227; `compressed` through the
// wire body entry at the tolerance, else the plain PRC form.
Written Write(RkSingleWireBody& body, bool compressed, double tolerance) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerializationWriteContext context(kVersion);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    stream.XKSerialization().SetTolerance(tolerance);
    if (compressed) {
        WriteCompressedWireBody(stream, body);
    } else {
        body.WritePRC(stream);
    }
    Written w;
    w.bits = stream.GetWrittenBitCount();
    stream.EndSection();
    stream.SetOutput(nullptr);
    w.bytes.assign(bytes.data, bytes.data + bytes.size);
    return w;
}

void Report(benchmark::State& state, const Written& w) {
    state.counters["bytes"] = static_cast<double>((w.bits + 7) / 8);
    state.counters["bits"] = static_cast<double>(w.bits);
}

void BM_HelixWire155Write(benchmark::State& state) {
    const double tolerance = static_cast<double>(state.range(0)) * 1e-3;
    const RkgCountedPtr<RkSingleWireBody> body = HelixWire();
    Written w;
    for (auto _ : state) {
        w = Write(*body, true, tolerance);
        benchmark::DoNotOptimize(w.bits);
    }
    Report(state, w);
}

void BM_HelixWire153Write(benchmark::State& state) {
    const RkgCountedPtr<RkSingleWireBody> body = HelixWire();
    Written w;
    for (auto _ : state) {
        w = Write(*body, false, 0.1);
        benchmark::DoNotOptimize(w.bits);
    }
    Report(state, w);
}

void BM_HelixWire155Read(benchmark::State& state) {
    const double tolerance = static_cast<double>(state.range(0)) * 1e-3;
    const RkgCountedPtr<RkSingleWireBody> body = HelixWire();
    const Written w = Write(*body, true, tolerance);
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization in(w.bytes.data(), static_cast<std::uint32_t>(w.bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint32_t code = 0;
        in.ReadUnsignedInteger(code);
        const RkgCountedPtr<RkSingleWireBody> read(new RkSingleWireBody());
        if (ReadCompressedWireBody(in, *read) != 1) {
            state.SkipWithError("the 155 body did not read");
            return;
        }
        benchmark::DoNotOptimize(read.GetPointer());
    }
    Report(state, w);
}

}  // namespace

BENCHMARK(BM_HelixWire155Write)->Arg(100)->Arg(10);
BENCHMARK(BM_HelixWire153Write);
BENCHMARK(BM_HelixWire155Read)->Arg(100)->Arg(10);

BENCHMARK_MAIN();

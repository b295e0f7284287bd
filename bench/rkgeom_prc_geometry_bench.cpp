// Writes then reads, in the pointer form, 10^5 objects of one kind through
// the PRC bit stream in memory: plane, cylinder, circle, line, a 10 x 10
// bicubic rational B-spline surface and a composite of four segments.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace {

// Both loops run to this count, the success check in BM_WriteThenRead compares against it, and the
// two counters scale by it, so the four uses have to stay in step.
constexpr std::uint32_t kObjects = 100000;

RkgAxis2Placement Frame() {
    RkgAxis2Placement frame;
    // The two directions are perpendicular (1*0 + 1*0 + 0*1 = 0), but the first has length sqrt(2)
    // rather than 1.
    frame.Initialize(Point3(1.25, -3.5, 2), Point3(1, 1, 0), Point3(0, 0, 1), 0);
    return frame;
}

// Results of the builders are not looked at here; the caller tests the returned handle for null
// instead. Each value from 0 to 4 has its own case, and any other lands in the composite.
RkgCountedPtr<RkgGeometry> Make(int kind) {
    RkgCountedPtr<RkgSurface> surface;
    RkgCountedPtr<RkgCurve> curve;
    switch (kind) {
    case 0:
        MakePlane(Frame(), surface);
        return surface;
    case 1:
        MakeCylinder(Frame(), 0.75, surface);
        return surface;
    case 2:
        MakeCircle(Frame(), 2.5, curve);
        return curve;
    case 3:
        MakeLineSegment(Point3(1, 2, 3), Point3(4, -1, 0.5), 3, curve);
        return curve;
    case 4: {
        RkgArray<Point3> points;
        RkgArray<double> weights;
        for (int i = 0; i < 10; ++i) {
            for (int j = 0; j < 10; ++j) {
                points.Append(Point3(i * 0.1, j * 0.1, 0.01 * ((i * j) % 7)));
                weights.Append(1.0 + 0.125 * ((i + j) % 4));
            }
        }
        RkgArray<double> knots;
        RkgArray<std::uint32_t> mults;
        // Eight distinct knots with multiplicity 4 at both ends and 1 between give 4 + 6 + 4 = 14,
        // which is the 10 points plus degree 3 plus 1 that each direction needs. Changing the net
        // size means changing the 7 as well.
        for (int k = 0; k <= 7; ++k) {
            knots.Append(k);
            mults.Append(k == 0 || k == 7 ? 4 : 1);
        }
        MakeBSplineSurface(points, &weights, knots, knots, mults, mults, 3, 3, 0, 0, surface);
        return surface;
    }
    default: {
        RkgArray<RkgCountedPtr<RkgCurve>> segments;
        // The first corner is repeated at the end so that corners[k + 1] is valid for k = 3 and
        // the fourth segment closes the loop. The corner at z = 0.5 keeps the loop out of a single
        // plane.
        const Point3 corners[5] = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0.5),
                                   Point3(0, 0, 0)};
        for (int k = 0; k < 4; ++k) {
            RkgCountedPtr<RkgCurve> segment;
            MakeLineSegment(corners[k], corners[k + 1], 3, segment);
            segments.Append(segment);
        }
        MakeCompositeCurve(segments, true, nullptr, 3, curve);
        return curve;
    }
    }
}

void WriteAll(RkgSerialization& s, const RkgGeometry& geometry) {
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        geometry.Serialize(s);
    }
}

// Sums the results of the reads, so the total equals kObjects only if each one succeeded. The flag
// must match what was written, since surfaces and curves have separate entry points.
std::uint32_t ReadAll(RkgDeserialization& d, bool surface) {
    std::uint32_t read = 0;
    for (std::uint32_t i = 0; i < kObjects; ++i) {
        if (surface) {
            RkgCountedPtr<RkgSurface> out;
            read += RkgDeserialization::DeserializeSurface(d, out);
        } else {
            RkgCountedPtr<RkgCurve> out;
            read += RkgDeserialization::DeserializeCurve(d, out);
        }
    }
    return read;
}

void BM_WriteThenRead(benchmark::State& state) {
    const RkgCountedPtr<RkgGeometry> geometry = Make(static_cast<int>(state.range(0)));
    if (!geometry) {
        state.SkipWithError("could not make the object");
        return;
    }
    const bool surface = geometry->IsOfType(RkgTypeSurface);
    std::uint64_t bits = 0;
    for (auto _ : state) {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink(bytes);
        RkgOutputBuffer out(&sink, 1 << 20, 0);
        RkgSerialization s;
        s.SetOutput(&out);
        WriteAll(s, *geometry);
        s.EndSection();
        // The flush must precede any use of bytes: output still held in the buffer would be
        // missing from both the size and the read.
        out.Flush();
        // Widening before the multiplication keeps the bit count in 64 bits.
        bits = std::uint64_t{bytes.size} * 8;
        // The base stream keeps what it reads for shared references: a fresh
        // one per pass.
        RkgDeserialization d(bytes.data, bytes.size, 1);
        if (ReadAll(d, surface) != kObjects) {
            state.SkipWithError("read failed");
            return;
        }
    }
    // This counter kind multiplies by the iterations and divides by the time: 10 passes in 2 s
    // give 100000 * 10 / 2 = 500000 objects/s, each both written and read.
    state.counters["objects/s"] = benchmark::Counter(kObjects, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/object"] = static_cast<double>(bits) / kObjects;
}

}  // namespace

BENCHMARK(BM_WriteThenRead)
    ->ArgName("kind")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);

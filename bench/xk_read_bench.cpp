// The value decoders of the compressed B-rep streams on a plain bit section:
// fixed-width fields (ReadBits), compressed points (ReadCompressedPoint), and
// RKGEOM's PRC unsigned integers of the same values for comparison.
// Reported: bits decoded per second (Mbit/s in the "bits" rate). Then the
// analytic B-spline face record of a bicubic patch (the compressed fixture's
// (i/3, j/3, h) net at tolerance 1e-4) read and rebuilt k times: faces per
// second and bits per face.
//
// Then whole bodies: the compressed body of tests/fixtures/prc/
// brep_compressed.prc (two bicubic patches) read as it is, and a body of k
// copies of its first face record beside the uncompressed PRC body (154) of
// k faces on the same patch; faces per second and bits per face.
//
// Then n x n grids of analytic plane faces of unit squares sharing their
// edges by index (n^2 = 100, 10^3, 10^4, 10^5, 2.5 10^5): time per face,
// time per edge reference record and bits per face; beside each the same
// grid as an uncompressed PRC body (154) through the topology reader: time
// per face and bytes per face of both forms. Each grid is read on its own
// (arena 0: the read opens an arena of its own for a shell of many faces,
// else the heap) and, as a model file's read makes its objects, from the
// caller's object arena (arena 1). The time is the read's; the body's
// teardown after it, which its owner pays when it lets the body go, is the
// "teardown" counter; what the read body holds is "held B/face".
//
// Then the edge lookup alone: 2 10^5 coedge records that refer to edges of
// a table of 5 10^4 placeholders, four to a loop; time per reference.
//
// Then the iso rebuilds on their own: the surface of an iso cylinder face
// (a quarter circle and a ruling) and of an iso torus face (a parallel and
// a meridian) rebuilt from its first two sides; faces per second. And the
// same patches read whole, k of them in one shell, each with its two far
// sides implied (the cylinder's translated, the torus's fitted): faces per
// second and bits per face.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "topology/RkFace.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "support/SerializedBits.h"
#include "topology/RkBrepData.h"
#include "topology/RkConnex.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "base/RkXKTypeIds.h"
#include "rkgeom/curves/RkgConic.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include <map>
#include <utility>
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "serialization/compressed/XKBodyWrites.h"

namespace {

constexpr std::uint32_t kFields = 1u << 16;
constexpr std::uint32_t kWidth = 13;

template <class Write>
std::vector<std::uint8_t> Section(Write write) {
    xktest::MemoryWrite memory;
    write(memory.xk());
    return memory.Bytes();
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

// The fixture's body as a bit string: the geometry section inflated, from
// bit 80 (after its type code 156).
const std::string& FixtureBodyBits() {
    static const std::string bits = [] {
        std::ifstream in(std::string(PALVEX_BENCH_FIXTURES) + "/prc/brep_compressed.prc", std::ios::binary);
        const std::vector<std::uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string out;
        if (file.size() != 609) {
            return out;
        }
        std::vector<std::uint8_t> plain(4096);
        uLongf size = static_cast<uLongf>(plain.size());
        if (uncompress(plain.data(), &size, file.data() + 376, 499 - 376) != Z_OK) {
            return out;
        }
        for (uLongf i = 0; i < size; ++i) {
            for (int b = 7; b >= 0; --b) {
                out.push_back(((plain[i] >> b) & 1) != 0 ? '1' : '0');
            }
        }
        return out.substr(80);
    }();
    return bits;
}

std::vector<std::uint8_t> Pack(const std::string& bits) {
    std::vector<std::uint8_t> out((bits.size() + 7) / 8, 0);
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1') {
            out[i / 8] |= static_cast<std::uint8_t>(0x80u >> (i % 8));
        }
    }
    return out;
}

std::string Binary(std::uint32_t value, std::uint32_t width) {
    std::string out;
    for (std::uint32_t b = width; b-- > 0;) {
        out.push_back(((value >> b) & 1) != 0 ? '1' : '0');
    }
    return out;
}

// Its first 88 bits are the PRC part, the tolerance, the index width, the
// iso counts and the single-shell bit; its first face record takes bits
// 96 to 690. k copies of that face in one shell, face flags and base data 0.
std::vector<std::uint8_t> CopiedFaceBody(std::uint32_t k) {
    const std::string& body = FixtureBodyBits();
    if (body.size() < 690) {
        return {};
    }
    std::uint32_t width = 0;
    while ((k >> width) != 0) {
        ++width;
    }
    std::string bits = body.substr(0, 88) + "0" + Binary(width, 5) + Binary(k, width);
    const std::string face = body.substr(96, 690 - 96);
    for (std::uint32_t i = 0; i < k; ++i) {
        bits += face;
    }
    bits += std::string(2 * k, '0');
    return Pack(bits);
}

// An object arena serving this thread's class allocator while it lives, as
// a model file's read has one; none (the heap) when not asked for.
class ReadArena {
public:
    explicit ReadArena(bool wanted)
        : arena(wanted ? palvex::detail::NewObjectArena() : nullptr), scope(arena) {}
    ReadArena(const ReadArena&) = delete;
    ReadArena& operator=(const ReadArena&) = delete;
    ~ReadArena() { palvex::detail::ReleaseObjectArena(arena); }

private:
    palvex::detail::ObjectArena* arena;
    palvex::detail::ObjectArenaScope scope;
};

// One compressed body read at 8137 with a current context; its face count,
// 0 when the read failed.
// With `readSeconds`, the time from the start to the read's return goes
// there: what follows is the body's teardown, which a reader pays later.
// The bytes the process holds on the heap and in arena chunks.
std::int64_t HeldBytes() {
    const struct mallinfo2 heap = mallinfo2();
    return static_cast<std::int64_t>(heap.uordblks + heap.hblkhd +
                                     palvex::detail::ObjectArenaChunksInUse() * palvex::detail::kObjectArenaChunkBytes);
}

// With `heldBytes`, what the body holds once read goes there (the growth of
// HeldBytes over the read).
std::uint32_t ReadBody(const std::vector<std::uint8_t>& bytes, bool arena = false, double* readSeconds = nullptr,
                       std::int64_t* heldBytes = nullptr) {
    const std::int64_t heldBefore = heldBytes != nullptr ? HeldBytes() : 0;
    const auto start = std::chrono::steady_clock::now();
    const ReadArena objects(arena);
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    const RkgCountedPtr<RkTopoContext> current(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, current.GetPointer());
    context.GeometryReferences().SetCurrentRecord(&record);
    std::uint32_t faces = 0;
    {
        const RkgCountedPtr<RkBrepData> body(new RkBrepData());
        if (ReadCompressedBrep(stream, *body) == 1) {
            faces = body->FaceCount();
        }
        if (readSeconds != nullptr) {
            *readSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        if (heldBytes != nullptr) {
            *heldBytes = HeldBytes() - heldBefore;
        }
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
    }
    context.GeometryReferences().SetCurrentRecord(nullptr);
    return faces;
}

void BM_ReadFixtureBody(benchmark::State& state) {
    const std::vector<std::uint8_t> bytes = Pack(FixtureBodyBits());
    for (auto _ : state) {
        if (ReadBody(bytes) != 2) {
            state.SkipWithError("the fixture body does not read");
            break;
        }
    }
}
BENCHMARK(BM_ReadFixtureBody)->Unit(benchmark::kMicrosecond)->Iterations(10000);

void BM_ReadCompressedFaces(benchmark::State& state) {
    const auto k = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = CopiedFaceBody(k);
    for (auto _ : state) {
        if (ReadBody(bytes) != k) {
            state.SkipWithError("the body does not read");
            break;
        }
    }
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/face"] = static_cast<double>(bytes.size()) * 8 / k;
}
BENCHMARK(BM_ReadCompressedFaces)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// The same patch uncompressed: a B-rep data of k faces on the bicubic patch
// of nurbs_wire_points.prc (knots 1 to 2), in a geometry-section context.
std::vector<std::uint8_t> UncompressedFaceSection(std::uint32_t k) {
    RkgArray<Point3> net;
    for (std::uint32_t i = 0; i < 4; ++i) {
        for (std::uint32_t j = 0; j < 4; ++j) {
            const double h = (i == 1 || i == 2) && (j == 1 || j == 2) ? 0.1875 : 0.0;
            net.Append(Point3(i / 3.0, j / 3.0, h));
        }
    }
    RkgArray<double> knots;
    knots.Append(1.0);
    knots.Append(2.0);
    RkgArray<std::uint32_t> mults;
    mults.Append(4);
    mults.Append(4);
    RkgCountedPtr<RkgSurface> patch;
    MakeBSplineSurface(net, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, patch);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (std::uint32_t i = 0; i < k; ++i) {
        shell->AddFace(RkgCountedPtr<RkFace>(new RkFace(patch.GetPointer())), 1);
    }
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    body->AddConnex(connex);
    RkSerializationWriteContext context(8137);
    body->PrepareWritePRC(context);
    return palvex::test::SerializedBits(context,
                                        [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); });
}

void BM_ReadUncompressedFaces(benchmark::State& state) {
    const auto k = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = UncompressedFaceSection(k);
    for (auto _ : state) {
        RkDeserializationContext context(8137);
        RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        stream.SetReadContext(&context);
        if (context.GeometryReferences().ReadTopoContexts(stream) == 0) {
            state.SkipWithError("the section does not read");
            break;
        }
    }
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/face"] = static_cast<double>(bytes.size()) * 8 / k;
}
BENCHMARK(BM_ReadUncompressedFaces)->Arg(100)->Arg(10000)->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ plane grids

// The n x n grid in the compressed form: face (i, j) is the square from
// (i, j) to (i + 1, j + 1), its loop bottom, right, top, left; the first
// face that meets an edge defines it (its vertices a new point or a slot
// index), every later one refers to it.
struct CompressedGrid {
    std::vector<std::uint8_t> bytes;
    std::uint32_t references = 0;
};

CompressedGrid PlaneGrid(std::uint32_t n) {
    CompressedGrid grid;
    const std::uint32_t slots = 2 * n * (n + 1) + (n + 1) * (n + 1);
    std::uint32_t width = 1;
    while ((slots >> width) != 0) {
        ++width;
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> vertexSlot;
    std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> edgeSlot;  // (corner, 0 along x / 1 along y)
    std::uint32_t nextVertex = 0;
    std::uint32_t nextEdge = 0;
    grid.bytes = Section([&](RkXKSerialization& xk) {
        SetXKToleranceState(0.01);
        xk.GetBitStream()->WriteBool(0);
        xk.GetBitStream()->WriteCharacter(0);
        xk.WriteDouble(0.01);
        WriteNumberOfBitsThenUnsignedInteger(xk, width);
        WriteFixedWidthUnsignedInteger(xk, 0, width);
        WriteFixedWidthUnsignedInteger(xk, 0, width);
        xk.WriteBoolean(1);
        xk.WriteBoolean(0);
        WriteNumberOfBitsThenUnsignedInteger(xk, n * n);
        const auto vertex = [&](std::uint32_t x, std::uint32_t y) {
            const auto found = vertexSlot.find({x, y});
            if (found != vertexSlot.end()) {
                xk.WriteBoolean(0);
                WriteFixedWidthUnsignedInteger(xk, found->second, width);
                return;
            }
            vertexSlot[{x, y}] = nextVertex++;
            xk.WriteBoolean(1);
            WriteXKPoint(xk, Point3(x, y, 0));
        };
        // The side from corner (x0, y0) to (x1, y1).
        const auto side = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1) {
            const std::uint32_t low = x0 < x1 || y0 < y1 ? x0 * (n + 1) + y0 : x1 * (n + 1) + y1;
            const std::pair<std::uint32_t, std::uint32_t> key(low, y0 == y1 ? 0 : 1);
            const auto found = edgeSlot.find(key);
            if (found != edgeSlot.end()) {
                xk.WriteBoolean(0);
                WriteFixedWidthUnsignedInteger(xk, found->second, width);
                ++grid.references;
                return;
            }
            edgeSlot[key] = nextEdge++;
            xk.WriteBoolean(1);
            WriteXKTypeCode(xk, kRkXKLineType);
            vertex(x0, y0);
            vertex(x1, y1);
        };
        for (std::uint32_t j = 0; j < n; ++j) {
            for (std::uint32_t i = 0; i < n; ++i) {
                WriteXKTypeCode(xk, kRkXKAnaPlaneType);
                xk.WriteDouble(0.0);
                xk.WriteDouble(0.0);
                xk.WriteBoolean(1);
                xk.WriteBoolean(1);  // sense
                xk.WriteBoolean(1);  // loops
                xk.WriteBoolean(1);  // loop sense
                side(i, j, i + 1, j);
                side(i + 1, j, i + 1, j + 1);
                side(i + 1, j + 1, i, j + 1);
                side(i, j + 1, i, j);
                xk.WriteBoolean(1);
                WriteXKTypeCode(xk, kRkXKFaceEndType);
            }
        }
        for (std::uint32_t f = 0; f < n * n; ++f) {
            xk.WriteBoolean(0);
        }
        for (std::uint32_t f = 0; f < n * n; ++f) {
            xk.GetBitStream()->WriteBool(0);
        }
    });
    return grid;
}

void BM_ReadPlaneGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const bool arena = state.range(1) != 0;
    const CompressedGrid grid = PlaneGrid(n);
    double teardown = 0.0;
    std::int64_t held = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        double read = 0.0;
        if (ReadBody(grid.bytes, arena, &read, &held) != n * n) {
            state.SkipWithError("the grid does not read");
            break;
        }
        const double whole = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(read);
        teardown += whole - read;
    }
    const double faces = static_cast<double>(n) * n;
    state.counters["teardown s/face"] = teardown / (static_cast<double>(state.iterations()) * faces);
    // What the read body holds (of the last read), in bytes a face.
    state.counters["held B/face"] = static_cast<double>(held) / faces;
    // Seconds per face and per edge reference (the whole read over the
    // reference records), printed with their SI prefix.
    state.counters["s/face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["s/edge ref"] = benchmark::Counter(
        grid.references, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["faces/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/face"] = static_cast<double>(grid.bytes.size()) * 8 / faces;
    state.counters["bytes/face"] = static_cast<double>(grid.bytes.size()) / faces;
}
BENCHMARK(BM_ReadPlaneGrid)
    ->ArgsProduct({{10, 32, 100, 316, 500, 1000}, {0, 1}})
    ->ArgNames({"n", "arena"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// The same grid as an uncompressed body: planes, line edges and vertices
// shared as in the compressed one.
std::vector<std::uint8_t> UncompressedPlaneGrid(std::uint32_t n) {
    RkgCountedPtr<RkgSurface> plane;
    MakePlane(RkgAxis2Placement(), plane);
    std::vector<RkgCountedPtr<RkVertex>> vertices((n + 1) * (n + 1));
    for (std::uint32_t x = 0; x <= n; ++x) {
        for (std::uint32_t y = 0; y <= n; ++y) {
            vertices[x * (n + 1) + y] = RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(x, y, 0), 0.0));
        }
    }
    std::map<std::pair<std::uint32_t, std::uint32_t>, RkgCountedPtr<RkCoEdge>> firstUse;
    const RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            const RkgCountedPtr<RkLoop> loop(new RkLoop(1));
            const std::uint32_t corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t* a = corners[k];
                const std::uint32_t* b = corners[(k + 1) % 4];
                const bool forward = a[0] < b[0] || a[1] < b[1];
                const std::uint32_t* lo = forward ? a : b;
                const std::uint32_t* hi = forward ? b : a;
                const std::pair<std::uint32_t, std::uint32_t> key(lo[0] * (n + 1) + lo[1], a[1] == b[1] ? 0 : 1);
                RkgCountedPtr<RkCoEdge>& first = firstUse[key];
                RkgCountedPtr<RkEdge> edge;
                if (first.IsNull()) {
                    RkgCountedPtr<RkgCurve> line;
                    MakeLineSegment(Point3(lo[0], lo[1], 0), Point3(hi[0], hi[1], 0), 3, line);
                    edge = RkgCountedPtr<RkEdge>(new RkEdge(vertices[lo[0] * (n + 1) + lo[1]],
                                                            vertices[hi[0] * (n + 1) + hi[1]], line.GetPointer(),
                                                            Interval(), 0.0));
                } else {
                    edge = first->Edge();
                }
                const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge(forward ? 1 : 0, nullptr, nullptr, 2, edge));
                if (first.IsNull()) {
                    first = coedge;
                } else {
                    coedge->AddNeighbour(first.GetPointer());
                }
                loop->AddCoEdge(coedge);
            }
            const RkgCountedPtr<RkFace> face(new RkFace(plane.GetPointer()));
            face->AddLoop(loop);
            shell->AddFace(face, 1);
        }
    }
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
    const RkgCountedPtr<RkConnex> connex(new RkConnex());
    connex->AddShell(shell);
    body->AddConnex(connex);
    RkSerializationWriteContext context(8137);
    body->PrepareWritePRC(context);
    return palvex::test::SerializedBits(context,
                                        [&](RkSerialization& s) { context.ContextHelper().WriteTopoContexts(s); });
}

void BM_ReadUncompressedPlaneGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const bool arena = state.range(1) != 0;
    const std::vector<std::uint8_t> bytes = UncompressedPlaneGrid(n);
    double teardown = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        auto read = start;
        {
            const ReadArena objects(arena);
            RkDeserializationContext context(8137);
            RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            stream.SetReadContext(&context);
            if (context.GeometryReferences().ReadTopoContexts(stream) == 0) {
                state.SkipWithError("the section does not read");
                break;
            }
            read = std::chrono::steady_clock::now();
        }
        state.SetIterationTime(std::chrono::duration<double>(read - start).count());
        teardown += std::chrono::duration<double>(std::chrono::steady_clock::now() - read).count();
    }
    const double faces = static_cast<double>(n) * n;
    state.counters["teardown s/face"] = teardown / (static_cast<double>(state.iterations()) * faces);
    state.counters["s/face"] =
        benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["faces/s"] = benchmark::Counter(faces, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes/face"] = static_cast<double>(bytes.size()) / faces;
}
BENCHMARK(BM_ReadUncompressedPlaneGrid)
    ->ArgsProduct({{10, 32, 100, 316, 500}, {0, 1}})
    ->ArgNames({"n", "arena"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ------------------------------------------------------------ edge lookups

constexpr std::uint32_t kLookupEdges = 50000;
constexpr std::uint32_t kLookups = 200000;
constexpr std::uint32_t kLookupWidth = 16;

// The placeholders 0 .. M - 1 in order, then the references, spread over
// the table.
const std::vector<std::uint8_t>& LookupRecords() {
    static const std::vector<std::uint8_t> bytes = Section([](RkXKSerialization& xk) {
        for (std::uint32_t i = 0; i < kLookupEdges; ++i) {
            xk.WriteBoolean(0);
            WriteFixedWidthUnsignedInteger(xk, i, kLookupWidth);
        }
        for (std::uint32_t i = 0; i < kLookups; ++i) {
            xk.WriteBoolean(0);
            WriteFixedWidthUnsignedInteger(xk, static_cast<std::uint32_t>((i * 7919ull) % kLookupEdges),
                                           kLookupWidth);
        }
    });
    return bytes;
}

void BM_EdgeLookups(benchmark::State& state) {
    const std::vector<std::uint8_t>& bytes = LookupRecords();
    SetXKToleranceState(0.01);
    for (auto _ : state) {
        state.PauseTiming();
        Reader r(bytes);
        RkXKDeserialization& xk = r.stream.XKDeserialization();
        xk.indexWidth = kLookupWidth;
        xk.faceMode = 1;
        CreateXKReadMaps();
        bool ok = true;
        {
            const RkgCountedPtr<RkFace> face(new RkFace(nullptr));
            std::vector<RkgCountedPtr<RkLoop>> loops;
            loops.reserve((kLookupEdges + kLookups) / 4 + 1);
            std::uint32_t status = 0;
            const auto read = [&](std::uint32_t i) {
                if (i % 4 == 0) {
                    loops.emplace_back(new RkLoop(1));
                }
                return ReadCoEdgeRecord(xk, *face, 1, *loops.back(), status, 0, 0) == 1;
            };
            for (std::uint32_t i = 0; ok && i < kLookupEdges; ++i) {
                ok = read(i);
            }
            state.ResumeTiming();
            for (std::uint32_t i = 0; ok && i < kLookups; ++i) {
                ok = read(i);
            }
            state.PauseTiming();
            // The rings hold plain pointers: the loop goes with the table.
            xk.edgeTable.Clear();
            xk.firstCoEdgeTable.Clear();
        }
        DeleteXKReadMaps();
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("a reference does not read");
            break;
        }
    }
    state.counters["s/lookup"] =
        benchmark::Counter(kLookups, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_EdgeLookups)->Unit(benchmark::kMillisecond)->Iterations(5);

// ------------------------------------------------------------ iso rebuilds

RkgCountedPtr<RkgCurve> BenchCircle(const Point3& centre, const Point3& x, const Point3& normal, double radius) {
    RkgAxis2Placement frame;
    frame.Initialize(centre, x, normal, 1);
    RkgCountedPtr<RkgCurve> circle;
    MakeCircle(frame, radius, circle);
    circle->SetInterval(Interval(0, 90));
    return circle;
}

RkgCountedPtr<RkCoEdge> BenchSide(const RkgCountedPtr<RkgCurve>& curve) {
    Point3 a;
    Point3 b;
    curve->GetEndPoints(a, b);
    const RkgCountedPtr<RkVertex> from(new RkUniqueVertex(a, 1e-6));
    const RkgCountedPtr<RkVertex> to(new RkUniqueVertex(b, 1e-6));
    const RkgCountedPtr<RkEdge> edge(new RkEdge(from, to, curve.GetPointer(), Interval(), 1e-6));
    return RkgCountedPtr<RkCoEdge>(new RkCoEdge(1, nullptr, nullptr, 2, edge));
}

RkgCountedPtr<RkFace> BenchFace(const RkgCountedPtr<RkgCurve>& first, const RkgCountedPtr<RkgCurve>& second) {
    const RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    loop->AddCoEdge(BenchSide(first));
    loop->AddCoEdge(BenchSide(second));
    const RkgCountedPtr<RkFace> face(new RkFace(nullptr));
    face->AddLoop(loop);
    return face;
}

// k faces rebuilt per iteration, each from its own two sides.
template <class Object>
void RunIsoRebuilds(benchmark::State& state, const RkgCountedPtr<RkFace>& prototype, Object& object) {
    const auto k = static_cast<std::uint32_t>(state.range(0));
    SetXKToleranceState(0.001);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < k; ++i) {
            if (!object.RebuildSurface(*prototype)) {
                state.SkipWithError("the face does not rebuild");
                return;
            }
        }
    }
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_RebuildIsoCylinders(benchmark::State& state) {
    const auto face = BenchFace(BenchCircle(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 2),
                                [] {
                                    RkgCountedPtr<RkgCurve> line;
                                    MakeLineSegment(Point3(0, 2, 0), Point3(0, 2, 5), 3, line);
                                    return line;
                                }());
    RkXKIsoCylinder cylinder;
    RunIsoRebuilds(state, face, cylinder);
}
BENCHMARK(BM_RebuildIsoCylinders)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_RebuildIsoTori(benchmark::State& state) {
    const auto face = BenchFace(BenchCircle(Point3(0, 0, 3), Point3(1, 0, 0), Point3(0, 0, 1), 12),
                                BenchCircle(Point3(12, 0, 0), Point3(1, 0, 0), Point3(0, -1, 0), 3));
    RkXKIsoTorus torus;
    torus.torusFlag = 1;
    RunIsoRebuilds(state, face, torus);
}
BENCHMARK(BM_RebuildIsoTori)->Arg(1000)->Unit(benchmark::kMillisecond);

// k iso patches in one shell, patch p lifted by 10 p along Z: the first
// two sides defined, both far sides implied, the corner a new point.
std::vector<std::uint8_t> IsoPatchBody(std::uint32_t k, bool torus) {
    std::uint32_t width = 1;
    while (((4 * k) >> width) != 0) {
        ++width;
    }
    return Section([&](RkXKSerialization& xk) {
        SetXKToleranceState(0.01);
        xk.GetBitStream()->WriteBool(0);
        xk.GetBitStream()->WriteCharacter(0);
        xk.WriteDouble(0.01);
        WriteNumberOfBitsThenUnsignedInteger(xk, width);
        WriteFixedWidthUnsignedInteger(xk, 4 * k, width);
        WriteFixedWidthUnsignedInteger(xk, 4 * k, width);
        xk.WriteBoolean(1);
        xk.WriteBoolean(0);
        WriteNumberOfBitsThenUnsignedInteger(xk, k);
        const auto point = [&](const Point3& p) {
            xk.WriteBoolean(1);
            WriteXKPoint(xk, p);
        };
        const auto arc = [&](std::uint32_t fromSlot, const Point3* from, const Point3& to, const Point3& centre) {
            xk.WriteBoolean(1);
            WriteXKTypeCode(xk, kRkXKCircleType);
            xk.WriteBoolean(0);
            if (from != nullptr) {
                point(*from);
            } else {
                xk.WriteBoolean(0);
                WriteFixedWidthUnsignedInteger(xk, fromSlot, width);
            }
            point(to);
            WriteXKPoint(xk, centre);
            xk.WriteBoolean(0);
        };
        for (std::uint32_t p = 0; p < k; ++p) {
            const double z = 10.0 * p;
            const std::uint32_t p1Slot = 4 * p + 1;
            WriteXKTypeCode(xk, torus ? kRkXKIsoTorusType : kRkXKIsoCylinderType);
            if (torus) {
                xk.WriteBoolean(1);
            }
            xk.WriteBoolean(1);  // sense
            xk.WriteBoolean(1);  // loop sense
            if (torus) {
                const Point3 p0(12, 0, z + 3);
                arc(0, &p0, Point3(0, 12, z + 3), Point3(0, 0, z + 3));
                arc(p1Slot, nullptr, Point3(0, 15, z), Point3(0, 12, z));
            } else {
                const Point3 p0(1, 0, z);
                arc(0, &p0, Point3(0, 1, z), Point3(0, 0, z));
                xk.WriteBoolean(1);
                WriteXKTypeCode(xk, kRkXKLineType);
                xk.WriteBoolean(0);
                WriteFixedWidthUnsignedInteger(xk, p1Slot, width);
                point(Point3(0, 1, z + 2));
            }
            xk.WriteBoolean(1);
            xk.WriteBoolean(1);
            point(torus ? Point3(15, 0, z) : Point3(1, 0, z + 2));
        }
        for (std::uint32_t f = 0; f < k; ++f) {
            xk.WriteBoolean(1);
        }
        for (std::uint32_t f = 0; f < k; ++f) {
            xk.GetBitStream()->WriteBool(0);
        }
    });
}

void RunIsoPatchReads(benchmark::State& state, bool torus) {
    const auto k = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = IsoPatchBody(k, torus);
    for (auto _ : state) {
        if (ReadBody(bytes) != k) {
            state.SkipWithError("the patches do not read");
            break;
        }
    }
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(k), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bits/face"] = static_cast<double>(bytes.size()) * 8 / k;
}

void BM_ReadIsoCylinderPatches(benchmark::State& state) { RunIsoPatchReads(state, false); }
BENCHMARK(BM_ReadIsoCylinderPatches)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ReadIsoTorusPatches(benchmark::State& state) { RunIsoPatchReads(state, true); }
BENCHMARK(BM_ReadIsoTorusPatches)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

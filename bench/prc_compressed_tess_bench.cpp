// Decoding a compressed 3D tessellation (PRC 173): field reads, the walk and
// the output stage, on a hand-built strip of T triangles (one new vertex per
// triangle, each entered through the last pushed gate), with one stored flat
// normal or with the normals recomputed from the triangles. Reported: time
// per run (the T = 1000000 rows are ms per 1 M triangles), the peak resident
// memory while decoding (the kernel's high-water mark, reset before the runs
// after the set-up's freed memory went back) and the resident memory before
// them.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <bit>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "rkgeom/stream/RkgSerialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/TessellationStreaming.h"
#include "tessellation/compression/PrcCodedDoubleArray.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/compression/PrcWordBitStream.h"
#include "tessellation/compression/THuffman.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

const PrcPt kFaceNormal{0, 0, -1};

void HuffmanBlock(RkgSerialization& s, std::uint8_t width, std::uint8_t isUnsigned, const RkgArray<char>& values) {
    s.WriteBool(1);
    THuffman<char> coder(width, isUnsigned, values);
    coder.Encode();
    WriteWordBitStream(coder.bits, s);
}

// With recalculate set the stream asks for normals from the triangles; else
// it stores one normal for its single flat face, and `codes` gives the gate
// codes that keep the walk on the strip.
std::vector<std::uint8_t> StripStream(std::uint32_t triangles, bool recalculate, const std::vector<char>& codes) {
    RkgSerialization s;
    s.WriteBool(0);
    s.WriteBool(1);
    s.WriteDouble(0.001);
    for (int i = 0; i < 3; ++i) {
        s.WriteBits(0, 8, 1);
        s.WriteBits(0, 8, 1);
        s.WriteBits(0, 8, 1);
        s.WriteBits(0, 8, 1);
    }
    const std::uint32_t points = triangles + 2;
    std::vector<std::int32_t> coordinates = {0, 0, 0, 1000, 0, 0, 0, 1000, 0};
    for (std::uint32_t v = 3; v < points; ++v) {
        coordinates.insert(coordinates.end(), {0, -1000, 0});
    }
    RkgArray<char> widths;
    for (const std::int32_t c : coordinates) {
        widths.Append(static_cast<char>(c == 0 ? 1 : 11));
    }
    HuffmanBlock(s, 6, 0, widths);
    for (std::size_t i = 0; i < coordinates.size(); ++i) {
        palvex::detail::WriteSignedWithWidth(s, coordinates[i], static_cast<std::uint8_t>(widths.data[i]));
    }
    RkgArray<char> gates;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        gates.Append(t + 1 == triangles ? char{0} : codes.empty() ? char{1} : codes[t]);
    }
    HuffmanBlock(s, 2, 1, gates);
    RkgArray<char> faceDeltas;
    for (std::uint32_t t = 0; t < triangles; ++t) {
        faceDeltas.Append(static_cast<char>(t == 0 ? 1 : 0));
    }
    HuffmanBlock(s, 6, 0, faceDeltas);
    for (std::uint32_t t = 0; t < triangles; ++t) {
        palvex::detail::WriteSignedWithWidth(s, 0, 1);
    }
    s.WriteUnsignedInteger(points);
    for (std::uint32_t v = 0; v < points; ++v) {
        s.WriteBool(0);
    }
    s.WriteUnsignedInteger(0);  // no references: a plain empty width array
    s.WriteBool(recalculate ? 1 : 0);
    if (recalculate) {
        for (std::uint32_t t = 0; t < triangles; ++t) {
            s.WriteBool(0);
        }
        s.WriteDouble(30.0);
        s.WriteCharacter(0);
    } else {
        SetNormalQuantisationBits(10);
        PrcMeshVertex vertex;
        PrcByteBitStream bits;
        RkgArray<std::uint16_t> normalCodes;
        PrcPt out;
        EncodeVertexNormal(vertex.normal, 0, {0, 0, 0}, {1, 0, 0}, {0.5, 1, 0}, kFaceNormal, bits, normalCodes, out);
        s.WriteCharacter(10);
        const std::uint32_t count = bits.byteIndex * 8 + bits.bitPos;
        s.WriteUnsignedInteger(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            s.WriteBool((bits.bytes.data[i / 8] >> (i % 8)) & 1u);
        }
        s.WriteBool(0);
        s.WriteUnsignedInteger(normalCodes.size);
        for (std::uint32_t i = 0; i < normalCodes.size; ++i) {
            s.WriteCharacter(static_cast<std::uint8_t>(normalCodes.data[i] & 0xFF));
            s.WriteCharacter(static_cast<std::uint8_t>(normalCodes.data[i] >> 8));
        }
        s.WriteBool(1);  // the one face is flat
    }
    s.WriteBool(0);  // no colours
    s.WriteBool(0);  // one style a face
    s.WriteBool(0);
    s.WriteUnsignedInteger(1);
    s.WriteCharacter(0);
    s.WriteCharacter(0);
    s.WriteBool(1);  // no texture
    s.WriteBool(0);  // no behaviours
    s.EndSection();
    return std::vector<std::uint8_t>(s.GetBuffer(), s.GetBuffer() + s.GetBufferSize());
}

std::int32_t Decode(const std::vector<std::uint8_t>& bytes, Rk3DTessData& mesh) {
    RkDeserializationContext context(8137);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
    stream.SetReadContext(&context);
    return ReadCompressedTess3D(stream, mesh);
}

// The codes that push the edge (b, d) of every triangle, whichever way the
// stored normal turns it: the strip's triangle t has the vertices t, t + 1
// (the gate) and t + 2 (new), and is placed as in the recomputed form.
std::vector<char> StripCodes(std::uint32_t triangles) {
    Rk3DTessData mesh;
    std::vector<char> codes;
    if (Decode(StripStream(triangles, true, {}), mesh) != 0) {
        return codes;
    }
    const float* c = mesh.Coordinates().data;
    const auto at = [&](std::uint32_t v) { return PrcPt(c[3 * v], c[3 * v + 1], c[3 * v + 2]); };
    for (std::uint32_t t = 0; t < triangles; ++t) {
        const PrcPt a = at(t);
        const PrcPt b = at(t + 1);
        const PrcPt d = at(t + 2);
        const PrcPt x = Cross(d - (a + b) / 2.0, b - a);
        codes.push_back(PrcPt::Dot(kFaceNormal, x) < 0 ? char{2} : char{1});
    }
    return codes;
}

// A field of /proc/self/status in MB.
double StatusMB(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        double kb = 0;
        if (key == field && status >> kb) {
            return kb / 1024.0;
        }
    }
    return -1.0;
}

void BM_Decode173(benchmark::State& state) {
    const auto triangles = static_cast<std::uint32_t>(state.range(0));
    const bool recalculate = state.range(1) != 0;
    const std::uint32_t normalBits = GetNormalQuantisationBits();
    const std::vector<std::uint8_t> bytes =
        StripStream(triangles, recalculate, recalculate ? std::vector<char>{} : StripCodes(triangles));
    // Memory freed by the set-up goes back, so the decode's own pages show.
    malloc_trim(0);
    const double before = StatusMB("VmRSS:");
    // Resets the high-water mark to what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    for (auto _ : state) {
        Rk3DTessData mesh;
        if (Decode(bytes, mesh) != 0 || mesh.GetNumberOfTriangles() != triangles) {
            state.SkipWithError("decode failed");
            break;
        }
        benchmark::DoNotOptimize(mesh.Coordinates().data);
    }
    state.counters["peak_MB"] = StatusMB("VmHWM:");
    state.counters["before_MB"] = before;
    state.counters["stream_KB"] = static_cast<double>(bytes.size()) / 1024.0;
    state.counters["triangles"] = triangles;
    SetXKTolerance(0.0);
    SetXKFineTolerance(0.0);
    SetNormalQuantisationBits(static_cast<std::int8_t>(normalBits));
}
// Second argument: 1 recomputes the normals, 0 decodes a stored flat normal.
BENCHMARK(BM_Decode173)
    ->Args({100000, 0})
    ->Args({1000000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

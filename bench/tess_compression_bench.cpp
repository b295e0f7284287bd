// The compressed 3D tessellation (PRC 173) beside Draco at equal position
// quantisation: qp bits give our tolerance t = the largest box extent / 2^qp
// (the parameters' override) and Draco's position quantisation of qp bits over
// the same box; normals at 10 bits on both sides. Counters per run: bytes per
// triangle, bits per vertex, the largest point error / t after decoding, and
// for ours the preparation attempts and the plain 172 size. Times are per
// iteration; divide by the triangle counter for ms per triangle.

#include <benchmark/benchmark.h>

#include <draco/compression/decode.h>
#include <draco/compression/encode.h>
#include <draco/mesh/triangle_soup_mesh_builder.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "serialization/core/TessellationStreaming.h"
#include "serialization/prc/tessellation/RkCompressedTess3DWriting.h"
#include "tessellation/compression/PrcTess3DWriter.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::uint32_t kVersion = 8227;

struct TorusMesh {
    std::vector<float> points;
    std::vector<float> normals;
    std::vector<std::uint32_t> triangles;
    double extent = 0;
};

// A regular torus grid of u x v vertices (R = 10, r = 3).
TorusMesh Torus(std::uint32_t u, std::uint32_t v) {
    TorusMesh m;
    for (std::uint32_t i = 0; i < u; ++i) {
        const double a = 2 * kPi * i / u;
        for (std::uint32_t j = 0; j < v; ++j) {
            const double b = 2 * kPi * j / v;
            const double ring = 10 + 3 * std::cos(b);
            m.points.insert(m.points.end(), {static_cast<float>(ring * std::cos(a)),
                                             static_cast<float>(ring * std::sin(a)),
                                             static_cast<float>(3 * std::sin(b))});
            m.normals.insert(m.normals.end(), {static_cast<float>(std::cos(b) * std::cos(a)),
                                               static_cast<float>(std::cos(b) * std::sin(a)),
                                               static_cast<float>(std::sin(b))});
        }
    }
    for (std::uint32_t i = 0; i < u; ++i) {
        for (std::uint32_t j = 0; j < v; ++j) {
            const std::uint32_t p = i * v + j;
            const std::uint32_t q = ((i + 1) % u) * v + j;
            const std::uint32_t pn = i * v + (j + 1) % v;
            const std::uint32_t qn = ((i + 1) % u) * v + (j + 1) % v;
            m.triangles.insert(m.triangles.end(), {p, q, qn, p, qn, pn});
        }
    }
    m.extent = 2 * 13.0;
    return m;
}

// The torus as one face of a PRC 3D tessellation, one normal per point.
void Fill(const TorusMesh& m, Rk3DTessData& tess) {
    tess.SetFlags(RkBaseTessData::kHasFaces);
    for (float f : m.points) {
        tess.Coordinates().Append(f);
    }
    for (float f : m.normals) {
        tess.normals.Append(f);
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    face.triangulatedSizes.Append(static_cast<std::uint32_t>(m.triangles.size() / 3));
    for (std::uint32_t p : m.triangles) {
        tess.triangulatedIndices.Append(3 * p);
        tess.triangulatedIndices.Append(3 * p);
    }
    tess.faceRecords.Append(face);
}

double MaxError(const TorusMesh& m, const float* decoded, std::size_t count) {
    // Positions come back in another order: compare against the nearest
    // grid point of the same (u, v) cell by brute force on a sample.
    double worst = 0;
    const std::size_t n = m.points.size() / 3;
    for (std::size_t i = 0; i < count; i += std::max<std::size_t>(1, count / 200)) {
        double best = 1e30;
        for (std::size_t j = 0; j < n; ++j) {
            double d2 = 0;
            for (int k = 0; k < 3; ++k) {
                const double d = decoded[3 * i + k] - m.points[3 * j + k];
                d2 += d * d;
            }
            best = std::min(best, d2);
        }
        worst = std::max(worst, std::sqrt(best));
    }
    return worst;
}

const TorusMesh& RegularTorus() {
    static const TorusMesh mesh = Torus(256, 512);  // 131,072 vertices
    return mesh;
}

std::vector<std::uint8_t> WriteOurs(Rk3DTessData& tess, double t, std::uint32_t& attempts) {
    RkSerializationWriteContext context(kVersion);
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    XKRk3DTessDataWriter writer(&stream.XKSerialization(), &tess);
    double override = t;
    CompressedTessParameters p;
    p.toleranceOverride = &override;
    p.creaseAngle = &tess.creaseAngle;
    const bool ok = PrepareCompressedTess3D(writer, p) == 0 && WriteTess3DCompressedStream(writer) == 0;
    attempts = writer.attempts;
    stream.EndSection();
    stream.SetOutput(nullptr);
    return ok ? std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size) : std::vector<std::uint8_t>{};
}

void Ours(benchmark::State& state) {
    const TorusMesh& m = RegularTorus();
    const auto qp = static_cast<int>(state.range(0));
    const double t = m.extent / std::ldexp(1.0, qp);
    Rk3DTessData tess;
    Fill(m, tess);
    std::vector<std::uint8_t> bytes;
    std::uint32_t attempts = 0;
    for (auto _ : state) {
        bytes = WriteOurs(tess, t, attempts);
        benchmark::DoNotOptimize(bytes.data());
    }
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["bytes_per_triangle"] = bytes.size() / triangles;
    state.counters["bits_per_vertex"] = 8.0 * bytes.size() / (m.points.size() / 3);
    state.counters["attempts"] = attempts;
    Rk3DTessData back;
    if (!bytes.empty()) {
        RkDeserializationContext context(kVersion);
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint32_t code = 0;
        if (in.ReadUnsignedInteger(code) != 0 && ReadCompressedTess3D(in, back) == 0) {
            state.counters["max_error_over_t"] =
                MaxError(m, back.Coordinates().data, back.Coordinates().size / 3) / t;
        }
    }
    // The plain form of the same mesh.
    RkSerializationWriteContext context(kVersion);
    RkgArray<std::uint8_t> plain;
    RkgMemoryOutputSink sink{plain};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    stream.SetWriteContext(&context);
    tess.WritePRC(stream);
    stream.EndSection();
    stream.SetOutput(nullptr);
    state.counters["plain172_bytes_per_triangle"] = plain.size / triangles;
}

void OursDecode(benchmark::State& state) {
    const TorusMesh& m = RegularTorus();
    const double t = m.extent / std::ldexp(1.0, static_cast<int>(state.range(0)));
    Rk3DTessData tess;
    Fill(m, tess);
    std::uint32_t attempts = 0;
    const std::vector<std::uint8_t> bytes = WriteOurs(tess, t, attempts);
    for (auto _ : state) {
        RkDeserializationContext context(kVersion);
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        in.SetReadContext(&context);
        std::uint32_t code = 0;
        Rk3DTessData back;
        in.ReadUnsignedInteger(code);
        benchmark::DoNotOptimize(ReadCompressedTess3D(in, back));
    }
    state.counters["triangles"] = static_cast<double>(m.triangles.size() / 3);
}

std::unique_ptr<draco::Mesh> DracoMesh(const TorusMesh& m) {
    draco::TriangleSoupMeshBuilder builder;
    const std::size_t faces = m.triangles.size() / 3;
    builder.Start(static_cast<int>(faces));
    const int pos = builder.AddAttribute(draco::GeometryAttribute::POSITION, 3, draco::DT_FLOAT32);
    const int nrm = builder.AddAttribute(draco::GeometryAttribute::NORMAL, 3, draco::DT_FLOAT32);
    for (std::size_t f = 0; f < faces; ++f) {
        const float* p[3];
        const float* n[3];
        for (int k = 0; k < 3; ++k) {
            p[k] = &m.points[3 * m.triangles[3 * f + k]];
            n[k] = &m.normals[3 * m.triangles[3 * f + k]];
        }
        const draco::FaceIndex face(static_cast<std::uint32_t>(f));
        builder.SetAttributeValuesForFace(pos, face, p[0], p[1], p[2]);
        builder.SetAttributeValuesForFace(nrm, face, n[0], n[1], n[2]);
    }
    return builder.Finalize();
}

void Draco(benchmark::State& state) {
    const TorusMesh& m = RegularTorus();
    const auto qp = static_cast<int>(state.range(0));
    const auto speed = static_cast<int>(state.range(1));
    std::unique_ptr<draco::Mesh> mesh = DracoMesh(m);
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, qp);
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    encoder.SetSpeedOptions(speed, speed);
    draco::EncoderBuffer buffer;
    for (auto _ : state) {
        buffer.Clear();
        if (!encoder.EncodeMeshToBuffer(*mesh, &buffer).ok()) {
            state.SkipWithError("draco encode failed");
            return;
        }
    }
    const double triangles = static_cast<double>(m.triangles.size() / 3);
    state.counters["triangles"] = triangles;
    state.counters["bytes_per_triangle"] = buffer.size() / triangles;
    state.counters["bits_per_vertex"] = 8.0 * buffer.size() / (m.points.size() / 3);
    draco::DecoderBuffer in;
    in.Init(buffer.data(), buffer.size());
    draco::Decoder decoder;
    auto decoded = decoder.DecodeMeshFromBuffer(&in);
    if (decoded.ok()) {
        const draco::PointAttribute* pa = decoded.value()->GetNamedAttribute(draco::GeometryAttribute::POSITION);
        std::vector<float> points;
        for (draco::AttributeValueIndex i(0); i < static_cast<std::uint32_t>(pa->size()); ++i) {
            float p[3];
            pa->GetValue(i, p);
            points.insert(points.end(), p, p + 3);
        }
        const double t = m.extent / std::ldexp(1.0, qp);
        state.counters["max_error_over_t"] = MaxError(m, points.data(), points.size() / 3) / t;
    }
}

void DracoDecode(benchmark::State& state) {
    const TorusMesh& m = RegularTorus();
    std::unique_ptr<draco::Mesh> mesh = DracoMesh(m);
    draco::Encoder encoder;
    encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, static_cast<int>(state.range(0)));
    encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 10);
    encoder.SetSpeedOptions(static_cast<int>(state.range(1)), static_cast<int>(state.range(1)));
    draco::EncoderBuffer buffer;
    if (!encoder.EncodeMeshToBuffer(*mesh, &buffer).ok()) {
        state.SkipWithError("draco encode failed");
        return;
    }
    for (auto _ : state) {
        draco::DecoderBuffer in;
        in.Init(buffer.data(), buffer.size());
        draco::Decoder decoder;
        auto decoded = decoder.DecodeMeshFromBuffer(&in);
        benchmark::DoNotOptimize(decoded.ok());
    }
    state.counters["triangles"] = static_cast<double>(m.triangles.size() / 3);
}

}  // namespace

BENCHMARK(Ours)->Arg(11)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(OursDecode)->Arg(11)->Arg(14)->Unit(benchmark::kMillisecond)->Iterations(3);
// Draco at its default speed (5) and its smallest output (0).
BENCHMARK(Draco)->Args({11, 5})->Args({11, 0})->Args({14, 5})->Args({14, 0})->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(DracoDecode)->Args({11, 5})->Args({11, 0})->Args({14, 5})->Args({14, 0})->Unit(benchmark::kMillisecond)->Iterations(3);

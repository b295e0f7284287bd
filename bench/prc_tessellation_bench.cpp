// The PRC 3D tessellation (172) written and read over a grid mesh of about a
// million triangles, with and without "must recalculate normals": the
// stripped write walks every triangle once, its read rebuilds the layout and
// recomputes the normals. Milliseconds per pass and stream MB/s.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/SerializedBits.h"
#include "session/RkStepSession.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

constexpr std::uint32_t kVersion = 8227;
// 708 x 708 quads: 1,002,528 triangles.
constexpr std::uint32_t kSide = 708;

// Ties the session to a scope. The benchmarks declare it before the mesh, so the mesh is destroyed
// while the session is still open.
struct SessionScope {
    SessionScope() { StartSession(0, nullptr); }
    ~SessionScope() { EndSession(); }
};

// A gently waved grid, one face record of plain triangles with a normal
// per corner.
RkgCountedPtr<Rk3DTessData> Grid(std::uint8_t mustRecalculate) {
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    const std::uint32_t n = kSide + 1;
    for (std::uint32_t j = 0; j < n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            mesh->Coordinates().Append(static_cast<float>(i));
            mesh->Coordinates().Append(static_cast<float>(j));
            // The height takes one of five values from 0 to 0.04: i = 1, j = 0 gives 7 % 5 = 2, so
            // 0.02.
            mesh->Coordinates().Append(static_cast<float>(((i * 7 + j * 3) % 5)) * 0.01f);
            mesh->normals.Append(0.0f);
            mesh->normals.Append(0.0f);
            mesh->normals.Append(1.0f);
        }
    }
    RkgArray<std::uint32_t>& indices = mesh->triangulatedIndices;
    // Twelve indices per quad: two triangles, three corners each, two indices per corner.
    indices.Reserve(kSide * kSide * 12);
    // A corner takes two indices, one for the normal and one for the point. Both arrays hold three
    // floats per grid point in the same order, so the offsets are equal: point 5 gives 15 and 15.
    const auto corner = [&](std::uint32_t p) {
        indices.Append(3 * p);
        indices.Append(3 * p);
    };
    for (std::uint32_t j = 0; j < kSide; ++j) {
        for (std::uint32_t i = 0; i < kSide; ++i) {
            // Points are stored row by row, n = 709 to a row. The first quad has a = 0 and yields
            // the triangles 0, 1, 710 and 0, 710, 709, which share a diagonal and the same
            // winding.
            const std::uint32_t a = j * n + i;
            corner(a);
            corner(a + 1);
            corner(a + n + 1);
            corner(a);
            corner(a + n + 1);
            corner(a + n);
        }
    }
    RkFaceTessData face;
    face.usedEntities = FaceTessTriangle;
    // One entry covering the whole grid; it has to match the number of triangles appended above.
    face.triangulatedSizes.Append(2 * kSide * kSide);
    mesh->faceRecords.Append(face);
    mesh->mustRecalculateNormals = mustRecalculate;
    mesh->creaseAngle = 30.0;
    return mesh;
}

std::vector<std::uint8_t> Write(Rk3DTessData& mesh) {
    RkSerializationWriteContext context(kVersion);
    // Preparation runs on the same context that the write then uses, and its cost is part of the
    // measured write.
    mesh.PrepareWritePRC(context);
    return palvex::test::SerializedBits(context, [&](RkSerialization& stream) { mesh.WritePRC(stream); });
}

bool Read(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(kVersion);
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    std::uint32_t code = 0;
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    // The type code is consumed first, since the mesh reader starts after it. The && chain stops
    // at the first failure, and the triangle count is compared only after a successful read.
    return stream.ReadUnsignedInteger(code) == 1 && mesh->ReadPRC(stream) == 1 &&
           mesh->GetNumberOfTriangles() == 2 * kSide * kSide;
}

void Counters(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    state.counters["stream_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["triangles"] = 2.0 * kSide * kSide;
}

void BM_Write172(benchmark::State& state) {
    const SessionScope session;
    RkgCountedPtr<Rk3DTessData> mesh = Grid(static_cast<std::uint8_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = Write(*mesh).size();
        benchmark::DoNotOptimize(bytes);
    }
    Counters(state, bytes);
}

void BM_Read172(benchmark::State& state) {
    const SessionScope session;
    RkgCountedPtr<Rk3DTessData> mesh = Grid(static_cast<std::uint8_t>(state.range(0)));
    // Serialized once before the loop, so only reading is timed.
    const std::vector<std::uint8_t> bytes = Write(*mesh);
    for (auto _ : state) {
        if (!Read(bytes)) {
            state.SkipWithError("the mesh did not read back");
            break;
        }
    }
    Counters(state, bytes.size());
}

}  // namespace

// The arguments 0 and 1 arrive through state.range(0) and become the mesh's mustRecalculateNormals
// flag. Three fixed iterations bound the run time.
BENCHMARK(BM_Write172)->ArgName("must_recalc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Read172)->ArgName("must_recalc")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();

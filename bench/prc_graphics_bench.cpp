// The graphics coding of the globals section: the compact matrix form, the
// line-style and material lists as the globals section writes and reads them
// (a count, then each entity), and the legacy tables' colour row, whose every
// colour is matched against the session's colours by a linear scan.
//
// Each run checks what it read, so a coding that goes wrong stops the run
// with an error instead of timing the wrong work.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgPoint.h"
#include "serialization/graphics/RkLegacyGlobalsTables.h"
#include "serialization/graphics/RkMaterialStreaming.h"
#include "serialization/graphics/RkTransformationMatrixCoding.h"
#include "session/RkStepSession.h"
#include "support/PrcEntityStreams.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/materials/RkMaterialGeneric.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;
// Below 6300 the globals tables take the legacy form.
constexpr std::uint32_t kLegacyVersion = 6299;

class Session {
public:
    Session() { StartSession(0, nullptr); }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
    ~Session() { EndSession(); }
};

// Seconds per entity, shown with an SI prefix (n, u).
void CountPerEntity(benchmark::State& state, std::uint32_t entities) {
    state.SetItemsProcessed(state.iterations() * entities);
    state.counters["per_entity"] =
        benchmark::Counter(static_cast<double>(entities), benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}

enum MatrixKind : std::int64_t { kIdentity, kTranslation, kGeneral };

// Identity: the behaviour byte alone. Translation: three doubles more.
// General: sheared axes, non-uniform scale, translation and a projective row,
// every part of the form.
RkMatrix MatrixOfKind(std::int64_t kind) {
    RkMatrix matrix;
    if (kind == kTranslation) {
        matrix.SetTranslation(12.5, -3.25, 100.0);
    } else if (kind == kGeneral) {
        matrix.SetColumn(0, Point3(2.0, 0.0, 0.0));
        matrix.SetColumn(1, Point3(1.8, 2.4, 0.0));
        matrix.SetColumn(2, Point3(0.0, 0.3, -4.0));
        matrix.SetTranslation(12.5, -3.25, 100.0);
        matrix.At(3, 0) = 0.001;
        matrix.At(3, 1) = -0.002;
        matrix.At(3, 2) = 0.0005;
        matrix.At(3, 3) = 1.5;
    }
    return matrix;
}

bool SameMatrix(const RkMatrix& a, const RkMatrix& b) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > 1e-9) {
            return false;
        }
    }
    return true;
}

// Write then read of a batch of matrices, so that the streams' set-up is
// shared by the batch.
void BM_MatrixWriteAndRead(benchmark::State& state) {
    constexpr std::uint32_t kBatch = 1000;
    const Session session;
    const RkMatrix matrix = MatrixOfKind(state.range(0));
    PrcEntityWriter writer(kVersion);
    for (auto _ : state) {
        std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            for (std::uint32_t i = 0; i < kBatch; ++i) {
                WriteTransformationMatrix(matrix, s, false);
            }
        });
        PrcEntityReader reader(std::move(bytes), kVersion);
        RkMatrix read;
        for (std::uint32_t i = 0; i < kBatch; ++i) {
            read = RkMatrix();
            if (ReadTransformationMatrix(read, reader.stream, false, false, false) != 1) {
                state.SkipWithError("a matrix failed to read");
                return;
            }
        }
        if (!SameMatrix(read, matrix)) {
            state.SkipWithError("the matrix read back differs");
            return;
        }
        benchmark::DoNotOptimize(read);
    }
    CountPerEntity(state, kBatch);
}

// A session and a table of n distinct styles (by width) without colour,
// written as the globals section writes its style list.
struct StyleList {
    explicit StyleList(std::uint32_t count) {
        for (std::uint32_t i = 0; i < count; ++i) {
            RkCategory1LineStyle style;
            style.SetWidth(0.25f + static_cast<float>(i) * 0.125f);
            table.FindOrAdd(style, nullptr);
        }
    }
    std::vector<std::uint8_t> Written() {
        return writer.Write([&](RkSerialization& s) { table.WritePRC(s); });
    }
    Session session;
    RkCategory1LineStyles table;
    PrcEntityWriter writer{kVersion};
};

void BM_LineStyleListWrite(benchmark::State& state) {
    StyleList list(static_cast<std::uint32_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(list.Written());
    }
    CountPerEntity(state, list.table.Count());
}

void BM_LineStyleListRead(benchmark::State& state) {
    StyleList list(static_cast<std::uint32_t>(state.range(0)));
    const std::uint32_t count = list.table.Count();
    const auto last = static_cast<std::int32_t>(count - 1);
    const std::vector<std::uint8_t> bytes = list.Written();
    for (auto _ : state) {
        PrcEntityReader reader(bytes, kVersion);
        RkCategory1LineStyles read;
        if (read.ReadPRC(reader.stream) != 1 || read.Count() != count ||
            read.Styles()[last].Width() != list.table.Styles()[last].Width()) {
            state.SkipWithError("the style list read back differs");
            return;
        }
    }
    CountPerEntity(state, count);
}

// n generic materials, distinct by shininess, without colours.
std::vector<RkgCountedPtr<RkMaterial>> Materials(std::uint32_t count) {
    std::vector<RkgCountedPtr<RkMaterial>> materials;
    materials.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        materials.emplace_back(new RkMaterialGeneric(RkMaterial::kNoColor, RkMaterial::kNoColor, RkMaterial::kNoColor,
                                                     RkMaterial::kNoColor, static_cast<float>(i) / count, 1.0f,
                                                     0.5f, 0.25f, 0.125f));
    }
    return materials;
}

std::vector<std::uint8_t> WrittenMaterials(PrcEntityWriter& writer,
                                           const std::vector<RkgCountedPtr<RkMaterial>>& materials) {
    return writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(materials.size()));
        for (const auto& material : materials) {
            material.GetPointer()->WritePRC(s);
        }
    });
}

void BM_MaterialListWrite(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const Session session;
    const std::vector<RkgCountedPtr<RkMaterial>> materials = Materials(count);
    PrcEntityWriter writer(kVersion);
    for (auto _ : state) {
        benchmark::DoNotOptimize(WrittenMaterials(writer, materials));
    }
    CountPerEntity(state, count);
}

void BM_MaterialListRead(benchmark::State& state) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    const Session session;
    const std::vector<RkgCountedPtr<RkMaterial>> materials = Materials(count);
    PrcEntityWriter writer(kVersion);
    const std::vector<std::uint8_t> bytes = WrittenMaterials(writer, materials);
    for (auto _ : state) {
        PrcEntityReader reader(bytes, kVersion);
        std::uint32_t n = 0;
        if (reader.stream.ReadUnsignedInteger(n) != 1 || n != count) {
            state.SkipWithError("the material count read back differs");
            return;
        }
        RkgCountedPtr<RkMaterial> read;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (ReadPRCMaterial(reader.stream, read) != 1 || !read) {
                state.SkipWithError("a material failed to read");
                return;
            }
        }
        if (!read->IsSame(*materials.back(), true)) {
            state.SkipWithError("the last material read back differs");
            return;
        }
    }
    CountPerEntity(state, count);
}

// The legacy tables with only colours in their rows, as a partial read
// takes them at kLegacyVersion.
std::vector<std::uint8_t> LegacyColourTables(const std::vector<RkRgbColor>& colours) {
    PrcEntityWriter writer(kLegacyVersion);
    return writer.Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(static_cast<std::uint32_t>(colours.size()));
        for (const RkRgbColor& colour : colours) {
            colour.Serialize(s);
        }
        for (int row = 0; row < 5; ++row) {  // materials, line patterns, styles, fill patterns, systems
            s.WriteUnsignedInteger(0);
        }
        s.WriteUnsignedInteger(0);  // standards
    });
}

// Reads m colours into a session holding n others. Session colours lie on a
// grid of step 1/21 and the file's in the middle of its cells, so no file
// colour merges with a session one: the first read appends them, and every
// later read scans the n colours before finding its own at the end.
void BM_LegacyColoursIntoLoadedSession(benchmark::State& state) {
    const auto held = static_cast<std::uint32_t>(state.range(0));
    const auto count = static_cast<std::uint32_t>(state.range(1));
    constexpr int kLevels = 22;
    const Session session;
    RkRgbColors& colours = palvex::detail::CurrentSession()->Colors();
    for (std::uint32_t i = 0; i < held; ++i) {
        const auto level = [&](std::uint32_t digit) { return static_cast<float>(digit % kLevels) / (kLevels - 1); };
        colours.StoreColor(level(i), level(i / kLevels), level(i / (kLevels * kLevels)));
    }
    std::vector<RkRgbColor> file;
    for (std::uint32_t i = 0; i < count; ++i) {
        const auto level = [&](std::uint32_t digit) { return (static_cast<float>(digit % 10) + 0.5f) / (kLevels - 1); };
        file.emplace_back(level(i), level(i / 10), level(i / 100));
    }
    const std::vector<std::uint8_t> bytes = LegacyColourTables(file);
    if (colours.ColorCount() != held) {
        state.SkipWithError("the session colours merged");
        return;
    }
    for (auto _ : state) {
        PrcEntityReader reader(bytes, kLegacyVersion);
        if (ReadLegacyGlobalsTables(reader.context, reader.stream, true) != 1 ||
            colours.ColorCount() != held + count) {
            state.SkipWithError("the file colours did not read as new colours");
            return;
        }
    }
    CountPerEntity(state, count);
}

}  // namespace

BENCHMARK(BM_MatrixWriteAndRead)->ArgName("kind")->Arg(kIdentity)->Arg(kTranslation)->Arg(kGeneral);
BENCHMARK(BM_LineStyleListWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LineStyleListRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaterialListWrite)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MaterialListRead)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LegacyColoursIntoLoadedSession)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

// A whole model file through PRC: an n x n grid B-rep (one part under one
// occurrence) saved to a file and read back, which should grow linearly with
// the face count; and the globals content read again and again into one
// session, whose tables must merge each read into the entries already held.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "serialization/core/RkWriteGraphicsTables.h"
#include "serialization/prc/graphics/RkGlobalsSection.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"

namespace {

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// A file of its own per program and size, removed when the run ends.
class TempPath {
public:
    explicit TempPath(std::int64_t n) {
        std::error_code error;
        const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
        path = ((error ? std::filesystem::path("/tmp") : folder) /
                ("palvex-grid-" + std::to_string(::getpid()) + "-" + std::to_string(n) + ".prc"))
                   .string();
    }
    TempPath(const TempPath&) = delete;
    TempPath& operator=(const TempPath&) = delete;
    ~TempPath() { std::remove(path.c_str()); }
    std::uintmax_t Size() const {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(path, error);
        return error ? 0 : size;
    }
    std::string path;
};

// A session for the run and the grid model file built in it; the model goes
// before the session does.
class GridModel {
public:
    explicit GridModel(std::uint32_t n) {
        StartSession(0, nullptr);
        const palvex::test::SolidFixture grid = palvex::test::SquareGrid(n);
        model = new RkModelFile();
        model->SetNameOrDefault(RkString(u"Grid"));
        RkgCountedPtr<RkProductOccurence> occurrence = palvex::test::NamedOccurrence(u"grid");
        occurrence->SetPartDefinition(
            palvex::test::SolidPart(grid, palvex::test::SessionStyle(0.5f, 0.5f, 0.5f, false)).GetPointer());
        model->AddProductOccurence(occurrence.GetPointer(), true);
    }
    GridModel(const GridModel&) = delete;
    GridModel& operator=(const GridModel&) = delete;
    ~GridModel() {
        model->ClearProductOccurences();
        model = nullptr;
        EndSession();
    }
    RkgCountedPtr<RkModelFile> model;
};

// The faces of the first B-rep model of the first occurrence's part.
std::uint32_t LoadedFaces(RkModelFile& model) {
    if (model.ProductOccurences().size == 0) {
        return 0;
    }
    RkPartDefinition* part = model.ProductOccurences().data[0]->GetPartDefinition();
    if (part == nullptr || part->RepresentationItems().size == 0) {
        return 0;
    }
    auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
    return brep != nullptr ? brep->FaceCount() : 0;
}

void FaceCounters(benchmark::State& state, std::uint64_t faces, std::uintmax_t bytes) {
    state.counters["faces"] = static_cast<double>(faces);
    // Seconds per face, shown with its prefix (u = microseconds).
    state.counters["s_per_face"] =
        benchmark::Counter(static_cast<double>(faces), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    state.counters["bytes_per_face"] = static_cast<double>(bytes) / static_cast<double>(faces);
}

void BM_SaveGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    GridModel grid(n);
    const TempPath file(state.range(0));
    for (auto _ : state) {
        if (const std::uint32_t status = palvex::test::SavePrc(*grid.model, file.path.c_str()); status != 0) {
            state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
            return;
        }
    }
    FaceCounters(state, static_cast<std::uint64_t>(n) * n, file.Size());
}

void BM_LoadGrid(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::uint64_t faces = static_cast<std::uint64_t>(n) * n;
    GridModel grid(n);
    const TempPath file(state.range(0));
    if (const std::uint32_t status = palvex::test::SavePrc(*grid.model, file.path.c_str()); status != 0) {
        state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        state.ResumeTiming();
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(file.path.c_str(), *back);
        // The check and the model's teardown are not the read.
        state.PauseTiming();
        const std::uint32_t got = loaded.result == 1 ? LoadedFaces(*back) : 0;
        back->ClearProductOccurences();
        back = nullptr;
        if (loaded.result != 1 || loaded.status != 0 || got != faces) {
            state.SkipWithError(("read failed: result " + std::to_string(loaded.result) + ", status " +
                                 std::to_string(loaded.status) + ", faces " + std::to_string(got))
                                    .c_str());
            state.ResumeTiming();
            return;
        }
        state.ResumeTiming();
    }
    FaceCounters(state, faces, file.Size());
}

// n = 32, 100, 316: about 10^3, 10^4 and 10^5 faces.
BENCHMARK(BM_SaveGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);

constexpr std::uint32_t kEntries = 50;

// Globals content holding kEntries colours, generic materials (each on its
// colour) and line styles (each of its colour), written in a session of its
// own so that the reading session starts empty.
std::vector<std::uint8_t> GlobalsStream() {
    StartSession(0, nullptr);
    std::vector<std::uint8_t> bits;
    {
        RkStepSession& session = palvex::detail::RequireSession();
        std::vector<std::uint16_t> styles;
        std::vector<std::int32_t> materials;
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            // 4/255 apart: beyond the colour table's merge tolerance.
            const float step = static_cast<float>(4 * i) / 255.0f;
            const std::uint32_t colour = session.Colors().StoreColor(step, 0.25f, 1.0f - step);
            materials.push_back(static_cast<std::int32_t>(session.Materials().StoreMaterial(
                RkgCountedPtr<RkMaterial>(
                    new RkMaterialGeneric(colour, colour, colour, colour, static_cast<float>(i), 1, 1, 1, 1)),
                false, nullptr)));
            RkCategory1LineStyle style;
            style.SetLineColorIndex(colour);
            styles.push_back(session.LineStyles().FindOrAdd(style, nullptr));
        }
        // Made after the session tables are filled: a write context sizes
        // its remaps on the session's tables when it is made.
        RkSerializationWriteContext context(kVersion);
        for (std::uint32_t i = 0; i < kEntries; ++i) {
            context.PrepareWriteLineStyle(styles[i]);
            context.PrepareWriteMaterial(materials[i]);
        }
        PrepareGlobalsSection(context);
        const WriteGraphicsTables& tables = context.GraphicsTables();
        if (tables.Colors().ColorCount() == kEntries && tables.Materials().Count() == kEntries &&
            tables.LineStyles().Count() == kEntries) {
            bits = palvex::test::SerializedBits(
                context, [&](RkSerialization& stream) { WriteGlobalsContent(context, stream, true); });
        }
    }
    EndSession();
    return bits;
}

void BM_ReadGlobalsContent(benchmark::State& state) {
    const std::vector<std::uint8_t> bits = GlobalsStream();
    if (bits.empty()) {
        state.SkipWithError("the written globals do not hold every entry");
        return;
    }
    const auto calls = static_cast<std::uint32_t>(state.range(0));
    StartSession(0, nullptr);
    RkStepSession& session = palvex::detail::RequireSession();
    for (auto _ : state) {
        for (std::uint32_t call = 0; call < calls; ++call) {
            RkDeserializationContext context(kVersion);
            RkDeserialization stream(bits.data(), static_cast<std::uint32_t>(bits.size()), 1);
            stream.SetReadContext(&context);
            if (ReadGlobalsContent(context, stream, true) != 1 || stream.GetStatus() != 0) {
                state.SkipWithError(("read failed at call " + std::to_string(call) + ", status " +
                                     std::to_string(stream.GetStatus()))
                                        .c_str());
                EndSession();
                return;
            }
        }
    }
    state.counters["bytes"] = static_cast<double>(bits.size());
    state.counters["s_per_call"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kIsIterationInvariantRate |
                                                           benchmark::Counter::kInvert);
    // After every call of every iteration: must stay kEntries.
    state.counters["colours"] = static_cast<double>(session.Colors().ColorCount());
    state.counters["materials"] = static_cast<double>(session.Materials().Count());
    state.counters["styles"] = static_cast<double>(session.LineStyles().Count());
    EndSession();
}

BENCHMARK(BM_ReadGlobalsContent)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

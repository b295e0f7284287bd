// A whole model file through PRC: an n x n grid B-rep (one part under one
// occurrence, one shell) saved to a file and read back, which should grow
// linearly with the face count, its faces all on one plane or each on a
// bicubic B-spline patch of its own; zlib's own inflate of the same file's
// streams beside the read and its deflate beside the save; and the globals
// content read again and again into one session, whose tables must merge each
// read into the entries already held.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <malloc.h>
#include <unistd.h>
#include <zlib.h>

#include "streaming/RkWriteGraphicsTables.h"
#include "serialization/graphics/RkGlobalsSection.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "TempPrcPath.h"

namespace {

constexpr std::uint32_t kVersion = RkSerializationWriteContext::kDefaultVersion;

// Each read reuses the memory the teardown of the one before freed. Left to
// its own rules glibc hands the top of the heap back to the system at a
// teardown, or not, as the last few blocks of a read happen to lie, and the
// next read then faults every page in again: half as much time again,
// switched on and off by changes that have nothing to do with the read.
[[maybe_unused]] const bool kHeapKept =
    mallopt(M_MMAP_THRESHOLD, 32 << 20) == 1 && mallopt(M_TRIM_THRESHOLD, 1 << 30) == 1;

// A session for the run and the grid model file built in it; the model goes
// before the session does.
class GridModel {
public:
    explicit GridModel(std::uint32_t n, bool patches = false, std::uint32_t poles = 4) {
        StartSession(0, nullptr);
        const palvex::test::SolidFixture grid = palvex::test::SquareGrid(n, patches, poles);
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

void SaveGrid(benchmark::State& state, bool patches, std::uint32_t poles = 4) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    GridModel grid(n, patches, poles);
    const TempPath file(state.range(0), patches ? (poles == 4 ? "bsfaces" : "dense") : "grid");
    // The first save computes the B-rep's box and keeps it: untimed, so that
    // a row of one iteration (10^5 faces) times what a row of hundreds does.
    if (const std::uint32_t status = palvex::test::SavePrc(*grid.model, file.path.c_str()); status != 0) {
        state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
        return;
    }
    for (auto _ : state) {
        if (const std::uint32_t status = palvex::test::SavePrc(*grid.model, file.path.c_str()); status != 0) {
            state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
            return;
        }
    }
    FaceCounters(state, static_cast<std::uint64_t>(n) * n, file.Size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
}

void LoadGrid(benchmark::State& state, bool patches, std::uint32_t poles = 4) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::uint64_t faces = static_cast<std::uint64_t>(n) * n;
    GridModel grid(n, patches, poles);
    const TempPath file(state.range(0), patches ? (poles == 4 ? "bsfaces" : "dense") : "grid");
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
    // File bytes per second, as the inflate rows count them.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.Size()));
}

void BM_SaveGrid(benchmark::State& state) { SaveGrid(state, false); }
void BM_LoadGrid(benchmark::State& state) { LoadGrid(state, false); }
void BM_SaveBsfaces(benchmark::State& state) { SaveGrid(state, true); }
void BM_LoadBsfaces(benchmark::State& state) { LoadGrid(state, true); }
// Patches of 16 x 16 poles: content where the Doubles outweigh the entities.
constexpr std::uint32_t kDensePoles = 16;
void BM_SaveDenseBsfaces(benchmark::State& state) { SaveGrid(state, true, kDensePoles); }
void BM_LoadDenseBsfaces(benchmark::State& state) { LoadGrid(state, true, kDensePoles); }

std::uint32_t LittleWord(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return at + 4 > bytes.size() ? 0
                                 : std::uint32_t{bytes[at]} | (std::uint32_t{bytes[at + 1]} << 8) |
                                       (std::uint32_t{bytes[at + 2]} << 16) | (std::uint32_t{bytes[at + 3]} << 24);
}

// The zlib streams of a PRC file as (offset, length): each file structure's
// five sections, bounded by the next offset, and the model file to the end.
std::vector<std::pair<std::size_t, std::size_t>> ZlibStreams(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::size_t> starts;
    const std::uint32_t structures = LittleWord(bytes, 43);
    std::size_t at = 47;
    for (std::uint32_t s = 0; s < structures && at + 24 <= bytes.size(); ++s) {
        const std::uint32_t k = LittleWord(bytes, at + 20);
        for (std::uint32_t i = 0; i < k; ++i) {
            starts.push_back(LittleWord(bytes, at + 24 + 4 * i));
        }
        at += 24 + 4 * static_cast<std::size_t>(k);
    }
    const std::size_t modelFile = LittleWord(bytes, at);
    starts.push_back(modelFile);
    std::vector<std::pair<std::size_t, std::size_t>> streams;
    for (std::size_t i = 0; i + 1 < starts.size(); ++i) {
        // Offset 0 of each structure is its uncompressed header.
        if (i % 6 != 0 && starts[i] <= starts[i + 1] && starts[i + 1] <= bytes.size()) {
            streams.emplace_back(starts[i], starts[i + 1] - starts[i]);
        }
    }
    if (modelFile < bytes.size()) {
        streams.emplace_back(modelFile, bytes.size() - modelFile);
    }
    return streams;
}

// The bytes of the n x n grid's saved file; empty (with the row skipped) when
// the save or the read back fails.
std::vector<std::uint8_t> SavedGridBytes(benchmark::State& state, bool patches, std::uint32_t poles) {
    std::vector<std::uint8_t> bytes;
    const auto n = static_cast<std::uint32_t>(state.range(0));
    GridModel grid(n, patches, poles);
    const TempPath file(state.range(0), patches ? (poles == 4 ? "bsfaces" : "dense") : "grid");
    if (palvex::test::SavePrc(*grid.model, file.path.c_str()) != 0) {
        state.SkipWithError("save failed");
        return bytes;
    }
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    if (in == nullptr) {
        state.SkipWithError("saved file does not open");
        return bytes;
    }
    bytes.resize(file.Size());
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), in);
    std::fclose(in);
    if (got != bytes.size()) {
        state.SkipWithError("saved file does not read");
        bytes.clear();
    }
    return bytes;
}

// zlib's inflate of the same file's streams, into one reused buffer: the
// rate the read is held to.
void InflateBsfaces(benchmark::State& state, std::uint32_t poles) {
    const std::vector<std::uint8_t> bytes = SavedGridBytes(state, true, poles);
    if (bytes.empty()) {
        return;
    }
    const auto streams = ZlibStreams(bytes);
    std::vector<std::uint8_t> out(1 << 16);
    std::uint64_t inflated = 0;
    for (auto _ : state) {
        inflated = 0;
        for (const auto& [offset, length] : streams) {
            z_stream z{};
            if (inflateInit(&z) != Z_OK) {
                state.SkipWithError("inflateInit failed");
                return;
            }
            z.next_in = const_cast<Bytef*>(bytes.data() + offset);
            z.avail_in = static_cast<uInt>(length);
            int rc = Z_OK;
            while (rc == Z_OK) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                rc = inflate(&z, Z_NO_FLUSH);
                inflated += out.size() - z.avail_out;
            }
            inflateEnd(&z);
            if (rc != Z_STREAM_END) {
                state.SkipWithError("a stream of the saved file does not inflate");
                return;
            }
        }
        benchmark::DoNotOptimize(inflated);
    }
    state.counters["streams"] = static_cast<double>(streams.size());
    state.counters["inflated_bytes"] = static_cast<double>(inflated);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// The inflated content of each stream of a saved file.
std::vector<std::vector<std::uint8_t>> InflatedStreams(const std::vector<std::uint8_t>& bytes) {
    std::vector<std::vector<std::uint8_t>> contents;
    for (const auto& [offset, length] : ZlibStreams(bytes)) {
        std::vector<std::uint8_t> content;
        std::uint8_t chunk[1 << 14];
        z_stream z{};
        if (inflateInit(&z) != Z_OK) {
            return {};
        }
        z.next_in = const_cast<Bytef*>(bytes.data() + offset);
        z.avail_in = static_cast<uInt>(length);
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = chunk;
            z.avail_out = sizeof chunk;
            rc = inflate(&z, Z_NO_FLUSH);
            content.insert(content.end(), chunk, chunk + (sizeof chunk - z.avail_out));
        }
        inflateEnd(&z);
        if (rc != Z_STREAM_END) {
            return {};
        }
        contents.push_back(std::move(content));
    }
    return contents;
}

// zlib's own deflate of the saved file's stream contents at the level the
// writer uses, one reused stream reset per section as the writer does: the
// part of a save that no change of ours can make cheaper while the files stay
// byte for byte the same.
void DeflateGrid(benchmark::State& state, bool patches) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const std::vector<std::uint8_t> bytes = SavedGridBytes(state, patches, 4);
    if (bytes.empty()) {
        return;
    }
    const auto contents = InflatedStreams(bytes);
    if (contents.empty()) {
        state.SkipWithError("the saved file's streams do not inflate");
        return;
    }
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK) {
        state.SkipWithError("deflateInit failed");
        return;
    }
    std::vector<std::uint8_t> out(1 << 16);
    std::uint64_t deflated = 0;
    std::uint64_t inflated = 0;
    for (auto _ : state) {
        deflated = 0;
        inflated = 0;
        for (const auto& content : contents) {
            deflateReset(&z);
            z.next_in = const_cast<Bytef*>(content.data());
            z.avail_in = static_cast<uInt>(content.size());
            int rc = Z_OK;
            while (rc == Z_OK) {
                z.next_out = out.data();
                z.avail_out = static_cast<uInt>(out.size());
                rc = deflate(&z, Z_FINISH);
                deflated += out.size() - z.avail_out;
            }
            inflated += content.size();
        }
        benchmark::DoNotOptimize(deflated);
    }
    deflateEnd(&z);
    state.counters["inflated_bytes"] = static_cast<double>(inflated);
    FaceCounters(state, static_cast<std::uint64_t>(n) * n, deflated);
}

void BM_InflateBsfaces(benchmark::State& state) { InflateBsfaces(state, 4); }
void BM_InflateDenseBsfaces(benchmark::State& state) { InflateBsfaces(state, kDensePoles); }
void BM_DeflateGrid(benchmark::State& state) { DeflateGrid(state, false); }
void BM_DeflateBsfaces(benchmark::State& state) { DeflateGrid(state, true); }

// n = 32, 100, 316: about 10^3, 10^4 and 10^5 faces.
BENCHMARK(BM_SaveGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateGrid)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
// 10^2 to 10^5 B-spline faces.
BENCHMARK(BM_SaveBsfaces)->Arg(10)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadBsfaces)->Arg(10)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateBsfaces)->Arg(10)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DeflateBsfaces)->Arg(10)->Arg(32)->Arg(100)->Arg(316)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveDenseBsfaces)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadDenseBsfaces)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateDenseBsfaces)->Arg(10)->Arg(32)->Unit(benchmark::kMillisecond);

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

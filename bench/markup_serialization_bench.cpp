// Markups through PRC and the own format: a part of n text markups, each with
// text properties of its own and a leader, saved to a PRC file and read back
// with the interpretation option (the write and the read should grow
// linearly: a 10x ratio far above 10 points at the linear lookups of the
// shared-part tables), and the own-format body of one text markup written
// and read again and again. No peer library reads these blocks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "markup/RkMarkupLeader.h"
#include "markup/kinds/RkMarkupText.h"
#include "model/RkAnnotationEntity.h"
#include "serialization/core/RkMarkupReaders.h"
#include "support/MarkupFixtures.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "TempPrcPath.h"

namespace {

RkMarkupText* TextMarkup(std::uint32_t i) {
    auto* text = new RkMarkupText();
    text->lines.Append(RkString(u"note"));
    text->textProperties = new RkMarkupTextProperties();
    text->textProperties->SetCharacterMetrics(1.0 + i * 1e-3, 0.0, 1.0, 100);
    text->textPosition = new RkMarkupTextPosition3d();
    text->AddLeader(palvex::test::Leader({{0.0, 0.0}, {1.0, static_cast<double>(i)}}, 1,
                                         new RkLeaderSymbol(2, 1.0 + i * 1e-3, 30.0))
                        .GetPointer());
    return text;
}

class MarkupModel {
public:
    explicit MarkupModel(std::uint32_t n) {
        StartSession(0, nullptr);
        model = new RkModelFile();
        RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"notes");
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        for (std::uint32_t i = 0; i < n; ++i) {
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = RkgCountedPtr<RkMarkup>(TextMarkup(i));
            part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
        }
        root->SetPartDefinition(part.GetPointer());
        model->AddProductOccurence(root.GetPointer(), true);
    }
    MarkupModel(const MarkupModel&) = delete;
    MarkupModel& operator=(const MarkupModel&) = delete;
    ~MarkupModel() {
        model->ClearProductOccurences();
        model = nullptr;
        EndSession();
    }
    RkgCountedPtr<RkModelFile> model;
};

// The whole file's bits per markup: markups dominate it at these sizes.
void Report(benchmark::State& state, const TempPath& file, std::uint32_t n) {
    state.counters["markups"] = static_cast<double>(n);
    state.counters["bits_per_markup"] = static_cast<double>(file.Size()) * 8.0 / static_cast<double>(n);
}

void BM_PrcMarkupsWrite(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const MarkupModel built(n);
    const TempPath file(state.range(0), "markups");
    for (auto _ : state) {
        if (const std::uint32_t status = palvex::test::SavePrc(*built.model, file.path.c_str()); status != 0) {
            state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
            return;
        }
    }
    Report(state, file, n);
}

void BM_PrcMarkupsRead(benchmark::State& state) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const MarkupModel built(n);
    const TempPath file(state.range(0), "markups");
    if (palvex::test::SavePrc(*built.model, file.path.c_str()) != 0) {
        state.SkipWithError("save failed");
        return;
    }
    for (auto _ : state) {
        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(file.path.c_str(), *back);
        if (loaded.result != 1 || loaded.status != 0) {
            state.SkipWithError("read failed");
            return;
        }
        state.PauseTiming();
        back->ClearProductOccurences();
        back = nullptr;
        state.ResumeTiming();
    }
    Report(state, file, n);
}

BENCHMARK(BM_PrcMarkupsWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrcMarkupsRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The own-format record of one text markup with its leader (no tables: its
// parts inline), written and read back; per markup.
void BM_NativeMarkupBody(benchmark::State& state) {
    StartSession(0, nullptr);
    {
        const auto n = static_cast<std::uint32_t>(state.range(0));
        RkgCountedPtr<RkMarkup> markup(TextMarkup(7));
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        std::vector<std::uint8_t> one;
        double seconds = 0.0;
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            one = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
                for (std::uint32_t i = 0; i < n; ++i) {
                    markup->Serialize(s);
                }
            });
            RkDeserializationContext readContext(RkSerializationWriteContext::kDefaultVersion);
            RkDeserialization stream(one.data(), static_cast<std::uint32_t>(one.size()), 1);
            stream.SetReadContext(&readContext);
            for (std::uint32_t i = 0; i < n; ++i) {
                RkgCountedPtr<RkMarkup> read;
                if (CreateMarkupFromTypeId(stream, read) == 0) {
                    state.SkipWithError("read failed");
                    break;
                }
                benchmark::DoNotOptimize(read.GetPointer());
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.counters["us_per_markup"] = seconds * 1e6 / (static_cast<double>(state.iterations()) * n);
        state.counters["bits_per_markup"] = static_cast<double>(one.size()) * 8.0 / n;
    }
    EndSession();
}

BENCHMARK(BM_NativeMarkupBody)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

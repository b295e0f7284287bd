// Markups through PRC and the own format: a part of n text markups, each with
// text properties of its own and a leader, saved to a PRC file and read back
// with the interpretation option (the write and the read should grow
// linearly: a 10x ratio far above 10 points at the linear lookups of the
// shared-part tables); the same for n dimension markups, each with a value
// format, a tolerance format, lines and line symbols of its own, which fill
// the dimension-part tables; and the own-format body of one text markup
// written and read again and again. No peer library reads these blocks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <unistd.h>

#include "base/RkTypeIds.h"
#include "markup/RkMarkupLeader.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupText.h"
#include "model/RkAnnotationEntity.h"
#include "streaming/RkMarkupReaders.h"
#include "support/MarkupFixtures.h"
#include "support/NumberedMarkups.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "TempPrcPath.h"

namespace {

RkMarkup* TextMarkupOf(std::uint32_t i) { return palvex::test::NumberedTextMarkup(i); }
RkMarkup* DimensionMarkupOf(std::uint32_t i) { return palvex::test::NumberedDimensionMarkup(i); }

class MarkupModel {
public:
    explicit MarkupModel(std::uint32_t n, RkMarkup* (*make)(std::uint32_t) = TextMarkupOf) {
        StartSession(0, nullptr);
        model = new RkModelFile();
        RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"notes");
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition());
        for (std::uint32_t i = 0; i < n; ++i) {
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = RkgCountedPtr<RkMarkup>(make(i));
            type = item->GetMarkup()->GetType();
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
    // The class of its markups.
    std::uint32_t type = 0;
};

// The whole file's bits per markup: markups dominate it at these sizes.
void Report(benchmark::State& state, const TempPath& file, std::uint32_t n) {
    state.counters["markups"] = static_cast<double>(n);
    state.counters["bits_per_markup"] = static_cast<double>(file.Size()) * 8.0 / static_cast<double>(n);
}

void PrcWrite(benchmark::State& state, RkMarkup* (*make)(std::uint32_t)) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const MarkupModel built(n, make);
    const TempPath file(state.range(0), "markups");
    for (auto _ : state) {
        if (const std::uint32_t status = palvex::test::SavePrc(*built.model, file.path.c_str()); status != 0) {
            state.SkipWithError(("save failed, status " + std::to_string(status)).c_str());
            return;
        }
    }
    Report(state, file, n);
}

// The markups of the root part's annotation items that are of the class.
std::uint32_t MarkupsOfClass(RkModelFile& model, std::uint32_t type) {
    if (model.ProductOccurences().size == 0 || model.ProductOccurences().data[0]->GetPartDefinition() == nullptr) {
        return 0;
    }
    const RkAnnotationEntityList& items = model.ProductOccurences().data[0]->GetPartDefinition()->AnnotationEntities();
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkAnnotationEntity* entity = items.data[i].GetPointer();
        if (entity != nullptr && entity->IsOfType(kRkAnnotationItemType)) {
            const RkMarkup* markup = static_cast<RkAnnotationItem*>(entity)->GetMarkup().GetPointer();
            count += markup != nullptr && markup->GetType() == type ? 1 : 0;
        }
    }
    return count;
}

void PrcRead(benchmark::State& state, RkMarkup* (*make)(std::uint32_t)) {
    const auto n = static_cast<std::uint32_t>(state.range(0));
    const MarkupModel built(n, make);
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
        if (MarkupsOfClass(*back, built.type) != n) {
            state.SkipWithError("markups did not come back as their class");
            return;
        }
        back->ClearProductOccurences();
        back = nullptr;
        state.ResumeTiming();
    }
    Report(state, file, n);
}

void BM_PrcMarkupsWrite(benchmark::State& state) { PrcWrite(state, TextMarkupOf); }
void BM_PrcMarkupsRead(benchmark::State& state) { PrcRead(state, TextMarkupOf); }
void BM_PrcDimensionsWrite(benchmark::State& state) { PrcWrite(state, DimensionMarkupOf); }
void BM_PrcDimensionsRead(benchmark::State& state) { PrcRead(state, DimensionMarkupOf); }

BENCHMARK(BM_PrcMarkupsWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrcMarkupsRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrcDimensionsWrite)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrcDimensionsRead)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The own-format record of one text markup with its leader (no tables: its
// parts inline), written and read back; per markup.
void BM_NativeMarkupBody(benchmark::State& state) {
    StartSession(0, nullptr);
    {
        const auto n = static_cast<std::uint32_t>(state.range(0));
        RkgCountedPtr<RkMarkup> markup(palvex::test::NumberedTextMarkup(7));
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

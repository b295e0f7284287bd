#include <benchmark/benchmark.h>

#include <string>

#include "markup/RkMarkup.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkModelFile.h"
#include "model/RkProductInformationGeneric.h"

namespace {

constexpr int kCount = 10000;

void CollectMarkupsOverTenThousandItems(benchmark::State& state) {
    const RkgCountedPtr<RkAnnotationSet> set(new RkAnnotationSet);
    for (int i = 0; i < kCount; ++i) {
        auto* item = new RkAnnotationItem;
        item->GetMarkup() = new RkMarkup;
        set->AddEntity(item);
    }
    for (auto _ : state) {
        RkMarkupList markups;
        RkAnnotationEntityList entities;
        set->CollectMarkups(markups, &entities);
        benchmark::DoNotOptimize(markups.size);
    }
}
BENCHMARK(CollectMarkupsOverTenThousandItems)->Unit(benchmark::kMillisecond);

void FindOccurrenceByFileNameOverTenThousandOccurrences(benchmark::State& state) {
    const RkgCountedPtr<RkModelFile> model(new RkModelFile);
    const RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence);
    auto* rootInformation = new RkProductInformationGeneric;
    rootInformation->SetFileName(RkString("root.prt"));
    root->SetProductInformation(rootInformation);
    for (int i = 1; i < kCount; ++i) {
        const RkgCountedPtr<RkProductOccurence> son(new RkProductOccurence);
        auto* information = new RkProductInformationGeneric;
        information->SetFileName(RkString(("part" + std::to_string(i) + ".prt").c_str()));
        son->SetProductInformation(information);
        root->AddProductOccurence(son);
    }
    model->AddProductOccurence(root.GetPointer(), false);
    const RkString last(("PART" + std::to_string(kCount - 1) + ".PRT").c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->FindProductOccurenceByFileName(last, nullptr).GetPointer());
    }
}
BENCHMARK(FindOccurrenceByFileNameOverTenThousandOccurrences)->Unit(benchmark::kMillisecond);

}  // namespace

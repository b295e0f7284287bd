/*
 * Times three model operations at a scale of ten thousand: gathering markups from a flat
 * annotation set, looking up an occurrence by file name, and building an assembly tree from shared
 * part definitions. The first two make their input once and run on it repeatedly. The tree build
 * gets a new model for each pass, made and released while the clock is paused.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "geometry/RkPoint.h"
#include "markup/RkMarkup.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkModelFile.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"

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
        // Both lists are declared inside the loop, so each pass starts from empty ones and pays
        // for growing and freeing them.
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
    // Starts at 1 because the root is the first of the kCount occurrences; the sons are part1.prt
    // to part9999.prt.
    for (int i = 1; i < kCount; ++i) {
        const RkgCountedPtr<RkProductOccurence> son(new RkProductOccurence);
        auto* information = new RkProductInformationGeneric;
        information->SetFileName(RkString(("part" + std::to_string(i) + ".prt").c_str()));
        son->SetProductInformation(information);
        root->AddProductOccurence(son);
    }
    model->AddProductOccurence(root.GetPointer(), false);
    // The name of the son added last, spelled in upper case while the stored one is part9999.prt,
    // so an exact comparison of characters would not match it.
    const RkString last(("PART" + std::to_string(kCount - 1) + ".PRT").c_str());
    for (auto _ : state) {
        benchmark::DoNotOptimize(model->FindProductOccurenceByFileName(last, nullptr).GetPointer());
    }
}
BENCHMARK(FindOccurrenceByFileNameOverTenThousandOccurrences)->Unit(benchmark::kMillisecond);

// A root definition using each of 1,000 part definitions ten times.
RkgCountedPtr<RkModelFile> ModelOfSharedParts() {
    constexpr int kParts = 1000;
    constexpr int kUses = 10;
    const RkgCountedPtr<RkModelFile> model(new RkModelFile);
    auto* rootInformation = new RkProductInformationGeneric;
    rootInformation->SetFileName(RkString("root.asm"));
    auto* root = new RkProductDefinition(rootInformation);
    model->AddProductDefinition(root);
    for (int i = 0; i < kParts; ++i) {
        auto* information = new RkProductInformationGeneric;
        information->SetFileName(RkString(("part" + std::to_string(i) + ".prt").c_str()));
        auto* part = new RkProductDefinition(information);
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(new RkPoint));
        model->AddProductDefinition(part);
        // All ten relationships point at the same part definition, so 1,000 parts give the root
        // 10,000 sons.
        for (int use = 0; use < kUses; ++use) {
            root->AddSon(RkgCountedPtr<RkProductRelationship>(
                new RkProductRelationship(RkgCountedPtr<RkStep>(part), nullptr, nullptr)));
        }
    }
    return model;
}

void BuildAssemblyTreeOverTenThousandOccurrences(benchmark::State& state) {
    // The record is given the address of these parameters, so they are declared first and outlive
    // it.
    RkReadParameters parameters;
    const RkInfoLoadFile record(RkString("root.asm"), &parameters);
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkModelFile> model = ModelOfSharedParts();
        state.ResumeTiming();
        model->BuildAssemblyTree(record, false);
        state.PauseTiming();
        // Reads the tree's first occurrence with the clock paused, before the model is let go.
        benchmark::DoNotOptimize(model->ProductOccurences()[0]->Sons().size);
        // Drops this reference while the clock is still paused, which keeps the teardown out of
        // the figure.
        model = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BuildAssemblyTreeOverTenThousandOccurrences)->Unit(benchmark::kMillisecond);

}  // namespace

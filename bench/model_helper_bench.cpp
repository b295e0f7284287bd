// Finishing a read model: the option pass over 1000 parts of 20 items (half
// of them curves) with wireframe removal, attribute stripping and
// recentring, and the pruning of a root with 10^4 sons of which every other
// one is unloaded.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileHelper.h"
#include "model/options/RkProductInformationGeneric.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// Times two operations of RkModelFileHelper on synthetic models: ApplyOptions over many small
// parts, and PruneConfigurations over one wide root. Both change the model they run on, so each
// iteration builds a fresh one while the clock is paused and drops it while paused again. The
// parts model mixes wire curves with box-only items, and the wide root alternates two kinds of
// son, so each pass meets both sorts of input.
constexpr int kParts = 1000;
constexpr int kItemsPerPart = 20;
constexpr int kSons = 10000;

// Stands for the solid and surface items, whose own box comes later.
class BoxedItem : public RkRepresentationItem {
public:
    explicit BoxedItem(double offset) : shift(offset) {}
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t /*flag*/) override {
        const double values[6] = {shift, 0, 0, shift + 1, 1, 1};
        for (int index = 0; index < 6; ++index) {
            box[index] = values[index];
        }
        return 0;
    }
    RkRepresentationItem* Clone() const override { return new BoxedItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new BoxedItem(*this); }

private:
    double shift;
};

// A curve with a two-point wire tessellation, as a reader leaves it.
RkRepresentationItem* TessellatedCurve(double offset) {
    // The wire's two points are the corners of the box a BoxedItem reports for the same offset:
    // offset 3 gives (3,0,0) and (4,1,1) in both.
    auto* curve = new RkCurve;
    auto* wire = new Rk3DWireTessData;
    for (const double value : {offset, 0.0, 0.0, offset + 1, 1.0, 1.0}) {
        wire->Coordinates().Append(static_cast<float>(value));
    }
    curve->SetBaseTessData(wire);
    return curve;
}

RkgCountedPtr<RkModelFile> PartsModel() {
    RkgCountedPtr<RkModelFile> model(new RkModelFile);
    RkModellerAttribute attribute;
    attribute.SetTitle(RkString(u"Density"));
    // Part p spans x from p to p + 1, so the parts sit side by side and the whole model covers x
    // from 0 to 1000.
    for (int p = 0; p < kParts; ++p) {
        RkgCountedPtr<RkPartDefinition> part(new RkPartDefinition);
        for (int i = 0; i < kItemsPerPart; ++i) {
            // Even i gives a curve and odd i a boxed item, 10 of each in a part of 20.
            RkgCountedPtr<RkRepresentationItem> item(i % 2 == 0 ? TessellatedCurve(p) : new BoxedItem(p));
            AddModellerAttribute(item.GetPointer(), attribute);
            part->AddRepresentationItem(item, false);
        }
        RkgCountedPtr<RkProductOccurence> root(new RkProductOccurence(nullptr, part, nullptr, nullptr));
        model->AddProductOccurence(root.GetPointer(), false);
    }
    return model;
}

void BM_ApplyOptions(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkModelFile> model = PartsModel();
        state.ResumeTiming();
        RkModelFileHelper helper(model.GetPointer(), RkModelFileHelper::RemoveWireframe |
                                                         RkModelFileHelper::StripAttributes |
                                                         RkModelFileHelper::RecentreModel);
        benchmark::DoNotOptimize(helper.ApplyOptions());
        state.PauseTiming();
        model = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplyOptions)->Unit(benchmark::kMillisecond);

RkgCountedPtr<RkProductOccurence> WithStatus(std::uint32_t reader, std::int32_t status) {
    auto* information = new RkProductInformationGeneric;
    information->SetModellerType(reader);
    RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence(information, nullptr, nullptr, nullptr));
    occurrence->Status().status = status;
    return occurrence;
}

void BM_PruneConfigurations(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        RkgCountedPtr<RkModelFile> model(new RkModelFile);
        RkgCountedPtr<RkProductOccurence> root = WithStatus(5, 4);
        // Even s gives a son with the root's own values (5, 4) and odd s one with (2, -2), 5000 of
        // each, interleaved rather than in two runs.
        for (int s = 0; s < kSons; ++s) {
            root->AddProductOccurence(s % 2 == 0 ? WithStatus(5, 4) : WithStatus(2, -2));
        }
        model->AddProductOccurence(root.GetPointer(), false);
        state.ResumeTiming();
        // The helper is a temporary, so it is gone at the end of this statement, before the model
        // is released.
        RkModelFileHelper(model.GetPointer(), 0).PruneConfigurations();
        state.PauseTiming();
        // The local root holds its own reference, so both pointers must be cleared before timing
        // resumes; otherwise freeing the 10000 sons would count in the result.
        root = nullptr;
        model = nullptr;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PruneConfigurations)->Unit(benchmark::kMillisecond);

}  // namespace

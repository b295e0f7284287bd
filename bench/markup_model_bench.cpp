// The markup model: the copy of a markup with many linked items and leader
// chains (each pointer re-aimed at the copy's items), the copy and release of
// a long leader chain, and the evaluation of stacked reference positions. No
// peer library holds this model.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupPosition.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "session/RkStepSession.h"

namespace {

struct Session {
    Session() { StartSession(0, nullptr); }
    ~Session() { EndSession(); }
};

class Datum : public RkMarkup {
public:
    bool IsOfType(std::uint32_t type) const override { return type == kRkMarkupDatumType || RkMarkup::IsOfType(type); }
};

void Detach(RkMarkup& markup) {
    while (markup.LinkedItems().size != 0) {
        markup.RemoveLinkedItem(markup.LinkedItems().data[0].GetPointer());
    }
}

// 100 linked items on other markups, 10 leaders each heading a chain of 10,
// every leader anchored on one of the items.
void MarkupCopy(benchmark::State& state) {
    const Session session;
    std::vector<RkgCountedPtr<RkMarkup>> targets;
    const RkgCountedPtr<RkMarkup> source(new RkMarkup());
    for (int i = 0; i < 100; ++i) {
        targets.emplace_back(new RkMarkup());
        source->AddLinkedItem(new RkMarkupLinkedItem(targets.back()));
    }
    for (int chain = 0; chain < 10; ++chain) {
        RkgCountedPtr<RkMarkupLeader> head(new RkMarkupLeader());
        RkMarkupLeader* tail = head.GetPointer();
        for (int k = 0; k < 10; ++k) {
            tail->SetLinkedItem(source->LinkedItems().data[chain * 10 + k].GetPointer());
            tail->AddPosition(new RkMarkupPosition3d(Point3(k, chain, 0)));
            if (k < 9) {
                auto* next = new RkMarkupLeader();
                tail->SetNextLeader(next);
                tail = next;
            }
        }
        source->AddLeader(head.GetPointer());
    }
    for (auto _ : state) {
        RkgCountedPtr<RkMarkup> copy(source->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
        Detach(*copy);
    }
    Detach(*source);
}
BENCHMARK(MarkupCopy)->Unit(benchmark::kMicrosecond);

void LeaderChainCopyAndRelease(benchmark::State& state) {
    const Session session;
    const auto length = static_cast<int>(state.range(0));
    RkgCountedPtr<RkMarkupLeader> head(new RkMarkupLeader());
    RkMarkupLeader* tail = head.GetPointer();
    for (int i = 1; i < length; ++i) {
        auto* next = new RkMarkupLeader();
        tail->SetNextLeader(next);
        tail = next;
    }
    for (auto _ : state) {
        RkgCountedPtr<RkMarkupLeader> copy(head->Clone());
        benchmark::DoNotOptimize(copy.GetPointer());
    }
    state.SetItemsProcessed(state.iterations() * length);
}
BENCHMARK(LeaderChainCopyAndRelease)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Datums stacked on one another, evaluated from the top each time.
void StackedReferencePositions(benchmark::State& state) {
    const Session session;
    const auto depth = static_cast<int>(state.range(0));
    std::vector<RkgCountedPtr<RkMarkup>> stack;
    RkgAxis2Placement placement;
    const RkgCountedPtr<RkgPlane> plane(new RkgPlane(placement));
    for (int i = 0; i < depth; ++i) {
        RkgCountedPtr<RkMarkup> datum(new Datum());
        RkMarkupTessData* drawn = new RkMarkupTessData();
        drawn->BeginPolyLine();
        drawn->AddPolyLinePoint(Point3(0, 0, 0));
        drawn->EndPolyLine();
        datum->SetTessellation(drawn);
        datum->frameWidth = 2;
        datum->frameHeight = 1;
        datum->frameAttachCode = 20;
        if (stack.empty()) {
            datum->SetPosition(new RkMarkupPosition2d(Point2(0, 0), plane, 0.0));
        } else {
            auto* reference = new RkMarkupPositionReference();
            reference->SetLinkedItem(new RkMarkupLinkedItem(stack.back()));
            reference->SetAttachCode(0);
            datum->SetPosition(reference);
        }
        stack.push_back(datum);
    }
    Point3 point;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stack.back()->GetPosition()->GetPoint3d(point));
    }
    for (auto& datum : stack) {
        Detach(*datum);
    }
}
BENCHMARK(StackedReferencePositions)->Arg(8)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

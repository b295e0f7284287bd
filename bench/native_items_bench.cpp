// The own-format item base content of 10^4 items over 10^3 prepared
// coordinate systems: the whole write per item, and the coordinate-system
// lookup it makes, through the write context's position map and by the
// linear search of the prepared-objects list it replaces. The write without
// the map costs the first figure less the map lookup plus the linear one.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "session/RkStepSession.h"
#include "support/BenchSession.h"

namespace {

constexpr int kItems = 10000;
constexpr int kSystems = 1000;

class BenchItem : public RkRepresentationItem {
public:
    RkRepresentationItem* Clone() const override { return new BenchItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new BenchItem(*this); }
};

// The items, each on one of the systems, all prepared in one context.
struct PreparedItems {
    PreparedItems() : context(8227) {
        palvex::bench::EnsureSession();
        for (int i = 0; i < kSystems; ++i) {
            RkgAxis2Placement placement;
            placement.Initialize(Point3(i + 1.0, 0.5 * i, 0.0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
            systems.emplace_back(new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
        }
        for (int i = 0; i < kItems; ++i) {
            items.emplace_back(new BenchItem());
            items.back()->SetCoordinateSystem(systems[static_cast<std::size_t>(i % kSystems)].Get());
            items.back()->PrepareSerialize(context);
        }
    }

    RkSerializationWriteContext context;
    std::vector<RkgCountedPtr<RkCoordinateSystem>> systems;
    std::vector<RkgCountedPtr<BenchItem>> items;
};

PreparedItems& Prepared() {
    static PreparedItems prepared;
    return prepared;
}

void BM_ItemBaseContentWrite(benchmark::State& state) {
    PreparedItems& prepared = Prepared();
    for (auto _ : state) {
        RkgArray<std::uint8_t> bytes;
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer out(&sink, 0, 0);
        RkSerialization stream;
        stream.SetOutput(&out);
        stream.SetWriteContext(&prepared.context);
        for (const auto& item : prepared.items) {
            item->SerializeItemData(stream);
        }
        stream.EndSection();
        stream.SetOutput(nullptr);
        benchmark::DoNotOptimize(bytes.size);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_SystemLookupThroughPositionMap(benchmark::State& state) {
    PreparedItems& prepared = Prepared();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& item : prepared.items) {
            sum += prepared.context.PreparedObjectIndex(item->GetCoordinateSystem());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

void BM_SystemLookupByLinearSearch(benchmark::State& state) {
    PreparedItems& prepared = Prepared();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (const auto& item : prepared.items) {
            sum += IndexOfPointer(prepared.context.PreparedObjects(), item->GetCoordinateSystem());
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}

}  // namespace

BENCHMARK(BM_ItemBaseContentWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SystemLookupThroughPositionMap)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SystemLookupByLinearSearch)->Unit(benchmark::kMicrosecond);

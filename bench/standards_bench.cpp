// Pooling standards in the session's map: FindOrAddEqualEntry compares each
// new standard with every entry, so a call costs in proportion to the map.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "base/RkString.h"
#include "base/RkTypeIds.h"
#include "base/standards/RkStandard.h"
#include "base/standards/RkStandardAttrib.h"
#include "model/standards/RkStandardsMap.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

// Builds its standards once, outside the timed loop, then times pooling them all in a map that
// starts empty on each iteration. Put sets one named attribute; its Kind must match kindId,
// because the cast is unchecked. MakeStandard returns standards that differ in their serial alone,
// so no two are equal and the map keeps growing.
template <class Kind, class V>
void Put(RkStandard& standard, const RkWChar* name, std::uint32_t kindId, const V& value) {
  static_cast<Kind*>(standard.GetOrCreateAttribute(RkString(name), kindId))->SetValue(value);
}

// Eight attributes of every kind; only the last differs between standards,
// so each comparison walks all eight (the costly case).
RkgCountedPtr<RkStandard> MakeStandard(std::uint32_t serial) {
  auto* standard = new RkStandardGeneral;
  // Takes ownership before any attribute is added; the raw pointer is used only while this one
  // lives.
  const RkgCountedPtr<RkStandard> held(standard);
  standard->SetName(RkString(u"FramesDefinition"));
  Put<RkStandardAttribDouble>(*standard, u"width", kRkStandardAttribDoubleType, 2.5);
  Put<RkStandardAttribFloat>(*standard, u"ratio", kRkStandardAttribFloatType, 0.5f);
  Put<RkStandardAttribInt>(*standard, u"count", kRkStandardAttribIntType, -4);
  Put<RkStandardAttribUInt>(*standard, u"flags", kRkStandardAttribUIntType, 7u);
  Put<RkStandardAttribString>(*standard, u"label", kRkStandardAttribStringType, RkString(u"frame label"));
  auto* doubles = static_cast<RkStandardAttribADouble*>(
      standard->GetOrCreateAttribute(RkString(u"sizes"), kRkStandardAttribADoubleType));
  auto* ints = static_cast<RkStandardAttribAInt*>(
      standard->GetOrCreateAttribute(RkString(u"codes"), kRkStandardAttribAIntType));
  // Fills sizes with 0, 1.5, 3, 4.5 and codes with 0 to 3, the same in every standard.
  for (std::uint32_t i = 0; i < 4; ++i) {
    doubles->Value().Append(i * 1.5);
    ints->Value().Append(i);
  }
  Put<RkStandardAttribUInt>(*standard, u"serial", kRkStandardAttribUIntType, serial);
  return held;
}

void BM_FindOrAddEqualEntryDistinct(benchmark::State& state) {
  const auto n = static_cast<std::uint32_t>(state.range(0));
  std::vector<RkgCountedPtr<RkStandard>> standards;
  for (std::uint32_t i = 0; i < n; ++i) {
    standards.push_back(MakeStandard(i));
  }
  for (auto _ : state) {
    // A new map each time keeps an iteration from finding the entries of the one before.
    RkStandardsMap map;
    for (const auto& standard : standards) {
      benchmark::DoNotOptimize(FindOrAddEqualEntry(map, standard));
    }
  }
  state.SetItemsProcessed(state.iterations() * n);
  // The inverted rate gives seconds per call, averaged over the growing map: with n = 1000 the
  // calls meet 0 to 999 entries, about 500 on average.
  state.counters["time_per_call"] = benchmark::Counter(static_cast<double>(state.iterations() * n),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FindOrAddEqualEntryDistinct)->Arg(1000)->Unit(benchmark::kMicrosecond);

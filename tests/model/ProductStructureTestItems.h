#pragma once
// Instrumented items and helpers shared by the product-structure tests.

#include <cstdint>

#include "geometry/RkRepresentationItem.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "tessellation/RkProductTessellation.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace palvex::test {

// Counts the calls that definitions make on their items, and the
// destructions, across every probe of a test.
struct ProbeCounts {
    int polyItems = 0;
    int conversions = 0;
    int destroyed = 0;
    RkBrepConversionOptions lastOptions;
};

inline ProbeCounts& Probes() {
    static ProbeCounts counts;
    return counts;
}

class ProbeItem : public RkRepresentationItem {
public:
    ProbeItem() = default;
    ProbeItem(const ProbeItem& other) = default;
    ~ProbeItem() override { ++Probes().destroyed; }

    std::uint32_t MakePolyItem(std::uint8_t /*force*/, RkProductTessellation& /*tessellation*/,
                               std::uint8_t* /*unused*/) override {
        ++Probes().polyItems;
        return 0;
    }
    std::uint32_t Convert(const RkBrepConversionOptions& options,
                          RkgArray<RkgCountedPtr<RkReferenceOnTopoItem>>& /*references*/,
                          RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& /*holders*/) override {
        ++Probes().conversions;
        Probes().lastOptions = options;
        return 0;
    }
    RkRepresentationItem* Clone() const override { return new ProbeItem(*this); }
    RkRepresentationItem* ShallowCopy() const override { return new ProbeItem(*this); }
};

inline RkgCountedPtr<RkRepresentationItem> Probe() { return RkgCountedPtr<RkRepresentationItem>(new ProbeItem); }

inline void ResetProbes() { Probes() = ProbeCounts(); }

}  // namespace palvex::test

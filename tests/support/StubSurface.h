#pragma once
// The base of the tests' hand-made RKGEOM surfaces: a surface of no kind of
// its own whose editing slots accept and change nothing, open in both
// directions and never swapped. A test surface gives its evaluation, domain
// and copy, and overrides what its test watches.

#include "rkgeom/curves/RkgGeometry.h"

namespace palvex::test {

class StubSurface : public RkgSurface {
public:
    using RkgSurface::GetDomain;
    std::int32_t SetDomain(const Box2&) override { return 0; }
    std::int32_t SetParameterDomain(const Box2&) override { return 0; }
    std::int32_t Reverse(std::uint8_t) override { return 0; }
    std::int32_t SwapUV() override { return 0; }
    bool IsUVSwapped() const override { return false; }
    bool IsPeriodic(std::uint8_t) const override { return false; }
    double GetPeriod(std::uint8_t) const override { return 0.0; }
    std::int32_t Transform(const RkgAxis2Placement&, const Point3*) override { return 0; }
};

}  // namespace palvex::test

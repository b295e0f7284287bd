#pragma once
// A surface for the healer tests whose evaluations fail past a line.

#include "rkgeom/curves/RkgGeometry.h"
#include "support/StubSurface.h"

namespace healertest {

// A plane over [0, 10] x [0, 5] whose evaluation fails past u = 5.
class FailingPlane : public palvex::test::StubSurface {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t, const double*, std::uint8_t, Point3* grid, std::uint8_t,
                          std::uint8_t) const override {
        if (uv.x > 5.0) {
            return 9004;
        }
        grid[0] = Point3(uv.x, uv.y, 0);
        return 0;
    }
    void GetDomain(Box2& out) const override { out = Box2(Point2(0, 0), Point2(10, 5)); }
    std::int32_t ProjectPoint(const Point3&, std::uint8_t, const Point2*, const double*, std::uint8_t,
                              RkgArray<SurfaceProjectionResult>& out) const override {
        out.size = 0;
        return 9006;
    }

protected:
    RkgSurface* CreateCopy() const override { return new FailingPlane(); }
};

}  // namespace healertest

#pragma once
// One-face models for silhouette splits: a half-cylinder (radius 1 about z,
// -90 to 90 degrees, height 1), a flat square, and a bicubic of four
// patches (two in each direction) with two ridges across u.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/KitServiceBuilders.h"
#include "support/TopologyBuilders.h"

namespace palvex::test {

// The untrimmed face of the surface as a model of its own.
inline RkgCountedPtr<RkBrepModel> SurfaceModel(const SurfacePtr& surface) {
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromSurface(surface.GetPointer(), made), 0U);
    return RkgCountedPtr<RkBrepModel>(made);
}

// The cylinder x = cos u, y = sin u (u in degrees), z = v over the box.
inline SurfacePtr CylinderOver(double u0, double u1, double v0 = 0.0, double v1 = 1.0) {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    EXPECT_EQ(cylinder->SetDomain(Box2(Point2(u0, v0), Point2(u1, v1))), 0);
    return cylinder;
}

inline SurfacePtr HalfCylinder() { return CylinderOver(-90.0, 90.0); }

// The bicubic on the Greville net x = u, y = v over [0, 1]^2 with one inner
// knot at 0.5 in each direction. Its height A(u) B(v) rises twice along u
// (pole heights 0, 1, 0, 1, 0) over a B that stays positive, so viewed
// along x its silhouette is where A' vanishes: a line across v near each
// ridge (u about 0.2 and 0.8, one in each half) and one at the trough.
inline SurfacePtr TwoRidgeBicubic() {
    const KnotLayout knots{3, {0.0, 0.5, 1.0}, {4, 1, 4}};
    static constexpr double a[5] = {0.0, 1.0, 0.0, 1.0, 0.0};
    static constexpr double b[5] = {1.0, 1.5, 2.0, 1.5, 1.0};
    return GrevilleSurface(knots, knots, [](std::size_t i, std::size_t j) { return a[i] * b[j]; });
}

}  // namespace palvex::test

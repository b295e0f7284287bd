// Near-collapsed B-spline boundaries made exact poles: strictly within
// twice the tolerance, row before column, on a new surface only when
// something changed.

#include <gtest/gtest.h>

#include "HealerInvariant.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/AnalyticFaceBuilders.h"

namespace {

using namespace palvex::test;

constexpr double kTol = 0.001;

// A bicubic 4 x 4 net over [0, 3]^2, first row (u = 0) spread along y by
// rowSpread and first column (v = 0) along x by columnSpread from P(0, 0).
SurfacePtr Net(double rowSpread, double columnSpread) {
    // Poles are appended row by row, so the pole for (i, j) lands at index 4 * i + j; the test's
    // index checks depend on that order.
    RkgArray<Point3> net;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            Point3 p(i, j, 0.1 * i * j);
            if (i == 0) {
                p = Point3(0, rowSpread * j / 3.0, 0);
            }
            // Both branches give the origin at i = j = 0, so the two boundaries share their
            // corner. A spread of 3.0 reproduces the regular net, here (i, 0, 0).
            if (j == 0) {
                p = Point3(columnSpread * i / 3.0, 0, 0);
            }
            net.Append(p);
        }
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    // Multiplicity 4 is degree 3 plus one, which clamps both ends: the surface passes through its
    // corner poles and its domain is [0, 1] in u and v, the box the test's face uses.
    multiplicities.Append(4);
    multiplicities.Append(4);
    SurfacePtr surface;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 3, 3, 0, 0, surface), 0);
    return surface;
}

TEST(BrepHealerBSplineBoundaries, BoundariesWithinTwiceTheToleranceCollapsed) {
    // With T = 0.001 the bound is 0.002: a row ending 0.0019 from its first pole collapses, one
    // ending at 0.002 stays.
    const struct {
        const char* name;
        double row, column;
        bool rowCollapsed, columnCollapsed;
    } rows[] = {
        {"row over 1.9 T", 1.9 * kTol, 3.0, true, false},
        {"row over 2.0 T", 2.0 * kTol, 3.0, false, false},
        {"row and column", 1.5 * kTol, 0.5 * kTol, true, true},
        {"nothing near", 3.0, 3.0, false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const SurfacePtr surface = Net(row.row, row.column);
        AnalyticFace built = FaceOnBox(surface, Box2(Point2(0, 0), Point2(1, 1)));
        built.context->SetTolerance(kTol);
        const HealerInvariant invariant(*built.data);
        EXPECT_EQ(RkBrepHealer::RepairBSplineSurfaces(*built.data), 0);
        const bool changed = row.rowCollapsed || row.columnCollapsed;
        // The local pointer still holds the old surface, so a replacement cannot reuse its
        // address.
        EXPECT_EQ(built.face->Surface().GetPointer() != surface.GetPointer(), changed);
        const auto& spline = static_cast<const RkgBSplineSurface&>(*built.face->Surface());
        RkgArray<Point3> net;
        RkgArray<double> weights, uKnots, vKnots;
        RkgArray<std::uint32_t> uM, vM;
        std::uint32_t du = 0, dv = 0, nA = 0, nB = 0;
        ASSERT_EQ(spline.GetDefinition(net, weights, uKnots, vKnots, uM, vM, &du, &dv, &nA, &nB), 0);
        ASSERT_EQ(net.size, 16u);
        const Point3 anchor = net.data[0];
        EXPECT_EQ(Point3Distance(anchor, Point3(0, 0, 0)), 0.0);
        for (std::uint32_t k = 1; k < 4; ++k) {
            // Index k walks the row u = 0 and 4 * k the column v = 0. Comparing with exactly 0.0
            // demands identical poles, not merely close ones.
            EXPECT_EQ(Point3Distance(net.data[k], anchor) == 0.0, row.rowCollapsed) << "row point " << k;
            EXPECT_EQ(Point3Distance(net.data[k * 4], anchor) == 0.0, row.columnCollapsed) << "column point " << k;
        }
        // The far corner and the inner net are where they were.
        EXPECT_LT(Point3Distance(net.data[15], Point3(3, 3, 0.9)), 1e-12);
        // Collapsed poles move less than 2 T, and a non-rational B-spline point, being a weighted
        // average of poles, moves no farther.
        EXPECT_TRUE(invariant.Holds(*built.data, 2.0 * kTol));
    }
}

}  // namespace

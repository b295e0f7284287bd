/*
 * Checks the makers that take a full knot vector, with repeated knots written out, and build
 * B-spline curves and surfaces from it. SplitKnotVector is tested first, since its grouping into
 * distinct knots and multiplicities is the form the full vector is reduced to. The makers are then
 * checked by evaluating shapes with known points, and by failures that must clear the output.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgBSplineMakers.h"

using rkgtest::Near;

namespace {

template <class T>
RkgArray<T> ArrayOf(std::initializer_list<T> values) {
    RkgArray<T> out;
    for (const T& v : values) {
        out.Append(v);
    }
    return out;
}

}  // namespace

TEST(SplitKnotVector, GroupsRepeatedKnotsAndRefusesDecreasingOnes) {
    RkgArray<double> distinct;
    RkgArray<std::uint32_t> multiplicities;
    ASSERT_EQ(SplitKnotVector(ArrayOf({0.0, 0.0, 0.0, 0.5, 2.0, 2.0, 2.0, 2.0}), distinct, multiplicities), 0);
    ASSERT_EQ(distinct.size, 3u);
    ASSERT_EQ(multiplicities.size, 3u);
    const double expectedKnots[3] = {0.0, 0.5, 2.0};
    const std::uint32_t expectedCounts[3] = {3, 1, 4};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(distinct[i], expectedKnots[i]);
        EXPECT_EQ(multiplicities[i], expectedCounts[i]);
    }
    struct Case {
        RkgArray<double> knots;
        std::int32_t status;
    };
    // A NaN is refused with the same status as a decreasing knot; an empty vector has its own.
    const Case bad[] = {{ArrayOf({0.0, 1.0, 0.5, 2.0}), 9003}, {ArrayOf({0.0, std::nan(""), 1.0}), 9003}, {{}, 9001}};
    for (const Case& c : bad) {
        // On the first pass both outputs still hold the three entries from the split above, so the
        // zero sizes show that a failure empties them.
        EXPECT_EQ(SplitKnotVector(c.knots, distinct, multiplicities), c.status);
        EXPECT_EQ(distinct.size, 0u);
        EXPECT_EQ(multiplicities.size, 0u);
    }
}

TEST(MakeBSplineCurveFromKnots, GivesTheQuarterCircleOfTheFullVector) {
    const double w = std::sqrt(0.5);
    const RkgArray<Point3> points = ArrayOf({Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)});
    const RkgArray<double> weights = ArrayOf({1.0, w, 1.0});
    RkgCountedPtr<RkgCurve> arc;
    ASSERT_EQ(MakeBSplineCurveFromKnots(points, &weights, ArrayOf({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}), 2, 3, arc), 0);
    EXPECT_EQ(arc->GetType(), 14033u);
    // At t = 0.5 the basis values are 0.25, 0.5 and 0.25, so x = (0.25 + 0.5w) / (0.5 + 0.5w) = w,
    // and y is the same by symmetry.
    EXPECT_TRUE(Near(rkgtest::At(*arc, 0.5), Point3(w, w, 0), 1e-15));
    Point3 d[2];
    ASSERT_EQ(arc->Evaluate(0.0, 1, nullptr, 0, d), 0);
    // The end derivative is degree times weight ratio times the first leg: 2 * w * (0, 1, 0) = (0,
    // sqrt(2), 0).
    EXPECT_TRUE(Near(d[1], Point3(0, std::sqrt(2.0), 0), 1e-14));
    // Failures come from the splitting or the B-spline checks, out null.
    struct Case {
        RkgArray<double> knots;
        std::int32_t status;
    };
    // The second vector never decreases but has five knots, where three points of degree 2 need 3
    // + 2 + 1 = 6.
    const Case bad[] = {{ArrayOf({0.0, 0.0, 1.0, 0.0, 1.0, 1.0}), 9003}, {ArrayOf({0.0, 0.0, 1.0, 1.0, 1.0}), 9003}};
    for (const Case& c : bad) {
        // Starts out holding the arc, so that a null afterwards proves the call reset it.
        RkgCountedPtr<RkgCurve> out = arc;
        EXPECT_EQ(MakeBSplineCurveFromKnots(points, &weights, c.knots, 2, 3, out), c.status);
        EXPECT_FALSE(out);
    }
    RkgCurve* raw = nullptr;
    ASSERT_EQ(MakeBSplineCurveFromKnots(points, nullptr, ArrayOf({0.0, 0.0, 0.0, 1.0, 1.0, 1.0}), 2, 3, raw), 0);
    // The raw pointer form hands over an object nobody references yet; the counted pointer below
    // takes it over.
    EXPECT_EQ(raw->GetReferenceCount(), 0u);
    RkgCountedPtr<RkgCurve> adopt(raw);
}

TEST(MakeBSplineSurfaceFromKnots, GivesTheBilinearPatch) {
    const RkgArray<Point3> net = ArrayOf({Point3(0, 0, 0), Point3(0, 1, 1), Point3(2, 0, 0), Point3(2, 1, 3)});
    const RkgArray<double> knots = ArrayOf({0.0, 0.0, 1.0, 1.0});
    RkgCountedPtr<RkgSurface> patch;
    ASSERT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, knots, knots, 1, 1, patch), 0);
    EXPECT_EQ(patch->GetType(), 15002u);
    // u-major: u runs from the first pair of points to the second.
    EXPECT_TRUE(Near(rkgtest::At(*patch, 0.5, 0.5), Point3(1, 0.5, 1), 1e-15));
    // Tells the two net orders apart, which the centre point cannot, being the mean of all four
    // points either way. Read v-major, the net would give (0.5, 1, 1.5) here.
    EXPECT_TRUE(Near(rkgtest::At(*patch, 1.0, 0.25), Point3(2, 0.25, 0.75), 1e-15));
    RkgCountedPtr<RkgSurface> out = patch;
    // Only the second knot vector is bad, so the first passing its checks must not be enough.
    EXPECT_EQ(MakeBSplineSurfaceFromKnots(net, nullptr, knots, ArrayOf({1.0, 0.0, 1.0, 1.0}), 1, 1, out), 9003);
    EXPECT_FALSE(out);
}

// UV points of coedge samples on a unit cylinder, a sphere and a torus whose
// projections are exact: the plain sweep, both closed cases, the seam
// alignment and the correction of UV points that came with a curve.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "ExactSurfaces.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgSpineCurve.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/TessSettings.h"
#include "topology/RkCoEdge.h"
#include "triangulation/uv/CoEdgeUVPoints.h"
#include "triangulation/uv/SeamAlignment.h"

namespace {

using exact::kTwoPi;

float F(double value) { return static_cast<float>(value); }

RkgArray<RkTessSamplePoint> SamplesAt(const exact::ExactSurface& surface, const std::vector<Point2>& uvs) {
    RkgArray<RkTessSamplePoint> samples;
    for (std::size_t i = 0; i < uvs.size(); ++i) {
        RkTessSamplePoint sample;
        sample.parameter = uvs.size() > 1 ? static_cast<double>(i) / static_cast<double>(uvs.size() - 1) : 0.0;
        sample.point = surface.At(uvs[i]);
        samples.Append(sample);
    }
    return samples;
}

class CoEdgeUVPoints : public ::testing::Test {
protected:
    exact::ScopedExactProjection projection;
    RkCoEdge coEdge{1, nullptr, nullptr, 1, RkgCountedPtr<RkEdge>()};
    exact::UVLine unused{Point2(0, 0), Point2(1, 1)};
    std::uint8_t offSeam = 9;

    void SetUp() override {
        SetTessContextFlag(0);
        SetTessGranularity(0.001);
        SetTessSmallestThickness(0.1);
    }

    // The plain sweep (periodic handling off).
    std::int32_t Plain(const exact::ExactSurface& surface, const RkgCurve& curve, std::uint8_t useCurve,
                       const Point2* previousEnd, RkgArray<RkTessSamplePoint>& samples) {
        return ComputeCoEdgeUVPoints(coEdge, 1, 1, 0.001, surface, surface.domain, 1, 0, curve, 0, previousEnd, 0,
                                     useCurve, samples, &offSeam, 0);
    }
};

// The sweeps exchange their previous and current candidate lists by their
// storage: each list then owns the other's block, with its size and slots,
// and goes on growing and freeing it as its own.
TEST(CoEdgeUVCandidates, SwappedListsOwnEachOthersStorage) {
    RkgArray<Point2> a;
    RkgArray<Point2> b;
    for (int i = 0; i < 7; ++i) {
        a.Append(Point2(i, -i));
    }
    b.Append(Point2(0.5, 0.25));
    const Point2* const aBlock = a.data;
    const Point2* const bBlock = b.data;
    const std::uint32_t aSlots = a.capacity;
    const std::uint32_t bSlots = b.capacity;
    palvex::detail::SwapCandidates(a, b);
    EXPECT_EQ(a.data, bBlock);
    EXPECT_EQ(b.data, aBlock);
    EXPECT_EQ(a.capacity, bSlots);
    EXPECT_EQ(b.capacity, aSlots);
    ASSERT_EQ(a.size, 1u);
    ASSERT_EQ(b.size, 7u);
    EXPECT_EQ(a.data[0].x, 0.5);
    for (std::uint32_t i = 0; i < b.size; ++i) {
        EXPECT_EQ(b.data[i].x, static_cast<double>(i));
        EXPECT_EQ(b.data[i].y, -static_cast<double>(i));
    }
    // Grown past their slots, each moves its block on (the old one freed).
    for (int i = 0; i < 20; ++i) {
        a.Append(Point2(1, i));
        b.Append(Point2(2, i));
    }
    EXPECT_EQ(a.size, 21u);
    EXPECT_EQ(b.size, 27u);
    EXPECT_EQ(b.data[6].y, -6.0);
    // An empty list takes a full one's storage and gives none back.
    RkgArray<Point2> empty;
    palvex::detail::SwapCandidates(empty, a);
    EXPECT_EQ(empty.size, 21u);
    EXPECT_EQ(a.size, 0u);
    EXPECT_EQ(a.data, nullptr);
    EXPECT_EQ(empty.data[20].y, 19.0);
}

TEST_F(CoEdgeUVPoints, SnapIntoBoxKeepsOnlyRealOvershoots) {
    const Box2 box(Point2(0, 0), Point2(10, 2));
    struct Row {
        Point2 in;
        bool outside;
        Point2 out;
    };
    const Row rows[] = {
        {Point2(-1e-4, 5), true, Point2(-1e-4, 5)},       // 1e-5 of the extent: 1e-5 = eps, stays
        {Point2(-0.5e-5, 5), false, Point2(0, 5)},        // below 1e-6 of the extent: snapped
        {Point2(10 + 0.5e-5, 1), false, Point2(10, 1)},
        {Point2(10.1, 1), true, Point2(10.1, 1)},
        {Point2(5, -1e-7), false, Point2(5, 0)},          // v against 1e-6 of its own extent
        {Point2(5, 2 + 3e-6), true, Point2(5, 2 + 3e-6)},
        {Point2(-1, -7), true, Point2(-1, -7)},           // u outside: v not examined
        {Point2(5, 1), false, Point2(5, 1)},
    };
    for (const Row& row : rows) {
        Point2 uv = row.in;
        EXPECT_EQ(SnapUVIntoBox(box, uv), row.outside) << row.in.x << "," << row.in.y;
        EXPECT_EQ(uv.x, row.out.x);
        EXPECT_EQ(uv.y, row.out.y);
    }
}


TEST_F(CoEdgeUVPoints, OnlyABoundaryCurveOfTheFaceOwnBlendMapsExactly) {
    const RkgCountedPtr<RkgSurface> own = exact::CornerBlend();
    const RkgCountedPtr<RkgSurface> other = exact::CornerBlend();
    ASSERT_TRUE(own && other);
    const auto& blend = static_cast<const RkgBlendSurface&>(*own);
    const RkgCountedPtr<RkgCurve> boundary(new RkgBoundaryCurve(blend, 1));
    const Interval range = boundary->GetInterval();
    const Box2 domain = own->GetDomain();
    const Point2 stored(7.0, 7.0);
    auto samples = [&] {
        RkgArray<RkTessSamplePoint> out;
        for (double f : {0.3, 0.6}) {
            RkTessSamplePoint sample;
            sample.parameter = range.min + f * (range.max - range.min);
            EXPECT_EQ(boundary->EvaluatePoint(sample.parameter, nullptr, 0, sample.point), 0);
            sample.uv = stored;
            out.Append(sample);
        }
        return out;
    };
    RkgArray<RkTessSamplePoint> mapped = samples();
    ASSERT_EQ(ComputeCoEdgeUVPoints(coEdge, 1, 1, 0.001, *own, domain, 0, 0, *boundary, 0, nullptr, 0, 0, mapped,
                                    &offSeam, 1),
              0);
    for (std::uint32_t i = 0; i < mapped.size; ++i) {
        const Point2 expected = RkgSurface::ConvertUV(blend.GetParametrization(),
                                                      Point2(boundary->MapParameter(mapped.data[i].parameter), 1.0), 1);
        EXPECT_EQ(mapped.data[i].uv.x, F(expected.x)) << i;
        EXPECT_EQ(mapped.data[i].uv.y, F(expected.y)) << i;
    }
    // On another blend the curve is a curve like any other: the stored UVs
    // are the candidates.
    RkgArray<RkTessSamplePoint> kept = samples();
    ASSERT_EQ(ComputeCoEdgeUVPoints(coEdge, 1, 1, 0.001, *other, other->GetDomain(), 0, 0, *boundary, 0, nullptr, 0,
                                    0, kept, &offSeam, 1),
              0);
    for (std::uint32_t i = 0; i < kept.size; ++i) {
        EXPECT_EQ(kept.data[i].uv.x, 7.0);
        EXPECT_EQ(kept.data[i].uv.y, 7.0);
    }
}

TEST_F(CoEdgeUVPoints, ACurvePointOutsideTheDomainIsTheSoleCandidate) {
    exact::UnitCylinder cylinder;
    RkgArray<RkTessSamplePoint> samples = SamplesAt(cylinder, {Point2(0.3, 0), Point2(1.0, 0.5)});
    const exact::UVLine far(Point2(-0.1, 0), Point2(1.0, 0.5));
    ASSERT_EQ(Plain(cylinder, far, 1, nullptr, samples), 0);
    EXPECT_EQ(samples.data[0].uv.x, F(-0.1)) << "kept outside, never projected";
    EXPECT_TRUE(exact::Calls().empty());

    // Just outside: snapped onto the bound, then projected from there.
    samples = SamplesAt(cylinder, {Point2(0.3, 0), Point2(1.0, 0.5)});
    const exact::UVLine near(Point2(-1e-9, 0), Point2(1.0, 0.5));
    ASSERT_EQ(Plain(cylinder, near, 1, nullptr, samples), 0);
    ASSERT_EQ(exact::Calls().size(), 1u);
    EXPECT_TRUE(exact::Calls()[0].hasGuess);
    EXPECT_EQ(exact::Calls()[0].guess.x, 0.0);
    EXPECT_EQ(samples.data[0].uv.x, F(0.3));
    EXPECT_EQ(offSeam, 0);
}

TEST_F(CoEdgeUVPoints, SeveralSolutionsFollowTheCurveAndTheLastTheContinuedOffset) {
    // Two turns of the cylinder: every point has the images u and u + 2 pi.
    exact::UnitCylinder cylinder(Box2(Point2(0, -1), Point2(2 * kTwoPi, 1)));
    const double off = 0.01;  // the curve runs above the samples: 3D test fails
    RkgArray<RkTessSamplePoint> samples =
        SamplesAt(cylinder, {Point2(0.5, 0), Point2(1.0, 0), Point2(1.5, 0.03)});
    const exact::UVLine curve(Point2(kTwoPi + 0.5, off), Point2(kTwoPi + 1.5, off));
    ASSERT_EQ(Plain(cylinder, curve, 1, nullptr, samples), 0);
    EXPECT_EQ(samples.data[0].uv.x, F(kTwoPi + 0.5)) << "the image nearer the curve point, not the first";
    EXPECT_EQ(samples.data[1].uv.x, F(kTwoPi + 1.0));
    EXPECT_EQ(samples.data[1].uv.y, 0.0f);
    // Continued offset (0, -0.01) predicts v 0; the projection (v 0.03) is
    // farther from it than the curve point (v 0.01), which stands.
    EXPECT_EQ(samples.data[2].uv.x, F(kTwoPi + 1.5));
    EXPECT_EQ(samples.data[2].uv.y, F(off));

    // The same last sample on the curve's offset line takes the projection.
    samples = SamplesAt(cylinder, {Point2(0.5, 0), Point2(1.0, 0), Point2(1.5, 0.0)});
    ASSERT_EQ(Plain(cylinder, curve, 1, nullptr, samples), 0);
    EXPECT_EQ(samples.data[2].uv.y, 0.0f);
    EXPECT_EQ(samples.data[2].uv.x, F(kTwoPi + 1.5));
}

TEST_F(CoEdgeUVPoints, ARejectedFirstCurvePointNeedsThreeSamples) {
    exact::UnitCylinder cylinder;
    const exact::UVLine curve(Point2(0.5, 0), Point2(1.5, 0));
    // Sample 0 sits at u 0.3, the curve says 0.5: rejected, projected to 0.3.
    RkgArray<RkTessSamplePoint> three = SamplesAt(cylinder, {Point2(0.3, 0), Point2(1.0, 0), Point2(1.5, 0)});
    ASSERT_EQ(Plain(cylinder, curve, 1, nullptr, three), 0);
    EXPECT_EQ(three.data[0].uv.x, F(0.5)) << "the curve point lies on the backward prediction";

    RkgArray<RkTessSamplePoint> two = SamplesAt(cylinder, {Point2(0.3, 0), Point2(1.5, 0)});
    ASSERT_EQ(Plain(cylinder, curve, 1, nullptr, two), 0);
    EXPECT_EQ(two.data[0].uv.x, F(0.3));

    RkgArray<RkTessSamplePoint> none;
    EXPECT_EQ(Plain(cylinder, curve, 1, nullptr, none), 0);
    EXPECT_EQ(none.size, 0u);

    // Parameters spanning no range: the UV curve cannot be placed.
    RkgArray<RkTessSamplePoint> flat = SamplesAt(cylinder, {Point2(0.3, 0), Point2(1.5, 0)});
    flat.data[1].parameter = flat.data[0].parameter;
    EXPECT_EQ(Plain(cylinder, curve, 1, nullptr, flat), -1);
}

TEST_F(CoEdgeUVPoints, WithoutUVCurveTheSweepStartsAtThePreviousEnd) {
    // Far from (0, 0): v in [10, 11]; two turns, so each point has two images
    // a period apart, the lower one listed first.
    exact::UnitCylinder cylinder(Box2(Point2(0, 10), Point2(2 * kTwoPi, 11)));
    const Point2 previousEnd(kTwoPi + 0.9, 10.5);
    RkgArray<RkTessSamplePoint> samples = SamplesAt(cylinder, {Point2(1.0, 10.5), Point2(1.2, 10.5)});
    ASSERT_EQ(Plain(cylinder, unused, 0, &previousEnd, samples), 0);
    EXPECT_EQ(samples.data[0].uv.x, F(kTwoPi + 1.0));
    EXPECT_EQ(samples.data[1].uv.x, F(kTwoPi + 1.2));
    ASSERT_EQ(exact::Calls().size(), 2u);
    EXPECT_TRUE(exact::Calls()[0].hasGuess);
    EXPECT_EQ(exact::Calls()[0].guess.x, previousEnd.x);
    EXPECT_EQ(exact::Calls()[1].guess.x, F(kTwoPi + 1.0)) << "then the previous sample's UV point";

    // No previous end: the first projection has no guess (never (0, 0)).
    exact::Calls().clear();
    samples = SamplesAt(cylinder, {Point2(1.0, 10.5), Point2(1.2, 10.5)});
    ASSERT_EQ(Plain(cylinder, unused, 0, nullptr, samples), 0);
    EXPECT_FALSE(exact::Calls()[0].hasGuess);
    EXPECT_EQ(samples.data[0].uv.x, F(1.0));
    EXPECT_EQ(samples.data[1].uv.x, F(1.2));
}

TEST_F(CoEdgeUVPoints, NonFiniteSamplesFailEveryPath) {
    exact::UnitCylinder cylinder;
    exact::Torus torus;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        const exact::ExactSurface* surface;
        std::uint8_t closedU, closedV, periodic;
    };
    const Row rows[] = {{&cylinder, 1, 0, 0}, {&cylinder, 1, 0, 1}, {&torus, 1, 1, 1}};
    for (const Row& row : rows) {
        for (std::uint32_t bad = 0; bad < 2; ++bad) {
            RkgArray<RkTessSamplePoint> samples = SamplesAt(*row.surface, {Point2(0.3, 0.2), Point2(0.6, 0.4)});
            samples.data[bad].point.y = nan;
            EXPECT_EQ(ComputeCoEdgeUVPoints(coEdge, 1, 1, 0.001, *row.surface, row.surface->domain, row.closedU,
                                            row.closedV, unused, 0, nullptr, row.periodic, 0, samples, &offSeam, 0),
                      -1)
                << int(row.closedV) << int(row.periodic) << bad;
        }
    }
    // A closed direction without period.
    RkgArray<RkTessSamplePoint> samples = SamplesAt(cylinder, {Point2(0.3, 0.2), Point2(0.6, 0.4)});
    EXPECT_EQ(ComputeCoEdgeUVPointsClosedOne(1, 1, 0.001, cylinder, Box2(Point2(1, -1), Point2(1, 1)), 0, 1, 0,
                                             nullptr, samples, &offSeam, 0),
              -1);
}

// Torus, closed in u and v.
TEST_F(CoEdgeUVPoints, AlongASeamTheTravelSignPicksTheSide) {
    exact::Torus torus;
    struct Row {
        const char* name;
        std::vector<Point2> uvs;
        std::uint8_t direction, loop;
        bool uSeam;
        double side;
    };
    const Row rows[] = {
        {"u seam, v increasing, sign +1", {Point2(0, 1.0), Point2(0, 1.2), Point2(0, 1.4), Point2(0, 1.6)}, 1, 1,
         true, kTwoPi},
        {"u seam, v increasing, sign -1", {Point2(0, 1.0), Point2(0, 1.2), Point2(0, 1.4), Point2(0, 1.6)}, 0, 1,
         true, 0.0},
        {"v seam, u increasing, sign +1", {Point2(1.0, 0), Point2(1.2, 0), Point2(1.4, 0), Point2(1.6, 0)}, 1, 1,
         false, 0.0},
        {"v seam, u increasing, sign -1", {Point2(1.0, 0), Point2(1.2, 0), Point2(1.4, 0), Point2(1.6, 0)}, 1, 0,
         false, kTwoPi},
    };
    for (const Row& row : rows) {
        RkgArray<RkTessSamplePoint> samples = SamplesAt(torus, row.uvs);
        ASSERT_EQ(ComputeCoEdgeUVPoints(coEdge, row.direction, row.loop, 0.001, torus, torus.domain, 1, 1, unused, 0,
                                        nullptr, 1, 0, samples, &offSeam, 0),
                  0)
            << row.name;
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            const double along = row.uSeam ? samples.data[i].uv.x : samples.data[i].uv.y;
            const double free = row.uSeam ? samples.data[i].uv.y : samples.data[i].uv.x;
            EXPECT_NEAR(along, row.side, 1e-6) << row.name << " sample " << i;
            EXPECT_NEAR(free, row.uSeam ? row.uvs[i].y : row.uvs[i].x, 1e-6) << row.name << " sample " << i;
        }
    }
}

TEST_F(CoEdgeUVPoints, ACornerFirstSampleTakesItsFreeCoordinateFromTheSecond) {
    exact::Torus torus;
    struct Row {
        double secondV;
        double firstV;
    };
    for (const Row& row : {Row{0.3, 0.0}, Row{kTwoPi - 0.3, kTwoPi}}) {
        RkgArray<RkTessSamplePoint> samples = SamplesAt(torus, {Point2(0, 0), Point2(0, row.secondV)});
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedUV(1, 1, 0.001, torus, torus.domain, nullptr, samples, 0), 0);
        EXPECT_NEAR(samples.data[0].uv.y, row.firstV, 1e-9) << row.secondV;
    }
}

TEST_F(CoEdgeUVPoints, OnASeamTheFirstSampleGoesToThePreviousEndUnlessEquallyNear) {
    exact::Torus torus;
    struct Row {
        Point2 previousEnd;
        double u;
    };
    const Row rows[] = {
        {Point2(std::numbers::pi, 1.0), 0.0},  // equally near: the first candidate
        {Point2(kTwoPi - 0.1, 1.0), kTwoPi},
        {Point2(0.1, 1.0), 0.0},
    };
    for (const Row& row : rows) {
        RkgArray<RkTessSamplePoint> samples = SamplesAt(torus, {Point2(0, 1.0)});
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedUV(1, 1, 0.001, torus, torus.domain, &row.previousEnd, samples, 0), 0);
        EXPECT_EQ(samples.data[0].uv.x, row.u) << row.previousEnd.x;
    }
    // Off the seams the previous end is not consulted.
    const Point2 far(5.0, 5.0);
    RkgArray<RkTessSamplePoint> samples = SamplesAt(torus, {Point2(1.0, 1.0), Point2(1.2, 1.1)});
    ASSERT_EQ(ComputeCoEdgeUVPointsClosedUV(1, 1, 0.001, torus, torus.domain, &far, samples, 0), 0);
    EXPECT_NEAR(samples.data[0].uv.x, 1.0, 1e-12);
    EXPECT_EQ(samples.data[1].uv.x, F(1.2));
}

// Cylinder and sphere, closed in u only.
TEST_F(CoEdgeUVPoints, AlongTheCylinderSeamTheTravelSignPicksTheSide) {
    exact::UnitCylinder cylinder;
    const std::vector<Point2> uvs = {Point2(0, -0.5), Point2(0, -0.2), Point2(0, 0.1), Point2(0, 0.4)};
    struct Row {
        std::uint8_t direction, loop;
        double side;
    };
    for (const Row& row : {Row{1, 1, kTwoPi}, Row{0, 1, 0.0}, Row{0, 0, kTwoPi}}) {
        RkgArray<RkTessSamplePoint> samples = SamplesAt(cylinder, uvs);
        ASSERT_EQ(ComputeCoEdgeUVPoints(coEdge, row.direction, row.loop, 0.001, cylinder, cylinder.domain, 1, 0, unused,
                                        0, nullptr, 1, 0, samples, &offSeam, 0),
                  0);
        ASSERT_EQ(samples.size, 4u);
        for (std::uint32_t i = 0; i < samples.size; ++i) {
            EXPECT_NEAR(samples.data[i].uv.x, row.side, 1e-6) << int(row.direction) << int(row.loop) << " " << i;
            EXPECT_NEAR(samples.data[i].uv.y, uvs[i].y, 1e-6);
        }
        EXPECT_EQ(offSeam, 0);
    }
}

TEST_F(CoEdgeUVPoints, ShortCoEdgesProjectWithAScaledTolerance) {
    exact::UnitCylinder cylinder;
    struct Row {
        double firstStep;
        double tolerance;
        double used;
    };
    const Row rows[] = {
        {0.01, 0.1, 0.1 * 0.01},  // tolerance / G = 1 < 2: scaled by the first step
        {0.1, 0.1, 0.1},          // a first step of 0.1 keeps it
        {0.01, 0.3, 0.3},         // tolerance / G = 3: kept
    };
    for (const Row& row : rows) {
        exact::Calls().clear();
        RkgArray<RkTessSamplePoint> samples =
            SamplesAt(cylinder, {Point2(1.0, 0), Point2(1.0, row.firstStep), Point2(1.0, 0.5)});
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedOne(1, 1, row.tolerance, cylinder, cylinder.domain, 0, 1, 0, nullptr,
                                                 samples, &offSeam, 0),
                  0);
        ASSERT_FALSE(exact::Calls().empty());
        EXPECT_DOUBLE_EQ(exact::Calls()[0].tolerance, row.used) << row.firstStep << " " << row.tolerance;
    }
}

TEST_F(CoEdgeUVPoints, APoleWithFiveSpreadProjectionsCountsAsOnTheSeam) {
    exact::UnitSphere sphere;
    const double pole = std::numbers::pi / 2;
    struct Row {
        int images;
        double firstU;
    };
    // The second sample lies near umax: a first sample on the seam takes that
    // bound, one off the seam keeps its first projection.
    for (const Row& row : {Row{5, kTwoPi}, Row{4, 0.5}}) {
        sphere.poleImages = row.images;
        RkgArray<RkTessSamplePoint> samples = SamplesAt(sphere, {Point2(1.0, pole), Point2(5.8, 1.2)});
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedOne(1, 1, 0.001, sphere, sphere.domain, 0, 1, 0, nullptr, samples,
                                                 &offSeam, 0),
                  0);
        EXPECT_NEAR(samples.data[0].uv.x, row.firstU, 1e-12) << row.images;
    }
}

TEST_F(CoEdgeUVPoints, ACoEdgeEndingOnThePoleLineAcrossTheSeamGetsTwoCorners) {
    exact::UnitSphere sphere;
    const double pole = std::numbers::pi / 2;
    const Point2 previousEnd(0.5, pole);
    struct Row {
        std::uint8_t corner;
        const Point2* previous;
        std::uint32_t count;
    };
    for (const Row& row : {Row{0, &previousEnd, 5}, Row{1, &previousEnd, 3}, Row{0, nullptr, 3}}) {
        RkgArray<RkTessSamplePoint> samples = SamplesAt(sphere, {Point2(5.5, 0.5), Point2(5.5, 1.0), Point2(5.5, pole)});
        // Travel sign -1: direction flag 0, loop orientation 1.
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedOne(0, 1, 0.001, sphere, sphere.domain, row.corner, 1, 0, row.previous,
                                                 samples, &offSeam, 0),
                  0);
        ASSERT_EQ(samples.size, row.count) << int(row.corner);
        EXPECT_NEAR(samples.data[2].uv.x, 5.5, 1e-6);
        EXPECT_NEAR(samples.data[2].uv.y, pole, 1e-6) << "predicted onto the pole line";
        if (row.count == 5) {
            EXPECT_EQ(samples.data[3].uv.x, F(kTwoPi));
            EXPECT_EQ(samples.data[4].uv.x, 0.0);
            for (std::uint32_t k = 3; k < 5; ++k) {
                EXPECT_EQ(samples.data[k].uv.y, F(pole));
                EXPECT_EQ(samples.data[k].poolIndex, RkTessSamplePoint::kNoPoolIndex);
                EXPECT_EQ(samples.data[k].parameter, samples.data[2].parameter);
            }
        }
    }
}

// Seam alignment.
TEST_F(CoEdgeUVPoints, SeamToleranceScalesWithTheSamplesExtent) {
    exact::UnitCylinder cylinder;
    auto uvSamples = [](const std::vector<Point2>& uvs) {
        RkgArray<RkTessSamplePoint> samples;
        for (const Point2& uv : uvs) {
            RkTessSamplePoint sample;
            sample.uv = uv;
            samples.Append(sample);
        }
        return samples;
    };
    const double du = kTwoPi;
    EXPECT_NEAR(ComputeSeamTolerance(cylinder, 0.01, 1, 0, uvSamples({Point2(0, 0), Point2(du / 2, 0.5)})),
                0.00005, 1e-15);
    // Ratio below 0.0001: unchanged.
    EXPECT_EQ(ComputeSeamTolerance(cylinder, 0.01, 1, 0, uvSamples({Point2(0, 0), Point2(1e-3, 0)})), 0.01);
    // A tolerance of at most 1e-6 with a ratio below 1: unchanged.
    EXPECT_EQ(ComputeSeamTolerance(cylinder, 1e-6, 1, 0, uvSamples({Point2(0, 0), Point2(du / 2, 0)})), 1e-6);
}

TEST_F(CoEdgeUVPoints, AlignmentMovesOnlyRealJumps) {
    exact::UnitCylinder cylinder;
    const double p = kTwoPi;
    auto run = [&](const std::vector<Point2>& uvs, const Point2* previousEnd, std::uint8_t enabled = 1,
                   double tolerance = 0.001) {
        RkgArray<RkTessSamplePoint> samples;
        for (const Point2& uv : uvs) {
            RkTessSamplePoint sample;
            sample.uv = uv;
            samples.Append(sample);
        }
        EXPECT_EQ(AlignCoEdgeUVPointsToSeams(coEdge, 1, 1, tolerance, cylinder, cylinder.domain, 1, 0, enabled,
                                             previousEnd, samples),
                  0);
        std::vector<Point2> out;
        for (std::uint32_t i = 0; i < samples.size; ++i) out.push_back(samples.data[i].uv);
        return out;
    };
    // Leading seam sample at umin before samples near umax: moved to umax with
    // its successor's v.
    std::vector<Point2> out = run({Point2(0, 0.1), Point2(p - 0.3, 0.2), Point2(p - 0.5, 0.3)}, nullptr);
    EXPECT_EQ(out[0].x, p);
    EXPECT_EQ(out[0].y, 0.2);
    // A step of exactly 0.75 P is no jump.
    out = run({Point2(0, 0.1), Point2(0.75 * p, 0.2)}, nullptr);
    EXPECT_EQ(out[0].x, 0.0);
    // Disabled: nothing moves.
    out = run({Point2(0, 0.1), Point2(p - 0.3, 0.2)}, nullptr, 0);
    EXPECT_EQ(out[0].x, 0.0);
    // Trailing seam sample.
    out = run({Point2(p - 0.5, 0.1), Point2(p - 0.3, 0.2), Point2(0, 0.3)}, nullptr);
    EXPECT_EQ(out[2].x, p);
    EXPECT_EQ(out[2].y, 0.2);

    // Near means strictly within 20 t2; a tolerance of 1e-6 is t2 itself here.
    const double near = 20.0 * 1e-6;
    out = run({Point2(0.95 * near, 0.1), Point2(p - 0.3, 0.2)}, nullptr, 1, 1e-6);
    EXPECT_EQ(out[0].x, p);
    out = run({Point2(near, 0.1), Point2(p - 0.3, 0.2)}, nullptr, 1, 1e-6);
    EXPECT_EQ(out[0].x, near);
    // Near means strictly within the seam tolerance.
    const Box2& d = cylinder.domain;
    EXPECT_TRUE(IsNearClosedBoundary(Point2(0.5, 0), 1, 0, d, 0.5000001));
    EXPECT_FALSE(IsNearClosedBoundary(Point2(0.5, 0), 1, 0, d, 0.5));
    EXPECT_FALSE(IsNearClosedBoundary(Point2(0.5, -1), 1, 0, d, 0.4)) << "v not flagged";
    EXPECT_TRUE(IsNearClosedBoundary(Point2(0.5, -0.95), 0, 1, d, 0.06));

    // A whole coedge on the seam: shorter than the smallest thickness keeps
    // its UVs; longer, it goes to the side of its travel when the previous
    // end lies within half a period of it.
    const Point2 nearUMax(p - 0.2, 0.0);
    out = run({Point2(0, 0), Point2(0, 0.02), Point2(0, 0.05)}, &nearUMax);
    EXPECT_EQ(out[1].x, 0.0);
    out = run({Point2(0, 0), Point2(0, 0.25), Point2(0, 0.5)}, &nearUMax);
    for (const Point2& uv : out) EXPECT_EQ(uv.x, p);
    const Point2 nearUMin(0.2, 0.0);
    out = run({Point2(0, 0), Point2(0, 0.25), Point2(0, 0.5)}, &nearUMin);
    for (const Point2& uv : out) EXPECT_EQ(uv.x, 0.0);
}

// Correction of UV points given with the curve.
TEST_F(CoEdgeUVPoints, CurveGivenUVsComeIntoThePeriod) {
    exact::UnitCylinder cylinder;
    auto run = [&](const Box2& box, std::uint8_t closedU, std::uint8_t closedV, const std::vector<Point2>& uvs,
                   const RkgSurface* surface = nullptr, std::int32_t status = 0) {
        RkgArray<RkTessSamplePoint> samples;
        for (const Point2& uv : uvs) {
            RkTessSamplePoint sample;
            sample.uv = uv;
            samples.Append(sample);
        }
        EXPECT_EQ(palvex::detail::CorrectCurveGivenUVs(samples, surface != nullptr ? *surface : cylinder, box,
                                                       closedU, closedV, 0.001),
                  status);
        std::vector<Point2> out;
        for (std::uint32_t i = 0; i < samples.size; ++i) out.push_back(samples.data[i].uv);
        return out;
    };
    const Box2 full = cylinder.domain;
    const double pu = static_cast<double>(static_cast<float>(kTwoPi));
    // tu = 2 pi 0.001 on this kind: a box narrower than 2 tu has every sample
    // near both bounds, and it ends at umin.
    std::vector<Point2> out = run(Box2(Point2(0, 0), Point2(0.005, 1)), 1, 0, {Point2(0.0025, 0.5)});
    EXPECT_EQ(out[0].x, 0.0);
    // A quarter period below umin comes in a quarter period below umax.
    out = run(full, 1, 0, {Point2(-0.25 * pu, 0.5)});
    EXPECT_NEAR(out[0].x, kTwoPi - 0.25 * pu, 1e-6);
    // Any number of periods away, in one step.
    out = run(Box2(Point2(0, 0), Point2(1, 1)), 1, 0, {Point2(1e12 + 0.25, 0.5)});
    EXPECT_EQ(out[0].x, 0.25);
    out = run(Box2(Point2(0, 0), Point2(1, 1)), 0, 1, {Point2(0.5, -1e12 + 0.75)});
    EXPECT_EQ(out[0].y, 0.75);
    // A first sample at umax whose neighbour lies near umin moves to umin;
    // alone, it stays.
    out = run(full, 1, 0, {Point2(kTwoPi, 0.5), Point2(0.1, 0.5)});
    EXPECT_EQ(out[0].x, 0.0);
    out = run(full, 1, 0, {Point2(kTwoPi, 0.5)});
    EXPECT_EQ(out[0].x, kTwoPi);
    // Non-finite UVs and empty periods fail.
    run(full, 1, 0, {Point2(std::nan(""), 0.5)}, nullptr, -1);
    run(Box2(Point2(1, 0), Point2(1, 1)), 1, 0, {Point2(1, 0.5)}, nullptr, -1);

    // Closed in neither: only the periodic parametrisation acts.
    out = run(full, 0, 0, {Point2(9.0, 0.5), Point2(-1.0, 0.5)});
    EXPECT_EQ(out[0].x, 9.0);
    EXPECT_EQ(out[1].x, -1.0);
    RkgAxis2Placement world;
    world.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgSurface> real;
    ASSERT_EQ(MakeCylinder(world, 1.0, real), 0);
    const Box2 own = real->GetDomain();
    const double period = own.max.x - own.min.x;
    out = run(Box2(own.min, Point2(own.max.x, 10)), 0, 0,
              {Point2(own.min.x + 2.0 * period + 5.0, 3), Point2(own.min.x - period + 40.0, 5)}, real.GetPointer());
    EXPECT_NEAR(out[0].x, own.min.x + 5.0, 1e-9);
    EXPECT_NEAR(out[1].x, own.min.x + 40.0, 1e-9);
    EXPECT_EQ(out[0].y, 3.0);
}

}  // namespace

namespace {

// (cos v, sin v, u): closed in v, its seam the line (1, 0, u).
class VCylinder : public exact::ExactSurface {
public:
    explicit VCylinder(const Box2& box) { domain = box; }
    Point3 At(const Point2& uv) const override { return Point3(std::cos(uv.y), std::sin(uv.y), uv.x); }
    void BaseImages(const Point3& p, std::vector<Point2>& out) const override {
        out.push_back(Point2(p.z, exact::Angle(p.y, p.x)));
    }
    bool ClosedU() const override { return false; }
    bool ClosedV() const override { return true; }
};

}  // namespace

TEST_F(CoEdgeUVPoints, AfterASeamSampleTheTravelDecidesFromGInUAndFrom10GInV) {
    // Along the seam, the first sample's first image at the lower bound is
    // the hint. G is the smallest thickness, 0.1. A step the travel does not
    // decide keeps the side nearer the hint (the lower bound); a deciding one
    // takes the side of the travel, which the rows make the upper bound.
    struct Row {
        const char* name;
        bool closedV;
        double step;
        std::uint8_t direction;
        double side;
    };
    const Row rows[] = {
        {"closed in v, step 5 G: undecided, the hint's side", true, 0.5, 0, 0.0},
        {"closed in v, step 15 G: the travel (sign -1)", true, 1.5, 0, kTwoPi},
        {"closed in u, step 5 G: the travel (sign +1)", false, 0.5, 1, kTwoPi},
    };
    for (const Row& row : rows) {
        std::vector<Point2> along;
        const double start = -1.9;
        for (int i = 0; i < (row.step > 1.0 ? 3 : 4); ++i) {
            const double t = start + i * row.step;
            along.push_back(row.closedV ? Point2(t, 0.0) : Point2(0.0, t));
        }
        const Box2 box = row.closedV ? Box2(Point2(-2, 0), Point2(2, kTwoPi)) : Box2(Point2(0, -2), Point2(kTwoPi, 2));
        VCylinder vCylinder(box);
        exact::UnitCylinder uCylinder(box);
        const exact::ExactSurface& surface = row.closedV ? static_cast<const exact::ExactSurface&>(vCylinder)
                                                         : static_cast<const exact::ExactSurface&>(uCylinder);
        RkgArray<RkTessSamplePoint> samples = SamplesAt(surface, along);
        ASSERT_EQ(ComputeCoEdgeUVPointsClosedOne(row.direction, 1, 0.001, surface, box, 0, row.closedV ? 0 : 1,
                                                 row.closedV ? 1 : 0, nullptr, samples, &offSeam, 0),
                  0)
            << row.name;
        ASSERT_EQ(samples.size, along.size()) << row.name;
        // Sample 1 is the one the rule decides; the first follows it.
        for (std::uint32_t i = 0; i + 1 < samples.size; ++i) {
            const double seam = row.closedV ? samples.data[i].uv.y : samples.data[i].uv.x;
            EXPECT_NEAR(seam, row.side, 1e-6) << row.name << " sample " << i;
        }
    }
}

TEST_F(CoEdgeUVPoints, PeriodicShiftAndSeamCrossingAlone) {
    struct ShiftRow {
        double period, a, b, expected;
    };
    const ShiftRow shifts[] = {
        {1.0, 0.1, 0.3, 0.3 - 0.1},  // nearer than half a period: the difference
        {1.0, 0.1, 0.9, -1.0},       // nearer a period up: minus the period
        {1.0, 0.9, 0.1, 1.0},        // nearer a period down: plus the period
        {1.0, 0.0, 0.5, 0.5},        // exactly half: the difference
        {1.0, 0.0, -0.5, -0.5},
        {kTwoPi, 6.2, 0.05, kTwoPi},
    };
    for (const ShiftRow& row : shifts) {
        EXPECT_EQ(PeriodicShift(row.period, row.a, row.b), row.expected) << row.a << " -> " << row.b;
    }

    const Box2 box(Point2(0, 0), Point2(1, 2));
    struct CrossRow {
        const char* name;
        Point2 a, b;
        bool inU, inV;  // flags on entry
        bool result, outU, outV;
    };
    const CrossRow crossings[] = {
        {"no jump", Point2(0.4, 1), Point2(0.6, 1), false, false, false, false, false},
        {"u jump up", Point2(0.05, 1), Point2(0.95, 1), false, false, true, true, false},
        {"u jump down turns a set flag off", Point2(0.95, 1), Point2(0.05, 1), true, false, true, false, false},
        {"v jump", Point2(0.5, 0.1), Point2(0.5, 1.9), false, false, true, false, true},
        {"both jump: only u changes", Point2(0.05, 0.1), Point2(0.95, 1.9), false, true, true, true, true},
        {"exactly half a period is no jump", Point2(0.25, 1), Point2(0.75, 1), false, false, false, false, false},
    };
    for (const CrossRow& row : crossings) {
        bool u = row.inU;
        bool v = row.inV;
        EXPECT_EQ(DetectSeamCrossing(row.a, row.b, box, u, v), row.result) << row.name;
        EXPECT_EQ(u, row.outU) << row.name;
        EXPECT_EQ(v, row.outV) << row.name;
    }
}

TEST_F(CoEdgeUVPoints, ASeamSampleAfterOneHalfwayBetweenTheBoundsIsDecidedByTheMidpoint) {
    // On the torus: from (pi, pi), halfway between the u bounds, to the u
    // seam at v = 0.5. The hint cannot choose a side; the midpoint of the two
    // points projects onto the u seam at v 2.92, and the travel from there to
    // v = 0.5 (downwards) gives the side by the sign.
    exact::Torus torus;
    const std::vector<Point2> uvs = {Point2(kTwoPi / 2, kTwoPi / 2), Point2(0.0, 0.5), Point2(0.3, 0.7)};
    const Point3 a = torus.At(uvs[0]);
    const Point3 b = torus.At(uvs[1]);
    const Point3 middle((a.x + b.x) / 2, (a.y + b.y) / 2, (a.z + b.z) / 2);
    struct Row {
        std::uint8_t direction;
        double side;
    };
    for (const Row& row : {Row{1, 0.0}, Row{0, kTwoPi}}) {
        exact::Calls().clear();
        RkgArray<RkTessSamplePoint> samples = SamplesAt(torus, uvs);
        ASSERT_EQ(ComputeCoEdgeUVPoints(coEdge, row.direction, 1, 0.001, torus, torus.domain, 1, 1, unused, 0, nullptr,
                                        1, 0, samples, &offSeam, 0),
                  0);
        EXPECT_NEAR(samples.data[1].uv.x, row.side, 1e-6) << int(row.direction);
        EXPECT_NEAR(samples.data[1].uv.y, 0.5, 1e-6) << int(row.direction);
        bool midpointProjected = false;
        for (const exact::ProjectionCall& call : exact::Calls()) {
            midpointProjected = midpointProjected || (std::fabs(call.point.x - middle.x) < 1e-12 &&
                                                      std::fabs(call.point.y - middle.y) < 1e-12 &&
                                                      std::fabs(call.point.z - middle.z) < 1e-12);
        }
        EXPECT_TRUE(midpointProjected) << int(row.direction);
    }
}

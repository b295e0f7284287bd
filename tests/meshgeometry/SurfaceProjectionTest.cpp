/*
 * Checks the projection of points onto surfaces, the uniform scaling of surfaces and curves, and
 * the conversion of curves under a tolerance. A scripted plane serves where a test must decide
 * what the global search finds and count how often it is asked; its table-driven tests build a
 * fresh plane per case, so the counters start at zero. A torus, a cone read from a PRC fixture and
 * a closed net surface put the projection to work on real geometry. The torus and cone tests
 * evaluate the surface at the returned parameters and measure the distance to the point, while the
 * net surface test compares feet found by different routes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "support/StubSurface.h"
#include "meshgeometry/SurfaceProjection.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "support/SessionTest.h"
#include "support/SurfaceNets.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"

namespace {

// The plane (u, v, 0) over [0, 10]^2 whose global search answers a scripted
// list and whose singularity test answers a scripted flag; every call of the
// two, and every transformation, is counted.
class ScriptedPlane : public palvex::test::StubSurface {
public:
    // ProjectPoint returns these in this order whatever point it is asked about, so a foot may
    // even lie outside the domain, as (-5, -4) does in one of the guess cases.
    std::vector<Point2> globalFeet;
    // The distance of each foot; 0 for those not listed.
    std::vector<double> globalDistances;
    // Returned after the list has been filled, so a non-zero value models a search that fails and
    // still leaves records behind.
    std::int32_t globalStatus = 0;
    bool singular = false;
    std::int32_t transformStatus = 0;
    // Mutable because the const queries count their own calls.
    mutable int globalCalls = 0;
    mutable int singularCalls = 0;
    int transformCalls = 0;
    Point3 lastScale;
    // Starts away from the world origin, so reading (0, 0, 0) later proves that Transform was
    // called with a placement there.
    Point3 lastOrigin = Point3(9, 9, 9);

    std::int32_t Evaluate(const Point2& uv, std::uint32_t order, const double*, std::uint8_t, Point3* grid,
                          std::uint8_t, std::uint8_t) const override {
        // The grid is a square indexed by u order times side plus v order. For order 2, side is 3:
        // d/dv sits at 1, d/du at 3, and the second derivatives at 2, 4 and 6 keep the zeros from
        // the loop, as fits a plane.
        const std::uint32_t side = order + 1;
        for (std::uint32_t k = 0; k < side * side; ++k) {
            grid[k] = Point3();
        }
        grid[0] = Point3(uv.x, uv.y, 0);
        if (order >= 1) {
            grid[1] = Point3(0, 1, 0);     // d/dv
            grid[side] = Point3(1, 0, 0);  // d/du
        }
        return 0;
    }
    void GetDomain(Box2& out) const override { out = Box2(Point2(0, 0), Point2(10, 10)); }
    std::int32_t Transform(const RkgAxis2Placement& placement, const Point3* scale) override {
        ++transformCalls;
        lastOrigin = placement.GetOrigin();
        // A null scale is recorded as -99, a factor no test passes, so it cannot be mistaken for a
        // scale that was handed on.
        lastScale = scale != nullptr ? *scale : Point3(-99, -99, -99);
        return transformStatus;
    }
    std::int32_t ProjectPoint(const Point3&, std::uint8_t, const Point2*, const double*, std::uint8_t,
                              RkgArray<SurfaceProjectionResult>& out) const override {
        ++globalCalls;
        out.size = 0;
        for (const Point2& uv : globalFeet) {
            SurfaceProjectionResult record;
            // Until Append runs, out.size is the index of the foot being built. Reading the
            // distance after Append would pair each foot with its neighbour's distance.
            record.distance = out.size < globalDistances.size() ? globalDistances[out.size] : 0.0;
            record.info = 0;
            record.uv = uv;
            out.Append(record);
        }
        return globalStatus;
    }
    std::int32_t TestSingularity(const Point2&, const double*, bool* constantV, bool* isSingular) const override {
        ++singularCalls;
        *constantV = false;
        *isSingular = singular;
        return 0;
    }

protected:
    RkgSurface* CreateCopy() const override { return nullptr; }
};

using UV = std::vector<std::pair<double, double>>;

// Pairs let EXPECT_EQ compare whole lists at once, exactly and in order, so a swapped pair of feet
// fails as surely as a wrong one.
UV Values(const RkgArray<Point2>& points) {
    UV out;
    for (std::uint32_t i = 0; i < points.size; ++i) {
        out.emplace_back(points.data[i].x, points.data[i].y);
    }
    return out;
}

UV Values(const std::vector<Point2>& points) {
    UV out;
    for (const Point2& p : points) {
        out.emplace_back(p.x, p.y);
    }
    return out;
}

// Leaves two stale points in the output; a projection that appended to the list instead of
// replacing it would show them in the comparison.
void Prefill(RkgArray<Point2>& out) {
    out.size = 0;
    out.Append(Point2(-1, -1));
    out.Append(Point2(-2, -2));
}

}  // namespace

// No distances are scripted, so all three feet count as 0 away and none is dropped. (1, 1) matches
// the queried point and still stays second, which shows that nothing is reordered without a guess.
TEST(ProjectPointOnSurface, WithoutGuessEverySolutionInTheLibraryOrder) {
    RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
    surface->globalFeet = {Point2(5, 5), Point2(1, 1), Point2(3, 3)};
    RkgArray<Point2> out;
    Prefill(out);
    EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), 1e-8, nullptr, out, 1), 0);
    EXPECT_EQ(Values(out), Values(std::vector<Point2>{Point2(5, 5), Point2(1, 1), Point2(3, 3)}));
    EXPECT_EQ(surface->globalCalls, 1);

    surface->globalFeet.clear();
    Prefill(out);
    // A search that succeeds but lists nothing is reported as -1 too, and the stale points must be
    // gone, so a caller cannot pick up old feet.
    EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), 1e-8, nullptr, out, 1), -1);
    EXPECT_EQ(out.size, 0u);

    // A failing search answers -1 whatever it listed.
    surface->globalFeet = {Point2(5, 5)};
    surface->globalStatus = 9001;
    EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), 1e-8, nullptr, out, 1), -1);
    EXPECT_EQ(out.size, 0u);
}

TEST(ProjectPointOnSurface, GuessOutsideTheDomainFallsBackToTheGlobalSearchNearestFirst) {
    // The local search cannot start outside the domain, so both tries find
    // nothing and the global solutions answer, the one nearest the guess first.
    const Point2 guess(-5, -5);
    struct Case {
        const char* label;
        std::vector<Point2> feet;
        std::vector<Point2> expected;
    };
    // In the second case both feet are 1 from the guess, so the first stays in front. In the third
    // the distances are about 14.1, 15.6 and 1: the last foot trades places with the first and (6,
    // 6) does not move, whereas a full sort would have put (5, 5) second.
    const std::vector<Case> cases = {
        {"one solution", {Point2(5, 5)}, {Point2(5, 5)}},
        {"equal distances keep the first", {Point2(-4, -5), Point2(-6, -5)}, {Point2(-4, -5), Point2(-6, -5)}},
        {"nearest swapped to the front",
         {Point2(5, 5), Point2(6, 6), Point2(-5, -4)},
         {Point2(-5, -4), Point2(6, 6), Point2(5, 5)}},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
        surface->globalFeet = c.feet;
        RkgArray<Point2> out;
        EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), 1e-3, &guess, out, 1), 0) << c.label;
        EXPECT_EQ(Values(out), Values(c.expected)) << c.label;
        EXPECT_EQ(surface->globalCalls, 1) << c.label;
        // The singularity test is asked about a local foot; with none found there is nothing to
        // ask.
        EXPECT_EQ(surface->singularCalls, 0) << c.label;
    }
}

// The point lies straight above the guess, so the local foot is the guess itself and its distance
// is the height. What happens next depends on the height against 0.25 and against ten times that,
// 2.5.
TEST(ProjectPointOnSurface, LocalSolutionAndItsFallBacks) {
    const Point2 guess(2, 3);
    const double tolerance = 0.25;
    struct Case {
        const char* label;
        double height;  // distance of the local projection
        bool singular;
        std::vector<Point2> feet;
        std::vector<Point2> expected;
        int globalCalls;
        int singularCalls;
    };
    // The first two rows set the singular flag to show that it is not consulted up to the
    // tolerance. At a pole (2, 3.5) is 0.5 from the guess and moves ahead of (7, 7), about 6.4
    // away. When the global search comes back empty, the local foot is kept rather than reported
    // as a failure. At height 5 the singularity test still runs, but its "regular" answer does not
    // save the local foot.
    const std::vector<Case> cases = {
        {"on the surface", 0.0, true, {Point2(7, 7)}, {Point2(2, 3)}, 0, 0},
        // "Above" the tolerance: exactly equal is kept without the test.
        {"distance equal to the tolerance", 0.25, true, {Point2(7, 7)}, {Point2(2, 3)}, 0, 0},
        {"above the tolerance, regular", 1.0, false, {Point2(7, 7)}, {Point2(2, 3)}, 0, 1},
        {"above the tolerance at a pole", 1.0, true, {Point2(7, 7), Point2(2, 3.5)}, {Point2(2, 3.5), Point2(7, 7)},
         1, 1},
        {"at a pole, global search empty", 1.0, true, {}, {Point2(2, 3)}, 1, 1},
        {"above ten times the tolerance", 5.0, false, {Point2(8, 8)}, {Point2(8, 8)}, 1, 1},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
        surface->singular = c.singular;
        surface->globalFeet = c.feet;
        RkgArray<Point2> out;
        Prefill(out);
        EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(2, 3, c.height), tolerance, &guess, out, 1), 0) << c.label;
        EXPECT_EQ(Values(out), Values(c.expected)) << c.label;
        EXPECT_EQ(surface->globalCalls, c.globalCalls) << c.label;
        EXPECT_EQ(surface->singularCalls, c.singularCalls) << c.label;
    }
}

TEST(ScaleGeometry, FactorOneAsksNothingOtherFactorsArePassedOn) {
    RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
    EXPECT_EQ(ScaleSurfaceGeometry(nullptr, 2.0), -1);
    EXPECT_EQ(ScaleCurveGeometry(nullptr, 2.0), -1);
    EXPECT_EQ(ScaleSurfaceGeometry(surface.GetPointer(), 1.0), 0);
    EXPECT_EQ(surface->transformCalls, 0);

    // An arbitrary status that must come back unchanged. Zero and negative factors reach Transform
    // as well; only the factor 1 is answered without it.
    surface->transformStatus = 7;
    for (double factor : {0.0, -2.0, 3.5}) {
        // The loop shares one surface, so the check is on the growth of the counter, not on its
        // value.
        const int before = surface->transformCalls;
        EXPECT_EQ(ScaleSurfaceGeometry(surface.GetPointer(), factor), 7) << factor;
        EXPECT_EQ(surface->transformCalls, before + 1) << factor;
        EXPECT_EQ(surface->lastScale.x, factor);
        EXPECT_EQ(surface->lastScale.y, factor);
        EXPECT_EQ(surface->lastScale.z, factor);
        EXPECT_EQ(surface->lastOrigin.x, 0.0);
        EXPECT_EQ(surface->lastOrigin.y, 0.0);
        EXPECT_EQ(surface->lastOrigin.z, 0.0);
    }

    // A real segment scales about the world origin.
    RkgCountedPtr<RkgCurve> segment;
    ASSERT_EQ(MakeLineSegment(Point3(1, 2, 0), Point3(3, 2, 0), 3, segment), 0);
    // Doubling about the world origin takes (1, 2) to (2, 4) and (3, 2) to (6, 4); scaling about
    // the segment's own start would have left (1, 2) in place.
    ASSERT_EQ(ScaleCurveGeometry(segment.GetPointer(), 2.0), 0);
    Point3 start, end;
    ASSERT_EQ(segment->GetEndPoints(start, end), 0);
    EXPECT_NEAR(start.x, 2.0, 1e-12);
    EXPECT_NEAR(start.y, 4.0, 1e-12);
    EXPECT_NEAR(end.x, 6.0, 1e-12);
    EXPECT_NEAR(end.y, 4.0, 1e-12);
}

// A bad tolerance gives 20 for either kind of curve. With a good one, a curve that is not a
// B-spline gives 0 and a null result, so a status of 0 alone does not promise a curve and callers
// must test the pointer.
TEST(ConvertWithTolerance, ToleranceFirstThenKind) {
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, line), 0);
    RkgCountedPtr<RkgCurve> bspline;
    RkgApproximationParameters parameters;
    ASSERT_EQ(line->ConvertToBSpline(nullptr, parameters, nullptr, bspline), 0);
    ASSERT_TRUE(bspline->IsOfType(RkgTypeBSplineCurve));
    ASSERT_FALSE(line->IsOfType(RkgTypeBSplineCurve));

    // NaN makes every ordered comparison false, so a check written only as tolerance <= 0 would
    // let it through.
    for (double tolerance : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN()}) {
        // Starts out holding a curve, so the null check after the call proves that the output is
        // cleared on failure and not merely left alone.
        RkgCountedPtr<RkgCurve> result = line;
        EXPECT_EQ(ConvertWithTolerance(*line, tolerance, nullptr, result), 20) << tolerance;
        EXPECT_TRUE(result.IsNull());
        result = line;
        EXPECT_EQ(ConvertWithTolerance(*bspline, tolerance, nullptr, result), 20) << tolerance;
        EXPECT_TRUE(result.IsNull());
    }
    RkgCountedPtr<RkgCurve> result = line;
    EXPECT_EQ(ConvertWithTolerance(*line, 1e-3, nullptr, result), 0);
    EXPECT_TRUE(result.IsNull());

    EXPECT_EQ(ConvertWithTolerance(*bspline, 1e-3, nullptr, result), 0);
    ASSERT_FALSE(result.IsNull());
    Point3 start, end;
    ASSERT_EQ(result->GetEndPoints(start, end), 0);
    EXPECT_NEAR(end.x, 1.0, 1e-9);

    // A given interval bounds the result.
    const Interval full = bspline->GetInterval();
    // The line runs from x = 0 to x = 1, so cutting the interval at its middle must end the result
    // at x = 0.5.
    const Interval half(full.min, 0.5 * (full.min + full.max));
    EXPECT_EQ(ConvertWithTolerance(*bspline, 1e-3, &half, result), 0);
    ASSERT_FALSE(result.IsNull());
    ASSERT_EQ(result->GetEndPoints(start, end), 0);
    EXPECT_NEAR(end.x, 0.5, 1e-9);
}

TEST(ProjectPointOnSurface, OnlyTheNearestFeetOfTheGlobalSearchAreImages) {
    // The global search lists every extremum of the distance; only those as
    // near as the nearest (within the tolerance) are the point's images,
    // with or without a guess, and a guess never promotes a far one.
    const double tolerance = 1e-3;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Outside the domain: the local search cannot start, the global one answers.
    const Point2 beyond(11, 11);
    struct Case {
        const char* label;
        std::vector<double> distances;
        const Point2* guess;
        std::vector<Point2> expected;
    };
    // The distances pair up with the feet (5, 5), (1, 1), (3, 3), (8, 8). In the second case the
    // nearest is 0.2, so 0.2005 stays and 0.202 goes. In the third (8, 8) is closest to the guess
    // but 2 away from the point, so it is dropped before the guess chooses (3, 3). The last case
    // puts NaN first, so a minimum simply seeded from the first entry would fail.
    const std::vector<Case> cases = {
        {"far extrema dropped", {3.0, 0.0, 0.0005, 2.0}, nullptr, {Point2(1, 1), Point2(3, 3)}},
        {"beyond the nearest by more than the tolerance", {0.2, 0.2 + 2e-3, 0.2 + 5e-4, 7.0}, nullptr,
         {Point2(5, 5), Point2(3, 3)}},
        {"the guess picks among the near ones only", {3.0, 0.0, 0.0, 2.0}, &beyond, {Point2(3, 3), Point2(1, 1)}},
        {"NaN distances are no images", {nan, 0.1, 9.0, 0.1}, nullptr, {Point2(1, 1), Point2(8, 8)}},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
        surface->globalFeet = {Point2(5, 5), Point2(1, 1), Point2(3, 3), Point2(8, 8)};
        surface->globalDistances = c.distances;
        RkgArray<Point2> out;
        EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), tolerance, c.guess, out, 1), 0) << c.label;
        EXPECT_EQ(Values(out), Values(c.expected)) << c.label;
    }
    // Every distance NaN: no image at all.
    RkgCountedPtr<ScriptedPlane> surface(new ScriptedPlane);
    surface->globalFeet = {Point2(5, 5)};
    surface->globalDistances = {nan};
    RkgArray<Point2> out;
    // The search itself succeeds here with one foot; it is the distance filter that empties the
    // list, and that counts as a failure just like an empty search.
    EXPECT_EQ(ProjectPointOnSurface(*surface, Point3(1, 1, 0), tolerance, nullptr, out, 1), -1);
    EXPECT_EQ(out.size, 0u);
}

TEST(ProjectPointOnSurface, ATorusPointJustPastTheSeamProjectsOntoItselfFromAGuessBeforeIt) {
    // A guess at u = 359 degrees for a point at u = 2.6: the local search
    // cannot cross the seam, and the global search's far extrema (the inner
    // and the far side of the tube) must not come first.
    RkgAxis2Placement world;
    world.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(world, 2.0, 0.5, torus), 0);
    const double v = 0.7;
    // Distance from the torus axis: the main radius 2 plus the tube's share, 0.5 * cos(0.7), about
    // 2.38.
    const double rho = 2.0 + 0.5 * std::cos(v);
    // These angles are radians for cos and sin, while the guesses are surface parameters in
    // degrees: 0.046 is about 2.6, 6.26 about 358.7, and v = 0.7 about 40.1. The two points thus
    // lie on either side of the seam.
    for (const double u : {0.046, 6.26}) {
        const Point3 p(rho * std::cos(u), rho * std::sin(u), 0.5 * std::sin(v));
        for (const Point2& guess : {Point2(359.0, 40.1), Point2(1.0, 40.1), Point2(180.0, 200.0)}) {
            RkgArray<Point2> out;
            ASSERT_EQ(ProjectPointOnSurface(*torus, p, 1e-3, &guess, out, 1), 0) << u << " " << guess.x;
            ASSERT_GE(out.size, 1u);
            // Each solution must land on the point, not just the first, so an extremum on the far
            // side fails the test even when it is listed last.
            for (std::uint32_t i = 0; i < out.size; ++i) {
                Point3 at;
                ASSERT_EQ(torus->EvaluatePoint(out.data[i], at), 0);
                EXPECT_LT(Point3Distance(at, p), 1e-6) << u << " guess " << guess.x << " solution " << i << " ("
                                                       << out.data[i].x << ", " << out.data[i].y << ")";
            }
        }
    }
}

namespace {

// The cone of brep_analytic.prc as the reader builds it: radius 1 at z = 0,
// narrowing by 0.5 per unit up to its apex at (6, 0, 2), over u in [0, 2 pi]
// and v in [0, 2].
class FixtureCone : public palvex::test::SessionTest {
protected:
    RkgCountedPtr<RkModelFile> model;
    RkgCountedPtr<RkgSurface> cone;

    void SetUp() override {
        SessionTest::SetUp();
        model = new RkModelFile;
        const std::string path = std::string(PALVEX_TEST_FIXTURES) + "/prc/brep_analytic.prc";
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr) << path;
        std::uint32_t status = 0;
        {
            // The inner block ends the stream, its source and the context before fclose closes the
            // file they read from; the status is copied out before they go.
            RkDeserializationContext context;
            RkgFileInputSource source(file);
            RkDeserialization stream(&source);
            stream.SetReadContext(&context);
            model->ReadPRC(stream);
            status = stream.GetStatus();
        }
        std::fclose(file);
        // Checked only after fclose, because a failing ASSERT leaves SetUp at once and would skip
        // the closing.
        ASSERT_EQ(status, 0u);
        ASSERT_GE(model->ProductOccurences().size, 1u);
        RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        // Stops at the first item that yields a cone; within that item a later cone face replaces
        // an earlier one.
        for (std::uint32_t i = 0; i < part->RepresentationItems().size && !cone; ++i) {
            RkRepresentationItem* item = part->RepresentationItems().data[i].GetPointer();
            // Must come before the static_cast below, which checks nothing at run time.
            if (item == nullptr || item->GetPRCType() != 232) {
                continue;
            }
            RkBrepData* data = static_cast<RkBrepModel*>(item)->GetBrepData();
            RkgArray<RkFace*> faces;
            ASSERT_NE(data, nullptr);
            ASSERT_EQ(data->GetFaces(faces, nullptr), 0);
            for (std::uint32_t f = 0; f < faces.size; ++f) {
                if (faces.data[f]->Surface() && faces.data[f]->Surface()->GetType() == RkgTypeCone) {
                    cone = faces.data[f]->Surface();
                }
            }
        }
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // dereference the cone without a check.
        ASSERT_TRUE(cone);
    }
};

}  // namespace

TEST_F(FixtureCone, PointsRoundedJustOffTheRimOrPastTheApexProjectOntoThemselves) {
    // Points a tessellation stores as floats: the rounding puts the base
    // circle's points a little off z = 0 or off radius 1, and the apex's a
    // little above it; their feet lie just outside v in [0, 2].
    constexpr double pi = std::numbers::pi;
    // Goes through float and back to double. Between 4 and 8 floats are about 4.8e-7 apart, so x
    // moves by up to 2.4e-7, which is why the base circle cases allow 1e-6.
    const auto rounded = [](double x, double y, double z) {
        return Point3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z));
    };
    struct Case {
        std::string label;
        Point3 point;
        double distance;  // of the true foot
        double within;
    };
    std::vector<Case> cases;
    for (const double u : {0.3, 1.0, pi / 2, 2.0, 2.5, 4.0, 3 * pi / 2, 5.5}) {
        cases.push_back({"base circle u " + std::to_string(u), rounded(6.0 + std::cos(u), std::sin(u), 0.0), 0.0, 1e-6});
    }
    for (const double dz : {1e-15, 2.4e-7, 1e-6}) {
        // For a point straight above the apex the apex is the nearest point of the cone, so the
        // true foot is dz away.
        cases.push_back({"above the apex by " + std::to_string(dz), Point3(6.0, 0.0, 2.0 + dz), dz, 1e-9});
    }
    // Exact points and a far one: the far foot is the rim's nearest point.
    cases.push_back({"apex", Point3(6.0, 0.0, 2.0), 0.0, 1e-12});
    cases.push_back({"mid height", Point3(6.0 + 0.5 * std::cos(1.0), 0.5 * std::sin(1.0), 1.0), 0.0, 1e-12});
    // The nearest rim point is (7, 0, 0), at sqrt(2). Continued below z = 0, the cone would have
    // radius 1.5 at z = -1 and pass only 0.5 from the point, so this distance shows that the foot
    // is held to the domain.
    cases.push_back({"far below the rim", Point3(8.0, 0.0, -1.0), std::sqrt(2.0), 1e-12});
    for (const Case& c : cases) {
        const double u = std::atan2(c.point.y, c.point.x - 6.0);
        // atan2 answers in (-pi, pi], so negative angles are shifted into the cone's [0, 2 pi].
        // Height equals v on this cone and is capped at the apex; the lower end is not capped, so
        // the far point starts from v = -1, outside the domain.
        const Point2 near(u < 0.0 ? u + 2 * pi : u, std::fmin(c.point.z, 2.0));
        // The cast gives both list entries one pointer type, which the braced list needs to deduce
        // its element type.
        for (const Point2* guess : {static_cast<const Point2*>(nullptr), &near}) {
            SCOPED_TRACE(c.label + (guess != nullptr ? " from a guess" : " without guess"));
            RkgArray<Point2> out;
            // At a tolerance of 1e-10, a point that rounding moved 1e-7 off the cone is well past
            // ten times the tolerance, and a foot must come back all the same.
            ASSERT_EQ(ProjectPointOnSurface(*cone, c.point, 1e-10, guess, out, 0), 0);
            ASSERT_GE(out.size, 1u);
            Point3 at;
            ASSERT_EQ(cone->EvaluatePoint(out.data[0], at), 0);
            EXPECT_NEAR(Point3Distance(at, c.point), c.distance, c.within)
                << "foot (" << out.data[0].x << ", " << out.data[0].y << ")";
        }
    }
}

namespace {

// The tube's point at (u, v), v past the domain allowed.
Point3 TubeAt(const RkgSurface& tube, const Point2& uv) {
    Point3 p;
    // EXPECT rather than ASSERT, since a fatal assertion can only be used in a function returning
    // void.
    EXPECT_EQ(tube.Evaluate(uv, 0, nullptr, 1, &p), 0);
    return p;
}

}  // namespace

// The walk of a closed face's edge samples takes Newton's foot from the
// previous sample only where it is the projection's answer: on the rims
// (where Newton inside the domain steps out of it and the projection would
// search the whole surface), inside the face; never on the seam, past a rim
// or off the surface.
TEST(ProjectWalkFootOnClosedSurface, NewtonsFootOnlyWhereNoOtherFootCanWin) {
    RkgCountedPtr<RkgSurface> tube;
    ASSERT_EQ(palvex::test::MakeNetSurface(palvex::test::TubeNet(), tube), 0);
    const Box2 domain = tube->GetDomain();
    // The cases below are written in these parameters: the seam at u = 0 and u = 1, the rims at v
    // = 0 and v = 1. A net with another domain would make them meaningless, so the test stops
    // here.
    ASSERT_EQ(domain.min.x, 0.0);
    ASSERT_EQ(domain.max.x, 1.0);
    ASSERT_EQ(domain.min.y, 0.0);
    ASSERT_EQ(domain.max.y, 1.0);
    const double tolerance = 0.001;
    const double seamTolerance = 1e-3;
    Point3 normal;
    ASSERT_EQ(tube->EvaluateNormal(Point2(0.5, 0.5), nullptr, 1, normal), 0);
    const Point3 mid = TubeAt(*tube, Point2(0.5, 0.5));
    // Next to the seam, u = 0.9995 is 0.0005 short of 1, less than the 1e-3 given as seam
    // tolerance. Off the surface, Newton does find a foot inside the domain and the walk must
    // still decline it, so a foot alone is not enough.
    const struct {
        const char* name;
        Point3 point;
        Point2 guess;
        // The foot expected, none when the walk must leave it to the
        // projection.
        bool found;
        Point2 foot;
        // Newton inside the domain alone finds no foot.
        bool leavesTheDomain;
    } cases[] = {
        {"bottom rim", TubeAt(*tube, Point2(0.484375, 0.0)), Point2(0.46875, 0.0), true, Point2(0.484375, 0.0),
         true},
        {"top rim", TubeAt(*tube, Point2(0.5, 1.0)), Point2(0.484375, 1.0), true, Point2(0.5, 1.0), true},
        {"inside", TubeAt(*tube, Point2(0.4, 0.6)), Point2(0.39, 0.59), true, Point2(0.4, 0.6), false},
        {"on the seam", TubeAt(*tube, Point2(0.0, 0.5)), Point2(0.02, 0.5), false, Point2(), false},
        {"next to the seam", TubeAt(*tube, Point2(0.9995, 0.5)), Point2(0.98, 0.5), false, Point2(), false},
        {"past the bottom rim", TubeAt(*tube, Point2(0.5, -0.05)), Point2(0.484375, 0.0), false, Point2(), true},
        {"off the surface",
         Point3(mid.x + 0.01 * normal.x, mid.y + 0.01 * normal.y, mid.z + 0.01 * normal.z), Point2(0.49, 0.5), false,
         Point2(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // 2 is neither answer, so a call that forgot to write the flag would fail the comparison
        // in both kinds of case.
        std::uint8_t found = 2;
        Point2 foot(-7.0, -7.0);
        // The status is 0 whether or not there is a foot; declining is a normal outcome, told only
        // by the flag.
        ASSERT_EQ(palvex::detail::ProjectWalkFootOnClosedSurface(*tube, c.point, tolerance, c.guess, domain, 1, 0,
                                                                 seamTolerance, found, foot),
                  0);
        EXPECT_EQ(found, c.found ? 1 : 0);
        std::uint8_t inside = 0;
        Point2 uv;
        double distance = 0.0;
        // Runs Newton confined to the domain from the same guess, to confirm the table's own claim
        // about which cases step out of it.
        ASSERT_EQ(tube->ProjectPointFootFrom(domain, c.point, c.guess, &tolerance, inside, uv, distance), 0);
        EXPECT_EQ(inside == 0, c.leavesTheDomain);
        if (!c.found) {
            continue;
        }
        EXPECT_NEAR(foot.x, c.foot.x, 1e-9);
        EXPECT_NEAR(foot.y, c.foot.y, 1e-9);
        // The global search's one image, and, where Newton inside the domain
        // finds it, the projection's answer bit for bit.
        RkgArray<Point2> all;
        ASSERT_EQ(ProjectPointOnSurface(*tube, c.point, tolerance, nullptr, all, 1), 0);
        // A single image means that no second foot competes, so the walk's shortcut cannot have
        // chosen between equals.
        ASSERT_EQ(all.size, 1u);
        EXPECT_NEAR(all.data[0].x, foot.x, 1e-12);
        EXPECT_NEAR(all.data[0].y, foot.y, 1e-12);
        // Only the "inside" case gets this far. The rim cases are left out because Newton confined
        // to the domain finds no foot there, so exact equality is not asked of them.
        if (!c.leavesTheDomain) {
            RkgArray<Point2> near;
            ASSERT_EQ(ProjectPointOnSurface(*tube, c.point, tolerance, &c.guess, near, 1), 0);
            ASSERT_EQ(near.size, 1u);
            EXPECT_EQ(near.data[0].x, foot.x);
            EXPECT_EQ(near.data[0].y, foot.y);
        }
    }
}

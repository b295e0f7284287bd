// A surface search scope keeps one seeding grid for the points projected on
// its surface: the feet found, and the projections polished from them, are
// those of a search made afresh for each point, bit for bit, over B-spline,
// rational, closed and analytic surfaces, for points on, near and far off
// them, whatever other surface is searched meanwhile; and nothing is kept
// once the scope ends.
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfaceSearchScope.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"
#include "support/SurfaceNets.h"

namespace {

using palvex::detail::SurfaceSearchScope;

// Comparing the bytes is stricter than ==: it tells 0.0 from -0.0, and it accepts two NaNs with
// equal bits, which == would reject.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

struct Case {
    std::string name;
    RkgCountedPtr<RkgSurface> surface;
};

// The order is part of the contract: the nested test below picks its surfaces by the indices 0, 1
// and 3, that is the rational patch, the tube and the torus.
std::vector<Case> Surfaces() {
    std::vector<Case> out;
    for (const auto& [name, net] : {std::pair<const char*, palvex::test::SurfaceNet>{"rational patch",
                                                                                     palvex::test::RationalPatchNet()},
                                    {"tube closed in u", palvex::test::TubeNet()},
                                    {"bicubic plate", palvex::test::PlateNet()}}) {
        RkgCountedPtr<RkgSurface> s;
        EXPECT_EQ(palvex::test::MakeNetSurface(net, s), 0) << name;
        out.push_back({name, s});
    }
    RkgCountedPtr<RkgSurface> torus;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), 2.0, 0.5, torus), 0);
    out.push_back({"torus", torus});
    return out;
}

// Points about the surface: on it, a little off it and far off it.
std::vector<Point3> PointsAbout(const RkgSurface& surface, std::mt19937& random) {
    // Parameters are drawn evenly over the surface's own domain from the caller's generator, so
    // the points depend on the seed and on what was drawn before.
    const Box2 box = surface.GetDomain();
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Point3> points;
    for (int i = 0; i < 120; ++i) {
        const Point2 uv(box.min.x + unit(random) * (box.max.x - box.min.x),
                        box.min.y + unit(random) * (box.max.y - box.min.y));
        Point3 p;
        EXPECT_EQ(surface.EvaluatePoint(uv, p), 0);
        // The 120 points split into three groups of 40. The factor multiplies a draw between -0.5
        // and 0.5, so a coordinate moves by 0, by at most 0.025 or by at most 1.5.
        const double off = i % 3 == 0 ? 0.0 : i % 3 == 1 ? 0.05 : 3.0;
        points.push_back(Point3(p.x + off * (unit(random) - 0.5), p.y + off * (unit(random) - 0.5),
                                p.z + off * (unit(random) - 0.5)));
    }
    return points;
}

// The statuses are kept beside the results, so a search that fails must also fail in the same way
// when a scope is alive.
struct Answer {
    std::int32_t feetStatus = 0;
    std::vector<Point2> feet;
    std::int32_t projectionStatus = 0;
    Point2 projected;
};

// Every foot the projection finds, then the nearest one.
Answer Ask(const RkgSurface& surface, const Point3& p) {
    Answer a;
    RkgArray<SurfaceProjectionResult> feet;
    a.feetStatus = surface.ProjectPoint(p, 1, nullptr, nullptr, 0, feet);
    for (std::uint32_t k = 0; k < feet.size; ++k) {
        a.feet.push_back(feet.data[k].uv);
    }
    // The second overload answers the parameters alone; asking it as well covers the polished
    // projection in addition to the list of feet.
    a.projectionStatus = surface.ProjectPoint(p, a.projected, 0);
    return a;
}

void ExpectSame(const Answer& fresh, const Answer& scoped, const std::string& where) {
    EXPECT_EQ(fresh.feetStatus, scoped.feetStatus) << where;
    // Fatal because the loop below indexes both lists by the first one's size. It leaves this
    // function, and the calling test goes on with its next point.
    ASSERT_EQ(fresh.feet.size(), scoped.feet.size()) << where;
    for (std::size_t k = 0; k < fresh.feet.size(); ++k) {
        EXPECT_TRUE(SameBits(fresh.feet[k].x, scoped.feet[k].x) && SameBits(fresh.feet[k].y, scoped.feet[k].y))
            << where << " foot " << k;
    }
    EXPECT_EQ(fresh.projectionStatus, scoped.projectionStatus) << where;
    EXPECT_TRUE(SameBits(fresh.projected.x, scoped.projected.x) && SameBits(fresh.projected.y, scoped.projected.y))
        << where;
}

TEST(RkgSurfaceSearchScope, FindsTheFeetOfAFreshSearchBitForBit) {
    std::mt19937 random(7);
    const std::vector<Case> cases = Surfaces();
    for (const Case& c : cases) {
        const std::vector<Point3> points = PointsAbout(*c.surface, random);
        std::vector<Answer> fresh;
        // All reference answers are taken before the scope is made; asking them inside it would
        // compare the kept grid with itself.
        for (const Point3& p : points) {
            fresh.push_back(Ask(*c.surface, p));
        }
        // Declared in the loop body, so it ends with each surface and the next one's reference
        // answers are again made without a scope.
        const SurfaceSearchScope scope(c.surface.GetPointer());
        for (std::size_t i = 0; i < points.size(); ++i) {
            ExpectSame(fresh[i], Ask(*c.surface, points[i]), c.name + " point " + std::to_string(i));
        }
    }
}

TEST(RkgSurfaceSearchScope, NestedScopesAndOtherSurfacesKeepTheirOwnAnswers) {
    std::mt19937 random(11);
    const std::vector<Case> cases = Surfaces();
    const RkgSurface& outerSurface = *cases[0].surface;
    const RkgSurface& innerSurface = *cases[1].surface;
    const RkgSurface& unscoped = *cases[3].surface;
    const std::vector<Point3> outerPoints = PointsAbout(outerSurface, random);
    const std::vector<Point3> innerPoints = PointsAbout(innerSurface, random);
    const std::vector<Point3> otherPoints = PointsAbout(unscoped, random);
    std::vector<Answer> outerFresh, innerFresh, otherFresh;
    // One index serves the three lists because PointsAbout gives 120 points for any surface. No
    // scope is alive yet while these answers are made.
    for (std::size_t i = 0; i < outerPoints.size(); ++i) {
        outerFresh.push_back(Ask(outerSurface, outerPoints[i]));
        innerFresh.push_back(Ask(innerSurface, innerPoints[i]));
        otherFresh.push_back(Ask(unscoped, otherPoints[i]));
    }
    const SurfaceSearchScope outer(&outerSurface);
    for (std::size_t i = 0; i < outerPoints.size(); ++i) {
        // Made and ended once per point while the outer scope lives on, so the outer surface is
        // searched after many inner scopes have come and gone and must still give its own answers.
        const SurfaceSearchScope inner(&innerSurface);
        // Interleaved: each search keeps to its own surface's grid.
        ExpectSame(innerFresh[i], Ask(innerSurface, innerPoints[i]), "inner " + std::to_string(i));
        ExpectSame(outerFresh[i], Ask(outerSurface, outerPoints[i]), "outer " + std::to_string(i));
        // The torus has no scope of its own here and is searched while two others are alive, so a
        // grid kept for either of them must not be used for it.
        ExpectSame(otherFresh[i], Ask(unscoped, otherPoints[i]), "unscoped " + std::to_string(i));
    }
}

}  // namespace

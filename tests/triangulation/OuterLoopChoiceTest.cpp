// The outer loop of a face tessellation: the loop that holds every other
// loop's first point, else the widest; and the degenerate polygons of
// singular loops at the poles of a surface.

#include <cstdint>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/TopologyBuilders.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"
#include "triangulation/ExactSurfaces.h"
#include "triangulation/FaceBuilder.h"
#include "triangulation/loops/AddSingularLoopStripes.h"

namespace {

using facetest::LoopFace;
using facetest::Rectangle;
using facetest::UVPoint;

struct OuterCase {
    const char* name;
    std::vector<std::vector<UVPoint>> loops;
    std::int32_t result;
    std::uint16_t index;
};

TEST(ComputeOuterLoop, ChoosesTheLoopHoldingTheOthersElseTheWidest) {
    const std::vector<OuterCase> cases = {
        {"no loop", {}, -1, 0xFFFF},
        // A single loop is taken without a test, even one that holds nothing.
        {"one loop", {{{0, 0}, {0, 0}, {0, 0}}}, 0, 0},
        {"outer first", {Rectangle(0, 0, 10, 10), Rectangle(4, 4, 6, 6)}, 0, 0},
        {"hole first", {Rectangle(4, 4, 6, 6), Rectangle(0, 0, 10, 10)}, 0, 1},
        {"two holes last", {Rectangle(1, 1, 2, 2), Rectangle(3, 3, 4, 4), Rectangle(0, 0, 10, 10)}, 0, 2},
        // Side by side: no loop holds the other; the larger UV box wins.
        {"disjoint", {Rectangle(0, 0, 1, 1), Rectangle(5, 0, 8, 3)}, 0, 1},
        {"disjoint tie keeps the first", {Rectangle(0, 0, 2, 2), Rectangle(5, 0, 7, 2)}, 0, 0},
    };
    for (const OuterCase& c : cases) {
        LoopFace face;
        for (const auto& loop : c.loops) face.AddLoop(loop, 1);
        face.face->outerLoopIndex = 7;
        EXPECT_EQ(face.face->ComputeOuterLoop(), c.result) << c.name;
        EXPECT_EQ(face.face->outerLoopIndex, c.index) << c.name;
    }
}

TEST(ComputeOuterLoop, CountsBridgeUVsInTheWidth) {
    LoopFace face;
    face.AddLoop(Rectangle(0, 0, 1, 1), 1);
    face.AddLoop(Rectangle(5, 0, 6.5, 1), 1);
    // A bridge reaching far out widens the first loop's box past the second.
    face.face->loopStripes.data[0].stripes.data[1]->endUVs.Append({0.0f, 4.0f});
    EXPECT_EQ(face.face->ComputeOuterLoop(), 0);
    EXPECT_EQ(face.face->outerLoopIndex, 0);
}

TEST(ComputeOuterLoop, LoopWithoutStripesRaises) {
    LoopFace face;
    face.AddLoop(Rectangle(0, 0, 1, 1), 1);
    face.face->loopStripes.Append(RkArrayOfStripes());
    face.face->loopFlags.Append(1);
    EXPECT_THROW(face.face->ComputeOuterLoop(), RkStrongAssertFailed);
}

// A loop of one coedge on an edge from the vertex back to itself, without
// curves.
palvex::test::LoopPtr SingularLoop(const Point3& point) {
    RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(point, 1e-6));
    palvex::test::EdgePtr edge = palvex::test::Edge();
    edge->SetStartVertex(vertex);
    edge->SetEndVertex(vertex);
    return palvex::test::Loop({palvex::test::CoEdge(edge)});
}

TEST(AddSingularLoopStripes, PolesGetDegenerateStripesAcrossTheDomain) {
    const exact::ScopedExactProjection projection;
    RkgCountedPtr<RkgSurface> sphere(new exact::UnitSphere);
    palvex::test::FacePtr face = palvex::test::Face(
        sphere.Get(), {SingularLoop(Point3(0, 0, 1)), SingularLoop(Point3(1, 0, 0)), SingularLoop(Point3(0, 0, -1))});
    ASSERT_TRUE(face->Loops().data[0]->IsSingular());
    LoopFace data;
    data.AddLoop(Rectangle(0, 0, 1, 1), 1);
    const std::uint32_t before = data.pool->Coordinates.size;
    AddSingularLoopStripes(*data.face, *face, nullptr);

    // The equator point is no pole: two polygons, north then south.
    ASSERT_EQ(data.face->loopStripes.size, 3u);
    ASSERT_EQ(data.face->loopFlags.size, 3u);
    EXPECT_EQ(data.pool->Coordinates.size, before + 6);
    const float twoPi = static_cast<float>(exact::kTwoPi);
    const float halfPi = static_cast<float>(std::numbers::pi / 2);
    const float poleV[2] = {halfPi, -halfPi};
    for (std::uint32_t k = 0; k < 2; ++k) {
        const RkArrayOfStripes& polygon = data.face->loopStripes.data[1 + k];
        EXPECT_EQ(data.face->loopFlags.data[1 + k], 1);
        ASSERT_EQ(polygon.stripes.size, 1u);
        const RkStripe& stripe = *polygon.stripes.data[0];
        ASSERT_EQ(stripe.pointIndices.size, 2u);
        EXPECT_EQ(stripe.pointIndices.data[0], before + 3 * k);
        EXPECT_EQ(stripe.pointIndices.data[1], before + 3 * k);
        EXPECT_EQ(stripe.uvs.data[0].u, 0.0f) << k;
        EXPECT_EQ(stripe.uvs.data[1].u, twoPi) << k;
        EXPECT_NEAR(stripe.uvs.data[0].v, poleV[k], 1e-6) << k;
        EXPECT_EQ(stripe.uvs.data[1].v, stripe.uvs.data[0].v) << k;
        EXPECT_NEAR(data.pool->Coordinates.data[before + 3 * k + 2], k == 0 ? 1.0f : -1.0f, 1e-7) << k;
    }
}

TEST(AddSingularLoopStripes, OrdinaryLoopsAndOffPoleSingularLoopsAddNothing) {
    const exact::ScopedExactProjection projection;
    RkgCountedPtr<RkgSurface> cylinder(new exact::UnitCylinder);
    palvex::test::FacePtr face = palvex::test::Face(cylinder.Get(), {SingularLoop(Point3(1, 0, 0.5))});
    LoopFace data;
    AddSingularLoopStripes(*data.face, *face, nullptr);
    EXPECT_EQ(data.face->loopStripes.size, 0u);
    EXPECT_EQ(data.pool->Coordinates.size, 0u);
}

}  // namespace

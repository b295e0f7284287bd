// Helpers of the topology's callers: surface kind masks, points through a
// placement, and the coedges of an edge across a context.

#include <gtest/gtest.h>

#include <vector>

#include "rkgeom/core/RkgAxis2Placement.h"
#include "support/TopologyBuilders.h"
#include "topology/RkTopoContext.h"
#include "topology/RkTopologyMasks.h"

namespace {

using namespace palvex::test;

TEST(SurfaceTypeMaskTest, OneBytePerKindUpToTheLargest) {
    struct Case {
        const char* name;
        std::vector<std::uint32_t> types;
        std::vector<std::uint8_t> mask;
    };
    const Case cases[] = {
        {"empty list", {}, {}},
        {"first kind only", {15001}, {1}},
        {"gaps stay 0, order and repeats do not matter", {15004, 15002, 15004}, {0, 1, 0, 1}},
        {"ids below the first kind are ignored", {14001, 15003}, {0, 0, 1}},
        {"only ids below the first kind", {14033}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgArray<std::uint32_t> types;
        for (std::uint32_t t : c.types) types.Append(t);
        RkgArray<std::uint8_t> mask;
        mask.Append(7);  // a stale entry goes
        BuildSurfaceTypeMask(types, mask);
        ASSERT_EQ(mask.size, c.mask.size());
        for (std::uint32_t i = 0; i < mask.size; ++i) EXPECT_EQ(mask[static_cast<int>(i)], c.mask[i]) << i;
    }
}

TEST(PlacementPointTest, LocalToGlobalEvenInPlace) {
    RkgAxis2Placement placement;
    // Origin (1, 2, 3), local x along global y, local y along global -x.
    ASSERT_EQ(placement.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    Point3 out;
    MapPointThroughPlacement(placement, Point3(2, 1, 4), out);
    EXPECT_NEAR(out.x, 0.0, 1e-12);
    EXPECT_NEAR(out.y, 4.0, 1e-12);
    EXPECT_NEAR(out.z, 7.0, 1e-12);
    Point3 same(2, 1, 4);
    MapPointThroughPlacement(placement, same, same);
    EXPECT_NEAR(same.x, out.x, 1e-12);
    EXPECT_NEAR(same.y, out.y, 1e-12);
    EXPECT_NEAR(same.z, out.z, 1e-12);
}

TEST(EdgeCoEdgesTest, EveryCoEdgeOfTheEdgeAcrossTheContextsBodies) {
    SolidFixture cube = UnitCube();
    const RkEdge* edge = cube.edges[0].GetPointer();
    RkgArray<RkgCountedPtr<RkCoEdge>> found;
    ASSERT_EQ(cube.context->GetEdgeCoEdges(edge, found), 0);
    ASSERT_EQ(found.size, 2U);
    for (std::uint32_t i = 0; i < found.size; ++i) EXPECT_EQ(found[static_cast<int>(i)]->Edge().GetPointer(), edge);
    EXPECT_NE(found[0].GetPointer(), found[1].GetPointer());

    // A second body of the context using the same edge adds its coedge,
    // after the first body's; the array is appended to.
    const CoEdgePtr extra = CoEdge(cube.edges[0]);
    const BrepPtr second = Brep(cube.context, {Face(Plane().GetPointer(), {Loop({extra}, 1)})}, 0);
    ASSERT_EQ(cube.context->GetEdgeCoEdges(edge, found), 0);
    ASSERT_EQ(found.size, 5U);
    EXPECT_EQ(found[4].GetPointer(), extra.GetPointer());

    RkgArray<RkgCountedPtr<RkCoEdge>> none;
    const EdgePtr unused = Edge();
    ASSERT_EQ(cube.context->GetEdgeCoEdges(unused.GetPointer(), none), 0);
    EXPECT_EQ(none.size, 0U);
}

}  // namespace

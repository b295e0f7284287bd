/*
 * Checks the order and the refusals of the functions that list the eight corners of a box, both
 * axis-aligned and oriented. The two kinds must number their corners alike: round the bottom face,
 * then round the top in the same sense. An empty box or range makes them return 0xFFFFFFFF and
 * leave the output array as it was.
 */
#include <gtest/gtest.h>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgOrientedBox.h"

TEST(Box3Corners, WalksTheBottomFaceThenTheTop) {
    Box3 box;
    Box3Set(box, Point3(0, 10, 100), Point3(1, 20, 200));
    Point3 corners[8];
    ASSERT_EQ(Box3Corners(box, corners), 0u);
    // Each row selects the minimum (0) or maximum (1) for x, y and z. Row 2, {1, 1, 0}, therefore
    // means the corner (1, 20, 100), and corner i + 4 is corner i moved to the top.
    const int ends[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].x, ends[i][0] ? 1.0 : 0.0) << i;
        EXPECT_EQ(corners[i].y, ends[i][1] ? 20.0 : 10.0) << i;
        EXPECT_EQ(corners[i].z, ends[i][2] ? 200.0 : 100.0) << i;
    }
}

TEST(Box3Corners, RefusesAnInvalidBoxButTakesAFlatOne) {
    Box3 empty;
    Point3 corners[8];
    // A marker value that must survive the refused call.
    corners[0] = Point3(7, 7, 7);
    EXPECT_EQ(Box3Corners(Box3InitEmpty(empty), corners), 0xFFFFFFFFu);
    EXPECT_EQ(corners[0].x, 7.0) << "nothing written";

    // Zero thickness is still a valid box: the top and bottom faces coincide, so corners 0 and 4
    // are the same point.
    Box3 flat;
    Box3Set(flat, Point3(0, 0, 5), Point3(1, 1, 5));
    ASSERT_EQ(Box3Corners(flat, corners), 0u);
    EXPECT_EQ(corners[0].z, corners[4].z);

    Point3 one;
    // A positive selector takes the maximum, while -3 takes the minimum just as zero does: y comes
    // out as 0, not 1.
    Box3Corner(flat, one, 1, -3, 0);
    EXPECT_EQ(one.x, 1.0);
    EXPECT_EQ(one.y, 0.0);
    EXPECT_EQ(one.z, 5.0);
}

TEST(OrientedBox3Corners, FollowsTheAxisAlignedOrderAlongItsOwnAxes) {
    OrientedBox3 box;
    // With these axes a local point (x, y, z) lands at (-y, x, z). Corner 2 has local coordinates
    // (2, 20, -1) and so must come out as (-20, 2, -1), which is why the x check below reads the y
    // selector.
    box.xAxis = Point3(0, 1, 0);  // a frame turned a quarter about z
    box.yAxis = Point3(-1, 0, 0);
    box.zAxis = Point3(0, 0, 1);
    box.xRange = Interval(1, 2);
    box.yRange = Interval(10, 20);
    box.zRange = Interval(-1, 1);
    Point3 corners[8];
    ASSERT_EQ(OrientedBox3Corners(box, corners), 0u);
    const int ends[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].x, ends[i][1] ? -20.0 : -10.0) << i;
        EXPECT_EQ(corners[i].y, ends[i][0] ? 2.0 : 1.0) << i;
        EXPECT_EQ(corners[i].z, ends[i][2] ? 1.0 : -1.0) << i;
    }
    // The world-axis box gives the same corners as Box3Corners.
    OrientedBox3 world;
    // Just the ranges are set here, so this part also relies on a new box having the world axes as
    // its frame.
    world.xRange = Interval(0, 1);
    world.yRange = Interval(10, 20);
    world.zRange = Interval(100, 200);
    Box3 aligned;
    Box3Set(aligned, Point3(0, 10, 100), Point3(1, 20, 200));
    Point3 expected[8];
    ASSERT_EQ(OrientedBox3Corners(world, corners), 0u);
    ASSERT_EQ(Box3Corners(aligned, expected), 0u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(corners[i].x, expected[i].x) << i;
        EXPECT_EQ(corners[i].y, expected[i].y) << i;
        EXPECT_EQ(corners[i].z, expected[i].z) << i;
    }
}

TEST(OrientedBox3Corners, RefusesAnEmptyRange) {
    // A new box starts with empty ranges, and one range left that way is enough for a refusal.
    OrientedBox3 box;
    box.xRange = Interval(0, 1);
    box.yRange = Interval(0, 1);  // z left empty
    Point3 corners[8];
    corners[0] = Point3(7, 7, 7);
    EXPECT_EQ(OrientedBox3Corners(box, corners), 0xFFFFFFFFu);
    EXPECT_EQ(corners[0].x, 7.0) << "nothing written";
}

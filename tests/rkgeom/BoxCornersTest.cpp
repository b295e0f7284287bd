#include <gtest/gtest.h>

#include "rkgeom/core/RkgBoxHelpers.h"

TEST(Box3Corners, WalksTheBottomFaceThenTheTop) {
    Box3 box;
    Box3Set(box, Point3(0, 10, 100), Point3(1, 20, 200));
    Point3 corners[8];
    ASSERT_EQ(Box3Corners(box, corners), 0u);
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
    corners[0] = Point3(7, 7, 7);
    EXPECT_EQ(Box3Corners(Box3InitEmpty(empty), corners), 0xFFFFFFFFu);
    EXPECT_EQ(corners[0].x, 7.0) << "nothing written";

    Box3 flat;
    Box3Set(flat, Point3(0, 0, 5), Point3(1, 1, 5));
    ASSERT_EQ(Box3Corners(flat, corners), 0u);
    EXPECT_EQ(corners[0].z, corners[4].z);

    Point3 one;
    Box3Corner(flat, one, 1, -3, 0);
    EXPECT_EQ(one.x, 1.0);
    EXPECT_EQ(one.y, 0.0);
    EXPECT_EQ(one.z, 5.0);
}

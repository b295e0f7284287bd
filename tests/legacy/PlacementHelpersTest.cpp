// Meeting points of lines with plane surfaces and the in-place matrix product
// the extraction places its items with.

#include <gtest/gtest.h>

#include <cmath>

#include "geometry/RkMatrix.h"
#include "legacy/extraction/IntersectLineWithPlane.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"

namespace {

// Checks small helpers against worked values: where a line meets a plane, a matrix product that
// overwrites its left operand, and the box corner picked by selectors. Frame places the planes by
// origin and normal alone, which is enough because the axes within a plane do not change where a
// line meets it.
RkgAxis2Placement Frame(Point3 origin, Point3 z) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.InitializeFromAxis(origin, z), 0);
    return placement;
}

TEST(IntersectLineWithPlane, WritesTheMeetingPointOfAPlacedPlane) {
    // The tilted plane is y + z = 1. From the origin along (0, 0, -1) it is met at (0, 0, 1),
    // behind the start, so the line counts in both directions. The long direction shows that its
    // length does not scale the result.
    const struct {
        const char* name;
        Point3 origin, normal, point, direction, expected;
    } rows[] = {
        {"z = 10 from below", {0, 0, 10}, {0, 0, 1}, {1, 2, 0}, {0, 0, 1}, {1, 2, 10}},
        {"a long direction", {0, 0, 10}, {0, 0, 1}, {1, 2, 0}, {0, 0, 40}, {1, 2, 10}},
        {"slanted onto x = 4", {4, 0, 0}, {1, 0, 0}, {0, 0, 0}, {2, 2, 0}, {4, 4, 0}},
        {"tilted plane", {0, 0, 1}, {0, 1, 1}, {0, 0, 0}, {0, 0, -1}, {0, 0, 1}},
    };
    for (const auto& row : rows) {
        const RkgCountedPtr<RkgPlane> plane(new RkgPlane(Frame(row.origin, row.normal)));
        // No row expects (7, 7, 7), so a point left unwritten fails.
        Point3 out(7, 7, 7);
        ASSERT_EQ(IntersectLineWithPlane(plane.GetPointer(), row.point, row.direction, out), 0) << row.name;
        EXPECT_NEAR(out.x, row.expected.x, 1e-9) << row.name;
        EXPECT_NEAR(out.y, row.expected.y, 1e-9) << row.name;
        EXPECT_NEAR(out.z, row.expected.z, 1e-9) << row.name;
    }
}

TEST(IntersectLineWithPlane, LeavesThePointWhenNothingIsMet) {
    const RkgCountedPtr<RkgPlane> plane(new RkgPlane(Frame(Point3(0, 0, 10), Point3(0, 0, 1))));
    const RkgCountedPtr<RkgSphere> sphere(new RkgSphere(RkgAxis2Placement(), 2.0));
    const struct {
        const char* name;
        const RkgSurface* surface;
        Point3 direction;
    } rows[] = {
        {"parallel line", plane.GetPointer(), {1, 0, 0}},
        {"zero direction", plane.GetPointer(), {0, 0, 0}},
        {"no surface", nullptr, {0, 0, 1}},
        {"not a plane", sphere.GetPointer(), {0, 0, 1}},
    };
    for (const auto& row : rows) {
        // Three different values, to notice a write to any single coordinate.
        Point3 out(7, 8, 9);
        EXPECT_EQ(IntersectLineWithPlane(row.surface, Point3(0, 0, 0), row.direction, out), -1) << row.name;
        EXPECT_EQ(out.x, 7.0) << row.name;
        EXPECT_EQ(out.y, 8.0) << row.name;
        EXPECT_EQ(out.z, 9.0) << row.name;
    }
}

RkMatrix Sample() {
    RkMatrix m;
    for (int i = 0; i < 16; ++i) {
        // All entries are multiples of 0.5, which a double holds exactly, so products with the
        // identity can be compared with EXPECT_EQ. Indices 0, 5, 10 and 15 are the diagonal; entry
        // 5 is 2.5 - 3 + 2 = 1.5.
        m[i] = 0.5 * i - 3.0 + (i % 5 == 0 ? 2.0 : 0.0);
    }
    return m;
}

TEST(Matrix4Multiply, TheIdentityOnEitherSideKeepsTheMatrixAndSquaringInPlaceIsTheSquare) {
    RkMatrix identity;
    Matrix4Identity(identity);
    const RkMatrix sample = Sample();

    RkMatrix left = sample;
    Matrix4Multiply(left, identity);
    RkMatrix right = identity;
    Matrix4Multiply(right, sample);

    RkMatrix expectedSquare;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) {
                sum += sample.At(r, k) * sample.At(k, c);
            }
            expectedSquare.At(r, c) = sum;
        }
    }
    RkMatrix square = sample;
    // Both operands are one object: a product that stored entries while still reading would use
    // overwritten values.
    Matrix4Multiply(square, square);
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(left[i], sample[i]) << i;
        EXPECT_EQ(right[i], sample[i]) << i;
        EXPECT_DOUBLE_EQ(square[i], expectedSquare[i]) << i;
    }
}

TEST(Box3Corner, EachPositiveSelectorTakesTheMaximum) {
    const Box3 box(Point3(-1, -2, -3), Point3(4, 5, 6));
    // Zero and negative selectors take the minimum, and the size of a positive one does not
    // matter: 7 picks y = 5 just as 1 does.
    const struct {
        std::int32_t sx, sy, sz;
        Point3 expected;
    } rows[] = {
        {0, 0, 0, {-1, -2, -3}}, {1, 0, 0, {4, -2, -3}}, {0, 7, 0, {-1, 5, -3}},
        {-1, -1, 1, {-1, -2, 6}}, {1, 1, 1, {4, 5, 6}},
    };
    for (const auto& row : rows) {
        Point3 out;
        Point3& answered = Box3Corner(box, out, row.sx, row.sy, row.sz);
        EXPECT_EQ(&answered, &out);
        EXPECT_EQ(out.x, row.expected.x);
        EXPECT_EQ(out.y, row.expected.y);
        EXPECT_EQ(out.z, row.expected.z);
    }
}

}  // namespace

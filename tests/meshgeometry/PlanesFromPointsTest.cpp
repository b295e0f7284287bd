/*
 * Checks plane fitting over point sets: first the bare normal, then the centroid, then the plane
 * surfaces and the one-face model built from such input. The expected normals follow one rule:
 * fitting one coordinate over the other two with slopes a and b gives a and b in their places and
 * -1 in the fitted one, all divided by m = a*a + b*b + 1. The length is thus 1 / sqrt(m), not 1.
 * Failure shows as false from the fits, -1 from the centroids and plane makers, and 301 from the
 * face maker.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "meshgeometry/PlanesFromPoints.h"
#include "topology/RkBrepData.h"

namespace {

RkgArray<Point3> Points(std::initializer_list<Point3> points) {
    RkgArray<Point3> out;
    for (const Point3& p : points) {
        out.Append(p);
    }
    return out;
}

RkgArray<float> Floats(std::initializer_list<float> values) {
    RkgArray<float> out;
    for (float v : values) {
        out.Append(v);
    }
    return out;
}

// A tolerance of 0 asks for exact equality, which the centroid tests use because their means are
// whole numbers.
void ExpectPoint(const Point3& actual, const Point3& expected, double tolerance, const char* label) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << label;
}

// The unit normal of a plane surface at its origin.
Point3 PlaneNormal(const RkgSurface& plane) {
    Point3 normal;
    // EXPECT rather than ASSERT, since a gtest ASSERT returns without a value and cannot stand in
    // a function that returns a Point3.
    EXPECT_EQ(plane.EvaluateNormal(Point2(0, 0), nullptr, 1, normal), 0);
    return normal;
}

}  // namespace

// With both slopes 0, m is 1, so these normals happen to have unit length. The sign comes from the
// -1 of the fitted coordinate and not from the order of the points.
TEST(FitPlaneNormal, AxisPlanesGiveTheNegativeAxisOfTheirFit) {
    struct Case {
        const char* label;
        RkgArray<Point3> points;
        Point3 normal;
    };
    const std::vector<Case> cases = {
        {"z = 5", Points({{0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {1, 1, 5}}), Point3(0, 0, -1)},
        {"y = -2", Points({{0, -2, 0}, {3, -2, 0}, {0, -2, 1}, {2, -2, 4}}), Point3(0, -1, 0)},
        {"x = 7", Points({{7, 0, 0}, {7, 1, 0}, {7, 0, 2}, {7, 3, 3}}), Point3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        // The start value 9 matches no expected normal, so a fit that returns true without writing
        // its result is caught.
        Point3 normal(9, 9, 9);
        ASSERT_TRUE(FitPlaneNormal(c.points, normal)) << c.label;
        ExpectPoint(normal, c.normal, 1e-12, c.label);
    }
}

// For the first set the squared normal components 4, 9 and 1 (x, y, z) put y ahead. The expected
// vector is (-2/3, -1, 1/3) divided by 14/9, that is (-6, -9, 3) / 14.
TEST(FitPlaneNormal, TiltedPlaneTakesTheLargestDeterminantsFitAndItsLength) {
    // z = 2x + 3y + 1 spreads most in z, so the fit y(x, z) wins:
    // y = -2/3 x + 1/3 z - 1/3, a = -2/3, b = 1/3, m = 14/9.
    RkgArray<Point3> points = Points({{0, 0, 1}, {1, 0, 3}, {0, 1, 4}, {1, 1, 6}, {2, -1, 2}});
    Point3 normal;
    ASSERT_TRUE(FitPlaneNormal(points, normal));
    ExpectPoint(normal, Point3(-6.0 / 14, -9.0 / 14, 3.0 / 14), 1e-12, "y fit");
    EXPECT_NEAR(std::sqrt(Vector3Dot(normal, normal)), 3.0 / std::sqrt(14.0), 1e-12);
    // The same plane seen flat in z: the z fit, a = 0.5, b = 0.25.
    points = Points({{0, 0, 1}, {4, 0, 3}, {0, 4, 2}, {4, 4, 4}});
    ASSERT_TRUE(FitPlaneNormal(points, normal));
    // The sum is a*a + b*b + 1 for a = 0.5 and b = 0.25, or 1.3125.
    const double m = 0.25 + 0.0625 + 1.0;
    ExpectPoint(normal, Point3(0.5 / m, 0.25 / m, -1.0 / m), 1e-12, "z fit");
}

// Points on one line, on one spot or too few span no plane, whichever coordinate is fitted over
// the other two.
TEST(FitPlaneNormal, DegenerateSetsGiveFalse) {
    struct Case {
        const char* label;
        RkgArray<Point3> points;
    };
    const std::vector<Case> cases = {
        {"collinear", Points({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {3, 3, 3}})},
        {"coincident", Points({{1, 2, 3}, {1, 2, 3}, {1, 2, 3}})},
        {"two points", Points({{0, 0, 0}, {1, 0, 0}})},
        {"empty", Points({})},
    };
    for (const Case& c : cases) {
        Point3 normal(9, 9, 9);
        EXPECT_FALSE(FitPlaneNormal(c.points, normal)) << c.label;
    }
    RkgArray<float> collinear = Floats({0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3});
    Point3 normal;
    EXPECT_FALSE(FitPlaneNormalFloat(collinear, normal));
    // Eight floats hold two whole triples; the last two values make no third point, so this fails
    // as two points do.
    EXPECT_FALSE(FitPlaneNormalFloat(Floats({0, 0, 0, 1, 0, 0, 0, 1}), normal));
}

TEST(FitPlaneNormal, SetOfTinyExtentKeepsItsTrueCoefficients) {
    // The plane z = x over a square of side 1e-4: every determinant is below
    // the threshold until scaled, and the numerators scale with them.
    const double h = 1e-4;
    RkgArray<Point3> points = Points({{0, 0, 0}, {h, 0, h}, {0, h, 0}, {h, h, h}});
    // On z = x the x and z fits are equally good, and they differ in sign. The expected (0.5, 0,
    // -0.5) is the z fit (a = 1, m = 2), so this also pins which one wins a tie.
    Point3 normal;
    ASSERT_TRUE(FitPlaneNormal(points, normal));
    ExpectPoint(normal, Point3(0.5, 0, -0.5), 1e-9, "tiny tilted set");
    Point3 direction = normal;
    Vector3Normalize(direction);
    ExpectPoint(direction, Point3(1 / std::sqrt(2.0), 0, -1 / std::sqrt(2.0)), 1e-9, "direction");
}

TEST(FitPlaneNormal, DominantDeterminantTest) {
    using palvex::detail::IsDominantDeterminant;
    // The second value over 1e-12 is the bar to pass: 1e-13 gives 0.1, which 2.0 exceeds, while
    // 1.0 in the next line gives 1e12.
    EXPECT_TRUE(IsDominantDeterminant(2.0, 1e-13));
    EXPECT_FALSE(IsDominantDeterminant(2.0, 1.0));  // not above q / 1e-12
    EXPECT_FALSE(IsDominantDeterminant(1.0, 2.0));
    EXPECT_TRUE(IsDominantDeterminant(1.0, -3.0));  // signed values
}

TEST(ComputeCentroid, MeanOfPointsAndOfWholeFloatTriples) {
    Point3 centroid(9, 9, 9);
    EXPECT_EQ(palvex::detail::ComputeCentroid(Points({}), centroid), -1);
    EXPECT_EQ(palvex::detail::ComputeCentroid(Points({{0, 0, 0}, {2, 4, 6}}), centroid), 0);
    ExpectPoint(centroid, Point3(1, 2, 3), 0, "doubles");
    // Two floats make no whole triple, so there is nothing to average and the call fails as on an
    // empty set.
    EXPECT_EQ(palvex::detail::ComputeCentroidFloat(Floats({1, 2}), centroid), -1);
    // The trailing 100 is no point.
    EXPECT_EQ(palvex::detail::ComputeCentroidFloat(Floats({0, 0, 0, 4, 2, 2, 100}), centroid), 0);
    ExpectPoint(centroid, Point3(2, 1, 1), 0, "floats");
}

// The plane's origin, its point at parameters (0, 0), must be the centroid: the corners 0 and 2 in
// x and y average to (1, 1, 5). The normal is compared by magnitude, so its sign is left open
// here.
TEST(MakePlaneFromPoints, PlaneThroughTheCentroidOrNullOnFailure) {
    RkgCountedPtr<RkgSurface> plane;
    EXPECT_EQ(MakePlaneFromPoints(Points({}), plane), -1);
    EXPECT_TRUE(plane.IsNull());
    EXPECT_EQ(MakePlaneFromPoints(Points({{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}), plane), -1);
    EXPECT_TRUE(plane.IsNull());

    ASSERT_EQ(MakePlaneFromPoints(Points({{0, 0, 5}, {2, 0, 5}, {0, 2, 5}, {2, 2, 5}}), plane), 0);
    ASSERT_FALSE(plane.IsNull());
    const Point3 normal = PlaneNormal(*plane);
    EXPECT_NEAR(std::fabs(normal.z), 1.0, 1e-12);
    Point3 origin;
    ASSERT_EQ(plane->EvaluatePoint(Point2(0, 0), origin), 0);
    ExpectPoint(origin, Point3(1, 1, 5), 1e-12, "centroid");
}

// Exactly nine floats with u.v of at least 1e-12 take the cross product, u and v being the sides
// from P0; other counts and angles go through the fit. In the acute case u = (1, 0, 1) and v = (1,
// 1, 1) give u.v = 2 and a cross product of (-1, 0, 1), opposite in sign to the fit of the same
// points.
TEST(MakePlaneFromFloatPoints, ThreePointsAndTheFitPath) {
    struct Case {
        const char* label;
        RkgArray<float> coordinates;
        std::int32_t status;
        Point3 normal;
    };
    const std::vector<Case> cases = {
        // Acute angle at P0: the unit cross product.
        {"acute", Floats({0, 0, 0, 1, 0, 1, 1, 1, 1}), 0, Point3(-1 / std::sqrt(2.0), 0, 1 / std::sqrt(2.0))},
        // Right angle at P0 (u.v = 0): the fit, not unit length.
        {"right", Floats({0, 0, 0, 1, 0, 1, 0, 1, 0}), 0, Point3(0.5, 0, -0.5)},
        // Ten and eleven floats are the same three points, through the fit.
        {"ten", Floats({0, 0, 0, 1, 0, 1, 1, 1, 1, 1e30f}), 0, Point3(0.5, 0, -0.5)},
        {"eleven", Floats({0, 0, 0, 1, 0, 1, 1, 1, 1, 1e30f, -7}), 0, Point3(0.5, 0, -0.5)},
        {"five floats", Floats({0, 0, 0, 1, 0}), -1, Point3()},
        {"eight floats", Floats({0, 0, 0, 1, 0, 0, 0, 1}), -1, Point3()},
        // Collinear with u.v >= 1e-12: no direction for the placement.
        {"collinear nine", Floats({0, 0, 0, 1, 1, 1, 2, 2, 2}), -1, Point3()},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<RkgSurface> plane;
        Point3 normal;
        EXPECT_EQ(MakePlaneFromFloatPoints(c.coordinates, plane, normal), c.status) << c.label;
        EXPECT_EQ(plane.IsNull(), c.status != 0) << c.label;
        if (c.status == 0) {
            ExpectPoint(normal, c.normal, 1e-7, c.label);
            const Point3 unit = PlaneNormal(*plane);
            // A unit vector's dot product with the normal reaches the normal's own length just
            // when the two are parallel. This compares directions even though the fitted normals
            // are shorter than 1.
            EXPECT_NEAR(std::fabs(Vector3Dot(unit, c.normal)), std::sqrt(Vector3Dot(c.normal, c.normal)), 1e-7)
                << c.label;
        }
    }
}

// Two equal corners and three corners on one line both give 301 and leave the model pointer null.
TEST(MakeTriangleFace, OneFaceModelOrTheFirstFailingStatus) {
    RkBrepModel* raw = nullptr;
    EXPECT_EQ(MakeTriangleFace(Point3(1, 1, 1), Point3(1, 1, 1), Point3(0, 3, 0), nullptr, raw), 301);
    EXPECT_EQ(raw, nullptr);
    EXPECT_EQ(MakeTriangleFace(Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 2, 0), nullptr, raw), 301);
    EXPECT_EQ(raw, nullptr);

    ASSERT_EQ(MakeTriangleFace(Point3(0, 0, 2), Point3(4, 0, 2), Point3(0, 3, 2), nullptr, raw), 0);
    ASSERT_NE(raw, nullptr);
    // The counted pointer takes hold of the model at once, so a later ASSERT that leaves the test
    // still releases it.
    RkgCountedPtr<RkBrepModel> model(raw);
    RkBrepData* data = model->GetBrepData();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->FaceCount(), 1u);
    RkFace* face = data->GetFace(0);
    ASSERT_NE(face, nullptr);
    ASSERT_FALSE(face->Surface().IsNull());
    EXPECT_NEAR(std::fabs(PlaneNormal(*face->Surface()).z), 1.0, 1e-12);
    Point3 origin;
    ASSERT_EQ(face->Surface()->EvaluatePoint(Point2(0, 0), origin), 0);
    // Only z is compared, because the test does not fix where in the plane z = 2 the surface has
    // its origin.
    EXPECT_NEAR(origin.z, 2.0, 1e-12);
    EXPECT_EQ(face->Loops().size, 1u);
    EXPECT_EQ(model->GetCoordinateSystem(), nullptr);
}

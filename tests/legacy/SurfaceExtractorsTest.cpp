// Surface recognisers: the factory's kinds, the box projection that sizes
// axes, and the entities of planes, cylinders, cones, spheres and tori.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPoint.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/RkStringText.h"
#include "SurfaceExtractorTestSupport.h"

namespace {

using namespace surfacetest;

// A circle's centre and radius.
void CircleOf(const RkgCurve& curve, Point3& centre, double& radius) {
    // A failed ASSERT leaves this helper but not the calling test, which goes on with the values
    // it passed in. The type check comes first because the cast below is valid for circles only.
    ASSERT_EQ(curve.GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    RkgAxis2Placement placement;
    ASSERT_EQ(static_cast<const RkgCircle&>(curve).GetDefinition(placement, radius), 0);
    centre = placement.GetOrigin();
}

TEST(SurfaceExtractors, TheFactoryChoosesByKindAndRefusesTheOthers) {
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(World(), 2.0, cylinder), 0);
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(World(), 2.0, sphere), 0);
    RkSurfaceExtractorResults results;
    const RkgCountedPtr<RkSurfaceExtractor> made(CreateSurfaceExtractor(cylinder.GetPointer(), 0.5, nullptr, &results,
                                                                        nullptr));
    ASSERT_TRUE(made);
    EXPECT_NE(dynamic_cast<RkgCylinderExtractor*>(made.GetPointer()), nullptr);
    // The tolerance is taken over as given, and the axis option left out of the call is 0.
    EXPECT_EQ(made->Tolerance, 0.5);
    EXPECT_EQ(made->AxisOption, 0);
    EXPECT_EQ(made->Box, nullptr);
    const RkgCountedPtr<RkSurfaceExtractor> other(CreateSurfaceExtractor(sphere.GetPointer(), 0.5, nullptr, &results,
                                                                         nullptr));
    EXPECT_NE(dynamic_cast<RkgSphereExtractor*>(other.GetPointer()), nullptr);
    EXPECT_EQ(CreateSurfaceExtractor(nullptr, 0.5, nullptr, &results, nullptr), nullptr);

    // Kinds without recogniser leave the results as they are.
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(World(), 1.0, circle), 0);
    // Gives the list one entry, so a refused run that cleared or extended it would show in the
    // size.
    results.Append(RkgCountedPtr<RkRepresentationItem>(new RkCurve(circle.GetPointer())));
    EXPECT_EQ(RunOn(nullptr, results, nullptr), kFailed);
    EXPECT_EQ(results.size, 1u);
}

TEST(SurfaceExtractors, BoxProjectionGivesTheNearestAndFarthestCorners) {
    // Relative to (5, 5, 5), the corners (0, 0, z) and (10, 10, z) lie at -7.07 and +7.07 along
    // the unit direction, the others at 0. The nearest projection is thus the centre itself. The
    // two farthest tie, so either end is accepted.
    const Box3 cube(Point3(0, 0, 0), Point3(10, 10, 10));
    Point3 direction(1, 1, 0);
    Vector3Normalize(direction);
    Point3 near(0, 0, 0);
    Point3 far(0, 0, 0);
    EXPECT_EQ(ProjectBoxOnAxis(&cube, Point3(5, 5, 5), direction, near, far), 0u);
    // Corners (0,0,z) and (10,10,z) project to the ends; the others onto the
    // centre itself.
    EXPECT_TRUE(Near(near, Point3(5, 5, 5)));
    EXPECT_TRUE(Near(far, Point3(0, 0, 5)) || Near(far, Point3(10, 10, 5)));
    // Distinct start values show that an invalid box, with its minimum above its maximum, and a
    // null box both leave the outputs untouched. The status is 0 in these cases too, so a caller
    // must set the outputs beforehand.
    Point3 keptNear(1, 2, 3);
    Point3 keptFar(4, 5, 6);
    const Box3 invalid(Point3(1, 1, 1), Point3(0, 0, 0));
    EXPECT_EQ(ProjectBoxOnAxis(&invalid, Point3(5, 5, 5), direction, keptNear, keptFar), 0u);
    EXPECT_EQ(ProjectBoxOnAxis(nullptr, Point3(5, 5, 5), direction, keptNear, keptFar), 0u);
    EXPECT_TRUE(Near(keptNear, Point3(1, 2, 3)));
    EXPECT_TRUE(Near(keptFar, Point3(4, 5, 6)));
}

TEST(SurfaceExtractors, PlanesAndCylindersShowTheirPlacement) {
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, 1), 1), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(frame, plane), 0);
    RkSurfaceExtractorResults results;
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    EXPECT_EQ(RunOn(plane.GetPointer(), results, nullptr, 0, 1e-6, system.GetPointer()), 0u);
    ASSERT_EQ(Names(results), std::vector<std::string>{"Plane axis system"});
    EXPECT_EQ(results.data[0]->GetType(), RkCoordinateSystem().GetType());
    // The system handed to the run is attached to the resulting entity as the same object, not as
    // an equal copy.
    EXPECT_EQ(results.data[0]->GetCoordinateSystem(), system.GetPointer());

    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(World(), 2.0, cylinder), 0);
    // Along Z the box runs from 0 to 10, which gives the ends of the axis line, and the circle
    // sits halfway at z = 5.
    const Box3 box(Point3(-2, -2, 0), Point3(2, 2, 10));
    results.Clear();
    EXPECT_EQ(RunOn(cylinder.GetPointer(), results, &box), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Cylinder axis", "Cylinder circle"}));
    EXPECT_TRUE(Near(Start(CurveOf(results, 0)), Point3(0, 0, 0)));
    EXPECT_TRUE(Near(End(CurveOf(results, 0)), Point3(0, 0, 10)));
    Point3 centre;
    double radius = 0.0;
    CircleOf(CurveOf(results, 1), centre, radius);
    EXPECT_NEAR(radius, 2.0, 1e-12);
    EXPECT_TRUE(Near(centre, Point3(0, 0, 5)));

    // A box flat across the axis gives no axis line: one of 6r about the
    // origin, and the circle stays where it is.
    const Box3 flat(Point3(-2, -2, 0), Point3(2, 2, 0));
    // Cleared before each new run, so the counts and positions below belong to that run alone. All
    // corners of the flat box project to z = 0, and the fallback line has length 6 * 2 = 12, from
    // -6 to 6.
    results.Clear();
    EXPECT_EQ(RunOn(cylinder.GetPointer(), results, &flat), 0u);
    ASSERT_EQ(results.size, 2u);
    EXPECT_TRUE(Near(Start(CurveOf(results, 0)), Point3(0, 0, -6)));
    EXPECT_TRUE(Near(End(CurveOf(results, 0)), Point3(0, 0, 6)));
    CircleOf(CurveOf(results, 1), centre, radius);
    EXPECT_TRUE(Near(centre, Point3(0, 0, 0)));
}

TEST(SurfaceExtractors, ConesGiveApexOrBaseAxisAndGeneratrix) {
    RkgCountedPtr<RkgSurface> apex;
    // A base radius of 0 puts the apex at the origin, which is why the first entity is a point
    // called the apex and not a base circle.
    ASSERT_EQ(MakeCone(World(), 0.0, 30.0, apex), 0);
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(apex.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Cone Apex", "Cone axis", "Segment of generatrice curve"}));
    // Without a box the axis runs over [-1, 1] along Z.
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), Point3(0, 0, -1)));
    EXPECT_TRUE(Near(End(CurveOf(results, 1)), Point3(0, 0, 1)));

    // With the axis option the axis spans the box and an unnamed unit circle
    // marks the apex half a unit beyond its far end.
    const Box3 box(Point3(-1, -1, 0), Point3(1, 1, 4));
    results.Clear();
    EXPECT_EQ(RunOn(apex.GetPointer(), results, &box, 1), 0u);
    // The circle is inserted before the generatrix, so with the axis option the generatrix moves
    // from position 2 to 3. Code that reads by position has to allow for this.
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Cone Apex", "Cone axis", "", "Segment of generatrice curve"}));
    const RkgCurve& axis = CurveOf(results, 1);
    const RkgCurve& mark = CurveOf(results, 2);
    Point3 centre;
    double radius = 0.0;
    CircleOf(mark, centre, radius);
    EXPECT_NEAR(radius, 1.0, 1e-12);
    const Point3 far = End(axis);
    const Point3 d = Vector3Difference(far, Start(axis));
    // The distance alone would also fit a centre beside the axis or inside it. The dot product
    // settles the direction: it reaches 0.5 * |d| only when the offset of length 0.5 points the
    // same way as the axis. For an axis of length 4 that is 2.
    EXPECT_NEAR(Point3Distance(centre, far), 0.5, 1e-9);
    EXPECT_NEAR(Vector3Dot(Vector3Difference(centre, far), d), 0.5 * std::sqrt(Vector3Dot(d, d)), 1e-9);

    // A base circle instead of the apex; no generatrix at 0 or +-90 degrees.
    for (const double angle : {0.0, 30.0}) {
        // Radius 2 with angle 0 is the straight case: the base circle and axis remain, and the
        // generatrix is left out. At 30 degrees all three are present.
        RkgCountedPtr<RkgSurface> cone;
        ASSERT_EQ(MakeCone(World(), 2.0, angle, cone), 0);
        results.Clear();
        EXPECT_EQ(RunOn(cone.GetPointer(), results, nullptr), 0u);
        std::vector<std::string> expected{"Cone base circle", "Cone axis"};
        if (angle != 0.0) {
            expected.push_back("Segment of generatrice curve");
        }
        EXPECT_EQ(Names(results), expected) << angle;
    }
}

TEST(SurfaceExtractors, SpheresAndToriGiveCirclesCentreAndOptionalAxis) {
    RkgAxis2Placement frame;
    // The origin away from zero shows that the entities follow the placement; results left at the
    // world origin would fail.
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(frame, 3.0, sphere), 0);
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(sphere.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results),
              (std::vector<std::string>{"Sphere base circle", "Sphere second circle", "Sphere center"}));
    // Both circles are great circles: they share the sphere's radius and centre and differ in
    // their plane.
    for (std::uint32_t i = 0; i < 2; ++i) {
        Point3 centre;
        double radius = 0.0;
        CircleOf(CurveOf(results, i), centre, radius);
        EXPECT_NEAR(radius, 3.0, 1e-12);
        EXPECT_TRUE(Near(centre, Point3(1, 2, 3)));
    }
    // The second circle stands in the YZ plane: its points have x = 1.
    EXPECT_NEAR(At(CurveOf(results, 1), 77.0).x, 1.0, 1e-9);
    // The pointer is checked with ASSERT because the next line dereferences it.
    ASSERT_NE(static_cast<const RkPoint&>(*results.data[2]).GetPoint(), nullptr);
    EXPECT_TRUE(Near(*static_cast<const RkPoint&>(*results.data[2]).GetPoint(), Point3(1, 2, 3)));

    RkgCountedPtr<RkgSurface> torus;
    ASSERT_EQ(MakeTorus(frame, 10.0, 2.0, torus), 0);
    results.Clear();
    EXPECT_EQ(RunOn(torus.GetPointer(), results, nullptr), 0u);
    EXPECT_EQ(Names(results), (std::vector<std::string>{"Torus major circle", "Torus minor circle"}));
    results.Clear();
    // The same torus with the axis option set: the two circles keep their places and the axis is
    // added at the end.
    EXPECT_EQ(RunOn(torus.GetPointer(), results, nullptr, 1), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Torus major circle", "Torus minor circle", "Torus axis"}));
    // The axis reaches 40 to either side of the centre at z = 3, giving 43 and -37. It runs
    // downwards, from the higher end to the lower, so Start and End cannot be swapped.
    EXPECT_TRUE(Near(Start(CurveOf(results, 2)), Point3(1, 2, 43)));
    EXPECT_TRUE(Near(End(CurveOf(results, 2)), Point3(1, 2, -37)));
}

}  // namespace

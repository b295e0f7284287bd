// Surface recognisers of offset, swept, ruled, pipe, blend and fillet
// surfaces, and the B-spline patch recogniser, on surfaces of known geometry.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "legacy/extraction/RkSurfaceExtractor.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgBlendSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgFilletSurface.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "rkgeom/surfaces/RkgPipeSurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/RkStringText.h"
#include "SurfaceExtractorTestSupport.h"
#include "support/DynamicType.h"

namespace {

using namespace surfacetest;

// Builds surfaces of known geometry and checks what the recognisers make of them: which curves or
// models they put into the results, in which order, under which names and with which end points.
// The helpers at the top make placements, curves and surfaces, among them a flat ring and a saddle
// set up from control points. One test asks the factory directly for the recogniser of each
// surface kind, and most others use RunOn, which fills a results list and returns a status. The
// last tests treat the B-spline recogniser, which looks for patches bounded like cylinders or
// cones.
RkgAxis2Placement Frame(const Point3& origin, const Point3& x, const Point3& z) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, z, 1), 0);
    return placement;
}

// The tests rely on the default placement having its origin at (0, 0, 0) and z as its main axis.
RkgAxis2Placement World() { return RkgAxis2Placement(); }

RkgCountedPtr<RkgCurve> Segment(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLineFromPoints(a, b, 3, line), 0);
    return line;
}

// The circle is made whole and then cut to the interval from 0, with the angle in degrees: 90
// gives a quarter.
RkgCountedPtr<RkgCurve> Arc(const RkgAxis2Placement& placement, double radius, double degrees) {
    RkgCountedPtr<RkgCurve> circle;
    EXPECT_EQ(MakeCircle(placement, radius, circle), 0);
    // A failed EXPECT does not leave the function, so a missing circle has to be caught before it
    // is used.
    if (circle) {
        EXPECT_EQ(circle->SetInterval(Interval(0.0, degrees)), 0);
    }
    return circle;
}

// The exact B-spline form of a surface over the box.
RkgCountedPtr<RkgSurface> BSplineOf(const RkgCountedPtr<RkgSurface>& exact, const Box2& box) {
    // The box cuts out the piece to convert: for a cylinder the first direction is the angle in
    // degrees and the second the height, so (0, 0) to (90, 5) is a quarter 5 high.
    RkgApproximationParameters parameters;
    // Tighter than the 1e-9 within which the tests compare radii and points, so that the
    // conversion does not use up their margin.
    parameters.tolerance = 1e-10;
    RkgCountedPtr<RkgSurface> out;
    double deviation = -1.0;
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, &deviation, out), 0);
    EXPECT_TRUE(out);
    return out;
}

// Half of the flat ring 1 <= r <= 2 about the z axis, by hand: a rational
// quadratic half circle across a linear span of radii. Its boundaries are
// two concentric arcs and two radial segments on one line, which make any
// direction between the centres look alike to both segments.
RkgCountedPtr<RkgSurface> FlatRing() {
    // The cosine of 45 degrees, which is the weight of the middle control point when a rational
    // quadratic draws a 90 degree arc.
    const double w = std::sqrt(0.5);
    // Control points of two quarter arcs that meet at (0, 1, 0). The corner points (1, 1, 0) and
    // (-1, 1, 0) are not on the circle.
    const Point3 arc[5] = {Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0), Point3(-1, 1, 0), Point3(-1, 0, 0)};
    const double weights[5] = {1.0, w, 1.0, w, 1.0};
    RkgArray<Point3> points;
    RkgArray<double> pointWeights;
    for (int i = 0; i < 5; ++i) {
        // The radius runs fastest, so the ten points come in pairs of inner and outer. Scaling a
        // point by 2 keeps its weight, which is why both take weights[i].
        for (const double radius : {1.0, 2.0}) {
            points.Append(Point3(arc[i].x * radius, arc[i].y * radius, 0.0));
            pointWeights.Append(weights[i]);
        }
    }
    RkgArray<double> uKnots;
    RkgArray<std::uint32_t> uMultiplicities;
    for (const double k : {0.0, 1.0, 2.0}) {
        uKnots.Append(k);
        // Multiplicities 3, 2, 3 add up to 8, as five control points of degree 2 need (5 + 2 + 1).
        // Across the ring two points of degree 1 need 4, which is 2 + 2. The double knot at 1 is
        // where the two arcs join.
        uMultiplicities.Append(k == 1.0 ? 2 : 3);
    }
    RkgArray<double> vKnots;
    vKnots.Append(0.0);
    vKnots.Append(1.0);
    RkgArray<std::uint32_t> vMultiplicities;
    vMultiplicities.Append(2);
    vMultiplicities.Append(2);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(points, &pointWeights, uKnots, vKnots, uMultiplicities, vMultiplicities, 2, 1, 0, 0,
                                 out),
              0);
    return out;
}

// z = x^2 - y^2 over [-1, 1]^2: no boundary is a circle.
RkgCountedPtr<RkgSurface> Saddle() {
    RkgArray<Point3> points;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double x = -1.0 + i;
            const double y = -1.0 + j;
            // Quadratic Bezier net of x^2 - y^2: the middle row's height is -1
            // (x) or +1 (y) times the end values' mirror.
            const double hx = i == 1 ? -1.0 : 1.0;
            const double hy = j == 1 ? -1.0 : 1.0;
            // With heights 1, -1, 1 the quadratic gives (1 - 2 + 1) / 4 = 0 in the middle and 1 at
            // the ends, which is x^2 on [-1, 1]. Subtracting the same for y gives the saddle; its
            // edge at y = 1 is the parabola x^2 - 1.
            points.Append(Point3(x, y, hx - hy));
        }
    }
    RkgArray<double> knots;
    knots.Append(0.0);
    knots.Append(1.0);
    RkgArray<std::uint32_t> multiplicities;
    // Three is the degree plus one, so the surface is one Bezier patch that reaches its corner
    // points. The same knots serve both directions.
    multiplicities.Append(3);
    multiplicities.Append(3);
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeBSplineSurface(points, nullptr, knots, knots, multiplicities, multiplicities, 2, 2, 0, 0, out), 0);
    return out;
}

// The surface itself is given no height, only a radius about the z axis; tests that need a bounded
// piece pass a box to BSplineOf.
RkgCountedPtr<RkgSurface> Cylinder(double radius) {
    RkgCountedPtr<RkgSurface> cylinder;
    EXPECT_EQ(MakeCylinder(World(), radius, cylinder), 0);
    return cylinder;
}

// A fillet along z from 0 to 10 whose sections are quarter arcs' control
// polygons from (2, 0, z) over (2, 2, z) to (0, 2, z).
RkgCountedPtr<RkgSurface> Fillet() {
    RkgFilletDefinition definition;
    // Tells how the flat arrays below divide: each section owns three consecutive entries in
    // positions, tangents and second derivatives, so the three arrays must grow together.
    definition.pointsPerSection = 3;
    for (int section = 0; section < 2; ++section) {
        const double z = 10.0 * section;
        definition.parameters.Append(static_cast<double>(section));
        for (const Point3& p : {Point3(2, 0, z), Point3(2, 2, z), Point3(0, 2, z)}) {
            definition.positions.Append(p);
            // The change of position per unit of parameter: the sections lie 10 apart in z and
            // their parameters 1 apart. With zero second derivatives the rails come out straight.
            definition.tangents.Append(Point3(0, 0, 10));
            definition.secondDerivatives.Append(Point3(0, 0, 0));
        }
    }
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakeFilletSurface(definition, out), 0);
    return out;
}

TEST(SweptSurfaceExtractors, TheFactoryKnowsFourteenKindsAndNoOthers) {
    // The two parallel lines serve as profile, spine or rail in several rows. Only the kind of the
    // resulting surface matters here, not its shape.
    const RkgCountedPtr<RkgCurve> line = Segment(Point3(2, 0, 0), Point3(2, 0, 5));
    const RkgCountedPtr<RkgCurve> other = Segment(Point3(0, 3, 0), Point3(0, 3, 5));
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder(2.0);
    // Called on the spot, so that the plane can be const although the maker returns it through an
    // output parameter.
    const RkgCountedPtr<RkgSurface> plane = [] {
        RkgCountedPtr<RkgSurface> out;
        EXPECT_EQ(MakePlane(World(), out), 0);
        return out;
    }();
    // Turns a maker with an output parameter into an expression that yields the surface, so that
    // each row can be written in place. A failing maker is reported here.
    const auto make = [](const std::function<std::int32_t(RkgCountedPtr<RkgSurface>&)>& maker) {
        RkgCountedPtr<RkgSurface> out;
        EXPECT_EQ(maker(out), 0);
        return out;
    };
    struct Row {
        RkgCountedPtr<RkgSurface> surface;
        std::uint32_t kind;
        // A reference is enough, as type_info objects live until the program ends. It also means
        // that rows can be copied but not assigned.
        const std::type_info& type;
    };
    const std::vector<Row> rows = {
        {BSplineOf(cylinder, Box2(Point2(0, 0), Point2(90, 5))), RkgTypeBSplineSurface,
         typeid(RkgBSplineSurfaceExtractor)},
        {plane, RkgTypePlane, typeid(RkgPlaneExtractor)},
        {RkgCountedPtr<RkgSurface>(new RkgSurfOfRevolution(World(), line.GetPointer())), RkgTypeSurfOfRevolution,
         typeid(RkgSurfOfRevolutionExtractor)},
        {make([](auto& out) { return MakeCone(World(), 1.0, 30.0, out); }), RkgTypeCone, typeid(RkgConeExtractor)},
        {cylinder, RkgTypeCylinder, typeid(RkgCylinderExtractor)},
        {make([](auto& out) { return MakeTorus(World(), 10.0, 2.0, out); }), RkgTypeTorus,
         typeid(RkgTorusExtractor)},
        {make([](auto& out) { return MakeSphere(World(), 3.0, out); }), RkgTypeSphere, typeid(RkgSphereExtractor)},
        {make([&](auto& out) { return MakeOffsetSurface(cylinder.GetPointer(), 1.0, out); }), RkgTypeOffsetSurface,
         typeid(RkgOffsetSurfaceExtractor)},
        {make([&](auto& out) { return MakeSurfOfExtrusion(line.GetPointer(), Point3(1, 0, 0), out); }),
         RkgTypeSurfOfExtrusion, typeid(RkgSurfOfExtrusionExtractor)},
        {make([&](auto& out) {
             return MakeBlendSurface(line.GetPointer(), plane.GetPointer(), cylinder.GetPointer(), 1.0, 1.0, out);
         }),
         RkgTypeBlendSurface, typeid(RkgBlendXtExtractor)},
        {make([&](auto& out) { return MakeBlend01Surface(line.GetPointer(), other.GetPointer(), nullptr, out); }),
         RkgTypeBlend01Surface, typeid(RkgBlendProeNeuExtractor)},
        {make([&](auto& out) { return MakeRuledSurface(line.GetPointer(), other.GetPointer(), out); }),
         RkgTypeRuledSurface, typeid(RkgRuledSurfaceExtractor)},
        {make([&](auto& out) { return MakePipeSurface(line.GetPointer(), other.GetPointer(), 0.5, out); }),
         RkgTypePipeSurface, typeid(RkgPipeExtractor)},
        {Fillet(), RkgTypeFilletSurface, typeid(RkgGenericFilletCatiaExtractor)},
    };
    RkSurfaceExtractorResults results;
    for (const Row& row : rows) {
        ASSERT_TRUE(row.surface) << row.kind;
        // Checked before the factory is called, so that a surface of the wrong kind is not taken
        // for a wrong choice of recogniser.
        ASSERT_EQ(row.surface->GetType(), row.kind);
        // The factory returns a raw pointer, and the counted pointer takes charge of it at once.
        const RkgCountedPtr<RkSurfaceExtractor> made(
            CreateSurfaceExtractor(row.surface.GetPointer(), 0.25, nullptr, &results, nullptr));
        ASSERT_TRUE(made) << row.kind;
        // Compares the exact class: a recogniser derived from the expected one would not pass.
        EXPECT_TRUE(palvex::test::DynamicType(*made) == row.type) << row.kind;
        EXPECT_EQ(made->AxisOption, 0) << row.kind;
        // The tolerance arrives as it was passed. 0.25 has an exact binary form, so comparing for
        // equality is sound.
        EXPECT_EQ(made->Tolerance, 0.25) << row.kind;
    }

    // A cylindrical surface of a plane (15041) has none: nothing is made.
    RkgCountedPtr<RkgSurface> swept;
    ASSERT_EQ(MakeCylindricalSurface(plane.GetPointer(), 1e-6, swept), 0);
    ASSERT_EQ(swept->GetType(), static_cast<std::uint32_t>(RkgTypeCylindricalSurface));
    // An unknown kind gives a null pointer rather than some default recogniser, so a caller must
    // test the pointer. RunOn reports the same case as kFailed.
    EXPECT_EQ(CreateSurfaceExtractor(swept.GetPointer(), 0.25, nullptr, &results, nullptr), nullptr);
    EXPECT_EQ(RunOn(swept.GetPointer(), results, nullptr), kFailed);
    EXPECT_EQ(results.size, 0u);
}

TEST(SweptSurfaceExtractors, OffsetsShowTheirBasisOrItsOwnEntities) {
    const Box3 box(Point3(-5, -5, -5), Point3(5, 5, 5));
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(World(), plane), 0);
    RkgCountedPtr<RkgSurface> offsetPlane;
    ASSERT_EQ(MakeOffsetSurface(plane.GetPointer(), 2.0, offsetPlane), 0);
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(offsetPlane.GetPointer(), results, &box, 1), 0u);
    // The plane's recogniser delivers an entity, so that alone stands for the offset surface and
    // no offset line is added.
    EXPECT_EQ(Names(results), std::vector<std::string>{"Plane axis system"});

    // The saddle's own recogniser builds nothing: its model and the offset
    // line at (umin, vmin), as long as the distance, stand for it.
    const RkgCountedPtr<RkgSurface> saddle = Saddle();
    RkgCountedPtr<RkgSurface> offsetSaddle;
    ASSERT_EQ(MakeOffsetSurface(saddle.GetPointer(), 0.5, offsetSaddle), 0);
    // One results object serves several runs in turn; emptying it keeps entities of the run before
    // out of the next check.
    results.Clear();
    EXPECT_EQ(RunOn(offsetSaddle.GetPointer(), results, &box), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Basis surface", "Offset at origin"}));
    // The first entity is a whole model and not a curve, which is why only the entity at index 1
    // is read with CurveOf.
    EXPECT_NE(dynamic_cast<const RkBrepModel*>(results.data[0].GetPointer()), nullptr);
    // The same parameters are evaluated on the saddle and on its offset, which gives the two ends
    // of the line. The line therefore also shows to which side the offset lies.
    const Box2 domain = offsetSaddle->GetDomain();
    const RkgCurve& line = CurveOf(results, 1);
    EXPECT_TRUE(Near(Start(line), At(*saddle, domain.min.x, domain.min.y)));
    EXPECT_TRUE(Near(End(line), At(*offsetSaddle, domain.min.x, domain.min.y)));
    // An offset point lies the distance away along the unit normal, so the line is 0.5 long
    // wherever it is taken.
    EXPECT_NEAR(Point3Distance(Start(line), End(line)), 0.5, 1e-9);

    // A basis kind without recogniser ends the run at once.
    RkgCountedPtr<RkgSurface> swept;
    // The saddle has a recogniser that finds nothing, which still leads to a model and a line.
    // This basis kind has no recogniser at all, as the factory test shows, so the run fails and
    // leaves no entity behind.
    ASSERT_EQ(MakeCylindricalSurface(plane.GetPointer(), 1e-6, swept), 0);
    RkgCountedPtr<RkgSurface> offsetSwept;
    ASSERT_EQ(MakeOffsetSurface(swept.GetPointer(), 1.0, offsetSwept), 0);
    results.Clear();
    EXPECT_EQ(RunOn(offsetSwept.GetPointer(), results, &box), kFailed);
    EXPECT_EQ(results.size, 0u);
}

TEST(SweptSurfaceExtractors, RevolutionsShowDirectionMarkAndCurve) {
    // A line at x = 2 turned about z.
    const RkgCountedPtr<RkgCurve> line = Segment(Point3(2, 0, 1), Point3(2, 0, 4));
    const RkgCountedPtr<RkgSurface> revolution(new RkgSurfOfRevolution(World(), line.GetPointer()));
    RkSurfaceExtractorResults results;
    // Without a box there is nothing to limit the axis, and only the turned curve is expected.
    EXPECT_EQ(RunOn(revolution.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), std::vector<std::string>{"Revolution curve"});
    EXPECT_TRUE(Near(Start(CurveOf(results, 0)), Point3(2, 0, 1)));
    EXPECT_TRUE(Near(End(CurveOf(results, 0)), Point3(2, 0, 4)));

    // The box's projection on the axis, measured from O + 3D: the corners at
    // z = -1 and z = 10 lie 4 and 7 away from (0, 0, 3).
    const Box3 box(Point3(-2, -2, -1), Point3(2, 2, 10));
    results.Clear();
    // With the box and a fourth argument of 1 the direction line and a circle come first, which
    // moves the curve from index 0 to index 2.
    EXPECT_EQ(RunOn(revolution.GetPointer(), results, &box, 1), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Revolution direction", "", "Revolution curve"}));
    const RkgCurve& direction = CurveOf(results, 0);
    EXPECT_TRUE(Near(Start(direction), Point3(0, 0, -1)));
    EXPECT_TRUE(Near(End(direction), Point3(0, 0, 10)));
    const RkgCurve& mark = CurveOf(results, 1);
    // Must hold before the static_cast below, which does not check the type itself.
    ASSERT_EQ(mark.GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    RkgAxis2Placement placement;
    double radius = 0.0;
    ASSERT_EQ(static_cast<const RkgCircle&>(mark).GetDefinition(placement, radius), 0);
    EXPECT_NEAR(radius, 1.0, 1e-12);
    EXPECT_TRUE(Near(placement.GetOrigin(), Point3(0, 0, 3.5)));
}

TEST(SweptSurfaceExtractors, ExtrusionsAndRuledSurfacesShowTheirCurves) {
    // Its length of 3 enters the length of the direction line, and its start (1, 0, 0) is where
    // that line begins.
    const RkgCountedPtr<RkgCurve> profile = Segment(Point3(1, 0, 0), Point3(1, 3, 0));
    RkgCountedPtr<RkgSurface> extrusion;
    ASSERT_EQ(MakeSurfOfExtrusion(profile.GetPointer(), Point3(0, 0, 2), extrusion), 0);
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(extrusion.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Extrusion curve", "Extrusion direction"}));
    // |profile| x |E| long: 3 x 2.
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), Point3(1, 0, 0)));
    EXPECT_TRUE(Near(End(CurveOf(results, 1)), Point3(1, 0, 6)));

    // The two curves differ in kind and in their end points, so results in the wrong order would
    // not pass the checks below.
    const RkgCountedPtr<RkgCurve> first = Arc(World(), 2.0, 90.0);
    const RkgCountedPtr<RkgCurve> second = Segment(Point3(0, 0, 5), Point3(3, 3, 5));
    RkgCountedPtr<RkgSurface> ruled;
    ASSERT_EQ(MakeRuledSurface(first.GetPointer(), second.GetPointer(), ruled), 0);
    // A moved ruled surface shows its curves where its points are.
    ASSERT_EQ(ruled->Transform(Frame(Point3(0, 0, 1), Point3(1, 0, 0), Point3(0, 0, 1)), nullptr), 0);
    results.Clear();
    EXPECT_EQ(RunOn(ruled.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"First curve", "Second curve"}));
    const Box2 domain = ruled->GetDomain();
    // The second parameter is 0 on the first curve and 1 on the second. Comparing with points of
    // the moved surface shows that the curves were moved along with it.
    EXPECT_TRUE(Near(Start(CurveOf(results, 0)), At(*ruled, domain.min.x, 0.0)));
    EXPECT_TRUE(Near(End(CurveOf(results, 0)), At(*ruled, domain.max.x, 0.0)));
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), At(*ruled, domain.min.x, 1.0)));
    // A check in plain numbers beside the evaluated ones: the segment starts at (0, 0, 5) and the
    // surface was moved by (0, 0, 1).
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), Point3(0, 0, 6)));
}

TEST(SweptSurfaceExtractors, PipesBlendsAndFilletsShowSpinesAndRails) {
    // The two lines are 1 apart along x, so the spine and the rail can be told apart by their
    // start points.
    const RkgCountedPtr<RkgCurve> centre = Segment(Point3(0, 0, 0), Point3(0, 0, 10));
    const RkgCountedPtr<RkgCurve> origin = Segment(Point3(1, 0, 0), Point3(1, 0, 10));
    RkgCountedPtr<RkgSurface> pipe;
    ASSERT_EQ(MakePipeSurface(centre.GetPointer(), origin.GetPointer(), 0.5, pipe), 0);
    // Moves the pipe by 5 along x. The spine then starts at (5, 0, 0) and the rail at (1 + 5, 0,
    // 0) = (6, 0, 0).
    ASSERT_EQ(pipe->Transform(Frame(Point3(5, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1)), nullptr), 0);
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(pipe.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Spine curve", "Rail curve"}));
    // The moved spine stays the pipe's centre: every surface point lies a
    // radius from it.
    const RkgCurve& spine = CurveOf(results, 0);
    EXPECT_TRUE(Near(Start(spine), Point3(5, 0, 0)));
    const Box2 domain = pipe->GetDomain();
    // The rail lies 1 away from the spine while the radius is 0.5, so this would notice a pipe
    // that took its radius from the rail.
    EXPECT_NEAR(Point3Distance(At(*pipe, domain.min.x, domain.min.y), Start(spine)), 0.5, 1e-9);
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), Point3(6, 0, 0)));

    // A pipe without rail keeps its spine and fails.
    const RkgCountedPtr<RkgSurface> railless(new RkgPipeSurface(centre.GetPointer(), nullptr, 0.5));
    results.Clear();
    // A failed run can leave entities in the results: the spine is added before the missing rail
    // is found. Callers must not take kFailed to mean an empty list.
    EXPECT_EQ(RunOn(railless.GetPointer(), results, nullptr), kFailed);
    EXPECT_EQ(Names(results), std::vector<std::string>{"Spine curve"});

    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(World(), plane), 0);
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder(3.0);
    RkgCountedPtr<RkgSurface> blend;
    ASSERT_EQ(MakeBlendSurface(origin.GetPointer(), plane.GetPointer(), cylinder.GetPointer(), 1.0, 1.0, blend), 0);
    results.Clear();
    EXPECT_EQ(RunOn(blend.GetPointer(), results, nullptr), 0u);
    // Only the spine is shown; neither of the two surfaces that the blend touches adds an entity.
    ASSERT_EQ(Names(results), std::vector<std::string>{"Spine curve"});
    EXPECT_TRUE(Near(End(CurveOf(results, 0)), Point3(1, 0, 10)));

    // The three-curve blend: rail and spine new curves, the tangent curve
    // released by the recogniser (the leak check sees it).
    const RkgCountedPtr<RkgCurve> tangent = Segment(Point3(0, 1, 0), Point3(0, 1, 10));
    RkgCountedPtr<RkgSurface> blend01;
    ASSERT_EQ(MakeBlend01Surface(centre.GetPointer(), origin.GetPointer(), tangent.GetPointer(), blend01), 0);
    results.Clear();
    EXPECT_EQ(RunOn(blend01.GetPointer(), results, nullptr), 0u);
    // The rail comes before the spine here, the reverse of the pipe's order, so the indexes below
    // are swapped as well.
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Rail curve", "Spine curve"}));
    // The curve in the results must be a new object even though it has the same shape as the one
    // passed in.
    EXPECT_NE(&CurveOf(results, 0), origin.GetPointer());
    EXPECT_TRUE(Near(Start(CurveOf(results, 0)), Point3(1, 0, 0)));
    EXPECT_TRUE(Near(Start(CurveOf(results, 1)), Point3(0, 0, 0)));

    const RkgCountedPtr<RkgSurface> fillet = Fillet();
    results.Clear();
    EXPECT_EQ(RunOn(fillet.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"Spine curve", "Rail curve", "Rail curve"}));
    // The rails run along the sections' first and last points, the spine
    // through their middles (the quadratic's point at 1/2).
    const Point3 ends[2][2] = {{Point3(2, 0, 0), Point3(2, 0, 10)}, {Point3(0, 2, 0), Point3(0, 2, 10)}};
    for (std::uint32_t rail = 0; rail < 2; ++rail) {
        const RkgCurve& curve = CurveOf(results, 1 + rail);
        const Point3 a = Start(curve);
        const Point3 b = End(curve);
        // Each rail has a fixed place in the results, index 1 for (2, 0) and index 2 for (0, 2),
        // but it may run either way along z.
        EXPECT_TRUE((Near(a, ends[rail][0]) && Near(b, ends[rail][1])) ||
                    (Near(a, ends[rail][1]) && Near(b, ends[rail][0])))
            << rail;
    }
    const Point3 middle = Start(CurveOf(results, 0));
    // A quarter of (2, 0), half of (2, 2) and a quarter of (0, 2) add up to (1.5, 1.5). z is left
    // out, since the spine may start at either end.
    EXPECT_NEAR(middle.x, 1.5, 1e-9);
    EXPECT_NEAR(middle.y, 1.5, 1e-9);
}

// The B-spline patches of the recogniser's cases: what it shows.
struct PatchCase {
    const char* name;
    // A function rather than a finished surface, so that a patch is built only when its row runs.
    std::function<RkgCountedPtr<RkgSurface>()> patch;
    double tolerance;
    // The number of entities expected in the results, not of boundaries in the patch.
    std::size_t entities;
};

TEST(BSplineSurfaceExtractor, PatchesBoundedLikeCylindersAndConesGiveCircleAndAxis) {
    // A quarter of a cylinder with radius 2 and height 5. Its ends are two equal arcs around (0,
    // 0, 0) and (0, 0, 5), and its sides are straight lines.
    const RkgCountedPtr<RkgSurface> quarter = BSplineOf(Cylinder(2.0), Box2(Point2(0, 0), Point2(90, 5)));
    RkSurfaceExtractorResults results;
    EXPECT_EQ(RunOn(quarter.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(Names(results), (std::vector<std::string>{"", ""}));
    const RkgCurve& circle = CurveOf(results, 0);
    ASSERT_EQ(circle.GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    RkgAxis2Placement placement;
    double radius = 0.0;
    ASSERT_EQ(static_cast<const RkgCircle&>(circle).GetDefinition(placement, radius), 0);
    // The radius comes from a circle recovered out of a B-spline boundary, hence a tolerance
    // instead of equality.
    EXPECT_NEAR(radius, 2.0, 1e-9);
    // The line runs from the other circle's centre to the copied one's: the
    // 5-long axis between the end circles.
    const RkgCurve& axis = CurveOf(results, 1);
    EXPECT_TRUE(Near(End(axis), placement.GetOrigin()));
    // Either end circle may be the one that is copied, so both directions are accepted. The check
    // before ties the line's end to whichever circle it was.
    EXPECT_TRUE((Near(Start(axis), Point3(0, 0, 5)) && Near(End(axis), Point3(0, 0, 0))) ||
                (Near(Start(axis), Point3(0, 0, 0)) && Near(End(axis), Point3(0, 0, 5))));

    RkgCountedPtr<RkgSurface> cone;
    ASSERT_EQ(MakeCone(World(), 2.0, 30.0, cone), 0);
    // Half a cone, cut at a distance from its tip, so both ends are real circles of different
    // radii around the z axis.
    const RkgCountedPtr<RkgSurface> conePatch = BSplineOf(cone, Box2(Point2(0, 0), Point2(180, 3)));
    results.Clear();
    EXPECT_EQ(RunOn(conePatch.GetPointer(), results, nullptr), 0u);
    ASSERT_EQ(results.size, 2u);
    ASSERT_EQ(CurveOf(results, 0).GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
    const Point3 a = Start(CurveOf(results, 1));
    const Point3 b = End(CurveOf(results, 1));
    EXPECT_NEAR(a.x, 0.0, 1e-9);
    EXPECT_NEAR(a.y, 0.0, 1e-9);
    EXPECT_NEAR(b.x, 0.0, 1e-9);
    EXPECT_NEAR(b.y, 0.0, 1e-9);
    // Only a lower bound: it shows that the two centres are distinct, without fixing how the
    // cone's second parameter measures height.
    EXPECT_GT(Point3Distance(a, b), 1.0);
}

TEST(BSplineSurfaceExtractor, OtherPatchesGiveNothing) {
    const std::vector<PatchCase> cases = {
        // Runs to the apex: one boundary is a point, one circle is left.
        {"apex",
         [] {
             RkgCountedPtr<RkgSurface> cone;
             // A radius of 0 puts the tip of the cone at parameter 0, where the patch begins, so
             // one boundary shrinks to a point.
             EXPECT_EQ(MakeCone(World(), 0.0, 30.0, cone), 0);
             return BSplineOf(cone, Box2(Point2(0, 0), Point2(90, 3)));
         },
         1e-6, 0},
        // Two concentric arcs and two radial sides: a flat ring has no
        // centre line.
        {"flat ring", [] { return FlatRing(); }, 1e-6, 0},
        {"saddle", [] { return Saddle(); }, 1e-6, 0},
    };
    for (const PatchCase& row : cases) {
        const RkgCountedPtr<RkgSurface> patch = row.patch();
        ASSERT_TRUE(patch) << row.name;
        // Makes sure that it really is the B-spline recogniser that finds nothing, and not that of
        // another kind.
        ASSERT_EQ(patch->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface)) << row.name;
        RkSurfaceExtractorResults results;
        // Finding no circles and axis is an ordinary result with status 0. The refused surface
        // further down returns kFailed instead.
        EXPECT_EQ(RunOn(patch.GetPointer(), results, nullptr, 0, row.tolerance), 0u) << row.name;
        EXPECT_EQ(results.size, row.entities) << row.name;
    }

    // Not a B-spline: refused.
    const RkgCountedPtr<RkSurfaceExtractor> direct(new RkgBSplineSurfaceExtractor);
    const RkgCountedPtr<RkgSurface> cylinder = Cylinder(2.0);
    RkSurfaceExtractorResults results;
    // The factory would choose the cylinder's own recogniser for this surface. Building the
    // B-spline one by hand and filling in its fields is the way to give it a surface of the wrong
    // kind.
    direct->Surface = cylinder.GetPointer();
    direct->Results = &results;
    direct->Tolerance = 1e-6;
    EXPECT_EQ(direct->Extract(), kFailed);
    EXPECT_EQ(results.size, 0u);
}

TEST(BSplineSurfaceExtractor, TheCirclePlanesMayTiltWithinTheTolerance) {
    // A ruled patch between a quarter arc at z = 0 and one at z = 5 tilted
    // about x so that the normals' cosine is 1 - 1e-3.
    const double tilt = std::acos(1.0 - 1e-3);
    const RkgCountedPtr<RkgCurve> low = Arc(World(), 2.0, 90.0);
    // The tilted axis (0, -sin, cos) stays at right angles to x, and its product with the lower
    // normal (0, 0, 1) is cos(tilt) = 0.999. The angle is about 2.6 degrees. Both arcs keep the
    // radius 2, so only the tilt sets this patch apart from a cylinder.
    const RkgCountedPtr<RkgCurve> high =
        Arc(Frame(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, -std::sin(tilt), std::cos(tilt))), 2.0, 90.0);
    RkgCountedPtr<RkgSurface> ruled;
    ASSERT_EQ(MakeRuledSurface(low.GetPointer(), high.GetPointer(), ruled), 0);
    const RkgCountedPtr<RkgSurface> patch = BSplineOf(ruled, ruled->GetDomain());
    ASSERT_TRUE(patch);
    // The cosine falls short of 1 by 1e-3. That is within 1e-2, so circle and axis are expected,
    // but beyond 1e-4, where the patch gives nothing. Both runs use the same patch, which leaves
    // the tolerance as the only difference.
    const struct {
        double tolerance;
        std::size_t entities;
    } rows[] = {{1e-2, 2}, {1e-4, 0}};
    for (const auto& row : rows) {
        RkSurfaceExtractorResults results;
        // The status is 0 for both tolerances; only the number of entities tells whether the patch
        // was recognised.
        EXPECT_EQ(RunOn(patch.GetPointer(), results, nullptr, 0, row.tolerance), 0u) << row.tolerance;
        EXPECT_EQ(results.size, row.entities) << row.tolerance;
    }
}

}  // namespace

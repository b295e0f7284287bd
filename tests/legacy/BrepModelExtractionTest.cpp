// Surface B-rep models extracted face by face: basis surfaces, what the
// recognisers find, edge curves, the model scale and the model box.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkNewPureFace.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/extraction/RkBrepModelExtraction.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgProceduralSurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "support/FaceServiceBuilders.h"
#include "support/RkStringText.h"

namespace {

using namespace palvex::test;

constexpr std::uint32_t kFailure = 0xFFFFFFFFu;
using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// The limit itself still counts as near. A NaN coordinate makes the comparison false, so it fails
// instead of passing unnoticed.
bool Near(const Point3& a, const Point3& b, double tolerance = 1e-9) { return Point3Distance(a, b) <= tolerance; }

// A failed evaluation is recorded, but the function still returns its point, so later comparisons
// of the same curve may fail as well.
Point3 At(const RkgCurve& curve, double t) {
    Point3 p;
    EXPECT_EQ(curve.Evaluate(t, 0, nullptr, 0, &p), 0);
    return p;
}
// Follows the curve's own parameter, not the sense of a coedge: the seam that runs down starts at
// the top.
Point3 Start(const RkgCurve& curve) { return At(curve, curve.GetInterval().min); }
Point3 End(const RkgCurve& curve) { return At(curve, curve.GetInterval().max); }

std::vector<std::string> Names(const Items& items) {
    std::vector<std::string> names;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        names.push_back(Utf8(items.data[i]->GetNameCopy()));
    }
    return names;
}

// The index must be below the array's size and belong to a curve item. The tests make sure of that
// by comparing the whole list of names with an ASSERT first.
const RkCurve& CurveItem(const Items& items, std::uint32_t i) {
    EXPECT_TRUE(items.data[i]->IsOfType(kRkCurveType)) << i;
    return static_cast<const RkCurve&>(*items.data[i]);
}

// The reference points into the item, so it may be used only while the array keeps that item.
const RkgCurve& CurveOf(const Items& items, std::uint32_t i) {
    const RkgCurve* const curve = CurveItem(items, i).GetCurve();
    EXPECT_NE(curve, nullptr) << i;
    return *curve;
}

// Centre, unit normal and radius of a circle item.
struct CircleShape {
    Point3 centre;
    Point3 normal;
    double radius = 0.0;
};

CircleShape CircleOf(const Items& items, std::uint32_t i) {
    const RkgCurve& curve = CurveOf(items, i);
    // The cast two steps below relies on this type; GetDefinition then fills the placement and the
    // radius together.
    EXPECT_EQ(curve.GetType(), static_cast<std::uint32_t>(RkgTypeCircle)) << i;
    CircleShape shape;
    RkgAxis2Placement placement;
    EXPECT_EQ(static_cast<const RkgCircle&>(curve).GetDefinition(placement, shape.radius), 0);
    shape.centre = placement.GetOrigin();
    // The sign of the normal depends on how the circle was built, so a comparison between
    // differently built circles has to allow for both directions.
    shape.normal = placement.GetZDirection();
    return shape;
}

// Degrees of 360 leave the circle untrimmed; 90 gives the arc from (radius, 0, z) to (0, radius,
// z).
CurvePtr CircleAt(double z, double radius, double degrees = 360.0) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, radius, circle), 0);
    if (circle && degrees != 360.0) {
        EXPECT_EQ(circle->SetInterval(Interval(0.0, degrees)), 0);
    }
    return circle;
}

SurfacePtr CylinderOfRadius2() {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 2.0, cylinder), 0);
    return cylinder;
}

// The cylinder of radius 2 about the z axis from z = 0 to the height: one
// loop of the bottom circle, the seam up, the top circle and the seam down.
FacePtr CylinderFace(double height) {
    // The seam is one line used twice, here as two segments with opposite directions. For height
    // 10 they run from (2, 0, 0) to (2, 0, 10) and back.
    const CurvePtr seamUp = Segment(Point3(2, 0, 0), Point3(2, 0, height), 3);
    const CurvePtr seamDown = Segment(Point3(2, 0, height), Point3(2, 0, 0), 3);
    return Face(CylinderOfRadius2().GetPointer(), {LoopOf({{CurvePtr(), CircleAt(0.0, 2.0)},
                                                           {CurvePtr(), seamUp},
                                                           {CurvePtr(), CircleAt(height, 2.0)},
                                                           {CurvePtr(), seamDown}})});
}

// A quarter of that cylinder, bounded by its two arcs and two straight
// sides.
FacePtr QuarterCylinderFace(double height) {
    // Four edges and no seam: the arcs stop at 90 degrees, and the sides stand at (0, 2) and (2,
    // 0).
    return Face(CylinderOfRadius2().GetPointer(),
                {LoopOf({{CurvePtr(), CircleAt(0.0, 2.0, 90.0)},
                         {CurvePtr(), Segment(Point3(0, 2, 0), Point3(0, 2, height), 3)},
                         {CurvePtr(), CircleAt(height, 2.0, 90.0)},
                         {CurvePtr(), Segment(Point3(2, 0, height), Point3(2, 0, 0), 3)}})});
}

// The square [3, 5]^2 of the plane z = 0 with a triangular hole.
FacePtr HoledSquareFace() {
    const auto polygon = [](std::initializer_list<Point3> corners) {
        const std::vector<Point3> points(corners);
        std::vector<CoEdgeCurves> sides;
        for (std::size_t k = 0; k < points.size(); ++k) {
            // The remainder closes the polygon: with four corners the last side, k = 3, ends at
            // corner (3 + 1) % 4 = 0.
            sides.push_back({CurvePtr(), Segment(points[k], points[(k + 1) % points.size()], 3)});
        }
        LoopPtr loop(new RkLoop(1));
        for (const CoEdgeCurves& side : sides) {
            const EdgePtr edge(new RkEdge(side.curve3d.GetPointer(), Interval()));
            EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        }
        return loop;
    };
    // The square comes first and so becomes loop 1; the triangle is loop 2 in the names of the
    // extracted edges.
    return Face(Plane().GetPointer(),
                {polygon({Point3(3, 3, 0), Point3(5, 3, 0), Point3(5, 5, 0), Point3(3, 5, 0)}),
                 polygon({Point3(3.5, 3.5, 0), Point3(4.5, 3.5, 0), Point3(4, 4.5, 0)})});
}

// The face gets no loops, so it contributes a basis surface and recognised entities but no edge
// curves.
FacePtr SphereFace(const Point3& centre, double radius) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(centre, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    SurfacePtr sphere;
    EXPECT_EQ(MakeSphere(frame, radius, sphere), 0);
    return Face(sphere.GetPointer());
}

// The exact B-spline form of a surface over the box.
SurfacePtr BSplineOf(const SurfacePtr& exact, const Box2& box) {
    // So small a tolerance keeps the patch well inside the 1e-9 within which the tests compare
    // points and radii.
    RkgApproximationParameters parameters;
    parameters.tolerance = 1e-10;
    SurfacePtr out;
    double deviation = -1.0;
    EXPECT_EQ(exact->ConvertToBSpline(&box, parameters, &deviation, out), 0);
    EXPECT_TRUE(out);
    return out;
}

// A surface model (trimmed-surface source) over the faces in a context of
// the given scale and tolerance.
RkgCountedPtr<RkBrepModel> SurfaceModel(std::initializer_list<FacePtr> faces, double scale = 1.0,
                                        double tolerance = 1e-5) {
    // Scale and tolerance belong to the topology context, not to the faces: the coordinates of the
    // faces stay in surface units whatever scale is given.
    const ContextPtr context(new RkTopoContext);
    context->SetScale(scale);
    context->SetTolerance(tolerance);
    // The factory returns a raw pointer, which is put under a counted one on return.
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(Brep(context, faces, 0).GetPointer(), 1000058, made), 0u);
    return RkgCountedPtr<RkBrepModel>(made);
}

// A surface model whose box is given and whose box requests are counted.
class BoxSpyModel : public RkBrepModel {
public:
    // Sets data and source type itself, because the factory used elsewhere hands out a model it
    // creates, which could not be this subclass.
    BoxSpyModel(const BrepPtr& data, const Box3& box, std::uint32_t status = 0) : box(box), status(status) {
        SetBrepData(data);
        SetSourceType(1000058);
    }
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t flag) override {
        // Counted before the status is looked at, so a refused request shows in the count too.
        ++calls;
        flags.push_back(flag);
        // With a status other than 0 the output stays untouched, like a box that could not be
        // computed.
        if (status != 0) {
            return status;
        }
        // The layout is the three minimum coordinates, then the three maximum ones.
        const double values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        std::copy(values, values + 6, out);
        return 0;
    }
    std::uint32_t calls = 0;
    std::vector<std::uint8_t> flags;

private:
    Box3 box;
    std::uint32_t status;
};

// Only the body, without a model around it: the caller chooses the source type or passes the body
// to the spy model.
BrepPtr DataOf(std::initializer_list<FacePtr> faces, double scale, double tolerance = 1e-5) {
    const ContextPtr context(new RkTopoContext);
    context->SetScale(scale);
    context->SetTolerance(tolerance);
    return Brep(context, faces, 0);
}

TEST(BrepModelExtraction, DefaultsGiveBasisSurfacesRecognisedEntitiesAndEdgesFaceByFace) {
    const RkgCountedPtr<RkBrepModel> model = SurfaceModel({CylinderFace(10.0), HoledSquareFace()});
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
    // Given to the model so that the loop below can look for this very object on each item it
    // extracts.
    model->SetCoordinateSystem(system.GetPointer());
    Items output;
    // Not among the expected names: the extraction must empty the array before it fills it.
    output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
    ASSERT_EQ(model->Extract(RkExtractParameters(), 1e-6, output), 0u);

    // Edge numbers restart with every face, loops count from 1; the plane
    // has no basis surface.
    ASSERT_EQ(Names(output),
              (std::vector<std::string>{"Basis Surface 1", "Cylinder axis", "Cylinder circle", "Edges 3d 1 Loop 1",
                                        "Edges 3d 2 Loop 1", "Edges 3d 3 Loop 1", "Edges 3d 4 Loop 1",
                                        "Plane axis system", "Edges 3d 1 Loop 1", "Edges 3d 2 Loop 1",
                                        "Edges 3d 3 Loop 1", "Edges 3d 4 Loop 1", "Edges 3d 1 Loop 2",
                                        "Edges 3d 2 Loop 2", "Edges 3d 3 Loop 2"}));
    // The list of names has fixed the size at 15, so the indices used from here on are valid. The
    // basis surface, itself a model, carries the system as well.
    for (std::uint32_t i = 0; i < output.size; ++i) {
        EXPECT_EQ(output.data[i]->GetCoordinateSystem(), system.GetPointer()) << i;
    }

    // The basis surface: a one-face model over a copy of the face's surface,
    // at the model's scale and tolerance.
    ASSERT_TRUE(output.data[0]->IsOfType(kRkBrepModelType));
    const RkBrepModel& basis = static_cast<const RkBrepModel&>(*output.data[0]);
    ASSERT_NE(basis.GetBrepData(), nullptr);
    ASSERT_EQ(basis.GetBrepData()->FaceCount(), 1u);
    const RkgSurface* const copied = basis.GetBrepData()->GetFace(0)->Surface().GetPointer();
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->GetType(), static_cast<std::uint32_t>(RkgTypeCylinder));
    // A different address proves the copy, so work on the extracted surface does not reach the
    // model's face.
    EXPECT_NE(copied, model->GetBrepData()->GetFace(0)->Surface().GetPointer());
    EXPECT_DOUBLE_EQ(basis.CurrentScale(), 1.0);
    EXPECT_DOUBLE_EQ(basis.GetTolerance(), model->GetTolerance());

    // The axis spans the model box along the cylinder, the circle sits
    // half-way up.
    EXPECT_TRUE(Near(Start(CurveOf(output, 1)), Point3(0, 0, 0)));
    // The model's box goes from z = 0 to z = 10; the flat square at z = 0 does not stretch it. The
    // axis therefore has length 10 and the circle lies at z = 5.
    EXPECT_TRUE(Near(End(CurveOf(output, 1)), Point3(0, 0, 10)));
    const CircleShape circle = CircleOf(output, 2);
    EXPECT_TRUE(Near(circle.centre, Point3(0, 0, 5)));
    EXPECT_NEAR(circle.radius, 2.0, 1e-9);

    // Edge curves in loop order, over the edges' own geometry.
    const std::vector<std::pair<Point3, Point3>> ends = {
        {Point3(2, 0, 0), Point3(2, 0, 0)},     {Point3(2, 0, 0), Point3(2, 0, 10)},
        {Point3(2, 0, 10), Point3(2, 0, 10)},   {Point3(2, 0, 10), Point3(2, 0, 0)},
        {Point3(3, 3, 0), Point3(5, 3, 0)},     {Point3(5, 3, 0), Point3(5, 5, 0)},
        {Point3(5, 5, 0), Point3(3, 5, 0)},     {Point3(3, 5, 0), Point3(3, 3, 0)},
        {Point3(3.5, 3.5, 0), Point3(4.5, 3.5, 0)}, {Point3(4.5, 3.5, 0), Point3(4, 4.5, 0)},
        {Point3(4, 4.5, 0), Point3(3.5, 3.5, 0)}};
    // Matches the end points above one to one. Items 0 to 2 come from the cylinder before its
    // edges, and item 7 is the plane's axis system, so these indices are left out.
    const std::vector<std::uint32_t> edgeItems = {3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14};
    for (std::size_t k = 0; k < edgeItems.size(); ++k) {
        SCOPED_TRACE(k);
        const RkgCurve& edge = CurveOf(output, edgeItems[k]);
        EXPECT_TRUE(Near(Start(edge), ends[k].first));
        EXPECT_TRUE(Near(End(edge), ends[k].second));
        EXPECT_DOUBLE_EQ(CurveItem(output, edgeItems[k]).CurrentScale(), 1.0);
    }
    // What is recognised in a plane is a coordinate system and not a curve, so it cannot go
    // through the curve helpers.
    EXPECT_TRUE(output.data[7]->IsOfType(kRkCoordinateSystemType));

    // The model itself is unchanged.
    EXPECT_EQ(model->GetBrepData()->FaceCount(), 2u);
    EXPECT_EQ(model->GetCoordinateSystem(), system.GetPointer());
}

TEST(BrepModelExtraction, OnlySurfaceModelsWithFacesExtract) {
    const SolidFixture cube = UnitCube();
    RkBrepModel* made = nullptr;
    // The variable for the raw result is used again for each model, so every result goes into its
    // own counted pointer before the next call overwrites it.
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 1000026, made), 0u);
    const RkgCountedPtr<RkBrepModel> solid(made);
    // The source type decides here: these two faces make a surface model with defaults in the
    // first test, but a shell with source type 0.
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(DataOf({CylinderFace(10.0), HoledSquareFace()}, 1.0).GetPointer(),
                                              0, made),
              0u);
    const RkgCountedPtr<RkBrepModel> shell(made);
    ASSERT_TRUE(shell->IsShell());
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(
                  Brep(ContextPtr(new RkTopoContext), std::initializer_list<FacePtr>{}, 0).GetPointer(), 1000058,
                  made),
              0u);
    const RkgCountedPtr<RkBrepModel> faceless(made);
    // Checks the kind first, so that the empty result below comes from the missing faces and not
    // from a model that is no surface.
    ASSERT_TRUE(faceless->IsSurface());
    const RkgCountedPtr<RkBrepModel> dataless(new RkBrepModel);
    struct Row {
        const char* what;
        RkgCountedPtr<RkBrepModel> model;
    };
    for (const Row& row : {Row{"solid", solid}, Row{"shell", shell}, Row{"no face reference", faceless},
                           Row{"no data", dataless}}) {
        SCOPED_TRACE(row.what);
        Items output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 2, 3))));
        // Such a model is no error: the status is 0, yet the array is still emptied of the point
        // put in before the call.
        EXPECT_EQ(row.model->Extract(RkExtractParameters(), 1e-6, output), 0u);
        EXPECT_EQ(output.size, 0u);
    }
}

TEST(BrepModelExtraction, TheModelScaleReachesEveryItemAndTheBoxIsAskedOnce) {
    const Point3 centre(1, 2, 3);
    // Scale 1 alone could not tell model units from surface units; at 2 a missing or doubled
    // conversion changes the numbers.
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        // The box in model units: the recognisers see it in surface units.
        const Box3 box(Point3(-2 * scale, -2 * scale, 0), Point3(2 * scale, 2 * scale, 10 * scale));
        // The spy hands out this box as it stands and does not derive it from the faces, so the
        // expected axis length follows from the box alone.
        const RkgCountedPtr<BoxSpyModel> model(
            new BoxSpyModel(DataOf({CylinderFace(10.0), SphereFace(centre, 1.5)}, scale), box));
        const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem());
        model->SetCoordinateSystem(system.GetPointer());
        Items output;
        ASSERT_EQ(model->Extract(RkExtractParameters(), 1e-6, output), 0u);
        ASSERT_EQ(Names(output),
                  (std::vector<std::string>{"Basis Surface 1", "Cylinder axis", "Cylinder circle",
                                            "Edges 3d 1 Loop 1", "Edges 3d 2 Loop 1", "Edges 3d 3 Loop 1",
                                            "Edges 3d 4 Loop 1", "Basis Surface 2", "Sphere base circle",
                                            "Sphere second circle", "Sphere center"}));
        // Two faces go through the recognisers, but the box is computed once for the whole model.
        EXPECT_EQ(model->calls, 1u);
        EXPECT_EQ(model->flags, std::vector<std::uint8_t>{0});

        // Items 0 and 7 are the basis surfaces of the cylinder and of the sphere.
        for (const std::uint32_t i : {0u, 7u}) {
            const RkBrepModel& basis = static_cast<const RkBrepModel&>(*output.data[i]);
            EXPECT_DOUBLE_EQ(basis.CurrentScale(), scale) << i;
            EXPECT_DOUBLE_EQ(basis.GetTolerance(), model->GetTolerance()) << i;
        }
        // Curves keep their geometry in surface units and carry the scale.
        for (const std::uint32_t i : {1u, 2u, 3u, 4u, 5u, 6u, 8u, 9u}) {
            EXPECT_DOUBLE_EQ(CurveItem(output, i).CurrentScale(), scale) << i;
        }
        // The same coordinates are expected at both scales. At scale 2 the box reaches z = 20 in
        // model units, which is 20 / 2 = 10 in surface units; without the division the axis would
        // end at 20.
        EXPECT_TRUE(Near(Start(CurveOf(output, 1)), Point3(0, 0, 0)));
        EXPECT_TRUE(Near(End(CurveOf(output, 1)), Point3(0, 0, 10)));
        EXPECT_TRUE(Near(CircleOf(output, 2).centre, Point3(0, 0, 5)));
        // The sphere's centre on the curve stays at (1, 2, 3) at scale 2 also, in contrast to the
        // point item checked below.
        EXPECT_TRUE(Near(CircleOf(output, 8).centre, centre));
        EXPECT_NEAR(CircleOf(output, 8).radius, 1.5, 1e-9);
        // A point has no scale of its own: it moves to model units.
        ASSERT_TRUE(output.data[10]->IsOfType(kRkPointType));
        const RkPoint& point = static_cast<const RkPoint&>(*output.data[10]);
        ASSERT_NE(point.GetPoint(), nullptr);
        // At scale 2 the centre (1, 2, 3) is expected at (2, 4, 6).
        EXPECT_TRUE(Near(*point.GetPoint(), Vector3Scale(centre, scale)));
        EXPECT_EQ(point.GetCoordinateSystem(), system.GetPointer());
    }
}

TEST(BrepModelExtraction, TheToleranceIsTakenInSurfaceUnits) {
    // A patch between two quarter arcs whose planes tilt so that their
    // normals' cosine is 1 - 1e-3: the B-spline recogniser accepts it only
    // within a tolerance of at least 1e-3.
    RkgAxis2Placement tilted;
    // About 0.0447 radians, or 2.6 degrees. The direction built from it has a z component of
    // cos(tilt) = 0.999, which is the cosine between the two planes' normals.
    const double tilt = std::acos(1.0 - 1e-3);
    ASSERT_EQ(tilted.Initialize(Point3(0, 0, 5), Point3(1, 0, 0), Point3(0, -std::sin(tilt), std::cos(tilt)), 1), 0);
    CurvePtr high;
    ASSERT_EQ(MakeCircle(tilted, 2.0, high), 0);
    ASSERT_EQ(high->SetInterval(Interval(0.0, 90.0)), 0);
    SurfacePtr ruled;
    // Rules between the flat arc at z = 0 and the tilted one at z = 5, so the tilt ends up in the
    // shape of the patch.
    ASSERT_EQ(MakeRuledSurface(CircleAt(0.0, 2.0, 90.0).GetPointer(), high.GetPointer(), ruled), 0);
    const SurfacePtr patch = BSplineOf(ruled, ruled->GetDomain());
    ASSERT_TRUE(patch);
    struct Row {
        double scale;
        double tolerance;
        // 2 when the recogniser accepts the patch, with its circle and line, and 0 when it
        // refuses.
        std::uint32_t entities;
    };
    // The tolerance given is in model units: at scale 2 only half of it
    // is left for the surface.
    for (const Row row : {Row{1.0, 1.5e-3, 2}, Row{2.0, 1.5e-3, 0}, Row{2.0, 3e-3, 2}, Row{0.5, 0.6e-3, 2}}) {
        SCOPED_TRACE(testing::Message() << row.scale << " " << row.tolerance);
        // The tolerance divided by the scale is what has to reach 1e-3: 1.5e-3 / 1 passes, 1.5e-3
        // / 2 = 0.75e-3 does not, 3e-3 / 2 = 1.5e-3 passes, and 0.6e-3 / 0.5 = 1.2e-3 passes
        // although the given value is below the limit.
        const RkgCountedPtr<RkBrepModel> model = SurfaceModel({Face(patch.GetPointer())}, row.scale);
        Items output;
        // Mode 2 leaves the B-spline unconverted, and only recognised entities are asked for, so
        // the size of the output counts nothing else.
        ASSERT_EQ(model->Extract(RkExtractParameters(2, 0, 1, 0, 0), row.tolerance, output), 0u);
        EXPECT_EQ(output.size, row.entities);
    }
}

TEST(BrepModelExtraction, ConvertingModesRecogniseTheBSplineFormOfACylinder) {
    const SurfacePtr patch = BSplineOf(CylinderOfRadius2(), Box2(Point2(0, 0), Point2(90, 10)));
    // Guards the point of the test: if the conversion gave back a cylinder, every mode would find
    // it without recognising anything.
    ASSERT_EQ(patch->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineSurface));
    const RkgCountedPtr<RkBrepModel> exact = SurfaceModel({QuarterCylinderFace(10.0)});
    const RkgCountedPtr<RkBrepModel> bspline = SurfaceModel({Face(patch.GetPointer())});
    Items reference;
    // The exact face serves as the measure. Basis surfaces and edges are switched off, so the axis
    // is item 0 and the circle item 1; in the B-spline run both move up by one.
    ASSERT_EQ(exact->Extract(RkExtractParameters(3, 0, 1, 0, 0), 1e-6, reference), 0u);
    ASSERT_EQ(Names(reference), (std::vector<std::string>{"Cylinder axis", "Cylinder circle"}));
    const CircleShape exactCircle = CircleOf(reference, 1);

    for (const std::uint32_t mode : {1u, 3u}) {
        SCOPED_TRACE(mode);
        Items output;
        ASSERT_EQ(bspline->Extract(RkExtractParameters(mode, 1, 1, 0, 0), 1e-6, output), 0u);
        ASSERT_EQ(Names(output), (std::vector<std::string>{"Basis Surface 1", "Cylinder axis", "Cylinder circle"}));
        // The basis surface stays the face's own B-spline.
        const RkBrepModel& basis = static_cast<const RkBrepModel&>(*output.data[0]);
        // Converting serves recognition only; the extracted surface must not be replaced by the
        // cylinder found in it.
        EXPECT_EQ(basis.GetBrepData()->GetFace(0)->Surface()->GetType(),
                  static_cast<std::uint32_t>(RkgTypeBSplineSurface));
        const RkgCurve& axis = CurveOf(output, 1);
        const RkgCurve& exactAxis = CurveOf(reference, 0);
        // The recovered axis may run either way, so both pairings of the end points are accepted.
        EXPECT_TRUE((Near(Start(axis), Start(exactAxis)) && Near(End(axis), End(exactAxis))) ||
                    (Near(Start(axis), End(exactAxis)) && Near(End(axis), Start(exactAxis))));
        const CircleShape circle = CircleOf(output, 2);
        EXPECT_NEAR(circle.radius, 2.0, 1e-9);
        EXPECT_TRUE(Near(circle.centre, exactCircle.centre));
        // The circle's normal may point up or down for the same reason: a dot product of 1 or -1
        // counts as parallel.
        EXPECT_NEAR(std::fabs(Vector3Dot(circle.normal, exactCircle.normal)), 1.0, 1e-9);
    }
    // Other modes hand the B-spline as it is to its own recogniser: the
    // unnamed first circle and the line between the circle centres.
    for (const std::uint32_t mode : {0u, 2u}) {
        SCOPED_TRACE(mode);
        Items output;
        ASSERT_EQ(bspline->Extract(RkExtractParameters(mode, 0, 1, 0, 0), 1e-6, output), 0u);
        ASSERT_EQ(Names(output), (std::vector<std::string>{"", ""}));
        EXPECT_NEAR(CircleOf(output, 0).radius, 2.0, 1e-9);
        const RkgCurve& line = CurveOf(output, 1);
        EXPECT_EQ(line.GetType(), static_cast<std::uint32_t>(RkgTypeLine));
        // The circles lie at the two ends of the patch, from z = 0 to z = 10. A length holds
        // whichever end the line starts from.
        EXPECT_NEAR(Point3Distance(Start(line), End(line)), 10.0, 1e-9);
    }
}

// A rational quadratic quarter circle of radius 1 about the origin.
CurvePtr QuarterCircleBSpline() {
    // The middle pole is where the tangents at both ends meet. With its weight sqrt(0.5) the curve
    // is an exact arc: at t = 0.5 the x value is (0.25 + 0.5 * 0.7071) / (0.25 + 0.5 * 0.7071 +
    // 0.25), about 0.7071, and y is the same, so the point has distance 1 from the origin.
    RkgArray<Point3> poles;
    for (const Point3& p : {Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}) {
        poles.Append(p);
    }
    RkgArray<double> weights;
    for (double w : {1.0, std::sqrt(0.5), 1.0}) {
        weights.Append(w);
    }
    // Three poles of degree 2 need 3 + 2 + 1 = 6 knots. The threefold end knots make the curve
    // start in the first pole and end in the last.
    RkgArray<double> knots;
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    CurvePtr out;
    EXPECT_EQ(MakeBSplineCurveFromKnots(poles, &weights, knots, 2, 3, out), 0);
    return out;
}

TEST(BrepModelExtraction, EdgesConvertInConvertingModesAndTheirFailureStopsTheRun) {
    // A quarter disc of the plane z = 0 whose arc is a B-spline.
    const auto quarterDisc = [] {
        // The three edges close the boundary: along the arc from (1, 0, 0) to (0, 1, 0), then
        // through the origin back to the start. Only the arc is a B-spline, so only its type can
        // depend on the mode.
        return Face(Plane().GetPointer(), {LoopOf({{CurvePtr(), QuarterCircleBSpline()},
                                                   {CurvePtr(), Segment(Point3(0, 1, 0), Point3(0, 0, 0), 3)},
                                                   {CurvePtr(), Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3)}})});
    };
    for (const auto& [mode, kind] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{
             {1, RkgTypeCircle}, {2, RkgTypeBSplineCurve}, {3, RkgTypeCircle}, {4, RkgTypeBSplineCurve}}) {
        SCOPED_TRACE(mode);
        const RkgCountedPtr<RkBrepModel> model = SurfaceModel({quarterDisc()});
        Items output;
        ASSERT_EQ(model->Extract(RkExtractParameters(mode, 1, 0, 1, 0), 1e-6, output), 0u);
        // Basis surfaces are asked for as well, but the plane gives none, and the recognisers are
        // off, so the three edges are all that comes.
        ASSERT_EQ(output.size, 3u);
        const RkgCurve& arc = CurveOf(output, 0);
        EXPECT_EQ(arc.GetType(), kind);
        // The circle found by the conversion has to keep the direction and the ends of the spline
        // it replaces.
        EXPECT_TRUE(Near(Start(arc), Point3(1, 0, 0)));
        EXPECT_TRUE(Near(End(arc), Point3(0, 1, 0)));
        EXPECT_EQ(CurveOf(output, 1).GetType(), static_cast<std::uint32_t>(RkgTypeLine));
    }

    // The second face has a coedge whose curve cannot be made: its basis
    // surface came out, its edges do not, and the run stops there.
    const FacePtr broken(new RkFace(CylinderOfRadius2().GetPointer()));
    // A UV polyline is no B-spline: no 3D curve can be made from it.
    broken->AddLoop(LoopOf({{PolylineUV(0.0), CurvePtr()}}));
    // The broken face stands between two good ones, so the result shows both what is kept from
    // before the failure and that nothing follows it.
    const RkgCountedPtr<RkBrepModel> model =
        SurfaceModel({quarterDisc(), broken, CylinderFace(10.0)});
    RkgCountedPtr<RkNewPureFace> reference;
    // Face indices count from 0, so this is the broken face.
    model->GetFace(reference, 1);
    ASSERT_TRUE(reference);
    RkgArray<std::uint32_t> counts;
    RkNewPureFace::CurveArray curves;
    RkgArray<bool> senses;
    // Asks the face directly for its status. The model's extraction must pass on this same value,
    // so the test needs no fixed error number.
    const std::uint32_t edgeStatus = reference->GetEdgeCurves3d(counts, curves, senses, false);
    ASSERT_NE(edgeStatus, 0u);
    Items output;
    EXPECT_EQ(model->Extract(RkExtractParameters(3, 1, 0, 1, 0), 1e-6, output), edgeStatus);
    // A failed run keeps the items made so far. The plane gives no basis surface but still counts
    // as face 1, which is why the broken face's surface is number 2; the cylinder behind it is not
    // reached.
    EXPECT_EQ(Names(output), (std::vector<std::string>{"Edges 3d 1 Loop 1", "Edges 3d 2 Loop 1",
                                                       "Edges 3d 3 Loop 1", "Basis Surface 2"}));
}

TEST(BrepModelExtraction, AModelWithoutBoxRecognisesNothing) {
    struct Row {
        const char* what;
        std::uint8_t canonic;
        std::uint32_t status;
        std::uint32_t calls;
        std::vector<std::string> names;
    };
    // Two faces but one request: the first refusal ends the run, before even the basis surfaces
    // that were also asked for. With the recognisers off the box is not requested at all, and the
    // same model extracts.
    for (const Row& row : {Row{"recognisers asked", 1, kFailure, 1, {}},
                           Row{"no recogniser", 0, 0, 0, {"Basis Surface 1", "Basis Surface 2"}}}) {
        SCOPED_TRACE(row.what);
        // The spy refuses with 200, whereas the extraction is expected to report kFailure: the
        // status of the box request is not passed on.
        const RkgCountedPtr<BoxSpyModel> model(
            new BoxSpyModel(DataOf({SphereFace(Point3(0, 0, 0), 1.0), SphereFace(Point3(5, 0, 0), 1.0)}, 1.0),
                            Box3(), 200));
        Items output;
        // Must be gone even when the run fails for want of a box, where the expected list is
        // empty.
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, 0))));
        EXPECT_EQ(model->Extract(RkExtractParameters(3, 1, row.canonic, 1, 0), 1e-6, output), row.status);
        EXPECT_EQ(Names(output), row.names);
        EXPECT_EQ(model->calls, row.calls);
    }
}

TEST(BrepModelExtraction, TransformBox3TakesTheBoxOfTheTransformedCorners) {
    RkgAxis2Placement quarterTurn;
    // Local x turns into +y and local y into -x, with the origin at (10, 0, 0).
    ASSERT_EQ(quarterTurn.Initialize(Point3(10, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), 0), 0);
    struct Row {
        const char* what;
        RkCartesianTransformation3d transformation;
        Box3 box;
        Box3 expected;
    };
    const Box3 block(Point3(0, 0, 0), Point3(2, 4, 6));
    // In the quarter turn the corner (2, 4, 6) goes to (10 - 4, 2, 6) = (6, 2, 6) and the origin
    // to (10, 0, 0), so the smallest x comes from a corner with the largest y. The mirror flips z,
    // which turns 0 to 6 into -6 to 0; minimum and maximum have to be found anew, not just moved.
    const std::vector<Row> rows = {
        {"half scale", RkCartesianTransformation3d(RkgAxis2Placement(), false, 0.5), block,
         Box3(Point3(0, 0, 0), Point3(1, 2, 3))},
        {"quarter turn and move", RkCartesianTransformation3d(quarterTurn, false, 1.0), block,
         Box3(Point3(6, 0, 0), Point3(10, 2, 6))},
        {"mirror", RkCartesianTransformation3d(RkgAxis2Placement(), true, 1.0), block,
         Box3(Point3(0, 0, -6), Point3(2, 4, 0))},
        {"flat box", RkCartesianTransformation3d(RkgAxis2Placement(), false, 2.0),
         Box3(Point3(1, 1, 1), Point3(3, 1, 2)), Box3(Point3(2, 2, 2), Point3(6, 2, 4))},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The function changes the box in place, so it works on a copy of the row's box.
        Box3 box = row.box;
        EXPECT_EQ(TransformBox3(box, row.transformation), 0u);
        EXPECT_TRUE(Near(box.min, row.expected.min));
        EXPECT_TRUE(Near(box.max, row.expected.max));
    }
    // An empty box has no corners: moved, it stays empty rather than
    // becoming the moved origin.
    Box3 empty;
    EXPECT_EQ(TransformBox3(empty, RkCartesianTransformation3d(quarterTurn, false, 1.0)), 0u);
    // Status 0 alone would not show this: an empty box is accepted as input and must still be
    // invalid afterwards.
    EXPECT_FALSE(Box3IsValid(empty));
}

}  // namespace

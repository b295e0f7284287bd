// What every CSG node's extraction shares: the base answer, the placement of
// new items, the ends of composite contours, a solid's axis line and the
// storage of axis records.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "geometry/RkPoint.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/extraction/CsgExtraction.h"
#include "legacy/extraction/RkCanonicFaceAxe.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/operations/RkgBSplineMakers.h"

#include "CsgExtractionTestSupport.h"
#include "support/SessionTest.h"

namespace {

using namespace csgtest;

// Located items enter the session's coordinate-system table.
class CsgExtractionBase : public palvex::test::SessionTest {};
// One empty fixture per function under test, so each group of tests reports under its own name and
// starts from a fresh SessionTest object, which googletest builds anew for each test.
class GetOperandCoordinateSystemTest : public palvex::test::SessionTest {};
class ApplyTransformationToItemTest : public palvex::test::SessionTest {};
class GetCompositeCurveEndTest : public palvex::test::SessionTest {};
class ExtractCsgSolidAxisTest : public palvex::test::SessionTest {};
class AllocCanonicFaceAxeStorageTest : public palvex::test::SessionTest {};

// The cylinder comes back as a raw pointer from new, so each caller hands it straight to a counted
// pointer or to the solid or node that uses it. Axis is stored as given, without normalising or
// checking, which lets the refusal rows further down pass a zero or NaN axis through here.
RkRightCircularCylinder* Cylinder(const Point3& origin, const Point3& axis, double height, double radius) {
    auto* cylinder = new RkRightCircularCylinder();
    cylinder->Origin = origin;
    cylinder->Axis = axis;
    cylinder->Height = height;
    cylinder->Radius = radius;
    return cylinder;
}

TEST_F(CsgExtractionBase, NodesWithoutGeometryOfTheirOwnAnswerFailureAndLeaveTheOutput) {
    RkgCountedPtr<RkCsgBooleanOperand> first(Cylinder(Point3(0, 0, 0), Point3(0, 0, 1), 1, 1));
    RkgCountedPtr<RkCsgBooleanOperand> second(new RkBlock());
    const struct {
        const char* name;
        RkgCountedPtr<RkCsgBooleanOperand> node;
    } rows[] = {
        {"boolean result", RkgCountedPtr<RkCsgBooleanOperand>(
                               new RkBooleanResult(first.GetPointer(), second.GetPointer(), 1))},
        {"select", RkgCountedPtr<RkCsgBooleanOperand>(new RkCsgSelect())},
        // Moves and copies of other nodes show no geometry of their own.
        {"direct transformation", RkgCountedPtr<RkCsgBooleanOperand>(new RkDirectTransformationPrimitive())},
        {"mirror transformation", RkgCountedPtr<RkCsgBooleanOperand>(new RkMirrorTransformationPrimitive())},
        {"replica", RkgCountedPtr<RkCsgBooleanOperand>(new RkSolidReplica())},
        {"unsupported primitive", RkgCountedPtr<RkCsgBooleanOperand>(new RkNotSupportedPrimitive())},
        {"feature-typed primitive", RkgCountedPtr<RkCsgBooleanOperand>(new RkPrimitiveWithFeatureType())},
    };
    for (const auto& row : rows) {
        // The output holds one item before the call. An empty output could not tell an Extract
        // that leaves it alone from one that clears it.
        const RkgCountedPtr<RkRepresentationItem> kept(new RkPoint(Point3(1, 2, 3)));
        Output output;
        output.Append(kept);
        EXPECT_EQ(row.node->Extract(WithMode(1), 1e-6, output), 0xFFFFFFFFu) << row.name;
        ASSERT_EQ(output.size, 1u) << row.name << ": nothing descends into the operands";
        EXPECT_EQ(output.data[0].GetPointer(), kept.GetPointer()) << row.name;
        // Two references are expected: the local pointer and the entry in the output. A lower
        // count would mean the entry had been released, a higher one that something kept the item.
        EXPECT_EQ(kept->GetReferenceCount(), 2u) << row.name;
    }
}

TEST_F(GetOperandCoordinateSystemTest, GivesEachCallANewSystemOverACopyOfTheTransformation) {
    RkBlock bare;
    // The output pointer starts out holding a system. A success status alone is therefore not
    // enough: the call has to empty the pointer when the operand has no Transformation, or the
    // caller would go on with a stale system.
    RkgCountedPtr<RkCoordinateSystem> none(new RkCoordinateSystem());
    EXPECT_EQ(GetOperandCoordinateSystem(bare, none), 0u);
    EXPECT_FALSE(none) << "no Transformation, no system";

    RkBlock placed;
    placed.Transformation = Translation(Point3(4, 5, 6));
    RkgCountedPtr<RkCoordinateSystem> a;
    RkgCountedPtr<RkCoordinateSystem> b;
    ASSERT_EQ(GetOperandCoordinateSystem(placed, a), 0u);
    ASSERT_EQ(GetOperandCoordinateSystem(placed, b), 0u);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    EXPECT_NE(a.GetPointer(), b.GetPointer());
    // Two systems that shared one transformation would pass the check above, so the
    // transformations are compared as well. Changing the one behind a must not move whatever is
    // placed by b.
    EXPECT_NE(a->GetOwnTransformation(), b->GetOwnTransformation());
    EXPECT_NE(a->GetOwnTransformation(), placed.Transformation.Get()) << "a copy, not the operand's own";
    RkPoint item(Point3(0, 0, 0));
    // The copy is checked by its effect, not only by its address: the point (1, 0, 0) shifted by
    // (4, 5, 6) lands on (5, 5, 6).
    item.SetCoordinateSystem(a.GetPointer());
    CSG_EXPECT_POINT(Placed(item, Point3(1, 0, 0)), 5, 5, 6, "placed by the copy");
}

TEST_F(ApplyTransformationToItemTest, ComposesOntoTheItemsSystemAndKeepsTheOldOneForItsSharers) {
    const RkgCountedPtr<RkCartesianTransformation3d> by(Translation(Point3(0, 10, 0)));

    // A null transformation counts as nothing to do: the call succeeds and the item does not gain
    // an identity system.
    RkPoint untouched(Point3(0, 0, 0));
    EXPECT_EQ(ApplyTransformationToItem(untouched, nullptr), 0u);
    EXPECT_EQ(untouched.GetCoordinateSystem(), nullptr);

    RkPoint bare(Point3(0, 0, 0));
    EXPECT_EQ(ApplyTransformationToItem(bare, by.GetPointer()), 0u);
    ASSERT_NE(bare.GetCoordinateSystem(), nullptr);
    CSG_EXPECT_POINT(Placed(bare, Point3(1, 2, 3)), 1, 12, 3, "an item without a system");

    // One system is shared by two items. Moving the first must give it a new system, since
    // changing the shared one in place would drag the second item along.
    const RkgCountedPtr<RkCoordinateSystem> own(new RkCoordinateSystem(Translation(Point3(1, 0, 0))));
    RkPoint located(Point3(0, 0, 0));
    located.SetCoordinateSystem(own.GetPointer());
    RkPoint sharer(Point3(0, 0, 0));
    sharer.SetCoordinateSystem(own.GetPointer());
    EXPECT_EQ(ApplyTransformationToItem(located, by.GetPointer()), 0u);
    ASSERT_NE(located.GetCoordinateSystem(), nullptr);
    EXPECT_NE(located.GetCoordinateSystem(), own.GetPointer());
    // The origin goes to (1, 0, 0) by the item's own system and on to (1, 10, 0) by the move. Two
    // translations give the same result in either order, so this shows only that both are applied;
    // the quarter turn below settles the order.
    CSG_EXPECT_POINT(Placed(located, Point3(0, 0, 0)), 1, 10, 0, "both translations");
    EXPECT_EQ(sharer.GetCoordinateSystem(), own.GetPointer());
    CSG_EXPECT_POINT(Placed(sharer, Point3(0, 0, 0)), 1, 0, 0, "the sharer stays where it was");

    // The item's own system places it first and the move follows: a point
    // turned a quarter turn about z, then moved by (10, 0, 0).
    const RkgCountedPtr<RkCoordinateSystem> turn(new RkCoordinateSystem(
        new RkCartesianTransformation3d(Frame(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1)),
                                        false, 1.0)));
    RkPoint turned(Point3(0, 0, 0));
    turned.SetCoordinateSystem(turn.GetPointer());
    const RkgCountedPtr<RkCartesianTransformation3d> along(Translation(Point3(10, 0, 0)));
    EXPECT_EQ(ApplyTransformationToItem(turned, along.GetPointer()), 0u);
    // (1, 0, 0) turns to (0, 1, 0) and then moves to (10, 1, 0). In the opposite order it would
    // first move to (11, 0, 0) and then turn to (0, 11, 0).
    CSG_EXPECT_POINT(Placed(turned, Point3(1, 0, 0)), 10, 1, 0, "turned, then moved");
}

// The middle pole lies off the chord, so the two ends have different tangents: the derivative at 0
// is twice the first pole step, (2, 2, 0). A mix-up of start and end then shows in the tangent as
// well as in the point.
RkgCurve* Quadratic() {
    // Point (0,0,0) at 0, (2,0,0) at 1; derivative at 1 is (2,-2,0).
    RkgArray<Point3> poles;
    poles.Append(Point3(0, 0, 0));
    poles.Append(Point3(1, 1, 0));
    poles.Append(Point3(2, 0, 0));
    RkgArray<double> knots;
    // The threefold knots at both ends pin the curve to its first and last pole, which is what
    // makes (0,0,0) and (2,0,0) the exact end points.
    for (double k : {0.0, 0.0, 0.0, 1.0, 1.0, 1.0}) {
        knots.Append(k);
    }
    RkgCurve* out = nullptr;
    // EXPECT is used because googletest's ASSERT macros return without a value and so cannot stand
    // in a function that returns one.
    EXPECT_EQ(MakeBSplineCurveFromKnots(poles, nullptr, knots, 2, 3, out), 0);
    return out;
}

// Takes over the raw member curves by wrapping each in a counted pointer, so callers pass fresh
// ones from new. The senses run parallel to the members, one flag each: 1 keeps a segment's
// direction, 0 reverses it. Two empty lists give a composite without segments.
RkgCountedPtr<RkRepresentationItem> CompositeItem(std::initializer_list<RkgCurve*> members,
                                                  std::initializer_list<std::uint8_t> senses) {
    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    for (RkgCurve* member : members) {
        curves.Append(RkgCountedPtr<RkgCurve>(member));
    }
    RkgArray<std::uint8_t> s;
    for (std::uint8_t sense : senses) {
        s.Append(sense);
    }
    return RkgCountedPtr<RkRepresentationItem>(new RkCurve(new RkgCompositeCurve(curves, false, &s, 3)));
}

TEST_F(GetCompositeCurveEndTest, TakesTheEndsOfTheOuterSegmentsAsTheyRunInTheComposite) {
    // Component of a unit diagonal: the derivative (2, -2, 0) has length 2 * sqrt(2), so the
    // expected tangent is (r, -r, 0). Tangents are compared at unit length.
    const double r = 1.0 / std::sqrt(2.0);
    // The sense flag decides which end of a segment is meant, but the tangent keeps the segment's
    // own direction. The reversed quadratic starts at its parameter 1, (2, 0, 0), with tangent (r,
    // -r, 0), not the negated one. In the last row the reversed line ends at its parameter -2,
    // which is (1, 0, 0), and the tangent is still (0, 1, 0). Code that uses these tangents must
    // not take them as pointing along the composite's run.
    const struct {
        const char* name;
        RkgCountedPtr<RkRepresentationItem> item;
        bool atStart;
        Point3 point;
        Point3 tangent;
    } rows[] = {
        {"reversed quadratic, start", CompositeItem({Quadratic()}, {0}), true, Point3(2, 0, 0), Point3(r, -r, 0)},
        {"reversed quadratic, end", CompositeItem({Quadratic()}, {0}), false, Point3(0, 0, 0), Point3(r, r, 0)},
        {"forward quadratic, start", CompositeItem({Quadratic()}, {1}), true, Point3(0, 0, 0), Point3(r, r, 0)},
        {"two lines, end of the second",
         CompositeItem({new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)),
                        new RkgLine(Point3(1, 0, 0), Point3(0, 3, 0), Interval(0, 2))},
                       {1, 1}),
         false, Point3(1, 2, 0), Point3(0, 1, 0)},
        {"two lines, second reversed",
         CompositeItem({new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)),
                        new RkgLine(Point3(1, 2, 0), Point3(0, 1, 0), Interval(-2, 0))},
                       {1, 0}),
         false, Point3(1, 0, 0), Point3(0, 1, 0)},
    };
    for (const auto& row : rows) {
        // Both outputs start at a value that no row expects, so an output left unwritten fails the
        // comparison.
        Point3 point(9, 9, 9);
        Point3 tangent(9, 9, 9);
        ASSERT_EQ(GetCompositeCurveEnd(row.item, row.atStart, point, &tangent), 0u) << row.name;
        CSG_EXPECT_POINT(point, row.point.x, row.point.y, row.point.z, row.name);
        CSG_EXPECT_POINT(tangent, row.tangent.x, row.tangent.y, row.tangent.z, row.name);
        // The tangent is optional: with a null pointer the call still succeeds and gives the same
        // point.
        Point3 alone(9, 9, 9);
        ASSERT_EQ(GetCompositeCurveEnd(row.item, row.atStart, alone, nullptr), 0u) << row.name;
        CSG_EXPECT_POINT(alone, row.point.x, row.point.y, row.point.z, row.name);
    }
}

TEST_F(GetCompositeCurveEndTest, AContourPlacedAsAWholeGivesItsEndsWhereItIs) {
    const RkgCountedPtr<RkRepresentationItem> item =
        CompositeItem({new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 2))}, {1});
    // The cast holds because CompositeItem builds an RkCurve. The pointer is only borrowed; the
    // item keeps the curve.
    RkgCurve* composite = static_cast<RkCurve&>(*item).GetCurve();
    const RkgAxis2Placement turned = Frame(Point3(0, 0, 5), Point3(0, 1, 0), Point3(-1, 0, 0), Point3(0, 0, 1));
    // The placement sits on the composite, not on its segment. The segment's end (2, 0, 0) turns
    // to (0, 2, 0) and is lifted to (0, 2, 5), so an answer that ignored the composite's placement
    // would miss. The tangent is a direction: it is turned but not lifted.
    ASSERT_EQ(composite->SetPlacement(&turned), 0);
    Point3 point;
    Point3 tangent;
    ASSERT_EQ(GetCompositeCurveEnd(item, false, point, &tangent), 0u);
    const Point3 end = EndOf(*composite);
    CSG_EXPECT_POINT(point, end.x, end.y, end.z, "the composite's own end");
    CSG_EXPECT_POINT(point, 0, 2, 5, "turned and lifted");
    CSG_EXPECT_POINT(tangent, 0, 1, 0, "the turned direction");
}

TEST_F(GetCompositeCurveEndTest, AnswersMissingGeometryForAnythingButACompositeAndRaisesForNull) {
    const struct {
        const char* name;
        RkgCountedPtr<RkRepresentationItem> item;
    } rows[] = {
        {"a line", RkgCountedPtr<RkRepresentationItem>(
                       new RkCurve(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1))))},
        {"a curve item without curve", RkgCountedPtr<RkRepresentationItem>(new RkCurve())},
        {"a composite without segments", CompositeItem({}, {})},
        {"a point item", RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(1, 1, 1)))},
    };
    for (const auto& row : rows) {
        Point3 point(7, 7, 7);
        // Unlike a null item, an item of the wrong kind is an ordinary answer: status 200, with
        // the point left as the caller set it.
        EXPECT_EQ(GetCompositeCurveEnd(row.item, true, point, nullptr), 200u) << row.name;
        CSG_EXPECT_POINT(point, 7, 7, 7, row.name);
    }
    Point3 point;
    // A null item raises an assertion instead of returning a status, so callers have to check for
    // it first.
    EXPECT_THROW(GetCompositeCurveEnd(RkgCountedPtr<RkRepresentationItem>(), true, point, nullptr),
                 RkStrongAssertFailed);
}

// A pure CSG solid whose box the test chooses (the landed one computes none).
class BoxedSolid : public RkOldPureCsgSolid {
public:
    // Without a box the answer is the status given, the box untouched.
    BoxedSolid(RkCsgBooleanOperand* root, bool hasBox, std::uint32_t failure = 0xFFFFFFFFu)
        : RkOldPureCsgSolid(root), hasBox(hasBox), failure(failure) {}
    std::uint32_t ComputeBoundingBox(double box[6], std::uint8_t /*flag*/) override {
        if (!hasBox) {
            return failure;
        }
        // Three minima, then three maxima: the sides are 30, 40 and 0, and sqrt(900 + 1600) = 50.
        // A tenth of that gives an axis of length 5, which differs from the length of 10 expected
        // without a box.
        const double corners[6] = {-10, 0, 5, 20, 40, 5};  // diagonal 50
        std::copy(corners, corners + 6, box);
        return 0;
    }

private:
    bool hasBox;
    // Returned only when hasBox is false; with a box the status is 0 whatever is stored here.
    std::uint32_t failure;
};

// The line starts at the root's Origin, or a torus's Centre, and follows Axis. With a box its
// length is 50 / 10 = 5, so (1, 2, 3) leads to (1, 2, 8); without one it is 10, leading to (1, 2,
// 13). The cylinders have Height 7, which matches neither length, so an axis sized by the solid's
// own height would fail.
TEST_F(ExtractCsgSolidAxisTest, GivesTheAxisOfAxialRootsOverATenthOfTheBoxDiagonal) {
    RkTorus* torus = new RkTorus();
    torus->Centre = Point3(1, 1, 1);
    torus->Axis = Point3(1, 0, 0);
    torus->MajorRadius = 4;
    torus->MinorRadius = 1;
    RkRightCircularCone* cone = new RkRightCircularCone();
    cone->Origin = Point3(0, 2, 0);
    cone->Axis = Point3(0, 1, 0);
    RkHollowCylinder* hollow = new RkHollowCylinder();
    hollow->Origin = Point3(0, 0, 3);
    hollow->Axis = Point3(0, 0, -1);
    const struct {
        const char* name;
        RkCsgBooleanOperand* root;
        bool hasBox;
        Point3 start;
        Point3 end;
        std::uint32_t failure = 0xFFFFFFFFu;
    } rows[] = {
        {"cylinder with a box", Cylinder(Point3(1, 2, 3), Point3(0, 0, 1), 7, 1), true, Point3(1, 2, 3),
         Point3(1, 2, 8)},
        {"cylinder without a box", Cylinder(Point3(1, 2, 3), Point3(0, 0, 1), 7, 1), false, Point3(1, 2, 3),
         Point3(1, 2, 13)},
        // Any failure keeps the default: the untouched box has no diagonal.
        {"cylinder whose box is missing geometry", Cylinder(Point3(0, 0, 0), Point3(0, 1, 0), 7, 1), false,
         Point3(0, 0, 0), Point3(0, 10, 0), 200},
        {"hollow cylinder", hollow, true, Point3(0, 0, 3), Point3(0, 0, -2)},
        {"cone", cone, true, Point3(0, 2, 0), Point3(0, 7, 0)},
        {"torus", torus, true, Point3(1, 1, 1), Point3(6, 1, 1)},
    };
    // The shift by (0, 0, 1) must not show up in the expected points. The line stays in the
    // solid's own coordinates and carries the same system; adding the shift to the points too
    // would apply it twice.
    const RkgCountedPtr<RkCoordinateSystem> system(new RkCoordinateSystem(Translation(Point3(0, 0, 1))));
    for (const auto& row : rows) {
        RkgCountedPtr<RkRepresentationItem> solid(new BoxedSolid(row.root, row.hasBox, row.failure));
        solid->SetCoordinateSystem(system.GetPointer());
        RkgCountedPtr<RkCurve> axis;
        ASSERT_EQ(ExtractCsgSolidAxis(solid, axis), 0u) << row.name;
        ASSERT_TRUE(axis) << row.name;
        const RkgCurve* line = axis->GetCurve();
        ASSERT_NE(line, nullptr) << row.name;
        EXPECT_EQ(line->GetType(), static_cast<std::uint32_t>(RkgTypeLine)) << row.name;
        // The interval has to begin at 0 for the line's start to fall on the root's origin.
        EXPECT_DOUBLE_EQ(line->GetInterval().min, 0.0) << row.name;
        CSG_EXPECT_POINT(StartOf(*line), row.start.x, row.start.y, row.start.z, row.name);
        CSG_EXPECT_POINT(EndOf(*line), row.end.x, row.end.y, row.end.z, row.name);
        EXPECT_EQ(axis->GetCoordinateSystem(), system.GetPointer()) << row.name << ": the solid's own pointer";
    }
}

TEST_F(ExtractCsgSolidAxisTest, RefusesOtherRootsAndItems) {
    // Holds a curve before the first call, so a refusal has to empty the pointer as well as return
    // the failure status.
    RkgCountedPtr<RkCurve> axis(new RkCurve());
    const struct {
        const char* name;
        RkgCountedPtr<RkRepresentationItem> item;
    } rows[] = {
        {"block root", RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(new RkBlock(), true))},
        {"sphere root", RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(new RkSphere(), true))},
        {"no root", RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(nullptr, true))},
        // A line made along an axis it cannot use would run along X.
        {"cylinder without axis",
         RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(Cylinder(Point3(0, 0, 0), Point3(0, 0, 0), 1, 1), true))},
        {"cylinder with a NaN axis", RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(
                                         Cylinder(Point3(0, 0, 0), Point3(std::nan(""), 0, 1), 1, 1), true))},
        {"cylinder with an infinite origin",
         RkgCountedPtr<RkRepresentationItem>(new BoxedSolid(
             Cylinder(Point3(0, std::numeric_limits<double>::infinity(), 0), Point3(0, 0, 1), 1, 1), true))},
        {"not a CSG solid", RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(0, 0, 0)))},
        {"no item", RkgCountedPtr<RkRepresentationItem>()},
    };
    for (const auto& row : rows) {
        // A null item is refused with a status here, whereas GetCompositeCurveEnd raises for one.
        // The solids in the table have a box, so it is the root or its values that cause the
        // refusal, not a failed box.
        EXPECT_EQ(ExtractCsgSolidAxis(row.item, axis), 0xFFFFFFFFu) << row.name;
        EXPECT_FALSE(axis) << row.name;
    }
}

// Kept outside the test because the observer is a plain function pointer and cannot capture a
// local variable. It holds the size of the latest request only, so the test sets it to 0 before
// each call it measures.
std::size_t requested = 0;
void Observe(std::size_t bytes) { requested = bytes; }

TEST_F(AllocCanonicFaceAxeStorageTest, RaisesBeforeAllocatingWhenTheBytesPassThirtyTwoBits) {
    palvex::detail::SetAllocAlignedObserver(&Observe);
    requested = 0;
    void* block = AllocCanonicFaceAxeStorage(10);
    EXPECT_EQ(requested, 10 * sizeof(RkCanonicFaceAxe));
    ASSERT_NE(block, nullptr);
    // The low four bits of the address must be zero, which means the block is aligned to 16 bytes.
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) & 15u, 0u);
    FreeAligned(block);

    // The largest count whose byte total still fits in 32 bits. With a record of 100 bytes, for
    // example, it would be 42949672, and one more would need 4294967300 bytes, just above the
    // maximum of 4294967295.
    const std::uint64_t limit = std::numeric_limits<std::uint32_t>::max() / sizeof(RkCanonicFaceAxe);
    // The three counts fail in different ways if the check is weak. The first is just past the
    // limit. The second gives a product whose low 32 bits are all zero, so a truncated size would
    // look like 0 bytes. The third wraps even in 64 bits, so multiplying first and comparing
    // afterwards is not a sound test.
    for (const std::uint64_t count : {limit + 1, std::uint64_t{1} << 40, std::numeric_limits<std::uint64_t>::max()}) {
        requested = 0;
        EXPECT_THROW((void)AllocCanonicFaceAxeStorage(count), RkStrongAssertFailed) << count;
        // The throw alone does not show when it happened; a size still at 0 shows that the count
        // was refused before any memory was requested.
        EXPECT_EQ(requested, 0u) << count << ": nothing asked for";
    }
    // The observer is global state, so it is removed here to keep later allocations in the same
    // process from reaching this test's function.
    palvex::detail::SetAllocAlignedObserver(nullptr);
}

}  // namespace

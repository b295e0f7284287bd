// Construction curves of blocks, cylinders, cones and spheres.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <cmath>
#include <type_traits>
#include <string>
#include <vector>

#include "geometry/RkPoint.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/extraction/CsgExtraction.h"

#include "CsgExtractionTestSupport.h"
#include "support/SessionTest.h"

namespace {

using namespace csgtest;

// Located items enter the session's coordinate-system table.
class BasicPrimitivesExtraction : public palvex::test::SessionTest {};

// Hands back a raw new object; the rows below wrap it in an RkgCountedPtr at once, and that
// pointer then holds it. The same goes for the other makers here.
RkBlock* Block(const RkgAxis2Placement& placement, double x, double y, double z) {
    auto* block = new RkBlock();
    block->Placement = placement;
    block->XLength = x;
    block->YLength = y;
    block->ZLength = z;
    return block;
}

// One maker for the solid and the hollow cylinder. The inner radius reaches the object only when
// Cylinder is RkHollowCylinder; for another type the argument is dropped without notice.
template <class Cylinder = RkRightCircularCylinder>
Cylinder* MakeCylinder(Point3 origin, Point3 axis, double height, double radius, double inner = 0.0) {
    auto* cylinder = new Cylinder();
    cylinder->Origin = origin;
    // The axis is stored at the length given, not normalised, and the length counts: height 3
    // along (0, 0, 2) is expected to end at z = 6.
    cylinder->Axis = axis;
    cylinder->Height = height;
    cylinder->Radius = radius;
    // The branch is discarded at compile time for other types, so a class without an InnerRadius
    // member can still be made here.
    if constexpr (std::is_same_v<Cylinder, RkHollowCylinder>) {
        cylinder->InnerRadius = inner;
    }
    return cylinder;
}

// The angle is in degrees and the far end lies against the axis. Height 2, radius 1 and 45 degrees
// put the far circle at z = -2 with radius 1 + 2 * tan(45) = 3.
RkRightCircularCone* Cone(Point3 origin, Point3 axis, double height, double radius, double semiAngle) {
    auto* cone = new RkRightCircularCone();
    cone->Origin = origin;
    cone->Axis = axis;
    cone->Height = height;
    cone->Radius = radius;
    cone->SemiAngle = semiAngle;
    return cone;
}

template <class Sphere = RkSphere>
Sphere* MakeSphere(Point3 centre, double radius, double inner = 0.0) {
    auto* sphere = new Sphere();
    sphere->Centre = centre;
    sphere->Radius = radius;
    if constexpr (std::is_same_v<Sphere, RkHollowSphere>) {
        sphere->InnerRadius = inner;
    }
    return sphere;
}

const Point3 kX(1, 0, 0);
const Point3 kY(0, 1, 0);
const Point3 kZ(0, 0, 1);

// The node is a counted pointer, so a copied row still refers to the same operand, and a change
// made through a const row reaches that operand.
struct Row {
    const char* name;
    RkgCountedPtr<RkCsgBooleanOperand> node;
    std::vector<ExpectedItem> items;
};

// Builds new operands on each call, so a test may change them without touching the rows of another
// test. Six classes fill seven rows, since the block comes twice.
std::vector<Row> SixPrimitives() {
    // The order of the items is part of what is expected. In the turned block the x length 2 runs
    // along +y and the y length 3 along -x, so the contour goes from (1, 2, 3) to (1, 4, 3) and
    // (-2, 4, 3); the z length 4 ends the height segment at z = 7.
    return {
        {"unit block", RkgCountedPtr<RkCsgBooleanOperand>(Block(RkgAxis2Placement(), 1, 1, 1)),
         {ClosedContourOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}}), SegmentOf({0, 0, 0}, {0, 0, 1})}},
        {"turned block",
         RkgCountedPtr<RkCsgBooleanOperand>(Block(Frame({1, 2, 3}, kY, Point3(-1, 0, 0), kZ), 2, 3, 4)),
         {ClosedContourOf({{1, 2, 3}, {1, 4, 3}, {-2, 4, 3}, {-2, 2, 3}, {1, 2, 3}}), SegmentOf({1, 2, 3}, {1, 2, 7})}},
        {"cylinder, axis 2 long, height 3",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder({1, 0, 0}, {0, 0, 2}, 3, 1.5)),
         {SegmentOf({1, 0, 0}, {1, 0, 6}), CircleAt({1, 0, 0}, kZ, 1.5)}},
        {"hollow cylinder",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder<RkHollowCylinder>({0, 0, 0}, kX, 4, 2, 0.5)),
         {SegmentOf({0, 0, 0}, {4, 0, 0}), CircleAt({0, 0, 0}, kX, 2), CircleAt({0, 0, 0}, kX, 0.5)}},
        {"cone, 45 degrees", RkgCountedPtr<RkCsgBooleanOperand>(Cone({0, 0, 0}, kZ, 2, 1, 45)),
         {SegmentOf({0, 0, -2}, {0, 0, 0}), CircleAt({0, 0, 0}, kZ, 1), CircleAt({0, 0, -2}, kZ, 3)}},
        {"sphere", RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere({1, 2, 3}, 2)),
         {CircleAt({1, 2, 3}, kZ, 2), CircleAt({1, 2, 3}, kY, 2)}},
        {"hollow sphere", RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere<RkHollowSphere>({0, 0, 5}, 3, 1)),
         {CircleAt({0, 0, 5}, kZ, 3), CircleAt({0, 0, 5}, kY, 3), CircleAt({0, 0, 5}, kZ, 1),
          CircleAt({0, 0, 5}, kY, 1)}},
    };
}

TEST_F(BasicPrimitivesExtraction, EachClassGivesItsConstructionCurvesInOrder) {
    for (const Row& row : SixPrimitives()) {
        Output output;
        // An item from before the call: the run has to empty the array first, not append behind
        // this point.
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
        ASSERT_EQ(row.node->Extract(WithMode(1), 1e-3, output), 0u) << row.name;
        ExpectItems(output, row.items, row.name);
        for (std::uint32_t i = 0; i < output.size; ++i) {
            // No row sets a Transformation in this test, so the items must come without a
            // coordinate system, even from blocks whose Placement is not the default.
            EXPECT_EQ(output.data[i]->GetCoordinateSystem(), nullptr) << row.name << ": no Transformation";
            EXPECT_FALSE(output.data[i]->HasName()) << row.name << ": construction curves stay unnamed";
        }
    }
}

// An empty result in this mode is a success: the status stays 0, and the point put in beforehand
// must be gone.
TEST_F(BasicPrimitivesExtraction, ModeTwoGivesNothingForEveryClass) {
    for (const Row& row : SixPrimitives()) {
        Output output;
        output.Append(RkgCountedPtr<RkRepresentationItem>(new RkPoint(Point3(9, 9, 9))));
        EXPECT_EQ(row.node->Extract(WithMode(2), 1e-3, output), 0u) << row.name;
        EXPECT_EQ(output.size, 0u) << row.name;
    }
}

TEST_F(BasicPrimitivesExtraction, APlacedOperandLocatesEveryItemByOneNewCopyOfItsTransformation) {
    for (const Row& row : SixPrimitives()) {
        // Only the pointer in the row is const, not the operand behind it, so the placement can be
        // set here.
        row.node->Transformation = Translation(Point3(10, 20, 30));
        Output output;
        ASSERT_EQ(row.node->Extract(WithMode(3), 1e-3, output), 0u) << row.name;
        // The same coordinates as without a Transformation: the geometry of the items stays
        // unmoved, and the placement is carried by their coordinate system alone.
        ExpectItems(output, row.items, row.name);
        // Has to stop the test on an empty array, because the next line reads the first item.
        ASSERT_GT(output.size, 0u) << row.name;
        const RkCoordinateSystem* system = output.data[0]->GetCoordinateSystem();
        ASSERT_NE(system, nullptr) << row.name;
        // Compares addresses, not values: the system must hold a transformation object other than
        // the operand's own.
        EXPECT_NE(system->GetOwnTransformation(), row.node->Transformation.Get()) << row.name << ": a copy";
        for (std::uint32_t i = 0; i < output.size; ++i) {
            // Equal pointers mean one system for the whole operand; a separate but equal system
            // per item would fail.
            EXPECT_EQ(output.data[i]->GetCoordinateSystem(), system) << row.name << " item " << i + 1;
        }
        // Shows that the copy has the right values: (1, 1, 1) moved by (10, 20, 30) is (11, 21,
        // 31).
        CSG_EXPECT_POINT(Placed(*output.data[0], Point3(1, 1, 1)), 11, 21, 31, row.name);
    }
}

TEST_F(BasicPrimitivesExtraction, WhatTheGeometryLibraryRefusesIsLeftOut) {
    // Only the block reports a failure, and it keeps what it had made: without height the contour
    // stays, without width nothing does. The other classes skip the refused curve and return 0.
    // The cone with -60 degrees has a far radius of 1 + tan(-60), about -0.73, so its far circle
    // is missing while its axis segment stays.
    const struct {
        const char* name;
        RkgCountedPtr<RkCsgBooleanOperand> node;
        std::uint32_t status;
        std::vector<ExpectedItem> items;
    } rows[] = {
        {"block without width", RkgCountedPtr<RkCsgBooleanOperand>(Block(RkgAxis2Placement(), 0, 1, 1)),
         0xFFFFFFFFu, {}},
        {"block without height", RkgCountedPtr<RkCsgBooleanOperand>(Block(RkgAxis2Placement(), 1, 1, 0)),
         0xFFFFFFFFu, {ClosedContourOf({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 0}})}},
        {"cylinder without axis", RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder({0, 0, 0}, {0, 0, 0}, 3, 1)), 0,
         {}},
        {"cylinder without radius", RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder({0, 0, 0}, kZ, 3, 0)), 0,
         {SegmentOf({0, 0, 0}, {0, 0, 3})}},
        // Nothing is placed at NaN or infinity.
        {"cylinder with a NaN origin",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder({std::nan(""), 0, 0}, kZ, 3, 1)), 0, {}},
        {"cylinder with a NaN axis",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder({0, 0, 0}, {0, std::nan(""), 1}, 3, 1)), 0, {}},
        {"cone of infinite height",
         RkgCountedPtr<RkCsgBooleanOperand>(Cone({0, 0, 0}, kZ, std::numeric_limits<double>::infinity(), 1, 10)), 0,
         {CircleAt({0, 0, 0}, kZ, 1)}},
        {"sphere with a NaN centre", RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere({0, 0, std::nan("")}, 1)), 0, {}},
        {"hollow sphere with a NaN centre",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere<RkHollowSphere>({std::nan(""), 0, 0}, 2, 1)), 0, {}},
        {"cone whose far end has no radius", RkgCountedPtr<RkCsgBooleanOperand>(Cone({0, 0, 0}, kZ, 1, 1, -60)), 0,
         {SegmentOf({0, 0, -1}, {0, 0, 0}), CircleAt({0, 0, 0}, kZ, 1)}},
        {"sphere of radius 0", RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere({0, 0, 0}, 0)), 0, {}},
    };
    for (const auto& row : rows) {
        Output output;
        // Not an ASSERT, so the items are compared even after a wrong status, and the remaining
        // rows still run.
        EXPECT_EQ(row.node->Extract(WithMode(1), 0.0, output), row.status) << row.name;
        ExpectItems(output, row.items, row.name);
    }
}

TEST_F(BasicPrimitivesExtraction, HollowFormsGiveTheirCavityTheFirstItemsSystemOrNoneWhenThereIsNoFirstItem) {
    const struct {
        const char* name;
        RkgCountedPtr<RkCsgBooleanOperand> node;
        std::vector<ExpectedItem> items;
        // True when the solid part yields a first item whose system the cavity's curves take over.
        bool shared;
    } rows[] = {
        {"hollow cylinder", RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder<RkHollowCylinder>({0, 0, 0}, kZ, 1, 2, 1)),
         {SegmentOf({0, 0, 0}, {0, 0, 1}), CircleAt({0, 0, 0}, kZ, 2), CircleAt({0, 0, 0}, kZ, 1)}, true},
        {"hollow sphere", RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere<RkHollowSphere>({0, 0, 0}, 2, 1)),
         {CircleAt({0, 0, 0}, kZ, 2), CircleAt({0, 0, 0}, kY, 2), CircleAt({0, 0, 0}, kZ, 1),
          CircleAt({0, 0, 0}, kY, 1)},
         true},
        // The solid part gives nothing: the cavity still comes, unplaced.
        {"hollow sphere without outer radius",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeSphere<RkHollowSphere>({0, 0, 0}, 0, 1)),
         {CircleAt({0, 0, 0}, kZ, 1), CircleAt({0, 0, 0}, kY, 1)}, false},
        {"hollow cylinder without height or radius",
         RkgCountedPtr<RkCsgBooleanOperand>(MakeCylinder<RkHollowCylinder>({0, 0, 0}, kZ, 0, 0, 1)),
         {CircleAt({0, 0, 0}, kZ, 1)}, false},
    };
    for (const auto& row : rows) {
        // Set for every row, so a missing system can only come from the missing first item and not
        // from an unplaced operand.
        row.node->Transformation = Translation(Point3(0, 0, 7));
        Output output;
        ASSERT_EQ(row.node->Extract(WithMode(1), 0.0, output), 0u) << row.name;
        ExpectItems(output, row.items, row.name);
        if (output.size == 0) {
            continue;
        }
        const RkCoordinateSystem* first = output.data[0]->GetCoordinateSystem();
        // A null system is the expected result in the rows marked false; the loop below then
        // requires null for each item.
        EXPECT_EQ(first != nullptr, row.shared) << row.name;
        for (std::uint32_t i = 0; i < output.size; ++i) {
            EXPECT_EQ(output.data[i]->GetCoordinateSystem(), first) << row.name << " item " << i + 1;
        }
    }
}

}  // namespace

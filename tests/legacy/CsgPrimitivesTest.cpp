// The basic CSG primitives in memory: kinds, defaults, axis access, moves and
// copies.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/RkTransformation3d.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"

namespace {

// A placement whose frame is turned a quarter about Z and moved by `origin`.
RkCartesianTransformation3d QuarterTurnAt(const Point3& origin) {
    // The X axis turns to +Y and the Y axis to -X, so a point (x, y, z) lands on origin + (-y, x,
    // z). With origin (1, 0, 0), the point (4, 4, 4) goes to (-3, 4, 4).
    RkgAxis2Placement frame;
    frame.SetFrame(origin, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
    return RkCartesianTransformation3d(frame, false, 1.0);
}

// Keeps the standard axes, so points shift by the given amount and directions stay as they are.
RkCartesianTransformation3d Translation(const Point3& by) {
    RkgAxis2Placement frame;
    frame.SetFrame(by, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return RkCartesianTransformation3d(frame, false, 1.0);
}

// Compares with an absolute tolerance, since transformed coordinates may carry rounding errors. A
// failure is reported at the lines in here, so loops that call this add a SCOPED_TRACE to tell
// their passes apart.
void ExpectPoint(const Point3& got, const Point3& want) {
    EXPECT_NEAR(got.x, want.x, 1e-12);
    EXPECT_NEAR(got.y, want.y, 1e-12);
    EXPECT_NEAR(got.z, want.z, 1e-12);
}

// Asks each kind for all six leaf ids and compares the answers with the list in its row. A new
// primitive class needs both a row and an entry in leafIds, or its siblings are never asked about
// it.
TEST(CsgPrimitivesTest, EachClassAnswersItsOwnIdsAndNoSiblings) {
    struct Row {
        const char* name;
        std::unique_ptr<RkCsgBooleanOperand> node;
        // The first id must be the one GetType returns, and further ids are those IsOfType also
        // accepts. The list must not be empty, because front() is read without a check.
        std::vector<std::uint32_t> own;
    };
    Row rows[] = {
        {"block", std::make_unique<RkBlock>(), {kRkBlockType}},
        {"sphere", std::make_unique<RkSphere>(), {kRkSphereType}},
        {"hollow sphere", std::make_unique<RkHollowSphere>(), {kRkHollowSphereType, kRkSphereType}},
        {"cylinder", std::make_unique<RkRightCircularCylinder>(), {kRkRightCircularCylinderType}},
        // Not the plain cylinder's id, although it derives from it.
        {"hollow cylinder", std::make_unique<RkHollowCylinder>(), {kRkHollowCylinderType}},
        {"cone", std::make_unique<RkRightCircularCone>(), {kRkRightCircularConeType}},
    };
    const std::uint32_t leafIds[] = {kRkBlockType,         kRkSphereType,
                                     kRkHollowSphereType,  kRkRightCircularCylinderType,
                                     kRkHollowCylinderType, kRkRightCircularConeType};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.node->GetType(), row.own.front());
        for (const std::uint32_t id : leafIds) {
            // A hollow sphere lists the sphere's id and so must accept it, while a plain sphere
            // must refuse the hollow one. The relation runs one way.
            const bool own = std::find(row.own.begin(), row.own.end(), id) != row.own.end();
            EXPECT_EQ(row.node->IsOfType(id), own) << id;
        }
        for (const std::uint32_t id : {kRkCsgPrimitiveType, kRkCsgSelectType, kRkCsgBooleanOperandType,
                                       kRkBooleanOperandType, 1000041u, 1000040u}) {
            EXPECT_TRUE(row.node->IsOfType(id)) << id;
        }
        // Boolean results are another branch of the operand tree, so no primitive may answer their
        // id.
        EXPECT_FALSE(row.node->IsOfType(kRkBooleanResultType));
        EXPECT_TRUE(row.node->IsPrimitive());
        std::unique_ptr<RkCsgBooleanOperand> copy(row.node->Clone());
        // This matters most for the hollow kinds: a Clone inherited from the plain class would
        // return the plain type and lose the inner radius.
        EXPECT_EQ(copy->GetType(), row.node->GetType());
    }
}

TEST(CsgPrimitivesTest, OnlyTheCylindersAndTheConeGiveTheirAxis) {
    RkRightCircularCylinder cylinder;
    RkHollowCylinder hollow;
    RkRightCircularCone cone;
    // The result is the address of the member itself, not of a copy, so it is valid for as long as
    // the primitive lives.
    EXPECT_EQ(cylinder.AxisDirection(), &cylinder.Axis);
    EXPECT_EQ(hollow.AxisDirection(), &hollow.Axis);
    EXPECT_EQ(cone.AxisDirection(), &cone.Axis);
    // Kinds without an axis answer null, which callers have to test before they read a direction.
    EXPECT_EQ(RkBlock().AxisDirection(), nullptr);
    EXPECT_EQ(RkSphere().AxisDirection(), nullptr);
    EXPECT_EQ(RkHollowSphere().AxisDirection(), nullptr);
}

TEST(CsgPrimitivesTest, ABlockStartsOnTheDefaultFrame) {
    const RkBlock block;
    ExpectPoint(block.Placement.GetOrigin(), Point3{0, 0, 0});
    ExpectPoint(block.Placement.GetXDirection(), Point3{1, 0, 0});
    ExpectPoint(block.Placement.GetYDirection(), Point3{0, 1, 0});
    ExpectPoint(block.Placement.GetZDirection(), Point3{0, 0, 1});
    EXPECT_EQ(block.XLength, 0.0);
    // Bit 0 is set from the start, and the other bits are clear.
    EXPECT_EQ(block.Flags, 1u);
}

TEST(CsgPrimitivesTest, CylindersMoveTheirOriginAsAPointAndTheirAxisAsADirection) {
    for (const bool hollow : {false, true}) {
        SCOPED_TRACE(hollow ? "hollow" : "plain");
        // Both kinds are driven through the plain cylinder's pointer, so the hollow one is shown
        // to move in the same way.
        std::unique_ptr<RkRightCircularCylinder> cylinder(hollow ? new RkHollowCylinder : new RkRightCircularCylinder);
        cylinder->Origin = Point3{1, 2, 3};
        // The length is 2 on purpose: a move that normalised the axis would show up as length 1.
        cylinder->Axis = Point3{2, 0, 0};
        cylinder->Height = 5;
        cylinder->ApplyTransformation(Translation(Point3{1, 0, 0}));
        ExpectPoint(cylinder->Origin, Point3{2, 2, 3});
        // A direction ignores the shift. Treated as a point, the axis would have become (3, 0, 0).
        ExpectPoint(cylinder->Axis, Point3{2, 0, 0});
        cylinder->ApplyTransformation(QuarterTurnAt(Point3{0, 0, 10}));
        // The second move starts from the result of the first: (2, 2, 3) turns to (-2, 2, 3), and
        // the shift by 10 along Z gives (-2, 2, 13).
        ExpectPoint(cylinder->Origin, Point3{-2, 2, 13});
        // Turned, not moved, and its length kept.
        ExpectPoint(cylinder->Axis, Point3{0, 2, 0});
        EXPECT_EQ(cylinder->Height, 5.0);
    }
}

TEST(CsgPrimitivesTest, TheOtherPrimitivesDoNotMove) {
    RkRightCircularCone cone;
    cone.Origin = Point3{1, 1, 1};
    cone.Axis = Point3{0, 0, 1};
    RkSphere sphere;
    sphere.Centre = Point3{4, 4, 4};
    RkBlock block;
    // Shift and turn together would visibly change these points: the cone's origin would go to (0,
    // 1, 1), the sphere's centre to (-3, 4, 4) and the block's origin to (1, 0, 0).
    const RkCartesianTransformation3d t = QuarterTurnAt(Point3{1, 0, 0});
    cone.ApplyTransformation(t);
    sphere.ApplyTransformation(t);
    block.ApplyTransformation(t);
    ExpectPoint(cone.Origin, Point3{1, 1, 1});
    ExpectPoint(cone.Axis, Point3{0, 0, 1});
    ExpectPoint(sphere.Centre, Point3{4, 4, 4});
    ExpectPoint(block.Placement.GetOrigin(), Point3{0, 0, 0});
}

TEST(CsgPrimitivesTest, CopiesCarryEveryValueAndStayIndependent) {
    RkBlock block;
    // A turned and shifted frame, so that a copy which fell back to the default placement would be
    // noticed.
    block.Placement.SetFrame(Point3{1, 2, 3}, Point3{0, 1, 0}, Point3{-1, 0, 0}, Point3{0, 0, 1});
    block.XLength = 10;
    block.YLength = 20;
    block.ZLength = 30;
    block.Identifiers.Append(8);
    std::unique_ptr<RkCsgBooleanOperand> copy(block.Clone());
    // A cast to a reference throws when the type is wrong, so the test fails here and does not
    // read through a bad pointer.
    auto& blockCopy = dynamic_cast<RkBlock&>(*copy);
    ExpectPoint(blockCopy.Placement.GetXDirection(), Point3{0, 1, 0});
    EXPECT_EQ(blockCopy.ZLength, 30.0);
    EXPECT_EQ(blockCopy.Identifiers.size, 1u);
    // Writing to the copy and then reading the source shows that the placement is held by value
    // and not shared.
    blockCopy.Placement.SetFrame(Point3{9, 9, 9}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    ExpectPoint(block.Placement.GetOrigin(), Point3{1, 2, 3});

    RkHollowCylinder hollow;
    hollow.Origin = Point3{1, 0, 0};
    hollow.Axis = Point3{0, 1, 0};
    hollow.Height = 3;
    hollow.Radius = 2;
    // The inner radius belongs to the hollow class and the other values come from its base. They
    // differ from each other where it counts, so a dropped or swapped radius shows.
    hollow.InnerRadius = 1;
    std::unique_ptr<RkCsgBooleanOperand> hollowCopy(hollow.Clone());
    const auto& h = dynamic_cast<const RkHollowCylinder&>(*hollowCopy);
    ExpectPoint(h.Axis, Point3{0, 1, 0});
    EXPECT_EQ(h.Radius, 2.0);
    EXPECT_EQ(h.InnerRadius, 1.0);

    RkHollowSphere sphere;
    sphere.Radius = -4;  // stored as given
    sphere.InnerRadius = 2;
    sphere.Centre = Point3{0, 0, 7};
    std::unique_ptr<RkCsgBooleanOperand> sphereCopy(sphere.Clone());
    const auto& s = dynamic_cast<const RkHollowSphere&>(*sphereCopy);
    // The sign must survive the copy. Exact comparison is fine here, because copying does no
    // arithmetic.
    EXPECT_EQ(s.Radius, -4.0);
    EXPECT_EQ(s.InnerRadius, 2.0);
    ExpectPoint(s.Centre, Point3{0, 0, 7});

    RkRightCircularCone cone;
    cone.SemiAngle = 45;
    cone.Height = 2;
    std::unique_ptr<RkCsgBooleanOperand> coneCopy(cone.Clone());
    // The clone is reached through the base pointer, so the cast also confirms that it is still a
    // cone.
    EXPECT_EQ(dynamic_cast<const RkRightCircularCone&>(*coneCopy).SemiAngle, 45.0);
}

}  // namespace

// The CSG tree nodes in memory: flags, kinds, operations of each node and
// what their copies share or own.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "geometry/RkBrepModel.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"

namespace {

using OperandPtr = RkgCountedPtr<RkCsgBooleanOperand>;

// Exercises the nodes of the CSG tree: their flag bits, type ids, operation and operands, and who
// owns what after an assignment or a Clone. Two kinds of ownership meet here. Operands are shared
// between a boolean result and its copy, and their counts rise and fall with the holders.
// Placements, representation items and a model's source tree belong to one holder, which adopts a
// new object but clones one that is held elsewhere. The pointer returned by this helper is
// therefore meant to be assigned to a node's Transformation straight away, which then owns it.
RkCartesianTransformation3d* Translation(double x, double y, double z) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3{x, y, z}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// TransformPoint overwrites the array it is given, so the coordinates go through a local one and
// the caller's point stays unchanged.
Point3 Moved(const RkCartesianTransformation3d& transformation, Point3 point) {
    double value[3] = {point.x, point.y, point.z};
    transformation.TransformPoint(value, true);
    return Point3{value[0], value[1], value[2]};
}

// The setters return the whole flag value after the change, which lets each step check the
// neighbouring bits too.
TEST(CsgTrunkTest, FlagBitsAreSetAloneAndTheOtherBitsStay) {
    RkCsgSelect node;
    EXPECT_EQ(node.Flags, 1u);
    EXPECT_TRUE(node.IsFlag0Set());
    EXPECT_FALSE(node.IsFlag1Set());
    EXPECT_EQ(node.SetFlag1(true), 3u);
    // Follows on from the line above: 3 is binary 11, and clearing bit 0 leaves 10, which is 2.
    EXPECT_EQ(node.SetFlag0(false), 2u);
    EXPECT_FALSE(node.IsFlag0Set());
    EXPECT_TRUE(node.IsFlag1Set());
    // Bits the library does not read travel untouched.
    node.Flags = 0xF4;
    // 0xF4 ends in binary 0100. Setting bit 0 gives 0xF5, setting bit 1 gives 0xF7, and clearing
    // bit 1 goes back to 0xF5, with the upper bits kept throughout.
    EXPECT_EQ(node.SetFlag0(true), 0xF5u);
    EXPECT_EQ(node.SetFlag1(true), 0xF7u);
    EXPECT_EQ(node.SetFlag1(false), 0xF5u);
}

TEST(CsgTrunkTest, ABooleanResultIsFlag0SetWhateverItsByte) {
    RkBooleanResult node;
    node.SetFlag0(false);
    // The setter does clear the stored bit, yet IsFlag0Set still answers true. Code that needs the
    // stored value of a boolean result has to read Flags.
    EXPECT_EQ(node.Flags, 0u);
    EXPECT_TRUE(node.IsFlag0Set());
    node.Flags = 0;
    EXPECT_TRUE(node.IsFlag0Set());
}

TEST(CsgTrunkTest, OnlyBooleanResultsAnswerTheOperationAndOperands) {
    OperandPtr a(new RkCsgPrimitive);
    OperandPtr b(new RkCsgSelect);
    // The operation has its top bit set to show that the full 32 bits are kept, with nothing
    // masked off.
    const RkBooleanResult result(a.GetPointer(), b.GetPointer(), 0x80000002u);
    EXPECT_EQ(result.BooleanOperation(), 0x80000002u);
    EXPECT_EQ(result.FirstOperand(), a.GetPointer());
    EXPECT_EQ(result.SecondOperand(), b.GetPointer());
    const RkBooleanResult empty;
    // A default boolean result answers 0, while nodes of other kinds answer 0xFFFFFFFF. The two
    // must stay distinct, so that an operation of 0 is not taken for no operation.
    EXPECT_EQ(empty.BooleanOperation(), 0u);
    EXPECT_EQ(empty.FirstOperand(), nullptr);
    EXPECT_EQ(empty.SecondOperand(), nullptr);
    for (const RkCsgBooleanOperand* node : {a.GetPointer(), b.GetPointer()}) {
        // These calls are valid on any operand, so a tree walk can ask each node without casting:
        // no operation and null operands mean that there is nothing below it.
        EXPECT_EQ(node->BooleanOperation(), 0xFFFFFFFFu);
        EXPECT_EQ(node->FirstOperand(), nullptr);
        EXPECT_EQ(node->SecondOperand(), nullptr);
        EXPECT_EQ(node->AxisDirection(), nullptr);
        EXPECT_FALSE(node->IsFeature());
        EXPECT_EQ(node->IsOperand(), 1u);
    }
    EXPECT_TRUE(a->IsPrimitive());
    EXPECT_FALSE(b->IsPrimitive());
    EXPECT_FALSE(result.IsPrimitive());
}

TEST(CsgTrunkTest, KindsFollowTheClassChain) {
    struct Row {
        const char* name;
        std::unique_ptr<RkCsgBooleanOperand> node;
        std::uint32_t type;
        bool primitive;
        bool boolean;
    };
    Row rows[] = {
        {"select", std::make_unique<RkCsgSelect>(), kRkCsgSelectType, false, false},
        {"primitive", std::make_unique<RkCsgPrimitive>(), kRkCsgPrimitiveType, true, false},
        {"boolean result", std::make_unique<RkBooleanResult>(), kRkBooleanResultType, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.node->GetType(), row.type);
        for (std::uint32_t id : {kRkCsgSelectType, kRkCsgBooleanOperandType, kRkBooleanOperandType, 1000041u,
                                 1000040u}) {
            // Primitives and boolean results answer the select id as well, so a match on that id
            // does not prove a plain select node. GetType tells them apart.
            EXPECT_TRUE(row.node->IsOfType(id)) << id;
        }
        EXPECT_EQ(row.node->IsOfType(kRkCsgPrimitiveType), row.primitive);
        EXPECT_EQ(row.node->IsOfType(kRkBooleanResultType), row.boolean);
        EXPECT_FALSE(row.node->IsOfType(kRkOldCsgSolidType));
        EXPECT_FALSE(row.node->IsOfType(1000050u));
    }
}

TEST(CsgTrunkTest, ACopyOwnsItsOwnPlacementAndIdentifiers) {
    RkCsgSelect source;
    // An unusual value, binary 110101, so that a copy which kept just the two named bits would
    // fail.
    source.Flags = 0x35;
    source.Identifiers.Append(7);
    source.Identifiers.Append(9);
    source.Transformation = Translation(1, 2, 3);
    std::unique_ptr<RkCsgBooleanOperand> copy(source.Clone());
    ASSERT_EQ(copy->GetType(), kRkCsgSelectType);
    EXPECT_EQ(copy->Flags, 0x35u);
    // Stops the test on a wrong size, since the entries are read by index next.
    ASSERT_EQ(copy->GetIdentifiers()->size, 2u);
    EXPECT_EQ((*copy->GetIdentifiers())[0], 7u);
    EXPECT_EQ((*copy->GetIdentifiers())[1], 9u);
    ASSERT_TRUE(copy->Transformation);
    EXPECT_NE(copy->Transformation.Get(), source.Transformation.Get());
    // This is the count that an object owned by a single holder reads. The copy's placement is
    // thus its own, not a counted share of the source's.
    EXPECT_EQ(copy->Transformation->GetReferenceCount(), 0xFFFFFFFFu);
    // Moving the source's placement leaves the copy's where it was.
    source.Transformation = Translation(5, 0, 0);
    source.Identifiers.Append(11);
    // Sending the origin through the copy's placement gives back its shift. It must still be (1,
    // 2, 3), not the source's new (5, 0, 0).
    const Point3 moved = Moved(*copy->Transformation, Point3{0, 0, 0});
    EXPECT_DOUBLE_EQ(moved.x, 1.0);
    EXPECT_DOUBLE_EQ(moved.y, 2.0);
    EXPECT_DOUBLE_EQ(moved.z, 3.0);
    // The source now has three identifiers, but the copy keeps its two.
    EXPECT_EQ(copy->Identifiers.size, 2u);

    const RkCsgSelect bare;
    std::unique_ptr<RkCsgBooleanOperand> bareCopy(bare.Clone());
    // A missing placement stays missing: Clone does not put an identity in its place.
    EXPECT_FALSE(bareCopy->Transformation);
    EXPECT_EQ(bareCopy->Identifiers.size, 0u);
}

TEST(CsgTrunkTest, APrimitiveCopyHoldsAnEqualItemOfItsOwn) {
    RkCsgPrimitive source;
    source.RepresentationItem = new RkPoint(Point3{1, 2, 3});
    // Taken from a plain new, the point was adopted by the holder and now reads the single-owner
    // count.
    EXPECT_EQ(source.RepresentationItem->GetReferenceCount(), 0xFFFFFFFFu);
    std::unique_ptr<RkCsgBooleanOperand> copy(source.Clone());
    auto& primitive = dynamic_cast<RkCsgPrimitive&>(*copy);
    ASSERT_TRUE(primitive.RepresentationItem);
    EXPECT_NE(primitive.RepresentationItem.Get(), source.RepresentationItem.Get());
    // The field is typed as the base item, so this cast checks that the clone kept the concrete
    // class and its coordinates.
    const auto* point = dynamic_cast<const RkPoint*>(primitive.RepresentationItem.Get());
    ASSERT_NE(point, nullptr);
    ASSERT_NE(point->GetPoint(), nullptr);
    EXPECT_EQ(point->GetPoint()->x, 1.0);
    EXPECT_EQ(point->GetPoint()->z, 3.0);

    std::unique_ptr<RkCsgBooleanOperand> bare(RkCsgPrimitive().Clone());
    EXPECT_FALSE(dynamic_cast<RkCsgPrimitive&>(*bare).RepresentationItem);
}

TEST(CsgTrunkTest, AnItemHeldElsewhereIsClonedAndAFreshOneAdopted) {
    // The counted pointer brings the count to 1, which marks the point as held when it is assigned
    // below.
    RkgCountedPtr<RkRepresentationItem> shared(new RkPoint(Point3{4, 5, 6}));
    RkCsgPrimitive primitive;
    primitive.RepresentationItem = shared.GetPointer();
    EXPECT_NE(primitive.RepresentationItem.Get(), shared.GetPointer());
    // Still 1: the primitive took a clone and no reference to the original.
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_EQ(dynamic_cast<const RkPoint&>(*primitive.RepresentationItem).GetPoint()->y, 5.0);
    auto* fresh = new RkPoint(Point3{0, 0, 0});
    // Nothing holds this point yet, so the primitive takes over the object itself. It also lets go
    // of the earlier clone, and the test must not delete the new point.
    primitive.RepresentationItem = fresh;
    EXPECT_EQ(primitive.RepresentationItem.Get(), fresh);
}

TEST(CsgTrunkTest, ABooleanResultCopySharesItsOperands) {
    OperandPtr first(new RkCsgPrimitive);
    OperandPtr second(new RkCsgSelect);
    RkBooleanResult source(first.GetPointer(), second.GetPointer(), 2);
    source.Transformation = Translation(0, 0, 1);
    // One reference is the local pointer's and one the source's.
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    {
        // The copy lives in a block of its own, so that its end can be seen in the counts: 3 while
        // it exists, 2 again afterwards.
        std::unique_ptr<RkCsgBooleanOperand> copy(source.Clone());
        ASSERT_EQ(copy->GetType(), kRkBooleanResultType);
        EXPECT_EQ(copy->FirstOperand(), first.GetPointer());
        EXPECT_EQ(copy->SecondOperand(), second.GetPointer());
        EXPECT_EQ(copy->BooleanOperation(), 2u);
        EXPECT_EQ(first->GetReferenceCount(), 3u);
        EXPECT_EQ(second->GetReferenceCount(), 3u);
        ASSERT_TRUE(copy->Transformation);
        // Operands are shared, but the placement is cloned, so moving one result does not move its
        // copy.
        EXPECT_NE(copy->Transformation.Get(), source.Transformation.Get());
    }
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    EXPECT_EQ(second->GetReferenceCount(), 2u);
}

TEST(CsgTrunkTest, TheTrunkMovesNothing) {
    RkCsgSelect node;
    node.Transformation = Translation(1, 0, 0);
    // The argument is the node's own placement. If the call composed the two, the origin would end
    // up at x = 2 instead of 1.
    node.ApplyTransformation(*node.Transformation);
    const Point3 origin = Moved(*node.Transformation, Point3{0, 0, 0});
    EXPECT_DOUBLE_EQ(origin.x, 1.0);
}

TEST(CsgTrunkTest, AnItemRecordsASourceTreeHeldElsewhereAsACopyOfIt) {
    const OperandPtr first(new RkCsgPrimitive);
    // A missing second operand is allowed, and the tree can still be cloned.
    const RkgCountedPtr<RkBooleanResult> root(new RkBooleanResult(first.GetPointer(), nullptr, 4));
    const RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    // The root already has a holder, so the model records a clone. Later changes to the root
    // itself would not reach the model.
    model->SetSourceEntity(root.GetPointer());
    const RkCsgBooleanOperand* source = model->GetSourceEntity();
    ASSERT_NE(source, nullptr);
    EXPECT_NE(source, root.GetPointer());
    EXPECT_EQ(source->GetType(), kRkBooleanResultType);
    EXPECT_EQ(source->BooleanOperation(), 4u);
    // The copy is the root's Clone: a boolean result shares its operands.
    EXPECT_EQ(source->FirstOperand(), first.GetPointer());
    // The local pointer is still the sole holder, so the model does not keep the root alive.
    EXPECT_EQ(root->GetReferenceCount(), 1u);
}

}  // namespace

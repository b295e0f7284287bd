// The B-rep, imported, unsupported and feature-typed primitives in memory:
// kinds, copies and the B-rep primitive's move.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>

#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/SessionTest.h"

namespace {

// Builds four kinds of primitive in memory and checks which type ids they answer, what their
// clones own or share, and how a move reaches the model of a B-rep primitive. Clone returns a raw
// pointer to the base class, which a unique_ptr takes over at once, so the tests cast back to
// reach a kind's own fields. Reference counts tell sharing from owning: a shared object counts its
// holders, while a model owned by its primitive reads 0xFFFFFFFF. The move test is the one that
// runs on the session fixture.
TEST(CsgPlaceholderPrimitivesTest, EachAnswersItsIdAndThePrimitiveChain) {
    struct Row {
        std::unique_ptr<RkCsgBooleanOperand> node;
        std::uint32_t type;
    };
    Row rows[] = {
        {std::make_unique<RkBrepPrimitive>(), kRkBrepPrimitiveType},
        {std::make_unique<RkImportedSolid>(), kRkImportedSolidType},
        {std::make_unique<RkNotSupportedPrimitive>(), kRkNotSupportedPrimitiveType},
        {std::make_unique<RkPrimitiveWithFeatureType>(), kRkPrimitiveWithFeatureTypeType},
    };
    // The rows hold unique_ptrs and cannot be copied, so both loops go by reference.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.node->GetType(), row.type);
        // Compares the four kinds pairwise, 16 answers in all, of which just the four on the
        // diagonal may be true.
        for (const Row& other : rows) {
            EXPECT_EQ(row.node->IsOfType(other.type), other.type == row.type);
        }
        for (const std::uint32_t id : {kRkCsgPrimitiveType, kRkCsgSelectType, kRkCsgBooleanOperandType}) {
            EXPECT_TRUE(row.node->IsOfType(id));
        }
        EXPECT_TRUE(row.node->IsPrimitive());
        // A kind that inherited Clone from a base would come back as that base, and the type check
        // below would fail.
        std::unique_ptr<RkCsgBooleanOperand> copy(row.node->Clone());
        EXPECT_EQ(copy->GetType(), row.type);
    }
    EXPECT_EQ(RkPrimitiveWithFeatureType().FeatureType, 1000121u);
    EXPECT_EQ(RkNotSupportedPrimitive().Text.GetLength(), 0);
}

TEST(CsgPlaceholderPrimitivesTest, CopiesOwnTheModelAndShareTheRest) {
    RkBrepPrimitive brep;
    brep.BrepModel = new RkBrepModel();
    brep.BrepModel->SetSourceType(1000105);
    std::unique_ptr<RkCsgBooleanOperand> brepCopy(brep.Clone());
    const auto& b = static_cast<const RkBrepPrimitive&>(*brepCopy);
    ASSERT_TRUE(b.BrepModel);
    // The addresses must differ while the source type agrees, which proves a deep copy and not a
    // shared model.
    EXPECT_NE(b.BrepModel.Get(), brep.BrepModel.Get());
    EXPECT_EQ(b.BrepModel->GetSourceType(), 1000105u);
    EXPECT_EQ(b.BrepModel->GetReferenceCount(), 0xFFFFFFFFu);
    // The temporary lives until the end of this statement, so the clone has to stand without it. A
    // primitive with no model clones to one with no model.
    std::unique_ptr<RkCsgBooleanOperand> bare(RkBrepPrimitive().Clone());
    EXPECT_FALSE(static_cast<const RkBrepPrimitive&>(*bare).BrepModel);

    RkNotSupportedPrimitive unsupported;
    unsupported.Text = RkString(u"helical sweep");
    std::unique_ptr<RkCsgBooleanOperand> unsupportedCopy(unsupported.Clone());
    EXPECT_EQ(static_cast<const RkNotSupportedPrimitive&>(*unsupportedCopy).Text, RkString(u"helical sweep"));

    RkPrimitiveWithFeatureType typed;
    typed.FeatureType = 77;
    const RkgCountedPtr<RkgCountedObject> reference(new RkStep());
    // The count lives in the object itself, so a raw pointer can be handed to a second counted
    // pointer without splitting the ownership.
    typed.Reference = reference.GetPointer();
    std::unique_ptr<RkCsgBooleanOperand> typedCopy(typed.Clone());
    EXPECT_EQ(static_cast<const RkPrimitiveWithFeatureType&>(*typedCopy).FeatureType, 77u);
    EXPECT_EQ(static_cast<const RkPrimitiveWithFeatureType&>(*typedCopy).Reference.GetPointer(), reference.GetPointer());
    // The three holders are the local pointer, the original and its copy. A deep copy would have
    // left the count at 2.
    EXPECT_EQ(reference->GetReferenceCount(), 3u);
}

TEST(CsgPlaceholderPrimitivesTest, AnImportedSolidCopySharesItsOccurrenceAndOldRelationship) {
    const RkgCountedPtr<RkProductOccurence> occurrence(new RkProductOccurence());
    const RkgCountedPtr<RkProductRelationship> relationship(new RkProductRelationship());
    RkImportedSolid solid;
    solid.SetImportedOccurrence(occurrence.GetPointer());
    // The relationship is attached through a free function and read back the same way, so Clone
    // has to carry this entry over besides the solid's own occurrence.
    SetOldMarkupLinkedItems(solid, relationship.GetPointer());
    std::unique_ptr<RkCsgBooleanOperand> copy(solid.Clone());
    auto& imported = static_cast<RkImportedSolid&>(*copy);
    EXPECT_EQ(imported.ImportedOccurrence(), occurrence.GetPointer());
    EXPECT_EQ(OldMarkupLinkedItems(imported).GetPointer(), relationship.GetPointer());
    // One entry on each solid, both holding the same relationship.
    EXPECT_EQ(relationship->GetReferenceCount(), 3u);

    const RkImportedSolid plain;
    std::unique_ptr<RkCsgBooleanOperand> plainCopy(plain.Clone());
    // A solid that never got an entry answers null, and cloning it must not make one up.
    EXPECT_EQ(OldMarkupLinkedItems(*plainCopy).GetPointer(), nullptr);
    EXPECT_EQ(static_cast<RkImportedSolid&>(*plainCopy).ImportedOccurrence(), nullptr);
}

// Adds nothing to its base. It gives TEST_F a class named after the suite, and a new instance is
// built for each test.
class BrepPrimitiveMoveTest : public palvex::test::SessionTest {};

TEST_F(BrepPrimitiveMoveTest, TheModelTakesACopyOfTheMoveInPlaceOfItsSystem) {
    RkgAxis2Placement frame;
    // The origin comes first, then the X, Y and Z directions. With the standard axes this is a
    // pure shift by 1 along X.
    frame.SetFrame(Point3{1, 0, 0}, Point3{1, 0, 0}, Point3{0, 1, 0}, Point3{0, 0, 1});
    const RkCartesianTransformation3d translation(frame, false, 1.0);
    RkBrepPrimitive primitive;
    primitive.BrepModel = new RkBrepModel();
    primitive.ApplyTransformation(translation);
    RkCoordinateSystem* const system = primitive.BrepModel->GetCoordinateSystem();
    ASSERT_NE(system, nullptr);
    double origin[3] = {0, 0, 0};
    ASSERT_TRUE(system->GetTransformation());
    // The array is overwritten in place: (0, 0, 0) goes in and (1, 0, 0) comes out.
    system->GetTransformation()->TransformPoint(origin, true);
    EXPECT_DOUBLE_EQ(origin[0], 1.0);
    // A second move replaces the system; it is not composed with the first.
    primitive.ApplyTransformation(translation);
    double again[3] = {0, 0, 0};
    // The system is fetched afresh because the second move replaced the one that the earlier
    // pointer named. Composed moves would give 2 here.
    primitive.BrepModel->GetCoordinateSystem()->GetTransformation()->TransformPoint(again, true);
    EXPECT_DOUBLE_EQ(again[0], 1.0);
    // The identity leaves the model without system.
    primitive.ApplyTransformation(RkCartesianTransformation3d());
    // Null also shows that the system left by the earlier moves was removed. Code that reads the
    // system has to allow for this.
    EXPECT_EQ(primitive.BrepModel->GetCoordinateSystem(), nullptr);
    // Without a model there is nothing to move.
    RkBrepPrimitive empty;
    empty.ApplyTransformation(translation);
    // The call has to return without creating a model.
    EXPECT_FALSE(empty.BrepModel);
}

}  // namespace

// Drawing blocks and operators: lists, the placed box and markups of a block
// tree, graphics records, the point estimate, geometry release, copies and
// the depth bound of the walks.

#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/RkGraphicParameters.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "visual/drawing/RkDrwOperator.h"
#include "visual/drawing/RkDrwPicture.h"
#include "visual/drawing/RkDrwVertices.h"

namespace {

using Block = RkgCountedPtr<RkDrawingBlock>;

// Create hands out a raw pointer, and the returned handle takes the reference. The check is an
// EXPECT because the ASSERT macros return without a value and so cannot be used in a function that
// returns one.
Block NewBlock() {
    RkDrawingBlock* raw = nullptr;
    EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
    return Block(raw);
}

RkgCountedPtr<RkCoordinateSystem> System(const Point3& origin, const Point3& xAxis, const Point3& yAxis) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, xAxis, yAxis, 0);
    return RkgCountedPtr<RkCoordinateSystem>(
        new RkCoordinateSystem(new RkCartesianTransformation3d(placement, false, 1.0)));
}

// The handle is of the entity base class, so the result can go straight into AddEntity.
RkgCountedPtr<RkDrwEntity> Vertices(std::initializer_list<Point2> points) {
    RkDrwVertices* raw = nullptr;
    EXPECT_EQ(RkDrwVertices::Create(raw), 0u);
    for (const Point2& p : points) {
        raw->AddPoint(p);
    }
    return RkgCountedPtr<RkDrwEntity>(raw);
}

// The segment is made with dimension 2 because RkDrwCurve refuses a curve of dimension 3. The
// local handle on the segment ends with this function, so the entity lives on with its own
// reference to the curve.
RkgCountedPtr<RkDrwEntity> Line2D(const Point3& a, const Point3& b) {
    RkgCountedPtr<RkgCurve> segment;
    EXPECT_EQ(MakeLineSegment(a, b, 2, segment), 0);
    RkDrwCurve* raw = nullptr;
    EXPECT_EQ(RkDrwCurve::Create(segment.GetPointer(), raw), 0u);
    return RkgCountedPtr<RkDrwEntity>(raw);
}

// The tolerance leaves room for rounding, since a walk may reach the same product through other
// intermediate steps.
void ExpectSameMatrix(const RkMatrix& a, const RkMatrix& b) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a[i], b[i], 1e-12) << i;
    }
}

TEST(DrawingBlock, KindTests) {
    const RkDrawingBlock block;
    const RkDrwOperator op;
    for (std::uint32_t id : {1000163u, 1000162u, 1000050u, 1000041u, 1000040u}) {
        EXPECT_TRUE(block.IsOfType(id)) << id;
        EXPECT_TRUE(op.IsOfType(id)) << id;
    }
    // An operator answers to the block's kinds and to one more of its own, so a test for a block
    // also accepts operators, while a test for 1000169 tells the two apart.
    EXPECT_FALSE(block.IsOfType(1000169));
    EXPECT_TRUE(op.IsOfType(1000169));
    EXPECT_EQ(block.GetType(), 1000163u);
    EXPECT_EQ(op.GetType(), 1000169u);
    EXPECT_EQ(block.GetPRCType(), 0u);
}

TEST(DrawingBlock, EmptinessAndLists) {
    const Block block = NewBlock();
    // A block without content still reports success, but the box comes back reversed, with max
    // below min. A caller has to test for that before using the corners.
    Box3 box;
    EXPECT_EQ(block->ComputePlacedBoundingBox(nullptr, box), 0u);
    EXPECT_LT(box.max.x, box.min.x);
    EXPECT_TRUE(block->IsEmpty());
    EXPECT_TRUE(block->IsEmptyBlock());
    EXPECT_EQ(block->EstimatePointCount(RkGraphicParameters()), 0u);

    // Null handles are refused by all three lists, so nothing has been added when the first real
    // markup goes in below.
    EXPECT_EQ(block->AddEntity(RkgCountedPtr<RkDrwEntity>()), 200u);
    EXPECT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>()), 200u);
    EXPECT_EQ(block->AddBlock(Block()), 200u);
    ASSERT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>(new RkMarkup())), 0u);
    // The two emptiness tests differ: a markup is enough to make IsEmptyBlock false, while IsEmpty
    // looks for entities, also in nested blocks.
    EXPECT_FALSE(block->IsEmptyBlock());
    EXPECT_TRUE(block->IsEmpty()) << "markups do not count";
    EXPECT_NE(block->GetMarkup(0), nullptr);
    EXPECT_EQ(block->GetMarkup(1), nullptr);
    EXPECT_EQ(block->GetEntity(0), nullptr);

    const Block inner = NewBlock();
    ASSERT_EQ(inner->AddEntity(Vertices({Point2(0, 0)})), 0u);
    ASSERT_EQ(block->AddBlock(inner), 0u);
    EXPECT_FALSE(block->IsEmpty()) << "a nested block with an entity";
    EXPECT_EQ(block->GetBlock(0), inner.GetPointer());
}

TEST(DrawingBlock, PlacedMarkupsCarryTheProductOfThePlacements) {
    const Block outer = NewBlock();
    // The outer block shifts by 5 along x and the inner one makes a quarter turn that takes x to
    // y. The two do not commute, so a product taken in the wrong order shows up.
    const auto translation = System(Point3(5, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const auto rotation = System(Point3(0, 0, 0), Point3(0, 1, 0), Point3(-1, 0, 0));
    outer->SetCoordinateSystem(translation.GetPointer());
    RkMarkup* const own = new RkMarkup();
    ASSERT_EQ(outer->AddMarkup(RkgCountedPtr<RkMarkup>(own)), 0u);
    const Block inner = NewBlock();
    inner->SetCoordinateSystem(rotation.GetPointer());
    RkMarkup* const nested = new RkMarkup();
    ASSERT_EQ(inner->AddMarkup(RkgCountedPtr<RkMarkup>(nested)), 0u);
    ASSERT_EQ(outer->AddBlock(inner), 0u);

    RkgArray<RkMarkup*> markups;
    RkgArray<RkMatrix*> matrices;
    markups.Append(nullptr);  // pre-filled: the call starts afresh
    ASSERT_EQ(outer->GetPlacedMarkups(nullptr, markups, matrices), 0u);
    ASSERT_EQ(markups.size, 2u);
    ASSERT_EQ(matrices.size, 2u);
    EXPECT_EQ(markups.data[0], own);
    EXPECT_EQ(markups.data[1], nested);
    RkMatrix p;
    RkMatrix l;
    ASSERT_EQ(translation->GetMatrix(p), 0u);
    ASSERT_EQ(rotation->GetMatrix(l), 0u);
    ASSERT_NE(matrices.data[0], nullptr);
    ASSERT_NE(matrices.data[1], nullptr);
    ExpectSameMatrix(*matrices.data[0], p);
    // The outer placement stands on the left, so a nested point is turned first and shifted
    // second: (1,0,0) becomes (0,1,0) and then (5,1,0). The other order would give (0,6,0).
    ExpectSameMatrix(*matrices.data[1], p * l);
    // The matrices belong to the caller, who deletes them after use. The markups stay owned by
    // their blocks and must not be deleted here.
    for (std::uint32_t i = 0; i < matrices.size; ++i) {
        delete matrices.data[i];
    }

    const Block bare = NewBlock();
    ASSERT_EQ(bare->AddMarkup(RkgCountedPtr<RkMarkup>(new RkMarkup())), 0u);
    // Both arrays still hold the entries of the previous call, whose matrices are already deleted.
    // One entry afterwards shows that the old ones are dropped and not appended to. A null matrix
    // stands for no placement, so callers check it before reading through it.
    ASSERT_EQ(bare->CollectEmbeddedMarkups(nullptr, markups, matrices), 0u);
    ASSERT_EQ(matrices.size, 1u);
    EXPECT_EQ(matrices.data[0], nullptr) << "unplaced: no matrix";
}

TEST(DrawingBlock, BoxOfPlacedEntitiesAndAFailingEntity) {
    const Block block = NewBlock();
    const auto shift = System(Point3(10, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    block->SetCoordinateSystem(shift.GetPointer());
    ASSERT_EQ(block->AddEntity(Vertices({Point2(0, 0), Point2(1, 1)})), 0u);
    ASSERT_EQ(block->AddEntity(Vertices({Point2(5, 5)})), 0u);
    Box3 box;
    // The points (0,0), (1,1) and (5,5) span 0 to 5 on both axes, and the shift by 10 moves x to
    // 10 to 15 while y stays.
    ASSERT_EQ(block->ComputePlacedBoundingBox(nullptr, box), 0u);
    EXPECT_EQ(box.min.x, 10.0);
    EXPECT_EQ(box.min.y, 0.0);
    EXPECT_EQ(box.max.x, 15.0);
    EXPECT_EQ(box.max.y, 5.0);
    // The array form holds the min corner in the first three values and the max corner in the last
    // three, so index 0 is min x and index 4 is max y.
    double values[6] = {};
    ASSERT_EQ(block->ComputeBoundingBox(values, 0), 0u);
    EXPECT_EQ(values[0], 10.0);
    EXPECT_EQ(values[4], 5.0);

    // A space curve without a plane can be created and added, but it cannot give a box. Its code
    // 200 becomes the result of the whole block, and the extents of the two good entities are not
    // handed out as a partial box.
    RkDrwCurve3D* planeless = nullptr;
    ASSERT_EQ(RkDrwCurve3D::Create(nullptr, nullptr, planeless), 0u);
    ASSERT_EQ(block->AddEntity(RkgCountedPtr<RkDrwEntity>(planeless)), 0u);
    EXPECT_EQ(block->ComputePlacedBoundingBox(nullptr, box), 200u);
    EXPECT_LT(box.max.x, box.min.x) << "the box stays empty";
}

TEST(DrawingBlock, EstimateCountsNestedBlocksAndEntities) {
    const Block block = NewBlock();
    ASSERT_EQ(block->AddEntity(Vertices({Point2(0, 0), Point2(1, 0), Point2(2, 0)})), 0u);
    const Block inner = NewBlock();
    ASSERT_EQ(inner->AddEntity(Line2D(Point3(0, 0, 0), Point3(1, 0, 0))), 0u);
    ASSERT_EQ(block->AddBlock(inner), 0u);
    // Three vertices of the block itself and two end points of the line in the nested block make
    // 5.
    EXPECT_EQ(block->EstimatePointCount(RkGraphicParameters()), 5u);
}

TEST(DrawingBlock, ReleaseGeometryKeepsGraphicsAndPictures) {
    const Block block = NewBlock();
    const RkgCountedPtr<RkDrwEntity> curve = Line2D(Point3(0, 0, 0), Point3(1, 0, 0));
    curve->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 3, 0xFFFF));
    const RkgCountedPtr<RkDrwEntity> picture(new RkDrwPicture());
    ASSERT_EQ(block->AddEntity(curve), 0u);
    ASSERT_EQ(block->AddEntity(picture), 0u);
    block->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(), 7, 0xFFFF));

    // The block's own record comes first, then one entry per entity in list order. An entity
    // without a record still takes a null entry, so entity i stays at position i + 1.
    RkgArray<const RkSpecificBaseData*> records;
    ASSERT_EQ(block->GetGraphicsRecords(records), 0u);
    ASSERT_EQ(records.size, 3u);
    EXPECT_EQ(records.data[0], block->GetSpecificBaseData());
    EXPECT_EQ(records.data[1], curve->GetSpecificBaseData());
    EXPECT_EQ(records.data[2], nullptr);

    // Releasing drops the curve but keeps its slot, so the picture is still entity 1 and the count
    // stays 2. The curve's record is copied because the block no longer holds the curve it came
    // from.
    ASSERT_EQ(block->ReleaseGeometry(), 0u);
    EXPECT_EQ(block->GetEntity(0), nullptr);
    const RkSpecificBaseData* kept = block->GetEntityGraphics(0);
    ASSERT_NE(kept, nullptr);
    EXPECT_NE(kept, curve->GetSpecificBaseData()) << "a copy";
    EXPECT_EQ(kept->GetLayerIndex(), 3);
    EXPECT_EQ(block->GetEntity(1), picture.GetPointer());
    EXPECT_EQ(block->GetEntityCount(), 2u);
    EXPECT_EQ(block->GetEntityGraphics(2), nullptr);
    EXPECT_TRUE(block->IsEmpty()) << "a released block is tessellated already";

    // A second release finds no curve in slot 0 to copy from. It must leave the kept record alone,
    // and pointers to that record stay valid.
    ASSERT_EQ(block->ReleaseGeometry(), 0u);
    EXPECT_EQ(block->GetEntityGraphics(0), kept) << "the second call keeps the first copies";
}

TEST(DrawingBlock, CloneKeepsEntitiesOnly) {
    const Block block = NewBlock();
    ASSERT_EQ(block->AddEntity(Vertices({Point2(0, 0)})), 0u);
    ASSERT_EQ(block->AddMarkup(RkgCountedPtr<RkMarkup>(new RkMarkup())), 0u);
    ASSERT_EQ(block->AddBlock(NewBlock()), 0u);
    // Clone and ShallowCopy give the same result here: the entity is shared by pointer, and
    // markups and nested blocks are left out. Both return the base type, hence the cast before the
    // handle takes ownership.
    for (RkRepresentationItem* copy : {block->Clone(), block->ShallowCopy()}) {
        const RkgCountedPtr<RkDrawingBlock> owned(static_cast<RkDrawingBlock*>(copy));
        EXPECT_EQ(owned->GetEntityCount(), 1u);
        EXPECT_EQ(owned->GetEntity(0), block->GetEntity(0));
        EXPECT_EQ(owned->GetMarkupCount(), 0u);
        EXPECT_EQ(owned->GetBlockCount(), 0u);
    }
    EXPECT_EQ(block->CheckValidity(), 0u);
}

TEST(DrawingOperator, ValidityKindAndOperand) {
    RkDrwOperator op;
    // The kind is checked before the operand: without a kind the answer is 0xFFFFFFFF, with a kind
    // but no operand it is 200, and with both it is 0.
    EXPECT_EQ(op.CheckValidity(), 0xFFFFFFFFu);
    ASSERT_EQ(op.SetKind(3), 0u);
    EXPECT_EQ(op.CheckValidity(), 200u);
    EXPECT_EQ(op.SetOperand(RkgCountedPtr<RkgCountedObjectWithType>()), 200u);
    const RkgCountedPtr<RkgCountedObjectWithType> operand(NewBlock());
    ASSERT_EQ(op.SetOperand(operand), 0u);
    EXPECT_EQ(op.CheckValidity(), 0u);
    // 0xFFFFFFFF is the value of an unset kind, so it cannot be set, and the refusal leaves kind 3
    // in place.
    EXPECT_EQ(op.SetKind(0xFFFFFFFF), 20u);
    EXPECT_EQ(op.GetKind(), 3u);

    const RkgCountedPtr<RkDrwOperator> clone(static_cast<RkDrwOperator*>(op.Clone()));
    EXPECT_EQ(clone->GetKind(), 3u);
    EXPECT_EQ(clone->GetOperand(), operand) << "shared";
    // Building from a plain block leaves kind and operand unset; the source block does not become
    // the operand.
    const RkDrwOperator fromBlock(*NewBlock());
    EXPECT_EQ(fromBlock.GetKind(), 0xFFFFFFFFu);
    EXPECT_TRUE(fromBlock.GetOperand().IsNull());
}

TEST(DrawingBlock, WalksStopAtTheDepthBound) {
    const Block root = NewBlock();
    RkDrawingBlock* tip = root.GetPointer();
    // The local handle `next` ends with each pass, so a new block lives on just through the
    // reference its parent took in AddBlock. The loop hangs kMaxWalkDepth blocks below the root,
    // which makes kMaxWalkDepth + 1 levels.
    for (std::uint32_t depth = 0; depth < palvex::detail::kMaxWalkDepth; ++depth) {
        const Block next = NewBlock();
        ASSERT_EQ(tip->AddBlock(next), 0u);
        tip = next.GetPointer();
    }
    Box3 box;
    EXPECT_THROW(root->ComputePlacedBoundingBox(nullptr, box), RkStrongAssertFailed);
    EXPECT_THROW(root->EstimatePointCount(RkGraphicParameters()), RkStrongAssertFailed);
    EXPECT_THROW(root->IsEmpty(), RkStrongAssertFailed);
    RkgArray<RkMarkup*> markups;
    RkgArray<RkMatrix*> matrices;
    EXPECT_THROW(root->GetPlacedMarkups(nullptr, markups, matrices), RkStrongAssertFailed);
    EXPECT_THROW(root->ReleaseGeometry(), RkStrongAssertFailed);
    // One level less is walked.
    const Block shallow = NewBlock();
    // This takes the chain from its third level on, kMaxWalkDepth - 1 blocks, and puts one new
    // block on top. That is kMaxWalkDepth levels, the deepest tree a walk accepts. The shared part
    // now has two parents, which the counted handles allow.
    ASSERT_EQ(shallow->AddBlock(RkgCountedPtr<RkDrawingBlock>(root->GetBlock(0)->GetBlock(0))), 0u);
    EXPECT_TRUE(shallow->IsEmpty());
}

}  // namespace

// A CSG solid in the native format with its tree and the result its source
// system computed: a block minus a cylinder, recorded and not evaluated,
// over the B-rep of a cube that the test hands over as the reader's.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "legacy/RkOldCsgSolid.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/TopoContextTables.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"

namespace {

// Wraps a boolean tree in a solid, writes it and reads it back step by step: topology tables, type
// id, then Deserialize on an empty solid. The order matters on both sides. PrepareSerialize has to
// run on the writer's context before its tables are written, and the reader needs those tables
// loaded before the solid whose B-rep refers to them. Tree and stored result are separate data,
// and the tests check that neither is derived from the other.
class NativeCsgSolidTest : public palvex::test::SessionTest {};

// Returns a new tree that the caller hands to a solid. Operand order counts, as the cylinder is
// taken from the block. At height 12 from z = -1 the cylinder reaches z = 11, longer than the
// block's edge of 10.
RkBooleanResult* BoxMinusCylinder() {
    auto* block = new RkBlock;
    block->XLength = block->YLength = block->ZLength = 10;
    auto* cylinder = new RkRightCircularCylinder;
    cylinder->Origin = Point3{5, 5, -1};
    cylinder->Axis = Point3{0, 0, 1};
    cylinder->Height = 12;
    cylinder->Radius = 2;
    return new RkBooleanResult(block, cylinder, 2);
}

TEST_F(NativeCsgSolidTest, ABoxMinusACylinderTravelsWithTreeAndStoredResult) {
    for (const std::uint32_t version : {5000u, 8227u}) {
        SCOPED_TRACE(version);
        const palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
        // Held here as well as by the solid, so the pointer comparison below has a live object to
        // compare with.
        const RkgCountedPtr<RkOldPureBrep> result(new RkOldBrep(cube.data));
        const RkgCountedPtr<RkOldCsgSolid> solid(new RkOldCsgSolid(BoxMinusCylinder(), result.GetPointer()));
        // The solid is the very result the reader handed over.
        EXPECT_EQ(solid->GetBrepItem(), result.GetPointer());

        palvex::test::PrcEntityWriter writer(version);
        solid->PrepareSerialize(writer.context);
        const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& out) {
            WriteTopoItemTableList(writer.context.TopoContexts(), out);
            solid->Serialize(out);
        });
        palvex::test::PrcEntityReader reader(bits, version);
        ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
        std::uint32_t type = 0;
        // The type id is taken off by hand because Deserialize starts behind it.
        ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
        ASSERT_EQ(type, kRkOldCsgSolidType);
        const RkgCountedPtr<RkOldCsgSolid> read(new RkOldCsgSolid());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);

        const RkCsgBooleanOperand* root = read->GetRoot();
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(root->BooleanOperation(), 2u);
        // The pointer cast gives null for another class, so the assertion also checks which
        // operand came first.
        const auto* block = dynamic_cast<const RkBlock*>(root->FirstOperand());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->ZLength, 10.0);
        const auto* cylinder = dynamic_cast<const RkRightCircularCylinder*>(root->SecondOperand());
        ASSERT_NE(cylinder, nullptr);
        EXPECT_EQ(cylinder->Radius, 2.0);
        EXPECT_EQ(cylinder->Origin.z, -1.0);
        // The stored result is kept as it was: six faces, no hole cut.
        ASSERT_NE(read->GetBrepItem(), nullptr);
        ASSERT_NE(read->GetBrepItem()->GetBrepData(), nullptr);
        // A cube has six faces. Evaluating the tree would add at least the wall of the hole, so a
        // count of 6 shows that the stored B-rep was left alone.
        EXPECT_EQ(read->GetBrepItem()->GetBrepData()->FaceCount(), 6u);
    }
}

// Asks for the result both before writing and after reading, so neither the getters nor the round
// trip may produce one from the tree.
TEST_F(NativeCsgSolidTest, APureCsgSolidHasNoResultAndNoneIsMade) {
    const RkgCountedPtr<RkOldPureCsgSolid> solid(new RkOldPureCsgSolid(BoxMinusCylinder()));
    RkOldPureCsgSolid& pure = *solid;
    EXPECT_EQ(pure.GetBrepItem(), nullptr);
    EXPECT_EQ(pure.GetPolyItem(), nullptr);
    // Written as a CSG solid without result, it reads back without one.
    palvex::test::PrcEntityWriter writer(5000);
    pure.PrepareSerialize(writer.context);
    const std::vector<std::uint8_t> bits = writer.Write([&](RkSerialization& out) {
        WriteTopoItemTableList(writer.context.TopoContexts(), out);
        pure.Serialize(out);
    });
    palvex::test::PrcEntityReader reader(bits, 5000);
    ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
    std::uint32_t type = 0;
    ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
    // The record carries the CSG solid's type id, not one of the pure solid's own, which is why it
    // is read into an RkOldCsgSolid below.
    EXPECT_EQ(type, kRkOldCsgSolidType);
    const RkgCountedPtr<RkOldCsgSolid> read(new RkOldCsgSolid());
    ASSERT_EQ(read->Deserialize(reader.stream), 1u);
    ASSERT_NE(read->GetRoot(), nullptr);
    // The tree has to survive even though there is no result beside it.
    EXPECT_EQ(read->GetRoot()->GetType(), kRkBooleanResultType);
    EXPECT_EQ(read->GetBrepItem(), nullptr);
}

}  // namespace

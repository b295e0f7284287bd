// The three CSG solids' native records at versions on both sides of the PRC
// base block (6300): each reads back through the native factory as the class
// its type id names, and what was read writes the same bytes again. The pure
// solid has no record of its own: it is laid down as a CSG solid without
// result, base block included.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldPolyBrep.h"
#include "legacy/brep/RkOldPureBrep.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/TopoContextTables.h"
#include "support/LegacyCsgStreams.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::LegacyCsgTarget;

class NativeCsgSolidRecordTest : public palvex::test::SessionTest {};

RkBooleanResult* BlockMinusCylinder() {
    auto* block = new RkBlock;
    block->XLength = block->YLength = block->ZLength = 10;
    auto* cylinder = new RkRightCircularCylinder;
    cylinder->Origin = Point3{5, 5, -1};
    cylinder->Axis = Point3{0, 0, 1};
    cylinder->Height = 12;
    cylinder->Radius = 2;
    return new RkBooleanResult(block, cylinder, 2);
}

// A name and a CAD identifier without persistent one: the record whose CAD
// identifier travels beside the base block below 6300, and inside it from.
void Name(RkRepresentationItem& item, const char16_t* name) {
    item.SetName(name);
    RkSpecificBaseData* const record = item.GetSpecificBaseData();
    ASSERT_NE(record, nullptr);
    record->Identifiers().CadIdentifier = 77;
}

struct Written {
    std::vector<std::uint8_t> bits;
    std::uint32_t status = 0;
};

// The solid's record, after the topology tables its result refers to.
Written Write(RkRepresentationItem& solid, std::uint32_t version) {
    palvex::test::PrcEntityWriter writer(version);
    solid.PrepareSerialize(writer.context);
    Written written;
    written.bits = LegacyCsgBits(
        LegacyCsgTarget{version, &writer.context, nullptr},
        [&](RkSerialization& out) {
            WriteTopoItemTableList(writer.context.TopoContexts(), out);
            solid.Serialize(out);
        },
        &written.status);
    return written;
}

struct Read {
    std::uint32_t answer = 0;
    std::uint32_t status = 0;
    RkgCountedPtr<RkgCountedObjectWithType> object;
};

// Through the factory, the legacy solid kept as written.
Read ReadBack(const std::vector<std::uint8_t>& bits, std::uint32_t version) {
    LegacyCsgReader reader(bits, version);
    Read read;
    if (ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream) != 1) {
        read.status = reader.Status();
        return read;
    }
    read.answer = palvex::detail::CreateObjectFromTypeIdAs(reader.stream, read.object, false);
    read.status = reader.Status();
    return read;
}

struct Row {
    const char* what;
    std::function<RkOldPureCsgSolid*()> make;
    std::uint32_t readType;
    std::uint32_t faces;  // of the stored B-rep result
    bool faceted;
};

const Row kRows[] = {
    {"pure solid", [] { return new RkOldPureCsgSolid(BlockMinusCylinder()); }, kRkOldCsgSolidType, 0, false},
    {"CSG solid with B-rep result",
     [] {
         const palvex::test::SolidFixture cube = palvex::test::UnitCube(true);
         return new RkOldCsgSolid(BlockMinusCylinder(), new RkOldBrep(cube.data));
     },
     kRkOldCsgSolidType, 6, false},
    {"faceted CSG solid",
     [] { return new RkOldFacetedCsgSolid(BlockMinusCylinder(), new RkOldPolyBrep()); },
     kRkOldFacetedCsgSolidType, 0, true},
};

constexpr std::uint32_t kVersions[] = {3100, 4350, 6299, 6300, 7043, 8227};

TEST_F(NativeCsgSolidRecordTest, EverySolidReadsBackAsItsRecordsClassAndRewritesTheSameBytes) {
    for (const Row& row : kRows) {
        for (const std::uint32_t version : kVersions) {
            SCOPED_TRACE(testing::Message() << row.what << " at " << version);
            const RkgCountedPtr<RkOldPureCsgSolid> solid(row.make());
            Name(*solid, u"csg");
            const Written first = Write(*solid, version);
            ASSERT_EQ(first.status, 0u);

            const Read read = ReadBack(first.bits, version);
            ASSERT_EQ(read.answer, 1u);
            EXPECT_EQ(read.status, 0u);
            ASSERT_TRUE(read.object);
            ASSERT_EQ(read.object->GetType(), row.readType);
            auto& back = static_cast<RkOldPureCsgSolid&>(*read.object);
            // The base block: the name came through, and the CAD identifier
            // wherever the block has room for it (the PRC base content has
            // none before 7043).
            ASSERT_NE(back.GetName(), nullptr);
            EXPECT_EQ(back.GetNameCopy(), RkString(u"csg"));
            ASSERT_NE(back.GetSpecificBaseData(), nullptr);
            const bool cadIdentifierTravels = version < 6300 || version >= 7043;
            EXPECT_EQ(back.GetSpecificBaseData()->Identifiers().CadIdentifier, cadIdentifierTravels ? 77u : 0u);
            // The tree.
            const RkCsgBooleanOperand* root = back.GetRoot();
            ASSERT_NE(root, nullptr);
            EXPECT_EQ(root->BooleanOperation(), 2u);
            const auto* cylinder = dynamic_cast<const RkRightCircularCylinder*>(root->SecondOperand());
            ASSERT_NE(cylinder, nullptr);
            EXPECT_EQ(cylinder->Radius, 2.0);
            EXPECT_EQ(cylinder->Origin.z, -1.0);
            // The result, as it was.
            if (row.faces != 0) {
                ASSERT_NE(back.GetBrepItem(), nullptr);
                ASSERT_NE(back.GetBrepItem()->GetBrepData(), nullptr);
                EXPECT_EQ(back.GetBrepItem()->GetBrepData()->FaceCount(), row.faces);
            } else {
                EXPECT_EQ(back.GetBrepItem(), nullptr);
            }
            EXPECT_EQ(back.GetPolyItem() != nullptr, row.faceted);

            const Written again = Write(back, version);
            EXPECT_EQ(again.status, 0u);
            EXPECT_EQ(again.bits, first.bits);
        }
    }
}

// The pure solid's record is the CSG solid's without result, byte for byte,
// whatever its base block holds.
TEST_F(NativeCsgSolidRecordTest, APureSolidWritesTheRecordOfACsgSolidWithoutResult) {
    for (const bool named : {false, true}) {
        for (const std::uint32_t version : kVersions) {
            SCOPED_TRACE(testing::Message() << (named ? "named" : "bare") << " at " << version);
            RkgCountedPtr<RkCsgBooleanOperand> root(BlockMinusCylinder());
            const RkgCountedPtr<RkOldPureCsgSolid> pure(new RkOldPureCsgSolid(root.GetPointer()));
            const RkgCountedPtr<RkOldCsgSolid> csg(new RkOldCsgSolid(root.GetPointer(), nullptr));
            if (named) {
                Name(*pure, u"tree");
                Name(*csg, u"tree");
            }
            const Written pureBits = Write(*pure, version);
            const Written csgBits = Write(*csg, version);
            EXPECT_EQ(pureBits.status, 0u);
            EXPECT_EQ(pureBits.bits, csgBits.bits);
        }
    }
}

// A pure solid asked to read its own record reads it as the CSG solid's.
TEST_F(NativeCsgSolidRecordTest, APureSolidReadsItsOwnRecord) {
    for (const std::uint32_t version : kVersions) {
        SCOPED_TRACE(version);
        const RkgCountedPtr<RkOldPureCsgSolid> solid(new RkOldPureCsgSolid(BlockMinusCylinder()));
        Name(*solid, u"own");
        const Written written = Write(*solid, version);
        LegacyCsgReader reader(written.bits, version);
        ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1u);
        std::uint32_t type = 0;
        ASSERT_EQ(reader.stream.ReadTypeId(type), 1u);
        ASSERT_EQ(type, kRkOldCsgSolidType);
        const RkgCountedPtr<RkOldPureCsgSolid> read(new RkOldPureCsgSolid());
        ASSERT_EQ(read->Deserialize(reader.stream), 1u);
        std::uint32_t hasResult = 1;
        ASSERT_EQ(reader.stream.ReadBoolean(hasResult), 1u);
        EXPECT_EQ(hasResult, 0u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_NE(read->GetRoot(), nullptr);
        EXPECT_EQ(read->GetRoot()->GetType(), kRkBooleanResultType);
        EXPECT_EQ(read->GetNameCopy(), RkString(u"own"));
        EXPECT_EQ(written.bits, Write(*read, version).bits);
    }
}

}  // namespace

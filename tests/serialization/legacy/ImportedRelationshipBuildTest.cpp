// An imported solid in an old file: a CSG tree of an assembly's part holds a
// solid that stands for another definition's shape, recorded in 6130 streams
// by a product relationship. Read back, the relationship is kept and the
// imported definition records the solid; the assembly build makes the
// imported definition's occurrence, points the solid at it and drops the
// relationship.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkPoint.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "markup/RkOldMarkupLinkedItem.h"
#include "model/RkFileStructure.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkProductInformationGeneric.h"
#include "model/options/RkReadParameters.h"
#include "model/structure/RkImportedSolidCollection.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "streaming/RkNativeObjectFactory.h"
#include "serialization/legacy/RkCsgStreaming.h"
#include "support/LegacyCsgStreams.h"
#include "support/NativeRecordReads.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::LegacyCsgBits;
using palvex::test::LegacyCsgReader;
using palvex::test::LegacyCsgTarget;
using palvex::test::Unsigned;

constexpr std::uint32_t kOldVersion = 6130;

class ImportedRelationshipBuildTest : public palvex::test::SessionTest {};

// The model file with the assembly P and the part D whose solid P imports.
struct Assembly {
    Assembly() {
        assembly = Definition("asm.prt");
        part = Definition("bolt.prt");
        part->AddRepresentationItem(RkgCountedPtr<RkRepresentationItem>(point.GetPointer()));
    }
    RkProductDefinition* Definition(const char* fileName) {
        auto* information = new RkProductInformationGeneric;
        information->SetFileName(RkString(fileName));
        auto* definition = new RkProductDefinition(information);
        model->AddProductDefinition(definition);
        return definition;
    }

    RkgCountedPtr<RkModelFile> model{new RkModelFile};
    RkgCountedPtr<RkPoint> point{new RkPoint};
    RkProductDefinition* assembly = nullptr;
    RkProductDefinition* part = nullptr;
};

// A pure CSG solid: a block minus an imported solid that keeps a relationship
// to `imported`, written at 6130 in the stream bound to the model file.
std::vector<std::uint8_t> OldSolidStream(Assembly& assembly) {
    auto* imported = new RkImportedSolid;
    const RkgCountedPtr<RkProductRelationship> relationship(
        new RkProductRelationship(RkgCountedPtr<RkStep>(assembly.part), nullptr, nullptr));
    SetOldMarkupLinkedItems(*imported, relationship.GetPointer());
    auto* block = new RkBlock;
    block->XLength = block->YLength = block->ZLength = 10;
    const RkgCountedPtr<RkOldPureCsgSolid> solid(new RkOldPureCsgSolid(new RkBooleanResult(block, imported, 2)));
    RkSerializationWriteContext context(kOldVersion);
    solid->PrepareSerialize(context);
    std::uint32_t status = 0;
    const std::vector<std::uint8_t> bits = LegacyCsgBits(
        LegacyCsgTarget{kOldVersion, &context, assembly.model.GetPointer()},
        [&](RkSerialization& s) { solid->Serialize(s); }, &status);
    EXPECT_EQ(status, 0u);
    return bits;
}

// The imported solids of the definition's items, as the build finds them.
RkgArray<RkImportedSolid*> ImportedSolids(const RkProductDefinition& definition) {
    RkgArray<RkImportedSolid*> solids;
    CollectImportedSolids(definition, solids);
    return solids;
}

TEST_F(ImportedRelationshipBuildTest, TheBuildMakesTheImportedOccurrenceAndLinksTheSolidToIt) {
    struct Row {
        const char* what;
        // The item factory of a definition's read upgrades the legacy solid to
        // a B-rep model holding the tree as its source; a replica's keeps it.
        bool upgrade;
        std::uint32_t itemType;
    };
    const Row rows[] = {
        {"the solid as a definition's read gives it", true, kRkBrepModelType},
        {"the solid kept as written", false, kRkOldCsgSolidType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Assembly assembly;
        const std::vector<std::uint8_t> bits = OldSolidStream(assembly);

        LegacyCsgReader reader(bits, kOldVersion, assembly.model.GetPointer());
        RkgCountedPtr<RkgCountedObjectWithType> object;
        ASSERT_EQ(palvex::detail::CreateObjectFromTypeIdAs(reader.stream, object, row.upgrade), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_TRUE(object);
        ASSERT_TRUE(object->IsOfType(row.itemType));
        assembly.assembly->AddRepresentationItem(
            RkgCountedPtr<RkRepresentationItem>(static_cast<RkRepresentationItem*>(object.GetPointer())));

        // Read: the relationship is kept and the part lists the solid.
        const RkgArray<RkImportedSolid*> found = ImportedSolids(*assembly.assembly);
        ASSERT_EQ(found.size, 1u);
        RkImportedSolid& solid = *found.data[0];
        const RkgCountedPtr<RkgCountedObject> kept = OldMarkupLinkedItems(solid);
        const auto* relationship = dynamic_cast<const RkProductRelationship*>(kept.GetPointer());
        ASSERT_NE(relationship, nullptr);
        EXPECT_EQ(relationship->GetRelatedDefinition(), assembly.part);
        EXPECT_NE(assembly.part->Fathers().Find(RkgCountedPtr<RkStep>(&solid)), -1);
        EXPECT_EQ(solid.ImportedOccurrence(), nullptr);

        RkReadParameters parameters;
        const RkInfoLoadFile record(RkString("asm.prt"), &parameters);
        ASSERT_EQ(assembly.model->BuildAssemblyTree(record, false), 0u);

        // The part is no root: the imported solid is its father.
        ASSERT_EQ(assembly.model->ProductOccurences().size, 1u);
        const RkProductOccurence& root = *assembly.model->ProductOccurences().data[0];
        ASSERT_NE(root.GetPartDefinition(), nullptr);
        ASSERT_EQ(root.GetPartDefinition()->RepresentationItems().size, 1u);
        EXPECT_EQ(root.GetPartDefinition()->RepresentationItems().data[0].GetPointer(), object.GetPointer());
        // An imported occurrence is none of the assembly's sons.
        EXPECT_EQ(root.Sons().size, 0u);

        // The solid names the part's occurrence, which holds the part's shape,
        // in a file structure of the part's file; the relationship is gone.
        RkProductOccurence* const occurrence = solid.ImportedOccurrence();
        ASSERT_NE(occurrence, nullptr);
        ASSERT_NE(occurrence->GetProductInformation(), nullptr);
        EXPECT_EQ(*occurrence->GetProductInformation()->GetFileName(), RkString("bolt.prt"));
        ASSERT_NE(occurrence->GetPartDefinition(), nullptr);
        ASSERT_EQ(occurrence->GetPartDefinition()->RepresentationItems().size, 1u);
        EXPECT_EQ(occurrence->GetPartDefinition()->RepresentationItems().data[0].GetPointer(),
                  assembly.point.GetPointer());
        ASSERT_EQ(assembly.model->FileStructures().size, 2u);
        const RkProductOccurenceList& structure = assembly.model->FileStructures().data[1]->ProductOccurences();
        ASSERT_EQ(structure.size, 1u);
        EXPECT_EQ(structure.data[0].GetPointer(), occurrence);
        EXPECT_FALSE(OldMarkupLinkedItems(solid));
    }
}

// Below 6131 the solid's record ends in the older layout its reader takes:
// the relationship it keeps follows, so a solid read from such a stream
// writes the same record again; from 6131 the occurrence position alone.
TEST_F(ImportedRelationshipBuildTest, TheKeptRelationshipTravelsInTheOlderLayoutOnly) {
    for (const std::uint32_t version : {kOldVersion, kOldVersion + 1}) {
        for (const bool withRelationship : {true, false}) {
            SCOPED_TRACE(testing::Message() << version << (withRelationship ? " with" : " without") << " relationship");
            Assembly assembly;
            const RkgCountedPtr<RkImportedSolid> solid(new RkImportedSolid);
            if (withRelationship) {
                const RkgCountedPtr<RkProductRelationship> relationship(
                    new RkProductRelationship(RkgCountedPtr<RkStep>(assembly.part), nullptr, nullptr));
                SetOldMarkupLinkedItems(*solid, relationship.GetPointer());
            }
            const auto write = [&](RkStep& written) {
                RkSerializationWriteContext context(version);
                written.PrepareSerialize(context);
                std::uint32_t status = 0;
                const std::vector<std::uint8_t> bits = LegacyCsgBits(
                    LegacyCsgTarget{version, &context, assembly.model.GetPointer()},
                    [&](RkSerialization& s) {
                        written.Serialize(s);
                        s.WriteUnsignedInteger(0xBEEF);
                    },
                    &status);
                EXPECT_EQ(status, 0u);
                return bits;
            };
            const std::vector<std::uint8_t> bits = write(*solid);

            LegacyCsgReader reader(bits, version, assembly.model.GetPointer());
            RkStep* out = nullptr;
            ASSERT_EQ(CreateCsgObjectFromTypeId(reader.stream, out), 1u);
            const RkgCountedPtr<RkStep> read(out);
            EXPECT_EQ(Unsigned(reader.stream), 0xBEEFu);
            EXPECT_EQ(reader.Status(), 0u);
            const RkgCountedPtr<RkgCountedObject> kept = OldMarkupLinkedItems(*read);
            const auto* relationship = dynamic_cast<const RkProductRelationship*>(kept.GetPointer());
            const bool travels = withRelationship && version < 6131;
            ASSERT_EQ(relationship != nullptr, travels);
            if (travels) {
                EXPECT_EQ(relationship->GetRelatedDefinition(), assembly.part);
                EXPECT_NE(assembly.part->Fathers().Find(read), -1);
            }
            EXPECT_EQ(write(*read), bits);
        }
    }
}

}  // namespace

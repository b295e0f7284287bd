// One markup of each semantic family (balloon, datum, GD&T, dimension,
// locator, measurement point, line and spot welding, roughness, fastener)
// in a PRC file and back with the interpretation option: each comes back as
// its class with every member its own-format record carries, its leader, and
// the text properties they all share as one object.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkRow.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "model/RkAnnotationEntity.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupModels.h"
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

class PrcMarkupFamiliesFileTest : public palvex::test::SessionTest {
protected:
    palvex::test::TempTree tree;
};

using palvex::test::BuildFamilies;
using palvex::test::Families;

// A markup's own-format record at 8227 with nothing shared through tables:
// every member the layout carries, so that two markups with equal records
// hold equal members.
std::vector<std::uint8_t> Record(RkMarkup& markup) {
    RkSerializationWriteContext context(8227);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) {
        markup.Serialize(s);
        EXPECT_EQ(s.GetStatus(), 0u);
    });
}

}  // namespace

TEST_F(PrcMarkupFamiliesFileTest, EveryFamilyComesBackAsItsClassWithEqualMembers) {
    Families families = BuildFamilies();
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    root->SetPartDefinition(part.GetPointer());
    model->AddProductOccurence(root.GetPointer(), true);
    for (const RkgCountedPtr<RkMarkup>& markup : families.markups) {
        RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
        item->GetMarkup() = markup;
        part->AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
    }
    const std::string path = tree.Path("families.prc");
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    const RkPartDefinition* readPart = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(readPart, nullptr);
    const RkAnnotationEntityList& items = readPart->AnnotationEntities();
    ASSERT_EQ(items.size, families.markups.size());
    const RkMarkupTextProperties* shared = nullptr;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkMarkup& written = *families.markups[i];
        SCOPED_TRACE(written.GetType());
        ASSERT_TRUE(items.data[i] && items.data[i]->IsOfType(kRkAnnotationItemType));
        RkMarkup* const read = static_cast<RkAnnotationItem&>(*items.data[i]).GetMarkup().GetPointer();
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->GetType(), written.GetType());
        EXPECT_EQ(Record(*read), Record(written));
        ASSERT_EQ(read->Leaders().size, 1u);
        ASSERT_TRUE(read->Leaders().data[0]->GetEndSymbol());
        EXPECT_EQ(*read->Leaders().data[0]->GetEndSymbol(), RkLeaderSymbol(4, 1.5, 60.0));
        const RkMarkupTextProperties* const properties = families.propertiesOf[i](*read);
        ASSERT_NE(properties, nullptr);
        EXPECT_EQ(properties->FontName, RkString(u"DejaVu Sans"));
        EXPECT_EQ(properties->CharacterHeight, 3.5);
        if (shared == nullptr) {
            shared = properties;
        }
        EXPECT_EQ(properties, shared);
    }
}

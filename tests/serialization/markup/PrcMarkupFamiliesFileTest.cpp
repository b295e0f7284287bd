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
#include "support/PrcRoundTrip.h"
#include "support/SerializedBits.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"

namespace {

class PrcMarkupFamiliesFileTest : public palvex::test::SessionTest {
protected:
    palvex::test::TempTree tree;
};

RkStringWithFont WithFont(const char16_t* text, const char16_t* font) {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString(font));
    return out;
}

struct Families {
    RkgCountedPtr<RkMarkupTextProperties> properties{new RkMarkupTextProperties()};
    std::vector<RkgCountedPtr<RkMarkup>> markups;
    // The text properties of a markup of the family at the same place.
    std::vector<const RkMarkupTextProperties* (*)(const RkMarkup&)> propertiesOf;

    template <class Markup>
    Markup& Add(Markup* markup) {
        markups.emplace_back(markup);
        propertiesOf.push_back([](const RkMarkup& m) -> const RkMarkupTextProperties* {
            return static_cast<const Markup&>(m).textProperties.GetPointer();
        });
        markup->AddLeader(palvex::test::Leader({{1.0, 2.0}, {3.0, 4.0}}, 3, new RkLeaderSymbol(4, 1.5, 60.0)).GetPointer());
        markup->textProperties = properties;
        return *markup;
    }
};

Families BuildFamilies() {
    Families f;
    f.properties->SetCharacterMetrics(3.5, 0.0, 2.0, 100);
    f.properties->SetFontName(RkString(u"DejaVu Sans"));
    f.properties->Weight = 4;

    auto& balloon = f.Add(new RkMarkupBalloon(3));
    balloon.firstText = WithFont(u"12", u"DejaVu Sans");
    balloon.secondText = WithFont(u"B", u"Liberation Serif");
    balloon.diameter = 8.5;
    balloon.additionalTexts.Append(RkString(u"extra"));

    auto& datum = f.Add(new RkMarkupDatum());
    datum.firstText = RkString(u"A");
    datum.secondText = RkString(u"A1");
    datum.SetTarget(1);
    datum.individually = 1;
    datum.targetSize = 6.0;
    datum.precision = 0.5;
    datum.frameDiameter = 11.0;

    auto& gdt = f.Add(new RkMarkupGdt());
    gdt.SetAdditionalText(2, u"left");
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow(1));
    row->valueText = RkString(u"0.05");
    row->zonePrefix = 1;
    row->SetReference(0, RkString(u"A"), 4);
    row->SetReference(1, RkString(u"B"), 0);
    RkgCountedPtr<RkDftRow> cells(new RkDftRow(2));
    cells->cells.Append(RkString(u"free"));
    frame->rows.Append(RkgCountedPtr<RkRow>(row.GetPointer()));
    frame->rows.Append(RkgCountedPtr<RkRow>(cells.GetPointer()));
    gdt.tolerances.Append(RkgCountedPtr<RkTolerance>(frame.GetPointer()));
    gdt.frameHeight = 2.5;
    gdt.frameWidth = 7.0;

    auto& dimension = f.Add(new RkMarkupDimension());
    dimension.dimensionKind = 2;
    dimension.measuredValue = 42.5;
    dimension.firstText = RkString(u"first");
    dimension.prefixText = RkString(u"R");
    RkgCountedPtr<RkDimExtentionLine> extension(new RkDimExtentionLine());
    extension->lineValue = 1.25;
    extension->funnel = new RkDimFunnel();
    extension->funnel->funnelMode = 3;
    dimension.extentionLine = extension;
    RkgCountedPtr<RkDimLine> line(new RkDimLine());
    RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol());
    symbol->symbolKind = 5;
    symbol->symbolSize = 2.0f;
    line->firstSymbol = symbol;
    line->secondSymbol = symbol;
    line->lineMode = 1;
    dimension.dimensionLine = line;
    auto* value = new RkDimValue();
    value->valueText = WithFont(u"42.5", u"DejaVu Sans");
    value->precision = 0.01;
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    format->name = RkString(u"millimetres");
    format->valueFactor = 1.0;
    value->valueFormat = format;
    RkgCountedPtr<RkSimpleToleranceFormat> tolerance(new RkSimpleToleranceFormat());
    tolerance->name = RkString(u"plus-minus");
    tolerance->toleranceValues[0] = 0.1;
    value->toleranceFormat = RkgCountedPtr<RkToleranceFormat>(tolerance.GetPointer());
    dimension.value = value;
    dimension.SetPlacement(3, 1.5, -2.0);

    auto& locator = f.Add(new RkMarkupLocator());
    locator.locatorKind = 2;
    locator.locatorSubKind = 0xFFFFFFFF;
    locator.firstText = WithFont(u"L1", u"DejaVu Sans");
    locator.furtherTexts.Append(WithFont(u"further", u"Liberation Serif"));
    locator.position = Point3(1, 2, 3);
    locator.fourthPoint = Point3(4, 5, 6);
    locator.secondUnsignedValue = 7;
    locator.coordinatePrecision = 0.25;

    auto& point = f.Add(new RkMarkupMeasurementPoint());
    point.number = RkString(u"MP-7");
    point.firstPoint = Point3(1, 1, 1);
    point.thirdPoint = Point3(3, 3, 3);
    point.texts.Append(WithFont(u"measured", u"DejaVu Sans"));
    point.unsignedValue = 9;

    auto& lineWelding = f.Add(new RkMarkupLineWelding());
    lineWelding.optionWord = 0x0700;
    lineWelding.sides[0].weldKind = 4;
    lineWelding.sides[0].firstValueText = WithFont(u"5", u"DejaVu Sans");
    lineWelding.sides[1].finish = 2;
    lineWelding.commonText = RkString(u"common");
    lineWelding.tailTexts.Append(WithFont(u"tail", u"DejaVu Sans"));
    lineWelding.lineStyles[2] = std::make_unique<std::uint16_t>(0);

    auto& spotWelding = f.Add(new RkMarkupSpotWelding());
    spotWelding.spotKind = 3;
    spotWelding.stackCount = 2;
    spotWelding.value = 4.5;
    spotWelding.firstText = RkString(u"spot");
    spotWelding.texts.Append(WithFont(u"s", u"DejaVu Sans"));
    spotWelding.secondPoint = Point3(0, 2, 0);

    auto& roughness = f.Add(new RkMarkupRoughness());
    roughness.textFields1To6[0] = WithFont(u"Ra 3.2", u"DejaVu Sans");
    roughness.code1 = 2;
    roughness.point = Point3(1, 0, 0);
    roughness.extraTextB = WithFont(u"B", u"DejaVu Sans");
    RkgCountedPtr<RkRoughnessValues> values(new RkRoughnessValues());
    values->values[0] = 3.2;
    values->unitCode = 0xFFFFFFFF;
    roughness.values = values;

    auto& fastener = f.Add(new RkMarkupFastener());
    fastener.valuePairs[1][0] = 2.5;
    fastener.typeName = RkString(u"M8");
    fastener.normName = RkString(u"ISO 4762");
    fastener.textListA.Append(WithFont(u"a", u"DejaVu Sans"));
    fastener.textListB.Append(WithFont(u"b", u"Liberation Serif"));
    fastener.integerValue = -3;
    fastener.points[2] = Point3(7, 8, 9);
    return f;
}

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

/*
 * Builds two sets of markups in memory for tests. BuildFamilies passes each markup it makes
 * through Families::Add, which attaches a leader and the common text properties and records a
 * typed getter, so that code holding only base pointers can still reach those properties.
 * BuildScene sets up a model with one part, finishes each markup through a raw pointer and then
 * hands it to Annotate, which wraps it in an annotation item on the part. Ownership passes to
 * counted pointers, so nothing here is deleted by hand.
 */
#pragma once
// Models of markups of every family the library writes, shared by the markup
// file tests and the save-chain test: one markup of each semantic family
// (balloon, datum, GD&T, dimension, locator, measurement point, line and spot
// welding, roughness, fastener) sharing one text properties object, and a
// part holding the drawn families (texts, graphics with texts, an arrow, a
// table).

#include <memory>
#include <vector>

#include "markup/RkMarkup.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupLinkedItem.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/RkRow.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "model/RkAnnotationEntity.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "support/MarkupFixtures.h"
#include "support/PrcRoundTrip.h"

namespace palvex::test {

// The font belongs to the string, so two strings of one markup can name different fonts, as the
// balloon's two texts do.
inline RkStringWithFont WithFont(const char16_t* text, const char16_t* font) {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString(font));
    return out;
}

// The two vectors run in parallel: entry i of propertiesOf fits entry i of markups and no other.
// Add keeps them in step, so a markup pushed by hand would shift the pairing.
struct Families {
    // Exists from construction, so Add can hand it out at once. The markups hold the pointer, not
    // a copy, and a later change to the object shows in them all.
    RkgCountedPtr<RkMarkupTextProperties> properties{new RkMarkupTextProperties()};
    std::vector<RkgCountedPtr<RkMarkup>> markups;
    // The text properties of a markup of the family at the same place.
    std::vector<const RkMarkupTextProperties* (*)(const RkMarkup&)> propertiesOf;

    // Expects a freshly allocated markup, which the vector then owns. Markup must derive from
    // RkMarkup and have a textProperties member. The returned reference stays valid as the vector
    // grows, because only the pointers move, not the markups.
    template <class Markup>
    Markup& Add(Markup* markup) {
        markups.emplace_back(markup);
        // The lambda captures nothing, so it converts to a plain function pointer. Its static_cast
        // is unchecked: calling it on a markup of another family is undefined behaviour.
        propertiesOf.push_back([](const RkMarkup& m) -> const RkMarkupTextProperties* {
            return static_cast<const Markup&>(m).textProperties.GetPointer();
        });
        // Each markup gets a leader and an end symbol of its own; only the text properties are
        // shared.
        markup->AddLeader(Leader({{1.0, 2.0}, {3.0, 4.0}}, 3, new RkLeaderSymbol(4, 1.5, 60.0)).GetPointer());
        markup->textProperties = properties;
        return *markup;
    }
};

// The order of the Add calls fixes the indices: balloon 0, datum 1, GD&T 2, dimension 3, locator
// 4, measurement point 5, line welding 6, spot welding 7, roughness 8, fastener 9. A family
// inserted in the middle renumbers those after it.
inline Families BuildFamilies() {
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
    // The frame gets one row of each concrete type, so its array holds mixed types behind the base
    // pointer, the RkDrwRow first.
    RkgCountedPtr<RkFeatureFrameControl> frame(new RkFeatureFrameControl());
    RkgCountedPtr<RkDrwRow> row(new RkDrwRow(1));
    row->valueText = RkString(u"0.05");
    row->zonePrefix = 1;
    row->SetReference(0, RkString(u"A"), 4);
    row->SetReference(1, RkString(u"B"), 0);
    RkgCountedPtr<RkDftRow> cells(new RkDftRow(2));
    cells->cells.Append(RkString(u"free"));
    // A second counted pointer, to the base type, is made from the raw pointer while the first is
    // still alive. This works only because the count is kept in the object itself.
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
    // Both ends of the line refer to this one symbol object, not to two equal ones.
    RkgCountedPtr<RkDimLineSymbol> symbol(new RkDimLineSymbol());
    symbol->symbolKind = 5;
    symbol->symbolSize = 2.0f;
    line->firstSymbol = symbol;
    line->secondSymbol = symbol;
    line->lineMode = 1;
    dimension.dimensionLine = line;
    // No counted pointer holds the value until dimension.value takes it below, after its fields
    // are filled.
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
    // All 32 bits are set, a value that would not survive narrowing to 16 bits.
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
    // The two sides get different fields, so exchanging them gives a different markup.
    lineWelding.sides[0].weldKind = 4;
    lineWelding.sides[0].firstValueText = WithFont(u"5", u"DejaVu Sans");
    lineWelding.sides[1].finish = 2;
    lineWelding.commonText = RkString(u"common");
    lineWelding.tailTexts.Append(WithFont(u"tail", u"DejaVu Sans"));
    // The slot owns a number that happens to be 0, which is not the same as an empty slot.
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
    // Negative on purpose of sign handling: read back as an unsigned 32-bit number it would be
    // 4294967293.
    fastener.integerValue = -3;
    fastener.points[2] = Point3(7, 8, 9);
    return f;
}

// Takes over a newly allocated markup. The item's reference keeps it alive once the local pointers
// are gone.
inline void Annotate(RkPartDefinition& part, RkMarkup* markup) {
    RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
    // GetMarkup gives access to the item's own pointer, so this assignment is what stores the
    // markup.
    item->GetMarkup() = RkgCountedPtr<RkMarkup>(markup);
    part.AddAnnotationEntity(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
}

// The properties are kept beside the model so that a caller can compare them with what the text
// markups hold without searching the part.
struct Scene {
    RkgCountedPtr<RkModelFile> model{new RkModelFile()};
    RkgCountedPtr<RkMarkupTextProperties> properties{new RkMarkupTextProperties()};
};

// A part holding two text markups that share their text properties (the
// first with its leaders, linked item, flags, values and position), a
// graphics markup with texts of pair (2, 11), an arrow and a table.
inline Scene BuildScene() {
    Scene scene;
    RkgCountedPtr<RkProductOccurence> root = palvex::test::NamedOccurrence(u"part");
    RkgCountedPtr<RkPartDefinition> part = palvex::test::SolidPart(palvex::test::UnitCube(), 0xFFFF);
    root->SetPartDefinition(part.GetPointer());
    scene.model->AddProductOccurence(root.GetPointer(), true);
    scene.properties->SetCharacterMetrics(3.5, 0.0, 2.0, 100);
    scene.properties->SetFontName(RkString(u"DejaVu Sans"));

    // Held by a raw pointer until Annotate takes it over.
    auto* text = new RkMarkupText();
    text->lines.Append(RkString(u"first line"));
    text->lines.Append(RkString(u"second line"));
    text->textProperties = scene.properties;
    text->textPosition = new RkMarkupTextPosition3d(Point3(1, 2, 3), Point3(0, 1, 0), Point3(0, 0, 1));
    // The plane at z = 2 and the offset 0.5 both differ from the defaults of Position2d, which are
    // z = 0 and no offset.
    text->SetPosition(palvex::test::Position2d(4.0, 5.0, 0.5, palvex::test::IdentityPlane(2.0)));
    // The two words consist of four different bytes, so swapped words or swapped bytes show:
    // 0x0102 would turn into 0x0201.
    text->flagWord = 0x0102;
    text->secondFlagWord = 0x0304;
    text->frameAttachCode = 7;
    text->angle = 0.25;
    // Needs a part that already has a representation item, since the first one is taken without
    // looking at the size.
    RkgCountedPtr<RkMarkupLinkedItem> item(
        new RkMarkupLinkedItem(RkgCountedPtr<RkRepresentationItem>(part->RepresentationItems().data[0])));
    text->AddLinkedItem(item.GetPointer());
    RkgCountedPtr<RkMarkupLeader> near = palvex::test::Leader({{6.0, 7.0}}, 3);
    RkgCountedPtr<RkMarkupLeader> far = palvex::test::Leader({{1.0, 1.0}, {2.0, 2.0}}, 1,
                                                             new RkLeaderSymbol(4, 1.5, 60.0));
    RkgCountedPtr<RkMarkupLeaderStub> stub(new RkMarkupLeaderStub());
    const double values[] = {0.5};
    const std::uint32_t codes[] = {11};
    // The count applies to both arrays, which pair one value with one code.
    stub->AddValues(values, codes, 1);
    far->SetStub(stub.GetPointer());
    // The item linked to the text is linked to its far leader too, so one object is referred to
    // from two places.
    far->SetLinkedItem(item.GetPointer());
    // Only the far leader is added to the text; the near one is reached through it.
    far->SetNextLeader(near.GetPointer());
    text->AddLeader(far.GetPointer());
    Annotate(*part, text);

    auto* second = new RkMarkupText();
    second->lines.Append(RkString(u"shares the properties"));
    second->textProperties = scene.properties;
    Annotate(*part, second);

    auto* graphics = new RkMarkupGraphicsWithTexts();
    graphics->SetMarkupType(2, 11);
    const RkStringWithFont label(RkString(u"label"));
    const Point2 at(0.5, 0.75);
    graphics->AddText(&label, &at);
    Annotate(*part, graphics);

    auto* arrow = new RkMarkupArrow();
    arrow->SetFirstSymbol(new RkLeaderSymbol(2, 1.0, 30.0));
    arrow->SetSecondSymbol(new RkLeaderSymbol(5, 2.0, 15.0));
    arrow->SetFirstFlag(1);
    Annotate(*part, arrow);

    auto* table = new RkMarkupTable();
    // The escape leaves a single backslash, so the stored string is RTF source, not plain text.
    table->text = RkStringWithFont(RkString(u"{\\rtf1 cell}"));
    table->text.SetFont(RkString(u"QRV_RTF_CODE"));
    Annotate(*part, table);
    return scene;
}

}  // namespace palvex::test

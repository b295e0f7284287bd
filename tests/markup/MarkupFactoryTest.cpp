// The representation factory: the class table, datum codes and dimension
// variants, the per-markup fields of the parameter, colours, and the rich-text
// note's box, offset and wrapping matrix.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/RkMarkupTextProperties.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupBalloon.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/kinds/RkMarkupRichText.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupTable.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/RkKRiLink.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/RkRepresentationCreation.h"
#include "markup/representation/graphics/RkKRiGraphics.h"
#include "markup/representation/graphics/RkKRiGraphicsText.h"
#include "markup/representation/graphics/RkKRiGraphicsWithTexts.h"
#include "markup/representation/leaders/RkKRiLeaderArrow.h"
#include "markup/representation/notes/RkKRiNoa.h"
#include "markup/representation/notes/RkKRiNote.h"
#include "markup/representation/notes/RkKRiTable.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrwCurve.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "support/DynamicType.h"

namespace {

using palvex::detail::DimensionVariant;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using Representation = RkgCountedPtr<RkKRi>;

// Supplies the ingredients that most cases share: a line style registered in the session, a placed
// text markup and a short way to call the factory.
class MarkupFactoryTest : public palvex::test::SessionTest {
protected:
    // Returns an index into the session's line styles, which is how markups name their style. The
    // colour has to be stored first, because the style holds the index of the colour and not its
    // components. It needs a running session.
    static std::uint16_t AddStyle(float r, float g, float b, float width = 0.5f) {
        RkStepSession& session = palvex::detail::RequireSession();
        const std::uint32_t color = session.Colors().StoreColor(r, g, b);
        RkgArray<float> solid;
        solid.Append(1000000.0f);
        solid.Append(0.0f);
        const RkCategory1LineStyle style(color, false, solid, width, 0xFF, false);
        return session.LineStyles().FindOrAdd(style, nullptr);
    }
    // The 2D position is part of the helper, so the texts it returns are placed. Callers that need
    // a raw pointer have to detach the result, or the markup dies with the temporary.
    static RkgCountedPtr<RkMarkupText> Text(const char16_t* line = u"ABCD") {
        RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
        text->lines.Append(RkString(line));
        (void)text->SetPosition(palvex::test::Position2d(10.0, 20.0));
        return text;
    }
    // Returns 0 on success and -1 on failure. The representation comes back through the last
    // argument, so status and output can be checked separately.
    static std::int32_t Create(RkMarkup* markup, RkMarkupTessParam& parameters, Representation& out) {
        return RkMarkupTessScope::CreateMarkupRepresentation(markup, parameters, out);
    }
};

// Ties each markup kind to the exact class of its representation. The status is dropped here
// because many of the markups are bare and the table is about the class alone.
TEST_F(MarkupFactoryTest, ClassTableForTheLandedKinds) {
    struct Row {
        const char* name;
        // Gives a markup that nobody holds yet; the loop wraps it in a counted pointer at once.
        // The text row detaches, since the helper's own pointer would otherwise free the markup
        // when the lambda returns.
        std::function<RkMarkup*()> make;
        // A reference is enough, because type_info objects live as long as the program.
        const std::type_info& expected;
    };
    const Row rows[] = {
        {"text", [] { return Text().Detach(); }, typeid(RkKRiNote)},
        {"coordinate",
         [] {
             auto* c = new RkMarkupCoordinate();
             c->lines.Append(RkString(u"12.5"));
             return c;
         },
         typeid(RkKRiNote)},
        {"rich text", [] { return new RkMarkupRichText(); }, typeid(RkKRiNote)},
        {"rich-text graphics", [] { return new RkMarkupRichTextGraphics(); }, typeid(RkKRiGraphicsText)},
        {"rich-text note", [] { return new RkMarkupNoa(); }, typeid(RkKRiNoa)},
        {"graphics with texts", [] { return new RkMarkupGraphicsWithTexts(); }, typeid(RkKRiGraphicsWithTexts)},
        {"graphics", [] { return new RkMarkupGraphics(); }, typeid(RkKRiGraphics)},
        {"arrow", [] { return new RkMarkupArrow(); }, typeid(RkKRiLeaderArrow)},
        {"table", [] { return new RkMarkupTable(); }, typeid(RkKRiTable)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkMarkup> markup(row.make());
        RkMarkupTessParam parameters;
        Representation out;
        (void)Create(markup.GetPointer(), parameters, out);
        // Stops the test here, since the next line dereferences the result.
        ASSERT_TRUE(out);
        // Compares the dynamic type exactly, so a class derived from the expected one fails as
        // well.
        EXPECT_EQ(palvex::test::DynamicType(*out), row.expected);
    }
}

// Plain markups and symbols have no representation class. They fail unless their stored buffer has
// bit 0x04 set, in which case they get a link representation that refers back to the markup. 0x02
// | 0x08 is 0x0A and lacks the bit; 0x04 | 0x20 is 0x24 and has it.
TEST_F(MarkupFactoryTest, KindsWithoutClassFailUnlessTheirBufferIsRetained) {
    struct Row {
        const char* name;
        std::function<RkMarkup*()> make;
        std::uint8_t storedFlags;  // 0xFF: no stored buffer
        std::int32_t status;
    } rows[] = {
        {"plain", [] { return new RkMarkup(); }, 0xFF, -1},
        {"symbol", [] { return new RkMarkupSymbol(); }, 0xFF, -1},
        {"plain, buffer not retained", [] { return new RkMarkup(); }, 0x02 | 0x08, -1},
        {"plain, retained", [] { return new RkMarkup(); }, 0x04, 0},
        {"symbol, retained", [] { return new RkMarkupSymbol(); }, 0x04 | 0x20, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkMarkup> markup(row.make());
        // 0xFF is a marker and must not reach SetBehaviour: taken as flags it would contain 0x04
        // and turn the failing rows into retained ones.
        if (row.storedFlags != 0xFF) {
            const RkgCountedPtr<RkMarkupTessData> stored(new RkMarkupTessData());
            stored->SetBehaviour(row.storedFlags);
            markup->SetTessellation(stored.GetPointer());
        }
        RkMarkupTessParam parameters;
        Representation out;
        EXPECT_EQ(Create(markup.GetPointer(), parameters, out), row.status);
        if (row.status == 0) {
            ASSERT_TRUE(out);
            EXPECT_EQ(palvex::test::DynamicType(*out), typeid(RkKRiLink));
            // The link draws through the markup's own buffer, so it has to know exactly which
            // markup it came from.
            EXPECT_EQ(static_cast<RkKRiMarkup&>(*out).GetSourceMarkup().GetPointer(), markup.GetPointer());
        } else {
            // A failed call leaves the output empty, so callers may test either the status or the
            // pointer.
            EXPECT_FALSE(out);
        }
    }
    // A null markup is reported as a failure like any other.
    Representation out;
    RkMarkupTessParam parameters;
    EXPECT_EQ(Create(nullptr, parameters, out), -1);
}

// The code is the first word of the additional data under key 10201 on the datum's first leader.
// Anything that breaks this path gives -1. A second table then turns the codes into dimension
// types.
TEST_F(MarkupFactoryTest, DatumDimensionCodes) {
    // The defaults give a leader that carries the right key. Another key, or no data at all, are
    // separate ways for the lookup to find nothing.
    auto leaderWith = [](std::vector<std::uint32_t> words, std::uint32_t key = 10201, bool baseTypes = true) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        // Without this switch a leader with an empty word list could not be told from one that has
        // no data entry; both are tried below.
        if (baseTypes) {
            RkgCountedPtr<RkgAdditionalDataBaseTypes> data(new RkgAdditionalDataBaseTypes(key));
            for (std::uint32_t w : words) {
                data->words.Append(w);
            }
            leader->AddAdditionalData(data.GetPointer());
        }
        return leader;
    };
    // Two rows hold a second candidate to show what wins. The list 7, 8 gives 7, its first word.
    // Leaders with 3 and then 7 give 3, because the second leader is not looked at, even though 3
    // maps to no dimension type.
    const struct {
        const char* name;
        std::function<void(RkMarkup&)> setUp;
        std::int32_t code;
    } rows[] = {
        {"no leaders", [](RkMarkup&) {}, -1},
        {"leader without data", [&](RkMarkup& m) { m.AddLeader(leaderWith({}, 10201, false).Detach()); }, -1},
        {"empty list", [&](RkMarkup& m) { m.AddLeader(leaderWith({}).Detach()); }, -1},
        {"other key", [&](RkMarkup& m) { m.AddLeader(leaderWith({7}, 10202).Detach()); }, -1},
        {"list (7)", [&](RkMarkup& m) { m.AddLeader(leaderWith({7, 8}).Detach()); }, 7},
        {"list (8)", [&](RkMarkup& m) { m.AddLeader(leaderWith({8}).Detach()); }, 8},
        {"second leader ignored",
         [&](RkMarkup& m) {
             m.AddLeader(leaderWith({3}).Detach());
             m.AddLeader(leaderWith({7}).Detach());
         },
         3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new datum for each row, since leaders added by one row would otherwise come first in
        // the next.
        const RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
        row.setUp(*datum);
        EXPECT_EQ(RkMarkupTessScope::ReadDatumDimensionCode(*datum), row.code);
    }

    // Codes to dimension types; the rest are references.
    const struct {
        std::int32_t code;
        std::int32_t type;
    } types[] = {{5, 0}, {6, 5}, {7, 9}, {8, 4}, {3, -1}, {-1, -1}, {4, -1}, {9, -1}, {0, -1}};
    // Of the codes tried, 5 to 8 have a type and their neighbours 4 and 9 do not. The types are
    // those of the variant table below: 5 gives 0, a distance; 6 gives 5, a radius; 7 gives 9, a
    // diameter; 8 gives 4, an angle.
    for (const auto& t : types) {
        EXPECT_EQ(palvex::detail::DatumDimensionType(t.code), t.type) << t.code;
    }
}

// An empty leader list is an ordinary case and gives -1, but a null entry in first place raises a
// strong assert instead of being passed over.
TEST_F(MarkupFactoryTest, DatumCodeOfANullFirstLeaderRaises) {
    const RkgCountedPtr<RkMarkupDatum> datum(new RkMarkupDatum());
    // A null entry, as a damaged read leaves it (AddLeader refuses one).
    const_cast<RkgArray<RkgCountedPtr<RkMarkupLeader>>&>(datum->Leaders()).Append(RkgCountedPtr<RkMarkupLeader>());
    // Confirms that the null entry counts as a leader. If the list were empty, the call below
    // would return -1 and the test would miss its point.
    ASSERT_EQ(datum->Leaders().size, 1u);
    EXPECT_THROW(RkMarkupTessScope::ReadDatumDimensionCode(*datum), RkStrongAssertFailed);
}

// The variant follows from the dimension type, except that a foreshortening record can change a
// distance. The angle type wins even with a record of 1.0. For type 1 the size of the value
// decides, whatever its sign: 1e-12 still counts as foreshortened, 1e-13 does not. Types without a
// rule of their own, such as 14 or -1, end up as plain Linear.
TEST_F(MarkupFactoryTest, DimensionVariants) {
    const struct {
        std::int32_t type;
        double foreshortening;  // 0: no record
        // This switch decides whether a record is attached, not the value: the ordinate row
        // attaches a record that holds 0.0.
        bool record;
        DimensionVariant variant;
    } rows[] = {
        {4, 0.0, false, DimensionVariant::Angle},
        {4, 1.0, true, DimensionVariant::Angle},
        {1, 1e-12, true, DimensionVariant::Foreshortened},
        {1, -1e-12, true, DimensionVariant::Foreshortened},
        {1, 1e-13, true, DimensionVariant::LinearDistance},
        {16, 0.0, true, DimensionVariant::Ordinate},
        {0, 0.0, false, DimensionVariant::LinearDistance},
        {1, 0.0, false, DimensionVariant::LinearDistance},
        {18, 0.0, false, DimensionVariant::LinearDistance},
        {2, 0.0, false, DimensionVariant::LinearLength},
        {3, 0.0, false, DimensionVariant::LinearCurvilinear},
        {17, 0.0, false, DimensionVariant::LinearCurvilinear},
        {5, 0.0, false, DimensionVariant::LinearRadius},
        {8, 0.0, false, DimensionVariant::LinearRadius},
        {9, 0.0, false, DimensionVariant::LinearDiameter},
        {13, 0.0, false, DimensionVariant::LinearDiameter},
        {14, 0.0, false, DimensionVariant::Linear},
        {15, 0.0, false, DimensionVariant::Linear},
        {19, 0.0, false, DimensionVariant::Linear},
        {-1, 0.0, false, DimensionVariant::Linear},
    };
    for (const auto& row : rows) {
        RkDimLine line;
        if (row.record) {
            auto* record = new RkDimLineForeshortening();
            record->value = row.foreshortening;
            ASSERT_EQ(line.SetForeshortening(record), 0u);
        }
        EXPECT_EQ(palvex::detail::ChooseDimensionVariant(row.type, line), row.variant)
            << row.type << " " << row.foreshortening;
    }
}

// The missing dimension line is noticed before a class is chosen, so neither the output nor the
// dimension option may have changed.
TEST_F(MarkupFactoryTest, DimensionWithoutItsLineFailsBeforeAnyClass) {
    const RkgCountedPtr<RkMarkupDimension> dimension(new RkMarkupDimension());
    RkMarkupTessParam parameters;
    // Filled beforehand with an unrelated representation. Starting from null, an untouched output
    // could not be told from one that was cleared.
    Representation out(new RkKRiLink());
    const RkKRi* before = out.GetPointer();
    EXPECT_EQ(Create(dimension.GetPointer(), parameters, out), -1);
    EXPECT_EQ(out.GetPointer(), before);
    EXPECT_EQ(parameters.Options & RkMarkupTessParam::kOptionDimension, 0);
}

// The line style of the extension line names a colour, and that colour becomes the forced text
// colour for the whole dimension.
TEST_F(MarkupFactoryTest, DimensionExtensionLineStyleForcesTheOverrideColour) {
    const std::uint16_t red = AddStyle(1.0f, 0.0f, 0.0f);
    const RkgCountedPtr<RkMarkupDimension> dimension(new RkMarkupDimension());
    // Needed although the test is about the extension line, because a dimension without its line
    // fails before any colour is read.
    dimension->dimensionLine = new RkDimLine();
    dimension->extentionLine = new RkDimExtentionLine();
    dimension->extentionLine->lineStyle = red;
    RkMarkupTessParam parameters;
    Representation out;
    (void)Create(dimension.GetPointer(), parameters, out);
    // Colours are packed with red in the lowest byte, so pure red is 0x000000FF. Pure blue is
    // 0x00FF0000 in the graphics colour test.
    EXPECT_EQ(parameters.ForcedTextColor, 0x000000FF);
    EXPECT_NE(parameters.Options & RkMarkupTessParam::kOptionDimension, 0);
}

// One full turn is added to a negative angle: -90 becomes 270 and -360 becomes 0, while 45 stays
// as it is.
TEST_F(MarkupFactoryTest, NegativeAnglesTurnPositive) {
    for (const double angle : {-90.0, 45.0, -360.0}) {
        const RkgCountedPtr<RkMarkupText> text = Text();
        text->angle = angle;
        RkMarkupTessParam parameters;
        Representation out;
        ASSERT_EQ(Create(text.GetPointer(), parameters, out), 0);
        const auto& note = static_cast<const RkKRiMarkup&>(*out);
        const float expected = static_cast<float>(angle < 0.0 ? angle + 360.0 : angle);
        // The angle sits in the main placement if the representation has one and in the
        // representation itself otherwise, so the check reads whichever applies.
        EXPECT_EQ(note.GetMainPlacement() ? note.GetAngle() : note.GetOwnAngle(), expected) << angle;
    }
}

// One parameter object serves several markups in a row, as it does when a whole set is drawn. Each
// call must reset the per-markup fields before filling them, or the bold text's font, slant and
// height would be applied to the plain text after it.
TEST_F(MarkupFactoryTest, PerMarkupFieldsDoNotLeakIntoTheNextMarkup) {
    const RkgCountedPtr<RkMarkupText> bold = Text();
    bold->textProperties = new RkMarkupTextProperties();
    // Name, weight, slant and metrics each leave a trace in a different field of the parameter, so
    // the reset of each can be checked later.
    bold->textProperties->FontName = RkString(u"Arial(fnx)");
    bold->textProperties->Weight = 2;
    bold->textProperties->SlantAngle = 12.0;
    ASSERT_EQ(bold->textProperties->SetCharacterMetrics(5.0, 1.0, 2.5, 0), 0u);
    const RkgCountedPtr<RkMarkupText> plain = Text();
    plain->textProperties = new RkMarkupTextProperties();
    const RkgCountedPtr<RkMarkupDimension> dimension(new RkMarkupDimension());
    // Enough for the factory to get past its check for the dimension line and raise the dimension
    // option.
    dimension->dimensionLine = new RkDimLine();

    RkMarkupTessParam parameters;
    parameters.UseTextScale = 0;
    Representation out;
    ASSERT_EQ(Create(bold.GetPointer(), parameters, out), 0);
    EXPECT_NE(parameters.Options & RkMarkupTessParam::kOptionFnxFont, 0);
    EXPECT_TRUE(parameters.IsBold());
    EXPECT_TRUE(parameters.IsItalic());
    EXPECT_EQ(parameters.SourceFontName, RkString(u"Arial(fnx)"));
    EXPECT_GT(parameters.FixedTextHeight, 0.0f);
    EXPECT_EQ(parameters.SlantAngle, 12.0f);
    (void)Create(dimension.GetPointer(), parameters, out);
    EXPECT_NE(parameters.Options & RkMarkupTessParam::kOptionDimension, 0);
    ASSERT_EQ(Create(plain.GetPointer(), parameters, out), 0);
    // The plain text follows the dimension directly, so the option has to be taken back by a
    // markup that is no dimension.
    EXPECT_EQ(parameters.Options & RkMarkupTessParam::kOptionDimension, 0);
    const RkgCountedPtr<RkMarkupLineWelding> welding(new RkMarkupLineWelding());
    (void)Create(welding.GetPointer(), parameters, out);
    EXPECT_NE(parameters.Options & RkMarkupTessParam::kOptionDimension, 0) << "line weldings too";

    // The last call follows the welding, which raised the dimension option once more. The checks
    // after it compare the fields with their neutral values.
    ASSERT_EQ(Create(plain.GetPointer(), parameters, out), 0);
    EXPECT_EQ(parameters.Options & (RkMarkupTessParam::kOptionFnxFont | RkMarkupTessParam::kOptionDimension), 0);
    EXPECT_EQ(parameters.SourceFontStyle, 0);
    EXPECT_EQ(parameters.FixedTextHeight, 0.0f);
    EXPECT_EQ(parameters.SlantAngle, 0.0f);
    // Neutral for a scale is 1; a reset to 0 would collapse the characters.
    EXPECT_EQ(parameters.CharScaleX, 1.0f);
    EXPECT_TRUE(parameters.SourceFontName.IsEmpty());
    EXPECT_EQ(parameters.ForcedTextColor, RkMarkupTessParam::kNoColor);
    EXPECT_EQ(parameters.SecondColor, RkMarkupTessParam::kNoColor);
}

// A line style in the markup's own graphics data wins over the colours in the parameter. It
// reaches the parameter in packed form and the representation as separate bytes. Without such a
// style the base text colour is handed down, but it is not recorded as a forced colour.
TEST_F(MarkupFactoryTest, GraphicsColourSetsOverrideTextAndSecondColour) {
    const std::uint16_t blue = AddStyle(0.0f, 0.0f, 1.0f);
    const RkgCountedPtr<RkMarkupText> text = Text();
    // The name given here comes back as the representation's label, and the last argument is the
    // index of the line style that holds the colour.
    text->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(u"note 7"), 3, blue));
    RkMarkupTessParam parameters;
    Representation out;
    ASSERT_EQ(Create(text.GetPointer(), parameters, out), 0);
    EXPECT_EQ(parameters.ForcedTextColor, 0x00FF0000);
    EXPECT_EQ(parameters.DefaultTextColor, 0x00FF0000);
    EXPECT_EQ(parameters.SecondColor, 0x00FF0000);
    const auto& note = static_cast<const RkKRiMarkup&>(*out);
    // The bytes run red, green, blue, so for blue the value 255 stands at index 2.
    const std::uint8_t* root = note.GetColor();
    EXPECT_EQ(root[0], 0);
    EXPECT_EQ(root[2], 255);
    ASSERT_NE(note.GetOwnColor(), nullptr);
    EXPECT_EQ(note.GetOwnColor()[2], 255);
    RkString label;
    out->GetLabel2(label);
    EXPECT_EQ(label, RkString(u"note 7"));

    // Without graphics colour the parameter's default colour is given.
    const RkgCountedPtr<RkMarkupText> bare = Text();
    RkMarkupTessParam grey;
    grey.BaseTextColor[0] = 10;
    grey.BaseTextColor[1] = 20;
    grey.BaseTextColor[2] = 30;
    ASSERT_EQ(Create(bare.GetPointer(), grey, out), 0);
    const std::uint8_t* own = static_cast<const RkKRiMarkup&>(*out).GetOwnColor();
    // Must be checked before the bytes are read: GetOwnColor returns a pointer, and EXPECT would
    // go on and dereference a null one.
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own[0], 10);
    EXPECT_EQ(own[1], 20);
    EXPECT_EQ(own[2], 30);
    // The representation did get 10, 20, 30, but as a default. The forced colour stays unset,
    // which keeps a default apart from an override.
    EXPECT_EQ(grey.ForcedTextColor, RkMarkupTessParam::kNoColor);
}

// The logic is reversed on the way: the graphics data has a bit for shown, the representation has
// bit 8 for hidden. The test runs both values to make sure that the bit is also left clear.
TEST_F(MarkupFactoryTest, HiddenGraphicsSetTheRepresentationsHiddenBit) {
    for (const bool shown : {true, false}) {
        const RkgCountedPtr<RkMarkupText> text = Text();
        // Has no style index, so that visibility is the one thing this data decides.
        auto* data = new RkSpecificBaseData(0, RkString(u"n"), 3, RkGraphics::kNoIndex);
        data->SetBehaviour(shown ? RkGraphics::kShowBit : 0);
        text->SetSpecificBaseData(data);
        RkMarkupTessParam parameters;
        Representation out;
        ASSERT_EQ(Create(text.GetPointer(), parameters, out), 0);
        EXPECT_EQ((out->GetFlags() & 8) != 0, !shown);
    }
}

TEST_F(MarkupFactoryTest, FlagWordsGiveThePerMarkupFields) {
    // How the columns follow from the two words: bit 1 of the first word gives option2. In the
    // second word, bit 0 switches the text scale off, bits 2 to 4 hold the mirror field and bit 8
    // gives flagB. So 0x001C shifted right by two is 7. 0x0108 splits into 0x0100, which sets
    // flagB, and 0x0008, which shifted by two gives 2.
    const struct {
        std::uint16_t first;
        std::uint16_t second;
        std::uint8_t scaleFlag;
        std::int32_t field;
        std::uint8_t flagB;
        bool option2;
    } rows[] = {
        {0x0000, 0x0000, 1, 0, 0, false},
        {0x0002, 0x0001, 0, 0, 0, true},
        {0x0000, 0x001C, 1, 7, 0, false},
        {0x0000, 0x0108, 1, 2, 1, false},
        {0x0003, 0x0100, 1, 0, 1, true},
    };
    for (const auto& row : rows) {
        const RkgCountedPtr<RkMarkupText> text = Text();
        text->flagWord = row.first;
        text->secondFlagWord = row.second;
        RkMarkupTessParam parameters;
        // Nearly all option bits start out set. Starting from zero, a factory that merely raised
        // bits and did not clear any would still pass.
        parameters.Options = 0xFF & ~(RkMarkupTessParam::kOptionFnxFont | RkMarkupTessParam::kOptionDimension);
        Representation out;
        ASSERT_EQ(Create(text.GetPointer(), parameters, out), 0);
        SCOPED_TRACE(testing::Message() << row.first << " " << row.second);
        EXPECT_EQ(parameters.UseTextScale, row.scaleFlag);
        EXPECT_EQ(parameters.MirrorMode, row.field);
        EXPECT_EQ(parameters.MarkupFlagB, row.flagB);
        EXPECT_EQ((parameters.Options & RkMarkupTessParam::kOptionFlag2) != 0, row.option2);
        const auto& note = static_cast<const RkKRiMarkup&>(*out);
        const bool placed = note.IsPlaced() != 0;
        EXPECT_EQ((parameters.Options & RkMarkupTessParam::kOptionPlaced) != 0, placed);
        // The frame option is dropped in a single case: the representation is placed and bit 0 of
        // the first word is clear. The row with 0x0003 has that bit set, so it keeps the option
        // whether it is placed or not.
        EXPECT_EQ((parameters.Options & RkMarkupTessParam::kOptionUseFrame) != 0, !(placed && (row.first & 1) == 0));
        EXPECT_EQ((parameters.Options & RkMarkupTessParam::kOptionHasContent) != 0, out->HasContent());
    }
}

// The wrapping width belongs to rich text, yet the parameter field outlives the call, so a
// following markup without a width has to find it at 0 again.
TEST_F(MarkupFactoryTest, RichTextWidthReachesTheParameter) {
    const RkgCountedPtr<RkMarkupRichText> rich(new RkMarkupRichText());
    // Exactly representable as a float, so narrowing it from double loses nothing and the check
    // can ask for equality.
    rich->wrappingWidth = 42.5;
    RkMarkupTessParam parameters;
    Representation out;
    (void)Create(rich.GetPointer(), parameters, out);
    EXPECT_EQ(parameters.MaxTextWidth, 42.5f);
    // A plain text writes none (and the last markup's is reset).
    const RkgCountedPtr<RkMarkupText> text = Text();
    ASSERT_EQ(Create(text.GetPointer(), parameters, out), 0);
    EXPECT_EQ(parameters.MaxTextWidth, 0.0f);
}

// The first entry that is neither null nor skipped decides alone. If it does not apply its matrix,
// the answer is false and later entries are not tried.
TEST_F(MarkupFactoryTest, FirstEntryMatrix) {
    RkMarkupTessParam parameters;
    RkMatrix m;
    // A marker value: while the function returns false, the caller's matrix must keep it.
    m[12] = 99.0;
    EXPECT_FALSE(RkMarkupTessScope::GetFirstEntryMatrix(parameters, m));
    EXPECT_EQ(m[12], 99.0);

    // Would be chosen if the skip flag were ignored, and its 1.0 would then show up in the result.
    // The entries differ in this one element, so the value read tells which of them was used.
    RkgCountedPtr<RkMarkupTessLeaderEntry> skipped(new RkMarkupTessLeaderEntry());
    skipped->Skip = 1;
    skipped->ApplyMatrix = 1;
    skipped->Matrix[12] = 1.0;
    RkgCountedPtr<RkMarkupTessLeaderEntry> off(new RkMarkupTessLeaderEntry());
    off->Matrix[12] = 2.0;
    RkgCountedPtr<RkMarkupTessLeaderEntry> on(new RkMarkupTessLeaderEntry());
    on->ApplyMatrix = 1;
    on->Matrix[12] = 3.0;

    parameters.LeaderEntries.Append(RkgCountedPtr<RkMarkupTessLeaderEntry>());
    parameters.LeaderEntries.Append(skipped);
    parameters.LeaderEntries.Append(off);
    parameters.LeaderEntries.Append(on);
    // The null and the skipped entry are passed over, and the entry after them has its matrix
    // switched off. The last entry is usable but must not be reached.
    EXPECT_FALSE(RkMarkupTessScope::GetFirstEntryMatrix(parameters, m));
    EXPECT_EQ(m[12], 99.0);
    // The list holds pointers, so changing the entry here changes it in the list as well. The
    // result is its 2.0 and not the 3.0 of the entry behind it.
    off->ApplyMatrix = 1;
    EXPECT_TRUE(RkMarkupTessScope::GetFirstEntryMatrix(parameters, m));
    EXPECT_EQ(m[12], 2.0);
}

// Computes where a note's content moves for each anchor code, then how that offset combines with a
// turn and a position.
TEST_F(MarkupFactoryTest, NoteOffsetByAnchorCode) {
    // Box (2, 3)-(6, 5): w 4, h 2; the offset first moves the box's minimum
    // to the origin, then the anchor point onto it.
    const struct {
        // The units digit picks left, centre or right, and the tens digit picks top, middle or
        // bottom. Each step to the right moves the content by half the width, 2, further left;
        // each step up moves it by half the height, 1, further down. Code 11 thus gives x = -2 - 2
        // = -4 and y = -3 - 1 = -4. The default 0xFFFFFFFF acts like 20, bottom left.
        std::uint32_t code;
        double x, y;
    } rows[] = {{0, -2, -5},  {1, -4, -5},  {2, -6, -5},  {10, -2, -4}, {11, -4, -4},
                {12, -6, -4}, {20, -2, -3}, {21, -4, -3}, {22, -6, -3}, {0xFFFFFFFFu, -2, -3}};
    RkMarkupTessParam parameters;
    parameters.MarkupBox.min = Point2(2, 3);
    parameters.MarkupBox.max = Point2(6, 5);
    for (const auto& row : rows) {
        const RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
        noa->frameAttachCode = row.code;
        // Starts at 1 and not at 0, so the checks show that the offset is added to the point
        // instead of replacing it, and that z is left alone.
        Point3 q(1.0, 1.0, 1.0);
        RkMarkupTessScope::ComputeNoaOffset(*noa, parameters, RkMatrix(), q);
        EXPECT_EQ(q.x, 1.0 + row.x) << row.code;
        EXPECT_EQ(q.y, 1.0 + row.y) << row.code;
        EXPECT_EQ(q.z, 1.0) << row.code;
    }

    // Turned by the matrix's linear part (90 degrees about z), added to the
    // markup's 3D position; the matrix's translation plays no part.
    const RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
    // Code 11 gives (-4, -4) for the same box. The turn maps (x, y) to (-y, x), which makes it (4,
    // -4), and adding the position (10, 20, 30) gives (14, 16, 30).
    noa->frameAttachCode = 11;
    (void)noa->SetPosition(palvex::test::Position3d(10.0, 20.0, 30.0));
    RkMatrix turn;
    turn.At(0, 0) = 0.0;
    turn.At(1, 0) = 1.0;
    turn.At(0, 1) = -1.0;
    turn.At(1, 1) = 0.0;
    // Large enough to be obvious in the result if the translation were applied by mistake.
    turn[12] = 500.0;
    Point3 q(0.0, 0.0, 0.0);
    RkMarkupTessScope::ComputeNoaOffset(*noa, parameters, turn, q);
    EXPECT_EQ(q.x, 14.0);
    EXPECT_EQ(q.y, 16.0);
    EXPECT_EQ(q.z, 30.0);

    // An empty box gives no offset.
    RkMarkupTessParam empty;
    Point3 p(0.0, 0.0, 0.0);
    RkMarkupTessScope::ComputeNoaOffset(*noa, empty, RkMatrix(), p);
    // Code 11 is still set on the note, but without a box there is nothing to anchor, so only the
    // position is added.
    EXPECT_EQ(p.x, 10.0);
    EXPECT_EQ(p.y, 20.0);
}

// The box is the union of the points of all embedded buffers in x and y. Here neither buffer
// covers the result alone: the second gives the minimum x and the maximum y, the first gives the
// other two.
TEST_F(MarkupFactoryTest, NoteBoxFromTheEmbeddedBuffers) {
    const RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
    RkMarkupTessDataList buffers;
    RkgCountedPtr<RkMarkupTessData> a(new RkMarkupTessData());
    a->BeginPolyLine();
    a->AddPolyLinePoint(Point3(1, 2, 0));
    a->AddPolyLinePoint(Point3(5, 3, 0));
    a->EndPolyLine();
    RkgCountedPtr<RkMarkupTessData> b(new RkMarkupTessData());
    b->BeginPolyLine();
    b->AddPolyLinePoint(Point3(-1, 7, 4));
    b->EndPolyLine();
    buffers.Append(a);
    // A null entry and, after it, a buffer without content. Both must be passed over. If the empty
    // one counted as a point at the origin, the minimum y would be 0 and not 2.
    buffers.Append(RkgCountedPtr<RkMarkupTessData>());
    buffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
    buffers.Append(b);
    RkMarkupTessParam parameters;
    RkMarkupTessScope::ComputeNoaBox(*noa, buffers, parameters);
    EXPECT_EQ(parameters.MarkupBox.min.x, -1.0);
    EXPECT_EQ(parameters.MarkupBox.min.y, 2.0);
    EXPECT_EQ(parameters.MarkupBox.max.x, 5.0);
    EXPECT_EQ(parameters.MarkupBox.max.y, 7.0);
}

// The matrix is put around the existing content as a pair of begin and end entries; the stored
// points keep their own coordinates and are moved when the buffer is read.
TEST_F(MarkupFactoryTest, WrapInMatrixKeepsTheContentInsideAMatrixBlock) {
    RkMarkupTessData buffer;
    buffer.BeginPolyLine();
    buffer.AddPolyLinePoint(Point3(1, 0, 0));
    buffer.AddPolyLinePoint(Point3(2, 0, 0));
    buffer.EndPolyLine();
    RkMatrix shift;
    shift[12] = 10.0;
    shift[13] = 5.0;
    RkMarkupTessScope::WrapInMatrix(buffer, shift);
    const auto entries = DecodeBuffer(buffer);
    // Must hold before the entries are indexed below.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].kind, EntryKind::MatrixBegin);
    EXPECT_EQ(entries[1].kind, EntryKind::PolyLine);
    EXPECT_EQ(entries[2].kind, EntryKind::MatrixEnd);
    ASSERT_EQ(entries[1].placed.size(), 2u);
    // The decoder applies the enclosing matrix to the placed points: (1, 0) moved by (10, 5)
    // becomes (11, 5).
    EXPECT_EQ(entries[1].placed[0].x, 11.0);
    EXPECT_EQ(entries[1].placed[1].y, 5.0);
}

// A block holding one polyline from (0, 0) to (4, 0), and the markups.
RkgCountedPtr<RkDrawingBlock> BlockWith(std::initializer_list<RkMarkup*> markups) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(4, 0, 0));
    RkgCountedPtr<RkgCurve> curve;
    // Uses EXPECT because ASSERT returns without a value and so does not compile in a function
    // that returns one. A failed step is reported, but building goes on.
    EXPECT_EQ(MakePolyline(points, 2, curve), 0);
    RkDrwCurve* entity = nullptr;
    EXPECT_EQ(RkDrwCurve::Create(curve.GetPointer(), entity), 0u);
    RkDrawingBlock* raw = nullptr;
    EXPECT_EQ(RkDrawingBlock::Create(raw), 0u);
    // Create hands the block back through a raw pointer; it is wrapped at once so that the entity
    // and the markups are added to an owned object.
    RkgCountedPtr<RkDrawingBlock> block(raw);
    block->AddEntity(RkgCountedPtr<RkDrwEntity>(entity));
    for (RkMarkup* markup : markups) {
        (void)block->AddMarkup(RkgCountedPtr<RkMarkup>(markup));
    }
    return block;
}

// The decoder yields a flat list in which matrix begins and ends are entries of their own, so
// content inside a matrix block is counted like content outside it.
std::size_t CountKind(const RkMarkupTessData& buffer, EntryKind kind) {
    std::size_t n = 0;
    for (const auto& e : DecodeBuffer(buffer)) {
        n += e.kind == kind ? 1 : 0;
    }
    return n;
}

// The first request draws the embedded markup, copies its drawing into the buffer of the outer one
// and marks that buffer. Later requests must notice the mark, or each of them would append the
// embedded drawing again.
TEST_F(MarkupFactoryTest, EmbeddedMarkupsAreMergedOnceIntoTheMarkupsBuffer) {
    const RkgCountedPtr<RkMarkupText> inner = Text();
    const RkgCountedPtr<RkDrawingBlock> block = BlockWith({inner.GetPointer()});
    const RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
    (void)graphics->SetPosition(palvex::test::Position2d(3, 4));
    graphics->SetGraphics(block.GetPointer());

    RkMarkupTessParam parameters;
    ASSERT_EQ(graphics->Tessellate(&parameters, 0), 0u);
    const RkgCountedPtr<RkMarkupTessData> first = graphics->GetTessellation();
    ASSERT_TRUE(first);
    palvex::test::WriteMarkupSvgOfTest(*first);
    // The embedded note's text and frame are there; its own buffer is gone.
    EXPECT_EQ(CountKind(*first, EntryKind::Text), 1u);
    // The inner buffer was needed for the merge alone and does not stay on the embedded markup.
    EXPECT_FALSE(inner->GetTessellation());
    // This is the same bit that lets kinds without a representation class keep their stored
    // buffer.
    EXPECT_NE(first->GetBehaviour() & 0x04, 0) << "embedded drawings merged";
    // The sizes are saved as numbers, since the pointer above refers to the live buffer. Comparing
    // that buffer with itself after another request would hide any growth.
    const std::uint32_t codes = first->Codes().size;
    const std::uint32_t floats = first->Floats().size;

    // Repeated requests give the same buffer, not one more copy each.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(graphics->Tessellate(&parameters, 0), 0u);
        EXPECT_EQ(graphics->GetTessellation(), first);
        EXPECT_EQ(first->Codes().size, codes);
        EXPECT_EQ(first->Floats().size, floats);
        EXPECT_EQ(CountKind(*first, EntryKind::Text), 1u);
    }

    // Without the apply-matrix switch nothing is embedded.
    const RkgCountedPtr<RkMarkupText> inner2 = Text();
    const RkgCountedPtr<RkDrawingBlock> block2 = BlockWith({inner2.GetPointer()});
    const RkgCountedPtr<RkMarkupGraphics> plain(new RkMarkupGraphics());
    (void)plain->SetPosition(palvex::test::Position2d(3, 4));
    plain->SetGraphics(block2.GetPointer());
    RkMarkupTessParam off;
    // Without it the block's embedded markups are left out, and since nothing was merged, the mark
    // 0x04 must be missing too.
    off.ApplyMatrix = 0;
    ASSERT_EQ(plain->Tessellate(&off, 0), 0u);
    EXPECT_EQ(CountKind(*plain->GetTessellation(), EntryKind::Text), 0u);
    EXPECT_EQ(plain->GetTessellation()->GetBehaviour() & 0x04, 0);
}

// A block may contain the very markup that draws it, directly or by way of another markup. Drawing
// has to stop when it meets a markup that is already in progress, and still give everything else
// once.
TEST_F(MarkupFactoryTest, BlockEmbeddingItsOwnMarkupDoesNotRecurse) {
    // Directly: the block of g embeds g.
    const RkgCountedPtr<RkMarkupGraphics> g(new RkMarkupGraphics());
    (void)g->SetPosition(palvex::test::Position2d(3, 4));
    // The loop needs two steps: the block takes the markup first, and only then does the markup
    // get the block as its graphics.
    const RkgCountedPtr<RkDrawingBlock> own = BlockWith({g.GetPointer()});
    g->SetGraphics(own.GetPointer());
    // Through nested graphics: a's block embeds b, b's block embeds a.
    const RkgCountedPtr<RkMarkupGraphics> a(new RkMarkupGraphics());
    const RkgCountedPtr<RkMarkupGraphics> b(new RkMarkupGraphics());
    (void)a->SetPosition(palvex::test::Position2d(0, 0));
    (void)b->SetPosition(palvex::test::Position2d(0, 0));
    const RkgCountedPtr<RkDrawingBlock> blockA = BlockWith({b.GetPointer()});
    const RkgCountedPtr<RkDrawingBlock> blockB = BlockWith({a.GetPointer()});
    a->SetGraphics(blockA.GetPointer());
    b->SetGraphics(blockB.GetPointer());

    // For the direct case the block's polyline is drawn once and the embedded g adds nothing. For
    // the nested case a gives one polyline and the embedded b a second; b's block would lead back
    // to a, where it ends.
    const struct {
        const char* what;
        RkMarkupGraphics* markup;
        std::size_t polylines;  // its block's, plus b's once for a
    } rows[] = {{"direct", g.GetPointer(), 1}, {"nested", a.GetPointer(), 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkMarkupTessData> buffer;
        // A new scope for each row, so nothing remembered from the direct case can influence the
        // nested one.
        RkMarkupTessScope scope;
        ASSERT_EQ(scope.ComputeMarkupTessellation(row.markup, parameters, buffer, false), 0);
        ASSERT_TRUE(buffer);
        EXPECT_EQ(CountKind(*buffer, EntryKind::PolyLine), row.polylines);
    }
    // A rich-text note whose block embeds the note itself.
    const RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
    // The note has a text of its own besides the block, so the check can tell the note being drawn
    // once from its text appearing again through the block.
    noa->alternativeTexts.Append(RkString(u"ABCD"));
    (void)noa->SetPosition(palvex::test::Position2d(0, 0));
    const RkgCountedPtr<RkDrawingBlock> noaBlock = BlockWith({noa.GetPointer()});
    noa->graphics = noaBlock.GetPointer();
    {
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkMarkupTessData> buffer;
        RkMarkupTessScope scope;
        ASSERT_EQ(scope.ComputeMarkupTessellation(noa.GetPointer(), parameters, buffer, false), 0);
        // One polyline from the block and one text from the note itself; the embedded copy of the
        // note contributes neither.
        EXPECT_EQ(CountKind(*buffer, EntryKind::PolyLine), 1u);
        EXPECT_EQ(CountKind(*buffer, EntryKind::Text), 1u);
    }
    // The cycles are the test's own; break them so everything is freed.
    g->SetGraphics(nullptr);
    a->SetGraphics(nullptr);
    b->SetGraphics(nullptr);
    noa->graphics = RkgCountedPtr<RkStep>();
}

// Follows a rich-text note through all its steps. The block and the embedded markup go into the
// representation's own buffer, their common box gives the offset for the anchor code, a matrix
// with that offset is put around them, and the result is appended to the final buffer next to the
// note's own text.
TEST_F(MarkupFactoryTest, RichTextNoteWrapsItsBlockAndEmbeddedMarkups) {
    const RkgCountedPtr<RkMarkupText> inner = Text(u"X");
    const RkgCountedPtr<RkDrawingBlock> block = BlockWith({inner.GetPointer()});
    const RkgCountedPtr<RkMarkupNoa> noa(new RkMarkupNoa());
    noa->alternativeTexts.Append(RkString(u"ABCD"));
    (void)noa->SetPosition(palvex::test::Position2d(10, 20));
    // Bottom left needs no share of the box's width or height, so the expected place depends on
    // the box's minimum alone.
    noa->frameAttachCode = 20;
    noa->graphics = block.GetPointer();

    RkMarkupTessParam parameters;
    RkgCountedPtr<RkMarkupTessData> buffer;
    RkgCountedPtr<RkKRi> out;
    RkMarkupTessScope scope;
    // This overload also hands back the representation, which gives access to its own buffer
    // before it is appended to the final one.
    ASSERT_EQ(scope.ComputeMarkupTessellation(noa.GetPointer(), parameters, buffer, out, false), 0);
    auto* representation = dynamic_cast<RkKRiNoa*>(out.GetPointer());
    // Checks the class and protects the accesses below, as the cast gives null for any other
    // representation.
    ASSERT_NE(representation, nullptr);
    palvex::test::WriteMarkupSvgOfTest(*buffer);
    // The representation's own buffer is one matrix block around the block's
    // polyline and the embedded note.
    const auto own = DecodeBuffer(representation->GetMarkupTessData());
    // A begin, an end and at least one entry between them. The exact number depends on what the
    // embedded note draws, so only the frame is fixed.
    ASSERT_GE(own.size(), 3u);
    EXPECT_EQ(own.front().kind, EntryKind::MatrixBegin);
    EXPECT_EQ(own.back().kind, EntryKind::MatrixEnd);
    EXPECT_EQ(CountKind(representation->GetMarkupTessData(), EntryKind::Text), 1u);
    // The markup box covers the block's polyline (0, 0)-(4, 0) and the note.
    EXPECT_LE(parameters.MarkupBox.min.x, 0.0);
    // Tested as a bound and not as an equal value, because the embedded note also enters the box
    // and may widen it.
    EXPECT_GE(parameters.MarkupBox.max.x, 4.0);
    // Anchor 20 (bottom left): the box's minimum goes to the note's
    // position, so the block's first point lands at (10, 20) shifted by
    // -min.
    const auto polyline = std::find_if(own.begin(), own.end(),
                                       [](const auto& e) { return e.kind == EntryKind::PolyLine; });
    ASSERT_NE(polyline, own.end());
    ASSERT_FALSE(polyline->placed.empty());
    // The block starts at (0, 0). Moving the box's minimum to the origin puts that point at minus
    // the minimum, and the note's position (10, 20) is then added. The buffer holds floats, hence
    // the tolerance.
    EXPECT_NEAR(polyline->placed.front().x, 10.0 - parameters.MarkupBox.min.x, 1e-5);
    EXPECT_NEAR(polyline->placed.front().y, 20.0 - parameters.MarkupBox.min.y, 1e-5);
    // The entry appends the own buffer: the note's text and the embedded one.
    EXPECT_EQ(CountKind(*buffer, EntryKind::Text), 2u);
    EXPECT_EQ(buffer->GetBehaviour() & 0x20, 0);
}

TEST_F(MarkupFactoryTest, ReleasedBlockStillDrawsOnLaterRequests) {
    // Its tessellation attached, then its geometry released: the tessellation
    // is all the block has left, and every request draws from it.
    const RkgCountedPtr<RkDrawingBlock> block = BlockWith({});
    RkGraphicParameters defaults;
    // The order matters: the tessellation is computed from the geometry, so it has to exist before
    // the geometry is released.
    ASSERT_EQ(block->GetTessellation(defaults), 0u);
    (void)block->ReleaseGeometry();
    const RkgCountedPtr<RkMarkupGraphics> graphics(new RkMarkupGraphics());
    (void)graphics->SetPosition(palvex::test::Position2d(3, 4));
    graphics->SetGraphics(block.GetPointer());
    // Shared by the three requests on purpose, while parameters and buffer are new in each pass.
    // State that the scope kept from an earlier request would show up as a difference in the
    // codes.
    RkMarkupTessScope scope;
    std::vector<std::uint32_t> codes;
    for (int request = 0; request < 3; ++request) {
        SCOPED_TRACE(request);
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkMarkupTessData> buffer;
        ASSERT_EQ(scope.ComputeMarkupTessellation(graphics.GetPointer(), parameters, buffer, false), 0);
        EXPECT_EQ(CountKind(*buffer, EntryKind::PolyLine), 1u);
        // A copy of the codes, because the buffer goes away at the end of the pass.
        const std::vector<std::uint32_t> now(buffer->Codes().data, buffer->Codes().data + buffer->Codes().size);
        // The first request sets the reference, and the later ones must match it word for word and
        // not just in length.
        if (request == 0) {
            codes = now;
        } else {
            EXPECT_EQ(now, codes);
        }
        // Drawing must not use up the stored tessellation. With the geometry gone, nothing could
        // bring it back for the next request.
        EXPECT_TRUE(block->GetStoredTessellation());
    }
}

}  // namespace

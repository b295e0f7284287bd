// The roughness representation: its fields and leader input, copies, and
// the reading of a roughness markup (codes, fields from stored texts or from
// the values with their unit factors and precision, placement and leader).

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"
#include "MarkupTessSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/MarkupFixtures.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::Leader;
using palvex::test::Position2d;
using palvex::test::Utf8;

class RoughnessTest : public palvex::test::MarkupTessTest {};

// The font is set even when the text is blank, so a test can tell a field that kept its input from
// one that was emptied: the emptied field reads back with no font name either.
RkStringWithFont Text(const char* text, const char* font = "Fake Sans") {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString(font));
    return out;
}

std::string FieldText(const RkKRiRoughness& r, std::uint32_t i) { return Utf8(r.GetField(i)); }

TEST_F(RoughnessTest, KindAndConstruction) {
    RkKRiRoughness r;
    EXPECT_EQ(r.GetType(), 5u);
    // GetType gives one number, but IsOfType answers for a set of them. Kind 5 and three others
    // must match, while close numbers such as 6 and 14 must not, so a range check in its place
    // would fail here.
    for (const std::uint32_t kind : {5u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(r.IsOfType(kind)) << kind;
    }
    for (const std::uint32_t kind : {0u, 3u, 6u, 14u}) {
        EXPECT_FALSE(r.IsOfType(kind)) << kind;
    }
    EXPECT_NE(r.GetFlags() & RkKRi::kFlagNote, 0u);
    EXPECT_EQ(r.GetSymbolKind(), 1u);
    EXPECT_EQ(r.GetExtensionKind(), 3u);
    EXPECT_EQ(r.GetLayCode(), 0u);
    // The arguments are extension kind, symbol kind and lay code, in that order. Three different
    // values make a swapped pair show up in the getters.
    const RkKRiRoughness coded(4, 2, 7);
    EXPECT_EQ(coded.GetExtensionKind(), 4u);
    EXPECT_EQ(coded.GetSymbolKind(), 2u);
    EXPECT_EQ(coded.GetLayCode(), 7u);
    EXPECT_NE(coded.GetFlags() & RkKRi::kFlagNote, 0u);
}

TEST_F(RoughnessTest, SetFieldBlankRuleAndToleranceFlag) {
    RkKRiRoughness r;
    ASSERT_TRUE(r.SetField(4, Text("x")));
    // Fields run from 0 to 10, so 11 is the first index past the end. It is refused by the return
    // value and does not throw.
    EXPECT_FALSE(r.SetField(11, Text("y")));
    EXPECT_EQ(FieldText(r, 4), "x");

    const struct {
        const char* text;
        const char* stored;
        const char* font;
    } rows[] = {
        {"   ", "", ""},
        {" 12", " 12", "Fake Sans"},
        {"", "", ""},
        {"a b", "a b", "Fake Sans"},
    };
    // The rows are written to the same field one after the other, so a blank row must also clear
    // the text and font left by the row before. Blank means nothing but spaces: " 12" is stored
    // with its leading space, not trimmed.
    for (const auto& row : rows) {
        ASSERT_TRUE(r.SetField(4, Text(row.text)));
        EXPECT_EQ(FieldText(r, 4), row.stored) << row.text;
        // An emptied field still hands out a text pointer that is not null, so a reader of the
        // field can use it without a check.
        EXPECT_FALSE(r.GetField(4).GetText() == nullptr) << row.text;
        EXPECT_EQ(Utf8(r.GetField(4).GetFont()), row.font) << row.text;
    }
    // The flag concerns the tolerance fields: the writes to field 4 leave it off, and so does a
    // blank in field 8. A text with content in field 7 turns it on.
    EXPECT_EQ(r.GetOptionFlags() & RkKRiRoughness::kToleranceFields, 0);
    ASSERT_TRUE(r.SetField(8, Text("  ")));
    EXPECT_EQ(r.GetOptionFlags() & RkKRiRoughness::kToleranceFields, 0);
    ASSERT_TRUE(r.SetField(7, Text("+0.1")));
    EXPECT_NE(r.GetOptionFlags() & RkKRiRoughness::kToleranceFields, 0);
    // The flag is sticky. Emptying field 7 again does not take it back, so it tells that a
    // tolerance was once set, not that one is there now.
    ASSERT_TRUE(r.SetField(7, Text("")));
    EXPECT_NE(r.GetOptionFlags() & RkKRiRoughness::kToleranceFields, 0);
}

TEST_F(RoughnessTest, LeaderPointsAndArrow) {
    RkKRiRoughness r;
    // Arrow kind -1 adds the point without making an arrow, and still counts as success.
    EXPECT_TRUE(r.AddLeaderPoint(Point2(1, 2), -1));
    EXPECT_EQ(r.GetLeaderArrow(), nullptr);
    EXPECT_TRUE(r.AddLeaderPoint(Point2(3, 4), 0));
    ASSERT_NE(r.GetLeaderArrow(), nullptr);
    EXPECT_EQ(r.GetLeaderArrow()->kind, 0);
    // The arrow made first stays. A later point that names kind 7 is added to the list, but the
    // arrow object is the same one as before.
    const RkKRiArrow* first = r.GetLeaderArrow();
    EXPECT_TRUE(r.AddLeaderPoint(Point2(5, 6), 7));
    EXPECT_EQ(r.GetLeaderArrow(), first);
    ASSERT_EQ(r.GetLeaderPoints().Size(), 3u);
    EXPECT_EQ(r.GetLeaderPoints()[2].x, 5.0);

    RkKRiRoughness other;
    // The false result speaks of the arrow alone: kind 25 is refused, yet the point has already
    // joined the list. A caller that repeats the call after a failure would therefore add the
    // point twice.
    EXPECT_FALSE(other.AddLeaderPoint(Point2(1, 1), 25));
    EXPECT_EQ(other.GetLeaderArrow(), nullptr);
    EXPECT_EQ(other.GetLeaderPoints().Size(), 1u);
    // Only the low byte counts: 256 + 3 is kind 3.
    EXPECT_TRUE(other.AddLeaderPoint(Point2(2, 2), 259));
    ASSERT_NE(other.GetLeaderArrow(), nullptr);
    EXPECT_EQ(other.GetLeaderArrow()->kind, 3);

    RkKRiRoughness anchored;
    for (int k = 1; k <= 3; ++k) {
        // Setting the anchor appends to the leader points and does not replace the last one, so
        // three calls leave three points. GetAnchor2d then answers with the newest, (3, -3).
        anchored.SetAnchor2d(Point2(k, -k));
        EXPECT_EQ(anchored.GetLeaderPoints().Size(), static_cast<std::uint32_t>(k));
    }
    double x = 0.0;
    double y = 0.0;
    EXPECT_TRUE(anchored.GetAnchor2d(x, y));
    EXPECT_EQ(x, 3.0);
    EXPECT_EQ(y, -3.0);
    EXPECT_EQ(anchored.GetLeaderArrow(), nullptr);
    // The anchor reaches Value2d through this call, so it has to come after the anchor is set.
    anchored.ApplyPositionPoint();
    EXPECT_EQ(anchored.Value2d.x, 3.0);
    EXPECT_EQ(anchored.Value2d.y, -3.0);
}

// The markup gets a position at once because BuildFromMarkup returns -1 for a markup without one.
// The tests that start from here can then expect 0 unless they break something else.
RkgCountedPtr<RkMarkupRoughness> RoughnessMarkup() {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness());
    (void)markup->SetPosition(Position2d(0, 0));
    return markup;
}

RkgCountedPtr<RkRoughnessValues> Values(std::uint32_t unit, double precision) {
    RkgCountedPtr<RkRoughnessValues> values(new RkRoughnessValues());
    values->unitCode = unit;
    values->precision = precision;
    return values;
}

TEST_F(RoughnessTest, CloneKeepsLayTextAndRebuildsItsTexts) {
    RkgCountedPtr<RkMarkupRoughness> markup = RoughnessMarkup();
    // The markup counts its fields from 1 and the representation from 0, so this text comes out as
    // field 0.
    markup->SetField(1, Text("Ra 3.2"));
    markup->code3 = 2;
    markup->extraTextA = Text(R"({{\fonttbl{\f0 Arial;}}{\f0 X}})", "QRV_RTF_CODE");
    RkMarkupTessParam param;
    RkKRiRoughness r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    (void)r.AddLeaderPoint(Point2(-5, -5), 0);
    r.SetAnchor2d(Point2(1, 1));
    r.ApplyPositionPoint();
    RkMarkupTessData buffer;
    RkKGraphicState state;
    // Generating the graphics is what lays out the rich texts and moves the field points. The
    // assertions after it make sure that the source has such results, since otherwise the checks
    // on the copy would pass without proving that anything was dropped.
    r.GenerateGraphics(buffer, param, state);
    ASSERT_NE(r.GetFieldRichText(0), nullptr);
    ASSERT_NE(r.GetLayRichText(), nullptr);
    ASSERT_NE(r.GetFieldPoint(0).y, 0.0);

    const std::unique_ptr<RkKRi> copy(r.Clone());
    ASSERT_EQ(copy->GetType(), 5u);
    auto& clone = static_cast<RkKRiRoughness&>(*copy);
    // The copy drops the laid-out texts and their points but keeps the widths. GetTextsDue being 1
    // marks that the texts have to be built again.
    for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
        EXPECT_EQ(clone.GetFieldRichText(i), nullptr) << i;
        EXPECT_EQ(clone.GetFieldPoint(i).x, 0.0) << i;
        EXPECT_EQ(clone.GetFieldPoint(i).y, 0.0) << i;
        EXPECT_EQ(clone.GetFieldWidth(i), r.GetFieldWidth(i)) << i;
    }
    EXPECT_EQ(clone.GetLayRichText(), nullptr);
    EXPECT_EQ(clone.GetTextsDue(), 1);
    // The arrow is the same object in both, not a second one with equal contents, so a change made
    // through one representation would be seen by the other.
    EXPECT_EQ(clone.GetLeaderArrow(), r.GetLeaderArrow());
    EXPECT_EQ(clone.GetLeaderPoints().Size(), r.GetLeaderPoints().Size());
    // The lay text stays, so the copy draws the same lay symbol.
    EXPECT_EQ(Utf8(clone.GetLayText()), Utf8(r.GetLayText()));

    RkMarkupTessData again;
    RkKGraphicState state2;
    // The copy draws into a fresh buffer with a fresh graphic state. Equal codes and floats then
    // show that the rebuilt texts lead to the same drawing as the first ones.
    clone.GenerateGraphics(again, param, state2);
    ASSERT_NE(clone.GetLayRichText(), nullptr);
    EXPECT_EQ(clone.GetLayWidth(), r.GetLayWidth());
    EXPECT_EQ(palvex::test::CodesOf(again), palvex::test::CodesOf(buffer));
    EXPECT_EQ(palvex::test::FloatsOf(again), palvex::test::FloatsOf(buffer));

    RkKRiRoughness assigned;
    assigned.SetLayText(Text("own"));
    // Assignment differs from Clone on the lay text: the target keeps its own, while the fields
    // are taken over from the source.
    assigned = r;
    EXPECT_EQ(Utf8(assigned.GetLayText()), "own");
    EXPECT_EQ(FieldText(assigned, 0), "Ra 3.2");
    const auto& self = assigned;
    assigned = self;
    EXPECT_EQ(FieldText(assigned, 0), "Ra 3.2");
}

TEST_F(RoughnessTest, FieldsFromValues) {
    struct Row {
        const char* name;
        // Unit 0 leaves v[0] as it is, and unit 2 multiplies it by 25.4, so 1.0 gives 25.4. With
        // 0xFFFFFFFF the model's unit size and scale take part. v[3] has a factor of its own:
        // 0.0016 becomes 1.6 in unit 0, and 0.001 becomes 1.0 in unit 2.
        std::uint32_t unit;
        // The precision picks the number of decimals and is not a step to round to: 0.001 gives
        // 2.250, while 5.0 and 10.0 both turn 2.25 into 2, not into a multiple. Steps of 0.5 and
        // of 1e-7 give no decimals either.
        double precision;
        // The order of the values is not the order of the fields. v[0] feeds field 2, v[3] field
        // 0, v[4] field 1, v[5] field 5 and v[6] field 4, v[7] and v[8] together make the range in
        // field 3, and v[2] is the lower tolerance in field 8. Values left out of a row's braces
        // are zero.
        double v[9];
        std::uint32_t tolerance;
        // A size of 25.4 divides v[0], so 25.4 reads as 1.00, and gives v[3] a factor of a
        // million: 0.0254 / 25.4 * 1000000 = 1000.0. The sizes 0.0 and 7.0 match no unit and count
        // as 1, so nothing is divided by zero.
        double unitSize;
        // Handed over as TextSizeDivisor, but it multiplies the value: 1.5 at scale 2 gives 3.0.
        double scale;
        std::uint32_t field;
        const char* expected;
    };
    // Zero means two things here. A plain value of 0 leaves its field empty and a range drops the
    // missing side, giving "- 0.8" or "0.4". A tolerance that is switched on is written even when
    // it is zero, with a sign, and -0.0 must come out as +0.00.
    const Row rows[] = {
        {"value factor", 0, 0.1, {0, 0, 0, 0.0016}, 0, 1.0, 1.0, 0, "1.6"},
        {"field 1", 0, 0.1, {0, 0, 0, 0, 0.0008}, 0, 1.0, 1.0, 1, "0.8"},
        {"step 1", 0, 1.0, {2.25}, 0, 1.0, 1.0, 2, "2"},
        {"step 0.5", 0, 0.5, {2.25}, 0, 1.0, 1.0, 2, "2"},
        {"step 5", 0, 5.0, {2.25}, 0, 1.0, 1.0, 2, "2"},
        {"step 10", 0, 10.0, {2.25}, 0, 1.0, 1.0, 2, "2"},
        {"step 0.001", 0, 0.001, {2.25}, 0, 1.0, 1.0, 2, "2.250"},
        {"step below 1e-6", 0, 1e-7, {2.25}, 0, 1.0, 1.0, 2, "2"},
        {"V7", 0, 0.1, {0, 0, 0, 0, 0, 0, 1.26}, 0, 1.0, 1.0, 4, "1.3"},
        {"V6", 0, 0.01, {0, 0, 0, 0, 0, 3.5}, 0, 1.0, 1.0, 5, "3.50"},
        {"range upper only", 0, 0.1, {0, 0, 0, 0, 0, 0, 0, 0, 0.8}, 0, 1.0, 1.0, 3, "- 0.8"},
        {"range lower only", 0, 0.1, {0, 0, 0, 0, 0, 0, 0, 0.4, 0}, 0, 1.0, 1.0, 3, "0.4"},
        {"range", 0, 0.1, {0, 0, 0, 0, 0, 0, 0, 0.4, 0.8}, 0, 1.0, 1.0, 3, "0.4 - 0.8"},
        {"zero value", 0, 0.1, {0}, 0, 1.0, 1.0, 2, ""},
        {"tolerance plus", 0, 0.01, {0, 0, -0.02}, 1, 1.0, 1.0, 7, "+0.00"},
        {"tolerance minus", 0, 0.01, {0, 0, -0.02}, 1, 1.0, 1.0, 8, "-0.02"},
        {"tolerance negative zero", 0, 0.01, {0, 0, -0.0}, 1, 1.0, 1.0, 8, "+0.00"},
        {"inch unit mode", 2, 0.1, {1.0}, 0, 1.0, 1.0, 2, "25.4"},
        {"inch unit mode value", 2, 0.1, {0, 0, 0, 0.001}, 0, 1.0, 1.0, 0, "1.0"},
        {"model mm, scale 2", 0xFFFFFFFF, 0.1, {1.5}, 0, 1.0, 2.0, 2, "3.0"},
        {"model inch", 0xFFFFFFFF, 0.01, {25.4}, 0, 25.4, 1.0, 2, "1.00"},
        {"model inch value", 0xFFFFFFFF, 0.1, {0, 0, 0, 0.0254}, 0, 25.4, 1.0, 0, "1000.0"},
        {"unit size not set, scale 2", 0xFFFFFFFF, 0.1, {1.5}, 0, 0.0, 2.0, 2, "3.0"},
        {"unknown unit size, scale 3", 0xFFFFFFFF, 0.1, {0, 0, 0, 0.001}, 0, 7.0, 3.0, 0, "3.0"},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupRoughness> markup = RoughnessMarkup();
        RkgCountedPtr<RkRoughnessValues> values = Values(row.unit, row.precision);
        for (int i = 0; i < 9; ++i) {
            values->values[i] = row.v[i];
        }
        markup->values = values;
        markup->code1 = row.tolerance;
        RkMarkupTessParam param;
        param.ModelUnitFactor = row.unitSize;
        param.TextSizeDivisor = row.scale;
        RkKRiRoughness r;
        ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0) << row.name;
        EXPECT_EQ(FieldText(r, row.field), row.expected) << row.name;
        EXPECT_EQ((r.GetOptionFlags() & RkKRiRoughness::kToleranceFields) != 0, row.tolerance != 0) << row.name;
    }
}

TEST_F(RoughnessTest, StoredTextsWinAndBlanksStayEmpty) {
    RkgCountedPtr<RkMarkupRoughness> markup = RoughnessMarkup();
    RkgCountedPtr<RkRoughnessValues> values = Values(0, 0.1);
    // With 0.5 in every value, a field that falls back to the values shows it at once. Field 1 has
    // the factor 1000 and so reads 500.0.
    for (double& v : values->values) {
        v = 0.5;
    }
    markup->values = values;
    markup->SetField(1, Text("abc"));
    // A blank counts as a stored text. Field 2 stays empty and does not fall back to v[0].
    markup->SetField(3, Text("   "));
    markup->SetField(7, Text("f9"));
    markup->SetField(8, Text("f10"));
    markup->extraTextB = Text("extra");
    RkMarkupTessParam param;
    RkKRiRoughness r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    // Markup fields 1 to 3 arrive as fields 0 to 2, but 7 and 8 arrive as 9 and 10, and extraTextB
    // fills field 6. Fields 7 and 8 stay empty because code1 does not ask for tolerances.
    const char* expected[] = {"abc", "500.0", "", "0.5 - 0.5", "0.5", "0.5", "extra", "", "", "f9", "f10"};
    for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
        EXPECT_EQ(FieldText(r, i), expected[i]) << i;
    }

    // Without a value record the tolerance switch fills nothing.
    RkgCountedPtr<RkMarkupRoughness> bare = RoughnessMarkup();
    bare->code1 = 1;
    RkKRiRoughness plain;
    ASSERT_EQ(plain.BuildFromMarkup(RkgCountedPtr<RkMarkup>(bare.GetPointer()), param), 0);
    EXPECT_EQ(FieldText(plain, 7), "");
    EXPECT_EQ(FieldText(plain, 8), "");
    EXPECT_EQ(plain.GetOptionFlags() & RkKRiRoughness::kToleranceFields, 0);
}

TEST_F(RoughnessTest, ReadingCodesPlacementAndLeader) {
    RkgCountedPtr<RkMarkupRoughness> markup = RoughnessMarkup();
    // code2 packs two things: the low digit 3 is the symbol kind, and the 0x10 bit becomes
    // kBaseLineNeedsLeader.
    markup->code2 = 0x13;
    markup->code3 = 5;
    markup->code4 = 2;
    markup->extraTextA = Text("lay");
    markup->frameAttachCode = 11;
    markup->secondFlag = 1;
    (void)markup->AddLeader(Leader({{10, 0}, {20, 5}, {30, 5}}).GetPointer());
    (void)markup->AddLeader(Leader({{-1, -1}, {-2, -2}}).GetPointer());
    RkMarkupTessParam param;
    RkKRiRoughness r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    EXPECT_EQ(r.GetSymbolKind(), 3u);
    EXPECT_NE(r.GetOptionFlags() & RkKRiRoughness::kBaseLineNeedsLeader, 0);
    EXPECT_EQ(r.GetLayCode(), 5u);
    EXPECT_EQ(r.GetExtensionKind(), 2u);
    EXPECT_EQ(Utf8(r.GetLayText()), "lay");
    EXPECT_EQ(r.GetAnchorCode(), 11);
    EXPECT_TRUE(r.IsInverted());
    EXPECT_FALSE(r.GetMainPlacement().IsNull());
    // Only the first leader, its last position first, arrow of kind 0.
    ASSERT_EQ(r.GetLeaderPoints().Size(), 3u);
    EXPECT_EQ(r.GetLeaderPoints()[0].x, 30.0);
    EXPECT_EQ(r.GetLeaderPoints()[2].x, 10.0);
    ASSERT_NE(r.GetLeaderArrow(), nullptr);
    EXPECT_EQ(r.GetLeaderArrow()->kind, 0);
    // Link points come from a leader chained to the first one, not from a second leader of the
    // markup, so the one at (-1, -1) leaves no trace.
    EXPECT_EQ(r.LinkPoints.Size(), 0u);

    markup->code2 = 0x03;
    RkKRiRoughness cleared;
    // The flag is set by hand first, to show that reading a code2 without the 0x10 bit takes it
    // away and does not merely leave it alone.
    cleared.SetOptionFlags(RkKRiRoughness::kBaseLineNeedsLeader);
    ASSERT_EQ(cleared.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    EXPECT_EQ(cleared.GetOptionFlags() & RkKRiRoughness::kBaseLineNeedsLeader, 0);
}

TEST_F(RoughnessTest, AttachedLeaderGivesLinkPoints) {
    RkgCountedPtr<RkMarkupRoughness> markup = RoughnessMarkup();
    RkgCountedPtr<RkMarkupLeader> first = Leader({{0, 0}, {1, 1}});
    RkgCountedPtr<RkMarkupLeader> attached(new RkMarkupLeader());
    (void)attached->AddPosition(Position2d(4, 4));
    (void)attached->AddPosition(palvex::test::Position3d(7, 8, 9));
    attached->SetStubSelector(1u << 5);
    (void)first->SetNextLeader(attached.GetPointer());
    (void)markup->AddLeader(first.GetPointer());
    RkMarkupTessParam param;
    RkKRiRoughness r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    // Last position first; a 3D point projected onto the position's plane.
    ASSERT_EQ(r.LinkPoints.Size(), 2u);
    EXPECT_EQ(r.LinkPoints[0].x, 7.0);
    EXPECT_EQ(r.LinkPoints[0].y, 8.0);
    EXPECT_EQ(r.LinkPoints[1].x, 4.0);
    EXPECT_EQ(r.LinkEndFlag, 0);
    EXPECT_TRUE(r.LinkArrow.IsNull());
}

TEST_F(RoughnessTest, ReadingFailures) {
    RkMarkupTessParam param;
    RkKRiRoughness r;
    EXPECT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);

    // No position: -1, after the fields are read.
    RkgCountedPtr<RkMarkupRoughness> unplaced(new RkMarkupRoughness());
    unplaced->SetField(2, Text("N5"));
    // A failed read is not undone: the new text is already in field 1 while the placement is still
    // null. A caller must not go on with the object after -1.
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(unplaced.GetPointer()), param), -1);
    EXPECT_EQ(FieldText(r, 1), "N5");
    EXPECT_TRUE(r.GetMainPlacement().IsNull());

    // A first leader without positions, or whose first has no plane.
    RkgCountedPtr<RkMarkupRoughness> empty = RoughnessMarkup();
    (void)empty->AddLeader(new RkMarkupLeader());
    RkKRiRoughness a;
    EXPECT_EQ(a.BuildFromMarkup(RkgCountedPtr<RkMarkup>(empty.GetPointer()), param), -1);
    RkgCountedPtr<RkMarkupRoughness> planeless = RoughnessMarkup();
    // A 3D position brings no plane of its own, so it cannot come first. In the attached leader
    // above it is accepted because a 2D position comes before it.
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    (void)leader->AddPosition(palvex::test::Position3d(1, 2, 3));
    (void)planeless->AddLeader(leader.GetPointer());
    RkKRiRoughness b;
    EXPECT_EQ(b.BuildFromMarkup(RkgCountedPtr<RkMarkup>(planeless.GetPointer()), param), -1);

    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    (void)text->SetPosition(Position2d(0, 0));
    // A markup of another kind is a caller's error, not a failed read, so it ends in an exception
    // and not in -1.
    RkKRiRoughness c;
    EXPECT_THROW((void)c.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param), RkStrongAssertFailed);
}

TEST_F(RoughnessTest, UnitSizeCodes) {
    // Sizes are compared with a small tolerance: 25.4000005 still counts as 25.4, but 25.40001
    // does not. Code 18 is the answer for a size that matches no unit, zero included.
    const struct {
        double size;
        std::int32_t code;
    } rows[] = {{25.4, 0},      {304.8, 1},     {914.4, 2},   {1609344.0, 3}, {0.001, 4},
                {1.0, 5},       {10.0, 6},      {1000.0, 7},  {1000000.0, 8}, {25.4000005, 0},
                {25.40001, 18}, {0.0, 18},      {2.0, 18}};
    for (const auto& row : rows) {
        EXPECT_EQ(RkKRiRoughness::ClassifyUnitSize(row.size), row.code) << row.size;
    }
}

}  // namespace

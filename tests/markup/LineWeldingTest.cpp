// Line welding symbols: the welding values and their texts, the reading of
// the markup (the merge of centred kinds, the exchanged sides, flags, tail
// texts, leader), the reference length, and the drawing of reference line,
// tail, junction marks, identification line, zigzag and texts.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/welding/RkKRiLineWelding.h"
#include "MarkupTessSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/RkStringText.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::Position2d;
using palvex::test::Utf8;

// The font is set even for an empty text, so a blank entry differs from a default
// RkStringWithFont; TailTexts reads one of each.
RkStringWithFont Text(const char* text) {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString("Fake Sans"));
    return out;
}

// The pointers lead into the vector passed in, so that vector must outlive the result. Drawing
// order is kept, which lets a test index a line by its place in the output.
std::vector<const BufferEntry*> Lines(const std::vector<BufferEntry>& entries) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            out.push_back(&e);
        }
    }
    return out;
}

// A match needs the same number of points in the same order, each within 1e-5 in x and y; z is not
// compared. The same line drawn from its other end counts as missing.
bool HasPolyline(const std::vector<BufferEntry>& entries, const std::vector<Point2>& points) {
    for (const BufferEntry* e : Lines(entries)) {
        if (e->placed.size() != points.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < points.size() && same; ++k) {
            same = std::fabs(e->placed[k].x - points[k].x) < 1e-5 && std::fabs(e->placed[k].y - points[k].y) < 1e-5;
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Text metrics: n characters at height th are n x th / 4 wide and th high;
// the parameter's text height is 4, so s = 4 and characters are 1 wide.
class LineWeldingTest : public palvex::test::MarkupTessTest {
protected:
    // An advance of 0.25 at text height 4 makes each character 1 wide. Ascent and descent span 0.8
    // + 0.2 = 1 text height, so one line of text is 4 high and two lines are 8. The expected
    // numbers in the tests below rest on these values.
    void SetUp() override {
        MarkupTessTest::SetUp();
        palvex::test::FakeFontManager& fonts = palvex::test::InstallFakeFontManager();
        fonts.defaultAdvance = 0.25f;
        fonts.ascent = 0.8f;
        fonts.descent = -0.2f;
        param.FixedTextHeight = 4.0f;
    }

    // The position is set because a markup with neither position nor leader cannot be read:
    // BuildFromMarkup then returns -1. Without exchanged sides, sides[0] becomes the value above
    // the line and sides[1] the value below.
    static RkgCountedPtr<RkMarkupLineWelding> Markup(std::uint32_t kind1, std::uint32_t kind2,
                                                     std::uint32_t option = 0) {
        RkgCountedPtr<RkMarkupLineWelding> markup(new RkMarkupLineWelding());
        markup->sides[0].weldKind = kind1;
        markup->sides[1].weldKind = kind2;
        markup->optionWord = option;
        (void)markup->SetPosition(Position2d(0, 0));
        return markup;
    }
    void Read(RkKRiLineWelding& w, const RkgCountedPtr<RkMarkupLineWelding>& markup, Point2 anchor = Point2(0, 0)) {
        // ASSERT_EQ leaves only this helper, so after a failed read the calling test still goes on
        // with its own checks.
        ASSERT_EQ(w.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        // The anchor is set after the read and then applied, so a test can place the symbol away
        // from the markup's own position, which is (0, 0).
        w.SetAnchor2d(anchor);
        w.ApplyPositionPoint();
    }
    std::vector<BufferEntry> Draw(RkKRiLineWelding& w) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        w.GenerateGraphics(buffer, param, state);
        // The matrix stack must be back at its starting depth after drawing, also when nothing was
        // drawn. EXPECT is used since ASSERT cannot stand in a function that returns a value.
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return DecodeBuffer(buffer);
    }

    // Each test gets a new fixture, so a change such as SeparateBuffers lasts for one test. Within
    // a test it carries over from one loop round to the next.
    RkMarkupTessParam param;
};

TEST_F(LineWeldingTest, ValueTextsAndWidths) {
    RkKRiWeldingValue value;
    // The slots are 0 to 4. SetText refuses 5, and HasText answers false for -1 and 5 instead of
    // raising.
    EXPECT_FALSE(value.SetText(5, Text("x")));
    // Blanks alone are accepted and stored, but do not count as text: HasText stays false while
    // GetText still gives a string.
    EXPECT_TRUE(value.SetText(0, Text("   ")));
    EXPECT_FALSE(value.HasText(0));
    EXPECT_EQ(value.GetText(0).GetText() != nullptr, true);
    // The leading blank is kept and later measured, so this text counts three characters.
    EXPECT_TRUE(value.SetText(1, Text(" a5")));
    EXPECT_EQ(Utf8(value.GetText(1)), " a5");
    EXPECT_TRUE(value.HasText(1));
    EXPECT_FALSE(value.HasText(-1));
    EXPECT_FALSE(value.HasText(5));
    EXPECT_FALSE(value.HasText(2));
    EXPECT_EQ(Utf8(value.extraText), "");
    EXPECT_NE(value.extraText.GetText(), nullptr);

    // Slot 0 holds only blanks here, yet kinds 10 and 1 reserve one text height (4) for it. Kind 0
    // and kind 0xFFFFFFFF have no figure and reserve nothing.
    const struct {
        std::uint32_t kind;
        float width0;
    } rows[] = {{10, 4.0f}, {1, 4.0f}, {0, 0.0f}, {0xFFFFFFFF, 0.0f}};
    for (const auto& row : rows) {
        value.kind = row.kind;
        float height = 0.0f;
        // The 9s show that CreateTexts writes the width of an empty slot too: widths[2] must come
        // back as 0, not stay as it was.
        float widths[5] = {9, 9, 9, 9, 9};
        // A box width of 0 gets measured: the two characters of "MR" at 1 each give 2, even though
        // this value has no box text.
        float box = 0.0f;
        value.CreateTexts(height, widths, box, param);
        EXPECT_EQ(value.GetRichText(0), nullptr);
        EXPECT_EQ(widths[0], row.width0) << row.kind;
        ASSERT_NE(value.GetRichText(1), nullptr);
        // The width of " a5" plus a tenth of the height.
        EXPECT_FLOAT_EQ(widths[1], 3.0f + 0.4f) << row.kind;
        EXPECT_EQ(widths[2], 0.0f);
        EXPECT_EQ(height, 4.0f);
        EXPECT_EQ(box, 2.0f);
    }
    // The box width is measured once: a later value keeps it.
    RkKRiWeldingValue second;
    float height = 4.0f;
    float widths[5];
    float box = 7.0f;
    second.CreateTexts(height, widths, box, param);
    EXPECT_EQ(box, 7.0f);
    EXPECT_EQ(widths[0], 0.0f);
}

TEST_F(LineWeldingTest, FinishLettersAndBoxTexts) {
    // Codes 1 to 7 and 8 to 12 overlap in their letters: 1 and 8 both give C, 3 and 9 both give G.
    // Only 13 gives P, and a code outside 1 to 13 gives an empty text instead of failing.
    const struct {
        std::uint32_t code;
        const char* letter;
    } finishes[] = {{0, ""},   {1, "C"},  {2, "F"},  {3, "G"},  {4, "H"},  {5, "M"},  {6, "R"}, {7, "U"},
                    {8, "C"},  {9, "G"},  {10, "H"}, {11, "M"}, {12, "R"}, {13, "P"}, {14, ""}, {0xFFFFFFFF, ""}};
    for (const auto& row : finishes) {
        RkKRiLineWelding w;
        // The third argument is the finish code, and the last one picks the side: true fills the
        // value above, false the value below. The other side stays null, which the box rows check.
        w.CreateValue(2, 0, row.code, Text(""), Text(""), Text(""), RkString(u""), true);
        EXPECT_EQ(Utf8(w.GetValueAbove()->GetText(RkKRiWeldingValue::kFinishSlot)), row.letter) << row.code;
    }
    // Kinds 11 and 15 are box kinds too, but carry no letters; of these rows only 21 and 22 fill
    // the box slot. Kind 2 is the counterexample that is no box at all.
    const struct {
        std::uint32_t kind;
        const char* box;
    } boxes[] = {{21, "M"}, {22, "MR"}, {11, ""}, {15, ""}, {2, ""}};
    for (const auto& row : boxes) {
        RkKRiLineWelding w;
        w.CreateValue(row.kind, 0, 0, Text(""), Text(""), Text(""), RkString(u"e"), false);
        ASSERT_FALSE(w.GetValueBelow().IsNull());
        EXPECT_TRUE(w.GetValueAbove().IsNull());
        EXPECT_EQ(Utf8(w.GetValueBelow()->GetText(RkKRiWeldingValue::kBoxSlot)), row.box) << row.kind;
        EXPECT_EQ(Utf8(w.GetValueBelow()->extraText), "e");
        EXPECT_EQ(IsBoxWeldKind(row.kind), row.kind != 2) << row.kind;
    }
}

TEST_F(LineWeldingTest, CentredKindsMergeAndSidesExchange) {
    // Two sides merge only if both have the same kind and that kind can be centred: 12/12 becomes
    // one centred value, while 12/20 and 3/3 keep both sides. The exchange moves the result as a
    // whole: 12/12 with 0x4000 leaves kind 0 above and the centred 12 below, and 3/5 becomes 5
    // above and 3 below.
    const struct {
        std::uint32_t first;
        std::uint32_t second;
        bool exchanged;
        std::uint32_t above;
        std::uint8_t aboveCentred;
        std::uint32_t below;
        std::uint8_t belowCentred;
    } rows[] = {
        {12, 12, false, 12, 1, 0, 0}, {12, 12, true, 0, 0, 12, 1}, {20, 20, false, 20, 1, 0, 0},
        {20, 20, true, 0, 0, 20, 1},  {12, 20, false, 12, 0, 20, 0}, {3, 3, false, 3, 0, 3, 0},
        {3, 5, true, 5, 0, 3, 0},
    };
    for (const auto& row : rows) {
        RkKRiLineWelding w;
        Read(w, Markup(row.first, row.second, row.exchanged ? 0x4000 : 0));
        const std::string name = std::to_string(row.first) + "/" + std::to_string(row.second);
        // A side emptied by the merge is still a value object, with kind 0, and not a null
        // pointer.
        ASSERT_FALSE(w.GetValueAbove().IsNull());
        ASSERT_FALSE(w.GetValueBelow().IsNull());
        EXPECT_EQ(w.GetValueAbove()->kind, row.above) << name;
        EXPECT_EQ(w.GetValueAbove()->centred, row.aboveCentred) << name;
        EXPECT_EQ(w.GetValueBelow()->kind, row.below) << name;
        EXPECT_EQ(w.GetValueBelow()->centred, row.belowCentred) << name;
    }
}

TEST_F(LineWeldingTest, FlagsFromTheOptionWord) {
    // The bits are mapped one by one, not shifted: 0x100 gives 0x04 but 0x1000 gives 0x01. The
    // last row combines six of them: 0x04 + 0x08 + 0x40 + 0x80 + 0x01 + 0x02 = 0xCF. The bit
    // 0x4000 leaves no flag because the exchange of sides is already done while reading.
    const struct {
        std::uint32_t option;
        std::uint8_t flags;
    } rows[] = {{0x1000, 0x01}, {0x2000, 0x02}, {0x100, 0x04}, {0x200, 0x08}, {0x400, 0x40},
                {0x800, 0x80},  {0x4000, 0},    {0x8000, 0},   {0x10000, 0},  {0x3F00, 0xCF}};
    for (const auto& row : rows) {
        RkKRiLineWelding w;
        Read(w, Markup(1, 1, row.option));
        EXPECT_EQ(w.GetDrawFlags(), row.flags) << row.option;
    }
    // The zigzag has no option bit: a third value text on either side sets it. The option word is
    // 0 here, so the flags must equal kZigzag alone.
    for (int side = 0; side < 2; ++side) {
        RkgCountedPtr<RkMarkupLineWelding> markup = Markup(1, 1);
        markup->sides[side].thirdValueText = Text("z");
        RkKRiLineWelding w;
        Read(w, markup);
        EXPECT_EQ(w.GetDrawFlags(), RkKRiLineWelding::kZigzag) << side;
    }
}

TEST_F(LineWeldingTest, ReadingTheLeaderAndFailures) {
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(1, 2);
    (void)markup->AddLeader(Leader({{1, 1}, {2, 2}, {3, 3}}).GetPointer());
    RkKRiLineWelding w;
    ASSERT_EQ(w.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    // Leader points are stored in reverse, so the markup's (1, 1), (2, 2), (3, 3) is kept as (3,
    // 3), (2, 2), (1, 1).
    ASSERT_EQ(w.GetLeaderPoints().Size(), 3u);
    EXPECT_EQ(w.GetLeaderPoints()[0].x, 3.0);
    EXPECT_EQ(w.GetLeaderPoints()[2].x, 1.0);
    ASSERT_NE(w.GetArrow(), nullptr);
    EXPECT_EQ(w.GetArrow()->kind, 0);
    EXPECT_FALSE(w.GetMainPlacement().IsNull());

    // Without a leader the position alone supplies the placement, and there are neither points nor
    // an arrow.
    RkKRiLineWelding placed;
    ASSERT_EQ(placed.BuildFromMarkup(RkgCountedPtr<RkMarkup>(Markup(1, 2).GetPointer()), param), 0);
    EXPECT_FALSE(placed.GetMainPlacement().IsNull());
    EXPECT_EQ(placed.GetLeaderPoints().Size(), 0u);
    EXPECT_EQ(placed.GetArrow(), nullptr);

    RkKRiLineWelding failing;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    // Neither position nor leader: the read fails, but the option word has been taken over by
    // then. A failed read therefore leaves the object changed, with 0x200 present as kFieldWeld.
    RkgCountedPtr<RkMarkupLineWelding> loose(new RkMarkupLineWelding());
    loose->optionWord = 0x200;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(loose.GetPointer()), param), -1);
    EXPECT_EQ(failing.GetDrawFlags(), RkKRiLineWelding::kFieldWeld);
    // A leader without points fails the read although the markup has a position; the position does
    // not step in for it.
    RkgCountedPtr<RkMarkupLineWelding> empty = Markup(1, 1);
    (void)empty->AddLeader(new RkMarkupLeader());
    RkKRiLineWelding b;
    EXPECT_EQ(b.BuildFromMarkup(RkgCountedPtr<RkMarkup>(empty.GetPointer()), param), -1);
    // A markup of another type raises, whereas a null markup only returns -1.
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    EXPECT_THROW((void)b.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param), RkStrongAssertFailed);

    EXPECT_FALSE(b.AddLeaderPoint(Point2(0, 0), 20));
    EXPECT_EQ(b.GetArrow(), nullptr);
}

TEST_F(LineWeldingTest, TailTexts) {
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(1, 0xFFFFFFFF);
    markup->tailTexts.Append(Text(""));
    markup->tailTexts.Append(RkStringWithFont());
    RkKRiLineWelding w;
    Read(w, markup);
    // Reading keeps blank and null tail texts alike. Only CreateTexts finds that none of them can
    // be shown, then empties the list and makes no rich text.
    EXPECT_EQ(w.GetTailTexts().size, 2u);
    w.CreateTexts(param);
    EXPECT_EQ(w.GetTailRichText(), nullptr);
    EXPECT_EQ(w.GetTailTexts().size, 0u);

    RkgCountedPtr<RkMarkupLineWelding> tailed = Markup(1, 0xFFFFFFFF);
    tailed->tailTexts.Append(Text("abc"));
    tailed->tailTexts.Append(Text(""));
    tailed->tailTexts.Append(Text("abcdef"));
    RkKRiLineWelding t;
    Read(t, tailed);
    t.CreateTexts(param);
    ASSERT_NE(t.GetTailRichText(), nullptr);
    // The widest line, "abcdef", sets the width of 6. The blank entry takes no line, so two lines
    // of 4 give the height of 8.
    EXPECT_EQ(t.GetTailTextWidth(), 6.0f);
    EXPECT_EQ(t.GetTailRichText()->Height(), 8.0f);
    // A copy shares the values and texts, not the rich text.
    const std::unique_ptr<RkKRi> copy(t.Clone());
    auto& clone = static_cast<RkKRiLineWelding&>(*copy);
    EXPECT_EQ(clone.GetTailRichText(), nullptr);
    EXPECT_EQ(clone.GetValueAbove().GetPointer(), t.GetValueAbove().GetPointer());
    // The blank entry is still in the list, since the list is emptied only when no text in it can
    // be shown.
    EXPECT_EQ(clone.GetTailTexts().size, 3u);
    EXPECT_EQ(clone.GetReferenceLength(), t.GetReferenceLength());
    // The rich text is not copied, so the clone is marked as still having its texts to create. Its
    // reference length is already valid without that step.
    EXPECT_EQ(clone.GetTextsDue(), 1);
    EXPECT_EQ(clone.GetType(), 9u);
    for (const std::uint32_t kind : {9u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(clone.IsOfType(kind));
    }
    EXPECT_FALSE(clone.IsOfType(10));
}

TEST_F(LineWeldingTest, ReferenceLength) {
    const double s = 4.0;
    // This is the extra length per finish or contour on a fillet: 1.1 x 4 / 1.41421 = 3.1113.
    const double step = 1.1 * s / std::sqrt(2.0);
    const struct {
        const char* name;
        std::uint32_t kind;
        std::uint32_t contour;
        std::uint32_t finish;
        std::uint32_t option;
        // The room is what the length adds to slot 0's width of 2.4. For "fillet, finish" that is
        // 4.4 + 3.1113, a length of 9.9113; for "field weld" it is 4.4 + 1.3333, a length of
        // 8.1333. Contour 0 adds nothing, while 0xFFFFFFFF adds a step.
        double room;
    } rows[] = {
        {"plain figure", 1, 0, 0, 0, 1.1 * s},
        {"fillet, finish, contour -1", 10, 0xFFFFFFFF, 3, 0, 1.1 * s + 2 * step},
        {"fillet, finish", 10, 0, 3, 0, 1.1 * s + step},
        {"fillet, contour", 10, 2, 0, 0, 1.1 * s + step},
        {"box", 21, 0, 0, 0, 1.1 * 2.0},
        {"field weld", 1, 0, 0, 0x200, 1.1 * s + s / 3},
    };
    for (const auto& row : rows) {
        // The other side: no figure (room 1.1 s), or a box beside a box.
        RkgCountedPtr<RkMarkupLineWelding> markup = Markup(row.kind, row.kind == 21 ? 22 : 0, row.option);
        markup->sides[0].contour = row.contour;
        markup->sides[0].finish = row.finish;
        markup->sides[0].firstValueText = Text("ab");
        markup->sides[1].firstValueText = Text("ab");
        RkKRiLineWelding w;
        Read(w, markup);
        w.CreateTexts(param);
        // Slot 0: "ab" plus a tenth of s.
        EXPECT_FLOAT_EQ(w.GetSlotWidths()[0], 2.4f) << row.name;
        EXPECT_NEAR(w.GetReferenceLength(), 2.4 + row.room, 1e-5) << row.name;
    }
    // The zigzag adds s; both sides give their larger widths; the stored
    // contour none (-1) widens the fillet like a contour.
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(1, 10);
    markup->sides[0].firstValueText = Text("a");
    markup->sides[1].firstValueText = Text("abc");
    markup->sides[1].thirdValueText = Text("z");
    markup->sides[1].finish = 1;
    RkKRiLineWelding w;
    Read(w, markup);
    w.CreateTexts(param);
    EXPECT_FLOAT_EQ(w.GetSlotWidths()[0], 3.4f);
    EXPECT_FLOAT_EQ(w.GetSlotWidths()[2], 1.4f);
    // In numbers: 3.4 + 1.4 + 4.4 + 6.2225 + 4 = 19.4225. Slot 0's width comes from "abc" on the
    // second side, as "a" needs only 1.4.
    EXPECT_NEAR(w.GetReferenceLength(), 3.4 + 1.4 + 1.1 * s + 2 * step + s, 1e-5);
}

TEST_F(LineWeldingTest, TextSlotPositions) {
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(10, 1, 0x200);
    markup->sides[0].firstValueText = Text("abc");
    markup->sides[0].secondValueText = Text("ab");
    markup->sides[0].thirdValueText = Text("x");
    markup->sides[0].finish = 2;
    markup->sides[0].contour = 1;
    RkKRiLineWelding w;
    Read(w, markup);
    w.CreateTexts(param);
    const double s = 4.0;
    const double q = s / std::sqrt(2.0);
    const double w0 = w.GetSlotWidths()[0];
    const double w1 = w.GetSlotWidths()[1];
    // With w0 = 3.4 and w1 = 2.4, slot 1 starts at 3.4 + 4 + 1.3333 = 8.7333 and slot 2 at about
    // 20.790. Slot 1 is asked for below, yet its x depends on the width of the text above, as both
    // sides share one set of widths. In y, a text below needs its own height besides the gap of
    // 0.1 s: -1.1 s against 0.1 s.
    const struct {
        std::int32_t slot;
        bool above;
        double x;
        double y;
    } rows[] = {
        {0, true, s / 3, 0.1 * s},
        {1, false, w0 + s + s / 3, -1.1 * s},
        {2, true, w0 + w1 + s + 2 * q + s + s / 3, 0.1 * s},
    };
    for (const auto& row : rows) {
        double x = 0.0;
        double y = 0.0;
        w.GetTextSlotPosition(row.slot, static_cast<float>(s), row.above, x, y);
        EXPECT_NEAR(x, row.x, 1e-5) << row.slot;
        EXPECT_NEAR(y, row.y, 1e-5) << row.slot;
    }
}

TEST_F(LineWeldingTest, NoPlacementWritesNothing) {
    RkKRiLineWelding w;
    // The value and the leader point are set by hand without BuildFromMarkup, so the symbol has
    // content but no main placement. Drawing then stops before the texts are created, and they
    // remain due.
    w.CreateValue(1, 0, 0, Text("a"), Text(""), Text(""), RkString(u""), true);
    (void)w.AddLeaderPoint(Point2(0, 0), 0);
    w.SetAnchor2d(Point2(5, 5));
    w.ApplyPositionPoint();
    EXPECT_TRUE(Draw(w).empty());
    EXPECT_EQ(w.GetTextsDue(), 1);
}

TEST_F(LineWeldingTest, ReferenceLineTailAndJunction) {
    // A one-point leader: neither leader nor arrow; the line from the anchor.
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(0, 0, 0x800 | 0x400 | 0x100);
    RkKRiLineWelding w;
    ASSERT_EQ(w.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    (void)w.AddLeaderPoint(Point2(-3, -3), 0);
    // The anchor is written directly and ApplyPositionPoint is not called. The single leader point
    // at (-3, -3) must not show up: the four polylines are the reference line, the two tail arms
    // and the circle.
    w.Value2d = Point2(10, 1);
    const std::vector<BufferEntry> entries = Draw(w);
    const double s = 4.0;
    const double length = w.GetReferenceLength();
    EXPECT_NEAR(length, 1.1 * s, 1e-5);
    const std::vector<const BufferEntry*> lines = Lines(entries);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 1), Point2(10 + length, 1)}));
    // The tail fork without texts and without a frame.
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + length, 1), Point2(10 + length + s, 1 + s)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + length, 1), Point2(10 + length + s, 1 - s)}));
    // The junction circle: 12 segments of radius 0.1 s about the anchor.
    ASSERT_EQ(lines[3]->placed.size(), 15u);
    // No point may lie off the radius of 0.4, so a polyline that also ran through the centre would
    // fail.
    for (const Point3& p : lines[3]->placed) {
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - 1), 0.1 * s, 1e-5);
    }
}

TEST_F(LineWeldingTest, LeaderArrowAndSplitOutput) {
    for (const bool split : {false, true}) {
        RkgCountedPtr<RkMarkupLineWelding> markup = Markup(0, 0);
        (void)markup->AddLeader(Leader({{0, 0}, {-10, 0}}).GetPointer());
        // The setting is written in both rounds because they share the parameter. The first round
        // adds no leader buffer, so the split round must find exactly one.
        param.SeparateBuffers = split ? 1 : 0;
        RkKRiLineWelding w;
        Read(w, markup, Point2(0, 5));
        RkMarkupTessData buffer;
        RkKGraphicState state;
        w.GenerateGraphics(buffer, param, state);
        const std::vector<BufferEntry> main = DecodeBuffer(buffer);
        // The leader is drawn as read, then its last point becomes the anchor.
        const std::vector<BufferEntry> leader = split ? DecodeBuffer(*param.LeaderBuffers[0]) : main;
        // The leader is read in reverse as (-10, 0), (0, 0), and the anchor (0, 5) given to Read
        // follows as the third point.
        EXPECT_TRUE(HasPolyline(leader, {Point2(-10, 0), Point2(0, 0), Point2(0, 5)})) << split;
        EXPECT_NEAR(w.GetLeaderPoints()[2].y, 5.0, 1e-12);
        if (split) {
            ASSERT_EQ(param.LeaderBuffers.size, 1u);
            EXPECT_EQ(leader.front().kind, EntryKind::Color);
            EXPECT_FALSE(HasPolyline(main, {Point2(-10, 0), Point2(0, 0), Point2(0, 5)}));
            EXPECT_TRUE(HasPolyline(main, {Point2(0, 5), Point2(w.GetReferenceLength(), 5)}));
        }
    }
}

TEST_F(LineWeldingTest, IdentificationLineAndFieldWeld) {
    auto& styles = palvex::detail::CurrentSession()->LineStyles();
    // The count is compared with its value before the loop, so styles already in the session do
    // not matter. Two symbols are drawn and one style may be added.
    const std::uint32_t before = styles.Count();
    const double s = 4.0;
    for (const bool lineAbove : {false, true}) {
        RkgCountedPtr<RkMarkupLineWelding> markup = Markup(4, 4, 0x1000 | (lineAbove ? 0x2000 : 0) | 0x200);
        RkKRiLineWelding w;
        Read(w, markup);
        const std::vector<BufferEntry> entries = Draw(w);
        const double length = w.GetReferenceLength();
        const double d = lineAbove ? 0.1 * s : -0.1 * s;
        // One stipple block around the dashed line.
        std::size_t begin = entries.size();
        for (std::size_t k = 0; k < entries.size(); ++k) {
            if (entries[k].kind == EntryKind::StippleBegin) {
                begin = k;
                break;
            }
        }
        ASSERT_LT(begin + 2, entries.size());
        ASSERT_EQ(entries[begin + 1].kind, EntryKind::PolyLine);
        EXPECT_NEAR(entries[begin + 1].placed[0].y, d, 1e-6);
        EXPECT_NEAR(entries[begin + 1].placed[1].x, length, 1e-6);
        EXPECT_EQ(entries[begin + 2].kind, EntryKind::StippleEnd);
        EXPECT_EQ(palvex::test::CountKind(entries, EntryKind::StippleBegin), 1u);
        // The field-weld flag at the junction; figures move right by s / 3.
        EXPECT_TRUE(HasPolyline(entries, {Point2(0, 0), Point2(0, s)}));
        // The pennant hangs from the top of a staff of height 4: its tip is at (1.3333, 3.3333)
        // and it returns to the staff at (0, 2.6667).
        EXPECT_TRUE(HasPolyline(entries, {Point2(0, s), Point2(s / 3, s - s / 6), Point2(0, s - s / 3)}));
        const double x0 = s + s / 3;  // slot 0's room (one s) and the flag
        // Only the figure on the side of the dashed line moves away from the reference line, by
        // the same 0.4 as that line. With the dashed line above, the upper stroke runs from 0.4 to
        // 4.4 and the lower one from 0 to -4.
        const double up = lineAbove ? 0.1 * s : 0.0;
        const double down = lineAbove ? 0.0 : 0.1 * s;
        EXPECT_TRUE(HasPolyline(entries, {Point2(x0, up), Point2(x0, up + s)})) << lineAbove;
        EXPECT_TRUE(HasPolyline(entries, {Point2(x0, -down), Point2(x0, -down - s)})) << lineAbove;
    }
    // The dashed style is found or added once, whatever the number of symbols.
    EXPECT_EQ(styles.Count(), before + 1);
}

TEST_F(LineWeldingTest, TextsOfBothSidesLineUp) {
    RkgCountedPtr<RkMarkupLineWelding> markup = Markup(2, 2, 0x800);
    markup->sides[0].firstValueText = Text("a");
    markup->sides[0].secondValueText = Text("b");
    markup->sides[1].firstValueText = Text("abc");
    markup->sides[1].secondValueText = Text("d");
    markup->tailTexts.Append(Text("tail"));
    RkKRiLineWelding w;
    Read(w, markup);
    const std::vector<BufferEntry> entries = Draw(w);
    std::vector<const BufferEntry*> texts;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Text) {
            texts.push_back(&e);
        }
    }
    ASSERT_EQ(texts.size(), 5u);
    // Above: "a", "b"; below: "abc", "d"; then the tail.
    EXPECT_EQ(texts[0]->text, "a");
    EXPECT_EQ(texts[2]->text, "abc");
    EXPECT_NEAR(texts[0]->matrix[12], texts[2]->matrix[12], 1e-5);
    EXPECT_NEAR(texts[1]->matrix[12], texts[3]->matrix[12], 1e-5);
    // Matrix entries 12 and 13 are the x and y of the text. Slot 0 is as wide as the longer text
    // below, 3.4, and the figure takes 4.4, so "b" starts 7.8 after "a" although "a" itself is
    // only 1.4 wide.
    EXPECT_NEAR(texts[1]->matrix[12] - texts[0]->matrix[12], 3.4 + 1.1 * 4.0, 1e-5);
    EXPECT_GT(texts[0]->matrix[13], 0.0);
    EXPECT_LT(texts[2]->matrix[13], 0.0);
    EXPECT_EQ(texts[4]->text, "tail");
    // The tail text starts where the tail fork ends, one s = 4 beyond the reference line.
    EXPECT_NEAR(texts[4]->matrix[12], w.GetReferenceLength() + 4.0, 1e-5);
}

TEST_F(LineWeldingTest, BoxTextIsCentredInTheBox) {
    for (const std::uint32_t kind : {21u, 22u}) {
        RkgCountedPtr<RkMarkupLineWelding> markup = Markup(kind, 0);
        RkKRiLineWelding w;
        Read(w, markup);
        const std::vector<BufferEntry> entries = Draw(w);
        const BufferEntry* text = nullptr;
        for (const BufferEntry& e : entries) {
            if (e.kind == EntryKind::Text) {
                text = &e;
            }
        }
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->text, kind == 21 ? "M" : "MR");
        // The box is as wide as "MR" (2); slot 0's room is s = 4.
        const double width = kind == 21 ? 1.0 : 2.0;
        // The box spans 4 to 6 with its middle at 5, so "M" starts at 4.5 and "MR" at 4. The box
        // keeps its width of 2 for the single letter too.
        EXPECT_NEAR(text->matrix[12], 4.0 + 1.0 - width / 2, 1e-5) << kind;
        EXPECT_EQ(w.GetBoxWidth(), 2.0f);
    }
}

}  // namespace

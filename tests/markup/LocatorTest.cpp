// Locators: the six fields read from the markup (symbol text, axis and
// option letters, texts, printed coordinates), the leader, and the drawing
// of symbol, base line, field texts and leader.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/RkKRiLocator.h"
#include "MarkupTessSupport.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::Position2d;
using palvex::test::Utf8;

// Each text carries the font "Fake Sans", so a test can tell whether a field kept the font it was
// given; a text taken from the markup's symbol has none.
RkStringWithFont Text(const char* text) {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString("Fake Sans"));
    return out;
}

// Text metrics: n characters at height th are n x th / 4 wide and th high.
class LocatorTest : public palvex::test::MarkupTessTest {
protected:
    // The ascent 0.8 and descent -0.2 span exactly 1.0, which makes a line as high as its text
    // height. The base SetUp runs first, then the fake metrics are put in.
    void SetUp() override {
        MarkupTessTest::SetUp();
        fonts = &palvex::test::InstallFakeFontManager();
        fonts->defaultAdvance = 0.25f;
        fonts->ascent = 0.8f;
        fonts->descent = -0.2f;
    }

    // The position at the origin is what lets a markup be built: without one, BuildFromMarkup
    // returns -1 and the check in Read fails.
    static RkgCountedPtr<RkMarkupLocator> Markup() {
        RkgCountedPtr<RkMarkupLocator> markup(new RkMarkupLocator());
        (void)markup->SetPosition(Position2d(0, 0));
        return markup;
    }
    // Builds first, then sets the anchor and applies it, which adds the anchor behind the points
    // of a leader. A failed ASSERT here leaves only this helper, not the calling test.
    void Read(RkKRiLocator& r, const RkgCountedPtr<RkMarkupLocator>& markup, Point2 anchor = Point2(0, 0)) {
        ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        r.SetAnchor2d(anchor);
        r.ApplyPositionPoint();
    }
    // The matrix depth must be back at 1 after drawing, so each matrix pushed for a symbol or text
    // has to be popped again.
    std::vector<BufferEntry> Draw(RkKRiLocator& r) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        r.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return DecodeBuffer(buffer);
    }

    // Set anew in SetUp. Google Test makes a fresh fixture for each test, so changes to param in
    // one test do not reach the next.
    palvex::test::FakeFontManager* fonts = nullptr;
    RkMarkupTessParam param;
};

// The pointers refer into the given vector, so the caller must keep it in a variable, unchanged,
// for as long as the result is used; passing the result of Draw directly would leave them
// dangling.
std::vector<const BufferEntry*> Lines(const std::vector<BufferEntry>& entries) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            out.push_back(&e);
        }
    }
    return out;
}

// The size is asserted first so that the loop cannot index past either list. Only x and y are
// compared, not z.
void ExpectPoints(const BufferEntry& e, const std::vector<Point2>& points, const std::string& what) {
    ASSERT_EQ(e.placed.size(), points.size()) << what;
    for (std::size_t k = 0; k < points.size(); ++k) {
        EXPECT_NEAR(e.placed[k].x, points[k].x, 1e-5) << what << " point " << k;
        EXPECT_NEAR(e.placed[k].y, points[k].y, 1e-5) << what << " point " << k;
    }
}

TEST_F(LocatorTest, FieldsFromTheMarkup) {
    const struct {
        std::uint32_t axes;
        const char* letters;
    } axes[] = {{0, "X"}, {1, "Y"}, {2, "Z"}, {3, "XY"}, {4, "XZ"}, {5, "YZ"}, {6, "XYZ"}, {7, ""}, {9, ""},
                {RkMarkupLocator::kNone, ""}};
    // Codes 0 to 6 cover the single axes, the pairs and the triple; 7, 9 and kNone stand for codes
    // outside that range and must give an empty field, while the build still succeeds.
    for (const auto& row : axes) {
        RkgCountedPtr<RkMarkupLocator> markup = Markup();
        markup->axes = row.axes;
        RkKRiLocator r;
        Read(r, markup);
        EXPECT_EQ(Utf8(r.GetField(1)), row.letters) << row.axes;
    }
    const struct {
        std::uint8_t bits;
        const char* letters;
    } options[] = {{0x1F, "OSKCF"}, {0, ""}, {0x09, "OC"}, {0x10, "F"}, {0xE2, "S"}};
    // Bits 0 to 4 select O, S, K, C and F in that order. 0x09 has bits 0 and 3, hence "OC"; 0xE2
    // has bits 1, 5, 6 and 7, and only bit 1 yields a letter, "S".
    for (const auto& row : options) {
        RkgCountedPtr<RkMarkupLocator> markup = Markup();
        markup->optionLetters = row.bits;
        RkKRiLocator r;
        Read(r, markup);
        EXPECT_EQ(Utf8(r.GetField(2)), row.letters) << int(row.bits);
    }
    const struct {
        double precision;
        double scale;
        double unit;
        const char* values;
    } values[] = {
        {0.01, 1.0, 0.0, "1.00 2.50 10.00 "},
        {1.0, 1.0, 0.0, "1 2 10 "},
        {0.1, 2.0, 0.0, "2.0 5.0 20.0 "},
        {0.1, 1.0, 2.0, "0.5 1.2 5.0 "},
    };
    // Each coordinate is multiplied by TextSizeDivisor and divided by ModelUnitFactor, where 0
    // means no division, and then printed with a blank after it. With factor 2, 2.5 becomes 1.25
    // and prints as "1.2"; with precision 1, 2.5 prints as "2", so neither tie goes up.
    for (const auto& row : values) {
        RkgCountedPtr<RkMarkupLocator> markup = Markup();
        markup->position = Point3(1, 2.5, 10);
        markup->coordinatePrecision = row.precision;
        param.TextSizeDivisor = row.scale;
        param.ModelUnitFactor = row.unit;
        RkKRiLocator r;
        Read(r, markup);
        EXPECT_EQ(Utf8(r.GetField(5)), row.values) << row.precision;
    }
    // Drops the precision row's unit factor 2.0, which would otherwise stay in the shared
    // parameter for the build below.
    param = RkMarkupTessParam();
    RkgCountedPtr<RkMarkupLocator> markup = Markup();
    markup->firstText = Text("up");
    // Three blanks count as no text, so field 4 is expected to be empty.
    markup->secondText = Text("   ");
    markup->locatorKind = 3;
    RkKRiLocator r;
    Read(r, markup);
    EXPECT_EQ(r.locatorKind, 3);
    EXPECT_EQ(Utf8(r.GetField(3)), "up");
    EXPECT_EQ(Utf8(r.GetField(4)), "");
    EXPECT_EQ(Utf8(r.GetField(0)), Utf8(markup->SymbolText()));
    EXPECT_EQ(Utf8(r.GetField(0).GetFont()), "");
}

TEST_F(LocatorTest, SetFieldKeepsLeadingBlanksOfRealText) {
    RkKRiLocator r;
    // Fields run from 0 to 5, so index 6 is the first one refused.
    EXPECT_FALSE(r.SetField(6, Text("x")));
    ASSERT_TRUE(r.SetField(3, Text("   ")));
    EXPECT_EQ(Utf8(r.GetField(3)), "");
    // A text of blanks only is emptied, not removed: the text pointer stays non-null and the font
    // is kept.
    EXPECT_NE(r.GetField(3).GetText(), nullptr);
    EXPECT_EQ(Utf8(r.GetField(3).GetFont()), "Fake Sans");
    // One character that is not blank is enough to keep the whole text, its leading blank
    // included.
    ASSERT_TRUE(r.SetField(3, Text(" a")));
    EXPECT_EQ(Utf8(r.GetField(3)), " a");
}

TEST_F(LocatorTest, LeaderAndFailures) {
    RkgCountedPtr<RkMarkupLocator> markup = Markup();
    (void)markup->AddLeader(Leader({{1, 1}, {2, 2}, {3, 3}}).GetPointer());
    RkKRiLocator r;
    Read(r, markup, Point2(9, 9));
    // The leader is stored back to front, 3, 2, 1, and the anchor 9 follows as the fourth point,
    // so the line runs from the far end of the markup's list to the locator.
    ASSERT_EQ(r.GetLeaderPoints().Size(), 4u);
    EXPECT_EQ(r.GetLeaderPoints()[0].x, 3.0);
    EXPECT_EQ(r.GetLeaderPoints()[2].x, 1.0);
    EXPECT_EQ(r.GetLeaderPoints()[3].x, 9.0);
    ASSERT_NE(r.GetLeaderArrow(), nullptr);
    EXPECT_EQ(r.GetLeaderArrow()->kind, 0);

    // A leader of 3D positions only: its first has no plane, so -1, and no
    // leader point nor arrow.
    RkgCountedPtr<RkMarkupLocator> planeless = Markup();
    RkgCountedPtr<RkMarkupLeader> spatialLeader(new RkMarkupLeader());
    (void)spatialLeader->AddPosition(palvex::test::Position3d(1, 2, 3));
    (void)spatialLeader->AddPosition(palvex::test::Position3d(4, 5, 6));
    (void)planeless->AddLeader(spatialLeader.GetPointer());
    RkKRiLocator noPlane;
    EXPECT_EQ(noPlane.BuildFromMarkup(RkgCountedPtr<RkMarkup>(planeless.GetPointer()), param), -1);
    EXPECT_EQ(noPlane.GetLeaderPoints().Size(), 0u);
    EXPECT_EQ(noPlane.GetLeaderArrow(), nullptr);

    // One object is reused for the failures below: a null markup and one without a position return
    // -1, but a markup of another kind throws.
    RkKRiLocator failing;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), param), -1);
    RkgCountedPtr<RkMarkupLocator> loose(new RkMarkupLocator());
    loose->axes = 3;
    EXPECT_EQ(failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(loose.GetPointer()), param), -1);
    // The fields are read before the missing position ends the build, so a result of -1 does not
    // mean the object is unchanged.
    EXPECT_EQ(Utf8(failing.GetField(1)), "XY");
    RkgCountedPtr<RkMarkupText> text(new RkMarkupText());
    EXPECT_THROW((void)failing.BuildFromMarkup(RkgCountedPtr<RkMarkup>(text.GetPointer()), param),
                 RkStrongAssertFailed);
    EXPECT_FALSE(failing.AddLeaderPoint(Point2(0, 0), 20));
    EXPECT_EQ(failing.GetLeaderArrow(), nullptr);
}

TEST_F(LocatorTest, KindsCopiesAndNoPlacement) {
    RkKRiLocator r;
    EXPECT_EQ(r.GetType(), 8u);
    for (const std::uint32_t kind : {8u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(r.IsOfType(kind));
    }
    EXPECT_FALSE(r.IsOfType(7));
    (void)r.SetField(3, Text("ab"));
    r.SetAnchor2d(Point2(1, 1));
    r.ApplyPositionPoint();
    // This locator was never built from a markup, so it has no placement: drawing emits nothing,
    // even with a text and an anchor set, and makes no rich text.
    EXPECT_TRUE(Draw(r).empty());
    EXPECT_EQ(r.GetFieldRichText(3), nullptr);

    RkKRiLocator built;
    Read(built, Markup());
    (void)built.SetField(3, Text("ab"));
    (void)Draw(built);
    // Drawing is what creates the rich text of a field; the copies below must start without it but
    // keep the text and its width.
    ASSERT_NE(built.GetFieldRichText(3), nullptr);
    const std::unique_ptr<RkKRi> copy(built.Clone());
    auto& clone = static_cast<RkKRiLocator&>(*copy);
    EXPECT_EQ(clone.GetFieldRichText(3), nullptr);
    EXPECT_EQ(clone.GetFieldWidth(3), built.GetFieldWidth(3));
    EXPECT_EQ(Utf8(clone.GetField(3)), "ab");
    RkKRiLocator assigned;
    (void)Draw(built);
    assigned = built;
    EXPECT_EQ(assigned.GetFieldRichText(3), nullptr);
    EXPECT_EQ(assigned.GetLeaderPoints().Size(), built.GetLeaderPoints().Size());
}

TEST_F(LocatorTest, SquareBaseLineAndFieldPositions) {
    // h = 1: the parameter's height; one unit per character, so w1 = 4 and
    // w2 = 2.
    fonts->defaultAdvance = 1.0f;
    param.FixedTextHeight = 1.0f;
    RkgCountedPtr<RkMarkupLocator> markup = Markup();
    markup->locatorKind = 3;
    RkKRiLocator r;
    // Set after the build, these texts replace what was read from the markup, the printed
    // coordinates in field 5 included.
    Read(r, markup);
    (void)r.SetField(0, Text(""));
    (void)r.SetField(1, Text("XXXX"));
    (void)r.SetField(2, Text("SC"));
    (void)r.SetField(3, Text("u"));
    (void)r.SetField(4, Text("lo"));
    (void)r.SetField(5, Text("v"));
    const std::vector<BufferEntry> entries = Draw(r);
    ASSERT_EQ(r.GetTextScale(), 1.0f);
    const std::vector<const BufferEntry*> lines = Lines(entries);
    ASSERT_EQ(lines.size(), 2u);
    ExpectPoints(*lines[0], {Point2(0, -1), Point2(2, -1), Point2(2, 1), Point2(0, 1), Point2(0, -1)}, "square");
    ExpectPoints(*lines[1], {Point2(2, 0), Point2(7, 0)}, "base line");
    // The length is the wider of fields 1 and 2 plus h: 4 + 1 = 5. The line starts at 2h = 2, the
    // right side of the square, and so ends at 7.
    EXPECT_EQ(r.BaseLineLength(1.0f), 5.0f);
    // Fields 1 and 2 are centred on the base line: 2 + (5 - 4) / 2 = 2.5 and 2 + (5 - 2) / 2 =
    // 3.5. Fields 3 and 4 start at its end, 7. Field 5 follows field 4, two wide, after a gap of
    // h: 7 + 2 + 1 = 10. The lower row lies h below.
    const struct {
        std::uint32_t field;
        double x;
        double y;
    } rows[] = {{1, 2.5, 0}, {2, 3.5, -1}, {3, 7, 0}, {4, 7, -1}, {5, 8 + 2, -1}};
    for (const auto& row : rows) {
        double x = 0.0;
        double y = 0.0;
        r.GetFieldPosition(row.field, 1.0f, x, y);
        EXPECT_NEAR(x, row.x, 1e-6) << row.field;
        EXPECT_NEAR(y, row.y, 1e-6) << row.field;
    }
    std::vector<std::string> texts;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Text) {
            texts.push_back(e.text);
        }
    }
    // The empty field 0 leaves no text entry, and the others come in field order, which lets the
    // loop below match the k-th text with rows[k].
    EXPECT_EQ(texts, (std::vector<std::string>{"XXXX", "SC", "u", "lo", "v"}));
    // Each text at its field position.
    std::size_t k = 0;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Text) {
            EXPECT_NEAR(e.matrix[12], rows[k].x, 1e-5) << k;
            ++k;
        }
    }
}

TEST_F(LocatorTest, Symbols) {
    // Circle of radius h about (h, 0); waves about (4q, +-(h/2 + q)) and (6q, ...).
    param.FixedTextHeight = 2.0f;
    RkgCountedPtr<RkMarkupLocator> circle = Markup();
    circle->locatorKind = 0;
    RkKRiLocator c;
    Read(c, circle);
    const std::vector<BufferEntry> ce = Draw(c);
    std::vector<const BufferEntry*> lines = Lines(ce);
    ASSERT_EQ(lines.size(), 2u);
    // 33 points make 32 segments, with the last point closing the circle.
    ASSERT_EQ(lines[0]->placed.size(), 33u);
    for (const Point3& p : lines[0]->placed) {
        EXPECT_NEAR(std::hypot(p.x - 2, p.y), 2.0, 1e-5);
    }
    // Fields 1 and 2 empty: W = h.
    ExpectPoints(*lines[1], {Point2(4, 0), Point2(6, 0)}, "base line");

    param.FixedTextHeight = 4.0f;
    RkgCountedPtr<RkMarkupLocator> waves = Markup();
    waves->locatorKind = 1;
    RkKRiLocator w;
    Read(w, waves);
    const std::vector<BufferEntry> we = Draw(w);
    lines = Lines(we);
    ASSERT_EQ(lines.size(), 5u);
    // With h = 4, q is h / 4 = 1: the centres lie at x = 4 and 6, and y = 4 / 2 + 1 = 3 above and
    // below the axis. Each arc has radius q, and the base line is the fifth polyline.
    const Point2 centres[4] = {Point2(4, 3), Point2(6, 3), Point2(4, -3), Point2(6, -3)};
    for (int k = 0; k < 4; ++k) {
        for (const Point3& p : lines[k]->placed) {
            EXPECT_NEAR(std::hypot(p.x - centres[k].x, p.y - centres[k].y), 1.0, 1e-5) << k;
        }
    }
    // The diamond, the circle with the square, and none.
    const struct {
        std::int32_t kind;
        std::size_t polylines;
    } rows[] = {{2, 2}, {4, 3}, {-1, 1}, {5, 1}};
    // Each count includes the base line, which is drawn even without a symbol. Kinds -1 and 5
    // therefore give one polyline, and kind 4 gives three.
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupLocator> markup = Markup();
        markup->locatorKind = static_cast<std::uint32_t>(row.kind);
        RkKRiLocator r;
        Read(r, markup);
        const std::vector<BufferEntry> entries = Draw(r);
        EXPECT_EQ(Lines(entries).size(), row.polylines) << row.kind;
        if (row.kind == 2) {
            // The height is still 4 here, so the diamond is 2h = 8 wide and reaches h = 4 above
            // and below the axis.
            ExpectPoints(*Lines(entries)[0], {Point2(0, 0), Point2(4, -4), Point2(8, 0), Point2(4, 4), Point2(0, 0)},
                         "diamond");
        }
    }
}

TEST_F(LocatorTest, SplitOutputPutsTheLeaderApart) {
    param.FixedTextHeight = 1.0f;
    param.SeparateBuffers = 1;
    RkgCountedPtr<RkMarkupLocator> markup = Markup();
    markup->locatorKind = -1;
    (void)markup->AddLeader(Leader({{0, 0}, {-5, -5}}).GetPointer());
    RkKRiLocator r;
    Read(r, markup, Point2(0, 0));
    (void)r.SetField(3, Text("t"));
    const std::vector<BufferEntry> main = Draw(r);
    ASSERT_EQ(param.LeaderBuffers.size, 1u);
    const std::vector<BufferEntry> apart = DecodeBuffer(*param.LeaderBuffers[0]);
    ASSERT_GE(apart.size(), 3u);
    EXPECT_EQ(apart[0].kind, EntryKind::Color);
    ASSERT_EQ(apart[1].kind, EntryKind::PolyLine);
    // The markup's points come reversed, then the anchor. The anchor equals the leader's first
    // point here, and the repeated (0, 0) is kept.
    ExpectPoints(apart[1], {Point2(-5, -5), Point2(0, 0), Point2(0, 0)}, "leader");
    // Kind -1: no symbol; the base line and the text in the given buffer.
    ASSERT_EQ(Lines(main).size(), 1u);
    // The base line starts at 2h = 2 although no symbol fills that space, and with fields 1 and 2
    // empty it is h = 1 long.
    ExpectPoints(*Lines(main)[0], {Point2(2, 0), Point2(3, 0)}, "base line");
    // Field 3 and the printed coordinates.
    EXPECT_EQ(palvex::test::CountKind(main, EntryKind::Text), 2u);
    EXPECT_EQ(palvex::test::CountKind(main, EntryKind::Color), 1u);
}

}  // namespace

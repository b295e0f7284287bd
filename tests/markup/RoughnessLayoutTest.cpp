// Laying out and drawing a roughness symbol: the lay symbol from its code
// or an RTF lay text, the field positions upright and upside down, the check
// mark with its extension, circles and bar, the anchor shift, inverted
// symbols, the base line rule and split output.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "fontmgr/RkFontMgr.h"
#include "markup/SymbolFontName.h"
#include "session/RkStepSession.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"
#include "MarkupTessSupport.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/RkStringText.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::Position2d;

// The angle is pi / 3: both legs of the mark rise at 60 degrees, so a leg that climbs h runs h /
// kTan60 sideways. At h = 4 that step is about 2.309.
const double kTan60 = std::tan(1.0471975511965976);

RkStringWithFont Text(const char* text, const char* font = "Fake Sans") {
    RkStringWithFont out{RkString(text)};
    out.SetFont(RkString(font));
    return out;
}

// The font name is what marks the string as RTF: a text set in Fake Sans counts as plain and is
// not used as a lay symbol. The plain part goes in unescaped, so a backslash or brace in it would
// be read as RTF control.
RkStringWithFont Rtf(const char* plain) {
    const std::string code = std::string(R"({{\fonttbl{\f0 Fake Sans;}}{\f0 )") + plain + "}}";
    return Text(code.c_str(), "QRV_RTF_CODE");
}

// The result points into entries, so that vector must outlive it. Callers keep the decoded buffer
// in a named variable for this reason; passing a temporary would leave the pointers dangling.
std::vector<const BufferEntry*> Of(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& e : entries) {
        if (e.kind == kind) {
            out.push_back(&e);
        }
    }
    return out;
}

void ExpectPoint(const Point3& p, double x, double y, const std::string& what) {
    EXPECT_NEAR(p.x, x, 1e-5) << what;
    EXPECT_NEAR(p.y, y, 1e-5) << what;
}

// Text metrics: a text of n characters at height th is n x th / 4 wide and
// th high, descent th / 5; the parameter's text height is 4, so h = 4 and
// every character is 1 wide.
class RoughnessLayoutTest : public palvex::test::MarkupTessTest {
protected:
    void SetUp() override {
        MarkupTessTest::SetUp();
        fonts = &palvex::test::InstallFakeFontManager();
        fonts->defaultAdvance = 0.25f;
        fonts->ascent = 0.8f;
        fonts->descent = -0.2f;
        SetSymbolFontName(new RkString(kDefaultSymbolFontName));
        param.FixedTextHeight = 4.0f;
    }
    void TearDown() override {
        SetSymbolFontName(nullptr);
        MarkupTessTest::TearDown();
    }

    // A roughness markup read at the origin (anchor code none) and anchored
    // at `anchor`, as the engine does.
    static RkgCountedPtr<RkMarkupRoughness> Markup() {
        RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness());
        (void)markup->SetPosition(Position2d(0, 0));
        return markup;
    }
    void Read(RkKRiRoughness& r, const RkgCountedPtr<RkMarkupRoughness>& markup, Point2 anchor = Point2(0, 0),
              float angle = 0.0f) {
        // ASSERT_EQ returns from this helper alone, so after a failed build the calling test goes
        // on with a symbol that has no angle or anchor set.
        ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
        r.SetAngle(angle);
        r.SetAnchor2d(anchor);
        r.ApplyPositionPoint();
    }
    std::vector<BufferEntry> Draw(RkKRiRoughness& r) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        r.GenerateGraphics(buffer, param, state);
        // Exactly one matrix has to be left on the stack: pushes made while drawing need their
        // pops, or later output would be placed by a leftover matrix.
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return DecodeBuffer(buffer);
    }
    std::vector<std::string> DrawnTexts(RkKRiRoughness& r) {
        std::vector<std::string> texts;
        const std::vector<BufferEntry> entries = Draw(r);
        for (const BufferEntry* e : Of(entries, EntryKind::Text)) {
            texts.push_back(e->text);
        }
        return texts;
    }

    palvex::test::FakeFontManager* fonts = nullptr;
    RkMarkupTessParam param;
};

TEST_F(RoughnessLayoutTest, LaySymbolFromCodeOrRtfText) {
    RkString perpendicular;
    perpendicular.Format(u"<!%c!>", static_cast<RkWChar>(GetSymbolFontCharacter(7)));
    // The rows settle which source wins. With an RTF text starting with X or R, that letter alone
    // is drawn, even over a code: code 2 with Xyz gives X. Free text such as abc is drawn whole
    // but gives way to a code: code 4 with abc gives P. The text none gives nothing.
    const struct {
        const char* name;
        std::uint32_t code;
        RkStringWithFont lay;
        std::vector<std::string> drawn;
    } rows[] = {
        {"code 3", 3, RkStringWithFont(), {"R"}},
        {"rtf =", 0, Rtf("="), {"="}},
        {"rtf letter replaces the code", 2, Rtf("Xyz"), {"X"}},
        {"rtf none", 0, Rtf("none"), {}},
        {"rtf first letter only", 0, Rtf("Ra"), {"R"}},
        {"rtf free text", 0, Rtf("abc"), {"abc"}},
        {"code wins over free text", 4, Rtf("abc"), {"P"}},
        {"plain lay text unused", 0, Text("M"), {}},
        {"code 1", 1, RkStringWithFont(), {"M"}},
        {"code 6", 6, RkStringWithFont(), {"="}},
    };
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        markup->code3 = row.code;
        markup->extraTextA = row.lay;
        RkKRiRoughness r;
        Read(r, markup);
        EXPECT_EQ(DrawnTexts(r), row.drawn) << row.name;
        EXPECT_EQ(r.GetLayRichText() != nullptr, !row.drawn.empty()) << row.name;
        if (!row.drawn.empty()) {
            // At height 4 with an advance of 0.25 a character is 1 wide, so abc must measure 3.
            // Counting bytes works because the texts in these rows are ASCII.
            EXPECT_EQ(r.GetLayWidth(), static_cast<float>(row.drawn[0].size())) << row.name;
        }
    }
    // Code 7: the perpendicularity sign of the symbol font.
    RkString seven;
    RkKRiRoughness::LaySymbolText(7, seven);
    EXPECT_EQ(palvex::test::Utf8(seven), palvex::test::Utf8(perpendicular));
    RkgCountedPtr<RkMarkupRoughness> markup = Markup();
    markup->code3 = 7;
    RkKRiRoughness r;
    Read(r, markup);
    EXPECT_EQ(DrawnTexts(r).size(), 1u);
    ASSERT_NE(r.GetLayRichText(), nullptr);
}

TEST_F(RoughnessLayoutTest, LayCodeOutsideTheTableMakesNoRichText) {
    // The output string is left as it was for a code without an entry, so a caller has to start
    // from a string it can live with.
    RkString untouched(u"keep");
    RkKRiRoughness::LaySymbolText(9, untouched);
    EXPECT_EQ(palvex::test::Utf8(untouched), "keep");
    for (const std::uint32_t code : {8u, 9u, 100u}) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        markup->code3 = code;
        RkKRiRoughness r;
        Read(r, markup);
        EXPECT_TRUE(DrawnTexts(r).empty()) << code;
        EXPECT_EQ(r.GetLayRichText(), nullptr) << code;
        EXPECT_EQ(r.GetLayWidth(), 0.0f) << code;
        EXPECT_EQ(r.GetTextScale(), 4.0f) << code;
    }
}

TEST_F(RoughnessLayoutTest, NothingToShowKeepsTheHeight) {
    // A fixed height above 0 is used as it stands. At 0 the height comes from the divisor, 10 /
    // TextSizeDivisor: 10 / 1 = 10 and 10 / 4 = 2.5.
    const struct {
        float height;
        double scale;
        float h;
    } rows[] = {{2.5f, 1.0, 2.5f}, {0.0f, 1.0, 10.0f}, {0.0f, 4.0, 2.5f}};
    for (const auto& row : rows) {
        param.FixedTextHeight = row.height;
        param.TextSizeDivisor = row.scale;
        RkKRiRoughness r;
        r.CreateTexts(param);
        EXPECT_EQ(r.GetTextScale(), row.h) << row.height;
        EXPECT_EQ(r.GetTextsDue(), 0);
        for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
            EXPECT_EQ(r.GetFieldWidth(i), 0.0f) << i;
        }
        EXPECT_EQ(r.GetExtensionWidth(), 0.0f);
    }
}

TEST_F(RoughnessLayoutTest, UprightPositions) {
    RkKRiRoughness r;
    const char* texts[] = {"a", "bb", "ccc", "dddd", "e", "ff", "g", "", "", "hhhhh", "ii"};
    for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
        (void)r.SetField(i, Text(texts[i]));
    }
    r.CreateTexts(param);
    const double h = 4.0;
    const double s = h / kTan60;
    // Widths are the character counts; descents h / 5; M = W[9] = 5.
    const double d = 0.8;
    // Texts left of the mark end at or before x = 0, so their own width is subtracted: field 0 is
    // 1 wide and starts at -1. Field 2 keeps a further h away, -3 - 4 = -7. On the right the
    // offsets add up from the vertex at h: field 6 starts at 4 + 5 + 2 + 4 = 15, past field 5 and
    // a gap of h.
    const struct {
        std::uint32_t field;
        double x;
        double y;
    } rows[] = {
        {0, -1, 2 * h}, {1, -2, h},      {2, -3 - h, d - d},     {3, 3 * s, 3 * h},     {4, h + 5, h},
        {5, h + 5, 0},  {6, h + 5 + 2 + h, 0}, {9, h, h},         {10, h + 5, 2 * h},
    };
    for (const auto& row : rows) {
        ExpectPoint(r.GetFieldPoint(row.field), row.x, row.y, std::to_string(row.field));
    }
    EXPECT_EQ(r.GetExtensionWidth(), 4.0f);
    // Without field 10 the long leg, and field 3 with it, is one step lower.
    (void)r.SetField(10, Text(""));
    // The points are worked out by CreateTexts, so it has to run again after a field changes.
    // Field 3 then drops from (3s, 12) to (2s, 8), the tip of the long leg.
    r.CreateTexts(param);
    ExpectPoint(r.GetFieldPoint(3), 2 * s, 2 * h, "field 3 without field 10");
}

TEST_F(RoughnessLayoutTest, ToleranceFieldsMoveField2) {
    // h = 3 and one unit per character.
    fonts->defaultAdvance = 1.0f / 3.0f;
    param.FixedTextHeight = 3.0f;
    RkKRiRoughness r;
    (void)r.SetField(1, Text("11111"));
    (void)r.SetField(2, Text("2222"));
    (void)r.SetField(7, Text("7777777777"));
    (void)r.SetField(8, Text("888888888888"));
    r.CreateTexts(param);
    ASSERT_EQ(r.GetTextScale(), 3.0f);
    EXPECT_NEAR(r.GetFieldWidth(7), 10.0, 1e-5);
    // The terms are field 2's own width 4, the gap h = 3, the 5 of field 1 and the wider tolerance
    // field, 12: together 24. Field 2 thus ends at -20, where field 8 starts. Fields 7 and 8
    // differ in width but both end at x = -8, so they are right-aligned.
    EXPECT_NEAR(r.GetFieldPoint(2).x, -24.0, 1e-5);
    EXPECT_NEAR(r.GetFieldPoint(7).x, -10 - 3 - 5, 1e-5);
    EXPECT_NEAR(r.GetFieldPoint(8).x, -12 - 3 - 5, 1e-5);
    EXPECT_NEAR(r.GetFieldPoint(8).y, 0.0, 1e-5);
}

TEST_F(RoughnessLayoutTest, UpsideDownPositions) {
    const char* texts[] = {"a", "bb", "ccc", "dddd", "e", "ff", "g", "+1", "-2", "hhhhh", "ii"};
    RkgCountedPtr<RkMarkupRoughness> markup = Markup();
    markup->code3 = 3;
    RkKRiRoughness up;
    RkKRiRoughness down;
    for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
        (void)up.SetField(i, Text(texts[i]));
        (void)down.SetField(i, Text(texts[i]));
    }
    up.SetCodes(3, 1, 3);
    down.SetCodes(3, 1, 3);
    ASSERT_EQ(down.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    // BuildFromMarkup takes the fields from the markup, which has none here, so the texts are set
    // once more after it.
    for (std::uint32_t i = 0; i < RkKRiRoughness::kFieldCount; ++i) {
        (void)down.SetField(i, Text(texts[i]));
    }
    down.SetAngle(180.0f);
    up.CreateTexts(param);
    down.CreateTexts(param);
    const double h = 4.0;
    // A text turned by half a turn runs leftwards and hangs below its point, so the point moves to
    // the other end of it. Field 0 goes from x = -1 to 0 and from y = 8 to 12; field 4, 1 wide,
    // gets x = 1 + 4 = 5 and also sits one h higher.
    const struct {
        std::uint32_t field;
        double x;
        double y;
    } rows[] = {
        {0, 0, 3 * h},           {1, 0, 2 * h},           {2, -h, h},
        {3, 4 + h, 3 * h},       {4, 1 + h, 2 * h},       {5, 2 + 1 + 0.8 * h, h},
        {6, 2 + 1 + 0.8 * h + 2 + h, h},                  {7, -2 * h - 2, h},
        {8, -2 * h - 2, 2 * h},
    };
    for (const auto& row : rows) {
        ExpectPoint(down.GetFieldPoint(row.field), row.x, row.y, std::to_string(row.field));
    }
    // Fields 9 and 10 sit where the upright layout puts them.
    for (const std::uint32_t i : {9u, 10u}) {
        ExpectPoint(down.GetFieldPoint(i), up.GetFieldPoint(i).x, up.GetFieldPoint(i).y, std::to_string(i));
        EXPECT_NE(down.GetFieldPoint(i).x, 0.0);
    }
    double x = 0.0;
    double y = 0.0;
    down.GetFieldPosition(-1, true, 4.0f, 2.0f, x, y);
    EXPECT_EQ(x, 1.0 + 2.0);
    EXPECT_EQ(y, 4.0);
    down.GetFieldPosition(-1, false, 4.0f, 2.0f, x, y);
    EXPECT_EQ(x, 4.0);
    EXPECT_EQ(y, 0.0);
    x = 99.0;
    // An index past the last field writes nothing: x keeps the 99 put there just before, so
    // callers need a starting value of their own.
    down.GetFieldPosition(11, false, 4.0f, 2.0f, x, y);
    EXPECT_EQ(x, 99.0);
}

TEST_F(RoughnessLayoutTest, PlacementAngleTurnsTheTexts) {
    // The turned range is open at 90 and closed at 270: 90 still reads upright, 90.5 and 270 are
    // turned, 270.5 is upright again.
    const struct {
        float angle;
        bool upsideDown;
    } rows[] = {{0.0f, false}, {90.0f, false}, {90.5f, true}, {180.0f, true}, {270.0f, true}, {270.5f, false}};
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        // The markup numbers its fields differently from the layout: what is set here as field 1
        // is read back below as layout field 0.
        markup->SetField(1, Text("abc"));
        RkKRiRoughness r;
        Read(r, markup, Point2(0, 0), row.angle);
        const std::vector<BufferEntry> entries = Draw(r);
        const double h = 4.0;
        if (row.upsideDown) {
            ExpectPoint(r.GetFieldPoint(0), 0, 3 * h, std::to_string(row.angle));
        } else {
            ExpectPoint(r.GetFieldPoint(0), -3, 2 * h, std::to_string(row.angle));
        }
        const std::vector<const BufferEntry*> texts = Of(entries, EntryKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        // The text's x axis: the placement angle, plus 180 degrees upside down.
        const double turn = (row.angle + (row.upsideDown ? 180.0 : 0.0)) * M_PI / 180.0;
        // Entries 0 and 1 of the matrix are the text's x axis, scaled along with the text.
        // Dividing by the length leaves the bare direction to compare with cosine and sine.
        const double length = std::hypot(texts[0]->matrix[0], texts[0]->matrix[1]);
        EXPECT_NEAR(texts[0]->matrix[0] / length, std::cos(turn), 1e-5) << row.angle;
        EXPECT_NEAR(texts[0]->matrix[1] / length, std::sin(turn), 1e-5) << row.angle;
    }
}

// The circle's points lie on the radius about the centre.
void ExpectCircle(const BufferEntry& e, double cx, double cy, double radius, const std::string& what) {
    ASSERT_EQ(e.placed.size(), 33u) << what;
    for (const Point3& p : e.placed) {
        EXPECT_NEAR(std::hypot(p.x - cx, p.y - cy), radius, 1e-5) << what;
    }
}

TEST_F(RoughnessLayoutTest, ShapesOfTheSymbol) {
    const double h = 4.0;
    const double s = h / kTan60;
    const double r3 = h / 3.0;
    // X = h, so the vertex sits at (4, 0).
    const double vx = h;
    struct Row {
        const char* name;
        std::uint32_t extension;
        std::uint32_t symbol;
        const char* field4;
        const char* field10;
        // After base line and check mark: lines (start, end) and circles (centre, radius).
        std::vector<std::vector<double>> lines;
        std::vector<std::vector<double>> circles;
    };
    // Offset from the vertex to the tip of the long leg, two steps of s: 2 x 2.309 = 4.619, so the
    // tip is at about (8.619, 8). With field 10 the leg takes three steps, and the extension line
    // and circle move along with it.
    const double top = 2 * s;
    // Extensions 1 and 2 draw a line from the tip, 6 long for abcdef and h long without a text.
    // Extensions 2 and 4 put a circle of radius h / 3 on the tip. The inscribed circle has its
    // centre 2h / 3 above the vertex; with legs at 60 degrees its distance to each is half of
    // that, h / 3, so it touches both legs and reaches up to the height h where the bar would lie.
    const Row rows[] = {
        {"extension 3", 3, 1, "", "", {}, {}},
        {"extension 1, no texts", 1, 1, "", "", {{vx + top, 2 * h, vx + top + h, 2 * h}}, {}},
        {"extension 1, field 4", 1, 1, "abcdef", "", {{vx + top, 2 * h, vx + top + 6, 2 * h}}, {}},
        {"extension 2", 2, 1, "", "", {{vx + top, 2 * h, vx + top + h, 2 * h}}, {{vx + top, 2 * h, r3}}},
        {"extension 4", 4, 1, "", "", {}, {{vx + top, 2 * h, r3}}},
        {"extension 2, field 10", 2, 1, "", "x", {{vx + 3 * s, 3 * h, vx + 3 * s + h, 3 * h}}, {{vx + 3 * s, 3 * h, r3}}},
        {"bar", 3, 2, "", "", {{vx - s, h, vx + s, h}}, {}},
        {"inscribed circle", 3, 3, "", "", {}, {{vx, 2 * h / 3, r3}}},
        {"other kind", 3, 7, "", "", {}, {}},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        markup->code4 = row.extension;
        markup->code2 = row.symbol;
        markup->SetField(5, Text(row.field4));
        markup->SetField(8, Text(row.field10));
        RkKRiRoughness r;
        Read(r, markup);
        const std::vector<BufferEntry> entries = Draw(r);
        const std::vector<const BufferEntry*> lines = Of(entries, EntryKind::PolyLine);
        const std::size_t circles = row.circles.size();
        // Base line and check mark come first, then the row's lines, then its circles, which are
        // polylines too; k walks the entries in that order.
        ASSERT_EQ(lines.size(), 2 + row.lines.size() + circles) << row.name;
        const double n = row.field10[0] != 0 ? 3.0 : 2.0;
        const double e = r.GetExtensionWidth();
        ASSERT_EQ(lines[0]->placed.size(), 2u);
        ExpectPoint(lines[0]->placed[0], 0, 0, row.name);
        // The base line runs one h past the vertex plus the extension width. Where that width is 0
        // it ends at 4 + 0 + 4 = 8, the segment that BaseLineNeedsALeaderWhenFlagged looks for.
        ExpectPoint(lines[0]->placed[1], vx + e + h, 0, row.name);
        ASSERT_EQ(lines[1]->placed.size(), 3u);
        ExpectPoint(lines[1]->placed[0], vx - s, h, row.name);
        ExpectPoint(lines[1]->placed[1], vx, 0, row.name);
        ExpectPoint(lines[1]->placed[2], vx + n * s, n * h, row.name);
        std::size_t k = 2;
        for (const std::vector<double>& line : row.lines) {
            ASSERT_EQ(lines[k]->placed.size(), 2u) << row.name;
            ExpectPoint(lines[k]->placed[0], line[0], line[1], row.name);
            ExpectPoint(lines[k]->placed[1], line[2], line[3], row.name);
            ++k;
        }
        for (const std::vector<double>& circle : row.circles) {
            ExpectCircle(*lines[k], circle[0], circle[1], circle[2], row.name);
            ++k;
        }
    }
}

TEST_F(RoughnessLayoutTest, AnchorCodeShiftsTheSymbol) {
    // No texts: the box runs from (0, 0) to (X + h, 2h) = (8, 8).
    const struct {
        std::uint32_t code;
        float angle;
        double dx;
        double dy;
    } rows[] = {
        {0, 0, 0, -8},   {1, 0, -4, -8},  {2, 0, -8, -8}, {10, 0, 0, -4}, {11, 0, -4, -4},
        {12, 0, -8, -4}, {21, 0, -4, 0},  {22, 0, -8, 0}, {20, 0, 0, 0},  {0xFFFFFFFF, 0, 0, 0},
        {11, 90, 4, -4}, {22, 90, 0, -8},
    };
    // Read as two digits, the code gives the row of the box in the tens (0 top, 1 middle, 2
    // bottom) and the column in the units (0 left, 1 middle, 2 right); that point is moved onto
    // the anchor. Code 11 shifts by (-4, -4), and at 90 degrees the shift turns with the symbol
    // into (4, -4). The code 0xFFFFFFFF leaves the symbol where it is.
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        markup->frameAttachCode = row.code;
        RkKRiRoughness r;
        Read(r, markup, Point2(10, 20), row.angle);
        const std::vector<BufferEntry> entries = Draw(r);
        const std::vector<const BufferEntry*> lines = Of(entries, EntryKind::PolyLine);
        ASSERT_FALSE(lines.empty());
        ExpectPoint(lines[0]->placed[0], 10 + row.dx, 20 + row.dy, std::to_string(row.code));
        EXPECT_NEAR(r.GetAnchor().x, 10 + row.dx, 1e-9);
    }
    // A field left of the mark widens the box by its whole width.
    RkgCountedPtr<RkMarkupRoughness> markup = Markup();
    markup->frameAttachCode = 22;
    markup->SetField(3, Text("ab"));
    RkKRiRoughness r;
    Read(r, markup);
    r.CreateTexts(param);
    Box2 box;
    Point3 anchor;
    r.ComputeSymbolBox(box, anchor, 0.0, false, 4.0f, 4.0, 4.0 / kTan60);
    EXPECT_NEAR(box.min.x, -2.0, 1e-9);
    // The box now starts at -2 instead of 0, and the shift for code 22 is its whole width of 10.
    EXPECT_NEAR(anchor.x, -(8.0 + 2.0), 1e-9);
}

TEST_F(RoughnessLayoutTest, InvertedSymbolTurnsAndMirrorsItsTexts) {
    for (const bool inverted : {false, true}) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        markup->SetField(1, Text("abc"));
        markup->secondFlag = inverted ? 1 : 0;
        RkKRiRoughness r;
        Read(r, markup, Point2(1, 2));
        const std::vector<BufferEntry> entries = Draw(r);
        // Both passes share param, so drawing the inverted symbol has to leave MirrorMode at 0 for
        // whatever is drawn next.
        EXPECT_EQ(param.MirrorMode, 0);
        const std::vector<const BufferEntry*> lines = Of(entries, EntryKind::PolyLine);
        ASSERT_EQ(lines.size(), 2u);
        // The vertex: X = 4 along the (turned) x axis from the anchor.
        ExpectPoint(lines[1]->placed[1], inverted ? 1 - 4 : 1 + 4, 2, inverted ? "inverted" : "upright");
        const std::vector<const BufferEntry*> texts = Of(entries, EntryKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        // Turned with the symbol and mirrored in both directions: it reads
        // along +x again, on the other side of the anchor.
        EXPECT_GT(texts[0]->matrix[0], 0.0);
        EXPECT_NEAR(texts[0]->matrix[1], 0.0, 1e-9);
        if (inverted) {
            // Entries 12 and 13 hold the text's origin. Upright it lies above the anchor's y of 2;
            // inverted it lies left of and below the anchor at (1, 2).
            EXPECT_LT(texts[0]->matrix[12], 1.0);
            EXPECT_LT(texts[0]->matrix[13], 2.0);
        } else {
            EXPECT_LT(texts[0]->matrix[12], 1.0 + 4.0);
            EXPECT_GT(texts[0]->matrix[13], 2.0);
        }
    }
}

// Direction matters: (x0, y0) must be the first point. Polylines with other than two points are
// passed over, so the three-point check mark cannot match.
bool HasSegment(const std::vector<BufferEntry>& entries, double x0, double y0, double x1, double y1) {
    for (const BufferEntry* e : Of(entries, EntryKind::PolyLine)) {
        if (e->placed.size() == 2 && std::fabs(e->placed[0].x - x0) < 1e-5 && std::fabs(e->placed[0].y - y0) < 1e-5 &&
            std::fabs(e->placed[1].x - x1) < 1e-5 && std::fabs(e->placed[1].y - y1) < 1e-5) {
            return true;
        }
    }
    return false;
}

TEST_F(RoughnessLayoutTest, BaseLineNeedsALeaderWhenFlagged) {
    // The two codes differ in bit 0x10. With it set the base line is drawn just when a leader is
    // present; 0x01 keeps the line in both cases.
    for (const std::uint32_t code : {0x11u, 0x01u}) {
        for (const bool leader : {false, true}) {
            RkgCountedPtr<RkMarkupRoughness> markup = Markup();
            markup->code2 = code;
            if (leader) {
                (void)markup->AddLeader(Leader({{0, 0}, {-10, -10}}).GetPointer());
            }
            RkKRiRoughness r;
            Read(r, markup);
            const bool expected = leader || code == 0x01u;
            EXPECT_EQ(r.HasBaseLine(), expected) << code << leader;
            const std::vector<BufferEntry> entries = Draw(r);
            EXPECT_EQ(HasSegment(entries, 0, 0, 8, 0), expected) << code << leader;
            if (leader) {
                // The leader, far end first, its last point the anchor.
                const std::vector<const BufferEntry*> lines = Of(entries, EntryKind::PolyLine);
                ASSERT_EQ(lines[0]->placed.size(), 3u);
                ExpectPoint(lines[0]->placed[0], -10, -10, "leader start");
                ExpectPoint(lines[0]->placed[2], 0, 0, "leader end");
            }
        }
    }
}

TEST_F(RoughnessLayoutTest, SplitOutputPutsTheLeaderApart) {
    RkgCountedPtr<RkMarkupRoughness> markup = Markup();
    markup->SetField(1, Text("N6"));
    (void)markup->AddLeader(Leader({{0, 0}, {-10, 0}}).GetPointer());
    param.SeparateBuffers = 1;
    param.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
    param.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
    RkKRiRoughness r;
    Read(r, markup, Point2(5, 0));
    RkMarkupTessData buffer;
    RkKGraphicState state;
    r.GenerateGraphics(buffer, param, state);
    // Two buffers were put in beforehand and one comes out, so drawing replaces what the list held
    // rather than adding to it.
    ASSERT_EQ(param.LeaderBuffers.size, 1u);
    const std::vector<BufferEntry> apart = DecodeBuffer(*param.LeaderBuffers[0]);
    ASSERT_GE(apart.size(), 2u);
    EXPECT_EQ(apart[0].kind, EntryKind::Color);
    ASSERT_EQ(apart[1].kind, EntryKind::PolyLine);
    ExpectPoint(apart[1].placed[0], -10, 0, "leader far end");
    EXPECT_EQ(Of(apart, EntryKind::Text).size(), 0u);
    // The arrow follows the leader in the same buffer.
    EXPECT_GT(apart.size(), 2u);
    const std::vector<BufferEntry> main = DecodeBuffer(buffer);
    EXPECT_EQ(Of(main, EntryKind::Text).size(), 1u);
    // Base line and check mark only.
    EXPECT_EQ(Of(main, EntryKind::PolyLine).size(), 2u);

    // The same symbol without split output draws the leader into the buffer.
    param.SeparateBuffers = 0;
    RkKRiRoughness joined;
    Read(joined, markup, Point2(5, 0));
    const std::vector<BufferEntry> together = Draw(joined);
    // The 2 are the base line and the check mark. The rest must match the number of polylines in
    // the separate buffer, so split output moves the leader and its arrow without dropping or
    // doubling a line.
    EXPECT_EQ(Of(together, EntryKind::PolyLine).size(), 2u + Of(apart, EntryKind::PolyLine).size());
}

TEST_F(RoughnessLayoutTest, LinkPointsAndTheirArrowGoWithTheLeader) {
    for (const bool split : {false, true}) {
        RkgCountedPtr<RkMarkupRoughness> markup = Markup();
        RkgCountedPtr<RkMarkupLeader> leader = Leader({{0, 0}, {-10, 0}});
        // The attached leader starts where the first one ends, at (-10, 0). As the next leader in
        // the chain, its two points become the symbol's LinkPoints and its end symbol gives the
        // LinkArrow.
        RkgCountedPtr<RkMarkupLeader> attached = Leader({{-10, 0}, {-10, -20}}, 0, new RkLeaderSymbol(15, 0.0, 30.0));
        (void)leader->SetNextLeader(attached.GetPointer());
        (void)markup->AddLeader(leader.GetPointer());
        param.SeparateBuffers = split ? 1 : 0;
        RkKRiRoughness r;
        Read(r, markup, Point2(5, 0));
        ASSERT_EQ(r.LinkPoints.Size(), 2u);
        ASSERT_FALSE(r.LinkArrow.IsNull());
        EXPECT_EQ(r.LinkArrow->kind, 1);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        r.GenerateGraphics(buffer, param, state);
        const std::vector<BufferEntry> main = DecodeBuffer(buffer);
        const std::vector<BufferEntry> leaders = split ? DecodeBuffer(*param.LeaderBuffers[0]) : main;
        // The link points, far end first, and an arrow at (-10, -20).
        std::size_t link = leaders.size();
        // The link polyline is known by its two points and its start at y = -20; the leader's own
        // line starts at y = 0. The variable link keeps leaders.size() when nothing matches, which
        // the assertion after the loop catches.
        for (std::size_t k = 0; k < leaders.size(); ++k) {
            const BufferEntry& e = leaders[k];
            if (e.kind == EntryKind::PolyLine && e.placed.size() == 2 && std::fabs(e.placed[0].y + 20) < 1e-9) {
                link = k;
            }
        }
        ASSERT_LT(link, leaders.size()) << split;
        ExpectPoint(leaders[link].placed[1], -10, 0, "link end");
        bool arrowAtFarEnd = false;
        // The search begins after the link, so the link's own far point, also at (-10, -20),
        // cannot pass for the arrow.
        for (std::size_t k = link + 1; k < leaders.size(); ++k) {
            for (const Point3& p : leaders[k].placed) {
                arrowAtFarEnd = arrowAtFarEnd || (std::fabs(p.x + 10) < 1e-9 && std::fabs(p.y + 20) < 1e-9);
            }
        }
        EXPECT_TRUE(arrowAtFarEnd) << split;
        if (split) {
            for (const BufferEntry* e : Of(main, EntryKind::PolyLine)) {
                EXPECT_GT(e->placed[0].y, -20 + 1e-9);
            }
        }
    }
}

TEST_F(RoughnessLayoutTest, CoincidentLeaderPointsDrawTheArrowCollapsed) {
    RkgCountedPtr<RkMarkupRoughness> markup = Markup();
    (void)markup->AddLeader(Leader({{3, 3}}).GetPointer());
    param.SeparateBuffers = 1;
    RkKRiRoughness r;
    // The anchor, the last leader point, coincides with the far end.
    Read(r, markup, Point2(3, 3));
    (void)Draw(r);
    // With a leader of zero length there is no direction for the arrow. Dividing by that length
    // would give NaN, which the EXPECT_NEAR checks below reject.
    ASSERT_EQ(param.LeaderBuffers.size, 1u);
    const std::vector<BufferEntry> apart = DecodeBuffer(*param.LeaderBuffers[0]);
    ASSERT_GE(apart.size(), 3u);
    ASSERT_EQ(apart[1].kind, EntryKind::PolyLine);
    ASSERT_EQ(apart[1].placed.size(), 2u);
    // Every point of the arrow collapses onto the far end.
    std::size_t arrowPoints = 0;
    for (std::size_t k = 2; k < apart.size(); ++k) {
        for (const Point3& p : apart[k].placed) {
            ExpectPoint(p, 3, 3, "arrow point");
            ++arrowPoints;
        }
    }
    // Without this count the loop above would also pass if no arrow had been drawn.
    EXPECT_GT(arrowPoints, 0u);
}

TEST_F(RoughnessLayoutTest, NoPlacementDrawsNothing) {
    RkKRiRoughness r;
    (void)r.SetField(0, Text("a"));
    RkMarkupTessData buffer;
    RkKGraphicState state;
    r.GenerateGraphics(buffer, param, state);
    // The symbol was neither built from a markup nor given an anchor, so GenerateGraphics leaves
    // the buffer empty, and the one field set stays counted as due.
    EXPECT_EQ(buffer.Codes().size, 0u);
    EXPECT_EQ(r.GetTextsDue(), 1);
}

}  // namespace

namespace {

// The session's own fonts: DejaVu Sans for texts, Symbola behind the symbol font.
class RoughnessFontsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp and keeps the test body from running, but TearDown still
        // runs; started tells it whether there is a session to end.
        if (!std::filesystem::exists(PALVEX_FONT_SYMBOLA)) {
            GTEST_SKIP() << PALVEX_FONT_SYMBOLA << " is absent: install fonts-symbola (scripts/install-deps)";
        }
        // A session left running by an earlier test is ended first, so the fonts come from the one
        // started here.
        EndSession();
        ASSERT_EQ(StartSession(1, nullptr), 0u);
        started = true;
    }
    void TearDown() override {
        if (started) {
            EndSession();
        }
    }
    bool started = false;
};

TEST_F(RoughnessFontsTest, PerpendicularityLaySymbolHasItsGlyph) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness());
    (void)markup->SetPosition(Position2d(0, 0));
    markup->code3 = 7;
    RkMarkupTessParam param;
    param.DefaultFontName = RkString(u"DejaVu Sans");
    RkKRiRoughness r;
    ASSERT_EQ(r.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), param), 0);
    r.SetAnchor2d(Point2(0, 0));
    r.ApplyPositionPoint();
    RkMarkupTessData buffer;
    RkKGraphicState state;
    r.GenerateGraphics(buffer, param, state);
    const std::vector<BufferEntry> entries = DecodeBuffer(buffer);
    const std::vector<const BufferEntry*> texts = Of(entries, EntryKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_TRUE(texts[0]->font.IsInternal());
    const RkString drawn(texts[0]->text.c_str());
    // Starts as true so that a call that never writes the flag fails the test.
    bool missing = true;
    (void)FontLibCreateTextByVector(texts[0]->font, drawn.GetText(), &missing);
    EXPECT_FALSE(missing);
    EXPECT_GT(r.GetLayWidth(), 0.0f);
}

}  // namespace

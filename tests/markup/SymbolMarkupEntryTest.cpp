// Symbol markups through the short form of the tessellation entry: the
// factory makes their representation, which reads, lays out and draws them.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "base/RkStringWithFont.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/kinds/RkMarkupFastener.h"
#include "markup/kinds/RkMarkupLocator.h"
#include "markup/kinds/RkMarkupRoughness.h"
#include "markup/kinds/RkMarkupWelding.h"
#include "markup/representation/symbols/RkKRiFastener.h"
#include "markup/representation/symbols/RkKRiLocator.h"
#include "markup/representation/symbols/RkKRiMeasurementPoint.h"
#include "markup/representation/symbols/roughness/RkKRiRoughness.h"
#include "markup/representation/symbols/welding/RkKRiSpotWelding.h"
#include "markup/representation/symbols/welding/RkKRiLineWelding.h"
#include "MarkupTessSupport.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupSvg.h"
#include "support/DynamicType.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

// Runs symbol markups through the tessellation entry and checks the geometry and texts that come
// out. SetUp installs a fake font manager with fixed metrics, so text widths, and every coordinate
// that depends on them, can be worked out by hand. A test builds a markup, sets its position and
// codes, and passes it to Tessellate, which checks the representation's class and returns the
// decoded buffer entries. HasPolyline, TextsOf and Polylines then search or count those entries.
// Changes to the fake's metrics must come before the Tessellate call they are meant for.
class SymbolMarkupEntryTest : public palvex::test::MarkupTessTest {
protected:
    void SetUp() override {
        MarkupTessTest::SetUp();
        fonts = &palvex::test::InstallFakeFontManager();
        // Advances scale with the text height: at h = 10 a character is 0.25 * 10 = 2.5 wide, so
        // "Ra 1.6" with its six characters takes 15. The expected coordinates below rest on this
        // value.
        fonts->defaultAdvance = 0.25f;
        fonts->ascent = 0.8f;
        fonts->descent = -0.2f;
    }

    // The markup through the short form; its representation's class checked.
    // With PALVEX_MARKUP_SVG_DIR set, the picture is written as well.
    std::vector<BufferEntry> Tessellate(RkMarkup& markup, const std::type_info& expected,
                                        const std::string& picture = std::string(), const Point2* offset = nullptr) {
        // Each call gets its own scope, parameter and result pointers, so a test may tessellate
        // several markups in turn and compare them.
        RkMarkupTessScope scope;
        // The entry resets the text height per markup: h = 10 / scale.
        RkMarkupTessParam param;
        if (offset != nullptr) {
            // The flag and the value are set together; without an offset the parameter keeps its
            // defaults.
            param.UseOffset = 1;
            param.Offset2d = *offset;
        }
        RkgCountedPtr<RkMarkupTessData> buffer;
        RkgCountedPtr<RkKRi> representation;
        // Zero is the expected result code. The checks here are EXPECT, not ASSERT, because
        // gtest's fatal assertions need a function returning void; the null tests below therefore
        // guard each dereference.
        EXPECT_EQ(scope.ComputeMarkupTessellation(&markup, param, buffer, representation, false), 0);
        EXPECT_TRUE(representation);
        if (representation) {
            // Compares the dynamic class exactly, so a representation derived from the expected
            // one would fail too.
            EXPECT_EQ(palvex::test::DynamicType(*representation), expected);
        }
        EXPECT_TRUE(buffer);
        if (buffer && !picture.empty()) {
            palvex::test::WriteMarkupSvgOfTest(*buffer, picture);
        }
        // A missing buffer gives an empty list, so the caller's own checks fail instead of reading
        // through null.
        return buffer ? DecodeBuffer(*buffer) : std::vector<BufferEntry>();
    }

    // Borrowed from the installer and not deleted here; null until SetUp has run. Tests reach the
    // metrics through it.
    palvex::test::FakeFontManager* fonts = nullptr;
};

// True if one polyline entry has exactly these points in this order. A reversed line, a longer
// line containing these points, or a polygon with the same outline does not match. Only x and y
// are compared, z is ignored.
bool HasPolyline(const std::vector<BufferEntry>& entries, const std::vector<Point2>& points) {
    for (const BufferEntry& e : entries) {
        // The equal size checked here is what allows the loop below to index both lists with k.
        if (e.kind != EntryKind::PolyLine || e.placed.size() != points.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < points.size() && same; ++k) {
            // An absolute tolerance for rounding; a NaN coordinate compares false and so never
            // matches.
            same = std::fabs(e.placed[k].x - points[k].x) < 1e-5 && std::fabs(e.placed[k].y - points[k].y) < 1e-5;
        }
        if (same) {
            return true;
        }
    }
    return false;
}

// Keeps buffer order and repeats, so comparing the whole list also catches an extra, missing or
// reordered text.
std::vector<std::string> TextsOf(const std::vector<BufferEntry>& entries) {
    std::vector<std::string> texts;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Text) {
            texts.push_back(e.text);
        }
    }
    return texts;
}

TEST_F(SymbolMarkupEntryTest, Roughness) {
    RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    // The text decides where the symbol stands: its width of 15 pushes the tip from the anchor's x
    // = 10 to x = 25.
    RkStringWithFont text{RkString("Ra 1.6")};
    markup->SetField(1, text);
    markup->code3 = 1;
    markup->code4 = 1;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiRoughness));
    // h = 10, s = h / tan 60; X = W[0] = 15 from the anchor at the position.
    const double s = 10.0 / std::tan(1.0471975511965976);
    // Both legs slope at 60 degrees: the short one rises h over s, the long one 2h over 2s. With s
    // about 5.77 the points are (19.23, 30), (25, 20) and (36.55, 40).
    EXPECT_TRUE(HasPolyline(entries, {Point2(25 - s, 30), Point2(25, 20), Point2(25 + 2 * s, 40)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(25 + 2 * s, 40), Point2(25 + 2 * s + 10, 40)}));
    // The base line runs from the anchor under the text and h further: 10 + 15 + 10 = 35.
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 20), Point2(10 + 15 + 10, 20)}));
    // "M" is not among the field texts set above; the representation adds it, ahead of the field's
    // text.
    EXPECT_EQ(TextsOf(entries), (std::vector<std::string>{"M", "Ra 1.6"}));
}

TEST_F(SymbolMarkupEntryTest, LineWelding) {
    RkgCountedPtr<RkMarkupLineWelding> markup(new RkMarkupLineWelding());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    // The two sides get different kinds, so each figure can be recognised by its own line below.
    markup->sides[0].weldKind = 4;
    markup->sides[1].weldKind = 2;
    RkStringWithFont text{RkString("a5")};
    markup->sides[0].firstValueText = text;
    markup->optionWord = 0x800;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiLineWelding));
    // s = 10. Slot 0: the larger of "a5" with a tenth of s (6) and the room
    // s before the figure of the side without text; the figure room 1.1 s.
    const double length = 10 + 11;
    // "a5" is 5 wide, with the tenth of s 6, which is less than the room of 10; so the slot is 10,
    // the figure room 11, and the line ends at 10 + 21 = 31.
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 20), Point2(10 + length, 20)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + length, 20), Point2(10 + length + 10, 30)}));
    // The figures start after the slot, at x = 10 + 10 = 20. This one rises above the base line,
    // the next hangs below it, a third of s further in.
    EXPECT_TRUE(HasPolyline(entries, {Point2(20, 20), Point2(30, 30)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(20 + 10.0 / 3, 20), Point2(20 + 10.0 / 3, 10)}));
    EXPECT_EQ(TextsOf(entries), (std::vector<std::string>{"a5"}));
}

TEST_F(SymbolMarkupEntryTest, SpotWelding) {
    RkgCountedPtr<RkMarkupSpotWelding> markup(new RkMarkupSpotWelding());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->spotKind = 2;
    markup->stackCount = 1;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiSpotWelding));
    // R = 2 / scale: the circle and four diagonal ticks about the anchor.
    std::size_t lines = 0;
    for (const BufferEntry& e : entries) {
        lines += e.kind == EntryKind::PolyLine ? 1 : 0;
    }
    // One circle and four ticks; an extra or missing stroke changes the count, which the single
    // tick checked below would not show.
    EXPECT_EQ(lines, 5u);
    // The tick starts on the circle, at 2 / sqrt(2) = 1.41 along both axes, and goes on by 1.89
    // along both, a length of 8/3. It ends near (13.30, 23.30).
    const double c = 2.0 / std::sqrt(2.0);
    const double e = 4.0 / 3 * std::sqrt(2.0);
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + c, 20 + c), Point2(10 + c + e, 20 + c + e)}));
}

TEST_F(SymbolMarkupEntryTest, Fastener) {
    RkgCountedPtr<RkMarkupFastener> markup(new RkMarkupFastener());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->typeName = RkString(u"genho");
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiFastener));
    // Holds pointers into entries, which is const and outlives them.
    std::vector<const BufferEntry*> circles;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            circles.push_back(&e);
        }
    }
    // Fatal, because the loop below reads circles[0].
    ASSERT_EQ(circles.size(), 1u);
    for (const Point3& p : circles[0]->placed) {
        // Checks the distance of each point from the anchor, so the number of segments and the
        // starting angle of the circle may change freely.
        EXPECT_NEAR(std::hypot(p.x - 10, p.y - 20), 2.0, 1e-5);
    }
}

TEST_F(SymbolMarkupEntryTest, Locator) {
    RkgCountedPtr<RkMarkupLocator> markup(new RkMarkupLocator());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->locatorKind = 3;
    markup->axes = 3;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiLocator));
    // h = 10: the square from the anchor, the base line W = w("XY") + h = 15 long.
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 10), Point2(30, 10), Point2(30, 30), Point2(10, 30), Point2(10, 10)}));
    // Starts at the middle of the square's right side; "XY" is 5 wide, and with h the line is 15
    // long, ending at x = 45.
    EXPECT_TRUE(HasPolyline(entries, {Point2(30, 20), Point2(45, 20)}));
    // The trailing blank in the second text is part of the expected string.
    EXPECT_EQ(TextsOf(entries), (std::vector<std::string>{"XY", "0 0 0 "}));
}

TEST_F(SymbolMarkupEntryTest, MeasurementPoint) {
    RkgCountedPtr<RkMarkupMeasurementPoint> markup(new RkMarkupMeasurementPoint());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->number = RkString(u"1");
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiMeasurementPoint));
    // s = 2 / scale.
    EXPECT_TRUE(HasPolyline(entries, {Point2(12, 20), Point2(10, 24), Point2(8, 20), Point2(10, 16), Point2(12, 20)}));
    // The stem goes up from the top corner by s, from y = 24 to 26.
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 24), Point2(10, 26)}));
}

// Counts polygons as well as polylines, so filled parts count as drawn; texts do not.
std::size_t Polylines(const std::vector<BufferEntry>& entries) {
    std::size_t n = 0;
    for (const BufferEntry& e : entries) {
        n += e.kind == EntryKind::PolyLine || e.kind == EntryKind::Polygon ? 1 : 0;
    }
    return n;
}

// The parameter's 2D offset moves the symbols anchored in the plane; the
// spot weld and the measurement point keep their anchor.
TEST_F(SymbolMarkupEntryTest, PlaneOffsetMovesTheAnchoredSymbols) {
    // The two components differ, so swapped axes would show.
    const Point2 offset(3, 4);
    const struct {
        const char* name;
        // A factory and not a markup, because each row needs two separate but equal markups, one
        // tessellated plain and one with the offset.
        std::function<RkgCountedPtr<RkMarkup>()> make;
        // A reference, as std::type_info cannot be copied; the objects typeid yields last until
        // the program ends.
        const std::type_info& type;
        bool moves;
    } rows[] = {
        {"roughness",
         [] {
             RkgCountedPtr<RkMarkupRoughness> m(new RkMarkupRoughness());
             m->SetField(1, RkStringWithFont(RkString("N5")));
             // Rewraps the object under the base type while m still holds it, so it stays alive
             // when m goes out of scope. The other factories that set fields do the same.
             return RkgCountedPtr<RkMarkup>(m.GetPointer());
         },
         typeid(RkKRiRoughness), true},
        {"line welding",
         [] {
             RkgCountedPtr<RkMarkupLineWelding> m(new RkMarkupLineWelding());
             m->sides[0].weldKind = 4;
             return RkgCountedPtr<RkMarkup>(m.GetPointer());
         },
         typeid(RkKRiLineWelding), true},
        {"fastener", [] { return RkgCountedPtr<RkMarkup>(new RkMarkupFastener()); }, typeid(RkKRiFastener), true},
        {"locator",
         [] {
             RkgCountedPtr<RkMarkupLocator> m(new RkMarkupLocator());
             m->locatorKind = 2;
             return RkgCountedPtr<RkMarkup>(m.GetPointer());
         },
         typeid(RkKRiLocator), true},
        {"spot welding",
         [] {
             RkgCountedPtr<RkMarkupSpotWelding> m(new RkMarkupSpotWelding());
             m->spotKind = 2;
             return RkgCountedPtr<RkMarkup>(m.GetPointer());
         },
         typeid(RkKRiSpotWelding), false},
        {"measurement point", [] { return RkgCountedPtr<RkMarkup>(new RkMarkupMeasurementPoint()); },
         typeid(RkKRiMeasurementPoint), false},
    };
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkup> plain = row.make();
        (void)plain->SetPosition(palvex::test::Position2d(10, 20));
        RkgCountedPtr<RkMarkup> moved = row.make();
        (void)moved->SetPosition(palvex::test::Position2d(10, 20));
        const std::vector<BufferEntry> a = Tessellate(*plain, row.type);
        const std::vector<BufferEntry> b = Tessellate(*moved, row.type, std::string(), &offset);
        // Entries are compared by index, so both buffers must have the same length and order; this
        // stops the test before b is read past its end.
        ASSERT_EQ(a.size(), b.size()) << row.name;
        std::size_t points = 0;
        for (std::size_t k = 0; k < a.size(); ++k) {
            if (a[k].kind != EntryKind::PolyLine) {
                continue;
            }
            ASSERT_EQ(a[k].placed.size(), b[k].placed.size()) << row.name;
            for (std::size_t i = 0; i < a[k].placed.size(); ++i, ++points) {
                // The expected shift repeats the offset's numbers: a point at x = 10 must come out
                // at 13 where the symbol moves, and still at 10 where it does not. A change of
                // offset must be made here too.
                EXPECT_NEAR(b[k].placed[i].x - a[k].placed[i].x, row.moves ? 3.0 : 0.0, 1e-5) << row.name;
                EXPECT_NEAR(b[k].placed[i].y - a[k].placed[i].y, row.moves ? 4.0 : 0.0, 1e-5) << row.name;
            }
        }
        // Without this, a symbol that yields no polyline would pass with nothing compared.
        EXPECT_GT(points, 0u) << row.name;
    }
}

// Every symbol variant through the entry: each draws, and with
// PALVEX_MARKUP_SVG_DIR set it leaves a picture to look at.
TEST_F(SymbolMarkupEntryTest, EveryVariantDraws) {
    // About the advance of a sans font, so the pictures read as drawn.
    fonts->defaultAdvance = 0.6f;
    RkStringWithFont a{RkString("a5")};
    RkStringWithFont b{RkString("3x50")};
    // Three symbols, four extensions and two flag values give 24 pictures.
    for (const std::uint32_t symbol : {1u, 2u, 3u}) {
        for (const std::uint32_t extension : {1u, 2u, 3u, 4u}) {
            for (const std::uint8_t inverted : {0, 1}) {
                RkgCountedPtr<RkMarkupRoughness> markup(new RkMarkupRoughness());
                (void)markup->SetPosition(palvex::test::Position2d(0, 0));
                const char* texts[] = {"Ra 1.6", "Rz 6.3", "N7", "0.8", "2.5", "G", "x", "y"};
                for (std::uint32_t i = 0; i < 8; ++i) {
                    // Fields are numbered from 1, so the eight texts fill fields 1 to 8.
                    markup->SetField(i + 1, RkStringWithFont(RkString(texts[i])));
                }
                markup->code2 = symbol;
                markup->code4 = extension;
                markup->code3 = 1 + symbol;
                markup->secondFlag = inverted;
                // The name carries all three loop values, for example "roughness_s2_e3_inverted",
                // so no picture overwrites another.
                const std::string name = "roughness_s" + std::to_string(symbol) + "_e" + std::to_string(extension) +
                                         (inverted != 0 ? "_inverted" : "");
                EXPECT_GE(Polylines(Tessellate(*markup, typeid(RkKRiRoughness), name)), 2u) << name;
            }
        }
    }
    for (std::uint32_t kind = 1; kind <= 26; ++kind) {
        if (kind == 23) {
            continue;
        }
        RkgCountedPtr<RkMarkupLineWelding> markup(new RkMarkupLineWelding());
        (void)markup->SetPosition(palvex::test::Position2d(0, 0));
        markup->sides[0].weldKind = kind;
        // Both sides share the kind, except that kinds 12 and 20 are paired with kind 1 on the
        // second side.
        markup->sides[1].weldKind = kind == 12 || kind == 20 ? 1 : kind;
        // Both contours stay within 1 to 5 and never agree, being shifted by 2 modulo 5: kind 7
        // gives 3 and 5.
        markup->sides[0].contour = 1 + kind % 5;
        markup->sides[1].contour = 1 + (kind + 2) % 5;
        markup->sides[0].firstValueText = a;
        markup->sides[0].secondValueText = b;
        markup->sides[1].firstValueText = a;
        // Runs through 0 to 13 over the kinds; kind 14 gives the 0.
        markup->sides[0].finish = kind % 14;
        // Even kinds set the bits 0x1800, odd kinds 0x300, so both option pairs are drawn across
        // the kinds.
        markup->optionWord = kind % 2 == 0 ? 0x1000 | 0x800 : 0x200 | 0x100;
        const std::string name = "weld_" + std::to_string(kind);
        EXPECT_GE(Polylines(Tessellate(*markup, typeid(RkKRiLineWelding), name)), 2u) << name;
    }
    const char16_t* fasteners[] = {u"other", u"capscr", u"thrho", u"genho", u"cbho", u"cbthrho", u"dowel", u"cbdowelho"};
    for (const char16_t* name : fasteners) {
        RkgCountedPtr<RkMarkupFastener> markup(new RkMarkupFastener());
        (void)markup->SetPosition(palvex::test::Position2d(0, 0));
        markup->typeName = RkString(name);
        // The picture is named by the number the type name resolves to, not by the name itself.
        const std::string picture = "fastener_" + std::to_string(RkKRiFastener::KindFromName(RkString(name)));
        EXPECT_GE(Polylines(Tessellate(*markup, typeid(RkKRiFastener), picture)), 1u) << picture;
    }
    for (std::uint32_t kind = 0; kind <= 4; ++kind) {
        RkgCountedPtr<RkMarkupLocator> markup(new RkMarkupLocator());
        (void)markup->SetPosition(palvex::test::Position2d(0, 0));
        // The leader starts off the anchor, down to the left, so that it has a visible length in
        // the picture.
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(palvex::test::Position2d(-20, -20));
        (void)markup->AddLeader(leader.GetPointer());
        markup->locatorKind = kind;
        // One counter drives both the kind and the axes, so the combinations are paired, not
        // crossed: five pictures, not 25.
        markup->axes = kind;
        markup->optionLetters = 0x1F;
        markup->firstText = RkStringWithFont(RkString("P1"));
        markup->secondText = RkStringWithFont(RkString("B"));
        const std::string name = "locator_" + std::to_string(kind);
        EXPECT_GE(Polylines(Tessellate(*markup, typeid(RkKRiLocator), name)), 3u) << name;
    }
    for (std::uint32_t kind = 1; kind <= 5; ++kind) {
        RkgCountedPtr<RkMarkupMeasurementPoint> markup(new RkMarkupMeasurementPoint());
        (void)markup->SetPosition(palvex::test::Position2d(0, 0));
        // The counter goes into the number text and the picture name; the rest of the markup is
        // the same in all five rounds.
        markup->number = RkString(std::to_string(kind).c_str());
        const std::string name = "measurement_" + std::to_string(kind);
        // Two is what the diamond and its stem already need.
        EXPECT_GE(Polylines(Tessellate(*markup, typeid(RkKRiMeasurementPoint), name)), 2u) << name;
    }
}

}  // namespace

// Symbol markups through the short form of the tessellation entry: the
// factory makes their representation, which reads, lays out and draws them.

#include <gtest/gtest.h>

#include <cmath>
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

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

class SymbolMarkupEntryTest : public palvex::test::MarkupTessTest {
protected:
    void SetUp() override {
        MarkupTessTest::SetUp();
        palvex::test::FakeFontManager& fonts = palvex::test::InstallFakeFontManager();
        fonts.defaultAdvance = 0.25f;
        fonts.ascent = 0.8f;
        fonts.descent = -0.2f;
    }

    // The markup through the short form; its representation's class checked.
    std::vector<BufferEntry> Tessellate(RkMarkup& markup, const std::type_info& expected) {
        RkMarkupTessScope scope;
        // The entry resets the text height per markup: h = 10 / scale.
        RkMarkupTessParam param;
        RkgCountedPtr<RkMarkupTessData> buffer;
        RkgCountedPtr<RkKRi> representation;
        EXPECT_EQ(scope.ComputeMarkupTessellation(&markup, param, buffer, representation, false), 0);
        EXPECT_TRUE(representation);
        if (representation) {
            EXPECT_EQ(typeid(*representation), expected);
        }
        EXPECT_TRUE(buffer);
        return buffer ? DecodeBuffer(*buffer) : std::vector<BufferEntry>();
    }
};

bool HasPolyline(const std::vector<BufferEntry>& entries, const std::vector<Point2>& points) {
    for (const BufferEntry& e : entries) {
        if (e.kind != EntryKind::PolyLine || e.placed.size() != points.size()) {
            continue;
        }
        bool same = true;
        for (std::size_t k = 0; k < points.size() && same; ++k) {
            same = std::fabs(e.placed[k].x - points[k].x) < 1e-5 && std::fabs(e.placed[k].y - points[k].y) < 1e-5;
        }
        if (same) {
            return true;
        }
    }
    return false;
}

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
    RkStringWithFont text{RkString("Ra 1.6")};
    markup->SetField(1, text);
    markup->code3 = 1;
    markup->code4 = 1;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiRoughness));
    // h = 10, s = h / tan 60; X = W[0] = 15 from the anchor at the position.
    const double s = 10.0 / std::tan(1.0471975511965976);
    EXPECT_TRUE(HasPolyline(entries, {Point2(25 - s, 30), Point2(25, 20), Point2(25 + 2 * s, 40)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(25 + 2 * s, 40), Point2(25 + 2 * s + 10, 40)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 20), Point2(10 + 15 + 10, 20)}));
    EXPECT_EQ(TextsOf(entries), (std::vector<std::string>{"M", "Ra 1.6"}));
}

TEST_F(SymbolMarkupEntryTest, LineWelding) {
    RkgCountedPtr<RkMarkupLineWelding> markup(new RkMarkupLineWelding());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->sides[0].weldKind = 4;
    markup->sides[1].weldKind = 2;
    RkStringWithFont text{RkString("a5")};
    markup->sides[0].firstValueText = text;
    markup->optionWord = 0x800;
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiLineWelding));
    // s = 10. Slot 0: the larger of "a5" with a tenth of s (6) and the room
    // s before the figure of the side without text; the figure room 1.1 s.
    const double length = 10 + 11;
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 20), Point2(10 + length, 20)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + length, 20), Point2(10 + length + 10, 30)}));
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
    EXPECT_EQ(lines, 5u);
    const double c = 2.0 / std::sqrt(2.0);
    const double e = 4.0 / 3 * std::sqrt(2.0);
    EXPECT_TRUE(HasPolyline(entries, {Point2(10 + c, 20 + c), Point2(10 + c + e, 20 + c + e)}));
}

TEST_F(SymbolMarkupEntryTest, Fastener) {
    RkgCountedPtr<RkMarkupFastener> markup(new RkMarkupFastener());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->typeName = RkString(u"genho");
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiFastener));
    std::vector<const BufferEntry*> circles;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            circles.push_back(&e);
        }
    }
    ASSERT_EQ(circles.size(), 1u);
    for (const Point3& p : circles[0]->placed) {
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
    EXPECT_TRUE(HasPolyline(entries, {Point2(30, 20), Point2(45, 20)}));
    EXPECT_EQ(TextsOf(entries), (std::vector<std::string>{"XY", "0 0 0 "}));
}

TEST_F(SymbolMarkupEntryTest, MeasurementPoint) {
    RkgCountedPtr<RkMarkupMeasurementPoint> markup(new RkMarkupMeasurementPoint());
    (void)markup->SetPosition(palvex::test::Position2d(10, 20));
    markup->number = RkString(u"1");
    const std::vector<BufferEntry> entries = Tessellate(*markup, typeid(RkKRiMeasurementPoint));
    // s = 2 / scale.
    EXPECT_TRUE(HasPolyline(entries, {Point2(12, 20), Point2(10, 24), Point2(8, 20), Point2(10, 16), Point2(12, 20)}));
    EXPECT_TRUE(HasPolyline(entries, {Point2(10, 24), Point2(10, 26)}));
}

}  // namespace

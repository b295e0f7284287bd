// Markups laid out end to end through the tessellation entry's short form,
// read back with the buffer's own interpreter (the flattened copy, its
// boxes). The helpers serve every markup kind's rows.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "base/RkGraphics.h"
#include "base/RkString.h"
#include "fontmgr/RkFontKey.h"
#include "fontmgr/RkFontMgr.h"
#include "geometry/RkMatrix.h"
#include "markup/RkMarkupLeader.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/RkMarkupTessScope.h"
#include "markup/SymbolFontName.h"
#include "markup/dimension/RkDimensionFormats.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/kinds/RkMarkupText.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupSvg.h"
#include "support/RkStringText.h"

namespace palvex::test::milestone {

// The markup through the short form into `buffer` (made when null).
inline std::int32_t LayOut(RkMarkup& markup, RkMarkupTessParam& parameters, RkgCountedPtr<RkMarkupTessData>& buffer) {
    RkMarkupTessScope scope;
    return scope.ComputeMarkupTessellation(&markup, parameters, buffer, false);
}

// The entries of the buffer's flattened copy: every matrix applied, no
// matrix entry left.
inline std::vector<BufferEntry> Flattened(const RkMarkupTessData& buffer) {
    const std::unique_ptr<RkMarkupTessData> flat(buffer.CreateFlattenedCopy(RkMatrix()));
    EXPECT_NE(flat, nullptr);
    return flat ? DecodeBuffer(*flat) : std::vector<BufferEntry>();
}

inline std::vector<std::vector<Point3>> Polylines(const std::vector<BufferEntry>& entries) {
    std::vector<std::vector<Point3>> lines;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::PolyLine) {
            lines.push_back(e.placed);
        }
    }
    return lines;
}

inline double Distance(const Point3& a, const Point3& b) {
    return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// An axis-parallel closed polyline of five points in a plane z = const:
// its corners as a box, or false.
inline bool ClosedRectangle(const std::vector<Point3>& line, Box3& box) {
    if (line.size() != 5 || Distance(line.front(), line.back()) > 1e-9) {
        return false;
    }
    Box3InitEmpty(box);
    for (std::size_t i = 0; i < 4; ++i) {
        const Point3& a = line[i];
        const Point3& b = line[i + 1];
        const bool alongX = std::abs(a.y - b.y) < 1e-9;
        const bool alongY = std::abs(a.x - b.x) < 1e-9;
        if (alongX == alongY || std::abs(a.z - b.z) > 1e-9) {
            return false;
        }
        Box3AddPoint(box, a, i != 0);
    }
    return true;
}

inline bool OnRectangleContour(const Point3& p, const Box3& box) {
    const double eps = 1e-6;
    const bool insideX = p.x >= box.min.x - eps && p.x <= box.max.x + eps;
    const bool insideY = p.y >= box.min.y - eps && p.y <= box.max.y + eps;
    const bool onX = std::abs(p.x - box.min.x) < eps || std::abs(p.x - box.max.x) < eps;
    const bool onY = std::abs(p.y - box.min.y) < eps || std::abs(p.y - box.max.y) < eps;
    return insideX && insideY && (onX || onY);
}

// An open arrow: three points, the middle one the tip, both others `size`
// from it, `degrees` apart and symmetric about the direction from the tip
// back along `towards`.
inline void ExpectOpenArrow(const std::vector<Point3>& arrow, const Point3& tip, const Point3& towards, double size,
                            double degrees) {
    ASSERT_EQ(arrow.size(), 3u);
    EXPECT_NEAR(Distance(arrow[1], tip), 0.0, 1e-6);
    EXPECT_NEAR(Distance(arrow[0], tip), size, 1e-5);
    EXPECT_NEAR(Distance(arrow[2], tip), size, 1e-5);
    const double a0 = std::atan2(arrow[0].y - tip.y, arrow[0].x - tip.x);
    const double a2 = std::atan2(arrow[2].y - tip.y, arrow[2].x - tip.x);
    const double along = std::atan2(towards.y - tip.y, towards.x - tip.x);
    const double toDegrees = 180.0 / std::acos(-1.0);
    EXPECT_NEAR(std::abs(a0 - a2) * toDegrees, degrees, 1e-3);
    EXPECT_NEAR((a0 + a2) / 2.0, along, 1e-5);
}

}  // namespace palvex::test::milestone

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
namespace milestone = palvex::test::milestone;

class MarkupMilestoneTest : public palvex::test::RichTextTest {
protected:
    // "ABCD" at (10, 20) of the plane z = 0, anchored at its middle, framed,
    // one leader from (0, 0) without start symbol.
    static RkgCountedPtr<RkMarkupText> Note(const char16_t* line = u"ABCD") {
        RkgCountedPtr<RkMarkupText> text(new RkMarkupText);
        text->lines.Append(RkString(line));
        (void)text->SetPosition(palvex::test::Position2d(10, 20));
        text->frameAttachCode = 11;
        text->frameType = 1;
        (void)text->AddLeader(palvex::test::Leader({{0, 0}}).GetPointer());
        text->SetSpecificBaseData(new RkSpecificBaseData(0, RkString(u"note 1"), 3, RkGraphics::kNoIndex));
        return text;
    }
};

TEST_F(MarkupMilestoneTest, NoteThroughTheShortForm) {
    const RkgCountedPtr<RkMarkupText> note = Note();
    RkMarkupTessParam parameters;
    parameters.FrameOverride = 1;
    RkgCountedPtr<RkMarkupTessData> buffer;
    ASSERT_EQ(milestone::LayOut(*note, parameters, buffer), 0);
    ASSERT_TRUE(buffer);
    palvex::test::WriteMarkupSvgOfTest(*buffer);

    EXPECT_EQ(buffer->GetBehaviour(), 2 | 8 | 32);
    EXPECT_EQ(buffer->GetLabel(), RkString(u"note 1"));
    EXPECT_TRUE(buffer->HasAnchor());

    // The text box: 4 advances of 0.5 em by 1 em at the default text scale
    // 10, centred on (10, 20): (0, 15)-(20, 25), its baseline 0.2 em up at
    // 17. The interpreter boxes the text from its baseline to its ascent.
    const Box3 layout(Point3(0, 15, 0), Point3(20, 25, 0));
    Box3 text;
    ASSERT_EQ(buffer->ComputeTextBoundingBox(text), 0);
    EXPECT_NEAR(text.min.x, 0.0, 1e-5);
    EXPECT_NEAR(text.min.y, 17.0, 1e-5);
    EXPECT_NEAR(text.max.x, 20.0, 1e-5);
    EXPECT_NEAR(text.max.y, 25.0, 1e-5);

    const std::vector<BufferEntry> flat = milestone::Flattened(*buffer);
    const auto lines = milestone::Polylines(flat);
    // The frame: one closed rectangle around the text box, centred on it.
    std::vector<Box3> frames;
    std::vector<const std::vector<Point3>*> others;
    for (const auto& line : lines) {
        Box3 box;
        if (milestone::ClosedRectangle(line, box)) {
            frames.push_back(box);
        } else {
            others.push_back(&line);
        }
    }
    ASSERT_EQ(frames.size(), 1u);
    const Box3& frame = frames[0];
    EXPECT_LT(frame.min.x, layout.min.x);
    EXPECT_LT(frame.min.y, layout.min.y);
    EXPECT_GT(frame.max.x, layout.max.x);
    EXPECT_GT(frame.max.y, layout.max.y);
    EXPECT_NEAR((frame.min.x + frame.max.x) / 2, 10.0, 1e-5);
    EXPECT_NEAR((frame.min.y + frame.max.y) / 2, 20.0, 1e-5);

    // The leader from (0, 0) to the frame's contour, and the open arrow at
    // (0, 0) pointing along it: 1.0 long, 30 degrees wide.
    const std::vector<Point3>* leader = nullptr;
    const std::vector<Point3>* arrow = nullptr;
    for (const auto* line : others) {
        (line->size() == 2 ? leader : arrow) = line;
    }
    ASSERT_EQ(others.size(), 2u);
    ASSERT_NE(leader, nullptr);
    ASSERT_NE(arrow, nullptr);
    EXPECT_NEAR(milestone::Distance(leader->front(), Point3(0, 0, 0)), 0.0, 1e-9);
    EXPECT_TRUE(milestone::OnRectangleContour(leader->back(), frame))
        << leader->back().x << " " << leader->back().y;
    milestone::ExpectOpenArrow(*arrow, Point3(0, 0, 0), leader->back(), 1.0, 30.0);

    // "ABCD" once; the text's matrix starts it at x = 0 inside the box.
    ASSERT_EQ(buffer->Texts().size, 1u);
    EXPECT_EQ(palvex::test::Utf8(buffer->Texts()[0]), "ABCD");
    const auto entries = DecodeBuffer(*buffer);
    std::size_t texts = 0;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Text) {
            ++texts;
            EXPECT_EQ(e.matrix[12], 0.0);
            EXPECT_NEAR(e.matrix[13], 17.0, 1e-5);
        }
    }
    EXPECT_EQ(texts, 1u);

    Box3 all;
    ASSERT_EQ(buffer->ComputeBoundingBox(all), 0);
    EXPECT_LE(all.min.x, 0.0);
    EXPECT_LE(all.min.y, 0.0);
    EXPECT_LE(all.min.z, 0.0);
    EXPECT_GE(all.max.x, 20.0);
    EXPECT_GE(all.max.y, 25.0);
    EXPECT_GE(all.max.z, 0.0);
}

// A dimension markup on the plane z = 0: extension lines from the
// attachment points up to the line ends, end symbols of shape 2 (arrow kind
// 1), the value in millimetres at precision 0.01, unframed, its anchor
// computed.
RkgCountedPtr<RkMarkupDimension> DimensionMarkup(std::uint32_t type, double value,
                                                 std::initializer_list<std::initializer_list<Point2>> leaders,
                                                 Point2 text = Point2(5.0, 3.0)) {
    RkgCountedPtr<RkMarkupDimension> markup(new RkMarkupDimension());
    markup->dimensionKind = type;
    markup->measuredValue = value;
    (void)markup->SetPosition(palvex::test::Position2d(text.x, text.y));
    for (const auto& positions : leaders) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        for (const Point2& p : positions) {
            (void)leader->AddPosition(palvex::test::Position2d(p.x, p.y));
        }
        (void)markup->AddLeader(leader.GetPointer());
    }
    auto* line = new RkDimLine();
    line->firstSymbol = new RkDimLineSymbol(2, -1, 1.0f, 0.0f, 30.0f);
    line->secondSymbol = new RkDimLineSymbol(2, -1, 1.0f, 0.0f, 30.0f);
    markup->dimensionLine = line;
    markup->extentionLine = new RkDimExtentionLine();
    auto* part = new RkDimValue();
    part->valueKind = type == 4 ? 0 : 1;
    part->valueText = RkStringWithFont(RkString(u""));
    part->precision = 0.01;
    RkgCountedPtr<RkDimValueFormat> format(new RkDimValueFormat());
    if (type == 4) {
        EXPECT_EQ(SetNamedDimValueFormat(*format, RkString(u"ANGLEDEC")), 0u);
    } else {
        // One field of millimetres that keeps its trailing zeros.
        format->valueKind = 1;
        format->unitCode = 1;
        format->valueFactor = 1.0;
        format->zeroLevelMode = 1;
        format->leadingZeroMode = 2;
        format->levelFactors[0] = 1.0;
        format->trailingZeroMode = 2;
        format->decimalSeparator = 11;
        format->fractionStyle = 1;
        format->levelCount = 1;
    }
    part->valueFormat = format;
    part->valueKind = 0;
    markup->value = part;
    markup->SetFlagBit1(true);
    return markup;
}

TEST_F(MarkupMilestoneTest, DimensionThroughTheShortForm) {
    const RkgCountedPtr<RkMarkupDimension> dimension =
        DimensionMarkup(1, 10.0, {{{0.0, 0.0}, {0.0, -5.0}}, {{10.0, 0.0}, {10.0, -5.0}}});
    RkMarkupTessParam parameters;
    // Texts 2.5 high (10 / 4): the value fits between the arrows.
    parameters.TextSizeDivisor = 4.0;
    RkgCountedPtr<RkMarkupTessData> buffer;
    ASSERT_EQ(milestone::LayOut(*dimension, parameters, buffer), 0);
    ASSERT_TRUE(buffer);
    palvex::test::WriteMarkupSvgOfTest(*buffer);

    std::vector<std::vector<Point3>> extension;
    std::vector<std::vector<Point3>> pieces;
    std::vector<std::vector<Point3>> arrows;
    for (const auto& line : milestone::Polylines(milestone::Flattened(*buffer))) {
        const bool closed = line.size() == 4 && milestone::Distance(line.front(), line.back()) < 1e-9;
        if (closed) {
            arrows.push_back(line);
        } else if (line.size() == 2 && std::abs(line[0].x - line[1].x) < 1e-9) {
            extension.push_back(line);
        } else {
            pieces.push_back(line);
        }
    }
    // The extension lines from y = -5 to 0: the gap of 2 shortens them at the
    // object, the overshoot of 2 runs them on past the line.
    ASSERT_EQ(extension.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(extension[i][0].x, 10.0 * static_cast<double>(i), 1e-9);
        EXPECT_NEAR(std::min(extension[i][0].y, extension[i][1].y), -3.0, 1e-9);
        EXPECT_NEAR(std::max(extension[i][0].y, extension[i][1].y), 2.0, 1e-9);
    }
    // Two closed arrow outlines with their tips on the line's ends.
    ASSERT_EQ(arrows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        const Point3 tip(10.0 * static_cast<double>(i), 0.0, 0.0);
        bool tipFound = false;
        for (const Point3& p : arrows[i]) {
            tipFound = tipFound || milestone::Distance(p, tip) < 1e-9;
        }
        EXPECT_TRUE(tipFound) << i;
    }
    // The line on y = 0 between the arrows, split around the value's frame.
    ASSERT_EQ(pieces.size(), 2u);
    for (const auto& piece : pieces) {
        ASSERT_EQ(piece.size(), 2u);
        for (const Point3& p : piece) {
            EXPECT_NEAR(p.y, 0.0, 1e-9);
            EXPECT_GE(p.x, 0.0);
            EXPECT_LE(p.x, 10.0);
        }
    }
    const double gapStart = std::max(pieces[0][0].x, pieces[0][1].x);
    const double gapEnd = std::min(pieces[1][0].x, pieces[1][1].x);
    EXPECT_LT(gapStart, 5.0);
    EXPECT_GT(gapEnd, 5.0);
    EXPECT_NEAR((gapStart + gapEnd) / 2.0, 5.0, 1e-9);

    // "10.00" once, its box centred over x = 5.
    ASSERT_EQ(buffer->Texts().size, 1u);
    EXPECT_EQ(palvex::test::Utf8(buffer->Texts()[0]), "10.00");
    Box3 text;
    ASSERT_EQ(buffer->ComputeTextBoundingBox(text), 0);
    EXPECT_NEAR((text.min.x + text.max.x) / 2.0, 5.0, 1e-5);
    // The markup keeps the united value frame's extent: as wide as the gap
    // it cut from the line, around the text.
    EXPECT_NEAR(dimension->frameWidth, gapEnd - gapStart, 1e-6);
    EXPECT_GE(dimension->frameWidth, text.max.x - text.min.x - 1e-6);
    EXPECT_GE(dimension->frameHeight, text.max.y - text.min.y - 1e-6);
    EXPECT_GT(dimension->frameHeight, 0.0);
}

TEST_F(MarkupMilestoneTest, EveryDimensionVariantDrawsThroughTheShortForm) {
    struct Row {
        const char* name;
        RkgCountedPtr<RkMarkupDimension> markup;
        const char* value;
    };
    auto foreshortened = DimensionMarkup(0, 100.0, {{{0.0, 0.0}}, {{100.0, 0.0}}});
    auto* jog = new RkDimLineForeshortening();
    jog->value = 45.0;
    jog->floatValue = 1.0f;
    (void)foreshortened->dimensionLine->SetForeshortening(jog);
    const Row rows[] = {
        {"linear", DimensionMarkup(14, 10.0, {{{0.0, 0.0}, {0.0, -5.0}}, {{10.0, 0.0}, {10.0, -5.0}}}), "10.00"},
        {"length", DimensionMarkup(2, 10.0, {{{0.0, 0.0}, {0.0, -5.0}}, {{10.0, 0.0}, {10.0, -5.0}}}), "10.00"},
        {"curvilinear without curve", DimensionMarkup(3, 10.0, {{{0.0, 0.0}, {0.0, -5.0}}, {{10.0, 0.0}, {10.0, -5.0}}}),
         "10.00"},
        {"radius", DimensionMarkup(5, 5.0, {{{0.0, 0.0}}, {{5.0, 0.0}}}), "5.00"},
        {"diameter", DimensionMarkup(9, 20.0, {{{-10.0, 0.0}, {-10.0, -5.0}}, {{10.0, 0.0}, {10.0, -5.0}}}), "20.00"},
        {"angle", DimensionMarkup(4, 3.14159265358979323846 / 2.0, {{{0.0, 0.0}}, {{2.0, 0.0}, {20.0, 0.0}}, {{0.0, 2.0}, {0.0, 20.0}}}),
         "90\u00B0"},
        {"foreshortened", foreshortened, "100.00"},
        {"ordinate", DimensionMarkup(16, 40.0, {{{40.0, 0.0}, {40.0, -5.0}}}, Point2(40.0, 15.0)), "40.00"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkMarkupTessParam parameters;
        parameters.TextSizeDivisor = 4.0;
        RkgCountedPtr<RkMarkupTessData> buffer;
        ASSERT_EQ(milestone::LayOut(*row.markup, parameters, buffer), 0);
        palvex::test::WriteMarkupSvgOfTest(*buffer, row.name);
        ASSERT_EQ(buffer->Texts().size, 1u);
        EXPECT_EQ(palvex::test::Utf8(buffer->Texts()[0]), row.value);
        EXPECT_FALSE(milestone::Polylines(milestone::Flattened(*buffer)).empty());
    }
}

// The session's own font manager: symbols in the internal symbol font,
// backed by Symbola.
class MarkupMilestoneSymbolsTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(PALVEX_FONT_SYMBOLA)) {
            GTEST_SKIP() << PALVEX_FONT_SYMBOLA << " is absent: install fonts-symbola (scripts/install-deps)";
        }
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

TEST_F(MarkupMilestoneSymbolsTest, SymbolElementsDrawInTheSymbolFont) {
    // symbol code -> the glyph is missing (25 the diameter, 31 private use).
    const struct {
        std::uint32_t code;
        bool missing;
    } rows[] = {{25, false}, {31, true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        const char16_t symbol = static_cast<char16_t>(GetSymbolFontCharacter(row.code));
        const std::u16string line = std::u16string(u"<!") + symbol + u"!>12";
        RkgCountedPtr<RkMarkupText> note(new RkMarkupText);
        note->lines.Append(RkString(line.c_str()));
        (void)note->SetPosition(palvex::test::Position2d(0, 0));
        note->frameType = 1;  // gives the picture its extent
        RkMarkupTessParam parameters;
        RkgCountedPtr<RkMarkupTessData> buffer;
        ASSERT_EQ(milestone::LayOut(*note, parameters, buffer), 0);
        palvex::test::WriteMarkupSvgOfTest(*buffer, std::to_string(row.code));

        // The symbol's text entry follows a Font entry of the internal font;
        // "12" is drawn in another.
        bool symbolDrawn = false;
        bool digitsDrawn = false;
        for (const BufferEntry& e : DecodeBuffer(*buffer)) {
            if (e.kind != EntryKind::Text) {
                continue;
            }
            const RkString& text = buffer->Texts()[static_cast<std::int32_t>(e.value)];
            if (text.GetLength() == 1 && text.GetText()[0] == symbol) {
                symbolDrawn = true;
                EXPECT_TRUE(e.font.IsInternal());
                const char16_t chars[] = {symbol, 0};
                bool missing = !row.missing;
                (void)FontLibCreateTextByVector(e.font, chars, &missing);
                EXPECT_EQ(missing, row.missing);
            } else if (palvex::test::Utf8(text) == "12") {
                digitsDrawn = true;
                EXPECT_FALSE(e.font.IsInternal());
            }
        }
        EXPECT_TRUE(symbolDrawn);
        EXPECT_TRUE(digitsDrawn);
    }
}

}  // namespace

// The dimension layouts: the shared steps on the layout record, and the
// linear, radius, diameter, curvilinear, angular, foreshortened and
// ordinate variants laid out from stored dimension markups on the plane
// z = 0 with the identity axes.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "geometry/RkCurve.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/dimensions/DimensionLayoutData.h"
#include "markup/representation/dimensions/RkKRiCADDimensionVariants.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "session/RkStepSession.h"
#include "support/MarkupFixtures.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"

namespace {

using DimensionLayouts = palvex::test::SessionTest;
using palvex::test::Position2d;
using palvex::test::Position3d;

constexpr double kPi = 3.14159265358979323846;

// A leader whose positions run from the dimension-line end to the
// attachment end, given as the extension line's points (attachment first).
RkgCountedPtr<RkMarkupLeader> ExtensionLeader(std::initializer_list<Point2> attachmentFirst) {
    // The list is written in reading order, attachment end first, and stored backwards. For {0,
    // -5}, {0, 0} the leader gets (0, 0) and then (0, -5); reading the extension line turns it
    // round again, so firstPoints[0] is (0, -5).
    RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
    const std::vector<Point2> points(attachmentFirst);
    for (auto p = points.rbegin(); p != points.rend(); ++p) {
        (void)leader->AddPosition(Position2d(p->x, p->y));
    }
    return leader;
}

// The tests show the arrow kind as shape minus one: 2 gives 1, 3 gives 2, 4 gives 3 and 5 gives 4.
// Colour -1 means no colour index, and a size of 0 leaves the arrow without its own size. The new
// object is meant to go straight into a counted pointer member, which becomes its owner.
RkDimLineSymbol* Symbol(std::uint32_t shape, float size = 0.0f, float angle = 30.0f, std::int32_t color = -1) {
    return new RkDimLineSymbol(shape, color, 1.0f, size, angle);
}

// The plain line pointer is a shortcut to the object owned by dimension->dimensionLine. It stays
// valid as long as some dimension holds that line, so it must not be used after a test has cleared
// the member.
struct Markup {
    RkgCountedPtr<RkMarkupDimension> dimension;
    RkDimLine* line = nullptr;
};

// A dimension of the type on the leaders' extension lines; the value anchor
// computed (flag bit 1) unless the stored text position is asked for; end
// symbols of shape 2 (arrow kind 1) and 3 (arrow kind 2).
Markup Dimension(std::uint32_t type, std::initializer_list<RkgCountedPtr<RkMarkupLeader>> leaders,
                 Point2 textPosition = Point2(5.0, 3.0), bool storedPosition = false) {
    Markup m;
    m.dimension = RkgCountedPtr<RkMarkupDimension>(new RkMarkupDimension());
    // The kind is stored on the markup; Lay later hands the same number to the layout object, so a
    // test sets the type in one place.
    m.dimension->dimensionKind = type;
    (void)m.dimension->SetPosition(Position2d(textPosition.x, textPosition.y));
    for (const RkgCountedPtr<RkMarkupLeader>& leader : leaders) {
        (void)m.dimension->AddLeader(leader.GetPointer());
    }
    m.line = new RkDimLine();
    // Distinct shapes on the two ends make it visible which symbol ended up on which arrow: kind 1
    // comes from the first and kind 2 from the second.
    m.line->firstSymbol = Symbol(2);
    m.line->secondSymbol = Symbol(3);
    m.dimension->dimensionLine = m.line;
    // Gap and overshoot of 2 on both lines.
    m.dimension->extentionLine = RkgCountedPtr<RkDimExtentionLine>(new RkDimExtentionLine());
    m.dimension->SetFlagBit1(!storedPosition);
    return m;
}

// Extension lines from y = -5 up to (x0, 0) and (x1, 0).
Markup Straight(std::uint32_t type, double x0 = 0.0, double x1 = 10.0) {
    // Passing x0 greater than x1 puts the first leader on the right. The linear layout then
    // exchanges the lists, which is how the swapped cases in these tests are made.
    return Dimension(type, {ExtensionLeader({{x0, -5.0}, {x0, 0.0}}), ExtensionLeader({{x1, -5.0}, {x1, 0.0}})});
}

// Sets dimensionType before building, because the variants pick their placement rules by it. The
// angle is both input and output, in degrees, and the result is 0 on success or -1 on failure.
template <class Variant>
std::int32_t Lay(Variant& dimension, const Markup& m, RkMarkupTessParam& parameters, double& angle) {
    dimension.dimensionType = m.dimension->dimensionKind;
    return dimension.BuildLayout(*m.dimension, parameters, angle);
}

// For tests that look at geometry alone: default parameters, a starting angle of 0, and the
// resulting angle is dropped.
template <class Variant>
std::int32_t Lay(Variant& dimension, const Markup& m) {
    RkMarkupTessParam parameters;
    double angle = 0.0;
    return Lay(dimension, m, parameters, angle);
}

// Takes the case name as its message, since the line number reported by a helper is the same for
// all rows of a table. The default tolerance absorbs rounding from the trigonometric and
// square-root steps.
void ExpectPoint(const Point2& actual, double x, double y, const char* what, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.x, x, tolerance) << what;
    EXPECT_NEAR(actual.y, y, tolerance) << what;
}

std::vector<Point2> Points(const AlignedPoint2Array& list) {
    return std::vector<Point2>(list.Data(), list.Data() + list.Size());
}

// ---- Linear --------------------------------------------------------------

TEST_F(DimensionLayouts, LinearValuePointMovesByTypePlacementAndSwap) {
    struct Row {
        const char* name;
        std::uint32_t type;
        double along;
        std::uint16_t placement;
        bool swapped;
        Point2 value;
        std::uint32_t leader = 0;
    };
    // On a line from 0 to 10 with an offset of 2, placement 2 measures from the first end (0 + 2 =
    // 2) or, swapped, from the other one (10 - 2 = 8). Placement 1 measures from the midpoint: 5 +
    // 2 = 7, or 5 - 2 = 3 when swapped. Type 18 counts back from the second end, 10 - 2 = 8,
    // without a placement.
    const Row rows[] = {
        {"midpoint", 0, 0.0, 0, false, {5.0, 0.0}},
        {"outside from the first end", 0, 2.0, 2, false, {2.0, 0.0}},
        {"outside from the second end when swapped", 0, 2.0, 2, true, {8.0, 0.0}},
        {"inside moves from the midpoint", 1, 2.0, 1, false, {7.0, 0.0}},
        {"inside swapped moves back", 1, 2.0, 1, true, {3.0, 0.0}},
        {"cumulated distance back from the second end", 18, 2.0, 0, false, {8.0, 0.0}},
        // A value at the line's end is no longer within the line: a leader joins
        // it to the middle.
        {"cumulated distance without offset sits on the second end", 18, 0.0, 0, false, {10.0, 0.0}, 2},
        {"an offset below 1e-12 is none", 0, 1e-13, 2, false, {5.0, 0.0}},
        {"linear class of type 14", 14, 2.0, 2, false, {2.0, 0.0}},
    };
    for (const Row& row : rows) {
        // Swapped: the first leader on the right with lines going up, which
        // the orientation exchanges so that the ends stay (0, 0) and (10, 0).
        Markup m = row.swapped ? Straight(row.type, 10.0, 0.0) : Straight(row.type);
        // The arguments are the text angle mode, the offset along the line and the offset across
        // it. With mode 0 and no offset across, the anchor can move along the line alone.
        m.dimension->SetPlacement(0, row.along, 0.0);
        // lineOption on the dimension chooses the text placement. The member of the same name on
        // the dimension line is a different setting that turns the arrows.
        m.dimension->lineOption = row.placement;
        RkKRiCADDimensionLinearDistance dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.name;
        ExpectPoint(dimension.anchor2d, row.value.x, row.value.y, row.name);
        ASSERT_EQ(dimension.linePoints.Size(), 2u) << row.name;
        // The ends are checked in swapped rows as well: the exchange of the lists has to leave the
        // line running from left to right.
        ExpectPoint(dimension.linePoints[0], 0.0, 0.0, row.name);
        ExpectPoint(dimension.linePoints[1], 10.0, 0.0, row.name);
        EXPECT_EQ(dimension.leaderPoints.Size(), row.leader) << row.name;
    }
}

TEST_F(DimensionLayouts, LinearBuildsExtensionLinesArrowsAndShapes) {
    Markup m = Straight(0);
    // Size and angle are given for the first symbol and zeroed for the second, so one test covers
    // an arrow that takes its shape from the symbol and one that does not.
    m.line->firstSymbol = Symbol(2, 3.0f, 20.0f);
    m.line->secondSymbol = Symbol(5, 0.0f, 0.0f);
    RkKRiCADDimensionLinear dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    ASSERT_FALSE(dimension.firstExtensionLine.IsNull());
    ASSERT_FALSE(dimension.secondExtensionLine.IsNull());
    // The points are attachment end first, so the gap acts on index 0 and the overshoot on index
    // 1: -5 + 2 = -3 and 0 + 2 = 2.
    const std::vector<Point2> first = Points(dimension.firstExtensionLine.GetPointer()->points);
    ASSERT_EQ(first.size(), 2u);
    // The stored gap of 2 shortens the object end, the overshoot of 2 runs on.
    ExpectPoint(first[0], 0.0, -3.0, "gap");
    ExpectPoint(first[1], 0.0, 2.0, "overshoot");
    ASSERT_FALSE(dimension.startArrow.IsNull());
    ASSERT_FALSE(dimension.endArrow.IsNull());
    EXPECT_EQ(dimension.startArrow.GetPointer()->kind, 1);
    EXPECT_EQ(dimension.endArrow.GetPointer()->kind, 4);
    EXPECT_EQ(dimension.startArrow.GetPointer()->hasSize, 1);
    EXPECT_DOUBLE_EQ(dimension.startArrow.GetPointer()->size, 3.0);
    EXPECT_DOUBLE_EQ(dimension.startArrow.GetPointer()->angle, 20.0);
    // A zero shape leaves the end arrow's own size and angle.
    EXPECT_EQ(dimension.endArrow.GetPointer()->hasSize, 0);
    EXPECT_EQ(dimension.endArrow.GetPointer()->hasAngle, 0);
}

// The symbols travel with their leaders. The first leader is at x = 10, which becomes the end of
// the oriented line, so the first symbol's kind 1 and size 4 must appear on the end arrow and the
// second symbol's kind 2 on the start arrow.
TEST_F(DimensionLayouts, SwappedListsPutTheFirstSymbolOnTheEndArrow) {
    Markup m = Straight(0, 10.0, 0.0);
    m.line->firstSymbol = Symbol(2, 4.0f, 15.0f);
    m.line->secondSymbol = Symbol(3, 0.0f, 0.0f);
    RkKRiCADDimensionLinear dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    ASSERT_FALSE(dimension.endArrow.IsNull());
    EXPECT_EQ(dimension.endArrow.GetPointer()->kind, 1);
    EXPECT_EQ(dimension.startArrow.GetPointer()->kind, 2);
    EXPECT_DOUBLE_EQ(dimension.endArrow.GetPointer()->size, 4.0);
    EXPECT_EQ(dimension.startArrow.GetPointer()->hasSize, 0);
}

TEST_F(DimensionLayouts, SymbolColoursReachTheirArrows) {
    RkRgbColors& colors = palvex::detail::RequireSession().Colors();
    // A stored colour is addressed by the index of its first component. Red gets 0 and blue gets
    // 3, three components later; the symbols below use these numbers. Both calls rely on a colour
    // table that is still empty.
    ASSERT_EQ(colors.StoreColor(1.0f, 0.0f, 0.0f), 0u);
    ASSERT_EQ(colors.StoreColor(0.0f, 0.0f, 1.0f), 3u);
    struct Row {
        const char* name;
        bool swapped;
        std::int32_t leaderColor;
        std::uint32_t start;
        std::uint32_t end;
        bool leaderColored;
    };
    const Row rows[] = {
        {"first on the start, second none", false, -1, 0x0000FF, 0, false},
        {"swapped: the first symbol's colour on the end arrow", true, -1, 0, 0x0000FF, false},
        {"a coloured leader symbol colours the leader arrow", false, 3, 0x0000FF, 0, true},
    };
    for (const Row& row : rows) {
        Markup m = row.swapped ? Straight(0, 10.0, 0.0) : Straight(0);
        m.line->firstSymbol = Symbol(2, 0.0f, 30.0f, 0);
        m.line->secondSymbol = Symbol(3);
        m.line->thirdSymbol = Symbol(4, 0.0f, 30.0f, row.leaderColor);
        // A line mode of 3 gives the value a leader that carries an arrow; with mode 1 the third
        // symbol would have no arrow to colour.
        m.line->lineMode = 3;
        RkKRiCADDimensionLinear dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.name;
        // Packs the bytes with the first component lowest, so red reads 0x0000FF and blue
        // 0xFF0000. An arrow without colour gives 0, the same as black would, which is why the
        // leader arrow is also tested for a null colour.
        const auto packed = [](const RkgCountedPtr<RkKRiArrow>& arrow) -> std::uint32_t {
            const std::uint8_t* c = arrow.GetPointer()->GetColor();
            return c == nullptr ? 0u : (c[0] | (c[1] << 8) | (c[2] << 16));
        };
        EXPECT_EQ(packed(dimension.startArrow), row.start) << row.name;
        EXPECT_EQ(packed(dimension.endArrow), row.end) << row.name;
        ASSERT_FALSE(dimension.leaderArrow.IsNull()) << row.name;
        // A leader symbol without colour index leaves its arrow uncoloured
        // (the session's white would stand for no colour).
        EXPECT_EQ(dimension.leaderArrow.GetPointer()->GetColor() != nullptr, row.leaderColored) << row.name;
        if (row.leaderColored) {
            EXPECT_EQ(packed(dimension.leaderArrow), 0xFF0000u) << row.name;
        }
    }
}

TEST_F(DimensionLayouts, WithoutStoredExtensionLineSettingsTheArrowsStillTurn) {
    struct Row {
        std::uint16_t code;
        std::uint8_t start;
        std::uint8_t end;
    };
    // The code on the dimension line says which arrows are reversed: 2 turns both, 3 the end
    // arrow, 4 the start arrow and 1 neither.
    const Row rows[] = {{2, 1, 1}, {3, 0, 1}, {4, 1, 0}, {1, 0, 0}};
    for (const Row& row : rows) {
        Markup m = Straight(0);
        // Clearing the settings object takes gap and overshoot away. The arrow directions come
        // from the line, not from this object, so they must still be applied when it is null.
        m.dimension->extentionLine = RkgCountedPtr<RkDimExtentionLine>();
        m.line->lineOption = row.code;
        RkKRiCADDimensionLinear dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.code;
        EXPECT_EQ(dimension.startArrow.GetPointer()->reversed, row.start) << row.code;
        EXPECT_EQ(dimension.endArrow.GetPointer()->reversed, row.end) << row.code;
        EXPECT_EQ(dimension.arrowDirectionMode, row.code);
        // The lines keep their points: no gap, no overshoot.
        const std::vector<Point2> first = Points(dimension.firstExtensionLine.GetPointer()->points);
        ASSERT_EQ(first.size(), 2u);
        ExpectPoint(first[0], 0.0, -5.0, "object end");
        ExpectPoint(first[1], 0.0, 0.0, "line end");
    }
}

// Both markups have the same leaders with the first at x = 10; the type is the one difference.
// Type 0 reorders them and starts at 0, whereas type 4 starts at 10, because for an angle the
// order of the arms carries meaning.
TEST_F(DimensionLayouts, AngleTypeNeverOrientsItsLists) {
    // Lists that the orientation would exchange: the first on the right.
    Markup oriented = Straight(0, 10.0, 0.0);
    Markup kept = Straight(4, 10.0, 0.0);
    RkKRiCADDimensionLinear a;
    RkKRiCADDimensionLinear b;
    ASSERT_EQ(Lay(a, oriented), 0);
    ASSERT_EQ(Lay(b, kept), 0);
    ExpectPoint(a.linePoints[0], 0.0, 0.0, "oriented");
    ExpectPoint(b.linePoints[0], 10.0, 0.0, "type 4 keeps the first leader first");
}

TEST_F(DimensionLayouts, LeaderKindOneRunsFromTheSecondEndByTheDefaultLength) {
    struct Row {
        const char* name;
        bool swapped;
        double scale;
        double factor;
        Point2 start;
        Point2 end;
    };
    // The default length is 10 divided by the text size divisor and multiplied by the extra
    // factor: 10 / 2 = 5 ends at 15, and 5 x 3 = 15 ends at 25. A divisor of 0 is replaced by 1,
    // giving 10 and the end at 20. In the swapped row the leader starts at x = 0 and runs the
    // other way.
    const Row rows[] = {
        {"scale 2: 10 / 2", false, 2.0, 1.0, {10.0, 0.0}, {15.0, 0.0}},
        {"times the extra factor", false, 2.0, 3.0, {10.0, 0.0}, {25.0, 0.0}},
        {"a zero scale counts as 1", false, 0.0, 1.0, {10.0, 0.0}, {20.0, 0.0}},
        {"swapped: from the first line's end, turned back", true, 1.0, 1.0, {0.0, 0.0}, {-10.0, 0.0}},
    };
    for (const Row& row : rows) {
        Markup m = row.swapped ? Straight(0, 10.0, 0.0) : Straight(0);
        // Mode 1 without a call to SetSecondDirection leaves no stored leader length, so the
        // layout has to use its default.
        m.line->lineMode = 1;
        RkMarkupTessParam parameters;
        parameters.TextSizeDivisor = row.scale;
        parameters.TextScale = row.factor;
        parameters.UseTextScale = 1;
        double angle = 0.0;
        RkKRiCADDimensionLinear dimension;
        ASSERT_EQ(Lay(dimension, m, parameters, angle), 0) << row.name;
        ASSERT_EQ(dimension.leaderPoints.Size(), 2u) << row.name;
        ExpectPoint(dimension.leaderPoints[0], row.start.x, row.start.y, row.name);
        ExpectPoint(dimension.leaderPoints[1], row.end.x, row.end.y, row.name);
        // With this leader the value sits at the leader's far end instead of on the dimension
        // line.
        ExpectPoint(dimension.anchor2d, row.end.x, row.end.y, row.name);
        EXPECT_EQ(dimension.hasTextAngle, 1) << row.name;
        EXPECT_TRUE(dimension.leaderArrow.IsNull()) << row.name;
    }
}

TEST_F(DimensionLayouts, TextAngleModesSetTheCallersAngle) {
    struct Row {
        const char* name;
        std::uint32_t mode;
        double reference;
        double angleIn;
        double angleOut;
    };
    // All angles are in degrees. Mode 0 gives minus the reference, -30; mode 1 gives 90 - 30 = 60;
    // mode 2 takes the reference off the incoming angle, 12 - 30 = -18. A text that would be
    // upside down gets another 180: in the last row 90 + 90 = 180 becomes 360, and mode 5 turns an
    // incoming 180 into 360 in the same way.
    const Row rows[] = {
        {"mode 0 with reference 30 stays outside (90, 270]", 0, 30.0, 12.0, -30.0},
        {"mode 1", 1, 30.0, 12.0, 60.0},
        {"mode 2", 2, 30.0, 12.0, -18.0},
        {"mode 3", 3, 0.0, 12.0, 0.0},
        {"mode 4", 4, 0.0, 12.0, 90.0},
        {"mode 5 keeps it", 5, 0.0, 12.0, 12.0},
        {"mode 5 keeps it, turned when upside down", 5, 0.0, 180.0, 360.0},
        {"mode 6: the layout's angle", 6, 0.0, 12.0, 0.0},
        {"mode 7", 7, 0.0, 12.0, 90.0},
        {"other modes add the layout's angle", 9, 0.0, 12.0, 12.0},
        {"mode 1 with reference -90 turns upside-down texts", 1, -90.0, 0.0, 360.0},
    };
    for (const Row& row : rows) {
        Markup m = Straight(0);
        m.dimension->SetPlacement(row.mode, 0.0, 0.0);
        RkMarkupTessParam parameters;
        parameters.ReferenceAngle = row.reference;
        // Starting at 12 in most rows separates the modes that use the caller's angle from those
        // that overwrite it.
        double angle = row.angleIn;
        RkKRiCADDimensionLinear dimension;
        ASSERT_EQ(Lay(dimension, m, parameters, angle), 0) << row.name;
        EXPECT_NEAR(angle, row.angleOut, 1e-9) << row.name;
    }
}

// Calls ComputeTextAngle directly with a hand-filled record to pin down the limit. Exactly 90
// degrees still counts as upright and keeps side 0; 100 and 180 degrees are beyond it and give
// side 2.
TEST_F(DimensionLayouts, TextAngleAtExactlyAQuarterTurnKeepsSideZero) {
    struct Row {
        std::uint32_t code;
        double reference;
        double expected;
        std::uint8_t side;
    };
    // The reference angle is in degrees and the result in radians. Code 1 subtracts the reference
    // from a quarter turn, so -10 gives 90 + 10 = 100 degrees. Codes 3 and 4 ignore the
    // orientation of the line and give 0 and 90.
    const Row rows[] = {
        {4, 0.0, kPi / 2.0, 0},
        {1, 0.0, kPi / 2.0, 0},
        {1, -10.0, kPi / 2.0 + 10.0 * kPi / 180.0, 2},
        {3, 0.0, 0.0, 0},
        {0, -180.0, kPi, 2},
    };
    for (const Row& row : rows) {
        RkKRiCADDimension dimension;
        DimensionLayoutData data;
        data.lineKind = 1;
        data.leaderAngleCode = row.code;
        RkMarkupTessParam parameters;
        parameters.ReferenceAngle = row.reference;
        ASSERT_EQ(dimension.ComputeTextAngle(parameters, data), 0);
        EXPECT_FLOAT_EQ(dimension.textAngle, static_cast<float>(row.expected)) << row.code;
        EXPECT_EQ(dimension.hasTextAngle, 1);
        EXPECT_EQ(data.textSide, row.side) << row.code;
        // The two results differ on purpose when the text is turned: the layout object keeps the
        // plain angle as a float, while the record's angle has half a turn added for side 2.
        EXPECT_NEAR(data.textAngle, row.side == 2 ? row.expected + kPi : row.expected, 1e-12) << row.code;
    }
}

TEST_F(DimensionLayouts, ReadingTheDimensionLine) {
    Markup m = Straight(0);
    // A negative stored angle is brought into the range of a full turn before conversion: -30
    // becomes 330 degrees, then radians.
    m.line->lineAngle = -30.0;
    m.line->lineStyle = 65535;
    m.dimension->SetPlacement(3, 1.5, 2.0);
    RkKRiCADDimension dimension;
    DimensionLayoutData data;
    RkMarkupTessParam parameters;
    // The text scale applies to the offset across the line but not to the one along it: 2.0 x 2 =
    // 4 against an unchanged 1.5.
    parameters.TextScale = 2.0;
    parameters.UseTextScale = 1;
    // The points have to be read before the line on the same record. The direction checked below
    // is (1, 0), from (0, 0) towards (10, 0), and not the stored line angle of 330 degrees.
    ASSERT_EQ(dimension.ReadExtensionLinePoints(*m.dimension, parameters, data), 0);
    ASSERT_EQ(dimension.ReadDimensionLine(*m.dimension, parameters, data), 0);
    EXPECT_NEAR(data.lineAngle, 330.0 * kPi / 180.0, 1e-12);
    EXPECT_NEAR(data.leaderAngle, 330.0 * kPi / 180.0, 1e-12);
    // Without a second direction the angle code falls back to 6 and the leader angle follows the
    // line angle.
    EXPECT_EQ(data.leaderAngleCode, 6u);
    EXPECT_EQ(data.textAngleMode, 3u);
    EXPECT_DOUBLE_EQ(data.textOffsetAlong, 1.5);
    EXPECT_DOUBLE_EQ(data.textOffsetAcross, 4.0);
    ExpectPoint(data.direction, 1.0, 0.0, "direction");
    EXPECT_EQ(data.firstArrowKind, 1);
    EXPECT_EQ(data.secondArrowKind, 2);
    EXPECT_EQ(data.leaderArrowKind, -1);
    EXPECT_EQ(data.useStoredTextPosition, 0);

    // The value-leader record of kinds 1 and 3; the kind 1 leader has no arrow.
    m.line->lineMode = 1;
    m.line->thirdSymbol = Symbol(4);
    // Passes angle code, angle in degrees and leader length. The -90 is normalised to 270 degrees
    // like the line angle, and the length of 7 is taken as it is, even though the text scale is 2.
    m.line->SetSecondDirection(8, -90.0, 7.0);
    // Each reading gets a new record, so a value left by an earlier one cannot pass for a result.
    // The layout object itself is reused.
    DimensionLayoutData withRecord;
    ASSERT_EQ(dimension.ReadExtensionLinePoints(*m.dimension, parameters, withRecord), 0);
    ASSERT_EQ(dimension.ReadDimensionLine(*m.dimension, parameters, withRecord), 0);
    EXPECT_EQ(withRecord.leaderAngleCode, 8u);
    EXPECT_NEAR(withRecord.leaderAngle, 270.0 * kPi / 180.0, 1e-12);
    EXPECT_DOUBLE_EQ(withRecord.leaderLength, 7.0);
    EXPECT_EQ(withRecord.textSide, 0);
    EXPECT_EQ(withRecord.leaderArrowKind, -1);
    m.line->lineMode = 3;
    DimensionLayoutData kindThree;
    ASSERT_EQ(dimension.ReadExtensionLinePoints(*m.dimension, parameters, kindThree), 0);
    ASSERT_EQ(dimension.ReadDimensionLine(*m.dimension, parameters, kindThree), 0);
    // Same third symbol as before; the change of mode from 1 to 3 is what lets its kind, 4 - 1 =
    // 3, come through.
    EXPECT_EQ(kindThree.leaderArrowKind, 3);
}

TEST_F(DimensionLayouts, StoredTextPositionDecidesTheSideOfAPlainLine) {
    struct Row {
        Point2 text;
        std::uint8_t side;
    };
    // Lines run up; the right of the first line's direction is +x.
    const Row rows[] = {{{-3.0, 0.0}, 2}, {{5.0, 0.0}, 1}, {{13.0, 0.0}, 0}};
    for (const Row& row : rows) {
        Markup m = Dimension(0, {ExtensionLeader({{0.0, -5.0}, {0.0, 0.0}}), ExtensionLeader({{10.0, -5.0}, {10.0, 0.0}})},
                             row.text, true);
        RkKRiCADDimension dimension;
        DimensionLayoutData data;
        RkMarkupTessParam parameters;
        ASSERT_EQ(dimension.ReadExtensionLinePoints(*m.dimension, parameters, data), 0);
        ASSERT_EQ(dimension.ReadDimensionLine(*m.dimension, parameters, data), 0);
        EXPECT_EQ(data.useStoredTextPosition, 1);
        ExpectPoint(data.storedTextPosition, row.text.x, row.text.y, "stored");
        EXPECT_EQ(data.textSide, row.side) << row.text.x;
    }
}

TEST_F(DimensionLayouts, ExtensionLinePointsComeFromTheFirstTwoLeaders) {
    RkgCountedPtr<RkMarkupLeader> first = ExtensionLeader({{0.0, -5.0}, {0.0, 0.0}});
    // An attached leader adds arc points to its line.
    RkgCountedPtr<RkMarkupLeader> arc = ExtensionLeader({{1.0, 1.0}, {2.0, 2.0}});
    (void)first->SetNextLeader(arc.GetPointer());
    // The third leader is there to be ignored: the record must hold the points of the first two.
    Markup m = Dimension(0, {first, ExtensionLeader({{10.0, -5.0}, {10.0, 0.0}}),
                             ExtensionLeader({{20.0, -5.0}, {20.0, 0.0}})});
    RkKRiCADDimension dimension;
    DimensionLayoutData data;
    RkMarkupTessParam parameters;
    ASSERT_EQ(dimension.ReadExtensionLinePoints(*m.dimension, parameters, data), 0);
    EXPECT_EQ(data.firstCount, 2);
    EXPECT_EQ(data.secondCount, 2);
    ExpectPoint(data.firstPoints[0], 0.0, -5.0, "attachment end first");
    ExpectPoint(data.secondPoints[1], 10.0, 0.0, "second leader");
    ASSERT_FALSE(dimension.firstExtensionLine.IsNull());
    // At this stage a wire exists for the first side because the attached leader supplied two arc
    // points for it. The second side has nothing attached, so its wire is still null; the plain
    // lines come in a later step of the layout.
    EXPECT_EQ(dimension.firstExtensionLine.GetPointer()->arcPoints.Size(), 2u);
    EXPECT_TRUE(dimension.secondExtensionLine.IsNull());
    EXPECT_FALSE(dimension.GetMainPlacement().IsNull());
    ExpectPoint(data.storedTextPosition, 5.0, 3.0, "text position");
}

TEST_F(DimensionLayouts, ReadingFailsWithoutA2dTextPositionOrLeader) {
    struct Row {
        const char* name;
        bool textPosition3d;
        bool leaders;
        bool leaders3d;
        bool line;
    };
    const Row rows[] = {
        {"3D text position", true, true, false, true},
        {"no leader", false, false, false, true},
        {"leaders with 3D positions only", false, true, true, true},
        {"no dimension line", false, true, false, false},
    };
    for (const Row& row : rows) {
        Markup m = Straight(0);
        if (row.textPosition3d) {
            (void)m.dimension->SetPosition(Position3d(5.0, 3.0, 0.0));
        }
        // Both leader cases need a dimension without the two usable leaders, so a bare one is
        // built and, for the second case, given a leader whose positions are 3D.
        if (!row.leaders || row.leaders3d) {
            RkgCountedPtr<RkMarkupDimension> bare(new RkMarkupDimension());
            (void)bare->SetPosition(Position2d(5.0, 3.0));
            // The new dimension takes the line before the old one is released by the assignment to
            // m.dimension, so the line keeps an owner throughout and the row really tests the
            // leaders, not a missing line.
            bare->dimensionLine = m.line;
            if (row.leaders3d) {
                RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
                (void)leader->AddPosition(Position3d(0.0, 0.0, 0.0));
                (void)leader->AddPosition(Position3d(0.0, -5.0, 0.0));
                (void)bare->AddLeader(leader.GetPointer());
            }
            m.dimension = bare;
        }
        if (!row.line) {
            m.dimension->dimensionLine = RkgCountedPtr<RkDimLine>();
        }
        // The same inputs go through two variants, since both must pass on a failed reading as -1
        // instead of laying out a partial record.
        RkKRiCADDimensionLinear linear;
        EXPECT_EQ(Lay(linear, m), -1) << row.name;
        RkKRiCADDimensionLinearLength length;
        EXPECT_EQ(Lay(length, m), -1) << row.name;
    }
}

TEST_F(DimensionLayouts, FunnelBendsTheChosenLists) {
    struct Row {
        std::uint16_t side;
        std::uint32_t firstCount;
        std::uint32_t secondCount;
    };
    // Side 0 bends the first extension line, 1 the second and 2 both. A bent line gains two
    // points, going from 2 to 4, and the other one keeps its 2.
    const Row rows[] = {{0, 4, 2}, {1, 2, 4}, {2, 4, 4}};
    for (const Row& row : rows) {
        Markup m = Straight(0);
        RkgCountedPtr<RkDimExtentionLine> part(new RkDimExtentionLine());
        part->funnel = new RkDimFunnel(row.side, false, 45.0, 1.0, 1.0);
        m.dimension->extentionLine = part;
        RkKRiCADDimensionLinear dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.side;
        EXPECT_EQ(dimension.firstExtensionLine.GetPointer()->points.Size(), row.firstCount) << row.side;
        EXPECT_EQ(dimension.secondExtensionLine.GetPointer()->points.Size(), row.secondCount) << row.side;
    }
}

// ---- Radius and diameter -------------------------------------------------

TEST_F(DimensionLayouts, RadiusModeTwoCollapsesTheFirstSideToAStub) {
    struct Row {
        double apart;
        double stub;
    };
    // The stub is a tenth of the distance but at most 10: 40 gives 4, so the line starts at 36,
    // while 200 would give 20 and is held to 10, starting at 190.
    const Row rows[] = {{40.0, 4.0}, {200.0, 10.0}};
    for (const Row& row : rows) {
        Markup m = Straight(5, 0.0, row.apart);
        // For radius and diameter this member chooses how the first side is drawn; 2 asks for the
        // shortened form.
        m.line->lineCountValue = 2;
        RkKRiCADDimensionLinearRadius dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.apart;
        ASSERT_EQ(dimension.linePoints.Size(), 2u);
        ExpectPoint(dimension.linePoints[0], row.apart - row.stub, 0.0, "collapsed first side");
        ExpectPoint(dimension.linePoints[1], row.apart, 0.0, "second end");
        // The collapsed side has no end of its own left to mark, so its arrow is dropped although
        // the first symbol is still stored on the line.
        EXPECT_TRUE(dimension.startArrow.IsNull());
        EXPECT_FALSE(dimension.endArrow.IsNull());
    }
}

TEST_F(DimensionLayouts, DiameterCollapsesTheSideWithoutSymbol) {
    struct Row {
        const char* name;
        bool firstSymbol;
        bool secondSymbol;
        std::uint32_t radiusMode;
        Point2 first;
        Point2 second;
        bool startArrow;
        bool endArrow;
    };
    // In mode 1 a side without symbol is pulled in to the midpoint, 5. Mode 2 ignores which
    // symbols exist and leaves 0.5, a tenth of the half length, before the second end. Mode 0
    // keeps the full line even if a symbol is missing; that side merely has no arrow.
    const Row rows[] = {
        {"no second symbol", true, false, 1, {0.0, 0.0}, {5.0, 0.0}, true, false},
        {"no first symbol", false, true, 1, {5.0, 0.0}, {10.0, 0.0}, false, true},
        {"both symbols keep both sides", true, true, 1, {0.0, 0.0}, {10.0, 0.0}, true, true},
        {"mode 2 stubs a tenth", true, true, 2, {9.5, 0.0}, {10.0, 0.0}, false, true},
        {"mode 0 keeps both sides", true, false, 0, {0.0, 0.0}, {10.0, 0.0}, true, false},
    };
    for (const Row& row : rows) {
        Markup m = Straight(9);
        m.line->lineCountValue = row.radiusMode;
        // Dimension puts symbols on both ends, so the absent ones have to be cleared afterwards.
        if (!row.firstSymbol) {
            m.line->firstSymbol = RkgCountedPtr<RkDimLineSymbol>();
        }
        if (!row.secondSymbol) {
            m.line->secondSymbol = RkgCountedPtr<RkDimLineSymbol>();
        }
        RkKRiCADDimensionLinearDiameter dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.name;
        ASSERT_EQ(dimension.linePoints.Size(), 2u) << row.name;
        ExpectPoint(dimension.linePoints[0], row.first.x, row.first.y, row.name);
        ExpectPoint(dimension.linePoints[1], row.second.x, row.second.y, row.name);
        EXPECT_EQ(!dimension.startArrow.IsNull(), row.startArrow) << row.name;
        EXPECT_EQ(!dimension.endArrow.IsNull(), row.endArrow) << row.name;
    }
}

TEST_F(DimensionLayouts, RadiusAndDiameterMoveTheirValueByTheirOwnRules) {
    struct Row {
        const char* name;
        std::uint32_t type;
        std::uint16_t placement;
        double along;
        Point2 value;
    };
    // With an offset of 3 on a line from 0 to 10: type 9 goes to 5 - 3 = 2 or 10 + 3 = 13, type 11
    // to 5 - 3 = 2 or 5 + 3 = 8, and type 5 to 10 - 3 = 7 or 10 + 3 = 13. Types 6 and 12 use the
    // linear rule for placement 2, 0 + 3 = 3. An offset of 0 leaves the midpoint whatever the
    // placement.
    const Row rows[] = {
        {"diameter, placement 0: against the direction", 9, 0, 3.0, {2.0, 0.0}},
        {"diameter, placement 2: beyond the second end", 9, 2, 3.0, {13.0, 0.0}},
        {"cylinder diameter, placement 1", 11, 1, 3.0, {2.0, 0.0}},
        {"cylinder diameter, placement 0", 11, 0, 3.0, {8.0, 0.0}},
        {"edge diameter follows the straight rule", 12, 2, 3.0, {3.0, 0.0}},
        {"radius, placement 1: back from the second end", 5, 1, 3.0, {7.0, 0.0}},
        {"radius, placement 2: beyond the second end", 5, 2, 3.0, {13.0, 0.0}},
        {"tangent radius follows the straight rule", 6, 2, 3.0, {3.0, 0.0}},
        {"radius without offset: the midpoint", 5, 2, 0.0, {5.0, 0.0}},
    };
    for (const Row& row : rows) {
        Markup m = Straight(row.type);
        m.dimension->SetPlacement(0, row.along, 0.0);
        m.dimension->lineOption = row.placement;
        std::int32_t result = 0;
        Point2 anchor;
        // Types from 9 up belong to the diameter variant and the lower ones to the radius variant.
        // The anchor is copied out because the layout object ends with its branch.
        if (row.type >= 9) {
            RkKRiCADDimensionLinearDiameter dimension;
            result = Lay(dimension, m);
            anchor = dimension.anchor2d;
        } else {
            RkKRiCADDimensionLinearRadius dimension;
            result = Lay(dimension, m);
            anchor = dimension.anchor2d;
        }
        ASSERT_EQ(result, 0) << row.name;
        ExpectPoint(anchor, row.value.x, row.value.y, row.name);
    }
}

TEST_F(DimensionLayouts, OnlyTypesFiveAndNineFollowTheirLeader) {
    struct Row {
        std::uint32_t type;
        float along;
    };
    // A leader that runs back towards the first end (negative length): the
    // followers turn the text and negate the along offset.
    const Row rows[] = {{5, -1.0f}, {9, -1.0f}, {6, 1.0f}, {8, 1.0f}, {10, 1.0f}, {13, 1.0f}};
    for (const Row& row : rows) {
        Markup m = Straight(row.type);
        m.line->lineMode = 1;
        // The length of -10 makes the leader run back along the line, which is the case in which
        // following it changes the sign of the offset.
        m.line->SetSecondDirection(6, 0.0, -10.0);
        m.dimension->SetPlacement(0, 1.0, 0.0);
        RkMarkupTessParam parameters;
        double angle = 0.0;
        float along = 0.0f;
        if (row.type >= 9) {
            RkKRiCADDimensionLinearDiameter dimension;
            ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
            along = dimension.textOffsetAlong;
        } else {
            RkKRiCADDimensionLinearRadius dimension;
            ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
            along = dimension.textOffsetAlong;
        }
        // The expected values are plus and minus 1, which a float holds exactly, so equality needs
        // no tolerance.
        EXPECT_EQ(along, row.along) << "type " << row.type;
    }
}

TEST_F(DimensionLayouts, FollowLeaderDirectionTurnsTheSide) {
    struct Row {
        Point2 before;
        Point2 last;
        double along;
        std::uint8_t side;
        std::uint8_t expectedSide;
        double expectedAlong;
    };
    // Towards -x the sides 0 and 2 change places, side 1 stays, and the offset changes sign.
    // Towards +x nothing changes for a positive offset, but a negative one moves side 0 to side 2
    // and keeps its sign. Two coincident points give no direction, so the record is left alone.
    const Row rows[] = {
        {{10.0, 0.0}, {0.0, 0.0}, 1.0, 0, 2, -1.0},   // leader towards -x: a = 0
        {{10.0, 0.0}, {0.0, 0.0}, 0.0, 2, 0, 0.0},
        {{10.0, 0.0}, {0.0, 0.0}, 1.0, 1, 1, -1.0},
        {{0.0, 0.0}, {10.0, 0.0}, 1.0, 0, 0, 1.0},    // towards +x: a = pi
        {{0.0, 0.0}, {10.0, 0.0}, -1.0, 0, 2, -1.0},
        {{0.0, 0.0}, {0.0, 0.0}, -1.0, 0, 0, -1.0},   // coincident: nothing
    };
    for (const Row& row : rows) {
        RkKRiCADDimension dimension;
        // The order of the two calls matters: the direction is taken from the last leader segment,
        // so the end of the leader has to be added last.
        dimension.AddLeaderPoint(row.before, -1);
        dimension.AddLeaderPoint(row.last, -1);
        DimensionLayoutData data;
        data.textSide = row.side;
        data.textOffsetAlong = row.along;
        ASSERT_EQ(dimension.FollowLeaderDirection(data), 0);
        EXPECT_EQ(data.textSide, row.expectedSide);
        EXPECT_DOUBLE_EQ(data.textOffsetAlong, row.expectedAlong);
    }
}

// ---- Curvilinear ----------------------------------------------------------

RkCurve* Holder(RkgCurve* curve) { return new RkCurve(curve); }

// With no curve attached, the curvilinear variant falls back to the linear rules. Two identical
// markups are laid out by both variants and compared, then checked against the known point:
// placement 2 with an offset of 2 gives x = 2.
TEST_F(DimensionLayouts, CurvilinearWithoutCurveIsLaidOutAsLinear) {
    Markup a = Straight(3);
    Markup b = Straight(3);
    a.dimension->SetPlacement(0, 2.0, 0.0);
    b.dimension->SetPlacement(0, 2.0, 0.0);
    a.dimension->lineOption = 2;
    b.dimension->lineOption = 2;
    RkKRiCADDimensionLinearCurvilinear curvilinear;
    RkKRiCADDimensionLinear linear;
    ASSERT_EQ(Lay(curvilinear, a), 0);
    ASSERT_EQ(Lay(linear, b), 0);
    EXPECT_EQ(Points(curvilinear.linePoints).size(), Points(linear.linePoints).size());
    ExpectPoint(curvilinear.anchor2d, linear.anchor2d.x, linear.anchor2d.y, "anchor");
    ExpectPoint(curvilinear.anchor2d, 2.0, 0.0, "anchor");
}

TEST_F(DimensionLayouts, CurvilinearValueSitsOnTheCurveShiftedByTheOffset) {
    // A line of length 100 whose parameter runs over (0, 1).
    auto* line = new RkgLine(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Interval(0.0, 100.0));
    // Parameter and length now differ by a factor of 100, so a layout that added the offset
    // straight to the parameter would be caught.
    ASSERT_EQ(line->SetParameterInterval(Interval(0.0, 1.0)), 0);
    Markup m = Straight(3, 0.0, 100.0);
    m.line->extraReference = Holder(line);
    // The value starts at the middle parameter 0.5. The offset of 10 on a length of 100 is a share
    // of 0.1, so it lands at 0.6, which is x = 60.
    m.dimension->SetPlacement(0, 10.0, 0.0);
    RkKRiCADDimensionLinearCurvilinear dimension;
    RkMarkupTessParam parameters;
    // The 45 must be replaced by the curve's own direction at the value, which is 0 for a line
    // along x.
    double angle = 45.0;
    ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
    ExpectPoint(dimension.anchor2d, 60.0, 0.0, "parameter 0.6", 1e-6);
    EXPECT_NEAR(angle, 0.0, 1e-9);
    // A curved dimension line is described by four points: start, start plus the unit tangent, end
    // minus the unit tangent, and end. The inner points carry directions, not positions on the
    // curve.
    ASSERT_EQ(dimension.linePoints.Size(), 4u);
    ExpectPoint(dimension.linePoints[1], 1.0, 0.0, "one unit along the start tangent", 1e-9);
}

// A line of length 100 over (0, 1) that answers its range reversed.
class ReversedRangeLine : public RkgLine {
public:
    // Built like the line of the preceding test, so that the reversed range is the condition under
    // test.
    ReversedRangeLine() : RkgLine(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Interval(0.0, 100.0)) {
        (void)SetParameterInterval(Interval(0.0, 1.0));
    }
    // Reports the range with its start above its end, the order in which the layout must not turn
    // the offset into a parameter shift.
    void GetInterval(Interval& out) const override { out = Interval(1.0, 0.0); }
    // Its length over any range, so that only the reversed range stops the shift.
    std::int32_t GetLength(const Interval& /*range*/, const double* /*tolerance*/, double& out) const override {
        out = 100.0;
        return 0;
    }
};

TEST_F(DimensionLayouts, CurvilinearReversedRangeIgnoresTheOffset) {
    Markup m = Straight(3, 0.0, 100.0);
    m.line->extraReference = Holder(new ReversedRangeLine());
    m.dimension->SetPlacement(0, 10.0, 0.0);
    RkKRiCADDimensionLinearCurvilinear dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    // The same offset of 10 would give x = 60 on a forward range; here the value has to stay at
    // parameter 0.5, x = 50.
    ExpectPoint(dimension.anchor2d, 50.0, 0.0, "the middle of the range, unshifted", 1e-6);
}

TEST_F(DimensionLayouts, CurvilinearQuarterCircleLineFollowsTheEndTangents) {
    auto* circle = new RkgCircle(RkgAxis2Placement(), 10.0);
    // A quarter of the turn, in whatever unit the circle's parameter runs.
    ASSERT_EQ(circle->SetInterval(Interval(0.0, circle->GetParametrization().GetSpan() / 4.0)), 0);
    // The leaders lie on the rays at 0 and 90 degrees and end at radius 10, so their line ends
    // meet the ends of the arc.
    Markup m = Dimension(17, {ExtensionLeader({{15.0, 0.0}, {10.0, 0.0}}), ExtensionLeader({{0.0, 15.0}, {0.0, 10.0}})});
    m.line->extraReference = Holder(circle);
    RkKRiCADDimensionLinearCurvilinear dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    const std::vector<Point2> line = Points(dimension.linePoints);
    ASSERT_EQ(line.size(), 4u);
    // The tangent at (10, 0) points along +y, giving (10, 1). At (0, 10) it points along -x, and
    // subtracting it gives (1, 10).
    ExpectPoint(line[0], 10.0, 0.0, "P0", 1e-9);
    ExpectPoint(line[1], 10.0, 1.0, "P0 + D0", 1e-9);
    ExpectPoint(line[2], 1.0, 10.0, "P1 - D1", 1e-9);
    ExpectPoint(line[3], 0.0, 10.0, "P1", 1e-9);
    // Half of the quarter turn is 45 degrees, where both coordinates are 10 times the cosine,
    // about 7.07.
    const double c = 10.0 * std::cos(kPi / 4.0);
    ExpectPoint(dimension.anchor2d, c, c, "value at the middle", 1e-9);
    EXPECT_FALSE(dimension.startArrow.IsNull());
    EXPECT_FALSE(dimension.endArrow.IsNull());
}

TEST_F(DimensionLayouts, CurvilinearLeaderKindOneRunsOnAlongTheEndTangent) {
    auto* line = new RkgLine(Point3(0.0, 0.0, 0.0), Point3(1.0, 0.0, 0.0), Interval(0.0, 10.0));
    Markup m = Straight(3);
    m.line->extraReference = Holder(line);
    m.line->lineMode = 1;
    RkMarkupTessParam parameters;
    // The default leader length is 10 / 2 = 5, times the extra factor 2 makes 10. Starting at the
    // curve's end (10, 0) and following its tangent, the leader reaches x = 20.
    parameters.TextSizeDivisor = 2.0;
    parameters.TextScale = 2.0;
    parameters.UseTextScale = 1;
    double angle = 0.0;
    RkKRiCADDimensionLinearCurvilinear dimension;
    ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
    ASSERT_EQ(dimension.leaderPoints.Size(), 2u);
    ExpectPoint(dimension.leaderPoints[0], 10.0, 0.0, "curve end");
    ExpectPoint(dimension.leaderPoints[1], 20.0, 0.0, "5 x the extra factor 2 beyond");
}

TEST_F(DimensionLayouts, CurvilinearMapsTheCurveIntoAnOffsetPlane) {
    // The plane's origin lies at (100, 50, 0): the curve's model points
    // reach plane coordinates with that origin taken off.
    RkgAxis2Placement axes;
    (void)axes.Initialize(Point3(100.0, 50.0, 0.0), Point3(1.0, 0.0, 0.0), Point3(0.0, 1.0, 0.0), 0);
    const RkgCountedPtr<RkgPlane> plane(new RkgPlane(axes));
    // These leaders are filled by hand, line end first, because ExtensionLeader has no way to pass
    // a plane. Their coordinates are already relative to the plane, unlike those of the curve.
    RkgCountedPtr<RkMarkupLeader> first(new RkMarkupLeader());
    (void)first->AddPosition(Position2d(0.0, 0.0, 0.0, plane));
    (void)first->AddPosition(Position2d(0.0, -5.0, 0.0, plane));
    RkgCountedPtr<RkMarkupLeader> second(new RkMarkupLeader());
    (void)second->AddPosition(Position2d(10.0, 0.0, 0.0, plane));
    (void)second->AddPosition(Position2d(10.0, -5.0, 0.0, plane));
    Markup m = Dimension(3, {first, second});
    (void)m.dimension->SetPosition(Position2d(5.0, 3.0, 0.0, plane));
    // The curve is given in model space and starts at the plane's origin (100, 50, 0). It must
    // therefore begin at (0, 0) in the layout, and its middle must put the value at (5, 0).
    m.line->extraReference = Holder(new RkgLine(Point3(100.0, 50.0, 0.0), Point3(1.0, 0.0, 0.0), Interval(0.0, 10.0)));
    RkKRiCADDimensionLinearCurvilinear dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    ASSERT_EQ(dimension.linePoints.Size(), 4u);
    ExpectPoint(dimension.linePoints[0], 0.0, 0.0, "curve start in plane coordinates");
    ExpectPoint(dimension.linePoints[3], 10.0, 0.0, "curve end in plane coordinates");
    ExpectPoint(dimension.anchor2d, 5.0, 0.0, "value");
}

TEST_F(DimensionLayouts, CurvilinearWithoutPlaneOrCurveFails) {
    // No plane: the text position and the leaders lie on no plane.
    const RkgCountedPtr<RkgPlane> none;
    RkgCountedPtr<RkMarkupLeader> first(new RkMarkupLeader());
    (void)first->AddPosition(Position2d(0.0, 0.0, 0.0, none));
    RkgCountedPtr<RkMarkupLeader> second(new RkMarkupLeader());
    (void)second->AddPosition(Position2d(10.0, 0.0, 0.0, none));
    // Text position and leaders all have to lack a plane. The curve here is usable, so the failure
    // comes from having nothing to map it onto.
    Markup unplaced = Dimension(3, {first, second});
    (void)unplaced.dimension->SetPosition(Position2d(5.0, 3.0, 0.0, none));
    unplaced.line->extraReference = Holder(new RkgLine(Point3(), Point3(1.0, 0.0, 0.0), Interval(0.0, 10.0)));
    RkKRiCADDimensionLinearCurvilinear a;
    EXPECT_EQ(Lay(a, unplaced), -1);
    // A holder without curve.
    Markup empty = Straight(3);
    // A holder with a null curve is a failure, whereas a dimension line with no holder at all is
    // laid out as linear. The two cases must be kept apart.
    empty.line->extraReference = Holder(nullptr);
    RkKRiCADDimensionLinearCurvilinear b;
    EXPECT_EQ(Lay(b, empty), -1);
}

// ---- Angle ---------------------------------------------------------------

// Vertex leader, then the two arms: each arm leader runs from its
// extension line's inner end to the arm point.
Markup AngleMarkup(Point2 o, Point2 arm1, Point2 arm2, Point2 text = Point2(3.0, 3.0)) {
    RkgCountedPtr<RkMarkupLeader> vertex(new RkMarkupLeader());
    (void)vertex->AddPosition(Position2d(o.x, o.y));
    // The stored order is inner end first and arm point last, the inner end lying a fifth of the
    // way from the vertex to the arm. For a vertex at (1, 1) and an arm at (11, 1) that is (3, 1).
    const auto arm = [&o](Point2 a) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(Position2d(o.x + (a.x - o.x) * 0.2, o.y + (a.y - o.y) * 0.2));
        (void)leader->AddPosition(Position2d(a.x, a.y));
        return leader;
    };
    // The order of the three leaders is part of the format: vertex, first arm, second arm. The
    // angle is measured from the first arm to the second, so exchanging them would describe the
    // other part of the turn.
    return Dimension(4, {vertex, arm(arm1), arm(arm2)}, text);
}

// The angle is in degrees and the centre is the origin, so it suits markups whose vertex is at (0,
// 0).
Point2 Polar(double r, double degrees) {
    return Point2(r * std::cos(degrees * kPi / 180.0), r * std::sin(degrees * kPi / 180.0));
}

TEST_F(DimensionLayouts, AngleAnchorsTheValueOnTheMidAngle) {
    struct Row {
        const char* name;
        Point2 a1;
        Point2 a2;
        Point2 anchor;
    };
    const double c = 10.0 * std::cos(kPi / 4.0);
    // The middle angle is taken counterclockwise from the first arm. From 350 to 10 the second arm
    // counts as 370, so the middle is (350 + 370) / 2 = 360 and the value lies at (10, 0), not on
    // the opposite side at 180. For the half turn the middle is 90.
    const Row rows[] = {
        {"quarter", {10.0, 0.0}, {0.0, 10.0}, {c, c}},
        {"through 0 degrees: m 360", Polar(10.0, 350.0), Polar(10.0, 10.0), {10.0, 0.0}},
        {"half", {10.0, 0.0}, {-10.0, 0.0}, {0.0, 10.0}},
    };
    for (const Row& row : rows) {
        Markup m = AngleMarkup(Point2(), row.a1, row.a2);
        RkKRiCADDimensionAngle dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.name;
        ExpectPoint(dimension.anchor2d, row.anchor.x, row.anchor.y, row.name, 1e-9);
        ExpectPoint(dimension.arcCenter, 0.0, 0.0, row.name);
        ASSERT_EQ(dimension.linePoints.Size(), 2u) << row.name;
        ExpectPoint(dimension.linePoints[0], row.a1.x, row.a1.y, row.name);
        ExpectPoint(dimension.linePoints[1], row.a2.x, row.a2.y, row.name);
        EXPECT_EQ(dimension.extendArc, 0) << row.name;
    }
}

TEST_F(DimensionLayouts, AngleExtensionLinesAndArrows) {
    Markup m = AngleMarkup(Point2(1.0, 1.0), Point2(11.0, 1.0), Point2(1.0, 11.0));
    // Different sizes on the two symbols make it possible to follow the shape separately from the
    // kind.
    m.line->firstSymbol = Symbol(2, 3.0f, 10.0f);
    m.line->secondSymbol = Symbol(3, 5.0f, 20.0f);
    RkKRiCADDimensionAngle dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    // The start arrow carries the second symbol's kind, the end arrow the
    // first's; the shapes stay with the first and second symbols.
    EXPECT_EQ(dimension.startArrow.GetPointer()->kind, 2);
    EXPECT_EQ(dimension.endArrow.GetPointer()->kind, 1);
    EXPECT_DOUBLE_EQ(dimension.startArrow.GetPointer()->size, 3.0);
    EXPECT_DOUBLE_EQ(dimension.endArrow.GetPointer()->size, 5.0);
    const std::vector<Point2> first = Points(dimension.firstExtensionLine.GetPointer()->points);
    ASSERT_EQ(first.size(), 2u);
    // Inner end first (moved out by the gap of 2), arm end run on by 2.
    ExpectPoint(first[0], 5.0, 1.0, "inner end");
    ExpectPoint(first[1], 13.0, 1.0, "arm end");
    ExpectPoint(dimension.arcCenter, 1.0, 1.0, "vertex");
}

TEST_F(DimensionLayouts, AngleOffsetExtendsTheArcOutsideTheAngle) {
    struct Row {
        const char* name;
        std::uint16_t placement;
        double along;
        double t;
        std::uint8_t extend;
    };
    // The offset is an arc length, so it is divided by the radius of 10: 5 becomes 0.5 radians and
    // 10 becomes 1. Placement 2 goes back from the first arm to -0.5. The others start at the
    // middle: pi/4 + 0.5 is about 1.29 and still below the second arm at 1.57, while pi/4 + 1 is
    // about 1.79 and beyond it.
    const Row rows[] = {
        {"outside before the first arm", 2, 5.0, -0.5, 1},
        {"inside the arc", 0, 5.0, kPi / 4.0 + 0.5, 0},
        {"past the second arm", 1, 10.0, kPi / 4.0 + 1.0, 1},
    };
    for (const Row& row : rows) {
        Markup m = AngleMarkup(Point2(), Point2(10.0, 0.0), Point2(0.0, 10.0));
        m.dimension->SetPlacement(0, row.along, 0.0);
        m.dimension->lineOption = row.placement;
        RkKRiCADDimensionAngle dimension;
        ASSERT_EQ(Lay(dimension, m), 0) << row.name;
        ExpectPoint(dimension.arcExtensionPoint, 10.0 * std::cos(row.t), 10.0 * std::sin(row.t), row.name, 1e-9);
        // The flag is set when the value lies outside the two arms, where the drawn arc has to be
        // carried on to reach it.
        EXPECT_EQ(dimension.extendArc, row.extend) << row.name;
        ExpectPoint(dimension.anchor2d, dimension.arcExtensionPoint.x, dimension.arcExtensionPoint.y, row.name);
    }
}

TEST_F(DimensionLayouts, AngleQuadrantOfAMidAnglePastAFullTurn) {
    // a1 359, a2 181 + 360: m 450, the quadrant of 90 (first quadrant): code 4
    // gives pi/2. Code 4 on the quadrant of 270 gives 3 pi/2.
    struct Row {
        double a1;
        double a2;
        float expected;
    };
    const Row rows[] = {{359.0, 181.0, static_cast<float>(kPi / 2.0)},
                        {260.0, 280.0, static_cast<float>(3.0 * kPi / 2.0)}};
    for (const Row& row : rows) {
        Markup m = AngleMarkup(Point2(), Polar(10.0, row.a1), Polar(10.0, row.a2));
        m.line->lineMode = 1;
        // Code 4 gave a fixed quarter turn for the straight line; for an angle it depends on the
        // quadrant of the middle angle. That angle has to be brought back below a full turn first,
        // 450 - 360 = 90, or the quadrant would not be found.
        m.line->SetSecondDirection(4, 0.0, 0.0);
        RkKRiCADDimensionAngle dimension;
        ASSERT_EQ(Lay(dimension, m), 0);
        EXPECT_EQ(dimension.hasTextAngle, 1);
        EXPECT_FLOAT_EQ(dimension.textAngle, row.expected) << row.a1;
    }
}

TEST_F(DimensionLayouts, AngleLeaderKindOneMovesAlongTheArc) {
    Markup m = AngleMarkup(Point2(), Point2(10.0, 0.0), Point2(0.0, 10.0));
    m.line->lineMode = 1;
    // The length is measured along the arc: 10 x pi/2 on a radius of 10 is a quarter turn. From
    // the second arm at 90 degrees the leader's end comes to 180 degrees.
    m.line->SetSecondDirection(6, 0.0, 10.0 * kPi / 2.0);
    RkKRiCADDimensionAngle dimension;
    ASSERT_EQ(Lay(dimension, m), 0);
    ASSERT_EQ(dimension.leaderPoints.Size(), 2u);
    ExpectPoint(dimension.leaderPoints[0], 0.0, 10.0, "second arm");
    // A quarter turn on to (-10, 0), counterclockwise as the arm's normal points.
    ExpectPoint(dimension.leaderPoints[1], -10.0, 0.0, "moved along the arc", 1e-9);
    ExpectPoint(dimension.anchor2d, -10.0, 0.0, "anchor");
}

TEST_F(DimensionLayouts, AngleFailsWithoutVertexOrLine) {
    // Starts from a complete angle markup and removes one thing, so the failure can be put down to
    // the missing dimension line. The second case keeps the line and replaces the text position by
    // a 3D one.
    Markup noLine = AngleMarkup(Point2(), Point2(10.0, 0.0), Point2(0.0, 10.0));
    noLine.dimension->dimensionLine = RkgCountedPtr<RkDimLine>();
    RkKRiCADDimensionAngle a;
    EXPECT_EQ(Lay(a, noLine), -1);
    Markup textIn3d = AngleMarkup(Point2(), Point2(10.0, 0.0), Point2(0.0, 10.0));
    (void)textIn3d.dimension->SetPosition(Position3d(1.0, 1.0, 0.0));
    RkKRiCADDimensionAngle b;
    EXPECT_EQ(Lay(b, textIn3d), -1);
}

// ---- Foreshortened and ordinate ----------------------------------------

Markup Jogged(Point2 p, Point2 q, double jog, std::uint8_t textAtStart = 0, std::uint8_t slanted = 0) {
    // The leaders have a single position each, the two ends of the line, so there is no extension
    // line to draw.
    Markup m = Dimension(0, {ExtensionLeader({p}), ExtensionLeader({q})});
    auto* record = new RkDimLineForeshortening();
    record->firstFlag = textAtStart;
    record->secondFlag = slanted;
    // The jog is an angle in degrees. The float value set below must not be negative, as the
    // failing case with -1 shows.
    record->value = jog;
    record->floatValue = 1.0f;
    (void)m.line->SetForeshortening(record);
    return m;
}

TEST_F(DimensionLayouts, ForeshortenedLineZigzagsFromBesideTheFirstEnd) {
    Markup m = Jogged(Point2(0.0, 0.0), Point2(100.0, 0.0), 45.0);
    RkKRiCADDimensionForeshortened dimension;
    RkMarkupTessParam parameters;
    // An arbitrary start value that the layout has to replace by the direction of the line, 0
    // degrees here.
    double angle = 77.0;
    ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
    // Follows the expected construction in numbers: the length from (0, 5) to (100, 0) is about
    // 100.125, so S is at x = 50.062 and T at x = 49.938. They are about 5.002 apart and h is half
    // of that, 2.501. The jog then runs from about (52.563, 5) back to (47.437, 0).
    const double length = std::sqrt(100.0 * 100.0 + 25.0);
    const double half = length / 2.0;
    const Point2 s(half, 5.0);
    const Point2 t(100.0 - half, 0.0);
    const double h = std::sqrt((s.x - t.x) * (s.x - t.x) + 25.0) / 2.0;
    const std::vector<Point2> line = Points(dimension.linePoints);
    ASSERT_EQ(line.size(), 4u);
    ExpectPoint(line[0], 0.0, 5.0, "R");
    ExpectPoint(line[1], s.x + h, 5.0, "S moved on by h");
    ExpectPoint(line[2], t.x - h, 0.0, "T moved back by h");
    ExpectPoint(line[3], 100.0, 0.0, "Q");
    // The anchor uses T before it is moved by h: (49.938 + 100) / 2 is about 74.969.
    ExpectPoint(dimension.anchor2d, (t.x + 100.0) / 2.0, 0.0, "between T and Q");
    EXPECT_NEAR(angle, 0.0, 1e-12);
    EXPECT_TRUE(dimension.firstExtensionLine.IsNull());
}

TEST_F(DimensionLayouts, ForeshortenedTextAngleAndFailures) {
    Markup leftward = Jogged(Point2(100.0, 0.0), Point2(0.0, 0.0), 30.0);
    RkKRiCADDimensionForeshortened a;
    RkMarkupTessParam parameters;
    double angle = 0.0;
    ASSERT_EQ(Lay(a, leftward, parameters, angle), 0);
    // The direction from (100, 0) to (0, 0) is reported as it is; this variant does not turn the
    // text upright.
    EXPECT_DOUBLE_EQ(angle, 180.0);
    // No jog, a jog below 1e-12, a straight jog of 180 degrees, no record.
    const Markup failing[] = {Jogged(Point2(0.0, 0.0), Point2(100.0, 0.0), 0.0),
                              Jogged(Point2(0.0, 0.0), Point2(100.0, 0.0), 1e-13),
                              Jogged(Point2(0.0, 0.0), Point2(100.0, 0.0), 180.0), Straight(0)};
    for (const Markup& m : failing) {
        RkKRiCADDimensionForeshortened b;
        EXPECT_EQ(Lay(b, m), -1);
    }
    Markup badRatio = Jogged(Point2(0.0, 0.0), Point2(100.0, 0.0), 45.0);
    // The record is changed after it was attached, so everything else about the markup is the same
    // as in a case that succeeds.
    badRatio.line->foreshortening->floatValue = -1.0f;
    RkKRiCADDimensionForeshortened c;
    EXPECT_EQ(Lay(c, badRatio), -1);
}

TEST_F(DimensionLayouts, OrdinateTextFollowsTheLastSegment) {
    struct Row {
        Point2 text;
        double angle;
        std::uint8_t placement;
    };
    // The angle is that of the segment from (0, 0) to the text position. Towards (-10, -10) it is
    // 225 degrees, which is turned to 45 and gives placement 2; towards (0, -10) the 270 becomes
    // 90 in the same way. Exactly 180 is not turned and keeps placement 0.
    const Row rows[] = {
        {{-10.0, -10.0}, 45.0, 2},
        {{-10.0, 0.0}, 180.0, 0},
        {{10.0, 10.0}, 45.0, 0},
        {{0.0, -10.0}, 90.0, 2},
    };
    for (const Row& row : rows) {
        RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
        (void)leader->AddPosition(Position2d(0.0, 0.0));
        (void)leader->AddPosition(Position3d(0.0, -5.0, 7.0));
        Markup m = Dimension(16, {leader}, row.text);
        RkKRiCADDimensionOrdinate dimension;
        RkMarkupTessParam parameters;
        double angle = 0.0;
        ASSERT_EQ(Lay(dimension, m, parameters, angle), 0);
        EXPECT_NEAR(angle, row.angle, 1e-9) << row.text.x << "," << row.text.y;
        EXPECT_EQ(dimension.textPlacement, row.placement) << row.text.x << "," << row.text.y;
        ExpectPoint(dimension.anchor2d, row.text.x, row.text.y, "anchor on the text position");
        // An ordinate dimension has one leader and so one wire, stored in the first extension
        // line. Its two points are flat, and the height of 7 from the 3D position survives in the
        // separate attach point.
        const RkKRiDimensionWire* const wire = dimension.firstExtensionLine.GetPointer();
        ASSERT_NE(wire, nullptr);
        ASSERT_EQ(wire->points.Size(), 2u);
        // The connector reaches the leader's last (3D) position.
        EXPECT_EQ(wire->hasAttachPoint, 1);
        EXPECT_DOUBLE_EQ(wire->attachPoint.z, 7.0);
        EXPECT_TRUE(dimension.secondExtensionLine.IsNull());
    }
}

}  // namespace

// The dimension representation and its drawing: the filling operations the
// layouts use, copies, the extension-line settings, and what Draw writes for
// straight, radius and angle dimensions (dimension line split around the
// value, arrows with their setbacks and reversal rules, value texts, leader,
// split output and the extent written back into the markup). Extension
// lines end at (0, 0) and (10, 0) on the plane z = 0 unless a case says
// otherwise; glyph-dependent widths are read from what the block measured.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "RichTextSupport.h"
#include "geometry/RkCurve.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/dimension/RkDimensionParts.h"
#include "markup/kinds/RkMarkupDimension.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/dimensions/RkKRiCADDimension.h"
#include "markup/representation/dimensions/RkKRiDimValue.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "session/RkStepSession.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

constexpr double kPi = 3.14159265358979323846;

// The counted pointer owns the new object. The defaults describe a straight dimension (type 1)
// that does not come from a datum, so a test names the type or the datum flag only where its case
// depends on them.
RkgCountedPtr<RkKRiCADDimension> NewDimension(std::uint32_t type = 1, std::uint8_t fromDatum = 0) {
    return RkgCountedPtr<RkKRiCADDimension>(new RkKRiCADDimension(type, fromDatum));
}

// Copies the points out, so the result stays valid when the representation changes or goes away.
std::vector<Point2> PointsOf(const AlignedPoint2Array& list) {
    std::vector<Point2> out;
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        out.push_back(list[i]);
    }
    return out;
}

// The result holds pointers into `entries`, in buffer order. The vector must stay alive and
// unchanged while they are used, so callers keep the decoded entries in a named variable instead
// of passing a temporary. Several tests index the result by position, which makes the kept order
// part of the contract.
std::vector<const BufferEntry*> OfKind(const std::vector<BufferEntry>& entries, EntryKind kind) {
    std::vector<const BufferEntry*> out;
    for (const BufferEntry& e : entries) {
        if (e.kind == kind) {
            out.push_back(&e);
        }
    }
    return out;
}

// Buffer floats are f32.
void ExpectAt(const Point3& p, double x, double y, double tolerance = 1e-5) {
    // The tolerance grows with the expected value because f32 precision is relative: at x = 10 the
    // default 1e-5 allows 1e-5 * 11 = 1.1e-4, at x = 0 just 1e-5. z is compared with the plain
    // tolerance, as the drawings lie on the plane z = 0.
    EXPECT_NEAR(p.x, x, tolerance * (1.0 + std::fabs(x)));
    EXPECT_NEAR(p.y, y, tolerance * (1.0 + std::fabs(y)));
    EXPECT_NEAR(p.z, 0.0, tolerance);
}

// ---------------------------------------------------------------------------
// Filling operations, copies and settings (no drawing).

TEST(DimensionRepresentation, KindAndFlags) {
    const RkgCountedPtr<RkKRiCADDimension> d = NewDimension(9, 1);
    EXPECT_EQ(d->GetType(), 4u);
    // A dimension answers to its own kind 4 and to three further kinds, while GetType reports 4
    // alone. Code that filters by IsOfType therefore also finds dimensions under 13, 1 and
    // 1000040.
    for (std::uint32_t kind : {4u, 13u, 1u, 1000040u}) {
        EXPECT_TRUE(d->IsOfType(kind)) << kind;
    }
    for (std::uint32_t kind : {0u, 7u, 3u, 14u}) {
        EXPECT_FALSE(d->IsOfType(kind)) << kind;
    }
    // Bit 128 is set by both constructors, the one with a type and the default one checked below,
    // and a later test expects it on copies too.
    EXPECT_NE(d->GetFlags() & 128u, 0u);
    EXPECT_EQ(d->dimensionType, 9u);
    EXPECT_EQ(d->fromDatum, 1);
    // The default constructor's values are pinned here because drawing reads them when a layout
    // sets nothing. Placement and direction modes start at 1, not 0; for the arrow direction, 0
    // would switch on the automatic reversal.
    const RkKRiCADDimension plain;
    EXPECT_NE(plain.GetFlags() & 128u, 0u);
    EXPECT_EQ(plain.textAngle, -1.0f);
    EXPECT_EQ(plain.textPlacement, 1);
    EXPECT_EQ(plain.arrowPlacement, 1);
    EXPECT_EQ(plain.arrowDirectionMode, 1);
    EXPECT_EQ(plain.valueSymbolChar, 32);
    EXPECT_EQ(plain.unitFactor, 1.0);
    // Unit returns the dimension itself, so the call can be chained, and stores the factor as
    // given without converting anything.
    EXPECT_EQ(d->Unit(25.4), d.GetPointer());
    EXPECT_EQ(d->unitFactor, 25.4);
}

// The first point sent to a side creates its wire, and the dimension type decides the wire's class
// at that moment: types 5 and 9 get the radius form, the other types from 0 to 18 the straight
// one. The line point goes to side 0 and the arc point to side 1, so both entry points are seen
// creating a wire.
TEST(DimensionRepresentation, ExtensionLineFormFollowsTheType) {
    for (std::uint32_t type = 0; type <= 18; ++type) {
        SCOPED_TRACE(type);
        const RkgCountedPtr<RkKRiCADDimension> d = NewDimension(type);
        EXPECT_EQ(d->AddExtensionLinePoint(Point2(1, 1), 0), 1);
        EXPECT_EQ(d->AddExtensionArcPoint(Point2(2, 2), 1), 1);
        const bool radius = type == 5 || type == 9;
        // Iterating over the addresses of the two members avoids copying the counted pointers and
        // applies the same checks to both sides.
        for (const RkgCountedPtr<RkKRiDimensionWire>* line : {&d->firstExtensionLine, &d->secondExtensionLine}) {
            ASSERT_FALSE(line->IsNull());
            EXPECT_EQ(dynamic_cast<RkKRiDimensionWireRadius*>(line->GetPointer()) != nullptr, radius);
        }
        // The straight form drops a repeated point, the arc form keeps it.
        d->AddExtensionLinePoint(Point2(1, 1), 0);
        // (1, 1) has now been added twice to the first wire: the radius form holds 2 points, the
        // straight form still 1.
        EXPECT_EQ(d->firstExtensionLine->points.Size(), radius ? 2u : 1u);
        EXPECT_EQ(d->secondExtensionLine->arcPoints.Size(), 1u);
        // Arc points are kept apart from line points, so a wire filled through
        // AddExtensionArcPoint alone has an empty `points` list. Code that reads `points` must
        // allow for that.
        EXPECT_EQ(d->secondExtensionLine->points.Size(), 0u);
    }
}

// AddLinePoint does two things: it appends the point, and it may create the arrow for the end
// named by the last argument. Kinds 0 to 19 are the range the rows show making arrows; -1, -7 and
// 20 make none. An existing arrow is kept, so in the third row start kind 3 survives the later 7,
// and end kind 5 survives the later 1.
TEST(DimensionRepresentation, LinePointsCreateArrowsOnce) {
    struct Row {
        const char* name;
        std::vector<std::pair<std::int32_t, std::uint32_t>> calls;  // kind, which
        std::int32_t startKind;                                      // -1: none
        std::int32_t endKind;
    };
    const std::vector<Row> rows = {
        {"kind 20 and -1 create nothing", {{20, 0}, {-1, 1}}, -1, -1},
        {"kinds 0 and 19 are arrows", {{0, 0}, {19, 1}}, 0, 19},
        {"a second kind keeps the first arrow", {{3, 0}, {7, 0}, {5, 1}, {1, 1}}, 3, 5},
        {"an arrow after points without", {{-1, 1}, {-7, 1}, {12, 1}}, -1, 12},
        {"which 2 addresses no arrow", {{4, 2}}, -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
        for (std::size_t i = 0; i < row.calls.size(); ++i) {
            // The call's index serves as x, so the points of one row are all different: the third
            // row adds (0, 0), (1, 0), (2, 0) and (3, 0).
            d->AddLinePoint(Point2(static_cast<double>(i), 0), row.calls[i].first, row.calls[i].second);
        }
        EXPECT_EQ(d->linePoints.Size(), row.calls.size()) << "every call appends";
        // -1 can stand for "no arrow" in the table because a call with kind -1 creates none, so it
        // cannot be mistaken for a real arrow's kind.
        EXPECT_EQ(d->startArrow.IsNull() ? -1 : d->startArrow->kind, row.startKind);
        EXPECT_EQ(d->endArrow.IsNull() ? -1 : d->endArrow->kind, row.endKind);
    }
    const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
    // The leader follows the same rule with its single arrow: kind 22 creates nothing, 8 creates
    // the arrow, and the later 2 adds its point but leaves the arrow at 8.
    d->AddLeaderPoint(Point2(1, 1), 22);
    EXPECT_TRUE(d->leaderArrow.IsNull());
    d->AddLeaderPoint(Point2(2, 1), 8);
    d->AddLeaderPoint(Point2(3, 1), 2);
    ASSERT_FALSE(d->leaderArrow.IsNull());
    EXPECT_EQ(d->leaderArrow->kind, 8);
    EXPECT_EQ(d->leaderPoints.Size(), 3u);
}

// The setters report success differently: SetArrowShape returns 1, SetArrowColor and
// SetArrowReversed return 0. All three return -1 when the addressed arrow does not exist, so a
// caller can test for -1 but not treat 0 as the one success code.
TEST(DimensionRepresentation, ArrowShapeColourAndReversal) {
    const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
    EXPECT_EQ(d->SetArrowShape(2.0, 30.0, 0), -1) << "no arrow yet";
    EXPECT_EQ(d->SetArrowColor(0x00FF00u, 2), -1);
    EXPECT_EQ(d->SetArrowReversed(1, 1), -1);
    d->AddLinePoint(Point2(0, 0), 1, 0);
    d->AddLinePoint(Point2(10, 0), 1, 1);
    d->AddLeaderPoint(Point2(5, 5), 2);
    // A known size is set first so that the next call can show that a size of 0 leaves it alone
    // while the angle is still taken.
    d->startArrow->SetSize(4.0);

    EXPECT_EQ(d->SetArrowShape(0.0, 45.0, 0), 1);
    EXPECT_EQ(d->startArrow->size, 4.0) << "a size of 0 keeps the arrow's own";
    EXPECT_EQ(d->startArrow->hasSize, 1);
    EXPECT_EQ(d->startArrow->angle, 45.0);
    // Size and angle are judged separately: here the size 3.0 is stored although the angle 1e-13
    // is dropped.
    EXPECT_EQ(d->SetArrowShape(3.0, 1e-13, 1), 1);
    EXPECT_EQ(d->endArrow->size, 3.0);
    EXPECT_EQ(d->endArrow->hasAngle, 0) << "an angle below 1e-12 is not set";
    EXPECT_EQ(d->SetArrowShape(3.0, 30.0, 2), -1) << "the leader arrow has no shape here";

    // Colours are packed with red in the lowest byte: 0x302010 becomes red 0x10, green 0x20, blue
    // 0x30, which is why index 0 reads 0x10 and index 2 reads 0x30 below.
    EXPECT_EQ(d->SetArrowColor(0x302010u, 0), 0);
    EXPECT_EQ(d->SetArrowColor(0x0000FFu, 2), 0);
    // Only 0, 1 and 2 can name an arrow here, 2 being the leader's. An index of 3 is refused even
    // though all three arrows exist.
    EXPECT_EQ(d->SetArrowColor(0x0000FFu, 3), -1);
    ASSERT_NE(d->startArrow->GetColor(), nullptr);
    EXPECT_EQ(d->startArrow->GetColor()[0], 0x10);
    EXPECT_EQ(d->startArrow->GetColor()[2], 0x30);
    // The end arrow was given no colour, so GetColor returns null instead of a default. Callers
    // must check the pointer before they read the bytes.
    EXPECT_EQ(d->endArrow->GetColor(), nullptr);
    EXPECT_EQ(d->leaderArrow->GetColor()[0], 0xFF);

    // Unlike SetArrowColor, this setter does not refuse an unknown index: 7 falls through to the
    // start arrow, and the end arrow stays as it was.
    EXPECT_EQ(d->SetArrowReversed(1, 7), 0) << "anything but 1 is the start";
    EXPECT_EQ(d->startArrow->reversed, 1);
    EXPECT_EQ(d->endArrow->reversed, 0);
}

// Extension lines from y = -5 up to (0, 0) and (10, 0).
void AddStandardExtensionLines(RkKRiCADDimension& d) {
    // The order of the two points matters to the settings tests: point 0 is the far end at y = -5,
    // which a stored gap moves, and point 1 is the end at the dimension line, which a stored
    // overshoot moves.
    d.AddExtensionLinePoint(Point2(0, -5), 0);
    d.AddExtensionLinePoint(Point2(0, 0), 0);
    d.AddExtensionLinePoint(Point2(10, -5), 1);
    d.AddExtensionLinePoint(Point2(10, 0), 1);
}

class DimensionSettingsTest : public palvex::test::MarkupTessTest {};

// Of the codes tried, 2 reverses both arrows, 3 the end arrow and 4 the start arrow; 0, 1, 5 and 9
// reverse neither. The code is applied as a full state and not as a toggle: a flag that was set
// before is cleared when the code does not ask for it.
TEST_F(DimensionSettingsTest, ArrowReversalFromTheDirectionCode) {
    struct Row {
        std::uint16_t code;
        std::uint8_t start;
        std::uint8_t end;
    };
    const std::vector<Row> rows = {{2, 1, 1}, {3, 0, 1}, {4, 1, 0}, {0, 0, 0}, {1, 0, 0}, {5, 0, 0}, {9, 0, 0}};
    RkgCountedPtr<RkDimExtentionLine> part(new RkDimExtentionLine());
    const RkMarkupTessParam parameters;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
        d->AddLinePoint(Point2(0, 0), 1, 0);
        d->AddLinePoint(Point2(10, 0), 1, 1);
        // Both flags start as the opposite of what the row expects, so a call that left them
        // untouched would fail in each row. For code 3 they start as 1 and 0 and must end as 0 and
        // 1.
        d->startArrow->reversed = 1 - row.start;
        d->endArrow->reversed = 1 - row.end;
        EXPECT_EQ(d->ApplyExtensionLineSettings(part, row.code, parameters, 0), 0);
        EXPECT_EQ(d->startArrow->reversed, row.start);
        EXPECT_EQ(d->endArrow->reversed, row.end);
    }
    // Without arrows the code changes nothing and nothing fails; without the
    // stored part the layout is broken and says so.
    const RkgCountedPtr<RkKRiCADDimension> bare = NewDimension();
    EXPECT_EQ(bare->ApplyExtensionLineSettings(part, 2, parameters, 0), 0);
    // The missing part is reported by an exception and not by a return value, in contrast to the
    // missing arrows just above.
    EXPECT_THROW(bare->ApplyExtensionLineSettings(RkgCountedPtr<RkDimExtentionLine>(), 2, parameters, 0),
                 RkStrongAssertFailed);
}

// A gap shortens an extension line at point 0 and an overshoot lengthens it at point 1. As stored,
// the first line runs from -5 + 1 = -4 to 0 + 2 = 2 and the second from -5 + 0.5 = -4.5 to 0 + 3 =
// 3. With a text scale of 2 both distances double: -5 + 2 = -3 and 4, then -5 + 1 = -4 and 6.
TEST_F(DimensionSettingsTest, StoredGapsOvershootsAndShownFlags) {
    struct Row {
        const char* name;
        std::uint32_t type;
        std::uint8_t swapped;
        double textScale;
        std::uint8_t useTextScale;
        // Expected ends of the first and second line (y of point 0 and 1)
        // and their visibility.
        double first0, first1, second0, second1;
        std::uint8_t firstVisible, secondVisible;
    };
    // Stored first line: shown, overshoot 2, gap 1; second: hidden,
    // overshoot 3, gap 0.5.
    const std::vector<Row> rows = {
        {"as stored", 1, 0, 1.0, 1, -4, 2, -4.5, 3, 1, 0},
        {"swapped: the stored second feeds the first", 1, 1, 1.0, 1, -4.5, 3, -4, 2, 0, 1},
        {"ordinate ignores the first overshoot", 16, 0, 1.0, 1, -4, 0, -4.5, 3, 1, 0},
        {"ordinate, swapped", 16, 1, 1.0, 1, -4.5, 3, -4, 0, 0, 1},
        {"scaled by the text scale", 1, 0, 2.0, 1, -3, 4, -4, 6, 1, 0},
        {"scale switched off", 1, 0, 2.0, 0, -4, 2, -4.5, 3, 1, 0},
    };
    // For the ordinate type 16 it is the stored first line whose overshoot is dropped, not the
    // first line drawn. When swapped, the first drawn line takes the stored second's overshoot and
    // ends at 3, while the second drawn line takes the stored first's and stays at 0. Visibility
    // travels with the stored line in the same way.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkDimExtentionLine> part(new RkDimExtentionLine());
        part->SetExtentionLine1(true, 2.0, 1.0);
        part->SetExtentionLine2(false, 3.0, 0.5);
        // The parameters and the part are built anew for each row, because the text scale is
        // applied during the call and must not carry over to the next row.
        RkMarkupTessParam parameters;
        parameters.TextScale = row.textScale;
        parameters.UseTextScale = row.useTextScale;
        const RkgCountedPtr<RkKRiCADDimension> d = NewDimension(row.type);
        AddStandardExtensionLines(*d);
        EXPECT_EQ(d->ApplyExtensionLineSettings(part, 1, parameters, row.swapped), 0);
        const AlignedPoint2Array& first = d->firstExtensionLine->points;
        const AlignedPoint2Array& second = d->secondExtensionLine->points;
        EXPECT_NEAR(first[0].y, row.first0, 1e-6);
        EXPECT_NEAR(first[1].y, row.first1, 1e-6);
        EXPECT_NEAR(second[0].y, row.second0, 1e-6);
        EXPECT_NEAR(second[1].y, row.second1, 1e-6);
        // The ends move along the line's own direction. These lines are vertical, so x must stay
        // exactly 0 and 10, hence the comparison without a tolerance.
        EXPECT_EQ(first[1].x, 0.0);
        EXPECT_EQ(second[1].x, 10.0);
        EXPECT_EQ(d->firstExtensionLine->visible, row.firstVisible);
        EXPECT_EQ(d->secondExtensionLine->visible, row.secondVisible);
    }
}

// The part stores no colour itself: it holds the index of a line style in the session, and the
// style refers to a colour stored in the session. Applying the settings follows both steps and
// leaves the result as bytes on the dimension.
TEST_F(DimensionSettingsTest, LineStyleColourBecomesTheOwnColour) {
    RkStepSession& session = palvex::detail::RequireSession();
    const std::uint32_t colour = session.Colors().StoreColor(1.0f, 0.5f, 0.0f);
    RkgArray<float> solid;
    solid.Append(1000000.0f);
    solid.Append(0.0f);
    const RkCategory1LineStyle style(colour, false, solid, 0.5f, 0xFF, false);
    // The part refers to its style by this 16-bit index, so the style has to be registered with
    // the session before SetLineParameters is called.
    const std::uint16_t index = session.LineStyles().FindOrAdd(style, nullptr);
    RkgCountedPtr<RkDimExtentionLine> part(new RkDimExtentionLine());
    part->SetLineParameters(0.0, index, 1.0f);
    const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
    // There is no own colour until the settings are applied, so the bytes below can only come from
    // the line style. The green channel shows the conversion: 0.5 * 255 = 127.5 is cut to 127.
    EXPECT_EQ(d->GetOwnColor(), nullptr);
    d->ApplyExtensionLineSettings(part, 1, RkMarkupTessParam(), 0);
    ASSERT_NE(d->GetOwnColor(), nullptr);
    EXPECT_EQ(d->GetOwnColor()[0], 255);
    EXPECT_EQ(d->GetOwnColor()[1], 127) << "channels times 255, truncated";
    EXPECT_EQ(d->GetOwnColor()[2], 0);
}

// The last argument of SetValue selects the block: 1 fills the main value, 0 the second one. The
// text setters only change an existing block and return -1 as long as there is none, so SetValue
// has to come first.
TEST(DimensionRepresentation, ValueBlocksAndTheirTexts) {
    const RkgCountedPtr<RkKRiCADDimension> d = NewDimension();
    EXPECT_EQ(d->SetMainValueText(RkString(u"1")), -1);
    EXPECT_EQ(d->SetSecondValueText(RkString(u"2")), -1);
    const RkStringWithFont none;
    d->SetValue(0.7, RkStringWithFont(RkString(u"10.00")), 2, 1, 10.0, 0.1, -0.2, '(', ')', none, none, none, none,
                none, none, 1);
    d->SetValue(1.0, RkStringWithFont(RkString(u"0.39")), 255, 0, 0.39, 0.0, 0.0, 0, 0, none, none, none, none, none,
                none, 0);
    ASSERT_FALSE(d->mainValue.IsNull());
    ASSERT_FALSE(d->secondValue.IsNull());
    // Both blocks share this one member: the main call stored 10.0 and the second call replaced it
    // with 0.39. It reflects the order of the calls, not the main value.
    EXPECT_EQ(d->displayValue, 0.39) << "each call overwrites it";
    EXPECT_EQ(d->mainValue->toleranceTextScale, 0.7);
    EXPECT_EQ(d->mainValue->frameMode, 2);
    EXPECT_EQ(d->mainValue->lineMode, 1);
    EXPECT_EQ(d->mainValue->upperDeviation, 0.1);
    EXPECT_EQ(d->mainValue->openingChar, u'(');
    EXPECT_EQ(d->SetMainValueText(RkString(u"11")), 0);
    EXPECT_EQ(palvex::test::Utf8(d->mainValue->valueText), "11");
    EXPECT_EQ(d->SetSecondValueText(RkString(u"22")), 0);
    EXPECT_EQ(palvex::test::Utf8(d->secondValue->valueText), "22");
    // A new main block replaces the old one.
    RkKRiDimValue* old = d->mainValue.GetPointer();
    // The extra reference keeps the old block alive past its replacement. The count goes from 1 to
    // 2 here, back to 1 when SetValue drops the block, and to 0 with RemoveReference below, after
    // which the test deletes the block itself.
    old->AddReference();
    d->SetValue(1.0, RkStringWithFont(RkString(u"3")), 255, 0, 3.0, 0.0, 0.0, 0, 0, none, none, none, none, none,
                none, 1);
    // The comparison is meaningful because the old block still exists: its address cannot have
    // been reused for the new one.
    EXPECT_NE(d->mainValue.GetPointer(), old);
    EXPECT_EQ(old->RemoveReference(), 0u) << "the representation let go of the old block";
    delete old;
}

// A copy takes over settings but not content: points, value blocks, anchor and arc centre start
// out empty or at zero, and the source is filled with other values first so that the difference
// shows. Assignment copies the same settings and leaves the target's own content in place.
TEST(DimensionRepresentation, CopyAndAssignment) {
    const RkgCountedPtr<RkKRiCADDimension> source = NewDimension(5, 1);
    source->AddLinePoint(Point2(0, 0), 1, 0);
    source->AddLinePoint(Point2(10, 0), 2, 1);
    source->AddLeaderPoint(Point2(3, 3), 4);
    AddStandardExtensionLines(*source);
    const RkStringWithFont none;
    source->SetValue(1.0, RkStringWithFont(RkString(u"10")), 255, 0, 10.0, 0, 0, 0, 0, none, none, none, none, none,
                     none, 1);
    source->SetAnchor2d(Point2(5, 1));
    source->arcCenter = Point2(2, 2);
    source->SetDimensionColor(0x123456u);
    source->valueSymbolChar = 0x2300;
    source->valuesOnOneLine = 1;
    source->lineKind = 2;
    source->secondValueMode = 3;
    source->textOffsetAlong = 1.5f;
    source->arrowPlacement = 2;
    source->arrowDirectionMode = 4;
    source->unitFactor = 2.0;

    const RkgCountedPtr<RkKRiCADDimension> copy(new RkKRiCADDimension(*source));
    EXPECT_EQ(copy->linePoints.Size(), 0u);
    EXPECT_EQ(copy->leaderPoints.Size(), 0u);
    EXPECT_TRUE(copy->mainValue.IsNull());
    EXPECT_EQ(copy->anchor2d.x, 0.0);
    EXPECT_EQ(copy->arcCenter.x, 0.0);
    // Arrows and extension lines are shared, not cloned. A reversal flag or a wire point changed
    // through the copy is therefore changed in the source as well.
    EXPECT_EQ(copy->startArrow.GetPointer(), source->startArrow.GetPointer());
    EXPECT_EQ(copy->leaderArrow.GetPointer(), source->leaderArrow.GetPointer());
    EXPECT_EQ(copy->firstExtensionLine.GetPointer(), source->firstExtensionLine.GetPointer());
    EXPECT_EQ(copy->secondExtensionLine.GetPointer(), source->secondExtensionLine.GetPointer());
    // The four members a copy used to leave unset come from the source.
    EXPECT_EQ(copy->valueSymbolChar, 0x2300);
    EXPECT_EQ(copy->valuesOnOneLine, 1);
    EXPECT_EQ(copy->fromDatum, 1);
    EXPECT_EQ(copy->lineKind, 2u);
    EXPECT_EQ(copy->dimensionType, 5u);
    EXPECT_EQ(copy->secondValueMode, 3u);
    EXPECT_EQ(copy->textOffsetAlong, 1.5f);
    EXPECT_EQ(copy->arrowPlacement, 2);
    EXPECT_EQ(copy->arrowDirectionMode, 4);
    EXPECT_EQ(copy->unitFactor, 2.0);
    ASSERT_NE(copy->GetDimensionColor(), nullptr);
    // The dimension colour is the exception to sharing: the copy allocates its own bytes, so
    // recolouring or destroying one object does not touch the other. 0x123456 has its blue byte
    // 0x12 at index 2 and its red byte 0x56 at index 0.
    EXPECT_NE(copy->GetDimensionColor(), source->GetDimensionColor()) << "own bytes";
    EXPECT_EQ(copy->GetDimensionColor()[2], 0x12);
    EXPECT_NE(copy->GetFlags() & 128u, 0u);
    // The copy still has its texts to create, which fits its missing value blocks.
    EXPECT_EQ(copy->GetTextsDue(), 1);

    // Assignment keeps the target's points, anchor, arc centre and blocks.
    const RkgCountedPtr<RkKRiCADDimension> target = NewDimension(0);
    // Kind -1 adds a point without an arrow, so the target has no arrows of its own and the end
    // arrow found after the assignment must be the source's.
    target->AddLinePoint(Point2(-1, -1), -1, 0);
    target->SetAnchor2d(Point2(-3, -3));
    *target = *source;
    EXPECT_EQ(PointsOf(target->linePoints).size(), 1u);
    EXPECT_EQ(target->anchor2d.x, -3.0);
    EXPECT_TRUE(target->mainValue.IsNull());
    EXPECT_EQ(target->dimensionType, 5u);
    EXPECT_EQ(target->endArrow.GetPointer(), source->endArrow.GetPointer());
    EXPECT_EQ(target->GetDimensionColor()[0], 0x56);
    EXPECT_EQ(target->textOffsetAlong, 1.5f);
    *target = *target;
    // Self-assignment has to leave the object intact, although assigning replaces shared pointers
    // and the colour bytes.
    EXPECT_EQ(target->dimensionType, 5u);
}

// ComputeValueSpan yields the length available to the value and whether the anchor lies within it.
// For a straight type the length is the distance from first to last point, 10, not the path over
// (6, 8). The box of those two points has no height, so an anchor at y = 0 is inside and one at y
// = 0.5 is not, while x = 10 on the bound still counts.
TEST(DimensionRepresentation, ValueSpanAndTextInside) {
    struct Row {
        const char* name;
        std::uint32_t type;
        Point2 anchor;
        bool angleLines;
        float length;
        std::uint8_t inside;
    };
    // Line (0, 0) - (6, 8) - (10, 0); second extension line (2, 0) - (2, 4).
    const std::vector<Row> rows = {
        {"first to last point", 1, Point2(5, 0), false, 10.0f, 1},
        {"box bounds are inside", 1, Point2(10, 0), false, 10.0f, 1},
        {"outside the box", 1, Point2(5, 0.5), false, 10.0f, 0},
        {"radius: the second extension line", 5, Point2(2, 3), false, 4.0f, 1},
        {"radius: off that line", 5, Point2(5, 0), false, 4.0f, 0},
        {"angle: the first two points", 4, Point2(5, 0), true, 10.0f, 0},
        {"angle without both lines: as straight", 4, Point2(5, 0), false, 10.0f, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const RkgCountedPtr<RkKRiCADDimension> d = NewDimension(row.type);
        d->AddLinePoint(Point2(0, 0), -1, 0);
        d->AddLinePoint(Point2(6, 8), -1, 0);
        d->AddLinePoint(Point2(10, 0), -1, 1);
        // A radius type measures this second extension line instead of the dimension line, which
        // gives the length 4 and accepts the anchor (2, 3) within x = 2 and y from 0 to 4.
        d->AddExtensionLinePoint(Point2(2, 0), 1);
        d->AddExtensionLinePoint(Point2(2, 4), 1);
        // An angle type is handled as an angle only with both extension lines present, so the
        // first one is added just for that row. The segment (0, 0) - (6, 8) is also sqrt(36 + 64)
        // = 10 long, so the two angle rows differ in the inside flag alone.
        if (row.angleLines) {
            d->AddExtensionLinePoint(Point2(0, 0), 0);
            d->AddExtensionLinePoint(Point2(1, 0), 0);
        }
        d->SetAnchor2d(row.anchor);
        // -1 and 9 are values no row expects, so an output that the call failed to write would be
        // noticed.
        float length = -1.0f;
        std::uint8_t inside = 9;
        d->ComputeValueSpan(length, inside);
        EXPECT_FLOAT_EQ(length, row.length);
        EXPECT_EQ(inside, row.inside);
    }
    // A radius dimension without its second extension line, and without any points, must still
    // write both outputs: length 0 and not inside.
    const RkgCountedPtr<RkKRiCADDimension> empty = NewDimension(5);
    float length = -1.0f;
    std::uint8_t inside = 9;
    empty->ComputeValueSpan(length, inside);
    EXPECT_EQ(length, 0.0f);
    EXPECT_EQ(inside, 0);
}

// ---------------------------------------------------------------------------
// Drawing.

class DimensionDrawTest : public palvex::test::RichTextTest {
protected:
    // The base fixture is set up first. The extent starts at -7, which no drawing produces, so a
    // test can tell an extent that was written, even as 0, from one that was left alone.
    void SetUp() override {
        RichTextTest::SetUp();
        markup = RkgCountedPtr<RkMarkupDimension>(new RkMarkupDimension());
        markup->dimensionLine = RkgCountedPtr<RkDimLine>(new RkDimLine());
        markup->frameWidth = -7.0;
        markup->frameHeight = -7.0;
    }

    // A placed dimension of the given type with its markup; the value "1"
    // (one glyph, narrower than the line) centred at the anchor when
    // `withValue`.
    RkgCountedPtr<RkKRiCADDimension> Dimension(std::uint32_t type, bool withValue = true,
                                               const char16_t* value = u"1") {
        // The dimension gets an identity placement because GenerateGraphics writes nothing without
        // one. It refers to the fixture's markup, so that what drawing writes back can be read
        // through `markup` afterwards.
        RkgCountedPtr<RkKRiCADDimension> d = NewDimension(type);
        d->SetPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
        d->SetSourceMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()));
        // With `none` for the surrounding texts and no deviations, the block consists of the given
        // value alone, which keeps its measured width that of the text. Cases that study only the
        // line work leave the value out, so there is nothing to split around.
        if (withValue) {
            const RkStringWithFont none;
            d->SetValue(1.0, RkStringWithFont(RkString(value)), 255, 0, 10.0, 0, 0, 0, 0, none, none, none, none,
                        none, none, 1);
        }
        return d;
    }

    // A straight dimension: extension lines up to (0, 0) and (10, 0), the line
    // between them with the given arrow kinds.
    RkgCountedPtr<RkKRiCADDimension> Straight(std::int32_t startKind, std::int32_t endKind, Point2 anchor,
                                              bool withValue = true) {
        // Type 1 is used because it takes the plain straight path. An arrow kind of -1 leaves that
        // end bare, and the anchor decides whether the value meets the line on y = 0.
        RkgCountedPtr<RkKRiCADDimension> d = Dimension(1, withValue);
        AddStandardExtensionLines(*d);
        d->AddLinePoint(Point2(0, 0), startKind, 0);
        d->AddLinePoint(Point2(10, 0), endKind, 1);
        d->SetAnchor2d(anchor);
        return d;
    }

    // Buffer and graphic state are new for each call, but `param` belongs to the fixture: changes
    // a test makes to it stay in force for its later draws. The depth must be back at 1, the
    // state's base matrix, since a leftover push would displace whatever is drawn next.
    std::vector<BufferEntry> Draw(RkKRiCADDimension& d, const std::string& picture = std::string()) {
        RkMarkupTessData buffer;
        RkKGraphicState state;
        d.GenerateGraphics(buffer, param, state);
        EXPECT_EQ(state.MatrixDepth(), 1u) << "every push popped";
        if (!picture.empty()) {
            palvex::test::WriteMarkupSvgOfTest(buffer, picture);
        }
        return DecodeBuffer(buffer);
    }

    // The polylines that lie on y = 0 (the dimension line's parts).
    static std::vector<std::vector<Point3>> OnTheLine(const std::vector<BufferEntry>& entries) {
        // The points are copied, so unlike with OfKind a temporary vector may be passed in. All
        // points must have y = 0: an extension line that merely ends at (0, 0) starts at y = -5
        // and is left out, but a flat part of an arrow would be included.
        std::vector<std::vector<Point3>> out;
        for (const BufferEntry* e : OfKind(entries, EntryKind::PolyLine)) {
            const bool flat = std::all_of(e->raw.begin(), e->raw.end(),
                                          [](const Point3& p) { return std::fabs(p.y) < 1e-6; });
            if (flat) {
                out.push_back(e->raw);
            }
        }
        return out;
    }

    RkgCountedPtr<RkMarkupDimension> markup;
};

TEST_F(DimensionDrawTest, NothingWithoutAPlacement) {
    // NewDimension is called directly because the fixture's Dimension would set the placement
    // whose absence is tested. Everything else needed for a line with two arrows is present.
    RkgCountedPtr<RkKRiCADDimension> d = NewDimension(1);
    AddStandardExtensionLines(*d);
    d->AddLinePoint(Point2(0, 0), 1, 0);
    d->AddLinePoint(Point2(10, 0), 1, 1);
    EXPECT_TRUE(Draw(*d).empty());
    EXPECT_EQ(d->GetTextsDue(), 1) << "the texts stay pending";
}

// Splitting depends on the measured frame, so the cut positions are computed from the width
// written back to the markup. With a width of 2, for example, the two parts would run from 0 to 5
// - 1 = 4 and from 5 + 1 = 6 to 10. The outer ends must not move in either row.
TEST_F(DimensionDrawTest, LineSplitAroundTheValueFrame) {
    // The value sits on the line (its frame from y = -1 up) or above it.
    struct Row {
        const char* name;
        Point2 anchor;
        std::size_t parts;
    };
    const std::vector<Row> rows = {
        {"frame crosses the line twice", Point2(5, -0.5), 2},
        {"frame above the line", Point2(5, 4), 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, row.anchor);
        // The row's index names the picture, so the rows do not overwrite each other's file.
        const std::vector<BufferEntry> entries = Draw(*d, std::to_string(&row - rows.data()));
        const double w = markup->frameWidth;
        const double h = markup->frameHeight;
        ASSERT_GT(w, 0.0) << "the united frame's extent is written back";
        ASSERT_GT(h, 0.5) << "the frame must reach the line for the first row";
        // The markup holds the extent as double and the value block as float, so the comparison is
        // made in float.
        EXPECT_FLOAT_EQ(static_cast<float>(w), d->mainValue->totalWidth);
        const std::vector<std::vector<Point3>> parts = OnTheLine(entries);
        ASSERT_EQ(parts.size(), row.parts);
        ExpectAt(parts.front().front(), 0, 0);
        ExpectAt(parts.back().back(), 10, 0);
        if (row.parts == 2) {
            ASSERT_EQ(parts[0].size(), 2u);
            ASSERT_EQ(parts[1].size(), 2u);
            ExpectAt(parts[0][1], 5 - w / 2, 0);
            ExpectAt(parts[1][0], 5 + w / 2, 0);
        } else {
            EXPECT_EQ(parts[0].size(), 2u);
        }
        const std::vector<const BufferEntry*> texts = OfKind(entries, EntryKind::Text);
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_EQ(texts[0]->text, "1");
        // The text's matrix places its left edge, not its middle, which is why half the width is
        // subtracted from the anchor's x.
        EXPECT_NEAR(texts[0]->matrix.GetTranslation().x, 5 - w / 2, 1e-5) << "centred on the anchor";
    }
}

// The split cuts one segment but must keep the rest of the path. The first piece ends at 5 - w/2;
// the second starts at 5 + w/2 and continues through (10, 0) to (10, 5), so it has three points.
// No extension lines are added, hence the two polylines found are the pieces themselves.
TEST_F(DimensionDrawTest, SplitKeepsThePointsPastTheFirstSegment) {
    // A three-point line whose first segment runs through the value.
    RkgCountedPtr<RkKRiCADDimension> d = Dimension(5);
    d->AddLinePoint(Point2(0, 0), -1, 0);
    d->AddLinePoint(Point2(10, 0), -1, 0);
    d->AddLinePoint(Point2(10, 5), -1, 1);
    d->SetAnchor2d(Point2(5, -0.5));
    const std::vector<BufferEntry> entries = Draw(*d, "line");
    const double w = markup->frameWidth;
    const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
    ASSERT_EQ(lines.size(), 2u);
    ASSERT_EQ(lines[1]->raw.size(), 3u);
    ExpectAt(lines[1]->raw[0], 5 + w / 2, 0);
    ExpectAt(lines[1]->raw[1], 10, 0);
    ExpectAt(lines[1]->raw[2], 10, 5);
}

// The mode stored in the markup's dimension line selects which part is drawn: 4 the part from x =
// 5 to the end, 8 the part from the start to x = 5, 16 nothing. 0 and 2 draw the whole line. The
// anchor at y = 20 keeps the value frame away, so a shorter line cannot result from splitting.
TEST_F(DimensionDrawTest, RadiusModeOfTheStoredLine) {
    struct Row {
        std::uint32_t mode;
        std::vector<double> xs;  // empty: no line
    };
    const std::vector<Row> rows = {{4, {5, 10}}, {8, {0, 5}}, {16, {}}, {0, {0, 10}}, {2, {0, 10}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        // The markup is shared by all rows, so the mode is set before each drawing.
        markup->dimensionLine->lineCountValue = row.mode;
        RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, Point2(5, 20));
        const std::vector<std::vector<Point3>> parts = OnTheLine(Draw(*d));
        // The loop continues here because the checks below index the first part, which does not
        // exist for mode 16.
        if (row.xs.empty()) {
            EXPECT_TRUE(parts.empty());
            continue;
        }
        ASSERT_EQ(parts.size(), 1u);
        ASSERT_EQ(parts[0].size(), row.xs.size());
        for (std::size_t i = 0; i < row.xs.size(); ++i) {
            ExpectAt(parts[0][i], row.xs[i], 0);
        }
    }
    // Without a stored dimension line the whole line is drawn.
    markup->dimensionLine = RkgCountedPtr<RkDimLine>();
    // The markup may lack its dimension line altogether, and drawing then has to fall back to the
    // full line instead of reading a mode through a null pointer.
    RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, Point2(5, 20));
    const std::vector<std::vector<Point3>> parts = OnTheLine(Draw(*d));
    ASSERT_EQ(parts.size(), 1u);
    ExpectAt(parts[0][1], 10, 0);
}

TEST_F(DimensionDrawTest, ArrowsPullTheLineBackByTheirSetback) {
    // The setback of a kind-1 arrow at the drawing size, measured alone.
    RkKRiArrow probe(1);
    RkMarkupTessData scratch;
    RkKGraphicState scratchState;
    // The probe draws into its own buffer and state, at the same size the dimension uses; a
    // different size would give a setback that does not match the drawn line.
    const double setback = probe.Draw(scratch, scratchState, RkKRiCADDimension::ArrowSize(param));
    ASSERT_GT(setback, 0.0);
    struct Row {
        const char* name;
        std::int32_t start;
        std::int32_t end;
        double x0;
        double x1;
    };
    const std::vector<Row> rows = {
        {"no arrows: the line keeps its ends", -1, -1, 0, 10},
        {"both ends", 1, 1, setback, 10 - setback},
        {"only the end", -1, 1, 0, 10 - setback},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = Straight(row.start, row.end, Point2(5, 20));
        const std::vector<std::vector<Point3>> parts = OnTheLine(Draw(*d));
        // Arrow outlines are closed shapes off the line; the line is the
        // single two-point polyline on y = 0 that spans the middle.
        std::vector<std::vector<Point3>> lines;
        for (const auto& p : parts) {
            // Spanning x = 5 tells the line from flat arrow strokes, which stay near the ends.
            if (p.size() == 2 && p[0].x < 5 && p[1].x > 5) {
                lines.push_back(p);
            }
        }
        ASSERT_EQ(lines.size(), 1u);
        ExpectAt(lines[0][0], row.x0, 0);
        ExpectAt(lines[0][1], row.x1, 0);
    }
}

TEST_F(DimensionDrawTest, AutomaticArrowReversal) {
    // Arrow direction mode 0 decides both arrows by the arrow placement,
    // then turns the arrow being drawn outside when the line is too short
    // for it. Each end is drawn right after its own decision, so the flags
    // are read after each end's call.
    const float size = RkKRiCADDimension::ArrowSize(param);
    struct Row {
        const char* name;
        std::uint32_t type;
        std::uint16_t directionMode;
        std::uint16_t placement;
        double length;
        bool anchorInside;
        std::uint8_t start;
        std::uint8_t end;
    };
    // Rows differ in one input where possible. Placement 1 leaves the arrows inside on a length of
    // 100 but turns them on 3 * size when the text is outside; with the text inside, it takes the
    // shorter 2 * size. The radius row repeats that shortest length and keeps its arrows, so the
    // rule belongs to the straight type.
    const std::vector<Row> rows = {
        {"mode 1 keeps the code's reversal", 1, 1, 0, 100, false, 1, 0},
        {"automatic, text inside", 1, 0, 0, 100, true, 0, 0},
        {"automatic, text outside", 1, 0, 0, 100, false, 1, 1},
        {"inside placement", 1, 0, 1, 100, false, 0, 0},
        {"outside placement", 1, 0, 2, 100, true, 1, 1},
        {"mode 5 counts as inside", 1, 5, 2, 100, true, 0, 0},
        {"short line, text outside", 1, 0, 1, 3.0 * size, false, 1, 1},
        {"short line, no room beside the text", 1, 0, 1, 2.0 * size, true, 1, 1},
        {"radius: no short-line rule", 5, 0, 1, 2.0 * size, true, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = Dimension(row.type, row.anchorInside);
        d->AddLinePoint(Point2(0, 0), 1, 0);
        d->AddLinePoint(Point2(row.length, 0), 1, 1);
        // ComputeValueSpan reads the second extension line for type 5, so the line is repeated
        // there to give the radius row the same length and inside result as a straight one.
        if (row.type == 5) {
            d->AddExtensionLinePoint(Point2(0, 0), 1);
            d->AddExtensionLinePoint(Point2(row.length, 0), 1);
        }
        // The middle of the line is inside its span, whereas (-50, 30) is outside for any length
        // used here. The value itself is also only created for the inside rows.
        d->SetAnchor2d(row.anchorInside ? Point2(row.length / 2, 0) : Point2(-50, 30));
        d->arrowDirectionMode = row.directionMode;
        d->arrowPlacement = row.placement;
        // The start arrow begins reversed and the end arrow does not. Mode 1 must preserve exactly
        // this pair, while the automatic modes have to overwrite it.
        d->startArrow->reversed = 1;
        float length = 0.0f;
        std::uint8_t inside = 0;
        // The arrows are drawn here without GenerateGraphics, so its preparation is repeated by
        // hand: first the span, then the texts, because the room left beside the value depends on
        // its measured width.
        d->ComputeValueSpan(length, inside);
        d->CreateTexts(param);
        RkMarkupTessData buffer;
        RkKGraphicState state;
        const double s0 = d->DrawLineEndArrow(buffer, param, state, length, inside, 0);
        EXPECT_EQ(d->startArrow->reversed, row.start);
        const double s1 = d->DrawLineEndArrow(buffer, param, state, length, inside, 1);
        EXPECT_EQ(d->endArrow->reversed, row.end);
        // The returned setback has to agree with the flag: a reversed arrow points at the line's
        // end from outside, so the line keeps its full length there.
        EXPECT_EQ(s0 == 0.0, row.start == 1) << "a reversed arrow has no setback";
        EXPECT_EQ(s1 == 0.0, row.end == 1);
        EXPECT_EQ(state.MatrixDepth(), 1u);
    }
}

// At this anchor a visible value would split the line. With text display mode 2 there is no text,
// no split and an extent of 0, which is written to the markup in place of the initial -7. The
// along offset and text angle are set to show that the anchor keeps its x of 5 here too.
TEST_F(DimensionDrawTest, HiddenValueTextsLeaveTheLines) {
    RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, Point2(5, -0.5));
    d->textDisplayMode = 2;
    d->hasTextAngle = 1;
    d->textAngle = 0.0f;
    d->textOffsetAlong = 3.0f;
    const std::vector<BufferEntry> entries = Draw(*d);
    EXPECT_TRUE(OfKind(entries, EntryKind::Text).empty());
    EXPECT_EQ(d->anchor2d.x, 5.0);
    // Two extension lines and the whole dimension line (nothing to split around).
    EXPECT_EQ(OfKind(entries, EntryKind::PolyLine).size(), 3u);
    EXPECT_EQ(OnTheLine(entries).size(), 1u);
    EXPECT_EQ(markup->frameWidth, 0.0);
}

// Drawing must not leave its intermediate results in the dimension. The along offset of 2 moves
// the text from 5 to 7; if the anchor kept that move, the second drawing would place it at 9.
// Likewise, the point added to the leader for the text must not pile up from one drawing to the
// next.
TEST_F(DimensionDrawTest, DrawingTwiceGivesTheSameEntries) {
    RkgCountedPtr<RkKRiCADDimension> d = Straight(1, 1, Point2(5, 1));
    d->hasTextAngle = 1;
    d->textAngle = 0.0f;
    d->textOffsetAlong = 2.0f;
    d->AddLeaderPoint(Point2(5, 1), -1);
    d->AddLeaderPoint(Point2(5, 6), -1);
    RkMarkupTessData first;
    RkMarkupTessData second;
    RkKGraphicState state;
    d->GenerateGraphics(first, param, state);
    RkKGraphicState again;
    d->GenerateGraphics(second, param, again);
    // The second buffer is compared with the first as a whole, which also covers the arrows and
    // the leader. A fresh state for each drawing rules out differences caused by the graphic
    // state.
    ExpectSameEntries(second, first);
    // The offset moved the text once: its start is 2 along from the centred place.
    const std::vector<BufferEntry> entries = DecodeBuffer(second);
    const std::vector<const BufferEntry*> texts = OfKind(entries, EntryKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NEAR(texts[0]->matrix.GetTranslation().x, 7 - d->mainValue->totalWidth / 2, 1e-5);
    EXPECT_EQ(d->anchor2d.x, 5.0);
}

TEST_F(DimensionDrawTest, AcrossOffsetOfAPlainDistance) {
    // Type 0 with line kind 0: the across offset moves the anchor off the
    // line, to the left of its direction (here up for a line drawn to +x,
    // down for one drawn to -x). Other types and line kinds hand it to the
    // value drawing as its vertical offset, which for a line along +x comes
    // to the same place, and for a line drawn to -x does not turn.
    struct Row {
        const char* name;
        std::uint32_t type;
        std::uint32_t lineKind;
        double lineEnd;
        double rise;
    };
    const std::vector<Row> rows = {
        {"type 0, towards +x", 0, 0, 10, 3},
        {"type 0, towards -x", 0, 0, -10, -3},
        {"type 1, towards -x: the value's own offset", 1, 0, -10, 3},
        {"type 0, line kind 1: the value's own offset", 0, 1, -10, 3},
    };
    // Returns the height of the value's text for one offset. The test subtracts the result for
    // offset 0 from that for offset 3, so the unknown distance from the anchor to the text's base
    // line cancels out. For type 0 towards -x the difference is -3.
    const auto baseline = [this](const Row& row, float across) {
        RkgCountedPtr<RkKRiCADDimension> d = Dimension(row.type);
        d->AddLinePoint(Point2(0, 0), -1, 0);
        d->AddLinePoint(Point2(row.lineEnd, 0), -1, 1);
        d->SetAnchor2d(Point2(5, 10));
        d->lineKind = row.lineKind;
        d->textOffsetAcross = across;
        const std::vector<BufferEntry> entries = Draw(*d);
        const std::vector<const BufferEntry*> texts = OfKind(entries, EntryKind::Text);
        EXPECT_EQ(texts.size(), 1u);
        // EXPECT_EQ does not stop the function, and ASSERT_EQ cannot be used in one that returns a
        // value, so an empty list is caught here before it is indexed.
        return texts.empty() ? 0.0 : texts[0]->matrix.GetTranslation().y;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_NEAR(baseline(row, 3.0f) - baseline(row, 0.0f), row.rise, 1e-5);
    }
}

// With a text angle and an along offset, the leader is prolonged along the text by the width of
// the value, not by the offset: from (4, 5) it reaches 4 + width, or 4 - width with placement 2.
// With offset 0 the point is still added but falls on (4, 5), so the leader has three points with
// the last two equal.
TEST_F(DimensionDrawTest, LeaderGetsThePointAlongTheText) {
    struct Row {
        const char* name;
        std::uint32_t type;
        std::uint8_t fromDatum;
        std::uint8_t hasAngle;
        std::uint32_t lineKind;
        float along;
        std::uint8_t placement;
        int widths;  // the extra point's distance in value widths; 9: none
    };
    const std::vector<Row> rows = {
        {"offset along: one width forward", 1, 0, 1, 0, 2.0f, 1, 1},
        {"placement 2 runs back", 1, 0, 1, 0, 2.0f, 2, -1},
        {"type 0 never runs back", 0, 0, 1, 0, 2.0f, 2, 1},
        {"no offset: moved by it (nothing)", 1, 0, 1, 0, 0.0f, 1, 0},
        {"no text angle: no point", 1, 0, 0, 0, 2.0f, 1, 9},
        {"line kind 2: no point", 1, 0, 1, 2, 2.0f, 1, 9},
        {"radius from a datum: no point", 5, 1, 1, 0, 2.0f, 1, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The dimension is built without the fixture's helper because the datum flag has to be
        // passed to the constructor. No markup is attached, so these cases also draw without one.
        RkgCountedPtr<RkKRiCADDimension> d = NewDimension(row.type, row.fromDatum);
        d->SetPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
        const RkStringWithFont none;
        d->SetValue(1.0, RkStringWithFont(RkString(u"10.00")), 255, 0, 10.0, 0, 0, 0, 0, none, none, none, none, none,
                    none, 1);
        d->AddLeaderPoint(Point2(0, 5), -1);
        d->AddLeaderPoint(Point2(4, 5), -1);
        d->SetAnchor2d(Point2(20, 20));
        d->hasTextAngle = row.hasAngle;
        d->textAngle = 0.0f;
        d->lineKind = row.lineKind;
        d->textOffsetAlong = row.along;
        d->textPlacement = row.placement;
        std::vector<const BufferEntry*> lines;
        const std::vector<BufferEntry> entries = Draw(*d);
        for (const BufferEntry* e : OfKind(entries, EntryKind::PolyLine)) {
            // The leader is the polyline starting at y = 5. There are no dimension or extension
            // line points, and the anchor at (20, 20) keeps the value away from it.
            if (std::fabs(e->raw[0].y - 5.0) < 1e-6) {
                lines.push_back(e);
            }
        }
        ASSERT_EQ(lines.size(), 1u);
        const std::vector<Point3>& leader = lines[0]->raw;
        if (row.widths == 9) {
            EXPECT_EQ(leader.size(), 2u);
            continue;
        }
        ASSERT_EQ(leader.size(), 3u);
        EXPECT_NEAR(leader[2].x, 4.0 + row.widths * d->valueTextWidth, 1e-5);
        EXPECT_NEAR(leader[2].y, 5.0, 1e-6);
        // A width of 0 would let the forward, backward and zero rows all pass with the same point,
        // so the measured width must be positive.
        EXPECT_GT(d->valueTextWidth, 0.0f);
    }
}

// An angle dimension about the origin: extension lines along +x and +y, the
// arc from (10, 0) to (0, 10).
RkgCountedPtr<RkKRiCADDimension> AngleLines(RkgCountedPtr<RkKRiCADDimension> d) {
    // The object is filled in place and handed back, so the call can wrap the fixture's Dimension.
    // Both line points are 10 away from the arc centre, which makes them ends of one circle, and
    // the anchor (30, 30) lies far outside it, so the value does not cut the arc.
    d->AddExtensionLinePoint(Point2(2, 0), 0);
    d->AddExtensionLinePoint(Point2(12, 0), 0);
    d->AddExtensionLinePoint(Point2(0, 2), 1);
    d->AddExtensionLinePoint(Point2(0, 12), 1);
    d->AddLinePoint(Point2(10, 0), -1, 0);
    d->AddLinePoint(Point2(0, 10), -1, 1);
    d->arcCenter = Point2(0, 0);
    d->SetAnchor2d(Point2(30, 30));
    return d;
}

double DegreesOf(const Point3& p) {
    // atan2 gives -180 to 180, and negative angles are shifted to the range up to 360: -30 becomes
    // 330. Tiny negative values are left alone, because a rounding error at 0 degrees would
    // otherwise be reported as nearly 360 and fail the comparison with 0.
    const double a = std::atan2(p.y, p.x) * 180.0 / kPi;
    return a < -1e-6 ? a + 360.0 : a;
}

TEST_F(DimensionDrawTest, AngleArcAndItsExtension) {
    // Extension point at 120 degrees (beyond the second end) or -30 (before
    // the first).
    const Point2 beyond(10 * std::cos(2 * kPi / 3), 10 * std::sin(2 * kPi / 3));
    const Point2 before(10 * std::cos(-kPi / 6), 10 * std::sin(-kPi / 6));
    struct Row {
        const char* name;
        std::uint8_t extend;
        std::uint16_t placement;
        float along;
        Point2 extension;
        double from;  // degrees of the extension arc's ends; -1: none
        double to;
    };
    // The sign of the along offset and the arrow placement together choose the end from which the
    // arc is extended. The extension runs counter-clockwise, so its ends may be swapped: the point
    // (5, 5) lies at 45 degrees, before the second end, and gives 45 to 90, while the point at 120
    // degrees gives 90 to 120.
    const std::vector<Row> rows = {
        {"no extension", 0, 2, 1.0f, beyond, -1, -1},
        {"outside, along below 0, counter-clockwise turn", 1, 2, -1.0f, beyond, 90, 120},
        {"outside, along below 0, clockwise turn", 1, 2, -1.0f, Point2(5, 5), 45, 90},
        {"outside, along at least 0: towards the first end", 1, 2, 0.0f, before, 330, 0},
        {"inside placement, along below 0", 1, 1, -1.0f, before, 330, 0},
        {"inside placement, along at least 0", 1, 1, 1.0f, beyond, 90, 120},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = AngleLines(Dimension(4));
        d->extendArc = row.extend;
        d->arrowPlacement = row.placement;
        d->textOffsetAlong = row.along;
        d->arcExtensionPoint = row.extension;
        const std::vector<BufferEntry> entries = Draw(*d, std::to_string(&row - rows.data()));
        std::vector<const BufferEntry*> arcs;
        for (const BufferEntry* e : OfKind(entries, EntryKind::PolyLine)) {
            // Extension lines have two points, so a polyline with more is an arc. The dimension
            // arc comes first in the buffer and its extension second.
            if (e->raw.size() > 2) {
                arcs.push_back(e);
            }
        }
        ASSERT_EQ(arcs.size(), row.from < 0 ? 1u : 2u);
        // The dimension arc: 18 steps of 5 degrees counter-clockwise.
        const std::vector<Point3>& arc = arcs[0]->raw;
        // 90 / 5 = 18 steps need 19 points. The two further ones fit a repeated point at each end:
        // index 2, not index 1, is the one at 5 degrees.
        ASSERT_EQ(arc.size(), 21u);
        EXPECT_NEAR(DegreesOf(arc.front()), 0.0, 1e-4);
        EXPECT_NEAR(DegreesOf(arc[2]), 5.0, 1e-4);
        EXPECT_NEAR(DegreesOf(arc.back()), 90.0, 1e-4);
        if (row.from >= 0) {
            const std::vector<Point3>& extension = arcs[1]->raw;
            EXPECT_NEAR(DegreesOf(extension.front()), row.from, 1e-3);
            EXPECT_NEAR(std::fmod(DegreesOf(extension.back()), 360.0), row.to, 1e-3);
        }
        EXPECT_EQ(markup->frameWidth, -7.0) << "an angle dimension publishes no extent";
    }
}

// An angle needs two lines that meet. The first line runs along +x; a second one to (0, 12)
// crosses its direction, one to (10, 2) is parallel to it. Only a dimension from a datum checks
// this and draws a straight line between its line points; otherwise the arc about the centre is
// drawn for the parallel lines too.
TEST_F(DimensionDrawTest, AngleFromADatumWithParallelLinesIsStraight) {
    struct Row {
        const char* name;
        std::uint8_t fromDatum;
        Point2 secondEnd;
        bool arc;
    };
    const std::vector<Row> rows = {
        {"datum, lines meeting", 1, Point2(0, 12), true},
        {"datum, parallel lines", 1, Point2(10, 2), false},
        {"stored markup, parallel lines: the layout's arc", 0, Point2(10, 2), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = NewDimension(4, row.fromDatum);
        d->SetPlacement(RkgAxis2Placement(), RkgCountedPtr<RkMemoryManageableObject>());
        d->AddExtensionLinePoint(Point2(0, 0), 0);
        d->AddExtensionLinePoint(Point2(10, 0), 0);
        d->AddExtensionLinePoint(Point2(0, 2), 1);
        d->AddExtensionLinePoint(row.secondEnd, 1);
        d->AddLinePoint(Point2(10, 0), -1, 0);
        d->AddLinePoint(Point2(0, 10), -1, 1);
        const std::vector<BufferEntry> entries = Draw(*d);
        const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
        ASSERT_EQ(lines.size(), 3u);
        // The two extension lines are written first, so index 2 is the dimension line. 21 points
        // mean the 90 degree arc, 2 the straight connection.
        const std::vector<Point3>& line = lines[2]->raw;
        if (row.arc) {
            EXPECT_EQ(line.size(), 21u);
        } else {
            ASSERT_EQ(line.size(), 2u);
            ExpectAt(line[0], 10, 0);
            ExpectAt(line[1], 0, 10);
        }
    }
}

// In split output the first buffer takes the first extension line present and also the remaining
// line work; a second buffer is used only when both extension lines exist. Without any extension
// line one buffer is still created, since the dimension line needs a place.
TEST_F(DimensionDrawTest, SplitOutputGivesEachExtensionLineItsBuffer) {
    struct Row {
        const char* name;
        bool first;
        bool second;
        std::size_t buffers;
    };
    const std::vector<Row> rows = {
        {"both lines", true, true, 2},
        {"only the second line", false, true, 1},
        {"no extension line", false, false, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = Dimension(1);
        if (row.first) {
            d->AddExtensionLinePoint(Point2(0, -5), 0);
            d->AddExtensionLinePoint(Point2(0, 0), 0);
        }
        if (row.second) {
            d->AddExtensionLinePoint(Point2(10, -5), 1);
            d->AddExtensionLinePoint(Point2(10, 0), 1);
        }
        d->AddLinePoint(Point2(0, 0), -1, 0);
        d->AddLinePoint(Point2(10, 0), -1, 1);
        d->SetAnchor2d(Point2(5, 20));
        param.SeparateBuffers = 1;
        // A buffer is put into the list beforehand to show that drawing clears it: if it stayed,
        // the row with both lines would count 3 instead of 2.
        param.LeaderBuffers.Append(RkgCountedPtr<RkMarkupTessData>(new RkMarkupTessData()));
        const std::vector<BufferEntry> main = Draw(*d);
        ASSERT_EQ(param.LeaderBuffers.size, row.buffers) << "the list was emptied first";
        EXPECT_TRUE(OfKind(main, EntryKind::PolyLine).empty()) << "all line work goes to the buffers";
        EXPECT_EQ(OfKind(main, EntryKind::Text).size(), 1u) << "the value stays in the main buffer";
        std::size_t dimensionLines = 0;
        for (std::uint32_t i = 0; i < param.LeaderBuffers.size; ++i) {
            const std::vector<BufferEntry> entries = DecodeBuffer(*param.LeaderBuffers[static_cast<std::int32_t>(i)]);
            ASSERT_FALSE(entries.empty());
            // Each buffer has to set its colour at the start, as it cannot rely on a colour entry
            // written to another buffer.
            EXPECT_EQ(entries[0].kind, EntryKind::Color) << "buffer " << i;
            dimensionLines += OnTheLine(entries).size();
            const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
            ASSERT_FALSE(lines.empty());
            // Extension lines start at y = -5, the dimension line on y = 0.
            EXPECT_NEAR(lines[0]->raw[0].y, row.first || row.second ? -5.0 : 0.0, 1e-6);
        }
        // Summed over all buffers, the dimension line appears exactly once, so it is neither lost
        // nor repeated with the second extension line.
        EXPECT_EQ(dimensionLines, 1u);
        const std::vector<BufferEntry> first = DecodeBuffer(*param.LeaderBuffers[0]);
        EXPECT_EQ(OnTheLine(first).size(), 1u) << "the rest of the line work in buffer 0";
        // `param` outlives the row, so both settings are put back and the next row starts with an
        // empty list and split output switched off.
        param.LeaderBuffers.Clear();
        param.SeparateBuffers = 0;
    }
}

TEST_F(DimensionDrawTest, ColoursOfTheLineWork) {
    // The representation's colour (the parameter's here) for the extension
    // lines, the dimension colour for the dimension line and the leader.
    // (The value's texts take the colour their rich texts carry.)
    param.BaseTextColor[0] = 0;
    param.BaseTextColor[1] = 0;
    param.BaseTextColor[2] = 255;
    RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, Point2(5, 20));
    d->AddLeaderPoint(Point2(5, 20), -1);
    d->AddLeaderPoint(Point2(5, 1), -1);
    d->SetDimensionColor(0x0000FFu);
    // The own colour is green, yet the expected list has no green: the parameter's blue is what
    // the extension lines show.
    d->SetOwnColor(0x00FF00u);
    const std::vector<BufferEntry> entries = Draw(*d);
    struct Seen {
        std::string what;
        int rgb;
    };
    std::vector<Seen> seen;
    // A colour entry applies to the polylines after it, so the loop carries the latest one along.
    // -1 marks a polyline drawn before any colour was set, which matches no expected value.
    int current = -1;
    for (const BufferEntry& e : entries) {
        if (e.kind == EntryKind::Color) {
            // The channels are packed with red lowest, as in the setters: blue 255 gives 0xFF0000
            // and red 255 gives 0x0000FF.
            current = e.rgb[0] | e.rgb[1] << 8 | e.rgb[2] << 16;
        } else if (e.kind == EntryKind::PolyLine) {
            // The three kinds of line are told apart by height: the dimension line has both ends
            // at y = 0, the leader starts at y = 20, and the rest are extension lines starting at
            // y = -5. Comparing the lists by index also fixes the order of drawing.
            const bool flat = std::fabs(e.raw[0].y) < 1e-6 && std::fabs(e.raw.back().y) < 1e-6;
            const bool leader = std::fabs(e.raw[0].y - 20) < 1e-6;
            seen.push_back({flat ? "line" : (leader ? "leader" : "extension"), current});
        }
    }
    const std::vector<std::pair<std::string, int>> expected = {
        {"extension", 0xFF0000}, {"extension", 0xFF0000}, {"line", 0x0000FF}, {"leader", 0x0000FF}};
    ASSERT_EQ(seen.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(seen[i].what, expected[i].first) << i;
        EXPECT_EQ(seen[i].rgb, expected[i].second) << i;
    }
}

TEST_F(DimensionDrawTest, CurvilinearLineFollowsTheStoredCurve) {
    // The middle corner at (5, 3) lies off the straight connection, so the drawn polyline shows
    // whether the curve or the two line points were used.
    RkgArray<Point3> corners;
    corners.Append(Point3(0, 0, 0));
    corners.Append(Point3(5, 3, 0));
    corners.Append(Point3(10, 0, 0));
    RkgCountedPtr<RkgCurve> polyline;
    ASSERT_EQ(MakePolyline(corners, 3, polyline), 0);
    const RkgCountedPtr<RkMemoryManageableObject> curve(new RkCurve(polyline.GetPointer()));
    struct Row {
        const char* name;
        std::uint32_t type;
        bool holdsCurve;
        std::vector<Point2> expected;  // the dimension line drawn
    };
    const std::vector<Row> rows = {
        {"type 3 draws the curve", 3, true, {Point2(0, 0), Point2(5, 3), Point2(10, 0)}},
        {"type 17 draws the curve", 17, true, {Point2(0, 0), Point2(5, 3), Point2(10, 0)}},
        {"other types keep their line", 1, true, {Point2(0, 0), Point2(10, 0)}},
        {"a holder that is no curve draws no line", 3, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The reference can hold any managed object, so drawing has to find out whether it is a
        // curve. The last row stores another kind of object: type 3 then draws nothing at all and
        // does not fall back to its line points, although they are present.
        markup->dimensionLine->extraReference =
            row.holdsCurve ? curve : RkgCountedPtr<RkMemoryManageableObject>(new RkDimFunnel());
        RkgCountedPtr<RkKRiCADDimension> d = Dimension(row.type, false);
        d->AddLinePoint(Point2(0, 0), -1, 0);
        d->AddLinePoint(Point2(10, 0), -1, 1);
        const std::vector<BufferEntry> entries = Draw(*d);
        const std::vector<const BufferEntry*> lines = OfKind(entries, EntryKind::PolyLine);
        if (row.expected.empty()) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0]->raw.size(), row.expected.size());
        for (std::size_t i = 0; i < row.expected.size(); ++i) {
            ExpectAt(lines[0]->raw[i], row.expected[i].x, row.expected[i].y);
        }
    }
}

TEST_F(DimensionDrawTest, SecondValueOnOneLineOrBelow) {
    // The union of the two value frames is taken in the main value's frame:
    // on one line the second frame stands shifted by the first width and the
    // spacing unit, below the line it hangs under the first.
    struct Row {
        const char* name;
        std::uint32_t mode;
        bool oneLine;
        bool separator;
    };
    const std::vector<Row> rows = {
        {"mode 3: one line", 3, true, false},
        {"mode 5: one line", 5, true, false},
        {"mode 2: below, with a separator", 2, false, true},
        {"mode 1: below", 1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkgCountedPtr<RkKRiCADDimension> d = Straight(-1, -1, Point2(5, 20));
        const RkStringWithFont none;
        // The closing 0 makes this the second value. "22" is chosen to be wider than the main
        // value "1", so the assertions below can tell which of the two widths was used.
        d->SetValue(1.0, RkStringWithFont(RkString(u"22")), 255, 0, 2.0, 0, 0, 0, 0, none, none, none, none, none,
                    none, 0);
        d->secondValueMode = row.mode;
        const std::vector<BufferEntry> entries = Draw(*d, std::to_string(&row - rows.data()));
        const float w1 = d->mainValue->totalWidth;
        const float w2 = d->secondValue->totalWidth;
        ASSERT_GT(w1, 0.0f);
        ASSERT_GT(w2, w1);
        if (row.oneLine) {
            EXPECT_FLOAT_EQ(d->firstValueTextWidth, w1);
            EXPECT_FLOAT_EQ(d->valueTextWidth, w1 + w2);
            // Traced with w1 = 1, w2 = 2 and a spacing of 0.5: the second frame is centred at 1.5
            // from the main one and reaches 1.5 + 1 = 2.5, the main frame begins at -0.5, so the
            // united width is 3. The text width above is the plain sum w1 + w2, without the
            // spacing.
            const double shift = w1 + d->SpacingUnit;
            EXPECT_NEAR(markup->frameWidth, shift + w2 / 2 + w1 / 2, 1e-5);
            EXPECT_NEAR(markup->frameHeight, d->mainValue->blockHeight, 1e-5);
        } else {
            // Stacked blocks share one centre, so the wider second block alone gives the width,
            // and the heights add up.
            EXPECT_FLOAT_EQ(d->valueTextWidth, w2);
            EXPECT_NEAR(markup->frameWidth, w2, 1e-5);
            EXPECT_NEAR(markup->frameHeight, d->mainValue->blockHeight + d->secondValue->blockHeight, 1e-5);
        }
        // The separator: the main block's width on its base line at y = 20.
        std::size_t separators = 0;
        // Only the separator can lie at the anchor's height of 20: the extension lines end at y =
        // 0 and the dimension line runs along it. It is as long as the main value, not as the
        // wider second one.
        for (const BufferEntry* e : OfKind(entries, EntryKind::PolyLine)) {
            if (e->raw.size() == 2 && std::fabs(e->raw[0].y - 20) < 1e-6) {
                ++separators;
                ExpectAt(e->raw[0], 5 - w1 / 2, 20);
                ExpectAt(e->raw[1], 5 + w1 / 2, 20);
            }
        }
        EXPECT_EQ(separators, row.separator ? 1u : 0u);
    }
}

}  // namespace

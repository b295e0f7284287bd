// Arrow markups: a leader drawn from the markup's position with a terminator
// at each end, turned along the leader's first and last segments.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupSymbol.h"
#include "markup/kinds/RkMarkupText.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiArrow.h"
#include "markup/representation/leaders/RkKRiLeaderArrow.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupFixtures.h"
#include "support/MarkupSvg.h"
#include "support/SessionTest.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;
using palvex::test::Leader;
using palvex::test::LeaderPoint;
using palvex::test::Position2d;

// Every entry but the colours, as placed points.
std::vector<std::vector<Point3>> Geometry(const RkMarkupTessData& buffer) {
    // Colour entries are dropped, so a comparison covers shapes and their order but says nothing
    // about the colours they are drawn in.
    std::vector<std::vector<Point3>> shapes;
    for (const BufferEntry& entry : DecodeBuffer(buffer)) {
        if (entry.kind != EntryKind::Color) {
            shapes.push_back(entry.placed);
        }
    }
    return shapes;
}

// Compares entry by entry and point by point, so the expected buffer must be filled in the same
// order as the representation draws. The ASSERT lines leave only this helper when they fail; the
// calling test goes on.
void ExpectSameGeometry(const RkMarkupTessData& actual, const RkMarkupTessData& expected, const char* name) {
    const auto a = Geometry(actual);
    const auto e = Geometry(expected);

    // The counts must match before the loops index both lists with the same i and j, or the
    // shorter list would be read past its end.
    ASSERT_EQ(a.size(), e.size()) << name;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].size(), e[i].size()) << name << " entry " << i;
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            EXPECT_NEAR(a[i][j].x, e[i][j].x, 1e-5) << name << " entry " << i << " point " << j;
            EXPECT_NEAR(a[i][j].y, e[i][j].y, 1e-5) << name << " entry " << i << " point " << j;
            EXPECT_NEAR(a[i][j].z, e[i][j].z, 1e-5) << name << " entry " << i << " point " << j;
        }
    }
}

// Each test gets its own fixture object, so a change to `parameters` in one test does not reach
// the next. Set it before BuildFromMarkup and Draw, since both are handed the same object.
class LeaderArrowTest : public palvex::test::SessionTest {
protected:
    // An arrow markup at the list's first point whose one leader runs through
    // `points` (far end first, as the list holds them) with the two end
    // symbols (kind 17 filled arrow, kind 15 closed arrow, size 2).
    RkgCountedPtr<RkMarkup> ArrowMarkup(std::initializer_list<LeaderPoint> points, std::uint8_t secondFlag = 0,
                                        double firstSize = 2.0) {
        RkgCountedPtr<RkMarkupArrow> markup(new RkMarkupArrow());
        // An empty list still gives a placed markup, at (3, 4), but one without any leader.
        // WithoutLeadersOneArrowAtThePosition relies on both.
        const LeaderPoint first = points.size() != 0 ? *points.begin() : LeaderPoint{3, 4};
        (void)markup->SetPosition(Position2d(first.x, first.y));
        if (points.size() != 0) {
            std::vector<LeaderPoint> reversed(points.begin(), points.end());
            RkgCountedPtr<RkMarkupLeader> leader(new RkMarkupLeader());
            // The vector keeps the caller's order; this loop is what reverses it. For {0, 0}, {10,
            // 0} the leader receives (10, 0) and then (0, 0), and the representation draws the
            // polyline from (0, 0) to (10, 0) again.
            for (auto it = reversed.rbegin(); it != reversed.rend(); ++it) {
                (void)leader->AddPosition(Position2d(it->x, it->y));
            }
            (void)markup->AddLeader(leader.GetPointer());
        }
        markup->SetFirstSymbol(new RkLeaderSymbol(17, firstSize, 30.0));
        markup->SetSecondSymbol(new RkLeaderSymbol(15, 2.0, 30.0));
        // With 0 the second arrow sits at the last point of the list; with 1 it shares the first
        // point with the first arrow.
        markup->SetSecondFlag(secondFlag);
        return RkgCountedPtr<RkMarkup>(markup.GetPointer());
    }

    // The buffer of the representation drawn with the parameter.
    RkMarkupTessData Draw(RkKRiLeaderArrow& representation) {
        // Buffer and state are new on each call, so the result holds this one drawing and can be
        // compared from its first entry.
        RkMarkupTessData buffer;
        RkKGraphicState state;
        representation.GenerateGraphics(buffer, parameters, state);
        // Drawing must leave one matrix on the stack, so whatever it pushes for the arrows has to
        // be popped again, also when it returns early without a placement.
        EXPECT_EQ(state.MatrixDepth(), 1u);
        return buffer;
    }

    // A terminator of `arrow`'s shape drawn at `at` turned by `degrees`, in a
    // frame scaled by `scale`.
    static void ExpectedArrow(RkMarkupTessData& buffer, const RkKRiArrow& arrow, const Point3& at, double degrees,
                              double scale, float size) {
        // The order matters. Translating after scaling puts the offset in the scaled frame, so
        // (10, 0) at scale 2 lands at x = 20, and rotating last turns the arrow about its own tip
        // instead of swinging it around the origin.
        RkKGraphicState state;
        state.Scale(scale, scale, scale);
        state.Translate(at.x, at.y, 0.0);
        state.RotateZ(degrees);
        (void)arrow.Draw(buffer, state, size);
    }

    static void ExpectedPolyline(RkMarkupTessData& buffer, const std::vector<Point3>& points, double scale) {
        buffer.BeginPolyLine();
        for (const Point3& p : points) {
            // AddPolyLinePoint gets no graphic state, so the scale is multiplied in by hand to
            // agree with the frame of ExpectedArrow.
            buffer.AddPolyLinePoint(Point3(p.x * scale, p.y * scale, 0.0));
        }
        buffer.EndPolyLine();
    }

    RkMarkupTessParam parameters = palvex::test::FixedHeightParameter();
};

TEST_F(LeaderArrowTest, TerminatorsTurnAlongTheirSegments) {
    parameters.ArrowSize = 2.0f;
    const struct {
        const char* name;
        std::vector<Point3> points;
        std::uint8_t secondAtStart;
        // Direction from the first point to the second, in degrees counterclockwise from the x
        // axis: (0, 0) to (0, -10) gives 270.
        double firstDegrees;
        // Direction from the arrow's own end back into the leader. For a last segment from (10, 0)
        // up to (10, 10) that is straight down, 270. At the start it equals the first angle, and
        // coincident points have no direction and give 0.
        double secondDegrees;
        std::size_t secondAt;
    } rows[] = {
        {"east", {{0, 0, 0}, {10, 0, 0}}, 0, 0.0, 180.0, 1},
        {"south", {{0, 0, 0}, {0, -10, 0}}, 0, 270.0, 90.0, 1},
        {"up at the end", {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}}, 0, 0.0, 270.0, 2},
        {"second at start", {{0, 0, 0}, {10, 5, 0}, {10, 10, 0}}, 1, std::atan2(5.0, 10.0) * 180.0 / M_PI,
         std::atan2(5.0, 10.0) * 180.0 / M_PI, 0},
        {"coincident", {{2, 2, 0}, {2, 2, 0}}, 0, 0.0, 0.0, 1},
    };
    for (const auto& row : rows) {
        RkgCountedPtr<RkMarkup> markup;
        // An initializer list cannot be made from a vector of run-time length, so each length is
        // spelled out. A row must therefore have two or three points; any other count would reach
        // the branch that reads three.
        if (row.points.size() == 2) {
            markup = ArrowMarkup({{row.points[0].x, row.points[0].y}, {row.points[1].x, row.points[1].y}},
                                 row.secondAtStart);
        } else {
            markup = ArrowMarkup({{row.points[0].x, row.points[0].y},
                                  {row.points[1].x, row.points[1].y},
                                  {row.points[2].x, row.points[2].y}},
                                 row.secondAtStart);
        }
        RkKRiLeaderArrow arrow;
        ASSERT_EQ(arrow.BuildFromMarkup(markup, parameters), 0) << row.name;
        // Both arrows are dereferenced below, so the test has to stop here if one is missing.
        ASSERT_FALSE(arrow.FirstArrow().IsNull());
        ASSERT_FALSE(arrow.SecondArrow().IsNull());
        // The symbol codes are translated while reading: 17 becomes arrow kind 2 and 15 becomes
        // kind 1.
        EXPECT_EQ(arrow.FirstArrow()->kind, 2);
        EXPECT_EQ(arrow.SecondArrow()->kind, 1);
        EXPECT_EQ(arrow.IsSecondAtStart(), row.secondAtStart);
        const RkMarkupTessData drawn = Draw(arrow);
        // `row` is a reference into the array, so the pointer difference is the row's index and
        // each row gets a name of its own.
        palvex::test::WriteMarkupSvgOfTest(drawn, std::to_string(&row - rows));

        RkMarkupTessData expected;
        // First arrow, second arrow, then the leader: this is the drawing order, and the
        // comparison goes by index.
        ExpectedArrow(expected, *arrow.FirstArrow(), row.points[0], row.firstDegrees, 1.0, 2.0f);
        ExpectedArrow(expected, *arrow.SecondArrow(), row.points[row.secondAt], row.secondDegrees, 1.0, 2.0f);
        ExpectedPolyline(expected, row.points, 1.0);
        ExpectSameGeometry(drawn, expected, row.name);
    }
}

// The markup carries a second symbol too, yet without a leader only the first arrow is expected,
// at the markup's position and turned by the angle of the main placement.
TEST_F(LeaderArrowTest, WithoutLeadersOneArrowAtThePosition) {
    RkgCountedPtr<RkMarkup> markup = ArrowMarkup({});
    RkKRiLeaderArrow arrow;
    ASSERT_EQ(arrow.BuildFromMarkup(markup, parameters), 0);
    ASSERT_FALSE(arrow.GetMainPlacement().IsNull());
    arrow.GetMainPlacement()->Angle = 30.0f;
    const RkMarkupTessData drawn = Draw(arrow);
    RkMarkupTessData expected;
    // The size 1 passed here has no effect, because the arrow brings its own size 2 from the
    // symbol; the next check confirms that value.
    ExpectedArrow(expected, *arrow.FirstArrow(), Point3(3, 4, 0), 30.0, 1.0, 1.0f);
    ASSERT_EQ(arrow.FirstArrow()->size, 2.0);
    // The arrow alone: no leader polyline.
    ExpectSameGeometry(drawn, expected, "no leaders");
}

TEST_F(LeaderArrowTest, SizesAndScale) {
    // Scale 2 and arrow size 3: the terminator gets 3 x 2 x 2 = 12 in a frame
    // already scaled by 2.
    parameters.ArrowSize = 3.0f;
    // TextScale counts only while UseTextScale is set, so both are needed to get the factor 2.
    parameters.TextScale = 2.0;
    parameters.UseTextScale = 1;
    RkKRiLeaderArrow scaled;
    ASSERT_EQ(scaled.BuildFromMarkup(ArrowMarkup({{0, 0}, {10, 0}}), parameters), 0);
    // Arrows without a size of their own take the one handed to them.
    scaled.FirstArrow()->hasSize = 0;
    // The flags are cleared on the arrow objects themselves, before the expected and the actual
    // drawing, so both use the size handed to Draw instead of the symbol's 2.
    scaled.SecondArrow()->hasSize = 0;
    RkMarkupTessData expected;
    // The position is given unscaled, as the frame applies the 2 itself. For the second arrow x =
    // 10 becomes 20, the end of the scaled leader.
    ExpectedArrow(expected, *scaled.FirstArrow(), Point3(0, 0, 0), 0.0, 2.0, 12.0f);
    ExpectedArrow(expected, *scaled.SecondArrow(), Point3(10, 0, 0), 180.0, 2.0, 12.0f);
    ExpectedPolyline(expected, {{0, 0, 0}, {10, 0, 0}}, 2.0);
    ExpectSameGeometry(Draw(scaled), expected, "scale 2");

    // A symbol of size 0 gives the arrow its own size 0: its shape collapses
    // onto the tip, whatever the parameter's size.
    parameters.UseTextScale = 0;
    // With UseTextScale cleared the leftover TextScale of 2 is ignored, which is why the tips are
    // looked for at the unscaled points (5, 5) and (15, 5).
    RkKRiLeaderArrow collapsed;
    ASSERT_EQ(collapsed.BuildFromMarkup(ArrowMarkup({{5, 5}, {15, 5}}, 0, 0.0), parameters), 0);
    // The helper takes a size for the first symbol only; the second is built with 2 and has to be
    // set to 0 here.
    collapsed.SecondArrow()->SetSize(0.0);
    ASSERT_EQ(collapsed.FirstArrow()->hasSize, 1);
    EXPECT_EQ(collapsed.FirstArrow()->size, 0.0);
    const std::vector<BufferEntry> entries = DecodeBuffer(Draw(collapsed));
    // Without this flag the loop would also pass when no arrow was drawn at all.
    bool sawTip = false;
    for (const BufferEntry& entry : entries) {
        if (entry.kind == EntryKind::Color || entry.placed.size() == 2) {
            continue;  // the leader polyline
        }
        for (const Point3& p : entry.placed) {
            sawTip = true;
            const bool atFirst = std::fabs(p.x - 5.0) < 1e-6 && std::fabs(p.y - 5.0) < 1e-6;
            const bool atSecond = std::fabs(p.x - 15.0) < 1e-6 && std::fabs(p.y - 5.0) < 1e-6;
            EXPECT_TRUE(atFirst || atSecond) << p.x << ", " << p.y;
        }
    }
    EXPECT_TRUE(sawTip);
}

// Covers the type numbers, how codes become arrow kinds, what copies share, and the state left
// behind by input that cannot be read or drawn.
TEST_F(LeaderArrowTest, ReadingSettersAndCopies) {
    RkKRiLeaderArrow arrow;
    EXPECT_EQ(arrow.GetType(), 13u);
    EXPECT_TRUE(arrow.IsOfType(13));
    EXPECT_TRUE(arrow.IsOfType(1));
    EXPECT_FALSE(arrow.IsOfType(7));
    // A null markup is reported by the return value -1, whereas a markup of the wrong kind raises,
    // as checked further down.
    EXPECT_EQ(arrow.BuildFromMarkup(RkgCountedPtr<RkMarkup>(), parameters), -1);

    // Kinds by their low byte: 20 and up, and no-arrow codes, have no shape.
    const struct {
        std::int32_t kind;
        std::uint8_t stored;
    } kinds[] = {{0, 0}, {19, 19}, {20, 255}, {-1, 255}, {0x105, 5}};
    for (const auto& row : kinds) {
        // Size 0 and angle 0 are passed on purpose: both still count as set, so hasSize and
        // hasAngle are 1 afterwards.
        arrow.SetFirstArrow(row.kind, 0.0, 0.0, 7);
        // Only the low byte decides: 0x105 is 261, its low byte is 5, so 5 is stored. For -1 the
        // low byte is 255, which is above 19 and stays 255.
        EXPECT_EQ(arrow.FirstArrow()->kind, row.stored) << row.kind;
        EXPECT_EQ(arrow.FirstArrow()->hasSize, 1);
        EXPECT_EQ(arrow.FirstArrow()->hasAngle, 1);
    }
    EXPECT_EQ(arrow.GetFirstFlag(), 7);

    // A symbol code without an arrow kind: kind 255.
    RkgCountedPtr<RkMarkupArrow> markup(new RkMarkupArrow());
    (void)markup->SetPosition(Position2d(1, 1));
    markup->SetFirstSymbol(new RkLeaderSymbol(3, 2.0, 45.0));
    RkKRiLeaderArrow read;
    ASSERT_EQ(read.BuildFromMarkup(RkgCountedPtr<RkMarkup>(markup.GetPointer()), parameters), 0);
    EXPECT_EQ(read.FirstArrow()->kind, RkKRiArrow::kNoShape);
    // The size is read even though the symbol has no arrow shape, so a size does not prove there
    // is something to draw.
    EXPECT_EQ(read.FirstArrow()->size, 2.0);
    EXPECT_TRUE(read.SecondArrow().IsNull());
    EXPECT_EQ(read.GetPositionPoint3d().x, 1.0);

    // Copies share the arrows.
    const RkKRiLeaderArrow copy(read);
    // The pointers are equal, so changing an arrow through one representation changes it for its
    // copies as well. The position is checked by value.
    EXPECT_EQ(copy.FirstArrow().GetPointer(), read.FirstArrow().GetPointer());
    RkKRiLeaderArrow assigned;
    assigned = read;
    EXPECT_EQ(assigned.FirstArrow().GetPointer(), read.FirstArrow().GetPointer());
    EXPECT_EQ(assigned.GetPositionPoint3d().x, 1.0);

    // Another markup kind raises after its leaders were read.
    RkgCountedPtr<RkMarkup> text(new RkMarkupText());
    (void)text->SetPosition(Position2d(2, 2));
    RkKRiLeaderArrow wrong;
    EXPECT_THROW((void)wrong.BuildFromMarkup(text, parameters), RkStrongAssertFailed);
    // No leader was added to the text, yet the count is 1 after the exception: the object keeps
    // what was read before the raise.
    EXPECT_EQ(wrong.LinkPart().GetLeaderCount(), 1);

    // No main placement: nothing drawn.
    RkKRiLeaderArrow unplaced;
    // Kind 0 has a shape, so the empty buffer below comes from the missing placement and not from
    // the arrow.
    unplaced.SetFirstArrow(0, 1.0, 30.0, 0);
    EXPECT_EQ(Draw(unplaced).Codes().size, 0u);
}

}  // namespace

// Plane geometry shared by the dimension layouts: angles, side tests, points
// on segments and arcs, the bent polyline end, graphics attributes, the frame
// type and value kind maps, and the Point2 instances of the dynamic array.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/RkGraphics.h"
#include "base/util/RoundToInt.h"
#include "geometry/RkMatrix.h"
#include "markup/representation/dimensions/MarkupGeometry.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "session/RkStepSession.h"
#include "support/RkStringText.h"
#include "support/SessionTest.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::Utf8;

constexpr double kPi = 3.14159265358979323846;

RkgArray<Point2> Points(const std::vector<Point2>& points) {
    RkgArray<Point2> array;
    for (const Point2& p : points) {
        array.Append(p);
    }
    return array;
}

// One check with its result as a double. Yes/no answers are coded as 1 and 0 so that they share a
// table with angles and rounded numbers.
struct ScalarRow {
    const char* name;
    std::function<double()> compute;
    double expected;
};

TEST(MarkupGeometry, ScalarResults) {
    // Each helper returns a second lambda that holds its inputs by value. The call under test
    // therefore runs in the loop at the end, where a mismatch is reported with the row's name.
    const auto angle = [](double x, double y) { return [x, y] { return Vector2AngleDegrees(Point2(x, y)); }; };
    const auto round = [](double x) { return [x] { return static_cast<double>(RoundToInt(x)); }; };
    const auto frame = [](std::int32_t kind) { return [kind] { return double(DimensionFrameType(kind)); }; };
    const auto radian = [](std::int32_t kind) { return [kind] { return IsRadianValueKind(kind) ? 1.0 : 0.0; }; };
    // The segment is fixed from (0, 0) to (10, 0) and only the tested point varies. Both ends
    // count as on it, while 10.5 and -1 on the same line do not.
    const auto onSegment = [](Point2 c) {
        return [c] { return IsPointOnSegment2d(Point2(0, 0), Point2(10, 0), c) ? 1.0 : 0.0; };
    };
    const auto nested = [](Point2 c, Point2 d) {
        return [c, d] { return AreSegmentsNested(Point2(0, 0), Point2(10, 0), c, d) ? 1.0 : 0.0; };
    };
    // Measures from the fixed point (1, 1, 0) to b. A refusal becomes -100, which is no angle, and
    // the start value of -1 exposes a call that returns true without writing its result.
    const auto toXAxis = [](Point3 b) {
        return [b] {
            double result = -1.0;
            return DirectionAngleToXAxis(Point3(1, 1, 0), b, result) ? result : -100.0;
        };
    };
    // Vector2AngleDegrees counts counter-clockwise from +x, so (1, -1) gives 315, and a y of
    // -1e-13 is taken as zero instead of turning the answer to 270. Halves round upwards: 2.5
    // gives 3 but -2.5 gives -2. Frame kinds 9 and -1, just outside 0 to 8, fall back to 1, the
    // same answer as kind 5. DirectionAngleToXAxis answers in radians: from (1, 1) to (-4, 1) the
    // direction is (-5, 0), which gives pi.
    const std::vector<ScalarRow> rows = {
        {"angle of a tiny negative y", angle(0, -1e-13), 0.0},
        {"angle of -x", angle(-1, 0), 180.0},
        {"angle of -y", angle(0, -2), 270.0},
        {"angle of (1, -1)", angle(1, -1), 315.0},
        {"angle of (-1, 1)", angle(-1, 1), 135.0},
        {"round 2.5", round(2.5), 3.0},
        {"round -2.5", round(-2.5), -2.0},
        {"round 2.4", round(2.4), 2.0},
        {"round -2.6", round(-2.6), -3.0},
        {"frame kind 0", frame(0), 0},
        {"frame kind 1", frame(1), 3},
        {"frame kind 2", frame(2), 54},
        {"frame kind 3", frame(3), 55},
        {"frame kind 4", frame(4), 52},
        {"frame kind 5", frame(5), 1},
        {"frame kind 6", frame(6), 10},
        {"frame kind 7", frame(7), 7},
        {"frame kind 8", frame(8), 56},
        {"frame kind 9", frame(9), 1},
        {"frame kind -1", frame(-1), 1},
        {"radian kind 0", radian(0), 1},
        {"radian kind 1", radian(1), 0},
        {"radian kind 2", radian(2), 0},
        {"radian kind 3", radian(3), 1},
        {"radian kind 4", radian(4), 0},
        {"on segment: c = a", onSegment(Point2(0, 0)), 1},
        {"on segment: c = b", onSegment(Point2(10, 0)), 1},
        {"on segment: inside", onSegment(Point2(4, 0)), 1},
        {"on segment: beyond b on the ray", onSegment(Point2(10.5, 0)), 0},
        {"on segment: behind a", onSegment(Point2(-1, 0)), 0},
        {"on segment: off the line", onSegment(Point2(5, 0.01)), 0},
        {"nested: inside", nested(Point2(2, 0), Point2(8, 0)), 1},
        {"nested: inside, reversed", nested(Point2(8, 0), Point2(2, 0)), 1},
        {"nested: overlapping past b", nested(Point2(2, 0), Point2(12, 0)), 0},
        {"nested: reversed overlap is swapped first", nested(Point2(12, 0), Point2(2, 0)), 0},
        {"to X axis: +y", toXAxis(Point3(1, 3, 0)), kPi / 2},
        {"to X axis: -x", toXAxis(Point3(-4, 1, 0)), kPi},
        {"to X axis: +x", toXAxis(Point3(2, 1, 0)), 0.0},
        {"to X axis: same point", toXAxis(Point3(1, 1, 0)), -100.0},
    };
    for (const ScalarRow& row : rows) {
        EXPECT_NEAR(row.compute(), row.expected, 1e-12) << row.name;
    }
}

TEST(MarkupGeometry, TurnsAndPolylineSides) {
    // The cross product decides: (1, 0) x (0, -1) is -1, a clockwise turn, while the next two
    // cases give +1 and 0. Only a negative value counts.
    EXPECT_TRUE(IsClockwise2d(Point2(0, 0), Point2(1, 0), Point2(0, -1)));
    EXPECT_FALSE(IsClockwise2d(Point2(0, 0), Point2(1, 0), Point2(0, 1)));
    EXPECT_FALSE(IsClockwise2d(Point2(0, 0), Point2(1, 0), Point2(2, 0))) << "collinear is not clockwise";

    const RkgArray<Point2> a = Points({Point2(0, 0), Point2(10, 0)});
    const RkgArray<Point2> above = Points({Point2(0, 5), Point2(3, 5)});
    const RkgArray<Point2> below = Points({Point2(0, -5), Point2(3, -5)});
    const RkgArray<Point2> single = Points({Point2(3, -5)});
    // (a[1] - a[0]) x (a[1] - b[last]): (10, 0) x (7, -5) has z -50.
    EXPECT_TRUE(PolylineEndsTurnClockwise(a, above));
    // Here the last point is (3, -5), so (10, 0) x (7, 5) has z +50 and the turn is the other way.
    EXPECT_FALSE(PolylineEndsTurnClockwise(a, below));
    // With one point there is no a[1] to form a segment from, and the answer is false.
    EXPECT_FALSE(PolylineEndsTurnClockwise(single, above));
    EXPECT_FALSE(PolylineEndsTurnClockwise(a, single));
}

TEST(MarkupGeometry, MovePointAlongArc) {
    struct Row {
        const char* name;
        double radius;
        Point2 direction;
        double arcLength;
        Point2 expected;
    };
    // The turn is arc length divided by radius, and the direction picks the side: 5 pi over 10 is
    // a quarter turn. In the last row 5 pi over 5 is a half turn, and the result lies at the given
    // radius of 5 although the start point is 10 from the centre. Radius 0 has no such quotient
    // and gives back the start point.
    const std::vector<Row> rows = {
        {"radius 0 keeps the point", 0.0, Point2(0, 1), 5.0, Point2(10, 0)},
        {"counter-clockwise quarter", 10.0, Point2(0, 1), 5.0 * kPi, Point2(0, 10)},
        {"clockwise quarter", 10.0, Point2(0, -1), 5.0 * kPi, Point2(0, -10)},
        {"half turn, radius 5 about the centre", 5.0, Point2(0, 1), 5.0 * kPi, Point2(-5, 0)},
    };
    for (const Row& row : rows) {
        // A value that no row expects, so a call that leaves out unwritten fails, also in the
        // radius 0 row.
        Point2 out(-99, -99);
        MovePointAlongArc(Point2(0, 0), Point2(10, 0), row.radius, row.direction, out, row.arcLength);
        EXPECT_NEAR(out.x, row.expected.x, 1e-9) << row.name;
        EXPECT_NEAR(out.y, row.expected.y, 1e-9) << row.name;
    }
}

TEST(MarkupGeometry, BendPolylineEnd) {
    struct Row {
        const char* name;
        std::vector<Point2> points;
        bool reverse;
        double angle;
        std::vector<Point2> expected;
    };
    // The last point is replaced by one moved sideways by the height, and two bend points go in
    // before it, so 2 points become 4 and 3 become 5. Reversing sends the offset to -y. At angle 0
    // the tangent is 0, s = 10 - 0 - 1 = 9, and the rise from (9, 0) to (9, 2) is upright. A
    // single point, or a last segment of only 1e-13, has no usable direction and stays as it was.
    const std::vector<Row> rows = {
        // d 10, u (-1, 0), height 2, step 1, tan 45 = 1: s = 10 - 2 - 1 = 7.
        {"two points", {Point2(0, 0), Point2(10, 0)}, false, 45.0,
         {Point2(0, 0), Point2(7, 0), Point2(9, 2), Point2(10, 2)}},
        {"reversed direction", {Point2(0, 0), Point2(10, 0)}, true, 45.0,
         {Point2(0, 0), Point2(7, 0), Point2(9, -2), Point2(10, -2)}},
        {"earlier points kept", {Point2(-5, -5), Point2(0, 0), Point2(10, 0)}, false, 0.0,
         {Point2(-5, -5), Point2(0, 0), Point2(9, 0), Point2(9, 2), Point2(10, 2)}},
        {"one point unchanged", {Point2(3, 4)}, false, 45.0, {Point2(3, 4)}},
        {"coincident end unchanged", {Point2(0, 0), Point2(10, 0), Point2(10, 1e-13)}, false, 45.0,
         {Point2(0, 0), Point2(10, 0), Point2(10, 1e-13)}},
    };
    for (const Row& row : rows) {
        // A fresh array per row, because the call edits its points in place.
        RkgArray<Point2> points = Points(row.points);
        const std::uint32_t count = BendPolylineEnd(Point2(0, 1), row.reverse, row.angle, 1.0, 2.0, points);
        // The returned count and the array's own size must agree. Both checks stop the test, since
        // the loop below indexes both arrays by that size.
        ASSERT_EQ(count, row.expected.size()) << row.name;
        ASSERT_EQ(points.size, row.expected.size()) << row.name;
        for (std::uint32_t i = 0; i < points.size; ++i) {
            EXPECT_NEAR(points.data[i].x, row.expected[i].x, 1e-12) << row.name << " point " << i;
            EXPECT_NEAR(points.data[i].y, row.expected[i].y, 1e-12) << row.name << " point " << i;
        }
    }
    // Near 90 degrees the tangent outgrows the segment: the inserted point
    // lands beyond q (kept as the layouts expect it).
    RkgArray<Point2> steep = Points({Point2(0, 0), Point2(10, 0)});
    // The tangent of 89.9 degrees is about 573, so s = 10 - 1146 - 1, roughly -1137, and the first
    // inserted point gets a negative x.
    ASSERT_EQ(BendPolylineEnd(Point2(0, 1), false, 89.9, 1.0, 2.0, steep), 4u);
    EXPECT_LT(steep.data[1].x, 0.0);
}

TEST(MarkupGeometry, TransformPointInPlace) {
    double m[16] = {};
    // Column order: a rotation of 90 degrees about Z, a scale of 2 in Z and a
    // translation (1, 2, 3).
    m[1] = 1.0;
    // m[1] feeds x into y and m[4] feeds y, negated, into x, so (3, 5, 7) becomes (-5, 3, 14).
    // With the translation added it is (-4, 5, 17).
    m[4] = -1.0;
    m[10] = 2.0;
    m[12] = 1.0;
    m[13] = 2.0;
    m[14] = 3.0;
    m[15] = 1.0;
    // Without translation only the rotation and scale apply, as for a direction; with it, m[12] to
    // m[14] are added.
    for (const bool translate : {false, true}) {
        const Point3 in(3.0, 5.0, 7.0);
        Point3 separate;
        Matrix4TransformPoint(m, in, separate, translate);
        Point3 same = in;
        // Input and output are the same object here. If x were stored before y is computed, y
        // would come from the new x and be -5 instead of 3.
        Matrix4TransformPoint(m, same, same, translate);
        const double t = translate ? 1.0 : 0.0;
        EXPECT_DOUBLE_EQ(separate.x, -5.0 + t);
        EXPECT_DOUBLE_EQ(separate.y, 3.0 + 2 * t);
        EXPECT_DOUBLE_EQ(separate.z, 14.0 + 3 * t);
        // Exact equality is right here, because both calls do the same arithmetic on the same
        // numbers.
        EXPECT_EQ(same.x, separate.x);
        EXPECT_EQ(same.y, separate.y);
        EXPECT_EQ(same.z, separate.z);
    }
}

TEST(MarkupGeometry, PointArithmeticAliases) {
    Point2 a(1.5, -2.0);
    Point2 copy(0, 0);
    // Comparing addresses shows that the call returns the target itself and not a copy, so calls
    // can be chained.
    EXPECT_EQ(&Point2CopyConstruct(copy, a), &copy);
    EXPECT_TRUE(Point2Equal(copy, a));
    EXPECT_EQ(&Vector2AddInPlace(a, Point2(0.5, 1.0)), &a);
    EXPECT_TRUE(Point2Equal(a, Point2(2.0, -1.0)));
    // Source and target are the same point, so scaling must also work in place: (2, -1) becomes
    // (6, -3).
    Vector2ScaleInto(a, 3.0, a);
    EXPECT_TRUE(Point2Equal(a, Point2(6.0, -3.0)));
    Point2 out;
    Vector2DivideInto(a, 2.0, out);
    EXPECT_TRUE(Point2Equal(out, Point2(3.0, -1.5)));
    // A zero divisor is not caught: 6 / 0 and -3 / 0 follow floating-point rules and give plus and
    // minus infinity. Callers have to rule out zero themselves.
    Vector2DivideInto(a, 0.0, out);
    EXPECT_TRUE(std::isinf(out.x) && out.x > 0 && std::isinf(out.y) && out.y < 0);
}

TEST(MarkupGeometry, Point2ArrayAssignmentAndInsertion) {
    RkgArray<Point2> target;
    // Room for ten is set aside so that the three-element assignment fits without new storage.
    target.Reserve(10);
    const RkgArray<Point2> small = Points({Point2(1, 2), Point2(3, 4), Point2(5, 6)});
    target = small;
    EXPECT_EQ(target.capacity, 10u) << "enough room: the storage is kept";
    ASSERT_EQ(target.size, 3u);
    EXPECT_TRUE(Point2Equal(target.data[2], Point2(5, 6)));

    // Twelve elements exceed the ten available, which forces new storage on assignment. The new
    // capacity follows the source's size, not its capacity.
    RkgArray<Point2> big;
    for (int i = 0; i < 12; ++i) {
        big.Append(Point2(i, -i));
    }
    target = big;
    EXPECT_EQ(target.capacity, 12u) << "replaced by exactly the source size";
    ASSERT_EQ(target.size, 12u);
    EXPECT_TRUE(Point2Equal(target.data[11], Point2(11, -11)));

    // Assigning through a reference makes this a self-assignment. Freeing or clearing the target
    // first would destroy the source, so the size has to survive.
    const RkgArray<Point2>& itself = target;
    target = itself;
    EXPECT_EQ(target.size, 12u);

    // An empty source gives the storage back entirely, unlike the smaller source above, which left
    // the capacity at ten. Pointers into data do not outlive such an assignment.
    const RkgArray<Point2> empty;
    target = empty;
    EXPECT_EQ(target.data, nullptr);
    EXPECT_EQ(target.capacity, 0u);
    EXPECT_EQ(target.size, 0u);

    RkgArray<Point2> grown = Points({Point2(1, 1), Point2(2, 2)});
    // An index past the end is allowed. The array grows to index + 1, here from 2 to 6, and
    // elements 2 to 4 are filled with zero points.
    grown.InsertAt(5, Point2(7, 8));
    ASSERT_EQ(grown.size, 6u);
    EXPECT_TRUE(Point2Equal(grown.data[5], Point2(7, 8)));
    EXPECT_TRUE(Point2Equal(grown.data[1], Point2(2, 2)));
    EXPECT_TRUE(Point2Equal(grown.data[3], Point2(0, 0))) << "the gap holds zero points";

    RkgArray<Point2> full;
    full.SetCapacity(5);
    for (int i = 0; i < 5; ++i) {
        full.Append(Point2(i, 0));
    }
    // The array is full, so this insertion has to grow it and move the tail in one go: old element
    // 1 lands at 2 and old element 4 at 5.
    full.InsertAt(1, Point2(9, 9));
    EXPECT_EQ(full.capacity, 10u) << "five elements grow by five";
    ASSERT_EQ(full.size, 6u);
    EXPECT_TRUE(Point2Equal(full.data[1], Point2(9, 9)));
    EXPECT_TRUE(Point2Equal(full.data[2], Point2(1, 0)));
    EXPECT_TRUE(Point2Equal(full.data[5], Point2(4, 0)));
}

// The styled record needs the session's colour and line style tables, so this test runs on a
// session fixture and not as a plain TEST.
class MarkupGraphicsAttributes : public palvex::test::SessionTest {};

TEST_F(MarkupGraphicsAttributes, RecordOrNone) {
    // The start values differ from what the first call should write, so both a missing write and
    // an unwanted one show up. Colour is the one output that may stay as the caller set it.
    std::uint32_t rgb = 0x123456;
    std::uint32_t hidden = 7;
    std::uint32_t layer = 0;
    RkString text("stale");
    GetGraphicsAttributes(nullptr, rgb, hidden, text, layer);
    EXPECT_EQ(rgb, 0x123456u) << "no record leaves the colour";
    EXPECT_EQ(hidden, 0u);
    // 65535 is the layer reported when there is no record, and a caller has to expect it.
    EXPECT_EQ(layer, 65535u);
    EXPECT_TRUE(text.IsEmpty());

    RkStepSession& session = palvex::detail::RequireSession();
    // The order matters: the style refers to the stored colour, and the record refers to the style
    // by the index that FindOrAdd returns.
    const std::uint32_t colour = session.Colors().StoreColor(1.0f, 0.5f, 0.0f);
    RkgArray<float> solid;
    solid.Append(1000000.0f);
    solid.Append(0.0f);
    const RkCategory1LineStyle style(colour, false, solid, 0.5f, 0xFF, false);
    const std::uint16_t index = session.LineStyles().FindOrAdd(style, nullptr);

    RkSpecificBaseData record(0, RkString("Dim"), 7, index);
    // Behaviour 0 clears the show bit, and hidden is its inverse, hence the 1 expected below.
    record.SetBehaviour(0);
    GetGraphicsAttributes(&record, rgb, hidden, text, layer);
    // Red sits in the low byte and green in the next: 1.0 gives 255, and 0.5 gives 127.5, cut to
    // 127, so the colour is 0x007FFF. Rounding would give 128.
    EXPECT_EQ(rgb, 0x0000FFu | (127u << 8)) << "channels times 255, truncated";
    EXPECT_EQ(hidden, 1u) << "show bit clear";
    EXPECT_EQ(layer, 7u);
    EXPECT_EQ(Utf8(text), "Dim");

    // 0xFFFF as the style index means no line style, so there is no colour to look up. Name and
    // layer still come from the record, and its empty name replaces the "Dim" left in text.
    RkSpecificBaseData noStyle(0, RkString(), 3, 0xFFFF);
    rgb = 0xABCDEF;
    GetGraphicsAttributes(&noStyle, rgb, hidden, text, layer);
    EXPECT_EQ(rgb, 0xABCDEFu) << "no line style leaves the colour";
    EXPECT_EQ(hidden, 0u) << "a default record is shown";
    EXPECT_EQ(layer, 3u);
    EXPECT_TRUE(text.IsEmpty());
}

}  // namespace

// Extension lines of dimensions: point lists, gap and overshoot of the
// straight and the circle form, and their drawing with the connector to a
// model point.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/dimensions/RkKRiDimensionWire.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "support/MarkupBufferEntries.h"
#include "support/MarkupSvg.h"

namespace {

using palvex::test::BufferEntry;
using palvex::test::DecodeBuffer;
using palvex::test::EntryKind;

constexpr double kPi = 3.14159265358979323846;

std::vector<Point2> PointsOf(const AlignedPoint2Array& list) {
    std::vector<Point2> out;
    for (std::uint32_t i = 0; i < list.Size(); ++i) {
        out.push_back(list[i]);
    }
    return out;
}

// The size check uses ASSERT, so unequal lists end this helper before the loop could index past
// the shorter one. It ends only the helper: the calling test goes on with its next statement.
void ExpectPoints(const AlignedPoint2Array& list, const std::vector<Point2>& expected, double tolerance = 1e-12) {
    const std::vector<Point2> actual = PointsOf(list);
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
}

// Polyline entries only (the arc and line drawing writes nothing else).
std::vector<std::vector<Point3>> PolylinesOf(const RkMarkupTessData& buffer) {
    std::vector<std::vector<Point3>> out;
    for (const BufferEntry& e : DecodeBuffer(buffer)) {
        // An entry of another kind fails the test but is still appended, so it also shows up in
        // the polyline counts that the callers check. ASSERT could not be used here, because it
        // needs a function returning void.
        EXPECT_EQ(e.kind, EntryKind::PolyLine);
        out.push_back(e.raw);
    }
    return out;
}

// Buffer floats are f32.
void ExpectNear3(const Point3& p, double x, double y, double z = 0.0) {
    // The tolerance grows with the expected value, as the rounding of a 32-bit float does: 1e-5 at
    // 0, about 1e-3 at 100.
    EXPECT_NEAR(p.x, x, 1e-5 * (1.0 + std::fabs(x)));
    EXPECT_NEAR(p.y, y, 1e-5 * (1.0 + std::fabs(y)));
    EXPECT_NEAR(p.z, z, 1e-5 * (1.0 + std::fabs(z)));
}

// The straight form drops a point that coincides with the one before it, while the radius form
// keeps both. The two close rows bracket the limit: a diagonal offset of 6e-13 per axis is about
// 8.5e-13 long and is dropped, one of 1e-12 per axis is about 1.4e-12 long and is kept.
TEST(DimensionWires, DuplicatePointsOfTheTwoForms) {
    struct Row {
        const char* name;
        Point2 second;
        // Expected count for the straight form only; the radius form must hold two points in every
        // row.
        std::uint32_t straightSize;
    };
    const std::vector<Row> rows = {
        {"same point", Point2(1, 2), 1},
        {"within 1e-12", Point2(1 + 6e-13, 2 + 6e-13), 1},
        {"just beyond 1e-12", Point2(1 + 1e-12, 2 + 1e-12), 2},
        {"elsewhere", Point2(4, 6), 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkKRiDimensionWire straight;
        RkKRiDimensionWireRadius radius;
        // Both entries of the braced list in the loop must have the same pointer type, which
        // &radius would not give. Filling through the base pointer also means that the radius
        // form's different counts depend on its own behaviour being reached from there.
        RkKRiDimensionWire& radiusAsBase = radius;
        for (RkKRiDimensionWire* wire : {&straight, &radiusAsBase}) {
            wire->AddPoint(Point2(1, 2));
            wire->AddPoint(row.second);
            wire->AddArcPoint(Point2(1, 2));
            wire->AddArcPoint(row.second);
        }
        EXPECT_EQ(straight.points.Size(), row.straightSize);
        EXPECT_EQ(straight.arcPoints.Size(), row.straightSize);
        EXPECT_EQ(radius.points.Size(), 2u);
        EXPECT_EQ(radius.arcPoints.Size(), 2u);
    }
}

// The gap moves the first point towards the second, and the overshoot moves the last point away
// from the one before it. With the line from (0, -5) to (0, 0), a gap of 1.5 gives (0, -3.5) and
// an overshoot of 2 gives (0, 2). In the three-point row the first segment is 5 long, so a gap of
// 5 lands exactly on (3, 4), and the overshoot follows the last segment from (6, 4) to (7, 4).
TEST(DimensionWires, GapAndOvershootOfTheStraightLine) {
    struct Row {
        const char* name;
        std::vector<Point2> points;
        float gap;
        float overshoot;
        std::vector<Point2> expected;
    };
    // A line from the object (0, -5) up to the dimension line at (0, 0).
    const std::vector<Point2> up = {Point2(0, -5), Point2(0, 0)};
    const std::vector<Row> rows = {
        {"positive gap shortens, overshoot lengthens", up, 1.5f, 2.0f, {Point2(0, -3.5), Point2(0, 2)}},
        {"negatives the other way", up, -1.0f, -0.5f, {Point2(0, -6), Point2(0, -0.5)}},
        {"below 1e-12 nothing", up, 1e-13f, -1e-13f, up},
        {"one point nothing", {Point2(3, 3)}, 2.0f, 2.0f, {Point2(3, 3)}},
        {"empty nothing", {}, 2.0f, 2.0f, {}},
        {"overshoot along the last segment",
         {Point2(0, 0), Point2(3, 4), Point2(6, 4)},
         5.0f,
         1.0f,
         {Point2(3, 4), Point2(3, 4), Point2(7, 4)}},
        {"coincident ends stay", {Point2(1, 1), Point2(1, 1)}, 2.0f, 2.0f, {Point2(1, 1), Point2(1, 1)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkKRiDimensionWire wire;
        // Direct appends: AddPoint would drop the coincident row's point.
        for (const Point2& p : row.points) {
            wire.points.Append(p);
        }
        wire.ApplyGap(row.gap);
        wire.ApplyOvershoot(row.overshoot);
        ExpectPoints(wire.points, row.expected, 1e-6);
    }
}

// Short layout: start (0, 10) counter-clockwise of the end (10, 0) about
// the origin, radius 10.
// (A copy would drop the arc part, so the wire is filled in place.)
void FillShort(RkKRiDimensionWireRadius& wire, Point2 centre = Point2(0, 0), Point2 end = Point2(10, 0),
               Point2 start = Point2(0, 10)) {
    // One entry in points and two in arcPoints make up the short layout: points[0] is the start,
    // arcPoints[0] the centre and arcPoints[1] the end. The tests read these indexes, so the order
    // of the two arc points matters.
    wire.AddPoint(start);
    wire.AddArcPoint(centre);
    wire.AddArcPoint(end);
}

// The result is in radians between -pi and pi and is not wrapped. The expected angles lie between
// -0.2 and about 1.67, well away from the jump at pi, so they can be compared directly.
double AngleAbout(const Point2& c, const Point2& p) { return std::atan2(p.y - c.y, p.x - c.x); }

// Gap and overshoot are lengths along the arc, so the turn is the length divided by the radius. At
// radius 10 a gap of 2 turns the end by 0.2 and an overshoot of 1 turns the start by 0.1. With the
// start clockwise of the end both signs flip: the end goes from pi / 2 to pi / 2 - 0.2 and the
// start from 0 to -0.1.
TEST(DimensionWires, ShortRadiusLayoutTurnsByTheArcLength) {
    struct Row {
        const char* name;
        Point2 end;
        Point2 start;
        float gap;
        float overshoot;
        double endAngle;
        double startAngle;
    };
    const std::vector<Row> rows = {
        // Start counter-clockwise of the end: the gap turns the end towards
        // it, the overshoot turns the start further away.
        {"start counter-clockwise", Point2(10, 0), Point2(0, 10), 2.0f, 1.0f, 0.2, kPi / 2 + 0.1},
        {"negatives reverse", Point2(10, 0), Point2(0, 10), -2.0f, -1.0f, -0.2, kPi / 2 - 0.1},
        {"start clockwise", Point2(0, 10), Point2(10, 0), 2.0f, 1.0f, kPi / 2 - 0.2, -0.1},
        {"below 1e-12 nothing", Point2(10, 0), Point2(0, 10), 1e-13f, 1e-13f, 0.0, kPi / 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkKRiDimensionWireRadius wire;
        FillShort(wire, Point2(0, 0), row.end, row.start);
        wire.ApplyGap(row.gap);
        wire.ApplyOvershoot(row.overshoot);
        ASSERT_EQ(wire.points.Size(), 1u);
        ASSERT_EQ(wire.arcPoints.Size(), 2u);
        // Both points must stay on the circle. A shift of 2 along the tangent instead of a turn
        // would leave the end about 10.2 from the centre.
        EXPECT_NEAR(std::hypot(wire.arcPoints[1].x, wire.arcPoints[1].y), 10.0, 1e-9);
        EXPECT_NEAR(std::hypot(wire.points[0].x, wire.points[0].y), 10.0, 1e-9);
        EXPECT_NEAR(AngleAbout(Point2(0, 0), wire.arcPoints[1]), row.endAngle, 1e-7);
        EXPECT_NEAR(AngleAbout(Point2(0, 0), wire.points[0]), row.startAngle, 1e-7);
        // The centre is compared exactly, since neither call may move it.
        EXPECT_EQ(wire.arcPoints[0].x, 0.0);
        EXPECT_EQ(wire.arcPoints[0].y, 0.0);
    }
}

TEST(DimensionWires, ShortRadiusLayoutWithTheEndOnTheCentre) {
    // Radius 0: the turn is d radians (radius 1 for the angle), and a circle
    // of radius 0 keeps the end on the centre; nothing is divided by zero.
    RkKRiDimensionWireRadius wire;
    FillShort(wire, Point2(2, 3), Point2(2, 3), Point2(2, 8));
    wire.ApplyGap(0.5f);
    ExpectPoints(wire.arcPoints, {Point2(2, 3), Point2(2, 3)});
    // The start lies 5 from the centre, yet it ends up on the centre: the radius is the distance
    // from the centre to the end, here 0, and not the start's own distance.
    wire.ApplyOvershoot(0.5f);
    ExpectPoints(wire.points, {Point2(2, 3)});
    EXPECT_TRUE(std::isfinite(wire.points[0].x));
}

// Two points and no arc points are not the short layout, so the radius form moves the ends along
// the line: (0, -5) goes to (0, -4) and (0, 0) to (0, 2).
TEST(DimensionWires, OtherFillingsOfTheRadiusFormFollowTheStraightRules) {
    RkKRiDimensionWireRadius wire;
    wire.AddPoint(Point2(0, -5));
    wire.AddPoint(Point2(0, 0));
    wire.ApplyGap(1.0f);
    wire.ApplyOvershoot(2.0f);
    ExpectPoints(wire.points, {Point2(0, -4), Point2(0, 2)}, 1e-6);
}

// The points, the attach point and both flags are copied, but the arc points are not. A
// copy-constructed wire therefore starts without arc points, while an assigned one keeps those it
// already had, here (-1, -1).
TEST(DimensionWires, CopiesKeepTheStraightPartOnly) {
    RkKRiDimensionWire source;
    source.AddPoint(Point2(1, 1));
    source.AddPoint(Point2(2, 2));
    source.AddArcPoint(Point2(5, 5));
    source.attachPoint = Point3(7, 8, 9);
    source.hasAttachPoint = 1;
    source.visible = 0;
    const RkKRiDimensionWire copy(source);
    ExpectPoints(copy.points, {Point2(1, 1), Point2(2, 2)});
    EXPECT_EQ(copy.arcPoints.Size(), 0u);
    EXPECT_EQ(copy.attachPoint.z, 9.0);
    EXPECT_EQ(copy.hasAttachPoint, 1);
    EXPECT_EQ(copy.visible, 0);

    RkKRiDimensionWire target;
    target.AddArcPoint(Point2(-1, -1));
    target = source;
    ExpectPoints(target.points, {Point2(1, 1), Point2(2, 2)});
    ExpectPoints(target.arcPoints, {Point2(-1, -1)});
    EXPECT_EQ(target.attachPoint.y, 8.0);
    EXPECT_EQ(target.visible, 0);
    // Self-assignment must return the same object and keep both points; clearing the target before
    // copying would empty it.
    EXPECT_EQ(&(target = target), &target);
    EXPECT_EQ(target.points.Size(), 2u);
}

TEST(DimensionWires, PointAccessIsChecked) {
    RkKRiDimensionWire wire;
    wire.AddPoint(Point2(1, 2));
    EXPECT_EQ(wire.Point(0).y, 2.0);
    // Index 1 equals the size, so it is the first index out of range.
    EXPECT_THROW(wire.Point(1), RkStrongAssertFailed);
}

// A placement turning the plane by 90 degrees about z and moving it to
// (100, 0, 5).
RkMatrix TurnedPlacement() {
    // Only the four entries of the x and y block and the translation are set. The rest comes from
    // the default matrix, which the tests below pass as a placement that leaves points where they
    // are.
    RkMatrix m;
    m.At(0, 0) = 0;
    m.At(1, 0) = 1;
    m.At(0, 1) = -1;
    m.At(1, 1) = 0;
    m.SetTranslation(100, 0, 5);
    return m;
}

// The line is written first and the connector second, running from the wire's first point to the
// attach point. The attach point is given in model coordinates, the wire's points in the plane
// that the placement moves. An invisible wire draws neither, even with its connector flag set.
TEST(DimensionWires, StraightLineAndConnectorUnderThePlacement) {
    struct Row {
        const char* name;
        std::uint8_t visible;
        std::uint8_t connector;
        bool invertible;
        std::size_t polylines;
    };
    const std::vector<Row> rows = {
        {"line and connector", 1, 1, true, 2},
        {"line only", 1, 0, true, 1},
        {"invisible: neither", 0, 1, true, 0},
        {"placement without inverse", 1, 1, false, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkMatrix placement = TurnedPlacement();
        if (!row.invertible) {
            // Zeroing the block leaves no inverse and maps the whole plane to (100, 0, 5). Both
            // ends of the line then coincide, but the line is still expected as a polyline of two
            // points.
            placement.At(0, 0) = placement.At(1, 0) = placement.At(0, 1) = placement.At(1, 1) = 0.0;
        }
        RkKRiDimensionWire wire;
        wire.AddPoint(Point2(0, -5));
        wire.AddPoint(Point2(0, 2));
        wire.attachPoint = Point3(90, 1, 5);
        wire.hasAttachPoint = row.connector;
        wire.visible = row.visible;
        RkMarkupTessData buffer;
        RkMarkupTessParam parameters;
        RkKGraphicState state;
        state.PushMatrix();
        // The placement is given twice, on the state's matrix stack and as an argument of Draw.
        // Keep the two the same, as the expected points below are worked out from this one matrix.
        state.MultMatrix(placement);
        wire.Draw(buffer, parameters, state, placement);
        // The pointer difference is the row's index, giving each row its own suffix from 0 to 3.
        // It works only because row is a reference into the vector; a copy would have an unrelated
        // address.
        palvex::test::WriteMarkupSvgOfTest(buffer, std::to_string(&row - rows.data()));
        const std::vector<std::vector<Point3>> lines = PolylinesOf(buffer);
        // This ASSERT stands in the test body itself, so a wrong count ends the whole test and the
        // later rows do not run.
        ASSERT_EQ(lines.size(), row.polylines);
        if (row.polylines == 0) {
            continue;
        }
        ASSERT_EQ(lines[0].size(), 2u);
        const Point3 a = placement * Point3(0, -5, 0);
        const Point3 b = placement * Point3(0, 2, 0);
        ExpectNear3(lines[0][0], a.x, a.y, a.z);
        ExpectNear3(lines[0][1], b.x, b.y, b.z);
        if (row.polylines == 2) {
            ASSERT_EQ(lines[1].size(), 2u);
            ExpectNear3(lines[1][0], a.x, a.y, a.z);
            // With an inverse the connector ends on the model point itself;
            // without, the attach point goes in unchanged.
            const Point3 q = row.invertible ? wire.attachPoint : placement * wire.attachPoint;
            ExpectNear3(lines[1][1], q.x, q.y, q.z);
        }
    }
}

// The connector starts at the wire's first point, so an empty wire draws nothing even with the
// flag set. The first Draw leaves the buffer empty, which is why the second can reuse it and still
// be checked for exactly one polyline.
TEST(DimensionWires, ConnectorNeedsAPoint) {
    RkKRiDimensionWire wire;
    wire.hasAttachPoint = 1;
    RkMarkupTessData buffer;
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    wire.Draw(buffer, parameters, state, RkMatrix());
    EXPECT_TRUE(DecodeBuffer(buffer).empty());
    wire.AddPoint(Point2(1, 0));
    wire.Draw(buffer, parameters, state, RkMatrix());
    const std::vector<std::vector<Point3>> lines = PolylinesOf(buffer);
    ASSERT_EQ(lines.size(), 1u) << "one point: no line, the connector alone";
    ExpectNear3(lines[0][0], 1, 0);
    // The attach point was not set in this test, so the connector ends at its default, the origin.
    ExpectNear3(lines[0][1], 0, 0);
}

// Angles (degrees, [0, 360)) of the points of an arc about c.
std::vector<double> DegreesAbout(const std::vector<Point3>& points, const Point2& c) {
    std::vector<double> out;
    for (const Point3& p : points) {
        double a = std::atan2(p.y - c.y, p.x - c.x) * 180.0 / kPi;
        // Negative angles get a full turn added, so -90 becomes 270. The small margin keeps an
        // angle of 0 that rounding has made slightly negative from turning into nearly 360, which
        // would fail the comparison with 0.
        out.push_back(a < -1e-6 ? a + 360.0 : a);
    }
    return out;
}

// The arc runs counter-clockwise whichever way its ends were given: each row must start at 0 and
// finish at 90 degrees, including those whose from point lies at 90. Starting there and going on
// counter-clockwise to 0 would draw the other 270 degrees.
TEST(DimensionWires, RadiusFormDrawsItsArcCounterClockwise) {
    struct Row {
        const char* name;
        bool longLayout;
        Point2 from;  // p1 (long) or end (short)
        Point2 to;    // p0 (long) or start (short)
        double firstDegrees;
        double lastDegrees;
        std::size_t polylines;
    };
    const std::vector<Row> rows = {
        {"short, start counter-clockwise of the end", false, Point2(10, 0), Point2(0, 10), 0, 90, 1},
        {"short, start clockwise of the end", false, Point2(0, 10), Point2(10, 0), 0, 90, 1},
        {"long, p0 counter-clockwise of p1", true, Point2(10, 0), Point2(0, 10), 0, 90, 2},
        {"long, p0 clockwise of p1", true, Point2(0, 10), Point2(10, 0), 0, 90, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkKRiDimensionWireRadius wire;
        if (row.longLayout) {
            wire.AddPoint(Point2(0, 10));
            wire.AddPoint(Point2(0, 14));
            // In the long layout the arc points are p0, p1 and then the centre, whereas the short
            // layout puts the centre first. The two entries in points form the straight part,
            // which is drawn as a polyline of its own.
            wire.AddArcPoint(row.to);
            wire.AddArcPoint(row.from);
            wire.AddArcPoint(Point2(0, 0));
        } else {
            FillShort(wire, Point2(0, 0), row.from, row.to);
        }
        RkMarkupTessData buffer;
        RkMarkupTessParam parameters;
        RkKGraphicState state;
        wire.Draw(buffer, parameters, state, RkMatrix());
        const std::vector<std::vector<Point3>> lines = PolylinesOf(buffer);
        ASSERT_EQ(lines.size(), row.polylines);
        // The quarter in 2-degree steps (the start, 46 arc points, the end),
        // always the short way round.
        const std::vector<double> degrees = DegreesAbout(lines[0], Point2(0, 0));
        ASSERT_EQ(degrees.size(), 48u);
        EXPECT_NEAR(degrees.front(), row.firstDegrees, 1e-4);
        EXPECT_NEAR(degrees.back(), row.lastDegrees, 1e-4);
        // Steps of 2 degrees from 0 to 90 give 46 points including both ends, and the separate
        // start and end make 48. Index 0 is the start and index 1 the arc's own point at 0
        // degrees, so the first step shows at index 2.
        EXPECT_NEAR(degrees[2], 2.0, 1e-4);
        for (const Point3& p : lines[0]) {
            EXPECT_NEAR(std::hypot(p.x, p.y), 10.0, 1e-4);
        }
        if (row.longLayout) {
            ASSERT_EQ(lines[1].size(), 2u);
            // The arc comes first in the buffer and the straight part second, ending on the outer
            // point (0, 14).
            ExpectNear3(lines[1][1], 0, 14);
        }
    }
}

// The visible flag also governs the radius form: neither the arc nor the requested connector may
// reach the buffer.
TEST(DimensionWires, InvisibleRadiusFormDrawsNothing) {
    RkKRiDimensionWireRadius wire;
    FillShort(wire);
    wire.visible = 0;
    wire.hasAttachPoint = 1;
    RkMarkupTessData buffer;
    RkMarkupTessParam parameters;
    RkKGraphicState state;
    wire.Draw(buffer, parameters, state, RkMatrix());
    EXPECT_TRUE(DecodeBuffer(buffer).empty());
}

}  // namespace

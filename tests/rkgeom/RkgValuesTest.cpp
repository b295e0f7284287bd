/*
 * Checks the small geometry values (points, intervals, boxes) and the free functions that combine
 * them, including the array storage that holds boxes. Tests build their inputs locally, call a
 * helper and compare through the ExpectPoint and ExpectBox overloads; loops over case tables add a
 * trace, because a failure inside those helpers does not say which row was running. The shared
 * state is two constant empty boxes, so no test depends on another having run. Two result styles
 * occur: integer codes, 0 for success and -1 for a degenerate input or result, and plain booleans.
 */
#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <numbers>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/surfaces/SurfaceProjectionResult.h"

namespace {

// The tolerance is absolute, so the default suits coordinates of about unit size that carry
// rounding. Passing 0.0 demands equal values, though -0.0 still matches 0.0. The checks do not
// abort, so one failure reports every coordinate that differs.
void ExpectPoint(const Point3& actual, const Point3& expected, double tolerance = 1e-15) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

void ExpectPoint(const Point2& actual, const Point2& expected, double tolerance = 1e-15) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Corners are compared with no tolerance and no ordering check, so empty and inverted boxes can be
// compared too. Exactness is fair because the box results tested here are copies, minima and
// maxima of their inputs.
void ExpectBox(const Box3& actual, const Box3& expected) {
    ExpectPoint(actual.min, expected.min, 0.0);
    ExpectPoint(actual.max, expected.max, 0.0);
}

void ExpectBox(const Box2& actual, const Box2& expected) {
    ExpectPoint(actual.min, expected.min, 0.0);
    ExpectPoint(actual.max, expected.max, 0.0);
}

// Emptiness shows on x alone, where min 1 exceeds max -1; the other coordinates are zero.
// Comparing against this exact pattern checks the canonical empty box and not just some invalid
// one.
const Box3 EmptyBox3(Point3(1, 0, 0), Point3(-1, 0, 0));
const Box2 EmptyBox2(Point2(1, 0), Point2(-1, 0));

}  // namespace

TEST(RkgValues, DefaultsAreZeroPointsAndEmptyIntervalsAndBoxes) {
    ExpectPoint(Point2(), Point2(0, 0), 0.0);
    ExpectPoint(Point3(), Point3(0, 0, 0), 0.0);
    const Interval interval;
    EXPECT_EQ(interval.min, 1.0);
    EXPECT_EQ(interval.max, -1.0);
    ExpectBox(Box2(), EmptyBox2);
    ExpectBox(Box3(), EmptyBox3);

    // Starting from valid boxes and a nonzero point makes a coordinate that the reset forgets
    // visible. The check reads what the call returns.
    Box3 box3(Point3(4, 5, 6), Point3(7, 8, 9));
    ExpectBox(Box3InitEmpty(box3), EmptyBox3);
    Box2 box2(Point2(4, 5), Point2(7, 8));
    ExpectBox(Box2InitEmpty(box2), EmptyBox2);
    Point3 point(1, 2, 3);
    ExpectPoint(Point3Zero(point), Point3(), 0.0);
}

TEST(SurfaceProjectionResult, ConstructorZeroesTheUvAndTheNineVectors) {
    // Construct over dirty bytes so that a missed field shows.
    alignas(SurfaceProjectionResult) unsigned char storage[sizeof(SurfaceProjectionResult)];
    // Read as a double, eight such bytes are about -2.5e-98. That is far below the default
    // tolerance, so the checks below must pass 0.0 to notice a field left unwritten.
    std::fill(std::begin(storage), std::end(storage), 0xAB);
    // Without parentheses this is default-initialisation, which leaves members untouched unless
    // the type initialises them itself. Writing () could zero the storage first and hide a missed
    // field.
    const auto* result = new (storage) SurfaceProjectionResult;
    ExpectPoint(result->uv, Point2(), 0.0);
    for (const Point3& vector : result->vectors) {
        ExpectPoint(vector, Point3(), 0.0);
    }
    // The uv takes 16 bytes, the nine vectors 216 and the rest 16, 248 in total. An added member
    // or changed padding breaks this sum.
    EXPECT_EQ(sizeof(SurfaceProjectionResult), 8 + 8 + 16 + 9 * 24u);
}

// The two families take their arguments in opposite orders: the copy calls are (source, target),
// the assign calls (target, source). Mixing them up with two mutable points compiles and
// overwrites the wrong one.
TEST(VectorHelpers, CopiesRunFromSourceToTargetAndAssignmentsTheOtherWay) {
    const Point3 source(1, 2, 3);
    Point3 target(9, 9, 9);
    Point3Copy(source, target);
    ExpectPoint(target, source, 0.0);
    Point3 assigned;
    // Comparing addresses proves that the call returns a reference to its target.
    EXPECT_EQ(&Point3Assign(assigned, source), &assigned);
    ExpectPoint(assigned, source, 0.0);

    Point2 target2;
    Point2Copy(Point2(4, 5), target2);
    ExpectPoint(target2, Point2(4, 5), 0.0);
    Point2Assign(target2, Point2(6, 7));
    ExpectPoint(target2, Point2(6, 7), 0.0);

    ExpectPoint(Point3FromPoint2(Point2(4, 5)), Point3(4, 5, 0), 0.0);
    Point3 set;
    ExpectPoint(Point3Set(set, 1, -2, 3), Point3(1, -2, 3), 0.0);
}

TEST(VectorHelpers, ArithmeticGivesTheRightHandedCrossAndDistances) {
    const Point3 a(1, 2, 3);
    const Point3 b(4, -5, 6);
    ExpectPoint(Vector3Difference(a, b), Point3(-3, 7, -3), 0.0);
    ExpectPoint(Vector3Add(a, b), Point3(5, -3, 9), 0.0);
    ExpectPoint(Vector3Scale(a, 2), Point3(2, 4, 6), 0.0);
    ExpectPoint(Vector3Divide(a, 2), Point3(0.5, 1, 1.5), 0.0);
    ExpectPoint(Vector3Negate(a), Point3(-1, -2, -3), 0.0);
    EXPECT_EQ(Vector3Dot(a, b), 4 - 10 + 18);
    ExpectPoint(Vector3Cross(Point3(1, 0, 0), Point3(0, 1, 0)), Point3(0, 0, 1), 0.0);
    // Works out to (27, 6, -13). Unlike the unit axes above, these operands make every component
    // depend on both products, so a swapped sign or index shows.
    ExpectPoint(Vector3Cross(a, b), Point3(2 * 6 - 3 * -5, 3 * 4 - 1 * 6, 1 * -5 - 2 * 4), 0.0);
    EXPECT_EQ(Point3SquaredDistance(Point3(1, 1, 1), Point3(4, 5, 1)), 25.0);
    EXPECT_EQ(Point3Distance(Point3(1, 1, 1), Point3(4, 5, 1)), 5.0);
    EXPECT_EQ(Point2Distance(Point2(1, 1), Point2(4, -3)), 5.0);
    // Division has no zero guard: 1 / 0.0 gives infinity and no error, so a caller has to check
    // the divisor first.
    EXPECT_TRUE(std::isinf(Vector3Divide(a, 0.0).x));

    // The into forms accept their output as an input.
    Point3 value = a;
    // The first operand is also the output. The steps chain: a - b is (-3, 7, -3), adding b
    // returns to a, and the negation then reads and writes the same point. Small integers keep
    // every step exact.
    Vector3SubtractInto(value, b, value);
    ExpectPoint(value, Point3(-3, 7, -3), 0.0);
    Vector3AddInPlace(value, b);
    ExpectPoint(value, a, 0.0);
    Vector3SetOpposite(value, value);
    ExpectPoint(value, Point3(-1, -2, -3), 0.0);
    Point2 uv(1, 2);
    Vector2AddInto(uv, Point2(3, 4), uv);
    ExpectPoint(uv, Point2(4, 6), 0.0);
}

// Normalising works in place and a failure overwrites the input with zeros, so a caller that still
// needs the short vector must keep a copy. The rows at squared lengths 4e-24 and 1e-26 lie on
// either side of the bound.
TEST(Vector3Normalize, MakesUnitVectorsAndZeroesTooShortOnes) {
    struct Case {
        Point3 input;
        Point3 expected;
        std::int32_t result;
    };
    const Case cases[] = {
        {{3, 4, 0}, {0.6, 0.8, 0}, 0},
        {{0, 0, -5}, {0, 0, -1}, 0},
        {{2e-12, 0, 0}, {1, 0, 0}, 0},  // squared length 4e-24: above the bound
        {{1e-13, 0, 0}, {0, 0, 0}, -1},  // squared length 1e-26
        {{0, 0, 0}, {0, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.input.x << ", " << c.input.y << ", " << c.input.z);
        Point3 v = c.input;
        EXPECT_EQ(Vector3Normalize(v), c.result);
        ExpectPoint(v, c.expected);
    }
}

TEST(Vector2Normalize, MakesUnitVectorsAndZeroesTooShortOnes) {
    Point2 v(3, 4);
    EXPECT_EQ(Vector2Normalize(v), 0);
    ExpectPoint(v, Point2(0.6, 0.8));
    Point2 tiny(1e-13, 0);
    EXPECT_EQ(Vector2Normalize(tiny), -1);
    ExpectPoint(tiny, Point2(0, 0), 0.0);
}

TEST(VectorNormalizeOrFallback, FallsBackToTheGivenVectorOrTheInput) {
    const Point3 v(1e-13, 0, 0);
    const Point3 fallback(7, 8, 9);
    Point3 out;
    // The squared length is 1e-26, below 1e-24, so this fails and the fallback is copied out as it
    // is, without being normalised.
    EXPECT_FALSE(Vector3NormalizeOrFallback(v, out, &fallback, 1e-24));
    ExpectPoint(out, fallback, 0.0);
    // The output still holds the fallback from the call before, so finding v there shows that a
    // null fallback makes the function write the input.
    EXPECT_FALSE(Vector3NormalizeOrFallback(v, out, nullptr, 1e-24));
    ExpectPoint(out, v, 0.0);
    // The tolerance is exclusive: a squared length equal to it fails.
    EXPECT_FALSE(Vector3NormalizeOrFallback(Point3(0, 2, 0), out, nullptr, 4.0));
    // The limit applies to the squared length: 4 exceeds 3.9, while the length 2 would not.
    EXPECT_TRUE(Vector3NormalizeOrFallback(Point3(0, 2, 0), out, nullptr, 3.9));
    ExpectPoint(out, Point3(0, 1, 0), 0.0);

    const Point2 fallback2(5, 6);
    Point2 out2;
    EXPECT_FALSE(Vector2NormalizeOrFallback(Point2(0, 1e-13), out2, &fallback2, 1e-24));
    ExpectPoint(out2, fallback2, 0.0);
    EXPECT_TRUE(Vector2NormalizeOrFallback(Point2(0, -3), out2, &fallback2, 1e-24));
    ExpectPoint(out2, Point2(0, -1), 0.0);
}

TEST(Vector3Angle, AnswersTheAngleAndSnapsNearlyParallelVectors) {
    struct Case {
        Point3 a;
        Point3 b;
        double angle;
    };
    // Inputs need not have unit length. In the second row the cosine is about 1 - 5e-15, inside
    // the snapping range, so the answer is exactly 0 where the plain arc cosine would give about
    // 1e-7.
    const Case cases[] = {
        {{1, 0, 0}, {0, 2, 0}, std::numbers::pi / 2},
        {{1, 0, 0}, {1, 1e-7, 0}, 0.0},  // cosine above 1 - 1e-12 snaps to 1
        {{1, 0, 0}, {-1, 1e-7, 0}, std::numbers::pi},
        {{1, 1, 0}, {3, 0, 0}, std::numbers::pi / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "b = " << c.b.x << ", " << c.b.y << ", " << c.b.z);
        // No angle is negative, so this start value shows whether the output was written.
        double angle = -7.0;
        EXPECT_EQ(Vector3Angle(c.a, c.b, angle), 0);
        // Snapped results must be exactly 0 or pi; the other angles may carry rounding.
        if (c.angle == 0.0 || c.angle == std::numbers::pi) {
            EXPECT_EQ(angle, c.angle);
        } else {
            EXPECT_NEAR(angle, c.angle, 1e-15);
        }
    }
}

TEST(Vector3Angle, ShortVectorsFailAndLeaveTheOutputAlone) {
    // Each short vector is tried in both argument positions, since either one makes the angle
    // undefined.
    const Point3 shortVectors[] = {{0, 0, 0}, {1e-13, 0, 0}};
    for (const Point3& shortVector : shortVectors) {
        double angle = 42.0;
        EXPECT_EQ(Vector3Angle(shortVector, Point3(1, 0, 0), angle), -1);
        EXPECT_EQ(Vector3Angle(Point3(1, 0, 0), shortVector, angle), -1);
        EXPECT_EQ(angle, 42.0);
    }
}

// Rounding can push the cosine of parallel vectors slightly past 1, where std::acos returns NaN;
// clamping first keeps the result a number.
TEST(ClampedAcos, ClampsValuesJustOutsideTheDomain) {
    EXPECT_EQ(ClampedAcos(1.0 + 1e-15), 0.0);
    EXPECT_EQ(ClampedAcos(-1.0 - 1e-15), std::acos(-1.0));
    EXPECT_NEAR(ClampedAcos(0.5), std::numbers::pi / 3, 1e-15);
}

TEST(Box3AddPoint, StartsAtThePointOnAnEmptyBoxThenGrows) {
    Box3 box;
    // The empty box must be replaced, not merged: minima and maxima over its corners would give y
    // from 0 to 2 instead of 2 to 2.
    EXPECT_EQ(Box3AddPoint(box, Point3(1, 2, 3), true), 0);
    ExpectBox(box, Box3(Point3(1, 2, 3), Point3(1, 2, 3)));
    Box3AddPoint(box, Point3(-1, 5, 3), true);
    ExpectBox(box, Box3(Point3(-1, 2, 3), Point3(1, 5, 3)));
    Box3AddPoint(box, Point3(0, 0, 9), true);
    ExpectBox(box, Box3(Point3(-1, 0, 3), Point3(1, 5, 9)));
    // Without the flag the box restarts at the point.
    Box3AddPoint(box, Point3(7, 7, 7), false);
    ExpectBox(box, Box3(Point3(7, 7, 7), Point3(7, 7, 7)));
    // A box invalid on z only is empty too.
    Box3 flat(Point3(0, 0, 1), Point3(5, 5, 0));
    Box3AddPoint(flat, Point3(2, 2, 2), true);
    ExpectBox(flat, Box3(Point3(2, 2, 2), Point3(2, 2, 2)));
}

TEST(Box2AddPoint, StartsAtThePointOnAnEmptyBoxThenGrows) {
    Box2 box;
    Box2AddPoint(box, Point2(1, 2), true);
    ExpectBox(box, Box2(Point2(1, 2), Point2(1, 2)));
    Box2AddPoint(box, Point2(3, -2), true);
    ExpectBox(box, Box2(Point2(1, -2), Point2(3, 2)));
    Box2AddPoint(box, Point2(0, 0), false);
    ExpectBox(box, Box2(Point2(0, 0), Point2(0, 0)));
    // Valid on x and inverted on y. Both extents are discarded, so the x range 0 to 5 does not
    // survive into the result.
    Box2 invalidOnY(Point2(0, 1), Point2(5, 0));
    Box2AddPoint(invalidOnY, Point2(2, 2), true);
    ExpectBox(invalidOnY, Box2(Point2(2, 2), Point2(2, 2)));
}

TEST(Box3Union, UnitesValidBoxesAndAnswersWhetherTheResultIsValid) {
    const Box3 valid(Point3(0, 0, 0), Point3(1, 1, 1));
    const Box3 other(Point3(-1, 0.5, 0.5), Point3(0.5, 2, 0.7));
    const Box3 invalidOnY(Point3(0, 1, 0), Point3(1, 0, 1));
    struct Case {
        const char* name;
        Box3 a;
        Box3 b;
        Box3 expected;
        std::int32_t result;
    };
    // The union is written into the first box. The last row shows that an invalid box is not kept
    // as it was: with nothing valid on either side, the result becomes the canonical empty box.
    const Case cases[] = {
        {"empty with empty", Box3(), Box3(), EmptyBox3, -1},
        {"empty with valid", Box3(), valid, valid, 0},
        {"valid with empty", valid, Box3(), valid, 0},
        {"valid with valid", valid, other, Box3(Point3(-1, 0, 0), Point3(1, 2, 1)), 0},
        {"invalid on y with empty", invalidOnY, Box3(), EmptyBox3, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box3 a = c.a;
        EXPECT_EQ(Box3Union(a, c.b), c.result);
        ExpectBox(a, c.expected);
    }
}

TEST(Box2Union, UnitesValidBoxesAndAnswersWhetherTheResultIsValid) {
    const Box2 valid(Point2(0, 0), Point2(1, 1));
    // One box runs through all three calls, so their order matters: it stays empty, takes over the
    // valid box, then grows to x 0 to 3 and y -1 to 1.
    Box2 a;
    EXPECT_EQ(Box2Union(a, Box2()), -1);
    ExpectBox(a, EmptyBox2);
    EXPECT_EQ(Box2Union(a, valid), 0);
    ExpectBox(a, valid);
    EXPECT_EQ(Box2Union(a, Box2(Point2(2, -1), Point2(3, 0.5))), 0);
    ExpectBox(a, Box2(Point2(0, -1), Point2(3, 1)));
}

TEST(BoxHelpers, SetCopyDiagonalAndPointAt) {
    Box3 box;
    EXPECT_EQ(Box3Set(box, Point3(5, 0, 0), Point3(1, 2, 3)), 0);
    ExpectBox(box, Box3(Point3(5, 0, 0), Point3(1, 2, 3)));  // corners kept unordered
    // The diagonal is max minus min with no absolute value, so unordered corners give a negative
    // component: 1 - 5 = -4.
    ExpectPoint(Box3Diagonal(box), Point3(-4, 2, 3), 0.0);
    Box3 copy;
    ExpectBox(Box3Copy(copy, box), box);
    // Source and target are the same object here, and the contents must survive.
    ExpectBox(Box3Copy(copy, copy), box);

    const Box2 uv(Point2(1, 10), Point2(3, 20));
    Box2 copy2;
    ExpectBox(Box2Copy(copy2, uv), uv);
    ExpectPoint(Box2Diagonal(uv), Point2(2, 10), 0.0);
    // The parameters are fractions of each side: 1 + 0.25 * 2 = 1.5 and 10 + 0.5 * 10 = 15.
    ExpectPoint(Box2PointAt(uv, 0.25, 0.5), Point2(1.5, 15), 0.0);
    ExpectPoint(Box2PointAt(uv, 0, 1), Point2(1, 20), 0.0);
}

TEST(Box2ClampPoint, BringsEachCoordinateIntoTheBox) {
    const Box2 box(Point2(0, 0), Point2(1, 2));
    struct Case {
        Point2 point;
        Point2 expected;
    };
    // Each coordinate is clamped on its own, so (2, -1) takes its x from max and its y from min
    // and lands on the corner (1, 0).
    const Case cases[] = {
        {{-1, 5}, {0, 2}},
        {{2, -1}, {1, 0}},
        {{0.5, 1.5}, {0.5, 1.5}},
        {{0.25, 3}, {0.25, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.point.x << ", " << c.point.y);
        ExpectPoint(Box2ClampPoint(box, c.point), c.expected, 0.0);
    }
}

TEST(IntervalContainsValue, HonoursStrictnessToleranceAndValidity) {
    struct Case {
        Interval interval;
        double value;
        bool strict;
        double tolerance;
        bool expected;
    };
    // The tolerance widens the interval first and strictness then excludes only the widened ends,
    // so 0.0 is strictly inside [0, 1] at tolerance 0.1. Validity is judged before widening: [1,
    // 0] widened by 10 would be [-9, 10] and contain 0.5, yet the answer is false.
    const Case cases[] = {
        {{0, 1}, 0.0, false, 0.0, true},
        {{0, 1}, 1.0, false, 0.0, true},
        {{0, 1}, 0.0, true, 0.0, false},
        {{0, 1}, 1.0, true, 0.0, false},
        {{0, 1}, 0.5, true, 0.0, true},
        {{0, 1}, -0.05, false, 0.0, false},
        {{0, 1}, -0.05, false, 0.1, true},
        {{0, 1}, 1.05, true, 0.1, true},
        {{0, 1}, 1.2, false, 0.1, false},
        {{0, 1}, 0.0, true, 0.1, true},
        {{2, 2}, 2.0, false, 0.0, true},
        {{2, 2}, 2.0, true, 0.0, false},
        {{1, 0}, 0.5, false, 0.0, false},  // invalid interval
        {{1, 0}, 0.5, false, 10.0, false},
        {Interval(), 0.0, false, 5.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.interval.min << ", " << c.interval.max << "] " << c.value
                                        << (c.strict ? " strict" : "") << " t=" << c.tolerance);
        EXPECT_EQ(IntervalContainsValue(c.interval, c.value, c.strict, c.tolerance), c.expected);
    }
    // The three-argument form has no tolerance.
    EXPECT_FALSE(IntervalContainsValue(Interval(0, 1), 1.0 + 1e-15, false));
    EXPECT_TRUE(IntervalContainsValue(Interval(0, 1), 1.0, false));
}

TEST(IntervalContainsInterval, UsesAToleranceScaledToTheContainer) {
    const Interval a(0, 10);
    // Comes to 1.1e-11, between the 5e-12 and 2e-11 overshoots below. The rows placed on the
    // widened bounds need this to equal the helper's own tolerance to the last bit. The constant
    // 1.0 keeps the tolerance above zero for an interval at the origin.
    const double t = 1e-12 * (1.0 + 0.0 + 10.0);
    struct Case {
        const char* name;
        Interval a;
        Interval b;
        bool strict;
        bool expected;
    };
    // Strict fails only when both ends sit on the widened bounds; touching one is allowed. An
    // interval therefore strictly contains itself, because widening leaves room on both sides.
    const Case cases[] = {
        {"end past max by 5e-12", a, {0, 10 + 5e-12}, false, true},
        {"end past max by 2e-11", a, {0, 10 + 2e-11}, false, false},
        {"end before min by 2e-11", a, {-2e-11, 5}, false, false},
        {"itself", a, a, false, true},
        {"itself, strict", a, a, true, true},
        {"both ends on the widened bounds", a, {-t, 10 + t}, false, true},
        {"both ends on the widened bounds, strict", a, {-t, 10 + t}, true, false},
        {"one end on a widened bound, strict", a, {-t, 10}, true, true},
        {"a point interval in itself, strict", {0, 0}, {0, 0}, true, true},
        {"invalid container", {10, 0}, {5, 5}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IntervalContainsInterval(c.a, c.b, c.strict), c.expected);
    }
}

TEST(Box2Contains, StrictNeedsTheContainerToReachBeyond) {
    const Box2 a(Point2(0, 0), Point2(1, 2));
    struct Case {
        const char* name;
        Box2 b;
        bool strict;
        bool expected;
    };
    // Strict here differs from the interval form: a box does not strictly contain itself. The
    // container must reach beyond the other box by more than the tolerance somewhere, and one
    // direction is enough, as the shorter v shows.
    const Case cases[] = {
        {"itself", a, false, true},
        {"itself, strict", a, true, false},
        {"smaller, strict", {{0.1, 0.1}, {0.9, 1.9}}, true, true},
        {"same u, shorter v, strict", {{0, 0}, {1, 1.5}}, true, true},
        {"within tolerance beyond u, strict", {{0, 0}, {1 + 1e-12, 2}}, true, false},
        {"outside on v", {{0, 0}, {1, 2.5}}, false, false},
        {"outside on u", {{-0.5, 0}, {1, 2}}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Box2Contains(a, c.b, c.strict), c.expected);
    }
}

// Boxes live in element storage: a slot that becomes content without a
// written value holds the empty box, never zeroed bytes (a zero box is valid).
TEST(RkgArrayOfBoxes, FreshSlotsHoldTheEmptyBox) {
    RkgArray<Box3> boxes;
    Box3 unit;
    Box3Set(unit, Point3(0, 0, 0), Point3(1, 1, 1));
    // Inserting past the end of an empty array grows it to three elements, leaving slots 0 and 1
    // as the unwritten gap under test.
    boxes.InsertAt(2, unit);
    ASSERT_EQ(boxes.size, 3u);
    for (int i = 0; i < 2; ++i) {
        Box3 merged = boxes[i];
        // A union with an empty box is valid only if the slot itself is, so -1 proves the slot
        // empty. A zeroed slot would answer 0. The copy keeps the call from writing to the array.
        EXPECT_EQ(Box3Union(merged, Box3()), -1) << "slot " << i;
    }
    RkgArray<Box3> copy(boxes);
    EXPECT_EQ(copy[2].max.z, 1.0);

    // Constructing with a count must fill the slots the same way; one corner of each is sampled.
    RkgArray<Box2> flat(2);
    EXPECT_EQ(flat[0].min.x, 1.0);
    EXPECT_EQ(flat[1].max.x, -1.0);
}

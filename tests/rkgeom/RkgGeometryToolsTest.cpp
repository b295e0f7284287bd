/*
 * Checks segment intersection, line fitting, Frenet frames, status merging, spine curves, surface
 * reversal, B-spline conversion and the cloning of shared geometry against answers worked out by
 * hand. The tests share no state: what they need is built inside the test or by a small helper,
 * through calls that answer 0 on success and hand the result back in an output argument. Where
 * later lines depend on a call, ASSERT ends the test before an unset result is used, while EXPECT
 * lets one run report several mismatches. Output lists and pointers are often preset to a wrong
 * value, so that the checks prove the call itself replaced them.
 */
#include <cmath>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/operations/RkgApproximationParameters.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/operations/RkgGeometryTools.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgProceduralCurve.h"
#include "rkgeom/curves/RkgSpineCurve.h"

using rkgtest::Near;

// The order of the expected points matters, since they are compared index by index. The collinear
// overlap has its second segment running from x = 5 down to 1, yet the answer is 1 and then 4, the
// order along the first segment. For skew segments the answer lies on the first one: with a gap of
// 1e-4 the point is (1, 0, 0), and a midpoint at z = 5e-5 would fail the 1e-12 comparison.
TEST(RkgIntersectSegments, AnswersCrossingsTouchesOverlapsAndMisses) {
    struct Case {
        const char* name;
        Point3 p1, p2, q1, q2;
        double tolerance;
        std::vector<Point3> expected;
    };
    const Case cases[] = {
        {"crossing", Point3(0, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0), Point3(2, 0, 0), 1e-9, {Point3(1, 1, 0)}},
        {"touching at an end", Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 0, 0), Point3(1, 5, 0), 1e-9,
         {Point3(1, 0, 0)}},
        {"lines cross beyond the ends", Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, -1, 0), Point3(2, 1, 0), 1e-9, {}},
        {"skew within the tolerance", Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, -1, 1e-4), Point3(1, 1, 1e-4), 1e-3,
         {Point3(1, 0, 0)}},
        {"skew beyond the tolerance", Point3(0, 0, 0), Point3(2, 0, 0), Point3(1, -1, 1e-2), Point3(1, 1, 1e-2), 1e-3,
         {}},
        {"collinear overlap", Point3(0, 0, 0), Point3(4, 0, 0), Point3(5, 0, 0), Point3(1, 0, 0), 1e-9,
         {Point3(1, 0, 0), Point3(4, 0, 0)}},
        {"collinear, end to end", Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 0, 0), Point3(3, 0, 0), 1e-9,
         {Point3(1, 0, 0)}},
        {"collinear apart", Point3(0, 0, 0), Point3(1, 0, 0), Point3(2, 0, 0), Point3(3, 0, 0), 1e-9, {}},
        {"parallel apart", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(1, 1, 0), 1e-9, {}},
        {"a point on the other", Point3(0.5, 0, 0), Point3(0.5, 0, 0), Point3(0, 0, 0), Point3(1, 0, 0), 1e-9,
         {Point3(0.5, 0, 0)}},
    };
    for (const Case& c : cases) {
        RkgArray<Point3> out;
        // A leftover point that belongs to no answer. A call that appended instead of replacing
        // would fail the size check, also in the cases that expect an empty list.
        out.Append(Point3(9, 9, 9));
        ASSERT_EQ(RkgIntersectSegments(c.p1, c.p2, c.q1, c.q2, c.tolerance, out), 0) << c.name;
        ASSERT_EQ(out.size, c.expected.size()) << c.name;
        for (std::uint32_t i = 0; i < out.size; ++i) {
            EXPECT_TRUE(Near(out[i], c.expected[i], 1e-12)) << c.name << " " << i;
        }
    }
    RkgArray<Point3> out;
    // A NaN coordinate and a negative tolerance are both refused with 9001, apart from the status
    // 0 that a plain miss gives.
    EXPECT_EQ(RkgIntersectSegments(Point3(std::nan(""), 0, 0), Point3(), Point3(), Point3(1, 0, 0), 0, out), 9001);
    EXPECT_EQ(RkgIntersectSegments(Point3(), Point3(1, 0, 0), Point3(), Point3(0, 1, 0), -1, out), 9001);
}

// The expected line is known beforehand because the offsets cannot tilt or shift it: they sum to
// 0, and weighted by i they give -0.1 - 0.3 + 0.4 = 0. Changing one offset alone breaks this and
// makes the expected values below wrong.
TEST(RkgFitLine, FitsTheLineOfLargestSpreadAndReportsTheWorstPoint) {
    RkgArray<Point3> points;
    const Point3 along(2, -1, 2);  // length 3
    const Point3 across(1, 2, 0);  // perpendicular to it
    // Offsets of zero sum and zero moment: the fit is the line itself.
    const double offsets[5] = {0.1, -0.1, 0.0, -0.1, 0.1};
    for (int i = 0; i < 5; ++i) {
        points.Append(Vector3Add(Point3(1, 1, 1),
                                 Vector3Add(Vector3Scale(along, i), Vector3Scale(across, offsets[i]))));
    }
    Point3 origin;
    Point3 direction;
    double worst = -1.0;
    ASSERT_EQ(RkgFitLine(points, origin, direction, &worst), 0);
    // The fit may point either way along the line, so the absolute value of the cosine is
    // compared. Dividing by 3, the length of along, brings an exact match to 1.
    EXPECT_NEAR(std::fabs(Vector3Dot(direction, along)) / 3.0, 1.0, 1e-12);
    EXPECT_NEAR(Vector3Dot(direction, direction), 1.0, 1e-15);
    // The origin is the centroid of the points. The mean of i = 0 to 4 is 2, which gives (1, 1, 1)
    // + 2 * (2, -1, 2) = (5, -1, 5).
    EXPECT_TRUE(Near(origin, Vector3Add(Point3(1, 1, 1), Vector3Scale(along, 2)), 1e-12));
    // The largest offset is 0.1 times across, whose length is the square root of 5, so the worst
    // distance is about 0.2236.
    EXPECT_NEAR(worst, 0.1 * std::sqrt(5.0), 1e-12);
    struct Case {
        std::vector<Point3> points;
        std::int32_t status;
    };
    // Two kinds of refusal are kept apart: 9001 for input that cannot be used, such as a single
    // point or an infinite coordinate, and 9004 for finite points that single out no direction,
    // such as three equal ones.
    const Case bad[] = {
        {{Point3(1, 2, 3)}, 9001},
        {{Point3(1, 2, 3), Point3(1, 2, 3), Point3(1, 2, 3)}, 9004},
        // A square spreads equally along both its axes.
        {{Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)}, 9004},
        {{Point3(0, 0, 0), Point3(INFINITY, 0, 0)}, 9001},
    };
    for (const Case& c : bad) {
        RkgArray<Point3> set;
        for (const Point3& p : c.points) {
            set.Append(p);
        }
        // The worst distance is optional, so null is passed for it here.
        EXPECT_EQ(RkgFitLine(set, origin, direction, nullptr), c.status);
    }
}

TEST(RkgCurveFrenetFrame, CircleAndLineFrames) {
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(1, 2, 3), Point3(1, 0, 0), Point3(0, 0, 1), 1), 0);
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(frame, 2.0, circle), 0);
    Point3 p, t, n, b;
    double k = 0.0;
    // Circle parameters are in degrees. At 90 the point is the centre (1, 2, 3) plus the radius 2
    // along y, the tangent runs towards -x, the normal points back to the centre, and the
    // curvature is 1 / 2.
    ASSERT_EQ(RkgCurveFrenetFrame(*circle, 90.0, nullptr, 0, p, t, n, b, k), 0);
    EXPECT_TRUE(Near(p, Point3(1, 4, 3), 1e-12));
    EXPECT_TRUE(Near(t, Point3(-1, 0, 0), 1e-12));
    EXPECT_TRUE(Near(n, Point3(0, -1, 0), 1e-12));
    EXPECT_TRUE(Near(b, Point3(0, 0, 1), 1e-12));
    EXPECT_NEAR(k, 0.5, 1e-12);
    RkgCountedPtr<RkgCurve> line;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 4, 0), 3, line), 0);
    ASSERT_EQ(RkgCurveFrenetFrame(*line, 1.0, nullptr, 0, p, t, n, b, k), 0);
    EXPECT_TRUE(Near(t, Point3(0.6, 0.8, 0), 1e-15));
    // A straight line has no principal normal, so the call still succeeds but gives a zero vector
    // and a curvature of exactly 0. Callers must not take the normal to be a unit vector.
    EXPECT_TRUE(Near(n, Point3(), 0.0));
    EXPECT_EQ(k, 0.0);
    RkgCountedPtr<RkgCurve> point;
    ASSERT_EQ(MakeDegenerateCurve(Point3(1, 1, 1), 3, point), 0);
    // A curve that is a single point has no tangent to build a frame from, which is a failure and
    // not a zero frame.
    EXPECT_EQ(RkgCurveFrenetFrame(*point, 0.0, nullptr, 0, p, t, n, b, k), 9004);
}

TEST(MergeCheckStatus, KeepsFailuresAndLetsTheAcceptableOneGiveWay) {
    struct Case {
        std::int32_t previous, status, merged;
    };
    // Status 6 is the one that gives way: a later -1 replaces it, but a later 0 does not clear it.
    // Other nonzero statuses stay once set, so 21 followed by 5 remains 21, and -1 followed by 6
    // remains -1.
    const Case cases[] = {{0, 0, 0}, {0, 6, 6}, {6, 0, 6}, {6, 6, 6}, {6, -1, -1},
                          {-1, 6, -1}, {21, 0, 21}, {21, 5, 21}, {0, 2, 2}};
    for (const Case& c : cases) {
        EXPECT_EQ(MergeCheckStatus(c.previous, c.status), c.merged) << c.previous << " + " << c.status;
    }
}

namespace {

// Builds a spine along the parabola y = x * x / 4, with the exact derivative (1, t / 2) as
// tangent. The records are spaced unevenly, at 0, 1, 3 and 4, so a lookup that assumed equal spans
// would give wrong indices.
RkgCountedPtr<RkgCurve> Spine() {
    RkgArray<RkgSpineRecord> records;
    const double parameters[4] = {0.0, 1.0, 3.0, 4.0};
    for (double t : parameters) {
        RkgSpineRecord r;
        r.parameter = t;
        r.position = Point3(t, t * t / 4.0, 0.0);
        r.tangent = Point3(1.0, t / 2.0, 0.0);
        records.Append(r);
    }
    RkgCountedPtr<RkgCurve> out;
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns one; a
    // failure here is recorded and the caller runs on.
    EXPECT_EQ(MakeSpineCurve(nullptr, nullptr, records, out), 0);
    return out;
}

}  // namespace

TEST(RkgSpineCurve, FindRecordNamesTheSpanHoldingTheParameter) {
    const RkgCountedPtr<RkgCurve> curve = Spine();
    const RkgSpineCurve& spine = static_cast<const RkgSpineCurve&>(*curve);
    const struct {
        double parameter;
        std::uint32_t record;
    } cases[] = {{-1.0, 0}, {0.0, 0}, {0.5, 0}, {1.0, 1}, {2.9, 1}, {3.0, 2}, {4.0, 2}, {9.0, 2}};
    for (const auto& c : cases) {
        EXPECT_EQ(spine.FindRecord(c.parameter), c.record) << c.parameter;
    }
}

TEST(RkgSpineCurve, ListsEndsAndInnerRecordsWithUnitTangents) {
    // The second interval stretches the parameters by k = 2 from a start of 10. The range then
    // runs from 11 to 17, and the inner records at 1 and 3 are found at 12 and 16. A list that
    // compared the range with the unmapped record parameters would pass for the first interval but
    // fail here.
    for (const Interval mapped : {Interval(0, 4), Interval(10, 18)}) {
        RkgCountedPtr<RkgCurve> curve = Spine();
        ASSERT_EQ(curve->SetParameterInterval(mapped), 0);
        const double k = (mapped.max - mapped.min) / 4.0;
        const RkgSpineCurve& spine = static_cast<const RkgSpineCurve&>(*curve);
        RkgArray<Point3> points;
        RkgArray<Point3> tangents;
        const Interval range(mapped.min + 0.5 * k, mapped.min + 3.5 * k);
        ASSERT_EQ(spine.ListPointsAndTangents(range, points, tangents), 0);
        // 0.5, the records at 1 and 3, then 3.5 (in the records' parameters).
        const double expected[4] = {0.5, 1.0, 3.0, 3.5};
        ASSERT_EQ(points.size, 4u);
        ASSERT_EQ(tangents.size, 4u);
        for (int i = 0; i < 4; ++i) {
            Point3 d[2];
            ASSERT_EQ(curve->Evaluate(mapped.min + expected[i] * k, 1, nullptr, 0, d), 0);
            EXPECT_TRUE(Near(points[i], d[0], 1e-12)) << i;
            // The derivative depends on how the parameter is mapped, being half as long when k =
            // 2, so it is brought to unit length before it is compared with the listed tangent.
            EXPECT_TRUE(Near(tangents[i], Vector3Scale(d[1], 1.0 / std::sqrt(Vector3Dot(d[1], d[1]))), 1e-12)) << i;
        }
        EXPECT_TRUE(Near(points[1], Point3(1, 0.25, 0), 1e-12));
        // A range that runs backwards is refused, and the four points from the call before are
        // cleared instead of being left to look like a result.
        EXPECT_EQ(spine.ListPointsAndTangents(Interval(3, 1), points, tangents), 9002);
        EXPECT_EQ(points.size, 0u);
        // Through the curve base as well; other kinds keep no such list.
        const RkgCurve& asCurve = spine;
        // Fills the lists again, so that the size of 0 after the refused call on the line shows
        // that this call clears them too.
        EXPECT_EQ(asCurve.ListPointsAndTangents(range, points, tangents), 0);
        EXPECT_EQ(points.size, 4u);
        RkgCountedPtr<RkgCurve> line;
        ASSERT_EQ(MakeLineSegment(Point3(), Point3(1, 0, 0), 3, line), 0);
        EXPECT_EQ(line->ListPointsAndTangents(Interval(0, 1), points, tangents), 9006);
        EXPECT_EQ(points.size, 0u);
    }
}

TEST(RkgSurface, SetReversedFlipsTheNormalOnlyOnAChange) {
    RkgCountedPtr<RkgSurface> sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 3.0, sphere), 0);
    const Point2 uv(30, 20);
    Point3 outward;
    ASSERT_EQ(sphere->EvaluateNormal(uv, nullptr, 0, outward), 0);
    const Point3 before = rkgtest::At(*sphere, uv.x, uv.y);
    const struct {
        bool flag;
        double sign;
    } steps[] = {{false, 1.0}, {true, -1.0}, {true, -1.0}, {false, 1.0}};
    // Asking for true twice tells setting from toggling: a toggle would turn the normal outward
    // again at the third step.
    for (const auto& step : steps) {
        ASSERT_EQ(sphere->SetReversed(step.flag), 0);
        const Box2 domain = sphere->GetDomain();
        // The reversed v runs lo + hi - v: the same point, the other normal.
        const double v = step.sign > 0 ? uv.y : domain.min.y + domain.max.y - uv.y;
        Point3 normal;
        ASSERT_EQ(sphere->EvaluateNormal(Point2(uv.x, v), nullptr, 0, normal), 0);
        EXPECT_TRUE(Near(normal, Vector3Scale(outward, step.sign), 1e-12)) << step.flag;
        EXPECT_TRUE(Near(rkgtest::At(*sphere, uv.x, v), before, 1e-12)) << step.flag;
    }
}

TEST(RkgCurve, ConvertWithinToleranceIsTheBSplineConversionAtThatTolerance) {
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(RkgAxis2Placement(), 2.0, circle), 0);
    const Interval range(0, 90);
    for (double tolerance : {1e-3, 1e-6}) {
        RkgCountedPtr<RkgCurve> converted;
        ASSERT_EQ(circle->ConvertWithinTolerance(range, nullptr, &tolerance, converted), 0) << tolerance;
        EXPECT_EQ(converted->GetType(), 14033u);
        RkgApproximationParameters settings;
        settings.tolerance = tolerance;
        RkgCountedPtr<RkgCurve> canonical;
        ASSERT_EQ(circle->ConvertToBSpline(&range, settings, nullptr, canonical), 0);
        const Interval span = converted->GetInterval();
        // The distance from the centre shows that the samples lie on the circle, but a wrong arc
        // would pass that too. The bounds on x and y therefore hold them to the quarter from 0 to
        // 90 degrees.
        for (int k = 0; k <= 200; ++k) {
            const double t = span.min + (span.max - span.min) * k / 200.0;
            const Point3 p = rkgtest::At(*converted, t);
            EXPECT_LE(std::fabs(std::sqrt(Vector3Dot(p, p)) - 2.0), tolerance) << t;
            EXPECT_LE(p.x, 2.0 + tolerance);
            EXPECT_GE(p.x, -tolerance);
            EXPECT_GE(p.y, -tolerance);
            // With a tolerance of 0 the two points must coincide exactly. The same t is used on
            // both curves, so their parameters have to agree as well as their shapes.
            EXPECT_TRUE(Near(p, rkgtest::At(*canonical, t), 0.0)) << t;
        }
    }
}

namespace {

// A plane whose copies fail, as a geometry that cannot be duplicated does.
class UncopyablePlane : public RkgPlane {
protected:
    // The null copy is what makes the cloning calls below answer 9007.
    RkgSurface* CreateCopy() const override { return nullptr; }
};

// The list holds the addresses of the caller's counted pointers, so it adds no references that
// would disturb the counts under test. The pointers must outlive the list.
template <class G>
RkgArray<RkgCountedPtr<G>*> SlotList(std::initializer_list<RkgCountedPtr<G>*> slots) {
    RkgArray<RkgCountedPtr<G>*> out;
    for (RkgCountedPtr<G>* slot : slots) {
        out.Append(slot);
    }
    return out;
}

RkgCountedPtr<RkgSurface> Plane() {
    RkgCountedPtr<RkgSurface> out;
    EXPECT_EQ(MakePlane(RkgAxis2Placement(), out), 0);
    return out;
}

}  // namespace

// A geometry needs a clone when it has more references than there are distinct listed slots
// holding it. Two slots and an outside holder make 3 references against 2 slots, so it is cloned.
// One slot listed twice with an outside holder makes 2 against 1; counting the repeated slot twice
// would give 2 against 2 and wrongly skip the clone.
TEST(MakeGeometriesUnique, ClonesOnlyWhatHoldersOutsideTheListShare) {
    struct Case {
        const char* name;
        bool listSecondSlot;  // else the first slot is listed twice
        bool outsideHolder;
        bool cloned;
    };
    const Case cases[] = {
        {"held by the listed slots only", true, false, false},
        {"also held outside the list", true, true, true},
        {"one slot listed twice, held outside", false, true, true},
        {"one slot listed twice, held by it alone", false, false, false},
    };
    for (const Case& c : cases) {
        RkgCountedPtr<RkgSurface> first = Plane();
        // A plain pointer, since another counted pointer would itself be an outside holder and
        // force a clone in every case.
        const RkgSurface* const held = first.GetPointer();
        RkgCountedPtr<RkgSurface> second = c.listSecondSlot ? first : RkgCountedPtr<RkgSurface>();
        RkgCountedPtr<RkgSurface> outside = c.outsideHolder ? first : RkgCountedPtr<RkgSurface>();
        RkgCountedPtr<RkgSurface> own = Plane();
        RkgCountedPtr<RkgSurface> empty;
        const RkgArray<RkgCountedPtr<RkgSurface>*> slots =
            SlotList<RkgSurface>({&first, c.listSecondSlot ? &second : &first, &empty, &own});
        RkgSurface* const ownBefore = own.GetPointer();
        RkgArray<RkgSurface*> out;
        out.Append(nullptr);
        ASSERT_EQ(MakeGeometriesUnique(slots, out), 0) << c.name;
        // Four slots give two entries: the empty slot is skipped, and the geometry reached through
        // two entries of the list appears once, in the order of first mention.
        ASSERT_EQ(out.size, 2u) << c.name;
        EXPECT_EQ(out[0], first.GetPointer()) << c.name;
        EXPECT_EQ(out[1], ownBefore) << c.name;
        EXPECT_EQ(own.GetPointer(), ownBefore) << c.name;
        EXPECT_TRUE(empty.IsNull()) << c.name;
        EXPECT_EQ(first.GetPointer() != held, c.cloned) << c.name;
        if (c.listSecondSlot) {
            EXPECT_EQ(second.GetPointer(), first.GetPointer()) << c.name;
        }
        if (c.outsideHolder) {
            EXPECT_EQ(outside.GetPointer(), held) << c.name;
        }
        // The count covers just the listed slots, whether or not a clone was made: the outside
        // holder stays with the original, and the plain pointers in out hold no reference.
        EXPECT_EQ(first->GetReferenceCount(), c.listSecondSlot ? 2u : 1u) << c.name;
    }
}

TEST(MakeGeometriesUnique, ClonesASharedCurveOnceForAllItsListedSlots) {
    const RkgCountedPtr<RkgCurve> outside = rkgtest::Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    RkgCountedPtr<RkgCurve> a = outside;
    RkgCountedPtr<RkgCurve> b = outside;
    const RkgArray<RkgCountedPtr<RkgCurve>*> slots = SlotList<RkgCurve>({&a, &b});
    RkgArray<RkgCurve*> out;
    ASSERT_EQ(MakeGeometriesUnique(slots, out), 0);
    // One entry for two slots shows that a and b moved to the same clone. A clone for each slot
    // would break the sharing between them.
    ASSERT_EQ(out.size, 1u);
    EXPECT_NE(a.GetPointer(), outside.GetPointer());
    EXPECT_EQ(a.GetPointer(), b.GetPointer());
    EXPECT_EQ(out[0], a.GetPointer());
    // The clone is the geometry to change: the outside holder stays as it was.
    const Point3 scale(2, 2, 2);
    ASSERT_EQ(out[0]->Transform(RkgAxis2Placement(), &scale), 0);
    EXPECT_TRUE(Near(rkgtest::At(*a, a->GetInterval().max), Point3(2, 0, 0), 1e-12));
    EXPECT_TRUE(Near(rkgtest::At(*outside, outside->GetInterval().max), Point3(1, 0, 0), 1e-12));
}

// The slot that can be cloned comes first and the failing one second. Finding a unchanged
// afterwards shows that the call changes all of its slots or none.
TEST(MakeGeometriesUnique, AFailedCloneOrANullSlotChangesNothing) {
    const RkgCountedPtr<RkgSurface> sharedPlane = Plane();
    const RkgCountedPtr<RkgSurface> uncopyable(new UncopyablePlane());
    RkgCountedPtr<RkgSurface> a = sharedPlane;
    RkgCountedPtr<RkgSurface> b = uncopyable;
    RkgArray<RkgCountedPtr<RkgSurface>*> slots = SlotList<RkgSurface>({&a, &b});
    RkgArray<RkgSurface*> out;
    out.Append(nullptr);
    EXPECT_EQ(MakeGeometriesUnique(slots, out), 9007);
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(a.GetPointer(), sharedPlane.GetPointer());
    EXPECT_EQ(b.GetPointer(), uncopyable.GetPointer());

    slots.Append(nullptr);
    // Replaces the slot whose copy fails, so that the null slot at the end is the one cause left
    // for a failure and 9001 cannot be hidden by 9007.
    slots.data[1] = &a;
    EXPECT_EQ(MakeGeometriesUnique(slots, out), 9001);
    EXPECT_EQ(a.GetPointer(), sharedPlane.GetPointer());
}

TEST(MakeGeometryUnique, PrivatisesASharedSlotAndKeepsAPrivateOne) {
    const RkgCountedPtr<RkgSurface> outside = Plane();
    RkgCountedPtr<RkgSurface> slot = outside;
    RkgSurface* out = nullptr;
    ASSERT_EQ(MakeGeometryUnique(slot, out), 0);
    EXPECT_NE(out, outside.GetPointer());
    EXPECT_EQ(out, slot.GetPointer());
    EXPECT_EQ(slot->GetReferenceCount(), 1u);
    // The count of the original drops from 2 to 1 as the slot lets go of it for the clone.
    EXPECT_EQ(outside->GetReferenceCount(), 1u);

    RkgSurface* again = nullptr;
    // The slot is now the sole holder, so a second call must return the same geometry and make no
    // further clone.
    ASSERT_EQ(MakeGeometryUnique(slot, again), 0);
    EXPECT_EQ(again, out);

    RkgCountedPtr<RkgSurface> empty;
    // Preset to a real pointer, so that the null seen after the call was written by it. An empty
    // slot counts as success with a null result, so callers must check the pointer as well as the
    // status.
    again = out;
    EXPECT_EQ(MakeGeometryUnique(empty, again), 0);
    EXPECT_EQ(again, nullptr);

    const RkgCountedPtr<RkgSurface> uncopyable(new UncopyablePlane());
    // The second reference is needed to reach the failure: a slot that is the sole holder is never
    // copied. After the failure the slot keeps its shared geometry and the result is null.
    RkgCountedPtr<RkgSurface> failing = uncopyable;
    again = out;
    EXPECT_EQ(MakeGeometryUnique(failing, again), 9007);
    EXPECT_EQ(again, nullptr);
    EXPECT_EQ(failing.GetPointer(), uncopyable.GetPointer());

    // The same call must also work for curve slots, which hold a different pointer type.
    const RkgCountedPtr<RkgCurve> line = rkgtest::Segment(Point3(0, 0, 0), Point3(1, 0, 0));
    RkgCountedPtr<RkgCurve> curveSlot = line;
    RkgCurve* curve = nullptr;
    ASSERT_EQ(MakeGeometryUnique(curveSlot, curve), 0);
    EXPECT_NE(curve, line.GetPointer());
    EXPECT_EQ(curve, curveSlot.GetPointer());
}

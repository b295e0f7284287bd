// Point, curve and line queries on the unit cube's kit B-rep: nearest points
// of a point, rays, curves and a second B-rep, the line clipped to a box with
// its merging and ordering of hits into the caller's array, transformed
// copies, curve conversion, deletion, and the points read off a solution.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/services/RkKitQueries.h"
#include "geometry/RkTransformation3d.h"
#include "iw/core/IwSolution.h"
#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwBrep.h"
#include "support/KitBridgeBuilders.h"

namespace rkeval {
namespace {

using namespace palvex::test;

// Lets a unique_ptr own kit objects and checks each deletion: a result other than 0 fails the
// running test without stopping it. A null pointer never gets here, since unique_ptr skips its
// deleter then.
struct ObjectDeleter {
    void operator()(IwObject* object) const { EXPECT_EQ(DeleteIwObject(object), 0); }
};
using KitBrep = std::unique_ptr<IwBrep, ObjectDeleter>;
using KitCurve = std::unique_ptr<IwCurve, ObjectDeleter>;

// Each test gets a fresh session, cube and converted B-rep. The B-rep must be gone before the
// session closes, which is why TearDown releases things by hand.
struct KitQueriesTest : KitSession {
    SolidFixture cube;
    KitBrep brep;
    void SetUp() override {
        // The session comes first because the kit objects below are made within it.
        KitSession::SetUp();
        cube = UnitCube();
        // Has to precede the conversion, which reads the loops from this data.
        MarkFirstLoopsOuter(*cube.data);
        IwBrep* made = nullptr;
        ASSERT_EQ(ConvertBrepDataToIwBrep(cube.data.GetPointer(), false, &made, false, nullptr), 0);
        // Ownership is taken before the face count is checked, so a failed assertion still leaves
        // the B-rep to be deleted.
        brep.reset(made);
        ASSERT_EQ(brep->GetFaces().GetSize(), 6u);
    }
    void TearDown() override {
        // The members' own destructors run only after TearDown, when the session would already be
        // closed. So the B-rep goes first, then the cube's data, then the session.
        brep.reset();
        cube = SolidFixture();
        KitSession::TearDown();
    }
    // The cube moved (and scaled) through the service.
    KitBrep Transformed(const Point3& origin, const double scale[3]) {
        RkgAxis2Placement frame;
        // The frame's axes are the world's, so a point p of the cube goes to origin + scale * p
        // without any rotation.
        EXPECT_EQ(frame.Initialize(origin, Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        const RkCartesianTransformation3d moved(frame, scale, false);
        // Stays null if the service refuses, and the result is then an empty pointer. Callers that
        // go on to use the copy should assert that it is not null.
        IwBrep* copy = nullptr;
        EXPECT_EQ(CreateTransformedIwBrep(brep.get(), moved, 0.0, &copy), 0);
        return KitBrep(copy);
    }
};

std::vector<Point3> Points(const RkgArray<Point3>& array) { return std::vector<Point3>(array.data, array.data + array.size); }

// A tolerance of 0 asks for exactly equal coordinates; the tests use it for points that must not
// be touched.
void ExpectNear(const Point3& a, const Point3& b, double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.y, b.y, tolerance) << what;
    EXPECT_NEAR(a.z, b.z, tolerance) << what;
}

// The two lists hold the same points in some order.
void ExpectSamePoints(std::vector<Point3> got, std::vector<Point3> want, double tolerance, const std::string& what) {
    // Stops before the loop would index past the shorter list. The assertion leaves only this
    // helper; the calling test carries on.
    ASSERT_EQ(got.size(), want.size()) << what;
    // Sorts by z and then x, leaving y out. Distinct points in one expected list therefore have to
    // differ clearly in z or x, or the two lists could pair up differently.
    const auto byZ = [](const Point3& a, const Point3& b) { return a.z != b.z ? a.z < b.z : a.x < b.x; };
    std::sort(got.begin(), got.end(), byZ);
    std::sort(want.begin(), want.end(), byZ);
    for (std::size_t i = 0; i < got.size(); ++i) ExpectNear(got[i], want[i], tolerance, what);
}

TEST_F(KitQueriesTest, PointsOnTheCubeAreFoundWithinTheTolerance) {
    struct Case {
        const char* what;
        Point3 point;
        double tolerance;
        std::vector<Point3> found;
    };
    // The tolerance is the largest distance at which a point is found. The corner case lies
    // sqrt(0.03), about 0.17, from (0, 0, 0), within 0.5, and gives that corner once although
    // three faces meet there. The far point is 2 above the top, far beyond 1e-3, and gives
    // nothing.
    const Case cases[] = {
        {"far point, small tolerance", Point3(0.5, 0.5, 3), 1e-3, {}},
        {"on the top face", Point3(0.5, 0.5, 1), 1e-6, {Point3(0.5, 0.5, 1)}},
        {"above the top face", Point3(0.25, 0.5, 1.2), 0.5, {Point3(0.25, 0.5, 1)}},
        {"beyond a corner", Point3(-0.1, -0.1, -0.1), 0.5, {Point3(0, 0, 0)}},
        // Within the B-rep's tolerance (1e-3) of the edge x = 1, on the face.
        {"on the top face near its edge", Point3(0.9995, 0.5, 1), 1e-6, {Point3(0.9995, 0.5, 1)}},
        {"above the top face near its edge", Point3(0.9995, 0.5, 1.1), 0.5, {Point3(0.9995, 0.5, 1)}},
    };
    for (const Case& c : cases) {
        RkgArray<Point3> points;
        // A marker that was there before the call: the service must append after it, so the
        // expected size is one more and the found points start at index 1.
        points.Append(Point3(7, 7, 7));
        EXPECT_EQ(FindPointsOnIwBrep(c.point, brep.get(), c.tolerance, points), 0) << c.what;
        ASSERT_EQ(points.size, c.found.size() + 1) << c.what;
        ExpectNear(points[0], Point3(7, 7, 7), 0.0, c.what);
        for (std::size_t i = 0; i < c.found.size(); ++i)
            ExpectNear(points[static_cast<std::int32_t>(i + 1)], c.found[i], 1e-7, c.what);
    }
    RkgArray<Point3> points;
    // Bad input gives -1 and leaves the array alone, unlike a plain miss, which gives 0 with
    // nothing appended.
    EXPECT_EQ(FindPointsOnIwBrep(Point3(0.5, 0.5, 1), nullptr, 1e-6, points), -1);
    EXPECT_EQ(FindPointsOnIwBrep(Point3(0.5, 0.5, 1), brep.get(), -1.0, points), -1) << "negative tolerance";
    EXPECT_EQ(points.size, 0u);
}

TEST_F(KitQueriesTest, ProjectionsAlongADirectionGiveTheFirstHit) {
    struct Case {
        const char* what;
        Point3 point, direction;
        std::int32_t result;
        Point3 out;  // (9, 9, 9): left unchanged
    };
    // The length of the direction does not matter: (0, 0, 5) and (-2, 0, 0) hit where unit vectors
    // would. A ray that misses still returns 0, so a caller can tell a miss only by the unchanged
    // output point.
    const Case cases[] = {
        {"up from below", Point3(0.5, 0.25, -1), Point3(0, 0, 5), 0, Point3(0.5, 0.25, 0)},
        {"down from above", Point3(0.5, 0.25, 4), Point3(0, 0, -1), 0, Point3(0.5, 0.25, 1)},
        {"sideways from inside", Point3(0.5, 0.25, 0.5), Point3(-2, 0, 0), 0, Point3(0, 0.25, 0.5)},
        {"away from the cube", Point3(0.5, 0.25, -1), Point3(0, 0, -1), 0, Point3(9, 9, 9)},
        // Refused by the toolkit (1007, reported at 1106).
        {"zero direction", Point3(0.5, 0.25, -1), Point3(0, 0, 0), -1, Point3(9, 9, 9)},
        {"direction below 1e-12", Point3(0.5, 0.25, -1), Point3(0, 0, 1e-13), -1, Point3(9, 9, 9)},
    };
    for (const Case& c : cases) {
        // Lies off the cube, so it cannot be confused with a hit.
        Point3 out(9, 9, 9);
        EXPECT_EQ(ProjectPointOnIwBrep(c.point, c.direction, brep.get(), 1e-6, out), c.result) << c.what;
        ExpectNear(out, c.out, 1e-7, c.what);
    }
}

TEST_F(KitQueriesTest, CurvesAndSecondBrepsGiveBothPointsOfEachPair) {
    // Along z through (0.5, 0.25): z = t - 1 over [0, 3].
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(0.5, 0.25, -1), Point3(0.5, 0.25, 2));
    IwCurve* converted = nullptr;
    ASSERT_EQ(ConvertCurveToIwCurve(segment.GetPointer(), &converted), 0);
    const KitCurve curve(converted);
    struct Case {
        const char* what;
        double start, end;
        std::vector<Point3> found;
    };
    // With z = t - 1 the faces are crossed at t = 1 and t = 2. Starting at 1.5 leaves only the top
    // one. An interval that runs backwards is no error: it gives 0 and no points.
    const Case cases[] = {
        {"whole segment", 0, 3, {Point3(0.5, 0.25, 0), Point3(0.5, 0.25, 1)}},
        {"upper half", 1.5, 3, {Point3(0.5, 0.25, 1)}},
        {"inverted interval", 3, 0, {}},
    };
    for (const Case& c : cases) {
        RkgArray<Point3> points;
        EXPECT_EQ(IntersectIwCurveWithIwBrep(curve.get(), c.start, c.end, brep.get(), 1e-6, points), 0) << c.what;
        // Each hit takes two places, the point on the curve and then the point on the B-rep, so
        // the array's size is twice the number of hits.
        ASSERT_EQ(points.size, 2 * c.found.size()) << c.what;
        std::vector<Point3> curvePoints, brepPoints;
        for (std::uint32_t i = 0; i < points.size; i += 2) {
            curvePoints.push_back(points[static_cast<std::int32_t>(i)]);
            brepPoints.push_back(points[static_cast<std::int32_t>(i + 1)]);
        }
        // The segment passes through the faces, so both points of a pair coincide and the same
        // list serves for each side. The order of the hits is left open.
        ExpectSamePoints(curvePoints, c.found, 1e-7, c.what);
        ExpectSamePoints(brepPoints, c.found, 1e-7, c.what);
    }
    RkgArray<Point3> none;
    EXPECT_EQ(IntersectIwCurveWithIwBrep(nullptr, 0, 1, brep.get(), 1e-6, none), -1);

    // A copy moved by (1, 1, 1) touches the cube at the corner (1, 1, 1).
    const double unit[3] = {1, 1, 1};
    const KitBrep moved = Transformed(Point3(1, 1, 1), unit);
    ASSERT_NE(moved, nullptr);
    RkgArray<Point3> corner;
    EXPECT_EQ(IntersectIwBreps(brep.get(), moved.get(), 1e-6, corner), 0);
    // Two equal points are a single pair: the contact is reported once, although several faces and
    // edges meet at each corner.
    ExpectSamePoints(Points(corner), {Point3(1, 1, 1), Point3(1, 1, 1)}, 1e-9, "touching corners");
    // Apart by (0.5, 0.5, 0.5) at the corners: the first B-rep's point first.
    const KitBrep near = Transformed(Point3(1.5, 1.5, 1.5), unit);
    RkgArray<Point3> pair;
    // The corners are sqrt(0.75), about 0.87, apart, so the tolerance of 1.0 takes them in.
    EXPECT_EQ(IntersectIwBreps(brep.get(), near.get(), 1.0, pair), 0);
    ASSERT_EQ(pair.size, 2u);
    ExpectNear(pair[0], Point3(1, 1, 1), 1e-9, "first B-rep's corner");
    ExpectNear(pair[1], Point3(1.5, 1.5, 1.5), 1e-9, "second B-rep's corner");
    // Overlapping: a vertical edge of the copy moved by (-5e-4, 0.5, 0.5)
    // crosses the top face at (0.9995, 0.5, 1), within the B-rep's tolerance
    // of that face's edge x = 1; an edge of the cube crosses the copy's face
    // x = 0.9995 at (0.9995, 1, 1).
    const KitBrep overlapping = Transformed(Point3(-5e-4, 0.5, 0.5), unit);
    RkgArray<Point3> crossings;
    EXPECT_EQ(IntersectIwBreps(brep.get(), overlapping.get(), 1e-6, crossings), 0);
    ASSERT_EQ(crossings.size % 2, 0u);
    // Looks for a pair whose two points both lie within 1e-7 of p. The boxes cross in more places
    // than the two asked for, so the test checks that these are present and not how many there
    // are.
    const auto has = [&](const Point3& p) {
        for (std::uint32_t i = 0; i + 1 < crossings.size; i += 2) {
            const Point3 a = crossings[static_cast<std::int32_t>(i)], b = crossings[static_cast<std::int32_t>(i + 1)];
            if (std::hypot(a.x - p.x, a.y - p.y, a.z - p.z) < 1e-7 && std::hypot(b.x - p.x, b.y - p.y, b.z - p.z) < 1e-7)
                return true;
        }
        return false;
    };
    EXPECT_TRUE(has(Point3(0.9995, 0.5, 1))) << "crossing near the top face's edge";
    EXPECT_TRUE(has(Point3(0.9995, 1, 1))) << "crossing inside the copy's face";
    // Moved by 3 along x, the copy starts 2 beyond the cube's face x = 1. Finding nothing is still
    // a success.
    const KitBrep far = Transformed(Point3(3, 0, 0), unit);
    RkgArray<Point3> apart;
    EXPECT_EQ(IntersectIwBreps(brep.get(), far.get(), 1e-3, apart), 0);
    EXPECT_EQ(apart.size, 0u);
}

TEST_F(KitQueriesTest, CurvesPassingNearAFaceEdgeMeetTheFaceNotTheEdge) {
    // Both pass 0.1 above the top face, 5e-4 (within the B-rep's tolerance)
    // from its edge x = 1: the nearest point is on the face, not the edge.
    RkgAxis2Placement upright;
    // The frame's axes are y and z, so the circle stands upright in the plane x = 0.9995. With its
    // centre at z = 1.6 and radius 0.5, its lowest point is at z = 1.1.
    ASSERT_EQ(upright.Initialize(Point3(0.9995, 0.5, 1.6), Point3(0, 1, 0), Point3(0, 0, 1), 0), 0);
    RkgCountedPtr<RkgCurve> circle;
    ASSERT_EQ(MakeCircle(upright, 0.5, circle), 0);
    struct Case {
        const char* what;
        RkgCountedPtr<RkgCurve> curve;
        Point3 onCurve, onBrep;
    };
    // Neither curve reaches the cube, so these are nearest approaches and not crossings. The
    // segment falls from z = 1.3 to 1.1, which puts its nearest point at its end; the circle has
    // its own in the middle of an arc.
    const Case cases[] = {
        {"segment descending to its end", Segment(Point3(0.9995, 0.2, 1.3), Point3(0.9995, 0.8, 1.1)),
         Point3(0.9995, 0.8, 1.1), Point3(0.9995, 0.8, 1)},
        {"circle's lowest point", circle, Point3(0.9995, 0.5, 1.1), Point3(0.9995, 0.5, 1)},
    };
    for (const Case& c : cases) {
        IwCurve* converted = nullptr;
        ASSERT_EQ(ConvertCurveToIwCurve(c.curve.GetPointer(), &converted), 0) << c.what;
        const KitCurve curve(converted);
        const IwExtent1d interval = curve->GetNaturalInterval();
        RkgArray<Point3> points;
        // The tolerance of 0.5 is well above the gap of 0.1. Much of each curve lies within it,
        // yet only the closest pair may come back.
        EXPECT_EQ(IntersectIwCurveWithIwBrep(curve.get(), interval.min, interval.max, brep.get(), 0.5, points), 0)
            << c.what;
        ASSERT_EQ(points.size, 2u) << c.what;
        ExpectNear(points[0], c.onCurve, 1e-6, c.what);
        ExpectNear(points[1], c.onBrep, 1e-6, c.what);
    }
}

TEST_F(KitQueriesTest, LinesClippedToTheBoxAddTheirHitsOnce) {
    // Reaches 1 beyond the cube on every side, so it cuts off no hit on the cube itself.
    const Box3 box(Point3(-1, -1, -1), Point3(2, 2, 2));
    const Point3 bottom(0.5, 0.5, 0), top(0.5, 0.5, 1);
    struct Case {
        const char* what;
        Point3 start, direction;
        Box3 box;
        std::int32_t result;
        std::vector<Point3> hits;
    };
    // The whole line counts, not a ray: pointing away from the cube still gives both hits. A box
    // that ends at z = 0.5 cuts off the top one. In the case near the top's edge, x = 0.0005 +
    // 0.4995 t and z = t - 1, so t = 2 gives (0.9995, 0.5, 1). Unlike the queries above, a line
    // that hits nothing returns -1.
    const Case cases[] = {
        {"up the z axis", Point3(0.5, 0.5, -1), Point3(0, 0, 1), box, 0, {bottom, top}},
        // The segment's ends come from the line: a long direction changes nothing.
        {"long direction", Point3(0.5, 0.5, -1), Point3(0, 0, 7), box, 0, {bottom, top}},
        {"pointing away", Point3(0.5, 0.5, -1), Point3(0, 0, -1), box, 0, {bottom, top}},
        {"box reaching only the bottom", Point3(0.5, 0.5, -1), Point3(0, 0, 1),
         Box3(Point3(-1, -1, -1), Point3(2, 2, 0.5)), 0, {bottom}},
        // Within the B-rep's tolerance (1e-3) of the top face's edge x = 1:
        // still a crossing of the face.
        {"crossing the top near its edge", Point3(0.5 - 0.4995, 0.5, -1), Point3(0.4995, 0, 1), box, 0,
         {bottom, Point3(0.9995, 0.5, 1)}},
        {"crossing two sides near their edges", Point3(0.5, 0.5, 0.5), Point3(0.5, 0.4, 0.4996), box, 0,
         {Point3(0, 0.1, 0.0004), Point3(1, 0.9, 0.9996)}},
        {"beside the cube", Point3(1.5, 0.5, -1), Point3(0, 0, 1), box, -1, {}},
        {"zero direction", Point3(0.5, 0.5, -1), Point3(0, 0, 0), box, -1, {}},
        {"empty box", Point3(0.5, 0.5, -1), Point3(0, 0, 1), Box3(), -1, {}},
    };
    for (const Case& c : cases) {
        RkgArray<Point3> points;
        EXPECT_EQ(IntersectLineWithIwBrep(c.start, c.direction, brep.get(), c.box, 1e-6, points), c.result) << c.what;
        // The hits are compared in any order here; their places in the array are tested in
        // HitsMergeWithWhatTheCallerHolds.
        ExpectSamePoints(Points(points), c.hits, 1e-7, c.what);
    }
}

// The range runs from the smallest to the largest parameter among the box corners' feet on the
// line. It says nothing about whether the line meets the box: the case beside it succeeds too.
TEST(RkgLineBoxProjection, CoversTheFeetOfTheBoxCorners) {
    struct Case {
        const char* what;
        Point3 point, direction;
        Box3 box;
        std::int32_t status;
        double low, high;
    };
    // Along z from -1, the corners at z = -1 and z = 2 give 0 and 3. The direction (0, 0, -4)
    // counts as -z, so z = 1 and z = 3 give -1 and -3, and the low end comes from the farther
    // corner. On the diagonal, corner (1, 1) has its foot at 2 / sqrt(2) = sqrt(2).
    const Case cases[] = {
        {"along z", Point3(0.5, 0.5, -1), Point3(0, 0, 1), Box3(Point3(-1, -1, -1), Point3(2, 2, 2)), 0, 0, 3},
        // The parameter is the distance along the unit direction.
        {"long direction", Point3(0, 0, 0), Point3(0, 0, -4), Box3(Point3(0, 0, 1), Point3(1, 1, 3)), 0, -3, -1},
        {"diagonal", Point3(0, 0, 0), Point3(1, 1, 0), Box3(Point3(0, 0, 0), Point3(1, 1, 1)), 0, 0, std::sqrt(2.0)},
        {"beside the box", Point3(5, 5, 5), Point3(1, 0, 0), Box3(Point3(0, 0, 0), Point3(1, 1, 1)), 0, -5, -4},
        {"empty box", Point3(0, 0, 0), Point3(1, 0, 0), Box3(), 1, 7, 7},
        {"inverted on y", Point3(0, 0, 0), Point3(1, 0, 0), Box3(Point3(0, 1, 0), Point3(1, 0, 1)), 1, 7, 7},
    };
    for (const Case& c : cases) {
        // Starting values that must survive when the box is empty or inverted on any one axis:
        // status 1 leaves both outputs as they were.
        double low = 7, high = 7;
        EXPECT_EQ(RkgLine::ProjectPoint(c.box, RkgLine(c.point, c.direction), low, high), c.status) << c.what;
        EXPECT_NEAR(low, c.low, 1e-12) << c.what;
        EXPECT_NEAR(high, c.high, 1e-12) << c.what;
    }
}

TEST_F(KitQueriesTest, HitsMergeWithWhatTheCallerHolds) {
    const Box3 box(Point3(-1, -1, -1), Point3(2, 2, 2));
    const Point3 start(0.5, 0.5, -1), up(0, 0, 1);
    // Five points the hits are placed among: far ones keep their places.
    const std::vector<Point3> held = {Point3(0.5, 0.5, 1 + 5e-7), Point3(0.5, 0.5, 9), Point3(5, 5, 5),
                                      Point3(-4, 0, 0), Point3(0.5, 0.5, 30)};
    RkgArray<Point3> points;
    for (const Point3& p : held) points.Append(p);
    // The array is both input and output: hits are checked against the points already in it and
    // may be inserted between them, not just appended.
    ASSERT_EQ(IntersectLineWithIwBrep(start, up, brep.get(), box, 1e-6, points), 0);
    // The top hit is within the tolerance of the first held point: dropped.
    // The bottom one goes before that point, which lies farther from it
    // (|h - q|² = 1 + 1e-6) than the start does (|start - h|² = 1).
    ASSERT_EQ(points.size, 6u);
    ExpectNear(points[0], Point3(0.5, 0.5, 0), 1e-7, "bottom hit first");
    // Compared exactly: the insertion moves each held point up one place and must keep both its
    // value and its order.
    for (std::size_t i = 0; i < held.size(); ++i)
        ExpectNear(points[static_cast<std::int32_t>(i + 1)], held[i], 0.0, "held point " + std::to_string(i));
    // A second call adds nothing: both hits are there now.
    ASSERT_EQ(IntersectLineWithIwBrep(start, up, brep.get(), box, 1e-6, points), 0);
    EXPECT_EQ(points.size, 6u);

    // A slab thinner than the tolerance (but well above the B-rep's): its
    // two hits are one.
    const double thin[3] = {1, 1, 0.02};
    const KitBrep slab = Transformed(Point3(0, 0, 0), thin);
    ASSERT_NE(slab, nullptr);
    // Makes sure that the merging below comes from the tolerance of 0.05 passed in and not from
    // the B-rep's own.
    ASSERT_LE(slab->GetTolerance(), 0.001);
    RkgArray<Point3> once;
    ASSERT_EQ(IntersectLineWithIwBrep(start, up, slab.get(), box, 0.05, once), 0);
    ASSERT_EQ(once.size, 1u);
    // Takes in z from -0.001 to 0.021, so either face's hit or a point between them will do; which
    // one survives is left open.
    EXPECT_NEAR(once[0].z, 0.01, 0.011);
    RkgArray<Point3> twice;
    // 0.005 is less than the 0.02 between the hits, so they stay apart.
    ASSERT_EQ(IntersectLineWithIwBrep(start, up, slab.get(), box, 0.005, twice), 0);
    EXPECT_EQ(twice.size, 2u) << "a smaller tolerance keeps both";
}

TEST_F(KitQueriesTest, TransformedCopiesMoveOrAreRefused) {
    const double unit[3] = {1, 1, 1};
    const KitBrep moved = Transformed(Point3(1, 2, 3), unit);
    ASSERT_NE(moved, nullptr);
    ASSERT_NE(moved.get(), brep.get());
    // The loop pairs vertices by index, so the counts must agree, and the copy has to keep the
    // source's vertex order.
    ASSERT_EQ(moved->GetVertices().GetSize(), brep->GetVertices().GetSize());
    for (std::uint32_t i = 0; i < brep->GetVertices().GetSize(); ++i) {
        const IwVector3d a = brep->GetVertices()[i]->GetPoint(), b = moved->GetVertices()[i]->GetPoint();
        EXPECT_NEAR(b.x - a.x, 1, 1e-12);
        EXPECT_NEAR(b.y - a.y, 2, 1e-12);
        EXPECT_NEAR(b.z - a.z, 3, 1e-12);
        EXPECT_GE(a.x, 0.0);
        EXPECT_LE(a.x, 1.0) << "the source stays where it was";
    }
    RkgAxis2Placement frame;
    ASSERT_EQ(frame.Initialize(Point3(1, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    const double flat[3] = {1, 0, 1};
    struct Case {
        const char* what;
        RkCartesianTransformation3d transformation;
    };
    // Both are refused, and a refusal must not write to the caller's pointer.
    const Case refused[] = {
        {"mirror", RkCartesianTransformation3d(frame, true, 1.0)},
        // The toolkit refuses a zero factor: the copy is deleted.
        {"zero scale factor", RkCartesianTransformation3d(frame, flat, false)},
    };
    for (const Case& c : refused) {
        // A made-up address that is compared but not dereferenced. Unlike null, it would also show
        // up an output that was reset to null.
        IwBrep* out = reinterpret_cast<IwBrep*>(std::uintptr_t{0x20});
        EXPECT_EQ(CreateTransformedIwBrep(brep.get(), c.transformation, 0.0, &out), -1) << c.what;
        EXPECT_EQ(out, reinterpret_cast<IwBrep*>(std::uintptr_t{0x20})) << c.what;
    }
    IwBrep* out = nullptr;
    EXPECT_EQ(CreateTransformedIwBrep(nullptr, RkCartesianTransformation3d(), 0.0, &out), -1);
    EXPECT_EQ(out, nullptr);
}

TEST_F(KitQueriesTest, LibraryCurvesBecomeKitCurvesThatEvaluateAlike) {
    const RkgCountedPtr<RkgCurve> circle = Circle(Point3(1, 2, 3), 2.0);
    IwCurve* converted = nullptr;
    ASSERT_EQ(ConvertCurveToIwCurve(circle.GetPointer(), &converted), 0);
    const KitCurve curve(converted);
    ASSERT_NE(curve, nullptr);
    // The kit curve wraps the library's curve instead of rebuilding it, so both take the same
    // parameters in the comparison below.
    EXPECT_TRUE(curve->IsKindOf(IwTypeIds::RkgCurve)) << "an adapter over the circle";
    const IwExtent1d interval = curve->GetNaturalInterval();
    // Nine evenly spaced samples, both ends of the interval included.
    for (int i = 0; i <= 8; ++i) {
        const double t = interval.min + (interval.max - interval.min) * i / 8.0;
        IwVector3d kit{};
        // The two sides report success differently: 1000 from the kit, 0 from the library.
        ASSERT_EQ(curve->EvaluatePoint(t, kit), 1000u);
        Point3 library;
        ASSERT_EQ(circle->EvaluatePoint(t, nullptr, 0, library), 0);
        ExpectNear(Point3(kit.x, kit.y, kit.z), library, 1e-9, "t = " + std::to_string(t));
        // Checks the radius about (1, 2) from the numbers alone, so an error shared by both
        // evaluations would still show.
        EXPECT_NEAR(std::hypot(kit.x - 1, kit.y - 2), 2.0, 1e-9);
    }
    IwCurve* none = reinterpret_cast<IwCurve*>(std::uintptr_t{0x30});
    EXPECT_EQ(ConvertCurveToIwCurve(nullptr, &none), -1);
    EXPECT_EQ(ConvertCurveToIwCurve(circle.GetPointer(), nullptr), -1);
    // The casts pick the overload, as a bare nullptr would fit both. Deleting null counts as
    // success in each.
    EXPECT_EQ(DeleteIwObject(static_cast<IwObject*>(nullptr)), 0);
    EXPECT_EQ(DeleteIwObject(static_cast<IwRootObject*>(nullptr)), 0);
}

TEST_F(KitQueriesTest, SolutionPointsFollowTheObjectsParameters) {
    IwFace* const face = brep->GetFaces()[0];
    IwEdge* const edge = brep->GetEdges()[0];
    IwVertex* const vertex = brep->GetVertices()[0];
    RkgCountedPtr<RkgCurve> segment = Segment(Point3(0, 0, 5), Point3(4, 0, 5));
    IwCurve* converted = nullptr;
    ASSERT_EQ(ConvertCurveToIwCurve(segment.GetPointer(), &converted), 0);
    const KitCurve curve(converted);
    // Runs while the case table is being built, so the expected points come straight from the
    // kit's curves.
    const auto at = [](const IwCurve* c, double t) {
        IwVector3d p{};
        EXPECT_EQ(c->EvaluatePoint(t, p), 1000u);
        return Point3(p.x, p.y, p.z);
    };
    IwVector3d onFace{};
    ASSERT_EQ(face->GetSurface()->EvaluatePoint({0.25, 0.75}, onFace), 1000u);
    const IwVector3d corner = vertex->GetPoint();
    struct Case {
        const char* what;
        std::vector<IwObject*> objects;
        std::vector<double> parameters;
        std::uint32_t index;
        Point3 expected;
    };
    // The parameters lie end to end in the order of the objects: none for a vertex, one for a
    // curve or edge, two for a face. In the first case the face starts at 0 + 1 = 1 and reads
    // (0.25, 0.75); the edge after a face starts at 2 and reads 0.5. An index past the objects, an
    // object of another kind or too few parameters gives a default point.
    const Case cases[] = {
        // The face's (u, v) come after the vertex (none) and the curve (one).
        {"face after vertex and curve", {vertex, curve.get(), face}, {2.0, 0.25, 0.75}, 2,
         Point3(onFace.x, onFace.y, onFace.z)},
        {"curve after vertex", {vertex, curve.get(), face}, {2.0, 0.25, 0.75}, 1, at(curve.get(), 2.0)},
        {"vertex", {vertex, curve.get()}, {3.0}, 0, Point3(corner.x, corner.y, corner.z)},
        {"edge after face", {face, edge}, {0.25, 0.75, 0.5}, 1, at(edge->GetCurve(), 0.5)},
        {"another kind", {brep.get(), face}, {0.25, 0.75}, 0, Point3()},
        {"past the objects", {face}, {0.25, 0.75}, 1, Point3()},
        {"parameter missing", {curve.get(), face}, {1.0, 0.25}, 1, Point3()},
    };
    for (const Case& c : cases) {
        // The braces zero the solution, and the loop below relies on that: parameterCount starts
        // at 0 and doubles as the next place to write.
        IwSolution s{};
        for (IwObject* o : c.objects) s.objects.Add(o);
        for (const double p : c.parameters) s.parameters[s.parameterCount++] = p;
        ExpectNear(GetSolutionPoint(s, c.index), c.expected, 1e-9, c.what);
    }

    struct ParameterCase {
        std::uint32_t count, index;
        Point3 expected;
    };
    // Point i takes parameters 3i to 3i + 2 and needs all three. A count of 5 is one short for
    // index 1 and gives a default point; a count of 6 gives (4, 5, 6).
    const ParameterCase parameterCases[] = {
        {2, 0, Point3()}, {3, 0, Point3(1, 2, 3)}, {5, 1, Point3()}, {6, 1, Point3(4, 5, 6)}, {6, 2, Point3()},
    };
    for (const ParameterCase& c : parameterCases) {
        IwSolution s{};
        s.parameterCount = c.count;
        // Each value is its place plus one, so a wrong offset shows directly in the coordinates.
        for (std::uint32_t k = 0; k < c.count; ++k) s.parameters[k] = k + 1.0;
        ExpectNear(GetSolutionParameterPoint(s, c.index), c.expected, 0.0,
                   "count " + std::to_string(c.count) + " index " + std::to_string(c.index));
    }
}

}  // namespace
}  // namespace rkeval

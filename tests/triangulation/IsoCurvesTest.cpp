// The trimmed iso-parameter curves of a face: where the lines go, how the
// loops cut them, which stretches are kept, and the helpers' own tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "FillTestFaces.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "triangulation/fill/BuildIsoCurves.h"

namespace {

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using filltest::FacePtr;
using filltest::NewFace;
using filltest::RectangleLoop;
using filltest::StripeOf;

RkGraphicParameters Parameters() {
    RkGraphicParameters p;
    p.Angle = 40.0;
    p.ChordHeight = 0.01;
    return p;
}

// The radius of 1 is what the point check further down measures against. EXPECT is used here since
// gtest's ASSERT macros return without a value and so can't stand in a function that returns one.
SurfacePtr Cylinder() {
    SurfacePtr out;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, out), 0);
    return out;
}

// A flat surface that is not a plane: the line along x swept along y.
SurfacePtr FlatExtrusion() {
    RkgCountedPtr<RkgCurve> line;
    EXPECT_EQ(MakeLine(Point3(0, 0, 0), Point3(1, 0, 0), line), 0);
    SurfacePtr out;
    EXPECT_EQ(MakeSurfOfExtrusion(line.Get(), Point3(0, 1, 0), out), 0);
    return out;
}

// The process-wide counts for one test, put back to none afterwards.
struct IsoLineCounts {
    // The count for lines of constant v comes first, so IsoLineCounts(0, 2) asks for two lines of
    // constant u and none of constant v. Keep the object in a named local: a temporary would reset
    // the counts before the code under test runs.
    IsoLineCounts(std::uint32_t countV, std::uint32_t countU) { SetIsoLineCounts(countV, countU); }
    // Runs also when an ASSERT leaves the test early, so a failing test can't pass its counts on
    // to the next one.
    ~IsoLineCounts() { SetIsoLineCounts(0, 0); }
};

// The fixed coordinate of each line: u of auxStripes1 lines, v of
// auxStripes2 lines, checked constant over every entry of the line.
std::vector<double> LinePositions(const RkgArray<RkArrayOfStripes>& lines, bool constantU) {
    // Each line needs at least one stripe with at least one UV, because the first entry is the
    // reference. The comparison is exact: all stretches of a line must carry the very same float.
    std::vector<double> out;
    for (std::uint32_t a = 0; a < lines.size; ++a) {
        const RkStripe& first = *lines.data[a].stripes.data[0];
        const float c = constantU ? first.uvs.data[0].u : first.uvs.data[0].v;
        for (std::uint32_t s = 0; s < lines.data[a].stripes.size; ++s) {
            const RkStripe& stripe = *lines.data[a].stripes.data[s];
            for (std::uint32_t i = 0; i < stripe.uvs.size; ++i) {
                EXPECT_EQ(constantU ? stripe.uvs.data[i].u : stripe.uvs.data[i].v, c) << "line " << a;
            }
        }
        out.push_back(c);
    }
    return out;
}

// The stretches of one line as their (first, last) running coordinate.
std::vector<std::pair<float, float>> Stretches(const RkArrayOfStripes& line, bool constantU) {
    // The running coordinate is the one that is not fixed: v on a line of constant u, u on a line
    // of constant v. A stripe must have at least one UV, as the last entry is read at size - 1.
    std::vector<std::pair<float, float>> out;
    for (std::uint32_t s = 0; s < line.stripes.size; ++s) {
        const RkStripe& stripe = *line.stripes.data[s];
        const UVFloatPair& a = stripe.uvs.data[0];
        const UVFloatPair& b = stripe.uvs.data[stripe.uvs.size - 1];
        out.emplace_back(constantU ? a.v : a.u, constantU ? b.v : b.u);
    }
    return out;
}

// A square [0, 10]^2 with a hole whose corners are given in UV.
FacePtr SquareWithHole(double size, const std::vector<Point2>& hole) {
    // The side is the given size, not always 10. The square is appended first, so it is loop 0 and
    // the hole loop 1, which the outer loop check relies on.
    FacePtr face = NewFace();
    face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, size, size));
    RkArrayOfStripes holeLoop;
    std::vector<Point2> closed = hole;
    // Loops repeat their first entry at the end; without it the side from the last corner back to
    // the first would be missing.
    closed.push_back(hole.front());
    holeLoop.stripes.Append(StripeOf(*face->pool, closed));
    face->loopStripes.Append(holeLoop);
    return face;
}

}  // namespace

TEST(BuildIsoCurves, LinesSplitAnOpenBoxIntoEqualBandsAndSitAtBandMiddlesOnAClosedOne) {
    const SurfacePtr cylinder = Cylinder();
    // On an open range n lines make n + 1 equal bands: 90 / 5 = 18 gives 18, 36, 54, 72. Where the
    // range closes on itself, n lines make n bands and sit at their middles: 360 / 4 = 90 gives
    // 45, 135, 225, 315, so no line falls on the seam. In v, 5 / 5 = 1 gives 1 to 4, even when u
    // goes all the way round.
    const struct {
        const char* name;
        double uHigh;  // the loop's u range is [0, uHigh] degrees, v [0, 5]
        std::uint32_t countU, countV;
        std::vector<double> u, v;
    } cases[] = {
        {"one line, open u", 90, 1, 0, {45}, {}},
        {"one line, closed u", 360, 1, 0, {180}, {}},
        {"four lines, open u", 90, 4, 0, {18, 36, 54, 72}, {}},
        {"four lines, closed u", 360, 4, 0, {45, 135, 225, 315}, {}},
        {"four lines in v (never closed)", 360, 0, 4, {}, {1, 2, 3, 4}},
        {"both directions", 90, 1, 1, {45}, {2.5}},
    };
    for (const auto& c : cases) {
        const IsoLineCounts counts(c.countV, c.countU);
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, c.uHigh, 5));
        ASSERT_EQ(BuildIsoCurves(*face, *cylinder, Parameters()), 0) << c.name;
        const std::vector<double> u = LinePositions(face->auxStripes1, true);
        const std::vector<double> v = LinePositions(face->auxStripes2, false);
        ASSERT_EQ(u.size(), c.u.size()) << c.name;
        ASSERT_EQ(v.size(), c.v.size()) << c.name;
        for (std::size_t i = 0; i < u.size(); ++i) {
            // Positions are stored as floats, whose spacing near 315 is about 3e-5, so the
            // tolerance has to be wider than for the small v values below.
            EXPECT_NEAR(u[i], c.u[i], 1e-4) << c.name << " line " << i;
            // One stretch from side to side, on the cylinder itself.
            ASSERT_EQ(face->auxStripes1.data[i].stripes.size, 1u) << c.name;
            const auto stretches = Stretches(face->auxStripes1.data[i], true);
            // The ends can be compared exactly: they lie on the sides of the loop, and 0 and 5 are
            // exact as floats.
            EXPECT_EQ(stretches[0].first, 0.0f) << c.name;
            EXPECT_EQ(stretches[0].second, 5.0f) << c.name;
        }
        for (std::size_t i = 0; i < v.size(); ++i) {
            EXPECT_NEAR(v[i], c.v[i], 1e-5) << c.name << " line " << i;
            // A chord would have just two entries. These lines bend around the axis, so inner
            // samples are needed, and each one must lie on the cylinder and not on a shortcut
            // through it.
            const RkStripe& stripe = *face->auxStripes2.data[i].stripes.data[0];
            EXPECT_GT(stripe.uvs.size, 2u) << "a line around the axis is sampled, not drawn as a chord";
            for (std::uint32_t k = 0; k < stripe.pointIndices.size; ++k) {
                const Point3 p = filltest::PoolPoint(*face->pool, stripe.pointIndices.data[k]);
                EXPECT_NEAR(std::hypot(p.x, p.y), 1.0, 1e-5) << c.name;
            }
        }
        EXPECT_EQ(face->fillStripes.size, 0u) << "the iso-curves never fill";
    }
}

TEST(BuildIsoCurves, AHoleCutsTheLinesThroughItAndItsStretchIsSkipped) {
    // Three lines over 10 stand at 2.5, 5 and 7.5. The hole reaches from 4 to 6, so the middle
    // line alone meets it.
    const IsoLineCounts counts(3, 3);
    FacePtr face = SquareWithHole(10, {{4, 4}, {6, 4}, {6, 6}, {4, 6}});
    ASSERT_EQ(BuildIsoCurves(*face, *FlatExtrusion(), Parameters()), 0);
    ASSERT_EQ(face->auxStripes1.size, 3u);
    ASSERT_EQ(face->auxStripes2.size, 3u);
    using Stretch = std::pair<float, float>;
    const std::vector<Stretch> whole = {{0.0f, 10.0f}};
    // The cuts on the middle line are at 0, 4, 6 and 10. The stretch from 4 to 6 lies in both the
    // square and the hole, so it is left out and two stretches remain.
    const std::vector<Stretch> cut = {{0.0f, 4.0f}, {6.0f, 10.0f}};
    // The square and the hole look the same with u and v swapped, so one set of expected stretches
    // serves both directions.
    for (const bool constantU : {true, false}) {
        const RkgArray<RkArrayOfStripes>& lines = constantU ? face->auxStripes1 : face->auxStripes2;
        EXPECT_EQ(Stretches(lines.data[0], constantU), whole) << constantU;
        EXPECT_EQ(Stretches(lines.data[1], constantU), cut) << "the line at 5 crosses the hole; " << constantU;
        EXPECT_EQ(Stretches(lines.data[2], constantU), whole) << constantU;
        for (std::uint32_t a = 0; a < lines.size; ++a) {
            for (std::uint32_t s = 0; s < lines.data[a].stripes.size; ++s) {
                EXPECT_EQ(lines.data[a].stripes.data[s]->kind, 3) << "iso-curves keep the kind of a new stripe";
            }
        }
    }
    EXPECT_EQ(face->outerLoopIndex, 0) << "the first stretch inside one loop names the outer loop";
}

TEST(BuildIsoCurves, ALineWhoseUIsNotAFloatIsStillCutByTheHole) {
    // The lines at u = 1/3 and 2/3: the crossings with the loop edges must
    // order along v, not by the float rounding of their u.
    const IsoLineCounts counts(0, 2);
    // The hole spans 0.3 to 0.6 in u, so the line at 1/3 runs through it and the line at 2/3
    // passes beside it.
    FacePtr face = SquareWithHole(1, {{0.3, 0.3}, {0.6, 0.3}, {0.6, 0.6}, {0.3, 0.6}});
    ASSERT_EQ(BuildIsoCurves(*face, *FlatExtrusion(), Parameters()), 0);
    ASSERT_EQ(face->auxStripes1.size, 2u) << "the line through the hole keeps its two stretches";
    const auto throughHole = Stretches(face->auxStripes1.data[0], true);
    ASSERT_EQ(throughHole.size(), 2u);
    // Equality with 0.3f and 0.6f holds because the running coordinate of a cut has the same float
    // rounding as the loop's own UVs.
    EXPECT_EQ(throughHole[0], std::make_pair(0.0f, 0.3f));
    EXPECT_EQ(throughHole[1], std::make_pair(0.6f, 1.0f));
    // The fixed coordinate is the double position rounded to float once, when it is stored.
    EXPECT_EQ(face->auxStripes1.data[0].stripes.data[0]->uvs.data[0].u, static_cast<float>(1.0 / 3.0));
    EXPECT_EQ(Stretches(face->auxStripes1.data[1], true).size(), 1u);
}

TEST(BuildIsoCurves, AVertexOnTheLineCutsItOnce) {
    // A diamond hole whose top and bottom corners lie on the line u = 5:
    // each corner ends one edge and starts the next, and is one cut.
    const IsoLineCounts counts(0, 1);
    // A single line over 10 stands at 5, right on the corners (5, 3) and (5, 7). Both edges that
    // meet in a corner touch the line there, so each cut could be found twice and leave a stretch
    // from 3 to 3.
    FacePtr face = SquareWithHole(10, {{5, 3}, {7, 5}, {5, 7}, {3, 5}});
    ASSERT_EQ(BuildIsoCurves(*face, *FlatExtrusion(), Parameters()), 0);
    ASSERT_EQ(face->auxStripes1.size, 1u);
    const auto stretches = Stretches(face->auxStripes1.data[0], true);
    ASSERT_EQ(stretches.size(), 2u);
    EXPECT_EQ(stretches[0], std::make_pair(0.0f, 3.0f));
    EXPECT_EQ(stretches[1], std::make_pair(7.0f, 10.0f));
    for (std::uint32_t s = 0; s < face->auxStripes1.data[0].stripes.size; ++s) {
        EXPECT_GE(face->auxStripes1.data[0].stripes.data[s]->uvs.size, 2u) << "no stretch of no length";
    }
}

TEST(BuildIsoCurves, FacesWithoutLinesLoopsOrPoolMakeNothing) {
    const SurfacePtr flat = FlatExtrusion();
    {
        const IsoLineCounts counts(0, 0);
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 1));
        // Read after the loop is built, since the loop itself adds five points to the pool. With
        // both counts at 0, the call must add no more.
        const std::uint32_t points = face->pool->Coordinates.size;
        ASSERT_EQ(BuildIsoCurves(*face, *flat, Parameters()), 0);
        EXPECT_EQ(face->auxStripes1.size + face->auxStripes2.size, 0u);
        EXPECT_EQ(face->pool->Coordinates.size, points) << "only the loop's own points";
    }
    {
        const IsoLineCounts counts(2, 2);
        // Lines are asked for here, but there is no loop to span them. That is an empty result
        // with return value 0, unlike the two cases below, which give -1.
        FacePtr face = NewFace();
        ASSERT_EQ(BuildIsoCurves(*face, *flat, Parameters()), 0) << "no loop, no box, no line";
        EXPECT_EQ(face->auxStripes1.size + face->auxStripes2.size, 0u);
    }
    {
        const IsoLineCounts counts(2, 2);
        FacePtr face(new RkSolidFaceTessData());
        // The stripe keeps plain indices and no hold on the pool they came from, so a temporary
        // face can supply the pool. The face under test has a loop but still no pool of its own.
        face->loopStripes.Append(RectangleLoop(*NewFace()->pool, 0, 0, 1, 1));
        EXPECT_EQ(BuildIsoCurves(*face, *flat, Parameters()), -1) << "a face without pool has nowhere to write";
    }
    {
        const IsoLineCounts counts(2, 2);
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 1));
        // The NaN is written after the loop is built, so the pool point stays finite and the
        // loop's UV is the one bad value. The call must fail before it leaves any line behind.
        face->loopStripes.data[0].stripes.data[0]->uvs.data[1].u = NAN;
        EXPECT_EQ(BuildIsoCurves(*face, *flat, Parameters()), -1) << "a loop UV that is not finite";
        EXPECT_EQ(face->auxStripes1.size + face->auxStripes2.size, 0u);
    }
}

TEST(AppendTrimmedIsoCurve, ALineAlongTheLoopBoxSideOrOutsideItMakesNothing) {
    const SurfacePtr flat = FlatExtrusion();
    // A line on a side of the loop box would only repeat the border, so it makes no stretch, just
    // like a line that misses the box. Either way the call succeeds with 0. A line from v = -3 to
    // 4 is cut back to 0 and 1.
    const struct {
        const char* name;
        Point2 start, end;
        std::uint32_t stretches;
    } cases[] = {
        {"across", {0.5, 0}, {0.5, 1}, 1},
        {"on the low u side", {0, 0}, {0, 1}, 0},
        {"on the high v side", {0, 1}, {1, 1}, 0},
        {"outside the box", {2, 0}, {2, 1}, 0},
        {"longer than the box: clipped", {0.5, -3}, {0.5, 4}, 1},
    };
    for (const auto& c : cases) {
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 1, 1));
        RkArrayOfStripes line;
        ASSERT_EQ(AppendTrimmedIsoCurve(*face, *flat, c.start, c.end, Parameters(), line, true), 0) << c.name;
        ASSERT_EQ(line.stripes.size, c.stretches) << c.name;
        if (c.stretches != 0) {
            const RkStripe& stretch = *line.stripes.data[0];
            // Checking v is enough, since both cases that expect a stretch run along v at u = 0.5.
            EXPECT_EQ(stretch.uvs.data[0].v, 0.0f) << c.name;
            EXPECT_EQ(stretch.uvs.data[stretch.uvs.size - 1].v, 1.0f) << c.name;
        }
    }
}

TEST(ClipSegmentToBox, ClipsToTheBoxAndRefusesBordersPointsAndMisses) {
    const Box2 box(Point2(0, 0), Point2(1, 2));
    // The clipped ends keep the direction of the segment: from (2, 4) to (-1, -2) it enters at (1,
    // 2) and leaves at (0, 0), in that order. The segment from (-1, 1) to (1, -1) meets the box in
    // (0, 0) alone, which has no length and counts as a miss. So do a single point, a segment
    // along a side and a NaN end.
    const struct {
        const char* name;
        Point2 start, end;
        bool hit;
        Point2 q0, q1;
    } cases[] = {
        {"inside", {0.5, 0.5}, {0.5, 1.5}, true, {0.5, 0.5}, {0.5, 1.5}},
        {"through", {0.5, -1}, {0.5, 3}, true, {0.5, 0}, {0.5, 2}},
        {"diagonal, backwards", {2, 4}, {-1, -2}, true, {1, 2}, {0, 0}},
        {"along a side", {0, -1}, {0, 3}, false, {}, {}},
        {"within 1e-12 of a side", {1 - 1e-13, -1}, {1 - 1e-13, 3}, false, {}, {}},
        {"through a corner only", {-1, 1}, {1, -1}, false, {}, {}},
        {"short of the box", {0.5, -3}, {0.5, -1}, false, {}, {}},
        {"a point", {0.5, 0.5}, {0.5, 0.5}, false, {}, {}},
        {"not finite", {NAN, 0}, {0.5, 1}, false, {}, {}},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected answer, so the call has to write it. A miss still
        // returns 0, which means that the flag alone tells a hit from a miss, and the end points
        // are looked at only after a hit.
        bool hit = !c.hit;
        Point2 q0(-9, -9);
        Point2 q1(-9, -9);
        EXPECT_EQ(ClipSegmentToBox(box, c.start, c.end, hit, q0, q1), 0) << c.name;
        EXPECT_EQ(hit, c.hit) << c.name;
        if (c.hit) {
            EXPECT_NEAR(q0.x, c.q0.x, 1e-15) << c.name;
            EXPECT_NEAR(q0.y, c.q0.y, 1e-15) << c.name;
            EXPECT_NEAR(q1.x, c.q1.x, 1e-15) << c.name;
            EXPECT_NEAR(q1.y, c.q1.y, 1e-15) << c.name;
        }
    }
    // Starts as true for the same reason: the empty box must actively clear it.
    bool hit = true;
    Point2 q0;
    Point2 q1;
    ClipSegmentToBox(Box2(), Point2(0, 0), Point2(1, 1), hit, q0, q1);
    EXPECT_FALSE(hit) << "an empty box is never hit";
}

TEST(ClipSegmentToBox, BorderTestTakesEachSideWithinTheTolerance) {
    const Box2 box(Point2(0, 0), Point2(2, 3));
    EXPECT_TRUE(IsOnBoxBorder(box, Point2(1e-13, 1.5), 1e-12));
    EXPECT_TRUE(IsOnBoxBorder(box, Point2(1, 3 - 1e-13), 1e-12));
    EXPECT_TRUE(IsOnBoxBorder(box, Point2(2, 1.5), 1e-12));
    EXPECT_TRUE(IsOnBoxBorder(box, Point2(1, 0), 1e-12));
    EXPECT_FALSE(IsOnBoxBorder(box, Point2(1, 1.5), 1e-12));
    // The comparison is strict. The low side at 0 is used because the distance there is exactly
    // 1e-12, while a subtraction from 2 or 3 would round it.
    EXPECT_FALSE(IsOnBoxBorder(box, Point2(1e-12, 1.5), 1e-12)) << "the tolerance itself is off the border";
}

TEST(IntersectIsoLineWithEdge, CrossingsOfOneEdge) {
    // Just the fixed coordinate of the line point matters: {0, 1} with constant u means u = 0, and
    // its 1 is ignored. An edge that lies along the line gives both of its ends, so two is the
    // largest count among these cases and the output array has two places.
    const struct {
        const char* name;
        Point2 line;
        bool constantU;
        UVFloatPair a, b;
        std::vector<Point2> crossings;
    } cases[] = {
        {"u line through an edge", {0.5, 0}, true, {0, 0}, {1, 2}, {{0.5, 1.0}}},
        {"v line through an edge", {0, 1}, false, {0, 0}, {1, 2}, {{0.5, 1.0}}},
        {"edge start on the line", {0, 1}, true, {0, 0}, {1, 2}, {{0, 0}}},
        {"edge end on the line", {1, 0}, true, {0, 0}, {1, 2}, {{1, 2}}},
        {"edge along the line", {0, 3}, false, {0, 3}, {4, 3}, {{0, 3}, {4, 3}}},
        {"edge beside the line", {2, 0}, true, {0, 0}, {1, 2}, {}},
        {"edge across v but beside a v line", {0, 5}, false, {0, 0}, {1, 2}, {}},
    };
    for (const auto& c : cases) {
        // Starts at an impossible count, so an edge without crossings must set it to 0.
        std::uint32_t count = 9;
        Point2 out[2];
        EXPECT_EQ(IntersectIsoLineWithEdge(c.line, c.constantU, c.a, c.b, count, out), 0) << c.name;
        ASSERT_EQ(count, c.crossings.size()) << c.name;
        for (std::uint32_t i = 0; i < count; ++i) {
            EXPECT_EQ(out[i].x, c.crossings[i].x) << c.name;
            EXPECT_EQ(out[i].y, c.crossings[i].y) << c.name;
        }
    }
    // Between the ends: the running coordinate rounded as the loop UVs are,
    // the fixed one the line's own.
    const double third = 1.0 / 3.0;
    std::uint32_t count = 0;
    Point2 out[2];
    // The edge runs along v = u, so both coordinates of the crossing are 1/3. They still come out
    // different: u is the line's own double, v has been through float. Cuts then agree with the
    // loop UVs in the running direction and all share one fixed value.
    IntersectIsoLineWithEdge(Point2(third, 0), true, {0, 0}, {1, 1}, count, out);
    ASSERT_EQ(count, 1u);
    EXPECT_EQ(out[0].x, third);
    EXPECT_EQ(out[0].y, static_cast<double>(static_cast<float>(third)));
}

TEST(IsInsideFaceLoops, InsideMeansInExactlyOneLoopAndNamesTheOuterLoopOnce) {
    {
        FacePtr face = NewFace();
        EXPECT_TRUE(IsInsideFaceLoops(*face, Point2(123, -4))) << "without loops every point is inside";
        // 0xFFFF is the value NewFace sets for a face whose outer loop is not yet known. An answer
        // of true without any loop must leave it there.
        EXPECT_EQ(face->outerLoopIndex, 0xFFFF);
    }
    {
        // The hole is given first: its index is 0, the outer loop's 1.
        FacePtr face = NewFace();
        face->loopStripes.Append(RectangleLoop(*face->pool, 4, 4, 6, 6));
        face->loopStripes.Append(RectangleLoop(*face->pool, 0, 0, 10, 10));
        // (5, 5) lies in both loops and (11, 5) in none, so both fail the test for exactly one.
        // They are asked first, while the index is still unset, to show that a false answer
        // doesn't write it.
        EXPECT_FALSE(IsInsideFaceLoops(*face, Point2(5, 5))) << "in the hole";
        EXPECT_FALSE(IsInsideFaceLoops(*face, Point2(11, 5))) << "outside";
        EXPECT_EQ(face->outerLoopIndex, 0xFFFF) << "neither names a loop";
        EXPECT_TRUE(IsInsideFaceLoops(*face, Point2(2, 5)));
        EXPECT_EQ(face->outerLoopIndex, 1);
        // The face has just the loops 0 and 1, so a 7 can survive the next call only if the
        // function leaves an index alone once it is set.
        face->outerLoopIndex = 7;
        EXPECT_TRUE(IsInsideFaceLoops(*face, Point2(2, 5)));
        EXPECT_EQ(face->outerLoopIndex, 7) << "a set outer loop stays";
    }
}

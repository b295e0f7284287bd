// The UV domain of a face from its loops.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "support/FaceServiceBuilders.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "topology/RkVertex.h"

namespace palvex::test {
namespace {

constexpr std::uint8_t kSeamRepair = 0x02;

// The default tolerance is far below the margin of 1e-12 of the width, so a box that was widened
// by mistake does not pass for an exact one.
void ExpectBox(const Box2& box, double umin, double vmin, double umax, double vmax, double tolerance = 1e-15) {
    EXPECT_NEAR(box.min.x, umin, tolerance);
    EXPECT_NEAR(box.min.y, vmin, tolerance);
    EXPECT_NEAR(box.max.x, umax, tolerance);
    EXPECT_NEAR(box.max.y, vmax, tolerance);
}

TEST(FaceUVDomainTest, PlanarLoopsGiveTheirBoxWithAMargin) {
    struct Case {
        bool withUV;
        bool exact;
        double margin;
    };
    // All UV: 1e-12 of the width (none when exact); 3D curves only: the
    // edges' space box mapped onto the plane, widened by a tenth.
    for (const Case& c : {Case{true, false, 2e-12}, Case{true, true, 0.0}, Case{false, false, 0.2}}) {
        SCOPED_TRACE(c.withUV * 2 + c.exact);
        // Just one kind of curve is present in each case, which decides the path taken: UV curves
        // for the first two cases, the edges' 3D curves for the last.
        FaceFixture square = PlanarSquare(0, 2, c.withUV, !c.withUV);
        Box2 out;
        ASSERT_EQ(square.face->ComputeUVDomain(*square.context, c.exact, out), 0);
        // The tolerance grows with the margin. For the margin of 0.2 it is about 2e-10, while for
        // 2e-12 it stays near 1e-15, small enough to tell that margin from none.
        ExpectBox(out, -c.margin, -c.margin, 2 + c.margin, 2 + c.margin, 1e-9 * c.margin + 1e-15);
    }
}

TEST(FaceUVDomainTest, ResultIsClippedToTheFaceDomainAndStoredByUpdate) {
    FaceFixture square = PlanarSquare(0, 2, true, false);
    // The square covers 0 to 2 in both directions. Cut with u from 0.5 to 10 and v from -10 to
    // 1.5, it leaves u from 0.5 to 2 and v from 0 to 1.5.
    ASSERT_EQ(square.face->SetUVDomain(Box2(Point2(0.5, -10), Point2(10, 1.5))), 0);
    Box2 out;
    ASSERT_EQ(square.face->ComputeUVDomain(*square.context, true, out), 0);
    ExpectBox(out, 0.5, 0, 2, 1.5);

    ASSERT_EQ(square.face->UpdateUVDomain(*square.context, 1), 0);
    // The stored domain was the wide box set above, so finding the clipped one here shows that
    // UpdateUVDomain replaced it.
    ExpectBox(square.face->StoredUVDomain(), 0.5, 0, 2, 1.5);
}

// A circle around the whole period has no inside in UV, so its direction says which side the face
// is on: running towards larger u, the face lies at larger v; running back, at smaller v. The
// bottom circle thus gives v above 0 and the top one v below 2, and the domain is what both share.
TEST(FaceUVDomainTest, CylinderBandBetweenTwoCirclesIsTheBand) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 domain = cylinder->GetDomain();
    const double period = domain.max.x - domain.min.x;
    // The bottom circle runs forward, the top one back: the face lies between.
    FaceFixture band = FaceOn(cylinder,
                              {LoopOf({{UVSegment(domain.min.x, 0, domain.max.x, 0), CircleAt(0)}}),
                               LoopOf({{UVSegment(domain.max.x, 2, domain.min.x, 2), CircleAt(2)}})},
                              kSeamRepair);
    Box2 out;
    ASSERT_EQ(band.face->ComputeUVDomain(*band.context, false, out), 0);
    // Only v is widened, by 1e-12 of its height of 2 on each side. In u the band already fills the
    // period and must end exactly at the domain's ends.
    ExpectBox(out, domain.min.x, -2e-12, domain.max.x, 2 + 2e-12, 1e-12);

    // The top circle running forward as well: the two sides share nothing.
    FaceFixture apart = FaceOn(cylinder,
                               {LoopOf({{UVSegment(domain.max.x, 0, domain.min.x, 0), CircleAt(0)}}),
                                LoopOf({{UVSegment(domain.min.x, 2, domain.max.x, 2), CircleAt(2)}})},
                               kSeamRepair);
    // Here the bottom circle runs back and the top one forward, which gives v below 0 and v above
    // 2 with nothing in common. The box is preset to 7 and 8 to show that a failed call leaves the
    // caller's box alone.
    out = Box2(Point2(7, 7), Point2(8, 8));
    EXPECT_EQ(apart.face->ComputeUVDomain(*apart.context, false, out), -1);
    ExpectBox(out, 7, 7, 8, 8);

    // A loop around the period with an unknown orientation cannot say its side.
    FaceFixture unknown =
        FaceOn(cylinder, {LoopOf({{UVSegment(domain.min.x, 0, domain.max.x, 0), CircleAt(0)}}, 2)}, kSeamRepair);
    // This answer of 4 differs from the -1 for sides that share nothing, so a caller can tell the
    // two failures apart.
    EXPECT_EQ(unknown.face->ComputeUVDomain(*unknown.context, false, out), 4);
    EXPECT_GT(period, 0.0);
}

TEST(FaceUVDomainTest, CurveBoxesFoldIntoTheBasePeriod) {
    const Box2 domain(Point2(0, 0), Point2(360, 10));
    struct Case {
        double umin, umax;
        double expectedMin, expectedMax;
        bool shifted;
    };
    // A box that leaves the base period is not moved back as it is. 370 to 380 would fold to 10 to
    // 20, yet the result is the whole period from 0 to 360 with the shifted flag set, just as for
    // 350 to 370, which crosses the end, and for -350 to -340, which lies below the start.
    for (const Case& c : {Case{10, 20, 10, 20, false}, Case{370, 380, 0, 360, true}, Case{350, 370, 0, 360, true},
                          Case{-350, -340, 0, 360, true}}) {
        SCOPED_TRACE(c.umin);
        Box3 loop;
        // The flags start at the opposite of what is expected, so the checks fail if the call
        // leaves either of them unwritten.
        bool shiftedU = !c.shifted, shiftedV = true;
        EXPECT_EQ(AddCurveBoxWithPeriods(true, false, domain, Box3(Point3(c.umin, 1, 0), Point3(c.umax, 2, 0)), loop,
                                         shiftedU, shiftedV),
                  0);
        EXPECT_EQ(shiftedU, c.shifted);
        EXPECT_FALSE(shiftedV);
        EXPECT_DOUBLE_EQ(loop.min.x, c.expectedMin);
        EXPECT_DOUBLE_EQ(loop.max.x, c.expectedMax);
        EXPECT_DOUBLE_EQ(loop.min.y, 1);
        EXPECT_DOUBLE_EQ(loop.max.y, 2);
    }
    // A box the loop box already holds changes nothing.
    Box3 loop(Point3(0, 0, 0), Point3(100, 5, 0));
    // Both flags start true and both directions count as periodic, so the early way out for a box
    // already held has to clear them as well.
    bool shiftedU = true, shiftedV = true;
    EXPECT_EQ(AddCurveBoxWithPeriods(true, true, domain, Box3(Point3(10, 1, 0), Point3(20, 2, 0)), loop, shiftedU,
                                     shiftedV),
              0);
    EXPECT_FALSE(shiftedU || shiftedV);
    EXPECT_DOUBLE_EQ(loop.max.x, 100);
}

TEST(FaceUVDomainTest, ShiftedCurveOfAWrappingLoopListsTheWholePeriod) {
    const SurfacePtr cylinder = UnitCylinder();
    const Box2 domain = cylinder->GetDomain();
    const double period = domain.max.x - domain.min.x;
    // The bottom circle's UV curve lies one period beyond the domain.
    FaceFixture band =
        FaceOn(cylinder,
               {LoopOf({{UVSegment(domain.min.x + period, 0, domain.max.x + period, 0), CircleAt(0)}}),
                LoopOf({{UVSegment(domain.max.x, 2, domain.min.x, 2), CircleAt(2)}})},
               kSeamRepair);
    Box2 reach, plain;
    // Each of the three flags starts at the opposite of its expected value, so a flag that was
    // never written is noticed.
    bool closed = true, shiftedU = false, shiftedV = true;
    // A period is passed for u and a null pointer for v, which has none. The plain box is that of
    // the folded curve and so is flat at v = 0; the reach extends it to the top of the domain,
    // because the circle runs forward.
    ASSERT_EQ(band.face->LoopUVBoxFromUVCurves(*band.face->Loops().data[0], 0.001, &period, nullptr, reach, plain,
                                               closed, shiftedU, shiftedV),
              0);
    EXPECT_TRUE(shiftedU);
    EXPECT_FALSE(shiftedV);
    EXPECT_FALSE(closed);
    ExpectBox(plain, domain.min.x, 0, domain.max.x, 0);
    ExpectBox(reach, domain.min.x, 0, domain.max.x, domain.max.y);
    Box2 out;
    // The limit of 2 comes from the second loop, whose circle runs back and so bounds the face
    // from above. Cut with the first loop's reach, that leaves v from 0 to 2.
    ASSERT_EQ(band.face->ComputeUVDomain(*band.context, true, out), 0);
    ExpectBox(out, domain.min.x, 0, domain.max.x, 2);
}

TEST(FaceUVDomainTest, ConeWideningStopsAtTheApex) {
    SurfacePtr cone;
    ASSERT_EQ(MakeCone(RkgAxis2Placement(), 1.0, 45.0, cone), 0);
    // The apex is asked of the cone itself, so that the polygon's side and the exact comparison
    // below use the very same number.
    double apex = 0.0;
    std::uint8_t found = 0;
    ASSERT_EQ(static_cast<const RkgCone&>(*cone).GetApexParameter(apex, found), 0);
    // Faces ending at the apex from above and from below.
    for (const double far : {apex + 1.0, apex - 1.0}) {
        SCOPED_TRACE(far);
        FaceFixture face = FaceOn(cone, {UVPolygon({Point2(10, apex), Point2(100, apex), Point2(100, far),
                                                    Point2(10, far)})});
        Box2 out;
        ASSERT_EQ(face.face->ComputeUVDomain(*face.context, false, out), 0);
        // Compared without tolerance: the usual margin on this side would carry the domain past
        // the apex. The other three sides are widened as usual, v by 1e-12 of the height of 1 and
        // u by 1e-12 of the width of 90.
        EXPECT_EQ(far > apex ? out.min.y : out.max.y, apex);
        EXPECT_NEAR(far > apex ? out.max.y : out.min.y, far + (far > apex ? 1e-12 : -1e-12), 1e-15);
        EXPECT_NEAR(out.min.x, 10 - 90e-12, 1e-13);
    }
}

TEST(FaceUVDomainTest, PoleLoopReachesFromThePoleLineToTheOtherLoopsSide) {
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, sphere), 0);
    const Box2 domain = sphere->GetDomain();
    // Three quarters of the way up, the circle is off the middle of the domain, so mixing up the
    // part above it with the part below would give a different box.
    const double latitude = domain.min.y + 0.75 * (domain.max.y - domain.min.y);
    Point3 pole;
    ASSERT_EQ(sphere->EvaluatePoint(Point2(domain.min.x, domain.max.y), pole), 0);
    // The degenerate loop at the north pole: one coedge on an edge whose two
    // ends are the pole's vertex, with no curve.
    const RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(pole, 1e-6));
    // One vertex at both ends, no curve and an empty interval: the loop has nothing to take a box
    // from but the position of that vertex.
    const EdgePtr degenerate(new RkEdge(vertex, vertex, nullptr, Interval(), 0.0));
    LoopPtr poleLoop(new RkLoop(1));
    ASSERT_EQ(poleLoop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, degenerate))), 0);
    const LoopPtr circle = LoopOf({{UVSegment(domain.min.x, latitude, domain.max.x, latitude), CurvePtr()}});

    FaceFixture cap = FaceOn(sphere, {poleLoop, circle}, kSeamRepair);
    ASSERT_TRUE(poleLoop->IsSingular());
    Box2 reach, plain;
    // The face must already hold both loops, since the pole loop learns its side from the other
    // one.
    ASSERT_EQ(cap.face->SingularLoopUVBox(*poleLoop, 0.001, reach, plain), 0);
    // The circle lies below the pole line: from the domain's bottom up to it.
    ExpectBox(reach, domain.min.x, domain.min.y, domain.max.x, domain.max.y, 1e-9);
    EXPECT_NEAR(plain.min.y, domain.max.y, 1e-9);

    Box2 out;
    // The circle runs forward and so allows v from the latitude upwards, while the pole loop
    // allows the whole domain. What they share is the cap between the circle and the pole line.
    ASSERT_EQ(cap.face->ComputeUVDomain(*cap.context, true, out), 0);
    ExpectBox(out, domain.min.x, latitude, domain.max.x, domain.max.y, 1e-9);
}

// A sphere answering each foot at its pole twice, the second time with the
// degenerate line of the other direction.
class DisagreeingPoleSphere : public RkgSphere {
public:
    DisagreeingPoleSphere() : RkgSphere(RkgAxis2Placement(), 1.0) {}
    using RkgSphere::ProjectPoint;
    std::int32_t ProjectPoint(const Point3& point, std::uint8_t all, const Point2* guess, const double* tolerance,
                              std::uint8_t flag, RkgArray<SurfaceProjectionResult>& out) const override {
        const std::int32_t status = RkgSphere::ProjectPoint(point, all, guess, tolerance, flag, out);
        if (out.size > 0) {
            SurfaceProjectionResult twin = out.data[0];
            // This step of 1.0 is how TestSingularity below recognises the twin by its u of at
            // least 1.0, so the two numbers have to be changed together.
            twin.uv.x += 1.0;
            out.Append(twin);
        }
        return status;
    }
    std::int32_t TestSingularity(const Point2& uv, const double* tolerance, bool* constantV,
                                 bool* singular) const override {
        const std::int32_t status = RkgSphere::TestSingularity(uv, tolerance, constantV, singular);
        // The caller may leave constantV out, so it is checked before it is turned. Whether the
        // point is singular is left as the sphere says; only the direction differs.
        if (constantV != nullptr && uv.x >= 1.0) {
            *constantV = !*constantV;
        }
        return status;
    }
};

TEST(FaceUVDomainTest, PoleSolutionsDisagreeingOnTheSingularDirectionFail) {
    const SurfacePtr sphere(new DisagreeingPoleSphere);
    const Box2 domain = sphere->GetDomain();
    Point3 pole;
    ASSERT_EQ(sphere->EvaluatePoint(Point2(domain.min.x, domain.max.y), pole), 0);
    const RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(pole, 1e-6));
    LoopPtr poleLoop(new RkLoop(1));
    ASSERT_EQ(poleLoop->AddCoEdge(CoEdgePtr(new RkCoEdge(
                  1, nullptr, nullptr, 2, EdgePtr(new RkEdge(vertex, vertex, nullptr, Interval(), 0.0))))),
              0);
    const double latitude = 0.5 * (domain.min.y + domain.max.y);
    FaceFixture cap = FaceOn(
        sphere, {poleLoop, LoopOf({{UVSegment(domain.min.x, latitude, domain.max.x, latitude), CurvePtr()}})});
    Box2 reach, plain;
    // Asked directly first, then through ComputeUVDomain, to show that the failure of one loop
    // fails the whole domain and leaves the preset box untouched.
    EXPECT_EQ(cap.face->SingularLoopUVBox(*poleLoop, 0.001, reach, plain), -1);
    Box2 out(Point2(7, 7), Point2(8, 8));
    EXPECT_EQ(cap.face->ComputeUVDomain(*cap.context, false, out), -1);
    EXPECT_EQ(out.min.x, 7.0);
}

TEST(FaceUVDomainTest, PoleLoopWithoutAnyOtherLoopHasNoSide) {
    SurfacePtr sphere;
    ASSERT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, sphere), 0);
    Point3 pole;
    ASSERT_EQ(sphere->EvaluatePoint(Point2(0, sphere->GetDomain().max.y), pole), 0);
    const RkgCountedPtr<RkVertex> vertex(new RkUniqueVertex(pole, 1e-6));
    LoopPtr poleLoop(new RkLoop(1));
    ASSERT_EQ(poleLoop->AddCoEdge(
                  CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, EdgePtr(new RkEdge(vertex, vertex, nullptr,
                                                                                     Interval(), 0.0))))),
              0);
    // The same kind of pole loop as in the cap, but alone on its face: with no other loop to
    // compare with, nothing says on which side of the pole line the face lies.
    FaceFixture lonely = FaceOn(sphere, {poleLoop});
    Box2 out;
    EXPECT_EQ(lonely.face->ComputeUVDomain(*lonely.context, false, out), -1);
}

// Every corner of the edges' space box, each projected by the inversion: a
// flat box repeats corners, and skipping a repeat must never skip a corner
// of its own (nor one whose ends differ only by the sign of a zero).
TEST(FaceUVDomainTest, LoopBoxFrom3DCurvesMapsEveryCornerOfTheSpaceBox) {
    struct Case {
        const char* name;
        Point3 origin, xAxis, yAxis;
        bool signedZero;  // the loop's first corner at z = -0 on the plane z = 0
    };
    // The axes are unit vectors at right angles. In the last case, for example, 0.64, 0.6 and 0.48
    // have squares adding up to 1, and the product with the first axis is -0.384 + 0.384 = 0.
    const Case cases[] = {
        {"flat in z", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), false},
        {"flat in z, a signed zero", Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), true},
        {"flat in z, turned axes", Point3(0.5, -1, 0), Point3(0.6, 0.8, 0), Point3(-0.8, 0.6, 0), false},
        {"flat in x", Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1), false},
        {"flat in y", Point3(0, -3, 0), Point3(0, 0, 1), Point3(1, 0, 0), false},
        {"tilted", Point3(0.25, 0, 0.5), Point3(0.6, 0, 0.8), Point3(0, 1, 0), false},
        {"tilted twice", Point3(0, 0, 0), Point3(0.6, 0, 0.8), Point3(-0.64, 0.6, 0.48), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgAxis2Placement placement;
        ASSERT_EQ(placement.Initialize(c.origin, c.xAxis, c.yAxis, 0), 0);
        SurfacePtr plane;
        ASSERT_EQ(MakePlane(placement, plane), 0);
        // A quadrilateral of the plane, corners off the parameter lines.
        const Point2 at[4] = {Point2(-0.3, 0.1), Point2(1.7, -0.2), Point2(2.1, 1.9), Point2(0.2, 1.4)};
        Point3 corners[4];
        for (int k = 0; k < 4; ++k) {
            ASSERT_EQ(plane->EvaluatePoint(at[k], corners[k]), 0);
        }
        // -0.0 equals 0.0 when compared but differs in its bytes, so a search for repeated corners
        // could treat the two differently.
        if (c.signedZero) {
            corners[0].z = -0.0;
        }
        LoopPtr loop(new RkLoop(1));
        Box3 space;
        for (int k = 0; k < 4; ++k) {
            // The remainder closes the loop: for k = 3 the segment runs from the last corner back
            // to corner 0.
            const CurvePtr segment = Segment(corners[k], corners[(k + 1) % 4], 3);
            Box3 box;
            ASSERT_EQ(segment->GetBoundingBox(segment->GetInterval(), box), 0);
            Box3Union(space, box);
            const EdgePtr edge(new RkEdge(segment.GetPointer(), Interval()));
            ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        }
        FaceFixture face = FaceOn(plane, {loop});
        // The expected box is compared byte by byte, so the inversion here must run with the
        // tolerance the face arrives at itself, which is the larger of its own and the context's.
        const double tolerance = std::fmax(face.face->GetTolerance(), face.context->GetTolerance());

        Box2 expected;
        Point3 all[8];
        ASSERT_EQ(Box3Corners(space, all), 0u);
        // All eight corners are inverted here without skipping repeats, and the first solution of
        // each is taken. This is the plain result that any shortcut in the face's method has to
        // reproduce.
        for (std::uint32_t k = 0; k < 8; ++k) {
            RkgArray<SurfaceProjectionResult> found;
            ASSERT_EQ(plane->InvertPoint(all[k], &tolerance, nullptr, found), 0);
            ASSERT_GT(found.size, 0u);
            Box2AddPoint(expected, found.data[0].uv, k > 0);
        }
        Box2 reach(Point2(7, 7), Point2(8, 8));
        ASSERT_EQ(face.face->LoopUVBoxFrom3DCurves(*loop, face.context->GetTolerance(), false, false, reach), 0);
        // Comparing bytes allows no rounding at all and even tells 0.0 from -0.0, so the method
        // must pass the same corners to the same inversion.
        EXPECT_EQ(std::memcmp(&reach, &expected, sizeof(Box2)), 0)
            << reach.min.x << " " << reach.min.y << " " << reach.max.x << " " << reach.max.y << " against "
            << expected.min.x << " " << expected.min.y << " " << expected.max.x << " " << expected.max.y;
    }
}

TEST(FaceUVDomainTest, ThinResultOrMissingCurvesFail) {
    // A loop flat in v: thinner than 1e-12 when exact; the out box untouched.
    FaceFixture flat = FaceOn(Plane(), {UVPolygon({Point2(0, 1), Point2(2, 1)})});
    // Both points lie at v = 1, so the box has no height, and the exact mode adds no margin that
    // could give it some.
    Box2 out(Point2(7, 7), Point2(8, 8));
    EXPECT_EQ(flat.face->ComputeUVDomain(*flat.context, true, out), -1);
    ExpectBox(out, 7, 7, 8, 8);

    // A coedge with neither curve on the 3D path.
    FaceFixture bare = PlanarSquare(0, 1, false, true);
    // Only the third side loses its curve. The other three could still give a box, but it would be
    // missing a side, so the whole call has to fail.
    bare.coedges[2]->Edge()->SetCurve(nullptr);
    EXPECT_EQ(bare.face->ComputeUVDomain(*bare.context, false, out), -1);
    ExpectBox(out, 7, 7, 8, 8);
}

}  // namespace
}  // namespace palvex::test

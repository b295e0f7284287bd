/*
 * Checks the boundary loop that a face builds from its surface's UV domain. Small makers supply a
 * plane, cylinder, torus or sphere, Face wraps it, and AddSurfaceBoundaryLoop appends one loop
 * whose coedges the tests then read back. They look at the order and UV ends of the sides, at the
 * edges shared where a surface closes on itself, and at the sides dropped at poles. Further cases
 * cover a face that already has loops, a face with no surface, and a surface that returns an error
 * for every point.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <set>

#include "base/RkTypeIds.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// A plane whose every evaluation fails.
class UnevaluablePlane : public RkgPlane {
protected:
    // Returns a nonzero status and leaves the output point unwritten, so a caller has no position
    // to compare.
    std::int32_t EvaluateImplicit(const Point2&, std::uint32_t, Point3*) const override { return 9004; }
};

// Changes the domain of the surface it is given and hands the same object back, so a call can be
// nested inside Face(...). EXPECT is used because ASSERT cannot stand in a function that returns a
// value.
SurfacePtr Restricted(SurfacePtr surface, const Box2& domain) {
    EXPECT_EQ(surface->SetUVDomain(domain), 0);
    return surface;
}

RkgAxis2Placement World() { return RkgAxis2Placement(); }

SurfacePtr Cylinder() {
    SurfacePtr surface;
    EXPECT_EQ(MakeCylinder(World(), 1.0, surface), 0);
    // u in degrees.
    return Restricted(surface, Box2(Point2(0, 0), Point2(360, 2)));
}

SurfacePtr Torus() {
    SurfacePtr surface;
    EXPECT_EQ(MakeTorus(World(), 3.0, 1.0, surface), 0);
    return surface;
}

SurfacePtr Sphere() {
    SurfacePtr surface;
    EXPECT_EQ(MakeSphere(World(), 1.0, surface), 0);
    return surface;
}

// Takes the last loop, since a new one is appended behind the stored ones. The face must have a
// loop: with size 0 the unsigned index would wrap, so the tests first assert that the build
// returned 0.
const RkLoop& OnlyNewLoop(const RkFace& face) { return *face.Loops().data[face.Loops().size - 1]; }

// Counts edges by address, so two coedges on one seam edge count once: a cylinder's four coedges
// give 3.
std::uint32_t DistinctEdges(const RkLoop& loop) {
    std::set<const RkEdge*> edges;
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        edges.insert(loop.CoEdges().data[i]->Edge().GetPointer());
    }
    return static_cast<std::uint32_t>(edges.size());
}

// The UV curve has two dimensions, and its u and v arrive in x and y of a Point3. A failed ASSERT
// leaves this helper but not the test that called it.
void ExpectUV(const RkgCurve& curve, bool atEnd, double u, double v, const char* what) {
    const Interval range = curve.GetInterval();
    Point3 uv;
    ASSERT_EQ(curve.EvaluatePoint(atEnd ? range.max : range.min, nullptr, 0, uv), 0) << what;
    EXPECT_NEAR(uv.x, u, 1e-12) << what;
    EXPECT_NEAR(uv.y, v, 1e-12) << what;
}

}  // namespace

TEST(RkFaceSurfaceBoundaryLoop, RunsCounterClockwiseAroundAPlaneDomain) {
    const FacePtr face = Face(Restricted(Plane(), Box2(Point2(0, 0), Point2(2, 1))).GetPointer());
    ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    ASSERT_EQ(face->Loops().size, 1u);
    const RkLoop& loop = OnlyNewLoop(*face);
    EXPECT_EQ(loop.GetType(), kRkOuterLoopType);
    EXPECT_EQ(loop.GetOrientationWithSurface(), 1);
    EXPECT_EQ(loop.GetSurface(), face->Surface().GetPointer());
    EXPECT_EQ(face->GetOuterLoopIndex(), 0);
    ASSERT_EQ(loop.CoEdges().size, 4u);
    EXPECT_EQ(DistinctEdges(loop), 4u);
    // The first corner is repeated at the end so that side i runs from corners[i] to corners[i +
    // 1]; side 3 goes from (0, 1) back to (0, 0) and closes the loop.
    const double corners[5][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}, {0, 0}};
    for (std::uint32_t i = 0; i < 4; ++i) {
        const RkCoEdge& side = *loop.CoEdges().data[i];
        EXPECT_EQ(side.GetOrientationWithLoop(), 1) << i;
        EXPECT_EQ(side.GetOrientationUV(), 1) << i;
        EXPECT_EQ(side.GetLoop(), &loop) << i;
        EXPECT_EQ(side.GetNeighbour(), nullptr) << i;
        ASSERT_TRUE(side.CurveUV()) << i;
        EXPECT_EQ(side.CurveUV()->GetDimension(), 2u) << i;
        EXPECT_FALSE(side.Edge()->Curve()) << i << ": no 3D curve";
        ExpectUV(*side.CurveUV(), false, corners[i][0], corners[i][1], "side start");
        ExpectUV(*side.CurveUV(), true, corners[i + 1][0], corners[i + 1][1], "side end");
    }
}

TEST(RkFaceSurfaceBoundaryLoop, ClosedDirectionsShareTheirSeamEdgesAndPolesDrop) {
    struct Case {
        const char* name;
        SurfacePtr surface;
        std::uint32_t coedges;
        std::uint32_t edges;
        // Position of each side that runs back along another side's seam, -1
        // for a side on its own edge.
        std::int32_t seamOf[4];
    };
    // Sides run in the order lowest v, highest u, highest v, lowest u. On the cylinder side 3
    // returns along side 1, so 4 coedges use 3 edges; on the torus sides 2 and 3 return along 0
    // and 1, which leaves 2. The entries of the sphere past its second coedge are not read.
    const Case cases[] = {
        {"cylinder closed in u", Cylinder(), 4, 3, {-1, -1, -1, 1}},
        {"torus closed in u and v", Torus(), 4, 2, {-1, -1, 0, 1}},
        // Sides 0 and 2 lie on the poles; sides 1 and 3 remain at 0 and 1.
        {"sphere with both poles", Sphere(), 2, 1, {-1, 0, -1, -1}},
    };
    for (const Case& c : cases) {
        const FacePtr face = Face(c.surface.GetPointer());
        ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0) << c.name;
        const RkLoop& loop = OnlyNewLoop(*face);
        ASSERT_EQ(loop.CoEdges().size, c.coedges) << c.name;
        EXPECT_EQ(DistinctEdges(loop), c.edges) << c.name;
        for (std::uint32_t i = 0; i < c.coedges; ++i) {
            const RkCoEdge& side = *loop.CoEdges().data[i];
            if (c.seamOf[i] < 0) {
                EXPECT_EQ(side.GetOrientationWithLoop(), 1) << c.name << " side " << i;
                continue;
            }
            // The seam partner stands earlier in the loop. Both coedges must hold the same edge
            // object and name each other as neighbour, and the later one runs against its edge.
            const RkCoEdge& near = *loop.CoEdges().data[c.seamOf[i]];
            EXPECT_EQ(side.GetOrientationWithLoop(), 0) << c.name << " side " << i;
            EXPECT_EQ(side.Edge().GetPointer(), near.Edge().GetPointer()) << c.name << " side " << i;
            EXPECT_EQ(side.GetNeighbour(), &near) << c.name << " side " << i;
            EXPECT_EQ(near.GetNeighbour(), &side) << c.name << " side " << i;
        }
    }
}

TEST(RkFaceSurfaceBoundaryLoop, GoesAfterTheStoredLoopsOrNotAtAll) {
    const FacePtr face = Face(Plane().GetPointer(), {Loop({}), Loop({})});
    ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    ASSERT_EQ(face->Loops().size, 3u);
    EXPECT_EQ(face->Loops().data[2]->GetType(), kRkOuterLoopType);
    EXPECT_EQ(face->GetOuterLoopIndex(), 2);

    // A face without a surface gives status 200 and must stay unchanged: no loop is added and the
    // outer index remains -1.
    const FacePtr bare(new RkFace);
    EXPECT_EQ(bare->AddSurfaceBoundaryLoop(), 200);
    EXPECT_EQ(bare->Loops().size, 0u);
    EXPECT_EQ(bare->GetOuterLoopIndex(), -1);
}

TEST(RkFaceSurfaceBoundaryLoop, ASurfaceThatCannotBeEvaluatedKeepsEverySide) {
    // No point was written, so nothing shows a side collapsing.
    const SurfacePtr surface(new UnevaluablePlane);
    const FacePtr face = Face(Restricted(surface, Box2(Point2(0, 0), Point2(1, 1))).GetPointer());
    ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
    EXPECT_EQ(OnlyNewLoop(*face).CoEdges().size, 4u);
}

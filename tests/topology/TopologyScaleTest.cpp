/*
 * Resizes B-rep data through Scale and Transform and checks that curves, surfaces, vertices,
 * tolerances and boxes stay consistent. Most tests run both calls through Double, because a factor
 * of 2 must give the same geometry either way, while context parameters and boxes are treated
 * differently. The main rule is that an item reached through several owners is moved once; a
 * second move would show up as a factor of 4. Points are taken before the call and compared with
 * the geometry afterwards.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// Evaluate takes the tolerance by address, so it has to be a named object. The comparisons in the
// tests state their own limits.
constexpr double kTolerance = 1e-9;

Point3 At(const RkgCurve& curve, double t) {
    Point3 out;
    // A helper that returns a value cannot use ASSERT_EQ, which needs a void function. A failed
    // evaluation is therefore recorded and the test goes on with the point as it is.
    EXPECT_EQ(curve.Evaluate(t, 0, &kTolerance, 0, &out), 0);
    return out;
}

Point3 OnSurface(const RkgSurface& surface, const Point3& uv) {
    Point3 out;
    // UV curves deliver a Point3, of which only x and y count as the surface parameters.
    EXPECT_EQ(surface.Evaluate(Point2(uv.x, uv.y), 0, &kTolerance, 0, &out), 0);
    return out;
}

Point3 PointOf(const RkVertex& vertex) {
    Point3 out;
    return vertex.Point(out);
}

// With the origin at zero and the axes along X and Y, this placement moves nothing, so Transform
// with it shows the effect of the factor alone.
RkgAxis2Placement Identity() {
    RkgAxis2Placement identity;
    EXPECT_EQ(identity.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return identity;
}

RkgAxis2Placement Shifted(double x) {
    RkgAxis2Placement shifted;
    EXPECT_EQ(shifted.Initialize(Point3(x, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    return shifted;
}

// Scale(2) or Transform(identity, 2) on the data.
std::uint32_t Double(RkBrepData& data, bool transform) {
    return transform ? data.Transform(Identity(), 2.0) : data.Scale(2.0);
}

}  // namespace

TEST(TopologyScale, SharedItemsAreMovedOnce) {
    for (const bool transform : {false, true}) {
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // A cube edge is reached from two coedges. If the walk handled it once per coedge, the
        // tolerance would go from 0.01 to 0.04 and not to 0.02, and the end points would be four
        // times as far out.
        RkEdge& edge = *cube.edges[0];
        edge.SetTolerance(0.01);
        const Point3 start = PointOf(*edge.StartVertex()), end = PointOf(*edge.EndVertex());
        ASSERT_EQ(Double(*cube.data, transform), 0u) << transform;
        EXPECT_DOUBLE_EQ(edge.GetTolerance(), 0.02) << transform;
        EXPECT_LT(Point3Distance(PointOf(*edge.StartVertex()), Vector3Scale(start, 2.0)), 1e-12) << transform;
        EXPECT_LT(Point3Distance(PointOf(*edge.EndVertex()), Vector3Scale(end, 2.0)), 1e-12) << transform;
    }

    // Two edges on one curve: the curve moves once.
    const CurvePtr shared = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
    ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {Face(Plane().GetPointer(), {Loop({CoEdge(Edge(shared.GetPointer()))})}),
                                        Face(Plane().GetPointer(), {Loop({CoEdge(Edge(shared.GetPointer()))})})},
                              0);
    // Both faces lead to the same curve. Moved once, its start lies at x = 10, moved twice at 20;
    // the scaling by 3 then gives 30, where a repeated one would give 90.
    ASSERT_EQ(data->Transform(Shifted(10.0), 1.0), 0u);
    EXPECT_LT(Point3Distance(At(*shared, 0.0), Point3(10, 0, 0)), 1e-12);
    ASSERT_EQ(data->Scale(3.0), 0u);
    EXPECT_LT(Point3Distance(At(*shared, 0.0), Point3(30, 0, 0)), 1e-12);
}

TEST(TopologyScale, ALineKeepsItsBoundsAndReachesItsScaledEnd) {
    for (const bool transform : {false, true}) {
        const CurvePtr line = Segment(Point3(0, 0, 0), Point3(10, 0, 0), 3);
        ContextPtr context(new RkTopoContext);
        const BrepPtr data = Brep(context, {Face(Plane().GetPointer(), {Loop({CoEdge(Edge(line.GetPointer()))})})}, 0);
        ASSERT_EQ(Double(*data, transform), 0u);
        // The parameter range stays 0 to 10 while the geometry doubles, so parameter 10 now yields
        // x = 20. Intervals stored on edges therefore remain usable after a resize.
        const Interval range = line->GetInterval();
        EXPECT_DOUBLE_EQ(range.min, 0.0) << transform;
        EXPECT_DOUBLE_EQ(range.max, 10.0) << transform;
        EXPECT_LT(Point3Distance(At(*line, 10.0), Point3(20, 0, 0)), 1e-9) << transform;
    }
}

TEST(TopologyScale, ContextParametersAndBoxes) {
    struct Case {
        bool transform;
        double tolerance;
        std::uint32_t boxState;
        double boxMax;
    };
    // Scale doubles the tolerance from 0.001 to 0.002 and the box with it. Transform leaves the
    // context parameters alone and drops the stored box, hence state 0 and no box to read.
    const Case cases[] = {{false, 0.002, RkBrepData::kComputedBox, 2.0}, {true, 0.001, 0, 0.0}};
    for (const Case& c : cases) {
        SolidFixture cube = UnitCube();
        cube.context->SetContextParameters(0.001, 0.001, 0.1, 1.0);
        ASSERT_EQ(cube.data->SetBoundingBox(RkBrepData::kComputedBox, Box3(Point3(0, 0, 0), Point3(1, 1, 1))), 0);
        ASSERT_EQ(Double(*cube.data, c.transform), 0u);
        EXPECT_DOUBLE_EQ(cube.context->GetTolerance(), c.tolerance) << c.transform;
        EXPECT_DOUBLE_EQ(cube.context->StoredGranularity(), c.transform ? 0.001 : 0.002) << c.transform;
        // The factor goes into the geometry and is not recorded in the context, whose scale stays
        // at 1.0 both ways.
        EXPECT_EQ(cube.context->GetScale(), 1.0) << c.transform;
        EXPECT_EQ(cube.data->BoxState(), c.boxState) << c.transform;
        if (c.boxState != 0) {
            Box3 box;
            ASSERT_EQ(cube.data->GetBoundingBox(RkBrepData::kComputedBox, box), 0);
            EXPECT_EQ(box.min.x, 0.0);
            EXPECT_EQ(box.max.x, c.boxMax);
            EXPECT_EQ(box.max.z, c.boxMax);
        }
    }
}

TEST(TopologyScale, ASharedContextIsLeftForOneOfItsOwn) {
    for (const bool transform : {false, true}) {
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // A second body on the cube's context is what makes that context shared. Resizing the cube
        // must then leave this body and the context it keeps untouched.
        const BrepPtr other =
            Brep(cube.context, {Face(Plane().GetPointer(), {Loop({CoEdge(Edge(Line3d().GetPointer()))})})}, 0);
        ASSERT_EQ(other->BuildVertices(), 0);
        const Point3 otherPoint = PointOf(*other->GetFace(0)->Loops().data[0]->CoEdges().data[0]->StartVertex());
        const Point3 corner = PointOf(*cube.edges[11]->EndVertex());

        ASSERT_EQ(Double(*cube.data, transform), 0u) << transform;
        RkTopoContext* const own = cube.data->TopoContext().GetPointer();
        EXPECT_NE(own, cube.context.GetPointer()) << transform;
        ASSERT_EQ(own->Bodies().size, 1u);
        // The cube's data has left the old context, so the other body is the only one still listed
        // there.
        EXPECT_EQ(cube.context->Bodies().size, 1u);
        EXPECT_EQ(cube.context->Bodies()[0], other.GetPointer());
        EXPECT_EQ(Point3Distance(PointOf(*other->GetFace(0)->Loops().data[0]->CoEdges().data[0]->StartVertex()), otherPoint), 0.0);
        // The data holds a moved copy: the fixture's own edges stay.
        EXPECT_EQ(Point3Distance(PointOf(*cube.edges[11]->EndVertex()), corner), 0.0);
        EXPECT_EQ(cube.data->FaceCount(), 6u);
        RkgArray<RkgCountedPtr<RkVertex>> vertices;
        cube.data->GetVertices(vertices);
        double farthest = 0.0;
        for (std::uint32_t i = 0; i < vertices.size; ++i) {
            farthest = std::max(farthest, PointOf(*vertices[static_cast<std::int32_t>(i)]).z);
        }
        // The unit cube reaches up to z = 1, so a highest vertex at 2 shows that the moved copy
        // was scaled exactly once.
        EXPECT_DOUBLE_EQ(farthest, 2.0) << transform;

        // The next resize goes direct.
        ASSERT_EQ(cube.data->Scale(2.0), 0u);
        // The data is now the only body of its context, so this resize needs no further copy and
        // the context stays the same.
        EXPECT_EQ(cube.data->TopoContext().GetPointer(), own);
    }
}

TEST(TopologyScale, UVCurvesStayOnTheirEdges) {
    for (const bool transform : {false, true}) {
        SolidFixture cube = UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // The vertices are moved in place, so their positions have to be saved before the call.
        std::vector<Point3> before;
        for (const EdgePtr& edge : cube.edges) {
            before.push_back(PointOf(*edge->StartVertex()));
        }
        ASSERT_EQ(Double(*cube.data, transform), 0u);
        for (std::size_t e = 0; e < cube.edges.size(); ++e) {
            EXPECT_LT(Point3Distance(PointOf(*cube.edges[e]->StartVertex()), Vector3Scale(before[e], 2.0)), 1e-12);
        }
        for (const FacePtr& face : cube.faces) {
            const RkLoop& loop = *face->Loops().data[0];
            // The loop's link must match the surface the face holds after the resize.
            ASSERT_EQ(loop.GetSurface(), face->Surface().GetPointer());
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                const RkCoEdge& coedge = *loop.CoEdges().data[c];
                const RkEdge& edge = *coedge.Edge();
                Interval edgeRange;
                edge.GetInterval(edgeRange);
                const Interval uvRange = coedge.CurveUV()->GetInterval();
                // UV orientation 1: the UV curve runs with the coedge.
                const bool along = coedge.GetOrientationWithLoop() == 1;
                // When the coedge runs against its edge, the UV curve does too, so the start of
                // the edge lies at the upper end of the UV range.
                const Point3 uvStart = At(*coedge.CurveUV(), along ? uvRange.min : uvRange.max);
                const Point3 edgeStart = At(*edge.Curve(), edgeRange.min);
                // The same corner is reached in three ways: through the UV curve and the surface,
                // through the edge curve, and through the vertex. Agreement here means that all
                // three were resized together.
                EXPECT_LT(Point3Distance(OnSurface(*face->Surface(), uvStart), edgeStart), 1e-9) << transform;
                EXPECT_LT(Point3Distance(edgeStart, PointOf(*edge.StartVertex())), 1e-9) << transform;
            }
        }
    }
}

TEST(TopologyScale, AFactorThatIsNotPositiveAndFiniteChangesNothing) {
    // NaN compares false with everything, so a plain test for zero or less would let it through,
    // and infinity is positive but not finite. Both need to be refused along with zero and the
    // negative factor.
    for (const double factor : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        SolidFixture cube = UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        const Point3 corner = PointOf(*cube.edges[11]->EndVertex());
        const Point3 lineEnd = At(*cube.edges[11]->Curve(), 1.0);
        EXPECT_EQ(cube.data->Scale(factor), 20u) << factor;
        EXPECT_EQ(cube.data->Transform(Identity(), factor), 20u) << factor;
        // The context can also be resized directly, without going through the data, and must
        // refuse the same factors.
        EXPECT_EQ(cube.context->Scale(factor), 20u) << factor;
        EXPECT_EQ(cube.context->Transform(Identity(), factor), 20u) << factor;
        EXPECT_EQ(cube.context->GetTolerance(), 0.001) << factor;
        // The distance must be exactly 0.0, with no margin, because a refused factor may not write
        // to the geometry at all.
        EXPECT_EQ(Point3Distance(PointOf(*cube.edges[11]->EndVertex()), corner), 0.0) << factor;
        EXPECT_EQ(Point3Distance(At(*cube.edges[11]->Curve(), 1.0), lineEnd), 0.0) << factor;
    }
}

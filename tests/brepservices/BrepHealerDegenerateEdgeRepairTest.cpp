// Zero-length edges whose UV curves get their end control points moved onto
// the surface parameters of the edge's vertices.

#include <gtest/gtest.h>

#include <vector>

#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;
using VertexPtr = RkgCountedPtr<RkVertex>;

constexpr double kContextTolerance = 0.01;

std::vector<Point3> ControlPoints(const RkgCurve& curve) {
    RkgArray<Point3> points;
    RkgArray<double> weights, knots;
    RkgArray<std::uint32_t> multiplicities;
    std::uint32_t degree = 0, dimension = 0;
    std::uint8_t flag = 0;
    EXPECT_EQ(curve.GetType(), RkgTypeBSplineCurve);
    EXPECT_EQ(static_cast<const RkgBSplineCurve&>(curve).GetDefinition(points, weights, knots, multiplicities,
                                                                       &degree, &dimension, &flag),
              0);
    return std::vector<Point3>(points.data, points.data + points.size);
}

void ExpectNear(const Point3& actual, const Point3& expected) {
    EXPECT_LT(Point3Distance(actual, expected), 1e-9)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") expected (" << expected.x << ", "
        << expected.y << ", " << expected.z << ")";
}

// One edge from `start` to `end` (3D curve a segment from start to `far`),
// used by one coedge on a plane at z = 0 and one on the same plane moved
// by (-2, 0, 0), so the two projections differ by u = 2. Their UV curves are
// slightly off the vertices.
struct SharedEdge {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    EdgePtr edge;
    CoEdgePtr first, second;
    VertexPtr v1, v2;
};

SharedEdge MakeSharedEdge(const Point3& start, const Point3& end, const Point3& far, bool sameVertex,
                          std::uint8_t secondWithLoop, RkgCurve* secondUV = nullptr) {
    SharedEdge s;
    s.context->SetTolerance(kContextTolerance);
    s.v1 = VertexPtr(new RkUniqueVertex(start, 0.001));
    s.v2 = sameVertex ? s.v1 : VertexPtr(new RkUniqueVertex(end, 0.001));
    const CurvePtr curve = Segment(start, far, 3);
    s.edge = EdgePtr(new RkEdge(s.v1, s.v2, curve.GetPointer(), Interval(), 0.0));
    const CurvePtr uv1 = Segment(Point3(start.x - 0.004, start.y + 0.003, 0), Point3(end.x + 0.002, end.y, 0), 2);
    const CurvePtr uv2 =
        Segment(Point3(end.x + 2.003, end.y - 0.001, 0), Point3(start.x + 2.0, start.y + 0.004, 0), 2);
    s.first = CoEdge(s.edge);
    s.first->SetCurveUVAndOrientation(uv1.GetPointer(), 1);
    s.first->SetOrientationWithLoop(1);
    s.second = CoEdge(s.edge);
    s.second->SetCurveUVAndOrientation(secondUV != nullptr ? secondUV : uv2.GetPointer(), 1);
    s.second->SetOrientationWithLoop(secondWithLoop);
    s.first->AddNeighbour(s.second.GetPointer());
    const FacePtr f1 = Face(Plane().GetPointer(), {Loop({s.first}, 1)});
    const SurfacePtr moved = PlaneThrough(Point3(-2, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0));
    const FacePtr f2 = Face(moved.GetPointer(), {Loop({s.second}, 1)});
    s.data = Brep(s.context, {f1, f2}, 0);
    return s;
}

TEST(BrepHealerDegenerateEdgeRepair, BothUVCurvesOfAZeroLengthEdgeEndAtTheVertexParameters) {
    struct Row {
        const char* what;
        std::uint8_t secondWithLoop;
    };
    const Point3 start(0.5, 0.5, 0.0);
    const Point3 end(0.5006, 0.5003, 0.0);
    // The edge curve's middle (0.5025, 0.5) lies within the 0.02 bound.
    const Point3 far(0.505, 0.5, 0.0);
    for (const Row& row : {Row{"second along the loop", 1}, Row{"second reversed in its loop", 0}}) {
        SCOPED_TRACE(row.what);
        SharedEdge s = MakeSharedEdge(start, end, far, false, row.secondWithLoop);
        ASSERT_EQ(RkBrepHealer::RepairDegenerateEdges(*s.data), 0);
        const std::vector<Point3> a = ControlPoints(*s.first->CurveUV());
        ASSERT_EQ(a.size(), 2u);
        ExpectNear(a.front(), Point3(start.x, start.y, 0));
        ExpectNear(a.back(), Point3(end.x, end.y, 0));
        // On the moved plane u is x + 2; a coedge reversed in its loop takes
        // the ends the other way round.
        const std::vector<Point3> b = ControlPoints(*s.second->CurveUV());
        ASSERT_EQ(b.size(), 2u);
        const Point3& firstTarget = row.secondWithLoop == 1 ? start : end;
        const Point3& lastTarget = row.secondWithLoop == 1 ? end : start;
        ExpectNear(b.front(), Point3(firstTarget.x + 2.0, firstTarget.y, 0));
        ExpectNear(b.back(), Point3(lastTarget.x + 2.0, lastTarget.y, 0));
        // The vertices were built again as unique ones.
        ASSERT_TRUE(s.edge->StartVertex());
        ASSERT_TRUE(s.edge->EndVertex());
        EXPECT_NE(s.edge->StartVertex().GetPointer(), s.v1.GetPointer());
    }
}

TEST(BrepHealerDegenerateEdgeRepair, EdgesThatAreNotDegenerateKeepTheirUVCurves) {
    struct Row {
        const char* what;
        Point3 end;
        Point3 far;
        bool sameVertex;
    };
    const Point3 start(0.5, 0.5, 0.0);
    for (const Row& row : {
             // A closed edge: two vertex objects at one place, middle far away.
             Row{"closed edge, middle far", start, Point3(1.5, 0.5, 0), false},
             // Vertices 0.0201 apart, the bound being 0.02: middle close, ends not.
             Row{"vertices just beyond the bound", Point3(0.5201, 0.5, 0), Point3(0.5201, 0.5, 0), false},
             Row{"one vertex at both ends", start, Point3(0.5001, 0.5, 0), true},
         }) {
        SCOPED_TRACE(row.what);
        SharedEdge s = MakeSharedEdge(start, row.end, row.far, row.sameVertex, 1);
        const RkgCurve* const uv1 = s.first->CurveUV().GetPointer();
        const RkgCurve* const uv2 = s.second->CurveUV().GetPointer();
        ASSERT_EQ(RkBrepHealer::RepairDegenerateEdges(*s.data), 0);
        EXPECT_EQ(s.first->CurveUV().GetPointer(), uv1);
        EXPECT_EQ(s.second->CurveUV().GetPointer(), uv2);
    }
}

TEST(BrepHealerDegenerateEdgeRepair, RefusalsAndUnreadableUVCurves) {
    const Point3 start(0.5, 0.5, 0.0);
    const Point3 end(0.5006, 0.5003, 0.0);
    const Point3 far(0.505, 0.5, 0.0);
    {
        SCOPED_TRACE("a UV curve that is no B-spline");
        const CurvePtr polyline = PolylineUV(0.5);
        SharedEdge s = MakeSharedEdge(start, end, far, false, 1, polyline.GetPointer());
        EXPECT_NE(RkBrepHealer::RepairDegenerateEdges(*s.data), 0);
        // Stopped at once: the vertices were not rebuilt.
        EXPECT_EQ(s.edge->StartVertex().GetPointer(), s.v1.GetPointer());
        EXPECT_EQ(s.edge->EndVertex().GetPointer(), s.v2.GetPointer());
        EXPECT_EQ(s.second->CurveUV().GetPointer(), polyline.GetPointer());
    }
    {
        SCOPED_TRACE("a context serving two bodies");
        SharedEdge s = MakeSharedEdge(start, end, far, false, 1);
        const BrepPtr other = Brep(s.context, {Face(Plane().GetPointer())});
        const RkgCurve* const uv1 = s.first->CurveUV().GetPointer();
        EXPECT_EQ(RkBrepHealer::RepairDegenerateEdges(*s.data), -1);
        EXPECT_EQ(s.first->CurveUV().GetPointer(), uv1);
    }
    {
        SCOPED_TRACE("no context");
        RkBrepData bare;
        EXPECT_EQ(RkBrepHealer::RepairDegenerateEdges(bare), 200);
    }
}

}  // namespace

// Short edges taken out of their loops by the healer, and the UV-curve ends
// around them moved onto their end.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "brepservices/FailingPlane.h"
#include "brepservices/healer/RkBrepHealer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgBSplineCurve.h"
#include "rkgeom/operations/RkgBSplineMakers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace {

using namespace palvex::test;
using VertexPtr = RkgCountedPtr<RkVertex>;

constexpr double kTolerance = 0.01;

// A degree-1 UV B-spline from a to b.
CurvePtr UVLine(const Point2& a, const Point2& b) { return Segment(Point3(a.x, a.y, 0), Point3(b.x, b.y, 0), 2); }

// The UV square [x0, x0 + 1] x [0, 1] with a side of length `shortSide`
// cut into its right side above the corner: A bottom, S up the short side,
// B the rest of the right side (its UV curve starting `gap` above S's end),
// C top, D left. Every edge has a vertex to lose, no 3D curve.
struct Pentagon {
    FacePtr face;
    CoEdgePtr a, s, b, c, d;
    VertexPtr marker{new RkUniqueVertex(Point3(9, 9, 9), 0.0)};
};

CoEdgePtr Side(const CurvePtr& uv, const VertexPtr& marker, std::uint8_t orientationUV = 1) {
    const EdgePtr edge(new RkEdge(marker, marker, nullptr, Interval(), 0.0));
    return CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), orientationUV, edge));
}

Pentagon MakePentagon(const SurfacePtr& surface, double x0, double shortSide, double gap = 0.0,
                      bool reversedB = false) {
    Pentagon p;
    const double x1 = x0 + 1.0;
    p.a = Side(UVLine(Point2(x0, 0), Point2(x1, 0)), p.marker);
    p.s = Side(UVLine(Point2(x1, 0), Point2(x1, shortSide)), p.marker);
    p.b = reversedB ? Side(UVLine(Point2(x1, 1), Point2(x1, shortSide + gap)), p.marker, 0)
                    : Side(UVLine(Point2(x1, shortSide + gap), Point2(x1, 1)), p.marker);
    p.c = Side(UVLine(Point2(x1, 1), Point2(x0, 1)), p.marker);
    p.d = Side(UVLine(Point2(x0, 1), Point2(x0, 0)), p.marker);
    p.face = Face(surface.GetPointer(), {Loop({p.a, p.s, p.b, p.c, p.d}, 1)});
    return p;
}

BrepPtr DataOf(std::initializer_list<FacePtr> faces, double tolerance = kTolerance) {
    const ContextPtr context(new RkTopoContext);
    context->SetTolerance(tolerance);
    return Brep(context, faces, 0);
}

bool Listed(const FacePtr& face, const CoEdgePtr& coedge) {
    const RkLoop& loop = *face->Loops().data[0];
    for (std::uint32_t i = 0; i < loop.CoEdges().size; ++i) {
        if (loop.CoEdges().data[i] == coedge) {
            return true;
        }
    }
    return false;
}

// A surface that maps (u, v) to (100 u, 100 v, 0).
SurfacePtr Magnified() {
    RkgArray<Point3> net;
    for (const Point3& p : {Point3(0, 0, 0), Point3(0, 100, 0), Point3(100, 0, 0), Point3(100, 100, 0)}) {
        net.Append(p);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    for (const double k : {0.0, 1.0}) {
        knots.Append(k);
        multiplicities.Append(2);
    }
    SurfacePtr out;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, multiplicities, multiplicities, 1, 1, 0, 0, out), 0);
    return out;
}

TEST(BrepHealerDegenerateEdges, EdgesShorterThanTheBoundLeaveTheirLoops) {
    // A tolerance whose bound is exactly 0.5, so that the two chords of a
    // 0.5-long side (0.25 each) add up to it without rounding.
    double atBound = 0.5 / 2.1;
    while (2.1 * atBound < 0.5) {
        atBound = std::nextafter(atBound, 1.0);
    }
    while (2.1 * atBound > 0.5) {
        atBound = std::nextafter(atBound, 0.0);
    }
    ASSERT_EQ(2.1 * atBound, 0.5);
    struct Row {
        const char* what;
        double tolerance;
        double length;
        bool removed;
    };
    for (const Row& row : {Row{"2 T", kTolerance, 2.0 * kTolerance, true},
                           Row{"3 T", kTolerance, 3.0 * kTolerance, false},
                           // The bound itself counts as long.
                           Row{"2.1 T", atBound, 0.5, false}}) {
        SCOPED_TRACE(row.what);
        const Pentagon p = MakePentagon(Plane(), 0.0, row.length);
        const BrepPtr data = DataOf({p.face}, row.tolerance);
        ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
        EXPECT_EQ(Listed(p.face, p.s), !row.removed);
        EXPECT_EQ(p.face->Loops().data[0]->CoEdges().size, row.removed ? 4u : 5u);
        if (row.removed) {
            EXPECT_EQ(p.s->GetLoop(), nullptr);
        }
        // Every edge visited lost its vertices, short or long.
        for (const CoEdgePtr& coedge : {p.a, p.s, p.b, p.c, p.d}) {
            EXPECT_FALSE(coedge->Edge()->StartVertex());
            EXPECT_FALSE(coedge->Edge()->EndVertex());
        }
        EXPECT_TRUE(Listed(p.face, p.a));
        EXPECT_TRUE(Listed(p.face, p.b));
    }
}

TEST(BrepHealerDegenerateEdges, AnEdgeStaysWhereverItIsLongOrUnmeasured) {
    struct Row {
        const char* what;
        SurfacePtr other;
        bool removed;
    };
    for (const Row& row : {Row{"short on both faces", Plane(), true},
                           Row{"long on the second face", Magnified(), false}}) {
        SCOPED_TRACE(row.what);
        const Pentagon first = MakePentagon(Plane(), 0.0, 2.0 * kTolerance);
        const Pentagon second = MakePentagon(row.other, 0.0, 2.0 * kTolerance);
        // One edge for both short sides.
        second.s->AddNeighbour(first.s.GetPointer());
        ASSERT_EQ(second.s->Edge(), first.s->Edge());
        const BrepPtr data = DataOf({first.face, second.face});
        ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
        EXPECT_EQ(Listed(first.face, first.s), !row.removed);
        EXPECT_EQ(Listed(second.face, second.s), !row.removed);
    }

    // No evaluation measures the short side: it stays, without vertices.
    const SurfacePtr failing(new healertest::FailingPlane());
    const Pentagon unmeasured = MakePentagon(failing, 6.0, 2.0 * kTolerance);
    const BrepPtr data = DataOf({unmeasured.face});
    ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
    EXPECT_TRUE(Listed(unmeasured.face, unmeasured.s));
    EXPECT_FALSE(unmeasured.s->Edge()->StartVertex());

    // Coedges without UV curves are not measured either.
    const Pentagon bare = MakePentagon(Plane(), 0.0, 2.0 * kTolerance);
    bare.s->SetCurveUV(nullptr);
    const BrepPtr bareData = DataOf({bare.face});
    ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*bareData), 0);
    EXPECT_TRUE(Listed(bare.face, bare.s));
}

TEST(BrepHealerDegenerateEdges, TheNextUVCurveMovesOntoTheRemovedEdgesEnd) {
    const double gap = 1e-4;
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const Pentagon p = MakePentagon(Plane(), 0.0, 2.0 * kTolerance, gap, reversed);
        // A face beside the pentagon on B's edge: around the vertex, in no
        // loop of the removed edge.
        const CoEdgePtr beside = Side(UVLine(Point2(1, 1), Point2(1, 2.0 * kTolerance + gap)), p.marker);
        const FacePtr other = Face(Plane().GetPointer(), {Loop({beside}, 1)});
        beside->AddNeighbour(p.b.GetPointer());
        const RkgCurve* const besideBefore = beside->CurveUV().GetPointer();
        const RkgCurve* const before = p.b->CurveUV().GetPointer();
        const BrepPtr data = DataOf({p.face, other});
        ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
        ASSERT_FALSE(Listed(p.face, p.s));
        const RkgCurve* const after = p.b->CurveUV().GetPointer();
        ASSERT_NE(after, before);
        ASSERT_EQ(after->GetType(), static_cast<std::uint32_t>(RkgTypeBSplineCurve));
        const RkgArray<Point3>& poles = static_cast<const RkgBSplineCurve*>(after)->GetControlPoints();
        ASSERT_EQ(poles.size, 2u);
        // The pole at the vertex: the first along B, the last when its UV
        // curve runs against the loop.
        const Point3& moved = poles.data[reversed ? 1 : 0];
        const Point3& kept = poles.data[reversed ? 0 : 1];
        EXPECT_LE(Point3Distance(moved, Point3(1, 2.0 * kTolerance, 0)), 1e-12);
        EXPECT_LE(Point3Distance(kept, Point3(1, 1, 0)), 1e-12);
        EXPECT_EQ(beside->CurveUV().GetPointer(), besideBefore);
    }
}

TEST(BrepHealerDegenerateEdges, LockedSharedAndSingularDataStayAsTheyAre) {
    {
        // A context that must not swap: nothing changes, 0.
        const Pentagon p = MakePentagon(Plane(), 0.0, 2.0 * kTolerance);
        const BrepPtr data = DataOf({p.face});
        data->TopoContext()->SetNoSwapFlag(1);
        EXPECT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
        EXPECT_TRUE(Listed(p.face, p.s));
        EXPECT_EQ(p.s->Edge()->StartVertex(), p.marker);
    }
    {
        // A context serving another body too: -1, nothing changes.
        const Pentagon p = MakePentagon(Plane(), 0.0, 2.0 * kTolerance);
        const BrepPtr data = DataOf({p.face});
        const BrepPtr other = Brep(data->TopoContext(), {Face(Plane().GetPointer())}, 0);
        EXPECT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), -1);
        EXPECT_TRUE(Listed(p.face, p.s));
        EXPECT_EQ(p.s->Edge()->StartVertex(), p.marker);
    }
    {
        // A point loop keeps its vertex.
        const Pentagon p = MakePentagon(Plane(), 0.0, 3.0 * kTolerance);
        const VertexPtr point(new RkUniqueVertex(Point3(0.5, 0.5, 0), 0.0));
        const CoEdgePtr alone(new RkCoEdge(1, nullptr, nullptr, 2, EdgePtr(new RkEdge(point, point, nullptr,
                                                                                       Interval(), 0.0))));
        p.face->AddLoop(Loop({alone}, 1));
        const BrepPtr data = DataOf({p.face});
        ASSERT_EQ(RkBrepHealer::RemoveDegenerateEdges(*data), 0);
        EXPECT_EQ(alone->Edge()->StartVertex(), point);
        EXPECT_EQ(p.face->Loops().data[1]->CoEdges().size, 1u);
    }
    // Without context the walk cannot start.
    const BrepPtr loose(new RkBrepData);
    EXPECT_THROW(RkBrepHealer::RemoveDegenerateEdges(*loose), RkStrongAssertFailed);
}

}  // namespace

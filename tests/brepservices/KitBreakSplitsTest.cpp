// Splits of B-rep data where its geometry stops being smooth: edges at the
// breaks of their UV curves, and the helpers that find and carry the breaks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "FailingPlane.h"
#include "brepservices/BrepServicesFixtures.h"
#include "brepservices/bridge/RkIwConversion.h"
#include "brepservices/services/RkKitBreakSplits.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwBSplineSurface.h"
#include "iw/rk/IwRkSurfaceConversions.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwTrimCurves.h"
#include "rkgeom/surfaces/RkgSurfOfExtrusion.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgConic.h"
#include "support/KitBridgeBuilders.h"
#include "support/KitServiceBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace palvex::test {
namespace {

std::vector<CoEdgePtr> UsersOf(const RkTopoContext& context, const RkEdge* edge) {
    RkgArray<CoEdgePtr> coedges;
    EXPECT_EQ(context.GetEdgeCoEdges(edge, coedges), 0);
    return std::vector<CoEdgePtr>(coedges.data, coedges.data + coedges.size);
}

std::vector<EdgePtr> EdgesOf(RkBrepData& data) {
    RkgArray<EdgePtr> edges;
    EXPECT_EQ(data.GetEdges(edges), 0);
    return std::vector<EdgePtr>(edges.data, edges.data + edges.size);
}

Interval IntervalOf(const RkEdge& edge) {
    Interval range;
    edge.GetInterval(range);
    return range;
}

// Every coedge of the loop ends in UV where the next one starts.
void ExpectUVChain(const RkLoop& loop, const std::string& name) {
    const std::uint32_t n = loop.CoEdges().size;
    for (std::uint32_t k = 0; k < n; ++k) {
        Point2 end, start;
        ASSERT_EQ(loop.CoEdges().data[k]->EvaluateEndPoint(end), 0) << name << " " << k;
        ASSERT_EQ(loop.CoEdges().data[(k + 1) % n]->EvaluateStartPoint(start), 0) << name << " " << k;
        EXPECT_NEAR(end.x, start.x, 1e-12) << name << " after coedge " << k;
        EXPECT_NEAR(end.y, start.y, 1e-12) << name << " after coedge " << k;
    }
}

// What an edge and its faces look like, to tell that a refusal changed
// nothing.
struct EdgeState {
    Interval interval;
    std::vector<RkgCurve*> curves;
    std::vector<std::uint32_t> loopSizes;
    std::size_t edgeCount = 0;
};

EdgeState StateOf(KinkedEdgeFixture& f) {
    EdgeState s;
    s.interval = IntervalOf(*f.edge);
    for (const CoEdgePtr& c : UsersOf(*f.context, f.edge.GetPointer())) {
        s.curves.push_back(c->CurveUV().GetPointer());
        s.loopSizes.push_back(c->GetLoop()->CoEdges().size);
    }
    s.edgeCount = EdgesOf(*f.data).size();
    return s;
}

void ExpectSame(const EdgeState& a, const EdgeState& b, const std::string& name) {
    EXPECT_EQ(a.interval.min, b.interval.min) << name;
    EXPECT_EQ(a.interval.max, b.interval.max) << name;
    EXPECT_EQ(a.curves, b.curves) << name;
    EXPECT_EQ(a.loopSizes, b.loopSizes) << name;
    EXPECT_EQ(a.edgeCount, b.edgeCount) << name;
}

// Where the coedge's UV curve is at the start and at the end of its edge.
void EdgeEndsInUV(const RkCoEdge& coedge, Point2& atStart, Point2& atEnd) {
    Point2 first, last;
    ASSERT_EQ(coedge.EvaluateStartPoint(first), 0);
    ASSERT_EQ(coedge.EvaluateEndPoint(last), 0);
    atStart = coedge.GetOrientationWithLoop() == 1 ? first : last;
    atEnd = coedge.GetOrientationWithLoop() == 1 ? last : first;
}

bool SamePoint(const Point2& a, const Point2& b) { return std::fabs(a.x - b.x) < 1e-12 && std::fabs(a.y - b.y) < 1e-12; }

const char* NameOf(UVSense mode) { return mode == UVSense::AlongEdge ? "UV along the edge" : "UV along the loop"; }

TEST(UVBreakSplits, BoundaryEdgeBecomesTwoEdgesPlacedAlongItsLoop) {
    // Counter-clockwise the coedge runs with its edge: the second piece
    // follows the first in the loop. Clockwise it runs against it and the
    // second piece comes before the first, whichever way its UV curve runs.
    struct Case {
        bool clockwise;
        UVSense mode;
    };
    for (const Case& c : {Case{false, UVSense::AlongEdge}, Case{true, UVSense::AlongEdge},
                          Case{true, UVSense::AlongLoop}}) {
        const std::string name = std::string(c.clockwise ? "clockwise, " : "counter-clockwise, ") + NameOf(c.mode);
        KinkedEdgeFixture f = KinkedEdgeFaces(KinkedPath(), c.clockwise, nullptr, true, nullptr, c.mode);
        const RkgCountedPtr<RkVertex> endVertex(new RkUniqueVertex(Point3(2, 0, 0), 1e-6));
        f.edge->SetEndVertex(endVertex);
        const CoEdgePtr original = UsersOf(*f.context, f.edge.GetPointer()).at(0);
        RkLoop& loop = *original->GetLoop();
        ASSERT_EQ(SplitEdgeAtUVBreaks(f.context.GetPointer(), f.edge.GetPointer()), 0) << name;

        ASSERT_EQ(loop.CoEdges().size, 5u) << name;
        std::uint32_t at = 0;
        ASSERT_TRUE(loop.GetCoEdgeIndex(original, at)) << name;
        const RkCoEdge& added = *loop.CoEdges().data[c.clockwise ? 0 : 1];
        EXPECT_EQ(at, c.clockwise ? 1u : 0u) << name;
        EXPECT_NE(&added, original.GetPointer()) << name;
        EXPECT_NE(added.Edge().GetPointer(), f.edge.GetPointer()) << name;
        EXPECT_EQ(added.GetOrientationWithLoop(), original->GetOrientationWithLoop()) << name;
        EXPECT_EQ(added.GetOrientationUV(), original->GetOrientationUV()) << name;
        EXPECT_EQ(added.GetNeighbour(), nullptr) << name;
        EXPECT_EQ(UsersOf(*f.context, added.Edge().GetPointer()).size(), 1u) << name;

        // The edge keeps its curve and takes the first piece along it, from
        // (0, 0) to the corner; the new edge the second, on the same curve.
        // They meet at a new vertex at the corner; the end vertex moves on.
        EXPECT_EQ(IntervalOf(*f.edge).min, 0.0) << name;
        EXPECT_EQ(IntervalOf(*f.edge).max, 1.0) << name;
        EXPECT_EQ(IntervalOf(*added.Edge()).min, 1.0) << name;
        EXPECT_EQ(IntervalOf(*added.Edge()).max, 2.0) << name;
        EXPECT_EQ(added.Edge()->Curve().GetPointer(), f.edge->Curve().GetPointer()) << name;
        EXPECT_EQ(added.Edge()->EndVertex().GetPointer(), endVertex.GetPointer()) << name;
        ASSERT_FALSE(f.edge->EndVertex().IsNull()) << name;
        EXPECT_EQ(f.edge->EndVertex().GetPointer(), added.Edge()->StartVertex().GetPointer()) << name;
        Point3 corner;
        f.edge->EndVertex()->Point(corner);
        EXPECT_LT(Point3Distance(corner, Point3(1, -0.2, 0)), 1e-12) << name;
        Point2 from, to;
        EdgeEndsInUV(*original, from, to);
        EXPECT_TRUE(SamePoint(from, Point2(0, 0)) && SamePoint(to, Point2(1, -0.2))) << name;
        EdgeEndsInUV(added, from, to);
        EXPECT_TRUE(SamePoint(from, Point2(1, -0.2)) && SamePoint(to, Point2(2, 0))) << name;
        EXPECT_EQ(EdgesOf(*f.data).size(), 5u) << name;
        ExpectUVChain(loop, name);
    }
}

TEST(UVBreakSplits, InnerEdgeMergesTheBreaksOfBothSides) {
    struct Case {
        const char* name;
        PolylinePath below;
        std::vector<double> cuts;  // on the edge, that is on the curve above
        bool sameShape;            // both UV curves pass the same points
    };
    const std::vector<Case> cases = {
        // The partner breaks at the same place over [0, 4]: each side's
        // break carried to the other gives the same cut twice.
        {"corresponding", {{Point3(0, 0, 0), Point3(1, -0.2, 0), Point3(2, 0, 0)}, {0, 2, 4}}, {1}, true},
        // The partner turns once more at 3 of [0, 4], that is 1.5 above.
        {"one more below",
         {{Point3(0, 0, 0), Point3(1, -0.2, 0), Point3(1.5, -0.05, 0), Point3(2, 0, 0)}, {0, 2, 3, 4}},
         {1, 1.5},
         false},
    };
    // Along the loop, the partner's UV curve runs against the edge: its
    // breaks are measured from its other end.
    for (const UVSense mode : {UVSense::AlongEdge, UVSense::AlongLoop})
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + ", " + NameOf(mode);
            KinkedEdgeFixture f = KinkedEdgeFaces(KinkedPath(), false, &c.below, true, nullptr, mode);
            const std::vector<CoEdgePtr> sides = UsersOf(*f.context, f.edge.GetPointer());
            ASSERT_EQ(sides.size(), 2u);
            RkLoop& upper = *sides[0]->GetLoop();
            RkLoop& lower = *sides[1]->GetLoop();
            ASSERT_EQ(SplitEdgeAtUVBreaks(f.context.GetPointer(), f.edge.GetPointer()), 0) << name;

            const std::size_t pieces = c.cuts.size() + 1;
            EXPECT_EQ(upper.CoEdges().size, 3 + pieces) << name;
            EXPECT_EQ(lower.CoEdges().size, 3 + pieces) << name;
            EXPECT_EQ(EdgesOf(*f.data).size(), 7 + pieces - 1) << name;
            // The pieces in the upper loop, in order along the edge: each
            // edge has two coedges in one ring, and the lower one's UV curve
            // runs over the same interval as the edge.
            for (std::size_t k = 0; k < pieces; ++k) {
                const RkCoEdge& piece = *upper.CoEdges().data[k];
                const RkEdge& edge = *piece.Edge();
                const Interval range = IntervalOf(edge);
                EXPECT_NEAR(range.min, k == 0 ? 0.0 : c.cuts[k - 1], 1e-12) << name << " " << k;
                EXPECT_NEAR(range.max, k + 1 == pieces ? 2.0 : c.cuts[k], 1e-12) << name << " " << k;
                const std::vector<CoEdgePtr> users = UsersOf(*f.context, &edge);
                ASSERT_EQ(users.size(), 2u) << name << " " << k;
                const RkCoEdge& partner = *users[users[0].GetPointer() == &piece ? 1 : 0];
                EXPECT_EQ(piece.GetNeighbour(), &partner) << name << " " << k;
                EXPECT_EQ(partner.GetNeighbour(), &piece) << name << " " << k;
                EXPECT_EQ(partner.GetLoop(), &lower) << name << " " << k;
                const Interval uv = partner.CurveUV()->GetInterval();
                EXPECT_NEAR(uv.min, range.min, 1e-12) << name << " " << k;
                EXPECT_NEAR(uv.max, range.max, 1e-12) << name << " " << k;
                // Consecutive pieces share the vertex between them.
                if (k > 0) {
                    EXPECT_EQ(edge.StartVertex().GetPointer(), upper.CoEdges().data[k - 1]->Edge()->EndVertex().GetPointer())
                        << name << " " << k;
                    EXPECT_FALSE(edge.StartVertex().IsNull()) << name << " " << k;
                }
                // Both sides' pieces meet the same points at their ends.
                if (!c.sameShape) continue;
                Point2 from, to, partnerFrom, partnerTo;
                EdgeEndsInUV(piece, from, to);
                EdgeEndsInUV(partner, partnerFrom, partnerTo);
                EXPECT_TRUE(SamePoint(from, partnerFrom) && SamePoint(to, partnerTo)) << name << " " << k;
            }
            ExpectUVChain(upper, name);
            ExpectUVChain(lower, name);
        }
}

TEST(UVBreakSplits, SplitTopologyStaysValid) {
    // With vertices built first, every piece ends at vertices its curves
    // meet: the split data passes the check the unsplit data passes.
    const PolylinePath kink = KinkedPath();
    for (const UVSense mode : {UVSense::AlongEdge, UVSense::AlongLoop})
        for (const bool inner : {false, true}) {
            const std::string name = std::string(inner ? "inner, " : "boundary, ") + NameOf(mode);
            KinkedEdgeFixture f = KinkedEdgeFaces(kink, false, inner ? &kink : nullptr, true, nullptr, mode);
            ASSERT_EQ(f.data->BuildVertices(), 0) << name;
            ASSERT_EQ(f.data->CheckValidity(0, nullptr), 0u) << name;
            ASSERT_EQ(SplitEdgeAtUVBreaks(f.context.GetPointer(), f.edge.GetPointer()), 0) << name;
            EXPECT_EQ(EdgesOf(*f.data).size(), inner ? 8u : 5u) << name;
            EXPECT_EQ(f.data->CheckValidity(0, nullptr), 0u) << name;
        }
}

TEST(UVBreakSplits, EdgeUsedTwiceByOneLoop) {
    // A slit: the loop runs along the kinked edge and straight back over
    // it. Each side's pieces go next to that side's earlier pieces, however
    // the other side's pieces moved them in the loop.
    const PolylinePath kink = KinkedPath();
    ContextPtr context(new RkTopoContext);
    const EdgePtr edge(new RkEdge(PolylineBSpline(kink.points, kink.parameters, 3).GetPointer(), Interval()));
    const CoEdgePtr there = SideOf(edge, 1, &kink, nullptr);
    const CoEdgePtr back = SideOf(edge, 0, &kink, there.GetPointer());
    const LoopPtr loop = Loop({there, back}, 1);
    const FacePtr face = Face(Plane().GetPointer(), {loop});
    const BrepPtr data = Brep(context, {face}, 0);
    ASSERT_EQ(SplitEdgeAtUVBreaks(context.GetPointer(), edge.GetPointer()), 0);
    ASSERT_EQ(loop->CoEdges().size, 4u);
    EXPECT_EQ(loop->CoEdges().data[0], there.GetPointer());
    EXPECT_EQ(loop->CoEdges().data[3], back.GetPointer());
    EXPECT_EQ(loop->CoEdges().data[1]->Edge().GetPointer(), loop->CoEdges().data[2]->Edge().GetPointer());
    ExpectUVChain(*loop, "slit");
}

TEST(UVBreakSplits, NothingToCutOrNothingToAskAnswerWithoutChange) {
    // Straight UV curves: nothing breaks, 0.
    const PolylinePath straight{{Point3(0, 0, 0), Point3(2, 0, 0)}, {0, 2}};
    KinkedEdgeFixture plain = KinkedEdgeFaces(straight, false, &straight);
    const EdgeState before = StateOf(plain);
    EXPECT_EQ(SplitEdgeAtUVBreaks(plain.context.GetPointer(), plain.edge.GetPointer()), 0);
    ExpectSame(before, StateOf(plain), "no breaks");

    // An edge no coedge uses, and one three coedges use: -1.
    const EdgePtr lone(new RkEdge(Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3).GetPointer(), Interval()));
    EXPECT_EQ(SplitEdgeAtUVBreaks(plain.context.GetPointer(), lone.GetPointer()), -1);
    KinkedEdgeFixture crowded = KinkedEdgeFaces(KinkedPath(), false, &straight);
    const PolylinePath kink = KinkedPath();
    const CoEdgePtr third = SideOf(crowded.edge, 1, &kink, nullptr);
    const FacePtr extra = Face(Plane().GetPointer(), {Loop({third}, 1)});
    RkgArray<RkFace*> faces;
    crowded.data->GetFaces(faces, nullptr);
    RkShell* shell = nullptr;
    crowded.data->GetFace(0, nullptr, &shell);
    ASSERT_NE(shell, nullptr);
    ASSERT_EQ(shell->AddFace(extra, 1), 0);
    const EdgeState crowdedBefore = StateOf(crowded);
    EXPECT_EQ(SplitEdgeAtUVBreaks(crowded.context.GetPointer(), crowded.edge.GetPointer()), -1);
    ExpectSame(crowdedBefore, StateOf(crowded), "three coedges");
}

TEST(UVBreakSplits, RefusalsLeaveTheEdgeUnchanged) {
    // Over [0, 3] above and [0, 7] below, a break whose trip to the other
    // side and back does not give the same double: after the equal
    // neighbours go, one side has two cuts and the other one.
    double b1 = 0.0, x = 0.0;
    bool found = false;
    for (int k = 1; k < 300 && !found; ++k) {
        b1 = 3.0 * k / 301.0;
        x = b1 / 3.0 * 7.0;
        found = x / 7.0 * 3.0 != b1;
    }
    ASSERT_TRUE(found);
    const PolylinePath unevenAbove{{Point3(0, 0, 0), Point3(1, -0.2, 0), Point3(2, 0, 0)}, {0, b1, 3}};
    const PolylinePath unevenBelow{{Point3(0, 0, 0), Point3(1, -0.2, 0), Point3(2, 0, 0)}, {0, x, 7}};
    const PolylinePath polyline{{Point3(0, 0, 0), Point3(2, 0, 0)}, {0, 2}};
    // The kink at u = 6 on a plane whose evaluation fails past u = 5.
    const SurfacePtr failing(new healertest::FailingPlane);
    const PolylinePath far = KinkedPath(5.0);

    struct Case {
        const char* name;
        KinkedEdgeFixture fixture;
    };
    std::vector<Case> cases;
    cases.push_back({"unequal cut lists", KinkedEdgeFaces(unevenAbove, false, &unevenBelow)});
    cases.push_back({"partner without UV curve", KinkedEdgeFaces(KinkedPath(), false, &polyline, false)});
    cases.push_back({"failing evaluation", KinkedEdgeFaces(far, false, &far, true, failing.GetPointer())});
    {
        // The partner's UV curve is no B-spline: its pieces could not be cut.
        KinkedEdgeFixture f = KinkedEdgeFaces(KinkedPath(), false, &polyline);
        const std::vector<CoEdgePtr> sides = UsersOf(*f.context, f.edge.GetPointer());
        sides.at(1)->SetCurveUV(PolylineUV().GetPointer());
        cases.push_back({"partner's curve no B-spline", f});
    }
    {
        // A side whose sense with its loop is unknown: its pieces could not
        // be laid out.
        KinkedEdgeFixture f = KinkedEdgeFaces(KinkedPath(), false, &polyline);
        UsersOf(*f.context, f.edge.GetPointer()).at(1)->SetOrientationWithLoop(2);
        cases.push_back({"unknown sense", f});
    }
    for (Case& c : cases) {
        const EdgeState before = StateOf(c.fixture);
        EXPECT_EQ(SplitEdgeAtUVBreaks(c.fixture.context.GetPointer(), c.fixture.edge.GetPointer()), -1) << c.name;
        ExpectSame(before, StateOf(c.fixture), c.name);
    }
}

TEST(UVBreakSplits, BreakParametersSortingAndCarrying) {
    // Only B-spline curves give their interior breaks, appended after what
    // the array held; the interval is not read.
    const PolylinePath kink = KinkedPath();
    const CurvePtr bspline = PolylineBSpline(
        {Point3(0, 0, 0), Point3(1, -0.2, 0), Point3(2, 0, 0), Point3(3, 0.2, 0), Point3(4, 1, 0)}, {0, 1, 2, 3, 4}, 2);
    RkgArray<double> found;
    found.Append(-5.0);
    AppendCurveBreakParameters(bspline.GetPointer(), found, Interval(10, 20));
    ASSERT_EQ(found.size, 3u);
    EXPECT_EQ(found.data[0], -5.0);
    EXPECT_EQ(found.data[1], 1.0);
    EXPECT_EQ(found.data[2], 3.0);  // 2 lies on a straight run
    RkgArray<double> none;
    RkgArray<Point3> corners;
    corners.Append(Point3(0, 0, 0));
    corners.Append(Point3(1, 1, 0));
    corners.Append(Point3(2, 0, 0));
    CurvePtr polyline;
    ASSERT_EQ(MakePolyline(corners, 2, polyline), 0);
    AppendCurveBreakParameters(polyline.GetPointer(), none, Interval());
    AppendCurveBreakParameters(nullptr, none, Interval());
    EXPECT_EQ(none.size, 0u);

    // Ascending over the first count values only.
    RkgArray<double> values;
    for (double v : {3.0, 1.0, 2.0, 1.0, 0.0}) values.Append(v);
    SortParameters(values, 4);
    EXPECT_EQ(std::vector<double>(values.data, values.data + values.size),
              (std::vector<double>{1.0, 1.0, 2.0, 3.0, 0.0}));
    SortParameters(values, 99);
    EXPECT_EQ(values.data[0], 0.0);
    EXPECT_EQ(values.data[4], 3.0);

    // Carried by proportion of the intervals.
    const CurvePtr a = PolylineBSpline(kink.points, {0, 1, 2}, 2);
    const CurvePtr b = PolylineBSpline(kink.points, {10, 12, 14}, 2);
    const SurfacePtr plane = Plane();
    struct Row {
        double t;
        double expected;
    };
    for (const Row& r : {Row{0.0, 10.0}, Row{0.5, 11.0}, Row{2.0, 14.0}}) {
        double out = -1.0;
        EXPECT_EQ(MapParameterToPartnerCurve(r.t, *a, *b, plane.GetPointer(), plane.GetPointer(), 1e-6, out), 0);
        EXPECT_NEAR(out, r.expected, 1e-12) << r.t;
    }
    // A failing evaluation, or no surface: no parameter (never the
    // tolerance), out untouched.
    const SurfacePtr failing(new healertest::FailingPlane);
    const CurvePtr far = PolylineBSpline(KinkedPath(5.0).points, {0, 1, 2}, 2);
    double out = -7.0;
    EXPECT_NE(MapParameterToPartnerCurve(1.0, *far, *b, failing.GetPointer(), plane.GetPointer(), 1e-6, out), 0);
    EXPECT_EQ(out, -7.0);
    EXPECT_EQ(MapParameterToPartnerCurve(1.0, *a, *b, nullptr, plane.GetPointer(), 1e-6, out), -1);
    EXPECT_EQ(out, -7.0);
}

// ---------------------------------------------------------------------------
// Whole B-rep data split at the breaks of its surfaces

using SurfaceBreakSplits = rkeval::KitSession;

// The x, y box of a face's coedge ends (x and y are u and v on the fixtures'
// surfaces).
Box2 BoxOf(const RkFace& face) {
    Box2 box(Point2(1e300, 1e300), Point2(-1e300, -1e300));
    for (std::uint32_t l = 0; l < face.Loops().size; ++l)
        for (std::uint32_t c = 0; c < face.Loops().data[l]->CoEdges().size; ++c) {
            Point3 a, b;
            EXPECT_EQ(face.Loops().data[l]->CoEdges().data[c]->GetEndPoints3d(a, b), 0);
            for (const Point3& p : {a, b}) {
                box.min.x = std::min(box.min.x, p.x);
                box.min.y = std::min(box.min.y, p.y);
                box.max.x = std::max(box.max.x, p.x);
                box.max.y = std::max(box.max.y, p.y);
            }
        }
    return box;
}

std::vector<Box2> FaceBoxes(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    std::vector<Box2> boxes;
    for (std::uint32_t i = 0; i < faces.size; ++i) boxes.push_back(BoxOf(*faces.data[i]));
    return boxes;
}

bool SameBox(const Box2& a, const Box2& b) {
    return std::fabs(a.min.x - b.min.x) < 1e-6 && std::fabs(a.min.y - b.min.y) < 1e-6 &&
           std::fabs(a.max.x - b.max.x) < 1e-6 && std::fabs(a.max.y - b.max.y) < 1e-6;
}

Box2 Box(double x0, double y0, double x1, double y1) { return Box2(Point2(x0, y0), Point2(x1, y1)); }

TEST_F(SurfaceBreakSplits, FacesAreCutAlongTheIsoLinesOfTheirBreaks) {
    const KnotLayout linearV{1, {0, 1}, {2, 2}};
    const auto raisedAt = [](std::size_t pole) {
        return [pole](std::size_t i, std::size_t) { return i == pole ? 0.5 : 0.0; };
    };
    struct Case {
        const char* name;
        KnotLayout u;
        KnotLayout v;
        double uFrom, uTo;
        std::function<double(std::size_t, std::size_t)> height;
        std::vector<Box2> expected;
        std::uint32_t edges;
    };
    const std::vector<Case> cases = {
        {"knot of full multiplicity inside",
         {2, {0, 1, 2}, {3, 2, 3}},
         linearV,
         0,
         2,
         raisedAt(2),
         {Box(0, 0, 1, 1), Box(1, 0, 2, 1)},
         7},
        {"knot of lower multiplicity", {2, {0, 1, 2}, {3, 1, 3}}, linearV, 0, 2, raisedAt(1), {Box(0, 0, 2, 1)}, 4},
        {"knot on the face's border", {2, {0, 1, 2}, {3, 2, 3}}, linearV, 0, 1, raisedAt(2), {Box(0, 0, 1, 1)}, 4},
        {"breaks both ways",
         {1, {0, 1, 2}, {2, 1, 2}},
         {1, {0, 1, 2}, {2, 1, 2}},
         0,
         2,
         [](std::size_t i, std::size_t j) { return i == 1 && j == 1 ? 0.5 : 0.0; },
         {Box(0, 0, 1, 1), Box(0, 1, 1, 2), Box(1, 0, 2, 1), Box(1, 1, 2, 2)},
         12},
    };
    for (const Case& c : cases) {
        BSplineFaceFixture f = BSplineFace(c.u, c.v, c.uFrom, c.uTo, c.height);
        RkBrepData* out = reinterpret_cast<RkBrepData*>(&f);  // replaced on every path
        ASSERT_EQ(SplitAtSurfaceBreaks(f.data.GetPointer(), out), 0) << c.name;
        ASSERT_NE(out, nullptr) << c.name;
        const BrepPtr result(out);
        // The pieces share the edges along the cuts.
        EXPECT_EQ(EdgesOf(*result).size(), c.edges) << c.name;
        const std::vector<Box2> boxes = FaceBoxes(*result);
        ASSERT_EQ(boxes.size(), c.expected.size()) << c.name;
        for (const Box2& want : c.expected) {
            const bool found = std::any_of(boxes.begin(), boxes.end(), [&](const Box2& b) { return SameBox(b, want); });
            EXPECT_TRUE(found) << c.name << ": no face over [" << want.min.x << ", " << want.max.x << "] x ["
                               << want.min.y << ", " << want.max.y << "]";
        }
    }
}

TEST_F(SurfaceBreakSplits, TrimmedFaceIsCutWhereTheBreakCrossesIt) {
    // A triangle on a flat B-spline over [0, 2] x [0, 1] with a knot of full
    // multiplicity at u = 1: the iso-line leaves the triangle through its
    // slanted side, so the pieces are a quadrilateral and a triangle.
    const SurfacePtr surface =
        GrevilleSurface({2, {0, 1, 2}, {3, 2, 3}}, {1, {0, 1}, {2, 2}}, [](std::size_t, std::size_t) { return 0.0; });
    const std::vector<Point3> corners = {Point3(0, 0, 0), Point3(2, 0, 0), Point3(0, 1, 0)};
    LoopPtr loop(new RkLoop(1));
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const EdgePtr edge(new RkEdge(Segment(corners[k], corners[(k + 1) % 3], 3).GetPointer(), Interval()));
        ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
    }
    const FacePtr face = Face(surface.GetPointer(), {loop});
    face->SetOuterLoopIndex(0);
    ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {face}, 0);
    RkBrepData* out = nullptr;
    ASSERT_EQ(SplitAtSurfaceBreaks(data.GetPointer(), out), 0);
    ASSERT_NE(out, nullptr);
    const BrepPtr result(out);
    const std::vector<Box2> boxes = FaceBoxes(*result);
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box2& want : {Box(0, 0, 1, 1), Box(1, 0, 2, 0.5)})
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const Box2& b) { return SameBox(b, want); }))
            << want.min.x;
    // Three sides, two of them cut, and the cut.
    EXPECT_EQ(EdgesOf(*result).size(), 6u);
}

TEST_F(SurfaceBreakSplits, NeighboursAreCutAndStillShareTheirEdges) {
    // Two faces side by side, each breaking at its middle: four faces in a
    // row, the old shared edge and the two cuts each between two of them.
    BSplineFaceFixture f = BSplineStrip({2, {0, 1, 2}, {3, 2, 3}}, {1, {0, 1}, {2, 2}}, 2,
                                        [](std::size_t i, std::size_t) { return i == 2 ? 0.5 : 0.0; });
    ASSERT_EQ(EdgesOf(*f.data).size(), 7u);
    RkBrepData* out = nullptr;
    ASSERT_EQ(SplitAtSurfaceBreaks(f.data.GetPointer(), out), 0);
    ASSERT_NE(out, nullptr);
    const BrepPtr result(out);
    const std::vector<Box2> boxes = FaceBoxes(*result);
    ASSERT_EQ(boxes.size(), 4u);
    for (double x : {0.0, 1.0, 2.0, 3.0}) {
        const Box2 want = Box(x, 0, x + 1, 1);
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const Box2& b) { return SameBox(b, want); })) << x;
    }
    // 4 bottom and 4 top pieces, 5 edges across.
    const std::vector<EdgePtr> edges = EdgesOf(*result);
    EXPECT_EQ(edges.size(), 13u);
    std::size_t inner = 0;
    for (const EdgePtr& edge : edges) inner += UsersOf(*result->TopoContext(), edge.GetPointer()).size() == 2 ? 1 : 0;
    EXPECT_EQ(inner, 3u);
}

TEST_F(SurfaceBreakSplits, ExtrusionIsCutWhereItsBaseCurveTurns) {
    // The base curve turns at (1, 1, 0); swept along z over [0, 1].
    const std::vector<Point3> path = {Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)};
    const std::vector<Point3> raised = {Point3(0, 0, 1), Point3(1, 1, 1), Point3(2, 0, 1)};
    const CurvePtr base = PolylineBSpline(path, {0, 1, 2}, 3);
    SurfacePtr extrusion;
    ASSERT_EQ(MakeSurfOfExtrusion(base.GetPointer(), Point3(0, 0, 1), extrusion), 0);
    const auto edge = [](const CurvePtr& curve) { return EdgePtr(new RkEdge(curve.GetPointer(), Interval())); };
    const auto use = [](const EdgePtr& e, std::uint8_t sense) {
        return CoEdgePtr(new RkCoEdge(sense, nullptr, nullptr, 2, e));
    };
    const EdgePtr bottom = edge(PolylineBSpline(path, {0, 1, 2}, 3));
    const EdgePtr top = edge(PolylineBSpline(raised, {0, 1, 2}, 3));
    const EdgePtr start = edge(Segment(Point3(0, 0, 0), Point3(0, 0, 1), 3));
    const EdgePtr end = edge(Segment(Point3(2, 0, 0), Point3(2, 0, 1), 3));
    const FacePtr face =
        Face(extrusion.GetPointer(), {Loop({use(bottom, 1), use(end, 1), use(top, 0), use(start, 0)}, 1)});
    face->SetOuterLoopIndex(0);
    // A stored domain spares the conversion its search over the sweep's
    // unbounded range.
    ASSERT_EQ(face->SetUVDomain(Box2(Point2(0, 0), Point2(2, 1))), 0);
    ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {face}, 0);

    RkBrepData* out = nullptr;
    ASSERT_EQ(SplitAtSurfaceBreaks(data.GetPointer(), out), 0);
    ASSERT_NE(out, nullptr);
    const BrepPtr result(out);
    const std::vector<Box2> boxes = FaceBoxes(*result);
    ASSERT_EQ(boxes.size(), 2u);
    for (const Box2& want : {Box(0, 0, 1, 1), Box(1, 0, 2, 1)})
        EXPECT_TRUE(std::any_of(boxes.begin(), boxes.end(), [&](const Box2& b) { return SameBox(b, want); }))
            << want.min.x;
    EXPECT_EQ(EdgesOf(*result).size(), 7u);
}

TEST_F(SurfaceBreakSplits, RevolutionIsCutWhereItsProfileTurns) {
    // The profile turns at (1.5, 0, 1); turned about z from 0 to 90 degrees.
    // The profile runs along v, so the cut is the circle of constant v there.
    const std::vector<double> at = {0, 1, 2};
    const CurvePtr profile = PolylineBSpline({Point3(1, 0, 0), Point3(1.5, 0, 1), Point3(1, 0, 2)}, at, 3);
    RkgAxis2Placement axis;
    ASSERT_EQ(axis.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    const SurfacePtr revolution(new RkgSurfOfRevolution(axis, profile.GetPointer()));
    const auto arc = [](double height) {
        RkgAxis2Placement frame;
        EXPECT_EQ(frame.Initialize(Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
        CurvePtr circle;
        EXPECT_EQ(MakeCircle(frame, 1.0, circle), 0);
        const Interval whole = circle->GetInterval();
        EXPECT_EQ(circle->SetInterval(Interval(whole.min, whole.min + (whole.max - whole.min) / 4)), 0);
        return circle;
    };
    const auto edge = [](const CurvePtr& curve) { return EdgePtr(new RkEdge(curve.GetPointer(), Interval())); };
    const auto use = [](const EdgePtr& e, std::uint8_t sense) {
        return CoEdgePtr(new RkCoEdge(sense, nullptr, nullptr, 2, e));
    };
    const EdgePtr bottom = edge(arc(0)), top = edge(arc(2));
    const EdgePtr start = edge(profile);
    const EdgePtr end = edge(PolylineBSpline({Point3(0, 1, 0), Point3(0, 1.5, 1), Point3(0, 1, 2)}, at, 3));
    const FacePtr face =
        Face(revolution.GetPointer(), {Loop({use(bottom, 1), use(end, 1), use(top, 0), use(start, 0)}, 1)});
    face->SetOuterLoopIndex(0);
    ASSERT_EQ(face->SetUVDomain(Box2(Point2(0, 0), Point2(90, 2))), 0);
    ContextPtr context(new RkTopoContext);
    const BrepPtr data = Brep(context, {face}, 0);

    RkBrepData* out = nullptr;
    ASSERT_EQ(SplitAtSurfaceBreaks(data.GetPointer(), out), 0);
    ASSERT_NE(out, nullptr);
    const BrepPtr result(out);
    RkgArray<RkFace*> faces;
    result->GetFaces(faces, nullptr);
    EXPECT_EQ(faces.size, 2u);
    const std::vector<EdgePtr> edges = EdgesOf(*result);
    EXPECT_EQ(edges.size(), 7u);
    // The edge the two faces share is the quarter circle of radius 1.5 at
    // height 1.
    std::size_t cuts = 0;
    for (const EdgePtr& e : edges) {
        if (UsersOf(*result->TopoContext(), e.GetPointer()).size() != 2) continue;
        ++cuts;
        Interval range;
        e->GetInterval(range);
        for (double t : {range.min, 0.5 * (range.min + range.max), range.max}) {
            Point3 p;
            ASSERT_EQ(e->Curve()->Evaluate(t, 0, nullptr, 0, &p), 0);
            EXPECT_NEAR(p.z, 1.0, 1e-6) << t;
            EXPECT_NEAR(std::hypot(p.x, p.y), 1.5, 1e-6) << t;
        }
    }
    EXPECT_EQ(cuts, 1u);
}

TEST_F(SurfaceBreakSplits, WithoutCutsTheResultIsACopyOrARebuildAfterACollapse) {
    // Plane faces have no breaks. Nothing degenerate: a copy of the
    // topology (in a context without the rebuild's behaviour bit), whose
    // kinked edge is then split at its UV break.
    {
        KinkedEdgeFixture f = KinkedEdgeFaces(KinkedPath());
        ASSERT_FALSE(f.context->IsBehaviourBit0Set());
        RkBrepData* out = nullptr;
        ASSERT_EQ(SplitAtSurfaceBreaks(f.data.GetPointer(), out), 0);
        ASSERT_NE(out, nullptr);
        const BrepPtr result(out);
        EXPECT_NE(result.GetPointer(), f.data.GetPointer());
        EXPECT_FALSE(result->TopoContext()->IsBehaviourBit0Set());
        EXPECT_EQ(EdgesOf(*result).size(), 5u);
        EXPECT_EQ(EdgesOf(*f.data).size(), 4u);
        RkgArray<RkFace*> faces;
        result->GetFaces(faces, nullptr);
        ASSERT_EQ(faces.size, 1u);
        ExpectUVChain(*faces.data[0]->Loops().data[0], "copy");
        // The healer's last step leaves every edge without vertices (the
        // caller builds them again); the rest of the topology is valid.
        EXPECT_EQ(result->CheckValidity(0x02, nullptr), 0u);
    }
    // A square with a fifth edge shorter than twice the tolerance (0.001):
    // collapsed on the kit B-rep, so the result is rebuilt from the kit.
    {
        ContextPtr context(new RkTopoContext);
        const std::vector<Point3> corners = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0),
                                             Point3(0, 0.0015, 0)};
        LoopPtr loop(new RkLoop(1));
        for (std::size_t k = 0; k < corners.size(); ++k) {
            const EdgePtr edge(new RkEdge(Segment(corners[k], corners[(k + 1) % corners.size()], 3).GetPointer(),
                                          Interval()));
            ASSERT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
        }
        const FacePtr face = Face(Plane().GetPointer(), {loop});
        face->SetOuterLoopIndex(0);
        const BrepPtr data = Brep(context, {face}, 0);
        RkBrepData* out = nullptr;
        ASSERT_EQ(SplitAtSurfaceBreaks(data.GetPointer(), out), 0);
        ASSERT_NE(out, nullptr);
        const BrepPtr result(out);
        EXPECT_TRUE(result->TopoContext()->IsBehaviourBit0Set());
        EXPECT_EQ(EdgesOf(*result).size(), 4u);
    }
}

TEST_F(SurfaceBreakSplits, BrepsWithoutBreaksComeBackAsCopies) {
    // Planes, cylinders, spheres, tori (revolutions of lines and circles) and
    // bicubic patches without inner knots: nothing to cut or collapse, so a
    // copy with the same faces and edges, not a rebuild.
    struct Case {
        const char* name;
        SolidFixture fixture;
    };
    std::vector<Case> cases;
    cases.push_back({"cube", UnitCube()});
    cases.push_back({"cube with UV curves", UnitCube(true)});
    cases.push_back({"closed cylinder", ClosedCylinder()});
    cases.push_back({"sphere", UnitSphere()});
    cases.push_back({"torus", Torus(3, 1)});
    cases.push_back({"bicubic patches", SquareGrid(3, true)});
    for (Case& c : cases) {
        MarkFirstLoopsOuter(*c.fixture.data);
        const std::size_t edges = EdgesOf(*c.fixture.data).size();
        const std::uint32_t faces = c.fixture.data->FaceCount();
        RkBrepData* out = nullptr;
        ASSERT_EQ(SplitAtSurfaceBreaks(c.fixture.data.GetPointer(), out), 0) << c.name;
        ASSERT_NE(out, nullptr) << c.name;
        const BrepPtr result(out);
        EXPECT_NE(result.GetPointer(), c.fixture.data.GetPointer()) << c.name;
        EXPECT_FALSE(result->TopoContext()->IsBehaviourBit0Set()) << c.name;
        EXPECT_EQ(result->FaceCount(), faces) << c.name;
        EXPECT_EQ(EdgesOf(*result).size(), edges) << c.name;
    }
}

TEST_F(SurfaceBreakSplits, FailuresGiveNoResult) {
    // Before the kit: data without context, and no data.
    BrepPtr data(new RkBrepData);
    RkBrepData* out = data.GetPointer();
    EXPECT_EQ(SplitAtSurfaceBreaks(data.GetPointer(), out), -1);
    EXPECT_EQ(out, nullptr);
    out = data.GetPointer();
    EXPECT_EQ(SplitAtSurfaceBreaks(nullptr, out), -1);
    EXPECT_EQ(out, nullptr);

    // On the kit: a face whose stored domain stops at v = 0.5, short of its
    // boundary at v = 1, so the cut along u = 1 ends inside the face and
    // the kit refuses it. The kit B-rep goes with the failure (the
    // sanitizer run watches for what would stay).
    BSplineFaceFixture f = BSplineFace({2, {0, 1, 2}, {3, 2, 3}}, {1, {0, 1}, {2, 2}}, 0, 2,
                                       [](std::size_t i, std::size_t) { return i == 2 ? 0.5 : 0.0; });
    RkgArray<RkFace*> faces;
    f.data->GetFaces(faces, nullptr);
    ASSERT_EQ(faces.size, 1u);
    ASSERT_EQ(faces.data[0]->SetUVDomain(Box2(Point2(0, 0), Point2(2, 0.5))), 0);
    out = f.data.GetPointer();
    EXPECT_EQ(SplitAtSurfaceBreaks(f.data.GetPointer(), out), -1);
    EXPECT_EQ(out, nullptr);
}

// Kit objects the tests make, destroyed at the end of the test.
struct KitObjects {
    std::vector<IwObject*> held;
    ~KitObjects() {
        for (IwObject* object : held) DestroyIwObject(object);
    }
    template <class T>
    T* Keep(T* object) {
        EXPECT_NE(object, nullptr);
        held.push_back(object);
        return object;
    }
};

std::vector<double> Values(const RkgArray<double>& values) {
    return std::vector<double>(values.data, values.data + values.size);
}

IwExtent2d Domain(double u0, double u1, double v0, double v1) { return IwExtent2d{{u0, u1}, {v0, v1}}; }

TEST_F(SurfaceBreakSplits, BreakParametersOfKitSurfaces) {
    KitObjects objects;
    // u: degree 2 with knots 1 (twice, a break) and 2 (once, none); v:
    // degree 1 with the inner knot 0.5 (a break).
    IwBSplineSurfaceDefinition definition;
    definition.degreeU = 2;
    definition.degreeV = 1;
    definition.knotsU = {0, 1, 2, 3};
    definition.multiplicitiesU = {3, 2, 1, 3};
    definition.knotsV = {0, 0.5, 1};
    definition.multiplicitiesV = {2, 1, 2};
    for (std::uint32_t i = 0; i < definition.GetPoleCount(0); ++i)
        for (std::uint32_t j = 0; j < definition.GetPoleCount(1); ++j)
            definition.poles.Add(IwVector3d{double(i), double(j), double((i * j) % 2)});
    IwBSplineSurface* bspline = nullptr;
    ASSERT_EQ(IwBSplineSurface::CreateFromKnots(kit, definition, bspline), 1000u);
    objects.Keep(bspline);

    // Generating curves that turn at parameter 1 of [0, 2]: the base of an
    // extrusion runs along u, the profile of a revolution along v.
    const CurvePtr base = PolylineBSpline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)}, {0, 1, 2}, 3);
    const CurvePtr profile = PolylineBSpline({Point3(1, 0, 0), Point3(1.5, 0, 1), Point3(1, 0, 2)}, {0, 1, 2}, 3);
    SurfacePtr extrusion;
    ASSERT_EQ(MakeSurfOfExtrusion(base.GetPointer(), Point3(0, 0, 1), extrusion), 0);
    RkgAxis2Placement axis;
    ASSERT_EQ(axis.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    const SurfacePtr revolution(new RkgSurfOfRevolution(axis, profile.GetPointer()));
    IwSurface* extrusionAdapter = nullptr;
    IwSurface* revolutionAdapter = nullptr;
    IwSurface* planeAdapter = nullptr;
    ASSERT_EQ(MakeRkgSurfaceAdapter(extrusion, &extrusionAdapter), 0);
    ASSERT_EQ(MakeRkgSurfaceAdapter(revolution, &revolutionAdapter), 0);
    ASSERT_EQ(MakeRkgSurfaceAdapter(Plane(), &planeAdapter), 0);
    objects.Keep(extrusionAdapter);
    objects.Keep(revolutionAdapter);
    objects.Keep(planeAdapter);

    struct Case {
        const char* name;
        const IwSurface* surface;
        IwExtent2d domain;
        std::vector<double> u, v;
    };
    const std::vector<Case> cases = {
        {"whole B-spline", bspline, Domain(0, 3, 0, 1), {1}, {0.5}},
        {"breaks on the border", bspline, Domain(1, 3, 0, 0.5), {}, {}},
        {"breaks outside", bspline, Domain(1.5, 3, 0.6, 1), {}, {}},
        {"extrusion", extrusionAdapter, Domain(0, 2, -1, 1), {1}, {}},
        {"extrusion beside its break", extrusionAdapter, Domain(1.2, 2, -1, 1), {}, {}},
        {"revolution", revolutionAdapter, Domain(0, 360, 0, 2), {}, {1}},
        {"plane", planeAdapter, Domain(-1, 1, -1, 1), {}, {}},
        {"no surface", nullptr, Domain(-1, 1, -1, 1), {}, {}},
    };
    for (const Case& c : cases) {
        RkgArray<double> u, v;
        u.Append(-9.0);  // the lists are appended to
        GetSurfaceBreakParameters(c.surface, u, v, c.domain);
        std::vector<double> expectedU{-9.0};
        expectedU.insert(expectedU.end(), c.u.begin(), c.u.end());
        EXPECT_EQ(Values(u), expectedU) << c.name;
        EXPECT_EQ(Values(v), c.v) << c.name;
    }
}

TEST_F(SurfaceBreakSplits, UVCurvesAreClampedIntoADomainKeepingTheirParameters) {
    KitObjects objects;
    const auto segment = [&](const IwVector3d& a, const IwVector3d& b) {
        IwBSplineCurveDefinition line;
        line.degree = 1;
        line.knots = {0, 1};
        line.multiplicities = {2, 2};
        line.poles = {a, b};
        IwBSplineCurve* curve = nullptr;
        EXPECT_EQ(IwBSplineCurve::CreateFromKnots(kit, 2, line, curve), 1000u);
        return objects.Keep(curve);
    };
    const IwExtent2d unit = Domain(0, 1, 0, 1);
    IwCurve* out = reinterpret_cast<IwCurve*>(&objects);
    ClampUVCurveInDomain(segment({0.2, 0.2, 0}, {0.8, 1.0, 0}), unit, out);
    EXPECT_EQ(out, nullptr);

    // (-0.5, 0.5) to (0.5, 1.5) over its own [0, 1]. The clamped curve runs
    // over the same interval in the same sense; a trimmed one is cut to its
    // part first, so each end of a segment lands on the clamp of the
    // curve's own end there.
    const auto clamp = [&](const IwVector3d& p) {
        return IwVector3d{std::min(std::max(p.x, 0.0), 1.0), std::min(std::max(p.y, 0.0), 1.0), 0};
    };
    struct Case {
        const char* name;
        std::function<void(IwCurve&)> prepare;
    };
    const std::vector<Case> cases = {
        {"own parameters", [](IwCurve&) {}},
        {"reparametrized", [](IwCurve& c) { EXPECT_EQ(c.ReparametrizeWithInterval({10, 20}), 1000u); }},
        {"trimmed", [](IwCurve& c) { EXPECT_EQ(c.TrimWithInterval({0.25, 0.75}), 1000u); }},
        {"reversed", [](IwCurve& c) { EXPECT_EQ(c.ReverseParameter(), 1000u); }},
        {"reparametrized, trimmed and reversed",
         [](IwCurve& c) {
             EXPECT_EQ(c.ReparametrizeWithInterval({10, 20}), 1000u);
             EXPECT_EQ(c.TrimWithInterval({12.5, 17.5}), 1000u);
             EXPECT_EQ(c.ReverseParameter(), 1000u);
         }},
    };
    for (const Case& c : cases) {
        IwCurve* curve = segment({-0.5, 0.5, 0}, {0.5, 1.5, 0});
        c.prepare(*curve);
        ClampUVCurveInDomain(curve, unit, out);
        ASSERT_NE(out, nullptr) << c.name;
        objects.Keep(out);
        EXPECT_EQ(out->GetInterval(), curve->GetInterval()) << c.name;
        for (const double t : {curve->GetInterval().min, curve->GetInterval().max}) {
            IwVector3d was{}, now{};
            ASSERT_EQ(curve->EvaluatePoint(t, was), 1000u) << c.name;
            ASSERT_EQ(out->EvaluatePoint(t, now), 1000u) << c.name;
            EXPECT_LT((now - clamp(was)).Length(), 1e-12) << c.name << " at " << t;
        }
    }
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(kit, 2, IwVector3d{-1, -1, 0}, IwVector3d{1, 1, 0}, IwExtent1d{0, 3}, line), 1000u);
    objects.Keep(line);
    ClampUVCurveInDomain(line, unit, out);
    EXPECT_EQ(out, nullptr);
}

TEST_F(SurfaceBreakSplits, FaceDomainsSnapToTheBreaksAtTheirBorder) {
    struct Case {
        const char* name;
        std::vector<double> u;
        IwExtent1d expected;
    };
    // The face's u domain is [0, 0.996] first; a hundredth of it around
    // counts as its border.
    const std::vector<Case> cases = {
        {"break just past the end", {1.0}, {0.0, 1.0}},
        {"break inside, nearer the start", {0.3}, {0.3, 0.996}},
        {"later breaks win", {0.99, 1.0, 0.3}, {0.3, 1.0}},
        {"break too far out", {1.02}, {0.0, 0.996}},
    };
    for (const Case& c : cases) {
        BSplineFaceFixture f = BSplineFace({2, {0, 1, 2}, {3, 1, 3}}, {1, {0, 1}, {2, 2}}, 0, 2,
                                           [](std::size_t i, std::size_t) { return 0.1 * double(i); });
        IwBrep* converted = nullptr;
        ASSERT_EQ(ConvertBrepDataToIwBrep(f.data.GetPointer(), false, &converted, false, nullptr), 0);
        KitObjects objects;
        objects.Keep(converted);
        ASSERT_EQ(CreateIwBrepTrimCurves(converted, 0), 1000u);
        IwFace* face = converted->GetFaces()[0];
        face->SetUVDomain(Domain(0, 0.996, 0, 1));
        RkgArray<double> u, v;
        for (double b : c.u) u.Append(b);
        ClampFaceDomainToBreaks(face, u, v);
        EXPECT_NEAR(face->GetUVDomain().u.min, c.expected.min, 1e-12) << c.name;
        EXPECT_NEAR(face->GetUVDomain().u.max, c.expected.max, 1e-12) << c.name;
        EXPECT_EQ(face->GetUVDomain().v, (IwExtent1d{0, 1})) << c.name;
        // Every trim curve's poles lie in the new domain.
        IwTA<IwEdgeuse*> uses;
        face->GetFaceuse(0)->GetEdgeuses(uses);
        ASSERT_EQ(uses.GetSize(), 4u) << c.name;
        for (std::uint32_t i = 0; i < uses.GetSize(); ++i) {
            const IwCurve* trim = uses[i]->GetTrimCurveOfPair();
            ASSERT_NE(trim, nullptr) << c.name;
            ASSERT_TRUE(trim->IsKindOf(IwBSplineCurve::kTypeId)) << c.name;
            IwTA<IwVector3d> poles;
            ASSERT_EQ(static_cast<const IwBSplineCurve*>(trim)->GetControlPoints(poles), 1000u) << c.name;
            for (std::uint32_t k = 0; k < poles.GetSize(); ++k)
                EXPECT_TRUE(face->GetUVDomain().Contains(IwVector2d{poles[k].x, poles[k].y}, 1e-12))
                    << c.name << " use " << i << " pole " << k;
        }
    }
}

}  // namespace
}  // namespace palvex::test

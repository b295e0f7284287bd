// The coding of edge curves: coedge mode (one coding per edge, references
// for the other coedges, curves made from UV curves), the kind choice
// (circles, lines, composites, polylines), the general coder's stages (the
// exact cubic form, the relaxed fits, the iso-face rule, the polyline
// fall-back) and the quantised Hermite record, each coded curve read back
// within the tolerance.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKCurveSamples.h"
#include "serialization/compressed/XKProbeCurve.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgCompositeCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "rkgeom/curves/RkgWindingCurve.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/curves/RkXKHermiteFit.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "support/CountingAllocator.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

using namespace xktest;

namespace {

using CoEdgePtr = RkgCountedPtr<RkCoEdge>;
using EdgePtr = RkgCountedPtr<RkEdge>;

// Codes curves at tolerance 1e-3 and compares what a reader rebuilds with the original. Two ways
// lead into MakeXKCurve: with a coedge, whose edge supplies curve and ends and whose compressed
// edge keeps the result, or with a bare curve and its ends. The small structs below build the
// topology the first way needs, and the helpers after them serve the second. Tolerance,
// quantisation step and keep-coded mode are shared state, read when a curve is coded and when it
// is read back, so a test sets them first and leaves them alone until its checks are done.
class XKCurveCoding : public XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Set after the base class has run, so that this tolerance is the one in force. Tests that
        // need another one set it again at their start.
        SetXKToleranceState(1e-3);
    }
    void TearDown() override {
        // The tests create compressed edges and faces with a bare new and never delete them
        // themselves; the compressed objects are released here, before the base class tears down
        // its own state.
        DeleteRegisteredXKObjects();
        XKStateGuard::TearDown();
    }
};

// An edge between two unique vertices with its compressed edge (index 7),
// its first coedge (along it) and a second one (against it).
struct CodedEdge {
    // With withXKEdge false the edge has no compressed edge, the case in which coedge mode raises.
    // The curve may be null, which gives an edge that has only its vertices.
    explicit CodedEdge(const CurvePtr& curve, const Point3& from, const Point3& to, bool withXKEdge = true) {
        edge = EdgePtr(new RkEdge(RkgCountedPtr<RkVertex>(new RkUniqueVertex(from, 0.0)),
                                  RkgCountedPtr<RkVertex>(new RkUniqueVertex(to, 0.0)), curve.GetPointer(),
                                  Interval(), 0.0));
        first = CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge));
        second = CoEdgePtr(new RkCoEdge(0, first.GetPointer(), nullptr, 2, edge));
        if (withXKEdge) {
            xk = new RkXKEdge(0, 7);
            EXPECT_EQ(SetXKAttachment(edge.GetPointer(), xk), 0);
            // The owner is the coedge through which the edge is coded. Any other coedge of the
            // edge, here the second, gets only a reference by index.
            xk->SetOwner(first.GetPointer());
        }
    }
    EdgePtr edge;
    CoEdgePtr first;
    CoEdgePtr second;
    // Null when the edge was built without a compressed edge. Tests use it to see whether coding
    // has stored a curve.
    RkXKEdge* xk = nullptr;
};

// Curve mode: face and coedge are null, so no topology and no face rule take part. The ends are
// passed in the curve's own sense even with reverse set; turning them is left to the coder.
bool CodeCurve(RkgCurve& curve, RkXKCurvePtr& out, std::uint8_t reverse = 0) {
    return MakeXKCurve(nullptr, nullptr, reverse, 0, &curve, StartOf(curve), EndOf(curve), out);
}

// Uses the step in force at the moment of the call, so it matches the ends of a record only while
// the tolerance is still the one the curve was coded with.
Point3 Q(const Point3& p) {
    Point3 out;
    QuantizePoint3(out, p, *GetXKQuantizationStep());
    return out;
}

// The coded curve read back between the quantised ends in its coded direction.
CurvePtr ReadBackCoded(RkXKCurve& coded, const RkgCurve& curve, std::uint8_t reverse) {
    const Point3 s = StartOf(curve);
    const Point3 e = EndOf(curve);
    return ReadBack(coded, Q(reverse != 0 ? e : s), Q(reverse != 0 ? s : e));
}

Point3 Unit(Point3 v) {
    Vector3Normalize(v);
    return v;
}

// The kind is checked before the static cast, which does no check of its own. The reference is
// good only as long as the pointer passed in holds the curve.
RkXKBSplineHermiteCurve& AsHermite(RkXKCurvePtr& coded) {
    EXPECT_EQ(coded->GetType(), kRkXKBSplineHermiteCurveType);
    return static_cast<RkXKBSplineHermiteCurve&>(*coded);
}

CurvePtr Helix(double turns) {
    CurvePtr helix;
    EXPECT_EQ(MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(3, 0, 0), 1.0, 3.0, 1, turns, helix), 0);
    return helix;
}

TEST_F(XKCurveCoding, AnEdgeIsCodedOnceThroughItsFirstCoEdge) {
    CodedEdge e(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)), Point3(0, 0, 0), Point3(1, 0, 0));
    RkXKCurvePtr reference;
    // The reference is asked for before the edge itself has been coded. It needs only the index of
    // the compressed edge, 7, so the order in which the coedges are met does not matter, and its
    // end points stay at zero.
    ASSERT_TRUE(MakeXKCurve(nullptr, &e.second, 1, 0, nullptr, Point3(), Point3(), reference));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->GetType(), kRkXKCurveType);
    EXPECT_EQ(reference->index, 7u);
    ExpectNear(reference->startPoint, Point3(0, 0, 0), 0.0);
    ExpectNear(reference->endPoint, Point3(0, 0, 0), 0.0);
    EXPECT_TRUE(e.xk->GetCurve().IsNull());

    RkXKCurvePtr coded;
    // The given points are not used in coedge mode.
    ASSERT_TRUE(MakeXKCurve(nullptr, &e.first, 0, 0, nullptr, Point3(5, 5, 5), Point3(6, 6, 6), coded));
    ASSERT_EQ(coded->GetType(), kRkXKLineType);
    ExpectNear(coded->startPoint, Point3(0, 0, 0), 0.0);
    ExpectNear(coded->endPoint, Point3(1, 0, 0), 0.0);
    // The compressed edge holds the very object that was handed out, not a second coding. That
    // stored curve is also what makes a further call through the owning coedge fail, and the
    // failure must leave it in place.
    EXPECT_EQ(e.xk->GetCurve().GetPointer(), coded.GetPointer());

    // A second coding through the same coedge is refused.
    RkXKCurvePtr again;
    EXPECT_FALSE(MakeXKCurve(nullptr, &e.first, 0, 0, nullptr, Point3(), Point3(), again));
    EXPECT_EQ(e.xk->GetCurve().GetPointer(), coded.GetPointer());
}

// Broken topology raises, whereas a curve that cannot be coded makes the call return false.
// Callers have to expect both.
TEST_F(XKCurveCoding, CoEdgeModeRaisesWithoutCompressedEdgeOrVertex) {
    CodedEdge bare(Segment3d(Point3(0, 0, 0), Point3(1, 0, 0)), Point3(0, 0, 0), Point3(1, 0, 0), false);
    RkXKCurvePtr out;
    EXPECT_THROW(MakeXKCurve(nullptr, &bare.first, 0, 0, nullptr, Point3(), Point3(), out), RkStrongAssertFailed);
    CoEdgePtr lone(new RkCoEdge(1, nullptr, nullptr, 2, EdgePtr(new RkEdge(nullptr, Interval()))));
    EXPECT_THROW(MakeXKCurve(nullptr, &lone, 0, 0, nullptr, Point3(), Point3(), out), RkStrongAssertFailed);
}

TEST_F(XKCurveCoding, CurvelessEdgesTakeTheCurveOfTheirUVCurve) {
    // On the plane z = 2, the UV segment (0, 0) - (3, 0) is the line to (3, 0, 2).
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(0, 0, 2), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(placement, plane), 0);
    CodedEdge e(CurvePtr(), Point3(0, 0, 2), Point3(3, 0, 2));
    CurvePtr uv;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(3, 0, 0), 2, uv), 0);
    e.first->SetCurveUVAndOrientation(uv.GetPointer(), 1);
    // Without loop the UV curve maps onto nothing.
    RkXKCurvePtr out;
    // The way from the UV curve to its surface goes from the coedge through its loop to the face.
    // Until the coedge is in a loop there is no surface to map onto.
    EXPECT_FALSE(MakeXKCurve(nullptr, &e.first, 0, 0, nullptr, Point3(), Point3(), out));
    // A failed attempt stores nothing, so the same coedge can be coded again below once the loop
    // and the face exist.
    EXPECT_TRUE(e.xk->GetCurve().IsNull());
    RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    ASSERT_EQ(loop->AddCoEdge(e.first), 0);
    RkgCountedPtr<RkFace> face(new RkFace(plane.GetPointer()));
    face->AddLoop(loop);
    ASSERT_TRUE(MakeXKCurve(nullptr, &e.first, 0, 0, nullptr, Point3(), Point3(), out));
    EXPECT_EQ(out->GetType(), kRkXKLineType);
    EXPECT_EQ(e.xk->GetCurve().GetPointer(), out.GetPointer());
}

TEST_F(XKCurveCoding, AnEdgeOnPartOfItsCurveIsCodedOverThatPart) {
    // The edge uses [0, 90] of a full circle: the arc's middle is taken at
    // 45 degrees, not at 180, so the quarter is no major arc.
    const CurvePtr circle = Arc(1.0, 0.0, 360.0);
    const EdgePtr edge(new RkEdge(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(1, 0, 0), 0.0)),
                                  RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(0, 1, 0), 0.0)),
                                  circle.GetPointer(), Interval(0.0, 90.0), 0.0));
    // If the interval counted as unset the whole circle would be used and the test would not reach
    // the case it is about.
    ASSERT_FALSE(edge->IsIntervalUnset());
    CoEdgePtr coedge(new RkCoEdge(1, nullptr, nullptr, 2, edge));
    auto* xk = new RkXKEdge(0, 0);
    ASSERT_EQ(SetXKAttachment(edge.GetPointer(), xk), 0);
    xk->SetOwner(coedge.GetPointer());
    RkXKCurvePtr coded;
    ASSERT_TRUE(MakeXKCurve(nullptr, &coedge, 0, 0, nullptr, Point3(), Point3(), coded));
    ASSERT_EQ(coded->GetType(), kRkXKClassicalCircleType);
    EXPECT_EQ(static_cast<RkXKClassicalCircle&>(*coded).majorArc, 0);
    const CurvePtr back = ReadBack(*coded, Point3(1, 0, 0), Point3(0, 1, 0));
    ASSERT_TRUE(back);
    EXPECT_LT(Deviation(*Arc(1.0, 0.0, 90.0), *back), 1e-3);
    // The model's curve keeps its whole range.
    EXPECT_EQ(circle->GetInterval().max, 360.0);
}

TEST_F(XKCurveCoding, AUVMadeCurveRunsAlongItsEdge) {
    // The UV curve runs (2, 0) - (1, 1) - (0, 0) along the coedge, which
    // runs against its edge (from (0, 0, 0) to (2, 0, 0)): the curve made on
    // the plane is turned to run along the edge before it is coded.
    RkgAxis2Placement placement;
    ASSERT_EQ(placement.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    RkgCountedPtr<RkgSurface> plane;
    ASSERT_EQ(MakePlane(placement, plane), 0);
    // Three poles of degree 2 with two dimensions. In UV the curve is a parabola from (2, 0) to
    // (0, 0), and on this plane its points keep their coordinates.
    const CurvePtr uv = Spline({Point3(2, 0, 0), Point3(1, 1, 0), Point3(0, 0, 0)}, 2, 2);
    const EdgePtr edge(new RkEdge(RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(0, 0, 0), 0.0)),
                                  RkgCountedPtr<RkVertex>(new RkUniqueVertex(Point3(2, 0, 0), 0.0)), nullptr,
                                  Interval(), 0.0));
    // The 0 says that the coedge runs against the edge. The UV curve follows the coedge, so the
    // curve made from it starts at the edge's end and has to be turned once.
    CoEdgePtr coedge(new RkCoEdge(0, nullptr, uv.GetPointer(), 1, edge));
    auto* xk = new RkXKEdge(0, 0);
    ASSERT_EQ(SetXKAttachment(edge.GetPointer(), xk), 0);
    xk->SetOwner(coedge.GetPointer());
    RkgCountedPtr<RkLoop> loop(new RkLoop(1));
    ASSERT_EQ(loop->AddCoEdge(coedge), 0);
    RkgCountedPtr<RkFace> face(new RkFace(plane.GetPointer()));
    face->AddLoop(loop);
    RkXKCurvePtr coded;
    ASSERT_TRUE(MakeXKCurve(nullptr, &coedge, 0, 0, nullptr, Point3(), Point3(), coded));
    ASSERT_EQ(coded->GetType(), kRkXKBSplineHermiteCurveType);
    // The ends are given in the edge's direction. A curve that had not been turned would not fit
    // between them in this order, and the comparison is made with the same poles listed from the
    // edge's start.
    const CurvePtr back = ReadBack(*coded, Point3(0, 0, 0), Point3(2, 0, 0));
    ASSERT_TRUE(back);
    EXPECT_LT(Deviation(*Spline({Point3(0, 0, 0), Point3(1, 1, 0), Point3(2, 0, 0)}, 2), *back), 1e-3);
}

TEST_F(XKCurveCoding, PolylinesAreRefused) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 0, 0));
    points.Append(Point3(1, 1, 0));
    CurvePtr polyline;
    ASSERT_EQ(MakePolyline(points, 3, polyline), 0);
    RkXKCurvePtr out;
    // A polyline as input is refused with false and no exception, in both modes, and neither the
    // output nor the compressed edge receives a curve. This differs from curves whose fits fail:
    // the coder turns those into polylines itself.
    EXPECT_FALSE(CodeCurve(*polyline, out));
    EXPECT_FALSE(out);
    CodedEdge e(polyline, Point3(0, 0, 0), Point3(1, 1, 0));
    EXPECT_FALSE(MakeXKCurve(nullptr, &e.first, 0, 0, nullptr, Point3(), Point3(), out));
    EXPECT_TRUE(e.xk->GetCurve().IsNull());
}

TEST_F(XKCurveCoding, CirclesWithUnequalScalesGoToTheGeneralCoder) {
    struct Row {
        const char* what;
        Point3 scale;
        std::uint32_t kind;
    };
    const std::vector<Row> rows = {
        {"scales (1, 1, 2): an ellipse in effect", Point3(1, 1, 2), kRkXKBSplineHermiteCurveType},
        {"scales (2, 2, 2): a circle of radius 2", Point3(2, 2, 2), kRkXKClassicalCircleType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // In the XZ plane: a z scale stretches it.
        const CurvePtr arc = Arc(1.0, 0.0, 120.0, Frame(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0)));
        ASSERT_EQ(arc->Transform(Frame(), &row.scale), 0);
        // The type still says circle after an unequal scaling, so the type alone cannot decide the
        // coding. The coder has to look at the scales: (2, 2, 2) stays a circle of radius 2, while
        // (1, 1, 2) is stretched along z and goes to the fit.
        ASSERT_EQ(arc->GetType(), static_cast<std::uint32_t>(RkgTypeCircle));
        RkXKCurvePtr coded;
        ASSERT_TRUE(CodeCurve(*arc, coded));
        EXPECT_EQ(coded->GetType(), row.kind);
        const CurvePtr back = ReadBackCoded(*coded, *arc, 0);
        ASSERT_TRUE(back);
        EXPECT_LT(Deviation(*arc, *back), 1e-3);
    }
}

TEST_F(XKCurveCoding, AReversedCircleTurnsItsAxis) {
    for (const bool reversed : {false, true}) {
        SCOPED_TRACE(reversed);
        const CurvePtr circle = Arc(1.0, 0.0, 360.0);
        if (reversed) {
            ASSERT_EQ(circle->Reverse(), 0);
        }
        RkXKCurvePtr coded;
        ASSERT_TRUE(CodeCurve(*circle, coded));
        ASSERT_EQ(coded->GetType(), kRkXKSameVerticesCircleType);
        // A full circle starts and ends at the same point, so the ends say nothing about its
        // direction. The axis is what carries it, and it must flip when the curve is reversed.
        ExpectNear(static_cast<RkXKSameVerticesCircle&>(*coded).axis, Point3(0, 0, reversed ? -1 : 1), 0.0);
        const CurvePtr back = ReadBackCoded(*coded, *circle, 0);
        ASSERT_TRUE(back);
        // The rebuilt circle runs the way the curve does.
        const Interval range = back->GetInterval();
        // Both directions share the start and the half-way point, so neither would reveal a wrong
        // sense. A quarter of the way round they are opposite: (0, 1, 0) one way and (0, -1, 0)
        // the other.
        const Point3 quarter = At(*back, range.min + (range.max - range.min) / 4);
        ExpectNear(quarter, At(*circle, circle->GetInterval().min + 90.0), 1e-6);
    }
}

TEST_F(XKCurveCoding, CompositesCodeTheirMembersInTheirOrderAndSense) {
    const CurvePtr line = Segment3d(Point3(0, 0, 0), Point3(1, 0, 0));
    // Centre (1, 1, 0) and radius 1 from 270 to 360 degrees: the arc starts at (1, 0, 0), where
    // the line ends, and stops at (2, 1, 0).
    const CurvePtr arc = Arc(1.0, 270.0, 360.0, Frame(Point3(1, 1, 0)));
    RkgArray<CurvePtr> members;
    members.Append(line);
    members.Append(arc);
    CurvePtr composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    for (const std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
        SCOPED_TRACE(reverse);
        RkXKCurvePtr coded;
        const Point3 s = StartOf(*composite);
        const Point3 e = EndOf(*composite);
        // Called directly, the composite builder takes the ends in the coded direction, so they
        // are exchanged here. CodeCurve differs: it passes them in the curve's sense.
        ASSERT_TRUE(BuildXKCompositeCurve(nullptr, reverse, 0, composite.GetPointer(), reverse ? e : s,
                                          reverse ? s : e, coded));
        ASSERT_EQ(coded->GetType(), kRkXKCompositeCurveType);
        auto& parts = static_cast<RkXKCompositeCurve&>(*coded);
        ASSERT_EQ(parts.parts.size, 2u);
        ASSERT_EQ(parts.curves.size, 2u);
        // Reversal turns the order of the members as well as each member, so the arc comes first.
        // Turning the members alone would leave gaps between the parts.
        const std::uint32_t arcAt = reverse != 0 ? 0 : 1;
        const std::uint32_t lineAt = 1 - arcAt;
        EXPECT_EQ(parts.parts.data[arcAt]->GetType(), kRkXKClassicalCircleType);
        EXPECT_EQ(parts.parts.data[lineAt]->GetType(), kRkXKLineType);
        if (reverse != 0) {
            // Turned copies; the model's members keep their sense.
            ExpectNear(parts.parts.data[0]->startPoint, Point3(2, 1, 0), 0.0);
            ExpectNear(parts.parts.data[0]->endPoint, Point3(1, 0, 0), 0.0);
            ExpectNear(parts.parts.data[1]->startPoint, Point3(1, 0, 0), 0.0);
            ExpectNear(parts.parts.data[1]->endPoint, Point3(0, 0, 0), 0.0);
            EXPECT_NE(parts.curves.data[0].GetPointer(), arc.GetPointer());
            EXPECT_TRUE(parts.curves.data[0]->IsReversed());
            EXPECT_FALSE(arc->IsReversed());
            EXPECT_FALSE(line->IsReversed());
        } else {
            // Going forward, the members are used as they are. Copies are made only where a member
            // has to be turned, so that the model's curves are not changed.
            EXPECT_EQ(parts.curves.data[0].GetPointer(), line.GetPointer());
            EXPECT_EQ(parts.curves.data[1].GetPointer(), arc.GetPointer());
        }
        const CurvePtr back = ReadBackCoded(*coded, *composite, reverse);
        ASSERT_TRUE(back);
        EXPECT_LT(Deviation(*composite, *back), 1e-3);
        ExpectNear(StartOf(*back), reverse != 0 ? e : s, 1e-9);
    }
}

TEST_F(XKCurveCoding, LineEndsAreQuantisedTiesAwayFromZero) {
    // Sets the step directly instead of deriving it from a tolerance. At 0.001 the values 0.0016
    // and 0.0005 are 1.6 and 0.5 steps and become 2 and 1; -0.0005 becomes -1.
    SetXKQuantizationStep(0.001);
    RkXKCurvePtr coded;
    ASSERT_TRUE(MakeXKLine(Point3(0.0004, 0.0016, -0.0004), Point3(0.0005, -0.0005, 1.0), coded));
    ExpectNear(coded->startPoint, Point3(0, 0.002, 0), 0.0);
    // A value that rounds to zero keeps its sign: 0.0004 gives 0.0 and -0.0004 gives -0.0. The
    // distance checks cannot see the difference.
    EXPECT_FALSE(std::signbit(coded->startPoint.x));
    EXPECT_TRUE(std::signbit(coded->startPoint.z));
    ExpectNear(coded->endPoint, Point3(0.001, -0.001, 1.0), 0.0);
}

// A cubic in the Hermite form the reader rebuilds: nodes (0, 0, 0),
// (3, 0, 0), (3, 3, 0), chords 3, poles a third of a chord along the unit
// tangents (1, 0, 0), u = (1, 1, 0) / sqrt 2 and (0, 1, 0); the inner knot
// of multiplicity 3, or the same poles on simple knots.
const double kHalfRoot = std::sqrt(0.5);

CurvePtr HermiteFormCubic(bool hermiteKnots) {
    RkgArray<Point3> q;
    for (const Point3& p : {Point3(0, 0, 0), Point3(1, 0, 0), Point3(3 - kHalfRoot, -kHalfRoot, 0), Point3(3, 0, 0),
                            Point3(3 + kHalfRoot, kHalfRoot, 0), Point3(3, 2, 0), Point3(3, 3, 0)}) {
        q.Append(p);
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // Both knot vectors suit the same seven poles. The multiplicities 4, 3, 4 and 4, 1, 1, 1, 4
    // each add up to 11, which less the degree and one leaves 7. Only the first makes the curve
    // pass through the middle pole (3, 0, 0).
    const std::vector<double> values = hermiteKnots ? std::vector<double>{0, 3, 6} : std::vector<double>{0, 1, 2, 3, 4};
    for (std::size_t i = 0; i < values.size(); ++i) {
        knots.Append(values[i]);
        const bool end = i == 0 || i + 1 == values.size();
        multiplicities.Append(end ? 4 : (hermiteKnots ? 3 : 1));
    }
    CurvePtr cubic;
    EXPECT_EQ(MakeBSplineCurve(q, nullptr, knots, multiplicities, 3, 3, 0, cubic), 0);
    return cubic;
}

TEST_F(XKCurveCoding, KeepCodedCubicsOfHermiteFormKeepTheirPoles) {
    SetXKToleranceState(0.01);
    // The exact cubic is taken over only in keep-coded mode, so this has to be set before the
    // curve is coded.
    SetXKKeepCodedGeometry(1);
    const CurvePtr cubic = HermiteFormCubic(true);
    const Point3 u(kHalfRoot, kHalfRoot, 0);
    struct Row {
        std::uint8_t reverse;
        Point3 difference;
        Point3 directions[3];
    };
    const std::vector<Row> rows = {
        // Q3 - Q0; Q1 - Q0, Q4 - Q3, Q6 - Q5.
        {0, Point3(3, 0, 0), {Point3(1, 0, 0), u, Point3(0, 1, 0)}},
        // Q3 - Q6; Q5 - Q6, Q3 - Q4, Q0 - Q1.
        {1, Point3(0, -3, 0), {Point3(0, -1, 0), Vector3Negate(u), Point3(-1, 0, 0)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reverse);
        RkXKCurvePtr coded;
        ASSERT_TRUE(CodeCurve(*cubic, coded, row.reverse));
        RkXKBSplineHermiteCurve& hermite = AsHermite(coded);
        ASSERT_EQ(hermite.tangents.size, 3u);
        // The difference must match exactly, because the inner node is the cubic's own pole and
        // not a point chosen by a fit. In reverse the chain starts at (3, 3, 0), so the same node
        // is reached by (0, -3, 0).
        ExpectNear(hermite.pointDifferences.data[1], row.difference, 0.0);
        for (int i = 0; i < 3; ++i) {
            // Only the directions are compared. The stored lengths are scaled from the chords, and
            // the reader sets its poles from the unit direction and a third of the chord.
            ExpectNear(Unit(hermite.tangents.data[i]), row.directions[i], 1e-12);
        }
        const CurvePtr back = ReadBackCoded(*coded, *cubic, row.reverse);
        ASSERT_TRUE(back);
        // Far tighter than the tolerance of 0.01, so a curve that was merely fitted well would not
        // pass for one whose poles were kept.
        EXPECT_LT(Deviation(*cubic, *back), 1e-9);
    }
    // Simple knots: the poles are no Hermite nodes, the curve is fitted.
    const CurvePtr simple = HermiteFormCubic(false);
    RkXKCurvePtr coded;
    ASSERT_TRUE(CodeCurve(*simple, coded));
    RkXKBSplineHermiteCurve& hermite = AsHermite(coded);
    // Three nodes with the middle one at (3, 0, 0) would mean that the poles had been taken for
    // nodes, although on simple knots the curve does not pass through that pole.
    EXPECT_FALSE(hermite.tangents.size == 3 && Point3Distance(hermite.pointDifferences.data[1], Point3(3, 0, 0)) < 0.01);
    const CurvePtr back = ReadBackCoded(*coded, *simple, 0);
    ASSERT_TRUE(back);
    EXPECT_LT(Deviation(*simple, *back), 0.01);
}

TEST_F(XKCurveCoding, AnExactCubicBeyondTheRecordsLimitIsFitted) {
    // 16385 Hermite nodes along a line: more than the record holds, so
    // the fit codes it (and the record can be written).
    SetXKKeepCodedGeometry(1);
    const std::uint32_t segments = kXKHermiteNodeLimit;
    RkgArray<Point3> q;
    RkgArray<double> knots;
    RkgArray<std::uint32_t> multiplicities;
    // Poles a third apart and inner knots of multiplicity 3 put a node on every whole number, so
    // the cubic has the exact form throughout and only its number of nodes, one more than its
    // segments, keeps it out of the record.
    for (std::uint32_t i = 0; i <= 3 * segments; ++i) {
        q.Append(Point3(i / 3.0, 0, 0));
    }
    for (std::uint32_t k = 0; k <= segments; ++k) {
        knots.Append(static_cast<double>(k));
        multiplicities.Append(k == 0 || k == segments ? 4 : 3);
    }
    CurvePtr cubic;
    ASSERT_EQ(MakeBSplineCurve(q, nullptr, knots, multiplicities, 3, 3, 0, cubic), 0);
    RkXKCurvePtr coded;
    ASSERT_TRUE(CodeCurve(*cubic, coded));
    // The curve is straight, so the fit needs no more than its two ends.
    EXPECT_EQ(AsHermite(coded).tangents.size, 2u);
    std::uint32_t written = 0;
    Written([&](RkXKSerialization& xk) { written = coded->Write(xk, nullptr, StartOf(*cubic), EndOf(*cubic)); });
    EXPECT_EQ(written, 1u);
}

TEST_F(XKCurveCoding, HermiteValuesSitOnHalfTheToleranceWithTheirWidths) {
    SetXKToleranceState(0.01);
    const double h = 0.01 * kXKHermiteStepFraction;
    EXPECT_EQ(h, 0.005);
    RkgArray<Point3> points;
    RkgArray<Point3> tangents;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(0.0124, 0, 0));
    points.Append(Point3(1, 0, 0));
    for (int i = 0; i < 3; ++i) {
        tangents.Append(Point3(1, 0, 0));
    }
    // The record is built from points and tangents directly, without a fit, so that each stored
    // number can be followed from its input.
    RkXKCurvePtr coded;
    ASSERT_TRUE(MakeXKHermiteCurve(Point3(0, 0, 0), Point3(1, 0, 0), 0, points, tangents, coded));
    RkXKBSplineHermiteCurve& hermite = AsHermite(coded);
    // 2.48 steps: 2.
    EXPECT_EQ(hermite.pointDifferences.data[1].x, 0.01);
    // Tangents: a third of the larger chord (0.99), quantised.
    EXPECT_EQ(hermite.tangents.data[1].x, QuantizeValue(0.99 / 3.0, h));
    ExpectNear(hermite.startPoint, Point3(0, 0, 0), 0.0);
    struct Width {
        double largest;
        std::uint32_t bits;
    };
    // The width covers the largest value of a field, sign included: 0.5 is 100 steps and takes 9
    // bits. A zero still takes 2. At 2^28 steps the width reaches 31, and 1e12 gives the same 31
    // and no more.
    for (const Width& w : {Width{0.5, 9}, Width{0.0, 2}, Width{0.005, 3}, Width{0.0075, 3}, Width{1e12, 31},
                           Width{h * ((1u << 28) - 1), 30}, Width{h * (1u << 28), 31}}) {
        SCOPED_TRACE(w.largest);
        EXPECT_EQ(XKHermiteFieldWidth(w.largest, h), w.bits);
    }
    // Two nodes: no differences, width 2.
    RkgArray<Point3> two;
    two.Append(Point3(0, 0, 0));
    two.Append(Point3(1, 0, 0));
    RkgArray<Point3> twoTangents(two);
    RkXKCurvePtr twoNodes;
    ASSERT_TRUE(MakeXKHermiteCurve(Point3(0, 0, 0), Point3(1, 0, 0), 0, two, twoTangents, twoNodes));
    EXPECT_EQ(AsHermite(twoNodes).differenceBits, 2u);
    // The record carries the step-t/2 integers; the reader, on the same
    // shared fraction, rebuilds the same chain.
    const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
        ASSERT_EQ(coded->Write(xk, nullptr, Point3(0, 0, 0), Point3(1, 0, 0)), 1u);
    });
    XKRead reader(bytes);
    std::uint8_t presence = 0;
    std::uint32_t type = 0;
    Point3 s, e;
    // Presence bit, type code and the two ends come before the body and are not part of what Read
    // takes, so they have to be consumed here in this order.
    ASSERT_EQ(reader.xk().ReadBit(&presence), 1u);
    ASSERT_EQ(ReadXKTypeCode(reader.xk(), type), 1u);
    ASSERT_EQ(type, kRkXKBSplineHermiteCurveType);
    ASSERT_EQ(ReadCompressedPoint(reader.xk(), s), 1u);
    ASSERT_EQ(ReadCompressedPoint(reader.xk(), e), 1u);
    RkXKBSplineHermiteCurve read;
    ASSERT_EQ(read.Read(reader.xk()), 1u);
    ASSERT_EQ(read.tangents.size, 3u);
    // Exact equality holds because the record carries whole numbers of steps and both sides
    // multiply them by the same step.
    ExpectNear(read.pointDifferences.data[1], hermite.pointDifferences.data[1], 0.0);
    for (int i = 0; i < 3; ++i) {
        ExpectNear(read.tangents.data[i], hermite.tangents.data[i], 0.0);
    }
}

TEST_F(XKCurveCoding, AFitThatSucceedsOnlyAtFactor100IsTaken) {
    const double t = 1e-4;
    SetXKToleranceState(t);
    // The derivative vanishes at the start: the tangent found 0.18 degrees
    // in lies 0.0016 from the start, beyond 10 t / 2 but within 100 t / 2.
    ProbeCurve probe(EllipseArc(1.0, 0.5, 0.0, 180.0));
    // The probe reports a zero derivative at parameter 0, so the fit has to look for its starting
    // tangent a little way along the curve.
    probe.zeroDerivative = {0.0};
    for (const double factor : {1.0, 10.0}) {
        RkgArray<Point3> points, tangents;
        // Both limits grow with the factor. At factor 10 the accepted distance is 0.0005, less
        // than the 0.0016 by which the tangent's point is off; at factor 100 it is 0.005, which is
        // enough.
        const double accept = factor * t / 2, evaluation = factor * t / 200;
        EXPECT_EQ(FitHermitePoints(probe, 0, &accept, &evaluation, points, tangents, nullptr), -1);
    }
    RkgArray<Point3> points, tangents;
    const double accept = 100 * t / 2, evaluation = 100 * t / 200;
    ASSERT_EQ(FitHermitePoints(probe, 0, &accept, &evaluation, points, tangents, nullptr), 0);
    RkXKCurvePtr coded;
    ASSERT_TRUE(CodeCurve(probe, coded));
    // The same number of nodes as the fit at factor 100 shows which attempt the coder took after
    // the first two had failed.
    EXPECT_EQ(AsHermite(coded).tangents.size, points.size);
    // A record the reader takes, between the quantised ends.
    const CurvePtr back = ReadBackCoded(*coded, probe, 0);
    ASSERT_TRUE(back);
    // Only the ends are compared here. The chain was accepted at 0.005, which is wider than the
    // tolerance of 1e-4, but its ends are fixed on the grid whatever the factor.
    ExpectNear(StartOf(*back), Q(StartOf(probe)), 1e-12);
    ExpectNear(EndOf(*back), Q(EndOf(probe)), 1e-12);
}

TEST_F(XKCurveCoding, AFitPastTheNodeLimitGivesWayToTheNextFactor) {
    // 100 turns of radius 1 at t = 2e-7: the fit at A = t / 2 passes the
    // record's node limit; factor 10's chain (8193 nodes) is written.
    const double t = 2e-7;
    SetXKToleranceState(t);
    CurvePtr helix;
    ASSERT_EQ(MakeWindingCurve(Point3(0, 0, 0), Point3(0, 0, 1), Point3(1, 0, 0), 0.1, 1.0, 1, 100.0, helix), 0);
    RkgArray<Point3> points, tangents;
    const double accept = t / 2, evaluation = t / 200;
    // Confirms the premise: at factor 1 the fit does give up on this curve. Without it the node
    // count below would not show that the next factor was used.
    ASSERT_EQ(FitHermitePoints(*helix, 0, &accept, &evaluation, points, tangents, nullptr), -1);
    RkXKCurvePtr coded;
    ASSERT_TRUE(CodeCurve(*helix, coded));
    const std::uint32_t n = AsHermite(coded).tangents.size;
    EXPECT_EQ(n, 8193u);
    std::uint32_t written = 0;
    // Writing is checked as well, because a chain can exist in memory and still be too long for
    // the record.
    Written([&](RkXKSerialization& xk) { written = coded->Write(xk, nullptr, StartOf(*helix), EndOf(*helix)); });
    EXPECT_EQ(written, 1u);
}

TEST_F(XKCurveCoding, AFailedHermiteAllocationIsAFailure) {
    RkgArray<Point3> points;
    points.Append(Point3(0, 0, 0));
    points.Append(Point3(1, 1, 0));
    points.Append(Point3(2, 0, 0));
    RkgArray<Point3> tangents(points);
    RkXKCurvePtr coded;
    bool made = true;
    {
        // The guard lives in a block of its own, so allocation works again before the checks run.
        // The same call is then repeated and succeeds, which shows that the input was good and
        // only the allocation had failed.
        const palvex::test::FailingBlocksFrom failing(sizeof(RkXKBSplineHermiteCurve));
        made = MakeXKHermiteCurve(Point3(0, 0, 0), Point3(2, 0, 0), 0, points, tangents, coded);
    }
    EXPECT_FALSE(made);
    EXPECT_FALSE(coded);
    EXPECT_TRUE(MakeXKHermiteCurve(Point3(0, 0, 0), Point3(2, 0, 0), 0, points, tangents, coded));
}

// A face with its compressed face and one loop holding the edge's first coedge.
struct IsoSide {
    // The face starts without a surface, since the choice of curve kind depends on the compressed
    // face attached to it. The test that needs a surface sets one afterwards.
    IsoSide(RkXKFace* kind, const CurvePtr& curve) : edge(curve, StartOf(*curve), EndOf(*curve)) {
        face = RkgCountedPtr<RkFace>(new RkFace(nullptr));
        RkgCountedPtr<RkLoop> loop(new RkLoop(1));
        EXPECT_EQ(loop->AddCoEdge(edge.first), 0);
        face->AddLoop(loop);
        EXPECT_EQ(SetXKAttachment(face.GetPointer(), kind), 0);
    }
    // Passes the face along with the coedge. That is what brings the face's rule into play; the
    // other coedge tests pass null and get the general choice.
    bool Code(RkXKCurvePtr& out) {
        return MakeXKCurve(face.GetPointer(), &edge.first, 0, 0, nullptr, Point3(), Point3(), out);
    }
    CodedEdge edge;
    RkgCountedPtr<RkFace> face;
};

TEST_F(XKCurveCoding, IsoFaceSidesFollowTheirFacesRule) {
    struct Row {
        const char* what;
        // A function rather than an object, so that each row attaches a newly made compressed
        // face.
        RkXKFace* (*make)();
        std::uint8_t keepCoded;
        bool coded;
        std::uint32_t kind;
    };
    // The same quarter ellipse is used for all rows, so only the face kind and the mode decide.
    // With circle fitting off, the torus has nothing else to offer and fails, while the cone falls
    // back to a line. The kind of a failing row is not looked at.
    const std::vector<Row> rows = {
        {"iso plane: a line", []() -> RkXKFace* { return new RkXKIsoPlane; }, 0, true, kRkXKLineType},
        {"iso torus: a circle", []() -> RkXKFace* { return new RkXKIsoTorus; }, 0, true, kRkXKClassicalCircleType},
        {"iso sphere: a circle", []() -> RkXKFace* { return new RkXKIsoSphere; }, 0, true, kRkXKClassicalCircleType},
        // The quarter ellipse bulges 0.08 off its chord, 0.19 off its circle.
        {"iso cylinder: nearer the line", []() -> RkXKFace* { return new RkXKIsoCylinder; }, 0, true, kRkXKLineType},
        {"analytic plane: a Hermite chain", []() -> RkXKFace* { return new RkXKAnaPlane; }, 0, true,
         kRkXKBSplineHermiteCurveType},
        // No circle is fitted at all in keep-coded mode.
        {"iso torus without circle fails", []() -> RkXKFace* { return new RkXKIsoTorus; }, 1, false, 0},
        {"iso cone without circle: a line", []() -> RkXKFace* { return new RkXKIsoCone; }, 1, true, kRkXKLineType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetXKKeepCodedGeometry(row.keepCoded);
        IsoSide side(row.make(), EllipseArc(1.0, 0.6, 10.0, 100.0));
        RkXKCurvePtr out;
        EXPECT_EQ(side.Code(out), row.coded);
        if (row.coded) {
            ASSERT_TRUE(out);
            EXPECT_EQ(out->GetType(), row.kind);
        }
    }
    // The last rows left keep-coded mode on, in which no circle would be fitted and the next case
    // could not succeed.
    SetXKKeepCodedGeometry(0);
    // A curve that bulges like a cylinder's circle is one there.
    IsoSide round(new RkXKIsoCylinder, EllipseArc(1.0, 0.999, 0.0, 120.0));
    RkXKCurvePtr out;
    ASSERT_TRUE(round.Code(out));
    EXPECT_EQ(out->GetType(), kRkXKClassicalCircleType);
    // A face without compressed face is an invariant failure.
    IsoSide orphan(new RkXKIsoPlane, EllipseArc(1.0, 0.6, 10.0, 100.0));
    // Taking the attachment away leaves a face that the coder cannot classify, and that raises
    // instead of falling back to the general choice.
    ASSERT_EQ(SetXKAttachment(orphan.face.GetPointer(), nullptr), 0);
    EXPECT_THROW(orphan.Code(out), RkStrongAssertFailed);
}

TEST_F(XKCurveCoding, IsoSidesAlongACircularIsoCurveAreItsArcs) {
    // On the cylinder of radius 2 about Z, the UV segment (0, 0) - (90, 0)
    // runs along u: the iso-curve at v = 0 is the circle z = 0. The side's
    // 3D curve is a parabola with the same ends, which no circle fits.
    RkgCountedPtr<RkgSurface> cylinder;
    ASSERT_EQ(MakeCylinder(Frame(), 2.0, cylinder), 0);
    // Half-way the parabola is at (1.5, 1.5, 0), about 2.12 from the axis instead of 2, so a
    // circle in the result must come from the surface and not from this curve.
    const CurvePtr bow = Spline({Point3(2, 0, 0), Point3(2, 2, 0), Point3(0, 2, 0)}, 2);
    for (const bool withUV : {true, false}) {
        SCOPED_TRACE(withUV);
        // Keep-coded mode rules out a fitted circle, which leaves the iso-curve as the only source
        // for one.
        SetXKKeepCodedGeometry(1);
        IsoSide side(new RkXKIsoCylinder, bow);
        side.face->SetSurface(cylinder);
        if (withUV) {
            CurvePtr uv;
            // v stays at 0 while u runs from 0 to 90, in degrees. Only a UV line along u follows a
            // circle of the cylinder.
            ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(90, 0, 0), 2, uv), 0);
            side.edge.first->SetCurveUVAndOrientation(uv.GetPointer(), 1);
        }
        RkXKCurvePtr out;
        ASSERT_TRUE(side.Code(out));
        if (withUV) {
            ASSERT_EQ(out->GetType(), kRkXKClassicalCircleType);
            ExpectNear(static_cast<RkXKClassicalCircle&>(*out).centre, Point3(0, 0, 0), 0.0);
        } else {
            // Without it the iso cylinder's rule finds no circle in
            // keep-coded mode: a line.
            EXPECT_EQ(out->GetType(), kRkXKLineType);
        }
    }
}

TEST_F(XKCurveCoding, UnfittableCurvesBecomePolylinesAndOneSampleALine) {
    SetXKKeepCodedGeometry(1);
    struct Row {
        const char* what;
        double to;
        std::uint8_t reverse;
        std::uint32_t kind;
    };
    const std::vector<Row> rows = {
        // 0.05 degrees of radius 1: shorter than t, one sample kept.
        {"one retained sample", 0.05, 0, kRkXKLineType},
        {"a polyline", 90.0, 0, kRkXKBSplineHermiteCurveType},
        {"a polyline, reversed", 90.0, 1, kRkXKBSplineHermiteCurveType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ProbeCurve probe(EllipseArc(1.0, 0.999, 0.0, row.to));
        // No derivative can be evaluated: every fit fails.
        probe.failFrom = 1;
        RkXKCurvePtr coded;
        ASSERT_TRUE(CodeCurve(probe, coded, row.reverse));
        ASSERT_EQ(coded->GetType(), row.kind);
        if (row.kind != kRkXKBSplineHermiteCurveType) {
            continue;
        }
        RkXKBSplineHermiteCurve& hermite = AsHermite(coded);
        ASSERT_GT(hermite.tangents.size, 10u);
        for (std::uint32_t i = 0; i < hermite.tangents.size; ++i) {
            // Zero tangents mark a polyline inside a Hermite record: with no tangent at either
            // end, a piece between two nodes runs straight.
            ExpectNear(hermite.tangents.data[i], Point3(0, 0, 0), 0.0);
        }
        // The chain starts at the coded start and steps towards the other end.
        const Point3 first = Vector3Add(Q(row.reverse != 0 ? EndOf(probe) : StartOf(probe)),
                                        hermite.pointDifferences.data[1]);
        const Point3 near = row.reverse != 0 ? EndOf(probe) : StartOf(probe);
        EXPECT_LT(Point3Distance(first, near), 0.05);
    }
}

TEST_F(XKCurveCoding, EveryCodedCurveReadsBackWithinTheTolerance) {
    const double t = 1e-3;
    const CurvePtr spline = Spline({Point3(0, 0, 0), Point3(1, 2, 0), Point3(2, -1, 1), Point3(3, 3, -1),
                                    Point3(4, 0, 2), Point3(5, 1, 0), Point3(6, -2, 1), Point3(7, 0, 0)},
                                   5);
    RkgArray<CurvePtr> members;
    members.Append(Segment3d(Point3(-2, 0, 0), Point3(0, 0, 0)));
    // The arc runs from (0, 0, 0), where the line ends, to (1, 0, -1), where the spline begins.
    // The members have to meet, as a composite is one connected curve.
    members.Append(Arc(1.0, 180.0, 270.0, Frame(Point3(1, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0))));
    members.Append(Spline({Point3(1, 0, -1), Point3(2, 0, -1), Point3(3, 1, -1), Point3(4, 1, 0)}, 3));
    CurvePtr composite;
    ASSERT_EQ(MakeCompositeCurve(members, false, nullptr, 3, composite), 0);
    struct Row {
        const char* what;
        CurvePtr curve;
        std::uint32_t kind;
    };
    // The kind follows from the shape and not from the class of the curve: a B-spline whose poles
    // are in line becomes a line. Half and full circles have kinds of their own because their ends
    // are in line with the centre or coincide, so two ends and a centre do not give the plane.
    const std::vector<Row> rows = {
        {"a line", Segment3d(Point3(1, 2, 3), Point3(-4, 5, 6)), kRkXKLineType},
        {"a quarter arc", Arc(2.0, 10.0, 100.0), kRkXKClassicalCircleType},
        {"three quarters", Arc(2.0, 10.0, 280.0), kRkXKClassicalCircleType},
        {"a half circle", Arc(2.0, 10.0, 190.0), kRkXKLineUpPointsCircleType},
        {"a full circle", Arc(2.0, 0.0, 360.0), kRkXKSameVerticesCircleType},
        {"an ellipse arc", EllipseArc(4.0, 1.0, 0.0, 300.0), kRkXKBSplineHermiteCurveType},
        {"a straight B-spline", Spline({Point3(0, 0, 0), Point3(1, 1, 1), Point3(2, 2, 2), Point3(4, 4, 4)}, 3),
         kRkXKLineType},
        {"a degree-5 B-spline", spline, kRkXKBSplineHermiteCurveType},
        {"a 3-turn helix", Helix(3.0), kRkXKBSplineHermiteCurveType},
        {"a line, an arc and a Hermite piece", composite, kRkXKCompositeCurveType},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(reverse);
            RkXKCurvePtr coded;
            ASSERT_TRUE(CodeCurve(*row.curve, coded, reverse));
            ASSERT_EQ(coded->GetType(), row.kind);
            const CurvePtr back = ReadBackCoded(*coded, *row.curve, reverse);
            ASSERT_TRUE(back);
            // The bound is the full tolerance, and it has to hold for everything together: the
            // fit, the rounding of the nodes and tangents, and the move of the ends onto the grid.
            EXPECT_LT(Deviation(*row.curve, *back), t);
        }
    }
}

// Sixty B-splines of degree 3 and 5 on 6 to 10 poles drawn in [-5, 5]^3
// (a fixed draw): each coded both ways, written, read back and rebuilt
// within t. The fit tests the cubic the reader rebuilds; testing the cubic
// of its own tangent lengths instead left up to 10 t.
TEST_F(XKCurveCoding, DrawnSplinesReadBackWithinTheTolerance) {
    const double t = 1e-3;
    // The sequence of mt19937 for a given seed is fixed by the C++ standard, so every platform
    // tests the same sixty curves and a failing number can be run again.
    std::mt19937 draw(7);
    // Divides by 2^32 to get a value from 0 up to but not including 1, then stretches it to -5 up
    // to 5. The library's own distributions may differ between implementations, so the arithmetic
    // is done here.
    const auto coordinate = [&draw] { return static_cast<double>(draw()) / 4294967296.0 * 10.0 - 5.0; };
    for (int k = 0; k < 60; ++k) {
        SCOPED_TRACE(k);
        std::vector<Point3> poles;
        for (int i = 0; i < 6 + k % 5; ++i) {
            // x and y are drawn into variables because C++ does not fix the order in which
            // arguments are evaluated. With three draws inside the call, the coordinates could
            // change places between compilers.
            const double x = coordinate();
            const double y = coordinate();
            poles.push_back(Point3(x, y, coordinate()));
        }
        // Even numbers get degree 5, which needs at least six poles; that is why the pole count
        // starts at 6. The count repeats every five curves and the degree every two, so all ten
        // pairs occur.
        const CurvePtr spline = Spline(poles, k % 2 != 0 ? 3 : 5);
        for (const std::uint8_t reverse : {std::uint8_t{0}, std::uint8_t{1}}) {
            RkXKCurvePtr coded;
            ASSERT_TRUE(CodeCurve(*spline, coded, reverse));
            const CurvePtr back = ReadBackCoded(*coded, *spline, reverse);
            ASSERT_TRUE(back);
            EXPECT_LT(Deviation(*spline, *back), t);
        }
    }
}

}  // namespace

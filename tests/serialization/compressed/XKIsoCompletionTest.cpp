// The third and fourth sides of an iso face, completed on a plane patch
// whose first two sides are in place: referenced sides, implied sides and
// the corner vertex, read from bits the builder writes.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/faces/RkXKLoopReads.h"
#include "support/TopologyBuilders.h"
#include "support/XKStreamBuilder.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

using xktest::XKStreamBuilder;

namespace {

using VertexPtr = RkgCountedPtr<RkVertex>;

VertexPtr V(const Point3& p) { return VertexPtr(new RkUniqueVertex(p, 0.0)); }

// The segment is built from the points read back from the two vertices, in the order a to b, so
// the curve's direction agrees with the edge's start and end vertices. The coedge orientations
// given in Build rely on this agreement.
RkgCountedPtr<RkEdge> LineEdge(const VertexPtr& a, const VertexPtr& b) {
    Point3 p;
    Point3 q;
    a->Point(p);
    b->Point(q);
    RkgCountedPtr<RkEdge> edge(new RkEdge());
    edge->SetCurve(palvex::test::Segment(p, q, 3).GetPointer());
    edge->SetStartVertex(a);
    edge->SetEndVertex(b);
    return edge;
}

Point3 PointOf(const VertexPtr& v) {
    Point3 p;
    v->Point(p);
    return p;
}

// Evaluates the curve at the low or high end of its own parameter interval, so a caller can check
// direction as well as position. The status check is an EXPECT because gtest's ASSERT macros
// return without a value and cannot be used in a function that returns a point.
Point3 CurvePoint(const RkgCurve& curve, bool start) {
    Interval range;
    curve.GetInterval(range);
    Point3 p;
    EXPECT_EQ(curve.EvaluatePoint(start ? range.min : range.max, nullptr, 0, p), 0);
    return p;
}

void ExpectAt(const Point3& actual, const Point3& expected, const std::string& what) {
    EXPECT_NEAR(Point3Distance(actual, expected), 0.0, 1e-9) << what;
}

// The plane patch P0 = 0, P1 = P2 = (1, 0, 0), P3 = (1, 2, 0): c1 and c2 in
// the face's loop as iso edges 0 and 1; edges 5 (X -> P3 seen from face B,
// X = (0, 2, 0)) and 6 (P0 -> X) defined by another face B.
class XKIsoCompletionTest : public xktest::XKStateGuard {
protected:
    // The base class is set up first and the read maps are created here, because Build registers
    // coedges and writes to the face sense map. Vertices, face and loops are made anew on each
    // call, which lets the looping tests start each pass with an unused topology.
    void SetUp() override {
        XKStateGuard::SetUp();
        SetXKTolerance(0.01);
        SetXKQuantizationStep(0.0001);
        CreateXKReadMaps();
        p0 = V(Point3(0, 0, 0));
        p1 = V(Point3(1, 0, 0));
        p3 = V(Point3(1, 2, 0));
        x = V(Point3(0, 2, 0));
        face = palvex::test::Face(palvex::test::Plane().GetPointer());
        loop = RkgCountedPtr<RkLoop>(new RkLoop(1));
        loopB = RkgCountedPtr<RkLoop>(new RkLoop(1));
    }
    // Undoes SetUp in the opposite order: registered objects go first, then the read maps, and the
    // base class restores its state last.
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }

    // c1 (reversed on an edge P1 -> P0 when asked) and c2 in the loop, the
    // two iso edges and B's edges in the tables.
    void Build(RkXKDeserialization& xk, bool c1Reversed) {
        // Four bits hold indices 0 to 15. Build fills slots 0 to 6, so 15 can still be written to
        // the stream and yet lies past the tables.
        xk.indexWidth = 4;
        xk.faceMode = 0;
        // Appends an edge and its first coedge together, so both tables have the same length and
        // one index finds both. Adding to one table alone would pair later edges with the wrong
        // coedges.
        const auto add = [&](RkLoop& into, RkFace& owner, const RkgCountedPtr<RkEdge>& edge, std::uint8_t o) {
            RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge());
            coedge->SetEdge(edge);
            coedge->SetOrientationWithLoop(o);
            into.AddCoEdge(coedge);
            palvex::detail::EnterXKCoEdge(*coedge, owner);
            xk.edgeTable.Append(edge);
            xk.firstCoEdgeTable.Append(coedge);
        };
        // Both forms run along the loop from P0 to P1. The edge P0 -> P1 has orientation 1; the
        // edge P1 -> P0 has orientation 0, so it is walked from its end to its start.
        add(*loop, *face, c1Reversed ? LineEdge(p1, p0) : LineEdge(p0, p1), c1Reversed ? 0 : 1);
        add(*loop, *face, LineEdge(p1, p3), 1);
        // Null entries keep slots 2 and 3 free for implied sides. Slot 4 is padding that puts face
        // B's two edges at 5 and 6, the indices the tests write.
        for (int i = 2; i < 5; ++i) {
            xk.edgeTable.Append(RkgCountedPtr<RkEdge>());
            xk.firstCoEdgeTable.Append(RkgCountedPtr<RkCoEdge>());
        }
        add(*loopB, faceB, LineEdge(x, p3), 1);
        add(*loopB, faceB, LineEdge(p0, x), 1);
        (*GetFaceSenseMap())[faceB] = 1;
        face->AddLoop(loop);
        // Two iso edges are already in slots 0 and 1, so the next implied side belongs in slot 2.
        xk.isoEdgeCounter = 2;
    }

    VertexPtr p0, p1, p3, x;
    RkgCountedPtr<RkFace> face;
    RkgCountedPtr<RkLoop> loop;
    // Held by value, because its address serves as the owner of B's coedges and as the key in the
    // face sense map. It has to stay in place while those maps are in use.
    RkFace faceB;
    RkgCountedPtr<RkLoop> loopB;
};

// Reads the seven bits that follow the completed face. If the completion took one bit too many or
// too few, the pattern would arrive shifted, so this checks the exact length of what was read.
std::uint32_t Sentinel(RkXKDeserialization& xk) {
    std::uint32_t value = 0;
    EXPECT_EQ(ReadBits(xk, 7, value), 1u);
    return value;
}

// Side 3 is c1 moved by P3 - P1 = (0, 2, 0) and side 4 is c2 moved by P0 - P1 = (-1, 0, 0), both
// walked backwards to close the loop. The corner is P0 + (0, 2, 0) = (0, 2, 0).
TEST_F(XKIsoCompletionTest, ImpliedSidesAreTheOppositeSidesMovedAcross) {
    for (const bool c1Reversed : {false, true}) {
        SCOPED_TRACE(c1Reversed ? "c1 reversed" : "c1 forward");
        SetUp();
        XKStreamBuilder b;
        // One set bit for each implied side, then the corner they share. The zeros after the
        // sentinel are padding, so the stream does not end right behind the data being checked.
        b.Bit(1).Bit(1).VertexPoint(Point3(0, 2, 0)).Bits(XKStreamBuilder::kSentinel, 7).Bits(0, 32).Bits(0, 32);
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Build(xk, c1Reversed);
        ASSERT_EQ(CompleteIsoFaceLoop(xk, *face, 1), 1u);
        EXPECT_EQ(Sentinel(xk), XKStreamBuilder::kSentinel) << "two bits and one vertex record";
        ASSERT_EQ(loop->CoEdges().size, 4u);
        EXPECT_EQ(xk.isoEdgeCounter, 4u);
        // Two iso sides, three empty slots and two edges of B make seven entries before the call,
        // and the count must stay at seven.
        EXPECT_EQ(xk.edgeTable.size, 7u) << "slots 2 and 3 filled, nothing grown";
        const RkCoEdge& c3 = *loop->CoEdges().data[2];
        const RkCoEdge& c4 = *loop->CoEdges().data[3];
        EXPECT_EQ(c3.Edge().GetPointer(), xk.edgeTable.data[2].GetPointer());
        EXPECT_EQ(c4.Edge().GetPointer(), xk.edgeTable.data[3].GetPointer());
        // An implied side gets a new edge built in loop direction, so its orientation is 1 even
        // when c1 itself lies on a reversed edge.
        EXPECT_EQ(c3.GetOrientationWithLoop(), 1);
        EXPECT_EQ(c4.GetOrientationWithLoop(), 1);
        EXPECT_EQ(c3.Edge()->StartVertex().GetPointer(), p3.GetPointer());
        // The corner is compared by pointer in the next checks: sides 3 and 4 must share one
        // vertex object. Two vertices at equal positions would satisfy the distance checks but
        // leave the loop unconnected.
        const VertexPtr corner = c3.Edge()->EndVertex();
        ExpectAt(PointOf(corner), Point3(0, 2, 0), "X");
        EXPECT_EQ(c4.Edge()->StartVertex().GetPointer(), corner.GetPointer());
        EXPECT_EQ(c4.Edge()->EndVertex().GetPointer(), p0.GetPointer());
        ExpectAt(CurvePoint(*c3.Edge()->Curve(), true), Point3(1, 2, 0), "side 3 starts at P3");
        ExpectAt(CurvePoint(*c3.Edge()->Curve(), false), Point3(0, 2, 0), "and ends at X");
        ExpectAt(CurvePoint(*c4.Edge()->Curve(), true), Point3(0, 2, 0), "side 4 starts at X");
        ExpectAt(CurvePoint(*c4.Edge()->Curve(), false), Point3(0, 0, 0), "and ends at P0");
        std::uintptr_t owner = 0;
        // The map stores the face's address as an integer. The completed coedges must be entered
        // there just as Build enters the first two.
        ASSERT_TRUE(GetCoEdgeToFaceMap()->Lookup(c4, owner));
        EXPECT_EQ(owner, reinterpret_cast<std::uintptr_t>(face.GetPointer()));
        TearDown();
    }
}

TEST_F(XKIsoCompletionTest, ReferencedSidesReadTwoIndicesAndMakeNothing) {
    XKStreamBuilder b;
    // A clear bit announces a reference and its index follows at once, before the bit of the next
    // side.
    b.Bit(0).Index(5).Bit(0).Index(6).Bits(XKStreamBuilder::kSentinel, 7).Bits(0, 32);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Build(xk, false);
    const std::uint32_t vertices = xk.vertexTable.size;
    ASSERT_EQ(CompleteIsoFaceLoop(xk, *face, 1), 1u);
    EXPECT_EQ(Sentinel(xk), XKStreamBuilder::kSentinel);
    EXPECT_EQ(xk.isoEdgeCounter, 2u) << "no iso index consumed";
    EXPECT_EQ(xk.edgeTable.size, 7u);
    EXPECT_EQ(xk.vertexTable.size, vertices) << "no vertex record";
    ASSERT_EQ(loop->CoEdges().size, 4u);
    const RkCoEdge& c3 = *loop->CoEdges().data[2];
    const RkCoEdge& c4 = *loop->CoEdges().data[3];
    EXPECT_EQ(c3.Edge().GetPointer(), xk.edgeTable.data[5].GetPointer());
    EXPECT_EQ(c4.Edge().GetPointer(), xk.edgeTable.data[6].GetPointer());
    // Both loops agree with their faces: each second use runs against.
    EXPECT_EQ(c3.GetOrientationWithLoop(), 0);
    EXPECT_EQ(c4.GetOrientationWithLoop(), 0);
    // The new coedge must be linked to B's coedge on the same edge, which the first-coedge table
    // supplies at the same index, 5.
    EXPECT_EQ(c3.GetNeighbour(), xk.firstCoEdgeTable.data[5].GetPointer());
}

TEST_F(XKIsoCompletionTest, AnImpliedThirdSideTakesItsCornerFromTheReferencedFourth) {
    XKStreamBuilder b;
    b.Bit(1).Bit(0).Index(6).Bits(XKStreamBuilder::kSentinel, 7).Bits(0, 32);
    auto r = b.Reader();
    RkXKDeserialization& xk = r->xk();
    Build(xk, false);
    ASSERT_EQ(CompleteIsoFaceLoop(xk, *face, 1), 1u);
    EXPECT_EQ(Sentinel(xk), XKStreamBuilder::kSentinel) << "no vertex record";
    const RkCoEdge& c3 = *loop->CoEdges().data[2];
    // c4 runs against edge 6 (P0 -> X): its loop start is the edge's end.
    EXPECT_EQ(c3.Edge()->EndVertex().GetPointer(), x.GetPointer());
    // Just the implied side takes an iso index: the counter goes from 2 to 3, and the referenced
    // side leaves it alone.
    EXPECT_EQ(xk.isoEdgeCounter, 3u);
}

// Each row must fail in three visible ways: a zero return, a stream status that is not zero, and a
// higher read error count.
TEST_F(XKIsoCompletionTest, IncompleteOrDamagedSidesFail) {
    struct Row {
        std::string what;
        std::function<void(XKStreamBuilder&)> write;
        bool dropSecondSide = false;
    };
    // Slot 3 exists but holds a null edge, while index 15 is beyond the seven entries, so the two
    // bad references fail for different reasons. The last row writes valid references, leaving its
    // one-sided loop as the cause of failure.
    const std::vector<Row> rows = {
        {"a corner that is only a reference", [](XKStreamBuilder& b) { b.Bit(1).Bit(1).VertexRef(9); }},
        {"a reference to an empty slot", [](XKStreamBuilder& b) { b.Bit(0).Index(3).Bit(0).Index(6); }},
        {"a reference past the tables", [](XKStreamBuilder& b) { b.Bit(0).Index(15).Bit(0).Index(6); }},
        {"cut inside the corner's point", [](XKStreamBuilder& b) { b.Bit(1).Bit(1).Bit(1).Bits(40, 6); }},
        {"a loop of one side", [](XKStreamBuilder& b) { b.Bit(0).Index(5).Bit(0).Index(6); }, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetUp();
        XKStreamBuilder b;
        row.write(b);
        // The row is picked out by the word "cut" in its name, so that name cannot be changed
        // freely. The other rows get padding, so that they fail on their content and not because
        // the data runs out.
        if (row.what.find("cut") == std::string::npos) {
            b.Bits(0, 32).Bits(0, 32);
        }
        auto r = b.Reader();
        RkXKDeserialization& xk = r->xk();
        Build(xk, false);
        if (row.dropSecondSide) {
            // The first side moves to a new loop of its own, and the face is made again because
            // the old one already owns the two-sided loop. The second coedge is detached from its
            // loop beforehand.
            loop->CoEdges().data[1]->SetLoop(nullptr);
            RkgCountedPtr<RkLoop> single(new RkLoop(1));
            single->AddCoEdge(loop->CoEdges().data[0]);
            face = palvex::test::Face(palvex::test::Plane().GetPointer(), {single});
            loop = single;
        }
        // The error count carries over from earlier rows, so it is read just before the call and
        // compared with the value after it.
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(CompleteIsoFaceLoop(xk, *face, 1), 0u);
        EXPECT_NE(r->stream.GetStatus(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        TearDown();
    }
}

}  // namespace

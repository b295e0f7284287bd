// Curves classified against faces: split at the trim-curve crossings and at
// vertices, pieces outside, inside, along an edge or at a vertex, and the two
// merges that bring two classifications of one curve to the same pieces.

#include <gtest/gtest.h>

#include <vector>

#include "IwTopologyFixtures.h"
#include "iw/topology/IwCurveClass.h"

namespace {

using iwtopo::BrepHolder;

// Lays straight segments over planar faces and checks the list of pieces that comes back. Each
// test builds a brep from the shared context, makes a UV line with its 3D twin, and hands both to
// a classification that CurveOnClassify or AddSplitPoint then cuts. Every piece has a start,
// middle and end record whose kind is 100 when nothing is set, 101 outside, 102 inside, 103 on an
// edge and 104 at a vertex. Neighbouring pieces describe their common break alike, and the last
// test brings two such lists to the same intervals.
struct CurveClass : ::testing::Test {
    IwContext context{0, 0, 0, 0};
    // Outer [0, 10]², hole [4, 6]², tolerance 1e-3.
    IwBrep* HoledSquare() {
        return iwtopo::BuildFace(&context, iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                 {{0, 10}, {0, 10}},
                                 {iwtopo::Rectangle(0, 0, 10, 10), iwtopo::Rectangle(4, 4, 6, 6, true)}, 1e-3);
    }
};

// The UV segment and its 3D image on the plane z = 0, both over [0, 1].
struct Segment {
    IwCurve* uv;
    IwCurve* curve;
    // One pair of coordinates serves both lines because the planes used here have origin 0 and
    // axes x and y, so (u, v) maps to (u, v, 0) at the same parameter. A face on another plane
    // would need a different 3D line.
    Segment(IwContext* context, IwVector2d a, IwVector2d b)
        : uv(iwtopo::Line(context, 2, {a.x, a.y, 0}, {b.x, b.y, 0})),
          curve(iwtopo::Line(context, 3, {a.x, a.y, 0}, {b.x, b.y, 0})) {}
    // The tests declare the classification after its segment, so it is destroyed before the two
    // curves it was given.
    ~Segment() {
        uv->Destroy(1);
        curve->Destroy(1);
    }
};

TEST_F(CurveClass, SegmentAcrossTheHoledSquareAlternatesOutAndIn) {
    BrepHolder brep(HoledSquare());
    IwFace* face = brep->GetFaces()[0];
    Segment s(&context, {-1, 5}, {11, 5});
    IwCurveClass c(s.curve, {0, 1}, s.uv, 1e-3, 20);
    ASSERT_EQ(IwFace::CurveOnClassify(face, 1, c), 1000u);
    const std::uint32_t codes[] = {101, 102, 101, 102, 101};
    // Five pieces need six bounds. The line is x = -1 + 12t, so a bound at x lies at t = (x + 1) /
    // 12; the hole begins at x = 4, which is t = 5/12.
    const double xs[] = {-1, 0, 4, 6, 10, 11};
    ASSERT_EQ(c.GetSegmentCount(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i) {
        const IwCurveClassSegment& seg = c.GetSegment(i);
        EXPECT_EQ(seg.middle.kind, codes[i]) << "piece " << i;
        EXPECT_NEAR(seg.interval.min, (xs[i] + 1) / 12, 1e-9);
        EXPECT_NEAR(seg.interval.max, (xs[i + 1] + 1) / 12, 1e-9);
    }
    // The inner breaks name the edges crossed there.
    for (std::uint32_t i = 1; i < 5; ++i) {
        const IwCurveClassRecord& r = c.GetSegment(i).start;
        EXPECT_EQ(r.kind, 103u);
        ASSERT_NE(r.topology, nullptr);
        IwEdge* edge = static_cast<IwEdge*>(r.topology);
        IwVector3d p{};
        // The edge parameter belongs to the edge's own curve, not to the classified line, so
        // evaluating the edge there must lead back to the crossing point.
        ASSERT_EQ(edge->GetCurve()->EvaluatePoint(r.edgeParameter, p), 1000u);
        EXPECT_NEAR(p.x, xs[i], 1e-9);
        EXPECT_NEAR(p.y, 5.0, 1e-9);
        EXPECT_EQ(c.GetSegment(i - 1).end.topology, r.topology);
    }
    // The second argument accepts 1 but not 2 (1007), while a null face has its own status, 1006.
    EXPECT_EQ(IwFace::CurveOnClassify(face, 2, c), 1007u);
    EXPECT_EQ(IwFace::CurveOnClassify(nullptr, 1, c), 1006u);
}

TEST_F(CurveClass, PiecesAlongAnEdgeAndEndingAtACorner) {
    BrepHolder brep(HoledSquare());
    IwFace* face = brep->GetFaces()[0];
    // The hole's lower edge runs from (6, 4) to (4, 4).
    IwEdge* lower = nullptr;
    for (std::uint32_t i = 0; i < brep->GetEdges().GetSize(); ++i) {
        IwEdge* e = brep->GetEdges()[i];
        // The direction is part of the search: an edge stored from (4, 4) to (6, 4) would not
        // match. The exact comparison relies on the corner coordinates arriving unchanged from
        // Rectangle.
        if (e->GetStartVertex()->GetPoint() == IwVector3d{6, 4, 0} && e->GetEndVertex()->GetPoint() == IwVector3d{4, 4, 0})
            lower = e;
    }
    ASSERT_NE(lower, nullptr);
    {
        // This runs against the direction of the edge, which must not matter. Both ends are at
        // vertices, so there is no inner break and one piece remains.
        Segment s(&context, {4, 4}, {6, 4});
        IwCurveClass c(s.curve, {0, 1}, s.uv, 1e-3, 20);
        ASSERT_EQ(IwFace::CurveOnClassify(face, 1, c), 1000u);
        ASSERT_EQ(c.GetSegmentCount(), 1u);
        EXPECT_EQ(c.GetSegment(0).middle.kind, 103u);
        EXPECT_EQ(c.GetSegment(0).middle.topology, lower);
        EXPECT_EQ(c.GetSegment(0).start.kind, 104u);
        EXPECT_EQ(c.GetSegment(0).end.kind, 104u);
    }
    {
        Segment s(&context, {2, 2}, {4, 4});
        IwCurveClass c(s.curve, {0, 1}, s.uv, 1e-3, 20);
        ASSERT_EQ(IwFace::CurveOnClassify(face, 1, c), 1000u);
        ASSERT_EQ(c.GetSegmentCount(), 1u);
        EXPECT_EQ(c.GetSegment(0).middle.kind, 102u);
        // The point (2, 2) lies inside the face on no edge or vertex, so the start record keeps
        // kind 100 although the middle is classified.
        EXPECT_EQ(c.GetSegment(0).start.kind, 100u);
        const IwCurveClassRecord& end = c.GetSegment(0).end;
        EXPECT_EQ(end.kind, 104u);
        ASSERT_NE(end.topology, nullptr);
        EXPECT_EQ(static_cast<IwVertex*>(end.topology)->GetPoint(), (IwVector3d{4, 4, 0}));
    }
    {
        // Through the corner (4, 4) from outside the hole into it.
        Segment s(&context, {3, 3}, {5, 5});
        IwCurveClass c(s.curve, {0, 1}, s.uv, 1e-3, 20);
        ASSERT_EQ(IwFace::CurveOnClassify(face, 1, c), 1000u);
        ASSERT_EQ(c.GetSegmentCount(), 2u);
        EXPECT_EQ(c.GetSegment(0).end.kind, 104u);
        // The line is (3 + 2t, 3 + 2t) and meets the corner (4, 4) at t = 0.5. Two edges end
        // there, yet only one break may result, and it names the vertex.
        EXPECT_NEAR(c.GetSegment(0).interval.max, 0.5, 1e-9);
        EXPECT_EQ(c.GetSegment(0).middle.kind, 102u);
        EXPECT_EQ(c.GetSegment(1).middle.kind, 101u);
    }
}

TEST_F(CurveClass, SplitPointsAndSegmentClassification) {
    BrepHolder brep(HoledSquare());
    IwFace* face = brep->GetFaces()[0];
    Segment s(&context, {1, 1}, {9, 1});
    IwCurveClass c(s.curve, {0, 1}, s.uv, 1e-3, 20);
    bool added = false;
    // An unknown kind is an error even at a good parameter, whereas a parameter outside the
    // interval is accepted with status 1000 and merely adds nothing.
    EXPECT_EQ(c.AddSplitPoint({99, nullptr, 0, 0}, 0.5, added), 1007u);
    EXPECT_EQ(c.AddSplitPoint({103, nullptr, 0, 0}, 1.5, added), 1000u);
    EXPECT_FALSE(added) << "outside the interval";
    ASSERT_EQ(c.AddSplitPoint({103, nullptr, 0, 0}, 0.5, added), 1000u);
    EXPECT_TRUE(added);
    ASSERT_EQ(c.GetSegmentCount(), 2u);
    // A vertex at the same break wins over the edge; an edge does not
    // replace a vertex.
    IwVertex* v = brep->GetVertices()[0];
    ASSERT_EQ(c.AddSplitPoint({104, v, 0, 0}, 0.5, added), 1000u);
    EXPECT_TRUE(added);
    ASSERT_EQ(c.AddSplitPoint({103, nullptr, 0, 0}, 0.5, added), 1000u);
    ASSERT_EQ(c.GetSegmentCount(), 2u);
    EXPECT_EQ(c.GetSegment(0).end.topology, v);
    EXPECT_EQ(c.GetSegment(1).start.topology, v);
    // Breaks nearer than the tolerance are one break.
    ASSERT_EQ(c.AddSplitPoint({103, nullptr, 0, 0}, 0.5 + 1e-5, added), 1000u);
    // The flag tells that the point was taken in, not that a new piece arose: the count stays at
    // 2.
    EXPECT_TRUE(added);
    EXPECT_EQ(c.GetSegmentCount(), 2u);
    // A piece that a later, larger tolerance makes short is left unless
    // forced.
    c.SetTolerance(1e-7);
    // The same parameter now makes a break of its own: the gap is 1e-5 in the parameter, or 8e-5
    // along the line of length 8, and both exceed 1e-7.
    ASSERT_EQ(c.AddSplitPoint({103, nullptr, 0, 0}, 0.5 + 1e-5, added), 1000u);
    ASSERT_EQ(c.GetSegmentCount(), 3u);
    c.SetTolerance(1e-3);
    // With the tolerance back at 1e-3 the middle piece is too short. Unforced, it gives 1020 and
    // keeps kind 100; forced, it is classified as inside, since y = 1 passes below the hole.
    EXPECT_EQ(c.ClassifySegment(1, 1, false, face, nullptr), 1020u);
    EXPECT_EQ(c.GetSegment(1).middle.kind, 100u);
    EXPECT_EQ(c.ClassifySegment(1, 1, true, face, nullptr), 1000u);
    EXPECT_EQ(c.GetSegment(1).middle.kind, 102u);
    EXPECT_EQ(c.ClassifySegment(0, 1, false, face, nullptr), 1000u);
    EXPECT_EQ(c.GetSegment(0).middle.kind, 102u);
    // There are three pieces, so index 3 is the first one past the end.
    EXPECT_EQ(c.ClassifySegment(3, 1, false, face, nullptr), 1007u);
    EXPECT_EQ(c.ClassifySegment(0, 2, false, face, nullptr), 1007u);
}

TEST_F(CurveClass, MergesBringTwoClassificationsToOnePieceList) {
    BrepHolder holed(HoledSquare());
    BrepHolder narrow(iwtopo::BuildFace(&context, iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}),
                                        {{0, 7}, {0, 10}}, {iwtopo::Rectangle(0, 0, 7, 10)}, 1e-3));
    Segment s(&context, {-1, 5}, {11, 5});
    IwCurveClass a(s.curve, {0, 1}, s.uv, 1e-3, 20);
    IwCurveClass b(s.curve, {0, 1}, s.uv, 1e-3, 20);
    ASSERT_EQ(IwFace::CurveOnClassify(holed->GetFaces()[0], 1, a), 1000u);
    ASSERT_EQ(IwFace::CurveOnClassify(narrow->GetFaces()[0], 1, b), 1000u);
    ASSERT_EQ(b.GetSegmentCount(), 3u);
    // The breaks are exchanged first and the pieces matched afterwards; the checks below describe
    // the state after both calls.
    ASSERT_EQ(IwCurveClass::MergeBreakpoints(a, b), 1000u);
    ASSERT_EQ(IwCurveClass::MatchSegments(a, b), 1000u);
    // Breaks at x = 0, 4, 6, 7 and 10.
    ASSERT_EQ(a.GetSegmentCount(), 6u);
    ASSERT_EQ(b.GetSegmentCount(), 6u);
    // From x = 4 to 6 the line is in the hole of the first face but inside the second, and from 7
    // to 10 the reverse holds. The break at x = 7 stays in the first list although both sides of
    // it are inside.
    const std::uint32_t onA[] = {101, 102, 101, 102, 102, 101};
    const std::uint32_t onB[] = {101, 102, 102, 102, 101, 101};
    for (std::uint32_t i = 0; i < 6; ++i) {
        // The intervals are compared without a tolerance, so both lists must hold identical
        // numbers for their breaks.
        EXPECT_EQ(a.GetSegment(i).interval, b.GetSegment(i).interval);
        EXPECT_EQ(a.GetSegment(i).middle.kind, onA[i]) << i;
        EXPECT_EQ(b.GetSegment(i).middle.kind, onB[i]) << i;
    }
    EXPECT_NEAR(a.GetSegment(4).interval.min, 8.0 / 12, 1e-9);
    // Classifications of different intervals do not merge.
    IwCurveClass other(s.curve, {0, 0.5}, s.uv, 1e-3, 20);
    EXPECT_EQ(IwCurveClass::MergeBreakpoints(a, other), 1007u);
    EXPECT_EQ(IwCurveClass::MatchSegments(a, other), 1007u);
}

}  // namespace

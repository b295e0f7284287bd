// The B-spline data of the part of a curve it runs over, curves made from
// it that run like the original, and the gap closing on a trimmed trim
// curve that depends on both.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "IwTopologyFixtures.h"
#include "iw/solvers/IwBSplineCurveRunData.h"

namespace {

using iwtopo::BrepHolder;

// Compares a curve that runs over part of its knots with one rebuilt from the data of that part.
// Two parameters are in play: the own one, in which the knots are written, and the interval seen
// by callers, which reparametrising and reversing change. The first test prepares a curve, takes
// its piece, makes a like curve and evaluates both at equal parameters. The second gives an
// edge-use a trimmed trim curve and lets CloseUVGap move its start.
struct BSplineCurveRunData : ::testing::Test {
    IwContext context{0, 0, 0, 0};
};

TEST_F(BSplineCurveRunData, PieceRunsLikeTheCurveOverItsInterval) {
    struct Case {
        const char* name;
        std::function<void(IwCurve&)> prepare;
        IwExtent1d own;  // the own parameters of the part
    };
    const std::vector<Case> cases = {
        {"whole", [](IwCurve&) {}, {0, 2}},
        {"trimmed", [](IwCurve& c) { EXPECT_EQ(c.TrimWithInterval({0.5, 1.5}), 1000u); }, {0.5, 1.5}},
        {"reparametrized and trimmed",
         [](IwCurve& c) {
             // [10, 30] is laid over the own [0, 2], so own = (t - 10) / 10 and the trim to [15,
             // 25] leaves [0.5, 1.5].
             EXPECT_EQ(c.ReparametrizeWithInterval({10, 30}), 1000u);
             EXPECT_EQ(c.TrimWithInterval({15, 25}), 1000u);
         },
         {0.5, 1.5}},
        {"reversed and trimmed",
         [](IwCurve& c) {
             // Reversed over [0, 2], own = 2 - t, so the trim to [0.2, 0.6] leaves [1.4, 1.8] with
             // its ends swapped.
             EXPECT_EQ(c.ReverseParameter(), 1000u);
             EXPECT_EQ(c.TrimWithInterval({0.2, 0.6}), 1000u);
         },
         {1.4, 1.8}},
    };
    for (const Case& c : cases) {
        // Quadratic with an inner knot at 1.
        IwBSplineCurveDefinition d;
        d.degree = 2;
        d.knots = {0, 1, 2};
        // The multiplicities add up to 7 = 4 poles + degree 2 + 1, and 3 at each end makes the
        // curve start and end on its outer poles.
        d.multiplicities = {3, 1, 3};
        d.poles = {{0, 0, 0}, {1, 2, 0}, {2, 0, 0}, {3, 1, 0}};
        IwBSplineCurve* curve = nullptr;
        ASSERT_EQ(IwBSplineCurve::CreateFromKnots(&context, 2, d, curve), 1000u);
        c.prepare(*curve);
        IwBSplineCurveDefinition piece;
        IwExtent1d own;
        ASSERT_EQ(IwGetBSplineCurveRunData(*curve, piece, &own), 1000u) << c.name;
        EXPECT_NEAR(own.min, c.own.min, 1e-12) << c.name;
        EXPECT_NEAR(own.max, c.own.max, 1e-12) << c.name;
        // The piece keeps own parameters. It is IwMakeBSplineCurveLike that gives the new curve
        // the original's interval, checked below.
        EXPECT_NEAR(piece.knots[0], c.own.min, 1e-12) << c.name;
        EXPECT_NEAR(piece.knots[piece.knots.GetSize() - 1], c.own.max, 1e-12) << c.name;
        IwBSplineCurve* made = nullptr;
        ASSERT_EQ(IwMakeBSplineCurveLike(*curve, piece, made), 1000u) << c.name;
        EXPECT_EQ(made->GetInterval(), curve->GetInterval()) << c.name;
        const IwExtent1d range = curve->GetInterval();
        // Nine parameters; in the first three cases k = 4 falls on the inner knot at own parameter
        // 1.
        for (int k = 0; k <= 8; ++k) {
            const double t = range.min + range.GetLength() * k / 8;
            IwVector3d p{}, q{};
            ASSERT_EQ(curve->EvaluatePoint(t, p), 1000u);
            ASSERT_EQ(made->EvaluatePoint(t, q), 1000u);
            EXPECT_LT((p - q).Length(), 1e-12) << c.name << " at " << t;
        }
        made->Destroy(1);
        curve->Destroy(1);
    }
}

TEST_F(BSplineCurveRunData, GapClosingOnATrimmedTrimCurveMovesItsOwnStart) {
    // The later use's trim curve starts off by (0.01, 0.02) and runs over
    // the middle third of a longer line: its data begins one interval length
    // earlier and ends one later.
    IwPlane* plane = iwtopo::MakePlane(&context, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    BrepHolder brep(iwtopo::BuildFace(&context, plane, {{0, 1}, {0, 1}}, {iwtopo::Rectangle(0, 0, 1, 1)}, 1e-6));
    IwEdgeuse* previous = brep->GetFaces()[0]->GetLoops()[0]->GetLoopuse(0)->GetFirstEdgeuse();
    IwEdgeuse* use = previous->GetNext();
    IwVector3d end{}, far{};
    ASSERT_EQ(previous->EvaluateEndPoint(true, true, end), 1000u);
    ASSERT_EQ(use->EvaluateEndPoint(true, true, far), 1000u);
    const IwExtent1d t = use->GetEdge()->GetInterval();
    const IwVector3d start{end.x + 0.01, end.y + 0.02, 0};
    // Adds one length of start to far at each side, with the parameters widened alike below, so
    // trimming to t leaves exactly start to far.
    const IwVector3d before = start - (far - start), after = far + (far - start);
    IwBSplineCurve* longer = iwtopo::Line(&context, 2, before, after, t.min - t.GetLength(), t.max + t.GetLength());
    ASSERT_EQ(longer->TrimWithInterval(t), 1000u);
    use->SetTrimCurve(longer, 0.0);
    IwVector3d offStart{};
    ASSERT_EQ(use->EvaluateEndPoint(true, false, offStart), 1000u);
    // Makes sure that the gap is there before it is closed; otherwise the checks at the end would
    // prove nothing.
    ASSERT_LT((offStart - start).Length(), 1e-12);
    // About 0.0224, the length of (0.01, 0.02), handed to CloseUVGap as the gap to close.
    const double gap = (offStart - end).Length();
    ASSERT_EQ(use->CloseUVGap(previous, use->GetStartVertex()->GetPoint(), gap, brep->GetFaces()[0]->GetUVDomain(),
                              false),
              1000u);
    IwVector3d moved{}, still{};
    ASSERT_EQ(use->EvaluateEndPoint(true, false, moved), 1000u);
    ASSERT_EQ(use->EvaluateEndPoint(true, true, still), 1000u);
    EXPECT_LT((moved - end).Length(), 1e-12) << "the start lands on the previous use's end";
    EXPECT_LT((still - far).Length(), 1e-12) << "the far end stays";
    // Closing the gap must leave the parameters alone, as the trim curve has to keep matching its
    // edge's interval.
    EXPECT_EQ(use->GetTrimCurveOfPair()->GetInterval(), t);
}

}  // namespace

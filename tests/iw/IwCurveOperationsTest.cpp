// Copies, transforms, breaks, lengths and the closedness and degeneracy
// tests of the toolkit's curves.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwCompositeCurve.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkContext.h"

namespace {

// Keeps the event codes in the order they arrive and ignores which object sent them. A test
// compares the whole vector, so a missing, repeated or swapped notification fails.
struct Recorder : IwChangeObserver {
    std::vector<int> events;
    void ObjectChanged(const IwObject*, int event) override { events.push_back(event); }
};

// A cubic with distinct knots 0, 1, 2.5, 4 (all simple inside).
IwBSplineCurve* Cubic(IwContext* context, std::uint32_t dimension = 3) {
    // The multiplicities add up to 10, which must equal the pole count plus degree plus one: 6 + 3
    // + 1. The unequal weights make the curve rational, so tests built on it also exercise the
    // division by the weight. The caller owns the result and ends it with Destroy(1).
    IwBSplineCurveDefinition d;
    d.degree = 3;
    d.knots = {0.0, 1.0, 2.5, 4.0};
    d.multiplicities = {4, 1, 1, 4};
    d.poles = {{0, 0, 0}, {1, 2, 1}, {3, 3, -1}, {5, 1, 2}, {6, -1, 0}, {8, 0, 1}};
    d.weights = {1, 0.5, 2, 1, 0.75, 1};
    IwBSplineCurve* curve = nullptr;
    // EXPECT rather than ASSERT, because ASSERT returns without a value and so only compiles in
    // functions returning void. After a failure the helper carries on and returns whatever the
    // pointer holds.
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(context, dimension, d, curve), 1000U);
    return curve;
}

IwVector3d PointAt(const IwCurve& curve, double t) {
    IwVector3d p{};
    EXPECT_EQ(curve.EvaluatePoint(t, p), 1000U);
    return p;
}

TEST(IwCurveOperations, CopyKeepsPointsAndParametrisationInItsContext) {
    // Two contexts, so the check on GetContext can tell the target context from the source's.
    IwRkContext from(0, 0, 0, 0), into(0, 0, 0, 0);
    IwBSplineCurve* const curve = Cubic(&from);
    // Trim, reparametrise and reverse are stacked so that a copy losing any one of them shows up.
    // The range becomes [0.5, 3.5], is stretched onto [10, 20], then runs backwards: t = 12.5
    // mirrors to 17.5, which is 0.5 + 7.5 * 0.3 = 2.75 on the original knots.
    ASSERT_EQ(curve->TrimWithInterval({0.5, 3.5}), 1000U);
    ASSERT_EQ(curve->ReparametrizeWithInterval({10, 20}), 1000U);
    ASSERT_EQ(curve->ReverseParameter(), 1000U);
    IwCurve* copy = nullptr;
    ASSERT_EQ(curve->Copy(&into, copy), 1000U);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetContext(), &into);
    EXPECT_EQ(copy->GetTypeId(), 14033U);
    EXPECT_EQ(copy->GetInterval(), curve->GetInterval());
    // Exact equality, with no tolerance: the copy has to reproduce the same doubles, not merely
    // nearby points.
    for (double t : {10.0, 12.5, 17.0, 20.0}) EXPECT_EQ(PointAt(*copy, t), PointAt(*curve, t)) << t;
    // The copy is independent of the original.
    ASSERT_EQ(copy->Trim(), 1000U);
    EXPECT_EQ(curve->GetInterval(), (IwExtent1d{10, 20}));
    copy->Destroy(1);
    curve->Destroy(1);
}

TEST(IwCurveOperations, TransformMovesEveryPointAsThePlacementDoes) {
    IwRkContext context(0, 0, 0, 0);
    IwAxis2Placement placement;
    ASSERT_EQ(placement.Set({1, -2, 3}, {0, 1, 0}, {0, 0, 1}), 1000U);
    // Unequal factors reveal a scale applied along the wrong axes or after the placement, and the
    // negative one shows that mirroring is accepted.
    const IwVector3d scale{2, 0.5, -1};
    struct Row {
        const char* name;
        const IwVector3d* scale;
    };
    for (const Row& row : {Row{"rigid", nullptr}, Row{"scaled", &scale}}) {
        SCOPED_TRACE(row.name);
        // Transform changes a curve in place, so each row starts from newly made curves.
        IwBSplineCurve* const curve = Cubic(&context);
        IwLine* line = nullptr;
        ASSERT_EQ(IwLine::CreateLine(&context, 3, {1, 1, 1}, {1, 2, 3}, {-1, 1}, line), 1000U);
        for (IwCurve* c : {static_cast<IwCurve*>(curve), static_cast<IwCurve*>(line)}) {
            std::vector<IwVector3d> before;
            const IwExtent1d range = c->GetInterval();
            // Sampled before the transform, at 21 parameters including both ends. The same
            // parameters are used afterwards, so the check also requires that the parametrisation
            // stays put.
            for (int i = 0; i <= 20; ++i) before.push_back(PointAt(*c, range.min + (range.max - range.min) * i / 20));
            Recorder recorder;
            // The recorder lives only for this pass of the loop, so it is removed again below
            // before it goes out of scope. Adding it this late keeps the events down to those of
            // Transform.
            context.AddObserver(c, &recorder);
            ASSERT_EQ(c->Transform(placement, row.scale), 1000U);
            EXPECT_EQ(recorder.events, (std::vector<int>{3, 4}));
            context.RemoveObserver(c, &recorder);
            for (int i = 0; i <= 20; ++i) {
                IwVector3d local = before[i];
                // Scaling comes first, in the placement's local coordinates, and the placement
                // then moves the scaled point. With unequal factors the other order gives
                // different points.
                if (row.scale != nullptr) local = {local.x * scale.x, local.y * scale.y, local.z * scale.z};
                const IwVector3d expected = placement.TransformPoint(local);
                EXPECT_LT((PointAt(*c, range.min + (range.max - range.min) * i / 20) - expected).Length(), 1e-12);
            }
        }
        // A zero or NaN factor is refused, and the refusal must come before any pole is touched:
        // the point at 2.0 is compared exactly.
        const IwVector3d zero{1, 0, 1}, nan{1, NAN, 1};
        for (const IwVector3d* bad : {&zero, &nan}) {
            const IwVector3d kept = PointAt(*curve, 2.0);
            EXPECT_EQ(curve->Transform(placement, bad), 1007U);
            EXPECT_EQ(PointAt(*curve, 2.0), kept);
        }
        curve->Destroy(1);
        line->Destroy(1);
    }
}

TEST(IwCurveOperations, TwoDimensionalCurvesStayInThePlane) {
    IwBSplineCurve* const curve = Cubic(nullptr, 3);
    const IwVector3d before = PointAt(*curve, 1.7);
    ASSERT_EQ(curve->ConvertTo2d(), 1000U);
    EXPECT_EQ(curve->GetDimension(), 2U);
    const IwVector3d flat = PointAt(*curve, 1.7);
    EXPECT_NEAR(flat.x, before.x, 1e-14);
    EXPECT_NEAR(flat.y, before.y, 1e-14);
    EXPECT_EQ(flat.z, 0.0);
    IwAxis2Placement tilted;
    // This placement lifts by 5 and leans one axis out of the plane, so a transform treating the
    // curve as three-dimensional would leave a nonzero z.
    ASSERT_EQ(tilted.Set({0, 0, 5}, {1, 0, 1}, {0, 1, 0}), 1000U);
    ASSERT_EQ(curve->Transform(tilted), 1000U);
    EXPECT_EQ(PointAt(*curve, 1.7).z, 0.0);
    ASSERT_EQ(curve->ConvertTo3d(), 1000U);
    EXPECT_EQ(curve->GetDimension(), 3U);
    curve->Destroy(1);
}

TEST(IwCurveOperations, BreaksFollowTheParametrisation) {
    IwBSplineCurve* const curve = Cubic(nullptr);
    struct Row {
        const char* name;
        std::uint32_t (*change)(IwCurve&);
        std::vector<double> breaks;
    };
    // The rows build on each other and must stay in this order, since all change the same curve.
    // Trimming to [0.5, 2.5] keeps the inner break 1, reversing mirrors it to 0.5 + 2.5 - 1 = 2,
    // and stretching onto [0, 4] takes it to (2 - 0.5) * 2 = 3. Interval ends count as breaks, and
    // 2.5, both a knot and an end, is listed once.
    const Row rows[] = {
        {"natural", [](IwCurve&) { return 1000U; }, {0, 1, 2.5, 4}},
        {"trimmed", [](IwCurve& c) { return c.TrimWithInterval({0.5, 2.5}); }, {0.5, 1, 2.5}},
        {"reversed", [](IwCurve& c) { return c.ReverseParameter(); }, {0.5, 2, 2.5}},
        {"reparametrised", [](IwCurve& c) { return c.ReparametrizeWithInterval({0, 4}); }, {0, 3, 4}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.change(*curve), 1000U);
        IwTA<double> breaks;
        ASSERT_EQ(curve->GetBreakParameters(breaks), 1000U);
        // Has to stop the test on a mismatch, because the loop below indexes the expected values
        // by the actual size.
        ASSERT_EQ(breaks.GetSize(), row.breaks.size());
        for (std::uint32_t i = 0; i < breaks.GetSize(); ++i) EXPECT_NEAR(breaks[i], row.breaks[i], 1e-14) << i;
    }
    curve->Destroy(1);
}

TEST(IwCurveOperations, ChordLengthClosednessAndDegeneracy) {
    IwLine* line = nullptr;
    ASSERT_EQ(IwLine::CreateLine(nullptr, 3, {0, 0, 0}, {3, 4, 0}, {0, 2}, line), 1000U);
    double length = 0;
    // The direction (3, 4, 0) has length 5, so two units of parameter give 10. On a straight line
    // the number of chords makes no difference.
    ASSERT_EQ(line->ChordLength({0, 2}, 7, length), 1000U);
    EXPECT_NEAR(length, 10.0, 1e-13);
    EXPECT_EQ(line->ChordLength({0, 2}, 0, length), 1007U);
    EXPECT_EQ(line->ChordLength({2, 0}, 4, length), 1007U);
    EXPECT_FALSE(line->IsClosedWithTolerance(1e-6));
    // An interval of no length starts and ends at the same point, so it counts as closed even at
    // zero tolerance.
    EXPECT_TRUE(line->IsClosedOnInterval({1, 1}, 0.0));
    EXPECT_FALSE(line->IsDegenerate(1e-3));
    line->Destroy(1);

    // A rational circle of radius 2 as nine poles: closed, not degenerate;
    // its chord length creeps up to 4π from below.
    const double h = std::numbers::sqrt2 / 2;
    // Each quarter is a quadratic arc whose middle pole sits on a corner of the enclosing square
    // with weight cos 45°. The double inner knots join the quarters, and 3 + 2 + 2 + 2 + 3 = 12
    // matches 9 poles + 2 + 1.
    IwBSplineCurveDefinition circle;
    circle.degree = 2;
    circle.poles = {{2, 0, 0}, {2, 2, 0}, {0, 2, 0}, {-2, 2, 0}, {-2, 0, 0}, {-2, -2, 0}, {0, -2, 0}, {2, -2, 0}, {2, 0, 0}};
    circle.weights = {1, h, 1, h, 1, h, 1, h, 1};
    circle.knots = {0, 1, 2, 3, 4};
    circle.multiplicities = {3, 2, 2, 2, 3};
    IwBSplineCurve* curve = nullptr;
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, circle, curve), 1000U);
    EXPECT_TRUE(curve->IsClosedWithTolerance(1e-12));
    // Half the circle ends at (-2, 0, 0), 4 away from its start.
    EXPECT_FALSE(curve->IsClosedOnInterval({0, 2}, 1e-3));
    EXPECT_FALSE(curve->IsDegenerate(1.0));
    double coarse = 0, fine = 0;
    ASSERT_EQ(curve->ChordLength({0, 4}, 64, coarse), 1000U);
    ASSERT_EQ(curve->ChordLength({0, 4}, 4096, fine), 1000U);
    // Chords cut inside the arc, so their sum stays short. For equal arcs, 64 chords miss 4π by
    // about 0.005 and 4096 by about 1.2e-6, which leaves room under the 1e-5 below.
    EXPECT_LT(coarse, fine);
    EXPECT_LT(fine, 4 * std::numbers::pi);
    EXPECT_NEAR(fine, 4 * std::numbers::pi, 1e-5);
    curve->Destroy(1);

    // Every pole in one place, save one a hair away: degenerate at a loose
    // tolerance, not at a tight one.
    IwBSplineCurveDefinition dot;
    dot.degree = 2;
    dot.poles = {{1, 1, 1}, {1, 1, 1 + 1e-6}, {1, 1, 1}};
    dot.knots = {0, 1};
    dot.multiplicities = {3, 3};
    ASSERT_EQ(IwBSplineCurve::CreateFromKnots(nullptr, 3, dot, curve), 1000U);
    // The odd pole is 1e-6 away and pulls the curve itself only half as far, 5e-7. Both distances
    // lie between the two tolerances, so measuring poles or points gives the same answers.
    EXPECT_TRUE(curve->IsDegenerate(1e-5));
    EXPECT_FALSE(curve->IsDegenerate(1e-7));
    curve->Destroy(1);
}

}  // namespace

namespace {

// Builds a line that is at `from` when the parameter is over.min and at `to` when it is over.max.
// The base point belongs to parameter 0, hence the step back: (1, 0, 0) to (1, 2, 0) over [-1, 1]
// has direction (0, 1, 0) and base (1, 1, 0). The interval must have a nonzero length, as it is
// divided by.
IwLine* Segment(IwContext* context, IwVector3d from, IwVector3d to, IwExtent1d over) {
    IwLine* line = nullptr;
    const double length = over.max - over.min;
    const IwVector3d direction = (to - from) * (1.0 / length);
    EXPECT_EQ(IwLine::CreateLine(context, 3, from - direction * over.min, direction, over, line), 1000U);
    return line;
}

TEST(IwCompositeCurve, PiecesFollowOneAnotherInOrder) {
    IwRkContext context(0, 0, 0, 0);
    // Pieces over intervals of lengths 1, 2 and 0.5, not starting at 0.
    IwTA<IwCurve*> pieces{Segment(&context, {0, 0, 0}, {1, 0, 0}, {5, 6}),
                          Segment(&context, {1, 0, 0}, {1, 2, 0}, {-1, 1}),
                          Segment(&context, {1, 2, 0}, {1, 2, 3}, {0, 0.5})};
    IwCompositeCurve* composite = nullptr;
    ASSERT_EQ(IwCompositeCurve::CreateComposite(&context, 3, pieces, composite), 1000U);
    EXPECT_EQ(composite->GetNaturalInterval(), (IwExtent1d{0, 3.5}));
    struct Row {
        double t;
        IwVector3d point;
    };
    // The composite's parameter runs through the pieces' lengths from 0, with joints at 1 and 3.
    // For t = 2 that is 1 into the second piece, its own parameter 0, giving (1, 1, 0); t = 3.25
    // is halfway along the third.
    for (const Row& row : {Row{0, {0, 0, 0}}, Row{0.5, {0.5, 0, 0}}, Row{1, {1, 0, 0}}, Row{2, {1, 1, 0}},
                           Row{3.25, {1, 2, 1.5}}, Row{3.5, {1, 2, 3}}})
        EXPECT_LT((PointAt(*composite, row.t) - row.point).Length(), 1e-14) << row.t;
    // At a joint each side has its piece's derivative.
    IwTA<IwVector3d> left, right;
    ASSERT_EQ(composite->Evaluate(1.0, 1, true, left), 1000U);
    ASSERT_EQ(composite->Evaluate(1.0, 1, false, right), 1000U);
    EXPECT_LT((left[1] - IwVector3d{1, 0, 0}).Length(), 1e-14);
    EXPECT_LT((right[1] - IwVector3d{0, 1, 0}).Length(), 1e-14);
    IwTA<double> breaks;
    ASSERT_EQ(composite->GetBreakParameters(breaks), 1000U);
    EXPECT_EQ(breaks, (IwTA<double>{0, 1, 3, 3.5}));
    EXPECT_EQ(composite->GetDegree(), 1U);

    IwCurve* copy = nullptr;
    // Copied before the shift, so the checks below show that the copy has pieces of its own.
    ASSERT_EQ(composite->Copy(nullptr, copy), 1000U);
    IwAxis2Placement shift;
    ASSERT_EQ(shift.Set({0, 0, 10}, {1, 0, 0}, {0, 1, 0}), 1000U);
    ASSERT_EQ(composite->Transform(shift), 1000U);
    EXPECT_LT((PointAt(*composite, 2) - IwVector3d{1, 1, 10}).Length(), 1e-14);
    EXPECT_LT((PointAt(*copy, 2) - IwVector3d{1, 1, 0}).Length(), 1e-14);
    copy->Destroy(1);
    composite->Destroy(1);  // and its pieces: LeakSanitizer sees them otherwise

    // A line may be trimmed to a single parameter, but such a piece is refused in a composite.
    IwLine* const point = Segment(&context, {0, 0, 0}, {1, 0, 0}, {0, 1});
    ASSERT_EQ(point->TrimWithInterval({0.5, 0.5}), 1000U);
    // A typed null makes a list holding one null piece, as distinct from the empty list of "none".
    IwLine* const flat = nullptr;
    struct Bad {
        const char* name;
        IwTA<IwCurve*> pieces;
    };
    const Bad bads[] = {{"none", {}}, {"null piece", {flat}}, {"point interval", {point}}};
    for (const Bad& bad : bads) {
        // On the first pass the pointer still holds the destroyed composite's address, so the null
        // check proves that a refusal resets the output.
        EXPECT_EQ(IwCompositeCurve::CreateComposite(&context, 3, bad.pieces, composite), 1007U) << bad.name;
        EXPECT_EQ(composite, nullptr);
    }
    EXPECT_EQ(IwCompositeCurve::CreateComposite(&context, 2, IwTA<IwCurve*>{point}, composite), 1007U);
    // Refused calls do not take over the pieces, so the test still owns this one and destroys it
    // itself.
    point->Destroy(1);
}

}  // namespace

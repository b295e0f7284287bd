/*
 * Builds wire bodies, runs CopyTopology or Scale on them, and compares the result with the source
 * through curves, stored values and context lists. The copy tests follow one path: create a body,
 * give it edges, copy it, then take the returned raw pointer into a counted one. A body's context
 * carries the shared settings, so the copy tests look at which settings reach the new context.
 * Failure is provoked with a curve that cannot be cloned. The scale test runs the same steps with
 * the context shared and unshared, because sharing decides whether the body leaves its context.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/TopologyBuilders.h"
#include "topology/RkWireBody.h"

using namespace palvex::test;

namespace {

using SingleWireBodyPtr = RkgCountedPtr<RkSingleWireBody>;
using WireBodyPtr = RkgCountedPtr<RkWireBody>;
using WireEdgePtr = RkgCountedPtr<RkWireEdge>;

// A line that refuses to copy itself.
class UncopyableLine : public RkgLine {
public:
    UncopyableLine() : RkgLine(Point3(0, 0, 0), Point3(1, 0, 0), Interval(0, 1)) {}

protected:
    // Returning null stands in for a failed allocation: a body holding this curve makes
    // CopyTopology return RkgStatusOutOfMemory.
    RkgCurve* CreateCopy() const override { return nullptr; }
};

// Create hands the body out with count 0, so the counted pointer made here becomes its first
// owner. A null context makes Create build a new one for the body.
template <typename Body>
RkgCountedPtr<Body> NewBody(RkTopoContext* context, std::uint8_t behaviour) {
    Body* raw = nullptr;
    EXPECT_EQ(Body::Create(context, behaviour, raw), 0);
    return RkgCountedPtr<Body>(raw);
}

// EXPECT rather than ASSERT, since a fatal gtest assertion cannot be used in a function that
// returns a value. The curve is evaluated at order 0, which yields the one point.
Point3 At(const RkgCurve& curve, double t) {
    constexpr double kTolerance = 1e-9;
    Point3 out;
    EXPECT_EQ(curve.Evaluate(t, 0, &kTolerance, 0, &out), 0);
    return out;
}

}  // namespace

TEST(RkWireBodyCopy, EdgesCurvesAndTheNewContext) {
    const WireBodyPtr source = NewBody<RkWireBody>(nullptr, 9);
    RkTopoContext& context = *source->TopoContext();
    context.SetContextParameters(0.002, 0.003, 0.05, 2.0);
    // Set to 1 so that the 0 expected in the copied context shows that this flag, unlike the
    // tolerances and the scale, does not travel with a copy.
    context.SetNoSwapFlag(1);
    // Both edges use one curve, which lets the test tell a copy that keeps the sharing from one
    // that clones the curve once per edge.
    const CurvePtr shared = Line3d();
    const WireEdgePtr unset(new RkWireEdge(shared.GetPointer(), Interval()));
    const WireEdgePtr trimmed(new RkWireEdge(shared.GetPointer(), Interval()));
    ASSERT_EQ(trimmed->SetInterval(Interval(0.25, 0.5)), 0);
    ASSERT_EQ(source->AddWireEdge(unset), 0);
    ASSERT_EQ(source->AddWireEdge(trimmed), 0);

    RkWireBody* made = nullptr;
    ASSERT_EQ(source->CopyTopology(made), 0);
    ASSERT_NE(made, nullptr);
    // The copy arrives unowned; the counted pointer on the next line takes the first count and
    // later frees the body.
    EXPECT_EQ(made->GetReferenceCount(), 0u);
    const WireBodyPtr copy(made);
    ASSERT_EQ(copy->NumberOfWireEdges(), 2u);
    const RkWireEdge& first = *copy->WireEdges()[0];
    const RkWireEdge& second = *copy->WireEdges()[1];
    EXPECT_NE(&first, unset.GetPointer());
    // One new curve serves both copied edges: the clones match each other but differ from the
    // source curve.
    EXPECT_EQ(first.Curve(), second.Curve());
    EXPECT_NE(first.Curve(), shared);
    EXPECT_TRUE(first.IsIntervalUnset());
    // The trim is carried over as the edge's stored interval, still starting at 0.25, and the
    // unset interval of the first edge stays unset.
    EXPECT_EQ(second.StoredInterval().min, 0.25);

    const RkTopoContext& copied = *copy->TopoContext();
    EXPECT_NE(&copied, &context);
    EXPECT_EQ(copied.Behaviour(), 9);
    EXPECT_EQ(copied.StoredGranularity(), 0.002);
    EXPECT_EQ(copied.GetTolerance(), 0.003);
    EXPECT_EQ(copied.StoredSmallestFaceThickness(), 0.05);
    EXPECT_EQ(copied.GetScale(), 2.0);
    EXPECT_EQ(copied.GetNoSwapFlag(), 0);
    // The new context lists the copy alone, so the source body was not registered in it.
    EXPECT_EQ(copied.Bodies().size, 1u);

    // A clone that fails hands nothing out.
    ASSERT_EQ(source->AddWireEdge(WireEdgePtr(new RkWireEdge(new UncopyableLine, Interval()))), 0);
    // Two edges of the source can be copied and the third cannot; one failing edge is enough to
    // fail the whole body.
    made = nullptr;
    EXPECT_EQ(source->CopyTopology(made), RkgStatusOutOfMemory);
    EXPECT_EQ(made, nullptr);
}

TEST(RkSingleWireBodyCopy, TheOneEdgeOrNone) {
    const SingleWireBodyPtr empty = NewBody<RkSingleWireBody>(nullptr, 0);
    // Starts out pointing at the source itself, so the inequality below proves that the call
    // replaced the pointer.
    RkSingleWireBody* made = empty.GetPointer();
    ASSERT_EQ(empty->CopyTopology(made), 0);
    const SingleWireBodyPtr emptyCopy(made);
    EXPECT_NE(made, empty.GetPointer());
    EXPECT_TRUE(emptyCopy->WireEdge().IsNull());

    const SingleWireBodyPtr source = NewBody<RkSingleWireBody>(nullptr, 0);
    ASSERT_EQ(source->SetWireEdge(WireEdgePtr(new RkWireEdge(Line3d(2.0).GetPointer(), Interval()))), 0);
    ASSERT_EQ(source->CopyTopology(made), 0);
    const SingleWireBodyPtr copy(made);
    ASSERT_FALSE(copy->WireEdge().IsNull());
    EXPECT_NE(copy->WireEdge(), source->WireEdge());
    // The source line was built at y = 2, so the copied curve must start at (0, 2, 0).
    EXPECT_LT(Point3Distance(At(*copy->WireEdge()->Curve(), 0.0), Point3(0, 2, 0)), 1e-12);

    ASSERT_EQ(source->SetWireEdge(WireEdgePtr(new RkWireEdge(new UncopyableLine, Interval()))), 0);
    // Preset to a live body: a failing copy has to write null, not merely leave the pointer alone.
    made = source.GetPointer();
    EXPECT_EQ(source->CopyTopology(made), RkgStatusOutOfMemory);
    EXPECT_EQ(made, nullptr);
}

TEST(RkSingleWireBodyScale, OnceWhetherTheContextIsSharedOrNot) {
    for (const bool shared : {false, true}) {
        const SingleWireBodyPtr body = NewBody<RkSingleWireBody>(nullptr, 0);
        // Kept for comparison after scaling. In the shared case the neighbour holds this context,
        // so it outlives the body's departure.
        RkTopoContext* const context = body->TopoContext().GetPointer();
        SingleWireBodyPtr neighbour;
        const CurvePtr other = Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3);
        if (shared) {
            neighbour = NewBody<RkSingleWireBody>(context, 0);
            ASSERT_EQ(neighbour->SetWireEdge(WireEdgePtr(new RkWireEdge(other.GetPointer(), Interval()))), 0);
        }
        // An edge as the wire edge brings its vertices along.
        const RkgCountedPtr<RkVertex> start(new RkUniqueVertex(Point3(0, 0, 0), 0.01));
        const RkgCountedPtr<RkVertex> end(new RkUniqueVertex(Point3(1, 0, 0), 0.01));
        ASSERT_EQ(body->SetWireEdge(WireEdgePtr(new RkEdge(start, end, Segment(Point3(0, 0, 0), Point3(1, 0, 0), 3)
                                                                                .GetPointer(),
                                                           Interval(), 0.0))),
                  0);
        // The end at x = 1 must land on x = 2. Applying the factor twice, say once through the
        // edge and once through the context, would give 4.
        ASSERT_EQ(body->Scale(2.0), 0u) << shared;
        const RkWireEdge& edge = *body->WireEdge();
        EXPECT_LT(Point3Distance(At(*edge.Curve(), 1.0), Point3(2, 0, 0)), 1e-12) << shared;
        // Checked before the cast below, which is valid only for a real edge and not for a plain
        // wire edge.
        ASSERT_TRUE(edge.IsOfType(kRkEdgeType));
        Point3 point;
        static_cast<const RkEdge&>(edge).EndVertex()->Point(point);
        EXPECT_LT(Point3Distance(point, Point3(2, 0, 0)), 1e-12) << shared;
        // A body alone in its context scales in place and keeps it; a body that shares its context
        // ends up in another one.
        EXPECT_EQ(body->TopoContext().GetPointer() == context, !shared) << shared;
        if (shared) {
            // The neighbour and the vertices it does not hold stay.
            EXPECT_LT(Point3Distance(At(*other, 1.0), Point3(1, 0, 0)), 1e-12);
            start->Point(point);
            EXPECT_EQ(point.x, 0.0);
            end->Point(point);
            EXPECT_EQ(point.x, 1.0);
            // The scaled body has left the old list, which now names the neighbour alone.
            EXPECT_EQ(context->Bodies().size, 1u);
        }
        ASSERT_EQ(body->Transform(RkgAxis2Placement(), 1.0), 0u);
        // Zero and negative factors are refused with status 20, by both calls.
        EXPECT_EQ(body->Scale(0.0), 20u);
        EXPECT_EQ(body->Transform(RkgAxis2Placement(), -2.0), 20u);
    }
}

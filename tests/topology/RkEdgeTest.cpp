/*
 * Covers the trimming interval of RkWireEdge, and the parts, vertex references and item search of
 * RkEdge. An interval is judged against the curve's own range, so the same call can store a trim,
 * fall back to the whole curve or be refused.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "base/RkTypeIds.h"
#include "rkgeom/curves/RkgLine.h"
#include "support/TopologyBuilders.h"

using namespace palvex::test;

namespace {

// EXPECT is used because the ASSERT macros return without a value and do not compile in a function
// that returns one. The tests rely on the curve's interval being 0 to 1.
CurvePtr UnitSegment() {
    CurvePtr segment;
    EXPECT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(1, 0, 0), 3, segment), 0);
    return segment;
}

}  // namespace

TEST(RkWireEdge, IntervalTrimsWithinTheCurveAndAWiderOneMeansTheWholeCurve) {
    RkWireEdge edge;
    EXPECT_TRUE(edge.Curve().IsNull());
    EXPECT_TRUE(edge.IsIntervalUnset());
    Interval range;
    // An empty interval is one whose min lies above its max.
    EXPECT_GT(edge.GetInterval(range).min, range.max) << "no curve: the stored empty interval";

    const CurvePtr curve = UnitSegment();
    edge.SetCurve(curve.GetPointer());
    edge.GetInterval(range);
    EXPECT_EQ(range.min, 0.0);
    EXPECT_EQ(range.max, 1.0);

    struct Step {
        const char* name;
        Interval asked;
        std::int32_t status;
        bool unset;
        Interval answered;
    };
    // The steps share one edge, so their order matters. "Inside again" restores a trim after the
    // reset, which lets the refused interval show that 0.25 to 0.5 is kept. The last step is off
    // by 1e-13 at each end and is answered with exactly 0 and 1.
    const Step steps[] = {
        {"inside", Interval(0.25, 0.5), 0, false, Interval(0.25, 0.5)},
        {"around the curve: the whole curve", Interval(-1, 2), 0, true, Interval(0, 1)},
        {"inside again", Interval(0.25, 0.5), 0, false, Interval(0.25, 0.5)},
        {"overlapping: refused", Interval(0.5, 2), -1, false, Interval(0.25, 0.5)},
        {"the curve's own within 1e-12", Interval(1e-13, 1 - 1e-13), 0, true, Interval(0, 1)},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(edge.SetInterval(step.asked), step.status) << step.name;
        EXPECT_EQ(edge.IsIntervalUnset(), step.unset) << step.name;
        edge.GetInterval(range);
        EXPECT_EQ(range.min, step.answered.min) << step.name;
        EXPECT_EQ(range.max, step.answered.max) << step.name;
    }

    RkWireEdge bare;
    EXPECT_EQ(bare.SetInterval(Interval(5, 7)), 0) << "without curve any interval is stored";
    EXPECT_EQ(bare.StoredInterval().max, 7.0);
    // Unset does not mean that nothing is stored: 5 to 7 is kept, but it trims nothing until there
    // is a curve.
    EXPECT_TRUE(bare.IsIntervalUnset()) << "no curve to trim";
}

TEST(RkEdge, PartsAndTheItemSearch) {
    const RkEdge empty;
    EXPECT_TRUE(empty.Curve().IsNull());
    EXPECT_TRUE(empty.StartVertex().IsNull());
    EXPECT_TRUE(empty.EndVertex().IsNull());
    EXPECT_EQ(empty.GetTolerance(), 0.0);
    EXPECT_FALSE(empty.IsOfType(kRkWireEdgeType));
    EXPECT_TRUE(empty.IsOfType(kRkTopoItemType));

    const RkgCountedPtr<RkVertex> corner(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    const CurvePtr curve = UnitSegment();
    {
        // The corner is both start and end, so its count is the local handle plus two, which makes
        // 3. The enclosing block destroys the edge before the final check, where the count must be
        // back to 1.
        const EdgePtr loop(new RkEdge(corner, corner, curve.GetPointer(), Interval(0.0, 1.0), 0.25));
        EXPECT_EQ(corner->GetReferenceCount(), 3u) << "one reference per end";
        EXPECT_EQ(loop->GetTolerance(), 0.25);
        EXPECT_EQ(loop->StoredInterval().max, 1.0);

        RkTopoItem* found = loop.GetPointer();
        EXPECT_EQ(loop->FindItem(kRkEdgeType, corner.GetPointer(), found), 0);
        EXPECT_EQ(found, loop.GetPointer());
        EXPECT_EQ(loop->FindItem(kRkEdgeType, loop.GetPointer(), found), 0);
        EXPECT_EQ(found, loop.GetPointer());
        // A vertex that is not part of the edge gives status 0 and a null result; a kind the edge
        // does not handle gives 20 and also clears the result.
        const RkgCountedPtr<RkVertex> stranger(new RkUniqueVertex);
        EXPECT_EQ(loop->FindItem(kRkEdgeType, stranger.GetPointer(), found), 0);
        EXPECT_EQ(found, nullptr);
        found = loop.GetPointer();
        EXPECT_EQ(loop->FindItem(kRkCoEdgeType, corner.GetPointer(), found), 20);
        EXPECT_EQ(found, nullptr);
    }
    EXPECT_EQ(corner->GetReferenceCount(), 1u) << "both released";
}

// Edge splits: the two pieces on one curve, the partners beside their
// coedges in loops and rings, and the refusals that change nothing.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "brepservices/uvtools/RkTopoTools.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "support/UVToolsBuilders.h"
#include "topology/RkBrepData.h"

namespace palvex::test {
namespace {

// Where a coedge starts and ends in its direction of travel.
void TravelEnds(const RkCoEdge& coedge, Point3& from, Point3& to) {
    Point3 start, end;
    // A failed assertion leaves this helper but not the test, so from and to then keep the values
    // the caller passed in.
    ASSERT_EQ(coedge.GetEndPoints3d(start, end), 0);
    // The end points come in the edge's direction, so a coedge whose orientation is not 1 has them
    // swapped: on an edge from (0, 0, 0) to (1, 0, 0) it travels from (1, 0, 0) to (0, 0, 0).
    from = coedge.GetOrientationWithLoop() == 1 ? start : end;
    to = coedge.GetOrientationWithLoop() == 1 ? end : start;
}

// Every coedge of the loop ends where the next one starts.
void ExpectClosedChain(const RkLoop& loop) {
    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
        Point3 from, to, nextFrom, nextTo;
        TravelEnds(*loop.CoEdges().data[k], from, to);
        // The index wraps, so in a loop of five coedges number 4 is compared with number 0 and the
        // loop has to close.
        TravelEnds(*loop.CoEdges().data[(k + 1) % loop.CoEdges().size], nextFrom, nextTo);
        EXPECT_LT(Point3Distance(to, nextFrom), 1e-12) << "after coedge " << k;
    }
}

// The coedges of the context that use the edge.
std::vector<CoEdgePtr> UsersOf(RkTopoContext& context, const RkEdge* edge) {
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    EXPECT_EQ(context.CollectCoEdgesOfEdge(edge, coedges), 0);
    return std::vector<CoEdgePtr>(coedges.data, coedges.data + coedges.size);
}

TEST(TopoToolsEdgeSplit, PiecesShareTheCurveAndPartnersFollowTheirCoEdges) {
    // Split at the middle by parameter, and at the same point given alone.
    for (const bool byPoint : {false, true}) {
        SCOPED_TRACE(byPoint ? "by point" : "by parameter");
        SolidFixture cube = UnitCube();
        RkEdge& edge = *cube.edges[0];
        const std::vector<CoEdgePtr> users = UsersOf(*cube.context, &edge);
        ASSERT_EQ(users.size(), 2u);
        // The two coedges run opposite ways along the edge, so one pass covers both places where a
        // partner can go: behind its coedge and in front of it.
        ASSERT_NE(users[0]->GetOrientationWithLoop(), users[1]->GetOrientationWithLoop());
        Interval range;
        edge.GetInterval(range);
        const double middle = (range.min + range.max) / 2.0;
        Point3 cut;
        // The point is taken from the curve before the split; it is the input of the second pass
        // and the expected vertex position in both.
        ASSERT_EQ(edge.Curve()->EvaluatePoint(middle, nullptr, 0, cut), 0);
        const RkgCurve* curve = edge.Curve().GetPointer();
        const std::uint32_t references = curve->GetReferenceCount();
        // The split gives the edge a new end vertex, so the old one is held here; the second piece
        // must end in it.
        const RkgCountedPtr<RkVertex> oldEnd = edge.EndVertex();
        std::vector<std::uint32_t> positions;
        for (const CoEdgePtr& coedge : users) {
            std::uint32_t at = 0;
            ASSERT_TRUE(coedge->GetLoop()->GetCoEdgeIndex(coedge, at));
            positions.push_back(at);
        }

        // One of the two inputs is null in each pass, so in the second the call has to find the
        // parameter from the point.
        ASSERT_EQ(byPoint ? RkTopoTools::SplitEdge(*cube.context, edge, nullptr, &cut)
                          : RkTopoTools::SplitEdge(*cube.context, edge, &middle, nullptr),
                  0);

        // The pieces: one curve object, one reference more, cut at the middle.
        const RkgCountedPtr<RkVertex> vertex = edge.EndVertex();
        ASSERT_FALSE(vertex.IsNull());
        EXPECT_EQ(vertex->Tolerance(), 0.0);
        Point3 at;
        vertex->Point(at);
        EXPECT_LT(Point3Distance(at, cut), 1e-12);
        // The edge keeps its reference to the curve and the second piece adds one; a copied curve
        // would leave the count unchanged.
        EXPECT_EQ(curve->GetReferenceCount(), references + 1);
        Interval first;
        edge.GetInterval(first);
        EXPECT_NEAR(first.min, range.min, 1e-12);
        EXPECT_NEAR(first.max, middle, 1e-9);

        std::vector<const RkCoEdge*> partners;
        for (std::size_t i = 0; i < users.size(); ++i) {
            const RkCoEdge& coedge = *users[i];
            RkLoop& loop = *coedge.GetLoop();
            ASSERT_EQ(loop.CoEdges().size, 5u);
            const bool along = coedge.GetOrientationWithLoop() == 1;
            std::uint32_t now = 0;
            ASSERT_TRUE(loop.GetCoEdgeIndex(users[i], now));
            // A coedge along the edge meets the first piece first and keeps its index; one against
            // it meets the second piece first and is pushed back by one. From index 2 the results
            // are 2 with the partner at 3, or 3 with the partner at 2.
            EXPECT_EQ(now, along ? positions[i] : positions[i] + 1);
            // No wrap is needed: along the edge the index is at most 3 of 0 to 4, and against it
            // at least 1.
            const RkCoEdge& partner = *loop.CoEdges().data[along ? now + 1 : now - 1];
            partners.push_back(&partner);
            // The partner names its loop, so the loop's walks pass through it.
            EXPECT_EQ(partner.GetLoop(), &loop);
            EXPECT_EQ(along ? coedge.GetNextInLoop() : coedge.GetPreviousInLoop(), &partner);
            EXPECT_EQ(partner.GetOrientationWithLoop(), coedge.GetOrientationWithLoop());
            // A coedge with a UV curve is refused, so an accepted split has none to divide.
            EXPECT_TRUE(partner.CurveUV().IsNull());
            const RkEdge& second = *partner.Edge();
            EXPECT_NE(&second, &edge);
            EXPECT_EQ(second.Curve().GetPointer(), curve);
            // Start and end follow the edge's direction, not the coedge's, so the same check holds
            // for both partners.
            EXPECT_EQ(second.StartVertex().GetPointer(), vertex.GetPointer());
            EXPECT_EQ(second.EndVertex().GetPointer(), oldEnd.GetPointer());
            EXPECT_EQ(second.GetTolerance(), 0.0);
            Interval rest;
            second.GetInterval(rest);
            EXPECT_NEAR(rest.min, middle, 1e-9);
            EXPECT_NEAR(rest.max, range.max, 1e-12);
            ExpectClosedChain(loop);
        }
        // The partners form a ring of their own, as their coedges do.
        EXPECT_EQ(partners[0]->GetNeighbour(), partners[1]);
        EXPECT_EQ(partners[1]->GetNeighbour(), partners[0]);
        EXPECT_EQ(users[0]->GetNeighbour(), users[1].GetPointer());
    }
}

// The edge belongs to no loop of the context, so there are no coedges to give partners and the
// number of coedges must not change.
TEST(TopoToolsEdgeSplit, AFreeEdgeIsSplitAlone) {
    SolidFixture cube = UnitCube();
    const EdgePtr free(new RkEdge(Segment(Point3(5, 0, 0), Point3(6, 0, 0), 3).GetPointer(), Interval()));
    Interval range;
    free->GetInterval(range);
    // On a straight segment of even speed a quarter of the range is a quarter of the length, so
    // the cut lands at x = 5 + 0.25 = 5.25.
    const double quarter = range.min + (range.max - range.min) / 4.0;
    ASSERT_EQ(RkTopoTools::SplitEdge(*cube.context, *free, &quarter, nullptr), 0);
    Point3 at;
    free->EndVertex()->Point(at);
    EXPECT_LT(Point3Distance(at, Point3(5.25, 0, 0)), 1e-12);
    RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
    cube.context->CollectCoEdges(coedges, nullptr);
    EXPECT_EQ(coedges.size, 24u);
}

// What a refused split must leave as it was.
struct Snapshot {
    std::vector<std::uint32_t> loopSizes;
    // Compared as an address and not dereferenced, so a replaced vertex shows even at the same
    // point.
    const RkVertex* endVertex;
    Interval interval;

    explicit Snapshot(const SolidFixture& solid, const RkEdge& edge)
        : endVertex(edge.EndVertex().GetPointer()), interval(edge.StoredInterval()) {
        for (const FacePtr& face : solid.faces) {
            loopSizes.push_back(face->Loops().data[0]->CoEdges().size);
        }
    }
    void ExpectSame(const SolidFixture& solid, const RkEdge& edge) const {
        EXPECT_EQ(edge.EndVertex().GetPointer(), endVertex);
        EXPECT_EQ(edge.StoredInterval().min, interval.min);
        EXPECT_EQ(edge.StoredInterval().max, interval.max);
        for (std::size_t i = 0; i < solid.faces.size(); ++i) {
            EXPECT_EQ(solid.faces[i]->Loops().data[0]->CoEdges().size, loopSizes[i]) << "face " << i;
        }
    }
};

TEST(TopoToolsEdgeSplit, RefusalsChangeNothing) {
    const struct {
        std::string name;
        bool withUVCurves;
        // Prepares the cube's first edge; answers the parameter and point to
        // split with (either may stay unset).
        std::function<void(SolidFixture&, const double*&, const Point3*&)> prepare;
        std::int32_t expected;
    } cases[] = {
        {"neither parameter nor point", false, [](SolidFixture&, const double*&, const Point3*&) {}, -1},
        {"a coedge with a UV curve", true,
         [](SolidFixture&, const double*& t, const Point3*&) {
             // Static, because the caller uses the pointer after the lambda has returned.
             static const double middle = 0.5;
             t = &middle;
         },
         -1},
        {"an edge without 3D curve", false,
         [](SolidFixture& cube, const double*&, const Point3*& p) {
             static const Point3 middle(0.5, 0, 0);
             cube.edges[0]->SetCurve(nullptr);
             p = &middle;
         },
         -1},
        {"a cut at the end of the edge", false,
         [](SolidFixture& cube, const double*& t, const Point3*&) {
             static double end = 0;
             Interval range;
             // The value is assigned on each run, as a static is initialised just once. A cut here
             // would leave the second piece without length.
             end = cube.edges[0]->GetInterval(range).max;
             t = &end;
         },
         -1},
        {"a point off the edge", false,
         [](SolidFixture&, const double*&, const Point3*& p) {
             static const Point3 away(0.5, 0.3, 0);
             p = &away;
         },
         -1},
        {"a ring member on another edge", false,
         [](SolidFixture& cube, const double*& t, const Point3*&) {
             static const double middle = 0.5;
             // After the change below the ring joins coedges of two different edges, so their
             // partners could not all lie on one second piece.
             const std::vector<CoEdgePtr> users = UsersOf(*cube.context, cube.edges[0].GetPointer());
             // The second coedge of the ring moves to an edge of its own.
             users[1]->SetEdge(EdgePtr(new RkEdge(cube.edges[0]->Curve().GetPointer(), Interval())));
             t = &middle;
         },
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Some preparations remove a curve or move a coedge, so no case may reuse another's cube.
        SolidFixture cube = UnitCube(c.withUVCurves);
        const double* parameter = nullptr;
        const Point3* point = nullptr;
        c.prepare(cube, parameter, point);
        // The snapshot follows the preparation, so changes made by the case itself are not taken
        // for changes made by the split.
        const Snapshot before(cube, *cube.edges[0]);
        EXPECT_EQ(RkTopoTools::SplitEdge(*cube.context, *cube.edges[0], parameter, point), c.expected);
        before.ExpectSame(cube, *cube.edges[0]);
    }
}

}  // namespace
}  // namespace palvex::test

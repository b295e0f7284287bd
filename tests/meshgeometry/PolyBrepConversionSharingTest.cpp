// Sharing edges, curves and vertices while poly B-rep data becomes topology
// or wire curves.

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkPolyBrepDataConversionParameter.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "meshgeometry/PolyBrepConversionVertices.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace {

using palvex::detail::ConversionVertexScope;

// Point i is (i, 10 i, 0).
RkgCountedPtr<RkPoolOfPoints> LinePool(std::uint32_t n) {
    // Adding points in index order puts point i at coordinate offset 3 * i, and the tests pass
    // those offsets, not point numbers: point 3 is 9. The small whole coordinates are exact as
    // floats, so they can be compared as doubles without slack.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t i = 0; i < n; ++i) {
        pool->AddPoint(static_cast<float>(i), static_cast<float>(10 * i), 0.0f);
    }
    return pool;
}

// A null vertex is recorded as a failure and yields the default point, so the calling test carries
// on instead of dereferencing null.
Point3 VertexPoint(const RkgCountedPtr<RkVertex>& vertex) {
    Point3 p;
    EXPECT_TRUE(vertex);
    return vertex ? vertex->Point(p) : p;
}

TEST(PolyBrepConversionSharing, EdgeIdsAreDenseAndIgnoreDirection) {
    RkPolyBrepDataConversionParameter parameter(4);
    struct Step {
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t id;
    };
    // Repeats take no new number: 3-0 returns the 0 of 0-3, 6-3 the 1 of 3-6 and 0-9 the 2 of 9-0.
    // That is why 9-6, the last new pair, gets 3 and not 6.
    const std::vector<Step> steps = {{0, 3, 0}, {3, 0, 0}, {3, 6, 1}, {9, 0, 2}, {6, 3, 1}, {0, 9, 2}, {9, 6, 3}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.a) + "-" + std::to_string(s.b));
        EXPECT_EQ(parameter.GetEdgeId(s.a, s.b), s.id);
    }
    EXPECT_EQ(parameter.NextEdgeId, 4u);
    // Each pair sits with its smaller point.
    EXPECT_EQ(parameter.EdgeTable.data[0].size, 2u);
    // Row 0 holds the pairs with points 1 and 3, row 1 the pair with point 2, row 2 the pair with
    // point 3. Row 3 stays empty because no point is higher.
    EXPECT_EQ(parameter.EdgeTable.data[1].size, 1u);
    EXPECT_EQ(parameter.EdgeTable.data[2].size, 1u);
    EXPECT_EQ(parameter.EdgeTable.data[3].size, 0u);
    // Point 4 lies past the table, whichever end it is.
    EXPECT_THROW(parameter.GetEdgeId(12, 0), RkStrongAssertFailed);
    EXPECT_THROW(parameter.GetEdgeId(0, 12), RkStrongAssertFailed);
    // This offset would be point 1431655765, so the bound has to hold for huge values as well as
    // for the first point past the end.
    EXPECT_THROW(parameter.GetEdgeId(0xFFFFFFFF, 0), RkStrongAssertFailed);
    // The refused lookups used up no number.
    EXPECT_EQ(parameter.NextEdgeId, 4u);
}

TEST(PolyBrepConversionSharing, AddPointsGrowsTheTableOnlyForPositiveCounts) {
    struct Case {
        std::int32_t n;
        std::uint32_t size;
    };
    // Zero and negative counts must leave both rows in place; a negative count taken as unsigned
    // would ask for a huge table. Adding 5 to 2 gives 7.
    for (const Case& c : {Case{0, 2}, Case{-1, 2}, Case{-100, 2}, Case{1, 3}, Case{5, 7}}) {
        SCOPED_TRACE(c.n);
        RkPolyBrepDataConversionParameter parameter(2);
        parameter.AddPoints(c.n);
        EXPECT_EQ(parameter.EdgeTable.size, c.size);
        // The last point's offset is 3 * (size - 1), so 18 in a table of 7. The parameter is new
        // for each case, hence the first id is 0.
        if (c.size > 2) {
            // The new points take edges.
            EXPECT_EQ(parameter.GetEdgeId(0, 3 * (c.size - 1)), 0u);
        }
    }
}

TEST(PolyBrepConversionSharing, CoEdgesMetBothWaysShareOneEdgeAndOneRing) {
    struct Case {
        std::string name;
        std::uint32_t p;
        std::uint32_t q;
    };
    // With p = 3 and q = 0 the first coedge runs against the edge, which goes from 0 to 3, so it
    // gets orientation 0 and the second gets 1. With 1 and 2 it is the other way round.
    for (const Case& c : {Case{"p below q", 1, 2}, Case{"p above q", 3, 0}}) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkPoolOfPoints> pool = LinePool(4);
        RkPolyBrepDataConversionParameter parameter(4);
        ConversionVertexScope vertices;
        const RkgCountedPtr<RkCoEdge> first(new RkCoEdge);
        const RkgCountedPtr<RkCoEdge> second(new RkCoEdge);
        ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), first.GetPointer(), 3 * c.p, 3 * c.q), 0);
        ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), second.GetPointer(), 3 * c.q, 3 * c.p), 0);
        EXPECT_EQ(first->GetOrientationWithLoop(), c.p < c.q ? 1 : 0);
        EXPECT_EQ(second->GetOrientationWithLoop(), c.p < c.q ? 0 : 1);
        ASSERT_TRUE(first->Edge());
        EXPECT_EQ(first->Edge(), second->Edge());
        // Two coedges close the ring: each is the other's neighbour.
        EXPECT_EQ(first->GetNeighbour(), second.GetPointer());
        EXPECT_EQ(second->GetNeighbour(), first.GetPointer());
        EXPECT_EQ(parameter.NextEdgeId, 1u);
        // The parameter remembers the coedge that came last, which is where a further side would
        // find the edge.
        EXPECT_EQ(parameter.GetEdgeCoEdge(0), second.GetPointer());
        // The edge runs from the lower to the higher point, with its curve.
        const std::uint32_t low = c.p < c.q ? c.p : c.q;
        const std::uint32_t high = c.p < c.q ? c.q : c.p;
        EXPECT_DOUBLE_EQ(VertexPoint(first->Edge()->StartVertex()).y, 10.0 * low);
        EXPECT_DOUBLE_EQ(VertexPoint(first->Edge()->EndVertex()).y, 10.0 * high);
        EXPECT_TRUE(first->Curve3d());
        // Four side ends were handed in, but they name two points and so make two vertices.
        EXPECT_EQ(vertices.GetCount(), 2u);
    }
}

TEST(PolyBrepConversionSharing, DegenerateSidesAndMadeSegmentsAddNothing) {
    const RkgCountedPtr<RkPoolOfPoints> pool = LinePool(4);
    RkPolyBrepDataConversionParameter parameter(4);
    const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
    // Both offsets name point 2. The side is turned down with a status before it takes an id or
    // gives the coedge an edge, whereas a null pool raises.
    EXPECT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), coedge.GetPointer(), 6, 6), -1);
    EXPECT_EQ(parameter.NextEdgeId, 0u);
    EXPECT_FALSE(coedge->Edge());
    EXPECT_THROW(parameter.SetCoEdgeEdge(nullptr, coedge.GetPointer(), 0, 3), RkStrongAssertFailed);

    RkgArray<RkgCountedPtr<RkgCurve>> curves;
    struct Step {
        std::uint32_t a;
        std::uint32_t b;
        std::uint32_t curves;
    };
    RkPolyBrepDataConversionParameter wires(4);
    // Only the first meeting of a pair appends a curve. 3-9 and the second 9-3 still return 0 but
    // leave the count at 1; 0-3 then makes it 2.
    for (const Step& s : {Step{9, 3, 1}, Step{3, 9, 1}, Step{9, 3, 1}, Step{0, 3, 2}}) {
        SCOPED_TRACE(std::to_string(s.a) + "-" + std::to_string(s.b));
        EXPECT_EQ(wires.AddEdgeSegment(pool.GetPointer(), curves, s.a, s.b), 0);
        EXPECT_EQ(curves.size, s.curves);
    }
    // Made from the lower offset to the higher whatever the side's direction.
    Point3 start;
    Point3 end;
    // The first call passed 9 and then 3, yet the curve starts at point 1 and ends at point 3.
    ASSERT_EQ(curves.data[0]->GetEndPoints(start, end), 0);
    EXPECT_DOUBLE_EQ(start.x, 1.0);
    EXPECT_DOUBLE_EQ(end.x, 3.0);
    // Asking for the id of a known pair only looks it up, and the curve stored under it is the
    // very object that was appended.
    EXPECT_EQ(wires.GetEdgeCurve(wires.GetEdgeId(3, 9)), curves.data[0].GetPointer());
}

TEST(PolyBrepConversionSharing, ReleasedCoEdgesLetALaterSideStartANewEdge) {
    const RkgCountedPtr<RkPoolOfPoints> pool = LinePool(4);
    RkPolyBrepDataConversionParameter parameter(4);
    ConversionVertexScope vertices;
    // A discarded triangle face 0-1-2.
    const RkgCountedPtr<RkFace> face(new RkFace);
    const RkgCountedPtr<RkLoop> loop(new RkLoop);
    face->AddLoop(loop);
    // The first corner is repeated so that corners[k + 1] also gives the closing side, 6 to 0.
    const std::uint32_t corners[4] = {0, 3, 6, 0};
    for (int k = 0; k < 3; ++k) {
        const RkgCountedPtr<RkCoEdge> side(new RkCoEdge);
        // The loop keeps the coedge alive after this iteration's pointer goes, and it is how the
        // coedge is reached from the face.
        loop->AddCoEdge(side);
        ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), side.GetPointer(), corners[k], corners[k + 1]), 0);
    }
    // Holding the old edge keeps its address from being reused, which makes the later comparison
    // of pointers meaningful.
    const RkgCountedPtr<RkEdge> oldEdge = loop->CoEdges().data[0]->Edge();
    parameter.ReleaseFace(*face);
    for (std::uint32_t id = 0; id < 3; ++id) {
        EXPECT_EQ(parameter.GetEdgeCoEdge(id), nullptr);
    }
    // The vertex map is left alone: a later side reuses the vertices, but
    // makes a new edge.
    EXPECT_EQ(vertices.GetCount(), 3u);
    const RkgCountedPtr<RkCoEdge> later(new RkCoEdge);
    ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), later.GetPointer(), 3, 0), 0);
    EXPECT_NE(later->Edge(), oldEdge);
    EXPECT_EQ(later->GetNeighbour(), nullptr);
    // Both edges run from point 0 to point 1, even though the later side was given as 3 to 0.
    EXPECT_EQ(later->Edge()->StartVertex(), oldEdge->StartVertex());
    // The pair 0-1 keeps its id after the release, so the new edge does not raise the counter
    // above 3.
    EXPECT_EQ(parameter.NextEdgeId, 3u);
    EXPECT_THROW(parameter.ReleaseCoEdge(nullptr), RkStrongAssertFailed);
}

TEST(PolyBrepConversionSharing, VerticesOutliveTheFacesThatMadeThemUntilTheScopeEnds) {
    const RkgCountedPtr<RkPoolOfPoints> pool = LinePool(3);
    RkPolyBrepDataConversionParameter parameter(3);
    // Without a scope there is no map to search, so the lookup gives null instead of raising.
    EXPECT_EQ(FindConversionVertex(0), nullptr);
    {
        ConversionVertexScope vertices;
        EXPECT_EQ(ConversionVertexScope::Current(), &vertices);
        {
            // A face discarded after its side was made: its coedge, edge and
            // the references they held go.
            const RkgCountedPtr<RkCoEdge> discarded(new RkCoEdge);
            ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), discarded.GetPointer(), 0, 3), 0);
            parameter.ReleaseCoEdge(discarded.GetPointer());
        }
        RkUniqueVertex* kept = FindConversionVertex(0);
        ASSERT_NE(kept, nullptr);
        // Only the map holds it now.
        EXPECT_EQ(kept->GetReferenceCount(), 1u);
        const RkgCountedPtr<RkCoEdge> next(new RkCoEdge);
        ASSERT_EQ(parameter.SetCoEdgeEdge(pool.GetPointer(), next.GetPointer(), 6, 0), 0);
        // The edge for 6 to 0 starts at its lower point, so its start vertex must be the one the
        // discarded side left in the map.
        EXPECT_EQ(next->Edge()->StartVertex().GetPointer(), kept);
        EXPECT_DOUBLE_EQ(VertexPoint(next->Edge()->StartVertex()).x, 0.0);
    }
    EXPECT_EQ(ConversionVertexScope::Current(), nullptr);
    EXPECT_EQ(FindConversionVertex(0), nullptr);

    // An exception inside a conversion leaves no map in use.
    try {
        ConversionVertexScope vertices;
        const RkgCountedPtr<RkCoEdge> side(new RkCoEdge);
        // Offset 21 is point 7 in a table of 3. The raise unwinds through the scope, whose
        // destructor has to take the map out of use.
        parameter.SetCoEdgeEdge(pool.GetPointer(), side.GetPointer(), 0, 3 * 7);
        FAIL() << "an offset past the table must raise";
    } catch (const RkStrongAssertFailed&) {
    }
    EXPECT_EQ(ConversionVertexScope::Current(), nullptr);
}

}  // namespace

// A triangle mesh as B-rep topology: edge numbers and the edge and vertex
// maps of the conversion parameter, attaching and detaching coedges, and the
// 3D tessellation's conversion into one shell of planar faces.

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <utility>
#include <string>
#include <vector>

#include "rkgeom/core/RkgMemory.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataConversionParameter.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

#include "FaceRecordBuilder.h"

namespace {

// Single precision, as the tessellation stores its coordinates, so a value such as 1e-13f is
// already rounded when the conversion sees it.
struct P {
    float x, y, z;
};

// Point i starts at element 3 * i of the result. This is why many calls below take 0, 3, 6 for
// points 0, 1, 2.
RkgArray<float> Coordinates(const std::vector<P>& points) {
    RkgArray<float> out;
    for (const P& p : points) {
        out.Append(p.x);
        out.Append(p.y);
        out.Append(p.z);
    }
    return out;
}

// The values are coordinate indices, three per point, and not point numbers.
RkgArray<std::uint32_t> Corners(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    RkgArray<std::uint32_t> out;
    out.Append(a);
    out.Append(b);
    out.Append(c);
    return out;
}

// A null vertex is reported and gives -99 in each coordinate, a place none of the meshes here
// uses, so the caller's comparison fails too and the test does not crash.
Point3 VertexPoint(const RkgCountedPtr<RkVertex>& vertex) {
    Point3 p(-99, -99, -99);
    EXPECT_TRUE(vertex);
    return vertex ? vertex->Point(p) : p;
}

void ExpectPoint(const Point3& p, double x, double y, double z) {
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
    EXPECT_NEAR(p.z, z, 1e-12);
}

// The ring members after the coedge, itself excluded.
std::vector<const RkCoEdge*> Ring(const RkCoEdge& coedge) {
    // A coedge without a neighbour gives an empty result, and so does one that is its own
    // neighbour. Two coedges on one edge each see just the other.
    std::vector<const RkCoEdge*> out;
    for (const RkCoEdge* member = coedge.GetNeighbour(); member != nullptr && member != &coedge;
         member = member->GetNeighbour()) {
        out.push_back(member);
        // A ring that runs into a cycle without the starting coedge would never end, so the walk
        // gives up after 100 members.
        if (out.size() > 100) {
            ADD_FAILURE() << "ring does not close";
            break;
        }
    }
    return out;
}

// Side k runs from corner k to the next corner, and side 2 closes the triangle back to corner 0.
// The face must have a first loop with more than k coedges; nothing is checked here.
const RkCoEdge& CoEdgeOf(const RkFace& face, std::uint32_t k) {
    return *face.Loops().data[0]->CoEdges().data[k];
}

// Distinct edges and vertices of every coedge of the shell, and the coedges.
struct Census {
    // Edges and vertices are told apart by address, so two objects at the same place count twice.
    // That is how the tests notice sharing that was lost. A null pointer would count as a member
    // as well, hence the separate checks for it.
    std::set<const RkEdge*> edges;
    std::set<const RkVertex*> vertices;
    // Every use is listed, in order of face, loop and side, so a shared edge adds two entries here
    // and one to `edges`.
    std::vector<const RkCoEdge*> coedges;
};

Census Count(const RkShell& shell) {
    Census census;
    for (std::uint32_t f = 0; f < shell.Faces().size; ++f) {
        const RkFace& face = *shell.Faces().data[f];
        for (std::uint32_t l = 0; l < face.Loops().size; ++l) {
            const RkLoop& loop = *face.Loops().data[l];
            for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
                const RkCoEdge& coedge = *loop.CoEdges().data[k];
                census.coedges.push_back(&coedge);
                census.edges.insert(coedge.Edge().GetPointer());
                census.vertices.insert(coedge.StartVertex().GetPointer());
                census.vertices.insert(coedge.EndVertex().GetPointer());
            }
        }
    }
    return census;
}

// ---------------------------------------------------------------------------
// Edge numbers

TEST(TessDataConversionParameter, EdgesAreNumberedInFirstMeetingOrderAndRecordedOnceAtTheirLowerPoint) {
    // Ten points allow coordinate indices up to 27 for the start of a point.
    RkTessDataConversionParameter parameter(10);
    struct Step {
        std::uint32_t from;
        std::uint32_t to;
        std::uint32_t number;
    };
    // Point numbers; the calls take coordinate indices (3 per point).
    const std::vector<Step> steps = {{0, 1, 0}, {1, 2, 1}, {0, 2, 2}, {2, 0, 2}, {1, 0, 0},
                                     {7, 3, 3}, {3, 7, 3}, {9, 3, 4}, {2, 1, 1}};
    // The nine calls name five different pairs. A pair keeps the number of its first call in
    // either direction: 7-3 gets 3, and 3-7 then returns 3 without using a new number.
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.from) + "-" + std::to_string(s.to));
        EXPECT_EQ(parameter.GetEdgeNumber(3 * s.from, 3 * s.to), s.number);
    }
    EXPECT_EQ(parameter.nextEdgeNumber, 5u);
    struct Entry {
        std::uint32_t list;
        std::vector<std::uint32_t> pairs;  // higher point, number, ...
    };
    // A pair lies in the list of its lower point alone. 7-3 and 9-3 are both in list 3, as (7, 3)
    // and (9, 4), while lists 7 and 9 stay empty.
    const std::vector<Entry> lists = {{0, {1, 0, 2, 2}}, {1, {2, 1}}, {2, {}}, {3, {7, 3, 9, 4}}, {7, {}}, {9, {}}};
    for (const Entry& e : lists) {
        SCOPED_TRACE("list " + std::to_string(e.list));
        const RkgArray<PointEdgeEntry>& list = parameter.pointEdgeLists.data[e.list];
        std::vector<std::uint32_t> got;
        for (std::uint32_t i = 0; i < list.size; ++i) {
            got.push_back(list.data[i].higherPoint);
            got.push_back(list.data[i].edgeNumber);
        }
        EXPECT_EQ(got, e.pairs);
    }
    // Index 30 is point 10, one past the last, whichever end it is.
    EXPECT_THROW(parameter.GetEdgeNumber(30, 0), RkStrongAssertFailed);
    // The bound is checked for both ends, and a refused call must not use up a number, as the next
    // line shows.
    EXPECT_THROW(parameter.GetEdgeNumber(0, 30), RkStrongAssertFailed);
    EXPECT_EQ(parameter.nextEdgeNumber, 5u);
}

// Random pairs, repeated and reversed, against a plain map: the numbers and
// every point's list match it while the lists' storage comes from the
// parameter's own arena, the caller's arrays stay on the heap, and the
// arena's chunks go back with the parameter.
TEST(TessDataConversionParameter, RandomPairsNumberLikeAMapWhileTheListsLieInTheParametersArena) {
    using palvex::detail::IsObjectArenaBlock;
    using palvex::detail::ObjectArenaChunksInUse;
    // Arenas may not be in use at all. The check on the lists' storage compares with this value,
    // so the test holds either way.
    const bool served = palvex::detail::ObjectArenasServed();
    // Taken before the first parameter exists, so each round can show that its chunks went back.
    const std::uint64_t baseline = ObjectArenaChunksInUse();
    // A fixed seed gives the same pairs on each run.
    std::mt19937 random(7);
    // Two points give 40 calls over just three pairs, so nearly every call is a repeat. 3000
    // points give 60000 calls over about 4.5 million pairs, so most are new and the lists have to
    // grow.
    for (const std::uint32_t points : {2u, 17u, 3000u}) {
        SCOPED_TRACE(points);
        std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> reference;
        {
            // The parameter lives in an inner block so that it is destroyed before the chunk count
            // is compared.
            RkTessDataConversionParameter parameter(points);
            RkgArray<std::uint32_t> callers;
            for (std::uint32_t step = 0; step < 20 * points; ++step) {
                std::uint32_t a = random() % points;
                // The two ends may be equal. GetEdgeNumber gives such a pair a number like any
                // other; refusing it is left to AttachMeshEdge.
                std::uint32_t b = random() % points;
                const std::uint32_t number = parameter.GetEdgeNumber(3 * a, 3 * b);
                if (b < a) {
                    std::swap(a, b);
                }
                const auto next = static_cast<std::uint32_t>(reference.size());
                // `next` is the map's size before the insertion, which is the number a new pair
                // must get. For a known pair emplace changes nothing and returns the old entry, so
                // one comparison serves both cases.
                const auto found = reference.emplace(std::make_pair(a, b), next);
                ASSERT_EQ(number, found.first->second) << a << "-" << b;
                // This array grows in turn with the lists, so it would land in the arena if the
                // arena were left switched on between calls.
                callers.Append(number);
            }
            EXPECT_FALSE(IsObjectArenaBlock(callers.data)) << "the arena serves the lists alone";
            EXPECT_EQ(parameter.nextEdgeNumber, reference.size());
            std::map<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> listed;
            for (std::uint32_t p = 0; p < points; ++p) {
                const RkgArray<PointEdgeEntry>& list = parameter.pointEdgeLists.data[p];
                // A list that never got an entry need not have storage to ask about.
                if (list.size > 0) {
                    EXPECT_EQ(IsObjectArenaBlock(list.data), served) << "list " << p;
                }
                for (std::uint32_t i = 0; i < list.size; ++i) {
                    const PointEdgeEntry& entry = list.data[i];
                    // The insertion fails if a list names the same higher point twice.
                    EXPECT_TRUE(listed.emplace(std::make_pair(p, entry.higherPoint), entry.edgeNumber).second);
                }
            }
            // Equality in both directions: no pair is missing from the lists and none is in them
            // that was never asked for.
            EXPECT_EQ(listed, reference);
        }
        EXPECT_EQ(ObjectArenaChunksInUse(), baseline);
    }
}

TEST(TessDataConversionParameter, ParameterForNoPointsRefusesEveryLookup) {
    {
        // A parameter that is made and destroyed unused must cope with having no lists.
        RkTessDataConversionParameter parameter(0);
        EXPECT_EQ(parameter.pointEdgeLists.size, 0u);
    }
    RkTessDataConversionParameter parameter(0);
    EXPECT_THROW(parameter.GetEdgeNumber(0, 3), RkStrongAssertFailed);
    EXPECT_EQ(parameter.nextEdgeNumber, 0u);
    // The two finds only look into the maps, so they answer null where the numbering raises.
    EXPECT_EQ(parameter.FindCoEdge(0), nullptr);
    EXPECT_EQ(parameter.FindVertex(0), nullptr);
}

TEST(TessDataConversionParameter, StoredCoEdgeIsReplacedAndVerticesMustBeTopologyItems) {
    RkTessDataConversionParameter parameter(4);
    const RkgCountedPtr<RkCoEdge> first(new RkCoEdge);
    const RkgCountedPtr<RkCoEdge> second(new RkCoEdge);
    EXPECT_EQ(parameter.FindCoEdge(2), nullptr);
    parameter.SetCoEdge(2, first.GetPointer());
    // The entry is overwritten, not chained: the map still has one entry, and the first coedge can
    // no longer be reached through it.
    parameter.SetCoEdge(2, second.GetPointer());
    EXPECT_EQ(parameter.FindCoEdge(2), second.GetPointer());
    EXPECT_EQ(parameter.edgeMap.GetCount(), 1u);

    const RkgCountedPtr<RkUniqueVertex> vertex(new RkUniqueVertex(Point3(1, 2, 3), 0.0));
    // The map keeps the address as a plain integer and so holds no reference. Whoever stores a
    // vertex must keep it alive for as long as it can be looked up.
    parameter.vertexMap[9] = reinterpret_cast<std::uintptr_t>(vertex.GetPointer());
    EXPECT_EQ(parameter.FindVertex(9), vertex.GetPointer());
    EXPECT_EQ(parameter.FindVertex(3), nullptr);
    // A key that is present with address zero reads the same as a missing key.
    parameter.vertexMap[6] = 0;
    EXPECT_EQ(parameter.FindVertex(6), nullptr);
}

// ---------------------------------------------------------------------------
// Attaching and detaching

// (i, 10 i, i * i) for point i: no three of them on a line.
RkgArray<float> CurvePoints(std::uint32_t n) {
    std::vector<P> points;
    for (std::uint32_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        // x and y alone would put the points on one line; the square in z takes them off it, so
        // any three span a plane. The points are (0, 0, 0), (1, 10, 1), (2, 20, 4), (3, 30, 9).
        points.push_back({f, 10 * f, f * f});
    }
    return Coordinates(points);
}

TEST(MeshEdgeSharing, NeighbourTrianglesShareTheirEdgeAndVertices) {
    const RkgArray<float> points = CurvePoints(4);
    RkTessDataConversionParameter parameter(4);
    const RkgCountedPtr<RkFace> first(new RkFace);
    const RkgCountedPtr<RkFace> second(new RkFace);
    std::uint8_t orientation = 0;
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(0, 3, 6), *first, orientation, parameter), 0u);
    EXPECT_EQ(orientation, 1);
    // The triangles are points (0, 1, 2) and (2, 1, 3). The second runs along side 1-2 backwards,
    // as neighbours with the same winding do.
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(6, 3, 9), *second, orientation, parameter), 0u);

    std::set<const RkEdge*> edges;
    std::set<const RkVertex*> vertices;
    for (const RkFace* face : {first.GetPointer(), second.GetPointer()}) {
        EXPECT_EQ(face->GetOuterLoopIndex(), 0);
        for (std::uint32_t k = 0; k < 3; ++k) {
            edges.insert(CoEdgeOf(*face, k).Edge().GetPointer());
            vertices.insert(CoEdgeOf(*face, k).StartVertex().GetPointer());
            vertices.insert(CoEdgeOf(*face, k).EndVertex().GetPointer());
        }
    }
    // Six sides with one in common make five edges, and two of the six corners are shared, which
    // leaves four vertices.
    EXPECT_EQ(edges.size(), 5u);
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ(edges.count(nullptr), 0u);
    EXPECT_EQ(vertices.count(nullptr), 0u);
    EXPECT_EQ(parameter.nextEdgeNumber, 5u);

    // First triangle's side 3 -> 6 and second's side 6 -> 3.
    const RkCoEdge& along = CoEdgeOf(*first, 1);
    const RkCoEdge& against = CoEdgeOf(*second, 0);
    EXPECT_EQ(along.Edge().GetPointer(), against.Edge().GetPointer());
    // The flag is 1 when the loop runs along the edge from its lower to its higher index and 0
    // when it runs against it, so the two uses of a shared side differ.
    EXPECT_EQ(along.GetOrientationWithLoop(), 1);
    EXPECT_EQ(against.GetOrientationWithLoop(), 0);
    EXPECT_EQ(Ring(along), std::vector<const RkCoEdge*>{&against});
    EXPECT_EQ(Ring(against), std::vector<const RkCoEdge*>{&along});
    // Every edge runs from its lower to its higher index.
    ExpectPoint(VertexPoint(along.StartVertex()), 1, 10, 1);
    // The start and end vertices of a coedge are those of its edge and do not follow the loop's
    // direction. The side 9 -> 6 below therefore starts at index 6, the point (2, 20, 4).
    ExpectPoint(VertexPoint(along.EndVertex()), 2, 20, 4);
    const RkCoEdge& closing = CoEdgeOf(*second, 2);  // 9 -> 6
    EXPECT_EQ(closing.GetOrientationWithLoop(), 0);
    ExpectPoint(VertexPoint(closing.StartVertex()), 2, 20, 4);
    ExpectPoint(VertexPoint(closing.EndVertex()), 3, 30, 9);
    // The stored coedge of the shared edge is the later one.
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(3, 6)), &against);
    // Vertices sit under their coordinate index, not their point number.
    EXPECT_EQ(parameter.FindVertex(9), closing.EndVertex().GetPointer());
    EXPECT_EQ(parameter.FindVertex(3), along.StartVertex().GetPointer());
    EXPECT_EQ(parameter.vertexMap.GetCount(), 4u);
}

TEST(MeshEdgeSharing, RefusedSidesChangeNothing) {
    const RkgArray<float> points = CurvePoints(4);
    const float* data = points.data;
    RkTessDataConversionParameter parameter(4);
    const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
    // A side from a point to itself is refused before anything is touched: the coedge keeps
    // orientation 2, the value of one never attached, and no number, edge or vertex is recorded.
    EXPECT_EQ(AttachMeshEdge(parameter, &data, coedge.GetPointer(), 6, 6), -1);
    EXPECT_TRUE(coedge->Edge().IsNull());
    EXPECT_EQ(coedge->GetOrientationWithLoop(), 2);
    EXPECT_EQ(parameter.nextEdgeNumber, 0u);
    EXPECT_EQ(parameter.edgeMap.GetCount(), 0u);
    EXPECT_EQ(parameter.vertexMap.GetCount(), 0u);

    // An index whose point is not whole inside the points, and a null coedge.
    EXPECT_THROW(AttachMeshEdge(parameter, &data, coedge.GetPointer(), 0, 10), RkStrongAssertFailed);
    // The call gets a bare pointer, so the limit comes from the parameter's four points, that is
    // 12 floats. Index 12 is past the end. Index 10 falls in point 3, but its three values would
    // be elements 10 to 12, so it is refused too.
    EXPECT_THROW(AttachMeshEdge(parameter, &data, coedge.GetPointer(), 0, 12), RkStrongAssertFailed);
    EXPECT_THROW(AttachMeshEdge(parameter, &data, nullptr, 0, 3), RkStrongAssertFailed);
    EXPECT_EQ(parameter.vertexMap.GetCount(), 0u);
    EXPECT_EQ(parameter.edgeMap.GetCount(), 0u);

    // Exactly three indices.
    const RkgCountedPtr<RkFace> face(new RkFace);
    // The value 7 is one the call would not write, so finding it again shows that a refused call
    // leaves the output alone.
    std::uint8_t orientation = 7;
    RkgArray<std::uint32_t> four = Corners(0, 3, 6);
    four.Append(9);
    // A wrong number of indices is reported by the return value, not by a raise, and the face gets
    // no loop.
    EXPECT_EQ(Rk3DTessData::AddTriangleFace(points, four, *face, orientation, parameter), 0xFFFFFFFFu);
    EXPECT_EQ(face->Loops().size, 0u);
    EXPECT_EQ(orientation, 7);
}

TEST(MeshEdgeSharing, DetachingALoneFailedTriangleForgetsAllItMade) {
    const RkgArray<float> points = CurvePoints(3);
    const float* data = points.data;
    RkTessDataConversionParameter parameter(3);
    // Two sides attached, the third refused: the face failed.
    const RkgCountedPtr<RkFace> failed(new RkFace);
    // The loop is built by hand because a face that failed halfway is needed, with its first two
    // sides attached and the third not.
    const RkgCountedPtr<RkLoop> loop(new RkLoop);
    failed->SetLoopCount(1);
    failed->SetLoop(0, loop);
    const std::uint32_t sides[3][2] = {{0, 3}, {3, 6}, {6, 6}};
    for (const auto& side : sides) {
        const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
        // The loop takes the coedge before it is attached. It keeps the coedge alive after the
        // local pointer is gone, and it lets the detaching find each side through the face, the
        // refused one included.
        loop->AddCoEdge(coedge);
        (void)AttachMeshEdge(parameter, &data, coedge.GetPointer(), side[0], side[1]);
    }
    const RkVertex* oldVertex = parameter.FindVertex(3);
    ASSERT_NE(oldVertex, nullptr);
    DetachMeshFace(parameter, *failed);
    // Numbers 0 and 1 belong to sides 0-3 and 3-6. No other face used them, so their entries go,
    // and the vertices go with them.
    EXPECT_EQ(parameter.FindCoEdge(0), nullptr);
    EXPECT_EQ(parameter.FindCoEdge(1), nullptr);
    for (const std::uint32_t index : {0u, 3u, 6u}) {
        EXPECT_EQ(parameter.FindVertex(index), nullptr) << index;
    }
    EXPECT_EQ(parameter.edgeMap.GetCount(), 0u);
    EXPECT_EQ(parameter.vertexMap.GetCount(), 0u);

    // The failed face is kept alive, so its objects are still there to
    // compare with: the triangle made later has its own under the old numbers.
    const RkgCountedPtr<RkFace> later(new RkFace);
    std::uint8_t orientation = 0;
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(0, 3, 6), *later, orientation, parameter), 0u);
    // Detaching clears the maps but not the numbering. Sides 0-3 and 3-6 get 0 and 1 again, and
    // only 6-0, which the failed face never reached, takes the new number 2.
    EXPECT_EQ(parameter.nextEdgeNumber, 3u);
    EXPECT_EQ(parameter.FindCoEdge(0), &CoEdgeOf(*later, 0));
    EXPECT_EQ(parameter.FindCoEdge(1), &CoEdgeOf(*later, 1));
    EXPECT_NE(CoEdgeOf(*later, 0).Edge().GetPointer(), CoEdgeOf(*failed, 0).Edge().GetPointer());
    EXPECT_NE(parameter.FindVertex(3), oldVertex);
    // The new side must not be linked to the failed face's coedge, which still exists at this
    // point.
    EXPECT_TRUE(Ring(CoEdgeOf(*later, 0)).empty());
}

TEST(MeshEdgeSharing, DetachingAFailedNeighbourKeepsWhatEarlierTrianglesMade) {
    const RkgArray<float> points = CurvePoints(4);
    const float* data = points.data;
    RkTessDataConversionParameter parameter(4);
    const RkgCountedPtr<RkFace> kept(new RkFace);
    std::uint8_t orientation = 0;
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(0, 3, 6), *kept, orientation, parameter), 0u);
    const RkCoEdge* keptSide = &CoEdgeOf(*kept, 1);  // 3 -> 6
    // The pair is known from the first triangle, so this reads its number and makes none.
    const std::uint32_t shared = parameter.GetEdgeNumber(3, 6);
    const RkVertex* v3 = parameter.FindVertex(3);
    const RkVertex* v6 = parameter.FindVertex(6);

    // 6 -> 3 shares the edge and both its vertices, 3 -> 9 makes vertex 9,
    // the closing side is refused.
    {
        // The failed face lives in an inner block. Its destruction at the closing brace is what
        // takes its coedge out of the ring of the kept side.
        RkgCountedPtr<RkFace> failed(new RkFace);
        const RkgCountedPtr<RkLoop> loop(new RkLoop);
        failed->SetLoopCount(1);
        failed->SetLoop(0, loop);
        const std::uint32_t sides[3][2] = {{6, 3}, {3, 9}, {9, 9}};
        std::vector<std::int32_t> results;
        for (const auto& side : sides) {
            const RkgCountedPtr<RkCoEdge> coedge(new RkCoEdge);
            loop->AddCoEdge(coedge);
            results.push_back(AttachMeshEdge(parameter, &data, coedge.GetPointer(), side[0], side[1]));
        }
        EXPECT_EQ(results, (std::vector<std::int32_t>{0, 0, -1}));
        // Attaching has moved the entry to the failed face's coedge, so detaching has to hand it
        // back and not just delete it.
        EXPECT_EQ(parameter.FindCoEdge(shared), &CoEdgeOf(*failed, 0));
        ASSERT_NE(parameter.FindVertex(9), nullptr);
        DetachMeshFace(parameter, *failed);
        // Gone from the ring once destroyed.
    }
    // The entry is again the first triangle's coedge. Were it removed, a later neighbour would
    // find no edge here and make a second one; were it left alone, it would point at a destroyed
    // coedge.
    EXPECT_EQ(parameter.FindCoEdge(shared), keptSide);
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(3, 9)), nullptr);
    // Vertices 3 and 6 were there before the failed face and stay the same objects. Vertex 9 was
    // made by that face and goes.
    EXPECT_EQ(parameter.FindVertex(3), v3);
    EXPECT_EQ(parameter.FindVertex(6), v6);
    EXPECT_NE(parameter.FindVertex(0), nullptr);
    EXPECT_EQ(parameter.FindVertex(9), nullptr);
    EXPECT_TRUE(Ring(*keptSide).empty());

    // A later neighbour over the same side joins the kept coedge.
    const RkgCountedPtr<RkFace> later(new RkFace);
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(6, 3, 9), *later, orientation, parameter), 0u);
    // The ring has the new neighbour as its one other member, so no trace of the failed coedge is
    // left in it.
    EXPECT_EQ(Ring(*keptSide), std::vector<const RkCoEdge*>{&CoEdgeOf(*later, 0)});
    EXPECT_EQ(CoEdgeOf(*later, 1).StartVertex().GetPointer(), v3);
    // Vertex 9 was made again by the later triangle, which brings the count back to four.
    EXPECT_EQ(parameter.vertexMap.GetCount(), 4u);
}

// Once a later loop was attached, an earlier face gives back only the edge
// entries it still holds; its vertices may serve the later face and stay.
TEST(MeshEdgeSharing, DetachingAnEarlierFaceGivesBackItsOwnEdgeEntries) {
    const RkgArray<float> points = CurvePoints(4);
    RkTessDataConversionParameter parameter(4);
    const RkgCountedPtr<RkFace> earlier(new RkFace);
    const RkgCountedPtr<RkFace> later(new RkFace);
    std::uint8_t orientation = 0;
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(0, 3, 6), *earlier, orientation, parameter), 0u);
    ASSERT_EQ(Rk3DTessData::AddTriangleFace(points, Corners(6, 3, 9), *later, orientation, parameter), 0u);
    DetachMeshFace(parameter, *earlier);
    // Sides 0-3 and 6-0 belong to the earlier face alone, so their entries go. The entry of 3-6
    // had already passed to the later face and must not be touched.
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(0, 3)), nullptr);
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(6, 0)), nullptr);
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(3, 6)), &CoEdgeOf(*later, 0));
    EXPECT_EQ(parameter.FindCoEdge(parameter.GetEdgeNumber(3, 9)), &CoEdgeOf(*later, 1));
    // Vertex 0 serves only the earlier face and is kept all the same.
    EXPECT_EQ(parameter.vertexMap.GetCount(), 4u);
}

TEST(MeshEdgeSharing, DetachRefusesNullEntries) {
    RkTessDataConversionParameter parameter(2);
    EXPECT_THROW(DetachMeshCoEdge(parameter, nullptr), RkStrongAssertFailed);
    const RkgCountedPtr<RkFace> face(new RkFace);
    // The count makes room for one loop but none is set, so the face has a null entry.
    face->SetLoopCount(1);
    EXPECT_THROW(DetachMeshFace(parameter, *face), RkStrongAssertFailed);
    // A coedge never attached changes nothing.
    const RkgCountedPtr<RkCoEdge> stored(new RkCoEdge);
    parameter.SetCoEdge(0, stored.GetPointer());
    const RkgCountedPtr<RkCoEdge> stranger(new RkCoEdge);
    // A coedge without an edge has no entry to give back, so the one stored under number 0, which
    // belongs to another coedge, stays.
    DetachMeshCoEdge(parameter, stranger.GetPointer());
    EXPECT_EQ(parameter.FindCoEdge(0), stored.GetPointer());
}

// ---------------------------------------------------------------------------
// The 3D tessellation into B-rep

using Triangle = std::vector<std::uint32_t>;  // point numbers

// One face record per list of triangles (plain triangle kind), with the
// record's line attributes.
struct MeshFace {
    // The corners are point numbers; BuildMesh turns them into coordinate indices.
    std::vector<Triangle> triangles;
    // As the expected values below show, the first entry is given to each face made from the
    // record, and a record without entries gives 0xFFFF.
    std::vector<std::uint16_t> styles;
};

void BuildMesh(Rk3DTessData& tess, const std::vector<P>& points, const std::vector<MeshFace>& faces) {
    tess.Coordinates() = Coordinates(points);
    // Each record names where its entries begin in the shared index array, so the position is
    // carried on from record to record.
    std::uint32_t start = tess.triangulatedIndices.size;
    for (const MeshFace& face : faces) {
        facetest::FaceRow row;
        row.kinds = 0x0002;
        row.sizes = {static_cast<std::uint32_t>(face.triangles.size())};
        row.start = start;
        for (const Triangle& triangle : face.triangles) {
            for (const std::uint32_t v : triangle) {
                // A corner takes two entries: 0 for the one normal appended at the end, then its
                // coordinate index. Triangle (0, 1, 2) becomes 0, 0, 0, 3, 0, 6, so a triangle
                // moves `start` on by six.
                row.entries.push_back(0);
                row.entries.push_back(3 * v);
            }
        }
        start += static_cast<std::uint32_t>(row.entries.size());
        const std::uint32_t f = facetest::AddFace(tess, row);
        // The styles are filled in after the record exists, through the index AddFace returned.
        facetest::Fill(tess.faceRecords.data[f].lineAttributes, face.styles);
    }
    tess.normals.Append(0.0f);
    tess.normals.Append(0.0f);
    tess.normals.Append(1.0f);
}

// The shell pointer is not counted and points into the B-rep, so it is good only while `brep` is
// held. Tests keep the whole struct for that reason.
struct Converted {
    RkgCountedPtr<RkBrepData> brep;
    const RkShell* shell = nullptr;
};

// The shell is made closed; linking its coedges then settles whether every
// side found a neighbour.
Converted Convert(Rk3DTessData& tess, bool closed = false) {
    RkBrepData* raw = nullptr;
    EXPECT_EQ(tess.ConvertToBrepData(nullptr, raw), 0u);
    Converted out;
    out.brep = raw;
    // After a failed conversion there is nothing to look into. The shell stays null, and callers
    // assert on that before using it.
    if (raw == nullptr) {
        ADD_FAILURE() << "no B-rep";
        return out;
    }
    EXPECT_EQ(raw->Connexes().size, 1u);
    const RkConnex& connex = *raw->Connexes().data[0];
    EXPECT_EQ(connex.Shells().size, 1u);
    out.shell = connex.Shells().data[0].GetPointer();
    // Triangles that leave a side without a neighbour give an open shell, which is the default
    // expected here.
    EXPECT_EQ(out.shell->IsClosed(), closed);
    const RkTopoContext* context = raw->TopoContext().GetPointer();
    EXPECT_NE(context, nullptr);
    if (context != nullptr) {
        EXPECT_DOUBLE_EQ(context->GetTolerance(), 0.0001);
    }
    return out;
}

std::uint16_t StyleOf(const RkFace& face) {
    const RkSpecificBaseData* record = face.GetSpecificBaseData();
    EXPECT_NE(record, nullptr);
    // A missing record has already failed the test above; the 0 merely avoids reading through
    // null.
    return record != nullptr ? record->GetLineStyleIndex() : 0;
}

TEST(Rk3DTessDataBrep, TwoTrianglesSharingAnEdgeBecomeTwoLinkedFaces) {
    Rk3DTessData tess;
    // A unit square cut along the side 1-2. The second triangle runs that side backwards, and both
    // come from one record with style 5.
    BuildMesh(tess, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {{{{0, 1, 2}, {2, 1, 3}}, {5}}});
    const Converted c = Convert(tess);
    ASSERT_NE(c.shell, nullptr);
    ASSERT_EQ(c.shell->Faces().size, 2u);
    const Census census = Count(*c.shell);
    EXPECT_EQ(census.edges.size(), 5u);
    EXPECT_EQ(census.vertices.size(), 4u);
    for (std::uint32_t f = 0; f < 2; ++f) {
        const RkFace& face = *c.shell->Faces().data[f];
        // The shell takes each face in its own sense.
        EXPECT_EQ(c.shell->FaceOrientations().data[f], 1);
        EXPECT_EQ(face.Loops().size, 1u);
        EXPECT_EQ(face.GetOuterLoopIndex(), 0);
        EXPECT_FALSE(face.Surface().IsNull());
        EXPECT_EQ(StyleOf(face), 5);
        EXPECT_EQ(face.GetSpecificBaseData()->GetLayerIndex(), 0);
    }
    const RkCoEdge& along = CoEdgeOf(*c.shell->Faces().data[0], 1);    // 1 -> 2
    const RkCoEdge& against = CoEdgeOf(*c.shell->Faces().data[1], 0);  // 2 -> 1
    EXPECT_EQ(Ring(along), std::vector<const RkCoEdge*>{&against});
    // Being in one ring is not enough: the two uses must also run opposite ways along the one
    // edge.
    EXPECT_NE(along.GetOrientationWithLoop(), against.GetOrientationWithLoop());
    EXPECT_EQ(along.Edge().GetPointer(), against.Edge().GetPointer());
}

TEST(Rk3DTessDataBrep, TrianglesThatCannotBeFacesAreLeftOutAndStylesFollowTheirRecords) {
    struct Case {
        const char* name;
        std::vector<MeshFace> faces;
        std::vector<std::uint16_t> styles;  // one per face made
        std::uint32_t edges;
        std::uint32_t vertices;
    };
    const std::vector<P> points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {1, 1, 0}};
    // The first and second cases drop one triangle and keep (0, 1, 2), with 3 edges and 3
    // vertices. In the third the two faces meet only in point 1, which makes 6 edges and 5
    // vertices. In the fourth three triangles share sides 1-2 and 1-4, so 9 sides make 7 edges.
    // Points 0, 1 and 3 lie on the x axis, which is what makes a triangle of them collinear.
    const std::vector<Case> cases = {
        {"repeated index", {{{{0, 1, 1}, {0, 1, 2}}, {3}}}, {3}, 3, 3},
        {"collinear", {{{{0, 1, 3}, {0, 1, 2}}, {}}}, {0xFFFF}, 3, 3},
        {"collinear record, then a styled one", {{{{0, 3, 1}}, {}}, {{{0, 1, 2}, {1, 3, 4}}, {8, 9}}}, {8, 8}, 6, 5},
        {"styles per record", {{{{0, 1, 2}}, {4, 6}}, {{{1, 4, 2}}, {}}, {{{1, 3, 4}}, {7}}}, {4, 0xFFFF, 7}, 7, 5},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Rk3DTessData tess;
        BuildMesh(tess, points, k.faces);
        const Converted c = Convert(tess);
        ASSERT_NE(c.shell, nullptr);
        std::vector<std::uint16_t> styles;
        for (std::uint32_t f = 0; f < c.shell->Faces().size; ++f) {
            styles.push_back(StyleOf(*c.shell->Faces().data[f]));
        }
        // In the third case the first record gives no face. Its successor's faces must still carry
        // 8, so the style follows the record and not the number of faces made so far.
        EXPECT_EQ(styles, k.styles);
        const Census census = Count(*c.shell);
        EXPECT_EQ(census.edges.size(), k.edges);
        EXPECT_EQ(census.vertices.size(), k.vertices);
        EXPECT_EQ(census.edges.count(nullptr), 0u);
    }
}

TEST(Rk3DTessDataBrep, EmptyTessellationGivesAnEmptyClosedShell) {
    Rk3DTessData tess;
    // With no coedge there is no side without a neighbour, so the shell stays closed.
    const Converted c = Convert(tess, true);
    ASSERT_NE(c.shell, nullptr);
    EXPECT_EQ(c.shell->Faces().size, 0u);
    // Records without triangles change nothing.
    Rk3DTessData records;
    // The record has a style but a triangle count of 0.
    BuildMesh(records, {{0, 0, 0}}, {{{}, {2}}});
    const Converted d = Convert(records, true);
    ASSERT_NE(d.shell, nullptr);
    EXPECT_EQ(d.shell->Faces().size, 0u);
}

// tess_tetra.prc's mesh.
TEST(Rk3DTessDataBrep, ClosedTetrahedronSharesEveryEdgeBetweenTwoFaces) {
    Rk3DTessData tess;
    // The triangles are wound alike, so each side is run once in each direction: 0 -> 2 in the
    // first triangle and 2 -> 0 as the closing side of the third.
    BuildMesh(tess, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
              {{{{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}}, {0}}});
    const Converted c = Convert(tess, true);
    ASSERT_NE(c.shell, nullptr);
    EXPECT_EQ(c.shell->Faces().size, 4u);
    const Census census = Count(*c.shell);
    EXPECT_EQ(census.edges.size(), 6u);
    EXPECT_EQ(census.vertices.size(), 4u);
    // Four triangles with three sides each make 12 coedges, two for each of the six edges.
    ASSERT_EQ(census.coedges.size(), 12u);
    for (const RkCoEdge* coedge : census.coedges) {
        const std::vector<const RkCoEdge*> ring = Ring(*coedge);
        ASSERT_EQ(ring.size(), 1u);
        EXPECT_EQ(ring[0]->Edge().GetPointer(), coedge->Edge().GetPointer());
        EXPECT_NE(ring[0]->GetOrientationWithLoop(), coedge->GetOrientationWithLoop());
        // The partner must belong to another triangle, not to another side of the same one.
        EXPECT_NE(ring[0]->GetLoop(), coedge->GetLoop());
    }
}

// Fans and strips are split into their triangles like the iterator gives
// them: a strip of four points is two faces on one shared edge.
TEST(Rk3DTessDataBrep, StripsBecomeOneFacePerTriangle) {
    Rk3DTessData tess;
    tess.Coordinates() = Coordinates({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    facetest::FaceRow row;
    row.kinds = 0x0008;
    // One strip, then its number of points. The entries are pairs as in BuildMesh, so four points
    // take eight of them.
    row.sizes = {1, 4};
    row.entries = {0, 0, 0, 3, 0, 6, 0, 9};
    facetest::AddFace(tess, row);
    tess.normals.Append(0.0f);
    tess.normals.Append(0.0f);
    tess.normals.Append(1.0f);
    const Converted c = Convert(tess);
    ASSERT_NE(c.shell, nullptr);
    EXPECT_EQ(c.shell->Faces().size, 2u);
    const Census census = Count(*c.shell);
    // The strip's triangles have points 1 and 2 in common, so six sides make five edges.
    EXPECT_EQ(census.edges.size(), 5u);
    EXPECT_EQ(census.vertices.size(), 4u);
    // The record was given no line attributes.
    EXPECT_EQ(StyleOf(*c.shell->Faces().data[0]), 0xFFFF);
}

// Two points 1e-13 apart under a large triangle: its normal is sound but
// the short side has no segment, so the triangle fails after attaching its
// first two sides. What it shared with the earlier triangle stays shared.
TEST(Rk3DTessDataBrep, FailedTriangleLeavesEarlierEdgesAndVerticesShared) {
    const std::vector<P> points = {{0, 0, 0},     {0, 1e6f, 0}, {-1, 0, 0},
                                   {1e-13f, 0, 0}, {1, 1, 0},    {1, -1, 0}};
    Rk3DTessData tess;
    // (2, 0, 1) is kept; (0, 1, 3) shares side 0-1 and fails on 3-0; (3, 4, 1)
    // reuses point 3 and side 1-3; (1, 0, 5) shares side 0-1 again.
    BuildMesh(tess, points, {{{{2, 0, 1}, {0, 1, 3}, {3, 4, 1}, {1, 0, 5}}, {}}});
    // Triangle (0, 1, 3) has a cross product of about 1e6 * 1e-13 = 1e-7, enough for a normal,
    // while its side 3-0 is just 1e-13 long.
    const Converted c = Convert(tess);
    ASSERT_NE(c.shell, nullptr);
    ASSERT_EQ(c.shell->Faces().size, 3u);
    const Census census = Count(*c.shell);
    EXPECT_EQ(census.vertices.size(), 6u);
    // The first kept triangle makes 3 edges, (3, 4, 1) makes 3 more, and (1, 0, 5) adds 2 because
    // its side 1-0 exists already.
    EXPECT_EQ(census.edges.size(), 8u);
    const RkCoEdge& first = CoEdgeOf(*c.shell->Faces().data[0], 1);  // 0 -> 1
    const RkCoEdge& last = CoEdgeOf(*c.shell->Faces().data[2], 0);   // 1 -> 0
    // The failed triangle had joined this ring between the two. It must be gone, and the last
    // triangle must have found the first one's edge again.
    EXPECT_EQ(Ring(first), std::vector<const RkCoEdge*>{&last});
    EXPECT_EQ(first.Edge().GetPointer(), last.Edge().GetPointer());
    EXPECT_EQ(first.GetOrientationWithLoop(), 1);
    EXPECT_EQ(last.GetOrientationWithLoop(), 0);
    // Point 1's vertex is the first triangle's in the two later ones.
    const RkVertex* p1 = first.EndVertex().GetPointer();
    // Side 2 of that face runs 1 -> 3, the same direction as its edge, so the start vertex is
    // point 1.
    EXPECT_EQ(CoEdgeOf(*c.shell->Faces().data[1], 2).StartVertex().GetPointer(), p1);  // 1 -> 3: edge 1-3
}

TEST(Rk3DTessDataBrep, PointIndexOutsideTheCoordinatesRaises) {
    Rk3DTessData tess;
    // Point 3 becomes coordinate index 9, just past the nine floats of three points. The triangle
    // before it is good, so the raise comes when part of the B-rep has been built.
    BuildMesh(tess, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{{{0, 1, 2}, {0, 1, 3}}, {}}});
    RkBrepData* raw = nullptr;
    EXPECT_THROW(tess.ConvertToBrepData(nullptr, raw), RkStrongAssertFailed);
    // The output is not set on a raise, so the caller never receives a half-built B-rep.
    EXPECT_EQ(raw, nullptr);
}

}  // namespace

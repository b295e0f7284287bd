// Edges of poly B-rep entities as curves: one selected edge of one entity,
// and the wireframe of the whole data as a geometric set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "geometry/RkCurve.h"
#include "model/RkGeometricSet.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgLine.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "meshgeometry/PolyBrepEdgeCurves.h"
#include "tessellation/polybrep/PolyBrepEntityEdgeCurves.h"

namespace {

// Point i is (i, i * i, 0) unless given: an end names its point.
RkgCountedPtr<RkPoolOfPoints> Parabola(std::uint32_t n) {
    // The x of a point is its number, which lets Ends read point numbers back from a curve.
    // Distinct points lie at least 1 apart, so no tolerance used with this pool can merge them.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t i = 0; i < n; ++i) {
        pool->AddPoint(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
    }
    return pool;
}

RkgCountedPtr<RkPoolOfPoints> MakePool(const std::vector<Point3>& points) {
    // Coordinates are narrowed to float here, so small gaps between points survive only roughly:
    // 1.000004 becomes the nearest float.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (const Point3& p : points) {
        pool->AddPoint(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
    }
    return pool;
}

template <class Entity>
Entity WithPairs(const std::vector<std::uint32_t>& points) {
    // Point numbers become coordinate offsets: 5 is stored as 15. The normal offset is 0
    // throughout, since the pools built here are given no normals.
    Entity e;
    for (const std::uint32_t p : points) {
        e.Indices.Append(PointNormalIndex{3 * p, 0});
    }
    return e;
}

template <class Entity>
Entity WithPoints(const std::vector<std::uint32_t>& points) {
    Entity e;
    for (const std::uint32_t p : points) {
        e.PointIndices.Append(3 * p);
    }
    return e;
}

template <class Face, class Loop>
Face WithLoops(const std::vector<Loop>& loops) {
    // Only the face type has to be named by the caller; the loop type follows from the argument
    // and must be the element type of that face's Loops.
    Face face;
    for (const Loop& loop : loops) {
        face.Loops.Append(loop);
    }
    return face;
}

RkgArray<PointNormalIndex> PairLoop(const std::vector<std::uint32_t>& points) {
    // A temporary fan serves just to build the index array, which has the same type as a poly-face
    // loop.
    return WithPairs<RkTriangleFan>(points).Indices;
}

RkgArray<std::uint32_t> PointLoop(const std::vector<std::uint32_t>& points) {
    return WithPoints<RkTriangleFanNoNormal>(points).PointIndices;
}

TriangleIndices Triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleIndices t;
    // SetPoints takes offsets, hence the factor 3, while callers of this helper give point
    // numbers.
    t.SetPoints(3 * a, 3 * b, 3 * c);
    return t;
}

TriangleOneNormal OneNormal(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    TriangleOneNormal t;
    t.SetPoints(3 * a, 3 * b, 3 * c);
    return t;
}

// The point numbers at the curve's ends on the parabola, or (-1, -1).
std::pair<int, int> Ends(const RkgCountedPtr<RkgCurve>& curve) {
    Point3 a;
    Point3 b;
    // A missing curve and one that cannot give its ends both yield (-1, -1), a pair that no two
    // points of the parabola can give.
    if (!curve || curve->GetEndPoints(a, b) != 0) {
        return {-1, -1};
    }
    // Adding half a unit away from zero before the cast rounds to the nearest whole number: 2.9999
    // gives 3, and -5 gives -5 after passing through -5.5.
    return {static_cast<int>(a.x + (a.x < 0 ? -0.5 : 0.5)), static_cast<int>(b.x + (b.x < 0 ? -0.5 : 0.5))};
}

using EdgeCall = std::int32_t (*)(const RkgCountedPtr<RkPoolOfPoints>&, std::uint32_t, std::uint32_t,
                                  RkgCountedPtr<RkgCurve>&);

// The numbers a and b are the two selectors handed to the call: for poly faces the loop and the
// side, for the other kinds only b counts. A status other than 0 just means failure, and ends is
// then not looked at.
struct EdgeCase {
    std::string name;
    std::uint32_t a;
    std::uint32_t b;
    std::int32_t status;
    std::pair<int, int> ends;
};

// Each case through both forms of the kind; a failure leaves out as it was.
void RunEdgeCases(const std::vector<EdgeCase>& cases, EdgeCall withNormals, EdgeCall oneNormal,
                  std::uint32_t points) {
    const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(points);
    RkgCountedPtr<RkgCurve> marker;
    // The marker's ends read as (-5, -6), which no expected result contains, so a call that
    // reports success without setting its output is caught by the comparison of ends.
    ASSERT_EQ(MakeLineSegment(Point3(-5, 0, 0), Point3(-6, 0, 0), 3, marker), 0);
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const EdgeCall call : {withNormals, oneNormal}) {
            // The output starts from the marker again for each call, so a result of the first form
            // cannot pass for one of the second.
            RkgCountedPtr<RkgCurve> out = marker;
            const std::int32_t status = call(pool, c.a, c.b, out);
            if (c.status == 0) {
                EXPECT_EQ(status, 0);
                EXPECT_EQ(Ends(out), c.ends);
            } else {
                EXPECT_NE(status, 0);
                // The pointer itself is compared: after a failure the output must still hold the
                // same object, not an equal curve or null.
                EXPECT_EQ(out.GetPointer(), marker.GetPointer());
            }
        }
    }
}

TEST(PolyBrepEntityEdgeCurves, PolyFaceEdgesAreLoopSides) {
    // Loop 0 is 1, 2, 3, 4; loop 1 is 5, 6, 7, 5 (stored closed); loop 2
    // has two entries.
    static const std::vector<std::vector<std::uint32_t>> loops = {{1, 2, 3, 4}, {5, 6, 7, 5}, {8, 9}};
    // EdgeCall is a plain function pointer, so the lambda may not capture anything. It can read
    // the loops because they are static.
    const EdgeCall withNormals = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                    RkgCountedPtr<RkgCurve>& out) {
        std::vector<RkgArray<PointNormalIndex>> pairLoops;
        for (const auto& l : loops) {
            pairLoops.push_back(PairLoop(l));
        }
        return CreateEdgeCurve(WithLoops<RkPolyFace>(pairLoops), pool, a, b, out);
    };
    const EdgeCall oneNormal = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                  RkgCountedPtr<RkgCurve>& out) {
        std::vector<RkgArray<std::uint32_t>> pointLoops;
        for (const auto& l : loops) {
            pointLoops.push_back(PointLoop(l));
        }
        return CreateEdgeCurve(WithLoops<RkPolyFaceNoNormal>(pointLoops), pool, a, b, out);
    };
    // Side b joins entry b to the next one, and the last side returns to entry 0: in 1, 2, 3, 4
    // side 3 is 4 to 1. In the closed loop 5, 6, 7, 5 side 3 would join 5 to itself, so it starts
    // from 7 instead. Side 4 is refused and does not wrap round to side 0. Ten points cover the
    // highest number used, 9.
    RunEdgeCases(
        {
            {"first side", 0, 0, 0, {1, 2}},
            {"a middle side", 0, 2, 0, {3, 4}},
            {"the closing side", 0, 3, 0, {4, 1}},
            {"second loop, first side", 1, 0, 0, {5, 6}},
            {"closing side of a loop stored closed: the one before the repeat", 1, 3, 0, {7, 5}},
            {"side past the loop", 0, 4, -1, {}},
            {"loop index equal to the loop count", 3, 0, -1, {}},
            {"a loop of two entries", 2, 0, -1, {}},
        },
        withNormals, oneNormal, 10);
}

TEST(PolyBrepEntityEdgeCurves, TriangleEdgesAreItsThreeSides) {
    // The corners are out of numerical order, so mixing up a corner's position and its point
    // number would show: side 1 is 3 to 2. A triangle has no use for the first selector, so the
    // lambda drops it.
    const EdgeCall withNormals = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t, std::uint32_t b,
                                    RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(Triangle(1, 3, 2), pool, b, out);
    };
    const EdgeCall oneNormal = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t, std::uint32_t b,
                                  RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(OneNormal(1, 3, 2), pool, b, out);
    };
    // Side b runs from corner b to the next, and side 2 wraps to corner 0. Side 3 is refused, not
    // taken as side 0 again.
    RunEdgeCases(
        {
            {"side 0", 0, 0, 0, {1, 3}},
            {"side 1", 0, 1, 0, {3, 2}},
            {"side 2 back to corner 0", 0, 2, 0, {2, 1}},
            {"side 3", 0, 3, -1, {}},
        },
        withNormals, oneNormal, 4);
}

TEST(PolyBrepEntityEdgeCurves, FanEdgesAreSpokeRimAndSpoke) {
    // Fans over points 0..n-1 of the parabola; "last on centre" ends on a
    // copy of the centre (point 9 is moved onto point 0 below).
    static std::vector<std::uint32_t> vertices;
    // The fan is rebuilt from the static list at each call, so assigning vertices before a run
    // changes what both lambdas test.
    const EdgeCall withNormals = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                    RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(WithPairs<RkTriangleFan>(vertices), pool, a, b, out);
    };
    const EdgeCall oneNormal = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                  RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(WithPoints<RkTriangleFanNoNormal>(vertices), pool, a, b, out);
    };
    vertices = {0, 1, 2, 3, 4, 5};
    // The first selector is 7 in one case and 0 in the others, since a fan has no loops to choose
    // from. The rim leaves out the centre: 1-2-3-4-5 is one curve with ends 1 and 5.
    RunEdgeCases(
        {
            {"centre to vertex 1", 7, 0, 0, {0, 1}},
            {"the rim of four segments, chained", 0, 1, 0, {1, 5}},
            {"vertex n - 1 back to the centre", 0, 2, 0, {5, 0}},
            {"selector 3", 0, 3, -1, {}},
        },
        withNormals, oneNormal, 6);
    vertices = {0, 1, 2};
    RunEdgeCases({{"a fan of three: the rim is its one segment", 0, 1, 0, {1, 2}}}, withNormals, oneNormal, 3);
    vertices = {1};
    // With the centre alone, neither a spoke nor a rim can be formed, and both are failures. A fan
    // of two differs: its rim succeeds without a curve.
    RunEdgeCases({{"one vertex", 0, 0, -1, {}}, {"one vertex, rim", 0, 1, -1, {}}}, withNormals, oneNormal, 3);
}

TEST(PolyBrepEntityEdgeCurves, FanLastVertexOnTheCentreClosesFromTheOneBefore) {
    // Point 4 has its own offset but the coordinates of point 0, so it is recognised by position
    // and not by index.
    const RkgCountedPtr<RkPoolOfPoints> pool = MakePool({{0, 0, 0}, {1, 1, 0}, {2, 4, 0}, {3, 9, 0}, {0, 0, 0}});
    RkgCountedPtr<RkgCurve> out;
    // Going from vertex 4 to the centre would give an edge of no length, so the closing spoke
    // starts at the vertex before it and reads (3, 0).
    ASSERT_EQ(CreateEdgeCurve(WithPairs<RkTriangleFan>({0, 1, 2, 3, 4}), pool, 0, 2, out), 0);
    EXPECT_EQ(Ends(out), std::make_pair(3, 0));
    ASSERT_EQ(CreateEdgeCurve(WithPoints<RkTriangleFanNoNormal>({0, 1, 2, 3, 4}), pool, 0, 2, out), 0);
    EXPECT_EQ(Ends(out), std::make_pair(3, 0));
}

TEST(PolyBrepEntityEdgeCurves, AFanRimWithoutASegmentIsAnEdgeWithoutCurve) {
    const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(3);
    RkgCountedPtr<RkgCurve> out;
    // The output begins with a curve so that the next check can tell an output that was cleared
    // from one that was never touched.
    ASSERT_EQ(MakeLineSegment(Point3(-5, 0, 0), Point3(-6, 0, 0), 3, out), 0);
    // The rim goes from vertex 1 to the last vertex, which here is the same one. That counts as
    // success with an empty output, so a caller must test the curve as well as the status.
    EXPECT_EQ(CreateEdgeCurve(WithPairs<RkTriangleFan>({0, 1}), pool, 0, 1, out), 0);
    EXPECT_FALSE(out);
    // A rim segment between equal points fails the whole rim.
    const RkgCountedPtr<RkPoolOfPoints> repeated = MakePool({{0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 4, 0}});
    // Vertices 1 and 2 coincide. The good segment from 2 to 3 is not returned on its own, because
    // a partial rim would start at the wrong place.
    EXPECT_EQ(CreateEdgeCurve(WithPairs<RkTriangleFan>({0, 1, 2, 3}), repeated, 0, 1, out), -1);
}

TEST(PolyBrepEntityEdgeCurves, StripEdgesCutItsBoundaryInFour) {
    static std::vector<std::uint32_t> vertices;
    const EdgeCall withNormals = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                    RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(WithPairs<RkTriangleStripe>(vertices), pool, a, b, out);
    };
    const EdgeCall oneNormal = [](const RkgCountedPtr<RkPoolOfPoints>& pool, std::uint32_t a, std::uint32_t b,
                                  RkgCountedPtr<RkgCurve>& out) {
        return CreateEdgeCurve(WithPoints<RkTriangleStripeNoNormal>(vertices), pool, a, b, out);
    };
    // Edge 0 joins the first two vertices and edge 2 the last two. The long sides go in steps of
    // two: side 1 ends at vertex n - 2 and side 3 at n - 1. With n = 6 that makes side 1 the even
    // vertices, 0-2-4, and side 3 the odd ones, 1-3-5.
    vertices = {0, 1, 2, 3, 4, 5};
    RunEdgeCases(
        {
            {"6: edge 0", 0, 0, 0, {0, 1}},
            {"6: side 1 chains 0-2-4", 0, 1, 0, {0, 4}},
            {"6: edge 2", 0, 2, 0, {4, 5}},
            {"6: side 3 chains 1-3-5", 0, 3, 0, {1, 5}},
            {"6: selector 4", 0, 4, -1, {}},
        },
        withNormals, oneNormal, 6);
    // An odd count swaps the two chains: side 1 must end at vertex 3, so it takes the odd
    // vertices, and side 3 must end at 4, so it takes the even ones.
    vertices = {0, 1, 2, 3, 4};
    RunEdgeCases(
        {
            {"5: side 1 is 1-3", 0, 1, 0, {1, 3}},
            {"5: edge 2 is 3-4", 0, 2, 0, {3, 4}},
            {"5: side 3 chains 0-2-4", 0, 3, 0, {0, 4}},
        },
        withNormals, oneNormal, 5);
    // An even count again, so side 1 is back on the even vertices; it ends at vertex 2 and is a
    // single segment.
    vertices = {0, 1, 2, 3};
    RunEdgeCases({{"4: edge 2 is 2-3", 0, 2, 0, {2, 3}}, {"4: side 1 is 0-2", 0, 1, 0, {0, 2}}}, withNormals,
                 oneNormal, 4);
    // Side 1 would have to end at vertex 1, which is also where it starts. Unlike the rim of a
    // two-vertex fan, this is a failure and leaves the output alone.
    vertices = {0, 1, 2};
    RunEdgeCases(
        {
            {"3: side 1 has no segment", 0, 1, -1, {}},
            {"3: side 3 is 0-2", 0, 3, 0, {0, 2}},
            {"3: edge 2 is 1-2", 0, 2, 0, {1, 2}},
        },
        withNormals, oneNormal, 3);
    // Two vertices make no triangle, so even edge 0 is refused although both of its points exist.
    vertices = {0, 1};
    RunEdgeCases({{"2: edge 0", 0, 0, -1, {}}}, withNormals, oneNormal, 2);
}

TEST(PolyBrepEntityEdgeCurves, PointsCoincideIsAClosedBoxPerAxis) {
    EXPECT_TRUE(PointsCoincide(1e-5, Point3(1, 2, 3), Point3(1, 2, 3)));
    // Both x and y differ by exactly the tolerance, so the limit itself is included. The distance
    // is about 0.707, more than 0.5, yet the points coincide because each axis is judged alone.
    EXPECT_TRUE(PointsCoincide(0.5, Point3(1, 2, 3), Point3(1.5, 1.5, 3)));
    // One axis out of range is enough: x and y agree, but z is off by 1e-4.
    EXPECT_FALSE(PointsCoincide(1e-5, Point3(1, 2, 3), Point3(1, 2, 3.0001)));
    // The second point lies below the first here, so the size of the difference must count and not
    // its sign.
    EXPECT_FALSE(PointsCoincide(1e-5, Point3(1, 2, 3), Point3(0.9999, 2, 3)));
}

// A geometric set's curves as sorted pairs of point numbers (the x of each
// end, on the parabola).
std::vector<std::pair<int, int>> SetEdges(const RkGeometricSet& set) {
    // The list keeps the order of the set and the direction of its curves, so comparing it with an
    // expected list checks both.
    std::vector<std::pair<int, int>> edges;
    for (std::uint32_t i = 0; i < set.Curves().size; ++i) {
        // The cast is unchecked, so this helper suits only sets whose curve list holds RkCurve
        // items.
        const auto* item = static_cast<const RkCurve*>(set.Curves().data[i].GetPointer());
        edges.push_back(Ends(RkgCountedPtr<RkgCurve>(item->GetCurve())));
    }
    return edges;
}

RkgCountedPtr<RkPolyBrepData> Data(const RkgCountedPtr<RkPoolOfPoints>& pool) {
    // The tolerance of 0.001 is far below the spacing of the parabola's points; it matters only
    // for pools with points placed closer together.
    return RkgCountedPtr<RkPolyBrepData>(new RkPolyBrepData(pool, 0.001));
}

TEST(PolyBrepDataCreateEdgeCurves, SharedSidesGiveOneCurve) {
    struct Case {
        std::string name;
        void (*fill)(RkPolyBrepData&);
        std::vector<std::pair<int, int>> edges;
    };
    const std::vector<Case> cases = {
        {"two triangles sharing a side",
         [](RkPolyBrepData& d) {
             d.Triangles.Append(Triangle(0, 1, 2));
             // Side 2-1 is already there as 1-2, so this triangle adds only 1-3 and its closing
             // side 3-2, which comes out as 2-3. Six sides give five curves.
             d.Triangles.Append(Triangle(2, 1, 3));
         },
         {{0, 1}, {1, 2}, {0, 2}, {1, 3}, {2, 3}}},
        {"well separated: one per distinct side",
         [](RkPolyBrepData& d) {
             d.Triangles.Append(Triangle(0, 1, 2));
             // The fan gives its outline only: 3-4, the rim 4-5 and 5-6, and 3-6. The inner spoke
             // 3-5 is not an edge of the wireframe.
             d.Fans.Append(WithPairs<RkTriangleFan>({3, 4, 5, 6}));
         },
         {{0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {5, 6}, {3, 6}}},
        {"kind order: one-normal poly faces before triangles, fans before strips",
         [](RkPolyBrepData& d) {
             // The entities are appended in an order unlike the expected one, so the result has to
             // follow the order of kinds and not that of the appends.
             d.Triangles.Append(Triangle(0, 1, 2));
             d.Strips.Append(WithPairs<RkTriangleStripe>({6, 7, 8}));
             d.FansOneNormal.Append(WithPoints<RkTriangleFanNoNormal>({3, 4, 5}));
             d.PolyFacesOneNormal.Append(WithLoops<RkPolyFaceNoNormal>(std::vector{PointLoop({9, 10, 11})}));
         },
         {{9, 10}, {10, 11}, {9, 11}, {0, 1}, {1, 2}, {0, 2}, {3, 4}, {4, 5}, {3, 5}, {6, 7}, {7, 8}, {6, 8}}},
        {"a side met again by another kind is not repeated",
         [](RkPolyBrepData& d) {
             d.PolyFaces.Append(WithLoops<RkPolyFace>(std::vector{PairLoop({0, 1, 2})}));
             // Side 2-1 was made from the poly face, so sides must be shared across kinds, not
             // just within one list: three curves from the face and two from here.
             d.TrianglesOneNormal.Append(OneNormal(2, 1, 3));
         },
         {{0, 1}, {1, 2}, {0, 2}, {1, 3}, {2, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkPolyBrepData> data = Data(Parabola(12));
        c.fill(*data);
        // The flags tell CreateEdgeCurves which kinds to visit, so they must be computed after the
        // lists are filled; a kind whose bit is not set is passed over.
        data->ComputeUsedEntitiesFlag();
        const RkgCountedPtr<RkGeometricSet> set(data->CreateEdgeCurves());
        ASSERT_TRUE(set);
        // Each directed from the lower to the higher offset, in order of
        // first appearance.
        EXPECT_EQ(SetEdges(*set), c.edges);
        // The set holds these curves and no other entity.
        EXPECT_EQ(set->EntityCount(), c.edges.size());
    }
}

TEST(PolyBrepDataCreateEdgeCurves, PointsWithinTheToleranceShareTheirSides) {
    // Point 3 lies 2e-4 from point 0 on each axis, within the tolerance
    // 0.001 and inside one grid cell of it: the second triangle's side 3-1
    // is the first one's side 0-1.
    const RkgCountedPtr<RkPoolOfPoints> pool =
        MakePool({{0.5003, 0.5003, 0}, {1.5, 0.5, 0}, {0.5, 1.5, 0}, {0.5005, 0.5005, 0}, {1.5, -0.5, 0}});
    RkgCountedPtr<RkPolyBrepData> data = Data(pool);
    data->Triangles.Append(Triangle(0, 1, 2));
    data->Triangles.Append(Triangle(3, 1, 4));
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkGeometricSet> set(data->CreateEdgeCurves());
    ASSERT_TRUE(set);
    // The first triangle gives three curves. The second adds 1-4 and 4-3 but not 3-1, which is
    // taken for 0-1.
    EXPECT_EQ(set->Curves().size, 5u);
    // With a tolerance below the gap, six.
    data->Tolerance = 1e-5;
    // The tolerance is read anew by each call, so lowering it on the same data is enough. Points 0
    // and 3 are now distinct, and 3-1 becomes the sixth curve.
    const RkgCountedPtr<RkGeometricSet> apart(data->CreateEdgeCurves());
    ASSERT_TRUE(apart);
    EXPECT_EQ(apart->Curves().size, 6u);
}

TEST(PolyBrepDataCreateEdgeCurves, NoCurveGivesNull) {
    struct Case {
        std::string name;
        void (*fill)(RkPolyBrepData&);
    };
    const std::vector<Case> cases = {
        {"no entity", [](RkPolyBrepData& d) { d.ComputeUsedEntitiesFlag(); }},
        {"entities whose bit is not set",
         [](RkPolyBrepData& d) {
             // The triangle is sound, but only the fans' bit is set and there are no fans, so
             // nothing is visited.
             d.Triangles.Append(Triangle(0, 1, 2));
             d.SetUsedEntitiesFlag(kPolyBrepFans);
         }},
        {"a triangle of one point",
         [](RkPolyBrepData& d) {
             // All three sides join a point to itself. They are dropped without an error, and
             // since no curve remains the result is null and not an empty set.
             d.Triangles.Append(Triangle(1, 1, 1));
             d.ComputeUsedEntitiesFlag();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The data has a valid pool in every case, so a null result comes from the entities alone;
        // a missing pool raises instead.
        RkgCountedPtr<RkPolyBrepData> data = Data(Parabola(3));
        c.fill(*data);
        EXPECT_EQ(data->CreateEdgeCurves(), nullptr);
    }
}

TEST(PolyBrepDataCreateEdgeCurves, ABadOffsetOrNoPoolRaisesAndLeaksNothing) {
    RkgCountedPtr<RkPolyBrepData> data = Data(Parabola(3));
    // Point 7 is offset 21, while three points have only 9 coordinates. A bad offset raises and is
    // not skipped as a degenerate side is.
    data->Triangles.Append(Triangle(0, 1, 7));
    data->ComputeUsedEntitiesFlag();
    EXPECT_THROW((void)data->CreateEdgeCurves(), RkStrongAssertFailed);
    // Data made without a pool raises even though it has no entities, unlike empty data with a
    // pool, which gives null.
    RkgCountedPtr<RkPolyBrepData> empty(new RkPolyBrepData);
    EXPECT_THROW((void)empty->CreateEdgeCurves(), RkStrongAssertFailed);
}

TEST(PolyBrepDataCreateEdgeCurves, TheSetBoxCoversCurvesAddedLater) {
    RkgCountedPtr<RkPolyBrepData> data = Data(Parabola(3));
    data->Triangles.Append(Triangle(0, 1, 2));
    data->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkGeometricSet> set(data->CreateEdgeCurves());
    ASSERT_TRUE(set);
    double box[6];
    ASSERT_EQ(set->ComputeBoundingBox(box, 0), 0u);
    // Entries 3 to 5 hold the upper x, y and z. The triangle's furthest point is (2, 4, 0).
    EXPECT_NEAR(box[3], 2.0, 1e-9);
    EXPECT_NEAR(box[4], 4.0, 1e-9);
    // The box is now cached; a curve added afterwards must still be covered.
    RkgArray<RkgCountedPtr<RkgCurve>> more;
    RkgCountedPtr<RkgCurve> far;
    ASSERT_EQ(MakeLineSegment(Point3(0, 0, 0), Point3(10, 20, 30), 3, far), 0);
    more.Append(far);
    // Adding a curve has to invalidate the cached box; otherwise the next query would still answer
    // 2 for the upper x instead of 10.
    EXPECT_EQ(AddCurvesToGeometricSet(*set, more), 0);
    EXPECT_EQ(set->Curves().size, 4u);
    ASSERT_EQ(set->ComputeBoundingBox(box, 0), 0u);
    EXPECT_NEAR(box[3], 10.0, 1e-9);
    EXPECT_NEAR(box[5], 30.0, 1e-9);
    // Nothing to add changes nothing.
    EXPECT_EQ(AddCurvesToGeometricSet(*set, RkgArray<RkgCountedPtr<RkgCurve>>()), 0);
    EXPECT_EQ(set->Curves().size, 4u);
}

TEST(PolyBrepEntityEdgeCurves, AnEdgeBetweenCoincidentEndsIsRefused) {
    // Points 1 and 2 lie 4e-6 apart: a segment could be made, but it is no
    // edge. 3 is far from both.
    const RkgCountedPtr<RkPoolOfPoints> pool =
        MakePool({{0, 0, 0}, {1, 1, 0}, {1, 1.000004, 0}, {3, 9, 0}});
    struct Case {
        std::string name;
        std::int32_t (*call)(const RkgCountedPtr<RkPoolOfPoints>&, RkgCountedPtr<RkgCurve>&);
    };
    const std::vector<Case> cases = {
        {"poly-face side", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             // Side 1 of the loop joins points 1 and 2. The selectors in the cases below are
             // likewise chosen so that the edge falls on this close pair.
             return CreateEdgeCurve(WithLoops<RkPolyFace>(std::vector{PairLoop({0, 1, 2, 3})}), p, 0, 1, out);
         }},
        {"one-normal poly-face side", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             return CreateEdgeCurve(WithLoops<RkPolyFaceNoNormal>(std::vector{PointLoop({0, 1, 2, 3})}), p, 0, 1,
                                    out);
         }},
        {"triangle side", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             return CreateEdgeCurve(Triangle(0, 1, 2), p, 1, out);
         }},
        {"one-normal triangle side", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             // Here the close pair is met from 2 to 1, so the refusal does not depend on
             // direction.
             return CreateEdgeCurve(OneNormal(2, 1, 0), p, 0, out);
         }},
        {"fan spoke", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             // The centre is point 1 and the first rim vertex point 2, which makes spoke 0 the
             // short edge.
             return CreateEdgeCurve(WithPairs<RkTriangleFan>({1, 2, 3}), p, 0, 0, out);
         }},
        {"one-normal fan spoke", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             return CreateEdgeCurve(WithPoints<RkTriangleFanNoNormal>({1, 2, 3}), p, 0, 0, out);
         }},
        {"strip end", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             // The close pair is placed last, where edge 2 of a strip lies; the strip below has it
             // first, for edge 0.
             return CreateEdgeCurve(WithPairs<RkTriangleStripe>({0, 3, 1, 2}), p, 0, 2, out);
         }},
        {"one-normal strip start", [](const RkgCountedPtr<RkPoolOfPoints>& p, RkgCountedPtr<RkgCurve>& out) {
             return CreateEdgeCurve(WithPoints<RkTriangleStripeNoNormal>({1, 2, 3}), p, 0, 0, out);
         }},
    };
    RkgCountedPtr<RkgCurve> marker;
    ASSERT_EQ(MakeLineSegment(Point3(-5, 0, 0), Point3(-6, 0, 0), 3, marker), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkgCurve> out = marker;
        EXPECT_EQ(c.call(pool, out), -1);
        // A refused edge leaves the caller's curve in place, the same rule as for a selector out
        // of range.
        EXPECT_EQ(out.GetPointer(), marker.GetPointer());
    }
    // The segment itself could be made: the refusal is the edge's.
    RkgCountedPtr<RkgCurve> tiny;
    EXPECT_EQ(MakeLineSegment(Point3(1, 1, 0), Point3(1, 1.000004, 0), 3, tiny), 0);
}

TEST(PolyBrepEntityEdgeCurves, FanCoordinatesAreThePoolFloatsOfAVertex) {
    const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(4);
    // Vertex numbers and point numbers differ on purpose: vertex 0 is point 3, whose floats start
    // at offset 9 and are 3, 9, 0.
    const RkTriangleFan fan = WithPairs<RkTriangleFan>({3, 0, 2});
    const float* centre = fan.Coordinates(0, pool);
    // The result points into the pool's own array, so it is valid only as long as that storage is
    // neither freed nor moved.
    EXPECT_EQ(centre, pool->Coordinates.data + 9) << "inside the pool, not a copy";
    EXPECT_EQ(centre[1], 9.0f);
    EXPECT_EQ(fan.Coordinates(2, pool)[0], 2.0f);
    // The valid vertices are 0 to 2, so 3 is the first index to raise.
    EXPECT_THROW((void)fan.Coordinates(3, pool), RkStrongAssertFailed);
    EXPECT_THROW((void)fan.Coordinates(0xFFFFFFFFu, pool), RkStrongAssertFailed);
    // A point whose floats run past the pool.
    RkTriangleFan past = fan;
    // The pool has 12 floats, 0 to 11. Offset 10 is itself inside, but the point needs 10, 11 and
    // 12, so all three floats must be checked and not just the first.
    past.Indices.data[1].point = 10;
    EXPECT_THROW((void)past.Coordinates(1, pool), RkStrongAssertFailed);
    EXPECT_THROW((void)fan.Coordinates(0, RkgCountedPtr<RkPoolOfPoints>()), RkStrongAssertFailed);
    // The fan's edges read through it: a rim over points past the pool raises.
    RkgCountedPtr<RkgCurve> out;
    // The rim starts at vertex 1, the one that was changed. Bad data raises here, whereas a
    // selector out of range or a coincident pair returns a status.
    EXPECT_THROW((void)CreateEdgeCurve(past, pool, 0, 1, out), RkStrongAssertFailed);
}

}  // namespace

// The outlines of the triangle-based entities as shared straight segments.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/polybrep/PolyBrepOutlineEdges.h"

namespace {

using Edge = std::pair<int, int>;
using Edges = std::vector<Edge>;

// Point i is (i, i * i, 0), so a segment's ends name their points.
RkgCountedPtr<RkPoolOfPoints> Parabola(std::uint32_t n) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (std::uint32_t i = 0; i < n; ++i) {
        pool->AddPoint(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
    }
    return pool;
}

RkgArray<std::uint32_t> Identity(std::uint32_t n) {
    RkgArray<std::uint32_t> remap;
    for (std::uint32_t i = 0; i < n; ++i) {
        remap.Append(3 * i);
    }
    return remap;
}

// Each curve as (lower point, higher point), sorted.
Edges EdgesOf(const RkCurveList& curves) {
    Edges edges;
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        Point3 a;
        Point3 b;
        EXPECT_EQ(curves.data[i]->GetEndPoints(a, b), 0);
        // Made from the lower offset to the higher.
        EXPECT_LT(a.x, b.x);
        edges.emplace_back(static_cast<int>(a.x + 0.5), static_cast<int>(b.x + 0.5));
    }
    std::sort(edges.begin(), edges.end());
    return edges;
}

template <class Entity>
Entity WithPairs(std::uint32_t n) {
    Entity e;
    for (std::uint32_t v = 0; v < n; ++v) {
        e.Indices.Append(PointNormalIndex{3 * v, 0});
    }
    return e;
}

template <class Entity>
Entity WithPoints(std::uint32_t n) {
    Entity e;
    for (std::uint32_t v = 0; v < n; ++v) {
        e.PointIndices.Append(3 * v);
    }
    return e;
}

TEST(PolyBrepOutlineEdges, FansAndStripsGiveTheirBoundaryOnly) {
    struct Case {
        std::string name;
        bool strip;
        std::uint32_t vertices;
        Edges edges;
    };
    const std::vector<Case> cases = {
        {"a fan of 4", false, 4, {{0, 1}, {0, 3}, {1, 2}, {2, 3}}},
        {"a fan of 3", false, 3, {{0, 1}, {0, 2}, {1, 2}}},
        {"a strip of 3", true, 3, {{0, 1}, {0, 2}, {1, 2}}},
        {"a strip of 4", true, 4, {{0, 1}, {0, 2}, {1, 3}, {2, 3}}},
        {"a strip of 5", true, 5, {{0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 4}}},
        {"a strip of 6: the polygon 0 1 3 5 4 2", true, 6, {{0, 1}, {0, 2}, {1, 3}, {2, 4}, {3, 5}, {4, 5}}},
    };
    for (const Case& c : cases) {
        for (const bool oneNormal : {false, true}) {
            SCOPED_TRACE(c.name + (oneNormal ? ", one normal" : ""));
            const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(8);
            RkPolyBrepDataConversionParameter parameter(8);
            RkCurveList curves;
            std::int32_t status = -1;
            if (c.strip && oneNormal) {
                status = AddOutlineEdges(WithPoints<RkTriangleStripeNoNormal>(c.vertices), pool, Identity(8), curves,
                                         parameter);
            } else if (c.strip) {
                status = AddOutlineEdges(WithPairs<RkTriangleStripe>(c.vertices), pool, Identity(8), curves,
                                         parameter);
            } else if (oneNormal) {
                status = AddOutlineEdges(WithPoints<RkTriangleFanNoNormal>(c.vertices), pool, Identity(8), curves,
                                         parameter);
            } else {
                status = AddOutlineEdges(WithPairs<RkTriangleFan>(c.vertices), pool, Identity(8), curves, parameter);
            }
            EXPECT_EQ(status, 0);
            EXPECT_EQ(EdgesOf(curves), c.edges);
        }
    }
}

TEST(PolyBrepOutlineEdges, LoopsCloseUnlessStoredClosedAndEdgesAreMadeOnce) {
    struct Case {
        std::string name;
        std::vector<std::uint32_t> loop;
        Edges edges;
    };
    const Edges square = {{0, 1}, {0, 3}, {1, 2}, {2, 3}};
    for (const Case& c : {Case{"a square loop", {0, 1, 2, 3}, square},
                          Case{"the same loop stored closed", {0, 1, 2, 3, 0}, square}}) {
        SCOPED_TRACE(c.name);
        const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(4);
        RkPolyBrepDataConversionParameter parameter(4);
        RkPolyFace face;
        RkgArray<PointNormalIndex> loop;
        RkPolyFaceNoNormal oneFace;
        RkgArray<std::uint32_t> oneLoop;
        for (const std::uint32_t p : c.loop) {
            loop.Append(PointNormalIndex{3 * p, 0});
            oneLoop.Append(3 * p);
        }
        face.Loops.Append(loop);
        oneFace.Loops.Append(oneLoop);
        RkCurveList curves;
        ASSERT_EQ(AddOutlineEdges(face, pool, Identity(4), curves, parameter), 0);
        EXPECT_EQ(EdgesOf(curves), c.edges);
        // The same edges again: already made, the array emptied.
        ASSERT_EQ(AddOutlineEdges(oneFace, pool, Identity(4), curves, parameter), 0);
        EXPECT_EQ(curves.size, 0u);
    }

    // Two triangles sharing a side through one parameter: five segments.
    const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(4);
    RkPolyBrepDataConversionParameter parameter(4);
    TriangleIndices first;
    first.SetPoints(0, 3, 6);
    TriangleOneNormal second;
    second.SetPoints(6, 3, 9);
    RkCurveList curves;
    ASSERT_EQ(AddOutlineEdges(first, pool, Identity(4), curves, parameter), 0);
    EXPECT_EQ(EdgesOf(curves), (Edges{{0, 1}, {0, 2}, {1, 2}}));
    ASSERT_EQ(AddOutlineEdges(second, pool, Identity(4), curves, parameter), 0);
    EXPECT_EQ(EdgesOf(curves), (Edges{{1, 3}, {2, 3}}));

    // Through a remap that merges point 3 into point 0, a triangle 1 2 3
    // shares its side 3-1 with the side 0-1 already made.
    RkgArray<std::uint32_t> merged = Identity(4);
    merged.data[3] = 0;
    RkPolyBrepDataConversionParameter shared(4);
    TriangleIndices a;
    a.SetPoints(0, 3, 6);
    TriangleIndices b;
    b.SetPoints(3, 6, 9);
    ASSERT_EQ(AddOutlineEdges(a, pool, merged, curves, shared), 0);
    EXPECT_EQ(curves.size, 3u);
    ASSERT_EQ(AddOutlineEdges(b, pool, merged, curves, shared), 0);
    EXPECT_EQ(curves.size, 0u);
}

TEST(PolyBrepOutlineEdges, EntitiesWithoutTheirVerticesRaise) {
    const RkgCountedPtr<RkPoolOfPoints> pool = Parabola(4);
    RkPolyBrepDataConversionParameter parameter(4);
    RkCurveList curves;
    EXPECT_THROW(AddOutlineEdges(RkTriangleFan(), pool, Identity(4), curves, parameter), RkStrongAssertFailed);
    EXPECT_THROW(AddOutlineEdges(WithPairs<RkTriangleStripe>(2), pool, Identity(4), curves, parameter),
                 RkStrongAssertFailed);
    RkPolyFace empty;
    empty.Loops.Append(RkgArray<PointNormalIndex>());
    EXPECT_THROW(AddOutlineEdges(empty, pool, Identity(4), curves, parameter), RkStrongAssertFailed);
    // A point past the remap.
    EXPECT_THROW(AddOutlineEdges(WithPairs<RkTriangleFan>(4), pool, Identity(3), curves, parameter),
                 RkStrongAssertFailed);
}

TEST(PolyBrepOutlineEdges, LoopEndsCoincideWithinAMillionth) {
    // Point 0 at the origin, 1 and 2 a little up the y axis, 3 its copy.
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    pool->AddPoint(0.0f, 0.0f, 0.0f);
    pool->AddPoint(0.0f, 5e-7f, 0.0f);
    pool->AddPoint(0.0f, 3e-6f, 0.0f);
    pool->AddPoint(0.0f, 0.0f, 0.0f);
    struct Case {
        std::string name;
        std::uint32_t a;
        std::uint32_t b;
        bool coincide;
    };
    const std::vector<Case> cases = {
        {"one entry", 2, 2, true},
        {"a copy of the point", 0, 3, true},
        {"5e-7 apart", 0, 1, true},
        {"3e-6 apart", 0, 2, false},
    };
    RkgArray<std::uint32_t> loop;
    RkgArray<PointNormalIndex> pairs;
    for (std::uint32_t p = 0; p < 4; ++p) {
        loop.Append(3 * p);
        pairs.Append(PointNormalIndex{3 * p, 0});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(LoopEndsCoincide(pool, c.a, c.b, loop), c.coincide);
        EXPECT_EQ(LoopEndsCoincide(pool, c.a, c.b, pairs), c.coincide);
    }
    EXPECT_THROW((void)LoopEndsCoincide(pool, 0, 4, loop), RkStrongAssertFailed);
    EXPECT_THROW((void)LoopEndsCoincide(pool, 4, 4, pairs), RkStrongAssertFailed);

    // A loop closing on a copy of its first point gets no closing side.
    const RkgCountedPtr<RkPoolOfPoints> square = Parabola(4);
    square->AddPoint(0.0f, 0.0f, 0.0f);
    RkPolyFaceNoNormal face;
    RkgArray<std::uint32_t> closed;
    for (const std::uint32_t p : {0u, 1u, 2u, 3u, 4u}) {
        closed.Append(3 * p);
    }
    face.Loops.Append(closed);
    RkPolyBrepDataConversionParameter parameter(5);
    RkCurveList curves;
    ASSERT_EQ(AddOutlineEdges(face, square, Identity(5), curves, parameter), 0);
    EXPECT_EQ(curves.size, 4u) << "0-1, 1-2, 2-3 and 3 to the copy of 0";
}

}  // namespace

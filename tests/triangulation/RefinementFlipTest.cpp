// The three-dimensional edge flips of the face refinement.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "RefinementSupport.h"
#include "triangulation/engine/RkDelaunayException.h"
#include "triangulation/refinement/EdgeFlip3D.h"

using palvex::detail::FlipVisitLimit;

namespace {

using refinetest::AddVertexAt;
using refinetest::EngineScope;
using refinetest::FaceScope;
using refinetest::FindEdge;
using refinetest::HasEdge;

struct Quad {
    MeshVertex* a;
    MeshVertex* b;
    MeshVertex* c;
    MeshVertex* d;
};

// A diamond A B C D in UV whose Delaunay diagonal is A-C, ringed by four
// points that give each side a neighbour; `space` maps UV to the 3D points.
template <class Space>
Quad Diamond(FaceScope& f, Space space) {
    auto add = [&](double u, double v) { return AddVertexAt(u, v, space(u, v)); };
    Quad q{add(-1, 0), add(0, -1.5), add(1, 0), add(0, 1.5)};
    for (const double s : {-3.0, 3.0}) {
        add(s, -3);
        add(s, 3);
    }
    BuildDelaunay();
    AttachTriangleQuality(f.record);
    return q;
}

TEST(IsFlipBetter3D, NeverFlipsAcrossTheHullOrAnOutsideTriangle) {
    EngineScope scope;
    FaceScope f;
    const Quad q = Diamond(f, [](double u, double v) { return Point3(3 * u, v, 0); });
    const TriangleHandle ac = FindEdge(q.a, q.c);
    ASSERT_NE(ac.tri, nullptr);
    bool small = false;
    ASSERT_TRUE(IsFlipBetter3D(ac, 1e-6, small));
    // The same edge with an outside triangle on either side.
    for (MeshTriangle* t : {ac.tri, Opposite(ac).tri}) {
        RefineFlags(t) |= kOutsideFlag;
        EXPECT_FALSE(IsFlipBetter3D(ac, 1e-6, small));
        RefineFlags(t) &= ~kOutsideFlag;
    }
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            if (IsOuter(Opposite({t, i}))) {
                EXPECT_FALSE(IsFlipBetter3D({t, i}, 1e-6, small));
            }
        }
    }
}

TEST(FlipEdge3D, AKiteFlipsAndQueuesItsFourNeighboursAhead) {
    EngineScope scope;
    FaceScope f;
    const Quad q = Diamond(f, [](double u, double v) { return Point3(3 * u, v, 0); });
    const TriangleHandle ac = FindEdge(q.a, q.c);
    ASSERT_NE(ac.tri, nullptr);
    const TriangleHandle n = Opposite(ac);
    MeshTriangle* q1 = Opposite(NextEdge(n)).tri;
    MeshTriangle* q2 = Opposite(PrevEdge(n)).tri;
    MeshTriangle* q3 = Opposite(PrevEdge(ac)).tri;
    MeshTriangle* q4 = Opposite(NextEdge(ac)).tri;
    for (MeshTriangle* t : {q1, q2, q3, q4}) {
        ASSERT_FALSE(t == delaunayEngine.outerTriangle);
    }
    MeshVertex* apexT = Apex(ac);
    MeshVertex* apexN = Apex(n);
    // An earlier entry stays behind the four.
    MeshTriangle* head = nullptr;
    MeshTriangle* earlier = nullptr;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        if (t != ac.tri && t != n.tri && t != q1 && t != q2 && t != q3 && t != q4) {
            earlier = t;
        }
    }
    ASSERT_NE(earlier, nullptr);
    QualityOf(earlier)->next = nullptr;
    RefineFlags(earlier) = kInDirtyList;
    head = earlier;
    RefineFlags(q2) = kEdgeCheckedAll;
    QualityOf(ac.tri)->squaredDeviation = 5.0;
    FlipEdge3D(ac, head, 1e-6, false);
    EXPECT_EQ(refinetest::DirtyListOf(head), (std::vector<MeshTriangle*>{q4, q3, q2, q1, earlier}));
    // A pushed triangle has its edges to check again.
    EXPECT_EQ(RefineFlags(q2), kInDirtyList);
    EXPECT_EQ(Origin(ac), apexN);
    EXPECT_EQ(Destination(ac), apexT);
    EXPECT_EQ(Apex(ac), q.a);
    EXPECT_FALSE(HasEdge(q.a, q.c));
    EXPECT_TRUE(HasEdge(q.b, q.d));
    EXPECT_EQ(QualityOf(ac.tri)->squaredDeviation, -1.0);
    refinetest::ExpectValidRefinedMesh();
}

TEST(IsFlipBetter3D, KeepsTheDiagonalOfACoplanarSquareAndOfANonConvexQuad) {
    struct Row {
        const char* name;
        Point3 (*space)(double, double);
    };
    const Row rows[] = {
        // Both diagonals give the same smallest angle.
        {"square", [](double u, double v) { return Point3(u, v == 0 ? 0 : (v > 0 ? 1 : -1), 0); }},
        // D moved out past C in space: the quadrilateral has a reflex corner
        // at C, however thin A-C-D is.
        {"reflex", [](double u, double v) {
             return (u == 0 && v == 1.5) ? Point3(2.5, 0.2, 0) : Point3(u, v, 0);
         }},
    };
    for (const Row& row : rows) {
        EngineScope scope;
        FaceScope f;
        const Quad q = Diamond(f, row.space);
        const TriangleHandle ac = FindEdge(q.a, q.c);
        ASSERT_NE(ac.tri, nullptr) << row.name;
        bool small = true;
        EXPECT_FALSE(IsFlipBetter3D(ac, 1e-6, small)) << row.name;
        EXPECT_FALSE(small) << row.name;
    }
}

TEST(RemoveCollapsedTriangles, RemovesTheTriangleAndBondsItsNeighbours) {
    EngineScope scope;
    FaceScope f;
    const Quad q = Diamond(f, [](double u, double v) { return Point3(u, v, 0); });
    const TriangleHandle ac = FindEdge(q.a, q.c);
    ASSERT_NE(ac.tri, nullptr);
    // Collapse A-C of the triangle above it: C becomes A there.
    const TriangleHandle c0 = Opposite(ac);
    const TriangleHandle c1 = Opposite(NextEdge(ac));
    const TriangleHandle c2 = Opposite(PrevEdge(ac));
    DestinationSlot(ac) = OriginSlot(ac);
    const std::int32_t before = delaunayEngine.trianglePool.liveItems;
    RemoveCollapsedTriangles();
    EXPECT_EQ(delaunayEngine.trianglePool.liveItems, before - 1);
    EXPECT_TRUE(Opposite(c1) == c2);
    EXPECT_TRUE(Opposite(c2) == c1);
    EXPECT_TRUE(IsOuter(Opposite(c0)));
}

TEST(SmallestAngleCosine, PicksTheCornerOppositeTheShortestSide) {
    // 3-4-5 triangle: the smallest angle is opposite the side of 3.
    const Point3 a(0, 0, 0), b(4, 0, 0), c(0, 3, 0);
    for (const auto& [p1, p2, p3] : {std::tuple{a, b, c}, std::tuple{b, c, a}, std::tuple{c, a, b},
                                     std::tuple{a, c, b}}) {
        EXPECT_NEAR(SmallestAngleCosine(p1, p2, p3), 0.8, 1e-15);
    }
    Point3 out;
    ProjectOntoPlane(Point3(1, 2, 7), Point3(0, 0, 1), Point3(0, 0, 2), out);
    EXPECT_DOUBLE_EQ(out.z, 1.0);
    EXPECT_TRUE(IsCounterClockwiseAround(a, b, c, Point3(0, 0, 1)));
    EXPECT_FALSE(IsCounterClockwiseAround(a, c, b, Point3(0, 0, 1)));
}

TEST(UpdateSmallFlag, FollowsTheShortestEdge) {
    EngineScope scope;
    FaceScope f;
    const Quad q = Diamond(f, [](double u, double v) { return Point3(u, v, 0); });
    const TriangleHandle ac = FindEdge(q.a, q.c);
    UpdateSmallFlag(ac, 1.0);
    EXPECT_FALSE(HasRefineFlag(ac.tri, kSmallFlag));
    UpdateSmallFlag(ac, 1.81);
    EXPECT_TRUE(HasRefineFlag(ac.tri, kSmallFlag));
}

// A wavy grid of about 20,000 triangles: every head visit used to count
// against 10000, so no face of more than 3333 triangles could be refined.
TEST(RunFlipPass, PassesAFaceOfTwentyThousandTriangles) {
    EngineScope scope;
    FaceScope f;
    constexpr int kSide = 101;
    for (int i = 0; i < kSide; ++i) {
        for (int j = 0; j < kSide; ++j) {
            AddVertexAt(i, j, Point3(i, 2.5 * j, 2.0 * std::sin(0.3 * i) * std::cos(0.2 * j)));
        }
    }
    BuildDelaunay();
    AttachTriangleQuality(f.record);
    ASSERT_GE(delaunayEngine.trianglePool.liveItems, 19000);
    EXPECT_EQ(FlipVisitLimit(20000, 20000), 3 * 20000 + 13LL * 20000 * 20000);
    EXPECT_EQ(FlipVisitLimit(10, 10), 10000);
    ASSERT_NO_THROW(ImproveByEdgeFlips(nullptr, nullptr, 1e-6));
    // The pass ended because no edge improves any more, and the list is empty.
    int flippable = 0;
    bool small = false;
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        EXPECT_FALSE(HasRefineFlag(t, kInDirtyList));
        for (int i = 0; i < 3; ++i) {
            flippable += IsFlipBetter3D({t, i}, 1e-6, small) ? 1 : 0;
        }
    }
    EXPECT_EQ(flippable, 0);
    for (MeshTriangle* t : meshtest::LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            const TriangleHandle o = Opposite(h);
            if (!IsOuter(o)) {
                ASSERT_TRUE(Opposite(o) == h);
                ASSERT_EQ(Origin(o), Destination(h));
            }
        }
    }
}

}  // namespace

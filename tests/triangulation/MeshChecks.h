#pragma once
// Test support of the Delaunay engine: an exact rational oracle for the two
// predicates and a checker of the mesh invariants.

#include <gmpxx.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "triangulation/engine/DelaunayEngine.h"

namespace meshtest {

struct UV {
    double u;
    double v;
};

inline int Sign(const mpq_class& q) { return sgn(q); }

inline int ExactOrient(UV a, UV b, UV c) {
    const mpq_class acx = mpq_class(a.u) - c.u;
    const mpq_class acy = mpq_class(a.v) - c.v;
    const mpq_class bcx = mpq_class(b.u) - c.u;
    const mpq_class bcy = mpq_class(b.v) - c.v;
    return Sign(acx * bcy - acy * bcx);
}

inline int ExactIncircle(UV a, UV b, UV c, UV d) {
    const mpq_class adx = mpq_class(a.u) - d.u;
    const mpq_class ady = mpq_class(a.v) - d.v;
    const mpq_class bdx = mpq_class(b.u) - d.u;
    const mpq_class bdy = mpq_class(b.v) - d.v;
    const mpq_class cdx = mpq_class(c.u) - d.u;
    const mpq_class cdy = mpq_class(c.v) - d.v;
    const mpq_class alift = adx * adx + ady * ady;
    const mpq_class blift = bdx * bdx + bdy * bdy;
    const mpq_class clift = cdx * cdx + cdy * cdy;
    return Sign(alift * (bdx * cdy - cdx * bdy) + blift * (cdx * ady - adx * cdy) + clift * (adx * bdy - bdx * ady));
}

inline int SignOf(double x) { return (x > 0) - (x < 0); }

// The corner's position in its triangle's frame: the vertex shifted by one
// (scaled) period for each tag bit.
inline UV CornerUV(std::uintptr_t corner) {
    const MeshVertex* v = CornerVertex(corner);
    const DelaunayEngineState& e = delaunayEngine;
    UV p{v->u, v->v};
    if (CornerTag(corner) & 1) {
        p.u += e.uPeriod;
    }
    if (CornerTag(corner) & 2) {
        p.v += e.vPeriod;
    }
    return p;
}

inline std::vector<MeshTriangle*> LiveTriangles() {
    std::vector<MeshTriangle*> all;
    BeginPoolWalk(delaunayEngine.trianglePool);
    for (MeshTriangle* t = NextLiveTriangle(); t != nullptr; t = NextLiveTriangle()) {
        all.push_back(t);
    }
    return all;
}

inline std::vector<MeshVertex*> LiveVertices() {
    std::vector<MeshVertex*> all;
    BeginPoolWalk(delaunayEngine.vertexPool);
    for (MeshVertex* v = NextLiveVertex(); v != nullptr; v = NextLiveVertex()) {
        all.push_back(v);
    }
    return all;
}

// Bonds symmetric and consistent, Opposite twice the identity (triangles and
// subsegments), every live triangle counterclockwise in its frame, no tag bit
// on all three corners, live counts equal to the walks. With refinement
// words the subsegment slots hold each triangle's quality record and flags
// instead, which the refinement tests check themselves.
inline void ExpectValidMesh(bool refinementWords = false) {
    const DelaunayEngineState& e = delaunayEngine;
    const std::vector<MeshTriangle*> tris = LiveTriangles();
    ASSERT_EQ(static_cast<std::int32_t>(tris.size()), e.trianglePool.liveItems);
    ASSERT_EQ(static_cast<std::int32_t>(LiveVertices().size()), e.vertexPool.liveItems);
    for (MeshTriangle* t : tris) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_NE(CornerVertex(t->corner[i]), nullptr);
            ASSERT_NE(CornerVertex(t->corner[i])->number, DeadVertexMark);
        }
        ASSERT_EQ(CornerTag(t->corner[0]) & CornerTag(t->corner[1]) & CornerTag(t->corner[2]), 0u);
        ASSERT_GT(ExactOrient(CornerUV(t->corner[1]), CornerUV(t->corner[2]), CornerUV(t->corner[0])), 0);
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            const TriangleHandle n = Opposite(h);
            if (n.tri != e.outerTriangle) {
                ASSERT_TRUE(Opposite(n) == h);
                ASSERT_EQ(Origin(n), Destination(h));
                ASSERT_EQ(Destination(n), Origin(h));
                ASSERT_NE(n.tri->corner[0], 0u);
            }
            if (refinementWords) {
                continue;
            }
            const SubsegmentHandle s = DecodeSubsegment(t->subsegment[i]);
            if (s.ss != e.outerSubsegment) {
                const TriangleHandle side = DecodeTriangle(s.ss->adjacentTriangle[s.orient]);
                ASSERT_TRUE(side == h);
            }
        }
    }
}

inline std::vector<MeshSubsegment*> AllSubsegments() {
    std::vector<MeshSubsegment*> all;
    BeginPoolWalk(delaunayEngine.subsegmentPool);
    for (void* s = NextPoolItem(delaunayEngine.subsegmentPool); s != nullptr;
         s = NextPoolItem(delaunayEngine.subsegmentPool)) {
        all.push_back(static_cast<MeshSubsegment*>(s));
    }
    return all;
}

// Each subsegment side names a triangle edge that names it back, with the
// subsegment's ends as that edge's ends.
inline void ExpectValidSubsegments() {
    const DelaunayEngineState& e = delaunayEngine;
    for (MeshSubsegment* s : AllSubsegments()) {
        ASSERT_NE(s->endpoint[0], nullptr);
        ASSERT_NE(s->endpoint[1], nullptr);
        ASSERT_GE(s->marker, 1);
        ASSERT_LE(s->marker, 3);
        for (int side = 0; side < 2; ++side) {
            const TriangleHandle h = DecodeTriangle(s->adjacentTriangle[side]);
            if (h.tri == e.outerTriangle) {
                continue;
            }
            ASSERT_NE(h.tri->corner[0], 0u);
            const SubsegmentHandle back = SubsegmentAt(h);
            ASSERT_EQ(back.ss, s);
            ASSERT_EQ(back.orient, side);
            ASSERT_EQ(Origin(h), s->endpoint[1 - side]);
            ASSERT_EQ(Destination(h), s->endpoint[side]);
        }
    }
}

// Number of subsegments that chain a to b with every inner vertex within
// 1e-9 of the segment's length from it; -1 when no such chain exists.
inline int ChainLength(const MeshVertex* a, const MeshVertex* b) {
    const double du = b->u - a->u;
    const double dv = b->v - a->v;
    const double length = std::sqrt(du * du + dv * dv);
    auto onSegment = [&](const MeshVertex* v) {
        const double cross = (v->u - a->u) * dv - (v->v - a->v) * du;
        const double along = (v->u - a->u) * du + (v->v - a->v) * dv;
        return std::fabs(cross) / length <= 1e-9 * length && along >= -1e-12 && along <= length * length + 1e-12;
    };
    const MeshVertex* at = a;
    const MeshSubsegment* came = nullptr;
    int pieces = 0;
    const std::vector<MeshSubsegment*> all = AllSubsegments();
    while (at != b) {
        const MeshSubsegment* next = nullptr;
        for (const MeshSubsegment* s : all) {
            if (s == came || (s->endpoint[0] != at && s->endpoint[1] != at)) {
                continue;
            }
            const MeshVertex* other = s->endpoint[0] == at ? s->endpoint[1] : s->endpoint[0];
            const double progress = (other->u - at->u) * du + (other->v - at->v) * dv;
            if (onSegment(other) && progress > 0) {
                next = s;
                break;
            }
        }
        if (next == nullptr || pieces > static_cast<int>(all.size())) {
            return -1;
        }
        at = next->endpoint[0] == at ? next->endpoint[1] : next->endpoint[0];
        came = next;
        ++pieces;
    }
    return pieces;
}

// Every interior edge passes the exact in-circle test with the neighbour's
// apex brought into the triangle's frame.
inline int CountNonDelaunayEdges() {
    const DelaunayEngineState& e = delaunayEngine;
    int bad = 0;
    for (MeshTriangle* t : LiveTriangles()) {
        for (int i = 0; i < 3; ++i) {
            const TriangleHandle h{t, i};
            const TriangleHandle n = Opposite(h);
            if (n.tri == e.outerTriangle) {
                continue;
            }
            const UV a = CornerUV(OriginSlot(h));
            const UV b = CornerUV(DestinationSlot(h));
            const UV c = CornerUV(ApexSlot(h));
            UV d = CornerUV(ApexSlot(n));
            // Offset of n's frame against t's, from the shared origin.
            const UV nb = CornerUV(DestinationSlot(n));
            d.u += a.u - nb.u;
            d.v += a.v - nb.v;
            if (ExactIncircle(a, b, c, d) > 0) {
                ++bad;
            }
        }
    }
    return bad;
}

inline DelaunayInputPoint Input(double u, double v, std::uint32_t index = 0, double x = 0, double y = 0,
                                double z = 0) {
    return {static_cast<float>(u), static_cast<float>(v), static_cast<float>(x),
            static_cast<float>(y), static_cast<float>(z), index};
}

// Starts the engine with unit scales and no periodicity, stops it at the end.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        DelaunayEngineState& e = delaunayEngine;
        e.uScale = 1.0;
        e.vScale = 1.0;
        e.uPeriodic = 0;
        e.vPeriodic = 0;
        StartDelaunayEngine(false);
    }
    void TearDown() override { StopDelaunayEngine(); }
};

}  // namespace meshtest

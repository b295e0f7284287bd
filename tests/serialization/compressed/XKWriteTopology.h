#pragma once
// Small B-rep faces for the compressed writer's tests: vertices, line
// edges between them, coedges in loops and faces, with edges shared across
// faces as in a body.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgVectorHelpers.h"
#include "rkgeom/curves/RkgLine.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkVertex.h"

namespace xktest {

using VertexPtr = RkgCountedPtr<RkVertex>;
using EdgeRef = RkgCountedPtr<RkEdge>;
using CoEdgeRef = RkgCountedPtr<RkCoEdge>;
using LoopRef = RkgCountedPtr<RkLoop>;
using FaceRef = RkgCountedPtr<RkFace>;

inline VertexPtr Vertex(const Point3& p) { return VertexPtr(new RkUniqueVertex(p, 1e-6)); }

// A straight edge from a to b on [0, |b - a|] (no curve for coincident ends).
inline EdgeRef LineEdge(const VertexPtr& a, const VertexPtr& b) {
    Point3 p;
    Point3 q;
    a->Point(p);
    b->Point(q);
    const Point3 d = Vector3Difference(q, p);
    const double length = std::sqrt(Vector3Dot(d, d));
    RkgCountedPtr<RkgCurve> line;
    if (length > 0.0) {
        EXPECT_EQ(MakeLine(p, Vector3Scale(d, 1.0 / length), line), 0);
    }
    return EdgeRef(new RkEdge(a, b, line.GetPointer(), Interval(0.0, length), 1e-6));
}

// A coedge on the edge; orientation 1 runs along it. A coedge on an edge
// that has one joins its ring.
inline CoEdgeRef Use(const EdgeRef& edge, std::uint8_t orientation, RkCoEdge* neighbour = nullptr) {
    CoEdgeRef coedge(new RkCoEdge);
    coedge->SetOrientationWithLoop(orientation);
    coedge->SetEdge(edge);
    if (neighbour != nullptr) {
        coedge->AddNeighbour(neighbour);
    }
    return coedge;
}

inline LoopRef LoopOf(std::initializer_list<CoEdgeRef> coedges, std::uint8_t orientation = 1) {
    LoopRef loop(new RkLoop(orientation));
    for (const CoEdgeRef& c : coedges) {
        EXPECT_EQ(loop->AddCoEdge(c), 0);
    }
    return loop;
}

inline FaceRef FaceOf(RkgSurface* surface, std::initializer_list<LoopRef> loops) {
    FaceRef face(new RkFace(surface));
    for (const LoopRef& l : loops) {
        face->AddLoop(l);
    }
    return face;
}

// Four corners, four edges from corner k to corner k + 1, and a face of one
// loop whose coedge k runs along edge k.
struct Quad {
    std::vector<VertexPtr> corners;
    std::vector<EdgeRef> edges;
    std::vector<CoEdgeRef> coedges;
    LoopRef loop;
    FaceRef face;
};

inline Quad MakeQuad(const Point3 (&points)[4], RkgSurface* surface = nullptr) {
    Quad q;
    for (const Point3& p : points) {
        q.corners.push_back(Vertex(p));
    }
    for (int k = 0; k < 4; ++k) {
        q.edges.push_back(LineEdge(q.corners[k], q.corners[(k + 1) % 4]));
        q.coedges.push_back(Use(q.edges[k], 1));
    }
    q.loop = LoopOf({q.coedges[0], q.coedges[1], q.coedges[2], q.coedges[3]});
    q.face = FaceOf(surface, {q.loop});
    return q;
}

}  // namespace xktest

#pragma once
// Toolkit B-reps the topology tests run over, made through the builder: a
// cube (one solid: a material region closed by a shell pair) with plane
// faces, B-spline line edges and, on request, their UV trim curves; single
// faces on a plane or any surface bounded by UV polygons (holes wound the
// other way round).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <utility>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/geometry/IwBSplineCurve.h"
#include "iw/geometry/IwPlane.h"
#include "iw/geometry/IwSurface.h"
#include "iw/topology/IwBrep.h"
#include "iw/topology/IwBrepBuilder.h"

namespace iwtopo {

// A degree-1 B-spline from a to b over [t0, t1], 2D (z ignored) or 3D.
inline IwBSplineCurve* Line(IwContext* context, std::uint32_t dimension, const IwVector3d& a, const IwVector3d& b,
                            double t0 = 0.0, double t1 = 1.0) {
    IwBSplineCurveDefinition d;
    d.degree = 1;
    d.knots = {t0, t1};
    d.multiplicities = {2, 2};
    d.poles = {dimension == 2 ? IwVector3d{a.x, a.y, 0} : a, dimension == 2 ? IwVector3d{b.x, b.y, 0} : b};
    IwBSplineCurve* c = nullptr;
    EXPECT_EQ(IwBSplineCurve::CreateFromKnots(context, dimension, d, c), 1000u);
    return c;
}

inline IwPlane* MakePlane(IwContext* context, const IwVector3d& origin, const IwVector3d& x, const IwVector3d& y) {
    IwAxis2Placement placement;
    EXPECT_EQ(placement.Set(origin, x, y), 1000u);
    IwPlane* plane = nullptr;
    EXPECT_EQ(IwPlane::CreatePlane(context, placement, plane), 1000u);
    return plane;
}

// Edges shared by the faces of one shell, by their two vertices.
class EdgeBook {
public:
    // The edge between the vertices, its use in the current loop running
    // from a to b with a line as 3D curve over [0, length] when new; the trim
    // curve runs in the edge's direction over the edge's interval.
    IwEdge* Add(IwBrepBuilder& builder, IwContext* context, IwVertex* a, IwVertex* b, const IwVector2d& uvA,
                const IwVector2d& uvB, bool withTrim) {
        const auto key = a < b ? std::make_pair(a, b) : std::make_pair(b, a);
        auto found = edges.find(key);
        IwEdge* edge = nullptr;
        if (found == edges.end()) {
            edge = builder.AddEdgeuse(1, nullptr, a, b);
            EXPECT_NE(edge, nullptr);
            const double length = (a->GetPoint() - b->GetPoint()).Length();
            EXPECT_EQ(builder.SetEdgeCurve(Line(context, 3, a->GetPoint(), b->GetPoint(), 0, length), 0), 1000u);
            edges[key] = edge;
            if (withTrim) {
                EXPECT_EQ(builder.SetTrimCurve(Line(context, 2, {uvA.x, uvA.y, 0}, {uvB.x, uvB.y, 0}, 0, length)),
                          1000u);
            }
        } else {
            edge = found->second;
            const bool along = edge->GetStartVertex() == a;
            EXPECT_EQ(builder.AddEdgeuse(along ? 1 : 2, edge, nullptr, nullptr), edge);
            const IwExtent1d t = edge->GetInterval();
            const IwVector2d from = along ? uvA : uvB;
            const IwVector2d to = along ? uvB : uvA;
            if (withTrim) {
                EXPECT_EQ(builder.SetTrimCurve(Line(context, 2, {from.x, from.y, 0}, {to.x, to.y, 0}, t.min, t.max)),
                          1000u);
            }
        }
        return edge;
    }

private:
    std::map<std::pair<IwVertex*, IwVertex*>, IwEdge*> edges;
};

// The six faces of the cube origin + [0, s]³ in the open shell pair, with
// the builder's face-use orientation `use` for the shell A side. Every
// plane's X × Y is the cube's outward normal.
inline void AddCubeFaces(IwBrepBuilder& builder, IwContext* context, const IwVector3d& origin, double s,
                         std::uint32_t use, bool withTrim, double tolerance) {
    std::array<IwVertex*, 8> corners{};
    for (int i = 0; i < 8; ++i)
        corners[i] = builder.MakeVertex(origin + IwVector3d{s * (i & 1), s * ((i >> 1) & 1), s * ((i >> 2) & 1)},
                                        tolerance);
    struct Side {
        IwVector3d origin, x, y;
    };
    const Side sides[6] = {
        {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 0, s}, {1, 0, 0}, {0, 1, 0}},  // z = 0, z = s
        {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, s, 0}, {0, 0, 1}, {1, 0, 0}},  // y = 0, y = s
        {{0, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{s, 0, 0}, {0, 1, 0}, {0, 0, 1}},  // x = 0, x = s
    };
    auto cornerAt = [&](const IwVector3d& p) {
        const int i = int(std::lround(p.x / s)) | (int(std::lround(p.y / s)) << 1) | (int(std::lround(p.z / s)) << 2);
        return corners[i];
    };
    EdgeBook book;
    for (const Side& side : sides) {
        IwFace* face = builder.BeginFace(use);
        EXPECT_NE(face, nullptr);
        EXPECT_EQ(builder.SetFaceSurface(MakePlane(context, origin + side.origin, side.x, side.y), {{0, s}, {0, s}}),
                  1000u);
        EXPECT_NE(builder.BeginLoop(), nullptr);
        const IwVector2d uv[4] = {{0, 0}, {s, 0}, {s, s}, {0, s}};
        for (int k = 0; k < 4; ++k) {
            const IwVector2d p = uv[k], q = uv[(k + 1) % 4];
            IwVertex* va = cornerAt(side.origin + side.x * p.x + side.y * p.y);
            IwVertex* vb = cornerAt(side.origin + side.x * q.x + side.y * q.y);
            book.Add(builder, context, va, vb, p, q, withTrim);
        }
        EXPECT_EQ(builder.EndLoop(), 1000u);
        EXPECT_EQ(builder.EndFace(), 1000u);
    }
}

// The cube [0, s]³ as one solid: each face is used with orientation 1 from
// the material region, so the builder gets face-use orientation 2 for the
// exterior shell.
inline IwBrep* BuildCube(IwContext* context, double s = 1.0, bool withTrim = true, double tolerance = 1e-6) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, tolerance);
    EXPECT_NE(brep, nullptr);
    EXPECT_NE(builder.BeginRegion(true, brep->GetExteriorRegion()), nullptr);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    AddCubeFaces(builder, context, {0, 0, 0}, s, 2, withTrim, tolerance);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.EndRegion(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    return brep;
}

// One face on the surface bounded by UV polygons, the first the outer loop
// (counter-clockwise), the others holes (clockwise), in an open shell of
// the exterior region. Edges are the surface's curves of the UV segments
// (made by the builder from the trim curves, kind 1).
inline IwBrep* BuildFace(IwContext* context, IwSurface* surface, const IwExtent2d& domain,
                         const std::vector<std::vector<IwVector2d>>& loops, double tolerance = 1e-3) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, tolerance);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_NE(builder.BeginFace(1), nullptr);
    EXPECT_EQ(builder.SetFaceSurface(surface, domain), 1000u);
    for (const auto& polygon : loops) {
        EXPECT_NE(builder.BeginLoop(), nullptr);
        std::vector<IwVertex*> vertices;
        for (const IwVector2d& p : polygon) {
            IwVector3d point{};
            EXPECT_EQ(surface->EvaluatePoint(p, point), 1000u);
            vertices.push_back(builder.MakeVertex(point, tolerance));
        }
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const IwVector2d p = polygon[k], q = polygon[(k + 1) % polygon.size()];
            EXPECT_NE(builder.AddEdgeuse(1, nullptr, vertices[k], vertices[(k + 1) % polygon.size()]), nullptr);
            EXPECT_EQ(builder.SetEdgeCurve(Line(context, 2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1), 1000u);
        }
        EXPECT_EQ(builder.EndLoop(), 1000u);
    }
    EXPECT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    return brep;
}

inline std::vector<IwVector2d> Rectangle(double u0, double v0, double u1, double v1, bool hole = false) {
    if (hole) return {{u0, v0}, {u0, v1}, {u1, v1}, {u1, v0}};
    return {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
}

// Deletes a B-rep at the end of a scope.
struct BrepHolder {
    IwBrep* brep;
    explicit BrepHolder(IwBrep* b) : brep(b) {}
    ~BrepHolder() {
        if (brep != nullptr) brep->Destroy(1);
    }
    IwBrep* operator->() const { return brep; }
    BrepHolder(const BrepHolder&) = delete;
    BrepHolder& operator=(const BrepHolder&) = delete;
};

}  // namespace iwtopo

namespace iwtopo {

// A band of the surface over [u0, u1] × [v0, v1] as one face in an open
// shell. Closed (u1 − u0 the surface's period) the band has a seam: the
// edge at u = u0 and u = u1 is one edge used twice by the face, and each
// circle a closed edge on one vertex.
inline IwBrep* BuildBand(IwContext* context, IwSurface* surface, double u0, double u1, double v0, double v1,
                         bool closed, double tolerance = 1e-3,
                         const std::vector<std::vector<IwVector2d>>& holes = {}) {
    IwBrepBuilder builder;
    IwBrep* brep = builder.CreateBrep(context, tolerance);
    IwShell *a = nullptr, *b = nullptr;
    EXPECT_EQ(builder.BeginShell(a, b), 1000u);
    EXPECT_NE(builder.BeginFace(1), nullptr);
    EXPECT_EQ(builder.SetFaceSurface(surface, {{u0, u1}, {v0, v1}}), 1000u);
    EXPECT_NE(builder.BeginLoop(), nullptr);
    auto point = [&](double u, double v) {
        IwVector3d p{};
        EXPECT_EQ(surface->EvaluatePoint({u, v}, p), 1000u);
        return p;
    };
    auto edge = [&](IwVertex* from, IwVertex* to, IwVector2d p, IwVector2d q) {
        IwEdge* e = builder.AddEdgeuse(1, nullptr, from, to);
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(builder.SetEdgeCurve(Line(context, 2, {p.x, p.y, 0}, {q.x, q.y, 0}), 1), 1000u);
        return e;
    };
    if (closed) {
        IwVertex* bottom = builder.MakeVertex(point(u0, v0), tolerance);
        IwVertex* top = builder.MakeVertex(point(u0, v1), tolerance);
        edge(bottom, bottom, {u0, v0}, {u1, v0});
        IwEdge* seam = edge(bottom, top, {u1, v0}, {u1, v1});
        edge(top, top, {u1, v1}, {u0, v1});
        // The seam's second use, against it, on the other side of the domain.
        EXPECT_EQ(builder.AddEdgeuse(2, seam, nullptr, nullptr), seam);
        const IwExtent1d t = seam->GetInterval();
        EXPECT_EQ(builder.SetTrimCurve(Line(context, 2, {u0, v0, 0}, {u0, v1, 0}, t.min, t.max)), 1000u);
    } else {
        const IwVector2d c[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
        IwVertex* v[4];
        for (int k = 0; k < 4; ++k) v[k] = builder.MakeVertex(point(c[k].x, c[k].y), tolerance);
        for (int k = 0; k < 4; ++k) edge(v[k], v[(k + 1) % 4], c[k], c[(k + 1) % 4]);
    }
    EXPECT_EQ(builder.EndLoop(), 1000u);
    for (const auto& polygon : holes) {
        EXPECT_NE(builder.BeginLoop(), nullptr);
        std::vector<IwVertex*> vertices;
        for (const IwVector2d& p : polygon) vertices.push_back(builder.MakeVertex(point(p.x, p.y), tolerance));
        for (std::size_t k = 0; k < polygon.size(); ++k)
            edge(vertices[k], vertices[(k + 1) % polygon.size()], polygon[k], polygon[(k + 1) % polygon.size()]);
        EXPECT_EQ(builder.EndLoop(), 1000u);
    }
    EXPECT_EQ(builder.EndFace(), 1000u);
    EXPECT_EQ(builder.EndShell(), 1000u);
    EXPECT_EQ(builder.Finish(), 1000u);
    return brep;
}

}  // namespace iwtopo

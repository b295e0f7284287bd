#pragma once
// Small B-rep topologies and the geometry they stand on, for the topology
// and geometry-maintenance tests.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgBSplineSurface.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"
#include "rkgeom/curves/RkgConic.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace palvex::test {

using SurfacePtr = RkgCountedPtr<RkgSurface>;
using CurvePtr = RkgCountedPtr<RkgCurve>;
using ContextPtr = RkgCountedPtr<RkTopoContext>;
using BrepPtr = RkgCountedPtr<RkBrepData>;
using FacePtr = RkgCountedPtr<RkFace>;
using LoopPtr = RkgCountedPtr<RkLoop>;
using CoEdgePtr = RkgCountedPtr<RkCoEdge>;
using EdgePtr = RkgCountedPtr<RkEdge>;
using ShellPtr = RkgCountedPtr<RkShell>;
using ConnexPtr = RkgCountedPtr<RkConnex>;

inline SurfacePtr Plane(double height = 0.0) {
    RkgAxis2Placement placement;
    placement.Initialize(Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 1, 0), 0);
    SurfacePtr plane;
    EXPECT_EQ(MakePlane(placement, plane), 0);
    return plane;
}

inline CurvePtr Line3d(double y = 0.0) {
    CurvePtr line;
    EXPECT_EQ(MakeLine(Point3(0, y, 0), Point3(1, 0, 0), line), 0);
    return line;
}

// A 2D polyline through two points: a parameter-space line that is no B-spline.
inline CurvePtr PolylineUV(double v = 0.0) {
    RkgArray<Point3> points;
    points.Append(Point3(0, v, 0));
    points.Append(Point3(1, v, 0));
    CurvePtr line;
    EXPECT_EQ(MakePolyline(points, 2, line), 0);
    return line;
}

// A 2D segment, which the geometry library makes a degree-1 B-spline.
inline CurvePtr SegmentUV(double v = 0.0) {
    CurvePtr segment;
    EXPECT_EQ(MakeLineSegment(Point3(0, v, 0), Point3(1, v, 0), 2, segment), 0);
    return segment;
}

inline EdgePtr Edge(RkgCurve* curve = nullptr) { return EdgePtr(new RkEdge(curve, Interval())); }

inline CoEdgePtr CoEdge(const EdgePtr& edge, RkgCurve* curveUV = nullptr) {
    CoEdgePtr coedge(new RkCoEdge);
    coedge->SetEdge(edge);
    coedge->SetCurveUV(curveUV);
    return coedge;
}

inline LoopPtr Loop(std::initializer_list<CoEdgePtr> coedges, std::uint8_t orientation = 2) {
    LoopPtr loop(new RkLoop(orientation));
    for (const CoEdgePtr& coedge : coedges) {
        EXPECT_EQ(loop->AddCoEdge(coedge), 0);
    }
    return loop;
}

inline FacePtr Face(RkgSurface* surface, std::initializer_list<LoopPtr> loops = {}) {
    FacePtr face(new RkFace(surface));
    for (const LoopPtr& loop : loops) {
        face->AddLoop(loop);
    }
    return face;
}

inline ShellPtr Shell(std::initializer_list<FacePtr> faces, std::uint8_t closed = 1) {
    ShellPtr shell(new RkShell(closed));
    for (const FacePtr& face : faces) {
        EXPECT_EQ(shell->AddFace(face, 1), 0);
    }
    return shell;
}

inline ConnexPtr Connex(std::initializer_list<ShellPtr> shells) {
    ConnexPtr connex(new RkConnex);
    for (const ShellPtr& shell : shells) {
        connex->AddShell(shell);
    }
    return connex;
}

inline BrepPtr Brep(const ContextPtr& context, std::initializer_list<ConnexPtr> connexes) {
    BrepPtr data(new RkBrepData);
    for (const ConnexPtr& connex : connexes) {
        data->AddConnex(connex);
    }
    EXPECT_EQ(data->SetTopoContext(context), 0);
    return data;
}

// One connex of one shell holding the faces.
inline BrepPtr Brep(const ContextPtr& context, std::initializer_list<FacePtr> faces, std::uint8_t closed = 1) {
    return Brep(context, {Connex({Shell(faces, closed)})});
}

// The faces of a solid built through the exported classes, as one connex of
// one closed shell in its own context.
struct SolidFixture {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    std::vector<FacePtr> faces;
    std::vector<EdgePtr> edges;
};

inline CurvePtr Segment(const Point3& from, const Point3& to, std::uint32_t dimension) {
    CurvePtr segment;
    EXPECT_EQ(MakeLineSegment(from, to, dimension, segment), 0);
    return segment;
}

inline SurfacePtr PlaneThrough(const Point3& origin, const Point3& x, const Point3& y) {
    RkgAxis2Placement placement;
    EXPECT_EQ(placement.Initialize(origin, x, y, 0), 0);
    SurfacePtr plane;
    EXPECT_EQ(MakePlane(placement, plane), 0);
    return plane;
}

// The unit cube [0, 1]^3: six planes with outward normals, twelve line edges
// from the lower to the higher corner, four coedges per loop run counter-
// clockwise seen from outside, each with its orientation to its edge, and
// the two coedges of each edge joined in a ring. With UV curves each coedge
// also has its 2D segment in the plane's parameters (UV orientation 1).
inline SolidFixture UnitCube(bool withUVCurves = false) {
    SolidFixture cube;
    const auto corner = [](std::uint32_t index) {
        return Point3(index & 1, (index >> 1) & 1, (index >> 2) & 1);
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, EdgePtr> edgeOf;
    std::map<RkEdge*, CoEdgePtr> firstUse;
    const Point3 axes[3] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    ShellPtr shell(new RkShell(1));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        for (std::uint32_t side = 0; side < 2; ++side) {
            // X, Y in the face with X x Y outward.
            const std::uint32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
            const std::uint32_t xAxis = side == 1 ? a : b, yAxis = side == 1 ? b : a;
            const std::uint32_t origin = side << axis;
            const std::array<std::uint32_t, 4> corners = {origin, origin | (1u << xAxis),
                                                          origin | (1u << xAxis) | (1u << yAxis),
                                                          origin | (1u << yAxis)};
            const SurfacePtr plane = PlaneThrough(corner(origin), axes[xAxis], axes[yAxis]);
            const std::array<Point3, 4> uv = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
            LoopPtr loop(new RkLoop(1));
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t from = corners[k], to = corners[(k + 1) % 4];
                const auto key = std::make_pair(from < to ? from : to, from < to ? to : from);
                EdgePtr& edge = edgeOf[key];
                if (edge.IsNull()) {
                    edge = EdgePtr(new RkEdge(Segment(corner(key.first), corner(key.second), 3).GetPointer(),
                                              Interval()));
                    cube.edges.push_back(edge);
                }
                const CurvePtr curveUV = withUVCurves ? Segment(uv[k], uv[(k + 1) % 4], 2) : CurvePtr();
                const CoEdgePtr coedge(new RkCoEdge(from < to ? 1 : 0, nullptr, curveUV.GetPointer(),
                                                    withUVCurves ? 1 : 2, edge));
                CoEdgePtr& other = firstUse[edge.GetPointer()];
                if (other.IsNull()) {
                    other = coedge;
                } else {
                    coedge->AddNeighbour(other.GetPointer());
                }
                EXPECT_EQ(loop->AddCoEdge(coedge), 0);
            }
            const FacePtr face(new RkFace(plane.GetPointer()));
            face->AddLoop(loop);
            EXPECT_EQ(shell->AddFace(face, 1), 0);
            cube.faces.push_back(face);
        }
    }
    cube.data = Brep(cube.context, {Connex({shell})});
    return cube;
}

// A closed solid about the z axis between the circles of radius `bottom` at
// z = 0 and `top` at z = `height`: the lateral face on `lateralSurface`
// bounded by the bottom circle (1), the seam up (1), the top circle (0) and
// the seam down (0), and the bottom and top discs, each bounded by one coedge
// on its circle. The seam is the segment between the circles unless a curve
// is given (a lateral surface whose profile bends).
inline SolidFixture ClosedSolidBetweenCircles(double bottom, double top, double height,
                                              const SurfacePtr& lateralSurface,
                                              const CurvePtr& seamCurve = CurvePtr()) {
    SolidFixture solid;
    RkgAxis2Placement bottomFrame, topFrame;
    EXPECT_EQ(topFrame.Initialize(Point3(0, 0, height), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr bottomCircle, topCircle;
    EXPECT_EQ(MakeCircle(bottomFrame, bottom, bottomCircle), 0);
    EXPECT_EQ(MakeCircle(topFrame, top, topCircle), 0);

    const EdgePtr bottomEdge(new RkEdge(bottomCircle.GetPointer(), Interval()));
    const EdgePtr topEdge(new RkEdge(topCircle.GetPointer(), Interval()));
    const CurvePtr seamPath = seamCurve.IsNull() ? Segment(Point3(bottom, 0, 0), Point3(top, 0, height), 3) : seamCurve;
    const EdgePtr seam(new RkEdge(seamPath.GetPointer(), Interval()));
    solid.edges = {bottomEdge, seam, topEdge};

    const CoEdgePtr lateralBottom(new RkCoEdge(1, nullptr, nullptr, 2, bottomEdge));
    const CoEdgePtr seamUp(new RkCoEdge(1, nullptr, nullptr, 2, seam));
    const CoEdgePtr lateralTop(new RkCoEdge(0, nullptr, nullptr, 2, topEdge));
    const CoEdgePtr seamDown(new RkCoEdge(0, seamUp.GetPointer(), nullptr, 2, seam));
    const FacePtr lateral(new RkFace(lateralSurface.GetPointer()));
    lateral->AddLoop(Loop({lateralBottom, seamUp, lateralTop, seamDown}, 1));

    // The bottom disc faces down, so its loop runs against the circle.
    const CoEdgePtr bottomRim(new RkCoEdge(0, lateralBottom.GetPointer(), nullptr, 2, bottomEdge));
    const SurfacePtr bottomPlane = PlaneThrough(Point3(0, 0, 0), Point3(0, 1, 0), Point3(1, 0, 0));
    const FacePtr bottomDisc(new RkFace(bottomPlane.GetPointer()));
    bottomDisc->AddLoop(Loop({bottomRim}, 1));
    const CoEdgePtr topRim(new RkCoEdge(1, lateralTop.GetPointer(), nullptr, 2, topEdge));
    const FacePtr topDisc(new RkFace(Plane(height).GetPointer()));
    topDisc->AddLoop(Loop({topRim}, 1));

    solid.faces = {lateral, topDisc, bottomDisc};
    ShellPtr shell(new RkShell(1));
    for (const FacePtr& face : solid.faces) {
        EXPECT_EQ(shell->AddFace(face, 1), 0);
    }
    solid.data = Brep(solid.context, {Connex({shell})});
    return solid;
}

// The closed cylinder of radius 1 and height 2 about the z axis.
inline SolidFixture ClosedCylinder() {
    SurfacePtr lateralSurface;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, lateralSurface), 0);
    return ClosedSolidBetweenCircles(1.0, 1.0, 2.0, lateralSurface);
}

// The unit sphere about the origin as one face whose one loop holds the
// pole-to-pole seam edge (the half meridian through (1, 0, 0)) once each
// way.
inline SolidFixture UnitSphere() {
    SolidFixture sphere;
    SurfacePtr surface;
    EXPECT_EQ(MakeSphere(RkgAxis2Placement(), 1.0, surface), 0);
    RkgAxis2Placement meridianFrame;
    EXPECT_EQ(meridianFrame.Initialize(Point3(0, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    CurvePtr meridian;
    EXPECT_EQ(MakeCircle(meridianFrame, 1.0, meridian), 0);
    const EdgePtr seam(new RkEdge(meridian.GetPointer(), Interval(-90.0, 90.0)));
    sphere.edges = {seam};
    const CoEdgePtr up(new RkCoEdge(1, nullptr, nullptr, 2, seam));
    const CoEdgePtr down(new RkCoEdge(0, up.GetPointer(), nullptr, 2, seam));
    const FacePtr face(new RkFace(surface.GetPointer()));
    face->AddLoop(Loop({up, down}, 1));
    sphere.faces = {face};
    sphere.data = Brep(sphere.context, {face});
    return sphere;
}

// The torus of the given radii about the z axis as one face of two loops,
// each holding one of its two seam circles once each way: the tube circle
// at u = 0 and the outer circle at v = 0.
inline SolidFixture Torus(double majorRadius, double minorRadius) {
    SolidFixture torus;
    SurfacePtr surface;
    EXPECT_EQ(MakeTorus(RkgAxis2Placement(), majorRadius, minorRadius, surface), 0);
    RkgAxis2Placement tubeFrame;
    EXPECT_EQ(tubeFrame.Initialize(Point3(majorRadius, 0, 0), Point3(1, 0, 0), Point3(0, 0, 1), 0), 0);
    CurvePtr tube, outer;
    EXPECT_EQ(MakeCircle(tubeFrame, minorRadius, tube), 0);
    EXPECT_EQ(MakeCircle(RkgAxis2Placement(), majorRadius + minorRadius, outer), 0);
    const EdgePtr tubeSeam(new RkEdge(tube.GetPointer(), Interval()));
    const EdgePtr outerSeam(new RkEdge(outer.GetPointer(), Interval()));
    torus.edges = {tubeSeam, outerSeam};
    const FacePtr face(new RkFace(surface.GetPointer()));
    for (const EdgePtr& seam : torus.edges) {
        const CoEdgePtr along(new RkCoEdge(1, nullptr, nullptr, 2, seam));
        const CoEdgePtr back(new RkCoEdge(0, along.GetPointer(), nullptr, 2, seam));
        face->AddLoop(Loop({along, back}, 1));
    }
    torus.faces = {face};
    torus.data = Brep(torus.context, {face});
    return torus;
}

// A bicubic patch over the unit square at (i, j) with poles x poles poles
// (at least 4; uniform inner knots), its inner poles raised by a height that
// varies from patch to patch.
inline SurfacePtr BicubicPatch(std::uint32_t i, std::uint32_t j, std::uint32_t poles = 4) {
    RkgArray<Point3> net;
    const double span = static_cast<double>(poles - 1);
    for (std::uint32_t a = 0; a < poles; ++a) {
        for (std::uint32_t b = 0; b < poles; ++b) {
            const bool inner = a > 0 && a + 1 < poles && b > 0 && b + 1 < poles;
            const double lift = inner ? 0.05 * static_cast<double>((i * 7 + j * 3 + a * b) % 11) : 0.0;
            net.Append(Point3(i + a / span, j + b / span, lift));
        }
    }
    RkgArray<double> knots;
    RkgArray<std::uint32_t> mults;
    for (std::uint32_t k = 0; k + 2 < poles; ++k) {
        knots.Append(static_cast<double>(k));
        mults.Append(k == 0 || k + 3 == poles ? 4u : 1u);
    }
    SurfacePtr patch;
    EXPECT_EQ(MakeBSplineSurface(net, nullptr, knots, knots, mults, mults, 3, 3, 0, 0, patch), 0);
    return patch;
}

// n x n unit squares, neighbours sharing their edges: n^2 faces, 2n(n + 1)
// edges, 4n^2 coedges. All on the plane z = 0, or with `patches` each on a
// bicubic B-spline patch of its own of poles x poles poles.
inline SolidFixture SquareGrid(std::uint32_t n, bool patches = false, std::uint32_t poles = 4) {
    SolidFixture grid;
    const SurfacePtr plane = patches ? SurfacePtr() : Plane();
    const auto point = [](std::uint32_t i, std::uint32_t j) { return Point3(i, j, 0); };
    // Horizontal edge (i, j)-(i + 1, j) and vertical edge (i, j)-(i, j + 1).
    std::vector<EdgePtr> horizontal(static_cast<std::size_t>(n) * (n + 1));
    std::vector<EdgePtr> vertical(static_cast<std::size_t>(n + 1) * n);
    for (std::uint32_t j = 0; j <= n; ++j) {
        for (std::uint32_t i = 0; i < n; ++i) {
            horizontal[j * n + i] =
                EdgePtr(new RkEdge(Segment(point(i, j), point(i + 1, j), 3).GetPointer(), Interval()));
            vertical[i * (n + 1) + j] =
                EdgePtr(new RkEdge(Segment(point(j, i), point(j, i + 1), 3).GetPointer(), Interval()));
        }
    }
    ShellPtr shell(new RkShell(0));
    std::vector<CoEdgePtr> below(n);
    for (std::uint32_t j = 0; j < n; ++j) {
        CoEdgePtr leftNeighbour;
        for (std::uint32_t i = 0; i < n; ++i) {
            const CoEdgePtr bottom(new RkCoEdge(1, below[i].GetPointer(), nullptr, 2, horizontal[j * n + i]));
            const CoEdgePtr right(new RkCoEdge(1, nullptr, nullptr, 2, vertical[j * (n + 1) + i + 1]));
            const CoEdgePtr top(new RkCoEdge(0, nullptr, nullptr, 2, horizontal[(j + 1) * n + i]));
            const CoEdgePtr leftSide(
                new RkCoEdge(0, leftNeighbour.GetPointer(), nullptr, 2, vertical[j * (n + 1) + i]));
            const SurfacePtr surface = patches ? BicubicPatch(i, j, poles) : plane;
            const FacePtr face(new RkFace(surface.GetPointer()));
            face->AddLoop(Loop({bottom, right, top, leftSide}, 1));
            EXPECT_EQ(shell->AddFace(face, 1), 0);
            grid.faces.push_back(face);
            below[i] = top;
            leftNeighbour = right;
        }
    }
    grid.data = Brep(grid.context, {Connex({shell})});
    return grid;
}

}  // namespace palvex::test

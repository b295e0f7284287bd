#pragma once
// Small B-rep topologies and the geometry they stand on, for the topology
// and geometry-maintenance tests.

#include <gtest/gtest.h>

#include <initializer_list>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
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

inline LoopPtr Loop(std::initializer_list<CoEdgePtr> coedges) {
    LoopPtr loop(new RkLoop);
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

}  // namespace palvex::test

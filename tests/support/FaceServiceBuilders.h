#pragma once
// Faces for the face and B-rep data services: squares on planes, bands of
// cylinders, with or without their UV and 3D curves, in B-rep data of their
// own context.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "TopologyBuilders.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/surfaces/RkgSurfOfRevolution.h"

namespace palvex::test {

struct FaceFixture {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    FacePtr face;
    std::array<CoEdgePtr, 4> coedges;
};

// The square [lo, hi]^2 of the plane z = 0 (normal +z), one loop running
// counter-clockwise (all orientations 1): bottom, right, top, left.
inline FaceFixture PlanarSquare(double lo, double hi, bool withUV, bool with3d) {
    FaceFixture fixture;
    const SurfacePtr plane = Plane();
    const std::array<Point3, 4> corners = {Point3(lo, lo, 0), Point3(hi, lo, 0), Point3(hi, hi, 0),
                                           Point3(lo, hi, 0)};
    LoopPtr loop(new RkLoop(1));
    for (std::size_t k = 0; k < 4; ++k) {
        const Point3& from = corners[k];
        const Point3& to = corners[(k + 1) % 4];
        const EdgePtr edge(new RkEdge(with3d ? Segment(from, to, 3).GetPointer() : nullptr, Interval()));
        const CurvePtr uv = withUV ? Segment(from, to, 2) : CurvePtr();
        fixture.coedges[k] = CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), withUV ? 1 : 2, edge));
        EXPECT_EQ(loop->AddCoEdge(fixture.coedges[k]), 0);
    }
    fixture.face = Face(plane.GetPointer(), {loop});
    fixture.data = Brep(fixture.context, {fixture.face}, 0);
    return fixture;
}

// The cylinder of radius 1 about the z axis (u the angle over [0, 2 pi],
// v the height).
inline SurfacePtr UnitCylinder() {
    SurfacePtr cylinder;
    EXPECT_EQ(MakeCylinder(RkgAxis2Placement(), 1.0, cylinder), 0);
    return cylinder;
}

// A UV segment, a 3D circle arc at height z over [0, 2 pi].
inline CurvePtr UVSegment(double u0, double v0, double u1, double v1) {
    return Segment(Point3(u0, v0, 0), Point3(u1, v1, 0), 2);
}

inline CurvePtr CircleAt(double z) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(Point3(0, 0, z), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    CurvePtr circle;
    EXPECT_EQ(MakeCircle(frame, 1.0, circle), 0);
    return circle;
}

// One coedge of a loop: its UV curve and its edge's 3D curve (either may be
// null), orientations 1.
struct CoEdgeCurves {
    CurvePtr uv;
    CurvePtr curve3d;
};

inline LoopPtr LoopOf(std::initializer_list<CoEdgeCurves> coedges, std::uint8_t orientation = 1) {
    LoopPtr loop(new RkLoop(orientation));
    for (const CoEdgeCurves& c : coedges) {
        const EdgePtr edge(new RkEdge(c.curve3d.GetPointer(), Interval()));
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, c.uv.GetPointer(), c.uv ? 1 : 2, edge))), 0);
    }
    return loop;
}

// The closed UV polygon through the points on the face's surface.
inline LoopPtr UVPolygon(std::initializer_list<Point2> points, std::uint8_t orientation = 1) {
    LoopPtr loop(new RkLoop(orientation));
    const std::vector<Point2> corners(points);
    for (std::size_t k = 0; k < corners.size(); ++k) {
        const Point2& a = corners[k];
        const Point2& b = corners[(k + 1) % corners.size()];
        const EdgePtr edge(new RkEdge(nullptr, Interval()));
        const CurvePtr uv = UVSegment(a.x, a.y, b.x, b.y);
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, uv.GetPointer(), 1, edge))), 0);
    }
    return loop;
}

// A face of its own B-rep data and context on the surface.
inline FaceFixture FaceOn(const SurfacePtr& surface, std::initializer_list<LoopPtr> loops,
                          std::uint8_t behaviour = 0) {
    FaceFixture fixture;
    fixture.context->SetBehaviour(behaviour);
    fixture.face = Face(surface.GetPointer(), loops);
    fixture.data = Brep(fixture.context, {fixture.face}, 0);
    return fixture;
}

}  // namespace palvex::test

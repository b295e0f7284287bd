#pragma once
// B-rep models over the topology fixtures for the model-level toolkit
// services: the model of a fixture, an offset face, and the points to
// compare before and after a scaling or a transformation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
#include "support/KitBridgeBuilders.h"
#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace palvex::test {

using ModelPtr = RkgCountedPtr<RkBrepModel>;

// A model over the fixture's data (source type 0), held by the caller.
inline ModelPtr ModelOf(const SolidFixture& fixture) {
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(fixture.data.GetPointer(), 0, made), 0U);
    return ModelPtr(made);
}

// One open face on the surface at distance `distance` above the plane z = 0
// (normal +z), bounded by the unit square at that height: four line edges,
// the coedges running counter-clockwise seen from above.
inline SolidFixture OffsetSquareFace(double distance) {
    SolidFixture fixture;
    const SurfacePtr base = Plane(0.0);
    SurfacePtr offset;
    EXPECT_EQ(MakeOffsetSurface(base.GetPointer(), distance, offset), 0);
    const Point3 corners[4] = {Point3(0, 0, distance), Point3(1, 0, distance), Point3(1, 1, distance),
                               Point3(0, 1, distance)};
    LoopPtr loop(new RkLoop(1));
    for (std::uint32_t k = 0; k < 4; ++k) {
        const EdgePtr edge(new RkEdge(Segment(corners[k], corners[(k + 1) % 4], 3).GetPointer(), Interval()));
        fixture.edges.push_back(edge);
        EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(1, nullptr, nullptr, 2, edge))), 0);
    }
    const FacePtr face(new RkFace(offset.GetPointer()));
    face->AddLoop(loop);
    fixture.faces.push_back(face);
    fixture.data = Brep(fixture.context, {face}, 0);
    return fixture;
}

inline RkgAxis2Placement FrameAt(const Point3& origin, const Point3& x = Point3(1, 0, 0),
                                 const Point3& y = Point3(0, 1, 0)) {
    RkgAxis2Placement frame;
    EXPECT_EQ(frame.Initialize(origin, x, y, 0), 0);
    return frame;
}

// A closed solid about the vertical axis through `at` as one shell: the
// lateral face between the bottom circle of radius r0 and the top circle of
// radius r1 at height h (a cylinder when they are equal, else a cone),
// bounded by the bottom circle, the seam up, the top circle and the seam
// down, and the two discs, each bounded by its circle. Faces in that order.
inline ShellPtr RevolvedSolid(const Point3& at, double r0, double r1, double h, std::vector<FacePtr>& faces) {
    const Point3 top(at.x, at.y, at.z + h);
    CurvePtr bottomCircle, topCircle;
    EXPECT_EQ(MakeCircle(FrameAt(at), r0, bottomCircle), 0);
    EXPECT_EQ(MakeCircle(FrameAt(top), r1, topCircle), 0);
    SurfacePtr lateralSurface;
    if (r0 == r1) {
        EXPECT_EQ(MakeCylinder(FrameAt(at), r0, lateralSurface), 0);
    } else {
        const double semiAngle = std::atan2(r1 - r0, h) * 180.0 / 3.14159265358979323846;
        EXPECT_EQ(MakeCone(FrameAt(at), r0, semiAngle, lateralSurface), 0);
    }
    const EdgePtr bottom(new RkEdge(bottomCircle.GetPointer(), Interval()));
    const EdgePtr upper(new RkEdge(topCircle.GetPointer(), Interval()));
    const EdgePtr seam(new RkEdge(
        Segment(Point3(at.x + r0, at.y, at.z), Point3(top.x + r1, top.y, top.z), 3).GetPointer(), Interval()));
    const CoEdgePtr lateralBottom(new RkCoEdge(1, nullptr, nullptr, 2, bottom));
    const CoEdgePtr seamUp(new RkCoEdge(1, nullptr, nullptr, 2, seam));
    const CoEdgePtr lateralTop(new RkCoEdge(0, nullptr, nullptr, 2, upper));
    const CoEdgePtr seamDown(new RkCoEdge(0, seamUp.GetPointer(), nullptr, 2, seam));
    const FacePtr lateral(new RkFace(lateralSurface.GetPointer()));
    lateral->AddLoop(Loop({lateralBottom, seamUp, lateralTop, seamDown}, 1));
    // The bottom disc faces down, so its loop runs against the circle.
    const CoEdgePtr bottomRim(new RkCoEdge(0, lateralBottom.GetPointer(), nullptr, 2, bottom));
    const FacePtr bottomDisc(new RkFace(PlaneThrough(at, Point3(0, 1, 0), Point3(1, 0, 0)).GetPointer()));
    bottomDisc->AddLoop(Loop({bottomRim}, 1));
    const CoEdgePtr topRim(new RkCoEdge(1, lateralTop.GetPointer(), nullptr, 2, upper));
    const FacePtr topDisc(new RkFace(PlaneThrough(top, Point3(1, 0, 0), Point3(0, 1, 0)).GetPointer()));
    topDisc->AddLoop(Loop({topRim}, 1));
    ShellPtr shell(new RkShell(1));
    for (const FacePtr& face : {lateral, topDisc, bottomDisc}) {
        EXPECT_EQ(shell->AddFace(face, 1), 0);
        faces.push_back(face);
    }
    return shell;
}

// The torus of radii R and r about the vertical axis through `at` as one
// face of two loops, each holding one of its seam circles once each way.
inline ShellPtr TorusSolid(const Point3& at, double majorRadius, double minorRadius, std::vector<FacePtr>& faces) {
    SurfacePtr surface;
    EXPECT_EQ(MakeTorus(FrameAt(at), majorRadius, minorRadius, surface), 0);
    CurvePtr tube, outer;
    EXPECT_EQ(MakeCircle(FrameAt(Point3(at.x + majorRadius, at.y, at.z), Point3(1, 0, 0), Point3(0, 0, 1)),
                         minorRadius, tube),
              0);
    EXPECT_EQ(MakeCircle(FrameAt(at), majorRadius + minorRadius, outer), 0);
    const FacePtr face(new RkFace(surface.GetPointer()));
    for (const CurvePtr& circle : {tube, outer}) {
        const EdgePtr seam(new RkEdge(circle.GetPointer(), Interval()));
        const CoEdgePtr along(new RkCoEdge(1, nullptr, nullptr, 2, seam));
        const CoEdgePtr back(new RkCoEdge(0, along.GetPointer(), nullptr, 2, seam));
        face->AddLoop(Loop({along, back}, 1));
    }
    faces.push_back(face);
    return Shell({face}, 1);
}

// Where group k of RevolvedSolids starts: rows of 12 groups along x, 6
// apart in y.
inline Point3 RevolvedGroupOrigin(std::uint32_t k) { return Point3(12.0 * (k % 12), 6.0 * (k / 12), 0.0); }

// One data of `groups` groups, each a cylinder of radius 1 and height 2 at
// the group's origin, a cone from radius 1 to 0.5 at 4 along x and a torus
// of radii 1.5 and 0.5 at 8 along x (seven faces: four planes, a cylinder,
// a cone, a torus), one connex per solid. Every first loop is marked outer,
// as a reader marks them.
inline SolidFixture RevolvedSolids(std::uint32_t groups) {
    SolidFixture fixture;
    BrepPtr data(new RkBrepData);
    for (std::uint32_t k = 0; k < groups; ++k) {
        const Point3 o = RevolvedGroupOrigin(k);
        data->AddConnex(Connex({RevolvedSolid(o, 1.0, 1.0, 2.0, fixture.faces)}));
        data->AddConnex(Connex({RevolvedSolid(Point3(o.x + 4.0, o.y, o.z), 1.0, 0.5, 2.0, fixture.faces)}));
        data->AddConnex(Connex({TorusSolid(Point3(o.x + 8.0, o.y, o.z), 1.5, 0.5, fixture.faces)}));
    }
    EXPECT_EQ(data->SetTopoContext(fixture.context), 0);
    MarkFirstLoopsOuter(*data);
    fixture.data = data;
    return fixture;
}

// The unit cube whose coedges carry their UV segments as two-point
// polylines: UV curves that are no B-splines, which a context with
// behaviour bit 3 reports as geometry of other kinds.
inline SolidFixture CubeWithUVPolylines() {
    SolidFixture cube = UnitCube(true);
    for (const FacePtr& face : cube.faces) {
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop& loop = *face->Loops().data[l];
            for (std::uint32_t c = 0; c < loop.CoEdges().size; ++c) {
                RkCoEdge& coedge = *loop.CoEdges().data[c];
                const RkgCurve& segment = *coedge.CurveUV();
                const Interval range = segment.GetInterval();
                Point3 from, to;
                EXPECT_EQ(segment.EvaluatePoint(range.min, nullptr, 0, from), 0);
                EXPECT_EQ(segment.EvaluatePoint(range.max, nullptr, 0, to), 0);
                RkgArray<Point3> points;
                points.Append(from);
                points.Append(to);
                CurvePtr polyline;
                EXPECT_EQ(MakePolyline(points, 2, polyline), 0);
                coedge.SetCurveUV(polyline.GetPointer());
            }
        }
    }
    return cube;
}

// The data's distinct vertex points, sorted, so that two data with the same
// corners compare equal whatever their order.
// The fixtures come without vertices: they are built first.
inline std::vector<Point3> SortedVertexPoints(RkBrepData& data) {
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    data.GetVertices(vertices);
    if (vertices.size == 0) {
        EXPECT_EQ(data.BuildVertices(), 0);
        data.GetVertices(vertices);
    }
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        Point3 p;
        vertices.data[i]->Point(p);
        points.push_back(p);
    }
    std::sort(points.begin(), points.end(), [](const Point3& a, const Point3& b) {
        if (a.x != b.x) return a.x < b.x;
        if (a.y != b.y) return a.y < b.y;
        return a.z < b.z;
    });
    return points;
}

}  // namespace palvex::test

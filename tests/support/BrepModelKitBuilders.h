#pragma once
// B-rep models over the topology fixtures for the model-level toolkit
// services: the model of a fixture, an offset face, and the points to
// compare before and after a scaling or a transformation.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"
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

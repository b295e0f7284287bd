#pragma once
// A stored tessellation whose one face record holds one entity of each
// untextured shape the face maps cut into triangles, and a record summary of
// the B-rep models made from them.

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgArray.h"
#include "tessellation/stored/RkAnySolidFaceTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

namespace palvex::test {

template <class T>
inline void FillArray(RkgArray<T>& array, const std::vector<T>& values) {
    array = RkgArray<T>();
    for (const T& value : values) {
        array.Append(value);
    }
}

// Points of z = 0 (index value = 3 x number): p0 (0,0), p1 (1,0), p2 (1,1),
// p3 (0,1), p4 (2,0), p5 (3,0). Normal 0 is +z.
// Entities of the one face, in the record's numbering:
//   0 triangle p1 p4 p2;
//   1 fan p0 p1 p2 p3 (two triangles around p0);
//   2 strip p0 p3 p1 p2 p4 (three triangles, every other one reversed);
//   3 one-normal fan p0 p1 p1 p2 (its first triangle repeats p1);
//   4 one-normal fan p0 p1 p4 p5 (all on one line).
inline void FillEntityShapes(RkStoredSCalcTessData& t) {
    FillArray(t.coordinates, {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 3, 0, 0});
    FillArray(t.normals, {0, 0, 1});
    FillArray(t.triangulatedIndices, {
                                         0u, 3u, 0u, 12u, 0u, 6u,                 // triangle
                                         0u, 0u, 0u, 3u, 0u, 6u, 0u, 9u,          // fan
                                         0u, 0u, 0u, 9u, 0u, 3u, 0u, 6u, 0u, 12u, // strip
                                         0u, 0u, 3u, 3u, 6u,                      // fan, one normal
                                         0u, 0u, 3u, 12u, 15u,                    // collinear fan
                                     });
    RkAnySolidFaceTessData face;
    face.usedEntities = 0x0002 | 0x0004 | 0x0008 | 0x0040;
    FillArray(face.triangulatedSizes, {1u, 1u, 4u, 1u, 5u, 2u, 4u | 0x40000000u, 4u | 0x40000000u});
    face.startTriangulated = 0;
    t.faces = RkgArray<RkAnySolidFaceTessData>();
    t.faces.Append(face);
}

// What a model made from a mesh patch looks like.
struct MeshPatchShape {
    std::uint32_t connexes = 0, shells = 0, faces = 0, edges = 0, vertices = 0;
    // Edges used by two coedges, and of those the ones run both ways.
    std::uint32_t sharedEdges = 0, opposedSharedEdges = 0;
    bool shellClosed = true;
    double area = 0.0;
    // Faces whose loop turns about +z, and about -z.
    std::uint32_t upFaces = 0, downFaces = 0;
};

inline Point3 CoEdgeStart(const RkCoEdge& coedge) {
    const RkEdge& edge = *coedge.Edge();
    const RkVertex& v = coedge.GetOrientationWithLoop() == 0 ? *edge.EndVertex() : *edge.StartVertex();
    Point3 p;
    return v.Point(p);
}

inline MeshPatchShape ShapeOfMeshPatch(const RkBrepModel& model) {
    MeshPatchShape shape;
    const RkBrepData* data = model.GetBrepData();
    if (data == nullptr) {
        return shape;
    }
    shape.connexes = data->Connexes().size;
    if (shape.connexes > 0) {
        shape.shells = data->Connexes().data[0]->Shells().size;
        if (shape.shells > 0) {
            shape.shellClosed = data->Connexes().data[0]->Shells().data[0]->IsClosed();
        }
    }
    shape.faces = data->FaceCount();
    std::map<const RkEdge*, std::vector<std::uint8_t>> uses;
    std::set<const RkVertex*> vertices;
    for (std::uint32_t f = 0; f < shape.faces; ++f) {
        const RkFace* face = data->GetFace(f);
        if (face == nullptr || face->Loops().size == 0) {
            continue;
        }
        const auto& coedges = face->Loops().data[0]->CoEdges();
        std::vector<Point3> corners;
        for (std::uint32_t c = 0; c < coedges.size; ++c) {
            const RkCoEdge& coedge = *coedges.data[c];
            uses[coedge.Edge().GetPointer()].push_back(coedge.GetOrientationWithLoop());
            vertices.insert(coedge.Edge()->StartVertex().GetPointer());
            vertices.insert(coedge.Edge()->EndVertex().GetPointer());
            corners.push_back(CoEdgeStart(coedge));
        }
        if (corners.size() == 3) {
            const double ux = corners[1].x - corners[0].x, uy = corners[1].y - corners[0].y,
                         uz = corners[1].z - corners[0].z;
            const double vx = corners[2].x - corners[0].x, vy = corners[2].y - corners[0].y,
                         vz = corners[2].z - corners[0].z;
            const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
            shape.area += 0.5 * std::sqrt(nx * nx + ny * ny + nz * nz);
            (nz > 0 ? shape.upFaces : shape.downFaces) += 1;
        }
    }
    shape.edges = static_cast<std::uint32_t>(uses.size());
    shape.vertices = static_cast<std::uint32_t>(vertices.size());
    for (const auto& [edge, senses] : uses) {
        if (senses.size() == 2) {
            ++shape.sharedEdges;
            if (senses[0] != senses[1]) {
                ++shape.opposedSharedEdges;
            }
        }
    }
    return shape;
}

}  // namespace palvex::test

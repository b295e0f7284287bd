#pragma once
// Small bodies and body walks shared by the compressed-body tests.

#include <cstdint>
#include <vector>

#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkVertex.h"

namespace palvex::test {

// The points of the body's vertices, in the body's vertex order.
inline std::vector<Point3> VertexPoints(RkBrepData& body) {
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    body.GetVertices(vertices);
    std::vector<Point3> points;
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        Point3 at;
        vertices.data[i]->Point(at);
        points.push_back(at);
    }
    return points;
}

// Three faces on one edge: a body no repair makes manifold.
inline BrepPtr NonManifoldBody() {
    const ContextPtr context(new RkTopoContext);
    const EdgePtr edge = Edge();
    const CoEdgePtr x = CoEdge(edge), y = CoEdge(edge), z = CoEdge(edge);
    x->AddNeighbour(y.GetPointer());
    x->AddNeighbour(z.GetPointer());
    return Brep(context, {Face(Plane().GetPointer(), {Loop({x})}), Face(Plane().GetPointer(), {Loop({y})}),
                          Face(Plane().GetPointer(), {Loop({z})})});
}

}  // namespace palvex::test

#pragma once
// Touching solids and a cube with a reversed face: the topologies the B-rep
// repairs (manifold repair, face orientation) and the toolkit round trip
// work on. The sphere and torus faces are UnitSphere and Torus of
// TopologyBuilders.h.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

#include "support/TopologyBuilders.h"
#include "topology/RkVertex.h"

namespace palvex::test {

using VertexPtr = RkgCountedPtr<RkVertex>;

// Unit cubes on the integer lattice. Cubes built by one lattice share the
// edge object of every edge they have in common (its coedges joined in one
// ring) and, with vertices, the vertex object of every common corner; with
// UV curves each coedge has its 2D segment in the plane's parameters (UV
// orientation 1). Each cube is laid out as UnitCube lays out [0, 1]^3:
// faces -x, +x, -y, +y, -z, +z, outward planes, loops counter-clockwise
// seen from outside, edges from the lower to the higher corner.
class CubeLattice {
public:
    using Corner = std::array<int, 3>;

    explicit CubeLattice(bool withVertices, bool withUVCurves = false)
        : withVertices(withVertices), withUVCurves(withUVCurves) {}

    // The six faces of [x, x + 1] x [y, y + 1] x [z, z + 1], appended to the
    // shell with byte 1; they are also returned in order.
    std::vector<FacePtr> AddCube(RkShell& shell, int x, int y, int z) {
        std::vector<FacePtr> added;
        for (std::uint32_t axis = 0; axis < 3; ++axis) {
            for (std::uint32_t side = 0; side < 2; ++side) {
                const std::uint32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
                Corner origin = {x, y, z};
                origin[axis] += static_cast<int>(side);
                added.push_back(AddSquare(shell, origin, side == 1 ? a : b, side == 1 ? b : a));
            }
        }
        return added;
    }

    // The unit square from the corner along the axes xAxis and yAxis (0, 1,
    // 2 for x, y, z) on the plane of normal X x Y, its loop counter-clockwise
    // about that normal, appended to the shell with byte 1.
    FacePtr AddSquare(RkShell& shell, const Corner& origin, std::uint32_t xAxis, std::uint32_t yAxis) {
        const Point3 axes[3] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
        const std::array<Corner, 4> corners = {origin, Step(origin, xAxis), Step(Step(origin, xAxis), yAxis),
                                               Step(origin, yAxis)};
        const SurfacePtr plane = PlaneThrough(Place(origin), axes[xAxis], axes[yAxis]);
        const std::array<Point3, 4> uv = {Point3(0, 0, 0), Point3(1, 0, 0), Point3(1, 1, 0), Point3(0, 1, 0)};
        LoopPtr loop(new RkLoop(1));
        for (std::uint32_t k = 0; k < 4; ++k) {
            const Corner& from = corners[k];
            const Corner& to = corners[(k + 1) % 4];
            const EdgePtr edge = EdgeBetween(from, to);
            const CurvePtr curveUV = withUVCurves ? Segment(uv[k], uv[(k + 1) % 4], 2) : CurvePtr();
            const CoEdgePtr coedge(
                new RkCoEdge(from < to ? 1 : 0, nullptr, curveUV.GetPointer(), withUVCurves ? 1 : 2, edge));
            CoEdgePtr& first = firstUse[edge.GetPointer()];
            if (first.IsNull()) {
                first = coedge;
            } else {
                coedge->AddNeighbour(first.GetPointer());
            }
            EXPECT_EQ(loop->AddCoEdge(coedge), 0);
        }
        const FacePtr face(new RkFace(plane.GetPointer()));
        face->AddLoop(loop);
        EXPECT_EQ(shell.AddFace(face, 1), 0);
        return face;
    }

    // The lattice's edge between two neighbouring corners (made on first
    // request, from the lower corner to the higher one).
    EdgePtr EdgeBetween(const Corner& a, const Corner& b) {
        const Corner& low = a < b ? a : b;
        const Corner& high = a < b ? b : a;
        EdgePtr& edge = edges[{low, high}];
        if (edge.IsNull()) {
            edge = EdgePtr(new RkEdge(Segment(Place(low), Place(high), 3).GetPointer(), Interval()));
            if (withVertices) {
                edge->SetStartVertex(VertexAt(low));
                edge->SetEndVertex(VertexAt(high));
            }
        }
        return edge;
    }

    // The lattice's vertex at the corner (made on first request).
    VertexPtr VertexAt(const Corner& corner) {
        VertexPtr& vertex = vertices[corner];
        if (vertex.IsNull()) {
            vertex = VertexPtr(new RkUniqueVertex(Place(corner), 0.0));
        }
        return vertex;
    }

    // Every coedge on the edge, in ring order from its first use.
    std::vector<CoEdgePtr> RingOf(const EdgePtr& edge) const {
        std::vector<CoEdgePtr> ring;
        const auto at = firstUse.find(edge.GetPointer());
        if (at == firstUse.end()) {
            return ring;
        }
        ring.push_back(at->second);
        RkgArray<RkgCountedPtr<RkCoEdge>> others;
        EXPECT_EQ(at->second->GetNeighbours(others), 0);
        for (std::uint32_t k = 0; k < others.size; ++k) {
            ring.push_back(others.data[k]);
        }
        return ring;
    }

    std::size_t EdgeCount() const { return edges.size(); }

private:
    static Corner Step(Corner corner, std::uint32_t axis) {
        ++corner[axis];
        return corner;
    }
    static Point3 Place(const Corner& corner) { return Point3(corner[0], corner[1], corner[2]); }

    bool withVertices;
    bool withUVCurves;
    std::map<std::pair<Corner, Corner>, EdgePtr> edges;
    std::map<Corner, VertexPtr> vertices;
    std::map<RkEdge*, CoEdgePtr> firstUse;
};

// Two unit cubes touching along the edge from (0, 0, 0) to (0, 0, 1): the
// first is [0, 1]^3, the second [-1, 0] x [-1, 0] x [0, 1], so the four faces
// at that edge stand in a cross. They share the spine edge and its two
// vertices; all edges carry vertices and their own line.
struct TouchingCubes {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    std::vector<FacePtr> first;   // the six faces of [0, 1]^3
    std::vector<FacePtr> second;  // the six faces of the other cube
    EdgePtr spine;
    std::vector<CoEdgePtr> spineCoEdges;  // in ring order
    VertexPtr bottom, top;                // the spine's vertices
};

// How the touching cubes are grouped.
enum class CubeGrouping {
    OneShell,        // one connex of one closed shell of twelve faces
    TwoShells,       // one connex, a closed shell per cube
    TwoConnexes,     // a connex per cube (the spine's vertices then touch two connexes)
};

inline TouchingCubes TouchingAlongAnEdge(CubeGrouping grouping, bool withUVCurves = false) {
    TouchingCubes cubes;
    CubeLattice lattice(true, withUVCurves);
    const ShellPtr firstShell(new RkShell(1));
    const ShellPtr secondShell = grouping == CubeGrouping::OneShell ? firstShell : ShellPtr(new RkShell(1));
    cubes.first = lattice.AddCube(*firstShell, 0, 0, 0);
    cubes.second = lattice.AddCube(*secondShell, -1, -1, 0);
    switch (grouping) {
        case CubeGrouping::OneShell: cubes.data = Brep(cubes.context, {Connex({firstShell})}); break;
        case CubeGrouping::TwoShells: cubes.data = Brep(cubes.context, {Connex({firstShell, secondShell})}); break;
        case CubeGrouping::TwoConnexes:
            cubes.data = Brep(cubes.context, {Connex({firstShell}), Connex({secondShell})});
            break;
    }
    cubes.spine = lattice.EdgeBetween({0, 0, 0}, {0, 0, 1});
    cubes.spineCoEdges = lattice.RingOf(cubes.spine);
    cubes.bottom = lattice.VertexAt({0, 0, 0});
    cubes.top = lattice.VertexAt({0, 0, 1});
    return cubes;
}

// Four faces around one edge: the touching cubes in one shell.
inline TouchingCubes FourFaceCross(bool withUVCurves = false) {
    return TouchingAlongAnEdge(CubeGrouping::OneShell, withUVCurves);
}

// Two unit cubes, each its own connex, touching at the one corner
// (0, 0, 0): [0, 1]^3 and [-1, 0]^3. No edge is shared; the vertex object
// at the corner is.
struct TouchingAtAVertex {
    ContextPtr context{new RkTopoContext};
    BrepPtr data;
    VertexPtr corner;
};

inline TouchingAtAVertex TwoSolidsTouchingAtAVertex() {
    TouchingAtAVertex solids;
    CubeLattice lattice(true);
    const ShellPtr first(new RkShell(1));
    const ShellPtr second(new RkShell(1));
    lattice.AddCube(*first, 0, 0, 0);
    lattice.AddCube(*second, -1, -1, -1);
    solids.data = Brep(solids.context, {Connex({first}), Connex({second})});
    solids.corner = lattice.VertexAt({0, 0, 0});
    return solids;
}

// UnitCube(withUVCurves) whose face `reversed` (0 to 5, UnitCube's order)
// is used reversed in its shell: byte 0 on a plane whose normal points into
// the cube (its two axes exchanged), its loop at byte 0 against that plane,
// its UV curves (when asked) on the exchanged parameters. The edges and
// coedges are UnitCube's, so the shell describes the same solid.
inline SolidFixture CubeWithReversedFace(std::uint32_t reversed = 5, bool withUVCurves = true) {
    SolidFixture cube = UnitCube(withUVCurves);
    RkFace& face = *cube.faces[reversed];
    const RkgAxis2Placement frame = *face.Surface()->GetPlacement();
    face.SetSurface(PlaneThrough(frame.GetOrigin(), frame.GetYDirection(), frame.GetXDirection()));
    RkLoop& loop = *face.Loops().data[0];
    loop.SetOrientationWithSurface(0);
    for (std::uint32_t k = 0; k < loop.CoEdges().size; ++k) {
        RkCoEdge& coedge = *loop.CoEdges().data[k];
        if (coedge.CurveUV().IsNull()) {
            continue;
        }
        Point3 from, to;
        const Interval range = coedge.CurveUV()->GetInterval();
        EXPECT_EQ(coedge.CurveUV()->EvaluatePoint(range.min, nullptr, 0, from), 0);
        EXPECT_EQ(coedge.CurveUV()->EvaluatePoint(range.max, nullptr, 0, to), 0);
        coedge.SetCurveUV(Segment(Point3(from.y, from.x, 0), Point3(to.y, to.x, 0), 2).GetPointer());
    }
    RkShell& shell = *cube.data->Connexes().data[0]->Shells().data[0];
    EXPECT_EQ(shell.SetFace(static_cast<std::int32_t>(reversed), cube.faces[reversed], 0), 0);
    return cube;
}

}  // namespace palvex::test

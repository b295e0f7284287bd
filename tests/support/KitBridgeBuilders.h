#pragma once
// Topologies for the round trip through the toolkit: an open quilt, a solid
// with a cavity, a face whose outer loop is stored second, and the marking
// of outer loops the kit needs. The cube, the cylinder with 3D curves only
// and the four faces around one edge are those of TopologyBuilders.h and
// HealerBuilders.h.

#include <array>
#include <map>
#include <memory>
#include <utility>

#include "brepservices/bridge/RkIwConversion.h"
#include "iw/topology/IwBrep.h"
#include "support/HealerBuilders.h"
#include "support/TopologyBuilders.h"

namespace palvex::test {

// Owns a kit B-rep a test made, deleted the way the bridge deletes its own.
using KitBrep = KitBrepHolder;

// Every face of the data with loops gets outer loop index 0 (the builders
// leave it unset).
inline void MarkFirstLoopsOuter(RkBrepData& data) {
    RkgArray<RkFace*> faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        RkFace* face = faces[static_cast<std::int32_t>(i)];
        if (face->Loops().size != 0) face->SetOuterLoopIndex(0);
    }
}

// The six faces of the box [lo, hi] as UnitCube lays them out (outward
// planes, loops counter-clockwise seen from outside, edges from the lower to
// the higher corner, the two coedges of an edge in one ring), in one shell
// where each face has the byte `sense`: 1 for a solid's outer shell, 0 for
// the shell around a cavity.
inline ShellPtr BoxShell(const Point3& lo, const Point3& hi, std::uint8_t sense) {
    const auto corner = [&](std::uint32_t index) {
        return Point3((index & 1) != 0 ? hi.x : lo.x, (index & 2) != 0 ? hi.y : lo.y, (index & 4) != 0 ? hi.z : lo.z);
    };
    std::map<std::pair<std::uint32_t, std::uint32_t>, EdgePtr> edgeOf;
    std::map<RkEdge*, CoEdgePtr> firstUse;
    const Point3 axes[3] = {Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1)};
    ShellPtr shell(new RkShell(1));
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
        for (std::uint32_t side = 0; side < 2; ++side) {
            const std::uint32_t a = (axis + 1) % 3, b = (axis + 2) % 3;
            const std::uint32_t xAxis = side == 1 ? a : b, yAxis = side == 1 ? b : a;
            const std::uint32_t origin = side << axis;
            const std::array<std::uint32_t, 4> corners = {origin, origin | (1u << xAxis),
                                                          origin | (1u << xAxis) | (1u << yAxis),
                                                          origin | (1u << yAxis)};
            const SurfacePtr plane = PlaneThrough(corner(origin), axes[xAxis], axes[yAxis]);
            LoopPtr loop(new RkLoop(1));
            for (std::uint32_t k = 0; k < 4; ++k) {
                const std::uint32_t from = corners[k], to = corners[(k + 1) % 4];
                const auto key = std::make_pair(from < to ? from : to, from < to ? to : from);
                EdgePtr& edge = edgeOf[key];
                if (edge.IsNull())
                    edge = EdgePtr(new RkEdge(Segment(corner(key.first), corner(key.second), 3).GetPointer(),
                                              Interval()));
                const CoEdgePtr coedge(new RkCoEdge(from < to ? 1 : 0, nullptr, nullptr, 2, edge));
                CoEdgePtr& other = firstUse[edge.GetPointer()];
                if (other.IsNull())
                    other = coedge;
                else
                    coedge->AddNeighbour(other.GetPointer());
                EXPECT_EQ(loop->AddCoEdge(coedge), 0);
            }
            const FacePtr face(new RkFace(plane.GetPointer()));
            face->AddLoop(loop);
            face->SetOuterLoopIndex(0);
            EXPECT_EQ(shell->AddFace(face, sense), 0);
        }
    }
    return shell;
}

// [0, 3]^3 with the cavity [1, 2]^3: one connex, the outer shell and the
// cavity's shell.
inline SolidFixture SolidWithCavity() {
    SolidFixture solid;
    solid.data = Brep(solid.context,
                      {Connex({BoxShell(Point3(0, 0, 0), Point3(3, 3, 3), 1), BoxShell(Point3(1, 1, 1),
                                                                                   Point3(2, 2, 2), 0)})});
    return solid;
}

// Two unit squares in z = 0, [0, 1] x [0, 1] and [1, 2] x [0, 1], sharing
// the edge x = 1, in one open shell; both faces used with the plane's sense.
inline SolidFixture OpenQuilt() {
    SolidFixture quilt;
    const auto p = [](double x, double y) { return Point3(x, y, 0); };
    const Point3 corners[6] = {p(0, 0), p(1, 0), p(2, 0), p(2, 1), p(1, 1), p(0, 1)};
    std::array<EdgePtr, 7> edges;
    const std::pair<int, int> ends[7] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}, {1, 4}};
    for (int i = 0; i < 7; ++i)
        edges[i] = EdgePtr(new RkEdge(Segment(corners[ends[i].first], corners[ends[i].second], 3).GetPointer(),
                                      Interval()));
    const auto use = [&](int e, std::uint8_t sense) { return CoEdgePtr(new RkCoEdge(sense, nullptr, nullptr, 2, edges[e])); };
    const CoEdgePtr sharedLeft = use(6, 1), sharedRight = use(6, 0);
    sharedRight->AddNeighbour(sharedLeft.GetPointer());
    const FacePtr left = Face(Plane().GetPointer(), {Loop({use(0, 1), sharedLeft, use(4, 1), use(5, 1)}, 1)});
    const FacePtr right = Face(Plane().GetPointer(), {Loop({use(1, 1), use(2, 1), use(3, 1), sharedRight}, 1)});
    left->SetOuterLoopIndex(0);
    right->SetOuterLoopIndex(0);
    quilt.faces = {left, right};
    quilt.edges.assign(edges.begin(), edges.end());
    quilt.data = Brep(quilt.context, {left, right}, 0);
    return quilt;
}

// The square [0, 2] x [0, 2] in z = 0 with the hole [0.5, 1.5]^2, the hole
// stored first and the outer loop second (outer loop index 1), alone in an
// open shell.
inline SolidFixture FaceWithOuterLoopSecond() {
    SolidFixture plate;
    const auto square = [](double lo, double hi, bool hole) {
        const Point3 c[4] = {Point3(lo, lo, 0), Point3(hi, lo, 0), Point3(hi, hi, 0), Point3(lo, hi, 0)};
        LoopPtr loop(new RkLoop(1));
        for (int k = 0; k < 4; ++k) {
            // The hole runs clockwise: its coedges go against the edges
            // drawn counter-clockwise, in reverse order.
            const int i = hole ? 3 - k : k;
            const EdgePtr edge(new RkEdge(Segment(c[i], c[(i + 1) % 4], 3).GetPointer(), Interval()));
            EXPECT_EQ(loop->AddCoEdge(CoEdgePtr(new RkCoEdge(hole ? 0 : 1, nullptr, nullptr, 2, edge))), 0);
        }
        return loop;
    };
    const LoopPtr hole = square(0.5, 1.5, true);
    const LoopPtr outer = square(0.0, 2.0, false);
    const FacePtr face = Face(Plane().GetPointer(), {hole, outer});
    face->SetOuterLoopIndex(1);
    plate.faces = {face};
    plate.data = Brep(plate.context, {face}, 0);
    return plate;
}

}  // namespace palvex::test

#pragma once
// Whether two triangle meshes lie within a tolerance of each other: the
// centroid of every triangle of one mesh against the nearest point of the
// other, through a box tree of the other's triangles, then the other way.

#include <cstdint>
#include <memory>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

// Squared distance from p to the triangle v0, v0 + e0, v0 + e1 (e0 = v1 - v0,
// e1 = v2 - v0); s and t place the nearest point at v0 + s e0 + t e1. A
// triangle whose edges are parallel (|a c - b^2| below 1e-24) is measured
// as its longest side, s and t then left at 0.
PALVEX_API double PointTriangleSquaredDistance(const Point3& p, const Point3& v0, const Point3& v1, const Point3& v2,
                                               const Point3& e0, const Point3& e1, double& s, double& t);
// The same over three consecutive corners.
PALVEX_API double PointTriangleSquaredDistance(const Point3& p, const Point3* triangle);

// A box tree over the triangles of one mesh (three point numbers per
// triangle). Triangles with two corners closer than 1e-6 are left out: they
// are never found as nearest.
class PALVEX_API TriangleBoxTree {
public:
    struct Node {
        Box3 box;
        std::unique_ptr<Node> children[2];
        // Triangle numbers of a leaf; empty in an inner node.
        RkgArray<std::uint32_t> triangles;
        bool IsLeaf() const noexcept { return children[0] == nullptr; }
    };

    // A triangle naming a point past `points` raises RkStrongAssertFailed.
    TriangleBoxTree(const RkgArray<Point3>& points, const RkgArray<std::uint32_t>& triangles);
    TriangleBoxTree(const TriangleBoxTree&) = delete;
    TriangleBoxTree& operator=(const TriangleBoxTree&) = delete;
    ~TriangleBoxTree();

    // The nearest point of the tree's triangles to p, within `radius` when
    // not shrinking (a triangle whose box enlarged by the radius misses p is
    // passed over), or within the best distance so far when shrinking.
    // `best` (squared) and `nearest` change only where a nearer triangle is
    // found; true when one was.
    bool Query(const Point3& p, double radius, bool shrink, double& best, Point3& nearest) const;

    const Node& Root() const noexcept { return root; }
    // The largest leaf the split left and the number of leaves.
    std::uint32_t LargestLeaf() const noexcept { return largestLeaf; }
    std::uint32_t LeafCount() const noexcept { return leafCount; }
    const RkgArray<Box3>& TriangleBoxes() const noexcept { return boxes; }

private:
    void Split(Node& node);
    bool QueryNode(const Node& node, const Point3& p, double radius, bool shrink, double& best,
                   Point3& nearest) const;
    const Point3& Corner(std::uint32_t triangle, std::uint32_t k) const;

    const RkgArray<Point3>& points;
    const RkgArray<std::uint32_t>& triangles;
    RkgArray<Box3> boxes;
    Node root;
    std::uint32_t largestLeaf = 0;
    std::uint32_t leafCount = 0;
};

// What a caller may ask of MeshDeviation beyond the verdict.
struct MeshDeviationDetails {
    // Per-triangle tolerances of A (pass A to B) and of B (pass B to A), in
    // place of the tolerance where given; an array shorter than its mesh's
    // triangles raises RkStrongAssertFailed.
    const RkgArray<double>* tolerancesA = nullptr;
    const RkgArray<double>* tolerancesB = nullptr;
    // Triangles whose centroid lies farther than their tolerance: of A in
    // pass A to B, of B in pass B to A.
    RkgArray<std::uint32_t>* outsideA = nullptr;
    RkgArray<std::uint32_t>* outsideB = nullptr;
    // The centroid farthest from the other mesh, and its nearest point there.
    Point3 worstCentroid;
    Point3 worstNearest;
    // Passes run: 1 when A to B already left the tolerance.
    std::uint32_t passes = 0;
};

// Both meshes as points and three point numbers per triangle. `within` is
// set when every centroid of A lies within the tolerance of B and then every
// centroid of B within the tolerance of A; the pass B to A runs only when A
// to B stayed within. `largest` (optional) is the largest centroid distance
// of the passes run (0 when no triangle was measured). 0; -1 (`within`
// cleared, `largest` untouched) when a mesh with triangles is measured
// against one that has none the tree can hold. A triangle naming a point
// past its array raises RkStrongAssertFailed.
PALVEX_API std::int32_t MeshDeviation(const RkgArray<Point3>& pointsA, const RkgArray<std::uint32_t>& trianglesA,
                                      const RkgArray<Point3>& pointsB, const RkgArray<std::uint32_t>& trianglesB,
                                      double tolerance, bool& within, double* largest = nullptr,
                                      MeshDeviationDetails* details = nullptr);

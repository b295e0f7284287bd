#pragma once
// The toolkit's construction record for a B-rep: nine pointers (the B-rep,
// the current region and the region receiving shells, the current shell
// pair, face, loop, edge and edge-use) and the operations that make the
// B-rep in order: regions around shell pairs, faces in shells, loops in
// faces, edge-uses in loops. The B-rep belongs to the caller from
// CreateBrep on; the builder never destroys it.

#include <cstdint>

#include "iw/topology/IwBrep.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwBrepBuilder {
public:
    IwBrepBuilder() noexcept = default;

    // A new empty B-rep with the tolerance; null while one is being built.
    IwBrep* CreateBrep(IwContext* context, double tolerance);
    // A new region whose void flag is the negation of the material flag; the
    // shells begun next are pairs, one in the surrounding region (the
    // exterior one when null) and one in the new region.
    IwRegion* BeginRegion(bool material, IwRegion* surrounding);
    // Closes the region; both regions are forgotten.
    std::uint32_t EndRegion();
    // Shell A in the receiving region (the exterior one when none is set),
    // shell B in the current region when one is open, else null. 1001 with
    // no B-rep or a shell open, 1006 when a shell cannot be made.
    std::uint32_t BeginShell(IwShell*& shellA, IwShell*& shellB);
    // 1001 with no shell or a face open.
    std::uint32_t EndShell();
    // A new face with mated face-uses 1 and 2: the use of the orientation
    // goes to shell A, its mate to shell B (to A without B); its tolerance
    // starts as the B-rep's. null with no shell open, a face open or an
    // orientation other than 1 and 2.
    IwFace* BeginFace(std::uint32_t orientation);
    // The face takes the surface (it becomes its owner) and the domain.
    // 1001 with no face open, a surface already set or a surface that has an
    // owner (another face's), 1006 for null.
    std::uint32_t SetFaceSurface(IwSurface* surface, const IwExtent2d& domain);
    // Closes the face (a face with no loop gets the no-loop mark); 1001 with
    // no face or a loop open.
    std::uint32_t EndFace();
    // A new loop with two mated loop-uses, one per face-use; the first loop
    // of a face is its outer loop. null with no face or a loop open.
    IwLoop* BeginLoop();
    // Closes the loop: consecutive edge-uses share their vertex, missing
    // vertices are made. 1001 with no loop open, a corner whose given
    // vertices differ, or one made where the curve ends do not meet within
    // the edge tolerance (the loop is closed all the same).
    std::uint32_t EndLoop();
    // A loop of one new vertex at the point (tolerance of the B-rep) used by
    // both loop-uses, closed at once. null with no face or a loop open.
    IwLoop* MakeVertexLoop(const IwVector3d& point);
    // A new vertex of the B-rep; null without one.
    IwVertex* MakeVertex(const IwVector3d& point, double tolerance);
    // The edge carrying a new mated pair in the current loop: a new edge
    // (tolerance of the B-rep) when none is given, else the given edge of
    // this B-rep, on which the pair joins the earlier ones. The use in the
    // loop has the orientation, its mate the other one. On a new edge the
    // use in the loop runs from the first vertex to the second; on a given
    // edge the vertices are not used. null with no loop open, a bad
    // orientation or an edge of another B-rep.
    IwEdge* AddEdgeuse(std::uint32_t orientation, IwEdge* edge, IwVertex* first, IwVertex* second);
    // kind 0: the 3D curve of the current edge (1001 when it has one), whose
    // interval becomes the curve's natural one. kind 1: the UV curve of the
    // current edge-use (a B-spline, else 1006; 1001 when it has one); when
    // the edge has no 3D curve one is made from the UV curve on the face's
    // surface within the edge tolerance and the interval becomes its
    // natural one. The builder takes the curve on success only; 1007 for
    // another kind.
    std::uint32_t SetEdgeCurve(IwCurve* curve, std::uint32_t kind);
    // The current edge's interval becomes [first, second] when first <=
    // second; 1001 with no current edge, 1007 for an inverted pair.
    std::uint32_t SetEdgeInterval(double first, double second);
    // The UV curve of the current edge-use; the builder takes it on success.
    // 1006 for null or a curve that is not a B-spline, 1001 with no current
    // edge-use or one that has a trim curve.
    std::uint32_t SetTrimCurve(IwCurve* curve);
    // 1000 when an edge is current, else 1001.
    std::uint32_t HasCurrentEdge() const noexcept;
    // 1000 when nothing is open (the builder then lets the B-rep go and
    // starts afresh), else 1001.
    std::uint32_t Finish();

    IwBrep* GetBrep() const noexcept { return brep; }
    IwRegion* GetCurrentRegion() const noexcept { return region; }
    IwFace* GetCurrentFace() const noexcept { return face; }
    IwLoop* GetCurrentLoop() const noexcept { return loop; }
    IwEdge* GetCurrentEdge() const noexcept { return edge; }
    IwEdgeuse* GetCurrentEdgeuse() const noexcept { return edgeuse; }

private:
    IwBrep* brep = nullptr;
    IwRegion* region = nullptr;
    IwRegion* receiving = nullptr;
    IwShell* shellA = nullptr;
    IwShell* shellB = nullptr;
    IwFace* face = nullptr;
    IwLoop* loop = nullptr;
    IwEdge* edge = nullptr;
    IwEdgeuse* edgeuse = nullptr;
    bool shellOpen = false;
};

#pragma once
// The toolkit's B-rep: its tolerance, flags, the unbounded exterior region
// it is made with, and the lists of every item in creation order. It owns
// every item; the builder (IwBrepBuilder) and the B-rep services below make
// and change them.

#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/topology/IwTopology.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwBrep : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Brep;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    // A new B-rep in the context with the tolerance and its exterior region;
    // null without a block.
    static IwBrep* Create(IwContext* context, double tolerance);
    // A copy of the source in the context: every item with its attributes,
    // geometry, tolerances, flags and switches; the copy's lists keep the
    // source's order. null without a block or when a part cannot be copied.
    static IwBrep* Create(IwContext* context, const IwBrep& source);
    // The copy above into this object's context.
    std::uint32_t Copy(IwContext* into, IwBrep*& copy) const;
    // Destroys every item.
    ~IwBrep() override;

    double GetTolerance() const noexcept { return tolerance; }
    // The B-rep tolerance; every face, edge and vertex tolerance below it is
    // raised to it.
    void SetTolerance(double value) noexcept;
    // Whether the tolerance applies to the closedness tests of the toolkit.
    bool GetToleranceFlag() const noexcept { return toleranceFlag != 0; }
    void SetToleranceFlag(bool value) noexcept { toleranceFlag = value ? 1 : 0; }
    std::uint8_t GetUserFlag() const noexcept { return userFlag; }
    void SetUserFlag(std::uint8_t value) noexcept { userFlag = value; }
    // Two 32-bit switches callers keep on the B-rep.
    std::uint32_t GetSwitch(std::uint32_t which) const noexcept { return switches[which & 1U]; }
    void SetSwitch(std::uint32_t which, std::uint32_t value) noexcept { switches[which & 1U] = value; }

    IwRegion* GetExteriorRegion() const noexcept { return regions.GetSize() != 0 ? regions[0] : nullptr; }
    const IwTA<IwRegion*>& GetRegions() const noexcept { return regions; }
    const IwTA<IwShell*>& GetShells() const noexcept { return shells; }
    const IwTA<IwFace*>& GetFaces() const noexcept { return faces; }
    const IwTA<IwEdge*>& GetEdges() const noexcept { return edges; }
    const IwTA<IwVertex*>& GetVertices() const noexcept { return vertices; }
    const IwTA<IwCFace*>& GetCFaces() const noexcept { return cfaces; }
    const IwTA<IwCEdge*>& GetCEdges() const noexcept { return cedges; }

    // Item construction, in the order the builder calls it.
    IwRegion* MakeRegion(bool isVoid);
    IwShell* MakeShell(IwRegion* region);
    IwVertex* MakeVertex(const IwVector3d& point, double tolerance);
    // A face with its two mated face-uses: the use of orientation
    // `toShellA` goes to shell A, its mate to shell B (to A without B).
    IwFace* MakeFace(IwShell* shellA, IwShell* shellB, IwOrientation toShellA);
    // A loop with its two mated loop-uses, appended to the face's loops.
    IwLoop* MakeLoop(IwFace* face);
    // A loop whose two uses are uses of one vertex.
    IwLoop* MakeVertexLoop(IwFace* face, IwVertex* vertex);
    // A new edge (tolerance of the B-rep) when none is given, and on it a
    // mated pair: the use of the given orientation ends the ring of the
    // loop's use 0, its mate starts the ring of use 1. On a new edge the use
    // in use 0 runs from `from` to `to`; on a given edge the pair takes the
    // edge's vertices. null on a failed allocation.
    IwEdge* AddEdgeusePair(IwLoop* loop, IwOrientation orientation, IwEdge* edge, IwVertex* from, IwVertex* to,
                           IwEdgeuse** inLoop = nullptr);
    // An edge between the vertices with no uses yet (tolerance of the
    // B-rep); AddEdgeusePair puts pairs on it.
    IwEdge* MakeEdge(IwVertex* start, IwVertex* end);
    // A wire edge (a mated pair owned by the shell, owner kind 16013).
    IwEdge* MakeWireEdge(IwShell* shell, IwVertex* from, IwVertex* to);
    IwCFace* MakeCFace();
    IwCEdge* MakeCEdge();

    // Closes the loop's rings: consecutive edge-uses share their vertex,
    // missing ones are made at the curve ends (at the neighbour's when
    // known). 1001 when two given vertices of one corner differ, or the
    // curve ends at a corner made here lie farther apart than the edges'
    // tolerance.
    std::uint32_t CloseLoop(IwLoop* loop);

    // Takes the item out of the B-rep and destroys it with its uses.
    // Removing a face unlinks its edge-uses from their edges; edges and
    // vertices no use reaches stay until removed.
    void RemoveFace(IwFace* face);
    void RemoveEdge(IwEdge* edge);
    void RemoveVertex(IwVertex* vertex);
    void RemoveCFace(IwCFace* cface);
    void RemoveCEdge(IwCEdge* cedge);

    // Splits the edge at the parameter inside its interval: the edge keeps
    // [min, t], a new edge (copy of the curve) takes [t, max], and a new
    // vertex at the curve point joins them. Every use pair of the edge gets
    // a pair on the new edge next to it in its ring, and a trim curve held by
    // a pair is cut in two the same way. 1007 outside the interval or
    // without a curve.
    std::uint32_t SplitEdge(IwEdge* edge, double t, IwVertex*& vertex, IwEdge*& added);
    // Moves the use pair of the use onto a new edge with a copy of the
    // edge's curve, interval, tolerance and vertices (a seam edge used twice
    // by one face becomes two edges). null without a block or a curve.
    IwEdge* SplitOffPair(IwEdgeuse* use);
    // Takes the loop out of its face and destroys it with its uses.
    void RemoveLoop(IwLoop* loop);

    // Places every vertex and geometry by the placement after scaling the
    // coordinates by the factors (none may be 0: 1007). A mirror (a negative
    // product of the factors) reverses the sense of every face, so each
    // face-use's orientation is exchanged.
    std::uint32_t Transform(const IwAxis2Placement& placement, const IwVector3d* scale = nullptr);

    // Collapses the edge into one vertex: its uses leave their loops, their
    // neighbours and the edges at the other vertex are moved onto the kept
    // one (the start vertex, at the middle of the two points, its tolerance
    // covering both). 1007 for an edge of another B-rep.
    std::uint32_t CollapseEdge(IwEdge* edge, IwVertex*& kept);
    // Raises every vertex tolerance to the distance from the vertex to the
    // curve ends of the edges that end at it.
    std::uint32_t UpdateVertexTolerances();
    // Every surface's domain becomes the union of the UV domains of its
    // faces (within the surface's natural domain).
    std::uint32_t UpdateSurfaceDomains();
    // The final check: the B-rep exported to OpenCASCADE passes
    // BRepCheck_Analyzer with no status other than NoError (1001 otherwise).
    std::uint32_t FinalCheck() const;

    // Imprints the curves (3D curves carrying UV curves on the surface as
    // IwCrvOnSurf) on the faces of the surface as new edges, splitting the
    // faces they cut; the new faces and edges are appended to the arrays.
    std::uint32_t MergeCurvesOnSurface(IwSurface* surface, double tolerance, const IwTA<IwCurve*>& curves,
                                       std::uint32_t option, IwTA<IwFace*>& newFaces, IwTA<IwEdge*>& newEdges,
                                       void* reserved1, void* reserved2);

private:
    IwBrep(double tolerance) noexcept : tolerance(tolerance) {}
    void Unlink(IwEdgeuse* use);
    void DestroyUse(IwEdgeuse* use);

    double tolerance;
    std::uint8_t toleranceFlag = 0;
    std::uint8_t userFlag = 0;
    std::uint32_t switches[2] = {0, 0};
    IwTA<IwRegion*> regions;
    IwTA<IwShell*> shells;
    IwTA<IwFace*> faces;
    IwTA<IwEdge*> edges;
    IwTA<IwVertex*> vertices;
    IwTA<IwCFace*> cfaces;
    IwTA<IwCEdge*> cedges;
};

// Gives the B-rep its saved tolerance again (IwBrep::SetTolerance) when it
// goes out of scope, whichever way.
class PALVEX_API IwBrepToleranceGuard {
public:
    IwBrepToleranceGuard(IwBrep* brep, double saved) noexcept : brep(brep), saved(saved) {}
    explicit IwBrepToleranceGuard(IwBrep* brep) noexcept
        : brep(brep), saved(brep != nullptr ? brep->GetTolerance() : 0.0) {}
    IwBrepToleranceGuard(const IwBrepToleranceGuard&) = delete;
    IwBrepToleranceGuard& operator=(const IwBrepToleranceGuard&) = delete;
    ~IwBrepToleranceGuard() {
        if (brep != nullptr) brep->SetTolerance(saved);
    }

private:
    IwBrep* brep;
    double saved;
};

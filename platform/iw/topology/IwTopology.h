#pragma once
// The toolkit's use-based B-rep topology. A face has two mated face-uses (1
// with the face's surface sense, 2 against it), each in a shell; a loop has
// two mated loop-uses, one per face-use; an edge carries pairs of mated
// edge-uses (1 along the edge's curve, 2 against it) whose radial links ring
// around the edge; vertices are reached through vertex-uses. The B-rep owns
// every item and keeps its lists in creation order.

#include <cstdint>

#include "iw/core/IwAObject.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class IwAxis2Placement;
class IwBrep;
class IwCurve;
class IwCurveClass;
class IwEdge;
class IwEdgeuse;
class IwFace;
class IwFaceuse;
class IwLoop;
class IwLoopuse;
class IwPlane;
class IwRegion;
class IwShell;
class IwSurface;
class IwVertex;

// Kind ids of the topology classes that no fixed number names; the fixed
// ones (face, loop-use, edge-use, edge, vertex) are in IwTypeIds.
namespace IwTopologyIds {
inline constexpr std::uint32_t Brep = 16101;
inline constexpr std::uint32_t Region = 16102;
inline constexpr std::uint32_t Shell = 16103;
inline constexpr std::uint32_t Faceuse = 16104;
inline constexpr std::uint32_t Loop = 16105;
inline constexpr std::uint32_t Vertexuse = 16106;
inline constexpr std::uint32_t CFace = 16107;
inline constexpr std::uint32_t CEdge = 16108;
inline constexpr std::uint32_t CurveClass = 16109;
}  // namespace IwTopologyIds

// Orientation of a face-use or edge-use.
enum IwOrientation : std::uint32_t { IW_OT_SAME = 1, IW_OT_OPPOSITE = 2 };

// Where a UV point lies against a face.
enum IwPointClassification : std::uint32_t { IW_PC_IN = 1, IW_PC_OUT = 2, IW_PC_ON = 3 };

class PALVEX_API IwVertex : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Vertex;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwVertex() override;

    IwBrep* GetBrep() const noexcept { return brep; }
    const IwVector3d& GetPoint() const noexcept { return point; }
    void SetPoint(const IwVector3d& p) noexcept { point = p; }
    double GetTolerance() const noexcept { return tolerance; }
    // With onlyIncrease a smaller value leaves the tolerance as it is.
    void SetTolerance(double value, bool onlyIncrease = true) noexcept;

private:
    friend class IwBrep;
    IwVertex(IwBrep* brep, const IwVector3d& point, double tolerance) noexcept;
    IwBrep* brep;
    IwVector3d point;
    double tolerance;
};

// One use of a vertex: the start of an edge-use, or the whole of a vertex
// loop's loop-use.
class PALVEX_API IwVertexuse : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Vertexuse;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwVertexuse() override;

    IwVertex* GetVertex() const noexcept { return vertex; }
    void SetVertex(IwVertex* v) noexcept { vertex = v; }

private:
    friend class IwBrep;
    explicit IwVertexuse(IwVertex* vertex) noexcept : vertex(vertex) {}
    IwVertex* vertex;
};

class PALVEX_API IwEdge : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Edge;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // Destroys the curve it owns.
    ~IwEdge() override;

    IwBrep* GetBrep() const noexcept { return brep; }
    // The 3D curve, owned by the edge; null until set.
    IwCurve* GetCurve() const noexcept { return curve; }
    // The edge takes the curve (the old one is destroyed) and its interval
    // becomes the curve's natural one.
    void SetCurve(IwCurve* newCurve);
    // Hands the curve to the caller; the edge keeps none.
    IwCurve* ReleaseCurve() noexcept;
    const IwExtent1d& GetInterval() const noexcept { return interval; }
    void SetInterval(const IwExtent1d& value) noexcept { interval = value; }
    double GetTolerance() const noexcept { return tolerance; }
    // With onlyIncrease a smaller value leaves the tolerance as it is; the
    // vertices are raised to the edge's tolerance either way.
    void SetTolerance(double value, bool onlyIncrease = true) noexcept;

    IwVertex* GetStartVertex() const noexcept { return start; }
    IwVertex* GetEndVertex() const noexcept { return end; }
    // The vertex at the other end from the given one (the end vertex for
    // null or a vertex not on the edge).
    IwVertex* GetOtherVertex(const IwVertex* vertex) const noexcept { return vertex == end ? start : end; }
    void SetVertices(IwVertex* startVertex, IwVertex* endVertex) noexcept {
        start = startVertex;
        end = endVertex;
    }

    // The edge-uses in creation order, in mated pairs.
    const IwTA<IwEdgeuse*>& GetEdgeuses() const noexcept { return uses; }
    IwEdgeuse* GetFirstEdgeuse() const noexcept { return uses.GetSize() != 0 ? uses[0] : nullptr; }

private:
    friend class IwBrep;
    explicit IwEdge(IwBrep* brep, double tolerance) noexcept : brep(brep), tolerance(tolerance) {}
    IwBrep* brep;
    IwCurve* curve = nullptr;
    IwExtent1d interval;
    double tolerance;
    IwVertex* start = nullptr;
    IwVertex* end = nullptr;
    IwTA<IwEdgeuse*> uses;
};

class PALVEX_API IwEdgeuse : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Edgeuse;
    // Owner kinds: a loop-use, or the shell of a wire edge-use.
    static constexpr std::uint32_t kOwnedByLoopuse = IwTypeIds::Loopuse;
    static constexpr std::uint32_t kOwnedByShell = IwTypeIds::Edgeuse;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // Destroys the trim curve it owns.
    ~IwEdgeuse() override;

    IwEdge* GetEdge() const noexcept { return edge; }
    IwOrientation GetOrientation() const noexcept { return orientation; }
    std::uint32_t GetOwnerKind() const noexcept { return ownerKind; }
    // The loop-use (owner kind 16004) or the shell (16013).
    IwObject* GetOwner() const noexcept { return owner; }
    IwLoopuse* GetLoopuse() const noexcept;
    // The face of the owning loop-use; null for a wire edge-use.
    IwFace* GetFace() const noexcept;
    IwFaceuse* GetFaceuse() const noexcept;

    // The UV trim curve on the face's surface, owned by the edge-use; it runs
    // over the edge's interval in the edge's direction.
    IwCurve* GetTrimCurve() const noexcept { return trimCurve; }
    // Stores the curve, destroying the one held; the mate's slot is cleared
    // (its curve destroyed), since a pair keeps one curve. When 2 ·
    // deviation exceeds the edge's tolerance, the edge's tolerance becomes
    // it. Null only detaches this use's curve, which the caller then owns.
    void SetTrimCurve(IwCurve* curve, double deviation);
    // Hands the trim curve to the caller; the edge-use keeps none.
    IwCurve* ReleaseTrimCurve() noexcept;
    // Its own trim curve, else the mate's.
    IwCurve* GetTrimCurveOfPair() const noexcept;

    // The other use of the pair (the other side of the same face).
    IwEdgeuse* GetMate() const noexcept { return mate; }
    // The neighbours in the loop-use's ring.
    IwEdgeuse* GetPrevious() const noexcept { return previous; }
    IwEdgeuse* GetNext() const noexcept { return next; }
    // The two links of the ring of uses around the edge: one is the mate,
    // the other the use across the space between two faces.
    IwEdgeuse* GetRadial(std::uint32_t which) const noexcept { return radial[which & 1U]; }
    IwVertexuse* GetStartVertexuse() const noexcept { return startUse; }
    IwVertex* GetStartVertex() const noexcept;
    IwVertex* GetEndVertex() const noexcept;

    // The point at the start (atEnd false) or end of the use, in its
    // direction: in UV mode the trim curve's (its own or its mate's; 1001
    // without one), else the edge curve's (1001 without one).
    std::uint32_t EvaluateEndPoint(bool uvMode, bool atEnd, IwVector3d& point) const;

    // The trim curve of this use from the edge's 3D curve over its interval
    // dropped onto the face's surface, over the edge's interval; open lets
    // the projection leave the surface's domain, retry marches with ten
    // times the edge tolerance. deviation receives the distance the
    // projection reached. The curve belongs to the caller. 1007 for a wire
    // edge-use, 1006 without face surface, 1001 without 3D curve or when
    // the projection does not give one piece.
    static std::uint32_t CreateUVTrimCurve(IwEdgeuse* use, double& deviation, IwCurve*& uvCurve, bool open,
                                           bool retry);

    // Closes the UV gap at the start of this use: the trim curve's pole at
    // this use's start moves onto the end of the previous use's trim curve;
    // with anisotropic only the coordinate of the less stretched direction
    // moves. Needs B-spline trim curves (1001 otherwise).
    std::uint32_t CloseUVGap(IwEdgeuse* previousUse, const IwVector3d& vertexPoint, double gap,
                             const IwExtent2d& domain, bool anisotropic);

    // The point at t, the inward vector (in the face's tangent plane,
    // perpendicular to the curve, into the face) and on request the tangent,
    // the normal and the UV point.
    std::uint32_t ComputeInwardVector(double t, IwVector3d& point, IwVector3d& inward, IwVector3d* tangent,
                                      IwVector3d* normal, IwVector2d* uv, bool projectOnly);

private:
    friend class IwBrep;
    IwEdgeuse(IwEdge* edge, IwOrientation orientation) noexcept : edge(edge), orientation(orientation) {}
    IwEdge* edge;
    IwOrientation orientation;
    std::uint32_t ownerKind = 0;
    IwObject* owner = nullptr;
    IwCurve* trimCurve = nullptr;
    IwEdgeuse* mate = nullptr;
    IwEdgeuse* previous = nullptr;
    IwEdgeuse* next = nullptr;
    IwEdgeuse* radial[2] = {nullptr, nullptr};
    IwVertexuse* startUse = nullptr;
};

class PALVEX_API IwLoopuse : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Loopuse;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwLoopuse() override;

    IwLoop* GetLoop() const noexcept { return loop; }
    IwFaceuse* GetFaceuse() const noexcept { return faceuse; }
    IwLoopuse* GetMate() const noexcept { return mate; }
    // The first edge-use of the ring; null for a vertex loop's use.
    IwEdgeuse* GetFirstEdgeuse() const noexcept { return first; }
    // The edge-uses in ring order, appended to the array.
    void GetEdgeuses(IwTA<IwEdgeuse*>& uses) const;
    // The vertex-use of a vertex loop; null otherwise.
    IwVertexuse* GetVertexuse() const noexcept { return vertexuse; }
    // A 32-bit value the toolkit's callers read and nothing here sets.
    std::uint32_t GetUserValue() const noexcept { return userValue; }

private:
    friend class IwBrep;
    IwLoopuse(IwLoop* loop, IwFaceuse* faceuse) noexcept : loop(loop), faceuse(faceuse) {}
    IwLoop* loop;
    IwFaceuse* faceuse;
    IwLoopuse* mate = nullptr;
    IwEdgeuse* first = nullptr;
    IwVertexuse* vertexuse = nullptr;
    std::uint32_t userValue = 0;
};

class PALVEX_API IwLoop : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Loop;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwLoop() override;

    IwFace* GetFace() const noexcept { return face; }
    // 0 for the use in the face-use of orientation 1, 1 for its mate.
    IwLoopuse* GetLoopuse(std::uint32_t which) const noexcept { return uses[which & 1U]; }
    bool IsVertexLoop() const noexcept { return uses[0] != nullptr && uses[0]->GetVertexuse() != nullptr; }

private:
    friend class IwBrep;
    explicit IwLoop(IwFace* face) noexcept : face(face) {}
    IwFace* face;
    IwLoopuse* uses[2] = {nullptr, nullptr};
};

class PALVEX_API IwFaceuse : public IwObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Faceuse;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwFaceuse() override;

    IwFace* GetFace() const noexcept { return face; }
    IwOrientation GetOrientation() const noexcept { return orientation; }
    IwFaceuse* GetMate() const noexcept { return mate; }
    IwShell* GetShell() const noexcept { return shell; }
    // The loop-uses in the face's loop order.
    void GetLoopuses(IwTA<IwLoopuse*>& uses) const;
    // The edge-uses of every loop-use, appended in loop and ring order.
    void GetEdgeuses(IwTA<IwEdgeuse*>& uses) const;

private:
    friend class IwBrep;
    IwFaceuse(IwFace* face, IwOrientation orientation) noexcept : face(face), orientation(orientation) {}
    IwFace* face;
    IwOrientation orientation;
    IwFaceuse* mate = nullptr;
    IwShell* shell = nullptr;
};

class PALVEX_API IwFace : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Face;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // Destroys its loops and the surface it owns.
    ~IwFace() override;

    IwBrep* GetBrep() const noexcept { return brep; }
    IwSurface* GetSurface() const noexcept { return surface; }
    // The face takes the surface and becomes its owner; the old one is
    // handed back (the caller destroys it), the domain is kept.
    IwSurface* SetSurface(IwSurface* newSurface) noexcept;
    const IwExtent2d& GetUVDomain() const noexcept { return domain; }
    void SetUVDomain(const IwExtent2d& value) noexcept { domain = value; }
    double GetTolerance() const noexcept { return tolerance; }
    void SetTolerance(double value) noexcept { tolerance = value; }
    // Orientation 1 (index 0) and 2 (index 1).
    IwFaceuse* GetFaceuse(std::uint32_t which) const noexcept { return uses[which & 1U]; }
    IwFaceuse* GetFaceuseOfOrientation(IwOrientation o) const noexcept { return uses[o == IW_OT_SAME ? 0 : 1]; }
    // The loops, the outer first.
    const IwTA<IwLoop*>& GetLoops() const noexcept { return loops; }
    // The distinct edges of the face's loops, in loop and ring order.
    void GetEdges(IwTA<IwEdge*>& edges) const;
    // The distinct vertices of the face's loops, likewise.
    void GetVertices(IwTA<IwVertex*>& vertices) const;
    // Set on a face closed with no loop.
    bool HasNoLoopMark() const noexcept { return noLoopMark; }

    // Where the UV point lies against the face: inside, outside, or within
    // the ON band (the larger of the face's tolerance, the nearest edge's and
    // the given one) of its boundary. Needs a surface and the trim curve of
    // every edge-use (1001 otherwise).
    std::uint32_t ClassifyPoint(const IwVector2d& uv, double tolerance, IwPointClassification& result) const;
    // Splits the classification's curve where its UV curve crosses the trim
    // curves and classifies each piece: 103 along an edge, 104 at a vertex,
    // else by the piece's middle. option 1 is the only one.
    static std::uint32_t CurveOnClassify(IwFace* face, std::uint32_t option, IwCurveClass& classification);

    // Gives every edge-use without a trim curve one and measures the gaps.
    std::uint32_t CreateTrimCurves(std::uint32_t updateTolerances, const void* source, const void* sourceCompanion,
                                   double* averageDeviation, double* maximumDeviation, double* averageVertexDistance,
                                   double* maximumVertexDistance, double* averageGap, double* maximumGap);
    // The pieces of plane section curves that lie on the face.
    static std::uint32_t TrimPlaneSectionCurves(IwFace* face, IwContext* context, const IwPlane& plane,
                                                const double* tolerance, const IwTA<IwCurve*>& curves,
                                                IwTA<IwCurve*>& result);

private:
    friend class IwBrep;
    friend class IwBrepBuilder;
    IwFace(IwBrep* brep, double tolerance) noexcept : brep(brep), tolerance(tolerance) {}
    IwBrep* brep;
    IwSurface* surface = nullptr;
    IwExtent2d domain;
    double tolerance;
    IwFaceuse* uses[2] = {nullptr, nullptr};
    IwTA<IwLoop*> loops;
    bool noLoopMark = false;
};

class PALVEX_API IwShell : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Shell;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwShell() override;

    IwBrep* GetBrep() const noexcept { return brep; }
    IwRegion* GetRegion() const noexcept { return region; }
    // The face-uses in the order they were placed here.
    const IwTA<IwFaceuse*>& GetFaceuses() const noexcept { return faceuses; }
    IwFaceuse* GetFirstFaceuse() const noexcept { return faceuses.GetSize() != 0 ? faceuses[0] : nullptr; }
    // Wire edge-uses (owner kind 16013), in creation order.
    const IwTA<IwEdgeuse*>& GetWireEdgeuses() const noexcept { return wireUses; }
    // The face-uses reachable from the start across edges, the start itself
    // not included, appended in the order reached. An edge whose only uses
    // are the two sides of one face is not crossed. Where faces carry the
    // attribute 108 (its first integer a recorded face-use orientation), a
    // face reached from a use that matches its own record is taken with the
    // use matching the record, else with the other.
    static void CollectFaceuses(IwFaceuse* start, IwTA<IwFaceuse*>& reached);

private:
    friend class IwBrep;
    IwShell(IwBrep* brep, IwRegion* region) noexcept : brep(brep), region(region) {}
    IwBrep* brep;
    IwRegion* region;
    IwTA<IwFaceuse*> faceuses;
    IwTA<IwEdgeuse*> wireUses;
};

class PALVEX_API IwRegion : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::Region;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwRegion() override;

    IwBrep* GetBrep() const noexcept { return brep; }
    bool IsVoid() const noexcept { return isVoid; }
    // 1 on the unbounded exterior region a B-rep is made with, else 0.
    std::uint32_t GetOuterRegionMark() const noexcept { return outerMark; }
    const IwTA<IwShell*>& GetShells() const noexcept { return shells; }

private:
    friend class IwBrep;
    IwRegion(IwBrep* brep, bool isVoid, std::uint32_t outerMark) noexcept
        : brep(brep), isVoid(isVoid), outerMark(outerMark) {}
    IwBrep* brep;
    bool isVoid;
    std::uint32_t outerMark;
    IwTA<IwShell*> shells;
};

// A composite face: faces the toolkit treats as one.
class PALVEX_API IwCFace : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::CFace;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwCFace() override;
    IwTA<IwFace*>& GetFaces() noexcept { return faces; }

private:
    friend class IwBrep;
    IwCFace() noexcept = default;
    IwTA<IwFace*> faces;
};

// A composite edge: edges the toolkit treats as one.
class PALVEX_API IwCEdge : public IwAObject {
public:
    static constexpr std::uint32_t kTypeId = IwTopologyIds::CEdge;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    ~IwCEdge() override;
    IwTA<IwEdge*>& GetEdges() noexcept { return edges; }

private:
    friend class IwBrep;
    IwCEdge() noexcept = default;
    IwTA<IwEdge*> edges;
};

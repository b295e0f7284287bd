#pragma once
// The use of an edge by a loop, with its own curve in the parameter space of
// the face's surface (the UV curve), and the ring that joins the coedges of
// one edge.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "topology/RkEdge.h"
#include "topology/RkTopoItem.h"

class RkFace;
class RkLoop;
class RkMapPtrToPtr;
class RkShell;
class RkTopoContext;
struct RkTopoCheckRecord;

// The loop owns the coedge; the back-pointer to it holds no reference.
// Orientations: 1 same sense, 0 against, 2 unknown. With orientation 1 the
// coedge starts at its edge's start vertex and at its UV curve's interval
// minimum. The neighbour links hold no references and are written only by
// AddNeighbour and ClearNeighbours, so every ring is one cycle (null for a
// coedge in none); a destroyed coedge leaves its ring closed.
class PALVEX_API RkCoEdge : public RkTopoItem {
public:
    RkCoEdge() noexcept = default;
    // The bytes and the UV curve stored; the neighbour joined into one ring
    // with this coedge, then the edge applied with SetEdge.
    RkCoEdge(std::uint8_t orientation, RkCoEdge* neighbour, RkgCurve* curve, std::uint8_t orientationUV,
             const RkgCountedPtr<RkEdge>& edge);
    // Leaves its ring, then releases the edge and the UV curve.
    ~RkCoEdge() override;

    // 1000007, then the topology chain; PRC 147.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: 1000007, the item data, the orientation with the loop, a
    // table reference to the UV curve, its orientation and a table reference
    // to the edge.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    RkLoop* GetLoop() const noexcept { return loop; }
    // Set by the loop that takes the coedge.
    void SetLoop(RkLoop* owner) noexcept { loop = owner; }

    // Where a reader's table put its entry for this coedge, kept on the
    // object so that a lookup goes straight to it; the table checks the
    // entry's key, so a stale value finds nothing. 0 until set.
    std::uint32_t GetReadEntry() const noexcept { return readEntry; }
    void SetReadEntry(std::uint32_t entry) noexcept { readEntry = entry; }

    const RkgCountedPtr<RkgCurve>& CurveUV() const noexcept { return curveUV; }
    // Counted assignment (null allowed); the same curve changes nothing.
    void SetCurveUV(RkgCurve* curve) { curveUV = curve; }
    // SetCurveUV, then the byte as the UV orientation; answers the byte.
    std::uint8_t SetCurveUVAndOrientation(RkgCurve* curve, std::uint8_t orientation);
    std::uint8_t GetOrientationUV() const noexcept { return orientationUV; }
    std::uint8_t GetOrientationWithLoop() const noexcept { return orientationWithLoop; }
    // Stored as given.
    void SetOrientationWithLoop(std::uint8_t orientation) noexcept { orientationWithLoop = orientation; }

    const RkgCountedPtr<RkEdge>& Edge() const noexcept { return edge; }
    // Stores the edge and hands it on along the ring to members without
    // edge, up to the first member that holds one: 0 when that is the same
    // edge (or none is met), -1 when it is another (nothing is undone).
    std::int32_t SetEdge(const RkgCountedPtr<RkEdge>& newEdge);
    // Releases this coedge's edge, then that of each following member as
    // long as it holds one. 0.
    std::int32_t ClearEdge();

    // The start and end vertex of its edge; null without edge or vertex.
    RkgCountedPtr<RkVertex> StartVertex() const;
    RkgCountedPtr<RkVertex> EndVertex() const;
    // Stored on the edge; nothing without edge.
    void SetStartVertex(const RkgCountedPtr<RkVertex>& vertex);
    void SetEndVertex(const RkgCountedPtr<RkVertex>& vertex);
    // The edge's 3D curve; null without edge.
    RkgCountedPtr<RkgCurve> Curve3d() const;
    // The edge's tolerance; 0.0 without edge.
    double GetTolerance() const noexcept;

    // The coedges around this one in its loop, wrapping around; null without
    // loop or when the loop does not list it.
    RkCoEdge* GetNextInLoop() const;
    RkCoEdge* GetPreviousInLoop() const;

    RkCoEdge* GetNeighbour() const noexcept { return neighbour; }
    // Splices the other coedge's ring into this one's (nothing for null, for
    // itself or when already linked), then reconciles the edges: without
    // edge this one takes the other's, else the other gets this one's.
    void AddNeighbour(RkCoEdge* other);
    // Takes this coedge out of its ring. 0, or -1 when the ring does not
    // lead back to it.
    std::int32_t ClearNeighbours();
    // The other members in ring order after this one. 0.
    std::int32_t GetNeighbours(RkgArray<RkgCountedPtr<RkCoEdge>>& out) const;
    // The ring members on faces of the shell, with their faces when asked:
    // by the coedge-to-face-index map when given, else by the shell's item
    // search (whose last failed status is answered). With stopAtFirst only
    // the first.
    std::int32_t GetNeighboursInShell(RkShell& shell, const RkMapPtrToPtr* faceIndices, std::uint8_t stopAtFirst,
                                      RkgArray<RkgCountedPtr<RkCoEdge>>& out,
                                      RkgArray<RkgCountedPtr<RkFace>>* faces) const;

    // Vertex sharing around a corner. The coedge of the same loop meeting
    // this one at its edge's start (end): by the orientation with the loop,
    // none while it is unknown.
    RkCoEdge* GetLoopNeighbourAtEdgeStart() const;
    RkCoEdge* GetLoopNeighbourAtEdgeEnd() const;
    // One step of the corner walk from `at`, standing at the start (end) side
    // of its edge: `found` the vertex met on the loop neighbour's edge, or
    // `next` the ring neighbour to go on with and `side` its side (1 start,
    // 0 end), recorded in `visited`. -1 for an unknown orientation, or a
    // coedge entered again at the other side.
    static std::int32_t StepAroundStartVertex(RkMapPtrToPtr& visited, const RkCoEdge& at, RkCoEdge*& next,
                                              std::uint8_t& side, RkVertex*& found);
    static std::int32_t StepAroundEndVertex(RkMapPtrToPtr& visited, const RkCoEdge& at, RkCoEdge*& next,
                                            std::uint8_t& side, RkVertex*& found);
    // The edge's own start (end) vertex, else the one the corner walks from
    // each ring member find; null when none.
    RkVertex* FindStartVertex() const;
    RkVertex* FindEndVertex() const;
    // Gives the edge its start (end) vertex when it has none (the one found
    // around the corner, else a new multiple vertex) and appends the point to
    // it when it is a kind that keeps points. Without edge
    // RkStrongAssertFailed is raised. 0.
    std::int32_t AddStartPoint(const Point3& point);
    std::int32_t AddEndPoint(const Point3& point);

    // The UV point where the coedge starts or ends: 200 without UV curve, -1
    // when the UV orientation is 2 (out untouched), else 0.
    std::int32_t EvaluateStartPoint(Point2& out) const;
    std::int32_t EvaluateEndPoint(Point2& out) const;
    // The surface at that point; the status of the failed step.
    std::int32_t EvaluateStartPointOnSurface(const RkgSurface& surface, Point3& out) const;
    std::int32_t EvaluateEndPointOnSurface(const RkgSurface& surface, Point3& out) const;
    // The edge curve at both ends of the edge's interval; 200 without edge or
    // 3D curve.
    std::int32_t GetEndPoints3d(Point3& start, Point3& end) const;
    std::int32_t GetEdgeCurveEndPoints(Point3& start, Point3& end) const { return GetEndPoints3d(start, end); }
    // The orientation with the loop from the images of the UV ends on the
    // surface. 0, or -1 when it stays unknown (2). Without edge
    // RkStrongAssertFailed is raised.
    std::int32_t SetOrientationFromSurface(const RkgSurface& surface);
    // 1 when the UV start image p0 and end image p1 follow the edge's
    // direction, 0 when against it, 2 without edge end points.
    std::uint8_t ComputeOrientationWithEdge(const Point3& p0, const Point3& p1) const;

    // The coedge step of the item search: kinds 1000002 and 1000006 ask the
    // edge, 1000007 answers this coedge, 1000008 its loop, when the item is
    // this coedge or found on its edge. 20 for other kinds.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out);
    // The same search under the name the loop's search uses.
    std::int32_t FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out) {
        return FindItem(kind, item, out);
    }

    // Checks this coedge of the shell (may be null): edge and curves, its
    // orientation bytes, its sense against the one other coedge of its edge
    // in the shell, and whether its curve ends meet the edge's vertices.
    // Flags: 1 report only (conflicts at once, no geometric test), 2 vertices
    // optional, 4 repair (turn a coedge on an edge closed within tolerance
    // round, merge that edge's vertices, drop the one curve that misses),
    // 8 neighbour test, 16 closed shell. The map (may be null) gives each
    // coedge's face index in the shell. Status 0, -1, 1, 2, 3, 6 or 200;
    // every status but the loopless -1 and the failed merge is reported.
    // The context's tolerance (0 without context) bounds every tolerance
    // from below; a failed evaluation counts as a miss.
    std::int32_t CheckValidity(const RkTopoContext* context, RkShell* shell, const RkMapPtrToPtr* faceIndices,
                               std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report);
    // Moves every coedge of the shell from the edge's end vertex to its start
    // vertex and widens the start vertex to cover the end one. The edge must
    // have both; 0 or the vertex search's status.
    std::int32_t MergeEndVertex(const RkTopoContext* context, RkShell& shell);
    // Widens the edge's vertices (a unique one's tolerance to 1.1 times the
    // distance, never below what it was; a multiple one by the point) until
    // they cover the ends of the 3D and UV curves. 7 when one was widened,
    // else 0.
    std::int32_t FitVertexTolerances(double minimumTolerance);

    // At parameter t of the edge's 3D curve (of the UV curve when the edge
    // has none): the point, the unit direction tangent to the surface and
    // square to the edge that leads into the face, and when asked the
    // derivative along the loop, the normal (negated for face sense 0) and
    // the (u, v). faceSense is the face's orientation in its shell. With
    // ignoreUV the (u, v) is found by projection. -1 for an unknown
    // orientation or a geometric failure, 200 without loop, surface or any
    // curve; outputs are written on success only. A normal that cannot be
    // evaluated moves t by a hundredth of the curve's interval, at most four
    // times per evaluation (process-wide state: one thread at a time).
    std::int32_t EvaluateDirectionIntoFace(const RkTopoContext* context, const std::uint8_t* faceSense, double t,
                                           std::uint8_t ignoreUV, Point3& point, Point3& direction,
                                           Point3* tangent = nullptr, Point3* normal = nullptr,
                                           Point2* uv = nullptr) const;

private:
    // The loop keeps the count of the lists that hold this coedge.
    friend class RkLoop;

    std::int32_t EvaluateEnd(bool start, Point2& out) const;

    RkLoop* loop = nullptr;
    std::uint8_t orientationWithLoop = 2;
    // How many entries of loop lists hold this coedge: 0 tells a loop at
    // once, from the line its back-pointer is on, that it lists no entry of
    // it. Never below the true count; stuck at its top once it reaches it.
    std::uint32_t listings = 0;
    RkCoEdge* neighbour = nullptr;
    std::uint8_t orientationUV = 2;
    // In the padding after orientationUV: the object does not grow.
    std::uint32_t readEntry = 0;
    RkgCountedPtr<RkgCurve> curveUV;
    RkgCountedPtr<RkEdge> edge;
};

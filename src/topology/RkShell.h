#pragma once
// An ordered list of faces, each with the orientation of its surface in the
// shell, and a closed flag; the shell-level queries, the building of the
// vertices of its coedges and the appending to a check report.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <array>
#include <cstdint>

#include "base/util/RkMapPtrToPtr.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "topology/RkFace.h"
#include "topology/checks/RkTopoCheckRecord.h"
#include "topology/RkTopoItem.h"

class RkTopoContext;

// The two lists always have the same length; a face may be listed twice.
// Closed: every coedge of every non-singular loop has a neighbour coedge in
// the shell (settled by ConnectCoEdges). A null face in a walk raises
// RkStrongAssertFailed.
class PALVEX_API RkShell : public RkTopoItem {
public:
    using FaceList = RkgArray<RkgCountedPtr<RkFace>>;

    explicit RkShell(std::uint8_t closed = 1) noexcept : closed(closed) {}
    ~RkShell() override;

    // 1000010, then the topology chain; PRC 150.
    RKG_KIND(RkTopoItem);
    std::uint32_t GetPRCType() const override;

    // PRC form.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    void WriteContent(RkSerialization& stream);

    // Native form: 1000010, the item data, Bool closed, then every face
    // written once, from 3279 followed by its orientation.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // Room for the faces and their bytes; never shrinks.
    void Allocate(std::uint32_t count);
    // Both lists take the count; new faces are null with orientation 2.
    void SetFaceCount(std::uint32_t count);
    // -1 for an index not below the count (unsigned); else the slot takes the
    // face and the byte as given. 0.
    std::int32_t SetFace(std::int32_t index, const RkgCountedPtr<RkFace>& face, std::uint8_t orientation);
    // -1 for an orientation other than 0, 1 or 2 (nothing changes); else the
    // face and its orientation are appended. 0.
    std::int32_t AddFace(const RkgCountedPtr<RkFace>& face, std::uint8_t orientation);
    // Room in both lists for `count` faces in all, so that as many appends
    // copy neither (nothing for a count they hold already).
    void ReserveFaces(std::uint32_t count);
    const FaceList& Faces() const noexcept { return faces; }
    const RkgArray<std::uint8_t>& FaceOrientations() const noexcept { return orientations; }
    bool IsClosed() const noexcept { return closed != 0; }
    // The readers that settle closedness from what they read.
    void SetClosed(std::uint8_t value) noexcept { closed = value; }

    // map[coedge] = index of its face (a later face wins); not emptied first.
    void MapCoEdgesToFaces(RkMapPtrToPtr& map) const;
    // The shell step of the item search: the shell itself for kind 1000010;
    // else each face is asked (with the face kind for the shell kind) and
    // the face index goes to the front of the path.
    std::int32_t FindTopoItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                              RkgArray<std::uint32_t>* path = nullptr);
    // The same search under the name the coedge and connex operations use.
    std::int32_t FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out,
                          RkgArray<std::uint32_t>* path = nullptr) {
        return FindTopoItem(kind, item, out, path);
    }
    // The owner of an item in the shell: the face that holds it for the face
    // kind (its index first in the path), the shell itself for the shell
    // kind; null when the shell does not hold it.
    std::int32_t FindOwner(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& owner,
                           RkgArray<std::uint32_t>* path = nullptr) {
        return FindTopoItem(kind, item, owner, path);
    }
    // Stores whether every coedge of the non-singular loops has a ring
    // neighbour in the shell. 0.
    std::int32_t ConnectCoEdges();
    // The coedges that start or else end at the vertex, in face, loop,
    // coedge order; 20 for null (the list emptied).
    std::int32_t GetCoEdgesAtVertex(const RkVertex* vertex, RkgArray<RkCoEdge*>& out) const;
    // The same list for the orientation checks, which ask with a vertex they
    // hold: a null vertex is no error there, only an empty list (0).
    std::int32_t GetCoEdgesOfVertex(const RkVertex* vertex, RkgArray<RkCoEdge*>& out) const {
        const std::int32_t status = GetCoEdgesAtVertex(vertex, out);
        return vertex == nullptr ? 0 : status;
    }
    // Manifold: no coedge is met more than once, as itself or as the ring
    // neighbour of another. With a list the offending coedges are listed once
    // each; the map (emptied) receives the coedge-to-face map. 0.
    std::int32_t IsManifold(std::uint8_t& manifold, RkgArray<RkCoEdge*>* offending = nullptr,
                            RkMapPtrToPtr* map = nullptr);
    // A coedge of each face on one edge.
    static bool FacesShareEdge(RkgCountedPtr<RkFace> first, RkgCountedPtr<RkFace> second, const RkShell* shell);

    // Answers the status; with a report, first appends a copy of its record
    // 0 holding the status. A report without record 0 raises
    // RkStrongAssertFailed.
    static std::int32_t ReportStatus(RkgArray<RkTopoCheckRecord>* report, std::int32_t status);

    // Numbers the vertices present, starting and end vertex of each coedge
    // in walk order, from 0; the map is emptied first. 0.
    std::int32_t MapVertices(RkMapPtrToPtr& map) const;
    // Gives every coedge end without a vertex present before the call one,
    // with the points of its 3D curve and of its UV curve on the face's
    // surface. 0, 2 when a UV orientation is unknown, -1 when an evaluation
    // fails (never replaced by 2). A coedge without edge has no end to give a
    // vertex and is passed over.
    std::int32_t BuildVertices(const RkTopoContext* context);

    // Checks every face with the flags handed down (0x08 set, 0x10 as the
    // shell is closed), the face index in field 3 of record 0; a face byte
    // other than 0, 1 or 2 gives -1, an unknown byte on a passing face 5,
    // both reported. Faces not all connected: 21, reported, nothing else
    // checked. With repair (0x04) the loops of failing faces are oriented
    // again from their polygons and from neighbouring faces, and the faces
    // are checked once more. The merged status.
    std::int32_t CheckValidity(RkTopoContext* context, std::uint8_t flags, RkgArray<RkTopoCheckRecord>* report);
    // 21 when a face is not reached from face 0 across shared edges, else 0;
    // visited (when given) holds one flag per face.
    std::int32_t CheckConnectivity(const RkMapPtrToPtr& faceIndices, RkgArray<std::uint8_t>* visited = nullptr);
    // Each loop of the face takes the orientation that its first coedge with
    // exactly one neighbour in the shell, on a loop of known orientation,
    // implies; -1 when a loop stays unknown, else 0.
    std::int32_t DeriveLoopOrientations(std::int32_t faceIndex);
    // From the first known face byte (face 0 takes 1 when none is known) the
    // later bytes are propagated across shared edges; where two known faces
    // meet the coedge check repairs. -1 on a coedge or loop of unknown
    // orientation between a known and an unknown face, or a failed repair.
    std::int32_t ComputeCoEdgeOrientations(const RkTopoContext* context);

private:
    FaceList faces;
    RkgArray<std::uint8_t> orientations;
    std::uint8_t closed;
};

// The orientation of the face across an edge from a face of orientation
// face: the two coedges' orientations with their loops and the two loops'
// orientations with their surfaces make the exclusive-or of all six bits 1.
PALVEX_API std::uint8_t PropagateFaceOrientation(std::uint8_t face, std::array<std::uint8_t, 2> coedges,
                                                 std::array<std::uint8_t, 2> loops);

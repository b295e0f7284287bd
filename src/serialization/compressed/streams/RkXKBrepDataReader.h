#pragma once
// The reader of one compressed B-rep body stream (PRC 156): the tolerance
// and the index width, the face list through the face factory, then the
// exact curves and surfaces, the faces' base data and the faces put back in
// their shell order.
//
// Choices by version: V is the stream's version (the file version from
// 6300, else the recorded compression version), Vc the file version.

#include <cstdint>
#include <optional>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgMemory.h"

class RkBrepData;
class RkCoEdge;
class RkEdge;
class RkFace;
class RkLoop;
class RkXKDeserialization;
class RkgCountedObject;

// Serves one body; the type id and kind test are RkMemoryManageableObject's.
class PALVEX_API RkXKBrepDataReader : public RkMemoryManageableObject {
public:
    RkXKBrepDataReader(RkXKDeserialization* context, RkBrepData* body) noexcept;
    RkXKBrepDataReader(const RkXKBrepDataReader&) = delete;
    RkXKBrepDataReader& operator=(const RkXKBrepDataReader&) = delete;
    // Every face and edge of the body loses its compressed object; the body
    // stays with the caller.
    ~RkXKBrepDataReader() override;

    // Not owned.
    RkBrepData* body = nullptr;
    // Working arrays of the record readers.
    RkgArray<RkgCountedPtr<RkgCountedObject>> firstWorkingArray;
    RkgArray<void*> secondWorkingArray;
    RkXKDeserialization* context = nullptr;
    // V1, read from 5298.
    std::uint32_t isoVertexCount = 0;
    // The faces whose base data follow the topology, in reading order: the
    // face records append to it from 5073 on.
    RkgArray<RkgCountedPtr<RkFace>> faceList;
    // Set by a caller that only wants to know whether the stream decodes and
    // how many bits it takes, and discards the body after: the read then
    // leaves out the work that only shapes the body, reads no bit and cannot
    // fail (the UV domains of the faces), so status and bits stay the same.
    bool checkOnly = false;
    // In the body's face order, whether each face had its compressed object
    // when RebuildXKBrepGeometry rebuilt it: the rebuild takes the object off
    // the face once it has served, and the shell order check still asks.
    RkgArray<std::uint8_t> facesWithObject;
    // The loop readers' edge attachment count as the read began (see
    // XKEdgeAttachmentCount), and whether the body had no connex then: the
    // count knows nothing of edges the body brought.
    std::uint64_t edgeAttachmentsBefore = 0;
    bool bodyWasEmpty = false;
    // Every face of the body rebuilt and its object taken off, and no edge
    // given a compressed curve: the destructor has nothing to take off.
    bool nothingAttached = false;

    // Set by a body read that runs with no arena serving. A shell of many
    // faces then cuts its objects and lists, and the rest of the body's,
    // from an arena of the read's (tens of objects a face, each a heap call
    // otherwise); a small body stays on the heap, where it pins no chunk.
    bool mayOpenArena = false;
    // Opens that arena once, when allowed; it serves until the reader goes.
    void OpenReadArena() noexcept;

private:
    // Declared in this order, so that the scopes end before the arena goes.
    std::optional<palvex::detail::OwnedObjectArena> readArena;
    std::optional<palvex::detail::ObjectArenaScope> readObjects;
    std::optional<palvex::detail::ArrayArenaScope> readLists;
};

namespace palvex::detail {
// The faces of one shell from which a body read opens its own arena; a test
// lowers it to see both sides on a small body. Answers the previous count.
PALVEX_API std::uint32_t SetXKReadArenaFaces(std::uint32_t faces) noexcept;
PALVEX_API std::uint32_t XKReadArenaFaces() noexcept;
}  // namespace palvex::detail

// The body stream into the reader's body. 1, or 0 with a status on the
// stream (a cancel excepted); what was built before a failure stays in the
// body for the caller to discard.
PALVEX_API std::int32_t ReadBrepData(RkXKBrepDataReader& reader);
// Empties the context's edge, vertex and first-coedge tables and sets its
// index width and counters to 0 and its face mode to -1.
PALVEX_API void ResetXKReaderState(RkXKDeserialization& context);

// The exact geometry of every face of the body, then the UV domain of each
// face whose surface is not a B-spline, then the face's compressed object
// taken off. 1, or 0.
PALVEX_API std::int32_t RebuildXKBrepGeometry(RkXKBrepDataReader& reader);
// A face with an attached non-iso face object and no surface: its loops'
// curves, then its surface. A face without object is complete already (1);
// an attached iso object or a face with a surface gives 0.
PALVEX_API std::int32_t RebuildXKFaceGeometry(RkXKBrepDataReader& reader, RkFace& face);
PALVEX_API std::int32_t RebuildXKLoopCurves(RkXKBrepDataReader& reader, RkLoop& loop);
// The edge's 3D curve from its compressed curve, from the start vertex to
// the end vertex whichever coedge asks; without one (or when it cannot be
// rebuilt) the straight segment between them, on [0, length]. From 3098 an
// edge of a singular loop without compressed curve stays without curve.
PALVEX_API std::int32_t RebuildXKEdgeCurve(RkXKBrepDataReader& reader, RkEdge& edge, RkCoEdge* coedge);

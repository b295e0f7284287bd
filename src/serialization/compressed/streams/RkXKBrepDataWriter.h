#pragma once
// The writer of one compressed B-rep body stream (PRC 156): it holds the
// body while the conversion attaches a compressed object to every face,
// edge and vertex and numbers them, then writes the tolerance, the index
// width, the iso counts, the shells with their face records and the faces'
// base data.
//
// Choices by version: L is GetXKWriteVersion (the library's PRC version;
// the older layouts only under a test's version scope). Below 5298 the
// stream has no iso counts and no iso flags, and below 3295 the tolerance
// factor follows the tolerance: the layouts the reader reads at L.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkFace;
class RkShell;
class RkXKSerialization;

// Serves one body; the type id and kind test are RkMemoryManageableObject's.
class PALVEX_API RkXKBrepDataWriter : public RkMemoryManageableObject {
public:
    // Holds a reference to the body (the writer's copy), released with the
    // writer; counts 0, empty face list.
    RkXKBrepDataWriter(RkXKSerialization* context, RkBrepData* body) noexcept;
    RkXKBrepDataWriter(const RkXKBrepDataWriter&) = delete;
    RkXKBrepDataWriter& operator=(const RkXKBrepDataWriter&) = delete;
    // Every face, edge and vertex of the body loses its compressed object
    // (key 10001), unless the body is dropped; then the body is released.
    ~RkXKBrepDataWriter() override;

    // Bytes the context's stream holds so far; 0 without stream.
    std::uint32_t GetOutputSize() const;
    // A malloc block with a copy of those bytes, for the caller to free with
    // free; null when there are none or the allocation fails.
    std::uint8_t* CopyOutputBytes() const;

    RkgCountedPtr<RkBrepData> body;
    // Compressed edges and vertices made so far: the next edge's and
    // vertex's index.
    std::uint32_t xkEdgeCount = 0;
    std::uint32_t xkVertexCount = 0;
    // The vertex count and the coded-edge count once every iso face was
    // converted: the first indices of the other faces' range.
    std::uint32_t isoVertexCount = 0;
    std::uint32_t isoEdgeCount = 0;
    // Not owned.
    RkXKSerialization* context = nullptr;
    // Faces whose base data follow the shells, in record order: each face
    // record appends its face.
    RkgArray<RkgCountedPtr<RkFace>> faceList;
    // Set by a caller whose body goes with the writer (a copy of its own):
    // the compressed objects then go with the items that carry them, and the
    // destructor leaves out the walk that would take them off first.
    bool bodyDropped = false;
};

// The body stream. 0, or -1 as soon as a field or a face record fails (the
// bits written so far stay: the caller keeps them out of the file). With
// the flag set the stream's current section is closed after the body. A
// body without stream, a tolerance that is no positive number after the
// factor, or iso counts beyond the index width write nothing of theirs
// and fail.
PALVEX_API std::int32_t WriteBrepData(RkXKBrepDataWriter& writer, std::uint8_t endSection);
// The index width: the bits of the larger of the edge and vertex counts (0
// and 1 take 1, 2 takes 2, 3 and 4 take 3), written as a width and value
// and kept as the context's index width. 1, or 0 when the stream fails.
PALVEX_API std::uint32_t WriteXKIndexWidth(RkXKBrepDataWriter& writer, std::uint32_t& width);
// One shell: its face count, the records of its iso faces, then those of
// the others, each in shell order, then (from 5298) one iso bit per face.
// 0, or -1 when a face carries no compressed face or a record fails.
PALVEX_API std::int32_t WriteXKShell(RkXKBrepDataWriter& writer, RkShell& shell);

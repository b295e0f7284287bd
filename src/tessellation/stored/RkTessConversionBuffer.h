#pragma once
// Edges of a tessellation between faces, and the chaining of one face's
// edges into runs that lie between the same two faces. The wire builders of
// face records fill and walk it.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// The two vertices (low, high for a table of unordered edges) and the faces
// on either side; 0xFFFFFFFF while the edge has no second face.
struct PALVEX_API RkTessEdge {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
    std::uint32_t firstFace = 0xFFFFFFFF;
    std::uint32_t secondFace = 0xFFFFFFFF;
};

// -1, 0, 1 by the first vertices, then the second, compared as signed
// 32-bit integers; the faces are not compared.
PALVEX_API std::int32_t CompareTessEdges(const RkTessEdge& a, const RkTessEdge& b) noexcept;
// The same by the first vertices alone.
PALVEX_API std::int32_t CompareTessEdgeStarts(const RkTessEdge& a, const RkTessEdge& b) noexcept;
// The first position whose vertices equal the edge's, in the same order
// (faces not compared); -1 when none does. A linear search: the array need
// not be sorted.
PALVEX_API std::int32_t FindTessEdge(const RkgArray<RkTessEdge>& edges, const RkTessEdge& edge) noexcept;

// The table is kept sorted by CompareTessEdges. Faces entered with EnterFace
// are queued and merged in one pass at the next read of the table (Edges,
// EditEdges, SelectFaceEdges), with the records entering them one at a time
// would give: an edge already in the table takes the last face that enters
// it as its second face; a new edge takes the first face that enters it as
// its first and the last one after it, if any, as its second. Entering
// faces therefore costs no sort of the whole table per face, and a face's
// selection reads a per-face index instead of the whole table. Reads that
// merge are not safe from several threads at once.
class PALVEX_API RkTessConversionBuffer {
public:
    RkTessConversionBuffer() noexcept = default;
    RkTessConversionBuffer(const RkTessConversionBuffer&) = delete;
    RkTessConversionBuffer& operator=(const RkTessConversionBuffer&) = delete;
    ~RkTessConversionBuffer() = default;

    // Queues the border edges (first <= second as signed words, no two
    // equal) of one face; their face words are ignored. The table is
    // sorted at the merge even when the face has none.
    void EnterFace(const RkTessEdge* border, std::uint32_t count, std::uint32_t face);

    // The table with every queued face merged in.
    const RkgArray<RkTessEdge>& Edges() const;
    // The same, open to changes: the per-face index is rebuilt at the next
    // selection.
    RkgArray<RkTessEdge>& EditEdges();

    // Clears every used flag and selects, in table order, the edges that
    // have the face on either side. The number selected.
    std::uint32_t SelectFaceEdges(std::uint32_t reserve, std::uint32_t face);
    // Table positions of the selected edges, ascending.
    const RkgArray<std::uint32_t>& Selected() const noexcept { return selected; }

private:
    friend PALVEX_API std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices,
                                                 std::uint32_t& added, std::uint32_t& cursor, bool& closed);

    void MergeQueued() const;
    void RebuildFaceIndex();
    // The chain walk's index of the selection, built at its first step
    // after a selection or an edit: (vertex << 32 | selection position) for
    // each end of each selected edge (once for an edge from a vertex to
    // itself), ascending, so a vertex's edges come in selection order.
    void RebuildChainIndex();
    // The first selection position at or after `from` not used yet.
    std::uint32_t FirstUnusedSelected(std::uint32_t from) const;
    // The first selection position, in selection order, of an unused edge
    // with the vertex at one end and, when faces is set, between faces f1
    // and f2 (either way round); selected.size when none.
    std::uint32_t FirstUnusedAt(std::uint32_t vertex, bool faces, std::uint32_t f1, std::uint32_t f2) const;

    mutable RkgArray<RkTessEdge> edges;
    // Queued border edges, face number in firstFace, in the order entered.
    mutable RkgArray<RkTessEdge> queued;
    mutable bool mergeDue = false;
    mutable bool indexStale = true;
    // (face << 32 | table position) for each side of each edge (once when
    // both sides are the same face), ascending.
    RkgArray<std::uint64_t> byFace;
    // One flag per table record; only the records of the last selection can
    // be set.
    RkgArray<std::uint8_t> used;
    RkgArray<std::uint32_t> selected;
    // Selected edges not used yet.
    std::uint32_t remaining = 0;
    RkgArray<std::uint64_t> byVertex;
    bool chainIndexStale = true;
    // No selection position before it is unused (used flags only get set
    // between selections).
    std::uint32_t firstUnused = 0;
};

// The next chain of the selected edges: a start edge at the cursor (either
// end) or, without one, the first unused edge; then edges between the same
// two faces that continue it, until none does (open: the cursor stays at the
// end) or it comes back to its start (closed, cursor 0xFFFFFFFF). Where
// several edges qualify, the first in selection order is taken. The chain's
// vertices are appended to `vertices` (added counts them). -1 when no edge
// is left; 0 otherwise. Each step looks up its vertex in an index of the
// selection, so a chain costs about its length, not its length times the
// selection.
PALVEX_API std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices,
                                      std::uint32_t& added, std::uint32_t& cursor, bool& closed);

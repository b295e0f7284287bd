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

class PALVEX_API RkTessConversionBuffer {
public:
    RkTessConversionBuffer() noexcept = default;
    RkTessConversionBuffer(const RkTessConversionBuffer&) = delete;
    RkTessConversionBuffer& operator=(const RkTessConversionBuffer&) = delete;
    ~RkTessConversionBuffer() = default;

    // Clears every used flag and selects, in table order, the edges that
    // have the face on either side. The number selected.
    std::uint32_t SelectFaceEdges(std::uint32_t reserve, std::uint32_t face);

    RkgArray<RkTessEdge> edges;
    RkgArray<std::uint8_t> used;
    RkgArray<std::uint32_t> selected;
    std::uint32_t remaining = 0;
};

// The next chain of the selected edges: a start edge at the cursor (either
// end) or, without one, the first unused edge; then edges between the same
// two faces that continue it, until none does (open: the cursor stays at the
// end) or it comes back to its start (closed, cursor 0xFFFFFFFF). The
// chain's vertices are appended to `vertices` (added counts them). -1 when
// no edge is left; 0 otherwise.
PALVEX_API std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices,
                                      std::uint32_t& added, std::uint32_t& cursor, bool& closed);

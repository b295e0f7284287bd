#pragma once
// The neighbour wires of a face, written once for PRC face records and stored
// face records: both enter their border edges into one edge table and walk
// the chains of their own edges out of it. Only how a record's outlines are
// read, and what a stored record carries beside each wire, differ.

#include <algorithm>
#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace palvex::detail {

inline RkTessEdge UnorderedTessEdge(std::uint32_t a, std::uint32_t b) {
    RkTessEdge edge;
    edge.first = static_cast<std::int32_t>(a) <= static_cast<std::int32_t>(b) ? a : b;
    edge.second = edge.first == a ? b : a;
    return edge;
}

inline bool TessEdgeLess(const RkTessEdge& a, const RkTessEdge& b) { return CompareTessEdges(a, b) < 0; }

// Every step of the ring, then its closing edge unless it ends where it
// starts; rings of fewer than 2 points give none.
inline void AppendRingSteps(const RkgArray<std::uint32_t>& ring, RkgArray<RkTessEdge>& edges) {
    if (ring.size < 2) {
        return;
    }
    for (std::uint32_t i = 1; i < ring.size; ++i) {
        edges.Append(UnorderedTessEdge(ring.data[i - 1], ring.data[i]));
    }
    if (ring.data[ring.size - 1] != ring.data[0]) {
        edges.Append(UnorderedTessEdge(ring.data[ring.size - 1], ring.data[0]));
    }
}

// Sorts the edges and keeps, in place and in order, those met exactly once:
// an edge of two entity outlines lies inside the face. Answers their count.
inline std::uint32_t KeepBorderEdges(RkgArray<RkTessEdge>& edges) {
    std::sort(edges.data, edges.data + edges.size, TessEdgeLess);
    std::uint32_t border = 0;
    for (std::uint32_t i = 0; i < edges.size;) {
        std::uint32_t j = i + 1;
        while (j < edges.size && CompareTessEdges(edges.data[i], edges.data[j]) == 0) {
            ++j;
        }
        if (j - i == 1) {
            edges.data[border++] = edges.data[i];
        }
        i = j;
    }
    edges.size = border;
    return border;
}

// The outline rings come from nextRing(ring), false at the end. Three edges
// a triangle are reserved, never more than `limit` (a damaged count must not
// size the list).
template <class NextRing>
void EnterFaceBorderEdges(std::uint32_t triangles, std::uint64_t limit, NextRing&& nextRing,
                          RkTessConversionBuffer& table, std::uint32_t faceNumber) {
    RkgArray<RkTessEdge> found;
    found.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(3ull * triangles, limit)));
    RkgArray<std::uint32_t> ring;
    while (nextRing(ring)) {
        AppendRingSteps(ring, found);
    }
    const std::uint32_t border = KeepBorderEdges(found);
    table.EnterFace(found.data, border, faceNumber);
}

// Rewrites the last `count` points of the list as wires of at most 0x3FFF
// points, each after the first starting at the previous one's last point;
// answers the size words (flags left to the caller).
inline void SplitLongRun(RkgArray<std::uint32_t>& points, std::uint32_t count, RkgArray<std::uint16_t>& words) {
    const std::uint32_t first = points.size - count;
    RkgArray<std::uint32_t> run(count, points.data + first);
    points.size = first;
    std::uint32_t from = 0;
    for (;;) {
        const std::uint32_t length = count - from < FaceTessWireSizeMask ? count - from : FaceTessWireSizeMask;
        words.Append(static_cast<std::uint16_t>(length));
        for (std::uint32_t k = from; k < from + length; ++k) {
            points.Append(run.data[k]);
        }
        if (from + length == count) {
            return;
        }
        from += length - 1;
    }
}

// AppendArray reserves exactly what it needs; every face appending to one
// shared array would copy it whole each time.
inline void AppendGrowing(RkgArray<std::uint32_t>& to, const RkgArray<std::uint32_t>& from) {
    const std::uint64_t needed = std::uint64_t{to.size} + from.size;
    if (needed > to.capacity && needed <= 0xFFFFFFFFu) {
        const std::uint64_t grown = std::max<std::uint64_t>(needed, to.capacity + to.capacity / 2ull);
        to.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, 0xFFFFFFFFu)));
    }
    to.AppendArray(from);
}

// The face's wires out of the table filled for every face: one per run of
// its edges between the same two faces, a run that closes on itself and the
// face's last wire carrying the closing flag. A face without a wire starts
// its wires at the end of wireIndices. Answers the number of size words
// added.
template <class Face>
std::uint32_t BuildFaceNeighbourWires(Face& face, RkgArray<std::uint32_t>& wireIndices, std::uint32_t triangles,
                                      RkTessConversionBuffer& table, std::uint32_t faceNumber) {
    const auto reserve = static_cast<std::uint32_t>(std::min<std::uint64_t>(3ull * triangles, table.Edges().size));
    if (table.SelectFaceEdges(reserve, faceNumber) == 0) {
        return 0;
    }
    if (face.wireSizes.size == 0) {
        face.wireSizes.Reserve(10);
        face.startWire = wireIndices.size;
    }
    const std::uint32_t wiresBefore = face.wireSizes.size;
    RkgArray<std::uint32_t> points;
    std::uint32_t cursor = 0xFFFFFFFF;
    const auto closeLast = [&]() {
        if (face.wireSizes.size > wiresBefore) {
            face.wireSizes.data[face.wireSizes.size - 1] |= FaceTessWireClosing;
        }
    };
    for (;;) {
        std::uint32_t count = 0;
        bool closed = false;
        const std::uint32_t from = cursor;
        const std::int32_t status = NextEdgeChain(table, points, count, cursor, closed);
        // Nothing from a fresh start means nothing is left, whatever the
        // count of untaken edges says.
        if (status != 0 || (count == 0 && from == 0xFFFFFFFF)) {
            if (face.wireSizes.size > wiresBefore) {
                AppendGrowing(wireIndices, points);
                closeLast();
            }
            return face.wireSizes.size - wiresBefore;
        }
        if (count == 0) {
            closeLast();
            continue;
        }
        if (count <= FaceTessWireSizeMask) {
            face.wireSizes.Append(static_cast<std::uint16_t>(count));
        } else {
            SplitLongRun(points, count, face.wireSizes);
        }
        if (closed) {
            closeLast();
        }
    }
}

}  // namespace palvex::detail

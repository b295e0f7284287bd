/*
 * Maintains a table of edges sorted by their two vertices, each with up to two faces, and links a
 * face's edges into vertex chains. EnterFace only queues borders; Edges, EditEdges and
 * SelectFaceEdges first fold the queue into the table through MergeQueued. SelectFaceEdges then
 * picks the edges of one face, and repeated NextEdgeChain calls use them up until it returns -1.
 * The lookup arrays by face and by vertex are rebuilt only when their stale flags are set.
 */
#include "tessellation/stored/RkTessConversionBuffer.h"

#include <algorithm>

#include "rkgeom/core/RkStrongAssertFailed.h"

// Vertices compare as signed numbers, so 0xFFFFFFFF sorts before 0. Direction counts: (1, 2) and
// (2, 1) are different edges.
std::int32_t CompareTessEdges(const RkTessEdge& a, const RkTessEdge& b) noexcept {
    const auto first = [](const RkTessEdge& e) { return static_cast<std::int32_t>(e.first); };
    const auto second = [](const RkTessEdge& e) { return static_cast<std::int32_t>(e.second); };
    if (first(a) != first(b)) {
        return first(a) < first(b) ? -1 : 1;
    }
    if (second(a) != second(b)) {
        return second(a) < second(b) ? -1 : 1;
    }
    return 0;
}

// Looks at the first vertex alone, so edges leaving the same vertex compare equal whatever their
// second one is.
std::int32_t CompareTessEdgeStarts(const RkTessEdge& a, const RkTessEdge& b) noexcept {
    const auto first = [](const RkTessEdge& e) { return static_cast<std::int32_t>(e.first); };
    if (first(a) != first(b)) {
        return first(a) < first(b) ? -1 : 1;
    }
    return 0;
}

// A linear search that needs no sorted input and returns the first exact match; (3, 7) does not
// find (7, 3). The bound keeps the position within the signed result.
std::int32_t FindTessEdge(const RkgArray<RkTessEdge>& edges, const RkTessEdge& edge) noexcept {
    for (std::uint32_t i = 0; i < edges.size && i <= 0x7FFFFFFFu; ++i) {
        if (edges.data[i].first == edge.first && edges.data[i].second == edge.second) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

namespace {

bool EdgeLess(const RkTessEdge& a, const RkTessEdge& b) { return CompareTessEdges(a, b) < 0; }

}  // namespace

void RkTessConversionBuffer::EnterFace(const RkTessEdge* border, std::uint32_t count, std::uint32_t face) {
    mergeDue = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkTessEdge edge = border[i];
        // The face fields the border came with are replaced; MergeQueued works out the second face
        // once equal edges meet.
        edge.firstFace = face;
        edge.secondFace = 0xFFFFFFFF;
        queued.Append(edge);
    }
}

const RkgArray<RkTessEdge>& RkTessConversionBuffer::Edges() const {
    MergeQueued();
    return edges;
}

RkgArray<RkTessEdge>& RkTessConversionBuffer::EditEdges() {
    MergeQueued();
    // The caller may change vertices, faces or order through the reference, so both lookups count
    // as stale. Edits have to be finished before the next SelectFaceEdges, which clears the flag
    // for the face lookup.
    indexStale = true;
    chainIndexStale = true;
    return edges;
}

void RkTessConversionBuffer::MergeQueued() const {
    if (!mergeDue) {
        return;
    }
    mergeDue = false;
    // Merging can shift edges to other positions, so the face lookup is outdated and an earlier
    // selection no longer names the same edges.
    indexStale = true;
    RkTessEdge* const tableEnd = edges.data + edges.size;
    // Edits may have left the table out of order, while the binary search and the final merge both
    // rely on it.
    if (!std::is_sorted(edges.data, tableEnd, EdgeLess)) {
        std::sort(edges.data, tableEnd, EdgeLess);
    }
    // Stable: the faces of one edge stay in the order they were entered.
    std::stable_sort(queued.data, queued.data + queued.size, EdgeLess);
    const std::uint32_t before = edges.size;
    for (std::uint32_t i = 0; i < queued.size;) {
        std::uint32_t j = i + 1;
        while (j < queued.size && CompareTessEdges(queued.data[i], queued.data[j]) == 0) {
            ++j;
        }
        // An edge queued by faces 4, 7 and 9 keeps 4 as first face and 9 as second. If the table
        // already holds it, its first face stays and 9 becomes the second.
        const std::uint32_t lastFace = queued.data[j - 1].firstFace;
        // Only the older entries are searched, as the appended ones are not merged yet and each
        // group is a distinct edge. The pointers are taken anew each round because Append may move
        // the storage.
        RkTessEdge* const end = edges.data + before;
        RkTessEdge* const at = std::lower_bound(edges.data, end, queued.data[i], EdgeLess);
        if (at != end && CompareTessEdges(*at, queued.data[i]) == 0) {
            at->secondFace = lastFace;
        } else {
            RkTessEdge edge = queued.data[i];
            edge.secondFace = j - i > 1 ? lastFace : 0xFFFFFFFF;
            edges.Append(edge);
        }
        i = j;
    }
    // The queue has to be emptied, or the next merge would enter the same faces again.
    queued.SetCapacity(0);
    // The new edges came in sorted and none equals an older one.
    std::inplace_merge(edges.data, edges.data + before, edges.data + edges.size, EdgeLess);
}

void RkTessConversionBuffer::RebuildFaceIndex() {
    byFace.SetCapacity(0);
    byFace.Reserve(edges.size <= 0x7FFFFFFFu ? 2 * edges.size : 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const RkTessEdge& e = edges.data[i];
        // The face fills the high half and the edge position the low half, so sorting puts a
        // face's edges side by side in table order. Edge 3 with faces 1 and 2 gives
        // 0x0000000100000003 and 0x0000000200000003.
        byFace.Append(std::uint64_t{e.firstFace} << 32 | i);
        if (e.secondFace != e.firstFace) {
            byFace.Append(std::uint64_t{e.secondFace} << 32 | i);
        }
    }
    std::sort(byFace.data, byFace.data + byFace.size);
    used.SetCapacity(0);
    used.Reserve(edges.size);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        used.Append(0);
    }
    indexStale = false;
}

std::uint32_t RkTessConversionBuffer::SelectFaceEdges(std::uint32_t reserve, std::uint32_t face) {
    MergeQueued();
    if (indexStale) {
        RebuildFaceIndex();
    } else {
        // Only the previous selection can have set flags, so clearing those is enough; a rebuild
        // resets them all instead.
        for (std::uint32_t s = 0; s < selected.size; ++s) {
            used.data[selected.data[s]] = 0;
        }
    }
    selected.size = 0;
    selected.Reserve(reserve);
    // With a zero low half this is the smallest key the face can have, so the search lands on its
    // first edge.
    const std::uint64_t key = std::uint64_t{face} << 32;
    const std::uint64_t* at = std::lower_bound(byFace.data, byFace.data + byFace.size, key);
    for (const std::uint64_t* end = byFace.data + byFace.size; at != end && (*at >> 32) == face; ++at) {
        selected.Append(static_cast<std::uint32_t>(*at));
    }
    remaining = selected.size;
    // The vertex lookup stores slots of the selection, so a new selection makes it useless.
    chainIndexStale = true;
    return remaining;
}

void RkTessConversionBuffer::RebuildChainIndex() {
    byVertex.SetCapacity(0);
    byVertex.Reserve(selected.size <= 0x7FFFFFFFu ? 2 * selected.size : 0xFFFFFFFFu);
    for (std::uint32_t s = 0; s < selected.size; ++s) {
        const std::uint32_t at = selected.data[s];
        // The selection may be older than an edit that shortened the table, so each position is
        // checked before it is used.
        if (at >= edges.size || at >= used.size) {
            RaiseStrongAssert();
        }
        const RkTessEdge& e = edges.data[at];
        byVertex.Append(std::uint64_t{e.first} << 32 | s);
        // An edge that returns to its own vertex is listed once, not twice under the same key.
        if (e.second != e.first) {
            byVertex.Append(std::uint64_t{e.second} << 32 | s);
        }
    }
    std::sort(byVertex.data, byVertex.data + byVertex.size);
    chainIndexStale = false;
    firstUnused = 0;
}

std::uint32_t RkTessConversionBuffer::FirstUnusedSelected(std::uint32_t from) const {
    while (from < selected.size && used.data[selected.data[from]] != 0) {
        ++from;
    }
    return from;
}

// Returns the lowest unused slot touching the vertex from either end, or selected.size when there
// is none. With faces set, the edge must also carry the same two faces, in either order.
std::uint32_t RkTessConversionBuffer::FirstUnusedAt(std::uint32_t vertex, bool faces, std::uint32_t f1,
                                                    std::uint32_t f2) const {
    const std::uint64_t key = std::uint64_t{vertex} << 32;
    const std::uint64_t* at = std::lower_bound(byVertex.data, byVertex.data + byVertex.size, key);
    for (const std::uint64_t* end = byVertex.data + byVertex.size; at != end && (*at >> 32) == vertex; ++at) {
        const auto s = static_cast<std::uint32_t>(*at);
        if (used.data[selected.data[s]] != 0) {
            continue;
        }
        const RkTessEdge& e = edges.data[selected.data[s]];
        if (!faces || (e.firstFace == f1 && e.secondFace == f2) || (e.firstFace == f2 && e.secondFace == f1)) {
            return s;
        }
    }
    return selected.size;
}

// Appends one chain to vertices and puts its vertex count in added. Edges (1, 2), (2, 3) and (3,
// 1) with equal faces give 1, 2, 3, 1: added is 4, closed is true, and cursor goes back to
// 0xFFFFFFFF.
std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices, std::uint32_t& added,
                           std::uint32_t& cursor, bool& closed) {
    added = 0;
    closed = false;
    if (set.chainIndexStale) {
        set.RebuildChainIndex();
    }
    const auto Use = [&set](std::uint32_t s) {
        set.used.data[set.selected.data[s]] = 1;
        if (set.remaining > 0) {
            --set.remaining;
        }
    };
    const std::uint32_t count = set.selected.size;
    std::uint32_t start = count;
    bool reversed = false;
    if (cursor != 0xFFFFFFFF) {
        // Tries to go on from where the last open chain ended, whatever the faces, so that
        // consecutive chains join up. An edge met at its second vertex is walked backwards.
        start = set.FirstUnusedAt(cursor, false, 0, 0);
        if (start != count) {
            reversed = set.edges.data[set.selected.data[start]].first != cursor;
        }
    }
    if (start == count) {
        // Flags are not cleared while a selection is being chained, so this scan can resume where
        // it stopped rather than start at slot 0.
        set.firstUnused = set.FirstUnusedSelected(set.firstUnused);
        start = set.firstUnused;
    }
    if (start == count) {
        if (set.remaining == 0) {
            return -1;
        }
        cursor = 0xFFFFFFFF;
        return 0;
    }
    const RkTessEdge first = set.edges.data[set.selected.data[start]];
    const std::uint32_t s0 = reversed ? first.second : first.first;
    std::uint32_t x = reversed ? first.first : first.second;
    vertices.Append(s0);
    vertices.Append(x);
    added = 2;
    cursor = x;
    Use(start);
    do {
        // A chain runs only over edges with the same pair of faces. Where the pair changes it ends
        // open, and cursor keeps that vertex for the next call.
        const std::uint32_t next = set.FirstUnusedAt(x, true, first.firstFace, first.secondFace);
        if (next == count) {
            return 0;
        }
        const RkTessEdge& e = set.edges.data[set.selected.data[next]];
        x = e.first == x ? e.second : e.first;
        Use(next);
        vertices.Append(x);
        ++added;
        cursor = x;
    } while (x != s0);
    closed = true;
    cursor = 0xFFFFFFFF;
    return 0;
}

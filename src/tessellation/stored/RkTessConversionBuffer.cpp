#include "tessellation/stored/RkTessConversionBuffer.h"

#include <algorithm>

#include "rkgeom/core/RkStrongAssertFailed.h"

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

namespace {

bool EdgeLess(const RkTessEdge& a, const RkTessEdge& b) { return CompareTessEdges(a, b) < 0; }

}  // namespace

void RkTessConversionBuffer::EnterFace(const RkTessEdge* border, std::uint32_t count, std::uint32_t face) {
    mergeDue = true;
    for (std::uint32_t i = 0; i < count; ++i) {
        RkTessEdge edge = border[i];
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
    indexStale = true;
    return edges;
}

void RkTessConversionBuffer::MergeQueued() const {
    if (!mergeDue) {
        return;
    }
    mergeDue = false;
    indexStale = true;
    RkTessEdge* const tableEnd = edges.data + edges.size;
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
        const std::uint32_t lastFace = queued.data[j - 1].firstFace;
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
    queued.SetCapacity(0);
    // The new edges came in sorted and none equals an older one.
    std::inplace_merge(edges.data, edges.data + before, edges.data + edges.size, EdgeLess);
}

void RkTessConversionBuffer::RebuildFaceIndex() {
    byFace.SetCapacity(0);
    byFace.Reserve(edges.size <= 0x7FFFFFFFu ? 2 * edges.size : 0xFFFFFFFFu);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        const RkTessEdge& e = edges.data[i];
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
        for (std::uint32_t s = 0; s < selected.size; ++s) {
            used.data[selected.data[s]] = 0;
        }
    }
    selected.size = 0;
    selected.Reserve(reserve);
    const std::uint64_t key = std::uint64_t{face} << 32;
    const std::uint64_t* at = std::lower_bound(byFace.data, byFace.data + byFace.size, key);
    for (const std::uint64_t* end = byFace.data + byFace.size; at != end && (*at >> 32) == face; ++at) {
        selected.Append(static_cast<std::uint32_t>(*at));
    }
    remaining = selected.size;
    return remaining;
}

namespace {

bool SameFaces(const RkTessEdge& e, std::uint32_t f1, std::uint32_t f2) {
    return (e.firstFace == f1 && e.secondFace == f2) || (e.firstFace == f2 && e.secondFace == f1);
}

}  // namespace

std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices, std::uint32_t& added,
                           std::uint32_t& cursor, bool& closed) {
    const auto Selected = [](const RkTessConversionBuffer& table, std::uint32_t s) -> const RkTessEdge& {
        const std::uint32_t at = table.selected.data[s];
        if (at >= table.edges.size || at >= table.used.size) {
            RaiseStrongAssert();
        }
        return table.edges.data[at];
    };
    const auto IsUsed = [](const RkTessConversionBuffer& table, std::uint32_t s) {
        return table.used.data[table.selected.data[s]] != 0;
    };
    const auto Use = [](RkTessConversionBuffer& table, std::uint32_t s) {
        table.used.data[table.selected.data[s]] = 1;
        if (table.remaining > 0) {
            --table.remaining;
        }
    };
    added = 0;
    closed = false;
    const std::uint32_t count = set.selected.size;
    std::uint32_t start = count;
    bool reversed = false;
    if (cursor != 0xFFFFFFFF) {
        for (std::uint32_t s = 0; s < count && start == count; ++s) {
            const RkTessEdge& e = Selected(set, s);
            if (!IsUsed(set, s) && (e.first == cursor || e.second == cursor)) {
                start = s;
                reversed = e.first != cursor;
            }
        }
    }
    for (std::uint32_t s = 0; s < count && start == count; ++s) {
        (void)Selected(set, s);
        if (!IsUsed(set, s)) {
            start = s;
        }
    }
    if (start == count) {
        if (set.remaining == 0) {
            return -1;
        }
        cursor = 0xFFFFFFFF;
        return 0;
    }
    const RkTessEdge& first = Selected(set, start);
    const std::uint32_t s0 = reversed ? first.second : first.first;
    std::uint32_t x = reversed ? first.first : first.second;
    const std::uint32_t f1 = first.firstFace;
    const std::uint32_t f2 = first.secondFace;
    vertices.Append(s0);
    vertices.Append(x);
    added = 2;
    cursor = x;
    Use(set, start);
    do {
        std::uint32_t next = count;
        for (std::uint32_t s = 0; s < count && next == count; ++s) {
            const RkTessEdge& e = Selected(set, s);
            if (!IsUsed(set, s) && SameFaces(e, f1, f2) && (e.first == x || e.second == x)) {
                next = s;
            }
        }
        if (next == count) {
            return 0;
        }
        const RkTessEdge& e = Selected(set, next);
        x = e.first == x ? e.second : e.first;
        Use(set, next);
        vertices.Append(x);
        ++added;
        cursor = x;
    } while (x != s0);
    closed = true;
    cursor = 0xFFFFFFFF;
    return 0;
}

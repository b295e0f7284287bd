#include "tessellation/stored/RkTessConversionBuffer.h"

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

std::uint32_t RkTessConversionBuffer::SelectFaceEdges(std::uint32_t reserve, std::uint32_t face) {
    used.SetCapacity(0);
    used.Reserve(edges.size);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        used.Append(0);
    }
    selected.size = 0;
    selected.Reserve(reserve);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        if (edges.data[i].firstFace == face || edges.data[i].secondFace == face) {
            selected.Append(i);
        }
    }
    remaining = selected.size;
    return remaining;
}

namespace {

RkTessEdge& Selected(RkTessConversionBuffer& set, std::uint32_t s) {
    const std::uint32_t at = set.selected.data[s];
    if (at >= set.edges.size || at >= set.used.size) {
        RaiseStrongAssert();
    }
    return set.edges.data[at];
}

bool IsUsed(const RkTessConversionBuffer& set, std::uint32_t s) { return set.used.data[set.selected.data[s]] != 0; }

void Use(RkTessConversionBuffer& set, std::uint32_t s) {
    set.used.data[set.selected.data[s]] = 1;
    if (set.remaining > 0) {
        --set.remaining;
    }
}

bool SameFaces(const RkTessEdge& e, std::uint32_t f1, std::uint32_t f2) {
    return (e.firstFace == f1 && e.secondFace == f2) || (e.firstFace == f2 && e.secondFace == f1);
}

}  // namespace

std::int32_t NextEdgeChain(RkTessConversionBuffer& set, RkgArray<std::uint32_t>& vertices, std::uint32_t& added,
                           std::uint32_t& cursor, bool& closed) {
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

// Wires of face records along the borders they share with other faces.
#include <algorithm>
#include <cstdint>

#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkFaceTessData.h"
#include "tessellation/prc/RkTessDataIteratorEntitiesBounds.h"
#include "tessellation/stored/RkTessConversionBuffer.h"

namespace {

bool EdgeLess(const RkTessEdge& a, const RkTessEdge& b) { return CompareTessEdges(a, b) < 0; }

RkTessEdge Unordered(std::uint32_t a, std::uint32_t b) {
    RkTessEdge edge;
    edge.first = static_cast<std::int32_t>(a) <= static_cast<std::int32_t>(b) ? a : b;
    edge.second = edge.first == a ? b : a;
    return edge;
}

// Rewrites the last `count` points of the list as wires of at most 0x3FFF
// points, each after the first starting at the previous one's last point;
// answers the size words (flags left to the caller).
void SplitLongRun(RkgArray<std::uint32_t>& points, std::uint32_t count, RkgArray<std::uint16_t>& words) {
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
void AppendGrowing(RkgArray<std::uint32_t>& to, const RkgArray<std::uint32_t>& from) {
    const std::uint64_t needed = std::uint64_t{to.size} + from.size;
    if (needed > to.capacity && needed <= 0xFFFFFFFFu) {
        const std::uint64_t grown = std::max<std::uint64_t>(needed, to.capacity + to.capacity / 2ull);
        to.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(grown, 0xFFFFFFFFu)));
    }
    to.AppendArray(from);
}

}  // namespace

std::uint32_t RkFaceTessData::CollectBorderEdges(const Rk3DTessData& target, std::uint32_t faceNumber,
                                                 RkTessConversionBuffer& table) const {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    // Three outline edges per triangle, never more than the face's entries
    // can hold (a damaged count must not size the list).
    RkgArray<RkTessEdge> found;
    found.Reserve(static_cast<std::uint32_t>(std::min<std::uint64_t>(3ull * triangles, target.triangulatedIndices.size)));
    RkTessDataIteratorEntitiesBounds outlines(*this, target, RkTessDataIterator::kNoStyle, 0);
    RkgArray<std::uint32_t> ring;
    while (outlines.GetNext(ring) == 0) {
        if (ring.size < 2) {
            continue;
        }
        for (std::uint32_t i = 1; i < ring.size; ++i) {
            found.Append(Unordered(ring.data[i - 1], ring.data[i]));
        }
        if (ring.data[ring.size - 1] != ring.data[0]) {
            found.Append(Unordered(ring.data[ring.size - 1], ring.data[0]));
        }
    }
    std::sort(found.data, found.data + found.size, EdgeLess);
    // Keep the edges met exactly once, in place.
    std::uint32_t border = 0;
    for (std::uint32_t i = 0; i < found.size;) {
        std::uint32_t j = i + 1;
        while (j < found.size && CompareTessEdges(found.data[i], found.data[j]) == 0) {
            ++j;
        }
        if (j - i == 1) {
            found.data[border++] = found.data[i];
        }
        i = j;
    }
    table.EnterFace(found.data, border, faceNumber);
    return 0;
}

std::uint32_t RkFaceTessData::BuildNeighbourWires(Rk3DTessData& target, std::uint32_t faceNumber,
                                                  RkTessConversionBuffer& table) {
    const std::uint32_t triangles = GetNumberOfTriangles();
    if (triangles == 0) {
        return 0;
    }
    const auto reserve = static_cast<std::uint32_t>(std::min<std::uint64_t>(3ull * triangles, table.Edges().size));
    if (table.SelectFaceEdges(reserve, faceNumber) == 0) {
        return 0;
    }
    if (wireSizes.size == 0) {
        wireSizes.Reserve(10);
        startWire = target.wireIndices.size;
    }
    const std::uint32_t wiresBefore = wireSizes.size;
    RkgArray<std::uint32_t> points;
    std::uint32_t cursor = 0xFFFFFFFF;
    const auto closeLast = [&]() {
        if (wireSizes.size > wiresBefore) {
            SetWireClosing(static_cast<std::int32_t>(wireSizes.size - 1), true);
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
            if (wireSizes.size > wiresBefore) {
                AppendGrowing(target.wireIndices, points);
                closeLast();
            }
            return 0;
        }
        if (count == 0) {
            closeLast();
            continue;
        }
        if (count <= FaceTessWireSizeMask) {
            wireSizes.Append(static_cast<std::uint16_t>(count));
        } else {
            SplitLongRun(points, count, wireSizes);
        }
        if (closed) {
            closeLast();
        }
    }
}

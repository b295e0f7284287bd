/*
 * Turns the triangulated entities of one stored face into outlines of point indices. Both
 * iterators lean on the base's cursor: Seek finds the entity to work on, PointEntry reads its
 * vertices, and moving step or currentIndex on lets a later call reach the next one. The first
 * iterator emits an outline and advances in the same call; the second spreads it over several
 * calls, keeps its place in pieceState and leaves the entity with the last piece.
 */
#include "tessellation/stored/iterators/RkAnyIteratorEntitiesBounds.h"

RkAnyIteratorEntitiesBounds::~RkAnyIteratorEntitiesBounds() = default;

std::uint32_t RkAnyIteratorEntitiesBounds::GetNext(RkgArray<std::uint32_t>& outline) {
    outline.size = 0;
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllVerticesDone, true)) {
        return kEnd;
    }
    const std::uint32_t m = InLooseTriangles() ? 3 : VertexCount();
    outline.Reserve(m);
    if (InLooseTriangles() || IsFan()) {
        for (std::uint32_t k = 0; k < m; ++k) {
            outline.Append(*PointEntry(k));
        }
    } else {
        for (std::uint32_t k = 1; k < m; k += 2) {
            outline.Append(*PointEntry(k));
        }
        // The mask gives the highest even vertex: 4 for 6 vertices and also for 5. For 6 the
        // outline reads 1, 3, 5, 4, 2, 0. The exit test sits inside the loop because an unsigned k
        // would wrap below 0.
        for (std::uint32_t k = (m - 1) & ~1u;; k -= 2) {
            outline.Append(*PointEntry(k));
            if (k < 2) {
                break;
            }
        }
    }
    if (InLooseTriangles()) {
        ++currentIndex;
        FinishLooseTriangle();
    } else {
        step += static_cast<std::int32_t>(m);
    }
    return 0;
}

RkAnyIteratorEntitiesEdges::~RkAnyIteratorEntitiesEdges() = default;

namespace {

void Put(RkgArray<std::uint32_t>& piece, std::uint32_t a, std::uint32_t b) {
    piece.Reserve(2);
    piece.Append(a);
    piece.Append(b);
}

}  // namespace

std::uint32_t RkAnyIteratorEntitiesEdges::GetNext(RkgArray<std::uint32_t>& piece) {
    piece.size = 0;
    if (!Seek(&RkAnySolidFaceTessDataIterator::AllVerticesDone, true)) {
        return kEnd;
    }
    const auto p = [this](std::uint32_t k) { return *PointEntry(k); };
    if (InLooseTriangles()) {
        switch (pieceState) {
            case 0:
                Put(piece, p(0), p(1));
                ++step;
                ++currentIndex;
                pieceState = 1;
                break;
            case 1:
                Put(piece, p(1), p(2));
                ++step;
                pieceState = 2;
                break;
            default:
                Put(piece, p(2), p(0));
                pieceState = 0;
                FinishLooseTriangle();
                break;
        }
        return 0;
    }
    const std::uint32_t m = VertexCount();
    // With 6 vertices these are 5 and 4, with 5 vertices 3 and 4: the two ends of the strip's last
    // edge.
    const std::uint32_t lastOdd = (m & 1) != 0 ? m - 2 : m - 1;
    const std::uint32_t lastEven = (m - 1) & ~1u;
    if (pieceState == 0) {
        Put(piece, p(0), p(1));
        pieceState = 1;
        return 0;
    }
    if (IsFan()) {
        // A fan of 5 comes out as 0 1, then 1 2 3 4, then 4 0.
        if (pieceState == 1) {
            piece.Reserve(m - 1);
            for (std::uint32_t k = 1; k < m; ++k) {
                piece.Append(p(k));
            }
            pieceState = 2;
        } else {
            Put(piece, p(m - 1), p(0));
            pieceState = 0;
            step += static_cast<std::int32_t>(m);
        }
        return 0;
    }
    switch (pieceState) {
        case 1:
            piece.Reserve((m - 1 + 1) / 2);
            for (std::uint32_t k = 1; k < m; k += 2) {
                piece.Append(p(k));
            }
            pieceState = 2;
            break;
        case 2:
            Put(piece, p(lastOdd), p(lastEven));
            pieceState = 3;
            break;
        default:
            piece.Reserve(lastEven / 2 + 1);
            for (std::uint32_t k = lastEven;; k -= 2) {
                piece.Append(p(k));
                if (k < 2) {
                    break;
                }
            }
            // Only now does the cursor pass the strip, because the earlier pieces still read its
            // vertices.
            pieceState = 0;
            step += static_cast<std::int32_t>(m);
            break;
    }
    return 0;
}

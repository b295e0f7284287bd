/*
 * Gives point pairs their edge numbers and remembers the last coedge stored under each number.
 * GetEdgeNumber turns two coordinate indices into the number that FindCoEdge and SetCoEdge take as
 * key. The constructor sizes the edge lists once, one per point, and numbers are handed out in the
 * order new pairs appear.
 */
#include "tessellation/prc/RkTessDataConversionParameter.h"

#include <utility>

#include "rkgeom/core/RkStrongAssertFailed.h"

RkTessDataConversionParameter::RkTessDataConversionParameter(std::uint32_t pointCount) {
    pointEdgeLists.SetCapacity(pointCount);
    pointEdgeLists.size = pointCount;
    edgeMap.RemoveAll();
    vertexMap.RemoveAll();
    // About three edges and one vertex per point; the table size changes no
    // result, only how long the chains get.
    palvex::detail::SizeBucketsFor(edgeMap, std::size_t{3} * pointCount);
    palvex::detail::SizeBucketsFor(vertexMap, pointCount);
}

RkTessDataConversionParameter::~RkTessDataConversionParameter() {
    nextEdgeNumber = 0;
    for (std::uint32_t i = 0; i < pointEdgeLists.size; ++i) {
        pointEdgeLists.data[i].Clear();
    }
    pointEdgeLists.SetCapacity(0);
    edgeMap.RemoveAll();
    vertexMap.RemoveAll();
}

std::uint32_t RkTessDataConversionParameter::GetEdgeNumber(std::uint32_t a, std::uint32_t b) {
    // Indices 12 and 3 become points 4 and 1: list 1 is searched for higher point 4, and so it is
    // for 3 and 12.
    std::uint32_t lo = a / 3;
    std::uint32_t hi = b / 3;
    if (hi < lo) {
        std::swap(lo, hi);
    }
    // After the swap lo is not above hi, so this one test covers both points.
    if (hi >= pointEdgeLists.size) {
        RaiseStrongAssert();
    }
    RkgArray<PointEdgeEntry>& list = pointEdgeLists.data[lo];
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i].higherPoint == hi) {
            return list.data[i].edgeNumber;
        }
    }
    const std::uint32_t number = nextEdgeNumber++;
    if (list.size < list.capacity) {
        list.Append(PointEdgeEntry{hi, number});
    } else {
        // The scope is opened only when the list must grow, since an append within capacity
        // allocates nothing.
        const palvex::detail::ArrayArenaScope lists(listArena.Get());
        list.Append(PointEdgeEntry{hi, number});
    }
    return number;
}

RkCoEdge* RkTessDataConversionParameter::FindCoEdge(std::uint32_t edgeNumber) const {
    std::uintptr_t value = 0;
    return edgeMap.Lookup(edgeNumber, value) ? reinterpret_cast<RkCoEdge*>(value) : nullptr;
}

void RkTessDataConversionParameter::SetCoEdge(std::uint32_t edgeNumber, RkCoEdge* coedge) {
    edgeMap[edgeNumber] = reinterpret_cast<std::uintptr_t>(coedge);
}

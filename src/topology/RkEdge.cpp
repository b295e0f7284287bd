/*
 * Builds and tears down an edge that shares ownership of its two end vertices, and answers a
 * search for an edge by the edge itself or by one of its ends.
 */
#include "topology/RkEdge.h"

#include "base/RkTypeIds.h"

RkEdge::RkEdge(const RkgCountedPtr<RkVertex>& start, const RkgCountedPtr<RkVertex>& end, RkgCurve* curve,
               const Interval& interval, double tolerance)
    : RkWireEdge(curve, interval), startVertex(start), endVertex(end), tolerance(tolerance) {}

RkEdge::~RkEdge() {
    endVertex.Release();
    startVertex.Release();
}

RKG_DEFINE_KIND(RkEdge, kRkEdgeType)

std::uint32_t RkEdge::GetPRCType() const { return 146; }

std::int32_t RkEdge::FindItem(std::uint32_t kind, const RkTopoItem* item, RkTopoItem*& out) {
    out = nullptr;
    if (kind != kRkEdgeType) {
        return 20;
    }
    // A null item is not an error: the status is 0 with out null, so status 0 alone does not mean
    // found.
    if (item == nullptr) {
        return 0;
    }
    const bool isThis = item == this && item->IsOfType(kRkEdgeType);
    const bool isEnd = item->IsOfType(kRkVertexType) &&
                       (item == startVertex.GetPointer() || item == endVertex.GetPointer());
    if (isThis || isEnd) {
        out = this;
    }
    return 0;
}

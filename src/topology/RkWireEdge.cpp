#include "topology/RkWireEdge.h"

#include "base/RkTypeIds.h"

RkWireEdge::RkWireEdge(RkgCurve* curve, const Interval& interval) : curve(curve), interval(interval) {}

RkWireEdge::~RkWireEdge() = default;

std::uint32_t RkWireEdge::GetType() const { return kRkWireEdgeType; }

bool RkWireEdge::IsOfType(std::uint32_t type) const {
    return type == kRkWireEdgeType || RkTopoItem::IsOfType(type);
}

std::uint32_t RkWireEdge::GetPRCType() const { return 145; }

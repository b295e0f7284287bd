#include "topology/RkCoEdge.h"

#include "base/RkTypeIds.h"

RkCoEdge::~RkCoEdge() = default;

std::uint32_t RkCoEdge::GetType() const { return kRkCoEdgeType; }

bool RkCoEdge::IsOfType(std::uint32_t type) const { return type == kRkCoEdgeType || RkTopoItem::IsOfType(type); }

std::uint32_t RkCoEdge::GetPRCType() const { return 147; }

RkgCountedPtr<RkVertex> RkCoEdge::StartVertex() const {
    return edge.IsNull() ? RkgCountedPtr<RkVertex>() : edge->StartVertex();
}

RkgCountedPtr<RkVertex> RkCoEdge::EndVertex() const {
    return edge.IsNull() ? RkgCountedPtr<RkVertex>() : edge->EndVertex();
}

#include "topology/RkEdge.h"

#include "base/RkTypeIds.h"

RkEdge::~RkEdge() = default;

std::uint32_t RkEdge::GetType() const { return kRkEdgeType; }

bool RkEdge::IsOfType(std::uint32_t type) const { return type == kRkEdgeType || RkTopoItem::IsOfType(type); }

std::uint32_t RkEdge::GetPRCType() const { return 146; }

#include "topology/RkWireBody.h"

#include "base/RkTypeIds.h"

RkSingleWireBody::~RkSingleWireBody() = default;

std::uint32_t RkSingleWireBody::GetType() const { return kRkSingleWireBodyType; }

bool RkSingleWireBody::IsOfType(std::uint32_t type) const {
    return type == kRkSingleWireBodyType || RkBody::IsOfType(type);
}

std::uint32_t RkSingleWireBody::GetPRCType() const { return 153; }

RkgCountedPtr<RkWireEdge>& RkSingleWireBody::WireEdge() {
    PrepareChange();
    return wireEdge;
}

const RkgCountedPtr<RkWireEdge>& RkSingleWireBody::WireEdge() const { return wireEdge; }

RkWireBody::~RkWireBody() = default;

std::uint32_t RkWireBody::GetType() const { return kRkWireBodyType; }

bool RkWireBody::IsOfType(std::uint32_t type) const { return type == kRkWireBodyType || RkBody::IsOfType(type); }

std::uint32_t RkWireBody::GetPRCType() const { return 157; }

RkWireBody::WireEdgeList& RkWireBody::WireEdges() {
    PrepareChange();
    return wireEdges;
}

const RkWireBody::WireEdgeList& RkWireBody::WireEdges() const { return wireEdges; }

#include "topology/RkLoop.h"

#include "base/RkTypeIds.h"
#include "topology/RkFace.h"

RkLoop::~RkLoop() = default;

std::uint32_t RkLoop::GetType() const { return kRkLoopType; }

bool RkLoop::IsOfType(std::uint32_t type) const { return type == kRkLoopType || RkTopoItem::IsOfType(type); }

std::uint32_t RkLoop::GetPRCType() const { return 148; }

std::int32_t RkLoop::AddCoEdge(const RkgCountedPtr<RkCoEdge>& coedge) {
    if (coedge.IsNull()) {
        return 200;
    }
    coedges.AppendUnique(coedge);
    coedge->SetLoop(this);
    return 0;
}

std::int32_t RkLoop::AttachToFace(const RkFace& face) {
    surface = face.Surface().GetPointer();
    return 0;
}

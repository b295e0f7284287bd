#include "topology/RkFace.h"

#include "base/RkTypeIds.h"

RkFace::~RkFace() = default;

std::uint32_t RkFace::GetType() const { return kRkFaceType; }

bool RkFace::IsOfType(std::uint32_t type) const { return type == kRkFaceType || RkTopoItem::IsOfType(type); }

std::uint32_t RkFace::GetPRCType() const { return 149; }

void RkFace::SetSurface(const RkgCountedPtr<RkgSurface>& newSurface) {
    if (surface.GetPointer() == newSurface.GetPointer()) {
        return;
    }
    surface = newSurface;
    UpdateLoops();
}

std::uint32_t RkFace::UpdateLoops() {
    for (std::uint32_t i = 0; i < loops.size; ++i) {
        if (RkLoop* const loop = loops.data[i].GetPointer()) {
            loop->AttachToFace(*this);
        }
    }
    return loops.size;
}

std::int32_t RkFace::AddLoop(const RkgCountedPtr<RkLoop>& loop) {
    RkLoop& added = *loop.Get();
    loops.Append(loop);
    added.AttachToFace(*this);
    return 0;
}

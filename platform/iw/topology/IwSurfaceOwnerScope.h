#pragma once
// A face's surface worked on as an unowned surface (an owned surface answers
// for its owner in drops and crossing checks); the owner link comes back on
// every exit.

#include "iw/core/IwObject.h"
#include "iw/geometry/IwSurface.h"

class IwSurfaceOwnerScope {
public:
    explicit IwSurfaceOwnerScope(IwSurface& surface) noexcept : surface(surface), owner(surface.GetOwner()) {
        surface.SetOwner(nullptr);
    }
    ~IwSurfaceOwnerScope() { surface.SetOwner(owner); }
    IwSurfaceOwnerScope(const IwSurfaceOwnerScope&) = delete;
    IwSurfaceOwnerScope& operator=(const IwSurfaceOwnerScope&) = delete;

private:
    IwSurface& surface;
    IwObject* owner;
};

#include "base/runtime/KitContext.h"

#include "iw/rk/IwRkContext.h"

namespace {
constinit IwRkContext* kitContext = nullptr;
}  // namespace

IwRkContext* CreateKitContext() {
    kitContext = new IwRkContext(0, 0, 0, 0);
    return kitContext;
}

void DestroyKitContext() {
    IwRkContext* const context = kitContext;
    kitContext = nullptr;
    delete context;
}

IwRkContext* palvex::detail::KitContext() noexcept { return kitContext; }

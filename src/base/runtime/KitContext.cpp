#include "base/runtime/KitContext.h"

#include "iw/rk/IwRkContext.h"
#include "iw/rk/IwRkKitContext.h"

// The pointer itself lives on the toolkit side, where the adapters read it.
IwRkContext* CreateKitContext() {
    IwRkSetKitContext(new IwRkContext(0, 0, 0, 0));
    return IwRkGetKitContext();
}

void DestroyKitContext() {
    IwRkContext* const context = IwRkGetKitContext();
    IwRkSetKitContext(nullptr);
    delete context;
}

IwRkContext* palvex::detail::KitContext() noexcept { return IwRkGetKitContext(); }

#pragma once
// A kit session with a toolkit context of its own that wraps RKGEOM surfaces
// in surface adapters, for the adapter tests.

#include <gtest/gtest.h>

#include "IwRkgFixtures.h"
#include "iw/core/IwContext.h"
#include "iw/rk/IwRkgSurface.h"

namespace iwrkg {

struct AdapterSession : KitSession {
    IwContext context{0, 0, 0, 0};

    IwRkgSurface* Adapt(const RkgCountedPtr<RkgSurface>& surface) {
        IwSurface* made = nullptr;
        EXPECT_EQ(IwRkgSurface::Create(&context, surface, &made), 1000u);
        return static_cast<IwRkgSurface*>(made);
    }
};

}  // namespace iwrkg

#pragma once
// While one lives on a thread, the searches for feet on the surface it names
// (every projection of a point onto it) share one seeding grid per domain:
// the grid's surface points are computed once for all the points a caller
// projects, a loop's samples say, not once a point; the feet found are the
// same. The surface must neither change nor die while the scope lives.
// Scopes nest, each naming its own surface; a null surface names none.

#include "rkgeom/core/RkgDefs.h"

class RkgSurface;

namespace palvex::detail {

class PALVEX_API SurfaceSearchScope {
public:
    explicit SurfaceSearchScope(const RkgSurface* surface) noexcept;
    ~SurfaceSearchScope();
    SurfaceSearchScope(const SurfaceSearchScope&) = delete;
    SurfaceSearchScope& operator=(const SurfaceSearchScope&) = delete;

    // The search of the innermost scope naming the surface, null when none
    // does.
    struct Search;
    static SurfaceSearchScope* Naming(const RkgSurface& surface) noexcept;
    Search*& KeptSearch() noexcept { return search; }

private:
    SurfaceSearchScope* outer;
    const RkgSurface* surface;
    Search* search = nullptr;
};

}  // namespace palvex::detail

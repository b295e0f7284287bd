#pragma once
// The small numeric routines of the coedge UV sampler: a 3D tolerance turned
// into one in a face's parameter space, point projection with one looser
// retry, and the choice of the nearer of two seam bounds.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkgSurface;

// The tolerance in the UV space of the face. With the tessellation context
// flag set, from the surface's first derivatives at one point of the box
// (bounded by a hundredth of the reference extent); else from the surface
// kind's radius and its own domain. A zero domain extent on a face closed in
// neither direction answers extent times tolerance (no division by zero).
PALVEX_API double SurfaceUVTolerance(const RkgSurface& surface, double tolerance, const Box2& uvBox,
                                     std::uint8_t closedU, std::uint8_t closedV);

// The UV solutions of the point on the surface into result. With useGuess set
// and a guess, the result is the guess alone and nothing is projected.
// Otherwise a second
// projection at ten times the tolerance follows a failed first; 0 when one
// succeeds, else the second one's status.
PALVEX_API std::int32_t ProjectWithRetry(const RkgSurface& surface, const Point3& point, double tolerance,
                                         std::uint8_t option, const Point2* guess, std::uint8_t useGuess,
                                         RkgArray<Point2>& result);

// b when it is nearer to value than c, else c (c wins a tie).
PALVEX_API double Nearer(double value, double b, double c);
// Nearer into *result, answering true, unless the two distances differ by
// less than the tolerance: then false and *result untouched.
PALVEX_API bool PickNearer(double value, double b, double c, double tolerance, double* result);

namespace palvex::detail {

// The point projection the sampler uses. It lives on a higher floor
// (meshgeometry), which installs it at load.
struct SurfaceProjectionAccess {
    std::int32_t (*project)(const RkgSurface& surface, const Point3& point, double tolerance, const Point2* guess,
                            RkgArray<Point2>& out, std::uint8_t option) = nullptr;
    // A walk's next foot on a face closed in u or v from the previous one
    // alone, found 1 only where it is the foot project would answer with that
    // guess (to rounding); null: every sample goes through project.
    std::int32_t (*walkFoot)(const RkgSurface& surface, const Point3& point, double tolerance, const Point2& guess,
                             const Box2& box, std::uint8_t closedU, std::uint8_t closedV, double seamTolerance,
                             std::uint8_t& found, Point2& foot) = nullptr;
};

PALVEX_API void InstallSurfaceProjectionAccess(const SurfaceProjectionAccess& access) noexcept;
PALVEX_API const SurfaceProjectionAccess& SurfaceProjection() noexcept;

}  // namespace palvex::detail

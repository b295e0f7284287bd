#pragma once
// A toolkit axis placement preceded by one stretch factor per axis. The
// adapters take native results (points, derivatives, boxes) to the toolkit's
// world through it and toolkit input back, without touching the library
// object. A null placement pointer in an adapter stands for the identity.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwValues.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkScaledPlacement {
public:
    constexpr IwRkScaledPlacement() noexcept = default;
    IwRkScaledPlacement(const IwAxis2Placement& placement, const IwVector3d& scale) noexcept
        : placement(placement), scale(scale) {}
    IwRkScaledPlacement(const IwRkScaledPlacement&) noexcept = default;
    IwRkScaledPlacement& operator=(const IwRkScaledPlacement&) noexcept = default;

    // Plain heap objects (no toolkit context): adapters own them by pointer.
    static void* operator new(std::size_t bytes) noexcept;
    static void operator delete(void* block) noexcept;

    const IwAxis2Placement& GetPlacement() const noexcept { return placement; }
    const IwVector3d& GetScale() const noexcept { return scale; }

    // A new copy in *out; 1006 with *out untouched when allocation fails.
    static std::uint32_t Clone(const IwRkScaledPlacement& source, IwRkScaledPlacement** out) noexcept;

    // Stretch, then place. `in` and `out` may be the same storage.
    static void LocalToWorld(const IwRkScaledPlacement& p, const IwVector3d& in, IwVector3d& out) noexcept;
    // Directions and derivatives: no origin.
    static void LocalToWorldVector(const IwRkScaledPlacement& p, const IwVector3d& in, IwVector3d& out) noexcept;
    // The inverse placement, then the division by the scale; 1007 with `out`
    // exactly as the caller left it when a factor is below 1e-12.
    static std::uint32_t WorldToLocal(const IwRkScaledPlacement& p, const IwVector3d& in, IwVector3d& out) noexcept;
    // (ax/sx, ay/sy, az/sz); 1007 and nothing written when a divisor's
    // magnitude is below 1e-12.
    static std::uint32_t DivideComponents(const IwVector3d& a, const IwVector3d& s, IwVector3d& out) noexcept;

    // Appends "stretch by S (when given), then place by P" after the current
    // transformation. Shear is dropped: Y is rebuilt from Z and X. A failure
    // can leave the scale changed, so callers compose on a copy.
    static std::uint32_t Compose(IwRkScaledPlacement& inOut, const IwAxis2Placement& P,
                                 const IwVector3d* S = nullptr) noexcept;

    // The box of a transformed local box, as a world extent and/or as an
    // oriented box; 1000 with nothing done when neither is asked for. Along an
    // axis with a negative factor the stretched interval is reordered, so the
    // oriented box still bounds the geometry.
    static std::uint32_t TransformBox(const IwRkScaledPlacement& p, const IwOrientedBox& local, IwExtent3d* world,
                                      IwOrientedBox* oriented) noexcept;

    // The two process-wide identities handed out for a null placement
    // pointer, one for curve adapters and one for surface adapters. They are
    // constant-initialised: no load-time code, no initialisation order.
    static const IwRkScaledPlacement& CurveIdentity() noexcept;
    static const IwRkScaledPlacement& SurfaceIdentity() noexcept;

private:
    IwAxis2Placement placement{};
    IwVector3d scale{1.0, 1.0, 1.0};
};

// A toolkit tolerance in the native frame: t·√3/|s| (the squared norm
// clamped at 0); the identity keeps t. Adapters apply it inline.
inline double IwRkLocalTolerance(double tolerance, const IwRkScaledPlacement& p) noexcept {
    const IwVector3d& s = p.GetScale();
    const double squared = s.x * s.x + s.y * s.y + s.z * s.z;
    return tolerance * std::sqrt(3.0) / std::sqrt(squared > 0.0 ? squared : 0.0);
}
// An achieved native tolerance back in the toolkit's world: the inverse factor.
inline double IwRkWorldTolerance(double tolerance, const IwRkScaledPlacement& p) noexcept {
    const IwVector3d& s = p.GetScale();
    const double squared = s.x * s.x + s.y * s.y + s.z * s.z;
    return tolerance * std::sqrt(squared > 0.0 ? squared : 0.0) / std::sqrt(3.0);
}

#pragma once
// A basis surface read through a 2D parameter map: the point at the caller's
// (u, v) is the basis's point at the map's image (a t + b in each direction,
// the two exchanged when the map is swapped). The map is the surface's own
// parametrisation, so MapParameters takes a caller's pair to the basis's and
// MapUV brings it back. Its PRC form is the transform surface under the
// identity, the map in the entity's UV parameterization; such an entity
// reads as this kind.

#include <cstdint>

#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgParam.h"
#include "rkgeom/surfaces/RkgOffsetSurface.h"

// The kind id sits with its class; the ids before it are in RkgGeometryCodes.h.
inline constexpr std::uint32_t RkgTypeParameterMappedSurface = 15043;

class PALVEX_API RkgParameterMappedSurface : public RkgBasedSurface {
public:
    // The mapping's intervals are the caller's domain; a direction over a
    // periodic basis direction repeats after the basis period over |a|.
    RkgParameterMappedSurface(RkgSurface* basis, const RkgParam2d& mapping);
    RkgParameterMappedSurface(const RkgParameterMappedSurface&) = default;
    ~RkgParameterMappedSurface() override;

    std::uint32_t GetType() const override { return RkgTypeParameterMappedSurface; }
    RKG_KIND_TEST(RkgBasedSurface);

protected:
    // The basis's grid at the implicit pair (the chain rule of the map is the
    // parametrisation's).
    std::int32_t EvaluateImplicit(const Point2& s, std::uint32_t order, Point3* grid) const override;
    RkgSurface* CreateCopy() const override;
    // The basis's feet are the implicit feet.
    std::int32_t FindFeet(const Point3& localPoint, Point2* feet, std::uint32_t& count) const override;
    std::int32_t ComputeLocalBox(const Box2& implicitBox, Box3& out) const override;
};

// Null basis, a zero or non-finite coefficient or offset, an empty or
// non-finite interval, or a domain whose image leaves a non-periodic basis
// direction's range: 9001.
PALVEX_API std::int32_t MakeParameterMappedSurface(RkgSurface* basis, const RkgParam2d& mapping,
                                                   RkgCountedPtr<RkgSurface>& out);
PALVEX_API std::int32_t MakeParameterMappedSurface(RkgSurface* basis, const RkgParam2d& mapping, RkgSurface*& out);

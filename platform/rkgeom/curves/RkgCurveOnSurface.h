#pragma once
// A UV curve on a surface: S(uv(s)), exact, in the UV curve's parameter.

#include <cstdint>

#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/curves/RkgProceduralCurve.h"

// The base is the UV curve.
class PALVEX_API RkgCurveOnSurface : public RkgBasedCurve {
    friend struct palvex::detail::GeometryStreamAccess;

public:
    // Both shared (counted); the UV domain is the surface's.
    RkgCurveOnSurface(RkgSurface* surface, RkgCurve* uvCurve, double tolerance = 1e-6);
    // Deep: the copy owns clones of both.
    RkgCurveOnSurface(const RkgCurveOnSurface& other);
    ~RkgCurveOnSurface() override;

    std::uint32_t GetType() const override { return RkgTypeCurveOnSurface; }

    const RkgSurface* GetSurface() const noexcept { return surface.GetPointer(); }
    const RkgCurve* GetUVCurve() const noexcept { return GetBaseCurve(); }
    const Box2& GetUVDomain() const noexcept { return uvDomain; }
    double GetTolerance() const noexcept { return tolerance; }
    // The surface's box over the UV curve's box.
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    // Orders 0-2 by the chain rule.
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;

private:
    RkgCountedPtr<RkgSurface> surface;
    Box2 uvDomain;
    double tolerance;
};

// Surface or UV curve null, or a 3D UV curve: 9001. The curve runs over the
// UV curve's interval.
PALVEX_API std::int32_t MakeCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface,
                                           const RkgCountedPtr<RkgCurve>& uvCurve, RkgCountedPtr<RkgCurve>& out,
                                           std::uint32_t reserved = 0);
PALVEX_API std::int32_t MakeCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface,
                                           const RkgCountedPtr<RkgCurve>& uvCurve, RkgCurve*& out,
                                           std::uint32_t reserved = 0);
inline PALVEX_API std::int32_t CreateCurveOnSurface(const RkgCountedPtr<RkgSurface>& surface,
                                                    const RkgCountedPtr<RkgCurve>& uvCurve,
                                                    RkgCountedPtr<RkgCurve>& out, std::uint32_t reserved = 0) {
    return MakeCurveOnSurface(surface, uvCurve, out, reserved);
}

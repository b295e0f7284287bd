#pragma once
// The iso-curve of a surface adapter at a fixed native parameter, in the
// other native parameter and in the native frame: it evaluates only through
// the adapter's native operations, so its points are the library surface's
// own. Made when the library offers no exact iso-curve, and then
// approximated by a B-spline.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/geometry/IwCurve.h"
#include "iw/rk/IwRkCstPtr.h"
#include "rkgeom/core/RkgDefs.h"

class IwRkSurface;

class PALVEX_API IwRkAnalyticIsoCurve : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkAnalyticIsoCurve;

    IwRkAnalyticIsoCurve() noexcept;
    // Direction 1 runs along the first native parameter (the second fixed
    // at value), 0 along the second. Takes a reference on the surface.
    IwRkAnalyticIsoCurve(IwRkSurface* surface, std::uint32_t direction, double value, double tolerance) noexcept;
    IwRkAnalyticIsoCurve(const IwRkAnalyticIsoCurve& other) noexcept;
    IwRkAnalyticIsoCurve& operator=(const IwRkAnalyticIsoCurve&) = delete;
    ~IwRkAnalyticIsoCurve() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    double GetTolerance() const noexcept { return m_tolerance; }
    void SetTolerance(double tolerance) noexcept { m_tolerance = tolerance; }
    std::uint32_t GetDirection() const noexcept { return m_direction; }
    double GetIsoValue() const noexcept { return m_isoValue; }
    IwRkSurface* GetSurface() const noexcept { return m_surface.Get(); }

    // Appends the surface.
    std::uint32_t CollectReferencedGeometry(IwTA<IwGeometry*>& out) const;
    // The running native range of the boxes covering the surface's kit
    // domain; empty when they cannot be had.
    IwExtent1d GetNaturalInterval() const noexcept override;
    std::uint32_t GetDegree() const override;
    // A B-spline between the interval's ends (the natural interval without
    // one); a clear leading flag in the settings asks for the alternative
    // entry, which answers 1001.
    std::uint32_t CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                      const IwApproximationSettings& settings, double* achieved,
                                      IwCurve*& curve) const;

protected:
    // The native surface along the line: 1006 without a surface, 1001 for
    // a tolerance that is not positive.
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    // The running native range of the boxes covering the surface's kit
    // domain; its parameter is the native one until the curve is
    // reparametrised.
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    // The native frame is the surface's: the curve cannot be moved.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwVector2d NativeUv(double t) const noexcept;

    IwRkCstPtr<IwRkSurface> m_surface;
    double m_isoValue = 0.0;
    std::uint32_t m_direction = 0;
    double m_tolerance = -1.0;
};

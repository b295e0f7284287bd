#pragma once
// A curve on a surface: a 2D curve in the surface's toolkit parameters
// traced on the surface, S(uv(t)). The UV box names the surface piece the
// curve runs on: at its high edges the surface is evaluated from inside it.
// The curve on surface owns neither the UV curve nor the surface; both must
// outlive it (and its copies).

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwCrvOnSurf : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::CrvOnSurf;

    // 1007 and no curve for a missing UV curve or surface, a UV curve that
    // is not 2D, or a box that is inverted or not finite.
    static std::uint32_t CreateCrvOnSurf(IwContext* context, const IwCurve* uvCurve, const IwSurface* surface,
                                         const IwExtent2d& uvBox, IwCrvOnSurf*& curve);
    ~IwCrvOnSurf() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // The degree of the composition: the UV curve's times the sum of the
    // surface's degrees.
    std::uint32_t GetDegree() const override;
    bool IsRational() const override;

    const IwCurve& GetUVCurve() const noexcept { return *uvCurve; }
    const IwSurface& GetSurface() const noexcept { return *surface; }
    const IwExtent2d& GetUVBox() const noexcept { return uvBox; }

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    // The points belong to the surface, which is not the curve's to move:
    // 1001.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;
    std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const override;

private:
    IwCrvOnSurf(const IwCurve* uvCurve, const IwSurface* surface, const IwExtent2d& uvBox) noexcept;
    const IwCurve* uvCurve;
    const IwSurface* surface;
    IwExtent2d uvBox;
};

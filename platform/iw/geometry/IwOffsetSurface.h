#pragma once
// The surface at a signed distance along the unit normal of a base surface:
// S(u, v) + d · N(u, v). Its own parameters are the base's toolkit
// parameters; a copy shares the base. The base is not owned: the caller keeps it alive as long as
// the offset surface, and a change of the base shows through.

#include <cstdint>

#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwOffsetSurface : public IwSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::OffsetSurface;

    // 1007 and no surface for a non-finite distance; 1006 without a base.
    // The domain is the base's current one.
    static std::uint32_t CreateOffsetSurface(IwContext* context, const IwSurface* base, double distance,
                                             IwOffsetSurface*& surface);

    ~IwOffsetSurface() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    const IwSurface* GetBaseSurface() const noexcept { return base; }
    double GetOffsetDistance() const noexcept { return distance; }
    // 1007 for a non-finite distance; under notices 3 and 4.
    std::uint32_t SetOffsetDistance(double newDistance);

protected:
    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                              bool fromLeftB, IwVector3d* values) const override;
    IwExtent2d GetOwnDomain() const override;
    std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const override;
    std::uint32_t GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const override;
    double GetOwnPeriod(std::uint32_t ownDirection) const override;
    IwSurface* MakeCopy(IwContext* into) const override;
    // The base is not this surface's to move: 1001.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwOffsetSurface(const IwSurface* base, double distance) noexcept;
    const IwSurface* base;
    double distance;
};

#pragma once
// A branch of a hyperbola, centre + cosh(t)·major + sinh(t)·minor for t in
// its interval, kept as B-spline data rebuilt exactly from that definition:
// rational quadratic spans whose knots are the hyperbola's own parameters,
// so the curve passes through the definition's point at every knot.

#include <cstdint>

#include "iw/geometry/IwBSplineCurve.h"
#include "rkgeom/core/RkgDefs.h"

struct PALVEX_API IwHyperbolaDefinition {
    IwVector3d centre{0, 0, 0};
    // The semi-axes as vectors: their lengths are the radii. Under an affine
    // map they become conjugate semi-diameters, and the same formula holds.
    IwVector3d major{1, 0, 0};
    IwVector3d minor{0, 1, 0};
    IwExtent1d interval{};
};

class PALVEX_API IwHyperbola : public IwBSplineCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Hyperbola;

    // 1007 and no curve when the definition has no exact B-spline form:
    // values not finite, parallel or vanishing axes, an interval that is
    // inverted, a point, or reaches where cosh overflows.
    static std::uint32_t CreateHyperbola(IwContext* context, std::uint32_t dimension,
                                         const IwHyperbolaDefinition& definition, IwHyperbola*& curve);
    ~IwHyperbola() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    bool IsAnalytic() const override;

    const IwHyperbolaDefinition& GetHyperbola() const noexcept { return hyperbola; }

    // The B-spline data again from the definition. When that fails on a
    // curve that still holds data, the data is released and the answer is
    // 1001: the toolkit has no approximation to fall back on.
    std::uint32_t RebuildBSpline() override;
    // The hyperbola runs on beyond its ends, so a trim may also lengthen
    // it: the definition takes the new interval and the data is rebuilt
    // (with RebuildBSpline's answer when that fails).
    std::uint32_t TrimWithInterval(const IwExtent1d& newInterval) override;

    // The data follows the definition: other control data would be lost at
    // the next rebuild, so it is refused (1001, after notice 3).
    std::uint32_t SetDefinition(const IwBSplineCurveDefinition& definition) override;

    // The exact B-spline data of a definition, or 1007.
    static std::uint32_t BuildSpline(std::uint32_t dimension, const IwHyperbolaDefinition& definition,
                                     IwBSplineCurveDefinition& spline);

protected:
    IwCurve* MakeCopy(IwContext* into) const override;
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwHyperbola(std::uint32_t dimension, const IwHyperbolaDefinition& definition);
    IwHyperbolaDefinition hyperbola;
};

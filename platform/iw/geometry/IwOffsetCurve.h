#pragma once
// A curve at a constant distance from a basis curve: C(t) + d·(C'(t) × V) /
// |C'(t) × V| with a reference direction V; a 2D curve takes V = +Z, which
// puts a positive distance on the right of its direction. The offset curve
// owns its basis and runs over the basis's interval.

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwOffsetCurve : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::OffsetCurve;

    // Takes the basis when it answers 1000; 1007, leaving it to the caller,
    // for a null basis, a distance or direction that is not finite, or a
    // 3D reference direction of zero length.
    static std::uint32_t CreateOffsetCurve(IwContext* context, IwCurve* basis, double distance,
                                           const IwVector3d& reference, IwOffsetCurve*& curve);
    ~IwOffsetCurve() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    std::uint32_t GetDegree() const override;

    const IwCurve& GetBasis() const noexcept { return *basis; }
    double GetDistance() const noexcept { return distance; }
    const IwVector3d& GetReference() const noexcept { return reference; }

    // A B-spline of the curve over the interval (the whole curve when null),
    // through ApproximateCurve, or the alternative entry when the settings'
    // leading flag is clear (1001 here); curve is written only on success.
    // Defined with the sub-trimmed curve it approximates through.
    std::uint32_t CreateApproximation(IwContext* context, const IwExtent1d* interval,
                                      const IwApproximationSettings& settings, double* achieved,
                                      IwCurve*& curve) const;

protected:
    // 1001 where C' is parallel to V (or vanishes): no offset direction.
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    // Only similarities keep an offset curve one: any other map is 1007.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;
    std::uint32_t GetOwnBreaks(IwTA<double>& breaks) const override;

private:
    IwOffsetCurve(IwCurve* basis, double distance, const IwVector3d& reference) noexcept;
    IwCurve* basis;
    double distance;
    IwVector3d reference;
};

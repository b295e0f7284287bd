#pragma once
// The curve adapter over an RKGEOM curve: the toolkit curve the library
// hands out for any RKGEOM curve not converted exactly. Its native parameter
// is the RKGEOM curve's own (caller) parameter and its native frame the
// curve's; every native operation asks the RKGEOM curve. The adapter holds one
// counted reference on the curve, and copies share it.

#include <cstdint>

#include "iw/rk/IwRkCurve.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

class PALVEX_API IwRkgCurve : public IwRkCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkgCurve;
    // The derivatives EvaluateNative gives at most: its scratch holds ten points.
    static constexpr std::uint32_t kMaxNativeOrder = 9;

    // No curve; flag byte 1.
    IwRkgCurve() noexcept;
    // The curve's dimension; one reference on it; the identity mapper of its
    // parametrisation (periodic for periodic kinds); no placement. Without a
    // mapper (none could be made) Create refuses the adapter.
    IwRkgCurve(const RkgCountedPtr<RkgCurve>& curve, std::uint8_t flag) noexcept;
    // One more reference on the same curve.
    IwRkgCurve(const IwRkgCurve& other) noexcept;
    ~IwRkgCurve() override;

    // A new adapter in the context, handed out with count 0 (the caller
    // destroys it); 1006 for a null curve or when no memory is obtained, 1001
    // when no mapper could be made.
    static std::uint32_t Create(IwContext* context, const RkgCountedPtr<RkgCurve>& curve, IwCurve*& out,
                                std::uint8_t flag = 0);

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    // A copy in the context; 1006 when no memory is obtained.
    std::uint32_t Copy(IwContext* into, IwCurve*& copy) const override;

    // No reference added.
    RkgCurve* GetRkgCurve() const noexcept { return m_curve.GetPointer(); }
    std::uint8_t GetCurveFlag() const noexcept { return m_flag; }
    // False only for an adapter the toolkit left as made: identity mapper
    // and the RKGEOM curve's interval.
    bool NeedsConversion() const;

    // Native operations: 1006 without a curve, 1001 when RKGEOM refuses.
    // Type 0 keeps the nearest foot only; every other type asks RKGEOM for
    // all of them and leaves the filtering to the caller.
    std::uint32_t ProjectPointNative(std::uint32_t type, const IwVector3d& point, double tolerance,
                                     std::uint32_t flag, std::uint32_t mode, IwTA<double>& parameters,
                                     const double* maxDistance) const override;
    std::uint32_t EvaluatePointNative(double t, double tolerance, std::uint32_t flag,
                                      IwVector3d& point) const override;
    // 1001 for more than kMaxNativeOrder derivatives.
    std::uint32_t EvaluateNative(double t, std::uint32_t n, bool fromLeft, double tolerance, std::uint32_t flag,
                                 IwVector3d* values) const override;
    std::uint32_t ComputeBoundingBoxNative(const IwExtent1d& nativeInterval, IwOrientedBox& box) const override;
    // The RKGEOM curve is shared: it is never changed from here.
    std::uint32_t ScaleNative(double factor) override;
    bool ParameterScalesWithGeometryNative() const override;
    std::uint32_t ExtendNativeInterval(const IwExtent1d& nativeInterval) override;
    std::uint32_t ReservedCurveOperationA(std::uint64_t, std::int32_t) override;

private:
    RkgCountedPtr<RkgCurve> m_curve;
    std::uint8_t m_flag = 1;
};

#pragma once
// A part of another toolkit curve presented as a curve of its own: its
// natural interval is the part, and every evaluation, box and solve is the
// source curve's at the same parameter. It owns nothing (a byte copy is a
// valid one), so the source must outlive it. Operations that work on a
// curve's whole natural interval (approximation, cache subdivision) are
// handed one when they must see only part of a curve.

#include <cstdint>

#include "iw/geometry/IwCurve.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwRkSubTrimCurve : public IwCurve {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkSubTrimCurve;

    // Empty interval, no source: for byte copies to be written over.
    IwRkSubTrimCurve() noexcept;
    // No test that the interval lies inside the source's.
    IwRkSubTrimCurve(const IwCurve* source, const IwExtent1d& interval) noexcept;
    IwRkSubTrimCurve(const IwRkSubTrimCurve& other) noexcept;
    IwRkSubTrimCurve& operator=(const IwRkSubTrimCurve&) = delete;
    ~IwRkSubTrimCurve() override;

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;

    const IwCurve* GetSourceCurve() const noexcept { return m_pCurve; }

    // Two curves of the source, [min, t] and [t, max], made in the source's
    // context and owned by the caller; 1001 with none for t outside
    // [min, max] or a half that cannot be made.
    std::uint32_t Split(double t, IwRkSubTrimCurve*& first, IwRkSubTrimCurve*& second) const;

    // Forwarded to the source with the same parameters (none is mapped or
    // clamped into the interval).
    IwExtent1d GetNaturalInterval() const noexcept override;
    std::uint32_t EvaluatePoint(double t, IwVector3d& point) const override;
    std::uint32_t EvaluatePointExtended(double t, double tolerance, std::uint32_t flag,
                                        IwVector3d& point) const override;
    std::uint32_t Evaluate(double t, std::uint32_t n, bool fromLeft, IwTA<IwVector3d>& values) const override;
    std::uint32_t EvaluateExtended(double t, std::uint32_t n, bool fromLeft, double tolerance, std::uint32_t flag,
                                   IwTA<IwVector3d>& values) const override;
    // The interval's ends; evaluation failures are not reported.
    std::uint32_t GetEndPoints(IwVector3d& start, IwVector3d& end, double* startParameter = nullptr,
                               double* endParameter = nullptr) const override;
    // The toolkit default 3, whatever the source: a part of a curve is never
    // taken for a straight span (the curve cache integrates its lengths).
    std::uint32_t GetDegree() const override;
    // 1006 when the memory cannot be had.
    std::uint32_t Copy(IwContext* into, IwCurve*& copy) const override;
    std::uint32_t ComputeBoundingBox(const IwExtent1d& over, IwExtent3d* extent, IwOrientedBox* box) const override;
    std::uint32_t FindClosestPoint(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                   std::uint32_t& found, double& parameter, double& distance) const override;
    std::uint32_t GlobalPointSolveExtended(const IwExtent1d& over, std::uint32_t kind, const IwVector3d& point,
                                           double tolerance, const double* maxDistance, std::uint32_t mode,
                                           bool noClamp, IwSolutionArray& solutions) const override;
    std::uint32_t LocalPointSolveFromParameter(const IwExtent1d& over, const IwVector3d& point, double tolerance,
                                               double start, std::uint32_t& found,
                                               IwSolution& solution) const override;

protected:
    std::uint32_t EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const override;
    IwExtent1d GetOwnInterval() const override;
    IwCurve* MakeCopy(IwContext* into) const override;
    // It carries no geometry to move: 1001.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwExtent1d m_interval{};
    const IwCurve* m_pCurve = nullptr;
};

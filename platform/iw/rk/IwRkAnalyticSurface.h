#pragma once
// A surface adapter seen in its native parameters and native frame,
// restricted to one native box: the toolkit's marching intersection traces
// the library surface's seed points on it without going through the
// adapter's mappers or placement.

#include <cstdint>

#include "iw/core/IwTA.h"
#include "iw/geometry/IwSurface.h"
#include "iw/rk/IwRkCstPtr.h"
#include "rkgeom/core/RkgDefs.h"

class IwRkSurface;

class PALVEX_API IwRkAnalyticSurface : public IwSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::RkAnalyticSurface;

    IwRkAnalyticSurface() noexcept;
    // Takes a reference; the domain is the surface's native domain.
    explicit IwRkAnalyticSurface(const IwRkCstPtr<IwRkSurface>& surface) noexcept;
    IwRkAnalyticSurface(const IwRkAnalyticSurface& other) noexcept;
    IwRkAnalyticSurface& operator=(const IwRkAnalyticSurface&) = delete;
    ~IwRkAnalyticSurface() override;

    // 1006 when the memory cannot be had.
    static std::uint32_t CreateAnalyticSurface(IwContext* context, const IwRkCstPtr<IwRkSurface>& surface,
                                               IwRkAnalyticSurface*& out);

    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    IwRkSurface* GetSurface() const noexcept { return m_surface.Get(); }
    std::uint8_t GetReadOnly() const noexcept { return m_surface.GetReadOnly(); }

    std::uint32_t CollectReferencedGeometry(IwTA<IwGeometry*>& out) const;
    IwExtent2d GetUVDomain() const override;
    std::uint32_t EvaluatePointExtended(const IwVector2d& uv, double tolerance, std::uint32_t flag,
                                        IwVector3d& point) const override;
    std::uint32_t EvaluateExtended(const IwVector2d& uv, std::uint32_t orderU, std::uint32_t orderV, bool fromLeftU,
                                   bool fromLeftV, std::uint32_t extra, double tolerance, std::uint32_t flag,
                                   IwTA<IwVector3d>& values) const override;
    std::uint32_t EvaluateNormalExtended(const IwVector2d& uv, bool fromLeftU, bool fromLeftV, double tolerance,
                                         std::uint32_t flag, IwVector3d& normal) const override;
    // The two ends of the domain in the direction.
    std::uint32_t GetBreakParameters(std::uint32_t direction, IwTA<double>& breaks) const override;
    // The native box into an oriented box; box, when given, is widened by
    // its eight corners.
    std::uint32_t ComputeBoundingBox(const IwExtent2d& domain, IwExtent3d* box,
                                     IwOrientedBox* orientedBox) const override;
    std::uint32_t Copy(IwContext* into, IwSurface*& copy) const override;
    // The native iso-curve trimmed to the domain's (or the given box's)
    // running range; 1007 for an inverted range.
    std::uint32_t CreateIsoCurve(IwContext* context, IwSurfParamType direction, double value, double tolerance,
                                 IwCurve*& curve, const IwExtent2d* domain = nullptr) const override;
    bool IsPointDegenerate(const IwVector2d& uv, std::uint32_t& direction, const double* tolerance) const override;
    // The box becomes the domain when it lies inside the native domain
    // within a relative 1e-12; else 1001, the domain unchanged.
    std::uint32_t RestrictDomain(const IwExtent2d& box) override;
    // The native projection's candidates, evaluated; the output is emptied
    // first. A candidate at the start of a periodic native direction is
    // given its twin one period on (both twins and the corner when both
    // directions are periodic).
    std::uint32_t GlobalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                           const IwVector3d& point, double tolerance, const void* extra,
                                           std::uint32_t mode, bool noClamp,
                                           IwSolutionArray& solutions) const override;
    // Candidates outside the domain are snapped onto it when near in one
    // direction and both points lie within the tolerance; dropped otherwise.
    std::uint32_t GlobalPointSolve(const IwExtent2d& domain, std::uint32_t solutionType, const IwVector3d& point,
                                   double tolerance, const void* extra, std::uint32_t mode,
                                   IwSolutionArray& solutions) const;
    // Asks the native solve but never answers it (1001 on its success):
    // callers fall back to the global solve.
    std::uint32_t LocalPointSolveExtended(const IwExtent2d& domain, std::uint32_t solutionType,
                                          const IwVector3d& point, const IwVector2d* guess, double tolerance,
                                          bool outside, std::uint32_t& found, IwSolution& solution,
                                          bool seam) const override;

protected:
    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA, bool fromLeftB,
                              IwVector3d* values) const override;
    IwExtent2d GetOwnDomain() const override;
    std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const override;
    IwSurface* MakeCopy(IwContext* into) const override;
    // The native frame is the surface's: it cannot be moved.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwRkCstPtr<IwRkSurface> m_surface;
    IwExtent2d m_domain{};
};

#pragma once
// The toolkit's plane: origin + a · X + b · Y over own parameters (a, b),
// with a parameter scale per axis (a = su · u, b = sv · v) and an optional
// exchange of u and v. Its natural domain is the unbounded toolkit box
// (-12345, 12345) in both directions, which is also the domain it is made
// with. As a B-spline it is the bilinear patch over its current domain.

#include <cstdint>

#include "iw/geometry/IwBSplineSurface.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwPlane : public IwBSplineSurface {
public:
    static constexpr std::uint32_t kTypeId = IwTypeIds::Plane;

    static std::uint32_t CreatePlane(IwContext* context, const IwAxis2Placement& placement, IwPlane*& plane);

    ~IwPlane() override;
    std::uint32_t GetTypeId() const override;
    bool IsKindOf(std::uint32_t typeId) const override;
    bool IsAnalytic() const override;
    bool IsRational() const override;
    IwExtent2d GetNaturalUVDomain() const override;

    // The placement with u running along X and v along Y at unit speed
    // times the parameter scale: reversals turn the axes, reparametrisations
    // move the origin, so that a point is origin + su · u · X + sv · v · Y
    // (u and v exchanged when swapped).
    std::uint32_t GetPlacement(IwAxis2Placement& placement) const;
    // The scales along X and along Y, positive.
    void GetParameterScale(double& alongX, double& alongY) const noexcept;
    // New positive finite scales along X and Y (1007 otherwise); the point
    // at parameters (0, 0) and the domain stay. Under notices 3 and 4.
    std::uint32_t SetParameterScale(double alongX, double alongY);
    bool IsParametrisationSwapped() const noexcept { return IsSwapped(); }
    // The toolkit parameters of the foot of the point on the plane.
    std::uint32_t PointToUV(const IwVector3d& point, IwVector2d& uv) const;
    // A plane is not made from B-spline data: 1007.
    std::uint32_t SetDefinition(const IwBSplineSurfaceDefinition& definition) override;

    // The plane's own projection: a line becomes a UV line and any other
    // curve its control net in UV, exactly; the adapters' curves, and nets
    // that leave the domain, go to the general projection.
    std::uint32_t DropCurve(IwContext* context, const IwExtent2d& domain, const IwCurve* curve,
                            const IwExtent1d& interval, double tolerance, double* deviation, double* marchDistance,
                            IwTA<IwCurve*>& uvCurves, bool extrapolate = false,
                            const double* degeneracyTolerance = nullptr, bool last = false) const override;

protected:
    std::uint32_t GetOwnDefinition(IwBSplineSurfaceDefinition& definition) const override;
    std::uint32_t EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                              bool fromLeftB, IwVector3d* values) const override;
    // The plane's own points, not the B-spline base's grid.
    std::uint32_t EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                  IwVector3d* points) const override;
    IwExtent2d GetOwnDomain() const override;
    std::uint32_t GetOwnDegree(std::uint32_t ownDirection) const override;
    std::uint32_t GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const override;
    IwSurface* MakeCopy(IwContext* into) const override;
    // The axes must stay perpendicular (1007 otherwise); their lengths go
    // into the parameter scale.
    std::uint32_t TransformOwn(const IwAffine3d& map) override;

private:
    IwPlane(const IwVector3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis) noexcept;
    IwVector3d origin;
    IwVector3d xAxis;
    IwVector3d yAxis;
};

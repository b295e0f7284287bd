/*
 * Implements a plane as an origin and two axes over own parameters (a, b), with the inherited
 * scale, offset and swap translating to toolkit parameters. Evaluation and mapping work in own
 * parameters, while PointToUV and GetOwnDefinition convert through ToKit and ToOwn. The axes must
 * stay unit and perpendicular: projection by dot products depends on it, so TransformOwn moves any
 * stretch into the scale.
 */
#include "iw/geometry/IwPlane.h"

#include <cmath>

IwPlane::IwPlane(const IwVector3d& origin, const IwVector3d& xAxis, const IwVector3d& yAxis) noexcept
    : origin(origin), xAxis(xAxis), yAxis(yAxis) {
    ResetParametrisation();
}

std::uint32_t IwPlane::CreatePlane(IwContext* context, const IwAxis2Placement& placement, IwPlane*& plane) {
    plane = new (context) IwPlane(placement.GetOrigin(), placement.GetXAxis(), placement.GetYAxis());
    return plane != nullptr ? 1000 : 1006;
}

IwPlane::~IwPlane() = default;
std::uint32_t IwPlane::GetTypeId() const { return kTypeId; }
bool IwPlane::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwBSplineSurface::IsKindOf(typeId); }
bool IwPlane::IsAnalytic() const { return true; }
bool IwPlane::IsRational() const { return false; }

IwExtent2d IwPlane::GetNaturalUVDomain() const {
    return {{kUnboundedMin, kUnboundedMax}, {kUnboundedMin, kUnboundedMax}};
}

IwExtent2d IwPlane::GetOwnDomain() const { return GetNaturalUVDomain(); }

std::uint32_t IwPlane::GetOwnDegree(std::uint32_t) const { return 1; }

std::uint32_t IwPlane::GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const {
    // Names the general surface's version directly, passing over the B-spline class in between.
    return IwSurface::GetOwnBreaks(ownDirection, breaks);
}

std::uint32_t IwPlane::GetPlacement(IwAxis2Placement& placement) const {
    // origin + (s·t + o)·X = (origin + o·X) + |s|·t·(sign(s)·X)
    const double sx = GetOwnScale(0), sy = GetOwnScale(1);
    const IwVector3d o = origin + xAxis * GetOwnOffset(0) + yAxis * GetOwnOffset(1);
    // A reversed parameter shows as a turned axis, since GetParameterScale reports magnitudes.
    // With s = -2 and o = 5, t = 1 lies at 5 - 2 = 3 along X, the same as 2 along -X from the
    // moved origin.
    return placement.Set(o, sx < 0 ? xAxis * -1.0 : xAxis, sy < 0 ? yAxis * -1.0 : yAxis);
}

void IwPlane::GetParameterScale(double& alongX, double& alongY) const noexcept {
    alongX = std::fabs(GetOwnScale(0));
    alongY = std::fabs(GetOwnScale(1));
}

std::uint32_t IwPlane::SetParameterScale(double alongX, double alongY) {
    NotifyChange(3);
    if (!std::isfinite(alongX) || !std::isfinite(alongY) || !(alongX > 0.0) || !(alongY > 0.0)) return 1007;
    // The sign records a reversal, so it is kept and the magnitude alone is replaced.
    SetOwnScale(0, std::copysign(alongX, GetOwnScale(0)));
    SetOwnScale(1, std::copysign(alongY, GetOwnScale(1)));
    NotifyChange(4);
    return 1000;
}

std::uint32_t IwPlane::PointToUV(const IwVector3d& point, IwVector2d& uv) const {
    const IwVector3d d = point - origin;
    if (!std::isfinite(d.x) || !std::isfinite(d.y) || !std::isfinite(d.z)) return 1007;
    // The part of d along the normal drops out of both products, which makes this the
    // perpendicular foot: from origin (1, 0, 0) with the world axes, (4, 2, 9) gives a = 3, b = 2.
    uv = ToKit({d.Dot(xAxis), d.Dot(yAxis)});
    return 1000;
}

std::uint32_t IwPlane::SetDefinition(const IwBSplineSurfaceDefinition&) {
    NotifyChange(3);
    return 1007;
}

std::uint32_t IwPlane::GetOwnDefinition(IwBSplineSurfaceDefinition& definition) const {
    // The bilinear patch over the own image of the domain.
    const IwExtent2d kit = GetUVDomain();
    IwExtent2d own;
    // A reversed direction maps the lower corner to the higher own value, so the two images are
    // united rather than taken as min and max.
    own.Unite(ToOwn({kit.u.min, kit.v.min}));
    own.Unite(ToOwn({kit.u.max, kit.v.max}));
    if (!(own.u.max > own.u.min) || !(own.v.max > own.v.min)) return 1007;
    definition = IwBSplineSurfaceDefinition{};
    definition.degreeU = definition.degreeV = 1;
    definition.knotsU = {own.u.min, own.u.max};
    definition.knotsV = {own.v.min, own.v.max};
    definition.multiplicitiesU = {2, 2};
    definition.multiplicitiesV = {2, 2};
    // Poles run with b fastest: for a in 0..2 and b in 0..3 they are the origin, +3Y, +2X and +2X
    // + 3Y.
    for (double a : {own.u.min, own.u.max})
        for (double b : {own.v.min, own.v.max}) definition.poles.Add(origin + xAxis * a + yAxis * b);
    return 1000;
}

std::uint32_t IwPlane::EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool, bool,
                                   IwVector3d* values) const {
    if (!std::isfinite(a) || !std::isfinite(b)) return 1007;
    const std::uint32_t cols = nb + 1;
    for (std::uint32_t e = 0; e < (na + 1) * cols; ++e) values[e] = IwVector3d{0, 0, 0};
    values[0] = origin + xAxis * a + yAxis * b;
    // The first partial along a starts the second row. For na = nb = 1 the values are point, Y, X,
    // 0; higher and mixed partials of a plane vanish.
    if (na >= 1) values[cols] = xAxis;
    if (nb >= 1) values[1] = yAxis;
    return 1000;
}

std::uint32_t IwPlane::EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                       IwVector3d* points) const {
    return IwSurface::EvaluateOwnGrid(as, bs, points);
}

IwSurface* IwPlane::MakeCopy(IwContext* into) const { return new (into) IwPlane(origin, xAxis, yAxis); }

std::uint32_t IwPlane::TransformOwn(const IwAffine3d& map) {
    const IwVector3d x = map.Vector(xAxis), y = map.Vector(yAxis);
    const double lx = x.Length(), ly = y.Length();
    if (!(lx > 0.0) || !(ly > 0.0) || !std::isfinite(lx) || !std::isfinite(ly)) return 1007;
    // Relative to the lengths, so the test judges the angle and not the size. A shear taking Y to
    // X + Y is refused.
    if (std::fabs(x.Dot(y)) > 1e-12 * lx * ly) return 1007;
    // All tests are behind, so a refused map has changed nothing.
    origin = map.Point(origin);
    xAxis = x * (1.0 / lx);
    yAxis = y * (1.0 / ly);
    // origin + a·X becomes origin' + (lx·a)·X'.
    ScaleOwnParameter(0, lx);
    ScaleOwnParameter(1, ly);
    return 1000;
}

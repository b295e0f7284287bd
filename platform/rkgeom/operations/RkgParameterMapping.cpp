// Moving parameters between the caller's form and a kind's implicit one, and
// the replacement of a curve by one in the kind's own parameter.

#include <cmath>

#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/core/RkgParam.h"

namespace {

// The implicit parametrisation of a surface, null for kinds without one.
const RkgParam2d* OwnParametrization(const RkgSurface& surface) {
    if (!surface.IsOfType(RkgTypeParamSurface)) {
        return nullptr;
    }
    return &static_cast<const RkgParamSurface&>(surface).GetParametrization();
}

bool IsFinitePair(double u, double v) {
    return std::isfinite(u) && std::isfinite(v);
}

}  // namespace

Point2 RkgSurface::ConvertUV(const RkgParam2d& parametrization, const Point2& uv, std::uint8_t toImplicit) {
    return toImplicit != 0 ? parametrization.Map(uv) : parametrization.Unmap(uv);
}

std::int32_t RkgSurface::MapParameters(double& u, double& v) const {
    if (!IsFinitePair(u, v)) {
        return RkgStatusBadArgument;
    }
    const RkgParam2d* own = OwnParametrization(*this);
    if (own != nullptr) {
        const Point2 implicit = ConvertUV(*own, Point2(u, v), 1);
        u = implicit.x;
        v = implicit.y;
    }
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::MapUV(Point2& uv) const {
    if (!IsFinitePair(uv.x, uv.y)) {
        return RkgStatusBadArgument;
    }
    const RkgParam2d* own = OwnParametrization(*this);
    if (own != nullptr) {
        uv = ConvertUV(*own, uv, 0);
    }
    return RkgStatusSuccess;
}

std::int32_t RkgCurve::GetReplacement(RkgCountedPtr<RkgCurve>& out, std::uint8_t& reparametrized,
                                      double& factor) const {
    out = nullptr;
    reparametrized = 0;
    factor = 1.0;
    const double a = param.GetCoefficient();
    // An offset or a reversal would need more than a product of parameters.
    if (param.GetOffset() != 0.0 || !(a > 0.0) || a == 1.0) {
        return RkgStatusSuccess;
    }
    RkgCountedPtr<RkgCurve> copy;
    std::int32_t status = Clone(copy);
    if (status == RkgStatusSuccess) {
        // s = a t: the new interval is the implicit one.
        const Interval range = GetInterval();
        status = copy->SetParameterInterval(Interval(a * range.min, a * range.max));
    }
    if (status != RkgStatusSuccess) {
        return status;
    }
    out = copy;
    reparametrized = 1;
    factor = a;
    return RkgStatusSuccess;
}

std::int32_t RkgSurface::ConvertParametrization(double tolerance, Point2& factors) {
    factors = Point2(1.0, 1.0);
    if (!IsOfType(RkgTypeParamSurface)) {
        return RkgStatusNotOffered;
    }
    const RkgParamSurface& own = static_cast<const RkgParamSurface&>(*this);
    const double slack = std::isfinite(tolerance) ? std::fabs(tolerance) : 0.0;
    // The caller's t becomes a t: the implicit value a t + 0 stays.
    auto factorOf = [slack](const RkgParam1d& p) {
        const double a = p.GetCoefficient();
        return p.GetOffset() == 0.0 && a > 0.0 && std::fabs(a - 1.0) > slack ? a : 1.0;
    };
    const Point2 scale(factorOf(own.GetUParametrization()), factorOf(own.GetVParametrization()));
    if (scale.x == 1.0 && scale.y == 1.0) {
        return RkgStatusSuccess;
    }
    const Box2 domain = GetDomain();
    const std::int32_t status = SetParameterDomain(Box2(Point2(domain.min.x * scale.x, domain.min.y * scale.y),
                                                        Point2(domain.max.x * scale.x, domain.max.y * scale.y)));
    if (status == RkgStatusSuccess) {
        factors = scale;
    }
    return status;
}

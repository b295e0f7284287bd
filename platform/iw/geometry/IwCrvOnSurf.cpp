#include "iw/geometry/IwCrvOnSurf.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
bool FiniteBox(const IwExtent2d& b) {
    return std::isfinite(b.u.min) && std::isfinite(b.u.max) && std::isfinite(b.v.min) && std::isfinite(b.v.max) &&
           b.u.min <= b.u.max && b.v.min <= b.v.max;
}

// Truncated power series in h, coefficients of h^0 .. h^n.
using Series = std::vector<double>;

Series Multiply(const Series& a, const Series& b) {
    Series c(a.size(), 0.0);
    for (std::size_t i = 0; i < a.size(); ++i)
        for (std::size_t j = 0; i + j < a.size(); ++j) c[i + j] += a[i] * b[j];
    return c;
}

double Factorial(std::uint32_t k) {
    double f = 1.0;
    for (std::uint32_t i = 2; i <= k; ++i) f *= i;
    return f;
}
}  // namespace

std::uint32_t IwCrvOnSurf::CreateCrvOnSurf(IwContext* context, const IwCurve* uvCurve, const IwSurface* surface,
                                           const IwExtent2d& uvBox, IwCrvOnSurf*& curve) {
    curve = nullptr;
    if (uvCurve == nullptr || surface == nullptr || uvCurve->GetDimension() != 2 || !FiniteBox(uvBox)) return 1007;
    curve = new (context) IwCrvOnSurf(uvCurve, surface, uvBox);
    return curve != nullptr ? 1000 : 1006;
}

IwCrvOnSurf::IwCrvOnSurf(const IwCurve* uvCurve, const IwSurface* surface, const IwExtent2d& uvBox) noexcept
    : IwCurve(3), uvCurve(uvCurve), surface(surface), uvBox(uvBox) {
    ResetParametrisation();
}

IwCrvOnSurf::~IwCrvOnSurf() = default;
std::uint32_t IwCrvOnSurf::GetTypeId() const { return kTypeId; }
bool IwCrvOnSurf::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }

std::uint32_t IwCrvOnSurf::GetDegree() const {
    return uvCurve->GetDegree() * (surface->GetDegree(0) + surface->GetDegree(1));
}

bool IwCrvOnSurf::IsRational() const { return uvCurve->IsRational() || surface->IsRational(); }
IwExtent1d IwCrvOnSurf::GetOwnInterval() const { return uvCurve->GetInterval(); }
std::uint32_t IwCrvOnSurf::GetOwnBreaks(IwTA<double>& breaks) const { return uvCurve->GetBreakParameters(breaks); }
IwCurve* IwCrvOnSurf::MakeCopy(IwContext* into) const { return new (into) IwCrvOnSurf(uvCurve, surface, uvBox); }
std::uint32_t IwCrvOnSurf::TransformOwn(const IwAffine3d&) { return 1001; }

std::uint32_t IwCrvOnSurf::EvaluateOwn(double t, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    IwTA<IwVector3d> uv;
    std::uint32_t status = uvCurve->Evaluate(t, n, fromLeft, uv);
    if (status != 1000) return status;
    const IwVector2d at{uv[0].x, uv[0].y};
    const bool leftU = uvBox.u.max > uvBox.u.min && at.x >= uvBox.u.max;
    const bool leftV = uvBox.v.max > uvBox.v.min && at.y >= uvBox.v.max;
    IwTA<IwVector3d> partials;
    status = surface->Evaluate(at, n, n, leftU, leftV, partials);
    if (status != 1000) return status;
    // S(uv(t + h)) = sum over i, j of S_ij du^i dv^j / (i! j!), with du and
    // dv the Taylor series of the UV curve's increments: the coefficient of
    // h^k times k! is the k-th derivative.
    Series du(n + 1, 0.0), dv(n + 1, 0.0);
    for (std::uint32_t k = 1; k <= n; ++k) {
        du[k] = uv[k].x / Factorial(k);
        dv[k] = uv[k].y / Factorial(k);
    }
    std::vector<Series> duPower(n + 1, Series(n + 1, 0.0)), dvPower(n + 1, Series(n + 1, 0.0));
    duPower[0][0] = dvPower[0][0] = 1.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
        duPower[i] = Multiply(duPower[i - 1], du);
        dvPower[i] = Multiply(dvPower[i - 1], dv);
    }
    std::vector<IwVector3d> coefficients(n + 1, IwVector3d{0, 0, 0});
    for (std::uint32_t i = 0; i <= n; ++i)
        for (std::uint32_t j = 0; i + j <= n; ++j) {
            const Series term = Multiply(duPower[i], dvPower[j]);
            const IwVector3d& s = partials[i * (n + 1) + j];
            const double weight = 1.0 / (Factorial(i) * Factorial(j));
            for (std::uint32_t k = 0; k <= n; ++k)
                if (term[k] != 0.0) coefficients[k] = coefficients[k] + s * (weight * term[k]);
        }
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = coefficients[k] * Factorial(k);
    return 1000;
}

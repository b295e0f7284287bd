#include "iw/geometry/IwCrvOnSurf.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {
bool FiniteBox(const IwExtent2d& b) {
    return std::isfinite(b.u.min) && std::isfinite(b.u.max) && std::isfinite(b.v.min) && std::isfinite(b.v.max) &&
           b.u.min <= b.u.max && b.v.min <= b.v.max;
}

// k! for every order an evaluation takes, each the running product 2·3·…·k.
constexpr std::array<double, IwCurve::kMaxDerivativeOrder + 1> kFactorials = [] {
    std::array<double, IwCurve::kMaxDerivativeOrder + 1> f{};
    f[0] = 1.0;
    for (std::uint32_t k = 1; k < f.size(); ++k) {
        f[k] = 1.0;
        for (std::uint32_t i = 2; i <= k; ++i) f[k] *= i;
    }
    return f;
}();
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

namespace {
// The arrays the UV curve and the surface answer in, kept per thread and per
// nesting level (a surface may evaluate curves on surfaces itself), so that
// an evaluation allocates nothing once they have grown.
struct EvaluationBuffers {
    IwTA<IwVector3d> uv;
    IwTA<IwVector3d> partials;
};
constexpr std::uint32_t kKeptLevels = 4;
// One thread-local object, its address taken once per evaluation: from a
// shared library each thread-local access is a call.
struct KeptEvaluationState {
    EvaluationBuffers levels[kKeptLevels];
    std::uint32_t depth = 0;
};
thread_local KeptEvaluationState keptState;

class BuffersOfThisLevel {
public:
    BuffersOfThisLevel() : state(keptState), level(state.depth++) {}
    BuffersOfThisLevel(const BuffersOfThisLevel&) = delete;
    BuffersOfThisLevel& operator=(const BuffersOfThisLevel&) = delete;
    ~BuffersOfThisLevel() { --state.depth; }
    EvaluationBuffers& Get() { return level < kKeptLevels ? state.levels[level] : own; }

private:
    KeptEvaluationState& state;
    std::uint32_t level;
    EvaluationBuffers own;
};

// Every order the curve base passes down stays on the stack.
constexpr std::uint32_t kStackOrder = IwCurve::kMaxDerivativeOrder;

// S(uv(t + h)) = sum over i, j of S_ij du^i dv^j / (i! j!), with du and dv
// the Taylor series of the UV curve's increments: the coefficient of h^k
// times k! is the k-th derivative. Fixed is the order known at compile time
// (0: the runtime order n, up to kStackOrder).
template <std::uint32_t Fixed>
void ComposeTaylor(std::uint32_t runtimeOrder, const IwVector3d* uv, const IwVector3d* partials, IwVector3d* values) {
    constexpr std::uint32_t kSize = Fixed != 0 ? Fixed + 1 : kStackOrder + 1;
    const std::uint32_t n = Fixed != 0 ? Fixed : runtimeOrder;
    const std::uint32_t m = n + 1;
    // Only the first m entries of each series are used, so only they are set.
    double du[kSize], dv[kSize];
    du[0] = dv[0] = 0.0;
    for (std::uint32_t k = 1; k <= n; ++k) {
        du[k] = uv[k].x / kFactorials[k];
        dv[k] = uv[k].y / kFactorials[k];
    }
    // Row i: the series of du^i (dv^i), truncated at h^n.
    double duPower[kSize][kSize], dvPower[kSize][kSize];
    for (std::uint32_t k = 0; k < m; ++k) duPower[0][k] = dvPower[0][k] = k == 0 ? 1.0 : 0.0;
    // Truncated power series in h, coefficients of h^0 .. h^n.
    auto multiply = [&](const double* a, const double* b, double* c) {
        for (std::uint32_t k = 0; k < m; ++k) c[k] = 0.0;
        for (std::uint32_t i = 0; i < m; ++i)
            for (std::uint32_t j = 0; i + j < m; ++j) c[i + j] += a[i] * b[j];
    };
    for (std::uint32_t i = 1; i <= n; ++i) {
        multiply(duPower[i - 1], du, duPower[i]);
        multiply(dvPower[i - 1], dv, dvPower[i]);
    }
    IwVector3d coefficients[kSize];
    for (std::uint32_t k = 0; k <= n; ++k) coefficients[k] = IwVector3d{0, 0, 0};
    double term[kSize];
    for (std::uint32_t i = 0; i <= n; ++i)
        for (std::uint32_t j = 0; i + j <= n; ++j) {
            multiply(duPower[i], dvPower[j], term);
            const IwVector3d& s = partials[i * m + j];
            const double weight = 1.0 / (kFactorials[i] * kFactorials[j]);
            for (std::uint32_t k = 0; k <= n; ++k)
                if (term[k] != 0.0) coefficients[k] = coefficients[k] + s * (weight * term[k]);
        }
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = coefficients[k] * kFactorials[k];
}
}  // namespace

std::uint32_t IwCrvOnSurf::EvaluateOwn(double t, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    BuffersOfThisLevel level;
    IwTA<IwVector3d>& uvValues = level.Get().uv;
    std::uint32_t status = uvCurve->Evaluate(t, n, fromLeft, uvValues);
    if (status != 1000) return status;
    if (uvValues.GetSize() < n + 1) return 1001;
    const IwVector3d* const uv = uvValues.GetData();
    const IwVector2d at{uv[0].x, uv[0].y};
    const bool leftU = uvBox.u.max > uvBox.u.min && at.x >= uvBox.u.max;
    const bool leftV = uvBox.v.max > uvBox.v.min && at.y >= uvBox.v.max;
    IwTA<IwVector3d>& partialValues = level.Get().partials;
    status = surface->Evaluate(at, n, n, leftU, leftV, partialValues);
    if (status != 1000) return status;
    if (partialValues.GetSize() < (n + 1) * (n + 1)) return 1001;
    const IwVector3d* const partials = partialValues.GetData();
    if (n == 0) {
        // The composition with its single term: the point added to zero.
        values[0] = IwVector3d{0, 0, 0} + partials[0];
        return 1000;
    }
    if (n > kStackOrder) return 1007;
    // The orders the approximations and marches ask for get their own
    // unrolled copy of the composition; the arithmetic is the same.
    switch (n) {
    case 1:
        ComposeTaylor<1>(n, uv, partials, values);
        break;
    case 2:
        ComposeTaylor<2>(n, uv, partials, values);
        break;
    case 3:
        ComposeTaylor<3>(n, uv, partials, values);
        break;
    default:
        ComposeTaylor<0>(n, uv, partials, values);
        break;
    }
    return 1000;
}

/*
 * Evaluates a surface displaced along the unit normal of a base it refers to but does not own.
 * Degree, breaks, period and natural domain are read from the base at each call, so nothing here
 * caches its shape. EvaluateOwn builds four tables of partials in turn, the normal W, its square
 * Q, its length L and the unit normal N, each relying on the ones before.
 */
#include "iw/geometry/IwOffsetSurface.h"

#include <cmath>
#include <vector>

namespace {
double Binomial(std::uint32_t n, std::uint32_t k) {
    // Each step yields a smaller binomial coefficient, so the division leaves no fraction.
    double b = 1.0;
    for (std::uint32_t i = 1; i <= k; ++i) b = b * static_cast<double>(n - k + i) / static_cast<double>(i);
    return b;
}
}  // namespace

IwOffsetSurface::IwOffsetSurface(const IwSurface* base, double distance) noexcept : base(base), distance(distance) {
    ResetParametrisation();
}

std::uint32_t IwOffsetSurface::CreateOffsetSurface(IwContext* context, const IwSurface* base, double distance,
                                                   IwOffsetSurface*& surface) {
    surface = nullptr;
    if (base == nullptr) return 1006;
    if (!std::isfinite(distance)) return 1007;
    surface = new (context) IwOffsetSurface(base, distance);
    if (surface == nullptr) return 1006;
    // GetOwnDomain answers with the base's natural domain, so a narrower current domain has to be
    // carried over separately.
    surface->SetDomainUnchecked(base->GetUVDomain());
    return 1000;
}

IwOffsetSurface::~IwOffsetSurface() = default;
std::uint32_t IwOffsetSurface::GetTypeId() const { return kTypeId; }
bool IwOffsetSurface::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwSurface::IsKindOf(typeId);
}

// A refused distance has already sent notice 3, but leaves the old distance in place and sends no
// notice 4.
std::uint32_t IwOffsetSurface::SetOffsetDistance(double newDistance) {
    NotifyChange(3);
    if (!std::isfinite(newDistance)) return 1007;
    distance = newDistance;
    NotifyChange(4);
    return 1000;
}

IwExtent2d IwOffsetSurface::GetOwnDomain() const { return base->GetNaturalUVDomain(); }
std::uint32_t IwOffsetSurface::GetOwnDegree(std::uint32_t ownDirection) const { return base->GetDegree(ownDirection); }

std::uint32_t IwOffsetSurface::GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const {
    breaks.RemoveAll();
    return base->GetBreakParameters(ownDirection, breaks);
}

double IwOffsetSurface::GetOwnPeriod(std::uint32_t ownDirection) const {
    double period = 0.0;
    // Zero stands for a direction that is not periodic.
    return base->IsPeriodic(ownDirection, period) ? period : 0.0;
}

// The copy points to the same base, so the base must outlive the copies too.
IwSurface* IwOffsetSurface::MakeCopy(IwContext* into) const { return new (into) IwOffsetSurface(base, distance); }

std::uint32_t IwOffsetSurface::TransformOwn(const IwAffine3d&) { return 1001; }

std::uint32_t IwOffsetSurface::EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                                           bool fromLeftB, IwVector3d* values) const {
    // The partials of N = W / |W|, W = Su × Sv, follow from the base's
    // partials one order higher by Leibniz's rule on W = Su × Sv,
    // |W|² = W · W and W = N |W|, solved order by order.
    // The base's partials sized once (not grown entry by entry), and the
    // series of the common small orders on the stack: an evaluation of the
    // first and second partials allocates once.
    IwTA<IwVector3d> s;
    // W uses first partials of the base, so its orders up to (na, nb) need one order more in both
    // directions: 3 × 3 entries for na = nb = 1.
    s.Reserve((na + 2) * (nb + 2));
    const std::uint32_t status = base->EvaluateExtended({a, b}, na + 1, nb + 1, fromLeftA, fromLeftB, 0,
                                                        kDefaultTolerance, 0, s);
    if (status != 1000) return status;
    // Two row widths are in play: the base's table has nb + 2 columns, while W, Q, L, N and values
    // have nb + 1. Mixing them up reads the wrong partial.
    const std::uint32_t baseCols = nb + 2, cols = nb + 1, count = (na + 1) * cols;
    const auto S = [&](std::uint32_t i, std::uint32_t j) -> const IwVector3d& { return s[i * baseCols + j]; };
    // Sixteen entries cover orders up to (3, 3); (4, 4) needs 25 and goes to the heap.
    constexpr std::uint32_t kOnStack = 16;
    IwVector3d stackW[kOnStack], stackN[kOnStack];
    double stackQ[kOnStack], stackL[kOnStack];
    std::vector<IwVector3d> heapW, heapN;
    std::vector<double> heapQ, heapL;
    if (count > kOnStack) {
        heapW.resize(count);
        heapN.resize(count);
        heapQ.resize(count);
        heapL.resize(count);
    }
    IwVector3d* const W = count > kOnStack ? heapW.data() : stackW;
    IwVector3d* const N = count > kOnStack ? heapN.data() : stackN;
    double* const Q = count > kOnStack ? heapQ.data() : stackQ;
    double* const L = count > kOnStack ? heapL.data() : stackL;
    for (std::uint32_t e = 0; e < count; ++e) {
        W[e] = N[e] = IwVector3d{0, 0, 0};
        Q[e] = L[e] = 0.0;
    }
    // Order (1, 0), for example, gives Su × Suv from i = 0 and Suu × Sv from i = 1.
    for (std::uint32_t k = 0; k <= na; ++k)
        for (std::uint32_t l = 0; l <= nb; ++l) {
            IwVector3d w{0, 0, 0};
            for (std::uint32_t i = 0; i <= k; ++i)
                for (std::uint32_t j = 0; j <= l; ++j)
                    w = w + S(i + 1, j).Cross(S(k - i, l - j + 1)) * (Binomial(k, i) * Binomial(l, j));
            W[k * cols + l] = w;
        }
    for (std::uint32_t k = 0; k <= na; ++k)
        for (std::uint32_t l = 0; l <= nb; ++l) {
            double q = 0.0;
            for (std::uint32_t i = 0; i <= k; ++i)
                for (std::uint32_t j = 0; j <= l; ++j)
                    q += W[i * cols + j].Dot(W[(k - i) * cols + (l - j)]) * Binomial(k, i) * Binomial(l, j);
            Q[k * cols + l] = q;
        }
    const double length = std::sqrt(Q[0]);
    // The length is zero where Su and Sv are parallel or one vanishes, as at a pole, and there is
    // no normal to offset along. Later steps divide by it. The negated comparison catches NaN as
    // well.
    if (!(length > 1e-300) || !std::isfinite(length)) return 1007;
    for (std::uint32_t k = 0; k <= na; ++k)
        for (std::uint32_t l = 0; l <= nb; ++l) {
            if (k == 0 && l == 0) {
                L[0] = length;
                continue;
            }
            double r = Q[k * cols + l];
            for (std::uint32_t i = 0; i <= k; ++i)
                for (std::uint32_t j = 0; j <= l; ++j) {
                    // Both skipped terms contain the unknown L(k, l) times L(0, 0); moved to the
                    // other side they give the divisor 2 · length. Order (1, 1) becomes (Q11 - 2 ·
                    // L10 · L01) / (2 · length). The loop order ensures that the lower orders are
                    // already there.
                    if ((i == 0 && j == 0) || (i == k && j == l)) continue;
                    r -= Binomial(k, i) * Binomial(l, j) * L[i * cols + j] * L[(k - i) * cols + (l - j)];
                }
            L[k * cols + l] = r / (2.0 * length);
        }
    for (std::uint32_t k = 0; k <= na; ++k)
        for (std::uint32_t l = 0; l <= nb; ++l) {
            IwVector3d r = W[k * cols + l];
            for (std::uint32_t i = 0; i <= k; ++i)
                for (std::uint32_t j = 0; j <= l; ++j) {
                    // One term holds the unknown here, N(k, l) times the length, so the divisor
                    // has no 2: N10 = (W10 - N00 · L10) / length.
                    if (i == k && j == l) continue;
                    r = r - N[i * cols + j] * (Binomial(k, i) * Binomial(l, j) * L[(k - i) * cols + (l - j)]);
                }
            N[k * cols + l] = r * (1.0 / length);
            // Past the last failure exit, so a refused evaluation leaves values untouched.
            values[k * cols + l] = S(k, l) + N[k * cols + l] * distance;
        }
    return 1000;
}

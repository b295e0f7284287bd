/*
 * Checks, stores and evaluates a tensor-product B-spline surface whose poles lie row by row, the V
 * index running fastest. Creation and redefinition pass Validate before Store, which keeps the
 * definition and expands each direction's knots into flatKnots, read by the span search and the
 * basis functions. EvaluateOwn and EvaluateOwnGrid combine one basis per direction over the
 * (degreeU + 1) by (degreeV + 1) poles of a patch and divide by the weight sum when weights are
 * present. They work in the surface's own directions and parameters, while GetDefinition restates
 * the data in the toolkit's, applying swap, scale and offset.
 */
#include "iw/geometry/IwBSplineSurface.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "iw/geometry/IwBSplineBasis.h"

namespace {
// Sets the width of the basis tables, so CheckDirection must turn away higher degrees before a
// table is filled.
constexpr std::uint32_t kMaxDegree = palvex::detail::kIwMaxBSplineDegree;

bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Orders of derivative a basis evaluation gives, per direction.
constexpr std::uint32_t kMaxBasisOrder = 18;

// The span index i, p <= i < poleCount, whose knot interval holds t; at a
// knot, the span that ends there when fromLeft is set. Outside the knots the
// end spans' polynomials extend the surface.
std::uint32_t FindSpan(const IwTA<double>& U, std::uint32_t p, std::uint32_t poleCount, double t, bool fromLeft) {
    // Only the knots from index p up to poleCount - 1 are searched, as these are the ones that can
    // start a span with all its poles.
    const double* k = U.GetData();
    // The last i in [p, poleCount) with U[i] <= t (U[i] < t from the left).
    const double* found = fromLeft ? std::lower_bound(k + p, k + poleCount, t) : std::upper_bound(k + p, k + poleCount, t);
    // Nothing found below t means t lies at or before the first start, which gives span p. With
    // degree 2, five poles and knots 0 0 0 1 1 2 2 2, t = 1 gives span 4 (1 to 2), and from the
    // left span 2 (0 to 1).
    std::uint32_t span = found == k + p ? p : static_cast<std::uint32_t>(found - k) - 1;
    // Empty spans: below the knots the first non-empty one, above them the last.
    while (span > p && !(k[span + 1] > k[span])) --span;
    while (span + 1 < poleCount && !(k[span + 1] > k[span])) ++span;
    // Both walks stay within p and poleCount - 1, so span - p to span are valid pole indices. With
    // degree 2, four poles and knots 0 0 0 1 1 1 2, t = 1.5 first lands on the empty span 3 and
    // steps down to span 2.
    return span;
}

using BasisTable = double[kMaxBasisOrder + 1][kMaxDegree + 1];
void BasisDerivatives(const IwTA<double>& knots, std::uint32_t span, double t, std::uint32_t p, std::uint32_t n,
                      BasisTable& ders) {
    palvex::detail::IwBasisDerivatives(knots.GetData(), span, t, p, n, ders);
}

// Checks one direction and derives its pole count from the knots. The count is meaningful to the
// caller only when the answer is 1000.
std::uint32_t CheckDirection(std::uint32_t degree, const IwTA<double>& knots, const IwTA<std::uint32_t>& mults,
                             std::uint32_t& poleCount) {
    if (degree == 0 || degree > kMaxDegree) return 1007;
    if (knots.GetSize() < 2 || knots.GetSize() != mults.GetSize()) return 1007;
    // Summed in 64 bits, so the size limit below is tested against the true total.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i) {
        if (!std::isfinite(knots[i])) return 1007;
        if (i > 0 && !(knots[i] > knots[i - 1])) return 1007;
        if (mults[i] == 0 || mults[i] > degree + 1) return 1007;
        sum += mults[i];
    }
    // The lower limit guarantees at least degree + 1 poles and keeps the subtraction below from
    // wrapping: degree 3 needs a sum of 8, which gives 4 poles. The upper limit keeps the count
    // well inside 32 bits.
    if (sum < 2ull * (degree + 1) || sum > 1u << 20) return 1007;
    poleCount = static_cast<std::uint32_t>(sum - degree - 1);
    if (!palvex::detail::IwKnotsHaveRange(knots.GetData(), mults.GetData(), knots.GetSize(), degree, poleCount))
        return 1007;
    return 1000;
}

// Needs k no greater than n, as n - k is unsigned. Each step is itself a binomial, so the
// divisions come out whole: for n = 5 and k = 2 it goes 4, then 10. With k = 0 the loop is skipped
// and the answer is 1.
double Binomial(std::uint32_t n, std::uint32_t k) {
    double b = 1.0;
    for (std::uint32_t i = 1; i <= k; ++i) b = b * static_cast<double>(n - k + i) / static_cast<double>(i);
    return b;
}
}  // namespace

std::uint32_t IwBSplineSurfaceDefinition::GetPoleCount(std::uint32_t direction) const noexcept {
    const IwTA<std::uint32_t>& mults = direction == 0 ? multiplicitiesU : multiplicitiesV;
    const std::uint32_t degree = direction == 0 ? degreeU : degreeV;
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < mults.GetSize(); ++i) sum += mults[i];
    // A definition too short for its degree answers 0 instead of wrapping to a huge count. Usable
    // before validation, when the multiplicities may still be empty.
    return sum > degree ? static_cast<std::uint32_t>(sum - degree - 1) : 0;
}

std::uint32_t IwBSplineSurface::Validate(const IwBSplineSurfaceDefinition& d) {
    std::uint32_t nu = 0, nv = 0;
    if (CheckDirection(d.degreeU, d.knotsU, d.multiplicitiesU, nu) != 1000) return 1007;
    if (CheckDirection(d.degreeV, d.knotsV, d.multiplicitiesV, nv) != 1000) return 1007;
    // Each direction may have up to about a million poles, so the product is formed in 64 bits
    // before it is compared with the array size.
    const std::uint64_t poles = static_cast<std::uint64_t>(nu) * nv;
    if (d.poles.GetSize() != poles) return 1007;
    if (d.weights.GetSize() != 0 && d.weights.GetSize() != poles) return 1007;
    if (d.form > kMaxForm) return 1007;
    for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i)
        if (!Finite(d.poles[i])) return 1007;
    // Positive weights keep the weight sum above zero inside the domain, where the basis functions
    // are not negative and add up to one.
    for (std::uint32_t i = 0; i < d.weights.GetSize(); ++i)
        if (!std::isfinite(d.weights[i]) || !(d.weights[i] > 0.0)) return 1007;
    return 1000;
}

std::uint32_t IwBSplineSurface::CreateFromKnots(IwContext* context, const IwBSplineSurfaceDefinition& definition,
                                                IwBSplineSurface*& surface) {
    surface = nullptr;
    const std::uint32_t status = Validate(definition);
    if (status != 1000) return status;
    surface = new (context) IwBSplineSurface(definition);
    return surface != nullptr ? 1000 : 1006;
}

std::uint32_t IwBSplineSurface::CreateFromKnots(IwContext* context, std::uint32_t degreeU, std::uint32_t degreeV,
                                                const IwTA<IwVector3d>& poles, std::uint32_t form,
                                                const IwTA<std::uint32_t>& multiplicitiesU,
                                                const IwTA<std::uint32_t>& multiplicitiesV,
                                                const IwTA<double>& knotsU, const IwTA<double>& knotsV,
                                                std::uint32_t flag, const IwTA<double>* weights,
                                                IwBSplineSurface*& surface) {
    surface = nullptr;
    if (form > kMaxForm || flag > 1) return 1007;
    IwBSplineSurfaceDefinition d;
    d.degreeU = degreeU;
    d.degreeV = degreeV;
    d.poles = poles;
    d.form = form;
    d.multiplicitiesU = multiplicitiesU;
    d.multiplicitiesV = multiplicitiesV;
    d.knotsU = knotsU;
    d.knotsV = knotsV;
    if (weights != nullptr) d.weights = *weights;
    // Turns multiplied poles back into points, as evaluation applies the weights itself: (6, 3, 0)
    // with weight 3 becomes (2, 1, 0). If the sizes differ, nothing is divided and Validate
    // refuses the definition; missing weights simply mean a non-rational surface.
    if (flag == 0 && d.weights.GetSize() == d.poles.GetSize())
        for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i) {
            // A weight that is not positive is refused by the checks; no
            // division by it here.
            if (d.weights[i] > 0.0) d.poles[i] = d.poles[i] * (1.0 / d.weights[i]);
        }
    // The checks run after the division, so a coordinate that overflowed because its weight was
    // tiny is refused too.
    return CreateFromKnots(context, d, surface);
}

IwBSplineSurface::IwBSplineSurface(const IwBSplineSurfaceDefinition& definition) {
    Store(definition);
    ResetParametrisation();
}

void IwBSplineSurface::Store(const IwBSplineSurfaceDefinition& definition) {
    data = definition;
    for (std::uint32_t d = 0; d < 2; ++d) {
        const IwTA<double>& knots = d == 0 ? data.knotsU : data.knotsV;
        const IwTA<std::uint32_t>& mults = d == 0 ? data.multiplicitiesU : data.multiplicitiesV;
        // Entry 0 belongs to U and entry 1 to V. The list is emptied first because a redefinition
        // would otherwise append to the old knots.
        flatKnots[d].RemoveAll();
        for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
            for (std::uint32_t m = 0; m < mults[i]; ++m) flatKnots[d].Add(knots[i]);
    }
}

IwBSplineSurface::~IwBSplineSurface() = default;
std::uint32_t IwBSplineSurface::GetTypeId() const { return kTypeId; }
bool IwBSplineSurface::IsKindOf(std::uint32_t typeId) const {
    return typeId == kTypeId || IwSurface::IsKindOf(typeId);
}

// Looks at the values: weights that are all 1 make the surface answer false here. The evaluators
// go by the presence of the array instead and still take the weighted path.
bool IwBSplineSurface::IsRational() const {
    for (std::uint32_t i = 0; i < data.weights.GetSize(); ++i)
        if (data.weights[i] != 1.0) return true;
    return false;
}

std::uint32_t IwBSplineSurface::GetOwnDefinition(IwBSplineSurfaceDefinition& definition) const {
    definition = data;
    return 1000;
}

std::uint32_t IwBSplineSurface::GetDefinition(IwBSplineSurfaceDefinition& out) const {
    IwBSplineSurfaceDefinition own;
    // Works on a copy of the own data, which is why its arrays can be moved out further down.
    const std::uint32_t status = GetOwnDefinition(own);
    if (status != 1000) return status;
    const std::uint32_t count[2] = {own.GetPoleCount(0), own.GetPoleCount(1)};
    // Knots per own direction in toolkit parameters: t = (own - offset) / scale,
    // their order turned when the scale is negative.
    IwTA<double> knots[2];
    IwTA<std::uint32_t> mults[2];
    bool reversed[2];
    for (std::uint32_t d = 0; d < 2; ++d) {
        const IwTA<double>& k = d == 0 ? own.knotsU : own.knotsV;
        const IwTA<std::uint32_t>& m = d == 0 ? own.multiplicitiesU : own.multiplicitiesV;
        const double s = GetOwnScale(d), o = GetOwnOffset(d);
        // A negative scale makes toolkit parameters run against the own ones, so knots,
        // multiplicities and poles of that direction must all be read backwards together.
        reversed[d] = s < 0;
        const std::uint32_t n = k.GetSize();
        knots[d].Reserve(n);
        mults[d].Reserve(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t from = reversed[d] ? n - 1 - i : i;
            // With scale -1 and offset 3, own knots 0, 1, 3 are read as 3, 1, 0 and become 0, 2,
            // 3, increasing again as Validate demands. Each multiplicity travels with its knot.
            knots[d].Add((k[from] - o) / s);
            mults[d].Add(m[from]);
        }
    }
    const bool swap = IsSwapped();
    // These name the own direction behind the toolkit's u and v. They are always different, so
    // every own direction is used exactly once.
    const std::uint32_t kitU = swap ? 1 : 0, kitV = 1 - kitU;
    // Starts from an empty definition, so weights left in the caller's object cannot survive when
    // the surface has none.
    out = IwBSplineSurfaceDefinition{};
    out.form = own.form;
    out.degreeU = kitU == 0 ? own.degreeU : own.degreeV;
    out.degreeV = kitV == 0 ? own.degreeU : own.degreeV;
    out.knotsU = std::move(knots[kitU]);
    out.multiplicitiesU = std::move(mults[kitU]);
    out.knotsV = std::move(knots[kitV]);
    out.multiplicitiesV = std::move(mults[kitV]);
    const bool rational = own.weights.GetSize() != 0;
    if (!swap && !reversed[0] && !reversed[1]) {
        // The own order is the kit's: the local copy's arrays move over whole.
        out.poles = std::move(own.poles);
        out.weights = std::move(own.weights);
        return 1000;
    }
    out.poles.Reserve(count[0] * count[1]);
    if (rational) out.weights.Reserve(count[0] * count[1]);
    // Kit pole (i, j): own index along u's own direction i, along v's j.
    for (std::uint32_t i = 0; i < count[kitU]; ++i)
        for (std::uint32_t j = 0; j < count[kitV]; ++j) {
            std::uint32_t index[2];
            index[kitU] = reversed[kitU] ? count[kitU] - 1 - i : i;
            index[kitV] = reversed[kitV] ? count[kitV] - 1 - j : j;
            // The flat index is always formed in own order, whatever the toolkit order. For 3 by 2
            // own poles with the directions swapped, toolkit pole (0, 1) is own pole (1, 0), flat
            // index 2, and is written at position 1.
            const std::uint32_t flat = index[0] * count[1] + index[1];
            out.poles.Add(own.poles[flat]);
            if (rational) out.weights.Add(own.weights[flat]);
        }
    return 1000;
}

std::uint32_t IwBSplineSurface::SetDefinition(const IwBSplineSurfaceDefinition& definition) {
    NotifyChange(3);
    const std::uint32_t status = Validate(definition);
    // Refused data returns before Store, leaving the poles and both flatKnots lists as they were.
    if (status != 1000) return status;
    Store(definition);
    ResetParametrisation();
    NotifyChange(4);
    return 1000;
}

IwExtent2d IwBSplineSurface::GetOwnDomain() const {
    const std::uint32_t nu = data.GetPoleCount(0), nv = data.GetPoleCount(1);
    // In each direction the domain runs from the knot at index degree to the one at index pole
    // count, so 0 0 0 1 2 2 2 with degree 2 and four poles gives 0 to 2.
    return {{flatKnots[0][data.degreeU], flatKnots[0][nu]}, {flatKnots[1][data.degreeV], flatKnots[1][nv]}};
}

std::uint32_t IwBSplineSurface::GetOwnDegree(std::uint32_t ownDirection) const {
    return ownDirection == 0 ? data.degreeU : data.degreeV;
}

std::uint32_t IwBSplineSurface::GetOwnBreaks(std::uint32_t ownDirection, IwTA<double>& breaks) const {
    breaks.RemoveAll();
    const IwTA<double>& knots = ownDirection == 0 ? data.knotsU : data.knotsV;
    const IwExtent2d own = GetOwnDomain();
    const IwExtent1d& range = ownDirection == 0 ? own.u : own.v;
    // Walks the distinct knots, so each break appears once and in increasing order; knots outside
    // the domain, which occur when an end is not fully repeated, are left out.
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
        if (knots[i] >= range.min && knots[i] <= range.max) breaks.Add(knots[i]);
    return 1000;
}

std::uint32_t IwBSplineSurface::EvaluateOwn(double a, double b, std::uint32_t na, std::uint32_t nb, bool fromLeftA,
                                            bool fromLeftB, IwVector3d* values) const {
    if (!std::isfinite(a) || !std::isfinite(b)) return 1007;
    const std::uint32_t p = data.degreeU, q = data.degreeV;
    const std::uint32_t nu = data.GetPoleCount(0), nv = data.GetPoleCount(1);
    const std::uint32_t spanA = FindSpan(flatKnots[0], p, nu, a, fromLeftA);
    const std::uint32_t spanB = FindSpan(flatKnots[1], q, nv, b, fromLeftB);
    // The basis tables have one row per order from 0 to 18; a higher order would be read from rows
    // that are never filled.
    if (na > kMaxBasisOrder || nb > kMaxBasisOrder) return 1007;
    BasisTable da, db;
    BasisDerivatives(flatKnots[0], spanA, a, p, na, da);
    BasisDerivatives(flatKnots[1], spanB, b, q, nb, db);
    const bool rational = data.weights.GetSize() != 0;
    // Results are stored with the second direction's order running fastest: for nb = 2 the mixed
    // derivative (1, 1) is at index 1 * 3 + 1 = 4.
    const std::uint32_t cols = nb + 1;
    // A(k, l) = sum N_i^(k) M_j^(l) w_ij P_ij and w(k, l) likewise.
    const std::uint32_t count = (na + 1) * cols;
    // The common small orders on the stack.
    IwVector3d smallA[16];
    double smallW[16];
    std::vector<IwVector3d> largeA;
    std::vector<double> largeW;
    // Orders up to 3 in both directions need 16 entries and stay on the stack; order 4 in both
    // needs 25 and allocates.
    if (count > 16) {
        largeA.resize(count);
        largeW.resize(count);
    }
    IwVector3d* const A = count > 16 ? largeA.data() : smallA;
    double* const W = count > 16 ? largeW.data() : smallW;
    for (std::uint32_t e = 0; e < count; ++e) {
        A[e] = IwVector3d{0, 0, 0};
        W[e] = 0.0;
    }
    // The poles and weights by pointer: the span keeps every index on them.
    const IwVector3d* const poles = data.poles.GetData();
    const double* const weights = rational ? data.weights.GetData() : nullptr;
    if (!rational) {
        // Unit weights: the sums of the weights are never read.
        for (std::uint32_t i = 0; i <= p; ++i) {
            // Rows are nv poles long, so this points at the first of the q + 1 poles that the
            // patch uses in its row.
            const IwVector3d* const row = poles + (spanA - p + i) * nv + (spanB - q);
            for (std::uint32_t j = 0; j <= q; ++j) {
                const IwVector3d& wp = row[j];
                for (std::uint32_t k = 0; k <= na; ++k) {
                    const double nk = da[k][i];
                    // A zero factor adds nothing to any order of the other direction; this also
                    // passes over the orders above the degree, whose rows are zero.
                    if (nk == 0.0) continue;
                    for (std::uint32_t l = 0; l <= nb; ++l) A[k * cols + l] = A[k * cols + l] + wp * (nk * db[l][j]);
                }
            }
        }
        for (std::uint32_t e = 0; e < count; ++e) values[e] = A[e];
        return 1000;
    }
    for (std::uint32_t i = 0; i <= p; ++i) {
        const std::uint32_t row = (spanA - p + i) * nv;
        for (std::uint32_t j = 0; j <= q; ++j) {
            const std::uint32_t pole = row + spanB - q + j;
            const double w = weights[pole];
            // Poles are stored as points, so the weight goes in here, and the same factor f then
            // feeds both the numerator A and the weight sum W.
            const IwVector3d wp = poles[pole] * w;
            for (std::uint32_t k = 0; k <= na; ++k) {
                const double nk = da[k][i];
                if (nk == 0.0) continue;
                for (std::uint32_t l = 0; l <= nb; ++l) {
                    const double f = nk * db[l][j];
                    A[k * cols + l] = A[k * cols + l] + wp * f;
                    W[k * cols + l] += f * w;
                }
            }
        }
    }
    // S(k, l) = (A(k, l) - sum over (i, j) != (0, 0) of C(k, i) C(l, j)
    // w(i, j) S(k - i, l - j)) / w(0, 0)   (Piegl and Tiller, A4.4)
    if (!(W[0] > 0.0)) return 1001;
    for (std::uint32_t k = 0; k <= na; ++k)
        for (std::uint32_t l = 0; l <= nb; ++l) {
            // Reads lower orders already written to values, so k and l must ascend. For (1, 1) it
            // takes A(1, 1) - w(0, 1) S(1, 0) - w(1, 0) S(0, 1) - w(1, 1) S(0, 0) and divides by
            // w(0, 0).
            IwVector3d v = A[k * cols + l];
            for (std::uint32_t i = 0; i <= k; ++i)
                for (std::uint32_t j = 0; j <= l; ++j) {
                    if (i == 0 && j == 0) continue;
                    v = v - values[(k - i) * cols + (l - j)] * (Binomial(k, i) * Binomial(l, j) * W[i * cols + j]);
                }
            values[k * cols + l] = v * (1.0 / W[0]);
        }
    return 1000;
}

// Computes points only, at every pair of the two parameter lists. The basis is found once per list
// entry: 100 by 100 points take 200 basis evaluations rather than 20,000.
std::uint32_t IwBSplineSurface::EvaluateOwnGrid(const std::vector<double>& as, const std::vector<double>& bs,
                                                IwVector3d* points) const {
    const std::uint32_t p = data.degreeU, q = data.degreeV;
    const std::uint32_t nu = data.GetPoleCount(0), nv = data.GetPoleCount(1);
    // One basis per row and per column: spans and the p + 1 (q + 1) values.
    std::vector<std::uint32_t> spanA(as.size()), spanB(bs.size());
    std::vector<double> basisA(as.size() * (p + 1)), basisB(bs.size() * (q + 1));
    BasisTable table;
    for (std::size_t i = 0; i < as.size(); ++i) {
        // At a knot the span to its right is taken, unlike EvaluateOwn, where the caller picks the
        // side.
        spanA[i] = FindSpan(flatKnots[0], p, nu, as[i], false);
        BasisDerivatives(flatKnots[0], spanA[i], as[i], p, 0, table);
        // The table is reused for the next parameter, so its row of values is copied out, p + 1
        // entries per parameter.
        for (std::uint32_t k = 0; k <= p; ++k) basisA[i * (p + 1) + k] = table[0][k];
    }
    for (std::size_t j = 0; j < bs.size(); ++j) {
        spanB[j] = FindSpan(flatKnots[1], q, nv, bs[j], false);
        BasisDerivatives(flatKnots[1], spanB[j], bs[j], q, 0, table);
        for (std::uint32_t k = 0; k <= q; ++k) basisB[j * (q + 1) + k] = table[0][k];
    }
    const bool rational = data.weights.GetSize() != 0;
    for (std::size_t i = 0; i < as.size(); ++i)
        for (std::size_t j = 0; j < bs.size(); ++j) {
            IwVector3d sum{0, 0, 0};
            double weight = 0.0;
            for (std::uint32_t k = 0; k <= p; ++k) {
                // Index of the first pole the patch uses in this row; l then steps along V.
                const std::uint32_t row = (spanA[i] - p + k) * nv + spanB[j] - q;
                const double nk = basisA[i * (p + 1) + k];
                for (std::uint32_t l = 0; l <= q; ++l) {
                    const double f = nk * basisB[j * (q + 1) + l];
                    const double w = rational ? data.weights[row + l] : 1.0;
                    sum = sum + data.poles[row + l] * (f * w);
                    weight += f * w;
                }
            }
            // Stops at the first point without a positive weight sum, so points may already be
            // partly filled when 1001 is returned.
            if (rational && !(weight > 0.0)) return 1001;
            // Rows follow as and columns follow bs, so the caller's array must hold as.size() *
            // bs.size() points.
            points[i * bs.size() + j] = rational ? sum * (1.0 / weight) : sum;
        }
    return 1000;
}

// The copy is built from the definition alone, so its flatKnots are expanded afresh and its
// parametrisation starts as the own one.
IwSurface* IwBSplineSurface::MakeCopy(IwContext* into) const { return new (into) IwBSplineSurface(data); }

std::uint32_t IwBSplineSurface::TransformOwn(const IwAffine3d& map) {
    // A B-spline is affinely invariant: its poles carry the map.
    for (std::uint32_t i = 0; i < data.poles.GetSize(); ++i) data.poles[i] = map.Point(data.poles[i]);
    // Weights and knots stay as they are: the poles are plain points, and the weighted average of
    // mapped points is the mapped average.
    return 1000;
}

/*
 * Checks, stores and evaluates a B-spline curve given by poles, optional weights and knots with
 * multiplicities. Both creation routes and SetDefinition pass Validate before Store, which keeps
 * the definition and expands its knots into flatKnots, the repeated form that span search and
 * basis evaluation index. A point or derivative comes from FindSpan, then the basis table, then a
 * sum over the degree + 1 poles of that span, with a quotient step when there are weights. While
 * hasControlData is false, evaluation and the data readers answer 1001, so the flag, data and
 * flatKnots must change together.
 */
#include "iw/geometry/IwBSplineCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "iw/geometry/IwBSplineBasis.h"

namespace {
// Sizes both sides of the basis table on the stack, so Validate has to refuse a higher degree
// before any evaluation.
constexpr std::uint32_t kMaxDegree = palvex::detail::kIwMaxBSplineDegree;

// The span index i, p <= i < poleCount, whose knot interval holds u; at a
// knot, the span that ends there when fromLeft is set. Below the first span
// its polynomial extends the curve, above the last one likewise.
std::uint32_t FindSpan(const IwTA<double>& knots, std::uint32_t p, std::uint32_t poleCount, double u, bool fromLeft) {
    const double* const U = knots.GetData();
    // One past U[poleCount], so the searches can find the knot that closes the last span.
    const double* const end = U + poleCount + 1;
    const double lo = U[p], hi = U[poleCount];
    // The last knot equal to lo starts the first non-empty span; the first
    // equal to hi ends the last one.
    auto onPoles = [&](const double* at) {
        // The knot found closes the span, hence the step back by one. With degree 2, four poles
        // and knots 0 0 0 1 2 2 2, u = 1 finds index 4 and gives span 3 (1 to 2); from the left it
        // finds index 3 and gives span 2 (0 to 1).
        return std::clamp<std::uint32_t>(static_cast<std::uint32_t>(at - U) - 1, p, poleCount - 1);
    };
    if (fromLeft ? u <= lo : u < lo) return onPoles(std::upper_bound(U + p, end, lo));
    if (fromLeft ? u > hi : u >= hi) return onPoles(std::lower_bound(U + p, end, hi));
    const double* const next = fromLeft ? std::lower_bound(U + p, end, u) : std::upper_bound(U + p, end, u);
    // Validated data has a span; the clamp keeps every index on the poles.
    return onPoles(next);
}

using Table = double[kMaxDegree + 1][kMaxDegree + 1];

void BasisDerivatives(const double* U, std::uint32_t span, double u, std::uint32_t p, std::uint32_t n, Table& ders) {
    palvex::detail::IwBasisDerivatives(U, span, u, p, n, ders);
}

bool Finite(const IwVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
}  // namespace

std::uint32_t IwBSplineCurve::Validate(std::uint32_t dimension, const IwBSplineCurveDefinition& d) {
    // The checks build on each other: the degree is bounded before degree + 1 is used, and the
    // array sizes are matched before one index reads both knots and multiplicities.
    if (dimension != 2 && dimension != 3) return 1007;
    if (d.form > kMaxForm) return 1007;
    if (d.degree == 0 || d.degree > kMaxDegree) return 1007;
    const std::uint32_t poles = d.poles.GetSize();
    if (poles < d.degree + 1) return 1007;
    if (d.knots.GetSize() < 2 || d.knots.GetSize() != d.multiplicities.GetSize()) return 1007;
    if (d.weights.GetSize() != 0 && d.weights.GetSize() != poles) return 1007;
    // 64 bits wide, so that large multiplicity lists cannot wrap round to the expected total.
    std::uint64_t sum = 0;
    for (std::uint32_t i = 0; i < d.knots.GetSize(); ++i) {
        if (!std::isfinite(d.knots[i])) return 1007;
        // Written as a negated comparison so that equal knots fail as well; a repeated knot
        // belongs in its multiplicity.
        if (i > 0 && !(d.knots[i] > d.knots[i - 1])) return 1007;
        if (d.multiplicities[i] == 0 || d.multiplicities[i] > d.degree + 1) return 1007;
        sum += d.multiplicities[i];
    }
    if (sum != static_cast<std::uint64_t>(poles) + d.degree + 1) return 1007;
    if (!palvex::detail::IwKnotsHaveRange(d.knots.GetData(), d.multiplicities.GetData(), d.knots.GetSize(), d.degree,
                                          poles))
        return 1007;
    for (std::uint32_t i = 0; i < poles; ++i)
        if (!Finite(d.poles[i])) return 1007;
    for (std::uint32_t i = 0; i < d.weights.GetSize(); ++i)
        if (!std::isfinite(d.weights[i]) || !(d.weights[i] > 0.0)) return 1007;
    return 1000;
}

std::uint32_t IwBSplineCurve::CreateFromKnots(IwContext* context, std::uint32_t dimension,
                                              const IwBSplineCurveDefinition& definition, IwBSplineCurve*& curve) {
    curve = nullptr;
    const std::uint32_t status = Validate(dimension, definition);
    if (status != 1000) return status;
    curve = new (context) IwBSplineCurve(dimension, definition);
    return curve != nullptr ? 1000 : 1006;
}

std::uint32_t IwBSplineCurve::CreateFromKnots(IwContext* context, std::uint32_t dimension, std::uint32_t degree,
                                              const IwTA<IwVector3d>& poles, std::uint32_t form,
                                              const IwTA<std::uint32_t>& multiplicities, const IwTA<double>& knots,
                                              std::uint32_t flag, const IwTA<double>* weights,
                                              IwBSplineCurve*& curve) {
    curve = nullptr;
    if (flag > 1) return 1007;
    IwBSplineCurveDefinition d;
    d.degree = degree;
    d.poles = poles;
    d.form = form;
    d.multiplicities = multiplicities;
    d.knots = knots;
    if (weights != nullptr) d.weights = *weights;
    // With flag 0 a pole given as (4, 2, 0) with weight 2 is stored as the point (2, 1, 0), the
    // form EvaluateOwn expects because it multiplies by the weight itself.
    if (flag == 0 && d.weights.GetSize() != 0) {
        // The weights are checked before they divide anything.
        const std::uint32_t status = Validate(dimension, d);
        if (status != 1000) return status;
        for (std::uint32_t i = 0; i < d.poles.GetSize(); ++i) d.poles[i] = d.poles[i] * (1.0 / d.weights[i]);
    }
    // Checks the data again after the division: a tiny weight can push a finite coordinate to
    // infinity, and that answers 1007.
    return CreateFromKnots(context, dimension, d, curve);
}

IwBSplineCurve::IwBSplineCurve(std::uint32_t dimension) noexcept : IwCurve(dimension) {}

IwBSplineCurve::IwBSplineCurve(std::uint32_t dimension, const IwBSplineCurveDefinition& definition)
    : IwCurve(dimension) {
    Store(definition);
    ResetParametrisation();
}

void IwBSplineCurve::Store(const IwBSplineCurveDefinition& definition) {
    data = definition;
    // A plane curve keeps z at zero whatever the caller passed, so evaluation can use the same
    // three-component sums for both dimensions.
    if (GetDimension() == 2)
        for (std::uint32_t i = 0; i < data.poles.GetSize(); ++i) data.poles[i].z = 0;
    // Knots 0, 1, 2 with multiplicities 3, 1, 3 become 0 0 0 1 2 2 2. The old list is emptied
    // first because Store also serves redefinition.
    flatKnots.RemoveAll();
    for (std::uint32_t i = 0; i < data.knots.GetSize(); ++i)
        for (std::uint32_t m = 0; m < data.multiplicities[i]; ++m) flatKnots.Add(data.knots[i]);
    hasControlData = true;
}

void IwBSplineCurve::ReleaseControlData() noexcept {
    // Without control data the definition is the default one, so GetDegree answers 0 and
    // IsRational false.
    hasControlData = false;
    data = IwBSplineCurveDefinition{};
    flatKnots.RemoveAll();
}

IwBSplineCurve::~IwBSplineCurve() = default;
std::uint32_t IwBSplineCurve::GetTypeId() const { return kTypeId; }
bool IwBSplineCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }
std::uint32_t IwBSplineCurve::GetDegree() const { return data.degree; }
// The presence of weights decides, not their values: a curve with all weights 1 still counts as
// rational and takes the quotient path.
bool IwBSplineCurve::IsRational() const { return data.weights.GetSize() != 0; }

std::uint32_t IwBSplineCurve::GetDefinition(IwBSplineCurveDefinition& definition) const {
    if (!hasControlData) return 1001;
    definition = data;
    return 1000;
}

std::uint32_t IwBSplineCurve::GetControlPoints(IwTA<IwVector3d>& poles) const {
    if (!hasControlData) return 1001;
    poles = data.poles;
    return 1000;
}

std::uint32_t IwBSplineCurve::GetControlPointCount() const { return hasControlData ? data.poles.GetSize() : 0; }

std::uint32_t IwBSplineCurve::RebuildBSpline() { return hasControlData ? 1000 : 1001; }

std::uint32_t IwBSplineCurve::SetDefinition(const IwBSplineCurveDefinition& definition) {
    NotifyChange(3);
    const std::uint32_t status = Validate(GetDimension(), definition);
    // A refused definition returns before Store, so the poles and flatKnots in use stay as they
    // were.
    if (status != 1000) return status;
    Store(definition);
    ResetParametrisation();
    NotifyChange(4);
    return 1000;
}

IwExtent1d IwBSplineCurve::GetOwnInterval() const {
    if (!hasControlData) return IwExtent1d{};
    // Knots before index degree and after index pole count only shape the end basis functions;
    // they lie outside the curve's interval when the ends are not fully repeated.
    return {flatKnots[data.degree], flatKnots[data.poles.GetSize()]};
}

std::uint32_t IwBSplineCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    if (!hasControlData) return 1001;
    // Keeps n within the local arrays a and w, which have one entry per order.
    if (n > kMaxDerivativeOrder) return 1007;
    const std::uint32_t p = data.degree, count = data.poles.GetSize();
    const std::uint32_t span = FindSpan(flatKnots, p, count, u, fromLeft);
    Table ders;
    BasisDerivatives(flatKnots.GetData(), span, u, p, n, ders);
    // Above the degree every derivative of the pieces vanishes.
    const std::uint32_t top = std::min(n, p);
    const bool rational = IsRational();
    // The span's p + 1 poles begin at span - p; FindSpan keeps the span from p to count - 1, so
    // both ends of this window are on the array.
    const IwVector3d* const poles = data.poles.GetData() + (span - p);
    const double* const weights = rational ? data.weights.GetData() + (span - p) : nullptr;
    IwVector3d a[kMaxDerivativeOrder + 1];
    double w[kMaxDerivativeOrder + 1];
    // Cleared up to n, not top: the orders above the degree are returned as zero, or read as zero
    // by the quotient step.
    for (std::uint32_t k = 0; k <= n; ++k) {
        a[k] = IwVector3d{0, 0, 0};
        w[k] = 0.0;
    }
    for (std::uint32_t k = 0; k <= top; ++k)
        for (std::uint32_t j = 0; j <= p; ++j) {
            const double weight = rational ? weights[j] : 1.0;
            a[k] = a[k] + poles[j] * (ders[k][j] * weight);
            w[k] += ders[k][j] * weight;
        }
    if (!rational) {
        for (std::uint32_t k = 0; k <= n; ++k) values[k] = a[k];
        return 1000;
    }
    // C(k) = (A(k) - sum_i binom(k, i) w(i) C(k - i)) / w(0)
    for (std::uint32_t k = 0; k <= n; ++k) {
        // Runs to n even above the degree, since a quotient of polynomials still has derivatives
        // there. It reads the lower orders already written to values, so k must ascend.
        IwVector3d v = a[k];
        double binom = 1.0;
        for (std::uint32_t i = 1; i <= k; ++i) {
            // Builds each binomial from the one before: for k = 3 it goes 3, 3, 1.
            binom = binom * static_cast<double>(k - i + 1) / static_cast<double>(i);
            v = v - values[k - i] * (binom * w[i]);
        }
        values[k] = v * (1.0 / w[0]);
    }
    return 1000;
}

IwCurve* IwBSplineCurve::MakeCopy(IwContext* into) const {
    // A curve without control data is copied as such, since an empty definition has no knots to
    // take an interval from.
    if (!hasControlData) return new (into) IwBSplineCurve(GetDimension());
    return new (into) IwBSplineCurve(GetDimension(), data);
}

std::uint32_t IwBSplineCurve::TransformOwn(const IwAffine3d& map) {
    if (!hasControlData) return 1001;
    // A B-spline is affinely invariant: its poles carry the map.
    for (std::uint32_t i = 0; i < data.poles.GetSize(); ++i) data.poles[i] = map.Point(data.poles[i]);
    // The weights need no change because the poles are stored as points, not multiplied by their
    // weights.
    return 1000;
}

std::uint32_t IwBSplineCurve::GetOwnBreaks(IwTA<double>& breaks) const {
    if (!hasControlData) return 1001;
    breaks.RemoveAll();
    const IwExtent1d own = GetOwnInterval();
    // Degree 2 with single knots 0 to 6 has four poles and the interval 2 to 4, so the breaks are
    // 2, 3 and 4. The limits are copies of knots, so exact comparison keeps both ends.
    for (std::uint32_t i = 0; i < data.knots.GetSize(); ++i)
        if (data.knots[i] >= own.min && data.knots[i] <= own.max) breaks.Add(data.knots[i]);
    return 1000;
}

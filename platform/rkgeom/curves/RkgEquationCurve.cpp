/*
 * Evaluates curves whose three coordinates are expression trees of 1D functions, with exact
 * derivatives, and bounds them in a box. Evaluate picks a routine by kind; fractions and
 * combinations call it again on their operands with the same order, while SlopeBound and IsFinite
 * walk the tree in the same way. A point that has no value travels up as NaN, since Evaluate
 * returns nothing, and EvaluateImplicit turns it into a status. The bounding box joins both
 * halves: sampled values, widened by slope bounds. MakeEquationCurve checks the functions and the
 * interval before it builds a curve, whereas the constructor itself checks nothing.
 */
#include "rkgeom/curves/RkgEquationCurve.h"

#include <cmath>
#include <numbers>

#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkgTransformation.h"

namespace {

// Sizes the stack buffers of the composite evaluators, so each of them must compare the order with
// it before it writes to one.
constexpr std::uint32_t kMaxComposite = RkgMathFunction1d::kMaxCompositeOrder;

// Fills order + 1 entries even when the order is above the composite limit, so the caller's array
// must have that length whatever the outcome.
void FillUndefined(std::uint32_t order, double* out) noexcept {
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = std::nan("");
    }
}

// Row k of Pascal's triangle into row[0..k].
void Binomials(std::uint32_t k, double* row) noexcept {
    row[0] = 1.0;
    // Each entry follows from the one before: for k = 4 the row runs 1, 1*4/1 = 4, 4*3/2 = 6,
    // 6*2/3 = 4, 4*1/4 = 1. Up to k = 31 every product is an integer that a double holds exactly,
    // so the divisions leave no rounding error.
    for (std::uint32_t i = 1; i <= k; ++i) {
        row[i] = row[i - 1] * static_cast<double>(k - i + 1) / static_cast<double>(i);
    }
}

// The fallback depends on the kind: a fraction passes 1, so that a missing factor changes nothing,
// and a combination passes 0, so that an operand without a coefficient adds nothing.
double CoefficientOr(const RkgArray<double>& values, std::uint32_t index, double fallback) noexcept {
    return index < values.size ? values.data[index] : fallback;
}

// q = (a n) / (b d) by the quotient rule: q^(k) = (a n^(k) - sum_i C(k, i)
// b d^(i) q^(k - i)) / (b d).
void EvaluateFraction(const RkgMathFunction1d& f, double s, std::uint32_t order, double* out) noexcept {
    if (order > kMaxComposite || f.operands.size() < 2) {
        FillUndefined(order, out);
        return;
    }
    double n[kMaxComposite + 1];
    double d[kMaxComposite + 1];
    f.operands[0].Evaluate(s, order, n);
    f.operands[1].Evaluate(s, order, d);
    const double a = CoefficientOr(f.coefficients, 0, 1.0);
    const double b = CoefficientOr(f.coefficients, 1, 1.0);
    // Every order divides by this product, so one test ahead of the loop serves them all; it
    // catches a zero factor as well as a zero of the denominator function.
    if (d[0] * b == 0.0) {
        FillUndefined(order, out);
        return;
    }
    double row[kMaxComposite + 1];
    // Orders must rise, as each one uses the quotients already in out. For s / (1 + s) at s = 1, n
    // is 1, 1 and d is 2, 1: out[0] = 1/2 and out[1] = (1 - 1 * 1/2) / 2 = 1/4.
    for (std::uint32_t k = 0; k <= order; ++k) {
        Binomials(k, row);
        double value = a * n[k];
        for (std::uint32_t i = 1; i <= k; ++i) {
            value -= row[i] * b * d[i] * out[k - i];
        }
        out[k] = value / (b * d[0]);
    }
}

// h = a + A atan(g), g = B cos(w s + p): h' = A g' r with r = 1 / (1 + g^2),
// whose derivatives follow from r (1 + g^2) = 1.
void EvaluateArctanCos(const RkgMathFunction1d& f, double s, std::uint32_t order, double* out) noexcept {
    if (order > kMaxComposite) {
        FillUndefined(order, out);
        return;
    }
    double g[kMaxComposite + 2];
    double scale = f.factor;
    for (std::uint32_t k = 0; k <= order; ++k) {
        // Each derivative of a cosine is the cosine a quarter turn further on, times the
        // frequency; scale gathers those powers.
        g[k] = scale * std::cos(f.frequency * s + f.phase + k * std::numbers::pi / 2.0);
        scale *= f.frequency;
    }
    double row[kMaxComposite + 1];
    double p[kMaxComposite + 1];
    double r[kMaxComposite + 1];
    // Only order - 1 derivatives of r are needed, because h' already holds one derivative of g. At
    // order 0 the loop is skipped and r stays unset, which is fine as the last loop is skipped
    // too.
    for (std::uint32_t k = 0; k < order; ++k) {
        Binomials(k, row);
        double square = 0.0;
        for (std::uint32_t i = 0; i <= k; ++i) {
            square += row[i] * g[i] * g[k - i];
        }
        // p holds the derivatives of 1 + g^2 by the product rule; the constant 1 counts at k = 0
        // alone. Hence p[0] is at least 1 for a finite g, and the division by it below cannot
        // fail.
        p[k] = (k == 0 ? 1.0 : 0.0) + square;
        double value = k == 0 ? 1.0 : 0.0;
        for (std::uint32_t i = 1; i <= k; ++i) {
            value -= row[i] * p[i] * r[k - i];
        }
        r[k] = value / p[0];
    }
    out[0] = f.offset + f.amplitude * std::atan(g[0]);
    // Leibniz's rule on g' r, shifted by one order: k = 0 gives out[1] = A g' / (1 + g^2). Written
    // as k + 1 <= order because order - 1 would wrap round at order 0.
    for (std::uint32_t k = 0; k + 1 <= order; ++k) {
        Binomials(k, row);
        double value = 0.0;
        for (std::uint32_t i = 0; i <= k; ++i) {
            value += row[i] * g[i + 1] * r[k - i];
        }
        out[k + 1] = f.amplitude * value;
    }
}

void EvaluateCombination(const RkgMathFunction1d& f, double s, std::uint32_t order, double* out) noexcept {
    if (order > kMaxComposite) {
        FillUndefined(order, out);
        return;
    }
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = 0.0;
    }
    // Operands write into their own buffer, since Evaluate overwrites its output and would wipe
    // the running sum. An operand's NaN spreads to the sum even under a coefficient of 0.
    double values[kMaxComposite + 1];
    for (std::uint32_t i = 0; i < f.operands.size(); ++i) {
        const double c = CoefficientOr(f.coefficients, i, 0.0);
        f.operands[i].Evaluate(s, order, values);
        for (std::uint32_t k = 0; k <= order; ++k) {
            out[k] += c * values[k];
        }
    }
}

double Magnitude(const RkgMathFunction1d& f, double s) noexcept {
    double value = 0.0;
    f.Evaluate(s, 0, &value);
    return std::fabs(value);
}

// |(a N / b D)'| <= |a / b| (|N'| / |D| + |N| |D'| / D^2), with |N| and |D|
// bounded piece by piece from their values at the middles and their slopes.
double FractionSlopeBound(const RkgMathFunction1d& f, double lo, double hi) noexcept {
    if (f.operands.size() < 2) {
        return HUGE_VAL;
    }
    const RkgMathFunction1d& numerator = f.operands[0];
    const RkgMathFunction1d& denominator = f.operands[1];
    const double ratio = std::fabs(CoefficientOr(f.coefficients, 0, 1.0) / CoefficientOr(f.coefficients, 1, 1.0));
    // Short pieces keep the bounds tight: over a long interval the denominator's slope alone could
    // push its lower bound below zero although it has no root there.
    constexpr int kPieces = 64;
    const double half = 0.5 * (hi - lo) / kPieces;
    double bound = 0.0;
    for (int k = 0; k < kPieces; ++k) {
        const double a = lo + (hi - lo) * k / kPieces;
        const double b = lo + (hi - lo) * (k + 1) / kPieces;
        const double mid = a + half;
        const double nSlope = numerator.SlopeBound(a, b);
        const double dSlope = denominator.SlopeBound(a, b);
        // No point of a piece lies further than half from its middle, so a function differs from
        // its middle value by at most slope times half. For 1 / s on [1, 2], the first piece has
        // its middle at 1.0078125 and dMin = 1, which gives the bound 1, the true slope at s = 1.
        const double nMax = Magnitude(numerator, mid) + nSlope * half;
        const double dMin = Magnitude(denominator, mid) - dSlope * half;
        // Written in the negative so that a NaN also ends here. HUGE_VAL means that no finite
        // bound was found, not that a root is certain.
        if (!(dMin > 0.0)) {
            return HUGE_VAL;
        }
        bound = std::fmax(bound, ratio * (nSlope / dMin + nMax * dSlope / (dMin * dMin)));
    }
    return bound;
}

}  // namespace

RkgMathFunction1d RkgMathFunction1d::Polynomial(const RkgArray<double>& c) {
    RkgMathFunction1d f;
    f.coefficients = c;
    return f;
}

RkgMathFunction1d RkgMathFunction1d::Trigonometric(double a, double w, double p, double dc) {
    RkgMathFunction1d f;
    f.kind = kTrigonometric;
    f.amplitude = a;
    f.frequency = w;
    f.phase = p;
    f.offset = dc;
    return f;
}

RkgMathFunction1d RkgMathFunction1d::ArctanCos(double a, double b, double w, double p, double dc) {
    RkgMathFunction1d f;
    f.kind = kArctanCos;
    f.offset = dc;
    f.amplitude = a;
    f.factor = b;
    f.frequency = w;
    f.phase = p;
    return f;
}

RkgMathFunction1d RkgMathFunction1d::Fraction(const RkgMathFunction1d& numerator,
                                              const RkgMathFunction1d& denominator, double numeratorFactor,
                                              double denominatorFactor) {
    RkgMathFunction1d f;
    f.kind = kFraction;
    // The order matters: entry 0 belongs to the numerator and entry 1 to the denominator, as in
    // operands, and the evaluator, the slope bound and IsFinite read them by these positions.
    f.coefficients.Append(numeratorFactor);
    f.coefficients.Append(denominatorFactor);
    f.operands = {numerator, denominator};
    return f;
}

RkgMathFunction1d RkgMathFunction1d::Combination(const RkgArray<double>& c,
                                                 const std::vector<RkgMathFunction1d>& functions) {
    RkgMathFunction1d f;
    f.kind = kCombination;
    f.coefficients = c;
    f.operands = functions;
    return f;
}

void RkgMathFunction1d::Evaluate(double s, std::uint32_t order, double* out) const noexcept {
    switch (kind) {
        case kFraction:
            EvaluateFraction(*this, s, order, out);
            return;
        case kArctanCos:
            EvaluateArctanCos(*this, s, order, out);
            return;
        case kCombination:
            EvaluateCombination(*this, s, order, out);
            return;
        case kTrigonometric: {
            double scale = amplitude;
            for (std::uint32_t k = 0; k <= order; ++k) {
                out[k] = scale * std::cos(frequency * s + phase + k * std::numbers::pi / 2.0) + (k == 0 ? offset : 0.0);
                scale *= frequency;
            }
            return;
        }
        case kPolynomial:
            break;
    }
    // Horner on each derivative: d^k/ds^k sum c_i s^i = sum i!/(i-k)! c_i s^(i-k).
    for (std::uint32_t k = 0; k <= order; ++k) {
        double value = 0.0;
        // Runs from the last coefficient down to index k, and not at all if there are no more than
        // k of them, which leaves 0. For 1 + 2s + 3s^2 with k = 1 at s = 2: i = 2 gives 2 * 3 = 6,
        // then i = 1 gives 6 * 2 + 2 = 14, equal to 2 + 6s.
        for (std::uint32_t i = coefficients.size; i-- > k;) {
            double falling = 1.0;
            for (std::uint32_t m = 0; m < k; ++m) {
                falling *= static_cast<double>(i - m);
            }
            value = value * s + falling * coefficients.data[i];
        }
        out[k] = value;
    }
}

double RkgMathFunction1d::SlopeBound(double lo, double hi) const noexcept {
    switch (kind) {
        case kTrigonometric:
            return std::fabs(amplitude * frequency);
        case kArctanCos:
            // |g'| <= |B w| and 1 / (1 + g^2) <= 1.
            return std::fabs(amplitude * factor * frequency);
        case kCombination: {
            double bound = 0.0;
            for (std::uint32_t i = 0; i < operands.size(); ++i) {
                bound += std::fabs(CoefficientOr(coefficients, i, 0.0)) * operands[i].SlopeBound(lo, hi);
            }
            return bound;
        }
        case kFraction:
            return FractionSlopeBound(*this, lo, hi);
        case kPolynomial:
            break;
    }
    // Each term's slope is largest at the interval end furthest from 0, so the bound is the sum of
    // i |c_i| reach^(i-1). For 1 + 2s + 3s^2 on [-2, 1], reach is 2 and the bound 2 + 12 = 14,
    // above the true 10.
    const double reach = std::fmax(std::fabs(lo), std::fabs(hi));
    double bound = 0.0;
    double power = 1.0;
    for (std::uint32_t i = 1; i < coefficients.size; ++i) {
        bound += i * std::fabs(coefficients.data[i]) * power;
        power *= reach;
    }
    return bound;
}

// Tests the numeric fields whatever the kind, so a stray NaN in a field that the kind does not use
// rejects the function as well.
bool RkgMathFunction1d::IsFinite() const noexcept {
    for (std::uint32_t i = 0; i < coefficients.size; ++i) {
        if (!std::isfinite(coefficients.data[i])) {
            return false;
        }
    }
    if (kind == kFraction && (operands.size() != 2 || CoefficientOr(coefficients, 1, 1.0) == 0.0)) {
        return false;
    }
    if (kind == kCombination && operands.size() != coefficients.size) {
        return false;
    }
    for (const RkgMathFunction1d& operand : operands) {
        if (!operand.IsFinite()) {
            return false;
        }
    }
    return std::isfinite(amplitude) && std::isfinite(frequency) && std::isfinite(phase) && std::isfinite(offset) &&
           std::isfinite(factor);
}

RkgEquationCurve::RkgEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                                   const RkgMathFunction1d& z)
    : RkgCurve(3), functions{x, y, z} {
    SetParam(RkgParam1d(range));
}

RkgEquationCurve::~RkgEquationCurve() = default;

// Gives points in the curve's own space, before its transformation. On failure, out holds the
// orders before the bad one and that one's non-finite values; later entries are left untouched.
std::int32_t RkgEquationCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    // Most derivatives taken (stack buffers), as for the other referenced kinds.
    constexpr std::uint32_t kMaxOrder = 31;
    if (order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    double values[3][kMaxOrder + 1];
    for (int c = 0; c < 3; ++c) {
        functions[c].Evaluate(s, order, values[c]);
    }
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = Point3(values[0][k], values[1][k], values[2][k]);
        // A fraction's zero denominator.
        if (!std::isfinite(out[k].x) || !std::isfinite(out[k].y) || !std::isfinite(out[k].z)) {
            return RkgStatusUndefined;
        }
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgEquationCurve::CreateCopy() const {
    return new RkgEquationCurve(*this);
}

std::int32_t RkgEquationCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    const double s0 = MapParameter(range.min);
    const double s1 = MapParameter(range.max);
    // The map may reverse direction, so the ends are put in order before sampling and before the
    // slope bounds.
    const double lo = std::fmin(s0, s1);
    const double hi = std::fmax(s0, s1);
    constexpr int kSamples = 64;
    const double half = 0.5 * (hi - lo) / kSamples;
    Box3 local;
    for (int k = 0; k <= kSamples; ++k) {
        Point3 p;
        EvaluateImplicit(lo + (hi - lo) * k / kSamples, 0, 0, &p);
        Box3AddPoint(local, p, k != 0);
    }
    // Between samples a coordinate moves at most its slope bound times half a step.
    const Point3 grow(functions[0].SlopeBound(lo, hi) * half, functions[1].SlopeBound(lo, hi) * half,
                      functions[2].SlopeBound(lo, hi) * half);
    local.min = Point3(local.min.x - grow.x, local.min.y - grow.y, local.min.z - grow.z);
    local.max = Point3(local.max.x + grow.x, local.max.y + grow.y, local.max.z + grow.z);
    const RkgTransformation* transformation = GetTransformationData();
    if (transformation == nullptr) {
        out = local;
        return RkgStatusSuccess;
    }
    // The slope bounds hold along the local axes, so the box is widened first and mapped
    // afterwards. The bits of corner choose the ends: 5 is binary 101, hence max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                       (corner & 4) ? local.max.z : local.min.z);
        Box3AddPoint(out, transformation->TransformPoint(p), corner != 0);
    }
    return RkgStatusSuccess;
}

std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                               const RkgMathFunction1d& z, RkgCountedPtr<RkgCurve>& out) {
    // Cleared first, so that a refused input leaves the caller with null and not with an earlier
    // curve.
    out = nullptr;
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || !x.IsFinite() || !y.IsFinite() || !z.IsFinite()) {
        return RkgStatusBadArgument;
    }
    // NaN and infinite ends were turned away above as bad arguments, so this catches finite ends
    // that are equal or inverted, such as [2, 2]. ComputeBoundingBox, by contrast, accepts a range
    // of a single point.
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    out = new RkgEquationCurve(range, x, y, z);
    return RkgStatusSuccess;
}

std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                               const RkgMathFunction1d& z, RkgCurve*& out) {
    // The type of held selects the counted overload above, so both forms share the same checks and
    // statuses.
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeEquationCurve(range, x, y, z, held); });
}

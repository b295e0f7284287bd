/*
 * Builds and evaluates a curve whose three coordinates are separate functions of one parameter,
 * each a polynomial or a shifted cosine. The factory refuses non-finite input and empty ranges
 * before it constructs anything. Evaluation fills one row of derivatives per coordinate and
 * regroups them into points. The bounding box samples the curve and widens the result by a slope
 * bound, so extremes between samples stay inside.
 */
#include "rkgeom/RkgEquationCurve.h"

#include <cmath>
#include <numbers>

#include "rkgeom/RkgBoxHelpers.h"
#include "rkgeom/RkgTransformation.h"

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

// Writes order + 1 values to out, the function itself first and then its derivatives, so the
// caller's buffer must have that many slots.
void RkgMathFunction1d::Evaluate(double s, std::uint32_t order, double* out) const noexcept {
    if (kind == kTrigonometric) {
        // Each derivative of the cosine adds a quarter turn to the angle and one factor of
        // frequency; the offset survives only in the value. With amplitude 2, frequency 3 and
        // phase 0 at s = 0, the second derivative is 18 cos(pi) = -18.
        double factor = amplitude;
        for (std::uint32_t k = 0; k <= order; ++k) {
            out[k] = factor * std::cos(frequency * s + phase + k * std::numbers::pi / 2.0) + (k == 0 ? offset : 0.0);
            factor *= frequency;
        }
        return;
    }
    // Horner on each derivative: d^k/ds^k sum c_i s^i = sum i!/(i-k)! c_i s^(i-k).
    for (std::uint32_t k = 0; k <= order; ++k) {
        double value = 0.0;
        // The test precedes the decrement, so i runs from the last coefficient down to k, and a
        // derivative above the degree stays 0. For 1 + 2s + 3s^2 at s = 2 and k = 1, value goes 6,
        // then 6 * 2 + 2 = 14.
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
    if (kind == kTrigonometric) {
        return std::fabs(amplitude * frequency);
    }
    // Summing absolute terms at the end farthest from zero gives a bound no slope in the range
    // exceeds. It may be larger than the true maximum, since terms of opposite sign do not cancel.
    const double reach = std::fmax(std::fabs(lo), std::fabs(hi));
    double bound = 0.0;
    double power = 1.0;
    for (std::uint32_t i = 1; i < coefficients.size; ++i) {
        bound += i * std::fabs(coefficients.data[i]) * power;
        power *= reach;
    }
    return bound;
}

bool RkgMathFunction1d::IsFinite() const noexcept {
    for (std::uint32_t i = 0; i < coefficients.size; ++i) {
        if (!std::isfinite(coefficients.data[i])) {
            return false;
        }
    }
    return std::isfinite(amplitude) && std::isfinite(frequency) && std::isfinite(phase) && std::isfinite(offset);
}

RkgEquationCurve::RkgEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                                   const RkgMathFunction1d& z)
    : RkgCurve(3), functions{x, y, z} {
    SetParam(RkgParam1d(range));
}

RkgEquationCurve::~RkgEquationCurve() = default;

std::int32_t RkgEquationCurve::EvaluateImplicit(double s, std::uint32_t order, std::uint8_t, Point3* out) const {
    // Most derivatives taken (stack buffers), as for the other referenced kinds.
    constexpr std::uint32_t kMaxOrder = 31;
    // Checked before the stack rows are filled, because Evaluate has no limit of its own.
    if (order > kMaxOrder) {
        return RkgStatusUndefined;
    }
    double values[3][kMaxOrder + 1];
    for (int c = 0; c < 3; ++c) {
        functions[c].Evaluate(s, order, values[c]);
    }
    for (std::uint32_t k = 0; k <= order; ++k) {
        out[k] = Point3(values[0][k], values[1][k], values[2][k]);
    }
    return RkgStatusSuccess;
}

RkgCurve* RkgEquationCurve::CreateCopy() const {
    return new RkgEquationCurve(*this);
}

std::int32_t RkgEquationCurve::ComputeBoundingBox(const Interval& range, Box3& out) const {
    out = Box3();
    // Written negated so that a NaN end is refused too; a range of a single point passes.
    if (!(range.min <= range.max)) {
        return RkgStatusEmptyInterval;
    }
    // The mapped ends can come out in descending order, so they are sorted before sampling.
    const double s0 = MapParameter(range.min);
    const double s1 = MapParameter(range.max);
    const double lo = std::fmin(s0, s1);
    const double hi = std::fmax(s0, s1);
    constexpr int kSamples = 64;
    // No point lies farther than half a step from a sample. A mapped range of length 64 has step
    // 1, so a slope bound of 2 widens that coordinate by 1 on both sides.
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
    // The samples are taken before the transformation, so the widened box is carried over by its
    // eight corners; the result can be looser than a box around the transformed curve.
    for (int corner = 0; corner < 8; ++corner) {
        const Point3 p((corner & 1) ? local.max.x : local.min.x, (corner & 2) ? local.max.y : local.min.y,
                       (corner & 4) ? local.max.z : local.min.z);
        Box3AddPoint(out, transformation->TransformPoint(p), corner != 0);
    }
    return RkgStatusSuccess;
}

std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                               const RkgMathFunction1d& z, RkgCountedPtr<RkgCurve>& out) {
    // Cleared first, so a refused call leaves no earlier curve in out.
    out = nullptr;
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || !x.IsFinite() || !y.IsFinite() || !z.IsFinite()) {
        return RkgStatusBadArgument;
    }
    if (!(range.min < range.max)) {
        return RkgStatusEmptyInterval;
    }
    out = new RkgEquationCurve(range, x, y, z);
    return RkgStatusSuccess;
}

std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                               const RkgMathFunction1d& z, RkgCurve*& out) {
    return palvex::detail::MakeUncounted(
        out, [&](RkgCountedPtr<RkgCurve>& held) { return MakeEquationCurve(range, x, y, z, held); });
}

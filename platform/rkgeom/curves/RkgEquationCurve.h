#pragma once
// The equation curve (x(s), y(s), z(s)) over its interval, each coordinate a
// 1D function: a polynomial sum c_k s^k, the trigonometric
// amplitude cos(frequency s + phase) + offset, the arctan-cos
// offset + amplitude atan(factor cos(frequency s + phase)) (the format's
// leading term a is the offset), the fraction
// (a N(s)) / (b D(s)) of two functions, or the combination sum c_i f_i(s).
// Derivatives are exact (orders up to 31 for the last three).

#include <cstdint>
#include <vector>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/curves/RkgGeometry.h"

struct PALVEX_API RkgMathFunction1d {
    enum Kind : std::uint8_t { kPolynomial = 0, kTrigonometric = 1, kFraction = 2, kArctanCos = 3, kCombination = 4 };

    // Most derivatives the fraction, arctan-cos and combination take.
    static constexpr std::uint32_t kMaxCompositeOrder = 31;

    Kind kind;
    // Polynomial: c_0, c_1, ... (none: the zero function). Fraction: the
    // numerator and denominator factors a, b. Combination: c_i per operand.
    RkgArray<double> coefficients;
    // Trigonometric and arctan-cos.
    double amplitude;
    double frequency;
    double phase;
    double offset;
    double factor;
    // Fraction: numerator, denominator. Combination: the summed functions.
    std::vector<RkgMathFunction1d> operands;

    RkgMathFunction1d() noexcept
        : kind(kPolynomial), coefficients(), amplitude(0.0), frequency(0.0), phase(0.0), offset(0.0), factor(0.0) {}
    static RkgMathFunction1d Polynomial(const RkgArray<double>& coefficients);
    static RkgMathFunction1d Trigonometric(double amplitude, double frequency, double phase, double offset);
    static RkgMathFunction1d ArctanCos(double amplitude, double factor, double frequency, double phase,
                                       double offset = 0.0);
    static RkgMathFunction1d Fraction(const RkgMathFunction1d& numerator, const RkgMathFunction1d& denominator,
                                      double numeratorFactor = 1.0, double denominatorFactor = 1.0);
    // One coefficient per function (extra ones on either side are ignored).
    static RkgMathFunction1d Combination(const RkgArray<double>& coefficients,
                                         const std::vector<RkgMathFunction1d>& functions);

    // The value and `order` derivatives at s into out[0..order]; NaN where
    // undefined (a zero denominator, an order above the composite limit).
    void Evaluate(double s, std::uint32_t order, double* out) const noexcept;
    // A bound of |f'| over [lo, hi] (infinite where a fraction's denominator
    // may vanish).
    double SlopeBound(double lo, double hi) const noexcept;
    // Finite values and well-formed operands (two for a fraction, with a
    // non-zero denominator factor; one coefficient per combined function).
    bool IsFinite() const noexcept;
};

class PALVEX_API RkgEquationCurve : public RkgCurve {
public:
    RkgEquationCurve(const Interval& range, const RkgMathFunction1d& x, const RkgMathFunction1d& y,
                     const RkgMathFunction1d& z);
    RkgEquationCurve(const RkgEquationCurve&) = default;
    ~RkgEquationCurve() override;

    std::uint32_t GetType() const override { return RkgTypeEquationCurve; }
    // The function of coordinate 0 (x), 1 (y) or 2 (z).
    const RkgMathFunction1d& GetFunction(std::uint32_t coordinate) const noexcept {
        return functions[coordinate < 3 ? coordinate : 2];
    }
    // Samples widened by each coordinate's slope bound: it holds the curve.
    std::int32_t ComputeBoundingBox(const Interval& range, Box3& out) const override;

protected:
    std::int32_t EvaluateImplicit(double s, std::uint32_t order, std::uint8_t leftSide, Point3* out) const override;
    RkgCurve* CreateCopy() const override;
    std::int32_t ApplyTransform(const RkgAxis2Placement& placement, const Point3* scale) override {
        return ComposeTransformation(placement, scale);
    }
    std::int32_t FindFeet(double lo, double hi, const Point3& localPoint, double* parameters,
                          std::uint32_t& count) const override {
        return FindSampledFeet(lo, hi, localPoint, parameters, count);
    }

private:
    RkgMathFunction1d functions[3];
};

// An empty or inverted interval: 9002; a non-finite or malformed function: 9001.
PALVEX_API std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x,
                                          const RkgMathFunction1d& y, const RkgMathFunction1d& z,
                                          RkgCountedPtr<RkgCurve>& out);
PALVEX_API std::int32_t MakeEquationCurve(const Interval& range, const RkgMathFunction1d& x,
                                          const RkgMathFunction1d& y, const RkgMathFunction1d& z, RkgCurve*& out);

/*
 * Checks composite functions of one variable against values written out by hand, and equation
 * curves that use such functions as coordinates. A shared table of cases feeds both sides: the
 * function test walks all of it, the curve test takes its first three entries by index, so their
 * order matters. Derivatives are compared with differences of the next lower derivative. The
 * remaining tests cover a pole inside the interval and functions that must be refused when a curve
 * is made.
 */
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "RkgGeometryTestSupport.h"
#include "rkgeom/curves/RkgEquationCurve.h"

namespace {

// Coefficients stand in ascending powers: {2, 0, 1} is 2 + s^2 and {0, 1} is s.
RkgMathFunction1d Poly(std::initializer_list<double> c) {
    RkgArray<double> coefficients;
    for (double v : c) {
        coefficients.Append(v);
    }
    return RkgMathFunction1d::Polynomial(coefficients);
}

RkgArray<double> Values(std::initializer_list<double> c) {
    RkgArray<double> values;
    for (double v : c) {
        values.Append(v);
    }
    return values;
}

struct FunctionCase {
    const char* name;
    RkgMathFunction1d function;
    double s;
    double value;
};

std::vector<FunctionCase> Cases() {
    // The two trailing numbers scale numerator and denominator, here 3 and 2. At 0.7 that gives
    // 5.1 / 4.98, about 1.0241.
    const RkgMathFunction1d fraction = RkgMathFunction1d::Fraction(Poly({1, 1}), Poly({2, 0, 1}), 3.0, 2.0);
    const RkgMathFunction1d arctan = RkgMathFunction1d::ArctanCos(1.5, 2.0, 0.8, 0.3);
    // This is 2 cos(1.5 s + 0.1) + 0.5, as written out in the combination case.
    const RkgMathFunction1d trig = RkgMathFunction1d::Trigonometric(2, 1.5, 0.1, 0.5);
    return {
        // 3 (1 + s) / (2 (2 + s^2)) at 0.7.
        {"fraction", fraction, 0.7, 3.0 * 1.7 / (2.0 * (2.0 + 0.49))},
        // 1.5 atan(2 cos(0.8 s + 0.3)) at 1.1.
        {"arctan-cos", arctan, 1.1, 1.5 * std::atan(2.0 * std::cos(0.8 * 1.1 + 0.3))},
        {"combination", RkgMathFunction1d::Combination(Values({2.0, -1.0, 0.5}), {trig, fraction, arctan}), 0.4,
         2.0 * (2 * std::cos(1.5 * 0.4 + 0.1) + 0.5) - 3.0 * 1.4 / (2.0 * 2.16) +
             0.5 * 1.5 * std::atan(2.0 * std::cos(0.8 * 0.4 + 0.3))},
        {"fraction of fractions", RkgMathFunction1d::Fraction(fraction, RkgMathFunction1d::Fraction(arctan, Poly({3}))),
         -0.6, (3.0 * 0.4 / (2.0 * 2.36)) / (1.5 * std::atan(2.0 * std::cos(-0.48 + 0.3)) / 3.0)},
    };
}

}  // namespace

TEST(RkgMathFunction1d, CompositeKindsTakeTheirValuesAndExactDerivatives) {
    for (const FunctionCase& c : Cases()) {
        double values[6];
        c.function.Evaluate(c.s, 5, values);
        EXPECT_NEAR(values[0], c.value, 1e-14) << c.name;
        // Each derivative against central differences of the one below.
        const double h = 1e-5;
        double below[6];
        double above[6];
        c.function.Evaluate(c.s - h, 5, below);
        c.function.Evaluate(c.s + h, 5, above);
        for (int k = 1; k <= 5; ++k) {
            const double difference = (above[k - 1] - below[k - 1]) / (2 * h);
            // The tolerance is absolute for small derivatives and relative for large ones.
            EXPECT_NEAR(values[k], difference, 1e-7 * (1.0 + std::fabs(values[k]))) << c.name << " order " << k;
        }
    }
}

TEST(RkgMathFunction1d, ArctanCosPeaksAtItsPhase) {
    // cos = 1 at s = -phase / frequency: the value A atan(B), slope 0.
    const RkgMathFunction1d f = RkgMathFunction1d::ArctanCos(2.0, 3.0, 0.5, 0.25);
    double values[3];
    f.Evaluate(-0.5, 2, values);
    EXPECT_NEAR(values[0], 2.0 * std::atan(3.0), 1e-15);
    EXPECT_NEAR(values[1], 0.0, 1e-15);
    // h'' = A g'' / (1 + g^2) there, g'' = -B w^2.
    EXPECT_NEAR(values[2], 2.0 * (-3.0 * 0.25) / 10.0, 1e-15);
}

TEST(RkgEquationCurve, CompositeFunctionsEvaluateBoundAndFail) {
    const std::vector<FunctionCase> cases = Cases();
    RkgCountedPtr<RkgCurve> curve;
    ASSERT_EQ(MakeEquationCurve(Interval(-1, 3), cases[0].function, cases[1].function, cases[2].function, curve), 0);
    Point3 p;
    ASSERT_EQ(curve->Evaluate(cases[0].s, 0, nullptr, 0, &p), 0);
    EXPECT_NEAR(p.x, cases[0].value, 1e-14);
    // The box bounds every sample (the slope bounds are rigorous).
    Box3 box;
    ASSERT_EQ(curve->ComputeBoundingBox(curve->GetInterval(), box), 0);
    EXPECT_TRUE(std::isfinite(box.max.x) && std::isfinite(box.min.x));
    for (int k = 0; k <= 1000; ++k) {
        // The 1001 samples are 0.004 apart and include both ends; the comparison allows no
        // tolerance.
        const Point3 q = rkgtest::At(*curve, -1.0 + 4.0 * k / 1000.0);
        EXPECT_TRUE(q.x >= box.min.x && q.x <= box.max.x && q.y >= box.min.y && q.y <= box.max.y &&
                    q.z >= box.min.z && q.z <= box.max.z)
            << k;
    }
    // 1 / s has no value at 0.
    RkgCountedPtr<RkgCurve> pole;
    ASSERT_EQ(MakeEquationCurve(Interval(-1, 1), RkgMathFunction1d::Fraction(Poly({1}), Poly({0, 1})), Poly({}),
                                Poly({}), pole),
              0);
    Point3 out[2];
    EXPECT_EQ(pole->Evaluate(0.0, 1, nullptr, 0, out), 9004);
    ASSERT_EQ(pole->Evaluate(0.5, 1, nullptr, 0, out), 0);
    // The derivative of 1 / s is -1 / s^2, which is -4 at 0.5. Success here shows that the failure
    // at 0 belongs to that parameter and not to the curve.
    EXPECT_NEAR(out[1].x, -4.0, 1e-14);
}

TEST(RkgEquationCurve, MalformedCompositeFunctionsAreRefused) {
    const RkgMathFunction1d zero;
    RkgMathFunction1d shortFraction = RkgMathFunction1d::Fraction(Poly({1}), Poly({1}));
    // Removing an operand by hand gives a fraction without a denominator, which the two-argument
    // factory cannot produce.
    shortFraction.operands.pop_back();
    // In order: one coefficient for two operands, a zero denominator scale, a missing operand, a
    // NaN, and an infinity inside an operand, which is found only if the check descends into
    // operands.
    const RkgMathFunction1d bad[] = {
        RkgMathFunction1d::Combination(Values({1.0}), {Poly({1}), Poly({2})}),
        RkgMathFunction1d::Fraction(Poly({1}), Poly({1}), 1.0, 0.0),
        shortFraction,
        RkgMathFunction1d::ArctanCos(1.0, std::nan(""), 1.0, 0.0),
        RkgMathFunction1d::Combination(Values({1.0}), {RkgMathFunction1d::Trigonometric(1, INFINITY, 0, 0)}),
    };
    for (const RkgMathFunction1d& f : bad) {
        RkgCountedPtr<RkgCurve> out;
        // The suspect function sits between two valid ones, so the refusal can only come from it.
        EXPECT_EQ(MakeEquationCurve(Interval(0, 1), zero, f, zero, out), 9001);
        EXPECT_FALSE(out);
    }
}

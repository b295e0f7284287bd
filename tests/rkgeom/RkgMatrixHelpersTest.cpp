/*
 * Checks the determinant, adjugate, inverse and box helpers on inputs with answers that are exact
 * or computed here by a separate route. Matrices are sixteen doubles stored by rows, with a
 * translation in elements 12 to 14. Multiply and LaplaceDeterminant supply the reference results,
 * and outputs are often filled with a marker first, so that a call that should leave them alone
 * can be told from one that writes.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "rkgeom/core/RkgMatrixHelpers.h"

namespace {

using Matrix4 = std::array<double, 16>;

constexpr Matrix4 Identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A value no computation of these tests produces.
constexpr double Untouched = -12345.678;

Matrix4 Filled(double value) {
    Matrix4 m;
    m.fill(value);
    return m;
}

// Starts from zeros because the loop accumulates. The order of the factors counts: a stands on the
// left.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
    Matrix4 product{};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            for (int k = 0; k < 4; ++k) {
                product[4 * r + c] += a[4 * r + k] * b[4 * k + c];
            }
        }
    }
    return product;
}

// Laplace expansion along the first row of a square matrix held by rows,
// independent of the library's own cofactor code.
double LaplaceDeterminant(const std::vector<double>& m, int size) {
    if (size == 1) {
        return m[0];
    }
    double determinant = 0.0;
    for (int column = 0; column < size; ++column) {
        // The minor leaves out row 0 and the current column, keeping the rest by rows, so the
        // recursion can read it the same way. For {1, 2, 3, 4} of size 2 the sum is 1 * 4 - 2 * 3
        // = -2.
        std::vector<double> minor;
        for (int r = 1; r < size; ++r) {
            for (int c = 0; c < size; ++c) {
                if (c != column) {
                    minor.push_back(m[size * r + c]);
                }
            }
        }
        const double sign = column % 2 == 0 ? 1.0 : -1.0;
        determinant += sign * m[column] * LaplaceDeterminant(minor, size - 1);
    }
    return determinant;
}

void ExpectMatrixNear(const Matrix4& actual, const Matrix4& expected, double tolerance) {
    // A tolerance of 0.0 demands equal values but still accepts -0.0 for 0.0.
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

}  // namespace

TEST(Determinant3, ExpandsTheColumnsAlongTheFirstRow) {
    struct Case {
        double columns[9];
        double expected;
    };
    // Each group of three numbers is a column. The first case has the rows (1, 0, 5), (2, 1, 6),
    // (3, 4, 0) and gives 1 * (0 - 24) + 5 * (8 - 3) = 1. In the last the second column is twice
    // the first.
    const Case cases[] = {
        {{1, 2, 3, 0, 1, 4, 5, 6, 0}, 1.0},
        {{0, 1, 4, 1, 2, 3, 5, 6, 0}, -1.0},  // two columns exchanged
        {{2, 0, 0, 0, 3, 0, 0, 0, 4}, 24.0},
        {{1, 2, 3, 2, 4, 6, 7, 8, 9}, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(Determinant3(c.columns), c.expected);
    }
}

TEST(Adjugate4, TimesTheMatrixGivesTheDeterminantTimesIdentity) {
    const Matrix4 matrices[] = {
        {2, -1, 0, 3, 1, 4, -2, 0, 0, 5, 1, -3, 7, 2, -1, 6},
        {1, 2, 3, 4, 0, 1, 5, -2, 3, 0, 2, 1, -4, 1, 0, 2},
        {1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 1, 5, 0, 3, 1},  // singular: the product is 0
    };
    for (const Matrix4& m : matrices) {
        // Gives each matrix a different label: 12, 1 and 21.
        SCOPED_TRACE(m[0] + 10 * m[4]);
        const double determinant = LaplaceDeterminant(std::vector<double>(m.begin(), m.end()), 4);
        // Adjugate4 overwrites its argument, so it works on a copy and m stays available for the
        // products.
        Matrix4 adjugate = m;
        Adjugate4(adjugate.data());
        Matrix4 expected{};
        for (int i = 0; i < 4; ++i) {
            // Elements 0, 5, 10 and 15 are the diagonal.
            expected[5 * i] = determinant;
        }
        // Integer inputs keep every product exact.
        ExpectMatrixNear(Multiply(m, adjugate), expected, 0.0);
        ExpectMatrixNear(Multiply(adjugate, m), expected, 0.0);
    }
}

TEST(InvertMatrix4, InvertsTheIdentityAndATranslation) {
    Matrix4 result = Filled(Untouched);
    EXPECT_EQ(InvertMatrix4(Identity.data(), result.data()), 0);
    ExpectMatrixNear(result, Identity, 0.0);

    Matrix4 translation = Identity;
    translation[12] = 1;
    translation[13] = 2;
    translation[14] = 3;
    Matrix4 expected = Identity;
    expected[12] = -1;
    expected[13] = -2;
    expected[14] = -3;
    result = Filled(Untouched);
    EXPECT_EQ(InvertMatrix4(translation.data(), result.data()), 0);
    ExpectMatrixNear(result, expected, 0.0);
}

TEST(InvertMatrix4, InvertsAnAffineMatrixAlsoInPlace) {
    // Rotation about z by 30 degrees, scaled, with a translation in the bottom row.
    const double c = std::cos(std::numbers::pi / 6);
    const double s = std::sin(std::numbers::pi / 6);
    // The upper block has determinant 2 * 3 * 0.5 = 3, so it is invertible without being a pure
    // rotation.
    const Matrix4 m = {2 * c, 2 * s, 0, 0, -3 * s, 3 * c, 0, 0, 0, 0, 0.5, 0, 4, -5, 6, 1};
    Matrix4 inverse = Filled(Untouched);
    ASSERT_EQ(InvertMatrix4(m.data(), inverse.data()), 0);
    ExpectMatrixNear(Multiply(m, inverse), Identity, 1e-14);

    // A homogeneous term other than 1 scales the inverse.
    Matrix4 scaled = m;
    // The last element of the inverse becomes 1 / 4 and its translation is divided by 4 as well,
    // so a routine that assumed 1 here would fail the product.
    scaled[15] = 4;
    Matrix4 scaledInverse;
    ASSERT_EQ(InvertMatrix4(scaled.data(), scaledInverse.data()), 0);
    ExpectMatrixNear(Multiply(scaled, scaledInverse), Identity, 1e-14);

    // Source and result are the same memory. Equality without tolerance holds only if no input
    // element is overwritten before its last use.
    Matrix4 inPlace = m;
    ASSERT_EQ(InvertMatrix4(inPlace.data(), inPlace.data()), 0);
    ExpectMatrixNear(inPlace, inverse, 0.0);
}

TEST(InvertMatrix4, NoHomogeneousTermAnswers1AndLeavesTheResult) {
    // A term need not be exactly zero to count as none, and the two signs show that its magnitude
    // decides.
    for (const double term : {0.0, 1e-39, -1e-39}) {
        SCOPED_TRACE(term);
        Matrix4 m = Identity;
        m[15] = term;
        Matrix4 result = Filled(Untouched);
        EXPECT_EQ(InvertMatrix4(m.data(), result.data()), 1);
        ExpectMatrixNear(result, Filled(Untouched), 0.0);
    }
}

TEST(InvertMatrix4, SingularBlockAnswers2WithTheAdjugate) {
    // Both have a homogeneous term of 1, so answer 1 does not apply. The first matrix has rank 1
    // and its adjugate is all zeros; the second has a nonzero adjugate, for instance 4 * 1 - 6 * 1
    // = -2 in element 0, and so tells a written adjugate from a cleared result.
    const Matrix4 blocks[] = {
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 1},
        {1, 2, 3, 0, 2, 4, 6, 0, 0, 1, 1, 0, 0, 0, 0, 1},  // rank-2 block
    };
    for (const Matrix4& m : blocks) {
        Matrix4 adjugate = m;
        Adjugate4(adjugate.data());
        Matrix4 result = Filled(Untouched);
        EXPECT_EQ(InvertMatrix4(m.data(), result.data()), 2);
        ExpectMatrixNear(result, adjugate, 0.0);
    }
}

TEST(BoxPointAtFractions, InterpolatesEachAxisBetweenTheCorners) {
    // The lower corner (1, 2, 3) comes first, then the upper (5, 10, 7). A fraction of 0.25 in x
    // gives 1 + 0.25 * 4 = 2. The fractions are exact in binary, which permits comparing without
    // tolerance.
    const double box[6] = {1, 2, 3, 5, 10, 7};
    struct Case {
        double u, v, w;
        double expected[3];
    };
    const Case cases[] = {
        {0.5, 0.5, 0.5, {3, 6, 5}},
        {0, 0, 0, {1, 2, 3}},
        {1, 0, 1, {5, 2, 7}},
        {0.25, 1, 0.75, {2, 10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.u << ", " << c.v << ", " << c.w);
        double result[3] = {Untouched, Untouched, Untouched};
        // The helper returns the pointer it was given, so its result can be used directly in an
        // expression.
        EXPECT_EQ(BoxPointAtFractions(box, result, c.u, c.v, c.w), result);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_EQ(result[axis], c.expected[axis]) << "axis " << axis;
        }
    }
}

TEST(SwapPair, ExchangesTheEnds) {
    double interval[2] = {-1.5, 4.0};
    SwapPair(interval);
    EXPECT_EQ(interval[0], 4.0);
    EXPECT_EQ(interval[1], -1.5);
}

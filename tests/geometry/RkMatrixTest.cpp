/*
 * Pins down the conventions of the 4x4 matrix and its helper functions. Entries are stored column
 * by column, so At(row, column) is index 4 * column + row, the three axes start at 0, 4 and 8, and
 * the translation sits at 12 to 14. Points are multiplied from the right, which makes the right
 * operand of a product act first. Another theme is that operations which can fail report it and
 * leave the target as it was, which the tests check by comparing all the values before and after.
 */
#include "geometry/RkMatrix.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "geometry/GeometryTestSupport.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

using namespace palvex::test;

namespace {

// Maps p to 2p + (1, 2, 3).
RkMatrix ScaleTwoTranslated() {
    RkMatrix m = Diagonal(2.0, 2.0, 2.0);
    m.SetTranslation(1.0, 2.0, 3.0);
    return m;
}

}  // namespace

TEST(RkMatrix, InvertsAffineMatrices) {
    RkMatrix identity;
    ASSERT_TRUE(identity.Invert());
    ExpectMatrixNear(identity, RkMatrix());

    RkMatrix m = ScaleTwoTranslated();
    ASSERT_TRUE(m.Invert());
    RkMatrix expected = Diagonal(0.5, 0.5, 0.5);
    // Solving q = 2p + (1, 2, 3) for p gives 0.5q - (0.5, 1, 1.5), so the translation is scaled as
    // well as negated.
    expected.SetTranslation(-0.5, -1.0, -1.5);
    ExpectMatrixNear(m, expected);

    RkMatrix inverse;
    const RkMatrix source = QuarterTurnZ() * ScaleTwoTranslated();
    ASSERT_TRUE(inverse.Inverse(source));
    ExpectMatrixNear(source * inverse, RkMatrix());
}

TEST(RkMatrix, RefusedInversionLeavesEveryEntry) {
    RkMatrix zeroColumn = ScaleTwoTranslated();
    // Clears the Y axis, which leaves the upper 3x3 part without an inverse.
    zeroColumn.At(0, 1) = zeroColumn.At(1, 1) = zeroColumn.At(2, 1) = 0.0;
    RkMatrix noHomogeneousTerm = ScaleTwoTranslated();
    noHomogeneousTerm[15] = 0.0;
    RkMatrix singularProjective;
    // Indices 3 and 12 make the first and last columns both (1, 0, 0, 1). Two equal columns give a
    // determinant of zero, although the upper 3x3 part alone is still the identity and could be
    // inverted.
    singularProjective[3] = 1.0;
    singularProjective[12] = 1.0;
    for (const RkMatrix& refused : {zeroColumn, noHomogeneousTerm, singularProjective}) {
        RkMatrix copy = refused;
        EXPECT_FALSE(copy.Invert());
        EXPECT_EQ(Values(copy), Values(refused));
        // Inverse into another matrix must not leave a half-written result either, so the target
        // starts with values that are easy to recognise.
        RkMatrix target = Translation(7.0, 8.0, 9.0);
        EXPECT_FALSE(target.Inverse(refused));
        EXPECT_EQ(Values(target), Values(Translation(7.0, 8.0, 9.0)));
    }
}

TEST(RkMatrix, InvertsAProjectiveBottomRowExactly) {
    RkMatrix m;
    // The first column becomes (1, 0, 0, 0.5) and the last (1, 0, 0, 1), so the determinant is 1 *
    // 1 - 1 * 0.5 = 0.5. The matrix can be inverted, but a method that takes the bottom row to be
    // (0, 0, 0, 1) would get it wrong.
    m[3] = 0.5;
    m[12] = 1.0;
    RkMatrix inverse = m;
    ASSERT_TRUE(inverse.Invert());
    ExpectMatrixNear(m * inverse, RkMatrix());
    ExpectMatrixNear(inverse * m, RkMatrix());
}

TEST(RkMatrix, DeterminantExchangesRowsAndSeesZeroColumns) {
    RkMatrix swappedAxes;
    // With X and Y exchanged the first diagonal entry is zero, so elimination has to swap rows,
    // and each swap flips the sign. Forgetting that would give 1 instead of -1.
    swappedAxes.SetAxes(Point3(0, 1, 0), Point3(1, 0, 0), Point3(0, 0, 1));
    RkMatrix zeroFirstColumn;
    zeroFirstColumn[0] = 0.0;
    RkMatrix scaled = Diagonal(2.0, 3.0, 4.0);
    // The translation has no effect on the determinant, which stays 2 * 3 * 4 = 24.
    scaled.SetTranslation(5.0, -6.0, 7.0);
    const struct {
        RkMatrix matrix;
        double determinant;
    } cases[] = {{swappedAxes, -1.0}, {zeroFirstColumn, 0.0}, {scaled, 24.0}, {QuarterTurnZ(), 1.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(c.matrix.Determinant(), c.determinant, kTight);
    }
    // Stricter than the loop: a zero column has to give exactly zero, not merely a small number.
    EXPECT_EQ(zeroFirstColumn.Determinant(), 0.0);
}

TEST(RkMatrix, RotationFromAnglesTurnsXThenYThenZ) {
    // The last row fixes the order. Turning about X takes (0, 1, 0) to (0, 0, 1), and Y then takes
    // that to (1, 0, 0); with Y first the result would be (0, 0, 1).
    const struct {
        double ax, ay, az;
        Point3 from, to;
    } cases[] = {
        {90, 0, 0, {0, 1, 0}, {0, 0, 1}},
        {0, 0, 90, {1, 0, 0}, {0, 1, 0}},
        {0, 90, 0, {0, 0, 1}, {1, 0, 0}},
        {90, 90, 0, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        // Starts from a translation to show that setting the rotation leaves it in place. The
        // point is mapped below with the last argument false, which leaves the translation out.
        RkMatrix m = Translation(1.0, 2.0, 3.0);
        m.RotationFromAngles(c.ax, c.ay, c.az, true);
        Point3 image;
        Matrix4TransformPoint(m, c.from, image, false);
        ExpectPointNear(image, c.to);
        ExpectPointNear(m.GetTranslation(), Point3(1, 2, 3));
    }
    RkMatrix radians;
    radians.RotationFromAngles(0.0, 0.0, M_PI / 2.0, false);
    ExpectMatrixNear(radians, QuarterTurnZ());
}

TEST(RkMatrix, RotationFromZBuildsARightHandedFrame) {
    RkMatrix m = Translation(4, 5, 6);
    ASSERT_TRUE(m.SetRotationFromZ(Point3(0, 0, 1)));
    // The X axis chosen for Z = (0, 0, 1) is (0, 1, 0), not (1, 0, 0). With Y = (-1, 0, 0) the
    // cross product of X and Y is again (0, 0, 1), so the frame is right-handed.
    ExpectPointNear(Point3(m[0], m[1], m[2]), Point3(0, 1, 0));
    ExpectPointNear(Point3(m[4], m[5], m[6]), Point3(-1, 0, 0));
    ExpectPointNear(m.GetTranslation(), Point3(4, 5, 6));

    // The direction need not have unit length; it is divided by its length, here the square root
    // of 14.
    ASSERT_TRUE(m.SetRotationFromZ(Point3(1, 2, 3)));
    EXPECT_NEAR(m.Determinant(), 1.0, kTight);
    const double n = std::sqrt(14.0);
    ExpectPointNear(Point3(m[8], m[9], m[10]), Point3(1 / n, 2 / n, 3 / n));

    const RkMatrix before = m;
    EXPECT_FALSE(m.SetRotationFromZ(Point3(0, 0, 0)));
    EXPECT_EQ(Values(m), Values(before));
}

TEST(RkMatrix, SymmetryReflectsThroughAnyPlane) {
    // The image is p - 2 * ((p - q) . n / (n . n)) * n for a plane through q with normal n. In the
    // third row (p - q) . n is -2 and n . n is 2, so the origin moves by 2n to (2, -2, 0). The
    // last row repeats the first with a normal of length 2 and has to give the same image.
    const struct {
        Point3 point, normal, from, to;
    } cases[] = {
        {{0, 0, 5}, {0, 0, 1}, {1, 2, 3}, {1, 2, 7}},
        {{0, 0, 0}, {1, -1, 0}, {1, 2, 3}, {2, 1, 3}},
        {{2, 0, 0}, {1, -1, 0}, {0, 0, 0}, {2, -2, 0}},
        {{0, 0, 0}, {0, 1, -1}, {1, 2, 3}, {1, 3, 2}},
        {{1, 1, 1}, {1, 1, 1}, {1, 2, 3}, {-1, 0, 1}},
        {{0, 0, 5}, {0, 0, 2}, {1, 2, 3}, {1, 2, 7}},
    };
    for (const auto& c : cases) {
        RkMatrix m;
        // A marker in the bottom row. SetSymmetry must not write there, and the exact images show
        // that mapping a point does not divide by the homogeneous term.
        m[3] = 0.5;
        const double point[3] = {c.point.x, c.point.y, c.point.z};
        const double normal[3] = {c.normal.x, c.normal.y, c.normal.z};
        ASSERT_TRUE(m.SetSymmetry(point, normal));
        Point3 image;
        Matrix4TransformPoint(m, c.from, image, true);
        ExpectPointNear(image, c.to);
        EXPECT_EQ(m[3], 0.5);
    }
}

TEST(RkMatrix, SymmetryRefusesANormalWithoutLength) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double point[3] = {1, 2, 3};
    // Besides the zero vector, a NaN component and a length of 1e-13 are refused. Dividing by such
    // a length would fill the matrix with NaN or magnified rounding error.
    const double normals[][3] = {{0, 0, 0}, {nan, 0, 1}, {1e-13, 0, 0}};
    for (const auto& normal : normals) {
        RkMatrix m = Translation(1, 1, 1);
        EXPECT_FALSE(m.SetSymmetry(point, normal));
        EXPECT_EQ(Values(m), Values(Translation(1, 1, 1)));
    }
}

TEST(RkMatrix, IsEqualComparesTheUpperRowsStrictly) {
    RkMatrix a;
    RkMatrix bottom;
    // Indices 3 and 15 lie in the bottom row, which the comparison leaves out.
    bottom[3] = 7.0;
    bottom[15] = 3.0;
    EXPECT_TRUE(a.IsEqual(bottom, 1e-12));
    // A difference exactly as large as the tolerance already counts as unequal.
    EXPECT_FALSE(a.IsEqual(Translation(0.5, 0, 0), 0.5));
    EXPECT_TRUE(a.IsEqual(Translation(0.4999, 0, 0), 0.5));
    EXPECT_FALSE(a.IsEqual(Translation(0, 0, 0.5), 0.5));
}

TEST(RkMatrix, RemoveScaleKeepsNearUnitVolumes) {
    // Three such factors multiply to a volume of 1.0000005, close enough to 1 that no scale is
    // removed. The call still reports success, and the entries have to stay exactly as they were.
    const double factor = std::cbrt(1.0000005);
    RkMatrix nearUnit = Diagonal(factor, factor, factor);
    nearUnit.SetTranslation(2, 4, 6);
    const RkMatrix before = nearUnit;
    EXPECT_TRUE(nearUnit.RemoveScale());
    EXPECT_EQ(Values(nearUnit), Values(before));

    // The volume is 8, so the scale taken out is its cube root, 2. The translation is divided too,
    // from (2, 4, 6) to (1, 2, 3).
    RkMatrix scaled = QuarterTurnZ() * Diagonal(2, 2, 2);
    scaled.SetTranslation(2, 4, 6);
    EXPECT_TRUE(scaled.RemoveScale());
    RkMatrix expected = QuarterTurnZ();
    expected.SetTranslation(1, 2, 3);
    ExpectMatrixNear(scaled, expected);
}

TEST(RkMatrix, DecomposeGivesPlacementAndScale) {
    // The columns are (0, 2, 0), (-3, 0, 0) and (0, 0, 4). Their lengths are the scales and their
    // directions the axes, while the translation becomes the origin undivided.
    RkMatrix m = QuarterTurnZ() * Diagonal(2, 3, 4);
    m.SetTranslation(1, 2, 3);
    RkgAxis2Placement placement;
    double scale[3] = {};
    ASSERT_TRUE(m.Decompose(placement, scale));
    EXPECT_NEAR(scale[0], 2, kTight);
    EXPECT_NEAR(scale[1], 3, kTight);
    EXPECT_NEAR(scale[2], 4, kTight);
    ExpectPointNear(placement.GetXDirection(), Point3(0, 1, 0));
    ExpectPointNear(placement.GetYDirection(), Point3(-1, 0, 0));
    ExpectPointNear(placement.GetZDirection(), Point3(0, 0, 1));
    ExpectPointNear(placement.GetOrigin(), Point3(1, 2, 3));

    RkMatrix zeroColumn = m;
    zeroColumn[0] = zeroColumn[1] = zeroColumn[2] = 0.0;
    EXPECT_FALSE(zeroColumn.Decompose(placement, nullptr));
}

TEST(RkMatrix, ProductsApplyTheRightOperandFirst) {
    const RkMatrix t = Translation(1, 0, 0);
    const RkMatrix r = QuarterTurnZ();
    // t * r turns (1, 0, 0) to (0, 1, 0) and then shifts it to (1, 1, 0); r * t shifts to (2, 0,
    // 0) first and then turns it to (0, 2, 0).
    ExpectPointNear((t * r) * Point3(1, 0, 0), Point3(1, 1, 0));
    ExpectPointNear((r * t) * Point3(1, 0, 0), Point3(0, 2, 0));

    RkMatrix inPlace = t;
    // The product replaces the left operand.
    Matrix4Multiply(inPlace, r);
    ExpectMatrixNear(inPlace, t * r);
}

TEST(RkMatrix, TransformPointMayWorkInPlace) {
    RkMatrix m = QuarterTurnZ();
    m.SetTranslation(10, 0, 0);
    Point3 p(1, 0, 0);
    // Source and result are the same point, so the old coordinates have to be read before new ones
    // are stored. Writing x = 10 first and then computing y from it would give 10 instead of 1.
    Matrix4TransformPoint(m, p, p, true);
    ExpectPointNear(p, Point3(10, 1, 0));
    Point3 v(1, 0, 0);
    Matrix4TransformPoint(m, v, v, false);
    ExpectPointNear(v, Point3(0, 1, 0));
}

TEST(RkMatrix, IdentityTestIsExact) {
    RkMatrix m;
    EXPECT_TRUE(Matrix4IsIdentity(m));
    // An error of 1e-10 is already too much, since no tolerance applies here.
    m[10] = 1.0000000001;
    EXPECT_FALSE(Matrix4IsIdentity(m));
    Matrix4Identity(m);
    EXPECT_TRUE(Matrix4IsIdentity(m));
}

TEST(RkMatrix, SetFromTransformationRefusesNull) {
    RkMatrix m;
    // A null pointer raises the strong assertion and is not reported through the return value.
    EXPECT_THROW(m.SetFromTransformation(RkgCountedPtr<RkTransformation3d>()), RkStrongAssertFailed);
    const RkgCountedPtr<RkTransformation3d> general(new RkGeneralTransformation3d(Translation(1, 2, 3)));
    EXPECT_TRUE(m.SetFromTransformation(general));
    ExpectPointNear(m.GetTranslation(), Point3(1, 2, 3));
}

TEST(RkMatrix, ComputeBehaviourClassifiesTheMatrix) {
    // Replaces the Y axis. (0.6, 0.8) has length 1, so it sets the shear bit 32 alone; (0.5, 1.0)
    // is about 1.118 long and adds the unequal-scale bit 16, giving 48.
    auto withColumn1 = [](double x, double y) {
        RkMatrix m;
        m[4] = x;
        m[5] = y;
        return m;
    };
    RkMatrix halfTurn;
    halfTurn.RotationFromAngles(0, 0, 180, true);
    RkMatrix homogeneous;
    homogeneous[3] = 0.5;
    const struct {
        const char* name;
        RkMatrix matrix;
        std::uint8_t bits;
    } cases[] = {
        {"identity", RkMatrix(), 0},
        {"translation", Translation(1, 2, 3), 1},
        {"uniform 3", Diagonal(3, 3, 3), 8},
        {"(1, 1, 2)", Diagonal(1, 1, 2), 16},
        {"unit shear", withColumn1(0.6, 0.8), 32},
        {"long shear", withColumn1(0.5, 1.0), 48},
        {"quarter turn", QuarterTurnZ(), 2},
        {"half turn", halfTurn, 0},
        {"mirror of X", Diagonal(-1, 1, 1), 4},
        {"homogeneous", homogeneous, 64},
    };
    for (const auto& c : cases) {
        // Starting from 0xFF shows that the bits are assigned and not merely added to what was
        // there.
        std::uint8_t bits = 0xFF;
        EXPECT_EQ(c.matrix.ComputeBehaviour(false, bits), 0) << c.name;
        EXPECT_EQ(bits, c.bits) << c.name;
    }
}

TEST(RkMatrix, ComputeBehaviourRefusesDegenerateAndOffPlaneMatrices) {
    RkMatrix zeroColumn = Translation(1, 0, 0);
    zeroColumn[5] = 0.0;
    std::uint8_t bits = 0xFF;
    EXPECT_EQ(zeroColumn.ComputeBehaviour(false, bits), -1);
    // The call fails because of the zero Y axis, yet the translation bit has been written, so the
    // output changes even on failure.
    EXPECT_EQ(bits, 1);

    // With the first argument true, a translation out of the XY plane is refused. The flat matrix
    // below passes with 3, the translation bit 1 plus the rotation bit 2.
    const RkMatrix lifted = Translation(1, 2, 3);
    EXPECT_EQ(lifted.ComputeBehaviour(true, bits), -1);
    const RkMatrix flat = QuarterTurnZ() * Translation(1, 2, 0);
    EXPECT_EQ(flat.ComputeBehaviour(true, bits), 0);
    EXPECT_EQ(bits, 3);
}

// The axis scale of the PRC matrix decoding scales columns 0 to 2, rows 0 to
// 2, and leaves the translation and the last row alone.
TEST(RkMatrix, ScaleAxesScalesTheThreeAxisColumns) {
    RkMatrix matrix;
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            // Fills the matrix with 1 to 16 in storage order. All entries are different and none
            // is zero, so a factor applied to the wrong entry shows up.
            matrix.At(r, c) = 4.0 * c + r + 1.0;
        }
    }
    const RkMatrix expected = matrix;
    matrix.ScaleAxes(2.0, -1.0, 0.5);
    const double factors[3] = {2.0, -1.0, 0.5};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            const double factor = c < 3 && r < 3 ? factors[c] : 1.0;
            EXPECT_EQ(matrix.At(r, c), expected.At(r, c) * factor) << r << "," << c;
        }
    }
}

/*
 * Checks the two transformation classes: the Cartesian one, built from a placement, three scale
 * factors and a mirror flag, and the general one, which holds a full matrix. The Cartesian class
 * sums up its state in behaviour bits, and several tests check that these agree with the matrix.
 * Products and matrices give a Cartesian result when the axes stay perpendicular and a general one
 * otherwise. Most checks compare a result with the same points or matrices worked out another way.
 */
#include "geometry/RkTransformation3d.h"

#include <cmath>

#include <gtest/gtest.h>

#include "geometry/GeometryTestSupport.h"
#include "rkgeom/core/RkgCountedPtr.h"

using namespace palvex::test;

namespace {

using Counted = RkgCountedPtr<RkTransformation3d>;

RkgAxis2Placement Placement(const Point3& origin, const Point3& x = {1, 0, 0}, const Point3& y = {0, 1, 0}) {
    RkgAxis2Placement placement;
    placement.Initialize(origin, x, y, 0);
    return placement;
}

RkCartesianTransformation3d Scaled(double sx, double sy, double sz, const RkgAxis2Placement& placement = {}) {
    const double factors[3] = {sx, sy, sz};
    return RkCartesianTransformation3d(placement, factors, false);
}

// 45 degrees about Z.
RkCartesianTransformation3d EighthTurn() {
    // The sine and cosine of 45 degrees are equal, about 0.7071, so one constant fills both axes.
    const double c = std::sqrt(0.5);
    return RkCartesianTransformation3d(Placement({0, 0, 0}, {c, c, 0}, {-c, c, 0}), false, 1.0);
}

RkMatrix MatrixOf(const RkTransformation3d& t) {
    RkMatrix m;
    EXPECT_EQ(t.GetMatrix(m), 0u);
    return m;
}

Point3 Apply(const RkTransformation3d& t, const Point3& p, bool isPoint = true) {
    // TransformPoint works in place, so the coordinates are copied first. With isPoint false they
    // are treated as a direction and the origin is not added.
    double values[3] = {p.x, p.y, p.z};
    EXPECT_EQ(t.TransformPoint(values, isPoint), 0u);
    return Point3(values[0], values[1], values[2]);
}

}  // namespace

TEST(RkCartesianTransformation3d, ScaleAndPlacementSetTheBehaviourBits) {
    // Bit 1 stands for a moved origin, 2 for turned axes, 4 for a mirror, 8 for an equal scale
    // other than 1 and 16 for unequal factors. A mirrored scale of 2 gives 8 + 4 = 12. An origin
    // at 1e-13 still counts as zero, while 1e-11 sets bit 1.
    const struct {
        const char* name;
        RkCartesianTransformation3d transformation;
        std::uint8_t bits;
    } cases[] = {
        {"default", RkCartesianTransformation3d(), 0},
        {"one scale 1", RkCartesianTransformation3d(RkgAxis2Placement(), false, 1.0), 0},
        {"one scale 2", RkCartesianTransformation3d(RkgAxis2Placement(), false, 2.0), 8},
        {"one scale 2 mirrored", RkCartesianTransformation3d(RkgAxis2Placement(), true, 2.0), 12},
        {"(2, 2, 2)", Scaled(2, 2, 2), 8},
        {"(1, 2, 3)", Scaled(1, 2, 3), 16},
        {"(1, 1, 1)", Scaled(1, 1, 1), 0},
        {"origin 1e-13", Scaled(1, 1, 1, Placement({1e-13, 0, 0})), 0},
        {"origin 1e-11", Scaled(1, 1, 1, Placement({1e-11, 0, 0})), 1},
        {"turned", Scaled(1, 1, 1, Placement({0, 0, 0}, {0, 1, 0}, {-1, 0, 0})), 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.transformation.Behaviour(), c.bits) << c.name;
    }
}

TEST(RkCartesianTransformation3d, MatrixScalesAxesAndNegatesZForAMirror) {
    const RkCartesianTransformation3d plain(RkgAxis2Placement(), false, 2.0);
    ExpectMatrixNear(MatrixOf(plain), Diagonal(2, 2, 2));
    EXPECT_FALSE(plain.IsMirror());

    const RkCartesianTransformation3d mirrored(RkgAxis2Placement(), true, 2.0);
    // The mirror turns the z axis round: the factors stay 2 and the last matrix entry becomes -2.
    // GetScale returns the factors with that sign.
    ExpectMatrixNear(MatrixOf(mirrored), Diagonal(2, 2, -2));
    double signedScale[3];
    mirrored.GetScale(signedScale);
    EXPECT_EQ(signedScale[0], 2.0);
    EXPECT_EQ(signedScale[2], -2.0);
    ExpectPointNear(Apply(mirrored, {1, 1, 1}), Point3(2, 2, -2));
}

TEST(RkCartesianTransformation3d, SetMirrorKeepsMatrixAndSignedScale) {
    RkCartesianTransformation3d t = Scaled(1, 1, 1, Placement({1, 2, 3}));
    const RkMatrix before = MatrixOf(t);
    // Setting the mirror also negates the stored third factor, from 1 to -1. The two signs cancel,
    // so the matrix and the signed scale stay as they were. To get a transformation that really
    // reflects, pass the mirror flag to the constructor.
    t.SetMirror(true);
    EXPECT_EQ(t.Behaviour(), 1 | 4);
    EXPECT_EQ(t.Scale()[2], -1.0);
    ExpectMatrixNear(MatrixOf(t), before);
    double signedScale[3];
    t.GetScale(signedScale);
    EXPECT_EQ(signedScale[2], 1.0);
    // Setting the same value again must do nothing; a second negation would bring the stored
    // factor back to 1 and change the matrix.
    t.SetMirror(true);
    EXPECT_EQ(t.Scale()[2], -1.0);
}

TEST(RkCartesianTransformation3d, TransformPointAddsTheOriginToPointsOnly) {
    const RkCartesianTransformation3d t = Scaled(2, 3, 4, Placement({10, 20, 30}, {0, 1, 0}, {-1, 0, 0}));
    // Scaling gives (2, 3, 4). With x along (0, 1, 0) and y along (-1, 0, 0) this turns into (-3,
    // 2, 4), and adding the origin gives (7, 22, 34). The direction on the next line stops before
    // that last step.
    ExpectPointNear(Apply(t, {1, 1, 1}), Point3(7, 22, 34));
    ExpectPointNear(Apply(t, {1, 1, 1}, false), Point3(-3, 2, 4));
    ExpectPointNear(MatrixOf(t) * Point3(1, 1, 1), Point3(7, 22, 34));
}

TEST(RkTransformation3d, ScaleFactorPerClass) {
    EXPECT_EQ(Scaled(1, 3, 2).MaxScale(), 3.0);
    EXPECT_EQ(Scaled(2, 3, 4).IsNonUniformScale(), true);
    EXPECT_NEAR(RkGeneralTransformation3d(Diagonal(2, 2, 2)).MaxScale(), 2.0, kTight);
    RkMatrix flat = Diagonal(1, 1, 0);
    // A flattened matrix still answers 1.0, although its determinant is zero.
    EXPECT_EQ(RkGeneralTransformation3d(flat).MaxScale(), 1.0);
    double uniform = 0.0;
    // The status -1 says that the factors differ, but the output is written all the same, with the
    // largest of them, 3.
    EXPECT_EQ(Scaled(1, 3, 2).GetUniformScale(uniform), -1);
    EXPECT_EQ(uniform, 3.0);
}

TEST(RkTransformation3d, ToleranceIdentityTests) {
    const RkCartesianTransformation3d shifted = Scaled(1, 1, 1, Placement({0.5, 0, 0}));
    const double angle = 1e-6;
    const double scale = 1e-6;
    // The distance limit is inclusive: a shift of exactly 0.5 passes at 0.5 and fails at 0.4999.
    EXPECT_TRUE(shifted.IsIdentity(0.5, angle, scale));
    EXPECT_FALSE(shifted.IsIdentity(0.4999, angle, scale));
    // A mirror is not an identity, however wide the tolerances are.
    EXPECT_FALSE(RkCartesianTransformation3d(RkgAxis2Placement(), true, 1.0).IsIdentity(1.0, 1.0, 1.0));
    const RkCartesianTransformation3d turned = EighthTurn();
    // The angle tolerance is in degrees: a turn of 45 fails at 44 and passes at 45.0001.
    EXPECT_FALSE(turned.IsIdentity(1.0, 44.0, 1.0));
    EXPECT_TRUE(turned.IsIdentity(1.0, 45.0001, 1.0));

    const RkGeneralTransformation3d exact;
    EXPECT_TRUE(exact.IsIdentity(0.0, 0.0, 0.0));
    const RkGeneralTransformation3d nearUnit(Diagonal(1.000001, 1.000001, 1.000001));
    // The factors are off by 1e-6, which lies within a scale tolerance of 1e-5 but outside 1e-7.
    // The angle tolerance can be zero because nothing is turned.
    EXPECT_TRUE(nearUnit.IsIdentity(1e-5, 0.0, 1e-5));
    EXPECT_FALSE(nearUnit.IsIdentity(1e-5, 0.0, 1e-7));
}

TEST(RkTransformation3d, EqualityAcrossClasses) {
    const RkCartesianTransformation3d cartesian = Scaled(1, 2, 3, Placement({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}));
    // Built from the Cartesian one's matrix, so both describe the same mapping. Equality must hold
    // whichever class is asked.
    const RkGeneralTransformation3d general(MatrixOf(cartesian));
    EXPECT_TRUE(cartesian.IsEqual(general, 1e-12));
    EXPECT_TRUE(general.IsEqual(cartesian, 1e-12));

    const RkCartesianTransformation3d moved = Scaled(1, 2, 3, Placement({1, 2, 3.5}, {0, 1, 0}, {-1, 0, 0}));
    EXPECT_FALSE(cartesian.IsEqual(moved, 0.4999));
    EXPECT_TRUE(cartesian.IsEqual(moved, 0.5));
    RkCartesianTransformation3d mirrored = cartesian;
    // The matrix does not change, and the stored third factor goes from 3 to -3, a gap of 6 that
    // lies within the tolerance of 10. The mirror state itself must therefore make the two
    // unequal.
    mirrored.SetMirror(true);
    EXPECT_FALSE(cartesian.IsEqual(mirrored, 10.0));
}

TEST(RkTransformation3d, ComposedWithAppliesThisFirst) {
    const RkCartesianTransformation3d a = Scaled(1, 1, 1, Placement({1, 2, 3}, {0, 1, 0}, {-1, 0, 0}));
    const RkCartesianTransformation3d b = Scaled(2, 2, 2, Placement({0, 5, 0}));
    const RkGeneralTransformation3d g(Translation(0, 0, 7));
    const Point3 p(1, 2, 3);

    // The object the method is called on acts first and the argument second. For p, b gives (2, 9,
    // 6), and a then turns and moves this to (-8, 4, 9).
    const Counted ab(b.ComposedWith(a));
    EXPECT_EQ(ab->GetType(), 1000061u);
    ExpectPointNear(Apply(*ab, p), Apply(a, Apply(b, p)));

    const Counted ag(g.ComposedWith(a));
    // As soon as one side is general the product is general too, even where a Cartesian form would
    // exist, as with this plain shift.
    EXPECT_EQ(ag->GetType(), 1000575u);
    ExpectPointNear(Apply(*ag, p), Apply(a, Apply(g, p)));
    const Counted ga(a.ComposedWith(g));
    EXPECT_EQ(ga->GetType(), 1000575u);
    ExpectPointNear(Apply(*ga, p), Apply(g, Apply(a, p)));
}

TEST(RkTransformation3d, ComposedWithOfAShearingProductIsGeneral) {
    const RkCartesianTransformation3d scale = Scaled(1, 2, 1);
    const RkCartesianTransformation3d turn = EighthTurn();
    // Turning first and then stretching y by 2 gives the columns (c, 2c, 0) and (-c, 2c, 0) with c
    // = 0.7071. Their dot product is 1.5, so the axes are no longer perpendicular and no placement
    // can describe them.
    const Counted scaleAfterTurn(turn.ComposedWith(scale));
    EXPECT_EQ(scaleAfterTurn->GetType(), 1000575u);
    ExpectPointNear(Apply(*scaleAfterTurn, {0, 1, 0}), Point3(-0.70710678118654757, 1.4142135623730951, 0));

    // In the other order the stretch runs along the axes before they turn. They stay
    // perpendicular, so the result is Cartesian, with the bits for turned and unequal.
    const Counted turnAfterScale(scale.ComposedWith(turn));
    ASSERT_EQ(turnAfterScale->GetType(), 1000061u);
    EXPECT_EQ(static_cast<RkCartesianTransformation3d&>(*turnAfterScale).Behaviour(), 2 | 16);
    ExpectPointNear(Apply(*turnAfterScale, {0, 1, 0}), Apply(turn, Apply(scale, {0, 1, 0})));

    RkCartesianTransformation3d target = Scaled(1, 1, 1, Placement({1, 0, 0}));
    const RkMatrix before = MatrixOf(target);
    // A factor of 0 makes the product flat. The operator then leaves the target exactly as it was,
    // which is why the comparison uses a tolerance of 0.
    target *= Scaled(0, 1, 1);
    ExpectMatrixNear(MatrixOf(target), before, 0.0);
    // The operator multiplies on the right, so the newest factor acts on a point first. This is
    // the reverse of ComposedWith, where the argument acts last.
    target *= turn;
    target *= scale;
    ExpectMatrixNear(MatrixOf(target), before * MatrixOf(turn) * MatrixOf(scale));
}

TEST(RkTransformation3d, CombinationKeepsMirrorAndInverse) {
    RkCartesianTransformation3d mirrored(Placement({1, 0, 0}), true, 1.0);
    const RkCartesianTransformation3d turn = EighthTurn();
    // Worked out before the product, because the operator changes the mirrored transformation in
    // place.
    const RkMatrix expected = MatrixOf(mirrored) * MatrixOf(turn);
    mirrored *= turn;
    EXPECT_TRUE(mirrored.IsMirror());
    ExpectMatrixNear(MatrixOf(mirrored), expected);
    RkMatrix* inverse = nullptr;
    ASSERT_EQ(mirrored.GetInverseMatrix(inverse), 0u);
    ExpectMatrixNear(expected * *inverse, RkMatrix());
}

TEST(RkTransformation3d, InverseNeedsAnInvertibleMatrix) {
    RkCartesianTransformation3d flat = Scaled(1, 1, 0);
    double point[3] = {1, 2, 3};
    // A zero factor cannot be undone. The call reports failure and leaves the coordinates
    // untouched, so a caller that ignores the status goes on with the input point.
    EXPECT_EQ(flat.InverseTransformPoint(point, true), 0xFFFFFFFFu);
    EXPECT_EQ(point[0], 1.0);
    EXPECT_EQ(point[2], 3.0);
    RkMatrix* inverse = nullptr;
    EXPECT_EQ(flat.GetInverseMatrix(inverse), 0xFFFFFFFFu);
    EXPECT_EQ(inverse, nullptr);

    RkCartesianTransformation3d scaled(Placement({0, 0, 0}), false, 2.0);
    double p[3] = {2, 0, 0};
    ASSERT_EQ(scaled.InverseTransformPoint(p, true), 0u);
    EXPECT_NEAR(p[0], 1.0, kTight);
    const double four[3] = {4, 4, 4};
    // The new scale must reach the inverse. At scale 2 the point 2 went back to 1; at scale 4 it
    // must go back to 0.5, and an inverse kept from the first call would give 1 again.
    scaled.SetScale(four);
    double q[3] = {2, 0, 0};
    ASSERT_EQ(scaled.InverseTransformPoint(q, true), 0u);
    EXPECT_NEAR(q[0], 0.5, kTight);
}

TEST(RkTransformation3d, CreateFromMatrixPicksTheClass) {
    // Scaling first and turning second keeps the columns perpendicular, so this matrix still fits
    // the Cartesian class despite its unequal factors.
    RkMatrix orthogonal = QuarterTurnZ() * Diagonal(1, 2, 3);
    orthogonal.SetTranslation(4, 5, 6);
    RkMatrix sheared;
    // Entry 4 is the x part of the second column, so the y axis leans towards x.
    sheared[4] = 0.5;
    RkMatrix projective;
    // Entry 3 lies in the bottom row, outside the part that a placement and scale factors can
    // describe.
    projective[3] = 0.25;
    RkMatrix zeroColumn;
    zeroColumn[10] = 0.0;
    const struct {
        const char* name;
        RkMatrix matrix;
        std::uint32_t type;
        std::uint8_t bits;
    } cases[] = {
        {"orthogonal", orthogonal, 1000061, 1 | 2 | 16},
        {"mirror", Diagonal(1, 1, -1), 1000061, 4},
        {"sheared", sheared, 1000575, 0},
        {"projective", projective, 1000575, 0},
    };
    for (const auto& c : cases) {
        const Counted t(RkTransformation3d::CreateFromMatrix(c.matrix));
        ASSERT_TRUE(t) << c.name;
        EXPECT_EQ(t->GetReferenceCount(), 1u);
        EXPECT_EQ(t->GetType(), c.type) << c.name;
        ExpectMatrixNear(MatrixOf(*t), c.matrix);
        // The bits are defined for the Cartesian class alone, and the cast is valid for that type
        // only; the zeros in the general rows are not compared.
        if (c.type == 1000061) {
            EXPECT_EQ(static_cast<RkCartesianTransformation3d&>(*t).Behaviour(), c.bits) << c.name;
        }
    }
    // A column of length zero has no direction to build an axis from, and the creation returns
    // null instead of falling back to the general class.
    EXPECT_EQ(RkTransformation3d::CreateFromMatrix(zeroColumn), nullptr);
}

// The readers' last steps: the placement's bits follow the held placement
// and leave the others alone; the scale's bits are only ever added.
TEST(RkCartesianTransformation3d, BehaviourUpdatesFollowTheHeldPlacementAndFactors) {
    const double c = std::sqrt(0.5);
    struct Row {
        const char* name;
        RkgAxis2Placement placement;
        double factors[3];
        std::uint8_t expected;
    };
    // Each row is built with the mirror on, so bit 4 is part of each expected value and shows that
    // neither update clears it.
    const Row rows[] = {
        {"world", Placement({0, 0, 0}), {1, 1, 1}, 4},
        {"origin inside 1e-12", Placement({1e-13, 0, 0}), {1, 1, 1}, 4},
        {"moved", Placement({0, 0, 1e-11}), {1, 1, 1}, 4 | 1},
        {"turned", Placement({0, 0, 0}, {c, c, 0}, {-c, c, 0}), {1, 1, 1}, 4 | 2},
        {"uniform 2", Placement({0, 0, 0}), {2, 2, 2}, 4 | 8},
        {"uneven", Placement({3, 0, 0}), {1, 2, 1}, 4 | 1 | 16},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RkCartesianTransformation3d transformation(row.placement, row.factors, true);
        // The constructor has already worked out the bits. Running both updates on an unchanged
        // placement and scale must give the same set again.
        transformation.UpdateBehaviourFromPlacement();
        transformation.UpdateBehaviourFromScale();
        EXPECT_EQ(transformation.Behaviour(), row.expected);
    }
}

TEST(RkCartesianTransformation3d, MirrorScaleAndNonUniformTestsReadTheirBits) {
    const double uneven[3] = {1, 2, 3};
    const struct {
        const char* name;
        RkCartesianTransformation3d transformation;
        bool mirrored, scaled, nonUniform;
        // The factors with the mirror sign on the third one. A mirror alone gives -1 there but
        // does not count as scaled, because its size is still 1.
        double scaleVector[3];
    } cases[] = {
        {"identity", RkCartesianTransformation3d(), false, false, false, {1, 1, 1}},
        {"mirror alone", RkCartesianTransformation3d(RkgAxis2Placement(), true, 1.0), true, false, false, {1, 1, -1}},
        {"uniform 2", RkCartesianTransformation3d(RkgAxis2Placement(), false, 2.0), false, true, false, {2, 2, 2}},
        {"uniform 2 mirrored", RkCartesianTransformation3d(RkgAxis2Placement(), true, 2.0), true, true, false,
         {2, 2, -2}},
        {"(1, 2, 3)", RkCartesianTransformation3d(RkgAxis2Placement(), uneven, false), false, true, true, {1, 2, 3}},
        {"(1, 2, 3) mirrored", RkCartesianTransformation3d(RkgAxis2Placement(), uneven, true), true, true, true,
         {1, 2, -3}},
        {"turned and moved", Scaled(1, 1, 1, Placement({1, 2, 3}, {0, 1, 0}, {-1, 0, 0})), false, false, false,
         {1, 1, 1}},
    };
    for (const auto& c : cases) {
        const RkCartesianTransformation3d& t = c.transformation;
        EXPECT_EQ(t.IsMirrored(), c.mirrored) << c.name;
        // The two mirror tests must agree in each row, whichever one a caller uses.
        EXPECT_EQ(t.IsMirrored(), t.IsMirror()) << c.name;
        EXPECT_EQ(t.IsScaled(), c.scaled) << c.name;
        EXPECT_EQ(t.IsNonUniformScale(), c.nonUniform) << c.name;
        double vector[3];
        t.GetScaleVector(vector);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(vector[i], c.scaleVector[i]) << c.name << " factor " << i;
    }
    // Flipping the mirror flips the test and the sign of the third factor only.
    RkCartesianTransformation3d t(RkgAxis2Placement(), uneven, false);
    t.SetMirror(true);
    EXPECT_TRUE(t.IsMirrored());
    double vector[3];
    t.GetScaleVector(vector);
    EXPECT_EQ(vector[2], 3.0) << "the matrix is kept, so the signed third factor is too";
    t.SetMirror(false);
    EXPECT_FALSE(t.IsMirrored());
}

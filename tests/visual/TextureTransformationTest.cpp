// Texture transformations built from 2D parameters, their queries and
// comparison, the 2D angle helper, and the mapping types and operators.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "base/util/RkNumericHelpers.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "visual/materials/RkMappingType.h"
#include "visual/materials/RkTextureTransformation.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

TEST(TextureTransformation, DefaultIsTheIdentity) {
    const RkTextureTransformation a;
    const RkTextureTransformation b;
    for (int i = 0; i < 16; ++i) {
        // In a 4 by 4 matrix the diagonal sits at 0, 5, 10 and 15, the multiples of five.
        EXPECT_EQ(a.GetMatrix()[i], i % 5 == 0 ? 1.0 : 0.0) << i;
    }
    EXPECT_EQ(a.GetTranslationS(), 0.0);
    EXPECT_EQ(a.GetTranslationT(), 0.0);
    EXPECT_EQ(a.GetScaleS(), 1.0);
    EXPECT_EQ(a.GetScaleT(), 1.0);
    EXPECT_EQ(a.GetRotation(), 0.0);
    EXPECT_FALSE(a.GetFlipS());
    EXPECT_FALSE(a.GetFlipT());
    // The identity would serve as a 2D matrix, but Is2D reports a flag that only the 2D
    // constructor or SetMatrix turns on here.
    EXPECT_FALSE(a.Is2D());
    // Two equal matrices differ by exactly 0, which is below even 1e-300.
    for (const double tolerance : {1e-300, 1e-12, 1.0}) {
        EXPECT_TRUE(a.IsEqual(b, tolerance)) << tolerance;
    }
    EXPECT_EQ(a.GetType(), 1001613u);
    EXPECT_TRUE(a.IsOfType(1000040));
    EXPECT_FALSE(a.IsOfType(1000044));
    EXPECT_EQ(a.GetPRCType(), 713u);
}

TEST(TextureTransformation, TwoDimensionalParameters) {
    struct Case {
        double tS, tT, cS, cT, angle, sS, sT;
        bool flipS, flipT;
        double expectedS, expectedT;
    };
    // Elements 12 and 13 hold the resulting translation. In the third case the centre (1, 0) is
    // added first, a quarter turn makes it (0, 1), and taking the centre away again leaves (-1,
    // 1). In the last case the flip also acts after the translation and turns 1 into -1.
    const Case cases[] = {
        {1, 2, 0, 0, 0, 1, 1, false, false, 1, 2},
        {1, 2, 0, 0, 0, 2, 2, false, false, 2, 4},  // the scale acts after the translation
        {0, 0, 1, 0, kPi / 2, 1, 1, false, false, -1, 1},
        {1, 0, 0, 0, 0, 1, 1, true, false, -1, 0},
    };
    for (const Case& c : cases) {
        const RkTextureTransformation t(c.tS, c.tT, c.cS, c.cT, c.angle, c.sS, c.sT, c.flipS, c.flipT);
        // The comparison needs a tolerance because the cosine of kPi / 2 is not exactly zero in
        // floating point.
        EXPECT_NEAR(t.GetMatrix()[12], c.expectedS, 1e-12) << c.tS << " " << c.angle;
        EXPECT_NEAR(t.GetMatrix()[13], c.expectedT, 1e-12) << c.tS << " " << c.angle;
        EXPECT_TRUE(t.Is2D());
        EXPECT_EQ(t.GetFlipS(), c.flipS);
    }

    // Only the size of a scale counts: -3 acts as 3 and does not mirror. Mirroring has to be asked
    // for with the flip arguments.
    const RkTextureTransformation negative(0, 0, 0, 0, 0, -3, 1, false, false);
    EXPECT_EQ(negative.GetScaleS(), 3.0);
    EXPECT_FALSE(negative.GetFlipS());
    EXPECT_GT(negative.GetMatrix()[0], 0.0);

    const RkTextureTransformation flipped(0, 0, 0, 0, 0, 2, 1, true, false);
    EXPECT_LT(flipped.GetMatrix()[0], 0.0);
    EXPECT_EQ(flipped.GetScaleS(), 2.0);
    // The rotation is read back from the matrix. The flipped S axis points the other way, so it
    // reads as half a turn.
    EXPECT_NEAR(flipped.GetRotation(), kPi, 1e-12);

    const RkTextureTransformation turned(0, 0, 0, 0, -0.5, 1, 1, false, false);
    // The angle read back has no sign, so a turn of -0.5 is reported as 0.5.
    EXPECT_NEAR(turned.GetRotation(), 0.5, 1e-12);
    EXPECT_NEAR(turned.GetScaleT(), 1.0, 1e-12);
}

TEST(TextureTransformation, ComparisonSkipsTheFourthRow) {
    RkMatrix matrix;
    // Elements 3 and 15 are 5 and 2 here but 0 and 1 in the plain matrix, and the two still
    // compare equal.
    matrix[3] = 5.0;
    matrix[15] = 2.0;
    RkTextureTransformation rowThree;
    rowThree.SetMatrix(matrix, 0, 0, 1);
    RkTextureTransformation plain;
    plain.SetMatrix(RkMatrix(), 0, 0, 1);
    EXPECT_TRUE(rowThree.IsEqual(plain, 1e-12));

    RkTextureTransformation flipT;
    // The matrices are the same, so the flip flag alone must make the difference.
    flipT.SetMatrix(RkMatrix(), 0, 1, 1);
    EXPECT_FALSE(flipT.IsEqual(plain, 1e-12));

    RkMatrix translated;
    // Element 14 belongs to the translation and is compared. The difference of 1e-12 fails at a
    // tolerance of 1e-12 and passes at 2e-12.
    translated[14] = 1e-12;
    RkTextureTransformation atTolerance;
    atTolerance.SetMatrix(translated, 0, 0, 1);
    EXPECT_FALSE(atTolerance.IsEqual(plain, 1e-12));  // strictly below
    EXPECT_TRUE(atTolerance.IsEqual(plain, 2e-12));

    RkTextureTransformation assigned;
    assigned = rowThree;
    // Assignment copies the whole matrix, including an element that the comparison skips.
    EXPECT_EQ(assigned.GetMatrix()[3], 5.0);
    EXPECT_TRUE(assigned.Is2D());
}

TEST(TextureTransformation, AngleBetweenVectors) {
    const double x[2] = {1, 0};
    const double y[2] = {0, 2};
    const double tiny[2] = {1e-13, 0};
    // A value no call here produces, so an output left untouched can be told from one that was
    // written.
    double angle = 7.0;
    EXPECT_EQ(AngleBetween2dVectors(x, y, angle), 0u);
    // The lengths 1 and 2 do not matter, only the directions.
    EXPECT_NEAR(angle, kPi / 2, 1e-15);
    EXPECT_EQ(AngleBetween2dVectors(x, x, angle), 0u);
    EXPECT_EQ(angle, 0.0);
    angle = 7.0;
    // A vector of length 1e-13 has no usable direction. Either argument being that short fails,
    // and the angle keeps its old value.
    EXPECT_EQ(AngleBetween2dVectors(tiny, x, angle), 0xFFFFFFFFu);
    EXPECT_EQ(AngleBetween2dVectors(x, tiny, angle), 0xFFFFFFFFu);
    EXPECT_EQ(angle, 7.0);

    // The first axis is now too short for the angle helper, and GetRotation then answers 0.0
    // instead of failing.
    RkMatrix degenerate;
    degenerate[0] = 0.0;
    degenerate[1] = 1e-13;
    RkTextureTransformation t;
    t.SetMatrix(degenerate, 0, 0, 1);
    EXPECT_EQ(t.GetRotation(), 0.0);
}

// Returns an unreferenced object, shifted by dx along x, that the receiver must take over.
RkCartesianTransformation3d* Shifted(double dx) {
    RkgAxis2Placement placement;
    placement.SetFrame(Point3(dx, 0, 0), Point3(1, 0, 0), Point3(0, 1, 0), Point3(0, 0, 1));
    return new RkCartesianTransformation3d(placement, false, 1.0);
}

// The operator takes over an unreferenced transformation, so callers here can pass a new one and
// forget it.
RkgOwnedPtr<RkMappingType> Operator(std::uint32_t code, RkCartesianTransformation3d* transformation) {
    RkMappingOperator* made = nullptr;
    EXPECT_EQ(RkMappingOperator::Create(3, code, transformation, made), 0u);
    return RkgOwnedPtr<RkMappingType>(made);
}

TEST(MappingType, TypesAndOperators) {
    RkMappingType* first = nullptr;
    RkMappingType* second = nullptr;
    EXPECT_EQ(RkMappingType::Create(2, first), 0u);
    EXPECT_EQ(RkMappingType::Create(2, second), 0u);
    const RkgOwnedPtr<RkMappingType> a(first);
    const RkgOwnedPtr<RkMappingType> b(second);
    EXPECT_EQ(a->GetMappingType(), 2u);
    EXPECT_TRUE(a->IsSame(*b));
    EXPECT_EQ(a->GetType(), 1000040u);
    EXPECT_EQ(a->GetPRCType(), 0u);
    EXPECT_EQ(RkMappingOperator().GetMappingType(), 3u);

    const auto plainA = Operator(5, nullptr);
    const auto plainB = Operator(5, nullptr);
    const auto otherCode = Operator(6, nullptr);
    const auto withOne = Operator(5, Shifted(1.0));
    EXPECT_TRUE(plainA->IsSame(*plainB));
    EXPECT_FALSE(plainA->IsSame(*otherCode));
    EXPECT_FALSE(plainA->IsSame(*withOne));
    EXPECT_FALSE(withOne->IsSame(*plainA));
    // Placements are compared with a tolerance: a shift of 5e-13 still counts as the same, one of
    // 1e-11 does not.
    EXPECT_TRUE(Operator(5, Shifted(1.0))->IsSame(*Operator(5, Shifted(1.0 + 5e-13))));
    EXPECT_FALSE(Operator(5, Shifted(1.0))->IsSame(*Operator(5, Shifted(1.0 + 1e-11))));
    // A plain type 3 object is no operator.
    EXPECT_FALSE(plainA->IsSame(RkMappingType(3)));
}

TEST(MappingType, OperatorsOwnTheirTransformation) {
    RkCartesianTransformation3d* const adopted = Shifted(2.0);
    const auto owner = Operator(5, adopted);
    const auto& op = static_cast<const RkMappingOperator&>(*owner);
    EXPECT_EQ(op.GetTransformation().Get(), adopted);
    // An adopted transformation no longer shows an ordinary count, unlike the shared one at the
    // end of this test.
    EXPECT_EQ(adopted->GetReferenceCount(), 0xFFFFFFFFu);

    {
        const RkMappingOperator copy(op);
        EXPECT_NE(copy.GetTransformation().Get(), adopted);
        EXPECT_TRUE(copy.IsSame(op));
        const RkgOwnedPtr<RkMappingType> clone(op.Clone());
        EXPECT_TRUE(clone->IsSame(op));
        RkMappingOperator assigned;
        assigned = op;
        EXPECT_NE(assigned.GetTransformation().Get(), adopted);
        // Assigning an operator without a transformation must drop the clone taken just before.
        assigned = RkMappingOperator();
        EXPECT_TRUE(assigned.GetTransformation().IsNull());
    }
    // The copies are gone; the source's transformation is whole (ASan).
    EXPECT_EQ(op.GetTransformation()->AxisPlacement()->GetOrigin().x, 2.0);

    // This one already has a holder, so the operator must clone it. Adopting it would leave two
    // owners for one object.
    RkgCountedPtr<RkCartesianTransformation3d> shared(Shifted(3.0));
    const auto copied = Operator(5, shared.GetPointer());
    EXPECT_EQ(shared->GetReferenceCount(), 1u);
    EXPECT_NE(static_cast<const RkMappingOperator&>(*copied).GetTransformation().Get(), shared.GetPointer());
}

}  // namespace

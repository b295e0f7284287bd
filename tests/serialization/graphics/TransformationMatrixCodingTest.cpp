// The behaviour-byte form of matrices: what each kind of matrix writes, what
// reading gives back, and the forms that cannot be written or read.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgPoint.h"
#include "serialization/graphics/RkTransformationMatrixCoding.h"
#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/materials/RkTextureTransformation.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Checks how a matrix is split into one byte and a run of doubles, and how it is rebuilt from
// them. The byte says which parts follow, so the doubles can only be understood together with it.
// Some tests write a matrix and read it back, while others put bytes together by hand to reach
// forms the writer was not asked for. Writing and reading must use the same planar setting,
// because the 2D form holds fewer values. The last two tests go through RkTextureTransformation,
// which adds flips and a 2D switch to the matrix.
class TransformationMatrixCodingTest : public palvex::test::SessionTest {};

// Passes the coder's answer out, for tests that expect a refusal; the bytes returned are then
// whatever was written before it gave up.
std::vector<std::uint8_t> Written(const RkMatrix& matrix, bool planar, int& answer) {
    PrcEntityWriter writer(8137);
    return writer.Write([&](RkSerialization& s) { answer = WriteTransformationMatrix(matrix, s, planar); });
}

// For matrices that must be encodable: anything but the answer 1 is reported as a failure.
std::vector<std::uint8_t> Written(const RkMatrix& matrix, bool planar) {
    int answer = 0;
    std::vector<std::uint8_t> bytes = Written(matrix, planar, answer);
    EXPECT_EQ(answer, 1);
    return bytes;
}

// Compares with a tolerance because axes are divided by their length and multiplied by the scale
// again, which need not give the exact same doubles.
void ExpectMatrixNear(const RkMatrix& actual, const RkMatrix& expected) {
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "entry " << i;
    }
}

TEST_F(TransformationMatrixCodingTest, WrittenValuesFollowTheBehaviourByte) {
    struct Case {
        const char* name;
        RkMatrix matrix;
        bool planar;
        std::uint8_t behaviour;
        std::vector<double> values;
    };
    RkMatrix translation;
    translation.SetTranslation(1.0, 2.0, 3.0);
    RkMatrix rotated;  // 90 degrees about Z, scaled by 2
    rotated.SetColumn(0, Point3(0.0, 2.0, 0.0));
    rotated.SetColumn(1, Point3(-2.0, 0.0, 0.0));
    rotated.SetColumn(2, Point3(0.0, 0.0, 2.0));
    RkMatrix stretched;
    stretched.Scale(2.0, 3.0, 4.0);
    RkMatrix planarStretch;
    planarStretch.Scale(2.0, 3.0, 1.0);
    planarStretch.SetTranslation(5.0, 6.0, 0.0);
    // Axes along the coordinate axes but not +X and +Y: written with them,
    // else they would read back as another matrix.
    const auto diagonal = [](double x, double y, double z) {
        // Starts from a default matrix and replaces the three axes, so the translation stays at
        // zero.
        RkMatrix m;
        m.SetColumn(0, Point3(x, 0.0, 0.0));
        m.SetColumn(1, Point3(0.0, y, 0.0));
        m.SetColumn(2, Point3(0.0, 0.0, z));
        return m;
    };
    // The byte is a sum of parts: 0x01 translation, 0x02 axes, 0x04 mirror, 0x08 uniform scale,
    // 0x10 scale per axis. The rotation gives 0x02 + 0x08 = 0x0A, then X (0,1,0), Y (-1,0,0) and
    // the factor 2. Mirroring X in 3D writes X (-1,0,0) and Y (0,1,0); their cross product points
    // to -Z, and the mirror bit turns it back to +Z. In 2D only X is written, and Y follows from
    // it and the mirror bit.
    const Case cases[] = {
        {"identity", RkMatrix(), false, 0x00, {}},
        {"translation", translation, false, 0x01, {1.0, 2.0, 3.0}},
        {"rotation with uniform scale", rotated, false, 0x0A, {0.0, 1.0, 0.0, -1.0, 0.0, 0.0, 2.0}},
        {"non-uniform scale", stretched, false, 0x10, {2.0, 3.0, 4.0}},
        {"2D translation and scale", planarStretch, true, 0x11, {5.0, 6.0, 2.0, 3.0}},
        {"half turn about Z", diagonal(-1, -1, 1), false, 0x02, {-1.0, 0.0, 0.0, 0.0, -1.0, 0.0}},
        {"mirror of X", diagonal(-1, 1, 1), false, 0x06, {-1.0, 0.0, 0.0, 0.0, 1.0, 0.0}},
        {"mirror of Z", diagonal(1, 1, -1), false, 0x04, {}},
        {"2D mirror of X", diagonal(-1, 1, 1), true, 0x06, {-1.0, 0.0}},
        {"2D mirror of Y", diagonal(1, -1, 1), true, 0x04, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityReader reader(Written(c.matrix, c.planar), 8137);
        // Not the byte of any case, so a read that leaves it unchanged fails.
        std::uint8_t behaviour = 0xFF;
        ASSERT_EQ(reader.stream.ReadCharacter(behaviour), 1u);
        EXPECT_EQ(behaviour, c.behaviour);
        for (double expected : c.values) {
            double value = 0.0;
            ASSERT_EQ(reader.stream.ReadDouble(value), 1u);
            EXPECT_NEAR(value, expected, 1e-12);
        }
        // Encodes again for a fresh stream, since the first reader has used up its values.
        PrcEntityReader again(Written(c.matrix, c.planar), 8137);
        RkMatrix read;
        ASSERT_EQ(ReadTransformationMatrix(read, again.stream, c.planar, false, false), 1);
        ExpectMatrixNear(read, c.matrix);
    }
}

TEST_F(TransformationMatrixCodingTest, RotationReadRebuildsZFromXAndY) {
    PrcEntityWriter writer(8137);
    const std::vector<std::uint8_t> bytes = writer.Write([](RkSerialization& s) {
        s.WriteCharacter(0x0A);
        // X becomes (0,1,0) and Y is (-1,0,0), so Z is their cross product (0,0,1). The factor 2
        // then gives the columns (0,2,0), (-2,0,0) and (0,0,2): the length 3 is lost and only the
        // scale counts.
        Point3(0.0, 3.0, 0.0).Serialize(s);  // normalised on reading
        Point3(-1.0, 0.0, 0.0).Serialize(s);
        s.WriteDouble(2.0);
    });
    PrcEntityReader reader(bytes, 8137);
    RkMatrix read;
    ASSERT_EQ(ReadTransformationMatrix(read, reader.stream, false, false, false), 1);
    RkMatrix expected;
    expected.SetColumn(0, Point3(0.0, 2.0, 0.0));
    expected.SetColumn(1, Point3(-2.0, 0.0, 0.0));
    expected.SetColumn(2, Point3(0.0, 0.0, 2.0));
    ExpectMatrixNear(read, expected);
}

// Sheared axes of either handedness come back as they went.
TEST_F(TransformationMatrixCodingTest, MirroredShearedAxesRoundTrip) {
    // Y has length 1 (0.36 + 0.64) but is not at a right angle to X, so Z's direction alone
    // decides the handedness: the determinant is 0.8 or -0.8.
    for (const double handedness : {1.0, -1.0}) {
        RkMatrix matrix;
        matrix.SetColumn(0, Point3(1.0, 0.0, 0.0));
        matrix.SetColumn(1, Point3(0.6, 0.8, 0.0));
        matrix.SetColumn(2, Point3(0.0, 0.0, handedness));
        const std::vector<std::uint8_t> bytes = Written(matrix, false);
        PrcEntityReader reader(bytes, 8137);
        RkMatrix read;
        ASSERT_EQ(ReadTransformationMatrix(read, reader.stream, false, false, false), 1) << handedness;
        ExpectMatrixNear(read, matrix);
    }
}

TEST_F(TransformationMatrixCodingTest, PlanarScaleFlagsNegateOnlyTheNonUniformFactors) {
    struct Case {
        std::uint8_t behaviour;
        std::vector<double> values;
        bool negateX;
        bool negateY;
        double sx;
        double sy;
    };
    // The same factors 2 and 3 become -2 and 3, or 2 and -3, depending on the flag. With one
    // uniform factor both flags are set and still change nothing.
    const Case cases[] = {
        {0x10, {2.0, 3.0}, true, false, -2.0, 3.0},
        {0x10, {2.0, 3.0}, false, true, 2.0, -3.0},
        {0x08, {2.0}, true, true, 2.0, 2.0},
        {0x04, {}, false, false, 1.0, -1.0},  // the mirror flips Y in 2D
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.behaviour));
        PrcEntityWriter writer(8137);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            s.WriteCharacter(c.behaviour);
            for (double v : c.values) {
                s.WriteDouble(v);
            }
        });
        PrcEntityReader reader(bytes, 8137);
        RkMatrix read;
        ASSERT_EQ(ReadTransformationMatrix(read, reader.stream, true, c.negateX, c.negateY), 1);
        EXPECT_DOUBLE_EQ(read.At(0, 0), c.sx);
        EXPECT_DOUBLE_EQ(read.At(1, 1), c.sy);
        // Planar scales leave Z alone, also the uniform one: factor 2 gives 2, 2, 1.
        EXPECT_DOUBLE_EQ(read.At(2, 2), 1.0);
    }
}

TEST_F(TransformationMatrixCodingTest, DamagedOrUnencodableFormsFailWithoutRaising) {
    // Mirror with free axes.
    PrcEntityWriter writer(8137);
    // The nine values are the plain coordinate axes, so the refusal comes from combining 0x04 with
    // 0x20 and not from bad numbers.
    std::vector<std::uint8_t> bytes = writer.Write([](RkSerialization& s) {
        s.WriteCharacter(0x24);
        for (int i = 0; i < 9; ++i) {
            s.WriteDouble(i == 0 || i == 4 || i == 8 ? 1.0 : 0.0);
        }
    });
    // Taken before the read, so the later comparison shows that this very refusal was recorded,
    // while the call itself only answers 0.
    const std::uint64_t traces = palvex::detail::LastReadError().count;
    PrcEntityReader reader(bytes, 8137);
    RkMatrix read;
    EXPECT_EQ(ReadTransformationMatrix(read, reader.stream, false, false, false), 0);
    EXPECT_GT(palvex::detail::LastReadError().count, traces);

    // A translation whose values are cut off.
    PrcEntityWriter shortWriter(8137);
    // The byte announces a translation, but no doubles follow it.
    bytes = shortWriter.Write([](RkSerialization& s) { s.WriteCharacter(0x01); });
    PrcEntityReader cut(bytes, 8137);
    RkMatrix partial;
    EXPECT_EQ(ReadTransformationMatrix(partial, cut.stream, false, false, false), 0);

    // A translation that is no number.
    PrcEntityWriter nanWriter(8137);
    bytes = nanWriter.Write([](RkSerialization& s) {
        s.WriteCharacter(0x01);
        // All three values are present, so the stream itself is long enough; it is the content
        // that is refused.
        Point3(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0).Serialize(s);
    });
    PrcEntityReader nanReader(bytes, 8137);
    RkMatrix notANumber;
    EXPECT_EQ(ReadTransformationMatrix(notANumber, nanReader.stream, false, false, false), 0);

    // An axis without length writes at most the byte.
    RkMatrix flat;
    // A zero axis has no direction to normalise, so the matrix cannot be split into axes and a
    // scale.
    flat.SetColumn(1, Point3(0.0, 0.0, 0.0));
    // Starts at 1, so the 0 expected below has to come from the call.
    int answer = 1;
    const std::vector<std::uint8_t> flatBytes = Written(flat, false, answer);
    EXPECT_EQ(answer, 0);
    EXPECT_LE(flatBytes.size(), 4u);
    // A planar matrix leaving the plane has no 2D form.
    RkMatrix tilted;
    // The 2D form has no place for a Z translation; dropping the 1 silently would change the
    // matrix.
    tilted.SetTranslation(0.0, 0.0, 1.0);
    Written(tilted, true, answer);
    EXPECT_EQ(answer, 0);
}

TEST_F(TransformationMatrixCodingTest, TextureTransformationFlipsNegateItsPlanarScale) {
    RkMatrix scale;
    scale.Scale(2.0, 3.0, 1.0);
    RkTextureTransformation transformation;
    // The arguments after the matrix are flip S on, flip T off and 2D on, as the getters confirm
    // after reading.
    transformation.SetMatrix(scale, 1, 0, 1);
    PrcEntityWriter writer(8137);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        transformation.WritePRC(s);
        // Shows that the flips and the 2D switch are read in full and nothing beyond them.
        s.WriteUnsignedInteger(77);
    });
    PrcEntityReader reader(bytes, 8137);
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 713u);
    RkTextureTransformation read;
    // Called after the type code has been taken from the stream, as this reader does not expect
    // it.
    ASSERT_EQ(read.ReadPRC(reader.stream), 1u);
    EXPECT_TRUE(read.GetFlipS());
    EXPECT_FALSE(read.GetFlipT());
    EXPECT_TRUE(read.Is2D());
    // Flip S negates the X factor, so 2 comes back as -2, while 3 stays as it is because flip T is
    // off.
    EXPECT_DOUBLE_EQ(read.GetMatrix().At(0, 0), -2.0);
    EXPECT_DOUBLE_EQ(read.GetMatrix().At(1, 1), 3.0);
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, 77u);
}

TEST_F(TransformationMatrixCodingTest, UnencodableTextureTransformationFailsTheWrite) {
    RkMatrix tilted;
    tilted.SetTranslation(0.0, 0.0, 1.0);  // leaves the texture plane
    RkTextureTransformation transformation;
    // The 2D switch is on, which asks for the planar form that a Z translation cannot take.
    transformation.SetMatrix(tilted, 0, 0, 1);
    PrcEntityWriter writer(8137);
    // The failure is looked up as a status of the write context, so it is noticed even though the
    // answer of WritePRC is not used here.
    EXPECT_EQ(palvex::test::StatusAfterWrite(writer.context, [&](RkSerialization& s) { transformation.WritePRC(s); }),
              1u);
}

}  // namespace

// The PRC forms of the Cartesian and general transformations: the fields each
// behaviour byte carries, the general matrix in its published order (also as
// a fixture holds it), and the schema of 207.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/PrcFixtureSections.h"
#include "serialization/SerializationTestSupport.h"
#include "geometry/RkTransformation3d.h"
#include "rkgeom/stream/RkgSchema.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcTransformations.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/RecordingDeserialization.h"
#include "support/SerializedBits.h"

namespace {

using palvex::test::RecordingDeserialization;
using Codes = std::vector<std::uint32_t>;

// Both the read context and the write context are built with this number, so the bytes compared in
// the round trips belong to one version.
constexpr std::uint32_t kVersion = 8227;

// Members are initialised in declaration order, and the stream is constructed from the address and
// size of bytes, so bytes has to stay declared ahead of stream. The stream is also given the
// address of the context member.
struct Reader {
    explicit Reader(std::vector<std::uint8_t> data)
        : bytes(std::move(data)), context(kVersion), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        stream.SetReadContext(&context);
    }
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RecordingDeserialization stream;
};

// Preparation comes before writing and on the same context, since it is the step that registers a
// schema where the type has one. The result starts with the type code, 202 or 207, which ReadPRC
// does not expect; a caller that reads these bytes back has to consume the code first. The check
// is an EXPECT because ASSERT macros cannot be used in a function that returns a value.
std::vector<std::uint8_t> Written(RkTransformation3d& transformation) {
    RkSerializationWriteContext context(kVersion);
    EXPECT_EQ(transformation.PrepareWritePRC(context), 1u);
    return palvex::test::SerializedBits(context, [&](RkSerialization& s) { transformation.WritePRC(s); });
}

// A point is three bare doubles in the order x, y, z, with no count or flag ahead of them.
void WritePoint(RkgSerialization& o, const Point3& p) {
    o.WriteDouble(p.x);
    o.WriteDouble(p.y);
    o.WriteDouble(p.z);
}

// The comparison is exact, without a tolerance. That works here because the expected coordinates
// are small whole numbers or halves, which a double holds without rounding.
bool Same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The 16 values of a translation by `t`, column-major.
RkMatrix Translation(const Point3& t) {
    // Just the fourth column is set, so the default matrix has to supply the identity for the
    // rest. Column 3 starts at element 3 * 4 = 12 in column-major order.
    RkMatrix m;
    m.SetColumn(3, t);
    return m;
}

}  // namespace

TEST(PrcTransformations, EachBehaviourByteCarriesItsFields) {
    const Point3 origin(4, 5, 6);
    // The two axes are a quarter turn about z: x goes to (0, 1, 0) and y to (-1, 0, 0). They
    // differ from the default axes, so a rotation that is not applied shows up in the check of the
    // x direction.
    const Point3 x(0, 1, 0);
    const Point3 y(-1, 0, 0);
    const Point3 factors(1, 2, 3);
    // Each row gives the byte to read, the byte expected when the result is written again, the
    // payload behind it, and the origin, x direction and scale it must lead to. Parts a byte does
    // not carry are expected at their defaults: origin zero, x along (1, 0, 0), scale 1.
    const struct {
        std::uint8_t behaviour;
        std::uint8_t writtenBack;
        std::function<void(RkgSerialization&)> fields;
        Point3 origin;
        Point3 x;
        Point3 scale;
    } cases[] = {
        {0, 0, [](RkgSerialization&) {}, Point3(), Point3(1, 0, 0), Point3(1, 1, 1)},
        {1, 1, [&](RkgSerialization& o) { WritePoint(o, origin); }, origin, Point3(1, 0, 0), Point3(1, 1, 1)},
        {2, 2, [&](RkgSerialization& o) {
             WritePoint(o, x);
             WritePoint(o, y);
         },
         Point3(), x, Point3(1, 1, 1)},
        {3, 3, [&](RkgSerialization& o) {
             // Behaviour 3 is 1 | 2, and the payload follows the bits upwards: the translation
             // first, then the two axes.
             WritePoint(o, origin);
             WritePoint(o, x);
             WritePoint(o, y);
         },
         origin, x, Point3(1, 1, 1)},
        {8, 8, [](RkgSerialization& o) { o.WriteDouble(2.5); }, Point3(), Point3(1, 0, 0), Point3(2.5, 2.5, 2.5)},
        {16, 16, [&](RkgSerialization& o) { WritePoint(o, factors); }, Point3(), Point3(1, 0, 0), factors},
        // Both scale bits: read as one vector, written back as bit 16 alone.
        {24, 16, [&](RkgSerialization& o) { WritePoint(o, factors); }, Point3(), Point3(1, 0, 0), factors},
    };
    for (const auto& c : cases) {
        // The cast to int makes the trace print a number; a uint8_t would be printed as a
        // character.
        SCOPED_TRACE(static_cast<int>(c.behaviour));
        // One builder makes both the input and the expected output. ReadPRC starts behind the type
        // code, so the input leaves 202 out, while the written form has it in front.
        const auto entity = [&](std::uint8_t behaviour, bool code) {
            return PlainBits([&](RkgSerialization& o) {
                if (code) {
                    o.WriteUnsignedInteger(202);
                }
                o.WriteCharacter(behaviour);
                c.fields(o);
            });
        };
        Reader reader(entity(c.behaviour, false));
        RkgCountedPtr<RkCartesianTransformation3d> read(new RkCartesianTransformation3d());
        ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
        // The code is not in the bytes that were read, so the recorded 202 comes from ReadPRC
        // itself.
        EXPECT_EQ(reader.stream.codes, (Codes{202}));
        // The byte is kept as it was read, even for 24; the reduction to 16 shows in the written
        // bytes alone.
        EXPECT_EQ(read->Behaviour(), c.behaviour);
        EXPECT_TRUE(Same(read->AxisPlacement()->GetOrigin(), c.origin));
        EXPECT_TRUE(Same(read->AxisPlacement()->GetXDirection(), c.x));
        EXPECT_TRUE(Same(Point3(read->Scale()[0], read->Scale()[1], read->Scale()[2]), c.scale));
        EXPECT_EQ(Written(*read), entity(c.writtenBack, true));
    }
}

TEST(PrcTransformations, ATranslationAloneIsAddedToTheOriginAndKeepsTheAxes) {
    RkgAxis2Placement placement;
    // The axes are deliberately not the default ones, so a read that reset them would be noticed.
    // Initialize reports success as 0, whereas ReadPRC reports it as 1.
    ASSERT_EQ(placement.Initialize(Point3(10, 20, 30), Point3(0, 0, 1), Point3(1, 0, 0), 0), 0);
    RkgCountedPtr<RkCartesianTransformation3d> transformation(new RkCartesianTransformation3d(placement, false, 1.0));
    Reader reader(PlainBits([](RkgSerialization& o) {
        o.WriteCharacter(1);
        WritePoint(o, Point3(1, 2, 3));
    }));
    // The object already has a placement, and a behaviour of 1 changes the origin relative to it:
    // (10, 20, 30) + (1, 2, 3) = (11, 22, 33). Reading into a used object therefore does not start
    // from a clean state.
    ASSERT_EQ(transformation->ReadPRC(reader.stream), 1u);
    EXPECT_TRUE(Same(transformation->AxisPlacement()->GetOrigin(), Point3(11, 22, 33)));
    EXPECT_TRUE(Same(transformation->AxisPlacement()->GetXDirection(), Point3(0, 0, 1)));
    EXPECT_TRUE(Same(transformation->AxisPlacement()->GetYDirection(), Point3(1, 0, 0)));

    Point3 point(1, 1, 1);
    const double vector[3] = {0.5, -1, 2};
    EXPECT_EQ(AddVectorToPoint(point, vector), 0u);
    EXPECT_TRUE(Same(point, Point3(1.5, 0, 3)));
}

TEST(PrcTransformations, GeneralMatrixTravelsColumnMajor) {
    double values[16];
    for (int i = 0; i < 16; ++i) {
        // The values run from -1 to 2.75 in steps of 0.25. They are all different, so a transposed
        // matrix cannot pass, and all exact in binary.
        values[i] = 0.25 * i - 1;
    }
    RkgCountedPtr<RkGeneralTransformation3d> transformation(new RkGeneralTransformation3d(RkMatrix(values)));
    const auto bytes = Written(*transformation);
    EXPECT_EQ(bytes, PlainBits([&](RkgSerialization& o) {
        o.WriteUnsignedInteger(207);
        for (const double v : values) {
            o.WriteDouble(v);
        }
    }));
    Reader reader(bytes);
    std::uint32_t code = 0;
    // These bytes come from WritePRC and begin with 207, so the code is taken off before ReadPRC
    // is called.
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    RkgCountedPtr<RkGeneralTransformation3d> read(new RkGeneralTransformation3d());
    ASSERT_EQ(read->ReadPRC(reader.stream), 1u);
    EXPECT_EQ(reader.stream.codes, (Codes{207}));
    RkMatrix matrix;
    ASSERT_EQ(read->GetMatrix(matrix), 0u);
    EXPECT_TRUE(matrix.IsEqual(RkMatrix(values), 1e-12));

    // A translation stands in elements 12 to 14.
    RkgCountedPtr<RkGeneralTransformation3d> moved(new RkGeneralTransformation3d(Translation(Point3(5, 0, 0))));
    double point[3] = {1, 1, 1};
    moved->TransformPoint(point, true);
    EXPECT_EQ(point[0], 6.0);
    const auto movedBytes = Written(*moved);
    Reader movedReader(movedBytes);
    ASSERT_EQ(movedReader.stream.ReadUnsignedInteger(code), 1u);
    double element = 0;
    // Thirteen doubles are read into the same variable, which leaves element 12, the x part of the
    // translation, in it after the loop.
    for (int i = 0; i <= 12; ++i) {
        ASSERT_EQ(movedReader.stream.ReadDouble(element), 1u);
    }
    EXPECT_EQ(element, 5.0);
}

TEST(PrcTransformations, TheFixturesLocationReadsAsATranslationByFive) {
    // PartB's location in the tree section: found by trying each bit offset
    // for a 207 whose sixteen values read.
    const std::vector<std::uint8_t> tree = InflatedSection("assembly_two_parts.prc", 301);
    ASSERT_FALSE(tree.empty());
    int found = 0;
    // The bound is a sum rather than a subtraction from the bit count, which would wrap around for
    // a tree shorter than 32 bits.
    for (std::uint32_t offset = 0; offset + 16 * 2 < tree.size() * 8; ++offset) {
        // Every offset gets a fresh reader, because an attempt moves the stream and may leave it
        // with an error status.
        Reader reader(tree);
        std::uint32_t code = 0;
        if (palvex::detail::SkipPrcBits(reader.stream, offset) == 0 ||
            reader.stream.ReadUnsignedInteger(code) == 0 || code != 207) {
            continue;
        }
        RkgCountedPtr<RkGeneralTransformation3d> read(new RkGeneralTransformation3d());
        RkMatrix matrix;
        // A 207 can also turn up by chance at a wrong bit offset. The match therefore needs a
        // complete read and the expected matrix, and the last element has to be exactly 1 rather
        // than within the tolerance.
        if (read->ReadPRC(reader.stream) == 1 && read->GetMatrix(matrix) == 0 &&
            matrix.IsEqual(Translation(Point3(5, 0, 0)), 1e-12) && matrix[15] == 1.0) {
            ++found;
        }
    }
    EXPECT_EQ(found, 1);
}

TEST(PrcTransformations, TheGeneralSchemaIsRegisteredOnce) {
    // All three preparations share this context, since the registry under test belongs to it.
    RkSerializationWriteContext context(kVersion);
    RkgCountedPtr<RkCartesianTransformation3d> cartesian(new RkCartesianTransformation3d());
    ASSERT_EQ(cartesian->PrepareWritePRC(context), 1u);
    EXPECT_FALSE(context.SchemaRegistry().HasSchema(202)) << "the Cartesian form adds no schema";
    RkgCountedPtr<RkGeneralTransformation3d> first(new RkGeneralTransformation3d());
    RkgCountedPtr<RkGeneralTransformation3d> second(new RkGeneralTransformation3d());
    ASSERT_EQ(first->PrepareWritePRC(context), 1u);
    const RkgSchema* schema = context.SchemaRegistry().GetSchema(207);
    ASSERT_NE(schema, nullptr);
    ASSERT_EQ(second->PrepareWritePRC(context), 1u);
    // Comparing the pointers shows that the entry was not replaced; equal contents would not prove
    // that.
    EXPECT_EQ(context.SchemaRegistry().GetSchema(207), schema) << "the second preparation keeps the first schema";
    EXPECT_TRUE(schema->IsOverridable());
    const std::vector<std::uint32_t> tokens(schema->tokens.data, schema->tokens.data + schema->tokens.size);
    EXPECT_EQ(tokens, (std::vector<std::uint32_t>{19, 39, 1, 20, 7331, 15, 26, 16, 1, 21, 21}));
    ASSERT_EQ(schema->versions.size, 1u);
    EXPECT_EQ(schema->versions.data[0], 7331u);
    ASSERT_EQ(schema->descriptions.size, 1u);
    EXPECT_STRNE(schema->descriptions.data[0], "");
}

TEST(PrcTransformations, ACutStreamFailsWithAStatus) {
    const struct {
        const char* what;
        std::function<void(RkgSerialization&)> write;
        bool general;
    } cases[] = {
        {"no behaviour", [](RkgSerialization&) {}, false},
        {"rotation without its second axis", [](RkgSerialization& o) {
             // Behaviour 2 needs two axes, six doubles in all, and three are given.
             o.WriteCharacter(2);
             WritePoint(o, Point3(1, 0, 0));
         },
         false},
        {"uniform scale without its value", [](RkgSerialization& o) { o.WriteCharacter(8); }, false},
        {"a matrix of fifteen values", [](RkgSerialization& o) {
             for (int i = 0; i < 15; ++i) {
                 o.WriteDouble(1.5);
             }
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Reader reader(PlainBits(c.write));
        // The two branches have unrelated pointer types, so one is cast to the base to give the
        // conditional expression a common type.
        RkgCountedPtr<RkTransformation3d> read(c.general ? static_cast<RkTransformation3d*>(new RkGeneralTransformation3d())
                                                         : new RkCartesianTransformation3d());
        EXPECT_EQ(read->ReadPRC(reader.stream), 0u);
        EXPECT_NE(reader.stream.GetStatus(), 0u);
        // A failed read leaves no code recorded, so the code must not be reported before the
        // payload has been read completely.
        EXPECT_TRUE(reader.stream.codes.empty());
    }
}

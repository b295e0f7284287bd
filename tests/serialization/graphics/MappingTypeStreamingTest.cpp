// Texture mapping types and operators in PRC: the class ReadMappingType makes,
// clamped values, and a transformation slot holding another entity.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "support/PrcEntityStreams.h"
#include "support/SessionTest.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMappingType.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Checks how ReadMappingType picks a class from the leading type value and what it does with
// values out of range, a foreign entity and a truncated stream. Type 3 leads to an operator, whose
// own value and transformation flag follow; the other types tested give a plain mapping type.
// Bytes come from a PrcEntityWriter and are read at the same version, and a trailing 77 shows
// where reading stopped.
class MappingTypeStreamingTest : public palvex::test::SessionTest {};

TEST_F(MappingTypeStreamingTest, ReadMakesTheClassOfTheTypeAndClampsValues) {
    struct Case {
        const char* name;
        std::function<void(RkSerialization&)> write;
        std::uint32_t type;
        bool isOperator;
        std::uint32_t mappingOperator;
    };
    RkMappingType planar(2);
    RkMappingOperator* op = nullptr;
    RkMappingOperator::Create(3, 4, nullptr, op);
    // Create hands back a raw pointer; holding it here keeps the operator alive while the write
    // callbacks below use it.
    RkgCountedPtr<RkMappingOperator> held(op);
    const Case cases[] = {
        {"plain type", [&](RkSerialization& s) { planar.WritePRC(s); }, 2, false, 0},
        {"type out of range", [](RkSerialization& s) { s.WriteInteger(7); }, 0, false, 0},
        {"operator", [&](RkSerialization& s) { held->WritePRC(s); }, 3, true, 4},
        {"operator out of range",
         [](RkSerialization& s) {
             // Type 3 still selects the operator class, and just the operator value 9 falls back
             // to 0. The final 0 says that no transformation follows.
             s.WriteInteger(3);
             s.WriteInteger(9);
             s.WriteBoolean(0);
         },
         3, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PrcEntityWriter writer(8137);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            c.write(s);
            s.WriteUnsignedInteger(77);
        });
        PrcEntityReader reader(bytes, 8137);
        RkgCountedPtr<RkMappingType> read;
        ASSERT_EQ(ReadMappingType(reader.stream, read), 1);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->GetMappingType(), c.type);
        // The cast tells the two classes apart, since the type number alone would not show which
        // object was made.
        const auto* readOperator = dynamic_cast<const RkMappingOperator*>(read.GetPointer());
        EXPECT_EQ(readOperator != nullptr, c.isOperator);
        if (readOperator != nullptr) {
            EXPECT_EQ(readOperator->GetMappingOperator(), c.mappingOperator);
            EXPECT_FALSE(readOperator->GetTransformation());
        }
        std::uint32_t after = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
        EXPECT_EQ(after, 77u);
    }
}

// The flag announces a transformation, but a line pattern stands in its place. The read still
// succeeds with the transformation left empty, and the pattern must be consumed whole for the 77
// to be found.
TEST_F(MappingTypeStreamingTest, ForeignEntityInTheTransformationSlotIsPassedOver) {
    RkgArray<float> dashes;
    dashes.Append(2.0f);
    RkLinePattern pattern(dashes, 0.5f, false);
    PrcEntityWriter writer(8137);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
        s.WriteInteger(3);
        s.WriteInteger(1);
        s.WriteBoolean(1);
        pattern.WritePRC(s);
        s.WriteUnsignedInteger(77);
    });
    PrcEntityReader reader(bytes, 8137);
    RkgCountedPtr<RkMappingType> read;
    ASSERT_EQ(ReadMappingType(reader.stream, read), 1);
    const auto* readOperator = dynamic_cast<const RkMappingOperator*>(read.GetPointer());
    ASSERT_NE(readOperator, nullptr);
    EXPECT_FALSE(readOperator->GetTransformation());
    std::uint32_t after = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
    EXPECT_EQ(after, 77u);
}

// The stream is cut to its first byte, so the operator cannot be completed. The out pointer must
// stay empty, leaving the caller no half-read object.
TEST_F(MappingTypeStreamingTest, CutOperatorFailsWithAStatusAndNoObject) {
    PrcEntityWriter writer(8137);
    const std::vector<std::uint8_t> bytes = writer.Write([](RkSerialization& s) { s.WriteInteger(3); });
    PrcEntityReader reader(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 1), 8137);
    RkgCountedPtr<RkMappingType> read;
    EXPECT_EQ(ReadMappingType(reader.stream, read), 0);
    EXPECT_FALSE(read);
    EXPECT_NE(reader.Status(), 0u);
}

}  // namespace

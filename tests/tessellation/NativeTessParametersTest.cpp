// The tessellation parameters in a tessellation stream: the quantised pool
// of part 0, its bit counts, and the results read back bound to a new pool.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkTessSerialization.h"
#include "serialization/native/tessellation/RkQuantizedPool.h"
#include "support/CountingAllocator.h"
#include "support/PrcEntityStreams.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkPoolOfPoints.h"

using palvex::test::PrcEntityWriter;

namespace {

// A reader of tessellation streams at 8227, as a host's serving side
// derives one.
class TessStreamReader : public RkDeserialization {
public:
    TessStreamReader(const std::vector<std::uint8_t>& bytes, std::uint32_t part)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1), context(8227) {
        TessellationPart = part;
        SetReadContext(&context);
    }
    bool IsTessDeserialization() const override { return true; }

private:
    RkDeserializationContext context;
};

std::vector<std::uint8_t> WriteTess(double tolerance, std::uint32_t part,
                                    const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(8227);
    RkTessSerialization stream;
    stream.CoordinateTolerance = tolerance;
    stream.TessellationPart = part;
    return palvex::test::SerializedBitsThrough(stream, writer.context, write);
}

std::vector<std::uint8_t> WriteWords(const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(8227);
    return writer.Write(write);
}

RkgCountedPtr<RkNormalizedPoolOfPoints> PoolOf(std::initializer_list<float> values) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    for (float v : values) {
        pool->Coordinates.Append(v);
    }
    pool->FirstPartCount = pool->Coordinates.size;
    return pool;
}

}  // namespace

TEST(NativeTessParameters, QuantizationBitsFollowTheDiagonalOverTheTolerance) {
    const Box3 unit(Point3(0, 0, 0), Point3(8, 0, 0));
    const struct {
        double tolerance;
        Box3 box;
        std::uint32_t bits;
    } rows[] = {
        {0.0, unit, 10},                                  // no tolerance: 10 bits
        {1.0, unit, 3},                                   // diagonal 8t: h = 4
        {4.0, unit, 1},                                   // h = 1
        {8.0, unit, 1},                                   // h below 1
        {1.1, unit, 3},                                   // h = 3.6
        {8.0 / std::ldexp(1.0, 34), unit, 32},            // below diagonal / 2^33: clamped
        {1e-300, Box3(Point3(0, 0, 0), Point3(1e300, 0, 0)), 32},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(ComputeQuantizationBits(row.tolerance, row.box), row.bits) << row.tolerance;
    }
}

TEST(NativeTessParameters, TheQuantisedPoolComesBackWithinHalfAStep) {
    const RkgCountedPtr<RkNormalizedPoolOfPoints> source = PoolOf({0, 5, 7, 10, 5, 7.5f, 3.3f, 5, 7.25f});
    const Box3 box(Point3(0, 5, 7), Point3(10, 5, 7.5));  // y has no extent
    for (const double tolerance : {0.0, 0.01, 10.0 / std::ldexp(1.0, 40)}) {
        SCOPED_TRACE(tolerance);
        const std::vector<std::uint8_t> bytes =
            WriteTess(tolerance, 0, [&](RkSerialization& s) { WriteQuantizedPool(s, *source, box); });
        TessStreamReader reader(bytes, 0);
        RkNormalizedPoolOfPoints read;
        ASSERT_EQ(ReadQuantizedPool(reader, read, box), 1u);
        ASSERT_EQ(read.Coordinates.size, 9u);
        EXPECT_EQ(read.FirstPartCount, 9u);
        const std::uint32_t bits = ComputeQuantizationBits(tolerance, box);
        const double steps = std::ldexp(1.0, static_cast<int>(bits)) - 1.0;
        const double extents[3] = {10.0, 0.0, 0.5};
        for (std::uint32_t i = 0; i < 9; ++i) {
            const double halfStep = extents[i % 3] / steps / 2.0;
            EXPECT_NEAR(read.Coordinates.data[i], source->Coordinates.data[i], halfStep + 1e-6) << i;
        }
        // The axis without extent reads back as the box minimum.
        EXPECT_EQ(read.Coordinates.data[4], 5.0f);
    }
}

TEST(NativeTessParameters, DamagedQuantisedPoolsFailWithAStatusAndBoundedMemory) {
    const Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
    const struct {
        const char* name;
        std::int32_t bits;
        std::int32_t count;
        std::uint32_t part;
    } rows[] = {
        {"33 bits", 33, 3, 0},
        {"0 bits with values", 0, 3, 0},
        {"negative count", 4, -1, 0},
        {"2^31 values in a short stream", 8, 0x7FFFFFFF, 0},
        {"outside part 0", 4, 0, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes = WriteWords([&](RkSerialization& s) {
            s.WriteInteger(row.bits);
            s.WriteInteger(row.count);
            s.WriteBits(5, 8, 6);
        });
        TessStreamReader reader(bytes, row.part);
        RkNormalizedPoolOfPoints pool;
        pool.Coordinates.Append(1.0f);
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadQuantizedPool(reader, pool, box), 0u);
        EXPECT_EQ(reader.GetInput()->GetStatus(), 1u);
        EXPECT_EQ(pool.Coordinates.size, 1u) << "the pool stays as it was";
        EXPECT_LT(watch.Largest(), std::size_t{1} << 16);
    }
}

TEST(NativeTessParameters, APartZeroStreamGivesTheResultsANewPoolAndTheFirstPartBox) {
    RkGraphicParameters written;
    written.Angle = 12.0;
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = PoolOf({1, 2, 3, 4, 6, 8, 100, 100, 100});
    pool->FirstPartCount = 6;  // the last point belongs to part 1
    written.Results->SetPoolOfPoints(pool.GetPointer());
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    const std::vector<std::uint8_t> bytes = WriteTess(0.001, 0, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });
    // The box became that of the first part's points.
    EXPECT_EQ(written.ModelBox.min.x, 1.0);
    EXPECT_EQ(written.ModelBox.max.z, 8.0);

    TessStreamReader reader(bytes, 0);
    RkGraphicParameters read;
    ASSERT_EQ(read.Deserialize(reader), 1u);
    EXPECT_EQ(read.Angle, 12.0);
    EXPECT_EQ(reader.TessellationPart, 0u);
    ASSERT_TRUE(read.Results->PoolOfPoints);
    const RkPoolOfPoints& got = *read.Results->PoolOfPoints;
    EXPECT_NE(&got, pool.GetPointer());
    EXPECT_TRUE(got.IsOfType(kRkNormalizedPoolOfPointsType));
    ASSERT_EQ(got.Coordinates.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(got.Coordinates.data[i], pool->Coordinates.data[i], 0.001) << i;
    }
    ASSERT_EQ(read.Results->Items.size, 2u);
    EXPECT_FALSE(read.Results->Items.data[0]);
    EXPECT_FALSE(read.Results->Items.data[1]);
}

TEST(NativeTessParameters, ResultsWithoutPoolWriteNoEntriesAndUnheldEntryTypesFail) {
    RkGraphicParameters written;
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    const std::vector<std::uint8_t> bytes = WriteTess(0.5, 0, [&](RkSerialization& s) { written.Serialize(s); });
    TessStreamReader reader(bytes, 0);
    RkGraphicParameters read;
    read.Results->Items.Append(RkgCountedPtr<RkTessData>());
    ASSERT_EQ(read.Deserialize(reader), 1u);
    EXPECT_EQ(read.Results->Items.size, 0u) << "count 0 was written";
    EXPECT_FALSE(read.Results->PoolOfPoints);

    // An entry of a type the results cannot hold fails with status 1.
    for (const std::uint32_t type : {1000084u, 1000085u, 12u}) {
        SCOPED_TRACE(type);
        const std::vector<std::uint8_t> entry = WriteWords([&](RkSerialization& s) {
            s.WriteBool(1);
            s.WriteInteger(0);
            s.WriteDouble(600.0);
            s.WriteDouble(40.0);
            s.WriteInteger(1);
            Box3(Point3(0, 0, 0), Point3(1, 1, 1)).Serialize(s);
            s.WriteDouble(0.0);
            s.WriteCharacter(0);
            s.WriteCharacter(0);
            s.WriteUnsignedInteger(1);
            s.WriteBoolean(1);
            s.WriteInteger(10);  // b
            s.WriteInteger(0);   // n
            s.WriteBoolean(1);
            s.WriteTypeId(type);
        });
        TessStreamReader bad(entry, 0);
        RkGraphicParameters target;
        EXPECT_EQ(target.Deserialize(bad), 0u);
        EXPECT_EQ(bad.GetInput()->GetStatus(), 1u);
    }
}

// The tessellation parameters in a tessellation stream: the quantised pool
// of part 0, its bit counts, and the results read back bound to a new pool.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "serialization/tessellation/RkQuantizedPool.h"
#include "support/CountingAllocator.h"
#include "support/PrcEntityStreams.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

using palvex::test::PrcEntityWriter;

namespace {

// A reader of tessellation streams at 8227, as a host's serving side
// derives one.
class TessStreamReader : public RkDeserialization {
public:
    // The base is built before the context member exists, so the context is handed over in the
    // body, not through the base constructor. The part has to be set before the first read: the
    // same bytes mean different things in part 0 and part 1.
    TessStreamReader(const std::vector<std::uint8_t>& bytes, std::uint32_t part, std::uint32_t version = 8227)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1), context(version) {
        TessellationPart = part;
        SetReadContext(&context);
    }
    // Marks the reader as one for tessellation streams. The last test feeds the same bytes to a
    // plain RkDeserialization, which lacks this override, and the read is refused there.
    bool IsTessDeserialization() const override { return true; }

private:
    // Owned by the reader, so the pointer given to SetReadContext stays valid for as long as the
    // reader is in use.
    RkDeserializationContext context;
};

// Runs `write` against a real tessellation stream, so the tolerance, the part and the version
// decide the form. A tolerance of 0.0 still quantises, at 10 bits; only kNoTolerance writes the
// pool whole.
std::vector<std::uint8_t> WriteTess(double tolerance, std::uint32_t part,
                                    const std::function<void(RkSerialization&)>& write, std::uint32_t version = 8227) {
    PrcEntityWriter writer(version);
    RkTessSerialization stream;
    stream.CoordinateTolerance = tolerance;
    stream.TessellationPart = part;
    return palvex::test::SerializedBitsThrough(stream, writer.context, write);
}

// Writes field by field through the plain entity writer. The tests use it to lay down streams by
// hand, including counts and types that must be refused.
std::vector<std::uint8_t> WriteWords(const std::function<void(RkSerialization&)>& write,
                                     std::uint32_t version = 8227) {
    PrcEntityWriter writer(version);
    return writer.Write(write);
}

// A part-0 parameters stream up to its result count, as the writer puts it.
void WriteParametersHead(RkSerialization& s, std::uint32_t results) {
    // The leading flag marks the tessellation form. Whatever follows the result count, such as the
    // pool flag, the pool and the entries, is left to the caller.
    s.WriteBool(1);
    s.WriteInteger(0);
    s.WriteDouble(600.0);
    s.WriteDouble(40.0);
    s.WriteInteger(1);
    // The box that quantised codes are scaled over. With the unit box, a code of 0 reads back as 0
    // and the highest code as 1 on each axis.
    Box3(Point3(0, 0, 0), Point3(1, 1, 1)).Serialize(s);
    s.WriteDouble(0.0);
    s.WriteCharacter(0);
    s.WriteCharacter(0);
    s.WriteUnsignedInteger(results);
}

// Builds a pool from flat x, y, z values.
RkgCountedPtr<RkNormalizedPoolOfPoints> PoolOf(std::initializer_list<float> values) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> pool(new RkNormalizedPoolOfPoints());
    for (float v : values) {
        pool->Coordinates.Append(v);
    }
    // Counts floats, not points: 6 means two points. All values belong to part 0 by default, and a
    // test that wants a part 1 lowers the count afterwards.
    pool->FirstPartCount = pool->Coordinates.size;
    return pool;
}

}  // namespace

// With b bits an extent is cut into 2^b - 1 steps, and a value is off by at most half a step. For
// diagonal 8 and tolerance 1.0, 2 bits give 8 / 3 / 2 = 1.33, which is too coarse, while 3 bits
// give 8 / 7 / 2 = 0.57. At tolerance 4.0 one bit is enough: 8 / 1 / 2 = 4.
TEST(NativeTessParameters, QuantizationBitsFollowTheDiagonalOverTheTolerance) {
    const Box3 unit(Point3(0, 0, 0), Point3(8, 0, 0));
    // The h in the row notes is the diagonal over twice the tolerance, so 8 / 2.2 = 3.6 in the
    // fifth row. In the last row that quotient, near 1e600, is beyond the range of a double, and
    // the answer must still be 32 and not the result of converting an infinity.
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
    // Three points whose bounds are exactly the box below: x runs from 0 to 10, y is 5 throughout,
    // z runs from 7 to 7.5.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> source = PoolOf({0, 5, 7, 10, 5, 7.5f, 3.3f, 5, 7.25f});
    const Box3 box(Point3(0, 5, 7), Point3(10, 5, 7.5));  // y has no extent
    // The three cases are the default of 10 bits, an ordinary tolerance, and one so small that the
    // bit count is clamped at 32.
    for (const double tolerance : {0.0, 0.01, 10.0 / std::ldexp(1.0, 40)}) {
        SCOPED_TRACE(tolerance);
        const std::vector<std::uint8_t> bytes =
            WriteTess(tolerance, 0, [&](RkSerialization& s) { WriteQuantizedPool(s, *source, box); });
        TessStreamReader reader(bytes, 0);
        RkNormalizedPoolOfPoints read;
        // The reader needs the same box as the writer, because the codes are only positions within
        // it.
        ASSERT_EQ(ReadQuantizedPool(reader, read, box), 1u);
        ASSERT_EQ(read.Coordinates.size, 9u);
        EXPECT_EQ(read.FirstPartCount, 9u);
        const std::uint32_t bits = ComputeQuantizationBits(tolerance, box);
        const double steps = std::ldexp(1.0, static_cast<int>(bits)) - 1.0;
        const double extents[3] = {10.0, 0.0, 0.5};
        for (std::uint32_t i = 0; i < 9; ++i) {
            // Each axis is scaled by its own extent, so the permitted error differs per axis. At
            // 10 bits x may be off by 10 / 1023 / 2 = 0.0049, while y has an extent of 0 and may
            // not be off at all.
            const double halfStep = extents[i % 3] / steps / 2.0;
            // The extra 1e-6 covers rounding to float. At 32 bits half a step in x is about
            // 1.2e-9, far finer than the spacing of floats near 10, which is about 9.5e-7.
            EXPECT_NEAR(read.Coordinates.data[i], source->Coordinates.data[i], halfStep + 1e-6) << i;
        }
        // The axis without extent reads back as the box minimum.
        EXPECT_EQ(read.Coordinates.data[4], 5.0f);
    }
}

// Each row breaks one rule of the pool's header: the bit count lies in 1 to 32 when there are
// values, the count is not negative and fits the stream, and the pool is read in part 0 only.
TEST(NativeTessParameters, DamagedQuantisedPoolsFailWithAStatusAndBoundedMemory) {
    const Box3 box(Point3(0, 0, 0), Point3(1, 1, 1));
    const struct {
        const char* name;
        // Signed, like the fields written by WriteInteger, so that a row can hold a negative
        // count.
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
            // A single 8-bit code follows the header, far fewer bits than the row with 0x7FFFFFFF
            // values claims.
            s.WriteBits(5, 8, 6);
        });
        TessStreamReader reader(bytes, row.part);
        RkNormalizedPoolOfPoints pool;
        // One value put in beforehand, so that a pool left alone can be told from one that was
        // cleared or partly filled.
        pool.Coordinates.Append(1.0f);
        // Set up directly before the read, so that building the stream and the reader does not
        // count towards the largest block.
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadQuantizedPool(reader, pool, box), 0u);
        EXPECT_EQ(reader.GetInput()->GetStatus(), 1u);
        EXPECT_EQ(pool.Coordinates.size, 1u) << "the pool stays as it was";
        // Room for 0x7FFFFFFF floats would take almost 8 GiB. Staying below 64 KiB shows that the
        // count is checked against the stream before memory is reserved for it.
        EXPECT_LT(watch.Largest(), std::size_t{1} << 16);
    }
}

TEST(NativeTessParameters, APartZeroStreamGivesTheResultsANewPoolAndTheFirstPartBox) {
    RkGraphicParameters written;
    written.Angle = 12.0;
    // The third point lies far outside the other two, so that it would show in the box if it were
    // counted: max.z would be 100 instead of 8.
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = PoolOf({1, 2, 3, 4, 6, 8, 100, 100, 100});
    pool->FirstPartCount = 6;  // the last point belongs to part 1
    written.Results->SetPoolOfPoints(pool.GetPointer());
    // Null entries are still counted and written, so both must come back as null in their places.
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    const std::vector<std::uint8_t> bytes = WriteTess(0.001, 0, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });
    // The box became that of the first part's points.
    EXPECT_EQ(written.ModelBox.min.x, 1.0);
    // Serialize changes the object it writes: the box is recomputed from the first FirstPartCount
    // coordinates, here from (1, 2, 3) to (4, 6, 8).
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
    // Part 0 carries only the first part, so 6 of the 9 coordinates arrive.
    ASSERT_EQ(got.Coordinates.size, 6u);
    for (std::uint32_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(got.Coordinates.data[i], pool->Coordinates.data[i], 0.001) << i;
    }
    ASSERT_EQ(read.Results->Items.size, 2u);
    EXPECT_FALSE(read.Results->Items.data[0]);
    EXPECT_FALSE(read.Results->Items.data[1]);

    // Every cut of the stream fails with a status.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        // The cuts run from no bytes at all up to one byte short. As even the last byte is missed,
        // the stream has no tail that the reader would leave unnoticed.
        SCOPED_TRACE(cut);
        // Kept in a named vector, as the reader is given only its data pointer and size.
        const std::vector<std::uint8_t> prefix(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        TessStreamReader cutReader(prefix, 0);
        RkGraphicParameters target;
        EXPECT_EQ(target.Deserialize(cutReader), 0u);
        // Only a status other than 0 is asked for, since the status may depend on where the cut
        // falls.
        EXPECT_NE(cutReader.GetInput()->GetStatus(), 0u);
    }
}

// Without a pool the writer puts a result count of 0, even when the results hold entries.
TEST(NativeTessParameters, ResultsWithoutPoolWriteNoEntriesAndUnheldEntryTypesFail) {
    RkGraphicParameters written;
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    const std::vector<std::uint8_t> bytes = WriteTess(0.5, 0, [&](RkSerialization& s) { written.Serialize(s); });
    TessStreamReader reader(bytes, 0);
    RkGraphicParameters read;
    // An entry put in beforehand, so that the size of 0 below proves that the read emptied the
    // list.
    read.Results->Items.Append(RkgCountedPtr<RkTessData>());
    ASSERT_EQ(read.Deserialize(reader), 1u);
    EXPECT_EQ(read.Results->Items.size, 0u) << "count 0 was written";
    EXPECT_FALSE(read.Results->PoolOfPoints);

    // An entry of a type the results cannot hold fails with status 1.
    for (const std::uint32_t type : {1000084u, 1000085u, 12u}) {
        SCOPED_TRACE(type);
        const std::vector<std::uint8_t> entry = WriteWords([&](RkSerialization& s) {
            // The same fields as WriteParametersHead with a result count of 1.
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
            // At this version a Boolean announces the pool. The pool is valid but empty, so the
            // entry follows directly after its two integers.
            s.WriteBoolean(1);
            s.WriteInteger(10);  // b
            s.WriteInteger(0);   // n
            // Says that the entry is present, which makes the reader take a type next. The stream
            // ends after that type.
            s.WriteBoolean(1);
            s.WriteTypeId(type);
        });
        TessStreamReader bad(entry, 0);
        RkGraphicParameters target;
        EXPECT_EQ(target.Deserialize(bad), 0u);
        EXPECT_EQ(bad.GetInput()->GetStatus(), 1u);
    }
}

TEST(NativeTessParameters, EveryCutOfAPartZeroStreamFailsWithAStatus) {
    const struct {
        const char* name;
        double tolerance;
        bool pool;
        bool record;
    } rows[] = {
        {"quantised at 10 bits", 0.0, true, false},
        {"quantised, the record", 0.001, true, true},
        {"without pool", 0.001, false, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        RkTessellationRecord written;
        written.Angle = 12.0;
        if (row.pool) {
            // This handle ends with the block. The results keep the pool alive through their own
            // counted pointer.
            const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = PoolOf({1, 2, 3, 4, 6, 8, 100, 100, 100});
            pool->FirstPartCount = 6;
            written.Results->SetPoolOfPoints(pool.GetPointer());
        }
        written.Results->Items.Append(RkgCountedPtr<RkTessData>());
        const std::vector<std::uint8_t> bytes = WriteTess(row.tolerance, 0, [&](RkSerialization& s) {
            // The qualified call writes only the base part of the record. The read below has to
            // make the same choice, or the fields would not line up. A failing ASSERT leaves just
            // this lambda, not the test.
            ASSERT_EQ(row.record ? written.Serialize(s) : written.RkGraphicParameters::Serialize(s), 1u);
        });
        // Reads into a new target each time, so that nothing from one cut reaches the next, and
        // returns the answer together with the stream's status.
        const auto read = [&](const std::vector<std::uint8_t>& data) {
            TessStreamReader reader(data, 0);
            RkTessellationRecord target;
            const std::uint32_t answer =
                row.record ? target.Deserialize(reader) : target.RkGraphicParameters::Deserialize(reader);
            return std::make_pair(answer, reader.GetInput()->GetStatus());
        };
        // The whole stream has to read first; otherwise the failures below would say nothing about
        // the cuts.
        ASSERT_EQ(read(bytes), std::make_pair(1u, 0u));
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            SCOPED_TRACE(cut);
            const auto [answer, status] =
                read(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)));
            EXPECT_EQ(answer, 0u);
            EXPECT_NE(status, 0u);
        }
    }
    // Kept as it stands: part 0 without a tolerance writes the pool whole,
    // which the reader of part 0 does not take; it fails plainly.
    RkGraphicParameters written;
    // The temporary handle is gone after this statement, and the results' own reference keeps the
    // pool.
    written.Results->SetPoolOfPoints(PoolOf({1, 2, 3}).GetPointer());
    const std::vector<std::uint8_t> bytes =
        WriteTess(RkTessSerialization::kNoTolerance, 0, [&](RkSerialization& s) { written.Serialize(s); });
    TessStreamReader reader(bytes, 0);
    RkGraphicParameters target;
    EXPECT_EQ(target.Deserialize(reader), 0u);
    EXPECT_EQ(reader.GetInput()->GetStatus(), 1u);
}

TEST(NativeTessParameters, BelowTheFlagVersionAPoolIsAssumed) {
    // Three coordinates at 1 bit each: 0, 1, 1 over the unit box.
    const auto pool = [](RkSerialization& s) {
        // The bit count, then the number of coordinates, not of points. One bit gives 2^1 - 1 = 1
        // step, so the codes 0 and 1 are exactly the box's minimum and maximum, and the values can
        // be compared without a margin.
        s.WriteInteger(1);
        s.WriteInteger(3);
        for (const std::uint32_t code : {0u, 1u, 1u}) {
            s.WriteBits(code, 1, 6);
        }
    };
    const struct {
        const char* name;
        std::uint32_t version;
        bool flag;
        bool withPool;
    } rows[] = {
        {"4194: the pool follows the count", 4194, false, true},
        {"4195: a Boolean says so", 4195, true, true},
        {"4195: the Boolean says none", 4195, true, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::uint8_t> bytes = WriteWords(
            [&](RkSerialization& s) {
                // The head brings the unit box that the 1-bit codes are scaled over.
                WriteParametersHead(s, 0);
                if (row.flag) {
                    s.WriteBoolean(row.withPool ? 1 : 0);
                }
                if (row.withPool) {
                    pool(s);
                }
            },
            row.version);
        // The reader must have the writer's version, because the version alone decides whether a
        // Boolean is expected before the pool.
        TessStreamReader reader(bytes, 0, row.version);
        RkGraphicParameters read;
        ASSERT_EQ(read.Deserialize(reader), 1u);
        ASSERT_EQ(static_cast<bool>(read.Results->PoolOfPoints), row.withPool);
        if (row.withPool) {
            const RkgArray<float>& got = read.Results->PoolOfPoints->Coordinates;
            ASSERT_EQ(got.size, 3u);
            EXPECT_EQ(std::vector<float>(got.data, got.data + 3), (std::vector<float>{0, 1, 1}));
        }
    }
    // The writer takes the same gate: what it writes at 4194 reads back.
    RkGraphicParameters written;
    written.Results->SetPoolOfPoints(PoolOf({0, 0.5f, 1}).GetPointer());
    // If the writer put the Boolean at 4194, the reader would take it as the start of the bit
    // count and every later field would be shifted.
    const std::vector<std::uint8_t> bytes = WriteTess(
        0.0, 0, [&](RkSerialization& s) { EXPECT_EQ(written.Serialize(s), 1u); }, 4194);
    TessStreamReader reader(bytes, 0, 4194);
    RkGraphicParameters read;
    ASSERT_EQ(read.Deserialize(reader), 1u);
    ASSERT_TRUE(read.Results->PoolOfPoints);
    EXPECT_EQ(read.Results->PoolOfPoints->Coordinates.size, 3u);
}

TEST(NativeTessParameters, AProductTessellationsResultsAreIndicesBelow6300AndInLineFrom6300) {
    RkProductTessellation written;
    written.Record().Angle = 9.0;
    const RkgCountedPtr<RkAnyTessData> listed(new RkStoredW2DTessData());
    const RkgCountedPtr<RkAnyTessData> unlisted(new RkStoredW2DTessData());
    written.Results().Append(RkgCountedPtr<RkAnyTessData>());
    written.Results().Append(unlisted);
    written.Results().Append(listed);
    // The order of the versions matters: the 6300 pass sets two entries of the shared object to
    // null, and the 6299 pass needs them filled.
    for (const std::uint32_t version : {6299u, 6300u}) {
        SCOPED_TRACE(version);
        PrcEntityWriter writer(version);
        // A second registration so that the listed one's index is not 0.
        writer.context.Tessellations().Add(unlisted.GetPointer(), writer.context);
        // The table now holds `unlisted` at index 0 and `listed` at index 1, so they are written
        // as 1 and 2, and the null entry as 0.
        writer.context.Tessellations().Add(listed.GetPointer(), writer.context);
        if (version >= 6300) {
            // In line each result writes its own record; null ones only.
            written.Results().data[1] = nullptr;
            written.Results().data[2] = nullptr;
        }
        // Taken out of the lambda, as the stream is only in reach there.
        std::uint32_t status = 0;
        const std::vector<std::uint8_t> bytes = palvex::test::SerializedBits(writer.context, [&](RkSerialization& s) {
            EXPECT_EQ(written.SerializeTessellations(s), 1u);
            status = s.GetStatus();
        });
        EXPECT_EQ(status, 0u);
        // A first pass takes the fields one by one to pin down the layout: the record, the count,
        // then one value per entry. A second reader below takes the same bytes through
        // DeserializeTessellations.
        palvex::test::PrcEntityReader fields(bytes, version);
        RkTessellationRecord record;
        ASSERT_EQ(record.Deserialize(fields.stream), 1u);
        EXPECT_EQ(record.Angle, 9.0);
        std::uint32_t count = 0;
        ASSERT_EQ(fields.stream.ReadUnsignedInteger(count), 1u);
        EXPECT_EQ(count, 3u);
        std::vector<std::uint32_t> entries(3);
        for (std::uint32_t& entry : entries) {
            // Below 6300 an entry is an unsigned integer, from 6300 on a Boolean that says whether
            // a result follows. With all entries null, nothing follows the Booleans.
            ASSERT_EQ(version < 6300 ? fields.stream.ReadUnsignedInteger(entry) : fields.stream.ReadBoolean(entry), 1u);
        }
        // Below 6300: index plus 1 in the write's table, 0 for none.
        EXPECT_EQ(entries, version < 6300 ? (std::vector<std::uint32_t>{0, 1, 2}) : (std::vector<std::uint32_t>{0, 0, 0}));

        // Read back: an index the read table does not hold leaves the
        // entry as it was; in line, null entries read back null.
        palvex::test::PrcEntityReader reader(bytes, version);
        RkProductTessellation read;
        const RkgCountedPtr<RkAnyTessData> old(new RkStoredW2DTessData());
        // Fills slot 0 before the read, to show whether the read replaces an existing entry or
        // keeps it.
        read.Results().Append(old);
        ASSERT_EQ(read.DeserializeTessellations(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_EQ(read.Results().size, 3u);
        // Below 6300 the value 0 leaves the slot alone, so `old` is still there. In line, a
        // Boolean of 0 sets the slot to null.
        EXPECT_EQ(read.Results().data[0].GetPointer(), version < 6300 ? old.GetPointer() : nullptr);
        // Slots 1 and 2 are new, as the list grew from 1 entry to 3. Below 6300 their values 1 and
        // 2 stand for indices 0 and 1, which this reader's table does not hold, so they stay null.
        EXPECT_FALSE(read.Results().data[1]);
        EXPECT_FALSE(read.Results().data[2]);
    }
    // In line, a result the native factory refuses or a present result
    // without a type fails with status 1.
    for (const std::uint32_t type : {0u, 1000222u, 1000211u}) {
        SCOPED_TRACE(type);
        const std::vector<std::uint8_t> bytes = WriteWords(
            [&](RkSerialization& s) {
                RkTessellationRecord().Serialize(s);
                s.WriteUnsignedInteger(1);
                // The result is marked present, so a type must follow; 0 is the case of a present
                // result without one.
                s.WriteBoolean(1);
                s.WriteTypeId(type);
            },
            6300);
        palvex::test::PrcEntityReader reader(bytes, 6300);
        RkProductTessellation read;
        EXPECT_EQ(read.DeserializeTessellations(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
    }
}

namespace {

// A face with one triangle over the first three points and one behaviour
// set, so that part 0 (block 1) and part 1 (the triangles) each carry
// something of it.
RkgCountedPtr<RkTessData> FaceOverFirstPoints(std::uint16_t behaviour, std::uint32_t corner) {
    RkgCountedPtr<RkSolidFaceTessData> face(new RkSolidFaceTessData());
    face->behaviour = behaviour;
    face->gridCountU = 3;
    TriangleIndices triangle;
    // Corners are offsets into the flat coordinate array: 0 and 3 are the first two points, 6 is
    // the third and 9 the fourth.
    triangle.SetPoints(0, 3, corner);
    triangle.SetNormals(0, 0, 0);
    face->triangles.Append(triangle);
    // The new pointer takes its own reference through the raw pointer before `face` lets go of its
    // own. This relies on the count being kept in the object itself.
    return RkgCountedPtr<RkTessData>(face.GetPointer());
}

// Puts the process-wide largest loop count back, which a part-1 face read
// sets.
struct LoopCountGuard {
    // Saved on construction and put back by the destructor, so the value is restored even when an
    // ASSERT leaves the test early.
    std::uint16_t saved = TessMaxLoopCount;
    ~LoopCountGuard() { TessMaxLoopCount = saved; }
};

}  // namespace

TEST(NativeTessParameters, PartOneCompletesThePoolAndTheEntriesOfPartZero) {
    const LoopCountGuard guard;
    RkGraphicParameters written;
    written.Angle = 21.0;
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = PoolOf({0, 0, 0, 4, 0, 0, 0, 4, 0, 4, 4, 0.125f});
    pool->FirstPartCount = 6;  // two points in part 0, two in part 1
    for (const float n : {0.f, 0.f, 1.f}) {
        // One normal, at offset 0, which all three corners of each face refer to.
        pool->NormalCoordinates.Append(n);
    }
    written.Results->SetPoolOfPoints(pool.GetPointer());
    written.Results->Items.Append(FaceOverFirstPoints(5, 6));
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    written.Results->Items.Append(FaceOverFirstPoints(9, 9));
    const std::vector<std::uint8_t> part0 = WriteTess(0.0, 0, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });
    const std::vector<std::uint8_t> part1 = WriteTess(0.0, 1, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });

    // One object takes both reads. Part 1 only adds to what part 0 has built, so the order is
    // fixed.
    RkGraphicParameters read;
    {
        TessStreamReader reader(part0, 0);
        ASSERT_EQ(read.Deserialize(reader), 1u);
    }
    ASSERT_TRUE(read.Results->PoolOfPoints);
    // Holding references to the pool and the face keeps their addresses from being used again, so
    // the pointer comparisons after part 1 really show that the objects are the same.
    const RkgCountedPtr<RkPoolOfPoints> pool0 = read.Results->PoolOfPoints;
    ASSERT_EQ(read.Results->Items.size, 3u);
    const RkgCountedPtr<RkTessData> face0 = read.Results->Items.data[0];
    ASSERT_TRUE(face0);
    EXPECT_EQ(static_cast<RkSolidFaceTessData&>(*face0).triangles.size, 0u) << "the triangles are part 1's";
    EXPECT_EQ(pool0->Coordinates.size, 6u);
    {
        TessStreamReader reader(part1, 1);
        ASSERT_EQ(read.Deserialize(reader), 1u);
        EXPECT_EQ(reader.GetInput()->GetStatus(), 0u);
    }
    // The same pool and entries, completed.
    EXPECT_EQ(read.Results->PoolOfPoints.GetPointer(), pool0.GetPointer());
    EXPECT_EQ(read.Results->Items.data[0].GetPointer(), face0.GetPointer());
    EXPECT_FALSE(read.Results->Items.data[1]);
    const RkgArray<float>& got = pool0->Coordinates;
    ASSERT_EQ(got.size, 12u);
    // Starts at 6, since the first six coordinates went through the quantiser and the rest are
    // written as they are.
    for (std::uint32_t i = 6; i < 12; ++i) {
        EXPECT_EQ(got.data[i], pool->Coordinates.data[i]) << "part 1 is exact: " << i;
    }
    ASSERT_TRUE(pool0->IsOfType(kRkNormalizedPoolOfPointsType));
    EXPECT_EQ(static_cast<const RkNormalizedPoolOfPoints&>(*pool0).NormalCoordinates.size, 3u)
        << "the normals part 0 leaves out come with part 1";
    // Slot 1 is the null entry and has no face to compare.
    for (const std::uint32_t i : {0u, 2u}) {
        SCOPED_TRACE(i);
        const auto& face = static_cast<const RkSolidFaceTessData&>(*read.Results->Items.data[i]);
        const auto& original = static_cast<const RkSolidFaceTessData&>(*written.Results->Items.data[i]);
        EXPECT_EQ(face.behaviour, original.behaviour);
        EXPECT_EQ(face.gridCountU, 3u);
        ASSERT_EQ(face.triangles.size, 1u);
        // The third corner is 6 in one face and 9 in the other, so swapped entries would be
        // noticed. Both points lie in part 1.
        EXPECT_EQ(face.triangles.data[0].corners[2].point, original.triangles.data[0].corners[2].point);
        // The pool is not part of a face's own data: the read binds each face to the pool it has
        // just built.
        EXPECT_EQ(face.pool.GetPointer(), pool0.GetPointer());
    }

    // Part 1 over results of another shape, or without part 0's pool, is
    // damage.
    {
        // Has neither a pool nor entries, so part 1 finds nothing to complete.
        RkGraphicParameters fresh;
        TessStreamReader reader(part1, 1);
        EXPECT_EQ(fresh.Deserialize(reader), 0u);
        EXPECT_EQ(reader.GetInput()->GetStatus(), 1u);
    }
    // Every cut of part 1 fails with a status.
    for (std::size_t cut = 0; cut < part1.size(); ++cut) {
        SCOPED_TRACE(cut);
        // Part 0 is read anew for each cut, because a failed read of part 1 may leave its target
        // partly changed.
        RkGraphicParameters target;
        TessStreamReader first(part0, 0);
        ASSERT_EQ(target.Deserialize(first), 1u);
        const std::vector<std::uint8_t> prefix(part1.begin(), part1.begin() + static_cast<std::ptrdiff_t>(cut));
        TessStreamReader reader(prefix, 1);
        EXPECT_EQ(target.Deserialize(reader), 0u);
        EXPECT_NE(reader.GetInput()->GetStatus(), 0u);
    }
}

TEST(NativeTessParameters, APlainTessDataEntryReadsBackAsAWireframeOnTheNewPool) {
    RkGraphicParameters written;
    const RkgCountedPtr<RkNormalizedPoolOfPoints> pool = PoolOf({0, 0, 0, 1, 1, 1});
    written.Results->SetPoolOfPoints(pool.GetPointer());
    written.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkTessData(pool.GetPointer())));
    // Made without a pool, unlike the entry before it. Both come back bound to the pool of the
    // results.
    written.Results->Items.Append(RkgCountedPtr<RkTessData>(new RkWireframeTessData()));
    const std::vector<std::uint8_t> bytes = WriteTess(0.0, 0, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });
    TessStreamReader reader(bytes, 0);
    RkGraphicParameters read;
    ASSERT_EQ(read.Deserialize(reader), 1u);
    ASSERT_EQ(read.Results->Items.size, 2u);
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const RkTessData* const entry = read.Results->Items.data[i].GetPointer();
        ASSERT_NE(entry, nullptr);
        // The exact type is checked: the first entry was written as a plain RkTessData, and the
        // read makes a wireframe of it.
        EXPECT_EQ(entry->GetType(), kRkWireframeTessDataType);
        EXPECT_EQ(entry->pool.GetPointer(), read.Results->PoolOfPoints.GetPointer());
    }
}

// Only a tessellation stream's writer sets the leading flag. A plain stream
// that holds it is damage: it would read a pool and entries that a rewrite
// in the same stream never carries, so the second write would differ.
TEST(NativeTessParameters, ATessellationStreamsFormInAPlainStreamFailsTheRead) {
    RkGraphicParameters written;
    written.Results->SetPoolOfPoints(PoolOf({1, 2, 3, 4, 6, 8}).GetPointer());
    written.Results->Items.Append(RkgCountedPtr<RkTessData>());
    const std::vector<std::uint8_t> tess = WriteTess(0.001, 0, [&](RkSerialization& s) {
        EXPECT_EQ(written.Serialize(s), 1u);
    });
    {
        // The same bytes first read well in a tessellation reader, so the failure below comes from
        // the kind of reader and not from the data.
        TessStreamReader reader(tess, 0);
        RkGraphicParameters read;
        EXPECT_EQ(read.Deserialize(reader), 1u);
    }
    RkDeserializationContext context(8227);
    // Same bytes and version as before; what differs is that this reader does not report itself as
    // a tessellation reader and has no part set.
    RkDeserialization plain(tess.data(), static_cast<std::uint32_t>(tess.size()), 1);
    plain.SetReadContext(&context);
    RkGraphicParameters read;
    EXPECT_EQ(read.Deserialize(plain), 0u);
    EXPECT_NE(plain.GetStatus(), 0u);
    // The refusal comes before any entry is added to the results.
    EXPECT_EQ(read.Results->Items.size, 0u);
}

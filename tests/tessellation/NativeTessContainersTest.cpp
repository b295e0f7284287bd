// The own-format tessellation containers: point access, clones and copies
// sharing the pool, kind tests and default states; then the own format of
// the point pools, the pool factory, stripes and stripe arrays, written at a
// version and read back through the read core.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "serialization/core/RkDeserialization.h"
#include "support/CountingAllocator.h"
#include "support/NativeRecordReads.h"
#include "support/PrcEntityStreams.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkStripe.h"
#include "tessellation/containers/RkTessData.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/stored/RkAnyTessDataPointer.h"
#include "tessellation/stored/RkSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;
using palvex::test::Unsigned;

namespace {

RkgCountedPtr<RkPoolOfPoints> PoolOf(std::initializer_list<float> values) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    for (float v : values) {
        pool->Coordinates.Append(v);
    }
    return pool;
}

double ReadDoubleChecked(RkDeserialization& stream) {
    double value = -12345.0;
    EXPECT_EQ(stream.ReadDouble(value), 1u);
    return value;
}

std::vector<std::uint8_t> WriteAt(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(version);
    return writer.Write(write);
}

// A reader of tessellation streams, as a host's serving side derives one.
class TessStreamReader : public RkDeserialization {
public:
    TessStreamReader(const std::vector<std::uint8_t>& bytes, std::uint32_t part)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1) {
        TessellationPart = part;
    }
    bool IsTessDeserialization() const override { return true; }
};

std::uint32_t InputStatus(RkDeserialization& stream) { return stream.GetInput()->GetStatus(); }

}  // namespace

// ---- containers ----------------------------------------------------------

TEST(NativeTessContainers, PointAccessCountsWholeTriplesOnly) {
    RkTessData data(PoolOf({1, 2, 3, 4, 5, 6, 7}).GetPointer());
    EXPECT_EQ(data.GetNumberOfPoints(), 2u);
    float x = -1, y = -1, z = -1;
    EXPECT_TRUE(data.GetPoint(1, x, y, z));
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_EQ(z, 6.0f);
    for (std::int32_t outside : {2, -1}) {
        x = y = z = -1;
        EXPECT_FALSE(data.GetPoint(outside, x, y, z)) << outside;
        EXPECT_EQ(x, -1.0f);
        EXPECT_EQ(z, -1.0f);
    }
    EXPECT_EQ(data.GetCoordinates(), data.pool->Coordinates.data);
}

TEST(NativeTessContainers, PointAccessWithoutPoolRaisesButTheBoxAnswersFailure) {
    RkTessData data;
    float x = 0, y = 0, z = 0;
    EXPECT_THROW(data.GetNumberOfPoints(), RkStrongAssertFailed);
    EXPECT_THROW(data.GetPoint(0, x, y, z), RkStrongAssertFailed);
    EXPECT_THROW(data.GetCoordinates(), RkStrongAssertFailed);
    Box3 box;
    EXPECT_EQ(data.ComputeBoundingBox(box), 0xFFFFFFFFu);
}

TEST(NativeTessContainers, SetPoolOfPointsHoldsTheNewPoolAndLetsGoOfTheOld) {
    const RkgCountedPtr<RkPoolOfPoints> first = PoolOf({1, 2, 3});
    const RkgCountedPtr<RkPoolOfPoints> second = PoolOf({4, 5, 6});
    RkTessData data(first.GetPointer());
    data.SetPoolOfPoints(first.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    data.SetPoolOfPoints(second.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 2u);
    data.SetPoolOfPoints(nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(data.pool.GetPointer(), nullptr);
}

TEST(NativeTessContainers, ClonesShareThePoolAndGiveItBackWhenTheyDie) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0, 0, 0, 1, 1, 1});
    RkgCountedPtr<RkPolyBrepData> poly(new RkPolyBrepData(pool, 0.5));
    poly->Triangles.Append(TriangleIndices());
    poly->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkWireframeTessData> wire(new RkWireframeTessData(pool.GetPointer()));
    const RkgCountedPtr<RkTessData> plain(new RkTessData(pool.GetPointer()));
    ASSERT_EQ(pool->GetReferenceCount(), 4u);
    for (RkTessData* source : {static_cast<RkTessData*>(poly.GetPointer()), static_cast<RkTessData*>(wire.GetPointer()),
                               plain.GetPointer()}) {
        SCOPED_TRACE(source->GetType());
        {
            const RkgCountedPtr<RkTessData> clone(source->Clone());
            ASSERT_TRUE(clone);
            EXPECT_EQ(clone->GetType(), source->GetType());
            EXPECT_EQ(clone->pool.GetPointer(), pool.GetPointer());
            EXPECT_EQ(pool->GetReferenceCount(), 5u);
        }
        EXPECT_EQ(pool->GetReferenceCount(), 4u);
    }
    const RkgCountedPtr<RkTessData> clone(poly->Clone());
    const auto& copy = static_cast<const RkPolyBrepData&>(*clone);
    EXPECT_EQ(copy.Triangles.size, 1u);
    EXPECT_EQ(copy.Tolerance, 0.5);
    EXPECT_EQ(copy.UsedEntities, kPolyBrepTriangles);
}

TEST(NativeTessContainers, PolyBrepCopiesStartWithoutSphereAndAssignmentKeepsTheOwn) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0, 0, 0});
    RkPolyBrepData source(pool, 0.25);
    source.BoundingSphere.radius = 7.0;
    source.Fans.Append(RkTriangleFan());
    source.StyleRanges.Append(PolyBrepStyleRange{0, 0, 3});
    source.UsedEntities = kPolyBrepFans;

    const RkPolyBrepData copy(source);
    EXPECT_EQ(copy.BoundingSphere.radius, -1.0);
    EXPECT_EQ(copy.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(copy.Fans.size, 1u);
    EXPECT_EQ(copy.StyleRanges.size, 1u);
    EXPECT_EQ(copy.Tolerance, 0.25);
    EXPECT_EQ(copy.UsedEntities, kPolyBrepFans);

    RkPolyBrepData target;
    target.BoundingSphere.radius = 2.0;
    target.Triangles.Append(TriangleIndices());
    target.Triangles.Append(TriangleIndices());
    target = source;
    EXPECT_EQ(target.BoundingSphere.radius, 2.0);
    EXPECT_EQ(target.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(target.Triangles.size, 0u);  // the empty source list empties it
    EXPECT_EQ(target.Fans.size, 1u);
    EXPECT_EQ(target.Tolerance, 0.25);
    EXPECT_EQ(pool->GetReferenceCount(), 4u);

    RkPolyBrepData& alias = target;
    target = alias;
    EXPECT_EQ(target.Fans.size, 1u);
    EXPECT_EQ(pool->GetReferenceCount(), 4u);
}

TEST(NativeTessContainers, StyleRangesDefaultToNoEntityAndGrowByTheLibraryRule) {
    const PolyBrepStyleRange range;
    EXPECT_EQ(static_cast<std::uint32_t>(range.first), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(range.last), 0xFFFFFFFFu);
    EXPECT_EQ(range.styleIndex, 65535u);

    RkPolyBrepData data;
    data.StyleRanges.Append(range);
    EXPECT_EQ(data.StyleRanges.capacity, 5u);
    while (data.StyleRanges.size < 50) {
        data.StyleRanges.Append(range);
    }
    ASSERT_EQ(data.StyleRanges.capacity, 50u);
    EXPECT_EQ(data.StyleRanges.Append(PolyBrepStyleRange{1, 2, 3}), 50u);
    EXPECT_EQ(data.StyleRanges.capacity, 55u);
    EXPECT_EQ(data.StyleRanges.data[50].styleIndex, 3u);
}

TEST(NativeTessContainers, OuterLoopsOfAFaceWithoutOuterLoopAreEmpty) {
    RkSolidFaceTessData face;
    RkgArray<std::uint32_t> outer;
    outer.Append(9);
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    EXPECT_EQ(outer.size, 0u);
    face.outerLoopIndex = 2;
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    ASSERT_EQ(outer.size, 1u);
    EXPECT_EQ(outer.data[0], 2u);
    face.outerLoopIndex = 0x8000;
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    ASSERT_EQ(outer.size, 1u);
    EXPECT_EQ(outer.data[0], 0xFFFF8000u) << "the index is a signed 16-bit value";
}

TEST(NativeTessContainers, KindTestsFollowTheClassTable) {
    struct Row {
        std::unique_ptr<RkMemoryManageableObject> object;
        std::uint32_t type;
        std::vector<std::uint32_t> accepted;
    };
    std::vector<Row> rows;
    rows.push_back({std::make_unique<RkTessData>(), 1000081, {1000081, 1000040}});
    rows.push_back({std::make_unique<RkSolidFaceTessData>(), 1000082, {1000082, 1000081, 1000040}});
    rows.push_back({std::make_unique<RkSolidFaceTessDataLClosed>(), 1000083, {1000083, 1000082, 1000081, 1000040}});
    rows.push_back({std::make_unique<RkPolyBrepData>(), 1000084, {1000084, 1000081, 1000040}});
    rows.push_back({std::make_unique<RkPoolOfPoints>(), 1000085, {1000085, 1000040}});
    rows.push_back({std::make_unique<RkNormalizedPoolOfPoints>(), 1000086, {1000086, 1000085, 1000040}});
    rows.push_back({std::make_unique<RkWireframeTessData>(), 1000088, {1000088, 1000081, 1000040}});
    rows.push_back({std::make_unique<RkStoredArrayOfSolidFaceTessDataPolyFace>(), 1000224,
                    {1000224, 1000216, 1000214, 1000211, 1000040}});
    rows.push_back({std::make_unique<RkStoredSRawTessDataPolyFace>(), 1000223, {1000223, 1000214, 1000211, 1000040}});
    rows.push_back({std::make_unique<RkStoredWRawTessData>(), 1000221, {1000221, 1000219, 1000214, 1000211, 1000040}});
    rows.push_back({std::make_unique<RkStoredWCalcTessData>(), 1000220, {1000220, 1000219, 1000214, 1000211, 1000040}});
    rows.push_back({std::make_unique<RkAnyTessDataPointer>(), 1000222, {1000222, 1000040}});
    const std::vector<std::uint32_t> others = {1000041, 1000080, 1000087, 1000089, 1000211, 1000216, 1000222, 0};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(row.object->GetType(), row.type);
        for (std::uint32_t id : row.accepted) {
            EXPECT_TRUE(row.object->IsOfType(id)) << id;
        }
        for (std::uint32_t id : others) {
            bool listed = false;
            for (std::uint32_t a : row.accepted) {
                listed = listed || a == id;
            }
            if (!listed) {
                EXPECT_FALSE(row.object->IsOfType(id)) << id;
            }
        }
    }
}

TEST(NativeTessContainers, DefaultStatesOfTheArrayConstructedClasses) {
    std::unique_ptr<RkTessData[]> roots(new RkTessData[3]);
    EXPECT_EQ(roots[2].pool.GetPointer(), nullptr);
    std::unique_ptr<RkWireframeTessData[]> wires(new RkWireframeTessData[2]);
    EXPECT_EQ(wires[1].pool.GetPointer(), nullptr);
    EXPECT_EQ(wires[1].startIndices.size, 0u);
    std::unique_ptr<RkSolidFaceTessDataLClosed[]> faces(new RkSolidFaceTessDataLClosed[2]);
    EXPECT_EQ(faces[1].pool.GetPointer(), nullptr);
    EXPECT_EQ(faces[1].orientation, 1u);
    EXPECT_EQ(faces[1].outerLoopIndex, 0xFFFFu);
    EXPECT_EQ(faces[1].styleIndex, 0xFFFFu);
    EXPECT_EQ(faces[1].closedLoopStripes.size, 0u);
    EXPECT_EQ(faces[1].outerPolygonIndices.size, 0u);
    std::unique_ptr<RkAnyTessDataPointer[]> pointers(new RkAnyTessDataPointer[2]);
    EXPECT_EQ(pointers[1].GetPointee(), nullptr);
    EXPECT_EQ(static_cast<std::uint32_t>(pointers[1].GetFaceIndex()), 0xFFFFFFFFu);
    std::unique_ptr<RkStoredWCalcTessData[]> calc(new RkStoredWCalcTessData[2]);
    std::unique_ptr<RkStoredWRawTessData[]> raw(new RkStoredWRawTessData[2]);
    EXPECT_EQ(calc[1].GetType(), 1000220u);
    EXPECT_EQ(raw[1].GetType(), 1000221u);
}

TEST(NativeTessContainers, APointerGivesItsPointeeBackWhenItDies) {
    const RkgCountedPtr<RkAnyTessData> stored(new RkStoredWRawTessData());
    {
        const RkAnyTessDataPointer pointer(stored.GetPointer(), 3);
        EXPECT_EQ(stored->GetReferenceCount(), 2u);
    }
    EXPECT_EQ(stored->GetReferenceCount(), 1u);
}

// ---- pools -----------------------------------------------------------------

namespace {

// A pool's bytes through a serialization with no write context, for the
// writer invariants that raise mid-write.
std::uint32_t SerializeUnbound(const std::function<std::uint32_t(RkSerialization&)>& write) {
    RkgArray<std::uint8_t> bytes;
    RkgMemoryOutputSink sink{bytes};
    RkgOutputBuffer out(&sink, 0, 0);
    RkSerialization stream;
    stream.SetOutput(&out);
    std::uint32_t answer = 0;
    try {
        answer = write(stream);
    } catch (...) {
        stream.SetOutput(nullptr);
        throw;
    }
    stream.SetOutput(nullptr);
    return answer;
}

// Every strict prefix of `whole` read by `read` answers 0 with a status.
void ExpectEveryCutFails(const std::vector<std::uint8_t>& whole, std::uint32_t version,
                         const std::function<std::uint32_t(RkDeserialization&)>& read) {
    for (std::size_t cut = 0; cut + 1 < whole.size(); ++cut) {
        SCOPED_TRACE(cut);
        PrcEntityReader reader(std::vector<std::uint8_t>(whole.begin(), whole.begin() + cut), version);
        EXPECT_EQ(read(reader.stream), 0u);
        EXPECT_NE(reader.Status(), 0u);
    }
}

}  // namespace

TEST(NativePoolFormat, WritesTheCountOverrideOrEveryCoordinate) {
    struct Row {
        std::uint32_t override;
        std::uint32_t written;
    };
    for (const Row row : {Row{0, 6}, Row{3, 3}, Row{6, 6}}) {
        SCOPED_TRACE(row.override);
        RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1.5f, -2, 3, 4, 5, 0.1f});
        pool->FirstPartCount = 4;
        pool->CountOverride = row.override;
        PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(pool->Serialize(s), 1u); }), 8227);
        EXPECT_EQ(Unsigned(reader.stream), kRkPoolOfPointsType);
        EXPECT_EQ(Unsigned(reader.stream), 4u);
        ASSERT_EQ(Unsigned(reader.stream), row.written);
        for (std::uint32_t i = 0; i < row.written; ++i) {
            EXPECT_EQ(ReadDoubleChecked(reader.stream), static_cast<double>(pool->Coordinates.data[i])) << i;
        }
        double after = 0.0;
        EXPECT_EQ(reader.stream.ReadDouble(after), 0u);  // nothing follows
    }
}

TEST(NativePoolFormat, AnOverridePastTheCoordinatesIsTheWritersFault) {
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1, 2, 3, 4, 5, 6});
    pool->CountOverride = 7;
    EXPECT_THROW(SerializeUnbound([&](RkSerialization& s) { return pool->Serialize(s); }), RkStrongAssertFailed);
}

TEST(NativePoolFormat, FloatsTravelAsTheirExactDoubles) {
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0.1f, 0, 0});
    PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { pool->Serialize(s); }), 8227);
    Unsigned(reader.stream);
    Unsigned(reader.stream);
    Unsigned(reader.stream);
    EXPECT_EQ(ReadDoubleChecked(reader.stream), 0.100000001490116119384765625);
}

TEST(NativePoolFormat, TheFactoryMakesThePoolItsTypeIdNames) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> normalized(new RkNormalizedPoolOfPoints());
    normalized->AddPoint(0.1f, 2, 3);
    normalized->AddNormal(0, 0.3f, -1);
    normalized->FirstPartCount = 3;
    RkgCountedPtr<RkPoolOfPoints> plain = PoolOf({7, 8, 9, 1e30f, -1e-30f, 3});
    for (RkPoolOfPoints* source : {static_cast<RkPoolOfPoints*>(normalized.GetPointer()), plain.GetPointer()}) {
        SCOPED_TRACE(source->GetType());
        PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { source->Serialize(s); }), 8227);
        RkgCountedPtr<RkPoolOfPoints> read;
        ASSERT_EQ(DeserializePoolOfPoints(reader.stream, read), 1u);
        ASSERT_TRUE(read);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(read->GetType(), source->GetType());
        EXPECT_EQ(read->FirstPartCount, source->FirstPartCount);
        ASSERT_EQ(read->Coordinates.size, source->Coordinates.size);
        EXPECT_EQ(std::memcmp(read->Coordinates.data, source->Coordinates.data, 4 * source->Coordinates.size), 0);
        if (source == normalized.GetPointer()) {
            const auto& normals = static_cast<RkNormalizedPoolOfPoints&>(*read).NormalCoordinates;
            ASSERT_EQ(normals.size, 3u);
            EXPECT_EQ(normals.data[1], 0.3f);
            EXPECT_EQ(normals.data[2], -1.0f);
        }
    }
}

TEST(NativePoolFormat, TheFactoryTakesIdZeroForNoPoolAndRefusesOtherIds) {
    struct Row {
        std::uint32_t id;
        std::uint32_t answer;
        std::uint32_t status;
    };
    for (const Row row : {Row{0, 1, 0}, Row{kRkTessDataType, 0, 1}, Row{1000087, 0, 1}, Row{5, 0, 1}}) {
        SCOPED_TRACE(row.id);
        PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { s.WriteTypeId(row.id); }), 8227);
        RkgCountedPtr<RkPoolOfPoints> read = PoolOf({1});
        EXPECT_EQ(DeserializePoolOfPoints(reader.stream, read), row.answer);
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.Status(), row.status);
    }
}

TEST(NativePoolFormat, ReadingIntoAPoolReplacesItsCoordinatesOnly) {
    RkgCountedPtr<RkPoolOfPoints> source = PoolOf({1, 2, 3});
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { source->Serialize(s); });
    RkgCountedPtr<RkPoolOfPoints> target = PoolOf({9, 9, 9, 9, 9, 9, 9, 9, 9});
    target->SecondCount = 17;
    PrcEntityReader reader(bytes, 8227);
    Unsigned(reader.stream);
    ASSERT_EQ(target->Deserialize(reader.stream), 1u);
    ASSERT_EQ(target->Coordinates.size, 3u);
    EXPECT_EQ(target->Coordinates.data[2], 3.0f);
    EXPECT_EQ(target->SecondCount, 17u);
    EXPECT_EQ(target->FirstPartCount, 0xFFFFFFFFu);
}

TEST(NativePoolFormat, AReadNeverWritesIntoLentStorage) {
    RkgCountedPtr<RkPoolOfPoints> source = PoolOf({1, 2, 3, 4, 5, 6});
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { source->Serialize(s); });
    float lent[3] = {7, 8, 9};
    RkgCountedPtr<RkPoolOfPoints> target(new RkPoolOfPoints());
    target->Coordinates.data = lent;
    target->Coordinates.size = 3;
    target->Coordinates.capacity = 3;
    target->BorrowedStorage = 1;
    PrcEntityReader reader(bytes, 8227);
    Unsigned(reader.stream);
    ASSERT_EQ(target->Deserialize(reader.stream), 1u);
    EXPECT_EQ(lent[0], 7.0f);
    EXPECT_EQ(lent[2], 9.0f);
    EXPECT_EQ(target->BorrowedStorage, 0u);
    ASSERT_EQ(target->Coordinates.size, 6u);
    EXPECT_NE(target->Coordinates.data, lent);
    EXPECT_EQ(target->Coordinates.data[5], 6.0f);
}

TEST(NativePoolFormat, DamagedPoolsFailWithAStatusAndBoundedMemory) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> source(new RkNormalizedPoolOfPoints());
    source->AddPoint(1, 2, 3);
    source->AddNormal(0, 0, 1);
    const std::vector<std::uint8_t> whole = WriteAt(8227, [&](RkSerialization& s) { source->Serialize(s); });
    ExpectEveryCutFails(whole, 8227, [](RkDeserialization& d) {
        RkgCountedPtr<RkPoolOfPoints> read;
        const std::uint32_t answer = DeserializePoolOfPoints(d, read);
        EXPECT_FALSE(read);
        return answer;
    });
    // Counts of four thousand million coordinates or normals in a few bytes.
    for (const bool normals : {false, true}) {
        SCOPED_TRACE(normals);
        const std::vector<std::uint8_t> hostile = WriteAt(8227, [&](RkSerialization& s) {
            s.WriteTypeId(normals ? kRkNormalizedPoolOfPointsType : kRkPoolOfPointsType);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(normals ? 0 : 0xFFFFFFF0u);
            if (normals) {
                s.WriteUnsignedInteger(0xFFFFFFF0u);
            }
            s.WriteDouble(1.0);
        });
        PrcEntityReader reader(hostile, 8227);
        const palvex::test::LargestBlockWatch watch;
        RkgCountedPtr<RkPoolOfPoints> read;
        EXPECT_EQ(DeserializePoolOfPoints(reader.stream, read), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_LT(watch.Largest(), std::size_t{1} << 20);
    }
}

TEST(NativePoolFormat, TessellationStreamsCarryThePoolInTwoParts) {
    RkgCountedPtr<RkPoolOfPoints> source = PoolOf({1, 2, 3, 4, 5, 6, 7, 8, 9});
    source->FirstPartCount = 6;
    source->CountOverride = 6;
    // In part 0, the first FirstPartCount coordinates of n = 9.
    const std::vector<std::uint8_t> part0 = WriteAt(8227, [&](RkSerialization& s) {
        s.WriteTypeId(kRkPoolOfPointsType);
        s.WriteUnsignedInteger(6);
        s.WriteUnsignedInteger(9);
        for (int i = 0; i < 6; ++i) {
            s.WriteDouble(source->Coordinates.data[i]);
        }
    });
    TessStreamReader first(part0, 0);
    RkgCountedPtr<RkPoolOfPoints> read;
    ASSERT_EQ(DeserializePoolOfPoints(first, read), 1u);
    ASSERT_EQ(read->Coordinates.size, 6u);
    EXPECT_EQ(read->Coordinates.data[5], 6.0f);
    // In part 1, the type id again, the counts, then the rest onto part 0's.
    const std::vector<std::uint8_t> part1 = WriteAt(8227, [&](RkSerialization& s) {
        s.WriteTypeId(kRkPoolOfPointsType);
        s.WriteUnsignedInteger(6);
        s.WriteUnsignedInteger(9);
        for (int i = 6; i < 9; ++i) {
            s.WriteDouble(source->Coordinates.data[i]);
        }
    });
    TessStreamReader second(part1, 1);
    ASSERT_EQ(read->Deserialize(second), 1u);
    ASSERT_EQ(read->Coordinates.size, 9u);
    EXPECT_EQ(std::memcmp(read->Coordinates.data, source->Coordinates.data, 9 * 4), 0);

    // A first-part count past n (the default among them) splits nothing,
    // and part 1 needs part 0's coordinates.
    for (const std::uint32_t part : {0u, 1u}) {
        SCOPED_TRACE(part);
        const std::uint32_t firstCount = part == 0 ? 0xFFFFFFFFu : 6u;
        const std::vector<std::uint8_t> bad = WriteAt(8227, [&](RkSerialization& s) {
            s.WriteTypeId(kRkPoolOfPointsType);
            if (part == 1) {
                s.WriteTypeId(kRkPoolOfPointsType);
            }
            s.WriteUnsignedInteger(firstCount);
            s.WriteUnsignedInteger(9);
            s.WriteDouble(1.0);
        });
        TessStreamReader reader(bad, part);
        const palvex::test::LargestBlockWatch watch;
        RkgCountedPtr<RkPoolOfPoints> pool;
        EXPECT_EQ(DeserializePoolOfPoints(reader, pool), 0u);
        EXPECT_EQ(InputStatus(reader), 1u);
        EXPECT_LT(watch.Largest(), std::size_t{1} << 20);
    }
}

// ---- stripes ---------------------------------------------------------------

namespace {

RkgCountedPtr<RkStripe> StripeOf(std::uint32_t indices, std::uint8_t kind) {
    RkgCountedPtr<RkStripe> stripe(new RkStripe());
    for (std::uint32_t i = 0; i < indices; ++i) {
        stripe->pointIndices.Append(10 * i + 1);
        stripe->uvs.Append(UVFloatPair{0.1f * static_cast<float>(i), -static_cast<float>(i)});
    }
    stripe->startUVs.Append(UVFloatPair{0.25f, 0.5f});
    stripe->endUVs.Append(UVFloatPair{1, 2});
    stripe->endUVs.Append(UVFloatPair{3, 4});
    stripe->kind = kind;
    stripe->edgeIndex = 12;
    return stripe;
}

void ExpectSameStripe(const RkStripe& read, const RkStripe& written, std::uint8_t kind) {
    EXPECT_EQ(read.kind, kind);
    EXPECT_EQ(read.edgeIndex, -1);
    ASSERT_EQ(read.pointIndices.size, written.pointIndices.size);
    ASSERT_EQ(read.uvs.size, written.pointIndices.size);
    for (std::uint32_t i = 0; i < read.pointIndices.size; ++i) {
        EXPECT_EQ(read.pointIndices.data[i], written.pointIndices.data[i]);
        EXPECT_EQ(read.uvs.data[i].u, written.uvs.data[i].u);
        EXPECT_EQ(read.uvs.data[i].v, written.uvs.data[i].v);
    }
    ASSERT_EQ(read.startUVs.size, written.startUVs.size);
    ASSERT_EQ(read.endUVs.size, written.endUVs.size);
    EXPECT_EQ(read.startUVs.data[0].v, written.startUVs.data[0].v);
    EXPECT_EQ(read.endUVs.data[1].u, written.endUVs.data[1].u);
}

}  // namespace

TEST(NativeStripeFormat, TheKindTravelsFrom2331) {
    struct Row {
        std::uint32_t version;
        std::uint8_t readKind;
    };
    for (const Row row : {Row{2330, 3}, Row{2331, 1}, Row{8227, 1}}) {
        SCOPED_TRACE(row.version);
        const RkgCountedPtr<RkStripe> stripe = StripeOf(4, 1);
        const std::vector<std::uint8_t> bytes =
            WriteAt(row.version, [&](RkSerialization& s) { EXPECT_EQ(stripe->Serialize(s), 1u); });
        {
            PrcEntityReader layout(bytes, row.version);
            if (row.version >= 2331) {
                std::uint8_t kind = 0;
                EXPECT_EQ(layout.stream.ReadCharacter(kind), 1u);
                EXPECT_EQ(kind, 1u);
            }
            ASSERT_EQ(Unsigned(layout.stream), 4u);
            for (std::uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(Unsigned(layout.stream), 10 * i + 1);
            }
            // Four UV pairs and no count before them.
            for (std::uint32_t i = 0; i < 4; ++i) {
                EXPECT_EQ(ReadDoubleChecked(layout.stream), static_cast<double>(stripe->uvs.data[i].u));
                EXPECT_EQ(ReadDoubleChecked(layout.stream), static_cast<double>(stripe->uvs.data[i].v));
            }
            EXPECT_EQ(Unsigned(layout.stream), 1u);
            EXPECT_EQ(ReadDoubleChecked(layout.stream), 0.25);
            EXPECT_EQ(ReadDoubleChecked(layout.stream), 0.5);
            EXPECT_EQ(Unsigned(layout.stream), 2u);
        }
        PrcEntityReader reader(bytes, row.version);
        RkStripe read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ExpectSameStripe(read, *stripe, row.readKind);
    }
}

TEST(NativeStripeFormat, WritesOneUVPairPerPointIndex) {
    const RkgCountedPtr<RkStripe> longer = StripeOf(3, 2);
    longer->uvs.Append(UVFloatPair{9, 9});
    PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { longer->Serialize(s); }), 8227);
    RkStripe read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.uvs.size, 3u);

    const RkgCountedPtr<RkStripe> shorter = StripeOf(3, 2);
    shorter->uvs.size = 2;
    EXPECT_THROW(SerializeUnbound([&](RkSerialization& s) { return shorter->Serialize(s); }), RkStrongAssertFailed);
}

TEST(NativeStripeFormat, ArraysOfStripesRoundTrip) {
    RkArrayOfStripes empty;
    const std::vector<std::uint8_t> emptyBytes = WriteAt(8227, [&](RkSerialization& s) { empty.Serialize(s); });
    EXPECT_EQ(emptyBytes, WriteAt(8227, [](RkSerialization& s) { s.WriteUnsignedInteger(0); }));

    RkArrayOfStripes loop;
    loop.stripes.Append(StripeOf(2, 1));
    loop.stripes.Append(StripeOf(5, 2));
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(loop.Serialize(s), 1u); });
    PrcEntityReader reader(bytes, 8227);
    RkArrayOfStripes read;
    read.stripes.Append(StripeOf(1, 1));
    read.stripes.Append(StripeOf(1, 1));
    read.stripes.Append(StripeOf(1, 1));
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    ASSERT_EQ(read.stripes.size, 2u);
    ExpectSameStripe(*read.stripes.data[0], *loop.stripes.data[0], 1);
    ExpectSameStripe(*read.stripes.data[1], *loop.stripes.data[1], 2);
    EXPECT_NE(read.stripes.data[0].GetPointer(), loop.stripes.data[0].GetPointer());

    loop.stripes.Append(RkgCountedPtr<RkStripe>());
    EXPECT_THROW(SerializeUnbound([&](RkSerialization& s) { return loop.Serialize(s); }), RkStrongAssertFailed);
}

TEST(NativeStripeFormat, DamagedStripesFailWithAStatusAndBoundedMemory) {
    RkArrayOfStripes loop;
    loop.stripes.Append(StripeOf(3, 1));
    loop.stripes.Append(StripeOf(1, 2));
    for (const std::uint32_t version : {2330u, 8227u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> whole = WriteAt(version, [&](RkSerialization& s) { loop.Serialize(s); });
        ExpectEveryCutFails(whole, version, [](RkDeserialization& d) {
            RkArrayOfStripes read;
            return read.Deserialize(d);
        });
    }
    // Huge counts in each place a count stands.
    for (int place = 0; place < 4; ++place) {
        SCOPED_TRACE(place);
        const std::vector<std::uint8_t> hostile = WriteAt(8227, [&](RkSerialization& s) {
            s.WriteUnsignedInteger(place == 0 ? 0xFFFFFFF0u : 1u);
            s.WriteCharacter(3);
            s.WriteUnsignedInteger(place == 1 ? 0xFFFFFFF0u : 0u);
            s.WriteUnsignedInteger(place == 2 ? 0xFFFFFFF0u : 0u);
            s.WriteUnsignedInteger(place == 3 ? 0xFFFFFFF0u : 0u);
            s.WriteDouble(1.0);
        });
        PrcEntityReader reader(hostile, 8227);
        const palvex::test::LargestBlockWatch watch;
        RkArrayOfStripes read;
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        EXPECT_LT(watch.Largest(), std::size_t{1} << 20);
    }
}

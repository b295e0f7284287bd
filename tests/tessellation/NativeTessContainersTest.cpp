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
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkStepIdentifier.h"
#include "serialization/tessellation/RkTessSerialization.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "tessellation/TessSettings.h"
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

// The values are single coordinates, not points, so a list need not be a multiple of three. The
// counts beside the coordinates keep their defaults; a test that cares about them sets them
// afterwards. The returned pointer holds the one reference, which is the base for the reference
// counts checked below.
RkgCountedPtr<RkPoolOfPoints> PoolOf(std::initializer_list<float> values) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints());
    for (float v : values) {
        pool->Coordinates.Append(v);
    }
    return pool;
}

// EXPECT is used because ASSERT cannot return from a function with a result. If the read fails and
// stores nothing, -12345.0 comes back, a value no test expects, so the comparison in the caller
// fails as well.
double ReadDoubleChecked(RkDeserialization& stream) {
    double value = -12345.0;
    EXPECT_EQ(stream.ReadDouble(value), 1u);
    return value;
}

// Each call makes its own writer, so nothing carries over from one stream to the next and the
// bytes of two calls can be compared directly. A test that has to prepare styles in the write
// context builds its own PrcEntityWriter instead.
std::vector<std::uint8_t> WriteAt(std::uint32_t version, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(version);
    return writer.Write(write);
}

// A reader of tessellation streams, as a host's serving side derives one.
class TessStreamReader : public RkDeserialization {
public:
    // Just a bare pointer and a length go to the base class, so callers keep the byte vector in a
    // named variable while the reader is in use. The context is bound in the body and not earlier,
    // because the base class is constructed before the member context exists.
    TessStreamReader(const std::vector<std::uint8_t>& bytes, std::uint32_t part, std::uint32_t version = 8227)
        : RkDeserialization(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1), context(version) {
        TessellationPart = part;
        SetReadContext(&context);
    }
    // Answering true is what selects the two-part form of the pool and face reads;
    // TessellationPart then says which half the bytes hold. Both have to be in place before the
    // first Deserialize call.
    bool IsTessDeserialization() const override { return true; }
    RkDeserializationContext context;
};

std::uint32_t InputStatus(RkDeserialization& stream) { return stream.GetInput()->GetStatus(); }

}  // namespace

// ---- containers ----------------------------------------------------------

TEST(NativeTessContainers, PointAccessCountsWholeTriplesOnly) {
    // Seven coordinates make 7 / 3 = 2 whole points, and the seventh value belongs to none. The
    // pool comes from a temporary that dies at the end of this statement, so the constructor has
    // to take a reference of its own for the later reads to find the pool alive.
    RkTessData data(PoolOf({1, 2, 3, 4, 5, 6, 7}).GetPointer());
    EXPECT_EQ(data.GetNumberOfPoints(), 2u);
    float x = -1, y = -1, z = -1;
    // Point 1 starts at coordinate 3 * 1, so it is made of the values at offsets 3, 4 and 5, which
    // are 4, 5 and 6.
    EXPECT_TRUE(data.GetPoint(1, x, y, z));
    EXPECT_EQ(x, 4.0f);
    EXPECT_EQ(y, 5.0f);
    EXPECT_EQ(z, 6.0f);
    // Index 2 is the first one past the two points, and -1 checks the lower end of the signed
    // index. The outputs are set to -1 before the call, so a failing read that stored something
    // would show.
    for (std::int32_t outside : {2, -1}) {
        x = y = z = -1;
        EXPECT_FALSE(data.GetPoint(outside, x, y, z)) << outside;
        EXPECT_EQ(x, -1.0f);
        EXPECT_EQ(z, -1.0f);
    }
    // Equal addresses mean that the caller gets the pool's own array and no copy, so the pointer
    // is good just as long as that array stays where it is.
    EXPECT_EQ(data.GetCoordinates(), data.pool->Coordinates.data);
}

// The three accessors treat a missing pool as a broken precondition and raise, while the bounding
// box treats it as an ordinary failure and answers with all bits set. A caller of the box
// therefore has to look at the answer and cannot rely on an exception.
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
    // The pool is already held here, with a count of 2 for the variable first and data. Setting it
    // again must leave the count at 2: one reference taken for the new value and one given back
    // for the old.
    data.SetPoolOfPoints(first.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    data.SetPoolOfPoints(second.GetPointer());
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(second->GetReferenceCount(), 2u);
    // Null is a valid value: it gives the held reference back, from 2 to 1, and leaves the data
    // without a pool.
    data.SetPoolOfPoints(nullptr);
    EXPECT_EQ(second->GetReferenceCount(), 1u);
    EXPECT_EQ(data.pool.GetPointer(), nullptr);
}

TEST(NativeTessContainers, ClonesShareThePoolAndGiveItBackWhenTheyDie) {
    const RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0, 0, 0, 1, 1, 1});
    RkgCountedPtr<RkPolyBrepData> poly(new RkPolyBrepData(pool, 0.5));
    // One default triangle is enough to give the clone a list and a used-entities flag that differ
    // from those of an empty object. The flag is computed after the list is filled, since it is
    // derived from what the lists hold at that moment.
    poly->Triangles.Append(TriangleIndices());
    poly->ComputeUsedEntitiesFlag();
    const RkgCountedPtr<RkWireframeTessData> wire(new RkWireframeTessData(pool.GetPointer()));
    const RkgCountedPtr<RkTessData> plain(new RkTessData(pool.GetPointer()));
    // The four holders are the variable pool, poly, wire and plain. The loop below counts from
    // this number, so the test stops here if it is off.
    ASSERT_EQ(pool->GetReferenceCount(), 4u);
    // Going through base class pointers makes Clone dispatch on the real class. The type
    // comparison inside catches a subclass whose Clone would hand back a plain RkTessData.
    for (RkTessData* source : {static_cast<RkTessData*>(poly.GetPointer()), static_cast<RkTessData*>(wire.GetPointer()),
                               plain.GetPointer()}) {
        SCOPED_TRACE(source->GetType());
        {
            // The inner block ends the clone's life before the last count is taken. While it lives
            // the pool has five holders, and afterwards four again, so a clone neither copies the
            // pool nor keeps a reference behind.
            const RkgCountedPtr<RkTessData> clone(source->Clone());
            ASSERT_TRUE(clone);
            EXPECT_EQ(clone->GetType(), source->GetType());
            EXPECT_EQ(clone->pool.GetPointer(), pool.GetPointer());
            EXPECT_EQ(pool->GetReferenceCount(), 5u);
        }
        EXPECT_EQ(pool->GetReferenceCount(), 4u);
    }
    const RkgCountedPtr<RkTessData> clone(poly->Clone());
    // The cast relies on the loop above, which checked that a clone of poly has the type of poly.
    // What follows covers the fields that a clone made by the base class alone would lose.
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
    // The flag is set by hand and not computed, so the copy can be seen to take over the stored
    // value.
    source.UsedEntities = kPolyBrepFans;

    const RkPolyBrepData copy(source);
    // A radius of -1 stands for no sphere, the same state a poly data has after it was read from a
    // stream. The source's 7.0 must not come along, while the lists, the tolerance, the flag and
    // the pool do.
    EXPECT_EQ(copy.BoundingSphere.radius, -1.0);
    EXPECT_EQ(copy.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(copy.Fans.size, 1u);
    EXPECT_EQ(copy.StyleRanges.size, 1u);
    EXPECT_EQ(copy.Tolerance, 0.25);
    EXPECT_EQ(copy.UsedEntities, kPolyBrepFans);

    RkPolyBrepData target;
    // The target starts with a sphere and two triangles of its own. Assignment has to treat them
    // differently: the radius 2.0 stays, and the triangle list is replaced by the source's empty
    // one.
    target.BoundingSphere.radius = 2.0;
    target.Triangles.Append(TriangleIndices());
    target.Triangles.Append(TriangleIndices());
    target = source;
    EXPECT_EQ(target.BoundingSphere.radius, 2.0);
    EXPECT_EQ(target.pool.GetPointer(), pool.GetPointer());
    EXPECT_EQ(target.Triangles.size, 0u);  // the empty source list empties it
    EXPECT_EQ(target.Fans.size, 1u);
    EXPECT_EQ(target.Tolerance, 0.25);
    // The holders are now pool, source, copy and target.
    EXPECT_EQ(pool->GetReferenceCount(), 4u);

    // Self-assignment goes through a second name for the same object. An assignment that emptied
    // its lists or let go of the pool before copying would lose the one fan or change the count of
    // 4.
    RkPolyBrepData& alias = target;
    target = alias;
    EXPECT_EQ(target.Fans.size, 1u);
    EXPECT_EQ(pool->GetReferenceCount(), 4u);
}

TEST(NativeTessContainers, StyleRangesDefaultToNoEntityAndGrowByTheLibraryRule) {
    // The two entity indices are compared as unsigned values, so 0xFFFFFFFF is their default of
    // -1. The style default of 65535 is the same value that stands for no style in the tests
    // below.
    const PolyBrepStyleRange range;
    EXPECT_EQ(static_cast<std::uint32_t>(range.first), 0xFFFFFFFFu);
    EXPECT_EQ(static_cast<std::uint32_t>(range.last), 0xFFFFFFFFu);
    EXPECT_EQ(range.styleIndex, 65535u);

    RkPolyBrepData data;
    data.StyleRanges.Append(range);
    // The first append reserves room for five. Later growth has to land exactly on 50, so that the
    // next append meets a full array and raises the capacity to 55. Append answers with the index
    // of the new element, here 50.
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
    // The 9 is left in the array to show that the call empties its output before filling it. A
    // face starts with an outer loop index of 0xFFFF, which stands for no outer loop, so nothing
    // is added; the answer is 0 with a loop and without one.
    outer.Append(9);
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    EXPECT_EQ(outer.size, 0u);
    face.outerLoopIndex = 2;
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    ASSERT_EQ(outer.size, 1u);
    EXPECT_EQ(outer.data[0], 2u);
    // As a signed 16-bit value 0x8000 is -32768, and widened to 32 bits it becomes 0xFFFF8000. So
    // being negative is not enough to count as no outer loop: the value is still listed, unlike
    // the default 0xFFFF.
    face.outerLoopIndex = 0x8000;
    EXPECT_EQ(face.GetOuterLoopIndices(outer), 0u);
    ASSERT_EQ(outer.size, 1u);
    EXPECT_EQ(outer.data[0], 0xFFFF8000u) << "the index is a signed 16-bit value";
}

TEST(NativeTessContainers, KindTestsFollowTheClassTable) {
    // The accepted ids are the class's own id followed by those of its base classes, up to
    // 1000040, which ends each row. The row owns its object through the common base class, so
    // deleting it depends on a virtual destructor there.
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
    // Some of these ids are right for some rows, so the loop below skips the ones a row accepts.
    // The row of type 1000224, for instance, accepts 1000211 and 1000216, which leaves six of the
    // eight to be refused. A new class needs its row above and, if it is a near neighbour, an id
    // here.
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
    // Array new runs the default constructor on each element. The checks look at the last element
    // and not the first, so a constructor that set up just the start of the block would be
    // noticed.
    std::unique_ptr<RkTessData[]> roots(new RkTessData[3]);
    EXPECT_EQ(roots[2].pool.GetPointer(), nullptr);
    std::unique_ptr<RkWireframeTessData[]> wires(new RkWireframeTessData[2]);
    EXPECT_EQ(wires[1].pool.GetPointer(), nullptr);
    EXPECT_EQ(wires[1].startIndices.size, 0u);
    std::unique_ptr<RkSolidFaceTessDataLClosed[]> faces(new RkSolidFaceTessDataLClosed[2]);
    EXPECT_EQ(faces[1].pool.GetPointer(), nullptr);
    // These defaults matter to the format tests further down: FillFace sets orientation to 0 and
    // leaves the two 0xFFFF indices alone, so both a changed value and an untouched default go
    // through the stream.
    EXPECT_EQ(faces[1].orientation, 1u);
    EXPECT_EQ(faces[1].outerLoopIndex, 0xFFFFu);
    EXPECT_EQ(faces[1].styleIndex, 0xFFFFu);
    EXPECT_EQ(faces[1].closedLoopStripes.size, 0u);
    EXPECT_EQ(faces[1].outerPolygonIndices.size, 0u);
    std::unique_ptr<RkAnyTessDataPointer[]> pointers(new RkAnyTessDataPointer[2]);
    EXPECT_EQ(pointers[1].GetPointee(), nullptr);
    // The face index is -1 until one is given, and it is compared here as an unsigned value.
    EXPECT_EQ(static_cast<std::uint32_t>(pointers[1].GetFaceIndex()), 0xFFFFFFFFu);
    std::unique_ptr<RkStoredWCalcTessData[]> calc(new RkStoredWCalcTessData[2]);
    std::unique_ptr<RkStoredWRawTessData[]> raw(new RkStoredWRawTessData[2]);
    EXPECT_EQ(calc[1].GetType(), 1000220u);
    EXPECT_EQ(raw[1].GetType(), 1000221u);
}

TEST(NativeTessContainers, APointerGivesItsPointeeBackWhenItDies) {
    const RkgCountedPtr<RkAnyTessData> stored(new RkStoredWRawTessData());
    {
        // The constructor takes a raw pointer and adds its own reference, from 1 to 2. Leaving the
        // block has to bring the count back to 1, or the stored data would outlive its last real
        // holder.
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
    // The bytes are collected but dropped, since callers want just the answer or the exception.
    // They land in local objects, so the output is detached on both ways out, and the exception is
    // passed on for EXPECT_THROW to see.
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
        // The prefix is copied into a vector of its own, so the reader's buffer really ends at the
        // cut. A read must report the damage twice, with the answer 0 and with a status, because
        // callers may look at either one.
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
    // An override of 0 means that none is set and the six coordinates are written; 3 writes the
    // first three, and 6, equal to the size, is still allowed. The count in the stream follows the
    // override, while FirstPartCount travels as the 4 it was set to in each case.
    for (const Row row : {Row{0, 6}, Row{3, 3}, Row{6, 6}}) {
        SCOPED_TRACE(row.override);
        RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({1.5f, -2, 3, 4, 5, 0.1f});
        pool->FirstPartCount = 4;
        pool->CountOverride = row.override;
        PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(pool->Serialize(s), 1u); }), 8227);
        // The layout is the type id, the first-part count, the number of coordinates and then one
        // double for each coordinate. The count is asserted because the loop after it relies on
        // that many values being there.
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
    // Seven is one more than the six coordinates present, so writing it would read past the array.
    // The writer raises instead of cutting the count down to fit.
    pool->CountOverride = 7;
    EXPECT_THROW(SerializeUnbound([&](RkSerialization& s) { return pool->Serialize(s); }), RkStrongAssertFailed);
}

TEST(NativePoolFormat, FloatsTravelAsTheirExactDoubles) {
    RkgCountedPtr<RkPoolOfPoints> pool = PoolOf({0.1f, 0, 0});
    PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { pool->Serialize(s); }), 8227);
    // The three skipped values are the type id, the first-part count and the coordinate count. The
    // float nearest to 0.1 is a little larger than 0.1, and the stream has to carry exactly that
    // value; a detour through decimal text would give 0.1 as a double.
    Unsigned(reader.stream);
    Unsigned(reader.stream);
    Unsigned(reader.stream);
    EXPECT_EQ(ReadDoubleChecked(reader.stream), 0.100000001490116119384765625);
}

TEST(NativePoolFormat, TheFactoryMakesThePoolItsTypeIdNames) {
    RkgCountedPtr<RkNormalizedPoolOfPoints> normalized(new RkNormalizedPoolOfPoints());
    // The normalized pool has a second array of its own, and its odd fractions show whether the
    // normals too come back exactly. With three coordinates, a FirstPartCount of 3 also covers a
    // value other than the default.
    normalized->AddPoint(0.1f, 2, 3);
    normalized->AddNormal(0, 0.3f, -1);
    normalized->FirstPartCount = 3;
    // The very large and the very small value check that the range of a float survives the way
    // through a double and back.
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
        // The comparison is made on the raw bytes, four for each float. That is fair because
        // widening a float to a double loses nothing, so narrowing it again has to give the same
        // bits.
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
    // Id 0 is a valid answer for no pool: the call succeeds and the status stays 0. The other
    // three fail with status 1, among them the id of another known class and 1000087, which
    // directly follows the two pool ids.
    for (const Row row : {Row{0, 1, 0}, Row{kRkTessDataType, 0, 1}, Row{1000087, 0, 1}, Row{5, 0, 1}}) {
        SCOPED_TRACE(row.id);
        PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { s.WriteTypeId(row.id); }), 8227);
        // The pointer starts out holding a pool, so the test shows that the factory clears it both
        // when there is no pool and when the id is refused.
        RkgCountedPtr<RkPoolOfPoints> read = PoolOf({1});
        EXPECT_EQ(DeserializePoolOfPoints(reader.stream, read), row.answer);
        EXPECT_FALSE(read);
        EXPECT_EQ(reader.Status(), row.status);
    }
}

TEST(NativePoolFormat, ReadingIntoAPoolReplacesItsCoordinatesOnly) {
    RkgCountedPtr<RkPoolOfPoints> source = PoolOf({1, 2, 3});
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { source->Serialize(s); });
    // Nine old coordinates against three new ones show that the array is replaced and not added
    // to. SecondCount is no part of the stream and keeps its 17, whereas FirstPartCount is read
    // and becomes the source's default.
    RkgCountedPtr<RkPoolOfPoints> target = PoolOf({9, 9, 9, 9, 9, 9, 9, 9, 9});
    target->SecondCount = 17;
    PrcEntityReader reader(bytes, 8227);
    // The caller takes the type id off the stream first, because Deserialize on the pool starts
    // behind it. DeserializePoolOfPoints does this step itself in order to pick the class.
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
    // The lent array lives on the stack, so the pool may neither write to it nor free it. It is
    // declared before the target and therefore outlives it. BorrowedStorage set to 1 is what tells
    // the pool that the memory is not its own.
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
    // After the read the pool has moved to storage of its own, and the flag has to say so. Six
    // values would not have fitted into the three lent ones in any case, and the lent 7 and 9 must
    // still be there.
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
    // On damage the caller must be left without a pool. A half-filled one could otherwise pass for
    // a good result if the answer were ignored.
    ExpectEveryCutFails(whole, 8227, [](RkDeserialization& d) {
        RkgCountedPtr<RkPoolOfPoints> read;
        const std::uint32_t answer = DeserializePoolOfPoints(d, read);
        EXPECT_FALSE(read);
        return answer;
    });
    // Counts of four thousand million coordinates or normals in a few bytes.
    for (const bool normals : {false, true}) {
        SCOPED_TRACE(normals);
        // The stream is built by hand in the pool's layout: type id, first-part count, coordinate
        // count and, for the normalized pool, the normal count. 0xFFFFFFF0 floats of four bytes
        // would need almost 16 GiB, yet a single double follows.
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
        // The watch is created right before the read, after the stream has been built, so what it
        // sees comes from the read. The limit is 1 MiB, which means that a count may not be turned
        // into an allocation before the data behind it is known to exist.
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
        // Both parts repeat the same header, with 6 as the first-part count and 9 as the total.
        // Part 0 then holds six values, so the reader has to stop at the first-part count and not
        // go on to the total.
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
    // Here Deserialize is called directly, without taking the type id off first, because in part 1
    // the pool reads the repeated id itself. It has to be the object that was filled from part 0:
    // the 9 - 6 = 3 values of this stream go behind the six already there.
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
            // The factory takes one type id and makes an empty pool, whose own read then expects a
            // second id in part 1, hence the repetition. The read gets as far as the counts and
            // fails there, since an empty pool does not hold the six coordinates that part 0
            // should have left.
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

// The values differ by position so that a mix-up shows: the indices run 1, 11, 21 and the UV pairs
// run (0, 0), (0.1, -1), (0.2, -2). One start pair against two end pairs tells those two lists
// apart. The edge index is set to 12 because it should not travel.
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

// The expected kind is a separate argument, because old versions do not carry it. The edge index
// has to be back at -1 whatever the written stripe had. The last two checks read fixed positions,
// so the function suits stripes made by StripeOf.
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
    // The stripe is written with kind 1 in each row. At 2330 the stream has no place for it and
    // the read leaves a stripe's default of 3; from 2331 on it comes first, as a single character.
    for (const Row row : {Row{2330, 3}, Row{2331, 1}, Row{8227, 1}}) {
        SCOPED_TRACE(row.version);
        const RkgCountedPtr<RkStripe> stripe = StripeOf(4, 1);
        const std::vector<std::uint8_t> bytes =
            WriteAt(row.version, [&](RkSerialization& s) { EXPECT_EQ(stripe->Serialize(s), 1u); });
        {
            // The layout is read by hand before the round trip, because a writer and a reader that
            // were wrong in the same way would still agree with each other.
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
            // The start and end lists do carry a count each, unlike the UV pairs of the points,
            // whose number is that of the point indices.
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
    // Since the stream has no count for these pairs, the number of indices rules. A fourth pair
    // for three indices is left out, while a missing one cannot be made up, so the writer raises
    // in the second half of the test.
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
    // An array of stripes has no type id of its own: an empty one is just a count of zero.
    EXPECT_EQ(emptyBytes, WriteAt(8227, [](RkSerialization& s) { s.WriteUnsignedInteger(0); }));

    RkArrayOfStripes loop;
    loop.stripes.Append(StripeOf(2, 1));
    loop.stripes.Append(StripeOf(5, 2));
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(loop.Serialize(s), 1u); });
    PrcEntityReader reader(bytes, 8227);
    RkArrayOfStripes read;
    // The target holds three stripes before the read and must have exactly the two from the stream
    // afterwards. The pointer check at the end makes sure that they are new objects and not shared
    // with the written array.
    read.stripes.Append(StripeOf(1, 1));
    read.stripes.Append(StripeOf(1, 1));
    read.stripes.Append(StripeOf(1, 1));
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    ASSERT_EQ(read.stripes.size, 2u);
    ExpectSameStripe(*read.stripes.data[0], *loop.stripes.data[0], 1);
    ExpectSameStripe(*read.stripes.data[1], *loop.stripes.data[1], 2);
    EXPECT_NE(read.stripes.data[0].GetPointer(), loop.stripes.data[0].GetPointer());

    // An empty slot has no form in the stream, so the writer raises on it.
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
            // The counts stand in this order: stripes, point indices, start pairs, end pairs, with
            // the kind as a character after the first. With zero point indices no UV pairs follow,
            // which is why the start count comes straight after. One of the four is made huge in
            // each pass.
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

// ---- poly B-rep data -------------------------------------------------------------

namespace {

// A normal index is the point index plus 100, so a reader or writer that swapped the two, or used
// one for both, would be caught.
RkgArray<PointNormalIndex> Pairs(std::initializer_list<std::uint32_t> points) {
    RkgArray<PointNormalIndex> pairs;
    for (const std::uint32_t p : points) {
        pairs.Append(PointNormalIndex{p, p + 100});
    }
    return pairs;
}

// Callers name T, because a plain list such as {9, 6, 3} would be deduced as int and give an array
// of the wrong type.
template <class T>
RkgArray<T> ArrayOf(std::initializer_list<T> values) {
    RkgArray<T> array;
    for (const T& v : values) {
        array.Append(v);
    }
    return array;
}

// One entity of every kind, a styled and an unstyled range.
RkgCountedPtr<RkPolyBrepData> SamplePoly() {
    // Twelve coordinates make four points. The point indices used below go in steps of three up to
    // 9, so they stay within the twelve coordinates, apart from one that is deliberately -1.
    RkgCountedPtr<RkPolyBrepData> poly(new RkPolyBrepData(PoolOf({0, 0, 0, 1, 0, 0, 0, 1, 0, 0.1f, 0.2f, 0.3f}), 0.25));
    TriangleIndices triangle;
    triangle.SetPoints(0, 3, 6);
    triangle.SetNormals(9, 9, 9);
    poly->Triangles.Append(triangle);
    TriangleOneNormal flat;
    // The first index is -1 seen as unsigned, so that the signed form in which these indices
    // travel is exercised in the round trips as well.
    flat.SetPoints(0xFFFFFFFF, 3, 9);
    flat.SetNormal(0.1f, -0.5f, 1.0f);
    poly->TrianglesOneNormal.Append(flat);
    RkTriangleFan fan;
    fan.Indices = Pairs({0, 3, 6, 9});
    poly->Fans.Append(fan);
    RkTriangleFanNoNormal flatFan;
    flatFan.PointIndices = ArrayOf<std::uint32_t>({9, 6, 3});
    flatFan.Normals = ArrayOf<float>({0, 0, 1});
    poly->FansOneNormal.Append(flatFan);
    RkTriangleStripe strip;
    strip.Indices = Pairs({6, 3, 0});
    poly->Strips.Append(strip);
    RkTriangleStripeNoNormal flatStrip;
    flatStrip.PointIndices = ArrayOf<std::uint32_t>({0, 3, 6, 9});
    // A strip of four points has two triangles and so two normals, which makes six floats. The fan
    // above has three points, one triangle and three floats.
    flatStrip.Normals = ArrayOf<float>({1, 0, 0, 0, 1, 0});
    poly->StripsOneNormal.Append(flatStrip);
    RkPolyFace face;
    face.Loops.Append(Pairs({0, 3, 6}));
    face.Loops.Append(Pairs({9}));
    poly->PolyFaces.Append(face);
    RkPolyFaceNoNormal flatFace;
    flatFace.Loops.Append(ArrayOf<std::uint32_t>({0, 3, 6, 9}));
    flatFace.Normal[2] = -1.0f;
    poly->PolyFacesOneNormal.Append(flatFace);
    poly->StyleRanges.Append(PolyBrepStyleRange{0, 2, 0xFFFF});
    poly->StyleRanges.Append(PolyBrepStyleRange{3, 7, 0});
    // The flag is derived from the lists, so it has to be computed after the last one is filled.
    // ExpectSameEntities compares it with the flag of the data that was read.
    poly->ComputeUsedEntitiesFlag();
    return poly;
}

// The size is asserted because the loop uses it to index both arrays. A failed assertion leaves
// this function only, and the caller goes on with its next list.
template <class T, class Same>
void ExpectSameList(const RkgArray<T>& read, const RkgArray<T>& written, Same same) {
    ASSERT_EQ(read.size, written.size);
    for (std::uint32_t i = 0; i < read.size; ++i) {
        SCOPED_TRACE(i);
        same(read.data[i], written.data[i]);
    }
}

void ExpectSamePairs(const RkgArray<PointNormalIndex>& read, const RkgArray<PointNormalIndex>& written) {
    ExpectSameList(read, written, [](const PointNormalIndex& a, const PointNormalIndex& b) {
        EXPECT_EQ(a.point, b.point);
        EXPECT_EQ(a.normal, b.normal);
    });
}

template <class T>
void ExpectSameValues(const RkgArray<T>& read, const RkgArray<T>& written) {
    ExpectSameList(read, written, [](const T& a, const T& b) { EXPECT_EQ(a, b); });
}

// This covers the eight entity lists, the tolerance and the used-entities flag. The pool and the
// style ranges are left to the tests, because what should come back for them depends on the
// version and on the style tables.
void ExpectSameEntities(const RkPolyBrepData& read, const RkPolyBrepData& written) {
    ExpectSameList(read.Triangles, written.Triangles, [](const TriangleIndices& a, const TriangleIndices& b) {
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(a.corners[k].point, b.corners[k].point);
            EXPECT_EQ(a.corners[k].normal, b.corners[k].normal);
        }
    });
    ExpectSameList(read.TrianglesOneNormal, written.TrianglesOneNormal,
                   [](const TriangleOneNormal& a, const TriangleOneNormal& b) {
                       for (int k = 0; k < 3; ++k) {
                           EXPECT_EQ(a.points[k], b.points[k]);
                           EXPECT_EQ(a.normal[k], b.normal[k]);
                       }
                   });
    ExpectSameList(read.Fans, written.Fans,
                   [](const RkTriangleFan& a, const RkTriangleFan& b) { ExpectSamePairs(a.Indices, b.Indices); });
    ExpectSameList(read.Strips, written.Strips,
                   [](const RkTriangleStripe& a, const RkTriangleStripe& b) { ExpectSamePairs(a.Indices, b.Indices); });
    ExpectSameList(read.FansOneNormal, written.FansOneNormal,
                   [](const RkTriangleFanNoNormal& a, const RkTriangleFanNoNormal& b) {
                       ExpectSameValues(a.PointIndices, b.PointIndices);
                       ExpectSameValues(a.Normals, b.Normals);
                   });
    ExpectSameList(read.StripsOneNormal, written.StripsOneNormal,
                   [](const RkTriangleStripeNoNormal& a, const RkTriangleStripeNoNormal& b) {
                       ExpectSameValues(a.PointIndices, b.PointIndices);
                       ExpectSameValues(a.Normals, b.Normals);
                   });
    ExpectSameList(read.PolyFaces, written.PolyFaces, [](const RkPolyFace& a, const RkPolyFace& b) {
        ExpectSameList(a.Loops, b.Loops, ExpectSamePairs);
    });
    ExpectSameList(read.PolyFacesOneNormal, written.PolyFacesOneNormal,
                   [](const RkPolyFaceNoNormal& a, const RkPolyFaceNoNormal& b) {
                       ExpectSameList(a.Loops, b.Loops, ExpectSameValues<std::uint32_t>);
                       EXPECT_EQ(a.Normal[2], b.Normal[2]);
                   });
    EXPECT_EQ(read.Tolerance, written.Tolerance);
    EXPECT_EQ(read.GetUsedEntitiesFlag(), written.GetUsedEntitiesFlag());
}

// The poly data read after its type id.
std::uint32_t ReadPoly(const std::vector<std::uint8_t>& bytes, std::uint32_t version, RkPolyBrepData& read,
                       const std::function<void(PrcEntityReader&)>& setUp = {}) {
    // The optional set-up runs before the first value is read, since the style tables in the
    // context must be filled by the time the ranges are met. The answer and the status are tied
    // together: 1 goes with status 0, and a failure with status 1.
    PrcEntityReader reader(bytes, version);
    if (setUp) {
        setUp(reader);
    }
    EXPECT_EQ(Unsigned(reader.stream), kRkPolyBrepDataType);
    const std::uint32_t answer = read.Deserialize(reader.stream);
    EXPECT_EQ(reader.Status(), answer == 1 ? 0u : 1u);
    return answer;
}

}  // namespace

TEST(NativePolyBrepFormat, AnEmptyDataIsItsPoolEightZeroCountsTheToleranceAndNoRange) {
    RkPolyBrepData empty(RkgCountedPtr<RkPoolOfPoints>(new RkPoolOfPoints()), 0.001);
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(empty.Serialize(s), 1u); });
    PrcEntityReader layout(bytes, 8227);
    EXPECT_EQ(Unsigned(layout.stream), kRkPolyBrepDataType);
    // The pool is written even though it is empty, with its type id, its default first-part count
    // and a count of zero. Each empty list after it takes just its zero count, so the tolerance is
    // reached after eight more values.
    EXPECT_EQ(Unsigned(layout.stream), kRkPoolOfPointsType);
    EXPECT_EQ(Unsigned(layout.stream), 0xFFFFFFFFu);
    EXPECT_EQ(Unsigned(layout.stream), 0u);
    for (int list = 0; list < 8; ++list) {
        EXPECT_EQ(Unsigned(layout.stream), 0u) << list;
    }
    EXPECT_EQ(ReadDoubleChecked(layout.stream), 0.001);
    EXPECT_EQ(Unsigned(layout.stream), 0u);
}

TEST(NativePolyBrepFormat, EveryEntityKindAndTheStyledRangesRoundTrip) {
    const RkgCountedPtr<RkPolyBrepData> poly = SamplePoly();
    for (const std::uint32_t version : {2201u, 5286u, 8227u}) {
        SCOPED_TRACE(version);
        const std::vector<std::uint8_t> bytes = WriteAt(version, [&](RkSerialization& s) { poly->Serialize(s); });
        RkPolyBrepData read;
        ASSERT_EQ(ReadPoly(bytes, version, read), 1u);
        ExpectSameEntities(read, *poly);
        ASSERT_TRUE(read.pool);
        EXPECT_EQ(std::memcmp(read.pool->Coordinates.data, poly->pool->Coordinates.data, 12 * 4), 0);
        // The write knew no style: both ranges say none and are dropped.
        EXPECT_EQ(read.StyleRanges.size, 0u);
        // A capacity of zero shows that the list holds no storage once its ranges are dropped. The
        // sphere is not part of the stream either and reads as not computed.
        EXPECT_EQ(read.StyleRanges.capacity, 0u);
        EXPECT_EQ(read.BoundingSphere.radius, -1.0);
    }
}

TEST(NativePolyBrepFormat, TheEntityListsTravelInStreamOrder) {
    // Stream position of each list, given by the list filled.
    const std::function<void(RkPolyBrepData&)> fill[8] = {
        [](RkPolyBrepData& p) { p.Triangles.Append(TriangleIndices()); },
        [](RkPolyBrepData& p) { p.TrianglesOneNormal.Append(TriangleOneNormal()); },
        [](RkPolyBrepData& p) { p.Fans.Append(RkTriangleFan()); },
        [](RkPolyBrepData& p) { p.FansOneNormal.Append(RkTriangleFanNoNormal()); },
        [](RkPolyBrepData& p) { p.Strips.Append(RkTriangleStripe()); },
        [](RkPolyBrepData& p) { p.StripsOneNormal.Append(RkTriangleStripeNoNormal()); },
        [](RkPolyBrepData& p) { p.PolyFaces.Append(RkPolyFace()); },
        [](RkPolyBrepData& p) { p.PolyFacesOneNormal.Append(RkPolyFaceNoNormal()); },
    };
    for (int position = 0; position < 8; ++position) {
        SCOPED_TRACE(position);
        RkPolyBrepData poly;
        fill[position](poly);
        const std::vector<std::uint8_t> bytes =
            WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(poly.SerializeContent(s, false), 1u); });
        PrcEntityReader layout(bytes, 8227);
        // The lists before the filled one are empty and take one zero each, so the number of zeros
        // before the 1 is the list's place in the stream. For the strips that is four.
        for (int before = 0; before < position; ++before) {
            EXPECT_EQ(Unsigned(layout.stream), 0u);
        }
        EXPECT_EQ(Unsigned(layout.stream), 1u);
        PrcEntityReader reader(bytes, 8227);
        RkPolyBrepData read;
        ASSERT_EQ(read.DeserializeContent(reader.stream, false), 1u);
        // The read sets the flag itself, whereas poly needs the explicit call. The lambda computes
        // it at this point, so the expected value comes from the same list that was filled.
        EXPECT_EQ(read.GetUsedEntitiesFlag(), [&] {
            poly.ComputeUsedEntitiesFlag();
            return poly.GetUsedEntitiesFlag();
        }());
    }
}

TEST(NativePolyBrepFormat, OneNormalIndicesTravelAsIntegers) {
    RkPolyBrepData poly;
    TriangleOneNormal flat;
    flat.SetPoints(0xFFFFFFFF, 3, 6);
    poly.TrianglesOneNormal.Append(flat);
    const std::vector<std::uint8_t> bytes = WriteAt(8227, [&](RkSerialization& s) { poly.SerializeContent(s, false); });
    PrcEntityReader layout(bytes, 8227);
    // The zero is the count of ordinary triangles and the 1 that of the triangles with one normal.
    // The next value is read as a signed integer and gives -1, which on the way back has to become
    // 0xFFFFFFFF again.
    EXPECT_EQ(Unsigned(layout.stream), 0u);
    EXPECT_EQ(Unsigned(layout.stream), 1u);
    std::int32_t first = 0;
    ASSERT_EQ(layout.stream.ReadInteger(first), 1u);
    EXPECT_EQ(first, -1);
    PrcEntityReader reader(bytes, 8227);
    RkPolyBrepData read;
    ASSERT_EQ(read.DeserializeContent(reader.stream, false), 1u);
    EXPECT_EQ(read.TrianglesOneNormal.data[0].points[0], 0xFFFFFFFFu);
    EXPECT_EQ(read.TrianglesOneNormal.data[0].points[2], 6u);
}

TEST(NativePolyBrepFormat, ThePoolTravelsAlwaysBelow5081AndFromThenOnAsAsked) {
    struct Row {
        std::uint32_t version;
        bool withPool;
        bool poolWritten;
    };
    // At 5080 the pool is written although the caller asked for none; from 5081 on the request
    // decides. Where the pool is missing, the first value in the stream is the zero count of the
    // first list.
    for (const Row row : {Row{5080, false, true}, Row{5081, false, false}, Row{5081, true, true}}) {
        SCOPED_TRACE(row.version);
        RkPolyBrepData poly(PoolOf({1, 2, 3}), 0.5);
        const std::vector<std::uint8_t> bytes =
            WriteAt(row.version, [&](RkSerialization& s) { poly.SerializeContent(s, row.withPool); });
        PrcEntityReader layout(bytes, row.version);
        EXPECT_EQ(Unsigned(layout.stream), row.poolWritten ? kRkPoolOfPointsType : 0u);
        const RkgCountedPtr<RkPoolOfPoints> kept = PoolOf({7, 8, 9});
        RkPolyBrepData read(kept, 0.001);
        PrcEntityReader reader(bytes, row.version);
        // The reader gets the same request as the writer, because from 5081 on nothing in the
        // stream says whether a pool is there. Without one, the pool already held has to stay; at
        // 5080 it is replaced despite the false.
        ASSERT_EQ(read.DeserializeContent(reader.stream, row.withPool), 1u);
        EXPECT_EQ(read.Tolerance, 0.5);
        if (row.poolWritten) {
            ASSERT_NE(read.pool.GetPointer(), kept.GetPointer());
            EXPECT_EQ(read.pool->Coordinates.data[2], 3.0f);
        } else {
            EXPECT_EQ(read.pool.GetPointer(), kept.GetPointer());
        }
    }
}

TEST(NativePolyBrepFormat, OldVersionsReadTheirOwnForms) {
    // 2200 reads the one-normal floats as coded values, 2201 as Doubles;
    // below 2172 no range list is read.
    const RkgCountedPtr<RkPolyBrepData> poly = SamplePoly();
    for (const std::uint32_t version : {2172u, 2200u, 2201u}) {
        SCOPED_TRACE(version);
        RkPolyBrepData read;
        ASSERT_EQ(ReadPoly(WriteAt(version, [&](RkSerialization& s) { poly->Serialize(s); }), version, read), 1u);
        ExpectSameEntities(read, *poly);
    }
    // 2112 to 2171: the writer puts the ranges, the reader does not take them.
    RkPolyBrepData read;
    PrcEntityReader reader(WriteAt(2150, [&](RkSerialization& s) { poly->Serialize(s); }), 2150);
    Unsigned(reader.stream);
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    // The next value is the count of the two ranges, still waiting in the stream after a
    // successful read. Whatever is read after such a poly data therefore starts at this point.
    EXPECT_EQ(Unsigned(reader.stream), 2u);
}

class NativePolyBrepStyles : public palvex::test::SessionTest {};

TEST_F(NativePolyBrepStyles, RangeStylesFollowTheFileTablesAtEveryForm) {
    RkCategory1LineStyle style;
    style.SetTransparency(200);
    style.SetTransparencyDefined(true);
    // This is the style's index in the session. The streams hold an index that is local to the
    // file, so it has to be translated on the way out and again on the way in.
    const std::uint16_t session = palvex::detail::RequireSession().LineStyles().FindOrAdd(style, nullptr);
    struct Row {
        std::uint32_t version;
        bool inTable;
        std::uint16_t expected;
    };
    // 4180: file-local Integer; 5285: graphics index plus transparency;
    // 8227: graphics index. Outside the read's table: none.
    for (const Row row : {Row{4180, true, session}, Row{4180, false, 0xFFFF}, Row{5285, true, session},
                          Row{8227, true, session}, Row{8227, false, 0xFFFF}}) {
        SCOPED_TRACE(testing::Message() << row.version << " " << row.inTable);
        RkPolyBrepData poly(PoolOf({}), 0.1);
        poly.StyleRanges.Append(PolyBrepStyleRange{1, 4, session});
        PrcEntityWriter writer(row.version);
        // Preparing makes the style known to the write context and has to come before the write.
        // Without this step, as in the round-trip tests above, a range is written as having no
        // style.
        poly.PrepareSerialize(writer.context);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { poly.Serialize(s); });
        RkPolyBrepData read;
        ASSERT_EQ(ReadPoly(bytes, row.version, read,
                           [&](PrcEntityReader& r) {
                               // The reader's table is filled by hand, with the session style as
                               // its first entry, so that the first local index leads back to it.
                               // Leaving the table empty gives the rows in which the local index
                               // leads nowhere.
                               if (row.inTable) {
                                   r.context.GraphicsRemap().LineStyles.Append(session);
                               }
                           }),
                  1u);
        // Two rows expect no style, but they end differently. At 8227 the range is dropped, since
        // it has nothing left to say. At 4180 it stays and goes on to the last branch, where it
        // must have some style.
        if (row.expected == 0xFFFF && row.version >= 5286) {
            EXPECT_EQ(read.StyleRanges.size, 0u);
            continue;
        }
        ASSERT_EQ(read.StyleRanges.size, 1u);
        EXPECT_EQ(read.StyleRanges.data[0].first, 1);
        EXPECT_EQ(read.StyleRanges.data[0].last, 4);
        if (row.expected != 0xFFFF) {
            EXPECT_EQ(read.StyleRanges.data[0].styleIndex, row.expected);
        } else {
            // Below 5286 the transparency makes a session style of no style.
            EXPECT_NE(read.StyleRanges.data[0].styleIndex, 0xFFFF);
        }
    }
}

TEST(NativePolyBrepFormat, DamagedDataFailsWithAStatusAndBoundedMemory) {
    const RkgCountedPtr<RkPolyBrepData> poly = SamplePoly();
    const std::vector<std::uint8_t> whole = WriteAt(8227, [&](RkSerialization& s) { poly->Serialize(s); });
    ExpectEveryCutFails(whole, 8227, [](RkDeserialization& d) {
        RkPolyBrepData read;
        return read.Deserialize(d);
    });
    // A huge count in each list's place, and inside an entity.
    for (int place = 0; place < 9; ++place) {
        SCOPED_TRACE(place);
        const std::vector<std::uint8_t> hostile = WriteAt(8227, [&](RkSerialization& s) {
            for (int list = 0; list < 8; ++list) {
                // Places 0 to 7 put the huge count at the head of one list. Place 8 instead
                // announces one fan and gives that fan 2^30 index pairs; at 8 bytes a pair that is
                // 2^33 bytes, a size that wraps to 0 in 32 bits.
                s.WriteUnsignedInteger(list == place ? 0x80000000u : (place == 8 && list == 2 ? 1u : 0u));
                if (place == 8 && list == 2) {
                    s.WriteUnsignedInteger(0x40000000u);
                }
            }
            s.WriteDouble(1.0);
        });
        PrcEntityReader reader(hostile, 8227);
        const palvex::test::LargestBlockWatch watch;
        RkPolyBrepData read;
        EXPECT_EQ(read.DeserializeContent(reader.stream, false), 0u);
        EXPECT_EQ(reader.Status(), 1u);
        // The limit is 64 KiB here, less than in the pool and stripe tests.
        EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    }
}

TEST(NativeTessDataFormat, TheWireTypeIdChangesAt2281AndTheStartsDoNotTravel) {
    struct Row {
        std::uint32_t version;
        std::uint32_t type;
    };
    // Below 2281 wire data goes out under the type id of the plain class, so an old stream does
    // not tell the two apart. What follows the id is the pool, and the two start indices set here
    // are absent after the read.
    for (const Row row : {Row{2280, kRkTessDataType}, Row{2281, kRkWireframeTessDataType}}) {
        SCOPED_TRACE(row.version);
        RkWireframeTessData wire(PoolOf({1, 2, 3, 4, 5, 6}).GetPointer());
        wire.startIndices.Append(0);
        wire.startIndices.Append(1);
        PrcEntityReader reader(WriteAt(row.version, [&](RkSerialization& s) { EXPECT_EQ(wire.Serialize(s), 1u); }),
                               row.version);
        EXPECT_EQ(Unsigned(reader.stream), row.type);
        RkWireframeTessData read;
        ASSERT_EQ(read.Deserialize(reader.stream), 1u);
        ASSERT_TRUE(read.pool);
        EXPECT_EQ(read.GetNumberOfPoints(), 2u);
        EXPECT_EQ(read.startIndices.size, 0u);
    }
    // The root: its type id and the pool; a pool of type id 0 reads as none.
    RkTessData root(PoolOf({9, 9, 9}).GetPointer());
    PrcEntityReader reader(WriteAt(8227, [&](RkSerialization& s) { root.Serialize(s); }), 8227);
    EXPECT_EQ(Unsigned(reader.stream), kRkTessDataType);
    RkTessData read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.GetNumberOfPoints(), 1u);
    PrcEntityReader none(WriteAt(8227, [](RkSerialization& s) { s.WriteTypeId(0); }), 8227);
    // The data holds a pool beforehand, so the read has to let go of it to match the stream, and
    // it still counts as a success.
    RkTessData held(PoolOf({1, 1, 1}).GetPointer());
    ASSERT_EQ(held.Deserialize(none.stream), 1u);
    EXPECT_FALSE(held.pool);
    // Without pool outside a tessellation stream the writer raises; in one it
    // writes the type id alone.
    RkTessData bare;
    EXPECT_THROW(SerializeUnbound([&](RkSerialization& s) { return bare.Serialize(s); }), RkStrongAssertFailed);
    PrcEntityWriter writer(8227);
    RkTessSerialization tess;
    const std::vector<std::uint8_t> bytes =
        palvex::test::SerializedBitsThrough(tess, writer.context, [&](RkSerialization& s) { bare.Serialize(s); });
    EXPECT_EQ(bytes, WriteAt(8227, [](RkSerialization& s) { s.WriteTypeId(kRkTessDataType); }));
}

// ---- face data -------------------------------------------------------------------

namespace {

// Restores the process-wide largest loop count, which face reads set.
struct LoopCountGuard {
    // The value is saved when the guard is created, so the guard has to come before the first
    // assignment in a test. The destructor also runs when a failed ASSERT leaves the test early,
    // and so later tests find the old value.
    std::uint16_t saved = TessMaxLoopCount;
    ~LoopCountGuard() { TessMaxLoopCount = saved; }
};

RkArrayOfStripes LoopOf(std::uint32_t indices) {
    RkArrayOfStripes loop;
    loop.stripes.Append(StripeOf(indices, 1));
    return loop;
}

// A template lets both face classes be filled as their own type. The values differ from the
// defaults wherever a test has to see that a field travelled, as with orientation 0 and output
// kind 5. The behaviour of 300 does not fit into one byte, which the version test uses.
template <class Face>
void FillFace(Face& face) {
    face.SetPoolOfPoints(PoolOf({0, 0, 0, 1, 0, 0, 0, 1, 0}).GetPointer());
    face.loopStripes.Append(LoopOf(2));
    face.loopStripes.Append(LoopOf(3));
    face.loopFlags.Append(1);
    face.loopFlags.Append(0);
    face.auxStripes1.Append(LoopOf(1));
    face.fillStripes.Append(LoopOf(4));
    TriangleIndices triangle;
    triangle.SetPoints(0, 3, 6);
    face.triangles.Append(triangle);
    RkTriangleStripe strip;
    strip.Indices = Pairs({0, 3, 6, 0});
    face.triangleStrips.Append(strip);
    face.orientation = 0;
    face.behaviour = 300;
    face.identifiers[1] = 77;
    face.outputKind = 5;
    face.gridCountU = 4;
    face.gridCountV = 6;
    face.reservedValues[0] = 0.5;
    face.reservedValues[1] = 1.5;
    face.uvShift.x = 2.0;
    face.uvShift.y = -3.0;
    face.tolerance = 0.01;
    face.vertexTolerance = 0.02;
    face.hasOrientedLoop = 1;
}

void ExpectSameLoops(const RkgArray<RkArrayOfStripes>& read, const RkgArray<RkArrayOfStripes>& written) {
    ExpectSameList(read, written, [](const RkArrayOfStripes& a, const RkArrayOfStripes& b) {
        ASSERT_EQ(a.stripes.size, b.stripes.size);
        for (std::uint32_t i = 0; i < a.stripes.size; ++i) {
            ExpectSameStripe(*a.stripes.data[i], *b.stripes.data[i], b.stripes.data[i]->kind);
        }
    });
}

// These are the fields that part 0 of a tessellation stream carries. They are compared apart from
// the others so that a test can match them to the part they belong to.
void ExpectFirstBlock(const RkSolidFaceTessData& read, const RkSolidFaceTessData& written) {
    EXPECT_EQ(read.outerLoopIndex, written.outerLoopIndex);
    EXPECT_EQ(read.styleIndex, written.styleIndex);
    EXPECT_EQ(read.behaviour, written.behaviour);
    EXPECT_EQ(read.identifiers[1], written.identifiers[1]);
    EXPECT_EQ(read.orientation, written.orientation);
    ExpectSameLoops(read.loopStripes, written.loopStripes);
    ExpectSameValues(read.loopFlags, written.loopFlags);
}

// Apart from the output kind, which is in both parts, these fields come in part 1. The checks on
// the first triangle and the first strip use fixed positions, so both faces must have been filled
// as FillFace does it.
void ExpectOtherBlocks(const RkSolidFaceTessData& read, const RkSolidFaceTessData& written) {
    ExpectSameLoops(read.auxStripes1, written.auxStripes1);
    ExpectSameLoops(read.auxStripes2, written.auxStripes2);
    ExpectSameLoops(read.fillStripes, written.fillStripes);
    EXPECT_EQ(read.gridCountU, written.gridCountU);
    EXPECT_EQ(read.gridCountV, written.gridCountV);
    EXPECT_EQ(read.reservedValues[1], written.reservedValues[1]);
    EXPECT_EQ(read.uvShift.y, written.uvShift.y);
    EXPECT_EQ(read.vertexTolerance, written.vertexTolerance);
    EXPECT_EQ(read.hasOrientedLoop, written.hasOrientedLoop);
    ASSERT_EQ(read.triangles.size, written.triangles.size);
    EXPECT_EQ(read.triangles.data[0].corners[2].point, 6u);
    ASSERT_EQ(read.triangleStrips.size, written.triangleStrips.size);
    ExpectSamePairs(read.triangleStrips.data[0].Indices, written.triangleStrips.data[0].Indices);
    EXPECT_EQ(read.outputKind, written.outputKind);
}

// The face read after its type id, which must be `type`.
std::uint32_t ReadFace(const std::vector<std::uint8_t>& bytes, std::uint32_t version, std::uint32_t type,
                       RkSolidFaceTessData& read) {
    PrcEntityReader reader(bytes, version);
    EXPECT_EQ(Unsigned(reader.stream), type);
    return read.Deserialize(reader.stream);
}

// The part is set on the serialization before the write, and the same face object is then written
// once for each part. The context comes from an ordinary writer at version 8227.
std::vector<std::uint8_t> WriteTessPart(std::uint32_t part, const std::function<void(RkSerialization&)>& write) {
    PrcEntityWriter writer(8227);
    RkTessSerialization tess;
    tess.TessellationPart = part;
    return palvex::test::SerializedBitsThrough(tess, writer.context, write);
}

}  // namespace

TEST(NativeFaceTessFormat, BothClassesRoundTripWhole) {
    const LoopCountGuard guard;
    TessMaxLoopCount = 3;
    RkSolidFaceTessData face;
    FillFace(face);
    RkSolidFaceTessData read;
    ASSERT_EQ(ReadFace(WriteAt(8227, [&](RkSerialization& s) { EXPECT_EQ(face.Serialize(s), 1u); }), 8227,
                       kRkSolidFaceTessDataType, read),
              1u);
    ExpectFirstBlock(read, face);
    ExpectOtherBlocks(read, face);
    ASSERT_TRUE(read.pool);
    EXPECT_EQ(read.GetNumberOfPoints(), 3u);
    // 65535 travels as -1 and comes back.
    EXPECT_EQ(read.outerLoopIndex, 0xFFFF);
    EXPECT_EQ(read.styleIndex, 0xFFFF);
    EXPECT_EQ(read.loopStripesAlt.size, 0u);

    // The subclass adds the closed loop stripes and the outer polygon indices. Its outer loop
    // index is set to 1 here, so that a real index goes through the stream besides the default
    // tested above.
    RkSolidFaceTessDataLClosed closed;
    FillFace(closed);
    closed.outerLoopIndex = 1;
    closed.closedLoopStripes.Append(LoopOf(5));
    closed.outerPolygonIndices.Append(0);
    closed.outerPolygonIndices.Append(2);
    RkSolidFaceTessDataLClosed readClosed;
    ASSERT_EQ(ReadFace(WriteAt(8227, [&](RkSerialization& s) { closed.Serialize(s); }), 8227,
                       kRkSolidFaceTessDataLClosedType, readClosed),
              1u);
    ExpectFirstBlock(readClosed, closed);
    ExpectOtherBlocks(readClosed, closed);
    ExpectSameLoops(readClosed.closedLoopStripes, closed.closedLoopStripes);
    ExpectSameValues(readClosed.outerPolygonIndices, closed.outerPolygonIndices);
}

TEST(NativeFaceTessFormat, EachVersionGateCarriesItsFields) {
    const LoopCountGuard guard;
    struct Row {
        std::uint32_t version;
        std::uint16_t behaviour;
        bool strips;
        bool stripeValues;
    };
    // Below 4181 no behaviour; below 5286 its low byte (300 -> 44).
    for (const Row row : {Row{4126, 0, false, false}, Row{4127, 0, true, false}, Row{5000, 44, true, false},
                          Row{5158, 44, true, false}, Row{5159, 44, true, true}, Row{5286, 300, true, true}}) {
        SCOPED_TRACE(row.version);
        RkSolidFaceTessData face;
        FillFace(face);
        TessMaxLoopCount = 9;
        const std::vector<std::uint8_t> bytes = WriteAt(row.version, [&](RkSerialization& s) { face.Serialize(s); });
        // A count higher than the one written: the read sets it downwards.
        TessMaxLoopCount = 20;
        RkSolidFaceTessData read;
        ASSERT_EQ(ReadFace(bytes, row.version, kRkSolidFaceTessDataType, read), 1u);
        EXPECT_EQ(read.behaviour, row.behaviour);
        EXPECT_EQ(read.styleIndex, 0xFFFF);
        ExpectSameLoops(read.fillStripes, face.fillStripes);
        EXPECT_EQ(read.triangleStrips.size, row.strips ? 1u : 0u);
        // Where the stream has no output kind, the face keeps its default of 2.
        EXPECT_EQ(read.outputKind, row.strips ? 5u : 2u);
        // From 5159 on the stream holds the 9 that was current during the write, and the read
        // lowers the process-wide 20 to it. Older streams hold no such count and leave the 20
        // alone. The expectations after this one are the defaults of the fields that were not
        // read.
        EXPECT_EQ(TessMaxLoopCount, row.stripeValues ? 9u : 20u);
        EXPECT_EQ(read.reservedValues[0], row.stripeValues ? 0.5 : -1.0);
        EXPECT_EQ(read.uvShift.x, row.stripeValues ? 2.0 : 0.0);
        EXPECT_EQ(read.tolerance, row.stripeValues ? 0.01 : 0.0);
        EXPECT_EQ(read.hasOrientedLoop, row.stripeValues ? 1u : 0u);
    }
}

TEST(NativeFaceTessFormat, ATessellationStreamCarriesBlockOneInPartZeroAndTheRestInPartOne) {
    const LoopCountGuard guard;
    TessMaxLoopCount = 4;
    RkSolidFaceTessDataLClosed face;
    FillFace(face);
    face.closedLoopStripes.Append(LoopOf(2));
    face.outerPolygonIndices.Append(1);
    // Both halves come from the same untouched face, so what is in one and not in the other
    // depends on the part alone. Each is compared byte for byte with a stream put together by
    // hand.
    const std::vector<std::uint8_t> part0 = WriteTessPart(0, [&](RkSerialization& s) { face.Serialize(s); });
    const std::vector<std::uint8_t> part1 = WriteTessPart(1, [&](RkSerialization& s) { face.Serialize(s); });
    // Part 0: no pool, block 1, the kind, the subclass block.
    const std::vector<std::uint8_t> expected0 = WriteAt(8227, [&](RkSerialization& s) {
        s.WriteTypeId(kRkSolidFaceTessDataLClosedType);
        // The two values of -1 are the outer loop index and the style index, both 0xFFFF in the
        // face. The behaviour, the identifiers and the orientation follow. The 77 set as
        // identifiers[1] corresponds to the second member of the triple used here.
        s.WriteInteger(-1);
        s.WriteInteger(-1);
        s.WriteUnsignedInteger(300);
        RkIdentifierTriple identifiers;
        identifiers.CadPersistentIdentifier = 77;
        WriteStepIdentifier(identifiers, s);
        s.WriteBool(0);
        s.WriteUnsignedInteger(2);
        face.loopStripes.data[0].Serialize(s);
        face.loopStripes.data[1].Serialize(s);
        // The two flags have no count of their own: there is one for each of the two loops written
        // just before.
        s.WriteBool(1);
        s.WriteBool(0);
        s.WriteCharacter(5);
        s.WriteUnsignedInteger(1);
        face.closedLoopStripes.data[0].Serialize(s);
        s.WriteUnsignedInteger(1);
        s.WriteInteger(1);
    });
    EXPECT_EQ(part0, expected0);
    // Part 1: blocks 2 and 3 and the kind; no subclass block.
    const std::vector<std::uint8_t> expected1 = WriteAt(8227, [&](RkSerialization& s) {
        s.WriteTypeId(kRkSolidFaceTessDataLClosedType);
        s.WriteUnsignedInteger(1);
        face.auxStripes1.data[0].Serialize(s);
        // This zero is the empty second auxiliary list. It still takes its count, or the fill
        // stripes behind it would be read in its place.
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(1);
        face.fillStripes.data[0].Serialize(s);
        s.WriteUnsignedInteger(4);
        s.WriteUnsignedInteger(6);
        s.WriteDouble(0.5);
        s.WriteDouble(1.5);
        // This 4 is TessMaxLoopCount, set at the start of the test, and not the grid count, which
        // happens to be 4 as well. The four doubles after it are the UV shift, the tolerance and
        // the vertex tolerance.
        s.WriteUnsignedInteger(4);
        for (const double v : {2.0, -3.0, 0.01, 0.02}) {
            s.WriteDouble(v);
        }
        s.WriteBool(1);
        s.WriteUnsignedInteger(1);
        face.triangles.data[0].Serialize(s);
        s.WriteUnsignedInteger(1);
        face.triangleStrips.data[0].Serialize(s);
        s.WriteCharacter(5);
    });
    EXPECT_EQ(part1, expected1);
    // Both parts read into one object give the face whole.
    RkSolidFaceTessDataLClosed read;
    // One object takes both parts in turn, and part 1 must leave what part 0 brought. Unlike the
    // pool in its part 1, the face does not read its type id itself in either part, so the caller
    // takes it off both times.
    TessStreamReader first(part0, 0);
    EXPECT_EQ(Unsigned(first), kRkSolidFaceTessDataLClosedType);
    ASSERT_EQ(read.Deserialize(first), 1u);
    EXPECT_EQ(read.triangles.size, 0u);
    TessStreamReader second(part1, 1);
    EXPECT_EQ(Unsigned(second), kRkSolidFaceTessDataLClosedType);
    ASSERT_EQ(read.Deserialize(second), 1u);
    ExpectFirstBlock(read, face);
    ExpectOtherBlocks(read, face);
    ExpectSameValues(read.outerPolygonIndices, face.outerPolygonIndices);
    // Neither part of the face carries a pool, so the face that was read has none until somebody
    // sets it.
    EXPECT_FALSE(read.pool);
}

class NativeFaceTessStyles : public palvex::test::SessionTest {};

TEST_F(NativeFaceTessStyles, ALocalStyleOutsideTheReadTableIsDamageNotACrash) {
    RkCategory1LineStyle style;
    style.SetTransparency(10);
    const std::uint16_t session = palvex::detail::RequireSession().LineStyles().FindOrAdd(style, nullptr);
    RkSolidFaceTessData face;
    FillFace(face);
    face.styleIndex = session;
    PrcEntityWriter writer(8227);
    // Preparing gives the style a local index in the file, which is then written in place of the
    // session index.
    face.PrepareSerialize(writer.context);
    const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) { face.Serialize(s); });
    {
        PrcEntityReader reader(bytes, 8227);
        Unsigned(reader.stream);
        RkSolidFaceTessData read;
        // A face is stricter than a poly B-rep range at the same version: a local index that is
        // not in the reader's table fails the whole read with status 1, where a range would simply
        // be dropped.
        EXPECT_EQ(read.Deserialize(reader.stream), 0u);
        EXPECT_EQ(reader.Status(), 1u);
    }
    PrcEntityReader reader(bytes, 8227);
    // The same bytes are read again by a new reader, this time with the style as the first entry
    // of the table. That the read now succeeds shows that the missing entry was the sole reason
    // for the failure.
    reader.context.GraphicsRemap().LineStyles.Append(session);
    Unsigned(reader.stream);
    RkSolidFaceTessData read;
    ASSERT_EQ(read.Deserialize(reader.stream), 1u);
    EXPECT_EQ(read.styleIndex, session);
}

TEST(NativeFaceTessFormat, DamagedFacesFailWithAStatusAndBoundedMemory) {
    const LoopCountGuard guard;
    RkSolidFaceTessDataLClosed face;
    FillFace(face);
    face.closedLoopStripes.Append(LoopOf(1));
    face.outerPolygonIndices.Append(0);
    // 4126 lies below the gates for the behaviour, the triangle strips and the stripe values, so
    // the two versions cut through the shortest and the fullest layout tested here.
    for (const std::uint32_t version : {4126u, 8227u}) {
        SCOPED_TRACE(version);
        ExpectEveryCutFails(WriteAt(version, [&](RkSerialization& s) { face.Serialize(s); }), version,
                            [](RkDeserialization& d) {
                                RkSolidFaceTessDataLClosed read;
                                return read.Deserialize(d);
                            });
    }
    // A loop count of 2^30 in a short stream.
    const std::vector<std::uint8_t> hostile = WriteAt(8227, [](RkSerialization& s) {
        // The stream starts where Deserialize does, behind the face's own type id. The leading 0
        // is the id of a pool that is not there; then come both indices, the behaviour, the
        // identifiers and the orientation, so that the read gets as far as the loop count.
        s.WriteTypeId(0);
        s.WriteInteger(-1);
        s.WriteInteger(-1);
        s.WriteUnsignedInteger(0);
        RkIdentifierTriple identifiers;
        WriteStepIdentifier(identifiers, s);
        s.WriteBool(1);
        s.WriteUnsignedInteger(0x40000000u);
        s.WriteUnsignedInteger(0);
    });
    PrcEntityReader reader(hostile, 8227);
    const palvex::test::LargestBlockWatch watch;
    RkSolidFaceTessData read;
    EXPECT_EQ(read.Deserialize(reader.stream), 0u);
    EXPECT_EQ(reader.Status(), 1u);
    EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
}

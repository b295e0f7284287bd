// The serving side's geometry copy: one entry's item in the native format
// behind its index and value, B-rep data of a B-rep model read back from
// those bytes into the server.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "model/structure/RkModelFileServer.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/curves/RkgLine.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGeomSerialization.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/compressed/streams/RkXKGeometryCopy.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// What one copy hands back: the size it answered and the bytes taken from its buffer, which stay
// empty when no buffer came back.
struct Block {
    std::uint32_t size = 0;
    Bytes bytes;
};

Block Copy(RkModelFileServer& server, std::int32_t index, double value) {
    std::uint8_t* raw = nullptr;
    Block out;
    // The buffer comes back through the last argument, and the answer is its length in bytes.
    out.size = CopyBySerialization(server, index, 0.01, 1.0, 1.0, value, raw);
    if (raw != nullptr) {
        out.bytes.assign(raw, raw + out.size);
        // The buffer belongs to the caller and is released with free, not delete. The bytes have
        // to be copied out before this.
        std::free(raw);
    }
    return out;
}

// A reader of a block at the server context's version.
struct BlockRead {
    // Takes its own copy of the data and lets the stream read from that copy, so the block passed
    // in need not outlive the reader.
    BlockRead(const Bytes& data, std::uint32_t version)
        : bytes(data), context(version), stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) {
        stream.SetReadContext(&context);
    }
    // Members are initialised in the order they are declared. The stream is built on the bytes and
    // pointed at the context, so both must stay declared before it.
    Bytes bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// Reads the index and then the value, which leaves the stream at the start of the item. A failed
// ASSERT in here returns from this helper alone, and the calling test goes on.
void ExpectHead(RkDeserialization& stream, std::int32_t index, double value) {
    std::int32_t i = -1;
    double v = -1.0;
    ASSERT_EQ(stream.ReadInteger(i), 1u);
    ASSERT_EQ(stream.ReadDouble(v), 1u);
    EXPECT_EQ(i, index);
    EXPECT_EQ(v, value);
}

class XKGeometryCopy : public palvex::test::SessionTest {
protected:
    // Declared before the server, which is constructed with its pointer.
    RkgCountedPtr<RkModelFile> file{new RkModelFile()};
    RkModelFileServer server{file.GetPointer()};
};

TEST_F(XKGeometryCopy, AnItemOtherThanBRepDataOfAModelIsWrittenOnceBehindItsIndexAndValue) {
    palvex::test::SolidFixture loose = palvex::test::UnitCube();
    const RkgCountedPtr<RkCurve> curve(new RkCurve(new RkgLine(Point3(1, 2, 3), Point3(0, 1, 0))));
    // The position in the entries is the index Copy takes: the curve is 0 and the cube's data is
    // 1.
    server.GeometryEntries().Append({RkgCountedPtr<RkStep>(curve.GetPointer())});
    server.GeometryEntries().Append({RkgCountedPtr<RkStep>(loose.data.GetPointer())});
    // The blocks are read at the version the server's context writes with.
    const std::uint32_t version = server.WriteContext().GetVersion();

    const Block first = Copy(server, 0, 2.5);
    ASSERT_NE(first.size, 0u);
    ASSERT_EQ(first.bytes.size(), first.size);
    {
        BlockRead r(first.bytes, version);
        ExpectHead(r.stream, 0, 2.5);
        RkgCountedPtr<RkgCountedObjectWithType> read;
        // The item opens with its type id, from which the factory creates the object. The cast
        // below then checks that it is a curve.
        ASSERT_EQ(CreateObjectFromTypeId(r.stream, read), 1u);
        auto* back = dynamic_cast<RkCurve*>(read.GetPointer());
        ASSERT_NE(back, nullptr);
        ASSERT_NE(back->GetCurve(), nullptr);
        EXPECT_TRUE(back->GetCurve()->IsOfType(RkgTypeLine));
    }
    // Writing this kind of item leaves the entry pointing at the same object.
    EXPECT_EQ(server.GeometryEntries().data[0].item.GetPointer(), curve.GetPointer());

    // B-rep data that no B-rep model owns stays the server's own.
    const Block second = Copy(server, 1, -1.0);
    ASSERT_NE(second.size, 0u);
    BlockRead r(second.bytes, version);
    ExpectHead(r.stream, 1, -1.0);
    // The type id is enough to show that B-rep data follows the head, so the rest of the item is
    // left unread.
    std::uint32_t type = 0;
    ASSERT_EQ(r.stream.ReadTypeId(type), 1u);
    EXPECT_EQ(type, kRkBrepDataType);
    EXPECT_EQ(server.GeometryEntries().data[1].item.GetPointer(), loose.data.GetPointer());
}

TEST_F(XKGeometryCopy, BRepDataOfAModelIsReplacedByWhatItsBytesReadBackTo) {
    for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed ? "compressed" : "plain");
    // This server hides the fixture's. Each pass starts with no entries, so the cube's data is at
    // index 0 both times, and with its own compression setting.
    RkModelFileServer server(file.GetPointer());
    // Has to be set before the copy, because it decides the form in which the data is written.
    server.WriteContext().FileInfo().SetBrepCompressed(compressed);
    palvex::test::SolidFixture cube = palvex::test::UnitCube();
    cube.data->BuildVertices();
    // A chosen tolerance that is looked for again in the replaced data, to show that it travelled
    // through the bytes.
    ASSERT_EQ(cube.data->SetTolerance(0.004), 0);
    RkBrepModel* made = nullptr;
    // Making a model gives the data an owner. That is the difference from the loose cube of the
    // test above, and it is what makes the copy replace the entry.
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, made), 0u);
    const RkgCountedPtr<RkBrepModel> model(made);
    server.GeometryEntries().Append({RkgCountedPtr<RkStep>(cube.data.GetPointer())});

    const Block block = Copy(server, 0, 0.75);
    ASSERT_NE(block.size, 0u);
    BlockRead r(block.bytes, server.WriteContext().GetVersion());
    ExpectHead(r.stream, 0, 0.75);

    // Taken after the copy, when the entry already points at the data read back from the block.
    RkStep* const now = server.GeometryEntries().data[0].item.GetPointer();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, cube.data.GetPointer());
    ASSERT_TRUE(now->IsOfType(kRkBrepDataType));
    auto* copy = static_cast<RkBrepData*>(now);
    // Three links move together: the model points at the new data, the new data names the model as
    // its owner, and the old data has no owner any more.
    EXPECT_EQ(model->GetBrepData(), copy);
    EXPECT_EQ(copy->GetOwner(), model.GetPointer());
    EXPECT_EQ(cube.data->GetOwner(), nullptr);
    EXPECT_EQ(copy->GetTolerance(), 0.004);
    // The data read back has a topological context of its own and does not share the one of the
    // data it replaces.
    EXPECT_NE(copy->TopoContext().GetPointer(), cube.data->TopoContext().GetPointer());
    EXPECT_EQ(copy->FaceCount(), 6u);
    EXPECT_EQ(model->FaceCount(), 6u);
    EXPECT_EQ(model->FaceReferences()->size, 6u);
    // The compressed form reads back as data read compressed.
    EXPECT_EQ(copy->TopoContext()->GetNoSwapFlag(), compressed ? 1u : 0u);
    // The flag belongs to the context of the data read back. The original keeps 0 in both passes.
    EXPECT_EQ(cube.data->TopoContext()->GetNoSwapFlag(), 0u);
    }
}

TEST_F(XKGeometryCopy, AnIndexOutsideTheEntriesRaisesBeforeAnythingIsWritten) {
    const RkgCountedPtr<RkCurve> curve(new RkCurve(new RkgLine(Point3(0, 0, 0), Point3(1, 0, 0))));
    server.GeometryEntries().Append({RkgCountedPtr<RkStep>(curve.GetPointer())});
    // With a single entry at 0 these are one below the range, one past it and one far outside.
    for (const std::int32_t index : {-1, 1, 7}) {
        SCOPED_TRACE(index);
        // Starts at an arbitrary address that is not null and is not followed. The null found
        // after the exception shows that the output is cleared before the index raises.
        std::uint8_t* out = reinterpret_cast<std::uint8_t*>(&server);
        EXPECT_THROW(CopyBySerialization(server, index, 0.01, 1.0, 1.0, 0.0, out), RkStrongAssertFailed);
        EXPECT_EQ(out, nullptr);
    }
}

TEST(RkGeomSerialization, SaysItWritesGeometryInItsMode) {
    // Without an argument the mode is 0.
    const RkGeomSerialization full;
    const RkGeomSerialization surfaces(1);
    EXPECT_TRUE(full.IsGeometrySerialization());
    EXPECT_EQ(full.GetGeometryMode(), 0);
    EXPECT_EQ(surfaces.GetGeometryMode(), 1);
    // The plain stream gives the opposite answer, so a caller can tell the two apart through this
    // method.
    EXPECT_FALSE(RkSerialization().IsGeometrySerialization());
}

}  // namespace

// The native records of the topology items and of B-rep data: round trips
// of whole bodies, the written-once and table references, the version forms
// of the B-rep data record, and damaged records.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "base/output/RkOutputFunctions.h"
#include "base/RkTypeIds.h"
#include "rkgeom/RkgBitStreamTestSupport.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/NativeTopologyAccess.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkGeomSerialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/SerializationTestSupport.h"
#include "streaming/TopoContextTables.h"
#include "support/SerializedBits.h"
#include "support/TopologyBuilders.h"
#include "support/TopologyCounts.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"
#include "topology/RkWireBody.h"
#include "win/TextConversion.h"
#include "win/WideFormat.h"

namespace {

using palvex::test::BrepPtr;
using palvex::test::Counts;
using palvex::test::CountsOf;
using palvex::test::ExpectSameTopology;
using palvex::test::SerializedBits;
using palvex::test::SerializedBitsThrough;
using palvex::test::SolidFixture;

// Builds bodies and single topology items in memory, writes them to bit vectors, and checks either
// the items read back or the fields found in the raw bits. Whole bodies go through Written and
// Read. Single items go through ItemStream and ItemReader, which place a table in the context so
// that references between items can be resolved by index. Damaged input is either a prefix of a
// good record or is laid down field by field with PlainBits. Both sides of a trip must use the
// same version and, where it matters, the same compression option. A read yields 1 on success and
// 0 on failure, while a stream status of 0 means no error.
constexpr std::uint32_t kCurrent = 8227;

// The prepared data written at the version, through a root write context.
std::vector<std::uint8_t> Written(RkBrepData& data, std::uint32_t version, bool compressOption = false) {
    RkSerializationWriteContext context(version);
    context.FileInfo().SetBrepCompressed(compressOption);
    // Preparing takes the same context as the write that follows, so whatever it leaves there is
    // present when Serialize runs. The option is set on the context before either of them.
    data.PrepareSerialize(context);
    return SerializedBits(context, [&](RkSerialization& stream) { data.Serialize(stream); });
}

// The outcome of one read, kept after its reader is gone. The counted pointer in item owns the
// body, so the raw pointer from Data() is valid no longer than this object or another holder keeps
// it alive.
struct ReadBody {
    std::uint32_t read = 0;
    std::uint32_t status = 0;
    RkgCountedPtr<RkTopoItem> item;
    // Gives null both for a failed read that left no item and for an item of another type, so
    // tests assert on it before they use the body.
    RkBrepData* Data() const {
        return item && item->IsOfType(kRkBrepDataType) ? static_cast<RkBrepData*>(item.GetPointer()) : nullptr;
    }
};

ReadBody Read(const std::vector<std::uint8_t>& bits, std::uint32_t version, bool compressOption = false) {
    PlainReader reader(bits, version);
    reader.context.FileInfo().SetBrepCompressed(compressOption);
    // What a file's header records for its compressed data.
    reader.context.FileInfo().CompressionVersion = GetXKWriteVersion();
    ReadBody out;
    out.read = ReadTopoItem(reader.stream, out.item);
    // The status is copied out because the stream belongs to the local reader and ends with this
    // function.
    out.status = reader.stream.GetStatus();
    return out;
}

TEST(NativeBrepData, SolidsRoundTripWholeAndWriteTheSameBytesAgain) {
    struct Case {
        const char* what;
        SolidFixture (*make)();
        Counts counts;
    };
    // The figures fit closed solids. The cube's 24 is 6 faces with 4 sides and also 12 edges used
    // twice, and the cylinder's 6 is 3 edges used twice. A fault that unshares edges on the way
    // would therefore change the counts.
    const Case cases[] = {
        {"cube", [] { return palvex::test::UnitCube(true); }, {1, 1, 6, 6, 24, 12, 8}},
        {"cylinder", [] { return palvex::test::ClosedCylinder(); }, {1, 1, 3, 3, 6, 3, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolidFixture solid = c.make();
        // Built before the counts are taken and the record is written, so that the vertices are
        // part of both.
        ASSERT_EQ(solid.data->BuildVertices(), 0);
        // One edge and one face get tolerances of their own, so a reader that mixed them up or
        // dropped them would show. Both values are exact in binary, which leaves no rounding to
        // allow for.
        solid.edges.front()->SetTolerance(0.125);
        solid.faces.front()->SetTolerance(0.25);
        ASSERT_EQ(CountsOf(*solid.data), c.counts);
        const std::vector<std::uint8_t> bits = Written(*solid.data, kCurrent);
        ReadBody body = Read(bits, kCurrent);
        ASSERT_EQ(body.read, 1u);
        ASSERT_NE(body.Data(), nullptr);
        ASSERT_TRUE(body.Data()->TopoContext());
        EXPECT_EQ(CountsOf(*body.Data()), c.counts);
        ExpectSameTopology(*solid.data, *body.Data());
        // Writing the read body again compares everything the record holds, including any field
        // the structural comparison passes over. It also needs the items to come back in the same
        // order.
        EXPECT_EQ(Written(*body.Data(), kCurrent), bits);
    }
}

TEST(NativeBrepData, UVCurvesTravelWithTheEdgeCurves) {
    SolidFixture cube = palvex::test::UnitCube(true);
    ReadBody body = Read(Written(*cube.data, kCurrent), kCurrent);
    ASSERT_NE(body.Data(), nullptr);
    // Both kinds of curve are asked for, since a read that restored the 3D curves alone would
    // still give a body with the right faces and edges.
    EXPECT_TRUE(body.Data()->HasUVCurves());
    EXPECT_TRUE(body.Data()->HasCurves3d());
}

TEST(NativeBrepData, ACutRecordOrAHugeCountFailsWithoutLeaks) {
    SolidFixture cube = palvex::test::UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    const std::vector<std::uint8_t> bits = Written(*cube.data, kCurrent);
    // Takes every whole-byte prefix, from no bytes at all up to one byte short of the record, so
    // the input ends inside many different fields. Each cut must give both a read result of 0 and
    // a status other than 0; a partly filled body reported as success would fail here.
    for (std::size_t size = 0; size < bits.size(); ++size) {
        const std::vector<std::uint8_t> cut(bits.begin(), bits.begin() + static_cast<std::ptrdiff_t>(size));
        const ReadBody body = Read(cut, kCurrent);
        EXPECT_EQ(body.read, 0u) << size;
        EXPECT_NE(body.status, 0u) << size;
    }
    // A face count of 2^30 in a short stream allocates nothing for it.
    const std::vector<std::uint8_t> huge = PlainBits([](RkgSerialization& out) {
        // The head of a face record in order: type id, no base data, no attributes, no surface, no
        // domain, no tolerance, an integer of -1, and then the number of loops.
        out.WriteUnsignedInteger(kRkFaceType);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
        out.WriteBoolean(0);
        out.WriteBoolean(0);
        out.WriteBoolean(0);
        out.WriteInteger(-1);
        // The number stands where the face record gives its loop count, and no loop follows it. A
        // reader that reserved room from the count before looking at the input would ask for space
        // for 1,073,741,824 entries.
        out.WriteUnsignedInteger(1u << 30);
    });
    const ReadBody face = Read(huge, kCurrent);
    EXPECT_EQ(face.read, 0u);
    EXPECT_EQ(face.status, 1u);
}

// Records the texts printed through the warning slot.
struct WarningRecorder {
    // Clears the texts left by an earlier recorder, then installs the default table with the
    // warning slot alone replaced, so other output behaves as by default.
    WarningRecorder() {
        Texts().clear();
        RkOutputFunctions table = DefaultOutputFunctions();
        table.reportWarning = &Record;
        SetOutputFunctions(&table);
    }
    // Puts the default table back, not the one that was set before. Recorders therefore must not
    // be nested: the end of an inner one would stop the outer one from recording.
    ~WarningRecorder() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    // A copy would restore the defaults when it ended, while the first recorder was still in use.
    WarningRecorder(const WarningRecorder&) = delete;
    WarningRecorder& operator=(const WarningRecorder&) = delete;
    // The slot takes a plain function without an object, so the texts live in a static shared by
    // all recorders. They remain readable after a recorder ends, until the next one is made.
    static std::vector<std::u16string>& Texts() {
        static std::vector<std::u16string> texts;
        return texts;
    }
    static int Record(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        // The text is formatted at once, because the variable arguments exist only during this
        // call.
        Texts().push_back(FormatWideV(format, args));
        va_end(args);
        return 0;
    }
};

// The fields of the record up to its item data: type id, topology follows,
// the geometry mode when given, the compressed flag when present, then the
// item data of an item without record or attributes.
void ExpectHead(PlainReader& reader, std::int32_t mode, bool flag) {
    std::uint32_t value = 0;
    ASSERT_EQ(reader.stream.ReadTypeId(value), 1u);
    EXPECT_EQ(value, kRkBrepDataType);
    ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
    EXPECT_EQ(value, 1u) << "topology follows";
    if (mode >= 0) {
        std::int32_t written = -1;
        ASSERT_EQ(reader.stream.ReadInteger(written), 1u);
        EXPECT_EQ(written, mode);
    }
    // At kCurrent the field is read as a Boolean too, although a compressed body has the code 156
    // in this place there.
    if (flag) {
        ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, 0u) << "not compressed";
    }
    ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
    EXPECT_EQ(value, 0u) << "no specific base data";
    // The attribute count exists from version 2302 on. Reading it from an older record would take
    // the bits of the next field.
    if (reader.stream.GetVersion() >= 2302) {
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 0u) << "no attributes";
    }
}

TEST(NativeBrepData, VersionFormsOfTheHead) {
    struct Case {
        const char* what;
        std::uint32_t version;
        bool option;
        std::uint8_t noSwap;
        bool flag;
        // The option, or from 6174 a body read compressed, writes the cube
        // compressed: the flag is then Boolean 1 (below 6300).
        bool compressed;
    };
    // At 6173 the field appears only when the option is on, and a no-swap context changes nothing.
    // At 6174 the field is there without the option, with 0 for an ordinary context and 1 for a
    // no-swap one. The two versions thus mark the border between the forms.
    const Case cases[] = {
        {"6173 without the option", 6173, false, 0, false, false},
        {"6173 with the option", 6173, true, 0, true, true},
        {"6173, a no-swap context", 6173, false, 1, false, false},
        {"6174", 6174, false, 0, true, false},
        {"6174, a no-swap context", 6174, false, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SolidFixture cube = palvex::test::UnitCube();
        cube.context->SetNoSwapFlag(c.noSwap);
        const std::vector<std::uint8_t> bits = Written(*cube.data, c.version, c.option);
        PlainReader reader(bits, c.version);
        // For a compressed cube just the start of the record is looked at field by field, since
        // the fields after the flag are not those that ExpectHead knows. The full read below
        // covers the rest.
        if (c.compressed) {
            std::uint32_t value = 0;
            ASSERT_EQ(reader.stream.ReadTypeId(value), 1u);
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 1u) << "compressed";
        } else {
            ExpectHead(reader, -1, c.flag);
            // Starts at a value other than the expected 0, so a read that left it untouched could
            // not pass. The cube has no computed box and no behaviour set, hence no bits.
            std::uint8_t flags = 0xFF;
            ASSERT_EQ(reader.stream.ReadCharacter(flags), 1u);
            EXPECT_EQ(flags, 0);
        }
        // The reader gets the writer's option as well as its version: at 6173 the option decides
        // whether the flag field is there, and nothing in the record itself says so.
        const ReadBody body = Read(bits, c.version, c.option);
        EXPECT_EQ(body.read, 1u);
        ASSERT_NE(body.Data(), nullptr);
        EXPECT_EQ(body.Data()->FaceCount(), 6u);
    }
}

TEST(NativeBrepData, BelowWrittenOnceTheRecordCarriesTheContext) {
    struct Case {
        std::uint32_t version;
        bool mirror;
        double legacy;
        bool box;
    };
    // At 3278 the second double is 0.001 and the box comes back with the body. A mirror on the
    // stream turns that double into 0.0. At 2308 the flags byte still has the box bit, yet the
    // body read from it has no box set.
    for (const Case c : {Case{3278, false, 0.001, true}, Case{3278, true, 0.0, true}, Case{2308, false, 0.001, false}}) {
        SCOPED_TRACE(c.version);
        SolidFixture cube = palvex::test::UnitCube();
        cube.context->SetTolerance(0.02);
        cube.context->SetBehaviour(3);
        Box3 box;
        // Computing the box is what sets kComputedBox in the flags byte checked below, so it must
        // come before the write.
        ASSERT_EQ(cube.data->ComputeBoundingBox(box, 0), 0);
        RkSerializationWriteContext context(c.version);
        cube.data->PrepareSerialize(context);
        RkSerialization stream;
        MemorySerialization mirror(0, 0);
        // The mirror is attached before the write, since its presence alone changes the second
        // double of the record.
        if (c.mirror) {
            stream.mirror = &mirror;
        }
        const std::vector<std::uint8_t> bits =
            SerializedBitsThrough(stream, context, [&](RkSerialization& s) { cube.data->Serialize(s); });
        // The stream was declared before the mirror and so is destroyed after it. Clearing the
        // pointer keeps the stream from holding the address of a dead object.
        stream.mirror = nullptr;
        PlainReader reader(bits, c.version);
        ExpectHead(reader, -1, false);
        double tolerance = 0.0;
        double legacy = -1.0;
        std::uint8_t flags = 0;
        ASSERT_EQ(reader.stream.ReadDouble(tolerance), 1u);
        ASSERT_EQ(reader.stream.ReadDouble(legacy), 1u);
        ASSERT_EQ(reader.stream.ReadCharacter(flags), 1u);
        EXPECT_EQ(tolerance, 0.02);
        EXPECT_EQ(legacy, c.legacy);
        // The byte joins two sources: the box bit comes from the body and the 3 from the context.
        // On reading, the behaviour bits must find their way back to the new context, which is
        // checked below.
        EXPECT_EQ(flags, RkBrepData::kComputedBox | 3) << "the body's flags with the context's behaviour";

        const ReadBody body = Read(bits, c.version);
        ASSERT_EQ(body.read, 1u);
        RkBrepData& data = *body.Data();
        ASSERT_TRUE(data.TopoContext());
        // The reader must build a context of its own from the tolerance and flags in the record.
        // Sharing the writer's object would make the checks after this one pass without any
        // reading.
        EXPECT_NE(data.TopoContext().GetPointer(), cube.context.GetPointer());
        EXPECT_EQ(data.TopoContext()->GetTolerance(), 0.02);
        EXPECT_EQ(data.TopoContext()->Behaviour() & 3, 3);
        EXPECT_EQ(data.IsBoundingBoxSet(), c.box);
        EXPECT_EQ(data.FaceCount(), 6u);
    }
}

TEST(NativeBrepData, TwoFacesOnOnePlaneShareOneSurfaceRecord) {
    SolidFixture grid = palvex::test::SquareGrid(2);
    const ReadBody body = Read(Written(*grid.data, kCurrent), kCurrent);
    ASSERT_EQ(body.read, 1u);
    RkgArray<RkgSurface*> surfaces;
    body.Data()->GetSurfaces(surfaces);
    // The 2 by 2 grid has four faces on one plane. Had the read given each face a surface of its
    // own, four would be listed here.
    EXPECT_EQ(surfaces.size, 1u);
    EXPECT_EQ(body.Data()->FaceCount(), 4u);
}

TEST(NativeBrepData, GeometryModeOneWritesTheFaceSurfacesAlone) {
    SolidFixture cube = palvex::test::UnitCube();
    RkSerializationWriteContext context(kCurrent);
    cube.data->PrepareSerialize(context);
    // In mode 1 the face count comes straight after the flags byte. A full record, as read in
    // ASurfaceHeldBeforeTheBodyIsNamedByItsIndex, has the vertices, curves and surfaces between
    // them.
    RkGeomSerialization faceSurfaces(1);
    const std::vector<std::uint8_t> bits =
        SerializedBitsThrough(faceSurfaces, context, [&](RkSerialization& s) { cube.data->Serialize(s); });
    PlainReader reader(bits, kCurrent);
    ExpectHead(reader, 1, true);
    std::uint8_t flags = 0xFF;
    std::uint32_t faces = 0;
    ASSERT_EQ(reader.stream.ReadCharacter(flags), 1u);
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(faces), 1u);
    EXPECT_EQ(faces, 6u);
    std::uint8_t written = 1;
    RkgCountedPtr<RkgSurface> surface;
    ASSERT_EQ(reader.stream.ReadBool(written), 1u);
    // The Bool of 0 says that the surface was not written before, so its record follows at once.
    // The first face can have no other value.
    EXPECT_EQ(written, 0u);
    ASSERT_EQ(RkgDeserialization::DeserializeSurface(reader.stream, surface), 1u);
    EXPECT_TRUE(surface);

    RkGeomSerialization withoutSurfaces(2);
    // Each pass gets a new write context, so nothing entered during one pass can shorten the
    // output of the next and spoil the comparison of sizes.
    RkSerializationWriteContext second(kCurrent);
    const std::vector<std::uint8_t> all =
        SerializedBitsThrough(withoutSurfaces, second, [&](RkSerialization& s) { cube.data->Serialize(s); });
    RkGeomSerialization full(0);
    RkSerializationWriteContext third(kCurrent);
    const std::vector<std::uint8_t> everything =
        SerializedBitsThrough(full, third, [&](RkSerialization& s) { cube.data->Serialize(s); });
    // The sizes put the modes in order: the face surfaces alone (1) are shorter than the topology
    // without surfaces (2), which is shorter than the full record (0).
    EXPECT_LT(all.size(), everything.size()) << "mode 2 leaves the surfaces out";
    EXPECT_GT(all.size(), bits.size()) << "and keeps the topology";
}

TEST(NativeBrepData, ACompressedBodyFailsWithTheInternalErrorWarning) {
    // The compressed body ends before its PRC part (from 6300 the flag is
    // the code 156).
    const std::vector<std::uint8_t> bits = PlainBits([](RkgSerialization& out) {
        out.WriteUnsignedInteger(kRkBrepDataType);
        out.WriteBoolean(1);
        out.WriteUnsignedInteger(156);
    });
    // Made before the read so that the warning lands in its slot. It lives to the end of the test
    // and then restores the default output.
    const WarningRecorder warnings;
    const ReadBody body = Read(bits, kCurrent);
    EXPECT_EQ(body.read, 0u);
    EXPECT_EQ(body.status, kRkgInputEnd);
    ASSERT_EQ(WarningRecorder::Texts().size(), 1u);
    EXPECT_EQ(WarningRecorder::Texts().front(), u"Unexpected internal error\n");
}

// Two bodies of one context written as one table, read back as one.
struct SharedPlaneTable {
    palvex::test::ContextPtr context{new RkTopoContext};
    palvex::test::SurfacePtr plane = palvex::test::Plane();
    BrepPtr first;
    BrepPtr second;

    SharedPlaneTable() {
        // Both faces are given the same plane pointer, and both bodies the same context. The
        // surface can be shared only because it is one object, not two equal planes.
        first = palvex::test::Brep(context, {palvex::test::Face(plane.GetPointer())}, 0);
        second = palvex::test::Brep(context, {palvex::test::Face(plane.GetPointer())}, 0);
    }

    std::vector<std::uint8_t> Write(std::uint32_t version, RkOutputFunctions* observer = nullptr) {
        // A new context for each call lets one fixture be written repeatedly, as the cancel test
        // does, without the second write finding the bodies already written.
        RkSerializationWriteContext writeContext(version);
        double unit = 1.0;
        // The order of registration sets the item index: first is read back at 0 and second at 1.
        // As both have the same context, they end up in one table.
        writeContext.TopoContexts().Register(first.Get(), 1, &unit, nullptr);
        writeContext.TopoContexts().Register(second.Get(), 1, &unit, nullptr);
        RkSerialization stream;
        // Progress is filled in only for a caller with an observer. Without one, the write has no
        // cancel flag to look at and runs to its end.
        if (observer != nullptr) {
            stream.Progress().observer = observer;
            stream.Progress().phase = 1;
            stream.Progress().total = 2;
        }
        return SerializedBitsThrough(stream, writeContext,
                                     [&](RkSerialization& s) { WriteTopoItemTableList(writeContext.TopoContexts(), s); });
    }
};

TEST(NativeBrepData, BodiesOfOneTableShareTheirSurface) {
    for (const std::uint32_t version : {5000u, 6000u}) {
        SCOPED_TRACE(version);
        SharedPlaneTable table;
        const std::vector<std::uint8_t> bits = table.Write(version);
        PlainReader reader(bits, version);
        ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
        // The table and its items are used through plain pointers, so the reader that holds them
        // must outlive these checks.
        RkTopoItemTable* const read = reader.context.TopoContexts().GetTable(0);
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->CountItems(), 2u);
        auto* const first = static_cast<RkBrepData*>(read->ItemAt(kRkBrepDataType, 0));
        auto* const second = static_cast<RkBrepData*>(read->ItemAt(kRkBrepDataType, 1));
        ASSERT_EQ(first->FaceCount(), 1u);
        ASSERT_EQ(second->FaceCount(), 1u);
        // Compares addresses, not geometry: two equal planes read separately would not do. The
        // second body has to refer to the surface read with the first.
        EXPECT_EQ(first->GetFace(0)->Surface().GetPointer(), second->GetFace(0)->Surface().GetPointer());
        EXPECT_EQ(first->TopoContext().GetPointer(), read->GetTopoContext());
        EXPECT_EQ(second->TopoContext().GetPointer(), read->GetTopoContext());
    }
}

TEST(NativeBrepData, ASurfaceHeldBeforeTheBodyIsNamedByItsIndex) {
    // The surfaces' leading Bool says whether any is held already; each held
    // one is then Bool true and its index, each other Bool false and its
    // record; with none held the records follow without a Bool.
    const struct {
        const char* what;
        int planes;
        std::vector<int> held;
        // The expected leading Bool: 0 when no surface of the body is held, 1 as soon as one is,
        // even if others are not.
        std::uint32_t some;
    } rows[] = {
        {"none held", 1, {}, 0},
        {"the one held", 1, {0}, 1},
        {"the second of two held", 2, {1}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const palvex::test::ContextPtr context(new RkTopoContext);
        std::vector<palvex::test::SurfacePtr> planes;
        for (int i = 0; i < row.planes; ++i) {
            planes.push_back(palvex::test::Plane(i));
        }
        const BrepPtr body =
            row.planes == 1 ? palvex::test::Brep(context, {palvex::test::Face(planes[0].GetPointer())}, 0)
                            : palvex::test::Brep(context,
                                                 {palvex::test::Face(planes[0].GetPointer()),
                                                  palvex::test::Face(planes[1].GetPointer())},
                                                 0);
        RkSerializationWriteContext writeContext(kCurrent);
        RkTopoItemTable table(1, context.GetPointer(), nullptr, nullptr, 2);
        // The current table is where written items get their indexes. It must be set before
        // anything is registered or written, and is cleared afterwards because the table, declared
        // after the context, is destroyed first.
        writeContext.TopoContexts().SetCurrentTopoContext(&table);
        RkSerialization stream;
        const std::vector<std::uint8_t> bits = SerializedBitsThrough(stream, writeContext, [&](RkSerialization& s) {
            for (const int held : row.held) {
                // Registering through the stream, ahead of the body, makes the plane count as
                // written although no record of it is in the bits. Its index is its place among
                // the registered surfaces, not among the body's faces.
                s.RegisterWrittenSurface(planes[held].GetPointer());
            }
            body->Serialize(s);
        });
        writeContext.TopoContexts().SetCurrentTopoContext(nullptr);

        PlainReader reader(bits, kCurrent);
        ExpectHead(reader, -1, true);
        std::uint8_t flags = 0;
        ASSERT_EQ(reader.stream.ReadCharacter(flags), 1u);
        // Without these bits the vertex count follows the flags byte directly. A box in between
        // would shift the reads below.
        ASSERT_EQ(flags & 0x30, 0) << "no box travels";
        std::uint32_t value = 0xFF;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 0u) << "vertices";
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        EXPECT_EQ(value, 0u) << "curves";
        std::uint8_t bit = 0xFF;
        ASSERT_EQ(reader.stream.ReadBool(bit), 1u);
        EXPECT_EQ(bit, row.some);
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
        ASSERT_EQ(value, static_cast<std::uint32_t>(row.planes));
        // With the second of two planes held, the bits run: Bool 1 (some held), count 2, Bool 0
        // with the record of plane 0 and its Boolean 0, then Bool 1 and index 0 for plane 1. The
        // index is 0 because plane 1 was the first surface entered.
        for (int i = 0; i < row.planes; ++i) {
            SCOPED_TRACE(i);
            const bool held = std::find(row.held.begin(), row.held.end(), i) != row.held.end();
            if (row.some != 0) {
                ASSERT_EQ(reader.stream.ReadBool(bit), 1u);
                EXPECT_EQ(bit, held ? 1u : 0u);
            }
            if (held) {
                ASSERT_EQ(reader.stream.ReadUnsignedInteger(value), 1u);
                EXPECT_EQ(value, 0u) << "the held plane's index";
                continue;
            }
            RkgCountedPtr<RkgSurface> surface;
            ASSERT_EQ(RkgDeserialization::DeserializeSurface(reader.stream, surface), 1u);
            EXPECT_TRUE(surface);
            ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
            EXPECT_EQ(value, 0u) << "no source record";
        }
    }
}

TEST(NativeBrepData, ListsOfOneAndTwoTablesRoundTrip) {
    for (const std::uint32_t version : {5000u, 6000u}) {
        SCOPED_TRACE(version);
        SolidFixture cube = palvex::test::UnitCube();
        SolidFixture cylinder = palvex::test::ClosedCylinder();
        for (const std::uint32_t tables : {1u, 2u}) {
            RkSerializationWriteContext writeContext(version);
            // The cube and the cylinder belong to different contexts and so go into tables of
            // their own, unlike the two bodies of SharedPlaneTable.
            writeContext.TopoContexts().Register(cube.data.Get(), 1, nullptr, nullptr);
            if (tables == 2) {
                writeContext.TopoContexts().Register(cylinder.data.Get(), 0, nullptr, nullptr);
            }
            const std::vector<std::uint8_t> bits = SerializedBits(
                writeContext, [&](RkSerialization& s) { WriteTopoItemTableList(writeContext.TopoContexts(), s); });
            PlainReader reader(bits, version);
            ASSERT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 1);
            ASSERT_EQ(reader.context.TopoContexts().GetTableCount(), tables);
            const std::uint32_t faces[2] = {6, 3};
            for (std::uint32_t t = 0; t < tables; ++t) {
                RkgCountedObject* body = nullptr;
                // Takes the table's index and then the item's index within it. Tables keep the
                // order of registration, so table 0 gives the cube's 6 faces and table 1 the
                // cylinder's 3.
                GetTopoItemByIndex(reader.context.TopoContexts(), body, static_cast<std::int32_t>(t), 0);
                ASSERT_NE(body, nullptr);
                EXPECT_EQ(static_cast<RkBrepData*>(body)->FaceCount(), faces[t]);
            }
        }
    }
}

// A global, because the notify function gets no pointer through which it could reach a local flag.
// The observer's context points here, and the writer stops once the value is not 0.
std::int32_t cancelFlag = 0;
void CancelAtFirstStep(std::uint32_t) { cancelFlag = 1; }

TEST(NativeBrepData, ACancelAfterTheFirstBodyEndsTheTable) {
    SharedPlaneTable table;
    RkOutputFunctions observer = DefaultOutputFunctions();
    // The flag outlives the test, so a run repeated in the same process would otherwise start out
    // cancelled.
    cancelFlag = 0;
    observer.context = &cancelFlag;
    observer.notify10 = &CancelAtFirstStep;
    const std::vector<std::uint8_t> cut = table.Write(6000, &observer);
    EXPECT_EQ(cancelFlag, 1);
    // The second write is complete although the flag is still 1, since no observer is passed and
    // nothing looks at the flag. Stopping leaves a shorter stream that must be refused on reading,
    // not taken as a table with one body.
    EXPECT_LT(cut.size(), table.Write(6000).size());
    PlainReader reader(cut, 6000);
    EXPECT_EQ(ReadTopoItemTableList(reader.context.TopoContexts(), reader.stream), 0);
    EXPECT_NE(reader.stream.GetStatus(), 0u);
}

// Items written under one current table, and read back under one.
struct ItemStream {
    RkSerializationWriteContext context{kCurrent};
    RkTopoItemTable table{1, nullptr, nullptr, nullptr, 2};

    std::vector<std::uint8_t> Write(const std::function<void(RkSerialization&)>& write) {
        // The table is current only while the bits are written. Its entries stay between calls, so
        // items registered beforehand are found by index in the next write.
        context.TopoContexts().SetCurrentTopoContext(&table);
        std::vector<std::uint8_t> bits = SerializedBits(context, write);
        context.TopoContexts().SetCurrentTopoContext(nullptr);
        return bits;
    }
};

struct ItemReader {
    explicit ItemReader(const std::vector<std::uint8_t>& bits, std::uint32_t version = kCurrent)
        : reader(bits, version) {
        // Runs once all members are built, so the table exists although it is declared after the
        // reader. The destructor detaches it again before the members are destroyed, the table
        // first.
        reader.context.TopoContexts().SetCurrentTopoContext(&table);
    }
    ~ItemReader() { reader.context.TopoContexts().SetCurrentTopoContext(nullptr); }
    // The reader's context points at the table inside this object, so a copy would go on using the
    // table of the first.
    ItemReader(const ItemReader&) = delete;
    ItemReader& operator=(const ItemReader&) = delete;

    // Overwrites read on each call. Callers check it before the item, since a failed read may
    // leave the pointer null.
    RkgCountedPtr<RkTopoItem> Next() {
        RkgCountedPtr<RkTopoItem> item;
        read = ReadTopoItem(reader.stream, item);
        return item;
    }

    PlainReader reader;
    RkTopoItemTable table{0, nullptr, nullptr, nullptr, 2};
    std::uint32_t read = 0;
};

// `owner` written after `item`, which alone is entered in the table, and
// both read back, the item entered under its kind; null for a failed read.
template <class Item>
std::pair<RkgCountedPtr<RkTopoItem>, RkgCountedPtr<RkTopoItem>> WrittenAfter(Item& item, std::uint8_t kind,
                                                                             RkTopoItem& owner) {
    ItemStream out;
    // The item must be written and entered before its owner, because the owner's record names it
    // by index. A direct Serialize call does not stand in for the owner's bookkeeping, hence the
    // entry by hand.
    const std::vector<std::uint8_t> bits = out.Write([&](RkSerialization& s) {
        item.Serialize(s);
        out.table.RegisterWrittenItem(kind, &item);
        owner.Serialize(s);
    });
    ItemReader in(bits);
    RkgCountedPtr<RkTopoItem> first = in.Next();
    if (in.read != 1) {
        return {};
    }
    // Repeats on the reading side the entry made while writing, with the same kind and position,
    // so that index 0 in the owner's record leads to this item.
    in.table.HoldReadItem(kind, first.GetPointer(), static_cast<Item*>(first.GetPointer()));
    RkgCountedPtr<RkTopoItem> second = in.Next();
    if (in.read != 1) {
        return {};
    }
    return {first, second};
}

// Gives the type id a record starts with, or 0xFFFFFFFF when even that cannot be read, so a
// comparison with a real type id fails instead of passing by chance.
std::uint32_t FirstWord(const std::vector<std::uint8_t>& bits) {
    PlainReader reader(bits);
    std::uint32_t type = 0;
    return reader.stream.ReadTypeId(type) == 1 ? type : 0xFFFFFFFF;
}

TEST(NativeTopologyItems, EdgeCases) {
    {
        SCOPED_TRACE("a multiple param vertex is a multiple vertex");
        RkgCountedPtr<RkMultipleParamVertex> vertex(new RkMultipleParamVertex);
        // Only the address matters here: it tells the vertex to which owner the parameters 0.5 and
        // 0.7 belong. The record is that of a plain multiple vertex, and the points are what the
        // test expects back.
        int owner = 0;
        vertex->AddPoint(&owner, 0.5, Point3(1, 2, 3));
        vertex->AddPoint(&owner, 0.7, Point3(4, 5, 6));
        ItemStream out;
        const std::vector<std::uint8_t> bits = out.Write([&](RkSerialization& s) { vertex->Serialize(s); });
        EXPECT_EQ(FirstWord(bits), kRkMultipleVertexType);
        ItemReader in(bits);
        const RkgCountedPtr<RkTopoItem> read = in.Next();
        ASSERT_EQ(in.read, 1u);
        ASSERT_EQ(read->GetType(), kRkMultipleVertexType);
        const RkgArray<Point3>& points = static_cast<RkVertex&>(*read).Points();
        ASSERT_EQ(points.size, 2u);
        EXPECT_EQ(points.data[1].z, 6.0);
    }
    {
        SCOPED_TRACE("an unwritten start vertex is absent");
        const RkgCountedPtr<RkVertex> start(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
        const RkgCountedPtr<RkVertex> end(new RkUniqueVertex(Point3(1, 0, 0), 0.5));
        const RkgCountedPtr<RkEdge> edge(new RkEdge(start, end, nullptr, Interval(), 0.0));
        // The end vertex is passed as an RkVertex so that Item becomes the base class, which is
        // the pointer type entered for this kind. The start vertex is never entered, so the edge
        // must come back without it and not with the end vertex in its place.
        const auto [vertex, read] = WrittenAfter(static_cast<RkVertex&>(*end), RkTopoItemTable::kVertex, *edge);
        ASSERT_TRUE(read);
        const RkEdge& readEdge = static_cast<RkEdge&>(*read);
        EXPECT_TRUE(readEdge.StartVertex().IsNull());
        ASSERT_EQ(readEdge.EndVertex().GetPointer(), vertex.GetPointer());
        EXPECT_EQ(readEdge.EndVertex()->Tolerance(), 0.5);
    }
    {
        SCOPED_TRACE("a loop coedge the table does not hold fails the write");
        const palvex::test::EdgePtr edge = palvex::test::Edge();
        const palvex::test::CoEdgePtr written = palvex::test::CoEdge(edge);
        const palvex::test::CoEdgePtr unwritten = palvex::test::CoEdge(edge);
        // The coedge missing from the table comes first and the entered one second, so one good
        // reference does not excuse the other.
        const palvex::test::LoopPtr loop = palvex::test::Loop({unwritten, written}, 1);
        ItemStream out;
        std::uint32_t status = 0;
        out.Write([&](RkSerialization& s) {
            written->Serialize(s);
            out.table.RegisterWrittenItem(RkTopoItemTable::kCoEdge, written.GetPointer());
            loop->Serialize(s);
            // The status is taken inside the callback, where the stream is at hand; Write returns
            // nothing but the bits.
            status = s.GetStatus();
        });
        EXPECT_EQ(status, 1u);
    }
    {
        SCOPED_TRACE("wire edges and wire bodies lay down no bits alone");
        const RkgCountedPtr<RkWireEdge> wire(new RkWireEdge);
        const RkgCountedPtr<RkWireBody> wireBody(new RkWireBody);
        const RkgCountedPtr<RkSingleWireBody> single(new RkSingleWireBody);
        ItemStream out;
        // Compared with a write that does nothing at all, so any padding or framing the helper
        // adds is the same on both sides.
        EXPECT_EQ(out.Write([&](RkSerialization& s) {
            wire->Serialize(s);
            wireBody->Serialize(s);
            single->Serialize(s);
        }),
                  out.Write([](RkSerialization&) {}));
        ItemReader in(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(1000017); }));
        in.Next();
        EXPECT_EQ(in.read, 0u);
        EXPECT_EQ(in.reader.stream.GetStatus(), 1u);
    }
}

TEST(NativeTopologyItems, FaceRecordForms) {
    struct DomainCase {
        double offset;
        std::uint32_t hasDomain;
    };
    // The domain is written only when it differs noticeably from that of the surface. With the
    // surface at 0 to 1, a face starting at 5e-13 counts as equal and writes Boolean 0, while one
    // starting at 1e-9 writes Boolean 1.
    for (const DomainCase c : {DomainCase{5e-13, 0}, DomainCase{1e-9, 1}}) {
        SCOPED_TRACE(c.offset);
        const palvex::test::SurfacePtr plane = palvex::test::Plane();
        Box2 domain;
        domain.min = Point2(0.0, 0.0);
        domain.max = Point2(1.0, 1.0);
        ASSERT_EQ(plane->SetDomain(domain), 0);
        const palvex::test::FacePtr face = palvex::test::Face(plane.GetPointer());
        domain.min.x += c.offset;
        ASSERT_EQ(face->SetUVDomain(domain), 0);
        ItemStream out;
        const std::vector<std::uint8_t> bits = out.Write([&](RkSerialization& s) { face->Serialize(s); });
        PlainReader reader(bits);
        std::uint32_t value = 0;
        reader.stream.ReadTypeId(value);
        reader.stream.ReadBoolean(value);
        reader.stream.ReadUnsignedInteger(value);
        ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, 0u) << "surface not in the table";
        ASSERT_EQ(reader.stream.ReadBoolean(value), 1u);
        EXPECT_EQ(value, c.hasDomain);
    }
    {
        SCOPED_TRACE("a computed outer loop is written as an outer loop");
        const palvex::test::SurfacePtr plane = palvex::test::Plane();
        const palvex::test::FacePtr face = palvex::test::Face(plane.GetPointer());
        ASSERT_EQ(face->AddSurfaceBoundaryLoop(), 0);
        ASSERT_EQ(face->Loops().size, 1u);
        // Its coedges stand in the tables, as a body's write and read put
        // them there before its loops.
        const RkLoop::CoEdgeList& coedges = face->Loops().data[0]->CoEdges();
        ItemStream out;
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            out.table.RegisterWrittenItem(RkTopoItemTable::kCoEdge, coedges.data[i].GetPointer());
        }
        const std::vector<std::uint8_t> loopBits =
            out.Write([&](RkSerialization& s) { face->Loops().data[0]->Serialize(s); });
        EXPECT_EQ(FirstWord(loopBits), 1000016u);
        ItemReader in(loopBits);
        std::vector<RkgCountedPtr<RkCoEdge>> held;
        for (std::uint32_t i = 0; i < coedges.size; ++i) {
            // Blank coedges are enough, as the loop's record refers to them by index. Their number
            // and order must match the entries made for the write.
            held.emplace_back(new RkCoEdge());
            in.table.HoldReadItem(RkTopoItemTable::kCoEdge, held.back().GetPointer(), held.back().GetPointer());
        }
        const RkgCountedPtr<RkTopoItem> read = in.Next();
        ASSERT_EQ(in.read, 1u);
        EXPECT_EQ(read->GetType(), 1000016u);
    }
}

// A loop read into one that had listed other coedges: only the read list
// counts for the adds that follow.
TEST(NativeTopologyItems, ALoopReadOverALongOneRefusesExactlyItsReadCoEdges) {
    const palvex::test::LoopPtr written =
        palvex::test::Loop({palvex::test::CoEdge(palvex::test::Edge()), palvex::test::CoEdge(palvex::test::Edge())}, 1);
    ItemStream out;
    for (std::uint32_t i = 0; i < written->CoEdges().size; ++i) {
        out.table.RegisterWrittenItem(RkTopoItemTable::kCoEdge, written->CoEdges().data[i].GetPointer());
    }
    const std::vector<std::uint8_t> bits = out.Write([&](RkSerialization& s) { written->Serialize(s); });

    const palvex::test::LoopPtr target(new RkLoop);
    std::vector<palvex::test::CoEdgePtr> old;
    for (int i = 0; i < 40; ++i) {
        old.push_back(palvex::test::CoEdge(palvex::test::Edge()));
        ASSERT_EQ(target->AddCoEdge(old.back()), 0);
        // Adding a listed coedge again reports success but changes nothing, so 80 adds leave 40
        // entries. The same rule makes the sizes below, not the return values, the proof of what
        // the loop considers listed.
        ASSERT_EQ(target->AddCoEdge(old.front()), 0);
    }
    ASSERT_EQ(target->CoEdges().size, 40u);
    ItemReader in(bits);
    std::vector<palvex::test::CoEdgePtr> held;
    for (int i = 0; i < 2; ++i) {
        held.push_back(palvex::test::CoEdge(palvex::test::Edge()));
        in.table.HoldReadItem(RkTopoItemTable::kCoEdge, held.back().GetPointer(), held.back().GetPointer());
    }
    std::uint32_t type = 0;
    // The type id is consumed by hand because Deserialize on an existing loop starts after it.
    // ReadTopoItem would create a new loop instead of filling this one.
    ASSERT_EQ(in.reader.stream.ReadTypeId(type), 1u);
    ASSERT_EQ(type, kRkLoopType);
    ASSERT_EQ(target->Deserialize(in.reader.stream), 1u);
    ASSERT_EQ(target->CoEdges().size, 2u);

    for (const palvex::test::CoEdgePtr& coedge : held) {
        EXPECT_EQ(target->AddCoEdge(coedge), 0);
    }
    EXPECT_EQ(target->CoEdges().size, 2u) << "a read coedge is listed";
    // If the loop still remembered its old members, this add would be taken for a repeat: it would
    // return 0 as well, but the size would stay 2.
    EXPECT_EQ(target->AddCoEdge(old[7]), 0);
    ASSERT_EQ(target->CoEdges().size, 3u) << "a coedge of the old list is not";
    EXPECT_EQ(target->CoEdges().data[0].GetPointer(), held[0].GetPointer());
    EXPECT_EQ(target->CoEdges().data[1].GetPointer(), held[1].GetPointer());
    EXPECT_EQ(target->CoEdges().data[2].GetPointer(), old[7].GetPointer());
}

TEST(NativeTopologyItems, AFaceSharedByTwoShells) {
    struct Case {
        std::uint32_t version;
        bool shared;
    };
    // From 3279 on, a face met a second time is a reference, so both shells get the same object.
    // At 3278 it is written out again and each shell reads a face of its own.
    for (const Case c : {Case{3279, true}, Case{3278, false}}) {
        SCOPED_TRACE(c.version);
        SolidFixture cube = palvex::test::UnitCube();
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        // A second shell of the first two faces, orientations 0.
        const palvex::test::ShellPtr second(new RkShell(0));
        second->AddFace(cube.faces[0], 0);
        second->AddFace(cube.faces[1], 0);
        cube.data->Connexes().data[0]->AddShell(second);
        const std::vector<std::uint8_t> bits = Written(*cube.data, c.version);
        const ReadBody body = Read(bits, c.version);
        ASSERT_EQ(body.read, 1u);
        const RkConnex& connex = *body.Data()->Connexes().data[0];
        ASSERT_EQ(connex.Shells().size, 2u);
        const RkShell& first = *connex.Shells().data[0];
        const RkShell& other = *connex.Shells().data[1];
        ASSERT_EQ(other.Faces().size, 2u);
        EXPECT_EQ(other.Faces().data[0].GetPointer() == first.Faces().data[0].GetPointer(), c.shared);
        // The orientation belongs to the shell's listing, not to the face: the same cube face has
        // 0 in the second shell and 1 in the first. It must stay separate even where the face is
        // shared.
        EXPECT_EQ(other.FaceOrientations().data[0], 0);
        EXPECT_EQ(first.FaceOrientations().data[0], 1);
        // Holds at 3278 too, where the body read has two separate faces, because the original
        // already wrote the shared face in full each time.
        EXPECT_EQ(Written(*body.Data(), c.version), bits);
    }
}

TEST(NativeTopologyItems, ARecordOfAnotherKindInAnItemsPlaceFailsBeforeItReads) {
    // Each place takes only its kinds, so a damaged record cannot nest
    // records into themselves: a B-rep data among the vertices, a face
    // where a loop belongs.
    const auto head = [](RkgSerialization& out) {
        out.WriteUnsignedInteger(kRkBrepDataType);
        out.WriteBoolean(1);
        out.WriteBoolean(0);
        out.WriteBoolean(0);
        out.WriteUnsignedInteger(0);
        out.WriteCharacter(0);
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bits;
    };
    const Case cases[] = {
        {"B-rep data among the vertices", PlainBits([&](RkgSerialization& out) {
             head(out);
             for (int depth = 0; depth < 1000; ++depth) {
                 // A count of one vertex, followed by another B-rep head where the vertex should
                 // stand. A reader that accepted it would go down 1000 levels; the right one stops
                 // at the first.
                 out.WriteUnsignedInteger(1);
                 head(out);
             }
         })},
        {"a face for a loop", PlainBits([](RkgSerialization& out) {
             for (int depth = 0; depth < 1000; ++depth) {
                 out.WriteUnsignedInteger(kRkFaceType);
                 out.WriteBoolean(0);
                 out.WriteUnsignedInteger(0);
                 out.WriteBoolean(0);
                 out.WriteBoolean(0);
                 out.WriteBoolean(0);
                 out.WriteInteger(-1);
                 // One loop is announced, and the Boolean 0 after it says that it was not written
                 // before. The next pass thus puts a face's type id where the loop's record should
                 // begin.
                 out.WriteUnsignedInteger(1);
                 out.WriteBoolean(0);
             }
         })},
    };
    for (const Case& c : cases) {
        ItemReader in(c.bits);
        in.Next();
        EXPECT_EQ(in.read, 0u) << c.what;
        EXPECT_EQ(in.reader.stream.GetStatus(), 1u) << c.what;
    }
}

// A wire body reads from its type id alone, but has no record to write
// back: its write, like that of the other bodies without one, fails
// visibly rather than leave nothing where its owner expects a record.
TEST(NativeTopologyItems, BodiesWithoutARecordFailTheirWrite) {
    for (const std::uint32_t version : {5341u, kCurrent}) {
        SCOPED_TRACE(version);
        ItemReader in(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(kRkWireBodyType); }), version);
        const RkgCountedPtr<RkTopoItem> read = in.Next();
        ASSERT_EQ(in.read, 1u);
        ASSERT_TRUE(read);
        ASSERT_TRUE(read->IsOfType(kRkWireBodyType));
        const struct {
            const char* what;
            RkgCountedPtr<RkTopoItem> body;
        } rows[] = {
            {"wire body read", read},
            {"single wire body", RkgCountedPtr<RkTopoItem>(new RkSingleWireBody)},
        };
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            RkSerializationWriteContext context(version);
            // The count runs on through the whole process, so it is compared with its value just
            // before the write and not with 0.
            const std::uint64_t traces = palvex::detail::LastReadError().count;
            EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { row.body->Serialize(s); }),
                      1u);
            EXPECT_GT(palvex::detail::LastReadError().count, traces);
        }
    }
}

// A wire edge written alone once wrote nothing and reported success: its
// write now fails with a trace, as its read of the same type id does, while
// an edge, which is a wire edge too, writes its record.
TEST(NativeTopologyItems, ALoneWireEdgeFailsItsWriteAndItsRead) {
    for (const std::uint32_t version : {3278u, kCurrent}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        // The wire is given a line, so the failure comes from its kind and not from a lack of
        // geometry.
        const RkgCountedPtr<RkWireEdge> wire(new RkWireEdge(palvex::test::Line3d().GetPointer(), Interval()));
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(palvex::test::StatusAfterWrite(context, [&](RkSerialization& s) { wire->Serialize(s); }), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);

        // A separate context keeps the failed write of the wire from having a part in the edge's
        // result.
        RkSerializationWriteContext edgeContext(version);
        const palvex::test::EdgePtr edge = palvex::test::Edge();
        EXPECT_EQ(palvex::test::StatusAfterWrite(edgeContext, [&](RkSerialization& s) { edge->Serialize(s); }), 0u);

        ItemReader in(PlainBits([](RkgSerialization& o) { o.WriteUnsignedInteger(kRkWireEdgeType); }), version);
        in.Next();
        EXPECT_EQ(in.read, 0u);
        EXPECT_EQ(in.reader.stream.GetStatus(), 1u);
    }
}

// A loop's coedge and a face's loop are required: an index the table does
// not hold fails the read where it stands, with the input damaged.
TEST(NativeTopologyItems, AReferenceToNoLoopOrCoedgeFailsTheRead) {
    struct Row {
        const char* what;
        std::function<void(RkgSerialization&)> write;
    };
    // Lays down a loop record as far as its coedge count. Each coedge that follows is an index and
    // a Boolean, which the rows add themselves.
    const auto loopHead = [](RkgSerialization& o, std::uint32_t coedges) {
        o.WriteUnsignedInteger(kRkLoopType);
        o.WriteBoolean(0);  // no base data
        o.WriteUnsignedInteger(0);
        o.WriteCharacter(1);
        o.WriteUnsignedInteger(coedges);
    };
    const Row rows[] = {
        {"a coedge index past the table",
         [&](RkgSerialization& o) {
             loopHead(o, 1);
             o.WriteUnsignedInteger(7);
             o.WriteBoolean(0);
         }},
        {"the unwritten coedge mark",
         [&](RkgSerialization& o) {
             loopHead(o, 1);
             // This value stands for an item that was not written. An edge may come back without a
             // vertex, but a loop may not have a gap among its coedges, so the read has to fail
             // here.
             o.WriteUnsignedInteger(0xFFFFFFFFu);
             o.WriteBoolean(0);
         }},
        {"a face loop written before, at an index past the table",
         [&](RkgSerialization& o) {
             o.WriteUnsignedInteger(kRkFaceType);
             o.WriteBoolean(0);
             o.WriteUnsignedInteger(0);
             o.WriteBoolean(0);  // no surface
             o.WriteBoolean(0);  // no domain
             o.WriteBoolean(0);  // no tolerance
             o.WriteInteger(-1);
             o.WriteUnsignedInteger(1);
             o.WriteBoolean(1);  // written before
             // Nothing has been entered in the reader's table, so any index is past its end, 5
             // here just like 7 in the first row.
             o.WriteUnsignedInteger(5);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ItemReader in(PlainBits(row.write));
        const RkgCountedPtr<RkTopoItem> read = in.Next();
        EXPECT_EQ(in.read, 0u);
        EXPECT_EQ(in.reader.stream.GetStatus(), kRkgInputDamaged);
        // The place of the failure is frozen when it happens, so later reads cannot move it. Its
        // offset is above 0 because the type id was read before the bad index was met.
        EXPECT_TRUE(in.reader.stream.ReadPlace().Frozen);
        EXPECT_GT(in.reader.stream.ReadPlace().BitOffset, 0u);
    }
}

// A face's loop slot left empty (as a read leaves one whose index the table
// does not hold) has no record a reader takes: the write fails.
TEST(NativeTopologyItems, AnEmptyLoopSlotFailsTheWrite) {
    const palvex::test::FacePtr face = palvex::test::Face(palvex::test::Plane().GetPointer());
    // Makes two slots without putting loops into them, which gives the face the state the write
    // must refuse. Skipping the empty slots silently would leave the record with fewer loops than
    // it announces.
    face->SetLoopCount(2);
    ItemStream out;
    std::uint32_t status = 0;
    out.Write([&](RkSerialization& s) {
        face->Serialize(s);
        status = s.GetStatus();
    });
    EXPECT_EQ(status, 1u);
}

}  // namespace

// The compressed body reader over hand-built body streams. A test face
// class stands in for the face records: its read takes one bit (1 read, 0
// failed), joins the reader's face list from 5073 as the face records do,
// and builds what the test scripts for its face.

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKStreams.h"
#include "base/RkString.h"
#include "base/RkXKTypeIds.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/curves/RkgLine.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "support/CountingAllocator.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkTopoContext.h"
#include "topology/RkVertex.h"

using xktest::Written;
using xktest::XKRead;

namespace {

// What the test face of each read does, in reading order.
struct FaceScript {
    // Reported by IsIsoFace, which the reader holds against the shell's face flags; Read also
    // gives such a face its surface at once.
    bool iso = false;
    // 0xFF: leave the sense alone.
    std::uint8_t sense = 0xFF;
    // One loop of one coedge on this edge (none when null).
    RkgCountedPtr<RkEdge> edge;
    // False makes RebuildSurface fail, which fails the whole body unless the face already has a
    // surface.
    bool rebuilds = true;
    // An ordinary face whose record carries its surface (a generic face).
    bool surfaceInRead = false;
};

// The face creator is a plain function pointer and can capture nothing, so the scripts reach it
// through these variables. A test that reads several bodies has to reset the scripts and
// nextScript together.
std::vector<FaceScript> scripts;
// Index of the script the next created face takes; it counts creations, so it also moves when a
// face then fails to read.
std::uint32_t nextScript = 0;
// Test faces constructed and not yet destroyed. Zero after a read means that the reader has freed
// each one, on failure as well as on success.
std::uint32_t facesAlive = 0;
// Plain pointers in reading order, which own nothing: they hold only while the body that received
// the faces lives.
std::vector<RkFace*> facesRead;
// Plain pointers too. Read follows them when it looks for a neighbour, so the list must be emptied
// before the coedges of an earlier body go away.
std::vector<RkCoEdge*> coedgesMade;

// Stands in for a compressed face. It keeps its own copy of the script, so clearing the scripts
// after creation does not change it.
class BodyFace : public RkXKFace {
public:
    explicit BodyFace(const FaceScript& script) : script(script) { ++facesAlive; }
    ~BodyFace() override { --facesAlive; }
    bool IsIsoFace() const override { return script.iso; }
    // Gives a plane built without an offset, whereas Read uses Plane(1.0), so a test can tell a
    // rebuilt surface from one that came with the record.
    bool RebuildSurface(RkFace& face) override {
        if (!script.rebuilds) {
            return false;
        }
        face.SetSurface(palvex::test::Plane());
        return true;
    }
    // Follows the order of a face record: success bit, face list, sense, loop, surface. A face
    // that fails on its bit leaves no trace in the lists.
    std::uint32_t Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                       std::uint8_t* sense) override {
        std::uint8_t ok = 0;
        // Both the end of the data and a stored 0 end here, before anything has been changed.
        if (stream.ReadBit(&ok) == 0 || ok == 0) {
            return 0;
        }
        // The reader may be null, and bodies below 5073 do not use the list.
        if (stream.GetVersion() >= 5073 && reader != nullptr) {
            reader->faceList.Append(RkgCountedPtr<RkFace>(face));
        }
        // An unscripted sense leaves the caller's value in place; the layout test then finds
        // orientation 2 for the face in the shell.
        if (script.sense != 0xFF) {
            *sense = script.sense;
        }
        if (script.edge) {
            const RkgCountedPtr<RkCoEdge> coedge = palvex::test::CoEdge(script.edge);
            // What the coedge records do: coedges of one edge share a ring.
            for (RkCoEdge* other : coedgesMade) {
                // One earlier coedge of the edge is enough, because joining any member joins its
                // whole ring. Edges are compared by identity, not by shape.
                if (other->Edge().GetPointer() == script.edge.GetPointer()) {
                    coedge->AddNeighbour(other);
                    break;
                }
            }
            // Added only after the search, so a coedge never finds itself as its neighbour.
            coedgesMade.push_back(coedge.GetPointer());
            face->AddLoop(palvex::test::Loop({coedge}, 1));
        }
        if (script.iso || script.surfaceInRead) {
            face->SetSurface(palvex::test::Plane(1.0));
        }
        // Reached only by faces that read completely, so the list's size also tells how many did.
        facesRead.push_back(face);
        return 1;
    }

private:
    FaceScript script;
};

// Ignores the type code it is given: whatever plane code the stream holds, the script alone
// decides the behaviour. Beyond the last script a default one applies, an ordinary face that can
// be rebuilt.
RkXKFace* MakeBodyFace(std::uint32_t) {
    const FaceScript script = nextScript < scripts.size() ? scripts[nextScript] : FaceScript();
    ++nextScript;
    return new BodyFace(script);
}

// An analytic plane code and the test face's bit.
void WriteFace(RkXKSerialization& xk, bool ok = true) {
    // A failed ASSERT leaves only this helper, not the test that called it; the caller goes on
    // writing.
    ASSERT_EQ(WriteXKTypeCode(xk, kRkXKAnaPlaneType), 1u);
    ASSERT_EQ(xk.WriteBoolean(ok ? 1 : 0), 1u);
}

// The fields of a body stream as the test writes them.
struct Body {
    // The default values describe an 8137 body with one face, so a test sets only what it is
    // about.
    std::uint32_t version = 8137;
    double tolerance = 0.01;
    // Written only below 3295, where the context's tolerance becomes tolerance / factor: 0.01 / 4
    // = 0.0025.
    std::uint32_t factor = 4;
    // Bits for each of the two iso counts. They must fit: a width of 3 holds values up to 7.
    std::uint32_t width = 3;
    std::uint32_t isoVertices = 0;
    std::uint32_t isoEdges = 0;
    std::uint32_t faces = 1;
    // One flag per shell position; positions past the end of the vector are written as 0.
    std::vector<std::uint8_t> flags;
    // 5073..5080: the base-data count written (faces when negative).
    std::int64_t baseCount = -1;
    // Past the end a sentinel.
    bool sentinel = true;
};

// Seven bits read back straight after the body. Zero padding does not give this value, nor does a
// read that starts one bit early or late, since the pattern begins and ends with 1 and its
// neighbours differ.
constexpr std::uint32_t kSentinel = 0b1011001;

// Writes the fields in the order the reader takes them, each behind the version gate that
// introduced or dropped it. Moving a field or a gate shifts all bits after it, which the sentinel
// then shows.
std::vector<std::uint8_t> BodyBytes(const Body& b) {
    return Written([&](RkXKSerialization& xk) {
        RkSerialization& stream = *xk.GetBitStream();
        if (b.version >= 6300) {
            // The body's PRC part: no base data, behaviour 0.
            stream.WriteBool(0);
            stream.WriteCharacter(0);
        }
        ASSERT_EQ(xk.WriteDouble(b.tolerance), 1u);
        if (b.version < 3295) {
            ASSERT_EQ(xk.WriteUnsignedInteger(b.factor), 1u);
        }
        // Stores the width with a length of its own in front, because the reader needs it before
        // it can read any field of that width.
        ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, b.width), 1u);
        if (b.version >= 5298) {
            // No length is stored here: the reader relies on the width just written, so both
            // counts must use the same one.
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, b.isoVertices, b.width), 1u);
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, b.isoEdges, b.width), 1u);
        }
        // One connex of one shell, the shell with its face count.
        ASSERT_EQ(xk.WriteBoolean(1), 1u);
        // A count of one is a single set bit. Any other count is a clear bit followed by the
        // number with its own length.
        if (b.faces == 1) {
            ASSERT_EQ(xk.WriteBoolean(1), 1u);
        } else {
            ASSERT_EQ(xk.WriteBoolean(0), 1u);
            ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, b.faces), 1u);
        }
        for (std::uint32_t i = 0; i < b.faces; ++i) {
            WriteFace(xk);
        }
        // The flags come after all the faces, not beside each, so the reader can sort the faces
        // only once the whole shell has been read.
        if (b.version >= 5298) {
            for (std::uint32_t i = 0; i < b.faces; ++i) {
                ASSERT_EQ(xk.WriteBoolean(i < b.flags.size() ? b.flags[i] : 0), 1u);
            }
        }
        // Only 5073 to 5080 store this count. A test can set baseCount to make it contradict the
        // faces.
        if (b.version >= 5073 && b.version < 5081) {
            ASSERT_EQ(xk.WriteUnsignedInteger(b.baseCount < 0 ? b.faces : static_cast<std::uint32_t>(b.baseCount)),
                      1u);
        }
        // From 6300 a single clear bit says that a face has no base data; before that, the
        // topological item data of an unnamed face are written in full.
        if (b.version >= 5073) {
            for (std::uint32_t i = 0; i < b.faces; ++i) {
                if (b.version >= 6300) {
                    stream.WriteBool(0);
                } else {
                    RkFace plain;
                    plain.SerializeTopoItemData(stream);
                }
            }
        }
        // Left out where the last byte must belong to the body itself, as in the test that cuts it
        // short.
        if (b.sentinel) {
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, kSentinel, 7), 1u);
        }
    });
}

// Swaps the face creator for the scripted one around each test and removes the state that reads
// keep outside their objects.
class XKBrepReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        scripts.clear();
        nextScript = 0;
        facesRead.clear();
        // The creator found here is kept, since TearDown has to put it back for tests of other
        // fixtures.
        previous = palvex::detail::InstallXKFaceCreator(&MakeBodyFace);
    }
    // A failing test may leave registered objects and read maps behind, so both are deleted here
    // whatever the result, and the tolerance state returns to its starting values.
    void TearDown() override {
        palvex::detail::InstallXKFaceCreator(previous);
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        SetXKToleranceState(0.0);
        SetXKEpsilon(1e-9);
    }

    static std::unique_ptr<XKRead> Reader(const Body& b) {
        // The version is needed twice: for the layout of the bytes and for the stream that reads
        // them. The file info below must carry it as well, as the compression version.
        auto r = std::make_unique<XKRead>(BodyBytes(b), b.version);
        r->context.FileInfo().CompressionVersion = b.version;
        return r;
    }

    // For the versions from 3279 up to 6300, where the body has to bring a context unless the
    // stream has a current one.
    static RkgCountedPtr<RkBrepData> BodyWithContext() {
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext(5)));
        return body;
    }

    // Consumes the seven bits at the present read position, so call it once and directly after a
    // successful body read.
    static std::uint32_t Sentinel(XKRead& r) {
        std::uint32_t value = 0;
        EXPECT_EQ(ReadBits(r.xk(), 7, value), 1u);
        return value;
    }

    // EXPECT does not stop the test, so the body must really hold a connex with a shell before
    // this is called. The reference is valid as long as the body lives.
    static const RkShell& OnlyShell(RkBrepData& body) {
        EXPECT_EQ(body.Connexes().size, 1u);
        EXPECT_EQ(body.Connexes().data[0]->Shells().size, 1u);
        return *body.Connexes().data[0]->Shells().data[0];
    }

    palvex::detail::XKFaceCreator previous = nullptr;
};

// Reads one body from each span between the version gates, and checks the bits consumed as well as
// the topology built.
TEST_F(XKBrepReaderTest, EveryLayoutReadsToItsLastField) {
    struct Row {
        std::string what;
        Body body;
        double contextTolerance;
        // True starts from a body without a context, which the read must supply; false starts from
        // BodyWithContext.
        bool ownContext;
    };
    Body v3200;
    v3200.version = 3200;
    Body v5075;
    v5075.version = 5075;
    v5075.faces = 2;
    Body v5290;
    v5290.version = 5290;
    v5290.faces = 2;
    Body v5298;
    v5298.version = 5298;
    v5298.faces = 2;
    Body v8137;
    v8137.faces = 3;
    // The versions fall on different sides of the gates at 3295, 5073, 5081, 5298 and 6300, so
    // each row has its own set of optional fields.
    const std::vector<Row> rows = {
        {"3200 carries the factor after the tolerance: the context takes T/f", v3200, 0.0025, true},
        {"5075 carries the base-data count", v5075, 0.01, false},
        {"5290 has no iso counts or flags", v5290, 0.01, false},
        {"5298 has both", v5298, 0.01, false},
        {"8137 starts with the body's PRC part", v8137, 0.01, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The fixture resets these only once per test, so every row has to do it again.
        scripts.clear();
        nextScript = 0;
        facesRead.clear();
        const std::unique_ptr<XKRead> rOwner = Reader(row.body);
        XKRead& r = *rOwner;
        RkgCountedPtr<RkBrepData> body = row.ownContext ? RkgCountedPtr<RkBrepData>(new RkBrepData())
                                                        : BodyWithContext();
        ASSERT_EQ(ReadCompressedBrep(r.stream, *body), 1u);
        EXPECT_EQ(r.Status(), 0u);
        EXPECT_EQ(Sentinel(r), kSentinel) << "every field read, nothing more";
        ASSERT_FALSE(body->TopoContext().IsNull());
        EXPECT_DOUBLE_EQ(body->TopoContext()->GetTolerance(), row.contextTolerance);
        EXPECT_EQ(body->TopoContext()->GetNoSwapFlag(), 1u);
        // The reading tolerance stays at the stored 0.01 even in the 3200 row, whose context takes
        // 0.0025. The quantization step is a hundredth of it, 0.01 / 100 = 0.0001.
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), 0.01);
        EXPECT_DOUBLE_EQ(*GetXKQuantizationStep(), 0.0001);
        const RkShell& shell = OnlyShell(*body);
        ASSERT_EQ(shell.Faces().size, row.body.faces);
        ASSERT_EQ(facesRead.size(), row.body.faces);
        for (std::uint32_t i = 0; i < row.body.faces; ++i) {
            EXPECT_EQ(shell.Faces().data[i].GetPointer(), facesRead[i]) << "faces stay in reading order";
            // The scripts are empty, so no face sets its sense and the value the reader starts
            // with comes through.
            EXPECT_EQ(shell.FaceOrientations().data[i], 2u);
            ASSERT_FALSE(shell.Faces().data[i]->Surface().IsNull()) << "every face rebuilt";
            EXPECT_EQ(GetXKAttachment(shell.Faces().data[i].GetPointer()), nullptr)
                << "the reader takes every compressed object away";
        }
        EXPECT_FALSE(shell.IsClosed()) << "faces without loops make an open shell";
        // Checked while the body is still alive: the compressed objects must end with the read,
        // not with the faces they were attached to.
        EXPECT_EQ(facesAlive, 0u);
        EXPECT_EQ(GetFaceSenseMap(), nullptr) << "the read maps end with the body";
    }
}

// Fills the read state with leftovers, as an earlier body would, and checks that the header of the
// next one resets them.
TEST_F(XKBrepReaderTest, TheIsoCountsStartTheCountersAndAResetClearsTheContext) {
    Body b;
    // Width 4 holds values up to 15, so both 5 and 9 fit.
    b.width = 4;
    b.isoVertices = 5;
    b.isoEdges = 9;
    const std::unique_ptr<XKRead> rOwner = Reader(b);
        XKRead& r = *rOwner;
    RkXKDeserialization& xk = r.xk();
    // One entry in each table and a nonzero value in each counter, so that a reset left out shows
    // below.
    xk.edgeTable.Append(RkgCountedPtr<RkEdge>(new RkEdge()));
    xk.vertexTable.Append(RkgCountedPtr<RkVertex>(new RkUniqueVertex()));
    xk.firstCoEdgeTable.Append(RkgCountedPtr<RkCoEdge>(new RkCoEdge()));
    xk.legacyEdgeCounter = 3;
    xk.vertexSlot = 4;
    xk.isoVertexCounter = 7;
    xk.otherVertexCounter = 8;
    xk.isoEdgeCounter = 2;
    xk.faceMode = 1;
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    // The test builds the reader itself, so that its iso vertex count and face list can be
    // inspected after the read.
    RkXKBrepDataReader reader(&xk, body.GetPointer());
    // The PRC part first, as ReadCompressedBrep does.
    ASSERT_EQ(body->RkBody::ReadPRC(r.stream), 1u);
    ASSERT_EQ(ReadBrepData(reader), 1);
    EXPECT_EQ(reader.isoVertexCount, 5u);
    EXPECT_EQ(xk.indexWidth, 4u);
    EXPECT_EQ(xk.firstOtherVertex, 5u);
    EXPECT_EQ(xk.isoVertexCounter, 0u);
    EXPECT_EQ(xk.otherVertexCounter, 0u);
    EXPECT_EQ(xk.isoEdgeCounter, 0u) << "iso edges are numbered from 0";
    EXPECT_EQ(xk.firstOtherEdge, 9u);
    // Iso edges take the numbers 0 to 8 here, so the first other edge is number 9.
    EXPECT_EQ(xk.otherEdgeCounter, 9u) << "the other edges after the iso ones";
    EXPECT_EQ(xk.edgeTable.size, 0u);
    EXPECT_EQ(xk.vertexTable.size, 0u);
    EXPECT_EQ(xk.firstCoEdgeTable.size, 0u);
    EXPECT_EQ(xk.legacyEdgeCounter, 0u);
    EXPECT_EQ(xk.vertexSlot, 0u);
    EXPECT_EQ(xk.faceMode, -1);
    ASSERT_EQ(reader.faceList.size, 1u);
}

// Faces are stored in a reading order of their own, with the iso faces first in these rows, and
// the flags say which shell positions are iso. Each position takes the next unused face of its
// kind.
TEST_F(XKBrepReaderTest, FaceFlagsPutTheFacesBackInShellOrder) {
    struct Row {
        std::string what;
        std::vector<bool> iso;
        std::vector<std::uint8_t> senses;
        std::vector<std::uint8_t> flags;
        // Reading index of the face at each shell position; empty: fails.
        std::vector<std::uint32_t> order;
    };
    // First row: position 0 has flag 0 and takes the first ordinary face, reading index 1;
    // position 1 has flag 1 and takes the iso face, index 0; position 2 takes the remaining
    // ordinary face, index 2. That gives 1, 0, 2.
    const std::vector<Row> rows = {
        {"0 1 0 over (iso, o1, o2) gives (o1, iso, o2)", {true, false, false}, {0, 1, 2}, {0, 1, 0}, {1, 0, 2}},
        {"1 0 0 keeps the order", {true, false, false}, {0, 1, 2}, {1, 0, 0}, {0, 1, 2}},
        {"two iso faces last", {true, true, false}, {1, 0, 2}, {0, 1, 1}, {2, 0, 1}},
        {"a flag that names an ordinary face iso fails", {false, false, false}, {0, 1, 2}, {0, 1, 0}, {}},
        {"0 0 1 puts the iso face last", {true, false, false}, {0, 1, 2}, {0, 0, 1}, {1, 2, 0}},
        {"two set flags over one iso face land an ordinary face on a set flag", {true, false, false},
         {0, 1, 2}, {1, 1, 0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scripts.clear();
        nextScript = 0;
        facesRead.clear();
        for (std::size_t i = 0; i < row.iso.size(); ++i) {
            FaceScript s;
            s.iso = row.iso[i];
            // The three senses of a row all differ, so a face moved without its sense is noticed.
            s.sense = row.senses[i];
            scripts.push_back(s);
        }
        Body b;
        b.faces = 3;
        b.flags = row.flags;
        const std::unique_ptr<XKRead> rOwner = Reader(b);
        XKRead& r = *rOwner;
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        const std::uint32_t answer = ReadCompressedBrep(r.stream, *body);
        // Holds for the failing rows as well: the contradiction shows only when the flags are
        // read, after all the faces.
        ASSERT_EQ(facesRead.size(), 3u);
        if (row.order.empty()) {
            EXPECT_EQ(answer, 0u);
            EXPECT_NE(r.Status(), 0u);
            continue;
        }
        ASSERT_EQ(answer, 1u);
        const RkShell& shell = OnlyShell(*body);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(shell.Faces().data[i].GetPointer(), facesRead[row.order[i]]) << "position " << i;
            // In the first row position 1 holds the face read first, so the expected orientation
            // there is senses[0] = 0.
            EXPECT_EQ(shell.FaceOrientations().data[i], row.senses[row.order[i]]) << "its sense moves with it";
        }
    }
}

TEST_F(XKBrepReaderTest, TheBaseDataKeepTheCompressedObjectsOnce) {
    // From 6300 a face's base data with attributes replace its additional
    // data: the iso-flag check after them still finds the face objects, and
    // a face without base data does not get its object twice.
    scripts = {FaceScript(), FaceScript()};
    scripts[0].sense = 1;
    scripts[1].sense = 0;
    // Written by hand because BodyBytes can only store faces without names, while this test needs
    // base data with content.
    std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
        RkSerialization& stream = *xk.GetBitStream();
        stream.WriteBool(0);
        stream.WriteCharacter(0);
        xk.WriteDouble(0.01);
        WriteNumberOfBitsThenUnsignedInteger(xk, 1);
        WriteFixedWidthUnsignedInteger(xk, 0, 1);
        WriteFixedWidthUnsignedInteger(xk, 0, 1);
        xk.WriteBoolean(1);
        // Two faces: the clear bit says that the count is not one, and the count itself follows.
        xk.WriteBoolean(0);
        WriteNumberOfBitsThenUnsignedInteger(xk, 2);
        WriteFace(xk);
        WriteFace(xk);
        // Face 1 is flagged iso, which its (ordinary) object contradicts.
        xk.WriteBoolean(0);
        xk.WriteBoolean(1);
        RkFace named;
        named.SetName(RkString(u"first"));
        named.WriteBaseContent(stream);
        RkFace second;
        second.SetName(RkString(u"second"));
        second.WriteBaseContent(stream);
    });
    {
        XKRead r(bytes);
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        // Had the base data displaced the face objects, the check of the second flag would have
        // nothing to contradict it and the body would read.
        EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u) << "the flag check sees the objects past the base data";
        EXPECT_NE(r.Status(), 0u);
    }
    // The same with consistent flags, and a face without base data.
    scripts = {FaceScript(), FaceScript()};
    bytes = Written([&](RkXKSerialization& xk) {
        RkSerialization& stream = *xk.GetBitStream();
        stream.WriteBool(0);
        stream.WriteCharacter(0);
        xk.WriteDouble(0.01);
        WriteNumberOfBitsThenUnsignedInteger(xk, 1);
        WriteFixedWidthUnsignedInteger(xk, 0, 1);
        WriteFixedWidthUnsignedInteger(xk, 0, 1);
        xk.WriteBoolean(1);
        xk.WriteBoolean(0);
        WriteNumberOfBitsThenUnsignedInteger(xk, 2);
        WriteFace(xk);
        WriteFace(xk);
        xk.WriteBoolean(0);
        xk.WriteBoolean(0);
        RkFace named;
        named.SetName(RkString(u"first"));
        named.WriteBaseContent(stream);
        // From 6300 this clear bit is all that the second face stores as base data.
        stream.WriteBool(0);
        WriteFixedWidthUnsignedInteger(xk, kSentinel, 7);
    });
    // The faces of the first read went away with its body, so their pointers must not stay in the
    // list.
    facesRead.clear();
    XKRead r(bytes);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    ASSERT_EQ(ReadCompressedBrep(r.stream, *body), 1u);
    EXPECT_EQ(Sentinel(r), kSentinel);
    ASSERT_EQ(facesRead.size(), 2u);
    // The name proves that the base data were applied to the face, not merely skipped over.
    EXPECT_TRUE(facesRead[0]->GetNameCopy() == RkString(u"first")) << "the base data were read";
    for (RkFace* face : facesRead) {
        EXPECT_EQ(GetXKAttachment(face), nullptr) << "no second entry survives the detachment";
    }
    EXPECT_EQ(facesAlive, 0u);
}

// Calls RebuildXKLoopCurves directly on a loop built by hand, without a body stream, to check
// which curve an edge receives and in which direction it runs.
TEST_F(XKBrepReaderTest, EdgesGetTheirCurvesFromStartToEnd) {
    // No body header is read here, so the tolerance that the edges are to receive must be set by
    // hand.
    SetXKToleranceState(0.01);
    const auto vertex = [](const Point3& p) { return RkgCountedPtr<RkVertex>(new RkUniqueVertex(p, 0.0)); };
    struct Row {
        std::string what;
        std::uint32_t version;
        Point3 start;
        Point3 end;
        // Attached compressed curve: 0 none, 1 a line, 2 a reference (no rebuild).
        int coded;
        // True leaves the loop with a single coedge; otherwise a second one is added below.
        bool singularLoop;
        std::uint8_t coedgeSense;
        bool curve;
        Point3 direction;
        // Also the upper end of the curve's interval, which starts at 0, since the direction has
        // unit length.
        double length;
    };
    // For the segment from the origin to (0, 3, 4) the length is 5 and the direction (0, 3/5,
    // 4/5). With coincident ends there is no direction to derive, so (1, 0, 0) is expected, on an
    // interval of length 0.
    const std::vector<Row> rows = {
        {"coincident ends without compressed curve: (1,0,0) on [0,0]", 5298, Point3(1, 2, 3), Point3(1, 2, 3), 0,
         false, 1, true, Point3(1, 0, 0), 0.0},
        {"the same in a singular loop from 3098: no curve", 3098, Point3(1, 2, 3), Point3(1, 2, 3), 0, true, 1,
         false, Point3(), 0.0},
        {"a singular loop below 3098 still gets the line", 3097, Point3(1, 2, 3), Point3(1, 2, 3), 0, true, 1, true,
         Point3(1, 0, 0), 0.0},
        {"distinct ends: the segment", 5298, Point3(0, 0, 0), Point3(0, 3, 4), 0, false, 1, true,
         Point3(0, 0.6, 0.8), 5.0},
        {"a compressed line runs start to end", 5298, Point3(1, 0, 0), Point3(4, 0, 0), 1, false, 1, true,
         Point3(1, 0, 0), 3.0},
        {"also for the reversed coedge", 5298, Point3(1, 0, 0), Point3(4, 0, 0), 1, false, 0, true,
         Point3(1, 0, 0), 3.0},
        {"a curve that cannot rebuild falls back to the segment", 5298, Point3(0, 0, 0), Point3(0, 0, 2), 2, false,
         1, true, Point3(0, 0, 1), 2.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The input is a single bit because nothing is read from it; the reader is needed for its
        // version and state.
        XKRead r(std::string("0"), row.version);
        r.context.FileInfo().CompressionVersion = row.version;
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        RkXKBrepDataReader reader(&r.xk(), body.GetPointer());
        const bool same = row.start.x == row.end.x && row.start.y == row.end.y && row.start.z == row.end.z;
        const RkgCountedPtr<RkVertex> a = vertex(row.start);
        // Coincident ends share one vertex object, so the edge is closed by identity and not only
        // by position.
        RkgCountedPtr<RkEdge> edge(new RkEdge(a, same ? a : vertex(row.end), nullptr, Interval(), 0.0));
        if (row.coded == 1) {
            SetXKAttachment(edge.GetPointer(), new RkXKLine(row.start, row.end));
        } else if (row.coded == 2) {
            // The base curve class serves as an object that cannot be rebuilt, which forces the
            // fallback to the segment.
            SetXKAttachment(edge.GetPointer(), new RkXKCurve());
        }
        RkgCountedPtr<RkCoEdge> coedge = palvex::test::CoEdge(edge);
        coedge->SetOrientationWithLoop(row.coedgeSense);
        RkgCountedPtr<RkLoop> loop = palvex::test::Loop({coedge}, 1);
        if (!row.singularLoop) {
            // A second coedge: the loop is not singular.
            loop->AddCoEdge(palvex::test::CoEdge(edge));
        }
        // The answer is 1 even where no curve is made: an edge without one is a valid result, not
        // a failure.
        ASSERT_EQ(RebuildXKLoopCurves(reader, *loop), 1);
        EXPECT_DOUBLE_EQ(edge->GetTolerance(), 0.01);
        ASSERT_EQ(!edge->Curve().IsNull(), row.curve);
        // Comes before the early continue, so that rows without a curve also drop the attached
        // object.
        RemovePointerAttribute10001(edge.GetPointer());
        if (!row.curve) {
            continue;
        }
        const RkgCurve& curve = *edge->Curve();
        const Interval range = curve.GetInterval();
        EXPECT_NEAR(range.min, 0.0, 1e-12);
        EXPECT_NEAR(range.max, row.length, 1e-9);
        const auto* line = dynamic_cast<const RkgLine*>(&curve);
        ASSERT_NE(line, nullptr);
        const Point3 origin = line->GetOrigin();
        const Point3 direction = line->GetDirection();
        EXPECT_NEAR(origin.x, row.start.x, 1e-9);
        EXPECT_NEAR(origin.y, row.start.y, 1e-9);
        EXPECT_NEAR(origin.z, row.start.z, 1e-9);
        EXPECT_NEAR(direction.x, row.direction.x, 1e-9);
        EXPECT_NEAR(direction.y, row.direction.y, 1e-9);
        EXPECT_NEAR(direction.z, row.direction.z, 1e-9);
    }
}

// Closure depends on the neighbours that the coedges are given while the faces are read, which the
// scripts control through the edge each face uses.
TEST_F(XKBrepReaderTest, ShellsCloseWhenEveryCoedgeFindsItsNeighbour) {
    const RkgCountedPtr<RkVertex> a(new RkUniqueVertex(Point3(0, 0, 0), 0.0));
    const RkgCountedPtr<RkVertex> b(new RkUniqueVertex(Point3(1, 0, 0), 0.0));
    struct Row {
        std::string what;
        std::vector<int> edgeOfFace;
        bool closed;
    };
    const std::vector<Row> rows = {
        {"two faces on one edge", {0, 0}, true},
        {"two faces on two edges", {0, 1}, false},
        {"a face without loops", {0, 0, -1}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Both edges run between the same two vertices. Only their identity differs, so the second
        // row shows that matching geometry alone does not close a shell.
        const RkgCountedPtr<RkEdge> edges[2] = {
            RkgCountedPtr<RkEdge>(new RkEdge(a, b, nullptr, Interval(), 0.0)),
            RkgCountedPtr<RkEdge>(new RkEdge(a, b, nullptr, Interval(), 0.0))};
        scripts.clear();
        nextScript = 0;
        // The coedges of the previous row belong to a body that is gone, and BodyFace::Read would
        // still follow their pointers.
        coedgesMade.clear();
        for (const int e : row.edgeOfFace) {
            FaceScript s;
            // A value of -1 leaves the edge null, so the face gets no loop.
            if (e >= 0) {
                s.edge = edges[e];
            }
            scripts.push_back(s);
        }
        Body body;
        body.faces = static_cast<std::uint32_t>(row.edgeOfFace.size());
        const std::unique_ptr<XKRead> rOwner = Reader(body);
        XKRead& r = *rOwner;
        RkgCountedPtr<RkBrepData> brep(new RkBrepData());
        ASSERT_EQ(ReadCompressedBrep(r.stream, *brep), 1u);
        EXPECT_EQ(OnlyShell(*brep).IsClosed(), row.closed);
        // The edges were made without a curve, so one found here comes from the read. Every row
        // uses edge 0.
        EXPECT_FALSE(edges[0]->Curve().IsNull()) << "the edge got its segment";
    }
}

// Each row damages one thing in an otherwise regular start of a body. All must end alike: a
// status, a new trace, no large block and no leftover state.
TEST_F(XKBrepReaderTest, DamagedBodiesFailWithAStatusAndATrace) {
    struct Row {
        std::string what;
        std::function<void(RkXKSerialization&)> write;
        std::uint32_t version;
    };
    // The start of a body from 6300 on: the two fields of the PRC part, then the tolerance. The
    // rows for older versions write the tolerance alone.
    const auto head = [](RkXKSerialization& xk, double tolerance) {
        RkSerialization& stream = *xk.GetBitStream();
        stream.WriteBool(0);
        stream.WriteCharacter(0);
        xk.WriteDouble(tolerance);
    };
    const std::vector<Row> rows = {
        {"a connex count of 2^30",
         [&](RkXKSerialization& xk) {
             head(xk, 0.01);
             WriteNumberOfBitsThenUnsignedInteger(xk, 1);
             // Two bits cover both iso counts at once, each 0 at the width of 1 written just
             // before.
             WriteFixedWidthUnsignedInteger(xk, 0, 2);
             xk.WriteBoolean(0);
             // No data follow this count, so reserving room for 2^30 entries before reading them
             // would break the 64 KiB bound below.
             WriteNumberOfBitsThenUnsignedInteger(xk, 1u << 30);
         },
         8137},
        {"a face code 15",
         [&](RkXKSerialization& xk) {
             head(xk, 0.01);
             WriteNumberOfBitsThenUnsignedInteger(xk, 1);
             WriteFixedWidthUnsignedInteger(xk, 0, 2);
             xk.WriteBoolean(1);
             xk.WriteBoolean(1);
             WriteFixedWidthUnsignedInteger(xk, 0b01111, 5);
         },
         8137},
        {"a tolerance that is not a number",
         [&](RkXKSerialization& xk) { head(xk, std::numeric_limits<double>::quiet_NaN()); }, 8137},
        {"a negative tolerance", [&](RkXKSerialization& xk) { head(xk, -0.5); }, 8137},
        {"an index width of 33",
         [&](RkXKSerialization& xk) {
             head(xk, 0.01);
             // One more than the 32 bits of the unsigned values that would be read with this
             // width.
             WriteNumberOfBitsThenUnsignedInteger(xk, 33);
         },
         8137},
        {"a factor of 0",
         [&](RkXKSerialization& xk) {
             xk.WriteDouble(0.01);
             // The context's tolerance is the stored one divided by this factor, so 0 has no
             // usable result.
             xk.WriteUnsignedInteger(0);
         },
         3200},
        {"a base-data count the faces contradict",
         [&](RkXKSerialization& xk) {
             xk.WriteDouble(0.01);
             // At 5075 neither iso counts nor flags are stored, so the connex bit follows the
             // width directly.
             WriteNumberOfBitsThenUnsignedInteger(xk, 1);
             xk.WriteBoolean(1);
             xk.WriteBoolean(1);
             WriteFace(xk);
             // The shell above holds one face, and this count claims base data for two.
             xk.WriteUnsignedInteger(2);
         },
         5075},
        {"a face whose surface cannot be rebuilt",
         [&](RkXKSerialization& xk) {
             // Runs while the bytes are written, which is after the loop has cleared the scripts
             // and before the read creates the face.
             scripts = {FaceScript()};
             scripts[0].rebuilds = false;
             head(xk, 0.01);
             WriteNumberOfBitsThenUnsignedInteger(xk, 1);
             WriteFixedWidthUnsignedInteger(xk, 0, 2);
             xk.WriteBoolean(1);
             xk.WriteBoolean(1);
             WriteFace(xk);
             // The face flag and then the missing base data, so the stream is complete and the
             // rebuild is what fails.
             xk.WriteBoolean(0);
             xk.WriteBoolean(0);
         },
         8137},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        scripts.clear();
        nextScript = 0;
        const std::vector<std::uint8_t> bytes = Written(row.write);
        XKRead r(bytes, row.version);
        r.context.FileInfo().CompressionVersion = row.version;
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        // Without a context a body of these versions fails for that reason alone, which would hide
        // the damage the row is about.
        if (row.version < 6300 && row.version >= 3279) {
            body->SetTopoContext(RkgCountedPtr<RkTopoContext>(new RkTopoContext()));
        }
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        const palvex::test::LargestBlockWatch watch;
        EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u);
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        EXPECT_LE(watch.Largest(), std::size_t{64} << 10);
        EXPECT_EQ(GetFaceSenseMap(), nullptr);
        EXPECT_EQ(palvex::detail::FirstCompressedGeometryList().size, 0u);
        // The body is let go before the faces are counted, so anything still alive would be held
        // by some other owner.
        body.Release();
        EXPECT_EQ(facesAlive, 0u);
    }
}

// Cuts the data at every byte boundary, which also includes an empty input, and ends with the
// uncut body to show that the bytes were good.
TEST_F(XKBrepReaderTest, ABodyThatEndsEarlyFails) {
    // The data end at each byte before the last: the read needs bits that
    // are not there. (Zero bits after a cut inside a byte may well read as
    // another, shorter body: an empty connex list.)
    Body b;
    b.faces = 2;
    // With the sentinel the last byte might hold none of the body's bits, and a cut before it
    // would then still read.
    b.sentinel = false;
    const std::vector<std::uint8_t> whole = BodyBytes(b);
    ASSERT_GT(whole.size(), 8u);
    for (std::size_t size = 0; size < whole.size(); ++size) {
        SCOPED_TRACE(size);
        scripts.clear();
        // Every attempt creates faces from the start again. Both stay on the default script, since
        // the list is empty.
        nextScript = 0;
        XKRead r(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)));
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u);
        EXPECT_NE(r.Status(), 0u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        body.Release();
        EXPECT_EQ(facesAlive, 0u);
    }
    scripts.clear();
    nextScript = 0;
    XKRead r(whole);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 1u) << "the whole body reads";
}

// Complements the test above: the cut falls inside a byte, so the reader does get bits, but they
// are padding.
TEST_F(XKBrepReaderTest, ABodyCutRightAfterItsHeaderFailsWhereItStops) {
    // The zero padding after the header reads as "several connexes, a count
    // of no bits" (8137 at width 3): a body of no connex, which the writer
    // never stores.
    struct Row {
        std::uint32_t version;
        std::uint32_t width;
    };
    // The rows cover headers with and without the PRC part, the factor and the iso counts, so the
    // padding starts after different fields.
    for (const Row& row : {Row{8137, 3}, Row{8137, 1}, Row{5298, 2}, Row{5075, 3}, Row{3200, 3}}) {
        SCOPED_TRACE(testing::Message() << row.version << ", width " << row.width);
        std::uint64_t headerBits = 0;
        const std::vector<std::uint8_t> bytes = Written([&](RkXKSerialization& xk) {
            RkSerialization& stream = *xk.GetBitStream();
            if (row.version >= 6300) {
                stream.WriteBool(0);
                stream.WriteCharacter(0);
            }
            xk.WriteDouble(0.01);
            if (row.version < 3295) {
                xk.WriteUnsignedInteger(4);
            }
            WriteNumberOfBitsThenUnsignedInteger(xk, row.width);
            if (row.version >= 5298) {
                WriteFixedWidthUnsignedInteger(xk, 0, row.width);
                WriteFixedWidthUnsignedInteger(xk, 0, row.width);
            }
            // Taken as the last step of the writer, so it counts the header's bits without the
            // padding that fills the final byte.
            headerBits = stream.GetWrittenBitCount();
        });
        // A header that ended on a byte boundary would leave no padding, and the row would test
        // nothing.
        ASSERT_NE(headerBits % 8, 0u) << "a cut inside a byte, zero bits after it";
        XKRead r(bytes, row.version);
        r.context.FileInfo().CompressionVersion = row.version;
        // Versions from 3279 up to 6300 need a context from outside; giving them one makes sure
        // that the failure comes from the padding.
        const RkgCountedPtr<RkBrepData> body = row.version >= 3279 && row.version < 6300
                                                   ? BodyWithContext()
                                                   : RkgCountedPtr<RkBrepData>(new RkBrepData());
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u);
        // Damaged where the padding gave a count, at its end where it did not.
        EXPECT_TRUE(r.Status() == kRkgInputDamaged || r.Status() == kRkgInputEnd) << r.Status();
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        // Fixes the place where the read stopped, so that the offset can be compared with the end
        // of the header.
        r.stream.FreezeReadPlace();
        ASSERT_TRUE(r.stream.ReadPlace().Frozen);
        EXPECT_GT(r.stream.ReadPlace().BitOffset, headerBits) << "past the header, in its padding";
        EXPECT_LE(r.stream.ReadPlace().BitOffset, bytes.size() * 8);
        EXPECT_EQ(body->Connexes().size, 0u);
    }
}

// The only test here that runs without the scripted creator; TearDown puts back the one that was
// installed before the fixture.
TEST_F(XKBrepReaderTest, FacesWithLoopsAndIsoFacesFailWithAStatusAndATrace) {
    // The real face records, the plane's normal (x, y, sign of z) first: an
    // analytic plane with its sense bit and a loop bit 1, and an iso plane,
    // whose loop follows its sense bit.
    palvex::detail::InstallXKFaceCreator(nullptr);
    struct Row {
        std::string what;
        std::uint32_t type;
    };
    const std::vector<Row> rows = {{"an analytic plane with loops", kRkXKAnaPlaneType},
                                   {"an iso plane", kRkXKIsoPlaneType}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        XKRead r(Written([&](RkXKSerialization& xk) {
            RkSerialization& stream = *xk.GetBitStream();
            stream.WriteBool(0);
            stream.WriteCharacter(0);
            xk.WriteDouble(0.01);
            WriteNumberOfBitsThenUnsignedInteger(xk, 1);
            WriteFixedWidthUnsignedInteger(xk, 0, 1);
            WriteFixedWidthUnsignedInteger(xk, 0, 1);
            xk.WriteBoolean(1);
            xk.WriteBoolean(1);
            WriteXKTypeCode(xk, row.type);
            xk.WriteDouble(0.0);
            xk.WriteDouble(0.0);
            xk.WriteBoolean(1);
            xk.WriteBoolean(1);
            xk.WriteBoolean(1);
            // Thirty-two more bits after the face, so the data do not simply end with the loop
            // bit.
            WriteFixedWidthUnsignedInteger(xk, 0x5A5A5A5Au, 32);
        }));
        RkgCountedPtr<RkBrepData> body(new RkBrepData());
        const std::uint64_t traces = palvex::detail::LastReadError().count;
        EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u);
        EXPECT_EQ(r.Status(), 1u);
        EXPECT_GT(palvex::detail::LastReadError().count, traces);
        EXPECT_EQ(palvex::detail::FirstCompressedGeometryList().size, 0u);
    }
}

TEST_F(XKBrepReaderTest, AFaceReadWithItsSurfaceKeepsIt) {
    // Its object cannot rebuild: the body reads only when the surface the
    // record gave is kept.
    scripts = {FaceScript()};
    scripts[0].surfaceInRead = true;
    // With both settings a reader that tried to rebuild this face would fail the body, so success
    // alone shows that it did not.
    scripts[0].rebuilds = false;
    const std::unique_ptr<XKRead> rOwner = Reader(Body());
    XKRead& r = *rOwner;
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    ASSERT_EQ(ReadCompressedBrep(r.stream, *body), 1u);
    ASSERT_EQ(facesRead.size(), 1u);
    const RkgSurface* surface = facesRead[0]->Surface().GetPointer();
    ASSERT_NE(surface, nullptr);
    Point3 p;
    // At the parameters (0, 0) the point lies on the plane that BodyFace::Read made with offset 1.
    ASSERT_EQ(surface->EvaluatePoint(Point2(0, 0), p), 0);
    EXPECT_DOUBLE_EQ(p.z, 1.0) << "the surface of the record, not a rebuilt one";
}

// The first body has no source for a context and fails; the second, an 8137 one, finds a current
// record on the stream and must use that very object.
TEST_F(XKBrepReaderTest, WithoutAnyContextTheBodyFails) {
    // 5298 with neither a current context nor one of the body's own.
    Body b;
    b.version = 5298;
    const std::unique_ptr<XKRead> rOwner = Reader(b);
        XKRead& r = *rOwner;
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    EXPECT_EQ(ReadCompressedBrep(r.stream, *body), 0u);
    EXPECT_NE(r.Status(), 0u);
    // With the stream's current context the body takes that one, behaviour 0.
    const std::unique_ptr<XKRead> againOwner = Reader(Body());
        XKRead& again = *againOwner;
    // 9 is binary 1001, so behaviour bits 0 and 3 start out set; both must be clear after the
    // read, because the body stores behaviour 0.
    RkgCountedPtr<RkTopoContext> current(new RkTopoContext(9));
    RkTopoContextRecord record(RkTopoContextRecord::kRead, current.GetPointer());
    again.context.GeometryReferences().SetCurrentRecord(&record);
    RkgCountedPtr<RkBrepData> other(new RkBrepData());
    EXPECT_EQ(ReadCompressedBrep(again.stream, *other), 1u);
    EXPECT_EQ(other->TopoContext().GetPointer(), current.GetPointer());
    EXPECT_FALSE(current->IsBehaviourBit0Set());
    EXPECT_FALSE(current->IsBehaviourBit3Set());
    // The record is destroyed before the reader that owns the context, so the context must drop
    // its pointer first.
    again.context.GeometryReferences().SetCurrentRecord(nullptr);
}

}  // namespace

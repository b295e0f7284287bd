// The body stream of the compressed B-rep writer: the tolerance and its
// state, the index width, the iso counts, the connex, shell and face
// framing with the iso records first, the faces' base data, failures and
// the detaching of every compressed object. Test faces stand in for the
// face records: a record is the face's type code, a 3-bit tag and its
// orientation byte in 2 bits, and the reading twin of the test face reads
// the same, so that every stream also reads back through ReadCompressedBrep.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKStreams.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkXKTypeIds.h"
#include "base/util/RkXKTolerances.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "support/TopologyBuilders.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkConnex.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"
#include "topology/RkShell.h"
#include "topology/RkVertex.h"

using xktest::BitsOf;
using xktest::BodyRead;
using xktest::MemoryWrite;
using xktest::Written;

namespace {

// Seven bits written right after a body. A reader that stops one bit early or late gets another
// value. The pattern ends in 1, so with nothing but zero padding behind it, the last match of
// 1011001 in the bit string is the sentinel itself.
constexpr std::uint32_t kSentinel = 0b1011001;

// The tags of the records in the order they were written.
std::vector<std::uint32_t> recordsWritten;

// The tag goes out in 3 bits and the orientation in 2, so tags must stay within 0 to 7 and
// orientations within 0 to 3 to survive the round trip.
struct FaceSpec {
    std::uint32_t tag = 0;
    bool iso = false;
    std::uint8_t orientation = 1;
    // Last on purpose for the brace lists: {1, false, 1} leaves it false, and only the failing
    // rows name it, as in {1, false, 1, true}.
    bool fails = false;
};

// Stands in as the compressed object attached to a face. The body writer asks it whether it is
// iso, which decides the order of the records, and then has it write its own record.
class TaggedFace : public RkXKFace {
public:
    explicit TaggedFace(const FaceSpec& spec) : spec(spec) {}
    bool IsIsoFace() const override { return spec.iso; }
    bool RebuildSurface(RkFace&) override { return false; }
    std::uint32_t Write(RkFace* face, std::uint8_t sense, RkXKSerialization& xk, RkXKBrepDataWriter* writer) override {
        // Logged before anything can fail, so the list holds the records that were tried, the
        // failing one included.
        recordsWritten.push_back(spec.tag);
        // Listing the face is the record's own job: the body writer takes the base data that
        // follow the records from this list, so a face left out would have none in the stream.
        if (writer != nullptr) {
            writer->faceList.Append(RkgCountedPtr<RkFace>(face));
        }
        // The type code is written before `fails` is looked at, so a failing record breaks off
        // with its code already in the stream.
        if (WriteXKTypeCode(xk, spec.iso ? kRkXKIsoPlaneType : kRkXKAnaPlaneType) == 0 || spec.fails) {
            return 0;
        }
        return WriteFixedWidthUnsignedInteger(xk, spec.tag, 3) != 0 && WriteFixedWidthUnsignedInteger(xk, sense, 2) != 0
                   ? 1
                   : 0;
    }

private:
    FaceSpec spec;
};

// The reading twin: tag and orientation back, the face listed for its base
// data and given a plane.
std::map<const RkFace*, std::uint32_t> tagsRead;

// Write begins with a type code but Read does not: the code has been consumed by then and came in
// through the creator, which turned it into `iso`.
class TagReadFace : public RkXKFace {
public:
    explicit TagReadFace(bool iso) : iso(iso) {}
    bool IsIsoFace() const override { return iso; }
    // Gives an ordinary face its surface, since Read sets one for iso faces only.
    bool RebuildSurface(RkFace& face) override {
        face.SetSurface(palvex::test::Plane());
        return true;
    }
    std::uint32_t Read(RkXKDeserialization& stream, RkXKBrepDataReader* reader, RkFace* face,
                       std::uint8_t* sense) override {
        std::uint32_t tag = 0;
        std::uint32_t orientation = 0;
        // Same fields, order and widths as TaggedFace::Write after its type code; the two must
        // change together, or the fields behind the record shift.
        if (ReadBits(stream, 3, tag) == 0 || ReadBits(stream, 2, orientation) == 0) {
            return 0;
        }
        // Keyed by the face's address, so a test can ask which record ended up in a given place of
        // the shell, whatever order the records were read in.
        tagsRead[face] = tag;
        *sense = static_cast<std::uint8_t>(orientation);
        // Mirrors the list the writer keeps. Older streams carry no base data per face, so below
        // 5073 nothing is listed.
        if (stream.GetVersion() >= 5073 && reader != nullptr) {
            reader->faceList.Append(RkgCountedPtr<RkFace>(face));
        }
        if (iso) {
            face->SetSurface(palvex::test::Plane(1.0));
        }
        return 1;
    }

private:
    bool iso;
};

// Anything but the iso plane code becomes an ordinary face, which is enough because TaggedFace
// writes just these two codes.
RkXKFace* MakeTagReadFace(std::uint32_t type) { return new TagReadFace(type == kRkXKIsoPlaneType); }

// The attachment is what the body writer looks for on a face; without it the whole body is
// refused, as the failure test shows. The check is an EXPECT because ASSERT macros need a function
// that returns void.
RkgCountedPtr<RkFace> TaggedPlaneFace(const FaceSpec& spec) {
    RkgCountedPtr<RkFace> face(new RkFace(palvex::test::Plane().GetPointer()));
    EXPECT_EQ(SetXKAttachment(face.GetPointer(), new TaggedFace(spec)), 0);
    return face;
}

RkgCountedPtr<RkShell> TaggedShell(const std::vector<FaceSpec>& specs) {
    RkgCountedPtr<RkShell> shell(new RkShell(0));
    for (const FaceSpec& spec : specs) {
        // The orientation is stored in the shell, not in the face, and comes back to
        // TaggedFace::Write as `sense`.
        EXPECT_EQ(shell->AddFace(TaggedPlaneFace(spec), spec.orientation), 0);
    }
    return shell;
}

// Connexes of shells of tagged faces, in a context of that tolerance.
RkgCountedPtr<RkBrepData> TaggedBody(const std::vector<std::vector<std::vector<FaceSpec>>>& connexes,
                                     double tolerance = 0.001) {
    // The nesting is connexes, then shells, then faces: {{{a}}} is one connex of one shell of one
    // face, {{{a}, {b}}} one connex of two shells, and {{{a}}, {{b}}} two connexes. The tolerance
    // sits in the context, from where the writer takes it.
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    context->SetTolerance(tolerance);
    RkgCountedPtr<RkBrepData> body(new RkBrepData());
    for (const auto& shells : connexes) {
        RkgCountedPtr<RkConnex> connex(new RkConnex());
        for (const auto& faces : shells) {
            connex->AddShell(TaggedShell(faces));
        }
        body->AddConnex(connex);
    }
    EXPECT_EQ(body->SetTopoContext(context), 0);
    return body;
}

// What the test writes for one body: the writer's counts and factor.
struct Counts {
    // The larger of edges and vertices fixes the index width, and the two iso counts are then
    // written in that width. The factor multiplies the body's tolerance: 0.001 with factor 4 is
    // written as 0.004.
    std::uint32_t edges = 0;
    std::uint32_t vertices = 0;
    std::uint32_t isoEdges = 0;
    std::uint32_t isoVertices = 0;
    std::uint32_t factor = 1;
};

struct Output {
    std::vector<std::uint8_t> bytes;
    // Starts at neither 0 (written) nor -1 (failed), so a result that was not set cannot pass for
    // one of them.
    std::int32_t result = -2;
    std::uint32_t width = 0;
};

// The body stream with the body part in front (from 6300) and the sentinel
// behind.
Output WriteBody(const RkgCountedPtr<RkBrepData>& body, const Counts& counts, bool bodyPart = true) {
    // Without the body part the stream starts with the tolerance at bit 0, which the tests that
    // compare bits or read the first field rely on. ReadCompressedBrep needs the part from 6300.
    MemoryWrite w;
    w.xk().toleranceFactor = counts.factor;
    if (bodyPart && GetXKWriteVersion() >= 6300) {
        w.BodyPart();
    }
    Output out;
    {
        // The inner scope ends the writer before the sentinel is written. Its destructor takes the
        // compressed objects off the faces, so a body built by TaggedBody can be written through
        // here just once.
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        writer.xkEdgeCount = counts.edges;
        writer.xkVertexCount = counts.vertices;
        writer.isoEdgeCount = counts.isoEdges;
        writer.isoVertexCount = counts.isoVertices;
        // The 0 leaves the section open, so the sentinel can follow the body's last bit directly;
        // with 1 the section would be closed first.
        out.result = WriteBrepData(writer, 0);
        out.width = w.xk().indexWidth;
    }
    // Written after a failed body too, as the serialization still accepts bits then. It has to
    // come before Bytes(), which ends the section.
    EXPECT_EQ(WriteFixedWidthUnsignedInteger(w.xk(), kSentinel, 7), 1u);
    out.bytes = w.Bytes();
    return out;
}

class XKBodyStreamTest : public xktest::XKStateGuard {
protected:
    void SetUp() override {
        XKStateGuard::SetUp();
        // Both logs live at namespace scope and would otherwise carry entries from one test into
        // the next.
        recordsWritten.clear();
        tagsRead.clear();
        // From here ReadCompressedBrep builds TagReadFace objects for the type codes it meets. The
        // creator it replaces is kept and put back in TearDown, so other tests see the usual one.
        previous = palvex::detail::InstallXKFaceCreator(&MakeTagReadFace);
    }
    void TearDown() override {
        palvex::detail::InstallXKFaceCreator(previous);
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }

    // Reads at the stream's present position, so it means something only directly after a
    // successful Read().
    static std::uint32_t Sentinel(BodyRead& r) {
        std::uint32_t value = 0;
        EXPECT_EQ(ReadBits(r.xk(), 7, value), 1u);
        return value;
    }

    palvex::detail::XKFaceCreator previous = nullptr;
};

// With n the larger count, the width is the number of bits of n - 1, plus one, and at least 1. For
// n = 3, 2 is 10, two bits, so 3; for n = 4, 3 is 11, also two bits, so 3 again; for n = 5, 4 is
// 100, so 4. The largest 32-bit count gives 33, more than the type of the count itself holds.
TEST_F(XKBodyStreamTest, TheIndexWidthHoldsTheLargerCount) {
    struct Row {
        std::uint32_t edges;
        std::uint32_t vertices;
        std::uint32_t width;
    };
    const Row rows[] = {{0, 0, 1},  {1, 0, 1},  {0, 2, 2},  {3, 1, 3},  {2, 4, 3},       {5, 0, 4},
                        {0, 8, 4},  {9, 9, 5},  {16, 3, 5}, {17, 3, 6}, {1u << 20, 7, 21}, {0, 0xFFFFFFFFu, 33}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.edges) + " edges, " + std::to_string(row.vertices) + " vertices");
        MemoryWrite w;
        // No body is needed here: the width depends on the writer's two counts alone.
        RkXKBrepDataWriter writer(&w.xk(), nullptr);
        writer.xkEdgeCount = row.edges;
        writer.xkVertexCount = row.vertices;
        std::uint32_t width = 0;
        ASSERT_EQ(WriteXKIndexWidth(writer, width), 1u);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(w.xk().indexWidth, row.width) << "kept for every index field";
        const std::vector<std::uint8_t> expected = Written([&](RkXKSerialization& xk) {
            ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, row.width), 1u);
        });
        EXPECT_EQ(w.Bytes(), expected);
    }
}

// A leading 1 stands for one connex of one shell, a 0 for a connex count followed by a shell count
// per connex. Each shell then opens with 1 for a single face, or with 0 and a face count, and
// closes with one iso flag per face. Counts have a 5-bit length in front, and 3 takes three bits:
// 00011 011.
TEST_F(XKBodyStreamTest, TheFramingFollowsTheCountsConnexesAndShells) {
    const FaceSpec a{1, false, 1};
    const FaceSpec b{2, false, 0};
    const FaceSpec c{3, false, 1};
    struct Row {
        std::string what;
        std::vector<std::vector<std::vector<FaceSpec>>> connexes;
        Counts counts;
        // The bits after the iso counts up to the base data.
        std::string framing;
    };
    // One record in bits: five for the type code, three for the tag, two for the orientation. Face
    // a, tag 1 and orientation 1, becomes 0 1000 001 01.
    const auto rec = [](const FaceSpec& s) {
        return std::string(s.iso ? "0 0010 " : "0 1000 ") + std::to_string((s.tag >> 2) & 1) +
               std::to_string((s.tag >> 1) & 1) + std::to_string(s.tag & 1) + " " +
               std::to_string((s.orientation >> 1) & 1) + std::to_string(s.orientation & 1) + " ";
    };
    const std::vector<Row> rows = {
        {"one connex of one shell of one face: 1, then 1 and no count", {{{a}}}, {}, "1 1 " + rec(a) + "0"},
        {"three faces in the shell: 0 00011 011",
         {{{a, b, c}}},
         {},
         "1 0 00011 011 " + rec(a) + rec(b) + rec(c) + "000"},
        {"two connexes, the second of two shells",
         {{{a}}, {{b}, {c, a}}},
         {},
         "0 00010 10  00001 1  1 " + rec(a) + "0  00010 10  1 " + rec(b) + "0  0 00010 10 " + rec(c) + rec(a) + "00"},
        {"one connex of two shells is no single shell",
         {{{a}, {b}}},
         {},
         "0 00001 1  00010 10  1 " + rec(a) + "0  1 " + rec(b) + "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recordsWritten.clear();
        const RkgCountedPtr<RkBrepData> body = TaggedBody(row.connexes);
        const Output out = WriteBody(body, row.counts, false);
        ASSERT_EQ(out.result, 0);
        // Built field by field in stream order: tolerance, index width, the two iso counts (one
        // bit each at width 1), framing, base data, sentinel. It must run after WriteBody, because
        // it takes the number of faces from recordsWritten.
        const std::vector<std::uint8_t> expected = Written([&](RkXKSerialization& xk) {
            ASSERT_EQ(xk.WriteDouble(0.001), 1u);
            ASSERT_EQ(WriteNumberOfBitsThenUnsignedInteger(xk, 1), 1u);
            ASSERT_EQ(xk.WriteBoolean(0), 1u);
            ASSERT_EQ(xk.WriteBoolean(0), 1u);
            // The spaces only group the bits for the eye. One left in would be written as a 0 bit
            // and shift the rest.
            for (const char bit : xktest::Strip(row.framing)) {
                ASSERT_EQ(xk.WriteBoolean(bit == '1' ? 1 : 0), 1u);
            }
            // Every face's base data: none, the PRC form's one Boolean.
            RkFace plain;
            for (std::size_t i = 0; i < recordsWritten.size(); ++i) {
                plain.WriteBaseContent(*xk.GetBitStream());
            }
            ASSERT_EQ(WriteFixedWidthUnsignedInteger(xk, kSentinel, 7), 1u);
        });
        EXPECT_EQ(BitsOf(out.bytes), BitsOf(expected));
    }
    // The header of counts 0 and 0 on its own: width 1 as 00001 1, two 1-bit
    // iso counts, then the single-shell bit.
    const Output out = WriteBody(TaggedBody({{{a}}}), {}, false);
    const std::string tolerance = BitsOf(Written([](RkXKSerialization& xk) { ASSERT_EQ(xk.WriteDouble(0.001), 1u); }));
    const std::string bits = BitsOf(out.bytes);
    ASSERT_GE(bits.size(), 15u);
    // Bits 5 to 14 split into 00001 1 for the width, 0 and 0 for the iso counts, 1 for the single
    // shell and 1 for its single face.
    EXPECT_EQ(bits.substr(5, 10), "0000110011") << "tolerance 0.001 is the 5-bit code; then width, counts, 1 and 1";
    EXPECT_EQ(tolerance.substr(0, 5), "11110");
}

// The flags stay in shell order while the records do not, and that is how the reader undoes the
// sorting. With flags 010 and records 1, 0, 2, the first slot takes the first ordinary record (tag
// 0), the second the iso one (tag 1), the third the next ordinary one (tag 2).
TEST_F(XKBodyStreamTest, IsoRecordsComeFirstAndTheFacesReadBackInShellOrder) {
    struct Row {
        std::string what;
        std::vector<FaceSpec> faces;
        std::vector<std::uint32_t> recordOrder;
        std::string flags;
    };
    const std::vector<Row> rows = {
        {"ordinary, iso, ordinary", {{0, false, 0}, {1, true, 1}, {2, false, 2}}, {1, 0, 2}, "010"},
        {"iso last and first", {{0, true, 2}, {1, false, 1}, {2, false, 0}, {3, true, 1}}, {0, 3, 1, 2}, "1001"},
        {"iso only", {{5, true, 1}, {6, true, 0}}, {5, 6}, "11"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recordsWritten.clear();
        // Cleared for each row because a new face may get the address of one already freed and
        // would find the old tag there.
        tagsRead.clear();
        const Counts counts{4, 4, 0, 0, 1};
        const Output out = WriteBody(TaggedBody({{row.faces}}), counts);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(recordsWritten, row.recordOrder);
        // The flags sit right before the base data (one Boolean per face)
        // and the sentinel.
        const std::string bits = BitsOf(out.bytes);
        const std::size_t n = row.faces.size();
        const std::size_t end = bits.rfind(std::string("1011001"));
        ASSERT_NE(end, std::string::npos);
        // Counted back from the sentinel: n bits of base data directly before it, and the n flags
        // before those.
        EXPECT_EQ(bits.substr(end - n - n, n), row.flags);
        EXPECT_EQ(bits.substr(end - n, n), std::string(n, '0')) << "base data of faces without any";

        BodyRead r(out.bytes);
        ASSERT_EQ(r.Read(), 1u);
        EXPECT_EQ(Sentinel(r), kSentinel) << "read to its last field";
        ASSERT_EQ(r.body->Connexes().size, 1u);
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(shell.Faces().size, n);
        for (std::size_t i = 0; i < n; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(tagsRead[shell.Faces().data[i].GetPointer()], row.faces[i].tag) << "shell order";
            EXPECT_EQ(shell.FaceOrientations().data[i], row.faces[i].orientation);
        }
    }
}

// The base data are the face's own: a named face keeps its name through
// the body, and the compressed object the face carries while it is
// written is no base data of it (a face without any writes the one bit 0).
TEST_F(XKBodyStreamTest, TheBaseDataAreTheFacesOwn) {
    RkgCountedPtr<RkBrepData> body = TaggedBody({{{{0, false, 1}, {1, false, 1}}}});
    RkFace* named = body->Connexes().data[0]->Shells().data[0]->Faces().data[0].GetPointer();
    named->SetName(u"lid");
    // Written by hand instead of through WriteBody, because the attachment has to be looked at
    // while the writer is still alive; its destructor removes it.
    MemoryWrite w;
    w.BodyPart();
    {
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        ASSERT_EQ(WriteBrepData(writer, 0), 0);
        EXPECT_NE(GetXKAttachment(named), nullptr) << "the object is back once the base data are written";
    }
    ASSERT_EQ(WriteFixedWidthUnsignedInteger(w.xk(), kSentinel, 7), 1u);
    Output out;
    out.bytes = w.Bytes();
    const std::string bits = BitsOf(out.bytes);
    const std::size_t end = bits.rfind("1011001");
    ASSERT_NE(end, std::string::npos);
    // The base data follow the order of the records, so the bit before the sentinel belongs to the
    // second face.
    EXPECT_EQ(bits.substr(end - 1, 1), "0") << "the unnamed face: no base data";
    BodyRead r(out.bytes);
    ASSERT_EQ(r.Read(), 1u);
    const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
    ASSERT_EQ(shell.Faces().size, 2u);
    ASSERT_NE(shell.Faces().data[0]->GetName(), nullptr);
    EXPECT_EQ(std::u16string(shell.Faces().data[0]->GetName()), u"lid");
    EXPECT_FALSE(shell.Faces().data[1]->HasName());
}

// The value written is the body's tolerance times the factor, with 1e-8 in place of a tolerance
// that is too small: 0.0 with factor 100 gives 1e-6. The keep-coded mode can raise the state above
// that value but does not change what is written.
TEST_F(XKBodyStreamTest, TheToleranceComesFromTheBodyAndTheFactorAndSetsTheState) {
    struct Row {
        std::string what;
        double bodyTolerance;
        std::uint32_t factor;
        std::uint8_t keepCoded;
        double codedTolerance;
        double written;
        double state;
        std::uint8_t keepCodedAfter;
    };
    const std::vector<Row> rows = {
        {"plain", 0.001, 4, 0, -1.0, 0.004, 0.004, 0},
        {"a body tolerance of 0 is 1e-8", 0.0, 100, 0, -1.0, 1e-6, 1e-6, 0},
        {"below 1e-12 too", 1e-13, 1, 0, -1.0, 1e-8, 1e-8, 0},
        {"keep-coded under a larger coded tolerance: T written, the state coded", 0.001, 1, 1, 0.05, 0.001, 0.05, 1},
        {"keep-coded under a smaller one: the mode goes", 0.001, 1, 1, 1e-4, 0.001, 0.001, 0},
        {"keep-coded at the same tolerance stays", 0.001, 1, 1, 0.001, 0.001, 0.001, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Mode and coded tolerance are global state that the write reads and may change, so each
        // row sets both before it writes.
        SetXKKeepCodedGeometry(row.keepCoded);
        SetXKCodedTolerance(row.codedTolerance);
        const Counts counts{0, 0, 0, 0, row.factor};
        const Output out = WriteBody(TaggedBody({{{{0, false, 1}}}}, row.bodyTolerance), counts, false);
        ASSERT_EQ(out.result, 0);
        EXPECT_EQ(IsXKKeepCodedGeometry(), row.keepCodedAfter);
        EXPECT_DOUBLE_EQ(*GetXKTolerance(), row.state);
        // The other tolerances derive from the state, not from the value written. At 0.004 the
        // fine tolerance and the quantization step are 4e-5 and the tenth 4e-4; epsilon stays at
        // 1e-9 in every row.
        EXPECT_DOUBLE_EQ(*GetXKFineTolerance(), row.state / 100);
        EXPECT_DOUBLE_EQ(*GetXKTenthTolerance(), row.state / 10);
        EXPECT_DOUBLE_EQ(*GetXKQuantizationStep(), row.state / 100);
        EXPECT_DOUBLE_EQ(*GetXKEpsilon(), 1e-9);
        BodyRead r(out.bytes);
        double stored = 0.0;
        // The body was written without its body part, so the first double in the stream is the
        // tolerance.
        ASSERT_EQ(r.xk().ReadDouble(&stored), 1u);
        EXPECT_DOUBLE_EQ(stored, row.written);
    }
}

TEST_F(XKBodyStreamTest, AFailureStopsTheBodyAndAnswersMinusOne) {
    struct Row {
        std::string what;
        std::vector<FaceSpec> faces;
        std::uint32_t factor;
        Counts counts;
        std::vector<std::uint32_t> recordsTried;
    };
    // In the last row the larger count is 2, which makes the index width 2. An iso edge count of 5
    // needs three bits, so the header fails before the first record is tried.
    const std::vector<Row> rows = {
        {"the second record fails: the third is never written",
         {{0, false, 1}, {1, false, 1, true}, {2, false, 1}},
         1,
         {},
         {0, 1}},
        {"a failing iso record stops before the ordinary ones",
         {{0, false, 1}, {1, true, 1, true}},
         1,
         {},
         {1}},
        {"a tolerance factor of 0 gives no grid: nothing is written", {{0, false, 1}}, 0, {}, {}},
        {"iso counts beyond the index width", {{0, false, 1}}, 1, {2, 1, 5, 0, 1}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        recordsWritten.clear();
        Counts counts = row.counts;
        // The row's own factor wins over the one inside its counts, which is 1 in every row.
        counts.factor = row.factor;
        const Output out = WriteBody(TaggedBody({{row.faces}}), counts, false);
        EXPECT_EQ(out.result, -1);
        EXPECT_EQ(recordsWritten, row.recordsTried);
    }
    // A face without its compressed face: no record is written at all.
    recordsWritten.clear();
    RkgCountedPtr<RkBrepData> body = TaggedBody({{{{0, false, 1}, {1, false, 1}}}});
    RkFace* bare = body->Connexes().data[0]->Shells().data[0]->Faces().data[1].GetPointer();
    // Only the second face loses its object, yet the first one's record is not written either: the
    // faces are checked before the first record goes out.
    RemovePointerAttribute10001(bare);
    EXPECT_EQ(WriteBody(body, {}, false).result, -1);
    EXPECT_TRUE(recordsWritten.empty());
    // A writer without stream.
    RkXKSerialization detached;
    RkXKBrepDataWriter writer(&detached, body.GetPointer());
    EXPECT_EQ(WriteBrepData(writer, 0), -1);
}

// Nothing is written here, so the cleaning must come from the writer's destructor alone. It has to
// reach the faces, edges and vertices of the body as well as a face known only from the face list.
TEST_F(XKBodyStreamTest, TheWriterLeavesNoAttachmentAndReleasesTheBody) {
    // A face of one loop of two coedges on two edges between two vertices,
    // every item with its compressed object.
    RkgCountedPtr<RkVertex> v0(new RkUniqueVertex(Point3(0, 0, 0), 0.001));
    RkgCountedPtr<RkVertex> v1(new RkUniqueVertex(Point3(1, 0, 0), 0.001));
    // The two edges run in opposite directions between the same vertices, so each vertex is met
    // more than once on the way through the body and the removal has to cope with that.
    RkgCountedPtr<RkEdge> e0(new RkEdge(v0, v1, nullptr, Interval(), 0.001));
    RkgCountedPtr<RkEdge> e1(new RkEdge(v1, v0, nullptr, Interval(), 0.001));
    const RkgCountedPtr<RkFace> face =
        palvex::test::Face(palvex::test::Plane().GetPointer(),
                           {palvex::test::Loop({palvex::test::CoEdge(e0), palvex::test::CoEdge(e1)})});
    RkgCountedPtr<RkFace> listedOnly(new RkFace());
    RkgCountedPtr<RkTopoContext> context(new RkTopoContext());
    RkgCountedPtr<RkBrepData> body = palvex::test::Brep(context, {face});
    ASSERT_EQ(SetXKAttachment(face.GetPointer(), new TaggedFace(FaceSpec{})), 0);
    ASSERT_EQ(SetXKAttachment(listedOnly.GetPointer(), new TaggedFace(FaceSpec{})), 0);
    for (RkEdge* edge : {e0.GetPointer(), e1.GetPointer()}) {
        ASSERT_EQ(SetXKAttachment(edge, new RkXKEdge()), 0);
    }
    for (RkVertex* vertex : {v0.GetPointer(), v1.GetPointer()}) {
        ASSERT_EQ(SetXKAttachment(vertex, new RkXKVertex()), 0);
    }
    const std::uint32_t references = body->GetReferenceCount();
    {
        // Declared before the writer and so destroyed after it: the stream the writer points to
        // outlives it.
        MemoryWrite w;
        RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
        // The writer holds a reference of its own, so the body cannot go away while it is being
        // written.
        EXPECT_EQ(body->GetReferenceCount(), references + 1);
        writer.faceList.Append(listedOnly);
    }
    EXPECT_EQ(body->GetReferenceCount(), references);
    for (const RkgObjectWithAdditionalData* item :
         std::vector<const RkgObjectWithAdditionalData*>{face.GetPointer(), listedOnly.GetPointer(), e0.GetPointer(),
                                                         e1.GetPointer(), v0.GetPointer(), v1.GetPointer()}) {
        EXPECT_TRUE(item->GetAdditionalData(10001).IsNull()) << "the entry goes, not only its pointer";
    }
}

TEST_F(XKBodyStreamTest, OlderLayoutsReadBackToTheirLastField) {
    struct Row {
        std::uint32_t version;
        std::string what;
    };
    const std::vector<Row> rows = {
        {3200, "the factor after the tolerance, no base data"},
        {5075, "the base-data count"},
        {5096, "no iso counts or flags"},
        {5298, "iso counts and flags, the native base data"},
        {6300, "the PRC base data"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Sets the write version for this row only, and has to be in place before WriteBody, which
        // also asks it whether to put the body part in front.
        const palvex::detail::XKWriteVersionScope scope(row.version);
        tagsRead.clear();
        // The larger count 3 gives the index width 3 expected below, and 0.0025 times 4 gives the
        // tolerance 0.01 that is written.
        const Counts counts{3, 2, 0, 0, 4};
        const Output out = WriteBody(TaggedBody({{{{0, false, 1}, {1, false, 0}}}}, 0.0025), counts);
        ASSERT_EQ(out.result, 0);
        // The reader is given the version the row was written at, since the layout it expects
        // follows from that.
        BodyRead r(out.bytes, row.version);
        ASSERT_EQ(r.Read(), 1u) << palvex::detail::LastReadError().file << ":" << palvex::detail::LastReadError().line;
        EXPECT_EQ(Sentinel(r), kSentinel);
        EXPECT_EQ(r.xk().indexWidth, 3u);
        const RkShell& shell = *r.body->Connexes().data[0]->Shells().data[0];
        ASSERT_EQ(shell.Faces().size, 2u);
        EXPECT_EQ(tagsRead[shell.Faces().data[1].GetPointer()], 1u);
        EXPECT_EQ(shell.FaceOrientations().data[1], 0u);
        ASSERT_FALSE(r.body->TopoContext().IsNull());
        EXPECT_DOUBLE_EQ(r.body->TopoContext()->GetTolerance(), row.version < 3295 ? 0.0025 : 0.01)
            << "below 3295 the reader divides the factor out again";
    }
}

TEST_F(XKBodyStreamTest, TheOutputBytesAreCopiedIntoAHeapBlock) {
    MemoryWrite w;
    const RkgCountedPtr<RkBrepData> body = TaggedBody({{{{0, false, 1}, {1, true, 1}}}});
    RkXKBrepDataWriter writer(&w.xk(), body.GetPointer());
    EXPECT_EQ(writer.GetOutputSize(), 0u);
    EXPECT_EQ(writer.CopyOutputBytes(), nullptr) << "nothing to copy yet";
    // The 1 closes the section after the body, which flushes the last, partly filled byte; the
    // size asked for next then covers the whole stream.
    ASSERT_EQ(WriteBrepData(writer, 1), 0);
    const std::uint32_t size = writer.GetOutputSize();
    ASSERT_EQ(size, w.bytes.size) << "the section was closed: every bit is in the bytes";
    ASSERT_GT(size, 8u);
    std::uint8_t* copy = writer.CopyOutputBytes();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::vector<std::uint8_t>(copy, copy + size), std::vector<std::uint8_t>(w.bytes.data, w.bytes.data + size));
    // The caller owns the copy and gives it back with free, not with delete.
    std::free(copy);
    RkXKSerialization detached;
    // With no output behind the serialization, the size is 0 and there is no block to release.
    RkXKBrepDataWriter alone(&detached, nullptr);
    EXPECT_EQ(alone.GetOutputSize(), 0u);
    EXPECT_EQ(alone.CopyOutputBytes(), nullptr);
}

}  // namespace

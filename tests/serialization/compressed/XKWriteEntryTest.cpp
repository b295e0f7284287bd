// The compressed B-rep write entry: the framing of a stored and a refused
// body at both header forms, the tolerance factor, the refusals (each
// leaving the stream as it was but for the Boolean 0 below 6300), the
// caller's body left as it was, and the read-back lists.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "serialization/compressed/XKBodyWrites.h"
#include "serialization/compressed/XKProjection.h"
#include "serialization/compressed/XKStreams.h"
#include "base/RkTypeIds.h"
#include "base/output/RkOutputFunctions.h"
#include "base/util/RkXKTolerances.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgMemory.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/RkCompressedBodyWrites.h"
#include "serialization/compressed/conversion/RkXKConversion.h"
#include "serialization/compressed/core/RkXKTopology.h"
#include "serialization/compressed/core/RkXKWriteVersion.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "serialization/compressed/streams/RkXKBrepDataWriter.h"
#include "serialization/compressed/streams/RkXKBrepWriteEntry.h"
#include "support/TopologyBuilders.h"
#include "support/BrepSamples.h"
#include "support/TopologyCounts.h"
#include "topology/RkBrepData.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkVertex.h"
#include "win/WideFormat.h"

namespace {

using palvex::test::NonManifoldBody;
using palvex::test::SolidFixture;
using palvex::test::VertexPoints;

// What the warning and error slots were called with.
struct Messages {
    static Messages& Get() {
        static Messages m;
        return m;
    }
    std::vector<std::u16string> warningFormats;
    std::vector<std::u16string> warnings;
    std::vector<std::u16string> errors;

    static int Warning(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Get().warningFormats.push_back(format);
        Get().warnings.push_back(FormatWideV(format, args));
        va_end(args);
        return 0;
    }
    static int Error(const RkWChar*, const RkWChar* format, ...) {
        va_list args;
        va_start(args, format);
        Get().errors.push_back(FormatWideV(format, args));
        va_end(args);
        return 0;
    }
};

// Installs the recorders as the stream's table and the process-wide one.
struct RecordedOutput {
    RecordedOutput() {
        Messages::Get() = Messages();
        table = DefaultOutputFunctions();
        table.reportWarning = &Messages::Warning;
        table.reportError = &Messages::Error;
        SetOutputFunctions(&table);
    }
    ~RecordedOutput() {
        const RkOutputFunctions defaults = DefaultOutputFunctions();
        SetOutputFunctions(&defaults);
    }
    RecordedOutput(const RecordedOutput&) = delete;
    RecordedOutput& operator=(const RecordedOutput&) = delete;
    RkOutputFunctions table;
};

// A stream at a version writing plain bits, its table observed.
using EntryStream = xktest::MemoryWrite;

// The body a stored entry wrote, read back as a file reader reads it: the
// header, then (from 6300 with its PRC part) the body.
struct StoredRead {
    StoredRead(std::vector<std::uint8_t> bytes, std::uint32_t version) : read(std::move(bytes), version) {
        read.context.FileInfo().CompressionVersion = GetXKWriteVersion();
    }
    std::uint32_t Header() {
        std::uint32_t value = 0;
        if (read.stream.GetVersion() < 6300) {
            read.stream.ReadBoolean(value);
        } else {
            read.stream.ReadUnsignedInteger(value);
        }
        return value;
    }
    xktest::BodyRead read;
};

std::uint32_t FaceCount(RkBrepData& body) {
    RkBrepData::FaceList faces;
    body.GetFaces(faces, nullptr);
    return faces.size;
}

// No face, edge or vertex of the body carries a compressed object.
void ExpectNoAttachment(RkBrepData& body) {
    RkBrepData::FaceList faces;
    body.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        EXPECT_EQ(GetXKAttachment(faces.data[i].GetPointer()), nullptr) << "face " << i;
    }
    RkgArray<RkgCountedPtr<RkEdge>> edges;
    body.GetEdges(edges);
    for (std::uint32_t i = 0; i < edges.size; ++i) {
        EXPECT_EQ(GetXKAttachment(edges.data[i].GetPointer()), nullptr) << "edge " << i;
    }
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    body.GetVertices(vertices);
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        EXPECT_EQ(GetXKAttachment(vertices.data[i].GetPointer()), nullptr) << "vertex " << i;
    }
}

// The conversion stand-ins the entry runs instead of BuildXKModel.
std::int32_t RefusedWithError(RkXKBrepDataWriter&) { return -1; }
std::int32_t RefusedQuietly(RkXKBrepDataWriter&) { return 2; }

// A face kind around the one the conversion chose, whose record writes its
// kind's bits and then fails, or one bit too many.
class TestFaceKind final : public RkXKFace {
public:
    TestFaceKind(RkXKFace* chosen, bool failing) : inner(chosen), fails(failing) {}
    bool IsIsoFace() const override { return inner->IsIsoFace(); }
    bool RebuildSurface(RkFace& face) override { return inner->RebuildSurface(face); }
    bool PrepareFace(RkFace* face, std::uint8_t flag) override { return inner->PrepareFace(face, flag); }
    std::uint32_t Write(RkFace* face, std::uint8_t sense, RkXKSerialization& writer,
                        RkXKBrepDataWriter* brepWriter) override {
        if (inner->Write(face, sense, writer, brepWriter) == 0) {
            return 0;
        }
        return fails ? 0 : writer.WriteBoolean(1);
    }

private:
    RkgCountedPtr<RkXKFace> inner;
    bool fails;
};

template <bool Failing>
std::int32_t ConvertWithTestFace(RkXKBrepDataWriter& writer) {
    const std::int32_t status = BuildXKModel(writer);
    if (status != 0) {
        return status;
    }
    RkBrepData::FaceList faces;
    writer.body->GetFaces(faces, nullptr);
    RkFace* last = faces.data[faces.size - 1].GetPointer();
    auto* chosen = static_cast<RkXKFace*>(GetXKAttachment(last));
    const RkgCountedPtr<RkXKFace> wrapped(new TestFaceKind(chosen, Failing));
    SetXKAttachment(last, wrapped.GetPointer());
    return 0;
}

// Runs the entry with a conversion stand-in, the previous one put back.
struct ModelBuildScope {
    explicit ModelBuildScope(palvex::detail::XKModelBuild build) : previous(palvex::detail::SetXKModelBuild(build)) {}
    ~ModelBuildScope() { palvex::detail::SetXKModelBuild(previous); }
    ModelBuildScope(const ModelBuildScope&) = delete;
    ModelBuildScope& operator=(const ModelBuildScope&) = delete;
    palvex::detail::XKModelBuild previous;
};

const std::u16string kStoredPlain = u"Error in PRC creation; corresponding item will be stored uncompressed\n";

}  // namespace

// The process-wide compressed state each write and decode sets is put back.
class XKWriteEntry : public xktest::XKStateGuard {
protected:
    void TearDown() override {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
        XKStateGuard::TearDown();
    }
};

TEST_F(XKWriteEntry, AStoredBodyStartsWithItsHeaderFormAndReadsBackAsTheSameSolid) {
    for (std::uint32_t version : {5000u, 8227u}) {
        for (bool uv : {false, true}) {
            SCOPED_TRACE(testing::Message() << version << (uv ? " with UV curves" : " without UV curves"));
            SolidFixture cube = palvex::test::UnitCube(uv);
            ASSERT_EQ(cube.data->BuildVertices(), 0);
            const palvex::test::Counts before = palvex::test::CountsOf(*cube.data);
            // Off the grid of the stream, so that a snap on the body would show.
            RkgAxis2Placement moved;
            ASSERT_EQ(moved.Initialize(Point3(0.123456789, -0.0271828, 0.0314159), Point3(1, 0, 0), Point3(0, 1, 0), 0),
                      0);
            ASSERT_EQ(cube.data->Transform(moved, 1.0), 0u);
            const std::vector<Point3> points = VertexPoints(*cube.data);
            Box3 box;
            box.min = Point3(0, 0, 0);
            box.max = Point3(1, 1, 1);
            ASSERT_EQ(cube.data->SetBoundingBox(16, box), 0);
            ASSERT_TRUE(cube.data->IsBoundingBoxSet());

            EntryStream out(version);
            ASSERT_EQ(WriteCompressedBrep(out.stream, *cube.data), 1u);
            // The caller's body is as it was.
            EXPECT_EQ(palvex::test::CountsOf(*cube.data), before);
            const std::vector<Point3> after = VertexPoints(*cube.data);
            ASSERT_EQ(after.size(), points.size());
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_TRUE(after[i].x == points[i].x && after[i].y == points[i].y && after[i].z == points[i].z) << i;
            }
            ExpectNoAttachment(*cube.data);
            EXPECT_TRUE(cube.data->IsBoundingBoxSet());

            StoredRead back(out.Bytes(), version);
            EXPECT_EQ(back.Header(), version < 6300 ? 1u : 156u);
            ASSERT_EQ(back.read.Read(), 1u);
            EXPECT_EQ(FaceCount(*back.read.body), 6u);
            // The body's PRC part carries the flag byte 0: no box follows.
            EXPECT_FALSE(back.read.body->IsBoundingBoxSet());
        }
    }
}

TEST_F(XKWriteEntry, EveryRefusalLeavesOneBoolean0Below6300AndNothingFrom6300) {
    struct Case {
        const char* what;
        palvex::test::BrepPtr (*body)();
        palvex::detail::XKModelBuild build;
        // The warning through the stream's table, and then the error.
        bool warning;
        bool error;
    };
    const auto cube = [] {
        SolidFixture solid = palvex::test::UnitCube();
        solid.data->BuildVertices();
        return solid.data;
    };
    const Case cases[] = {
        {"a non-manifold body", NonManifoldBody, nullptr, true, false},
        {"a negative conversion status", cube, RefusedWithError, true, true},
        {"a positive conversion status", cube, RefusedQuietly, false, false},
        {"a face record that fails after the header", cube, ConvertWithTestFace<true>, true, false},
        {"bits that do not decode", cube, ConvertWithTestFace<false>, true, false},
    };
    // Without UV curves from a projection the cube's last face is not iso,
    // and its record is the one the decode checks bit by bit.
    const xktest::ProjectionGuard noProjection;
    for (const Case& c : cases) {
        for (std::uint32_t version : {5000u, 8227u}) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << version);
            const palvex::test::BrepPtr body = c.body();
            const palvex::test::Counts before = palvex::test::CountsOf(*body);
            RecordedOutput recorded;
            const ModelBuildScope build(c.build);
            EntryStream out(version, &recorded.table);
            out.stream.WriteBits(0x5, 3);
            EXPECT_EQ(WriteCompressedBrep(out.stream, *body), 0u);
            EXPECT_EQ(out.stream.GetStatus(), 0u);
            const std::uint64_t bits = out.Bits();
            ASSERT_EQ(bits, version < 6300 ? 4u : 3u);
            EXPECT_EQ(xktest::BitsOf(out.Bytes()).substr(0, bits), version < 6300 ? "1010" : "101");
            EXPECT_EQ(palvex::test::CountsOf(*body), before);
            ExpectNoAttachment(*body);

            const Messages& m = Messages::Get();
            ASSERT_EQ(m.warnings.size(), c.warning ? 1u : 0u);
            if (c.warning) {
                EXPECT_EQ(m.warningFormats.front(), u"%s") << "the catalogue text is no format";
                EXPECT_EQ(m.warnings.front(), kStoredPlain);
            }
            ASSERT_EQ(m.errors.size(), c.error ? 1u : 0u);
            if (c.error) {
                EXPECT_EQ(m.errors.front(), kStoredPlain);
            }
        }
    }
}

TEST_F(XKWriteEntry, TheToleranceFactorIsTheWholeRatioWithinItsBounds) {
    struct Case {
        const char* what;
        std::uint32_t version;
        double requested;
        double bodyTolerance;
        double itemScale;
        double unitScale;
        std::uint32_t factor;
        // The two factors a caller of the compressed writers sets.
        double secondXKFactor = 1.0;
        double firstXKFactor = 1.0;
    };
    const Case cases[] = {
        {"0.1 over 0.001", 8227, 0.1, 0.001, 1, 1, 100},
        {"0.1 over 0.3: below 1", 8227, 0.1, 0.3, 1, 1, 1},
        {"0.1 over 0.00015", 8227, 0.1, 0.00015, 1, 1, 666},
        {"a tolerance below 1e-12 counts as 1e-8", 8227, 0.1, 0.0, 1, 1, 10000000},
        {"from 5084 the scales divide the ratio", 8227, 0.1, 0.001, 2, 5, 10},
        {"below 5084 the scales do not", 5000, 0.1, 0.01, 2, 5, 10},
        {"below 5084 a ratio above 100 gives 100", 5000, 0.1, 0.0001, 1, 1, 100},
        {"a ratio beyond 2^32 is clamped", 8227, 1e6, 1e-6, 1, 1, 0xFFFFFFFFu},
        {"a vanishing scale is clamped too", 8227, 0.1, 0.001, 0, 1, 0xFFFFFFFFu},
        {"the XK factors divide the ratio", 8227, 0.1, 0.001, 1, 1, 10, 2, 5},
        {"the XK factors below 5084 too", 5000, 0.1, 0.001, 1, 1, 25, 4, 1},
        {"with the scales", 8227, 0.1, 0.0001, 2, 5, 20, 5, 1},
        {"a second factor not above 1e-12 counts as unset", 8227, 0.1, 0.001, 1, 1, 50, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const palvex::detail::XKWriteVersionScope scope(c.version);
        const ModelBuildScope build(RefusedQuietly);
        SolidFixture cube = palvex::test::UnitCube();
        cube.context->SetTolerance(c.bodyTolerance);
        EntryStream out(8227);
        out.stream.XKSerialization().SetTolerance(c.requested);
        out.stream.SetScales(c.itemScale, c.unitScale);
        out.stream.SetXKFactors(c.secondXKFactor, c.firstXKFactor);
        WriteCompressedBrep(out.stream, *cube.data);
        EXPECT_EQ(out.stream.XKSerialization().toleranceFactor, c.factor);
        EXPECT_EQ(IsXKKeepCodedGeometry(), 0);
    }
    {
        SCOPED_TRACE("below 3295 the factor stays");
        const palvex::detail::XKWriteVersionScope scope(3200);
        const ModelBuildScope build(RefusedQuietly);
        SolidFixture cube = palvex::test::UnitCube();
        EntryStream out(8227);
        out.stream.XKSerialization().toleranceFactor = 7;
        WriteCompressedBrep(out.stream, *cube.data);
        EXPECT_EQ(out.stream.XKSerialization().toleranceFactor, 7u);
    }
    {
        SCOPED_TRACE("a body read from compressed data");
        const ModelBuildScope build(RefusedQuietly);
        SolidFixture cube = palvex::test::UnitCube();
        cube.context->SetTolerance(0.004);
        cube.context->SetNoSwapFlag(1);
        EntryStream out(8227);
        WriteCompressedBrep(out.stream, *cube.data);
        EXPECT_EQ(out.stream.XKSerialization().toleranceFactor, 1u);
        EXPECT_EQ(IsXKKeepCodedGeometry(), 1);
        EXPECT_EQ(GetXKCodedTolerance(), 0.004);
        SetXKKeepCodedGeometry(0);
    }
}

TEST_F(XKWriteEntry, BelowVersion3098OnlyCompressibleBodiesAreConverted) {
    const palvex::detail::XKWriteVersionScope scope(3000);
    const auto loopless = [](std::uint8_t behaviour) {
        palvex::test::ContextPtr context(new RkTopoContext);
        context->SetBehaviour(behaviour);
        return palvex::test::Brep(context, {palvex::test::Face(palvex::test::Plane().GetPointer())}, 0);
    };
    // The check passes the body on to the conversion, which the stand-in
    // refuses quietly; a failed check does not reach it.
    static int conversions = 0;
    const ModelBuildScope build([](RkXKBrepDataWriter&) {
        ++conversions;
        return 2;
    });
    for (std::uint8_t behaviour : {std::uint8_t{0}, std::uint8_t{1}}) {
        conversions = 0;
        const palvex::test::BrepPtr body = loopless(behaviour);
        EntryStream out(5000);
        EXPECT_EQ(WriteCompressedBrep(out.stream, *body), 0u);
        EXPECT_EQ(conversions, 1) << "one loopless face passes whatever bit 0 says: " << int(behaviour);
    }
    {
        conversions = 0;
        palvex::test::ContextPtr context(new RkTopoContext);
        context->SetBehaviour(0);
        const palvex::test::BrepPtr two = palvex::test::Brep(
            context, {palvex::test::Face(palvex::test::Plane().GetPointer()),
                      palvex::test::Face(palvex::test::Plane(1.0).GetPointer())},
            0);
        RecordedOutput recorded;
        EntryStream out(5000, &recorded.table);
        EXPECT_EQ(WriteCompressedBrep(out.stream, *two), 0u);
        EXPECT_EQ(conversions, 0) << "two faces with bit 3 clear fail the check";
        EXPECT_EQ(out.Bits(), 1u) << "the Boolean 0";
        EXPECT_TRUE(Messages::Get().warnings.empty());
    }
}

TEST_F(XKWriteEntry, ABodyWithoutContextRaises) {
    RkgCountedPtr<RkBrepData> body(new RkBrepData);
    EntryStream out(8227);
    EXPECT_THROW(WriteCompressedBrep(out.stream, *body), RkStrongAssertFailed);
    EXPECT_EQ(out.Bits(), 0u);
}

TEST_F(XKWriteEntry, ReadBackKeepsOneDecodedCopyPerBodyOfABrepModel) {
    SolidFixture cube = palvex::test::UnitCube();
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkBrepModel* raw = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, raw), 0u);
    const RkgCountedPtr<RkBrepModel> model(raw);
    ASSERT_EQ(cube.data->GetOwner(), model.GetPointer());
    SolidFixture loose = palvex::test::UnitCube();
    ASSERT_EQ(loose.data->BuildVertices(), 0);

    EntryStream out(8227);
    RkXKSerialization& xk = out.stream.XKSerialization();
    xk.SetReadBack(1);
    ASSERT_EQ(WriteCompressedBrep(out.stream, *cube.data), 1u);
    ASSERT_EQ(xk.writtenBodies.size, 1u);
    ASSERT_EQ(xk.bodyCopies.size, 1u);
    EXPECT_EQ(xk.writtenBodies.data[0].item.GetPointer(), cube.data.GetPointer());
    EXPECT_EQ(xk.writtenBodies.data[0].flag, 1);
    auto* copy = static_cast<RkBrepData*>(static_cast<RkgCountedObjectWithType*>(xk.bodyCopies.data[0].GetPointer()));
    ASSERT_TRUE(copy->IsOfType(kRkBrepDataType));
    EXPECT_NE(copy, cube.data.GetPointer());
    EXPECT_EQ(FaceCount(*copy), 6u);
    EXPECT_EQ(copy->GetTolerance(), cube.data->GetTolerance()) << "the copy keeps the body's context tolerance";

    // Written again, the body keeps its first copy; a body no model holds
    // is written but not read back.
    ASSERT_EQ(WriteCompressedBrep(out.stream, *cube.data), 1u);
    ASSERT_EQ(WriteCompressedBrep(out.stream, *loose.data), 1u);
    ASSERT_EQ(xk.writtenBodies.size, 1u);
    EXPECT_EQ(xk.bodyCopies.data[0].GetPointer(), copy);

    // Without read-back nothing is kept.
    EntryStream plain(8227);
    ASSERT_EQ(WriteCompressedBrep(plain.stream, *cube.data), 1u);
    EXPECT_EQ(plain.stream.XKSerialization().writtenBodies.size, 0u);
}

namespace {

// What a body's items are: their objects and, for vertices and surfaces,
// where they are.
struct BodyState {
    std::vector<const void*> objects;
    std::vector<Point3> points;
};

BodyState StateOf(RkBrepData& body) {
    BodyState s;
    RkBrepData::FaceList faces;
    body.GetFaces(faces, nullptr);
    for (std::uint32_t f = 0; f < faces.size; ++f) {
        RkFace& face = *faces.data[f];
        const RkgSurface* surface = face.Surface().GetPointer();
        s.objects.push_back(surface);
        if (surface != nullptr) {
            const Box2 domain = surface->GetDomain();
            Point3 at[1];
            EXPECT_EQ(surface->Evaluate(Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2), 0,
                                        nullptr, 1, at),
                      0);
            s.points.push_back(at[0]);
        }
        RkgArray<RkgCountedPtr<RkCoEdge>> coedges;
        face.GetCoEdges(coedges);
        for (std::uint32_t k = 0; k < coedges.size; ++k) {
            s.objects.push_back(coedges.data[k].GetPointer());
            s.objects.push_back(coedges.data[k]->CurveUV().GetPointer());
            s.objects.push_back(coedges.data[k]->Edge().GetPointer());
            s.objects.push_back(coedges.data[k]->Edge()->Curve().GetPointer());
        }
    }
    RkgArray<RkgCountedPtr<RkVertex>> vertices;
    body.GetVertices(vertices);
    for (std::uint32_t i = 0; i < vertices.size; ++i) {
        s.objects.push_back(vertices.data[i].GetPointer());
        Point3 at;
        vertices.data[i]->Point(at);
        s.points.push_back(at);
    }
    return s;
}

void ExpectSameState(const BodyState& before, const BodyState& after) {
    EXPECT_EQ(after.objects, before.objects);
    ASSERT_EQ(after.points.size(), before.points.size());
    for (std::size_t i = 0; i < before.points.size(); ++i) {
        EXPECT_EQ(after.points[i].x, before.points[i].x) << i;
        EXPECT_EQ(after.points[i].y, before.points[i].y) << i;
        EXPECT_EQ(after.points[i].z, before.points[i].z) << i;
    }
}

}  // namespace

// The conversion snaps vertices, rewrites iso faces and replaces surfaces,
// all on the entry's copy: the caller's items stay the same objects in the
// same places. A body whose items carry compressed objects already is
// refused with nothing written, and keeps them.
TEST_F(XKWriteEntry, TheCallersItemsStayWhereTheyWereAndAMappedBodyIsRefused) {
    RkgAxis2Placement moved;
    ASSERT_EQ(moved.Initialize(Point3(0.01234567, -0.07654321, 0.03333333), Point3(1, 0, 0), Point3(0, 1, 0), 0), 0);
    const auto offGrid = [&](palvex::test::SolidFixture solid) {
        EXPECT_EQ(solid.data->BuildVertices(), 0);
        EXPECT_EQ(solid.data->Transform(moved, 1.0), 0u);
        return solid;
    };
    struct Row {
        const char* what;
        SolidFixture solid;
    };
    Row rows[] = {{"cube with UV curves", offGrid(palvex::test::UnitCube(true))},
                  {"cube without UV curves", offGrid(palvex::test::UnitCube(false))},
                  {"closed cylinder", offGrid(palvex::test::ClosedCylinder())}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        RkBrepData& body = *row.solid.data;
        const BodyState before = StateOf(body);
        EntryStream out(8227);
        out.stream.XKSerialization().SetTolerance(0.01);
        ASSERT_EQ(WriteCompressedBrep(out.stream, body), 1u);
        ExpectSameState(before, StateOf(body));
        ExpectNoAttachment(body);
        // The stored vertices are snapped: the caller's are not.
        StoredRead back(out.Bytes(), 8227);
        ASSERT_EQ(back.Header(), 156u);
        ASSERT_EQ(back.read.Read(), 1u);
        RkgArray<RkgCountedPtr<RkVertex>> read;
        back.read.body->GetVertices(read);
        ASSERT_GT(read.size, 0u);
        Point3 snapped;
        read.data[0]->Point(snapped);
        EXPECT_NEAR(snapped.x * 1e4, std::round(snapped.x * 1e4), 1e-6);
        EXPECT_GT(std::fabs(before.points.back().x * 1e4 - std::round(before.points.back().x * 1e4)), 1e-3);
    }
    {
        SCOPED_TRACE("a mapped face");
        SolidFixture cube = palvex::test::UnitCube(true);
        ASSERT_EQ(cube.data->BuildVertices(), 0);
        const RkgCountedPtr<RkXKFace> marker(new RkXKAnaPlane());
        ASSERT_EQ(SetXKAttachment(cube.faces[2].GetPointer(), marker.GetPointer()), 0);
        for (std::uint32_t version : {5000u, 8227u}) {
            EntryStream out(version);
            EXPECT_EQ(WriteCompressedBrep(out.stream, *cube.data), 0u) << version;
            EXPECT_EQ(out.Bits(), version < 6300 ? 1u : 0u);
            EXPECT_EQ(GetXKAttachment(cube.faces[2].GetPointer()), marker.GetPointer());
        }
        SetXKAttachment(cube.faces[2].GetPointer(), nullptr);
    }
}

namespace {

// Whether the copy the conversion works on came from an arena.
bool copyFromArena = false;
palvex::detail::XKModelBuild notedBuild = &BuildXKModel;
std::int32_t NotingTheCopy(RkXKBrepDataWriter& writer) {
    copyFromArena = palvex::detail::IsObjectArenaBlock(writer.body.GetPointer());
    return notedBuild(writer);
}

// The decoded copy a read-back keeps, and its first face.
bool KeptFromArena(RkXKSerialization& xk) {
    EXPECT_EQ(xk.bodyCopies.size, 1u);
    if (xk.bodyCopies.size == 0) {
        return true;
    }
    auto* copy = static_cast<RkBrepData*>(static_cast<RkgCountedObjectWithType*>(xk.bodyCopies.data[0].GetPointer()));
    RkBrepData::FaceList faces;
    copy->GetFaces(faces, nullptr);
    return palvex::detail::IsObjectArenaBlock(copy) ||
           (faces.size != 0 && palvex::detail::IsObjectArenaBlock(faces.data[0].GetPointer()));
}

}  // namespace

// The copy, its conversion and the decode check are cut from an arena of
// the write's own, and nothing of theirs outlives the write: written or
// refused, no arena chunk stays in use after it. (The first write of a kind
// may make or grow the process-wide tables of the compressed read, which
// then keep a chunk: the first round of each row is not counted.) What
// a read-back keeps comes from the heap, so that it holds no chunk of the
// write.
TEST_F(XKWriteEntry, TheWritesOwnObjectsComeFromItsArenaAndGoWithIt) {
    if (!palvex::detail::ObjectArenasServed()) {
        GTEST_SKIP() << "no arenas in this build";
    }
    using Make = RkgCountedPtr<RkBrepData> (*)();
    struct Row {
        const char* what;
        Make make;
        palvex::detail::XKModelBuild build;
        bool stored;
    };
    const Row rows[] = {
        {"cube with UV curves", [] { return palvex::test::UnitCube(true).data; }, &BuildXKModel, true},
        {"closed cylinder", [] { return palvex::test::ClosedCylinder().data; }, &BuildXKModel, true},
        {"SquareGrid 6", [] { return palvex::test::SquareGrid(6).data; }, &BuildXKModel, true},
        {"SquareGrid 4 of patches", [] { return palvex::test::SquareGrid(4, true).data; }, &BuildXKModel, true},
        {"refused by the decode check", [] { return palvex::test::UnitCube(true).data; },
         &ConvertWithTestFace<false>, false},
        {"refused at the manifold gate", [] { return NonManifoldBody(); }, &BuildXKModel, false}};
    const ModelBuildScope noting(&NotingTheCopy);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        notedBuild = row.build;
        // Each round writes a body of its own: nothing the write leaves on
        // the caller's body may hold a chunk either.
        for (int round = 0; round < 3; ++round) {
            const RkgCountedPtr<RkBrepData> body = row.make();
            ASSERT_EQ(body->BuildVertices(), 0);
            const std::uint64_t before = palvex::detail::ObjectArenaChunksInUse();
            copyFromArena = false;
            EntryStream out(8227);
            out.stream.XKSerialization().SetTolerance(0.01);
            EXPECT_EQ(WriteCompressedBrep(out.stream, *body), row.stored ? 1u : 0u);
            if (round != 0) {
                EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), before) << "round " << round;
            }
            if (row.build != &BuildXKModel || row.stored) {
                EXPECT_TRUE(copyFromArena);
            }
            if (row.stored) {
                StoredRead back(out.Bytes(), 8227);
                ASSERT_EQ(back.Header(), 156u);
                EXPECT_EQ(back.read.Read(), 1u);
                EXPECT_EQ(FaceCount(*back.read.body), FaceCount(*body));
            }
        }
    }
    notedBuild = &BuildXKModel;

    SolidFixture cube = palvex::test::UnitCube(true);
    ASSERT_EQ(cube.data->BuildVertices(), 0);
    RkBrepModel* raw = nullptr;
    ASSERT_EQ(RkBrepModel::CreateFromBrepData(cube.data.GetPointer(), 0, raw), 0u);
    const RkgCountedPtr<RkBrepModel> model(raw);
    {
        EntryStream first(8227);
        first.stream.XKSerialization().SetReadBack(1);
        ASSERT_EQ(WriteCompressedBrep(first.stream, *cube.data), 1u);
    }
    const std::uint64_t before = palvex::detail::ObjectArenaChunksInUse();
    {
        EntryStream out(8227);
        RkXKSerialization& xk = out.stream.XKSerialization();
        xk.SetReadBack(1);
        ASSERT_EQ(WriteCompressedBrep(out.stream, *cube.data), 1u);
        EXPECT_TRUE(copyFromArena);
        EXPECT_FALSE(KeptFromArena(xk));
        EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), before) << "while the stream keeps the copy";
    }
    EXPECT_EQ(palvex::detail::ObjectArenaChunksInUse(), before);
}

namespace {

// What a read of an entity's body stream ends with.
struct Decoded {
    std::uint32_t result = 0;
    std::uint32_t status = 0;
    std::uint64_t bits = 0;
    std::uint32_t faces = 0;
    bool operator==(const Decoded& o) const {
        return result == o.result && status == o.status && bits == o.bits && faces == o.faces;
    }
};

// The entity's body stream read in full or as the decode check reads it.
Decoded Decode(const std::vector<std::uint8_t>& bytes, bool checkOnly) {
    StoredRead in(bytes, 8227);
    Decoded d;
    if (in.Header() != 156u || in.read.body->RkBody::ReadPRC(in.read.stream) == 0) {
        return d;
    }
    {
        RkXKBrepDataReader reader(&in.read.xk(), in.read.body.GetPointer());
        reader.checkOnly = checkOnly;
        d.result = static_cast<std::uint32_t>(ReadBrepData(reader));
    }
    d.status = in.read.stream.GetStatus();
    d.bits = in.read.stream.GetInput() != nullptr ? in.read.stream.GetInput()->SectionBitsRead() : 0;
    d.faces = FaceCount(*in.read.body);
    DeleteRegisteredXKObjects();
    DeleteXKReadMaps();
    return d;
}

}  // namespace

// The decode check reads the body stream leaving out the faces' UV domains,
// which read no bit and cannot fail: over written bodies of every face kind
// the check's read, cut short at every byte or with any one bit flipped
// (type codes, counts, flags, curve and surface fields alike), ends with the
// same result, status, bit count and faces as the full read.
TEST_F(XKWriteEntry, TheDecodeCheckRefusesExactlyWhatTheFullReadRefuses) {
    struct Row {
        const char* what;
        RkgCountedPtr<RkBrepData> body;
    };
    Row rows[] = {{"cube with UV curves", palvex::test::UnitCube(true).data},
                  {"cube without UV curves", palvex::test::UnitCube(false).data},
                  {"closed cylinder", palvex::test::ClosedCylinder().data},
                  {"SquareGrid 2", palvex::test::SquareGrid(2).data},
                  {"SquareGrid 2 of patches", palvex::test::SquareGrid(2, true).data}};
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_EQ(row.body->BuildVertices(), 0);
        EntryStream out(8227);
        out.stream.XKSerialization().SetTolerance(0.01);
        ASSERT_EQ(WriteCompressedBrep(out.stream, *row.body), 1u);
        const std::vector<std::uint8_t> whole = out.Bytes();
        const Decoded intact = Decode(whole, true);
        ASSERT_EQ(intact.result, 1u);
        EXPECT_EQ(intact.faces, FaceCount(*row.body));
        EXPECT_EQ(Decode(whole, false), intact);

        std::uint32_t refused = 0;
        std::uint32_t cases = 0;
        const auto compare = [&](const std::vector<std::uint8_t>& damaged, const char* how, std::size_t at) {
            const Decoded check = Decode(damaged, true);
            const Decoded full = Decode(damaged, false);
            EXPECT_EQ(check, full) << how << " at " << at << ": result " << check.result << "/" << full.result
                                   << ", status " << check.status << "/" << full.status << ", bits " << check.bits
                                   << "/" << full.bits;
            refused += full.result == 1 && full.status == 0 && full.bits == intact.bits ? 0 : 1;
            ++cases;
        };
        for (std::size_t size = 0; size < whole.size(); ++size) {
            compare(std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size)),
                    "cut", size);
        }
        for (std::size_t bit = 0; bit < whole.size() * 8; ++bit) {
            std::vector<std::uint8_t> flipped = whole;
            flipped[bit / 8] = static_cast<std::uint8_t>(flipped[bit / 8] ^ (0x80u >> (bit % 8)));
            compare(flipped, "flip", bit);
        }
        // Much of the damage is refused; a flip in a field the reader takes
        // as it comes (a coordinate, a padding bit) is not.
        EXPECT_GT(refused, cases / 4);
        EXPECT_LT(refused, cases);
    }
}

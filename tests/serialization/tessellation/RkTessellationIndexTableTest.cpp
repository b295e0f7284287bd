// The tessellation list of a file structure: registration by identity, the
// list's version forms, the links that wait for the list and its read.

#include <gtest/gtest.h>

#include "geometry/RkCurve.h"
#include "streaming/RkTessellationIndexTable.h"
#include "streaming/TessellationStreaming.h"
#include "serialization/SectionFixtures.h"
#include "serialization/SerializationTestSupport.h"
#include "support/SerializedBits.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/StoredFixtures.h"
#include "tessellation/stored/RkStoredTessData.h"

namespace {

using palvex::test::SerializedBits;
using palvex::test::StatusAfterWrite;

// Writes record their calls as markers.
class RecordingStored : public RkAnyTessData {
public:
    std::uint32_t Serialize(RkSerialization& stream) override { return stream.WriteUnsignedInteger(5001); }
};

// Derives from the PRC base and overrides WritePRC, where the stored one overrides Serialize. The
// two markers differ, so the bits show which of the two calls the list made for an entry.
class RecordingPrc : public RkBaseTessData {
public:
    std::uint32_t WritePRC(RkSerialization& stream) override { return stream.WriteUnsignedInteger(5002); }
};

// Identity is the pointer, not the factors: the second Add passes 2.0 for all three and still
// leaves one entry.
TEST(RkTessellationIndexTableTest, ATessellationIsRegisteredOnce) {
    RkTessellationIndexTable table;
    RkgCountedPtr<RecordingStored> first(new RecordingStored());
    RkgCountedPtr<RecordingStored> never(new RecordingStored());
    table.Add(first.GetPointer(), 1.0, 1.0, 1.0);
    table.Add(first.GetPointer(), 2.0, 2.0, 2.0);
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_EQ(table.IndexOf(first.GetPointer()), 0);
    EXPECT_EQ(table.IndexOf(never.GetPointer()), -1);
    // One reference is the local pointer's, the other the table's. A repeated Add that took its
    // own would show 3 here and leave one behind after Clear.
    EXPECT_EQ(first->GetReferenceCount(), 2u);
    table.Clear();
    EXPECT_EQ(first->GetReferenceCount(), 1u);
    EXPECT_EQ(table.IndexOf(first.GetPointer()), -1);
}

// Builds the expected list by hand and compares it bit for bit with what the table writes. With
// one entry, 4266 gives Integer 0, count 1, Boolean 0, class, 5002, 0. A stored entry at 6250
// gives count 1, Boolean 0, 5001, 0, and a PRC entry at 6300 just count 1 and 5002.
TEST(RkTessellationIndexTableTest, TheListFollowsTheVersionForms) {
    struct Case {
        std::uint32_t version;
        bool stored;
    };
    // The flag Bool stands where the reader takes one: below 4267 and from
    // 6166 to 6299; the leading Integer below 6174.
    for (const Case c : {Case{6250, true}, Case{6300, false}, Case{6250, false}, Case{4266, false}, Case{4267, false},
                         Case{5000, true}, Case{6165, false}, Case{6166, false}}) {
        SCOPED_TRACE(c.version);
        RkSerializationWriteContext context(c.version);
        // The casts give both branches of the conditional one pointer type; without them it would
        // not compile, as the two classes are different.
        RkgCountedPtr<RkMemoryManageableObject> tessellation(
            c.stored ? static_cast<RkMemoryManageableObject*>(new RecordingStored())
                     : static_cast<RkMemoryManageableObject*>(new RecordingPrc()));
        context.Tessellations().Add(tessellation.GetPointer(), 1.0, 1.0, 1.0);
        const auto bits = SerializedBits(context, [&](RkSerialization& s) { context.Tessellations().Write(s); });
        const auto expected = PlainBits([&](RkgSerialization& out) {
            if (c.version < 6174) {
                out.WriteInteger(0);
            }
            out.WriteUnsignedInteger(1);
            if (c.version < 4267 || (c.version >= 6166 && c.version < 6300)) {
                out.WriteBoolean(0);
            }
            // Below 6300 a PRC tessellation goes with its class: the type
            // id itself in these versions.
            if (!c.stored && c.version < 6300) {
                out.WriteUnsignedInteger(tessellation->GetType());
            }
            out.WriteUnsignedInteger(c.stored ? 5001 : 5002);
            // The entry's key, which follows its content below 6261; it is 0 for this single
            // entry.
            if (c.version < 6261) {
                out.WriteUnsignedInteger(0);
            }
        });
        EXPECT_EQ(bits, expected);
    }
}

// References count from 1 and are held as indices from 0, so reference 3 is kept as index 2 and
// reference 0 has no index to map to. A refused link returns 0 and is also counted as a read
// error.
TEST(RkTessellationIndexTableTest, PendingLinksNeedAReferenceAndAnObject) {
    RkTessellationIndexTable table(RkTessellationIndexTable::kRead);
    RkgCountedPtr<RkCurve> a(new RkCurve());
    RkgCountedPtr<RkCurve> b(new RkCurve());
    // The error count runs on across calls, so the test compares against a starting value rather
    // than zero.
    const std::uint64_t traced = palvex::detail::LastReadError().count;
    EXPECT_EQ(table.AddPendingLink(0, a.GetPointer()), 0u);
    EXPECT_EQ(table.AddPendingLink(1, nullptr), 0u);
    EXPECT_EQ(palvex::detail::LastReadError().count, traced + 2);
    EXPECT_EQ(table.AddPendingLink(3, a.GetPointer()), 1u);
    EXPECT_EQ(table.GetPendingLinks().data[0].Index, 2u);
    // No link holds b yet, so there is nothing to replace; the same call with the arguments
    // swapped finds the one link that holds a.
    EXPECT_EQ(table.ReplacePendingObject(b.GetPointer(), a.GetPointer()), 0u);
    EXPECT_EQ(table.ReplacePendingObject(a.GetPointer(), b.GetPointer()), 1u);
    EXPECT_EQ(table.GetPendingLinks().data[0].Item.GetPointer(), b.GetPointer());
    // The replaced link has let go of a, leaving only the local reference.
    EXPECT_EQ(a->GetReferenceCount(), 1u);
    // Nothing under index 2: resolving fails.
    EXPECT_EQ(table.ResolvePendingLinks(1), 0u);
}

// The same empty list is read with and without a link waiting. Reference 1 needs a first entry, so
// with the link the read returns 0 and counts an error; without it the empty list is a success.
TEST(RkTessellationIndexTableTest, TheFixturesEmptyListsReadWithNoTessellation) {
    for (std::uint32_t f : {1u, 2u, 4u}) {
        const auto& fixture = palvex::test::kFixtureSections[f];
        SCOPED_TRACE(fixture.file);
        for (bool withLink : {false, true}) {
            palvex::test::SectionReader reader(fixture.file, fixture.tessellation, fixture.geometry);
            // The section's opening stands before the list in the stream and has to be consumed
            // first, or the list would be read from the wrong place.
            ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, 305));
            RkgCountedPtr<RkCurve> item(new RkCurve());
            RkTessellationIndexTable& table = reader.context.TessellationReferences();
            if (withLink) {
                // The link has to be in the table before the read, since ReadAndConvert is what
                // answers for the links still waiting.
                table.AddPendingLink(1, item.GetPointer());
            }
            // Taken after the opening and the link, so that the comparison below sees just the
            // errors of the list's own read.
            const std::uint64_t traced = palvex::detail::LastReadError().count;
            EXPECT_EQ(table.ReadAndConvert(reader.stream), withLink ? 0u : 1u);
            EXPECT_EQ(table.GetCount(), 0u);
            EXPECT_EQ(palvex::detail::LastReadError().count > traced, withLink);
            if (!withLink) {
                EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
            }
        }
    }
    // The tetra's list holds its mesh, kept in its PRC form by default.
    const auto& tetra = palvex::test::kFixtureSections[0];
    palvex::test::SectionReader reader(tetra.file, tetra.tessellation, tetra.geometry);
    ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, 305));
    RkTessellationIndexTable& table = reader.context.TessellationReferences();
    EXPECT_EQ(table.ReadAndConvert(reader.stream), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    EXPECT_EQ(table.GetCount(), 1u);
    EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
}

// At 4100 the stream holds the leading Integer -7 and the count 2. The first entry is Boolean 1,
// class 0 and key 4; the second is Boolean 0 and the 3D class, after which the data ends. The -7
// and the Boolean 1 differ from the zeros a write puts there.
TEST(RkTessellationIndexTableTest, TheGlobalsListReadsKeysBelow6261AndSkipsTheOldFlags) {
    PlainReader reader(PlainBits([](RkgSerialization& out) {
                           out.WriteInteger(-7);
                           out.WriteUnsignedInteger(2);
                           out.WriteBoolean(1);
                           out.WriteUnsignedInteger(0);
                           out.WriteUnsignedInteger(4);
                           out.WriteBoolean(0);
                           out.WriteUnsignedInteger(kRk3DTessDataType);
                       }),
                       4100);
    RkTessellationIndexTable& table = reader.context.TessellationReferences();
    // The first entry is none under key 4; the second's content read fails.
    EXPECT_EQ(table.Read(reader.stream), 0u);
    // Neither entry is listed: the first has no tessellation and the second is dropped with its
    // failed read.
    EXPECT_EQ(table.GetCount(), 0u);
    EXPECT_EQ(reader.stream.GetStatus(), 1u);
}

// A save lends the stored arrays to the PRC form it writes: the model's
// stored tessellations come out of it byte for byte as they went in.
TEST(RkTessellationIndexTableTest, WritingLeavesStoredTessellationsUnchanged) {
    // Records the requests the writer converts with.
    class Watched : public RkCalcArrayOfSolidFaceTessData {
    public:
        // Notes the request and then hands over to the base class, so the save still does the real
        // conversion on the real arrays.
        std::int32_t MakeTessData(const RkGraphicsRequest& request, RkgCountedPtr<RkBaseTessData>& out) override {
            ++calls;
            keep = request.KeepStoredTessellation;
            perTriangle = request.Flag;
            return RkCalcArrayOfSolidFaceTessData::MakeTessData(request, out);
        }
        int calls = 0;
        // 0xFF is neither 0 nor 1, so a value that was never recorded fails both checks below.
        std::uint32_t keep = 0xFF;
        std::uint32_t perTriangle = 0xFF;
    };
    // Holds the array addresses beside copies of the values. Equal contents in a new buffer would
    // still fail the comparison, so it also catches arrays that were moved out and rebuilt. The
    // addresses are compared, never followed.
    struct Snapshot {
        std::vector<const void*> storage;
        std::vector<float> floats;
        std::vector<std::uint32_t> indices;
        std::vector<std::uint32_t> records;

        explicit Snapshot(const RkStoredSCalcTessData& t)
            : storage{t.coordinates.data, t.normals.data, t.textureCoordinates.data, t.wireIndices.data,
                      t.triangulatedIndices.data} {
            using storedtest::Values;
            for (const auto* array : {&t.coordinates, &t.normals, &t.textureCoordinates}) {
                const std::vector<float> values = Values(*array);
                floats.insert(floats.end(), values.begin(), values.end());
            }
            for (const auto* array : {&t.wireIndices, &t.triangulatedIndices}) {
                const std::vector<std::uint32_t> values = Values(*array);
                indices.insert(indices.end(), values.begin(), values.end());
            }
            // For each face the start offsets and the lengths of its arrays are kept, which shows
            // whether a face still refers to the same stretch of the indices.
            for (std::uint32_t f = 0; f < t.faces.size; ++f) {
                const RkAnySolidFaceTessData& r = t.faces.data[f];
                records.insert(records.end(), {r.usedEntities, r.startTriangulated, r.triangulatedSizes.size,
                                               r.startWire, r.wireSizes.size, r.lineAttributes.size});
            }
        }
        bool operator==(const Snapshot& o) const {
            return storage == o.storage && floats == o.floats && indices == o.indices && records == o.records;
        }
    };
    RkgCountedPtr<RkStoredSCalcTessData> read(new RkStoredSCalcTessData);
    RkgCountedPtr<Watched> gathered(new Watched);
    storedtest::FillTwoFaces(*read);
    storedtest::FillTwoFaces(*gathered);
    // Both snapshots are taken before the first save and serve for every later one, so a change
    // that builds up over several saves would show too.
    const Snapshot readBefore(*read);
    const Snapshot gatheredBefore(*gathered);
    // Counts on across both versions. Two versions with two saves each make four conversions, one
    // per save, so the result of an earlier save is not used again.
    int saves = 0;
    for (const std::uint32_t version : {6300u, RkSerializationWriteContext::kDefaultVersion}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        context.Tessellations().Add(read.GetPointer(), 1.0, 1.0, 1.0);
        context.Tessellations().Add(gathered.GetPointer(), 1.0, 1.0, 1.0);
        // The second save goes through the same context and list, so it meets whatever the first
        // one left behind.
        for (int save = 0; save < 2; ++save) {
            (void)SerializedBits(context, [&](RkSerialization& s) { context.Tessellations().Write(s); });
            ++saves;
            EXPECT_EQ(gathered->calls, saves);
            EXPECT_EQ(gathered->keep, 1u);
            EXPECT_EQ(gathered->perTriangle, 0u);
            EXPECT_TRUE(Snapshot(*read) == readBefore);
            EXPECT_TRUE(Snapshot(*gathered) == gatheredBefore);
        }
    }
}


// A 2 x 2 grid of squares in one face, normals recomputed at a crease angle
// of 25.8419 degrees, as a mesh that asks for them carries it.
RkgCountedPtr<Rk3DTessData> SmallMesh(bool flagged) {
    // The grid has 3 x 3 points, 27 floats in all, and one normal that every corner shares.
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    mesh->SetFlags(RkBaseTessData::kHasFaces);
    mesh->SetCompressedFlag(flagged ? 1 : 0);
    mesh->mustRecalculateNormals = 1;
    mesh->creaseAngle = 25.8419;
    for (std::uint32_t j = 0; j <= 2; ++j) {
        for (std::uint32_t i = 0; i <= 2; ++i) {
            mesh->Coordinates().Append(static_cast<float>(i));
            mesh->Coordinates().Append(static_cast<float>(j));
            mesh->Coordinates().Append(0.0f);
        }
    }
    for (float f : {0.0f, 0.0f, 1.0f}) {
        mesh->normals.Append(f);
    }
    RkFaceTessData face;
    face.usedEntities = 0x0002;
    for (std::uint32_t j = 0; j < 2; ++j) {
        for (std::uint32_t i = 0; i < 2; ++i) {
            // The square's lower left point; a + 1 is to its right, a + 3 above it and a + 4
            // across. For i = j = 1, a is 4 and the triangles are 4, 5, 8 and 4, 8, 7.
            const std::uint32_t a = j * 3 + i;
            for (const std::uint32_t p : {a, a + 1, a + 4, a, a + 4, a + 3}) {
                // Each corner is a pair, normal first and then point. Both are offsets into flat
                // float arrays, not point numbers, hence the factor 3: point 8 is written as 24.
                mesh->triangulatedIndices.Append(0);
                mesh->triangulatedIndices.Append(3 * p);
            }
        }
    }
    // Two triangles for each of the four squares. With three corners of two indices each, that is
    // the 48 indices the tests below expect.
    face.triangulatedSizes.Append(8);
    mesh->faceRecords.Append(face);
    return mesh;
}

// The section's list with 3D meshes: each goes as PRC 173 when the file's
// option or its own flag asks and the version and its factors allow, and
// otherwise plainly after the Boolean 0 where the reader takes one. The
// compressed entity carries the mesh's recalculation byte and its crease
// angle as held.
// The globals list below 6300 carries a PRC tessellation as its class and
// its content: the PRC code is not written after the class, so the list
// reads back whole and what follows it stays in place.
TEST(RkTessellationIndexTableTest, APrcMeshInTheGlobalsListReadsBackWithItsTriangles) {
    // Written straight after the list. A read that took too little or too much would not find this
    // value next.
    constexpr std::uint32_t kAfter = 0x1357;
    // The versions cover the different list layouts: 4300 and 6165 have the leading Integer and no
    // Boolean, 6200 has the Boolean and a key, 6299 the Boolean without a key.
    for (const std::uint32_t version : {4300u, 6165u, 6200u, 6299u}) {
        SCOPED_TRACE(version);
        RkSerializationWriteContext context(version);
        const RkgCountedPtr<Rk3DTessData> mesh = SmallMesh(false);
        context.Tessellations().Add(mesh.GetPointer(), 1.0, 1.0, 1.0);
        PlainReader reader(SerializedBits(context,
                                          [&](RkSerialization& s) {
                                              context.Tessellations().Write(s);
                                              s.WriteUnsignedInteger(kAfter);
                                          }),
                           version);
        RkTessellationIndexTable& table = reader.context.TessellationReferences();
        ASSERT_EQ(table.Read(reader.stream), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        std::uint32_t after = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(after), 1u);
        EXPECT_EQ(after, kAfter);
        ASSERT_EQ(table.GetCount(), 1u);
        RkMemoryManageableObject* const read = table.GetAt(0);
        ASSERT_NE(read, nullptr);
        // The type has to be confirmed before the static_cast below, which checks nothing itself.
        ASSERT_TRUE(read->IsOfType(kRk3DTessDataType));
        EXPECT_EQ(static_cast<Rk3DTessData*>(read)->GetNumberOfTriangles(), mesh->GetNumberOfTriangles());
    }
}

// A mesh whose face names a point its coordinates do not hold is refused by
// the compressed coder and by the plain write after it: the section's
// status says so, whichever form was asked for.
TEST(RkTessellationIndexTableTest, AMeshNoReaderWouldTakeFailsTheSectionInEitherForm) {
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        RkSerializationWriteContext context(8227);
        context.FileInfo().SetTessellationCompressed(compressed);
        RkgCountedPtr<Rk3DTessData> mesh = SmallMesh(false);
        // Element 1 is the point of the first corner. The coordinates hold points 0 to 8, so
        // offset 27 is the first one past their 27 floats.
        mesh->triangulatedIndices.data[1] = 3 * 9;
        context.Tessellations().Add(mesh.GetPointer(), 1.0, 1.0, 1.0);
        EXPECT_NE(StatusAfterWrite(context, [&](RkSerialization& s) { context.Tessellations().Write(s); }), 0u);
        // Point 8, at offset 24, is the last one held. The same mesh in the same list now writes
        // with status 0, so the refusal came from that one index.
        mesh->triangulatedIndices.data[1] = 3 * 8;
        EXPECT_EQ(StatusAfterWrite(context, [&](RkSerialization& s) { context.Tessellations().Write(s); }), 0u);
    }
}

TEST(RkTessellationIndexTableTest, AMeshGoesCompressedWhereItAsksAndCanBeRead) {
    struct Case {
        const char* name;
        std::uint32_t version;
        bool option;
        bool flagged;
        double unit;
        bool compressed;
    };
    // The rows come in contrasts: 7031 and 7030 stand on either side of the version limit, and the
    // last row differs from the first just in its unit factor. At 6250 the mesh's own flag does
    // not lead to the compressed form.
    const Case cases[] = {
        {"the file's option", 8227, true, false, 1.0, true},
        {"the mesh's flag", 8227, false, true, 1.0, true},
        {"neither", 8227, false, false, 1.0, false},
        {"the option at 7031", 7031, true, false, 1.0, true},
        {"the option below the centre's version", 7030, true, false, 1.0, false},
        {"the flag where the list has its Boolean", 6250, false, true, 1.0, false},
        {"a unit factor of 1e-13", 8227, true, false, 1e-13, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkSerializationWriteContext context(c.version);
        context.FileInfo().SetTessellationCompressed(c.option);
        RkgCountedPtr<Rk3DTessData> mesh = SmallMesh(c.flagged);
        context.Tessellations().Add(mesh.GetPointer(), 1.0, 1.0, c.unit);
        const auto bits = SerializedBits(context, [&](RkSerialization& s) { context.Tessellations().Write(s); });
        // The current mesh pools must be unset again after a write, whichever form the mesh took.
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        PlainReader reader(bits, c.version);
        RkDeserialization& in = reader.stream;
        std::uint32_t count = 0;
        ASSERT_NE(in.ReadUnsignedInteger(count), 0u);
        ASSERT_EQ(count, 1u);
        if (c.version >= 6166 && c.version < 6300) {
            // Starts at 1, so the 0 checked below must come from the stream.
            std::uint8_t flag = 1;
            ASSERT_NE(in.ReadBool(flag), 0u);
            EXPECT_EQ(flag, 0);
        }
        if (c.compressed) {
            std::uint32_t code = 0;
            // ReadCompressedTess3D starts at the body, so the code is taken here first.
            // ReadPRCTessellation in the other branch reads the code itself and must be given the
            // stream before it.
            ASSERT_NE(in.ReadUnsignedInteger(code), 0u);
            ASSERT_EQ(code, 173u);
            Rk3DTessData back;
            ASSERT_EQ(ReadCompressedTess3D(in, back), 0);
            EXPECT_EQ(back.mustRecalculateNormals, 1);
            // Compared exactly: the angle has to come back as the same double, without rounding on
            // the way.
            EXPECT_EQ(back.creaseAngle, 25.8419);
            ASSERT_EQ(back.faceRecords.size, 1u);
            // The top two bits of the size word are masked off, and the count is compared in the
            // low 30.
            EXPECT_EQ(back.faceRecords.data[0].triangulatedSizes.data[0] & 0x3FFFFFFFu, 8u);
        } else if (c.version >= 6300) {
            RkgCountedPtr<RkMemoryManageableObject> back;
            ASSERT_EQ(ReadPRCTessellation(in, 0, back), 1u);
            ASSERT_TRUE(back);
            ASSERT_TRUE(back->IsOfType(kRk3DTessDataType));
            EXPECT_EQ(static_cast<Rk3DTessData&>(*back).triangulatedIndices.size, 48u);
        }
        EXPECT_EQ(in.GetStatus(), 0u);
    }
}

// The factors are the tessellation's own: one whose unit factor is too
// small goes plainly, the next one compressed.
TEST(RkTessellationIndexTableTest, EachMeshIsWrittenAtItsOwnFactors) {
    // The option is on for the whole file, so the unit factor alone decides the form. The failing
    // mesh comes first to show that its plain form does not carry over to the next one.
    RkSerializationWriteContext context(8227);
    context.FileInfo().SetTessellationCompressed(true);
    RkgCountedPtr<Rk3DTessData> tiny = SmallMesh(false);
    RkgCountedPtr<Rk3DTessData> plain = SmallMesh(false);
    context.Tessellations().Add(tiny.GetPointer(), 1.0, 1.0, 1e-13);
    context.Tessellations().Add(plain.GetPointer(), 1.0, 1.0, 1.0);
    const auto bits = SerializedBits(context, [&](RkSerialization& s) { context.Tessellations().Write(s); });
    PlainReader reader(bits, 8227);
    RkDeserialization& in = reader.stream;
    std::uint32_t count = 0;
    ASSERT_NE(in.ReadUnsignedInteger(count), 0u);
    ASSERT_EQ(count, 2u);
    RkgCountedPtr<RkMemoryManageableObject> first;
    // Takes the whole first entry with its code. At 8227 no Boolean or key stands between entries,
    // so the next number read is the second mesh's code.
    ASSERT_EQ(ReadPRCTessellation(in, 0, first), 1u);
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->IsOfType(kRk3DTessDataType));
    std::uint32_t code = 0;
    ASSERT_NE(in.ReadUnsignedInteger(code), 0u);
    EXPECT_EQ(code, 173u);
    Rk3DTessData second;
    EXPECT_EQ(ReadCompressedTess3D(in, second), 0);
}

}  // namespace

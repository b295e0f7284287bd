// The PRC 3D tessellation and its face records in the stream: the version
// gates, normals stripped and rebuilt, the vertex colour block, the common
// part's values, and damaged streams that must end as read errors.

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <tuple>
#include <vector>

#include "rkgeom/stream/RkgDeserialization.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/tessellation/PrcTessellationValues.h"
#include "session/RkStepSession.h"
#include "support/CountingAllocator.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcTessTestDecoder.h"
#include "support/SessionTest.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "visual/RkRgbColors.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::DecodedTess3D;
using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Written straight after an entity and read back after it. A reader that stops short or runs on
// lands on other bits and misses this value, so it proves the length read as well as the content.
constexpr std::uint32_t kSentinel = 0xABCDu;
// An angle in degrees with no exact binary form. It travels as a double, so the tests can compare
// its bits; a detour through float would change them.
constexpr double kCrease = 25.8419;

// The tetrahedron of the fixture files: triangles (0,2,1), (0,1,3), (0,3,2),
// (1,2,3), each with its flat normal in every corner's normal slot.
RkgCountedPtr<Rk3DTessData> Tetra(std::uint8_t mustRecalculate, std::uint16_t style = 0xFFFF) {
    // A fresh mesh is built on every call, so a test may spoil or extend its copy without touching
    // another one.
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f}) {
        mesh->Coordinates().Append(v);
    }
    const float s = static_cast<float>(1.0 / std::sqrt(3.0));
    // Four normals of three floats each, in the order of the triangles below: triangle t has its
    // normal at offset 3 * t.
    for (float v : {0.f, 0.f, -1.f, 0.f, -1.f, 0.f, -1.f, 0.f, 0.f, s, s, s}) {
        mesh->normals.Append(v);
    }
    // Indices are offsets into the flat coordinate array, not point numbers, so point 2 is written
    // as 6 and point 3 as 9. An index that is no multiple of 3 would start between two points.
    const std::uint32_t points[4][3] = {{0, 6, 3}, {0, 3, 9}, {0, 9, 6}, {3, 6, 9}};
    for (std::uint32_t t = 0; t < 4; ++t) {
        for (std::uint32_t c = 0; c < 3; ++c) {
            // Every corner takes two entries, the normal offset first and the point offset second.
            // Triangle 1 becomes 3,0, 3,3, 3,9. PointSlots and the stripped layout depend on this
            // order.
            mesh->triangulatedIndices.Append(3 * t);
            mesh->triangulatedIndices.Append(points[t][c]);
        }
    }
    RkFaceTessData face;
    face.usedEntities = FaceTessTriangle;
    // The size counts triangles, not entries: 4 triangles of 3 corners with 2 entries each cover
    // the 24 indices appended above.
    face.triangulatedSizes.Append(4);
    // 0xFFFF stands for no style. The attribute list then stays empty, which also decides whether
    // the face's behaviour is written.
    if (style != 0xFFFF) {
        face.lineAttributes.Append(style);
    }
    mesh->faceRecords.Append(face);
    mesh->mustRecalculateNormals = mustRecalculate;
    mesh->creaseAngle = kCrease;
    return mesh;
}

// The preparation must run on the same context before the body is written. The caller's mesh has
// to be one that can be written, because a refused write is a failed expectation here; tests that
// want a refusal call WritePRC themselves.
std::vector<std::uint8_t> WriteMesh(PrcEntityWriter& writer, Rk3DTessData& mesh) {
    mesh.PrepareWritePRC(writer.context);
    return palvex::test::WriteInFileStructure(writer, [&](RkSerialization& s) {
        EXPECT_EQ(mesh.WritePRC(s), 1u);
        s.WriteUnsignedInteger(kSentinel);
    });
}

// Reads the 172 after its code; the sentinel must follow when it succeeds.
std::uint32_t ReadMesh(PrcEntityReader& reader, Rk3DTessData& out) {
    // The code is consumed here because ReadPRC starts behind it. The checks are EXPECT and not
    // ASSERT, since a fatal assertion cannot return from a function with a result.
    std::uint32_t code = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(code, 172u);
    const std::uint32_t result = out.ReadPRC(reader.stream);
    // After a failed read the position in the stream means nothing, so the sentinel is looked for
    // after success alone. The result goes back to the caller, who decides whether failure was
    // expected.
    if (result == 1) {
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, kSentinel);
    }
    return result;
}

bool Decode(const std::vector<std::uint8_t>& bytes, std::uint32_t version, DecodedTess3D& out) {
    // This starts at the first byte, so the decoder takes the entity code itself, unlike ReadPRC.
    // The sentinel is tried only once decoding has succeeded, and a missing one makes the whole
    // result false.
    RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t next = 0;
    return palvex::test::DecodeTess3D(in, version, out) && in.ReadUnsignedInteger(next) == 1 && next == kSentinel;
}

// Copies into a vector so that whole arrays compare with == and print on failure. Float equality
// is meant here: values that travelled unchanged must be equal.
std::vector<float> Floats(const RkgArray<float>& a) { return std::vector<float>(a.data, a.data + a.size); }
std::vector<std::uint32_t> Words(const RkgArray<std::uint32_t>& a) {
    return std::vector<std::uint32_t>(a.data, a.data + a.size);
}

// The normal each triangle's corners address, per triangle.
std::vector<std::vector<float>> CornerNormals(const Rk3DTessData& mesh) {
    // Corners are appended flat, three entries in a row for each triangle, so the tetrahedron
    // gives 12 entries. Two meshes can then be compared even if their normals are stored in a
    // different order.
    std::vector<std::vector<float>> out;
    // Walks the first face record only; meshes with more faces are not covered by this helper.
    RkTessDataIteratorTriangleNormal it(mesh.faceRecords.data[0], mesh, RkTessDataIterator::kNoStyle, 1);
    std::uint32_t values[6];
    while (it.GetNext(values) == 0) {
        for (int c = 0; c < 3; ++c) {
            // The iterator hands out the normal second in each pair, the reverse of
            // triangulatedIndices, where the normal slot comes first.
            const std::uint32_t n = values[2 * c + 1];
            EXPECT_LE(n + 3, mesh.normals.size);
            // The expectation above does not stop the loop, so this guard keeps a bad index from
            // reading past the array. The corner is then left out, and the caller's size
            // comparison fails too.
            if (n + 3 <= mesh.normals.size) {
                out.push_back({mesh.normals.data[n], mesh.normals.data[n + 1], mesh.normals.data[n + 2]});
            }
        }
    }
    return out;
}

// The point slots of the full layout: every odd entry of the triangle kind.
std::vector<std::uint32_t> PointSlots(const RkgArray<std::uint32_t>& indices) {
    std::vector<std::uint32_t> out;
    // Starts at 1 and steps by 2 because the layout is normal, point, normal, point. For 0,0, 0,6,
    // 0,3 the result is 0, 6, 3. Strips written with the same pairs work as well.
    for (std::uint32_t i = 1; i < indices.size; i += 2) {
        out.push_back(indices.data[i]);
    }
    return out;
}

// Adds nothing to SessionTest; it gives the suite its name and its session. The tests of plain
// values further down use TEST and do without one.
class PrcTessellationTest : public palvex::test::SessionTest {};

// Write at each gate, check the stream with the independent decoder, read
// back with the library.
TEST_F(PrcTessellationTest, VersionGatesShapeTheStreamAndTheReadFollowsThem) {
    // One row is one version together with one recalculation setting. The three booleans say which
    // parts the stream must hold, and flagsRead what the reader must make of them.
    struct Row {
        std::uint32_t version;
        std::uint8_t recalculate;
        std::uint8_t flags;  // has faces / has loops written
        bool loopsInStream;
        bool blockInStream;
        bool stripped;
        // Differs from flags only where the stream has no has-loops field: the reader then takes
        // loops to be present exactly when faces are.
        std::uint8_t flagsRead;
    };
    // The rows sit on both sides of each gate. 7038 has no has-loops flag and 7039 has it; from
    // 7047 the recalculation block appears and the crease angle leaves the end of the stream.
    // Normals are stripped only where that block exists and recalculation is set, so 7038 with
    // recalculation still carries them in full.
    const Row rows[] = {
        {7038, 0, RkBaseTessData::kHasFaces, false, false, false,
         RkBaseTessData::kHasFaces | RkBaseTessData::kHasLoops},
        {7038, 1, 0, false, false, false, 0},
        {7039, 0, RkBaseTessData::kHasLoops, true, false, false, RkBaseTessData::kHasLoops},
        {7047, 0, RkBaseTessData::kHasFaces, true, true, false, RkBaseTessData::kHasFaces},
        {7047, 1, 0, true, true, true, 0},
        {8227, 1, RkBaseTessData::kHasFaces, true, true, true, RkBaseTessData::kHasFaces},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.version << " recalc " << int(row.recalculate));
        RkgCountedPtr<Rk3DTessData> mesh = Tetra(row.recalculate);
        mesh->SetFlags(row.flags);
        PrcEntityWriter writer(row.version);
        const std::vector<std::uint8_t> bytes = WriteMesh(writer, *mesh);

        DecodedTess3D decoded;
        ASSERT_TRUE(Decode(bytes, row.version, decoded));
        // The optionals of the decoder tell a field that is absent from one that is present and
        // zero, which is what a version gate is about.
        EXPECT_EQ(decoded.hasLoops.has_value(), row.loopsInStream);
        EXPECT_EQ(decoded.mustRecalculate.has_value(), row.blockInStream);
        EXPECT_EQ(decoded.creaseAtEnd.has_value(), !row.blockInStream);
        // From 7047 the crease angle travels only with the recalculation.
        const bool creaseTravels = !row.blockInStream || row.recalculate != 0;
        EXPECT_EQ(decoded.creaseAtEnd.has_value() || decoded.creaseInBlock.has_value(), creaseTravels);
        // Takes the angle from whichever place held it, and -1.0 if neither did. The 7047 row
        // without recalculation is the case that ends at -1.0.
        const double crease = decoded.creaseAtEnd.value_or(decoded.creaseInBlock.value_or(-1.0));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(crease), std::bit_cast<std::uint64_t>(creaseTravels ? kCrease : -1.0));
        // The 12 are floats, four normals of three. A stripped stream holds no normals at all, and
        // its index list shrinks from 24 entries to the 12 point slots.
        EXPECT_EQ(decoded.normals.size(), row.stripped ? 0u : 12u);
        EXPECT_EQ(decoded.triangulated.size(), row.stripped ? 12u : 24u);
        if (row.stripped) {
            EXPECT_EQ(decoded.triangulated, (std::vector<std::uint32_t>{0, 6, 3, 0, 3, 9, 0, 9, 6, 3, 6, 9}));
        }

        PrcEntityReader reader(bytes, row.version);
        // A new object for every row, so nothing read at one version can hide a field missing at
        // the next.
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        // Below 7047 the stream has no such byte: what the object holds stays.
        back->mustRecalculateNormals = 1;
        ASSERT_EQ(ReadMesh(reader, *back), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        EXPECT_EQ(back->GetFlags(), row.flagsRead);
        EXPECT_EQ(back->mustRecalculateNormals, row.blockInStream ? row.recalculate : 1);
        // Where no angle travels, the mesh read must hold -1.0. For the other rows the double must
        // come back bit for bit, not just nearly equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(back->creaseAngle),
                  std::bit_cast<std::uint64_t>(creaseTravels ? kCrease : -1.0));
        EXPECT_EQ(Floats(back->Coordinates()), Floats(mesh->Coordinates()));
        ASSERT_EQ(back->faceRecords.size, 1u);
        EXPECT_EQ(Words(back->faceRecords.data[0].triangulatedSizes), std::vector<std::uint32_t>{4});
        // Also holds for stripped rows: the reader puts a normal slot back in front of each of the
        // 12 points, giving 24 entries again.
        ASSERT_EQ(back->triangulatedIndices.size, 24u);
        EXPECT_EQ(PointSlots(back->triangulatedIndices), PointSlots(mesh->triangulatedIndices));
        // A rebuilt normal array may order its normals differently, so raw indices and normals are
        // compared only where they travelled. Stripped rows are judged corner by corner below.
        if (!row.stripped) {
            EXPECT_EQ(Words(back->triangulatedIndices), Words(mesh->triangulatedIndices));
            EXPECT_EQ(Floats(back->normals), Floats(mesh->normals));
        }
        // Recomputed or kept, every corner addresses its triangle's flat
        // normal: the tetrahedron's edges are all creases at 25.8 degrees.
        const std::vector<std::vector<float>> expected = CornerNormals(*mesh);
        const std::vector<std::vector<float>> got = CornerNormals(*back);
        // Must be fatal, because the loop below indexes both lists with one counter.
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                // The tolerance is for recomputed normals: 1/sqrt(3) need not come out of the
                // rebuild with the same last bit as the constant in Tetra.
                EXPECT_NEAR(got[i][k], expected[i][k], 1e-6) << i;
            }
        }
    }
}

// A plain stream has no read context, so no file version is known. The read still goes through the
// fields and fails afterwards, with both a 0 result and a status on the stream.
TEST_F(PrcTessellationTest, WithoutAReadContextTheReadFailsAtItsSchemaStep) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(0);
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = WriteMesh(writer, *mesh);
    // The same bytes that a PrcEntityReader would take; the missing context is the only
    // difference, so the failure cannot come from the data.
    RkDeserialization plain(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    std::uint32_t code = 0;
    ASSERT_EQ(plain.ReadUnsignedInteger(code), 1u);
    RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
    EXPECT_EQ(back->ReadPRC(plain), 0u);
    EXPECT_NE(plain.GetStatus(), 0u);
    // Version 0: no has-loops, the crease angle last; the points were read.
    EXPECT_EQ(back->Coordinates().size, 12u);
}

TEST_F(PrcTessellationTest, FloatsTravelAsDoublesAndComeBackBitIdentical) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(0);
    // 0.1f is rounded already, -3.5f is exact and 1e-30f is very small. Together they would show a
    // lost bit, a lost sign or a flush to zero.
    const float values[] = {0.1f, -3.5f, 1e-30f};
    for (std::uint32_t i = 0; i < 3; ++i) {
        // Only the first three entries of each array change. Recalculation is off in this mesh, so
        // the altered normals are written as they stand and not rebuilt.
        mesh->Coordinates().data[i] = values[i];
        mesh->normals.data[i] = values[i];
        mesh->textureCoordinates.Append(values[i]);
    }
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = WriteMesh(writer, *mesh);
    DecodedTess3D decoded;
    ASSERT_TRUE(Decode(bytes, 8227, decoded));
    PrcEntityReader reader(bytes, 8227);
    RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
    ASSERT_EQ(ReadMesh(reader, *back), 1u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Widened exactly in the stream.
        EXPECT_EQ(decoded.coordinates[i], static_cast<double>(values[i]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->Coordinates().data[i]), std::bit_cast<std::uint32_t>(values[i]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->normals.data[i]), std::bit_cast<std::uint32_t>(values[i]));
        EXPECT_EQ(std::bit_cast<std::uint32_t>(back->textureCoordinates.data[i]),
                  std::bit_cast<std::uint32_t>(values[i]));
    }
}

TEST(PrcTessellationValues, DoublesNarrowToTheNearestFloatAndBeyondTheRangeToInfinity) {
    // The largest float is 2^128 - 2^104, and floats of that size lie 2^104 apart. Adding 2^102
    // goes a quarter step beyond it, so rounding to nearest comes back to FLT_MAX, while 1e39 lies
    // far outside and gives infinity. 1 + 1e-12 is well under half a float step from 1 and becomes
    // 1.
    struct Case {
        double in;
        float out;
    } const cases[] = {
        {0.1, 0.1f},
        {1.0 + 1e-12, 1.0f},
        {-3.5, -3.5f},
        // Just above the largest float, nearer to it than to the next step.
        {static_cast<double>(FLT_MAX) + std::ldexp(1.0, 102), FLT_MAX},
        {1e39, INFINITY},
        {-1e300, -INFINITY},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        // Comparing bits tells apart neighbouring floats and signs that a tolerance would let
        // through.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(palvex::detail::NarrowToFloat(c.in)), std::bit_cast<std::uint32_t>(c.out));
    }
    // Kept out of the table because a NaN may carry different payload bits; being NaN is all that
    // is asked.
    EXPECT_TRUE(std::isnan(palvex::detail::NarrowToFloat(NAN)));
}

// The colour block alone: byte arrays of several sizes, RGB and RGBA.
struct Token {
    // Chooses the call that must read this token back, ReadBool or ReadCharacter. The two are
    // coded differently, so the expected stream has to name the kind as well as the value.
    bool boolean;
    std::uint8_t value;
};
// B is the marker in front of each colour after the first, 1 for a repeat of the colour before it
// and 0 for a new colour; C is one component byte.
constexpr Token B(std::uint8_t v) { return {true, v}; }
constexpr Token C(std::uint8_t v) { return {false, v}; }

TEST(PrcTessellationValues, VertexColourBlockCodesRepeatsAsOneBoolean) {
    // The colours include the leading flag byte, which never appears in the expected tokens. The
    // caller passes the component count separately, and written is the result WriteVertexColors
    // must give.
    struct Case {
        const char* name;
        std::uint32_t components;
        std::vector<std::uint8_t> colours;  // byte 0 the flag
        std::vector<Token> stream;
        std::uint32_t written;
    };
    // In the first case 1,2,3 is written in full without a marker. The second colour repeats it
    // and costs only B(1), 9,9,9 is new and takes B(0) with its three bytes, and the last one is
    // B(1) again. In the RGBA case alpha alone differs, 8 against 0, and that is enough for all
    // four components to be written again.
    const Case cases[] = {
        {"four RGB in two runs", 3, {0, 1, 2, 3, 1, 2, 3, 9, 9, 9, 9, 9, 9},
         {C(1), C(2), C(3), B(1), B(0), C(9), C(9), C(9), B(1)}, 1},
        {"two RGBA differing in alpha", 4, {1, 5, 6, 7, 8, 5, 6, 7, 0},
         {C(5), C(6), C(7), C(8), B(0), C(5), C(6), C(7), C(0)}, 1},
        {"one colour", 3, {0, 4, 5, 6}, {C(4), C(5), C(6)}, 1},
        {"a trailing partial colour is not written", 3, {0, 4, 5, 6, 7, 8}, {C(4), C(5), C(6)}, 1},
        {"no whole colour", 3, {0, 4, 5}, {}, 0},
        {"flag byte only", 4, {1}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgArray<std::uint8_t> colours;
        for (std::uint8_t b : c.colours) {
            colours.Append(b);
        }
        std::uint32_t written = 0;
        PrcEntityWriter writer(8227);
        const std::vector<std::uint8_t> bytes = writer.Write([&](RkSerialization& s) {
            written = WriteVertexColors(s, c.components, colours);
            // With the sentinel directly behind the block, the cases without a whole colour also
            // prove that not a single bit was written for them.
            s.WriteUnsignedInteger(kSentinel);
        });
        EXPECT_EQ(written, c.written);
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        for (const Token& t : c.stream) {
            std::uint8_t value = 0;
            // Fatal, because once one token has the wrong kind the tokens behind it are read from
            // shifted bits and would only add noise.
            ASSERT_EQ(t.boolean ? in.ReadBool(value) : in.ReadCharacter(value), 1u);
            EXPECT_EQ(value, t.value);
        }
        std::uint32_t next = 0;
        EXPECT_EQ(in.ReadUnsignedInteger(next), 1u);
        EXPECT_EQ(next, kSentinel);
        // There is nothing to read back here: a reader asked for a block without a whole colour
        // refuses it, as the next test shows.
        if (c.written == 0) {
            continue;
        }
        // Read back into an array sized for the whole colours written.
        const std::uint32_t whole = (colours.size - 1) / c.components * c.components + 1;
        RkgArray<std::uint8_t> back(whole);
        // The flag is not part of the block, so it is set by hand before the whole range is
        // compared.
        back.data[0] = colours.data[0];
        // A second stream over the same bytes, since the first one has already moved past the
        // block.
        RkgDeserialization again(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        ASSERT_EQ(ReadVertexColors(again, c.components, back), 1u);
        EXPECT_EQ(std::memcmp(back.data, colours.data, whole), 0);
    }
}

TEST(PrcTessellationValues, AColourBlockWithNoWholeColourIsARefusedReadThatWritesNothing) {
    // Eight bytes are more than one RGBA colour needs, so the refusal must come from the size of
    // the target array and not from a stream that runs out.
    const std::vector<std::uint8_t> bytes = palvex::test::PrcEntityWriter(8227).Write([](RkSerialization& s) {
        for (int i = 0; i < 8; ++i) {
            s.WriteCharacter(200);
        }
    });
    // Size 1 is the flag byte alone, and size 3 leaves two bytes where one RGBA colour needs four.
    for (std::uint32_t size : {1u, 3u}) {
        SCOPED_TRACE(size);
        RkgArray<std::uint8_t> colours(size);
        colours.data[0] = 0;
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        EXPECT_EQ(ReadVertexColors(in, 4, colours), 0u);
        EXPECT_EQ(in.GetStatus(), kRkgInputDamaged);
        // The stream holds only the value 200, so a component byte that slipped through before the
        // refusal would show here.
        for (std::uint32_t i = 1; i < size; ++i) {
            EXPECT_EQ(colours.data[i], 0u);
        }
    }
}

// Face records through the mesh: colours, line attributes and behaviour.
TEST_F(PrcTessellationTest, FaceRecordsCarryTheirFieldsAndOnlyWholeColourBlocks) {
    RkStepSession& session = palvex::detail::RequireSession();
    RkCategory1LineStyle red;
    // A style of its own gives the face an attribute that the session knows and the writer can
    // number for the file.
    red.SetLineColorIndex(session.Colors().StoreColor(1.0f, 0.0f, 0.0f));
    // This is the session's index. The file uses its own numbering, so the two need not agree; the
    // reader's remap table further down connects them.
    const std::uint16_t style = session.LineStyles().FindOrAdd(red, nullptr);
    // One row sets up one face. colourBytes counts the flag byte too, so RGB for all corners is 1
    // + 12 * 3 = 37.
    struct Case {
        const char* name;
        std::uint16_t style;
        std::uint16_t behaviour;
        std::uint32_t colourBytes;  // 0: none
        std::uint8_t rgba;
        bool colouredInStream;
    };
    // The face has 4 triangles and so 12 corners. A colour block is written when there is a colour
    // for each of them, 37 bytes in RGB or 49 in RGBA. With 1, 2 or 34 bytes it is left out and
    // the face still writes. The behaviour field depends only on there being a line attribute.
    const Case cases[] = {
        {"no line attribute: no behaviour field", 0xFFFF, 7, 0, 0, false},
        {"a line attribute and its behaviour", style, 7, 0, 0, false},
        {"one byte of colours", style, 1, 1, 0, false},
        {"two bytes: no whole colour", style, 1, 2, 0, false},
        {"RGB per corner", style, 1, 1 + 12 * 3, 0, true},
        {"RGBA per corner", 0xFFFF, 1, 1 + 12 * 4, 1, true},
        {"RGB for fewer corners than the face has", style, 1, 1 + 11 * 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<Rk3DTessData> mesh = Tetra(0, c.style);
        RkFaceTessData& face = mesh->faceRecords.data[0];
        face.behaviour = c.behaviour;
        // One closed wire over the four points, after one unused entry.
        for (std::uint32_t w : {0u, 0u, 3u, 6u, 9u}) {
            mesh->wireIndices.Append(w);
        }
        // The wire starts behind the unused entry. A reader or writer that ignored startWire would
        // pick up the wrong run of points.
        face.startWire = 1;
        // The closing flag shares one word with the number of points, so the stored value is not a
        // plain count; IsWireClosing separates the flag again after the read.
        face.wireSizes.Append(FaceTessWireClosing | 4);
        for (std::uint32_t i = 0; i < c.colourBytes; ++i) {
            // Byte 0 is the RGB or RGBA flag. The others change every third byte but are shifted
            // against the colours by one: RGB colours come out as 1,1,11, then 11,11,21, so
            // neighbours differ and all components must travel. The largest value, 161 at byte 48,
            // still fits a byte.
            face.vertexColors.Append(static_cast<std::uint8_t>(i == 0 ? c.rgba : (i / 3) * 10 + 1));
        }
        PrcEntityWriter writer(8227);
        const std::vector<std::uint8_t> bytes = WriteMesh(writer, *mesh);
        DecodedTess3D decoded;
        ASSERT_TRUE(Decode(bytes, 8227, decoded));
        ASSERT_EQ(decoded.faces.size(), 1u);
        const palvex::test::DecodedTessFace& written = decoded.faces[0];
        EXPECT_EQ(written.lineAttributes.size(), c.style == 0xFFFF ? 0u : 1u);
        if (c.style != 0xFFFF) {
            EXPECT_EQ(written.lineAttributes[0], 1u);  // the first style of the file, biased
        }
        // A behaviour without a line attribute has no place in the stream, so the 7 set in the
        // first row is not written.
        EXPECT_EQ(written.behaviour.has_value(), c.style != 0xFFFF);
        EXPECT_EQ(written.hasColours, c.colouredInStream);
        EXPECT_EQ(written.startWire, 1u);
        EXPECT_EQ(written.wireSizes, std::vector<std::uint32_t>{FaceTessWireClosing | 4});

        PrcEntityReader reader(bytes, 8227);
        // Stands in for the style table a full file read would have filled. The stream holds 1,
        // which without its bias is entry 0 of this list, and that entry is the session's style.
        reader.context.GraphicsRemap().LineStyles.Append(style);
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        ASSERT_EQ(ReadMesh(reader, *back), 1u);
        const RkFaceTessData& read = back->faceRecords.data[0];
        EXPECT_EQ(read.lineAttributes.size, face.lineAttributes.size);
        if (read.lineAttributes.size == 1) {
            EXPECT_EQ(read.lineAttributes.data[0], style);
        }
        // In the first row the 7 did not travel and the record comes back with its default, 1.
        // That is why the row uses 7: with 1 the loss would not show.
        EXPECT_EQ(read.behaviour, c.style != 0xFFFF ? c.behaviour : 1);
        EXPECT_EQ(read.startWire, 1u);
        ASSERT_EQ(read.wireSizes.size, 1u);
        EXPECT_EQ(read.IsWireClosing(0), true);
        EXPECT_EQ(Words(back->wireIndices), Words(mesh->wireIndices));
        if (c.colouredInStream) {
            ASSERT_EQ(read.vertexColors.size, face.vertexColors.size);
            EXPECT_EQ(std::memcmp(read.vertexColors.data, face.vertexColors.data, face.vertexColors.size), 0);
        } else {
            // A block that was left out comes back as an empty array, without even the flag byte.
            EXPECT_EQ(read.vertexColors.size, 0u);
        }
    }
}

// Stream builders in the 172 layout at 8227, for the damage and unknown rows.
struct MeshStream {
    // Recalculation is on by default, so the stream is in the stripped layout: it has no normals,
    // and the index list below holds points only.
    std::uint8_t recalculate = 1;
    std::vector<std::uint32_t> indices{0, 6, 3, 0, 3, 9, 0, 9, 6, 3, 6, 9};
    // A replaceable writer for the whole face section, count included. The default describes one
    // face that fits the default indices, so a test that swaps it controls exactly what is wrong.
    std::function<void(RkSerialization&)> faces = [](RkSerialization& s) {
        s.WriteUnsignedInteger(1);
        s.WriteUnsignedInteger(174);
        s.WriteUnsignedInteger(0);  // line attributes
        s.WriteUnsignedInteger(0);  // start wire
        s.WriteUnsignedInteger(0);  // wire sizes
        s.WriteUnsignedInteger(FaceTessTriangle);
        // Start of the face's entries in the triangulated indices; the next two values are a list
        // of one size, 4 triangles.
        s.WriteUnsignedInteger(0);
        s.WriteUnsignedInteger(1);
        s.WriteUnsignedInteger(4);
        s.WriteUnsignedInteger(0);  // texture indices
        // No colour block. As the face has no line attribute either, no behaviour follows and the
        // record ends here.
        s.WriteBool(0);
    };
    // Counts single coordinates, not points. It is written as it stands, so a test can claim more
    // than the stream holds.
    std::uint32_t pointCount = 12;

    std::vector<std::uint8_t> Bytes() const {
        return PrcEntityWriter(8227).Write([&](RkSerialization& s) {
            s.WriteUnsignedInteger(172);
            s.WriteBool(0);
            s.WriteUnsignedInteger(pointCount);
            const double p[12] = {0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
            // The second bound keeps the loop inside the array and the stream small when
            // pointCount is made huge: the count is written, but at most 12 doubles follow it.
            for (std::uint32_t i = 0; i < pointCount && i < 12; ++i) {
                s.WriteDouble(p[i]);
            }
            s.WriteBool(0);
            s.WriteBool(0);
            s.WriteBool(recalculate);
            // The crease angle travels only with recalculation, so a reader that expected it
            // regardless would go out of step here.
            if (recalculate != 0) {
                s.WriteCharacter(0);
                s.WriteDouble(kCrease);
            }
            // The normals and the wire indices, both empty.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(indices.size()));
            for (std::uint32_t v : indices) {
                s.WriteUnsignedInteger(v);
            }
            faces(s);
            // No texture coordinates, the last field of the mesh. The sentinel after it lies
            // outside the entity.
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(kSentinel);
        });
    }
};

TEST_F(PrcTessellationTest, AnUnknownFaceCodeThatTheSchemaPassesOverKeepsADefaultRecord) {
    MeshStream stream;
    // Recalculation is switched off along with the indices, so the read does not rebuild normals
    // over an index list that is meant to stay as it was.
    stream.recalculate = 0;
    stream.indices.clear();
    stream.faces = [](RkSerialization& s) {
        s.WriteUnsignedInteger(2);
        // The unknown code stands first, so the known face behind it can be read properly only if
        // the reader passed over exactly this one.
        s.WriteUnsignedInteger(999);
        s.WriteUnsignedInteger(174);
        // One line attribute (none), no wires, no entities, then behaviour 5.
        for (std::uint32_t v : {1u, 0u, 0u, 0u, 0u, 0u, 0u, 0u}) {
            s.WriteUnsignedInteger(v);
        }
        s.WriteBool(0);
        // Present because the face has a line attribute, even though that attribute is the none
        // value.
        s.WriteUnsignedInteger(5);
    };
    PrcEntityReader reader(stream.Bytes(), 8227);
    RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
    // An empty index list leaves what the object held.
    back->triangulatedIndices.Append(42);
    ASSERT_EQ(ReadMesh(reader, *back), 1u);
    ASSERT_EQ(back->faceRecords.size, 2u);
    // The record for the unknown face is still there with its default values. Dropping it would
    // shift the numbers of the faces behind it.
    EXPECT_EQ(back->faceRecords.data[0].usedEntities, 0u);
    EXPECT_EQ(back->faceRecords.data[0].behaviour, 1u);
    EXPECT_EQ(back->faceRecords.data[1].behaviour, 5u);
    ASSERT_EQ(back->faceRecords.data[1].lineAttributes.size, 1u);
    // The stream's 0 is the biased form of no style and must come back as 0xFFFF, not as style 0.
    EXPECT_EQ(back->faceRecords.data[1].lineAttributes.data[0], 0xFFFFu);
    EXPECT_EQ(Words(back->triangulatedIndices), std::vector<std::uint32_t>{42});
    // The order in which the schema step saw the entities. 171 is never written as a code in this
    // stream, yet the common part has its own step before the faces; the mesh's step comes after
    // them.
    EXPECT_EQ(reader.stream.codes, (std::vector<std::uint32_t>{171, 999, 174, 172}));
}

TEST_F(PrcTessellationTest, DamagedStreamsEndAsReadErrorsWithNothingLeaked) {
    // Each case changes one thing in a stream that is otherwise readable, so the error can be put
    // down to that change.
    struct Case {
        const char* name;
        std::function<void(MeshStream&)> damage;
    };
    const Case cases[] = {
        {"a stripped index array shorter than its data slots",
         [](MeshStream& m) { m.indices.resize(9); }},
        {"optimised vertex colours",
         [](MeshStream& m) {
             m.faces = [](RkSerialization& s) {
                 // In order: one face, its code, no line attributes, start wire, no wire sizes,
                 // the triangle kind, start of the entries, one size of 4 triangles, no texture
                 // indices. The following cases use the same order.
                 for (std::uint32_t v : {1u, 174u, 0u, 0u, 0u, 2u, 0u, 1u, 4u, 0u}) {
                     s.WriteUnsignedInteger(v);
                 }
                 s.WriteBool(1);
                 s.WriteBool(0);
                 // The third boolean marks optimised colours, a form the reader must refuse. The
                 // two cases below set it to 0 and so reach the colour block itself.
                 s.WriteBool(1);
             };
         }},
        {"a colour block for no vertex",
         [](MeshStream& m) {
             m.faces = [](RkSerialization& s) {
                 // The single size is 0 triangles, so the face has no corner a colour could belong
                 // to, although the record announces colours.
                 for (std::uint32_t v : {1u, 174u, 0u, 0u, 0u, 2u, 0u, 1u, 0u, 0u}) {
                     s.WriteUnsignedInteger(v);
                 }
                 s.WriteBool(1);
                 s.WriteBool(0);
                 s.WriteBool(0);
                 s.WriteCharacter(1);
             };
         }},
        {"a colour block that runs out",
         [](MeshStream& m) {
             m.faces = [](RkSerialization& s) {
                 for (std::uint32_t v : {1u, 174u, 0u, 0u, 0u, 2u, 0u, 1u, 4u, 0u}) {
                     s.WriteUnsignedInteger(v);
                 }
                 s.WriteBool(1);
                 s.WriteBool(0);
                 // Twelve corners need at least one full colour and eleven repeat markers. Behind
                 // this boolean the stream has just the mesh's last count and the sentinel, so the
                 // block meets the end of the data.
                 s.WriteBool(0);
             };
         }},
        {"more coordinates counted than written", [](MeshStream& m) { m.pointCount = 0x80000000u; }},
        {"a wire size wider than the record's 16 bits",
         [](MeshStream& m) {
             m.faces = [](RkSerialization& s) {
                 // Cut down to 16 bits, 0x10004 would turn into a harmless looking 4. The value
                 // must be checked before it is narrowed.
                 for (std::uint32_t v : {1u, 174u, 0u, 0u, 1u, 0x10004u, 2u, 0u, 1u, 4u, 0u}) {
                     s.WriteUnsignedInteger(v);
                 }
                 s.WriteBool(0);
             };
         }},
        {"entity kinds wider than 16 bits",
         [](MeshStream& m) {
             m.faces = [](RkSerialization& s) {
                 // Narrowed to 16 bits, 0x10002 would be 2, the triangle kind, and the rest of the
                 // record fits that kind. Without a range check this stream would read without
                 // complaint.
                 for (std::uint32_t v : {1u, 174u, 0u, 0u, 0u, 0x10002u, 0u, 1u, 4u, 0u}) {
                     s.WriteUnsignedInteger(v);
                 }
                 s.WriteBool(0);
             };
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MeshStream stream;
        c.damage(stream);
        std::vector<std::uint8_t> bytes = stream.Bytes();
        PrcEntityReader reader(bytes, 8227);
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        EXPECT_EQ(back->ReadPRC(reader.stream), 0u);
        // The result 0 alone does not say why the read stopped; the status must name damaged
        // input.
        EXPECT_EQ(reader.Status(), kRkgInputDamaged);
    }
}

TEST_F(PrcTessellationTest, AHugeCoordinateCountInATinyStreamAsksForNoLargeBlock) {
    MeshStream stream;
    // 2^31 coordinates would take 8 GiB as floats. The count must be held against the bytes that
    // are left before memory is asked for.
    stream.pointCount = 0x80000000u;
    const std::vector<std::uint8_t> bytes = stream.Bytes();
    // Makes sure the stream really is tiny, so that the limit on the largest block below means
    // something.
    ASSERT_LT(bytes.size(), 200u);
    PrcEntityReader reader(bytes, 8227);
    RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
    std::uint32_t code = 0;
    ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    // Created after the stream, the reader and the mesh, so that their own blocks do not count and
    // only the read is measured.
    palvex::test::LargestBlockWatch watch;
    EXPECT_EQ(back->ReadPRC(reader.stream), 0u);
    // The limit is 65536 bytes. It leaves room for ordinary small blocks while any allocation
    // sized by the count would break it by far.
    EXPECT_LT(watch.Largest(), std::size_t{64} << 10);
    EXPECT_EQ(reader.Status(), kRkgInputDamaged);
}

// Every prefix of a written mesh with colours, styles and textures fails.
TEST_F(PrcTessellationTest, EveryCutOfAWrittenMeshFails) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(1);
    RkFaceTessData& face = mesh->faceRecords.data[0];
    // The flag byte for RGB. The 36 bytes after it are 12 corners of 3 components.
    face.vertexColors.Append(0);
    for (std::uint32_t i = 0; i < 36; ++i) {
        // Dividing by 6 gives the same colour to two corners in a row, so the block holds both
        // repeats and new colours and the cuts fall in both forms.
        face.vertexColors.Append(static_cast<std::uint8_t>(i / 6));
    }
    PrcEntityWriter writer(8227);
    mesh->PrepareWritePRC(writer.context);
    // Written without the sentinel, unlike WriteMesh. A cut that fell inside a sentinel would
    // leave a complete mesh in front of it, and that read would rightly succeed.
    const std::vector<std::uint8_t> bytes =
        palvex::test::WriteInFileStructure(writer, [&](RkSerialization& s) { mesh->WritePRC(s); });
    palvex::test::ExpectEveryCutFails(bytes, 8227, [](RkDeserialization& in) {
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        return back->ReadPRC(in);
    });
}

// The normal-slot stripping over every kind of entity: stripped and rebuilt,
// the data entries come back in place and every normal slot addresses a
// normal the rebuild made.
TEST_F(PrcTessellationTest, StripAndRestoreKeepEveryDataEntryOfEveryKind) {
    // One bit for each entity kind, and one cube made of that kind alone, so a fault in a single
    // layout is not hidden by the others.
    for (std::uint32_t kind : {0x2u, 0x4u, 0x8u, 0x20u, 0x40u, 0x80u, 0x200u, 0x400u, 0x800u, 0x2000u, 0x4000u,
                               0x8000u}) {
        SCOPED_TRACE(kind);
        // CreateCube hands its result back through this reference. It starts as null, so the check
        // after the call can tell whether a cube was made for the kind.
        Rk3DTessData* made = nullptr;
        Rk3DTessData::CreateCube(made, false, kind, 0xFFFF, false);
        ASSERT_NE(made, nullptr);
        RkgCountedPtr<Rk3DTessData> cube(made);
        cube->mustRecalculateNormals = 1;
        // The faces of a cube meet at 90 degrees, well above 30, so its edges count as creases in
        // the rebuild.
        cube->creaseAngle = 30.0;
        RkgArray<std::uint32_t> stripped;
        cube->StripNormalIndices(stripped);
        EXPECT_LT(stripped.size, cube->triangulatedIndices.size);

        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        // Everything the rebuild works from is copied except the normals and the index array.
        // Those two must come from RestoreNormalIndices, so leftovers of the cube cannot make the
        // test pass.
        back->Coordinates() = cube->Coordinates();
        back->faceRecords = cube->faceRecords;
        back->textureCoordinates = cube->textureCoordinates;
        back->mustRecalculateNormals = 1;
        back->creaseAngle = 30.0;
        // Success is 0 here, whereas ReadPRC and WritePRC answer 1.
        ASSERT_EQ(back->RestoreNormalIndices(stripped), 0);
        ASSERT_EQ(back->triangulatedIndices.size, cube->triangulatedIndices.size);
        // Strip again: the same data entries.
        RkgArray<std::uint32_t> again;
        back->StripNormalIndices(again);
        // Stripping is used as the comparison because the normal slots may legitimately differ
        // after a rebuild, while points and texture entries may not.
        EXPECT_EQ(Words(again), Words(stripped));
        for (std::uint32_t f = 0; f < back->faceRecords.size; ++f) {
            RkTessDataIteratorTriangleNormal it(back->faceRecords.data[f], *back, RkTessDataIterator::kNoStyle, 1);
            std::uint32_t values[6];
            while (it.GetNext(values) == 0) {
                for (int c = 0; c < 3; ++c) {
                    // A normal takes three floats from its index on, so index + 3 may equal the
                    // size but not pass it.
                    EXPECT_LE(values[2 * c + 1] + 3, back->normals.size);
                }
            }
        }
    }
}

// A strip too short to make a triangle still holds layout entries (a normal
// slot, then its point): the stripped array keeps its point, the read puts it
// back in place, and the rewrite of what was read is the same stream.
TEST_F(PrcTessellationTest, AStripWithoutTrianglesKeepsItsEntriesThroughStrippedRewrites) {
    // A strip needs three vertices for its first triangle, so 1 and 2 are the lengths that hold
    // entries but draw nothing.
    for (std::uint32_t vertices : {1u, 2u}) {
        SCOPED_TRACE(vertices);
        RkgCountedPtr<Rk3DTessData> mesh = Tetra(1);
        RkFaceTessData strip;
        strip.usedEntities = FaceTessStrip;
        // The strip's entries go behind the tetrahedron's 24, so the two faces share none. Sharing
        // would make the stripped write fail.
        strip.startTriangulated = mesh->triangulatedIndices.size;
        // For strips the list holds the number of strips first and then the vertex count of each,
        // here 1 followed by 1 or 2.
        strip.triangulatedSizes.Append(1);
        strip.triangulatedSizes.Append(vertices);
        for (std::uint32_t v = 0; v < vertices; ++v) {
            mesh->triangulatedIndices.Append(0);  // normal slot
            // Gives point 9 and then point 6. Both are real points and differ from the normal
            // slot's 0, so mixed up slots would show.
            mesh->triangulatedIndices.Append(9 - 3 * v);
        }
        mesh->faceRecords.Append(strip);

        RkgArray<std::uint32_t> stripped;
        mesh->StripNormalIndices(stripped);
        // The 12 points of the tetrahedron and the one or two of the strip. If the stripping went
        // by triangles alone, the strip's points would be missing at the end.
        std::vector<std::uint32_t> expected = PointSlots(mesh->triangulatedIndices);
        EXPECT_EQ(Words(stripped), expected);

        PrcEntityWriter writer(8227);
        const std::vector<std::uint8_t> first = WriteMesh(writer, *mesh);
        PrcEntityReader reader(first, 8227);
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        ASSERT_EQ(ReadMesh(reader, *back), 1u);
        EXPECT_EQ(reader.Status(), 0u);
        ASSERT_EQ(back->faceRecords.size, 2u);
        ASSERT_EQ(back->triangulatedIndices.size, mesh->triangulatedIndices.size);
        EXPECT_EQ(PointSlots(back->triangulatedIndices), expected);

        PrcEntityWriter again(8227);
        const std::vector<std::uint8_t> second = WriteMesh(again, *back);
        // Equal bytes show that reading neither dropped nor moved an entry. The third read then
        // confirms that the rebuilt normal slots are stable as well.
        EXPECT_EQ(second, first);
        PrcEntityReader rereader(second, 8227);
        RkgCountedPtr<Rk3DTessData> third(new Rk3DTessData());
        ASSERT_EQ(ReadMesh(rereader, *third), 1u);
        EXPECT_EQ(Words(third->triangulatedIndices), Words(back->triangulatedIndices));
    }
}

// Faces may share triangulated entries (a second face over the first one's
// triangles, over part of them, or over its last one). With its normals the
// mesh travels as it is; without them (must-recalculate, from 7047) the
// stripped array has no place of its own for each face's entries, so the
// write fails rather than leave a stream no reader takes back.
TEST_F(PrcTessellationTest, FacesSharingEntriesTravelWithTheirNormalsAndFailTheStrippedWrite) {
    struct Shared {
        std::uint32_t start;
        std::uint32_t triangles;
    };
    // Starts and sizes are in the full layout, 6 entries to a triangle: {0, 4} repeats the whole
    // face, {6, 2} covers entries 6 to 17, and {18, 1} covers the last triangle, entries 18 to 23.
    for (const Shared shared : {Shared{0, 4}, Shared{6, 2}, Shared{18, 1}}) {
        // 7046 with recalculation belongs to the cases that write: below 7047 nothing is stripped,
        // whatever the flag says.
        for (const auto& [version, recalculate, writes] :
             {std::tuple{8227u, std::uint8_t{0}, true}, std::tuple{7046u, std::uint8_t{1}, true},
              std::tuple{8227u, std::uint8_t{1}, false}}) {
            SCOPED_TRACE(testing::Message() << shared.start << " at " << version << " recalculate "
                                            << int{recalculate});
            RkgCountedPtr<Rk3DTessData> mesh = Tetra(recalculate);
            RkFaceTessData face;
            face.usedEntities = FaceTessTriangle;
            face.startTriangulated = shared.start;
            face.triangulatedSizes.Append(shared.triangles);
            mesh->faceRecords.Append(face);

            PrcEntityWriter writer(version);
            mesh->PrepareWritePRC(writer.context);
            // WriteMesh cannot be used here, as it expects success. The result and the stream's
            // status are caught separately because a refused write must report through both.
            std::uint32_t answer = 0;
            std::uint32_t status = 0;
            const std::vector<std::uint8_t> first = palvex::test::WriteInFileStructure(
                writer,
                [&](RkSerialization& stream) {
                    answer = mesh->WritePRC(stream);
                    stream.WriteUnsignedInteger(kSentinel);
                },
                &status);
            if (!writes) {
                EXPECT_EQ(answer, 0u);
                EXPECT_NE(status, 0u);
                continue;
            }
            ASSERT_EQ(answer, 1u);
            ASSERT_EQ(status, 0u);
            PrcEntityReader reader(first, version);
            RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
            ASSERT_EQ(ReadMesh(reader, *back), 1u) << reader.stream.ReadPlace().Reason;
            ASSERT_EQ(back->faceRecords.size, 2u);
            // The shared start must come back unchanged. A reader that gave the second face its
            // own copy of the entries would have to move it.
            EXPECT_EQ(back->faceRecords.data[1].startTriangulated, shared.start);
            EXPECT_EQ(PointSlots(back->triangulatedIndices), PointSlots(mesh->triangulatedIndices));
            PrcEntityWriter again(version);
            // Writing the mesh again gives the same bytes, so the sharing itself survives the
            // round trip and not just the shape.
            EXPECT_EQ(WriteMesh(again, *back), first);
        }
    }
}

// A mesh whose faces name what its arrays do not hold is one every reader
// refuses (and would mend on reading): its write fails with a status and
// leaves the caller's mesh as it was, in both index layouts. Where the
// stripped layout does not write the entry at fault, it writes and reads.
TEST_F(PrcTessellationTest, AMeshAReaderWouldRefuseFailsItsWriteAndIsLeftUntouched) {
    // spoil breaks one thing in a sound tetrahedron. strippedWrites says whether the write should
    // still succeed when normals are recalculated and the broken entry therefore stays out of the
    // stream.
    struct Row {
        const char* what;
        std::function<void(Rk3DTessData&)> spoil;
        bool strippedWrites;
    };
    // The tetrahedron has 24 entries, 12 coordinates and 12 normal floats. Entries 1 and 3 are
    // point slots, so 7 is not a multiple of 3 and 30 is out of range in either layout. Entry 2 is
    // a normal slot, which stripping drops, hence the one row marked true. Five triangles would
    // need 30 entries.
    const Row rows[] = {
        {"a face starting past the indices",
         [](Rk3DTessData& m) {
             RkFaceTessData face;
             face.usedEntities = FaceTessTriangle;
             face.startTriangulated = 100;
             face.triangulatedSizes.Append(1);
             m.faceRecords.Append(face);
         },
         false},
        {"a point index between two points", [](Rk3DTessData& m) { m.triangulatedIndices.data[1] = 7; }, false},
        {"a point index past the points", [](Rk3DTessData& m) { m.triangulatedIndices.data[3] = 30; }, false},
        {"a normal index past the normals", [](Rk3DTessData& m) { m.triangulatedIndices.data[2] = 30; }, true},
        {"more triangles than entries", [](Rk3DTessData& m) { m.faceRecords.data[0].triangulatedSizes.data[0] = 5; },
         false},
        {"a wire index past the points",
         [](Rk3DTessData& m) {
             m.wireIndices.Append(0);
             // The first wire point is valid and the second lies past the 12 coordinates, so
             // looking at the start of a wire is not enough to catch it.
             m.wireIndices.Append(33);
             m.faceRecords.data[0].wireSizes.Append(2);
         },
         false},
    };
    for (const Row& row : rows) {
        for (const std::uint8_t recalculate : {std::uint8_t{0}, std::uint8_t{1}}) {
            SCOPED_TRACE(testing::Message() << row.what << ", recalculate " << int{recalculate});
            RkgCountedPtr<Rk3DTessData> mesh = Tetra(recalculate);
            row.spoil(*mesh);
            // Snapshots taken after the spoiling and before the preparation, so changes made by
            // either PrepareWritePRC or WritePRC would be noticed.
            const std::vector<std::uint32_t> indices = Words(mesh->triangulatedIndices);
            const std::vector<std::uint32_t> wires = Words(mesh->wireIndices);
            const std::uint32_t faceWires = mesh->faceRecords.data[0].wireSizes.size;
            PrcEntityWriter writer(8227);
            mesh->PrepareWritePRC(writer.context);
            std::uint32_t answer = 0;
            std::uint32_t status = 0;
            const std::vector<std::uint8_t> bytes = palvex::test::WriteInFileStructure(
                writer,
                [&](RkSerialization& stream) {
                    answer = mesh->WritePRC(stream);
                    stream.WriteUnsignedInteger(kSentinel);
                },
                &status);
            EXPECT_EQ(Words(mesh->triangulatedIndices), indices);
            EXPECT_EQ(Words(mesh->wireIndices), wires);
            EXPECT_EQ(mesh->faceRecords.data[0].wireSizes.size, faceWires);
            // The last face is the added one in the first row and the tetrahedron in the others.
            // Each has one size, which must still be there: emptying it would be a repair of the
            // caller's mesh.
            EXPECT_EQ(mesh->faceRecords.data[mesh->faceRecords.size - 1].triangulatedSizes.size, 1u);
            // The one combination where the fault never reaches the stream. The normals are
            // rebuilt on reading, so the mesh must read back as well.
            if (recalculate != 0 && row.strippedWrites) {
                ASSERT_EQ(answer, 1u);
                ASSERT_EQ(status, 0u);
                PrcEntityReader reader(bytes, 8227);
                RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
                EXPECT_EQ(ReadMesh(reader, *back), 1u) << reader.stream.ReadPlace().Reason;
                continue;
            }
            EXPECT_EQ(answer, 0u);
            EXPECT_NE(status, 0u);
        }
    }
    // The same mesh unspoilt writes and reads back in both layouts.
    for (const std::uint8_t recalculate : {std::uint8_t{0}, std::uint8_t{1}}) {
        // The counterpart to the rows above: without it, a writer that refused every mesh would
        // pass them.
        RkgCountedPtr<Rk3DTessData> mesh = Tetra(recalculate);
        PrcEntityWriter writer(8227);
        PrcEntityReader reader(WriteMesh(writer, *mesh), 8227);
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        EXPECT_EQ(ReadMesh(reader, *back), 1u) << reader.stream.ReadPlace().Reason;
    }
}

// The preparation a triangle iterator runs for its face, called directly.
class PreparedIterator : public RkTessDataIteratorTriangleNormal {
public:
    using RkTessDataIteratorTriangleNormal::RkTessDataIteratorTriangleNormal;
    // Opens the base class's preparation step to the test, which can then run it again on an
    // iterator already in use, as its constructor does not allow.
    void Prepare(const RkFaceTessData& face) { PrepareColorsAndTextures(face); }
    const std::uint8_t* Cursor() const { return colorCursor; }
};

TEST_F(PrcTessellationTest, PreparingAnIteratorTwiceReplacesItsBufferAndResetsTheColourPosition) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(0);
    // A copy, so the mesh's own face stays without colours. The iterator's cursor points into this
    // copy's array, so the copy must stay in place and keep its storage while the iterator is
    // used.
    RkFaceTessData coloured = mesh->faceRecords.data[0];
    coloured.vertexColors.Append(1);
    for (std::uint32_t i = 0; i < 48; ++i) {
        // 48 bytes behind the flag value 1, that is 12 corners with 4 components each.
        coloured.vertexColors.Append(static_cast<std::uint8_t>(i));
    }
    const RkFaceTessData plain = mesh->faceRecords.data[0];
    PreparedIterator it(coloured, *mesh, RkTessDataIterator::kNoStyle, 1);
    std::uint32_t triangle[6];
    const std::uint8_t* colours[3];
    ASSERT_EQ(it.GetNext(triangle, colours), 0u);
    ASSERT_EQ(it.GetNext(triangle, colours), 0u);
    // Each triangle uses three colours, so two triangles leave the position at 6. It counts
    // colours, not bytes, of which 24 have been passed.
    EXPECT_EQ(it.GetColorPosition(), 6u);
    EXPECT_EQ(it.GetColorComponents(), 4u);
    {
        // Counting starts after the iterator was built, so its first buffer is not included. Each
        // preparation that frees one block and allocates one leaves the balance at zero.
        palvex::test::BlockBalance balance;
        // A face without colours keeps cursor and components, still resets
        // the position and renews the buffer.
        const std::uint8_t* cursor = it.Cursor();
        it.Prepare(plain);
        EXPECT_EQ(it.Cursor(), cursor);
        EXPECT_EQ(it.GetColorComponents(), 4u);
        EXPECT_EQ(it.GetColorPosition(), 0u);
        it.Prepare(coloured);
        // The cursor is back at the first colour, one byte behind the RGBA flag.
        EXPECT_EQ(it.Cursor(), coloured.vertexColors.data + 1);
        // Each preparation freed the block it replaced.
        EXPECT_EQ(balance.Net(), 0);
    }
    // One place for each texture slot at each of the three corners of a triangle.
    EXPECT_EQ(it.GetTextureBufferSize(), 3 * it.GetTextureSlots().size);
    // Before its first element an iterator reports no index.
    PreparedIterator fresh(coloured, *mesh, RkTessDataIterator::kNoStyle, 1);
    // kEnd serves for not started as well as for finished, so callers cannot take it as proof that
    // elements have been handed out.
    EXPECT_EQ(fresh.GetCurrentIndex(), RkTessDataIterator::kEnd);
}

// A mesh over lent arrays read into: the lender's storage is let go of,
// never freed (the lender frees it once, here at the end of the test).
TEST_F(PrcTessellationTest, AReadIntoLentArraysLetsThemGo) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(0);
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> bytes = WriteMesh(writer, *mesh);
    // The lender arrays are copies with storage of their own, so the mesh stays untouched for the
    // comparisons at the end.
    RkgArray<float> lenderPoints(mesh->Coordinates());
    RkgArray<float> lenderNormals(mesh->normals);
    RkgCountedPtr<Rk3DTessData> borrower(new Rk3DTessData());
    // Adopt makes the borrower point at the lender's block without copying. Two arrays now name
    // the same storage, and both would free it if the borrowed flag were not set below.
    borrower->Coordinates().Adopt(lenderPoints.data, lenderPoints.size, lenderPoints.capacity);
    borrower->normals.Adopt(lenderNormals.data, lenderNormals.size, lenderNormals.capacity);
    borrower->SetBorrowed(RkBaseTessData::kBorrowedStorage);
    PrcEntityReader reader(bytes, 8227);
    ASSERT_EQ(ReadMesh(reader, *borrower), 1u);
    // A different address shows that the read took new storage instead of writing into or growing
    // the lent block.
    EXPECT_NE(borrower->Coordinates().data, lenderPoints.data);
    EXPECT_NE(borrower->normals.data, lenderNormals.data);
    // The flag must go together with the lent arrays. If it stayed set, the mesh would treat its
    // own new storage as borrowed and not free it.
    EXPECT_EQ(borrower->GetBorrowed() & RkBaseTessData::kBorrowedStorage, 0u);
    // Reads the lender's block after the borrower has let go of it; a block freed or overwritten
    // by the read would show here.
    EXPECT_EQ(Floats(lenderPoints), Floats(mesh->Coordinates()));
    EXPECT_EQ(Floats(borrower->Coordinates()), Floats(mesh->Coordinates()));
}

// The entity factory reads a lone common part (171) and a whole mesh (172)
// by their codes, to the entity's end.
TEST_F(PrcTessellationTest, TheEntityFactoryReadsTheCommonPartAndTheMesh) {
    RkgCountedPtr<Rk3DTessData> mesh = Tetra(1);
    PrcEntityWriter writer(8227);
    const std::vector<std::uint8_t> meshBytes = WriteMesh(writer, *mesh);
    // The code 171 is written by hand because WriteBaseContent puts out only the content behind
    // it. The common part needs no file structure around it.
    const std::vector<std::uint8_t> baseBytes = PrcEntityWriter(8227).Write([&](RkSerialization& s) {
        s.WriteUnsignedInteger(171);
        mesh->WriteBaseContent(s);
        s.WriteUnsignedInteger(kSentinel);
    });
    for (const std::vector<std::uint8_t>* bytes : {&baseBytes, &meshBytes}) {
        PrcEntityReader reader(*bytes, 8227);
        std::uint32_t code = 0;
        // The code is read here and passed on, since the factory chooses the entity by it and goes
        // on from the position behind it.
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        SCOPED_TRACE(code);
        EXPECT_EQ(palvex::detail::SkipPrcEntity(reader.stream, code), 1);
        EXPECT_EQ(reader.Status(), 0u);
        std::uint32_t next = 0;
        EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
        // The factory returns no object to look at, so finding the sentinel is the proof that it
        // consumed each entity to its end and no further.
        EXPECT_EQ(next, kSentinel);
    }
}

}  // namespace

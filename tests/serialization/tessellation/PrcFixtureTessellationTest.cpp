// The meshes of the PRC fixtures: read whole into their items, their
// tessellation sections written back to the same bits, saved and reloaded
// with every value kept; and streams in other writers' forms.

#include <gtest/gtest.h>
#include <zlib.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "serialization/PrcFixtureSections.h"
#include "serialization/SectionFixtures.h"
#include "streaming/TessellationStreaming.h"
#include "rkgeom/stream/RkgInputSource.h"
#include "streaming/RkDeserializationContext.h"
#include "session/RkStepSession.h"
#include "support/FileBytes.h"
#include "support/PrcEntityStreams.h"
#include "support/PrcRoundTrip.h"
#include "support/PrcTessTestDecoder.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "tessellation/prc/RkTessDataIterator.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"

namespace {

using palvex::test::PrcEntityReader;
using palvex::test::PrcEntityWriter;

// Compared bit for bit with what the fixtures hold, so rounding this literal differently breaks
// the checks. ForeignMesh also writes it as its own crease angle.
constexpr double kCrease = 25.8419;
// Three entries per triangle, each the offset of a point's x in the coordinate array, which is the
// point number times 3. The first triangle, 0 6 3, joins points 0, 2 and 1.
const std::vector<std::uint32_t> kStreamIndices{0, 6, 3, 0, 3, 9, 0, 9, 6, 3, 6, 9};

std::string FixturePath(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

// Copied into a vector so that one EXPECT_EQ compares length and values and prints both on
// failure.
std::vector<float> Floats(const RkgArray<float>& a) { return std::vector<float>(a.data, a.data + a.size); }
std::vector<std::uint32_t> Words(const RkgArray<std::uint32_t>& a) {
    return std::vector<std::uint32_t>(a.data, a.data + a.size);
}

// The diffuse colour of a session line style's material.
std::vector<float> StyleDiffuse(std::uint16_t style) {
    RkStepSession& session = palvex::detail::RequireSession();
    // An unknown style gives an empty vector, as does a missing material or colour below; the
    // caller's check for 3 components turns either into a failure.
    if (style >= session.LineStyles().Count()) {
        return {};
    }
    const RkCategory1LineStyle& record = session.LineStyles().Styles().data[style];
    RkgCountedPtr<RkMaterial> material;
    session.Materials().GetMaterial(static_cast<std::int32_t>(record.GetLineMaterialIndex()), material);
    // Starts outside the valid colour range, so an untouched component could not pass for a real
    // one.
    float rgb[3] = {-1, -1, -1};
    if (!material || !material->DiffuseColor(rgb)) {
        return {};
    }
    return {rgb[0], rgb[1], rgb[2]};
}

// The fixture mesh as its README gives it.
void ExpectFixtureMesh(const Rk3DTessData& mesh, const std::vector<float>& points, const std::vector<float>& colour) {
    EXPECT_EQ(Floats(mesh.Coordinates()), points);
    EXPECT_EQ(mesh.GetFlags(), 0u);
    EXPECT_EQ(mesh.mustRecalculateNormals, 1u);
    EXPECT_EQ(mesh.normalsRecalculationFlags, 0u);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(mesh.creaseAngle), std::bit_cast<std::uint64_t>(kCrease));
    EXPECT_EQ(mesh.wireIndices.size, 0u);
    // 4 triangles * 3 corners * 2 entries, [normal, point] per corner.
    ASSERT_EQ(mesh.triangulatedIndices.size, 24u);
    for (std::uint32_t i = 0; i < 12; ++i) {
        // Odd entries are the points and must match the stream's order. Even entries are normals
        // built on reading, so they are checked by value further down instead of by index.
        EXPECT_EQ(mesh.triangulatedIndices.data[2 * i + 1], kStreamIndices[i]) << i;
    }
    ASSERT_EQ(mesh.faceRecords.size, 1u);
    const RkFaceTessData& face = mesh.faceRecords.data[0];
    EXPECT_EQ(face.usedEntities, FaceTessTriangle);
    EXPECT_EQ(face.startTriangulated, 0u);
    // One entry holding 4: the face's triangles form a single run of four.
    EXPECT_EQ(Words(face.triangulatedSizes), std::vector<std::uint32_t>{4});
    EXPECT_EQ(face.behaviour, 1u);
    EXPECT_EQ(face.vertexColors.size, 0u);
    EXPECT_EQ(face.textureIndexCount, 0u);
    EXPECT_EQ(mesh.textureCoordinates.size, 0u);
    ASSERT_EQ(face.lineAttributes.size, 1u);
    // The style's index depends on what the session already holds, so the style is followed to its
    // material and compared by colour.
    const std::vector<float> diffuse = StyleDiffuse(face.lineAttributes.data[0]);
    ASSERT_EQ(diffuse.size(), 3u);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(diffuse[c], colour[c], 1e-6);
    }
    // Every edge is a crease: each corner addresses its triangle's normal.
    const float s = static_cast<float>(1.0 / std::sqrt(3.0));
    // One normal per triangle, from its corner order. Triangle 0 goes (0,0,0), (0,1,0), (1,0,0),
    // and (0,1,0) x (1,0,0) = (0,0,-1). The shifted mesh is only moved along x, so it has the same
    // normals.
    const float expected[4][3] = {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}, {s, s, s}};
    RkTessDataIteratorTriangleNormal it(face, mesh, RkTessDataIterator::kNoStyle, 1);
    // Two entries per corner: the point's offset, then the normal's offset.
    std::uint32_t values[6];
    std::uint32_t t = 0;
    // GetNext returns 0 as long as it delivers a triangle. The bound on t keeps a longer walk from
    // reading past the four expected rows.
    while (it.GetNext(values) == 0 && t < 4) {
        for (int c = 0; c < 3; ++c) {
            const std::uint32_t n = values[2 * c + 1];
            // The entry is the offset of the normal's x in a flat float array, so n + 2 must still
            // lie inside it.
            ASSERT_LE(n + 3, mesh.normals.size);
            for (int k = 0; k < 3; ++k) {
                EXPECT_NEAR(mesh.normals.data[n + k], expected[t][k], 1e-6) << t << " " << c;
            }
        }
        ++t;
    }
    // Catches a walk that ends early, which the loop alone would let pass.
    EXPECT_EQ(t, 4u);
}

const Rk3DTessData* MeshOf(const RkRepresentationItem* item) {
    // Returns null for a missing item, an item of another PRC type, or one without a 3D mesh, so
    // callers can assert on a single pointer.
    if (item == nullptr || item->GetPRCType() != 237) {
        return nullptr;
    }
    const RkBaseTessData* mesh = item->BaseTessData();
    return mesh != nullptr && mesh->IsOfType(kRk3DTessDataType) ? static_cast<const Rk3DTessData*>(mesh) : nullptr;
}

// The corner at the origin and one point a unit along each axis.
const std::vector<float> kTetraPoints{0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1};
// The same tetrahedron moved by 2 along x, so kStreamIndices and the expected normals fit both.
const std::vector<float> kShiftedPoints{2, 0, 0, 3, 0, 0, 2, 1, 0, 2, 0, 1};

class PrcFixtureTessellationTest : public palvex::test::SessionTest {};

TEST_F(PrcFixtureTessellationTest, TheTetraFileReadsWholeWithItsMeshOnItsItem) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(FixturePath("tess_tetra.prc").c_str(), *model);
    ASSERT_EQ(loaded.result, 1u);
    // The result tells that the read went through; the status also has to be clear of stream
    // errors.
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    const RkProductOccurence& root = *model->ProductOccurences().data[0];
    EXPECT_EQ(RkString(root.GetName()).Compare(u"root"), 0);
    ASSERT_NE(root.GetPartDefinition(), nullptr);
    const auto& items = root.GetPartDefinition()->RepresentationItems();
    ASSERT_EQ(items.size, 1u);
    EXPECT_EQ(items.data[0]->GetNameCopy(), RkString(u"tetra"));
    const Rk3DTessData* mesh = MeshOf(items.data[0].GetPointer());
    ASSERT_NE(mesh, nullptr);
    // The third argument is the diffuse colour expected from the face's style.
    ExpectFixtureMesh(*mesh, kTetraPoints, {1.0f, 0.5f, 0.0f});
    EXPECT_EQ(mesh->GetNumberOfTriangles(), 4u);
    // The mesh, items and root above all point into the model, so this comes last.
    model->ClearProductOccurences();
}

TEST_F(PrcFixtureTessellationTest, TheAssemblyReadsWholeWithBothMeshesOnPartB) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const palvex::test::LoadResult loaded =
        palvex::test::LoadPrc(FixturePath("assembly_two_parts.prc").c_str(), *model);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    const RkProductOccurence& root = *model->ProductOccurences().data[0];
    EXPECT_EQ(RkString(root.GetName()).Compare(u"root"), 0);
    ASSERT_EQ(root.Sons().size, 2u);
    // Taken as non-const because Location() is called on it below.
    RkProductOccurence& partB = *root.Sons().data[1];
    EXPECT_EQ(RkString(partB.GetName()).Compare(u"PartB"), 0);
    ASSERT_NE(partB.Location().Get(), nullptr);
    double origin[3] = {0, 0, 0};
    // The point is transformed in place. Starting from the origin, what comes out is the
    // location's translation, here 5 along x.
    partB.Location().Get()->TransformPoint(origin, true);
    EXPECT_EQ(origin[0], 5.0);
    EXPECT_EQ(origin[1], 0.0);
    ASSERT_NE(partB.GetPartDefinition(), nullptr);
    const auto& items = partB.GetPartDefinition()->RepresentationItems();
    ASSERT_EQ(items.size, 2u);
    // The two items share colour and topology and differ only in their points, so swapped meshes
    // would show up here.
    const std::vector<float>* points[2] = {&kTetraPoints, &kShiftedPoints};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Rk3DTessData* mesh = MeshOf(items.data[i].GetPointer());
        ASSERT_NE(mesh, nullptr);
        ExpectFixtureMesh(*mesh, *points[i], {0.0f, 0.0f, 1.0f});
    }
    model->ClearProductOccurences();
}

// The section read keeping the PRC form, written again at the fixtures'
// version: the inflated section bit for bit, and deflated at zlib's default
// level the fixture's bytes.
TEST_F(PrcFixtureTessellationTest, TessellationSectionsWriteBackTheFixtureBits) {
    // begin and end delimit the deflated section inside the fixture, meshes is the count it must
    // declare, and inflated is its size in bytes once unpacked.
    struct Row {
        const char* file;
        std::uint32_t begin;
        std::uint32_t end;
        std::uint32_t meshes;
        std::size_t inflated;
    } const rows[] = {
        {"tess_tetra.prc", 337, 391, 1, 45},
        {"assembly_two_parts.prc", 435, 535, 2, 89},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        palvex::test::SectionReader reader(row.file, row.begin, row.end);
        // File style i is session style i: one fresh style per position.
        RkStepSession& session = palvex::detail::RequireSession();
        std::vector<std::uint16_t> styles;
        for (int i = 0; i < 2; ++i) {
            RkCategory1LineStyle style;
            // The reds differ, 0.1 and 0.2, so FindOrAdd cannot return the first style again for
            // the second position.
            style.SetLineColorIndex(session.Colors().StoreColor(0.1f * static_cast<float>(i + 1), 0.0f, 0.0f));
            styles.push_back(session.LineStyles().FindOrAdd(style, nullptr));
            // The remap is filled in file order: position i of the table answers for style i of
            // the file.
            reader.context.GraphicsRemap().LineStyles.Append(styles.back());
        }
        // Opening, count, meshes and closing are consumed in exactly this order, and the writer
        // below repeats it.
        ASSERT_TRUE(palvex::test::ReadSectionOpening(reader.stream, 305));
        std::uint32_t count = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(count), 1u);
        ASSERT_EQ(count, row.meshes);
        std::vector<RkgCountedPtr<RkMemoryManageableObject>> meshes(count);
        for (auto& mesh : meshes) {
            // The type code is not read beforehand, as ReadForeign does: this call starts at the
            // code and creates the object itself.
            ASSERT_EQ(ReadPRCTessellation(reader.stream, 0, mesh), 1u);
            ASSERT_TRUE(mesh);
            // The static_casts in the write half below rely on this check.
            ASSERT_TRUE(mesh->IsOfType(kRk3DTessDataType));
        }
        // Succeeds only if the meshes were read to their exact end, leaving the stream at the
        // closing.
        EXPECT_TRUE(palvex::test::ReadSectionClosing(reader.stream));
        EXPECT_EQ(reader.stream.GetStatus(), 0u);

        RkSerializationWriteContext context(8137);
        // Styles are prepared in file order and ahead of the meshes, matching the order in which
        // the reader mapped them.
        for (std::uint16_t style : styles) {
            context.PrepareWriteLineStyle(style);
        }
        // Every mesh is prepared on the context before the first one is written.
        for (auto& mesh : meshes) {
            static_cast<Rk3DTessData&>(*mesh).PrepareWritePRC(context);
        }
        const std::vector<std::uint8_t> written = palvex::test::SerializedBits(context, [&](RkSerialization& s) {
            palvex::test::WriteSectionOpening(s, 305);
            s.WriteUnsignedInteger(count);
            for (auto& mesh : meshes) {
                static_cast<Rk3DTessData&>(*mesh).WritePRC(s);
            }
            // Takes the place of what ReadSectionClosing consumed on the way in.
            s.WriteUnsignedInteger(0);
        });
        const std::vector<std::uint8_t> expected = InflatedSection(row.file, row.begin);
        EXPECT_EQ(expected.size(), row.inflated);
        // Compares the inflated data first, so a wrong field shows up here and not just as
        // differing deflated bytes.
        palvex::test::ExpectFixtureBits(written, expected);

        // Deflated at the default level, the padded section is the file's.
        std::vector<std::uint8_t> padded = written;
        // The written bits can end before the file's inflated section does. Zero bytes fill the
        // rest, because deflate's output depends on its whole input, including the tail.
        padded.resize(expected.size(), 0);
        uLongf size = compressBound(static_cast<uLong>(padded.size()));
        std::vector<std::uint8_t> deflated(size);
        // compress2 takes the buffer's capacity in size and leaves the real length there, which is
        // why the buffer is cut down afterwards.
        ASSERT_EQ(compress2(deflated.data(), &size, padded.data(), static_cast<uLong>(padded.size()),
                            Z_DEFAULT_COMPRESSION),
                  Z_OK);
        deflated.resize(size);
        // Equal bytes need a zlib that makes the same matching choices at the default level;
        // another deflate implementation may pack the same data differently and still be valid.
        EXPECT_EQ(deflated, palvex::test::FixtureBytes(row.file, row.begin, row.end));
    }
}

// A model holding the fixture's meshes, saved at the library's version and
// loaded again: every value kept, the crease angle to the bit; the stream
// carries no normals and the 12 stripped indices.
TEST_F(PrcFixtureTessellationTest, AModelWithMeshesSavesAndReloadsWithEveryValueKept) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(FixturePath("assembly_two_parts.prc").c_str(), *model).result, 1u);
    const palvex::test::TempTree dir;
    const std::string path = dir.Path("meshes.prc");
    // Saved without the compression option, which is why the reloaded points can be expected to be
    // exactly equal.
    ASSERT_EQ(palvex::test::SavePrc(*model, path.c_str()), 0u);

    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    ASSERT_EQ(loaded.result, 1u);
    EXPECT_EQ(loaded.status, 0u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    const RkProductOccurence& root = *back->ProductOccurences().data[0];
    ASSERT_EQ(root.Sons().size, 2u);
    // The second son is PartB, the one that carries both meshes.
    const RkPartDefinition* part = root.Sons().data[1]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 2u);
    const std::vector<float>* points[2] = {&kTetraPoints, &kShiftedPoints};
    for (std::uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const Rk3DTessData* mesh = MeshOf(part->RepresentationItems().data[i].GetPointer());
        ASSERT_NE(mesh, nullptr);
        // The same check the fixture itself has to pass, so the save may not alter flags, points,
        // styles or crease angle.
        ExpectFixtureMesh(*mesh, *points[i], {0.0f, 0.0f, 1.0f});

        // What such a mesh puts in the stream at 8227.
        PrcEntityWriter writer(8227);
        // PrepareWritePRC and WritePRC need a non-const mesh, while the model hands it out as
        // const.
        Rk3DTessData& copy = const_cast<Rk3DTessData&>(*mesh);
        // Must come before WritePRC and use the same writer's context that the write then runs on.
        copy.PrepareWritePRC(writer.context);
        const std::vector<std::uint8_t> bytes =
            palvex::test::WriteInFileStructure(writer, [&](RkSerialization& s) { copy.WritePRC(s); });
        // Reads straight from the vector's memory, so bytes has to stay alive and unchanged while
        // decoding.
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        palvex::test::DecodedTess3D decoded;
        ASSERT_TRUE(palvex::test::DecodeTess3D(in, 8227, decoded));
        // The mesh asks for its normals to be recalculated, so they are left out of the stream.
        // With them goes the normal entry of each corner: 24 indices in memory, 12 in the stream.
        EXPECT_EQ(decoded.normals.size(), 0u);
        EXPECT_EQ(decoded.triangulated, kStreamIndices);
    }
    model->ClearProductOccurences();
    back->ClearProductOccurences();
}

// Read converting into stored tessellations, the model saves them as PRC
// meshes again: reloaded in the PRC form they carry the fixture's values
// (has-faces set by the section writer).
TEST_F(PrcFixtureTessellationTest, StoredTessellationsReadFromMeshesSaveTheSameValues) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    {
        const std::string path = FixturePath("tess_tetra.prc");
        // The file is opened by hand instead of through LoadPrc, because the tessellation option
        // has to be set on the read context first.
        std::FILE* file = std::fopen(path.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        RkDeserializationContext context;
        // With this value the reader converts each mesh into a stored tessellation on its item.
        context.TessellationOption = 0;
        RkgFileInputSource source(file);
        RkDeserialization stream(&source);
        stream.SetReadContext(&context);
        EXPECT_EQ(model->ReadPRC(stream), 1u);
        EXPECT_EQ(stream.GetStatus(), 0u);
        std::fclose(file);
    }
    ASSERT_EQ(model->ProductOccurences().size, 1u);
    const RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(part, nullptr);
    ASSERT_EQ(part->RepresentationItems().size, 1u);
    const RkRepresentationItem& item = *part->RepresentationItems().data[0];
    // Asserted because the next line goes through the pointer.
    ASSERT_TRUE(item.GetStoredTessellation());
    EXPECT_EQ(item.GetStoredTessellation()->GetNumberOfTriangles(), 4u);

    const palvex::test::TempTree dir;
    const std::string saved = dir.Path("stored.prc");
    ASSERT_EQ(palvex::test::SavePrc(*model, saved.c_str()), 0u);
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    // LoadPrc keeps the PRC form, so the saved tessellation comes back as an Rk3DTessData.
    ASSERT_EQ(palvex::test::LoadPrc(saved.c_str(), *back).result, 1u);
    ASSERT_EQ(back->ProductOccurences().size, 1u);
    const RkPartDefinition* backPart = back->ProductOccurences().data[0]->GetPartDefinition();
    ASSERT_NE(backPart, nullptr);
    ASSERT_EQ(backPart->RepresentationItems().size, 1u);
    const Rk3DTessData* mesh = MeshOf(backPart->RepresentationItems().data[0].GetPointer());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(Floats(mesh->Coordinates()), kTetraPoints);
    // Only this bit is tested; the mask leaves the other flags free.
    EXPECT_EQ(mesh->GetFlags() & RkBaseTessData::kHasFaces, RkBaseTessData::kHasFaces);
    EXPECT_EQ(mesh->GetNumberOfTriangles(), 4u);
    std::vector<std::uint32_t> corners;
    // Corners are gathered through the iterator, so the check does not depend on how the indices
    // are laid out in the array.
    RkTessDataIteratorTriangleNormal it(mesh->faceRecords.data[0], *mesh, RkTessDataIterator::kNoStyle, 1);
    std::uint32_t values[6];
    while (it.GetNext(values) == 0) {
        for (int c = 0; c < 3; ++c) {
            // The even slots hold the points; the normals beside them are not compared here.
            corners.push_back(values[2 * c]);
        }
    }
    // Twelve equal entries in order mean that the conversion kept the triangles, their sequence
    // and the starting corner of each.
    EXPECT_EQ(corners, kStreamIndices);
    model->ClearProductOccurences();
    back->ClearProductOccurences();
}

// Streams in the forms other writers use: has-faces and has-loops clear,
// one style per triangle, corner colours, textures, normals given.
struct ForeignMesh {
    // Nonzero asks the reader to build the normals; indices then holds no normal entries.
    std::uint8_t recalculate = 1;
    std::vector<double> points;
    std::vector<double> normals;
    // Offsets into the flat arrays, not point numbers. Each corner is [normal, textures, point],
    // with the normal left out when it is to be recalculated.
    std::vector<std::uint32_t> indices;
    std::uint32_t kind = FaceTessTriangle;
    // Written as the face's only size entry, so it has to agree with the length of indices.
    std::uint32_t triangles = 0;
    std::uint32_t textures = 0;
    // A value of 1 stands for the first entry of the reader's style table, 2 for the second.
    std::vector<std::uint32_t> styles;  // biased
    // Four bytes per corner, in the order of the triangles' corners.
    std::vector<std::uint8_t> rgbaCorners;
    std::vector<double> textureCoordinates;

    // The stream carries no field names, so the order and width of these writes are the format.
    // One write too many or too few shifts everything after it.
    std::vector<std::uint8_t> Bytes() const {
        return PrcEntityWriter(8137).Write([&](RkSerialization& s) {
            // The mesh's type code; ReadForeign consumes it before calling ReadPRC.
            s.WriteUnsignedInteger(172);
            s.WriteBool(0);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(points.size()));
            for (double v : points) {
                s.WriteDouble(v);
            }
            s.WriteBool(0);
            s.WriteBool(0);
            s.WriteBool(recalculate);
            // The two fields exist only after a set flag. Written after a clear one, they would be
            // read as the normals' count.
            if (recalculate != 0) {
                s.WriteCharacter(0);
                s.WriteDouble(kCrease);
            }
            // The count is written even when there are no normals, as a zero.
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(normals.size()));
            for (double v : normals) {
                s.WriteDouble(v);
            }
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(indices.size()));
            for (std::uint32_t v : indices) {
                s.WriteUnsignedInteger(v);
            }
            // A single face follows, introduced by its own type code.
            s.WriteUnsignedInteger(1);
            s.WriteUnsignedInteger(174);
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(styles.size()));
            for (std::uint32_t v : styles) {
                s.WriteUnsignedInteger(v);
            }
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(0);
            s.WriteUnsignedInteger(kind);
            s.WriteUnsignedInteger(0);
            // One size entry, followed by its value.
            s.WriteUnsignedInteger(1);
            s.WriteUnsignedInteger(triangles);
            s.WriteUnsignedInteger(textures);
            s.WriteBool(rgbaCorners.empty() ? 0 : 1);
            if (!rgbaCorners.empty()) {
                s.WriteBool(1);
                s.WriteBool(0);
                for (std::size_t k = 0; k < rgbaCorners.size() / 4; ++k) {
                    // This writer repeats nothing: every colour in full.
                    if (k != 0) {
                        // From the second colour on, a flag tells whether the previous colour is
                        // repeated. The first has no predecessor and so no flag.
                        s.WriteBool(0);
                    }
                    for (int j = 0; j < 4; ++j) {
                        s.WriteCharacter(rgbaCorners[4 * k + j]);
                    }
                }
            }
            // Present only for a face with styles. Without them the reader goes straight on to the
            // texture coordinate count and would take this 1 for it.
            if (!styles.empty()) {
                s.WriteUnsignedInteger(1);
            }
            s.WriteUnsignedInteger(static_cast<std::uint32_t>(textureCoordinates.size()));
            for (double v : textureCoordinates) {
                s.WriteDouble(v);
            }
            // A marker behind the mesh: reading it back intact shows that the reader stopped
            // exactly where the mesh ends.
            s.WriteUnsignedInteger(0xABCD);
        });
    }
};

RkgCountedPtr<Rk3DTessData> ReadForeign(const ForeignMesh& foreign, const std::vector<std::uint16_t>& styles) {
    // The version has to match the one used in Bytes(), since the layout of a mesh depends on it.
    PrcEntityReader reader(foreign.Bytes(), 8137);
    for (std::uint16_t style : styles) {
        // Appended in the given order, so the biased value 1 in the stream resolves to styles[0].
        reader.context.GraphicsRemap().LineStyles.Append(style);
    }
    RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
    std::uint32_t code = 0;
    // ReadPRC starts behind the type code, so it is consumed here. The checks in this function are
    // EXPECT because gtest's ASSERT macros can only be used in functions returning void.
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    EXPECT_EQ(mesh->ReadPRC(reader.stream), 1u);
    EXPECT_EQ(reader.Status(), 0u);
    std::uint32_t next = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(next), 1u);
    EXPECT_EQ(next, 0xABCDu);
    return mesh;
}

TEST_F(PrcFixtureTessellationTest, TwoQuadsWithOneStylePerTriangleAndCornerColoursRead) {
    RkStepSession& session = palvex::detail::RequireSession();
    std::vector<std::uint16_t> styles;
    // Two different reds give two separate session styles, so a mix-up between triangles is
    // visible.
    for (float red : {0.2f, 0.7f}) {
        RkCategory1LineStyle style;
        style.SetLineColorIndex(session.Colors().StoreColor(red, 0.0f, 0.0f));
        styles.push_back(session.LineStyles().FindOrAdd(style, nullptr));
    }
    ForeignMesh foreign;
    // Two unit quads in z = 0, side by side, each as two triangles.
    foreign.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 2, 0, 0, 2, 1, 0};
    // The offsets name points 0 1 2, 0 2 3, 1 5 2 and 1 4 5, all counterclockwise seen from +z.
    // There are no normal entries because recalculate keeps its default of 1.
    foreign.indices = {0, 3, 6, 0, 6, 9, 3, 15, 6, 3, 12, 15};
    foreign.triangles = 4;
    // One biased style per triangle: the first quad takes styles[0], the second styles[1].
    foreign.styles = {1, 1, 2, 2};
    for (std::uint8_t k = 0; k < 12; ++k) {
        for (std::uint8_t j = 0; j < 4; ++j) {
            // All 48 bytes differ and the largest is 16 * 11 + 3 = 179, which fits a byte. A
            // shifted or swapped component therefore cannot go unnoticed.
            foreign.rgbaCorners.push_back(static_cast<std::uint8_t>(16 * k + j));
        }
    }
    RkgCountedPtr<Rk3DTessData> mesh = ReadForeign(foreign, styles);
    ASSERT_EQ(mesh->faceRecords.size, 1u);
    const RkFaceTessData& face = mesh->faceRecords.data[0];
    ASSERT_EQ(face.lineAttributes.size, 4u);
    EXPECT_EQ(face.lineAttributes.data[0], styles[0]);
    EXPECT_EQ(face.lineAttributes.data[1], styles[0]);
    EXPECT_EQ(face.lineAttributes.data[2], styles[1]);
    EXPECT_EQ(face.lineAttributes.data[3], styles[1]);
    // One leading entry, then 12 corners of 4 components: 49 in all.
    ASSERT_EQ(face.vertexColors.size, 1u + 12 * 4);
    EXPECT_EQ(face.vertexColors.data[0], 1u);
    // Skips the leading entry and compares the 48 colour bytes in one go.
    EXPECT_EQ(std::memcmp(face.vertexColors.data + 1, foreign.rgbaCorners.data(), 48), 0);
    // Normals rebuilt: the flat quads face +z in every corner.
    ASSERT_EQ(mesh->triangulatedIndices.size, 24u);
    // Steps over [normal, point] pairs: the even entry is the rebuilt normal's offset, the odd one
    // the point.
    for (std::uint32_t i = 0; i < 24; i += 2) {
        const std::uint32_t n = mesh->triangulatedIndices.data[i];
        ASSERT_LE(n + 3, mesh->normals.size);
        EXPECT_NEAR(std::fabs(mesh->normals.data[n + 2]), 1.0f, 1e-6);
        // Memory holds two entries for each one in the stream, so pair i belongs to stream index i
        // / 2.
        EXPECT_EQ(mesh->triangulatedIndices.data[i + 1], foreign.indices[i / 2]);
    }
}

TEST_F(PrcFixtureTessellationTest, TexturedTrianglesAndGivenNormalsReadAsTheNearestFloats) {
    // Textured, one texture index per corner, normals to be rebuilt: each
    // corner carries [texture, point] in the stream.
    {
        ForeignMesh foreign;
        foreign.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        foreign.kind = FaceTessTriangleTextured;
        foreign.triangles = 1;
        foreign.textures = 1;
        // Pairs of [texture, point]. Texture offsets count floats, two per coordinate pair: corner
        // 1 uses the pair at offset 2 and the point at offset 3.
        foreign.indices = {0, 0, 2, 3, 4, 6};
        // Values with no exact float form, so the comparison below really tests the rounding.
        foreign.textureCoordinates = {0.1, 0.2, 0.3, 0.4, 1.0 / 3.0, 0.7};
        RkgCountedPtr<Rk3DTessData> mesh = ReadForeign(foreign, {});
        // Per corner [normal, texture, point].
        ASSERT_EQ(mesh->triangulatedIndices.size, 9u);
        for (std::uint32_t c = 0; c < 3; ++c) {
            // For corner 1, entries 4 and 5 must be the stream's entries 2 and 3, that is 2 and 3.
            EXPECT_EQ(mesh->triangulatedIndices.data[3 * c + 1], foreign.indices[2 * c]);
            EXPECT_EQ(mesh->triangulatedIndices.data[3 * c + 2], foreign.indices[2 * c + 1]);
        }
        ASSERT_EQ(mesh->textureCoordinates.size, 6u);
        for (std::uint32_t i = 0; i < 6; ++i) {
            // Exact equality: the reader has to round each double once to float, as the cast does.
            EXPECT_EQ(mesh->textureCoordinates.data[i], static_cast<float>(foreign.textureCoordinates[i]));
        }
    }
    // Normals given and kept: the indices as written, the normals the nearest
    // floats of the doubles.
    {
        ForeignMesh foreign;
        // No crease angle is written in this form, and the normals and their indices are taken
        // from the stream.
        foreign.recalculate = 0;
        foreign.points = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        // A unit vector: 0.01 + 0.04 + 0.95 = 1.
        foreign.normals = {0.1, 0.2, std::sqrt(0.95)};
        foreign.triangles = 1;
        // Pairs of [normal, point]; all three corners share the one normal at offset 0.
        foreign.indices = {0, 0, 0, 3, 0, 6};
        RkgCountedPtr<Rk3DTessData> mesh = ReadForeign(foreign, {});
        // Nothing is rebuilt, so the array must come back with the same six entries.
        EXPECT_EQ(Words(mesh->triangulatedIndices), foreign.indices);
        ASSERT_EQ(mesh->normals.size, 3u);
        for (std::uint32_t i = 0; i < 3; ++i) {
            EXPECT_EQ(mesh->normals.data[i], static_cast<float>(foreign.normals[i]));
        }
    }
}

// Our own 172 written at 8227 over every kind of entity, with colours and
// two texture layers, parsed by the independent decoder to its end.
TEST_F(PrcFixtureTessellationTest, TheIndependentDecoderParsesOurMeshesOfEveryKind) {
    for (std::uint32_t kind : {0x2u, 0x4u, 0x8u, 0x20u, 0x40u, 0x80u, 0x200u, 0x400u, 0x800u, 0x2000u, 0x4000u,
                               0x8000u}) {
        for (std::uint8_t recalculate : {0, 1}) {
            // The cast to int makes the flag print as a digit; a std::uint8_t would be printed as
            // a character.
            SCOPED_TRACE(testing::Message() << kind << " recalc " << int(recalculate));
            Rk3DTessData* made = nullptr;
            Rk3DTessData::CreateCube(made, kind == 0x2u, kind, 0xFFFF, true);
            ASSERT_NE(made, nullptr);
            // The counted pointer takes over the raw pointer from CreateCube and releases the cube
            // at the end of each round.
            RkgCountedPtr<Rk3DTessData> cube(made);
            cube->mustRecalculateNormals = recalculate;
            cube->creaseAngle = 30.0;
            PrcEntityWriter writer(8227);
            cube->PrepareWritePRC(writer.context);
            const std::vector<std::uint8_t> bytes = palvex::test::WriteInFileStructure(writer, [&](RkSerialization& s) {
                cube->WritePRC(s);
                // Written right behind the mesh. The decoder must leave the stream at this value,
                // which proves that it consumed every field and no more.
                s.WriteUnsignedInteger(0xABCD);
            });
            RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
            palvex::test::DecodedTess3D decoded;
            ASSERT_TRUE(palvex::test::DecodeTess3D(in, 8227, decoded));
            std::uint32_t next = 0;
            ASSERT_EQ(in.ReadUnsignedInteger(next), 1u);
            EXPECT_EQ(next, 0xABCDu);
            // Asserted because the loop indexes both face lists together.
            ASSERT_EQ(decoded.faces.size(), cube->faceRecords.size);
            for (std::uint32_t f = 0; f < cube->faceRecords.size; ++f) {
                const RkFaceTessData& face = cube->faceRecords.data[f];
                const palvex::test::DecodedTessFace& got = decoded.faces[f];
                EXPECT_EQ(got.usedEntities, face.usedEntities);
                EXPECT_EQ(got.sizes, Words(face.triangulatedSizes));
                // The array opens with one entry that is not a colour, so a face has colours only
                // when its size exceeds 1.
                EXPECT_EQ(got.hasColours, face.vertexColors.size > 1);
                if (got.hasColours) {
                    EXPECT_EQ(got.colours.size() + 1, face.vertexColors.size);
                    // The decoder returns the bare colour bytes, so the comparison skips the first
                    // entry of the face's array.
                    EXPECT_EQ(std::memcmp(got.colours.data(), face.vertexColors.data + 1, got.colours.size()), 0);
                }
            }
            EXPECT_EQ(decoded.coordinates.size(), cube->Coordinates().size);
            EXPECT_EQ(decoded.textureCoordinates.size(), cube->textureCoordinates.size);
            if (recalculate == 0) {
                // With normals kept, the stream holds the index array exactly as it is in memory.
                EXPECT_EQ(decoded.triangulated, Words(cube->triangulatedIndices));
            } else {
                // With normals to be recalculated, each corner loses its normal entry. How many go
                // depends on the kind of entity, so only a shorter array is required.
                EXPECT_LT(decoded.triangulated.size(), cube->triangulatedIndices.size);
            }
        }
    }
}

// Two texture layers: per corner [normal, texture 0, texture 1, point],
// stripped of the normals from 7047 and rebuilt around both layers.
TEST_F(PrcFixtureTessellationTest, TwoTextureLayersTravelAndTheDecoderAgrees) {
    for (std::uint8_t recalculate : {0, 1}) {
        SCOPED_TRACE(int(recalculate));
        RkgCountedPtr<Rk3DTessData> mesh(new Rk3DTessData());
        // One triangle in the plane z = 0, counterclockwise seen from above, so its normal is +z.
        for (float v : {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f}) {
            mesh->Coordinates().Append(v);
        }
        for (float v : {0.f, 0.f, 1.f}) {
            mesh->normals.Append(v);
        }
        for (float v : {0.f, 0.f, 1.f, 0.f, 0.f, 1.f, 0.5f, 0.5f, 0.25f, 0.75f, 1.f, 1.f}) {
            mesh->textureCoordinates.Append(v);
        }
        // Layer 0 uses pairs 0, 1, 2; layer 1 pairs 3, 4, 5.
        for (std::uint32_t c = 0; c < 3; ++c) {
            // In corner order: normal, layer 0, layer 1, point. Corner 1 becomes 0, 2, 8, 3,
            // because pair 4 of the texture coordinates starts at float 8.
            for (std::uint32_t v : {0u, 2 * c, 2 * (c + 3), 3 * c}) {
                mesh->triangulatedIndices.Append(v);
            }
        }
        RkFaceTessData face;
        face.usedEntities = FaceTessTriangleTextured;
        // Tells how many texture entries sit between the normal and the point of each corner;
        // reader and writer step through the indices by it.
        face.textureIndexCount = 2;
        face.triangulatedSizes.Append(1);
        mesh->faceRecords.Append(face);
        mesh->mustRecalculateNormals = recalculate;
        mesh->creaseAngle = 20.0;

        PrcEntityWriter writer(8227);
        // Done after the flag and the crease angle are set, so both passes see the finished mesh.
        mesh->PrepareWritePRC(writer.context);
        const std::vector<std::uint8_t> bytes = palvex::test::WriteInFileStructure(writer, [&](RkSerialization& s) {
            mesh->WritePRC(s);
            s.WriteUnsignedInteger(0xABCD);
        });
        RkgDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
        palvex::test::DecodedTess3D decoded;
        ASSERT_TRUE(palvex::test::DecodeTess3D(in, 8227, decoded));
        ASSERT_EQ(decoded.faces.size(), 1u);
        EXPECT_EQ(decoded.faces[0].textureIndexCount, 2u);
        EXPECT_EQ(decoded.textureCoordinates.size(), 12u);
        // The twelve entries without the leading normal of each corner: 0 6 0, then 2 8 3, then 4
        // 10 6.
        const std::vector<std::uint32_t> stripped{0, 6, 0, 2, 8, 3, 4, 10, 6};
        EXPECT_EQ(decoded.triangulated, recalculate != 0 ? stripped : Words(mesh->triangulatedIndices));

        // The same bytes now go through the library's own reader, so decoder and reader are held
        // to one stream.
        PrcEntityReader reader(bytes, 8227);
        RkgCountedPtr<Rk3DTessData> back(new Rk3DTessData());
        std::uint32_t code = 0;
        ASSERT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
        ASSERT_EQ(back->ReadPRC(reader.stream), 1u);
        EXPECT_EQ(Floats(back->textureCoordinates), Floats(mesh->textureCoordinates));
        // Four entries per corner in both rounds: where the stream had only nine, the reader has
        // put the normals back in.
        ASSERT_EQ(back->triangulatedIndices.size, 12u);
        for (std::uint32_t i = 0; i < 12; ++i) {
            // Every fourth entry is the normal's offset, which a rebuild may number afresh.
            // Textures and point must be unchanged.
            if (i % 4 != 0) {
                EXPECT_EQ(back->triangulatedIndices.data[i], mesh->triangulatedIndices.data[i]) << i;
            }
        }
        ASSERT_GE(back->normals.size, 3u);
        // Follows the first corner's normal entry and checks its z, so the rebuilt normal and the
        // one carried in the stream pass the same test.
        EXPECT_NEAR(back->normals.data[back->triangulatedIndices.data[0] + 2], 1.0f, 1e-6);
    }
}

}  // namespace

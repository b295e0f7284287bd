// One file structure framed in the output, in full and as a reference, read
// back at its offsets; and the file structures of the PRC fixtures read up
// to the section whose classes are not read yet.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "model/RkFileStructure.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkFileStructureContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/RkFileStructureSections.h"
#include "session/RkStepSession.h"
#include "support/SessionTest.h"
#include "support/TreeLinks.h"
#include "visual/styles/RkCategory1LineStyle.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterial.h"
#include "visual/materials/RkMaterials.h"
#include "visual/RkRgbColors.h"
#include "support/FileBytes.h"

namespace {

// The root occurrence index expected when the file structure names no root.
constexpr std::uint32_t kNone = 0xFFFFFFFF;


// Chooses the writer: kFull goes through WriteFullPrcFileStructure, kReference through
// WritePrcFileStructure.
enum class Form { kFull, kReference };

// The output and the start of each of its six sections, in this order: header, globals with the
// schema, tree, tessellation, geometry, extra geometry.
struct Written {
    std::vector<std::uint8_t> bytes;
    RkgArray<std::uint32_t> offsets;
};

// One file structure written alone, at the start of the output.
Written WriteFileStructure(Form form, double angle,
                           std::uint32_t version = RkSerializationWriteContext::kDefaultVersion) {
    RkSerializationWriteContext context(version);
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    // The angle is the mark that tells the two forms apart on reading: the full form brings it
    // back, the reference form does not.
    structure->GetFileStructureGlobals()->TessellationParameters().Angle = angle;
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    RkUuid uuid;
    uuid.Words[0] = 0x1234;
    context.FileStructureRecord().SetFileStructureUuid(uuid);
    RkgArray<std::uint8_t> bytes;
    {
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer output(&sink, 0, 1);
        RkSerialization outer;
        outer.SetOutput(&output);
        outer.SetWriteContext(&context);
        if (form == Form::kFull) {
            WriteFullPrcFileStructure(context, outer, 0, 0);
        } else {
            WritePrcFileStructure(context, outer, 0, 0);
        }
        // The stream lets go of the buffer before the flush. Only after the flush is the byte
        // array complete, so the copy below has to come after this block.
        outer.SetOutput(nullptr);
        output.Flush();
    }
    // The offsets are those the writer left in the context's record. As the structure is the first
    // thing in the output, they also index this byte array directly.
    return {std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size),
            context.FileStructureRecord().GetSectionOffsets()};
}

// A read context for the file structure at the written offsets.
struct FileStructureReader {
    // The size says how much of the output the stream may see, so a test can cut the file at any
    // byte without changing the written data.
    explicit FileStructureReader(const Written& written, std::size_t size)
        : bytes(written.bytes.begin(), written.bytes.begin() + size),
          stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0) {
        RkFileStructureContext& record = context.FileStructureRecord();
        record.SetFileStructure(new RkFileStructure());
        record.GetSectionOffsets() = written.offsets;
        // The sizes come from the offsets, which must be in the record first, and from the full
        // written length. With a smaller size given, the record therefore still describes the
        // whole file while the stream ends early.
        ComputeSectionSizes(record, static_cast<std::uint32_t>(written.bytes.size()));
        stream.SetReadContext(&context);
    }
    std::uint32_t Read() { return ReadPrcFileStructure(context, stream); }
    RkFileStructure& Structure() { return *context.FileStructureRecord().FileStructure(); }

    // The member order matters: members are initialized as declared, and the stream is built on
    // the data of bytes, so bytes has to come before it.
    std::vector<std::uint8_t> bytes;
    RkDeserializationContext context;
    RkDeserialization stream;
};

// The tests need a session because the graphics of a file structure are read into it, and the
// colour and material checks look there.
class FileStructureFramingTest : public palvex::test::SessionTest {};

TEST_F(FileStructureFramingTest, AnEmptyFileStructureReadsBackInBothForms) {
    for (const Form form : {Form::kFull, Form::kReference}) {
        SCOPED_TRACE(form == Form::kFull ? "full" : "reference");
        // 12.5 is chosen to differ from 40.0, the angle of an untouched file structure, so a lost
        // angle cannot pass for a kept one.
        const Written written = WriteFileStructure(form, 12.5);
        ASSERT_EQ(written.offsets.size, 6u);
        EXPECT_EQ(written.offsets.data[0], 0u);
        // Strictly rising offsets, with the last one before the end of the output, mean that none
        // of the six sections is empty.
        for (std::uint32_t i = 1; i < 6; ++i) {
            EXPECT_LT(written.offsets.data[i - 1], written.offsets.data[i]) << i;
        }
        EXPECT_LT(written.offsets.data[5], written.bytes.size());
        EXPECT_EQ(std::string(written.bytes.begin(), written.bytes.begin() + 3), "PRC");

        FileStructureReader reader(written, written.bytes.size());
        ASSERT_EQ(reader.Read(), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
        // No occurrence was written: the read gives the one empty root.
        ASSERT_EQ(reader.Structure().ProductOccurences().size, 1u);
        EXPECT_EQ(reader.context.FileStructureRecord().GetRootOccurrenceIndices().data[0], kNone);
        // The reference form carries the globals of an empty file structure.
        EXPECT_EQ(reader.Structure().GetFileStructureGlobals()->TessellationParameters().Angle,
                  form == Form::kFull ? 12.5 : 40.0);
        ASSERT_NE(reader.context.GetLinkedContext(), nullptr);
    }
}

// Reads four bytes with the lowest first: 0x23, 0x20, 0, 0 gives 0x2023, which is 8227. Each byte
// is widened to unsigned before the shift, so a high byte of 0x80 or more does not shift into the
// sign of an int. The caller makes sure that at + 3 is inside the bytes.
std::uint32_t WordAt(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 | std::uint32_t{bytes[at + 2]} << 16 |
           std::uint32_t{bytes[at + 3]} << 24;
}

TEST_F(FileStructureFramingTest, TheHeaderCarriesAMinimalVersionNoHigherThanTheVersionWritten) {
    struct Row {
        std::uint32_t version;
        std::uint32_t minimal;
    };
    // The minimal version is the smaller of 7094 and the version written: 8227 gives 7094, and
    // 7093 gives 7093.
    for (const Row row : {Row{8227, 7094}, Row{7094, 7094}, Row{7093, 7093}}) {
        SCOPED_TRACE(row.version);
        const Written written = WriteFileStructure(Form::kFull, 40.0, row.version);
        // The signature takes 3 bytes and the two versions 4 each, so the words at 3 and 7 end at
        // byte 10.
        ASSERT_GT(written.bytes.size(), 11u);
        EXPECT_EQ(WordAt(written.bytes, 3), row.minimal);
        EXPECT_EQ(WordAt(written.bytes, 7), row.version);
        // The library's own reader takes it back.
        FileStructureReader reader(written, written.bytes.size());
        EXPECT_EQ(reader.Read(), 1u);
        EXPECT_EQ(reader.stream.GetStatus(), 0u);
    }
}

// Files before 7045 have no extra-geometry section: their read ends with the
// geometry section, so a file structure that stops right there reads whole.
TEST_F(FileStructureFramingTest, BeforeTheExtraGeometryVersionTheReadEndsAfterTheGeometrySection) {
    struct Row {
        std::uint32_t version;
        std::uint32_t result;
    };
    for (const Row row : {Row{7044, 1}, Row{7045, 0}}) {
        SCOPED_TRACE(row.version);
        Written written = WriteFileStructure(Form::kFull, 40.0, row.version);
        ASSERT_EQ(written.offsets.size, 6u);
        // Entry 5 is the start of the extra-geometry section. The writer gives six offsets for
        // 7044 as well, so both versions are cut at the same place.
        const std::uint32_t end = written.offsets.data[5];
        // The bytes are shortened before the reader is built, so its section sizes are computed
        // from the cut length and not from the original one.
        written.bytes.resize(end);
        FileStructureReader reader(written, end);
        EXPECT_EQ(reader.Read(), row.result);
        // Status and result must agree: 7044 reads with result 1 and status 0, while 7045 misses
        // its last section and gives 0 with a non-zero status.
        EXPECT_EQ(reader.stream.GetStatus() == 0, row.result == 1);
    }
}

// A file structure whose tessellation section holds a line pattern in place
// of its own entity.
Written WriteWithForeignTessellationSection() {
    RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
    RkgCountedPtr<RkFileStructure> structure(new RkFileStructure());
    context.FileStructureRecord().SetFileStructure(structure.GetPointer());
    // The sections are written one by one below, so the linked context is created here by hand,
    // before the first of them.
    CreateLinkedContext(context);
    RkgArray<std::uint8_t> bytes;
    RkgArray<std::uint32_t> offsets;
    {
        RkgMemoryOutputSink sink{bytes};
        RkgOutputBuffer output(&sink, 0, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        stream.SetWriteContext(&context);
        // Each offset is taken just before its section is written, and after EndSection has closed
        // the one before, so the list has the same six starts that the normal writers record.
        offsets.Append(output.Tell());
        WritePrcFileStructureHeader(stream);
        offsets.Append(output.Tell());
        // The schema has no offset of its own. It opens the globals section, and one EndSection
        // closes both.
        context.SchemaRegistry().Save(stream);
        structure->GetFileStructureGlobals()->WritePRC(stream);
        stream.EndSection();
        offsets.Append(output.Tell());
        structure->GetFileStructureTree()->WritePRC(stream);
        stream.EndSection();
        offsets.Append(output.Tell());
        // The pattern is a well-formed entity, so the only thing wrong with this section is the
        // type it starts with. Its offset stays in the list, and the geometry sections follow as
        // usual.
        RkLinePattern pattern;
        pattern.WritePRC(stream);
        stream.EndSection();
        offsets.Append(output.Tell());
        structure->GetFileStructureGeometry()->WritePRC(stream);
        stream.EndSection();
        offsets.Append(output.Tell());
        structure->GetFileStructureExtraGeometry()->WritePRC(stream);
        stream.EndSection();
        stream.SetOutput(nullptr);
        output.Flush();
    }
    return {std::vector<std::uint8_t>(bytes.data, bytes.data + bytes.size), offsets};
}

TEST_F(FileStructureFramingTest, ASectionOfAnotherCodeIsReadPastAndTheNextSectionsRead) {
    const Written written = WriteWithForeignTessellationSection();
    FileStructureReader reader(written, written.bytes.size());
    // An entity of another type is not an error: the read still returns 1 and the status stays 0.
    ASSERT_EQ(reader.Read(), 1u);
    EXPECT_EQ(reader.stream.GetStatus(), 0u);
    // Nothing was taken from the foreign section, so no tessellation reference is known.
    EXPECT_EQ(reader.context.TessellationReferences().GetCount(), 0u);
    ASSERT_EQ(reader.Structure().ProductOccurences().size, 1u);
}

TEST_F(FileStructureFramingTest, AFileCutAnywhereFailsWithAStatus) {
    const Written written = WriteFileStructure(Form::kFull, 40.0);
    // The cuts step through the file at 0, 13, 26 and so on, which places them in different
    // sections. Cut 0 gives the reader no bytes at all.
    for (std::size_t cut = 0; cut < written.bytes.size(); cut += 13) {
        SCOPED_TRACE(cut);
        FileStructureReader reader(written, cut);
        EXPECT_EQ(reader.Read(), 0u);
        // The result alone is not enough: each failed read must also leave a non-zero status on
        // the stream.
        EXPECT_NE(reader.stream.GetStatus(), 0u);
    }
}

TEST_F(FileStructureFramingTest, ARecordWithoutItsOffsetsFails) {
    // The stream has bytes to read, but the record gets a file structure and no offsets. The read
    // must then fail with status 1.
    const std::vector<std::uint8_t> none(16, 0);
    RkDeserializationContext context;
    context.FileStructureRecord().SetFileStructure(new RkFileStructure());
    RkDeserialization stream(none.data(), 16, 0);
    stream.SetReadContext(&context);
    EXPECT_EQ(ReadPrcFileStructure(context, stream), 0u);
    EXPECT_EQ(stream.GetStatus(), 1u);
}

// A style of a fixture: a material index, or a colour with its line width.
struct FixtureStyle {
    // This flag decides which fields count. When true, index is a position in the fixture's own
    // material list and colour is ignored; when false, colour is compared and index is ignored.
    // The width is checked in both cases.
    bool material;
    std::uint32_t index;
    float width;
    float colour[3];
};

// What one fixture should leave in the session. The vectors are in file order, so position i
// matches entry i of the read context's remap arrays.
struct FixtureRow {
    const char* file;
    std::uint32_t colours;
    // The second file colour.
    float second[3];
    // Each material's diffuse colour, in file order.
    std::vector<std::array<float, 3>> diffuse;
    std::vector<FixtureStyle> styles;
};

// The index is the position of the red component in a flat float array, not the number of a
// colour, so the three components are at index, index + 1 and index + 2. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void ExpectSessionColour(std::uint32_t index, const float expected[3]) {
    const RkgArray<float>& session = palvex::detail::RequireSession().Colors().Values();
    ASSERT_LT(index + 2, session.size);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(session.data[index + c], expected[c], 1e-6);
    }
}

// The fixtures' writer closes its graphics entities after their own fields,
// as their own readers do: the globals section reads to its end (colours,
// materials, line pattern, styles into the session), and so does the rest of
// each file structure, tessellations included.
TEST_F(FileStructureFramingTest, TheFixturesGlobalsAndWholeFileStructuresRead) {
    const FixtureRow rows[] = {
        {"brep_analytic.prc",
         10,
         {1, 0, 0},
         {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}},
         {{true, 0, 0, {}}, {true, 1, 0, {}}, {true, 2, 0, {}}, {true, 3, 0, {}}}},
        {"nurbs_wire_points.prc",
         6,
         {0.8f, 0.8f, 0.8f},
         {{0.8f, 0.8f, 0.8f}},
         {{true, 0, 0, {}}, {false, 0, 1.0f, {0, 1, 0}}, {false, 0, 2.0f, {1, 0, 1}}}},
        {"tess_tetra.prc", 4, {1, 0.5f, 0}, {{1, 0.5f, 0}}, {{true, 0, 0, {}}}},
        {"assembly_two_parts.prc", 6, {1, 0, 0}, {{1, 0, 0}, {0, 0, 1}}, {{true, 0, 0, {}}, {true, 1, 0, {}}}},
    };
    for (const FixtureRow& row : rows) {
        SCOPED_TRACE(row.file);
        // The stream reads straight from this vector, so the vector must stay alive and unchanged
        // until the row is done.
        std::vector<std::uint8_t> bytes = palvex::test::PrcFixtureBytes(row.file);
        ASSERT_FALSE(bytes.empty());
        RkDeserializationContext root;
        RkDeserialization in(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 0);
        in.SetReadContext(&root);
        ASSERT_EQ(in.ReadPrcHeader(), 1u);
        ASSERT_EQ(root.GetFileStructureContextCount(), 1u);
        // Reading the header makes one child context per file structure. The stream keeps the root
        // as its context, while the child is handed to the read explicitly and receives the
        // results.
        RkDeserializationContext& child = *root.GetFileStructureContext(0);
        EXPECT_EQ(ReadPrcFileStructure(child, in), 1u);
        EXPECT_EQ(in.GetStatus(), 0u);
        // The internal version left the section for the read context.
        EXPECT_EQ(child.FileInfo().SecondVersion, 8137u);
        const RkFileStructure& structure = *child.FileStructureRecord().FileStructure();
        const RkArrayOfModellerAttributes* attributes = structure.GetFileStructureGlobals()->GetModellerAttributes();
        // No attributes may show as a null pointer or as an empty array; both are accepted.
        EXPECT_TRUE(attributes == nullptr || attributes->attributes.size == 0);
        EXPECT_EQ(structure.GetFileStructureGlobals()->TessellationParameters().SizeToChordRatio, 2000.0);
        EXPECT_EQ(structure.GetFileStructureGlobals()->TessellationParameters().Angle, 40.0);
        const ReadGraphicsRemap& remap = child.GraphicsRemap();
        // The remap has one entry per colour component, so 10 colours give 30 entries.
        ASSERT_EQ(remap.Colors.size, 3 * row.colours);
        // Entry 3 is the first component of the second colour, and its value is where that colour
        // starts in the session's array.
        ExpectSessionColour(remap.Colors.data[3], row.second);

        RkStepSession& session = palvex::detail::RequireSession();
        ASSERT_EQ(remap.Materials.size, row.diffuse.size());
        for (std::uint32_t m = 0; m < remap.Materials.size; ++m) {
            SCOPED_TRACE(m);
            // The rows share one session, which may already hold materials from earlier fixtures.
            // A material's position in the file is therefore turned into its session index through
            // the remap, and checked against the count before use.
            ASSERT_LT(remap.Materials.data[m], session.Materials().Count());
            RkgCountedPtr<RkMaterial> material;
            session.Materials().GetMaterial(static_cast<std::int32_t>(remap.Materials.data[m]), material);
            ASSERT_NE(material.GetPointer(), nullptr);
            float diffuse[3] = {};
            float ambient[3] = {};
            float specular[3] = {};
            ASSERT_TRUE(material->DiffuseColor(diffuse));
            ASSERT_TRUE(material->AmbientColor(ambient));
            ASSERT_TRUE(material->SpecularColor(specular));
            for (int c = 0; c < 3; ++c) {
                EXPECT_NEAR(diffuse[c], row.diffuse[m][c], 1e-6);
                // The ambient colour is a tenth of the diffuse one, so a diffuse component of 0.8
                // gives 0.08. The specular colour is 0.5 in each component, whatever the diffuse
                // colour.
                EXPECT_NEAR(ambient[c], 0.1f * row.diffuse[m][c], 1e-6);
                EXPECT_NEAR(specular[c], 0.5f, 1e-6);
            }
            EXPECT_FLOAT_EQ(material->Shininess(), 0.25f);
            EXPECT_FLOAT_EQ(material->DiffuseIntensity(), 1.0f);
        }

        ASSERT_EQ(remap.LineStyles.size, row.styles.size());
        for (std::uint32_t i = 0; i < remap.LineStyles.size; ++i) {
            SCOPED_TRACE(i);
            const FixtureStyle& expected = row.styles[i];
            const RkgArray<RkCategory1LineStyle>& styles = session.LineStyles().Styles();
            ASSERT_LT(remap.LineStyles.data[i], styles.size);
            const RkCategory1LineStyle& style = styles.data[remap.LineStyles.data[i]];
            EXPECT_FLOAT_EQ(style.Width(), expected.width);
            EXPECT_FALSE(style.IsVPicture());
            EXPECT_FALSE(style.TransparencyDefined());
            // This check is fatal because the branch below reads either the material index or the
            // colour index, and only one of them applies to the style.
            ASSERT_EQ(style.IsLineMaterial(), expected.material);
            if (expected.material) {
                // The style holds a session index, so the fixture's file index goes through the
                // material remap first: material 2 in the file is compared as
                // remap.Materials.data[2].
                EXPECT_EQ(style.GetLineMaterialIndex(), remap.Materials.data[expected.index]);
            } else {
                ExpectSessionColour(style.GetLineColorIndex(), expected.colour);
            }
        }
        // This comes last, when the checks no longer need the tree, and before the root context
        // that gave the child goes out of scope at the end of the row.
        palvex::test::ReleaseTreeLinks(child);
    }
}

}  // namespace

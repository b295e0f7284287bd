// Whole PRC files saved with compressed tessellation: the fixture meshes go
// out as PRC 173 and come back with their triangles, styles and crease angle;
// the committed compressed save reads with the tree of the plain one.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

// The first operand is made a std::string because two plain char pointers cannot be joined with +.
std::string FixturePath(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

// SavePrc with the write context's compressed-tessellation option on.
std::uint32_t SaveCompressed(RkModelFile& model, const char* path) {
    // Binary mode matters: a text-mode stream on Windows would turn each 0x0A byte of the PRC data
    // into two bytes.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        // A file that cannot be opened reports the same code as a failed flush, so callers need
        // only compare the result with 0.
        return kRkgOutputCorrupted;
    }
    // Declared outside the inner block so that it outlives the stream. The block ends before
    // fclose, so the sink and buffer built on the file are gone by the time it closes.
    std::uint32_t status = 0;
    {
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        // Set before PrepareWritePRC and WritePRC, which both work from this context.
        context.FileInfo().SetTessellationCompressed(true);
        RkgFileOutputSink sink(file);
        RkgOutputBuffer output(&sink, 0, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        AttachSerializationContext(stream, &context, &model, nullptr);
        model.PrepareWritePRC(context);
        model.WritePRC(stream);
        // Taken before the output is detached and flushed, so it holds what the model's own write
        // reported.
        status = stream.GetStatus();
        stream.SetOutput(nullptr);
        // Flush stands first in the condition so that it runs even when the write has already
        // failed; with the operands swapped, a nonzero status would skip it. A flush failure never
        // replaces an earlier status.
        if (!output.Flush() && status == 0) {
            status = kRkgOutputCorrupted;
        }
    }
    std::fclose(file);
    return status;
}

// The meshes of every part, depth first.
void CollectMeshes(const RkProductOccurence& occurrence, std::vector<const Rk3DTessData*>& out) {
    // An occurrence may have no part definition; it then adds no mesh itself, but its sons are
    // still walked.
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        for (std::uint32_t i = 0; i < part->RepresentationItems().size; ++i) {
            const RkBaseTessData* mesh = part->RepresentationItems().data[i]->BaseTessData();
            // The type check is what makes the static_cast valid. Items without a tessellation, or
            // with one of another type, are passed over.
            if (mesh != nullptr && mesh->IsOfType(kRk3DTessDataType)) {
                out.push_back(static_cast<const Rk3DTessData*>(mesh));
            }
        }
    }
    // Sons follow the occurrence's own items, in stored order. The tests pair the meshes of two
    // models by position in this list, so the order has to depend on the tree alone.
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        CollectMeshes(*occurrence.Sons().data[i], out);
    }
}

// The returned pointers are borrowed from the model and hold no reference, so use them before the
// model's occurrences are cleared.
std::vector<const Rk3DTessData*> Meshes(RkModelFile& model) {
    std::vector<const Rk3DTessData*> out;
    for (std::uint32_t i = 0; i < model.ProductOccurences().size; ++i) {
        CollectMeshes(*model.ProductOccurences().data[i], out);
    }
    return out;
}

// Compressed writes and reads leave the process-wide tolerances and normal
// precision set: each case puts back what it found.
class PrcCompressedTessellationTest : public palvex::test::SessionTest {
protected:
    void SetUp() override {
        // The session is set up first, so the values saved next are those in force when the test
        // body starts.
        SessionTest::SetUp();
        bits = static_cast<std::int8_t>(GetNormalQuantisationBits());
        // The getter returns a pointer to the shared value. The number itself is copied, because a
        // kept pointer would show the changed tolerance at tear-down.
        tolerance = *GetXKTolerance();
        fine = *GetXKFineTolerance();
    }
    void TearDown() override {
        SetXKTolerance(tolerance);
        SetXKFineTolerance(fine);
        SetNormalQuantisationBits(bits);
        // Runs after every case: a compressed write or read that leaves its mesh pools current
        // fails here, in the case that caused it.
        EXPECT_EQ(GetCurrentMeshPools(), nullptr);
        SessionTest::TearDown();
    }
    std::int8_t bits = 0;
    double tolerance = 0;
    double fine = 0;
};

TEST_F(PrcCompressedTessellationTest, FixtureMeshesSavedCompressedReadBackAsCompressedMeshes) {
    for (const char* name : {"tess_tetra.prc", "assembly_two_parts.prc"}) {
        SCOPED_TRACE(name);
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        // LoadPrc gives two answers: a result, 1 on success, and the stream's status, 0 when no
        // error was recorded.
        ASSERT_EQ(palvex::test::LoadPrc(FixturePath(name).c_str(), *model).result, 1u);
        const std::vector<const Rk3DTessData*> before = Meshes(*model);
        // With no meshes the loop below would compare nothing and the test would pass without
        // having checked anything.
        ASSERT_FALSE(before.empty());
        const palvex::test::TempTree dir;
        const std::string path = dir.Path("compressed.prc");
        ASSERT_EQ(SaveCompressed(*model, path.c_str()), 0u);

        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
        ASSERT_EQ(loaded.result, 1u);
        EXPECT_EQ(loaded.status, 0u);
        const std::vector<const Rk3DTessData*> after = Meshes(*back);
        // This has to stop the test on a mismatch, since the loop uses one index for both lists.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t m = 0; m < after.size(); ++m) {
            SCOPED_TRACE(m);
            const Rk3DTessData& a = *before[m];
            const Rk3DTessData& b = *after[m];
            // The section held 173: its reader marks the mesh compressed.
            EXPECT_NE(b.GetFlags() & RkBaseTessData::kCompressed, 0u);
            // Only the count is compared, as compression may put the triangles and points in
            // another order.
            EXPECT_EQ(b.GetNumberOfTriangles(), a.GetNumberOfTriangles());
            EXPECT_EQ(b.mustRecalculateNormals, a.mustRecalculateNormals);
            // Comparing bit patterns demands the identical double; a plain comparison would, for
            // instance, accept -0.0 for 0.0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(b.creaseAngle), std::bit_cast<std::uint64_t>(a.creaseAngle));
            ASSERT_EQ(b.faceRecords.size, a.faceRecords.size);
            for (std::uint32_t f = 0; f < a.faceRecords.size; ++f) {
                const RkFaceTessData& fa = a.faceRecords.data[f];
                const RkFaceTessData& fb = b.faceRecords.data[f];
                ASSERT_EQ(fb.lineAttributes.size, fa.lineAttributes.size);
                for (std::uint32_t s = 0; s < fa.lineAttributes.size; ++s) {
                    // Both models are loaded in the same session, so equal indices mean the same
                    // session line style.
                    EXPECT_EQ(fb.lineAttributes.data[s], fa.lineAttributes.data[s]);
                }
            }
            // Unit boxes: the tolerance is the diagonal / 1000.
            const double limit = std::sqrt(3.0) / 2 * (std::sqrt(3.0) / 1000) + 1e-6;
            // The limit is half the diagonal of a cube whose edge is the tolerance: each axis may
            // be off by half a step. Here that is 0.866 * 0.001732 = 0.0015, plus 1e-6 for float
            // rounding.
            ASSERT_EQ(b.Coordinates().size, a.Coordinates().size);
            // Point i of the saved mesh need not be point i of the source, so each read point is
            // measured against its nearest source point.
            for (std::uint32_t i = 0; i < b.Coordinates().size / 3; ++i) {
                // Larger than any distance between these small meshes, so the first source point
                // always replaces it.
                double best = 1e9;
                for (std::uint32_t j = 0; j < a.Coordinates().size / 3; ++j) {
                    double d2 = 0;
                    for (int k = 0; k < 3; ++k) {
                        const double d = b.Coordinates().data[3 * i + k] - a.Coordinates().data[3 * j + k];
                        d2 += d * d;
                    }
                    best = std::min(best, std::sqrt(d2));
                }
                EXPECT_LE(best, limit) << "point " << i;
            }
        }
        // Cleared only now because the lists before and after point into these two models.
        model->ClearProductOccurences();
        back->ClearProductOccurences();
    }
}

// The tree as the reader left it, one line per occurrence and per item:
// names, locations, item classes and the triangles of their meshes (with
// whether the mesh came from a PRC 173).
void DescribeTree(const RkProductOccurence& occurrence, int depth, std::u16string& out, bool withCompression) {
    out.append(static_cast<std::size_t>(depth) * 2, u' ');
    if (const RkWChar* name = occurrence.GetName(); name != nullptr) {
        // The cast relies on RkWChar being a zero-terminated 16-bit unit like char16_t.
        out += reinterpret_cast<const char16_t*>(name);
    }
    // The const_cast serves only to call Location(); nothing is changed. The text records whether
    // a location is present, not its values.
    out += const_cast<RkProductOccurence&>(occurrence).Location().Get() != nullptr ? u" located\n" : u"\n";
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        for (std::uint32_t i = 0; i < part->RepresentationItems().size; ++i) {
            const RkRepresentationItem& item = *part->RepresentationItems().data[i];
            out.append(static_cast<std::size_t>(depth) * 2 + 2, u' ');
            const std::string kind = std::to_string(item.GetType());
            // Decimal digits are ASCII, so widening each char to a char16_t keeps the text intact.
            out.append(kind.begin(), kind.end());
            if (const RkBaseTessData* mesh = item.BaseTessData();
                mesh != nullptr && mesh->IsOfType(kRk3DTessDataType)) {
                const std::string triangles =
                    std::to_string(static_cast<const Rk3DTessData*>(mesh)->GetNumberOfTriangles());
                out += u' ';
                out.append(triangles.begin(), triangles.end());
                out += u" triangles";
                // Off by default, so that a compressed and a plain save of one model give equal
                // text.
                if (withCompression && (mesh->GetFlags() & RkBaseTessData::kCompressed) != 0) {
                    out += u" from 173";
                }
            }
            out += u"\n";
        }
    }
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        DescribeTree(*occurrence.Sons().data[i], depth + 1, out, withCompression);
    }
}

std::u16string Tree(RkModelFile& model, bool withCompression = false) {
    std::u16string out;
    for (std::uint32_t i = 0; i < model.ProductOccurences().size; ++i) {
        DescribeTree(*model.ProductOccurences().data[i], 0, out, withCompression);
    }
    return out;
}

// Each 16-bit unit is cut to a char, which keeps ASCII names whole and lets a failed comparison
// print as readable text.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// The committed pair: the two-part assembly as our writer saves it with
// compressed tessellation and without.
constexpr const char* kCompressedSave = "assembly_two_parts_compressed.prc";
constexpr const char* kPlainSave = "assembly_two_parts_saved.prc";

}  // namespace

// With PALVEX_WRITE_PRC_FIXTURES set to a folder the two saves are written
// there (that is how the committed files were made); otherwise the committed
// files are read. Either way the compressed save has the tree of the plain
// one and of the file it was saved from, and only its meshes came from 173.
TEST_F(PrcCompressedTessellationTest, TheCommittedCompressedSaveHasTheTreeOfThePlainSave) {
    RkgCountedPtr<RkModelFile> source(new RkModelFile());
    ASSERT_EQ(palvex::test::LoadPrc(FixturePath("assembly_two_parts.prc").c_str(), *source).result, 1u);
    // Kept as text, so it stays usable after the source model is cleared below.
    const std::u16string sourceTree = Tree(*source);
    ASSERT_EQ(Meshes(*source).size(), 2u);

    std::string compressedPath = FixturePath(kCompressedSave);
    std::string plainPath = FixturePath(kPlainSave);
    // Only an unset variable selects the committed files. A variable set to an empty string still
    // takes this branch, and the saves then land in the current folder.
    if (const char* target = std::getenv("PALVEX_WRITE_PRC_FIXTURES"); target != nullptr) {
        compressedPath = (std::filesystem::path(target) / kCompressedSave).string();
        plainPath = (std::filesystem::path(target) / kPlainSave).string();
        // Both saves come from the same loaded model, the compressed one first, so the plain save
        // also shows that compressing left no mark on the model.
        ASSERT_EQ(SaveCompressed(*source, compressedPath.c_str()), 0u);
        ASSERT_EQ(palvex::test::SavePrc(*source, plainPath.c_str()), 0u);
    }
    source->ClearProductOccurences();

    RkgCountedPtr<RkModelFile> compressed(new RkModelFile());
    const palvex::test::LoadResult compressedRead = palvex::test::LoadPrc(compressedPath.c_str(), *compressed);
    ASSERT_EQ(compressedRead.result, 1u) << "write the files with PALVEX_WRITE_PRC_FIXTURES";
    EXPECT_EQ(compressedRead.status, 0u);
    RkgCountedPtr<RkModelFile> plain(new RkModelFile());
    const palvex::test::LoadResult plainRead = palvex::test::LoadPrc(plainPath.c_str(), *plain);
    ASSERT_EQ(plainRead.result, 1u);
    EXPECT_EQ(plainRead.status, 0u);

    // Trees are compared without the compression mark; the flags are checked mesh by mesh below.
    EXPECT_EQ(Narrow(Tree(*compressed)), Narrow(Tree(*plain)));
    EXPECT_EQ(Narrow(Tree(*compressed)), Narrow(sourceTree));
    const std::vector<const Rk3DTessData*> packed = Meshes(*compressed);
    const std::vector<const Rk3DTessData*> loose = Meshes(*plain);
    ASSERT_EQ(packed.size(), 2u);
    ASSERT_EQ(loose.size(), 2u);
    for (std::size_t m = 0; m < packed.size(); ++m) {
        SCOPED_TRACE(m);
        EXPECT_NE(packed[m]->GetFlags() & RkBaseTessData::kCompressed, 0u);
        // The plain save must hold uncompressed meshes, otherwise the pair would compare two files
        // of the same form.
        EXPECT_EQ(loose[m]->GetFlags() & RkBaseTessData::kCompressed, 0u);
        // Each mesh in the assembly is a tetrahedron, hence 4 triangles.
        EXPECT_EQ(packed[m]->GetNumberOfTriangles(), 4u);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(packed[m]->creaseAngle),
                  std::bit_cast<std::uint64_t>(loose[m]->creaseAngle));
    }
    compressed->ClearProductOccurences();
    plain->ClearProductOccurences();
}

// Whole PRC files saved with compressed tessellation: the fixture meshes go
// out as PRC 173 and come back with their triangles, styles and crease angle.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "base/util/RkXKTolerances.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "rkgeom/stream/RkgOutputSink.h"
#include "serialization/core/RkSerialization.h"
#include "serialization/core/RkSerializationWriteContext.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TempTree.h"
#include "tessellation/compression/PrcMeshRecords.h"
#include "tessellation/compression/PrcNormalCoding.h"
#include "tessellation/prc/Rk3DTessData.h"

namespace {

std::string FixturePath(const char* name) { return std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name; }

// SavePrc with the write context's compressed-tessellation option on.
std::uint32_t SaveCompressed(RkModelFile& model, const char* path) {
    // Returns 0 on success. A file that cannot be opened gives a nonzero code, so the caller's
    // comparison with 0 covers that case as well.
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return kRkgOutputCorrupted;
    }
    // Declared outside the block so that it outlives the context, sink, buffer and stream. Those
    // are all destroyed at the closing brace, before fclose, so none of them is left holding a
    // closed file.
    std::uint32_t status = 0;
    {
        RkSerializationWriteContext context(RkSerializationWriteContext::kDefaultVersion);
        // The option has to be on before PrepareWritePRC and WritePRC, since both work from this
        // context.
        context.FileInfo().SetTessellationCompressed(true);
        RkgFileOutputSink sink(file);
        RkgOutputBuffer output(&sink, 0, 1);
        RkSerialization stream;
        stream.SetOutput(&output);
        AttachSerializationContext(stream, &context, &model, nullptr);
        model.PrepareWritePRC(context);
        model.WritePRC(stream);
        // The status is taken before the buffer is detached and flushed, so it describes the
        // model's write alone.
        status = stream.GetStatus();
        stream.SetOutput(nullptr);
        // Flush is the left operand so that it runs even when the write has already failed. Its
        // own failure is reported only when the status is still 0, which keeps the first error.
        if (!output.Flush() && status == 0) {
            status = kRkgOutputCorrupted;
        }
    }
    std::fclose(file);
    return status;
}

// The meshes of every part, depth first.
void CollectMeshes(const RkProductOccurence& occurrence, std::vector<const Rk3DTessData*>& out) {
    // A part's meshes come before those of the sons, and a part reached through two occurrences is
    // listed twice. The test pairs meshes by position in these lists, so both models must be
    // walked in this same order.
    if (const RkPartDefinition* part = occurrence.GetPartDefinition()) {
        for (std::uint32_t i = 0; i < part->RepresentationItems().size; ++i) {
            const RkBaseTessData* mesh = part->RepresentationItems().data[i]->BaseTessData();
            // Items without tessellation, or with another kind of it, are skipped. The type check
            // is what makes the static_cast below valid.
            if (mesh != nullptr && mesh->IsOfType(kRk3DTessDataType)) {
                out.push_back(static_cast<const Rk3DTessData*>(mesh));
            }
        }
    }
    for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
        CollectMeshes(*occurrence.Sons().data[i], out);
    }
}

// The pointers are borrowed from the model, so they are usable only while it keeps its product
// occurrences.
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
    // The tolerances are saved by value through the returned pointers, so a later change of the
    // settings cannot alter what TearDown restores.
    void SetUp() override {
        SessionTest::SetUp();
        bits = static_cast<std::int8_t>(GetNormalQuantisationBits());
        tolerance = *GetXKTolerance();
        fine = *GetXKFineTolerance();
    }
    void TearDown() override {
        SetXKTolerance(tolerance);
        SetXKFineTolerance(fine);
        SetNormalQuantisationBits(bits);
        // No mesh pools may still be current once a case ends, or its state would reach the next
        // one.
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
        ASSERT_EQ(palvex::test::LoadPrc(FixturePath(name).c_str(), *model).result, 1u);
        const std::vector<const Rk3DTessData*> before = Meshes(*model);
        // With no meshes the comparison loop below would run zero times and the case would pass
        // without checking anything.
        ASSERT_FALSE(before.empty());
        const palvex::test::TempTree dir;
        const std::string path = dir.Path("compressed.prc");
        ASSERT_EQ(SaveCompressed(*model, path.c_str()), 0u);

        RkgCountedPtr<RkModelFile> back(new RkModelFile());
        const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
        ASSERT_EQ(loaded.result, 1u);
        EXPECT_EQ(loaded.status, 0u);
        const std::vector<const Rk3DTessData*> after = Meshes(*back);
        // This must stop the case on a mismatch, because the loop indexes both lists with the same
        // m. The face record and line attribute sizes are asserted before their loops for the same
        // reason.
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t m = 0; m < after.size(); ++m) {
            SCOPED_TRACE(m);
            const Rk3DTessData& a = *before[m];
            const Rk3DTessData& b = *after[m];
            // The section held 173: its reader marks the mesh compressed.
            EXPECT_NE(b.GetFlags() & RkBaseTessData::kCompressed, 0u);
            EXPECT_EQ(b.GetNumberOfTriangles(), a.GetNumberOfTriangles());
            EXPECT_EQ(b.mustRecalculateNormals, a.mustRecalculateNormals);
            // Comparing the bit patterns asks for the identical double: 0.0 and -0.0 would count
            // as different, while a NaN with unchanged bits would count as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(b.creaseAngle), std::bit_cast<std::uint64_t>(a.creaseAngle));
            ASSERT_EQ(b.faceRecords.size, a.faceRecords.size);
            for (std::uint32_t f = 0; f < a.faceRecords.size; ++f) {
                const RkFaceTessData& fa = a.faceRecords.data[f];
                const RkFaceTessData& fb = b.faceRecords.data[f];
                ASSERT_EQ(fb.lineAttributes.size, fa.lineAttributes.size);
                for (std::uint32_t s = 0; s < fa.lineAttributes.size; ++s) {
                    EXPECT_EQ(fb.lineAttributes.data[s], fa.lineAttributes.data[s]);
                }
            }
            // Unit boxes: the tolerance is the diagonal / 1000.
            const double limit = std::sqrt(3.0) / 2 * (std::sqrt(3.0) / 1000) + 1e-6;
            ASSERT_EQ(b.Coordinates().size, a.Coordinates().size);
            // Coordinates holds three numbers per point, hence the division by 3. Each point read
            // back is compared with its nearest saved point, so the check does not depend on both
            // meshes listing their points in the same order.
            for (std::uint32_t i = 0; i < b.Coordinates().size / 3; ++i) {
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
        // The occurrences are cleared only after the last comparison, since the lists before and
        // after point at meshes reached through them.
        model->ClearProductOccurences();
        back->ClearProductOccurences();
    }
}

}  // namespace

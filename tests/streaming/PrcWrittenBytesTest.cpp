// The bytes the PRC writer puts in a file, pinned by their MD5 digest with the
// write clock and the identifiers' random bits held fixed: models built in
// memory (planar and B-spline grids, the host's cube and cylinder) and other
// writers' files read and saved again. A change that moves one written bit,
// or one value a read brings back, moves a digest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "serialization/SerializationTestSupport.h"
#include "model/RkModelFile.h"
#include "model/RkProductOccurence.h"
#include "streaming/Md5.h"
#include "support/FileBytes.h"
#include "support/PrcRoundTrip.h"
#include "support/SessionTest.h"
#include "support/TopologyBuilders.h"
#include "topology/RkCoEdge.h"
#include "topology/RkEdge.h"
#include "topology/RkFace.h"
#include "topology/RkLoop.h"

namespace {

class PrcWrittenBytesTest : public palvex::test::SessionTest {};

std::string TempPath(const std::string& name) {
    return ::testing::TempDir() + "/prc_bytes_" + std::to_string(::getpid()) + "_" + name;
}

std::string Md5Hex(const std::vector<std::uint8_t>& bytes) {
    Md5Context context;
    Md5Init(context);
    Md5Update(context, bytes.data(), bytes.size());
    std::uint8_t digest[16];
    Md5Final(digest, context);
    std::string text;
    char pair[3];
    for (const std::uint8_t byte : digest) {
        std::snprintf(pair, sizeof(pair), "%02x", byte);
        text += pair;
    }
    return text;
}

// The file `model` saves to, or nothing when the save fails.
std::vector<std::uint8_t> SavedBytes(RkModelFile& model, const std::string& name) {
    const std::string path = TempPath(name);
    const std::uint32_t status = palvex::test::SavePrc(model, path.c_str());
    EXPECT_EQ(status, 0u) << name;
    std::vector<std::uint8_t> bytes = status == 0 ? palvex::test::ReadFileBytes(path) : std::vector<std::uint8_t>();
    std::remove(path.c_str());
    return bytes;
}

// A grid B-rep as the one part of one occurrence.
RkgCountedPtr<RkModelFile> GridModelOf(const palvex::test::SolidFixture& grid) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->SetNameOrDefault(RkString(u"Grid"));
    RkgCountedPtr<RkProductOccurence> occurrence = palvex::test::NamedOccurrence(u"grid");
    occurrence->SetPartDefinition(
        palvex::test::SolidPart(grid, palvex::test::SessionStyle(0.5f, 0.5f, 0.5f, false)).GetPointer());
    model->AddProductOccurence(occurrence.GetPointer(), true);
    return model;
}

// An n x n grid B-rep as the one part of one occurrence; B-spline patches
// of `poles` x `poles` poles when asked.
RkgCountedPtr<RkModelFile> GridModel(std::uint32_t n, bool patches, std::uint32_t poles = 4) {
    return GridModelOf(palvex::test::SquareGrid(n, patches, poles));
}

RkgCountedPtr<RkModelFile> ReadFixture(const char* name) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    const std::string path = std::string(PALVEX_TEST_FIXTURES) + "/prc/" + name;
    EXPECT_EQ(palvex::test::LoadPrc(path.c_str(), *model).result, 1u) << name;
    return model;
}

// The model's save, then the save of what that file reads back as: the
// second digest pins what the read brings back too.
struct SaveAndResave {
    std::string saved;
    std::string resaved;
};

SaveAndResave Digests(RkModelFile& model, const std::string& name) {
    SaveAndResave out;
    const std::vector<std::uint8_t> bytes = SavedBytes(model, name);
    out.saved = Md5Hex(bytes);
    const std::string path = TempPath(name + ".again");
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        EXPECT_NE(file, nullptr);
        if (file == nullptr) {
            return out;
        }
        EXPECT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), file), bytes.size());
        std::fclose(file);
    }
    RkgCountedPtr<RkModelFile> back(new RkModelFile());
    const palvex::test::LoadResult loaded = palvex::test::LoadPrc(path.c_str(), *back);
    std::remove(path.c_str());
    EXPECT_EQ(loaded.result, 1u) << name;
    EXPECT_EQ(loaded.status, 0u) << name;
    out.resaved = Md5Hex(SavedBytes(*back, name + ".resaved"));
    back->ClearProductOccurences();
    return out;
}

TEST_F(PrcWrittenBytesTest, SavedFilesKeepTheirPinnedBytes) {
    const PinnedWriteClock pinned;
    struct Case {
        const char* name;
        std::function<RkgCountedPtr<RkModelFile>()> model;
        const char* digest;
    };
    const Case cases[] = {
        {"plane_grid_6", [] { return GridModel(6, false); }, "4a0a07293d419ae596ab2eca54eb564e"},
        {"bspline_grid_5", [] { return GridModel(5, true); }, "2dcb7d20f6e0abf36368d67c0c5482a8"},
        // Past the first growth steps of every table the writer keeps.
        {"plane_grid_40", [] { return GridModel(40, false); }, "c8d88b88587f5a69f7141941668259cd"},
        {"bspline_grid_24", [] { return GridModel(24, true); }, "c6b2ac95d167c6e6ece12acfd6b5b5e6"},
        // Sections of several output chunks, and Doubles of every kind of
        // coding (dense poles and knots) outweighing the entities.
        {"plane_grid_120", [] { return GridModel(120, false); }, "ef6efd36a0d2e539f260aa3e355275b1"},
        {"dense_bspline_grid_6", [] { return GridModel(6, true, 16); }, "dfdfb50c15f42e7749e0bd637be4c94e"},
        {"cube_and_cylinder", [] { return palvex::test::BuildCubeAndCylinder(); },
         "9807abbb8cef3407145e67390dbb20b1"},
        {"brep_analytic", [] { return ReadFixture("brep_analytic.prc"); }, "3a88f405974c6e5792b1bb1462dd2e7d"},
        {"disk_and_tube", [] { return ReadFixture("disk_and_tube.prc"); }, "4fe6c2d1ba27b03b9b2a23d7cc9dfbb5"},
        // The curve item gives its box, so the part's written box covers
        // the curve as well as the cube.
        {"cube_and_curve", [] { return ReadFixture("cube_and_curve.prc"); }, "5afc7310e50475d2b7337e6898a1016d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RkgCountedPtr<RkModelFile> model = c.model();
        const SaveAndResave first = Digests(*model, c.name);
        EXPECT_EQ(first.saved, c.digest);
        // What the file reads back as saves to the same bytes.
        EXPECT_EQ(first.resaved, c.digest);
        // Nothing of the first save leaks into the second: the model saves to
        // the same bytes again.
        const SaveAndResave second = Digests(*model, std::string(c.name) + ".second");
        EXPECT_EQ(second.saved, c.digest);
        model->ClearProductOccurences();
    }
}

// Every face, loop, coedge, edge and vertex of the grid, each once.
std::vector<const RkgObjectWithAdditionalData*> GridItems(const palvex::test::SolidFixture& grid) {
    std::vector<const RkgObjectWithAdditionalData*> items;
    std::set<const void*> met;
    const auto add = [&](const RkgObjectWithAdditionalData* item) {
        if (item != nullptr && met.insert(item).second) {
            items.push_back(item);
        }
    };
    for (const auto& face : grid.faces) {
        add(face.GetPointer());
        for (std::uint32_t l = 0; l < face->Loops().size; ++l) {
            const RkLoop* loop = face->Loops().data[l].GetPointer();
            add(loop);
            for (std::uint32_t c = 0; c < loop->CoEdges().size; ++c) {
                const RkCoEdge* coedge = loop->CoEdges().data[c].GetPointer();
                add(coedge);
                const RkEdge* edge = coedge->Edge().GetPointer();
                add(edge);
                if (edge != nullptr) {
                    add(edge->StartVertex().GetPointer());
                    add(edge->EndVertex().GetPointer());
                }
            }
        }
    }
    return items;
}

// The writer keeps each item's index on the item while it writes: items
// that come with a mark of someone else's (small values, which name real
// places in the writer's tables) are numbered through its map instead, keep
// that mark, and the file's bytes do not move; the marks the writer gave
// are gone after the save, so a second save numbers afresh.
TEST_F(PrcWrittenBytesTest, ItemsWithForeignWriteMarksSaveToTheSameBytes) {
    const PinnedWriteClock pinned;
    struct Case {
        const char* name;
        bool patches;
        const char* digest;
    };
    const Case cases[] = {
        {"plane_grid_6", false, "4a0a07293d419ae596ab2eca54eb564e"},
        {"bspline_grid_5", true, "2dcb7d20f6e0abf36368d67c0c5482a8"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const palvex::test::SolidFixture grid = palvex::test::SquareGrid(c.patches ? 5 : 6, c.patches);
        RkgCountedPtr<RkModelFile> model = GridModelOf(grid);
        const std::vector<const RkgObjectWithAdditionalData*> items = GridItems(grid);
        ASSERT_GT(items.size(), 100u);
        const SaveAndResave clean = Digests(*model, c.name);
        EXPECT_EQ(clean.saved, c.digest);
        // Nothing of the clean save stays on its items.
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->GetWriteMark(), 0u) << i;
        }
        // Every other item foreign-marked 1 to 7; the rest clean.
        for (std::size_t i = 0; i < items.size(); i += 2) {
            items[i]->SetWriteMark(static_cast<std::uint32_t>(i % 7 + 1));
        }
        const SaveAndResave marked = Digests(*model, c.name);
        EXPECT_EQ(marked.saved, c.digest);
        EXPECT_EQ(marked.resaved, c.digest);
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i]->GetWriteMark(), i % 2 == 0 ? i % 7 + 1 : 0u) << i;
        }
        // All of them marked alike.
        for (const RkgObjectWithAdditionalData* item : items) {
            item->SetWriteMark(1);
        }
        EXPECT_EQ(Digests(*model, c.name).saved, c.digest);
        for (const RkgObjectWithAdditionalData* item : items) {
            item->SetWriteMark(0);
        }
        model->ClearProductOccurences();
    }
}

}  // namespace

// The `palvex` program run as a host runs it: a save with --out leaves a PRC
// file that the fast check takes; the tessellation figures it prints hold
// the meshes to their surfaces; --compress stores the B-reps compressed, of
// the demonstration and of a file translated.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "HostRead.h"
#include "geometry/RkBrepModel.h"
#include "model/RkModelFile.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/options/RkInfoFastCheck.h"
#include "topology/RkBrepData.h"
#include "streaming/RkPrcFastCheck.h"
#include "model/options/RkSerializationFileInfo.h"
#include "support/SessionTest.h"

namespace {

class PalvexCommandTest : public palvex::test::SessionTest {};

TEST_F(PalvexCommandTest, ASaveWithOutLeavesAFileTheFastCheckTakes) {
    const std::string path = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-out.prc";
    std::remove(path.c_str());
    const std::string command = std::string("'") + PALVEX_CLI + "' --demo --out '" + path + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr) << "the file stays after the run";
    std::fseek(file, 0, SEEK_END);
    EXPECT_GT(std::ftell(file), 0);
    std::fclose(file);

    RkInfoFastCheck check(RkString(path.c_str()));
    RkSerializationFileInfo info;
    EXPECT_EQ(PrcFastCheck(&check, &info), 0);
    EXPECT_EQ(check.Status, 0);
    std::remove(path.c_str());
}

// The figures of each "brep model" line of the command's output.
struct FigureLine {
    unsigned tessellated = 0, failed = 0, triangles = 0;
    double chord = 0.0, vertex = -1.0, centroid = -1.0;
};

std::vector<FigureLine> Figures(const std::string& arguments) {
    std::vector<FigureLine> lines;
    const std::string command = std::string("'") + PALVEX_CLI + "' " + arguments + " 2>&1";
    std::FILE* out = popen(command.c_str(), "r");
    if (out == nullptr) {
        return lines;
    }
    char text[512];
    while (std::fgets(text, sizeof text, out) != nullptr) {
        FigureLine f;
        if (std::sscanf(text,
                        "brep model: %u faces tessellated, %u failed, %u triangles, chord height %lf, vertex distance "
                        "%lf, centroid distance %lf",
                        &f.tessellated, &f.failed, &f.triangles, &f.chord, &f.vertex, &f.centroid) == 6) {
            lines.push_back(f);
        }
    }
    EXPECT_EQ(pclose(out), 0) << command;
    return lines;
}

// Vertices on their surfaces; centroids within twice the chord height (the
// chord height bounds each direction of a doubly curved cell, and a
// centroid takes the sagitta of both). Curved faces show a centroid
// distance, planes none.
TEST_F(PalvexCommandTest, TessellationFiguresHoldTheMeshesToTheirSurfaces) {
    const std::string analytic = std::string("--tessellate '") + PALVEX_TEST_FIXTURES + "/prc/brep_analytic.prc'";
    const struct {
        const char* name;
        std::string arguments;
        std::size_t models;
        bool curved[4];
    } runs[] = {
        {"demo", "--demo", 2, {false, true}},
        {"brep_analytic", analytic, 4, {true, true, true, true}},
    };
    for (const auto& run : runs) {
        const std::vector<FigureLine> lines = Figures(run.arguments);
        ASSERT_EQ(lines.size(), run.models) << run.name;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const FigureLine& f = lines[i];
            EXPECT_GT(f.tessellated, 0u) << run.name << " " << i;
            EXPECT_EQ(f.failed, 0u) << run.name << " " << i;
            EXPECT_GE(f.triangles, 2 * f.tessellated) << run.name << " " << i;
            EXPECT_GT(f.chord, 0.0) << run.name << " " << i;
            EXPECT_GE(f.vertex, 0.0) << run.name << " " << i;
            EXPECT_LE(f.vertex, 1e-5) << run.name << " " << i;
            EXPECT_LE(f.centroid, 2.0 * f.chord) << run.name << " " << i;
            if (run.curved[i]) {
                EXPECT_GT(f.centroid, 0.05 * f.chord) << run.name << " " << i << ": chords cut into a curved face";
            } else {
                EXPECT_EQ(f.centroid, 0.0) << run.name << " " << i;
            }
        }
    }
}

}  // namespace

namespace {

int RunPalvex(const std::string& arguments) {
    const std::string command = std::string("'") + PALVEX_CLI + "' " + arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

// Each B-rep model of the file at `path` read as read from compressed data;
// `models` of them.
void ExpectCompressedBreps(const std::string& path, std::size_t models) {
    RkgCountedPtr<RkModelFile> model(new RkModelFile());
    ASSERT_TRUE(palvex::host::ReadModel(path, *model).read) << path;
    std::vector<RkProductOccurence*> occurrences;
    for (std::uint32_t i = 0; i < model->ProductOccurences().size; ++i) {
        occurrences.push_back(model->ProductOccurences().data[i].GetPointer());
    }
    std::size_t seen = 0;
    for (std::size_t k = 0; k < occurrences.size(); ++k) {
        const RkProductOccurence& occurrence = *occurrences[k];
        for (std::uint32_t i = 0; i < occurrence.Sons().size; ++i) {
            occurrences.push_back(occurrence.Sons().data[i].GetPointer());
        }
        const RkPartDefinition* part = occurrence.GetPartDefinition();
        for (std::uint32_t i = 0; part != nullptr && i < part->RepresentationItems().size; ++i) {
            auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[i].GetPointer());
            ASSERT_NE(brep, nullptr) << path;
            ASSERT_NE(brep->GetBrepData(), nullptr) << path;
            EXPECT_EQ(brep->GetBrepData()->GetNoSwapFlag(), 1) << path << " model " << seen;
            ++seen;
        }
    }
    EXPECT_EQ(seen, models) << path;
    model->ClearProductOccurences();
}

// --compress saves the B-reps compressed: each body of the file reads back
// as read from compressed data, and the plain translation's do not.
TEST_F(PalvexCommandTest, CompressSavesTheBrepsCompressed) {
    const std::string base = ::testing::TempDir() + std::to_string(getpid()) + "-palvex-";
    const std::string demo = base + "demo-compress.prc";
    const std::string translated = base + "translate-compress.prc";
    const std::string plain = base + "translate-plain.prc";
    const std::string fixture = std::string("'") + PALVEX_TEST_FIXTURES + "/prc/brep_analytic.prc'";
    ASSERT_EQ(RunPalvex("--demo --compress 0.01 --out '" + demo + "'"), 0);
    ExpectCompressedBreps(demo, 2);
    ASSERT_EQ(RunPalvex("--compress 0.01 " + fixture + " --out '" + translated + "'"), 0);
    ExpectCompressedBreps(translated, 4);
    ASSERT_EQ(RunPalvex(fixture + " --out '" + plain + "'"), 0);
    {
        RkgCountedPtr<RkModelFile> model(new RkModelFile());
        ASSERT_TRUE(palvex::host::ReadModel(plain, *model).read);
        const RkPartDefinition* part = model->ProductOccurences().data[0]->GetPartDefinition();
        ASSERT_NE(part, nullptr);
        auto* brep = dynamic_cast<RkBrepModel*>(part->RepresentationItems().data[0].GetPointer());
        ASSERT_NE(brep, nullptr);
        EXPECT_NE(brep->GetBrepData()->GetNoSwapFlag(), 1) << "a plain write reads as compressed: the check is blind";
        model->ClearProductOccurences();
    }
    for (const std::string& path : {demo, translated, plain}) {
        std::remove(path.c_str());
    }
}
